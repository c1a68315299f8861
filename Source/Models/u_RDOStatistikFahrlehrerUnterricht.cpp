/*
 * Reorders the list by instructor name. Each name is looked up once, before sorting, and kept
 * beside its row; rows with equal names keep their order. The rows leave the list for the sort and
 * return as the same objects.
 */
#include "Models/u_RDOStatistikFahrlehrerUnterricht.h"

#include "Models/u_FahrlehrerRef.h"

#include <algorithm>

void TRDOStatistikFahrlehrerUnterrichtList::SortByFahrlehrerName()
{
    QList<std::pair<QString, TPerObjAbs *>> rows;
    while (!IsEmpty()) {
        auto *row = static_cast<TRDOStatistikFahrlehrerUnterricht *>(Extract(TPerObjList::Items(0)));
        TFahrlehrerRef fahrlehrer;
        fahrlehrer.SetOID(row->FahrlehrerOID);
        rows.append({ fahrlehrer.Name(), row });
    }
    std::stable_sort(rows.begin(), rows.end(),
        [](const auto &a, const auto &b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
    for (const auto &row : rows)
        TPerObjList::Add(row.second);
}
