#pragma once
// What the print dialogs of the report menu share: the trainings they offer and the
// message about empty input fields.
#include "Platform/Rtl/DateTime.h"

#include <QString>
#include <QStringList>

class QWidget;
class TcxTICheckBox;

class TcxCustomEdit;

class TPerObjList;

/// The cached trainings whose type belongs to the driving training, in list order (not owned).
void FillFahrausbildungen(TPerObjList &target);
/// True without fields; else the fields are named under the header of input errors.
bool CheckEmptyFields(const QStringList &fields);
/// The date and place editors follow the check box, which is remembered for the next
/// dialog; checking it offers today and the town of the installation's own branch.
void VorlageDatenToggled(
    bool checked, TDateTime &datum, QString &ort, TcxCustomEdit *datumEdit, TcxCustomEdit *ortEdit);
/// A new editor of the dialog, named for the tests and the window state.
template <class E> E *NamedEdit(const QString &name, QWidget *parent)
{
    auto *edit = new E(parent);
    edit->setObjectName(name);
    return edit;
}
TcxTICheckBox *NamedCheckBox(const QString &name, const QString &caption, QWidget *parent);
