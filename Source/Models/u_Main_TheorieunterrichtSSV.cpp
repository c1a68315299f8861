#include "Models/u_Main_TheorieunterrichtSSV.h"

#include "Core/u_Utilities.h"
#include "Models/u_MainBOM.h"
#include "Models/u_PlanungSSV.h"
#include "Models/u_TheorieUnterrichtBOM.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto SqlTheorieunterrichtReadList
    = "select OID, AUSBILDUNG_OID, THEORIETHEMA_OID, FAHRLEHRER_OID, FAHRSCHULE_OID, DATUM, "
      "DAUER, RDB$RECORD_VERSION from THEORIEUNTERRICHT where AUSBILDUNG_OID = :AUSBILDUNG_OID order by "
      "DATUM";
constexpr auto SqlTheorieunterrichtCreate
    = "insert into THEORIEUNTERRICHT (OID, AUSBILDUNG_OID, THEORIETHEMA_OID, FAHRLEHRER_OID, "
      "FAHRSCHULE_OID, DATUM, DAUER) values (:OID, :AUSBILDUNG_OID, :THEORIETHEMA_OID, "
      ":FAHRLEHRER_OID, :FAHRSCHULE_OID, :DATUM, :DAUER)";
constexpr auto SqlTheorieunterrichtUpdate
    = "update THEORIEUNTERRICHT set AUSBILDUNG_OID = :AUSBILDUNG_OID, "
      "THEORIETHEMA_OID = :THEORIETHEMA_OID, FAHRLEHRER_OID = :FAHRLEHRER_OID, "
      "FAHRSCHULE_OID = :FAHRSCHULE_OID, DATUM = :DATUM, DAUER = :DAUER where OID = :OID";
constexpr auto SqlTheorieunterrichtDelete = "delete from THEORIEUNTERRICHT where OID = :OID";
constexpr auto SqlUebersicht
    = "select distinct THEORIETHEMA_OID, FAHRLEHRER_OID, FAHRSCHULE_OID, DATUM, DAUER from THEORIEUNTERRICHT "
      "where DATUM between :DATUM_VON and :DATUM_BIS order by DATUM desc, THEORIETHEMA_OID";
constexpr auto SqlTheorieunterrichtOfDay
    = "select OID, AUSBILDUNG_OID, THEORIETHEMA_OID, FAHRLEHRER_OID, FAHRSCHULE_OID, DATUM, DAUER "
      "from THEORIEUNTERRICHT where DATUM >= :VON and DATUM < :BIS";
constexpr auto SqlTheorieunterrichtReadFullReplication = "select * from THEORIEUNTERRICHT";
// Another row of the training for the same lesson (TTheorieunterricht::IsSameAs; an empty part
// is blank, as the unique key UQ_THEORIEUNTERRICHT_TEILNAHME takes it).
constexpr auto SqlSameAttendance
    = "select OID from THEORIEUNTERRICHT where AUSBILDUNG_OID = :AUSBILDUNG_OID and OID <> :OID "
      "and DATUM = :DATUM and DAUER = :DAUER "
      "and coalesce(THEORIETHEMA_OID, '') = coalesce(cast(:THEORIETHEMA_OID as char(16)), '') "
      "and coalesce(FAHRLEHRER_OID, '') = coalesce(cast(:FAHRLEHRER_OID as char(16)), '') "
      "and coalesce(FAHRSCHULE_OID, '') = coalesce(cast(:FAHRSCHULE_OID as char(16)), '')";

// The lesson without its OID and training: what the overview shows.
void mapLesson(const TFbQuery &q, TTheorieunterricht &t)
{
    t.SetTheoriethemaOID(q.FieldAsString(u"THEORIETHEMA_OID"_s));
    t.SetFahrlehrerOID(q.FieldAsString(u"FAHRLEHRER_OID"_s));
    t.SetFahrschuleOID(q.FieldAsString(u"FAHRSCHULE_OID"_s));
    t.SetDatum(q.FieldAsDateTime(u"DATUM"_s));
    t.SetDauer(static_cast<int>(q.FieldAsInteger(u"DAUER"_s)));
    t.SetObjectState(posClean);
}

void mapTheorieunterrichtRow(const TFbQuery &q, TTheorieunterricht &t)
{
    t.OID().AssignFromQuery(u"OID"_s, q);
    t.SetAusbildungOID(q.FieldAsString(u"AUSBILDUNG_OID"_s));
    mapLesson(q, t);
}

