/*
 * Drives the list dialogs against a real vehicle table, and two check-list dialogs without a
 * database. Small subclasses supply columns, sorting and handlers; the tests open them through
 * Execute or SelectItem, and a ScopedModalPresenter callback plays the user while the dialog is
 * up. Assertions inside the callback see the open dialog, those after the call see what reached
 * the table, the ini file or the result variable. Where column 0 is sorted, row numbers follow the
 * plate and not the order of insertion: KT-FS 7, SW-A 2024, WÜ-LZ 100.
 */
#include "Core/u_FileUtils.h"
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/frm_BaseListDialog.h"
#include "Gui/Customs/frm_CustomAuswahlDialog.h"
#include "Gui/Customs/frm_CustomFilteredListDialog.h"
#include "Gui/Customs/frm_CustomListDialog.h"
#include "Gui/Customs/frm_CustomSelectionDialog.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"
#include "Gui/Customs/frm_CustomSimpleListDialog.h"
#include "GuiTestSupport.h"
#include "Models/u_FahrzeugBOM.h"
#include "Platform/Rtl/IniFile.h"
#include "Platform/Widgets/u_MessageWindow.h"
#include "QuestionDefaults.h"
#include "TestFahrzeug.h"
#include "UserActions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QImage>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The edit dialog of a vehicle: the plate must not be empty.
class TTestFahrzeugDialog : public TfrmCustomSimpleDialog
{
    Q_OBJECT
public:
    explicit TTestFahrzeugDialog(QWidget *owner = nullptr)
        : TfrmCustomSimpleDialog(owner)
        , edtKennzeichen(new TcxTITextEdit)
        , edtHersteller(new TcxTITextEdit)
        , edtErstzulassung(new TcxTIDateEdit)
    {
        setWindowTitle(u"Fahrzeug"_s);
        // The layout is installed on ClientArea(), so addRow hands the edits, created without a
        // parent, to that widget. Qt then frees them with the dialog.
        auto *form = new QFormLayout(ClientArea());
        form->addRow(u"Kennzeichen:"_s, edtKennzeichen);
        form->addRow(u"Hersteller:"_s, edtHersteller);
        form->addRow(u"Erstzulassung:"_s, edtErstzulassung);
    }
    // Binds the three edits to properties of EditCopy() and not to value itself, so typing changes
    // the copy. The base call comes first because the bindings need the copy that belongs to this
    // value.
    void SetDataObject(QObject *value) override
    {
        TfrmCustomSimpleDialog::SetDataObject(value);
        edtKennzeichen->DataBinding()->Bind(EditCopy(), u"Kennzeichen"_s);
        edtHersteller->DataBinding()->Bind(EditCopy(), u"Hersteller"_s);
        edtErstzulassung->DataBinding()->Bind(EditCopy(), u"Erstzulassung"_s);
    }
    // Returns false to refuse the input, after telling the user why. Only the plate is checked;
    // maker and date may stay empty.
    bool ValidateInput() override
    {
        auto *f = qobject_cast<TTestFahrzeug *>(EditCopy());
        // A copy of another type, or none at all, passes, since there is no plate to look at.
        // Trimming makes a plate of blanks count as empty.
        if (!f || !f->Kennzeichen().trimmed().isEmpty())
            return true;
        TMessageWindow msg;
        msg.AddLine(QString::fromUtf16(InputErrorHeader));
        // The field name fills the placeholder of the message, so it should match the label the
        // user sees in the form.
        msg.AddBulletFmt(QString::fromUtf16(MsgFieldEmpty), { u"Kennzeichen"_s });
        msg.ShowError();
        return false;
    }
    TcxTITextEdit *edtKennzeichen;
    TcxTITextEdit *edtHersteller;
    TcxTIDateEdit *edtErstzulassung;
};

