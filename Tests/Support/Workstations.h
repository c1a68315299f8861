#pragma once
// Two workstations on one database: the program's own connection (the persistence layer) and a
// second connection of the test, which acts as the other workstation. The database is a copy of
// the template, on the embedded engine or on the Firebird server that
// scripts/ci-firebird-server.sh starts and names in LENZORA_TEST_FB_SERVER and
// LENZORA_TEST_FB_SERVER_DATA. Instantiate with EngineName, so that the server's cases are named
// ".../FirebirdServer" and run by that script.
#include "Platform/Persistence/FbDatabase.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>

enum class TEngine { Embedded, FirebirdServer };

/// The longest a save that meets a row held elsewhere may take to give up when the bound
/// (TFbLockWait) is one second: the bound, a step of the engine's wait and what a loaded machine
/// adds, and still far below the 30 s that the engine waited by itself.
constexpr qint64 GivesUpWithinABoundOfOneSecondMs = 10000;

class TwoWorkstationsFixture : public ::testing::TestWithParam<TEngine>
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Runs sql at the other workstation and commits; oid binds :OID.
    void Other(const QString &sql, const QString &oid = {});
    /// The other workstation stores rows of table with only their OIDs, for records that name them.
    void OtherRows(const QString &table, const QStringList &oids);
    /// The other workstation plans a lesson for the training as its save does: it locks the
    /// training's row ("select ... with lock") and inserts the lesson in one transaction.
    void OtherPlansLesson(const QString &trainingOid);
    /// The first column of the first row the other workstation reads; empty without a row.
    QString Value(const QString &sql, const QString &oid = {});

    const TFbConnectParams &Params() const { return FParams; }
    /// The other workstation's connection, for transactions the test holds open.
    TFbDatabase &OtherConnection() { return FOther; }

private:
    QTemporaryDir FDir;
    QString FPath;
    TFbConnectParams FParams;
    TFbDatabase FOther;
};

/// The message of what action raised; empty when it raised nothing.
QString MessageOf(const std::function<void()> &action);

/// Runs store at the other workstation in a thread of its own and returns once it has written:
/// committed, or (stillOpen) still open for 300 ms more. Its message, empty when it stored, is
/// in message after the join.
std::thread SaveMeanwhile(bool stillOpen, std::function<void()> store, QString &message);

/// A thread of a test that runs body(args...): what the body raises is reported as a failure of
/// the test, never left to end the process (std::terminate) and every case of the run with it.
/// A flag that the test waits for is set by a scope guard in the body, so that it is set also
/// when the body raises.
template <class Body, class... Args> std::thread TestThread(Body body, Args... args)
{
    return std::thread([body = std::move(body), ... args = std::move(args)]() mutable {
        try {
            body(std::move(args)...);
        } catch (const std::exception &e) {
            ADD_FAILURE() << "raised on a thread of the test: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "raised something unknown on a thread of the test";
        }
    });
}

/// "Embedded" or "FirebirdServer".
std::string EngineName(const ::testing::TestParamInfo<TEngine> &info);

#define INSTANTIATE_TWO_WORKSTATIONS(Suite)                                                                  \
    INSTANTIATE_TEST_SUITE_P(                                                                                \
        , Suite, ::testing::Values(TEngine::Embedded, TEngine::FirebirdServer), EngineName)
