// The contact list as a user reaches it from the learner overview's "Kontaktliste...", on a
// real database: marks by hand and through instructors, the branch choice, and the print
// with the learners' addresses.
#include "StammdatenTestSupport.h"

#include "Core/u_FileUtils.h"
#include "Core/u_Options.h"
#include "Gui/Stammdaten/frm_FahrschuelerKontaktliste.h"
#include "Gui/Uebersicht/frm_Uebersicht.h"
#include "LayoutCheck.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_MainBOM.h"
#include "Platform/Rtl/IniFile.h"

#include <QListWidget>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Fixture with two trainings that differ in one thing the tests rely on: Anna's has a driving
// lesson with the instructor Müller, Ben's has none. Ticking Müller must therefore change Anna's
// row and leave Ben's alone.
class Kontaktliste : public StammdatenFixture
{
protected:
    void SetUp() override
    {
        // The base set-up and storeFahrschuleUndArt come before the ausbildung calls, which read
        // Fahrschule and Art for each training they store.
        StammdatenFixture::SetUp();
        storeFahrschuleUndArt();
        Mueller = store<TFahrlehrer>([](TFahrlehrer &f) {
            f.SetNachname(u"Müller"_s);
            // The classes are a bit mask, one bit per class number: 1 << 5 is 32, which matches
            // the KLASSE 5 of the lesson stored below.
            f.SetKlassen(1 << 5);
        });
        Anna = ausbildung(u"Adler"_s, u"Hauptstraße 1"_s, u"97070"_s, u"Würzburg"_s);
        Ben = ausbildung(u"Berg"_s, u"Ringweg 2"_s, u"97072"_s, u"Würzburg"_s);
        // The parameters are bound in order, :P1 to Anna's training and :P2 to Müller. This row
        // alone links the two.
        Exec(u"insert into PRAXISFAHRSTUNDE (OID, AUSBILDUNG_OID, FAHRLEHRER_OID, KLASSE, DAUER) "
             u"values ('00000000000000P1', :P1, :P2, 5, 45)"_s,
            { Anna, Mueller });
    }

    // Stores a learner and a training of that learner, and returns the training's OID, not the
    // learner's. Every learner gets the first name Eva, so the tests tell them apart by surname
    // and street.
    QString ausbildung(
        const QString &nachname, const QString &strasse, const QString &plz, const QString &ort)
    {
        const QString schueler = store<TFahrschueler>([&](TFahrschueler &f) {
            f.SetVorname(u"Eva"_s);
            f.SetNachname(nachname);
            f.SetStrasse(strasse);
            f.SetPLZ(plz);
            f.SetOrt(ort);
        });
        return store<TAusbildung>([&](TAusbildung &a) {
            a.SetFahrschuleOID(Fahrschule);
            a.SetFahrschuelerOID(schueler);
            a.SetAusbildungsartOID(Art);
        });
    }

    /// Opens the overview through the side bar and the contact list through its button.
    void openKontaktliste(const std::function<void(TfrmFahrschuelerKontaktliste &)> &drive)
    {
        TfrmMain main;
        QListWidgetItem *item = main.SideBar->item(1);
        // The signal is emitted directly instead of clicking, so the side bar needs no visible
        // geometry here.
        Q_EMIT main.SideBar->itemClicked(item);
        // The cast gives null if entry 1 led to another module. The assertion then leaves this
        // helper only: drive never runs, and the calling test goes on, already marked as failed.
        auto *overview = qobject_cast<TfrmUebersicht *>(main.CurrentModule());
        ASSERT_TRUE(overview);
        const int shown
            = withDialog<TfrmFahrschuelerKontaktliste>([&] { overview->tbbCallRegister->click(); }, drive);
        // The expectations sit inside drive, so a dialog that never opened would skip them
        // unnoticed; the count turns that into a failure.
        EXPECT_EQ(shown, 1);
    }