class TVisTheorieunterricht_ReadList : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TTheorieunterrichtList>(posEmpty); }
    void Init() override { SetSQL(SqlTheorieunterrichtReadList); }
    void SetupParams() override
    {
        Query().ParamAsString(u"AUSBILDUNG_OID"_s, Visited<TTheorieunterrichtList>().ListOID());
    }
    void MapRowToObject() override
    {
        auto *t = new TTheorieunterricht;
        mapTheorieunterrichtRow(Query(), *t);
        Visited<TTheorieunterrichtList>().Add(t);
    }
};

// The lock row that the saves of a lesson's attendance and the lesson's delete share: its
// topic (else instructor, else branch) on its day. The parts of a lesson are all the same in
// every row of it (TTheorieunterricht::IsSameAs).
std::optional<TRowLock> lessonLock(const TTheorieunterricht &t)
{
    for (const QString &oid : { t.TheoriethemaOID(), t.FahrlehrerOID(), t.FahrschuleOID() })
        if (!oid.trimmed().isEmpty())
            return PlanungssperreLock(oid.trimmed(), DateOf(NullDateToZero(t.Datum())));
    return std::nullopt;
}

class TVisTheorieunterricht_Create : public TVisAusbildungDetailWrite<TTheorieunterricht>
{
public:
    bool AcceptVisitor() override { return VisitedIs<TTheorieunterricht>(posCreate); }
    void Init() override { SetSQL(SqlTheorieunterrichtCreate); }
    // A row written into a lesson waits for a delete of the lesson, and the delete for it.
    void RequestRowLocks() override
    {
        LockAusbildung();
        if (auto lock = lessonLock(Visited<TTheorieunterricht>()))
            LockRow(std::move(*lock));
    }
    // A training attends a lesson once (the unique key): an attendance stored since (at another
    // workstation, or brought by an exchange file) is not written twice. A new row takes the
    // stored one's OID and is not written; a changed row that now equals the stored one takes
    // its place (the stored row goes), so that the changed object stays the row of the lesson.
    void CheckLockedRows() override
    {
        auto &t = Visited<TTheorieunterricht>();
        TFbQuery &same = HelperQuery(QString::fromLatin1(SqlSameAttendance));
        bindLesson(same, t);
        same.Open();
        const QString stored = same.Eof() ? QString() : same.FieldAsString(0).trimmed();
        same.Close();
        if (t.ObjectState() == posCreate) {
            // two new rows of the run for one attendance (an exchange file of an earlier build)
            FNew.TakeOver(t, stored,
                QStringList { t.AusbildungOID().trimmed(), t.TheoriethemaOID().trimmed(),
                    t.FahrlehrerOID().trimmed(), t.FahrschuleOID().trimmed(),
                    QString::number(NullDateToZero(t.Datum()), 'g', 17), QString::number(t.Dauer()) }
                    .join(u'|'));
            return;
        }
        if (stored.isEmpty())
            return;
        TFbQuery &remove = HelperQuery(QString::fromLatin1(SqlTheorieunterrichtDelete));
        remove.ParamAsString(u"OID"_s, stored);
        remove.ExecSQL();
    }
    void SetupParams() override { bindLesson(Query(), Visited<TTheorieunterricht>()); }

private:
    TNewRowsOnce FNew; // the run's new attendances, by lesson and training
    static void bindLesson(TFbQuery &q, const TTheorieunterricht &t)
    {
        q.ParamAsString(u"OID"_s, t.OIDAsString());
        q.ParamAsString(u"AUSBILDUNG_OID"_s, t.AusbildungOID());
        q.ParamAsString(u"THEORIETHEMA_OID"_s, t.TheoriethemaOID());
        q.ParamAsString(u"FAHRLEHRER_OID"_s, t.FahrlehrerOID());
        q.ParamAsString(u"FAHRSCHULE_OID"_s, t.FahrschuleOID());
        ParamAsStoredDate(q, u"DATUM"_s, t.Datum());
        q.ParamAsInteger(u"DAUER"_s, t.Dauer());
    }
};

class TVisTheorieunterricht_Update : public TVisTheorieunterricht_Create
{
public:
    bool AcceptVisitor() override { return VisitedIs<TTheorieunterricht>(posUpdate); }
    void Init() override { SetSQL(SqlTheorieunterrichtUpdate); }
};

class TVisTheorieunterricht_Delete : public TVisDeleteByOID<TTheorieunterricht>
{
public:
    void Init() override { SetSQL(SqlTheorieunterrichtDelete); }
};

