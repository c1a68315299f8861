/*
 * Loads, stores and deletes learners in the table FAHRSCHUELER through visitor classes that pair
 * one SQL statement with the code that fills its parameters or maps its rows. The object's state
 * decides which visitor acts: an empty list is filled with learners in state posPK, reading the
 * detail lifts one of them to posClean, and posCreate or posUpdate leads to the insert or update.
 * Two mappers split the columns between list and detail, and reads of the whole row run both.
 * Deleting has a second route that first locks the learner and checks its account.
 */
#include "Models/u_Main_FahrschuelerSSV.h"

#include "DataModules/dm_DataBase.h"
#include "Models/u_FahrschuelerLoeschen.h"
#include "Models/u_KlasseVorhandenBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// The list read brings what lists and captions need; the rest is read when a learner is opened.
constexpr auto SqlReadListBasic
    = "select "
      "OID, AKTIV, ANREDE, VORNAME, NACHNAME, GEBURTSNAME, SPITZNAME, GEBURTSDATUM, GESCHLECHT, TELEFON1, "
      "MOBILTELEFON, KLASSENVORHANDEN"
      ", ZEILENVERSION from FAHRSCHUELER where AKTIV = :AKTIV order by NACHNAME";
// Apart from ZEILENVERSION, these columns and those of the list read do not overlap: 12 there and
// 31 here make the 43 that insert and update bind. A column moved from one statement to the other
// has to move between mapList and mapDetail too, because each mapper asks for its fields by name.
constexpr auto SqlReadDetail
    = "select "
      "STRASSE, STRASSEZUSATZ, PLZ, ORT, GEBURTSORT, FAMILIENSTAND, STAATSANGEHOERIGKEIT, BERUF, TELEFON2, "
      "TELEFAX, EMAIL, SEHHILFE, ERSTEHILFE, SOFORTMASSNAHMEN, KK_KARTENTYP, KK_KARTENNUMMER, "
      "KK_GUELTIGBIS, KK_INHABER, KK_STRASSE, KK_PLZ, KK_ORT, LS_INHABER, LS_STRASSE, LS_PLZ, LS_ORT, "
      "LS_KREDITINSTITUT, LS_KONTONUMMER, LS_BLZ, ANLEGEDATUM, FAHRSCHULE_OID, BEMERKUNG"
      ", ZEILENVERSION from FAHRSCHUELER where OID = :OID";
// The card check code is never written: the insert leaves it empty, the update clears it.
constexpr auto SqlFahrschuelerCreate
    = "insert into FAHRSCHUELER (OID, AKTIV, ANREDE, VORNAME, NACHNAME, GEBURTSNAME, SPITZNAME, STRASSE, "
      "STRASSEZUSATZ, PLZ, ORT, GEBURTSDATUM, GEBURTSORT, GESCHLECHT, FAMILIENSTAND, STAATSANGEHOERIGKEIT, "
      "BERUF, TELEFON1, TELEFON2, MOBILTELEFON, TELEFAX, EMAIL, SEHHILFE, ERSTEHILFE, SOFORTMASSNAHMEN, "
      "KK_KARTENTYP, KK_KARTENNUMMER, KK_PRUEFNUMMER, KK_GUELTIGBIS, KK_INHABER, KK_STRASSE, KK_PLZ, "
      "KK_ORT, LS_INHABER, LS_STRASSE, LS_PLZ, LS_ORT, LS_KREDITINSTITUT, LS_KONTONUMMER, LS_BLZ, "
      "ANLEGEDATUM, FAHRSCHULE_OID, KLASSENVORHANDEN, BEMERKUNG) values (:OID, :AKTIV, :ANREDE, :VORNAME, "
      ":NACHNAME, :GEBURTSNAME, :SPITZNAME, :STRASSE, :STRASSEZUSATZ, :PLZ, :ORT, :GEBURTSDATUM, "
      ":GEBURTSORT, :GESCHLECHT, :FAMILIENSTAND, :STAATSANGEHOERIGKEIT, :BERUF, :TELEFON1, :TELEFON2, "
      ":MOBILTELEFON, :TELEFAX, :EMAIL, :SEHHILFE, :ERSTEHILFE, :SOFORTMASSNAHMEN, :KK_KARTENTYP, "
      ":KK_KARTENNUMMER, NULL, :KK_GUELTIGBIS, :KK_INHABER, :KK_STRASSE, :KK_PLZ, :KK_ORT, :LS_INHABER, "
      ":LS_STRASSE, :LS_PLZ, :LS_ORT, :LS_KREDITINSTITUT, :LS_KONTONUMMER, :LS_BLZ, :ANLEGEDATUM, "
      ":FAHRSCHULE_OID, :KLASSENVORHANDEN, :BEMERKUNG)";
