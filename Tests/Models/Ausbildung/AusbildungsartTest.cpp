/*
 * Checks training types against a test database: their declared properties and defaults, the way
 * of a record through create, update and delete, the order of a list read, the guard against
 * deleting a type in use, and the replication stream. Tests write through the objects and read
 * back through a new list or plain SQL, or insert rows with SQL and let the objects read them. The
 * guard is asked twice, once silently and once with a message, and a scoped presenter catches the
 * message so that no window opens.
 */
#include "AusbildungTestSupport.h"

#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_ExportManager.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Widgets/u_MessageWindow.h"

using namespace Qt::StringLiterals;

namespace {
const QString Typ1 = u"A000000000000001"_s;
} // namespace

TEST(Ausbildungsart, PublishedPropertiesInExchangeOrder)
{
    EXPECT_EQ(DeclaredProperties(TAusbildungsart::staticMetaObject, TCustomDBObject::staticMetaObject),
        (QStringList { u"Aktiv"_s, u"Name"_s, u"Mindestalter"_s, u"Praxisvorlauf"_s, u"Theorievorlauf"_s,
            u"VorgabenAktiv"_s, u"AusbildungsvertragOID"_s, u"Zusatzvertrag1OID"_s, u"Zusatzvertrag2OID"_s,
            u"ViewUebersichtStatus"_s, u"ViewUebersichtPraxis"_s, u"ViewUebersichtTheorie"_s,
            u"ViewUebersichtPruefung"_s, u"IsVisibleInFahrausbildung"_s, u"Bemerkung"_s, u"PosIndex"_s }));
    // The view flags start as true. That matters beyond new objects, as they are not stored and a
    // type that is read shows these values again.
    TAusbildungsart neu;
    EXPECT_TRUE(neu.ViewUebersichtStatus() && neu.ViewUebersichtPraxis() && neu.ViewUebersichtTheorie()
        && neu.ViewUebersichtPruefung() && neu.IsVisibleInFahrausbildung());
    neu.SetName(u"B17"_s);
    EXPECT_EQ(neu.Caption(), u"B17"_s);
}

class AusbildungsartDB : public AusbildungFixture
{
protected:
    // Writes the training row by SQL, without a learner or a training object, since only the
    // reference to the type and the active flag matter here. Flags are stored as the characters T
    // and F.
    void insertAusbildung(const QString &oid, const QString &artOID, bool aktiv)
    {
        Exec(u"insert into AUSBILDUNG (OID, AKTIV, AUSBILDUNGSART_OID) values (:P1, :P2, :P3)"_s,
            { oid, aktiv ? u"T"_s : u"F"_s, artOID });
    }
};

TEST_F(AusbildungsartDB, SaveReadUpdateDeleteKeepsEveryColumn)
{
    TAusbildungsart art;
    art.SetAktiv(true);
    // Forty times Ü is 40 characters but 80 bytes in UTF-8, so a length counted in bytes or a
    // wrong character set would show in the name read back.
    art.SetName(QString(40, u'Ü'));
    art.SetMindestalter(17);
    art.SetPraxisvorlauf(1);
    art.SetTheorievorlauf(3);
    art.SetVorgabenAktiv(true);
    art.SetAusbildungsvertragOID(u"DEF0000000030100"_s);
    art.SetZusatzvertrag1OID(u"DEF0000000030101"_s);
    art.SetBemerkung(u"Begleitetes Fahren\nab 17"_s);
    art.SetPosIndex(7);
    art.SetViewUebersichtPraxis(false); // held in memory only
    art.SetIsVisibleInFahrausbildung(false);
    EXPECT_EQ(art.ObjectState(), posCreate);
    art.Save();
    EXPECT_EQ(art.ObjectState(), posClean);
    EXPECT_FALSE(art.OID().IsNull());

    // A separate list is read, so the values checked below come from the row and not from the
    // object that wrote it.
    TAusbildungsartList list;
    list.Read();
    ASSERT_EQ(list.Count(), 1);
    const TAusbildungsart &gelesen = *list.Items(0);
    EXPECT_EQ(gelesen.ObjectState(), posClean);
    EXPECT_EQ(gelesen.OIDAsString(), art.OIDAsString());
    EXPECT_EQ(gelesen.Name(), art.Name());
    EXPECT_EQ(gelesen.Mindestalter(), 17);
    EXPECT_EQ(gelesen.Praxisvorlauf(), 1);
    EXPECT_EQ(gelesen.Theorievorlauf(), 3);
    EXPECT_TRUE(gelesen.VorgabenAktiv());
    EXPECT_TRUE(gelesen.Aktiv());
    EXPECT_EQ(gelesen.AusbildungsvertragOID(), u"DEF0000000030100"_s);
    EXPECT_EQ(gelesen.Zusatzvertrag1OID(), u"DEF0000000030101"_s);
    EXPECT_EQ(gelesen.Zusatzvertrag2OID(), QString(16, u' ')); // an empty reference reads as the null OID
    EXPECT_EQ(gelesen.Bemerkung(), art.Bemerkung());
    EXPECT_EQ(gelesen.PosIndex(), 7);
    EXPECT_TRUE(gelesen.ViewUebersichtPraxis()); // the view flags come back True
    EXPECT_TRUE(gelesen.IsVisibleInFahrausbildung());
    EXPECT_EQ(Scalar(u"select VORGABEN_AKTIV from AUSBILDUNGSART"_s), u"T"_s);

    art.SetAktiv(false);
    art.SetMindestalter(18);
    // Changing a clean object moves it to posUpdate, and that state makes the next Save update the
    // existing row instead of inserting a second one.
    EXPECT_EQ(art.ObjectState(), posUpdate);
    art.Save();
    // Flag and age are joined in one value: 'F' and 18 give "F18".
    EXPECT_EQ(Scalar(u"select AKTIV || MINDESTALTER from AUSBILDUNGSART"_s), u"F18"_s);

    ASSERT_TRUE(art.CanDelete(false));
    // The mark alone does not remove the row; the Save after it does, and it leaves the object in
    // posDeleted.
    art.SetDeleted(true);
    art.Save();
    EXPECT_EQ(art.ObjectState(), posDeleted);
    EXPECT_EQ(Count(u"AUSBILDUNGSART"_s), 0);
}

