// "schools.ini" changed under the running export server: emptied, cut short, garbled, removed,
// replaced by a dangling link or a FIFO, lines with blanks around "=" or with turns no
// registration has. The program keeps the registrations it read before, refuses the entries it
// would not have written, says so once naming the file and the line, and keeps answering every
// school. A reading that failed is tried again until it succeeds. A well-formed file without
// registrations means none, and a school is removed by a command. A registration does not write
// over what it cannot read, and a file of millions of lines does not hold the server. The
// commands refuse a file gone or emptied under a running server, and keep the file the server's,
// whichever user runs them.
#include "Platform/Rest/DBEProtocol.h"
#include "RawHttp.h"
#include "SchoolsServedHere.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <QThread>

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

/// A user account a program is run as.
struct TAccount
{
    uid_t User = 0;
    gid_t Group = 0;
    QString Name;
};

std::optional<TAccount> AccountOf(const char *name)
{
    const passwd *entry = ::getpwnam(name);
    if (!entry)
        return std::nullopt;
    return TAccount { entry->pw_uid, entry->pw_gid, QString::fromLocal8Bit(entry->pw_name) };
}

/// Runs process as account (only its own groups), or as the test's user when there is none.
void RunAs(QProcess &process, const std::optional<TAccount> &account)
{
    if (!account) {
        process.setChildProcessModifier({});
        return;
    }
    const TAccount as = *account;
    process.setChildProcessModifier([as] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(as.Group) != 0 || ::setuid(as.User) != 0)
            ::_exit(126);
    });
}

/// The program on 127.0.0.1 with a data folder of the test, run as account (the test's user
/// when there is none); what it says, on either channel, is kept. Its commands run as the same
/// account unless CommandsAs says otherwise.
class ServerProgram
{
public:
    explicit ServerProgram(const QString &data, const std::optional<TAccount> &account = {})
        : FData(data)
        , FAccount(account)
        , FCommandsAs(account)
    {
    }
    ~ServerProgram() { Stop(); }
    ServerProgram(const ServerProgram &) = delete;
    ServerProgram &operator=(const ServerProgram &) = delete;

    void CommandsAs(const std::optional<TAccount> &account) { FCommandsAs = account; }
    void Stop()
    {
        FProcess.kill();
        FProcess.waitForFinished(10000);
    }
    bool Start()
    {
        FOutput.clear();
        RunAs(FProcess, FAccount);
        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        FProcess.start(QStringLiteral(LENZORA_EXPORTSERVER),
            { u"--data"_s, FData, u"--listen"_s, u"127.0.0.1"_s, u"--port"_s, u"0"_s });
        if (!FProcess.waitForStarted(10000))
            return false;
        const QRegularExpression listening(u"Listening on 127\\.0\\.0\\.1:(\\d+)"_s);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            if (const auto match = listening.match(Output()); match.hasMatch()) {
                FPort = match.captured(1).toInt();
                return true;
            }
            FProcess.waitForReadyRead(100);
        }
        return false;
    }
    /// Runs the register command with the school's login hash of master on standard input;
    /// its exit code, and what it said in said.
    int Register(const QString &school, const QString &master, QByteArray *said = nullptr) const
    {
        return Command(u"--register-school"_s, school,
            ComputeServerPasswordHash(school, master).toLatin1() + '\n', said);
    }
    /// Runs the remove command for school; its exit code, and what it said in said.
    int Remove(const QString &school, QByteArray *said = nullptr) const
    {
        return Command(u"--remove-school"_s, school, {}, said);
    }
    int Login(const QString &school, const char *from = "127.0.0.60") const
    {
        return RawExchange(from, FPort, SchoolsServedHere::GetRequest("/Admin/auth", school)).Status;
    }
    /// The answer to school's login once it is expected, or the last one after a few seconds.
    int LoginWithin(const QString &school, int expected, const char *from) const
    {
        QElapsedTimer clock;
        clock.start();
        int status = Login(school, from);
        while (status != expected && clock.elapsed() < 5000) {
            QThread::msleep(200);
            status = Login(school, from);
        }
        return status;
    }
    bool Running() const { return FProcess.state() == QProcess::Running; }
    /// All it said so far.
    QString Output()
    {
        FProcess.waitForReadyRead(50);
        FOutput += QString::fromUtf8(FProcess.readAll());
        return FOutput;
    }
    /// The lines it said from line from on that name the file.
    QStringList LinesNaming(const QString &file, qsizetype from = 0)
    {
        QStringList lines = Output().split(u'\n').mid(from);
        lines.removeIf([&](const QString &line) { return !line.contains(file); });
        return lines;
    }
    qsizetype LineCount() { return Output().split(u'\n').size() - 1; }

