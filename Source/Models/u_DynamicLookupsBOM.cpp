/*
 * Lets one list implementation serve several lookup tables by asking the item class's meta-object
 * for the table name and for new items.
 */
#include "Models/u_DynamicLookupsBOM.h"

#include "Models/u_VisitorTemplates.h"

#include <QMetaClassInfo>

QString TLkpCustomDynamicItem::GetTableName(const QMetaObject *itemClass)
{
    if (!itemClass)
        return {};
    const int index = itemClass->indexOfClassInfo("TableName");
    return index < 0 ? QString() : QString::fromLatin1(itemClass->classInfo(index).value());
}

TLkpCustomDynamicItem *TLkpCustomDynamicItemList::CreateItem() const
{
    const QMetaObject *itemClass = GetItemClass();
    // Qt can only construct the item through a Q_INVOKABLE constructor; without one the result is
    // null.
    QObject *item = itemClass ? itemClass->newInstance() : nullptr;
    return item ? qobject_cast<TLkpCustomDynamicItem *>(item) : nullptr;
}

void TLkpCustomDynamicItemList::Read()
{
    ReadListByGroup(*this, QString::fromLatin1(ReadLookupDynamicGroup));
}
