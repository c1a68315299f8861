/*
 * Checks the data module that holds the program's cached object lists and the datasets laid over
 * them. The first tests work in memory on small list classes declared here; the later ones run on
 * a real database from DatabaseFixture. Rows are written with Exec or saved objects, the module
 * loads or looks up, and the assertions compare lists, datasets, message texts and object
 * identity. A list's state carries much of the logic: posEmpty is a closed list, posClean one that
 * has been read, and finders read an unread list before they answer. Accounting settings, the
 * termination handler and the message presenter are shared by the whole process, so scope objects
 * put them back or take them away after use.
 */
#include "DataModules/dm_DataBase.h"

#include "Core/u_DatabasePath.h"
#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_Report.h"
#include "DataModules/dm_ReportData.h"
#include "Database/u_Schema.h"
#include "DatabaseFixture.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_BuchungskreisBOM.h"
#include "Models/u_DynamicLookupsBOM.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrprueferBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_KontoBOM.h"
#include "Models/u_LkpPostleitzahlBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_MwStSatzBOM.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Models/u_Preis_ZusatzkostenBOM.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QComboBox>
#include <QPointer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// An object whose caption follows from its OID alone, so the caption look-ups can be checked
// without a table behind them: OID A000000000000001 gives "Eintrag A000000000000001". Q_OBJECT in
// a source file needs the moc include at the end of this file.
class TModulTestItem : public TCustomDBObject
{
    Q_OBJECT
public:
    using TCustomDBObject::TCustomDBObject;
    QString Caption() const override { return u"Eintrag "_s + OIDAsString(); }
};

// The class name is part of the test: the module is asked for the list both by this type and by
// the string "TModulTestList", so a rename must change the strings below too.
class TModulTestList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    using TCustomDBObjectList::TCustomDBObjectList;
};

// A type of its own rather than a second TModulTestList, because Cached finds a list by its type.
// It goes into the other group, which shows that the two close calls do not touch each other's
// lists.
class TModulTestLookupList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    using TCustomDBObjectList::TCustomDBObjectList;
};

// Follows one cached list from registration through look-ups by type, name and OID to its closing.
// There is no database fixture, so contents and states are set by hand.
TEST(DataBaseModule, CachedListsPlugInAndAreFoundByOID)
{
    TdmDataBase::RegisterCachedList<TModulTestList>();
    // Without an argument, as in the line above, a list belongs to the master data that
    // CloseStammdaten empties; this group is emptied by CloseDynamicLookups instead.
    TdmDataBase::RegisterCachedList<TModulTestLookupList>(TCachedListGroup::DynamicLookup);
    TdmDataBase dm;
    EXPECT_EQ(TdmDataBase::Instance(), &dm);
    auto *list = dm.Cached<TModulTestList>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(dm.CachedList(u"TModulTestList"_s), list);
    // Handed over to the list, which frees its objects; the test therefore never deletes it.
    auto *item = new TModulTestItem;
    item->SetOIDAsString(u"A000000000000001"_s);
    list->Add(item);
    // Gives the list the state that a finished read leaves behind. Finders read an unread list
    // first, and here there is nothing to read from.
    list->SetObjectState(posClean);
    dm.Cached<TModulTestLookupList>()->Add(new TModulTestItem);

    EXPECT_EQ(dm.FindCached(&TModulTestList::staticMetaObject, u"A000000000000001"_s), item);
    // An OID of sixteen blanks stands for no object and gives nullptr, just as an OID that no
    // object has.
    EXPECT_EQ(dm.FindCached(u"TModulTestList"_s, QString(16, u' ')), nullptr);
    EXPECT_EQ(dm.FindCached(u"TModulTestList"_s, u"B000000000000001"_s), nullptr);
    EXPECT_EQ(dm.CachedCaption(u"TModulTestList"_s, u"A000000000000001"_s), u"Eintrag A000000000000001"_s);
    // A caption is only shown, so an unknown OID gives an empty string and no error.
    EXPECT_EQ(dm.CachedCaption(u"TModulTestList"_s, u"B000000000000001"_s), QString());
    EXPECT_EQ(dm.CachedList(u"TGibtEsNicht"_s), nullptr);

    dm.CloseStammdaten(); // master lists only
    EXPECT_EQ(list->Count(), 0);
    // The state has to go back as well: an emptied list left at posClean would pass for one that
    // was read and found no rows.
    EXPECT_EQ(list->ObjectState(), posEmpty);
    EXPECT_EQ(dm.FindCached(&TModulTestList::staticMetaObject, u"A000000000000001"_s), nullptr);
    EXPECT_EQ(dm.Cached<TModulTestLookupList>()->Count(), 1);
    dm.CloseDynamicLookups();
    EXPECT_EQ(dm.Cached<TModulTestLookupList>()->Count(), 0);
}

// The static lookups have their contents as soon as the module is constructed; nothing is loaded
// or opened first.
TEST(DataBaseModule, StaticLookupsAreFilled)
{
    TdmDataBase dm;
    EXPECT_EQ(dm.LkpPraxisFahrtart().Count(), 6);
    EXPECT_EQ(dm.LkpKontotyp().Count(), 4);
    QString name;
    // The key is stored as "N", see the Locate in StaticLookupsOpenWithKeyAndName, so finding it
    // by "n" shows that the look-up ignores case.
    dm.GetPraxisFahrtartName(u"n"_s, name);
    EXPECT_EQ(name, u"Nachtfahrt"_s);
    // Filled beforehand to show what an unknown key does: the variable keeps its value.
    // GetKontoCaption and GetFahrschuleOrt behave differently and empty theirs.
    QString shortName = u"x"_s;
    dm.GetPraxisFahrtartShortName(u"Q"_s, shortName);
    EXPECT_EQ(shortName, u"x"_s);
}

// --- the list dataset under the lookups ------------------------------------------------------