// Sets every column, changed or not. A learner known only from the list must therefore have its
// detail read before it is saved, or the unread fields, such as STRASSE or EMAIL, would replace
// the stored ones.
constexpr auto SqlFahrschuelerUpdate
    = "update FAHRSCHUELER set AKTIV = :AKTIV, ANREDE = :ANREDE, VORNAME = :VORNAME, NACHNAME = :NACHNAME, "
      "GEBURTSNAME = :GEBURTSNAME, SPITZNAME = :SPITZNAME, STRASSE = :STRASSE, STRASSEZUSATZ = "
      ":STRASSEZUSATZ, PLZ = :PLZ, ORT = :ORT, GEBURTSDATUM = :GEBURTSDATUM, GEBURTSORT = :GEBURTSORT, "
      "GESCHLECHT = :GESCHLECHT, FAMILIENSTAND = :FAMILIENSTAND, STAATSANGEHOERIGKEIT = "
      ":STAATSANGEHOERIGKEIT, BERUF = :BERUF, TELEFON1 = :TELEFON1, TELEFON2 = :TELEFON2, MOBILTELEFON = "
      ":MOBILTELEFON, TELEFAX = :TELEFAX, EMAIL = :EMAIL, SEHHILFE = :SEHHILFE, ERSTEHILFE = :ERSTEHILFE, "
      "SOFORTMASSNAHMEN = :SOFORTMASSNAHMEN, KK_KARTENTYP = :KK_KARTENTYP, KK_KARTENNUMMER = "
      ":KK_KARTENNUMMER, KK_PRUEFNUMMER = NULL, KK_GUELTIGBIS = :KK_GUELTIGBIS, KK_INHABER = :KK_INHABER, "
      "KK_STRASSE = :KK_STRASSE, KK_PLZ = :KK_PLZ, KK_ORT = :KK_ORT, LS_INHABER = :LS_INHABER, LS_STRASSE = "
      ":LS_STRASSE, LS_PLZ = :LS_PLZ, LS_ORT = :LS_ORT, LS_KREDITINSTITUT = :LS_KREDITINSTITUT, "
      "LS_KONTONUMMER = :LS_KONTONUMMER, LS_BLZ = :LS_BLZ, ANLEGEDATUM = :ANLEGEDATUM, FAHRSCHULE_OID = "
      ":FAHRSCHULE_OID, KLASSENVORHANDEN = :KLASSENVORHANDEN, BEMERKUNG = :BEMERKUNG where OID = :OID";
constexpr auto SqlFahrschuelerDelete = "delete from FAHRSCHUELER where OID = :OID";
// Brings KK_PRUEFNUMMER along too, but no mapper reads it, so a stored code does not reach the
// object.
constexpr auto SqlReadData = "select * from FAHRSCHUELER where OID = :OID";
constexpr auto SqlFahrschuelerReadFullReplication = "select * from FAHRSCHUELER";

// Leaves the state to the caller, because the same fields mean posPK after a list read but are
// only half of the way to posClean in mapAll.
void mapList(const TFbQuery &q, TFahrschueler &f)
{
    f.OID().AssignFromQuery(u"OID"_s, q);
    f.SetAktiv(q.FieldAsBoolean(u"AKTIV"_s));
    f.SetAnrede(q.FieldAsString(u"ANREDE"_s));
    f.SetVorname(q.FieldAsString(u"VORNAME"_s));
    f.SetNachname(q.FieldAsString(u"NACHNAME"_s));
    f.SetGeburtsname(q.FieldAsString(u"GEBURTSNAME"_s));
    f.SetSpitzName(q.FieldAsString(u"SPITZNAME"_s));
    f.SetGeburtsdatum(q.FieldAsDateTime(u"GEBURTSDATUM"_s));
    f.SetGeschlecht(q.FieldAsString(u"GESCHLECHT"_s));
    f.SetTelefon1(q.FieldAsString(u"TELEFON1"_s));
    f.SetMobiltelefon(q.FieldAsString(u"MOBILTELEFON"_s));
    f.SetKlassenVorhanden(q.FieldAsString(u"KLASSENVORHANDEN"_s));
}

