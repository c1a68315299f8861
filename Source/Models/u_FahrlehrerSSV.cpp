/*
 * Moves instructors between the FAHRLEHRER table and their objects, with one visitor for each kind
 * of access. Reading takes two steps: the list visitor fills an empty list with objects in state
 * posPK, and the detail visitor later completes one such object and sets it to posClean. Insert
 * and update share one binder, while the full replication read runs both column mappers over the
 * same row. The visitors sit in an unnamed namespace, so RegisterFahrlehrerVisitors is what makes
 * them reachable from outside.
 */
#include "Models/u_FahrlehrerSSV.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// Must name each column that mapListColumns reads. A column moved between this select and
// SqlReadDetail has to move between the two mappers as well.
constexpr auto SqlFahrlehrerReadList
    = "select OID, AKTIV, VORNAME, NACHNAME, SPITZNAME, GEBURTSDATUM, TELEFON1, MOBILTELEFON, KLASSEN, "
      "IDXNUMMER, RDB$RECORD_VERSION from FAHRLEHRER";
// Apart from RDB$RECORD_VERSION this shares no column with the list select; the 10 columns there
// and the 18 here make up the 28 that the insert writes.
constexpr auto SqlReadDetail
    = "select ANREDE, STRASSE, STRASSEZUSATZ, PLZ, ORT, GEBURTSORT, FAMILIENSTAND, TELEFON2, TELEFAX, EMAIL, "
      "KREDITINSTITUT, ZWEIGSTELLE, BANKLEITZAHL, KONTONUMMER, STEUERNUMMER, SOZIALVERSNR, KINDERZAHL, "
      "BEMERKUNG, RDB$RECORD_VERSION from FAHRLEHRER where OID = :OID";
constexpr auto SqlFahrlehrerCreate
    = "insert into FAHRLEHRER (OID, AKTIV, ANREDE, VORNAME, NACHNAME, SPITZNAME, STRASSE, STRASSEZUSATZ, "
      "PLZ, ORT, GEBURTSDATUM, GEBURTSORT, FAMILIENSTAND, TELEFON1, TELEFON2, TELEFAX, MOBILTELEFON, EMAIL, "
      "KREDITINSTITUT, ZWEIGSTELLE, BANKLEITZAHL, KONTONUMMER, STEUERNUMMER, SOZIALVERSNR, KINDERZAHL, "
      "KLASSEN, IDXNUMMER, BEMERKUNG) "
      "values (:OID, :AKTIV, :ANREDE, :VORNAME, :NACHNAME, :SPITZNAME, :STRASSE, :STRASSEZUSATZ, :PLZ, :ORT, "
      ":GEBURTSDATUM, :GEBURTSORT, :FAMILIENSTAND, :TELEFON1, :TELEFON2, :TELEFAX, :MOBILTELEFON, :EMAIL, "
      ":KREDITINSTITUT, :ZWEIGSTELLE, :BANKLEITZAHL, :KONTONUMMER, :STEUERNUMMER, :SOZIALVERSNR, "
      ":KINDERZAHL, "
      ":KLASSEN, :IDXNUMMER, :BEMERKUNG)";
// Writes the detail columns too, so an object needs its details read before it is saved; otherwise
// the defaults of the unread fields would replace the stored values.
constexpr auto SqlFahrlehrerUpdate
    = "update FAHRLEHRER set AKTIV = :AKTIV, ANREDE = :ANREDE, VORNAME = :VORNAME, NACHNAME = :NACHNAME, "
      "SPITZNAME = :SPITZNAME, STRASSE = :STRASSE, STRASSEZUSATZ = :STRASSEZUSATZ, PLZ = :PLZ, ORT = :ORT, "
      "GEBURTSDATUM = :GEBURTSDATUM, GEBURTSORT = :GEBURTSORT, FAMILIENSTAND = :FAMILIENSTAND, "
      "TELEFON1 = :TELEFON1, TELEFON2 = :TELEFON2, TELEFAX = :TELEFAX, MOBILTELEFON = :MOBILTELEFON, "
      "EMAIL = :EMAIL, KREDITINSTITUT = :KREDITINSTITUT, ZWEIGSTELLE = :ZWEIGSTELLE, "
      "BANKLEITZAHL = :BANKLEITZAHL, KONTONUMMER = :KONTONUMMER, STEUERNUMMER = :STEUERNUMMER, "
      "SOZIALVERSNR = :SOZIALVERSNR, KINDERZAHL = :KINDERZAHL, KLASSEN = :KLASSEN, IDXNUMMER = :IDXNUMMER, "
      "BEMERKUNG = :BEMERKUNG where OID = :OID";
// Selecting all columns lets one row serve both mappers, so no second read per instructor is
// needed.
constexpr auto SqlFahrlehrerFullReplication = "select * from FAHRLEHRER";

