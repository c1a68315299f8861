// Participation certificates: the age and five-year rules as tables, and the course dialogs
// as the "Berichte" menu opens them, printing to PDF on a real database.
#include "CertificateTestSupport.h"
#include "QuestionDefaults.h"

#include "Gui/Berichte/frm_DruckTeilnahmebescheinigung.h"
#include "Gui/Berichte/u_PrintBtnPopupMenu.h"
#include "Models/u_AusbildungKlassen.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_KlasseVorhandenBOM.h"
#include "Models/u_MainBOM.h"

using namespace Qt::StringLiterals;

namespace {

// The class constant is used in two ways: as the class number stored with a licence in klasseB(),
// and as a bit position in the mask of requested classes, as in 1 << B.
constexpr int B = AusbildungKlassen::fskB;
constexpr int A = AusbildungKlassen::fskA;
// The fixture's day stands for today. The dates in the tables and the "15.06.2026" looked for on
// the printouts hold only while it is 15 June 2026.
const TDateTime Heute = CertificateFixture::Heute;

// The fixture has the same name as the namespace that holds the rules. Inside a TEST_F the plain
// name means the class, so the rule functions have to be called with a leading "::".
class Teilnahmebescheinigung : public CertificateFixture
{
protected:
    QString schueler(const QString &nachname, TDateTime geburtsdatum, TDateTime klasseBErteilt = 0)
    {
        // Returns the OID of the stored learner. First name and place of birth are fixed because
        // the print test looks for them. An issue date of 0 leaves the licences unset, so the
        // learner counts as one without an entry for class B.
        return store<TFahrschueler>([&](TFahrschueler &f) {
            f.SetVorname(u"Zoë"_s);
            f.SetNachname(nachname);
            f.SetGeburtsdatum(geburtsdatum);
            f.SetGeburtsort(u"Neuötting"_s);
            if (klasseBErteilt != 0)
                f.SetKlassenVorhanden(klasseB(klasseBErteilt));
        });
    }
    /// Opens the B196 dialog from the menu and drives it while it is shown; the number shown.
    int openB196(const std::function<void(TfrmDruckTeilnahmebescheinigungFSB196 &)> &drive)
    {
        return fromMenu<TfrmDruckTeilnahmebescheinigungFSB196>(
            u"btnBericht_TeilnahmebescheinigungFSB196"_s, drive);
    }
    /// The stored text of the licences held: class B issued on the day given.
    static QString klasseB(TDateTime erteilt)
    {
        // The text is made by the list's own SaveToString(), so it follows the application's
        // format. It serves for a new learner and also as the SQL parameter with which a test
        // changes a stored licence.
        TKlasseVorhandenList list;
        auto *b = new TKlasseVorhanden;
        b->SetKlasse(B);
        b->SetErteiltAm(erteilt);
        list.Add(b);
        QString text;
        list.SaveToString(text);
        return text;
    }
};

} // namespace

// Calls the two date rules directly, without database or dialog. Both are strict: the anniversary
// must lie before the day asked about. Born 15.06.2008 plus 18 years gives 15.06.2026, which is
// today and therefore not enough; born 14.06.2008 is.
TEST(TeilnahmebescheinigungRegeln, MindestalterAndFiveYears)
{
    using namespace ::Teilnahmebescheinigung;
    // Here "from" is the date of birth. The two leap-day rows belong together: in 2026 the 18th
    // anniversary of 29 February has to count as 28 February, so that the 28th itself is refused
    // and 1 March is accepted. An anniversary moved to 1 March would fail the second of them.
    const struct
    {
        const char *name;
        TDateTime from, heute;
        int years;
        bool expected;
    } mindestalter[] = {
        { "the birthday itself is not later", EncodeDate(2008, 6, 15), Heute, 18, false },
        { "one day after the birthday", EncodeDate(2008, 6, 14), Heute, 18, true },
        { "one day short", EncodeDate(2008, 6, 16), Heute, 18, false },
        { "born on 29 February, not yet on 28 February", EncodeDate(2008, 2, 29), EncodeDate(2026, 2, 28), 18,
            false },
        { "born on 29 February, on 1 March", EncodeDate(2008, 2, 29), EncodeDate(2026, 3, 1), 18, true },
        { "no minimum age: any day after birth", EncodeDate(2026, 6, 14), Heute, 0, true },
    };
    for (const auto &c : mindestalter) {
        // Adds the row's name to a failure message, since the expectation is the same source line
        // for every row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsMindestalterErreicht(c.from, c.years, c.heute), c.expected);
    }
    // Five years from 15.06.2021 end on 15.06.2026, which is today and so not yet past. One day
    // earlier is enough.
    const struct
    {
        const char *name;
        TDateTime erteilt;
        bool expected;
    } fuenfJahre[] = {
        { "issued exactly five years ago", EncodeDate(2021, 6, 15), false },
        { "issued one day before that", EncodeDate(2021, 6, 14), true },
        { "issued last year", EncodeDate(2025, 6, 15), false },
        { "time of day does not count", EncodeDate(2021, 6, 15) + 0.9, false },
    };
    for (const auto &c : fuenfJahre) {
        SCOPED_TRACE(c.name);
        // Today is passed as noon. If times were compared, the first row would turn true, because
        // midnight of 15.06.2026 lies before noon; the rule has to drop the time on both sides.
        EXPECT_EQ(IsFuenfJahreImBesitz(c.erteilt, Heute + 0.5), c.expected);
    }
}

