/*
 * Runs the statistics against a Firebird test database and compares the rows they return with sums
 * worked out by hand. A test writes fixture rows through the helpers of StatistikDB, sets the
 * criteria on a result list and calls Run, which commits the rows and executes the named visitor
 * group to fill the list. StatistikAuswahlDB adds a shared set of learners, trainings and lessons
 * for the statistics that also filter by branch and chosen OIDs. Many fixture rows lie just inside
 * or outside a limit, so changing one of them usually changes an expected sum.
 */
#include "DatabaseFixture.h"
#include "VerwaltungTestSupport.h"

#include "Core/u_Utilities.h"
#include "Models/u_CustomObjects.h"
#include "Models/u_RDOStatistikAusbildung.h"
#include "Models/u_RDOStatistikFahrlehrerFahrstunde.h"
#include "Models/u_RDOStatistikFahrlehrerSchulung.h"
#include "Models/u_RDOStatistikFahrlehrerUnterricht.h"
#include "Models/u_RDOStatistikFahrstundennachweis.h"
#include "Models/u_RDOStatistikFahrzeug.h"
#include "Models/u_RDOStatistikPruefer.h"
#include "Models/u_RDOStatistikUebersichtAusbildung.h"
#include "Models/u_RDOStatistikUmsatz.h"
#include "Platform/Rtl/Exception.h"

using namespace Qt::StringLiterals;

namespace {

// OIDs of the fixture: instructors, vehicles, branches, training types, trainings, learners.
const QString LehrerA = u"AAAAAAAAAAAAAAA1"_s;
// The instructors' OIDs start with different letters because several tests shorten them to the
// first letter for their expected rows.
const QString LehrerC = u"CCCCCCCCCCCCCCC1"_s;
const QString Fahrzeug1 = u"V000000000000001"_s;
const QString Fahrzeug2 = u"V000000000000002"_s;
// Its row gets a null IDXNUMMER, so the lesson record shows index 0 for it and the vehicle legend
// leaves it out.
const QString FahrzeugOhneIdx = u"V000000000000003"_s;
const QString Filiale = u"F000000000000001"_s;
const QString AndereFiliale = u"F000000000000002"_s;
const QString ArtB = u"T000000000000001"_s;
const QString ArtMofa = u"T000000000000002"_s;
const QString ArtAndere = u"T000000000000003"_s;
const QString Mandant = u"M000000000000001"_s;

QString ausbildung(int n)
{
    // Padded to the 16 characters of an OID: ausbildung(1) gives AUSB000000000001. The last digit
    // is the training number, which a test below reads back with right(1).
    return u"AUSB%1"_s.arg(n, 12, 10, QLatin1Char('0'));
}

QString fahrschueler(int n)
{
    return u"FS%1"_s.arg(n, 14, 10, QLatin1Char('0'));
}

// Class numbers are also bit positions in the class masks: class 5 is 1 << 5 = 32, the value
// written to KLASSEN for a topic of class B.
constexpr int KlasseB = 5;
constexpr int KlasseBE = 6;

// For rows whose order among themselves a test does not want to pin.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// The statistics read tables of the learner and master-data areas; the fixture writes only the
// columns they read.
class StatistikDB : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        // The base class is set up first and torn down last, so the connection lives entirely
        // within the time the database is available.
        DatabaseFixture::SetUp();
        FConnection.Connect({ DatabaseName(), u"SYSDBA"_s, u"masterkey"_s });
        FTransaction = std::make_unique<TFbTransaction>(FConnection);
    }
    void TearDown() override
    {
        // The transaction works on FConnection and therefore has to go before the connection is
        // closed.
        FTransaction.reset();
        FConnection.Disconnect();
        DatabaseFixture::TearDown();
    }

    /// Reads the statistic "Fahrlehrer – Unterricht" into list; its minutes (all, basic, class
    /// material) by the first letter of each instructor's OID.
    QMap<QString, QList<int>> TheoryMinutes(TRDOStatistikFahrlehrerUnterrichtList &list)
    {
        Run(u"Read_StatistikFahrlehrerUnterricht"_s, &list);
        QMap<QString, QList<int>> result;
        for (int i = 0; i < list.Count(); ++i) {
            const TRDOStatistikFahrlehrerUnterricht *r = list.Items(i);
            // Assigns instead of adding: a second row for the same instructor would replace the
            // first and make the expected values fail, not be summed quietly.
            result[r->FahrlehrerOID.left(1)] = { r->Dauer, r->DauerGrundstoff, r->DauerKlassenstoff };
        }
        return result;
    }

    /// Writes fixture rows on one connection of their own; Commit makes them visible.
    void Insert(const QString &sql, const QVariantList &params = {})
    {
        TFbQuery q(FConnection, *FTransaction);
        q.SetSQLText(sql);
        // The values are bound to :P1, :P2 and so on in list order, so a list must follow the
        // numbering in its SQL text.
        BindParams(q, params);
        q.ExecSQL();
    }
    void Commit()
    {
        // The committed transaction is replaced at once, which lets a test write more rows after a
        // Run, as the one for practical and theory minutes does.
        FTransaction->Commit();
        FTransaction = std::make_unique<TFbTransaction>(FConnection);
    }
    /// Runs a statistic's group over the fixture rows written so far.
    void Run(const QString &group, TPerObjAbs *list)
    {
        // The visitor group is not handed FTransaction, so the rows must be committed before it
        // reads.
        Commit();
        ExecuteVisitorGroup(group, list);
    }

    // One letter and 15 digits make 16 characters, for example P000000000000001. The counter is
    // shared by all prefixes and starts again with each test, because GoogleTest creates a new
    // fixture object for it.
    QString NextOID(QChar prefix) { return QString(prefix) + u"%1"_s.arg(++FNext, 15, 10, QLatin1Char('0')); }

    /// A row of table that a fixture row names, unless there is one; a topic of the built-in
    /// curriculum has none.
    void Ensure(const QString &table, const QVariant &oid)
    {
        // A null QVariant becomes an empty name and is skipped, so a lesson without instructor or
        // vehicle can be passed through the same helpers.
        const QString name = oid.toString().trimmed();
        if (name.isEmpty() || name.startsWith(u"DEF000000A"_s))
            return;
        // Writes just the OID. A row that already exists keeps its other columns, such as a name
        // or an account kind, so calling this repeatedly or after a full insert does no harm. The
        // table name is put into the text because SQL takes no parameter for it.
        Insert(u"update or insert into %1 (OID) values (:P1) matching (OID)"_s.arg(table), { name });
    }

    void Lesson(const QString &ausb, const QVariant &lehrer, const QVariant &fahrzeug, const QString &art,
        int klasse, const QString &datum, int dauer, const QString &start = u"08:00"_s)
    {
        Ensure(u"AUSBILDUNG"_s, ausb);
        Ensure(u"FAHRLEHRER"_s, lehrer);
        Ensure(u"FAHRZEUG"_s, fahrzeug);
        // The start is a time of day stored on 1899-12-30, day zero of the TDateTime count, so it
        // reads back as a pure time.
        Insert(u"insert into PRAXISFAHRSTUNDE (OID, AUSBILDUNG_OID, FAHRLEHRER_OID, FAHRZEUG_OID, FAHRTART, "
               u"KLASSE, "
               "DATUM, \"START\", DAUER) values (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9)"_s,
            { NextOID(u'P'), ausb, lehrer, fahrzeug, art, klasse, datum, u"1899-12-30 "_s + start, dauer });
    }
    void Training(
        int n, const QString &filiale, const QString &art, const QString &anmeldung, int klassen = 0)
    {
        Ensure(u"FAHRSCHULE"_s, filiale);
        Ensure(u"FAHRSCHUELER"_s, fahrschueler(n));
        Ensure(u"AUSBILDUNGSART"_s, art);
        // The completion date is written as null, which the training overview is expected to
        // return as 0. klassen is a bit mask of class numbers, not a single class.
        Insert(
            u"update or insert into AUSBILDUNG (OID, FAHRSCHULE_OID, FAHRSCHUELER_OID, AUSBILDUNGSART_OID, "
            u"KLASSENBEANTRAGT, "
            "ANMELDEDATUM, ABSCHLUSSDATUM) values (:P1, :P2, :P3, :P4, :P5, :P6, null) matching (OID)"_s,
            { ausbildung(n), filiale, fahrschueler(n), art, klassen, anmeldung });
    }
    void Learner(int n, const QString &vorname, const QString &nachname, const QString &geburtstag)
    {
        // This is a plain insert, so it must run before Training for the same learner, whose
        // Ensure would otherwise have created a row with this OID already. The fixed address and
        // birthplace supply the texts the overview test expects.
        Insert(
            u"insert into FAHRSCHUELER (OID, VORNAME, NACHNAME, STRASSE, STRASSEZUSATZ, PLZ, ORT, "
            u"GEBURTSDATUM, "
            "GEBURTSORT) values (:P1, :P2, :P3, 'Hauptstraße 5', 'Hinterhaus', '87700', 'Memmingen', :P4, 'Ulm')"_s,
            { fahrschueler(n), vorname, nachname, geburtstag });
    }

