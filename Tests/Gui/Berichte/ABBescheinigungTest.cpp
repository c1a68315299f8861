// Training certificates: the trainings offered per kind as a table, and the dialogs as the
// "Berichte" menu opens them, printing to PDF on a real database.
#include "CertificateTestSupport.h"
#include "QuestionDefaults.h"

#include "Gui/Berichte/frm_DruckABBescheinigung.h"
#include "Models/u_AusbildungKlassen.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_MainBOM.h"
#include "Platform/Widgets/Edits.h"

using namespace Qt::StringLiterals;

namespace {

// These are bit masks for SetKlassenBeantragt, one bit per class number, so several classes are
// joined with |. Lessons and the dialogs' Data() hold the bare number instead: D is 1 << 13 =
// 8192, while fahrstunde() is given KlasseD = 13. Mixing the two up still compiles, as both are
// int.
constexpr int A = 1 << AusbildungKlassen::fskA;
constexpr int B = 1 << AusbildungKlassen::fskB;
constexpr int KlasseD = 13;
constexpr int KlasseDE = 14;
constexpr int D = 1 << KlasseD;
constexpr int DE = 1 << KlasseDE;
constexpr int Mofa = 1 << AusbildungKlassen::fskMofa;

// Stores learners, trainings and lessons in the database for the tests below. The tests then open
// the dialogs through the main form's menu, act on them in a callback while they are open, and
// read the printed text back.
class ABBescheinigung : public CertificateFixture
{
protected:
    // Stores a new learner with the same data on each call, then a training for that learner, and
    // returns the training's OID. The base method must be called with its class name: this method
    // hides it, and a plain call with three arguments would not compile.
    QString ausbildung(int klassen, const QString &art = {})
    {
        const QString schueler = store<TFahrschueler>([](TFahrschueler &f) {
            // The umlauts and the apostrophe have to survive the way through the database and into
            // the PDF text, where the tests search for exactly these strings.
            f.SetVorname(u"Zoë"_s);
            f.SetNachname(u"Müller-O'Neill"_s);
            f.SetStrasse(u"Bahnhofstraße 7"_s);
            f.SetPLZ(u"89073"_s);
            f.SetOrt(u"Ulm"_s);
            f.SetGeburtsdatum(EncodeDate(2009, 3, 4));
        });
        return CertificateFixture::ausbildung(schueler, klassen, art);
    }
    // Stores a practical lesson for a stored training. klasse is the class number, not a mask, and
    // dauer is in minutes. Each lesson starts at 8:00, so two lessons of a training differ in
    // order only by their date.
    void fahrstunde(
        const QString &ausbildung, int klasse, const QString &fahrtart, TDateTime datum, int dauer)
    {
        store<TPraxisfahrstunde>([&](TPraxisfahrstunde &p) {
            p.SetAusbildungOID(ausbildung);
            p.SetKlasse(klasse);
            p.SetFahrtart(fahrtart);
            p.SetDatum(datum);
            p.SetStart(EncodeTime(8, 0));
            p.SetDauer(dauer);
        });
    }
};

} // namespace

