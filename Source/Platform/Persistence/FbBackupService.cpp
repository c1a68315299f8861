#include "Platform/Persistence/FbBackupService.h"

#include "Platform/Persistence/FbSilenceWatch.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/System/SystemError.h"

#include <firebird/Interface.h>

#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <termios.h>
#include <unistd.h>

using namespace Firebird;

namespace {

QString errorText(const FbException &e)
{
    return FbErrorText(e).trimmed();
}

// Why the service could not run, for the person at the screen; the engine's text follows.
QString failureText(const FbException &e)
{
    const QString reason = FbFailureReason(e, false);
    return reason.isEmpty() ? QStringLiteral("Die Datensicherung ist fehlgeschlagen: %1").arg(errorText(e))
                            : reason;
}

bool backupFileNotOpened(const FbException &e)
{
    return FbStatusHas(e, { isc_gbak_open_bkup_error });
}

// The connection to the server broke after the service was started (the network, a server
// restarted or stopped): what the server did of it is out of reach from here.
bool lostWhileRunning(const FbException &e, bool started)
{
    return started
        && FbStatusHas(e, { isc_net_read_err, isc_net_write_err, isc_conn_lost, isc_lost_db_connection });
}

QString lostText(const QString &failureTitle, const QString &during)
{
    return QStringLiteral(
        "%1: Die Verbindung zum Datenbankserver wurde während der %2 unterbrochen (Netzwerk, "
        "Neustart oder Herunterfahren des Datenbankservers).")
        .arg(failureTitle, during);
}

// What a restore on a server that its connection lost after the start may have left there.
QString restoreLeftOnServerText(const QString &database)
{
    return QStringLiteral(
        " Ob der Datenbankserver die Wiederherstellung zu Ende geführt hat, ist nicht sicher: Auf dem "
        "Datenbankserver kann eine vollständige oder eine unvollständige Datenbank \"%1\" "
        "liegen. Bitte prüfen Sie sie dort, bevor Sie sie verwenden oder löschen; das Backup "
        "bleibt, wie es ist, und kann noch einmal wiederhergestellt werden.")
        .arg(database);
}

// Why a restore failed, for the person at the screen; the engine's text goes to the log.
QString restoreFailureText(const FbException &e)
{
    if (const QString reason = FbFailureReason(e, false); !reason.isEmpty())
        return reason;
    const int errnum = FbSystemError(e);
    if (errnum == ENOSPC || errnum == EDQUOT)
        return QStringLiteral(
            "Auf dem Datenträger ist nicht genug Platz für die wiederhergestellte Datenbank.");
    if (FbStatusHas(e, { isc_gbak_open_bkup_error, isc_gbak_read_error }))
        return QStringLiteral("Die Sicherungsdatei kann nicht gelesen werden: %1.")
            .arg(SystemErrorText(errnum));
    if (FbStatusHas(e, { isc_gbak_missing_bkup_desc, isc_gbak_inv_bkup_ver, isc_gbak_inv_bkup_ver2 }))
        return QStringLiteral("Die Datei ist keine Datensicherung, die dieses Programm lesen kann.");
    if (errnum != 0 && !FbStatusHas(e, { isc_gbak_unexp_eof }))
        return QStringLiteral("Die wiederhergestellte Datenbank kann nicht geschrieben werden: %1.")
            .arg(SystemErrorText(errnum));
    return QString::fromUtf8(BackupIncompleteText);
}

/// The lines in which the engine reports an error or a warning, or that the file ended too early.
bool reportsFailure(const QString &line)
{
    static const QRegularExpression failure(
        QStringLiteral("ERROR:|WARNING:|Exiting before completion|do not recognize|Backup incomplete"));
    return failure.match(line).hasMatch();
}

/// The embedded engine runs a backup or restore in this process. At the end of a backup file
/// that it has not read whole, or when the disk is full, it asks for the next volume at the
/// terminal: standard input and output when they are terminals, else the process's controlling
/// terminal, where it would wait for the user. While the service runs, standard input and output
/// are a terminal of their own (a pseudo-terminal) whose input ends at once: the question ends
/// as an incomplete backup, and what the engine wrote is given.
class TConsoleCapture
{
public:
    TConsoleCapture()
    {
        std::fflush(stdout);
        FSavedIn = ::dup(STDIN_FILENO);
        FSavedOut = ::dup(STDOUT_FILENO);
        FMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        int terminal = -1;
        if (FMaster >= 0 && ::grantpt(FMaster) == 0 && ::unlockpt(FMaster) == 0) {
            char name[128];
            if (::ptsname_r(FMaster, name, sizeof name) == 0)
                terminal = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        }
        termios mode {};
        if (FSavedIn < 0 || FSavedOut < 0 || terminal < 0 || ::tcgetattr(terminal, &mode) != 0) {
            if (terminal >= 0)
                ::close(terminal);
            return;
        }
        mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(terminal, TCSANOW, &mode);
        // the end of input at the start of a line: the first read gives nothing
        const char endOfInput = static_cast<char>(mode.c_cc[VEOF]);
        if (::write(FMaster, &endOfInput, 1) != 1) {
            ::close(terminal);
            return;
        }
        ::fcntl(FMaster, F_SETFL, ::fcntl(FMaster, F_GETFL) | O_NONBLOCK);
        ::dup2(terminal, STDIN_FILENO);
        ::dup2(terminal, STDOUT_FILENO);
        ::close(terminal);
        std::clearerr(stdin);
        FActive = true;
    }
    ~TConsoleCapture()
    {
        if (FActive) {
            std::fflush(stdout);
            ::dup2(FSavedOut, STDOUT_FILENO);
            ::dup2(FSavedIn, STDIN_FILENO);
            std::clearerr(stdin);
        }
        for (const int fd : { FSavedIn, FSavedOut, FMaster })
            if (fd >= 0)
                ::close(fd);
    }
    TConsoleCapture(const TConsoleCapture &) = delete;
    TConsoleCapture &operator=(const TConsoleCapture &) = delete;

