/*
 * Checks report definitions and print alignments, first as plain objects and then against a test
 * database. BerichtDB stores five report rows before each test, and the tests change them both
 * through the objects and by direct SQL, so that they can tell what an object writes from what the
 * table holds. Ordinary reading and saving pass by the template text and the active flag; visitor
 * groups run by name load, save and export the template, and MakeAktiv moves the flag. The last
 * test follows an alignment from its first save, through the guard that keeps it while reports
 * name it, to its deletion.
 */
#include "DatabaseFixture.h"
#include "VerwaltungTestSupport.h"

#include "Models/u_BerichtBOM.h"
#include "Models/u_DruckausrichtungBOM.h"
#include "Models/u_ExportManager.h"
#include "Platform/Widgets/u_MessageWindow.h"

using namespace Qt::StringLiterals;

namespace {

// OID of a definition that is stored like the others but that neither the list nor a single read
// gives back. Full replication still exports it.
const QString Refused = u"DEF0000003030200"_s;

// Builds the report by setters alone, without reading a row. It therefore counts as new
// (posCreate), and its first Save inserts it.
std::unique_ptr<TBericht> makeBericht(const QString &oid, int rid, const QString &name)
{
    auto b = std::make_unique<TBericht>();
    b->SetOIDAsString(oid);
    b->SetBerichtRID(rid);
    b->SetName(name);
    return b;
}

} // namespace

TEST(Bericht, PropertiesCaptionAndKinds)
{
    // The lists are compared as a whole, so the order of the published properties counts as well
    // as their names.
    EXPECT_EQ(PublishedNamesAfter(&TBericht::staticMetaObject, &TCustomDBObject::staticMetaObject),
        (QStringList { u"DruckausrichtungOID"_s, u"BerichtRID"_s, u"BerichtAktiv"_s, u"BerichtVersion"_s,
            u"Name"_s, u"Bemerkung"_s, u"Kopienanzahl"_s, u"Druckhintergrund"_s, u"DruckDotMatrix"_s,
            u"BerichtSource"_s, u"ExportOption"_s }));
    EXPECT_EQ(PublishedNamesAfter(&TDruckausrichtung::staticMetaObject, &TCustomDBObject::staticMetaObject),
        (QStringList { u"Name"_s, u"VersatzOben"_s, u"VersatzLinks"_s }));
    // A new report asks for one copy. The fixture relies on this default: it sets no count, and a
    // later test expects 1 in the row.
    EXPECT_EQ(TBericht().Kopienanzahl(), 1);

    // A standard report is known by how its OID begins, and the mark must stand at the very start
    // and in capitals. The same digits after an X, or in lower case, make an ordinary report,
    // whose caption is just its name.
    const struct
    {
        const char *name;
        QString oid;
        bool standard;
        QString caption;
    } kinds[] = {
        { "standard report", u"DEF0000000016300"_s, true, u"[Vorgabe]  Journal"_s },
        { "user copy", u"00A1B2C3D4E5F607"_s, false, u"Journal"_s },
        { "prefix further on", u"XDEF00000016300X"_s, false, u"Journal"_s },
        { "lower-case prefix", u"def0000000016300"_s, false, u"Journal"_s },
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.name);
        auto b = makeBericht(k.oid, 16300, u"Journal"_s);
        EXPECT_EQ(b->IsStandardBericht(), k.standard);
        EXPECT_EQ(b->Caption(), k.caption);
    }

    // The valid range is 1 to 29999; 0 and 30000 are the nearest values outside it.
    const struct
    {
        int rid;
        bool valid;
    } ids[] = { { 0, false }, { 1, true }, { 29999, true }, { 30000, false }, { -5, false } };
    for (const auto &i : ids) {
        SCOPED_TRACE(i.rid);
        TBericht b;
        b.SetBerichtRID(i.rid);
        EXPECT_EQ(b.IsRIDValid(), i.valid);
    }
}

