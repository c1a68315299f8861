#pragma once
// What a connect can meet outside the program: a database file another engine instance holds,
// and a database server that takes up connections and never answers.
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

/// Holds the lock that an engine instance takes on a database file it opens, as another
/// program with the database open does.
class TFileHolder
{
public:
    explicit TFileHolder(const QString &path)
        : FFile(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC))
    {
        EXPECT_EQ(::flock(FFile, LOCK_EX | LOCK_NB), 0) << path.toStdString();
    }
    ~TFileHolder() { Release(); }
    TFileHolder(const TFileHolder &) = delete;
    TFileHolder &operator=(const TFileHolder &) = delete;
    void Release()
    {
        if (FFile >= 0)
            ::close(FFile);
        FFile = -1;
    }

private:
    int FFile;
};

/// A database server on the loopback address whose connections the system takes up and
/// nobody answers.
class TSilentServer
{
public:
    TSilentServer()
        : FSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(FSocket, reinterpret_cast<sockaddr *>(&address), length), 0);
        EXPECT_EQ(::listen(FSocket, 8), 0);
        ::getsockname(FSocket, reinterpret_cast<sockaddr *>(&address), &length);
        FPort = ntohs(address.sin_port);
    }
    ~TSilentServer()
    {
        for (const int connection : FConnections)
            ::close(connection);
        ::close(FSocket);
    }
    TSilentServer(const TSilentServer &) = delete;
    TSilentServer &operator=(const TSilentServer &) = delete;

    /// A database name on this server.
    QString DatabaseName() const { return QStringLiteral("127.0.0.1/%1:/srv/firebird/Daten.fdb").arg(FPort); }
    /// Waits up to ms for a client's connection, which then stays open without an answer.
    bool WaitForConnection(int ms)
    {
        pollfd waiting { FSocket, POLLIN, 0 };
        if (::poll(&waiting, 1, ms) != 1)
            return false;
        const int connection = ::accept4(FSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return false;
        FConnections.push_back(connection);
        return true;
    }

private:
    int FSocket;
    quint16 FPort = 0;
    std::vector<int> FConnections;
};
