// Two workstations on one database when a connection breaks: the program's connection ended from
// outside (as an administrator, or a server that restarts, ends it) before a save, a read and a
// refresh of the cached lists; and a workstation whose connection ends right after its commit.
// Every scenario runs on the embedded engine and on a Firebird server (scripts/ci-firebird-server.sh).
#include "DatabaseFixture.h"
#include "TcpProxy.h"
#include "Workstations.h"

#include "Core/u_ObserverManager.h"
#include "DataModules/dm_DataBase.h"
#include "Database/u_Schema.h"
#include "Models/Helper/u_DBHelper.h"
#include "Models/u_MainBOM.h"
#include "Models/u_PlanFahrstundeBuchen.h"
#include "Models/u_PlanungBOM.h"
#include "Models/u_ViewPlanFahrstundeBuchenKladde.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Persistence/Visitor.h"
#include "Platform/Persistence/tiPtnVisMgr.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

class ConnectionLoss : public TwoWorkstationsFixture
{
protected:
    /// Ends every connection to the database but the other workstation's own.
    void EndProgramConnections()
    {
        Other(u"delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
              u"and MON$SYSTEM_FLAG = 0"_s);
    }

    QString NewLearner(const QString &name)
    {
        TFahrschueler f;
        f.SetNachname(name);
        f.Save();
        return f.OIDAsString();
    }

    int Learners() { return Value(u"select count(*) from FAHRSCHUELER"_s).toInt(); }

    /// Runs action as a person does who tries once more after a message: up to twice. Gives the
    /// messages of the failed tries.
    static QStringList TriedTwice(const std::function<void()> &action)
    {
        QStringList messages;
        for (int attempt = 1; attempt <= 2; ++attempt) {
            try {
                action();
                return messages;
            } catch (const Exception &e) {
                messages << e.Message();
            }
        }
        return messages;
    }

    /// Neither the engine's English text nor its bare error reaches the person at the screen.
    static void ExpectNoEngineText(const QStringList &messages)
    {
        for (const QString &m : messages) {
            SCOPED_TRACE(m.toStdString());
            for (const char *engine : { "connection", "Error", "shutdown", "Datenbankfehler", "network" })
                EXPECT_FALSE(m.contains(QLatin1String(engine), Qt::CaseInsensitive));
        }
    }
};

