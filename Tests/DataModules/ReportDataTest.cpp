// The report datasets: every report id with its dataset names, classes and fields, the
// binding of the caller's data, and the value getters of the business-object reports.
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_ReportData.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_RDOAusbildung.h"
#include "Models/u_RDOMisc.h"
#include "Models/u_RDOPlanungItem.h"
#include "Models/u_RDORechnungsposten.h"
#include "Models/u_RegisterVisitors.h"
#include "Models/u_TerminBOM.h"
#include "Platform/Persistence/ClassRegistry.h"
#include "Platform/Rtl/ComponentStream.h"
#include "ReportTestSupport.h"

#include <QMetaProperty>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Fixture around one TdmReportData. A test selects a report id with SelectDatasets, optionally
// handing over data, and reads the outcome back through enabledNames, rows and value. FData keeps
// its state between selections, so the loops over case tables also show that a new selection
// replaces the previous one.
class ReportDataTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterAllVisitors(); }
    TdmReportData FData;

    // Walks the dataset slots by index, not through EnabledDatasets, so that the slot number is
    // part of the result. 17102 gives "0:Bescheinigung PraxisBus"; when nothing is switched on the
    // result is an empty string.
    QString enabledNames() const
    {
        QStringList out;
        for (int i = 0; i < TdmReportData::DatasetCount; ++i)
            if (FData.IsEnabled(FData.Dataset(i)))
                out << u"%1:%2"_s.arg(i).arg(FData.Dataset(i)->Name());
        return out.join(u" | "_s);
    }
    // Counts the bound rows whether or not the dataset is switched on. A report without datasets,
    // such as 17700, can therefore be checked for 0 rows in slot 0 as well.
    int rows(int index) const { return static_cast<int>(FData.Dataset(index)->Items().size()); }
    // Reads a field of the first row as display text. First() rewinds the dataset, so the answer
    // does not depend on earlier reads. A null value arrives as an empty string.
    QString value(const QString &field, int index = 0) const
    {
        TObjectListDataset *ds = FData.Dataset(index);
        ds->First();
        return ds->FieldValue(field).DisplayText();
    }
};

// A list of count report rows of class T.
template <class T> std::unique_ptr<TPerObjList> rowsOf(int count)
{
    // The rows are default-constructed and pass to the list, which deletes them. A count of 0
    // gives an empty list, not a null pointer; the binding test needs both as separate cases.
    auto list = std::make_unique<TPerObjList>();
    for (int i = 0; i < count; ++i)
        list->Add(new T);
    return list;
}

// A business object by its registered class name.
std::unique_ptr<TPerObjAbs> create(const char *className)
{
    // The caller owns the new object. Callers check the pointer with ASSERT_TRUE before they set
    // properties on it.
    return std::unique_ptr<TPerObjAbs>(CreatePerObj(QString::fromLatin1(className)));
}

} // namespace

