#pragma once
// The period rules of the appointment and task modules and of the overview: from the
// start date and the chosen period code to a from-date and a to-date, which appointments
// and tasks fall into it, the birthdays within it, and which tasks are overdue.
#include "Platform/Rtl/DateTime.h"

#include <QList>
#include <QStringList>

class TAufgabe;
class TTermin;

/// Whose rules: the three screens differ in codes 0 to 2.
enum class TZeitraumArt { Termine, Aufgaben, Uebersicht };

struct TZeitraum
{
    TDateTime Von = 0;
    TDateTime Bis = 0;
};

/// The captions of the period combo, by entry; each entry's code is ZeitraumCode.
QStringList ZeitraumCaptions(TZeitraumArt art);
/// The period code of a combo entry: entries 0 to 6 are codes 1 to 7, entry 7 is 0.
int ZeitraumCode(int entry);

/// From-date and to-date of code for start.
TZeitraum ComputeZeitraum(TZeitraumArt art, int code, TDateTime start);

/// The appointments module shows an appointment when it overlaps the period (code 0: all).
bool FilterTermin(int code, const TZeitraum &zeitraum, const TTermin &termin);
/// The tasks module: 1 due on the start date, 2 due from the from-date on, 3 to 7 due
/// within the period; 0 all.
bool FilterAufgabe(int code, TDateTime start, const TZeitraum &zeitraum, const TAufgabe &aufgabe);
/// The overview shows a task that is presented or due within the period of code from
/// start on, or presented before and due after it; code 0 shows all.
bool FilterUebersichtAufgabe(int code, TDateTime start, const TAufgabe &aufgabe);

/// Not done and due before today's date.
bool AufgabeUeberfaellig(const TAufgabe &aufgabe, TDateTime today);

/// The time columns: empty for a whole-day appointment, else the time as "hh:nn".
QString TerminZeitText(const TTermin &termin, TDateTime zeit);
/// Both times are no time.
bool IsGanztaegig(const TTermin &termin);

/// The days on which the overview shows an appointment within the period: one day when it
/// begins and ends on the same day (its begin), else each day of it within the period.
QList<TDateTime> TerminTage(const TTermin &termin, const TZeitraum &zeitraum);

/// The birthday of someone born on geburtsdatum within the period: false when there is
/// none (a reversed period, no birth date); else its date (29 February becomes 1 March in
/// a year without it) and the age reached on it.
bool GeburtstagImZeitraum(TDateTime geburtsdatum, const TZeitraum &zeitraum, TDateTime &datum, int &alter);
