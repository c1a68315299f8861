#include "Platform/Persistence/PerObj.h"

#include "Platform/Persistence/Visitor.h"

#include <QHash>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QMutex>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace {

// A class's published properties that hold QObject pointers, by their indexes.
struct TOwnedProperties
{
    const QMetaObject *Class = nullptr;
    QList<int> Indexes;
};

// Found by the object's C++ class, which its first bytes name: its meta-object lies in its
// private data, elsewhere in memory, a cache miss for each item of a long list walked after a
// read. Persistent objects have no meta-object of their own making.
const TOwnedProperties &ownedPropertiesOf(const TPerObjAbs *obj)
{
    const std::type_info &type = typeid(*obj);
    // The items of a list share their class: the class asked last answers without a lookup.
    static thread_local const std::type_info *lastClass = nullptr;
    static thread_local const TOwnedProperties *lastProperties = nullptr;
    if (&type == lastClass)
        return *lastProperties;
    // Visitor runs read on other threads as well; the entries never move once made.
    static QMutex mutex;
    static std::unordered_map<std::type_index, TOwnedProperties> cache;
    const QMutexLocker lock(&mutex);
    auto it = cache.find(type);
    if (it == cache.end()) {
        TOwnedProperties properties { obj->metaObject(), {} };
        for (int i = 0; i < properties.Class->propertyCount(); ++i)
            if (properties.Class->property(i).metaType().flags() & QMetaType::PointerToQObject)
                properties.Indexes << i;
        it = cache.emplace(type, std::move(properties)).first;
    }
    lastClass = &type;
    lastProperties = &it->second;
    return it->second;
}

// The owned persistent objects held by the published object properties of obj.
template <class F> void forOwnedProperties(const TPerObjAbs *obj, F &&f)
{
    const TOwnedProperties &properties = ownedPropertiesOf(obj);
    for (int i : properties.Indexes) {
        auto *held = qobject_cast<TPerObjAbs *>(properties.Class->property(i).read(obj).value<QObject *>());
        if (held && held->parent() == obj)
            if (!f(held))
                return;
    }
}

} // namespace

TPerObjAbs::TPerObjAbs(QObject *owner)
    : QObject(owner)
{
    // No persistent object handles child events. Sent through the application, one when a
    // list takes an item and one when it frees it cost about as much as mapping the item's row.
    d_ptr->receiveChildEvents = false;
}

TPerObjAbs::~TPerObjAbs() = default;

void TPerObjAbs::SetStoredBlobDigests(const QHash<QString, QByteArray> &digests)
{
    if (FStoredBlobDigests.isEmpty()) {
        FStoredBlobDigests = digests;
        return;
    }
    for (auto it = digests.cbegin(); it != digests.cend(); ++it)
        FStoredBlobDigests.insert(it.key(), it.value());
}

QString TPerObjAbs::ObjectStateAsString() const
{
    return QString::fromLatin1(QMetaEnum::fromType<TPerObjectState>().valueToKey(FObjectState));
}

TPerObjAbs *TPerObjAbs::Owner() const
{
    return qobject_cast<TPerObjAbs *>(parent());
}

bool TPerObjAbs::Dirty() const
{
    if (FObjectState == posCreate || FObjectState == posUpdate || FObjectState == posDelete)
        return true;
    bool dirty = false;
    forOwnedProperties(this, [&](TPerObjAbs *held) {
        dirty = held->Dirty();
        return !dirty;
    });
    return dirty;
}

void TPerObjAbs::SetDirty(bool value)
{
    if (!value) {
        FObjectState = posClean;
        return;
    }
    switch (FObjectState) {
    case posEmpty:
        FObjectState = posCreate;
        break;
    case posPK:
    case posClean:
        FObjectState = posUpdate;
        break;
    default:
        break;
    }
}

void TPerObjAbs::SetDeleted(bool value)
{
    if (!value || FObjectState == posDeleted)
        return;
    FObjectState = posDelete;
    forOwnedProperties(this, [](TPerObjAbs *held) {
        held->SetDeleted(true);
        return true;
    });
}

QString TPerObjAbs::Caption() const
{
    return ClassName();
}

void TPerObjAbs::IterateOwnedProperties(TVisitorAbs &visitor)
{
    forOwnedProperties(this, [&](TPerObjAbs *held) {
        held->Iterate(visitor);
        return visitor.ContinueVisiting();
    });
}

void TPerObjAbs::Iterate(TVisitorAbs &visitor)
{
    if (!visitor.ContinueVisiting())
        return;
    visitor.Execute(this);
    if (visitor.ContinueVisiting())
        IterateOwnedProperties(visitor);
}