private:
    int Command(const QString &option, const QString &school, const QByteArray &input, QByteArray *said) const
    {
        QProcess admin;
        RunAs(admin, FCommandsAs);
        admin.setProcessChannelMode(QProcess::MergedChannels);
        admin.start(QStringLiteral(LENZORA_EXPORTSERVER), { u"--data"_s, FData, option, school });
        admin.write(input);
        admin.closeWriteChannel();
        if (!admin.waitForFinished(30000))
            return -1;
        if (said)
            *said = admin.readAll();
        return admin.exitCode();
    }

    QString FData;
    std::optional<TAccount> FAccount;
    std::optional<TAccount> FCommandsAs;
    QProcess FProcess;
    QString FOutput;
    int FPort = 0;
};

/// Writes text as the file at path by a rename, as a careful editor does.
bool WriteByRename(const QString &path, const QByteArray &text)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SchoolsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FData = FDir.filePath(u"server"_s);
        FIni = FData + u"/schools.ini"_s;
    }

    QTemporaryDir FDir;
    QString FData;
    QString FIni;
};

} // namespace

// Each damage in turn, the good file put back in between: a school that logged in before and
// one that logs in for the first time after the damage are both taken, the server says once
// that the file is not read and why, and says so again when it reads the good one.
TEST_F(SchoolsFile, ADamagedFileUnderARunningServerLeavesTheSchoolsItHeld)
{
    ServerProgram server(FData);
    QStringList fresh; // a school for each damage, whose first login comes after it
    for (int i = 0; i < 8; ++i)
        fresh << u"C00000000000000%1"_s.arg(i);
    ASSERT_EQ(server.Register(SchoolsServedHere::SchoolA, SchoolsServedHere::Master), 0);
    for (const QString &school : std::as_const(fresh))
        ASSERT_EQ(server.Register(school, SchoolsServedHere::Master), 0);
    ASSERT_TRUE(server.Start());
    ASSERT_EQ(server.Login(SchoolsServedHere::SchoolA), 200);
    const QByteArray good = Contents(FIni);
    ASSERT_TRUE(good.endsWith('\n'));
    const QByteArray ini = QFile::encodeName(FIni);
    const struct
    {
        const char *name;
        std::function<bool()> damage;
        const char *reason; ///< said of the file
    } cases[] = {
        { "emptied", [&] { return ::truncate(ini.constData(), 0) == 0; }, "it is empty" },
        { "cut mid-line", [&] { return ::truncate(ini.constData(), good.size() - 20) == 0; },
            "ends without a line end" },
        { "garbled", [&] { return WriteByRename(FIni, QByteArray("\x01\xfe\xff garbage\n", 13) + good); },
            "line 1 is no text" },
        { "a line that is no registration", [&] { return WriteByRename(FIni, "Hallo\n" + good); },
            "line 1 is no registration" },
        { "removed", [&] { return ::unlink(ini.constData()) == 0; }, "it is gone" },
        { "a dangling link",
            [&] {
                return ::unlink(ini.constData()) == 0
                    && ::symlink("/nirgends/schools.ini", ini.constData()) == 0;
            },
            "a link to nothing" },
        { "a FIFO", [&] { return ::unlink(ini.constData()) == 0 && ::mkfifo(ini.constData(), 0600) == 0; },
            "no regular file" },
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString school = fresh.at(n++);
        const qsizetype before = server.LineCount();
        ASSERT_TRUE(c.damage());
        EXPECT_EQ(server.Login(SchoolsServedHere::SchoolA), 200);
        EXPECT_EQ(server.Login(school), 200);
        EXPECT_EQ(server.Login(school, "127.0.0.61"), 200);
        QStringList said = server.LinesNaming(FIni, before);
        ASSERT_EQ(said.size(), 1) << server.Output().toStdString(); // once, however many logins
        EXPECT_TRUE(said.first().contains(QString::fromLatin1(c.reason))) << said.first().toStdString();
        // the good file back, by a rename: read again
        ::unlink(ini.constData());
        ASSERT_TRUE(WriteByRename(FIni, good));
        EXPECT_EQ(server.Login(SchoolsServedHere::SchoolA), 200);
        said = server.LinesNaming(FIni, before);
        EXPECT_EQ(said.size(), 2) << server.Output().toStdString();
    }
    EXPECT_TRUE(server.Running());
}

