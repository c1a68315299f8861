/*
 * Drives the list of Landratsamtsantrag records and its edit dialog through the real forms, then
 * checks the grid, the database and the text of the printed PDF. Each test stores its learners,
 * trainings and applications first, because the list opens on what the database already holds.
 * Dates count from one fixed day, and the fixture sets the program's clock to that day, so
 * remaining validity, warning colours and the shown period do not depend on when the tests run.
 * Changes from another workstation are simulated with plain SQL while the list is open.
 */
#include "QuestionDefaults.h"
#include "StammdatenTestSupport.h"

#include "Gui/Verwaltung/Landratsamtsantrag/frm_Landratsamtsantrag.h"
#include "Gui/Verwaltung/Landratsamtsantrag/frm_LandratsamtsantragList.h"
#include "Gui/u_ShellFunctions.h"
#include "LayoutCheck.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_LandratsamtsantragBOM.h"
#include "Models/u_MainBOM.h"

using namespace Qt::StringLiterals;

namespace {

// The value is a whole day number, so Heute - 10 is 4 December 2026 at midnight and an added
// fraction becomes a time of day.
const TDateTime Heute = EncodeDate(2026, 12, 14);

/// Picks the entry starting with text as the user does.
void choose(TcxLookupComboBox *box, const QString &text)
{
    // A prefix is enough, since callers pass just the learner's last name. A failed ASSERT_GE
    // returns from this helper alone; the calling test goes on.
    const int index = box->Combo()->findText(text, Qt::MatchStartsWith);
    ASSERT_GE(index, 0) << text.toStdString();
    PickByMouse(box->Combo(), index);
}

/// The classes checked in the box, and those shown disabled.
QPair<int, int> klassenOf(const TcxCheckComboBox *box)
{
    // Both results are bit sets built like the stored KLASSEN value: the item's tag is the class
    // number, so an item tagged n contributes 1 << n. An item can be in both sets at once, checked
    // and disabled.
    int checked = 0, disabled = 0;
    for (int i = 0; i < box->ItemCount(); ++i) {
        const int bit = 1 << box->ItemTag(i).toInt();
        if (box->ItemChecked(i))
            checked |= bit;
        if (!box->ItemEnabled(i))
            disabled |= bit;
    }
    return { checked, disabled };
}

int indexOf(const TcxCheckComboBox *box, TFSKlasse klasse)
{
    // The position in the box need not equal the class number, so the class is looked up by its
    // tag. The result is -1 when the box does not offer the class.
    for (int i = 0; i < box->ItemCount(); ++i)
        if (box->ItemTag(i).toInt() == klasse)
            return i;
    return -1;
}

} // namespace

// Fixture that freezes the clock and builds the records an application hangs on: learner,
// training, then the application itself, each linked by the OID that the previous store returned.
class LandratsamtsantragList : public StammdatenFixture
{
protected:
    void SetUp() override
    {
        StammdatenFixture::SetUp();
        // 0.375 of a day is 09:00. The clock carries a time while the test dates are whole days,
        // so code that forgot to cut off the time would miss the expected day counts.
        SetClock([] { return Heute + 0.375; });
        storeFahrschuleUndArt();
    }
    void TearDown() override
    {
        // The clock is process-wide state: without this reset the fixed day would carry over into
        // tests that run later.
        SetClock({});
        StammdatenFixture::TearDown();
    }

    // Stores a learner of its own for each call and returns the OID of the training, not of the
    // learner. The last name is what rowOf() and choose() later search for, so it should be unique
    // within a test.
    QString ausbildung(const QString &nachname, int klassen = 1 << fskB)
    {
        const QString schueler = store<TFahrschueler>([&](TFahrschueler &f) {
            f.SetVorname(u"Vera"_s);
            f.SetNachname(nachname);
        });
        return store<TAusbildung>([&](TAusbildung &a) {
            a.SetFahrschuleOID(Fahrschule);
            a.SetFahrschuelerOID(schueler);
            a.SetAusbildungsartOID(Art);
            a.SetKlassenBeantragt(klassen);
        });
    }

