/*
 * Reads the exam proposals: one row for each date in the list's range that has open exams, with
 * their number. The list object is both the source of the filter values and the target of the
 * rows.
 */
#include "Models/u_PruefungsvorschlagSSV.h"

#include "Models/u_PruefungsvorschlagBOM.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// Grouping by date makes count(*) work per day: three open exams on one date give one row with
// ANZAHL 3. Both ends of the date range are included.
constexpr auto SqlSelect = "select distinct DATUM, count(*) AS ANZAHL from PRUEFUNGSTERMIN where ";
constexpr auto SqlCondition = "(DATUM between :DATUM_VON and :DATUM_BIS) and (ERGEBNIS = :ERGEBNIS) ";
constexpr auto SqlPruefart = "and (PRUEFART = :PRUEFART) ";
constexpr auto SqlGroup = "group by DATUM";

class TVisPruefungsvorschlag_Read : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TPruefungsvorschlagList>(posEmpty); }
    void Init() override
    {
        QString sql = QLatin1String(SqlSelect) + QLatin1String(SqlCondition);
        // The condition is added only for a set filter, and SetupParams repeats the same test,
        // because the parameter PRUEFART exists only then. The two tests must stay alike.
        if (Visited<TPruefungsvorschlagList>().PruefartFilter() != 0)
            sql += QLatin1String(SqlPruefart);
        SetSQL(sql + QLatin1String(SqlGroup));
    }
    void SetupParams() override
    {
        const auto &list = Visited<TPruefungsvorschlagList>();
        ParamAsStoredDate(Query(), u"DATUM_VON"_s, list.DatumVon());
        ParamAsStoredDate(Query(), u"DATUM_BIS"_s, list.DatumBis());
        Query().ParamAsString(u"ERGEBNIS"_s, u"O"_s); // open exams only
        if (list.PruefartFilter() != 0)
            Query().ParamAsString(u"PRUEFART"_s, PruefartFilterToCode(list.PruefartFilter()));
    }
    void MapRowToObject() override
    {
        auto *v = new TPruefungsvorschlag;
        v->SetDatum(Query().FieldAsDateTime(u"DATUM"_s));
        v->SetAnzahl(static_cast<int>(Query().FieldAsInteger(u"ANZAHL"_s)));
        v->SetObjectState(posClean);
        Visited<TPruefungsvorschlagList>().Add(v);
    }
};

} // namespace

void RegisterPruefungsvorschlagVisitors()
{
    // The name must match the one TPruefungsvorschlagList::Read passes to ReadListByGroup.
    RegisterVisitor<TVisPruefungsvorschlag_Read>(u"Pruefungsvorschlag_ReadList"_s);
    RegisterPerObjClass(&TPruefungsvorschlag::staticMetaObject);
}
