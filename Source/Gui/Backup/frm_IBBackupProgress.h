#pragma once
// The small window that shows the progress of the main window's automatic backup.
#include <QDialog>

class QLabel;
class QProgressBar;

class TfrmIBBackupProgress : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmIBBackupProgress(QWidget *owner = nullptr);

    QLabel *lblInfo;
    QProgressBar *prbCurrent;

    int Position() const { return FPosition; }
    /// Moves the bar only when value differs from the stored position.
    void SetPosition(int value);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override { }

private:
    int FPosition = 0;
};

/// The progress of report line index: 1000 lines fill the bar, which moves only in steps of
/// more than 3 %.
void BackupProgress(TfrmIBBackupProgress &form, int index);

/// The automatic backup of the main window: the progress window over the disabled windows of
/// the program, one backup into the next free "BE" name of the backup folder. True when the
/// backup file was written; a failure raises with a German message.
bool RunAutomaticBackup();
