#pragma once
// The class box of the overview's edit dialogs: the catalogue's active classes of a
// training's set, in catalogue order.
#include "Platform/Persistence/PerObj.h"

#include <QList>

class TcxComboBox;
class TcxLookupComboBox;
class TcxSpinEdit;
class TtiRecordDataSet;
class QWidget;

/// A lookup box of the dialogs: a fixed list sorted by its text.
TcxLookupComboBox *NewSortedLookup(const QString &name, QWidget *parent);

/// Fills target (a list that owns nothing) with the active items of source (business
/// objects with Aktiv and a class set Klassen) that serve one of the classes.
template <class T> void FillUsable(TPerObjList &target, const TPerObjList *source, int klassen)
{
    target.SetOwnsObjects(false);
    target.Clear();
    if (!source)
        return;
    for (int i = 0; i < source->Count(); ++i)
        if (auto *item = qobject_cast<T *>(source->Items(i));
            item && item->Aktiv() && (item->Klassen() & klassen) != 0)
            target.Add(item);
}

/// Colours a duration editor yellow (the settings' info colour) while its value is not a
/// whole number of units.
void ShowUnitMultiple(TcxSpinEdit *spin, int unit);

/// Sets up a lesson's length editor: 0 to 900 minutes in steps of 15, large steps of 45.
void SetUpDauerEdit(TcxSpinEdit *spin);

/// A start of 00:00 counts as not set: asks whether to take it and then stores 00:00:01 in
/// the record's "Start". False when the user declines.
bool ConfirmStartzeit(TtiRecordDataSet *record);

class TKlassenAuswahl
{
public:
    /// Fills box with the active classes of the set klassen and selects klasse, else the
    /// only entry when there is exactly one. The class selected (0 for none).
    int Fill(TcxComboBox *box, int klassen, int klasse);
    /// The class of the entry at index; 0 for none.
    int KlasseAt(int index) const { return FKlassen.value(index); }

private:
    QList<int> FKlassen;
};
