#pragma once
// Booking one instructor's day: the planned lessons marked done become booked, and the
// lessons held that are not recorded yet become practical lessons of their trainings with
// their cost items, all in one transaction.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TAusbildung;
class TAusbildungList;
class TCustomDBObject;
class TPerObjList;
class TPlanungItemList;
class TPraxisfahrstunde;
class TPraxisfahrstundeList;
class TViewPlanFahrstundeBuchenKladde;
class TViewPlanFahrstundeBuchenKladdeList;

/// What a booking wrote: the number of lessons, and the rows of the Kladde it left unbooked
/// because their training is gone (deleted at another workstation).
struct TVerbuchung
{
    int Gebucht = 0;
    QList<TViewPlanFahrstundeBuchenKladde *> Uebersprungen;
};

/// Writes the changed statuses of plan (marked ones become booked), and for every row of
/// kladde that is not recorded yet a new lesson of its training and its cost item. A training
/// that the cached list does not hold (stored at another workstation since) is read from the
/// database; rows whose training is gone are left unbooked and named in the result. A training
/// that cannot be read raises, and so does a failed save. One transaction: a failed run raises
/// and leaves the statuses, the trainings' lessons and cost items and the rows as they were.
TVerbuchung VerbucheFahrstunden(TPlanungItemList &plan, TViewPlanFahrstundeBuchenKladdeList &kladde);
/// The save of VerbucheFahrstunden: the statuses of the planned lessons in objects, then each
/// new lesson before the cost item that refers to it, in one transaction. A failed run raises
/// and leaves the objects' states as they were.
void SpeichereVerbuchung(TPerObjList &objects);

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

/// The captions of the learners of trainings as the booking's lists show them, "---" when the
/// training or its learner is not found. The cached lists answer where they hold both;
/// otherwise the training and learner rows are read one by one, never the whole lists: those
/// named to Prepare together in one transaction, any other on its first use.
class TFahrschuelerCaptions
{
public:
    TFahrschuelerCaptions();
    ~TFahrschuelerCaptions();
    TFahrschuelerCaptions(const TFahrschuelerCaptions &) = delete;
    TFahrschuelerCaptions &operator=(const TFahrschuelerCaptions &) = delete;

    /// Reads the rows of the trainings that the cached lists do not answer. A failed read raises.
    void Prepare(const QStringList &ausbildungOIDs);
    /// The caption of the training's learner; a failed read is logged and gives "---".
    QString Caption(const QString &ausbildungOID);

private:
    bool fromCache(const QString &ausbildungOID, QString &caption) const;
    void readRows(const QStringList &ausbildungOIDs);

    QHash<QString, QString> FRead;
    // the rows read, alive until the transaction that read them has finished them
    std::vector<std::unique_ptr<TCustomDBObject>> FRows;
};
