// The conflict dialog shows each value as the program shows it elsewhere and marks every
// row whose values differ, amounts and dates included.
#include "ExchangeTestSupport.h"

#include "Gui/DBImport/frm_DBImportKonflikt.h"
#include "Models/u_BerichtBOM.h"
#include "Models/u_BuchungBOM.h"
#include "Models/u_ExportManager.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_RegisterVisitors.h"
#include "Models/u_TerminBOM.h"
#include "Platform/Persistence/ClassRegistry.h"
#include "Platform/Rtl/Format.h"

#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

/// The row of a property: its two texts and whether it is marked.
struct TShownRow
{
    // Text of column 1, the stored value; column 0 holds the caption by which Row finds the line
    // and column 2 the imported value.
    QString Local;
    QString Imported;
    bool Marked = false;
};

// Looks the row up by its exact caption among the top-level items and reads its two value columns.
// It counts as marked only if all three cells are both bold and red, so a half-marked row comes
// back as unmarked.
TShownRow Row(const TfrmDBImportKonflikt &dialog, const QString &name)
{
    const auto rows = dialog.vlvList->findItems(name, Qt::MatchExactly, 0);
    EXPECT_EQ(rows.size(), 1) << name.toStdString();
    // The expectation above records a failure but does not stop the function, so an unknown
    // caption has to leave here, before constFirst is called on an empty list.
    if (rows.isEmpty())
        return {};
    const QTreeWidgetItem *row = rows.constFirst();
    bool marked = true;
    for (int c = 0; c < 3; ++c)
        marked = marked && row->font(c).bold() && row->foreground(c).color() == Qt::red;
    return { row->text(1), row->text(2), marked };
}

/// The names of the marked rows.
QStringList MarkedRows(const TfrmDBImportKonflikt &dialog)
{
    QStringList names;
    // Tests only the bold font of column 0, which is enough to list the candidates; Row checks
    // colour and the other columns.
    for (int i = 0; i < dialog.vlvList->topLevelItemCount(); ++i)
        if (dialog.vlvList->topLevelItem(i)->font(0).bold())
            names << dialog.vlvList->topLevelItem(i)->text(0);
    return names;
}

} // namespace

