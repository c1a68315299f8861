/*
 * Feeds the widgets of the exchange dialogs from their stores and writes the user's choices back.
 * Ticks travel from the list rows through ItemChanged into the item views of the export manager,
 * and from there as main type codes into the named selections and the settings file. Folder
 * histories take a similar path between a combo box and the window-state file. The server login
 * runs in the background from a tick of its box to Finished, and its running flag, like that of a
 * transfer, keeps the dialog open. The base dialog saves both stores in done, so a derived dialog
 * must have set the login, selections and file box pointers before it can close.
 */
#include "Gui/DBExport/u_DBExportShared.h"

#include "Core/u_DatabasePath.h"
#include "Core/u_FileUtils.h"
#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/frm_InputQuery.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_OrganisationKeys.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/IniFile.h"
#include "Platform/Widgets/Edits.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>

using namespace Qt::StringLiterals;

// Row i of the list stands for FViews[i]. The other methods rely on this pairing, so rows must not
// be sorted, inserted or removed later.
TExportItemsView::TExportItemsView(TExportManager &manager, QWidget *parent)
    : QListWidget(parent)
    , FManager(manager)
    , FViews(manager.CreateItemViews())
{
    // The signal is connected only after the rows exist, so filling the list does not write any
    // selection back to the views.
    FUpdating = true;
    for (const auto &view : FViews) {
        auto *item = new QListWidgetItem(view->Name(), this);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    FUpdating = false;
    connect(this, &QListWidget::itemChanged, this, &TExportItemsView::ItemChanged);
}

// Works through the check state instead of the view: the itemChanged signal leads to ItemChanged,
// which selects the view and refreshes the mixed ticks. A row that already has the wanted state
// sends no signal. The row must exist, as the item is dereferenced unchecked.
void TExportItemsView::SetTicked(int row, bool ticked)
{
    item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TExportItemsView::SetAllTicked(bool ticked)
{
    for (int i = 0; i < count(); ++i)
        SetTicked(i, ticked);
}

// Counts selected views, not check marks, so a row with a mixed tick does not count.
int TExportItemsView::TickedCount() const
{
    int n = 0;
    for (const auto &view : FViews)
        n += view->Selected() ? 1 : 0;
    return n;
}

// Two ticked views with the same main type put its code in the list twice. TickMainCodes only asks
// whether a code is contained, so the repetition does no harm there.
QList<int> TExportItemsView::TickedMainCodes() const
{
    QList<int> codes;
    for (const auto &view : FViews)
        if (view->Selected())
            codes << view->MainTypeCode();
    return codes;
}

// Views that share a main type are ticked together, since the code is all that identifies them
// here. A code that no view has is ignored, and an empty list unticks everything.
void TExportItemsView::TickMainCodes(const QList<int> &codes)
{
    for (int i = 0; i < count(); ++i)
        SetTicked(i, codes.contains(FViews.at(static_cast<std::size_t>(i))->MainTypeCode()));
}

void TExportItemsView::SetReadOnly(bool value)
{
    FReadOnly = value;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Changing the flags of an item also sends itemChanged. Without the guard each row would be
    // taken for a tick by the user and written to its view.
    FUpdating = true;
    for (int i = 0; i < count(); ++i)
        item(i)->setFlags(value ? flags : flags | Qt::ItemIsUserCheckable);
    FUpdating = false;
}

// Carries a changed row into its view and then redraws all rows, because one selection can change
// the mixed ticks of others. Changes made under FUpdating come from the list itself and are
// skipped.
void TExportItemsView::ItemChanged(QListWidgetItem *changed)
{
    if (FUpdating)
        return;
    const int row = this->row(changed);
    // a click on a mixed tick ticks the row
    FViews.at(static_cast<std::size_t>(row))->SetSelected(changed->checkState() != Qt::Unchecked);
    ShowMixedTicks();
}

// Example: rows A and B share a main type and only A is ticked. The manager's item is then
// selected while B's view is not, so B shows a mixed tick; once A is unticked, B falls back to
// unticked. FindItem must know the main type of each view, as its result is used without a check.
void TExportItemsView::ShowMixedTicks()
{
    // setCheckState sends itemChanged, so without this guard a mixed tick would come back to
    // ItemChanged and select the view it only describes.
    FUpdating = true;
    for (int i = 0; i < count(); ++i) {
        const TExportItemView &view = *FViews.at(static_cast<std::size_t>(i));
        if (view.Selected())
            item(i)->setCheckState(Qt::Checked);
        else
            item(i)->setCheckState(
                FManager.FindItem(view.MainTypeCode())->IsSelected() ? Qt::PartiallyChecked : Qt::Unchecked);
    }
    FUpdating = false;
}

TMarkActions AddMarkActions(TfrmCustomDialog &dialog, QListWidget *list, const QString &markName,
    const QString &unmarkName, std::function<bool()> readOnly)
{
    // Splits the rows into ticked and not ticked, with a mixed tick on the second side. A list
    // with only ticked and mixed rows therefore still offers mark-all.
    const auto any = [list](Qt::CheckState state) {
        for (int i = 0; i < list->count(); ++i)
            if ((list->item(i)->checkState() == Qt::Checked) == (state == Qt::Checked))
                return true;
        return false;
    };
    // In an item view list each change may redraw other rows, so states are read afresh per row.
    // Example for unmarking: row 0 is mixed because of row 1. Clearing row 0 brings its mixed tick
    // back at once, and clearing row 1 then removes it.
    const auto setAll = [list](Qt::CheckState state) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() != state)
                list->item(i)->setCheckState(state);
    };
    // An empty readOnly function means that the list can be edited at any time.
    const auto editable = [readOnly] { return !readOnly || !readOnly(); };
    TMarkActions a {};
    a.MarkAll = dialog.ActionList->AddNamed(markName, u"Alle Einträge markieren"_s, {}, -1);
    a.UnmarkAll = dialog.ActionList->AddNamed(unmarkName, u"Markierung(en) aufheben"_s, {}, -1);
    a.MarkAll->OnExecute = [setAll] { setAll(Qt::Checked); };
    a.UnmarkAll->OnExecute = [setAll] { setAll(Qt::Unchecked); };
    // The update handlers hold a copy of the struct, so they must be created after both action
    // pointers are set. Menu is still null in these copies and must not be used in them.
    a.MarkAll->OnUpdate = [a, any, editable] { a.MarkAll->setEnabled(editable() && any(Qt::Unchecked)); };
    a.UnmarkAll->OnUpdate = [a, any, editable] { a.UnmarkAll->setEnabled(editable() && any(Qt::Checked)); };
    a.Menu = new QMenu(&dialog);
    a.Menu->addAction(a.MarkAll);
    a.Menu->addAction(a.UnmarkAll);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list, &QWidget::customContextMenuRequested, &dialog,
        [&dialog, list, menu = a.Menu](const QPoint &pos) {
            // Brings the enabled states up to date before the menu shows them.
            dialog.ActionList->UpdateActions();
            menu->popup(list->viewport()->mapToGlobal(pos));
        });
    // A tick changes which of the two actions applies, so every item change requests an update of
    // the actions.
    QObject::connect(list, &QListWidget::itemChanged, dialog.ActionList, &TActionList::ScheduleUpdate);
    return a;
}