// Standard reports come before the user's own, and within both groups letter case is ignored. By
// character code "Zeugnis" would precede "ausweis" and "Brief" would precede "aaa"; the expected
// order has both the other way round.
TEST(Bericht, SortPutsStandardReportsFirst)
{
    TBerichtList list;
    // release() gives the raw pointer away, so the unique_ptr does not delete a report that the
    // list still points to.
    list.Add(makeBericht(u"00A1B2C3D4E5F601"_s, 1, u"aaa"_s).release());
    list.Add(makeBericht(u"DEF0000000000002"_s, 1, u"Zeugnis"_s).release());
    list.Add(makeBericht(u"00A1B2C3D4E5F603"_s, 1, u"Brief"_s).release());
    list.Add(makeBericht(u"DEF0000000000004"_s, 1, u"ausweis"_s).release());
    list.SortByName();
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << list.GetItems(i)->Name();
    EXPECT_EQ(names, (QStringList { u"ausweis"_s, u"Zeugnis"_s, u"aaa"_s, u"Brief"_s }));
}

// Supplies the rows the database tests count on: four with the RID 16300, one of them refused, and
// one with 30100, which lies outside the valid range. No row is active at the start.
class BerichtDB : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        // The base comes first, because the saves and updates below need its database.
        DatabaseFixture::SetUp();
        // three definitions of the journal, one of another id, one refused
        for (const auto &[oid, rid, name] : { std::tuple { u"DEF0000000016300"_s, 16300, u"Journal"_s },
                 std::tuple { u"00A1B2C3D4E5F601"_s, 16300, u"Journal Kopie"_s },
                 std::tuple { u"00A1B2C3D4E5F602"_s, 16300, u"Journal quer"_s },
                 std::tuple { u"00A1B2C3D4E5F603"_s, 30100, u"Vertrag"_s },
                 std::tuple { Refused, 16300, u"Abgelehnt"_s } }) {
            auto b = makeBericht(oid, rid, name);
            b->Save();
            // Save leaves BERICHTSOURCE alone, so the template has to be written by SQL. Each text
            // contains the report's name, which later shows whose template was loaded.
            Exec(u"update BERICHT set BERICHTSOURCE = :S where OID = :OID"_s,
                { u"<Vorlage %1/>"_s.arg(name), oid });
        }
    }
    // Gives the OID of the active row of one RID. It reads a single value, so it does not show
    // whether a second row is active too; the activation test counts the active rows for that.
    QString aktivOID(int rid)
    {
        return Scalar(u"select OID from BERICHT where BERICHT_AKTIV = 'T' and BERICHT_RID = :R"_s,
            QVariantList { rid });
    }
};

TEST_F(BerichtDB, SaveAndReadLeaveTemplateAndActiveFlagAlone)
{
    // A hundred characters that take two bytes each in UTF-8. The name only comes back whole if
    // the column's width is counted in characters.
    auto b = makeBericht(u"00A1B2C3D4E5F609"_s, 17300, QString(100, u'Ä'));
    b->SetDruckausrichtungOID(QString::fromLatin1(DefaultDruckausrichtungOID));
    b->SetBerichtVersion(12);
    b->SetBemerkung(u"Bemerkung über €"_s);
    b->SetKopienanzahl(3);
    b->SetDruckhintergrund(true);
    b->SetDruckDotMatrix(true);
    // The template and the active flag are set on purpose although Save is to ignore them: the row
    // must end up with no template and with 'F'.
    b->SetBerichtSource(u"nicht gespeichert"_s);
    b->SetBerichtAktiv(true);
    b->Save();
    // coalesce turns NULL into "-", so the check tells a template that was not written from one
    // written as empty text.
    EXPECT_EQ(
        Scalar(u"select coalesce(BERICHTSOURCE, '-') from BERICHT where OID = :OID"_s, b->OIDAsString()),
        u"-"_s);
    EXPECT_EQ(Scalar(u"select BERICHT_AKTIV from BERICHT where OID = :OID"_s, b->OIDAsString()), u"F"_s);

    TBericht gelesen;
    gelesen.SetOIDAsString(b->OIDAsString());
    gelesen.Read();
    EXPECT_EQ(gelesen.ObjectState(), posClean);
    // The properties are fetched by name through Qt's meta-object. BerichtAktiv and BerichtSource
    // are left out of the loop because there the read object must differ from the saved one.
    for (const char *p : { "DruckausrichtungOID", "BerichtRID", "BerichtVersion", "Name", "Bemerkung",
             "Kopienanzahl", "Druckhintergrund", "DruckDotMatrix" })
        EXPECT_EQ(gelesen.property(p), b->property(p)) << p;
    EXPECT_FALSE(gelesen.BerichtAktiv());
    EXPECT_TRUE(gelesen.BerichtSource().isEmpty());

    Exec(u"update BERICHT set BERICHTSOURCE = 'Vorlage', BERICHT_AKTIV = 'T' where OID = :OID"_s,
        { b->OIDAsString() });
    // the row changed after it was read: that copy is refused, a copy read afterwards saves
    gelesen.SetName(u"Neu"_s);
    EXPECT_THROW(gelesen.Save(), Exception);
    TBericht wieder;
    wieder.SetOIDAsString(b->OIDAsString());
    wieder.Read();
    wieder.SetName(u"Neu"_s);
    wieder.Save();
    // Joins the three columns into one value: "Vorlage" and "T" come from the SQL update and must
    // survive the save, "Neu" is the name just saved.
    EXPECT_EQ(Scalar(u"select BERICHTSOURCE || BERICHT_AKTIV || NAME from BERICHT where OID = :OID"_s,
                  b->OIDAsString()),
        u"VorlageTNeu"_s);

    // Deleting takes two steps: SetDeleted only marks the object, and the Save after it removes
    // the row.
    wieder.SetDeleted(true);
    wieder.Save();
    EXPECT_EQ(Scalar(u"select count(*) from BERICHT where OID = :OID"_s, b->OIDAsString()), u"0"_s);
}

