/*
 * Adds up journal amounts for one training and one counter account. GetSumme puts both keys into a
 * temporary helper, runs the visitor group on it and returns the sum the visitor stored there.
 */
#include "Models/u_HelperAusbildungSummeZahlungen.h"

#include "Core/u_Utilities.h"

using namespace Qt::StringLiterals;

namespace {

// An aggregate without group by returns one row even when no booking matches; SUMME is then null.
constexpr auto SqlSumme = "select sum(BRUTTOBETRAG) as SUMME from JOURNAL "
                          "where (GEGENKONTO_OID = :GEGENKONTO_OID) and (AUSBILDUNG_OID = :AUSBILDUNG_OID)";

class TVisHelperAusbildungSummeZahlungen : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override
    {
        const auto *h = qobject_cast<const THelperAusbildungSummeZahlungen *>(Visited());
        // With an invalid key no query runs, and the helper keeps its initial sum.
        return h && IsValidOID(h->GegenkontoOID()) && IsValidOID(h->AusbildungOID());
    }
    void Init() override { SetSQL(SqlSumme); }
    void SetupParams() override
    {
        const auto &h = Visited<THelperAusbildungSummeZahlungen>();
        Query().ParamAsString(u"GEGENKONTO_OID"_s, h.GegenkontoOID());
        Query().ParamAsString(u"AUSBILDUNG_OID"_s, h.AusbildungOID());
    }
    void MapRowToObject() override
    {
        auto &h = Visited<THelperAusbildungSummeZahlungen>();
        h.SetSumme(Query().FieldAsCurrency(u"SUMME"_s)); // an empty sum reads as 0
        h.SetObjectState(posClean);
    }
};

} // namespace

Currency THelperAusbildungSummeZahlungen::GetSumme(const QString &gegenkontoOID, const QString &ausbildungOID)
{
    THelperAusbildungSummeZahlungen helper(gegenkontoOID, ausbildungOID);
    ExecuteVisitorGroup(u"AusbildungSummeZahlungen"_s, &helper);
    return helper.Summe();
}

void RegisterHelperAusbildungSummeZahlungenVisitors()
{
    // The name must match the one GetSumme executes.
    RegisterVisitor<TVisHelperAusbildungSummeZahlungen>(u"AusbildungSummeZahlungen"_s);
}
