#include "Models/u_ExportManager.h"

#include "Containers/NanoZipUnzip.h"
#include "Core/u_DatabasePath.h"
#include "Core/u_FileUtils.h"
#include "Core/u_Options.h"
#include "Models/u_BerichtBOM.h"
#include "Models/u_ExchangeReferences.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_OrganisationKeys.h"
#include "Platform/Persistence/ClassRegistry.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Persistence/tiPtnVisMgr.h"
#include "Platform/Rest/DBEProtocol.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>
#include <QtEndian>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

QString FullReplicationVisitorName(const QMetaObject *objectClass)
{
    if (!objectClass)
        return {};
    QString name = QString::fromLatin1(objectClass->className());
    qsizetype i = 0;
    while (i < name.size() && name.at(i) == u'T')
        ++i;
    return QStringLiteral("%1_%2").arg(name.mid(i), QStringLiteral("ReadFullReplication"));
}

namespace {

// The table of a plain select of a whole table; empty for any other statement.
QString tableOfPlainSelect(const QString &select)
{
    static const QRegularExpression plain(u"^\\s*select\\s+.*\\s+from\\s+([A-Z][A-Z0-9_$]*)\\s*;?\\s*$"_s,
        QRegularExpression::CaseInsensitiveOption);
    return plain.match(select).captured(1);
}

} // namespace

QString RestrictedToOIDs(const QString &tableSelect, int count)
{
    if (count < 1 || tableOfPlainSelect(tableSelect).isEmpty())
        return {};
    QString sql = tableSelect.trimmed();
    if (sql.endsWith(u';'))
        sql.chop(1);
    sql += u" where OID in ("_s;
    for (int i = 1; i <= count; ++i)
        sql += (i > 1 ? u", :OID"_s : u":OID"_s) + QString::number(i);
    return sql + u')';
}

QString AnyRowOfTable(const QString &tableSelect)
{
    const QString table = tableOfPlainSelect(tableSelect);
    return table.isEmpty() ? QString() : u"select first 1 OID from "_s + table;
}

namespace {

constexpr auto EntryHeader = "Header";
constexpr auto EntryInfo = "Info";
// A sealed exchange file begins with this, then the organisation's mark; since the state of the
// master password counts, the organisation's id and that state follow.
constexpr char SealedMagic[] = "LZA2";
constexpr qsizetype SealedHeadSize = 4 + 16 + 8 + 4;
// files of the builds before it: the magic and the mark
constexpr char SealedMagicV1[] = "LZA1";
constexpr qsizetype SealedHeadSizeV1 = 4 + 16;
// what a seal adds after the head: a nonce and a tag
constexpr qsizetype SealSize = 12 + 16;
// The most an entry of a file inflates to: a header, an info and a branch record hold a few
// lines; the records of a table stay well within what memory takes at once.
constexpr quint32 MaxSmallEntrySize = 1024 * 1024;
constexpr quint32 MaxRecordsEntrySize = 1024 * 1024 * 1024;
// deflate gives at most about 1032 bytes of one
constexpr quint64 MaxDeflateRatio = 1032;
constexpr auto EntrySender = "Absender";
constexpr int CodeFahrschule = 110;
constexpr int CodeLeitfaden = 140;
constexpr int CodeBericht = 210;

// The exchanged classes in the order of export and import, with their tables and their names
// in the plural.
const struct
{
    int Code;
    const char *ClassName;
    const char *Table;
    const char16_t *Caption;
} ItemTable[] = {
    { 100, "TBenutzer", "BENUTZER", u"Benutzer" },
    { 101, "TBenutzerrecht", "BENUTZERRECHT", u"Benutzerrechte" },
    { 110, "TFahrschule", "FAHRSCHULE", u"Fahrschulen" },
    { 111, "TFahrschueler", "FAHRSCHUELER", u"Fahrschüler" },
    { 112, "TFahrlehrer", "FAHRLEHRER", u"Fahrlehrer" },
    { 113, "TFahrzeug", "FAHRZEUG", u"Fahrzeuge" },
    { 114, "TFahrpruefer", "FAHRPRUEFER", u"Fahrprüfer" },
    { 115, "TTheoriethema", "THEORIETHEMA", u"Theoriethemen" },
    { 120, "TAusbildung", "AUSBILDUNG", u"Ausbildungen" },
    { 175, "TAusbildungsart", "AUSBILDUNGSART", u"Ausbildungsarten" },
    { 121, "TPraxisfahrstunde", "PRAXISFAHRSTUNDE", u"Fahrstunden" },
    { 122, "TTheorieunterricht", "THEORIEUNTERRICHT", u"Theorieunterricht" },
    { 123, "TPruefungstermin", "PRUEFUNGSTERMIN", u"Prüfungstermine" },
    { 124, "TKostenposten", "KOSTENPOSTEN", u"Kostenposten" },
    { 125, "TRechnung", "RECHNUNG", u"Rechnungen" },
    { 130, "TKonto", "KONTO", u"Konten" },
    { 131, "TMandant", "MANDANT", u"Mandanten" },
    { 132, "TBuchkonto", "BUCHKONTO", u"Buchkonten" },
    { 133, "TBuchung", "JOURNAL", u"Buchungen" },
    { 140, "TLeitfaden", "LEITFADEN", u"Leitfäden" },
    { 151, "TAufgabe", "AUFGABE", u"Aufgaben" },
    { 152, "TTermin", "TERMIN", u"Termine" },
    { 150, "TNotiz", "NOTIZ", u"Notizen" },
    { 180, "TLandratsamtsantrag", "LANDRATSAMTSANTRAG", u"Landratsamtsanträge" },
    { 170, "TPreisliste", "PREIS_PREISLISTE", u"Preislisten" },
    { 171, "TZusatzkosten", "PREIS_ZUSATZKOSTEN", u"Zusatzkosten" },
    { 176, "TDruckausrichtung", "DRUCKAUSRICHTUNG", u"Druckausrichtungen" },
    { 210, "TBericht", "BERICHT", u"Berichte" },
    { 200, "TLkpBeruf", "LKP_BERUF", u"Berufe" },
    { 201, "TLkpPostleitzahl", "LKP_POSTLEITZAHL", u"Postleitzahlen" },
    { 202, "TLkpStaatsangehoerigkeit", "LKP_STAATSANGEHOERIGKEIT", u"Staatsangehörigkeiten" },
};

QString entryName(int code)
{
    return u"DF%1"_s.arg(code);
}

TExchangeType exchangeType(const TExportItem &item)
{
    return { item.TypeCode(), item.Table(), item.Caption(), FindPerObjClass(item.ClassName()) };
}

QList<TExchangeType> exchangeTypes()
{
    QList<TExchangeType> types;
    for (const auto &row : ItemTable)
        types << exchangeType(TExportItem(row.Code, row.ClassName, row.Table, row.Caption));
    return types;
}

void showError(const QString &message)
{
    ShowMessageDlg(message, mtError, mbOK);
}

using TEntries = TExchangeEntries;

QByteArray recordOf(const TCustomDBObject &object)
{
    QByteArray data;
    TComponentWriter writer(data);
    object.WriteObject(&writer);
    return data;
}

// A stored empty reference reads back as the null OID (16 blanks) where the file has an
// empty text: blank texts count as empty when the versions are compared.
void blankTextsToEmpty(QObject &object)
{
    const QMetaObject *mo = object.metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (p.metaType().id() != QMetaType::QString || !p.isWritable())
            continue;
        const QString value = p.read(&object).toString();
        if (!value.isEmpty() && value.trimmed().isEmpty())
            p.write(&object, QString());
    }
}

