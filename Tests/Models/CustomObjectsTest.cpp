/*
 * Checks how business objects are written as tagged byte records, how class names become visitor
 * group names, and whether the registered classes have the visitor groups they need. The record
 * tests set values on an object, let WriteObject send it through a TComponentWriter into a byte
 * array, and compare that array with bytes spelled out by hand. The registration test fills the
 * visitor manager first and then walks the class registry against a table of expected groups. Two
 * small classes declared here give the writer and the naming function cases of their own.
 */
#include "Models/u_CustomObjects.h"
#include "Models/u_DynamicLookupsBOM.h"
#include "Models/u_ExportManager.h"
#include "Models/u_RegisterVisitors.h"
#include "Platform/Persistence/ClassRegistry.h"
#include "Platform/Persistence/PerMgr.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Has a property for each case of the writer's rules: Boolean, integer, empty text, floating
// point, Currency, enumeration, read-only and a text outside Latin script. The records are
// expected in the order of these declarations, with ObjectOID last, so moving a Q_PROPERTY line
// changes the bytes the test must expect.
class TExchangeSample : public TCustomDBObject
{
    Q_OBJECT
public:
    enum TKind { kaEins, kaZwei };
    Q_ENUM(TKind)
private:
    Q_PROPERTY(bool Aktiv MEMBER FAktiv)
    Q_PROPERTY(int Nummer MEMBER FNummer)
    Q_PROPERTY(QString Leer MEMBER FLeer)
    Q_PROPERTY(double Betrag MEMBER FBetrag)
    Q_PROPERTY(Currency Preis MEMBER FPreis)
    Q_PROPERTY(TKind Art MEMBER FArt)
    Q_PROPERTY(QString NurLesen READ NurLesen)
    Q_PROPERTY(QString Japanisch MEMBER FJapanisch)
public:
    using TCustomDBObject::TCustomDBObject;
    QString NurLesen() const { return u"x"_s; }
    bool FAktiv = false;
    int FNummer = 0;
    QString FLeer;
    double FBetrag = 0;
    Currency FPreis;
    // Starts at the second enumerator, so that the name kaZwei in the record shows the value's own
    // name being written and not simply the first of the enumeration.
    TKind FArt = kaZwei;
    QString FJapanisch;
};

// Its name begins with three capital T, so that dropping one T and dropping the whole run give
// different results.
class TTTestthema : public TCustomDBObject
{
    Q_OBJECT
public:
    using TCustomDBObject::TCustomDBObject;
};

