#pragma once
// What the export and import dialogs share: the list of item views with their ticks and
// named selections, the mark actions, the folder history, the branches of the
// installation, the export-server login and the password dialogs.
#include "Gui/Customs/frm_CustomDialog.h"
#include "Models/u_ExportManager.h"
#include "Platform/Rest/DBERestClient.h"

#include <QListWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QMenu;
class TAction;
class TcxCheckBox;

/// The 24 views of a manager as a list with a check box per row. A ticked row selects its
/// view; an unticked row whose main type another ticked view selects shows a mixed tick.
class TExportItemsView : public QListWidget
{
    Q_OBJECT
public:
    TExportItemsView(TExportManager &manager, QWidget *parent = nullptr);
    /// Ticks or unticks the row of a view (as the user would).
    void SetTicked(int row, bool ticked);
    void SetAllTicked(bool ticked);
    int TickedCount() const;
    /// The main type codes of the ticked views, in view order.
    QList<int> TickedMainCodes() const;
    /// Ticks exactly the views whose main type code is in codes.
    void TickMainCodes(const QList<int> &codes);
    /// A read-only list keeps its ticks against the user; the program still sets them.
    void SetReadOnly(bool value);
    bool ReadOnly() const { return FReadOnly; }

private:
    void ItemChanged(QListWidgetItem *item);
    void ShowMixedTicks();
    TExportManager &FManager;
    TExportItemViewList FViews;
    bool FUpdating = false;
    bool FReadOnly = false;
};

/// "Alle Einträge markieren" and "Markierung(en) aufheben" of a list with check boxes, as
/// actions of the dialog (named markName and unmarkName) in the list's popup menu. Mark-all
/// is enabled while a row is not ticked, unmark-all while one is; both are disabled while
/// readOnly (when given) says so.
struct TMarkActions
{
    TAction *MarkAll;
    TAction *UnmarkAll;
    QMenu *Menu;
};
TMarkActions AddMarkActions(TfrmCustomDialog &dialog, QListWidget *list, const QString &markName,
    const QString &unmarkName, std::function<bool()> readOnly = {});

/// The named selections of an item list, kept in a section of the settings file as
/// name = the main type codes of the ticked views, comma-separated. The combo offers
/// "-- Freie Auswahl --" and the saved names; the button saves the free selection under a
/// new name ("Speichern") or deletes the chosen one ("Löschen"). A chosen selection makes
/// the list read-only.
class TNamedSelections : public QObject
{
    Q_OBJECT
public:
    TNamedSelections(
        const QString &section, QComboBox *combo, TcxButton *button, TExportItemsView *list, QWidget *dialog);
    /// Reads the section and fills the combo, the free selection chosen.
    void Load();
    /// Replaces the section with the names that were not deleted.
    void Save() const;
    void ComboChanged();
    void ButtonClick();

private:
    void SaveSelection();
    void DeleteSelection();
    qsizetype IndexOf(const QString &name) const;

    QString FSection;
    QComboBox *FCombo;
    TcxButton *FButton;
    TExportItemsView *FList;
    QWidget *FDialog;
    /// Name and codes in stored order; the codes of a deleted name are "-".
    QList<QPair<QString, QString>> FValues;
};

/// The folder history of a file-name list: the folders of its entries except the default
/// one (item data true), stored as keys "00", "01", ... of section in the window-state file.
QStringList ReadFolderHistory(const QString &section);
void WriteFolderHistory(const QString &section, const QComboBox *files);
/// The export's file names: the default export file, then a new file name in every stored
/// folder that exists; the edit shows the first remembered one, else the default.
void LoadExportFileHistory(const QString &section, QComboBox *files);
/// The import's file names: the latest exchange file of the import folder, then the latest
/// one of every other stored folder; the edit shows the first remembered one, else the only.
void LoadImportFileHistory(const QString &section, QComboBox *files);
/// Puts fileName first in the list (once) and shows it.
void AddRecentFile(QComboBox *files, const QString &fileName);

/// The branches of the data module's cached list as (OID, name), by name.
QList<QPair<QString, QString>> ReadFahrschulen();

/// A client for the export server of the settings ("DBExport", "DBEServer" and
/// "DBEServerPort"; port 443 by default) with the installation identity.
std::unique_ptr<TDBERestAdminClient> CreateDBEClient(QObject *owner);
/// The message of a failed login (400; 401, where the server refused the credentials: in German,
/// with how the school is registered anew; any other refusal with the server's own text).
QString LoginFailureMessage(int code, const TDBERestAdminClient &client);

/// The export-server client of a dialog and its login, driven by the dialog's server box:
/// the first tick makes the client, a tick while not logged in starts the login in the
/// background. A failed login unticks the box and shows its message. OnChanged runs after
/// every change of box or login (the dialog updates its controls), OnLoggedIn after a
/// successful login.
class TDBEServerLogin : public QObject
{
    Q_OBJECT
public:
    TDBEServerLogin(TcxCheckBox *box, QObject *owner);
    ~TDBEServerLogin() override;
    /// The handler of the box's value change.
    void BoxChanged();
    bool Running() const { return FRunning; }
    /// Null until the box was first ticked.
    TDBERestAdminClient *Client() const { return FClient.get(); }
    std::function<void()> OnChanged;
    std::function<void()> OnLoggedIn;

private:
    void Finished(int code);
    void Changed() const;

    TcxCheckBox *FBox;
    std::unique_ptr<TDBERestAdminClient> FClient;
    bool FRunning = false;
};

/// What both exchange dialogs share: the server login, the named selections, the file
/// history, and no closing while a login or a transfer runs.
class TfrmCustomDBExchange : public TfrmCustomDialog
{
    Q_OBJECT
public:
    bool LoginRunning() const { return FLogin->Running(); }

protected:
    /// fileHistorySection: the window-state section of the file history.
    TfrmCustomDBExchange(QWidget *owner, QString fileHistorySection);

    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void done(int result) override;
    const QString &FileHistorySection() const { return FFileHistorySection; }

    TExportManager FManager;
    TDBEServerLogin *FLogin = nullptr;
    TNamedSelections *FSelections = nullptr;
    /// The file-name box whose entries the history keeps.
    QComboBox *FFileNames = nullptr;
    bool FTransferRunning = false;

private:
    QString FFileHistorySection;
};

/// Asks the password for a transfer; the export asks twice and warns about short ones.
class TfrmDBTransferPasswort : public TfrmCustomDialog
{
    Q_OBJECT
public:
    TfrmDBTransferPasswort(bool twice, QWidget *owner = nullptr);
    QLineEdit *edtPasswort1;
    QLineEdit *edtPasswort2;
    TcxCheckBox *chkPasswortInPlaneText;
    TcxButton *btnOk;

    /// True with the typed password when the dialog closed with OK.
    static bool Execute(QWidget *owner, bool twice, QString &password);

private:
    void OkClick();
    bool FTwice;
};
