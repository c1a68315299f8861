#pragma once
// "Daten importieren": merges an exchange file from disk or, opened with its password,
// from the export server; differing objects go through the conflict dialog.
#include "Gui/DBExport/u_DBExportShared.h"

class QComboBox;
class QMenu;
class QProgressBar;
class QToolButton;
class TAction;
class TdxLayoutItem;

class TfrmDBImport : public TfrmCustomDBExchange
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
    QComboBox *cbbSelectionByName;
    TcxButton *btnSaveOrDeleteSelection;
    TExportItemsView *vlvImportItems;
    TcxButton *btnStartImport;
    QProgressBar *pgbWorkProgress;
    TAction *actMarkAllImItems;
    TAction *actUnmarkAllImItems;
    QMenu *pmImItems;

    void edtFileNameButtonClick();
    void btnStartImportClick();

protected:
    void FormCreate() override;

private:
    void FillFilialen();
    void UpdateControls();

    TdxLayoutItem *FFileNameItem = nullptr;
    TdxLayoutItem *FFilialeItem = nullptr;
    QList<TDBExportFile> FFiles;
};