using TObjects = std::vector<std::unique_ptr<TCustomDBObject>>;

// One record of an entry: the object read from it and its bytes (a view into the entry).
struct TRecord
{
    std::unique_ptr<TCustomDBObject> Object;
    QByteArrayView Bytes;
};
using TRecords = std::vector<TRecord>;

// Creates the objects of the classes that an entry's records name: the class and its
// constructor are looked up once per name, not once per record.
class TRecordFactory
{
public:
    explicit TRecordFactory(const QMetaObject *itemClass)
        : FItemClass(itemClass)
    {
    }
    std::unique_ptr<TCustomDBObject> Create(const QString &className)
    {
        if (className != FName) {
            const QMetaObject *cls = FindPerObjClass(className);
            if (!cls || !cls->inherits(FItemClass) || !cls->inherits(&TCustomDBObject::staticMetaObject))
                throw EReadError(u"Klasse %1 nicht gefunden"_s.arg(className));
            // The constructor as newInstance names it: the class name without its namespace.
            QByteArray signature = cls->className();
            signature = signature.mid(signature.lastIndexOf(':') + 1) + "(QObject*)";
            FConstructor = cls->indexOfConstructor(signature.constData());
            FClass = cls;
            FName = className;
        }
        QObject *created = nullptr;
        QObject *owner = nullptr;
        void *args[] = { &created, &owner };
        if (FConstructor < 0 || FClass->static_metacall(QMetaObject::CreateInstance, FConstructor, args) >= 0
            || !created)
            throw EReadError(u"Klasse %1 nicht gefunden"_s.arg(className));
        return std::unique_ptr<TCustomDBObject>(static_cast<TCustomDBObject *>(created));
    }

private:
    const QMetaObject *FItemClass;
    const QMetaObject *FClass = nullptr;
    QString FName;
    int FConstructor = -1;
};

// The records of an entry; each must name a registered class of the item type and carry a
// valid OID before it gets near the database.
TRecords readRecords(const QByteArray &data, const QMetaObject *itemClass)
{
    TRecords records;
    TRecordFactory factory(itemClass);
    TNewObjectReset reset;
    TComponentReader reader(data);
    reader.ReadSignature();
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        const qsizetype start = reader.Position();
        reader.ReadListBegin();
        TRecord &record = records.emplace_back();
        const QString className = reader.ReadString();
        record.Object = factory.Create(className);
        reset.Apply(*record.Object);
        record.Object->ReadObjectProperties(reader, true);
        record.Bytes = QByteArrayView(data).sliced(start, reader.Position() - start);
        if (!IsHexOID(record.Object->OIDAsString()))
            throw EReadError(u"Ungültige Objekt-ID \"%1\" in einem Datensatz von %2"_s.arg(
                record.Object->OIDAsString().left(16), className));
    }
    reader.ReadListEnd();
    return records;
}

// Writes the records of the rows of a class through writer, which the visitors fill row by
// row; with oids the rows of those (and perhaps more, where the class's select cannot be
// restricted). afterRecord runs after each record.
void replicate(const QMetaObject *cls, TComponentWriter &writer, const QStringList *oids,
    const std::function<void()> &afterRecord = {})
{
    writer.WriteSignature();
    writer.WriteListBegin();
    const QString group = FullReplicationVisitorName(cls);
    if (!group.isEmpty()) {
        TFullReplicationHelper helper;
        helper.SetWriter(&writer);
        helper.AfterRecord = afterRecord;
        if (oids)
            helper.SetOIDs(*oids);
        ExecuteVisitorGroup(group, &helper);
    }
    writer.WriteListEnd();
}

// The records of the local rows of those OIDs, as the export writes them.
QByteArray localRecords(const QMetaObject *cls, const QStringList &oids)
{
    QByteArray data;
    TComponentWriter writer(data);
    replicate(cls, writer, &oids);
    return data;
}

// Equal by the published properties, blank texts counting as empty; records of the same
// bytes need no more.
bool sameRecord(const TRecord &a, const TRecord &b)
{
    if (a.Bytes == b.Bytes)
        return true;
    blankTextsToEmpty(*a.Object);
    blankTextsToEmpty(*b.Object);
    return recordOf(*a.Object) == recordOf(*b.Object);
}

/// A list that stores the marked objects of one type in one run of a group.
class TImportList : public TCustomDBObjectList
{
public:
    explicit TImportList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
        SetOwnsObjects(false);
    }
    void Run(const QString &group)
    {
        if (!IsEmpty())
            ExecuteVisitorGroup(group, this);
    }
    void SetStates(TPerObjectState state)
    {
        for (TPerObjAbs *item : ItemList())
            item->SetObjectState(state);
    }
};