TEST_F(BerichtDB, TheRefusedDefinitionIsNeverRead)
{
    TBerichtList liste;
    // Four rows carry 16300. The refused one drops out, which leaves three; the row with 30100 is
    // excluded by the filter.
    liste.BerichtRID = 16300;
    liste.Read();
    QStringList oids;
    for (int i = 0; i < liste.Count(); ++i)
        oids << liste.GetItems(i)->OIDAsString();
    // Sorted here so that the comparison does not depend on the order in which the list was read.
    oids.sort();
    EXPECT_EQ(oids, (QStringList { u"00A1B2C3D4E5F601"_s, u"00A1B2C3D4E5F602"_s, u"DEF0000000016300"_s }));

    TBericht single;
    // The refused OID in lower case must not get round the refusal either; the object stays
    // without a name.
    single.SetOIDAsString(Refused.toLower());
    single.Read();
    EXPECT_TRUE(single.Name().isEmpty());

    // active or not, its template is not loaded
    TBericht refused;
    refused.SetOIDAsString(Refused);
    refused.SetBerichtRID(16300);
    refused.MakeAktiv();
    TBericht vorlage;
    // Only the RID is given; the group has to find the active definition itself. The refused row
    // does have a template, so an empty result means it was held back.
    vorlage.SetBerichtRID(16300);
    ExecuteVisitorGroup(u"LoadBerichtBerichtSource"_s, &vorlage);
    EXPECT_TRUE(vorlage.BerichtSource().isEmpty());
}