// Entries with turns no registration has (0, negative, empty, not a number, two billion) and
// with a salt or digest of another length are refused when the file is read, each logged with
// its line; the schools of the good entries, one written with blanks around "=", log in, and
// the server keeps answering every school.
TEST_F(SchoolsFile, EntriesThisProgramWouldNotWriteAreRefusedWhenRead)
{
    ServerProgram server(FData);
    const QString a = SchoolsServedHere::SchoolA;
    const QString b = SchoolsServedHere::SchoolB;
    ASSERT_EQ(server.Register(a, SchoolsServedHere::Master), 0);
    ASSERT_EQ(server.Register(b, SchoolsServedHere::Master), 0);
    // B's entry, its salt and digest for the entries refused
    QString entryB;
    for (const QString &line : QString::fromLatin1(Contents(FIni)).split(u'\n'))
        if (line.startsWith(b + u'='))
            entryB = line.mid(b.size() + 1);
    const QStringList parts = entryB.split(u':');
    ASSERT_EQ(parts.size(), 3);
    const struct
    {
        const char *name;
        QString value;
    } bad[] = {
        { "turns 0", u"0:"_s + parts[1] + u':' + parts[2] },
        { "negative turns", u"-10000:"_s + parts[1] + u':' + parts[2] },
        { "no turns", u":"_s + parts[1] + u':' + parts[2] },
        { "turns that are no number", u"zehntausend:"_s + parts[1] + u':' + parts[2] },
        { "two billion turns", u"2000000000:"_s + parts[1] + u':' + parts[2] },
        { "a short salt", parts[0] + u':' + parts[1].left(8) + u':' + parts[2] },
        { "a short digest", parts[0] + u':' + parts[1] + u':' + parts[2].left(62) },
    };
    QStringList schools;
    QByteArray text = Contents(FIni);
    text.replace((b + u'=').toLatin1(), (b + u"  =\t"_s).toLatin1()); // blanks around "=" are read
    const int firstBad = static_cast<int>(text.count('\n')) + 1;
    for (int i = 0; i < static_cast<int>(std::size(bad)); ++i) {
        schools << u"C00000000000000%1"_s.arg(i);
        text += (schools.last() + u'=' + bad[i].value + u'\n').toLatin1();
    }
    ASSERT_TRUE(WriteByRename(FIni, text));
    ASSERT_TRUE(server.Start());
    for (int i = 0; i < schools.size(); ++i) {
        SCOPED_TRACE(bad[i].name);
        const QByteArray from = "127.0.1." + QByteArray::number(10 + i);
        EXPECT_EQ(server.Login(schools.at(i), from.constData()), 401);
        EXPECT_EQ(server.Login(a), 200);
    }
    EXPECT_EQ(server.Login(b), 200);
    EXPECT_TRUE(server.Running());
    const QStringList said = server.LinesNaming(FIni);
    ASSERT_EQ(said.size(), schools.size()) << server.Output().toStdString();
    for (int i = 0; i < schools.size(); ++i) {
        SCOPED_TRACE(bad[i].name);
        const QString line = u"line %1:"_s.arg(firstBad + i);
        EXPECT_EQ(said.filter(QRegularExpression(QRegularExpression::escape(line) + u".*"_s + schools.at(i)))
                      .size(),
            1)
            << said.join(u'\n').toStdString();
    }
}

