/*
 * Counts the planned practical lessons of one day per instructor, together with those still open.
 * The list being read supplies the day and, optionally, one instructor; that choice picks one of
 * two statements, which return the same columns and so share one row mapping.
 */
#include "Models/u_ViewPlanFahrlehrerFahrstundenSSV.h"

#include "Core/u_Utilities.h"
#include "Models/u_ViewPlanFahrlehrerFahrstunden.h"
#include "Models/u_VisCustomSSV.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// The case turns each entry into 1 or 0, so the sum counts the open ones: with two entries of
// status "O" and one of another status, ANZAHL is 3 and OFFEN is 2.
constexpr auto SqlAll = "select distinct   FAHRLEHRER_OID,   count(*) as ANZAHL,   sum(case ITEMSTATUS     "
                        "when :STATUS_OFFEN then 1"
                        "     else 0   end) as OFFEN from   PLANUNG where   ((DATUM = :DATUM)   and (ITEMTYP "
                        "= :ITEMTYP)) group by"
                        "   FAHRLEHRER_OID";
// Same as SqlAll but for the instructor condition; a change to the columns or to the counting
// belongs in both.
constexpr auto SqlOne = "select distinct   FAHRLEHRER_OID,   count(*) as ANZAHL,   sum(case ITEMSTATUS     "
                        "when :STATUS_OFFEN then 1"
                        "     else 0   end) as OFFEN from   PLANUNG where   ((DATUM = :DATUM)   and "
                        "(FAHRLEHRER_OID = :FAHRLEHRER_OID)"
                        "   and (ITEMTYP = :ITEMTYP)) group by   FAHRLEHRER_OID";

class TVisViewPlanFahrlehrerFahrstunden_Read
    : public TVisCustomReadList<TViewPlanFahrlehrerFahrstundenList, TViewPlanFahrlehrerFahrstunden>
{
public:
    // A null OID means no restriction to one instructor.
    void Init() override { SetSQL(IsNullOID(List().FahrlehrerOID) ? SqlAll : SqlOne); }
    void SetupParams() override
    {
        Query().ParamAsString(u"STATUS_OFFEN"_s, u"O"_s);
        Query().ParamAsString(u"ITEMTYP"_s, u"F"_s);
        Query().ParamAsDateTime(u"DATUM"_s, List().Datum);
        // The same test as in Init(), because only SqlOne has this parameter. The two tests have
        // to stay alike, or the statement and its parameters no longer match.
        if (!IsNullOID(List().FahrlehrerOID))
            Query().ParamAsString(u"FAHRLEHRER_OID"_s, List().FahrlehrerOID);
    }

protected:
    void MapRow(TViewPlanFahrlehrerFahrstunden &row) override
    {
        row.SetFahrlehrerOID(Query().FieldAsString(u"FAHRLEHRER_OID"_s));
        row.SetAnzahl(static_cast<int>(Query().FieldAsInteger(u"ANZAHL"_s)));
        row.SetOffen(static_cast<int>(Query().FieldAsInteger(u"OFFEN"_s)));
    }

private:
    // Const access to the visited list, as the methods here only read its criteria.
    const TViewPlanFahrlehrerFahrstundenList &List() const
    {
        return Visited<TViewPlanFahrlehrerFahrstundenList>();
    }
};

} // namespace

void RegisterViewPlanFahrlehrerFahrstundenVisitors()
{
    RegisterPerObjClass(&TViewPlanFahrlehrerFahrstunden::staticMetaObject);
    RegisterVisitor<TVisViewPlanFahrlehrerFahrstunden_Read>(u"ViewPlanFahrlehrerFahrstunden_Read"_s);
}
