/*
 * Moves accounts between the table KONTO and TKonto objects. Reading and replication share one
 * column mapping, insert and update share one parameter binding, and the visitors differ mainly in
 * their SQL and the object state they handle. RegisterKontoVisitors has to run before accounts can
 * be read or saved through these visitors.
 */
#include "Models/u_KontoSSV.h"

#include "DataModules/dm_DataBase.h"
#include "Models/u_KontoBOM.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// RDB$RECORD_VERSION is Firebird's pseudo-column for the transaction that last wrote the row;
// mapKontoColumns does not copy it.
constexpr auto SqlKontoReadList
    = "select OID, FAHRSCHULE_OID, ERSTELLDATUM, KONTONAME, STEUERSATZ, KONTOTYP, "
      "AKTIV, RDB$RECORD_VERSION from KONTO";
constexpr auto SqlKontoCreate
    = "insert into KONTO (OID, FAHRSCHULE_OID, ERSTELLDATUM, KONTONAME, STEUERSATZ, KONTOTYP, AKTIV) "
      "values (:OID, :FAHRSCHULE_OID, :ERSTELLDATUM, :KONTONAME, :STEUERSATZ, :KONTOTYP, :AKTIV)";
// Uses the same seven parameters as the insert, with OID only selecting the row. A new column
// therefore belongs in both statements, the read list, mapKontoColumns and bindKontoColumns.
constexpr auto SqlKontoUpdate
    = "update KONTO set FAHRSCHULE_OID = :FAHRSCHULE_OID, ERSTELLDATUM = :ERSTELLDATUM, "
      "KONTONAME = :KONTONAME, STEUERSATZ = :STEUERSATZ, KONTOTYP = :KONTOTYP, AKTIV = "
      ":AKTIV where OID = :OID";
constexpr auto SqlKontoFullReplication = "select * from KONTO";

// Leaves the object state to the caller, although the setters run through SetDirtyField.
void mapKontoColumns(const TFbQuery &q, TKonto &k)
{
    k.OID().AssignFromQuery(u"OID"_s, q);
    k.SetFahrschuleOID(q.FieldAsString(u"FAHRSCHULE_OID"_s));
    k.SetErstelldatum(q.FieldAsDateTime(u"ERSTELLDATUM"_s));
    k.SetKontoname(q.FieldAsString(u"KONTONAME"_s));
    k.SetSteuersatz(q.FieldAsFloat(u"STEUERSATZ"_s));
    k.SetKontotyp(q.FieldAsString(u"KONTOTYP"_s));
    k.SetAktiv(q.FieldAsBoolean(u"AKTIV"_s));
}

void bindKontoColumns(TFbQuery &q, const TKonto &k)
{
    q.ParamAsString(u"OID"_s, k.OIDAsString());
    q.ParamAsString(u"FAHRSCHULE_OID"_s, k.FahrschuleOID());
    q.ParamAsDateTime(u"ERSTELLDATUM"_s, k.Erstelldatum());
    q.ParamAsString(u"KONTONAME"_s, k.Kontoname());
    q.ParamAsFloat(u"STEUERSATZ"_s, k.Steuersatz());
    q.ParamAsString(u"KONTOTYP"_s, k.Kontotyp());
    q.ParamAsBoolTF(u"AKTIV"_s, k.Aktiv());
}

class TVisKonto_ReadList : public TVisOwnedQrySelect
{
public:
    // Only a list still in posEmpty is filled, so a list that has been read does not receive its
    // rows twice.
    bool AcceptVisitor() override { return VisitedIs<TKontoList>(posEmpty); }
    void Init() override { SetSQL(SqlKontoReadList); }
    void MapRowToObject() override
    {
        auto *k = new TKonto;
        mapKontoColumns(Query(), *k);
        // Must follow the mapping: set earlier, the setters could mark the freshly read account as
        // changed.
        k->SetObjectState(posClean);
        Visited<TKontoList>().Add(k);
    }
};

class TVisKonto_Create : public TVisWriteOf<TKonto>
{
public:
    TVisKonto_Create()
        : TVisWriteOf(posCreate, SqlKontoCreate, bindKontoColumns)
    {
    }
};

class TVisKonto_Update : public TVisWriteOf<TKonto>
{
public:
    TVisKonto_Update()
        : TVisWriteOf(posUpdate, SqlKontoUpdate, bindKontoColumns)
    {
    }
};

class TVisKonto_Delete : public TVisDeleteUnusedMaster<TKonto>
{
public:
    TVisKonto_Delete()
        : TVisDeleteUnusedMaster("KONTO")
    {
    }
};

class TVisKonto_ReadFullReplication : public TVisFullReplicationOf<TKonto>
{
public:
    void Init() override { SetSQL(SqlKontoFullReplication); }

protected:
    void MapRow(const TFbQuery &query, TKonto &obj) override { mapKontoColumns(query, obj); }
};

} // namespace

void RegisterKontoVisitors()
{
    RegisterReadVisitor<TKontoList, TVisKonto_ReadList>();
    RegisterSaveVisitor<TKonto, TVisKonto_Create>();
    RegisterSaveVisitor<TKonto, TVisKonto_Update>();
    RegisterSaveVisitor<TKonto, TVisKonto_Delete>();
    RegisterFullReplicationVisitor<TKonto, TVisKonto_ReadFullReplication>();
    RegisterPerObjClass(&TKonto::staticMetaObject);
    // Also makes the account list available as a cached list of the data module.
    TdmDataBase::RegisterCachedList<TKontoList>();
}
