/*
 * Checks dialogs that offer several pages in one window, switched by tab buttons, a tree or a side
 * bar, and with them the record-bound page frame, the lookup list manager and its entry dialogs.
 * The small dialog classes register their pages in FormCreate, and the tests then drive the dialog
 * that Create or Execute builds. Tests that count built pages share one global counter and reset
 * it first. The lookup manager tests run modally: Execute blocks while a presenter callback drives
 * every dialog that opens, nested ones included. Their fixture puts lists held in memory in place
 * of the real ones, through static pointers.
 */
#include "Gui/Customs/fm_CustomDBModule.h"
#include "Gui/Customs/frm_CustomOutBarDialog.h"
#include "Gui/Customs/frm_CustomTabButtonDialog.h"
#include "Gui/Customs/frm_CustomTreePaneDialog.h"
#include "Gui/Verwaltung/fm_LkpLists.h"
#include "Gui/Verwaltung/frm_CustomDynamicItem.h"
#include "Gui/Verwaltung/frm_LkpPostleitzahl.h"
#include "Gui/Verwaltung/frm_LookupManager.h"
#include "GuiTestSupport.h"
#include "Platform/Widgets/Glyphs.h"
#include "Platform/Widgets/u_MessageWindow.h"
#include "QuestionDefaults.h"
#include "UserActions.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// Shared by all tests of the process, so a test that checks it sets it to 0 before it creates its
// dialog.
int framesCreated = 0;
}

// A page that counts its constructions, which lets a test tell a page built anew from one shown
// again.
class TTestPage : public TfmCustomModule
{
    Q_OBJECT
public:
    explicit TTestPage(QWidget *parent = nullptr)
        : TfmCustomModule(parent)
    {
        ++framesCreated;
    }
};

class TTestTabDialog : public TfrmCustomTabButtonDialog
{
    Q_OBJECT
public:
    using TfrmCustomTabButtonDialog::TfrmCustomTabButtonDialog;

protected:
    void FormCreate() override
    {
        // Position in Images is what AddModule's index refers to: "Daten" takes image 0 and
        // "Bemerkung" image 1.
        Images = { ListWorkingImages()[0], ListWorkingImages()[1] };
        // The last two numbers are height, then width: 579 and 550 end up as QSize(550, 579).
        ModuleManager->AddModule<TTestPage>(u"Daten"_s, 0, 579, 550);
        ModuleManager->AddModule<TTestPage>(u"Bemerkung"_s, 1, 300, 416);
    }
};

class TTestTreeDialog : public TfrmCustomTreePaneDialog
{
    Q_OBJECT
public:
    using TfrmCustomTreePaneDialog::TfrmCustomTreePaneDialog;

protected:
    void FormCreate() override
    {
        // AddCategory returns the index by which GetCategory finds the category again when its
        // pages are added.
        const int optionen = ModuleManager->AddCategory(u"Optionen"_s, 0);
        const int planung = ModuleManager->AddCategory(u"Planung"_s, 1);
        for (const auto &caption : { u"Allgemein"_s, u"Farben (Infos)"_s, u"Farben (Listen)"_s }) {
            auto info = std::make_unique<TModuleInfo>(FrameClassOf<TTestPage>(), caption);
            // Set before the module info is moved into the category, since info is empty after the
            // move.
            info->HeaderText = caption + u" bearbeiten..."_s;
            ModuleManager->GetCategory(optionen)->AddModuleInfo(std::move(info));
        }
        // No HeaderText here, unlike the three pages above.
        ModuleManager->GetCategory(planung)->AddModuleInfo(
            std::make_unique<TModuleInfo>(FrameClassOf<TTestPage>(), u"Tagesplan"_s));
    }
};

