/*
 * Runs small test visitors through the visitor manager against a real PERSON table and checks what
 * reaches the database and which state the objects end in. Visitors are registered under a group
 * or as the read or save visitors of a class; a run offers the object to those of its group in the
 * order of registration, and the object's state decides which of them acts. A run is one
 * transaction: on an error its writes are rolled back and the object keeps its state. Registration
 * lasts for the process, while the table and the run counter are set up anew for each test.
 */
#include "DatabaseFixture.h"

#include "Core/u_Utilities.h"
#include "Models/u_CustomObjects.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Persistence/tiPtnVisMgr.h"

using namespace Qt::StringLiterals;

class TTestPerson : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TTestPerson(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }
    // Reading goes through FName, not SetName, when a row is mapped: SetName marks the object
    // dirty, which turns an empty one to posCreate and a clean one to posUpdate.
    const QString &Name() const { return FName; }
    void SetName(const QString &v)
    {
        FName = v;
        SetDirty(true);
    }
    QString FName;
};

class TTestPersonList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    using TCustomDBObjectList::TCustomDBObjectList;
    // Negative turns the failure off.
    int FailAfter = -1; // the reader raises after this many rows
};

class TTestOther : public TCustomDBObject
{
    Q_OBJECT
public:
    using TCustomDBObject::TCustomDBObject;
};

namespace {

int executed = 0; // runs of TVisCounter

class TVisTestPerson_Read : public TVisOwnedQrySelect
{
public:
    // Only objects not yet loaded are read, so a changed or clean one is never overwritten from
    // the database by this visitor.
    bool AcceptVisitor() override { return VisitedIs<TTestPerson>(posEmpty, posPK); }
    void Init() override { SetSQL("select NAME from PERSON where OID = :OID"); }
    void SetupParams() override { Query().ParamAsString(u"OID"_s, Visited()->OID().AsString()); }
    void MapRowToObject() override { Visited<TTestPerson>().FName = Query().FieldAsString(u"NAME"_s); }
};

class TVisTestPerson_Create : public TVisOwnedQryUpdate
{
public:
    // The three save visitors accept one state each, and the states differ, so a save runs at most
    // one of their statements for an object and none for a clean one.
    bool AcceptVisitor() override { return VisitedIs<TTestPerson>(posCreate); }
    void Init() override { SetSQL("insert into PERSON (OID, NAME) values (:OID, :NAME)"); }
    void SetupParams() override
    {
        Query().ParamAsString(u"OID"_s, Visited()->OID().AsString());
        Query().ParamAsString(u"NAME"_s, Visited<TTestPerson>().Name());
    }
};

class TVisTestPerson_Update : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override { return VisitedIs<TTestPerson>(posUpdate); }
    void Init() override { SetSQL("update PERSON set NAME = :NAME where OID = :OID"); }
    void SetupParams() override
    {
        Query().ParamAsString(u"OID"_s, Visited()->OID().AsString());
        Query().ParamAsString(u"NAME"_s, Visited<TTestPerson>().Name());
    }
};

class TVisTestPerson_Delete : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override { return VisitedIs<TTestPerson>(posDelete); }
    void Init() override { SetSQL("delete from PERSON where OID = :OID"); }
    void SetupParams() override { Query().ParamAsString(u"OID"_s, Visited()->OID().AsString()); }
};

class TVisTestPersonList_Read : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TTestPersonList>(posEmpty); }
    // The order by NAME fixes the positions that the list test relies on.
    void Init() override { SetSQL("select OID, NAME from PERSON order by NAME"); }
    void MapRowToObject() override
    {
        auto &list = Visited<TTestPersonList>();
        // Checked before the row is added: with FailAfter = 2, two rows are in the list when the
        // third raises.
        if (list.FailAfter >= 0 && list.Count() >= list.FailAfter)
            throw EDatabaseError(u"Lesefehler"_s);
        auto *p = new TTestPerson;
        p->OID().SetAsString(Query().FieldAsString(u"OID"_s));
        p->FName = Query().FieldAsString(u"NAME"_s);
        // A row just read matches the database; as posClean it is neither saved nor read again by
        // EnsureRead.
        p->SetObjectState(posClean);
        list.Add(p);
    }
};

class TVisCounter : public TVisitorAbs
{
public:
    bool AcceptVisitor() override { return Visited() != nullptr; }
    void Execute(TPerObjAbs *visited) override
    {
        // The base call comes first because AcceptVisitor looks at Visited().
        TVisitorAbs::Execute(visited);
        if (AcceptVisitor())
            ++executed;
    }
};

// Fails in the database, since no test creates the table GIBTESNICHT. It does not look at the
// state of the object itself.
class TVisFailing : public TVisOwnedQryUpdate
{
public:
    void Init() override { SetSQL("insert into GIBTESNICHT (X) values (1)"); }
};

