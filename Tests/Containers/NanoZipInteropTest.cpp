// The codec against the standard tools, run as real processes on temporary files:
// Info-ZIP's zip, unzip and zipinfo, and Python's zipfile, in both directions.
#include "Containers/NanoZipUnzip.h"
#include "ContainersTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Carries what a finished tool left behind, so that a test can check the exit code and quote the
// tool's own error text when an expectation fails.
struct Result
{
    // Differs from 0, so a result that was not filled in does not read as success.
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

// Runs one tool to its end inside the given folder and collects its output. Failures are recorded
// with EXPECT because gtest's ASSERT macros need a void function, so callers still have to check
// the exit code themselves.
Result RunTool(const QString &program, const QStringList &arguments, const QString &folder)
{
    // The system's own tools first: version managers' shims start slowly.
    QString path = QStandardPaths::findExecutable(program, { u"/usr/bin"_s, u"/bin"_s });
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(program);
    EXPECT_FALSE(path.isEmpty()) << program.toStdString() << " is not installed (scripts/install-deps.sh)";
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A UTF-8 locale makes the tools take and print names such as "Größe" in the encoding the
    // tests compare with, whatever the machine's own locale is.
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    env.insert(u"LANG"_s, u"C.UTF-8"_s);
    env.insert(u"PYTHONIOENCODING"_s, u"utf-8"_s);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    // The arguments go to the process as a list without a shell, so blanks and umlauts in names
    // need no quoting.
    process.start(path, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    return { process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError() };
}

// Repeating text with a growing number: seed 3 gives "Fahrstunde 0", "Fahrstunde 3", "Fahrstunde
// 6" and so on. It deflates well, and the last phrase is cut so that the size is exact.
QByteArray Sample(int size, char seed)
{
    QByteArray bytes;
    bytes.reserve(size);
    for (int i = 0; bytes.size() < size; ++i)
        bytes += "Fahrstunde " + QByteArray::number(i * seed) + " Klasse B; ";
    bytes.truncate(size);
    return bytes;
}

// Pseudo-random bytes from a 32-bit xorshift, hard to compress. The start value is fixed, so each
// call repeats the same sequence and a test can build its expected data again. It must not be 0,
// because xorshift would then yield zeros for ever.
QByteArray Binary(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    uint32_t x = 2463534242u;
    for (char &b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = char(x);
    }
    return bytes;
}

// Lowercase hex, the form that Python's hexdigest prints, so both can be compared as text.
QString Sha(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The entries of our own test archives: a deflated text, a stored binary, and an
// empty entry that the writer leaves out.
const std::map<QString, QByteArray> &Written()
{
    // Holds the three entries with content; the empty one is added in WriteOurArchive and must not
    // turn up here. The keys use "/" because unzip and Python report names that way.
    static const std::map<QString, QByteArray> entries = {
        { u"Prüfung/Größe Übersicht.txt"_s, Sample(300000, 3) },
        { u"daten.bin"_s, Binary(70000) },
        { u"Header"_s, "Kopfdaten" },
    };
    return entries;
}

// Writes the deflated entries, then appends the stored one with a second writer.
void WriteOurArchive(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
    {
        // The inner scope ends the first writer before the second one takes over the same file.
        // Detaching the container completes the archive, which the second writer then opens as an
        // existing one.
        TNanoZip zip;
        zip.SetContainer(&file);
        TNanoContent content;
        for (const QString &name : { u"Prüfung/Größe Übersicht.txt"_s, u"Header"_s }) {
            content.SetName(name);
            content.Stream()->write(Written().at(name));
            zip.AddContent(&content);
        }
        content.SetName(u"leer.txt"_s); // empty: no entry
        zip.AddContent(&content);
        zip.SetContainer(nullptr);
    }
    file.seek(0);
    TNanoZip zip;
    // Set before the entry is added, so that this one is stored while the earlier entries stay
    // deflated.
    zip.SetCompressionMethod(cmStored);
    zip.SetContainer(&file);
    TNanoContent content;
    content.SetName(u"daten.bin"_s);
    content.Stream()->write(Written().at(u"daten.bin"_s));
    zip.AddContent(&content);
    zip.SetContainer(nullptr);
}

// Keys are the names as our reader reports them, with backslashes. Two entries of the same name
// would collapse into one key, the later one winning.
std::map<QString, QByteArray> ReadWithOurReader(
    const QString &path, std::map<QString, uint16_t> *methods = nullptr)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    TNanoUnZip unzip;
    unzip.SetContainer(&file);
    std::map<QString, QByteArray> entries;
    TNanoContent content;
    for (int i = 0; i < unzip.ContentCount(); ++i) {
        // Extraction overwrites a stream without shortening it, so a short entry after a long one
        // would keep the old tail without this.
        content.Clear();
        unzip.GetContent(i, &content);
        entries[content.Name()] = content.Stream()->readAll();
        if (methods)
            (*methods)[content.Name()] = content.CompressionMethod();
    }
    return entries;
}

} // namespace

// Each test gets its own fixture object and with it its own temporary folder, so several tests can
// use the name "unser.zip" without meeting each other's files.
class ZipInterop : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, which could do nothing without a
    // folder.
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
    QString Path(const QString &name) const { return FDir.filePath(name); }
    QString Folder() const { return FDir.path(); }

