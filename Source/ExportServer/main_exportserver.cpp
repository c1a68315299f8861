// lenzora-exportserver: the export server of Lenzora (see README, "Export server").
//   lenzora-exportserver --data DIR [--listen ADDRESS] [--port N] [--max-upload MB]
//                        [--max-parallel-uploads N] [--max-school-uploads N] [--max-receiving MB]
//                        --cert FILE --key FILE
//   lenzora-exportserver --data DIR --register-school MAINOID   (reads the login hash from stdin)
//   lenzora-exportserver --data DIR --remove-school MAINOID
// The commands run as the user the server runs as (the owner of DIR), or as root.
// Plain HTTP is served only on a loopback address and only without --cert/--key.
#include "ExportServer/u_ExportServer.h"
#include "ExportServer/u_ExportServerListener.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {
int fail(const QString &text)
{
    QTextStream(stderr) << text << Qt::endl;
    return 1;
}

/// The connections the descriptors allow: the soft limit raised to the hard one, less those kept
/// for connections that wait to be decided (64), uploads' files and the server's own; each
/// connection may hold a file besides its socket.
int connectionsWithinDescriptors(int wanted)
{
    rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0)
        return wanted;
    if (files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
        ::getrlimit(RLIMIT_NOFILE, &files);
    }
    constexpr rlim_t Kept = 96;
    if (files.rlim_cur == RLIM_INFINITY || files.rlim_cur >= Kept + 2 * rlim_t(wanted))
        return wanted;
    return static_cast<int>(std::max<rlim_t>(8, (std::max(files.rlim_cur, Kept) - Kept) / 2));
}
} // namespace

