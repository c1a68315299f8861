#pragma once
// Small helpers of the business-object units.
#include "Models/u_DirtyField.h"

#include <algorithm>

/// Sorts the items in place with a three-way comparison (negative: a first); equal items
/// keep their order. The list keeps its state and its ownership of the items.
template <class Item, class Compare> void SortPerObjList(TPerObjList &list, Compare compare)
{
    QList<TPerObjAbs *> items = list.ItemList();
    std::stable_sort(items.begin(), items.end(), [&](TPerObjAbs *a, TPerObjAbs *b) {
        return compare(static_cast<const Item *>(a), static_cast<const Item *>(b)) < 0;
    });
    const bool owns = list.OwnsObjects();
    list.SetOwnsObjects(false);
    list.Truncate(0);
    list.SetOwnsObjects(owns);
    for (TPerObjAbs *item : items)
        list.Add(item);
}
