// The row-lock set takes the parent rows of a table in few statements, many keys each: every
// row that is there held, every row that is gone left out, also across the statements' limits
// and while another workstation holds or deletes one of the rows meanwhile. Lock rows of one
// statement are written together, each with its own values. On the embedded engine and on the
// Firebird server of scripts/ci-firebird-server.sh (Workstations.h).
#include "Workstations.h"

#include "Platform/Persistence/RowLockSet.h"
#include "Platform/Persistence/Visitor.h"

#include <QScopeGuard>

#include <chrono>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString Table = u"LOCK_TEST"_s;
constexpr int Rows = 600; // more than one statement takes

// Keys of several widths: a statement takes fewer of the wider ones.
QString rowKey(int i)
{
    return i % 5 == 0 ? u"L%1"_s.arg(i, 15, 10, QLatin1Char('0')) : u"S%1"_s.arg(i);
}

class RowLockSet : public TwoWorkstationsFixture
{
protected:
    void SetUp() override
    {
        TwoWorkstationsFixture::SetUp();
        if (IsSkipped())
            return;
        Other(u"create table LOCK_TEST (OID char(16) not null primary key, X integer, T varchar(10))"_s);
        TFbTransaction t(OtherConnection());
        {
            TFbQuery insert(OtherConnection(), t);
            insert.SetSQLText(u"insert into LOCK_TEST (OID, X) values (:OID, 0)"_s);
            for (int i = 0; i < Rows; ++i) {
                insert.ParamAsString(u"OID"_s, rowKey(i));
                insert.ExecSQL();
            }
        }
        t.Commit();
        FOurs.Connect(Params());
    }
    void TearDown() override
    {
        if (FOurs.Connected())
            FOurs.Disconnect();
        TwoWorkstationsFixture::TearDown();
    }

    // The other workstation runs sql with :OID oid in a transaction of its own, which a thread
    // commits 300 ms later; the caller joins the thread.
    std::thread otherCommitsLater(
        const QString &sql, const QString &oid, std::unique_ptr<TFbTransaction> &other)
    {
        other = std::make_unique<TFbTransaction>(OtherConnection());
        {
            TFbQuery q(OtherConnection(), *other);
            q.SetSQLText(sql);
            q.ParamAsString(u"OID"_s, oid);
            q.ExecSQL();
        }
        return std::thread([&other] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            other->Commit();
        });
    }

    static void request(TRowLockSet &locks, const QString &key) { locks.Request({ Table, key, {}, {}, {} }); }
    // Every row and a gone key beside each tenth, in the order of the rows.
    static QStringList goneKeys(TRowLockSet &locks)
    {
        QStringList gone;
        for (int i = 0; i < Rows; ++i) {
            request(locks, rowKey(i));
            if (i % 10 == 0) {
                gone << rowKey(i) + u'G';
                request(locks, gone.last());
            }
        }
        return gone;
    }
    // The rows the other workstation cannot write now.
    int heldAtOther()
    {
        TFbTransaction t(OtherConnection(), TFbIsolation::ReadCommitted, TFbLockWaitMode::Poll);
        TFbQuery q(OtherConnection(), t);
        q.SetSQLText(u"execute block returns (N integer) as declare O char(16); begin N = 0; "
                     u"for select OID from LOCK_TEST into O do begin "
                     u"update LOCK_TEST set X = X + 1 where OID = :\"O\"; when any do N = N + 1; end "
                     u"suspend; end"_s);
        q.Open();
        return static_cast<int>(q.FieldAsInteger(0));
    }

    TFbDatabase FOurs;
};

TEST_P(RowLockSet, ManyRowsAreHeldAndGoneOnesLeftOut)
{
    TFbTransaction t(FOurs, TFbIsolation::ReadCommitted, TFbLockWaitMode::Poll);
    // a row the transaction wrote and one it inserted are its own already
    {
        TFbQuery write(FOurs, t);
        write.SetSQLText(u"update LOCK_TEST set X = 1 where OID = :OID"_s);
        write.ParamAsString(u"OID"_s, rowKey(3));
        write.ExecSQL();
        write.SetSQLText(u"insert into LOCK_TEST (OID, X) values (:OID, 0)"_s);
        write.ParamAsString(u"OID"_s, u"NEU"_s);
        write.ExecSQL();
        t.NoteInsertedRow(Table, u"NEU"_s);
    }
    TRowLockSet &locks = t.RowLocks();
    const QStringList gone = goneKeys(locks);
    request(locks, u"NEU"_s);
    locks.TakeRequested();
    for (int i = 0; i < Rows; ++i)
        EXPECT_TRUE(locks.Holds(Table, rowKey(i))) << rowKey(i).toStdString();
    EXPECT_TRUE(locks.Holds(Table, u"NEU"_s));
    for (const QString &key : gone)
        EXPECT_FALSE(locks.Holds(Table, key)) << key.toStdString();
    EXPECT_EQ(heldAtOther(), Rows);
    t.Rollback();
    EXPECT_EQ(heldAtOther(), 0);
}

