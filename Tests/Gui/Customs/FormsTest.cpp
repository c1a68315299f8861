/*
 * Drives real forms, dialogs, menus, a wizard and tree editors and checks what a user would see or
 * what ends up stored. Small subclasses of the tested classes count builds, loads, saves or
 * applied values, and the tests compare those counters. Modal dialogs are handled by a
 * ScopedModalPresenter that is set up before the modal call, because its callback acts on the
 * dialog while that call is still waiting. Two counters live longer than a single test,
 * wizardPagesLoaded and TTestComboLink::Applied, so they are set back to zero before they are
 * relied on. Placement is checked through the window state file, read after the form is gone.
 */
#include "Core/u_FileUtils.h"
#include "Gui/Berichte/u_PrintBtnPopupMenu.h"
#include "Gui/Customs/CustomEditLink.h"
#include "Gui/Customs/frm_InputQuery.h"
#include "Gui/Customs/u_BaseForm.h"
#include "Gui/Customs/u_CustomWizard.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "GuiTestSupport.h"
#include "Platform/Rtl/IniFile.h"
#include "Platform/Widgets/u_MessageWindow.h"
#include "UserActions.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// --- base forms --------------------------------------------------------------------------------

class TTestBaseLayoutForm : public TBaseLayoutForm
{
    Q_OBJECT
public:
    using TBaseLayoutForm::TBaseLayoutForm;
    // Counts its calls so that a test can tell whether a second show() builds the layout again.
    // The first EndGroup closes the frame, the chained one closes the bar, and FormSizeable
    // follows once the content is complete.
    void BuildLayout() override
    {
        ++Builds;
        auto b = CreateLayoutBuilder(LayoutControl);
        b->BeginFrame();
        b->AddItem(new TcxTextEdit(this), u"Name:"_s);
        b->EndGroup();
        b->AddCloseBarSimple(-1, {}).EndGroup();
        b->FormSizeable();
    }
    int Builds = 0;
};

// Setting poScreenCenter before the first show turns stored placement off. The section name is the
// same one the next test writes, so this check counts on a state file that does not hold it yet.
TEST(BaseForm, ACentringFormNeitherRestoresNorStoresItsPlacement)
{
    {
        std::unique_ptr<TTestBaseLayoutForm> form(TBaseForm::Create<TTestBaseLayoutForm>());
        form->SetPosition(poScreenCenter);
        EXPECT_FALSE(form->UsesStoredPlacement());
        form->show();
        form->hide();
    }
    // Opened only after the form is destroyed, so that anything written on hide or during
    // destruction would be noticed.
    const TIniFile ini(GetWindowStateFileName());
    EXPECT_FALSE(ini.SectionExists(u"TTestBaseLayoutForm"_s));
}

TEST(BaseForm, AFormWithoutPlacementCentresItselfAndIsRestoredNextTime)
{
    // Taken from the form after it was hidden, not assumed to be 123, 77: the second form is then
    // compared with the place where the window really ended up.
    QPoint moved;
    {
        std::unique_ptr<TTestBaseLayoutForm> form(TBaseForm::Create<TTestBaseLayoutForm>());
        EXPECT_EQ(form->Placement->IniSection, u"TTestBaseLayoutForm"_s); // no "Tfrm" to take off
        form->show();
        // With nothing stored, show() falls back to poMainFormCenter and marks the position as
        // forced. Unlike a centring asked for by the caller, this fallback leaves
        // UsesStoredPlacement() true, so the later move is still saved.
        EXPECT_TRUE(form->PositionForced());
        EXPECT_EQ(form->Position(), poMainFormCenter);
        EXPECT_TRUE(form->UsesStoredPlacement());
        form->hide();
        form->show();
        EXPECT_EQ(form->Builds, 1); // the layout is built once
        form->move(123, 77);
        form->hide();
        moved = form->pos();
    }
    const TIniFile ini(GetWindowStateFileName());
    EXPECT_TRUE(ini.ValueExists(u"TTestBaseLayoutForm"_s, u"FormVersion"_s));

    // A new form of the same class finds the section the first one wrote, so no position is forced
    // on it.
    std::unique_ptr<TTestBaseLayoutForm> again(TBaseForm::Create<TTestBaseLayoutForm>());
    again->show();
    EXPECT_FALSE(again->PositionForced());
    EXPECT_EQ(again->pos(), moved);
}

