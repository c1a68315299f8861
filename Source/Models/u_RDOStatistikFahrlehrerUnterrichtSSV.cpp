#include "Models/u_RDOStatistikFahrlehrerUnterrichtSSV.h"

#include "Models/u_RDOStatistikFahrlehrerUnterricht.h"
#include "Models/u_RDOStatistikSSVBase.h"
#include "Models/u_TheoriethemaBOM.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// THEORIEUNTERRICHT holds one row per attending learner: a lesson is its topic, instructor,
// branch and date (its beginning), so its minutes count once however many learners attended,
// with its longest duration also where one learner's row holds another.
// A lesson's topic is the school's own (its row in THEORIETHEMA) or one of the built-in
// curriculum, which has no row: the curriculum's topics enter as two lists of OIDs, those for
// no class and those with classes. A topic that is neither counts only in DAUER.
constexpr auto SqlStatistikFahrlehrerUnterrichtHead
    = "select FAHRLEHRER_OID, sum(DAUER) as DAUER, "
      "sum(case when KLASSEN = 0 then DAUER else 0 end) as DAUER_GRUNDSTOFF, "
      "sum(case when KLASSEN > 0 then DAUER else 0 end) as DAUER_KLASSENSTOFF "
      "from (select TU.FAHRLEHRER_OID, TU.DAUER, coalesce(TM.KLASSEN, case when ";
constexpr auto SqlStatistikFahrlehrerUnterrichtKlassenstoff = " then 0 when ";
constexpr auto SqlStatistikFahrlehrerUnterrichtTail
    = " then 1 end) as KLASSEN from (select THEORIETHEMA_OID, FAHRLEHRER_OID, FAHRSCHULE_OID, DATUM, "
      "max(DAUER) as DAUER from THEORIEUNTERRICHT "
      "where extract(YEAR from DATUM) = :DATUM_JAHR and extract(MONTH from DATUM) = :DATUM_MONAT "
      "group by THEORIETHEMA_OID, FAHRLEHRER_OID, FAHRSCHULE_OID, DATUM) TU "
      "left join THEORIETHEMA TM on TM.OID = TU.THEORIETHEMA_OID) "
      "group by FAHRLEHRER_OID";
constexpr auto ThemaColumn = "TU.THEORIETHEMA_OID";
constexpr auto GrundstoffPrefix = "RAHMENPLAN_GRUNDSTOFF";
constexpr auto KlassenstoffPrefix = "RAHMENPLAN_KLASSENSTOFF";

/// The OIDs of the curriculum's topics for no class (grundstoff) or with classes.
QStringList rahmenplanOIDs(bool grundstoff)
{
    QStringList oids;
    for (const TRahmenplanThema &t : RahmenplanThemen())
        if ((t.Klassen == 0) == grundstoff)
            oids << t.OID;
    return oids;
}

class TVisRDOStatistikFahrlehrerUnterricht_Read
    : public TVisCustomMonatRead<TRDOStatistikFahrlehrerUnterrichtList, TRDOStatistikFahrlehrerUnterricht>
{
public:
    void Init() override
    {
        const QString column = QString::fromLatin1(ThemaColumn);
        SetSQL(QString::fromLatin1(SqlStatistikFahrlehrerUnterrichtHead)
            + AuswahlCondition(
                column, static_cast<int>(rahmenplanOIDs(true).size()), QString::fromLatin1(GrundstoffPrefix))
            + QString::fromLatin1(SqlStatistikFahrlehrerUnterrichtKlassenstoff)
            + AuswahlCondition(column, static_cast<int>(rahmenplanOIDs(false).size()),
                QString::fromLatin1(KlassenstoffPrefix))
            + QString::fromLatin1(SqlStatistikFahrlehrerUnterrichtTail));
    }
    void SetupParams() override
    {
        TVisCustomMonatRead::SetupParams();
        BindAuswahl(Query(), rahmenplanOIDs(true), QString::fromLatin1(GrundstoffPrefix));
        BindAuswahl(Query(), rahmenplanOIDs(false), QString::fromLatin1(KlassenstoffPrefix));
    }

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
