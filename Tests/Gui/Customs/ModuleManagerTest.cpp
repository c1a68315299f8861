/*
 * Checks how the module manager creates, shows, parks and ends its frames. A test frame writes
 * each call it receives into one shared list, and the tests compare that list with the expected
 * order. A frame is built at its first activation with data and read-only state, then taken off
 * the panel and refreshed on return. Because the list is shared by all frames, a change of module
 * shows the old frame's Hiding before the new one's calls.
 */
#include "Gui/Customs/u_ModuleManager.h"
#include "GuiTestSupport.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// What the frames of one test were asked to do, in order.
QStringList calls;

} // namespace

// Notes each call before passing it on, so the list shows the order in which calls began. Refresh,
// UpdateReadOnly, Shown, Hiding and Commit are only noted; the rest go on to the base.
class TTestPageFrame : public TfmCustomModule
{
    Q_OBJECT
public:
    using TfmCustomModule::TfmCustomModule;
    void InitModule() override
    {
        calls << u"Init"_s;
        TfmCustomModule::InitModule();
    }
    void SetDataObject(QObject *value) override
    {
        calls << u"SetDataObject"_s;
        TfmCustomModule::SetDataObject(value);
    }
    void SetReadOnly(bool value) override
    {
        calls << (value ? u"SetReadOnly(true)"_s : u"SetReadOnly(false)"_s);
        TfmCustomModule::SetReadOnly(value);
    }
    void RefreshModule(QObject *) override { calls << u"Refresh"_s; }
    void UpdateReadOnly() override { calls << u"UpdateReadOnly"_s; }
    void ModuleShown() override { calls << u"Shown"_s; }
    void ModuleHiding() override { calls << u"Hiding"_s; }
    // The object name tells the frames apart. It is empty until the test sets it.
    void CommitModule(QWidget *) override { calls << u"Commit:"_s + objectName(); }
    void DoneModule() override
    {
        calls << u"Done"_s;
        TfmCustomModule::DoneModule();
    }
};

class ModuleManager : public ::testing::Test
{
protected:
    // The list belongs to the file and not to the fixture, so entries of the previous test have to
    // be removed.
    void SetUp() override { calls.clear(); }
    // Declared before the manager and so destroyed after it; the manager can still end frames that
    // sit in the panel.
    QWidget panel;
    TModuleManager manager;
};

TEST_F(ModuleManager, FramesAreCreatedOnFirstUseAndKeptWhenHidden)
{
    TTestKunde data;
    manager.AddModule<TTestPageFrame>(u"A"_s);
    manager.AddModule<TTestPageFrame>(u"B"_s);
    TModuleInfo *a = manager.FindModule(u"A"_s);
    TModuleInfo *b = manager.FindModule(u"B"_s);
    // Set while no frame exists; the module keeps the object and hands it over on creation.
    a->DataObject = &data;
    // The manager remembers the state as well. Neither this call nor AddModule has left an entry
    // in the list checked below.
    manager.SetReadOnly(true);

    manager.ActivateModule(a, &panel);
    EXPECT_EQ(calls,
        (QStringList {
            u"Init"_s, u"SetDataObject"_s, u"SetReadOnly(true)"_s, u"UpdateReadOnly"_s, u"Shown"_s }));
    EXPECT_EQ(a->Frame->DataObject(), &data);
    EXPECT_EQ(a->Frame->parentWidget(), &panel);
    EXPECT_EQ(manager.ActiveModule(), a);

    calls.clear();
    manager.ActivateModule(b, &panel);
    TfmCustomModule *frameA = a->Frame;
    EXPECT_FALSE(frameA->isVisible());
    EXPECT_EQ(frameA->parentWidget(), nullptr); // parked, not freed
    calls.clear();
    manager.ActivateModule(a, &panel);
    EXPECT_EQ(a->Frame, frameA);
    // Hiding comes from B. A is refreshed and neither initialised nor given its data again.
    EXPECT_EQ(calls, (QStringList { u"Hiding"_s, u"Refresh"_s, u"UpdateReadOnly"_s, u"Shown"_s }));

    calls.clear();
    manager.ActivateModule(a, &panel); // the active module again: nothing
    manager.ActivateModule(nullptr, &panel);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(manager.ActiveModule(), a);
}

TEST_F(ModuleManager, CommitSkipsModulesThatWereNeverShown)
{
    manager.AddModule<TTestPageFrame>(u"Erste"_s);
    manager.AddModule<TTestPageFrame>(u"Zweite"_s);
    manager.AddModule<TTestPageFrame>(u"Dritte"_s);
    manager.ActivateModule(manager.FindModule(u"Erste"_s), &panel);
    // The frame does not exist before activation, so the name can be set only now.
    manager.FindModule(u"Erste"_s)->Frame->setObjectName(u"Erste"_s);
    manager.ActivateModule(manager.FindModule(u"Dritte"_s), &panel);
    manager.FindModule(u"Dritte"_s)->Frame->setObjectName(u"Dritte"_s);
    calls.clear();
    manager.CommitModules(&panel);
    // Zweite has no frame and is passed over. Erste is committed although it is no longer on the
    // panel.
    EXPECT_EQ(calls, (QStringList { u"Commit:Erste"_s, u"Commit:Dritte"_s }));
}