class TVisStopper : public TVisOwnedQryUpdate
{
public:
    void Init() override { SetSQL("insert into PERSON (OID, NAME) values ('STOP000000000000', 'Stopp')"); }
    // The statement has no parameters to fill; this hook only clears the flag, and the visitor's
    // own insert is still executed afterwards.
    void SetupParams() override { SetContinueVisiting(false); }
};

// Takes a row lock while it writes, out of the run's order of locks: a programming error.
class TVisLocksWhileWriting : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override { return VisitedIs<TTestPerson>(posCreate); }
    void Init() override { SetSQL("insert into PERSON (OID, NAME) values (:OID, :NAME)"); }
    void SetupParams() override
    {
        // The lock request comes before the parameters are filled, so the refusal stops the
        // visitor before its insert is executed.
        LockRow({ u"PERSON"_s, u"0000000000000001"_s, {}, {}, {} });
        Query().ParamAsString(u"OID"_s, Visited()->OID().AsString());
        Query().ParamAsString(u"NAME"_s, Visited<TTestPerson>().Name());
    }
};

// Registrations add up and stay for the whole process. A second pass would put each visitor into
// its group twice, and TVisCounter would then count 2 for one run.
void registerOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterReadVisitor<TTestPerson, TVisTestPerson_Read>();
    RegisterSaveVisitor<TTestPerson, TVisTestPerson_Create>();
    RegisterSaveVisitor<TTestPerson, TVisTestPerson_Update>();
    RegisterSaveVisitor<TTestPerson, TVisTestPerson_Delete>();
    RegisterReadVisitor<TTestPersonList, TVisTestPersonList_Read>();
    // Registered in lower case on purpose: the tests call the group in mixed case too.
    RegisterVisitor<TVisCounter>(u"gruppe_klein"_s);
    // Order matters from here on. In ZWEI_FEHLER_HINTEN the insert succeeds before the failure, so
    // there is something to roll back; in ZWEI_FEHLER_VORN the failure comes first, so the counter
    // must not run.
    RegisterVisitor<TVisTestPerson_Create>(u"ZWEI_FEHLER_HINTEN"_s);
    RegisterVisitor<TVisFailing>(u"ZWEI_FEHLER_HINTEN"_s);
    RegisterVisitor<TVisFailing>(u"ZWEI_FEHLER_VORN"_s);
    RegisterVisitor<TVisCounter>(u"ZWEI_FEHLER_VORN"_s);
    RegisterVisitor<TVisStopper>(u"STOPP"_s);
    RegisterVisitor<TVisCounter>(u"STOPP"_s);
    RegisterVisitor<TVisLocksWhileWriting>(u"SPERRT_BEIM_SCHREIBEN"_s);
}

} // namespace

class VisMgrTest : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, as Exec needs its database.
        DatabaseFixture::SetUp();
        registerOnce();
        Exec(u"create table PERSON (OID char(16) not null primary key, NAME varchar(30))"_s);
        executed = 0;
    }
    TtiVisMgr &Mgr() { return gTIPerMgr().VisMgr(); }
    // Writes the row through the save visitors and returns the generated OID; the object itself is
    // gone afterwards, so that a test can load the row into a fresh one.
    QString InsertPerson(const QString &name)
    {
        TTestPerson p;
        p.SetName(name);
        p.Save();
        return p.OIDAsString();
    }
};

TEST_F(VisMgrTest, SaveInsertsUpdatesAndDeletesByState)
{
    TTestPerson p;
    p.SetName(u"Öztürk"_s);
    EXPECT_EQ(p.ObjectState(), posCreate);
    p.Save();
    EXPECT_EQ(p.ObjectState(), posClean);
    EXPECT_TRUE(IsValidOID(p.OIDAsString()));
    EXPECT_EQ(Scalar(u"select NAME from PERSON where OID = :OID"_s, p.OIDAsString()), u"Öztürk"_s);

    p.SetName(u"Weiß"_s);
    EXPECT_EQ(p.ObjectState(), posUpdate);
    p.Save();
    TTestPerson read;
    // A second object with only the key set shows that the name comes from the table and not from
    // p.
    read.SetOIDAsString(p.OIDAsString());
    read.Read();
    EXPECT_EQ(read.Name(), u"Weiß"_s);
    EXPECT_EQ(read.ObjectState(), posClean);

    // Deleting is a state as well: the row stays until Save runs the delete visitor, and the
    // object then ends as posDeleted, not posClean.
    p.SetDeleted(true);
    p.Save();
    EXPECT_EQ(p.ObjectState(), posDeleted);
    EXPECT_EQ(Count(u"PERSON"_s), 0);
}

