// The training record: its rows as tables of lessons, and the dialog as the "Berichte" menu
// opens it, printing to PDF on a real database.
#include "QuestionDefaults.h"
#include "StammdatenTestSupport.h"

#include "Gui/Berichte/frm_DruckAusbildungsnachweis.h"
#include "Models/u_AusbildungKlassen.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RDOAusbildungsnachweis.h"
#include "Models/u_TheoriethemaBOM.h"

using namespace Qt::StringLiterals;

namespace {

// Class numbers, as lessons and Fill() take them. Where a mask of classes is needed, the code
// shifts: 1 << B.
constexpr int B = AusbildungKlassen::fskB;
constexpr int BE = AusbildungKlassen::fskBE;

// Counts the rows that stand for a real record and skips the empty ones added as padding. The flag
// is read as a Qt property by name, so one function serves the lists of lessons and of
// instructors. An object without that property counts as 0.
int dataRows(const TPerObjList &list)
{
    int count = 0;
    for (int i = 0; i < list.Count(); ++i)
        count += list.Items(i)->property("IsDatensatz").toBool();
    return count;
}

// Keeps two topics and three instructors in the database. The table tests put lessons for them
// into a training in memory, the dialog tests store everything and print.
class Ausbildungsnachweis : public StammdatenFixture
{
protected:
    void SetUp() override
    {
        // The base comes first, as store() below needs the database it sets up.
        StammdatenFixture::SetUp();
        // This topic has no classes and counts as basic theory. The next one carries the mask of B
        // and goes to the list of class theory.
        Grundstoff = store<TTheoriethema>([](TTheoriethema &t) {
            t.SetThema(u"Persönliche Voraussetzungen"_s);
            t.SetIdxNummer(1);
        });
        KlasseBThema = store<TTheoriethema>([](TTheoriethema &t) {
            t.SetThema(u"Technik der Klasse B"_s);
            t.SetKlassen(1 << B);
            t.SetIdxNummer(13);
        });
        // Meier is stored first but has index 2, and O'Brien index 1. A list in index order
        // therefore differs from one in order of storing.
        Meier = store<TFahrlehrer>([](TFahrlehrer &f) {
            f.SetNachname(u"Meier"_s);
            f.SetVorname(u"Jürgen"_s);
            f.SetIdxNummer(2);
        });
        OBrien = store<TFahrlehrer>([](TFahrlehrer &f) {
            f.SetNachname(u"O'Brien"_s);
            f.SetVorname(u"Seán"_s);
            f.SetIdxNummer(1);
        });
        // Gives only BE lessons in the tests, so this instructor must not turn up in a record for
        // class B.
        Nur_BE = store<TFahrlehrer>([](TFahrlehrer &f) {
            f.SetNachname(u"Anhänger"_s);
            f.SetIdxNummer(3);
        });
    }

    // Adds n theory lessons to the training in memory only. With firstDay 0 and n = 3 they fall on
    // 4, 3 and 2 March, so the latest is always 1 March + firstDay + n. The tests work out the
    // expected last date from this.
    static void theorie(TAusbildung &a, const QString &thema, const QString &fahrlehrer, int n, int firstDay)
    {
        for (int i = 0; i < n; ++i) {
            auto *lesson = new TTheorieunterricht;
            lesson->SetTheoriethemaOID(thema);
            lesson->SetFahrlehrerOID(fahrlehrer);
            // Added in reverse day order: the rows come out sorted by date.
            lesson->SetDatum(EncodeDate(2024, 3, 1) + firstDay + n - i);
            lesson->SetDauer(90);
            a.Theorieunterricht().Add(lesson);
        }
    }
    // Adds n practical lessons on consecutive days from 1 April, so the last is on 1 April + n -
    // 1. A second call for the same training starts on 1 April again.
    static void praxis(TAusbildung &a, int klasse, const QString &fahrlehrer, int n)
    {
        for (int i = 0; i < n; ++i) {
            auto *lesson = new TPraxisfahrstunde;
            lesson->SetKlasse(klasse);
            lesson->SetFahrlehrerOID(fahrlehrer);
            lesson->SetDatum(EncodeDate(2024, 4, 1) + i);
            lesson->SetStart(EncodeTime(14, 0));
            lesson->SetDauer(45);
            a.Praxisfahrstunden().Add(lesson);
        }
    }

