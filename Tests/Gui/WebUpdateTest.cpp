/*
 * Tests the search for program updates, from parsing the control file to the message the user
 * sees. Parsing, version comparison, address building and placeholder replacement are called
 * directly with tables of cases; the other tests run a TWebUpdateManager, mostly against a small
 * local server. Such a test sets the server's answer, passes the address directly or through the
 * settings file, runs the interactive or the background check and compares messages and recorded
 * requests. The server lives on the test's thread and answers only while events are processed
 * there. After a change to the settings file, freeOptions must run before a manager is created.
 */
#include "Einstellungen/EinstellungenTestSupport.h"
#include "Gui/u_WebUpdate.h"
#include "Platform/WebUpdate/WebUpdateCheck.h"
#include "Platform/Widgets/u_MessageWindow.h"
#include "QuestionDefaults.h"
#include "SelfSignedCertificate.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QScopeGuard>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

using namespace Qt::StringLiterals;
using namespace WebUpdate;

namespace {

/// A small HTTP server on 127.0.0.1: answers every request with one fixed response and
/// records the request lines. With a TLS configuration it speaks HTTPS.
class TestHttpServer : public QObject
{
public:
    // tls decides both the server class and the scheme. The configuration is copied into the
    // server, so the pointer has to be valid only during construction.
    explicit TestHttpServer(const QSslConfiguration *tls = nullptr)
        : FServer(tls ? std::make_unique<QSslServer>() : std::make_unique<QTcpServer>())
        , FScheme(tls ? u"https"_s : u"http"_s)
    {
        // The cast holds because the same condition created a QSslServer above. The configuration
        // is set before listen, so the first connection already uses it.
        if (tls)
            static_cast<QSslServer &>(*FServer).setSslConfiguration(*tls);
        // Port 0 lets the system pick a free port, so tests do not collide with other programs;
        // Port and Address report the one chosen.
        EXPECT_TRUE(FServer->listen(QHostAddress::LocalHost, 0));
        // This signal comes when a connection is in the pending queue, which for a QSslServer is
        // after the TLS handshake. One signal may find several connections waiting, so the loop
        // runs until the queue returns null.
        connect(FServer.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = FServer->nextPendingConnection()) {
                // The socket now lives as long as this object. FBuffers uses its address as the
                // key, so a later connection can't get the same address and inherit old data.
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            }
        });
    }
    // Has no slash at the end; the expected messages contain the address in exactly this form.
    QString Address() const { return u"%1://127.0.0.1:%2"_s.arg(FScheme).arg(FServer->serverPort()); }
    quint16 Port() const { return FServer->serverPort(); }
    // Applies to every request answered from now on, until the next call. Without a call the
    // answer is 200 with an empty body.
    void Respond(int status, const QByteArray &body)
    {
        FStatus = status;
        FBody = body;
    }
    // Grows together with Authorizations, one entry per answered request, so equal indexes belong
    // to the same request.
    QStringList Requests;
    /// The Authorization header of each request; empty where it had none.
    QStringList Authorizations;

private:
    void answer(QTcpSocket *socket)
    {
        // A request can arrive in several pieces, so they are collected per socket until the blank
        // line that ends the headers. A body is not waited for, which is enough for GET.
        QByteArray &buffer = FBuffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        Requests << QString::fromLatin1(buffer.left(buffer.indexOf("\r\n")));
        QByteArray authorization;
        // Header names are compared in lower case because HTTP ignores their case, but the value
        // is cut from the original line: 14 is the length of "authorization:". Splitting at '\n'
        // leaves a '\r' at the end, which trimmed removes, so "Authorization: Basic abc\r" gives
        // "Basic abc".
        for (const QByteArray &line : buffer.left(buffer.indexOf("\r\n\r\n")).split('\n'))
            if (line.toLower().startsWith("authorization:"))
                authorization = line.mid(14).trimmed();
        Authorizations << QString::fromLatin1(authorization);
        // A 401 has to name the login method in WWW-Authenticate; the client takes from it that a
        // user and password are wanted. Content-Length is computed from the body, so Respond can
        // take a body of any size.
        QByteArray response = "HTTP/1.1 " + QByteArray::number(FStatus)
            + (FStatus == 200        ? " OK"
                    : FStatus == 401 ? " Unauthorized"
                                     : " Not Found")
            + (FStatus == 401 ? "\r\nWWW-Authenticate: Basic realm=\"Lenzora\"" : "")
            + "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(FBody.size())
            + "\r\nConnection: close\r\n\r\n" + FBody;
        socket->write(response);
        // Closes only after the pending data has been written, so the response is not cut off.
        socket->disconnectFromHost();
    }
    std::unique_ptr<QTcpServer> FServer;
    QString FScheme;
    QHash<QTcpSocket *, QByteArray> FBuffers;
    int FStatus = 200;
    QByteArray FBody;
};

