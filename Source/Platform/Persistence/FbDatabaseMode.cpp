#include "Platform/Persistence/FbDatabaseMode.h"

#include "Platform/Persistence/FbBackupService.h"
#include "Platform/Persistence/Log.h"

#include <firebird/Interface.h>
#include <ibase.h>

using namespace Firebird;

namespace {

/// Runs one properties action of the service manager for params' database and waits until
/// the service has ended it.
void runProperties(
    const TFbConnectParams &params, const std::function<void(IXpbBuilder &, ThrowStatusWrapper &)> &fill)
{
    FbRunService(
        params,
        [&](IXpbBuilder &start, ThrowStatusWrapper &status, const TFbServiceTarget &target) {
            start.insertTag(&status, isc_action_svc_properties);
            start.insertString(&status, isc_spb_dbname, target.Database.toUtf8().constData());
            fill(start, status);
        },
        {}, QStringLiteral("Die Datenbank konnte nicht umgestellt werden"));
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
        LogError(QStringLiteral("Shutdown %1: %2").arg(params.DatabaseName, FbErrorText(e)));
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
        LogError(QStringLiteral("Online %1: %2").arg(params.DatabaseName, FbErrorText(e)));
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
