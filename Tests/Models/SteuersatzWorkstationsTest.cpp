// The rule that a VAT rate lies from 0 to 100 % (Source/Database/RULES.md), held by the database
// for every table that stores one: the other workstation's own statements and the program's save
// paths are refused alike with the German text, and the stored rows stay as they were. On the
// embedded engine and on the Firebird server of scripts/ci-firebird-server.sh (Workstations.h).
#include "Workstations.h"

#include "Core/u_Utilities.h"
#include "Models/u_BuchungBOM.h"
#include "Models/u_KontoBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_Preis_ZusatzkostenBOM.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString Ausbildung = u"BBBBBBBBBBBB0001"_s;
const QString Mandant = u"MMMMMMMMMMMM0001"_s;
const QString Stored = u"VVVVVVVVVVVV0001"_s; // the row of each table stored at 19 %
const QString AusserhalbText = u"Der Mehrwertsteuersatz muss zwischen 0 und 100 % liegen. Es wurde nichts "
                               u"gespeichert."_s;

/// A rate as typed and whether the rule takes it.
struct TRate
{
    const char *sql;
    double value;
    bool taken;
};
const TRate Rates[] = {
    { "0", 0, true },
    { "100", 100, true },
    { "-0.01", -0.01, false },
    { "100.01", 100.01, false },
    { "-100", -100, false },
};

/// The row of class T with that OID in list, which the program has read; nullptr when it is not there.
template <class T> T *rowOf(const TPerObjList &list, const QString &oid)
{
    for (int i = 0; i < list.Count(); ++i)
        if (auto *row = qobject_cast<T *>(list.Items(i)); row && row->OIDAsString() == oid)
            return row;
    return nullptr;
}

/// A table with a VAT rate, a text column of its rows, how the other workstation inserts a row
/// of it (":OID" and the rate's "%" placeholder), how the program saves a new row at a rate, and
/// how it reads the stored row and saves it with another text.
struct TRateTable
{
    const char *table;
    const char *text;
    QString insert;
    std::function<void(double rate)> save;
    std::function<void(const QString &text)> editText;
};

/// The program reads the rows of list, changes the text of the stored one and saves it.
template <class T, class L> void editStored(L &list, void (T::*setText)(const QString &), const QString &text)
{
    list.Read();
    T *row = rowOf<T>(list, Stored);
    ASSERT_TRUE(row);
    (row->*setText)(text);
    row->Save();
}

QList<TRateTable> rateTables()
{
    return {
        { "KOSTENPOSTEN", "BUCHTEXT",
            u"insert into KOSTENPOSTEN (OID, AUSBILDUNG_OID, KATEGORIE, BUCHTEXT, BETRAG, STEUERSATZ) "
            u"values (:OID, '%1', 'K', 'Lehrmaterial', 25, %2)"_s.arg(Ausbildung),
            [](double rate) {
                TKostenposten k;
                k.SetObjectState(posCreate);
                k.SetAusbildungOID(Ausbildung);
                k.SetKategorie(u"K"_s);
                k.SetBuchtext(u"Lehrmaterial"_s);
                k.SetBetrag(Currency(25));
                k.SetSteuersatz(rate);
                k.Save();
            },
            [](const QString &text) {
                TAusbildung a;
                a.SetOIDAsString(Ausbildung);
                a.Read();
                editStored<TKostenposten>(a.Kostenposten(), &TKostenposten::SetBuchtext, text);
            } },
        { "PREIS_ZUSATZKOSTEN", "BUCHTEXT",
            u"insert into PREIS_ZUSATZKOSTEN (OID, BUCHTEXT, BETRAG, STEUERSATZ) "
            u"values (:OID, 'Sehtest', 6.43, %1)"_s,
            [](double rate) {
                TZusatzkosten z;
                z.SetBuchtext(u"Sehtest"_s);
                z.SetBetrag(Currency::FromRaw(64300));
                z.SetSteuersatz(rate);
                z.Save();
            },
            [](const QString &text) {
                TZusatzkostenList list;
                editStored<TZusatzkosten>(list, &TZusatzkosten::SetBuchtext, text);
            } },
        { "KONTO", "KONTONAME",
            u"insert into KONTO (OID, KONTOTYP, KONTONAME, STEUERSATZ) values (:OID, 'E', 'Erlöse', %1)"_s,
            [](double rate) {
                TKonto k;
                k.SetKontotyp(u"E"_s);
                k.SetKontoname(u"Erlöse"_s);
                k.SetAktiv(true);
                k.SetSteuersatz(rate);
                k.Save();
            },
            [](const QString &text) {
                TKontoList list;
                editStored<TKonto>(list, &TKonto::SetKontoname, text);
            } },
        { "JOURNAL", "BUCHUNGSTEXT",
            u"insert into JOURNAL (OID, MANDANT_OID, BELEGDATUM, BUCHUNGSTEXT, BRUTTOBETRAG, STEUERSATZ) "
            u"values (:OID, '%1', '2026-12-14', 'Barzahlung', 119, %2)"_s.arg(Mandant),
            [](double rate) {
                TBuchung b;
                b.SetBuchungstext(u"Barzahlung"_s);
                b.SetBelegdatum(EncodeDate(2026, 12, 14));
                b.SetBruttobetrag(Currency(119));
                b.SetSteuersatz(rate);
                b.Save();
            },
            [](const QString &text) {
                TBuchungList list;
                list.MandantOID = Mandant;
                list.Buchungsjahr = 2026;
                editStored<TBuchung>(list, &TBuchung::SetBuchungstext, text);
            } },
    };
}