    /// An application handed in ten days before its approval; genehmigt 0: not approved.
    QString antrag(const QString &ausbildungOID, TDateTime abgabe, TDateTime genehmigt,
        int klassen = 1 << fskB, const QString &bemerkung = {})
    {
        // The classes are not checked against the training's classes here. One test relies on that
        // and stores B and BE for a training that has B alone.
        return store<TLandratsamtsantrag>([&](TLandratsamtsantrag &a) {
            a.SetAusbildungOID(ausbildungOID);
            a.SetKlassen(klassen);
            a.SetAbgabedatum(abgabe);
            a.SetGenehmigungsdatum(genehmigt);
            a.SetBemerkung(bemerkung);
        });
    }

    // Records must be stored before this call. The callback gets the open list; checks of the
    // database and of the print services follow after it has returned.
    void openAntraege(const std::function<void(TfrmLandratsamtsantragList &)> &drive)
    {
        openList<TfrmLandratsamtsantragList>(u"btnFahrschueler_Landratsamtsantraege"_s, drive);
    }

    static int rowOf(const TtiVTListView *list, const QString &name)
    {
        // Column 1 starts with the learner's last name, hence the prefix match. The first matching
        // row wins, and -1 tells that nobody of that name is listed.
        for (int row = 0; row < list->RowCount(); ++row)
            if (list->Model()->CellText(list->ObjectAt(row), 1).startsWith(name))
                return row;
        return -1;
    }
};

TEST_F(LandratsamtsantragList, ShowsThePeriodWithTheRemainingValidityAndWarningColours)
{
    // The expected validity is 365 minus the days since the approval: 300 days leave 65, 330 leave
    // 35 and 400 give -35. So 35 days left is already yellow, an expired one is red, and an
    // unapproved one has neither number nor colour.
    const struct
    {
        const char *Name;
        int TageSeitGenehmigung; // -1: not approved
        QString Gueltig;
        QColor Farbe;
    } cases[] = {
        { "Acker", 300, u"65"_s, QColor() },
        { "Bauer", 330, u"35"_s, ColorToQColor(GetOptions().Farben()->InfoFarbeGelb()) },
        { "Claus", 400, u"-35"_s, ColorToQColor(GetOptions().Farben()->InfoFarbeRot()) },
        { "Dietz", -1, QString(), QColor() },
    };
    for (const auto &c : cases) {
        // The marker -1 must become the date 0 here; subtracting it would give an approval dated
        // tomorrow.
        const TDateTime genehmigt = c.TageSeitGenehmigung < 0 ? 0 : Heute - c.TageSeitGenehmigung;
        // std::max keeps the marker -1 out of the hand-in date: an unapproved application is
        // handed in on Heute - 10, one approved 300 days ago on Heute - 310. The remark goes to
        // the 300-day case alone, which the picture check below relies on.
        antrag(ausbildung(QString::fromLatin1(c.Name)), Heute - 10 - std::max(0, c.TageSeitGenehmigung),
            genehmigt, 1 << fskB, c.TageSeitGenehmigung == 300 ? u"Sehtest fehlt"_s : QString());
    }
    antrag(ausbildung(u"Engel"_s), FromQDate(ToQDate(Heute).addMonths(-19)), 0); // too old
    // 18 months before 14 December 2026 is 14 June 2025, which still counts; Engel's 14 May 2025
    // does not.
    antrag(ausbildung(u"Fuchs"_s), FromQDate(ToQDate(Heute).addMonths(-18)), 0); // the first day shown
    openAntraege([&](TfrmLandratsamtsantragList &list) {
        EXPECT_EQ(list.windowTitle(), u"Übersicht Landratsamtsanträge"_s);
        TtiVTListView *rows = list.vlvList;
        // The four cases and Fuchs; Engel lies outside the period.
        EXPECT_EQ(rows->RowCount(), 5);
        EXPECT_EQ(rowOf(rows, u"Engel"_s), -1);
        EXPECT_GE(rowOf(rows, u"Fuchs"_s), 0);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.Name);
            const int row = rowOf(rows, QString::fromLatin1(c.Name));
            ASSERT_GE(row, 0);
            const TPerObjAbs *obj = rows->ObjectAt(row);
            EXPECT_EQ(rows->Model()->CellText(obj, 2), u"B"_s);
            EXPECT_EQ(rows->Model()->CellText(obj, 5), c.Gueltig);
            const QColor farbe
                = TfrmLandratsamtsantragList::WarnFarbe(*qobject_cast<const TLandratsamtsantrag *>(obj));
            EXPECT_EQ(farbe, c.Farbe);
            // The paint hook is compared just for rows with a warning, as an invalid QColor stands
            // for no colour of its own.
            if (c.Farbe.isValid()) {
                EXPECT_EQ(rows->OnBeforeItemErase(rows, row, obj), c.Farbe);
            }
            // Column 0 shows a picture exactly when the application has a remark.
            const QModelIndex bild = rows->Model()->index(row, 0);
            EXPECT_EQ(rows->Model()->data(bild, Qt::DecorationRole).isValid(), c.TageSeitGenehmigung == 300);
        }
        QCoreApplication::processEvents(); // the columns are fitted to the sort arrow from the event loop
        EXPECT_TRUE(LayoutProblems(&list).isEmpty()) << LayoutProblems(&list).join(u'\n').toStdString();
        SaveShot(&list, u"Landratsamtsantraege"_s);
    });
}