TEST_F(BerichtDB, ActivationAndTheTemplateOfTheActiveDefinition)
{
    // Runs before any activation. With no active row the lookup fills in neither a template nor an
    // OID, and it raises no error.
    TBericht ohne;
    ohne.SetBerichtRID(16300);
    ExecuteVisitorGroup(u"LoadBerichtBerichtSource"_s, &ohne);
    EXPECT_TRUE(ohne.BerichtSource().isEmpty()); // no active definition yet
    EXPECT_TRUE(ohne.OID().IsNull());

    auto kopie = makeBericht(u"00A1B2C3D4E5F601"_s, 16300, u"Journal Kopie"_s);
    // Makes the object look as if it had been read, since makeBericht leaves it in the state of a
    // new one. The next report keeps that state, so activation is tried on both.
    kopie->SetObjectState(posClean);
    kopie->MakeAktiv();
    EXPECT_EQ(aktivOID(16300), u"00A1B2C3D4E5F601"_s);
    auto quer = makeBericht(u"00A1B2C3D4E5F602"_s, 16300, u"Journal quer"_s);
    quer->SetKopienanzahl(2); // a pending change stays pending
    quer->MakeAktiv();
    // MakeAktiv sets the flag in the database without saving the object or clearing its state, so
    // a later Save still has its work to do.
    EXPECT_EQ(quer->ObjectState(), posCreate);
    EXPECT_EQ(aktivOID(16300), u"00A1B2C3D4E5F602"_s);
    // Counts over the whole table: activating the second report must have taken the flag from the
    // first.
    EXPECT_EQ(Scalar(u"select count(*) from BERICHT where BERICHT_AKTIV = 'T'"_s), u"1"_s);

    // Values other than the defaults of a new report (one copy, no background), so the checks
    // below prove that they come from the row.
    Exec(u"update BERICHT set KOPIENANZAHL = 4, DRUCKHINTERGRUND = 'T' where OID = '00A1B2C3D4E5F602'"_s);
    TBericht vorlage;
    vorlage.SetBerichtRID(16300);
    ExecuteVisitorGroup(u"LoadBerichtBerichtSource"_s, &vorlage);
    EXPECT_EQ(vorlage.OIDAsString(), u"00A1B2C3D4E5F602"_s);
    EXPECT_EQ(vorlage.BerichtSource(), u"<Vorlage Journal quer/>"_s);
    EXPECT_EQ(vorlage.Kopienanzahl(), 4);
    EXPECT_TRUE(vorlage.Druckhintergrund());
    EXPECT_EQ(vorlage.ObjectState(), posClean);

    // ids outside 1..29999 are neither activated nor resolved
    for (int rid : { 0, 30000 }) {
        SCOPED_TRACE(rid);
        // Moves the row itself to the id under test, so that a match exists and only the range
        // check can turn it away.
        Exec(u"update BERICHT set BERICHT_RID = :R where OID = '00A1B2C3D4E5F603'"_s, { rid });
        auto b = makeBericht(u"00A1B2C3D4E5F603"_s, rid, u"Vertrag"_s);
        b->MakeAktiv();
        EXPECT_EQ(Scalar(u"select BERICHT_AKTIV from BERICHT where OID = '00A1B2C3D4E5F603'"_s), u"F"_s);
        // Sets by SQL what MakeAktiv declined to set. The lookup now meets an active row with this
        // id and must still return no OID.
        Exec(u"update BERICHT set BERICHT_AKTIV = 'T' where OID = '00A1B2C3D4E5F603'"_s);
        TBericht suche;
        suche.SetBerichtRID(rid);
        suche.ReadAktivBerichtOID();
        EXPECT_TRUE(suche.OID().IsNull());
        // Clears the flag for the next round, which expects 'F' after MakeAktiv and would
        // otherwise find the 'T' set here.
        Exec(u"update BERICHT set BERICHT_AKTIV = 'F' where OID = '00A1B2C3D4E5F603'"_s);
    }
}

TEST_F(BerichtDB, TemplateGroupsWriteOnlyTheirColumns)
{
    TBericht b;
    b.SetOIDAsString(u"DEF0000000016300"_s);
    b.Read();
    b.SetBerichtSource(u"<neu/>"_s);
    // Changed together with the template to show that this group writes the template alone: the
    // row keeps the name "Journal".
    b.SetName(u"nicht gespeichert"_s);
    ExecuteVisitorGroup(u"SaveBerichtBerichtSource"_s, &b);
    EXPECT_EQ(Scalar(u"select NAME || ':' || BERICHTSOURCE from BERICHT where OID = 'DEF0000000016300'"_s),
        u"Journal:<neu/>"_s);

    b.SetBerichtVersion(13);
    b.SetName(u"Journal 2"_s);
    b.SetBerichtSource(u"<v13/>"_s);
    b.SetKopienanzahl(9);
    // This group writes version, name and template but not the number of copies. The joined value
    // is 13, "Journal 2", "<v13/>" and 1; the 9 set above stays out.
    ExecuteVisitorGroup(u"SystemUpdateStandardBericht"_s, &b);
    EXPECT_EQ(Scalar(u"select BERICHT_VERSION || NAME || BERICHTSOURCE || KOPIENANZAHL from BERICHT "
                     "where OID = 'DEF0000000016300'"_s),
        u"13Journal 2<v13/>1"_s);

    ExecuteVisitorGroup(u"SaveBerichtBerichtSource"_s, &b); // clean now: nothing written
    EXPECT_EQ(Scalar(u"select BERICHTSOURCE from BERICHT where OID = 'DEF0000000016300'"_s), u"<v13/>"_s);
}