// The vehicle list as the master-data lists are built.
class TTestFahrzeugListDialog : public TfrmCustomListDialog
{
    Q_OBJECT
public:
    // Sets up columns and the three handlers through which the list view's insert, edit and delete
    // reach this dialog. The handlers capture this, so they are valid only as long as the dialog
    // lives.
    explicit TTestFahrzeugListDialog(QWidget *owner = nullptr)
        : TfrmCustomListDialog(owner)
    {
        setWindowTitle(u"Fahrzeuge"_s);
        vlvList->AddColumn(u"Kennzeichen"_s, u"Kennzeichen"_s, 110);
        vlvList->AddColumn(u"Hersteller"_s, u"Hersteller"_s, 160);
        vlvList->AddColumn(u"Erstzulassung"_s, u"Erstzulassung"_s, 100, lckDate);
        // The tests address rows by position and rely on this order. A new MSP-Ö 55 lands at row
        // 1, which pushes WÜ-LZ 100 from row 2 to row 3.
        vlvList->Model()->SetSort(0, Qt::AscendingOrder);
        // Runs the edit dialog on a fresh object. On OK the object is stored and then shown; on
        // cancel neither table nor list has heard of it.
        vlvList->OnItemInsert = [this](TtiVTListView *list) {
            auto *f = new TTestFahrzeug;
            f->SetObjectState(posCreate); // a new object, to be inserted
            if (TfrmCustomDialog::Execute<TTestFahrzeugDialog>(f, false)) {
                // Saving before AddObject means that the list gets a row which already exists in
                // the table.
                f->Save();
                list->AddObject(f);
            } else {
                // After a cancel nobody else holds the object, so it has to be freed here.
                delete f;
            }
        };
        // Serves both edit and view: ReadOnly() of the list is passed on, so a read-only list
        // opens the edit dialog read-only too.
        vlvList->OnItemEdit = [this](TtiVTListView *, TPerObjAbs *obj) {
            // Counted before the dialog opens, so a cancelled edit or a mere view counts as well.
            ++Edits;
            if (TfrmCustomDialog::Execute<TTestFahrzeugDialog>(obj, ReadOnly()))
                obj->Save();
        };
        // Only counts the call and removes nothing, which lets a test see whether the list view's
        // own delete was reached.
        vlvList->OnItemDelete = [this](TtiVTListView *, TPerObjAbs *) { ++OwnDeletes; };
    }
    int Edits = 0;
    int OwnDeletes = 0;

protected:
    // Names the storage section and the header text; two tests depend on these exact strings.
    void FormCreate() override
    {
        // The name becomes the section of the window state file in which the column widths are
        // kept; ColumnWidthsAreKeptForAllButTheLastColumn reads it back.
        StorePlacementIn(u"TestFahrzeugListe"_s);
        SetHeaderText(u"Fahrzeuge hinzufügen, bearbeiten oder löschen..."_s);
    }
};

// A list with the letter filter and a single column. The one column matters: it is also the last
// one, so this dialog has no width to store.
class TTestFahrzeugFilteredDialog : public TfrmCustomFilteredListDialog
{
    Q_OBJECT
public:
    explicit TTestFahrzeugFilteredDialog(QWidget *owner = nullptr)
        : TfrmCustomFilteredListDialog(owner)
    {
        vlvList->AddColumn(u"Kennzeichen"_s, u"Kennzeichen"_s, 110);
        vlvList->Model()->SetSort(0, Qt::AscendingOrder);
    }
};

// Chooses one vehicle from a list. No sort order is set, so its test picks objects by their place
// in the list and not by row.
class TTestFahrzeugSelection : public TfrmCustomSelectionDialog
{
    Q_OBJECT
public:
    explicit TTestFahrzeugSelection(QWidget *owner = nullptr)
        : TfrmCustomSelectionDialog(owner)
    {
        vlvList->AddColumn(u"Kennzeichen"_s, u"Kennzeichen"_s, 110);
    }
};

// The plain base list with two columns, unsorted, for deleting the focused row and for keeping
// column widths under its own section.
class TTestFahrzeugBaseList : public TfrmBaseListDialog
{
    Q_OBJECT
public:
    explicit TTestFahrzeugBaseList(QWidget *owner = nullptr)
        : TfrmBaseListDialog(owner)
    {
        vlvList->AddColumn(u"Kennzeichen"_s, u"Kennzeichen"_s, 110);
        vlvList->AddColumn(u"Hersteller"_s, u"Hersteller"_s, 160);
    }

protected:
    void FormCreate() override { StorePlacementIn(u"TestBasisListe"_s); }
};

