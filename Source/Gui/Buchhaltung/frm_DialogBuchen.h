#pragma once
// The booking dialog: one journal booking on a cash or bank account of the booking's
// client against a counter account, with voucher date and number, text, amount as income
// or expense (gross or net), VAT rate and, for learner accounts, the training. It edits a
// copy and copies a change back on OK; the caller saves.
#include "Gui/Stammdaten/u_StammdatenDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

class TBuchung;
class TKonto;

class TfrmDialogBuchen : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    /// Lock flags, set before SetDataObject.
    enum TSperre {
        spGegenkonto = 1, // counter account and "Nur Sachkonten"
        spBuchungstext = 2,
        spBetrag = 4, // amount, VAT rate, gross or net
        spKeinNeu = 8, // no "Speichern & Neu"
    };

    explicit TfrmDialogBuchen(QWidget *owner = nullptr);

    /// Creates the dialog, sets the locks, shows buchung modally: mrOk, mrRetry after
    /// "Speichern & Neu" with valid input, mrCancel otherwise.
    static int Execute(TBuchung *buchung, int sperren, bool readOnly);

    void SetDataObject(QObject *value) override;
    void SetReadOnly(bool value) override;
    bool ValidateInput() override;
    /// Turns the amount into the signed gross amount, then the base OK; a valid booking
    /// presets its cash/bank account for the next one.
    void OkClick() override;

    int Sperren = 0;

    QWidget *rgEinnahme;
    QRadioButton *rbEinnahme;
    QRadioButton *rbAusgabe;
    TcxLookupComboBox *lcbBuchkonto;
    TcxTIDateEdit *edtBelegdatum;
    TcxComboBox *cbBuchungskreis;
    TcxTIMaskEdit *edtBuchungsnummer;
    TcxLookupComboBox *lcbGegenkonto;
    QCheckBox *chkFilterSachkonten;
    QComboBox *cbAusbildung;
    TcxTITextEdit *edtBuchungstext;
    TcxCurrencyEdit *edtBruttobetrag;
    QWidget *rgBrutto;
    QRadioButton *rbBrutto;
    QRadioButton *rbNetto;
    TcxComboBox *cbSteuersatz;
    TcxButton *btnRetry;

protected:
    void FormCreate() override;
    /// Return in the VAT box and leaving it check the rate (steuersatzAnnehmen).
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    TBuchung *copy() const;
    /// Whether the counter-account list offers konto.
    bool acceptsKonto(const TKonto &konto) const;
    void updateFilter();
    /// The counter accounts that acceptsKonto passes.
    void fillKonten();
    void gegenkontoChanged();
    void fillAusbildungen(const TKonto *konto);
    void buchungskreisChanged();
    void steuersatzChanged();
    /// Whether the rate in the box may be booked (then it is the copy's): a number from 0 to
    /// 100 that the VAT-rate list holds or that the user takes into it. A refused rate's
    /// message goes to refusal (the leave of the box reports it); without refusal it is shown
    /// and the focus goes back in the box. "Nein" to the question is a refusal without message.
    bool steuersatzAnnehmen(QString *refusal);
    void retryClick();

    TPerObjList *FBuchkonten;
    TPerObjList *FKonten;
    /// While the rate is checked: its question or message does not check it again.
    bool FSteuersatzPruefung = false;
};
