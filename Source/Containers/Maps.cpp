/*
 * Implements the part of the maps that does not depend on how entries are kept: finding by datum,
 * replacing, streaming, assigning and clipboard exchange, built on virtual calls such as Add,
 * Find, EntryOf and First/Next that each kind supplies. Values enter through Insert as deep copies
 * or through InsertRaw as they are, and FOwnsData decides whether a value that leaves is freed.
 * Saving, FindDatum and AssignTo walk the map with its single cursor, so they disturb a walk the
 * caller has under way. TIndexedMap supplies that walk for kinds whose handles run from 0 to
 * FCount - 1.
 */
#include "Containers/Maps.h"

#include "Containers/BStream.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QSaveFile>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {
constexpr int FileBufferSize = 16384;
const QString StreamSignature = u"TMAP"_s;
} // namespace

const char *TMap::ClipboardFormat = "application/x-lenzora-map";

// Index 3 matches the switches, which both start true: SetCompare and SetHash compute 1 * 2 + 1 =
// 3 from them. The defaults and this index have to change together.
TMap::TMap()
    : FCompare(CompareFuncs[3])
    , FHash(HashFuncs[3])
{
}

TMap::~TMap() = default;

int TMap::UsagePercent()
{
    return 100;
}

void TMap::SetDuplicates(bool)
{
}

bool TMap::FindFirst(const TVarRec &key, TMapNode &node)
{
    return Find(key, node);
}

bool TMap::FindAgain(const TVarRec &key, TMapNode &node)
{
    return FindNext(key, node);
}

void TMap::CopyKey(TMapNode node, TVarRec &key) const
{
    // The shallow value still belongs to the map, so it is copied from and must not be freed here.
    TVarRec shallow;
    GetKey(node, shallow);
    CopyVarRec(shallow, key);
}

void TMap::CopyDatum(TMapNode node, TVarRec &datum) const
{
    TVarRec shallow;
    GetDatum(node, shallow);
    CopyVarRec(shallow, datum);
}

void TMap::Error(const QString &message) const
{
    throw EMapError(ClassName().mid(1) + u": "_s + message);
}

// The first key that is not void fixes the kind. After a vtInteger key a vtAnsiString key raises,
// while a void key passes and fixes nothing.
void TMap::TakeKeyKind(const TVarRec &key)
{
    if (key.VType == vtVoid)
        return;
    if (FKeyKind == vtVoid)
        FKeyKind = key.VType;
    else if (key.VType != FKeyKind)
        Error(u"Key is wrong type for Map"_s);
}

void TMap::CheckDatum(const TVarRec &datum)
{
    if (datum.VType == vtVoid)
        return;
    if (FDatumKind == vtVoid)
        FDatumKind = datum.VType;
    else if (datum.VType != FDatumKind)
        Error(u"Datum is wrong type for Map"_s);
}

void TMap::ForgetKinds()
{
    FKeyKind = vtVoid;
    FDatumKind = vtVoid;
}

void TMap::Release(TVarRec &value) const
{
    if (FOwnsData)
        FreeVarRec(value);
}

void TMap::Store(TVarRec &slot, const TVarRec &value, bool copy)
{
    if (copy)
        CopyVarRec(value, slot);
    else
        slot = value;
}

void TMap::ReplaceDatum(TVarRec &slot, const TVarRec &datum, bool copy)
{
    // The new value is complete before the old one goes: a copy that raises leaves the slot
    // untouched, and a datum that shares the slot's storage is still readable while it is copied.
    TVarRec fresh;
    Store(fresh, datum, copy);
    Release(slot);
    slot = fresh;
}

void TMap::StorePair(TMapEntry &entry, const TVarRec &key, const TVarRec &datum, bool copy)
{
    Store(entry.Key, key, copy);
    // If copying the datum raises, the key copy would be left without an owner. A raw key is still
    // the caller's then and is not freed.
    auto freeKey = qScopeGuard([&] {
        if (copy)
            FreeVarRec(entry.Key);
    });
    Store(entry.Datum, datum, copy);
    freeKey.dismiss();
}

void TMap::ReleaseEntry(TMapEntry &entry) const
{
    Release(entry.Key);
    Release(entry.Datum);
}

TMapNode TMap::Insert(const TVarRec &key, const TVarRec &datum)
{
    return Add(key, datum, true);
}

TMapNode TMap::InsertRaw(const TVarRec &key, const TVarRec &datum)
{
    return Add(key, datum, false);
}

void TMap::Remove(const TVarRec &key)
{
    TMapNode node;
    if (Find(key, node))
        Delete(node);
}

void TMap::RemoveDatum(const TVarRec &datum)
{
    TMapNode node = FindDatum(datum);
    if (IsValid(node))
        Delete(node);
}

