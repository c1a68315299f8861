/*
 * Gives business objects and lists their loading, saving, refreshing and streaming. Read and Save
 * run visitor groups named after the class plus "_Read" or "_Save"; a list saves under the name of
 * its item class, so the same visitors serve a single object and a whole list. Refresh reads a
 * second list and merges it by OID into the existing objects, guided by record versions. The
 * streamable classes put a version number and separators or list marks around what a subclass
 * writes in WriteFields and reads in ReadFields.
 */
#include "Models/u_CustomObjects.h"

#include "Core/u_Utilities.h"
#include "Models/Helper/u_DBHelper.h"
#include "Models/u_ExportManager.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Persistence/Visitor.h"
#include "Platform/Persistence/tiPtnVisMgr.h"
#include "Platform/Rtl/Exception.h"

#include <QScopeGuard>
#include <memory>
#include <mutex>

// --- business object -------------------------------------------------------------------

TCustomDBObject::TCustomDBObject(QObject *owner)
    : TPerObjAbs(owner)
{
}

void TCustomDBObject::Read()
{
    ExecuteVisitorGroup(ClassName() + QStringLiteral("_Read"), this);
}

void TCustomDBObject::Save()
{
    ExecuteVisitorGroup(ClassName() + QStringLiteral("_Save"), this);
}

// Makes an object of the same runtime class through its invokable constructor and gives it only
// the OID, which is what ReadRow needs to find the row. The result is null when the class has no
// invokable constructor taking a QObject pointer.
std::unique_ptr<TCustomDBObject> NewRowOf(const TCustomDBObject &object)
{
    std::unique_ptr<QObject> created(object.metaObject()->newInstance(Q_ARG(QObject *, nullptr)));
    auto *row = qobject_cast<TCustomDBObject *>(created.get());
    if (!row)
        return nullptr;
    // The first pointer gives up the object only after the cast has succeeded, so it has exactly
    // one owner at any time.
    std::unique_ptr<TCustomDBObject> owned(static_cast<TCustomDBObject *>(created.release()));
    owned->OID().Assign(object.OID());
    return owned;
}

void TCustomDBObject::ReadRestOfRecord()
{
    // Reads only in state posEmpty or posPK; an object already read is left alone.
    EnsureRead(this);
}

void TCustomDBObject::TakeRefreshedRow(const TPerObjAbs &row)
{
    // The parts the row leaves out are read again at once: kept beside the new version, a part
    // of the old one would be stored over the other's by the next save.
    const bool whole = HoldsWholeRecord();
    // Comes after the question whether the object held the whole record, because the assignment
    // can change that answer.
    AssignRow(row);
    // Has to precede ReadRestOfRecord, whose base version decides by this state whether to read.
    SetObjectState(row.ObjectState());
    // Nothing is left to read if the object held only a part before, or if it is still whole after
    // the assignment.
    if (!whole || HoldsWholeRecord())
        return;
    try {
        ReadRestOfRecord();
    } catch (const ERecordChanged &) {
        // deleted since the list was read: the next use finds it gone
    }
}

// Expects RowReadGroup to name a group; Refresh tests for an empty name before it gets here.
bool TCustomDBObject::ReadRow()
{
    // A run ends clean whether it found the row or not; a row read brings its version.
    SetObjectState(posEmpty);
    SetRecordVersion(0);
    ExecuteVisitorGroup(RowReadGroup(), this);
    return RecordVersion() != 0;
}

void TCustomDBObject::WriteObject(TComponentWriter *writer) const
{
    if (!writer)
        return;
    // The class name as written, made once for a run of records of one class.
    thread_local const QMetaObject *lastClass = nullptr;
    thread_local QByteArray lastName;
    // Ten records of one class in a row encode the name once. Name and class are kept per thread,
    // so writers on different threads do not disturb each other.
    if (metaObject() != lastClass) {
        lastName.clear();
        TComponentWriter(lastName).WriteString(ClassName());
        lastClass = metaObject();
    }
    writer->WriteListBegin();
    writer->WriteRaw(lastName);
    writer->WriteProperties(*this);
    WriteDefinedProperties(*writer);
    writer->WriteListEnd();
}

