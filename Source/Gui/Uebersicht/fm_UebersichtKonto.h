#pragma once
// The page "Konto" of the learner overview: the cost items of the current training as a tree
// of four groups, one invoice of the training chosen to see only its items, extra costs and
// credits, editing and deleting with guards for invoiced items (decided on the stored invoice),
// new invoices, the normal and the final invoice printed from the stored rows through the report
// module, and the account status. Edits work on copies: a refused save leaves the page's lists as
// stored.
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
    enum class TPostenAenderung { Bearbeiten, Loeschen, Neu };
    /// Whether the item postenOID (empty for a new one on the invoice rechnungOID) may be
    /// changed as art asks, decided on the stored invoice of the stored item, read now: never
    /// on a booked invoice, on a printed one (an edit or delete: on any) after the question.
    /// A refusal is shown and the page shows what is stored. A failed read raises.
    bool confirmPosten(const QString &postenOID, const QString &rechnungOID, TPostenAenderung art);
    /// Runs decide; an Exception it raises is shown, and the answer is false.
    bool guarded(const std::function<bool()> &decide);
    /// A new item of the training, on the chosen invoice unless that is stored booked (nullptr
    /// after the refusal or a "Nein"). A failed read raises.
    std::unique_ptr<TKostenposten> neuerPosten(const QString &kategorie);
    /// Saves an item just added to the training; a failed save takes it out again, shows why,
    /// shows what is stored and gives false.
    bool saveNeuerPosten(TKostenposten *added);
    void showRechnungList();

    std::unique_ptr<TPostenManager> FManager;
    QString FAktuelleRechnungOID;
    bool FPostenEditierbar = true;
    bool FAttached = false;
};

/// A new invoice of the training dated today, with the number the settings propose: the first
/// number of their pattern from the running number + 1 on that no stored invoice holds.
std::unique_ptr<TRechnung> NeueRechnung(const TAusbildung &ausbildung);

/// Shows the prepared invoice report, with a print copy when the settings ask for one.
/// gedruckt runs after each real print or written PDF, never after a mere preview or a failed
/// print; the report module's own after-print handler runs first and is put back afterwards.
void ShowRechnungsbericht(const TFahrschueler &schueler, const std::function<void()> &gedruckt);

/// After a refused save: when another invoice holds the number of the edited copy, the copy
/// and its editor take the next free number.
void ProposeFreeRechnungsnummer(TRechnung *copy, class TcxTITextEdit *edit);

/// Advances the options' running invoice number after the new invoice neu was saved: to its
/// number when that is one the program proposed (vorschlag, or the first free one after a
/// refused save) or the next one; to the number read from a typed one when the user agrees.
void AdvanceLfdRechnungsnummer(const QString &vorschlag, const TRechnung &neu);
