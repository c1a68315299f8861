#pragma once
// SIGTERM, SIGINT and SIGHUP (logout, kill, Ctrl+C, a closed terminal) as a Qt signal in
// the event loop, so that the program can end as if its window were closed.
#include <QObject>

class QSocketNotifier;

class TTerminationSignals : public QObject
{
    Q_OBJECT
public:
    /// Catches the three signals from now on, before any Qt object exists: the first thing
    /// a program does, while it has only one thread, so that no moment of its start ends by a
    /// signal's default action. What arrives is kept for the object below and told by Caught;
    /// the database client library, whose first connection may come before that object, puts
    /// its own handlers in place now (a signal meanwhile waits) and leaves its shutdown on them
    /// to this object from now on as well.
    static void CatchEarly();
    /// A signal arrived since CatchEarly or the object's creation.
    static bool Caught();

    /// Takes the three signals over (also those caught early, which it then reports) and
    /// asks the database client library, which catches SIGINT and SIGTERM itself, to leave
    /// its shutdown on them to this object. One object at a time; the former handlers
    /// return when it is destroyed.
    explicit TTerminationSignals(QObject *parent = nullptr);
    ~TTerminationSignals() override;

    /// Takes the signals over again, after the client library set its own handlers at the
    /// first database connection.
    void TakeOverFromDatabaseClient();

Q_SIGNALS:
    /// In the event loop, once per received signal.
    void Received(int signalNumber);

private:
    static void Install();
    void ReadPending();

    QSocketNotifier *FNotifier = nullptr;
};