// Adds the OID under a name that is no published property. ReadDefinedProperty has to know the
// same name, or reading ends in EReadError.
void TCustomDBObject::WriteDefinedProperties(TComponentWriter &writer) const
{
    static const QByteArray name = [] {
        QByteArray encoded;
        TComponentWriter(encoded).WritePropName(QStringLiteral("ObjectOID"));
        return encoded;
    }();
    writer.WriteRaw(name);
    writer.WriteString(OIDAsString());
}

// Starts behind the list begin and the class name that WriteObject puts first, so the caller has
// to consume those. It reads through the closing list mark.
void TCustomDBObject::ReadObjectProperties(TComponentReader &reader, bool omittedAreZero)
{
    // Without the reset, a reused object would keep old values for properties missing from the
    // stream. By passing true the caller vouches that this is not needed.
    if (!omittedAreZero)
        ResetOmittedProperties(*this);
    // The published properties come first, in the writer's order; defined ones carry other names.
    reader.ReadPropertiesInOrder(*this);
    // Handles what the ordered pass left over: defined properties first, then published ones by
    // name. An unknown name raises an error and is not skipped.
    while (!reader.EndOfList()) {
        const QString name = reader.ReadPropName();
        if (!ReadDefinedProperty(name, reader) && !reader.ReadProperty(*this, name))
            throw EReadError(QStringLiteral("Fehler beim Lesen von %1.%2: Eigenschaft existiert nicht")
                                 .arg(ClassName(), name));
    }
    reader.ReadListEnd();
}

bool TCustomDBObject::ReadDefinedProperty(const QString &name, TComponentReader &reader)
{
    if (name != QLatin1String("ObjectOID"))
        return false;
    SetOIDAsString(reader.ReadString());
    return true;
}

// --- list ------------------------------------------------------------------------------

TCustomDBObjectList::TCustomDBObjectList(QObject *owner)
    : TPerObjList(owner)
{
}

void TCustomDBObjectList::Read()
{
    // Taken before the rows: a change in between shows as a change at the next compare.
    const int version = GetTableVersion();
    ReadListByGroup(*this, ClassName() + QStringLiteral("_Read"));
    // Set only once the read has returned; a read that throws leaves the former version in place.
    FReadVersion = version;
}

void TCustomDBObjectList::Save()
{
    const QMetaObject *itemClass = GetItemClass();
    // The base GetItemClass takes the class from the first item, so an empty list without its own
    // override has nothing to save. A filled one is saved as a whole under that single class's
    // group.
    if (!itemClass)
        return;
    ExecuteVisitorGroup(QString::fromLatin1(itemClass->className()) + QStringLiteral("_Save"), this);
}

void TCustomDBObjectList::Clear()
{
    TPerObjList::Clear();
    // Items dropped by Refresh are kept in FGone until this point.
    if (FGone)
        FGone->Clear();
    // Lets read visitors that ask for posEmpty accept the list again. It also makes
    // TableChangedSinceRead answer false, although the old read version is still stored.
    SetObjectState(posEmpty);
}

// Creates a list of the same runtime class, set up only by its constructor; nothing is copied over
// from this list here.
std::unique_ptr<TCustomDBObjectList> TCustomDBObjectList::NewReadList() const
{
    std::unique_ptr<QObject> created(metaObject()->newInstance(Q_ARG(QObject *, nullptr)));
    auto *list = qobject_cast<TCustomDBObjectList *>(created.get());
    if (!list)
        throw Exception(QStringLiteral("%1 kann nicht neu gelesen werden.").arg(ClassName()));
    return std::unique_ptr<TCustomDBObjectList>(static_cast<TCustomDBObjectList *>(created.release()));
}

void TCustomDBObjectList::takeRow(TPerObjAbs &item, const TPerObjAbs &row)
{
    // A changed item keeps its values and its old record version. Otherwise equal versions mean
    // there is nothing new: 5 against 5 is skipped, 5 against 7 is taken. Version 0 means unknown,
    // so the row is taken even if it has 0 too.
    if (item.Dirty() || (item.RecordVersion() != 0 && item.RecordVersion() == row.RecordVersion()))
        return;
    if (auto *dbItem = qobject_cast<TCustomDBObject *>(&item)) {
        dbItem->TakeRefreshedRow(row);
        return;
    }
    item.Assign(row);
    item.SetObjectState(row.ObjectState());
}

