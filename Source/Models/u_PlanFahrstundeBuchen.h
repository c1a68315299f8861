#pragma once
// Booking one instructor's day: the planned lessons marked done become booked, and the
// lessons held that are not recorded yet become practical lessons of their trainings with
// their cost items, all in one transaction.
#include <QList>
#include <QString>

class TAusbildung;
class TAusbildungList;
class TPlanungItemList;
class TPraxisfahrstunde;
class TPraxisfahrstundeList;
class TViewPlanFahrstundeBuchenKladdeList;

/// Writes the changed statuses of plan (marked ones become booked), and for every row of
/// kladde that is not recorded yet and whose training is cached a new lesson of the training
/// and its cost item. Rows whose training is not found are skipped. One transaction: a
/// failed run raises and leaves the statuses, the trainings' lessons and cost items and the
/// rows as they were. Returns the number of lessons written.
int VerbucheFahrstunden(TPlanungItemList &plan, TViewPlanFahrstundeBuchenKladdeList &kladde);

/// True when kladde holds a lesson on the day of values overlapping its span. original is the
/// row values were copied from when a row is edited (skipped, as is any lesson with its OID);
/// nullptr for a new row.
bool KladdeDoppelbelegung(
    const TPraxisfahrstundeList &kladde, const TPraxisfahrstunde &values, const TPraxisfahrstunde *original);

/// The active trainings of the learner among trainings.
QList<TAusbildung *> AktiveAusbildungenDesFahrschuelers(
    const TAusbildungList &trainings, const QString &fahrschuelerOID);

/// True when one of the recorded lesson lists holds a lesson on the day of values overlapping
/// its span.
bool PraxisstundenDoppelbelegung(
    const QList<const TPraxisfahrstundeList *> &recorded, const TPraxisfahrstunde &values);
