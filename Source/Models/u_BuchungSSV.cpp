/*
 * Moves bookings between table JOURNAL and TBuchung objects. Two list reads share one row mapping,
 * by client and calendar year or by counter-account. Create and update share the parameter binding
 * and the locks on the training and learner rows that a booking comes to name. In the group run by
 * SaveWithRechnung, a new booking of an invoice is also compared with the stored invoice items,
 * and a differing amount stops the run with ERecordChanged.
 */
#include "Models/u_BuchungSSV.h"

#include "DataModules/dm_DataBase.h"
#include "Models/u_BuchungBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// The year is compared with the year part of BELEGDATUM, so 2024 brings 1 January to 31 December
// 2024. A row without a date is not read, since its year is null.
constexpr auto SqlBuchungReadList
    = "select OID, MANDANT_OID, BUCHKONTO_OID, GEGENKONTO_OID, AUSBILDUNG_OID, RECHNUNG_OID, BELEGDATUM, "
      "BUCHUNGSKREIS, BUCHUNGSNUMMER, BUCHUNGSTEXT, BRUTTOBETRAG, NETTOBETRAG, STEUERSATZ, "
      "RDB$RECORD_VERSION from JOURNAL "
      "where (extract(YEAR from BELEGDATUM) = :BUCHUNGSJAHR) and (MANDANT_OID = :MANDANT_OID)";
// Has to select the same columns as the read by year, because both go through mapBuchungColumns.
constexpr auto SqlReadGegenkonto
    = "select OID, MANDANT_OID, BUCHKONTO_OID, GEGENKONTO_OID, AUSBILDUNG_OID, RECHNUNG_OID, BELEGDATUM, "
      "BUCHUNGSKREIS, BUCHUNGSNUMMER, BUCHUNGSTEXT, BRUTTOBETRAG, NETTOBETRAG, STEUERSATZ, "
      "RDB$RECORD_VERSION from JOURNAL "
      "where GEGENKONTO_OID = :GEGENKONTO_OID";
constexpr auto SqlBuchungCreate
    = "insert into JOURNAL (OID, MANDANT_OID, BUCHKONTO_OID, GEGENKONTO_OID, AUSBILDUNG_OID, RECHNUNG_OID, "
      "BELEGDATUM, BUCHUNGSKREIS, BUCHUNGSNUMMER, BUCHUNGSTEXT, BRUTTOBETRAG, NETTOBETRAG, STEUERSATZ) "
      "values (:OID, :MANDANT_OID, :BUCHKONTO_OID, :GEGENKONTO_OID, :AUSBILDUNG_OID, :RECHNUNG_OID, "
      ":BELEGDATUM, :BUCHUNGSKREIS, :BUCHUNGSNUMMER, :BUCHUNGSTEXT, :BRUTTOBETRAG, :NETTOBETRAG, "
      ":STEUERSATZ)";
constexpr auto SqlBuchungUpdate
    = "update JOURNAL set MANDANT_OID = :MANDANT_OID, BUCHKONTO_OID = :BUCHKONTO_OID, "
      "GEGENKONTO_OID = :GEGENKONTO_OID, AUSBILDUNG_OID = :AUSBILDUNG_OID, RECHNUNG_OID = :RECHNUNG_OID, "
      "BELEGDATUM = :BELEGDATUM, BUCHUNGSKREIS = :BUCHUNGSKREIS, BUCHUNGSNUMMER = :BUCHUNGSNUMMER, "
      "BUCHUNGSTEXT = :BUCHUNGSTEXT, BRUTTOBETRAG = :BRUTTOBETRAG, NETTOBETRAG = :NETTOBETRAG, "
      "STEUERSATZ = :STEUERSATZ where OID = :OID";
constexpr auto SqlBuchungDelete = "delete from JOURNAL where OID = :OID";
constexpr auto SqlBuchungFullReplication = "select * from JOURNAL";
// The order of the two columns matters: the amount check fetches them by position, 0 for BETRAG
// and 1 for STEUERSATZ.
constexpr auto SqlRechnungPosten = "select BETRAG, STEUERSATZ from KOSTENPOSTEN where RECHNUNG_OID = :OID";

void mapBuchungColumns(const TFbQuery &q, TBuchung &b)
{
    b.OID().AssignFromQuery(u"OID"_s, q);
    b.SetMandantOID(q.FieldAsString(u"MANDANT_OID"_s));
    b.SetBuchkontoOID(q.FieldAsString(u"BUCHKONTO_OID"_s));
    b.SetGegenkontoOID(q.FieldAsString(u"GEGENKONTO_OID"_s));
    b.SetAusbildungOID(q.FieldAsString(u"AUSBILDUNG_OID"_s));
    b.SetRechnungOID(q.FieldAsString(u"RECHNUNG_OID"_s));
    b.SetBelegdatum(q.FieldAsDateTime(u"BELEGDATUM"_s));
    b.SetBuchungskreis(q.FieldAsString(u"BUCHUNGSKREIS"_s));
    b.SetBuchungsnummer(static_cast<int>(q.FieldAsInteger(u"BUCHUNGSNUMMER"_s)));
    b.SetBuchungstext(q.FieldAsString(u"BUCHUNGSTEXT"_s));
    b.SetBruttobetrag(q.FieldAsCurrency(u"BRUTTOBETRAG"_s));
    b.SetNettobetrag(q.FieldAsCurrency(u"NETTOBETRAG"_s));
    b.SetSteuersatz(q.FieldAsFloat(u"STEUERSATZ"_s));
}

