#pragma once
// "Datenbank Sicherung": a backup started by the user, with its report.
#include "Gui/Customs/frm_CustomDialog.h"

class QLabel;
class TcxCheckBox;
class TcxMemo;
class TBackupManager;

class TfrmIBBackup : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmIBBackup(QWidget *owner = nullptr);

    /// Shows the dialog for fileName (empty: the next free "BE" name, fixed when it opens).
    static bool Execute(const QString &fileName, bool readOnly);

    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &value);
    void SetReadOnly(bool value) override;

    QLabel *lblFileName;
    QLabel *lblServer;
    TcxCheckBox *chkFullReport;
    TcxMemo *memStatus;
    TcxButton *btnStartBackup;

    /// "&Backup starten".
    void StartBackup();

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void Progress(TBackupManager &sender, int kind, int index, const QString &text);

    QString FFileName;
    bool FRunning = false;
};