void mapDetail(const TFbQuery &q, TFahrschueler &f)
{
    f.SetStrasse(q.FieldAsString(u"STRASSE"_s));
    f.SetStrasseZusatz(q.FieldAsString(u"STRASSEZUSATZ"_s));
    f.SetPLZ(q.FieldAsString(u"PLZ"_s));
    f.SetOrt(q.FieldAsString(u"ORT"_s));
    f.SetGeburtsort(q.FieldAsString(u"GEBURTSORT"_s));
    f.SetFamilienstand(q.FieldAsString(u"FAMILIENSTAND"_s));
    f.SetStaatsangehoerigkeit(q.FieldAsString(u"STAATSANGEHOERIGKEIT"_s));
    f.SetBeruf(q.FieldAsString(u"BERUF"_s));
    f.SetTelefon2(q.FieldAsString(u"TELEFON2"_s));
    f.SetTelefax(q.FieldAsString(u"TELEFAX"_s));
    f.SetEMail(q.FieldAsString(u"EMAIL"_s));
    f.SetSehhilfe(q.FieldAsBoolean(u"SEHHILFE"_s));
    f.SetErsteHilfe(q.FieldAsDateTime(u"ERSTEHILFE"_s));
    f.SetSofortmassnahmen(q.FieldAsDateTime(u"SOFORTMASSNAHMEN"_s));
    f.SetKK_Kartentyp(q.FieldAsString(u"KK_KARTENTYP"_s));
    f.SetKK_Kartennummer(q.FieldAsString(u"KK_KARTENNUMMER"_s));
    f.SetKK_GueltigBis(q.FieldAsDateTime(u"KK_GUELTIGBIS"_s));
    f.SetKK_Inhaber(q.FieldAsString(u"KK_INHABER"_s));
    f.SetKK_Strasse(q.FieldAsString(u"KK_STRASSE"_s));
    f.SetKK_PLZ(q.FieldAsString(u"KK_PLZ"_s));
    f.SetKK_Ort(q.FieldAsString(u"KK_ORT"_s));
    f.SetLS_Inhaber(q.FieldAsString(u"LS_INHABER"_s));
    f.SetLS_Strasse(q.FieldAsString(u"LS_STRASSE"_s));
    f.SetLS_PLZ(q.FieldAsString(u"LS_PLZ"_s));
    f.SetLS_Ort(q.FieldAsString(u"LS_ORT"_s));
    f.SetLS_Kreditinstitut(q.FieldAsString(u"LS_KREDITINSTITUT"_s));
    f.SetLS_Kontonummer(q.FieldAsString(u"LS_KONTONUMMER"_s));
    f.SetLS_BLZ(q.FieldAsString(u"LS_BLZ"_s));
    f.SetAnlegedatum(q.FieldAsDateTime(u"ANLEGEDATUM"_s));
    f.SetFahrschuleOID(q.FieldAsString(u"FAHRSCHULE_OID"_s));
    f.SetBemerkung(q.FieldAsString(u"BEMERKUNG"_s));
}

// For statements that select the whole row: both mappers find their columns in the one result, so
// the learner is complete and may be marked posClean.
void mapAll(const TFbQuery &q, TFahrschueler &f)
{
    mapList(q, f);
    mapDetail(q, f);
    f.SetObjectState(posClean);
}

class TVisFahrschueler_ReadListBasic : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TFahrschuelerList>(posEmpty); }
    void Init() override { SetSQL(SqlReadListBasic); }
    // Fixed to true: inactive learners are not in the list and have to be read by OID or through
    // the full replication read.
    void SetupParams() override { Query().ParamAsBoolTF(u"AKTIV"_s, true); }
    void MapRowToObject() override
    {
        auto *f = new TFahrschueler;
        mapList(Query(), *f);
        // Marks the learner as known but incomplete. TVisFahrschueler_ReadDetail accepts this
        // state alone; with posClean here it would pass the learner over and the address, card and
        // bank fields would stay unread.
        f->SetObjectState(posPK);
        Visited<TFahrschuelerList>().Add(f);
    }
};

// Second half of the two-step read. It completes the learner object it is given instead of making
// a new one, so pointers to it stay valid. The fields of the list read are not refreshed: a name
// changed in between keeps the value the list has.
class TVisFahrschueler_ReadDetail : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TFahrschueler>(posPK); }
    void Init() override { SetSQL(SqlReadDetail); }
    void SetupParams() override { Query().ParamAsString(u"OID"_s, Visited<TFahrschueler>().OIDAsString()); }
    void MapRowToObject() override
    {
        auto &f = Visited<TFahrschueler>();
        mapDetail(Query(), f);
        f.SetObjectState(posClean);
    }
};

