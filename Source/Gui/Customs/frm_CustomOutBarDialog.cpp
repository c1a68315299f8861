/*
 * Shows pages chosen from a side bar that is built from the module manager's categories and
 * modules. A click on an item leads to ShowModule, which sets the header text and has the page
 * shown in pnlWorkingArea. Every item carries the address of its module, and that address links
 * the click, GroupOf and ClickItem.
 */
#include "Gui/Customs/frm_CustomOutBarDialog.h"

#include "Gui/Customs/frm_CustomTabButtonDialog.h"
#include "Gui/Customs/u_LayoutBuilder.h"

#include <QListWidget>
#include <QStyle>
#include <QToolBox>

using namespace Qt::StringLiterals;

namespace {
constexpr int ModuleRole = Qt::UserRole + 1;
}

// Members are initialised in the order the header declares them, so pnlClient has to stay declared
// before lblHeaderText and pnlWorkingArea, which take it as parent.
TfrmCustomOutBarDialog::TfrmCustomOutBarDialog(QWidget *owner)
    : TfrmCustomDialog(owner)
    , ModuleManager(new TModuleManager(this))
    , SideBar(new QToolBox(ClientArea()))
    , pnlClient(new QWidget(ClientArea()))
    , lblHeaderText(CreateHeaderLabel(pnlClient))
    , pnlWorkingArea(new QWidget(pnlClient))
{
    SideBar->setObjectName(u"SideBar"_s);
    SideBar->setFixedWidth(95); // the side bar keeps its width (widened to its captions)
    pnlClient->setObjectName(u"pnlClient"_s);
    lblHeaderText->setObjectName(u"lblHeaderText"_s);
    pnlWorkingArea->setObjectName(u"pnlWorkingArea"_s);
    LayOutPagePanels(nullptr, lblHeaderText, pnlClient, pnlWorkingArea);

    auto b = CreateLayoutControl(ClientArea());
    b->BeginRowGroup().AlignHorzClient().AlignVertClient();
    b->AddItem(SideBar, {}).AlignVertClient();
    b->AddItem(pnlClient, {}).AlignHorzClient().AlignVertClient();
    b->EndGroup();
    b->FormSizeable();
    btnCancel->setText(u"&Schließen"_s);
}

TfrmCustomOutBarDialog::~TfrmCustomOutBarDialog()
{
    // Deleted while the dialog's child widgets still exist. The deletion also takes the manager
    // off the dialog's list of children, so it is not destroyed a second time.
    delete ModuleManager;
}

void TfrmCustomOutBarDialog::AfterConstruction()
{
    TfrmCustomDialog::AfterConstruction();
    BuildSideBar();
}

void TfrmCustomOutBarDialog::SetReadOnly(bool value)
{
    TfrmCustomDialog::SetReadOnly(value);
    ModuleManager->SetReadOnly(value);
}

void TfrmCustomOutBarDialog::BuildSideBar()
{
    // Reads the categories and modules present at the time of the call, so they must be registered
    // before. Groups are only added, so a second call would show them twice.
    for (int c = 0; c < ModuleManager->CategoryCount(); ++c) {
        TModuleCategory *category = ModuleManager->GetCategory(c);
        auto *group = new QListWidget(SideBar);
        group->setViewMode(QListView::IconMode);
        group->setFlow(QListView::TopToBottom);
        group->setMovement(QListView::Static);
        group->setWrapping(false);
        group->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        for (int m = 0; m < category->ModuleCount(); ++m) {
            TModuleInfo *module = category->GetModule(m);
            auto *item = new QListWidgetItem(module->Caption, group);
            // Only the address is stored: the module must live as long as its item.
            item->setData(ModuleRole, QVariant::fromValue(static_cast<void *>(module)));
            item->setData(Qt::UserRole + 2, module->ImageIndex);
            // QList::value yields an empty icon for an index outside Images, so a module without
            // an image is still listed.
            item->setIcon(Images.value(module->ImageIndex));
        }
        connect(group, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
            if (auto *module = static_cast<TModuleInfo *>(item->data(ModuleRole).value<void *>()))
                RunGuarded([this, module] { ShowModule(module); });
        });
        SideBar->addItem(group, category->Name());
    }
    // wide enough for every caption and category, the scroll bar included
    int width = 95;
    for (int c = 0; c < ModuleManager->CategoryCount(); ++c) {
        TModuleCategory *category = ModuleManager->GetCategory(c);
        // With a category name 90 pixels wide and a longest module caption of 120, the width goes
        // from 95 to 130 and then to 144; the scroll bar's extent is added at the end.
        width = std::max(width, SideBar->fontMetrics().horizontalAdvance(category->Name()) + 40);
        for (int m = 0; m < category->ModuleCount(); ++m)
            width = std::max(
                width, SideBar->fontMetrics().horizontalAdvance(category->GetModule(m)->Caption) + 24);
    }
    SideBar->setFixedWidth(width + SideBar->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void TfrmCustomOutBarDialog::SplitterCanResize(int &, bool &accept)
{
    // Refuses every resize and leaves the proposed size untouched.
    accept = false;
}

void TfrmCustomOutBarDialog::ShowModule(TModuleInfo *module)
{
    if (!module)
        return;
    lblHeaderText->SetFullText(module->HeaderText);
    ShowModuleLocked(this, ModuleManager, module, pnlWorkingArea);
}

QListWidget *TfrmCustomOutBarDialog::GroupOf(const TModuleInfo *module) const
{
    for (int i = 0; i < SideBar->count(); ++i) {
        auto *group = qobject_cast<QListWidget *>(SideBar->widget(i));
        // A side-bar page that is not a QListWidget gives a null group, which ends the inner loop
        // at once.
        for (int j = 0; group && j < group->count(); ++j)
            if (group->item(j)->data(ModuleRole).value<void *>() == module)
                return group;
    }
    return nullptr;
}

void TfrmCustomOutBarDialog::ClickItem(TModuleInfo *module)
{
    QListWidget *group = GroupOf(module);
    if (!group)
        return;
    for (int j = 0; j < group->count(); ++j)
        if (group->item(j)->data(ModuleRole).value<void *>() == module) {
            group->setCurrentItem(group->item(j));
            // setCurrentItem only selects the item. Emitting itemClicked sends the call through
            // the same handler as a user's click, so the page is opened in the same way.
            Q_EMIT group->itemClicked(group->item(j));
        }
}
