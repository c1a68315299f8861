/*
 * Lists the backups of the backup folder and lets the user mark, copy, delete or restore them;
 * other dialogs share its target chooser and error text. LoadBackupList fills FRows and the tree
 * together, so that row i of one is row i of the other, and the button handlers rely on that
 * index. FMarking is set while code changes check marks, which keeps ItemChanged from reacting;
 * UpdateAuswahl must follow to refresh the summary. Marks choose what is copied or deleted,
 * whereas a restore takes the current row. RestoreProgramDatabase takes the program off its
 * database, runs the restore in a worker thread and connects again whether or not it succeeded.
 */
#include "Gui/Backup/frm_DBBackupverwaltung.h"

#include "Core/u_DatabasePath.h"
#include "Core/u_FileUtils.h"
#include "Core/u_Options.h"
#include "DataModules/dm_DataBase.h"
#include "Database/u_Schema.h"
#include "Gui/Backup/frm_IBBackupProgress.h"
#include "Gui/BrowseForFolder.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/frm_Main.h"
#include "Gui/u_ShellFunctions.h"
#include "Models/u_BenutzerManager.h"
#include "Models/u_InstallationBOM.h"
#include "Platform/Persistence/FbBackupService.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Rtl/Color.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ItemRows.h"
#include "Platform/Widgets/u_MessageWindow.h"
#include "Setup/u_Wiederherstellung.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QThread>
#include <QTreeWidget>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Same order as the header labels; LoadBackupList also colours a row by counting from colCheck to
// colSize.
enum TColumn { colCheck, colDate, colFile, colSize };

QString lastExternalFolder()
{
    return QDir::fromNativeSeparators(GetOptions().DatenBackup()->BackupLastExternalStoreDirectory());
}

} // namespace

// prefix is the start of the sentence, such as "In der Backup-Verwaltung". Both texts go in with
// one arg call, so a "%1" inside reason stays as it is.
QString BackupSystemErrorText(const QString &prefix, const QString &reason)
{
    return u"%1 ist ein System Fehler aufgetreten!\r\nDie letzte Aktion konnte nicht erfolgreich "
           "ausgeführt werden.\r\n\r\nFehler: %2\r\n"_s.arg(prefix, reason);
}

