/*
 * Drives the theory topic list, its topic dialog and its options dialog through the widgets, then
 * compares the result with the database and the program options. Each test stores what topics it
 * needs first, opens the list from the main menu, and does its work in a callback that runs while
 * the list is shown. Dialogs are handled by a second callback nested in the first, so list checks
 * placed after it see the state once the dialog has closed. Checks on database columns mostly
 * follow after the list itself has closed.
 */
#include "QuestionDefaults.h"
#include "StammdatenTestSupport.h"

#include "Core/u_Options.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Stammdaten/frm_Theoriethema.h"
#include "Gui/Stammdaten/frm_TheoriethemaList.h"
#include "Gui/Stammdaten/frm_TheoriethemenRahmenplanOptionen.h"
#include "LayoutCheck.h"
#include "Models/u_TheoriethemaBOM.h"

#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

// Class sets are bit masks in which class number n is bit n, so class 5 gives 32. The same value
// appears as "KS":32 in the stored options.
constexpr int KlasseB = 1 << 5;
// Three bits, 128 + 512 + 1024 = 1664, so a topic with this mask shows three checked entries in
// the dialog's class box.
constexpr int KlassenCundCE = (1 << 7) | (1 << 9) | (1 << 10);

// Gives each test the same starting options: the global ones select basic material and class B,
// the local ones are empty and switched off. Tests that expect {"GS":true,"KS":32} rely on this.
class TheoriethemaList : public StammdatenFixture
{
protected:
    void SetUp() override
    {
        // Must come first: it creates the database module and logs the administrator in, and the
        // global options saved below go to the database.
        StammdatenFixture::SetUp();
        GetOptions().Theoriethemen()->SetUseLocalRahmenplanOptions(false);
        GetOptions().Theoriethemen()->SetLocalRahmenplanOptions({});
        GetOptions().Theoriethemen()->SetShowThemaPrefix(true);
        SaveGlobalRahmenplanOptionen({ true, KlasseB });
    }
    // Stores a topic and returns its OID, for selecting it in the list or reading its row later. A
    // klassen of 0 makes it basic material; any other mask makes it class-specific.
    QString thema(const QString &titel, int klassen, int index)
    {
        return store<TTheoriethema>([&](TTheoriethema &t) {
            t.SetThema(titel);
            t.SetKlassen(klassen);
            t.SetIdxNummer(index);
        });
    }
    // Cell texts of one column in the current row order, so a call after sorting reflects the new
    // order.
    static QStringList shown(const TtiVTListView *list, int column)
    {
        QStringList texts;
        for (int row = 0; row < list->RowCount(); ++row)
            texts << list->Model()->CellText(list->ObjectAt(row), column);
        return texts;
    }
    // The global options are kept as JSON in the THEMA column of a reserved row of the topic
    // table, found by its fixed OID.
    QString optionenJson()
    {
        return column(u"THEORIETHEMA"_s, u"THEMA"_s, QString::fromUtf16(TTheoriethema::OptionenOID));
    }
    // Checks the entry whose tag is the class number, since an entry's position need not equal it.
    // Other entries keep their state, so repeated calls add classes; a number without an entry
    // changes nothing.
    static void checkKlasse(TcxCheckComboBox *combo, int klasse)
    {
        for (int i = 0; i < combo->ItemCount(); ++i)
            if (combo->ItemTag(i).toInt() == klasse)
                combo->SetItemChecked(i, true);
    }
};

} // namespace

