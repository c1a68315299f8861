/*
 * Counts, for each day in the list's range, the PLANUNG rows of ITEMTYP "F" whose ITEMSTATUS is
 * not "G". The list supplies the range, the two codes are fixed in SetupParams, and each grouped
 * row becomes one list item.
 */
#include "Models/u_ViewPlanFahrstundeOffenSSV.h"

#include "Models/u_ViewPlanFahrstundeOffen.h"
#include "Models/u_VisCustomSSV.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// A day without a matching row is missing from the result rather than counted as 0. A row with a
// null ITEMSTATUS is not counted either, as <> is not true for null. Three "F" rows on one day,
// one of them with status "G", give ANZAHL 2. Without an order by, the order of the days is not
// guaranteed.
constexpr auto SqlViewPlanFahrstundeOffenDatum
    = "select   DATUM,   count(DATUM) as ANZAHL from   PLANUNG where   ((DATUM between :DATUM_VON and"
      " :DATUM_BIS)   and (ITEMSTATUS <> :ITEMSTATUS)   and (ITEMTYP = :ITEMTYP)) group by   DATUM";

class TVisViewPlanFahrstundeOffenDatum_Read
    : public TVisCustomReadList<TViewPlanFahrstundeOffenDatumList, TViewPlanFahrstundeOffenDatum>
{
public:
    void Init() override { SetSQL(SqlViewPlanFahrstundeOffenDatum); }
    void SetupParams() override
    {
        const auto &list = Visited<TViewPlanFahrstundeOffenDatumList>();
        Query().ParamAsDateTime(u"DATUM_VON"_s, list.DatumVon);
        Query().ParamAsDateTime(u"DATUM_BIS"_s, list.DatumBis);
        Query().ParamAsString(u"ITEMSTATUS"_s, u"G"_s);
        Query().ParamAsString(u"ITEMTYP"_s, u"F"_s);
    }

protected:
    void MapRow(TViewPlanFahrstundeOffenDatum &row) override
    {
        row.SetDatum(Query().FieldAsDateTime(u"DATUM"_s));
        row.SetAnzahl(static_cast<int>(Query().FieldAsInteger(u"ANZAHL"_s)));
    }
};

} // namespace

void RegisterViewPlanFahrstundeOffenVisitors()
{
    RegisterPerObjClass(&TViewPlanFahrstundeOffenDatum::staticMetaObject);
    RegisterVisitor<TVisViewPlanFahrstundeOffenDatum_Read>(u"ViewPlanFahrstundeOffenDatum_Read"_s);
}
