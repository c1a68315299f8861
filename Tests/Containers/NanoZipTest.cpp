/*
 * Checks the zip writer and reader in memory, down to single header bytes. Many tests build an
 * archive with Zip, read it back with Unzip or ExtractError, and compare names, data or the text
 * of the raised error. Zip runs its set-up callback before the container is attached and detaches
 * the container at the end, because detaching writes the directory and the end record. Tests of
 * damaged or foreign archives patch header fields between the two steps with Put16 and Put32.
 * Tests of binding, refusals and progress drive the components directly, since there the order of
 * attaching, adding and detaching is itself under test.
 */
#include "Containers/NanoZipUnzip.h"
#include "ContainersTestSupport.h"

#include "Platform/Rtl/Ansi.h"

#include <QBuffer>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// A function, not a constant: the date base of the day numbers is itself a static.
TDateTime Stamp()
{
    // A leap day with an even number of seconds: DOS stamps count in steps of two seconds, so 30
    // survives the round trip unchanged.
    return EncodeDateTime(2024, 2, 29, 13, 45, 30);
}

struct Entry
{
    QString Name;
    QByteArray Data;
    QString Comment = {};
};

// Builds a whole archive and returns its bytes. One entry object serves all entries, so name,
// stamp and comment are set anew in each pass. The method and level stay at the writer's defaults
// unless the callback changes them.
QByteArray Zip(const std::vector<Entry> &entries, const std::function<void(TNanoZip &)> &setUp = {})
{
    QBuffer container;
    container.open(QIODevice::ReadWrite);
    TNanoZip zip;
    if (setUp)
        setUp(zip);
    zip.SetContainer(&container);
    TNanoContent content;
    for (const Entry &e : entries) {
        content.SetName(e.Name);
        content.SetDateTime(Stamp());
        content.SetComment(e.Comment);
        content.Stream()->write(e.Data);
        zip.AddContent(&content);
    }
    // Must come before the bytes are taken: until then the directory and the end record are
    // missing.
    zip.SetContainer(nullptr);
    return container.data();
}

// Every entry, extracted by index.
std::vector<std::pair<QString, QByteArray>> Unzip(QByteArray archive)
{
    QBuffer container(&archive);
    container.open(QIODevice::ReadOnly);
    TNanoUnZip unzip;
    unzip.SetContainer(&container);
    std::vector<std::pair<QString, QByteArray>> entries;
    for (int i = 0; i < unzip.ContentCount(); ++i) {
        TNanoContent content;
        unzip.GetContent(i, &content);
        entries.emplace_back(content.Name(), content.Stream()->readAll());
    }
    return entries;
}

QString TypedErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        // The reference keeps the dynamic type, so typeid sees the derived class. Its name carries
        // a length in front, as in "11EInvalidCRC", which the expression removes.
        return QString::fromLatin1(typeid(e).name()).remove(QRegularExpression(u"^\\d+"_s)) + u": "_s
            + e.Message();
    }
    return u"<none>"_s;
}

// Attaching the container and extracting both run inside the guarded action, so an error in the
// directory and one in the entry are reported the same way.
QString ExtractError(QByteArray archive, int index = 0)
{
    return TypedErrorOf([&] {
        QBuffer container(&archive);
        container.open(QIODevice::ReadOnly);
        TNanoUnZip unzip;
        unzip.SetContainer(&container);
        TNanoContent content;
        unzip.GetContent(index, &content);
    });
}

// Overwrites two existing bytes, low byte first as zip headers have it. The array does not grow,
// so the position must lie inside it.
void Put16(QByteArray &bytes, qsizetype at, uint16_t v)
{
    bytes[at] = char(v & 0xFF);
    bytes[at + 1] = char(v >> 8);
}

void Put32(QByteArray &bytes, qsizetype at, uint32_t v)
{
    Put16(bytes, at, uint16_t(v & 0xFFFF));
    Put16(bytes, at + 2, uint16_t(v >> 16));
}

// The casts to uint8_t matter where char is signed: a byte such as 0xAF would otherwise become
// negative and fill the upper bits of the result.
uint16_t Get16(const QByteArray &bytes, qsizetype at)
{
    return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

uint32_t Get32(const QByteArray &bytes, qsizetype at)
{
    return uint32_t(Get16(bytes, at)) | uint32_t(Get16(bytes, at + 2)) << 16;
}

// Searches from the back because the end record closes the archive. Gives -1 if there is none, so
// it suits complete archives.
qsizetype EndRecord(const QByteArray &archive)
{
    return archive.lastIndexOf(QByteArray::fromHex("504b0506"));
}

// The field at offset 16 of the end record counts from the start of the archive. It is a position
// in the array just when nothing stands in front of the archive.
qsizetype DirectoryStart(const QByteArray &archive)
{
    return Get32(archive, EndRecord(archive) + 16);
}

// The standard fixes the output of mt19937 for a given seed, so a test can call this again with
// the same arguments to get its expected data. About one byte in seven is arbitrary, the others
// are a letter from a to d.
QByteArray RandomBytes(qsizetype size, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(random() % 7 == 0 ? random() : 'a' + random() % 4); // compressible, not trivial
    return bytes;
}

} // namespace

