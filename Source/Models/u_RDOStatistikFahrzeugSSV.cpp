/*
 * Reads the driving minutes per month, vehicle and kind of lesson for the period set in the list.
 * Init sets a fixed statement, SetupParams binds the two dates, and MapRow copies each group into
 * a row.
 */
#include "Models/u_RDOStatistikFahrzeugSSV.h"

#include "Models/u_RDOStatistikFahrzeug.h"
#include "Models/u_VisCustomSSV.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// The stored procedure delivers the minutes and the outer query adds them up per group: 45 and 90
// minutes for the same month, vehicle and kind become one row with 135. Only year and month are
// sorted; the order within a month is not fixed.
constexpr auto SqlRDOStatistikFahrzeug
    = "select   DATUM_JAHR,   DATUM_MONAT,   FAHRZEUG_OID,   FAHRTART,   sum(DAUER) as DAUER from"
      "   GET_STATISTIK_FAHRZEUG(:DATUM_VON, :DATUM_BIS) group by   DATUM_JAHR, DATUM_MONAT, FAHRZEUG_OID,"
      " FAHRTART order by   DATUM_JAHR, DATUM_MONAT";

class TVisRDOStatistikFahrzeug_Read
    : public TVisCustomReadList<TRDOStatistikFahrzeugList, TRDOStatistikFahrzeug>
{
public:
    void Init() override { SetSQL(SqlRDOStatistikFahrzeug); }
    void SetupParams() override
    {
        // The period comes from the list being read, so it must be set beforehand.
        const auto &list = Visited<TRDOStatistikFahrzeugList>();
        Query().ParamAsDateTime(u"DATUM_VON"_s, list.DatumVon);
        Query().ParamAsDateTime(u"DATUM_BIS"_s, list.DatumBis);
    }

protected:
    void MapRow(TRDOStatistikFahrzeug &row) override
    {
        row.DatumJahr = static_cast<quint16>(Query().FieldAsInteger(u"DATUM_JAHR"_s));
        row.DatumMonat = static_cast<quint16>(Query().FieldAsInteger(u"DATUM_MONAT"_s));
        row.FahrzeugOID = Query().FieldAsString(u"FAHRZEUG_OID"_s);
        row.Fahrtart = Query().FieldAsString(u"FAHRTART"_s);
        row.Dauer = static_cast<int>(Query().FieldAsInteger(u"DAUER"_s));
    }
};

} // namespace

void RegisterRDOStatistikFahrzeugVisitors()
{
    RegisterPerObjClass(&TRDOStatistikFahrzeug::staticMetaObject);
    RegisterVisitor<TVisRDOStatistikFahrzeug_Read>(u"Read_StatistikFahrzeug"_s);
}
