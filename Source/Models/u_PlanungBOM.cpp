/*
 * Turns an item's status into its stored letter and back, tells the two kinds of item apart by
 * their runtime class, and saves a list through its visitor group.
 */
#include "Models/u_PlanungBOM.h"

using namespace Qt::StringLiterals;

QString TCustomPlanungItem::GetItemStatusText() const
{
    switch (FItemStatus) {
    case pisGebucht:
        return u"G"_s;
    case pisMarkiert:
        return u"M"_s;
    case pisOffen:
        break;
    }
    // Open is also the answer for a value outside the enumeration.
    return u"O"_s;
}

void TCustomPlanungItem::SetItemStatusText(const QString &text)
{
    const QString letter = text.toUpper();
    if (letter == u"G"_s)
        SetItemStatus(pisGebucht);
    else if (letter == u"M"_s)
        SetItemStatus(pisMarkiert);
    else if (letter == u"O"_s)
        SetItemStatus(pisOffen);
}

bool TCustomPlanungItem::IsFahrstunde() const
{
    // The cast also accepts classes derived from TPlanungFahrstundeItem.
    return qobject_cast<const TPlanungFahrstundeItem *>(this) != nullptr;
}

bool TCustomPlanungItem::IsUnterricht() const
{
    return qobject_cast<const TPlanungUnterrichtItem *>(this) != nullptr;
}

void TPlanungItemList::Save()
{
    ExecuteVisitorGroup(u"TPlanungItemList_SaveList"_s, this);
}
