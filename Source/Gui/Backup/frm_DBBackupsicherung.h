#pragma once
// "Backup-Sicherung": the newest backup copied to an external place in one step.
#include "Gui/Customs/frm_CustomDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TcxCheckBox;

class TfrmDBBackupsicherung : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmDBBackupsicherung(QWidget *owner = nullptr);

    QLabel *lblHeader;
    QComboBox *cbBackupArt;
    QLineEdit *edtBackupDatei;
    QLabel *lblSize;
    QLineEdit *edtSicherungspfad;
    QToolButton *btnSicherungspfad;
    TcxButton *btnSichern;
    TcxCheckBox *chkClose;

    const QString &Source() const { return FSource; }
    /// Takes the newest backup of type as source; with setTarget the target from the stored folder.
    void SelectType(int type, bool setTarget);
    void ChooseTargetClick();
    void SichernClick();

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;

private:
    void UpdateButtons();
    QString FSource;
    bool FJustCopied = false;
};