class TTestOutBarDialog : public TfrmCustomOutBarDialog
{
    Q_OBJECT
public:
    using TfrmCustomOutBarDialog::TfrmCustomOutBarDialog;

protected:
    void FormCreate() override
    {
        const int c = ModuleManager->AddCategory(u"Berechtigung"_s, 0);
        auto info = std::make_unique<TModuleInfo>(FrameClassOf<TTestPage>(), u"Benutzer"_s);
        info->HeaderText = u"Benutzer verwalten..."_s;
        ModuleManager->GetCategory(c)->AddModuleInfo(std::move(info));
        ModuleManager->GetCategory(c)->AddModuleInfo(
            std::make_unique<TModuleInfo>(FrameClassOf<TTestPage>(), u"Rechteprofile"_s));
    }
};

// --- tab buttons -------------------------------------------------------------------------------

TEST(TabButtonDialog, TheWorkingAreaTakesTheLargestPage)
{
    std::unique_ptr<TTestTabDialog> dlg(TfrmCustomDialog::Create<TTestTabDialog>());
    // The size is right before the dialog is ever shown: 550 by 579 from "Daten", as the 416 by
    // 300 of "Bemerkung" fit inside it.
    EXPECT_EQ(dlg->pnlWorkingArea->size(), QSize(550, 579));
    dlg->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg->pnlWorkingArea->size(), QSize(550, 579)); // also as laid out on the screen
    QStringList tabs;
    // Separators are actions too and are written as "|", so the list checks their places along
    // with the captions.
    for (QAction *a : dlg->tbTabs->actions())
        tabs << (a->isSeparator() ? u"|"_s : a->text());
    EXPECT_EQ(tabs, (QStringList { u"Daten"_s, u"|"_s, u"Bemerkung"_s, u"|"_s }));
    // Each tab shows the image of its module's index.
    EXPECT_EQ(dlg->tbTabs->actions()[0]->icon().cacheKey(), ListWorkingImages()[0].cacheKey());
    // Index 2, not 1: a separator follows each tab's action, so the second tab is the third
    // action.
    EXPECT_EQ(dlg->tbTabs->actions()[2]->icon().cacheKey(), ListWorkingImages()[1].cacheKey());
}

TEST(TabButtonDialog, SelectTabCountsButtonsFromOne)
{
    framesCreated = 0;
    std::unique_ptr<TTestTabDialog> dlg(TfrmCustomDialog::Create<TTestTabDialog>());
    // With two tabs only 1 and 2 are valid; other numbers are ignored and leave no page active.
    for (const int outOfRange : { 0, 3, -1 })
        dlg->SelectTab(outOfRange);
    EXPECT_EQ(dlg->ModuleManager->ActiveModule(), nullptr);
    dlg->SelectTab(2);
    EXPECT_EQ(dlg->ModuleManager->ActiveModule()->Caption, u"Bemerkung"_s);
    dlg->SelectTab(2); // the checked tab again: nothing new
    dlg->SelectTab(1);
    EXPECT_EQ(dlg->ModuleManager->ActiveModule()->Caption, u"Daten"_s);
    // Three valid selections after the first built just one more page: a page is built when first
    // chosen and kept, so neither the repeated 2 nor the move to 1 adds a third.
    EXPECT_EQ(framesCreated, 2);
    EXPECT_EQ(dlg->ModuleManager->ActiveModule()->Frame->parentWidget(), dlg->pnlWorkingArea);

    // Read-only on the dialog has two effects: OK disappears and the module manager, which holds
    // the pages, becomes read-only as well.
    dlg->SetReadOnly(true);
    EXPECT_TRUE(dlg->btnOk->isHidden());
    EXPECT_TRUE(dlg->ModuleManager->ReadOnly());
}

// --- tree pane ---------------------------------------------------------------------------------

