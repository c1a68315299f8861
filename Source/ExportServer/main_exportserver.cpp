// lenzora-exportserver: the export server of Lenzora (see README, "Export server").
//   lenzora-exportserver --data DIR [--listen ADDRESS] [--port N] --cert FILE --key FILE
//   lenzora-exportserver --data DIR --register-school MAINOID   (reads the login hash from stdin)
// Plain HTTP is served only on a loopback address and only without --cert/--key.
#include "ExportServer/u_ExportServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QHttpServer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
int fail(const QString &text)
{
    QTextStream(stderr) << text << Qt::endl;
    return 1;
}
} // namespace

int main(int argc, char **argv)
{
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
    const QCommandLineOption registerSchool(u"register-school"_s,
        u"Registers a school: its main OID here, its login hash on standard input."_s, u"MAINOID"_s);
    parser.addOptions({ data, listen, port, cert, key, registerSchool });
    parser.process(app);
    if (!parser.isSet(data))
        return fail(u"--data is required."_s);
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

    const QHostAddress address(parser.value(listen));
    if (address.isNull())
        return fail(u"Invalid listen address."_s);
    QHttpServer server;
    RegisterExportServerRoutes(server, store);
    if (parser.isSet(cert) || parser.isSet(key)) {
        QFile certFile(parser.value(cert));
        QFile keyFile(parser.value(key));
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return fail(u"Certificate or key cannot be read."_s);
        const QSslCertificate certificate(&certFile, QSsl::Pem);
        const QSslKey privateKey(&keyFile, QSsl::Rsa, QSsl::Pem);
        if (certificate.isNull() || privateKey.isNull())
            return fail(u"Certificate or key is not valid PEM (RSA)."_s);
        server.sslSetup(certificate, privateKey);
    } else if (!address.isLoopback()) {
        return fail(u"Without --cert and --key the server listens only on a loopback address."_s);
    }
    const quint16 actual = server.listen(address, static_cast<quint16>(parser.value(port).toUInt()));
    if (actual == 0)
        return fail(u"Cannot listen on %1:%2."_s.arg(address.toString(), parser.value(port)));
    QTextStream(stdout) << "Listening on " << address.toString() << ':' << actual << Qt::endl;
    return QCoreApplication::exec();
}