// A registration reads the file before it writes it: a file it cannot read, or another school's
// entry that is refused, would be lost by the rewrite, so nothing is written and it says why. A
// school whose own entry is refused is registered anew, and logs in.
TEST_F(SchoolsFile, ARegistrationDoesNotWriteOverWhatItCannotRead)
{
    ServerProgram server(FData);
    const QString a = SchoolsServedHere::SchoolA;
    const QString c = SchoolsServedHere::SchoolOf('C');
    ASSERT_EQ(server.Register(a, SchoolsServedHere::Master), 0);
    const QByteArray good = Contents(FIni);

    const QByteArray garbled = good + "Hallo\n";
    ASSERT_TRUE(WriteByRename(FIni, garbled));
    QByteArray said;
    EXPECT_NE(server.Register(c, SchoolsServedHere::Master, &said), 0);
    EXPECT_TRUE(said.contains("line 3 is no registration")) << said.toStdString();
    EXPECT_EQ(Contents(FIni), garbled);

    const QByteArray refused = good + c.toLatin1() + "=0:00:00\n";
    ASSERT_TRUE(WriteByRename(FIni, refused));
    EXPECT_NE(server.Register(SchoolsServedHere::SchoolOf('D'), SchoolsServedHere::Master, &said), 0);
    EXPECT_TRUE(said.contains("line 3") && said.contains(c.toLatin1())) << said.toStdString();
    EXPECT_EQ(Contents(FIni), refused);

    EXPECT_EQ(server.Register(c, SchoolsServedHere::Master, &said), 0) << said.toStdString();
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(server.Login(c), 200);
    EXPECT_EQ(server.Login(a), 200);
}

// A school is removed by the command, the last one too, and a file left without registrations
// (its first line kept, or only comments and blank lines) means none: the running server refuses
// the school at its next login, also one it knew by its confirmed credentials, and says nothing
// of a file it cannot read. Removing a school that is not registered changes nothing and says so.
TEST_F(SchoolsFile, ASchoolRemovedTheLastOneTooIsRefusedAtItsNextLogin)
{
    ServerProgram server(FData);
    const QString a = SchoolsServedHere::SchoolA;
    const QString b = SchoolsServedHere::SchoolB;
    ASSERT_EQ(server.Register(a, SchoolsServedHere::Master), 0);
    ASSERT_EQ(server.Register(b, SchoolsServedHere::Master), 0);
    const QByteArray header = Contents(FIni).left(Contents(FIni).indexOf('\n') + 1);
    ASSERT_TRUE(header.startsWith('#'));
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(server.Login(b), 200);
    QByteArray said;
    EXPECT_EQ(server.Remove(b, &said), 0) << said.toStdString();
    EXPECT_EQ(server.Login(b), 401);
    EXPECT_EQ(server.Login(a), 200);

    const QByteArray before = Contents(FIni);
    EXPECT_NE(server.Remove(b, &said), 0);
    EXPECT_TRUE(said.contains(b.toLatin1() + " is not registered")) << said.toStdString();
    EXPECT_EQ(Contents(FIni), before);

    const struct
    {
        const char *name;
        std::function<bool()> leaveNone;
    } cases[] = {
        { "the last school removed by the command",
            [&] { return server.Remove(a) == 0 && Contents(FIni) == header; } },
        { "its line deleted, the first line kept", [&] { return WriteByRename(FIni, header); } },
        { "comments and blank lines", [&] { return WriteByRename(FIni, "# nichts\n\n  \n# mehr nicht\n"); } },
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray from = "127.0.2." + QByteArray::number(10 + n++);
        ASSERT_EQ(server.Register(a, SchoolsServedHere::Master), 0);
        ASSERT_EQ(server.Login(a, from.constData()), 200);
        const qsizetype lines = server.LineCount();
        ASSERT_TRUE(c.leaveNone());
        EXPECT_EQ(server.Login(a, from.constData()), 401);
        EXPECT_EQ(server.LinesNaming(FIni, lines), QStringList()) << server.Output().toStdString();
    }
    EXPECT_TRUE(server.Running());
}