namespace {
// New objects and entries added before they were read or stored (a branch known only by its
// OID and name until its first save) have no row to look for: they stay as they are.
bool isEntryWithoutRow(const TPerObjAbs *item)
{
    return item->ObjectState() == posCreate || item->ObjectState() == posEmpty;
}
} // namespace

// Brings the list up to date while keeping its item objects, so pointers to them remain usable. If
// the list holds A, B, C and the read brings C, A, D, the result is C, A, D, followed by B if its
// row still exists outside the filter. If B's row is gone, B moves to FGone and its OID is
// returned.
QStringList TCustomDBObjectList::Refresh()
{
    const int version = GetTableVersion();
    const std::unique_ptr<TCustomDBObjectList> read = NewReadList();
    ReadListByGroup(*read, ClassName() + QStringLiteral("_Read"));
    // Trimmed on both sides, so blanks around an OID do not keep an item from its row.
    const auto key = [](const TPerObjAbs *o) { return o->OID().AsString().trimmed(); };
    QHash<QString, TPerObjAbs *> held;
    held.reserve(Count());
    for (TPerObjAbs *item : ItemList())
        held.insert(key(item), item);
    QList<TPerObjAbs *> items;
    items.reserve(read->Count());
    // A copy, because Extract takes rows out of the read list while the loop runs.
    const QList<TPerObjAbs *> rows = read->ItemList();
    for (TPerObjAbs *row : rows) {
        // Taking the item out of held leaves there just the items that the read did not bring.
        if (TPerObjAbs *item = held.take(key(row))) {
            takeRow(*item, *row);
            items << item;
        } else {
            // Extract releases the new row from the read list, which would otherwise destroy it at
            // the end of this function.
            items << read->Extract(row);
        }
    }
    // The items the read did not bring: rows outside the list's filter, or rows gone.
    QList<TPerObjAbs *> gone;
    if (!held.isEmpty()) {
        QStringList oids;
        for (TPerObjAbs *item : ItemList())
            if (held.contains(key(item)) && !isEntryWithoutRow(item))
                oids << key(item);
        const QString table = GetTableName();
        // Asks for the rows by OID without the list's filter. Without a table name nothing can be
        // looked up, and no item is then counted as gone.
        const QHash<QString, qint64> versions
            = table.isEmpty() ? QHash<QString, qint64>() : ReadRowVersions(table, oids);
        // Walks the list and not the hash, so the leftover items keep their order among
        // themselves.
        for (TPerObjAbs *item : ItemList()) {
            if (!held.contains(key(item)))
                continue;
            const auto found = versions.constFind(key(item));
            if (!table.isEmpty() && !isEntryWithoutRow(item) && found == versions.cend()) {
                gone << item;
                continue;
            }
            auto *dbItem = qobject_cast<TCustomDBObject *>(item);
            // Rows outside the filter are read singly, and only if the version differs, the item
            // has no unsaved change and its class has a group for reading one row.
            if (found != versions.cend() && found.value() != item->RecordVersion() && !item->Dirty() && dbItem
                && !dbItem->RowReadGroup().isEmpty()) {
                const std::unique_ptr<TCustomDBObject> row = NewRowOf(*dbItem);
                if (row && row->ReadRow())
                    takeRow(*item, *row);
            }
            // Reached also when the single read found nothing; the item then stays with its old
            // values.
            items << item;
        }
    }
    QStringList goneOIDs;
    if (!gone.isEmpty()) {
        // Created at the first lost item. The items are kept and not deleted here, since others
        // may still point to them.
        if (!FGone)
            FGone = new TPerObjList(this);
        for (TPerObjAbs *item : gone) {
            goneOIDs << item->OID().AsString();
            FGone->Add(item);
        }
    }
    SetItemList(std::move(items));
    // The version taken before the read, so a change made during the refresh shows up at the next
    // compare.
    FReadVersion = version;
    SetObjectState(posClean);
    // Called last, when items, version and state are all in place.
    ItemsRefreshed();
    return goneOIDs;
}

