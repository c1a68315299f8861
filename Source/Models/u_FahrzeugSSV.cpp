/*
 * Reads, writes and exports vehicles of the FAHRZEUG table in two stages. The list read creates
 * the objects with the columns a list needs and leaves them in posPK; the detail read accepts
 * exactly that state, adds the remaining columns and moves the vehicle to posClean. Create and
 * update share one binder, and the full replication runs both mappers on each row.
 * RegisterFahrzeugVisitors makes the classes known to the program and must run before they are
 * needed.
 */
#include "Models/u_FahrzeugSSV.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// Has no order by, because the visitor sorts the finished list itself. The five columns missing
// here come with SqlReadDetail.
constexpr auto SqlFahrzeugReadList
    = "select OID, AKTIV, BEZEICHNUNG, KENNZEICHEN, KLASSEN, IDXNUMMER, RDB$RECORD_VERSION from FAHRZEUG";
constexpr auto SqlReadDetail = "select HERSTELLER, FAHRZEUGTYP, SCHLUESSELNR, FAHRGESTELLNR, ERSTZULASSUNG "
                               ", RDB$RECORD_VERSION from FAHRZEUG where OID = :OID";
constexpr auto SqlFahrzeugCreate
    = "insert into FAHRZEUG (OID, AKTIV, BEZEICHNUNG, HERSTELLER, FAHRZEUGTYP, KENNZEICHEN, SCHLUESSELNR, "
      "FAHRGESTELLNR, ERSTZULASSUNG, KLASSEN, IDXNUMMER) values (:OID, :AKTIV, :BEZEICHNUNG, :HERSTELLER, "
      ":FAHRZEUGTYP, :KENNZEICHEN, :SCHLUESSELNR, :FAHRGESTELLNR, :ERSTZULASSUNG, :KLASSEN, :IDXNUMMER)";
// Writes every column, including the five that the list read does not load. A vehicle therefore
// needs its detail read before it is changed and saved; otherwise HERSTELLER would be overwritten
// with an empty text and FAHRZEUGTYP with the constructor's "P".
constexpr auto SqlFahrzeugUpdate
    = "update FAHRZEUG set AKTIV = :AKTIV, BEZEICHNUNG = :BEZEICHNUNG, HERSTELLER = :HERSTELLER, "
      "FAHRZEUGTYP = :FAHRZEUGTYP, KENNZEICHEN = :KENNZEICHEN, SCHLUESSELNR = :SCHLUESSELNR, "
      "FAHRGESTELLNR = :FAHRGESTELLNR, ERSTZULASSUNG = :ERSTZULASSUNG, KLASSEN = :KLASSEN, "
      "IDXNUMMER = :IDXNUMMER where OID = :OID";
constexpr auto SqlFahrzeugFullReplication = "select * from FAHRZEUG";

// Sets the OID as well, so both the list read and the replication read get a complete key from
// this one call.
void mapListColumns(const TFbQuery &q, TFahrzeug &f)
{
    f.OID().AssignFromQuery(u"OID"_s, q);
    f.SetAktiv(q.FieldAsBoolean(u"AKTIV"_s));
    f.SetBezeichnung(q.FieldAsString(u"BEZEICHNUNG"_s));
    f.SetKennzeichen(q.FieldAsString(u"KENNZEICHEN"_s));
    f.SetKlassen(static_cast<int>(q.FieldAsInteger(u"KLASSEN"_s)));
    f.SetIdxNummer(static_cast<int>(q.FieldAsInteger(u"IDXNUMMER"_s)));
}

void mapDetailColumns(const TFbQuery &q, TFahrzeug &f)
{
    f.SetHersteller(q.FieldAsString(u"HERSTELLER"_s));
    f.SetFahrzeugtyp(q.FieldAsString(u"FAHRZEUGTYP"_s));
    f.SetSchluesselNr(q.FieldAsString(u"SCHLUESSELNR"_s));
    f.SetFahrgestellNr(q.FieldAsString(u"FAHRGESTELLNR"_s));
    f.SetErstzulassung(q.FieldAsDateTime(u"ERSTZULASSUNG"_s));
}