private:
    int FNext = 0;
    TFbDatabase FConnection;
    // Declared after FConnection and so destroyed before it, even if TearDown did not run to its
    // end.
    std::unique_ptr<TFbTransaction> FTransaction;
};

TEST(Statistik, ResultRowsPublishTheirFields)
{
    const struct
    {
        const QMetaObject *cls;
        QStringList names;
    } rows[] = {
        { &TRDOStatistikFahrpruefer::staticMetaObject,
            { u"FahrprueferOID"_s, u"Gesamtzahl"_s, u"Bestanden"_s } },
        { &TRDOStatistikUmsatz::staticMetaObject,
            { u"Buchungsjahr"_s, u"Buchungsmonat"_s, u"Einnahmen"_s, u"Gewinn"_s } },
        { &TRDOStatistikFahrzeug::staticMetaObject,
            { u"DatumJahr"_s, u"DatumMonat"_s, u"FahrzeugOID"_s, u"Fahrtart"_s, u"Dauer"_s } },
        { &TRDOStatistikFahrlehrerSchulung::staticMetaObject,
            { u"FahrlehrerOID"_s, u"Klasse"_s, u"Anzahl"_s } },
        { &TRDOStatistikFahrlehrerFahrstunde::staticMetaObject,
            { u"FahrlehrerOID"_s, u"Klasse"_s, u"Dauer"_s } },
        { &TRDOStatistikFahrlehrerUnterricht::staticMetaObject,
            { u"FahrlehrerOID"_s, u"Dauer"_s, u"DauerGrundstoff"_s, u"DauerKlassenstoff"_s } },
        { &TRDOStatistikAusbildung::staticMetaObject,
            { u"AusbildungOID"_s, u"Ausbildungsart"_s, u"SchuelerVorname"_s, u"SchuelerNachname"_s,
                u"SchuelerAnschrift"_s, u"SchuelerGeburtsdatum"_s, u"SchuelerGeburtsort"_s, u"Anmeldedatum"_s,
                u"Klasse"_s, u"Dauer"_s } },
        { &TRDOStatistikUebersichtAusbildung::staticMetaObject,
            { u"Ausbildungsart"_s, u"SchuelerVorname"_s, u"SchuelerNachname"_s, u"SchuelerAnschrift"_s,
                u"SchuelerGeburtsdatum"_s, u"SchuelerGeburtsort"_s, u"Anmeldedatum"_s,
                u"Abschlussdatum"_s } },
        { &TRDOStatistikFahrstundennachweis::staticMetaObject,
            { u"FahrlehrerOID"_s, u"FahrschuelerOID"_s, u"Fahrtart"_s, u"Klasse"_s, u"Datum"_s, u"Start"_s,
                u"Dauer"_s, u"FahrlehrerName"_s, u"FahrlehrerIndex"_s, u"FahrschuelerName"_s,
                u"FahrzeugIndex"_s } },
        { &TRDOStatistikFahrstundennachweisFahrzeugIdx::staticMetaObject,
            { u"IdxNummer"_s, u"Bezeichnung"_s, u"Kennzeichen"_s } },
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.cls->className());
        // Names are compared in their published order. KlassenBeantragt of the training overview
        // is missing from its list on purpose of this check: the row has the field, but does not
        // publish it.
        EXPECT_EQ(PublishedNamesAfter(r.cls, &TPerObjAbs::staticMetaObject), r.names);
    }

    TRDOStatistikFahrlehrerSchulungList list;
    // Rows are keyed by instructor and class together. An empty OID is a key of its own, which the
    // attribution test needs for trainings without a clear instructor, so the four calls leave
    // three rows.
    TRDOStatistikFahrlehrerSchulung *row = list.FindOrAdd(LehrerA, KlasseB);
    EXPECT_EQ(row->Anzahl, 0);
    EXPECT_EQ(list.FindOrAdd(LehrerA, KlasseB), row);
    EXPECT_NE(list.FindOrAdd(LehrerA, KlasseBE), row);
    EXPECT_NE(list.FindOrAdd(QString(), KlasseB), row);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(3), nullptr);
    // Set to clean first, so that the change to empty made by Clear is visible. The state matters
    // because a read fills a list only while it is empty.
    list.SetObjectState(posClean);
    list.Clear();
    EXPECT_EQ(list.ObjectState(), posEmpty);
}