    /// What the engine wrote to standard output since the last call.
    QString Text()
    {
        if (!FActive)
            return FText;
        std::fflush(stdout);
        char buffer[4096];
        for (ssize_t n; (n = ::read(FMaster, buffer, sizeof buffer)) > 0;)
            FBytes.append(buffer, n);
        FText = QString::fromLocal8Bit(FBytes).trimmed();
        return FText;
    }

private:
    int FSavedIn = -1;
    int FSavedOut = -1;
    int FMaster = -1;
    bool FActive = false;
    QByteArray FBytes;
    QString FText;
};

int readLength(const unsigned char *p)
{
    return static_cast<int>(p[0]) | (static_cast<int>(p[1]) << 8);
}

} // namespace

TFbServiceTarget FbServiceTarget(const QString &databaseName)
{
    // host:/path, host/port:/path, host:C:\path, [IPv6]:/path, [IPv6]/port:/path; a single
    // letter before ':' is a drive
    static const QRegularExpression remote(
        QStringLiteral("^(\\[[0-9A-Fa-f:.%\\w]+\\](?:/[^:]+)?|[^:\\\\/\\[][^:]+):(.+)$"));
    const auto m = remote.match(databaseName);
    if (m.hasMatch() && m.captured(1).size() > 1)
        return { m.captured(1) + QStringLiteral(":service_mgr"), m.captured(2), true };
    return { QStringLiteral("service_mgr"), databaseName, false };
}