// After the connection was ended from outside, the next save, list read and refresh of the cached
// lists connect again and go on: the save is stored, the read complete, the refresh brings what
// the other workstation stored meanwhile, and nobody is told of a fault.
TEST_P(ConnectionLoss, TheNextActionConnectsAgainAndGoesOn)
{
    NewLearner(u"Adler"_s);
    TdmDataBase dm;
    dm.Cached<TFahrschuelerList>()->Read();
    ScopedMessagePresenter shown([](const MessageRequest &) { return mrOk; });

    const struct
    {
        const char *name;
        std::function<void()> before;
        std::function<void()> action;
        std::function<void()> check;
    } cases[] = {
        { "save", [] {}, [&] { NewLearner(u"Bär"_s); },
            [&] {
                EXPECT_EQ(Value(u"select count(*) from FAHRSCHUELER where NACHNAME = 'Bär'"_s), u"1"_s);
            } },
        { "list read", [] {},
            [&] {
                TFahrschuelerList list;
                list.Read();
                EXPECT_EQ(list.Count(), Learners());
            },
            [] {} },
        { "refresh",
            [&] {
                Other(u"insert into FAHRSCHUELER (OID, AKTIV, NACHNAME) values (:OID, 'T', 'Chamäleon')"_s,
                    u"F0000000000000C1"_s);
            },
            [&] { dm.RefreshCachedLists(); },
            [&] { EXPECT_EQ(dm.Cached<TFahrschuelerList>()->Count(), Learners()); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        EndProgramConnections();
        const QStringList messages = TriedTwice(c.action);
        EXPECT_LT(messages.size(), 2) << messages.join(u'\n').toStdString();
        ExpectNoEngineText(messages);
        c.check();
    }
    EXPECT_TRUE(shown.Requests().isEmpty());
}

// A data module made after the connection was taken up again reads its lists on the new
// connection: its refresh tells the screens of no change while nothing changed (a screen told so
// reads its list again and loses what the person was choosing), and of what changes later.
TEST_P(ConnectionLoss, ADataModuleMadeAfterAReconnectTellsOnlyOfChanges)
{
    NewLearner(u"Igel"_s);
    const quint64 reconnects = gTIPerMgr().Reconnects();
    EndProgramConnections();
    EXPECT_LT(TriedTwice([&] { NewLearner(u"Luchs"_s); }).size(), 2);
    ASSERT_GT(gTIPerMgr().Reconnects(), reconnects);

    struct : SubjectObserver
    {
        void SubjectChanged(TCustomSubject *) override { ++Told; }
        int Told = 0;
    } screen;
    TSubjectFahrschueler *subject = ObserverManager().SubjectFahrschueler();
    subject->AttachModule(&screen);
    const auto detach = qScopeGuard([&] { subject->DetachModule(&screen); });
    TdmDataBase dm;
    dm.Cached<TFahrschuelerList>()->Read();
    dm.RefreshCachedLists();
    QCoreApplication::processEvents(); // the screens are told on the loop's next turn
    EXPECT_EQ(screen.Told, 0);

    Other(u"insert into FAHRSCHUELER (OID, AKTIV, NACHNAME) values (:OID, 'T', 'Marder')"_s,
        u"F0000000000000D1"_s);
    dm.RefreshCachedLists();
    QCoreApplication::processEvents();
    EXPECT_EQ(screen.Told, 1);
    EXPECT_EQ(dm.Cached<TFahrschuelerList>()->Count(), 3);
}

// A long read fetches its later rows on a thread of its own, ahead of the reader. A connection
// ended in the middle of it raises at the reader as a lost connection, in German; nothing hangs,
// and the rows read before stay as they were read.
TEST_P(ConnectionLoss, AConnectionEndedInTheMiddleOfALongReadRaisesAtTheReader)
{
    // more rows than are fetched ahead of a reader
    constexpr int Rows = 20000;
    Other(
        u"insert into FAHRSCHUELER (OID, AKTIV, NACHNAME) select lpad(N, 16, '0'), 'T', 'Name ' || N "
        u"from (select row_number() over () - 1 as N from RDB$TYPES A cross join RDB$TYPES B rows %1)"_s.arg(
            Rows));
    TFbDatabase mine;
    mine.Connect(Params());
    QString message;
    int read = 0;
    {
        TFbTransaction tr(mine);
        TFbQuery q(mine, tr);
        q.SetSQLText(u"select OID, NACHNAME from FAHRSCHUELER order by OID"_s);
        q.Open();
        for (; read < 300; ++read) {
            ASSERT_EQ(q.FieldAsString(u"OID"_s).toInt(), read);
            q.Next();
        }
        EndProgramConnections();
        message = MessageOf([&] {
            for (; !q.Eof(); q.Next())
                if (q.FieldAsString(u"OID"_s).toInt() != read++)
                    FAIL() << "row " << read << " out of order";
        });
    }
    EXPECT_TRUE(message.startsWith(u"Die Verbindung zur Datenbank wurde unterbrochen"_s))
        << message.toStdString();
    ExpectNoEngineText({ message });
    EXPECT_LT(read, Rows);
    EXPECT_TRUE(mine.Lost());
}

// A connection that breaks inside a save that holds its transaction open (several objects in one
// transaction) cannot be taken up again: the save is refused in German, nothing is stored, the
// object keeps its input, and the next save stores it.
TEST_P(ConnectionLoss, ASaveWhoseTransactionBrokeIsRefusedAndKeepsItsInput)
{
    TFahrschueler f;
    f.SetNachname(u"Dachs"_s);
    {
        TVisitorBatch batch;
        EndProgramConnections();
        try {
            f.Save();
            batch.Commit();
            ADD_FAILURE() << "saved on an ended connection";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), EDatabaseConnectionLost::Text());
        }
    }
    EXPECT_EQ(f.ObjectState(), posCreate);
    EXPECT_EQ(f.Nachname(), u"Dachs"_s);
    EXPECT_EQ(Learners(), 0);
    f.Save();
    EXPECT_EQ(Value(u"select NACHNAME from FAHRSCHUELER"_s), u"Dachs"_s);
}

// While the database refuses the connection, the refresh of the cached lists says so in German,
// once and not at every use; once it lets the program in again, the refresh works and is quiet.
TEST_P(ConnectionLoss, ARefreshThatFailsSaysSoOnce)
{
    NewLearner(u"Eule"_s);
    TdmDataBase dm;
    dm.Cached<TFahrschuelerList>()->Read();
    ScopedMessagePresenter shown([](const MessageRequest &) { return mrOk; });
    Other(u"create exception E_GESPERRT 'gesperrt'"_s);
    Other(u"create trigger T_GESPERRT active on connect as begin exception E_GESPERRT; end"_s);
    EndProgramConnections();
    dm.RefreshCachedLists();
    dm.RefreshCachedLists();
    ASSERT_EQ(shown.Requests().size(), 1);
    const MessageRequest &told = shown.Requests().at(0);
    EXPECT_TRUE(told.Text.startsWith(u"Die Listen konnten nicht aus der Datenbank aktualisiert werden"_s))
        << told.Text.toStdString();
    EXPECT_EQ(told.Buttons, QList<int> { mrOk });
    EXPECT_EQ(told.DefaultButton, mrOk);
    ExpectNoEngineText({ told.Text });

    Other(u"drop trigger T_GESPERRT"_s);
    Other(u"insert into FAHRSCHUELER (OID, AKTIV, NACHNAME) values (:OID, 'T', 'Falke')"_s,
        u"F0000000000000E1"_s);
    dm.RefreshCachedLists();
    EXPECT_EQ(shown.Requests().size(), 1);
    EXPECT_EQ(dm.Cached<TFahrschuelerList>()->Count(), 2);
}