TEST_F(ABBescheinigung, TrainingsOfferedPerKind)
{
    using namespace ::ABBescheinigung;
    // This type is used with B | Mofa, the same mask as the "Mofa and B" case. Only its visibility
    // can therefore turn the three kinds accepted there, and Mofa, into a refusal.
    const QString hidden = store<TAusbildungsart>([](TAusbildungsart &a) {
        a.SetName(u"Verborgen"_s);
        a.SetIsVisibleInFahrausbildung(false);
    });
    // The list is read first, because the result of FindAusbildungsart is used without a null
    // check. The flag is then also set on the cached object, so the type is hidden in memory as
    // well as in the database.
    EnsureRead(FDataBase->Cached<TAusbildungsartList>());
    FDataBase->FindAusbildungsart(hidden)->SetIsVisibleInFahrausbildung(false);
    // Mofa counts for the Mofa certificate only, and D alone for the bus one but not for the
    // ordinary practical one. Theory and Kompakt take a training with at least one class other
    // than Mofa. B | D is thus offered for four of the five kinds.
    const struct
    {
        const char *name;
        int klassen;
        QString art;
        bool mofa, praxis, bus, theorie, kompakt;
    } cases[] = {
        { "Mofa only", Mofa, Art, true, false, false, false, false },
        { "B and D", B | D, Art, false, true, true, true, true },
        { "D only", D, Art, false, false, true, true, true },
        { "A and B", A | B, Art, false, true, false, true, true },
        { "Mofa and B", Mofa | B, Art, true, true, false, true, true },
        { "no class requested", 0, Art, false, false, false, false, false },
        { "hidden type", B | Mofa, hidden, false, false, false, false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The training stays in memory with no learner and no OID: its type and its mask are
        // enough for Accepts().
        TAusbildung a;
        a.SetAusbildungsartOID(c.art);
        a.SetKlassenBeantragt(c.klassen);
        EXPECT_EQ(Accepts(aMofa, a), c.mofa);
        EXPECT_EQ(Accepts(aPraxis, a), c.praxis);
        EXPECT_EQ(Accepts(aPraxisBus, a), c.bus);
        EXPECT_EQ(Accepts(aTheorie, a), c.theorie);
        EXPECT_EQ(Accepts(aKompakt, a), c.kompakt);
    }
}

TEST_F(ABBescheinigung, MofaPrintsLearnerBranchDateAndPlace)
{
    const QString a = ausbildung(Mofa);
    // This second training is not the current one. It exists so that the dialog has something to
    // refuse.
    const QString nurB = ausbildung(B);
    // Set before the menu click, since the dialog opens with this training already chosen.
    GetOptions().AktuelleAusbildungOID = a;
    // Answers each message with OK, so no message box waits for a user, and keeps the messages for
    // Texts().
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    TfrmMain main;
    main.UpdateActions();
    // An ASSERT inside the callback leaves only the callback, and the test would go on. The
    // counter is checked after the menu click, so a dialog that never opened, or one of the wrong
    // type, fails there too.
    int shown = 0;
    ScopedModalPresenter presenter([&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDruckABBescheinigungMofa *>(&dialog);
        ASSERT_TRUE(d) << dialog.metaObject()->className();
        ++shown;
        EXPECT_EQ(d->windowTitle(), u"Ausbildungsbescheinigung Mofa"_s);
        EXPECT_EQ(d->Data().AusbildungOID, a);
        EXPECT_EQ(d->Data().FahrschuleOID, Fahrschule);
        // isVisibleTo() asks whether the box would be seen if the dialog were, so the answer does
        // not depend on the dialog being on screen.
        EXPECT_FALSE(d->cbKlasse->isVisibleTo(d));
        // A training without Mofa is not offered.
        d->lcbAusbildung->SetEditValue(nurB);
        EXPECT_TRUE(d->lcbAusbildung->Text().isEmpty());
        // Puts the accepted training back, as the preview below has to print its learner.
        d->lcbAusbildung->SetEditValue(a);

        // Ticking the box fills in the fixture's current date, Heute. It is 15 June 2026, which
        // the printed text must show as 15.06.2026.
        Toggle(d->chkIsVorlageDaten);
        EXPECT_EQ(d->Data().VorlageDatum, Heute);
        EXPECT_TRUE(d->edtVorlageOrt->isEnabled());
        TypeInto(d->edtVorlageOrt, u"Neu-Ulm"_s);
        LeaveEditor(d->edtVorlageOrt);
        d->btnPreview->Click();
        // Stops here if no report was shown, because printed() reads the text of a shown report.
        ASSERT_EQ(FServices->Shown.size(), 1);
        const QString text = printed();
        // The birth date stored as EncodeDate(2009, 3, 4) is printed day first, as 04.03.2009. A
        // failure prints the whole text next to the string that was not found.
        for (const QString &expected :
            { u"Zoë"_s, u"Müller-O'Neill"_s, u"04.03.2009"_s, u"Mitte"_s, u"15.06.2026"_s, u"Neu-Ulm"_s })
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
        EXPECT_TRUE(Texts(messages).isEmpty());
    });
    main.ClickMenuItem(u"btnBericht_BescheinigungMofa"_s);
    EXPECT_EQ(shown, 1);
    closeDialogs();
    // Date and place are offered again in the next certificate dialog.
    EXPECT_TRUE(GetOptions().IsVorlageDaten);
    EXPECT_EQ(GetOptions().VorlageOrt, u"Neu-Ulm"_s);
}

// The date and place typed in one print dialog are offered, ticked, by every later one of
// the training certificates, the training record and the participation certificates, and
// are printed.
TEST_F(ABBescheinigung, DateAndPlaceAreOfferedAgainByEveryLaterDialog)
{
    // Both classes are needed: Praxis and Kompakt accept the training for its B, the Mofa
    // certificate only for its Mofa.
    GetOptions().AktuelleAusbildungOID = ausbildung(B | Mofa);
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    // The order of the rows matters. The first dialog is where date and place are typed, the later
    // ones must offer them, and Mofa comes last and is printed. The widgets have different names
    // from dialog to dialog, so each row gives the object names to look up.
    const struct
    {
        const char *menu;
        const char *check, *datum, *ort;
    } dialogs[] = {
        { "btnBericht_BescheinigungPraxis", "chkIsVorlageDaten", "edtVorlageDatum", "edtVorlageOrt" },
        { "btnBericht_Ausbildungsnachweis", "chkIsVorlageDaten", "edtVorlageDatum", "edtVorlageOrt" },
        { "btnBericht_TeilnahmebescheinigungEH", "chkLehrgangDatumOrt", "edtLehrgangsdatum",
            "edtLehrgangsort" },
        { "btnBericht_TeilnahmebescheinigungFSB96", "chkAushaendigungOrtDatum", "edtAushaendigungsdatum",
            "edtAushaendigungsort" },
        { "btnBericht_TeilnahmebescheinigungFSB197", "chkAushaendigungOrtDatum", "edtAushaendigungsdatum",
            "edtAushaendigungsort" },
        { "btnBericht_TeilnahmebescheinigungLSM", "chkLehrgangDatumOrt", "edtLehrgangsdatum",
            "edtLehrgangsort" },
        { "btnBericht_BescheinigungKompakt", "chkIsVorlageDaten", "edtVorlageDatum", "edtVorlageOrt" },
        { "btnBericht_BescheinigungMofa", "chkIsVorlageDaten", "edtVorlageDatum", "edtVorlageOrt" },
    };
    bool first = true;
    for (const auto &c : dialogs) {
        SCOPED_TRACE(c.menu);
        const int shown = fromMenu<TfrmCustomDialog>(QString::fromLatin1(c.menu), [&](TfrmCustomDialog &d) {
            auto *check = d.findChild<TcxCheckBox *>(QString::fromLatin1(c.check));
            auto *datum = d.findChild<TcxCustomEdit *>(QString::fromLatin1(c.datum));
            auto *ort = d.findChild<TcxCustomEdit *>(QString::fromLatin1(c.ort));
            // findChild() returns null for a wrong name or type, and the pointers are used right
            // below.
            ASSERT_TRUE(check && datum && ort);
            // Nothing was entered before the first dialog, so its box must be open. The date typed
            // here differs from today on purpose: a later dialog that merely offered today would
            // show 15.06.2026 instead of 01.07.2026 and fail.
            if (first) {
                EXPECT_FALSE(check->Checked());
                Toggle(check);
                EXPECT_EQ(datum->Text(), u"15.06.2026"_s); // ticking offers today
                typeDate(datum, u"01.07.2026"_s);
                TypeInto(ort, u"Neu-Ulm"_s);
                LeaveEditor(ort);
            } else {
                EXPECT_TRUE(check->Checked());
                EXPECT_EQ(datum->Text(), u"01.07.2026"_s);
                EXPECT_EQ(ort->Text(), u"Neu-Ulm"_s);
                EXPECT_TRUE(datum->isEnabled() && ort->isEnabled());
            }
            // Only the last row is printed. The dialog is known here by its base class, so the
            // preview button is looked up by name.
            if (QString::fromLatin1(c.menu).endsWith(u"Mofa"_s)) {
                ClickButton(d.findChild<QPushButton *>(u"btnPreview"_s));
                const QString text = printed();
                EXPECT_TRUE(text.contains(u"01.07.2026"_s) && text.contains(u"Neu-Ulm"_s))
                    << text.toStdString();
            }
            // The dialogs before Mofa are left without printing, and the next one must still offer
            // the values. Keeping them does not depend on a preview.
            ClickButton(d.btnCancel);
        });
        EXPECT_EQ(shown, 1);
        closeDialogs();
        // From the second row on the values are expected, not typed.
        first = false;
    }
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u'|').toStdString();
}