// Selects every id without data and compares the switched-on datasets, then the field names of the
// main dataset. An id added to the module's table needs a row here too, or the comparison with
// KnownRIDs at the end fails.
TEST_F(ReportDataTest, EveryReportIdWithItsDatasets)
{
    const struct
    {
        int rid;
        // Compared as one exact string in UTF-8, with the slots in ascending order. An empty text
        // means that no dataset may be switched on.
        const char *datasets; // "index:user name | ..."
        // A null pointer skips the class and field checks, as for 17700, which has no main dataset
        // to look at.
        const char *mainClass; // class of xdsMain
        // Checked both ways: Caption must be there when this is true and must be missing when it
        // is false.
        bool caption; // Caption is a field of xdsMain
    } cases[] = {
        { 10100, "0:Tagesplanung", "TRDOPlanungItem", false },
        { 10200, "0:Wochenplanung", "TRDOPlanungItem", false },
        { 11100, "0:Fahrschüler", "TFahrschueler", true },
        { 11102, "0:Fahrschüler", "TFahrschueler", true },
        { 11110, "0:Kontaktdaten", "TRDOFahrschuelerKontakt", false },
        { 11200, "0:Fahrschule", "TFahrschule", false },
        { 11202, "0:Fahrschule", "TFahrschule", false },
        { 11300, "0:Fahrlehrer", "TFahrlehrer", true },
        { 11302, "0:Fahrlehrer", "TFahrlehrer", true },
        { 11400, "0:Fahrzeug", "TFahrzeug", true },
        { 11402, "0:Fahrzeug", "TFahrzeug", true },
        { 11500, "0:Fahrprüfer", "TFahrpruefer", true },
        { 11600, "0:Theoriethema", "TTheoriethema", true },
        { 12100, "0:Buchhaltung Mandant", "TMandant", true },
        { 12102, "0:Buchhaltung Buchkonto", "TBuchkonto", true },
        { 12104, "0:Buchhaltung Konto", "TKonto", false },
        { 12200, "0:Grundbetrag | 1:Grundbetrag Ausnahmen | 2:Praxisfahrstundenpreis | 3:Prüfungspreis",
            "TGrundbetragPreis", false },
        { 13100, "0:Leitfaden Fahrschüler", "TRDOLeitfadenFSItem", true },
        { 13200, "0:Leitfaden Vorlage", "TRDOLeitfadenVLItem", true },
        { 14100, "0:Prüfungstermin", "TRDOPruefungstermin", true },
        { 14200, "0:Prüfungsvorschlag", "TRDOPruefungsvorschlag", false },
        { 14300, "0:PrüfungAusbildungsabschluss", "TRDOPruefungAusbildungsabschluss", false },
        { 15200, "0:Theorie Anwesenheit", "TRDOStringItem", false },
        { 15300, "0:Theorieunterricht", "TRDOTheorieunterricht", false },
        { 16200, "0:Praxisfahrstunden", "TRDOFahrschuelerPraxis", false },
        { 16202, "0:Theorieunterrichtstunden", "TRDOTheorieunterricht", false },
        { 16204, "0:Prüfungen", "TRDOFahrschuelerPruefung", false },
        { 16206, "0:Rechnungsposten | 1:RechnungspostenFSKurz | 2:Mehrwertsteuer", "TRDORechnungsposten",
            false },
        { 16207, "0:Rechnungsposten | 1:RechnungspostenKompakt | 2:Mehrwertsteuer | 3:Teilzahlungen",
            "TRDORechnungsposten", false },
        { 16300, "0:Journal", "TRDOBuchung", false },
        { 16302, "0:Offene Rechnungen", "TRechnung", false },
        { 16400, "0:Termine", "TTermin", false },
        { 16402, "0:Aufgaben", "TAufgabe", false },
        { 17100, "0:Bescheinigung", "TRDOABBescheinigungPraxis", false },
        { 17102, "0:Bescheinigung PraxisBus", "TRDOABBescheinigungPraxisBus", false },
        { 17104, "0:Bescheinigung", "TRDOABBescheinigungTheorie", false },
        { 17106, "0:Bescheinigung Kompakt", "TRDOABBescheinigungKompakt", false },
        { 17108, "0:Bescheinigung Mofa", "TRDOABBescheinigungMofa", false },
        { 17130, "0:Ausbildung", "TRDOAusbildung", false },
        { 17300, "0:Tagesnachweis", "TRDOTagesnachweis", false },
        { 17500,
            "0:Allgemeindaten | 1:Theorie_Grundstoff | 2:Theorie_Klassenstoff | 3:Praxisfahrstunden | "
            "4:Fahrlehrer",
            "TRDOAusbildungsnachweis", false },
        { 17600, "0:Bestätigung", "TRDOBestaetigung", false },
        { 17700, "", nullptr, false },
        { 17800, "0:TeilnahmebescheinigungEH", "TRDOTeilnahmebescheinigungEH", false },
        { 17802, "0:TeilnahmebescheinigungLSM", "TRDOTeilnahmebescheinigungLSM", false },
        { 17804, "0:TeilnahmebescheinigungFSB96", "TRDOTeilnahmebescheinigungFSB96", false },
        { 17806, "0:TeilnahmebescheinigungFSB196", "TRDOTeilnahmebescheinigungFSB196", false },
        { 17807, "0:TeilnahmebescheinigungFSB197", "TRDOTeilnahmebescheinigungFSB197", false },
        { 18100, "0:Landratsamtsanträge", "TLandratsamtsantrag", false },
        { 19100, "0:Kontenstatus", "TRDOFinanzenKontenstatus", false },
        { 30100, "0:Ausbildungsvertrag", "TRDOAusbildungsvertrag", false },
        { 30200, "0:Landratsamtsantrag", "TRDOLandratsamtsantrag", false },
    };
    // Collected in the order of the cases. The comparison at the end respects order, so the cases
    // must stand in the order in which KnownRIDs returns the ids.
    QList<int> rids;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rid);
        rids << c.rid;
        // The result says that the id is known, not that there is data: it is true with a null
        // pointer as well.
        EXPECT_TRUE(FData.SelectDatasets(c.rid, nullptr));
        EXPECT_EQ(enabledNames(), QString::fromUtf8(c.datasets));
        for (TObjectListDataset *ds : FData.EnabledDatasets())
            EXPECT_TRUE(ds->Items().isEmpty()) << "nothing bound without data";
        // The id was already added to rids, so a report without a main class still counts in the
        // final comparison.
        if (!c.mainClass)
            continue;
        // Every class of the table is part of the program and registered by name.
        const QMetaObject *cls = FindPerObjClass(QString::fromLatin1(c.mainClass));
        // ASSERT leaves the whole test, since nothing useful can be said about the fields of a
        // class that is not registered. The remaining ids are then not checked in that run.
        ASSERT_NE(cls, nullptr) << c.mainClass;
        // No rows are bound at this point, so the field names must come from the class chosen for
        // the report, not from an object.
        const QStringList fields = FData.xdsMain()->FieldNames();
        EXPECT_FALSE(fields.isEmpty());
        EXPECT_EQ(fields.contains(u"Caption"_s), c.caption);
        // The object's key is never offered as a field of the main dataset, whichever report is
        // selected.
        EXPECT_FALSE(fields.contains(u"OIDAsString"_s));
    }
    EXPECT_EQ(TdmReportData::KnownRIDs(), rids) << "the table holds exactly these report ids";
}

