#include "Platform/Persistence/FbBackupService.h"

#include "Platform/Persistence/Log.h"
#include "Platform/Rtl/Exception.h"

#include <firebird/Interface.h>

#include <QRegularExpression>
#include <QScopeGuard>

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
    for (const intptr_t *v = e.getStatus()->getErrors(); v && v[0] != isc_arg_end; v += 2)
        if (v[0] == isc_arg_gds && v[1] == isc_gbak_open_bkup_error)
            return true;
    return false;
}

int readLength(const unsigned char *p)
{
    return static_cast<int>(p[0]) | (static_cast<int>(p[1]) << 8);
}

} // namespace

TFbServiceTarget FbServiceTarget(const QString &databaseName)
{
    // host:/path, host/port:/path, host:C:\path; a single letter before ':' is a drive
    static const QRegularExpression remote(QStringLiteral("^([^:\\\\/][^:]+):(.+)$"));
    const auto m = remote.match(databaseName);
    if (m.hasMatch() && m.captured(1).size() > 1)
        return { m.captured(1) + QStringLiteral(":service_mgr"), m.captured(2), true };
    return { QStringLiteral("service_mgr"), databaseName, false };
}

namespace {

/// Attaches the service manager of params' database, starts the action that fillStart puts
/// into the start buffer and hands each line of its verbose output to onLine until it ends.
/// A failure of the service raises FbException.
void runService(const TFbConnectParams &params,
    const std::function<void(IXpbBuilder &start, ThrowStatusWrapper &status, const TFbServiceTarget &target)>
        &fillStart,
    const std::function<void(const QString &line)> &onLine, const QString &failureTitle)
{
    const TFbServiceTarget target = FbServiceTarget(params.DatabaseName);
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

    IXpbBuilder *start = util->getXpbBuilder(&status, IXpbBuilder::SPB_START, nullptr, 0);
    const auto freeStart = qScopeGuard([&] { start->dispose(); });
    fillStart(*start, status, target);
    service->start(&status, start->getBufferLength(&status), start->getBuffer(&status));

    // The service answers one line per query; an empty line ends its output, and an error of
    // the service comes back as the status of a query.
    const unsigned char request[] = { isc_info_svc_line };
    // the answer length travels in 16 bits
    std::vector<unsigned char> buffer(32000);
    bool done = false;
    while (!done) {
        service->query(&status, 0, nullptr, sizeof request, request, static_cast<unsigned>(buffer.size()),
            buffer.data());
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
                if (onLine)
                    onLine(QString::fromUtf8(reinterpret_cast<const char *>(p), length));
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
}

} // namespace

void FbBackupDatabase(const TFbConnectParams &params, const QString &backupFile, bool ignoreLimbo,
    const std::function<void(const QString &line)> &onLine)
{
    try {
        runService(
            params,
            [&](IXpbBuilder &start, ThrowStatusWrapper &status, const TFbServiceTarget &target) {
                start.insertTag(&status, isc_action_svc_backup);
                start.insertString(&status, isc_spb_dbname, target.Database.toUtf8().constData());
                start.insertString(&status, isc_spb_bkp_file, backupFile.toUtf8().constData());
                start.insertTag(&status, isc_spb_verbose);
                if (ignoreLimbo)
                    start.insertInt(&status, isc_spb_options, isc_spb_bkp_ignore_limbo);
            },
            onLine, QStringLiteral("Die Datensicherung ist fehlgeschlagen"));
    } catch (const FbException &e) {
        LogError(QStringLiteral("Backup %1: %2").arg(params.DatabaseName, errorText(e)));
        if (backupFileNotOpened(e))
            throw EBackupFileNotOpened(failureText(e), QStringLiteral("Backup"));
        throw EDatabaseError(failureText(e), QStringLiteral("Backup"));
    }
}

void FbRestoreDatabase(const TFbConnectParams &params, const QString &backupFile,
    const std::function<void(const QString &line)> &onLine)
{
    try {
        runService(
            params,
            [&](IXpbBuilder &start, ThrowStatusWrapper &status, const TFbServiceTarget &target) {
                start.insertTag(&status, isc_action_svc_restore);
                start.insertString(&status, isc_spb_bkp_file, backupFile.toUtf8().constData());
                start.insertString(&status, isc_spb_dbname, target.Database.toUtf8().constData());
                start.insertTag(&status, isc_spb_verbose);
                // never over an existing database
                start.insertInt(&status, isc_spb_options, isc_spb_res_create);
            },
            onLine, QStringLiteral("Die Wiederherstellung ist fehlgeschlagen"));
    } catch (const FbException &e) {
        LogError(QStringLiteral("Restore %1 from %2: %3").arg(params.DatabaseName, backupFile, errorText(e)));
        const QString reason = FbFailureReason(e, false);
        throw EDatabaseError(reason.isEmpty()
                ? QStringLiteral("Die Wiederherstellung ist fehlgeschlagen: %1").arg(errorText(e))
                : reason,
            QStringLiteral("Restore"));
    }
}
