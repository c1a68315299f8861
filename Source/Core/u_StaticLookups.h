/*
 * Builds every lookup from two bases: an item with key and name, and a list that searches such
 * items. A concrete lookup derives one class from each, and its list overrides FillItems to supply
 * the entries through AddEntry. The constructors leave the lists empty, so FillItems has to be
 * called on the finished object before any search. Only the practical lessons carry extra data, a
 * short name and an index, and have searches of their own for it.
 */
#pragma once
// The fixed one-letter lookups: vehicle type, marital status, kind of practical
// lesson, kind and result of an exam, payment method and account type.
#include "Platform/Persistence/PerObj.h"

// Key and name are also Qt properties, so they can be read and written by name through the
// meta-object. The setters store the value without checking it or sending a signal.
class TLkpCustomItem : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString InternalKey READ InternalKey WRITE SetInternalKey)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    // Q_INVOKABLE makes the constructor callable through the meta-object, so an item can be
    // created knowing only its class at run time; the derived items repeat it because constructors
    // are not inherited that way.
    Q_INVOKABLE explicit TLkpCustomItem(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    // Returns a reference into the item: copy it if it must outlive the item or a later
    // SetInternalKey.
    const QString &InternalKey() const { return FInternalKey; }
    void SetInternalKey(const QString &value) { FInternalKey = value; }
    const QString &Name() const { return FName; }
    void SetName(const QString &value) { FName = value; }
    QString Caption() const override { return FName; }

private:
    QString FInternalKey;
    QString FName;
};

class TLkpCustomItems : public TPerObjList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLkpCustomItems(QObject *owner = nullptr)
        : TPerObjList(owner)
    {
    }
    /// The first entry with that key (letter case ignored); nil for an empty key or none.
    TLkpCustomItem *FindByKey(const QString &key) const;
    /// name stays unchanged when no entry has the key.
    void GetNameByKey(const QString &key, QString &name) const;
    /// key stays unchanged when no entry has that whole name.
    void GetKeyByName(const QString &name, QString &key) const;
    TLkpCustomItem *Items(int index) const { return ItemAs<TLkpCustomItem>(index); }
    // Empty here, so a plain TLkpCustomItems stays without entries. It cannot be moved into the
    // constructor, where the call would reach this version instead of the derived one.
    virtual void FillItems() { }

protected:
    // T must derive from TLkpCustomItem and be constructible without arguments. Neither this nor
    // the FillItems overrides look for an existing key or clear the list, so each list is meant to
    // be filled once.
    template <class T> T *AddEntry(const QString &key, const QString &name)
    {
        auto *item = new T;
        item->SetInternalKey(key);
        item->SetName(name);
        // Key and name are set before this, so the item is complete when it enters the list.
        Add(item);
        return item;
    }
};

// Adds no data; the separate class gives this lookup its own meta-object, under which it is
// registered. The same holds for the other item classes without members.
class TLkpFahrzeugtyp : public TLkpCustomItem
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLkpFahrzeugtyp(QObject *owner = nullptr)
        : TLkpCustomItem(owner)
    {
    }
};

// Adds only its entries; searching by key or name is inherited.
class TLkpFahrzeugtypList : public TLkpCustomItems
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLkpFahrzeugtypList(QObject *owner = nullptr)
        : TLkpCustomItems(owner)
    {
    }
    void FillItems() override;
};

class TLkpFamilienstand : public TLkpCustomItem
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLkpFamilienstand(QObject *owner = nullptr)
        : TLkpCustomItem(owner)
    {
    }
};

class TLkpFamilienstandList : public TLkpCustomItems
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLkpFamilienstandList(QObject *owner = nullptr)
        : TLkpCustomItems(owner)
    {
    }
    void FillItems() override;
};

// The kind of exam only; how it ended is kept in the separate lookup TLkpPruefergebnis.
class TLkpPruefart : public TLkpCustomItem
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLkpPruefart(QObject *owner = nullptr)
        : TLkpCustomItem(owner)
    {
    }
};

class TLkpPruefartList : public TLkpCustomItems
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLkpPruefartList(QObject *owner = nullptr)
        : TLkpCustomItems(owner)
    {
    }
    void FillItems() override;
};

// Its keys overlap with those of other lookups: "L" is a direct debit here, but a lorry among the
// vehicle types.
class TLkpZahlweise : public TLkpCustomItem
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLkpZahlweise(QObject *owner = nullptr)
        : TLkpCustomItem(owner)
    {
    }
};

class TLkpZahlweiseList : public TLkpCustomItems
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLkpZahlweiseList(QObject *owner = nullptr)
        : TLkpCustomItems(owner)
    {
    }
    void FillItems() override;
};

class TLkpKontotyp : public TLkpCustomItem
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLkpKontotyp(QObject *owner = nullptr)
        : TLkpCustomItem(owner)
    {
    }
};

class TLkpKontotypList : public TLkpCustomItems
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLkpKontotypList(QObject *owner = nullptr)
        : TLkpCustomItems(owner)
    {
    }
    void FillItems() override;
};

class TLkpPruefergebnis : public TLkpCustomItem
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLkpPruefergebnis(QObject *owner = nullptr)
        : TLkpCustomItem(owner)
    {
    }
};

class TLkpPruefergebnisList : public TLkpCustomItems
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLkpPruefergebnisList(QObject *owner = nullptr)
        : TLkpCustomItems(owner)
    {
    }
    void FillItems() override;
    // Hides the base's Items rather than overriding it, so the narrower type is returned only when
    // the call is made through TLkpPruefergebnisList.
    TLkpPruefergebnis *Items(int index) const { return ItemAs<TLkpPruefergebnis>(index); }
};

// The one item with data beyond key and name; FillItems sets both extra values after AddEntry has
// returned the item.
class TLkpPraxisFahrtart : public TLkpCustomItem
{
    Q_OBJECT
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
public:
    Q_INVOKABLE explicit TLkpPraxisFahrtart(QObject *owner = nullptr)
        : TLkpCustomItem(owner)
    {
    }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int value) { FItemIndex = value; }
    const QString &ShortName() const { return FShortName; }
    void SetShortName(const QString &value) { FShortName = value; }

private:
    // 0 marks an item whose index was not set, since the filled entries start at 1.
    int FItemIndex = 0;
    QString FShortName;
};

// Its own searches cast the found item to TLkpPraxisFahrtart without a check, so no other item
// type may be added.
class TLkpPraxisFahrtartList : public TLkpCustomItems
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLkpPraxisFahrtartList(QObject *owner = nullptr)
        : TLkpCustomItems(owner)
    {
    }
    void FillItems() override;
    /// -1 when no kind has the key.
    int GetItemIndexByKey(const QString &key) const;
    // shortName stays unchanged when no kind has the key, unlike the index search, which reports
    // that with its result.
    void GetShortNameByKey(const QString &key, QString &shortName) const;
};

/// Registers the lookup item classes with the class registry; called once at start.
void RegisterStaticLookupClasses();