TEST(ExchangeRecord, LookupRecordHasTheDocumentedBytes)
{
    TLkpBeruf beruf;
    beruf.SetOIDAsString(u"00A1B2C3D4E5F607"_s);
    beruf.SetName(u"Maurer"_s);
    QByteArray out;
    TComponentWriter w(out);
    beruf.WriteObject(&w);
    // 01 opens the record and 00 closes it. A text value is 06, a one-byte length and the
    // characters: 0609 for the nine of the class name, 0610 for the sixteen of the OID. Property
    // names carry the length byte alone, without a tag.
    const QByteArray expected = QByteArray::fromHex("01") + QByteArray::fromHex("0609") + "TLkpBeruf"
        + QByteArray::fromHex("04") + "Name" + QByteArray::fromHex("0606") + "Maurer"
        + QByteArray::fromHex("09") + "ObjectOID" + QByteArray::fromHex("0610") + "00A1B2C3D4E5F607"
        + QByteArray::fromHex("00");
    EXPECT_EQ(out.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
    beruf.WriteObject(nullptr); // no writer: nothing
}

TEST(ExchangeRecord, WriterRulesForPropertyKinds)
{
    TExchangeSample s; // empty OID, zero values
    s.FJapanisch = u"日本"_s;
    QByteArray out;
    TComponentWriter w(out);
    s.WriteObject(&w);
    // Booleans, integers and enumerations always; empty texts and zero numbers never;
    // read-only properties never; texts whose UTF-8 is at least twice as long as wide strings.
    QByteArray expected = QByteArray::fromHex("01060F") + "TExchangeSample";
    expected += QByteArray::fromHex("05") + "Aktiv" + QByteArray::fromHex("08");
    // Tag 02 holds an integer in one byte, here the value 0. On the line before, the tag is the
    // value itself: 08 for false, with nothing after it.
    expected += QByteArray::fromHex("06") + "Nummer" + QByteArray::fromHex("0200");
    expected += QByteArray::fromHex("03") + "Art" + QByteArray::fromHex("0706") + "kaZwei";
    // The two characters take six bytes in UTF-8, which is at least twice two, so the wide form is
    // used: tag 12, the count 2 in four bytes, then E565 and 2C67, the UTF-16 units with the low
    // byte first.
    expected += QByteArray::fromHex("09") + "Japanisch" + QByteArray::fromHex("1202000000E5652C67");
    expected += QByteArray::fromHex("09") + "ObjectOID" + QByteArray::fromHex("0600");
    expected += QByteArray::fromHex("00");
    EXPECT_EQ(out.toHex(' ').toStdString(), expected.toHex(' ').toStdString());

    // Floating point values follow tag 05 as ten-byte extended numbers, low byte first. 1.0 has
    // the mantissa 8000000000000000 and the exponent 3FFF, hence seven zero bytes, 80 and FF3F.
    s.FBetrag = 1.0;
    // Currency counts in ten-thousandths, so the raw 25000 is 2.5, or 1.25 times 2. That gives the
    // mantissa byte A0 and the exponent 4000, written as 0040.
    s.FPreis = Currency::FromRaw(25000);
    out.clear();
    TComponentWriter w2(out);
    s.WriteObject(&w2);
    EXPECT_TRUE(
        out.contains(QByteArray::fromHex("06") + "Betrag" + QByteArray::fromHex("050000000000000080FF3F")));
    EXPECT_TRUE(
        out.contains(QByteArray::fromHex("05") + "Preis" + QByteArray::fromHex("0500000000000000A00040")));
}

TEST(FullReplication, NameDropsEveryLeadingT)
{
    EXPECT_EQ(FullReplicationVisitorName(&TLkpBeruf::staticMetaObject), u"LkpBeruf_ReadFullReplication"_s);
    EXPECT_EQ(FullReplicationVisitorName(&TExchangeSample::staticMetaObject),
        u"ExchangeSample_ReadFullReplication"_s);
    EXPECT_EQ(FullReplicationVisitorName(nullptr), QString());
    // All three leading T go, which leaves "estthema" and not "Testthema".
    EXPECT_EQ(FullReplicationVisitorName(&TTTestthema::staticMetaObject), u"estthema_ReadFullReplication"_s);
}

#include "CustomObjectsTest.moc"

TEST(VisitorRegistration, EveryBusinessObjectClassHasItsReadAndSaveGroups)
{
    RegisterAllVisitors();
    // Read and save groups of each stored business-object class; empty save: only read.
    struct Groups
    {
        QString read, save;
    };
    // Builds the entry of a class that follows the usual naming: "TKonto" is paired with
    // "TKontoList_Read" and "TKonto_Save". Classes with other group names are written out in the
    // table below.
    const auto own = [](const char *cls) {
        const QString c = QString::fromLatin1(cls);
        return std::pair { c, Groups { c + u"List_Read"_s, c + u"_Save"_s } };
    };
    QHash<QString, Groups> groups = {
        own("TAufgabe"),
        own("TAusbildung"),
        own("TAusbildungsart"),
        own("TBenutzer"),
        own("TBenutzerrecht"),
        own("TBericht"),
        own("TBuchkonto"),
        own("TBuchung"),
        own("TDruckausrichtung"),
        own("TFahrlehrer"),
        own("TFahrpruefer"),
        own("TFahrschueler"),
        own("TFahrschule"),
        own("TFahrzeug"),
        own("TKonto"),
        own("TKostenposten"),
        own("TLandratsamtsantrag"),
        own("TLeitfaden"),
        own("TLeitfadenPunkt"),
        own("TLkpPostleitzahl"),
        own("TMandant"),
        own("TNotiz"),
        own("TPraxisfahrstunde"),
        own("TPreisliste"),
        own("TPruefungstermin"),
        own("TRechnung"),
        own("TTermin"),
        own("TTheoriethema"),
        own("TTheorieunterricht"),
        own("TZusatzkosten"),
        { u"TLkpBeruf"_s, { u"Read_Lookup_Dynamic"_s, u"TLkpBeruf_Save"_s } },
        { u"TLkpStaatsangehoerigkeit"_s, { u"Read_Lookup_Dynamic"_s, u"TLkpStaatsangehoerigkeit_Save"_s } },
        { u"TPlanungFahrstundeItem"_s,
            { u"PlanungFahrlehrerFahrstunden_ReadList"_s, u"TPlanungFahrstundeItem_Save"_s } },
        { u"TPlanungUnterrichtItem"_s,
            { u"PlanungFahrlehrerEinteilungen_ReadList"_s, u"TPlanungUnterrichtItem_Save"_s } },
        { u"TPruefungsvorschlag"_s, { u"Pruefungsvorschlag_ReadList"_s, {} } },
        { u"TTreffer"_s, { u"SucheFahrschueler_Read"_s, {} } },
        { u"TViewFahrschuelerAusbildungen"_s, { u"ViewFahrschuelerAusbildungen_Read"_s, {} } },
        { u"TViewPlanFahrlehrerEinteilungen"_s, { u"ViewPlanFahrlehrerEinteilungen_Read"_s, {} } },
        { u"TViewPlanFahrlehrerFahrstunden"_s, { u"ViewPlanFahrlehrerFahrstunden_Read"_s, {} } },
        { u"TViewPlanFahrstundeBuchenDatum"_s, { u"ViewPlanFahrstundeBuchenDatum_Read"_s, {} } },
        { u"TViewPlanFahrstundeBuchenKladde"_s, { u"ViewPlanFahrstundeBuchenKladde_Read"_s, {} } },
        { u"TViewPlanFahrstundeOffenDatum"_s, { u"ViewPlanFahrstundeOffenDatum_Read"_s, {} } },
    };
    // Stored inside another object (price list, settings) or an abstract base.
    const QStringList keptElsewhere = { u"TAusnahmePreis"_s, u"TBuchungskreis"_s, u"TCustomPlanungItem"_s,
        u"TFahrstundePreis"_s, u"TGrundbetragPreis"_s, u"TMwStSatz"_s, u"TPruefungPreis"_s };

    TtiVisMgr &visMgr = gTIPerMgr().VisMgr();
    for (const QMetaObject *cls : RegisteredPerObjClasses()) {
        if (!cls->inherits(&TCustomDBObject::staticMetaObject))
            continue;
        const QString name = QString::fromLatin1(cls->className());
        SCOPED_TRACE(name.toStdString());
        if (keptElsewhere.contains(name)) {
            EXPECT_TRUE(visMgr.VisitorClasses(name + u"_Save"_s).isEmpty());
            continue;
        }
        ASSERT_TRUE(groups.contains(name)) << "a stored class without read and save groups in this table";
        // Taking the entry out of the table is what makes the last check work: whatever is still
        // there after the loop names a class that the registry does not hold.
        const Groups g = groups.take(name);
        EXPECT_FALSE(visMgr.VisitorClasses(g.read).isEmpty()) << g.read.toStdString();
        if (!g.save.isEmpty())
            EXPECT_FALSE(visMgr.VisitorClasses(g.save).isEmpty()) << g.save.toStdString();
        else
            EXPECT_TRUE(visMgr.VisitorClasses(name + u"_Save"_s).isEmpty())
                << "a saved class listed as read-only";
    }
    EXPECT_TRUE(groups.isEmpty()) << "classes missing from the class registry: "
                                  << QStringList(groups.keys()).join(u", "_s).toStdString();
}