// Runs the same steps in the practical, theory and Kompakt dialogs. No current training is set, so
// the callback chooses the trainings itself.
TEST_F(ABBescheinigung, ClassIsPreselectedOnlyWhenOneFits)
{
    // Counts as a training with one class here: Mofa lies outside the mask of all three dialogs,
    // so the class list has the single entry B.
    const QString nurB = ausbildung(B | Mofa);
    const QString aUndB = ausbildung(A | B);
    // Gives the branch a phone number and an address for mail, which the certificate must join
    // into one line with a middle dot. This runs before the main form is created.
    Exec(u"update FAHRSCHULE set TELEFON1 = '0731 55 66 77', EMAIL = 'info@mitte.de' where OID = :P1"_s,
        { Fahrschule });
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    TfrmMain main;
    main.UpdateActions();
    // Collects one title per opened dialog. Comparing the list at the end proves that all three
    // opened, in the order of the clicks.
    QStringList titles;
    ScopedModalPresenter presenter([&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDruckABBescheinigung *>(&dialog);
        ASSERT_TRUE(d) << dialog.metaObject()->className();
        titles << d->windowTitle();
        // Reports pile up over the three dialogs, so counts are taken relative to this one: it is
        // 0, 1 and 2 in turn, and 3 reports are there at the end.
        const int before = FServices->Shown.size();
        // One class within the mask: chosen at once.
        d->lcbAusbildung->SetEditValue(nurB);
        // The signal is emitted by hand, so that what the dialog does after a user's choice has
        // been done before the checks.
        Q_EMIT d->lcbAusbildung->EditValueChanged();
        EXPECT_EQ(d->Data().Klasse, AusbildungKlassen::fskB);
        EXPECT_EQ(d->cbKlasse->ItemCount(), 1);

        // Two classes: the user must pick one.
        d->lcbAusbildung->SetEditValue(aUndB);
        Q_EMIT d->lcbAusbildung->EditValueChanged();
        // 0 means that no class is chosen. The class B picked for the training before must not
        // stay behind.
        EXPECT_EQ(d->Data().Klasse, 0);
        EXPECT_EQ(d->cbKlasse->ItemCount(), 2);
        // Each dialog adds a message to the same list, so only the growth by one can be checked.
        // The ASSERT also keeps last() from being called on an empty list.
        const int shownMessages = Texts(messages).size();
        d->btnPreview->Click();
        ASSERT_EQ(Texts(messages).size(), shownMessages + 1);
        EXPECT_TRUE(Texts(messages).last().contains(u"Das Eingabefeld \"Klasse\" darf nicht leer sein."_s));
        // The message stopped the preview: no report was added.
        EXPECT_EQ(FServices->Shown.size(), before);

        // The first entry is class A. Choosing it in the box must reach Data() without a further
        // step.
        d->cbKlasse->SetItemIndex(0);
        EXPECT_EQ(d->Data().Klasse, AusbildungKlassen::fskA);
        // The leading :: is needed to reach the namespace, as the bare name means the fixture
        // class inside a test. For Kompakt the date of the theory exam is typed and its box ticked
        // before the preview, and the date is looked for in the print.
        if (d->Art() == ::ABBescheinigung::aKompakt) {
            typeDate(d->edtPruefungsdatumTheorie, u"12.05.2026"_s);
            Toggle(d->chkAusreichendTheorie);
        }
        d->btnPreview->Click();
        ASSERT_EQ(FServices->Shown.size(), before + 1);
        const QString text = printed();
        EXPECT_TRUE(text.contains(u"Müller-O'Neill"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"Mitte"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"Telefon 0731 55 66 77 · info@mitte.de"_s)) << text.toStdString();
        if (d->Art() == ::ABBescheinigung::aKompakt) {
            EXPECT_TRUE(text.contains(u"12.05.2026"_s)) << text.toStdString();
        }
    });
    // Each click returns only after the callback has dealt with its dialog, so the three run one
    // after the other.
    main.ClickMenuItem(u"btnBericht_BescheinigungPraxis"_s);
    main.ClickMenuItem(u"btnBericht_BescheinigungTheorie"_s);
    main.ClickMenuItem(u"btnBericht_BescheinigungKompakt"_s);
    EXPECT_EQ(titles,
        (QStringList { u"Ausbildungsbescheinigung Praxis"_s, u"Ausbildungsbescheinigung Theorie"_s,
            u"Ausbildungsbescheinigung Kompakt"_s }));
    EXPECT_EQ(FServices->Shown.size(), 3);
}

