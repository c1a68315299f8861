/*
 * Declares two option pages on the common frame. Each publishes its editors as raw pointers
 * without an initial value, so they can be used only after the constructor has set them.
 */
#pragma once
// The pages of the category "Daten-Backup": automatic backups and reminders, and the
// backup administration.
#include "Gui/Einstellungen/fm_CustomOptionFrame.h"

class TfmEnDBBackup : public TfmCustomOptionFrame
{
    Q_OBJECT
public:
    explicit TfmEnDBBackup(QWidget *parent = nullptr);

    TcxTICheckBox *chkAutoBackup;
    TcxTICheckBox *chkBackupAfterStart;
    TcxTICheckBox *chkBackupBeforeClose;
    TcxTICheckBox *chkBackupReminding;
    TcxTISpinEdit *edtBackupRemindInterval;
    TcxTICheckBox *chkBackupExternalStoreReminding;
    TcxTISpinEdit *edtBackupExternalStoreRemindInterval;
};

class TfmEnDBBackupverwaltung : public TfmCustomOptionFrame
{
    Q_OBJECT
public:
    explicit TfmEnDBBackupverwaltung(QWidget *parent = nullptr);

    TcxTICheckBox *chkMoveToRecycleBin;
    TcxTISpinEdit *edtProtectedBackupDates;
};
