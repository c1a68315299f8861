#pragma once
// Visitor shapes that many tables share: lists read by a named group, delete by OID and the
// full-replication read of the exchange export. A unit derives its named visitor and gives the SQL and the
// mapping.
#include "Core/u_Utilities.h"
#include "Models/u_CustomObjects.h"
#include "Models/u_ExportManager.h"
#include "Models/u_MasterRowUses.h"

#include <QHash>
#include <QScopeGuard>
#include <algorithm>
#include <memory>
#include <type_traits>

/// A date parameter; the editors' empty date is stored as 0, as a timestamp column cannot hold it.
inline void ParamAsStoredDate(TFbQuery &query, const QString &name, TDateTime value)
{
    query.ParamAsDateTime(name, NullDateToZero(value));
}

/// Runs a named read group over list; a failed run raises and removes the items it appended.
inline void ReadListByGroup(TPerObjList &list, const QString &groupName)
{
    const int before = list.Count();
    auto removeAppended = qScopeGuard([&] { list.Truncate(before); });
    ExecuteVisitorGroup(groupName, &list);
    removeAppended.dismiss();
}

/// Inserts or updates the row of a T in one state with the unit's statement and column binding.
template <class T> class TVisWriteOf : public TVisOwnedQryUpdate
{
public:
    using TBindColumns = void (*)(TFbQuery &, const T &);
    TVisWriteOf(TPerObjectState state, const char *sql, TBindColumns bindColumns)
        : FState(state)
        , FSql(sql)
        , FBindColumns(bindColumns)
    {
    }
    bool AcceptVisitor() override { return VisitedIs<T>(FState); }
    void Init() override { SetSQL(FSql); }
    void SetupParams() override { FBindColumns(Query(), Visited<T>()); }

private:
    TPerObjectState FState;
    const char *FSql;
    TBindColumns FBindColumns;
};

/// The first column, trimmed, of the row that query (a select by :OID) reads for oid; empty
/// without a row.
inline QString StoredValueOf(TFbQuery &query, const QString &oid)
{
    query.ParamAsString(QStringLiteral("OID"), oid);
    query.Open();
    const QString value = query.Eof() ? QString() : query.FieldAsString(0).trimmed();
    query.Close();
    return value;
}

/// The rows a run writes new that may stand only once (by key: what makes them the same): a
/// new object takes the OID of the row stored since (stored; empty: none) or of the run's
/// other new object of its key, and counts as stored (posClean, not written). False when it is
/// the first of its key, to be written; it is then noted for the run's later ones.
class TNewRowsOnce
{
public:
    bool TakeOver(TPerObjAbs &obj, QString stored, const QString &key)
    {
        if (stored.isEmpty())
            stored = FNew.value(key);
        if (stored.isEmpty()) {
            FNew.insert(key, obj.OID().AsString());
            return false;
        }
        obj.OID().SetAsVariant(stored);
        obj.SetObjectState(posClean);
        return true;
    }

private:
    QHash<QString, QString> FNew; // the OIDs of the run's new rows by key
};

/// Writes a row that points at a training (lesson, theory lesson, exam, cost item, invoice,
/// planned lesson, application, guide mark). A new row locks its training until the commit: a
/// delete of the training, decided on the details it was shown, waits for this save and then
/// refuses to take the new row with it. A training deleted at another workstation refuses the
/// save (the database's key).
template <class T> class TVisAusbildungDetailWrite : public TVisOwnedQryUpdate
{
public:
    void RequestRowLocks() override { LockAusbildung(); }

protected:
    void LockAusbildung()
    {
        const T &detail = Visited<T>();
        if (detail.ObjectState() == posCreate)
            lockAusbildung(detail.AusbildungOID());
    }
    /// The same for a changed row that names another training than its stored row does; the
    /// row's training is in column of table.
    void LockChangedAusbildung(const QString &table, const QString &column)
    {
        LockChangedColumn(table, column, Visited<T>().AusbildungOID());
    }
    /// The same for a changed row whose column of table is given a value (not empty) other than
    /// the stored row's: the row joins another parent of its training.
    void LockChangedColumn(const QString &table, const QString &column, const QString &value)
    {
        const T &detail = Visited<T>();
        if (detail.ObjectState() != posUpdate || value.trimmed().isEmpty())
            return;
        TFbQuery &stored
            = HelperQuery(QStringLiteral("select %1 from %2 where OID = :OID").arg(column, table));
        if (StoredValueOf(stored, detail.OIDAsString()) != value.trimmed())
            lockAusbildung(detail.AusbildungOID());
    }

private:
    void lockAusbildung(const QString &oid) { LockParentRow(QStringLiteral("AUSBILDUNG"), oid); }
};

