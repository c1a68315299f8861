#pragma once
// The pickers of the plans and their dialogs: fixed lists of cached objects by caption
// with the OID as value, and the kinds of practical drive by name with their key.
#include <QString>
#include <QVariant>

class QWidget;
class TcxImageComboBox;

TcxImageComboBox *NewPicker(const QString &name, QWidget *parent);
/// The value of the chosen entry as text; empty when none is chosen.
QString PickedKey(const TcxImageComboBox *combo);
/// Chooses the entry with the value; when there is none, the first entry with
/// fallbackToFirst, else no entry.
void SelectPickerValue(TcxImageComboBox *combo, const QVariant &value, bool fallbackToFirst = true);
/// The cached vehicles (only the active ones with onlyActive).
void FillFahrzeugPicker(TcxImageComboBox *combo, bool onlyActive);
/// The cached instructors (only the active ones with onlyActive); with keinerText, an entry
/// of that text with an empty value comes first.
void FillFahrlehrerPicker(TcxImageComboBox *combo, bool onlyActive, const QString &keinerText = {});
void FillFahrschulePicker(TcxImageComboBox *combo);
void FillFahrtartPicker(TcxImageComboBox *combo);
