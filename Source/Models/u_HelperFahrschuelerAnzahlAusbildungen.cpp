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
        return h && IsValidOID(h->FahrschuelerOID());
    }
    void Init() override { SetSQL(SqlCount); }
    void SetupParams() override
    {
        Query().ParamAsString(
            u"FAHRSCHUELER_OID"_s, Visited<THelperFahrschuelerAnzahlAusbildungen>().FahrschuelerOID());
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

void RegisterHelperFahrschuelerAnzahlAusbildungenVisitors()
{
    RegisterVisitor<TVisHelperFahrschuelerAnzahlAusbildungen>(u"FahrschuelerAnzahlAusbildungen"_s);
}