int main(int argc, char **argv)
{
    // A file size limit set for the server fails the upload that meets it, with its reason
    // logged, rather than ending the server.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"lenzora-exportserver"_s);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Export server of Lenzora"_s);
    parser.addHelpOption();
    const QCommandLineOption data(
        u"data"_s, u"Folder of the registered schools and their files."_s, u"DIR"_s);
    const QCommandLineOption listen(
        u"listen"_s, u"Address to listen on (default 0.0.0.0)."_s, u"ADDRESS"_s, u"0.0.0.0"_s);
    const QCommandLineOption port(u"port"_s, u"Port (default 443; 0 picks a free one)."_s, u"N"_s, u"443"_s);
    const QCommandLineOption cert(u"cert"_s, u"TLS certificate (PEM)."_s, u"FILE"_s);
    const QCommandLineOption key(u"key"_s, u"TLS private key (PEM)."_s, u"FILE"_s);
    const QCommandLineOption maxUpload(
        u"max-upload"_s, u"Largest upload in MB (default 64); a larger one gets 413."_s, u"MB"_s, u"64"_s);
    const QCommandLineOption maxParallel(u"max-parallel-uploads"_s,
        u"Uploads received at once (default 8); one more gets 503 with Retry-After."_s, u"N"_s, u"8"_s);
    const QCommandLineOption maxSchool(u"max-school-uploads"_s,
        u"Of those, uploads of one school at once (default 2); one more gets 503 with Retry-After."_s, u"N"_s,
        u"2"_s);
    const QCommandLineOption maxReceiving(u"max-receiving"_s,
        u"Megabytes of the uploads received at once (default 512); one more gets 503 with Retry-After."_s,
        u"MB"_s, u"512"_s);
    const QCommandLineOption registerSchool(u"register-school"_s,
        u"Registers a school: its main OID here, its login hash on standard input."_s, u"MAINOID"_s);
    const QCommandLineOption removeSchool(u"remove-school"_s,
        u"Removes a school's registration: its main OID here. Its files stay."_s, u"MAINOID"_s);
    parser.addOptions({ data, listen, port, cert, key, maxUpload, maxParallel, maxSchool, maxReceiving,
        registerSchool, removeSchool });
    parser.process(app);
    if (!parser.isSet(data))
        return fail(u"--data is required."_s);
    if (parser.isSet(registerSchool) && parser.isSet(removeSchool))
        return fail(u"--register-school and --remove-school go one at a time."_s);
    TExportServerStore store(parser.value(data));

    if (parser.isSet(registerSchool)) {
        QTextStream in(stdin);
        const QString hash = in.readLine().trimmed();
        QString error;
        if (!store.RegisterSchool(parser.value(registerSchool), hash, error))
            return fail(error);
        QTextStream(stdout) << "Registered " << parser.value(registerSchool) << Qt::endl;
        return 0;
    }
    if (parser.isSet(removeSchool)) {
        QString error;
        if (!store.RemoveSchool(parser.value(removeSchool), error))
            return fail(error);
        QTextStream(stdout) << "Removed " << parser.value(removeSchool) << Qt::endl;
        return 0;
    }

    bool portRead = false;
    const uint portNumber = parser.value(port).toUInt(&portRead);
    if (!portRead || portNumber > 65535)
        return fail(u"--port takes a number from 0 to 65535 (0 picks a free one), not \"%1\"."_s.arg(
            parser.value(port)));
    const QHostAddress address(parser.value(listen));
    if (address.isNull())
        return fail(u"Invalid listen address."_s);
    constexpr qint64 MB = qint64(1024) * 1024;
    // A number from 1 to MB, else 0.
    const auto number = [&](const QCommandLineOption &option) {
        bool ok = false;
        const qint64 value = parser.value(option).toLongLong(&ok);
        return ok && value > 0 && value <= MB ? value : 0;
    };
    TExportServerLimits limits;
    limits.MaxUpload = number(maxUpload) * MB;
    limits.MaxBodies = static_cast<int>(std::min<qint64>(number(maxParallel), 1024));
    limits.MaxBodiesPerSchool = static_cast<int>(std::min<qint64>(number(maxSchool), 1024));
    limits.MaxReceiving = number(maxReceiving) * MB;
    if (limits.MaxUpload == 0)
        return fail(u"--max-upload takes a number of megabytes from 1 to 1048576."_s);
    if (limits.MaxBodies == 0)
        return fail(u"--max-parallel-uploads takes a number from 1 to 1024."_s);
    if (limits.MaxBodiesPerSchool == 0)
        return fail(u"--max-school-uploads takes a number from 1 to 1024."_s);
    if (limits.MaxReceiving == 0)
        return fail(u"--max-receiving takes a number of megabytes from 1 to 1048576."_s);
    // an upload larger than the bytes received at once would be answered "busy" forever
    if (limits.MaxReceiving < limits.MaxUpload)
        return fail(u"--max-receiving (%1 MB) is less than --max-upload (%2 MB): no upload larger than "
                    "%1 MB could ever be received. Raise --max-receiving or lower --max-upload."_s
                        .arg(limits.MaxReceiving / MB)
                        .arg(limits.MaxUpload / MB));
    if (const int held = connectionsWithinDescriptors(limits.Connections.MaxConnections);
        held < limits.Connections.MaxConnections) {
        QTextStream(stderr) << "The descriptor limit allows " << held << " connections at once." << Qt::endl;
        limits.Connections.MaxConnections = held;
    }
    if (QString error; !store.Serve(error))
        return fail(error);
    TExportServerListener listener(store, limits);
    if (parser.isSet(cert) || parser.isSet(key)) {
        QFile certFile(parser.value(cert));
        QFile keyFile(parser.value(key));
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return fail(u"Certificate or key cannot be read."_s);
        const QSslCertificate certificate(&certFile, QSsl::Pem);
        const QByteArray keyPem = keyFile.readAll();
        QSslKey privateKey(keyPem, QSsl::Rsa, QSsl::Pem);
        if (privateKey.isNull())
            privateKey = QSslKey(keyPem, QSsl::Ec, QSsl::Pem); // signs a handshake at a fraction of the cost
        if (certificate.isNull() || privateKey.isNull())
            return fail(u"Certificate or key is not valid PEM (RSA or EC)."_s);
        QSslConfiguration tls;
        tls.setLocalCertificate(certificate);
        tls.setPrivateKey(privateKey);
        tls.setProtocol(QSsl::SecureProtocols);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        listener.SetSslConfiguration(tls);
    } else if (!address.isLoopback()) {
        return fail(u"Without --cert and --key the server listens only on a loopback address."_s);
    }
    if (!listener.listen(address, static_cast<quint16>(portNumber)))
        return fail(u"Cannot listen on %1:%2."_s.arg(address.toString(), parser.value(port)));
    // what a command wrote is in force within a second also where no request came meanwhile,
    // so that a file damaged after it was written keeps what the command did
    QTimer reading;
    QObject::connect(&reading, &QTimer::timeout, &reading, [&store] { store.Refresh(); });
    reading.start(int(TExportServerStore::FailedReadingRetry));
    QTextStream(stdout) << "Listening on " << address.toString() << ':' << listener.serverPort() << Qt::endl;
    return QCoreApplication::exec();
}
