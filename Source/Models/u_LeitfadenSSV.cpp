/*
 * Connects guides and their done marks to the tables LEITFADEN and LEITFADENPUNKT through visitor
 * classes, one for each kind of read or write. RegisterLeitfadenVisitors makes them known; after
 * that AcceptVisitor picks the objects a visitor handles by type and object state, Init sets the
 * statement, SetupParams binds it and the map methods fill objects from rows. A guide's layout
 * travels apart from its other columns, through a read and an update of its own that are
 * registered by name. Marks are identified by training, guide and point as well as by their OID,
 * which creating and deleting rely on.
 */
#include "Models/u_LeitfadenSSV.h"

#include "DataModules/dm_DataBase.h"
#include "Models/u_LeitfadenBOM.h"
#include "Models/u_VisCustomSSV.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// Leaves out LAYOUTSOURCE, so a guide from this list does not yet hold its layout.
constexpr auto SqlLeitfadenReadList
    = "select   OID,   NAME,   KLASSEN,   BEMERKUNG, RDB$RECORD_VERSION from   LEITFADEN";
// Stores no layout: a new guide's row starts without one, and only SqlUpdateLayoutSource writes
// that column.
constexpr auto SqlLeitfadenCreate
    = "insert into LEITFADEN (OID, NAME, KLASSEN, BEMERKUNG) values (:OID, :NAME, :KLASSEN, :BEMERKUNG)";
constexpr auto SqlLeitfadenUpdate
    = "update LEITFADEN set   NAME = :NAME,   KLASSEN = :KLASSEN,   BEMERKUNG = "
      ":BEMERKUNG where   OID = :OID";
// The layout with the rest of its row: the version read with it is the one of all it holds.
constexpr auto SqlReadLayoutSource = "select   OID,   NAME,   KLASSEN,   BEMERKUNG,   LAYOUTSOURCE, "
                                     "RDB$RECORD_VERSION from   LEITFADEN where   (OID = :OID);";
constexpr auto SqlUpdateLayoutSource
    = "update LEITFADEN set   LAYOUTSOURCE = :LAYOUTSOURCE where   (OID = :OID);";
constexpr auto SqlLeitfadenFullReplication = "select * from LEITFADEN";

// The guide and training columns are not selected, because they equal the two criteria; the
// visitor copies them from the list.
constexpr auto SqlPunktReadList
    = "select   OID,   LEITFADENPUNKT_OID,   FAHRLEHRER_OID,   DATUM, RDB$RECORD_VERSION from   "
      "LEITFADENPUNKT where"
      "       (LEITFADEN_OID = :LEITFADEN_OID)   and (AUSBILDUNG_OID = :AUSBILDUNG_OID)";
constexpr auto SqlPunktCreate
    = "insert into LEITFADENPUNKT (OID, LEITFADEN_OID, LEITFADENPUNKT_OID, AUSBILDUNG_OID, FAHRLEHRER_OID, "
      "DATUM) "
      "values (:OID, :LEITFADEN_OID, :LEITFADENPUNKT_OID, :AUSBILDUNG_OID, :FAHRLEHRER_OID, :DATUM)";
// Training, guide and point are what identifies a mark, so an update writes only who covered the
// point and when.
constexpr auto SqlPunktUpdate
    = "update LEITFADENPUNKT set   FAHRLEHRER_OID = :FAHRLEHRER_OID,   DATUM = :DATUM where   OID = :OID";
// The mark of the point in the training, whichever workstation stored it: one per point and
// training (the unique key UQ_LEITFADENPUNKT_ERLEDIGT).
constexpr auto SqlPunktDelete
    = "delete from LEITFADENPUNKT where OID = :OID or (AUSBILDUNG_OID = :AUSBILDUNG_OID "
      "and LEITFADEN_OID = :LEITFADEN_OID and LEITFADENPUNKT_OID = :LEITFADENPUNKT_OID)";
constexpr auto SqlPunktStored
    = "select OID from LEITFADENPUNKT where AUSBILDUNG_OID = :AUSBILDUNG_OID "
      "and LEITFADEN_OID = :LEITFADEN_OID and LEITFADENPUNKT_OID = :LEITFADENPUNKT_OID";