namespace {

// Text of the combo's first entry. Code elsewhere recognises the free selection by index 0 and not
// by this text.
constexpr auto FreeSelection = u"-- Freie Auswahl --";
// Stands in place of the codes of a deleted name. It cannot be mistaken for a saved selection,
// which consists of at least one number.
constexpr auto DeletedSelection = u"-";

QString SettingsFileName()
{
    const QString name = GetOptions().FileName();
    return name.isEmpty() ? GetIniFileName() : name;
}

} // namespace

TNamedSelections::TNamedSelections(
    const QString &section, QComboBox *combo, TcxButton *button, TExportItemsView *list, QWidget *dialog)
    : QObject(dialog)
    , FSection(section)
    , FCombo(combo)
    , FButton(button)
    , FList(list)
    , FDialog(dialog)
{
}

// Also discards names whose stored codes are the deletion mark. The combo is filled with its
// signals blocked, so no half-filled state reaches a handler; the direct call of ComboChanged at
// the end then sets the list and button once.
void TNamedSelections::Load()
{
    FValues.clear();
    const TIniFile ini(SettingsFileName());
    for (const QString &name : ini.ReadSection(FSection)) {
        const QString codes = ini.ReadString(FSection, name, {});
        if (codes != DeletedSelection)
            FValues.append({ name, codes });
    }
    const QSignalBlocker blocker(FCombo);
    FCombo->clear();
    FCombo->addItem(QString::fromUtf16(FreeSelection));
    for (const auto &[name, codes] : FValues)
        FCombo->addItem(name);
    FCombo->setCurrentIndex(0);
    ComboChanged();
}