// Returns the chosen path with forward slashes, or an empty string when the user cancels. In save
// mode QFileDialog itself asks before it accepts an existing file.
QString ChooseBackupTarget(QWidget *owner, const QString &folder, const QString &backupName)
{
    QFileDialog dialog(owner);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added to a name typed without a suffix: "kopie" becomes "kopie.fdk".
    dialog.setDefaultSuffix(u"fdk"_s);
    dialog.setNameFilter(u"Backup-Dateien (*.fdk)"_s);
    // A folder that no longer exists is passed over, and the dialog opens in its default
    // directory.
    if (!folder.isEmpty() && QDir(folder).exists())
        dialog.setDirectory(folder);
    dialog.selectFile(backupName);
    if (ShowModal(dialog) != mrOk || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

// Connects the signals before the first load, so LoadBackupList has to hold FMarking while it
// creates the rows.
TfrmDBBackupverwaltung::TfrmDBBackupverwaltung(QWidget *owner)
    : TfrmCustomDialog(owner)
    , lblHeader(new QLabel(u"Backups verwalten oder löschen..."_s, ClientArea()))
    , cbBackupArt(new QComboBox(ClientArea()))
    , tvBackups(new QTreeWidget(ClientArea()))
    , lblAuswahl(new QLabel(u"Auswahl: 0/0"_s, ClientArea()))
    , btnCopyLast(new TcxButton(u"Letztes Backup kopieren..."_s, ClientArea()))
    , btnCopyMarked(new TcxButton(u"Markierte Backups kopieren..."_s, ClientArea()))
    , btnDelete(new TcxButton(u"Markierte Backups löschen"_s, ClientArea()))
    , btnRestore(new TcxButton(u"Wiederherstellen..."_s, ClientArea()))
    , actMarkAll(new QAction(u"Alle Backups (außer geschützte) markieren"_s, this))
    , actUnmarkAll(new QAction(u"Alle Markierungen aufheben"_s, this))
{
    ShowWholeGlyphRows(tvBackups);
    setWindowTitle(u"Backup-Verwaltung"_s);
    QFont bold = lblHeader->font();
    bold.setBold(true);
    lblHeader->setFont(bold);
    cbBackupArt->setObjectName(u"cbBackupArt"_s);
    cbBackupArt->addItem(u"Eigenes Backup"_s, 0);
    tvBackups->setObjectName(u"tvBackups"_s);
    tvBackups->setHeaderLabels({ QString(), u"Erstelldatum"_s, u"Dateiname"_s, u"Größe"_s });
    tvBackups->setRootIsDecorated(false);
    tvBackups->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvBackups->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvBackups->setColumnWidth(colCheck, 30);
    tvBackups->setColumnWidth(colDate, 130);
    tvBackups->setColumnWidth(colFile, 170);
    tvBackups->header()->setStretchLastSection(true);
    tvBackups->headerItem()->setTextAlignment(colSize, Qt::AlignRight | Qt::AlignVCenter);
    // Qt builds the context menu from the actions added to the tree, so the two marking actions
    // need no menu code.
    tvBackups->setContextMenuPolicy(Qt::ActionsContextMenu);
    tvBackups->addAction(actMarkAll);
    tvBackups->addAction(actUnmarkAll);
    lblAuswahl->setObjectName(u"lblAuswahl"_s);
    btnCopyLast->setObjectName(u"btnCopyLast"_s);
    btnCopyMarked->setObjectName(u"btnCopyMarked"_s);
    btnDelete->setObjectName(u"btnDelete"_s);
    btnRestore->setObjectName(u"btnRestore"_s);
    // Disables the button without the right to restore; RestoreClick checks the same right again
    // before it acts.
    btnRestore->setEnabled(IsAccessReadWrite(BenutzerManager().Rechte().RechteDatei()->Restore()));
    btnCancel->setText(u"&Schließen"_s);
    for (TcxButton *button : { btnCopyLast, btnCopyMarked, btnDelete, btnRestore })
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 24);

    connect(tvBackups, &QTreeWidget::itemChanged, this, &TfrmDBBackupverwaltung::ItemChanged);
    connect(cbBackupArt, &QComboBox::activated, this,
        [this](int index) { RunGuarded([&] { LoadBackupList(cbBackupArt->itemData(index).toInt()); }); });
    connect(btnCopyLast, &QPushButton::clicked, this, Guarded([this] { CopyLastClick(); }));
    connect(btnCopyMarked, &QPushButton::clicked, this, Guarded([this] { CopyMarkedClick(); }));
    connect(btnDelete, &QPushButton::clicked, this, Guarded([this] { DeleteClick(); }));
    connect(btnRestore, &QPushButton::clicked, this, Guarded([this] { RestoreClick(); }));
    connect(actMarkAll, &QAction::triggered, this, Guarded([this] { MarkAllClick(); }));
    connect(actUnmarkAll, &QAction::triggered, this, Guarded([this] { UnmarkAllClick(); }));

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(lblHeader, {});
    b->AddItem(cbBackupArt, u"Art des Backups:"_s).ControlWidth(200);
    b->AddItem(tvBackups, {}).ControlHeight(220).AlignVertClient();
    b->AddItem(lblAuswahl, {});
    b->BeginRowGroup();
    b->AddItem(btnCopyLast, {});
    b->AddItem(btnCopyMarked, {});
    b->AddItem(btnDelete, {});
    b->EndGroup();
    b->AddItem(btnRestore, {}).AlignHorz(ahLeft);
    b->EndGroup();
    b->FormSizeable();
    // wide enough for the three buttons in one row
    int buttons = 40;
    // With minimum widths of 170, 190 and 180 the sum is 40 + 180 + 200 + 190 = 610, which exceeds
    // 520 and becomes the width. The width is fixed, so only the height can be changed.
    for (const TcxButton *button : { btnCopyLast, btnCopyMarked, btnDelete })
        buttons += button->minimumWidth() + 10;
    setFixedWidth(std::max(520, buttons));
    setMinimumHeight(400);

    // Must be set before the first load, which reads the folder from this member.
    FFolder = GetBackupFolder();
    LoadBackupList(0);
}

void TfrmDBBackupverwaltung::FormCreate()
{
    StorePlacementIn(GetFormIdent(this));
}

// Replaces rows and tree items together and thereby drops all marks. The tree must not be sorted
// on its own, since the handlers find the file of item i in FRows.at(i).
void TfrmDBBackupverwaltung::LoadBackupList(int type)
{
    FRows = LoadBackupRows(
        FFolder, type, GetOptions().DatenBackup()->Verwaltung()->NumberOfProtectedBackupDates());
    const auto *farben = GetOptions().Farben();
    const QLocale german(QLocale::German, QLocale::Germany);
    // Setting flags, texts and check states sends itemChanged for each new item; the flag holds
    // ItemChanged back until the list is complete, and the summary is then computed once.
    FMarking = true;
    tvBackups->setUpdatesEnabled(false);
    tvBackups->clear();
    for (qsizetype i = 0; i < FRows.size(); ++i) {
        const TBackupRow &row = FRows.at(i);
        auto *item = new QTreeWidgetItem(tvBackups);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(colCheck, Qt::Unchecked);
        item->setText(colDate, row.DateText);
        item->setText(colFile, row.FileName);
        item->setText(colSize, german.toString(row.Size));
        item->setTextAlignment(colSize, Qt::AlignRight | Qt::AlignVCenter);
        if (row.IsProtected) {
            // Among the protected rows the first of the list gets the green colour and the others
            // the yellow one; unprotected rows keep the normal background.
            const QColor colour = ColorToQColor(i == 0 ? farben->InfoFarbeGruen() : farben->InfoFarbeGelb());
            for (int c = colCheck; c <= colSize; ++c)
                item->setBackground(c, colour);
        }
    }
    tvBackups->setUpdatesEnabled(true);
    FMarking = false;
    UpdateAuswahl();
}

// A row without a tree item counts as not checked.
bool TfrmDBBackupverwaltung::IsChecked(int row) const
{
    const QTreeWidgetItem *item = tvBackups->topLevelItem(row);
    return item && item->checkState(colCheck) == Qt::Checked;
}

void TfrmDBBackupverwaltung::SetChecked(int row, bool value)
{
    if (QTreeWidgetItem *item = tvBackups->topLevelItem(row))
        item->setCheckState(colCheck, value ? Qt::Checked : Qt::Unchecked);
}

// Handles a mark set by the user; changes to other columns, or made while FMarking is set, are
// ignored.
void TfrmDBBackupverwaltung::ItemChanged(QTreeWidgetItem *item, int column)
{
    if (FMarking || column != colCheck)
        return;
    // a row among several selected ones gives them all its state
    const QList<QTreeWidgetItem *> selected = tvBackups->selectedItems();
    // With three rows selected, checking one of them checks all three. FMarking is needed because
    // each setCheckState would otherwise enter this method again. A row outside the selection
    // changes alone.
    if (item->isSelected() && selected.size() > 1) {
        FMarking = true;
        for (QTreeWidgetItem *other : selected)
            other->setCheckState(colCheck, item->checkState(colCheck));
        FMarking = false;
    }
    UpdateAuswahl();
}

// Recomputes the summary and the marking actions from the check marks; callers that set FMarking
// call it after clearing the flag.
void TfrmDBBackupverwaltung::UpdateAuswahl()
{
    int checked = 0;
    qint64 bytes = 0;
    bool unprotectedUnchecked = false;
    for (int i = 0; i < FRows.size(); ++i) {
        if (IsChecked(i)) {
            ++checked;
            // A negative size counts as 0, so it cannot reduce the sum.
            bytes += std::max<qint64>(FRows.at(i).Size, 0);
        } else if (!FRows.at(i).IsProtected) {
            unprotectedUnchecked = true;
        }
    }
    // Two of five rows with 1572864 and 524288 bytes give 2097152 / 1048576, shown as "Auswahl:
    // 2/5 - 2,0 (MB)". The decimal point is replaced by a comma for German.
    if (checked == 0 && FRows.isEmpty())
        lblAuswahl->setText(u"Auswahl: 0/0"_s);
    else
        lblAuswahl->setText(
            u"Auswahl: %1/%2 - %3 (MB)"_s.arg(checked)
                .arg(FRows.size())
                .arg(QString::number(static_cast<double>(bytes) / 1048576.0, 'f', 1).replace(u'.', u',')));
    // Marking all is offered while an unprotected row is unchecked, since protected rows are not
    // marked by it; unmarking is offered once a row is checked.
    actMarkAll->setEnabled(unprotectedUnchecked);
    actUnmarkAll->setEnabled(checked > 0);
}

// Protected rows keep the state they have, so one that the user marked by hand stays marked.
void TfrmDBBackupverwaltung::MarkAllClick()
{
    FMarking = true;
    for (int i = 0; i < FRows.size(); ++i)
        if (!FRows.at(i).IsProtected)
            SetChecked(i, true);
    FMarking = false;
    UpdateAuswahl();
}

// Clears protected rows too, which is the quick way out when DeleteClick refuses because of them.
void TfrmDBBackupverwaltung::UnmarkAllClick()
{
    FMarking = true;
    for (int i = 0; i < FRows.size(); ++i)
        SetChecked(i, false);
    FMarking = false;
    UpdateAuswahl();
}

// Takes the first row of the list, whatever is marked.
void TfrmDBBackupverwaltung::CopyLastClick()
{
    if (FRows.isEmpty()) {
        ShowMessageDlg(u"Es ist keine Backup-Datei vorhanden!\r\n"_s, mtError, mbOK);
        return;
    }
    CopyFiles({ QDir(FFolder).filePath(FRows.first().FileName) }, true);
}

void TfrmDBBackupverwaltung::CopyMarkedClick()
{
    QStringList files;
    for (int i = 0; i < FRows.size(); ++i)
        if (IsChecked(i))
            files << QDir(FFolder).filePath(FRows.at(i).FileName);
    if (files.isEmpty()) {
        ShowMessageDlg(u"Sie haben keine Backup-Datei markiert!\r\n"_s, mtError, mbOK);
        return;
    }
    // One marked file may be given a new name in the file dialog; several are copied under their
    // own names into one folder.
    CopyFiles(files, files.size() == 1);
}

// Copies files, which must not be empty, and records the first of them as the last external store.
// Cancelling either dialog ends it before a file is written.
void TfrmDBBackupverwaltung::CopyFiles(const QStringList &files, bool single)
{
    QStringList targets;
    QString folder;
    if (single) {
        const QString target
            = ChooseBackupTarget(this, lastExternalFolder(), QFileInfo(files.first()).fileName());
        if (target.isEmpty())
            return;
        targets << target;
        folder = QFileInfo(target).absolutePath();
    } else {
        folder = lastExternalFolder();
        // folder goes in as the starting place and comes back as the user's choice.
        if (!BrowseForFolder(u"Verzeichnis für den Export"_s, {}, folder, this, bifNewDialogStyle))
            return;
        for (const QString &f : files)
            targets << QDir(folder).filePath(QFileInfo(f).fileName());
    }
    // The first exception ends the loop: if the third of five copies fails, the two before it stay
    // at the target, the last two are not tried and nothing is recorded.
    try {
        quint32 firstCrc = 0;
        for (qsizetype i = 0; i < files.size(); ++i) {
            const quint32 crc = CopyBackupFile(files.at(i), targets.at(i));
            if (i == 0)
                firstCrc = crc;
        }
        // The files follow the order of the list, so the topmost of the copied backups is
        // recorded, with its own checksum.
        RecordExternalStore(files.first(), firstCrc, folder);
    } catch (const Exception &e) {
        ShowMessageDlg(BackupSystemErrorText(u"In der Backup-Verwaltung"_s, e.Message()), mtError, mbOK);
    }
}

// Deletes the marked files only if none of them is protected; a single protected one stops the
// whole action, so that no part of the selection is removed unnoticed.
void TfrmDBBackupverwaltung::DeleteClick()
{
    int protectedCount = 0;
    QStringList paths;
    for (int i = 0; i < FRows.size(); ++i) {
        if (!IsChecked(i))
            continue;
        if (FRows.at(i).IsProtected)
            ++protectedCount;
        else
            paths << QDir(FFolder).filePath(FRows.at(i).FileName);
    }
    if (protectedCount > 0) {
        ShowMessageDlg(u"Sie haben %1 geschützte Backup-Datei(en) markiert!\r\n\r\n"
                       "Geschützte Backup-Dateien können nicht gelöscht werden.\r\n"
                       "Wenn Sie Backup-Dateien löschen wollen, müssen Sie erst\r\n"
                       "die Markierung vor den geschützten Dateien entfernen.\r\n"_s.arg(protectedCount),
            mtError, mbOK);
        return;
    }
    if (paths.isEmpty()) {
        ShowMessageDlg(u"Sie haben keine Backup-Datei(en) markiert!\r\n\r\n"
                       "Wenn Sie Backup-Dateien löschen wollen, müssen Sie erst\r\n"
                       "die Markierung vor den nicht geschützten Dateien setzen.\r\n"_s,
            mtError, mbOK);
        return;
    }
    const bool toTrash = GetOptions().DatenBackup()->Verwaltung()->MoveBackupFileToRecycleBin();
    // No is the default button, and any answer but Yes leaves the files alone.
    if (ShowMessageDlg(u"Wollen Sie %1 Backup-Datei(en) %2?"_s.arg(paths.size())
                           .arg(toTrash ? u"in den Papierkorb verschieben"_s : u"endgültig löschen"_s),
            mtConfirmation, TMsgDlgButtons(mbYes) | mbNo, mrNo)
        != mrYes)
        return;
    // A file that cannot be removed does not stop the others; its path is kept for the message at
    // the end.
    QStringList failed;
    for (const QString &path : paths) {
        const bool done = toTrash ? QFile::moveToTrash(path) : QFile::remove(path);
        if (!done)
            failed << QDir::toNativeSeparators(path);
    }
    // Reloaded before the exception is thrown, so the list shows what is really left in the folder
    // even when some deletions failed.
    LoadBackupList(cbBackupArt->currentData().toInt());
    if (!failed.isEmpty())
        throw Exception(BackupSystemErrorText(u"In der Backup-Verwaltung"_s,
            u"Die Datei(en) konnten nicht gelöscht werden: %1"_s.arg(failed.join(u", "_s))));
}

// Builds the question asked when the backup has another owner than this installation. An equal
// HauptOID means the same organisation but another part of it, told apart by FilialOID; the text
// then warns about that part working on elsewhere. Otherwise it warns that the installation
// changes to another organisation.
QString OtherOwnerQuestion(const TDatabaseOwner &backup, const TDatabaseOwner &own)
{
    if (backup.HauptOID == own.HauptOID) {
        const QString kind = OwnerKind(backup);
        return u"Das Backup gehört %1 der Organisation: %2 (%3), diese Installation ist %4 (%5).\r\n\r\n"
               "Wird es wiederhergestellt, ist diese Installation danach %6: Ihre Austauschdateien gelten "
               "als die dieser %7, und die jetzigen Daten sind nur noch in der aufbewahrten Datenbank. "
               "Arbeitet diese %7 an einem anderen Rechner weiter, stellen Sie das Backup dort wieder her. "
               "Wollen Sie das Backup trotzdem wiederherstellen?"_s.arg(OtherPartOfOrganisation(backup),
                   NamedOwner(kind, backup.Fahrschule, true), backup.FilialOID,
                   NamedOwner(OwnerKind(own), own.Fahrschule, false), own.FilialOID,
                   NamedOwner(kind, backup.Fahrschule, false), kind);
    }
    return u"Das Backup gehört zu einer anderen Organisation: %1 (%2), "
           "diese Installation %3 (%4).\r\n\r\nWird es wiederhergestellt, "
           "gehört die Installation danach zur anderen Organisation, und ihre jetzigen Daten "
           "sind nur noch in der aufbewahrten Datenbank. Wollen Sie das Backup trotzdem "
           "wiederherstellen?"_s.arg(NamedOwner(u"Fahrschule"_s, backup.Fahrschule, true), backup.HauptOID,
               NamedOwner(u"Fahrschule"_s, own.Fahrschule, true), own.HauptOID);
}

// Restores backupFile over the program's database and returns the result, or throws after the
// program is connected again. It must be called in the window's thread, because it creates widgets
// and runs an event loop there. The main window and the data module may be absent and are then
// skipped.
TRestoreResult RestoreProgramDatabase(const QString &backupFile)
{
    const TFbConnectParams params = GetDatabaseConnectParams();
    auto *main = qobject_cast<TfrmMain *>(MainForm());
    TdmDataBase *dm = TdmDataBase::Instance();
    // Windows and cached lookups are closed while the connection still exists, and only then is
    // the database disconnected.
    if (main)
        main->CloseAllMainModules();
    if (dm) {
        dm->CloseStammdaten();
        dm->CloseDynamicLookups();
    }
    TtiPerMgr &mgr = gTIPerMgr();
    mgr.DisconnectDatabase();

    // The restore runs beside the window's thread, which keeps painting and shows the phase;
    // the window cannot be closed while the database is away.
    // a window of its own: the dialog that started the restore may go while it runs
    TfrmIBBackupProgress progress;
    progress.setObjectName(u"frmRestoreProgress"_s);
    progress.setWindowTitle(u"Datenbank wiederherstellen"_s);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.lblInfo->setText(u"Das Backup wird gelesen ..."_s);
    // An empty range makes the bar show activity without a percentage, as the length of the
    // restore is not known.
    progress.prbCurrent->setRange(0, 0);
    progress.show();
    QPointer<TfrmIBBackupProgress> shown(&progress);
    // Called from the worker, so the text is posted to the window's thread instead of being set
    // directly.
    const auto phase = [shown](const QString &text) {
        QMetaObject::invokeMethod(
            shown,
            [shown, text] {
                if (shown)
                    shown->lblInfo->setText(text);
            },
            Qt::QueuedConnection);
    };
    // The worker writes result and failure by reference without a lock; this thread reads them
    // only after wait has returned.
    TRestoreResult result;
    QString failure;
    std::atomic<int> lines = 0;
    QThread *worker = QThread::create([&] {
        try {
            result = RestoreDatabase(
                backupFile, params,
                [&](const TDatabaseOwner &backup, const TDatabaseOwner &own) {
                    // The blocking call holds the worker until the user has answered, which makes
                    // writing yes by reference sound. It needs the event loop below to be running:
                    // if this thread merely waited for the worker, both would wait for each other.
                    bool yes = false;
                    // asked in the window's thread, which owns every widget
                    QMetaObject::invokeMethod(
                        qApp,
                        [&] {
                            yes = ShowMessageDlg(OtherOwnerQuestion(backup, own), mtWarning,
                                      TMsgDlgButtons(mbYes) | mbNo, mrNo)
                                == mrYes;
                        },
                        Qt::BlockingQueuedConnection);
                    if (yes)
                        phase(u"Die Datenbank wird geprüft ..."_s);
                    return yes;
                },
                [&](const QString &) {
                    // Reports every fiftieth line only, so 120 lines give two updates, at 50 and
                    // 100, and the window is not flooded with posted calls.
                    if (++lines % 50 == 0)
                        phase(u"Das Backup wird gelesen ... (%1 Zeilen)"_s.arg(lines.load()));
                },
                phase);
        } catch (const Exception &e) {
            // An exception must not leave the thread function, since that would end the program;
            // its text is carried over and thrown again in the window's thread.
            failure = e.Message();
        } catch (const std::exception &e) {
            failure = QString::fromLocal8Bit(e.what());
        }
    });
    // finished is emitted in the worker and reaches the loop as a queued call, so a worker that
    // ends before exec starts still ends the loop.
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // finished is emitted shortly before the thread has really ended, and a QThread must not be
    // deleted while it runs.
    worker->wait();
    delete worker;
    progress.lblInfo->setText(u"Die Datenbank wird geöffnet ..."_s);

    // the restored database, or the unchanged one after a failure
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Resets the cursor on leaving by exception as well, for example when connecting fails.
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // From here on everything read from the database is loaded anew, since options, lookups and
    // caption may still hold the values from before the restore.
    mgr.ConnectDatabase(u"IBX"_s, params);
    LoadInstallationIntoOptions();
    if (dm) {
        dm->LoadDynamicLookups();
        dm->LoadBuchhaltungLists();
    }
    if (main) {
        // the restored installation may be another school's
        main->UpdateCaption();
        // Opens the first module again, as all of them were closed above, provided there is a
        // class for it.
        if (MainModuleClass(0)) {
            main->SideBar->setCurrentRow(0);
            main->SideBarItemClick(0);
        }
    }
    progress.hide();
    // Thrown last, so that after a failed restore the program is already connected and its lists
    // are loaded when the message appears.
    if (!failure.isEmpty())
        throw Exception(u"Die Datenbank wurde nicht wiederhergestellt.\r\n%1\r\n\r\nDie bisherige "
                        "Datenbank ist unverändert geöffnet."_s.arg(failure));
    return result;
}

// Restores the backup of the current row after a confirmation, then reports the outcome. The check
// marks play no part here.
void TfrmDBBackupverwaltung::RestoreClick()
{
    if (!IsAccessReadWrite(BenutzerManager().Rechte().RechteDatei()->Restore()))
        RaiseNoAccess();
    const QString database = GetDatabaseFileName();
    // For a database on a remote server the user gets instructions only, and nothing is restored
    // from here.
    if (FbServiceTarget(database).Remote) {
        ShowMessageDlg(ServerRestoreText(database), mtInformation, mbOK);
        return;
    }
    // Without a current item the index is -1, which leads to the request to choose a backup.
    const int row = tvBackups->indexOfTopLevelItem(tvBackups->currentItem());
    if (row < 0 || row >= FRows.size()) {
        ShowMessageDlg(u"Bitte wählen Sie in der Liste das Backup aus, das wiederhergestellt werden soll."_s,
            mtError, mbOK);
        return;
    }
    // A copy and not a reference: the restore runs an event loop and closes windows, and the row
    // is still needed for the message afterwards.
    const TBackupRow backup = FRows.at(row);
    if (ShowMessageDlg(
            u"Wollen Sie die Datenbank aus dem Backup vom %1 (\"%2\") wiederherstellen?\r\n\r\n"
            "Alle Fenster werden geschlossen, nicht gespeicherte Daten gehen verloren. Was seit "
            "diesem Backup erfasst wurde, fehlt danach; die jetzige Datenbank bleibt unter einem "
            "Namen mit Datum neben der Datenbank erhalten."_s.arg(backup.DateText, backup.FileName),
            mtConfirmation, TMsgDlgButtons(mbYes) | mbNo, mrNo)
        != mrYes)
        return;
    const TRestoreResult result = RestoreProgramDatabase(QDir(FFolder).filePath(backup.FileName));
    QString text = u"Die Datenbank ist aus dem Backup vom %1 wiederhergestellt."_s.arg(backup.DateText);
    // Owner, master password, kept database and cleared names are each added only when there is
    // something to say. Line feeds in the texts taken over are turned into the \r\n used in the
    // rest of the message.
    if (const QString owner = RestoredOwnerText(result); !owner.isEmpty())
        text += u"\r\n"_s + owner;
    if (const QString master = RestoredMasterPasswortText(result); !master.isEmpty())
        text += u"\r\n\r\n"_s + QString(master).replace(u"\n"_s, u"\r\n"_s);
    if (!result.Kept.isEmpty())
        text += u"\r\n"_s + KeptDatabaseText(result);
    if (!result.Cleared.isEmpty())
        text += u"\r\n\r\n"_s + ClearedNamesText(result.Cleared).replace(u"\n"_s, u"\r\n"_s);
    ShowMessageDlg(text, mtInformation, mbOK);
    // shown: the next set-up does not list them again
    if (!result.Cleared.isEmpty()) {
        // The restore is complete by now, so a failure to forget the names goes to the log and
        // does not reach the user as an error.
        try {
            ForgetClearedNames(GetDatabaseConnectParams());
        } catch (const Exception &e) {
            LogError(e.Message()); // listed once more by the next set-up
        }
    }
}
