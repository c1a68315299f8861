#pragma once
// A dialog with several pages chosen in a side bar of groups and items on the left, a
// header line above the page and a close button (the user and rights administration).
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/u_ModuleManager.h"
#include "Platform/Widgets/Labels.h"

#include <QIcon>
#include <QList>

class QListWidget;
class QToolBox;

class TfrmCustomOutBarDialog : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmCustomOutBarDialog(QWidget *owner = nullptr);
    ~TfrmCustomOutBarDialog() override;
    /// FormCreate, then BuildSideBar.
    void AfterConstruction() override;
    /// Inherited; the pages follow the flag.
    void SetReadOnly(bool value) override;

    // The virtual operations added here, in their order.
    /// One group per category, one item per module.
    virtual void BuildSideBar();
    /// The side bar keeps its width.
    virtual void SplitterCanResize(int &newSize, bool &accept);
    virtual void ShowModule(TModuleInfo *module);

    /// The side-bar group that holds module; nullptr when none does.
    QListWidget *GroupOf(const TModuleInfo *module) const;
    /// Clicks the side-bar item of module.
    void ClickItem(TModuleInfo *module);

    TModuleManager *ModuleManager;
    /// The images of the side-bar items by the modules' ImageIndex; filled in FormCreate.
    QList<QIcon> Images;
    QToolBox *SideBar;
    QWidget *pnlClient;
    TcxLabel *lblHeaderText;
    QWidget *pnlWorkingArea;
};