void storeObjects(int code, bool package, const std::vector<TCustomDBObject *> &marked)
{
    TImportList all;
    for (TCustomDBObject *o : marked)
        all.Add(o);
    if (code == CodeLeitfaden) {
        all.Save();
        all.SetStates(posUpdate);
        all.Run(u"UpdateLeitfadenLayoutSource"_s);
        return;
    }
    if (code != CodeBericht) {
        all.Save();
        return;
    }
    TImportList created;
    TImportList updated;
    for (TCustomDBObject *o : marked)
        (o->ObjectState() == posCreate ? created : updated).Add(o);
    if (package) {
        created.Save();
        created.SetStates(posUpdate);
        created.Run(u"SaveBerichtBerichtSource"_s);
        for (TPerObjAbs *o : created.ItemList())
            static_cast<TBericht *>(o)->MakeAktivWhenNoneIs();
        updated.Run(u"SystemUpdateStandardBericht"_s);
        return;
    }
    // A standard report holds the definition the file carries, whatever its version, as one of a
    // package does; the local choice of the active definition stays.
    all.Save();
    all.SetStates(posUpdate);
    all.Run(u"SaveBerichtBerichtSource"_s);
    for (TPerObjAbs *o : created.ItemList())
        if (auto *bericht = static_cast<TBericht *>(o); bericht->IsStandardBericht())
            bericht->MakeAktivWhenNoneIs();
}

/// Runs jobs in order on a thread of its own. The first job that fails ends the work: later
/// jobs are dropped and its exception is raised on the caller's next Post or Wait.
class TSerialWorker
{
public:
    TSerialWorker()
        : FThread([this] { run(); })
    {
    }
    /// Drops what has not started and waits for the running job.
    ~TSerialWorker()
    {
        {
            const std::lock_guard lock(FMutex);
            FStop = true;
        }
        FChanged.notify_all();
        FThread.join();
    }
    TSerialWorker(const TSerialWorker &) = delete;
    TSerialWorker &operator=(const TSerialWorker &) = delete;

    /// Queues a job; waits while a few are queued already, so that their data stays bounded.
    void Post(std::function<void()> job)
    {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [this] { return FJobs.size() < MaxQueued || FFailure; });
        if (FFailure)
            std::rethrow_exception(FFailure);
        FJobs.push_back(std::move(job));
        FChanged.notify_all();
    }
    /// Waits until every job has run.
    void Wait()
    {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [this] { return (FJobs.empty() && !FBusy) || FFailure; });
        if (FFailure)
            std::rethrow_exception(FFailure);
    }

private:
    static constexpr std::size_t MaxQueued = 4;

    void run()
    {
        std::unique_lock lock(FMutex);
        for (;;) {
            FChanged.wait(lock, [this] { return FStop || !FJobs.empty(); });
            if (FStop)
                return;
            std::function<void()> job = std::move(FJobs.front());
            FJobs.pop_front();
            FBusy = true;
            lock.unlock();
            std::exception_ptr failure;
            try {
                job();
            } catch (...) {
                failure = std::current_exception();
            }
            job = nullptr; // its data goes before the caller learns that it ran
            lock.lock();
            FBusy = false;
            if (failure) {
                FFailure = failure;
                FJobs.clear();
            }
            FChanged.notify_all();
        }
    }

    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<std::function<void()>> FJobs;
    bool FBusy = false;
    bool FStop = false;
    std::exception_ptr FFailure;
    std::thread FThread; // last: starts when the rest is ready
};

/// Writes entries into an archive on a device as they come, one at a time, each whole or in
/// parts. Compressing and writing run on a worker in the order of the calls, beside the
/// caller's reading of the next rows; a failure there is raised by a later call.
class TArchiveWriter
{
public:
    explicit TArchiveWriter(QIODevice &device)
    {
        // Level 1: most of what level 9 saves on these records, at several times the speed.
        FZip.SetCompressionLevel(TNanoCompressionLevel::clFastest);
        FZip.SetContainer(&device);
    }
    void Add(const QString &name, const QByteArray &data)
    {
        FWorker->Post([this, name, data] { add(name, data); });
    }
    /// Starts an entry that comes in parts.
    void Begin(const QString &name)
    {
        FWorker->Post([this, name] { begin(name); });
    }
    /// The next part of the entry; part is left empty, with memory of an earlier part.
    void Part(QByteArray &part)
    {
        if (part.isEmpty())
            return;
        QByteArray bytes;
        bytes.swap(part);
        {
            const std::lock_guard lock(FSpareMutex);
            if (!FSpares.empty()) {
                part.swap(FSpares.back());
                FSpares.pop_back();
            }
        }
        FWorker->Post([this, bytes]() mutable {
            addPart(*FContent, bytes, FLength == 0, false);
            const std::lock_guard lock(FSpareMutex);
            FSpares.push_back(std::move(bytes));
        });
    }
    void End()
    {
        FWorker->Post([this] { end(); });
    }
    /// Writes the archive's directory once everything before is written.
    void Finish()
    {
        FWorker->Post([this] { FZip.SetContainer(nullptr); });
        FWorker->Wait();
    }

private:
    void add(const QString &name, const QByteArray &data)
    {
        TNanoContent content;
        content.SetName(name);
        QByteArray shared = data;
        addPart(content, shared, true, true);
    }
    void begin(const QString &name)
    {
        FContent = std::make_unique<TNanoContent>();
        FContent->SetName(name);
        FLength = 0;
    }
    void end()
    {
        QByteArray none;
        addPart(*FContent, none, FLength == 0, true);
        FContent.reset();
    }
    // The content's stream holds the bytes instead of a copy of them while the writer takes
    // them; afterwards bytes is empty, its memory kept.
    void addPart(TNanoContent &content, QByteArray &bytes, bool start, bool finish)
    {
        FLength += bytes.size();
        QByteArray &stream = content.Stream()->buffer();
        stream.swap(bytes);
        const auto back = qScopeGuard([&] {
            stream.swap(bytes);
            bytes.resize(0);
        });
        FZip.AddContentPart(&content, start, finish);
    }

    TNanoZip FZip;
    // The worker's alone: the entry being written.
    std::unique_ptr<TNanoContent> FContent;
    qint64 FLength = 0;
    // Parts written, for the next ones.
    std::mutex FSpareMutex;
    std::vector<QByteArray> FSpares;
    // Last: it stops before the rest goes.
    std::unique_ptr<TSerialWorker> FWorker = std::make_unique<TSerialWorker>();
};