TEST_F(StatistikDB, ExaminersCountOnlyPassedAndFailed)
{
    const QString p1 = u"E000000000000001"_s, p2 = u"E000000000000002"_s, p3 = u"E000000000000003"_s;
    for (const auto &[pruefer, datum, ergebnis] :
        { std::tuple { p1, u"2024-03-01"_s, u"B"_s }, std::tuple { p1, u"2024-03-02"_s, u"B"_s },
            std::tuple { p1, u"2024-03-31"_s, u"D"_s }, std::tuple { p1, u"2024-03-05"_s, u"O"_s },
            std::tuple { p1, u"2024-03-06"_s, u"N"_s }, std::tuple { p1, u"2024-04-01"_s, u"B"_s },
            std::tuple { p2, u"2024-03-10"_s, u"O"_s }, std::tuple { p3, u"2024-03-11"_s, u"D"_s } }) {
        Ensure(u"FAHRPRUEFER"_s, pruefer);
        Insert(
            u"insert into PRUEFUNGSTERMIN (OID, FAHRPRUEFER_OID, DATUM, ERGEBNIS) values (:P1, :P2, :P3, :P4)"_s,
            { NextOID(u'X'), pruefer, datum, ergebnis });
    }

    TRDOStatistikFahrprueferList list;
    // Both limits count: p1 has a pass on March 1 and a fail on March 31. Its results B, B and D
    // give 3 exams with 2 passed; O and N are ignored, and the pass on April 1 lies outside.
    list.DatumVon = EncodeDate(2024, 3, 1);
    list.DatumBis = EncodeDate(2024, 3, 31);
    Run(u"Read_StatistikFahrpruefer"_s, &list);
    QMap<QString, std::pair<int, int>> result;
    for (int i = 0; i < list.Count(); ++i)
        result[list.Items(i)->FahrprueferOID] = { list.Items(i)->Gesamtzahl, list.Items(i)->Bestanden };
    // p2 has only an open exam in the period: no result, no row
    EXPECT_EQ(result, (QMap<QString, std::pair<int, int>> { { p1, { 3, 2 } }, { p3, { 1, 0 } } }));
    EXPECT_EQ(list.ObjectState(), posClean);
    EXPECT_EQ(list.Items(0)->ObjectState(), posClean);

    Run(u"Read_StatistikFahrpruefer"_s, &list); // not empty: not read again
    EXPECT_EQ(list.Count(), 2);
}

TEST_F(StatistikDB, DailyTurnoverOfOneClientSummedPerMonth)
{
    // The kind of the counter account decides how an entry counts: E and S add to income and
    // profit, A only lowers the profit, and F is left out of both.
    for (const auto &[konto, typ] :
        { std::pair { u"K00000000000000E"_s, u"E"_s }, std::pair { u"K00000000000000A"_s, u"A"_s },
            std::pair { u"K00000000000000S"_s, u"S"_s }, std::pair { u"K00000000000000F"_s, u"F"_s } })
        Insert(u"insert into KONTO (OID, KONTOTYP) values (:P1, :P2)"_s, { konto, typ });
    const struct
    {
        QString mandant, konto, datum;
        double betrag;
    } buchungen[] = {
        { Mandant, u"K00000000000000E"_s, u"2023-11-30 23:59"_s, 77 }, // before the period
        { Mandant, u"K00000000000000E"_s, u"2023-12-01 00:00"_s, 100 },
        { Mandant, u"K00000000000000S"_s, u"2024-01-15 09:00"_s, 200 }, // a learner pays
        { Mandant, u"K00000000000000A"_s, u"2024-01-15 11:00"_s, -50.25 },
        { Mandant, u"K00000000000000E"_s, u"2024-01-20 00:00"_s, 30 },
        { Mandant, u"K00000000000000F"_s, u"2024-01-20 00:00"_s, -500 }, // cash to bank: no turnover
        { Mandant, u"K0000000000OHNE0"_s, u"2024-01-21 00:00"_s, 5 }, // counter account without a kind
        { Mandant, u"K00000000000000E"_s, u"2024-02-01 18:30"_s, 40.5 }, // on the last day, with a time
        { Mandant, u"K00000000000000A"_s, u"2024-02-02 00:00"_s, -9 }, // after the period
        { u"M000000000000002"_s, u"K00000000000000E"_s, u"2024-01-15 00:00"_s, 999 }, // another client
    };
    for (const auto &b : buchungen) {
        Ensure(u"MANDANT"_s, b.mandant);
        // Creates the account K0000000000OHNE0 without a kind, while the four accounts above keep
        // theirs.
        Ensure(u"KONTO"_s, b.konto);
        Insert(u"insert into JOURNAL (OID, MANDANT_OID, GEGENKONTO_OID, BELEGDATUM, BRUTTOBETRAG) "
               "values (:P1, :P2, :P3, :P4, :P5)"_s,
            { NextOID(u'J'), b.mandant, b.konto, b.datum, b.betrag });
    }

    TRDOStatistikUmsatzList list;
    list.MandantOID = Mandant;
    list.DatumVon = EncodeDate(2023, 12, 1);
    // The end date has no time, yet the entry at 18:30 on that day must count, so the limit covers
    // the whole day.
    list.DatumBis = EncodeDate(2024, 2, 1);
    Run(u"Read_StatistikUmsatz"_s, &list);
    QStringList rows;
    for (int i = 0; i < list.Count(); ++i) {
        const TRDOStatistikUmsatz *r = list.Items(i);
        rows << u"%1/%2 %3 %4"_s.arg(r->Buchungsjahr)
                    .arg(r->Buchungsmonat)
                    .arg(r->Einnahmen.ToString(), r->Gewinn.ToString());
    }
    // January income is 200 + 30 + 5 = 235, with the account without a kind included. The expense
    // of 50.25 brings the profit down to 184.75, and the transfer of 500 changes neither.
    EXPECT_EQ(rows,
        (QStringList { u"2023/12 100,00 100,00"_s, u"2024/1 235,00 184,75"_s, u"2024/2 40,50 40,50"_s }));

    // the day rows of the procedure itself
    EXPECT_EQ(
        Scalar(u"select count(*) from GET_TAGESUMSATZ(:P1, '2023-12-01', '2024-02-01')"_s, Mandant), u"5"_s);
}