// The successful selection of 10100 comes first on purpose: on a fresh module no dataset would be
// switched on anyway, and the empty result for the unknown id would prove nothing.
TEST_F(ReportDataTest, UnknownReportIdSwitchesEverythingOff)
{
    auto list = rowsOf<TRDOPlanungItem>(2);
    ASSERT_TRUE(FData.SelectDatasets(10100, list.get()));
    EXPECT_EQ(rows(0), 2);
    EXPECT_FALSE(FData.SelectDatasets(99999, list.get()));
    EXPECT_EQ(enabledNames(), QString());
    EXPECT_FALSE(TdmReportData::IsKnownRID(99999));
    // 0 must stay unknown because the report module's LoadedRID returns it when no template is
    // loaded.
    EXPECT_FALSE(TdmReportData::IsKnownRID(0));
}

// SelectDatasets returns true for each of these cases, even if the data does not fit the report,
// so only the number of rows tells whether something was bound.
TEST_F(ReportDataTest, BindingOfTheCallersData)
{
    auto planung = rowsOf<TRDOPlanungItem>(3);
    TRDOPlanungItem one;
    auto leer = rowsOf<TRDOPlanungItem>(0);
    auto ausbildungen = rowsOf<TRDOAusbildung>(2);
    TRDOAusbildung ausbildung;
    const struct
    {
        const char *name;
        int rid;
        // A list is a TPerObjAbs too, so the same parameter takes a list or a single object, and
        // the module has to tell them apart at run time.
        TPerObjAbs *data;
        // Rows expected in slot 0, the main dataset.
        int rows;
    } cases[] = {
        { "list report with a list", 10100, planung.get(), 3 },
        { "list report with one object: no binding", 10100, &one, 0 },
        { "list report with an empty list", 10100, leer.get(), 0 },
        { "object report with nil: switched on, no rows", 11102, nullptr, 0 },
        { "object report with an object", 17130, &ausbildung, 1 },
        { "list-or-object report with a list", 17130, ausbildungen.get(), 2 },
        { "caller report: the caller binds", 16206, planung.get(), 0 },
        { "report without datasets", 17700, planung.get(), 0 },
    };
    // The order of the cases matters: the list with 3 rows is followed by an object that must not
    // be bound, so rows left over from the previous selection would show up as 3 instead of 0.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(FData.SelectDatasets(c.rid, c.data));
        EXPECT_EQ(rows(0), c.rows);
    }
}

