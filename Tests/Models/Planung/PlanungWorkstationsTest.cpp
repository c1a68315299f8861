// Two workstations plan on one database: an entry that double-books with what the other stored
// meanwhile is refused when it is saved, with the plan's rules and message, also while the other's
// save is still open, and stays in the plan to be moved. On the embedded engine and on the Firebird
// server of scripts/ci-firebird-server.sh (Workstations.h).
#include "Workstations.h"

#include "Core/u_Utilities.h"
#include "Models/u_CustomPlannerManager.h"
#include "Models/u_PlanungBOM.h"
#include "Platform/Persistence/tiPtnVisMgr.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <atomic>
#include <barrier>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString Filiale = u"FFFFFFFFFFFF0001"_s;
const QString Lehrer1 = u"AAAAAAAAAAAA0001"_s;
const QString Lehrer2 = u"AAAAAAAAAAAA0002"_s;
const QString Ausbildung1 = u"BBBBBBBBBBBB0001"_s;
const QString Ausbildung2 = u"BBBBBBBBBBBB0002"_s;
const QString Fahrzeug1 = u"CCCCCCCCCCCC0001"_s;
const QString Fahrzeug2 = u"CCCCCCCCCCCC0002"_s;
const QString Thema1 = u"DDDDDDDDDDDD0001"_s;
const TDateTime Montag = EncodeDate(2026, 12, 14);
const TDateTime Dienstag = EncodeDate(2026, 12, 15);

// An entry as a user puts it into a plan: a practical lesson names a training and a vehicle,
// a theory lesson (no vehicle) a topic.
struct TEintrag
{
    QString lehrer;
    QString quelle;
    QString fahrzeug;
    TDateTime start;
    int dauer = 45;
    TDateTime datum = Montag;
};

TEintrag fahrstunde(
    const QString &lehrer, const QString &ausbildung, const QString &fahrzeug, TDateTime start)
{
    return { lehrer, ausbildung, fahrzeug, start };
}

TEintrag unterricht(const QString &lehrer, const QString &thema, TDateTime start, int dauer)
{
    return { lehrer, thema, {}, start, dauer };
}

TDateTime at(int hour, int minute, int second = 0)
{
    return EncodeTime(hour, minute, second);
}

const QString Overlaps
    = u"select count(*) from PLANUNG p join PLANUNG q on p.OID < q.OID and p.DATUM = q.DATUM "
      u"and (p.FAHRLEHRER_OID = q.FAHRLEHRER_OID or p.QUELLLINK_OID = q.QUELLLINK_OID "
      u"or p.FAHRZEUG_OID = q.FAHRZEUG_OID) "
      u"and p.\"START\" < dateadd(q.DAUER minute to q.\"START\") "
      u"and q.\"START\" < dateadd(p.DAUER minute to p.\"START\")"_s;

class PlanungWorkstations : public TwoWorkstationsFixture
{
protected:
    void SetUp() override
    {
        TwoWorkstationsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // the rows the entries name
        OtherRows(u"AUSBILDUNG"_s, { Ausbildung1, Ausbildung2 });
        OtherRows(u"FAHRSCHULE"_s, { Filiale });
        OtherRows(u"FAHRLEHRER"_s, { Lehrer1, Lehrer2 });
        OtherRows(u"FAHRZEUG"_s, { Fahrzeug1, Fahrzeug2 });
        OtherRows(u"THEORIETHEMA"_s, { Thema1 });
    }

