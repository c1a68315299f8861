/*
 * Reads one client's income and profit, added up per booking month. Client and period go from the
 * list into the parameters of a stored procedure, whose rows the statement groups and MapRow
 * copies.
 */
#include "Models/u_RDOStatistikUmsatzSSV.h"

#include "Models/u_RDOStatistikUmsatz.h"
#include "Models/u_VisCustomSSV.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// Two procedure rows of the same month with income 100 and 250 become one row with 350. Months for
// which the procedure returns nothing are absent, not zero, so a chart has to fill the gaps
// itself.
constexpr auto SqlRDOStatistikUmsatz
    = "select   BUCHUNGSJAHR,   BUCHUNGSMONAT,   sum(EINNAHMEN) as EINNAHMEN,   sum(GEWINN) as GEWINN from"
      "   GET_TAGESUMSATZ(:MANDANT_OID, :DATUM_VON, :DATUM_BIS) group by   BUCHUNGSJAHR, BUCHUNGSMONAT "
      "order by   BUCHUNGSJAHR, BUCHUNGSMONAT";

class TVisRDOStatistikUmsatz_Read : public TVisCustomReadList<TRDOStatistikUmsatzList, TRDOStatistikUmsatz>
{
public:
    void Init() override { SetSQL(SqlRDOStatistikUmsatz); }
    void SetupParams() override
    {
        const auto &list = Visited<TRDOStatistikUmsatzList>();
        Query().ParamAsString(u"MANDANT_OID"_s, list.MandantOID);
        Query().ParamAsDateTime(u"DATUM_VON"_s, list.DatumVon);
        Query().ParamAsDateTime(u"DATUM_BIS"_s, list.DatumBis);
    }

protected:
    void MapRow(TRDOStatistikUmsatz &row) override
    {
        row.Buchungsjahr = static_cast<quint16>(Query().FieldAsInteger(u"BUCHUNGSJAHR"_s));
        row.Buchungsmonat = static_cast<quint16>(Query().FieldAsInteger(u"BUCHUNGSMONAT"_s));
        // Read as Currency, not as a floating-point number, to match the fields of the row.
        row.Einnahmen = Query().FieldAsCurrency(u"EINNAHMEN"_s);
        row.Gewinn = Query().FieldAsCurrency(u"GEWINN"_s);
    }
};

} // namespace

void RegisterRDOStatistikUmsatzVisitors()
{
    RegisterPerObjClass(&TRDOStatistikUmsatz::staticMetaObject);
    RegisterVisitor<TVisRDOStatistikUmsatz_Read>(u"Read_StatistikUmsatz"_s);
}
