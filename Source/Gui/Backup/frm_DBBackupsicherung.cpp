/*
 * Lets the user copy the newest backup file to an external place. SelectType finds the source and
 * may propose a target, ChooseTargetClick or typing changes the target, and SichernClick checks
 * it, copies the file and records the copy in the options' bookkeeping. Two members link these
 * steps: FSource holds the full path of the file to copy, empty when there is none, and
 * FJustCopied locks the copy button after a success until the target is touched again.
 * UpdateButtons derives the button's state from both, so it has to run after either of them
 * changes.
 */
#include "Gui/Backup/frm_DBBackupsicherung.h"

#include "Core/u_DatabasePath.h"
#include "Core/u_FileUtils.h"
#include "Core/u_Options.h"
#include "Gui/Backup/frm_DBBackupverwaltung.h"
#include "Gui/Backup/u_BackupCopy.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Builds the widgets with no source chosen yet; the first SelectType comes from showEvent, so the
// copy button starts disabled.
TfrmDBBackupsicherung::TfrmDBBackupsicherung(QWidget *owner)
    : TfrmCustomDialog(owner)
    , lblHeader(new QLabel(u"Die zuletzt erstellte Backup-Datei extern sichern..."_s, ClientArea()))
    , cbBackupArt(new QComboBox(ClientArea()))
    , edtBackupDatei(new QLineEdit(ClientArea()))
    , lblSize(new QLabel(u"[]"_s, ClientArea()))
    , edtSicherungspfad(new QLineEdit(ClientArea()))
    , btnSicherungspfad(new QToolButton(ClientArea()))
    , btnSichern(new TcxButton(u"Backup sichern"_s, ClientArea()))
    , chkClose(new TcxCheckBox(u"Nach erfolgreicher Sicherung den Dialog schließen"_s, ClientArea()))
{
    setWindowTitle(u"Backup-Sicherung"_s);
    QFont bold = lblHeader->font();
    bold.setBold(true);
    lblHeader->setFont(bold);
    cbBackupArt->setObjectName(u"cbBackupArt"_s);
    // The item data is the backup type handed to SelectType, so it must match the type that
    // showEvent passes.
    cbBackupArt->addItem(u"Eigenes Backup"_s, 0);
    edtBackupDatei->setObjectName(u"edtBackupDatei"_s);
    edtBackupDatei->setReadOnly(true);
    lblSize->setObjectName(u"lblSize"_s);
    // Reserves room for a twelve-digit size, so that the row keeps its layout when the size text
    // changes.
    lblSize->setMinimumWidth(lblSize->fontMetrics().horizontalAdvance(u"[999.999.999.999 Bytes]"_s));
    edtSicherungspfad->setObjectName(u"edtSicherungspfad"_s);
    btnSicherungspfad->setObjectName(u"btnSicherungspfad"_s);
    btnSicherungspfad->setText(u"..."_s);
    btnSichern->setObjectName(u"btnSichern"_s);
    btnSichern->setMinimumWidth(120);
    chkClose->setObjectName(u"chkClose"_s);
    chkClose->SetChecked(true);
    btnCancel->setText(u"&Schließen"_s);

    // Each pair of widgets sits in a container of its own, because AddItem puts one widget behind
    // one caption.
    auto *quelle = new QWidget(ClientArea());
    auto *quelleRow = new QHBoxLayout(quelle);
    quelleRow->setContentsMargins(0, 0, 0, 0);
    quelleRow->addWidget(edtBackupDatei, 1);
    quelleRow->addWidget(lblSize);
    auto *ziel = new QWidget(ClientArea());
    auto *zielRow = new QHBoxLayout(ziel);
    zielRow->setContentsMargins(0, 0, 0, 0);
    zielRow->setSpacing(2);
    zielRow->addWidget(edtSicherungspfad, 1);
    zielRow->addWidget(btnSicherungspfad);

    connect(cbBackupArt, &QComboBox::activated, this,
        [this](int index) { RunGuarded([&] { SelectType(cbBackupArt->itemData(index).toInt(), false); }); });
    // textEdited comes from typing only, so a path set by code does not unlock the button after a
    // copy; textChanged below also covers setText, but merely refreshes the button.
    connect(edtSicherungspfad, &QLineEdit::textEdited, this, [this] {
        FJustCopied = false;
        UpdateButtons();
    });
    connect(edtSicherungspfad, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(btnSicherungspfad, &QToolButton::clicked, this, Guarded([this] { ChooseTargetClick(); }));
    connect(btnSichern, &QPushButton::clicked, this, Guarded([this] { SichernClick(); }));

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(lblHeader, {});
    b->AddItem(cbBackupArt, u"Art des Backups:"_s).ControlWidth(200);
    b->AddItem(quelle, u"Backup-Datei:"_s);
    b->AddItem(ziel, u"Sicherungspfad:"_s);
    b->BeginRowGroup();
    b->AddItem(btnSichern, {});
    b->AddItem(chkClose, {});
    b->EndGroup();
    b->EndGroup();
    b->FormSizeable();
    setMinimumWidth(520);
    setMaximumWidth(1000);
    resize(560, sizeHint().height());
    UpdateButtons();
}

void TfrmDBBackupsicherung::FormCreate()
{
    StorePlacementIn(GetFormIdent(this));
}

// Queued, so the backup folder is searched once control is back in the event loop and not inside
// the show event. Each show event selects type 0 again and refills the target.
void TfrmDBBackupsicherung::showEvent(QShowEvent *event)
{
    TfrmCustomDialog::showEvent(event);
    QMetaObject::invokeMethod(
        this, [this] { RunGuarded([this] { SelectType(0, true); }); }, Qt::QueuedConnection);
}

// Sets FSource and its display; without setTarget the target path stays as the user left it.
void TfrmDBBackupsicherung::SelectType(int type, bool setTarget)
{
    const QString newest = FindNewestBackup(GetBackupFolder(), type);
    FSource = newest;
    if (!newest.isEmpty()) {
        edtBackupDatei->setText(QFileInfo(newest).fileName());
        // German grouping: 1234567 bytes become "[1.234.567 Bytes]".
        lblSize->setText(u"[%1 Bytes]"_s.arg(
            QLocale(QLocale::German, QLocale::Germany).toString(QFileInfo(newest).size())));
    } else {
        edtBackupDatei->clear();
    }
    if (setTarget) {
        const QString folder
            = QDir::fromNativeSeparators(GetOptions().DatenBackup()->BackupLastExternalStoreDirectory());
        // Proposes the last external folder with the source's file name, for example
        // D:\Extern\a.fdk. The field is left empty when there is no backup, no stored folder or
        // the folder is not there now, such as an unplugged drive.
        edtSicherungspfad->setText(!newest.isEmpty() && !folder.isEmpty() && QDir(folder).exists()
                ? QDir::toNativeSeparators(QDir(folder).filePath(QFileInfo(newest).fileName()))
                : QString());
    }
    UpdateButtons();
}

void TfrmDBBackupsicherung::ChooseTargetClick()
{
    const QString text = QDir::fromNativeSeparators(edtSicherungspfad->text().trimmed());
    const QString stored
        = QDir::fromNativeSeparators(GetOptions().DatenBackup()->BackupLastExternalStoreDirectory());
    QString folder;
    QString name = QFileInfo(FSource).fileName();
    // A text with a suffix counts as a file: D:/Extern/a.fdk opens D:/Extern with a.fdk preset.
    // Otherwise the text is taken as a folder if it exists, else the stored folder is used, and
    // the source's own file name is preset.
    if (!QFileInfo(text).suffix().isEmpty()) {
        folder = QFileInfo(text).absolutePath();
        name = QFileInfo(text).fileName();
    } else {
        folder = !text.isEmpty() && QDir(text).exists() ? text : stored;
    }
    const QString chosen = ChooseBackupTarget(this, folder, name);
    if (!chosen.isEmpty()) {
        edtSicherungspfad->setText(QDir::toNativeSeparators(chosen));
        // setText has already called UpdateButtons through textChanged, but with the old flag, and
        // sends no signal when the same path is chosen again; hence the second call after the
        // reset.
        FJustCopied = false;
        UpdateButtons();
    }
}

void TfrmDBBackupsicherung::UpdateButtons()
{
    btnSichern->setEnabled(
        !FJustCopied && !FSource.isEmpty() && !edtSicherungspfad->text().trimmed().isEmpty());
}

// Checks the target, settles what happens to a file already there, then copies and records. Each
// early return leaves FJustCopied unset, so the user can correct the path and try again.
void TfrmDBBackupsicherung::SichernClick()
{
    const QString target = QDir::fromNativeSeparators(edtSicherungspfad->text().trimmed());
    const QFileInfo info(target);
    if (!info.absoluteDir().exists()) {
        ShowMessageDlg(u"Das Sicherungsverzeichnis existiert nicht.\r\n"
                       "Sie müssen ein vorhandenes Verzeichnis als Speicherort auswählen.\r\n\r\n"
                       "Überprüfen Sie den Sicherungspfad und versuchen es danach erneut."_s,
            mtError, mbOK);
        return;
    }
    if (info.exists()) {
        if (IsLastExternalStore(target)) {
            ShowMessageDlg(u"Die letzte Backup-Datei wurde bereits am Sicherungsort gespeichert.\r\n"
                           "Das nochmalige Sichern am Sicherungsort ist nicht notwendig."_s,
                mtInformation, mbOK);
            return;
        }
        // Yes moves the existing file to the name FreeFileName gives, and a failed rename stops
        // the copy; with No the copy goes ahead while the old file still has its name.
        if (ShowMessageDlg(u"Eine Backup-Datei mit diesem Namen existiert bereits am Sicherungsort.\r\n\r\n"
                           "Wollen Sie diese Datei erhalten (die Datei wird umbenannt)?"_s,
                mtWarning, TMsgDlgButtons(mbYes) | mbNo)
            == mrYes) {
            if (!QFile::rename(target, FreeFileName(target))) {
                ShowMessageDlg(BackupSystemErrorText(u"In der Backup-Sicherung"_s,
                                   u"Die vorhandene Datei kann nicht umbenannt werden."_s),
                    mtError, mbOK);
                return;
            }
        }
    }
    // The store is recorded only after the copy has returned its checksum, so a failed copy leaves
    // no record.
    try {
        const quint32 crc = CopyBackupFile(FSource, target);
        RecordExternalStore(FSource, crc, info.absolutePath());
    } catch (const Exception &e) {
        ShowMessageDlg(BackupSystemErrorText(u"In der Backup-Sicherung"_s, e.Message()), mtError, mbOK);
        return;
    }
    // Set after success only; it matters when the dialog stays open, as it then prevents the same
    // copy from being started twice.
    FJustCopied = true;
    UpdateButtons();
    if (chkClose->Checked())
        SetModalResult(mrOk);
}
