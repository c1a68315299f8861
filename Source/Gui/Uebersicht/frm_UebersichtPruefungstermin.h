#pragma once
// Edits one exam of a training: day, class, kind, examiner, result, error points and remark.
// OK refuses an exam for which the learner is already registered or which the class passed
// already, and one the learner is too young for.
#include "Gui/Customs/frm_CustomSimpleDBDialog.h"
#include "Gui/Uebersicht/KlassenAuswahl.h"

#include <QPointer>

class TAusbildung;
class TcxComboBox;
class TcxDateEdit;
class TcxLookupComboBox;
class TcxMemo;
class TcxSpinEdit;
class TPruefungstermin;

class TfrmUebersichtPruefungstermin : public TfrmCustomSimpleDBDialog
{
    Q_OBJECT
public:
    explicit TfrmUebersichtPruefungstermin(QWidget *owner = nullptr);

    /// Opens the dialog on exam, an exam of ausbildung (nullptr: the exam's own training).
    /// save, when given, runs on OK while the dialog is open: a save that raises keeps the
    /// dialog open with the input. True for OK on a dialog that was not read-only.
    static bool Execute(QWidget *owner, TPruefungstermin *exam, TAusbildung *ausbildung, bool readOnly,
        std::function<void()> save = {});

    /// The training whose classes, exams and learner the dialog checks against; set before
    /// the data object (else the exam's own training is taken).
    void SetAusbildung(TAusbildung *value) { FAusbildung = value; }
    TAusbildung *Ausbildung() const { return FAusbildung; }

    void SetDataObject(QObject *value) override;
    void SetReadOnly(bool value) override;
    bool ValidateInput() override;

    TcxDateEdit *edtDatum;
    TcxComboBox *cbKlasse;
    TcxLookupComboBox *lcbPruefart;
    TcxLookupComboBox *lcbFahrpruefer;
    TcxLookupComboBox *lcbErgebnis;
    TcxSpinEdit *edtFehlerzahl;
    TcxMemo *memBemerkung;

private:
    void updateActions();
    QPointer<TAusbildung> FAusbildung;
    TKlassenAuswahl FKlassen;
};
