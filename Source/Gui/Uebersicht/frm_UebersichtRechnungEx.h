#pragma once
// The invoice dialog "Rechnung": date, number and remark of one invoice of a training, the
// training's open items and the invoice's own items to tick, a printed invoice locked against
// changes until it is unlocked, and the normal and the final invoice previewed and printed.
//
// Ticks of a stored invoice are written at once when the invoice is locked or printed, and its
// changed number, date or remark before a print (a print shows what is stored); all others
// reach the training's items on OK, where the caller's save stores the invoice with them
// in one transaction (TAusbildung::SaveNewRechnung, TAusbildung::SaveRechnungMitPosten) while
// the dialog is still open: a refused save keeps the input, the ticks and the remark.
#include "Gui/Stammdaten/u_StammdatenDialog.h"
#include "Models/u_MainBOM.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class TPostenManagerEx;
class TdxLayoutItem;
class TPostenNode;
class TGespeichertesKonto;

/// The refusal of an invoice without items.
QString KeinePostenMessage();

class TfrmUebersichtRechnungEx : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmUebersichtRechnungEx(QWidget *owner = nullptr);
    ~TfrmUebersichtRechnungEx() override;

    /// Shows rechnung of ausbildung (a new one not yet among its invoices, or a stored one);
    /// OK runs save with the ticks on the training's items. True on OK of a dialog that was
    /// not read-only: the invoice is then saved.
    static bool Execute(QWidget *owner, TAusbildung *ausbildung, TRechnung *rechnung, bool readOnly,
        std::function<void()> save);

    void SetDataObject(QObject *value) override;
    void SetReadOnly(bool value) override;
    void OkClick() override;
    void done(int result) override;

    TRechnung *Rechnung() const { return qobject_cast<TRechnung *>(EditCopy()); }
    TAusbildung *Ausbildung() const { return FAusbildung; }
    TPostenManagerEx *Manager() const { return FManager.get(); }
    bool RechnungGesperrt() const { return FRechnungGesperrt; }
    /// Not read-only, not booked, and not a locked printed invoice.
    bool Editable() const;

    /// A shown item row whose tick differs from its item's invoice.
    bool ChecksChanged() const;
    /// The shown rows' ticks into the items; a stored invoice's items are saved at once.
    void SaveChecks();
    /// Every row ticked again exactly when its item is on the invoice.
    void RevertChecks();
    /// Asks what a print of changed input needs (a stored invoice stores it first); false
    /// stops the print.
    bool ConfirmPrint();
    void PrintNormalrechnung();
    void PrintAbschlussrechnung();

    TcxTIDateEdit *edtRechnungsdatum;
    TcxTITextEdit *edtRechnungsnummer;
    QLineEdit *edtDruckdatum;
    QLineEdit *edtBuchdatum;
    TcxButton *btnDruckdatumNull;
    QWidget *pnlRechnungLock;
    QCheckBox *chkRechnungLock;
    QTreeWidget *vstKosten;
    QCheckBox *chkFilterRechnung;
    QLabel *lblGesamtsumme;
    TcxTIMemo *memBemerkung;
    TcxButton *btnPreview;
    QMenu *pmPreview;
    TAction *actPrintAbschlussrechnung;
    TAction *actDruckFilialeBV;

protected:
    void FormCreate() override;
    bool ValidateInput() override;
    /// A number another invoice holds gives way to the next free one.
    void SaveFailed() override;
    void showEvent(QShowEvent *event) override;

private:
    bool isNew() const;
    /// Some item is on the invoice, the ticks taken.
    bool hatPosten() const;
    /// Number, date, remark or print date differ from the stored invoice.
    bool inputChanged() const;
    TRechnung *storedRechnung() const { return qobject_cast<TRechnung *>(DataObject()); }
    /// The ticks of the shown rows into the working copies.
    void takeChecks();
    /// The working copy of the row's item changed from the training's own item.
    bool pending(const TKostenposten &kopie) const;
    /// Puts the ticks of the working copies on the training's items, then runs save (when
    /// given); a save that raises takes them back and raises on.
    void applyChecks(const std::function<void()> &save);
    void updateControls();
    void updateColors();
    void updateSumme();
    void updateDatumTexte();
    void filterChanged();
    void lockChanged();
    void resetDruckdatum();
    /// Why the dialog's invoice and ticked items are not what stand holds (a new invoice's
    /// items: free as stored); empty when they are.
    QString abweichung(const TGespeichertesKonto &stand) const;
    void print(bool abschluss);
    /// After a real print: the print date, stored at once for a stored invoice (a refusal raises).
    void gedruckt(TGespeichertesKonto &stand, bool abschluss);

    TdxLayoutItem *FLockItem = nullptr;
    TdxLayoutItem *FResetItem = nullptr;
    TdxLayoutItem *FFilterItem = nullptr;
    TAusbildung *FAusbildung = nullptr;
    std::function<void()> FSave;
    TKostenpostenList FPosten;
    std::unique_ptr<TPostenManagerEx> FManager;
    bool FRechnungGesperrt = false;
};
