#pragma once
// The invoices of one training: added, edited and deleted here; deleting an invoice frees
// its cost items.
#include "Gui/Customs/frm_CustomListDialog.h"

class TAusbildung;
class TRechnung;

class TfrmUebersichtRechnungList : public TfrmCustomListDialog
{
    Q_OBJECT
public:
    explicit TfrmUebersichtRechnungList(QWidget *owner = nullptr);
    ~TfrmUebersichtRechnungList() override;

    /// The training whose invoices are shown, their totals computed afresh.
    void SetDataObject(QObject *value) override;
    /// Asks, then deletes the focused invoice with its item assignments in one transaction.
    void DeleteSelectedItems(bool &handled) override;

    TAusbildung *Ausbildung() const { return FAusbildung; }

protected:
    void FormCreate() override;

private:
    void insertItem();
    void editItem(TPerObjAbs *obj);
    void updateDeleteAction();

    TAusbildung *FAusbildung = nullptr;
};