// Used by the list read and by full replication, hence it sets no object state; that is left to
// the caller.
void mapListColumns(const TFbQuery &q, TFahrlehrer &f)
{
    f.OID().AssignFromQuery(u"OID"_s, q);
    f.SetAktiv(q.FieldAsBoolean(u"AKTIV"_s));
    f.SetVorname(q.FieldAsString(u"VORNAME"_s));
    f.SetNachname(q.FieldAsString(u"NACHNAME"_s));
    f.SetSpitzname(q.FieldAsString(u"SPITZNAME"_s));
    f.SetGeburtsdatum(q.FieldAsDateTime(u"GEBURTSDATUM"_s));
    f.SetTelefon1(q.FieldAsString(u"TELEFON1"_s));
    f.SetMobiltelefon(q.FieldAsString(u"MOBILTELEFON"_s));
    f.SetKlassen(static_cast<int>(q.FieldAsInteger(u"KLASSEN"_s)));
    f.SetIdxNummer(static_cast<int>(q.FieldAsInteger(u"IDXNUMMER"_s)));
}

void mapDetailColumns(const TFbQuery &q, TFahrlehrer &f)
{
    f.SetAnrede(q.FieldAsString(u"ANREDE"_s));
    f.SetStrasse(q.FieldAsString(u"STRASSE"_s));
    f.SetStrasseZusatz(q.FieldAsString(u"STRASSEZUSATZ"_s));
    f.SetPLZ(q.FieldAsString(u"PLZ"_s));
    f.SetOrt(q.FieldAsString(u"ORT"_s));
    f.SetGeburtsort(q.FieldAsString(u"GEBURTSORT"_s));
    // Codes are brought to upper case on reading, so a stored "l" arrives as "L", the form the
    // constructor uses as its default. Binding writes the field as it stands.
    f.SetFamilienstand(q.FieldAsString(u"FAMILIENSTAND"_s).toUpper());
    f.SetTelefon2(q.FieldAsString(u"TELEFON2"_s));
    f.SetTelefax(q.FieldAsString(u"TELEFAX"_s));
    f.SetEMail(q.FieldAsString(u"EMAIL"_s));
    f.SetKreditinstitut(q.FieldAsString(u"KREDITINSTITUT"_s));
    f.SetZweigstelle(q.FieldAsString(u"ZWEIGSTELLE"_s));
    f.SetBankleitzahl(q.FieldAsString(u"BANKLEITZAHL"_s));
    f.SetKontonummer(q.FieldAsString(u"KONTONUMMER"_s));
    f.SetSteuernummer(q.FieldAsString(u"STEUERNUMMER"_s));
    f.SetSozialVersNr(q.FieldAsString(u"SOZIALVERSNR"_s));
    f.SetKinderzahl(static_cast<quint8>(q.FieldAsInteger(u"KINDERZAHL"_s)));
    f.SetBemerkung(q.FieldAsString(u"BEMERKUNG"_s));
}

class TVisFahrlehrer_ReadListBasic : public TVisOwnedQrySelect
{
public:
    // Accepting only a list in state posEmpty keeps rows from being appended to a list that is
    // already filled.
    bool AcceptVisitor() override { return VisitedIs<TFahrlehrerList>(posEmpty); }
    void Init() override { SetSQL(SqlFahrlehrerReadList); }
    void MapRowToObject() override
    {
        auto *f = new TFahrlehrer;
        mapListColumns(Query(), *f);
        // Set after the mapping, so the object ends in posPK whatever the setters did to its
        // state. The detail visitor accepts an instructor only in this state.
        f->SetObjectState(posPK);
        Visited<TFahrlehrerList>().Add(f);
    }
    void Final() override
    {
        // The select has no order by, so the order is made here, once, when all rows are in the
        // list.
        Visited<TFahrlehrerList>().SortByIdxNummer();
        TVisOwnedQrySelect::Final();
    }
};

class TVisFahrlehrer_ReadDetail : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TFahrlehrer>(posPK); }
    void Init() override { SetSQL(SqlReadDetail); }
    // The OID comes from the list read and limits the select to the visited instructor's row.
    void SetupParams() override { Query().ParamAsString(u"OID"_s, Visited<TFahrlehrer>().OIDAsString()); }
    void MapRowToObject() override
    {
        auto &f = Visited<TFahrlehrer>();
        mapDetailColumns(Query(), f);
        // Comes last for the same reason as in the list read; leaving posPK also means that the
        // detail visitor does not accept this object again.
        f.SetObjectState(posClean);
    }
};