TEST(TreePaneDialog, TheTreeShowsCategoriesAndTheirPages)
{
    std::unique_ptr<TTestTreeDialog> dlg(TfrmCustomDialog::Create<TTestTreeDialog>());
    ASSERT_EQ(dlg->vstNavBar->topLevelItemCount(), 2);
    QTreeWidgetItem *optionen = dlg->vstNavBar->topLevelItem(0);
    EXPECT_EQ(optionen->text(0), u"Optionen"_s);
    EXPECT_EQ(optionen->childCount(), 3);
    EXPECT_TRUE(optionen->isExpanded());
    // A category node carries no module, which is how it is told apart from a page node.
    EXPECT_EQ(TfrmCustomTreePaneDialog::NodeModule(optionen), nullptr);

    dlg->SelectModule(u"farben (listen)"_s); // no module of exactly that caption
    EXPECT_EQ(dlg->ModuleManager->ActiveModule(), nullptr);
    dlg->SelectModule(u"Farben (Listen)"_s);
    EXPECT_EQ(dlg->ModuleManager->ActiveModule()->Caption, u"Farben (Listen)"_s);
    EXPECT_EQ(dlg->lblHeaderText->FullText(), u"Farben (Listen) bearbeiten..."_s);
    EXPECT_EQ(dlg->vstNavBar->currentItem()->text(0), u"Farben (Listen)"_s);

    dlg->vstNavBar->setCurrentItem(optionen); // a category node clears the page
    // Called directly so that the result does not depend on the navigation timer.
    dlg->ShowFocusedModule();
    EXPECT_EQ(dlg->ModuleManager->ActiveModule(), nullptr);
    EXPECT_EQ(dlg->lblHeaderText->FullText(), QString());
    int size = 200;
    bool accept = true;
    // The answer comes back through accept, passed by reference: it goes in as true and must come
    // out false, which keeps the navigation bar at its width.
    dlg->NavBarCanResize(size, accept);
    EXPECT_FALSE(accept);
}

TEST(TreePaneDialog, HoldingAKeyBuildsNoPagesUntilItIsReleased)
{
    framesCreated = 0;
    // The dialog's clock in milliseconds, moved by hand. TickCount holds a reference to it, so it
    // is declared before the dialog and outlives it.
    qint64 now = 10000;
    std::unique_ptr<TTestTreeDialog> dlg(TfrmCustomDialog::Create<TTestTreeDialog>());
    dlg->TickCount = [&] { return now; };
    dlg->show();
    dlg->vstNavBar->setCurrentItem(dlg->vstNavBar->topLevelItem(0));
    // Starts on the category node, which has no page, so the counter stays at 0 until a page node
    // is shown.
    dlg->ShowFocusedModule();

    // The steps lead from "Optionen" over "Allgemein" and "Farben (Infos)" to "Farben (Listen)".
    // Each waits 300 ms, longer than the wait that suffices after the release below, so it is the
    // held key that holds the pages back.
    for (int i = 0; i < 3; ++i) { // three steps down with the key held
        QTest::keyPress(dlg->vstNavBar, Qt::Key_Down);
        now += 300;
        // The tick is called by hand, so the test need not wait for the real timer.
        dlg->NavTimerTick();
    }
    EXPECT_EQ(dlg->vstNavBar->currentItem()->text(0), u"Farben (Listen)"_s);
    EXPECT_EQ(framesCreated, 0);
    // The timer keeps running while a page is still due.
    EXPECT_TRUE(dlg->NavTimer->isActive());

    QTest::keyRelease(dlg->vstNavBar, Qt::Key_Down);
    // The key was released at 10900. At 11100, 200 ms later, it is still too early; at 11160,
    // after 260 ms, the page is built. The delay therefore lies between these two values, and a
    // change to it must stay there or move these steps.
    now += 200;
    dlg->NavTimerTick();
    EXPECT_EQ(framesCreated, 0);
    now += 60;
    dlg->NavTimerTick();
    // One page for three steps: the two passed on the way were not built.
    EXPECT_EQ(framesCreated, 1);
    EXPECT_EQ(dlg->ModuleManager->ActiveModule()->Caption, u"Farben (Listen)"_s);
    EXPECT_FALSE(dlg->NavTimer->isActive());

    // Keys other than those that move through the tree do not reach it.
    QTest::keyClick(dlg->vstNavBar, Qt::Key_T);
    // A plain Qt item view would search for an entry beginning with the typed letter and could
    // jump to "Tagesplan".
    EXPECT_EQ(dlg->vstNavBar->currentItem()->text(0), u"Farben (Listen)"_s);
    // Two steps down: first the category "Planung", then its page "Tagesplan".
    QTest::keyClick(dlg->vstNavBar, Qt::Key_Down);
    QTest::keyClick(dlg->vstNavBar, Qt::Key_Down);
    QTest::keyClick(dlg->vstNavBar, Qt::Key_Return); // Enter shows the page at once
    ASSERT_NE(dlg->ModuleManager->ActiveModule(), nullptr);
    EXPECT_EQ(dlg->ModuleManager->ActiveModule()->Caption, u"Tagesplan"_s);
}

