#pragma once
// What the export and import dialogs share: the list of item views with their ticks, the
// branches of the installation, the export-server client and the password dialogs.
#include "Gui/Customs/frm_CustomDialog.h"
#include "Models/u_ExportManager.h"
#include "Platform/Rest/DBERestClient.h"

#include <QListWidget>
#include <memory>

class QLineEdit;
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

private:
    void ItemChanged(QListWidgetItem *item);
    void ShowMixedTicks();
    TExportManager &FManager;
    TExportItemViewList FViews;
    bool FUpdating = false;
};

/// The branches of the data module's cached list as (OID, name), by name.
QList<QPair<QString, QString>> ReadFahrschulen();

/// A client for the export server of the settings ("DBExport", "DBEServer" and
/// "DBEServerPort"; port 443 by default) with the installation identity.
std::unique_ptr<TDBERestAdminClient> CreateDBEClient(QObject *owner);
/// The message of a failed login (400, 401).
QString LoginFailureMessage(int code, const TDBERestAdminClient &client);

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