/// A port on 127.0.0.1 on which nobody listens.
QString UnreachableAddress()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    // Read before close, since a server that no longer listens reports port 0. Connecting to the
    // released port is refused at once, so tests need not wait for a timeout.
    const quint16 port = probe.serverPort();
    probe.close();
    return u"http://127.0.0.1:%1"_s.arg(port);
}

// Only the version varies. Date and hint are repeated in NewVersionNotice and in the parser test,
// so a change here has to be made there too. The ü is written as its two UTF-8 bytes.
QByteArray ControlFile(const QByteArray &version)
{
    return "; Lenzora update control file\r\n[Lenzora]\r\nVersion=" + version
        + "\r\nDatum=14.12.2026\r\nHinweis=Neue Formulare f\xC3\xBCr 2027\r\n";
}

TEST(WebUpdateControlFile, ParsesVersionAndOptionalValues)
{
    // Each case sets either version or error, and the loop reads only the one that fits ok. The
    // binary case gives its length, 21, to include the first zero byte after 20 characters of
    // text; a plain literal would end before it. The last case puts MaxControlFileSize semicolons
    // after a valid start, so it is over the limit by the length of that start.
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
    // The table compares only the version; this second pass covers the optional values and shows
    // that the hint is decoded as UTF-8.
    TControlFile file;
    QString error;
    ASSERT_TRUE(ParseControlFile(ControlFile("1.2.0"), file, error));
    EXPECT_EQ(file.Datum, u"14.12.2026"_s);
    EXPECT_EQ(file.Hinweis, u"Neue Formulare für 2027"_s);
}

TEST(WebUpdateControlFile, VersionsCompareNumberByNumber)
{
    // Missing numbers count as 0, so 1.2 equals 1.2.0.0. 1.10 is above 1.9 because 10 > 9,
    // although a text comparison would say the opposite. The result is compared exactly, so it has
    // to be -1, 0 or 1 and not just any number with the right sign.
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
    // The path is appended with a single slash whether or not the address ends in one, and a port
    // is kept. The beta channel only adds a folder before the same file name.
    EXPECT_EQ(ControlFileUrl(u"https://download.example.de"_s, false).toString(),
        u"https://download.example.de/download/webupdate/LzraCheckVersion.INF"_s);
    EXPECT_EQ(ControlFileUrl(u"https://download.example.de:8443/"_s, true).toString(),
        u"https://download.example.de:8443/download/webupdate/beta-channel/LzraCheckVersion.INF"_s);
    // An empty address, a scheme other than http or https and an address without a scheme all give
    // an empty URL.
    EXPECT_TRUE(ControlFileUrl({}, false).isEmpty());
    EXPECT_TRUE(ControlFileUrl(u"ftp://download.example.de"_s, false).isEmpty());
    EXPECT_TRUE(ControlFileUrl(u"download.example.de"_s, false).isEmpty());

    // A switch needs a leading slash or dash and is compared without regard to case. What follows
    // "=" does not count, so "-BetaChannel=0" still switches the channel on. The first argument is
    // the program name and is skipped even though its path starts with a slash.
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
    // Only notes the address. It takes effect when Check or a test copies it into a manager, and
    // the expected messages are built from the same value.
    void UseServer(const QString &address) { ServerAddress = address; }
    /// Writes keys of the section "Options.WebUpdate" into the settings file, as an
    /// administrator does, and lets the program read the file again.
    void WriteSettings(const QList<QPair<QString, QString>> &values)
    {
        {
            // The inner block ends the ini object's life before freeOptions drops the loaded
            // options, so the file is complete when it is next read.
            TIniFile ini(IniPath());
            for (const auto &[key, value] : values)
                ini.WriteString(u"Options.WebUpdate"_s, key, value);
            ini.UpdateFile();
        }
        freeOptions();
    }
    /// Runs the interactive check and returns its result with the one message it showed.
    bool Check(MessageRequest &shown, const QString &password = {})
    {
        // Created anew for each call, so the count below covers this one check even when a test
        // calls Check in a loop.
        TQuestionAnswers answers([](const MessageRequest &) { return mrOk; });
        TWebUpdateManager manager;
        manager.InstalledVersion = u"1.0.0"_s;
        // Replaces the address the manager took from the settings, also with an empty one; that is
        // how the case without a server is made.
        manager.Server = ServerAddress;
        // An empty password means "not given" and leaves the manager's own value in place.
        if (!password.isEmpty())
            manager.Password = password;
        const bool found = manager.CheckForNewVersion();
        // ASSERT_EQ can't be used in a function that returns a value, so the check for an empty
        // list below guards constFirst.
        EXPECT_EQ(answers.Requests().size(), 1);
        if (!answers.Requests().isEmpty())
            shown = answers.Requests().constFirst();
        return found;
    }
    // Plain HTTP. Each test gets its own fixture object, so the recorded requests start empty.
    TestHttpServer Server;
    QString ServerAddress;
};