void TNamedSelections::Save() const
{
    try {
        TIniFile ini(SettingsFileName());
        // Clearing the section first is what removes deleted names from the file, since the loop
        // only writes those that remain.
        ini.EraseSection(FSection);
        for (const auto &[name, codes] : FValues)
            if (codes != DeletedSelection)
                ini.WriteString(FSection, name, codes);
        ini.UpdateFile();
    } catch (const Exception &e) {
        LogError(e.Message()); // the dialog is closing; its selections are not worth an error box
    }
}

// Also finds deleted names, whose entries stay in FValues until the next Load. Callers must check
// the codes for the deletion mark. Returns -1 for an unknown name.
qsizetype TNamedSelections::IndexOf(const QString &name) const
{
    // the settings file finds keys without regard to case
    for (qsizetype i = 0; i < FValues.size(); ++i)
        if (FValues.at(i).first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Index 0, or -1 for an empty combo, is the free selection: the list becomes editable and keeps
// the ticks it has. For a saved name with the codes "3,7" the views with main type 3 or 7 are
// ticked, the others unticked, and the list is locked.
void TNamedSelections::ComboChanged()
{
    const int index = FCombo->currentIndex();
    if (index <= 0) {
        FList->SetReadOnly(false);
        FButton->setText(u"Speichern"_s);
        return;
    }
    // Looks up by name because combo and FValues can differ in order and length: deleted entries
    // remain in FValues, and a reused one keeps its old place there. If the name is not found,
    // value(-1) gives an empty pair and nothing is ticked.
    const qsizetype i = IndexOf(FCombo->currentText());
    QList<int> codes;
    for (const QString &code : FValues.value(i).second.split(u',', Qt::SkipEmptyParts))
        codes << code.trimmed().toInt();
    FList->SetReadOnly(false);
    FList->TickMainCodes(codes);
    FList->SetReadOnly(true);
    FButton->setText(u"Löschen"_s);
}

void TNamedSelections::ButtonClick()
{
    if (FCombo->currentIndex() <= 0)
        SaveSelection();
    else
        DeleteSelection();
}

// Stores the ticks under a name that no live entry has, ignoring case. Each failed check leaves
// without a change to the combo or FValues.
void TNamedSelections::SaveSelection()
{
    const QList<int> ticked = FList->TickedMainCodes();
    if (ticked.isEmpty()) {
        ShowMessageDlg(u"Sie haben keine Einträge ausgewählt."_s, mtError, mbOK);
        return;
    }
    QString name;
    // The name becomes a key of the settings file. The pattern admits neither the equals sign nor
    // square brackets, which have a meaning of their own in such a file.
    if (!TfrmInputQuery::Execute(
            FDialog, u"Auswahl speichern"_s, 250, u"[\\w\\s\\-@#&+,:]+"_s, name, u"Name für die Auswahl:"_s))
        return;
    name = name.trimmed(); // the settings file keeps no blanks around a key
    if (name.isEmpty()) {
        ShowMessageDlg(u"Sie müssen einen Namen für die Auswahl eingeben."_s, mtError, mbOK);
        return;
    }
    const qsizetype i = IndexOf(name);
    if (i >= 0 && FValues.at(i).second != DeletedSelection) {
        ShowMessageDlg(u"Sie müssen einen einmaligen Namen für die Auswahl eingeben."_s, mtError, mbOK);
        return;
    }
    QStringList codes;
    for (int code : ticked)
        codes << QString::number(code);
    // A name that was deleted earlier in this session gets its old entry back, so FValues holds
    // one entry per name and IndexOf cannot stop at a stale one.
    if (i >= 0)
        FValues[i] = { name, codes.join(u',') };
    else
        FValues.append({ name, codes.join(u',') });
    FCombo->addItem(name);
    FCombo->setCurrentIndex(FCombo->count() - 1);
}

void TNamedSelections::DeleteSelection()
{
    if (GetOptions().Confirmation().AskBeforeDelete
        && ShowMessageDlg(u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?"_s, mtConfirmation,
               TMsgDlgButtons(mbYes) | mbNo, mrNo)
            != mrYes)
        return;
    // Both positions must be taken before the combo moves to the free selection, because
    // afterwards its current text and index are those of entry 0.
    const int index = FCombo->currentIndex();
    const qsizetype i = IndexOf(FCombo->currentText());
    FCombo->setCurrentIndex(0);
    FCombo->removeItem(index);
    // The entry is only marked, not removed. Save leaves it out, and SaveSelection may fill it
    // again.
    if (i >= 0)
        FValues[i].second = QString::fromUtf16(DeletedSelection);
}

namespace {

// Item data role that marks the default file entry. FillFileHistory sets it, and
// WriteFolderHistory skips entries that carry it.
constexpr auto DefaultEntry = Qt::UserRole;

// On Windows, "D:\Daten\x.dat" gives "D:/Daten". A name without a folder is resolved against the
// current directory.
QString FolderOf(const QString &fileName)
{
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(fileName)).absolutePath());
}

// Compares the cleaned paths as text and does not ask the file system. An empty path differs from
// every real folder, so an empty default folder excludes nothing.
bool SameFolder(const QString &a, const QString &b)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(a)) == QDir::cleanPath(QDir::fromNativeSeparators(b));
}

