#pragma once
// A save after "Ja" that fails for real: another workstation, on its own connection, holds the
// row the save must lock (the save waits for it, then gives up), or has deleted the row or the
// parent of what is saved. And the checks that every question and every refusal share.
#include "Core/u_Options.h"
#include "Platform/Persistence/FbDatabase.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QScopeGuard>
#include <gtest/gtest.h>
#include <memory>

enum class TSaveFailure { RowHeldElsewhere, DeletedElsewhere, ConnectionEnded };

inline const char *FailureName(TSaveFailure failure)
{
    switch (failure) {
    case TSaveFailure::RowHeldElsewhere:
        return "row held elsewhere";
    case TSaveFailure::DeletedElsewhere:
        return "deleted elsewhere";
    default:
        return "connection ended";
    }
}

/// The other workstation: its own connection to the test's database.
class TOtherWorkstation
{
public:
    explicit TOtherWorkstation(const QString &databaseName)
    {
        FDatabase.Connect({ databaseName, QStringLiteral("SYSDBA"), QStringLiteral("masterkey") });
    }
    ~TOtherWorkstation() { Release(); }

    /// Changes the row (without changing a value) and keeps the change open until Release: a
    /// save that must lock it waits.
    void Hold(const QString &table, const QString &oid)
    {
        FHeld = std::make_unique<TFbTransaction>(FDatabase);
        TFbQuery q(FDatabase, *FHeld);
        q.SetSQLText(QStringLiteral("update %1 set OID = OID where OID = :OID").arg(table));
        q.ParamAsString(QStringLiteral("OID"), oid);
        q.ExecSQL();
    }
    /// Ends the change of Hold (rolled back).
    void Release() { FHeld.reset(); }
    /// Runs sql and commits; :OID binds oid.
    void Exec(const QString &sql, const QString &oid)
    {
        TFbTransaction tr(FDatabase);
        {
            TFbQuery q(FDatabase, tr);
            q.SetSQLText(sql);
            q.ParamAsString(QStringLiteral("OID"), oid);
            q.ExecSQL();
        }
        tr.Commit();
    }

    /// Ends every connection to the database but its own, as an administrator or a restarting
    /// server does.
    void EndOtherConnections()
    {
        TFbTransaction tr(FDatabase);
        {
            TFbQuery q(FDatabase, tr);
            q.SetSQLText(
                QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                               "and MON$SYSTEM_FLAG = 0"));
            q.ExecSQL();
        }
        tr.Commit();
    }
    /// Deletes the training with its details, as a delete at that workstation does.
    void DeleteTraining(const QString &oid)
    {
        for (const char *table : { "PRAXISFAHRSTUNDE", "THEORIEUNTERRICHT", "PRUEFUNGSTERMIN", "KOSTENPOSTEN",
                 "RECHNUNG", "LEITFADENPUNKT" })
            Exec(QStringLiteral("delete from %1 where AUSBILDUNG_OID = :OID").arg(QLatin1String(table)), oid);
        Exec(QStringLiteral("delete from PLANUNG where QUELLLINK_OID = :OID"), oid);
        Exec(QStringLiteral("delete from AUSBILDUNG where OID = :OID"), oid);
    }

private:
    TFbDatabase FDatabase;
    std::unique_ptr<TFbTransaction> FHeld;
};

/// Saves wait at most a second for a row another workstation holds, while the guard lives: the
/// option a user sets, which the program applies whenever it loads or stores its settings.
[[nodiscard]] inline auto ShortLockWait()
{
    GetOptions().SetSperrWartezeit(TFbLockWait::MinLimitSeconds);
    TFbLockWait::SetLimitSeconds(TFbLockWait::MinLimitSeconds);
    return qScopeGuard([] {
        GetOptions().SetSperrWartezeit(TFbLockWait::DefaultLimitSeconds);
        TFbLockWait::SetLimitSeconds(TFbLockWait::DefaultLimitSeconds);
    });
}

/// A refusal the person at the screen can read: an error box in German that says what happened
/// and names none of the engine's texts.
inline void ExpectGermanRefusal(const MessageRequest &request, TSaveFailure failure)
{
    SCOPED_TRACE(request.Text.toStdString());
    EXPECT_EQ(request.Icon, mtError);
    const QString happened = failure == TSaveFailure::ConnectionEnded
        ? QStringLiteral("Verbindung zur Datenbank")
        : QStringLiteral("anderen Arbeitsplatz");
    EXPECT_TRUE(request.Text.contains(happened)) << "names what happened (" << FailureName(failure) << ")";
    for (const char *engine : { "lock", "conflict", "deadlock", "violation", "constraint", "update conflicts",
             "Datenbankfehler", "SQL", "FOREIGN", "gesperrt", "shutdown", "Error", "network" })
        EXPECT_FALSE(request.Text.contains(QLatin1String(engine), Qt::CaseInsensitive)) << engine;
}

/// The default and the Escape button of a question.
inline void ExpectButtons(const MessageRequest &request, int defaultButton, int escapeButton)
{
    SCOPED_TRACE(request.Text.toStdString());
    EXPECT_EQ(request.DefaultButton, defaultButton);
    EXPECT_EQ(request.EscapeButton, escapeButton);
}