// Gives the tests three vehicles whose plates start with different letters, K, S and W, so that
// one letter of the filter stands for one row.
class ListDialogs : public FahrzeugDatabase
{
protected:
    // The base is set up before the inserts, because they write into its database.
    void SetUp() override
    {
        FahrzeugDatabase::SetUp();
        InsertFahrzeug(u"WÜ-LZ 100"_s, u"Volkswagen"_s, EncodeDate(2019, 3, 1));
        InsertFahrzeug(u"KT-FS 7"_s, u"Mercedes-Benz"_s, EncodeDate(2021, 2, 28));
        // 2024 is a leap year, so 29 February is a valid date here; the row before it ends on the
        // 28th of a common year.
        InsertFahrzeug(u"SW-A 2024"_s, u"BMW"_s, EncodeDate(2024, 2, 29));
    }
    // Starts unread. The dialogs load it when they open; a test that touches Items() beforehand
    // has to call Read() first.
    TTestFahrzeugList list;
};

namespace {

// Gives nullptr when the dialog is of another class. Callbacks that meet two kinds of dialog use
// this to tell them apart; D needs Q_OBJECT for the cast to work.
template <class D> D *as(QDialog &d)
{
    return qobject_cast<D *>(&d);
}

} // namespace

TEST_F(ListDialogs, DemonstrationRendersAListOfARealTable)
{
    // Kept in the build folder for a look at it.
    const QString png = QStringLiteral(LENZORA_BINARY_DIR "/Fahrzeugliste.png");
    // A picture left by an earlier run would otherwise satisfy the exists() check even if nothing
    // was saved this time.
    QFile::remove(png);
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto *dlg = as<TTestFahrzeugListDialog>(d);
        ASSERT_NE(dlg, nullptr);
        // The same size is expected of the saved picture further down. grab() multiplies by the
        // device pixel ratio, so the comparison holds at a ratio of 1.
        dlg->resize(528, 389);
        QCoreApplication::processEvents();
        // The edit action is enabled only with a row to work on, so one is focused before the
        // check.
        dlg->vlvList->SetFocusedObject(dlg->vlvList->ObjectAt(1));
        QCoreApplication::processEvents(); // the coalesced action update
        EXPECT_TRUE(dlg->actEditItem->isEnabled());
        ASSERT_TRUE(dlg->grab().save(png));
        dlg->btnCancel->click();
    });
    // Cancel makes Execute return false; the picture was taken before that, while the dialog was
    // still open.
    EXPECT_FALSE(TfrmCustomDialog::Execute<TTestFahrzeugListDialog>(&list, false));

    const QFileInfo info(png);
    ASSERT_TRUE(info.exists());
    EXPECT_GT(info.size(), 0);
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(528, 389));
    // Samples every seventh pixel in both directions, 76 columns by 56 rows or 4256 points, which
    // is enough to count colours without reading the whole picture.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 3); // header, list, bands and text: not a blank picture
}