TEST(ListDataSet, RecordsFollowTheListAndItsObjects)
{
    TtiDataSet dataSet;
    // Set before the failing Open because the error message quotes the object name.
    dataSet.setObjectName(u"tblTest"_s);
    try {
        dataSet.Open();
        FAIL() << "opened without a list";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), u"Der Datenmenge \"tblTest\" ist keine Objektliste zugewiesen."_s);
    }
    // A failed Open must not leave the dataset half open.
    EXPECT_FALSE(dataSet.Active());

    TModulTestList list;
    for (const char *oid : { "A000000000000001", "A000000000000002", "A000000000000003" }) {
        auto *item = new TModulTestItem;
        item->SetOIDAsString(QString::fromLatin1(oid));
        list.Add(item);
    }
    // Still the list's second item but no longer a record, so list index and record number part
    // from here on: the object ending in 003 is Items(2) in the list and record 1 in the dataset.
    list.Items(1)->SetObjectState(posDelete);
    dataSet.SetObjectList(&list);
    // Supplies the Caption field read below. Buchtext is not among these fields, and asking for it
    // raises an error instead of giving an empty value.
    TdmDataBase::AddLookupFieldDefs(dataSet);
    int changes = 0;
    // Connected after the list and the fields are set, so the counter sees only what Open emits:
    // one signal for the whole opening, not one per record.
    QObject::connect(&dataSet, &TtiDataSet::DataChanged, [&changes] { ++changes; });
    dataSet.Open();
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(dataSet.RecordCount(), 2); // the object marked deleted is no record
    EXPECT_EQ(dataSet.FieldValue(u"Caption"_s).toString(), u"Eintrag A000000000000001"_s);
    EXPECT_THROW(dataSet.FieldValue(u"Buchtext"_s), EDatabaseError);
    // An object marked deleted cannot be located either, although it is still in the list.
    EXPECT_FALSE(dataSet.Locate(u"OIDAsString"_s, u"A000000000000002"_s));

    // Objects that their list frees leave the records at once.
    ASSERT_TRUE(dataSet.Locate(u"OIDAsString"_s, u"A000000000000003"_s));
    // Index 2 because the object marked deleted still counts in the list. The Locate before made
    // this object the current record, number 1 of 0 and 1; when it goes, the cursor falls back to
    // record 0, the one that is left.
    list.Remove(list.Items(2));
    EXPECT_EQ(dataSet.RecordCount(), 1);
    EXPECT_EQ(dataSet.RecNo(), 0);
    list.Clear();
    EXPECT_EQ(dataSet.RecordCount(), 0);
    EXPECT_EQ(dataSet.CurrentObject(), nullptr);
    // With no current record a known field gives an invalid QVariant. That differs from an unknown
    // field, which raises.
    EXPECT_EQ(dataSet.FieldValue(u"Caption"_s), QVariant());

    dataSet.Close();
    TdmDataBase::RefreshDataSetIfActive(&dataSet); // closed: stays closed
    EXPECT_FALSE(dataSet.Active());
    // A null pointer is accepted and nothing happens, so callers need no check of their own.
    TdmDataBase::RefreshDataSetIfActive(nullptr);
}

// --- the steps of the main window's first show, on a real database -----------------------------

namespace {

// Keeps the order in which the fields were defined; comparisons with the result therefore check
// the order as well as the names.
QStringList fieldNames(const TtiDataSet &dataSet)
{
    QStringList names;
    for (const TFieldDef &def : dataSet.FieldDefs())
        names << def.Name;
    return names;
}

/// Answers every message with OK and records the terminations instead of ending the process.
struct VersionCheckProbe
{
    // Notes the connection's state at the moment the message appears, since it could not be told
    // afterwards. The handler captures this, so a probe must not be copied or moved.
    ScopedMessagePresenter Presenter { [this](const MessageRequest &) {
        ConnectedWhenShown = gTIPerMgr().Connected();
        return mrOk;
    } };
    // A counter rather than a flag, so that a program ended twice for one message would be
    // noticed.
    int Terminations = 0;
    bool ConnectedWhenShown = false;
    VersionCheckProbe()
    {
        TdmDataBase::SetTerminationHandler([this] { ++Terminations; });
    }
    // The handler holds a pointer to this probe; left in place, it would write into a destroyed
    // object at the next termination.
    ~VersionCheckProbe() { TdmDataBase::SetTerminationHandler({}); }
};

/// Sets accounting settings for one test and puts the former values back.
struct BuchhaltungSettingsScope
{
    // A reference to the live settings, not a copy. It must stay the first member, because the two
    // saved values below are initialised from it in the order of declaration.
    TBuchhaltungSettings &Settings = *GetOptions().Buchhaltung();
    const QString MwSt = Settings.MwStSatzValues();
    const QString Kreise = Settings.BuchungskreisValues();
    // Runs also when an ASSERT leaves the test early or an exception passes through, so changed
    // settings do not reach the next test.
    ~BuchhaltungSettingsScope()
    {
        Settings.SetMwStSatzValues(MwSt);
        Settings.SetBuchungskreisValues(Kreise);
    }
};

} // namespace

// Adds nothing to DatabaseFixture; it gives the tests on a real database a suite name of their
// own.
class DataBaseModuleDb : public DatabaseFixture
{
};

// A fresh database must pass without a message. After that the stored version is spoilt in four
// ways, each of which must give one error message with the fitting text and one termination.
TEST_F(DataBaseModuleDb, VersionCheckAcceptsOnlyTheSchemaVersion)
{
    TdmDataBase dm;
    {
        // The block ends this probe before the loop creates its own, since presenter and
        // termination handler are meant for one probe at a time.
        VersionCheckProbe probe;
        EXPECT_TRUE(dm.CheckDBVersion());
        EXPECT_TRUE(probe.Presenter.Requests().isEmpty());
        EXPECT_EQ(probe.Terminations, 0);
    }
    const QString message = QString::fromUtf8(WrongDBVersionMessage);
    // Expected texts are built by cutting the general message after this line and putting the
    // reason in between: first line, reason, rest. If the version cannot be read at all, the
    // general message appears unchanged.
    const QString firstLine = u"Die Datenbank ist mit dieser Version des Programms nicht lauffähig.\n"_s;
    // The order of the cases matters because they share one database and nothing is undone: both
    // updates need the row that the third case deletes, and that delete needs the table that the
    // fourth case drops.
    const struct
    {
        const char *name;
        QString sql;
        QVariantList params;
        QString text;
    } cases[] = {
        { "an earlier version", u"update DBEXTRA set DB_TABELLEN_VERSION = :V"_s, { SchemaVersion - 1 },
            firstLine
                + u"Sie stammt von einer früheren Version von Lenzora (Datenbankversion %1, dieses Programm: "
                  u"%2) "
                  "und muss erst mit lenzora-setup ergänzt werden.\n"_s.arg(SchemaVersion - 1)
                      .arg(SchemaVersion)
                + message.mid(firstLine.size()) },
        { "a later version", u"update DBEXTRA set DB_TABELLEN_VERSION = :V"_s, { 99 },
            firstLine
                + u"Sie stammt von einer neueren Version von Lenzora (Datenbankversion 99, dieses Programm: "
                  u"%1): "
                  "Bitte aktualisieren Sie das Programm.\n"_s.arg(SchemaVersion)
                + message.mid(firstLine.size()) },
        { "no version row", u"delete from DBEXTRA"_s, {}, message },
        { "no version table", u"drop table DBEXTRA"_s, {}, message },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Exec(c.sql, c.params);
        // A failed check gives up the connection before it shows its message, so each case
        // switches to the same database anew before checking again.
        SwitchDatabase(DatabaseName());
        VersionCheckProbe probe;
        EXPECT_FALSE(dm.CheckDBVersion());
        // let go before the message waits: an upgrade that it asks for finds no one attached
        EXPECT_FALSE(probe.ConnectedWhenShown);
        ASSERT_EQ(probe.Presenter.Requests().size(), 1);
        const MessageRequest &r = probe.Presenter.Requests().first();
        // Compared as std::string so that a failure prints readable text.
        EXPECT_EQ(r.Text.toStdString(), c.text.toStdString());
        EXPECT_EQ(r.Icon, mtError);
        EXPECT_EQ(r.Buttons, QList<int> { mrOk });
        EXPECT_EQ(probe.Terminations, 1);
    }
}

