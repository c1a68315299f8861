// Two workstations on one database when a connection breaks: the program's connection ended from
// outside (as an administrator, or a server that restarts, ends it) before a save, a read and a
// refresh of the cached lists; and a workstation whose connection ends right after its commit.
// Every scenario runs on the embedded engine and on a Firebird server (scripts/ci-firebird-server.sh).
#include "Workstations.h"

#include "DataModules/dm_DataBase.h"
#include "Database/u_Schema.h"
#include "Models/Helper/u_DBHelper.h"
#include "Models/u_MainBOM.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Persistence/tiPtnVisMgr.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <gtest/gtest.h>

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

INSTANTIATE_TWO_WORKSTATIONS(ConnectionLoss);

} // namespace
