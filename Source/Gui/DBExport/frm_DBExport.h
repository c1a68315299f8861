#pragma once
// "Daten exportieren": the recipients, the expiry and the groups of data of an exchange
// file, written to a file or, sealed, to the export server.
#include "Gui/DBExport/u_DBExportShared.h"

class QComboBox;
class QListWidget;
class QProgressBar;
class QToolButton;
class TcxDateEdit;

class TfrmDBExport : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmDBExport(QWidget *owner = nullptr);
    ~TfrmDBExport() override;

    QComboBox *edtFileName;
    QToolButton *btnFileName;
    TcxCheckBox *chkSaveToServer;
    TcxDateEdit *edtHaltbarBis;
    QListWidget *vlvFahrschule;
    TExportItemsView *vlvExportItems;
    TcxButton *btnStartExport;
    QProgressBar *pgbWorkProgress;

    void edtFileNameButtonClick();
    void chkSaveToServerEditValueChanged();
    void btnStartExportClick();
    bool LoginRunning() const { return FLoginRunning; }
    bool ExportRunning() const { return FExportRunning; }

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void LoginFinished(int code);
    void UpdateControls();
    QStringList TickedRecipients() const;

    TExportManager FManager;
    std::unique_ptr<TDBERestAdminClient> FClient;
    bool FLoginRunning = false;
    bool FExportRunning = false;
};
