#include "Models/u_Main_AusbildungSSV.h"

#include "DataModules/dm_DataBase.h"
#include "Models/u_HelperFahrschuelerAnzahlAusbildungen.h"
#include "Models/u_MainBOM.h"
#include "Models/u_Main_KostenpostenSSV.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto SqlColumns
    = "OID, AKTIV, FAHRSCHULE_OID, FAHRSCHUELER_OID, AUSBILDUNGSART_OID, PREISLISTE_OID, KLASSENBEANTRAGT, "
      "SEHTEST, LICHTBILD, ERSTEHILFE, SOFORTMASSNAHMEN, AUGENARZTZEUGNIS, BEARMEDGUTACHTEN, ANMELDEDATUM, "
      "ABSCHLUSSDATUM, ZAHLWEISE, BEMERKUNG";
// A training is locked by the saves of its details: its version is the one of its last change.
constexpr auto SqlAusbildungRead = "select %1, ZEILENVERSION from AUSBILDUNG where OID = :OID";
constexpr auto SqlAusbildungReadList = "select %1, ZEILENVERSION from AUSBILDUNG where AKTIV = :AKTIV";
constexpr auto SqlAusbildungCreate
    = "insert into AUSBILDUNG (OID, AKTIV, FAHRSCHULE_OID, FAHRSCHUELER_OID, AUSBILDUNGSART_OID, "
      "PREISLISTE_OID, "
      "KLASSENBEANTRAGT, SEHTEST, LICHTBILD, ERSTEHILFE, SOFORTMASSNAHMEN, AUGENARZTZEUGNIS, "
      "BEARMEDGUTACHTEN, "
      "ANMELDEDATUM, ABSCHLUSSDATUM, ZAHLWEISE, BEMERKUNG) values (:OID, :AKTIV, :FAHRSCHULE_OID, "
      ":FAHRSCHUELER_OID, :AUSBILDUNGSART_OID, :PREISLISTE_OID, :KLASSENBEANTRAGT, :SEHTEST, :LICHTBILD, "
      ":ERSTEHILFE, :SOFORTMASSNAHMEN, :AUGENARZTZEUGNIS, :BEARMEDGUTACHTEN, :ANMELDEDATUM, :ABSCHLUSSDATUM, "
      ":ZAHLWEISE, :BEMERKUNG)";
constexpr auto SqlAusbildungUpdate
    = "update AUSBILDUNG set AKTIV = :AKTIV, FAHRSCHULE_OID = :FAHRSCHULE_OID, FAHRSCHUELER_OID = "
      ":FAHRSCHUELER_OID, "
      "AUSBILDUNGSART_OID = :AUSBILDUNGSART_OID, PREISLISTE_OID = :PREISLISTE_OID, "
      "KLASSENBEANTRAGT = :KLASSENBEANTRAGT, SEHTEST = :SEHTEST, LICHTBILD = :LICHTBILD, ERSTEHILFE = "
      ":ERSTEHILFE, "
      "SOFORTMASSNAHMEN = :SOFORTMASSNAHMEN, AUGENARZTZEUGNIS = :AUGENARZTZEUGNIS, "
      "BEARMEDGUTACHTEN = :BEARMEDGUTACHTEN, ANMELDEDATUM = :ANMELDEDATUM, ABSCHLUSSDATUM = :ABSCHLUSSDATUM, "
      "ZAHLWEISE = :ZAHLWEISE, BEMERKUNG = :BEMERKUNG where OID = :OID";
constexpr auto SqlAusbildungDelete = "delete from AUSBILDUNG where OID = :OID";
constexpr auto SqlAusbildungVersion = "select ZEILENVERSION from AUSBILDUNG where OID = :OID";
constexpr auto SqlStoredAktivFahrschueler
    = "select AKTIV || coalesce(FAHRSCHUELER_OID, '') from AUSBILDUNG where OID = :OID";
constexpr auto SqlAusbildungReadFullReplication = "select * from AUSBILDUNG";
// Deleting a training takes every detail row with it: the rows it was decided on, which
// TVisAusbildung_DeleteOnlyDecidedDetails has found to be all there are.
constexpr const char *SqlDeleteDetailsByKey[] = {
    "delete from THEORIEUNTERRICHT where AUSBILDUNG_OID = :OID",
    "delete from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :OID",
    "delete from PRUEFUNGSTERMIN where AUSBILDUNG_OID = :OID",
    "delete from KOSTENPOSTEN where AUSBILDUNG_OID = :OID",
    "delete from RECHNUNG where AUSBILDUNG_OID = :OID",
    "delete from LANDRATSAMTSANTRAG where AUSBILDUNG_OID = :OID",
    "delete from LEITFADENPUNKT where AUSBILDUNG_OID = :OID",
    "delete from PLANUNG where QUELLLINK_OID = :OID and ITEMTYP = 'F'",
};