    QTemporaryDir FDir;
};

TEST_F(ZipInterop, InfoZipTestsListsAndExtractsOurArchives)
{
    WriteOurArchive(Path(u"unser.zip"_s));

    const Result test = RunTool(u"unzip"_s, { u"-t"_s, u"unser.zip"_s }, Folder());
    EXPECT_EQ(test.ExitCode, 0) << test.Out.toStdString() << test.Err.toStdString();
    EXPECT_TRUE(test.Out.contains("No errors detected")) << test.Out.toStdString();

    const Result info = RunTool(u"zipinfo"_s, { u"unser.zip"_s }, Folder());
    EXPECT_EQ(info.ExitCode, 0) << info.Err.toStdString();
    const QString listing = QString::fromUtf8(info.Out);
    // Four entries were handed to the writers, and the empty one must not be counted.
    EXPECT_TRUE(listing.contains(u"3 files"_s)) << listing.toStdString();
    // The X comes from the deflate option bits in the entry's flags: the writer's default level
    // sets the value 2, which zipinfo shows as maximum compression.
    EXPECT_TRUE(listing.contains(QRegularExpression(u"defX.*Prüfung/Größe Übersicht\\.txt"_s)))
        << listing.toStdString();
    EXPECT_TRUE(listing.contains(QRegularExpression(u"stor.*daten\\.bin"_s))) << listing.toStdString();
    EXPECT_FALSE(listing.contains(u"leer.txt"_s));

    // Extracting into a folder of its own and opening the files by name also proves that the
    // umlauts and the subfolder survive, not just the data.
    const Result extract = RunTool(u"unzip"_s, { u"-q"_s, u"unser.zip"_s, u"-d"_s, u"aus"_s }, Folder());
    EXPECT_EQ(extract.ExitCode, 0) << extract.Err.toStdString();
    for (const auto &[name, data] : Written()) {
        SCOPED_TRACE(name.toStdString());
        QFile file(Path(u"aus/"_s + name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), data);
    }
}

TEST_F(ZipInterop, PythonReadsOurArchives)
{
    WriteOurArchive(Path(u"unser.zip"_s));
    // With -c, the first argument after the script is sys.argv[1]. The script's assert ends Python
    // with a nonzero exit code if testzip finds a bad entry.
    const Result python = RunTool(u"python3"_s,
        { u"-c"_s, uR"(
import hashlib, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    print(json.dumps({i.filename: [hashlib.sha256(z.read(i)).hexdigest(), i.compress_type] for i in z.infolist()}))
)"_s,
            u"unser.zip"_s },
        Folder());
    ASSERT_EQ(python.ExitCode, 0) << python.Err.toStdString();
    const QJsonObject seen = QJsonDocument::fromJson(python.Out).object();
    ASSERT_EQ(seen.size(), 3) << python.Out.toStdString();
    for (const auto &[name, data] : Written()) {
        SCOPED_TRACE(name.toStdString());
        const auto entry = seen.value(name).toArray();
        EXPECT_EQ(entry.at(0).toString(), Sha(data));
        // Method numbers of the zip format: 0 is stored, 8 is deflated.
        EXPECT_EQ(entry.at(1).toInt(), name == u"daten.bin"_s ? 0 : 8);
    }
}

