#pragma once
// The invoices of all trainings that are neither booked nor ignored: each is booked into
// the journal through the booking dialog, or ignored by the accounting.
#include "Gui/Customs/frm_BaseListDialog.h"

#include <QCheckBox>
#include <functional>

class TBuchung;
class TRechnung;

class TfrmOffeneRechnungen : public TfrmBaseListDialog
{
    Q_OBJECT
public:
    explicit TfrmOffeneRechnungen(QWidget *owner = nullptr);
    /// Shows the open invoices modally; bookings go to the client mandantOID.
    static void Execute(const QString &mandantOID, bool readOnly);

    /// Reads accounts and trainings and collects the open invoices.
    void SetDataObject(QObject *value) override;
    /// Booking and ignoring stay hidden while read-only.
    void SetReadOnly(bool value) override;
    /// Books the invoice unless read-only.
    void ItemDblClick(TPerObjAbs *node) override;
    /// Collects the invoices again (collect) or only filters the shown ones again; the
    /// focused invoice stays focused when it is still shown.
    void Refresh(bool collect);

    /// Books the focused invoice: the booking dialog, then the booking and the invoice's
    /// booking date saved in one transaction, then the booking subject is told.
    void Verbuchen();
    /// Marks the focused invoice as ignored after the question.
    void Ignorieren();

    /// The client of the loaded journal, the bookings' client.
    QString MandantOID;

    TAction *actVerbuchen;
    TAction *actIgnorieren;
    TAction *actPrintPreview;
    QCheckBox *chkNurGedruckteRechnungen;

protected:
    void FormCreate() override;

private:
    TRechnung *focused() const;
    void collectRechnungen();

    /// The shown invoices, owned by their trainings.
    TPerObjList *FRechnungen;
};
