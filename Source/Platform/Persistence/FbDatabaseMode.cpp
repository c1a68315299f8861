/*
 * Finds out a Firebird database's shutdown mode, words it for the user in German, and changes the
 * mode by connecting. The mode comes either from a monitoring query on an open connection or from
 * the header statistics of the service manager, which need no attachment to the database itself.
 * The text for a refused connection takes the second way, and only for remote databases. Both mode
 * changes work on a copy of the connect parameters with another AttachMode, so the caller's
 * parameters stay as they were.
 */
#include "Platform/Persistence/FbDatabaseMode.h"

#include "Platform/Persistence/FbBackupService.h"
#include "Platform/Persistence/Log.h"

#include <QDir>

#include <firebird/Interface.h>
#include <ibase.h>

#include <thread>

using namespace Firebird;

// Values 1 to 3 are cast directly, so the enumerators must keep Firebird's numbering: 1
// multi-user, 2 single-user, 3 full. No row, 0 or an unknown number counts as Online. Monitoring
// data is a snapshot fixed for the transaction, hence a fresh transaction per call.
TFbShutdownMode FbShutdownMode(TFbDatabase &db)
{
    TFbTransaction transaction(db);
    TFbQuery query(db, transaction);
    query.SetSQLText(QStringLiteral("select MON$SHUTDOWN_MODE from MON$DATABASE"));
    query.Open();
    const qint64 mode = query.Eof() ? 0 : query.FieldAsInteger(0);
    transaction.Commit();
    return mode >= 1 && mode <= 3 ? static_cast<TFbShutdownMode>(mode) : TFbShutdownMode::Online;
}

TFbShutdownMode FbHeaderShutdownMode(const TFbConnectParams &params)
{
    QStringList lines;
    try {
        lines = FbRunService(
            params,
            [](IXpbBuilder &start, ThrowStatusWrapper &status, const TFbServiceTarget &target) {
                start.insertTag(&status, isc_action_svc_db_stats);
                start.insertString(&status, isc_spb_dbname, target.Database.toUtf8().constData());
                // Restricts the statistics to the header page, so the run time does not grow with
                // the database.
                start.insertInt(&status, isc_spb_options, isc_spb_sts_hdr_pages);
            },
            {}, QStringLiteral("Der Zustand der Datenbank konnte nicht gelesen werden"));
    } catch (const FbException &e) {
        // The log gets the full error text; the user sees the short reason, or a pointer to the
        // log when there is none.
        LogError(QStringLiteral("Header %1: %2").arg(params.DatabaseName, FbErrorText(e)));
        const QString reason = FbFailureReason(e, true);
        throw EDatabaseError(QStringLiteral("Der Zustand der Datenbank konnte nicht gelesen werden%1")
                                 .arg(reason.isEmpty() ? QStringLiteral(" (Einzelheiten im Protokoll).")
                                                       : QStringLiteral(": ") + reason),
            QStringLiteral("Header"));
    }
    // "Attributes  force write, single-user maintenance"
    for (const QString &line : std::as_const(lines)) {
        if (!line.startsWith(QStringLiteral("Attributes")))
            continue;
        // Attributes share one line, so the mode is searched for within it: the example above
        // yields Single, while "Attributes  force write" matches nothing and ends as Online.
        if (line.contains(QStringLiteral("full shutdown")))
            return TFbShutdownMode::Full;
        if (line.contains(QStringLiteral("single-user maintenance")))
            return TFbShutdownMode::Single;
        if (line.contains(QStringLiteral("multi-user maintenance")))
            return TFbShutdownMode::Multi;
    }
    return TFbShutdownMode::Online;
}

QString FbShutDownText(TFbShutdownMode mode, const QString &databaseName)
{
    // For a local file the mode is ignored, so callers need not determine it first.
    if (!FbServiceTarget(databaseName).Remote)
        return QStringLiteral(
            "Die Datenbankdatei ist mit dem Firebird-Werkzeug gfix heruntergefahren und nimmt "
            "keine Verbindung an; Lenzora fährt eine Datenbankdatei nie herunter. Bitte "
            "bringen Sie sie mit \"gfix -online %1\" wieder in Betrieb.")
            .arg(QDir::toNativeSeparators(databaseName));
    switch (mode) {
    case TFbShutdownMode::Single:
        return QStringLiteral(
            "Die Datenbank ist für andere Arbeitsplätze gesperrt: Sie wird gerade aktualisiert. Bitte "
            "versuchen Sie es später noch einmal; wurde die Aktualisierung unterbrochen, schließt "
            "\"lenzora-setup --datenbank-aktualisieren\" sie ab und gibt die Datenbank wieder frei.");
    case TFbShutdownMode::Multi:
    case TFbShutdownMode::Full:
        return QStringLiteral(
            "Die Datenbank ist vom Administrator des Datenbankservers heruntergefahren (Wartung) und "
            "nimmt keine Arbeitsplätze an. Bitte wenden Sie sich an ihn: Er gibt sie mit \"gfix "
            "-online\" wieder frei.");
    case TFbShutdownMode::Online:
        break;
    }
    // Remote and Online: the mode could not be read or has changed since the refusal, so the text
    // names both possible causes.
    return QStringLiteral(
        "Die Datenbank ist für andere Arbeitsplätze gesperrt: Sie wird gerade aktualisiert, oder der "
        "Administrator des Datenbankservers hat sie heruntergefahren. Bitte versuchen Sie es später "
        "noch einmal; wurde ihre Aktualisierung unterbrochen, schließt \"lenzora-setup "
        "--datenbank-aktualisieren\" sie ab und gibt die Datenbank wieder frei.");
}

QString FbShutDownRefusalText(const TFbConnectParams &params)
{
    const bool remote = FbServiceTarget(params.DatabaseName).Remote;
    TFbShutdownMode mode = TFbShutdownMode::Online;
    if (remote) {
        try {
            mode = FbHeaderShutdownMode(params);
        } catch (const Exception &e) {
            // A failed read must not replace the refusal message; mode stays Online and selects
            // the general text.
            LogError(QStringLiteral("Connect %1: %2").arg(params.DatabaseName, e.Message()));
        }
    }
    return FbShutDownText(mode, params.DatabaseName);
}

void FbAttachAlone(TFbDatabase &db, const TFbConnectParams &params)
{
    TFbConnectParams alone = params;
    alone.AttachMode = TFbAttachMode::ShutDownSingle;
    db.Connect(alone);
}

// Only Refused is retried; other errors reach the caller at once. The deadline is checked after an
// attempt, so zero patience still gives one try. With 500 ms and immediate refusals, tries fall at
// about 0, 200, 400 and 600 ms, and the last one throws.
void FbBringOnline(const TFbConnectParams &params, std::chrono::milliseconds patience)
{
    TFbConnectParams online = params;
    online.AttachMode = TFbAttachMode::BringOnline;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        try {
            TFbDatabase db;
            db.Connect(online);
            db.Disconnect();
            return;
        } catch (const EDatabaseShutDown &e) {
            // The database is already in the requested mode, which counts as success.
            if (e.Kind() == EDatabaseShutDown::TKind::SameMode)
                return;
            if (e.Kind() != EDatabaseShutDown::TKind::Refused || std::chrono::steady_clock::now() >= deadline)
                throw;
        }
        // the attachment that holds the single user's place: a workstation lets go at once
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}
