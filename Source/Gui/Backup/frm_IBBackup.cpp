/*
 * Runs a single backup of the connected database from a modal dialog and reports on it in a memo.
 * The file name is settled before the dialog shows, then StartBackup hands it to a TBackupManager,
 * whose progress calls come back through Progress. The manager works in a second thread while an
 * event loop runs in this one, so the dialog goes on receiving input during the backup. FRunning
 * and the two disabled buttons therefore keep it from being closed or started again until Backup
 * returns or raises.
 */
#include "Gui/Backup/frm_IBBackup.h"

#include "Core/u_DatabasePath.h"
#include "Gui/Backup/u_BackupManager.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Platform/Persistence/FbBackupService.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/Edits.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

TfrmIBBackup::TfrmIBBackup(QWidget *owner)
    : TfrmCustomDialog(owner)
    , lblFileName(new QLabel(ClientArea()))
    , lblServer(new QLabel(ClientArea()))
    , chkFullReport(new TcxCheckBox(u"Ausführlichen Statusbericht ausgeben"_s, ClientArea()))
    , memStatus(new TcxMemo(ClientArea()))
    , btnStartBackup(nullptr)
{
    setWindowTitle(u"Datenbank Sicherung"_s);
    setMinimumSize(200, 250);
    lblFileName->setObjectName(u"lblFileName"_s);
    lblFileName->setWordWrap(true);
    lblFileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblServer->setObjectName(u"lblServer"_s);
    lblServer->setWordWrap(true);
    chkFullReport->setObjectName(u"chkFullReport"_s);
    memStatus->setObjectName(u"memStatus"_s);
    memStatus->SetReadOnly(true);
    memStatus->Memo()->setLineWrapMode(QPlainTextEdit::NoWrap);
    memStatus->Memo()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    btnStartBackup
        = AddStripButton(u"btnStartBackup"_s, u"&Backup starten"_s, Guarded([this] { StartBackup(); }));
    btnStartBackup->setFixedWidth(110);
    btnCancel->setText(u"&Schließen"_s);

    // On a server the engine writes the backup file itself, into its own file system.
    const TFbServiceTarget target = FbServiceTarget(GetDatabaseFileName());
    lblServer->setText(u"Die Datenbank liegt auf einem Datenbankserver: der Server schreibt die Backup-Datei "
                       "selbst. Das Backup-Verzeichnis muss ein Ordner sein, in den der Server schreiben "
                       "kann und den dieser Rechner unter demselben Pfad sieht."_s);
    lblServer->setVisible(target.Remote);

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(lblFileName, u"Backup-Datei:"_s);
    b->AddItem(lblServer, {});
    b->AddItem(chkFullReport, {});
    b->AddItem(memStatus, u"Status:"_s).CaptionTop().ControlHeight(160).AlignVertClient();
    b->EndGroup();
    b->FormSizeable();
    resize(480, 380);
}

void TfrmIBBackup::FormCreate()
{
    StorePlacementIn(u"IBBackup"_s);
}

// An empty name is replaced here, so the label already shows the file that StartBackup will write.
// With readOnly the result is false whatever the dialog returned.
bool TfrmIBBackup::Execute(const QString &fileName, bool readOnly)
{
    auto *dialog = Create<TfrmIBBackup>(nullptr);
    dialog->SetFileName(fileName.isEmpty() ? GetDefaultBackupFileName(u"BE"_s) : fileName);
    return RunModal(dialog, nullptr, readOnly) == mrOk && !readOnly;
}

// An empty value is kept as it is and only the label shows a text in its place; StartBackup then
// passes it on, and Backup answers with a message and writes nothing.
void TfrmIBBackup::SetFileName(const QString &value)
{
    FFileName = value;
    lblFileName->setText(
        value.isEmpty() ? u"(kein Backup-Verzeichnis vorhanden)"_s : QDir::toNativeSeparators(value));
}

void TfrmIBBackup::SetReadOnly(bool value)
{
    TfrmCustomDialog::SetReadOnly(value);
    btnStartBackup->setEnabled(!value);
    chkFullReport->SetReadOnly(value);
}

void TfrmIBBackup::StartBackup()
{
    // Tested before anything is disabled, so this raise has nothing to undo. FFileName stays the
    // same after a backup, so a second start in the same dialog ends here.
    if (!FFileName.isEmpty() && QFile::exists(FFileName))
        throw Exception(u"Eine Backupdatei mit diesem Namen existiert bereits!"_s);
    const bool wasEnabled = btnStartBackup->isEnabled();
    btnStartBackup->setEnabled(false);
    btnCancel->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FRunning = true;
    // Runs on a raise from Backup too; without it the dialog could no longer be closed. The start
    // button gets its earlier state back instead of a plain true, which respects SetReadOnly.
    const auto restore = qScopeGuard([&] {
        FRunning = false;
        QApplication::restoreOverrideCursor();
        btnStartBackup->setEnabled(wasEnabled);
        btnCancel->setEnabled(true);
    });
    TBackupManager manager(
        GetDatabaseFileName(), GetDatabaseUserName(), GetDatabasePassword(), GetDatabaseResponseTimeout());
    manager.OnProgress = [this](TBackupManager &sender, int kind, int index, const QString &text) {
        Progress(sender, kind, index, text);
    };
    // The result can be dropped: before returning false Backup has shown its own message, and
    // other failures raise.
    manager.Backup(FFileName, true);
}

// Backup sends kind 0 once at the start, 1 for each report line and 2 after the finished file has
// its final name, so "Fertig!" does not appear after a failure. Lines that arrive while the box is
// unchecked are dropped, not kept for later.
void TfrmIBBackup::Progress(TBackupManager &, int kind, int, const QString &text)
{
    QPlainTextEdit *memo = memStatus->Memo();
    switch (kind) {
    case 0:
        memo->clear();
        memo->appendPlainText(u"Backup läuft..."_s);
        break;
    case 1:
        if (chkFullReport->Checked())
            memo->appendPlainText(text);
        break;
    default:
        memo->appendPlainText(u"Fertig!"_s);
        break;
    }
}

void TfrmIBBackup::closeEvent(QCloseEvent *event)
{
    if (FRunning) {
        event->ignore(); // the backup runs to its end
        return;
    }
    TfrmCustomDialog::closeEvent(event);
}

// Escape reaches a QDialog here without passing through closeEvent or the disabled button, so the
// running backup has to be tested in this place as well.
void TfrmIBBackup::reject()
{
    if (!FRunning)
        TfrmCustomDialog::reject();
}
