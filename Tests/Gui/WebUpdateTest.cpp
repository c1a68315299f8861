#include "Einstellungen/EinstellungenTestSupport.h"
#include "Gui/u_WebUpdate.h"
#include "Platform/WebUpdate/WebUpdateCheck.h"
#include "Platform/Widgets/u_MessageWindow.h"
#include "QuestionDefaults.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

using namespace Qt::StringLiterals;
using namespace WebUpdate;

namespace {

/// A small HTTP server on 127.0.0.1: answers every request with one fixed response and
/// records the request lines.
class TestHttpServer : public QObject
{
public:
    TestHttpServer()
    {
        EXPECT_TRUE(FServer.listen(QHostAddress::LocalHost, 0));
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = FServer.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            }
        });
    }
    QString Address() const { return u"http://127.0.0.1:%1"_s.arg(FServer.serverPort()); }
    void Respond(int status, const QByteArray &body)
    {
        FStatus = status;
        FBody = body;
    }
    QStringList Requests;
    /// The Authorization header of each request; empty where it had none.
    QStringList Authorizations;

private:
    void answer(QTcpSocket *socket)
    {
        QByteArray &buffer = FBuffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        Requests << QString::fromLatin1(buffer.left(buffer.indexOf("\r\n")));
        QByteArray authorization;
        for (const QByteArray &line : buffer.left(buffer.indexOf("\r\n\r\n")).split('\n'))
            if (line.toLower().startsWith("authorization:"))
                authorization = line.mid(14).trimmed();
        Authorizations << QString::fromLatin1(authorization);
        QByteArray response = "HTTP/1.1 " + QByteArray::number(FStatus)
            + (FStatus == 200 ? " OK" : " Not Found") + "\r\nContent-Type: text/plain\r\nContent-Length: "
            + QByteArray::number(FBody.size()) + "\r\nConnection: close\r\n\r\n" + FBody;
        socket->write(response);
        socket->disconnectFromHost();
    }
    QTcpServer FServer;
    QHash<QTcpSocket *, QByteArray> FBuffers;
    int FStatus = 200;
    QByteArray FBody;
};

/// A port on 127.0.0.1 on which nobody listens.
QString UnreachableAddress()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    return u"http://127.0.0.1:%1"_s.arg(port);
}

QByteArray ControlFile(const QByteArray &version)
{
    return "; Lenzora update control file\r\n[Lenzora]\r\nVersion=" + version
        + "\r\nDatum=14.12.2026\r\nHinweis=Neue Formulare f\xC3\xBCr 2027\r\n";
}

TEST(WebUpdateControlFile, ParsesVersionAndOptionalValues)
{
    const struct
    {
        const char *name;
        QByteArray data;
        bool ok;
        const char16_t *version;
        const char16_t *error;
    } cases[] = {
        { "full file", ControlFile("1.2.0"), true, u"1.2.0", nullptr },
        { "only the version, other sections", "[Sonstiges]\nX=1\n[Lenzora]\nVersion=2\n", true, u"2",
            nullptr },
        { "empty", "", false, nullptr, u"Der Abschnitt \"[Lenzora]\" fehlt." },
        { "html error page", "<html><body>404</body></html>", false, nullptr,
            u"Der Abschnitt \"[Lenzora]\" fehlt." },
        { "no version", "[Lenzora]\nDatum=1.1.2027\n", false, nullptr, u"Die Angabe \"Version\" fehlt." },
        { "letters in the version", "[Lenzora]\nVersion=1.2a\n", false, nullptr,
            u"Die Angabe \"Version=1.2a\" ist keine gültige Versionsnummer." },
        { "five numbers", "[Lenzora]\nVersion=1.2.3.4.5\n", false, nullptr,
            u"Die Angabe \"Version=1.2.3.4.5\" ist keine gültige Versionsnummer." },
        { "binary", QByteArray("[Lenzora]\nVersion=1\n\0\0", 21), false, nullptr,
            u"Die Datei ist keine Textdatei." },
        { "too large", "[Lenzora]\nVersion=1\n" + QByteArray(MaxControlFileSize, ';'), false, nullptr,
            u"Die Datei ist zu groß." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TControlFile file;
        QString error;
        EXPECT_EQ(ParseControlFile(c.data, file, error), c.ok);
        if (c.ok) {
            EXPECT_EQ(file.Version, QString::fromUtf16(c.version));
        } else {
            EXPECT_EQ(error, QString::fromUtf16(c.error));
        }
    }
    TControlFile file;
    QString error;
    ASSERT_TRUE(ParseControlFile(ControlFile("1.2.0"), file, error));
    EXPECT_EQ(file.Datum, u"14.12.2026"_s);
    EXPECT_EQ(file.Hinweis, u"Neue Formulare für 2027"_s);
}

TEST(WebUpdateControlFile, VersionsCompareNumberByNumber)
{
    const struct
    {
        const char16_t *a;
        const char16_t *b;
        int expected;
    } cases[] = {
        { u"1.0.0", u"1.0.0", 0 },
        { u"1.2", u"1.2.0.0", 0 },
        { u"1.10", u"1.9", 1 },
        { u"2", u"1.99.99", 1 },
        { u"1.0.0", u"1.0.1", -1 },
        { u"0.9", u"1", -1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.a).toStdString() + " vs " + QString::fromUtf16(c.b).toStdString());
        EXPECT_EQ(CompareVersions(QString::fromUtf16(c.a), QString::fromUtf16(c.b)), c.expected);
    }
}

