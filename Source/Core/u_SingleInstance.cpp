#include "Core/u_SingleInstance.h"

#include "Platform/System/NamedMutex.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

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
    const QString folder = TNamedMutex::RuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Lenzora_Main.socket");
}

QString MainLockFailureMessage(const QString &reason)
{
    return QStringLiteral("Lenzora kann nicht gestartet werden.\n\n") + reason;
}

namespace {

// Only a socket of this user is removed: one left behind by an instance that died.
void removeStaleSocket(const QString &path)
{
    struct stat st
    {
    };
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid())
        ::unlink(native.constData());
}

} // namespace

bool ActivateRunningInstance(const std::function<bool()> &stillStarting)
{
    const QString name = InstanceServerName();
    if (name.isEmpty())
        return false;
    // An instance that holds the lock but is still starting (attaching its database on a
    // loaded machine) listens, or answers, only later: wait for it while it still holds the lock.
    const QDeadlineTimer deadline(stillStarting ? 60000 : 0);
    const auto waitOn = [&] { return stillStarting && !deadline.hasExpired() && stillStarting(); };
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(name);
        if (socket.waitForConnected(2000))
            break;
        if (!waitOn())
            return false;
        QThread::msleep(100);
    }
    socket.write("activate\n");
    socket.waitForBytesWritten(2000);
    // the instance answers once its window is in front, or once it gave up waiting for that
    QByteArray answer;
    while (!answer.contains('\n') && socket.state() == QLocalSocket::ConnectedState) {
        if (socket.waitForReadyRead(3000))
            answer += socket.readAll();
        else if (!waitOn())
            break;
    }
    answer += socket.readAll();
    return answer.startsWith("ok");
}

TInstanceServer::TInstanceServer(QObject *parent)
    : QObject(parent)
    , FServer(new QLocalServer(this))
{
    const QString name = InstanceServerName();
    if (!name.isEmpty()) {
        removeStaleSocket(name);
        // The folder is private already; access options would make Qt rename its socket
        // over whatever lies at that path.
        FServer->listen(name);
    }
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = FServer->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (!socket->readAll().startsWith("activate")) {
                    socket->disconnectFromServer();
                    return;
                }
                Activate();
                answerWhenActive(socket);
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

// A window manager may keep the window behind others (focus stealing prevention): the later
// start hears whether it came to the front, so that it can say so.
void TInstanceServer::answerWhenActive(QLocalSocket *socket)
{
    auto *timer = new QTimer(socket);
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    const auto answer = [timer, socket](const char *text) {
        timer->stop();
        socket->write(text);
        socket->flush();
        socket->disconnectFromServer();
    };
    connect(timer, &QTimer::timeout, socket, [waited, answer] {
        if (QApplication::activeWindow()) // the main window or the dialog open over it
            answer("ok\n");
        else if (waited->elapsed() > 1500)
            answer("hinten\n");
    });
    timer->start(20);
}

void TInstanceServer::Activate()
{
    const auto restore = [](QWidget *window) {
        if (window->isMinimized())
            window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->show();
    };
    if (!FWindow)
        return;
    restore(FWindow);
    FWindow->activateWindow();
    QWidget *popup = QApplication::activeModalWidget();
    if (popup && popup != FWindow && popup->isVisible() && popup->isEnabled()) {
        restore(popup); // window managers minimise a dialog on its own, too
        popup->raise();
        popup->activateWindow();
    } else {
        FWindow->raise();
    }
}