TEST_P(RowLockSet, ARowHeldElsewhereIsWaitedForThenHeldOrFoundGone)
{
    const struct
    {
        const char *name;
        QString sql;
        bool held;
    } cases[] = {
        { "changed meanwhile", u"update LOCK_TEST set X = 2 where OID = :OID"_s, true },
        { "deleted meanwhile", u"delete from LOCK_TEST where OID = :OID"_s, false },
    };
    const QString middle = rowKey(Rows - 7); // in the last of the statements
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TFbTransaction> other;
        std::thread commitLater = otherCommitsLater(c.sql, middle, other);
        TFbTransaction t(FOurs, TFbIsolation::ReadCommitted, TFbLockWaitMode::Poll);
        TRowLockSet &locks = t.RowLocks();
        goneKeys(locks);
        EXPECT_NO_THROW(locks.TakeRequested());
        commitLater.join();
        EXPECT_EQ(locks.Holds(Table, middle), c.held);
        EXPECT_TRUE(locks.Holds(Table, rowKey(0)));
        EXPECT_TRUE(locks.Holds(Table, rowKey(Rows - 1)));
        EXPECT_EQ(heldAtOther(), c.held ? Rows : Rows - 1);
    }
}

TEST_P(RowLockSet, ARowHeldElsewhereBeyondTheBoundIsALockConflict)
{
    const int limit = TFbLockWait::LimitSeconds();
    TFbLockWait::SetLimitSeconds(1);
    const auto restore = qScopeGuard([limit] { TFbLockWait::SetLimitSeconds(limit); });
    TFbTransaction other(OtherConnection());
    {
        TFbQuery q(OtherConnection(), other);
        q.SetSQLText(u"update LOCK_TEST set X = 3 where OID = :OID"_s);
        q.ParamAsString(u"OID"_s, rowKey(Rows / 2));
        q.ExecSQL();
    }
    TFbTransaction t(FOurs, TFbIsolation::ReadCommitted, TFbLockWaitMode::Poll);
    TRowLockSet &locks = t.RowLocks();
    goneKeys(locks);
    EXPECT_THROW(locks.TakeRequested(), EDatabaseLockConflict);
    EXPECT_FALSE(locks.Holds(Table, rowKey(Rows / 2)));
}

TEST_P(RowLockSet, LockRowsOfAStatementAreWrittenTogetherEachWithItsValues)
{
    const struct
    {
        const char *name;
        QString statement;
        QString t; // as written
    } cases[] = {
        { "in blocks", u"update or insert into LOCK_TEST (OID, X) values (:OID, :X) matching (OID)"_s, {} },
        // a literal that looks like a marker: written row by row, as it is
        { "row by row",
            u"update or insert into LOCK_TEST (OID, X, T) values (:OID, :X, 'a:OID') matching (OID)"_s,
            u"a:OID"_s },
    };
    constexpr int Written = 75; // blocks of each size and one row alone
    const QString insertedElsewhere = u"W6"_s; // one of the new keys
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // a key another workstation is inserting: held until its commit
        std::unique_ptr<TFbTransaction> other;
        std::thread commitLater = otherCommitsLater(
            u"insert into LOCK_TEST (OID, X) values (:OID, -1)"_s, insertedElsewhere, other);
        TFbTransaction t(FOurs, TFbIsolation::ReadCommitted, TFbLockWaitMode::Poll);
        TRowLockSet &locks = t.RowLocks();
        QStringList keys;
        for (int i = 0; i < Written; ++i) {
            // existing rows and new ones, mixed in the order of the keys
            keys << (i % 3 == 0 ? u"W%1"_s.arg(i) : rowKey(i));
            const int x = 1000 + i;
            locks.Request({ Table, keys.last(), c.statement,
                [key = keys.last(), x](TFbQuery &q, const QString &prefix) {
                    q.ParamAsString(prefix + u"OID"_s, key);
                    q.ParamAsInteger(prefix + u"X"_s, x);
                } });
        }
        EXPECT_NO_THROW(locks.TakeRequested());
        commitLater.join();
        for (const QString &key : std::as_const(keys))
            EXPECT_TRUE(locks.Holds(Table, key)) << key.toStdString();
        TFbQuery read(FOurs, t);
        read.SetSQLText(u"select OID, X, T from LOCK_TEST where X >= 1000"_s);
        int rows = 0;
        for (read.Open(); !read.Eof(); read.Next()) {
            EXPECT_EQ(read.FieldAsInteger(1), 1000 + keys.indexOf(read.FieldAsString(0).trimmed()));
            EXPECT_EQ(read.FieldAsString(2), c.t);
            ++rows;
        }
        read.Close();
        EXPECT_EQ(rows, Written);
        // the existing rows of the keys, the one inserted elsewhere among them
        EXPECT_EQ(heldAtOther(), Written - Written / 3 + 1);
        t.Rollback();
        Other(u"delete from LOCK_TEST where OID = :OID"_s, insertedElsewhere);
    }
}

} // namespace

INSTANTIATE_TWO_WORKSTATIONS(RowLockSet);