// A workstation commits and its connection ends right after, as when its program dies there: the
// change counter moved in the commit itself, so the list read before sees that it is stale and
// the next read brings the row.
TEST_P(ConnectionLoss, ACommitSeenAlthoughTheWritersConnectionEndedRightAfterIt)
{
    NewLearner(u"Fuchs"_s);
    TFahrschuelerList list;
    list.Read();
    ASSERT_EQ(list.Count(), 1);
    {
        TFbDatabase writer;
        writer.Connect(Params());
        qint64 attachment = 0;
        {
            TFbTransaction t(writer);
            TFbQuery q(writer, t);
            q.SetSQLText(u"select CURRENT_CONNECTION from RDB$DATABASE"_s);
            q.Open();
            attachment = q.FieldAsInteger(0);
            q.Close();
            q.SetSQLText(u"insert into FAHRSCHUELER (OID, AKTIV, NACHNAME) values (:OID, 'T', 'Gans')"_s);
            q.ParamAsString(u"OID"_s, u"F0000000000000D1"_s);
            q.ExecSQL();
            EXPECT_FALSE(list.TableChangedSinceRead()) << "a commit in flight is not seen";
            t.Commit();
        }
        Other(u"delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = "_s + QString::number(attachment));
        EXPECT_THROW({ TFbTransaction t(writer); }, EDatabaseConnectionLost);
        EXPECT_TRUE(writer.Lost());
    }
    EXPECT_TRUE(list.TableChangedSinceRead());
    TFahrschuelerList again;
    again.Read();
    EXPECT_EQ(again.Count(), 2);
}

// A read of every learner into a list whose first run ends the program's connections: at row
// CutAt of its rows, or with CutAt past its rows once they are all read, before the commit.
struct TCutRead
{
    static inline std::function<void()> Cut;
    static inline int CutAt = 0;
    static inline int Runs = 0;
};

class TVisCutReadRows : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TFahrschuelerList>(posEmpty); }
    void Init() override
    {
        ++TCutRead::Runs;
        FRow = 0;
        SetSQL("select OID, NACHNAME from FAHRSCHUELER order by OID");
    }
    void MapRowToObject() override
    {
        if (TCutRead::Runs == 1 && FRow++ == TCutRead::CutAt)
            TCutRead::Cut();
        auto *f = new TFahrschueler;
        f->SetOIDAsString(Query().FieldAsString(u"OID"_s));
        f->SetNachname(Query().FieldAsString(u"NACHNAME"_s));
        f->SetObjectState(posClean);
        Visited<TFahrschuelerList>().Add(f);
    }

private:
    int FRow = 0;
};

class TVisCutBeforeCommit : public TVisOwnedQrySelect
{
public:
    void Execute(TPerObjAbs *) override
    {
        if (TCutRead::Runs == 1 && TCutRead::CutAt < 0)
            TCutRead::Cut();
    }
};