// --- side bar ----------------------------------------------------------------------------------

TEST(OutBarDialog, ItemsShowTheirModules)
{
    std::unique_ptr<TTestOutBarDialog> dlg(TfrmCustomDialog::Create<TTestOutBarDialog>());
    ASSERT_EQ(dlg->SideBar->count(), 1);
    EXPECT_EQ(dlg->SideBar->itemText(0), u"Berechtigung"_s);
    EXPECT_EQ(dlg->btnCancel->text(), u"&Schließen"_s);
    TModuleInfo *benutzer = dlg->ModuleManager->FindModule(u"Benutzer"_s);
    // Read-only is set before the item is clicked, so the page that the click shows has to take
    // the state over from the dialog.
    dlg->SetReadOnly(true);
    dlg->ClickItem(benutzer);
    EXPECT_EQ(dlg->ModuleManager->ActiveModule(), benutzer);
    EXPECT_TRUE(benutzer->Frame->ReadOnly());
    EXPECT_EQ(dlg->lblHeaderText->FullText(), u"Benutzer verwalten..."_s);
}

// --- DB module frame ---------------------------------------------------------------------------

TEST(CustomDBModule, EditsTheRecordOfItsDialog)
{
    TTestKunde kunde;
    kunde.SetName(u"Wagner"_s);
    // Declared after the record and before the frame: destruction runs in reverse, so the frame
    // goes first and the record it edits last.
    TtiRecordDataSet dataSet;
    dataSet.SetObject(&kunde);
    dataSet.Open();
    std::unique_ptr<TfmCustomDBModule> frame(TfmCustomModule::Create<TfmCustomDBModule>());
    // Belongs to the frame as its Qt child and is deleted with it.
    auto *edit = new TcxTextEdit(frame.get());
    frame->SetDataSet(&dataSet);
    frame->BindEdit(edit, u"Name"_s);
    // Binding no editor is allowed and must leave the binding made just before intact, as the
    // following checks show.
    frame->BindEdit(nullptr, u"Name"_s);
    EXPECT_EQ(frame->GetDataObject(), &kunde);
    EXPECT_EQ(edit->Text(), u"Wagner"_s);
    TypeInto(edit, u"Wägner"_s);
    // The text travels in two stages: leaving the field puts it into the data set's field, and the
    // object is read back after Post.
    LeaveEditor(edit);
    EXPECT_EQ(dataSet.FieldValue(u"Name"_s).toString(), u"Wägner"_s);
    dataSet.Post();
    EXPECT_EQ(kunde.Name(), u"Wägner"_s);

    frame->SetReadOnly(true);
    EXPECT_TRUE(edit->ReadOnly());
}

// --- lookup manager ----------------------------------------------------------------------------

class TTestLkpName : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    // Invokable because the list hands out just the class's QMetaObject, and Qt can construct an
    // object from that only through an invokable constructor.
    Q_INVOKABLE explicit TTestLkpName(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }
    QString Caption() const override { return FName; }
    const QString &Name() const { return FName; }
    void SetName(const QString &v)
    {
        FName = v;
        // Marks the object changed on every call, even with an equal value, so test data must be
        // set clean again after it is filled.
        SetDirty(true);
    }