QString withColumns(const char *sql)
{
    return QString::fromLatin1(sql).arg(QLatin1String(SqlColumns));
}

void mapAusbildungRow(const TFbQuery &q, TAusbildung &a)
{
    a.OID().AssignFromQuery(u"OID"_s, q);
    a.SetAktiv(q.FieldAsBoolean(u"AKTIV"_s));
    a.SetFahrschuleOID(q.FieldAsString(u"FAHRSCHULE_OID"_s));
    a.SetFahrschuelerOID(q.FieldAsString(u"FAHRSCHUELER_OID"_s));
    a.SetAusbildungsartOID(q.FieldAsString(u"AUSBILDUNGSART_OID"_s));
    a.SetPreislisteOID(q.FieldAsString(u"PREISLISTE_OID"_s));
    a.SetKlassenBeantragt(static_cast<int>(q.FieldAsInteger(u"KLASSENBEANTRAGT"_s)));
    a.SetSehtest(q.FieldAsBoolean(u"SEHTEST"_s));
    a.SetLichtbild(q.FieldAsBoolean(u"LICHTBILD"_s));
    a.SetErsteHilfe(q.FieldAsDateTime(u"ERSTEHILFE"_s));
    a.SetSofortmassnahmen(q.FieldAsDateTime(u"SOFORTMASSNAHMEN"_s));
    a.SetAugenarztZeugnis(q.FieldAsDateTime(u"AUGENARZTZEUGNIS"_s));
    a.SetBeArMedGutachten(q.FieldAsDateTime(u"BEARMEDGUTACHTEN"_s));
    a.SetAnmeldedatum(q.FieldAsDateTime(u"ANMELDEDATUM"_s));
    a.SetAbschlussdatum(q.FieldAsDateTime(u"ABSCHLUSSDATUM"_s));
    a.SetZahlweise(q.FieldAsString(u"ZAHLWEISE"_s));
    a.SetBemerkung(q.FieldAsString(u"BEMERKUNG"_s));
    a.SetObjectState(posClean);
}

class TVisAusbildung_Read : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TAusbildung>(posEmpty); }
    void Init() override { SetSQL(withColumns(SqlAusbildungRead)); }
    void SetupParams() override { Query().ParamAsString(u"OID"_s, Visited<TAusbildung>().OIDAsString()); }
    void MapRowToObject() override { mapAusbildungRow(Query(), Visited<TAusbildung>()); }
};

class TVisAusbildung_ReadList : public TVisAusbildung_Read
{
public:
    bool AcceptVisitor() override { return VisitedIs<TAusbildungList>(posEmpty); }
    void Init() override { SetSQL(withColumns(SqlAusbildungReadList)); }
    void SetupParams() override { Query().ParamAsBoolTF(u"AKTIV"_s, true); }
    void MapRowToObject() override
    {
        auto *a = new TAusbildung;
        mapAusbildungRow(Query(), *a);
        Visited<TAusbildungList>().Add(a);
    }
};

