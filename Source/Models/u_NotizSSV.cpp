/*
 * Reads and writes notes in the table NOTIZ, fetching the free text separately from the list. The
 * list read leaves each note in the state posPK with its text marked as not loaded; the detail
 * read accepts that state, adds the text and makes the note clean. The loaded flag also steers
 * saving: an update of a note without its text uses a statement that leaves the column NOTIZTEXT
 * out. Full replication reads the text along with the other columns.
 */
#include "Models/u_NotizSSV.h"

#include "DataModules/dm_DataBase.h"
#include "Models/u_NotizBOM.h"
#include "Models/u_VisCustomSSV.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto SqlReadListBasic
    = "select   OID,   BETREFF,   ERSTELLT_AM,   GEAENDERT_AM, RDB$RECORD_VERSION from   NOTIZ";
constexpr auto SqlReadDetail = "select   NOTIZTEXT, RDB$RECORD_VERSION from   NOTIZ where   OID = :OID";
constexpr auto SqlNotizCreate = "insert into NOTIZ (OID, BETREFF, NOTIZTEXT, ERSTELLT_AM, GEAENDERT_AM) "
                                "values (:OID, :BETREFF, :NOTIZTEXT, :ERSTELLT_AM, :GEAENDERT_AM)";
constexpr auto SqlNotizUpdate
    = "update NOTIZ set BETREFF = :BETREFF, NOTIZTEXT = :NOTIZTEXT, ERSTELLT_AM = :ERSTELLT_AM, "
      "GEAENDERT_AM = :GEAENDERT_AM where OID = :OID";
// A note of the list that was never opened: its stored text stays as it is.
constexpr auto SqlUpdateWithoutText = "update NOTIZ set BETREFF = :BETREFF, ERSTELLT_AM = :ERSTELLT_AM, "
                                      "GEAENDERT_AM = :GEAENDERT_AM where OID = :OID";
constexpr auto SqlNotizDelete = "delete from NOTIZ where   OID = :OID";
constexpr auto SqlNotizFullReplication = "select * from NOTIZ";

// Leaves the text alone, as the list statement does not select it; callers that have it load it
// themselves.
void mapNotizBasic(const TFbQuery &q, TNotiz &n)
{
    n.OID().AssignFromQuery(u"OID"_s, q);
    n.SetBetreff(q.FieldAsString(u"BETREFF"_s));
    n.SetErstelltAm(q.FieldAsDateTime(u"ERSTELLT_AM"_s));
    n.SetGeaendertAm(q.FieldAsDateTime(u"GEAENDERT_AM"_s));
}

class TVisNotiz_ReadListBasic : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TNotizList>(posEmpty); }
    void Init() override { SetSQL(SqlReadListBasic); }
    void MapRowToObject() override
    {
        auto *n = new TNotiz;
        mapNotizBasic(Query(), *n);
        // A new TNotiz counts its text as loaded. Without this call, changing the subject in the
        // list and saving would overwrite the stored text with an empty one.
        n->SetNotiztextUnloaded();
        n->SetObjectState(posPK); // the text is read when the note is opened
        Visited<TNotizList>().Add(n);
    }
};

class TVisNotiz_ReadDetail : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TNotiz>(posPK); }
    void Init() override { SetSQL(SqlReadDetail); }
    void SetupParams() override { Query().ParamAsString(u"OID"_s, Visited<TNotiz>().OIDAsString()); }
    void MapRowToObject() override
    {
        // LoadNotiztext sets the field without SetDirtyField, so reading the text does not count
        // as an edit.
        Visited<TNotiz>().LoadNotiztext(Query().FieldAsString(u"NOTIZTEXT"_s));
        Visited<TNotiz>().SetObjectState(posClean);
    }
};

// Binds the parameters for insert and update alike; the derived visitors choose the statement and
// the state they accept.
class TVisNotiz_Write : public TVisOwnedQryUpdate
{
public:
    void SetupParams() override
    {
        const auto &n = Visited<TNotiz>();
        Query().ParamAsString(u"OID"_s, n.OIDAsString());
        Query().ParamAsString(u"BETREFF"_s, n.Betreff());
        // SqlUpdateWithoutText has no :NOTIZTEXT, so this condition must match the choice made in
        // TVisNotiz_Update. The insert always names the parameter and relies on the flag being
        // true, as the constructor sets it.
        if (n.IsNotiztextLoaded())
            Query().ParamAsString(u"NOTIZTEXT"_s, n.Notiztext());
        Query().ParamAsDateTime(u"ERSTELLT_AM"_s, n.ErstelltAm());
        Query().ParamAsDateTime(u"GEAENDERT_AM"_s, n.GeaendertAm());
    }
};

class TVisNotiz_Create : public TVisNotiz_Write
{
public:
    bool AcceptVisitor() override { return VisitedIs<TNotiz>(posCreate); }
    void Init() override { SetSQL(SqlNotizCreate); }
};

class TVisNotiz_Update : public TVisNotiz_Write
{
public:
    bool AcceptVisitor() override { return VisitedIs<TNotiz>(posUpdate); }
    void Init() override
    {
        SetSQL(Visited<TNotiz>().IsNotiztextLoaded() ? SqlNotizUpdate : SqlUpdateWithoutText);
    }
};

class TVisNotiz_Delete : public TVisDeleteByOID<TNotiz>
{
public:
    void Init() override { SetSQL(SqlNotizDelete); }
};

class TVisNotiz_ReadFullReplication : public TVisCustomFullReplication<TNotiz>
{
public:
    void Init() override { SetSQL(SqlNotizFullReplication); }

protected:
    void MapRow(TNotiz &row) override
    {
        mapNotizBasic(Query(), row);
        // Also marks the text as loaded, so a later update of this note writes it too.
        row.LoadNotiztext(Query().FieldAsString(u"NOTIZTEXT"_s));
    }
};

} // namespace

void RegisterNotizVisitors()
{
    RegisterPerObjClass(&TNotiz::staticMetaObject);
    RegisterReadVisitor<TNotizList, TVisNotiz_ReadListBasic>();
    RegisterReadVisitor<TNotiz, TVisNotiz_ReadDetail>();
    // Create accepts posCreate and Update posUpdate, so at most one of these two acts on a note.
    RegisterSaveVisitor<TNotiz, TVisNotiz_Create>();
    RegisterSaveVisitor<TNotiz, TVisNotiz_Update>();
    RegisterSaveVisitor<TNotiz, TVisNotiz_Delete>();
    RegisterFullReplicationVisitor<TNotiz, TVisNotiz_ReadFullReplication>();
    TdmDataBase::RegisterCachedList<TNotizList>();
}