// Shared by the list read, the layout read and the full replication, so each of their statements
// must deliver these columns under these names. The layout is left to the callers that select it.
void mapLeitfaden(const TFbQuery &q, TLeitfaden &l)
{
    l.OID().AssignFromQuery(u"OID"_s, q);
    l.SetName(q.FieldAsString(u"NAME"_s));
    l.SetKlassen(static_cast<int>(q.FieldAsInteger(u"KLASSEN"_s)));
    l.SetBemerkung(q.FieldAsString(u"BEMERKUNG"_s));
}

class TVisLeitfaden_ReadList : public TVisCustomReadList<TLeitfadenList, TLeitfaden>
{
public:
    void Init() override { SetSQL(SqlLeitfadenReadList); }

protected:
    void MapRow(TLeitfaden &item) override { mapLeitfaden(Query(), item); }
};

// Binds for both insert and update, which works because the two statements use the same four
// parameter names. A new column has to go into both statements, here and into mapLeitfaden.
class TVisLeitfaden_Write : public TVisOwnedQryUpdate
{
public:
    void SetupParams() override
    {
        const auto &l = Visited<TLeitfaden>();
        Query().ParamAsString(u"OID"_s, l.OIDAsString());
        Query().ParamAsString(u"NAME"_s, l.Name());
        Query().ParamAsInteger(u"KLASSEN"_s, l.Klassen());
        Query().ParamAsString(u"BEMERKUNG"_s, l.Bemerkung());
    }
};

class TVisLeitfaden_Create : public TVisLeitfaden_Write
{
public:
    bool AcceptVisitor() override { return VisitedIs<TLeitfaden>(posCreate); }
    void Init() override { SetSQL(SqlLeitfadenCreate); }
};

class TVisLeitfaden_Update : public TVisLeitfaden_Write
{
public:
    bool AcceptVisitor() override { return VisitedIs<TLeitfaden>(posUpdate); }
    void Init() override { SetSQL(SqlLeitfadenUpdate); }
};

class TVisLeitfaden_Delete : public TVisDeleteUnusedMaster<TLeitfaden>
{
public:
    TVisLeitfaden_Delete()
        : TVisDeleteUnusedMaster("LEITFADEN")
    {
    }
};

class TVisLeitfaden_ReadLayoutSource : public TVisOwnedQrySelect
{
public:
    // Guides in the states posCreate and posUpdate are not accepted: the read replaces name,
    // classes and remark too and would overwrite changes not yet saved.
    bool AcceptVisitor() override { return VisitedIs<TLeitfaden>(posEmpty, posPK, posClean); }
    void Init() override { SetSQL(SqlReadLayoutSource); }
    void SetupParams() override { Query().ParamAsString(u"OID"_s, Visited<TLeitfaden>().OIDAsString()); }
    void MapRowToObject() override
    {
        auto &l = Visited<TLeitfaden>();
        mapLeitfaden(Query(), l);
        l.SetLayoutSourceEncoded(Query().FieldAsString(u"LAYOUTSOURCE"_s));
        // Has to follow the setters, which go through SetDirtyField; set earlier, the state could
        // be turned to changed again by the values just read.
        l.SetObjectState(posClean);
    }
};

class TVisLeitfaden_UpdateLayoutSource : public TVisOwnedQryUpdate
{
public:
    // Takes only a guide in state posUpdate, the same condition as TVisLeitfaden_Update. The
    // statement writes the layout column alone, so changes to the other columns need that visitor
    // as well.
    bool AcceptVisitor() override { return VisitedIs<TLeitfaden>(posUpdate); }
    void Init() override { SetSQL(SqlUpdateLayoutSource); }
    void SetupParams() override
    {
        const auto &l = Visited<TLeitfaden>();
        Query().ParamAsString(u"OID"_s, l.OIDAsString());
        Query().ParamAsString(u"LAYOUTSOURCE"_s, l.GetLayoutSourceEncoded());
    }
};

