#pragma once
// "Daten importieren": merges an exchange file from disk or, opened with its password,
// from the export server; differing objects go through the conflict dialog.
#include "Gui/DBExport/u_DBExportShared.h"

class QComboBox;
class QProgressBar;
class QToolButton;

class TfrmDBImport : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmDBImport(QWidget *owner = nullptr);
    ~TfrmDBImport() override;

    QComboBox *edtFileName;
    QToolButton *btnFileName;
    QWidget *pnlFileName;
    QComboBox *cbbSelectFiliale;
    TcxCheckBox *chkLoadFromServer;
    TExportItemsView *vlvImportItems;
    TcxButton *btnStartImport;
    QProgressBar *pgbWorkProgress;

    void edtFileNameButtonClick();
    void chkLoadFromServerEditValueChanged();
    void btnStartImportClick();
    bool LoginRunning() const { return FLoginRunning; }

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void LoginFinished(int code);
    void FillFilialen();
    void UpdateControls();

    TExportManager FManager;
    std::unique_ptr<TDBERestAdminClient> FClient;
    QList<TDBExportFile> FFiles;
    bool FLoginRunning = false;
    bool FImportRunning = false;
};