// A database that cannot be opened must not be reported as one with the wrong version: the message
// names the path and the reason, and the program still ends.
TEST_F(DataBaseModuleDb, VersionCheckTellsAnUnreachableDatabaseApart)
{
    TdmDataBase dm;
    gTIPerMgr().DisconnectDatabase();
    // Neither the folder "fehlt" nor the file exists in the temporary directory, so the connection
    // fails for want of the file.
    const QString missing = TempDir().path() + u"/fehlt/Daten.fdb"_s;
    SetDatabaseSettingsProvider([missing] { return TDatabaseSettings { missing, {}, {} }; });
    EXPECT_THROW(dm.Connect(), EDatabaseError);
    // Taken back before the check. The message below still has to name the missing path, so the
    // check reports the database of the failed Connect and not what a provider would answer now.
    SetDatabaseSettingsProvider({});

    VersionCheckProbe probe;
    EXPECT_FALSE(dm.CheckDBVersion());
    ASSERT_EQ(probe.Presenter.Requests().size(), 1);
    const QString text = probe.Presenter.Requests().first().Text;
    EXPECT_TRUE(text.startsWith(u"Die Datenbank \""_s + missing + u"\" ist nicht erreichbar:\n"_s))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(u"Das Programm wird beendet..."_s));
    // the reason in German, not the engine's text
    EXPECT_TRUE(text.contains(u"Die Datenbankdatei fehlt oder kann nicht geöffnet werden"_s))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u"I/O error"_s));
    EXPECT_NE(text, QString::fromUtf8(WrongDBVersionMessage));
    EXPECT_EQ(probe.Presenter.Requests().first().Icon, mtError);
    EXPECT_EQ(probe.Terminations, 1);
}

TEST_F(DataBaseModuleDb, StandardReportVersion)
{
    TdmDataBase dm;
    // Makes sure that the row is absent, whatever the fresh database contains; without it the
    // version is 0 rather than an error.
    Exec(u"delete from BERICHT where OID = 'DEF0000000017300'"_s);
    EXPECT_EQ(dm.GetStandardBerichtVersion(), 0);
    Exec(u"insert into BERICHT (OID, BERICHT_RID, BERICHT_VERSION) values ('DEF0000000017300', 17300, 4)"_s);
    EXPECT_EQ(dm.GetStandardBerichtVersion(), 4);
    // A second report with a higher version must not count: the result stays 4, not 9, because
    // only the row for 17300 is asked for.
    Exec(u"insert into BERICHT (OID, BERICHT_RID, BERICHT_VERSION) values ('DEF0000000017301', 17301, 9)"_s);
    EXPECT_EQ(dm.GetStandardBerichtVersion(), 4);
}

