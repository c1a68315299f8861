#pragma once
// Visitor shapes that many tables share: lists read by a named group, delete by OID and the
// full-replication read of the exchange export. A unit derives its named visitor and gives the SQL and the
// mapping.
#include "Core/u_ExportManager.h"
#include "Core/u_Utilities.h"
#include "Models/u_CustomObjects.h"

/// A date parameter; the editors' empty date is stored as 0, as a timestamp column cannot hold it.
inline void ParamAsStoredDate(TFbQuery &query, const QString &name, TDateTime value)
{
    query.ParamAsDateTime(name, NullDateToZero(value));
}

/// Runs a named read group over list; a failed run raises and removes the items it appended.
inline void ReadListByGroup(TPerObjList &list, const QString &groupName)
{
    const int before = list.Count();
    try {
        ExecuteVisitorGroup(groupName, &list);
    } catch (...) {
        list.Truncate(before);
        throw;
    }
}

/// Deletes the row of a T in posDelete by its OID; the derived class sets the SQL.
template <class T> class TVisDeleteByOID : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override { return VisitedIs<T>(posDelete); }
    void SetupParams() override { Query().ParamAsString(QStringLiteral("OID"), Visited<T>().OIDAsString()); }
};

/// Accepts the export's helper while its writer is assigned; every row becomes a
/// temporary T that writes its exchange record.
template <class T> class TVisFullReplicationOf : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override
    {
        const auto *h = qobject_cast<const TFullReplicationHelper *>(Visited());
        return h && h->Writer();
    }
    void MapRowToObject() override
    {
        T obj;
        MapRow(Query(), obj);
        obj.WriteObject(Visited<TFullReplicationHelper>().Writer());
    }

protected:
    virtual void MapRow(const TFbQuery &query, T &obj) = 0;
};