namespace {
/// Takes every descriptor the process may open while it lives, so that opening a file fails as
/// on a server that ran out of them; gives them back when it goes.
class TNoDescriptors
{
public:
    TNoDescriptors()
    {
        ::getrlimit(RLIMIT_NOFILE, &FLimit);
        rlimit low = FLimit;
        low.rlim_cur = std::min<rlim_t>(FLimit.rlim_cur, 4096);
        ::setrlimit(RLIMIT_NOFILE, &low);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            FTaken.push_back(fd);
    }
    ~TNoDescriptors()
    {
        for (const int fd : FTaken)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &FLimit);
    }
    TNoDescriptors(const TNoDescriptors &) = delete;
    TNoDescriptors &operator=(const TNoDescriptors &) = delete;

private:
    rlimit FLimit {};
    std::vector<int> FTaken;
};
} // namespace

// A registration the server cannot read for want of descriptors, a shortage that passes without
// a trace in the file's stamp: the server reads the file again within a few seconds, takes the
// new school and says so, after it said once that the file was not read.
TEST_F(SchoolsFile, AReadingThatFailedIsTriedAgainUntilItSucceeds)
{
    constexpr qint64 TriedAgainWithinMs = 10000;
    const TLogCapture log;
    const TExportServerStore server(FData);
    TExportServerStore admin(FData);
    QString error;
    const QString a = SchoolsServedHere::SchoolA;
    const QString b = SchoolsServedHere::SchoolB;
    ASSERT_TRUE(admin.RegisterSchool(a, ComputeServerPasswordHash(a, SchoolsServedHere::Master), error));
    ASSERT_TRUE(server.IsRegistered(a));
    ASSERT_TRUE(admin.RegisterSchool(b, ComputeServerPasswordHash(b, SchoolsServedHere::Master), error));
    {
        const TNoDescriptors shortage;
        EXPECT_FALSE(server.IsRegistered(b));
    }
    EXPECT_TRUE(server.IsRegistered(a));
    QElapsedTimer clock;
    clock.start();
    while (!server.IsRegistered(b) && clock.elapsed() < TriedAgainWithinMs)
        QThread::msleep(50);
    EXPECT_TRUE(server.IsRegistered(b));
    EXPECT_TRUE(server.CheckLogin(b, ComputeServerPasswordHash(b, SchoolsServedHere::Master)));
    const QStringList said = TLogCapture::Lines().filter(FIni);
    ASSERT_EQ(said.size(), 2) << TLogCapture::Lines().join(u'\n').toStdString();
    EXPECT_TRUE(said.at(0).contains(u"is not read ("_s + qt_error_string(EMFILE)))
        << said.at(0).toStdString();
    EXPECT_TRUE(said.at(1).contains(u"is read again: 2 schools registered"_s)) << said.at(1).toStdString();
}