TEST(BaseForm, UpdateCounterAndReadOnlyEditors)
{
    std::unique_ptr<TTestBaseLayoutForm> form(TBaseForm::Create<TTestBaseLayoutForm>());
    // An EndUpdate without a BeginUpdate must not leave the counter at -1, because the next
    // BeginUpdate would then only bring it back to 0 and the form would not count as updating.
    form->EndUpdate();
    EXPECT_FALSE(form->IsUpdating());
    form->BeginUpdate();
    EXPECT_TRUE(form->IsUpdating());
    TcxTextEdit edit;
    QLabel label;
    // The list mixes an editor, a label that cannot be edited and a null pointer; the last two
    // must be passed over without stopping the call.
    TBaseForm::SetEditsReadOnly({ &edit, &label, nullptr }, true);
    EXPECT_TRUE(edit.ReadOnly());
}

// --- input query -------------------------------------------------------------------------------

TEST(InputQuery, OkTakesTheTextAndCancelLeavesTheValue)
{
    // Each row holds the mask, the typed text, the button to press and the value expected
    // afterwards. The class in the first mask has no slash, so that key is dropped and "Köln/Süd"
    // becomes "KölnSüd", while blanks and umlauts get through. In the cancel row the old value has
    // to survive the typing.
    const struct
    {
        const char *name;
        QString mask;
        QString typed;
        bool ok;
        QString result;
    } cases[] = {
        { "mask refuses keys", u"[\\w\\s\\-@#&+,:]+"_s, u"Fahrstunden Köln/Süd"_s, true,
            u"Fahrstunden KölnSüd"_s },
        { "no mask", QString(), u"alles / erlaubt!"_s, true, u"alles / erlaubt!"_s },
        { "cancel", QString(), u"verworfen"_s, false, u"Vorgabe"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Serves as input and output: it is the text the edit starts with and is replaced only on
        // Ok, so every case needs a new one.
        QString value = u"Vorgabe"_s;
        ScopedModalPresenter presenter([&](QDialog &d) {
            auto &form = static_cast<TfrmInputQuery &>(d);
            EXPECT_EQ(form.windowTitle(), u"Auswahl speichern"_s);
            EXPECT_EQ(form.edtInputValue->Text(), u"Vorgabe"_s);
            EXPECT_EQ(form.edtInputValue->minimumWidth(), 250);
            EXPECT_NE(form.findChild<QLabel *>(), nullptr);
            // Typing has to replace the preset text, otherwise the results would still contain
            // "Vorgabe".
            TypeInto(form.edtInputValue, c.typed);
            form.findChild<TcxButton *>(c.ok ? u"btnBarBtnOk"_s : u"btnBarBtnCancel"_s)->click();
        });
        EXPECT_EQ(TfrmInputQuery::Execute(
                      nullptr, u"Auswahl speichern"_s, 250, c.mask, value, u"Name für die Auswahl:"_s),
            c.ok);
        EXPECT_EQ(value, c.result);
    }
    const TIniFile ini(GetWindowStateFileName());
    EXPECT_FALSE(ini.SectionExists(u"InputQuery"_s)); // centred on its owner: never stored
}

// --- print-button menu ---------------------------------------------------------------------------

TEST(PrintBtnPopupMenu, MenuTextAndWhatEachPartPrints)
{
    // The caption decides the item's text. An empty one gives the general wording, one in
    // asterisks loses them and gets the suffix, and one without asterisks is taken as it is. For a
    // lone "*" nothing remains in front of the suffix, hence the leading blank in the expected
    // text.
    const struct
    {
        QString caption;
        QString text;
    } cases[] = {
        { QString(), u"Bericht ohne Daten (leer) drucken..."_s },
        { u"*Bescheinigung*"_s, u"Bescheinigung ohne Daten (leer) drucken..."_s },
        { u"Bescheinigung"_s, u"Bescheinigung"_s },
        { u"*"_s, u" ohne Daten (leer) drucken..."_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        TcxButton button(u"&Vorschau"_s);
        TPrintBtnPopupMenu menu;
        QList<bool> printed;
        menu.AttachToButton(&button, c.caption, [&](bool withData) { printed << withData; });
        EXPECT_EQ(menu.Item()->text(), c.text);
        EXPECT_EQ(button.Kind(), cxbkDropDownButton);
        EXPECT_EQ(button.DropDownMenu(), menu.Menu());
        // The button prints with data and the menu item without, so the handler sees true first
        // and false second.
        button.click();
        menu.Item()->trigger();
        EXPECT_EQ(printed, (QList<bool> { true, false }));
    }
    TPrintBtnPopupMenu unattached;
    unattached.ButtonClick(unattached.Item()); // no handler: nothing
    EXPECT_THROW(unattached.AttachToButton(nullptr, {}, {}), Exception);
}

// --- wizard ------------------------------------------------------------------------------------

class TTestWizardData : public TBaseWizardSourceData
{
    Q_OBJECT
public:
    using TBaseWizardSourceData::TBaseWizardSourceData;
    // The answer Validate() gives; a test sets it to false to have a forward page change refused.
    bool Valid = true;
    int Saves = 0;
    bool Validate() override { return Valid; }
    void SaveData() override { ++Saves; }
};

// Counts loads over all pages of this type and keeps its value between tests, so a test that
// checks it has to reset it first.
int wizardPagesLoaded = 0;

class TTestWizardPage : public TCustomWizardPage
{
    Q_OBJECT
public:
    explicit TTestWizardPage(QWidget *parent = nullptr)
        : TCustomWizardPage(parent)
    {
    }
    void BuildLayout() override
    {
        auto b = CreateLayoutBuilder(LayoutControl);
        b->BeginFrame();
        b->AddItem(new TcxTextEdit(this), u"Name:"_s).ControlWidth(Width);
        b->EndGroup();
        b->FormSizeable();
    }
    void LoadSourceData() override { ++wizardPagesLoaded; }
    // Read by BuildLayout, so a new value has an effect only if it is set before the layout is
    // built.
    int Width = 200;
};

class TTestWidePage : public TTestWizardPage
{
    Q_OBJECT
public:
    // The wider value is assigned after the base constructor has run. This works only because the
    // layout is not built during construction; otherwise the edit would get 200 instead of 420.
    explicit TTestWidePage(QWidget *parent = nullptr)
        : TTestWizardPage(parent)
    {
        Width = 420;
    }
};

class TTestWizard : public TCustomWizardForm
{
    Q_OBJECT
public:
    using TCustomWizardForm::TCustomWizardForm;
    // Going back is allowed without a check, as is leaving a page that has no data; otherwise the
    // data of the page being left decides. From page 1 a change to 0 passes at once, while a
    // change to 2 asks IsValid(). The cast requires the data of every page in this wizard to be a
    // TTestWizardData.
    void PageChanging(int newPage, bool &allow) override
    {
        auto *data = static_cast<TTestWizardData *>(Pages[PageControl->ActivePageIndex()].SourceData);
        allow = newPage < PageControl->ActivePageIndex() || !data || data->IsValid();
    }
    void OkClick() override
    {
        ForEachPage(
            0,
            [](void *, TCustomWizardPage *page, TBaseWizardSourceData *data, bool &, int) {
                // Pages that were never visited are not saved, and page and data are both checked
                // for null before use.
                if (page && page->Visited && data)
                    data->SaveData();
            },
            nullptr);
    }
};

TEST(Wizard, BackNextAndFinishFollowThePage)
{
    wizardPagesLoaded = 0;
    TTestWizardData benutzer, fahrschule, abschluss;
    std::unique_ptr<TTestWizard> wizard(new TTestWizard);
    wizard->AddPageCreated<TTestWidePage>(&benutzer);
    wizard->AddPage<TTestWizardPage>(&fahrschule);
    wizard->AddPage<TTestWizardPage>(&abschluss);
    // AddPageCreated makes its page at once, whereas AddPage only registers the class, so three
    // added pages have caused one load so far.
    EXPECT_EQ(wizardPagesLoaded, 1);
    EXPECT_GE(wizard->MaxPageWidth(), 420);

    ScopedModalPresenter presenter([&](QDialog &) {
        auto state = [&] {
            return QList<bool> { wizard->BackButton->isEnabled(), wizard->NextButton->isEnabled(),
                wizard->FinishButton->isEnabled() };
        };
        EXPECT_EQ(wizard->PageControl->ActivePageIndex(), 0);
        EXPECT_EQ(state(), (QList<bool> { false, true, false }));

        // Goes forward to the last page, back to the first and on to page 1, where the refused
        // change below starts. Both end pages are passed on the way, so each combination of
        // enabled buttons can be checked.
        wizard->NextButton->click();
        wizard->NextButton->click();
        EXPECT_TRUE(wizard->IsLastPage());
        EXPECT_EQ(state(), (QList<bool> { true, false, true }));
        wizard->BackButton->click();
        wizard->BackButton->click();
        wizard->NextButton->click();
        EXPECT_EQ(wizardPagesLoaded, 3); // no page made or filled twice

        // A refused change keeps the page; the target exists and counts as visited.
        fahrschule.Valid = false;
        wizard->NextButton->click();
        EXPECT_EQ(wizard->PageControl->ActivePageIndex(), 1);
        EXPECT_TRUE(wizard->Pages[2].Page->Visited);
        fahrschule.SetSaveSettings(false); // settings switched off: never refused
        wizard->NextButton->click();
        EXPECT_EQ(wizard->PageControl->ActivePageIndex(), 2);

        // By now all three pages were visited, so Finish saves each data object. The counts of
        // exactly 1 below also show that moving between pages saves nothing.
        wizard->FinishButton->click();
    });
    EXPECT_EQ(ShowModal(*wizard), mrOk);
    EXPECT_EQ(benutzer.Saves, 1);
    EXPECT_EQ(fahrschule.Saves, 1);
    EXPECT_EQ(abschluss.Saves, 1);
}

TEST(Wizard, OnePageEnablesOnlyFinish)
{
    TTestWizardData data;
    TTestWizard wizard;
    wizard.AddPage<TTestWizardPage>(&data);
    // The callback presses no button, and the modal call is expected to end with mrCancel. A
    // single page is first and last at once, so Next() and Previous() both have nothing to return.
    ScopedModalPresenter presenter([&](QDialog &) {
        EXPECT_FALSE(wizard.BackButton->isEnabled());
        EXPECT_FALSE(wizard.NextButton->isEnabled());
        EXPECT_TRUE(wizard.FinishButton->isEnabled());
        EXPECT_EQ(wizard.Next(), nullptr);
        EXPECT_EQ(wizard.Previous(), nullptr);
    });
    EXPECT_EQ(ShowModal(wizard), mrCancel);
    EXPECT_THROW(wizard.Pages[0].Page->SetSourceData(&data), Exception); // only once
    EXPECT_THROW(wizard.AddPage(TWizardPageClass(), &data), Exception);
}

// --- edit link ---------------------------------------------------------------------------------

class TTestComboLink : public TCustomEditLink
{
    Q_OBJECT
public:
    explicit TTestComboLink(bool giveEditor)
        : FGiveEditor(giveEditor)
    {
    }
    // Returning null is how a link declines editing; the delegate must then leave no active link
    // behind.
    QWidget *CreateEditor() override
    {
        if (!FGiveEditor)
            return nullptr;
        auto *combo = new QComboBox;
        combo->addItems({ u"bestanden"_s, u"nicht bestanden"_s });
        return combo;
    }
    void PrepareEdit() override
    {
        // A combo box that is not editable selects only texts it already contains, so the two
        // entries must cover all the texts used in the model.
        static_cast<QComboBox *>(Editor())->setCurrentText(Node().data().toString());
    }
    // Writes to the model only if the text differs and reports that through changed, but Applied
    // goes up on every call. The const_cast is needed because an index hands out its model as
    // const.
    void ApplyValue(bool &changed) override
    {
        const QString value = static_cast<QComboBox *>(Editor())->currentText();
        changed = value != Node().data().toString();
        if (changed)
            const_cast<QAbstractItemModel *>(Node().model())->setData(Node(), value);
        ++Applied;
    }
    // Static because the delegate's factory creates the links, and the count must still be
    // readable without one.
    static inline int Applied = 0;

private:
    bool FGiveEditor;
};

class EditLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TTestComboLink::Applied = 0;
        for (const auto &text : { u"bestanden"_s, u"nicht bestanden"_s, u"bestanden"_s })
            model.appendRow(new QStandardItem(text));
        delegate = new TEditLinkDelegate(&tree);
        // The factory reads giveEditor each time it is called, so a test may change it after SetUp
        // as long as it does so before edit().
        delegate->OnCreateEditLink = [this](QAbstractItemView *, const QModelIndex &) {
            return std::make_unique<TTestComboLink>(giveEditor);
        };
        tree.setModel(&model);
        tree.setItemDelegate(delegate);
        tree.resize(300, 200);
        tree.show();
    }
    // Declared before the tree, so the tree is destroyed first and does not outlive its model.
    QStandardItemModel model;
    QTreeView tree;
    TEditLinkDelegate *delegate;
    bool giveEditor = true;
};