// Adds one row, edits another and deletes a third in a single session, then checks the table: 3 +
// 1 - 1 = 3 rows.
TEST_F(ListDialogs, AddEditAndDeleteRowsOfARealTable)
{
    TQuestionAnswers answers([](const MessageRequest &) { return mrYes; });
    // The callback is entered again while it is still running: triggering add or edit opens the
    // inner dialog, which is served by the first branch, and then control returns to the list.
    ScopedModalPresenter presenter([&](QDialog &d) {
        if (auto *edit = as<TTestFahrzeugDialog>(d)) {
            // An empty plate means a new vehicle. An edited one keeps its plate, so KT-FS 7 can
            // still be found by it afterwards.
            if (edit->edtKennzeichen->Text().isEmpty())
                TypeInto(edit->edtKennzeichen, u"MSP-Ö 55"_s);
            TypeInto(edit->edtHersteller, u"Škoda"_s);
            edit->btnOk->click();
            return;
        }
        auto *dlg = as<TTestFahrzeugListDialog>(d);
        EXPECT_EQ(dlg->lblHeaderText->FullText(), u"Fahrzeuge hinzufügen, bearbeiten oder löschen..."_s);
        EXPECT_EQ(dlg->vlvList->RowCount(), 3);

        dlg->actAddItem->trigger();
        EXPECT_EQ(dlg->vlvList->RowCount(), 4);
        // The new row takes the focus although sorting puts it at row 1 and not at the end.
        EXPECT_EQ(qobject_cast<TTestFahrzeug *>(dlg->vlvList->FocusedObject())->Kennzeichen(), u"MSP-Ö 55"_s);

        dlg->vlvList->SetFocusedObject(dlg->vlvList->ObjectAt(0)); // KT-FS 7
        // Action states are refreshed with a delay after a focus change. Without this call the
        // action could still be disabled, and triggering a disabled action does nothing.
        dlg->ActionList->UpdateActions();
        dlg->actEditItem->trigger();
        EXPECT_EQ(dlg->Edits, 1);

        // With four rows the sorted order is KT, MSP, SW, WÜ, so index 3 is the last row.
        dlg->vlvList->SetFocusedObject(dlg->vlvList->ObjectAt(3)); // WÜ-LZ 100
        dlg->ActionList->UpdateActions();
        dlg->actDeleteItem->trigger();
        EXPECT_EQ(dlg->vlvList->RowCount(), 3);
        dlg->btnCancel->click();
    });
    TfrmCustomDialog::Execute<TTestFahrzeugListDialog>(&list, false);

    EXPECT_EQ(Count(u"TESTFAHRZEUG"_s), 3);
    EXPECT_EQ(
        Scalar(u"select HERSTELLER from TESTFAHRZEUG where KENNZEICHEN = :P1"_s, u"MSP-Ö 55"_s), u"Škoda"_s);
    // The edit reached the table as well; this row was inserted as Mercedes-Benz.
    EXPECT_EQ(
        Scalar(u"select HERSTELLER from TESTFAHRZEUG where KENNZEICHEN = :P1"_s, u"KT-FS 7"_s), u"Škoda"_s);
    EXPECT_EQ(Scalar(u"select count(*) from TESTFAHRZEUG where KENNZEICHEN = :P1"_s, u"WÜ-LZ 100"_s), u"0"_s);
    // Only the delete asks; adding and editing raise no question. The assertion also guards the
    // access to element 0.
    ASSERT_EQ(answers.Requests().size(), 1);
    EXPECT_EQ(answers.Requests()[0].Text, u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?"_s);
}

// A no must stop the delete before any row, object or handler is touched.
TEST_F(ListDialogs, DecliningADeleteDeletesNothing)
{
    TQuestionAnswers answers([](const MessageRequest &) { return mrNo; });
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto *dlg = as<TTestFahrzeugListDialog>(d);
        // Selecting all three rows brings up the plural question with the number in it, which is
        // checked below.
        dlg->vlvList->Tree()->selectAll();
        dlg->ActionList->UpdateActions();
        dlg->actDeleteItem->trigger();
        EXPECT_EQ(dlg->OwnDeletes, 0); // the list view's own delete does not run after a no
        EXPECT_EQ(dlg->vlvList->RowCount(), 3);
        dlg->btnCancel->click();
    });
    TfrmCustomDialog::Execute<TTestFahrzeugListDialog>(&list, false);
    ASSERT_EQ(answers.Requests().size(), 1);
    EXPECT_EQ(answers.Requests()[0].Text, u"Sind Sie sicher, dass Sie die 3 Einträge löschen wollen?"_s);
    EXPECT_EQ(Count(u"TESTFAHRZEUG"_s), 3);
}

