#pragma once
// What the print dialogs of the report menu share: the trainings they offer and the
// message about empty input fields.
#include <QStringList>

class TPerObjList;

/// The cached trainings whose type belongs to the driving training, in list order (not owned).
void FillFahrausbildungen(TPerObjList &target);
/// True without fields; else the fields are named under the header of input errors.
bool CheckEmptyFields(const QStringList &fields);