    /// The standard reports, a class-B training of a learner with an address and its practical
    /// lesson of 90 minutes on 6 May 2024 (fahrstunde), all stored; the training's OID.
    QString storeAusbildungMitFahrstunde(QString &fahrstunde)
    {
        InstallStandardBerichte();
        // Must run before the training is stored, because Fahrschule and Art are used for it
        // below.
        storeFahrschuleUndArt();
        const QString schueler = store<TFahrschueler>([](TFahrschueler &f) {
            f.SetVorname(u"Zoë"_s);
            f.SetNachname(u"Müller-O'Neill"_s);
            f.SetGeburtsdatum(EncodeDate(2006, 2, 28));
            f.SetStrasse(u"Söflinger Straße 12"_s);
            f.SetPLZ(u"89077"_s);
            f.SetOrt(u"Ulm"_s);
        });
        const QString ausbildung = store<TAusbildung>([&](TAusbildung &a) {
            a.SetFahrschuelerOID(schueler);
            a.SetFahrschuleOID(Fahrschule);
            a.SetAusbildungsartOID(Art);
            a.SetKlassenBeantragt(1 << B);
        });
        // The lesson's OID goes back through the parameter, so a test can change this one lesson
        // later by SQL.
        fahrstunde = store<TPraxisfahrstunde>([&](TPraxisfahrstunde &p) {
            p.SetAusbildungOID(ausbildung);
            p.SetKlasse(B);
            p.SetFahrlehrerOID(OBrien);
            p.SetDatum(EncodeDate(2024, 5, 6));
            p.SetStart(EncodeTime(8, 15));
            p.SetDauer(90);
        });
        return ausbildung;
    }

    QString Grundstoff, KlasseBThema, Meier, OBrien, Nur_BE;
};

} // namespace

TEST_F(Ausbildungsnachweis, RowsArePaddedToTheFormsLength)
{
    // The form has at least 16 rows for each theory list, 35 for practice and 8 for instructors. A
    // longer list is not cut, and both theory lists share one length: 20 basic and 2 class lessons
    // give 20 rows each, 18 of them empty in the second. Only instructors with a listed lesson
    // count, so 40 practical lessons of O'Brien alone give 1.
    const struct
    {
        const char *name;
        int grundstoff, klassenstoff, praxisB, praxisBE;
        bool nurStammdaten;
        int rowsGrund, rowsKlasse, rowsPraxis, rowsFahrlehrer; // rows in all
        int dataGrund, dataKlasse, dataPraxis, dataFahrlehrer; // rows with a lesson
    } cases[] = {
        { "3 basic, 1 class, 20 practical", 3, 1, 20, 0, false, 16, 16, 35, 8, 3, 1, 20, 2 },
        { "20 basic lengthen both theory lists", 20, 2, 0, 0, false, 20, 20, 35, 8, 20, 2, 0, 2 },
        { "40 practical stay 40", 0, 0, 40, 0, false, 16, 16, 40, 8, 0, 0, 40, 1 },
        { "a BE lesson is in no list, its instructor not listed", 0, 0, 1, 2, false, 16, 16, 35, 8, 0, 0, 1,
            1 },
        { "head only: every list empty", 3, 1, 20, 0, true, 16, 16, 35, 8, 0, 0, 0, 0 },
        { "no lesson", 0, 0, 0, 0, false, 16, 16, 35, 8, 0, 0, 0, 0 },
    };
    // The lessons carry only the OIDs of topic and instructor. Their names and index numbers come
    // from these lists, so both are read before Fill().
    EnsureRead(FDataBase->Cached<TTheoriethemaList>());
    EnsureRead(FDataBase->Cached<TFahrlehrerList>());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new training for each case, so lessons do not pile up from one case to the next.
        TAusbildung a;
        theorie(a, Grundstoff, Meier, c.grundstoff, 0);
        theorie(a, KlasseBThema, OBrien, c.klassenstoff, 30);
        praxis(a, B, OBrien, c.praxisB);
        praxis(a, BE, Nur_BE, c.praxisBE);
        TAusbildungsnachweisRows rows;
        // Filled for class B: the BE lessons of the training are passed over, and so is their
        // instructor. With the last argument true the lists consist of empty rows only.
        rows.Fill(a, B, c.nurStammdaten);
        EXPECT_EQ(rows.Grundstoff.Count(), c.rowsGrund);
        EXPECT_EQ(rows.Klassenstoff.Count(), c.rowsKlasse);
        EXPECT_EQ(rows.Praxis.Count(), c.rowsPraxis);
        EXPECT_EQ(rows.Fahrlehrer.Count(), c.rowsFahrlehrer);
        EXPECT_EQ(dataRows(rows.Grundstoff), c.dataGrund);
        EXPECT_EQ(dataRows(rows.Klassenstoff), c.dataKlasse);
        EXPECT_EQ(dataRows(rows.Praxis), c.dataPraxis);
        EXPECT_EQ(dataRows(rows.Fahrlehrer), c.dataFahrlehrer);
        // The last dates stay, also for the head only.
        EXPECT_EQ(rows.LastGrundstoff, c.grundstoff ? EncodeDate(2024, 3, 1) + c.grundstoff : 0);
        // 20 lessons end on 20 April, 1 April + 19. The BE lessons do not count here either.
        EXPECT_EQ(rows.LastPraxis, c.praxisB ? EncodeDate(2024, 4, 1) + c.praxisB - 1 : 0);
    }
}