TEST(WebUpdateControlFile, AddressAndBetaChannel)
{
    EXPECT_EQ(ControlFileUrl(u"https://download.example.de"_s, false).toString(),
        u"https://download.example.de/download/webupdate/LzraCheckVersion.INF"_s);
    EXPECT_EQ(ControlFileUrl(u"https://download.example.de:8443/"_s, true).toString(),
        u"https://download.example.de:8443/download/webupdate/beta-channel/LzraCheckVersion.INF"_s);
    EXPECT_TRUE(ControlFileUrl({}, false).isEmpty());
    EXPECT_TRUE(ControlFileUrl(u"ftp://download.example.de"_s, false).isEmpty());
    EXPECT_TRUE(ControlFileUrl(u"download.example.de"_s, false).isEmpty());

    const struct
    {
        const char *name;
        QStringList arguments;
        bool beta;
    } cases[] = {
        { "lower case with slash", { u"lenzora"_s, u"/betachannel"_s }, true },
        { "dash", { u"lenzora"_s, u"-l"_s, u"-BetaChannel"_s }, true },
        { "value ignored", { u"lenzora"_s, u"-BetaChannel=0"_s }, true },
        { "without prefix", { u"lenzora"_s, u"BetaChannel"_s }, false },
        { "program name only", { u"/usr/bin/BetaChannel"_s }, false },
        { "none", { u"lenzora"_s }, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HasBetaChannelSwitch(c.arguments), c.beta);
    }
}

class WebUpdateCheck : public SettingsFixture
{
protected:
    void UseServer(const QString &address) { ServerAddress = address; }
    /// Runs the interactive check and returns its result with the one message it showed.
    bool Check(MessageRequest &shown)
    {
        TQuestionAnswers answers([](const MessageRequest &) { return mrOk; });
        TWebUpdateManager manager;
        manager.InstalledVersion = u"1.0.0"_s;
        manager.Server = ServerAddress;
        const bool found = manager.CheckForNewVersion();
        EXPECT_EQ(answers.Requests().size(), 1);
        if (!answers.Requests().isEmpty())
            shown = answers.Requests().constFirst();
        return found;
    }
    TestHttpServer Server;
    QString ServerAddress;
};

TEST_F(WebUpdateCheck, TheServerIsReadFromTheSettingsFileAndKeptWhenTheProgramWrites)
{
    EXPECT_EQ(UpdateServerSetting(), QString());
    {
        TIniFile ini(IniPath());
        ini.WriteString(u"Options.WebUpdate"_s, u"Server"_s, u"https://download.example.de"_s);
        ini.UpdateFile();
    }
    freeOptions();
    EXPECT_EQ(UpdateServerSetting(), u"https://download.example.de"_s);
    TWebUpdateManager manager;
    EXPECT_EQ(manager.Server, u"https://download.example.de"_s);
    EXPECT_EQ(manager.InstalledVersion, QString::fromLatin1(LENZORA_VERSION));
    // The program writes the section with its own keys; the server stays.
    GetOptions().WebUpdate()->SetNewLzrModulsRemindInterval(3);
    GetOptions().SaveToFile(IniPath());
    EXPECT_EQ(FileValue(u"Options.WebUpdate"_s, u"Server"_s), u"https://download.example.de"_s);
    EXPECT_EQ(FileValue(u"Options.WebUpdate"_s, u"NewLzrModulsRemindInterval"_s), u"3"_s);
}

