/*
 * Runs a dialog whose pages are picked by checkable toolbar buttons, one per module of the
 * category "Default". The modules must be registered before AfterConstruction reaches
 * CreateTabButtons, since the buttons and the window size are derived from them there. A click
 * goes from the action's triggered signal through ShowModule to ShowModuleLocked, which has the
 * manager activate the page in pnlWorkingArea. FCheckedTab remembers the button clicked last.
 */
#include "Gui/Customs/frm_CustomTabButtonDialog.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

void ShowModuleLocked(
    QWidget *window, TCustomModuleManager *manager, TModuleInfo *module, QWidget *workingArea)
{
    if (!manager)
        return;
    window->setUpdatesEnabled(false);
    // The guard turns painting on again even when activating the module throws; without it the
    // window would stay frozen.
    const auto unlock = qScopeGuard([window] {
        window->setUpdatesEnabled(true);
        window->update();
    });
    if (module)
        manager->ActivateModule(module, workingArea);
    else
        manager->DeactivateModule();
}

TfrmCustomTabButtonDialog::TfrmCustomTabButtonDialog(QWidget *owner)
    : TfrmCustomDialog(owner)
    , ModuleManager(new TModuleManager(this))
    , tbTabs(new QToolBar(ClientArea()))
    , pnlTopSpacer(new QFrame(ClientArea()))
    , pnlWorkingArea(new QWidget(ClientArea()))
    , btnOk(AddStripButton(
          u"btnOk"_s, u"&Ok"_s, [this] { OkClick(); }, true))
    , FTabGroup(new QActionGroup(this))
{
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tbTabs->setObjectName(u"tbTabs"_s);
    tbTabs->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pnlTopSpacer->setObjectName(u"pnlTopSpacer"_s);
    pnlTopSpacer->setFrameShape(QFrame::HLine);
    pnlTopSpacer->setFrameShadow(QFrame::Sunken);
    pnlWorkingArea->setObjectName(u"pnlWorkingArea"_s);
    layout->addWidget(tbTabs);
    layout->addWidget(pnlTopSpacer);
    layout->addWidget(pnlWorkingArea, 1);
    FTabGroup->setExclusive(true);

    btnCancel->setText(u"&Abbruch"_s);
}

TfrmCustomTabButtonDialog::~TfrmCustomTabButtonDialog()
{
    // Deleted by hand although the dialog is its parent: the base destructors would free it only
    // after this class's own members are gone.
    delete ModuleManager;
}

void TfrmCustomTabButtonDialog::AfterConstruction()
{
    TfrmCustomDialog::AfterConstruction();
    CreateTabButtons();
    AdjustSizeToModules();
}

void TfrmCustomTabButtonDialog::SetReadOnly(bool value)
{
    TfrmCustomDialog::SetReadOnly(value);
    ModuleManager->SetReadOnly(value);
    btnOk->setVisible(!value);
}

void TfrmCustomTabButtonDialog::OkClick()
{
    // A refusal leaves the dialog open. InputAccepted keeps the outcome, so an override can test
    // it after calling this method.
    InputAccepted = ValidateInput();
    if (InputAccepted)
        SetModalResult(mrOk);
}

void TfrmCustomTabButtonDialog::CreateTabButtons()
{
    TModuleCategory *category = ModuleManager->FindCategory(u"Default"_s);
    if (!category)
        return;
    tbTabs->setUpdatesEnabled(false);
    for (int i = 0; i < category->ModuleCount(); ++i) {
        TModuleInfo *module = category->GetModule(i);
        auto *tab = new QAction(module->Caption, FTabGroup);
        tab->setCheckable(true);
        tab->setProperty("ImageIndex", module->ImageIndex);
        tab->setIcon(Images.value(module->ImageIndex));
        connect(tab, &QAction::triggered, this, [this, tab, module] {
            // A second click on the current tab must not activate its module again; the button
            // just stays down.
            if (tab == FCheckedTab) {
                tab->setChecked(true);
                return;
            }
            RunGuarded([this, module] { ShowModule(module); });
            tab->setChecked(true);
            FCheckedTab = tab;
        });
        tbTabs->addAction(tab);
        tbTabs->addSeparator();
    }
    tbTabs->setUpdatesEnabled(true);
}

void TfrmCustomTabButtonDialog::AdjustSizeToModules()
{
    // The layout has to be settled first, or the area's size would be out of date. The window then
    // changes by the difference: an area 400 wide and a widest module of 579 add 179 pixels. A
    // maximum of 0 leaves that dimension as it is.
    LayOutNow(this);
    const QSize area = pnlWorkingArea->size();
    int w = width(), h = height();
    if (ModuleManager->MaxModuleWidth() > 0)
        w += ModuleManager->MaxModuleWidth() - area.width();
    if (ModuleManager->MaxModuleHeight() > 0)
        h += ModuleManager->MaxModuleHeight() - area.height();
    resize(w, h);
    LayOutNow(this);
}

void TfrmCustomTabButtonDialog::ShowModule(TModuleInfo *module)
{
    if (module)
        ShowModuleLocked(this, ModuleManager, module, pnlWorkingArea);
}

void TfrmCustomTabButtonDialog::SelectTab(int index)
{
    int n = 0;
    for (QAction *a : tbTabs->actions()) {
        // Separators do not count: with tab, separator, tab, index 2 triggers the third action.
        if (a->isSeparator())
            continue;
        if (++n == index) {
            a->trigger();
            QCoreApplication::processEvents();
            return;
        }
    }
}