private:
    QString FName;
};

class TTestLkpPlz : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(QString PLZ READ PLZ WRITE SetPLZ)
    Q_PROPERTY(QString Ort READ Ort WRITE SetOrt)
public:
    Q_INVOKABLE explicit TTestLkpPlz(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }
    const QString &PLZ() const { return FPLZ; }
    void SetPLZ(const QString &v)
    {
        FPLZ = v;
        SetDirty(true);
    }
    const QString &Ort() const { return FOrt; }
    void SetOrt(const QString &v)
    {
        FOrt = v;
        SetDirty(true);
    }

private:
    QString FPLZ;
    QString FOrt;
};

// A cached list that remembers its saves instead of writing to a database.
class TTestLkpList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    explicit TTestLkpList(const QMetaObject *itemClass)
        : FItemClass(itemClass)
    {
        // The list starts out clean, so that a later Dirty() tells of changes made in the dialog.
        SetObjectState(posClean);
    }
    const QMetaObject *GetItemClass() const override { return FItemClass; }
    // Counts the call and marks the items clean, as after a real save. Without the second step
    // Dirty() would still report the changed entry after OK.
    void Save() override
    {
        ++Saves;
        for (TPerObjAbs *item : ItemList())
            item->SetObjectState(posClean);
    }
    int Saves = 0;

private:
    // Not owned: it points to a static meta object, which lives as long as the program.
    const QMetaObject *FItemClass;
};

class TTestLookupManager : public TfrmLookupManager
{
    Q_OBJECT
public:
    using TfrmLookupManager::TfrmLookupManager;
    // Static because Execute creates the dialog itself and leaves the test no instance to set them
    // on. SetUp points both at the current fixture's lists before each test.
    static inline TTestLkpList *Berufe = nullptr;
    static inline TTestLkpList *Postleitzahlen = nullptr;

protected:
    // Answers by class name with the fixture's lists. Any other class name gets null, so a test
    // that opens a further page has to supply a list for it here.
    TPerObjList *LookupList(const QString &listClassName) const override
    {
        if (listClassName == u"TLkpBerufList"_s)
            return Berufe;
        if (listClassName == u"TLkpPostleitzahlList"_s)
            return Postleitzahlen;
        return nullptr;
    }
};

class LookupManagerDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *maurer = new TTestLkpName;
        maurer->SetName(u"Maurer"_s);
        // The setters have marked the entry changed; left so, the list would count as unsaved
        // before the user did anything.
        maurer->SetObjectState(posClean);
        berufe.Add(maurer);
        auto *wue = new TTestLkpPlz;
        wue->SetPLZ(u"97070"_s);
        wue->SetOrt(u"Würzburg"_s);
        wue->SetObjectState(posClean);
        plz.Add(wue);
        TTestLookupManager::Berufe = &berufe;
        TTestLookupManager::Postleitzahlen = &plz;
    }
    TTestLkpList berufe { &TTestLkpName::staticMetaObject };
    TTestLkpList plz { &TTestLkpPlz::staticMetaObject };
};