// Binding gives each dataset its object class, its list and its fields but does not open it.
// Opening is left to the caller, after the lists have been loaded.
TEST_F(DataBaseModuleDb, MasterDataDatasetsAreBoundClosedWithTheirFields)
{
    TdmDataBase dm;
    dm.BindStammdatenDatasets();
    // The dataset member is a reference into dm, so the table is only usable while dm lives. Extra
    // costs are the exception among the fields: their key is called SelfOID, not OIDAsString.
    const struct
    {
        const char *name;
        TtiDataSet &dataSet;
        QString className;
        QStringList fields;
    } cases[] = {
        { "training types", dm.tblLkpAusbildungsart(), u"TAusbildungsart"_s,
            { u"OIDAsString"_s, u"Caption"_s } },
        { "trainings", dm.tblLkpAusbildung(), u"TAusbildung"_s,
            { u"OIDAsString"_s, u"Caption"_s, u"FahrschuelerCaption"_s, u"FahrschuelerGeburtsdatum"_s } },
        { "learners", dm.tblLkpFahrschueler(), u"TFahrschueler"_s,
            { u"OIDAsString"_s, u"Caption"_s, u"Geburtsdatum"_s } },
        { "instructors", dm.tblLkpFahrlehrer(), u"TFahrlehrer"_s,
            { u"OIDAsString"_s, u"Caption"_s, u"Klassen"_s } },
        { "vehicles", dm.tblLkpFahrzeug(), u"TFahrzeug"_s,
            { u"OIDAsString"_s, u"Caption"_s, u"Bezeichnung"_s } },
        { "theory topics", dm.tblLkpTheoriethema(), u"TTheoriethema"_s,
            { u"OIDAsString"_s, u"Caption"_s, u"Klassen"_s } },
        { "extra costs", dm.tblLkpZusatzkosten(), u"TZusatzkosten"_s,
            { u"SelfOID"_s, u"Caption"_s, u"Buchtext"_s } },
        { "price lists", dm.tblLkpPreisliste(), u"TPreisliste"_s, { u"OIDAsString"_s, u"Caption"_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.dataSet.ObjectClassName(), c.className);
        EXPECT_NE(c.dataSet.ObjectList(), nullptr);
        EXPECT_FALSE(c.dataSet.Active());
        EXPECT_EQ(fieldNames(c.dataSet), c.fields);
    }
    // The same list object, not a copy: what is loaded into the cached list is what the dataset
    // shows.
    EXPECT_EQ(dm.tblLkpKonto().ObjectList(), dm.Cached<TKontoList>());
    // Field 2, counted from 0, is FahrschuelerCaption.
    EXPECT_EQ(dm.tblLkpAusbildung().FieldDefs().at(2).Size, 80);
    EXPECT_EQ(dm.dsLkpKonto().DataSet(), &dm.tblLkpKonto());
    EXPECT_FALSE(dm.dsLkpKonto().AutoEdit());
    EXPECT_EQ(dm.tblLkpKonto().objectName(), u"tblLkpKonto"_s);
}

TEST_F(DataBaseModuleDb, ModuleDatasetsAreFoundByName)
{
    TdmDataBase dm;
    // No case expects a dataset from these two modules. They exist so that "dmReport" is the name
    // of a living module, and asking it for a dataset of dmDataBase must still find nothing. The
    // report takes a pointer to its data, so the data is declared first and destroyed last.
    TdmReportData reportData;
    TdmReport report(&reportData);
    // Module and dataset name must both fit, ignoring case. A missing module name does not mean a
    // search through all modules, and a data source is not returned in place of its dataset.
    const struct
    {
        const char *name;
        QString module;
        QString dataSet;
        TtiDataSet *expected;
    } cases[] = {
        { "vehicle lookup", u"dmDataBase"_s, u"tblLkpFahrzeug"_s, &dm.tblLkpFahrzeug() },
        { "names ignore case", u"DMDATABASE"_s, u"tbllkppraxisfahrtart"_s, &dm.tblLkpPraxisFahrtart() },
        { "dynamic lookup", u"dmDataBase"_s, u"tblLkpBeruf"_s, &dm.tblLkpBeruf() },
        { "a data source is no dataset", u"dmDataBase"_s, u"dsLkpFahrzeug"_s, nullptr },
        { "unknown dataset", u"dmDataBase"_s, u"tblLkpRaumschiff"_s, nullptr },
        { "unknown module", u"dmStatistik"_s, u"tblLkpFahrzeug"_s, nullptr },
        { "another module's name", u"dmReport"_s, u"tblLkpFahrzeug"_s, nullptr },
        { "no module name", QString(), u"tblLkpFahrzeug"_s, nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindModuleDataSet(c.module, c.dataSet), c.expected);
    }
    EXPECT_EQ(reportData.objectName(), u"dmReportData"_s);
    EXPECT_EQ(report.objectName(), u"dmReport"_s);
}

// Here the datasets over the static lookups are opened, while StaticLookupsAreFilled looks at the
// lists beneath them. Each offers the same two fields, key first.
TEST_F(DataBaseModuleDb, StaticLookupsOpenWithKeyAndName)
{
    TdmDataBase dm;
    dm.OpenStaticLookups();
    for (TLookupDataSet which : { lkpFahrzeugtyp, lkpFamilienstand, lkpPraxisFahrtart, lkpPruefart,
             lkpPruefergebnis, lkpZahlweise, lkpKontotyp }) {
        // Names the lookup in a failure message; without it, one could not tell which pass of the
        // loop failed.
        SCOPED_TRACE(dm.LookupDataSet(which).objectName().toStdString());
        EXPECT_TRUE(dm.LookupDataSet(which).Active());
        EXPECT_GT(dm.LookupDataSet(which).RecordCount(), 0);
        EXPECT_EQ(fieldNames(dm.LookupDataSet(which)), (QStringList { u"InternalKey"_s, u"Name"_s }));
    }
    TtiDataSet &fahrtart = dm.tblLkpPraxisFahrtart();
    EXPECT_EQ(fahrtart.ObjectClassName(), u"TLkpPraxisFahrtart"_s);
    EXPECT_EQ(fahrtart.RecordCount(), 6);
    ASSERT_TRUE(fahrtart.Locate(u"InternalKey"_s, u"N"_s));
    EXPECT_EQ(fahrtart.FieldValue(u"Name"_s).toString(), u"Nachtfahrt"_s);
}

TEST_F(DataBaseModuleDb, DynamicLookupsAreReadAndOpened)
{
    // The rows are written before the module loads, because LoadDynamicLookups reads what is
    // stored at that moment.
    Exec(u"insert into LKP_POSTLEITZAHL (OID, PLZ, ORT) values ('P000000000000001', '97070', 'Würzburg')"_s);
    Exec(u"insert into LKP_POSTLEITZAHL (OID, PLZ, ORT) values ('P000000000000002', '80331', 'München')"_s);
    Exec(u"insert into LKP_STAATSANGEHOERIGKEIT (OID, NAME) values ('S000000000000001', 'deutsch')"_s);
    Exec(u"insert into LKP_BERUF (OID, NAME) values ('B000000000000001', 'Bäckerin')"_s);
    Exec(u"insert into LKP_BERUF (OID, NAME) values ('B000000000000002', 'Schüler')"_s);
    TdmDataBase dm;
    dm.LoadDynamicLookups();

    EXPECT_EQ(dm.Cached<TLkpPostleitzahlList>()->FindOrtByPLZ(u"97070"_s), u"Würzburg"_s);
    // Held as a reference across closing and loading again below; the dataset object stays the
    // same and only its contents and its open state change.
    TtiDataSet &plz = dm.tblLkpPostleitzahl();
    EXPECT_TRUE(plz.Active());
    EXPECT_EQ(plz.RecordCount(), 2);
    EXPECT_EQ(fieldNames(plz), (QStringList { u"OIDAsString"_s, u"PLZ"_s, u"Ort"_s }));
    ASSERT_TRUE(plz.Locate(u"PLZ"_s, u"80331"_s));
    EXPECT_EQ(plz.FieldValue(u"Ort"_s).toString(), u"München"_s);
    EXPECT_EQ(plz.FieldValue(u"OIDAsString"_s).toString(), u"P000000000000002"_s);
    EXPECT_EQ(dm.tblLkpStaatsangehoerigkeit().RecordCount(), 1);
    EXPECT_EQ(dm.tblLkpStaatsangehoerigkeit().ObjectClassName(), u"TLkpStaatsangehoerigkeit"_s);
    EXPECT_EQ(dm.tblLkpBeruf().RecordCount(), 2);
    // Reads the second record by number, counted from 0, without moving the cursor there.
    EXPECT_EQ(dm.tblLkpBeruf().FieldValue(1, u"Name"_s).toString(), u"Schüler"_s);

    // Around a data import: closed and cleared, then loaded again with the new contents.
    dm.CloseDynamicLookups();
    EXPECT_FALSE(plz.Active());
    EXPECT_EQ(dm.Cached<TLkpBerufList>()->Count(), 0);
    // Changed while the lookups are closed, so the next count can only be right if the table is
    // read again.
    Exec(u"delete from LKP_BERUF where OID = 'B000000000000001'"_s);
    dm.LoadDynamicLookups();
    EXPECT_EQ(dm.tblLkpBeruf().RecordCount(), 1);
    // Still 2 and not 4: loading again replaces the earlier contents instead of adding to them.
    EXPECT_EQ(plz.RecordCount(), 2);
}

// LoadBuchhaltungLists draws on two sources: price lists and extra costs come from tables, tax
// rates and number ranges from the settings. All four must be in place before the call.
TEST_F(DataBaseModuleDb, AccountingListsComeFromTablesAndSettings)
{
    Exec(u"insert into PREIS_PREISLISTE (OID, NAME) values ('L000000000000001', 'Standard 2027')"_s);
    Exec(u"insert into PREIS_ZUSATZKOSTEN (OID, BUCHTEXT, BETRAG, STEUERSATZ) "
         u"values ('Z000000000000001', 'Lehrmaterial', 25, 19)"_s);
    // Built as a list and turned into text by AsString, so the test does not have to know how the
    // setting is written and also checks that it can be read back.
    TBuchungskreisList kreise;
    for (const auto &[name, start] :
        { std::pair { u"Rechnungen"_s, 1000 }, std::pair { u"Quittungen Bar"_s, 1 } }) {
        auto *kreis = new TBuchungskreis;
        kreis->SetName(name);
        kreis->SetStartnummer(start);
        kreise.Add(kreis);
    }
    // Must be created before the settings are changed, because it saves the values that it finds.
    BuchhaltungSettingsScope scope;
    // Rates are separated by "|" and use the decimal comma, with spaces allowed around them: this
    // text gives 19.0, 7.5 and 0.0, in that order.
    scope.Settings.SetMwStSatzValues(u"19 | 7,5 | 0"_s);
    scope.Settings.SetBuchungskreisValues(kreise.AsString());

    TdmDataBase dm;
    dm.LoadBuchhaltungLists();
    auto *preislisten = dm.Cached<TPreislisteList>();
    ASSERT_EQ(preislisten->Count(), 1);
    EXPECT_EQ(preislisten->ObjectState(), posClean);
    ASSERT_EQ(dm.Cached<TZusatzkostenList>()->Count(), 1);
    EXPECT_EQ(dm.Cached<TZusatzkostenList>()->ItemAs<TZusatzkosten>(0)->Buchtext(), u"Lehrmaterial"_s);

    const TMwStSatzList *mwst = dm.Cached<TMwStSatzList>();
    ASSERT_EQ(mwst->Count(), 3);
    EXPECT_EQ(mwst->GetItems(0)->MwStSatz(), 19.0);
    EXPECT_EQ(mwst->GetItems(1)->MwStSatz(), 7.5);
    EXPECT_EQ(mwst->GetItems(2)->MwStSatz(), 0.0);
    EXPECT_EQ(mwst->ObjectState(), posClean);
    // This pointer and the two before it are used again after closing and reloading; the module
    // empties and refills its list objects but does not replace them.
    const TBuchungskreisList *geladen = dm.Cached<TBuchungskreisList>();
    ASSERT_EQ(geladen->Count(), 2);
    EXPECT_EQ(geladen->GetItems(1)->Name(), u"Quittungen Bar"_s);
    EXPECT_EQ(geladen->GetItems(0)->Startnummer(), 1000);

    // The extra costs' dataset reads its persistent fields from the loaded list.
    dm.BindStammdatenDatasets();
    // Binding leaves the dataset closed, so it is opened here, once the list has its contents.
    dm.tblLkpZusatzkosten().Open();
    EXPECT_EQ(dm.tblLkpZusatzkosten().FieldValue(u"SelfOID"_s).toString(), u"Z000000000000001"_s);
    EXPECT_EQ(dm.tblLkpZusatzkosten().FieldValue(u"Buchtext"_s).toString(), u"Lehrmaterial"_s);

    // Loading again replaces, it does not append; an empty setting gives an empty list.
    scope.Settings.SetBuchungskreisValues(QString());
    // Also closes the datasets over the master lists, so no open dataset is left showing records
    // of an emptied list.
    dm.CloseStammdaten();
    EXPECT_FALSE(dm.tblLkpZusatzkosten().Active());
    dm.LoadBuchhaltungLists();
    EXPECT_EQ(preislisten->Count(), 1);
    // The tax rates setting was not changed, so the three rates come back: 3 and not 6.
    EXPECT_EQ(mwst->Count(), 3);
    EXPECT_EQ(geladen->Count(), 0);
    // An empty setting counts as read: no items but posClean, unlike the posEmpty of a closed
    // list.
    EXPECT_EQ(geladen->ObjectState(), posClean);
}

TEST_F(DataBaseModuleDb, AnUnreadableSettingRaisesNamingItsKey)
{
    BuchhaltungSettingsScope scope;
    // The first rate is valid on purpose. If reading filled the list as it went, the 19 would
    // still be there after the error on "sieben".
    scope.Settings.SetMwStSatzValues(u"19 | sieben | 0"_s);
    TdmDataBase dm;
    // Caught by hand rather than with EXPECT_THROW, because the message has to name both the
    // setting and the part that cannot be read.
    try {
        dm.LoadBuchhaltungLists();
        FAIL() << "no exception";
    } catch (const EConvertError &e) {
        EXPECT_TRUE(e.Message().contains(u"\"MwStSatzValues\""_s)) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(u"sieben"_s)) << e.Message().toStdString();
    }
    EXPECT_EQ(dm.Cached<TMwStSatzList>()->Count(), 0); // nothing half-read
}

