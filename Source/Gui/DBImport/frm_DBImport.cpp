/*
 * Lets the user pick a source and the tables to import, then hands the data to FManager. A file is
 * imported by its name; server data is first listed by FillFilialen after the login, then
 * downloaded with a password and imported from memory. FManager calls back for conflicts and
 * progress while the import runs inside btnStartImportClick. FTransferRunning and the login's
 * state decide in UpdateControls what can be used, so each change of either has to be followed by
 * a call to it.
 */
#include "Gui/DBImport/frm_DBImport.h"

#include "Core/u_FileUtils.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/DBExport/u_WorkProgress.h"
#include "Gui/DBImport/frm_DBImportKonflikt.h"
#include "Platform/Rest/DBEProtocol.h"
#include "Platform/Widgets/AwDialogs.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/ItemRows.h"
#include "Platform/Widgets/LayoutControl.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QScopeGuard>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

/// What a download that brought nothing saw; empty for one that needs no message.
QString downloadFailureText(TDBERestAdminClient::TTransferResult result, const TDBERestAdminClient &client)
{
    // Shared by the damaged and the altered case, where loading again may help; the other cases
    // need a different step from the user.
    const QString again
        = u"Bitte laden Sie die Daten noch einmal; sind sie wieder beschädigt, exportiert die "
          u"Filiale, von der sie stammen, die Daten neu."_s;
    switch (result) {
    case TDBERestAdminClient::trWrongPassword:
        return u"Das Passwort zum Entschlüsseln der importierten Daten ist falsch."_s;
    case TDBERestAdminClient::trDamaged:
        return u"Die vom DBE-Server geladenen Daten sind beschädigt oder unvollständig: Sie sind nicht mehr "
               u"die Daten, die verschlüsselt wurden.\r\n"_s
            + again;
    case TDBERestAdminClient::trAltered:
        return u"Die vom DBE-Server geladenen Daten wurden nach dem Verschlüsseln verändert: Das Passwort "
               u"stimmt, die Daten lassen sich damit aber nicht entschlüsseln.\r\n"_s
            + again;
    case TDBERestAdminClient::trNotSure:
        return u"Die vom DBE-Server geladenen Daten lassen sich mit diesem Passwort nicht entschlüsseln. "
               u"Sie stammen von einer früheren Programmversion, bei deren Daten nicht sicher zu erkennen "
               u"ist, ob das Passwort falsch ist oder die Daten beschädigt sind.\r\n"
               u"Bitte prüfen Sie das Passwort; stimmt es, exportiert die Filiale, von der die Daten "
               u"stammen, sie mit der aktuellen Programmversion neu."_s;
    case TDBERestAdminClient::trNewerFormat:
        return u"Die vom DBE-Server geladenen Daten stammen von einer neueren Version von Lenzora und werden "
               u"nicht importiert. Bitte aktualisieren Sie Lenzora."_s;
    case TDBERestAdminClient::trTransferFailed:
        // The client adds the reason of its failed download call, so this text has to be built
        // before another call is made on it.
        return u"Bei der Datenübertragung vom DBE-Server ist ein Fehler aufgetreten.\r\n"_s
            + client.FailureText(TDBERestAdminClient::TCall::Download);
    default:
        // An empty text means no message of its own to the caller. A new failure result needs a
        // case above, or the user learns only that nothing was imported.
        return {};
    }
}

} // namespace