// Shows where the two course filters differ. B96 wants class B among the requested classes and
// ignores the age. B196 also accepts a training that requests no class, but applies the minimum
// age of the training type. A hidden type is refused by both.
TEST_F(Teilnahmebescheinigung, CourseFiltersPerKind)
{
    const QString art21 = store<TAusbildungsart>([](TAusbildungsart &a) {
        a.SetName(u"Schulung"_s);
        a.SetIsVisibleInFahrausbildung(true);
        a.SetMindestalter(21);
    });
    const QString hidden = store<TAusbildungsart>([](TAusbildungsart &a) {
        a.SetName(u"Verborgen"_s);
        a.SetIsVisibleInFahrausbildung(false);
    });
    // On 15.06.2026 the older learner is 36, the younger one 20, so only the younger fails the
    // minimum age of 21 set above.
    const QString alt = schueler(u"Älter"_s, EncodeDate(1990, 1, 1));
    const QString jung = schueler(u"Jünger"_s, EncodeDate(2006, 1, 1));
    // "klassen" is a bit mask: 0 means no class requested, and "A and B" sets two bits at once.
    // The last two columns hold the expected answers of the two filters.
    const struct
    {
        const char *name;
        QString schueler;
        int klassen;
        QString art;
        bool b96, b196;
    } cases[] = {
        { "class B, old enough", alt, 1 << B, art21, true, true },
        { "no class requested", alt, 0, art21, false, true },
        { "class A only", alt, 1 << A, art21, false, false },
        { "A and B", alt, (1 << A) | (1 << B), art21, true, true },
        { "younger than the type's minimum age", jung, 1 << B, art21, true, false },
        { "hidden type", alt, 1 << B, hidden, false, false },
    };
    // The trainings checked below carry nothing but OIDs, so the lists of learners and types are
    // read before the filters have to find the objects behind them.
    EnsureRead(FDataBase->Cached<TFahrschuelerList>());
    EnsureRead(FDataBase->Cached<TAusbildungsartList>());
    // The flag is kept in the cached type.
    FDataBase->FindAusbildungsart(hidden)->SetIsVisibleInFahrausbildung(false);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // This training is never stored; the filters judge the object handed to them.
        TAusbildung a;
        a.SetFahrschuelerOID(c.schueler);
        a.SetAusbildungsartOID(c.art);
        a.SetKlassenBeantragt(c.klassen);
        // B96 gets no date, B196 does. That is why the learner below the minimum age passes the
        // first filter and fails the second.
        EXPECT_EQ(::Teilnahmebescheinigung::AcceptsFSB96(a), c.b96);
        EXPECT_EQ(::Teilnahmebescheinigung::AcceptsFSB196(a, Heute), c.b196);
    }
}