namespace {

QStringList runService(const TFbConnectParams &params, const TFbServiceTarget &target,
    const std::function<void(IXpbBuilder &start, ThrowStatusWrapper &status, const TFbServiceTarget &target)>
        &fillStart,
    const std::function<void(const QString &line)> &onLine, const QString &failureTitle,
    const std::function<void()> &answered, bool &started);

/// Attaches the service manager of params' database, starts the action that fillStart puts
/// into the start buffer and hands each line of its verbose output to onLine until it ends;
/// returns the lines. A failure of the service raises FbException; a server that stays silent
/// for params.ResponseTimeout seconds (TFbSilenceWatch) raises EDatabaseError with the German
/// message. A user's action (refuseAfterSilence) is told at once while the server's verdict of
/// silence holds; a read-back of what a lost answer did asks again. started becomes true once the
/// action's start was sent.
QStringList runService(const TFbConnectParams &params,
    const std::function<void(IXpbBuilder &start, ThrowStatusWrapper &status, const TFbServiceTarget &target)>
        &fillStart,
    const std::function<void(const QString &line)> &onLine, const QString &failureTitle, bool &started,
    bool refuseAfterSilence = true)
{
    const TFbServiceTarget target = FbServiceTarget(params.DatabaseName);
    const auto silenced = [&](int seconds) {
        return EDatabaseError(
            QStringLiteral("%1: Der Datenbankserver hat %2 Sekunden lang nicht geantwortet "
                           "(Netzwerk unterbrochen oder Server angehalten). Bitte prüfen Sie "
                           "das Netzwerk und versuchen Sie es erneut.")
                .arg(failureTitle)
                .arg(seconds),
            QStringLiteral("Backup"));
    };
    // a server found silent a moment ago is not asked again before its bound has passed: the
    // action is told at once, as its reads and saves are (TtiPerMgr::LockConnection)
    if (target.Remote && refuseAfterSilence)
        if (const int silent = TFbSilenceWatch::Instance().FoundSilent(params.DatabaseName))
            throw silenced(silent);
    // armed before the attach: the client library waits for the service manager's answers
    // without a bound; a server that stays silent has its connections cut
    std::optional<TFbWatchedCall> watch;
    if (target.Remote)
        watch.emplace(params.DatabaseName, params.ResponseTimeout);
    const auto answered = [&] {
        if (watch)
            watch->Answered();
    };
    try {
        return runService(params, target, fillStart, onLine, failureTitle, answered, started);
    } catch (const FbException &e) {
        if (!watch || !watch->WasSilenced())
            throw;
        LogError(QStringLiteral("%1: %2").arg(params.DatabaseName, errorText(e)));
        throw silenced(watch->Seconds());
    }
}

QStringList runService(const TFbConnectParams &params, const TFbServiceTarget &target,
    const std::function<void(IXpbBuilder &start, ThrowStatusWrapper &status, const TFbServiceTarget &target)>
        &fillStart,
    const std::function<void(const QString &line)> &onLine, const QString &failureTitle,
    const std::function<void()> &answered, bool &started)
{
    IStatus *rawStatus = FbMaster()->getStatus();
    ThrowStatusWrapper status(rawStatus);
    IService *service = nullptr;
    IProvider *provider = FbMaster()->getDispatcher();
    const auto release = qScopeGuard([&] {
        if (service) {
            try {
                service->detach(&status);
            } catch (const FbException &) {
                service->release();
            }
        }
        provider->release();
        rawStatus->dispose();
    });
    IUtil *util = FbMaster()->getUtilInterface();
    IXpbBuilder *spb = util->getXpbBuilder(&status, IXpbBuilder::SPB_ATTACH, nullptr, 0);
    const auto freeSpb = qScopeGuard([&] { spb->dispose(); });
    spb->insertTag(&status, isc_spb_utf8_filename);
    if (!params.UserName.isEmpty())
        spb->insertString(&status, isc_spb_user_name, params.UserName.toUtf8().constData());
    if (!params.Password.isEmpty())
        spb->insertString(&status, isc_spb_password, params.Password.toUtf8().constData());
    service = provider->attachServiceManager(&status, target.ServiceManager.toUtf8().constData(),
        spb->getBufferLength(&status), spb->getBuffer(&status));
    answered();
    // the kernel's bounds before the first request: a connection whose packets are lost from then
    // on is ended within them, not half a bound later when the watch first finds it waiting
    if (target.Remote)
        TFbSilenceWatch::Instance().BoundConnections(params.DatabaseName, params.ResponseTimeout);

    IXpbBuilder *start = util->getXpbBuilder(&status, IXpbBuilder::SPB_START, nullptr, 0);
    const auto freeStart = qScopeGuard([&] { start->dispose(); });
    fillStart(*start, status, target);
    started = true;
    service->start(&status, start->getBufferLength(&status), start->getBuffer(&status));
    answered();

    // The service answers one line per query; an empty line ends its output, and an error of
    // the service comes back as the status of a query.
    const unsigned char request[] = { isc_info_svc_line };
    // the answer length travels in 16 bits
    std::vector<unsigned char> buffer(32000);
    QStringList lines;
    bool done = false;
    while (!done) {
        service->query(&status, 0, nullptr, sizeof request, request, static_cast<unsigned>(buffer.size()),
            buffer.data());
        answered();
        const unsigned char *p = buffer.data();
        const unsigned char *end = p + buffer.size();
        while (p < end && *p != isc_info_end) {
            const unsigned char item = *p++;
            if (item == isc_info_svc_line) {
                const int length = readLength(p);
                p += 2;
                if (length == 0) {
                    done = true;
                    break;
                }
                lines << QString::fromUtf8(reinterpret_cast<const char *>(p), length).trimmed();
                if (onLine)
                    onLine(lines.last());
                p += length;
            } else if (item == isc_info_truncated || item == isc_info_data_not_ready
                || item == isc_info_svc_timeout) {
                break;
            } else {
                throw EDatabaseError(
                    QStringLiteral("%1: unerwartete Antwort des Sicherungsdienstes.").arg(failureTitle),
                    QStringLiteral("Backup"));
            }
        }
    }
    return lines;
}

/// Raises EBackupIncomplete with message unless the report tells success and names no error,
/// and the engine wrote nothing to the terminal; the engine's lines go to the log.
void checkReport(const QStringList &lines, const QString &console, const QString &success,
    const QString &what, const QString &message)
{
    const bool failed = std::any_of(lines.cbegin(), lines.cend(), reportsFailure);
    const bool succeeded = std::any_of(
        lines.cbegin(), lines.cend(), [&](const QString &line) { return line.contains(success); });
    if (!failed && succeeded && console.isEmpty())
        return;
    LogError(QStringLiteral("%1: the service's report tells no success").arg(what));
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (reportsFailure(lines.at(i)) || i >= lines.size() - 5)
            LogError(QStringLiteral("%1: %2").arg(what, lines.at(i)));
    if (!console.isEmpty())
        LogError(QStringLiteral("%1 (terminal): %2").arg(what, console));
    throw EBackupIncomplete(message, QStringLiteral("Backup"));
}

} // namespace