void TMap::GetKey(TMapNode node, TVarRec &key) const
{
    key = EntryOf(node).Key;
}

void TMap::GetDatum(TMapNode node, TVarRec &datum) const
{
    datum = EntryOf(node).Datum;
}

void TMap::SetKeyRaw(TMapNode node, const TVarRec &key)
{
    if (!KeysReplaceable())
        return;
    CheckKey(key);
    TVarRec &slot = EntryOf(node).Key;
    Release(slot);
    slot = key;
}

void TMap::SetKey(TMapNode node, const TVarRec &key)
{
    if (!KeysReplaceable())
        return;
    CheckKey(key);
    // Copied before the old key is released, because the given key may be a shallow one from
    // GetKey on this same node.
    TVarRec copy;
    CopyVarRec(key, copy);
    TVarRec &slot = EntryOf(node).Key;
    Release(slot);
    slot = copy;
}

void TMap::SetDatumRaw(TMapNode node, const TVarRec &datum)
{
    CheckDatum(datum);
    ReplaceDatum(EntryOf(node).Datum, datum, false);
}

void TMap::SetDatum(TMapNode node, const TVarRec &datum)
{
    CheckDatum(datum);
    ReplaceDatum(EntryOf(node).Datum, datum, true);
}

// Settles who frees what when the key exists. For a raw insert into an owning map, kpKeep frees
// both given values, while kpReplace frees only the key, because the datum now sits in the entry.
// Copying inserts free nothing here, as the caller keeps its originals.
void TMap::ApplyKeyPolicy(TVarRec &existingDatum, const TVarRec &key, const TVarRec &datum, bool copy)
{
    // A raising insert leaves its values with the caller.
    if (FKeyPolicy == kpError)
        Error(u"The key is already present"_s);
    const bool replace = FKeyPolicy == kpReplace;
    if (replace)
        ReplaceDatum(existingDatum, datum, copy);
    if (!copy && FOwnsData) {
        // What a raw insert handed over and the map does not keep.
        TVarRec k = key;
        FreeVarRec(k);
        if (!replace) {
            TVarRec d = datum;
            FreeVarRec(d);
        }
    }
}

TMap &TMap::InsertPairs(std::initializer_list<TVarValue> keys, std::initializer_list<TVarValue> values)
{
    // Keys lead: with three keys and two values the third key gets a default TVarRec as its datum,
    // and surplus values are ignored.
    auto value = values.begin();
    for (const TVarValue &key : keys) {
        Insert(key, value != values.end() ? value->Rec() : TVarRec());
        if (value != values.end())
            ++value;
    }
    return *this;
}

TMapNode TMap::NodeOf(const TVarRec &key)
{
    TMapNode node;
    if (!Find(key, node))
        SetEnd(node);
    return node;
}

TMapNode TMap::FindDatum(const TVarRec &datum)
{
    // A linear walk that moves the map's cursor. Data are compared with the same function as keys,
    // so the locale and case switches apply to them too.
    for (TMapNode node = First(); IsValid(node); node = Next()) {
        TVarRec d;
        GetDatum(node, d);
        if (FCompare(d, datum) == 0)
            return node;
    }
    TMapNode end;
    SetEnd(end);
    return end;
}

void TMap::SetCompare(TCompareFunc func)
{
    const int index = int(FLocale) * 2 + int(FCaseSensitive);
    // A function from the table only asks for standard behaviour: passing CompareFuncs[0] while
    // both switches are on installs CompareFuncs[3]. A function from elsewhere is used exactly as
    // given.
    FStandardCompare = !func
        || std::find(std::begin(CompareFuncs), std::end(CompareFuncs), func) != std::end(CompareFuncs);
    FCompare = FStandardCompare ? CompareFuncs[index] : func;
}

void TMap::SetHash(THashFunc func)
{
    const int index = int(FLocale) * 2 + int(FCaseSensitive);
    FStandardHash
        = !func || std::find(std::begin(HashFuncs), std::end(HashFuncs), func) != std::end(HashFuncs);
    FHash = FStandardHash ? HashFuncs[index] : func;
}

// --- streams --------------------------------------------------------------------

void TMap::SaveToStream(QIODevice *stream)
{
    TVariableStream out(stream);
    out.WriteString(StreamSignature);
    out.WriteListBegin();
    // Entries are written from last to first, so LoadFromStream inserts them in the reverse of the
    // iteration order.
    for (TMapNode node = Last(); IsValid(node); node = Prior()) {
        TVarRec key, datum;
        GetKey(node, key);
        GetDatum(node, datum);
        out.WriteListBegin();
        out.WriteValue(key);
        out.WriteValue(datum);
        out.WriteListEnd();
    }
    out.WriteListEnd();
}