// Meier gives four lessons, two of theory and two of practice, and must still be listed once,
// after O'Brien with the lower index.
TEST_F(Ausbildungsnachweis, InstructorsOnceInIndexOrderLessonsByDate)
{
    EnsureRead(FDataBase->Cached<TTheoriethemaList>());
    EnsureRead(FDataBase->Cached<TFahrlehrerList>());
    TAusbildung a;
    theorie(a, Grundstoff, Meier, 2, 0);
    theorie(a, KlasseBThema, OBrien, 1, 30);
    praxis(a, B, Meier, 2);
    praxis(a, B, OBrien, 1);
    TAusbildungsnachweisRows rows;
    rows.Fill(a, B, false);
    ASSERT_GE(rows.Fahrlehrer.Count(), 2);
    const auto *first = rows.Fahrlehrer.ItemAs<TRDOABNachweisFahrlehrer>(0);
    const auto *second = rows.Fahrlehrer.ItemAs<TRDOABNachweisFahrlehrer>(1);
    EXPECT_EQ(first->Name(), u"O'Brien, Seán"_s);
    EXPECT_EQ(first->IdxNummer(), 1);
    EXPECT_EQ(second->Name(), u"Meier, Jürgen"_s);
    // The third row is already padding, which proves that there are only two instructors.
    EXPECT_FALSE(rows.Fahrlehrer.ItemAs<TRDOABNachweisFahrlehrer>(2)->IsDatensatz());
    const auto *t0 = rows.Grundstoff.ItemAs<TRDOABNachweisTheorie>(0);
    const auto *t1 = rows.Grundstoff.ItemAs<TRDOABNachweisTheorie>(1);
    // theorie() added the later day first, so this order comes from sorting in Fill().
    EXPECT_LT(t0->Datum(), t1->Datum());
    EXPECT_EQ(t0->ThemaIdx(), 1);
    EXPECT_EQ(t0->FahrlehrerIdx(), 2);
    EXPECT_EQ(rows.Klassenstoff.ItemAs<TRDOABNachweisTheorie>(0)->ThemaIdx(), 13);
}