TEST_F(LookupManagerDialog, ChangesAreAskedForWhenThePageChangesAndSavedOnOk)
{
    QList<QString> questions;
    // Records each question and answers it with No.
    TQuestionAnswers answers([&](const MessageRequest &r) {
        questions << r.Text;
        return mrNo;
    });
    // Called for each modal dialog. The entry dialog is handled first here but opens second, from
    // within the manager's part below, when the add action is triggered.
    ScopedModalPresenter presenter([&](QDialog &d) {
        if (auto *entry = qobject_cast<TfrmLkpBeruf *>(&d)) {
            TypeInto(entry->edtName, u"Bäcker"_s);
            entry->btnOk->click();
            return;
        }
        auto *dlg = qobject_cast<TTestLookupManager *>(&d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), u"Nachschlagelisten"_s);
        EXPECT_EQ(dlg->vstNavBar->topLevelItemCount(), 3);
        QCoreApplication::processEvents(); // the first page opens once the window shows
        TModuleInfo *active = dlg->ModuleManager->ActiveModule();
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->Caption, u"Beruf"_s);
        EXPECT_EQ(dlg->lblHeaderText->FullText(), u"Beruf hinzufügen, bearbeiten oder löschen..."_s);
        EXPECT_FALSE(dlg->btnTake->isEnabled());

        auto *frame = qobject_cast<TfmLkpBeruf *>(active->Frame.data());
        // Returns only after the nested entry dialog has been filled in and closed, so the new row
        // can be checked at once.
        frame->actAddListItem->trigger();
        EXPECT_EQ(frame->vlvList->RowCount(), 2);
        EXPECT_EQ(frame->vlvList->Model()->CellText(frame->vlvList->ObjectAt(0), 0), u"Bäcker"_s);
        // Gives the dialog the chance to update its buttons after the change.
        QCoreApplication::processEvents();
        EXPECT_TRUE(dlg->btnTake->isEnabled());

        dlg->vstNavBar->setCurrentItem(dlg->vstNavBar->topLevelItem(1)); // "Postleitzahl"; answered no
        // No does not discard the change: the list stays dirty and unsaved, and OK can still save
        // it.
        EXPECT_TRUE(berufe.Dirty());
        EXPECT_EQ(berufe.Saves, 0);
        dlg->btnOk->click();
    });
    // True means closed by OK; the second argument is the read-only flag.
    EXPECT_TRUE(TfrmCustomDialog::Execute<TTestLookupManager>(nullptr, false));
    // One question in all: leaving the page asked, OK saved without asking again. The size is
    // asserted first because the next check reads the first element.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], u"Es wurden Daten geändert!\nWollen Sie die Änderungen speichern?"_s);
    EXPECT_EQ(berufe.Saves, 1);
    EXPECT_EQ(plz.Saves, 0); // unchanged lists are not saved
    EXPECT_FALSE(berufe.Dirty());
}

TEST_F(LookupManagerDialog, EscapeClosesItAlsoFromThePageTree)
{
    TQuestionAnswers answers([](const MessageRequest &) { return mrNo; });
    // Kept outside the callback and checked at the end: if the tree never had the focus, Escape
    // would not have been tested from there.
    bool treeHadFocus = false;
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto *dlg = qobject_cast<TTestLookupManager *>(&d);
        ASSERT_NE(dlg, nullptr);
        // A widget has the keyboard focus only in the active window.
        dlg->activateWindow();
        dlg->vstNavBar->setFocus();
        QCoreApplication::processEvents();
        treeHadFocus = dlg->vstNavBar->hasFocus();
        QTest::keyClick(dlg->vstNavBar, Qt::Key_Escape);
        EXPECT_FALSE(dlg->isVisible());
    });
    EXPECT_FALSE(TfrmCustomDialog::Execute<TTestLookupManager>(nullptr, false));
    EXPECT_TRUE(treeHadFocus);
}

TEST_F(LookupManagerDialog, ReadOnlyShowsNeitherOkNorTakeAndOpensEntriesReadOnly)
{
    // Starts false, so the test also fails when the entry dialog does not open at all.
    bool entryReadOnly = false;
    ScopedModalPresenter presenter([&](QDialog &d) {
        if (auto *entry = qobject_cast<TfrmLkpPostleitzahl *>(&d)) {
            entryReadOnly = entry->edtPLZ->ReadOnly() && entry->btnOk->isHidden();
            // OK is hidden, so the entry is closed by cancel.
            entry->btnCancel->click();
            return;
        }
        auto *dlg = qobject_cast<TTestLookupManager *>(&d);
        EXPECT_TRUE(dlg->btnOk->isHidden());
        EXPECT_TRUE(dlg->btnTake->isHidden());
        dlg->SelectModule(u"Postleitzahl"_s);
        auto *frame
            = qobject_cast<TfmLkpPostleitzahlList *>(dlg->ModuleManager->ActiveModule()->Frame.data());
        EXPECT_TRUE(frame->actViewListItem->isVisible());
        frame->vlvList->SetFocusedObject(frame->vlvList->ObjectAt(0));
        // Brings the actions up to date with the entry just focused, as a disabled Qt action
        // ignores trigger().
        frame->UpdateActions();
        frame->actViewListItem->trigger();
        dlg->btnCancel->click();
    });
    TfrmCustomDialog::Execute<TTestLookupManager>(nullptr, true);
    EXPECT_TRUE(entryReadOnly);
}