    // Finds a row by its training's OID, so the tests depend neither on the sort order nor on item
    // pointers kept while rows leave the list and come back. Gives nullptr when the training is
    // not listed.
    static QTreeWidgetItem *row(const TfrmFahrschuelerKontaktliste &d, const QString &oid)
    {
        for (int i = 0; i < d.vlvList->topLevelItemCount(); ++i)
            if (TfrmFahrschuelerKontaktliste::RowOID(d.vlvList->topLevelItem(i)) == oid)
                return d.vlvList->topLevelItem(i);
        return nullptr;
    }
    static Qt::CheckState state(const TfrmFahrschuelerKontaktliste &d, const QString &oid)
    {
        const QTreeWidgetItem *r = row(d, oid);
        // -1 equals none of the real check states, so comparing a missing row for equality with
        // one of them fails the expectation instead of dereferencing null.
        return r ? r->checkState(0) : Qt::CheckState(-1);
    }

    // OIDs filled by SetUp: Mueller is the instructor's; Anna and Ben are those of the trainings
    // of the learners Adler and Berg.
    QString Mueller, Anna, Ben;
};

} // namespace

TEST_F(Kontaktliste, AnInstructorMarksHisTrainingsAndTakesTheMarksAlongWhenRemoved)
{
    openKontaktliste([&](TfrmFahrschuelerKontaktliste &d) {
        EXPECT_TRUE(LayoutProblems(&d).isEmpty()) << LayoutProblems(&d).join(u"\n"_s).toStdString();
        SaveShot(&d, u"Kontaktliste"_s);
        ASSERT_EQ(d.vlvList->topLevelItemCount(), 2);
        row(d, Anna)->setCheckState(0, Qt::Checked); // by hand
        EXPECT_EQ(state(d, Anna), Qt::Checked);
        d.ccbFahrlehrer->SetItemChecked(0, true);
        EXPECT_EQ(state(d, Anna), Qt::PartiallyChecked);
        EXPECT_EQ(state(d, Ben), Qt::Unchecked);
        // Set from code, this reaches the item even though it is mixed; the dialog is expected to
        // put the mixed state back.
        row(d, Anna)->setCheckState(0, Qt::Unchecked); // the user cannot change a mixed row
        EXPECT_EQ(state(d, Anna), Qt::PartiallyChecked);
        // The row ends unchecked, not checked: the mark made by hand before the instructor was
        // ticked does not come back.
        d.ccbFahrlehrer->SetItemChecked(0, false);
        EXPECT_EQ(state(d, Anna), Qt::Unchecked);
    });
}

TEST_F(Kontaktliste, MarksOfHiddenTrainingsStayUntilTheBranchIsChosenAgain)
{
    openKontaktliste([&](TfrmFahrschuelerKontaktliste &d) {
        row(d, Ben)->setCheckState(0, Qt::Checked);
        // With no branch ticked the list is empty and Ben's row is gone, so his mark has to be
        // held somewhere other than in the row to reappear below.
        d.ccbFahrschule->SetAllChecked(false);
        EXPECT_EQ(d.vlvList->topLevelItemCount(), 0);
        d.ccbFahrschule->SetAllChecked(true);
        EXPECT_EQ(state(d, Ben), Qt::Checked);
        EXPECT_EQ(state(d, Anna), Qt::Unchecked);
    });
}

TEST_F(Kontaktliste, PrintsTheMarkedLearnersWithTheirAddressesAndTheHeaderAsTyped)
{
    InstallStandardBerichte();
    openKontaktliste([&](TfrmFahrschuelerKontaktliste &d) {
        row(d, Anna)->setCheckState(0, Qt::Checked);
        // The quotation marks in the header must reach the paper unchanged.
        TypeInto(d.memKopfzeile, u"Liste \"Sommer\""_s);
        d.btnPreview->Click();
    });
    // This must stop the test when nothing was shown, because last() below needs a non-empty list.
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(text.contains(u"Adler"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Hauptstraße 1"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Liste \"Sommer\""_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"Berg"_s)) << text.toStdString();
}