class TVisAusbildung_Create : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override { return VisitedIs<TAusbildung>(posCreate); }
    void Init() override { SetSQL(SqlAusbildungCreate); }
    // A new training holds its learner (the price list and type it names are master rows), and
    // so does a save that changes whether the training is active or whose it is: the database's
    // rule of active trainings and passive learners (TR_AUSBILDUNG_AKTIV) locks the learner
    // then, which the save takes first, before the training's row, in the one order of every save.
    void RequestRowLocks() override { lockFahrschueler(); }
    void SetupParams() override
    {
        const auto &a = Visited<TAusbildung>();
        TFbQuery &q = Query();
        q.ParamAsString(u"OID"_s, a.OIDAsString());
        q.ParamAsBoolTF(u"AKTIV"_s, a.Aktiv());
        q.ParamAsString(u"FAHRSCHULE_OID"_s, a.FahrschuleOID());
        q.ParamAsString(u"FAHRSCHUELER_OID"_s, a.FahrschuelerOID());
        q.ParamAsString(u"AUSBILDUNGSART_OID"_s, a.AusbildungsartOID());
        q.ParamAsString(u"PREISLISTE_OID"_s, a.PreislisteOID());
        q.ParamAsInteger(u"KLASSENBEANTRAGT"_s, a.KlassenBeantragt());
        q.ParamAsBoolTF(u"SEHTEST"_s, a.Sehtest());
        q.ParamAsBoolTF(u"LICHTBILD"_s, a.Lichtbild());
        ParamAsStoredDate(q, u"ERSTEHILFE"_s, a.ErsteHilfe());
        ParamAsStoredDate(q, u"SOFORTMASSNAHMEN"_s, a.Sofortmassnahmen());
        ParamAsStoredDate(q, u"AUGENARZTZEUGNIS"_s, a.AugenarztZeugnis());
        ParamAsStoredDate(q, u"BEARMEDGUTACHTEN"_s, a.BeArMedGutachten());
        ParamAsStoredDate(q, u"ANMELDEDATUM"_s, a.Anmeldedatum());
        ParamAsStoredDate(q, u"ABSCHLUSSDATUM"_s, a.Abschlussdatum());
        q.ParamAsString(u"ZAHLWEISE"_s, a.Zahlweise());
        q.ParamAsString(u"BEMERKUNG"_s, a.Bemerkung());
    }

private:
    void lockFahrschueler()
    {
        const auto &a = Visited<TAusbildung>();
        if (a.ObjectState() == posCreate) {
            LockParentRow(u"FAHRSCHUELER"_s, a.FahrschuelerOID());
            return;
        }
        TFbQuery &stored = HelperQuery(QString::fromLatin1(SqlStoredAktivFahrschueler));
        const QString saved = (a.Aktiv() ? u"T"_s : u"F"_s) + a.FahrschuelerOID().trimmed();
        if (StoredValueOf(stored, a.OIDAsString()) != saved)
            LockParentRow(u"FAHRSCHUELER"_s, a.FahrschuelerOID());
    }
};

class TVisAusbildung_Update : public TVisAusbildung_Create
{
public:
    bool AcceptVisitor() override { return VisitedIs<TAusbildung>(posUpdate); }
    void Init() override { SetSQL(SqlAusbildungUpdate); }
};

// The learner's active state follows the training's, decided on whether the learner had another
// active training: the save holds the learner's row, as every save decided this way does until
// its commit, and counts the learner's other active trainings again as they are stored now.
class TVisAusbildung_AndereAktiveAsDecided : public TtiPerObjVisitor
{
public:
    bool AcceptVisitor() override
    {
        return VisitedIs<TAusbildung>(posCreate, posUpdate) && Visited<TAusbildung>().AndereAktiveDecided();
    }
    void Execute(TPerObjAbs *) override { }
    void RequestRowLocks() override
    {
        LockParentRow(u"FAHRSCHUELER"_s, Visited<TAusbildung>().FahrschuelerOID());
    }
    void CheckLockedRows() override
    {
        const auto &a = Visited<TAusbildung>();
        TFbQuery &count = HelperQuery(QString::fromLatin1(SqlAndereAktiveAusbildungen));
        count.ParamAsString(u"FAHRSCHUELER_OID"_s, a.FahrschuelerOID());
        count.ParamAsBoolTF(u"AKTIV"_s, true);
        count.ParamAsString(u"OID"_s, a.OIDAsString());
        count.Open();
        const bool andereAktive = count.FieldAsInteger(0) > 0;
        count.Close();
        if (andereAktive != *a.AndereAktiveDecided())
            throw Exception(AndereAktiveChangedMessage(*a.AndereAktiveDecided()), u"TAusbildung_Save"_s);
    }
};

// A delete decided on the rows that named the training removes those and no others (bookings
// stay without it). A save of such a row holds the training's row until its commit, and so does
// this run before it deletes anything: what another workstation stored since the decision, in
// any table that names a training by a key, shows here as a row not decided on, and
// refuses the delete whole.
class TVisAusbildung_DeleteOnlyDecidedDetails : public TVisDeleteOnlyDecided
{
public:
    bool AcceptVisitor() override { return VisitedIs<TAusbildung>(posDelete); }
    void RequestRowLocks() override { LockParentRow(u"AUSBILDUNG"_s, Visited<TAusbildung>().OIDAsString()); }
    void CheckLockedRows() override
    {
        const auto &a = Visited<TAusbildung>();
        // A training gone or changed meanwhile refuses its own delete, as any changed row.
        if (!Transaction().RowLocks().Holds(u"AUSBILDUNG"_s, a.OIDAsString().trimmed()))
            return;
        if (a.RecordVersion() != 0) {
            TFbQuery &version = HelperQuery(QString::fromLatin1(SqlAusbildungVersion));
            version.ParamAsString(u"OID"_s, a.OIDAsString());
            version.Open();
            const qint64 stored = version.Eof() ? 0 : version.FieldAsInteger(0);
            version.Close();
            if (stored != a.RecordVersion())
                return;
        }
        const QStringList stored
            = StoredSince(u"AUSBILDUNG"_s, a.OIDAsString(), a.DetailRowsDecided(), false);
        if (!stored.isEmpty())
            throw ERecordChanged(AusbildungDetailsStoredMessage(stored));
    }
};

