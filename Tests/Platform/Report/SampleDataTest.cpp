// Sample data for templates from JSON: typed values, datasets with and without rows, and
// clear messages for what does not fit.
#include "Platform/Report/Report.h"
#include "Platform/Report/ReportSampleData.h"
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Checks how FromJson gives every JSON value its kind, through a table of names and expected
// values.
TEST(SampleData, ValuesOfEveryKind)
{
    // Text, numbers, true and null get their kind from JSON itself. An object with exactly one
    // member names the kind where JSON has none, so money is passed as a string and needs no
    // floating-point step.
    const TReportSampleData data = TReportSampleData::FromJson(R"({
        "variables": {
            "Text": "O'Brien", "Ganz": 12, "Zahl": 7.5, "Ja": true, "Leer": null,
            "Geld": { "currency": "-1234.56" }, "Tag": { "date": "2024-02-29" },
            "Zeit": { "date": "2024-02-29T13:05:00" }, "Fest": { "integer": "3" }
        }})");
    // Raw currency counts ten-thousandths: -1234.56 becomes -12345600. A time is a fraction of a
    // day: 13:05 is 785 minutes, and 785 / 1440 is added to the date.
    const struct
    {
        const char *name;
        TReportValue expected;
    } cases[] = {
        { "Text", TReportValue::FromText(u"O'Brien"_s) },
        { "Ganz", TReportValue::FromInteger(12) },
        { "Zahl", TReportValue::FromFloat(7.5) },
        { "Ja", TReportValue::FromBoolean(true) },
        { "Leer", TReportValue() },
        { "Geld", TReportValue::FromCurrency(Currency::FromRaw(-12345600)) },
        { "Tag", TReportValue::FromDateTime(EncodeDate(2024, 2, 29)) },
        { "Zeit", TReportValue::FromDateTime(EncodeDate(2024, 2, 29) + (13 * 60 + 5) / 1440.0) },
        { "Fest", TReportValue::FromInteger(3) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto it = std::find_if(data.Variables.begin(), data.Variables.end(),
            [&](const auto &v) { return v.first == QLatin1StringView(c.name); });
        // The assertion has to end the test here, because the lines below dereference the
        // iterator.
        ASSERT_NE(it, data.Variables.end());
        if (c.expected.GetKind() == TReportValue::Kind::DateTime)
            EXPECT_NEAR(it->second.AsFloat(), c.expected.AsFloat(), 1e-9);
        else
            EXPECT_EQ(it->second, c.expected);
    }
}

TEST(SampleData, DatasetsBindAndPrint)
{
    const TReportSampleData data = TReportSampleData::FromJson(R"({
        "datasets": {
            "Posten": [ { "Text": "Grundbetrag", "Betrag": { "currency": "300" } },
                        { "Text": "Übungsfahrt", "Extra": true } ],
            "Leer": { "fields": [ "Text" ], "rows": [] }
        }})");
    // The size is asserted first because at(0) and at(1) below rely on two datasets.
    ASSERT_EQ(data.Datasets.size(), 2u);
    // Datasets come in the order of their names, not of the JSON text: "Leer" is first although
    // "Posten" is written before it.
    const TMemoryDataset &leer = *data.Datasets.at(0);
    EXPECT_EQ(leer.Name(), u"Leer"_s);
    // A dataset without rows has nothing to take its fields from, so the "fields" list supplies
    // them.
    EXPECT_EQ(leer.FieldNames(), QStringList { u"Text"_s });
    EXPECT_EQ(leer.RowCount(), 0);
    TMemoryDataset &posten = *data.Datasets.at(1);
    EXPECT_EQ(posten.FieldNames().size(), 3); // fields of all rows, a missing one is null
    // First and then Next put the cursor on the second row, the one without "Betrag".
    posten.First();
    posten.Next();
    EXPECT_TRUE(posten.FieldValue(u"Betrag"_s).IsNull());

    TReport report;
    report.LoadFromText(uR"(<report version="1"><page><data dataset="Posten"><row height="6">
        <text left="0" top="0" width="150" height="6">[Posten.Text]: [FormatMoney(Posten.Betrag)]</text>
        </row></data></page></report>)"_s);
    // The data is applied after the template is loaded and before Prepare reads it. The missing
    // amount of the second row prints as 0,00 €.
    data.ApplyTo(report);
    const TPreparedReport pages = report.Prepare();
    EXPECT_EQ(pages.PageTexts(0), (QStringList { u"Grundbetrag: 300,00 €"_s, u"Übungsfahrt: 0,00 €"_s }));
}

TEST(SampleData, FaultsAreNamed)
{
    // Each message is only a fragment that the error text must contain; where a name is at fault,
    // the fragment includes it.
    const struct
    {
        const char *name;
        QByteArray json;
        QString message;
    } cases[] = {
        { "no JSON", "{ variables", u"kein gültiges JSON"_s },
        { "not an object", "[1, 2]", u"braucht ein Objekt"_s },
        { "unknown member", R"({"variablen": {}})", u"„variablen“ ist unbekannt"_s },
        { "unknown type", R"({"variables": {"X": {"datum": "2024-02-29"}}})",
            u"„X“ braucht genau ein Element"_s },
        { "value does not fit", R"({"variables": {"X": {"currency": "12,50"}}})",
            u"„X“ ist kein Wert vom Typ „currency“"_s },
        { "no simple value", R"({"variables": {"X": [1]}})", u"„X“ hat keinen einfachen Wert"_s },
        { "row not an object", R"({"datasets": {"D": [1]}})", u"Eine Zeile von „D“ ist kein Objekt"_s },
        { "dataset not a list", R"({"datasets": {"D": 1}})", u"„D“ braucht eine Liste"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ExpectReportError([&] { TReportSampleData::FromJson(c.json); }, c.message);
    }
}
