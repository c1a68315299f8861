#pragma once
// The ledger-account dialog: the client and the name. Moving an account with bookings to
// another client asks first; the bookings keep their client.
#include "Gui/Stammdaten/u_StammdatenDialog.h"

class TfrmBuchkonto : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmBuchkonto(QWidget *owner = nullptr);
    /// Inherited; remembers the stored client of an account read unchanged from the database.
    void SetDataObject(QObject *value) override;
    /// A client and a name are needed; a changed client of an account with bookings is asked for.
    bool ValidateInput() override;

    /// The client the account had when it was opened unchanged from the database.
    const QString &GespeicherterMandantOID() const { return FGespeicherterMandantOID; }

    TcxLookupComboBox *lcbMandant;
    TcxTITextEdit *edtName;

protected:
    void FormCreate() override;

private:
    QString FGespeicherterMandantOID;
};

/// The caption of the client with that OID among the cached clients (read when needed);
/// the OID itself when there is none.
QString MandantCaption(const QString &oid);