TEST_F(DataBaseModuleDb, AnOfferedRateOutsideZeroToHundredRaisesNamingItsKey)
{
    BuchhaltungSettingsScope scope;
    // Both values are proper numbers, so reading them succeeds and only the range check can refuse
    // them. The valid 19 in front again shows that nothing is kept from a refused setting. The
    // limit itself is allowed: 0 is accepted in AccountingListsComeFromTablesAndSettings.
    for (const QString &rates : { u"19 | 101 | 0"_s, u"19 | -7 | 0"_s }) {
        SCOPED_TRACE(rates.toStdString());
        scope.Settings.SetMwStSatzValues(rates);
        // A new module in each pass, so the count of 0 below cannot be left over from the pass
        // before.
        TdmDataBase dm;
        try {
            dm.LoadBuchhaltungLists();
            // Unlike FAIL, this does not leave the test, so the second value is still tried.
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(),
                u"Der Wert \"MwStSatzValues\" im Abschnitt \"Buchhaltung\" der Einstellungen ist ungültig: "
                "Der Mehrwertsteuersatz muss zwischen 0 und 100 % liegen."_s);
        }
        EXPECT_EQ(dm.Cached<TMwStSatzList>()->Count(), 0); // nothing half-read
    }
}

// --- finders, texts and filters over the cached lists ----------------------------------------

namespace {

// Puts a new object of class T into the module's cached list L as if it had been read from the
// database. The list owns the object; the returned pointer is for setting values and comparing.
template <class T, class L> T *addCached(TdmDataBase &dm, const QString &oid)
{
    auto *obj = new T;
    obj->SetOIDAsString(oid);
    obj->SetObjectState(posClean);
    L *list = dm.Cached<L>();
    list->Add(obj);
    // Set after Add, so the list ends up as read whatever state adding gives it. Otherwise the
    // first finder would read the list from the tables, where this object has no row.
    list->SetObjectState(posClean);
    return obj;
}

} // namespace

// The objects are made in memory, yet a database is needed: a finder that misses in a read list
// goes on to look for the row there.
class DataBaseModuleLists : public DatabaseFixture
{
};