TEST_F(VisMgrTest, GroupNamesIgnoreCaseAndUnknownGroupsDoNothing)
{
    TTestPerson p;
    EXPECT_EQ(Mgr().Execute(u"Gruppe_KLEIN"_s, &p), QString());
    EXPECT_EQ(executed, 1);
    TTestPerson q;
    // An unknown group returns the same empty text as a successful run, so a caller cannot tell a
    // misspelt name from success by the result.
    EXPECT_EQ(Mgr().Execute(u"GIBT_ES_NICHT"_s, &q), QString());
    EXPECT_EQ(q.ObjectState(), posEmpty);
}

TEST_F(VisMgrTest, FailingVisitorRollsBackTheWholeRunAndKeepsStates)
{
    TTestPerson p;
    p.SetName(u"Neu"_s);
    // Execute reports a failure as its return value, with a framed call stack, and does not raise;
    // Save and Read are the ones that raise.
    const QString error = Mgr().Execute(u"zwei_fehler_hinten"_s, &p);
    EXPECT_TRUE(error.startsWith(u"* * * Message * * *\n"_s)) << error.toStdString();
    EXPECT_TRUE(error.contains(u"GIBTESNICHT"_s));
    EXPECT_TRUE(error.contains(u"TtiVisMgr.ProcessVisitors"_s));
    EXPECT_TRUE(error.endsWith(u"* * * End Call Stack * * *"_s));
    EXPECT_EQ(Count(u"PERSON"_s), 0); // the insert of the first visitor is gone
    EXPECT_EQ(p.ObjectState(), posCreate);

    // The same object can be used again because the failed run left it at posCreate.
    EXPECT_FALSE(Mgr().Execute(u"ZWEI_FEHLER_VORN"_s, &p).isEmpty());
    EXPECT_EQ(executed, 0); // the second visitor never ran
}

TEST_F(VisMgrTest, FailedSaveAndReadRaiseWithThePlainMessage)
{
    TTestPerson p;
    // 31 characters for a varchar(30): the database refuses the insert, so the error arises in the
    // create visitor.
    p.SetName(QString(31, u'X')); // longer than the column
    try {
        p.Save();
        FAIL() << "no error";
    } catch (const EVisitorError &e) {
        EXPECT_TRUE(e.Message().startsWith(u"Datenbankfehler"_s));
        EXPECT_FALSE(e.Message().contains(u"* * *"_s));
        EXPECT_TRUE(e.FormattedText().contains(u"TVisTestPerson_Create.Execute"_s));
    }
    EXPECT_EQ(p.ObjectState(), posCreate);
    EXPECT_EQ(Count(u"PERSON"_s), 0);
}

// A row lock is asked for before the run writes (RequestRowLocks), so that every save takes its
// rows in one order; one taken while writing is refused, and the run writes nothing.
TEST_F(VisMgrTest, ALockTakenWhileWritingIsRefusedAsAProgrammingError)
{
    TTestPerson p;
    p.SetName(u"Neu"_s);
    const QString error = Mgr().Execute(u"SPERRT_BEIM_SCHREIBEN"_s, &p);
    EXPECT_TRUE(error.contains(
        u"TVisLocksWhileWriting locks the row 0000000000000001 of PERSON outside its request phase"_s))
        << error.toStdString();
    EXPECT_EQ(Count(u"PERSON"_s), 0);
    EXPECT_EQ(p.ObjectState(), posCreate);
}

TEST_F(VisMgrTest, CleanObjectsAreNotWritten)
{
    const QString oid = InsertPerson(u"Alt"_s);
    TTestPerson p;
    p.SetOIDAsString(oid);
    // Set past SetName, which would mark the object dirty; the name now differs from the row while
    // the state says there is nothing to write.
    p.FName = u"Geändert ohne Zustand"_s;
    p.SetObjectState(posClean);
    p.Save();
    EXPECT_EQ(p.ObjectState(), posClean);
    EXPECT_EQ(Scalar(u"select NAME from PERSON"_s), u"Alt"_s);
}

TEST_F(VisMgrTest, ClearedContinueFlagStopsLaterVisitorsButCommits)
{
    TTestPerson p;
    EXPECT_EQ(Mgr().Execute(u"STOPP"_s, &p), QString());
    // The stopper was registered before the counter, so clearing the flag keeps the counter from
    // running. This is no error: the row written so far is committed.
    EXPECT_EQ(executed, 0);
    EXPECT_EQ(Scalar(u"select NAME from PERSON"_s), u"Stopp"_s);
}

