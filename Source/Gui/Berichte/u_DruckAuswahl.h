#pragma once
// What the print dialogs of the report menu share: the trainings they offer and the
// message about empty input fields.
#include "Platform/Rtl/DateTime.h"

#include <QStringList>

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
