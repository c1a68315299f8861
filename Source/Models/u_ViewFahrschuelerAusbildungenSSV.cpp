/*
 * Reads all trainings of one learner into a TViewFahrschuelerAusbildungenList. The learner's OID
 * comes from the list itself, and each result row becomes a clean row object added to that list.
 * There is only a read here, with no visitor to write the rows back.
 */
#include "Models/u_ViewFahrschuelerAusbildungenSSV.h"

#include "Models/u_ViewFahrschuelerAusbildungen.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// AKTIV is selected but not filtered on, which is why passive trainings appear too. Without an
// order by, the order of the rows is up to the database.
constexpr auto SqlViewFahrschuelerAusbildungenRead
    = "select OID, AKTIV, FAHRSCHULE_OID, AUSBILDUNGSART_OID, KLASSENBEANTRAGT, ANMELDEDATUM, "
      "ABSCHLUSSDATUM from AUSBILDUNG where FAHRSCHUELER_OID = :FAHRSCHUELER_OID";

class TVisViewFahrschuelerAusbildungen_Read : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TViewFahrschuelerAusbildungenList>(posEmpty); }
    void Init() override { SetSQL(SqlViewFahrschuelerAusbildungenRead); }
    void SetupParams() override
    {
        Query().ParamAsString(
            u"FAHRSCHUELER_OID"_s, Visited<TViewFahrschuelerAusbildungenList>().FahrschuelerOID());
    }
    void MapRowToObject() override
    {
        const TFbQuery &q = Query();
        auto *row = new TViewFahrschuelerAusbildungen;
        row->OID().AssignFromQuery(u"OID"_s, q);
        row->SetAktiv(q.FieldAsBoolean(u"AKTIV"_s));
        row->SetFahrschuleOID(q.FieldAsString(u"FAHRSCHULE_OID"_s));
        row->SetAusbildungsartOID(q.FieldAsString(u"AUSBILDUNGSART_OID"_s));
        row->SetKlassenBeantragt(static_cast<int>(q.FieldAsInteger(u"KLASSENBEANTRAGT"_s)));
        row->SetAnmeldedatum(q.FieldAsDateTime(u"ANMELDEDATUM"_s));
        row->SetAbschlussdatum(q.FieldAsDateTime(u"ABSCHLUSSDATUM"_s));
        // Marks the row as matching what is stored, once all its fields are filled.
        row->SetObjectState(posClean);
        Visited<TViewFahrschuelerAusbildungenList>().Add(row);
    }
};

} // namespace

void RegisterViewFahrschuelerAusbildungenVisitors()
{
    // The read is registered under this name, so code that runs it has to use exactly the same
    // string.
    RegisterVisitor<TVisViewFahrschuelerAusbildungen_Read>(u"ViewFahrschuelerAusbildungen_Read"_s);
    RegisterPerObjClass(&TViewFahrschuelerAusbildungen::staticMetaObject);
}
