#pragma once
// "Backup-Verwaltung": the backups of a type, protection of the newest days, deleting marked
// backups, copying them to another place and restoring one as the program's database.
#include "Gui/Backup/u_BackupCopy.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Setup/u_Wiederherstellung.h"

class QComboBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QAction;

/// The text of a copy or delete that failed.
QString BackupSystemErrorText(const QString &prefix, const QString &reason);
/// Restores backupFile as the connected embedded database: the main window's modules and the
/// cached lists are closed, the database is restored (the replaced one kept beside it) beside
/// the window's thread under a progress window that cannot be closed, and opened again. A backup
/// of another organisation or branch is restored only after the question (OtherOwnerQuestion),
/// whose default is "Nein". Returns where the replaced database is kept. A failed or declined restore
/// raises with the reason after the current database is open again, unchanged.
TRestoreResult RestoreProgramDatabase(const QString &backupFile);

/// The question before a backup of another organisation or branch replaces the database.
QString OtherOwnerQuestion(const TDatabaseOwner &backup, const TDatabaseOwner &own);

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
    TcxButton *btnRestore;
    QAction *actMarkAll;
    QAction *actUnmarkAll;

    void LoadBackupList(int type);
    const QList<TBackupRow> &Rows() const { return FRows; }
    bool IsChecked(int row) const;
    void SetChecked(int row, bool value);

    void CopyLastClick();
    void CopyMarkedClick();
    void DeleteClick();
    /// Restores the backup of the current row after a question ("Nein" by default).
    void RestoreClick();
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
