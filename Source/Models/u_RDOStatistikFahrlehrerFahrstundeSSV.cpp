/*
 * Reads one month's practical lessons, summed per instructor and class, into the list. The
 * statement is fixed, so Init sets it whole, while the parameters are left to the base class
 * TVisCustomMonatRead.
 */
#include "Models/u_RDOStatistikFahrlehrerFahrstundeSSV.h"

#include "Models/u_RDOStatistikFahrlehrerFahrstunde.h"
#include "Models/u_RDOStatistikSSVBase.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// Lessons of 90 and 45 minutes by one instructor in one class become one row of 135. There is no
// condition on the branch, so all branches count together.
constexpr auto SqlRDOStatistikFahrlehrerFahrstunde
    = "select   FAHRLEHRER_OID,   KLASSE,   sum(DAUER) as DAUER from   PRAXISFAHRSTUNDE where"
      "   (extract(YEAR from DATUM) = :DATUM_JAHR)     and (extract(MONTH from DATUM) = :DATUM_MONAT) "
      "group by   FAHRLEHRER_OID, KLASSE order by   KLASSE, FAHRLEHRER_OID;";

class TVisRDOStatistikFahrlehrerFahrstunde_Read
    : public TVisCustomMonatRead<TRDOStatistikFahrlehrerFahrstundeList, TRDOStatistikFahrlehrerFahrstunde>
{
public:
    void Init() override { SetSQL(SqlRDOStatistikFahrlehrerFahrstunde); }

protected:
    void MapRow(TRDOStatistikFahrlehrerFahrstunde &row) override
    {
        row.FahrlehrerOID = Query().FieldAsString(u"FAHRLEHRER_OID"_s);
        row.Klasse = static_cast<int>(Query().FieldAsInteger(u"KLASSE"_s));
        row.Dauer = static_cast<int>(Query().FieldAsInteger(u"DAUER"_s));
    }
};

} // namespace

void RegisterRDOStatistikFahrlehrerFahrstundeVisitors()
{
    RegisterPerObjClass(&TRDOStatistikFahrlehrerFahrstunde::staticMetaObject);
    RegisterVisitor<TVisRDOStatistikFahrlehrerFahrstunde_Read>(u"Read_StatistikFahrlehrerFahrstunde"_s);
}
