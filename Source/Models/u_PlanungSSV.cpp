#include "Models/u_PlanungSSV.h"

#include "Models/u_CustomPlannerManager.h"
#include "Models/u_PlanungBOM.h"
#include "Models/u_VisCustomSSV.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

#include <map>
#include <memory>
#include <set>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The thirteen columns, in this order in every select and in the insert of practical items.
// START is a keyword of Firebird: the column is quoted.
#define PLANUNG_COLUMNS                                                                                      \
    "OID, FAHRSCHULE_OID, FAHRLEHRER_OID, QUELLLINK_OID, FAHRZEUG_OID, FAHRTART, KLASSE, DATUM, \"START\", " \
    "DAUER, "                                                                                                \
    "BEMERKUNG, ITEMSTATUS, ITEMTYP"

constexpr auto SqlReadBranchRange
    = "select " PLANUNG_COLUMNS ", RDB$RECORD_VERSION from PLANUNG "
      "where (FAHRSCHULE_OID = :FAHRSCHULE_OID) and (DATUM between :DATUM_VON and :DATUM_BIS)";
constexpr auto SqlReadEinteilungen
    = "select " PLANUNG_COLUMNS ", RDB$RECORD_VERSION from PLANUNG "
      "where (DATUM = :DATUM) and (FAHRLEHRER_OID = :FAHRLEHRER_OID) order by \"START\"";
constexpr auto SqlReadFahrstunden = "select " PLANUNG_COLUMNS ", RDB$RECORD_VERSION from PLANUNG "
                                    "where ((DATUM = :DATUM) and (FAHRLEHRER_OID = :FAHRLEHRER_OID) and "
                                    "(ITEMTYP = :ITEMTYP)) order by \"START\"";
constexpr auto SqlCreateFahrstunde
    = "insert into PLANUNG (" PLANUNG_COLUMNS
      ") values (:OID, :FAHRSCHULE_OID, :FAHRLEHRER_OID, :QUELLLINK_OID, "
      ":FAHRZEUG_OID, :FAHRTART, :KLASSE, :DATUM, :START, :DAUER, :BEMERKUNG, :ITEMSTATUS, :ITEMTYP)";
constexpr auto SqlCreateUnterricht = "insert into PLANUNG (OID, FAHRSCHULE_OID, FAHRLEHRER_OID, "
                                     "QUELLLINK_OID, DATUM, \"START\", DAUER, BEMERKUNG, "
                                     "ITEMSTATUS, ITEMTYP) values (:OID, :FAHRSCHULE_OID, :FAHRLEHRER_OID, "
                                     ":QUELLLINK_OID, :DATUM, :START, :DAUER, "
                                     ":BEMERKUNG, :ITEMSTATUS, :ITEMTYP)";
constexpr auto SqlUpdateFahrstunde
    = "update PLANUNG set FAHRSCHULE_OID = :FAHRSCHULE_OID, FAHRLEHRER_OID = :FAHRLEHRER_OID, "
      "QUELLLINK_OID = :QUELLLINK_OID, FAHRZEUG_OID = :FAHRZEUG_OID, FAHRTART = :FAHRTART, KLASSE = :KLASSE, "
      "DATUM = :DATUM, \"START\" = :START, DAUER = :DAUER, BEMERKUNG = :BEMERKUNG, ITEMSTATUS = :ITEMSTATUS "
      "where OID = :OID";
constexpr auto SqlUpdateUnterricht
    = "update PLANUNG set FAHRSCHULE_OID = :FAHRSCHULE_OID, FAHRLEHRER_OID = :FAHRLEHRER_OID, "
      "QUELLLINK_OID = :QUELLLINK_OID, DATUM = :DATUM, \"START\" = :START, DAUER = :DAUER, BEMERKUNG = "
      ":BEMERKUNG, "
      "ITEMSTATUS = :ITEMSTATUS where OID = :OID";
constexpr auto SqlPlanungFahrstundeItemDelete = "delete from PLANUNG where   OID = :OID";
constexpr auto SqlUpdateStatus = "update PLANUNG set   ITEMSTATUS = :ITEMSTATUS where   OID = :OID";
// The entries of a calendar day, whatever their time of day.
constexpr auto SqlReadEntriesOfDay
    = "select " PLANUNG_COLUMNS " from PLANUNG where (DATUM >= :DATUM_VON) and (DATUM < :DATUM_BIS)";