TEST_F(DataBaseModuleLists, FindersAndTextsByOID)
{
    TdmDataBase dm;
    auto *fl = addCached<TFahrlehrer, TFahrlehrerList>(dm, u"F000000000000001"_s);
    fl->SetVorname(u"Jürgen"_s);
    fl->SetNachname(u"Öztürk"_s);
    fl->SetIdxNummer(7);
    auto *fz = addCached<TFahrzeug, TFahrzeugList>(dm, u"Z000000000000001"_s);

    EXPECT_EQ(dm.FindFahrzeug(u"Z000000000000001"_s), fz);
    EXPECT_EQ(dm.FindFahrzeug(QString(16, u' ')), nullptr);
    EXPECT_EQ(dm.FindFahrzeug(u"Z000000000000002"_s), nullptr);
    EXPECT_EQ(dm.GetFahrlehrerIdxNummer(u"F000000000000001"_s), 7);
    // The number is returned directly, so -1 stands for an instructor who is not found.
    EXPECT_EQ(dm.GetFahrlehrerIdxNummer(u"F000000000000002"_s), -1);
    // The old text shows that the out parameters are written in either case: replaced when the
    // object is found, emptied when the OID is unknown or blank.
    QString text = u"alt"_s;
    dm.GetFahrlehrerName(u"F000000000000001"_s, text);
    EXPECT_EQ(text, fl->Name());
    EXPECT_TRUE(text.startsWith(u"Öztürk"_s));
    dm.GetFahrlehrerCaption(u"F000000000000001"_s, text);
    EXPECT_EQ(text, fl->Caption());
    text = u"alt"_s;
    dm.GetKontoCaption(u"K000000000000001"_s, text);
    EXPECT_EQ(text, QString());
    text = u"alt"_s;
    dm.GetFahrschuleOrt(QString(16, u' '), text);
    EXPECT_EQ(text, QString());

    TPreisWert preis;
    // For an unknown price list the amount alone is the default Currency() and cannot report that
    // there is no price; GetGrundbetragPreis says so with its return value.
    EXPECT_EQ(dm.GetGrundbetrag(u"L000000000000009"_s, 1 << 5, false), Currency());
    EXPECT_FALSE(dm.GetGrundbetragPreis(u"L000000000000009"_s, 1 << 5, false, preis));

    const TPerObjectState before = fl->ObjectState();
    // An empty name means that no visitor is to run: no error, and the object keeps its state.
    EXPECT_NO_THROW(dm.ExecuteVisitorIfNamed(QString(), fl));
    EXPECT_EQ(fl->ObjectState(), before);

    dm.CloseStammdaten();
    EXPECT_EQ(dm.FindFahrzeug(u"Z000000000000001"_s), nullptr);
    EXPECT_EQ(dm.GetFahrlehrerIdxNummer(u"F000000000000001"_s), -1);
}