TEST(LookupEntryDialogs, PostcodeChecks)
{
    const struct
    {
        const char *name;
        QString plz, ort;
        // The complaints expected, in their order; an empty list stands for valid input. An empty
        // postcode draws two of them, as it is missing and also outside 1000 to 99999, while 999
        // fails the range alone.
        QStringList bullets;
    } cases[] = {
        { "both empty", {}, {},
            { u"- Das Eingabefeld \"Postleitzahl\" darf nicht leer sein."_s,
                u"- Das Eingabefeld \"Postleitzahl\" muß einen Wert zwischen 1000 und 99999 haben."_s,
                u"- Das Eingabefeld \"Ort\" darf nicht leer sein."_s } },
        { "too small", u"999"_s, u"Irgendwo"_s,
            { u"- Das Eingabefeld \"Postleitzahl\" muß einen Wert zwischen 1000 und 99999 haben."_s } },
        { "valid", u"97070"_s, u"Würzburg"_s, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TTestLkpPlz item;
        item.SetPLZ(c.plz);
        item.SetOrt(c.ort);
        QStringList lines;
        TQuestionAnswers messages([&](const MessageRequest &r) {
            // Trimming drops line breaks at the ends, but split keeps the blank line within the
            // message, which the expected text contains.
            lines = r.Text.trimmed().split(u'\n');
            return mrOk;
        });
        std::unique_ptr<TfrmLkpPostleitzahl> dlg(TfrmCustomDialog::Create<TfrmLkpPostleitzahl>());
        dlg->SetDataObject(&item);
        EXPECT_EQ(dlg->ValidateInput(), c.bullets.isEmpty());
        if (c.bullets.isEmpty()) {
            EXPECT_TRUE(lines.isEmpty());
            // Valid input shows no message, so there is no text to compare.
            continue;
        }
        QStringList expected { u"Bei der Überprüfung der Eingabefelder sind Fehler aufgetreten:"_s };
        // Heading, complaints, a blank line and the closing sentence: four lines for "too small",
        // six for "both empty".
        expected << c.bullets << QString()
                 << u"Der Eintrag kann nicht in die Vorschlagsliste aufgenommen werden!"_s;
        EXPECT_EQ(lines, expected);
    }
}

TEST(LookupEntryDialogs, NamesMustNotBeEmpty)
{
    TTestLkpName item;
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    std::unique_ptr<TfrmLkpStaatsangehoerigkeit> dlg(TfrmCustomDialog::Create<TfrmLkpStaatsangehoerigkeit>());
    EXPECT_EQ(dlg->windowTitle(), u"Dialog Staatsangehörigkeit"_s);
    EXPECT_EQ(dlg->edtName->MaxLength(), 30);
    dlg->SetDataObject(&item);
    EXPECT_FALSE(dlg->ValidateInput());
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_TRUE(messages.Requests()[0].Text.contains(u"- Das Eingabefeld \"Name\" darf nicht leer sein."_s));
    item.SetName(u"deutsch"_s);
    // The object was changed behind the dialog's back, so it is handed over again for the dialog
    // to read the new name.
    dlg->SetDataObject(&item);
    EXPECT_TRUE(dlg->ValidateInput());
}

#include "MultiPageDialogsTest.moc"