    /// The branch's plan of Monday and Tuesday as a workstation opens it.
    static std::unique_ptr<TCustomPlannerManager> openPlan()
    {
        auto plan = std::make_unique<TCustomPlannerManager>();
        TPlanungItemList *items = plan->PlanungItems();
        items->FahrschuleOID = Filiale;
        items->DatumVon = Montag;
        items->DatumBis = Dienstag;
        ExecuteVisitorGroup(u"TPlanFahrlehrer_ReadList"_s, items);
        return plan;
    }
    /// Puts a new entry into the plan, which finds no double booking in what it holds.
    static TCustomPlanungItem *take(TCustomPlannerManager &plan, const TEintrag &e)
    {
        std::unique_ptr<TCustomPlanungItem> item;
        if (e.fahrzeug.isEmpty()) {
            auto u = std::make_unique<TPlanungUnterrichtItem>();
            u->SetTheoriethemaOID(e.quelle);
            item = std::move(u);
        } else {
            auto f = std::make_unique<TPlanungFahrstundeItem>();
            f->SetAusbildungOID(e.quelle);
            f->SetFahrzeugOID(e.fahrzeug);
            f->SetFahrtart(u"U"_s);
            f->SetKlasse(5);
            item = std::move(f);
        }
        item->SetFahrschuleOID(Filiale);
        item->SetFahrlehrerOID(e.lehrer);
        item->SetDatum(e.datum);
        item->SetStart(e.start);
        item->SetDauer(e.dauer);
        EXPECT_FALSE(plan.HasConflict(*item));
        item->SetObjectState(posCreate);
        plan.PlanungItems()->Add(item.get());
        return item.release();
    }
    /// "Übernehmen": the message of a refused save, empty when it was stored.
    static QString save(TCustomPlannerManager &plan)
    {
        try {
            plan.PlanungItems()->Save();
        } catch (const Exception &e) {
            return e.Message();
        }
        return {};
    }
};

const QString Doppelbelegung = QString::fromUtf16(MsgDoppelbelegung);