TEST_F(VisMgrTest, BusyCursorIsBalancedAfterFailureAsAfterSuccess)
{
    int depth = 0, maxDepth = 0;
    // The first hook is called on entering the busy state, the second on leaving it. Depth 0 after
    // each run shows that they pair up, also when a visitor raises.
    gTIPerMgr().SetBusyHooks([&] { maxDepth = std::max(maxDepth, ++depth); }, [&] { --depth; });
    TTestPerson p;
    p.SetName(u"X"_s);
    EXPECT_FALSE(Mgr().Execute(u"ZWEI_FEHLER_HINTEN"_s, &p).isEmpty());
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(Mgr().Execute(u"gruppe_klein"_s, &p), QString());
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(maxDepth, 1);
    // The hooks refer to local variables of this test but are kept by the global manager, so they
    // must be removed before the test returns.
    gTIPerMgr().SetBusyHooks({}, {});
}

TEST_F(VisMgrTest, ListReadFailingHalfwayLeavesNoRowsBehind)
{
    for (const char16_t *n : { u"Anna", u"Bert", u"Carl" })
        InsertPerson(QString::fromUtf16(n));
    TTestPersonList list;
    // Anna and Bert are added, then Carl's row raises; the two must be taken out again, or a later
    // read would add them twice.
    list.FailAfter = 2;
    EXPECT_THROW(list.Read(), EDatabaseError);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ObjectState(), posEmpty);
    list.FailAfter = -1;
    // Works only because the failed read put the list back to posEmpty: the list's read visitor
    // accepts no other state.
    EnsureRead(&list);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.ItemAs<TTestPerson>(1)->Name(), u"Bert"_s);
    EXPECT_EQ(list.ObjectState(), posClean);

    // Clear also resets the state, so that the next EnsureRead fetches the rows again.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ObjectState(), posEmpty);
    EnsureRead(&list);
    EXPECT_EQ(list.Count(), 3);
}

TEST_F(VisMgrTest, EnsureReadReadsOnlyEmptyAndKeyOnlyObjects)
{
    const QString oid = InsertPerson(u"Gelesen"_s);
    const struct
    {
        const char *name;
        TPerObjectState state;
        bool reads;
    } cases[] = {
        { "empty", posEmpty, true },
        { "key only", posPK, true },
        { "clean", posClean, false },
        { "create", posCreate, false },
        { "update", posUpdate, false },
        { "delete", posDelete, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TTestPerson p;
        p.SetOIDAsString(oid);
        // Set after the OID, so that EnsureRead sees exactly the state of the case.
        p.SetObjectState(c.state);
        EnsureRead(&p);
        EXPECT_EQ(p.Name(), c.reads ? u"Gelesen"_s : QString());
    }
    // A null object is allowed and does nothing.
    EnsureRead(nullptr);
}

TEST_F(VisMgrTest, ListSaveUsesTheFirstItemsClass)
{
    TTestPersonList empty;
    empty.Save(); // no item class: no group runs
    EXPECT_EQ(empty.GetItemClass(), nullptr);

    TTestPersonList list;
    auto *a = new TTestPerson;
    a->SetName(u"Erste"_s);
    list.Add(a);
    // A second item of another class, dirty like the first. The group of TTestPerson is run for
    // the list, and its visitors turn this item down by class, so it stays unsaved without an
    // error.
    auto *other = new TTestOther;
    other->SetDirty(true);
    list.Add(other);
    list.Save();
    EXPECT_EQ(Count(u"PERSON"_s), 1);
    EXPECT_EQ(a->ObjectState(), posClean);
    EXPECT_EQ(other->ObjectState(), posCreate); // no visitor of its own class ran
    EXPECT_EQ(a->Owner(), &list);
}

TEST_F(VisMgrTest, TableVersionFollowsTheChangeCounter)
{
    // Only the version name matters here; the list itself is never read.
    class Reports : public TCustomDBObjectList
    {
    public:
        QString Name;
        QString GetVersionName() const override { return Name; }
    } list;
    // Two results to keep apart: −1 means the list has no version name, 0 that no change of the
    // named table has been counted.
    EXPECT_EQ(list.GetTableVersion(), -1); // no name: no database access
    list.Name = u"bericht"_s;
    const int before = list.GetTableVersion();
    EXPECT_GE(before, 0);
    Exec(u"insert into BERICHT (OID, BERICHT_VERSION) values ('DEF0000000017300', 3)"_s);
    // The counter moves on by one from its former value; the 3 written to BERICHT_VERSION plays no
    // part. The name was given in lower case and still finds the steps of BERICHT.
    EXPECT_EQ(list.GetTableVersion(), before + 1); // one step, in the commit
    list.Name = u"GIBTESNICHT"_s;
    EXPECT_EQ(list.GetTableVersion(), 0); // a table nobody wrote has made no step
}

#include "VisMgrTest.moc"