TEST_F(StatistikDB, VehicleMinutesPerMonthAndKind)
{
    Lesson(ausbildung(1), LehrerA, Fahrzeug1, u"F"_s, KlasseB, u"2024-01-10"_s, 45);
    Lesson(ausbildung(1), LehrerA, Fahrzeug1, u"F"_s, KlasseB, u"2024-01-12"_s, 90);
    Lesson(ausbildung(2), LehrerC, Fahrzeug1, u"U"_s, KlasseB, u"2024-01-12"_s, 45);
    Lesson(ausbildung(2), LehrerC, Fahrzeug2, u"A"_s, KlasseB, u"2024-02-29"_s, 90);
    Lesson(ausbildung(2), LehrerC, QVariant(), u"F"_s, KlasseB, u"2024-01-12"_s, 45); // no vehicle
    Lesson(ausbildung(2), LehrerC, Fahrzeug2, u"F"_s, KlasseB, u"2024-03-01"_s, 45); // after the period

    TRDOStatistikFahrzeugList list;
    list.DatumVon = EncodeDate(2024, 1, 1);
    // February 29 is the last day of the period and counts, which the lesson of 90 minutes with
    // vehicle 2 shows.
    list.DatumBis = EncodeDate(2024, 2, 29);
    Run(u"Read_StatistikFahrzeug"_s, &list);
    QStringList rows;
    for (int i = 0; i < list.Count(); ++i) {
        const TRDOStatistikFahrzeug *r = list.Items(i);
        rows << u"%1/%2 %3 %4 %5"_s.arg(r->DatumJahr)
                    .arg(r->DatumMonat)
                    .arg(r->FahrzeugOID, r->Fahrtart)
                    .arg(r->Dauer);
    }
    ASSERT_EQ(rows.size(), 3);
    // January holds F with 45 + 90 = 135 minutes and U with 45. The months must come in order, but
    // the order of kinds within a month is left open, hence the sorting of the first two rows.
    EXPECT_EQ(sorted(rows.mid(0, 2)),
        (QStringList { u"2024/1 V000000000000001 F 135"_s, u"2024/1 V000000000000001 U 45"_s }));
    EXPECT_EQ(rows.at(2), u"2024/2 V000000000000002 A 90"_s);
}

TEST_F(StatistikDB, TrainingsAttributedToTheirInstructor)
{
    // training 1: A 450 of 600 minutes; 2: A 400 of 600; 3: C alone; 4: A alone in B and in BE;
    // 5: A and C with 300 each; 6: 300 minutes without instructor and A 100
    for (int dauer : { 150, 150, 150 })
        Lesson(ausbildung(1), LehrerA, Fahrzeug1, u"F"_s, KlasseB, u"2024-05-02"_s, dauer);
    Lesson(ausbildung(1), LehrerC, Fahrzeug1, u"F"_s, KlasseB, u"2024-05-03"_s, 150);
    Lesson(ausbildung(2), LehrerA, Fahrzeug1, u"F"_s, KlasseB, u"2024-05-02"_s, 400);
    Lesson(ausbildung(2), LehrerC, Fahrzeug1, u"F"_s, KlasseB, u"2024-05-03"_s, 200);
    Lesson(ausbildung(3), LehrerC, Fahrzeug1, u"F"_s, KlasseB, u"2024-05-03"_s, 300);
    Lesson(ausbildung(4), LehrerA, Fahrzeug1, u"F"_s, KlasseB, u"2024-05-03"_s, 100);
    Lesson(ausbildung(4), LehrerA, Fahrzeug1, u"F"_s, KlasseBE, u"2024-05-04"_s, 100);
    Lesson(ausbildung(5), LehrerC, Fahrzeug1, u"F"_s, KlasseB, u"2024-05-03"_s, 300);
    Lesson(ausbildung(5), LehrerA, Fahrzeug1, u"F"_s, KlasseB, u"2024-05-04"_s, 300);
    Lesson(ausbildung(6), QVariant(), Fahrzeug1, u"F"_s, KlasseB, u"2024-05-03"_s, 300);
    Lesson(ausbildung(6), LehrerA, Fahrzeug1, u"F"_s, KlasseB, u"2024-05-04"_s, 100);
    Lesson(ausbildung(7), LehrerA, Fahrzeug1, u"F"_s, KlasseB, u"2024-06-01"_s, 100); // after the period

    const struct
    {
        // Shares are worked out per training and class. At 70, A gets training 1 with 450 of 600
        // minutes (75 percent) and training 4, while C gets training 3. Trainings 2 (67 percent),
        // 5 (50) and 6 go to nobody. At 40, A also gets 2 and 5, but 6 stays open, because the 300
        // minutes without an instructor are 75 percent and A has just 25.
        int schwelle;
        QMap<QString, int> expected; // "instructor/class" → trainings
    } cases[] = {
        { 70, { { u"A/5"_s, 2 }, { u"A/6"_s, 1 }, { u"C/5"_s, 1 }, { u"-/5"_s, 3 } } },
        { 40,
            { { u"A/5"_s, 4 }, { u"A/6"_s, 1 }, { u"C/5"_s, 1 },
                { u"-/5"_s, 1 } } }, // a tie goes to the first OID
        { 100, { { u"-/5"_s, 6 }, { u"-/6"_s, 1 } } },
        { 0, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.schwelle);
        // Each threshold needs a new list, since a filled one is not read again.
        TRDOStatistikFahrlehrerSchulungList list;
        list.DatumVon = EncodeDate(2024, 5, 1);
        list.DatumBis = EncodeDate(2024, 5, 31);
        // At 100 even trainings given by one instructor alone count as unattributed, so a share
        // equal to this threshold is not enough. At 0 the statistic returns no rows.
        list.Zurechnungsschwelle = c.schwelle;
        Run(u"Read_StatistikFahrlehrerSchulung"_s, &list);
        QMap<QString, int> result;
        for (int i = 0; i < list.Count(); ++i) {
            const TRDOStatistikFahrlehrerSchulung *r = list.Items(i);
            // An empty instructor OID marks trainings that were attributed to nobody; the expected
            // maps write it as a dash.
            const QString lehrer = r->FahrlehrerOID.isEmpty() ? u"-"_s : r->FahrlehrerOID.left(1);
            result[u"%1/%2"_s.arg(lehrer).arg(r->Klasse)] = r->Anzahl;
        }
        EXPECT_EQ(result, c.expected);
    }
}