constexpr auto SqlLockDay = "update or insert into PLANUNGSSPERRE (OBJEKT_OID, DATUM) "
                            "values (:OBJEKT_OID, :DATUM) matching (OBJEKT_OID, DATUM)";
// before the commit: the row is held until the transaction ends all the same
constexpr auto SqlReleaseDay = "delete from PLANUNGSSPERRE where OBJEKT_OID = :OBJEKT_OID and DATUM = :DATUM";
constexpr auto SqlStoredAusbildung = "select QUELLLINK_OID from PLANUNG where OID = :OID";

#undef PLANUNG_COLUMNS

const auto SaveListGroup = u"TPlanungItemList_SaveList"_s;

// The entry of a row of the thirteen columns, clean; nullptr for a row of neither kind.
std::unique_ptr<TCustomPlanungItem> planungItemOfRow(const TFbQuery &q)
{
    const QString typ = q.FieldAsString(u"ITEMTYP"_s);
    std::unique_ptr<TCustomPlanungItem> item;
    if (typ == u"F"_s) {
        auto fahrstunde = std::make_unique<TPlanungFahrstundeItem>();
        fahrstunde->SetAusbildungOID(q.FieldAsString(u"QUELLLINK_OID"_s));
        fahrstunde->SetFahrzeugOID(q.FieldAsString(u"FAHRZEUG_OID"_s));
        fahrstunde->SetFahrtart(q.FieldAsString(u"FAHRTART"_s));
        fahrstunde->SetKlasse(static_cast<int>(q.FieldAsInteger(u"KLASSE"_s)));
        item = std::move(fahrstunde);
    } else if (typ == u"U"_s) {
        auto unterricht = std::make_unique<TPlanungUnterrichtItem>();
        unterricht->SetTheoriethemaOID(q.FieldAsString(u"QUELLLINK_OID"_s));
        item = std::move(unterricht);
    } else {
        return nullptr;
    }
    item->OID().AssignFromQuery(u"OID"_s, q);
    item->SetFahrschuleOID(q.FieldAsString(u"FAHRSCHULE_OID"_s));
    item->SetFahrlehrerOID(q.FieldAsString(u"FAHRLEHRER_OID"_s));
    item->SetDatum(q.FieldAsDateTime(u"DATUM"_s));
    item->SetStart(q.FieldAsDateTime(u"START"_s));
    item->SetDauer(static_cast<int>(q.FieldAsInteger(u"DAUER"_s)));
    item->SetBemerkung(q.FieldAsString(u"BEMERKUNG"_s));
    item->SetItemStatusText(q.FieldAsString(u"ITEMSTATUS"_s));
    item->SetObjectState(posClean);
    return item;
}

// Shared by every planning read; the four readers add their statement and parameters.
class TVisCustomPlanungItem_ReadList : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TPlanungItemList>(posEmpty); }
    void MapRowToObject() override
    {
        if (auto item = planungItemOfRow(Query()))
            Visited<TPlanungItemList>().Add(item.release());
    }

protected:
    const TPlanungItemList &List() const { return Visited<TPlanungItemList>(); }
};

// Day and week planners: every item of a branch in a date range, unsorted.
class TVisTPlanFahrlehrer_ReadList : public TVisCustomPlanungItem_ReadList
{
public:
    void Init() override { SetSQL(SqlReadBranchRange); }
    void SetupParams() override
    {
        Query().ParamAsString(u"FAHRSCHULE_OID"_s, List().FahrschuleOID);
        Query().ParamAsDateTime(u"DATUM_VON"_s, List().DatumVon);
        Query().ParamAsDateTime(u"DATUM_BIS"_s, List().DatumBis);
    }
};

class TVisWPlanFahrlehrer_ReadList : public TVisTPlanFahrlehrer_ReadList
{
};

// Daily record: every item of one instructor on one day, by start time.
class TVisPlanungFahrlehrerEinteilungen_ReadList : public TVisCustomPlanungItem_ReadList
{
public:
    void Init() override { SetSQL(SqlReadEinteilungen); }
    void SetupParams() override
    {
        Query().ParamAsDateTime(u"DATUM"_s, List().DatumVon);
        Query().ParamAsString(u"FAHRLEHRER_OID"_s, List().FahrlehrerOID);
    }
};

// Lesson booking: the practical items of one instructor on one day, by start time.
class TVisPlanungFahrlehrerFahrstunden_ReadList : public TVisCustomPlanungItem_ReadList
{
public:
    void Init() override { SetSQL(SqlReadFahrstunden); }
    void SetupParams() override
    {
        Query().ParamAsDateTime(u"DATUM"_s, List().DatumVon);
        Query().ParamAsString(u"FAHRLEHRER_OID"_s, List().FahrlehrerOID);
        Query().ParamAsString(u"ITEMTYP"_s, u"F"_s);
    }
};