/// The notice of a new version from the test's control file.
QString NewVersionNotice(const QString &version, const QString &server)
{
    // Both values are filled in by one call, so a percent sign in the version or address would not
    // be taken for a placeholder.
    return u"Eine neue Version des Programms ist verfügbar!\n\n"
           u"Version %1 vom 14.12.2026: Neue Formulare für 2027\n\n"
           u"Sie erhalten die neue Version über den Update-Server %2. "
           u"Beenden Sie das Programm, bevor Sie sie installieren."_s.arg(version, server);
}

/// Message texts break only between paragraphs; the message box wraps the lines.
bool OnlyParagraphBreaks(const QString &text)
{
    // Works on a copy: each "\n\n" becomes a space, and a line feed still left was a single one.
    // "a\n\nb" passes, "a\nb" does not.
    return !QString(text).replace(u"\n\n"_s, u" "_s).contains(u'\n');
}

TEST_F(WebUpdateCheck, TheServerIsReadFromTheSettingsFileAndKeptWhenTheProgramWrites)
{
    EXPECT_EQ(UpdateServerSetting(), QString());
    {
        TIniFile ini(IniPath());
        ini.WriteString(u"Options.WebUpdate"_s, u"Server"_s, u"https://download.example.de"_s);
        ini.UpdateFile();
    }
    // The setting was already read once while the key was missing, so the loaded options have to
    // go before the new value can show.
    freeOptions();
    EXPECT_EQ(UpdateServerSetting(), u"https://download.example.de"_s);
    TWebUpdateManager manager;
    EXPECT_EQ(manager.Server, u"https://download.example.de"_s);
    // By default the manager compares with the version of this build. The other tests set 1.0.0
    // instead, so their results do not change with a release.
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
    EXPECT_EQ(shown.Text, NewVersionNotice(u"1.1.0"_s, Server.Address()));
    // Reporting a new version also sets the date from which the reminder interval counts. When
    // nothing newer is found it stays at 0.0, as the next test expects.
    EXPECT_EQ(GetOptions().WebUpdate()->NewLzrModulsLastRemindDate(), Today());
}