TEST_F(StatistikDB, InstructorsPracticalAndTheoryMinutesOfAMonth)
{
    Lesson(ausbildung(1), LehrerA, Fahrzeug1, u"F"_s, KlasseB, u"2024-01-10"_s, 45);
    Lesson(ausbildung(1), LehrerA, Fahrzeug1, u"F"_s, KlasseB, u"2024-01-31"_s, 90);
    Lesson(ausbildung(2), LehrerA, Fahrzeug1, u"F"_s, KlasseBE, u"2024-01-11"_s, 45);
    Lesson(ausbildung(3), LehrerC, Fahrzeug1, u"F"_s, KlasseB, u"2024-01-11"_s, 30);
    Lesson(ausbildung(3), LehrerC, Fahrzeug1, u"F"_s, KlasseB, u"2024-02-01"_s, 30);

    TRDOStatistikFahrlehrerFahrstundeList praxis;
    // This statistic takes a year and a month instead of two dates. The lesson on January 31
    // belongs to it, the one on February 1 does not.
    praxis.Jahr = 2024;
    praxis.Monat = 1;
    Run(u"Read_StatistikFahrlehrerFahrstunde"_s, &praxis);
    QStringList rows;
    for (int i = 0; i < praxis.Count(); ++i)
        rows << u"%1 %2 %3"_s.arg(praxis.Items(i)->FahrlehrerOID.left(1))
                    .arg(praxis.Items(i)->Klasse)
                    .arg(praxis.Items(i)->Dauer);
    // The rows are ordered by class first and instructor second, which puts A's row for class 6
    // after C's row for class 5. A's 135 minutes are 45 + 90.
    EXPECT_EQ(rows, (QStringList { u"A 5 135"_s, u"C 5 30"_s, u"A 6 45"_s }));

    // KLASSEN decides where a topic counts: 0 means basic material, and a mask with a class bit,
    // here 32 for class B, means class material.
    Insert(u"insert into THEORIETHEMA (OID, KLASSEN) values ('G000000000000001', 0)"_s);
    Insert(u"insert into THEORIETHEMA (OID, KLASSEN) values ('K000000000000001', 32)"_s);
    for (const auto &[lehrer, thema, datum, dauer] :
        { std::tuple { LehrerA, u"G000000000000001"_s, u"2024-01-09 18:00"_s, 90 },
            std::tuple { LehrerA, u"K000000000000001"_s, u"2024-01-16 18:00"_s, 90 },
            std::tuple { LehrerC, u"G000000000000001"_s, u"2024-01-09 18:00"_s, 90 },
            std::tuple { LehrerC, u"K000000000000001"_s, u"2024-02-06 18:00"_s, 90 } }) {
        Ensure(u"FAHRLEHRER"_s, lehrer);
        Insert(u"insert into THEORIEUNTERRICHT (OID, FAHRLEHRER_OID, THEORIETHEMA_OID, DATUM, DAUER) "
               "values (:P1, :P2, :P3, :P4, :P5)"_s,
            { NextOID(u'U'), lehrer, thema, datum, dauer });
    }

    TRDOStatistikFahrlehrerUnterrichtList theorie;
    theorie.Jahr = 2024;
    theorie.Monat = 1;
    const QMap<QString, QList<int>> result = TheoryMinutes(theorie);
    // A has 90 minutes of each sort, 180 together. C's class lesson on February 6 falls outside
    // the month, which leaves 90 basic minutes and 0 for the class.
    EXPECT_EQ(result, (QMap<QString, QList<int>> { { u"A"_s, { 180, 90, 90 } }, { u"C"_s, { 90, 90, 0 } } }));
    theorie.SortByFahrlehrerName(); // no cached instructors: every name is empty, the order stays
    EXPECT_EQ(theorie.Count(), 2);
}