const QMetaObject *TCustomDBObjectList::GetItemClass() const
{
    return IsEmpty() ? nullptr : Items(0)->metaObject();
}

int TCustomDBObjectList::GetTableVersion() const
{
    const QString name = GetVersionName();
    if (name.isEmpty())
        return -1;
    TVersionGenerator generator(name);
    try {
        // The value -1 means unknown, both for a class without a version name and for a failed
        // query.
        return generator.Execute() ? generator.Count() : -1;
    } catch (const Exception &) {
        return -1; // an unknown version only means "compare nothing"
    }
}

bool TCustomDBObjectList::TableChangedSinceRead() const
{
    if (FReadVersion < 0 || ObjectState() == posEmpty)
        return false;
    const int now = GetTableVersion();
    // Any difference counts, not just a higher number: read at 12 and now 14 gives true. An
    // unknown version on either side gives false, so no change is reported.
    return now >= 0 && now != FReadVersion;
}

// --- registration ------------------------------------------------------------------------

void RegisterVisitor(const QString &groupName, const TVisitorClass *visitorClass)
{
    // An incomplete registration is ignored without an error.
    if (groupName.isEmpty() || !visitorClass)
        return;
    gTIPerMgr().VisMgr().RegisterVisitor(groupName, visitorClass);
}

void RegisterReadVisitor(const QMetaObject *objectClass, const TVisitorClass *visitorClass)
{
    if (objectClass)
        RegisterVisitor(
            QString::fromLatin1(objectClass->className()) + QStringLiteral("_Read"), visitorClass);
}

void RegisterSaveVisitor(const QMetaObject *objectClass, const TVisitorClass *visitorClass)
{
    if (objectClass)
        RegisterVisitor(
            QString::fromLatin1(objectClass->className()) + QStringLiteral("_Save"), visitorClass);
}

void RegisterFullReplicationVisitor(const QMetaObject *objectClass, const TVisitorClass *visitorClass)
{
    RegisterVisitor(FullReplicationVisitorName(objectClass), visitorClass);
}

void ExecuteVisitorGroup(const QString &groupName, TPerObjAbs *visited)
{
    // A failed run raises, which callers count on to undo their own changes.
    gTIPerMgr().VisMgr().ExecuteOrRaise(groupName, visited);
}

void ExecuteVisitorGroup(const QString &groupName, const QList<TPerObjAbs *> &objects)
{
    TPerObjList batch;
    // The objects belong to the caller; an owning batch would delete them when it goes out of
    // scope.
    batch.SetOwnsObjects(false);
    for (TPerObjAbs *o : objects)
        batch.Add(o);
    ExecuteVisitorGroup(groupName, &batch);
}

QString CombinedVisitorGroup(const QString &groupName, const QStringList &parts)
{
    // Two threads making the group at once would register its visitors twice.
    static std::mutex making;
    const std::lock_guard lock(making);
    TtiVisMgr &manager = gTIPerMgr().VisMgr();
    // The parts count only for the first call with a name. A later call with the same name and
    // other parts gets the group as it was first made. The lock covers this test as well as the
    // registration.
    if (manager.GroupNames().contains(groupName, Qt::CaseInsensitive))
        return groupName;
    for (const QString &part : parts)
        for (const TVisitorClass *visitorClass : manager.VisitorClasses(part))
            manager.RegisterVisitor(groupName, visitorClass);
    return groupName;
}

// --- u_Utilities: helpers that need the object base ----------------------------------------

bool SameOID(const TPerObjAbs *a, const TPerObjAbs *b)
{
    // Null equals nothing, not even another null.
    return a && b && EqualStr(a->OID().AsString(), b->OID().AsString());
}

void EnsureRead(TPerObjAbs *obj)
{
    if (obj && (obj->ObjectState() == posEmpty || obj->ObjectState() == posPK))
        obj->Read();
}

// --- text-streamable -------------------------------------------------------------------------

void JoinQuotedValues(const QStringList &values, QString &text)
{
    // Appends to text without clearing it. The values RE and 1000 become "RE","1000"; quotes
    // inside a value are not escaped.
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += u',';
        text += u'"' + values.at(i) + u'"';
    }
}