TEST_F(WebUpdateCheck, TheSameOrAnOlderVersionIsUpToDate)
{
    // "1.0" counts as equal to the installed 1.0.0 and "0.9.9" as older; both give the same
    // message and result.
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

TEST_F(WebUpdateCheck, EachFailureIsNamedWithWhatTheUserCanDo)
{
    enum TServer { Local, Unreachable, None, Unknown };
    // Status and body matter only for Local, since the other kinds never reach the test server. A
    // password is given only in the 401 case, where the message is about a login that was sent and
    // refused.
    const struct
    {
        const char *name;
        int status;
        QByteArray body;
        TServer server;
        const char16_t *password;
        const char16_t *text; // %1: the server's address
    } cases[] = {
        { "malformed file", 200, "Version 2.0 ist da!", Local, u"",
            u"Die Versionsangaben des Update-Servers %1 können nicht gelesen werden: Der Abschnitt "
            u"\"[Lenzora]\" "
            u"fehlt.\n\nBitte versuchen Sie es später noch einmal." },
        { "missing file", 404, "not found", Local, u"",
            u"Der Update-Server %1 meldet den Fehler 404.\n\nDie Versionsangaben liegen dort nicht. "
            u"Prüfen Sie die Adresse unter \"Server\" im Abschnitt \"Options.WebUpdate\" der "
            u"Einstellungsdatei." },
        { "wrong password", 401, "", Local, u"falsch",
            u"Der Update-Server %1 meldet den Fehler 401.\n\nDer Server nimmt die Anmeldung nicht an. Prüfen "
            u"Sie das Passwort unter \"Passwort\" im Abschnitt \"Options.WebUpdate\" der "
            u"Einstellungsdatei." },
        { "server error", 503, "", Local, u"",
            u"Der Update-Server %1 meldet den Fehler 503.\n\nBitte versuchen Sie es später noch einmal." },
        { "unreachable server", 200, {}, Unreachable, u"",
            u"Es besteht keine Verbindung zum Update-Server %1: Der Server nimmt keine Verbindung an.\n\nUm "
            u"nach einer neuen Version zu suchen, muss eine Verbindung zum Internet bestehen. Prüfen Sie die "
            u"Verbindung und starten Sie die Suche erneut." },
        { "unknown server", 200, {}, Unknown, u"",
            u"Der Update-Server %1 wurde nicht gefunden: Der Servername ist unbekannt.\n\nPrüfen Sie die "
            u"Adresse unter \"Server\" im Abschnitt \"Options.WebUpdate\" der Einstellungsdatei und die "
            u"Verbindung zum Internet." },
        { "no server", 200, {}, None, u"",
            u"Für die Suche nach Programm-Updates ist kein Server eingerichtet. Tragen Sie die Adresse des "
            u"Servers unter \"Server\" im Abschnitt \"Options.WebUpdate\" der Einstellungsdatei ein." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Server.Respond(c.status, c.body);
        // The two network errors need different addresses: names under ".invalid" are reserved and
        // never resolve, while the unreachable address exists but refuses the connection.
        // UnreachableAddress may return another port on each call, so the expected text below uses
        // the stored ServerAddress.
        UseServer(c.server == None        ? QString()
                : c.server == Unreachable ? UnreachableAddress()
                : c.server == Unknown     ? u"https://lenzora-update.invalid"_s
                                          : Server.Address());
        MessageRequest shown;
        EXPECT_FALSE(Check(shown, QString::fromUtf16(c.password)));
        EXPECT_EQ(shown.Icon, mtError);
        const QString expected = QString::fromUtf16(c.text);
        // arg prints a warning when the text has no placeholder, as in the case without a server,
        // so that text is compared unchanged.
        EXPECT_EQ(shown.Text, expected.contains(u"%1"_s) ? expected.arg(ServerAddress) : expected);
        EXPECT_TRUE(OnlyParagraphBreaks(shown.Text));
    }
}

// A server with a certificate of its own is refused, and named, until the settings file
// names its certificate; then the check runs over the trusted line with the credentials.
TEST_F(WebUpdateCheck, AServersOwnCertificateIsNamedAndTrustedThroughTheSetting)
{
    QTemporaryDir dir;
    const QString certFile = dir.filePath(u"update.pem"_s);
    const QString keyFile = dir.filePath(u"update.key"_s);
    const QString otherFile = dir.filePath(u"other.pem"_s);
    // Two unrelated certificates: the first belongs to the server, the second is a readable one
    // that does not match it.
    ASSERT_TRUE(MakeSelfSignedCertificate(certFile, keyFile));
    ASSERT_TRUE(MakeSelfSignedCertificate(otherFile, dir.filePath(u"other.key"_s)));
    QFile key(keyFile);
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate::fromPath(certFile).value(0));
    tls.setPrivateKey(QSslKey(&key, QSsl::Rsa));
    // Concerns the server's side only: it does not ask the client for a certificate. The client
    // still checks the server's.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    TestHttpServer https(&tls);
    // Equal to the version set as installed, so the one case that gets through ends with "up to
    // date".
    https.Respond(200, ControlFile("1.0.0"));
    // Common beginning of the three refusals, with the address already filled in. The rest depends
    // on what "ServerZertifikat" holds: nothing, another certificate, or a file without one, for
    // which the key file serves.
    const QString notTrusted
        = u"Die Verbindung zum Update-Server %1 ist nicht sicher: Das Zertifikat des Servers ist "
          u"selbst ausgestellt und keiner bekannten Zertifizierungsstelle zugeordnet.\n\n"_s.arg(
              https.Address());
    const struct
    {
        const char *name;
        QString certificate;
        QString text;
    } cases[] = {
        { "no setting", {},
            notTrusted
                + u"Hat Ihr Update-Server ein eigenes Zertifikat, tragen Sie die PEM-Datei dieses "
                  u"Zertifikats unter "
                  u"\"ServerZertifikat\" im Abschnitt \"Options.WebUpdate\" der Einstellungsdatei ein."_s },
        { "another certificate", otherFile,
            notTrusted
                + u"Das Zertifikat in \"%1\" (unter \"ServerZertifikat\" im Abschnitt "
                  u"\"Options.WebUpdate\" der Einstellungsdatei) ist nicht das Zertifikat dieses Servers."_s
                      .arg(otherFile) },
        { "no certificate in the file", keyFile,
            notTrusted
                + u"Die Datei \"%1\" (unter \"ServerZertifikat\" im Abschnitt \"Options.WebUpdate\" der "
                  u"Einstellungsdatei) enthält kein lesbares Zertifikat."_s.arg(keyFile) },
        { "the server's certificate", certFile,
            u"Es wurde keine Produktaktualisierung gefunden.\nIhr Programm ist auf dem aktuellen Stand!"_s },
    };
    // All cases share one server, so Authorizations collects over the whole loop. The first three
    // must end before a request is sent; only the last may leave an entry.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before the manager is created, because its constructor takes server,
        // password and certificate file from the settings.
        WriteSettings({ { u"Server"_s, https.Address() }, { u"Passwort"_s, u"geheim"_s },
            { u"ServerZertifikat"_s, c.certificate } });
        TQuestionAnswers answers([](const MessageRequest &) { return mrOk; });
        TWebUpdateManager manager;
        manager.InstalledVersion = u"1.0.0"_s;
        EXPECT_EQ(manager.CertificateFile, c.certificate);
        EXPECT_FALSE(manager.CheckForNewVersion());
        ASSERT_EQ(answers.Requests().size(), 1);
        EXPECT_EQ(answers.Requests().constFirst().Text, c.text);
    }
    // The credentials went only over the trusted line.
    EXPECT_EQ(https.Authorizations,
        QStringList { u"Basic "_s + QString::fromLatin1(QByteArray("LzraWebUpdater:geheim").toBase64()) });
}