// One dialog session covers three prints: refused by No, confirmed by Yes, and the blank form. The
// counts of questions and shown reports add up over the session, so the order of the clicks
// matters.
TEST_F(Teilnahmebescheinigung, B196AsksBeforeFiveYearsAndPrintsTheCertificate)
{
    // Class B was issued exactly five years before today, the last day on which the five years are
    // not yet over, so the question must come.
    const QString s = schueler(u"Müller-O'Neill"_s, EncodeDate(1990, 3, 4), EncodeDate(2021, 6, 15));
    // The training gets a branch of its own, different from the installation's "Mitte", so that
    // the printed heading tells which of the two was used.
    const QString neuUlm
        = StoreFiliale(u"Fahrschule Gößwein & Söhne"_s, u"Augsburger Straße 21"_s, u"89231"_s, u"Neu-Ulm"_s);
    const QString a = ausbildung(s, 1 << B, {}, neuUlm);
    // The dialog takes its training from this option, so it has to be set before the menu item is
    // clicked.
    GetOptions().AktuelleAusbildungOID = a;
    // The first question is answered No, the second Yes; once the list is used up, further
    // messages get OK.
    QList<int> answers { mrNo, mrYes };
    TQuestionAnswers messages(
        [&](const MessageRequest &) { return answers.isEmpty() ? mrOk : answers.takeFirst(); });

    TfrmMain main;
    main.UpdateActions();
    // Expectations inside the callback prove nothing if no dialog opens, so the openings are
    // counted and checked after the menu click.
    int shown = 0;
    ScopedModalPresenter presenter([&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDruckTeilnahmebescheinigungFSB196 *>(&dialog);
        ASSERT_TRUE(d) << dialog.metaObject()->className();
        ++shown;
        EXPECT_EQ(d->windowTitle(), u"Teilnahmebescheinigung Schulung B196"_s);
        EXPECT_EQ(d->Data().AusbildungOID, a);
        // The form serves several courses and shows the fields by kind: B196 has the licence
        // number but no theory hours.
        EXPECT_TRUE(d->edtFuehrerscheinNr->isVisibleTo(d));
        EXPECT_FALSE(d->edtTheoriestunden->isVisibleTo(d));
        EXPECT_EQ(d->PrintMenu()->Item()->text(), u"Bescheinigung ohne Daten (leer) drucken..."_s);

        typeDate(d->edtDatumVon, u"02.05.2026"_s);
        typeDate(d->edtDatumBis, u"09.05.2026"_s);
        TypeInto(d->edtFuehrerscheinNr, u"B072RRE2I55"_s);
        LeaveEditor(d->edtFuehrerscheinNr);
        // Ticking the box fills in today as the handing-over date and enables the place, without
        // any typing.
        Toggle(d->chkAushaendigungOrtDatum);
        EXPECT_EQ(d->Data().Aushaendigungsdatum, Heute);
        EXPECT_TRUE(d->edtAushaendigungsort->isEnabled());

        // Class B held exactly five years: the question; No prints nothing.
        d->btnPreview->Click();
        ASSERT_EQ(Texts(messages).size(), 1);
        EXPECT_TRUE(Texts(messages).first().contains(u"von 5 Jahren im Besitz der Führerscheinklasse B."_s));
        EXPECT_TRUE(FServices->Shown.isEmpty());
        // The question is asked again, since the earlier No is not remembered. This time the
        // answer is Yes and the report is shown.
        d->btnPreview->Click();
        ASSERT_EQ(FServices->Shown.size(), 1);
        const QString text = printed();
        // The training's branch issues the certificate.
        for (const QString &expected : { u"Fahrschule Gößwein & Söhne"_s, u"Augsburger Straße 21"_s,
                 u"89231 Neu-Ulm"_s, u"Müller-O'Neill, Zoë"_s, u"04.03.1990"_s, u"Neuötting"_s,
                 u"02.05.2026"_s, u"09.05.2026"_s, u"B072RRE2I55"_s, u"15.06.2026"_s })
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();

        // The blank form: no question, no learner; the installation's branch heads it.
        d->PrintMenu()->Item()->trigger();
        ASSERT_EQ(FServices->Shown.size(), 2);
        // Still two questions in total, both from the filled certificate: the blank form added
        // none.
        EXPECT_EQ(Texts(messages).size(), 2);
        const QString blank = printed();
        EXPECT_FALSE(blank.contains(u"Müller"_s)) << blank.toStdString();
        EXPECT_FALSE(blank.contains(u"Gößwein"_s)) << blank.toStdString();
        // The blank form starts with the installation's branch, although the dialog still has a
        // training of another branch selected.
        EXPECT_TRUE(blank.startsWith(u"Mitte\n"_s)) << blank.toStdString();
    });
    main.ClickMenuItem(u"btnBericht_TeilnahmebescheinigungFSB196"_s);
    EXPECT_EQ(shown, 1);
    closeDialogs();
    // Date and place are offered again.
    EXPECT_EQ(GetOptions().VorlageDatum, Heute);
}