TEST_F(ABBescheinigung, BusPrintsBothClassesWithTheirLessonsAndTicks)
{
    // B is no bus class. It is printed among the requested classes as "B, D, DE" but does not
    // appear in the class boxes, which have two entries.
    const QString a = ausbildung(B | D | DE);
    const QString nurB = ausbildung(B);
    // The lessons of D are stored out of date order, with 2 May last. The last lesson must be
    // found by its date, 20 May, not by the order of storing.
    fahrstunde(a, KlasseD, u"U"_s, EncodeDate(2026, 5, 4), 100);
    fahrstunde(a, KlasseD, u"A"_s, EncodeDate(2026, 5, 11), 90);
    fahrstunde(a, KlasseD, u"N"_s, EncodeDate(2026, 5, 20), 135);
    fahrstunde(a, KlasseD, u"F"_s, EncodeDate(2026, 5, 2), 45);
    fahrstunde(a, KlasseDE, u"U"_s, EncodeDate(2026, 6, 3), 225);
    GetOptions().AktuelleAusbildungOID = a;
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    const int shown = fromMenu<TfrmDruckABBescheinigungPraxisBus>(
        u"btnBericht_BescheinigungPraxisBus"_s, [&](TfrmDruckABBescheinigungPraxisBus &d) {
            EXPECT_EQ(d.windowTitle(), u"Ausbildungsbescheinigung Praxis Bus"_s);
            EXPECT_EQ(d.Data().AusbildungOID, a);
            EXPECT_FALSE(d.cbKlasse->isVisibleTo(&d));
            // A training without a bus class is not offered.
            d.lcbAusbildung->SetEditValue(nurB);
            EXPECT_TRUE(d.lcbAusbildung->Text().isEmpty());
            d.lcbAusbildung->SetEditValue(a);
            Q_EMIT d.lcbAusbildung->EditValueChanged();

            // Two bus classes: none chosen, both combo boxes open, the ticks closed.
            EXPECT_EQ(d.cbKlasse1->ItemCount(), 2);
            EXPECT_TRUE(d.cbKlasse1->isEnabled());
            EXPECT_TRUE(d.cbKlasse2->isEnabled());
            // The ticks belong to a class, so they stay closed while none is chosen.
            for (const TcxTICheckBox *box : { d.chkKlasse1Abschluss, d.chkKlasse1Unterweisung,
                     d.chkKlasse2Abschluss, d.chkKlasse2Unterweisung })
                EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
            // Ticked by default. Together with the tick for a finished class it makes the date of
            // the last lesson appear.
            EXPECT_TRUE(d.chkIsLetzteStunde->Checked());
            d.btnPreview->Click();
            ASSERT_EQ(Texts(messages).size(), 1);
            EXPECT_TRUE(Texts(messages).last().contains(
                u"Das Eingabefeld \"Klasse 1 / Klasse 2\" darf nicht leer sein."_s));
            EXPECT_TRUE(FServices->Shown.isEmpty());

            // Both boxes list both classes, and choosing D in the first does not shorten the
            // second: DE is still at index 1 there.
            d.cbKlasse1->SetItemIndex(0);
            d.cbKlasse2->SetItemIndex(1);
            EXPECT_EQ(d.Data().Klasse1, KlasseD);
            EXPECT_EQ(d.Data().Klasse2, KlasseDE);
            EXPECT_TRUE(d.chkKlasse1Abschluss->isEnabled());
            EXPECT_TRUE(d.chkKlasse2Unterweisung->isEnabled());
            // A different tick is set for each class, so ticks swapped between the classes would
            // show in Data().
            Toggle(d.chkKlasse1Abschluss);
            Toggle(d.chkKlasse2Unterweisung);
            d.btnPreview->Click();
            EXPECT_TRUE(d.Data().Klasse1Abschluss);
            EXPECT_TRUE(d.Data().Klasse2Unterweisung);
            ASSERT_EQ(FServices->Shown.size(), 1);
            const QString text = printed();
            // 100 minutes are two lessons of 45 and 10 minutes; 225 are five whole lessons.
            for (const QString &expected : { u"Zoë"_s, u"Müller-O'Neill"_s, u"Bahnhofstraße 7, 89073 Ulm"_s,
                     u"Mitte"_s, u"B, D, DE"_s, u"2:10"_s, u"20.05.2026"_s })
                EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
            // Class 2 is not finished: no date of its last lesson.
            EXPECT_FALSE(text.contains(u"03.06.2026"_s)) << text.toStdString();
            // the ticks of class 1 finished and class 2 instructed
            EXPECT_EQ(text.count(u'X'), 2) << text.toStdString();
            // Still the one message from the first attempt; the second preview went through
            // without another.
            EXPECT_EQ(Texts(messages).size(), 1);
        });
    EXPECT_EQ(shown, 1);
}

