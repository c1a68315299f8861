#pragma once
// The class box of the overview's edit dialogs: the catalogue's active classes of a
// training's set, in catalogue order.
#include <QList>

class TcxComboBox;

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
