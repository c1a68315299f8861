#include "Models/u_ViewPlanFahrstundeBuchenKladdeSSV.h"

#include "Models/u_Main_PraxisfahrstundeSSV.h"
#include "Models/u_ViewPlanFahrstundeBuchenKladde.h"
#include "Models/u_VisCustomSSV.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// START is a keyword of Firebird: the column is quoted.
constexpr auto SqlViewPlanFahrstundeBuchenKladdeRead
    = "select   OID,   AUSBILDUNG_OID,   FAHRLEHRER_OID,   FAHRZEUG_OID,   FAHRTART,   KLASSE,"
      "   DATUM,   \"START\",   DAUER from   PRAXISFAHRSTUNDE where   (DATUM = :DATUM)"
      "   and (FAHRLEHRER_OID = :FAHRLEHRER_OID)";

// The instructor is always bound: an empty one matches no lesson rather than all.
class TVisViewPlanFahrstundeBuchenKladde_Read
    : public TVisCustomReadList<TViewPlanFahrstundeBuchenKladdeList, TViewPlanFahrstundeBuchenKladde>
{
public:
    void Init() override { SetSQL(SqlViewPlanFahrstundeBuchenKladdeRead); }
    void SetupParams() override
    {
        const auto &list = Visited<TViewPlanFahrstundeBuchenKladdeList>();
        Query().ParamAsDateTime(u"DATUM"_s, list.Datum);
        Query().ParamAsString(u"FAHRLEHRER_OID"_s, list.FahrlehrerOID);
    }

protected:
    void MapRow(TViewPlanFahrstundeBuchenKladde &row) override
    {
        MapPraxisfahrstundeRow(Query(), row);
        row.SetBestand(true); // already recorded in its training
    }
};

} // namespace

void RegisterViewPlanFahrstundeBuchenKladdeVisitors()
{
    RegisterPerObjClass(&TViewPlanFahrstundeBuchenKladde::staticMetaObject);
    RegisterVisitor<TVisViewPlanFahrstundeBuchenKladde_Read>(u"ViewPlanFahrstundeBuchenKladde_Read"_s);
}
