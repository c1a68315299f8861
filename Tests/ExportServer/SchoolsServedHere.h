#pragma once
// The export server served in the test's own process on 127.0.0.1, its schools registered in a
// temporary folder, and the requests as the schools' clients send them. The clients speak from
// threads beside the server's event loop, each from a loopback address of its own.
#include "ExportServer/u_ExportServer.h"
#include "ExportServer/u_ExportServerListener.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

class SchoolsServedHere : public ::testing::Test
{
public:
    static inline const QString SchoolA = QStringLiteral("A000000000000001");
    static inline const QString SchoolB = QStringLiteral("B000000000000001");
    static inline const QString Master = QStringLiteral("geheim");

    static QByteArray Credentials(const QString &school, const QString &master = Master);
    static QByteArray GetRequest(
        const QByteArray &path, const QString &school, const QString &master = Master);
    static QByteArray DownloadRequest(const QString &school, const QString &branch);
    /// The head of an upload of length bytes from sender to receivers, further header lines
    /// (each ended by CR LF) before its end.
    static QByteArray UploadHead(const QString &school, const QString &sender, const QStringList &receivers,
        qint64 length, const QByteArray &headers = {});
    /// A branch OID of school: its first 12 digits, then n.
    static QString BranchOf(const QString &school, int n);
    /// The school of letter c: c, then zeros, then 1.
    static QString SchoolOf(char c);
    /// Runs the clients in a thread while the server serves here.
    static void Clients(const std::function<void()> &clients);

protected:
    /// Registers FSchools and listens with FLimits; a fixture sets them before.
    void SetUp() override;

    int Port() const { return FListener->serverPort(); }
    /// Stores bytes as the file of sender for receiver, as an upload does.
    void Store(
        const QString &school, const QString &sender, const QString &receiver, const QByteArray &bytes);

    TExportServerLimits FLimits;
    TExportStoreLimits FStoreLimits;
    qint64 FKnownLoginTime = qint64(5) * 60 * 1000;
    QStringList FSchools { SchoolA, SchoolB };
    QTemporaryDir FDir;
    std::unique_ptr<TExportServerStore> FStore;
    std::unique_ptr<TExportServerListener> FListener;
};

/// Collects what the code under test logs while it lives.
class TLogCapture
{
public:
    TLogCapture();
    ~TLogCapture();
    TLogCapture(const TLogCapture &) = delete;
    TLogCapture &operator=(const TLogCapture &) = delete;
    static QStringList Lines();

private:
    static void Collect(QtMsgType, const QMessageLogContext &, const QString &message);
    static inline std::mutex FMutex;
    static inline QStringList FLines;
    QtMessageHandler FPrevious = nullptr;
};