/// Deletes the row of a T in posDelete by its OID; the derived class sets the SQL.
template <class T> class TVisDeleteByOID : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override { return VisitedIs<T>(posDelete); }
    void SetupParams() override { Query().ParamAsString(QStringLiteral("OID"), Visited<T>().OIDAsString()); }
};

/// A check, in a delete's run, of what the delete was decided on: the rows that named the
/// record then. The visitor holds the record's row (RequestRowLocks) before the check, as every
/// save of a row naming it does until its commit.
class TVisDeleteOnlyDecided : public TtiPerObjVisitor
{
public:
    void Execute(TPerObjAbs *) override { }

protected:
    /// The captions (RowsCaption) of the tables with a row naming oid under a key of the schema
    /// naming master that decided does not hold for the key (by KeyColumnName): a row stored
    /// since, also in place of one deleted since. A key that decided holds nothing for counts as
    /// none named (allDecided) or is left out.
    QStringList StoredSince(
        const QString &master, const QString &oid, const TDecidedRows &decided, bool allDecided)
    {
        static const QSet<QString> none;
        QStringList stored;
        for (const TReference &key : KeysNaming(master)) {
            const auto rows = decided.constFind(KeyColumnName(key));
            if (rows == decided.cend() && !allDecided)
                continue;
            const QSet<QString> &known = rows == decided.cend() ? none : *rows;
            TFbQuery &naming = HelperQuery(
                QStringLiteral("select OID from %1 where %2 = :OID").arg(key.Table, key.Column));
            naming.ParamAsString(QStringLiteral("OID"), oid);
            bool since = false;
            for (naming.Open(); !naming.Eof() && !since; naming.Next())
                since = !known.contains(naming.FieldAsString(0).trimmed());
            naming.Close();
            const QString caption = RowsCaption(key.Table);
            if (since && !stored.contains(caption))
                stored << caption;
        }
        return stored;
    }
};

/// The refusal of a delete decided on no training naming the object (its CanDelete) when one
/// was saved with it meanwhile; what names the object ("der Preisliste").
inline QString UsedMeanwhileMessage(const QString &what)
{
    return QStringLiteral("Mit %1 wurden inzwischen an einem anderen Arbeitsplatz Ausbildungen gespeichert. "
                          "Es wurde nichts gelöscht.")
        .arg(what);
}

