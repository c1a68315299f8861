#pragma once
// The designer of a guide template: its stages and their training points, as a tree.
#include "Gui/Customs/frm_CustomDialog.h"

class QToolBar;
class QTreeWidget;
class TLeitfadenVorlageManager;

class TfrmLeitfadenVorlageDesign : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmLeitfadenVorlageDesign(QWidget *owner = nullptr);

    /// Loads the template's layout into the tree.
    void SetDataObject(QObject *value) override;
    /// Hides OK and the tool bar; the stage/point dialog only shows.
    void SetReadOnly(bool value) override;
    /// Asks before discarding a changed tree.
    void CancelClick() override;
    /// A changed tree goes into the template's layout and the result is OK; else cancel.
    void OkClick();
    /// The template's points under their stages (report 13200).
    void ShowPreview();

    TLeitfadenVorlageManager *Manager() const { return FManager; }

    QTreeWidget *vstLeitfaden;
    QToolBar *tbToolbar;
    TAction *actAddStufe;
    TAction *actAddPunkt;
    TAction *actEditItem;
    TAction *actDeleteItem;
    TAction *actUp;
    TAction *actDown;
    TcxButton *btnPreview;
    TcxButton *btnOk;

protected:
    void FormCreate() override;

private:
    TLeitfadenVorlageManager *FManager;
};
