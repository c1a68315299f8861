/*
 * Gives the list-screen tests a small vehicle class that really loads from and saves to a
 * database. Each visitor names in AcceptVisitor the class and object state it serves, and in Init
 * its SQL; the read visitors then copy a row into objects, the save visitors bind an object's
 * values as parameters. FahrzeugDatabase creates the tables and registers the visitors in SetUp,
 * which has to run before a vehicle is stored or read. InsertFahrt adds a referring row, which
 * makes the database reject the deletion of that vehicle.
 */
#include "TestFahrzeug.h"

#include "Platform/Persistence/tiPtnVisMgr.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto SqlReadList = "select OID, KENNZEICHEN, HERSTELLER, ERSTZULASSUNG from TESTFAHRZEUG";
constexpr auto SqlRead = "select KENNZEICHEN, HERSTELLER, ERSTZULASSUNG from TESTFAHRZEUG where OID = :OID";
constexpr auto SqlCreate = "insert into TESTFAHRZEUG (OID, KENNZEICHEN, HERSTELLER, ERSTZULASSUNG) "
                           "values (:OID, :KENNZEICHEN, :HERSTELLER, :ERSTZULASSUNG)";
constexpr auto SqlUpdate = "update TESTFAHRZEUG set KENNZEICHEN = :KENNZEICHEN, HERSTELLER = :HERSTELLER, "
                           "ERSTZULASSUNG = :ERSTZULASSUNG where OID = :OID";
constexpr auto SqlDelete = "delete from TESTFAHRZEUG where OID = :OID";

void mapFields(TTestFahrzeug &f, const TFbQuery &q)
{
    f.SetKennzeichen(q.FieldAsString(u"KENNZEICHEN"_s));
    f.SetHersteller(q.FieldAsString(u"HERSTELLER"_s));
    f.SetErstzulassung(q.FieldAsDateTime(u"ERSTZULASSUNG"_s));
}

// Serves insert and update alike, because both statements name the same four parameters; a new
// column has to be added to both statements, here and in mapFields.
void setFields(TFbQuery &q, const TTestFahrzeug &f)
{
    q.ParamAsString(u"OID"_s, f.OIDAsString());
    q.ParamAsString(u"KENNZEICHEN"_s, f.Kennzeichen());
    q.ParamAsString(u"HERSTELLER"_s, f.Hersteller());
    q.ParamAsDateTime(u"ERSTZULASSUNG"_s, f.Erstzulassung());
}

class TVisTestFahrzeug_ReadList : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TTestFahrzeugList>(posEmpty); }
    void Init() override { SetSQL(SqlReadList); }
    void MapRowToObject() override
    {
        auto *f = new TTestFahrzeug;
        f->SetOIDAsString(Query().FieldAsString(u"OID"_s));
        mapFields(*f, Query());
        // Comes after the setters: each one that changes a value calls SetDirty(true), and a row
        // just loaded must not count as changed.
        f->SetObjectState(posClean);
        Visited<TTestFahrzeugList>().Add(f);
    }
};

class TVisTestFahrzeug_Read : public TVisOwnedQrySelect
{
public:
    // Accepts posPK beside posEmpty, so an object that has its key but not yet its fields is
    // loaded too.
    bool AcceptVisitor() override { return VisitedIs<TTestFahrzeug>(posEmpty, posPK); }
    void Init() override { SetSQL(SqlRead); }
    void SetupParams() override { Query().ParamAsString(u"OID"_s, Visited<TTestFahrzeug>().OIDAsString()); }
    void MapRowToObject() override { mapFields(Visited<TTestFahrzeug>(), Query()); }
};

class TVisTestFahrzeug_Create : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override { return VisitedIs<TTestFahrzeug>(posCreate); }
    void Init() override { SetSQL(SqlCreate); }
    void SetupParams() override { setFields(Query(), Visited<TTestFahrzeug>()); }
};

class TVisTestFahrzeug_Update : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override { return VisitedIs<TTestFahrzeug>(posUpdate); }
    void Init() override { SetSQL(SqlUpdate); }
    void SetupParams() override { setFields(Query(), Visited<TTestFahrzeug>()); }
};

class TVisTestFahrzeug_Delete : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override { return VisitedIs<TTestFahrzeug>(posDelete); }
    void Init() override { SetSQL(SqlDelete); }
    void SetupParams() override { Query().ParamAsString(u"OID"_s, Visited<TTestFahrzeug>().OIDAsString()); }
};

void registerOnce()
{
    // SetUp runs before each test, but this flag lives as long as the process, so the visitors are
    // registered once however many tests use the fixture.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterReadVisitor<TTestFahrzeugList, TVisTestFahrzeug_ReadList>();
    RegisterReadVisitor<TTestFahrzeug, TVisTestFahrzeug_Read>();
    RegisterSaveVisitor<TTestFahrzeug, TVisTestFahrzeug_Create>();
    RegisterSaveVisitor<TTestFahrzeug, TVisTestFahrzeug_Update>();
    RegisterSaveVisitor<TTestFahrzeug, TVisTestFahrzeug_Delete>();
}

} // namespace

void FahrzeugDatabase::SetUp()
{
    DatabaseFixture::SetUp();
    registerOnce();
    Exec(u"create table TESTFAHRZEUG (OID char(16) not null primary key, KENNZEICHEN varchar(12), "
         "HERSTELLER varchar(30), ERSTZULASSUNG timestamp)"_s);
    // Created second, because its foreign key refers to TESTFAHRZEUG.
    Exec(u"create table TESTFAHRT (OID char(16) not null primary key, "
         "FAHRZEUG_OID char(16) not null references TESTFAHRZEUG (OID))"_s);
}

QString FahrzeugDatabase::InsertFahrzeug(
    const QString &kennzeichen, const QString &hersteller, TDateTime zulassung)
{
    TTestFahrzeug f;
    f.SetKennzeichen(kennzeichen);
    f.SetHersteller(hersteller);
    f.SetErstzulassung(zulassung);
    f.Save();
    return f.OIDAsString();
}

void FahrzeugDatabase::InsertFahrt(const QString &fahrzeugOID)
{
    // Counts on across tests. "FAHRT" and eleven digits fill the 16 characters of the key: the
    // first trip is FAHRT00000000001.
    static int n = 0;
    Exec(u"insert into TESTFAHRT (OID, FAHRZEUG_OID) values (:P1, :P2)"_s,
        { u"FAHRT%1"_s.arg(++n, 11, 10, QChar(u'0')), fahrzeugOID });
}
