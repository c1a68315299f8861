/*
 * Moves branch records between the FAHRSCHULE table and TFahrschule objects. Each visitor class
 * pairs one SQL statement with the kind of object it accepts, and for the two reads and two writes
 * the object state decides which one applies: posEmpty for the list, posPK for a single branch,
 * posCreate and posUpdate for writing. The reads share two column mappers and the writes share one
 * binder, so a new column has to be added to the statements and to those functions together. The
 * classes are local to this file and reach the program through RegisterFahrschuleVisitors.
 */
#include "Models/u_FahrschuleSSV.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// The list takes every column: letterheads, certificates and contracts print the cached
// branch, with its e-mail and bank data; the school has a handful of branches.
constexpr auto SqlFahrschuleReadList
    = "select OID, NAME, STRASSE, STRASSEZUSATZ, PLZ, ORT, TELEFON1, MOBILTELEFON, ZENTRALE, AKTIV, "
      "TELEFON2, TELEFAX, EMAIL, HOMEPAGE, KREDITINSTITUT, ZWEIGSTELLE, BANKLEITZAHL, KONTONUMMER, "
      "RDB$RECORD_VERSION from FAHRSCHULE";
// Holds just the columns of mapDetailColumns. Name, address, TELEFON1, MOBILTELEFON and the two
// flags are not selected, so a detail read leaves them as the object already has them.
constexpr auto SqlReadDetail
    = "select TELEFON2, TELEFAX, EMAIL, HOMEPAGE, KREDITINSTITUT, ZWEIGSTELLE, BANKLEITZAHL, KONTONUMMER "
      ", RDB$RECORD_VERSION from FAHRSCHULE where OID = :OID";
// Uses the same 18 parameter names as the update, which lets one binder serve both statements.
constexpr auto SqlFahrschuleCreate
    = "insert into FAHRSCHULE (OID, TELEFON1, TELEFON2, MOBILTELEFON, TELEFAX, EMAIL, HOMEPAGE, "
      "KREDITINSTITUT, ZWEIGSTELLE, BANKLEITZAHL, KONTONUMMER, ZENTRALE, AKTIV, NAME, STRASSE, "
      "STRASSEZUSATZ, "
      "PLZ, ORT) "
      "values (:OID, :TELEFON1, :TELEFON2, :MOBILTELEFON, :TELEFAX, :EMAIL, :HOMEPAGE, :KREDITINSTITUT, "
      ":ZWEIGSTELLE, :BANKLEITZAHL, :KONTONUMMER, :ZENTRALE, :AKTIV, :NAME, :STRASSE, :STRASSEZUSATZ, :PLZ, "
      ":ORT)";
// Writes all 17 columns besides the key, changed or not, so the object must hold current values
// for every one of them when it is saved.
constexpr auto SqlFahrschuleUpdate
    = "update FAHRSCHULE set TELEFON1 = :TELEFON1, TELEFON2 = :TELEFON2, MOBILTELEFON = :MOBILTELEFON, "
      "TELEFAX = :TELEFAX, EMAIL = :EMAIL, HOMEPAGE = :HOMEPAGE, KREDITINSTITUT = :KREDITINSTITUT, "
      "ZWEIGSTELLE = :ZWEIGSTELLE, BANKLEITZAHL = :BANKLEITZAHL, KONTONUMMER = :KONTONUMMER, "
      "ZENTRALE = :ZENTRALE, AKTIV = :AKTIV, NAME = :NAME, STRASSE = :STRASSE, STRASSEZUSATZ = "
      ":STRASSEZUSATZ, "
      "PLZ = :PLZ, ORT = :ORT where OID = :OID";
constexpr auto SqlFahrschuleDelete = "delete from FAHRSCHULE where OID = :OID";
constexpr auto SqlFahrschuleFullReplication = "select * from FAHRSCHULE";

// Leaves the OID out on purpose: the list read needs it earlier, to find or add the entry, and the
// replication read sets it itself.
void mapListColumns(const TFbQuery &q, TFahrschule &f)
{
    f.SetName(q.FieldAsString(u"NAME"_s));
    f.SetStrasse(q.FieldAsString(u"STRASSE"_s));
    f.SetStrasseZusatz(q.FieldAsString(u"STRASSEZUSATZ"_s));
    f.SetPLZ(q.FieldAsString(u"PLZ"_s));
    f.SetOrt(q.FieldAsString(u"ORT"_s));
    f.SetTelefon1(q.FieldAsString(u"TELEFON1"_s));
    f.SetMobiltelefon(q.FieldAsString(u"MOBILTELEFON"_s));
    f.SetZentrale(q.FieldAsBoolean(u"ZENTRALE"_s));
    f.SetAktiv(q.FieldAsBoolean(u"AKTIV"_s));
}

// Columns are looked up by name, so each one named here has to be selected by the list, detail and
// replication statements alike.
void mapDetailColumns(const TFbQuery &q, TFahrschule &f)
{
    f.SetTelefon2(q.FieldAsString(u"TELEFON2"_s));
    f.SetTelefax(q.FieldAsString(u"TELEFAX"_s));
    f.SetEMail(q.FieldAsString(u"EMAIL"_s));
    f.SetHomepage(q.FieldAsString(u"HOMEPAGE"_s));
    f.SetKreditinstitut(q.FieldAsString(u"KREDITINSTITUT"_s));
    f.SetZweigstelle(q.FieldAsString(u"ZWEIGSTELLE"_s));
    f.SetBankleitzahl(q.FieldAsString(u"BANKLEITZAHL"_s));
    f.SetKontonummer(q.FieldAsString(u"KONTONUMMER"_s));
}

