#pragma once
// Exchange-file export: the names of the full-replication visitor groups and the
// object those groups visit.
#include "Platform/Persistence/PerObj.h"

class TComponentWriter;

/// The class name without all its leading upper-case "T"s, then "_ReadFullReplication";
/// empty for no class.
QString FullReplicationVisitorName(const QMetaObject *objectClass);

/// Visited by the full-replication groups; they accept it only while a writer is assigned
/// and write one exchange record per table row through it.
class TFullReplicationHelper : public TPerObjAbs
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFullReplicationHelper(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    TComponentWriter *Writer() const { return FWriter; }
    void SetWriter(TComponentWriter *writer) { FWriter = writer; }

private:
    TComponentWriter *FWriter = nullptr;
};
