#include "Platform/Persistence/FbDatabaseMode.h"

#include "Platform/Persistence/FbBackupService.h"
#include "Platform/Persistence/Log.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QScopeGuard>

#include <vector>

using namespace Firebird;

namespace {

/// Runs one properties action of the service manager for params' database and waits until
/// the service has ended it.
void runProperties(
    const TFbConnectParams &params, const std::function<void(IXpbBuilder &, ThrowStatusWrapper &)> &fill)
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
    start->insertTag(&status, isc_action_svc_properties);
    start->insertString(&status, isc_spb_dbname, target.Database.toUtf8().constData());
    fill(*start, status);
    service->start(&status, start->getBufferLength(&status), start->getBuffer(&status));
    // the action has ended when the service has no more output; its failure comes as the status
    const unsigned char request[] = { isc_info_svc_line };
    std::vector<unsigned char> buffer(1024);
    for (;;) {
        service->query(&status, 0, nullptr, sizeof request, request, static_cast<unsigned>(buffer.size()),
            buffer.data());
        if (buffer[0] != isc_info_svc_line)
            break;
        const int length = static_cast<int>(buffer[1]) | (static_cast<int>(buffer[2]) << 8);
        if (length == 0)
            break;
    }
}

QString engineText(const FbException &e)
{
    char text[1024];
    FbMaster()->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
    return QString::fromUtf8(text).simplified();
}

} // namespace

void FbShutdownSingleUser(const TFbConnectParams &params)
{
    try {
        runProperties(params, [](IXpbBuilder &start, ThrowStatusWrapper &status) {
            const unsigned char single = isc_spb_prp_sm_single;
            start.insertBytes(&status, isc_spb_prp_shutdown_mode, &single, 1);
            // no attachment is ended: one that is there makes the shutdown fail at once
            start.insertInt(&status, isc_spb_prp_attachments_shutdown, 0);
        });
    } catch (const FbException &e) {
        LogError(QStringLiteral("Shutdown %1: %2").arg(params.DatabaseName, engineText(e)));
        if (FbStatusHas(e, { isc_shutfail, isc_lock_timeout, isc_lock_conflict }))
            throw EDatabaseStillAttached(
                QStringLiteral(
                    "Die Datenbank wird noch von einem anderen Arbeitsplatz oder Programm verwendet."),
                QStringLiteral("Shutdown"));
        const QString reason = FbFailureReason(e, true);
        throw EDatabaseError(QStringLiteral("Die Datenbank kann nicht für einen Benutzer allein geöffnet "
                                            "werden%1")
                                 .arg(reason.isEmpty() ? QStringLiteral(" (Einzelheiten im Protokoll).")
                                                       : QStringLiteral(": ") + reason),
            QStringLiteral("Shutdown"));
    }
}

void FbBringOnline(const TFbConnectParams &params)
{
    try {
        runProperties(params, [](IXpbBuilder &start, ThrowStatusWrapper &status) {
            const unsigned char normal = isc_spb_prp_sm_normal;
            start.insertBytes(&status, isc_spb_prp_online_mode, &normal, 1);
        });
    } catch (const FbException &e) {
        LogError(QStringLiteral("Online %1: %2").arg(params.DatabaseName, engineText(e)));
        const QString reason = FbFailureReason(e, true);
        throw EDatabaseError(
            QStringLiteral("Die Datenbank konnte nicht wieder für alle Arbeitsplätze freigegeben werden%1")
                .arg(reason.isEmpty() ? QStringLiteral(" (Einzelheiten im Protokoll).")
                                      : QStringLiteral(": ") + reason),
            QStringLiteral("Online"));
    }
}

bool FbDatabaseShutDown(TFbDatabase &db)
{
    TFbTransaction transaction(db);
    TFbQuery query(db, transaction);
    query.SetSQLText(QStringLiteral("select MON$SHUTDOWN_MODE from MON$DATABASE"));
    query.Open();
    return !query.Eof() && query.FieldAsInteger(0) != 0;
}
