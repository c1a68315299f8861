/*
 * Reads the exams of one day, kind and result for active trainings into the completion list, one
 * row per exam. The list supplies the date and kind as filters, so both must be set before Read.
 * Each row carries the OID of its training, not of the exam, which lets MergeClasses recognise
 * several exams of one training. As that keeps the first row, the name order of the query survives
 * the merge.
 */
#include "Models/u_RDOPruefungAusbildungsabschlussSSV.h"

#include "Models/u_PruefungsvorschlagBOM.h"
#include "Models/u_RDOPruefungAusbildungsabschluss.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// The completion date: the last theory lesson for a theory exam, the last practical lesson
// for a practical exam, none for the partial exams.
constexpr auto SqlRDOPruefungAusbildungsabschlussRead
    = "select a.OID, f.VORNAME, f.NACHNAME, f.SPITZNAME, f.GEBURTSDATUM, p.KLASSE, "
      "case p.PRUEFART "
      "when 'T' then (select max(th.DATUM) from THEORIEUNTERRICHT th where th.AUSBILDUNG_OID = a.OID) "
      "when 'P' then (select max(fs.DATUM) from PRAXISFAHRSTUNDE fs where fs.AUSBILDUNG_OID = a.OID) "
      "else NULL end as ABSCHLUSSDATUM "
      "from PRUEFUNGSTERMIN p left outer join AUSBILDUNG a on p.AUSBILDUNG_OID = a.OID "
      "left outer join FAHRSCHUELER f on a.FAHRSCHUELER_OID = f.OID "
      "where (a.AKTIV = :AKTIV) and (p.DATUM = :DATUM) and (p.ERGEBNIS = :ERGEBNIS) and (p.PRUEFART = "
      ":PRUEFART) "
      "order by f.NACHNAME, f.VORNAME, f.GEBURTSDATUM";

class TVisRDOPruefungAusbildungsabschluss_Read : public TVisOwnedQrySelect
{
public:
    // The list must be empty, since rows are only appended here.
    bool AcceptVisitor() override { return VisitedIs<TRDOPruefungAusbildungsabschlussList>(posEmpty); }
    // Despite the outer joins, an exam without a training yields no row: its AKTIV is NULL and
    // fails the comparison.
    void Init() override { SetSQL(SqlRDOPruefungAusbildungsabschlussRead); }
    void SetupParams() override
    {
        const auto &list = Visited<TRDOPruefungAusbildungsabschlussList>();
        Query().ParamAsBoolTF(u"AKTIV"_s, true);
        ParamAsStoredDate(Query(), u"DATUM"_s, list.Datum());
        Query().ParamAsString(u"ERGEBNIS"_s, u"O"_s);
        // The code also decides the completion date, as the query tests the same column: T and P
        // select a last lesson, other codes give NULL.
        Query().ParamAsString(u"PRUEFART"_s, PruefartFilterToCode(list.Pruefart())); // empty: no exam
    }
    void MapRowToObject() override
    {
        const TFbQuery &q = Query();
        auto *row = new TRDOPruefungAusbildungsabschluss;
        row->OID().AssignFromQuery(u"OID"_s, q);
        row->SetFahrschuelerVorname(q.FieldAsString(u"VORNAME"_s));
        row->SetFahrschuelerNachname(q.FieldAsString(u"NACHNAME"_s));
        row->SetFahrschuelerSpitzname(q.FieldAsString(u"SPITZNAME"_s));
        row->SetFahrschuelerGeburtsdatum(q.FieldAsDateTime(u"GEBURTSDATUM"_s));
        row->SetAbschlussdatum(q.FieldAsDateTime(u"ABSCHLUSSDATUM"_s)); // 0 when there is none
        const int klasse = static_cast<int>(q.FieldAsInteger(u"KLASSE"_s));
        row->SetKlasse(static_cast<quint8>(klasse));
        // The row's own class goes into the set at once, so Klassen is right even for a row that
        // is never merged. Klasse stays beside it, because MergeClasses reads that single ordinal
        // from the duplicates.
        row->AddKlasse(klasse);
        row->SetObjectState(posClean);
        Visited<TRDOPruefungAusbildungsabschlussList>().Add(row);
    }
};

} // namespace

// The group name must match the text in the list's Read exactly, as it is written out in both
// places.
void RegisterRDOPruefungAusbildungsabschlussVisitors()
{
    RegisterVisitor<TVisRDOPruefungAusbildungsabschluss_Read>(u"RDOPruefungAusbildungsabschluss_Read"_s);
    RegisterPerObjClass(&TRDOPruefungAusbildungsabschluss::staticMetaObject);
}