TEST_F(TheoriethemaList, ShowsStoredTopicsFirstAndTheCurriculumsTopicsOfTheOptionsReadOnly)
{
    // Stored with index 7 before the topic with index 3, so the expected order 00003, 00007 can't
    // come from the order of saving.
    const QString eigenes = thema(u"Verhalten bei Glätte"_s, KlassenCundCE, 7);
    thema(u"Ärger im Verkehr"_s, 0, 3);
    openList<TfrmTheoriethemaList>(u"btnStammdaten_Theoriethemen"_s, [&](TfrmTheoriethemaList &list) {
        EXPECT_EQ(list.windowTitle(), u"Übersicht Theoriethemen"_s);
        SaveShot(&list, u"TheoriethemaList"_s);
        const QStringList index = shown(list.vlvList, 0);
        const QStringList titel = shown(list.vlvList, 1);
        ASSERT_GT(titel.size(), 2);
        EXPECT_EQ(index.mid(0, 2), (QStringList { u"00003"_s, u"00007"_s }));
        EXPECT_EQ(titel.mid(0, 2), (QStringList { u"Ärger im Verkehr"_s, u"Verhalten bei Glätte"_s }));
        bool grundstoff = false;
        bool klasseB = false;
        // The two stored topics fill rows 0 and 1; from row 2 on come the curriculum's topics,
        // marked with the prefix "[R] ".
        for (int row = 2; row < list.vlvList->RowCount(); ++row) {
            const auto *t = static_cast<const TTheoriethema *>(list.vlvList->ObjectAt(row));
            EXPECT_TRUE(titel.at(row).startsWith(u"[R] "_s)) << titel.at(row).toStdString();
            // With basic material and class B selected, a topic must have mask 0 or contain bit 5.
            // Other classes may be set beside B.
            EXPECT_TRUE(t->Klassen() == 0 || (t->Klassen() & KlasseB) != 0) << t->Klassen();
            grundstoff |= t->Klassen() == 0;
            klasseB |= t->Klassen() != 0;
        }
        // The loop would also pass if one kind were absent, so this requires at least one topic of
        // each.
        EXPECT_TRUE(grundstoff && klasseB);

        // The class column: C/CE before basic material, stored topics first in both directions.
        list.vlvList->Model()->sort(2, Qt::AscendingOrder);
        EXPECT_EQ(shown(list.vlvList, 1).mid(0, 2),
            (QStringList { u"Verhalten bei Glätte"_s, u"Ärger im Verkehr"_s }));
        list.vlvList->Model()->sort(2, Qt::DescendingOrder);
        EXPECT_EQ(shown(list.vlvList, 1).mid(0, 2),
            (QStringList { u"Ärger im Verkehr"_s, u"Verhalten bei Glätte"_s }));

        // Stored topics stay on top in either sort direction, so the last row is sure to be a
        // curriculum topic.
        list.vlvList->SelectByOID(
            list.vlvList->ObjectAt(list.vlvList->RowCount() - 1)->OID().AsString(), false);
        // The actions' enabled state is refreshed by hand after each change of selection, before
        // it is checked.
        list.ActionList->UpdateActions();
        EXPECT_FALSE(list.actEditItem->isEnabled());
        EXPECT_FALSE(list.actDeleteItem->isEnabled());
        list.vlvList->SelectByOID(eigenes, false);
        list.ActionList->UpdateActions();
        EXPECT_TRUE(list.actEditItem->isEnabled());
        EXPECT_TRUE(list.actDeleteItem->isEnabled());
        EXPECT_TRUE(list.actEinstellungen->isEnabled());
    });
}

