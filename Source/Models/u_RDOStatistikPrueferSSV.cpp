/*
 * Counts the exam results per examiner directly in SQL, from the exam dates within the list's
 * period. The dates go from the list into the parameters, and each group returned becomes one row.
 */
#include "Models/u_RDOStatistikPrueferSSV.h"

#include "Models/u_RDOStatistikPruefer.h"
#include "Models/u_VisCustomSSV.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// Results B, B, D and one other value give GESAMTZAHL 3 and BESTANDEN 2. The having clause repeats
// the expression of GESAMTZAHL, so change both together. Because of it a returned total is at
// least 1, and a pass rate can divide by it. There is no order by: the order of the examiners is
// not fixed.
constexpr auto SqlRDOStatistikFahrpruefer
    = "select   FAHRPRUEFER_OID,   sum(case ERGEBNIS     when 'B' then 1     when 'D' then 1     else 0"
      "   end) as GESAMTZAHL,   sum(case ERGEBNIS     when 'B' THEN 1     else 0   end) as BESTANDEN from"
      "   PRUEFUNGSTERMIN where   (DATUM between :DATUM_VON and :DATUM_BIS) group by   FAHRPRUEFER_OID"
      // an examiner whose exams in the period are all open or not attended has no result
      " having sum(case ERGEBNIS when 'B' then 1 when 'D' then 1 else 0 end) > 0";

class TVisRDOStatistikFahrpruefer_Read
    : public TVisCustomReadList<TRDOStatistikFahrprueferList, TRDOStatistikFahrpruefer>
{
public:
    void Init() override { SetSQL(SqlRDOStatistikFahrpruefer); }
    void SetupParams() override
    {
        const auto &list = Visited<TRDOStatistikFahrprueferList>();
        Query().ParamAsDateTime(u"DATUM_VON"_s, list.DatumVon);
        Query().ParamAsDateTime(u"DATUM_BIS"_s, list.DatumBis);
    }

protected:
    void MapRow(TRDOStatistikFahrpruefer &row) override
    {
        row.FahrprueferOID = Query().FieldAsString(u"FAHRPRUEFER_OID"_s);
        row.Gesamtzahl = static_cast<int>(Query().FieldAsInteger(u"GESAMTZAHL"_s));
        row.Bestanden = static_cast<int>(Query().FieldAsInteger(u"BESTANDEN"_s));
    }
};

} // namespace

void RegisterRDOStatistikPrueferVisitors()
{
    RegisterPerObjClass(&TRDOStatistikFahrpruefer::staticMetaObject);
    RegisterVisitor<TVisRDOStatistikFahrpruefer_Read>(u"Read_StatistikFahrpruefer"_s);
}