// One of three selected vehicles cannot be deleted, and all three must survive in view and table.
TEST_F(ListDialogs, AFailedDeleteLeavesTheRowAndShowsTheError)
{
    // A separate list is read to get at an OID, so the fixture's list stays unread until the
    // dialog loads it.
    TTestFahrzeugList probe;
    probe.Read();
    // A trip now refers to this vehicle, which makes the database refuse its deletion.
    InsertFahrt(probe.Items(0)->OIDAsString());
    TQuestionAnswers answers([](const MessageRequest &) { return mrYes; });
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto *dlg = as<TTestFahrzeugListDialog>(d);
        dlg->vlvList->Tree()->selectAll();
        dlg->ActionList->UpdateActions();
        dlg->actDeleteItem->trigger();
        EXPECT_EQ(dlg->vlvList->RowCount(), 3);
        dlg->btnCancel->click();
    });
    TfrmCustomDialog::Execute<TTestFahrzeugListDialog>(&list, false);
    // The first message is the question, the second the error that follows the yes.
    ASSERT_EQ(answers.Requests().size(), 2);
    EXPECT_EQ(answers.Requests()[1].Icon, mtError);
    EXPECT_EQ(Count(u"TESTFAHRZEUG"_s), 3);
}

// Checks both levels: the list swaps its actions for the view, and the dialog opened from it
// accepts no input.
TEST_F(ListDialogs, ReadOnlyOffersTheViewAndADoubleClickOpensIt)
{
    int editDialogs = 0;
    ScopedModalPresenter presenter([&](QDialog &d) {
        if (auto *edit = as<TTestFahrzeugDialog>(d)) {
            ++editDialogs;
            // isHidden() asks whether the button itself was hidden, independent of whether its
            // parents are on screen.
            EXPECT_TRUE(edit->btnOk->isHidden());
            EXPECT_TRUE(edit->edtKennzeichen->ReadOnly());
            edit->btnCancel->click();
            return;
        }
        auto *dlg = as<TTestFahrzeugListDialog>(d);
        EXPECT_TRUE(dlg->actViewItem->isVisible());
        EXPECT_FALSE(dlg->actAddItem->isVisible());
        EXPECT_FALSE(dlg->actEditItem->isVisible());
        EXPECT_FALSE(dlg->actDeleteItem->isVisible());
        // The layout has to be settled before visualRect() gives usable click positions.
        QCoreApplication::processEvents();
        QTreeView *tree = dlg->vlvList->Tree();
        const QPoint row2 = tree->visualRect(dlg->vlvList->Model()->index(2, 0)).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row2); // the first click focuses the row
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, row2);
        EXPECT_EQ(editDialogs, 1);
        // Three pixels above the lower edge of the viewport, with only three rows in the list, is
        // empty space.
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, QPoint(5, tree->viewport()->height() - 3));
        EXPECT_EQ(editDialogs, 1); // below the rows: nothing
        dlg->btnCancel->click();
    });
    TfrmCustomDialog::Execute<TTestFahrzeugListDialog>(&list, true);
    EXPECT_EQ(Count(u"TESTFAHRZEUG"_s), 3);
}

// Opening the dialog is enough to store a change made outside it.
TEST_F(ListDialogs, ADirtyListIsSavedBeforeItIsShown)
{
    // Items(0) exists only after the read, and a change needs a loaded object to make the list
    // dirty.
    list.Read();
    list.Items(0)->SetHersteller(u"Geändert"_s);
    // The dialog is closed at once and not confirmed, so the save cannot come from an OK.
    ScopedModalPresenter presenter([](QDialog &d) { d.close(); });
    TfrmCustomDialog::Execute<TTestFahrzeugListDialog>(&list, false);
    EXPECT_EQ(Scalar(u"select count(*) from TESTFAHRZEUG where HERSTELLER = :P1"_s, u"Geändert"_s), u"1"_s);
}

