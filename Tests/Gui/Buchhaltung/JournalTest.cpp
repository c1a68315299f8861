// What the journal shows of its bookings, without widgets.
#include "Gui/Buchhaltung/u_Journal.h"
#include "Models/u_BuchungBOM.h"
#include "Platform/Rtl/DateTime.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

Currency Euro(double value)
{
    return Currency::FromDouble(value);
}

// The caller owns the booking. A positive gross amount counts as income and a negative one as an
// expense.
std::unique_ptr<TBuchung> booking(double brutto, double satz = 19, const QString &text = {})
{
    auto b = std::make_unique<TBuchung>();
    b->SetBruttobetrag(Euro(brutto));
    b->SetSteuersatz(satz);
    b->SetBuchungstext(text);
    return b;
}

} // namespace

TEST(Journal, RunningBalanceBandsAndFooterFollowTheShownRowsInTheirOrder)
{
    // Owns the bookings while the journal is handed plain pointers, which also serve later to look
    // up balance and band. Declared before the journal, it outlives it.
    std::vector<std::unique_ptr<TBuchung>> rows;
    for (double brutto : { 100.0, 50.0, -30.0, -0.01, 20.0 })
        rows.push_back(booking(brutto));
    TJournal journal;
    const TJournalSummen alle
        = journal.Update({ rows[0].get(), rows[1].get(), rows[2].get(), rows[3].get(), rows[4].get() });
    EXPECT_EQ(alle.Anzahl, 5);
    // 100 + 50 + 20 = 170 income and 30 + 0.01 = 30.01 expenses, the latter shown without a sign;
    // the balance is 170 - 30.01 = 139.99.
    EXPECT_EQ(alle.Einnahmen, Euro(170));
    EXPECT_EQ(alle.Ausgaben, Euro(30.01));
    EXPECT_EQ(alle.Saldo(), Euro(139.99));
    EXPECT_EQ(
        alle.Text(), u"Buchungen: 5   |   Einnahmen: 170,00 €    Ausgaben: 30,01 €    Saldo: 139,99 €"_s);
    // The running balance includes the row itself: 100 + 50 - 30 - 0.01 = 119.99.
    EXPECT_EQ(journal.Saldo(rows[3].get()), Euro(119.99));
    // income after income alternates; a change of kind starts with the first colour again
    const TJournalBand bands[] = { jbEinnahme1, jbEinnahme2, jbAusgabe1, jbAusgabe2, jbEinnahme1 };
    // Even -0.01 is an expense, so it takes the second expense colour after -30, and the 20 that
    // follows starts again with the first income colour.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(journal.Band(rows[i].get()), bands[i]) << i;

    // another order over part of the rows: hidden rows keep what they had
    const TJournalSummen teil = journal.Update({ rows[4].get(), rows[2].get() });
    EXPECT_EQ(teil.Anzahl, 2);
    // The balance restarts from zero in the new order: 20, then 20 - 30 = -10, where the -30 row
    // showed 120 before. The first row is not in this update and keeps its 100.
    EXPECT_EQ(journal.Saldo(rows[4].get()), Euro(20));
    EXPECT_EQ(journal.Saldo(rows[2].get()), Euro(-10));
    EXPECT_EQ(journal.Saldo(rows[0].get()), Euro(100));
    EXPECT_EQ(journal.Band(rows[2].get()), jbAusgabe1);

    // An empty update resets the totals to zero instead of leaving the previous ones.
    const TJournalSummen leer = journal.Update({});
    EXPECT_EQ(leer.Text(), u"Buchungen: 0   |   Einnahmen: 0,00 €    Ausgaben: 0,00 €    Saldo: 0,00 €"_s);
}

