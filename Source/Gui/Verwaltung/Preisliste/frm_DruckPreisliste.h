#pragma once
// "Preisliste drucken": the parts of one price list to print (basic fee, lesson prices,
// exam prices), shown in the preview of report 12200.
#include "Gui/Customs/frm_CustomDialog.h"

class QListWidget;
class TPreisliste;

class TfrmDruckPreisliste : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmDruckPreisliste(QWidget *owner = nullptr);
    /// Opens the dialog on the price list as it stands.
    static void Execute(TPreisliste *preisliste);
    /// Prepares report 12200 with the ticked parts and shows the preview; the others print
    /// no rows.
    void btnPreviewClick();

    QListWidget *clbPreisauswahl;
    TcxButton *btnPreview;

protected:
    void FormCreate() override;
};
