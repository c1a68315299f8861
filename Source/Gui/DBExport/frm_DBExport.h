#pragma once
// "Daten exportieren": the recipients, the expiry and the groups of data of an exchange
// file, written to a file or, sealed, to the export server.
#include "Gui/DBExport/u_DBExportShared.h"

class QComboBox;
class QListWidget;
class QMenu;
class QProgressBar;
class QToolButton;
class TAction;
class TcxDateEdit;

class TfrmDBExport : public TfrmCustomDBExchange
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
    QComboBox *cbbSelectionByName;
    TcxButton *btnSaveOrDeleteSelection;
    TExportItemsView *vlvExportItems;
    TcxButton *btnStartExport;
    QProgressBar *pgbWorkProgress;
    TAction *actMarkAllFahrschuleItems;
    TAction *actUnmarkAllFahrschuleItems;
    TAction *actMarkAllExItems;
    TAction *actUnmarkAllExItems;
    QMenu *pmFahrschule;
    QMenu *pmExItems;

    void edtFileNameButtonClick();
    void btnStartExportClick();
    bool ExportRunning() const { return FTransferRunning; }

protected:
    void FormCreate() override;

private:
    void UpdateControls();
    QStringList TickedRecipients() const;
};
