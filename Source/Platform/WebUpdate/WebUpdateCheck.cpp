#include "Platform/WebUpdate/WebUpdateCheck.h"

#include "Platform/Rtl/IniFile.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimer>
#include <utility>

using namespace Qt::StringLiterals;

namespace WebUpdate {

namespace {
const QString ControlSection = u"Lenzora"_s;
}

bool ParseControlFile(const QByteArray &data, TControlFile &file, QString &error)
{
    file = {};
    if (data.size() > MaxControlFileSize) {
        error = u"Die Datei ist zu groß."_s;
        return false;
    }
    if (data.contains('\0')) {
        error = u"Die Datei ist keine Textdatei."_s;
        return false;
    }
    // The ini reader works on files.
    QTemporaryFile temp;
    if (!temp.open() || temp.write(data) != data.size() || !temp.flush()) {
        error = u"Die Datei kann nicht zwischengespeichert werden."_s;
        return false;
    }
    temp.close();
    const TIniFile ini(temp.fileName());
    if (!ini.SectionExists(ControlSection)) {
        error = u"Der Abschnitt \"[%1]\" fehlt."_s.arg(ControlSection);
        return false;
    }
    file.Version = ini.ReadString(ControlSection, u"Version"_s, {}).trimmed();
    file.Datum = ini.ReadString(ControlSection, u"Datum"_s, {}).trimmed();
    file.Hinweis = ini.ReadString(ControlSection, u"Hinweis"_s, {}).trimmed();
    if (VersionNumbers(file.Version).isEmpty()) {
        error = file.Version.isEmpty()
            ? u"Die Angabe \"Version\" fehlt."_s
            : u"Die Angabe \"Version=%1\" ist keine gültige Versionsnummer."_s.arg(file.Version);
        file = {};
        return false;
    }
    return true;
}

QList<int> VersionNumbers(const QString &text)
{
    static const QRegularExpression pattern(u"^\\d{1,6}(\\.\\d{1,6}){0,3}$"_s);
    if (!pattern.match(text).hasMatch())
        return {};
    QList<int> numbers;
    for (const QString &part : text.split(u'.'))
        numbers << part.toInt();
    return numbers;
}

int CompareVersions(const QString &a, const QString &b)
{
    const QList<int> x = VersionNumbers(a);
    const QList<int> y = VersionNumbers(b);
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const int l = x.value(i);
        const int r = y.value(i);
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

QUrl ControlFileUrl(const QString &server, bool betaChannel)
{
    QUrl url(server.trimmed(), QUrl::StrictMode);
    if (server.trimmed().isEmpty() || !url.isValid() || url.host().isEmpty()
        || (url.scheme() != u"https"_s && url.scheme() != u"http"_s))
        return {};
    url.setPath(u"/download/webupdate/"_s + (betaChannel ? u"beta-channel/"_s : QString())
        + QString::fromLatin1(ControlFileName));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

bool HasBetaChannelSwitch(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg.size() < 2 || (arg.front() != u'-' && arg.front() != u'/'))
            continue;
        if (arg.mid(1).section(u'=', 0, 0).compare(u"BetaChannel"_s, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

TCheckResult Evaluate(const QByteArray &data, const QString &installedVersion)
{
    TCheckResult result;
    if (!ParseControlFile(data, result.File, result.Error)) {
        result.Status = TCheckStatus::InvalidFile;
        return result;
    }
    result.Status = CompareVersions(result.File.Version, installedVersion) > 0 ? TCheckStatus::NewVersion
                                                                               : TCheckStatus::UpToDate;
    return result;
}

TVersionCheck::TVersionCheck(QObject *parent)
    : QObject(parent)
    , FNetwork(new QNetworkAccessManager(this))
{
}

TVersionCheck::~TVersionCheck()
{
    Abort();
}

void TVersionCheck::Abort()
{
    FDone = nullptr;
    if (QNetworkReply *reply = FReply) {
        FReply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void TVersionCheck::Start(
    const QUrl &url, const QString &installedVersion, std::function<void(const TCheckResult &)> done)
{
    Abort();
    FDone = std::move(done);
    FInstalledVersion = installedVersion;
    FTooLarge = false;
    if (url.isEmpty()) {
        // Answered later, as every other outcome.
        QTimer::singleShot(0, this, [this] {
            TCheckResult result;
            result.Status = TCheckStatus::NoServer;
            if (auto done = std::exchange(FDone, nullptr))
                done(result);
        });
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(TimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader, u"Lenzora-Updatepruefung"_s);
    const bool privateLine
        = url.scheme() == u"https"_s || QHostAddress(url.host()).isLoopback() || url.host() == u"localhost"_s;
    // the header would follow a redirect: only to the same server
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    if (!UserName.isEmpty() && privateLine)
        request.setRawHeader(
            "Authorization", "Basic " + (UserName.toUtf8() + ':' + Password.toUtf8()).toBase64());
    FReply = FNetwork->get(request);
    connect(FReply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > MaxControlFileSize && FReply) {
            FTooLarge = true;
            FReply->abort(); // finished reports it as invalid
        }
    });
    connect(FReply, &QNetworkReply::finished, this, &TVersionCheck::finished);
}

void TVersionCheck::finished()
{
    QNetworkReply *reply = FReply;
    if (!reply)
        return;
    FReply = nullptr;
    reply->deleteLater();
    TCheckResult result;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray data = reply->readAll();
    if (FTooLarge || data.size() > MaxControlFileSize) {
        result.Status = TCheckStatus::InvalidFile;
        result.Error = u"Die Datei ist zu groß."_s;
    } else if (status >= 400) {
        // The server answered, but not with the file.
        result.Status = TCheckStatus::InvalidFile;
        result.Error = u"Der Server meldet den Fehler %1."_s.arg(status);
    } else if (reply->error() != QNetworkReply::NoError) {
        result.Status = TCheckStatus::NoConnection;
        result.Error = reply->errorString();
    } else {
        result = Evaluate(data, FInstalledVersion);
    }
    if (auto done = std::exchange(FDone, nullptr))
        done(result);
}

TCheckResult TVersionCheck::Run(const QUrl &url, const QString &installedVersion)
{
    TCheckResult result;
    QEventLoop loop;
    bool answered = false;
    Start(url, installedVersion, [&](const TCheckResult &r) {
        result = r;
        answered = true;
        loop.quit();
    });
    if (!answered)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

} // namespace WebUpdate