void TPerObjAbs::Assign(const TPerObjAbs &source)
{
    FOID.Assign(source.FOID);
    FRecordVersion = source.FRecordVersion;
    FStoredBlobDigests = source.FStoredBlobDigests;
    const QMetaObject *mo = metaObject();
    const QMetaObject *smo = source.metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (!p.isWritable() || (p.metaType().flags() & QMetaType::PointerToQObject))
            continue;
        const int si = smo->indexOfProperty(p.name());
        if (si >= 0)
            p.write(this, smo->property(si).read(&source));
    }
}

// --- list ---------------------------------------------------------------------------------

TPerObjList::TPerObjList(QObject *owner)
    : TPerObjAbs(owner)
{
}

TPerObjList::~TPerObjList()
{
    if (!FOwnsObjects)
        return;
    // Items that are the list's children die with its QObject part, which frees its children
    // without looking each one up among them; the others are freed here.
    const QList<TPerObjAbs *> items = std::exchange(FItems, {});
    for (TPerObjAbs *item : items)
        if (item->parent() != this)
            delete item;
}

void TPerObjList::Add(TPerObjAbs *item)
{
    if (FOwnsObjects)
        item->setParent(this);
    FItems.append(item);
    if (FIndexed && !FIndex.contains(item->OID().AsString()))
        FIndex.insert(item->OID().AsString(), item); // the first item with an OID wins
}

void TPerObjList::Insert(int index, TPerObjAbs *item)
{
    if (FOwnsObjects)
        item->setParent(this);
    FItems.insert(index, item);
    FIndexed = false;
}

void TPerObjList::Remove(TPerObjAbs *item)
{
    FIndexed = false;
    if (!FItems.removeOne(item))
        return;
    ++FRemovals;
    if (FOwnsObjects)
        delete item;
}

TPerObjAbs *TPerObjList::Extract(TPerObjAbs *item)
{
    FIndexed = false;
    if (!FItems.removeOne(item))
        return nullptr;
    ++FRemovals;
    if (item->parent() == this)
        item->setParent(nullptr);
    return item;
}

void TPerObjList::Clear()
{
    Truncate(0);
}

void TPerObjList::Truncate(int count)
{
    if (count >= FItems.size())
        return;
    FIndexed = false;
    ++FRemovals;
    const QList<TPerObjAbs *> removed = FItems.mid(count);
    FItems.resize(count);
    if (FOwnsObjects)
        for (TPerObjAbs *item : removed)
            delete item;
}

void TPerObjList::SetItemList(QList<TPerObjAbs *> items)
{
    if (FOwnsObjects)
        for (TPerObjAbs *item : items)
            if (item->parent() != this)
                item->setParent(this);
    FItems = std::move(items);
    FIndexed = false;
    ++FRemovals;
}

TPerObjAbs *TPerObjList::findLinear(const QString &oid) const
{
    for (TPerObjAbs *item : FItems)
        if (item->OID().AsString() == oid)
            return item;
    return nullptr;
}

TPerObjAbs *TPerObjList::Find(const QString &oid) const
{
    constexpr qsizetype IndexFrom = 64; // shorter lists are searched faster than hashed
    if (FItems.size() < IndexFrom)
        return findLinear(oid);
    if (!FIndexed) {
        FIndex.clear();
        FIndex.reserve(FItems.size());
        for (auto it = FItems.crbegin(); it != FItems.crend(); ++it)
            FIndex.insert((*it)->OID().AsString(), *it); // from the end: the first item wins
        FIndexed = true;
    }
    if (TPerObjAbs *hit = FIndex.value(oid); hit && hit->OID().AsString() == oid)
        return hit;
    // an item that got its OID after it was indexed
    TPerObjAbs *found = findLinear(oid);
    if (found)
        FIndex.insert(oid, found);
    return found;
}

bool TPerObjList::Dirty() const
{
    if (TPerObjAbs::Dirty())
        return true;
    for (const TPerObjAbs *item : FItems)
        if (item->Dirty())
            return true;
    return false;
}

void TPerObjList::SetDeleted(bool value)
{
    TPerObjAbs::SetDeleted(value);
    for (TPerObjAbs *item : FItems)
        item->SetDeleted(value);
}

void TPerObjList::Iterate(TVisitorAbs &visitor)
{
    TPerObjAbs::Iterate(visitor);
    // by index: a reading visitor may append items while the list is walked
    for (int i = 0; i < FItems.size() && visitor.ContinueVisiting(); ++i)
        FItems.at(i)->Iterate(visitor);
}