// Insert and update bind the same values.
void bindFahrlehrerColumns(TFbQuery &q, const TFahrlehrer &f)
{
    q.ParamAsString(u"OID"_s, f.OIDAsString());
    q.ParamAsBoolTF(u"AKTIV"_s, f.Aktiv());
    q.ParamAsString(u"ANREDE"_s, f.Anrede());
    q.ParamAsString(u"VORNAME"_s, f.Vorname());
    q.ParamAsString(u"NACHNAME"_s, f.Nachname());
    q.ParamAsString(u"SPITZNAME"_s, f.Spitzname());
    q.ParamAsString(u"STRASSE"_s, f.Strasse());
    q.ParamAsString(u"STRASSEZUSATZ"_s, f.StrasseZusatz());
    q.ParamAsString(u"PLZ"_s, f.PLZ());
    q.ParamAsString(u"ORT"_s, f.Ort());
    q.ParamAsDateTime(u"GEBURTSDATUM"_s, NullDateToZero(f.Geburtsdatum()));
    q.ParamAsString(u"GEBURTSORT"_s, f.Geburtsort());
    q.ParamAsString(u"FAMILIENSTAND"_s, f.Familienstand());
    q.ParamAsString(u"TELEFON1"_s, f.Telefon1());
    q.ParamAsString(u"TELEFON2"_s, f.Telefon2());
    q.ParamAsString(u"TELEFAX"_s, f.Telefax());
    q.ParamAsString(u"MOBILTELEFON"_s, f.Mobiltelefon());
    q.ParamAsString(u"EMAIL"_s, f.EMail());
    q.ParamAsString(u"KREDITINSTITUT"_s, f.Kreditinstitut());
    q.ParamAsString(u"ZWEIGSTELLE"_s, f.Zweigstelle());
    q.ParamAsString(u"BANKLEITZAHL"_s, f.Bankleitzahl());
    q.ParamAsString(u"KONTONUMMER"_s, f.Kontonummer());
    q.ParamAsString(u"STEUERNUMMER"_s, f.Steuernummer());
    q.ParamAsString(u"SOZIALVERSNR"_s, f.SozialVersNr());
    q.ParamAsInteger(u"KINDERZAHL"_s, f.Kinderzahl());
    q.ParamAsInteger(u"KLASSEN"_s, f.Klassen());
    q.ParamAsInteger(u"IDXNUMMER"_s, f.IdxNummer());
    q.ParamAsString(u"BEMERKUNG"_s, f.Bemerkung());
}

// Differs from the update visitor only in the object state it is meant for and in its statement;
// the binding is the same.
class TVisFahrlehrer_Create : public TVisWriteOf<TFahrlehrer>
{
public:
    TVisFahrlehrer_Create()
        : TVisWriteOf(posCreate, SqlFahrlehrerCreate, bindFahrlehrerColumns)
    {
    }
};

class TVisFahrlehrer_Update : public TVisWriteOf<TFahrlehrer>
{
public:
    TVisFahrlehrer_Update()
        : TVisWriteOf(posUpdate, SqlFahrlehrerUpdate, bindFahrlehrerColumns)
    {
    }
};

// Hands over just the table name, the same one that TFahrlehrer::CanDelete passes to its own
// check.
class TVisFahrlehrer_Delete : public TVisDeleteUnusedMaster<TFahrlehrer>
{
public:
    TVisFahrlehrer_Delete()
        : TVisDeleteUnusedMaster("FAHRLEHRER")
    {
    }
};

class TVisFahrlehrer_ReadFullReplication : public TVisFullReplicationOf<TFahrlehrer>
{
public:
    void Init() override { SetSQL(SqlFahrlehrerFullReplication); }

protected:
    // Fills the whole object in one pass, unlike the two-step read, and leaves the object state
    // alone.
    void MapRow(const TFbQuery &query, TFahrlehrer &obj) override
    {
        mapListColumns(query, obj);
        mapDetailColumns(query, obj);
    }
};

} // namespace

// Has to run before instructors are first read or saved through the visitors.
void RegisterFahrlehrerVisitors()
{
    RegisterReadVisitor<TFahrlehrerList, TVisFahrlehrer_ReadListBasic>();
    RegisterReadVisitor<TFahrlehrer, TVisFahrlehrer_ReadDetail>();
    RegisterSaveVisitor<TFahrlehrer, TVisFahrlehrer_Create>();
    RegisterSaveVisitor<TFahrlehrer, TVisFahrlehrer_Update>();
    RegisterSaveVisitor<TFahrlehrer, TVisFahrlehrer_Delete>();
    RegisterFullReplicationVisitor<TFahrlehrer, TVisFahrlehrer_ReadFullReplication>();
    RegisterPerObjClass(&TFahrlehrer::staticMetaObject);
    // TFahrlehrerRef searches this cached list by its class name "TFahrlehrerList", so renaming
    // the class means changing the text there too.
    TdmDataBase::RegisterCachedList<TFahrlehrerList>();
}
