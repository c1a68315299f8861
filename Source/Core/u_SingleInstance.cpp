#include "Core/u_SingleInstance.h"

#include "Platform/Windows/NamedMutex.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

bool HasSwitch(const QStringList &arguments, const QString &name)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a.startsWith(u'-') && a.mid(1).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool HasMdbSwitch(const QStringList &arguments)
{
    return HasSwitch(arguments, QStringLiteral("mdb"));
}

bool MutexExists(const QString &name)
{
    return TNamedMutex::Exists(name);
}

bool CompanionProgramBlocks(const QStringList &arguments)
{
    return (!HasMdbSwitch(arguments) && MutexExists(QStringLiteral("Lenzora_Berichtmanager")))
        || MutexExists(QStringLiteral("Lenzora_Administrator"))
        || MutexExists(QStringLiteral("Lenzora_Datensicherung"))
        || MutexExists(QStringLiteral("Lenzora_ProgrammUpdater"))
        || MutexExists(QString::fromLatin1(DatabaseUpdaterMutexName));
}

QString InstanceServerName()
{
    return QStringLiteral("Lenzora_Main-") + qEnvironmentVariable("USER", QStringLiteral("user"));
}

bool ActivateRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(InstanceServerName());
    if (!socket.waitForConnected(2000))
        return false;
    socket.write("activate\n");
    socket.waitForBytesWritten(2000);
    socket.waitForReadyRead(2000); // the instance answers once its window is in front
    return true;
}

TInstanceServer::TInstanceServer(QObject *parent)
    : QObject(parent)
    , FServer(new QLocalServer(this))
{
    QLocalServer::removeServer(InstanceServerName()); // a socket left by a process that died
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    FServer->listen(InstanceServerName());
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = FServer->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (socket->readAll().startsWith("activate"))
                    Activate();
                socket->write("ok\n");
                socket->flush();
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

TInstanceServer::~TInstanceServer() = default;

bool TInstanceServer::Listening() const
{
    return FServer->isListening();
}

void TInstanceServer::Activate()
{
    if (!FWindow)
        return;
    if (FWindow->isMinimized())
        FWindow->showNormal();
    FWindow->activateWindow();
    QWidget *popup = QApplication::activeModalWidget();
    if (popup && popup != FWindow && popup->isVisible() && popup->isEnabled()) {
        popup->raise();
        popup->activateWindow();
    } else {
        FWindow->raise();
    }
}