// Covers one round trip: widths set in the first dialog are written to the file and are back in
// the second. The last column is left out of it.
TEST_F(ListDialogs, ColumnWidthsAreKeptForAllButTheLastColumn)
{
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto *dlg = as<TTestFahrzeugListDialog>(d);
        // Three columns give two names, numbered from zero with two digits. WidthC02 would be the
        // last column and is missing.
        EXPECT_EQ(dlg->FormStorage->StoredValueNames(), (QStringList { u"WidthC00"_s, u"WidthC01"_s }));
        dlg->vlvList->SetColumnWidth(0, 141);
        dlg->vlvList->SetColumnWidth(1, 99);
        d.close();
    });
    TfrmCustomDialog::Execute<TTestFahrzeugListDialog>(&list, false);
    // Carries out pending deleteLater() calls, so that a dialog waiting for deletion is gone
    // before the file is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const TIniFile ini(GetWindowStateFileName());
    EXPECT_EQ(ini.ReadString(u"TestFahrzeugListe"_s, u"WidthC00"_s, {}), u"141"_s);
    EXPECT_EQ(ini.ReadString(u"TestFahrzeugListe"_s, u"WidthC01"_s, {}), u"99"_s);
    EXPECT_FALSE(ini.ValueExists(u"TestFahrzeugListe"_s, u"WidthC02"_s));
    EXPECT_TRUE(ini.ValueExists(u"TestFahrzeugListe"_s, u"FormVersion"_s));

    // A new dialog is built by the second Execute, so these widths can only come from the stored
    // values.
    ScopedModalPresenter again([&](QDialog &d) {
        auto *dlg = as<TTestFahrzeugListDialog>(d);
        EXPECT_EQ(dlg->vlvList->ColumnWidth(0), 141);
        EXPECT_EQ(dlg->vlvList->ColumnWidth(1), 99);
        d.close();
    });
    TfrmCustomDialog::Execute<TTestFahrzeugListDialog>(&list, false);

    // Create builds the dialog without showing it; the pointer has to free it.
    std::unique_ptr<TTestFahrzeugFilteredDialog> oneColumn(
        TfrmCustomDialog::Create<TTestFahrzeugFilteredDialog>());
    EXPECT_TRUE(oneColumn->FormStorage->StoredValueNames().isEmpty());
}

// Follows the focus through the filter: it stays while its row is shown and is dropped once the
// row is filtered out.
TEST_F(ListDialogs, TheFilteredListShowsTheLettersOfItsRows)
{
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto *dlg = as<TTestFahrzeugFilteredDialog>(d);
        TVLVLetterFilterManager *filter = dlg->LetterFilter();
        EXPECT_EQ(filter->SelectedLetter(), QChar(AllLettersTag));
        // the letters stand between header and list
        const auto top = [&d](const QWidget *w) { return w->mapTo(&d, QPoint()).y(); };
        EXPECT_LT(top(dlg->lblHeaderText), top(dlg->tbLettersFilter));
        EXPECT_LT(top(dlg->tbLettersFilter), top(dlg->vlvList));
        EXPECT_TRUE(filter->LetterButton(u'K')->isVisible());
        // BMW is among the makers, but no plate starts with B, so that letter is not offered.
        EXPECT_FALSE(filter->LetterButton(u'B')->isVisible());
        dlg->vlvList->SetFocusedObject(dlg->vlvList->ObjectAt(2));
        // Row numbers change under the filter; the OID identifies the vehicle regardless: WÜ-LZ
        // 100 is row 2 here and row 0 under W.
        const QString focused = dlg->vlvList->FocusedOID();
        filter->LetterButton(u'W')->trigger();
        EXPECT_EQ(dlg->vlvList->RowCount(), 1);
        EXPECT_EQ(dlg->vlvList->FocusedOID(), focused); // still shown: still focused
        filter->LetterButton(u'K')->trigger();
        // The focus is cleared and does not move on to KT-FS 7, the one row left.
        EXPECT_EQ(dlg->vlvList->FocusedObject(), nullptr);
        d.close();
    });
    TfrmCustomDialog::Execute<TTestFahrzeugFilteredDialog>(&list, false);
}

// The variable passed to SelectItem is both the starting choice and the result; a cancel must
// leave it as it was.
TEST_F(ListDialogs, SelectionReturnsTheFocusedObjectOnlyOnOk)
{
    // Read beforehand, because the test compares object pointers and needs them before the first
    // dialog opens.
    list.Read();
    TPerObjAbs *selected = list.Items(2);
    {
        // The inner block ends this presenter before the next one is set up.
        ScopedModalPresenter cancel(
            [](QDialog &d) { qobject_cast<TfrmCustomDialog *>(&d)->btnCancel->click(); });
        EXPECT_FALSE(TfrmCustomSelectionDialog::SelectItem<TTestFahrzeugSelection>(&list, selected));
        EXPECT_EQ(selected, list.Items(2));
    }
    {
        ScopedModalPresenter ok([&](QDialog &d) {
            auto *dlg = as<TTestFahrzeugSelection>(d);
            EXPECT_TRUE(dlg->ReadOnly());
            // The focused row decides the result. The double click lands on no row at all, so it
            // serves purely as the OK.
            dlg->vlvList->SetFocusedObject(list.Items(1));
            // A double click anywhere, here below the rows, chooses.
            QTest::mouseDClick(dlg->vlvList->Tree()->viewport(), Qt::LeftButton, {},
                QPoint(5, dlg->vlvList->Tree()->viewport()->height() - 3));
        });
        EXPECT_TRUE(TfrmCustomSelectionDialog::SelectItem<TTestFahrzeugSelection>(&list, selected));
        EXPECT_EQ(selected, list.Items(1));
    }
}