// A read that the connection's end cuts off is read again, once, on a new connection: the list
// holds every row once, and nobody is told anything, least of all that a save may have failed.
// A read that has read everything when its commit meets the ended connection is complete as it is.
TEST_P(ConnectionLoss, AReadCutOffIsRepeatedOnceAndNeverToldAsASave)
{
    constexpr int Rows = 20000; // more than the client fetches ahead of a reader
    Other(
        u"insert into FAHRSCHUELER (OID, AKTIV, NACHNAME) select lpad(N, 16, '0'), 'T', 'Name ' || N "
        u"from (select row_number() over () - 1 as N from RDB$TYPES A cross join RDB$TYPES B rows %1)"_s.arg(
            Rows));
    TtiVisMgr &visitors = gTIPerMgr().VisMgr();
    if (visitors.VisitorClasses(u"TEST_CUT_READ"_s).isEmpty()) {
        visitors.RegisterVisitor(u"TEST_CUT_READ"_s, VisitorClassOf<TVisCutReadRows>());
        visitors.RegisterVisitor(u"TEST_CUT_READ"_s, VisitorClassOf<TVisCutBeforeCommit>());
    }
    TCutRead::Cut = [this] { EndProgramConnections(); };
    const auto forget = qScopeGuard([] { TCutRead::Cut = nullptr; });
    ScopedMessagePresenter shown([](const MessageRequest &) { return mrOk; });
    const struct
    {
        const char *name;
        int cutAt;
        int runs;
    } cases[] = {
        { "cut off in the middle of its rows", 300, 2 },
        { "cut off at its commit", -1, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TCutRead::CutAt = c.cutAt;
        TCutRead::Runs = 0;
        TFahrschuelerList list;
        EXPECT_EQ(MessageOf([&] { visitors.ExecuteOrRaise(u"TEST_CUT_READ"_s, &list); }), QString());
        EXPECT_EQ(TCutRead::Runs, c.runs);
        QSet<QString> oids;
        for (int i = 0; i < list.Count(); ++i)
            oids.insert(list.Items(i)->OIDAsString());
        EXPECT_EQ(list.Count(), Rows);
        EXPECT_EQ(oids.size(), Rows);
        EXPECT_EQ(list.ObjectState(), posClean);
    }
    EXPECT_TRUE(shown.Requests().isEmpty());
}

// The network to the server stops carrying anything while the program is connected, as when a
// cable is pulled or the server stops: a save says so in German within the bound and waits no
// longer; nothing of the save is stored. A read right after is told the same at once, without
// connecting to the server just found silent; one after the bound connects again and is told
// within its bound. Once the network carries again and the bound has passed, the next save
// connects again and is stored.
TEST_P(ConnectionLoss, AFrozenNetworkIsToldWithinItsBoundAndTheNextActionGoesOn)
{
    if (GetParam() != TEngine::FirebirdServer)
        GTEST_SKIP() << "only a server is reached through a network";
    // "host/port:path"
    const QString name = Params().DatabaseName;
    const qsizetype colon = name.indexOf(u':');
    const QString path = name.mid(colon + 1);
    const auto serverPort = static_cast<std::uint16_t>(name.left(colon).section(u'/', 1).toUInt());
    TTcpProxy network(serverPort);
    TFbConnectParams params = Params();
    params.DatabaseName = u"127.0.0.1/%1:%2"_s.arg(network.Port()).arg(path);
    params.ResponseTimeout = 3;
    params.ConnectTimeout = 3;
    const int lockWait = TFbLockWait::LimitSeconds();
    TFbLockWait::SetLimitSeconds(1); // the bound of a call is at least the wait for a held row
    const auto restore = qScopeGuard([&] { TFbLockWait::SetLimitSeconds(lockWait); });
    gTIPerMgr().ConnectDatabase(u"IBX"_s, params);
    NewLearner(u"Adler"_s);

    network.Freeze();
    const char *silent
        = "Die Verbindung zur Datenbank wurde unterbrochen: Der Datenbankserver hat 3 Sekunden lang nicht "
          "geantwortet";
    const struct
    {
        const char *name;
        int after; // milliseconds after the one before
        std::function<void()> action;
        const char *told;
        bool waits; // for the bound
    } cases[] = {
        { "save", 0, [&] { NewLearner(u"Bär"_s); }, silent, true },
        { "read right after", 0, [] { TFahrschuelerList().Read(); }, silent, false },
        // its look at the change counters connects again and finds the server silent (the
        // connect's time and the bound are alike here), the read is told so
        { "read after the bound, connecting again", 3500, [] { TFahrschuelerList().Read(); }, silent, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QThread::msleep(c.after);
        QElapsedTimer clock;
        clock.start();
        const QString message = MessageOf(c.action);
        const qint64 took = clock.elapsed();
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.told))) << message.toStdString();
        ExpectNoEngineText({ message });
        if (c.waits) {
            EXPECT_GE(took, 2500);
        } else {
            EXPECT_LT(took, 2500) << "waited again for the server found silent";
        }
        EXPECT_LT(took, 3000 + 5000) << "far less than the 30 s a person may wait";
    }

    network.Thaw();
    QThread::msleep(3500);
    EXPECT_EQ(MessageOf([&] { NewLearner(u"Chamäleon"_s); }), QString());
    EXPECT_EQ(
        Value(u"select list(NACHNAME, ',') from (select NACHNAME from FAHRSCHUELER order by NACHNAME)"_s),
        u"Adler,Chamäleon"_s);
}