TEST(NanoZip, GoldenBytesOfAStoredEntry)
{
    // The expected numbers follow from the lengths: 30 bytes of local header, 5 of name and 3 of
    // data put the directory at 38 (hex 26), and its record takes 46 + 5 = 51 bytes (hex 33). The
    // time 13:45:30 packs to hex 6DAF and the date to hex 585D, both written low byte first.
    const QByteArray archive
        = Zip({ { u"a.txt"_s, "abc" } }, [](TNanoZip &zip) { zip.SetCompressionMethod(cmStored); });
    const QByteArray expected = QByteArray::fromHex(
                                    // local header: version 20, flags 2 (TNanoCompressionLevel::clTightest),
                                    // stored, 13:45:30 29.02.2024
                                    "504b0304 1400 0200 0000 af6d 5d58 c2412435 03000000 03000000 0500 0000")
        + "a.txt" + "abc"
        + QByteArray::fromHex(
            // directory record: made by 0, needs 20, no extra, comment or attributes
            "504b0102 0000 1400 0200 0000 af6d 5d58 c2412435 03000000 03000000 0500 0000 "
            "0000 0000 0000 00000000 00000000")
        + "a.txt"
        + QByteArray::fromHex(
            // end record: one entry, directory of 51 bytes at 38
            "504b0506 0000 0000 0100 0100 33000000 26000000 0000");
    // Compared as hex text so that a failure shows readable bytes.
    EXPECT_EQ(archive.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
}

TEST(NanoZip, EmptyArchiveIsTheEndRecordAndIsRefusedByTheReader)
{
    const QByteArray archive = Zip({}, [](TNanoZip &zip) { zip.SetComment(u"leer"_s); });
    // 22 bytes of end record with all counts, sizes and offsets 0, then the comment length 4 and
    // the comment itself.
    EXPECT_EQ(archive, QByteArray::fromHex("504b0506 0000 0000 0000 0000 00000000 00000000 0400") + "leer");
    EXPECT_EQ(TypedErrorOf([&] { Unzip(archive); }), u"EInvalidRepository: Invalid Repository Position"_s);
}

TEST(NanoZip, RoundTripsByMethodAndLevel)
{
    const QByteArray data = RandomBytes(50000, 1);
    // The flags column holds the deflate option bits that each level leaves in the header. Go by
    // the results, not by the level names: clDefault yields output larger than the input, while
    // clNone compresses.
    const struct
    {
        const char *name;
        TNanoCompressionMethod method;
        TNanoCompressionLevel level;
        uint16_t flags;
    } cases[] = {
        { "deflated, tightest", cmDeflated, TNanoCompressionLevel::clTightest, 2 },
        { "deflated, fastest", cmDeflated, TNanoCompressionLevel::clFastest, 6 },
        { "deflated, faster", cmDeflated, TNanoCompressionLevel::clFaster, 4 },
        { "deflated, normal", cmDeflated, TNanoCompressionLevel::clNormal, 0 },
        { "deflated, level 0", cmDeflated, TNanoCompressionLevel::clDefault, 0 },
        { "deflated, level 9", cmDeflated, TNanoCompressionLevel::clNone, 0 },
        { "stored keeps the level's flags", cmStored, TNanoCompressionLevel::clFastest, 6 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The one-byte second entry shows that the writer starts afresh after a large one and that
        // very short data survives each method.
        const QByteArray archive
            = Zip({ { u"daten.bin"_s, data }, { u"klein.txt"_s, "x" } }, [&](TNanoZip &zip) {
                  zip.SetCompressionMethod(c.method);
                  zip.SetCompressionLevel(c.level);
              });
        // The first local header starts at 0, so its flags are at 6, its method at 8 and its
        // compressed size at 18.
        EXPECT_EQ(Get16(archive, 6), c.flags);
        EXPECT_EQ(Get16(archive, 8), c.method);
        const uint32_t compressed = Get32(archive, 18);
        if (c.method == cmStored)
            EXPECT_EQ(compressed, uint32_t(data.size()));
        else if (c.level
            == TNanoCompressionLevel::clDefault) // deflate level 0: stored blocks inside the deflate stream
            EXPECT_GT(compressed, uint32_t(data.size()));
        else
            EXPECT_LT(compressed, uint32_t(data.size()));
        const auto entries = Unzip(archive);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].second, data);
        EXPECT_EQ(entries[1].second, QByteArray("x"));
    }
}