// Plain HTTP to another machine (reached here through a proxy on this one) carries no
// credentials: a server that wants them is answered with what to change, not "try later".
TEST_F(WebUpdateCheck, PlainHttpToAnotherHostCarriesNoCredentials)
{
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, Server.Port()));
    // The proxy applies to the whole process and would affect later tests; the guard resets it
    // however this test ends.
    const auto restore = qScopeGuard([] { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); });
    UseServer(u"http://updates.example.de"_s);
    // The same status as in the "wrong password" case, but here no login was sent, so the message
    // asks for an https address and not for another password.
    Server.Respond(401, {});
    MessageRequest shown;
    EXPECT_FALSE(Check(shown, u"geheim"_s));
    EXPECT_EQ(shown.Text,
        u"Der Update-Server http://updates.example.de verlangt Benutzer und Passwort. "
        u"Diese werden nur über eine verschlüsselte Verbindung (HTTPS) gesendet.\n\n"
        u"Tragen Sie die Adresse des Servers mit \"https://\" unter \"Server\" im Abschnitt "
        u"\"Options.WebUpdate\" der Einstellungsdatei ein."_s);
    // A server that needs none answers.
    Server.Respond(200, ControlFile("1.0.0"));
    EXPECT_FALSE(Check(shown, u"geheim"_s));
    EXPECT_EQ(shown.Icon, mtInformation);
    // A client sends the full URL in the request line when it talks to an HTTP proxy, which shows
    // that both requests took that way.
    EXPECT_EQ(Server.Requests,
        QStringList(2, u"GET http://updates.example.de/download/webupdate/LzraCheckVersion.INF HTTP/1.1"_s));
    // One empty entry per request: the password was given both times and held back both times.
    EXPECT_EQ(Server.Authorizations, QStringList(2, QString()));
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
    // Outside the loop, so that a message from any of the cases is counted at the end.
    TQuestionAnswers answers([](const MessageRequest &) { return mrOk; });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Server.Respond(200, c.body);
        UseServer(c.unreachable ? UnreachableAddress() : Server.Address());
        TWebUpdateManager manager;
        manager.InstalledVersion = u"1.0.0"_s;
        manager.Server = ServerAddress;
        int answers_ = 0;
        // Starts as the opposite of the expected result, so the comparison can't succeed unless
        // the callback has set it.
        bool found = !c.expected;
        QThread *thread = nullptr;
        // The callback writes to locals of this round by reference, so the round must not end
        // before it has run; the loop below waits for it.
        manager.StartNewVersionCheck([&](bool newVersion) {
            ++answers_;
            found = newVersion;
            thread = QThread::currentThread();
        });
        // Checked before any events are processed: the check must still be running and must not
        // have answered from within the start call.
        EXPECT_EQ(manager.RunningChecks(), 1);
        QElapsedTimer clock;
        clock.start();
        // Processing events both lets the test server answer and delivers the callback. After 10
        // seconds the loop gives up, so a missing answer fails the test and does not hang it.
        while (answers_ == 0 && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(answers_, 1);
        EXPECT_EQ(found, c.expected);
        EXPECT_EQ(thread, QCoreApplication::instance()->thread());
        EXPECT_EQ(manager.RunningChecks(), 0);
    }
    EXPECT_TRUE(answers.Requests().isEmpty());
}