TEST_F(TheoriethemaList, NewTopicNeedsATitleAndClassesForClassSpecificMaterial)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openList<TfrmTheoriethemaList>(u"btnStammdaten_Theoriethemen"_s, [&](TfrmTheoriethemaList &list) {
        const int opened = withDialog<TfrmTheoriethema>([&] { list.actAddItem->Execute(); },
            [&](TfrmTheoriethema &d) {
                EXPECT_TRUE(LayoutProblems(&d).isEmpty()) << LayoutProblems(&d).join(u"\n"_s).toStdString();
                SaveShot(&d, u"Theoriethema"_s);
                EXPECT_TRUE(d.rbGrundstoff->isChecked());
                EXPECT_FALSE(d.ccbKlassen->isEnabled());
                d.rbKlassenstoff->click();
                EXPECT_TRUE(d.ccbKlassen->isEnabled());
                // Title and classes are both still empty. One message must name both fields, and
                // the dialog must stay open for the input that follows.
                d.btnOk->Click();
                ASSERT_EQ(Texts(messages).size(), 1);
                EXPECT_TRUE(
                    Texts(messages).last().contains(u"Das Eingabefeld \"Thema\" darf nicht leer sein."_s));
                EXPECT_TRUE(
                    Texts(messages).last().contains(u"Das Eingabefeld \"Klassen\" darf nicht leer sein."_s));
                TypeInto(d.edtThema, u"Überholen auf Landstraßen"_s);
                SpinTo(d.sedtIdxNummer, 42);
                // The index is shown padded to five digits, as in the list's first column.
                EXPECT_EQ(d.sedtIdxNummer->SpinBox()->text(), u"00042"_s);
                checkKlasse(d.ccbKlassen, 7);
                checkKlasse(d.ccbKlassen, 10);
                d.btnOk->Click();
            });
        EXPECT_EQ(opened, 1);
        EXPECT_TRUE(shown(list.vlvList, 1).contains(u"Überholen auf Landstraßen"_s));
    });
    EXPECT_EQ(
        Scalar(u"select count(*) from THEORIETHEMA where THEMA = :P1"_s, u"Überholen auf Landstraßen"_s),
        u"1"_s);
    // Classes 7 and 10 give 128 + 1024 = 1152.
    EXPECT_EQ(
        Scalar(u"select KLASSEN from THEORIETHEMA where IDXNUMMER = 42"_s).toInt(), (1 << 7) | (1 << 10));
}

TEST_F(TheoriethemaList, ChoosingBasicMaterialClearsTheClasses)
{
    const QString oid = thema(u"Bremsen"_s, KlassenCundCE, 5);
    // No message is expected here, so any that appears fails the test with its text.
    TQuestionAnswers messages([](const MessageRequest &m) {
        ADD_FAILURE() << m.Text.toStdString();
        return mrOk;
    });
    openList<TfrmTheoriethemaList>(u"btnStammdaten_Theoriethemen"_s, [&](TfrmTheoriethemaList &list) {
        list.vlvList->SelectByOID(oid, false);
        ASSERT_EQ(list.vlvList->FocusedOID(), oid);
        const int opened = withDialog<TfrmTheoriethema>([&] { list.actEditItem->Execute(); },
            [&](TfrmTheoriethema &d) {
                EXPECT_TRUE(d.rbKlassenstoff->isChecked());
                EXPECT_EQ(CountCheckedComboItems(d.ccbKlassen), 3);
                // Switching to basic material must uncheck all three classes at once; OK then
                // saves the mask 0.
                d.rbGrundstoff->click();
                EXPECT_EQ(CountCheckedComboItems(d.ccbKlassen), 0);
                d.btnOk->Click();
            });
        EXPECT_EQ(opened, 1);
    });
    EXPECT_EQ(column(u"THEORIETHEMA"_s, u"KLASSEN"_s, oid).toInt(), 0);
}

