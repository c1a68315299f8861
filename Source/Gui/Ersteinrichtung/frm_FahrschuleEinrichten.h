#pragma once
// Asks an installation whose school has no name yet for its name and address (the first-run
// wizard asks a new one): at the start of the program, until they are stored.
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Ersteinrichtung/frm_Ersteinrichtung.h"

class QLabel;

class TfrmFahrschuleEinrichten : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmFahrschuleEinrichten(QWidget *owner = nullptr);
    ~TfrmFahrschuleEinrichten() override;

    /// Shows the dialog only while the installation's school has no name; true when it
    /// stored one.
    static bool Execute();

    /// Posts and checks the fields, stores them and closes; stays open on any refusal.
    void OkClick();

    QLabel *lblHinweis;
    TFahrschulEditoren Editoren;
    TcxButton *btnOk;
    TWSDFahrschule *Daten;

protected:
    void FormCreate() override;
};