TEST_F(ModuleManager, CaptionsAreUnique)
{
    manager.AddModule<TTestPageFrame>(u"Beruf"_s);
    try {
        manager.AddModule<TTestPageFrame>(u"Beruf"_s);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Ein Modul mit dem Namen \"Beruf\" existiert bereits!"_s);
    }
    // The refused module has left nothing behind in the category.
    EXPECT_EQ(manager.DefaultCategory()->ModuleCount(), 1);
}

TEST_F(ModuleManager, SizesAndSearches)
{
    EXPECT_EQ(manager.MaxModuleWidth(), 0);
    EXPECT_EQ(manager.MaxModuleHeight(), 0);
    // Height comes before width in these arguments: 579 is the height and 550 the width, as the
    // maxima show.
    manager.AddModule<TTestPageFrame>(u"Gross"_s, -1, 579, 550);
    manager.AddModule<TTestPageFrame>(u"Klein"_s, -1, 300, 416);
    EXPECT_EQ(manager.MaxModuleWidth(), 550);
    EXPECT_EQ(manager.MaxModuleHeight(), 579);

    // The same caption in two categories (appended directly): the last category wins.
    const int c1 = manager.AddCategory(u"Buchhaltung"_s, 0);
    const int c2 = manager.AddCategory(u"Planung"_s, 1);
    auto farben1 = std::make_unique<TModuleInfo>(FrameClassOf<TTestPageFrame>(), u"Farben"_s);
    auto farben2 = std::make_unique<TModuleInfo>(FrameClassOf<TTestPageFrame>(), u"Farben"_s);
    // Kept before the move, after which farben2 is empty.
    TModuleInfo *second = farben2.get();
    manager.GetCategory(c1)->AddModuleInfo(std::move(farben1));
    manager.GetCategory(c2)->AddModuleInfo(std::move(farben2));
    EXPECT_EQ(manager.FindModule(u"Farben"_s), second);
    // Captions are compared with regard to case.
    EXPECT_EQ(manager.FindModule(u"farben"_s), nullptr);
    EXPECT_EQ(manager.FindCategory(u"Planung"_s), manager.GetCategory(c2));
    EXPECT_EQ(manager.GetCategory(c2)->AddModuleInfo(nullptr), -1);
    // Adding the module has also set its link back to the category.
    EXPECT_EQ(second->Category, manager.GetCategory(c2));
}

TEST_F(ModuleManager, AFrameDestroyedElsewhereIsCreatedAnew)
{
    manager.AddModule<TTestPageFrame>(u"A"_s);
    manager.AddModule<TTestPageFrame>(u"B"_s);
    TModuleInfo *a = manager.FindModule(u"A"_s);
    manager.ActivateModule(a, &panel);
    manager.ActivateModule(manager.FindModule(u"B"_s), &panel);
    // Deletes the frame behind the manager's back. The guarded pointer turns null by itself, which
    // tells the manager to build a new one.
    delete a->Frame.data();
    EXPECT_TRUE(a->Frame.isNull());
    calls.clear();
    manager.ActivateModule(a, &panel);
    // Hiding is B's; after it A goes through the full first-time sequence, including SetDataObject
    // although no object was assigned.
    EXPECT_EQ(calls,
        (QStringList { u"Hiding"_s, u"Init"_s, u"SetDataObject"_s, u"SetReadOnly(false)"_s,
            u"UpdateReadOnly"_s, u"Shown"_s }));
    EXPECT_FALSE(calls.contains(u"Refresh"_s));
}

TEST_F(ModuleManager, FreeingTheManagerEndsItsFrames)
{
    auto owned = std::make_unique<TModuleManager>();
    owned->AddModule<TTestPageFrame>(u"A"_s);
    owned->ActivateModule(owned->FindModule(u"A"_s), &panel);
    calls.clear();
    // Done has to be called while the frame is still whole, or the override that notes it would
    // not be reached.
    owned.reset();
    EXPECT_EQ(calls, QStringList { u"Done"_s });
    EXPECT_TRUE(panel.findChildren<TfmCustomModule *>().isEmpty());
}

TEST(CustomModule, UpdateCountAndActionHandlers)
{
    std::unique_ptr<TTestPageFrame> frame(TfmCustomModule::Create<TTestPageFrame>());
    // An EndUpdate without a BeginUpdate leaves the count at 0 and does not take it to -1.
    frame->EndUpdate();
    EXPECT_EQ(frame->UpdateCount(), 0);
    frame->BeginUpdate();
    frame->BeginUpdate();
    frame->EndUpdate();
    // Two begins and one end leave 1, so the update is still running.
    EXPECT_TRUE(frame->IsUpdating());

    QAction handled, other;
    int runs = 0;
    frame->RegisterActionHandler(&handled, [&](QAction *sender) {
        EXPECT_EQ(sender, &handled);
        ++runs;
    });
    EXPECT_TRUE(frame->ExecuteAction(&handled));
    // No handler is registered for this action; the call reports false and runs stays at 1.
    EXPECT_FALSE(frame->ExecuteAction(&other));
    EXPECT_EQ(runs, 1);
}

#include "ModuleManagerTest.moc"