TEST_F(ZipInterop, WeReadInfoZipArchives)
{
    QDir(Folder()).mkpath(u"ein/Ordner"_s);
    const std::map<QString, QByteArray> files = {
        { u"ein/Ordner/Müller.txt"_s, Sample(200000, 5) },
        { u"ein/leer.txt"_s, {} },
        { u"ein/roh.bin"_s, Binary(50000) },
    };
    for (const auto &[name, data] : files) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    // -X leaves out the extra file attributes, and the files are listed singly. The second archive
    // keeps the attributes and is built by recursion, so the reader meets both forms.
    const Result deflated = RunTool(u"zip"_s,
        { u"-q"_s, u"-X"_s, u"def.zip"_s, u"ein/Ordner/Müller.txt"_s, u"ein/leer.txt"_s, u"ein/roh.bin"_s },
        Folder());
    ASSERT_EQ(deflated.ExitCode, 0) << deflated.Err.toStdString();
    // Recursion also adds entries for the folders themselves, which is why the files are looked up
    // by name below instead of comparing whole maps.
    const Result stored = RunTool(u"zip"_s, { u"-q"_s, u"-0"_s, u"stor.zip"_s, u"-r"_s, u"ein"_s }, Folder());
    ASSERT_EQ(stored.ExitCode, 0) << stored.Err.toStdString();

    for (const QString &archive : { u"def.zip"_s, u"stor.zip"_s }) {
        SCOPED_TRACE(archive.toStdString());
        std::map<QString, uint16_t> methods;
        const auto entries = ReadWithOurReader(Path(archive), &methods);
        for (const auto &[name, data] : files) {
            const QString ours = QString(name).replace(u'/', u'\\');
            ASSERT_EQ(entries.count(ours), 1u) << ours.toStdString();
            EXPECT_EQ(entries.at(ours), data);
            // An empty file has nothing to deflate, so zip stores it in def.zip too.
            if (archive == u"stor.zip"_s || data.isEmpty()) {
                EXPECT_EQ(methods.at(ours), cmStored);
            }
        }
        // The text is the file to check for deflation: zip may store roh.bin in def.zip because
        // random bytes do not shrink.
        EXPECT_EQ(methods.at(u"ein\\Ordner\\Müller.txt"_s), archive == u"def.zip"_s ? cmDeflated : cmStored);
    }
}

TEST_F(ZipInterop, WeReadPythonArchivesWithAndWithoutDataDescriptors)
{
    // py.zip goes to a seekable file, so Python can go back and complete the local headers. The
    // Unseekable wrapper offers just writing, which forces zipfile to put CRC and sizes behind the
    // data of each entry.
    const Result python = RunTool(u"python3"_s, { u"-c"_s, uR"(
import io, zipfile
texts = {'Größe/ä.txt': b'Umlaute ' * 5000, 'leer': b'', 'roh.bin': bytes(range(256)) * 300}
with zipfile.ZipFile('py.zip', 'w') as z:
    z.writestr(zipfile.ZipInfo('Größe/ä.txt'), texts['Größe/ä.txt'], compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('leer', b'')
    z.writestr('roh.bin', texts['roh.bin'], compress_type=zipfile.ZIP_STORED)
class Unseekable(io.RawIOBase):
    def __init__(self, f): self.f = f
    def writable(self): return True
    def write(self, b): return self.f.write(b)
with open('strom.zip', 'wb') as f, zipfile.ZipFile(Unseekable(f), 'w', zipfile.ZIP_DEFLATED) as z:
    for name, data in texts.items():
        with z.open(name, 'w') as e:
            e.write(data)
)"_s },
        Folder());
    ASSERT_EQ(python.ExitCode, 0) << python.Err.toStdString();
    const std::map<QString, QByteArray> expected = {
        { u"Größe\\ä.txt"_s, QByteArray("Umlaute ").repeated(5000) },
        { u"leer"_s, {} },
        { u"roh.bin"_s,
            [] {
                QByteArray b;
                for (int i = 0; i < 256; ++i)
                    b += char(i);
                // Matches the script's bytes(range(256)) * 300, 76800 bytes in which each byte
                // value occurs.
                return b.repeated(300);
            }() },
    };
    // Comparing whole maps also rules out surplus entries.
    EXPECT_EQ(ReadWithOurReader(Path(u"py.zip"_s)), expected);
    QFile streamed(Path(u"strom.zip"_s));
    ASSERT_TRUE(streamed.open(QIODevice::ReadOnly));
    // Bytes 6 and 7 of a local header are its flags, low byte first. Without this check the next
    // comparison could pass on an archive that has no descriptors at all.
    EXPECT_TRUE(streamed.read(8).at(6) & 0x08); // written with data descriptors
    EXPECT_EQ(ReadWithOurReader(Path(u"strom.zip"_s)), expected);
}