TEST_F(Ausbildungsnachweis, TheMenuDialogChecksItsInputAndPrintsTheRecord)
{
    QString fahrstunde;
    const QString ausbildung = storeAusbildungMitFahrstunde(fahrstunde);
    GetOptions().AktuelleAusbildungOID = ausbildung;
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });

    TfrmMain main;
    main.UpdateActions();
    int shown = 0;
    ScopedModalPresenter presenter([&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDruckAusbildungsnachweis *>(&dialog);
        ASSERT_TRUE(d) << dialog.metaObject()->className();
        ++shown;
        EXPECT_EQ(d->windowTitle(), u"Ausbildungsnachweis"_s);
        EXPECT_EQ(d->btnCancel->text(), u"&Schließen"_s);
        // The training chosen in the overview, its only class chosen at once.
        EXPECT_EQ(d->Data().AusbildungOID, ausbildung);
        EXPECT_EQ(d->Data().Klasse, B);
        EXPECT_EQ(d->Data().FahrschuleOID, Fahrschule);

        // The two sides of a cooperation exclude each other; unchecking clears them.
        Toggle(d->chkIsKooperation);
        d->UpdateActions();
        Toggle(d->chkIsKoopAuftragGebend);
        d->UpdateActions();
        EXPECT_FALSE(d->chkIsKoopAuftragNehmend->isEnabled());
        TypeInto(d->memKoopFahrschuleAnschrift, u"Fahrschule Süd\nBahnhofstr. 3"_s);
        LeaveEditor(d->memKoopFahrschuleAnschrift);
        // Taking the cooperation back must clear the side and the address in Data(), not just
        // close their editors. Otherwise values no longer visible could still be printed.
        Toggle(d->chkIsKooperation);
        EXPECT_FALSE(d->Data().IsKoopAuftragGebend);
        EXPECT_TRUE(d->Data().KoopFahrschuleAnschrift.isEmpty());
        EXPECT_FALSE(d->chkIsKoopAuftragGebend->Checked());

        // Without a branch the input check names it.
        d->lcbFahrschule->SetEditValue(QVariant());
        d->Data().FahrschuleOID.clear();
        d->btnPreview->Click();
        ASSERT_EQ(Texts(messages).size(), 1);
        EXPECT_TRUE(
            Texts(messages).first().contains(u"Das Eingabefeld \"Fahrschule\" darf nicht leer sein."_s));
        EXPECT_TRUE(FServices->Shown.isEmpty());
        // The branch is put back and the signal emitted by hand, so that the choice reaches Data()
        // before the next preview.
        d->lcbFahrschule->SetEditValue(Fahrschule);
        Q_EMIT d->lcbFahrschule->EditValueChanged();

        d->btnPreview->Click();
        ASSERT_EQ(FServices->Shown.size(), 1);
        // The single stored lesson is filled up to the 35 rows of the form, so 34 of them are
        // empty.
        EXPECT_EQ(d->Rows().Praxis.Count(), 35);
        EXPECT_EQ(dataRows(d->Rows().Praxis), 1);
    });
    main.ClickMenuItem(u"btnBericht_Ausbildungsnachweis"_s);
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(text.contains(u"Müller-O'Neill"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Söflinger Straße 12, 89077 Ulm"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"06.05.2024"_s)) << text.toStdString();
}

// The record prints the lessons stored when it is printed: the training's lessons were read (as
// the overview does) before another workstation moved one lesson, added one and deleted the theory
// lesson.
TEST_F(Ausbildungsnachweis, PrintsTheLessonsStoredAtThePrint)
{
    QString moved;
    const QString ausbildung = storeAusbildungMitFahrstunde(moved);
    store<TTheorieunterricht>([&](TTheorieunterricht &t) {
        t.SetAusbildungOID(ausbildung);
        t.SetTheoriethemaOID(Grundstoff);
        t.SetFahrlehrerOID(Meier);
        t.SetDatum(EncodeDate(2024, 4, 2));
        t.SetDauer(90);
    });
    // Reads the training with its practical lesson of 6 May and its theory lesson of 2 April. From
    // here on the objects in memory are older than the database.
    TAusbildung *gelesen = FDataBase->FindAusbildung(ausbildung);
    ASSERT_TRUE(gelesen);
    EnsureRead(&gelesen->Praxisfahrstunden());
    EnsureRead(&gelesen->Theorieunterricht());
    // The three statements bypass these objects: one lesson moves to 7 May, one of 45 minutes is
    // added on 13 May, and the theory lessons are deleted.
    Exec(u"update PRAXISFAHRSTUNDE set DATUM = '2024-05-07' where OID = :P1"_s, { moved });
    Exec(u"insert into PRAXISFAHRSTUNDE (OID, AUSBILDUNG_OID, FAHRLEHRER_OID, KLASSE, DATUM, \"START\", "
         u"DAUER) "
         u"values ('P000000000000001', :P1, :P2, :P3, '2024-05-13', '2024-05-13 09:00', 45)"_s,
        { ausbildung, OBrien, B });
    Exec(u"delete from THEORIEUNTERRICHT"_s);
    GetOptions().AktuelleAusbildungOID = ausbildung;
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });

    TfrmMain main;
    main.UpdateActions();
    ScopedModalPresenter presenter([&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDruckAusbildungsnachweis *>(&dialog);
        ASSERT_TRUE(d);
        // The preview collects the rows, so they are checked after the click. Old objects would
        // give one practical and one theory row instead of two and none.
        d->btnPreview->Click();
        EXPECT_EQ(dataRows(d->Rows().Praxis), 2);
        EXPECT_EQ(dataRows(d->Rows().Grundstoff), 0);
        ASSERT_GE(d->Rows().Praxis.Count(), 2);
        // The moved lesson comes first with its new date, before the added one.
        EXPECT_EQ(d->Rows().Praxis.ItemAs<TRDOABNachweisPraxis>(0)->Datum(), EncodeDate(2024, 5, 7));
    });
    main.ClickMenuItem(u"btnBericht_Ausbildungsnachweis"_s);
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    // The total is 90 minutes of the moved lesson plus 45 of the added one, 135. The date of the
    // last lesson is that of the added one.
    EXPECT_TRUE(text.contains(u"Letzte Fahrstunde: 13.05.2024  Fahrstunden gesamt: 135 min"_s))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u"Letzte Theoriestunde: 02.04.2024"_s)) << text.toStdString();
    EXPECT_TRUE(Texts(messages).isEmpty());
}
