/*
 * Moves examiners between the table FAHRPRUEFER and their objects. One function maps a row to an
 * object, for the list read and for replication, and one binds an object to the parameters, for
 * insert and update. The visitor classes join these with the SQL texts, and
 * RegisterFahrprueferVisitors must run before the persistence layer can find them.
 */
#include "Models/u_FahrprueferSSV.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Models/u_FahrprueferBOM.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// Names each column that mapFahrprueferColumns reads; a new column has to be added here, in both
// write statements and in both functions.
constexpr auto SqlFahrprueferReadList
    = "select OID, VORNAME, NACHNAME, GEBURTSDATUM, TELEFON, MOBILTELEFON, TELEFAX, "
      "EMAIL, KLASSEN, BEMERKUNG "
      ", RDB$RECORD_VERSION from FAHRPRUEFER order by NACHNAME, VORNAME";
constexpr auto SqlFahrprueferCreate
    = "insert into FAHRPRUEFER (OID, VORNAME, NACHNAME, GEBURTSDATUM, TELEFON, MOBILTELEFON, TELEFAX, EMAIL, "
      "KLASSEN, BEMERKUNG) values (:OID, :VORNAME, :NACHNAME, :GEBURTSDATUM, :TELEFON, :MOBILTELEFON, "
      ":TELEFAX, :EMAIL, :KLASSEN, :BEMERKUNG)";
// OID appears in the condition but not in the set list, so an update leaves the key as it is. The
// statement uses the same ten parameters as the insert, which lets both share one bind function.
constexpr auto SqlFahrprueferUpdate
    = "update FAHRPRUEFER set VORNAME = :VORNAME, NACHNAME = :NACHNAME, GEBURTSDATUM = :GEBURTSDATUM, "
      "TELEFON = :TELEFON, MOBILTELEFON = :MOBILTELEFON, TELEFAX = :TELEFAX, EMAIL = :EMAIL, "
      "KLASSEN = :KLASSEN, BEMERKUNG = :BEMERKUNG where OID = :OID";
// The star works because the mapping finds columns by name, not by position.
constexpr auto SqlFahrprueferFullReplication = "select * from FAHRPRUEFER";

void mapFahrprueferColumns(const TFbQuery &q, TFahrpruefer &f)
{
    f.OID().AssignFromQuery(u"OID"_s, q);
    f.SetVorname(q.FieldAsString(u"VORNAME"_s));
    f.SetNachname(q.FieldAsString(u"NACHNAME"_s));
    f.SetGeburtsdatum(q.FieldAsDateTime(u"GEBURTSDATUM"_s));
    f.SetTelefon(q.FieldAsString(u"TELEFON"_s));
    f.SetMobiltelefon(q.FieldAsString(u"MOBILTELEFON"_s));
    f.SetTelefax(q.FieldAsString(u"TELEFAX"_s));
    f.SetEMail(q.FieldAsString(u"EMAIL"_s));
    f.SetKlassen(static_cast<int>(q.FieldAsInteger(u"KLASSEN"_s)));
    f.SetBemerkung(q.FieldAsString(u"BEMERKUNG"_s));
}

void bindFahrprueferColumns(TFbQuery &q, const TFahrpruefer &f)
{
    q.ParamAsString(u"OID"_s, f.OIDAsString());
    q.ParamAsString(u"VORNAME"_s, f.Vorname());
    q.ParamAsString(u"NACHNAME"_s, f.Nachname());
    // the date editors' empty value is no date, not the year -16
    q.ParamAsDateTime(u"GEBURTSDATUM"_s, NullDateToZero(f.Geburtsdatum()));
    q.ParamAsString(u"TELEFON"_s, f.Telefon());
    q.ParamAsString(u"MOBILTELEFON"_s, f.Mobiltelefon());
    q.ParamAsString(u"TELEFAX"_s, f.Telefax());
    q.ParamAsString(u"EMAIL"_s, f.EMail());
    q.ParamAsInteger(u"KLASSEN"_s, f.Klassen());
    q.ParamAsString(u"BEMERKUNG"_s, f.Bemerkung());
}

class TVisFahrpruefer_ReadList : public TVisOwnedQrySelect
{
public:
    // Takes a list just in the state posEmpty, so a list in another state is not filled again.
    bool AcceptVisitor() override { return VisitedIs<TFahrprueferList>(posEmpty); }
    void Init() override { SetSQL(SqlFahrprueferReadList); }
    void MapRowToObject() override
    {
        auto *f = new TFahrpruefer;
        mapFahrprueferColumns(Query(), *f);
        // Set after the mapping, because the setters run through SetDirtyField and could leave
        // another state.
        f->SetObjectState(posClean);
        Visited<TFahrprueferList>().Add(f);
    }
};

class TVisFahrpruefer_Create : public TVisWriteOf<TFahrpruefer>
{
public:
    TVisFahrpruefer_Create()
        : TVisWriteOf(posCreate, SqlFahrprueferCreate, bindFahrprueferColumns)
    {
    }
};

class TVisFahrpruefer_Update : public TVisWriteOf<TFahrpruefer>
{
public:
    TVisFahrpruefer_Update()
        : TVisWriteOf(posUpdate, SqlFahrprueferUpdate, bindFahrprueferColumns)
    {
    }
};

// Gets the same table name that TFahrpruefer::CanDelete hands to its check.
class TVisFahrpruefer_Delete : public TVisDeleteUnusedMaster<TFahrpruefer>
{
public:
    TVisFahrpruefer_Delete()
        : TVisDeleteUnusedMaster("FAHRPRUEFER")
    {
    }
};

class TVisFahrpruefer_ReadFullReplication : public TVisFullReplicationOf<TFahrpruefer>
{
public:
    void Init() override { SetSQL(SqlFahrprueferFullReplication); }

protected:
    // Same mapping as the list read, so both ways fill an examiner alike.
    void MapRow(const TFbQuery &query, TFahrpruefer &obj) override { mapFahrprueferColumns(query, obj); }
};

} // namespace

void RegisterFahrprueferVisitors()
{
    RegisterReadVisitor<TFahrprueferList, TVisFahrpruefer_ReadList>();
    // The three save visitors are registered for the same class; the state given to a write
    // visitor, posCreate or posUpdate, tells which one applies.
    RegisterSaveVisitor<TFahrpruefer, TVisFahrpruefer_Create>();
    RegisterSaveVisitor<TFahrpruefer, TVisFahrpruefer_Update>();
    RegisterSaveVisitor<TFahrpruefer, TVisFahrpruefer_Delete>();
    RegisterFullReplicationVisitor<TFahrpruefer, TVisFahrpruefer_ReadFullReplication>();
    RegisterPerObjClass(&TFahrpruefer::staticMetaObject);
    TdmDataBase::RegisterCachedList<TFahrprueferList>();
}
