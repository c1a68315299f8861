/*
 * Keeps marks per training OID and refills those that come from instructors. LoadAssignments drops
 * the old instructor marks, wraps the index in a helper object and runs the visitor group on it;
 * the visitor passes each row's OID back through the helper's Add. The visitor must be registered
 * before the first load.
 */
#include "Models/u_FahrlehrerZuordnungen.h"

#include "Models/u_RDOStatistikSSVBase.h"
#include "Platform/Persistence/FbDatabase.h"

using namespace Qt::StringLiterals;

namespace {

// The instructors' OIDs enter as one parameter each (AuswahlCondition).
constexpr auto SqlAssigned = "select distinct P.AUSBILDUNG_OID from PRAXISFAHRSTUNDE P "
                             "left join AUSBILDUNG A on A.OID = P.AUSBILDUNG_OID "
                             "where A.AKTIV = :AKTIV and ";

class TVisHelperFahrlehrerZuordnungen_Read : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return qobject_cast<const THelperFahrlehrerZuordnungen *>(Visited()); }
    void Init() override
    {
        const auto &h = Visited<THelperFahrlehrerZuordnungen>();
        SetSQL(QString::fromUtf8(SqlAssigned)
            + AuswahlCondition(u"P.FAHRLEHRER_OID"_s, int(h.FahrlehrerOIDs().size())));
    }
    void SetupParams() override
    {
        // The left join gives a lesson without a training a null AKTIV, so this condition drops it
        // too.
        Query().ParamAsBoolTF(u"AKTIV"_s, true);
        BindAuswahl(Query(), Visited<THelperFahrlehrerZuordnungen>().FahrlehrerOIDs());
    }
    void MapRowToObject() override
    {
        // Blanks around the OID would make it a different key of the map.
        Visited<THelperFahrlehrerZuordnungen>().Add(Query().FieldAsString(u"AUSBILDUNG_OID"_s).trimmed());
    }
};

} // namespace

bool TZuordnungIndexList::GetFlag(const QString &oid, int &flag) const
{
    const auto it = FFlags.constFind(oid);
    if (it == FFlags.cend())
        return false;
    flag = it.value();
    return true;
}

void TZuordnungIndexList::ClearAssigned()
{
    for (auto it = FFlags.begin(); it != FFlags.end();)
        it = it.value() == 1 ? FFlags.erase(it) : std::next(it);
}

void TZuordnungIndexList::LoadAssignments(const QStringList &fahrlehrerOIDs)
{
    // Runs before the empty check, so an empty choice leaves just the marks made by hand.
    ClearAssigned();
    if (fahrlehrerOIDs.isEmpty())
        return;
    THelperFahrlehrerZuordnungen helper(*this, fahrlehrerOIDs);
    ExecuteVisitorGroup(u"Read_FahrlehrerZuordnungen"_s, &helper);
}

void RegisterFahrlehrerZuordnungenVisitors()
{
    RegisterVisitor<TVisHelperFahrlehrerZuordnungen_Read>(u"Read_FahrlehrerZuordnungen"_s);
}