class Steuersatz : public TwoWorkstationsFixture
{
protected:
    void SetUp() override
    {
        TwoWorkstationsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Other(u"insert into AUSBILDUNG (OID) values (:OID)"_s, Ausbildung);
        Other(u"insert into MANDANT (OID, NAME) values (:OID, 'Fahrschule')"_s, Mandant);
        for (const TRateTable &t : rateTables())
            Other(t.insert.arg(u"19"_s), Stored);
    }

    /// The table's rows and the rates they hold, as the other workstation reads them.
    QString ratesOf(const char *table)
    {
        return Value(u"select count(*) || ': ' || list(cast(STEUERSATZ as numeric(6,2)), ' ') from "
                     u"(select STEUERSATZ from %1 order by OID)"_s.arg(QLatin1String(table)));
    }
};

// Each table's rate written by the other workstation's own insert and update and by the program's
// save of a new row: 0 and 100 are stored, a rate outside is refused with the German text and the
// table keeps what it held.
TEST_P(Steuersatz, ARateOutsideZeroToHundredIsRefusedOnEveryPath)
{
    for (const TRateTable &t : rateTables()) {
        for (const TRate &r : Rates) {
            SCOPED_TRACE(std::string(t.table) + " at " + r.sql);
            const QString before = ratesOf(t.table);
            const QString refusal = r.taken ? QString() : AusserhalbText;
            const QString rate = QString::fromLatin1(r.sql);
            EXPECT_EQ(MessageOf([&] { Other(t.insert.arg(rate), u"NNNNNNNNNNNN0001"_s); }), refusal);
            EXPECT_EQ(MessageOf([&] {
                Other(u"update %1 set STEUERSATZ = %2 where OID = :OID"_s.arg(QLatin1String(t.table), rate),
                    Stored);
            }),
                refusal);
            EXPECT_EQ(MessageOf([&] { t.save(r.value); }), refusal);
            if (r.taken) {
                EXPECT_EQ(Value(u"select count(*) from %1 where STEUERSATZ = %2"_s.arg(
                              QLatin1String(t.table), rate)),
                    u"3"_s);
                Other(u"delete from %1 where OID <> :OID"_s.arg(QLatin1String(t.table)), Stored);
                Other(
                    u"update %1 set STEUERSATZ = 19 where OID = :OID"_s.arg(QLatin1String(t.table)), Stored);
            }
            EXPECT_EQ(ratesOf(t.table), before);
        }
    }
}

// A row whose rate lies outside (stored before the rule held) keeps it through a change of its
// other fields, by the other workstation's statement and by the program's save of the row it read;
// its rate is changed only to one within the bound.
TEST_P(Steuersatz, ARowStoredOutsideTheBoundIsEditedAndItsRateOnlyBroughtWithin)
{
    for (const TRateTable &t : rateTables()) {
        SCOPED_TRACE(t.table);
        const QString trigger = u"TR_%1_MWST"_s.arg(QLatin1String(t.table));
        Other(u"alter trigger %1 inactive"_s.arg(trigger));
        Other(u"update %1 set STEUERSATZ = -19 where OID = :OID"_s.arg(QLatin1String(t.table)), Stored);
        Other(u"alter trigger %1 active"_s.arg(trigger));
        const QString rateOfStored
            = u"select cast(STEUERSATZ as numeric(6,2)) from %1 where OID = :OID"_s.arg(
                QLatin1String(t.table));
        EXPECT_EQ(MessageOf([&] {
            Other(u"update %1 set %2 = 'geändert' where OID = :OID"_s.arg(
                      QLatin1String(t.table), QLatin1String(t.text)),
                Stored);
        }),
            QString());
        EXPECT_EQ(Value(rateOfStored, Stored), u"-19.00"_s);
        EXPECT_EQ(MessageOf([&] { t.editText(u"am Arbeitsplatz geändert"_s); }), QString());
        EXPECT_EQ(
            Value(u"select %1 from %2 where OID = :OID"_s.arg(QLatin1String(t.text), QLatin1String(t.table)),
                Stored),
            u"am Arbeitsplatz geändert"_s);
        EXPECT_EQ(Value(rateOfStored, Stored), u"-19.00"_s);
        EXPECT_EQ(MessageOf([&] {
            Other(u"update %1 set STEUERSATZ = -7 where OID = :OID"_s.arg(QLatin1String(t.table)), Stored);
        }),
            AusserhalbText);
        EXPECT_EQ(Value(rateOfStored, Stored), u"-19.00"_s);
        EXPECT_EQ(MessageOf([&] {
            Other(u"update %1 set STEUERSATZ = 7 where OID = :OID"_s.arg(QLatin1String(t.table)), Stored);
        }),
            QString());
        EXPECT_EQ(Value(rateOfStored, Stored), u"7.00"_s);
    }
}

} // namespace

INSTANTIATE_TWO_WORKSTATIONS(Steuersatz);
