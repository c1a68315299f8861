#pragma once
// What the print dialogs of the report menu share: the branches and trainings they offer and
// preselect, the remembered date and place, and the message about empty input fields.
#include "Models/u_FahrschuleBOM.h"
#include "Platform/Rtl/DateTime.h"

#include <QString>
#include <QStringList>

class QObject;
class QWidget;
class TcxCustomEdit;
class TcxLookupComboBox;
class TcxTICheckBox;
class TAusbildung;
class TAusbildungDetailList;
class TfrmCustomDialog;
class TPerObjList;

/// The cached trainings whose type belongs to the driving training, in list order (not owned).
void FillFahrausbildungen(TPerObjList &target);
/// Reads into list (empty, of the class of the rows wanted) the training's rows as they are
/// stored now: what a print counts, never the training's lists in memory, which miss what other
/// workstations stored since they were read. A failed read raises.
void ReadStoredDetails(const TAusbildung &ausbildung, TAusbildungDetailList &list);
/// Binds the combo box to the cached branches, read first when they are not yet.
void SetupFahrschuleLookup(TcxLookupComboBox *combo);
/// Sets the training lookup to the training chosen in the learner overview, and the branch
/// lookup when given to the installation's own branch, while the dialog updates; the OID of
/// the training chosen (empty when the lookup does not offer it).
QString PreselectAusbildung(
    TfrmCustomDialog &dialog, TcxLookupComboBox *ausbildung, TcxLookupComboBox *fahrschule = nullptr);
/// The branch that issues a form for the training: the training's own branch, else (also
/// without a training) the installation's; null when neither is known. Reads the branches
/// first when they are not yet.
const TFahrschule *AusstellendeFahrschule(const TAusbildung *ausbildung);
/// Sets the issuer's letterhead fields FahrschuleName, -Strasse, -PLZ, -Ort, -Telefon and
/// -EMail of a report data object; they stay empty without a branch.
template <class Rdo> void FillFahrschule(Rdo &rdo, const TFahrschule *fahrschule)
{
    if (!fahrschule)
        return;
    rdo.SetFahrschuleName(fahrschule->Name());
    rdo.SetFahrschuleStrasse(fahrschule->Strasse());
    rdo.SetFahrschulePLZ(fahrschule->PLZ());
    rdo.SetFahrschuleOrt(fahrschule->Ort());
    rdo.SetFahrschuleTelefon(fahrschule->Telefon1());
    rdo.SetFahrschuleEMail(fahrschule->EMail());
}
/// The remembered date and place: whether they are printed, and when so the date and place.
void OfferVorlageDaten(bool &aktiv, TDateTime &datum, QString &ort);
/// Keeps date and place for the next print dialog until the program ends.
void RememberVorlageDaten(TDateTime datum, const QString &ort);
/// Binds the check box and the date and place editors to the properties aktiv, datum and ort
/// of data, while the dialog updates (the binding is no tick of the user); the editors are
/// open while the flag is set.
void BindVorlageDaten(TfrmCustomDialog &dialog, QObject *data, TcxCustomEdit *check, const QString &aktiv,
    TcxCustomEdit *datumEdit, const QString &datum, TcxCustomEdit *ortEdit, const QString &ort);
/// True without fields; else the fields are named under the header of input errors.
bool CheckEmptyFields(const QStringList &fields);
/// The user ticked or cleared the check box (nothing while the dialog updates): its value
/// goes into checked and is remembered for the next dialog, the date and place editors
/// follow it, and checking offers today and the town of the installation's own branch.
void VorlageDatenToggled(const TfrmCustomDialog &dialog, TcxCustomEdit *check, const bool &checked,
    TDateTime &datum, QString &ort, TcxCustomEdit *datumEdit, TcxCustomEdit *ortEdit);
/// A new editor of the dialog, named for the tests and the window state.
template <class E> E *NamedEdit(const QString &name, QWidget *parent)
{
    auto *edit = new E(parent);
    edit->setObjectName(name);
    return edit;
}
TcxTICheckBox *NamedCheckBox(const QString &name, const QString &caption, QWidget *parent);