TEST_F(LandratsamtsantragList, ANewApplicationNeedsTrainingAndClassesAndIsStored)
{
    ausbildung(u"Acker"_s, (1 << fskB) | (1 << fskBE));
    // Answers each message with OK and records it, so the refused attempt can be read after the
    // list has closed.
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openAntraege([&](TfrmLandratsamtsantragList &list) {
        const int shown = withDialog<TfrmLandratsamtsantrag>([&] { list.actAddItem->Execute(); },
            [&](TfrmLandratsamtsantrag &d) {
                EXPECT_EQ(d.windowTitle(), u"Landratsamtsantrag"_s);
                // The hand-in date is preset with today as a whole day, without the clock's 09:00.
                EXPECT_EQ(d.edtAbgabedatum->EditValue().toDouble(), Heute);
                // Nothing is chosen yet, so this OK must be refused and leave the dialog open.
                d.btnOk->Click();
                EXPECT_TRUE(d.isVisible());
                choose(d.lcbAusbildung, u"Acker"_s);
                // Choosing a training offers its classes but ticks none and disables none.
                EXPECT_EQ(klassenOf(d.ccbKlassen), qMakePair(0, 0));
                d.ccbKlassen->SetItemChecked(indexOf(d.ccbKlassen, fskBE), true);
                TypeInto(d.memBemerkung, u"Über die Filiale Mitte"_s);
                EXPECT_TRUE(LayoutProblems(&d).isEmpty()) << LayoutProblems(&d).join(u'\n').toStdString();
                SaveShot(&d, u"Landratsamtsantrag"_s);
                d.btnOk->Click();
            });
        EXPECT_EQ(shown, 1);
        ASSERT_EQ(list.vlvList->RowCount(), 1);
        EXPECT_EQ(list.vlvList->Model()->CellText(list.vlvList->ObjectAt(0), 2), u"BE"_s);
    });
    const QStringList texts = Texts(messages);
    ASSERT_EQ(texts.size(), 1);
    // One message lists both empty fields, so the user is not sent through them one at a time.
    for (const QString &field : { u"Ausbildung"_s, u"Klassen"_s })
        EXPECT_TRUE(texts[0].contains(u"Das Eingabefeld \"%1\" darf nicht leer sein."_s.arg(field)))
            << texts[0].toStdString();
    // The hand-in date was preset and must not be reported as empty.
    EXPECT_FALSE(texts[0].contains(u"Abgabedatum"_s));
    EXPECT_EQ(Count(u"LANDRATSAMTSANTRAG"_s), 1);
    EXPECT_EQ(Scalar(u"select KLASSEN from LANDRATSAMTSANTRAG"_s).toInt(), 1 << fskBE);
    EXPECT_EQ(Scalar(u"select BEMERKUNG from LANDRATSAMTSANTRAG"_s), u"Über die Filiale Mitte"_s);
}