TEST(NanoZip, DeflateRunsWithTheLevelOrdinalAndRawStreams)
{
    const QByteArray data = RandomBytes(20000, 2);
    const QByteArray archive = Zip({ { u"d"_s, data } });
    // The same bytes as raw deflate at level 8 with the default parameters.
    z_stream z {};
    // Negative window bits ask zlib for a raw stream without its header and checksum, which is the
    // form zip entries hold.
    deflateInit2(&z, 8, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives room for the worst case, so the single call with Z_FINISH must reach the
    // end of the stream.
    QByteArray expected(int(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(expected.data());
    z.avail_out = uInt(expected.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    expected.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    // The data begin after the 30 bytes of local header and the one-letter name "d".
    EXPECT_EQ(archive.mid(30 + 1, expected.size()), expected);
}

TEST(NanoZip, NamesKeepSlashesInTheHeadersAndBackslashesOutside)
{
    // The entry "z" is the one patched to "-" below. Its name has one letter too, so no length or
    // offset changes.
    QByteArray archive = Zip({ { u"a\\b.txt"_s, "1" }, { u"z"_s, "2" } });
    EXPECT_EQ(archive.mid(30, 7), QByteArray("a/b.txt"));
    const qsizetype directory = DirectoryStart(archive);
    EXPECT_EQ(archive.mid(directory + 46, 7), QByteArray("a/b.txt"));
    // Another writer's entry named "-" (our writer refuses a name that reads as blank).
    archive[archive.lastIndexOf(QByteArray::fromHex("504b0102")) + 46] = '-';
    // The search starts at 4 to step over the first local header at 0. The name is changed in the
    // directory and in the local header alike.
    archive[archive.indexOf(QByteArray::fromHex("504b0304"), 4) + 30] = '-';

    QByteArray copy = archive;
    QBuffer container(&copy);
    container.open(QIODevice::ReadOnly);
    TNanoUnZip unzip;
    unzip.SetContainer(&container);
    // A lookup ignores case and takes either slash, but it compares the whole path: "b.txt" alone
    // does not find "a/b.txt".
    EXPECT_EQ(unzip.IndexOfContent(u"A\\B.TXT"_s), 0);
    EXPECT_EQ(unzip.IndexOfContent(u"a/b.txt"_s), 0);
    EXPECT_EQ(unzip.IndexOfContent(u"b.txt"_s), -1);
    TNanoContent content;
    unzip.GetContent(0, &content);
    EXPECT_EQ(content.Name(), u"a\\b.txt"_s);
    EXPECT_EQ(content.StoredName(), u"a/b.txt"_s);
    unzip.GetContent(1, &content);
    EXPECT_EQ(content.Name(), QString()); // the stored name "-"
}

TEST(NanoZip, NonAsciiNamesAreUtf8WithTheLanguageFlag)
{
    const QByteArray archive
        = Zip({ { u"Prüfung/Größe €.txt"_s, "x", u"Bemerkung: ä"_s }, { u"plain"_s, "y" } });
    // Hex 0800 marks the name as UTF-8, and the 2 is the option bit of the default level.
    EXPECT_EQ(Get16(archive, 6), 0x0802);
    EXPECT_EQ(archive.mid(30, Get16(archive, 26)), u"Prüfung/Größe €.txt"_s.toUtf8());
    EXPECT_EQ(Get16(archive, DirectoryStart(archive) + 4), 0x0B00); // made by NTFS
    // The second local header follows directly on the first entry's name and data, as the writer
    // adds no extra field. This shows that the UTF-8 flag is decided for each entry and not for
    // the archive.
    const qsizetype second = 30 + Get16(archive, 26) + Get32(archive, 18);
    EXPECT_EQ(Get16(archive, second + 6), 0x0002); // ASCII names stay as they were
    const auto entries = Unzip(archive);
    EXPECT_EQ(entries[0].first, u"Prüfung\\Größe €.txt"_s);
}

TEST(NanoZip, NamesOfOtherWritersAreDecoded)
{
    // One stored entry whose name bytes, flags, host system and extra field vary.
    auto archiveWith = [](const QByteArray &name, uint16_t flags, uint16_t madeBy, const QByteArray &extra) {
        // 30 bytes of header before the name. CRC, sizes and method stay 0, which describes a
        // valid stored entry without data, so the cases differ just in how the name has to be
        // read.
        QByteArray local = QByteArray::fromHex("504b0304 1400") + QByteArray(2, '\0')
            + QByteArray::fromHex("0000 0000 0000") + QByteArray::fromHex("00000000 00000000 00000000")
            + QByteArray(4, '\0') + name;
        Put16(local, 6, flags);
        Put16(local, 26, uint16_t(name.size()));
        QByteArray central = QByteArray::fromHex("504b0102") + QByteArray(42, '\0') + name + extra;
        Put16(central, 4, madeBy);
        Put16(central, 8, flags);
        Put16(central, 28, uint16_t(name.size()));
        Put16(central, 30, uint16_t(extra.size()));
        QByteArray end = QByteArray::fromHex("504b0506 0000 0000 0100 0100") + QByteArray(10, '\0');
        // Offset 12 takes the directory's size and 16 its position. The position equals the length
        // of the local part because nothing else stands in front.
        Put32(end, 12, uint32_t(central.size()));
        Put32(end, 16, uint32_t(local.size()));
        return local + central + end;
    };
    const QByteArray utf8 = u"Müller.txt"_s.toUtf8();
    // Field id, length, version 1, CRC of the header's name, then the UTF-8 name.
    QByteArray unicodePath
        = QByteArray::fromHex("7570") + QByteArray(2, '\0') + char(1) + QByteArray(4, '\0') + utf8;
    // The length covers the version byte, the four CRC bytes and the name: 5 + 11 = 16 for
    // "Müller.txt".
    Put16(unicodePath, 2, uint16_t(5 + utf8.size()));
    const QByteArray legacy = "M\xFC"
                              "ller.txt";
    // The CRC is taken over the legacy name bytes, which ties the field to the name in the header.
    // It stands at 5, after id, length and version.
    Put32(unicodePath, 5,
        uint32_t(crc32(0, reinterpret_cast<const Bytef *>(legacy.constData()), uInt(legacy.size()))));
    // The high byte of the "made by" value names the host system. With the UTF-8 flag unset, it
    // separates the two plain cases: 3 for Unix is read as UTF-8, 0 as Windows-1252, where the
    // byte FC is "ü".
    const struct
    {
        const char *name;
        QByteArray archive;
    } cases[] = {
        { "flagged UTF-8", archiveWith(utf8, 0x0800, 0x0014, {}) },
        { "Windows-1252 of the program's own archives", archiveWith(legacy, 0, 0x0014, {}) },
        { "UTF-8 of Info-ZIP on Unix", archiveWith(utf8, 0, 0x031E, {}) },
        { "Info-ZIP Unicode path field", archiveWith(legacy, 0, 0x0014, unicodePath) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto entries = Unzip(c.archive);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].first, u"Müller.txt"_s);
    }
}

TEST(NanoZip, WriterRefusals)
{
    QBuffer container, other;
    container.open(QIODevice::ReadWrite);
    other.open(QIODevice::ReadWrite);
    // The actions that just call SetName show that forbidden characters are refused when the name
    // is set, before a writer is involved. Swapping the container is refused even without an
    // entry; it has to be detached first.
    const struct
    {
        const char *name;
        std::function<void(TNanoZip &, TNanoContent &)> action;
        QString error;
    } cases[] = {
        { "no entry", [](auto &zip, auto &) { zip.AddContentPart(nullptr, true, true); },
            u"EInvalidContent: Content event must be assigned"_s },
        { "blank name",
            [](auto &zip, auto &c) {
                c.SetName(u"  "_s);
                c.Stream()->write("x");
                zip.AddContent(&c);
            },
            u"EInvalidContent: Content name can not be blank"_s },
        { "wildcard", [](auto &, auto &c) { c.SetName(u"a*b"_s); },
            u"EInvalidContent: Invalid Content name: a*b"_s },
        { "colon", [](auto &, auto &c) { c.SetName(u"C:\\x"_s); },
            u"EInvalidContent: Invalid Content name: C:\\x"_s },
        { "question mark", [](auto &, auto &c) { c.SetName(u"wer?"_s); },
            u"EInvalidContent: Invalid Content name: wer?"_s },
        { "control character", [](auto &, auto &c) { c.SetName(u"a\tb"_s); },
            u"EInvalidContent: Invalid Content name: a\tb"_s },
        { "name added before",
            [](auto &zip, auto &c) {
                c.SetName(u"Header"_s);
                c.Stream()->write("x");
                zip.AddContent(&c);
                // Differs from the first name in case alone and still counts as the same entry.
                c.SetName(u"HEADER"_s);
                c.Stream()->write("y");
                zip.AddContent(&c);
            },
            u"EInvalidContent: Content already in the Container"_s },
        { "renaming a bound entry to an added name",
            [](auto &zip, auto &c) {
                c.SetName(u"Info"_s);
                c.Stream()->write("x");
                zip.AddContent(&c);
                c.SetName(u"teil"_s);
                c.Stream()->write("x");
                // Leaves the entry open, so the change of name below meets a writer that already
                // holds "Info". The comparison ignores case here as well.
                zip.AddContentPart(&c, true, false);
                c.SetName(u"info"_s);
            },
            u"EInvalidContent: Content already in the Container"_s },
        { "another container", [&](auto &zip, auto &) { zip.SetContainer(&other); },
            u"EInvalidContent: Contains Data"_s },
        { "method 6", [](auto &zip, auto &) { zip.SetCompressionMethod(cmImploded); },
            u"EInvalidCompressionMethod: Invalid Compression Compression Method"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one buffer, so it is emptied and rewound; otherwise the next writer
        // would find the remains of the previous case.
        container.buffer().clear();
        container.seek(0);
        TNanoZip zip;
        zip.SetContainer(&container);
        TNanoContent content;
        EXPECT_EQ(TypedErrorOf([&] { c.action(zip, content); }), c.error);
        // Detaching may raise again, for instance after the case that leaves an entry open. That
        // second error is caught and dropped, as the one under test has been compared already. It
        // also releases the container before the entry object is destroyed.
        TypedErrorOf([&] { zip.SetContainer(nullptr); });
    }
}

TEST(NanoZip, FinishingWithAnOpenEntryDropsTheContainerWithoutDirectory)
{
    QBuffer container;
    container.open(QIODevice::ReadWrite);
    TNanoZip zip;
    zip.SetContainer(&container);
    TNanoContent content;
    content.SetName(u"teil"_s);
    content.Stream()->write("erster Teil");
    // First part but not the last, so the entry remains open.
    zip.AddContentPart(&content, true, false);
    // The call raises and still lets go of the container. Callers must not expect to finish the
    // archive afterwards: the writer has no container, its count is -1, and no end record was
    // written.
    EXPECT_EQ(TypedErrorOf([&] { zip.SetContainer(nullptr); }), u"EInvalidContent: Content Contains Data"_s);
    EXPECT_EQ(zip.Container(), nullptr);
    EXPECT_EQ(zip.ContentCount(), -1);
    EXPECT_FALSE(container.data().contains(QByteArray::fromHex("504b0506")));
}

TEST(NanoZip, AnEmptyStreamWritesNoEntry)
{
    QBuffer container;
    container.open(QIODevice::ReadWrite);
    TNanoZip zip;
    zip.SetContainer(&container);
    TNanoContent content;
    content.SetName(u"leer"_s);
    content.SetComment(u"bleibt nicht"_s);
    // Adding an entry without data resets the object as a real addition would, so a caller must
    // set name and comment again before using it further.
    zip.AddContent(&content);
    EXPECT_EQ(zip.ContentCount(), 0);
    EXPECT_EQ(content.Name(), QString());
    EXPECT_EQ(content.Comment(), QString());
    EXPECT_EQ(content.State(), 0);
    zip.SetContainer(nullptr);
    // Just the end record, which is 22 bytes long without a comment.
    EXPECT_EQ(container.data().size(), 22);
}

TEST(NanoZip, ALargeEntryInPartsWithProgress)
{
    // The sizes are chosen against the 1 MiB block: the first part needs two blocks, the second
    // fits into one.
    const QByteArray first = RandomBytes(1500000, 3), second = RandomBytes(900000, 4);
    std::vector<int> written;
    QBuffer container;
    container.open(QIODevice::ReadWrite);
    {
        TNanoZip zip;
        zip.OnProgress = [&](QObject *sender, const QString &name, int percent) {
            EXPECT_EQ(sender, &zip);
            // The name was set with "/", but progress reports it with a backslash, as Name does.
            EXPECT_EQ(name, u"gross\\daten"_s);
            written.push_back(percent);
        };
        zip.SetCompressionLevel(TNanoCompressionLevel::clFastest);
        zip.SetContainer(&container);
        TNanoContent content;
        content.SetName(u"gross/daten"_s);
        content.Stream()->write(first);
        zip.AddContentPart(&content, true, false);
        // Adding a part empties the stream, so the next part can be written straight into it
        // without repeating the first.
        EXPECT_EQ(content.Stream()->size(), 0);
        content.Stream()->write(second);
        zip.AddContentPart(&content, false, true);
        zip.SetContainer(nullptr);
    }
    // 1048576 of 1500000 bytes are 69.9 percent, reported as 70. The percentage refers to the part
    // at hand and not to the whole entry, whose final size the writer cannot know yet.
    EXPECT_EQ(written, (std::vector<int> { 0, 70, 100, 100 })); // per part: blocks of 1 MiB
    std::vector<int> read;
    QByteArray archive = container.data();
    QBuffer input(&archive);
    input.open(QIODevice::ReadOnly);
    TNanoUnZip unzip;
    unzip.OnProgress = [&](QObject *, const QString &, int percent) { read.push_back(percent); };
    unzip.SetContainer(&input);
    TNanoContent content;
    unzip.GetContent(0, &content);
    EXPECT_EQ(content.Stream()->readAll(), first + second);
    // The reader knows the full size of 2400000 bytes: one block is 43.7 percent, reported as 44,
    // and two are 87.4, reported as 87.
    EXPECT_EQ(read, (std::vector<int> { 0, 44, 87, 100, 100 }));
}

TEST(NanoZip, ExtractingIntoAFullerStreamLeavesTheSurplusAndRewinds)
{
    const QByteArray archive = Zip({ { u"kurz"_s, "neu" } });
    QByteArray copy = archive;
    QBuffer container(&copy);
    container.open(QIODevice::ReadOnly);
    TNanoUnZip unzip;
    unzip.SetContainer(&container);
    TNanoContent content;
    content.Stream()->write("ALTER INHALT");
    // Writing left the position at 12. Back at the start, the three new bytes fall on "ALT" and
    // the rest stays, as extraction does not shorten the stream. Callers that reuse an entry
    // object have to clear it first.
    content.Stream()->seek(0);
    unzip.GetContent(0, &content);
    EXPECT_EQ(content.Stream()->pos(), 0);
    EXPECT_EQ(content.Stream()->readAll(), QByteArray("neuER INHALT"));
    EXPECT_EQ(content.State(), 2);
    // Extraction binds the entry object to the reader, just as adding a part binds it to a writer.
    EXPECT_EQ(content.Container(), &unzip);
}

TEST(NanoZip, AppendingKeepsTheOldEntriesByteForByte)
{
    const QByteArray original = Zip({ { u"Header"_s, "h" }, { u"DF1"_s, "eins" } },
        [](TNanoZip &zip) { zip.SetComment(u"Austausch"_s); });
    QBuffer container;
    container.setData(original);
    container.open(QIODevice::ReadWrite);
    TNanoZip zip;
    zip.SetContainer(&container);
    EXPECT_EQ(zip.ContentCount(), 2);
    // Attaching to an existing archive takes over its entries and its comment.
    EXPECT_EQ(zip.Comment(), u"Austausch"_s);
    TNanoContent content;
    content.SetName(u"DF1"_s); // a name of the old entries is accepted again
    content.Stream()->write("zwei");
    zip.AddContent(&content);
    zip.SetContainer(nullptr);

    const QByteArray appended = container.data();
    const qsizetype oldDirectory = DirectoryStart(original);
    // Old data must not move, because the old directory records keep their offsets.
    EXPECT_EQ(appended.left(oldDirectory), original.left(oldDirectory));
    const qsizetype newDirectory = DirectoryStart(appended);
    // The length takes the 22 bytes of the end record and the 9 of "Austausch" off the original.
    // What remains are the two old records, 46 + 6 and 46 + 3 bytes, 101 in all, and they must
    // open the new directory unchanged.
    EXPECT_EQ(appended.mid(newDirectory, original.size() - 22 - oldDirectory - 9),
        original.mid(
            oldDirectory, original.size() - 22 - oldDirectory - 9)); // old records, minus the comment
    const auto entries = Unzip(appended);
    ASSERT_EQ(entries.size(), 3u);
    // The archive now holds two entries named "DF1". The new one comes last and is reached here by
    // its index.
    EXPECT_EQ(entries[2], std::make_pair(u"DF1"_s, QByteArray("zwei")));
}

TEST(NanoZip, ArchivesBehindOtherDataAreRead)
{
    // The offsets inside the archive still count from its own first byte, so each of them is 100
    // too small as a position in the container, and the reader has to allow for that.
    const QByteArray archive = QByteArray(100, 'P') + Zip({ { u"x"_s, "daten" }, { u"y"_s, "mehr" } });
    const auto entries = Unzip(archive);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].second, QByteArray("mehr"));
    // Appending keeps the data in front and the offsets relative to the archive.
    QBuffer container;
    container.setData(archive);
    container.open(QIODevice::ReadWrite);
    TNanoZip zip;
    zip.SetContainer(&container);
    TNanoContent content;
    content.SetName(u"z"_s);
    content.Stream()->write("dazu");
    zip.AddContent(&content);
    zip.SetContainer(nullptr);
    EXPECT_TRUE(container.data().startsWith(QByteArray(100, 'P')));
    EXPECT_EQ(Unzip(container.data()).at(2).second, QByteArray("dazu"));
}

TEST(NanoZip, DataDescriptorFlagSkipsTheLocalHeaderChecks)
{
    QByteArray archive = Zip({ { u"d"_s, RandomBytes(3000, 5) } });
    // Bit 3 says that CRC and sizes follow the data. The local header's copies at 14, 18 and 22
    // are then 0, and the reader must rely on the directory. Without the bit, such differences
    // raise, as the damaged archives below show.
    Put16(archive, 6, Get16(archive, 6) | 0x0008);
    Put32(archive, 14, 0);
    Put32(archive, 18, 0);
    Put32(archive, 22, 0);
    EXPECT_EQ(Unzip(archive).at(0).second, RandomBytes(3000, 5));
}

TEST(NanoZip, DamagedArchivesAndEntriesRaise)
{
    const QByteArray stored
        = Zip({ { u"a.txt"_s, "abcdefghij" } }, [](TNanoZip &z) { z.SetCompressionMethod(cmStored); });
    const QByteArray deflated = Zip({ { u"d.bin"_s, RandomBytes(200000, 6) } });
    // Neither archive has a comment, so the end record is the last 22 bytes.
    const qsizetype dir = DirectoryStart(stored), end = stored.size() - 22;
    const qsizetype dDir = DirectoryStart(deflated);
    // Works on a copy, so each case starts from an intact archive and carries a single kind of
    // damage.
    auto patched = [](QByteArray bytes, const std::function<void(QByteArray &)> &patch) {
        patch(bytes);
        return bytes;
    };
    // Each case aims at one check, so its damage has to pass the checks that come before it.
    // Changing a local field alone makes it disagree with the directory. A directory size of 500
    // exceeds the bytes in front of the end record. In the stored entry the data start at 30 + 5 =
    // 35, so position 38 alters the fourth data byte.
    const struct
    {
        const char *name;
        QByteArray archive;
        QString error;
    } cases[] = {
        { "four bytes", QByteArray("PK\x05\x06"), u"EEndOfStream: Does not have enough data"_s },
        { "no end record", QByteArray(5000, 'x'), u"EInvalidRepository: Invalid Repository Position"_s },
        { "spanned, this disk", patched(stored, [&](auto &b) { Put16(b, end + 4, 1); }),
            u"EInvalidRepository: Invalid Repository Current Disk Index. Spanning is not supported"_s },
        { "spanned, directory disk", patched(stored, [&](auto &b) { Put16(b, end + 6, 1); }),
            u"EInvalidRepository: Invalid Repository Disk Index. Spanning is not supported"_s },
        { "entry counts differ", patched(stored, [&](auto &b) { Put16(b, end + 10, 2); }),
            u"EInvalidRepository: Container: Invalid Repository Entry Count"_s },
        { "directory beyond the end record", patched(stored, [&](auto &b) { Put32(b, end + 12, 500); }),
            u"EInvalidRepository: Container: Invalid  Repository Position"_s },
        { "directory record signature", patched(stored, [&](auto &b) { b[dir + 1] = 'X'; }),
            u"EInvalidRepository: Invalid Repository Header Magic"_s },
        { "directory name cut short", patched(stored, [&](auto &b) { Put16(b, dir + 28, 900); }),
            u"EInvalidStream: Invalid Data Read From Stream"_s },
        { "local header signature", patched(stored, [&](auto &b) { b[2] = 'X'; }),
            u"EInvalidMagic: Invalid Container Magic"_s },
        { "local CRC", patched(stored, [&](auto &b) { Put32(b, 14, 1); }), u"EInvalidCRC: Invalid CRC"_s },
        { "local compressed size", patched(stored, [&](auto &b) { Put32(b, 18, 9); }),
            u"EInvalidContainer: Invalid Compressed Size"_s },
        { "local uncompressed size", patched(stored, [&](auto &b) { Put32(b, 22, 9); }),
            u"EInvalidContainer: Invalid Uncompressed Size"_s },
        { "local name length", patched(stored, [&](auto &b) { Put16(b, 26, 4); }),
            u"EInvalidContainer: Invalid Filename Size"_s },
        { "directory method", patched(stored, [&](auto &b) { Put16(b, dir + 10, 12); }),
            u"EInvalidCompressionMethod: Invalid Compression Compression Method"_s },
        { "local method", patched(stored, [&](auto &b) { Put16(b, 8, 8); }),
            u"EInvalidCompressionMethod: Invalid Compression Compression Method"_s },
        { "stored data changed", patched(stored, [&](auto &b) { b[35 + 3] = 'X'; }),
            u"EInvalidCRC: Invalid CRC"_s },
        { "deflated, CRC of other data",
            patched(deflated,
                [&](auto &b) {
                    // Both copies of the CRC are changed alike. The headers then agree, and the
                    // error can come to light just by comparing with the extracted data.
                    Put32(b, 14, Get32(b, 14) ^ 1);
                    Put32(b, dDir + 16, Get32(b, dDir + 16) ^ 1);
                }),
            u"EInvalidCRC: Invalid CRC"_s },
        { "encrypted", patched(deflated, [&](auto &b) { Put16(b, dDir + 8, Get16(b, dDir + 8) | 1); }),
            u"EInvalidPassword: Encrypted data is not supported"_s },
        { "sizes claim more than the deflate stream holds",
            patched(deflated,
                [&](auto &b) {
                    // Again raised in both places, so the sizes agree and it is the deflate stream
                    // that ends ten bytes too soon.
                    Put32(b, 22, Get32(b, 22) + 10);
                    Put32(b, dDir + 24, Get32(b, dDir + 24) + 10);
                }),
            u"EEndOfStream: Premature end of stream"_s },
        { "compressed data cut short",
            patched(deflated,
                [&](auto &b) {
                    // Halving both copies makes the reader stop in the middle of the deflate
                    // stream, although more bytes follow in the container.
                    Put32(b, 18, Get32(b, 18) / 2);
                    Put32(b, dDir + 20, Get32(b, dDir + 20) / 2);
                }),
            u"EEndOfStream: Premature end of stream"_s },
        { "stored name with a wildcard", patched(stored, [&](auto &b) { b[dir + 46 + 1] = '*'; }),
            u"EInvalidContent: Invalid Content name: a*txt"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExtractError(c.archive), c.error);
    }
}

TEST(NanoZip, ChangedDeflateDataNeverReadsAsWhole)
{
    const QByteArray data = RandomBytes(200000, 8);
    const QByteArray deflated = Zip({ { u"d.bin"_s, data } });
    const uint32_t compressed = Get32(deflated, 18);
    // Probes about 25 places spread over the whole deflate stream. The step is an integer
    // division, so the stream must have at least 25 bytes or the loop would not advance.
    for (uint32_t at = 0; at < compressed; at += compressed / 25) {
        SCOPED_TRACE(at);
        QByteArray damaged = deflated;
        // The data start after 30 bytes of header and the 5 letters of "d.bin". XOR with a value
        // other than 0 changes the byte whatever it was.
        damaged[30 + 5 + at] = char(damaged[30 + 5 + at] ^ 0x5A);
        const QString error = ExtractError(damaged);
        // Which of the two errors appears depends on the place: the stream may break off, or it
        // may decode to wrong data that the CRC exposes.
        EXPECT_TRUE(error.startsWith(u"EInvalidCRC"_s) || error.startsWith(u"EEndOfStream"_s))
            << error.toStdString();
    }
}

TEST(NanoZip, AContainerThatEndsEarlyIsNotReadAsAWholeEntry)
{
    QByteArray archive = Zip({ { u"d.bin"_s, RandomBytes(300000, 7) } });
    QBuffer container(&archive);
    container.open(QIODevice::ReadOnly);
    TNanoUnZip unzip;
    unzip.SetContainer(&container);
    // QBuffer works on this very array, so the reader sees the cut at once. The local header, the
    // name and 1000 data bytes remain, and the directory is already in the reader, so the failure
    // shows first while the data are read.
    archive.truncate(30 + 5 + 1000); // the file is cut after its directory was read
    TNanoContent content;
    EXPECT_EQ(
        TypedErrorOf([&] { unzip.GetContent(0, &content); }), u"EEndOfStream: Premature end of stream"_s);
    // The stream is rewound even when extraction fails, so its position says nothing about
    // success.
    EXPECT_EQ(content.Stream()->pos(), 0);
}

TEST(NanoZip, ReaderRefusals)
{
    QByteArray archive = Zip({ { u"x"_s, "1" } });
    QBuffer container(&archive);
    container.open(QIODevice::ReadOnly);
    TNanoUnZip unzip;
    TNanoContent content;
    // The order of the cases matters: the first two need a reader without container, the third
    // attaches it, and those after it rely on that.
    const struct
    {
        const char *name;
        std::function<void()> action;
        QString error;
    } cases[] = {
        { "lookup without container", [&] { unzip.IndexOfContent(u"x"_s); },
            u"EInvalidContainer: Container must be assigned"_s },
        { "extract without container", [&] { unzip.GetContent(0, &content); },
            u"EInvalidContainer: Container must be assigned"_s },
        { "index past the end",
            [&] {
                // The archive has one entry, so 0 is the sole valid index and 1 is the first one
                // past the end.
                unzip.SetContainer(&container);
                unzip.GetContent(1, &content);
            },
            u"EInvalidIndex: Invalid Index"_s },
        { "negative index", [&] { unzip.GetContent(-1, &content); }, u"EInvalidIndex: Invalid Index"_s },
        { "no entry object", [&] { unzip.GetContent(0, nullptr); },
            u"EInvalidContent: Content must be assigned"_s },
        { "blank lookup", [&] { unzip.IndexOfContent(u" "_s); },
            u"EInvalidContent: Content name can not be blank"_s },
        { "lookup of 257 characters", [&] { unzip.IndexOfContent(QString(257, u'n')); },
            u"EInvalidContent: Content name can not be longer than 256 characters"_s },
        { "lookup of 256 characters", [&] { ASSERT_EQ(unzip.IndexOfContent(QString(256, u'n')), -1); },
            u"<none>"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TypedErrorOf(c.action), c.error);
    }
}

TEST(NanoZip, LongNamesAreWrittenAndExtractedByIndex)
{
    // Beyond the 256 characters that IndexOfContent accepts. The limit belongs to the lookup, so
    // such an entry can be written and extracted by index but not found by name.
    const QString name = QString(300, u'l');
    const auto entries = Unzip(Zip({ { name, "lang" } }));
    EXPECT_EQ(entries.at(0).first, name);
}

TEST(NanoZip, DosStampsAreRepaired)
{
    // Fixes the present moment, which the case 24:00:00 takes as its result.
    SetClock([] { return EncodeDateTime(2025, 6, 1, 8, 0); });
    const auto dos = [](int year, int month, int day, int hour, int minute, int second) {
        // Seven bits of year since 1980, four of month, five each of day and hour, six of minute
        // and five of half seconds. The fields can hold more than a calendar allows, for example
        // 62 seconds as 31. From 2044 on the year offset is 64 or more and sets the top bit, so
        // the arithmetic has to stay unsigned.
        return uint32_t(year - 1980) << 25 | uint32_t(month) << 21 | uint32_t(day) << 16
            | uint32_t(hour) << 11 | uint32_t(minute) << 5 | uint32_t(second / 2);
    };
    // Most fields out of range move to the nearest valid value: 31 February becomes the 28th,
    // month 13 becomes 12, minute 60 becomes 59. Hours differ: 25 becomes 0, while exactly
    // 24:00:00 gives the clock's time.
    const struct
    {
        const char *name;
        uint32_t stamp;
        TDateTime expected;
    } cases[] = {
        { "ordinary", dos(2024, 2, 29, 13, 45, 30), Stamp() },
        { "day and month 0", dos(2001, 0, 0, 10, 0, 0), EncodeDateTime(2001, 1, 1, 10, 0) },
        { "day beyond the month", dos(2023, 2, 31, 0, 0, 0), EncodeDate(2023, 2, 28) },
        { "month 13", dos(2023, 13, 5, 0, 0, 0), EncodeDate(2023, 12, 5) },
        { "minute 60, second 62", dos(2023, 5, 5, 10, 60, 62), EncodeDateTime(2023, 5, 5, 10, 59, 59) },
        { "hour 25", dos(2023, 5, 5, 25, 1, 0), EncodeDateTime(2023, 5, 5, 0, 1) },
        { "24:00:00 is the moment of reading", dos(2023, 5, 5, 24, 0, 0), EncodeDateTime(2025, 6, 1, 8, 0) },
        { "year 2044 and later", dos(2100, 12, 31, 23, 59, 58), EncodeDateTime(2100, 12, 31, 23, 59, 58) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The values count days, so the tolerance is below a tenth of a millisecond, far finer
        // than the two seconds of a stamp.
        EXPECT_NEAR(NanoDosToDateTime(c.stamp), c.expected, 1e-9);
    }
    // Takes back the fixed clock so that it does not reach other tests. The comparisons above do
    // not end the test when they fail, so this line is still reached.
    SetClock({});
    // Seven bits of year reach from 1980 to 2107. Dates on either side of that give 0 instead of
    // wrapping round.
    EXPECT_EQ(NanoDateTimeToDos(EncodeDate(1979, 12, 31)), 0u);
    EXPECT_EQ(NanoDateTimeToDos(EncodeDate(2108, 1, 1)), 0u);
    EXPECT_EQ(NanoDateTimeToDos(Stamp()), dos(2024, 2, 29, 13, 45, 30));
}

TEST(NanoZip, EntriesOutliveNeitherSideOfTheirComponent)
{
    QBuffer container;
    container.open(QIODevice::ReadWrite);
    auto content = std::make_unique<TNanoContent>();
    {
        TNanoZip zip;
        zip.SetContainer(&container);
        content->SetName(u"teil"_s);
        zip.AddContentPart(content.get(), true, false); // empty: nothing written, still bound
        EXPECT_EQ(content->Container(), &zip);
    }
    EXPECT_EQ(content->Container(), nullptr); // unbound when the writer went
    // The writer is already gone, so destroying the entry now must not reach for it.
    content.reset();

    // An entry destroyed while bound writes what its stream holds.
    QBuffer second;
    second.open(QIODevice::ReadWrite);
    TNanoZip zip;
    zip.SetContainer(&second);
    {
        TNanoContent last;
        last.SetName(u"zuletzt"_s);
        zip.AddContentPart(&last, true, false); // empty: writes nothing, stays bound
        // Written after the last call to the writer, so these bytes enter the archive just through
        // the destructor of the entry object. That also closes the entry; left open, it would make
        // the detaching below raise.
        last.Stream()->write("spät");
    }
    zip.SetContainer(nullptr);
    EXPECT_EQ(Unzip(second.data()).at(0).second, u"spät"_s.toUtf8());
}
