#pragma once
// The program's start guards: one instance per user, and none while a companion
// program holds the database.
#include <QObject>
#include <QStringList>
#include <functional>

class QLocalServer;
class QLocalSocket;
class QWidget;

/// Command-line switches are introduced by "-" and compared without regard to case.
bool HasSwitch(const QStringList &arguments, const QString &name);
bool HasMdbSwitch(const QStringList &arguments);
bool MutexExists(const QString &name);

/// True when a companion program holds the database: the report manager unless "mdb"
/// was given, the administrator tool, the backup tool, the program updater or the
/// database updater.
bool CompanionProgramBlocks(const QStringList &arguments);

inline constexpr auto CompanionBlockedMessage
    = "Es läuft schon ein Programm, das auf die Datenbank zugreift...";
inline constexpr auto MainMutexName = "Lenzora_Main";
inline constexpr auto DatabaseUpdaterMutexName = "Lenzora_DatenbankUpdater";

/// Asks the running instance to bring its window to the front. False when none answered
/// or its window did not come to the front. While stillStarting (given) holds, an instance that
/// does not listen or answer yet is waited for, up to a minute.
bool ActivateRunningInstance(const std::function<bool()> &stillStarting = {});
/// What a later start says when ActivateRunningInstance failed.
inline constexpr auto RunningInstanceBehindMessage
    = "Lenzora läuft bereits, das Programmfenster konnte aber nicht in den Vordergrund geholt "
      "werden.\nBitte wechseln Sie zum geöffneten Lenzora-Fenster.";

/// Listens for ActivateRunningInstance of later starts (create it only while holding the
/// main lock: it replaces a socket that a dead instance left) and brings the window to the
/// front: restored when minimised, or its open modal dialog instead.
class TInstanceServer : public QObject
{
    Q_OBJECT
public:
    explicit TInstanceServer(QObject *parent = nullptr);
    ~TInstanceServer() override;
    bool Listening() const;
    /// The window to activate; the application's main window.
    void SetWindow(QWidget *window) { FWindow = window; }

private:
    void Activate();
    void answerWhenActive(QLocalSocket *socket);
    QLocalServer *FServer;
    QWidget *FWindow = nullptr;
};

/// The socket on which the running instance listens: beside the main lock in the user's
/// runtime folder; empty when that folder cannot be used.
QString InstanceServerName();
/// The message shown when the main lock could not be taken for reason (not because
/// another instance runs).
QString MainLockFailureMessage(const QString &reason);
