#include "ConnectTestSupport.h"
#include "DatabaseFixture.h"

#include "Platform/Persistence/FbDatabase.h"
#include "Platform/Rtl/Exception.h"

#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <chrono>
#include <ctime>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

class FbConnect : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(u"Daten.fdb"_s);
        ASSERT_TRUE(QFile::copy(TemplateDatabase(), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    TFbConnectParams Params() const { return { path, u"SYSDBA"_s, {} }; }
    QTemporaryDir dir;
    QString path;
};

// Libraries of the program fork helper processes while the start attaches (D-Bus its
// daemon): every attach succeeds all the same.
TEST_F(FbConnect, AttachesWhileAnotherThreadForks)
{
    // the engine then opens the database file a second time during the attach
    SetForcedWrites(path, true);
    std::atomic<bool> stop { false };
    std::thread forker([&stop] {
        while (!stop) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                const timespec pause { 0, 20'000'000 };
                ::nanosleep(&pause, nullptr);
                ::_exit(0);
            }
            if (pid > 0)
                ::waitpid(pid, nullptr, 0);
        }
    });
    int failures = 0;
    for (int i = 0; i < 10; ++i) {
        TFbDatabase db;
        try {
            db.Connect(Params());
        } catch (const Exception &e) {
            ++failures;
            ADD_FAILURE() << e.Message().toStdString();
        }
    }
    stop = true;
    forker.join();
    EXPECT_EQ(failures, 0);
}

// A file that another engine instance holds is waited for a moment (a program that is ending,
// a child process that has not yet closed its copy), then reported as used by another
// program, never as missing.
TEST_F(FbConnect, ADatabaseHeldByAnotherProgramIsReportedAsUsed)
{
    TFbDatabase db;
    {
        TFileHolder other(path);
        try {
            db.Connect(Params());
            ADD_FAILURE() << "attached a database held by another program";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(),
                u"Die Datenbankdatei wird von einem anderen Programm benutzt (das andere Programm "
                "beenden oder die Datenbank über den Firebird-Server öffnen)."_s);
        }
    }
    {
        TFileHolder other(path);
        std::thread ending([&other] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            other.Release();
        });
        EXPECT_NO_THROW(db.Connect(Params()));
        ending.join();
    }
    EXPECT_TRUE(db.Connected());
}

// A server that takes up the connection and never answers is given up after the connect's
// time, with the message that the server does not answer.
TEST_F(FbConnect, ASilentServerIsGivenUpAfterTheConnectTimeout)
{
    TSilentServer server;
    TFbConnectParams params { server.DatabaseName(), u"SYSDBA"_s, u"masterkey"_s };
    params.ConnectTimeout = 1;
    TFbDatabase db;
    QElapsedTimer clock;
    clock.start();
    try {
        db.Connect(params);
        ADD_FAILURE() << "attached a silent server";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(u"Der Datenbankserver antwortet nicht"_s))
            << e.Message().toStdString();
    }
    EXPECT_LT(clock.elapsed(), 30000); // the client's own default waits three minutes
    EXPECT_FALSE(db.Connected());
}

// A row saved again meets the versions its earlier saves left: the save removes them itself,
// on the page it writes anyway, and no collector of the engine's writes that page once more.
TEST_F(FbConnect, ARowSavedAgainHasItsOldVersionsRemovedByTheSave)
{
    TFbDatabase db;
    db.Connect(Params());
    auto run = [&db](const QString &sql, const QString &ort = {}) {
        TFbTransaction transaction(db);
        TFbQuery query(db, transaction);
        query.SetSQLText(sql);
        if (!ort.isEmpty())
            query.ParamAsString(u"ORT"_s, ort);
        query.ExecSQL();
        transaction.Commit();
    };
    run(u"create table ZEILE (ORT varchar(40))"_s);
    run(u"insert into ZEILE (ORT) values ('Würzburg')"_s);
    for (const QString &ort : { u"Bamberg"_s, u"Coburg"_s, u"Dettelbach"_s })
        run(u"update ZEILE set ORT = :ORT"_s, ort);

    TFbTransaction transaction(db);
    TFbQuery query(db, transaction);
    query.SetSQLText(u"select s.MON$RECORD_PURGES + s.MON$RECORD_EXPUNGES "
                     "from MON$ATTACHMENTS a join MON$RECORD_STATS s on s.MON$STAT_ID = a.MON$STAT_ID "
                     "where a.MON$ATTACHMENT_ID = CURRENT_CONNECTION"_s);
    query.Open();
    ASSERT_FALSE(query.Eof());
    EXPECT_GE(query.FieldAsInteger(0), 2) << query.FieldAsInteger(0);
    query.Close();
    query.SetSQLText(u"select count(*) from MON$ATTACHMENTS where MON$USER = 'Garbage Collector'"_s);
    query.Open();
    EXPECT_EQ(query.FieldAsInteger(0), 0);
}