// The five years are checked on the licence as stored: another workstation corrected its date
// after the first print was refused.
TEST_F(Teilnahmebescheinigung, B196ChecksTheLicenceAsStored)
{
    // Starts with a licence issued exactly five years ago, so the first preview asks and the No
    // stops it.
    const QString s = schueler(u"Müller-O'Neill"_s, EncodeDate(1990, 3, 4), EncodeDate(2021, 6, 15));
    const QString a = ausbildung(s, 1 << B);
    GetOptions().AktuelleAusbildungOID = a;
    // No is the answer to everything. If the second preview asked again, it would print nothing,
    // so the print count below also proves that no question came.
    TQuestionAnswers messages([](const MessageRequest &) { return mrNo; });
    EXPECT_EQ(openB196([&](TfrmDruckTeilnahmebescheinigungFSB196 &d) {
        d.btnPreview->Click();
        ASSERT_EQ(Texts(messages).size(), 1);
        EXPECT_TRUE(FServices->Shown.isEmpty());
        // The statement bypasses the learner already loaded by the application. It needs no
        // condition because this test stores a single learner. From 15.06.2020 the five years
        // ended on 15.06.2025, a year before today.
        Exec(u"update FAHRSCHUELER set KLASSENVORHANDEN = :P1"_s, { klasseB(EncodeDate(2020, 6, 15)) });
        d.btnPreview->Click();
        EXPECT_EQ(Texts(messages).size(), 1) << "no question for a licence held six years";
        EXPECT_EQ(FServices->Shown.size(), 1);
    }),
        1);
}

// Without an entry for class B there is nothing to count from. The dialog then gives a notice to
// acknowledge and prints after it, unlike the five-year question, where No ends the print.
TEST_F(Teilnahmebescheinigung, B196WithoutClassBInformsAndPrints)
{
    const QString a = ausbildung(schueler(u"O'Brien"_s, EncodeDate(1990, 3, 4)), 0);
    GetOptions().AktuelleAusbildungOID = a;
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    EXPECT_EQ(openB196([&](TfrmDruckTeilnahmebescheinigungFSB196 &d) {
        d.btnPreview->Click();
        ASSERT_EQ(Texts(messages).size(), 1);
        EXPECT_TRUE(Texts(messages).first().contains(u"findet sich keine Eintragung"_s));
        EXPECT_EQ(FServices->Shown.size(), 1);
    }),
        1);
}

// Both courses use the same dialog class, so one callback drives both and asks Kurs() where they
// differ. Since it runs twice, it compares with the counts taken at its start instead of fixed
// numbers.
TEST_F(Teilnahmebescheinigung, B96AndB197NeedATrainingAndPrint)
{
    const QString a = ausbildung(schueler(u"Weiß"_s, EncodeDate(1990, 3, 4)), 1 << B);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    TfrmMain main;
    main.UpdateActions();

    // Without a current training both dialogs open with an empty field. The second one must be
    // empty too, although the first has printed for a training by then.
    GetOptions().AktuelleAusbildungOID.clear();
    ScopedModalPresenter presenter([&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDruckTeilnahmebescheinigungKurs *>(&dialog);
        ASSERT_TRUE(d);
        const int before = FServices->Shown.size();
        const int shownMessages = Texts(messages).size();
        d->btnPreview->Click();
        ASSERT_EQ(Texts(messages).size(), shownMessages + 1);
        EXPECT_TRUE(
            Texts(messages).last().contains(u"Das Eingabefeld \"Ausbildung\" darf nicht leer sein."_s));
        EXPECT_EQ(FServices->Shown.size(), before);

        d->lcbAusbildung->SetEditValue(a);
        // The value was set from code, so the change signal is sent by hand to let the dialog
        // react as it does to a choice by the user.
        Q_EMIT d->lcbAusbildung->EditValueChanged();
        typeDate(d->edtDatumVon, u"02.05.2026"_s);
        // B197 also gets theory hours and the date of the practical drive, and that date is looked
        // for on its printout.
        if (d->Kurs() == TfrmDruckTeilnahmebescheinigungKurs::kB197) {
            SpinTo(d->edtTheoriestunden, 5);
            typeDate(d->edtDatumPraxisfahrt, u"30.05.2026"_s);
        }
        d->btnPreview->Click();
        ASSERT_EQ(FServices->Shown.size(), before + 1);
        const QString text = printed();
        EXPECT_TRUE(text.startsWith(u"Mitte\n"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"Weiß"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"02.05.2026"_s)) << text.toStdString();
        if (d->Kurs() == TfrmDruckTeilnahmebescheinigungKurs::kB197) {
            EXPECT_TRUE(text.contains(u"30.05.2026"_s)) << text.toStdString();
        }
    });
    main.ClickMenuItem(u"btnBericht_TeilnahmebescheinigungFSB96"_s);
    main.ClickMenuItem(u"btnBericht_TeilnahmebescheinigungFSB197"_s);
    // One report for each menu item; the refused attempts with an empty training added none.
    EXPECT_EQ(FServices->Shown.size(), 2);
}

