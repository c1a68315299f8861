/*
 * Computes what the journal displays for its bookings, from filter decisions and sort keys to cell
 * texts. Update must run over the shown rows in display order whenever that order or selection
 * changes, because Saldo, Band and the balance cell only look up what it stored in FRows. Account
 * captions are fetched on first use and kept in two hashes until ClearCaptions. Net and VAT are
 * worked out afresh on each call.
 */
#include "Gui/Buchhaltung/u_Journal.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Models/u_BuchungBOM.h"
#include "Models/u_KontoBOM.h"
#include "Platform/Rtl/Format.h"

#include <QCollator>
#include <QDate>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Both collators are built on first use and then shared by all sort keys. The locale is fixed to
// German, so the order does not depend on the workstation's language.
const QCollator &journalCollator(Qt::CaseSensitivity sensitivity)
{
    static const QCollator withCase = [] {
        QCollator c(QLocale(QLocale::German, QLocale::Germany));
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    static const QCollator withoutCase = [] {
        QCollator c(QLocale(QLocale::German, QLocale::Germany));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return sensitivity == Qt::CaseSensitive ? withCase : withoutCase;
}

// The caption of oid, asked of the database module once.
QString cachedCaption(QHash<QString, QString> &cache, const QString &oid,
    void (TdmDataBase::*getCaption)(const QString &, QString &) const)
{
    // Whatever the lookup leaves in caption is kept, even an empty text, so an OID is not asked
    // again before ClearCaptions.
    auto found = cache.constFind(oid);
    if (found != cache.cend())
        return *found;
    QString caption;
    if (const TdmDataBase *dm = TdmDataBase::Instance())
        (dm->*getCaption)(oid, caption);
    cache.insert(oid, caption);
    return caption;
}

// Scales a date counted in days to milliseconds for the sort key: half a day becomes 43200000.
constexpr double MillisecondsPerDay = 86400000.0;

} // namespace

bool KontoImFilter(const TKonto &konto)
{
    const TBuchhaltungSettings *options = GetOptions().Buchhaltung();
    if (options->NurAktiveKonten() && !konto.Aktiv())
        return false;
    // a blank branch (the key column is padded) belongs to every branch
    const QString fahrschule = konto.FahrschuleOID().trimmed();
    // The own branch key is trimmed too and case is ignored, so "AB1" and "ab1  " name the same
    // branch.
    return !options->NurHomeFahrschuleKonten() || fahrschule.isEmpty()
        || fahrschule.compare(GetOptions().FahrschuleOID().trimmed(), Qt::CaseInsensitive) == 0;
}

QStringList JournalColumnTitles()
{
    // The position in this list is the column number, so the order must follow TJournalColumn.
    return { u"Kasse/Bank"_s, u"Beleg-Da."_s, u"Beleg-Nr."_s, u"Buchungstext"_s, u"Gegenkonto"_s,
        u"Nettobetrag"_s, u"MwSt.-Satz"_s, u"MwSt.-Betrag"_s, u"Bruttobetrag"_s, u"Saldo"_s };
}

bool TJournalFilter::Accepts(const TBuchung &buchung) const
{
    // Only the month is compared, not the year: 3 accepts the March bookings of every year among
    // the rows.
    if (Monat != 0 && ToQDate(buchung.Belegdatum()).month() != Monat)
        return false;
    if (!BuchkontoOID.isEmpty() && buchung.BuchkontoOID() != BuchkontoOID)
        return false;
    return !GegenkontoFilter || (!GegenkontoOID.isEmpty() && buchung.GegenkontoOID() == GegenkontoOID);
}

QString TJournalSummen::Text() const
{
    return Format(u"Buchungen: %d   |   Einnahmen: %m    Ausgaben: %m    Saldo: %m"_s,
        { Anzahl, QVariant::fromValue(Einnahmen), QVariant::fromValue(Ausgaben),
            QVariant::fromValue(Saldo()) });
}

namespace {

Currency nettoZumSatz(const TBuchung &buchung)
{
    return NettoFromBrutto(buchung.Bruttobetrag(), buchung.Steuersatz());
}

} // namespace

// Example: items of 119.00 at 19 % and 107.00 at 7 % give 226.00 gross and a stored net of 200.00.
// Taking 19 % from the whole would give 189.92, so the booking counts as mixed.
bool JournalDifMwSt(const TBuchung &buchung)
{
    if (buchung.RechnungOID().trimmed().isEmpty())
        return false;
    return buchung.Nettobetrag() != nettoZumSatz(buchung);
}

Currency JournalNettobetrag(const TBuchung &buchung)
{
    return JournalDifMwSt(buchung) ? buchung.Nettobetrag() : nettoZumSatz(buchung);
}

Currency JournalMwStBetrag(const TBuchung &buchung)
{
    // Subtracting, not multiplying by the rate, keeps rounding from opening a gap: 10.00 at 19 %
    // has 8.40 net and therefore 1.60 VAT.
    return buchung.Bruttobetrag() - JournalNettobetrag(buchung);
}

TJournal::TJournal() = default;

// The columns listed here must be the ones SortKey has a case for. The balance cannot be among
// them, as it results from the row order itself.
bool TJournal::IsSortable(int column)
{
    switch (column) {
    case jcKasseBank:
    case jcBelegdatum:
    case jcBelegnummer:
    case jcBuchungstext:
    case jcGegenkonto:
        return true;
    default:
        return false;
    }
}

TSortKey TJournal::SortKey(const TBuchung &buchung, int column) const
{
    switch (column) {
    case jcKasseBank:
        return TSortKey::Collated(
            journalCollator(Qt::CaseSensitive), KasseBankCaption(buchung.BuchkontoOID()));
    case jcGegenkonto:
        return TSortKey::Collated(
            journalCollator(Qt::CaseSensitive), GegenkontoCaption(buchung.GegenkontoOID()));
    case jcBelegdatum:
        // dates within one millisecond are the same
        return TSortKey::Number(std::floor(buchung.Belegdatum() * MillisecondsPerDay));
    case jcBelegnummer:
        // The number is compared as an integer within its circle, so 9 comes before 10, which a
        // text comparison would reverse.
        return TSortKey::Collated(journalCollator(Qt::CaseSensitive), buchung.Buchungskreis())
            .Then(TSortKey::Integer(buchung.Buchungsnummer()));
    case jcBuchungstext:
        return TSortKey::Collated(journalCollator(Qt::CaseInsensitive), buchung.Buchungstext());
    default:
        return {};
    }
}

// Example: amounts 100, 50, -30 and 20 give the balances 100, 150, 120 and 140 and the bands
// jbEinnahme1, jbEinnahme2, jbAusgabe1 and jbEinnahme1. The sums are 170 income and 30 expense,
// whose difference is again the last balance.
TJournalSummen TJournal::Update(const QList<const TBuchung *> &shownRows)
{
    TJournalSummen summen;
    Currency saldo;
    TJournalBand previous = jbKeine;
    for (const TBuchung *b : shownRows) {
        const Currency brutto = b->Bruttobetrag();
        saldo += brutto;
        TRow &row = FRows[b];
        row.Saldo = saldo;
        // A zero amount counts as income.
        const bool einnahme = brutto >= Currency();
        const TJournalBand first = einnahme ? jbEinnahme1 : jbAusgabe1;
        // Neighbouring rows of one kind alternate between its two colours, and a change of kind
        // starts with the first. The +1 relies on the enum placing each second colour directly
        // after its first.
        row.Band = previous == first ? TJournalBand(first + 1) : first;
        previous = row.Band;
        ++summen.Anzahl;
        if (einnahme)
            summen.Einnahmen += brutto;
        else
            summen.Ausgaben -= brutto;
    }
    return summen;
}

Currency TJournal::Saldo(const TBuchung *buchung) const
{
    // value() returns a default row for an unknown booking and does not insert one.
    return FRows.value(buchung).Saldo;
}

TJournalBand TJournal::Band(const TBuchung *buchung) const
{
    return FRows.value(buchung).Band;
}

void TJournal::Clear()
{
    // The keys are addresses: after a reread, a new booking could lie where an old one was and
    // would inherit its balance and colour.
    FRows.clear();
}

QString TJournal::KasseBankCaption(const QString &oid) const
{
    return cachedCaption(FKasseBankCaptions, oid, &TdmDataBase::GetBuchkontoCaption);
}

QString TJournal::GegenkontoCaption(const QString &oid) const
{
    return cachedCaption(FGegenkontoCaptions, oid, &TdmDataBase::GetKontoCaption);
}

void TJournal::ClearCaptions() const
{
    FKasseBankCaptions.clear();
    FGegenkontoCaptions.clear();
}

QString TJournal::CellText(const TBuchung &buchung, int column) const
{
    switch (column) {
    case jcKasseBank:
        return KasseBankCaption(buchung.BuchkontoOID());
    case jcBelegdatum:
        return FormatDateTime(u"dd.mm.yyyy"_s, buchung.Belegdatum());
    case jcBelegnummer:
        return buchung.Belegnummer();
    case jcBuchungstext:
        return buchung.Buchungstext();
    case jcGegenkonto:
        return GegenkontoCaption(buchung.GegenkontoOID());
    case jcNettobetrag:
        return Format(u"%m"_s, { QVariant::fromValue(JournalNettobetrag(buchung)) });
    case jcMwStSatz:
        // A mixed booking has no single rate to print, so a fixed text replaces the percentage.
        return JournalDifMwSt(buchung) ? u"Dif.MwSt."_s : Format(u"%.1f %%"_s, { buchung.Steuersatz() });
    case jcMwStBetrag:
        return Format(u"%m"_s, { QVariant::fromValue(JournalMwStBetrag(buchung)) });
    case jcBruttobetrag:
        return Format(u"%m"_s, { QVariant::fromValue(buchung.Bruttobetrag()) });
    case jcSaldo:
        return Format(u"%m"_s, { QVariant::fromValue(Saldo(&buchung)) });
    default:
        return {};
    }
}
