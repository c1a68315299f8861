/*
 * Stores, reads and deletes exam rows in PRUEFUNGSTERMIN through visitors, each of which pairs one
 * SQL text with the object state it accepts. Insert and update share one parameter binding, and
 * the list read and the full replication share one row mapping. The two writes exist in a plain
 * form and in a form wrapped by a template, which locks the training and counts competing exams.
 * The registration at the end decides which form runs: the plain one in an ordinary save, the
 * wrapped one where an exam is saved together with its cost items.
 */
#include "Models/u_Main_PruefungsterminSSV.h"

#include "Models/u_MainBOM.h"
#include "Models/u_Main_KostenpostenSSV.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto SqlPruefungsterminReadList
    = "select OID, AUSBILDUNG_OID, FAHRPRUEFER_OID, DATUM, KLASSE, PRUEFART, ERGEBNIS, "
      "FEHLERZAHL, BEMERKUNG, RDB$RECORD_VERSION from PRUEFUNGSTERMIN where AUSBILDUNG_OID = :AUSBILDUNG_OID "
      "order by DATUM";
constexpr auto SqlPruefungsterminCreate
    = "insert into PRUEFUNGSTERMIN (OID, AUSBILDUNG_OID, FAHRPRUEFER_OID, DATUM, KLASSE, "
      "PRUEFART, ERGEBNIS, FEHLERZAHL, BEMERKUNG) values (:OID, :AUSBILDUNG_OID, "
      ":FAHRPRUEFER_OID, :DATUM, :KLASSE, :PRUEFART, :ERGEBNIS, :FEHLERZAHL, :BEMERKUNG)";
// The parameter names are the same as in the insert, because one SetupParams binds both texts. A
// new column has to go into both, into that binding and into mapPruefungsterminRow.
constexpr auto SqlPruefungsterminUpdate
    = "update PRUEFUNGSTERMIN set AUSBILDUNG_OID = :AUSBILDUNG_OID, "
      "FAHRPRUEFER_OID = :FAHRPRUEFER_OID, DATUM = :DATUM, KLASSE = :KLASSE, "
      "PRUEFART = :PRUEFART, ERGEBNIS = :ERGEBNIS, FEHLERZAHL = :FEHLERZAHL, "
      "BEMERKUNG = :BEMERKUNG where OID = :OID";
constexpr auto SqlPruefungsterminDelete = "delete from PRUEFUNGSTERMIN where OID = :OID";
constexpr auto SqlPruefungsterminStored
    = "select AUSBILDUNG_OID, KLASSE, PRUEFART, ERGEBNIS from PRUEFUNGSTERMIN where OID = :OID";
// The row's own OID is left out, so an exam changed from open to passed does not count itself as
// its rival. The two result letters repeat those in zaehlt and have to change together with them.
constexpr auto SqlPruefungAngemeldet
    = "select count(*) from PRUEFUNGSTERMIN where AUSBILDUNG_OID = :AUSBILDUNG_OID and KLASSE = :KLASSE "
      "and PRUEFART = :PRUEFART and ERGEBNIS in ('B', 'O') and OID <> :OID";
// The star leaves out RDB$RECORD_VERSION, which Firebird returns only when it is named. The
// mapping finds columns by name, so their order does not matter.
constexpr auto SqlPruefungsterminReadFullReplication = "select * from PRUEFUNGSTERMIN";

void mapPruefungsterminRow(const TFbQuery &q, TPruefungstermin &p)
{
    p.OID().AssignFromQuery(u"OID"_s, q);
    p.SetAusbildungOID(q.FieldAsString(u"AUSBILDUNG_OID"_s));
    p.SetFahrprueferOID(q.FieldAsString(u"FAHRPRUEFER_OID"_s));
    p.SetDatum(q.FieldAsDateTime(u"DATUM"_s));
    p.SetKlasse(static_cast<int>(q.FieldAsInteger(u"KLASSE"_s)));
    p.SetPruefart(q.FieldAsString(u"PRUEFART"_s));
    p.SetErgebnis(q.FieldAsString(u"ERGEBNIS"_s));
    p.SetFehlerzahl(static_cast<int>(q.FieldAsInteger(u"FEHLERZAHL"_s)));
    p.SetBemerkung(q.FieldAsString(u"BEMERKUNG"_s));
    // Set last, so that the object ends clean whatever the setters before it did to its state.
    p.SetObjectState(posClean);
}