// A file of 15 MiB of blank lines, or of comment lines, around the registrations: reading it
// looks at each byte once, so a server that reads it at a login holds its loop for a moment only,
// each time the file changes.
TEST_F(SchoolsFile, AFileOfMillionsOfLinesIsReadWhole)
{
    // How long such a file holds the loop is measured by ExportServerBenchmark.
    const TExportServerStore server(FData);
    TExportServerStore admin(FData);
    QString error;
    const QString a = SchoolsServedHere::SchoolA;
    ASSERT_TRUE(admin.RegisterSchool(a, ComputeServerPasswordHash(a, SchoolsServedHere::Master), error));
    const QByteArray good = Contents(FIni);
    const qint64 mib = qint64(1024) * 1024;
    const struct
    {
        const char *name;
        QByteArray text;
    } cases[] = {
        { "blank lines", QByteArray(15 * mib, '\n') + good },
        { "comment lines", QByteArray("#\n").repeated(15 * mib / 2) + good },
        { "blank lines after the registrations", good + QByteArray(15 * mib, '\n') },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteByRename(FIni, c.text));
        EXPECT_TRUE(server.IsRegistered(a));
        ASSERT_TRUE(WriteByRename(FIni, "# nichts\n"));
        EXPECT_FALSE(server.IsRegistered(a));
    }
}

namespace {
/// A server run as the user of a service, and its operator's commands.
class ServiceCommands : public SchoolsFile
{
protected:
    /// The account the server runs as: nobody when the test runs as root, its data folder given
    /// to it; else the test's own user (none). As root, null where nobody is not there or cannot
    /// reach the program and the folder.
    std::optional<TAccount> ServiceAccount()
    {
        if (::geteuid() != 0)
            return std::nullopt;
        std::optional<TAccount> nobody = AccountOf("nobody");
        if (!nobody)
            return nobody;
        const QByteArray data = QFile::encodeName(FData);
        if (::chmod(QFile::encodeName(FDir.path()).constData(), 0711) != 0
            || ::mkdir(data.constData(), 0700) != 0
            || ::chown(data.constData(), nobody->User, nobody->Group) != 0)
            return std::nullopt;
        // the program and the folder within its reach: a build below a private home is not
        QProcess probe;
        RunAs(probe, nobody);
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QStringLiteral(LENZORA_EXPORTSERVER),
            { u"--data"_s, FData, u"--remove-school"_s, u"0000000000000000"_s });
        probe.closeWriteChannel();
        if (!probe.waitForFinished(30000) || !probe.readAll().contains("is not registered"))
            return std::nullopt;
        return nobody;
    }
    /// Puts text back as the file, the account's with mode 0600, as the program writes it.
    bool PutBack(const QByteArray &text, const std::optional<TAccount> &account) const
    {
        const QByteArray ini = QFile::encodeName(FIni);
        ::unlink(ini.constData());
        if (!WriteByRename(FIni, text))
            return false;
        if (account && ::chown(ini.constData(), account->User, account->Group) != 0)
            return false;
        return ::chmod(ini.constData(), 0600) == 0;
    }
    /// The file's owner, group and mode.
    std::tuple<uid_t, gid_t, mode_t> OwnerAndMode() const
    {
        struct stat info
        {
        };
        if (::stat(QFile::encodeName(FIni).constData(), &info) != 0)
            return {};
        return { info.st_uid, info.st_gid, info.st_mode & 07777 };
    }
};

/// The root's side: the test runs as root, the server's account is nobody.
class RootsCommands : public ServiceCommands
{
protected:
    void SetUp() override
    {
        ServiceCommands::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "running the server as another user takes root";
        FService = ServiceAccount();
        if (!FService)
            GTEST_SKIP() << "no account \"nobody\" that reaches the program and the test's folder";
    }

    std::optional<TAccount> FService;
};
} // namespace