// A workstation at work while its connection is ended from outside again and again: it saves new
// learners, reads the list of learners and books a held lesson, each action timed. What it was
// told is stored is remembered, and what it was told otherwise.
struct TBusyWorkstation
{
    QString Name; // its learners' names begin with it
    QString Ausbildung; // the training it books lessons of; none: it does not book
    int Actions = 0;
    int Refused = 0;
    qint64 LongestMs = 0;
    QStringList Learners {}; // told stored
    int Lessons = 0; // told booked
    QStringList Messages {};

    void Act(int round)
    {
        const auto timed = [&](const std::function<void()> &action) {
            QElapsedTimer clock;
            clock.start();
            const QString message = MessageOf(action);
            LongestMs = std::max(LongestMs, clock.elapsed());
            ++Actions;
            if (!message.isEmpty()) {
                ++Refused;
                if (!Messages.contains(message))
                    Messages << message;
            }
            return message.isEmpty();
        };
        const QString learner = u"%1 %2"_s.arg(Name).arg(round);
        if (timed([&] {
                TFahrschueler f;
                f.SetNachname(learner);
                f.Save();
            }))
            Learners << learner;
        timed([] { TFahrschuelerList().Read(); });
        if (!Ausbildung.isEmpty() && timed([&] {
                TPlanungItemList plan;
                TViewPlanFahrstundeBuchenKladdeList kladde;
                auto *row = new TViewPlanFahrstundeBuchenKladde;
                row->SetAusbildungOID(Ausbildung);
                row->SetFahrtart(u"U"_s);
                row->SetKlasse(5);
                row->SetDatum(EncodeDate(2026, 3, 2) + round);
                row->SetStart(EncodeTime(8, 0));
                row->SetDauer(45);
                kladde.Add(row);
                if (VerbucheFahrstunden(plan, kladde).Gebucht != 1)
                    throw Exception(u"nicht verbucht"_s);
            }))
            ++Lessons;
    }
};

// The first column of the first row that a connection of its own reads (the fixture's other
// workstation has its connection ended with the program's).
QString freshValue(const TFbConnectParams &params, const QString &sql)
{
    TFbDatabase db;
    db.Connect(params);
    TFbTransaction tr(db);
    TFbQuery q(db, tr);
    q.SetSQLText(sql);
    q.Open();
    return q.Eof() ? QString() : q.FieldAsString(0);
}

// Two workstations on the server save, read and book for 20 rounds while every program
// connection is ended from outside every second or two: no action waits longer than its bound,
// none hangs, everything either was told stored was stored, and what the people were told is
// German.
TEST_P(ConnectionLoss, TwentyRoundsOfEndedConnectionsWhileSavingReadingAndBooking)
{
    if (GetParam() != TEngine::FirebirdServer)
        GTEST_SKIP() << "the rounds end the connections of a server";
    TdmDataBase dm;
    TAusbildung ausbildung;
    ausbildung.SetFahrschuelerOID(NewLearner(u"Fahrer"_s));
    ausbildung.SetKlassenBeantragt(1 << 5);
    ausbildung.Save();
    constexpr int Rounds = 20;
    std::atomic<bool> done { false };
    std::atomic<int> ended { 0 };
    // a fault here (the server gone) fails the test and ends the rounds
    std::thread ending = TestThread([&] {
        const auto finish = qScopeGuard([&] { done = true; });
        TFbDatabase admin;
        admin.Connect(Params());
        for (int round = 0; round < Rounds; ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(800 + 97 * (round % 11)));
            TFbTransaction tr(admin);
            tr.ExecuteImmediate(u"delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                u"and MON$SYSTEM_FLAG = 0"_s);
            tr.Commit();
            ++ended;
        }
    });
    TBusyWorkstation booking { u"Buchung"_s, ausbildung.OIDAsString() };
    TBusyWorkstation other { u"Nebenan"_s, {} };
    std::thread otherThread = TestThread([&] {
        for (int round = 0; !done; ++round)
            other.Act(round);
    });
    for (int round = 0; !done; ++round)
        booking.Act(round);
    ending.join();
    otherThread.join();

    EXPECT_EQ(ended, Rounds);
    for (const TBusyWorkstation *w : { &booking, &other }) {
        SCOPED_TRACE(w->Name.toStdString());
        EXPECT_GT(w->Actions, Rounds);
        EXPECT_LT(w->LongestMs, 30000);
        const QStringList stored = freshValue(Params(),
            u"select list(NACHNAME, '|') from FAHRSCHUELER where NACHNAME starting "
            u"with '%1 '"_s.arg(w->Name))
                                       .split(u'|');
        for (const QString &learner : w->Learners)
            EXPECT_TRUE(stored.contains(learner)) << learner.toStdString() << " was told stored";
        ExpectNoEngineText(w->Messages);
    }
    EXPECT_GE(freshValue(Params(),
                  u"select count(*) from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = '%1'"_s.arg(
                      ausbildung.OIDAsString()))
                  .toInt(),
        booking.Lessons);
    EXPECT_GT(booking.Lessons, 0);
}