void bindCommon(TFbQuery &q, const TCustomPlanungItem &item)
{
    q.ParamAsString(u"OID"_s, item.OIDAsString());
    q.ParamAsString(u"FAHRSCHULE_OID"_s, item.FahrschuleOID());
    q.ParamAsString(u"FAHRLEHRER_OID"_s, item.FahrlehrerOID());
    q.ParamAsDateTime(u"DATUM"_s, item.Datum());
    q.ParamAsDateTime(u"START"_s, item.Start());
    q.ParamAsInteger(u"DAUER"_s, item.Dauer());
    q.ParamAsString(u"BEMERKUNG"_s, item.Bemerkung());
    q.ParamAsString(u"ITEMSTATUS"_s, item.GetItemStatusText());
}

// The lesson's training is locked before any row is written (TVisPlanungItem_Sperren).
class TVisPlanungFahrstundeItem_Write : public TVisOwnedQryUpdate
{
public:
    void SetupParams() override
    {
        const auto &item = Visited<TPlanungFahrstundeItem>();
        bindCommon(Query(), item);
        Query().ParamAsString(u"QUELLLINK_OID"_s, item.AusbildungOID());
        Query().ParamAsString(u"FAHRZEUG_OID"_s, item.FahrzeugOID());
        Query().ParamAsString(u"FAHRTART"_s, item.Fahrtart());
        Query().ParamAsInteger(u"KLASSE"_s, item.Klasse());
    }
};

class TVisPlanungFahrstundeItem_Create : public TVisPlanungFahrstundeItem_Write
{
public:
    bool AcceptVisitor() override { return VisitedIs<TPlanungFahrstundeItem>(posCreate); }
    void Init() override { SetSQL(SqlCreateFahrstunde); }
    void SetupParams() override
    {
        TVisPlanungFahrstundeItem_Write::SetupParams();
        Query().ParamAsString(u"ITEMTYP"_s, u"F"_s);
    }
};

class TVisPlanungFahrstundeItem_Update : public TVisPlanungFahrstundeItem_Write
{
public:
    bool AcceptVisitor() override { return VisitedIs<TPlanungFahrstundeItem>(posUpdate); }
    void Init() override { SetSQL(SqlUpdateFahrstunde); }
};

class TVisPlanungUnterrichtItem_Write : public TVisOwnedQryUpdate
{
public:
    void SetupParams() override
    {
        const auto &item = Visited<TPlanungUnterrichtItem>();
        bindCommon(Query(), item);
        Query().ParamAsString(u"QUELLLINK_OID"_s, item.TheoriethemaOID());
    }
};

class TVisPlanungUnterrichtItem_Create : public TVisPlanungUnterrichtItem_Write
{
public:
    bool AcceptVisitor() override { return VisitedIs<TPlanungUnterrichtItem>(posCreate); }
    void Init() override { SetSQL(SqlCreateUnterricht); }
    void SetupParams() override
    {
        TVisPlanungUnterrichtItem_Write::SetupParams();
        Query().ParamAsString(u"ITEMTYP"_s, u"U"_s);
    }
};

class TVisPlanungUnterrichtItem_Update : public TVisPlanungUnterrichtItem_Write
{
public:
    bool AcceptVisitor() override { return VisitedIs<TPlanungUnterrichtItem>(posUpdate); }
    void Init() override { SetSQL(SqlUpdateUnterricht); }
};

class TVisPlanungItem_Delete : public TVisDeleteByOID<TCustomPlanungItem>
{
public:
    void Init() override { SetSQL(SqlPlanungFahrstundeItemDelete); }
};

// Booking the marked lessons of a day: only the status of the changed items is written.
class TVisPlanungFahrstundeItemStatus_Update : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override { return VisitedIs<TCustomPlanungItem>(posUpdate); }
    void Init() override { SetSQL(SqlUpdateStatus); }
    void SetupParams() override
    {
        const auto &item = Visited<TCustomPlanungItem>();
        Query().ParamAsString(u"OID"_s, item.OIDAsString());
        Query().ParamAsString(u"ITEMSTATUS"_s, item.GetItemStatusText());
    }
};

