#pragma once
// A dialog with several pages, chosen by a row of tab buttons at the top (the learner,
// training, instructor, branch and training-type dialogs). A descendant registers its
// pages in FormCreate; the base then builds the buttons and sizes the working area to the
// largest page.
//
//     void FormCreate() override
//     {
//         ModuleManager->AddModule<TfmFahrlehrerDaten>(u"Daten"_s, 0, 579, 550);
//     }
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/u_ModuleManager.h"

#include <QIcon>
#include <QList>

class QActionGroup;
class QToolBar;

class TfrmCustomTabButtonDialog : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmCustomTabButtonDialog(QWidget *owner = nullptr);
    /// Frees the pages (their DoneModule first).
    ~TfrmCustomTabButtonDialog() override;
    /// FormCreate, then CreateTabButtons and AdjustSizeToModules.
    void AfterConstruction() override;
    /// Inherited; the pages follow the flag; OK hidden while read-only.
    void SetReadOnly(bool value) override;

    // The virtual operations added here, in their order.
    /// Validates; OK when accepted. Descendants post their data before and act after it.
    virtual void OkClick();
    /// One radio button per module of the category "Default", each followed by a separator.
    virtual void CreateTabButtons();
    /// Grows the window so that the working area takes the largest page.
    virtual void AdjustSizeToModules();
    virtual void ShowModule(TModuleInfo *module);

    /// Clicks the index-th tab button (from 1); out of range: nothing.
    void SelectTab(int index);

    TModuleManager *ModuleManager;
    /// The images of the tab buttons by the modules' ImageIndex; filled in FormCreate.
    QList<QIcon> Images;
    QToolBar *tbTabs;
    QFrame *pnlTopSpacer;
    QWidget *pnlWorkingArea;
    TcxButton *btnOk;

private:
    QActionGroup *FTabGroup;
    QAction *FCheckedTab = nullptr;
};

/// Shows module in workingArea with the window's drawing held back, then redraws it.
void ShowModuleLocked(
    QWidget *window, TCustomModuleManager *manager, TModuleInfo *module, QWidget *workingArea);
