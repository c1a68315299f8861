#pragma once
// Edits one exam of a training: day, class, kind, examiner, result, error points and remark.
// OK refuses an exam for which the learner is already registered or which the class passed
// already, and one the learner is too young for.
#include "Gui/Customs/frm_CustomSimpleDBDialog.h"
#include "Gui/Uebersicht/KlassenAuswahl.h"

#include <QPointer>
#include <memory>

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
    /// The same, opened from the exam list, which keeps the window's place apart.
    static bool ExecuteInList(QWidget *owner, TPruefungstermin *exam, TAusbildung *ausbildung, bool readOnly,
        std::function<void()> save = {});
    /// The placement section of the dialog opened from the exam list.
    static QString ListPlacementSection();

    /// The training whose classes, exams and learner the dialog checks against; set before
    /// the data object (else the exam's own training is taken).
    void SetAusbildung(TAusbildung *value) { FAusbildung = value; }
    /// A new exam without a training (the exam list's insert) chooses its training in
    /// "Fahrschüler:" among the trainings shown in training views; set before the data object.
    void SetAusbildungWaehlbar(bool value) { FAusbildungWaehlbar = value; }
    TAusbildung *Ausbildung() const { return FAusbildung; }

    void SetDataObject(QObject *value) override;
    void SetReadOnly(bool value) override;
    bool ValidateInput() override;

    TcxLookupComboBox *lcbAusbildung;
    TcxDateEdit *edtDatum;
    TcxComboBox *cbKlasse;
    TcxLookupComboBox *lcbPruefart;
    TcxLookupComboBox *lcbFahrpruefer;
    TcxLookupComboBox *lcbErgebnis;
    TcxSpinEdit *edtFehlerzahl;
    TcxMemo *memBemerkung;

private:
    void updateActions();
    void ausbildungChosen();
    QPointer<TAusbildung> FAusbildung;
    bool FAusbildungWaehlbar = false;
    std::unique_ptr<TPerObjList> FAusbildungen; // the trainings offered, not owned
    TKlassenAuswahl FKlassen;
};