// Insert for a new learner and, by inheritance, the parameter source of the update. Both
// statements name the same 43 parameters, so a new column needs an entry in both texts, a line in
// SetupParams, and a place in one mapper with its select list.
class TVisFahrschueler_Create : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override { return VisitedIs<TFahrschueler>(posCreate); }
    void Init() override { SetSQL(SqlFahrschuelerCreate); }
    void SetupParams() override
    {
        const auto &f = Visited<TFahrschueler>();
        TFbQuery &q = Query();
        q.ParamAsString(u"OID"_s, f.OIDAsString());
        q.ParamAsBoolTF(u"AKTIV"_s, f.Aktiv());
        q.ParamAsString(u"ANREDE"_s, f.Anrede());
        q.ParamAsString(u"VORNAME"_s, f.Vorname());
        q.ParamAsString(u"NACHNAME"_s, f.Nachname());
        q.ParamAsString(u"GEBURTSNAME"_s, f.Geburtsname());
        q.ParamAsString(u"SPITZNAME"_s, f.SpitzName());
        q.ParamAsString(u"STRASSE"_s, f.Strasse());
        q.ParamAsString(u"STRASSEZUSATZ"_s, f.StrasseZusatz());
        q.ParamAsString(u"PLZ"_s, f.PLZ());
        q.ParamAsString(u"ORT"_s, f.Ort());
        ParamAsStoredDate(q, u"GEBURTSDATUM"_s, f.Geburtsdatum());
        q.ParamAsString(u"GEBURTSORT"_s, f.Geburtsort());
        q.ParamAsString(u"GESCHLECHT"_s, f.Geschlecht());
        q.ParamAsString(u"FAMILIENSTAND"_s, f.Familienstand());
        q.ParamAsString(u"STAATSANGEHOERIGKEIT"_s, f.Staatsangehoerigkeit());
        q.ParamAsString(u"BERUF"_s, f.Beruf());
        q.ParamAsString(u"TELEFON1"_s, f.Telefon1());
        q.ParamAsString(u"TELEFON2"_s, f.Telefon2());
        q.ParamAsString(u"MOBILTELEFON"_s, f.Mobiltelefon());
        q.ParamAsString(u"TELEFAX"_s, f.Telefax());
        q.ParamAsString(u"EMAIL"_s, f.EMail());
        q.ParamAsBoolTF(u"SEHHILFE"_s, f.Sehhilfe());
        ParamAsStoredDate(q, u"ERSTEHILFE"_s, f.ErsteHilfe());
        ParamAsStoredDate(q, u"SOFORTMASSNAHMEN"_s, f.Sofortmassnahmen());
        q.ParamAsString(u"KK_KARTENTYP"_s, f.KK_Kartentyp());
        q.ParamAsString(u"KK_KARTENNUMMER"_s, f.KK_Kartennummer());
        ParamAsStoredDate(q, u"KK_GUELTIGBIS"_s, f.KK_GueltigBis());
        q.ParamAsString(u"KK_INHABER"_s, f.KK_Inhaber());
        q.ParamAsString(u"KK_STRASSE"_s, f.KK_Strasse());
        q.ParamAsString(u"KK_PLZ"_s, f.KK_PLZ());
        q.ParamAsString(u"KK_ORT"_s, f.KK_Ort());
        q.ParamAsString(u"LS_INHABER"_s, f.LS_Inhaber());
        q.ParamAsString(u"LS_STRASSE"_s, f.LS_Strasse());
        q.ParamAsString(u"LS_PLZ"_s, f.LS_PLZ());
        q.ParamAsString(u"LS_ORT"_s, f.LS_Ort());
        q.ParamAsString(u"LS_KREDITINSTITUT"_s, f.LS_Kreditinstitut());
        q.ParamAsString(u"LS_KONTONUMMER"_s, f.LS_Kontonummer());
        q.ParamAsString(u"LS_BLZ"_s, f.LS_BLZ());
        ParamAsStoredDate(q, u"ANLEGEDATUM"_s, f.Anlegedatum());
        q.ParamAsString(u"FAHRSCHULE_OID"_s, f.FahrschuleOID());
        q.ParamAsString(u"KLASSENVORHANDEN"_s, f.KlassenVorhanden());
        q.ParamAsString(u"BEMERKUNG"_s, f.Bemerkung());
    }
};

// Differs from the insert in the accepted state and the statement alone. The state test has to be
// replaced: with the inherited one for posCreate an edited learner would be skipped, and a new one
// would go to the update, where its OID matches no row.
class TVisFahrschueler_Update : public TVisFahrschueler_Create
{
public:
    bool AcceptVisitor() override { return VisitedIs<TFahrschueler>(posUpdate); }
    void Init() override { SetSQL(SqlFahrschuelerUpdate); }
};