TfrmDBImport::TfrmDBImport(QWidget *owner)
    : TfrmCustomDBExchange(owner, u"DBImport.ImportDateien"_s)
    , edtFileName(new QComboBox(ClientArea()))
    , btnFileName(new QToolButton(ClientArea()))
    , pnlFileName(new QWidget(ClientArea()))
    , cbbSelectFiliale(new QComboBox(ClientArea()))
    , chkLoadFromServer(new TcxCheckBox(u"Daten vom DBE-Server laden"_s, ClientArea()))
    , cbbSelectionByName(new QComboBox(ClientArea()))
    , btnSaveOrDeleteSelection(new TcxButton(u"Speichern"_s, ClientArea()))
    , vlvImportItems(new TExportItemsView(FManager, ClientArea()))
    , btnStartImport(new TcxButton(u"Daten importieren"_s, ClientArea()))
    , pgbWorkProgress(new QProgressBar(ClientArea()))
{
    FLogin = new TDBEServerLogin(chkLoadFromServer, this);
    FSelections = new TNamedSelections(u"DBExport.Import.SelectionNameValues"_s, cbbSelectionByName,
        btnSaveOrDeleteSelection, vlvImportItems, this);
    FFileNames = edtFileName;
    setWindowTitle(u"Daten importieren"_s);
    edtFileName->setObjectName(u"edtFileName"_s);
    edtFileName->setEditable(true);
    ShowWholeGlyphRows(edtFileName->view());
    edtFileName->setMaxCount(3);
    btnFileName->setObjectName(u"btnFileName"_s);
    btnFileName->setText(u"..."_s);
    cbbSelectFiliale->setObjectName(u"cbbSelectFiliale"_s);
    chkLoadFromServer->setObjectName(u"chkLoadFromServer"_s);
    cbbSelectionByName->setObjectName(u"cbbSelectionByName"_s);
    btnSaveOrDeleteSelection->setObjectName(u"btnSaveOrDeleteSelection"_s);
    vlvImportItems->setObjectName(u"vlvImportItems"_s);
    btnStartImport->setObjectName(u"btnStartImport"_s);
    btnStartImport->setMinimumWidth(150);
    pgbWorkProgress->setObjectName(u"pgbWorkProgress"_s);
    pgbWorkProgress->setTextVisible(false);
    pgbWorkProgress->setVisible(false);
    btnCancel->setText(u"&Schließen"_s);

    auto *fileLayout = new QHBoxLayout(pnlFileName);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->setSpacing(2);
    fileLayout->addWidget(edtFileName, 1);
    fileLayout->addWidget(btnFileName);
    auto *startRow = new QWidget(ClientArea());
    auto *startLayout = new QHBoxLayout(startRow);
    startLayout->setContentsMargins(0, 0, 0, 0);
    startLayout->addWidget(btnStartImport);
    startLayout->addWidget(pgbWorkProgress, 1);

    const TMarkActions items = AddMarkActions(*this, vlvImportItems, u"actMarkAllImItems"_s,
        u"actUnmarkAllImItems"_s, [this] { return vlvImportItems->ReadOnly(); });
    actMarkAllImItems = items.MarkAll;
    actUnmarkAllImItems = items.UnmarkAll;
    pmImItems = items.Menu;

    // The callbacks are only bound here. UpdateControls dereferences both layout items, which stay
    // null until the layout below is built, so it must not run earlier.
    FLogin->OnChanged = [this] { UpdateControls(); };
    FLogin->OnLoggedIn = [this] { FillFilialen(); };
    connect(btnFileName, &QToolButton::clicked, this, Guarded([this] { edtFileNameButtonClick(); }));
    connect(
        chkLoadFromServer, &TcxCheckBox::EditValueChanged, this, Guarded([this] { FLogin->BoxChanged(); }));
    connect(cbbSelectionByName, &QComboBox::currentIndexChanged, this,
        Guarded([this] { FSelections->ComboChanged(); }));
    connect(btnSaveOrDeleteSelection, &QPushButton::clicked, this,
        Guarded([this] { FSelections->ButtonClick(); }));
    connect(btnStartImport, &QPushButton::clicked, this, Guarded([this] { btnStartImportClick(); }));

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    // The items are kept because UpdateControls shows either the file name or the branch
    // selection, each together with its caption.
    FFileNameItem = b->AddItem(pnlFileName, u"Dateiname:"_s).CaptionWidth(100).ControlWidth(250).Item();
    FFilialeItem
        = b->AddItem(cbbSelectFiliale, u"Filialauswahl:"_s).CaptionWidth(100).ControlWidth(250).Item();
    b->AddItem(chkLoadFromServer, {});
    b->BeginBox(u"Auswahl der zu importierenden Daten"_s);
    b->BeginRowGroup();
    b->AddItem(cbbSelectionByName, {}).AlignHorzClient();
    b->AddItem(btnSaveOrDeleteSelection, {}).ControlWidth(90);
    b->EndGroup();
    b->AddItem(vlvImportItems, {}).ControlHeight(220);
    b->EndGroup();
    b->AddItem(startRow, {});
    b->EndGroup();
    b->FormSizeable();
    resize(420, sizeHint().height());
}