TEST_F(LandratsamtsantragList, AClassTheTrainingDroppedStaysCheckedDisabledUntilTheMarksChange)
{
    const QString acker = ausbildung(u"Acker"_s, 1 << fskB);
    ausbildung(u"Bauer"_s, 1 << fskA);
    // The application holds B and BE while its training has B alone, as if BE had been taken off
    // the training later.
    const QString oid = antrag(acker, Heute - 5, 0, (1 << fskB) | (1 << fskBE));
    openAntraege([&](TfrmLandratsamtsantragList &list) {
        list.vlvList->SelectByOID(oid, false);
        list.ActionList->UpdateActions();
        withDialog<TfrmLandratsamtsantrag>([&] { list.actEditItem->Execute(); },
            [&](TfrmLandratsamtsantrag &d) {
                EXPECT_EQ(klassenOf(d.ccbKlassen), qMakePair((1 << fskB) | (1 << fskBE), 1 << fskBE));
                // Unticking and ticking B leaves the visible choice of B as it was, but the change
                // makes the dialog rebuild the set from what the training allows.
                d.ccbKlassen->SetItemChecked(indexOf(d.ccbKlassen, fskB), false);
                d.ccbKlassen->SetItemChecked(indexOf(d.ccbKlassen, fskB), true);
                EXPECT_EQ(d.EditCopy()->property("Klassen").toInt(), 1 << fskB); // BE dropped
                choose(d.lcbAusbildung, u"Bauer"_s);
                EXPECT_EQ(klassenOf(d.ccbKlassen).first, 0); // another training: no classes
                EXPECT_EQ(d.EditCopy()->property("Klassen").toInt(), 0);
                d.btnCancel->Click();
            });
    });
    // All edits were made on the dialog's copy, so the cancel leaves both bits in the database.
    EXPECT_EQ(Scalar(u"select KLASSEN from LANDRATSAMTSANTRAG"_s).toInt(), (1 << fskB) | (1 << fskBE));
}