TEST(Journal, SortableColumnsCompareAsShown)
{
    TJournal journal;
    // Each case fills just the fields its column compares and leaves the others at zero or empty,
    // so no other difference can decide the result.
    const struct
    {
        const char *name;
        int column;
        // Dates count in days and a day has 86400000 milliseconds, so 0.5 / 86400000.0 is half a
        // millisecond and still compares as equal.
        TDateTime datumA, datumB;
        QString kreisA, kreisB;
        // The circle decides first, so KA 9 comes before RE 1. Within RE the numbers compare as
        // numbers: 10 follows 9, while as text it would come first.
        int nummerA, nummerB;
        // By character code Ö would land after P; German order puts Öl before Pacht. The amount
        // case has different texts to show that an unsortable column does not fall back on them.
        QString textA, textB;
        int expected;
    } cases[] = {
        { "dates within a millisecond are equal", jcBelegdatum, 46000.0, 46000.0 + 0.5 / 86400000.0, {}, {},
            0, 0, {}, {}, 0 },
        { "earlier date first", jcBelegdatum, 46000.0, 46001.0, {}, {}, 0, 0, {}, {}, -1 },
        { "circle before number", jcBelegnummer, 0, 0, u"KA"_s, u"RE"_s, 9, 1, {}, {}, -1 },
        { "number within the circle", jcBelegnummer, 0, 0, u"RE"_s, u"RE"_s, 10, 9, {}, {}, 1 },
        { "text without case", jcBuchungstext, 0, 0, {}, {}, 0, 0, u"miete"_s, u"Miete"_s, 0 },
        { "umlauts in German order", jcBuchungstext, 0, 0, {}, {}, 0, 0, u"Öl"_s, u"Pacht"_s, -1 },
        { "amounts do not sort", jcBruttobetrag, 0, 0, {}, {}, 0, 0, u"a"_s, u"b"_s, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TBuchung a, b;
        a.SetBelegdatum(c.datumA);
        b.SetBelegdatum(c.datumB);
        a.SetBuchungskreis(c.kreisA);
        b.SetBuchungskreis(c.kreisB);
        a.SetBuchungsnummer(c.nummerA);
        b.SetBuchungsnummer(c.nummerB);
        a.SetBuchungstext(c.textA);
        b.SetBuchungstext(c.textB);
        // Both keys are made for the same column. Only the sign of the comparison counts, so it is
        // reduced to -1, 0 or 1.
        const int result = journal.SortKey(a, c.column).Compare(journal.SortKey(b, c.column));
        EXPECT_EQ(result < 0 ? -1 : (result > 0 ? 1 : 0), c.expected);
    }
    // The balance depends on the order of the rows, so it cannot determine that order.
    EXPECT_FALSE(TJournal::IsSortable(jcSaldo));
    EXPECT_TRUE(TJournal::IsSortable(jcGegenkonto));
}

TEST(Journal, AmountCellsAndMixedRatesOfInvoices)
{
    TJournal journal;
    const struct
    {
        const char *name;
        // Without an invoice the net is worked out from gross and rate, 119 / 1.19 = 100, and the
        // stored 0 is ignored. For 0.10 it is 0.084, shown as 0,08, and VAT is the remaining 0,02.
        double brutto, satz, nettoGespeichert;
        // With an invoice the stored net counts. For 129.70 at 19 percent the computed net would
        // be 108.99, but 110 is stored, so the rate is shown as mixed and VAT is 129.70 - 110 =
        // 19.70.
        bool rechnung;
        const char16_t *netto, *satzText, *mwst;
    } cases[] = {
        { "19 percent", 119, 19, 0, false, u"100,00 €", u"19,0 %", u"19,00 €" },
        { "0 percent", -50, 0, 0, false, u"-50,00 €", u"0,0 %", u"0,00 €" },
        { "cents rounded half away from zero", 0.10, 19, 0, false, u"0,08 €", u"19,0 %", u"0,02 €" },
        { "invoice of one rate", 119, 19, 100, true, u"100,00 €", u"19,0 %", u"19,00 €" },
        // net and VAT add up to the gross amount
        { "invoice of mixed rates", 129.70, 19, 110, true, u"110,00 €", u"Dif.MwSt.", u"19,70 €" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TBuchung b;
        b.SetBruttobetrag(Euro(c.brutto));
        b.SetSteuersatz(c.satz);
        b.SetNettobetrag(Euro(c.nettoGespeichert));
        // The OID alone marks the booking as belonging to an invoice; no such invoice is stored
        // here.
        if (c.rechnung)
            b.SetRechnungOID(u"R000000000000001"_s);
        EXPECT_EQ(journal.CellText(b, jcNettobetrag), QString::fromUtf16(c.netto));
        EXPECT_EQ(journal.CellText(b, jcMwStSatz), QString::fromUtf16(c.satzText));
        EXPECT_EQ(journal.CellText(b, jcMwStBetrag), QString::fromUtf16(c.mwst));
    }
}

TEST(Journal, FilterByMonthCashAccountAndCounterAccount)
{
    TBuchung b;
    // The leap day lies in month 2, the value the month cases are measured against.
    b.SetBelegdatum(EncodeDate(2024, 2, 29));
    b.SetBuchkontoOID(u"KASSE00000000001"_s);
    b.SetGegenkontoOID(u"KONTO00000000001"_s);
    const struct
    {
        const char *name;
        // In order: month, cash account, counter-account switch, counter account. Month 0 and an
        // empty cash account do not restrict. The counter account has its own switch: switched on
        // with an empty value it rejects this booking, switched off even a different account lets
        // it through.
        TJournalFilter filter;
        bool accepted;
    } cases[] = {
        { "no filter", {}, true },
        { "its month", { 2, {}, false, {} }, true },
        { "another month", { 3, {}, false, {} }, false },
        { "its cash account", { 0, u"KASSE00000000001"_s, false, {} }, true },
        { "another cash account", { 0, u"KASSE00000000002"_s, false, {} }, false },
        { "its counter account", { 0, {}, true, u"KONTO00000000001"_s }, true },
        { "counter account chosen without one", { 0, {}, true, {} }, false },
        { "counter-account filter off", { 0, {}, false, u"KONTO00000000002"_s }, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.filter.Accepts(b), c.accepted);
    }
}