/// Deletes a master record T of table by its OID, as its CanDelete decided on nothing naming it.
/// The database's keys refuse the delete while a record names it, also one that another
/// workstation stored since the decision or is still saving: the refusal then names the uses
/// found, with UsedMeanwhileMessage of what when given. A record changed or deleted meanwhile
/// refuses its own delete, as any changed row.
template <class T> class TVisDeleteUnusedMaster : public TVisDeleteByOID<T>
{
public:
    explicit TVisDeleteUnusedMaster(const char *table, const char16_t *what = nullptr)
        : FTable(QString::fromLatin1(table))
        , FWhat(what ? QString::fromUtf16(what) : QString())
    {
    }
    void Init() override { this->SetSQL(QStringLiteral("delete from %1 where OID = :OID").arg(FTable)); }

protected:
    /// The engine refuses the delete while rows name the record, also rows another workstation
    /// is still saving: the refusal names the uses.
    QString ReferenceRefusal(const EDatabaseReferenceError &e) override
    {
        return e.Kind() == EDatabaseReferenceError::TKind::RowStillNamed ? usedMessage(e.Constraint())
                                                                         : QString();
    }

private:
    /// The refusal that names the record's uses: those stored by now, and the one of the key
    /// that refused the delete.
    QString usedMessage(const QString &constraint)
    {
        const TMasterKind &kind = MasterKindOf(FTable);
        const QList<qint64> counts = MasterUseCounts(
            kind, this->template Visited<T>().OIDAsString(),
            [this](const TNamingTable &use) {
                TFbQuery &used = this->HelperQuery(
                    QStringLiteral("select count(*) from %1 where %2 = :OID").arg(use.Table, use.Field));
                used.ParamAsString(QStringLiteral("OID"), this->template Visited<T>().OIDAsString());
                used.Open();
                const qint64 n = used.FieldAsInteger(0);
                used.Close();
                return n;
            },
            constraint);
        const QStringList lines = MasterUseLines(kind, counts);
        return FWhat.isEmpty() ? MasterUsedMeanwhileMessage(kind, lines) : UsedMeanwhileMessage(FWhat);
    }

    QString FTable;
    QString FWhat;
};

/// Accepts the export's helper while its writer is assigned; every row becomes a
/// temporary T that writes its exchange record. The helper keeps its state: the export runs it
/// once per class. A helper with OIDs gets the rows of those, selected in portions through
/// one prepared statement.
template <class T> class TVisFullReplicationOf : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override
    {
        const auto *h = qobject_cast<const TFullReplicationHelper *>(Visited());
        return h && h->Writer();
    }
    void Execute(TPerObjAbs *visited) override
    {
        const auto *h = qobject_cast<const TFullReplicationHelper *>(visited);
        if (!h || !h->HasOIDs())
            return TVisOwnedQrySelect::Execute(visited);
        RememberVisited(visited);
        try {
            if (!AcceptVisitor())
                return;
            Init();
            const QString sql = RestrictedToOIDs(Query().SQLText(), OIDsPerSelect);
            if (sql.isEmpty())
                return TVisOwnedQrySelect::Execute(visited);
            // A table without rows has none of those (a branch's first import).
            TFbQuery &anyRow = HelperQuery(AnyRowOfTable(Query().SQLText()));
            anyRow.Open();
            const bool empty = anyRow.Eof();
            anyRow.Close();
            if (empty)
                return;
            const QStringList &oids = h->OIDs();
            const auto close = qScopeGuard([this] { Query().Close(); });
            for (qsizetype from = 0; from < oids.size(); from += OIDsPerSelect) {
                Query().SetSQLText(sql); // the same text: prepared once
                // A short last portion repeats its last OID: the statement stays the same.
                for (qsizetype i = 0; i < OIDsPerSelect; ++i)
                    Query().ParamAsString(
                        QStringLiteral("OID%1").arg(i + 1), oids.at(std::min(from + i, oids.size() - 1)));
                Query().Open();
                for (; !Query().Eof(); Query().Next())
                    MapRowToObject();
                Query().Close();
            }
        } catch (...) {
            RaiseWithDetails(QStringLiteral("Execute"));
        }
    }
    void Final() override { }
    void MapRowToObject() override
    {
        const std::unique_ptr<T> obj = NewRow();
        MapRow(Query(), *obj);
        const auto &helper = Visited<TFullReplicationHelper>();
        obj->WriteObject(helper.Writer());
        if (helper.AfterRecord)
            helper.AfterRecord();
    }

protected:
    /// The temporary object of one row; a T of a class chosen at run time overrides it.
    virtual std::unique_ptr<T> NewRow() const
    {
        if constexpr (std::is_abstract_v<T>)
            return nullptr;
        else
            return std::make_unique<T>();
    }
    virtual void MapRow(const TFbQuery &query, T &obj) = 0;
};