/// The remembered folders, last to first, each as the entry that make gives; entries of
/// folders that are gone or equal the default folder, and empty ones, are dropped.
QStringList RememberedEntries(
    const QString &section, const QString &defaultFolder, const std::function<QString(const QString &)> &make)
{
    // Walking backwards and prepending keeps the stored order: for the folders A, B the loop takes
    // B first and then puts A before it, which gives A, B.
    QStringList entries;
    const QStringList folders = ReadFolderHistory(section);
    for (auto it = folders.crbegin(); it != folders.crend(); ++it) {
        const QString folder = QDir::cleanPath(QDir::fromNativeSeparators(*it));
        if (folder.isEmpty() || !QFileInfo(folder).isDir() || SameFolder(folder, defaultFolder))
            continue;
        const QString entry = make(folder);
        if (!entry.isEmpty())
            entries.prepend(QDir::toNativeSeparators(QDir::cleanPath(entry)));
    }
    return entries;
}

void FillFileHistory(QComboBox *files, const QString &defaultEntry, const QStringList &entries)
{
    files->clear();
    if (!defaultEntry.isEmpty()) {
        files->addItem(QDir::toNativeSeparators(QDir::cleanPath(defaultEntry)));
        files->setItemData(0, true, DefaultEntry);
    }
    for (const QString &entry : entries)
        files->addItem(entry);
    // With the default at index 0, the first remembered entry is at index 1. A single entry gives
    // index 0, and an empty list gives -1, which is no choice.
    files->setCurrentIndex(files->count() >= 2 ? 1 : files->count() - 1);
}

} // namespace

QStringList ReadFolderHistory(const QString &section)
{
    const TIniFile ini(GetWindowStateFileName());
    QStringList folders;
    for (const QString &key : ini.ReadSection(section))
        folders << ini.ReadString(section, key, {});
    return folders;
}

// Entries are reduced to their folders, and of several files in one folder only the first counts.
// The order of the list becomes the order of the keys, so the entry on top is stored first.
void WriteFolderHistory(const QString &section, const QComboBox *files)
{
    QStringList folders;
    for (int i = 0; i < files->count(); ++i) {
        if (files->itemData(i, DefaultEntry).toBool() || files->itemText(i).trimmed().isEmpty())
            continue;
        const QString folder = QDir::toNativeSeparators(FolderOf(files->itemText(i)));
        if (!folders.contains(folder))
            folders << folder;
    }
    const QString fileName = GetWindowStateFileName();
    // The folder of the window-state file is not created here. While it does not exist, the
    // history is simply not kept.
    if (!QFileInfo(fileName).absoluteDir().exists())
        return;
    try {
        TIniFile ini(fileName);
        ini.EraseSection(section); // a shorter list leaves no old keys behind
        // Keys are padded to two digits, so 7 becomes "07" and 12 stays "12".
        for (int i = 0; i < folders.size(); ++i)
            ini.WriteString(section, QString::number(i).rightJustified(2, u'0'), folders.at(i));
        ini.UpdateFile();
    } catch (const Exception &e) {
        // A failed write is only logged, so that it cannot stop the dialog from closing.
        LogError(e.Message());
    }
}