void SplitValues(const QString &text, QStringList &fields)
{
    // Leaves fields untouched, so a caller reusing the list keeps its former content.
    if (text.isEmpty())
        return;
    // Empty parts are kept so that positions hold: in a,,b the b stays at index 2. A comma inside
    // quotes splits as well.
    fields = text.split(u',', Qt::KeepEmptyParts);
}

void UnquoteValue(const QString &value, QString &text)
{
    if (value.isEmpty())
        return;
    // trimmed of blanks and control characters
    qsizetype b = 0, e = value.size();
    // Trimming is done before the quotes come off, so blanks inside the quotes survive.
    while (b < e && value.at(b).unicode() <= 32)
        ++b;
    while (e > b && value.at(e - 1).unicode() <= 32)
        --e;
    QString s = value.mid(b, e - b);
    // Takes off one pair only, and only if both ends carry the same quote character. The size test
    // keeps a lone quote, which would otherwise count as both ends.
    if (s.size() > 1 && (s.front() == u'"' || s.front() == u'\'') && s.back() == s.front())
        s = s.mid(1, s.size() - 2);
    text = s;
}

void GetFieldValue(const QStringList &fields, int index, QString &text)
{
    // A missing field leaves text alone, so the caller's preset value serves as the default. An
    // empty field that is present clears it.
    if (index < 0 || index >= fields.size())
        return;
    const QString &piece = fields.at(index);
    if (piece.isEmpty()) {
        text.clear();
        return;
    }
    UnquoteValue(piece, text);
}

void TCustomStrStreamableObject::SetAsString(const QString &text)
{
    if (text.isEmpty())
        return;
    ReadFields(text, 1);
    SetObjectState(posClean);
}

QString TCustomStrStreamableObject::GetAsString()
{
    QString text;
    WriteFields(text);
    // Taking the text counts as saving, so the object is clean from here on.
    SetObjectState(posClean);
    return text;
}

void TCustomStrStreamableObjectEx::SetAsString(const QString &text)
{
    if (text.isEmpty())
        return;
    const qsizetype colon = text.indexOf(u':');
    // In 1:"RE","1000" the version is 1 and the rest goes to ReadFields. Only the first colon
    // separates. Text without a colon is taken as a version alone: 1 reads nothing, while abc
    // raises the error below.
    const QString v = colon < 0 ? text : text.left(colon);
    if (v.isEmpty())
        return;
    bool ok = false;
    const int version = v.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(v));
    const QString rest = colon < 0 ? QString() : text.mid(colon + 1);
    if (rest.isEmpty())
        return;
    ReadFields(rest, version);
    SetObjectState(posClean);
}

QString TCustomStrStreamableObjectEx::GetAsString()
{
    QString fields;
    WriteFields(fields);
    SetObjectState(posClean);
    // An object without field text yields an empty string and not a bare version prefix.
    return fields.isEmpty() ? QString() : QString::number(GetStreamVersion()) + u':' + fields;
}

void TCustomStrStreamableList::GetAsString(QString &text)
{
    // An empty list does not touch text, so the caller should pass in an empty string.
    if (IsEmpty())
        return;
    QStringList parts;
    for (TPerObjAbs *item : ItemList()) {
        auto *s = qobject_cast<TCustomStrStreamableObject *>(item);
        if (!s)
            throw EConvertError(QStringLiteral("Ungültige Typumwandlung"));
        const QString t = s->GetAsString();
        // Items with empty text are dropped and will not come back on reading.
        if (!t.isEmpty())
            parts << t;
    }
    text = parts.join(u'|');
}

void TCustomStrStreamableList::SetAsString(const QString &text)
{
    // Empty text returns before Clear, so the list keeps its items.
    if (text.isEmpty())
        return;
    Clear();
    // An item joins the list only once read: a bad piece leaves the items before it.
    for (const QString &piece : text.split(u'|', Qt::KeepEmptyParts)) {
        std::unique_ptr<TCustomStrStreamableObject> item(CreateItem());
        // An empty piece, as between the bars in a||b, still makes an item, which keeps its
        // default values.
        item->SetAsString(piece);
        Add(item.release());
    }
}