void TMap::LoadFromStream(QIODevice *stream)
{
    TVariableStream in(stream);
    if (in.ReadString() != StreamSignature)
        Error(u"Wrong kind of stream"_s);
    if (!in.EndOfList())
        Clear();
    // The values read below have no other owner, so the map must own them whatever was set before,
    // and it stays owning afterwards. Clear comes first, so that the old entries are dropped under
    // the old setting and borrowed values are not freed.
    SetOwnsData(true);
    in.ReadListBegin();
    while (!in.EndOfList()) {
        in.ReadListBegin();
        TVarRec k, d;
        in.ReadValue(k);
        // Adopted at once, so that the key is freed if reading the datum or inserting raises, for
        // instance under kpError with a repeated key.
        TVarValue key = TVarValue::Adopt(k);
        in.ReadValue(d);
        TVarValue datum = TVarValue::Adopt(d);
        in.ReadListEnd();
        InsertRaw(key, datum);
        // The map owns both now, and has released what it did not keep.
        key.Release();
        datum.Release();
    }
    in.ReadListEnd();
}

void TMap::SaveToFile(const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(u"Datei %1 kann nicht erstellt werden"_s.arg(fileName));
    {
        TBufferedStream buffered(&file, FileBufferSize);
        SaveToStream(&buffered);
        // Flushed by hand so that a failed write is noticed before commit. If anything raises up
        // to then, commit is not reached and QSaveFile leaves the old file in place.
        if (!buffered.Flush())
            throw Exception(u"Datei %1 kann nicht erstellt werden"_s.arg(fileName));
    }
    if (!file.commit())
        throw Exception(u"Datei %1 kann nicht erstellt werden"_s.arg(fileName));
}

void TMap::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(u"Datei %1 kann nicht geöffnet werden"_s.arg(fileName));
    TBufferedStream buffered(&file, FileBufferSize);
    LoadFromStream(&buffered);
}

// --- assignment and the clipboard -----------------------------------------------

void TMap::Assign(TMap &source)
{
    if (&source == this)
        return;
    Clear();
    for (TMapNode node = source.First(); source.IsValid(node); node = source.Next()) {
        TVarRec key, datum;
        source.GetKey(node, key);
        source.GetDatum(node, datum);
        // A map that does not own its data ends up sharing the source's storage, so the source's
        // values must outlive it.
        if (FOwnsData)
            Insert(key, datum);
        else
            InsertRaw(key, datum);
    }
}

void TMap::Assign(const QStringList &lines, const QList<QObject *> &objects)
{
    Clear();
    for (qsizetype i = 0; i < lines.size(); ++i)
        Insert(VarRecOf(lines[i]), VarRecOf(i < objects.size() ? objects[i] : nullptr));
}

void TMap::AssignTo(QStringList &lines, QList<void *> *objects)
{
    lines.clear();
    if (objects)
        objects->clear();
    for (TMapNode node = First(); IsValid(node); node = Next()) {
        TVarRec key, datum;
        GetKey(node, key);
        GetDatum(node, datum);
        lines.append(VarRecToString(key));
        if (objects)
            objects->append(datum.VType == vtInteger ? reinterpret_cast<void *>(intptr_t(datum.VInteger))
                    : datum.VType == vtObject        ? static_cast<void *>(datum.VObject)
                                                     : nullptr);
    }
}

namespace {
QClipboard *Clipboard()
{
    // A program without a QGuiApplication has no clipboard, and both clipboard methods then do
    // nothing.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                         : nullptr;
}
} // namespace

void TMap::CopyToClipboard()
{
    QClipboard *clipboard = Clipboard();
    if (!clipboard)
        return;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(&buffer);
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(ClipboardFormat), buffer.data());
    // The clipboard takes ownership of data, so it is not deleted here.
    clipboard->setMimeData(data);
}

void TMap::PasteFromClipboard()
{
    QClipboard *clipboard = Clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasFormat(QString::fromLatin1(ClipboardFormat)))
        return;
    QByteArray bytes = data->data(QString::fromLatin1(ClipboardFormat));
    // The buffer works directly on bytes, which therefore has to outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(&buffer);
}

// --- index walks ----------------------------------------------------------------

TMapNode TIndexedMap::First()
{
    FCursor = FCount > 0 ? 0 : -1;
    return FCursor;
}

TMapNode TIndexedMap::Last()
{
    FCursor = FCount - 1;
    return FCursor;
}

TMapNode TIndexedMap::Next()
{
    if (FCursor < 0)
        return First();
    // With three entries the cursor goes 0, 1, 2, -1, and the next call starts again at 0.
    FCursor = FCursor + 1 < FCount ? FCursor + 1 : -1;
    return FCursor;
}

TMapNode TIndexedMap::Prior()
{
    if (FCursor < 0)
        return Last();
    // From index 0 this gives -1, which is the end marker itself.
    FCursor = FCursor - 1;
    return FCursor;
}