class TVisPruefungstermin_ReadList : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TPruefungsterminList>(posEmpty); }
    void Init() override { SetSQL(SqlPruefungsterminReadList); }
    void SetupParams() override
    {
        Query().ParamAsString(u"AUSBILDUNG_OID"_s, Visited<TPruefungsterminList>().ListOID());
    }
    void MapRowToObject() override
    {
        // The exam is filled completely before the list receives it.
        auto *p = new TPruefungstermin;
        mapPruefungsterminRow(Query(), *p);
        Visited<TPruefungsterminList>().Add(p);
    }
};

class TVisPruefungstermin_Create : public TVisAusbildungDetailWrite<TPruefungstermin>
{
public:
    bool AcceptVisitor() override { return VisitedIs<TPruefungstermin>(posCreate); }
    void Init() override { SetSQL(SqlPruefungsterminCreate); }
    void SetupParams() override
    {
        const auto &p = Visited<TPruefungstermin>();
        TFbQuery &q = Query();
        q.ParamAsString(u"OID"_s, p.OIDAsString());
        q.ParamAsString(u"AUSBILDUNG_OID"_s, p.AusbildungOID());
        q.ParamAsString(u"FAHRPRUEFER_OID"_s, p.FahrprueferOID());
        ParamAsStoredDate(q, u"DATUM"_s, p.Datum());
        q.ParamAsInteger(u"KLASSE"_s, p.Klasse());
        q.ParamAsString(u"PRUEFART"_s, p.Pruefart());
        q.ParamAsString(u"ERGEBNIS"_s, p.Ergebnis());
        q.ParamAsInteger(u"FEHLERZAHL"_s, p.Fehlerzahl());
        q.ParamAsString(u"BEMERKUNG"_s, p.Bemerkung());
    }
};

// SetupParams is inherited unchanged; here the bound OID selects the row instead of naming a new
// one.
class TVisPruefungstermin_Update : public TVisPruefungstermin_Create
{
public:
    bool AcceptVisitor() override { return VisitedIs<TPruefungstermin>(posUpdate); }
    void Init() override { SetSQL(SqlPruefungsterminUpdate); }
};

// A passed or open exam registers the learner for its class and kind.
bool zaehlt(const QString &ergebnis)
{
    return ergebnis == u"B"_s || ergebnis == u"O"_s;
}