// A lesson's delete decided on the trainings' lists removes the rows they held of it and no
// others. Every save of an attendance holds the lesson's lock row until its commit, and so does
// this run before it deletes anything: an attendance of the trainings looked at that another
// workstation stored since the decision shows here as a row of the lesson not decided on, and
// refuses the delete whole.
class TVisTheorieunterricht_DeleteOnlyDecided : public TtiPerObjVisitor
{
public:
    bool AcceptVisitor() override { return VisitedIs<TTheorieunterrichtLoeschung>(posDelete); }
    void Execute(TPerObjAbs *) override { }
    void RequestRowLocks() override
    {
        if (auto lock = lessonLock(Visited<TTheorieunterrichtLoeschung>().Lesson))
            LockRow(std::move(*lock));
    }
    void CheckLockedRows() override
    {
        const auto &decided = Visited<TTheorieunterrichtLoeschung>();
        const TDateTime day = DateOf(NullDateToZero(decided.Lesson.Datum()));
        TFbQuery &rows = HelperQuery(QString::fromLatin1(SqlTheorieunterrichtOfDay));
        rows.ParamAsDateTime(u"VON"_s, day);
        rows.ParamAsDateTime(u"BIS"_s, day + 1);
        rows.Open();
        bool stored = false;
        for (; !rows.Eof() && !stored; rows.Next()) {
            TTheorieunterricht row;
            mapTheorieunterrichtRow(rows, row);
            stored = row.IsSameAs(&decided.Lesson)
                && decided.Ausbildungen.contains(row.AusbildungOID().trimmed())
                && !decided.Teilnahmen.contains(row.OIDAsString().trimmed());
        }
        rows.Close();
        if (stored)
            throw ERecordChanged(TheorieTeilnahmenStoredMessage());
    }
};

class TVisTheorieunterrichtUebersicht_Read : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TTheorieUnterrichtUebersichtList>(posEmpty); }
    void Init() override { SetSQL(SqlUebersicht); }
    void SetupParams() override
    {
        const auto &list = Visited<TTheorieUnterrichtUebersichtList>();
        ParamAsStoredDate(Query(), u"DATUM_VON"_s, list.DatumVon());
        ParamAsStoredDate(Query(), u"DATUM_BIS"_s, list.DatumBis());
    }
    void MapRowToObject() override
    {
        auto *t = new TTheorieunterricht;
        mapLesson(Query(), *t);
        Visited<TTheorieUnterrichtUebersichtList>().Add(t);
    }
};

class TVisTheorieunterricht_ReadFullReplication : public TVisFullReplicationOf<TTheorieunterricht>
{
public:
    void Init() override { SetSQL(SqlTheorieunterrichtReadFullReplication); }

protected:
    void MapRow(const TFbQuery &query, TTheorieunterricht &obj) override
    {
        mapTheorieunterrichtRow(query, obj);
    }
};

} // namespace

void RegisterTheorieunterrichtVisitors()
{
    RegisterReadVisitor<TTheorieunterrichtList, TVisTheorieunterricht_ReadList>();
    RegisterSaveVisitor<TTheorieunterricht, TVisTheorieunterricht_Create>();
    RegisterSaveVisitor<TTheorieunterricht, TVisTheorieunterricht_Update>();
    RegisterSaveVisitor<TTheorieunterricht, TVisTheorieunterricht_Delete>();
    RegisterVisitor<TVisTheorieunterrichtUebersicht_Read>(u"READ_THEORIEUNTERRICHT_UEBERSICHT"_s);
    RegisterFullReplicationVisitor<TTheorieunterricht, TVisTheorieunterricht_ReadFullReplication>();
    RegisterVisitor<TVisTheorieunterricht_Delete>(u"TAusbildung_DeleteWithDetails"_s);
    // the participants of one lesson are written together
    RegisterVisitor<TVisTheorieunterricht_Create>(u"TTheorieunterricht_SaveTeilnehmer"_s);
    RegisterVisitor<TVisTheorieunterricht_Update>(u"TTheorieunterricht_SaveTeilnehmer"_s);
    RegisterVisitor<TVisTheorieunterricht_Delete>(u"TTheorieunterricht_SaveTeilnehmer"_s);
    // the check first: it holds the lesson's lock row before the first row is deleted
    RegisterVisitor<TVisTheorieunterricht_DeleteOnlyDecided>(u"TTheorieunterricht_Delete"_s);
    RegisterVisitor<TVisTheorieunterricht_Delete>(u"TTheorieunterricht_Delete"_s);
    RegisterPerObjClass(&TTheorieunterricht::staticMetaObject);
}