// The entry of the rows of a class, written into the archive in parts as the rows are read.
void exportEntry(
    TArchiveWriter &archive, const QString &name, const QMetaObject *cls, const QStringList *oids = nullptr)
{
    constexpr qsizetype PartSize = qsizetype(256) * 1024;
    constexpr qsizetype PartCapacity = PartSize + 4096;
    QByteArray part;
    part.reserve(PartCapacity);
    TComponentWriter writer(part);
    archive.Begin(name);
    replicate(cls, writer, oids, [&] {
        if (part.size() < PartSize)
            return;
        archive.Part(part);
        // Without a spare the next part takes its memory at once, not in steps as it grows.
        part.reserve(PartCapacity);
    });
    archive.Part(part);
    archive.End();
}

QByteArray writeArchive(const TEntries &entries)
{
    QByteArray archive;
    QBuffer buffer(&archive);
    buffer.open(QIODevice::ReadWrite);
    TArchiveWriter writer(buffer);
    for (const auto &[name, data] : entries)
        writer.Add(name, data);
    writer.Finish();
    return archive;
}

/// The entries of an archive by index, read on demand. An entry read once is kept until it
/// is taken, so that the check of the signature and the import inflate it only once.
class TArchive
{
public:
    explicit TArchive(QIODevice &device)
    {
        FUnzip.SetContainer(&device);
        FKept.resize(static_cast<std::size_t>(Count()));
    }
    int IndexOf(const QString &name) const { return FUnzip.IndexOfContent(name); }
    int Count() const { return FUnzip.ContentCount(); }
    QString Name(int index) const { return FUnzip.Summary(index).FileName; }
    /// The bytes of the entry; they stay with the archive until Take.
    const QByteArray &Entry(int index)
    {
        std::optional<QByteArray> &kept = FKept.at(static_cast<std::size_t>(index));
        if (!kept) {
            // judged by what the directory says before a byte is inflated; the codec then stops
            // at the stated size
            const TNanoContentSummary &summary = FUnzip.Summary(index);
            const bool records = summary.FileName.startsWith(u"DF"_s);
            if (summary.UncompressedSize > (records ? MaxRecordsEntrySize : MaxSmallEntrySize)
                || (summary.Method == cmDeflated
                    && summary.UncompressedSize > quint64(summary.CompressedSize) * MaxDeflateRatio + 1024))
                throw EContainerError(
                    u"Eintrag %1: %2 Bytes entpackt aus %3 sind zu viel"_s.arg(summary.FileName)
                        .arg(summary.UncompressedSize)
                        .arg(summary.CompressedSize));
            TNanoContent content;
            FUnzip.GetContent(index, &content);
            kept = content.Stream()->data();
        }
        return *kept;
    }
    /// The bytes of the entry of that name, which the archive lets go; false for none.
    bool Take(const QString &name, QByteArray &data)
    {
        const int index = IndexOf(name);
        if (index < 0)
            return false;
        data = Entry(index);
        FKept.at(static_cast<std::size_t>(index)).reset();
        return true;
    }

private:
    TNanoUnZip FUnzip;
    std::vector<std::optional<QByteArray>> FKept;
};

/// A record of the file that cannot be read: the file is damaged.
class EDamagedRecord : public EContainerError
{
public:
    using EContainerError::EContainerError;
};

// The sending branch of an archive, when it is not this one and this one has no row of it;
// none in files of earlier builds.
std::unique_ptr<TCustomDBObject> newSender(TArchive &archive, const QString &homeOID)
{
    QByteArray record;
    if (!archive.Take(QString::fromLatin1(EntrySender), record))
        return nullptr;
    std::unique_ptr<TFahrschule> sender;
    try {
        sender = BranchFromRecord(record);
    } catch (const EReadError &e) {
        throw EDamagedRecord(e.Message());
    }
    const QString oid = sender->OIDAsString();
    if (oid == homeOID)
        return nullptr;
    const QMetaObject *cls = &TFahrschule::staticMetaObject;
    for (const TRecord &local : readRecords(localRecords(cls, { oid }), cls))
        if (local.Object->OIDAsString() == oid)
            return nullptr;
    return sender;
}

// A header or info that cannot be read: the file is damaged.
void loadEntry(const std::function<void()> &load)
{
    try {
        load();
    } catch (const EReadError &e) {
        throw EDamagedRecord(e.Message());
    }
}

// Why a file sealed under other keys than the installation's is refused, and who needs which
// file: another organisation's, or the organisation's under another state of its master
// password, told at the head office and at a branch each as it applies there.
QString otherKeysText(const QByteArray &data, bool current, const TOrganisationKeys &keys)
{
    const bool zentrale = !GetOptions().Filiale();
    const std::optional<int> known
        = TOrganisationVerlauf::FromText(GetOptions().OrganisationVerlauf()).StandOf(data.mid(4, 16));
    const auto frueher = [zentrale] {
        return QString::fromUtf16(zentrale ? MsgMasterPasswortFrueher : MsgMasterPasswortFrueherAnFiliale);
    };
    if (!current)
        return known ? frueher() : QString::fromUtf16(MsgOtherOrganisationOderFrueher);
    if (data.mid(20, 8) != keys.OrganisationId())
        return QString::fromUtf16(MsgOtherOrganisation);
    const auto stand = static_cast<qint64>(qFromBigEndian<quint32>(data.constData() + 28));
    if (stand > keys.Stand())
        return QString::fromUtf16(zentrale ? MsgMasterPasswortNeuerAnZentrale : MsgMasterPasswortNeuer);
    if (stand < keys.Stand() || known)
        return frueher();
    return QString::fromUtf16(
        zentrale ? MsgMasterPasswortAnderesAnZentrale : MsgMasterPasswortAnderesAnFiliale);
}

// A standard report that an import would create or change, and the version it has here (-1: none).
struct TStandardChange
{
    TCustomDBObject *Bericht;
    int LocalVersion;
};

// Asks whether the standard reports of changes are taken; the default is no: they decide what
// invoices and contracts print.
bool confirmStandardChanges(const std::vector<TStandardChange> &changes)
{
    QString list;
    for (const TStandardChange &c : changes) {
        const auto *bericht = static_cast<const TBericht *>(c.Bericht);
        list += c.LocalVersion < 0
            ? u"- %1 (neu, Version %2)\r\n"_s.arg(bericht->Name()).arg(bericht->BerichtVersion())
            : u"- %1 (Version %2 statt %3)\r\n"_s.arg(bericht->Name())
                  .arg(bericht->BerichtVersion())
                  .arg(c.LocalVersion);
    }
    return ShowMessageDlg(
               u"Die Datei ändert folgende Standard-Berichte dieser Installation:\r\n%1\r\n"
               "Standard-Berichte bestimmen, was Rechnungen, Verträge und Listen drucken, die "
               "Bankverbindung eingeschlossen. Sollen diese Standard-Berichte übernommen werden?"_s.arg(list),
               mtConfirmation, mbYes | mbNo, mrNo)
        == mrYes;
}