void LoadExportFileHistory(const QString &section, QComboBox *files)
{
    const QString defaultFolder = GetExportFolder();
    FillFileHistory(files, GetDefaultExportFileName(),
        RememberedEntries(
            section, defaultFolder, [](const QString &folder) { return GetExportFileNameInFolder(folder); }));
}

// The folder of the latest file serves as the default folder and is thereby kept from appearing a
// second time. A remembered folder for which no file name is found yields an empty entry and is
// dropped.
void LoadImportFileHistory(const QString &section, QComboBox *files)
{
    const QString latest = GetLatestImportFileName();
    const QString defaultFolder = latest.isEmpty() ? QString() : FolderOf(latest);
    FillFileHistory(files, latest, RememberedEntries(section, defaultFolder, [](const QString &folder) {
        return GetLatestImportFileName(folder);
    }));
}

// An existing entry is removed and inserted anew, and its item data goes with it. A default entry
// chosen this way thus loses its mark, and its folder is then written to the history.
void AddRecentFile(QComboBox *files, const QString &fileName)
{
    const QString entry = QDir::toNativeSeparators(fileName);
    const int existing = files->findText(entry);
    if (existing >= 0)
        files->removeItem(existing);
    files->insertItem(0, entry);
    files->setCurrentIndex(0);
}

// Without a data module the result is empty. The list is read on demand before it is counted, and
// a branch without a name appears under its OID.
QList<QPair<QString, QString>> ReadFahrschulen()
{
    QList<QPair<QString, QString>> result;
    TdmDataBase *dm = TdmDataBase::Instance();
    if (!dm)
        return result;
    TFahrschuleList *list = dm->Cached<TFahrschuleList>();
    EnsureRead(list);
    for (int i = 0; i < list->Count(); ++i) {
        const TFahrschule *f = list->GetItems(i);
        result.append({ f->OIDAsString(), f->Name().isEmpty() ? f->OIDAsString() : f->Name() });
    }
    // Sorts by the rules of the user's locale, so that umlauts do not end up behind z.
    std::sort(result.begin(), result.end(),
        [](const auto &a, const auto &b) { return QString::localeAwareCompare(a.second, b.second) < 0; });
    return result;
}

// Each setting falls back on its own: an empty host to the built-in one, and a port that is empty,
// not a number, zero or negative to the default. "8443" is used as it is, while "abc" or "0" gives
// the default port.
std::unique_ptr<TDBERestAdminClient> CreateDBEClient(QObject *owner)
{
    QString host = ReadUnlistedSetting(u"DBExport"_s, u"DBEServer"_s);
    if (host.isEmpty())
        host = u"dbe.brevanto.de"_s;
    bool ok = false;
    int port = ReadUnlistedSetting(u"DBExport"_s, u"DBEServerPort"_s).toInt(&ok);
    if (!ok || port <= 0)
        port = DBEProtocol::DefaultPort;
    auto client = std::make_unique<TDBERestAdminClient>(host, port, owner);
    // A server with a certificate of its own: the PEM file that the installation trusts.
    const QString certificate = ReadUnlistedSetting(u"DBExport"_s, u"DBEServerZertifikat"_s);
    if (!certificate.isEmpty())
        client->SetTrustedCertificateFile(certificate);
    const TOptions &o = GetOptions();
    // without a master password the client has no credentials and logs in nowhere
    QString secret = TOrganisationKeys::OwnAvailable() ? TOrganisationKeys::Own().ServerSecret() : QString();
    client->SetIdentity(o.HauptOID(), secret, o.FahrschuleOID());
    // Must come after SetIdentity, which still needs the secret.
    SecureClear(secret);
    return client;
}