// The file emptied, deleted or unreadable under a server that holds registrations, the commands
// run as the user the server runs as: a registration and a removal refuse and say why, and every
// school the server held logs in still, the one to be removed too. With the file back, a
// registration is in force at the school's next login.
TEST_F(ServiceCommands, AFileDamagedUnderARunningServerIsNotWrittenOverByACommand)
{
    const std::optional<TAccount> service = ServiceAccount();
    if (::geteuid() == 0 && !service)
        GTEST_SKIP() << "no account \"nobody\" that reaches the program and the test's folder";
    ServerProgram server(FData, service);
    const QString a = SchoolsServedHere::SchoolA;
    const QString b = SchoolsServedHere::SchoolB;
    const QString c = SchoolsServedHere::SchoolOf('C');
    const QString f = SchoolsServedHere::SchoolOf('F');
    for (const QString &school : { a, b, c })
        ASSERT_EQ(server.Register(school, SchoolsServedHere::Master), 0);
    ASSERT_TRUE(server.Start());
    const QByteArray good = Contents(FIni);
    const QByteArray ini = QFile::encodeName(FIni);
    const struct
    {
        const char *name;
        std::function<bool()> damage;
        QByteArray reason; ///< said by both commands
    } cases[] = {
        { "emptied", [&] { return ::truncate(ini.constData(), 0) == 0; },
            "is empty while an export server runs" },
        { "deleted", [&] { return ::unlink(ini.constData()) == 0; }, "is gone while an export server runs" },
        { "unreadable", [&] { return ::chmod(ini.constData(), 0) == 0; },
            "is not read (" + qt_error_string(EACCES).toUtf8() + ")" },
    };
    int n = 0;
    for (const auto &damaged : cases) {
        SCOPED_TRACE(damaged.name);
        const QByteArray from = "127.0.3." + QByteArray::number(10 + n++);
        ASSERT_TRUE(damaged.damage());
        QByteArray said;
        EXPECT_NE(server.Register(f, SchoolsServedHere::Master, &said), 0);
        EXPECT_TRUE(said.contains(damaged.reason) && said.contains("nothing is changed"))
            << said.toStdString();
        EXPECT_NE(server.Remove(b, &said), 0);
        EXPECT_TRUE(said.contains(damaged.reason)) << said.toStdString();
        for (const QString &school : { a, b, c })
            EXPECT_EQ(server.Login(school, from.constData()), 200) << school.toStdString();
        EXPECT_EQ(server.Login(f, from.constData()), 401);

        ASSERT_TRUE(PutBack(good, service));
        EXPECT_EQ(server.Register(f, SchoolsServedHere::Master, &said), 0) << said.toStdString();
        EXPECT_EQ(server.Login(f, from.constData()), 200);
        EXPECT_EQ(server.Login(a, from.constData()), 200);
        ASSERT_EQ(server.Remove(f), 0);
        EXPECT_EQ(server.LoginWithin(f, 401, from.constData()), 401);
    }
    EXPECT_TRUE(server.Running());
}

