#pragma once
// Nationalities and occupations: free lists that the users extend, one implementation
// over the table that each item class names (class info "TableName").
#include "Models/u_BOMSupport.h"
#include "Models/u_CustomObjects.h"

class TLkpCustomDynamicItem : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TLkpCustomDynamicItem(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }

    /// The table of an item class; empty for the base class.
    static QString GetTableName(const QMetaObject *itemClass);
    QString TableName() const { return GetTableName(metaObject()); }

    QString Caption() const override { return FName; }

    const QString &Name() const { return FName; }
    void SetName(const QString &v) { SetDirtyField(*this, FName, v); }

private:
    QString FName;
};

class TLkpStaatsangehoerigkeit : public TLkpCustomDynamicItem
{
    Q_OBJECT
    Q_CLASSINFO("TableName", "LKP_STAATSANGEHOERIGKEIT")
public:
    Q_INVOKABLE explicit TLkpStaatsangehoerigkeit(QObject *owner = nullptr)
        : TLkpCustomDynamicItem(owner)
    {
    }
};

class TLkpBeruf : public TLkpCustomDynamicItem
{
    Q_OBJECT
    Q_CLASSINFO("TableName", "LKP_BERUF")
public:
    Q_INVOKABLE explicit TLkpBeruf(QObject *owner = nullptr)
        : TLkpCustomDynamicItem(owner)
    {
    }
};

/// A list of one item class, read by the group "READ_LOOKUP_DYNAMIC" (also by its Read).
class TLkpCustomDynamicItemList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLkpCustomDynamicItemList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }

    /// A new item of the list's item class, not yet in the list.
    TLkpCustomDynamicItem *CreateItem() const;
    TLkpCustomDynamicItem *GetItems(int index) const { return ItemAs<TLkpCustomDynamicItem>(index); }
    /// The table of the item class: its change counter is "VER_" and the table name.
    QString GetVersionName() const override { return TLkpCustomDynamicItem::GetTableName(GetItemClass()); }
    void Read() override;
};

class TLkpStaatsangehoerigkeitList : public TLkpCustomDynamicItemList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLkpStaatsangehoerigkeitList(QObject *owner = nullptr)
        : TLkpCustomDynamicItemList(owner)
    {
    }
    const QMetaObject *GetItemClass() const override { return &TLkpStaatsangehoerigkeit::staticMetaObject; }
};

class TLkpBerufList : public TLkpCustomDynamicItemList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLkpBerufList(QObject *owner = nullptr)
        : TLkpCustomDynamicItemList(owner)
    {
    }
    const QMetaObject *GetItemClass() const override { return &TLkpBeruf::staticMetaObject; }
};

/// The group that reads a dynamic lookup list.
inline constexpr auto ReadLookupDynamicGroup = "READ_LOOKUP_DYNAMIC";