// Tests run from the outside in: first whether the server was reached, then whether it answered
// 401 (Unauthorized), then any other refusal. The client must be the one whose login just failed,
// since its last status and failure text are read here.
QString LoginFailureMessage(int code, const TDBERestAdminClient &client)
{
    if (code == TDBERestAdminClient::lrNoConnection)
        return u"Es konnte keine Verbindung zum DBE-Server hergestellt werden.\r\n"
               "Bitte überprüfen Sie, ob eine Verbindung zum Internet besteht."_s;
    if (client.LastStatus() == 401)
        return u"Die Anmeldung am DBE-Server ist fehlgeschlagen: Der Server kennt die Zugangsdaten dieser "
               "Fahrschule nicht. Sie ist dort nicht angemeldet, oder mit dem Anmelde-Hash eines anderen "
               "Master-Passworts.\r\n"
               "Nach jeder Änderung des Master-Passworts muss die Fahrschule neu angemeldet werden: Mit dem "
               "neuen Anmelde-Hash der Zentrale (\"lenzora-setup --dbe-anmeldung\") trägt der Betreiber des "
               "DBE-Servers sie neu ein. Eine Filiale meldet sich danach an, sobald sie die aktuelle "
               "Organisationsdatei der Zentrale übernommen hat (\"lenzora-setup --organisation DATEI\")."_s;
    return u"Die Anmeldung am DBE-Server ist fehlgeschlagen.\r\n"_s
        + client.FailureText(TDBERestAdminClient::TCall::Login);
}

TDBEServerLogin::TDBEServerLogin(TcxCheckBox *box, QObject *owner)
    : QObject(owner)
    , FBox(box)
{
}

// FClient is a member and so goes before the QObject base deletes its remaining children. A client
// parented to this object is therefore deleted only once.
TDBEServerLogin::~TDBEServerLogin() = default;

void TDBEServerLogin::Changed() const
{
    if (OnChanged)
        OnChanged();
}

// The dialog is told first, so an untick updates its controls too. Unticking neither ends a login
// nor drops the client, and ticking again reuses both.
void TDBEServerLogin::BoxChanged()
{
    Changed();
    if (!FBox->Checked())
        return;
    // the login and the transfers' keys derive from the master password
    if (!TOrganisationKeys::OwnAvailable()) {
        FBox->SetChecked(false);
        ShowMessageDlg(QString::fromUtf16(MsgNoMasterPasswort), mtError, mbOK);
        return;
    }
    // The client is made once and connected once; a second connection would run Finished twice for
    // each login.
    if (!FClient) {
        FClient = CreateDBEClient(this);
        connect(FClient.get(), &TDBERestAdminClient::LoginFinished, this, &TDBEServerLogin::Finished);
    }
    if (FClient->LoggedIn() || FRunning)
        return;
    // Set before Changed so that the dialog already sees the running login when it updates its
    // controls, and before StartLogin so that Finished is the one to clear it.
    FRunning = true;
    Changed();
    FClient->StartLogin();
}

void TDBEServerLogin::Finished(int code)
{
    // Cleared before anything is shown or called, because the dialog refuses to close as long as a
    // login counts as running.
    FRunning = false;
    if (code != TDBERestAdminClient::lrOk) {
        FBox->SetChecked(false);
        ShowMessageDlg(LoginFailureMessage(code, *FClient), mtError, mbOK);
    } else if (OnLoggedIn) {
        RunGuarded(OnLoggedIn);
    }
    Changed();
}

TfrmDBTransferPasswort::TfrmDBTransferPasswort(bool twice, QWidget *owner)
    : TfrmCustomDialog(owner)
    , edtPasswort1(new QLineEdit(ClientArea()))
    , edtPasswort2(new QLineEdit(ClientArea()))
    , chkPasswortInPlaneText(new TcxCheckBox(u"Passwort im Klartext anzeigen"_s, ClientArea()))
    , FTwice(twice)
{
    setWindowTitle(twice ? u"Passwort zur Verschlüsselung"_s : u"Passwort zur Entschlüsselung"_s);
    edtPasswort1->setObjectName(u"edtPasswort1"_s);
    edtPasswort2->setObjectName(u"edtPasswort2"_s);
    chkPasswortInPlaneText->setObjectName(u"chkPasswortInPlaneText"_s);
    // Without the Unicode option, \w covers only ASCII letters, digits and the underscore, so
    // umlauts are refused, as are blanks. A refused input triggers inputRejected, which beeps.
    const auto *mask
        = new QRegularExpressionValidator(QRegularExpression(u"[\\w\\/\\-.!?@#%&+*=<>,;:~]+"_s), this);
    for (QLineEdit *edit : { edtPasswort1, edtPasswort2 }) {
        edit->setValidator(mask);
        edit->setEchoMode(QLineEdit::Password);
        connect(edit, &QLineEdit::inputRejected, this, [] { QApplication::beep(); });
    }
    // The second field exists in both modes and is merely hidden for decryption, so the code that
    // switches the echo mode can address both fields without a check.
    edtPasswort2->setVisible(twice);
    connect(chkPasswortInPlaneText, &TcxCheckBox::EditValueChanged, this, [this] {
        const auto mode = chkPasswortInPlaneText->Checked() ? QLineEdit::Normal : QLineEdit::Password;
        edtPasswort1->setEchoMode(mode);
        edtPasswort2->setEchoMode(mode);
    });
    btnOk = AddStripButton(
        u"btnOk"_s, u"OK"_s, [this] { OkClick(); }, true);
    btnCancel->setText(u"&Abbruch"_s);

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(
        new QLabel(u"Erlaubt sind Buchstaben, Zahlen und bestimmte Sonderzeichen"_s, ClientArea()), {});
    b->AddItem(edtPasswort1, u"Passwort:"_s).ControlWidth(320);
    if (twice)
        b->AddItem(edtPasswort2, u"Passwort wiederholen:"_s).ControlWidth(320);
    b->AddItem(chkPasswortInPlaneText, {});
    b->EndGroup();
    b->FormAutoSize();
}

