#pragma once
// The licence-class facts the training units need, over plain class ordinals: class names,
// the catalogue order and the exam-age rule, all answered by the licence-class catalogue.
#include "Platform/Rtl/DateTime.h"

#include <QList>
#include <QString>

namespace AusbildungKlassen {

/// Class ordinals (stored values) of the classes the trainings use by name.
enum : int {
    fskNone = 0,
    fskAM = 1,
    fskA1 = 2,
    fskA2 = 3,
    fskA = 4,
    fskB = 5,
    fskBE = 6,
    fskS = 17,
    fskMofa = 18
};

/// The catalogue entry of a class: name, minimum age and the exam lead months.
struct TKlasseRegel
{
    int Klasse;
    const char *Name;
    int Mindestalter;
    int TheoriePruefungsvorlauf;
    int PraxisPruefungsvorlauf;
};

/// The catalogue's classes in catalogue order (Mofa first, S absent).
const QList<TKlasseRegel> &Katalog();
/// The catalogue entry of a class ordinal; nil for fskNone, fskS and unknown ordinals.
const TKlasseRegel *FindKlasse(int klasse);

/// The class's name; empty for a class without catalogue entry.
QString GetKlasseName(int klasse);
/// The names of the catalogue classes in the set, in catalogue order, joined by ", ".
QString KlassenAsText(int klassen);
/// The number of ordinals 0 to 18 set in both sets; 0 when a is empty.
int CountCommonKlassen(int a, int b);

/// date plus years, then plus months; a day missing in the target month becomes its last day.
TDateTime IncYearMonth(TDateTime date, int years, int months);
/// Whether the exam may be taken on pruefungsdatum by someone born on geburtsdatum;
/// False for a class without catalogue entry.
bool IsPraxisPruefungAllowed(int klasse, TDateTime pruefungsdatum, TDateTime geburtsdatum);
bool IsTheoriePruefungAllowed(int klasse, TDateTime pruefungsdatum, TDateTime geburtsdatum);

} // namespace AusbildungKlassen