QStringList FbRunService(const TFbConnectParams &params,
    const std::function<void(IXpbBuilder &start, ThrowStatusWrapper &status, const TFbServiceTarget &target)>
        &fillStart,
    const std::function<void(const QString &line)> &onLine, const QString &failureTitle)
{
    bool started = false;
    return runService(params, fillStart, onLine, failureTitle, started, false);
}

void FbBackupDatabase(const TFbConnectParams &params, const QString &backupFile, bool ignoreLimbo,
    const std::function<void(const QString &line)> &onLine)
{
    std::optional<TConsoleCapture> console;
    if (!FbServiceTarget(params.DatabaseName).Remote)
        console.emplace();
    QStringList lines;
    bool started = false;
    const QString title = QStringLiteral("Die Datensicherung ist fehlgeschlagen");
    try {
        lines = runService(
            params,
            [&](IXpbBuilder &start, ThrowStatusWrapper &status, const TFbServiceTarget &target) {
                start.insertTag(&status, isc_action_svc_backup);
                start.insertString(&status, isc_spb_dbname, target.Database.toUtf8().constData());
                start.insertString(&status, isc_spb_bkp_file, backupFile.toUtf8().constData());
                start.insertTag(&status, isc_spb_verbose);
                if (ignoreLimbo)
                    start.insertInt(&status, isc_spb_options, isc_spb_bkp_ignore_limbo);
            },
            onLine, title, started);
    } catch (const FbException &e) {
        LogError(QStringLiteral("Backup %1: %2").arg(params.DatabaseName, errorText(e)));
        if (lostWhileRunning(e, started))
            throw EDatabaseError(lostText(title, QStringLiteral("Sicherung"))
                    + QStringLiteral(
                        " Ob der Datenbankserver die Sicherungsdatei zu Ende geschrieben hat, ist "
                        "nicht sicher; sie gilt nicht als Backup. Bitte prüfen Sie das Netzwerk "
                        "und versuchen Sie es erneut."),
                QStringLiteral("Backup"));
        if (backupFileNotOpened(e))
            throw EBackupFileNotOpened(failureText(e), QStringLiteral("Backup"));
        throw EDatabaseError(failureText(e), QStringLiteral("Backup"));
    }
    checkReport(lines, console ? console->Text() : QString(),
        QStringLiteral("closing file, committing, and finishing"),
        QStringLiteral("Backup %1").arg(params.DatabaseName),
        QStringLiteral(
            "Die Datensicherung ist fehlgeschlagen: Der Datenbankserver hat die Sicherungsdatei nicht "
            "vollständig geschrieben (ist der Datenträger voll?)."));
}

