#include "Core/u_ExportManager.h"
#include "Models/u_CustomObjects.h"
#include "Models/u_DynamicLookupsBOM.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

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
    TKind FArt = kaZwei;
    QString FJapanisch;
};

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
    expected += QByteArray::fromHex("06") + "Nummer" + QByteArray::fromHex("0200");
    expected += QByteArray::fromHex("03") + "Art" + QByteArray::fromHex("0706") + "kaZwei";
    expected += QByteArray::fromHex("09") + "Japanisch" + QByteArray::fromHex("1202000000E5652C67");
    expected += QByteArray::fromHex("09") + "ObjectOID" + QByteArray::fromHex("0600");
    expected += QByteArray::fromHex("00");
    EXPECT_EQ(out.toHex(' ').toStdString(), expected.toHex(' ').toStdString());

    s.FBetrag = 1.0;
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
    EXPECT_EQ(FullReplicationVisitorName(&TTTestthema::staticMetaObject), u"estthema_ReadFullReplication"_s);
}

#include "CustomObjectsTest.moc"