TEST_F(AusbildungsartDB, ListReadKeepsDatabaseOrderNotPosIndex)
{
    // The positions are saved as 3, 1, 2, so a list sorted by PosIndex would read 123 and normally
    // differ from the order the database returns.
    for (int i : { 3, 1, 2 }) {
        TAusbildungsart art;
        art.SetName(u"Art %1"_s.arg(i));
        art.SetPosIndex(i);
        art.Save();
    }
    // The expected order is asked from the database and not written down, because a select without
    // "order by" promises none. Positions of one digit can be joined without a separator and still
    // be told apart.
    const QString order = Scalar(u"select list(POSINDEX, '') from (select POSINDEX from AUSBILDUNGSART)"_s);
    TAusbildungsartList list;
    list.Read();
    ASSERT_EQ(list.Count(), 3);
    QString gelesen;
    for (int i = 0; i < list.Count(); ++i)
        gelesen += QString::number(list.Items(i)->PosIndex());
    EXPECT_EQ(gelesen, order);
}

TEST_F(AusbildungsartDB, TypeInUseByActiveAndPassiveTrainingsCannotBeDeleted)
{
    // Two trainings use the type, one active and one inactive. The message must count 2, so a
    // guard that looked only at active trainings would be caught.
    Exec(u"insert into AUSBILDUNGSART (OID, NAME) values (:P1, 'B17')"_s, { Typ1 });
    insertAusbildung(u"B000000000000001"_s, Typ1, true);
    insertAusbildung(u"B000000000000002"_s, Typ1, false);
    TAusbildungsartList list;
    list.Read();
    TAusbildungsart &art = *list.Items(0);

    // The presenter records each request and answers it with OK. With false the guard refuses
    // silently; with true it refuses and leaves exactly one request.
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    EXPECT_FALSE(art.CanDelete(false));
    EXPECT_TRUE(messages.Requests().isEmpty());
    EXPECT_FALSE(art.CanDelete(true));
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests().at(0).Text,
        u"Die Ausbildungsart kann nicht gelöscht werden!\r\nEs gibt 2 Ausbildungen mit dieser Ausbildungsart."_s);
    EXPECT_EQ(messages.Requests().at(0).Icon, mtError);
}

// As every guard of master data: refused, and asked for a message, it says why.
TEST_F(AusbildungsartDB, AnUnansweredCountRefuses)
{
    TAusbildungsart art;
    art.SetOIDAsString(Typ1);
    // Without a connection the trainings cannot be counted. The guard must take this as a refusal,
    // not as a count of 0, which would permit the delete.
    gTIPerMgr().DisconnectDatabase();
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    EXPECT_FALSE(art.CanDelete(false));
    EXPECT_TRUE(messages.Requests().isEmpty());
    EXPECT_FALSE(art.CanDelete(true));
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests().at(0).Icon, mtError);
    // Only the first line is compared, as what follows it depends on the failure.
    EXPECT_TRUE(
        messages.Requests().at(0).Text.startsWith(u"Die Ausbildungsart kann nicht gelöscht werden!\r\n"_s));
}

TEST_F(AusbildungsartDB, FullReplicationWritesOneRecordPerRow)
{
    Exec(u"insert into AUSBILDUNGSART (OID, NAME, MINDESTALTER) values (:P1, 'Normal', 18)"_s, { Typ1 });
    QByteArray data;
    TComponentWriter writer(data);
    TFullReplicationHelper helper;
    // This first run has no writer, so the row is visited but the buffer must stay empty. The
    // second run, with the writer set, then accounts for all the data found below.
    ExecuteVisitorGroup(FullReplicationVisitorName(&TAusbildungsart::staticMetaObject), &helper);
    EXPECT_TRUE(data.isEmpty()); // without a writer nothing is accepted
    helper.SetWriter(&writer);
    ExecuteVisitorGroup(u"Ausbildungsart_ReadFullReplication"_s, &helper);

    TComponentReader reader(data);
    // The stream is read in the order it was written: the start of the list, then the class name.
    // The name and the OID of the row are only searched for in the raw bytes, so the layout of a
    // record is not fixed here.
    reader.ReadListBegin();
    EXPECT_EQ(reader.ReadString(), u"TAusbildungsart"_s);
    EXPECT_TRUE(data.contains("Normal"));
    EXPECT_TRUE(data.contains(Typ1.toLatin1()));
}
