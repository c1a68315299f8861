#pragma once
// The instructor assignments of the contact list: which active trainings have a practical
// lesson with one of the chosen instructors, and the marks of the list's trainings (by
// hand or through an instructor).
#include "Models/u_CustomObjects.h"

#include <QMap>
#include <QStringList>

/// A training OID's mark: 0 marked by hand, 1 marked through an instructor assignment.
class TZuordnungIndexList
{
public:
    void SetFlag(const QString &oid, int flag) { FFlags[oid] = flag; }
    /// False when the OID has no mark.
    bool GetFlag(const QString &oid, int &flag) const;
    void Remove(const QString &oid) { FFlags.remove(oid); }
    /// Removes every mark made through an instructor.
    void ClearAssigned();
    /// ClearAssigned, then every active training with a practical lesson of one of the
    /// instructors gets the mark 1. A failed query raises.
    void LoadAssignments(const QStringList &fahrlehrerOIDs);
    int Count() const { return int(FFlags.size()); }

private:
    QMap<QString, int> FFlags;
};

/// The target of the assignment query.
class THelperFahrlehrerZuordnungen : public TCustomDBObject
{
    Q_OBJECT
public:
    THelperFahrlehrerZuordnungen(TZuordnungIndexList &index, const QStringList &fahrlehrerOIDs)
        : FIndex(index)
        , FFahrlehrerOIDs(fahrlehrerOIDs)
    {
    }
    const QStringList &FahrlehrerOIDs() const { return FFahrlehrerOIDs; }
    /// Marks the training as assigned.
    void Add(const QString &ausbildungOID) { FIndex.SetFlag(ausbildungOID, 1); }

private:
    TZuordnungIndexList &FIndex;
    QStringList FFahrlehrerOIDs;
};

/// Registers "Read_FahrlehrerZuordnungen"; called once at start.
void RegisterFahrlehrerZuordnungenVisitors();