// The certificate counts the lessons stored when it is printed: the training's lessons were read
// (as the overview does) before another workstation stored a second cross-country lesson and
// deleted the night drive.
TEST_F(ABBescheinigung, BusCountsTheLessonsStoredAtThePrint)
{
    const QString a = ausbildung(D);
    fahrstunde(a, KlasseD, u"U"_s, EncodeDate(2026, 5, 4), 100);
    fahrstunde(a, KlasseD, u"N"_s, EncodeDate(2026, 5, 20), 135);
    // Loads the training and its two lessons into memory. This is the outdated state the print
    // must not use.
    TAusbildung *gelesen = FDataBase->FindAusbildung(a);
    ASSERT_TRUE(gelesen);
    EnsureRead(&gelesen->Praxisfahrstunden());
    ASSERT_EQ(gelesen->Praxisfahrstunden().Count(), 2);
    // Plain SQL changes the database behind the loaded objects, as another workstation would. The
    // new lesson has 80 minutes so that the sum matters: 100 + 80 = 180 minutes are 4 lessons of
    // 45, while rounding each lesson down first would give 2 + 1 = 3.
    Exec(u"insert into PRAXISFAHRSTUNDE (OID, AUSBILDUNG_OID, FAHRTART, KLASSE, DATUM, \"START\", DAUER) "
         u"values ('P000000000000001', :P1, 'U', :P2, '2026-06-01', '2026-06-01 08:00', 80)"_s,
        { a, KlasseD });
    Exec(u"delete from PRAXISFAHRSTUNDE where FAHRTART = 'N'"_s);
    GetOptions().AktuelleAusbildungOID = a;
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    const int shown = fromMenu<TfrmDruckABBescheinigungPraxisBus>(
        u"btnBericht_BescheinigungPraxisBus"_s, [&](TfrmDruckABBescheinigungPraxisBus &d) {
            EXPECT_EQ(d.Data().Klasse1, KlasseD);
            // Without this tick the class is not finished and the date of its last lesson would
            // not be printed.
            Toggle(d.chkKlasse1Abschluss);
            d.btnPreview->Click();
            ASSERT_EQ(FServices->Shown.size(), 1);
            const QString text = printed();
            // 100 and 80 minutes are four lessons; the last lesson is the one stored elsewhere
            for (const QString &expected :
                { u"Überlandfahrten  4\n"_s, u"Nachtfahrten  0\n"_s, u"Letzte Praxisstunde  01.06.2026\n"_s })
                EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
            EXPECT_TRUE(Texts(messages).isEmpty());
        });
    EXPECT_EQ(shown, 1);
}

