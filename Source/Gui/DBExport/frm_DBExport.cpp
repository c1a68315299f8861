/*
 * Exports chosen tables either to a file or to the DBE server, for the ticked driving schools and
 * with an expiry date. The constructor builds and connects the controls, FormCreate fills them,
 * and btnStartExportClick runs the export. It hands FManager two callbacks: one completes the file
 * header and may refuse the export, the other moves the progress bar. FTransferRunning and the
 * login's Running() decide in UpdateControls what can be used meanwhile, so a change of either
 * needs a call to it.
 */
#include "Gui/DBExport/frm_DBExport.h"

#include "Core/u_DatabasePath.h"
#include "Core/u_FileUtils.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/DBExport/u_WorkProgress.h"
#include "Platform/Rest/DBEProtocol.h"
#include "Platform/System/PrivateFiles.h"
#include "Platform/Widgets/AwDialogs.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/ItemRows.h"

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

TfrmDBExport::TfrmDBExport(QWidget *owner)
    : TfrmCustomDBExchange(owner, u"DBExport.ExportDateien"_s)
    , edtFileName(new QComboBox(ClientArea()))
    , btnFileName(new QToolButton(ClientArea()))
    , chkSaveToServer(new TcxCheckBox(u"Daten auf dem DBE-Server speichern"_s, ClientArea()))
    , edtHaltbarBis(new TcxDateEdit(ClientArea()))
    , vlvFahrschule(new QListWidget(ClientArea()))
    , cbbSelectionByName(new QComboBox(ClientArea()))
    , btnSaveOrDeleteSelection(new TcxButton(u"Speichern"_s, ClientArea()))
    , vlvExportItems(new TExportItemsView(FManager, ClientArea()))
    , btnStartExport(new TcxButton(u"Daten exportieren"_s, ClientArea()))
    , pgbWorkProgress(new QProgressBar(ClientArea()))
{
    ShowWholeGlyphRows(vlvFahrschule);
    // Has to exist before UpdateControls runs, which asks it for Running().
    FLogin = new TDBEServerLogin(chkSaveToServer, this);
    FSelections = new TNamedSelections(u"DBExport.Export.SelectionNameValues"_s, cbbSelectionByName,
        btnSaveOrDeleteSelection, vlvExportItems, this);
    FFileNames = edtFileName;
    setWindowTitle(u"Daten exportieren"_s);
    edtFileName->setObjectName(u"edtFileName"_s);
    edtFileName->setEditable(true);
    ShowWholeGlyphRows(edtFileName->view());
    // The drop-down holds at most three file names; QComboBox drops what goes beyond that.
    edtFileName->setMaxCount(3);
    btnFileName->setObjectName(u"btnFileName"_s);
    btnFileName->setText(u"..."_s);
    chkSaveToServer->setObjectName(u"chkSaveToServer"_s);
    edtHaltbarBis->setObjectName(u"edtHaltbarBis"_s);
    vlvFahrschule->setObjectName(u"vlvFahrschule"_s);
    cbbSelectionByName->setObjectName(u"cbbSelectionByName"_s);
    btnSaveOrDeleteSelection->setObjectName(u"btnSaveOrDeleteSelection"_s);
    vlvExportItems->setObjectName(u"vlvExportItems"_s);
    btnStartExport->setObjectName(u"btnStartExport"_s);
    pgbWorkProgress->setObjectName(u"pgbWorkProgress"_s);
    pgbWorkProgress->setTextVisible(false);
    pgbWorkProgress->setVisible(false);
    // An export leaves the dialog open for another one, so the button closes it rather than
    // cancelling something.
    btnCancel->setText(u"&Schließen"_s);

    auto *fileRow = new QWidget(ClientArea());
    auto *fileLayout = new QHBoxLayout(fileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->setSpacing(2);
    fileLayout->addWidget(edtFileName, 1);
    fileLayout->addWidget(btnFileName);
    auto *startRow = new QWidget(ClientArea());
    auto *startLayout = new QHBoxLayout(startRow);
    startLayout->setContentsMargins(0, 0, 0, 0);
    startLayout->addWidget(btnStartExport);
    startLayout->addWidget(pgbWorkProgress, 1);
    btnStartExport->setMinimumWidth(150);

    const TMarkActions branches = AddMarkActions(
        *this, vlvFahrschule, u"actMarkAllFahrschuleItems"_s, u"actUnmarkAllFahrschuleItems"_s);
    actMarkAllFahrschuleItems = branches.MarkAll;
    actUnmarkAllFahrschuleItems = branches.UnmarkAll;
    pmFahrschule = branches.Menu;
    // The last argument asks the view for its read-only state at the time of the call, not once
    // here.
    const TMarkActions items = AddMarkActions(*this, vlvExportItems, u"actMarkAllExItems"_s,
        u"actUnmarkAllExItems"_s, [this] { return vlvExportItems->ReadOnly(); });
    actMarkAllExItems = items.MarkAll;
    actUnmarkAllExItems = items.UnmarkAll;
    pmExItems = items.Menu;

    // Lets the login switch the controls when its state changes, without knowing this dialog.
    FLogin->OnChanged = [this] { UpdateControls(); };
    connect(btnFileName, &QToolButton::clicked, this, Guarded([this] { edtFileNameButtonClick(); }));
    connect(chkSaveToServer, &TcxCheckBox::EditValueChanged, this, Guarded([this] { FLogin->BoxChanged(); }));
    // QComboBox sends this signal for changes made by code as well, not just for a choice by the
    // user.
    connect(cbbSelectionByName, &QComboBox::currentIndexChanged, this,
        Guarded([this] { FSelections->ComboChanged(); }));
    connect(btnSaveOrDeleteSelection, &QPushButton::clicked, this,
        Guarded([this] { FSelections->ButtonClick(); }));
    connect(btnStartExport, &QPushButton::clicked, this, Guarded([this] { btnStartExportClick(); }));

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(fileRow, u"Dateiname:"_s).CaptionWidth(100).ControlWidth(250);
    b->AddItem(chkSaveToServer, {});
    b->AddItem(edtHaltbarBis, u"Verwendbar bis:"_s).CaptionWidth(100).ControlWidth(140);
    b->BeginBox(u"Auswahl der Empfänger (Fahrschulen)"_s);
    b->AddItem(vlvFahrschule, {}).ControlHeight(80);
    b->EndGroup();
    b->BeginBox(u"Auswahl der zu exportierenden Daten"_s);
    b->BeginRowGroup();
    b->AddItem(cbbSelectionByName, {}).AlignHorzClient();
    b->AddItem(btnSaveOrDeleteSelection, {}).ControlWidth(90);
    b->EndGroup();
    b->AddItem(vlvExportItems, {}).ControlHeight(220);
    b->EndGroup();
    b->AddItem(startRow, {});
    b->EndGroup();
    b->FormSizeable();
    // Comes last, since the size hint takes in the finished layout.
    resize(420, sizeHint().height());
}

TfrmDBExport::~TfrmDBExport() = default;

void TfrmDBExport::FormCreate()
{
    StorePlacementIn(GetFormIdent(this));
    // The export can be used for one week unless the user picks another date.
    edtHaltbarBis->SetDate(Today() + 7);
    for (const auto &[oid, name] : ReadFahrschulen()) {
        auto *item = new QListWidgetItem(name, vlvFahrschule);
        // The row shows the name, but TickedRecipients returns this id, which is what the export
        // and the upload work with.
        item->setData(Qt::UserRole, oid);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // Needed even for "unticked": without a check state the row would show no box at all.
        item->setCheckState(Qt::Unchecked);
    }
    // The file dialog starts in this folder.
    CreatePrivateFolder(GetExportFolder());
    LoadExportFileHistory(FileHistorySection(), edtFileName);
    FSelections->Load();
    btnSaveOrDeleteSelection->setFixedHeight(cbbSelectionByName->sizeHint().height());
    // Brings the controls in line with the history and the selections just loaded.
    UpdateControls();
}

void TfrmDBExport::edtFileNameButtonClick()
{
    QFileDialog dialog(this);
    UseGermanFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite); // the export asks when it writes
    // Adds ".eda" to a name typed in the file dialog without a suffix. A name typed straight into
    // the combo box is used as it stands.
    dialog.setDefaultSuffix(u"eda"_s);
    dialog.setNameFilter(u"Export Dateien (*.eda)"_s);
    dialog.setDirectory(GetExportFolder());
    dialog.selectFile(edtFileName->currentText());
    // Cancelling leaves the file name and the history untouched.
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    AddRecentFile(edtFileName, dialog.selectedFiles().constFirst());
}

