#pragma once
// The persistent object base: OID, object state, owner and dirty flag, and the
// top-down iteration that the visitors walk. Lists own their items.
#include "Platform/Persistence/tiPerObjOIDUUID.h"

#include <QHash>
#include <QList>
#include <QObject>

class TVisitorAbs;

class TPerObjAbs : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption)
public:
    enum TPerObjectState { posEmpty, posPK, posCreate, posUpdate, posDelete, posDeleted, posClean };
    Q_ENUM(TPerObjectState)

    /// owner becomes the Qt parent: an object dies with its owner.
    Q_INVOKABLE explicit TPerObjAbs(QObject *owner = nullptr);
    ~TPerObjAbs() override;

    QString ClassName() const { return QString::fromLatin1(metaObject()->className()); }

    TOIDUuid &OID() { return FOID; }
    const TOIDUuid &OID() const { return FOID; }

    TPerObjectState ObjectState() const { return FObjectState; }
    void SetObjectState(TPerObjectState state) { FObjectState = state; }
    QString ObjectStateAsString() const;

    /// The engine's version of the object's row as it was read or last saved; 0 when unknown.
    /// An update or delete of a row whose version moved on since is refused.
    qint64 RecordVersion() const { return FRecordVersion; }
    void SetRecordVersion(qint64 value) { FRecordVersion = value; }

    /// Fingerprints of the text and binary fields as the row holds them (read or last saved),
    /// by "TABLE.COLUMN": a save leaves such a field alone while its value is unchanged.
    const QHash<QString, QByteArray> &StoredBlobDigests() const { return FStoredBlobDigests; }
    void SetStoredBlobDigest(const QString &column, const QByteArray &digest)
    {
        FStoredBlobDigests.insert(column, digest);
    }
    void ForgetStoredBlobDigest(const QString &column) { FStoredBlobDigests.remove(column); }
    /// Sets each of digests; an object that has none yet shares the table.
    void SetStoredBlobDigests(const QHash<QString, QByteArray> &digests);

    /// The owning object or list, nil for a free object.
    TPerObjAbs *Owner() const;
    void SetOwner(TPerObjAbs *owner) { setParent(owner); }

    /// True when this object or an owned object must be written.
    virtual bool Dirty() const;
    /// True: posEmpty becomes posCreate, posPK and posClean become posUpdate. False: posClean.
    void SetDirty(bool value);
    bool Deleted() const { return FObjectState == posDelete || FObjectState == posDeleted; }
    /// Marks the object (and what it owns) for deletion by the next save.
    virtual void SetDeleted(bool value);

    /// The display text; the class name unless overridden.
    virtual QString Caption() const;

    virtual void Read() { }
    virtual void Save() { }

    /// Executes visitor on this object, then on the objects held by its published object
    /// properties that it owns, in declaration order; lists go on with their items.
    virtual void Iterate(TVisitorAbs &visitor);

    /// Copies the published, writable properties, the OID and its row's version; the state is not copied.
    virtual void Assign(const TPerObjAbs &source);

protected:
    void IterateOwnedProperties(TVisitorAbs &visitor);

private:
    TOIDUuid FOID;
    TPerObjectState FObjectState = posEmpty;
    qint64 FRecordVersion = 0;
    QHash<QString, QByteArray> FStoredBlobDigests;
};

using TPerObjectState = TPerObjAbs::TPerObjectState;
inline constexpr TPerObjectState posEmpty = TPerObjAbs::posEmpty;
inline constexpr TPerObjectState posPK = TPerObjAbs::posPK;
inline constexpr TPerObjectState posCreate = TPerObjAbs::posCreate;
inline constexpr TPerObjectState posUpdate = TPerObjAbs::posUpdate;
inline constexpr TPerObjectState posDelete = TPerObjAbs::posDelete;
inline constexpr TPerObjectState posDeleted = TPerObjAbs::posDeleted;
inline constexpr TPerObjectState posClean = TPerObjAbs::posClean;

/// A list of persistent objects that owns its items (unless told otherwise).
class TPerObjList : public TPerObjAbs
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TPerObjList(QObject *owner = nullptr);
    ~TPerObjList() override;

    int Count() const { return static_cast<int>(FItems.size()); }
    bool IsEmpty() const { return FItems.isEmpty(); }
    TPerObjAbs *Items(int index) const { return FItems.at(index); }
    template <class T> T *ItemAs(int index) const { return qobject_cast<T *>(FItems.at(index)); }
    const QList<TPerObjAbs *> &ItemList() const { return FItems; }

    /// Appends item; an owning list becomes its owner.
    void Add(TPerObjAbs *item);
    void Insert(int index, TPerObjAbs *item);
    /// Removes and frees item (owning list).
    void Remove(TPerObjAbs *item);
    /// Removes item without freeing it; the caller takes it over.
    TPerObjAbs *Extract(TPerObjAbs *item);
    int IndexOf(const TPerObjAbs *item) const
    {
        return static_cast<int>(FItems.indexOf(const_cast<TPerObjAbs *>(item)));
    }
    /// Frees the items of an owning list.
    virtual void Clear();
    /// Removes and frees the items from index on.
    void Truncate(int count);
    /// Makes items the list's items, in their order; an owning list becomes the owner of those
    /// it did not hold. Items it held that items leaves out are neither freed nor given away:
    /// the caller extracts them first.
    void SetItemList(QList<TPerObjAbs *> items);
    /// The first item with oid; nullptr when none. A long list keeps an OID index for it,
    /// so that finding in a cached list of thousands stays constant in time.
    TPerObjAbs *Find(const QString &oid) const;

    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool value)
    {
        FRemovals += value != FOwnsObjects ? 1 : 0;
        FOwnsObjects = value;
    }
    /// Counts the changes by which items may have left the list (removed, extracted,
    /// truncated, replaced) or stopped being its own: a holder of item pointers of an owning
    /// list checks them again when it changed.
    quint64 Removals() const { return FRemovals; }

    bool Dirty() const override;
    void SetDeleted(bool value) override;
    void Iterate(TVisitorAbs &visitor) override;

private:
    TPerObjAbs *findLinear(const QString &oid) const;
    QList<TPerObjAbs *> FItems;
    bool FOwnsObjects = true;
    quint64 FRemovals = 0;
    // OID -> item, built by Find and kept by Add; dropped by every other change of the items.
    // An item may get its OID after it was indexed, so a hit is checked and a miss searched.
    mutable QHash<QString, TPerObjAbs *> FIndex;
    mutable bool FIndexed = false;
};