TEST_F(ABBescheinigung, BusWithOneClassLeavesTheSecondEmpty)
{
    const QString a = ausbildung(D);
    fahrstunde(a, KlasseD, u"U"_s, EncodeDate(2026, 5, 4), 100);
    GetOptions().AktuelleAusbildungOID = a;
    // Set before the dialog opens, which takes the state of its last-lesson box from here.
    GetOptions().Berichte()->SetPrintDatumLetztePraxisstunde(false);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    const int shown = fromMenu<TfrmDruckABBescheinigungPraxisBus>(
        u"btnBericht_BescheinigungPraxisBus"_s, [&](TfrmDruckABBescheinigungPraxisBus &d) {
            EXPECT_EQ(d.Data().Klasse1, KlasseD);
            // With D as the only bus class it is chosen at once, and there is nothing left for a
            // second class.
            EXPECT_FALSE(d.cbKlasse2->isEnabled());
            EXPECT_FALSE(d.chkIsLetzteStunde->Checked());
            EXPECT_TRUE(d.chkKlasse1Abschluss->isEnabled());
            EXPECT_FALSE(d.chkKlasse2Abschluss->isEnabled());
            // Finished, but the date of the last lesson is not asked for.
            Toggle(d.chkKlasse1Abschluss);
            d.btnPreview->Click();
            ASSERT_EQ(FServices->Shown.size(), 1);
            const QString text = printed();
            EXPECT_TRUE(text.contains(u"2:10"_s)) << text.toStdString();
            // The class is ticked as finished, so only the switched-off option keeps the date
            // away.
            EXPECT_FALSE(text.contains(u"04.05.2026"_s)) << text.toStdString();
            EXPECT_FALSE(text.contains(u"Klasse 2:"_s)) << text.toStdString();
            EXPECT_EQ(text.count(u'X'), 1) << text.toStdString();
            EXPECT_TRUE(Texts(messages).isEmpty());
        });
    EXPECT_EQ(shown, 1);
    // Sets the option back to true for whatever runs afterwards. A failed ASSERT in the callback
    // does not skip this line, as it leaves only the callback.
    GetOptions().Berichte()->SetPrintDatumLetztePraxisstunde(true);
}
