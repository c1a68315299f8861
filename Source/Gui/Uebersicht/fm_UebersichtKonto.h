#pragma once
// The page "Konto" of the learner overview: the cost items of the current training as a tree
// of four groups, one invoice of the training chosen to see only its items, extra costs and
// credits, editing and deleting with guards for invoiced items, new invoices, the normal and
// the final invoice printed through the report module, and the account status.
#include "Gui/Customs/fm_CustomModule.h"

class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeWidget;
class TAusbildung;
class TcxImageComboBox;
class TFahrschueler;
class TKostenposten;
class TPostenManager;
class TRechnung;

class TfmUebersichtKonto : public TfmCustomModule
{
    Q_OBJECT
public:
    explicit TfmUebersichtKonto(QWidget *parent = nullptr);
    ~TfmUebersichtKonto() override;

    void InitModule() override;
    void DoneModule() override;
    void SetDataObject(QObject *value) override;
    void SetReadOnly(bool value) override;
    void RefreshModule(QObject *dataObject) override;
    void UpdateReadOnly() override;
    void SubjectChanged(TCustomSubject *subject) override;

    TAusbildung *Ausbildung() const;
    /// The invoice chosen in the combo; nullptr in the overall view.
    TRechnung *AktuelleRechnung() const;
    const QString &AktuelleRechnungOID() const { return FAktuelleRechnungOID; }
    TPostenManager *Manager() const { return FManager.get(); }
    bool PostenEditierbar() const { return FPostenEditierbar; }

    void ShowKonto();
    /// Refills the invoice combo and selects the invoice with oid (else the overall view).
    void FillRechnungCombo(const QString &oid);
    void EditPosten(TKostenposten *posten, bool zusatzkosten);
    void AddZusatzkosten();
    void AddWiederholungsbetrag();
    /// An applied class has a repeated theory exam without its repeat amount.
    bool HasOffeneWiederholung() const;
    void DeleteItem();
    void AddRechnung();
    void PrintRechnung(bool abschluss);
    void ShowKontostatus();
    void UpdateActions();

    QLabel *lblUebersicht;
    TcxImageComboBox *cbUebersicht;
    QTreeWidget *vstKosten;
    QToolBar *tbToolbar;
    QLabel *lblInfo;
    QToolButton *btnRechnungList;
    QMenu *pmRechnungen;
    QToolButton *btnKontostatus;
    TActionList *ActionList;
    TAction *actWiederholungsbetrag;
    TAction *actAddZusatzkosten;
    TAction *actEditItem;
    TAction *actViewItem;
    TAction *actDeleteItem;
    TAction *actAddRechnung;
    TAction *actPrintNormalrechnung;
    TAction *actPrintAbschlussrechnung;
    TAction *actDruckFilialeBV;

private:
    void comboChanged();
    void focusChanged();
    bool confirmEditPosten(const TKostenposten *posten);
    bool confirmDeletePosten(const TKostenposten *posten);
    /// A new item of the training, on the chosen invoice while that is neither printed nor booked.
    std::unique_ptr<TKostenposten> neuerPosten(const QString &kategorie) const;
    /// Saves an item just added to the training; a failed save takes it out again and raises.
    void saveNeuerPosten(TKostenposten *added);
    void rechnungGedruckt(const QString &rechnungOID);
    void showRechnungList();

    std::unique_ptr<TPostenManager> FManager;
    QString FAktuelleRechnungOID;
    bool FPostenEditierbar = true;
    bool FAttached = false;
};

/// A new invoice of the training dated today, with the number the settings propose (their
/// pattern and the running number + 1).
std::unique_ptr<TRechnung> NeueRechnung(const TAusbildung &ausbildung);

/// Shows the prepared invoice report, with a print copy when the settings ask for one.
/// gedruckt runs after each real print or written PDF, never after a mere preview or a failed
/// print; the report module's own after-print handler runs first and is put back afterwards.
void ShowRechnungsbericht(const TFahrschueler &schueler, const std::function<void()> &gedruckt);

/// After a refused save: when another invoice holds the number of the edited copy, the copy
/// and its editor take the next free number.
void ProposeFreeRechnungsnummer(TRechnung *copy, class TcxTITextEdit *edit);

/// Advances the options' running invoice number after a new invoice was saved with nummer:
/// by one when the proposal was kept or the number is the next one, to the number read from
/// it when the user agrees.
void AdvanceLfdRechnungsnummer(const QString &vorschlag, const QString &nummer);