TEST_F(ListDialogs, TheBaseListDeletesTheFocusedRowAndKeepsItsLayout)
{
    TQuestionAnswers answers([](const MessageRequest &) { return mrYes; });
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto *dlg = as<TTestFahrzeugBaseList>(d);
        EXPECT_EQ(dlg->btnCancel->text(), u"&Schließen"_s);
        dlg->DeleteFocusedItem(); // no focused row: nothing
        EXPECT_TRUE(answers.Requests().isEmpty());
        // This list is unsorted, so the test does not care which vehicle goes and checks only the
        // number left, 3 - 1 = 2.
        dlg->vlvList->SetFocusedObject(dlg->vlvList->ObjectAt(0));
        dlg->DeleteFocusedItem();
        EXPECT_EQ(dlg->vlvList->RowCount(), 2);
        dlg->vlvList->SetColumnWidth(1, 177);
        d.close();
    });
    TfrmCustomDialog::Execute<TTestFahrzeugBaseList>(&list, false);
    // As with the column widths above, a dialog waiting for deletion has to go before the file is
    // opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Count(u"TESTFAHRZEUG"_s), 2);
    const TIniFile ini(GetWindowStateFileName());
    // Column 1 is the last of two and is stored all the same, unlike in TfrmCustomListDialog; the
    // names also carry the prefix Base_.
    EXPECT_EQ(ini.ReadInteger(u"TestBasisListe"_s, u"Base_WidthC01"_s, 0), 177);
}

// Marks and unmarks in-memory customers; no table is involved.
TEST(SimpleListDialogs, MarkAndUnmarkAllRows)
{
    TPerObjList list;
    for (const auto &name : { u"Herr Keller"_s, u"Frau Ünal"_s }) {
        auto *k = new TTestKunde;
        k->SetName(name);
        list.Add(k);
    }
    // Created after the list and therefore destroyed before it, so the view does not outlive the
    // objects it shows.
    std::unique_ptr<TfrmCustomSimpleListDialog> dlg(TfrmCustomDialog::Create<TfrmCustomSimpleListDialog>());
    dlg->vlvList->AddColumn(u"Name"_s, u"Name"_s, 200);
    dlg->vlvList->SetData(&list);
    EXPECT_FALSE(dlg->HasCheckedItems());
    dlg->ActionList->UpdateActions();
    EXPECT_TRUE(dlg->actMarkAllListItems->isEnabled());
    dlg->actMarkAllListItems->trigger();
    EXPECT_TRUE(dlg->HasCheckedItems());
    EXPECT_EQ(dlg->vlvList->CheckedObjects().size(), 2);
    dlg->actUnmarkAllListItems->trigger();
    EXPECT_FALSE(dlg->HasCheckedItems());
    // Calls the handler directly to see that the dialog hands its own menu to the list view.
    EXPECT_EQ(dlg->vlvList->OnGetPopupMenu(dlg->vlvList), dlg->tbPopupMenu);

    // Without data there is nothing to mark, so the action must go grey.
    dlg->vlvList->SetData(nullptr);
    dlg->ActionList->UpdateActions();
    EXPECT_FALSE(dlg->actMarkAllListItems->isEnabled());
}