// Decryption takes the text as typed, since only the right password will do there. For encryption
// the two fields must match before the length is looked at. "abc12" has 5 of 8 characters and
// brings up the question: Yes accepts it, Cancel closes the dialog without a password, and any
// other answer returns to the first field.
void TfrmDBTransferPasswort::OkClick()
{
    if (!FTwice) {
        done(mrOk);
        return;
    }
    if (edtPasswort1->text() != edtPasswort2->text()) {
        ShowMessageDlg(u"Die Eingabe in den Passwort-Feldern ist nicht identisch!"_s, mtError, mbOK);
        return;
    }
    constexpr int MinLength = 8;
    const auto length = edtPasswort1->text().size();
    if (length >= MinLength) {
        done(mrOk);
        return;
    }
    const int answer = ShowMessageDlg(
        u"Ihr Passwort ist nur %1 Zeichen lang. Die von uns empfohlene\r\nMindestlänge beträgt %2 Zeichen. "
        "Wollen Sie trotzdem weiter\r\nmachen, oder den Vorgang komplett abbrechen?"_s.arg(length)
            .arg(MinLength),
        mtWarning, TMsgDlgButtons(mbYes) | mbCancel | mbRetry);
    if (answer == mrYes)
        done(mrOk);
    else if (answer == mrCancel)
        done(mrCancel);
    else
        edtPasswort1->setFocus();
}

// The caller's password is left untouched unless the dialog was closed with OK.
bool TfrmDBTransferPasswort::Execute(QWidget *owner, bool twice, QString &password)
{
    TfrmDBTransferPasswort dialog(twice, owner);
    if (ShowModal(dialog) != mrOk)
        return false;
    password = dialog.edtPasswort1->text();
    return true;
}

// --- TfrmCustomDBExchange -------------------------------------------------------------------

TfrmCustomDBExchange::TfrmCustomDBExchange(QWidget *owner, QString fileHistorySection)
    : TfrmCustomDialog(owner)
    , FFileHistorySection(std::move(fileHistorySection))
{
}

// Ignoring the event keeps the window open while work is in progress. FLogin is dereferenced
// unchecked, so the derived dialog must have created it by then.
void TfrmCustomDBExchange::closeEvent(QCloseEvent *event)
{
    if (FLogin->Running() || FTransferRunning) {
        event->ignore();
        return;
    }
    TfrmCustomDialog::closeEvent(event);
}

// Covers cancelling, such as by the Escape key, which reaches a dialog without a close event. The
// same condition must hold here as in closeEvent.
void TfrmCustomDBExchange::reject()
{
    if (FLogin->Running() || FTransferRunning)
        return;
    TfrmCustomDialog::reject();
}

// Saves on every result, including cancel, so folders and named selections outlast an abandoned
// dialog. It does not check for running work itself; a caller that ends the dialog directly
// bypasses the tests in closeEvent and reject.
void TfrmCustomDBExchange::done(int result)
{
    WriteFolderHistory(FFileHistorySection, FFileNames);
    FSelections->Save();
    TfrmCustomDialog::done(result);
}
