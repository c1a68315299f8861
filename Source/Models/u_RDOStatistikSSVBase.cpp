/*
 * Writes the condition for a choice of OIDs and binds its values. Both functions number the
 * parameters from 0 through parameterName, so they need the same count and prefix.
 */
#include "Models/u_RDOStatistikSSVBase.h"

#include "Platform/Persistence/FbDatabase.h"
#include "Platform/Rtl/Exception.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int MaxListSize = 1000; // Firebird takes at most 1500 values in one IN list

QString parameterName(const QString &prefix, int index)
{
    return u"%1_%2"_s.arg(prefix).arg(index);
}

} // namespace

QString AuswahlCondition(const QString &column, int count, const QString &prefix)
{
    // An empty choice still gets one parameter, as "in ()" is not valid SQL.
    const int n = std::max(count, 1);
    QStringList lists;
    // 2500 OIDs give three lists: 0 to 999, 1000 to 1999 and 2000 to 2499.
    for (int first = 0; first < n; first += MaxListSize) {
        QStringList params;
        for (int i = first; i < std::min(n, first + MaxListSize); ++i)
            params << u":"_s + parameterName(prefix, i);
        lists << u"%1 in (%2)"_s.arg(column, params.join(u", "_s));
    }
    // The outer parentheses keep the "or" from escaping the "and" before it.
    return u"("_s + lists.join(u" or "_s) + u")"_s;
}

void BindAuswahl(TFbQuery &query, const QStringList &oids, const QString &prefix)
{
    if (oids.isEmpty()) {
        query.ParamIsNull(parameterName(prefix, 0));
        return;
    }
    for (int i = 0; i < oids.size(); ++i) {
        if (oids.at(i).size() != 16)
            throw EDatabaseError(
                u"Die Auswahl enthält einen ungültigen Schlüssel: \"%1\"."_s.arg(oids.at(i)));
        query.ParamAsString(parameterName(prefix, i), oids.at(i));
    }
}
