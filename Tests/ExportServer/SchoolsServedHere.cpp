/*
 * Runs the export server inside a test and talks to it in raw HTTP text. SetUp fills a store with
 * the schools and opens the listener, whose events are handled on the test's thread while Clients
 * pumps them; blocking client code therefore belongs in the function given to Clients. The request
 * builders and the registration derive passwords with the same function, so a request with the
 * default master matches what SetUp registered. The log capture swaps Qt's process-wide message
 * handler for its lifetime.
 */
#include "SchoolsServedHere.h"

#include "Platform/Rest/DBEProtocol.h"

#include <QCoreApplication>
#include <QTemporaryFile>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

void SchoolsServedHere::SetUp()
{
    ASSERT_TRUE(FDir.isValid());
    FStore = std::make_unique<TExportServerStore>(FDir.path(), FKnownLoginTime, FStoreLimits);
    for (const QString &school : std::as_const(FSchools)) {
        QString error;
        ASSERT_TRUE(FStore->RegisterSchool(school, ComputeServerPasswordHash(school, Master), error))
            << error.toStdString();
    }
    FListener = std::make_unique<TExportServerListener>(*FStore, FLimits);
    // Port 0 lets the system pick a free port, which Port() then reports.
    ASSERT_TRUE(FListener->listen(QHostAddress::LocalHost, 0));
}

void SchoolsServedHere::Clients(const std::function<void()> &clients)
{
    std::atomic<bool> done = false;
    std::thread thread([&] {
        clients();
        done = true;
    });
    // A failed ASSERT inside clients merely returns from it, so done is still set and this loop
    // ends.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    thread.join();
}

void SchoolsServedHere::Store(
    const QString &school, const QString &sender, const QString &receiver, const QByteArray &bytes)
{
    QString error;
    std::unique_ptr<QTemporaryFile> file = FStore->NewUpload(school, error);
    // A failed ASSERT leaves this helper alone; the calling test goes on.
    ASSERT_TRUE(file) << error.toStdString();
    ASSERT_EQ(file->write(bytes), bytes.size());
    ASSERT_TRUE(FStore->Publish({ school, sender, { receiver } }, *file, error)) << error.toStdString();
}

QByteArray SchoolsServedHere::Credentials(const QString &school, const QString &master)
{
    return "Authorization: Basic "
        + (school + u':' + ComputeServerPasswordHash(school, master)).toUtf8().toBase64() + "\r\n";
}

QByteArray SchoolsServedHere::GetRequest(const QByteArray &path, const QString &school, const QString &master)
{
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + Credentials(school, master) + "\r\n";
}

QByteArray SchoolsServedHere::DownloadRequest(const QString &school, const QString &branch)
{
    return GetRequest(
        "/Admin/DBExportDownload?accessToken=" + BuildAccessToken(branch, branch).toLatin1(), school);
}

QByteArray SchoolsServedHere::UploadHead(const QString &school, const QString &sender,
    const QStringList &receivers, qint64 length, const QByteArray &headers)
{
    // The receivers travel as one comma-separated list in Base64Url. The body is not appended:
    // length is just announced, so a caller may send fewer bytes.
    return "PUT /Admin/DBExportUpload?accessToken=" + BuildAccessToken(school, sender).toLatin1()
        + "&receiverList=" + ToBase64Url(receivers.join(u',').toLatin1())
        + "&expirationDate=0 HTTP/1.1\r\nHost: 127.0.0.1\r\n" + Credentials(school)
        + "Content-Length: " + QByteArray::number(length) + "\r\n" + headers + "\r\n";
}

QString SchoolsServedHere::BranchOf(const QString &school, int n)
{
    // Four hex digits, upper case: school A000000000000001 with n = 10 gives A00000000000000A.
    return school.left(12) + u"%1"_s.arg(n, 4, 16, QChar(u'0')).toUpper();
}

QString SchoolsServedHere::SchoolOf(char c)
{
    return QChar::fromLatin1(c) + u"000000000000001"_s;
}

TLogCapture::TLogCapture()
{
    {
        const std::lock_guard lock(FMutex);
        FLines.clear(); // what an earlier capture of the process took is not this one's
    }
    FPrevious = qInstallMessageHandler(&TLogCapture::Collect);
}

TLogCapture::~TLogCapture()
{
    qInstallMessageHandler(FPrevious);
}

QStringList TLogCapture::Lines()
{
    const std::lock_guard lock(FMutex);
    return FLines;
}

void TLogCapture::Collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    // Qt calls the handler on whichever thread logs, hence the lock.
    const std::lock_guard lock(FMutex);
    FLines << message;
}