TEST_F(TheoriethemaList, OptionsGoToTheDatabaseOrOnlyToThisComputer)
{
    openList<TfrmTheoriethemaList>(u"btnStammdaten_Theoriethemen"_s, [&](TfrmTheoriethemaList &list) {
        // Local: the database row stays as it is.
        withDialog<TfrmTheoriethemenRahmenplanOptionen>([&] { list.actEinstellungen->Execute(); },
            [&](TfrmTheoriethemenRahmenplanOptionen &d) {
                EXPECT_TRUE(LayoutProblems(&d).isEmpty()) << LayoutProblems(&d).join(u"\n"_s).toStdString();
                SaveShot(&d, u"TheoriethemenRahmenplanOptionen"_s);
                EXPECT_TRUE(d.rbGlobal->isChecked());
                EXPECT_TRUE(d.chkGrundstoff->Checked());
                EXPECT_TRUE(d.chkKlassen.at(1)->Checked()); // B
                EXPECT_FALSE(d.chkUseLocalRahmenplanOptions->isEnabled());
                d.rbLokal->click();
                EXPECT_TRUE(d.chkUseLocalRahmenplanOptions->isEnabled());
                // Switching to local shows the local options, which are empty, in place of the
                // global ones.
                EXPECT_FALSE(d.chkGrundstoff->Checked());
                // The index is the check box's position, not the class number: position 6 stands
                // for bit 16, position 1 for bit 5.
                Toggle(d.chkKlassen.at(6)); // T
                Toggle(d.chkUseLocalRahmenplanOptions);
                d.btnOk->Click();
            });
        EXPECT_EQ(optionenJson(), u"{\"GS\":true,\"KS\":32}"_s);
        EXPECT_EQ(
            GetOptions().Theoriethemen()->LocalRahmenplanOptions(), (TRahmenplanOptionen { false, 1 << 16 }));
        EXPECT_TRUE(GetOptions().Theoriethemen()->UseLocalRahmenplanOptions());
        // Guards the loop below, which would pass on an empty list. No topic was stored in this
        // test, so every row comes from the curriculum and must name class T.
        ASSERT_GT(list.vlvList->RowCount(), 0);
        for (int row = 0; row < list.vlvList->RowCount(); ++row)
            EXPECT_TRUE(list.vlvList->Model()->CellText(list.vlvList->ObjectAt(row), 2).contains(u"T"_s));

        // Global: the row takes the options; the local ones are switched off again.
        withDialog<TfrmTheoriethemenRahmenplanOptionen>([&] { list.actEinstellungen->Execute(); },
            [&](TfrmTheoriethemenRahmenplanOptionen &d) {
                EXPECT_TRUE(d.chkUseLocalRahmenplanOptions->Checked());
                // The check box for using local options is enabled only while local is chosen, so
                // it is switched off before going to global.
                d.rbLokal->click();
                Toggle(d.chkUseLocalRahmenplanOptions);
                d.rbGlobal->click();
                // Both were on, so toggling them turns {true, 32} into {false, 0}.
                Toggle(d.chkGrundstoff);
                Toggle(d.chkKlassen.at(1));
                d.btnOk->Click();
            });
    });
    EXPECT_EQ(optionenJson(), u"{\"GS\":false,\"KS\":0}"_s);
    EXPECT_FALSE(GetOptions().Theoriethemen()->UseLocalRahmenplanOptions());
}

TEST_F(TheoriethemaList, ReadOnlyOptionsHideOk)
{
    openList<TfrmTheoriethemaList>(u"btnStammdaten_Theoriethemen"_s, [&](TfrmTheoriethemaList &list) {
        // Set before the options are opened, because the dialog takes over the list's read-only
        // state.
        list.SetReadOnly(true);
        withDialog<TfrmTheoriethemenRahmenplanOptionen>([&] { list.actEinstellungen->Execute(); },
            [&](TfrmTheoriethemenRahmenplanOptionen &d) {
                EXPECT_FALSE(d.btnOk->isVisible());
                EXPECT_TRUE(d.chkGrundstoff->ReadOnly());
            });
    });
    EXPECT_EQ(optionenJson(), u"{\"GS\":true,\"KS\":32}"_s);
}

TEST_F(TheoriethemaList, PrintsTheTopics)
{
    // Installs the standard reports in the test database before the preview is run.
    InstallStandardBerichte();
    thema(u"Vorfahrt an Kreuzungen"_s, 0, 1);
    openList<TfrmTheoriethemaList>(u"btnStammdaten_Theoriethemen"_s,
        [&](TfrmTheoriethemaList &list) { list.actPrintPreview->Execute(); });
    // The preview reaches the test's services instead of a window. Exactly one report must have
    // arrived before the last one is read as PDF text.
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(text.contains(u"Vorfahrt an Kreuzungen"_s)) << text.toStdString();
}
