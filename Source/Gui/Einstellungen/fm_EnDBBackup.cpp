/*
 * Builds two pages of backup settings: one for automatic backups and reminders, one for deleting
 * backup files and protected days. The editors are bound by property name through the base class,
 * and on the first page three check boxes control whether the editors belonging to them can be
 * used.
 */
#include "Gui/Einstellungen/fm_EnDBBackup.h"

using namespace Qt::StringLiterals;

TfmEnDBBackup::TfmEnDBBackup(QWidget *parent)
    : TfmCustomOptionFrame(parent)
{
    chkAutoBackup = AddCheckBox(u"chkAutoBackup"_s, u"Automatisches Daten-Backup"_s, u"AutoBackup"_s);
    chkBackupAfterStart
        = AddCheckBox(u"chkBackupAfterStart"_s, u"Backup nach dem Programmstart"_s, u"BackupAfterStart"_s);
    chkBackupBeforeClose
        = AddCheckBox(u"chkBackupBeforeClose"_s, u"Backup vor dem Programmende"_s, u"BackupBeforeClose"_s);
    chkBackupReminding = AddCheckBox(
        u"chkBackupReminding"_s, u"Erinnerung an das Backup beim Programmende"_s, u"BackupReminding"_s);
    // The caption is empty because the check box above already names the reminder; the unit text
    // explains the number, which ranges from 1 to 1000.
    edtBackupRemindInterval = AddSpinEdit(
        u"edtBackupRemindInterval"_s, {}, u"BackupRemindInterval"_s, 1, 1000, u"(nach ... Tagen)"_s);
    chkBackupExternalStoreReminding = AddCheckBox(u"chkBackupExternalStoreReminding"_s,
        u"Erinnerung an die externe Sicherung beim Programmende"_s, u"BackupExternalStoreReminding"_s);
    edtBackupExternalStoreRemindInterval = AddSpinEdit(u"edtBackupExternalStoreRemindInterval"_s, {},
        u"BackupExternalStoreRemindInterval"_s, 1, 1000, u"(nach ... Tagen)"_s);
    // These calls copy the pointers, so they must follow the creation of the controls. Unticking a
    // box only disables its editors; their values stay in the working copy.
    EnableWhileChecked(chkAutoBackup, { chkBackupAfterStart, chkBackupBeforeClose });
    EnableWhileChecked(chkBackupReminding, { edtBackupRemindInterval });
    EnableWhileChecked(chkBackupExternalStoreReminding, { edtBackupExternalStoreRemindInterval });
}

TfmEnDBBackupverwaltung::TfmEnDBBackupverwaltung(QWidget *parent)
    : TfmCustomOptionFrame(parent)
{
    chkMoveToRecycleBin = AddCheckBox(u"chkMoveToRecycleBin"_s,
        u"Beim Löschen die Backup-Datei in den Papierkorb verschieben"_s, u"MoveBackupFileToRecycleBin"_s);
    edtProtectedBackupDates = AddSpinEdit(u"edtProtectedBackupDates"_s, u"Geschützte Backup-Tage:"_s,
        u"NumberOfProtectedBackupDates"_s, 1, 500);
    AddNote(u"An einem geschützten Tag können Backup-Dateien nicht gelöscht werden."_s);
}
