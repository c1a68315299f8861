#include "Models/u_RDOStatistikFahrlehrerUnterrichtSSV.h"

#include "Models/u_RDOStatistikFahrlehrerUnterricht.h"
#include "Models/u_RDOStatistikSSVBase.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto SqlRDOStatistikFahrlehrerUnterricht
    = "select   TU.FAHRLEHRER_OID,   sum(TU.DAUER) as DAUER,   sum(case     when (TM.KLASSEN "
      "= 0) then TU.DAUER"
      "     else 0   end) as DAUER_GRUNDSTOFF,   sum(case     when (TM.KLASSEN > 0) then "
      "TU.DAUER     else 0   end)"
      " as DAUER_KLASSENSTOFF from   THEORIEUNTERRICHT TU left join   THEORIETHEMA TM on "
      "TM.OID = TU.THEORIETHEMA_OID "
      "where   (extract(YEAR from TU.DATUM) = :DATUM_JAHR)     and (extract(MONTH from "
      "TU.DATUM) = :DATUM_MONAT) "
      "group by   TU.FAHRLEHRER_OID;";

class TVisRDOStatistikFahrlehrerUnterricht_Read
    : public TVisCustomMonatRead<TRDOStatistikFahrlehrerUnterrichtList, TRDOStatistikFahrlehrerUnterricht>
{
public:
    void Init() override { SetSQL(SqlRDOStatistikFahrlehrerUnterricht); }

protected:
    void MapRow(TRDOStatistikFahrlehrerUnterricht &row) override
    {
        row.FahrlehrerOID = Query().FieldAsString(u"FAHRLEHRER_OID"_s);
        row.Dauer = static_cast<int>(Query().FieldAsInteger(u"DAUER"_s));
        row.DauerGrundstoff = static_cast<int>(Query().FieldAsInteger(u"DAUER_GRUNDSTOFF"_s));
        row.DauerKlassenstoff = static_cast<int>(Query().FieldAsInteger(u"DAUER_KLASSENSTOFF"_s));
    }
};

} // namespace

void RegisterRDOStatistikFahrlehrerUnterrichtVisitors()
{
    RegisterPerObjClass(&TRDOStatistikFahrlehrerUnterricht::staticMetaObject);
    RegisterVisitor<TVisRDOStatistikFahrlehrerUnterricht_Read>(u"Read_StatistikFahrlehrerUnterricht"_s);
}