// The course leader is required, but free text is accepted: a name that is not among the
// instructors is typed in the EH dialog and must be offered when the LSM dialog opens.
TEST_F(Teilnahmebescheinigung, EHNeedsACourseLeaderWhomLSMOffersAgain)
{
    store<TFahrlehrer>([](TFahrlehrer &f) {
        f.SetNachname(u"Meier"_s);
        f.SetVorname(u"Jürgen"_s);
    });
    const QString a = ausbildung(schueler(u"Großmann"_s, EncodeDate(2005, 7, 1)), 0, {},
        StoreFiliale(u"Fahrschule Süd"_s, u"Karlstraße 4"_s, u"89073"_s, u"Ulm"_s));
    GetOptions().AktuelleAusbildungOID = a;
    // Starts without a remembered leader, otherwise the first dialog would open filled and would
    // not refuse the print.
    GetOptions().Ausbildungsleiter.clear();
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    TfrmMain main;
    main.UpdateActions();
    QStringList leaders;
    ScopedModalPresenter presenter([&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDruckTeilnahmebescheinigungLehrgang *>(&dialog);
        ASSERT_TRUE(d) << dialog.metaObject()->className();
        // Noted before anything is typed, so the list holds what each dialog offered on opening:
        // nothing for EH, the typed name for LSM.
        leaders << d->cbAusbildungsleiter->Text();
        EXPECT_EQ(d->edtDatumVon->isVisibleTo(d), d->IsEH());
        // LSM prints straight away with no input at all. That works only because the leader is
        // already filled in.
        if (!d->IsEH()) {
            d->btnPreview->Click();
            for (const QString &expected : { u"Fahrschule Süd"_s, u"Karlstraße 4"_s, u"89073 Ulm"_s })
                EXPECT_TRUE(printed().contains(expected)) << expected.toStdString();
            return;
        }
        EXPECT_EQ(d->windowTitle(), u"Teilnahmebescheinigung EH"_s);
        EXPECT_EQ(d->cbAusbildungsleiter->Items(), QStringList { u"Meier, Jürgen"_s });
        d->btnPreview->Click();
        ASSERT_EQ(Texts(messages).size(), 1);
        EXPECT_TRUE(Texts(messages).first().contains(
            u"Das Eingabefeld \"Ausbildungsleiter\" darf nicht leer sein."_s));
        EXPECT_TRUE(FServices->Shown.isEmpty());

        TypeInto(d->cbAusbildungsleiter, u"Dr. Anneliese D'Angelo"_s);
        LeaveEditor(d->cbAusbildungsleiter);
        typeDate(d->edtDatumVon, u"06.06.2026"_s);
        typeDate(d->edtDatumBis, u"07.06.2026"_s);
        // Ticking the box puts today on the certificate, the "15.06.2026" expected below beside
        // the two course dates.
        Toggle(d->chkLehrgangDatumOrt);
        d->btnPreview->Click();
        ASSERT_EQ(FServices->Shown.size(), 1);
        const QString text = printed();
        for (const QString &expected :
            { u"Fahrschule Süd"_s, u"Karlstraße 4"_s, u"89073 Ulm"_s, u"Großmann"_s, u"01.07.2005"_s,
                u"Dr. Anneliese D'Angelo"_s, u"06.06.2026"_s, u"15.06.2026"_s })
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    });
    main.ClickMenuItem(u"btnBericht_TeilnahmebescheinigungEH"_s);
    // The EH dialog is finished before LSM is opened, so that the second one has to get the leader
    // from what the first left behind.
    closeDialogs();
    main.ClickMenuItem(u"btnBericht_TeilnahmebescheinigungLSM"_s);
    EXPECT_EQ(leaders, (QStringList { QString(), u"Dr. Anneliese D'Angelo"_s }));
    EXPECT_EQ(FServices->Shown.size(), 2);
}
