#pragma once
// Each test gets its own copy of a prepared empty database in a temporary folder,
// connected as the program's default database; tests run in parallel and in any order.
#include "Platform/Persistence/FbDatabase.h"

#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

class DatabaseFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// The path of this test's database.
    const QString &DatabaseName() const { return FDatabaseName; }
    const QTemporaryDir &TempDir() const { return FDir; }

    /// Runs sql on its own connection and transaction; params bind in order to :P1, :P2, ...
    /// or by the names of a QVariantMap.
    void Exec(const QString &sql, const QVariantList &params = {});
    /// The first column of the first row as text (empty when there is no row).
    QString Scalar(const QString &sql, const QVariantList &params = {});
    QString Scalar(const QString &sql, const QString &param) { return Scalar(sql, QVariantList { param }); }
    qint64 Count(const QString &table);
    /// Rows of table with only their OIDs (the other columns' defaults), for records that name them.
    void InsertRows(const QString &table, const QStringList &oids);
    /// A second database of this test: a fresh copy of the template in the test's folder.
    QString CreateDatabaseCopy(const QString &fileName);
    /// The database refuses events ("insert", "update or delete", ...) on table with the
    /// message "gesperrt", a forced failure of the program's next write there; the program
    /// connects anew, so that its statements see it.
    void Forbid(const QString &table, const QString &events);
    /// Lifts Forbid of table.
    void Allow(const QString &table);
    /// Makes path the program's database and the target of Exec, Scalar and Count.
    void SwitchDatabase(const QString &path);

private:
    QTemporaryDir FDir;
    QString FDatabaseName;
};

/// Puts the database out of the program's reach, as a server that stopped: Cut ends the
/// program's connections and refuses every new one, Restore lets them in again (also at the end
/// of its life). It works through a connection of its own, which stays.
class TDatabaseOutOfReach
{
public:
    explicit TDatabaseOutOfReach(const QString &databaseName);
    ~TDatabaseOutOfReach();
    TDatabaseOutOfReach(const TDatabaseOutOfReach &) = delete;
    TDatabaseOutOfReach &operator=(const TDatabaseOutOfReach &) = delete;
    void Cut();
    void Restore();

private:
    void run(const QString &sql);
    TFbDatabase FAdmin;
    bool FCut = false;
};

/// The prepared empty database of the current schema (built once for all test processes).
/// It writes without forced writes, unlike the program's databases.
QString TemplateDatabase();
/// Switches the forced writes of the database at path (not attached elsewhere) on or off.
void SetForcedWrites(const QString &path, bool on);
/// Binds QVariant values to the named parameters of a query, in order of appearance.
void BindParams(TFbQuery &query, const QVariantList &params);
