#pragma once
// Deleting a learner together with trainings and the learner's account in one run of the
// persistence layer: one transaction, so that all of them go or none.
#include <QList>
#include <QString>

class TPerObjAbs;

/// Marks the objects deleted and deletes them in one transaction: the trainings with their
/// details first, then the learners, then the accounts. A failed run raises, and every
/// object gets its state back: nothing was deleted.
void DeleteFahrschuelerTogether(
    const QList<TPerObjAbs *> &ausbildungen, TPerObjAbs *fahrschueler, TPerObjAbs *konto);
/// The refusal of a learner's delete because another workstation stored a training for the
/// learner meanwhile; nothing was deleted.
QString AusbildungGespeichertMessage();