TEST_F(BerichtDB, FullReplicationExportsEveryDefinition)
{
    // Gives the refused row an export option and the active flag, both of which must turn up in
    // the exported bytes below.
    Exec(u"update BERICHT set EXPORTOPTION = 'S', BERICHT_AKTIV = 'T' where OID = :OID"_s, { Refused });
    QByteArray out;
    TComponentWriter writer(out);
    TFullReplicationHelper helper;
    // The helper carries the writer to the visitors, and what they write collects in out. Both
    // therefore have to live until the group has run.
    helper.SetWriter(&writer);
    ExecuteVisitorGroup(u"Bericht_ReadFullReplication"_s, &helper);
    // One class name for each of the fixture's five rows, the refused one and the one with 30100
    // included.
    EXPECT_EQ(out.count(QByteArray("TBericht")), 5);
    EXPECT_TRUE(out.contains(QByteArray("<Vorlage Abgelehnt/>")));
    // The bytes before and after the name are searched as one sequence with it, so a match needs
    // the value directly behind its property. A name and an "S" somewhere else in the output would
    // not do.
    EXPECT_TRUE(out.contains(QByteArray::fromHex("0C") + "ExportOption" + QByteArray::fromHex("0601") + "S"));
    EXPECT_TRUE(out.contains(QByteArray::fromHex("0C") + "BerichtAktiv" + QByteArray::fromHex("09")));
}

TEST_F(BerichtDB, PrintAlignmentsAndTheirDeleteGuard)
{
    TDruckausrichtung d;
    d.SetOIDAsString(u"00A1B2C3D4E5F6AA"_s);
    d.SetName(QString(40, u'Ö'));
    d.SetVersatzOben(-2.5);
    d.SetVersatzLinks(1.25);
    d.Save();

    TDruckausrichtungList liste;
    liste.Read();
    ASSERT_EQ(liste.Count(), 1);
    EXPECT_EQ(liste.GetItems(0)->Name(), d.Name());
    EXPECT_DOUBLE_EQ(liste.GetItems(0)->VersatzOben(), -2.5);
    EXPECT_DOUBLE_EQ(liste.GetItems(0)->VersatzLinks(), 1.25);
    TDruckausrichtung einzeln;
    einzeln.SetOIDAsString(d.OIDAsString());
    einzeln.Read();
    EXPECT_EQ(einzeln.Name(), d.Name());

    // Answers each message with mrOk and records it, so the test can count the messages and read
    // their text.
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    EXPECT_TRUE(d.CanDelete(true));
    // Touches the fixture's four rows with the RID 16300. The refused one is among them, which is
    // why the message below speaks of 4 reports.
    Exec(u"update BERICHT set DRUCKAUSRICHTUNG_OID = :D where BERICHT_RID = 16300"_s, { d.OIDAsString() });
    // The argument decides only whether a message is shown: with false the refusal is silent, with
    // true it adds one request.
    EXPECT_FALSE(d.CanDelete(false));
    EXPECT_TRUE(messages.Requests().isEmpty());
    EXPECT_FALSE(d.CanDelete(true));
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests().at(0).Text,
        u"Die Druckausrichtung kann nicht gelöscht werden!\r\n"
        "Es gibt 4 Bericht(e) mit dieser Druckausrichtung."_s);
    EXPECT_EQ(messages.Requests().at(0).Icon, mtError);

    QByteArray out;
    TComponentWriter writer(out);
    TFullReplicationHelper helper;
    helper.SetWriter(&writer);
    ExecuteVisitorGroup(u"Druckausrichtung_ReadFullReplication"_s, &helper);
    EXPECT_TRUE(out.contains(QByteArray("TDruckausrichtung")));

    // named by reports, the row stays; free of them, it goes
    d.SetDeleted(true);
    EXPECT_THROW(d.Save(), ERecordChanged);
    EXPECT_EQ(Count(u"DRUCKAUSRICHTUNG"_s), 1);
    Exec(u"update BERICHT set DRUCKAUSRICHTUNG_OID = NULL where DRUCKAUSRICHTUNG_OID = :D"_s,
        { d.OIDAsString() });
    // Sets the delete state again after the refused save, so that the next Save tries the deletion
    // once more.
    d.SetObjectState(posDelete);
    d.Save();
    EXPECT_EQ(Count(u"DRUCKAUSRICHTUNG"_s), 0);
}