// For 16206 the selection only switches the datasets on; the rows come from BindList. Both
// datasets share one list here, but only the second gets its own getter, so the same row must give
// two different texts.
TEST_F(ReportDataTest, CallersBindTheirOwnDatasetsWithTheirGetters)
{
    ASSERT_TRUE(FData.SelectDatasets(16206, nullptr));
    TRDORechnungspostenList posten;
    auto *p = new TRDORechnungsposten;
    p->SetBuchtext(u"Grundbetrag Klasse B"_s);
    posten.Add(p);
    FData.BindList(FData.xdsMain(), &posten);
    // The getter answers one field itself and passes the others to StandardValue. RecNo counts
    // from 0: the first row has RecNo 0 and becomes "Zeile 1".
    FData.BindList(FData.xdsSub1(), &posten, [](const TObjectListDataset &ds, const QString &field) {
        return field == u"Buchtext"_s ? TReportValue::FromText(u"Zeile %1"_s.arg(ds.RecNo() + 1))
                                      : TdmReportData::StandardValue(ds, field);
    });
    EXPECT_EQ(value(u"Buchtext"_s, 0), u"Grundbetrag Klasse B"_s);
    EXPECT_EQ(value(u"Buchtext"_s, 1), u"Zeile 1"_s);
    // A getter changes values only. The field list stays that of the dataset, in this fixed order.
    EXPECT_EQ(FData.xdsSub1()->FieldNames(),
        (QStringList { u"Kategorie"_s, u"Buchtext"_s, u"Betrag"_s, u"MwStSatz"_s }));
    // A new selection drops the rows of the last one: they belong to objects freed since.
    ASSERT_TRUE(FData.SelectDatasets(16206, nullptr));
    EXPECT_EQ(rows(0), 0);
    EXPECT_EQ(rows(1), 0);
}

// The first report is compared with its complete field list, order included; for the second only
// the appended field and the excluded ones are checked.
TEST_F(ReportDataTest, FieldListsOfBusinessObjects)
{
    // A class of this area: the appointments of 16400, without Caption.
    ASSERT_TRUE(FData.SelectDatasets(16400, nullptr));
    EXPECT_EQ(FData.xdsMain()->FieldNames(),
        (QStringList { u"BeginnDatum"_s, u"BeginnZeit"_s, u"EndeDatum"_s, u"EndeZeit"_s, u"Betreff"_s,
            u"Bemerkung"_s }));
    // Open invoices: the training's caption instead of its OID, the booking date left out.
    ASSERT_TRUE(FData.SelectDatasets(16302, nullptr));
    const QStringList fields = FData.xdsMain()->FieldNames();
    // The caption of the training is placed behind the other fields, so it must be the last name.
    EXPECT_EQ(fields.last(), u"Ausbildung"_s);
    for (const QString &excluded : { u"AusbildungOID"_s, u"Buchdatum"_s, u"Caption"_s, u"OIDAsString"_s })
        EXPECT_FALSE(fields.contains(excluded)) << excluded.toStdString();
}

// Sehtest is set and Lichtbild keeps its initial state, so both texts are covered by one object.
// The words are English although the report texts around them are German.
TEST_F(ReportDataTest, BooleansReachTheTemplateAsTrueOrFalse)
{
    TRDOAusbildung ausbildung;
    ausbildung.SetSehtest(true);
    ASSERT_TRUE(FData.SelectDatasets(17130, &ausbildung));
    EXPECT_EQ(value(u"Sehtest"_s), u"True"_s);
    EXPECT_EQ(value(u"Lichtbild"_s), u"False"_s);
}

// The reports bind a list without regard to the class of its rows, so a getter may meet an object
// it cannot use. It must then return a marker text or null instead of treating the row as its own
// class.
TEST_F(ReportDataTest, RowsOfAnotherClassInBusinessObjectReports)
{
    // One row is enough, because value reads the first one. The same list serves all ids.
    auto strings = rowsOf<TRDOStringItem>(1);
    const struct
    {
        int rid;
        const char *field;
        const char *value;
    } cases[] = {
        { 11100, "Nachname", "UnAssigned DataItem" },
        { 11300, "Klassen", "UnAssigned DataItem" },
        { 11400, "Fahrzeugtyp", "UnAssigned DataItem" },
        { 11500, "Klassen", "UnAssigned DataItem" },
        { 11600, "Klassen", "UnAssigned DataItem" },
        { 12102, "Mandant", "UnAssigned DataItem" },
        { 12104, "Kontotyp", "UnAssigned DataItem" },
        // Open invoices and applications leave the value alone: null.
        { 16302, "Ausbildung", "" },
        { 18100, "Ausbildung", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rid);
        ASSERT_TRUE(FData.SelectDatasets(c.rid, strings.get()));
        EXPECT_EQ(value(QString::fromLatin1(c.field)), QString::fromLatin1(c.value));
    }
}

