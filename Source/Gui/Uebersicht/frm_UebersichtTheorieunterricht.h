#pragma once
// Edits one theory lesson of a training: day, topic, length, instructor and branch. The
// topics offered are those for all classes and those of the training's classes; a topic for
// certain classes offers the active instructors of the training's classes, a topic for all
// classes every instructor.
#include "Gui/Customs/frm_CustomSimpleDBDialog.h"

class TcxDateEdit;
class TcxLookupComboBox;
class TcxSpinEdit;
class TTheorieunterricht;

class TfrmUebersichtTheorieunterricht : public TfrmCustomSimpleDBDialog
{
    Q_OBJECT
public:
    explicit TfrmUebersichtTheorieunterricht(QWidget *owner = nullptr);

    /// Opens the dialog on lesson. save, when given, runs on OK while the dialog is open: a
    /// save that raises keeps the dialog open with the input. True for OK on a dialog that
    /// was not read-only.
    static bool Execute(
        QWidget *owner, TTheorieunterricht *lesson, bool readOnly, std::function<void()> save = {});

    void SetDataObject(QObject *value) override;
    bool ValidateInput() override;

    /// Whether only the active instructors of the training's classes are offered.
    bool FahrlehrerFiltered() const { return FFiltered; }

    TcxDateEdit *edtDatum;
    TcxLookupComboBox *lcbThema;
    TcxSpinEdit *speDauer;
    TcxLookupComboBox *lcbFahrlehrer;
    TcxLookupComboBox *lcbFahrschule;

private:
    void themaChanged();
    void filterFahrlehrer(bool filtered);
    TPerObjList *FFahrlehrer;
    int FKlassen = 0;
    bool FFiltered = true;
};