// Collects the ids in the order of the list; no tick gives an empty list, which OnBeforeExport
// turns down.
QStringList TfrmDBExport::TickedRecipients() const
{
    QStringList oids;
    for (int i = 0; i < vlvFahrschule->count(); ++i)
        if (vlvFahrschule->item(i)->checkState() == Qt::Checked)
            oids << vlvFahrschule->item(i)->data(Qt::UserRole).toString();
    return oids;
}

void TfrmDBExport::btnStartExportClick()
{
    // Target, file name and recipients are read once at the start, so the callbacks and the later
    // steps all work with the same values.
    const bool toServer = chkSaveToServer->Checked();
    // Kept with forward slashes inside and turned back into the platform's form for messages.
    const QString fileName = QDir::fromNativeSeparators(edtFileName->currentText().trimmed());
    // The server needs no file name, so an empty one is an error just for the export to a file.
    if (!toServer && fileName.isEmpty()) {
        ShowMessageDlg(u"Sie haben keinen Dateinamen eingegeben."_s, mtError, mbOK);
        return;
    }
    // Serves twice: 0 stops the export, any other number becomes the end of the progress range.
    const int n = FManager.SelectedCount();
    if (n == 0) {
        ShowMessageDlg(u"Sie haben keine Tabelle(n) ausgewählt."_s, mtError, mbOK);
        return;
    }
    const QStringList recipients = TickedRecipients();
    // Called by FManager during the export. It refers to local variables of this method, so it
    // holds for the running call and is set anew at each start.
    FManager.OnBeforeExport = [&](TExportFileHeader &header, bool &allow) {
        header.Expiry = edtHaltbarBis->Date();
        header.Recipients = recipients;
        // Checked before the overwrite question, so nobody is asked about a file when the export
        // cannot go ahead. For the server that question is left out.
        if (recipients.isEmpty()) {
            ShowMessageDlg(u"Sie haben keine(n) Empfänger ausgewählt!"_s, mtError, mbOK);
            allow = false;
        } else if (!toServer && QFileInfo::exists(fileName)) {
            // a file written earlier, also by this dialog a moment ago, is replaced only on "Ja"
            allow = ShowMessageDlg(
                        u"Die Datei \"%1\" ist bereits vorhanden.\r\n"
                        "Wollen Sie die Datei überschreiben?"_s.arg(QDir::toNativeSeparators(fileName)),
                        mtConfirmation, mbYes | mbNo, mrNo)
                == mrYes;
        }
    };
    FManager.OnProgress = [this](int number) {
        pgbWorkProgress->setValue(number);
        // The export runs in the GUI thread, so the bar would not repaint without this. Keeping
        // user input out prevents a second click on a button from starting something in the middle
        // of the export.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Must be set before UpdateControls below, which locks the inputs because of it.
    FTransferRunning = true;
    pgbWorkProgress->setRange(0, n);
    pgbWorkProgress->setValue(0);
    pgbWorkProgress->setVisible(true);
    UpdateControls();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Undoes the preparations above. Override cursors are stacked, so it must run exactly once for
    // the one set before.
    const auto endExport = [this] {
        QApplication::restoreOverrideCursor();
        pgbWorkProgress->setValue(0);
        pgbWorkProgress->setVisible(false);
        FTransferRunning = false;
        UpdateControls();
    };
    // Covers an exception during the export. The normal paths dismiss the guard and call endExport
    // themselves, so that cursor and controls are back before the closing message opens; without
    // dismiss it would run twice.
    auto finish = qScopeGuard(endExport);
    if (!toServer) {
        // For a name without a folder absolutePath() gives the current directory.
        CreatePrivateFolder(QFileInfo(fileName).absolutePath());
        const bool written = FManager.ExportToFile(fileName);
        finish.dismiss();
        endExport();
        // the file goes on to another branch by hand: the user is told where it is
        if (written)
            ShowMessageDlg(
                u"Die Daten wurden in die Datei \"%1\" exportiert."_s.arg(QDir::toNativeSeparators(fileName)),
                mtInformation, mbOK);
        return;
    }
    // Empty data skips password and upload, and the method ends with the message that nothing was
    // exported.
    QByteArray data = FManager.ExportToString();
    bool uploaded = false;
    bool unsure = false; // sent, but no answer came
    QString password;
    TDBERestAdminClient *client = FLogin->Client();
    // Tested from left to right: the password is asked for when there is data to send and a client
    // to send it with. Cancelling that dialog skips the upload.
    if (!data.isEmpty() && client && TfrmDBTransferPasswort::Execute(this, true, password)) {
        // A named object, so it lives until the upload is over; a temporary would be gone before
        // it began.
        const TTransferProgress progress(*client);
        switch (client->Upload(data, password, recipients)) {
        case TDBERestAdminClient::trOk:
            uploaded = true;
            break;
        case TDBERestAdminClient::trNoAutoPassword:
            ShowMessageDlg(
                u"Die automatische Generierung eines Passwortes ist fehlgeschlagen."_s, mtError, mbOK);
            break;
        case TDBERestAdminClient::trEncryptionFailed:
            ShowMessageDlg(
                u"Bei der Verschlüsselung der Exportdaten ist ein Fehler aufgetreten."_s, mtError, mbOK);
            break;
        default:
            // A failed transfer does not prove that nothing reached the server, so the client is
            // asked before the closing message is chosen.
            unsure = client->UploadMayHaveArrived();
            ShowMessageDlg(u"Bei der Datenübertragung zum DBE-Server ist ein Fehler aufgetreten.\r\n"_s
                    + client->FailureText(TDBERestAdminClient::TCall::Upload),
                mtError, mbOK);
        }
    }
    // Cleared before the closing message, which stays open until the user answers and would
    // otherwise keep both in memory that long.
    SecureClear(password);
    SecureClear(data);
    finish.dismiss();
    endExport();
    // Three outcomes: uploaded gives the success text, a definite failure "keine Daten
    // exportiert". When it is unsure neither appears, and the error shown above is the last word.
    if (!uploaded && !unsure)
        ShowMessageDlg(u"Es wurden keine Daten exportiert."_s, mtInformation, mbOK);
    else if (uploaded)
        ShowMessageDlg(u"Die Daten wurden zum DBE-Server übertragen. Die gewählten Empfänger können sie "
                       "dort mit \"Daten importieren\" abholen."_s,
            mtInformation, mbOK);
}

void TfrmDBExport::UpdateControls()
{
    // A running login locks the server box and the start button, while dates, recipients and
    // tables can still be changed; a transfer locks those as well.
    const bool busy = FTransferRunning || FLogin->Running();
    vlvFahrschule->setEnabled(!FTransferRunning);
    vlvExportItems->setEnabled(!FTransferRunning);
    edtHaltbarBis->setEnabled(!FTransferRunning);
    cbbSelectionByName->setEnabled(!FTransferRunning);
    btnSaveOrDeleteSelection->setEnabled(!FTransferRunning);
    // The name matters for a file export alone, so it is greyed out while the server is the
    // target.
    edtFileName->setEnabled(!chkSaveToServer->Checked() && !FTransferRunning);
    // Follows the edit field, so the rule stands in one place.
    btnFileName->setEnabled(edtFileName->isEnabled());
    chkSaveToServer->setEnabled(!busy);
    btnStartExport->setEnabled(!busy);
    btnCancel->setEnabled(!FLogin->Running());
    RequestActionUpdate();
}
