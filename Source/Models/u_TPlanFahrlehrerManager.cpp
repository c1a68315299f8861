/*
 * Keeps the items in a vector and searches it from front to back, so the first match wins when
 * several fit.
 */
#include "Models/u_TPlanFahrlehrerManager.h"

#include "Models/u_FahrlehrerBOM.h"

TFahrlehrerMapItem *TFahrlehrerMap::Add()
{
    // Each item has its own heap allocation, so pointers handed out earlier stay valid when the
    // vector grows.
    FItems.push_back(std::make_unique<TFahrlehrerMapItem>());
    return FItems.back().get();
}

TFahrlehrerMapItem *TFahrlehrerMap::FindByFahrlehrer(const TFahrlehrer *fahrlehrer) const
{
    if (!fahrlehrer)
        return nullptr;
    for (const auto &item : FItems) {
        if (item->Fahrlehrer == fahrlehrer)
            return item.get();
    }
    return nullptr;
}

TFahrlehrerMapItem *TFahrlehrerMap::FindByFahrlehrerOID(const QString &oid) const
{
    if (oid.trimmed().isEmpty())
        return nullptr;
    for (const auto &item : FItems) {
        // A freshly added item has no instructor yet, hence the null test first.
        if (item->Fahrlehrer && item->Fahrlehrer->OIDAsString() == oid)
            return item.get();
    }
    return nullptr;
}

TFahrlehrerMapItem *TFahrlehrerMap::FindByPosition(int position) const
{
    for (const auto &item : FItems) {
        if (item->Position == position)
            return item.get();
    }
    return nullptr;
}