// A filter accepts an object only if it is of the filter's class and its flag is set. Another
// class or a null pointer gives false, not an error.
TEST_F(DataBaseModuleLists, ActiveFiltersTestClassAndFlag)
{
    TdmDataBase dm;
    auto *aktiv = addCached<TFahrlehrer, TFahrlehrerList>(dm, u"F000000000000001"_s);
    auto *ehemalig = addCached<TFahrlehrer, TFahrlehrerList>(dm, u"F000000000000002"_s);
    ehemalig->SetAktiv(false);
    auto *fahrzeug = addCached<TFahrzeug, TFahrzeugList>(dm, u"Z000000000000001"_s);
    const struct
    {
        const char *name;
        // The filters are static members, so a plain function pointer is enough and no module is
        // needed for the call.
        void (*filter)(const TPerObjAbs *, bool &);
        const TPerObjAbs *data;
        bool expected;
    } cases[] = {
        { "active instructor", &TdmDataBase::FilterAktivFahrlehrer, aktiv, true },
        { "former instructor", &TdmDataBase::FilterAktivFahrlehrer, ehemalig, false },
        { "vehicle is no instructor", &TdmDataBase::FilterAktivFahrlehrer, fahrzeug, false },
        { "active vehicle", &TdmDataBase::FilterAktivFahrzeug, fahrzeug, true },
        { "instructor is no learner", &TdmDataBase::FilterAktivFahrschueler, aktiv, false },
        { "instructor is no branch", &TdmDataBase::FilterAktivFahrschule, aktiv, false },
        { "nothing", &TdmDataBase::FilterAktivFahrzeug, nullptr, false },
        { "instructor is no training", &TdmDataBase::FilterVisibleAusbildung, aktiv, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected value; a filter that leaves its parameter
        // untouched then fails in each case.
        bool include = !c.expected;
        c.filter(c.data, include);
        EXPECT_EQ(include, c.expected);
    }
}

TEST_F(DataBaseModuleLists, TrainingLookupShowsOnlyTrainingsOfVisibleTypes)
{
    TdmDataBase dm;
    auto *fahrausbildung = addCached<TAusbildungsart, TAusbildungsartList>(dm, u"A000000000000001"_s);
    auto *kurs = addCached<TAusbildungsart, TAusbildungsartList>(dm, u"A000000000000002"_s);
    kurs->SetIsVisibleInFahrausbildung(false);
    // The test relies on a new training type being visible by default; were that to change, the
    // counts below would lose their meaning.
    ASSERT_TRUE(fahrausbildung->IsVisibleInFahrausbildung());
    // Of the four trainings the first and the last are to be shown. The second has the hidden
    // type, and the third names a type that is not in the list, which hides it as well.
    const struct
    {
        const char *oid;
        const char *art;
    } trainings[] = {
        { "T000000000000001", "A000000000000001" },
        { "T000000000000002", "A000000000000002" },
        { "T000000000000003", "A000000000000009" }, // its type is not there
        { "T000000000000004", "A000000000000001" },
    };
    for (const auto &t : trainings)
        addCached<TAusbildung, TAusbildungList>(dm, QString::fromLatin1(t.oid))
            ->SetAusbildungsartOID(QString::fromLatin1(t.art));

    dm.BindStammdatenDatasets();
    TtiDataSet &lookup = dm.tblLkpAusbildung();
    // Setting the filter function is not enough; it takes effect through SetFiltered, which can be
    // switched while the dataset is open, as happens further down.
    lookup.SetOnFilterRecord(&TdmDataBase::FilterRecordVisibleAusbildung);
    lookup.SetFiltered(true);
    lookup.Open();
    ASSERT_EQ(lookup.RecordCount(), 2);
    EXPECT_EQ(lookup.FieldValue(0, u"OIDAsString"_s).toString(), u"T000000000000001"_s);
    EXPECT_EQ(lookup.FieldValue(1, u"OIDAsString"_s).toString(), u"T000000000000004"_s);

    // A lookup editor offers the dataset's records.
    TcxLookupComboBox combo;
    // The editor receives a pointer to the dataset's records, so the filter that applies to the
    // dataset applies to the choices too: 2 entries out of 4 trainings.
    SetupLookupComboBox(&combo, &lookup.Records());
    EXPECT_EQ(combo.Combo()->count(), 2);

    lookup.SetFiltered(false);
    EXPECT_EQ(lookup.RecordCount(), 4);
    // Turning the filter off needs no reopening: all four records are back, and the cursor is on
    // the first one.
    EXPECT_EQ(lookup.CurrentObject(), dm.FindAusbildung(u"T000000000000001"_s));
}

// --- the cached lists follow the database ----------------------------------------------------

class DataBaseModuleFollows : public DatabaseFixture
{
protected:
    QString learner(const QString &nachname, bool aktiv = true)
    {
        // Saved through a local object that ends here. Only the OID is returned, so the cached
        // lists have to make an object of their own for the row. With aktiv set to false the row
        // is a former learner, whom the list does not read.
        TFahrschueler f;
        f.SetNachname(nachname);
        f.SetAktiv(aktiv);
        f.Save();
        return f.OIDAsString();
    }
    /// Stored as another workstation stores it: on a connection of its own.
    QString learnerElsewhere(const QString &oid, const QString &nachname)
    {
        Exec(u"insert into FAHRSCHUELER (OID, AKTIV, NACHNAME) values (:P1, 'T', :P2)"_s, { oid, nachname });
        return oid;
    }
};

// What another workstation stored reaches the cached list at its next use: a new row joins, a
// changed row changes the object that screens hold, a deleted row leaves the list while its object
// lives on for them, and an object with unsaved changes keeps them.
TEST_F(DataBaseModuleFollows, TheNextUseMergesWhatOtherWorkstationsStored)
{
    // Three rows for three fates: one is changed elsewhere, one is deleted elsewhere, and one is
    // edited here and elsewhere at the same time.
    const QString changed = learner(u"Müller"_s);
    const QString deleted = learner(u"Schulz"_s);
    const QString edited = learner(u"Weber"_s);
    TdmDataBase dm;
    auto *list = dm.Cached<TFahrschuelerList>();
    // Read before the others store anything, so that the refresh has a loaded list to compare with
    // the tables.
    list->Read();
    TFahrschueler *changedHeld = dm.FindFahrschueler(changed);
    // QPointer turns null when its object is destroyed, so it can tell an object that merely left
    // the list from one that was freed.
    const QPointer<TFahrschueler> deletedHeld = dm.FindFahrschueler(deleted);
    TFahrschueler *editedHeld = dm.FindFahrschueler(edited);
    // Not saved, which puts the object into posUpdate and keeps the refresh from overwriting it.
    editedHeld->SetOrt(u"Ulm"_s);

    Exec(u"update FAHRSCHUELER set NACHNAME = 'Müller-Lüdenscheidt' where OID = :P1"_s, { changed });
    Exec(u"delete from FAHRSCHUELER where OID = :P1"_s, { deleted });
    // A different column from the one edited here, and still the new number is not taken over: an
    // object with unsaved changes is left alone as a whole, not merged field by field.
    Exec(u"update FAHRSCHUELER set TELEFON1 = '0711 123456' where OID = :P1"_s, { edited });
    const QString added = learnerElsewhere(u"F0000000000000A1"_s, u"Öztürk"_s);
    dm.RefreshCachedLists();

    // Three were read, one was deleted and one was added: 3 - 1 + 1 = 3.
    EXPECT_EQ(list->Count(), 3);
    // The same object with new values, since screens hold pointers to it; a new object in its
    // place would leave them with the old one.
    EXPECT_EQ(dm.FindFahrschueler(changed), changedHeld);
    EXPECT_EQ(changedHeld->Nachname(), u"Müller-Lüdenscheidt"_s);
    EXPECT_EQ(dm.FindFahrschueler(deleted), nullptr);
    ASSERT_FALSE(deletedHeld.isNull());
    EXPECT_EQ(deletedHeld->Nachname(), u"Schulz"_s);
    EXPECT_EQ(dm.FindFahrschueler(edited), editedHeld);
    EXPECT_EQ(editedHeld->Ort(), u"Ulm"_s);
    EXPECT_EQ(editedHeld->Telefon1(), QString());
    EXPECT_EQ(editedHeld->ObjectState(), posUpdate);
    ASSERT_NE(dm.FindFahrschueler(added), nullptr);
    EXPECT_EQ(dm.FindFahrschueler(added)->Nachname(), u"Öztürk"_s);
}

// A finder that misses a read list looks in the database: a row stored since the read joins
// the list with the others that changed; a former learner, whom the list does not read, is kept
// beside it and found again as the same object; an OID that is nowhere stays nil. An unread
// list is read first.
TEST_F(DataBaseModuleFollows, AFinderThatMissesReadsTheRow)
{
    learner(u"Aktiv"_s);
    const QString former = learner(u"Früher"_s, false);
    TdmDataBase dm;
    // Nothing has read the list yet, so this one call does two things: it reads the list, which
    // holds active learners only, and then fetches the former learner beside it. The count
    // therefore stays at 1.
    ASSERT_NE(dm.FindFahrschueler(former), nullptr);
    EXPECT_EQ(dm.Cached<TFahrschuelerList>()->ObjectState(), posClean);
    EXPECT_EQ(dm.Cached<TFahrschuelerList>()->Count(), 1);
    // Stored after the list was read, so only the look-up in the database can find it.
    const QString since = learnerElsewhere(u"F0000000000000B2"_s, u"Neu"_s);

    const struct
    {
        const char *name;
        QString oid;
        QString nachname;
        bool listed;
    } cases[] = {
        { "stored elsewhere since the read", since, u"Neu"_s, true },
        { "former learner", former, u"Früher"_s, false },
        { "nowhere", u"F0000000000000C3"_s, QString(), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TFahrschueler *found = dm.FindFahrschueler(c.oid);
        EXPECT_EQ(found ? found->Nachname() : QString(), c.nachname);
        // Being found and being listed are separate: the former learner is found but not in the
        // list. A null result short-circuits to false and never reaches IndexOf.
        EXPECT_EQ(found && dm.Cached<TFahrschuelerList>()->IndexOf(found) >= 0, c.listed);
        // Asking again must give the same object, not a second one for the same row; for the
        // unknown OID it is null again.
        EXPECT_EQ(dm.FindFahrschueler(c.oid), found);
    }
    // The learner read at first and the one stored since; the former learner does not count.
    EXPECT_EQ(dm.Cached<TFahrschuelerList>()->Count(), 2);

    // Active again at another workstation: the next use lists the object that was kept, with
    // the stored values.
    TFahrschueler *kept = dm.FindFahrschueler(former);
    Exec(u"update FAHRSCHUELER set AKTIV = 'T', TELEFON1 = '0731 1234' where OID = :P1"_s, { former });
    dm.RefreshCachedLists();
    EXPECT_EQ(dm.Cached<TFahrschuelerList>()->Count(), 3);
    // If the refresh made a new object for this row, two objects would stand for one learner, and
    // the one held by screens would go stale.
    EXPECT_GE(dm.Cached<TFahrschuelerList>()->IndexOf(kept), 0);
    EXPECT_EQ(dm.FindFahrschueler(former), kept);
    EXPECT_EQ(kept->Telefon1(), u"0731 1234"_s);
}

// A finder whose read fails (the database out of reach: the connection ended and new ones
// refused) raises the read's error rather than answering "not found", while a caption that is
// only shown stays empty; once the database answers again, the same OID is looked for anew.
TEST_F(DataBaseModuleFollows, AFinderWhoseReadFailsRaisesAndLooksAgainLater)
{
    learner(u"Aktiv"_s);
    TdmDataBase dm;
    // With the list already read, the failure below comes from looking for the single row.
    dm.Cached<TFahrschuelerList>()->Read();
    // Has to be stored before the connection is cut, as the insert needs the database too.
    const QString since = learnerElsewhere(u"F0000000000000D4"_s, u"Neu"_s);
    TDatabaseOutOfReach server(DatabaseName());
    server.Cut();

    EXPECT_THROW(dm.FindFahrschueler(since), EDatabaseError);
    // The same OID and the same failure as in the line before, but a caption swallows the error
    // and stays empty, so a screen can still be drawn.
    EXPECT_EQ(dm.CachedCaption(&TFahrschuelerList::staticMetaObject, since), QString());
    QString caption = u"alt"_s;
    // The accounts were never read in this test, so here reading the list itself fails. The old
    // text must still be emptied rather than left to look like an answer.
    dm.GetKontoCaption(since, caption);
    EXPECT_EQ(caption, QString());

    server.Restore();
    // The failed attempt must not be remembered as "not there", or the learner would stay missing
    // after the database is back.
    TFahrschueler *found = dm.FindFahrschueler(since);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Nachname(), u"Neu"_s);
}

// Right after a start no screen has read the cached lists: every look-up by OID reads its list
// first, and a learner added to the unread list is not listed twice when it is read.
TEST_F(DataBaseModuleFollows, LookUpsReadAListThatNothingHasReadYet)
{
    Exec(u"insert into FAHRSCHULE (OID, NAME, ORT) values ('S000000000000001', 'Mitte', 'Ulm')"_s);
    Exec(u"insert into FAHRLEHRER (OID, VORNAME, NACHNAME) values ('L000000000000001', 'Anna', 'Öztürk')"_s);
    Exec(u"insert into FAHRZEUG (OID, BEZEICHNUNG) values ('Z000000000000001', 'VW Golf')"_s);
    // The doubled quote is SQL's way of writing one inside a string; the stored name is O'Brien.
    Exec(
        u"insert into FAHRPRUEFER (OID, VORNAME, NACHNAME) values ('P000000000000001', 'Sean', 'O''Brien')"_s);
    const QString aktiv = learner(u"Aktiv"_s);
    const QString former = learner(u"Früher"_s, false);
    TdmDataBase dm;
    // Each look-up is kept as a function and runs only in the loop, so its list is still unread
    // when its turn comes. The four go through different lists, so none profits from the reading
    // done for another.
    const struct
    {
        const char *name;
        std::function<QString()> lookUp;
        QString expected;
    } cases[] = {
        { "branch's town",
            [&] {
                QString t;
                dm.GetFahrschuleOrt(u"S000000000000001"_s, t);
                return t;
            },
            u"Ulm"_s },
        { "instructor's name",
            [&] {
                QString t;
                dm.GetFahrlehrerName(u"L000000000000001"_s, t);
                return t;
            },
            u"Öztürk, Anna"_s },
        { "vehicle", [&] { return dm.FindFahrzeug(u"Z000000000000001"_s)->Bezeichnung(); }, u"VW Golf"_s },
        { "examiner by the list's name",
            [&] {
                // FindCached returns the common base class, so the cast is needed to reach
                // Nachname.
                return qobject_cast<TFahrpruefer *>(
                    dm.FindCached(u"TFahrprueferList"_s, u"P000000000000001"_s))
                    ->Nachname();
            },
            u"O'Brien"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.lookUp(), c.expected);
    }
    TFahrschuelerList *schueler = dm.Cached<TFahrschuelerList>();
    // Fetching the list above does not read it; this call does, before it adds the former learner.
    // The result is the active learner from the read plus the added one, each listed once: 2.
    ASSERT_NE(dm.AddToCachedList(&TFahrschuelerList::staticMetaObject, former), nullptr);
    EXPECT_EQ(schueler->ObjectState(), posClean);
    EXPECT_EQ(schueler->Count(), 2);
    EXPECT_NE(dm.FindFahrschueler(aktiv), nullptr);
}

// A training's invoices and lessons follow their tables when a screen shows them again.
TEST_F(DataBaseModuleFollows, ATrainingsListsFollowTheirTables)
{
    TAusbildung stored;
    stored.SetBemerkung(u"Klasse B"_s);
    stored.Save();
    TRechnung first;
    // The link to the training is its OID, so the training is saved first.
    first.SetAusbildungOID(stored.OIDAsString());
    first.SetRechnungsnummer(u"2024-001"_s);
    first.Save();
    TdmDataBase dm;
    dm.Cached<TAusbildungList>()->Read();
    TAusbildung *a = dm.FindAusbildung(stored.OIDAsString());
    ASSERT_NE(a, nullptr);
    // Called before the invoices have been read; EnsureRead in the next line then loads them. The
    // second call further down finds a list that is already read and brings it up to date itself.
    a->RefreshDetails();
    EnsureRead(&a->Rechnungen());
    ASSERT_EQ(a->Rechnungen().Count(), 1);
    // Kept to show that the refresh adds the new invoice behind the known one and does not rebuild
    // the list with new objects.
    TRechnung *held = a->Rechnungen().Items(0);

    Exec(u"insert into RECHNUNG (OID, AUSBILDUNG_OID, RECHNUNGNUMMER) values ('R0000000000000A1', :P1, "
         u"'2024-002')"_s,
        { stored.OIDAsString() });
    a->RefreshDetails();
    ASSERT_EQ(a->Rechnungen().Count(), 2);
    EXPECT_EQ(a->Rechnungen().Items(0), held);
    EXPECT_EQ(a->Rechnungen().Items(1)->Rechnungsnummer(), u"2024-002"_s);
}

#include "DataBaseModuleTest.moc"