// The list keeps its column widths under "LVSelection" of the window's section.
TEST_F(Kontaktliste, TheListKeepsItsColumnWidths)
{
    openKontaktliste([](TfrmFahrschuelerKontaktliste &d) {
        d.vlvList->setColumnWidth(0, 240);
        // Closed with Cancel, so the width has to be kept even when the dialog is dismissed.
        d.btnCancel->Click();
    });
    // The default of 0 makes a missing entry differ from the expected 240. C00 is column 0, whose
    // width was set above.
    EXPECT_EQ(TIniFile(GetWindowStateFileName())
                  .ReadInteger(u"FahrschuelerKontaktliste"_s, u"LVSelection_WidthC00"_s, 0),
        240);
    openKontaktliste([](TfrmFahrschuelerKontaktliste &d) {
        EXPECT_EQ(d.vlvList->columnWidth(0), 240);
        d.btnCancel->Click();
    });
}

namespace {

/// Opens the check combo's list, clicks the item with that text and closes the list again,
/// as the mouse and Escape do.
void clickCheckItem(TcxCheckComboBox *combo, const QString &text)
{
    // findText gives -1 for an unknown text; the assertion then returns before an invalid index is
    // used for the click position.
    const int row = combo->Combo()->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    if (!combo->IsDroppedDown())
        OpenList(combo->Combo());
    QAbstractItemView *list = combo->Combo()->view();
    // visualRect is in viewport coordinates, which is why the mouse events go to the viewport and
    // not to the list itself.
    const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
    QTest::mouseMove(list->viewport(), at);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::keyClick(list, Qt::Key_Escape);
}

} // namespace

// The marks made with the mouse: a row ticked by hand, an instructor ticked in his list marks
// his trainings (the hand mark included) as mixed, which a click does not change; the branch
// unticked and ticked again keeps the hand marks; the preview prints exactly the marked rows.
TEST_F(Kontaktliste, MarksMadeWithTheMouseDecideWhatIsPrinted)
{
    InstallStandardBerichte();
    // A third training without a lesson, stored before the dialog opens so that it is listed from
    // the start.
    const QString cem = ausbildung(u"Conrad"_s, u"Bergweg 3"_s, u"97074"_s, u"Würzburg"_s);
    openKontaktliste([&](TfrmFahrschuelerKontaktliste &d) {
        ShowActive(&d);
        const auto click = [&](const QString &oid) { ClickCheckOf(d.vlvList, row(d, oid)); };
        click(Anna);
        EXPECT_EQ(state(d, Anna), Qt::Checked);
        clickCheckItem(d.ccbFahrlehrer, u"Müller"_s);
        EXPECT_EQ(d.ccbFahrlehrer->Text(), u"Müller"_s);
        EXPECT_EQ(state(d, Anna), Qt::PartiallyChecked);
        click(Anna);
        EXPECT_EQ(state(d, Anna), Qt::PartiallyChecked) << "a mixed row stays";
        click(Ben);
        // Ticked and unticked again: Conrad's row was marked for a moment, yet must be missing
        // from the print.
        click(cem);
        click(cem);
        EXPECT_EQ(state(d, cem), Qt::Unchecked);

        const QString fahrschule = d.ccbFahrschule->Combo()->itemText(0);
        clickCheckItem(d.ccbFahrschule, fahrschule);
        EXPECT_EQ(d.vlvList->topLevelItemCount(), 0);
        clickCheckItem(d.ccbFahrschule, fahrschule);
        ASSERT_EQ(d.vlvList->topLevelItemCount(), 3);
        // All three kinds of row survive the branch change: mixed through the instructor, ticked
        // by hand, and unticked.
        EXPECT_EQ(state(d, Anna), Qt::PartiallyChecked);
        EXPECT_EQ(state(d, Ben), Qt::Checked);
        EXPECT_EQ(state(d, cem), Qt::Unchecked);
        ClickButton(d.btnPreview);
        ClickButton(d.btnCancel);
    });
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    // Adler's row is only mixed and still counts as marked. The ticked instructor's name is
    // expected on the paper too.
    for (const QString &shown : { u"Adler"_s, u"Hauptstraße 1"_s, u"Berg"_s, u"Ringweg 2"_s, u"Müller"_s })
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(u"Conrad"_s)) << text.toStdString();
}