// Class sets are stored as bits in an integer and reach the report as names. The objects are
// created by class name, so the set is written through the Qt property.
TEST_F(ReportDataTest, ClassNamesOfMasterData)
{
    const int bBE = KlasseBit(fskB) | KlasseBit(fskBE);
    const struct
    {
        int rid;
        const char *cls;
        // A set of 0 reads differently by class: a theory topic becomes "Grundstoff", an examiner
        // has an empty text.
        int klassen;
        // The names follow the order of the class catalogue, not that of the expression: A | AM
        // gives "AM, A".
        const char *text;
    } cases[] = {
        { 11600, "TTheoriethema", 0, "Grundstoff" },
        { 11600, "TTheoriethema", bBE, "B, BE" },
        { 11300, "TFahrlehrer", bBE, "B, BE" },
        { 11400, "TFahrzeug", KlasseBit(fskA) | KlasseBit(fskAM), "AM, A" },
        { 11500, "TFahrpruefer", 0, "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cls);
        auto item = create(c.cls);
        ASSERT_TRUE(item);
        // setProperty does not fail loudly on a name the class does not declare; it adds a dynamic
        // property. A renamed property would therefore show up only as a wrong text below.
        item->setProperty("Klassen", c.klassen);
        TPerObjList list;
        // The object belongs to item. If the list owned it as well, it would be deleted twice.
        list.SetOwnsObjects(false);
        list.Add(item.get());
        ASSERT_TRUE(FData.SelectDatasets(c.rid, &list));
        EXPECT_EQ(value(u"Klassen"_s), QString::fromUtf8(c.text));
        EXPECT_EQ(value(u"klassen"_s), QString::fromUtf8(c.text)) << "field names ignore letter case";
    }
}

// Two fields whose stored form is not what the report prints: the held classes are an encoded
// binary stream, and the marital status is the key of a lookup entry.
TEST_F(ReportDataTest, LookupNamesAndHeldClassesOfLearners)
{
    auto fahrschueler = create("TFahrschueler");
    ASSERT_TRUE(fahrschueler);
    TdmDataBase db; // the static lookups
    // The held classes as the learner stores them: A and B, written in the other order.
    QByteArray stream;
    {
        // The writer lives in its own block, so that it is finished before the stream is encoded.
        TComponentWriter w(stream);
        w.WriteSignature();
        w.WriteInteger(1);
        w.WriteListBegin();
        // The sequence of writes is the format: for each class its number, a text, a date, two
        // texts and another date. B is written before A, yet the report must print "A, B", so the
        // stored order does not decide.
        for (int klasse : { int(fskB), int(fskA) }) {
            w.WriteInteger(klasse);
            w.WriteString(u"LRA Würzburg"_s);
            w.WriteDate(EncodeDate(2010, 5, 1));
            w.WriteString(u"L1"_s);
            w.WriteString(u"S1"_s);
            w.WriteDate(EncodeDate(2012, 5, 1));
        }
        w.WriteListEnd();
    }
    // The property holds text, hence the binary stream is set in its Base64 form.
    fahrschueler->setProperty("KlassenVorhanden", EncodeBase64Lines(stream));
    // The key is taken from the first lookup entry instead of being written out, so the test does
    // not depend on what that entry is. The report must show the name for it.
    const QString key = db.LkpFamilienstand().Items(0)->InternalKey();
    fahrschueler->setProperty("Familienstand", key);
    ASSERT_TRUE(FData.SelectDatasets(11102, fahrschueler.get()));
    EXPECT_EQ(value(u"KlassenVorhanden"_s), u"A, B"_s);
    EXPECT_EQ(value(u"Familienstand"_s), db.LkpFamilienstand().Items(0)->Name());
    EXPECT_FALSE(FData.xdsMain()->FieldNames().contains(u"FahrschuleOID"_s));
}
