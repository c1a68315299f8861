/*
 * Reads the distinct days on which PLANUNG has rows of ITEMTYP "F" within the list's date range,
 * either for one instructor or across all of them. Init picks the statement, SetupParams binds its
 * parameters, and the base template calls MapRow for each row and appends the new item to the
 * list.
 */
#include "Models/u_ViewPlanFahrstundeBuchenDatumSSV.h"

#include "Core/u_Utilities.h"
#include "Models/u_ViewPlanFahrstundeBuchenDatum.h"
#include "Models/u_VisCustomSSV.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto SqlAll
    = "select distinct   DATUM from   PLANUNG where   ((DATUM between :DATUM_VON and :DATUM_BIS)"
      "   and (ITEMTYP = :ITEMTYP)) order by  DATUM";
constexpr auto SqlOne
    = "select distinct   DATUM from   PLANUNG where   ((DATUM between :DATUM_VON and :DATUM_BIS)"
      "   and (FAHRLEHRER_OID = :FAHRLEHRER_OID)   and (ITEMTYP = :ITEMTYP)) order by  DATUM";

class TVisViewPlanFahrstundeBuchenDatum_Read
    : public TVisCustomReadList<TViewPlanFahrstundeBuchenDatumList, TViewPlanFahrstundeBuchenDatum>
{
public:
    // A null FahrlehrerOID means no instructor condition, not "no days found".
    void Init() override { SetSQL(IsNullOID(List().FahrlehrerOID) ? SqlAll : SqlOne); }
    void SetupParams() override
    {
        Query().ParamAsDateTime(u"DATUM_VON"_s, List().DatumVon);
        Query().ParamAsDateTime(u"DATUM_BIS"_s, List().DatumBis);
        Query().ParamAsString(u"ITEMTYP"_s, u"F"_s);
        // SqlAll has no FAHRLEHRER_OID parameter, so this test must stay the same as the one in
        // Init.
        if (!IsNullOID(List().FahrlehrerOID))
            Query().ParamAsString(u"FAHRLEHRER_OID"_s, List().FahrlehrerOID);
    }

protected:
    void MapRow(TViewPlanFahrstundeBuchenDatum &row) override
    {
        row.SetDatum(Query().FieldAsDateTime(u"DATUM"_s));
    }

private:
    const TViewPlanFahrstundeBuchenDatumList &List() const
    {
        return Visited<TViewPlanFahrstundeBuchenDatumList>();
    }
};

} // namespace

void RegisterViewPlanFahrstundeBuchenDatumVisitors()
{
    RegisterPerObjClass(&TViewPlanFahrstundeBuchenDatum::staticMetaObject);
    RegisterVisitor<TVisViewPlanFahrstundeBuchenDatum_Read>(u"ViewPlanFahrstundeBuchenDatum_Read"_s);
}