TfrmDBImport::~TfrmDBImport() = default;

void TfrmDBImport::FormCreate()
{
    StorePlacementIn(GetFormIdent(this));
    LoadImportFileHistory(FileHistorySection(), edtFileName);
    FSelections->Load();
    btnSaveOrDeleteSelection->setFixedHeight(cbbSelectionByName->sizeHint().height());
    // The dialog is asked only when both objects exist; otherwise take keeps the value it came
    // with. True means that the imported object was chosen.
    FManager.OnConflict = [this](TCustomDBObject *imported, TCustomDBObject *local, bool &take) {
        if (imported && local)
            take = TfrmDBImportKonflikt::Execute(*imported, *local, this);
        // The import runs in the GUI thread, so painting needs this call. User input is held back,
        // as a click handled here could re-enter the form in the middle of the import.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    FManager.OnProgress = [this](int number) {
        pgbWorkProgress->setValue(number);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Brings the controls into line with the check box and the login before the user sees them.
    UpdateControls();
}

void TfrmDBImport::edtFileNameButtonClick()
{
    QFileDialog dialog(this);
    UseGermanFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(u"eda"_s);
    dialog.setNameFilter(u"Export Dateien (*.eda)"_s);
    dialog.setDirectory(JoinPath(GetAppDataFolder(), u"Import"_s));
    dialog.selectFile(edtFileName->currentText());
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    AddRecentFile(edtFileName, dialog.selectedFiles().constFirst());
}

void TfrmDBImport::FillFilialen()
{
    // Both are emptied together, because the entries of the combo box carry positions in FFiles;
    // old entries would point into the new list.
    cbbSelectFiliale->clear();
    FFiles.clear();
    TDBERestAdminClient *client = FLogin->Client();
    if (!client->GetAllFiles(FFiles)) {
        // no list is no claim that nothing waits: the branch selection stays empty
        FFiles.clear();
        ShowMessageDlg(u"Die Liste der Dateien konnte nicht vom DBE-Server geladen werden.\r\n"_s
                + client->FailureText(TDBERestAdminClient::TCall::List),
            mtError, mbOK);
        return;
    }
    const auto branches = ReadFahrschulen();
    for (int i = 0; i < FFiles.size(); ++i) {
        const QString oid = FFiles.at(i).GetFilialOID();
        for (const auto &[branchOID, name] : branches)
            if (branchOID == oid)
                cbbSelectFiliale->addItem(u"%1 (%2)"_s.arg(name, FFiles.at(i).GetModifiedAtText()), i);
    }
    if (FFiles.isEmpty()) {
        // This entry carries no data, so btnStartImportClick treats it as no selection.
        cbbSelectFiliale->addItem(u"-- Keine Daten verfügbar --"_s);
        cbbSelectFiliale->setCurrentIndex(0);
    }
}

void TfrmDBImport::btnStartImportClick()
{
    const bool fromServer = chkLoadFromServer->Checked();
    // Typed paths may have backslashes or blanks at the ends; the checks below and the import use
    // the same cleaned name.
    const QString fileName = QDir::fromNativeSeparators(edtFileName->currentText().trimmed());
    int fileIndex = -1;
    if (fromServer) {
        bool ok = false;
        fileIndex = cbbSelectFiliale->currentData().toInt(&ok);
        // An empty selection or the placeholder also converts to 0, which is a valid position;
        // only ok tells them apart. The range check keeps a position from reaching past FFiles.
        if (!ok || fileIndex < 0 || fileIndex >= FFiles.size()) {
            ShowMessageDlg(u"Sie haben keine Filiale als Datenquelle ausgewählt."_s, mtError, mbOK);
            return;
        }
    } else if (fileName.isEmpty()) {
        ShowMessageDlg(u"Sie haben keinen Dateinamen eingegeben."_s, mtError, mbOK);
        return;
    } else if (!QFileInfo::exists(fileName)) {
        ShowMessageDlg(u"Keine Importdatei mit diesem Namen gefunden."_s, mtError, mbOK);
        return;
    }
    // Also the end of the bar's range: with 3 tables selected it runs from 0 to 3, and FManager's
    // progress numbers are set on it unchanged.
    const int n = FManager.SelectedCount();
    if (n == 0) {
        ShowMessageDlg(u"Sie haben keine Tabelle(n) zum Importieren ausgewählt."_s, mtError, mbOK);
        return;
    }
    // Set only after all checks have passed, as the early returns above run before the guard
    // exists that resets it.
    FTransferRunning = true;
    pgbWorkProgress->setRange(0, n);
    pgbWorkProgress->setValue(0);
    // Hides the "Fertig" that a previous successful import left on the bar.
    pgbWorkProgress->setTextVisible(false);
    pgbWorkProgress->setVisible(true);
    UpdateControls();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Declared before the guard, which refers to it and must be destroyed first. Until an import
    // sets it, each exit counts as nothing imported.
    int result = TExportManager::irNothing;
    // Runs on every way out from here on: cursor, bar and controls are restored after an import, a
    // cancelled password prompt or a failed download alike.
    const auto finish = qScopeGuard([this, &result] {
        QApplication::restoreOverrideCursor();
        // An import that went through shows no message: the full bar says that it ended.
        if (result == TExportManager::irDone) {
            pgbWorkProgress->setValue(pgbWorkProgress->maximum());
            pgbWorkProgress->setFormat(u"Fertig"_s);
            pgbWorkProgress->setTextVisible(true);
        } else {
            pgbWorkProgress->setValue(0);
            pgbWorkProgress->setVisible(false);
        }
        // Reset before UpdateControls, which reads it and would otherwise leave the controls
        // disabled.
        FTransferRunning = false;
        UpdateControls();
    });
    if (!fromServer) {
        result = FManager.ImportFromFile(fileName);
        return;
    }
    QString password;
    QByteArray data;
    TDBERestAdminClient *client = FLogin->Client();
    // Cancelling the prompt leaves data empty, so the flow goes on to the message that nothing was
    // imported.
    if (client && TfrmDBTransferPasswort::Execute(this, false, password)) {
        TDBERestAdminClient::TTransferResult result = TDBERestAdminClient::trTransferFailed;
        {
            // The inner block ends the progress window before a message is shown. Left open, it
            // would stay on top and the program's windows would still be disabled below it.
            const TTransferProgress progress(*client);
            data = client->Download(FFiles.at(fileIndex).GetFilialOID(), password, result);
        }
        // The password is needed for the download alone and is wiped before any message box can
        // hold up the method.
        SecureClear(password);
        if (const QString failure = downloadFailureText(result, *client); !failure.isEmpty())
            ShowMessageDlg(failure, mtError, mbOK);
    }
    // Reached after a failure message as well, which this one then follows. It returns with result
    // still irNothing, so the guard hides the bar.
    if (data.isEmpty()) {
        ShowMessageDlg(u"Es wurden keine Daten importiert."_s, mtInformation, mbOK);
        return;
    }
    result = FManager.ImportFromString(data);
    // The decrypted data is wiped only now, because ImportFromString reads it.
    SecureClear(data);
}

void TfrmDBImport::UpdateControls()
{
    const bool busy = FTransferRunning || FLogin->Running();
    const bool server = chkLoadFromServer->Checked();
    // the items, so that their captions go with them
    if (FFileNameItem->Visible() == server || FFilialeItem->Visible() != server) {
        FFileNameItem->SetVisible(!server);
        FFilialeItem->SetVisible(server);
    }
    pnlFileName->setVisible(!server);
    cbbSelectFiliale->setVisible(server);
    // The table selection depends on the transfer alone: it can be prepared while a login runs,
    // but must not change once btnStartImportClick has counted it for the bar.
    vlvImportItems->setEnabled(!FTransferRunning);
    cbbSelectionByName->setEnabled(!FTransferRunning);
    btnSaveOrDeleteSelection->setEnabled(!FTransferRunning);
    // The file name is usable only as the chosen source; its button follows the resulting state in
    // the next line.
    edtFileName->setEnabled(!server && !FTransferRunning);
    btnFileName->setEnabled(edtFileName->isEnabled());
    // Source and start also wait for the login, which may still refill the branch list that the
    // start reads.
    cbbSelectFiliale->setEnabled(!busy);
    chkLoadFromServer->setEnabled(!busy);
    btnStartImport->setEnabled(!busy);
    btnCancel->setEnabled(!FLogin->Running());
    RequestActionUpdate();
}