// The entries a save writes (new or changed) under the object it saves.
class TWrittenPlanungItems : public TVisitorAbs
{
public:
    void Execute(TPerObjAbs *visited) override
    {
        auto *entry = qobject_cast<TCustomPlanungItem *>(visited);
        if (entry && (entry->ObjectState() == posCreate || entry->ObjectState() == posUpdate))
            Entries.push_back(entry);
    }
    std::vector<TCustomPlanungItem *> Entries;
};

// Works once per run on every entry the run writes: the run's first object holds them all.
class TVisPlanungItemsWritten : public TtiPerObjVisitor
{
public:
    void Execute(TPerObjAbs *visited) override
    {
        if (FDone || !visited)
            return;
        FDone = true;
        TWrittenPlanungItems written;
        visited->Iterate(written);
        if (!written.Entries.empty())
            Run(written.Entries);
    }

protected:
    virtual void Run(const std::vector<TCustomPlanungItem *> &entries) = 0;

private:
    bool FDone = false;
};

// Double bookings of planned entries are refused in the saving transaction as well as in the
// plan, against what other workstations stored meanwhile. A save of another workstation that
// could double-book with an entry names the same instructor, training, vehicle or topic on the
// same day. Before it writes anything, a save therefore writes the lock row of each of those
// (PLANUNGSSPERRE) and locks the training of each new lesson and of each lesson moved to
// another training (as the training's own details do), all with the run's other row locks in
// their one order: the later of two saves that share a lock waits until the earlier one has
// ended. Its check (TVisPlanungItem_Doppelbelegung) then reads the other's rows, as the saving
// transaction reads committed rows.
class TVisPlanungItem_Sperren : public TtiPerObjVisitor
{
public:
    // it writes nothing itself: the run takes its locks before any visitor writes
    void Execute(TPerObjAbs *) override { }
    void RequestRowLocks() override
    {
        if (std::exchange(FRequested, true) || !Visited())
            return;
        TWrittenPlanungItems written;
        Visited()->Iterate(written);
        lock(written.Entries);
    }

private:
    void lock(const std::vector<TCustomPlanungItem *> &entries)
    {
        for (const TCustomPlanungItem *entry : entries) {
            QStringList oids { entry->FahrlehrerOID() };
            if (const auto *f = qobject_cast<const TPlanungFahrstundeItem *>(entry)) {
                oids << f->AusbildungOID() << f->FahrzeugOID();
                if (locksAusbildung(*f))
                    LockParentRow(u"AUSBILDUNG"_s, f->AusbildungOID());
            } else if (const auto *u = qobject_cast<const TPlanungUnterrichtItem *>(entry)) {
                oids << u->TheoriethemaOID();
            }
            for (const QString &oid : std::as_const(oids))
                if (!oid.trimmed().isEmpty())
                    lockDay(oid.trimmed(), DateOf(entry->Datum()));
        }
    }
    void lockDay(const QString &oid, TDateTime day) { LockRow(PlanungssperreLock(oid, day)); }
    // A new lesson, or a changed one that names another training than its stored row does.
    bool locksAusbildung(const TPlanungFahrstundeItem &lesson)
    {
        if (lesson.AusbildungOID().trimmed().isEmpty())
            return false;
        if (lesson.ObjectState() == posCreate)
            return true;
        TFbQuery &stored = HelperQuery(QString::fromLatin1(SqlStoredAusbildung));
        return StoredValueOf(stored, lesson.OIDAsString()) != lesson.AusbildungOID().trimmed();
    }

    bool FRequested = false;
};

// After the rows are written: each entry written against the other entries of its day as the
// database holds them, this save's own included, with the plan's rules; each day is read once.
// A plan that moves one entry away and puts another in its place is no double booking.
class TVisPlanungItem_Doppelbelegung : public TVisPlanungItemsWritten
{
protected:
    void Run(const std::vector<TCustomPlanungItem *> &entries) override
    {
        std::map<TDateTime, std::vector<const TCustomPlanungItem *>> byDay;
        for (const TCustomPlanungItem *entry : entries)
            byDay[DateOf(entry->Datum())].push_back(entry);
        for (const auto &[day, ofDay] : byDay) {
            TCustomPlannerManager plan;
            readDay(day, *plan.PlanungItems());
            for (const TCustomPlanungItem *entry : ofDay)
                if (doubleBooks(plan, *entry))
                    throw Exception(QString::fromUtf16(MsgDoppelbelegung), u"TPlanungItem_Doppelbelegung"_s);
        }
    }

private:
    void readDay(TDateTime day, TPlanungItemList &rows)
    {
        TFbQuery &query = HelperQuery(QString::fromLatin1(SqlReadEntriesOfDay));
        query.ParamAsDateTime(u"DATUM_VON"_s, day);
        query.ParamAsDateTime(u"DATUM_BIS"_s, day + 1);
        for (query.Open(); !query.Eof(); query.Next())
            if (auto row = planungItemOfRow(query))
                rows.Add(row.release());
        query.Close();
    }
    // The entry's own row, as written, is no other entry: it leaves the day for the check.
    static bool doubleBooks(TCustomPlannerManager &plan, const TCustomPlanungItem &entry)
    {
        TPlanungItemList &rows = *plan.PlanungItems();
        std::unique_ptr<TCustomPlanungItem> own;
        if (TPerObjAbs *row = rows.Find(entry.OIDAsString()))
            own.reset(static_cast<TCustomPlanungItem *>(rows.Extract(row)));
        const bool conflict = plan.HasConflict(entry);
        if (own)
            rows.Add(own.release());
        return conflict;
    }
};

} // namespace