// Unlike the list read, this carries the layout, so each row is mapped completely.
class TVisLeitfaden_ReadFullReplication : public TVisCustomFullReplication<TLeitfaden>
{
public:
    void Init() override { SetSQL(SqlLeitfadenFullReplication); }

protected:
    void MapRow(TLeitfaden &row) override
    {
        mapLeitfaden(Query(), row);
        row.SetLayoutSourceEncoded(Query().FieldAsString(u"LAYOUTSOURCE"_s));
    }
};

// Both criteria are always bound: marks of another guide or training are never read.
class TVisLeitfadenPunkt_ReadList : public TVisOwnedQrySelect
{
public:
    // Only an empty list is read, so a second run cannot append the same marks again. LeitfadenOID
    // and AusbildungOID must be set on the list before.
    bool AcceptVisitor() override { return VisitedIs<TLeitfadenPunktList>(posEmpty); }
    void Init() override { SetSQL(SqlPunktReadList); }
    void SetupParams() override
    {
        Query().ParamAsString(u"LEITFADEN_OID"_s, List().LeitfadenOID);
        Query().ParamAsString(u"AUSBILDUNG_OID"_s, List().AusbildungOID);
    }
    void MapRowToObject() override
    {
        auto *punkt = new TLeitfadenPunkt;
        // Taken from the list because the query does not return them. Without them a later delete
        // could not find the mark by its training, guide and point.
        punkt->SetLeitfadenOID(List().LeitfadenOID);
        punkt->SetAusbildungOID(List().AusbildungOID);
        punkt->SetLeitfadenPunktOID(Query().FieldAsString(u"LEITFADENPUNKT_OID"_s));
        punkt->SetFahrlehrerOID(Query().FieldAsString(u"FAHRLEHRER_OID"_s));
        punkt->SetDatum(Query().FieldAsDateTime(u"DATUM"_s));
        punkt->OID().AssignFromQuery(u"OID"_s, Query());
        // After all setters, as these mark the object as changed; otherwise a mark just read could
        // be taken for one to be saved.
        punkt->SetObjectState(posClean);
        List().Add(punkt);
        // Needs the point's identifier set above, since the index is ordered by it. If two rows
        // have the same identifier, both are in the list but the index finds the later one.
        List().IndexPunkt(punkt);
    }

private:
    TLeitfadenPunktList &List() const { return Visited<TLeitfadenPunktList>(); }
};

// Binds the three values that identify a mark. SqlPunktStored and SqlPunktDelete both use exactly
// these parameter names; the OID is left to the caller.
void bindPunkt(TFbQuery &q, const TLeitfadenPunkt &p)
{
    q.ParamAsString(u"AUSBILDUNG_OID"_s, p.AusbildungOID());
    q.ParamAsString(u"LEITFADEN_OID"_s, p.LeitfadenOID());
    q.ParamAsString(u"LEITFADENPUNKT_OID"_s, p.LeitfadenPunktOID());
}

// A new mark locks its training until the commit (TVisAusbildungDetailWrite): a point that was
// marked since (at another workstation) is not stored twice; the new mark takes the stored one's
// OID.
class TVisLeitfadenPunkt_Create : public TVisAusbildungDetailWrite<TLeitfadenPunkt>
{
public:
    bool AcceptVisitor() override { return VisitedIs<TLeitfadenPunkt>(posCreate); }
    void Init() override { SetSQL(SqlPunktCreate); }
    void CheckLockedRows() override
    {
        auto &p = Visited<TLeitfadenPunkt>();
        // A query of its own, as Query() belongs to the insert.
        TFbQuery &stored = HelperQuery(QString::fromLatin1(SqlPunktStored));
        bindPunkt(stored, p);
        stored.Open();
        // Empty when no mark is stored for this point yet. The OID and the parts of the key below
        // are trimmed so that padding does not make equal values look different. The key for
        // training A1, guide L1 and point P3 is "A1|L1|P3".
        const QString oid = stored.Eof() ? QString() : stored.FieldAsString(0).trimmed();
        stored.Close();
        // two new marks of the run for one point (an exchange file of an earlier build)
        FNew.TakeOver(p, oid,
            QStringList {
                p.AusbildungOID().trimmed(), p.LeitfadenOID().trimmed(), p.LeitfadenPunktOID().trimmed() }
                .join(u'|'));
    }