// The OID is the inserted key in the create statement and the where condition in the update. A
// parameter added to one statement must be added to the other too, because this function binds the
// full set for both.
void bindFahrschuleColumns(TFbQuery &q, const TFahrschule &f)
{
    q.ParamAsString(u"OID"_s, f.OIDAsString());
    q.ParamAsString(u"TELEFON1"_s, f.Telefon1());
    q.ParamAsString(u"TELEFON2"_s, f.Telefon2());
    q.ParamAsString(u"MOBILTELEFON"_s, f.Mobiltelefon());
    q.ParamAsString(u"TELEFAX"_s, f.Telefax());
    q.ParamAsString(u"EMAIL"_s, f.EMail());
    q.ParamAsString(u"HOMEPAGE"_s, f.Homepage());
    q.ParamAsString(u"KREDITINSTITUT"_s, f.Kreditinstitut());
    q.ParamAsString(u"ZWEIGSTELLE"_s, f.Zweigstelle());
    q.ParamAsString(u"BANKLEITZAHL"_s, f.Bankleitzahl());
    q.ParamAsString(u"KONTONUMMER"_s, f.Kontonummer());
    q.ParamAsBoolTF(u"ZENTRALE"_s, f.Zentrale());
    q.ParamAsBoolTF(u"AKTIV"_s, f.Aktiv());
    q.ParamAsString(u"NAME"_s, f.Name());
    q.ParamAsString(u"STRASSE"_s, f.Strasse());
    q.ParamAsString(u"STRASSEZUSATZ"_s, f.StrasseZusatz());
    q.ParamAsString(u"PLZ"_s, f.PLZ());
    q.ParamAsString(u"ORT"_s, f.Ort());
}

// Every branch with all its columns; an entry the list holds already is completed.
class TVisFahrschule_ReadListBasic : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TFahrschuleList>(posEmpty); }
    void Init() override { SetSQL(SqlFahrschuleReadList); }
    void MapRowToObject() override
    {
        const QString oid = Query().FieldAsString(u"OID"_s);
        // Checked before AddBranch, so a row without a usable key never becomes a list entry.
        if (IsNullOID(oid))
            return;
        auto &list = Visited<TFahrschuleList>();
        // Only the key matters at this point; the two mappers below fill in the columns, whether
        // the entry is new or was there before.
        TFahrschule *branch = list.AddBranch(oid, {});
        mapListColumns(Query(), *branch);
        mapDetailColumns(Query(), *branch);
        branch->SetObjectState(posPK); // as any list entry: a read of the object refreshes it
    }
};

class TVisFahrschule_ReadDetail : public TVisOwnedQrySelect
{
public:
    // A branch that is already posClean is refused, so its details are not queried again until its
    // state goes back to posPK.
    bool AcceptVisitor() override { return VisitedIs<TFahrschule>(posPK); }
    void Init() override { SetSQL(SqlReadDetail); }
    void SetupParams() override { Query().ParamAsString(u"OID"_s, Visited<TFahrschule>().OIDAsString()); }
    void MapRowToObject() override
    {
        auto &f = Visited<TFahrschule>();
        mapDetailColumns(Query(), f);
        // Comes after the setters, so the finished object ends up in posClean whatever they did to
        // its state.
        f.SetObjectState(posClean);
    }
};

class TVisFahrschule_Create : public TVisWriteOf<TFahrschule>
{
public:
    TVisFahrschule_Create()
        : TVisWriteOf(posCreate, SqlFahrschuleCreate, bindFahrschuleColumns)
    {
    }
};

class TVisFahrschule_Update : public TVisWriteOf<TFahrschule>
{
public:
    TVisFahrschule_Update()
        : TVisWriteOf(posUpdate, SqlFahrschuleUpdate, bindFahrschuleColumns)
    {
    }
};

// The base class supplies the rest; the statement must keep OID as its one parameter.
class TVisFahrschule_Delete : public TVisDeleteByOID<TFahrschule>
{
public:
    void Init() override { SetSQL(SqlFahrschuleDelete); }
};

class TVisFahrschule_ReadFullReplication : public TVisFullReplicationOf<TFahrschule>
{
public:
    void Init() override { SetSQL(SqlFahrschuleFullReplication); }

protected:
    // Maps both column groups, since an exported record has to carry the whole branch and no later
    // detail read follows.
    void MapRow(const TFbQuery &query, TFahrschule &obj) override
    {
        obj.OID().SetAsVariant(query.FieldAsString(u"OID"_s));
        mapListColumns(query, obj);
        mapDetailColumns(query, obj);
    }
};

} // namespace

// Create, Update and Delete are registered for the same class and do not compete, because each is
// meant for a different object state. This has to run before the first branch is read or saved
// through these visitors.
void RegisterFahrschuleVisitors()
{
    RegisterReadVisitor<TFahrschuleList, TVisFahrschule_ReadListBasic>();
    RegisterReadVisitor<TFahrschule, TVisFahrschule_ReadDetail>();
    RegisterSaveVisitor<TFahrschule, TVisFahrschule_Create>();
    RegisterSaveVisitor<TFahrschule, TVisFahrschule_Update>();
    RegisterSaveVisitor<TFahrschule, TVisFahrschule_Delete>();
    RegisterFullReplicationVisitor<TFahrschule, TVisFahrschule_ReadFullReplication>();
    RegisterPerObjClass(&TFahrschule::staticMetaObject);
    RegisterPerObjClass(&TFahrschuleList::staticMetaObject);
    TdmDataBase::RegisterCachedList<TFahrschuleList>();
}