TRowLock PlanungssperreLock(const QString &oid, TDateTime day)
{
    // One key per object and day.
    return { u"PLANUNGSSPERRE"_s, oid + u'\n' + QString::number(static_cast<qint64>(day)),
        QString::fromLatin1(SqlLockDay),
        [oid, day](TFbQuery &lock, const QString &prefix) {
            lock.ParamAsString(prefix + u"OBJEKT_OID"_s, oid);
            lock.ParamAsDateTime(prefix + u"DATUM"_s, day);
        },
        QString::fromLatin1(SqlReleaseDay) };
}

void RegisterPlanungVisitors()
{
    RegisterPerObjClass(&TCustomPlanungItem::staticMetaObject);
    RegisterPerObjClass(&TPlanungFahrstundeItem::staticMetaObject);
    RegisterPerObjClass(&TPlanungUnterrichtItem::staticMetaObject);

    RegisterVisitor<TVisTPlanFahrlehrer_ReadList>(u"TPlanFahrlehrer_ReadList"_s);
    RegisterVisitor<TVisWPlanFahrlehrer_ReadList>(u"WPlanFahrlehrer_ReadList"_s);
    RegisterVisitor<TVisPlanungFahrlehrerEinteilungen_ReadList>(u"PlanungFahrlehrerEinteilungen_ReadList"_s);
    RegisterVisitor<TVisPlanungFahrlehrerFahrstunden_ReadList>(u"PlanungFahrlehrerFahrstunden_ReadList"_s);

    // the lock rows before any row, the check after every row
    RegisterVisitor<TVisPlanungItem_Sperren>(SaveListGroup);
    RegisterVisitor<TVisPlanungFahrstundeItem_Create>(SaveListGroup);
    RegisterVisitor<TVisPlanungUnterrichtItem_Create>(SaveListGroup);
    RegisterVisitor<TVisPlanungFahrstundeItem_Update>(SaveListGroup);
    RegisterVisitor<TVisPlanungUnterrichtItem_Update>(SaveListGroup);
    RegisterVisitor<TVisPlanungItem_Delete>(SaveListGroup);
    RegisterVisitor<TVisPlanungItem_Doppelbelegung>(SaveListGroup);

    RegisterSaveVisitor<TPlanungFahrstundeItem, TVisPlanungItem_Sperren>();
    RegisterSaveVisitor<TPlanungFahrstundeItem, TVisPlanungFahrstundeItem_Create>();
    RegisterSaveVisitor<TPlanungFahrstundeItem, TVisPlanungFahrstundeItem_Update>();
    RegisterSaveVisitor<TPlanungFahrstundeItem, TVisPlanungItem_Delete>();
    RegisterSaveVisitor<TPlanungFahrstundeItem, TVisPlanungItem_Doppelbelegung>();
    RegisterSaveVisitor<TPlanungUnterrichtItem, TVisPlanungItem_Sperren>();
    RegisterSaveVisitor<TPlanungUnterrichtItem, TVisPlanungUnterrichtItem_Create>();
    RegisterSaveVisitor<TPlanungUnterrichtItem, TVisPlanungUnterrichtItem_Update>();
    RegisterSaveVisitor<TPlanungUnterrichtItem, TVisPlanungItem_Delete>();
    RegisterSaveVisitor<TPlanungUnterrichtItem, TVisPlanungItem_Doppelbelegung>();

    RegisterVisitor<TVisPlanungFahrstundeItemStatus_Update>(u"PlanungFahrstundeItemStatus_Update"_s);
}