TEST_F(WebUpdateCheck, TheNoticeAfterTheBackgroundCheckSaysWhatItFoundAndWhere)
{
    Server.Respond(200, ControlFile("2.0"));
    TWebUpdateManager manager;
    manager.InstalledVersion = u"1.0.0"_s;
    manager.Server = Server.Address();
    bool found = false;
    manager.StartNewVersionCheck([&](bool newVersion) { found = newVersion; });
    // found turns true only for a newer version, so this waits for the answer and checks it at
    // once. Without that result the notice below would have nothing to show, hence the assertion.
    ASSERT_TRUE(QTest::qWaitFor([&] { return found; }, 10000));
    TQuestionAnswers answers([](const MessageRequest &) { return mrOk; });
    // Takes no arguments: version and server come from what the finished background check left
    // behind, so the order of check and notice matters.
    ShowNewVersionNotice();
    ASSERT_EQ(answers.Requests().size(), 1);
    EXPECT_EQ(answers.Requests().constFirst().DefaultButton, mrOk);
    EXPECT_EQ(answers.Requests().constFirst().Text, NewVersionNotice(u"2.0"_s, Server.Address()));
}

TEST_F(WebUpdateCheck, TheStartReminderRunsWhenItsIntervalHasPassed)
{
    TQuestionAnswers answers([](const MessageRequest &) { return mrOk; });
    UseServer(UnreachableAddress());
    TOptionsWebUpdateSettings &settings = *GetOptions().WebUpdate();
    // A TDateTime counts days, so a fixed number makes the test independent of the clock and lets
    // daysAgo be subtracted directly.
    const TDateTime today = 46370;
    // More days than the interval must have passed: with 14 set, 14 days are not enough and 15
    // are. "never" subtracts the whole date, 46370 - 46370 = 0, the value of a reminder that has
    // not run yet. The last case is long overdue but switched off.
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
        // The date moves to today as soon as the check starts, although this server can't be
        // reached. A failed check therefore counts as done and waits for the next interval.
        EXPECT_EQ(settings.NewLzrModulsLastRemindDate(), c.runs ? today : today - c.daysAgo);
        QElapsedTimer clock;
        clock.start();
        // Waits only when a check was started. The callback has to come after a failed connection
        // too, or answered would stay false.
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
        // The colon and the ß are deliberate: Basic login separates user and password at the first
        // colon, so a further one belongs to the password, and the ß has to be sent as its UTF-8
        // bytes C3 9F, as the expected value spells out.
        ini.WriteString(u"Options.WebUpdate"_s, u"Passwort"_s, u"Geh:eim-ß"_s);
        ini.UpdateFile();
    }
    freeOptions();
    const QString expected
        = u"Basic "_s + QString::fromLatin1(QByteArray("LzraWebUpdater:Geh:eim-\xC3\x9F").toBase64());
    TQuestionAnswers answers([](const MessageRequest &) { return mrOk; });
    TWebUpdateManager manager;
    manager.InstalledVersion = u"1.0.0"_s;
    // The interactive check sends the first request and the background check the second, both from
    // the same manager, so the two recorded headers must be identical.
    EXPECT_FALSE(manager.CheckForNewVersion());
    bool answered = false;
    manager.StartNewVersionCheck([&](bool) { answered = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
    EXPECT_EQ(Server.Authorizations, (QStringList { expected, expected }));
}

TEST(WebUpdatePlaceholder, TheFirstExactPlaceholderBecomesTheDataFolder)
{
    // The folder ends in a slash, but the expected results do not repeat it: it is dropped because
    // the text after the placeholder brings its own separator. That text is otherwise left alone,
    // including its backslashes.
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
    // A folder without a slash at the end is inserted as it is, so nothing but a closing slash is
    // cut off.
    EXPECT_EQ(ExpandAppDataPlaceholder(u"{LzraAppData}/x"_s, u"/daten"_s), u"/daten/x"_s);
}