class TVisFahrschueler_Delete : public TVisDeleteByOID<TFahrschueler>
{
public:
    void Init() override { SetSQL(SqlFahrschuelerDelete); }

protected:
    // Only trainings name a learner: one another workstation stored meanwhile, or is still
    // storing, refuses the delete (the database's key).
    QString ReferenceRefusal(const EDatabaseReferenceError &e) override
    {
        return e.Kind() == EDatabaseReferenceError::TKind::RowStillNamed ? AusbildungGespeichertMessage()
                                                                         : QString();
    }
};

// A learner's delete decided on what named the learner's account leaves no row naming the
// account that was stored since. A booking on the account holds the learner's row until its
// commit, and so does this run before it writes anything: what another workstation stored
// since the decision shows here as a row not decided on, and refuses the delete whole.
class TVisFahrschueler_DeleteOnlyDecided : public TVisDeleteOnlyDecided
{
public:
    // Works on the decision object, not on a TFahrschueler: it carries the learner's OID and the
    // account references the delete was decided on.
    bool AcceptVisitor() override { return VisitedIs<TFahrschuelerLoeschung>(posDelete); }
    void RequestRowLocks() override
    {
        // Has to be held before CheckLockedRows reads the account rows. Without the lock a booking
        // could commit between the check and the delete and be missed.
        LockParentRow(u"FAHRSCHUELER"_s, Visited<TFahrschuelerLoeschung>().FahrschuelerOID);
    }
    void CheckLockedRows() override
    {
        const auto &decided = Visited<TFahrschuelerLoeschung>();
        // Without an OID, or with one of blanks only, there is no learner whose account could be
        // compared, so the check ends without a query.
        if (decided.FahrschuelerOID.trimmed().isEmpty())
            return;
        // KontoVerweise is what the decision was based on. If it named rows 1 and 2 and KONTO now
        // also holds row 3 for this learner, row 3 comes back here, and one such row is enough to
        // refuse.
        const QStringList stored
            = StoredSince(u"KONTO"_s, decided.FahrschuelerOID, decided.KontoVerweise, true);
        if (!stored.isEmpty())
            throw ERecordChanged(KontoDatenGespeichertMessage(stored));
    }
};

// Loads a learner in one step from its OID alone. The OID must be set beforehand while the state
// is still posEmpty; a learner taken from the list has posPK and is passed over here.
class TVisFahrschueler_ReadData : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TFahrschueler>(posEmpty); }
    void Init() override { SetSQL(SqlReadData); }
    void SetupParams() override { Query().ParamAsString(u"OID"_s, Visited<TFahrschueler>().OIDAsString()); }
    void MapRowToObject() override { mapAll(Query(), Visited<TFahrschueler>()); }
};

// Unlike the list read, the statement has no where clause, so active and inactive learners both
// come, complete and in state posClean.
class TVisFahrschueler_ReadFullReplication : public TVisFullReplicationOf<TFahrschueler>
{
public:
    void Init() override { SetSQL(SqlFahrschuelerReadFullReplication); }

protected:
    void MapRow(const TFbQuery &query, TFahrschueler &obj) override { mapAll(query, obj); }
};

} // namespace

void RegisterFahrschuelerVisitors()
{
    // a new training locks its learner: the lock must leave the learner's copies savable
    RegisterRowVersionColumn(u"FAHRSCHUELER"_s);
    RegisterReadVisitor<TFahrschuelerList, TVisFahrschueler_ReadListBasic>();
    RegisterReadVisitor<TFahrschueler, TVisFahrschueler_ReadDetail>();
    // These share the learner's save run, where the state picks the one that acts: a posCreate
    // learner passes the update by, and a posUpdate learner passes the insert by.
    RegisterSaveVisitor<TFahrschueler, TVisFahrschueler_Create>();
    RegisterSaveVisitor<TFahrschueler, TVisFahrschueler_Update>();
    RegisterSaveVisitor<TFahrschueler, TVisFahrschueler_Delete>();
    RegisterVisitor<TVisFahrschueler_ReadData>(u"READ_FAHRSCHUELER_DATA"_s);
    RegisterVisitor<TVisFahrschueler_DeleteOnlyDecided>(u"TFahrschueler_DeleteOnlyDecided"_s);
    RegisterFullReplicationVisitor<TFahrschueler, TVisFahrschueler_ReadFullReplication>();
    RegisterPerObjClass(&TFahrschueler::staticMetaObject);
    RegisterPerObjClass(&TKlasseVorhanden::staticMetaObject);
    TdmDataBase::RegisterCachedList<TFahrschuelerList>();
}