TRecords readFileRecords(const QByteArray &data, const QMetaObject *itemClass)
{
    try {
        return readRecords(data, itemClass);
    } catch (const EReadError &e) {
        throw EDamagedRecord(e.Message());
    }
}

} // namespace

QByteArray BuildExchangeArchive(const TExchangeEntries &entries)
{
    return writeArchive(entries);
}

QByteArray SealExchangeArchive(const QByteArray &archive, const TOrganisationKeys &keys)
{
    char stand[4];
    qToBigEndian<quint32>(static_cast<quint32>(keys.Stand()), stand);
    return SealWithHead(QByteArray(SealedMagic) + keys.Mark() + keys.OrganisationId() + QByteArray(stand, 4),
        archive, keys.FileKey());
}

bool IsSealedExchangeFile(const QByteArray &data)
{
    return data.startsWith(SealedMagic) || data.startsWith(SealedMagicV1);
}

// --- views ---------------------------------------------------------------------------------

TExportItemView::TExportItemView(
    TExportManager *manager, const QString &name, std::initializer_list<int> codes)
    : FManager(manager)
    , FName(name)
    , FCodes(codes)
{
}

int TExportItemView::MainTypeCode() const
{
    Q_ASSERT(!FCodes.empty());
    return FCodes.front();
}

void TExportItemView::SetSelected(bool value)
{
    if (value == FSelected)
        return;
    FSelected = value;
    if (!FManager)
        return;
    for (int code : FCodes)
        if (TExportItem *item = FManager->FindItem(code))
            value ? item->IncSelectCount() : item->DecSelectCount();
}

// --- header and info -----------------------------------------------------------------------

QString ToCommaText(const QStringList &items)
{
    QStringList parts;
    for (const QString &item : items) {
        if (item.contains(u' ') || item.contains(u',') || item.contains(u'"'))
            parts << u'"' + QString(item).replace(u"\""_s, u"\"\""_s) + u'"';
        else
            parts << item;
    }
    return parts.join(u',');
}