// The exam dialog's duplicate rule is decided again where exams are registered with their fees,
// on the rows stored, those of other workstations included: an exam that comes to register the
// learner (new, or changed to a passed or open result, another training, class or kind) is
// refused while the training has another passed or open exam of its class and kind. Such an exam
// locks its training first, as a new row of a training does: of two saves that would register the
// learner twice, the later waits for the earlier and then reads its row, as the saving transaction
// reads committed rows.
template <class Write> class TVisPruefungstermin_Angemeldet : public Write
{
public:
    void RequestRowLocks() override
    {
        // The wrapped write takes its own locks first; the training's lock comes on top, and only
        // for an exam that comes to register the learner.
        Write::RequestRowLocks();
        if (meldetAn())
            this->LockParentRow(u"AUSBILDUNG"_s, this->template Visited<TPruefungstermin>().AusbildungOID());
    }
    void CheckLockedRows() override
    {
        // Asked again rather than remembered, since the stored row may have changed while this
        // save waited for the lock. A save that only corrects a remark or the error count leaves
        // here and is not refused.
        if (!meldetAn())
            return;
        const auto &p = this->template Visited<TPruefungstermin>();
        TFbQuery &q = this->HelperQuery(QString::fromLatin1(SqlPruefungAngemeldet));
        q.ParamAsString(u"AUSBILDUNG_OID"_s, p.AusbildungOID());
        q.ParamAsInteger(u"KLASSE"_s, p.Klasse());
        q.ParamAsString(u"PRUEFART"_s, p.Pruefart());
        q.ParamAsString(u"OID"_s, p.OIDAsString());
        q.Open();
        // A count without grouping returns exactly one row, 0 when nothing matches, so no Eof test
        // is needed.
        const qint64 others = q.FieldAsInteger(0);
        q.Close();
        if (others > 0)
            throw Exception(QString::fromUtf16(PruefungSchonAngemeldetMessage), u"TPruefungstermin_Save"_s);
    }

private:
    // Whether the written exam registers the learner where its stored row did not.
    bool meldetAn()
    {
        const auto &p = this->template Visited<TPruefungstermin>();
        if (!zaehlt(p.Ergebnis()))
            return false;
        // A new exam has no stored row to compare with, so its passed or open result alone
        // decides.
        if (p.ObjectState() != posUpdate)
            return true;
        TFbQuery &stored = this->HelperQuery(QString::fromLatin1(SqlPruefungsterminStored));
        stored.ParamAsString(u"OID"_s, p.OIDAsString());
        stored.Open();
        // With a stored open exam now passed in the same training, class and kind, alike is true
        // and nothing is checked. If its class changes from 1 to 2, alike is false and the exam is
        // checked like a new one. A row that no longer exists also gives false. OIDs are compared
        // trimmed, so blank padding does not look like a change.
        const bool alike = !stored.Eof()
            && stored.FieldAsString(u"AUSBILDUNG_OID"_s).trimmed() == p.AusbildungOID().trimmed()
            && stored.FieldAsInteger(u"KLASSE"_s) == p.Klasse()
            && stored.FieldAsString(u"PRUEFART"_s) == p.Pruefart()
            && zaehlt(stored.FieldAsString(u"ERGEBNIS"_s));
        stored.Close();
        return !alike;
    }
};

class TVisPruefungstermin_CreateAngemeldet : public TVisPruefungstermin_Angemeldet<TVisPruefungstermin_Create>
{
};

class TVisPruefungstermin_UpdateAngemeldet : public TVisPruefungstermin_Angemeldet<TVisPruefungstermin_Update>
{
};

// Needs no duplicate check, as removing an exam cannot leave a training with one more.
class TVisPruefungstermin_Delete : public TVisDeleteByOID<TPruefungstermin>
{
public:
    void Init() override { SetSQL(SqlPruefungsterminDelete); }
};

class TVisPruefungstermin_ReadFullReplication : public TVisFullReplicationOf<TPruefungstermin>
{
public:
    void Init() override { SetSQL(SqlPruefungsterminReadFullReplication); }

protected:
    void MapRow(const TFbQuery &query, TPruefungstermin &obj) override { mapPruefungsterminRow(query, obj); }
};

} // namespace

void RegisterPruefungsterminVisitors()
{
    RegisterReadVisitor<TPruefungsterminList, TVisPruefungstermin_ReadList>();
    // The unwrapped writes: an exam saved through these takes no part in the count of competing
    // exams.
    RegisterSaveVisitor<TPruefungstermin, TVisPruefungstermin_Create>();
    RegisterSaveVisitor<TPruefungstermin, TVisPruefungstermin_Update>();
    RegisterSaveVisitor<TPruefungstermin, TVisPruefungstermin_Delete>();
    RegisterFullReplicationVisitor<TPruefungstermin, TVisPruefungstermin_ReadFullReplication>();
    // Lets the delete of a training remove its exams in the same run.
    RegisterVisitor<TVisPruefungstermin_Delete>(u"TAusbildung_DeleteWithDetails"_s);
    // an exam and its fee in one run
    RegisterVisitor<TVisPruefungstermin_CreateAngemeldet>(u"TPruefungstermin_SaveWithKostenposten"_s);
    RegisterVisitor<TVisPruefungstermin_UpdateAngemeldet>(u"TPruefungstermin_SaveWithKostenposten"_s);
    // The delete belongs to this group too, so an exam can go in the same run that writes its cost
    // items.
    RegisterVisitor<TVisPruefungstermin_Delete>(u"TPruefungstermin_SaveWithKostenposten"_s);
    RegisterKostenpostenSaveVisitors(u"TPruefungstermin_SaveWithKostenposten"_s);
    RegisterPerObjClass(&TPruefungstermin::staticMetaObject);
}