// One workstation of scripts/soak-connection-loss.sh, on the database it names: it saves, reads
// and books until its minutes are over, and prints its figures on a line "SOAK ...".
TEST_P(ConnectionLoss, DISABLED_SoakWorkstation)
{
    const QString database = qEnvironmentVariable("LENZORA_SOAK_DATABASE");
    if (GetParam() != TEngine::FirebirdServer || database.isEmpty())
        GTEST_SKIP() << "run by scripts/soak-connection-loss.sh";
    TFbConnectParams params = Params();
    params.DatabaseName = database;
    gTIPerMgr().ConnectDatabase(u"IBX"_s, params);
    TdmDataBase dm;
    TBusyWorkstation w { qEnvironmentVariable("LENZORA_SOAK_WORKSTATION"), {} };
    TAusbildung ausbildung; // tried again while the connections end
    for (int attempt = 0; attempt < 10 && w.Ausbildung.isEmpty(); ++attempt)
        MessageOf([&] {
            if (IsNullOID(ausbildung.FahrschuelerOID()))
                ausbildung.SetFahrschuelerOID(NewLearner(w.Name + u" Fahrer"_s));
            ausbildung.SetKlassenBeantragt(1 << 5);
            ausbildung.Save();
            w.Ausbildung = ausbildung.OIDAsString();
        });
    ASSERT_FALSE(w.Ausbildung.isEmpty());
    QElapsedTimer clock;
    clock.start();
    const qint64 minutes = qEnvironmentVariableIntValue("LENZORA_SOAK_MINUTES");
    int rounds = 0;
    while (clock.elapsed() < minutes * 60000)
        w.Act(rounds++);

    const auto value = [&](const QString &sql) { return freshValue(params, sql); };
    const QStringList stored = value(
        u"select list(NACHNAME, '|') from FAHRSCHUELER where NACHNAME starting with '%1 '"_s.arg(w.Name))
                                   .split(u'|');
    int lost = 0;
    for (const QString &learner : w.Learners)
        lost += stored.contains(learner) ? 0 : 1;
    const int lessons
        = value(u"select count(*) from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = '%1'"_s.arg(w.Ausbildung))
              .toInt();
    std::printf("SOAK %s: %d actions, %d refused, longest %lld ms, %lld learners told stored (%d missing), "
                "%d lessons told booked (%d stored)\n",
        qPrintable(w.Name), w.Actions, w.Refused, static_cast<long long>(w.LongestMs),
        static_cast<long long>(w.Learners.size()), lost, w.Lessons, lessons);
    for (const QString &m : w.Messages)
        std::printf("SOAK %s told: %s\n", qPrintable(w.Name), qPrintable(m));
    EXPECT_EQ(lost, 0);
    EXPECT_GE(lessons, w.Lessons);
    EXPECT_LT(w.LongestMs, 30000);
    ExpectNoEngineText(w.Messages);
}