// Serves insert and update, so both statements must use the same eleven parameter names.
void bindFahrzeugColumns(TFbQuery &q, const TFahrzeug &f)
{
    q.ParamAsString(u"OID"_s, f.OIDAsString());
    q.ParamAsBoolTF(u"AKTIV"_s, f.Aktiv());
    q.ParamAsString(u"BEZEICHNUNG"_s, f.Bezeichnung());
    q.ParamAsString(u"HERSTELLER"_s, f.Hersteller());
    q.ParamAsString(u"FAHRZEUGTYP"_s, f.Fahrzeugtyp());
    q.ParamAsString(u"KENNZEICHEN"_s, f.Kennzeichen());
    q.ParamAsString(u"SCHLUESSELNR"_s, f.SchluesselNr());
    q.ParamAsString(u"FAHRGESTELLNR"_s, f.FahrgestellNr());
    // the date editors' empty value is no date, not the year -16
    q.ParamAsDateTime(u"ERSTZULASSUNG"_s, NullDateToZero(f.Erstzulassung()));
    q.ParamAsInteger(u"KLASSEN"_s, f.Klassen());
    q.ParamAsInteger(u"IDXNUMMER"_s, f.IdxNummer());
}

class TVisFahrzeug_ReadListBasic : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TFahrzeugList>(posEmpty); }
    void Init() override { SetSQL(SqlFahrzeugReadList); }
    void MapRowToObject() override
    {
        auto *f = new TFahrzeug;
        mapListColumns(Query(), *f);
        // Set after the mapper, whose setters go through SetDirtyField, so that the vehicle enters
        // the list as posPK and the detail read will accept it.
        f->SetObjectState(posPK);
        Visited<TFahrzeugList>().Add(f);
    }
    // Sorting once after the last row avoids reordering the list for each vehicle. The base
    // version must still be called, since this override replaces it.
    void Final() override
    {
        Visited<TFahrzeugList>().SortByIdxNummer();
        TVisOwnedQrySelect::Final();
    }
};

class TVisFahrzeug_ReadDetail : public TVisOwnedQrySelect
{
public:
    // Takes only vehicles known by their list columns; one that is already posClean is not read
    // again.
    bool AcceptVisitor() override { return VisitedIs<TFahrzeug>(posPK); }
    void Init() override { SetSQL(SqlReadDetail); }
    void SetupParams() override { Query().ParamAsString(u"OID"_s, Visited<TFahrzeug>().OIDAsString()); }
    void MapRowToObject() override
    {
        auto &f = Visited<TFahrzeug>();
        mapDetailColumns(Query(), f);
        f.SetObjectState(posClean);
    }
};

class TVisFahrzeug_Create : public TVisWriteOf<TFahrzeug>
{
public:
    TVisFahrzeug_Create()
        : TVisWriteOf(posCreate, SqlFahrzeugCreate, bindFahrzeugColumns)
    {
    }
};

class TVisFahrzeug_Update : public TVisWriteOf<TFahrzeug>
{
public:
    TVisFahrzeug_Update()
        : TVisWriteOf(posUpdate, SqlFahrzeugUpdate, bindFahrzeugColumns)
    {
    }
};

// Has no SQL of its own: the base class gets the table name, the same one TFahrzeug::CanDelete
// passes to its check.
class TVisFahrzeug_Delete : public TVisDeleteUnusedMaster<TFahrzeug>
{
public:
    TVisFahrzeug_Delete()
        : TVisDeleteUnusedMaster("FAHRZEUG")
    {
    }
};

class TVisFahrzeug_ReadFullReplication : public TVisFullReplicationOf<TFahrzeug>
{
public:
    void Init() override { SetSQL(SqlFahrzeugFullReplication); }

protected:
    // Needs no separate step for the OID, which mapListColumns already sets.
    void MapRow(const TFbQuery &query, TFahrzeug &obj) override
    {
        mapListColumns(query, obj);
        mapDetailColumns(query, obj);
    }
};

} // namespace

// The list and the single vehicle have separate read visitors, so loading the list does not load
// the details of its vehicles.
void RegisterFahrzeugVisitors()
{
    RegisterReadVisitor<TFahrzeugList, TVisFahrzeug_ReadListBasic>();
    RegisterReadVisitor<TFahrzeug, TVisFahrzeug_ReadDetail>();
    RegisterSaveVisitor<TFahrzeug, TVisFahrzeug_Create>();
    RegisterSaveVisitor<TFahrzeug, TVisFahrzeug_Update>();
    RegisterSaveVisitor<TFahrzeug, TVisFahrzeug_Delete>();
    RegisterFullReplicationVisitor<TFahrzeug, TVisFahrzeug_ReadFullReplication>();
    RegisterPerObjClass(&TFahrzeug::staticMetaObject);
    TdmDataBase::RegisterCachedList<TFahrzeugList>();
}
