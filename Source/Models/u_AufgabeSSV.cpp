/*
 * Moves tasks between the table AUFGABE and TAufgabe objects through visitors that the
 * registration at the end hands to the persistence layer. The visitors set their statement in
 * Init; the filtered read and the writes bind values in SetupParams. Both readers share one column
 * mapping, and insert and update share one binding, so a new column has to be added to the select,
 * both write statements, the mapping and the binding.
 */
#include "Models/u_AufgabeSSV.h"

#include "DataModules/dm_DataBase.h"
#include "Models/u_AufgabeBOM.h"
#include "Models/u_VisCustomSSV.h"
#include "Platform/Persistence/ClassRegistry.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The trailing space matters, because Init appends the where or order by text directly.
// RDB$RECORD_VERSION is a Firebird pseudo-column that has to be named, since select * does not
// return it.
constexpr auto SqlAufgabeReadList
    = "select   OID,   BETREFF,   ERLEDIGT,   BEMERKUNG,   ERSTELLT_AM,   GEAENDERT_AM,"
      "   FAELLIGKEIT_AM,   BEGINN_VORLAGE, RDB$RECORD_VERSION from   AUFGABE ";
// Keeps tasks due exactly at STARTDATUM as well as later ones. A row whose FAELLIGKEIT_AM is null
// fails this condition, though the unrestricted read returns it.
constexpr auto SqlReadListFrom = "where   not (FAELLIGKEIT_AM < :STARTDATUM) ";
constexpr auto SqlReadListOrder = "order by   FAELLIGKEIT_AM";
constexpr auto SqlAufgabeCreate
    = "insert into AUFGABE (OID, BETREFF, ERLEDIGT, BEMERKUNG, ERSTELLT_AM, GEAENDERT_AM, FAELLIGKEIT_AM, "
      "BEGINN_VORLAGE) values (:OID, :BETREFF, :ERLEDIGT, :BEMERKUNG, :ERSTELLT_AM, :GEAENDERT_AM, "
      ":FAELLIGKEIT_AM, "
      ":BEGINN_VORLAGE)";
constexpr auto SqlAufgabeUpdate
    = "update AUFGABE set BETREFF = :BETREFF, ERLEDIGT = :ERLEDIGT, BEMERKUNG = "
      ":BEMERKUNG, ERSTELLT_AM = :ERSTELLT_AM, "
      "GEAENDERT_AM = :GEAENDERT_AM, FAELLIGKEIT_AM = :FAELLIGKEIT_AM, BEGINN_VORLAGE = "
      ":BEGINN_VORLAGE where OID = :OID";
constexpr auto SqlAufgabeDelete = "delete from AUFGABE where   OID = :OID";
constexpr auto SqlAufgabeFullReplication = "select * from AUFGABE";

// Reads columns by name, so the same mapping serves the explicit column list and the select * of
// the replication.
void mapAufgabe(const TFbQuery &q, TAufgabe &a)
{
    a.OID().AssignFromQuery(u"OID"_s, q);
    a.SetBetreff(q.FieldAsString(u"BETREFF"_s));
    a.SetErledigt(q.FieldAsBoolean(u"ERLEDIGT"_s));
    a.SetBemerkung(q.FieldAsString(u"BEMERKUNG"_s));
    a.SetErstelltAm(q.FieldAsDateTime(u"ERSTELLT_AM"_s));
    a.SetGeaendertAm(q.FieldAsDateTime(u"GEAENDERT_AM"_s));
    a.SetFaelligkeitAm(q.FieldAsDateTime(u"FAELLIGKEIT_AM"_s));
    a.SetBeginnVorlage(q.FieldAsDateTime(u"BEGINN_VORLAGE"_s));
}

bool hasStartDatum(const TAufgabeList &list)
{
    // Only whole days count: 0.75, a bare time of day, truncates to 0 and means no restriction,
    // while 45000.25 truncates to 45000 and filters.
    return std::trunc(list.StartDatum) != 0;
}

class TVisAufgabe_ReadList : public TVisCustomReadList<TAufgabeList, TAufgabe>
{
public:
    void Init() override
    {
        QString sql = QString::fromUtf8(SqlAufgabeReadList);
        if (hasStartDatum(Visited<TAufgabeList>()))
            sql += QString::fromUtf8(SqlReadListFrom);
        SetSQL(sql + QString::fromUtf8(SqlReadListOrder));
    }
    void SetupParams() override
    {
        // Must use the same test as Init, because :STARTDATUM is in the statement only when the
        // where part was appended. The full value is bound, including any time of day.
        if (hasStartDatum(Visited<TAufgabeList>()))
            Query().ParamAsDateTime(u"STARTDATUM"_s, Visited<TAufgabeList>().StartDatum);
    }

protected:
    void MapRow(TAufgabe &item) override { mapAufgabe(Query(), item); }
};

// Binds the eight parameters that insert and update name alike; in the insert OID is a value, in
// the update it selects the row.
class TVisAufgabe_Write : public TVisOwnedQryUpdate
{
public:
    void SetupParams() override
    {
        const auto &a = Visited<TAufgabe>();
        Query().ParamAsString(u"OID"_s, a.OIDAsString());
        Query().ParamAsString(u"BETREFF"_s, a.Betreff());
        Query().ParamAsBoolTF(u"ERLEDIGT"_s, a.Erledigt());
        Query().ParamAsString(u"BEMERKUNG"_s, a.Bemerkung());
        Query().ParamAsDateTime(u"ERSTELLT_AM"_s, a.ErstelltAm());
        Query().ParamAsDateTime(u"GEAENDERT_AM"_s, a.GeaendertAm());
        Query().ParamAsDateTime(u"FAELLIGKEIT_AM"_s, a.FaelligkeitAm());
        Query().ParamAsDateTime(u"BEGINN_VORLAGE"_s, a.BeginnVorlage());
    }
};

class TVisAufgabe_Create : public TVisAufgabe_Write
{
public:
    bool AcceptVisitor() override { return VisitedIs<TAufgabe>(posCreate); }
    void Init() override { SetSQL(SqlAufgabeCreate); }
};

class TVisAufgabe_Update : public TVisAufgabe_Write
{
public:
    bool AcceptVisitor() override { return VisitedIs<TAufgabe>(posUpdate); }
    void Init() override { SetSQL(SqlAufgabeUpdate); }
};

class TVisAufgabe_Delete : public TVisDeleteByOID<TAufgabe>
{
public:
    void Init() override { SetSQL(SqlAufgabeDelete); }
};

class TVisAufgabe_ReadFullReplication : public TVisCustomFullReplication<TAufgabe>
{
public:
    void Init() override { SetSQL(SqlAufgabeFullReplication); }

protected:
    void MapRow(TAufgabe &row) override { mapAufgabe(Query(), row); }
};

} // namespace

void RegisterAufgabeVisitors()
{
    RegisterPerObjClass(&TAufgabe::staticMetaObject);
    RegisterReadVisitor<TAufgabeList, TVisAufgabe_ReadList>();
    RegisterSaveVisitor<TAufgabe, TVisAufgabe_Create>();
    RegisterSaveVisitor<TAufgabe, TVisAufgabe_Update>();
    RegisterSaveVisitor<TAufgabe, TVisAufgabe_Delete>();
    RegisterFullReplicationVisitor<TAufgabe, TVisAufgabe_ReadFullReplication>();
    TdmDataBase::RegisterCachedList<TAufgabeList>();
}