// Binds every parameter of both the insert and the update; a column added to one statement has to
// be added to the other and here.
void bindBuchungColumns(TFbQuery &q, const TBuchung &b)
{
    q.ParamAsString(u"OID"_s, b.OIDAsString());
    q.ParamAsString(u"MANDANT_OID"_s, b.MandantOID());
    q.ParamAsString(u"BUCHKONTO_OID"_s, b.BuchkontoOID());
    q.ParamAsString(u"GEGENKONTO_OID"_s, b.GegenkontoOID());
    q.ParamAsString(u"AUSBILDUNG_OID"_s, b.AusbildungOID());
    q.ParamAsString(u"RECHNUNG_OID"_s, b.RechnungOID());
    q.ParamAsDateTime(u"BELEGDATUM"_s, b.Belegdatum());
    q.ParamAsString(u"BUCHUNGSKREIS"_s, b.Buchungskreis());
    q.ParamAsInteger(u"BUCHUNGSNUMMER"_s, b.Buchungsnummer());
    q.ParamAsString(u"BUCHUNGSTEXT"_s, b.Buchungstext());
    q.ParamAsCurrency(u"BRUTTOBETRAG"_s, b.Bruttobetrag());
    q.ParamAsCurrency(u"NETTOBETRAG"_s, b.Nettobetrag());
    q.ParamAsFloat(u"STEUERSATZ"_s, b.Steuersatz());
}

class TVisBuchung_ReadList : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TBuchungList>(posEmpty); }
    void Init() override { SetSQL(SqlBuchungReadList); }
    void SetupParams() override
    {
        const auto &list = Visited<TBuchungList>();
        // The criteria are public fields of the list, so the caller sets them before the read.
        Query().ParamAsString(u"MANDANT_OID"_s, list.MandantOID);
        Query().ParamAsInteger(u"BUCHUNGSJAHR"_s, list.Buchungsjahr);
    }
    void MapRowToObject() override
    {
        auto *b = new TBuchung;
        mapBuchungColumns(Query(), *b);
        // Set last, since the setters used by the mapping go through SetDirtyField and can mark
        // the booking as changed.
        b->SetObjectState(posClean);
        Visited<TBuchungList>().Add(b);
    }
};

// Inherits the acceptance test and the row mapping and changes only the statement and its
// parameters. SetupParams does not call the base version, because this statement has no parameter
// for client or year.
class TVisBuchung_ReadGegenkonto : public TVisBuchung_ReadList
{
public:
    void Init() override { SetSQL(SqlReadGegenkonto); }
    void SetupParams() override
    {
        Query().ParamAsString(u"GEGENKONTO_OID"_s, Visited<TBuchungList>().GegenkontoOID);
    }
};

// A booking holds the training it names and the learner whose account it names until its
// commit, as a detail of the training does: the delete of either, decided on the bookings it
// was shown, waits for the save and then counts the booking; a save after such a delete finds
// the training or the account gone (the keys refuse it). An account of another kind names no
// learner's row, and nothing is held for it.
template <TPerObjectState State> class TVisBuchung_Write : public TVisWriteOf<TBuchung>
{
public:
    // The state chooses the statement: posCreate inserts, the other instance updates. Both bind
    // the same columns.
    TVisBuchung_Write()
        : TVisWriteOf(State, State == posCreate ? SqlBuchungCreate : SqlBuchungUpdate, bindBuchungColumns)
    {
    }
    // Locks only rows the booking newly points to. An update that changes just the text locks
    // nothing; one that moves the booking from training A to training B locks B and not A.
    void RequestRowLocks() override
    {
        const TBuchung &b = Visited<TBuchung>();
        if (named(u"AUSBILDUNG_OID"_s, b.AusbildungOID()))
            LockParentRow(u"AUSBILDUNG"_s, b.AusbildungOID());
        if (named(u"GEGENKONTO_OID"_s, b.GegenkontoOID()))
            LockParentRow(u"FAHRSCHUELER"_s, b.GegenkontoOID());
    }

private:
    /// The booking comes to name value in column: a new booking, or a changed one whose
    /// stored row names another.
    bool named(const QString &column, const QString &value)
    {
        // A blank value names no row, so there is nothing to lock, even when the update takes a
        // former reference away.
        if (value.trimmed().isEmpty())
            return false;
        // A new booking has no stored row to compare with, so any value it names is new.
        if (State == posCreate)
            return true;
        // The column name is put into the SQL text itself, since a column cannot be a parameter.
        // Pass only fixed column names, as both callers do; the OID stays a parameter.
        TFbQuery &stored = HelperQuery(u"select %1 from JOURNAL where OID = :OID"_s.arg(column));
        // Compared with the value in the database and not with one remembered by the object, so
        // the answer fits the row as it is stored now.
        return StoredValueOf(stored, Visited<TBuchung>().OIDAsString()) != value.trimmed();
    }
};
class TVisBuchung_Create : public TVisBuchung_Write<posCreate>
{
};
class TVisBuchung_Update : public TVisBuchung_Write<posUpdate>
{
};