void FbRestoreDatabase(const TFbConnectParams &params, const QString &backupFile,
    const std::function<void(const QString &line)> &onLine)
{
    const TFbServiceTarget restored = FbServiceTarget(params.DatabaseName);
    std::optional<TConsoleCapture> console;
    if (!restored.Remote)
        console.emplace();
    QStringList lines;
    bool started = false;
    const QString title = QStringLiteral("Die Wiederherstellung ist fehlgeschlagen");
    try {
        lines = runService(
            params,
            [&](IXpbBuilder &start, ThrowStatusWrapper &status, const TFbServiceTarget &target) {
                start.insertTag(&status, isc_action_svc_restore);
                start.insertString(&status, isc_spb_bkp_file, backupFile.toUtf8().constData());
                start.insertString(&status, isc_spb_dbname, target.Database.toUtf8().constData());
                start.insertTag(&status, isc_spb_verbose);
                // never over an existing database
                start.insertInt(&status, isc_spb_options, isc_spb_res_create);
            },
            onLine, title, started);
    } catch (const FbException &e) {
        LogError(QStringLiteral("Restore %1 from %2: %3").arg(params.DatabaseName, backupFile, errorText(e)));
        if (console && !console->Text().isEmpty())
            LogError(QStringLiteral("Restore %1 (terminal): %2").arg(params.DatabaseName, console->Text()));
        // never a damaged backup: the server may have restored it whole
        if (restored.Remote && lostWhileRunning(e, started))
            throw EDatabaseError(lostText(title, QStringLiteral("Wiederherstellung"))
                    + restoreLeftOnServerText(restored.Database),
                QStringLiteral("Restore"));
        throw EDatabaseError(restoreFailureText(e), QStringLiteral("Restore"));
    } catch (const EDatabaseError &e) {
        // The server went silent or answered what no service answers: its restore may go on, have
        // ended or have stopped half-way, out of reach from here.
        if (!restored.Remote || !started)
            throw;
        throw EDatabaseError(
            e.Message() + restoreLeftOnServerText(restored.Database), QStringLiteral("Restore"));
    }
    checkReport(lines, console ? console->Text() : QString(),
        QStringLiteral("finishing, closing, and going home"),
        QStringLiteral("Restore %1 from %2").arg(params.DatabaseName, backupFile),
        QString::fromUtf8(BackupIncompleteText));
}