// The contact list prints what is stored at the print: another workstation changes a marked
// learner's address or name, gives a ticked instructor's lesson to another training, or deletes
// a marked training while the dialog is open; the paper and the rows follow the database.
TEST_F(Kontaktliste, ThePrintShowsTheLearnersAndMarksStoredAtThePrint)
{
    InstallStandardBerichte();
    // Anna holds a training's OID, so the learner's row has to be found through AUSBILDUNG.
    const QString learnerOf = u"(select FAHRSCHUELER_OID from AUSBILDUNG where OID = :P1)"_s;
    struct TStatement
    {
        QString sql;
        QVariantList params;
    };
    // The cases share one database and build on each other, so their order matters: the second
    // renames Adler to Adler-Roth, which the third expects in print, and the last deletes that
    // training, leaving one row of two.
    const struct
    {
        const char *name;
        bool byInstructor; // Müller ticked instead of Anna's row
        QList<TStatement> elsewhere;
        QStringList printed;
        QStringList notPrinted;
        int rows;
    } cases[] = {
        { "an address changed elsewhere", false,
            { { u"update FAHRSCHUELER set STRASSE = 'Neue Gasse 5' where OID = "_s + learnerOf, { Anna } } },
            { u"Adler"_s, u"Neue Gasse 5"_s }, { u"Hauptstraße 1"_s, u"Berg"_s }, 2 },
        { "a name changed elsewhere", false,
            { { u"update FAHRSCHUELER set NACHNAME = 'Adler-Roth' where OID = "_s + learnerOf, { Anna } } },
            { u"Adler-Roth"_s }, { u"Berg"_s }, 2 },
        { "a lesson of the instructor stored elsewhere", true,
            { { u"insert into PRAXISFAHRSTUNDE (OID, AUSBILDUNG_OID, FAHRLEHRER_OID, KLASSE, DAUER) "
                u"values ('00000000000000P2', :P1, :P2, 5, 45)"_s,
                { Ben, Mueller } } },
            { u"Adler-Roth"_s, u"Berg"_s, u"Ringweg 2"_s }, {}, 2 },
        { "a training deleted elsewhere", false,
            { { u"delete from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :P1"_s, { Anna } },
                { u"delete from AUSBILDUNG where OID = :P1"_s, { Anna } } },
            {}, { u"Adler"_s, u"Berg"_s }, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's report, so that the count of 1 below is this case's own.
        FServices->Shown.clear();
        openKontaktliste([&](TfrmFahrschuelerKontaktliste &d) {
            if (c.byInstructor)
                clickCheckItem(d.ccbFahrlehrer, u"Müller"_s);
            else
                ClickCheckOf(d.vlvList, row(d, Anna));
            ASSERT_NE(state(d, Anna), Qt::Unchecked);
            // Ben is unmarked before the other workstation's change, so in the instructor case his
            // appearance in print can only come from the lesson stored after the tick.
            ASSERT_EQ(state(d, Ben), Qt::Unchecked);
            for (const TStatement &statement : c.elsewhere)
                Exec(statement.sql, statement.params); // the other workstation
            ClickButton(d.btnPreview);
            // Counted after the preview, while the dialog is still open: the deleted training must
            // have left the list as well as the paper.
            EXPECT_EQ(d.vlvList->topLevelItemCount(), c.rows);
            ClickButton(d.btnCancel);
        });
        // One report is expected even in the last case, where the only marked training no longer
        // exists.
        ASSERT_EQ(FServices->Shown.size(), 1);
        const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
        for (const QString &shown : c.printed)
            EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();
        for (const QString &hidden : c.notPrinted)
            EXPECT_FALSE(text.contains(hidden)) << hidden.toStdString() << "\n" << text.toStdString();
    }
}
