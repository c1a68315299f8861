/*
 * Reads, saves and replicates all dynamic lookup tables with one set of statements, in which the
 * table name is a placeholder. The name comes from the class info of the visited item or of the
 * list's item class, and is checked before it replaces the placeholder. Full replication has no
 * such object to ask when it builds its statement, so a small subclass per table supplies the item
 * class. A further lookup needs its item and list classes, such a subclass and its registrations.
 */
#include "Models/u_DynamicLookupsSSV.h"

#include "DataModules/dm_DataBase.h"
#include "Models/u_DynamicLookupsBOM.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// QString::arg replaces both places of %1, giving for example "select LKP_BERUF.*,
// RDB$RECORD_VERSION from LKP_BERUF". Firebird wants the asterisk qualified when further columns
// follow it.
constexpr auto SqlLkpDynamicReadList = "select %1.*, RDB$RECORD_VERSION from %1";
constexpr auto SqlLkpDynamicCreate = "insert into %1 (OID, NAME) values (:OID, :NAME)";
constexpr auto SqlLkpDynamicUpdate = "update %1 set NAME = :NAME where OID = :OID";
constexpr auto SqlLkpDynamicDelete = "delete from %1 where OID = :OID";

// The table names come from the item classes; checked all the same before they enter SQL.
QString sqlFor(const char *sql, const QString &table)
{
    // A table name cannot be bound as a parameter, so it is inserted as text. LKP_BERUF passes;
    // lkp_beruf, a name with a space or an empty name throws.
    static const QRegularExpression identifier(u"^[A-Z][A-Z0-9_]*$"_s);
    if (!identifier.match(table).hasMatch())
        throw EDatabaseError(u"Ungültiger Tabellenname \"%1\"."_s.arg(table));
    return QString::fromUtf8(sql).arg(table);
}

// Does not touch the object state; the list read sets posClean itself afterwards.
void mapLkpDynamicColumns(const TFbQuery &q, TLkpCustomDynamicItem &item)
{
    item.OID().AssignFromQuery(u"OID"_s, q);
    item.SetName(q.FieldAsString(u"NAME"_s));
}

class TVisLkpDynamic_ReadList : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override
    {
        // A list whose item class names no table is passed over here, so that Init does not throw
        // for it.
        return VisitedIs<TLkpCustomDynamicItemList>(posEmpty)
            && !Visited<TLkpCustomDynamicItemList>().GetVersionName().isEmpty();
    }
    void Init() override
    {
        SetSQL(sqlFor(SqlLkpDynamicReadList, Visited<TLkpCustomDynamicItemList>().GetVersionName()));
    }
    void MapRowToObject() override
    {
        auto &list = Visited<TLkpCustomDynamicItemList>();
        // The list creates the item, so the row gets the list's own item class. That class needs a
        // Q_INVOKABLE constructor, or CreateItem returns null.
        TLkpCustomDynamicItem *item = list.CreateItem();
        mapLkpDynamicColumns(Query(), *item);
        item->SetObjectState(posClean);
        list.Add(item);
    }
};

// Accepts an item of a class with a table in one state.
template <TPerObjectState State> class TVisLkpDynamic_Write : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override
    {
        return VisitedIs<TLkpCustomDynamicItem>(State)
            && !Visited<TLkpCustomDynamicItem>().TableName().isEmpty();
    }

protected:
    void SetSQLFor(const char *sql) { SetSQL(sqlFor(sql, Visited<TLkpCustomDynamicItem>().TableName())); }
    // Bound separately because the delete statement has no parameter :NAME.
    void BindOID() { Query().ParamAsString(u"OID"_s, Visited<TLkpCustomDynamicItem>().OIDAsString()); }
    void BindAll()
    {
        BindOID();
        Query().ParamAsString(u"NAME"_s, Visited<TLkpCustomDynamicItem>().Name());
    }
};

class TVisLkpDynamic_Create : public TVisLkpDynamic_Write<posCreate>
{
public:
    void Init() override { SetSQLFor(SqlLkpDynamicCreate); }
    void SetupParams() override { BindAll(); }
};

class TVisLkpDynamic_Update : public TVisLkpDynamic_Write<posUpdate>
{
public:
    void Init() override { SetSQLFor(SqlLkpDynamicUpdate); }
    void SetupParams() override { BindAll(); }
};

class TVisLkpDynamic_Delete : public TVisLkpDynamic_Write<posDelete>
{
public:
    void Init() override { SetSQLFor(SqlLkpDynamicDelete); }
    void SetupParams() override { BindOID(); }
};

// Writes every row of the table of its item class.
class TVisLkpDynamic_ReadFullReplication : public TVisFullReplicationOf<TLkpCustomDynamicItem>
{
public:
    // Uses the list statement, but takes the table from ItemClass(), which each subclass fixes.
    void Init() override
    {
        SetSQL(sqlFor(SqlLkpDynamicReadList, TLkpCustomDynamicItem::GetTableName(ItemClass())));
    }

protected:
    virtual const QMetaObject *ItemClass() const = 0;
    // Creates the concrete class instead of the common base, because only the concrete class
    // carries the table name.
    std::unique_ptr<TLkpCustomDynamicItem> NewRow() const override
    {
        return std::unique_ptr<TLkpCustomDynamicItem>(
            qobject_cast<TLkpCustomDynamicItem *>(ItemClass()->newInstance()));
    }
    void MapRow(const TFbQuery &query, TLkpCustomDynamicItem &obj) override
    {
        mapLkpDynamicColumns(query, obj);
    }
};

class TVisLkpStaatsangehoerigkeit_ReadFullReplication : public TVisLkpDynamic_ReadFullReplication
{
protected:
    const QMetaObject *ItemClass() const override { return &TLkpStaatsangehoerigkeit::staticMetaObject; }
};

class TVisLkpBeruf_ReadFullReplication : public TVisLkpDynamic_ReadFullReplication
{
protected:
    const QMetaObject *ItemClass() const override { return &TLkpBeruf::staticMetaObject; }
};

// The save visitors work for every item class but are registered per class, so a new lookup class
// needs its own call.
template <class Item> void registerSaveVisitors()
{
    RegisterSaveVisitor<Item, TVisLkpDynamic_Create>();
    RegisterSaveVisitor<Item, TVisLkpDynamic_Update>();
    RegisterSaveVisitor<Item, TVisLkpDynamic_Delete>();
}

} // namespace

void RegisterDynamicLookupsVisitors()
{
    // One registration is enough for all lists, since the visitor accepts any dynamic list that
    // has a table.
    RegisterVisitor<TVisLkpDynamic_ReadList>(QString::fromLatin1(ReadLookupDynamicGroup));
    registerSaveVisitors<TLkpStaatsangehoerigkeit>();
    registerSaveVisitors<TLkpBeruf>();
    RegisterFullReplicationVisitor<TLkpStaatsangehoerigkeit,
        TVisLkpStaatsangehoerigkeit_ReadFullReplication>();
    RegisterFullReplicationVisitor<TLkpBeruf, TVisLkpBeruf_ReadFullReplication>();
    RegisterPerObjClass(&TLkpStaatsangehoerigkeit::staticMetaObject);
    RegisterPerObjClass(&TLkpBeruf::staticMetaObject);
    TdmDataBase::RegisterCachedList<TLkpStaatsangehoerigkeitList>(TCachedListGroup::DynamicLookup);
    TdmDataBase::RegisterCachedList<TLkpBerufList>(TCachedListGroup::DynamicLookup);
}