QStringList FromCommaText(const QString &text)
{
    QStringList items;
    qsizetype i = 0;
    while (i < text.size()) {
        QString item;
        if (text.at(i) == u'"') {
            ++i;
            while (i < text.size()) {
                if (text.at(i) == u'"') {
                    if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
            while (i < text.size() && text.at(i) != u',')
                ++i;
        } else {
            while (i < text.size() && text.at(i) != u',')
                item += text.at(i++);
        }
        items << item;
        ++i; // the comma
    }
    return items;
}

QByteArray TExportFileHeader::Save() const
{
    QByteArray data;
    TComponentWriter writer(data);
    writer.WriteSignature();
    writer.WriteInteger(1);
    writer.WriteInteger(FormatVersion);
    writer.WriteDate(Created);
    writer.WriteDate(Expiry);
    writer.WriteString(ToCommaText(Recipients));
    writer.WriteInteger(Reserved);
    return data;
}

void TExportFileHeader::Load(const QByteArray &data)
{
    TComponentReader reader(data);
    reader.ReadSignature();
    reader.ReadInteger(); // stream version
    FormatVersion = static_cast<int>(reader.ReadInteger());
    Created = reader.ReadDate();
    Expiry = reader.ReadDate();
    Recipients = FromCommaText(reader.ReadString());
    Reserved = static_cast<quint8>(reader.ReadInteger());
}

QByteArray TExportFileInfo::Save() const
{
    QByteArray data;
    TComponentWriter writer(data);
    writer.WriteSignature();
    writer.WriteInteger(1);
    writer.WriteInteger(Kind);
    writer.WriteString(Content);
    return data;
}

void TExportFileInfo::Load(const QByteArray &data)
{
    TComponentReader reader(data);
    reader.ReadSignature();
    reader.ReadInteger(); // stream version
    Kind = static_cast<int>(reader.ReadInteger());
    Content = reader.ReadString();
}

int TExportFileInfo::ReadInteger(const QString &section, const QString &key, int fallback) const
{
    QString current;
    for (const QString &raw : Content.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            current = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || current.compare(section, Qt::CaseInsensitive) != 0
            || line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const int value = line.mid(eq + 1).trimmed().toInt(&ok);
        return ok ? value : fallback;
    }
    return fallback;
}

// --- manager ---------------------------------------------------------------------------------

TExportManager::TExportManager()
{
    FItems.reserve(std::size(ItemTable));
    for (const auto &row : ItemTable)
        FItems.emplace_back(row.Code, row.ClassName, row.Table, row.Caption);
}

TExportManager::~TExportManager() = default;

TExportItem *TExportManager::FindItem(int code)
{
    for (TExportItem &item : FItems)
        if (item.TypeCode() == code)
            return &item;
    return nullptr;
}

int TExportManager::SelectedCount() const
{
    return static_cast<int>(
        std::count_if(FItems.begin(), FItems.end(), [](const TExportItem &i) { return i.IsSelected(); }));
}

TExportItemViewList TExportManager::CreateItemViews()
{
    const struct
    {
        const char16_t *Name;
        std::initializer_list<int> Codes;
    } views[] = {
        { u"Benutzer", { 100 } },
        { u"Benutzerrechte", { 101 } },
        { u"Fahrschulen", { 110 } },
        { u"Fahrschüler", { 111 } },
        { u"Fahrlehrer", { 112 } },
        { u"Fahrzeuge", { 113 } },
        { u"Fahrprüfer", { 114 } },
        { u"Theoriethemen", { 115 } },
        { u"Ausbildung", { 120, 175, 121, 122, 123, 124, 125, 111, 112, 113, 115 } },
        { u"Konten", { 130 } },
        { u"Mandanten", { 131 } },
        { u"Buchkonten", { 132 } },
        { u"Journal", { 133, 130, 131, 132 } },
        { u"Aufgaben", { 151 } },
        { u"Termine", { 152 } },
        { u"Notizen", { 150 } },
        { u"Leitfaden (Vorlage)", { 140 } },
        { u"Preislisten", { 170, 171 } },
        { u"Ausbildungsart", { 175 } },
        { u"Druckausrichtung", { 176 } },
        { u"Berichte", { 210 } },
        { u"Lookup Beruf", { 200 } },
        { u"Lookup Postleitzahl", { 201 } },
        { u"Lookup Staatsangehörigkeit", { 202 } },
    };
    TExportItemViewList list;
    for (const auto &v : views)
        list.push_back(std::make_unique<TExportItemView>(this, QString::fromUtf16(v.Name), v.Codes));
    return list;
}

QString TExportManager::EffectiveHomeOID() const
{
    return HomeOID.isEmpty() ? GetOptions().FahrschuleOID() : HomeOID;
}

bool TExportManager::PrepareHeader(TExportFileHeader &header)
{
    bool allow = true;
    if (OnBeforeExport)
        OnBeforeExport(header, allow);
    header.FormatVersion = 1;
    header.Created = Today();
    return allow;
}

void TExportManager::ExportToDevice(QIODevice &device, const TExportFileHeader &header)
{
    TArchiveWriter archive(device);
    archive.Add(QString::fromLatin1(EntryHeader), header.Save());
    // the sending branch, so that a branch that does not know it yet can address it
    if (const QString home = EffectiveHomeOID(); IsHexOID(home))
        if (const QByteArray sender = BranchRecord(home); !sender.isEmpty())
            archive.Add(QString::fromLatin1(EntrySender), sender);
    // The rows the exported rows name go with them, so that the receiver can store them.
    QList<TExchangeType> exported;
    for (const TExportItem &item : FItems)
        if (item.IsSelected())
            exported << exchangeType(item);
    const QHash<QString, QStringList> broughtAlong = NamedRowsToBringAlong(exported, exchangeTypes());
    int number = 0;
    for (const TExportItem &item : FItems) {
        const auto named = broughtAlong.constFind(item.Table());
        if (!item.IsSelected() && named == broughtAlong.cend())
            continue;
        if (item.IsSelected() && OnProgress)
            OnProgress(++number);
        if (const QMetaObject *cls = FindPerObjClass(item.ClassName()))
            exportEntry(archive, entryName(item.TypeCode()), cls, item.IsSelected() ? nullptr : &*named);
    }
    archive.Finish();
}

QByteArray TExportManager::SealedExport()
{
    // before anything is asked or read: without the organisation's keys nothing leaves
    const TOrganisationKeys keys = TOrganisationKeys::Own();
    TExportFileHeader header;
    if (!PrepareHeader(header))
        return {};
    QByteArray archive;
    {
        QBuffer buffer(&archive);
        buffer.open(QIODevice::ReadWrite);
        ExportToDevice(buffer, header);
    }
    QByteArray sealed = SealExchangeArchive(archive, keys);
    SecureClear(archive);
    if (sealed.isEmpty())
        throw Exception(u"Die Exportdaten konnten nicht verschlüsselt werden."_s);
    return sealed;
}

bool TExportManager::ExportToFile(const QString &fileName)
{
    const QByteArray data = SealedExport();
    if (data.isEmpty())
        return false;
    // Written beside the file and put in its place once complete: a failed export leaves
    // the file of that name as it was.
    QSaveFile file(fileName);
    // The owner's alone before the data goes in; QSaveFile would keep a replaced file's mode.
    if (file.open(QIODevice::WriteOnly) && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        && file.write(data) == data.size() && file.commit())
        return true;
    throw Exception(u"Die Datei \"%1\" kann nicht geschrieben werden: %2"_s.arg(
        QDir::toNativeSeparators(fileName), file.errorString()));
}

QByteArray TExportManager::ExportToString()
{
    return SealedExport();
}

QByteArray TExportManager::BuildStandardBerichtePackage(const QByteArray &df210Entry, int version)
{
    TExportFileHeader header;
    header.FormatVersion = 1;
    header.Expiry = LastCalendarDay;
    header.Recipients = QStringList { QString::fromLatin1(BroadcastRecipientOID) };
    TExportFileInfo info;
    info.Kind = TExportFileInfo::ekStandardBerichte;
    info.Content = u"[Allgemein]\r\nVersion=%1"_s.arg(version);
    return BuildExchangeArchive({ { QString::fromLatin1(EntryHeader), header.Save() },
        { QString::fromLatin1(EntryInfo), info.Save() }, { entryName(CodeBericht), df210Entry } });
}

int TExportManager::ImportFromFile(const QString &fileName)
{
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return irNothing;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(u"Die Datei \"%1\" kann nicht gelesen werden: %2"_s.arg(
            QDir::toNativeSeparators(fileName), file.errorString()));
    const QByteArray data = file.readAll();
    if (data.isEmpty()) {
        showError(QString::fromUtf16(MsgFileEmpty).arg(QDir::toNativeSeparators(fileName)));
        return irNothing;
    }
    return ImportFromString(data);
}

int TExportManager::ImportFromString(const QByteArray &data)
{
    if (data.isEmpty())
        return irNothing;
    FStoredCount = 0;
    // one flipped bit makes this build's mark a later one: the mark counts only under a seal that
    // holds, which a later format keeps as this one lays it out
    const bool later = !LaterFormatMark(data, "LZA", SealedMagic[3]).isEmpty();
    if (!later && !IsSealedExchangeFile(data)) {
        // outside a seal only the program's own report package comes in, as the maker made it
        if (!IsOwnPackage(data))
            return RefuseUnsealed(data);
        QByteArray copy = data;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        return ImportFromDevice(buffer, false, true);
    }
    if (!TOrganisationKeys::OwnAvailable()) {
        showError(QString::fromUtf16(MsgNoMasterPasswort));
        return irNothing;
    }
    const TOrganisationKeys keys = TOrganisationKeys::Own();
    const bool current = later || data.startsWith(SealedMagic);
    const qsizetype headSize = current ? SealedHeadSize : SealedHeadSizeV1;
    if (data.size() < headSize + SealSize) {
        showError(QString::fromUtf16(MsgFileDamaged));
        return irNothing;
    }
    if (!ConstantTimeEquals(data.mid(4, 16), keys.Mark())) {
        showError(otherKeysText(data, current, keys));
        return irNothing;
    }
    QByteArray archive = OpenWithHead(data, headSize, keys.FileKey());
    const auto clear = qScopeGuard([&archive] { SecureClear(archive); });
    if (later) {
        showError(QString::fromUtf16(archive.isEmpty() ? MsgFileDamaged : MsgNewerFormat));
        return archive.isEmpty() ? irNothing : irVersion;
    }
    if (archive.isEmpty()) {
        showError(QString::fromUtf16(MsgAltered));
        return irNothing;
    }
    QBuffer buffer(&archive);
    buffer.open(QIODevice::ReadOnly);
    return ImportFromDevice(buffer, true);
}

bool TExportManager::IsOwnPackage(const QByteArray &data) const
{
    QFile own(OwnPackageFileName.isEmpty() ? GetStandardBerichteFileName() : OwnPackageFileName);
    if (own.size() != data.size() || !own.open(QIODevice::ReadOnly))
        return false;
    return own.readAll() == data;
}

int TExportManager::RefuseUnsealed(const QByteArray &data)
{
    // only the archive's directory is read: no entry of it is inflated
    try {
        QByteArray copy = data;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        const TArchive archive(buffer);
        showError(QString::fromUtf16(
            archive.IndexOf(QString::fromLatin1(EntryInfo)) >= 0 ? MsgForeignPackage : MsgEarlierBuild));
    } catch (const EContainerError &e) {
        LogError(u"Import: die Datei ist beschädigt: %1"_s.arg(e.Message()));
        showError(QString::fromUtf16(MsgFileDamaged));
    }
    return irNothing;
}

int TExportManager::ImportFromDevice(QIODevice &device, bool sealed, bool ownPackage)
{
    FStoredCount = 0;
    try {
        return importArchive(device, sealed, ownPackage);
    } catch (const EContainerError &e) {
        // nothing was committed; the codec's own text is for the log only
        FStoredCount = 0;
        LogError(u"Import: die Datei ist beschädigt: %1"_s.arg(e.Message()));
        showError(QString::fromUtf16(MsgFileDamaged));
        return irNothing;
    }
}

int TExportManager::importArchive(QIODevice &device, bool sealed, bool ownPackage)
{
    TArchive archive(device);
    QByteArray headerData;
    if (!archive.Take(QString::fromLatin1(EntryHeader), headerData)) {
        showError(QString::fromUtf16(MsgHeaderDamaged));
        return irNothing;
    }
    TExportFileInfo info;
    QByteArray infoData;
    if (archive.Take(QString::fromLatin1(EntryInfo), infoData))
        loadEntry([&] { info.Load(infoData); });
    const bool package = info.Kind == TExportFileInfo::ekStandardBerichte;
    // Outside an organisation's seal only the maker's report templates come in: an exchange file
    // of an earlier build is readable by anyone, and anyone could have changed it.
    if (!sealed && !package) {
        showError(QString::fromUtf16(MsgEarlierBuild));
        return irNothing;
    }
    TExportFileHeader header;
    loadEntry([&] { header.Load(headerData); });
    if (header.FormatVersion != 1) {
        showError(QString::fromUtf16(MsgVersionIncompatible));
        return irVersion;
    }
    if (Today() > DateOf(header.Expiry)) {
        showError(QString::fromUtf16(MsgExpired));
        return irExpired;
    }
    if (!header.Recipients.contains(EffectiveHomeOID())
        && !header.Recipients.contains(QString::fromLatin1(BroadcastRecipientOID))) {
        showError(QString::fromUtf16(MsgNoRecipient));
        return irNoRecipient;
    }
    // The sending branch, when this one has no row of it yet: its export can then answer.
    std::unique_ptr<TCustomDBObject> sender = sealed ? newSender(archive, EffectiveHomeOID()) : nullptr;

    TVisitorBatch batch;
    TObjects keep; // the stored objects live until the commit finishes them
    bool senderStore = false;
    std::vector<TImportStore> stores;
    // the standard reports a file from elsewhere than the program's own package would change
    std::vector<TStandardChange> standardChanges;
    int number = 0;
    int marked = 0;
    for (const TExportItem &item : FItems) {
        if (!item.IsSelected())
            continue;
        if (OnProgress)
            OnProgress(++number);
        if (!sealed && item.TypeCode() != CodeBericht)
            continue;
        QByteArray entry;
        if (!archive.Take(entryName(item.TypeCode()), entry))
            continue;
        const QMetaObject *cls = FindPerObjClass(item.ClassName());
        if (!cls)
            continue;
        TRecords imported = readFileRecords(entry, cls);
        // The first record of each OID, in file order, and the local rows of those OIDs.
        std::vector<TRecord *> firsts;
        QStringList oids;
        {
            QSet<QString> seen;
            for (TRecord &r : imported) {
                const QString oid = r.Object->OIDAsString();
                if (!seen.contains(oid)) {
                    seen.insert(oid);
                    firsts.push_back(&r);
                    oids << oid;
                }
            }
        }
        const QByteArray localEntry = oids.isEmpty() ? QByteArray() : localRecords(cls, oids);
        TRecords local = oids.isEmpty() ? TRecords() : readRecords(localEntry, cls);
        QHash<QString, TRecord *> localByOID;
        for (TRecord &r : local)
            if (!localByOID.contains(r.Object->OIDAsString()))
                localByOID.insert(r.Object->OIDAsString(), &r);
        const bool hasOption = cls->indexOfProperty("ExportOption") >= 0;

        std::vector<TCustomDBObject *> toStore;
        // The objects with a local twin first, then the new ones; each in file order.
        for (const bool twins : { true, false }) {
            for (TRecord *r : firsts) {
                TCustomDBObject *imp = r->Object.get();
                TRecord *loc = localByOID.value(imp->OIDAsString());
                if ((loc != nullptr) != twins)
                    continue;
                // the own branch is this installation's: no other one's copy of it replaces it
                if (item.TypeCode() == CodeFahrschule && imp->OIDAsString() == EffectiveHomeOID())
                    continue;
                // A package renews the standard definitions, never a school's own.
                if (package && item.TypeCode() == CodeBericht
                    && !static_cast<TBericht *>(imp)->IsStandardBericht())
                    continue;
                if (loc) {
                    if (sameRecord(*r, *loc))
                        continue;
                    bool take = hasOption
                        && imp->property("ExportOption").toString().compare(u"S"_s, Qt::CaseInsensitive) == 0;
                    // A package renews only older standard definitions, without asking.
                    if (package && item.TypeCode() == CodeBericht)
                        take = static_cast<TBericht *>(imp)->BerichtVersion()
                            > static_cast<const TBericht *>(loc->Object.get())->BerichtVersion();
                    else if (!take && OnConflict)
                        OnConflict(imp, loc->Object.get(), take);
                    if (!take)
                        continue;
                    imp->SetObjectState(posUpdate);
                } else {
                    imp->SetObjectState(posCreate);
                }
                imp->SetRecordVersion(0);
                toStore.push_back(imp);
                if (!ownPackage && item.TypeCode() == CodeBericht
                    && static_cast<TBericht *>(imp)->IsStandardBericht())
                    standardChanges.push_back({ imp,
                        loc ? static_cast<const TBericht *>(loc->Object.get())->BerichtVersion() : -1 });
                if (++marked % 20 == 0)
                    QCoreApplication::processEvents();
            }
        }
        if (!toStore.empty())
            stores.push_back({ exchangeType(item), std::move(toStore) });
        for (TRecord &r : imported)
            keep.push_back(std::move(r.Object));
    }
    if (!standardChanges.empty() && !confirmStandardChanges(standardChanges)) {
        // the standard reports stay as they are; the rest of the file comes in
        for (TImportStore &store : stores)
            if (store.Type.Code == CodeBericht)
                std::erase_if(store.Objects, [&](const TCustomDBObject *o) {
                    return std::any_of(standardChanges.begin(), standardChanges.end(),
                        [o](const TStandardChange &c) { return c.Bericht == o; });
                });
        std::erase_if(stores, [](const TImportStore &store) { return store.Objects.empty(); });
    }
    if (sender) {
        auto branches = std::find_if(stores.begin(), stores.end(),
            [](const TImportStore &store) { return store.Type.Code == CodeFahrschule; });
        // stored with the branches the file brings, unless it is one of them; not counted with
        // the chosen data
        if (branches == stores.end()
            || std::none_of(branches->Objects.begin(), branches->Objects.end(),
                [&](const TCustomDBObject *o) { return o->OIDAsString() == sender->OIDAsString(); })) {
            if (branches == stores.end())
                branches = stores.insert(stores.end(), { exchangeType(*FindItem(CodeFahrschule)), {} });
            sender->SetObjectState(posCreate);
            branches->Objects.push_back(sender.get());
            senderStore = true;
        }
        keep.push_back(std::move(sender));
    }
    // The rows the file carries of the types not imported, read when a record names one.
    QHash<int, QHash<QString, TCustomDBObject *>> carried;
    const auto carriedRecord = [&](const TExchangeType &type, const QString &oid) -> TCustomDBObject * {
        if (!carried.contains(type.Code)) {
            QHash<QString, TCustomDBObject *> &rows = carried[type.Code];
            QByteArray entry;
            if (type.Class && (sealed || type.Code == CodeBericht)
                && archive.Take(entryName(type.Code), entry))
                for (TRecord &r : readFileRecords(entry, type.Class)) {
                    rows.insert(r.Object->OIDAsString().trimmed(), r.Object.get());
                    keep.push_back(std::move(r.Object));
                }
        }
        return carried.value(type.Code).value(oid);
    };
    const TImportPlan plan = PlanImportReferences(std::move(stores), exchangeTypes(), carriedRecord);
    // Every row the import locks, of all its types, before it writes the first: taken in the
    // one order of every save.
    for (const TImportStore &store : plan.Stores) {
        TImportList all;
        for (TCustomDBObject *o : store.Objects)
            all.Add(o);
        gTIPerMgr().VisMgr().RequestRowLocks(
            QString::fromLatin1(store.Type.Class->className()) + u"_Save"_s, &all);
    }
    batch.TakeRequestedRowLocks();
    for (const TImportStore &store : plan.Stores) {
        storeObjects(store.Type.Code, package, store.Objects);
        FStoredCount += static_cast<int>(store.Objects.size());
    }
    if (senderStore)
        --FStoredCount;
    batch.Commit();
    if (!plan.NotImported.isEmpty())
        ShowMessageDlg(NotImportedMessage(plan.NotImported), mtWarning, mbOK);
    return irDone;
}

// --- file names ------------------------------------------------------------------------------

QString GetExportFileNameInFolder(const QString &folder)
{
    QString base = folder;
    if (!base.isEmpty() && !base.endsWith(u'/'))
        base += u'/';
    const QString stem = base + u"D"_s + ToQDate(Today()).toString(u"ddMMyy"_s);
    QString name = stem + u".eda"_s;
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = stem + u"_%1.eda"_s.arg(n);
    return name;
}

QString GetDefaultExportFileName()
{
    return GetExportFileNameInFolder(GetExportFolder());
}

QString GetLatestImportFileName(const QString &folder)
{
    const QString dir = folder.isEmpty() ? JoinPath(GetAppDataFolder(), u"Import"_s) : folder;
    const QStringList files = QDir(dir).entryList({ u"*.eda"_s }, QDir::Files, QDir::Name);
    qint64 best = -1;
    QString result;
    for (const QString &name : files) {
        const auto number = [&](qsizetype from, qsizetype count) {
            QString part = name.mid(from, count);
            if (part.endsWith(u'.'))
                part.chop(1);
            bool ok = false;
            const int v = part.toInt(&ok);
            return ok ? v : 0;
        };
        const qint64 key = qint64(number(5, 2)) * 1000000 + qint64(number(3, 2)) * 10000
            + qint64(number(1, 2)) * 100 + number(8, 2);
        if (key > best) {
            best = key;
            result = QDir(dir).filePath(name);
        }
    }
    return result;
}

QString GetStandardBerichteFileName()
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    return program.absolutePath() + u'/' + program.completeBaseName() + u".rep"_s;
}

int GetStandardBerichteFileVersion(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    try {
        TArchive archive(file);
        QByteArray data;
        if (!archive.Take(QString::fromLatin1(EntryInfo), data))
            return -1;
        TExportFileInfo info;
        info.Load(data);
        return info.Kind == TExportFileInfo::ekStandardBerichte ? info.StandardBerichteVersion() : -1;
    } catch (const std::exception &) {
        return -1;
    }
}