class TVisAusbildung_Delete : public TVisDeleteByOID<TAusbildung>
{
public:
    void Init() override { SetSQL(SqlAusbildungDelete); }
};

template <int Table> class TVisAusbildung_DeleteDetailsByKey : public TVisDeleteByOID<TAusbildung>
{
public:
    void Init() override { SetSQL(SqlDeleteDetailsByKey[Table]); }
};

class TVisAusbildung_ReadFullReplication : public TVisFullReplicationOf<TAusbildung>
{
public:
    void Init() override { SetSQL(SqlAusbildungReadFullReplication); }

protected:
    void MapRow(const TFbQuery &query, TAusbildung &obj) override { mapAusbildungRow(query, obj); }
};

} // namespace

void RegisterAusbildungVisitors()
{
    RegisterRowVersionColumn(u"AUSBILDUNG"_s);
    RegisterReadVisitor<TAusbildung, TVisAusbildung_Read>();
    RegisterVisitor<TVisAusbildung_Read>(u"READ_AUSBILDUNG_DATA"_s);
    RegisterReadVisitor<TAusbildungList, TVisAusbildung_ReadList>();
    RegisterSaveVisitor<TAusbildung, TVisAusbildung_Create>();
    RegisterSaveVisitor<TAusbildung, TVisAusbildung_Update>();
    RegisterSaveVisitor<TAusbildung, TVisAusbildung_Delete>();
    RegisterSaveVisitor<TAusbildung, TVisAusbildung_AndereAktiveAsDecided>();
    RegisterFullReplicationVisitor<TAusbildung, TVisAusbildung_ReadFullReplication>();
    // the training's own row goes last in the run that deletes it with its details: the rows
    // that name it go first
    RegisterVisitor<TVisAusbildung_DeleteOnlyDecidedDetails>(u"TAusbildung_DeleteWithDetails"_s);
    RegisterVisitor<TVisAusbildung_DeleteDetailsByKey<0>>(u"TAusbildung_DeleteWithDetails"_s);
    RegisterVisitor<TVisAusbildung_DeleteDetailsByKey<1>>(u"TAusbildung_DeleteWithDetails"_s);
    RegisterVisitor<TVisAusbildung_DeleteDetailsByKey<2>>(u"TAusbildung_DeleteWithDetails"_s);
    RegisterVisitor<TVisAusbildung_DeleteDetailsByKey<3>>(u"TAusbildung_DeleteWithDetails"_s);
    RegisterVisitor<TVisAusbildung_DeleteDetailsByKey<4>>(u"TAusbildung_DeleteWithDetails"_s);
    RegisterVisitor<TVisAusbildung_DeleteDetailsByKey<5>>(u"TAusbildung_DeleteWithDetails"_s);
    RegisterVisitor<TVisAusbildung_DeleteDetailsByKey<6>>(u"TAusbildung_DeleteWithDetails"_s);
    RegisterVisitor<TVisAusbildung_DeleteDetailsByKey<7>>(u"TAusbildung_DeleteWithDetails"_s);
    RegisterVisitor<TVisAusbildung_Delete>(u"TAusbildung_DeleteWithDetails"_s);
    // a new training first, then its base fee (which needs the training's row), in one run
    RegisterVisitor<TVisAusbildung_Create>(u"TAusbildung_SaveNewWithGrundbetrag"_s);
    RegisterVisitor<TVisAusbildung_AndereAktiveAsDecided>(u"TAusbildung_SaveNewWithGrundbetrag"_s);
    RegisterKostenpostenCreateVisitor(u"TAusbildung_SaveNewWithGrundbetrag"_s);
    RegisterPerObjClass(&TAusbildung::staticMetaObject);
    TdmDataBase::RegisterCachedList<TAusbildungList>();
}
