#pragma once
// The dialog "Kontostatus": a read-only document with the balance of a training's claims and
// payments and the table of its invoices, printed as stored at the print.
#include "Gui/Customs/frm_CustomDialog.h"

class QTextBrowser;
class TAusbildung;

/// The account status document of a training as HTML (A4 layout of the dialog); the date is
/// today's.
QString KontostatusHtml(TAusbildung &ausbildung);

class TfrmUebersichtKontostatus : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmUebersichtKontostatus(QWidget *owner = nullptr);
    void SetDataObject(QObject *value) override;
    /// Reads the training's invoices and items again, shows them and prints the document.
    void Print();

    QTextBrowser *WPRichText;
    TcxButton *btnDrucken;

protected:
    void FormCreate() override;
};