TEST_F(WebUpdateCheck, ANewerVersionIsReportedAndRemembered)
{
    Server.Respond(200, ControlFile("1.1.0"));
    UseServer(Server.Address());
    MessageRequest shown;
    EXPECT_TRUE(Check(shown));
    EXPECT_EQ(Server.Requests, QStringList { u"GET /download/webupdate/LzraCheckVersion.INF HTTP/1.1"_s });
    EXPECT_EQ(shown.Icon, mtInformation);
    EXPECT_TRUE(shown.Text.startsWith(u"Eine neue Version des Programms ist verfügbar!"_s));
    EXPECT_TRUE(shown.Text.contains(u"Version 1.1.0 vom 14.12.2026"_s));
    EXPECT_TRUE(shown.Text.contains(u"beenden und das Programm LzraWebUpdater starten."_s));
    EXPECT_EQ(GetOptions().WebUpdate()->NewLzrModulsLastRemindDate(), Today());
}

TEST_F(WebUpdateCheck, TheSameOrAnOlderVersionIsUpToDate)
{
    for (const QByteArray &version : { QByteArray("1.0.0"), QByteArray("1.0"), QByteArray("0.9.9") }) {
        SCOPED_TRACE(version.toStdString());
        Server.Respond(200, ControlFile(version));
        UseServer(Server.Address());
        MessageRequest shown;
        EXPECT_FALSE(Check(shown));
        EXPECT_EQ(shown.Text,
            u"Es wurde keine Produktaktualisierung gefunden.\nIhr Programm ist auf dem aktuellen Stand!"_s);
        EXPECT_EQ(GetOptions().WebUpdate()->NewLzrModulsLastRemindDate(), 0.0);
    }
}

