/*
 * Loads the open exams of one day into a TRDOPruefungsvorschlagList. The registered visitor
 * accepts the list in state posEmpty, binds its Datum, and turns each result row into a new
 * TRDOPruefungsvorschlag that it adds to the list. One exam gives one row here; joining the exams
 * of a training is left to the list's MergeDuplicates.
 */
#include "Models/u_RDOPruefungsvorschlagSSV.h"

#include "Models/u_AusbildungKlassen.h"
#include "Models/u_RDOPruefungsvorschlag.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// The condition on a.AKTIV also drops exams without a training, since the outer join gives them
// NULL there. The class is not in the sort order, so rows of one training and class need not be
// neighbours.
constexpr auto SqlRDOPruefungsvorschlagRead
    = "select a.OID, f.VORNAME, f.NACHNAME, f.SPITZNAME, f.GEBURTSDATUM, p.KLASSE, p.PRUEFART, p.ERGEBNIS, "
      "p.BEMERKUNG from PRUEFUNGSTERMIN p left outer join AUSBILDUNG a on p.AUSBILDUNG_OID = a.OID "
      "left outer join FAHRSCHUELER f on a.FAHRSCHUELER_OID = f.OID "
      "where (a.AKTIV = :AKTIV) and (p.DATUM = :DATUM) and (p.ERGEBNIS = :ERGEBNIS) "
      "order by f.NACHNAME, f.VORNAME, f.GEBURTSDATUM";

class TVisRDOPruefungsvorschlag_Read : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TRDOPruefungsvorschlagList>(posEmpty); }
    void Init() override { SetSQL(SqlRDOPruefungsvorschlagRead); }
    void SetupParams() override
    {
        Query().ParamAsBoolTF(u"AKTIV"_s, true);
        ParamAsStoredDate(Query(), u"DATUM"_s, Visited<TRDOPruefungsvorschlagList>().Datum());
        Query().ParamAsString(u"ERGEBNIS"_s, u"O"_s);
    }
    void MapRowToObject() override
    {
        const TFbQuery &q = Query();
        auto *row = new TRDOPruefungsvorschlag;
        row->OID().AssignFromQuery(u"OID"_s, q);
        row->SetFahrschuelerVorname(q.FieldAsString(u"VORNAME"_s));
        row->SetFahrschuelerNachname(q.FieldAsString(u"NACHNAME"_s));
        row->SetFahrschuelerSpitzname(q.FieldAsString(u"SPITZNAME"_s));
        row->SetFahrschuelerGeburtsdatum(q.FieldAsDateTime(u"GEBURTSDATUM"_s));
        row->SetKlasse(AusbildungKlassen::GetKlasseName(static_cast<int>(q.FieldAsInteger(u"KLASSE"_s))));
        const QString pruefart = q.FieldAsString(u"PRUEFART"_s);
        // One code letter sets at most one flag: T marks a theory exam, and an unknown letter
        // leaves all five false.
        row->SetIsTheoriepruefung(pruefart == u"T"_s);
        row->SetIsPraxispruefung(pruefart == u"P"_s);
        row->SetIsTeilpruefungPF(pruefart == u"F"_s);
        row->SetIsTeilpruefungAH(pruefart == u"A"_s);
        row->SetIsTeilpruefungVT(pruefart == u"V"_s);
        row->SetErgebnis(q.FieldAsString(u"ERGEBNIS"_s));
        row->SetBemerkung(q.FieldAsString(u"BEMERKUNG"_s));
        row->SetObjectState(posClean);
        Visited<TRDOPruefungsvorschlagList>().Add(row);
    }
};

} // namespace

void RegisterRDOPruefungsvorschlagVisitors()
{
    // The group name must match the one that TRDOPruefungsvorschlagList::Read passes on.
    RegisterVisitor<TVisRDOPruefungsvorschlag_Read>(u"RDOPruefungsvorschlag_Read"_s);
    RegisterPerObjClass(&TRDOPruefungsvorschlag::staticMetaObject);
}