TEST_F(StatistikDB, TheoryMinutesCountTheCurriculumsTopicsByTheirClassesAsTheSchoolsOwn)
{
    // B-01 and G-01 of the built-in curriculum have no row; the school's topic has one
    const QString b01 = u"DEF000000A001201"_s, g01 = u"DEF000000A001001"_s, eigenes = u"K000000000000001"_s;
    Insert(u"insert into THEORIETHEMA (OID, KLASSEN) values (:P1, 32)"_s, { eigenes });
    for (const auto &[lehrer, thema, dauer] : { std::tuple { LehrerA, b01, 90 },
             std::tuple { LehrerC, g01, 45 }, std::tuple { LehrerC, eigenes, 30 } }) {
        // Only the instructor gets a row. The built-in topics stay without one, so a statistic
        // that found topics through THEORIETHEMA alone would lose A's 90 minutes altogether.
        Ensure(u"FAHRLEHRER"_s, lehrer);
        Insert(u"insert into THEORIEUNTERRICHT (OID, FAHRLEHRER_OID, THEORIETHEMA_OID, DATUM, DAUER) "
               "values (:P1, :P2, :P3, '2024-05-14 18:00', :P4)"_s,
            { NextOID(u'U'), lehrer, thema, dauer });
    }

    TRDOStatistikFahrlehrerUnterrichtList theorie;
    theorie.Jahr = 2024;
    theorie.Monat = 5;
    const QMap<QString, QList<int>> result = TheoryMinutes(theorie);
    // B-01 counts as class material and G-01 as basic. C therefore has 45 basic minutes from the
    // curriculum and 30 class minutes from the school's own topic, 75 in total.
    EXPECT_EQ(result, (QMap<QString, QList<int>> { { u"A"_s, { 90, 0, 90 } }, { u"C"_s, { 75, 45, 30 } } }));
}

// THEORIEUNTERRICHT holds a row per learner: a lesson counts once however many attended it.
TEST_F(StatistikDB, TheoryMinutesCountEachLessonOnceHoweverManyLearnersAttended)
{
    const QString b01 = u"DEF000000A001201"_s, g01 = u"DEF000000A001001"_s;
    const struct
    {
        QString lehrer, thema, datum;
        int lernende;
    } lessons[] = {
        { LehrerA, b01, u"2024-05-14 18:00"_s, 3 },
        { LehrerA, g01, u"2024-05-16 18:00"_s, 2 },
        // C: the same topic twice on one evening is two lessons
        { LehrerC, g01, u"2024-05-14 18:00"_s, 2 },
        { LehrerC, g01, u"2024-05-14 19:30"_s, 1 },
    };
    int n = 0;
    Ensure(u"FAHRSCHULE"_s, Filiale);
    for (const auto &l : lessons)
        for (int i = 0; i < l.lernende; ++i) {
            // Uses n + 1 because the insert below advances n; both lines must name the same
            // training. Each attendance row gets a training of its own, as if from a different
            // learner.
            Ensure(u"AUSBILDUNG"_s, ausbildung(n + 1));
            Ensure(u"FAHRLEHRER"_s, l.lehrer);
            Insert(u"insert into THEORIEUNTERRICHT (OID, AUSBILDUNG_OID, FAHRLEHRER_OID, FAHRSCHULE_OID, "
                   "THEORIETHEMA_OID, DATUM, DAUER) values (:P1, :P2, :P3, :P4, :P5, :P6, 90)"_s,
                { NextOID(u'U'), ausbildung(++n), l.lehrer, Filiale, l.thema, l.datum });
        }

    TRDOStatistikFahrlehrerUnterrichtList theorie;
    theorie.Jahr = 2024;
    theorie.Monat = 5;
    // A's five rows are two lessons of 90 minutes, so 180 and not 450. C's three rows are also two
    // lessons, because the start times 18:00 and 19:30 differ although the topic is the same.
    EXPECT_EQ(TheoryMinutes(theorie),
        (QMap<QString, QList<int>> { { u"A"_s, { 180, 90, 90 } }, { u"C"_s, { 180, 180, 0 } } }));
}

// A lesson whose row of one learner holds another duration (entered for that learner alone) is
// still one lesson: it counts once, with its longest duration.
TEST_F(StatistikDB, TheoryMinutesCountALessonOnceAlsoWhereALearnersRowHoldsAnotherDuration)
{
    const QString b01 = u"DEF000000A001201"_s;
    Ensure(u"FAHRSCHULE"_s, Filiale);
    Ensure(u"FAHRLEHRER"_s, LehrerA);
    int n = 0;
    // The shorter duration stands in the middle, so the outcome does not hang on it being first or
    // last. Adding the rows would give 225 minutes, and treating each duration as a lesson 135;
    // expected is the longest, 90.
    for (const int dauer : { 90, 45, 90 }) {
        Ensure(u"AUSBILDUNG"_s, ausbildung(n + 1));
        Insert(u"insert into THEORIEUNTERRICHT (OID, AUSBILDUNG_OID, FAHRLEHRER_OID, FAHRSCHULE_OID, "
               "THEORIETHEMA_OID, DATUM, DAUER) values (:P1, :P2, :P3, :P4, :P5, '2024-05-14 18:00', :P6)"_s,
            { NextOID(u'U'), ausbildung(++n), LehrerA, Filiale, b01, dauer });
    }

    TRDOStatistikFahrlehrerUnterrichtList theorie;
    theorie.Jahr = 2024;
    theorie.Monat = 5;
    EXPECT_EQ(TheoryMinutes(theorie), (QMap<QString, QList<int>> { { u"A"_s, { 90, 0, 90 } } }));
}