class TVisBuchung_Delete : public TVisDeleteByOID<TBuchung>
{
public:
    void Init() override { SetSQL(SqlBuchungDelete); }
};

// A new booking of an invoice books the amount the invoice holds as the booking is stored. An
// item put on, changed on or taken off the invoice holds the invoice's training until its
// commit (TVisKostenposten_Create), and so does the booking (TVisBuchung_Write): the items read
// here are the stored ones, and a booking made from an amount shown earlier is refused.
class TVisBuchung_RechnungsbetragPruefen : public TtiPerObjVisitor
{
public:
    // The group also visits the invoice in the batch; the cast to TBuchung leaves it out. Updated
    // bookings pass unchecked, and so do new ones without an invoice.
    bool AcceptVisitor() override
    {
        const auto *b = qobject_cast<const TBuchung *>(Visited());
        return b && b->ObjectState() == posCreate && !b->RechnungOID().trimmed().isEmpty();
    }
    // Writes nothing; the whole work of this visitor is the check in CheckLockedRows.
    void Execute(TPerObjAbs *) override { }
    void CheckLockedRows() override
    {
        const auto &b = Visited<TBuchung>();
        TFbQuery &posten = HelperQuery(QString::fromLatin1(SqlRechnungPosten));
        posten.ParamAsString(u"OID"_s, b.RechnungOID());
        posten.Open();
        // All items are gathered first, because the totals are computed from the complete set of
        // amounts with their tax rates.
        QList<std::pair<Currency, double>> gespeichert;
        for (; !posten.Eof(); posten.Next())
            gespeichert.append({ posten.FieldAsCurrency(0), posten.FieldAsFloat(1) });
        posten.Close();
        // Uses the invoice's own calculation, so the comparison below does not depend on a second
        // way of adding up or rounding.
        const auto [brutto, netto] = TRechnung::Betraege(gespeichert);
        // One differing amount is enough. With a gross of 119.00 on both sides, a net of 100.00
        // against 110.00 is still refused. The exception leaves through ExecuteVisitorGroup, and
        // SaveWithRechnung then restores both object states.
        if (brutto != b.Bruttobetrag() || netto != b.Nettobetrag())
            throw ERecordChanged(
                u"Die Rechnung wurde inzwischen an einem anderen Arbeitsplatz geändert: ihr Betrag ist "
                u"jetzt %1, verbucht werden sollten %2.\r\nDie Rechnung wurde nicht verbucht."_s.arg(
                    FormatMoney(brutto), FormatMoney(b.Bruttobetrag())));
    }
};

// Reuses the mapping of the list reads, so a new column reaches replication as soon as it is
// mapped there.
class TVisBuchung_ReadFullReplication : public TVisFullReplicationOf<TBuchung>
{
public:
    void Init() override { SetSQL(SqlBuchungFullReplication); }

protected:
    void MapRow(const TFbQuery &query, TBuchung &obj) override { mapBuchungColumns(query, obj); }
};

} // namespace

void RegisterBuchungVisitors()
{
    RegisterReadVisitor<TBuchungList, TVisBuchung_ReadList>();
    // This read has a group name of its own and is not run by the list's Read; a caller has to run
    // the group by name with GegenkontoOID set.
    RegisterVisitor<TVisBuchung_ReadGegenkonto>(u"READ_GEGENKONTO"_s);
    RegisterSaveVisitor<TBuchung, TVisBuchung_Create>();
    RegisterSaveVisitor<TBuchung, TVisBuchung_Update>();
    RegisterSaveVisitor<TBuchung, TVisBuchung_Delete>();
    // The amount check is registered for the invoice group and not for the save group above, so a
    // plain Save does not go through it here.
    RegisterVisitor<TVisBuchung_RechnungsbetragPruefen>(BuchungMitRechnungGroup);
    // The three writers are registered a second time because SaveWithRechnung runs this group
    // alone and not the booking's own save group. A new save visitor for bookings has to be added
    // in both places.
    RegisterVisitor<TVisBuchung_Create>(BuchungMitRechnungGroup);
    RegisterVisitor<TVisBuchung_Update>(BuchungMitRechnungGroup);
    RegisterVisitor<TVisBuchung_Delete>(BuchungMitRechnungGroup);
    RegisterFullReplicationVisitor<TBuchung, TVisBuchung_ReadFullReplication>();
    RegisterPerObjClass(&TBuchung::staticMetaObject);
    TdmDataBase::RegisterCachedList<TBuchungList>();
}
