#pragma once
// Bases of the SQL visitors that differ only in their statement and row mapping.
#include "Models/u_VisitorTemplates.h"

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

/// Full replication whose subclass maps the row from its own query.
template <class T> class TVisCustomFullReplication : public TVisFullReplicationOf<T>
{
protected:
    virtual void MapRow(T &row) = 0;
    void MapRow(const TFbQuery &, T &row) final { MapRow(row); }
};
