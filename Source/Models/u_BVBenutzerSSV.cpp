/*
 * Loads and saves users in the table BENUTZER through visitor classes. RegisterBVBenutzerVisitors
 * hands them to the registry; each visitor sets its SQL in Init and then either fills the
 * parameters from the visited user or maps a row into one. List reading and full replication share
 * mapBenutzer, while insert and update share one parameter method and differ in the object state
 * they accept.
 */
#include "Models/u_BVBenutzerSSV.h"

#include "Models/u_BVBenutzerBOM.h"
#include "Models/u_VisCustomSSV.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// RDB$RECORD_VERSION is a pseudo column of Firebird and is returned only when named; mapBenutzer
// does not read it.
constexpr auto SqlBenutzerReadList = "select OID, BENUTZERRECHT_OID, AKTIV, VORNAME, NACHNAME, ANMELDENAME, "
                                     "PASSWORTHASH, PRUEFSUMME, BEMERKUNG "
                                     ", RDB$RECORD_VERSION from BENUTZER";
// Uses the same nine parameter names as the update, because TVisBenutzer_Write fills both
// statements.
constexpr auto SqlBenutzerCreate
    = "insert into BENUTZER (OID, BENUTZERRECHT_OID, AKTIV, VORNAME, NACHNAME, ANMELDENAME, PASSWORTHASH, "
      "PRUEFSUMME, BEMERKUNG) values (:OID, :BENUTZERRECHT_OID, :AKTIV, :VORNAME, :NACHNAME, :ANMELDENAME, "
      ":PASSWORTHASH, :PRUEFSUMME, :BEMERKUNG)";
constexpr auto SqlBenutzerUpdate
    = "update BENUTZER set BENUTZERRECHT_OID = :BENUTZERRECHT_OID, AKTIV = :AKTIV, VORNAME = :VORNAME, "
      "NACHNAME = :NACHNAME, ANMELDENAME = :ANMELDENAME, PASSWORTHASH = :PASSWORTHASH, PRUEFSUMME = "
      ":PRUEFSUMME, "
      "BEMERKUNG = :BEMERKUNG where OID = :OID";
constexpr auto SqlBenutzerDelete = "delete from BENUTZER where   OID = :OID";
// mapBenutzer finds the columns by name, so their order in the table does not matter here.
constexpr auto SqlBenutzerFullReplication = "select * from BENUTZER";

void mapBenutzer(const TFbQuery &q, TBenutzer &b)
{
    b.OID().AssignFromQuery(u"OID"_s, q);
    b.SetBenutzerrechtOID(q.FieldAsString(u"BENUTZERRECHT_OID"_s));
    b.SetAktiv(q.FieldAsBoolean(u"AKTIV"_s));
    b.SetVorname(q.FieldAsString(u"VORNAME"_s));
    b.SetNachname(q.FieldAsString(u"NACHNAME"_s));
    b.SetAnmeldename(q.FieldAsString(u"ANMELDENAME"_s));
    b.SetPasswortHash(q.FieldAsString(u"PASSWORTHASH"_s));
    // The check value is taken over as stored and not compared; whoever relies on the row has to
    // call IsPruefsummeGueltig.
    b.SetPruefsummeDBF(q.FieldAsInteger(u"PRUEFSUMME"_s));
    b.SetBemerkung(q.FieldAsString(u"BEMERKUNG"_s));
    // Comes last because the setters go through SetDirtyField: a row just read must not count as
    // changed.
    b.SetObjectState(posClean);
}

class TVisBenutzer_ReadList : public TVisCustomReadList<TBenutzerList, TBenutzer>
{
public:
    void Init() override { SetSQL(SqlBenutzerReadList); }

protected:
    void MapRow(TBenutzer &item) override { mapBenutzer(Query(), item); }
};

class TVisBenutzer_Write : public TVisOwnedQryUpdate
{
public:
    void SetupParams() override
    {
        const auto &b = Visited<TBenutzer>();
        Query().ParamAsString(u"OID"_s, b.OIDAsString());
        Query().ParamAsString(u"BENUTZERRECHT_OID"_s, b.BenutzerrechtOID());
        Query().ParamAsBoolTF(u"AKTIV"_s, b.Aktiv());
        Query().ParamAsString(u"VORNAME"_s, b.Vorname());
        Query().ParamAsString(u"NACHNAME"_s, b.Nachname());
        Query().ParamAsString(u"ANMELDENAME"_s, b.Anmeldename());
        Query().ParamAsString(u"PASSWORTHASH"_s, b.PasswortHash());
        // Writes the value the user holds. After a change of OID, rights profile, digest or active
        // flag, UpdatePruefsumme must have run before, or the stored row fails its own check.
        Query().ParamAsInteger(u"PRUEFSUMME"_s, b.PruefsummeDBF());
        Query().ParamAsString(u"BEMERKUNG"_s, b.Bemerkung());
    }
};

class TVisBenutzer_Create : public TVisBenutzer_Write
{
public:
    // The object state picks the statement: posCreate leads to the insert, posUpdate to the class
    // below.
    bool AcceptVisitor() override { return VisitedIs<TBenutzer>(posCreate); }
    void Init() override { SetSQL(SqlBenutzerCreate); }
};

class TVisBenutzer_Update : public TVisBenutzer_Write
{
public:
    bool AcceptVisitor() override { return VisitedIs<TBenutzer>(posUpdate); }
    void Init() override { SetSQL(SqlBenutzerUpdate); }
};

class TVisBenutzer_Delete : public TVisDeleteByOID<TBenutzer>
{
public:
    void Init() override { SetSQL(SqlBenutzerDelete); }
};

class TVisBenutzer_ReadFullReplication : public TVisCustomFullReplication<TBenutzer>
{
public:
    void Init() override { SetSQL(SqlBenutzerFullReplication); }

protected:
    void MapRow(TBenutzer &row) override { mapBenutzer(Query(), row); }
};

} // namespace

// The visitor classes are local to this unit, so other code reaches them only through these
// registrations.
void RegisterBVBenutzerVisitors()
{
    RegisterPerObjClass(&TBenutzer::staticMetaObject);
    RegisterReadVisitor<TBenutzerList, TVisBenutzer_ReadList>();
    RegisterSaveVisitor<TBenutzer, TVisBenutzer_Create>();
    RegisterSaveVisitor<TBenutzer, TVisBenutzer_Update>();
    RegisterSaveVisitor<TBenutzer, TVisBenutzer_Delete>();
    RegisterFullReplicationVisitor<TBenutzer, TVisBenutzer_ReadFullReplication>();
}
