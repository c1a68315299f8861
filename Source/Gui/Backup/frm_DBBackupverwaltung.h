#pragma once
// "Backup-Verwaltung": the backups of a type, protection of the newest days, deleting marked
// backups and copying them to another place.
#include "Gui/Backup/u_BackupCopy.h"
#include "Gui/Customs/frm_CustomDialog.h"

class QComboBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QAction;

/// The text of a copy or delete that failed.
QString BackupSystemErrorText(const QString &prefix, const QString &reason);
/// Asks for a target file of backupName with the save-file dialog; empty when cancelled.
QString ChooseBackupTarget(QWidget *owner, const QString &folder, const QString &backupName);

class TfrmDBBackupverwaltung : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmDBBackupverwaltung(QWidget *owner = nullptr);

    QLabel *lblHeader;
    QComboBox *cbBackupArt;
    QTreeWidget *tvBackups;
    QLabel *lblAuswahl;
    TcxButton *btnCopyLast;
    TcxButton *btnCopyMarked;
    TcxButton *btnDelete;
    QAction *actMarkAll;
    QAction *actUnmarkAll;

    void LoadBackupList(int type);
    const QList<TBackupRow> &Rows() const { return FRows; }
    bool IsChecked(int row) const;
    void SetChecked(int row, bool value);

    void CopyLastClick();
    void CopyMarkedClick();
    void DeleteClick();
    void MarkAllClick();
    void UnmarkAllClick();

protected:
    void FormCreate() override;

private:
    void ItemChanged(QTreeWidgetItem *item, int column);
    void UpdateAuswahl();
    void CopyFiles(const QStringList &files, bool single);
    QString FFolder;
    QList<TBackupRow> FRows;
    bool FMarking = false;
};