TEST_F(EditLink, DownWithTheListClosedEndsTheEditAndMovesOn)
{
    tree.setCurrentIndex(model.index(0, 0));
    tree.edit(model.index(0, 0));
    TCustomEditLink *link = delegate->ActiveLink();
    ASSERT_NE(link, nullptr);
    auto *combo = qobject_cast<QComboBox *>(link->Editor());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), u"bestanden"_s);
    // The other entry differs from the "bestanden" of row 0, so ending the edit really has to
    // write to the model.
    combo->setCurrentIndex(1);
    QTest::keyClick(combo, Qt::Key_Down); // posted to the tree
    // The key travels on as a posted event, so the row, the text and the count change only once
    // events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(tree.currentIndex().row(), 1);
    EXPECT_EQ(model.item(0)->text(), u"nicht bestanden"_s);
    EXPECT_EQ(TTestComboLink::Applied, 1);
}

// The first EndEdit applies the value; after that, ending and cancelling both report false and
// Applied stays at 1.
TEST_F(EditLink, EndAndCancelWorkOnce)
{
    tree.edit(model.index(2, 0));
    TCustomEditLink *link = delegate->ActiveLink();
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->EndEdit());
    EXPECT_FALSE(link->EndEdit());
    EXPECT_FALSE(link->CancelEdit());
    EXPECT_EQ(TTestComboLink::Applied, 1);
    // The link and its editor are still used here, so ending an edit may hide the editor but not
    // delete it on the spot.
    EXPECT_FALSE(link->Editor()->isVisible());
}

TEST_F(EditLink, NoEditorMeansNoEditing)
{
    giveEditor = false;
    tree.edit(model.index(1, 0));
    EXPECT_EQ(delegate->ActiveLink(), nullptr);
    EXPECT_EQ(tree.indexWidget(model.index(1, 0)), nullptr);
    EXPECT_TRUE(tree.findChildren<QComboBox *>().isEmpty());
}

#include "FormsTest.moc"
