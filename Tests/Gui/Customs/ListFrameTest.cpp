/*
 * Tests the embeddable list frame on four real vehicles: showing, deleting, viewing, and reading
 * the list again. SetDataObject connects the list to the frame and loads it where needed; the
 * actions then work on the selected or focused row, and the tests compare view, list and table.
 * Rows are sorted by plate, KT-Z 9, MSP-X 1, SW-L 400, WÜ-AB 12, while oids keeps the order of
 * insertion, so the same index means different vehicles in the two.
 */
#include "Core/u_Options.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "GuiTestSupport.h"
#include "Platform/Widgets/u_MessageWindow.h"
#include "QuestionDefaults.h"
#include "TestFahrzeug.h"

#include <QTreeView>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class ListFrame : public FahrzeugDatabase
{
protected:
    // Columns, sorting and the edit handler are in place before the data arrives. The frame is
    // made writable last, so the tests start with add, edit and delete available.
    void SetUp() override
    {
        FahrzeugDatabase::SetUp();
        for (const auto &k : { u"WÜ-AB 12"_s, u"KT-Z 9"_s, u"SW-L 400"_s, u"MSP-X 1"_s })
            oids << InsertFahrzeug(k);
        frame.reset(TfmCustomModule::Create<TfmCustomListFrame>());
        frame->vlvList->AddColumn(u"Kennzeichen"_s, u"Kennzeichen"_s, 120);
        frame->vlvList->Model()->SetSort(0, Qt::AscendingOrder);
        // Records the object in place of opening a dialog, so that a test can see which row was
        // meant.
        frame->vlvList->OnItemEdit = [this](TtiVTListView *, TPerObjAbs *obj) { edited << obj; };
        frame->SetDataObject(&list);
        frame->SetReadOnly(false);
    }
    void TearDown() override
    {
        // The frame goes first, while the list it shows and the database are still there; as a
        // member it would otherwise outlive the base's TearDown.
        frame.reset();
        FahrzeugDatabase::TearDown();
    }
    // Selects rows by their place in the view, replacing any earlier selection. The ranges are
    // collected first because rows such as 0, 1 and 3 are not adjacent.
    void selectRows(std::initializer_list<int> rows)
    {
        QItemSelection selection;
        for (int row : rows)
            selection.select(frame->vlvList->Model()->index(row, 0), frame->vlvList->Model()->index(row, 0));
        frame->vlvList->Tree()->selectionModel()->select(
            selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Delete is enabled by the selection, so the actions are brought up to date before a test
        // runs one.
        frame->UpdateActions();
    }

    // In order of insertion: oids[1] is KT-Z 9, which the view shows at row 0.
    QStringList oids;
    TTestFahrzeugList list;
    std::unique_ptr<TfmCustomListFrame> frame;
    QList<TPerObjAbs *> edited;
};

TEST_F(ListFrame, ShowsTheListReadFromTheDatabase)
{
    EXPECT_EQ(list.ObjectState(), posClean);
    ASSERT_EQ(frame->vlvList->RowCount(), 4);
    EXPECT_EQ(frame->vlvList->Model()->CellText(frame->vlvList->ObjectAt(0), 0), u"KT-Z 9"_s);
    frame->UpdateActions();
    EXPECT_TRUE(frame->actAddListItem->isEnabled());
    EXPECT_FALSE(frame->actDeleteListItem->isEnabled()); // nothing selected
    EXPECT_FALSE(frame->actPrintPreview->isVisible());
    bool deleted = false;
    // With no selection the call returns without deleting and leaves the flag false.
    frame->DeleteSelectedItems(deleted);
    EXPECT_FALSE(deleted);
}

// Runs the same delete twice, refused and then confirmed. The selection is made only once, so it
// has to survive the no.
TEST_F(ListFrame, DeletingSeveralRowsAsksOnceAndDeletesThemInOneRun)
{
    int changed = 0;
    frame->OnListChanged = [&](TfmCustomListFrame *) { ++changed; };
    // These are KT-Z 9, MSP-X 1 and WÜ-AB 12; SW-L 400 at row 2 remains.
    selectRows({ 0, 1, 3 });

    TQuestionAnswers no([](const MessageRequest &) { return mrNo; });
    frame->actDeleteListItem->Execute();
    ASSERT_EQ(no.Requests().size(), 1);
    EXPECT_EQ(no.Requests()[0].Text, u"Sind Sie sicher, dass Sie die 3 Einträge löschen wollen?"_s);
    EXPECT_EQ(no.Requests()[0].Icon, mtConfirmation);
    EXPECT_EQ(Count(u"TESTFAHRZEUG"_s), 4);
    EXPECT_EQ(changed, 0);

    TQuestionAnswers yes([](const MessageRequest &) { return mrYes; });
    frame->actDeleteListItem->Execute();
    EXPECT_EQ(Count(u"TESTFAHRZEUG"_s), 1);
    EXPECT_EQ(Scalar(u"select KENNZEICHEN from TESTFAHRZEUG"_s), u"SW-L 400"_s);
    EXPECT_EQ(frame->vlvList->RowCount(), 1);
    EXPECT_EQ(list.Count(), 1);
    // One notice for the whole run, not one for each of the three rows.
    EXPECT_EQ(changed, 1);
}

TEST_F(ListFrame, OneRowAsksTheSingleQuestion)
{
    selectRows({ 2 });
    TQuestionAnswers yes([](const MessageRequest &) { return mrYes; });
    frame->actDeleteListItem->Execute();
    ASSERT_EQ(yes.Requests().size(), 1);
    EXPECT_EQ(yes.Requests()[0].Text, u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?"_s);
    EXPECT_EQ(Count(u"TESTFAHRZEUG"_s), 3);
}

// Row 0 is in use and row 1 is not, yet both must stay, because they are deleted in one run.
TEST_F(ListFrame, AFailedDeleteKeepsTheRowsAndShowsTheError)
{
    InsertFahrt(oids[1]); // "KT-Z 9" is in use
    selectRows({ 0, 1 });
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    frame->actDeleteListItem->Execute();
    ASSERT_EQ(messages.Requests().size(), 2);
    EXPECT_EQ(messages.Requests()[1].Icon, mtError);
    EXPECT_EQ(Count(u"TESTFAHRZEUG"_s), 4); // one run: nothing deleted
    EXPECT_EQ(frame->vlvList->RowCount(), 4);
    // The objects were marked for deletion on the way. They have to be clean again, or the next
    // save would try once more.
    for (TPerObjAbs *obj : list.ItemList())
        EXPECT_EQ(obj->ObjectState(), posClean);
    list.Save(); // a later save deletes nothing behind the user's back
    EXPECT_EQ(Count(u"TESTFAHRZEUG"_s), 4);
}

TEST_F(ListFrame, ReadOnlyOffersTheViewInPlaceOfAddEditAndDelete)
{
    frame->SetReadOnly(true);
    EXPECT_TRUE(frame->actViewListItem->isVisible());
    EXPECT_FALSE(frame->actAddListItem->isVisible());
    EXPECT_FALSE(frame->actEditListItem->isVisible());
    EXPECT_FALSE(frame->actDeleteListItem->isVisible());

    // A double click on the focused row opens the view, never the edit.
    frame->vlvList->SetFocusedObject(frame->vlvList->ObjectAt(1));
    // The tree needs a size and has to be shown before a click position can be worked out from a
    // row.
    frame->resize(480, 375);
    frame->show();
    QTest::mouseDClick(frame->vlvList->Tree()->viewport(), Qt::LeftButton, {},
        frame->vlvList->Tree()->visualRect(frame->vlvList->Model()->index(1, 0)).center());
    // View and edit arrive at the same handler; what differs is the frame's read-only state.
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited[0], frame->vlvList->ObjectAt(1));

    // A double click below the rows does nothing.
    QTest::mouseDClick(frame->vlvList->Tree()->viewport(), Qt::LeftButton, {},
        QPoint(10, frame->vlvList->Tree()->viewport()->height() - 2));
    EXPECT_EQ(edited.size(), 1);

    // A frame that does not offer the view shows none, even read-only.
    std::unique_ptr<TfmCustomListFrame> other(TfmCustomModule::Create<TfmCustomListFrame>());
    // Set before SetReadOnly, which would otherwise bring the view action up.
    SetActionAvailable(other->actViewListItem, false);
    other->SetReadOnly(true);
    EXPECT_FALSE(other->actViewListItem->isVisible());
}

TEST_F(ListFrame, TheOwnerCanTakeOverADoubleClick)
{
    // Setting handled stops the double click before OnItemEdit, so nothing is recorded in edited.
    frame->OnBeforeEditItem = [](TPerObjAbs *, bool &handled) { handled = true; };
    frame->vlvList->SetFocusedObject(frame->vlvList->ObjectAt(0));
    frame->show();
    QTest::mouseDClick(frame->vlvList->Tree()->viewport(), Qt::LeftButton, {},
        frame->vlvList->Tree()->visualRect(frame->vlvList->Model()->index(0, 0)).center());
    EXPECT_TRUE(edited.isEmpty());
}

TEST_F(ListFrame, ListsAreReadAgainUnlessKeptLoaded)
{
    TPerObjAbs *before = list.Items(0);
    frame->SetDataObject(&list); // kept loaded: the same objects
    EXPECT_EQ(list.Items(0), before);

    // Written straight to the table, so the list still holds four objects until it is read again.
    InsertFahrzeug(u"N-EU 1"_s);
    // The options are shared by the whole program, so the old value is put back right after the
    // call.
    GetOptions().KeepListsLoaded = false;
    frame->SetDataObject(&list);
    GetOptions().KeepListsLoaded = true;
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(frame->vlvList->RowCount(), 5);

    // A dirty list is saved before it is shown.
    list.Items(0)->SetKennzeichen(u"GEÄNDERT 1"_s);
    frame->SetDataObject(&list);
    EXPECT_EQ(
        Scalar(u"select count(*) from TESTFAHRZEUG where KENNZEICHEN = :P1"_s, u"GEÄNDERT 1"_s), u"1"_s);
    EXPECT_FALSE(list.Dirty());
}

// A read replaces the stored rows but must carry over an entry that exists only in memory, even if
// the server fails in between.
TEST_F(ListFrame, ANewEntryNotStoredYetOutlivesAFailedRead)
{
    frame->SetDataObject(nullptr); // no row may point into the list while it is read
    auto *neu = new TTestFahrzeug;
    neu->SetKennzeichen(u"NEU 1"_s);
    // Marks the entry as still to be inserted, which is how the read can tell it from rows it may
    // drop.
    neu->SetObjectState(posCreate);
    list.Add(neu);
    {
        TDatabaseOutOfReach server(DatabaseName());
        server.Cut();
        EXPECT_ANY_THROW(ReadListKeepingUnsaved(&list));
        server.Restore();
    }
    // The four stored rows are gone after the failed read, since they can be fetched again; the
    // new entry cannot.
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0), neu);
    ReadListKeepingUnsaved(&list);
    // Four rows from the table plus the kept entry, which now stands at the end at index 4.
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Items(4), neu);
    // Still to be inserted: the read has kept the entry but not stored it.
    EXPECT_EQ(neu->ObjectState(), posCreate);
}
