/*
 * Counts the trainings of one student, either all of them or the active ones other than a given
 * training. Both entry points fill a temporary helper and run the same visitor group; whether
 * AusserOID is set decides which statement the visitor uses.
 */
#include "Models/u_HelperFahrschuelerAnzahlAusbildungen.h"

#include "Core/u_Utilities.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto SqlCount
    = "select count(*) as COUNT_RESULT from AUSBILDUNG where (FAHRSCHUELER_OID = :FAHRSCHUELER_OID)";

class TVisHelperFahrschuelerAnzahlAusbildungen : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override
    {
        const auto *h = qobject_cast<const THelperFahrschuelerAnzahlAusbildungen *>(Visited());
        // Without a valid student key no query runs and the helper's count stays as it was.
        return h && IsValidOID(h->FahrschuelerOID());
    }
    void Init() override
    {
        // Both statements must name their result COUNT_RESULT, because MapRowToObject reads either
        // one.
        SetSQL(Visited<THelperFahrschuelerAnzahlAusbildungen>().AusserOID() ? SqlAndereAktiveAusbildungen
                                                                            : SqlCount);
    }
    void SetupParams() override
    {
        const auto &h = Visited<THelperFahrschuelerAnzahlAusbildungen>();
        Query().ParamAsString(u"FAHRSCHUELER_OID"_s, h.FahrschuelerOID());
        // Repeats the condition from Init, since SqlCount has neither of these two parameters.
        if (h.AusserOID()) {
            Query().ParamAsBoolTF(u"AKTIV"_s, true);
            Query().ParamAsString(u"OID"_s, *h.AusserOID());
        }
    }
    void MapRowToObject() override
    {
        auto &h = Visited<THelperFahrschuelerAnzahlAusbildungen>();
        h.SetAnzahl(static_cast<int>(Query().FieldAsInteger(u"COUNT_RESULT"_s)));
        h.SetObjectState(posClean);
    }
};

} // namespace

int THelperFahrschuelerAnzahlAusbildungen::GetAnzahl(const QString &fahrschuelerOID)
{
    THelperFahrschuelerAnzahlAusbildungen helper(fahrschuelerOID);
    ExecuteVisitorGroup(u"FahrschuelerAnzahlAusbildungen"_s, &helper);
    return helper.Anzahl();
}

int THelperFahrschuelerAnzahlAusbildungen::GetAnzahlAndereAktive(
    const QString &fahrschuelerOID, const QString &ausserOID)
{
    THelperFahrschuelerAnzahlAusbildungen helper(fahrschuelerOID);
    // Has to be set before the group runs, because Init already reads it to choose the statement.
    helper.FAusserOID = ausserOID;
    ExecuteVisitorGroup(u"FahrschuelerAnzahlAusbildungen"_s, &helper);
    return helper.Anzahl();
}

void RegisterHelperFahrschuelerAnzahlAusbildungenVisitors()
{
    RegisterVisitor<TVisHelperFahrschuelerAnzahlAusbildungen>(u"FahrschuelerAnzahlAusbildungen"_s);
}
