/*
 * Runs the full replication export for ten classes of the training area and inspects the exchange
 * record each one yields. One table drives the test: a row goes in by plain SQL, the visitor group
 * named after the class runs with a helper that holds a component writer, and the bytes written
 * are checked. No business object is saved on the way, so the rows hold just the columns named in
 * the inserts.
 */
#include "AusbildungTestSupport.h"

#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_ExportManager.h"
#include "Models/u_LandratsamtsantragBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Platform/Rtl/ComponentStream.h"

using namespace Qt::StringLiterals;

class AustauschDB : public AusbildungFixture
{
};

// Every table of the area writes one exchange record per row, named by its class and OID.
TEST_F(AustauschDB, FullReplicationOfEveryTable)
{
    const struct
    {
        const QMetaObject *cls;
        const char *insert;
        // Name of the published property, not of the column: RECHNUNGNUMMER, for one, is exchanged
        // as Rechnungsnummer.
        const char *field;
    } cases[] = {
        { &TAusbildungsart::staticMetaObject, "insert into AUSBILDUNGSART (OID, NAME) values (:P1, 'Normal')",
            "Name" },
        { &TPreisliste::staticMetaObject, "insert into PREIS_PREISLISTE (OID, NAME) values (:P1, 'Standard')",
            "PreisDaten" },
        { &TFahrschueler::staticMetaObject,
            "insert into FAHRSCHUELER (OID, NACHNAME, KK_PRUEFNUMMER) values (:P1, 'Muster', '123')",
            "Nachname" },
        { &TAusbildung::staticMetaObject, "insert into AUSBILDUNG (OID, KLASSENBEANTRAGT) values (:P1, 32)",
            "KlassenBeantragt" },
        { &TTheorieunterricht::staticMetaObject,
            "insert into THEORIEUNTERRICHT (OID, DAUER) values (:P1, 90)", "Dauer" },
        { &TPraxisfahrstunde::staticMetaObject,
            "insert into PRAXISFAHRSTUNDE (OID, \"START\", DAUER) values (:P1, '1899-12-30 08:15:00', 45)",
            "Start" },
        { &TPruefungstermin::staticMetaObject,
            "insert into PRUEFUNGSTERMIN (OID, PRUEFART) values (:P1, 'P')", "Pruefart" },
        { &TKostenposten::staticMetaObject, "insert into KOSTENPOSTEN (OID, BETRAG) values (:P1, 133.33)",
            "Betrag" },
        { &TRechnung::staticMetaObject,
            "insert into RECHNUNG (OID, RECHNUNGNUMMER) values (:P1, '2024-0001')", "Rechnungsnummer" },
        { &TLandratsamtsantrag::staticMetaObject,
            "insert into LANDRATSAMTSANTRAG (OID, KLASSEN) values (:P1, 96)", "Klassen" },
    };
    // One OID serves all cases because each insert goes to a different table.
    const QString oid = u"A0000000000000E1"_s;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cls->className());
        Exec(QString::fromLatin1(c.insert), { oid });
        // A new buffer per case; with a shared one the count of class names at the end would
        // include earlier records.
        QByteArray data;
        TComponentWriter writer(data);
        TFullReplicationHelper helper;
        helper.SetWriter(&writer);
        ExecuteVisitorGroup(FullReplicationVisitorName(c.cls), &helper);
        TComponentReader reader(data);
        reader.ReadListBegin();
        EXPECT_EQ(reader.ReadString(), QString::fromLatin1(c.cls->className()));
        EXPECT_TRUE(data.contains(QByteArray(c.field)));
        EXPECT_TRUE(data.contains(oid.toLatin1()));
        // The learner row does hold a check code, '123', so its absence here is not due to an
        // empty column.
        EXPECT_FALSE(data.contains("KK_Pruefnummer"));
        EXPECT_FALSE(data.contains("Bruttobetrag")); // computed, never exchanged
        EXPECT_EQ(data.count(QByteArray(c.cls->className())), 1);
    }
}
