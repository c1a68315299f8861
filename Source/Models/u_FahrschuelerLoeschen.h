#pragma once
// Deleting a learner together with trainings and the learner's account in one run of the
// persistence layer: one transaction, so that all of them go or none.
#include "Models/u_CustomObjects.h"
#include "Models/u_MasterRowUses.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TPerObjAbs;

/// What names the learner's account (which has the learner's OID) as the delete of the learner
/// is decided: the rows (their OIDs) of every table that names an account by a key of the
/// schema (KeysNaming of "KONTO"), by KeyColumnName. Raises when the database cannot answer.
TDecidedRows KontoVerweise(const QString &fahrschuelerOID);

/// Marks the objects deleted and deletes them in one transaction: the trainings with their
/// details first, then the learners, then the accounts. A failed run raises, and every
/// object gets its state back: nothing was deleted.
///
/// It guards what the delete was decided on, so that nothing is left without its training or
/// learner: each training as its own delete does (TAusbildung::DeleteWithDetails: every table
/// that names a training, bookings included); the learner by the key of the trainings naming
/// it (AusbildungGespeichertMessage); and the learner's account by every table that names an
/// account by a key of the schema (the journal, and a table given such a key later): a row
/// naming it that kontoVerweise, read at the decision, does not hold refuses the delete whole
/// (KontoDatenGespeichertMessage), whether the account goes with the learner (konto) or stays
/// with the bookings it had. The run holds the learner's row before it reads them, and a
/// booking on the account holds it until its commit: a booking still open is waited for and
/// found.
void DeleteFahrschuelerTogether(const QList<TPerObjAbs *> &ausbildungen, TPerObjAbs *fahrschueler,
    TPerObjAbs *konto, const TDecidedRows &kontoVerweise);
/// The refusal of a learner's delete because another workstation stored a training for the
/// learner meanwhile; nothing was deleted.
QString AusbildungGespeichertMessage();
/// The refusal of a learner's delete because another workstation stored rows that name the
/// learner's account (kinds: their captions) since the decision; nothing was deleted.
QString KontoDatenGespeichertMessage(const QStringList &kinds);

/// The delete of a learner as decided, which the delete's run visits: the learner and what
/// named the learner's account then (KontoVerweise).
class TFahrschuelerLoeschung : public TCustomDBObject
{
    Q_OBJECT
public:
    explicit TFahrschuelerLoeschung(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }
    QString FahrschuelerOID;
    TDecidedRows KontoVerweise;
};