// Supplies one common set of data in which trainings 3, 4 and 5 each miss a different criterion,
// so the tests can tell which filter let a row through.
class StatistikAuswahlDB : public StatistikDB
{
protected:
    void SetUp() override
    {
        StatistikDB::SetUp();
        // Types, learners, instructors and vehicles are inserted with their full columns before
        // Training and Lesson refer to them. Those helpers call Ensure, which would otherwise
        // create bare rows and leave these plain inserts to add the same OID again.
        Insert(u"insert into AUSBILDUNGSART (OID, NAME) values (:P1, 'Klasse B')"_s, { ArtB });
        Insert(u"insert into AUSBILDUNGSART (OID, NAME) values (:P1, 'Mofa')"_s, { ArtMofa });
        Insert(u"insert into AUSBILDUNGSART (OID, NAME) values (:P1, 'Andere')"_s, { ArtAndere });
        Learner(1, u"Jürgen"_s, u"Özdemir"_s, u"2006-02-28"_s);
        Learner(2, u"Anna"_s, u"Berg"_s, u"2008-02-29"_s);
        Learner(3, u"Carl"_s, u"Adler"_s, u"2007-01-01"_s);
        Learner(4, u"Dora"_s, u"Zeh"_s, u"2007-01-01"_s);
        Learner(5, u"Emil"_s, u"Ernst"_s, u"2007-01-01"_s);
        // The mask is 32 + 64 = 96, for classes 5 and 6.
        Training(1, Filiale, ArtB, u"2024-01-05"_s, (1 << KlasseB) | (1 << KlasseBE));
        // Registered on the last day of the period that Criteria sets, so this training also tests
        // the upper limit.
        Training(2, Filiale, ArtMofa, u"2024-01-31"_s);
        Training(3, Filiale, ArtAndere, u"2024-01-10"_s); // type not chosen
        Training(4, AndereFiliale, ArtB, u"2024-01-10"_s); // another branch
        Training(5, Filiale, ArtB, u"2023-12-31"_s); // registered before the period
        Insert(
            u"insert into FAHRLEHRER (OID, VORNAME, NACHNAME, IDXNUMMER) values (:P1, 'Albert', 'Amann', 3)"_s,
            { LehrerA });
        Insert(
            u"insert into FAHRLEHRER (OID, VORNAME, NACHNAME, IDXNUMMER) values (:P1, 'Clara', 'Cech', 7)"_s,
            { LehrerC });
        Insert(
            u"insert into FAHRZEUG (OID, BEZEICHNUNG, KENNZEICHEN, IDXNUMMER) values (:P1, 'Golf', 'MM-A 1', 1)"_s,
            { Fahrzeug1 });
        Insert(
            u"insert into FAHRZEUG (OID, BEZEICHNUNG, KENNZEICHEN, IDXNUMMER) values (:P1, 'Polo', '', 2)"_s,
            { Fahrzeug2 });
        Insert(
            u"insert into FAHRZEUG (OID, BEZEICHNUNG, KENNZEICHEN, IDXNUMMER) values (:P1, 'Alt', 'X', null)"_s,
            { FahrzeugOhneIdx });

        // The lesson at 14:00 is written before the one at 09:30 of the same day, so the lesson
        // record can pass only if it sorts by start time.
        Lesson(ausbildung(1), LehrerA, Fahrzeug1, u"F"_s, KlasseB, u"2024-01-10"_s, 45, u"14:00"_s);
        Lesson(ausbildung(1), LehrerA, Fahrzeug1, u"U"_s, KlasseB, u"2024-01-10"_s, 90, u"09:30"_s);
        Lesson(ausbildung(1), LehrerC, Fahrzeug2, u"A"_s, KlasseBE, u"2024-01-11"_s, 90);
        // Neither the kind X nor the missing vehicle index may drop this lesson from the record;
        // they show there as an empty label and index 0.
        Lesson(ausbildung(2), LehrerA, FahrzeugOhneIdx, u"X"_s, 18, u"2024-01-12"_s, 30); // unknown kind
        Lesson(ausbildung(3), LehrerA, Fahrzeug2, u"F"_s, KlasseB, u"2024-01-12"_s, 45, u"10:00"_s);
        Lesson(ausbildung(4), LehrerA, Fahrzeug2, u"F"_s, KlasseB, u"2024-01-12"_s, 45); // other branch
        Lesson(ausbildung(5), LehrerA, Fahrzeug1, u"F"_s, KlasseB, u"2024-02-01"_s, 45); // after the period
    }
    // A template because it sets the same four members on different list classes. What auswahl
    // holds depends on the list: training types for the two training statistics, instructors for
    // the lesson record and its vehicle legend.
    template <class L> void Criteria(L &list, const QStringList &auswahl)
    {
        list.FahrschuleOID = Filiale;
        list.DatumVon = EncodeDate(2024, 1, 1);
        list.DatumBis = EncodeDate(2024, 1, 31);
        list.AuswahlOIDs = auswahl;
    }
};

TEST_F(StatistikAuswahlDB, TrainingOverviewOfChosenTypes)
{
    TRDOStatistikUebersichtAusbildungList list;
    Criteria(list, { ArtMofa, ArtB });
    Run(u"Read_StatistikUebersichtAusbildung"_s, &list);
    // Trainings 1 and 2 remain. Number 3 has a type that was not chosen, 4 belongs to another
    // branch and 5 was registered a day too early.
    ASSERT_EQ(list.Count(), 2);
    // Klasse B comes first although Mofa was chosen first, so the rows do not follow the order of
    // the selection.
    const TRDOStatistikUebersichtAusbildung *b = list.Items(0);
    EXPECT_EQ(b->Ausbildungsart, u"Klasse B"_s);
    EXPECT_EQ(b->SchuelerNachname, u"Özdemir"_s);
    EXPECT_EQ(b->SchuelerVorname, u"Jürgen"_s);
    // The address is joined from four columns, with the addition in brackets after the street.
    EXPECT_EQ(b->SchuelerAnschrift, u"Hauptstraße 5 (Hinterhaus), 87700 Memmingen"_s);
    EXPECT_EQ(b->SchuelerGeburtsdatum, EncodeDate(2006, 2, 28));
    EXPECT_EQ(b->SchuelerGeburtsort, u"Ulm"_s);
    EXPECT_EQ(b->KlassenBeantragt, (1 << KlasseB) | (1 << KlasseBE));
    EXPECT_EQ(b->Anmeldedatum, EncodeDate(2024, 1, 5));
    EXPECT_EQ(b->Abschlussdatum, 0);
    EXPECT_EQ(list.Items(1)->Ausbildungsart, u"Mofa"_s);
}

TEST_F(StatistikAuswahlDB, PracticalMinutesPerTrainingAndClass)
{
    TRDOStatistikAusbildungList list;
    // The class 5 row of training 1 adds its two lessons, 45 + 90 = 135 minutes, although their
    // kinds differ. Its class 6 lesson forms a separate row with 90.
    Criteria(list, { ArtB, ArtMofa });
    Run(u"Read_StatistikAusbildung"_s, &list);
    QStringList rows;
    for (int i = 0; i < list.Count(); ++i) {
        const TRDOStatistikAusbildung *r = list.Items(i);
        rows << u"%1 %2 %3 %4 %5"_s.arg(r->Ausbildungsart, r->AusbildungOID.right(1))
                    .arg(r->Klasse)
                    .arg(r->Dauer)
                    .arg(r->SchuelerNachname);
    }
    // a training with lessons in two classes is listed once per class
    EXPECT_EQ(rows,
        (QStringList {
            u"Klasse B 1 5 135 Özdemir"_s, u"Klasse B 1 6 90 Özdemir"_s, u"Mofa 2 18 30 Berg"_s }));
    // This statistic leaves the birthplace empty even though the learner's row holds one, unlike
    // the training overview, which fills it.
    EXPECT_TRUE(list.Items(0)->SchuelerGeburtsort.isEmpty());
    EXPECT_EQ(list.Items(0)->Anmeldedatum, EncodeDate(2024, 1, 5));
}