// Both workstations open the plan; the first stores an entry, the second one that its own plan
// allows. The second save applies the plan's rules to what the first stored.
TEST_P(PlanungWorkstations, AnEntryThatDoubleBooksWithTheOthersIsRefusedAndStaysInThePlan)
{
    const TEintrag zehnUhrDreissig = fahrstunde(Lehrer1, Ausbildung1, Fahrzeug1, at(10, 30));
    const TEintrag nachDemTag = { Lehrer1, Ausbildung1, Fahrzeug1, at(10, 30), 45, Dienstag };
    const struct
    {
        const char *name;
        TEintrag erster;
        TEintrag zweiter;
        bool refused;
    } cases[] = {
        { "the same lesson", zehnUhrDreissig, zehnUhrDreissig, true },
        { "the instructor, overlapping", zehnUhrDreissig,
            fahrstunde(Lehrer1, Ausbildung2, Fahrzeug2, at(10, 45)), true },
        { "the training, another instructor and vehicle", zehnUhrDreissig,
            fahrstunde(Lehrer2, Ausbildung1, Fahrzeug2, at(11, 0)), true },
        { "the vehicle", zehnUhrDreissig, fahrstunde(Lehrer2, Ausbildung2, Fahrzeug1, at(10, 0)), true },
        { "theory of the instructor", zehnUhrDreissig, unterricht(Lehrer1, Thema1, at(9, 30), 90), true },
        { "the topic, another instructor", unterricht(Lehrer1, Thema1, at(18, 0), 90),
            unterricht(Lehrer2, Thema1, at(19, 0), 90), true },
        { "touching", zehnUhrDreissig, fahrstunde(Lehrer1, Ausbildung1, Fahrzeug1, at(11, 15)), false },
        { "four seconds of overlap", zehnUhrDreissig,
            fahrstunde(Lehrer1, Ausbildung1, Fahrzeug1, at(11, 14, 56)), false },
        { "nothing shared", zehnUhrDreissig, fahrstunde(Lehrer2, Ausbildung2, Fahrzeug2, at(10, 30)), false },
        { "another day", zehnUhrDreissig, nachDemTag, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Other(u"delete from PLANUNG"_s);
        auto first = openPlan();
        auto second = openPlan();
        take(*first, c.erster);
        TCustomPlanungItem *mine = take(*second, c.zweiter);
        ASSERT_EQ(save(*first), QString());

        EXPECT_EQ(save(*second), c.refused ? Doppelbelegung : QString());
        EXPECT_EQ(Value(u"select count(*) from PLANUNG"_s).toInt(), c.refused ? 1 : 2);
        if (!c.refused)
            continue;
        // the entry stays in the plan, unsaved; moved to a free time it is stored
        EXPECT_EQ(mine->ObjectState(), posCreate);
        EXPECT_EQ(second->PlanungItems()->Count(), 1);
        mine->SetStart(at(13, 0));
        EXPECT_EQ(save(*second), QString());
        EXPECT_EQ(Value(u"select count(*) from PLANUNG"_s), u"2"_s);
        EXPECT_EQ(Value(Overlaps), u"0"_s);
    }
}

// A moved entry is checked as a new one is; a save that frees a time and takes it in one go is
// no double booking, whatever the order in which its rows are written.
TEST_P(PlanungWorkstations, MovedEntriesAreCheckedAgainstTheDayAsTheSaveLeavesIt)
{
    auto first = openPlan();
    TCustomPlanungItem *acht = take(*first, fahrstunde(Lehrer1, Ausbildung1, Fahrzeug1, at(8, 0)));
    ASSERT_EQ(save(*first), QString());

    auto second = openPlan();
    ASSERT_EQ(second->PlanungItems()->Count(), 1);
    TCustomPlanungItem *moved = second->PlanungItems()->GetItems(0);
    take(*first, fahrstunde(Lehrer2, Ausbildung2, Fahrzeug2, at(10, 30)));
    ASSERT_EQ(save(*first), QString());
    moved->SetFahrlehrerOID(Lehrer2);
    moved->SetStart(at(10, 45));
    EXPECT_EQ(save(*second), Doppelbelegung);
    EXPECT_EQ(moved->ObjectState(), posUpdate);
    EXPECT_EQ(Value(u"select FAHRLEHRER_OID from PLANUNG where OID = :OID"_s, acht->OIDAsString()), Lehrer1);

    // the first workstation moves its 8:00 lesson to 9:00 and plans another at 8:00
    acht->SetStart(at(9, 0));
    take(*first, fahrstunde(Lehrer1, Ausbildung1, Fahrzeug1, at(8, 0)));
    EXPECT_EQ(save(*first), QString());
    EXPECT_EQ(Value(u"select count(*) from PLANUNG"_s), u"3"_s);
    EXPECT_EQ(Value(Overlaps), u"0"_s);
}

// The other workstation's save is still open when this one saves a lesson of the same instructor
// and vehicle at the same time (for another training, whose row no save locks): this save waits
// until the other's transaction ends and then refuses (the other committed) or stores (it rolled
// back). Twice over: the lock rows of the first round are gone with its saves, and the table of
// lock rows is empty after every round.
TEST_P(PlanungWorkstations, ASaveWaitsForTheOthersOpenSaveAndThenSeesWhatItStored)
{
    for (const bool lockRowsExist : { false, true }) {
        for (const bool otherCommits : { true, false }) {
            SCOPED_TRACE(lockRowsExist ? "lock rows exist" : "first save of the day");
            SCOPED_TRACE(otherCommits ? "the other commits" : "the other rolls back");
            Other(u"delete from PLANUNG"_s);
            auto mine = openPlan();
            auto theirs = openPlan();
            TCustomPlanungItem *myLesson
                = take(*mine, fahrstunde(Lehrer1, Ausbildung1, Fahrzeug1, at(10, 30)));
            TCustomPlanungItem *theirLesson
                = take(*theirs, fahrstunde(Lehrer1, Ausbildung2, Fahrzeug1, at(10, 30)));
            std::atomic<bool> written { false };
            std::atomic<bool> ended { false };
            QString theirMessage = u"-"_s;
            std::thread other = TestThread([&] {
                const auto announce = qScopeGuard([&] { written = true; });
                TVisitorBatch transaction; // held open past the save
                theirMessage = save(*theirs);
                written = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                ended = true; // the engine lets the waiting save go within the commit or roll-back
                if (otherCommits)
                    transaction.Commit();
            });
            while (!written)
                std::this_thread::yield();
            const QString message = save(*mine);
            EXPECT_TRUE(ended) << "the save did not wait for the other's transaction";
            other.join();
            EXPECT_EQ(theirMessage, QString());
            EXPECT_EQ(message, otherCommits ? Doppelbelegung : QString()) << message.toStdString();
            EXPECT_EQ(Value(u"select OID from PLANUNG"_s).trimmed(),
                (otherCommits ? theirLesson : myLesson)->OIDAsString().trimmed());
            EXPECT_EQ(Value(u"select count(*) from PLANUNG"_s), u"1"_s);
            EXPECT_EQ(Value(u"select count(*) from PLANUNGSSPERRE"_s), u"0"_s);
        }
    }
}

// Two workstations plan the same vehicle over and over at once, each into a plan that knows
// nothing stored: every save is stored or refused as a double booking, and no two stored lessons
// overlap.
TEST_P(PlanungWorkstations, SavesAtTheSameMomentNeverLeaveOverlappingLessons)
{
    constexpr int Rounds = 40;
    std::atomic<int> stored { 0 };
    std::atomic<int> refused { 0 };
    QStringList unexpected;
    std::mutex unexpectedMutex;
    auto workstation = [&](const QString &lehrer, const QString &ausbildung) {
        for (int i = 0; i < Rounds; ++i) {
            TCustomPlannerManager plan; // opened before anything was stored
            const TDateTime start = at(8, 0) + double(20 * i) / 1440.0;
            take(plan, fahrstunde(lehrer, ausbildung, Fahrzeug1, start));
            const QString message = save(plan);
            if (message.isEmpty())
                ++stored;
            else if (message == Doppelbelegung)
                ++refused;
            else {
                const std::lock_guard lock(unexpectedMutex);
                unexpected << message;
            }
        }
    };
    std::thread a = TestThread(workstation, Lehrer1, Ausbildung1);
    std::thread b = TestThread(workstation, Lehrer2, Ausbildung2);
    a.join();
    b.join();
    EXPECT_EQ(unexpected, QStringList());
    EXPECT_EQ(stored + refused, 2 * Rounds);
    EXPECT_GT(refused.load(), 0);
    EXPECT_EQ(Value(u"select count(*) from PLANUNG"_s).toInt(), stored.load());
    EXPECT_EQ(Value(Overlaps), u"0"_s);
    // each save removed its lock rows again: the table does not grow with the saves
    EXPECT_EQ(Value(u"select count(*) from PLANUNGSSPERRE"_s), u"0"_s);
}

// Two workstations save lessons of the same two trainings at the same moment, each on days,
// instructors and vehicles of its own (nothing to double-book), the trainings in opposite order
// in their lists: every save is stored, round after round.
TEST_P(PlanungWorkstations, SavesOfTheSameTwoTrainingsInOppositeOrderAreAllStored)
{
    constexpr int Rounds = 20;
    std::barrier together(2);
    QStringList messages;
    std::mutex messagesMutex;
    auto workstation = [&](const QString &lehrer, const QString &fahrzeug, const QStringList &ausbildungen,
                           int dayOffset) {
        for (int i = 0; i < Rounds; ++i) {
            TCustomPlannerManager plan;
            TDateTime start = at(8, 0);
            for (const QString &ausbildung : ausbildungen) {
                TEintrag e = fahrstunde(lehrer, ausbildung, fahrzeug, start);
                e.datum = Montag + 2 * i + dayOffset;
                take(plan, e);
                start += 1.0 / 24;
            }
            together.arrive_and_wait();
            if (const QString message = save(plan); !message.isEmpty()) {
                const std::lock_guard lock(messagesMutex);
                messages << message;
            }
        }
    };
    std::thread a = TestThread(workstation, Lehrer1, Fahrzeug1, QStringList { Ausbildung1, Ausbildung2 }, 0);
    std::thread b = TestThread(workstation, Lehrer2, Fahrzeug2, QStringList { Ausbildung2, Ausbildung1 }, 1);
    a.join();
    b.join();
    EXPECT_EQ(messages, QStringList());
    EXPECT_EQ(Value(u"select count(*) from PLANUNG"_s).toInt(), 2 * 2 * Rounds);
}

// The lock wait of a save: the hint at its start, the lock message at the bound of the option,
// for all the rows the save meets together (one clock per save, not one per statement).
// The times asserted are the bound's: at least the bound, and well below what a wrong wait
// would take, with room for the delays of a loaded machine.
class PlanungLockWait : public PlanungWorkstations
{
protected:
    static constexpr qint64 BoundMs = 4000;
    void SetUp() override
    {
        PlanungWorkstations::SetUp();
        TFbLockWait::SetLimitSeconds(BoundMs / 1000);
        FObserver = TFbLockWait::SetObserver([this](bool waiting) {
            const std::lock_guard lock(FMutex);
            FAnnounced.emplace_back(waiting, FClock.elapsed());
        });
    }
    void TearDown() override
    {
        TFbLockWait::SetObserver(FObserver);
        TFbLockWait::SetLimitSeconds(TFbLockWait::DefaultLimitSeconds);
        PlanungWorkstations::TearDown();
    }
    /// Saves a plan of one lesson of the first instructor, training and vehicle on Monday;
    /// gives its message and the milliseconds it took.
    std::pair<QString, qint64> saveTimed()
    {
        TCustomPlannerManager plan;
        take(plan, fahrstunde(Lehrer1, Ausbildung1, Fahrzeug1, at(14, 0)));
        FClock.start();
        const QString message = save(plan);
        return { message, FClock.elapsed() };
    }
    /// The announcements of the wait: whether it waits, and when (ms after the save began).
    std::vector<std::pair<bool, qint64>> Announced()
    {
        const std::lock_guard lock(FMutex);
        return FAnnounced;
    }

private:
    TFbLockWait::Observer FObserver;
    QElapsedTimer FClock;
    std::mutex FMutex;
    std::vector<std::pair<bool, qint64>> FAnnounced;
};

const QString LockMessage = EDatabaseLockConflict().Message();

// The other workstation's save of the instructor's day is still open: it has just inserted the
// day's lock row. This save waits for it as for any row held elsewhere and ends in the lock
// message, not the engine's duplicate key.
TEST_P(PlanungLockWait, ALockRowAnotherOpenSaveInsertedIsWaitedForWithinTheBound)
{
    std::atomic<bool> written { false };
    std::atomic<bool> done { false };
    std::thread other = TestThread([&] {
        const auto announce = qScopeGuard([&] { written = true; });
        TVisitorBatch transaction; // held open past this save, then rolled back
        TCustomPlannerManager theirs;
        take(theirs, fahrstunde(Lehrer1, Ausbildung2, Fahrzeug2, at(8, 0)));
        EXPECT_EQ(save(theirs), QString());
        written = true;
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    while (!written)
        std::this_thread::yield();
    const auto [message, ms] = saveTimed();
    done = true;
    other.join();
    EXPECT_EQ(message, LockMessage);
    EXPECT_GE(ms, BoundMs - 100);
    EXPECT_LT(ms, 2 * BoundMs); // gives up at the bound while the other is still open
    const auto announced = Announced();
    ASSERT_EQ(announced.size(), 2U);
    EXPECT_TRUE(announced[0].first);
    EXPECT_FALSE(announced[1].first);
    // the hint comes when the wait begins, not when it ends
    EXPECT_GE(announced[1].second - announced[0].second, BoundMs / 2);
    EXPECT_EQ(Value(u"select count(*) from PLANUNG"_s), u"0"_s);

    // the other has ended: the same plan is stored
    EXPECT_EQ(saveTimed().first, QString());
}

// Two rows held one after the other by two open transactions: the first is let go after 3.5 s,
// the second never. The save gives up when the option's 4 s are used up in all, not 4 s after
// the first row was let go.
TEST_P(PlanungLockWait, TheBoundHoldsForAllTheRowsOfOneSave)
{
    Other(u"insert into PLANUNGSSPERRE (OBJEKT_OID, DATUM) values (:OID, date '2026-12-14')"_s, Fahrzeug1);
    TFbTransaction first(OtherConnection());
    TFbTransaction second(OtherConnection());
    const struct
    {
        TFbTransaction &transaction;
        const char *sql;
        QString oid;
    } held[] = {
        { first, "insert into PLANUNGSSPERRE (OBJEKT_OID, DATUM) values (:OID, date '2026-12-14')", Lehrer1 },
        { second, "update PLANUNGSSPERRE set OBJEKT_OID = OBJEKT_OID where OBJEKT_OID = :OID", Fahrzeug1 },
    };
    for (const auto &h : held) {
        TFbQuery q(OtherConnection(), h.transaction);
        q.SetSQLText(QString::fromUtf8(h.sql));
        q.ParamAsString(u"OID"_s, h.oid);
        q.ExecSQL();
    }
    std::thread letGo = TestThread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(BoundMs - 500));
        first.Rollback();
    });
    const auto [message, ms] = saveTimed();
    letGo.join();
    second.Rollback();
    EXPECT_EQ(message, LockMessage);
    EXPECT_GE(ms, BoundMs - 100);
    EXPECT_LT(ms, BoundMs + (BoundMs - 500) / 2); // a bound per row would end after 7.5 s
    EXPECT_EQ(Value(u"select count(*) from PLANUNG"_s), u"0"_s);
}

INSTANTIATE_TWO_WORKSTATIONS(PlanungWorkstations);
INSTANTIATE_TWO_WORKSTATIONS(PlanungLockWait);

} // namespace
