/*
 * Moves price lists between the table PREIS_PREISLISTE and TPreisliste objects through visitors,
 * one for each operation. For reading, inserting and updating, AcceptVisitor ties the visitor to a
 * type and an object state, and Init supplies the SQL. Reading the list and full replication share
 * one row mapper, while insert and update share one parameter binding. RegisterPreislisteVisitors
 * makes the visitors known to the persistence layer.
 */
#include "Models/u_Preis_PreislisteSSV.h"

#include "DataModules/dm_DataBase.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// RDB$RECORD_VERSION is a Firebird pudo-column that "select *" does not return, so it has to be
// named here; mapPreislisteRow does not read it.
constexpr auto SqlPreislisteReadList
    = "select OID, AKTIV, NAME, BEMERKUNG, PREISDATEN, RDB$RECORD_VERSION from PREIS_PREISLISTE";
constexpr auto SqlPreislisteCreate = "insert into PREIS_PREISLISTE (OID, AKTIV, NAME, BEMERKUNG, PREISDATEN) "
                                     "values (:OID, :AKTIV, :NAME, :BEMERKUNG, :PREISDATEN)";
constexpr auto SqlPreislisteUpdate
    = "update PREIS_PREISLISTE set AKTIV = :AKTIV, NAME = :NAME, BEMERKUNG = :BEMERKUNG, "
      "PREISDATEN = :PREISDATEN where OID = :OID";
constexpr auto SqlPreislisteReadFullReplication = "select * from PREIS_PREISLISTE";

// The state is set last, so the object ends as clean whatever the setters did to it before.
// PREISDATEN carries the prices as one encoded string, the counterpart of GetAsEncodedString on
// writing.
void mapPreislisteRow(const TFbQuery &q, TPreisliste &p)
{
    p.OID().AssignFromQuery(u"OID"_s, q);
    p.SetAktiv(q.FieldAsBoolean(u"AKTIV"_s));
    p.SetName(q.FieldAsString(u"NAME"_s));
    p.SetBemerkung(q.FieldAsString(u"BEMERKUNG"_s));
    p.PreisDaten().SetAsEncodedString(q.FieldAsString(u"PREISDATEN"_s));
    p.SetObjectState(posClean);
}

class TVisPreisliste_ReadList : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TPreislisteList>(posEmpty); }
    void Init() override { SetSQL(SqlPreislisteReadList); }
    void MapRowToObject() override
    {
        // The unique_ptr frees the object if mapping a column throws; release hands it over only
        // once it is complete.
        auto p = std::make_unique<TPreisliste>();
        mapPreislisteRow(Query(), *p);
        Visited<TPreislisteList>().Add(p.release());
    }
};

class TVisPreisliste_Create : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override { return VisitedIs<TPreisliste>(posCreate); }
    void Init() override { SetSQL(SqlPreislisteCreate); }
    void SetupParams() override
    {
        const auto &p = Visited<TPreisliste>();
        Query().ParamAsString(u"OID"_s, p.OIDAsString());
        Query().ParamAsBoolTF(u"AKTIV"_s, p.Aktiv());
        Query().ParamAsString(u"NAME"_s, p.Name());
        Query().ParamAsString(u"BEMERKUNG"_s, p.Bemerkung());
        Query().ParamAsString(u"PREISDATEN"_s, p.PreisDaten().GetAsEncodedString());
    }
};

// Inherits SetupParams, which works because both statements use the same five parameter names. A
// column added to one statement must be added to the other and to the binding.
class TVisPreisliste_Update : public TVisPreisliste_Create
{
public:
    bool AcceptVisitor() override { return VisitedIs<TPreisliste>(posUpdate); }
    void Init() override { SetSQL(SqlPreislisteUpdate); }
};

class TVisPreisliste_Delete : public TVisDeleteUnusedMaster<TPreisliste>
{
public:
    TVisPreisliste_Delete()
        : TVisDeleteUnusedMaster("PREIS_PREISLISTE", u"der Preisliste")
    {
    }
};

class TVisPreisliste_ReadFullReplication : public TVisFullReplicationOf<TPreisliste>
{
public:
    void Init() override { SetSQL(SqlPreislisteReadFullReplication); }
    // The empty override keeps the base class's own Final from running for price lists.
    void Final() override { }

protected:
    void MapRow(const TFbQuery &query, TPreisliste &obj) override { mapPreislisteRow(query, obj); }
};

} // namespace

void RegisterPreislisteVisitors()
{
    RegisterReadVisitor<TPreislisteList, TVisPreisliste_ReadList>();
    // Three save visitors share one class; the object's state decides, posCreate leading to the
    // insert and posUpdate to the update.
    RegisterSaveVisitor<TPreisliste, TVisPreisliste_Create>();
    RegisterSaveVisitor<TPreisliste, TVisPreisliste_Update>();
    RegisterSaveVisitor<TPreisliste, TVisPreisliste_Delete>();
    RegisterFullReplicationVisitor<TPreisliste, TVisPreisliste_ReadFullReplication>();
    for (const QMetaObject *cls : { &TPreisliste::staticMetaObject, &TAusnahmePreis::staticMetaObject,
             &TAusnahmePreisList::staticMetaObject, &TGrundbetragPreis::staticMetaObject,
             &TFahrstundePreis::staticMetaObject, &TPruefungPreis::staticMetaObject })
        RegisterPerObjClass(cls);
    TdmDataBase::RegisterCachedList<TPreislisteList>();
}