TEST_F(WebUpdateCheck, FailuresGiveAClearMessageAndNoNewVersion)
{
    const struct
    {
        const char *name;
        int status;
        QByteArray body;
        bool unreachable;
        bool noServer;
        const char16_t *text;
    } cases[] = {
        { "malformed file", 200, "Version 2.0 ist da!", false, false,
            u"Die Versionsangaben des Update-Servers können nicht gelesen werden.\n"
            u"Der Abschnitt \"[Lenzora]\" fehlt.\n\nBitte versuchen Sie es später noch einmal." },
        { "missing file", 404, "not found", false, false,
            u"Die Versionsangaben des Update-Servers können nicht gelesen werden.\n"
            u"Der Server meldet den Fehler 404.\n\nBitte versuchen Sie es später noch einmal." },
        { "unreachable server", 200, {}, true, false,
            u"Es besteht keine Verbindung zum Internet! Um nach einer neuen Version\n"
            u"zu suchen, müssen Sie zuerst eine Internetverbindung herstellen.\n\n"
            u"Verbinden Sie sich jetzt mit dem Internet und starten die Suche erneut." },
        { "no server", 200, {}, false, true,
            u"Für die Suche nach Programm-Updates ist kein Server eingerichtet.\n"
            u"Tragen Sie die Adresse des Servers unter \"Server\" im Abschnitt \"Options.WebUpdate\" der "
            u"Einstellungsdatei ein." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Server.Respond(c.status, c.body);
        UseServer(c.noServer ? QString() : c.unreachable ? UnreachableAddress() : Server.Address());
        MessageRequest shown;
        EXPECT_FALSE(Check(shown));
        EXPECT_EQ(shown.Icon, mtError);
        EXPECT_EQ(shown.Text, QString::fromUtf16(c.text));
    }
}

TEST_F(WebUpdateCheck, TheBackgroundCheckAnswersOnTheMainThreadWithoutMessages)
{
    const struct
    {
        const char *name;
        QByteArray body;
        bool unreachable;
        bool expected;
    } cases[] = {
        { "newer", ControlFile("3.0"), false, true },
        { "same", ControlFile("1.0.0"), false, false },
        { "malformed", "<html/>", false, false },
        { "unreachable", {}, true, false },
    };
    TQuestionAnswers answers([](const MessageRequest &) { return mrOk; });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Server.Respond(200, c.body);
        UseServer(c.unreachable ? UnreachableAddress() : Server.Address());
        TWebUpdateManager manager;
        manager.InstalledVersion = u"1.0.0"_s;
        manager.Server = ServerAddress;
        int answers_ = 0;
        bool found = !c.expected;
        QThread *thread = nullptr;
        manager.StartNewVersionCheck([&](bool newVersion) {
            ++answers_;
            found = newVersion;
            thread = QThread::currentThread();
        });
        EXPECT_EQ(manager.RunningChecks(), 1);
        QElapsedTimer clock;
        clock.start();
        while (answers_ == 0 && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(answers_, 1);
        EXPECT_EQ(found, c.expected);
        EXPECT_EQ(thread, QCoreApplication::instance()->thread());
        EXPECT_EQ(manager.RunningChecks(), 0);
    }
    EXPECT_TRUE(answers.Requests().isEmpty());
}

TEST_F(WebUpdateCheck, TheStartReminderRunsWhenItsIntervalHasPassed)
{
    TQuestionAnswers answers([](const MessageRequest &) { return mrOk; });
    UseServer(UnreachableAddress());
    TOptionsWebUpdateSettings &settings = *GetOptions().WebUpdate();
    const TDateTime today = 46370;
    const struct
    {
        const char *name;
        bool on;
        int daysAgo;
        bool runs;
    } cases[] = {
        { "14 days ago", true, 14, false },
        { "15 days ago", true, 15, true },
        { "never", true, 46370, true },
        { "switched off", false, 100, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        settings.SetIsNewLzrModulsReminding(c.on);
        settings.SetNewLzrModulsRemindInterval(14);
        settings.SetNewLzrModulsLastRemindDate(today - c.daysAgo);
        TWebUpdateManager manager;
        manager.Server = ServerAddress;
        bool answered = false;
        EXPECT_EQ(StartReminderCheck(manager, settings, today, [&](bool) { answered = true; }), c.runs);
        EXPECT_EQ(settings.NewLzrModulsLastRemindDate(), c.runs ? today : today - c.daysAgo);
        QElapsedTimer clock;
        clock.start();
        while (c.runs && !answered && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(answered, c.runs);
    }
    EXPECT_TRUE(answers.Requests().isEmpty());
}

} // namespace

// The password comes from the settings file only; both checks send it with the user.
TEST_F(WebUpdateCheck, TheRequestCarriesTheConfiguredCredentials)
{
    Server.Respond(200, ControlFile("1.0.0"));
    {
        TIniFile ini(IniPath());
        ini.WriteString(u"Options.WebUpdate"_s, u"Server"_s, Server.Address());
        ini.WriteString(u"Options.WebUpdate"_s, u"Passwort"_s, u"Geh:eim-ß"_s);
        ini.UpdateFile();
    }
    freeOptions();
    const QString expected
        = u"Basic "_s + QString::fromLatin1(QByteArray("LzraWebUpdater:Geh:eim-\xC3\x9F").toBase64());
    TQuestionAnswers answers([](const MessageRequest &) { return mrOk; });
    TWebUpdateManager manager;
    manager.InstalledVersion = u"1.0.0"_s;
    EXPECT_FALSE(manager.CheckForNewVersion());
    bool answered = false;
    manager.StartNewVersionCheck([&](bool) { answered = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
    EXPECT_EQ(Server.Authorizations, (QStringList { expected, expected }));
}

TEST(WebUpdatePlaceholder, TheFirstExactPlaceholderBecomesTheDataFolder)
{
    const QString folder = u"/home/anna/.local/share/Brevanto/Lenzora/1.0/"_s;
    const struct
    {
        const char *name;
        QString text;
        QString expected;
    } cases[] = {
        { "at the start, then a folder", u"{LzraAppData}\\Berichte"_s,
            u"/home/anna/.local/share/Brevanto/Lenzora/1.0\\Berichte"_s },
        { "a second one stays", u"{LzraAppData}\\{LzraAppData}"_s,
            u"/home/anna/.local/share/Brevanto/Lenzora/1.0\\{LzraAppData}"_s },
        { "another case is no placeholder", u"{lzraappdata}\\Berichte"_s, u"{lzraappdata}\\Berichte"_s },
        { "the exact one after another case", u"{LZRAAPPDATA}|{LzraAppData}"_s,
            u"{LZRAAPPDATA}|/home/anna/.local/share/Brevanto/Lenzora/1.0"_s },
        { "none", u"C:\\Programme"_s, u"C:\\Programme"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExpandAppDataPlaceholder(c.text, folder), c.expected);
    }
    EXPECT_EQ(ExpandAppDataPlaceholder(u"{LzraAppData}/x"_s, u"/daten"_s), u"/daten/x"_s);
}