TEST_F(StatistikAuswahlDB, LessonRecordOfChosenInstructorsAndItsVehicles)
{
    TRDOStatistikFahrstundennachweisList list;
    // The selection names instructors here, so the training type plays no part and the lesson of
    // training 3 appears. The lesson of training 4 is left out by its branch, that of C by the
    // selection and that of training 5 by its date.
    Criteria(list, { LehrerA });
    Run(u"Read_StatistikFahrstundennachweis"_s, &list);
    QStringList rows;
    for (int i = 0; i < list.Count(); ++i) {
        const TRDOStatistikFahrstundennachweis *r = list.Items(i);
        rows << u"%1 %2 %3 %4 [%5] %6 %7 %8"_s
                    .arg(DateToDisplayStr(r->Datum), FormatTimeValue(u"hh:nn"_s, r->Start))
                    .arg(r->Dauer)
                    .arg(r->FahrlehrerName, r->Fahrtart)
                    .arg(r->FahrzeugIndex)
                    .arg(r->FahrschuelerName)
                    .arg(r->Klasse);
    }
    // Rows run by date and then by start time. The stored kinds become labels, F to Üst and U to
    // ÜL, while an unknown kind gives an empty one. Names are shown with the surname first.
    EXPECT_EQ(rows,
        (QStringList { u"10.01.2024 09:30 90 Amann, Albert [ÜL] 1 Özdemir, Jürgen 5"_s,
            u"10.01.2024 14:00 45 Amann, Albert [Üst] 1 Özdemir, Jürgen 5"_s,
            u"12.01.2024 08:00 30 Amann, Albert [] 0 Berg, Anna 18"_s,
            u"12.01.2024 10:00 45 Amann, Albert [Üst] 2 Adler, Carl 5"_s }));
    EXPECT_EQ(list.Items(0)->FahrlehrerIndex, 3);
    EXPECT_EQ(list.Items(0)->FahrschuelerOID, fahrschueler(1));
    EXPECT_EQ(list.Items(0)->FahrlehrerOID, LehrerA);

    TRDOStatistikFahrstundennachweisFahrzeugIdxList fahrzeuge;
    Criteria(fahrzeuge, { LehrerA, LehrerC });
    Run(u"Read_StatistikFahrstundennachweis_FahrzeugIdx"_s, &fahrzeuge);
    QStringList legend;
    for (int i = 0; i < fahrzeuge.Count(); ++i)
        legend << u"%1 %2 %3"_s.arg(fahrzeuge.Items(i)->IdxNummer)
                      .arg(fahrzeuge.Items(i)->Bezeichnung, fahrzeuge.Items(i)->Kennzeichen);
    // Each vehicle is listed once, however many lessons used it. The vehicle without an index is
    // absent despite its lesson on January 12, and the empty number plate of the Polo leaves the
    // space at the end of its line.
    EXPECT_EQ(legend, (QStringList { u"1 Golf MM-A 1"_s, u"2 Polo "_s }));
}

TEST_F(StatistikAuswahlDB, ChosenOIDsAreParametersNeverSQL)
{
    const struct
    {
        const char *name;
        QStringList auswahl;
    } empty[] = {
        { "nothing chosen", {} },
        { "a quote in a 16-character OID", { u"T00000000000000'"_s } },
        { "a blank OID", { QString(16, u' ') } },
    };
    // These selections are valid input that matches nothing: no error, and no rows either. An
    // empty selection in particular must not be taken to mean that no filter is wanted.
    for (const auto &c : empty) {
        SCOPED_TRACE(c.name);
        TRDOStatistikUebersichtAusbildungList list;
        Criteria(list, c.auswahl);
        Run(u"Read_StatistikUebersichtAusbildung"_s, &list);
        EXPECT_EQ(list.Count(), 0);
        TRDOStatistikFahrstundennachweisList lessons;
        Criteria(lessons, c.auswahl);
        Run(u"Read_StatistikFahrstundennachweis"_s, &lessons);
        EXPECT_EQ(lessons.Count(), 0);
    }

    TRDOStatistikAusbildungList list;
    // One valid OID stands next to one of the wrong length. The whole read has to be refused, so
    // the count checked after the catch stays 0 instead of showing the trainings of the valid
    // type.
    Criteria(list, { ArtB, u"') or (1=1) or ('"_s });
    try {
        Run(u"Read_StatistikAusbildung"_s, &list);
        // FAIL records the failure and returns from the test; it does not throw, so the catch
        // below cannot swallow it.
        FAIL() << "an OID of another length must be refused";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), u"Die Auswahl enthält einen ungültigen Schlüssel: \"') or (1=1) or ('\"."_s);
    }
    EXPECT_EQ(list.Count(), 0);

    // more OIDs than one IN list takes
    QStringList viele;
    // Each filler has the 16 characters of an OID and so passes the length check, but matches no
    // type.
    for (int i = 0; i < 2500; ++i)
        viele << u"Z%1"_s.arg(i, 15, 10, QLatin1Char('0'));
    // The one matching OID comes last, as number 2501, so the test fails if the later part of a
    // long selection is dropped. A count of 1 also shows that splitting the selection does not
    // repeat rows.
    viele << ArtMofa;
    TRDOStatistikUebersichtAusbildungList alle;
    Criteria(alle, viele);
    Run(u"Read_StatistikUebersichtAusbildung"_s, &alle);
    ASSERT_EQ(alle.Count(), 1);
    EXPECT_EQ(alle.Items(0)->Ausbildungsart, u"Mofa"_s);
}