// Runs program with arguments and waits for it; false when it cannot be run or fails.
bool runCommand(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A workstation of the test in a network of its own: a client of the server there (isql) that
// reads statements and says when it has done them.
class TIsqlWorkstation
{
public:
    TIsqlWorkstation(const QString &networkPid, const QString &database)
    {
        FProcess.start(u"nsenter"_s, { u"-t"_s, networkPid, u"-n"_s, u"isql-fb"_s, u"-q"_s, database });
    }
    ~TIsqlWorkstation()
    {
        FProcess.kill();
        FProcess.waitForFinished();
    }
    bool Started() { return FProcess.waitForStarted(); }
    /// Sends statements, and then a select of mark, and waits up to 30 s until mark is read back.
    bool Run(const QString &statements, const QByteArray &mark)
    {
        Send(statements + u"select '%1' from RDB$DATABASE;\n"_s.arg(QString::fromLatin1(mark)));
        for (int i = 0; i < 300 && !FSaid.contains(mark); ++i) {
            FProcess.waitForReadyRead(100);
            FSaid += FProcess.readAll();
        }
        return FSaid.contains(mark);
    }
    void Send(const QString &statements)
    {
        FProcess.write(statements.toUtf8());
        FProcess.waitForBytesWritten();
    }
    void Stop() { ::kill(static_cast<pid_t>(FProcess.processId()), SIGSTOP); }
    const QByteArray &Said() const { return FSaid; }

private:
    QProcess FProcess;
    QByteArray FSaid;
};

// Two workstations vanish while each holds a row (their cable pulled, then their processes
// stopped): one idle, whose connection the server's keepalive finds, and one whose answer the
// server is sending just then, which the server's kernel sends again until its limit of
// retransmissions. The other workstation, whose saves are refused with the lock message
// meanwhile, stores both rows within two minutes. The workstations are clients in a network of
// their own, joined to the server's by a link whose end at them the test pulls
// (scripts/ci-firebird-server.sh runs the server with the detection set, as root).
TEST_P(ConnectionLoss, TheRowsOfAVanishedWorkstationAreFreeWithinTwoMinutes)
{
    if (GetParam() != TEngine::FirebirdServer)
        GTEST_SKIP() << "the embedded engine has no connections over a network";
    if (qEnvironmentVariable("LENZORA_FB_SERVER_NETNS").isEmpty())
        GTEST_SKIP()
            << "the server runs without a network of its own (scripts/ci-firebird-server.sh as root)";
    const QString idleOid = NewLearner(u"Frei"_s);
    const QString answeredOid = NewLearner(u"Beantwortet"_s);
    const QString name = Params().DatabaseName;
    const QString port = name.left(name.indexOf(u':')).section(u'/', 1);
    const QString path = name.mid(name.indexOf(u':') + 1);

    // the workstations' network: a namespace kept by a sleeping process, linked to this one
    QProcess network;
    network.start(u"unshare"_s, { u"--net"_s, u"sleep"_s, u"600"_s });
    ASSERT_TRUE(network.waitForStarted());
    const QString pid = QString::number(network.processId());
    const auto end = qScopeGuard([&] {
        network.kill();
        network.waitForFinished();
    });
    const QString link = u"lzws"_s + pid;
    QThread::msleep(200); // the namespace is made by the process once it runs
    ASSERT_TRUE(runCommand(u"ip"_s,
        { u"link"_s, u"add"_s, link, u"type"_s, u"veth"_s, u"peer"_s, u"name"_s, u"lzws0"_s, u"netns"_s,
            pid }));
    ASSERT_TRUE(runCommand(u"ip"_s, { u"addr"_s, u"add"_s, u"169.254.71.1/30"_s, u"dev"_s, link }));
    ASSERT_TRUE(runCommand(u"ip"_s, { u"link"_s, u"set"_s, link, u"up"_s }));
    ASSERT_TRUE(runCommand(u"nsenter"_s,
        { u"-t"_s, pid, u"-n"_s, u"sh"_s, u"-c"_s,
            u"ip link set lo up && ip addr add 169.254.71.2/30 dev lzws0 && ip link set lzws0 up"_s }));

    // there each workstation changes its learner and holds the row: its transaction stays open
    const QString database = u"169.254.71.1/%1:%2"_s.arg(port, path);
    TIsqlWorkstation idle(pid, database), answered(pid, database);
    ASSERT_TRUE(idle.Started() && answered.Started());
    const auto hold = [](const QString &oid) {
        return u"update FAHRSCHUELER set ORT = 'Dort' where OID = '%1';\n"_s.arg(oid);
    };
    ASSERT_TRUE(idle.Run(hold(idleOid), "GESPERRT")) << idle.Said().toStdString();
    ASSERT_TRUE(answered.Run(hold(answeredOid), "GESPERRT")) << answered.Said().toStdString();

    TFahrschuelerList learners;
    learners.Read();
    ASSERT_EQ(learners.Count(), 2);
    std::vector<TFahrschueler *> held;
    for (int i = 0; i < learners.Count(); ++i) {
        held.push_back(learners.Items(i));
        held.back()->SetOrt(u"Hier"_s);
        EXPECT_EQ(MessageOf([&] { held.back()->Save(); }), EDatabaseLockConflict().Message());
    }
    EXPECT_TRUE(EDatabaseLockConflict().Message().contains(u"von einem anderen Arbeitsplatz gehalten"_s));

    // the one asks for a statement that the server computes for two seconds; its cable is pulled
    // (the link goes down at the workstations' end) before the answer comes, then both stop
    answered.Send(u"set term ^ ;\n"
                  u"execute block returns (N integer) as declare ENDE timestamp; begin N = 0; "
                  u"ENDE = dateadd(2 second to cast('now' as timestamp)); "
                  u"while (cast('now' as timestamp) < ENDE) do N = N + 1; suspend; end^\n"_s);
    QThread::msleep(700);
    ASSERT_TRUE(runCommand(
        u"nsenter"_s, { u"-t"_s, pid, u"-n"_s, u"ip"_s, u"link"_s, u"set"_s, u"lzws0"_s, u"down"_s }));
    idle.Stop();
    answered.Stop();
    // each save tried gives up after a second: the moment the row is free is seen to a second
    const int lockWait = TFbLockWait::LimitSeconds();
    TFbLockWait::SetLimitSeconds(1);
    const auto restore = qScopeGuard([&] { TFbLockWait::SetLimitSeconds(lockWait); });
    QElapsedTimer clock;
    clock.start();
    std::vector<QString> messages(held.size(), EDatabaseLockConflict().Message());
    while (clock.elapsed() < 150000
        && std::any_of(messages.begin(), messages.end(), [](const QString &m) { return !m.isEmpty(); })) {
        for (std::size_t i = 0; i < held.size(); ++i) {
            if (messages[i].isEmpty())
                continue;
            messages[i] = MessageOf([&] { held[i]->Save(); });
            EXPECT_TRUE(messages[i].isEmpty() || messages[i] == EDatabaseLockConflict().Message())
                << messages[i].toStdString();
        }
    }
    EXPECT_LT(clock.elapsed(), 120000);
    for (const QString &oid : { idleOid, answeredOid }) {
        SCOPED_TRACE(oid.toStdString());
        EXPECT_EQ(Value(u"select ORT from FAHRSCHUELER where OID = :OID"_s, oid), u"Hier"_s);
    }
}

// A free port on 127.0.0.1, for a server to listen on.
std::uint16_t freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

// Whether something listens on the port of 127.0.0.1.
bool answers(std::uint16_t port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool connected = ::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(s);
    return connected;
}

// Waits up to 60 s (a loaded machine starts a server slowly) until the port answers or not.
bool waitUntil(std::uint16_t port, bool answering)
{
    QElapsedTimer clock;
    clock.start();
    while (answers(port) != answering) {
        if (clock.elapsed() > 60000)
            return false;
        QThread::msleep(100);
    }
    return true;
}

// The server falls (killed, as a crash ends it) and is started again, as a service manager does:
// the program's next actions connect again and go on, at most the first told in German that the
// connection broke, and what was stored before and after is there. The case kills a server of its
// own (scripts/ci-firebird-server.sh says how to start one), never the one the others share.
TEST_P(ConnectionLoss, AfterTheServerFellAndWasStartedAgainTheNextActionsGoOn)
{
    const QString own = qEnvironmentVariable("LENZORA_TEST_FB_SERVER_OWN");
    if (GetParam() != TEngine::FirebirdServer || own.isEmpty())
        GTEST_SKIP() << "needs a server of its own (scripts/ci-firebird-server.sh)";
    const QDir data(qEnvironmentVariable("LENZORA_TEST_FB_SERVER_DATA"));
    const QString name = QUuid::createUuid().toString(QUuid::Id128);
    const QString lock = data.filePath(u"lock-"_s + name);
    const QString path = data.filePath(name + u".fdb"_s);
    ASSERT_TRUE(QFile::copy(TemplateDatabase(), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    const std::uint16_t port = freePort();
    const auto start = [&] {
        return runCommand(own, { u"start"_s, QString::number(port), lock }) && waitUntil(port, true);
    };
    ASSERT_TRUE(start()) << "the server of its own did not start";
    const auto end = qScopeGuard([&] {
        gTIPerMgr().ConnectDatabase(u"IBX"_s, Params());
        runCommand(own, { u"kill"_s, lock });
        QFile::remove(path);
    });
    TFbConnectParams params = Params();
    params.DatabaseName = u"127.0.0.1/%1:%2"_s.arg(port).arg(path);
    gTIPerMgr().ConnectDatabase(u"IBX"_s, params);
    ScopedMessagePresenter shown([](const MessageRequest &) { return mrOk; });
    NewLearner(u"Vorher"_s);

    ASSERT_TRUE(runCommand(own, { u"kill"_s, lock }));
    ASSERT_TRUE(waitUntil(port, false));
    ASSERT_TRUE(start()) << "the server did not start again";
    const QStringList messages = TriedTwice([&] { NewLearner(u"Nachher"_s); });
    EXPECT_LT(messages.size(), 2) << messages.join(u'\n').toStdString();
    ExpectNoEngineText(messages);
    TFahrschuelerList list;
    EXPECT_EQ(MessageOf([&] { list.Read(); }), QString());
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << list.Items(i)->Nachname();
    names.sort();
    EXPECT_EQ(names, QStringList({ u"Nachher"_s, u"Vorher"_s }));
    EXPECT_TRUE(shown.Requests().isEmpty());
}

INSTANTIATE_TWO_WORKSTATIONS(ConnectionLoss);

} // namespace
