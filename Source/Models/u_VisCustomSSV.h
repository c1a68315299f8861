#pragma once
// Bases of the SQL visitors that differ only in their statement and row mapping.
#include "Models/u_CustomObjects.h"
#include "u_ExportManager.h"

/// Reads every row into a new item of a list in posEmpty; the subclass sets the
/// statement and maps one row.
template <class L, class T> class TVisCustomReadList : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<L>(posEmpty); }
    void MapRowToObject() override
    {
        auto *item = new T;
        MapRow(*item);
        item->SetObjectState(posClean);
        Visited<L>().Add(item);
    }

protected:
    virtual void MapRow(T &item) = 0;
};

/// Deletes the row of a T in posDelete by its OID; the subclass sets the statement.
template <class T> class TVisCustomDeleteByOID : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override { return VisitedIs<T>(posDelete); }
    void SetupParams() override { Query().ParamAsString(QStringLiteral("OID"), Visited<T>().OIDAsString()); }
};

/// Full replication: while the exchange export's writer is set, each row becomes a
/// temporary object that writes its exchange record.
template <class T> class TVisCustomFullReplication : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override
    {
        const auto *helper = qobject_cast<const TFullReplicationHelper *>(Visited());
        return helper && helper->Writer();
    }
    void MapRowToObject() override
    {
        T row;
        MapRow(row);
        row.WriteObject(Visited<TFullReplicationHelper>().Writer());
    }
    /// The helper keeps its state: the export runs it once per class.
    void Final() override {}

protected:
    virtual void MapRow(T &row) = 0;
};