    void SetupParams() override
    {
        const auto &p = Visited<TLeitfadenPunkt>();
        Query().ParamAsString(u"OID"_s, p.OIDAsString());
        Query().ParamAsString(u"LEITFADEN_OID"_s, p.LeitfadenOID());
        Query().ParamAsString(u"LEITFADENPUNKT_OID"_s, p.LeitfadenPunktOID());
        Query().ParamAsString(u"AUSBILDUNG_OID"_s, p.AusbildungOID());
        Query().ParamAsString(u"FAHRLEHRER_OID"_s, p.FahrlehrerOID());
        Query().ParamAsDateTime(u"DATUM"_s, p.Datum());
    }

private:
    // Kept as a member so that it outlasts a single mark: the second new mark for one point can
    // only be recognised if the first is still known.
    TNewRowsOnce FNew; // the run's new marks, by training, guide and point
};

class TVisLeitfadenPunkt_Update : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override { return VisitedIs<TLeitfadenPunkt>(posUpdate); }
    void Init() override { SetSQL(SqlPunktUpdate); }
    void SetupParams() override
    {
        const auto &p = Visited<TLeitfadenPunkt>();
        Query().ParamAsString(u"OID"_s, p.OIDAsString());
        Query().ParamAsString(u"FAHRLEHRER_OID"_s, p.FahrlehrerOID());
        Query().ParamAsDateTime(u"DATUM"_s, p.Datum());
    }
};

class TVisLeitfadenPunkt_Delete : public TVisDeleteByOID<TLeitfadenPunkt>
{
public:
    void Init() override { SetSQL(SqlPunktDelete); }
    // The statement has four parameters: the base class binds the OID, bindPunkt the other three.
    // If the mark here has OID X but the stored one for the same point has OID Y, the second half
    // of the condition still removes the row.
    void SetupParams() override
    {
        TVisDeleteByOID::SetupParams();
        bindPunkt(Query(), Visited<TLeitfadenPunkt>());
    }
};

} // namespace

// Has to run before guides or marks are read or saved, since the visitors are found through these
// registrations.
void RegisterLeitfadenVisitors()
{
    RegisterPerObjClass(&TLeitfaden::staticMetaObject);
    RegisterPerObjClass(&TLeitfadenPunkt::staticMetaObject);
    RegisterReadVisitor<TLeitfadenList, TVisLeitfaden_ReadList>();
    // Create and update can both be registered for one class because each accepts a different
    // object state, so a guide is not inserted and updated by the same state.
    RegisterSaveVisitor<TLeitfaden, TVisLeitfaden_Create>();
    RegisterSaveVisitor<TLeitfaden, TVisLeitfaden_Update>();
    RegisterSaveVisitor<TLeitfaden, TVisLeitfaden_Delete>();
    // Found by name, not by class: the text must stay equal to what TLeitfaden::RowReadGroup
    // returns. The same care applies to the name of the layout's update.
    RegisterVisitor<TVisLeitfaden_ReadLayoutSource>(u"ReadLeitfadenLayoutSource"_s);
    RegisterVisitor<TVisLeitfaden_UpdateLayoutSource>(u"UpdateLeitfadenLayoutSource"_s);
    RegisterFullReplicationVisitor<TLeitfaden, TVisLeitfaden_ReadFullReplication>();
    RegisterReadVisitor<TLeitfadenPunktList, TVisLeitfadenPunkt_ReadList>();
    RegisterSaveVisitor<TLeitfadenPunkt, TVisLeitfadenPunkt_Create>();
    RegisterSaveVisitor<TLeitfadenPunkt, TVisLeitfadenPunkt_Update>();
    RegisterSaveVisitor<TLeitfadenPunkt, TVisLeitfadenPunkt_Delete>();
    // Only the guide list is registered as cached; a list of marks depends on its guide and
    // training, so there is no single one to share.
    TdmDataBase::RegisterCachedList<TLeitfadenList>();
}