// --- binary-streamable ---------------------------------------------------------------------

void TCustomBinStreamableObject::ReadData(TComponentReader *reader)
{
    if (!reader)
        return;
    // The version leads the data, and ReadFields receives it to tell older layouts apart. It has
    // to consume all that WriteFields wrote, because in a list the next item follows directly.
    const int version = static_cast<int>(reader->ReadInteger());
    ReadFields(*reader, version);
    SetObjectState(posClean);
}

void TCustomBinStreamableObject::WriteData(TComponentWriter *writer)
{
    if (!writer)
        return;
    writer->WriteInteger(GetStreamVersion());
    WriteFields(*writer);
    SetObjectState(posClean);
}

void TCustomBinStreamableObject::SaveToStream(QByteArray &stream)
{
    TComponentWriter writer(stream);
    // The signature belongs to a stream of its own. Items inside a list go through WriteData and
    // carry none.
    writer.WriteSignature();
    WriteData(&writer);
}

void TCustomBinStreamableObject::LoadFromStream(const QByteArray &stream)
{
    TComponentReader reader(stream);
    reader.ReadSignature();
    ReadData(&reader);
}

QByteArray TCustomBinStreamableObject::GetAsBinString()
{
    QByteArray data;
    SaveToStream(data);
    return data;
}

void TCustomBinStreamableObject::SetAsBinString(const QByteArray &data)
{
    // Empty data leaves the object as it is and does not reset it.
    if (!data.isEmpty())
        LoadFromStream(data);
}

QString TCustomBinStreamableObject::GetAsEncodedString()
{
    return EncodeBase64Lines(GetAsBinString());
}

void TCustomBinStreamableObject::SetAsEncodedString(const QString &text)
{
    SetAsBinString(DecodeBase64Lenient(text));
}

void TCustomBinStreamableList::ReadData(TComponentReader *reader)
{
    // Clears even without a reader, unlike the single object, which then stays unchanged.
    Clear();
    if (!reader)
        return;
    reader->ReadListBegin();
    while (!reader->EndOfList()) {
        std::unique_ptr<TCustomBinStreamableObject> item(CreateItem());
        item->ReadData(reader);
        // Handed over only after a successful read; if an item fails, it is freed and those before
        // it remain in the list.
        Add(item.release());
    }
    reader->ReadListEnd();
    SetObjectState(posClean);
}

void TCustomBinStreamableList::WriteData(TComponentWriter *writer)
{
    if (!writer)
        return;
    writer->WriteListBegin();
    {
        // Writes the closing mark when the block is left, also when an item throws, so that the
        // list mark opened above is closed.
        const auto end = qScopeGuard([&] { writer->WriteListEnd(); });
        for (TPerObjAbs *item : ItemList()) {
            auto *b = qobject_cast<TCustomBinStreamableObject *>(item);
            if (!b)
                throw EConvertError(QStringLiteral("Ungültige Typumwandlung"));
            b->WriteData(writer);
        }
    }
    // Not reached when an item fails, so the list is marked clean only after a complete write.
    SetObjectState(posClean);
}

void TCustomBinStreamableList::SaveToStream(QByteArray &stream)
{
    TComponentWriter writer(stream);
    writer.WriteSignature();
    WriteData(&writer);
}

void TCustomBinStreamableList::LoadFromStream(const QByteArray &stream)
{
    TComponentReader reader(stream);
    reader.ReadSignature();
    ReadData(&reader);
}

QByteArray TCustomBinStreamableList::GetAsBinString()
{
    QByteArray data;
    SaveToStream(data);
    return data;
}

void TCustomBinStreamableList::SetAsBinString(const QByteArray &data)
{
    // Returns without clearing the list. A written empty list is not affected, since its data
    // still holds the signature and the list marks.
    if (!data.isEmpty())
        LoadFromStream(data);
}

QString TCustomBinStreamableList::GetAsEncodedString()
{
    return EncodeBase64Lines(GetAsBinString());
}

void TCustomBinStreamableList::SetAsEncodedString(const QString &text)
{
    SetAsBinString(DecodeBase64Lenient(text));
}