TEST_F(LandratsamtsantragList, TheShownRowsPrintInTheirOrder)
{
    InstallStandardBerichte();
    // Acker was approved first but handed in last. Ordering by hand-in date would put Bauer in
    // front, so the final comparison tells the two orders apart.
    antrag(ausbildung(u"Acker"_s), Heute - 20, Heute - 10);
    antrag(ausbildung(u"Bauer"_s), Heute - 30, Heute - 5);
    openAntraege([&](TfrmLandratsamtsantragList &list) {
        EXPECT_TRUE(list.actPrintPreview->isVisible());
        list.actPrintPreview->Execute();
    });
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(text.contains(u"Acker"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Bauer"_s)) << text.toStdString();
    EXPECT_LT(text.indexOf(u"Acker"_s), text.indexOf(u"Bauer"_s)); // by approval date
}

// The list prints the applications as stored at the print (on 14.12.2026): another workstation
// approves one earlier, hands one in and deletes one while the list is open.
TEST_F(LandratsamtsantragList, TheListPrintsTheApplicationsStoredAtThePrint)
{
    InstallStandardBerichte();
    antrag(ausbildung(u"Acker"_s), Heute - 20, Heute - 10);
    const QString bauer = antrag(ausbildung(u"Bauer"_s), Heute - 30, Heute - 5);
    const QString dorn = ausbildung(u"Dorn"_s);
    const QString gone = antrag(ausbildung(u"Ernst"_s), Heute - 30, Heute - 4);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openAntraege([&](TfrmLandratsamtsantragList &list) {
        // Acker, Bauer and Ernst; Dorn has a training but no application yet.
        ASSERT_EQ(list.vlvList->RowCount(), 3);
        // the other workstation
        Exec(u"update LANDRATSAMTSANTRAG set GENEHMIGUNGSDATUM = '2026-11-29' where OID = :P1"_s, { bauer });
        // This row has no approval date at all, so the print must also cope with an application
        // that is still open.
        Exec(u"insert into LANDRATSAMTSANTRAG (OID, AUSBILDUNG_OID, KLASSEN, ABGABEDATUM) "
             u"values ('00000000000000L9', :P1, 32, '2026-12-13')"_s,
            { dorn });
        Exec(u"delete from LANDRATSAMTSANTRAG where OID = :P1"_s, { gone });
        list.actPrintPreview->Execute();
        // The print reads afresh, but the open list keeps its three rows, the deleted one
        // included.
        EXPECT_EQ(list.vlvList->RowCount(), 3);
    });
    EXPECT_EQ(Texts(messages), QStringList());
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    for (const QString &shown : { u"Acker"_s, u"Bauer"_s, u"Dorn"_s })
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(u"Ernst"_s)) << text.toStdString();
    // Bauer's approval moved from 9 December to 29 November, ahead of Acker's on 4 December.
    EXPECT_LT(text.indexOf(u"Bauer"_s), text.indexOf(u"Acker"_s)) << "approved earlier now";
}

// "Ja" to "Wollen Sie den Eintrag speichern?" of "A&ntrag..." stores the application before
// its print, and a cancel afterwards keeps it stored and listed; a new one is not approved.
// When that save fails, nothing is printed, the input stays in the dialog, and a cancel leaves
// the list with what was read.
TEST_F(LandratsamtsantragList, JaBeforeThePrintStoresTheApplicationOrKeepsTheInput)
{
    ausbildung(u"Acker"_s);
    QStringList printed; // the remark of each application handed to the print
    // Stands in for the print dialog and notes the remark of what it is given, which shows both
    // how often printing was reached and with which data.
    ScopedShellFunction print(u"TfrmDruckLandratsamtsantrag"_s, [&printed](TShellCall &call) {
        printed << qobject_cast<const TLandratsamtsantrag *>(call.Data)->Bemerkung();
        return true;
    });
    const int ja = mrYes;
    ScopedMessagePresenter messages(AnswerSaveQuestions(ja));
    openAntraege([&](TfrmLandratsamtsantragList &list) {
        withDialog<TfrmLandratsamtsantrag>([&] { list.actAddItem->Execute(); },
            [&](TfrmLandratsamtsantrag &d) {
                EXPECT_TRUE(d.edtGenehmigungsdatum->Text().trimmed().isEmpty()) << "not approved yet";
                choose(d.lcbAusbildung, u"Acker"_s);
                d.ccbKlassen->SetItemChecked(indexOf(d.ccbKlassen, fskB), true);
                TypeInto(d.memBemerkung, u"Neu"_s);
                // The button asks whether to save, gets "Ja", stores and then prints.
                ClickButton(d.btnAntrag);
                EXPECT_EQ(Count(u"LANDRATSAMTSANTRAG"_s), 1) << "stored before the print";
                ClickButton(d.btnCancel);
            });
        ASSERT_EQ(list.vlvList->RowCount(), 1) << "cancelled after the save: listed as stored";
        const TPerObjAbs *antrag = list.vlvList->ObjectAt(0);
        EXPECT_TRUE(list.vlvList->Model()->CellText(antrag, 4).isEmpty()) << "no approval date";
        EXPECT_TRUE(list.vlvList->Model()->CellText(antrag, 5).isEmpty()) << "no validity";

        // The open list still holds the old state of this row, so the next save from the dialog
        // collides with the change.
        Exec(u"update LANDRATSAMTSANTRAG set BEMERKUNG = 'Anderswo'"_s); // another workstation
        list.vlvList->SelectByOID(antrag->OID().AsString(), false);
        list.ActionList->UpdateActions();
        withDialog<TfrmLandratsamtsantrag>([&] { list.actEditItem->Execute(); },
            [&](TfrmLandratsamtsantrag &d) {
                TypeInto(d.memBemerkung, u"Meins"_s);
                // "Ja" again, but this save is refused, so the print function must not be reached
                // a second time.
                ClickButton(d.btnAntrag);
                EXPECT_TRUE(d.isVisible());
                EXPECT_EQ(d.memBemerkung->Text(), u"Meins"_s) << "the input stays";
                ClickButton(d.btnCancel);
            });
        EXPECT_EQ(list.vlvList->ObjectAt(0)->property("Bemerkung").toString(), u"Neu"_s)
            << "the list keeps what was read, not the refused input";
    });
    EXPECT_EQ(printed, QStringList { u"Neu"_s }) << "printed once, after its save";
    const QStringList texts = Texts(messages);
    // The question before the first print, the question before the second, and the refusal of the
    // second save.
    ASSERT_EQ(texts.size(), 3) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.at(2).contains(u"anderen Arbeitsplatz"_s)) << texts.at(2).toStdString();
    EXPECT_EQ(Scalar(u"select BEMERKUNG from LANDRATSAMTSANTRAG"_s), u"Anderswo"_s);
    // Day 0 of this date count is 30 December 1899, so an empty approval date is stored as that
    // day and not as null.
    EXPECT_EQ(Scalar(u"select extract(year from GENEHMIGUNGSDATUM) from LANDRATSAMTSANTRAG"_s), u"1899"_s)
        << "stored as the empty date";
}
