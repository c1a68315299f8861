/*
 * Counts the PLANUNG entries of one day per instructor and fills the list with the results. The
 * day is taken from the list being read, so it has to be set before the read runs.
 */
#include "Models/u_ViewPlanFahrlehrerEinteilungenSSV.h"

#include "Models/u_ViewPlanFahrlehrerEinteilungen.h"
#include "Models/u_VisCustomSSV.h"
#include "Platform/Persistence/ClassRegistry.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The grouping gives one row per instructor: three entries for one and one for another give the
// counts 3 and 1. An instructor without entries that day gets no row, not a count of 0.
constexpr auto SqlViewPlanFahrlehrerEinteilungen
    = "select distinct   FAHRLEHRER_OID,   count(*) as ANZAHL from   PLANUNG where   DATUM = :DATUM "
      "group by   FAHRLEHRER_OID";

class TVisViewPlanFahrlehrerEinteilungen_Read
    : public TVisCustomReadList<TViewPlanFahrlehrerEinteilungenList, TViewPlanFahrlehrerEinteilungen>
{
public:
    // without a day there is nothing to count: the list stays empty
    bool AcceptVisitor() override
    {
        // The base check comes first, so the list is touched only once it has been accepted. The
        // fraction is the time of day: 0.5 truncates to 0 and counts as no day, while 45000.5
        // gives 45000 and passes.
        return TVisCustomReadList::AcceptVisitor()
            && std::trunc(Visited<TViewPlanFahrlehrerEinteilungenList>().Datum) != 0;
    }
    void Init() override { SetSQL(SqlViewPlanFahrlehrerEinteilungen); }
    void SetupParams() override
    {
        Query().ParamAsDateTime(u"DATUM"_s, Visited<TViewPlanFahrlehrerEinteilungenList>().Datum);
    }

protected:
    void MapRow(TViewPlanFahrlehrerEinteilungen &row) override
    {
        row.SetFahrlehrerOID(Query().FieldAsString(u"FAHRLEHRER_OID"_s));
        row.SetAnzahl(static_cast<int>(Query().FieldAsInteger(u"ANZAHL"_s)));
    }
};

} // namespace

void RegisterViewPlanFahrlehrerEinteilungenVisitors()
{
    RegisterPerObjClass(&TViewPlanFahrlehrerEinteilungen::staticMetaObject);
    RegisterVisitor<TVisViewPlanFahrlehrerEinteilungen_Read>(u"ViewPlanFahrlehrerEinteilungen_Read"_s);
}