// Root's commands on a server that runs as a service user: the file stays the service user's,
// mode 0600, so that a registration and a removal are in force at the next login and after a
// restart; a file the server cannot read (left to root, or of mode 0) is given back by root's
// next command; a file gone or emptied is refused as it is for the service user; another user is
// refused and told whom to run the command as.
TEST_F(RootsCommands, KeepTheFileTheServersAndAreInForce)
{
    const std::optional<TAccount> &service = FService;
    ServerProgram server(FData, service);
    const QString a = SchoolsServedHere::SchoolA;
    const QString b = SchoolsServedHere::SchoolB;
    const QString d = SchoolsServedHere::SchoolOf('D');
    const QString e = SchoolsServedHere::SchoolOf('E');
    ASSERT_EQ(server.Register(a, SchoolsServedHere::Master), 0);
    ASSERT_EQ(server.Register(b, SchoolsServedHere::Master), 0);
    ASSERT_TRUE(server.Start());
    const std::tuple<uid_t, gid_t, mode_t> servers { service->User, service->Group, 0600 };
    ASSERT_EQ(OwnerAndMode(), servers);

    server.CommandsAs(std::nullopt);
    QByteArray said;
    EXPECT_EQ(server.Register(d, SchoolsServedHere::Master, &said), 0) << said.toStdString();
    EXPECT_EQ(OwnerAndMode(), servers);
    EXPECT_EQ(server.LoginWithin(d, 200, "127.0.4.10"), 200);
    EXPECT_EQ(server.Remove(b, &said), 0) << said.toStdString();
    EXPECT_EQ(OwnerAndMode(), servers);
    EXPECT_EQ(server.LoginWithin(b, 401, "127.0.4.11"), 401);
    EXPECT_EQ(server.Login(a, "127.0.4.10"), 200);

    // a file the server cannot read: root's command gives it back
    const QByteArray ini = QFile::encodeName(FIni);
    const struct
    {
        const char *name;
        std::function<bool()> unreadable;
        const char *from;
    } unreadable[] = {
        { "left to root, as a command before wrote it", [&] { return ::chown(ini.constData(), 0, 0) == 0; },
            "127.0.4.12" },
        { "mode 0", [&] { return ::chmod(ini.constData(), 0) == 0; }, "127.0.4.16" },
    };
    for (const auto &c : unreadable) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.unreadable());
        EXPECT_EQ(server.Register(e, SchoolsServedHere::Master, &said), 0) << said.toStdString();
        EXPECT_EQ(OwnerAndMode(), servers);
        EXPECT_EQ(server.LoginWithin(e, 200, c.from), 200);
        EXPECT_EQ(server.Remove(e, &said), 0) << said.toStdString();
        EXPECT_EQ(server.LoginWithin(e, 401, c.from), 401);
    }
    ASSERT_EQ(server.Register(e, SchoolsServedHere::Master), 0);

    server.Stop();
    ASSERT_TRUE(server.Start());
    for (const QString &school : { a, d, e })
        EXPECT_EQ(server.Login(school, "127.0.4.13"), 200) << school.toStdString();
    EXPECT_EQ(server.Login(b, "127.0.4.14"), 401);

    const QByteArray good = Contents(FIni);
    for (const bool emptied : { true, false }) {
        SCOPED_TRACE(emptied ? "emptied" : "deleted");
        ASSERT_TRUE(emptied ? ::truncate(ini.constData(), 0) == 0 : ::unlink(ini.constData()) == 0);
        EXPECT_NE(server.Register(b, SchoolsServedHere::Master, &said), 0);
        EXPECT_TRUE(said.contains("while an export server runs")) << said.toStdString();
        EXPECT_EQ(server.Login(a, "127.0.4.15"), 200);
        ASSERT_TRUE(PutBack(good, service));
    }

    const std::optional<TAccount> other = AccountOf("daemon");
    if (!other)
        return;
    server.CommandsAs(other);
    EXPECT_NE(server.Register(b, SchoolsServedHere::Master, &said), 0);
    EXPECT_TRUE(said.contains("belongs to " + service->Name.toUtf8() + ", not to daemon")
        && said.contains("Run the command as " + service->Name.toUtf8()))
        << said.toStdString();
    EXPECT_EQ(Contents(FIni), good);
}

// A server started by root on the folder of a service user writes its file without
// registrations as the folder's owner, so that the service user's commands keep working.
TEST_F(RootsCommands, AServerStartedByRootWritesItsFirstFileAsTheFoldersOwner)
{
    const std::optional<TAccount> &service = FService;
    ServerProgram server(FData);
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(OwnerAndMode(), (std::tuple<uid_t, gid_t, mode_t> { service->User, service->Group, 0600 }));
    server.CommandsAs(service);
    QByteArray said;
    EXPECT_EQ(server.Register(SchoolsServedHere::SchoolA, SchoolsServedHere::Master, &said), 0)
        << said.toStdString();
    EXPECT_EQ(server.LoginWithin(SchoolsServedHere::SchoolA, 200, "127.0.4.20"), 200);
}