TEST(DBImportKonflikt, AnAmountOrADateThatDiffersIsShownAndMarked)
{
    // Each case changes one value of the imported booking against a local one of 500 on 15 March
    // 2024. The third adds 40 raw units, 0.0040 at four decimals: both texts read 500,00 €, yet
    // the row must be marked, so the comparison has to use the values and not their texts.
    const struct
    {
        const char *name;
        Currency importedAmount;
        TDateTime importedDate;
        const char16_t *marked;
        TShownRow amount;
        TShownRow date;
    } cases[] = {
        { "only the amount", Currency(550), EncodeDate(2024, 3, 15), u"Bruttobetrag",
            { u"500,00 €"_s, u"550,00 €"_s, true }, { u"15.03.2024"_s, u"15.03.2024"_s, false } },
        { "only the date", Currency(500), EncodeDate(2024, 3, 16), u"Belegdatum",
            { u"500,00 €"_s, u"500,00 €"_s, false }, { u"15.03.2024"_s, u"16.03.2024"_s, true } },
        { "the amount beyond the cents", Currency::FromRaw(500 * Currency::Scale + 40),
            EncodeDate(2024, 3, 15), u"Bruttobetrag", { u"500,00 €"_s, u"500,00 €"_s, true },
            { u"15.03.2024"_s, u"15.03.2024"_s, false } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TBuchung lokal, importiert;
        // Both bookings get the same text, net amount and tax rate, so that none of these rows can
        // be marked and the one changed field stands alone.
        for (TBuchung *b : { &lokal, &importiert }) {
            b->SetBuchungstext(u"Grundbetrag Klasse B"_s);
            // Raw units have four decimals: 4201680 is 420.1680, which the dialog rounds to 420,17
            // €.
            b->SetNettobetrag(Currency::FromRaw(4201680));
            b->SetSteuersatz(19);
        }
        lokal.SetBruttobetrag(Currency(500));
        lokal.SetBelegdatum(EncodeDate(2024, 3, 15));
        importiert.SetBruttobetrag(c.importedAmount);
        importiert.SetBelegdatum(c.importedDate);
        // The imported object is passed first and the local one second, the reverse of the column
        // order; swapping them would exchange the two texts in each row.
        TfrmDBImportKonflikt dialog(importiert, lokal);
        // Compares the whole list, so a mark on a field that is equal on both sides fails the case
        // as well.
        EXPECT_EQ(MarkedRows(dialog), QStringList { QString::fromUtf16(c.marked) });
        const TShownRow amount = Row(dialog, u"Bruttobetrag"_s);
        EXPECT_EQ(amount.Local, c.amount.Local);
        EXPECT_EQ(amount.Imported, c.amount.Imported);
        EXPECT_EQ(amount.Marked, c.amount.Marked);
        const TShownRow date = Row(dialog, u"Belegdatum"_s);
        EXPECT_EQ(date.Local, c.date.Local);
        EXPECT_EQ(date.Imported, c.date.Imported);
        EXPECT_EQ(date.Marked, c.date.Marked);
        // numbers that are no dates stay numbers
        EXPECT_EQ(Row(dialog, u"Steuersatz"_s).Local, u"19"_s);
        EXPECT_EQ(Row(dialog, u"Nettobetrag"_s).Local, u"420,17 €"_s);
    }
}

TEST(DBImportKonflikt, DatesAndTimesOfAnAppointmentAreShownAsSuch)
{
    TTermin lokal, importiert;
    for (TTermin *t : { &lokal, &importiert }) {
        t->SetBeginnDatum(EncodeDate(2024, 2, 29));
        t->SetBeginnZeit(EncodeTime(14, 30));
        // A date that is not set must appear as an empty text, not as some day counted from zero.
        t->SetEndeDatum(NoDate);
    }
    // Only the imported appointment gets an end time. The local one stays unset and shows an empty
    // text, which makes this the single marked row. Its 30 seconds are shown, while 14:30 above
    // appears without any.
    importiert.SetEndeZeit(EncodeTime(16, 5, 30));
    TfrmDBImportKonflikt dialog(importiert, lokal);
    EXPECT_EQ(Row(dialog, u"Beginnt am"_s).Local, u"29.02.2024"_s);
    EXPECT_EQ(Row(dialog, u"Beginnt um"_s).Imported, u"14:30"_s);
    EXPECT_EQ(Row(dialog, u"Endet am"_s).Imported, QString());
    const TShownRow ende = Row(dialog, u"Endet um"_s);
    EXPECT_EQ(ende.Local, QString());
    EXPECT_EQ(ende.Imported, u"16:05:30"_s);
    EXPECT_TRUE(ende.Marked);
    EXPECT_EQ(MarkedRows(dialog), QStringList { u"Endet um"_s });
    // The formatter is also called directly: here the type name is passed along with the value and
    // yields date and time together, while the amount and the truth value below are given without
    // one.
    EXPECT_EQ(ConflictValueText(EncodeDateTime(2024, 3, 15, 8, 15), "TDateTime"), u"15.03.2024 08:15"_s);
    EXPECT_EQ(ConflictValueText(QVariant::fromValue(Currency(1234))), u"1.234,00 €"_s);
    EXPECT_EQ(ConflictValueText(true), u"Ja"_s);
}

// The rows name their fields by the captions the user knows, never by the names the program
// keeps them under: the branch's street and e-mail, the report's number and printer, and no
// reference by OID or abbreviation in any class the exchange carries.
TEST(DBImportKonflikt, FieldsAreNamedByTheirGermanCaptions)
{
    RegisterAllVisitors(); // the exchanged classes, made by their names
    const auto captions = [](const TCustomDBObject &object) {
        // The same object stands on both sides, so nothing differs; the dialog lists equal fields
        // too, which is what lets the captions be collected from it.
        TfrmDBImportKonflikt dialog(object, object);
        QStringList names;
        for (int i = 0; i < dialog.vlvList->topLevelItemCount(); ++i) {
            names << dialog.vlvList->topLevelItem(i)->text(0);
            // shown whole, not cut off with "..."
            EXPECT_GT(
                dialog.vlvList->columnWidth(0), dialog.vlvList->fontMetrics().horizontalAdvance(names.last()))
                << names.last().toStdString();
        }
        return names;
    };
    const QStringList fahrschule = captions(TFahrschule());
    for (const QString &name : { u"Straße"_s, u"Straße Zusatz"_s, u"E-Mail"_s, u"Telefon (1)"_s, u"PLZ"_s })
        EXPECT_TRUE(fahrschule.contains(name))
            << name.toStdString() << ": " << fahrschule.join(u'|').toStdString();
    const QStringList bericht = captions(TBericht());
    for (const QString &name : { u"Berichtsnummer"_s, u"Druck für Nadeldrucker"_s, u"Druckausrichtung"_s })
        EXPECT_TRUE(bericht.contains(name)) << name.toStdString() << ": " << bericht.join(u'|').toStdString();

    TExportManager manager;
    for (const TExportItem &item : manager.Items()) {
        SCOPED_TRACE(item.ClassName().toStdString());
        // The pointer owns the new object for one pass of the loop; row below only points into it.
        // If the class is no TCustomDBObject, the cast gives null and the assertion ends the test.
        const std::unique_ptr<TPerObjAbs> object(CreatePerObj(item.ClassName()));
        const auto *row = qobject_cast<const TCustomDBObject *>(object.get());
        ASSERT_TRUE(row);
        for (const QString &name : captions(*row)) {
            // Signs of an internal name: a trailing OID, an underscore, "Strasse" or "ae" in place
            // of ß or ä, or a leading "View". A caption such as "Straße" passes.
            EXPECT_FALSE(name.endsWith(u"OID"_s) || name.contains(u'_') || name.contains(u"Strasse"_s)
                || name.contains(u"ae"_s) || name.startsWith(u"View"_s))
                << name.toStdString();
        }
    }
}

// What a school meets: its own cost item and lesson changed after an import, the same file
// imported again; each conflict shows the stored and the imported values as such.
class DBImportKonfliktDB : public ExchangeFixture
{
};

// Branch A's export is imported into branch B once without changes, then two stored values are
// altered and the same file is imported again. The conflict handler builds the dialog for each
// clash and collects its marked rows, which are checked after the import.
TEST_F(DBImportKonfliktDB, AChangedAmountAndDateOfImportedObjectsAreShownAndMarked)
{
    FillBranchA();
    TExportManager manager;
    const QByteArray file = ExportFrom(manager,
        { 100, 101, 110, 111, 120, 121, 122, 123, 124, 125, 130, 131, 132, 133, 140, 150, 151, 152, 170, 171,
            175, 176, 200, 201, 202 });
    ASSERT_FALSE(file.isEmpty());
    SwitchToBranchB();
    TExportManager first;
    SelectAll(first);
    ASSERT_EQ(Import(first, file), 0);
    // There is no where clause, so each cost item is set to 150; the final query, which has none
    // either, reads the amount back.
    Exec(u"update KOSTENPOSTEN set BETRAG = 150"_s);
    Exec(u"update PRAXISFAHRSTUNDE set DATUM = '2026-12-02' where OID = 'A0000000000000D3'"_s);

    QHash<QString, QHash<QString, TShownRow>> shown; // class name → marked rows
    TExportManager again;
    SelectAll(again);
    // Runs inside the second Import call and writes to shown by reference. Indexing shown creates
    // an entry for the class even if no row is marked, so a needless conflict about another class
    // would raise the size checked below.
    again.OnConflict = [&](TCustomDBObject *imported, TCustomDBObject *local, bool &take) {
        TfrmDBImportKonflikt dialog(*imported, *local);
        auto &rows = shown[QString::fromLatin1(imported->metaObject()->className())];
        for (const QString &name : MarkedRows(dialog))
            rows.insert(name, Row(dialog, name));
        // Only the lesson has a differing "Datum"; its start time was left alone and must be shown
        // as a time, without a mark.
        if (rows.contains(u"Datum"_s)) {
            EXPECT_EQ(Row(dialog, u"Start"_s).Local, u"08:15"_s);
            EXPECT_FALSE(Row(dialog, u"Start"_s).Marked);
        }
        // Declines the imported object, so the local change survives; the import must still return
        // 0.
        take = false;
    };
    EXPECT_EQ(Import(again, file), 0);
    ASSERT_EQ(shown.size(), 2);
    for (const auto &[kind, rows] : shown.asKeyValueRange()) {
        SCOPED_TRACE(kind.toStdString());
        // Has to be an assertion, since the next line dereferences the first entry and an empty
        // hash has none.
        ASSERT_EQ(rows.size(), 1);
        const auto &[name, row] = *rows.constKeyValueBegin();
        // A hash has no fixed order, so the marked caption decides which values are expected: 150
        // against 133,33 for the cost item, 2 against 1 December for the lesson.
        if (name == u"Betrag"_s) {
            EXPECT_EQ(row.Local, u"150,00 €"_s);
            EXPECT_EQ(row.Imported, u"133,33 €"_s);
        } else {
            EXPECT_EQ(name, u"Datum"_s);
            EXPECT_EQ(row.Local, u"02.12.2026"_s);
            EXPECT_EQ(row.Imported, u"01.12.2026"_s);
        }
        EXPECT_TRUE(row.Marked);
    }
    // kept: the local values stay
    EXPECT_EQ(Scalar(u"select BETRAG from KOSTENPOSTEN"_s), u"150.0000"_s);
}