// An action is offered only while it would change something, so both are enabled with one item
// checked and one not.
TEST(SimpleListDialogs, CheckListActionsFollowTheChecks)
{
    std::unique_ptr<TfrmCustomAuswahlDialog> dlg(TfrmCustomDialog::Create<TfrmCustomAuswahlDialog>());
    dlg->clbAuswahl->AddItem(u"Ausbildungsvertrag"_s);
    dlg->clbAuswahl->AddItem(u"Ausbildungsbescheinigung"_s, true);
    dlg->ActionList->UpdateActions();
    EXPECT_TRUE(dlg->actMarkAllLBItems->isEnabled());
    EXPECT_TRUE(dlg->actUnmarkAllLBItems->isEnabled());
    dlg->actMarkAllLBItems->trigger();
    dlg->ActionList->UpdateActions();
    // Both items are checked by now, which leaves nothing to mark.
    EXPECT_FALSE(dlg->actMarkAllLBItems->isEnabled());
    dlg->actUnmarkAllLBItems->trigger();
    dlg->ActionList->UpdateActions();
    EXPECT_FALSE(dlg->actUnmarkAllLBItems->isEnabled());
    // Item 1 was added as checked, so its being clear shows that unmarking also covers the initial
    // state.
    EXPECT_FALSE(dlg->clbAuswahl->Checked(1));
}

#include "ListDialogsTest.moc"

// Lists stay loaded between dialogs; a store at another workstation (the fixture's own
// connection) advances the table's counter, and the next dialog reads the list again.
TEST_F(ListDialogs, AKeptListIsReadAgainWhenAnotherWorkstationChangedItsTable)
{
    // With this option off, lists are read again regardless, and the pointer comparison below
    // would have no meaning.
    ASSERT_TRUE(GetOptions().KeepListsLoaded);
    // Inserts by plain SQL, past the list object, so the list can learn of it only through the
    // table's counter.
    const auto elsewhere = [this](const QString &oid, const QString &kennzeichen) {
        Exec(u"insert into FAHRZEUG (OID, BEZEICHNUNG, KENNZEICHEN) values (:P1, 'Golf', :P2)"_s,
            { oid, kennzeichen });
    };
    elsewhere(u"DEF0000000000A01"_s, u"WÜ-A 1"_s);
    TFahrzeugList fahrzeuge;
    QStringList shown;
    // Serves all four dialogs of this test. Clearing first keeps the rows of one dialog out of the
    // next result.
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto *dlg = as<TTestFahrzeugListDialog>(d);
        shown.clear();
        for (int row = 0; row < dlg->vlvList->RowCount(); ++row)
            shown << qobject_cast<TFahrzeug *>(dlg->vlvList->ObjectAt(row))->Kennzeichen();
        d.close();
    });

    TfrmCustomDialog::Execute<TTestFahrzeugListDialog>(&fahrzeuge, true);
    EXPECT_EQ(shown, QStringList { u"WÜ-A 1"_s });
    ASSERT_EQ(fahrzeuge.Count(), 1);
    // A new read would create new objects, so the same pointer after the second dialog shows that
    // none took place.
    const TPerObjAbs *kept = fahrzeuge.Items(0);

    TfrmCustomDialog::Execute<TTestFahrzeugListDialog>(&fahrzeuge, true);
    EXPECT_EQ(fahrzeuge.Items(0), kept) << "an unchanged table is not read again";

    elsewhere(u"DEF0000000000A02"_s, u"KT-B 2"_s);
    EXPECT_TRUE(fahrzeuge.TableChangedSinceRead());
    TfrmCustomDialog::Execute<TTestFahrzeugListDialog>(&fahrzeuge, true);
    // The later row comes first because the dialog sorts by plate.
    EXPECT_EQ(shown, (QStringList { u"KT-B 2"_s, u"WÜ-A 1"_s }));
    EXPECT_FALSE(fahrzeuge.TableChangedSinceRead());

    // A deletion has to advance the counter too, or the vanished vehicle would still be listed.
    Exec(u"delete from FAHRZEUG where OID = :P1"_s, { u"DEF0000000000A01"_s });
    TfrmCustomDialog::Execute<TTestFahrzeugListDialog>(&fahrzeuge, true);
    EXPECT_EQ(shown, QStringList { u"KT-B 2"_s });
}
