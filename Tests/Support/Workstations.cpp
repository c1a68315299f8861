/*
 * Gives each test a database file of its own and two connections to it: the persistence layer's,
 * reached through gTIPerMgr, and FOther. SetUp copies the template under a fresh name and connects
 * both; TearDown disconnects both before it removes the copy. The SQL helpers each run in a
 * transaction of their own on FOther, and the writing ones commit before they return.
 * SaveMeanwhile instead overlaps a save with the caller's next step, using a thread and a flag.
 */
#include "Workstations.h"

#include "DatabaseFixture.h"
#include "Models/u_RegisterVisitors.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Persistence/tiPtnVisMgr.h"
#include "Platform/Rtl/Exception.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

void TwoWorkstationsFixture::SetUp()
{
    RegisterAllVisitors();
    QString folder = FDir.path();
    QString prefix;
    if (GetParam() == TEngine::FirebirdServer) {
        const QString server = qEnvironmentVariable("LENZORA_TEST_FB_SERVER");
        folder = qEnvironmentVariable("LENZORA_TEST_FB_SERVER_DATA");
        if (server.isEmpty() || folder.isEmpty())
            GTEST_SKIP() << "no Firebird server was started: run the tests through "
                            "scripts/ci-firebird-server.sh";
        // The file is copied by its plain path but opened through the server: folder /data and
        // server host1 give the copy /data/<id>.fdb and the database name host1:/data/<id>.fdb.
        // Both processes must therefore see the folder under the same path.
        prefix = server + u':';
        // the server's own user and password come from ISC_USER and ISC_PASSWORD
    } else {
        FParams.UserName = u"SYSDBA"_s;
    }
    FPath = QDir(folder).filePath(QUuid::createUuid().toString(QUuid::Id128) + u".fdb"_s);
    ASSERT_TRUE(QFile::copy(TemplateDatabase(), FPath));
    // QFile::copy takes over the template's permissions, so a read-only template would give a
    // database that cannot be written.
    QFile::setPermissions(FPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    FParams.DatabaseName = prefix + FPath;
    gTIPerMgr().ConnectDatabase(u"IBX"_s, FParams);
    FOther.Connect(FParams);
}

void TwoWorkstationsFixture::TearDown()
{
    // GoogleTest calls TearDown also after a skip or a failed assertion in SetUp, when FOther may
    // be unconnected and FPath still empty.
    if (FOther.Connected())
        FOther.Disconnect();
    gTIPerMgr().DisconnectDatabase();
    if (!FPath.isEmpty())
        QFile::remove(FPath);
}

void TwoWorkstationsFixture::OtherRows(const QString &table, const QStringList &oids)
{
    for (const QString &oid : oids)
        Other(QStringLiteral("insert into %1 (OID) values (:OID)").arg(table), oid);
}

void TwoWorkstationsFixture::Other(const QString &sql, const QString &oid)
{
    TFbTransaction tr(FOther);
    {
        TFbQuery q(FOther, tr);
        q.SetSQLText(sql);
        if (!oid.isEmpty())
            q.ParamAsString(u"OID"_s, oid);
        q.ExecSQL();
    }
    tr.Commit();
}

void TwoWorkstationsFixture::OtherPlansLesson(const QString &trainingOid)
{
    TFbTransaction tr(FOther);
    {
        TFbQuery lock(FOther, tr);
        // The row lock lasts until the commit below, so the insert happens while no other
        // transaction can change or delete the training.
        lock.SetSQLText(u"select OID from AUSBILDUNG where OID = :OID with lock"_s);
        lock.ParamAsString(u"OID"_s, trainingOid);
        lock.Open();
        ASSERT_FALSE(lock.Eof());
        lock.Close();
        TFbQuery lesson(FOther, tr);
        lesson.SetSQLText(u"insert into PLANUNG (OID, QUELLLINK_OID, DATUM, DAUER, ITEMTYP) "
                          u"values (:LESSON, :OID, '2024-03-18 10:30', 45, 'F')"_s);
        // An Id128 text has 32 hex digits; the first 16 in upper case make the OID.
        lesson.ParamAsString(u"LESSON"_s, QUuid::createUuid().toString(QUuid::Id128).left(16).toUpper());
        lesson.ParamAsString(u"OID"_s, trainingOid);
        lesson.ExecSQL();
    }
    tr.Commit();
}

QString TwoWorkstationsFixture::Value(const QString &sql, const QString &oid)
{
    TFbTransaction tr(FOther);
    TFbQuery q(FOther, tr);
    q.SetSQLText(sql);
    if (!oid.isEmpty())
        q.ParamAsString(u"OID"_s, oid);
    q.Open();
    return q.Eof() ? QString() : q.FieldAsString(0);
}

std::string EngineName(const ::testing::TestParamInfo<TEngine> &info)
{
    return info.param == TEngine::Embedded ? std::string("Embedded") : std::string("FirebirdServer");
}

QString MessageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return {};
}

std::thread SaveMeanwhile(bool stillOpen, std::function<void()> store, QString &message)
{
    // Shared with the thread, which may set the flag again after this function has returned.
    auto written = std::make_shared<std::atomic<bool>>(false);
    std::thread other = TestThread([stillOpen, store = std::move(store), &message, written] {
        message = MessageOf([&] {
            std::optional<TVisitorBatch> open;
            if (stillOpen)
                open.emplace(); // held while the delete waits
            // Sets the flag also when store raises; otherwise the loop below would spin forever.
            const auto announce = qScopeGuard([&] { *written = true; });
            store();
            // The flag goes up before the pause, so the caller acts while the batch is still
            // uncommitted.
            if (open) {
                *written = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                open->Commit();
            }
        });
    });
    while (!*written)
        std::this_thread::yield();
    // The caller must join the thread, and message must live until then.
    return other;
}
