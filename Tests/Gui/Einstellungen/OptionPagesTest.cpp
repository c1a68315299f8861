/*
 * Drives the pages of the settings dialog with clicks and key presses and checks what reaches the
 * options in memory and the settings file. Two tests cover the conversion between decimal degrees
 * and whole degrees, minutes and seconds on its own; the others open the dialog, show a page by
 * its caption, change editors and mostly press Take or OK. Options that a page should start from
 * are set, or written to the file, before the dialog is opened. The presenters that answer
 * messages and modal dialogs live on the stack and have to be in place before the click that needs
 * them, since that click returns only after the answer.
 */
#include "EinstellungenTestSupport.h"
#include "Gui/Berichte/u_CustomEnvPattern.h"
#include "Gui/BrowseForFolder.h"
#include "Gui/Buchhaltung/frm_BuchhaltungBuchungskreis.h"
#include "Gui/Einstellungen/fm_EnBuchhaltung.h"
#include "Gui/Einstellungen/fm_EnDBBackup.h"
#include "Gui/Einstellungen/fm_EnOptionen.h"
#include "Gui/Einstellungen/fm_EnPlanung.h"
#include "Gui/u_ShellFunctions.h"
#include "LayoutCheck.h"
#include "Models/u_BuchungskreisBOM.h"
#include "Platform/Persistence/FbDatabase.h"
#include "Platform/Rtl/Currency.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/u_MessageWindow.h"
#include "QuestionDefaults.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// The empty subclass gives these tests a suite name of their own; set-up, tear-down and helpers
// stay those of the base.
class OptionPages : public SettingsFixture
{
};

// --- coordinates ---------------------------------------------------------------------------

TEST(Koordinaten, EveryDegreeMinuteAndSecondRoundTrips)
{
    // One object is filled part by part and the other only from the decimal value, so the parts
    // read back can come from nothing but the conversion.
    TKoordinaten joined;
    TKoordinaten split;
    int mismatches = 0;
    // Eight degree values with 3600 combinations of minute and second each make 28800 round trips.
    // Most sixtieths have no exact binary form, so a conversion that simply cut the double could
    // land one second too low for some of them.
    for (int grad : { 0, 1, 9, 10, 49, 88, 89, 179 }) {
        for (int minuten = 0; minuten < 60; ++minuten) {
            for (int sekunden = 0; sekunden < 60; ++sekunden) {
                joined.SetGrad(grad);
                joined.SetMinuten(minuten);
                joined.SetSekunden(sekunden);
                split.SetDecimal(joined.Decimal());
                if (split.Grad() != grad || split.Minuten() != minuten || split.Sekunden() != sekunden) {
                    // Reports the first five mismatches in detail and only counts the rest, so a
                    // broken conversion does not flood the log; the total is checked after the
                    // loops.
                    if (++mismatches <= 5)
                        ADD_FAILURE()
                            << grad << "° " << minuten << "' " << sekunden << "'' came back as "
                            << split.Grad() << "° " << split.Minuten() << "' " << split.Sekunden() << "''";
                }
                EXPECT_TRUE(joined.SameAs(joined.Decimal()));
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(Koordinaten, DecimalDegreesAreCutToWholeSeconds)
{
    // The two defaults show cutting as opposed to rounding: the fraction of 49.778611 is 2802.9996
    // seconds, that is 46 minutes and 42.9996 seconds, and the result is 42. In the same way
    // 10.196388 leaves 46.9968 seconds and gives 46. The fourth row adds up to 1.499 seconds and
    // gives 1.
    const struct
    {
        const char *name;
        double degrees;
        int grad, minuten, sekunden;
    } cases[] = {
        { "default latitude", 49.778611, 49, 46, 42 },
        { "default longitude", 10.196388, 10, 11, 46 },
        { "whole degree", 12.0, 12, 0, 0 },
        { "just below a second", 0.5 / 3600 + 0.999 / 3600, 0, 0, 1 },
        { "zero", 0.0, 0, 0, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TKoordinaten k;
        k.SetDecimal(c.degrees);
        EXPECT_EQ(k.Grad(), c.grad);
        EXPECT_EQ(k.Minuten(), c.minuten);
        EXPECT_EQ(k.Sekunden(), c.sekunden);
    }
}

TEST_F(OptionPages, LocationShowsTheDefaultAndStoresAChangedSecond)
{
    TfrmEinstellungen &dlg = Open();
    auto *page = Show<TfmEnOptionen>(u"Optionen"_s);
    ASSERT_NE(page, nullptr);
    const struct
    {
        TcxSpinEdit *edit;
        int value;
    } shown[] = { { page->edtNG, 49 }, { page->edtNM, 46 }, { page->edtNS, 42 }, { page->edtEG, 10 },
        { page->edtEM, 11 }, { page->edtES, 46 } };
    for (const auto &s : shown)
        EXPECT_EQ(s.edit->Value(), s.value) << s.edit->objectName().toStdString();
    // The parts shown, 49° 46' 42'', join to about 49.778333 and not to the stored 49.778611. This
    // loss from cutting must not count as a change merely because the page was opened.
    EXPECT_FALSE(TakeEnabled());
    // South and west cannot be entered.
    for (TcxSpinEdit *e : { page->edtNG, page->edtNM, page->edtNS, page->edtEG, page->edtEM, page->edtES })
        EXPECT_EQ(e->SpinBox()->minimum(), 0);
    EXPECT_EQ(page->edtNG->SpinBox()->maximum(), 89);
    EXPECT_EQ(page->edtEG->SpinBox()->maximum(), 179);

    // 43 seconds make 49.7786111, only about 0.0000001 degrees away from the default. A comparison
    // of the decimal values with a tolerance could miss this change; a comparison in whole seconds
    // sees it.
    SpinTo(page->edtNS, 43);
    EXPECT_TRUE(TakeEnabled()); // one second of arc is a change
    dlg.btnOk->click();
    EXPECT_DOUBLE_EQ(GetOptions().StandortBreite(), 49 + 46 / 60.0 + 43 / 3600.0);
    // The longitude has to keep its exact decimal value. Joining it again from the parts shown
    // would store about 10.196111 and move the place without any input.
    EXPECT_DOUBLE_EQ(GetOptions().StandortLaenge(), 10.196388); // untouched
    // Only the section of the changed page is written; the settings of the other pages leave no
    // trace in the file.
    EXPECT_EQ(FileSections(), QStringList { u"Options"_s });

    // After a restart the page shows the new seconds and no change.
    FDialog.reset();
    // Dropping the options makes the next access read the file again. The dialog is destroyed
    // before them, as in the tear-down, so dlg and the old page pointer must not be used from here
    // on.
    freeOptions();
    Open();
    page = Show<TfmEnOptionen>(u"Optionen"_s);
    EXPECT_EQ(page->edtNS->Value(), 43);
    EXPECT_EQ(page->edtNM->Value(), 46);
    // Also guards the way back from the file: 49.7786111 has to be read as 43 seconds again, for a
    // value cut to 42 would show a different place.
    EXPECT_FALSE(TakeEnabled());
}

// The wait for a record another workstation is saving: a few seconds by default, changed on
// the page, stored in the file and in effect for the saves at once.
TEST_F(OptionPages, TheWaitForARecordSavedElsewhereIsStoredAndTakesEffect)
{
    // The limit is static and outlives the options of this test. The guard puts the default back
    // even when an ASSERT leaves the test early, so later tests do not wait 12 seconds.
    const auto restore = qScopeGuard([] { TFbLockWait::SetLimitSeconds(TFbLockWait::DefaultLimitSeconds); });
    TfrmEinstellungen &dlg = Open();
    auto *page = Show<TfmEnOptionen>(u"Optionen"_s);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->edtSperrWartezeit->Value(), TFbLockWait::DefaultLimitSeconds);
    EXPECT_EQ(page->edtSperrWartezeit->SpinBox()->minimum(), 1);
    EXPECT_EQ(page->edtSperrWartezeit->SpinBox()->maximum(), 60);
    SpinTo(page->edtSperrWartezeit, 12);
    EXPECT_TRUE(TakeEnabled());
    // The filter keeps only the layout problems that mention the new row, so trouble elsewhere in
    // the dialog does not fail this test.
    const QStringList problems = LayoutProblems(&dlg).filter(u"Wartezeit"_s); // the new row shows whole
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    SaveShot(&dlg, u"Optionen Wartezeit"_s);
    dlg.btnOk->click();
    EXPECT_EQ(GetOptions().SperrWartezeit(), 12);
    EXPECT_EQ(TFbLockWait::LimitSeconds(), 12);
    EXPECT_DOUBLE_EQ(GetOptions().StandortBreite(), 49.778611); // untouched
    EXPECT_EQ(FileSections(), QStringList { u"Options"_s });

    // After a restart the saves wait as long again.
    FDialog.reset();
    freeOptions();
    // Without this reset the limit would still be 12 from the OK above, and the last check would
    // pass even if loading the file did not set it.
    TFbLockWait::SetLimitSeconds(TFbLockWait::DefaultLimitSeconds);
    Open();
    page = Show<TfmEnOptionen>(u"Optionen"_s);
    EXPECT_EQ(page->edtSperrWartezeit->Value(), 12);
    EXPECT_EQ(TFbLockWait::LimitSeconds(), 12);
    EXPECT_FALSE(TakeEnabled());
}

// --- pages whose controls follow values ----------------------------------------------------

TEST_F(OptionPages, ReminderIntervalIsEnabledOnlyWhileTheSearchIsOn)
{
    Open();
    auto *page = Show<TfmEnOptionenWebUpdate>(u"WebUpdate"_s);
    EXPECT_TRUE(page->edtNewLzrModulsRemindInterval->isEnabled());
    // The search is on by default, so this click switches it off.
    Toggle(page->chkIsNewLzrModulsReminding);
    EXPECT_FALSE(page->edtNewLzrModulsRemindInterval->isEnabled());
    EXPECT_EQ(page->edtNewLzrModulsRemindInterval->SpinBox()->maximum(), 90);
}

TEST_F(OptionPages, BackupSwitchesEnableTheirOptionsAndKeepTheirValues)
{
    // Both switches are set before the dialog opens, because the page takes its initial state from
    // the options.
    GetOptions().DatenBackup()->SetAutoBackup(true);
    GetOptions().DatenBackup()->SetBackupAfterStart(true);
    TfrmEinstellungen &dlg = Open();
    auto *page = Show<TfmEnDBBackup>(u"Daten-Backup"_s);
    EXPECT_TRUE(page->chkBackupAfterStart->isEnabled());
    Toggle(page->chkAutoBackup);
    EXPECT_FALSE(page->chkBackupAfterStart->isEnabled());
    EXPECT_FALSE(page->chkBackupBeforeClose->isEnabled());
    // A disabled option keeps its tick. The user gets the earlier choice back when automatic
    // backup is switched on again, and the checks after Take show that the tick is stored as well.
    EXPECT_TRUE(page->chkBackupAfterStart->Checked());
    EXPECT_FALSE(page->edtBackupExternalStoreRemindInterval->isEnabled()); // reminder off by default
    Toggle(page->chkBackupExternalStoreReminding);
    EXPECT_TRUE(page->edtBackupExternalStoreRemindInterval->isEnabled());
    // No interval below one day: a typed 0 is not taken, the down key stops at 1.
    const double before = page->edtBackupRemindInterval->Value();
    // 0 lies below the minimum of the editor, so the earlier value has to stay, not a value pulled
    // up to 1.
    SpinTo(page->edtBackupRemindInterval, 0);
    EXPECT_EQ(page->edtBackupRemindInterval->Value(), before);
    // Presses the key more often than needed so that the stop at the lower bound is really
    // reached. With a start of 7 and steps of one, six presses lead to 1 and the other four must
    // change nothing.
    for (int i = 0; i < before + 3; ++i)
        PressKey(page->edtBackupRemindInterval, Qt::Key_Down);
    EXPECT_EQ(page->edtBackupRemindInterval->Value(), 1);
    EXPECT_TRUE(TakeEnabled());
    // Take stores the values while the test goes on with the same dialog, which is needed to show
    // the next page below.
    dlg.btnTake->click();
    EXPECT_FALSE(GetOptions().DatenBackup()->AutoBackup());
    EXPECT_TRUE(GetOptions().DatenBackup()->BackupAfterStart());
    EXPECT_TRUE(GetOptions().DatenBackup()->BackupExternalStoreReminding());
    EXPECT_EQ(GetOptions().DatenBackup()->BackupRemindInterval(), 1);
    auto *verwaltung = Show<TfmEnDBBackupverwaltung>(u"Verwaltung"_s);
    EXPECT_EQ(verwaltung->edtProtectedBackupDates->SpinBox()->minimum(), 1);
}

TEST_F(OptionPages, LessonLengthsThatAreNoMultipleOfTheUnitAreMarked)
{
    Open();
    auto *page = Show<TfmEnPlanung>(u"Planung"_s);
    // The expected colour is read from the options, so the test follows the configured colour and
    // does not depend on a fixed value.
    const QColor warning = ColorToQColor(GetOptions().Farben()->InfoFarbeGelb());
    const auto colour = [](TcxCustomEdit *e) { return e->InnerControl()->palette().color(QPalette::Base); };
    // The rows fit a unit of 45 minutes: 60 leaves a remainder of 15 and is marked, 50 leaves 5
    // and is marked, while 45, 90 and 135 are whole multiples. A theory length of 0 counts as a
    // multiple and stays unmarked.
    const struct
    {
        const char *name;
        int fahrstunde;
        int unterricht;
        bool fahrstundeMarked;
        bool unterrichtMarked;
    } cases[] = {
        { "60 minutes", 60, 90, true, false },
        { "90 minutes", 90, 90, false, false },
        { "theory of 0 minutes", 45, 0, false, false },
        { "theory of 50 minutes", 135, 50, false, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SpinTo(page->edtDefaultFahrstundendauer, c.fahrstunde);
        SpinTo(page->edtDefaultUnterrichtsdauer, c.unterricht);
        EXPECT_EQ(colour(page->edtDefaultFahrstundendauer) == warning, c.fahrstundeMarked);
        // The option to allow only multiples of the normal length makes no sense while that length
        // itself breaks the unit, so it is available only when the lesson editor is unmarked.
        EXPECT_EQ(page->chkNurMultNormalFahrstundendauer->isEnabled(), !c.fahrstundeMarked);
        EXPECT_EQ(colour(page->edtDefaultUnterrichtsdauer) == warning, c.unterrichtMarked);
    }
    // The half-hour lists: 49 entries of minutes; "Aktive Einteilung SA/SU" ticked locks the
    // active hours.
    EXPECT_EQ(page->icbEinteilungBeginn->ItemCount(), 49);
    EXPECT_EQ(page->icbEinteilungBeginn->Text(), u"06:00"_s);
    EXPECT_EQ(page->icbEinteilungEnde->Text(), u"20:00"_s);
    EXPECT_TRUE(page->chkMarkierungAktivSRSS->Checked());
    EXPECT_FALSE(page->icbMarkierungAktivBeginn->isEnabled());
    Toggle(page->chkMarkierungAktivSRSS);
    EXPECT_TRUE(page->icbMarkierungAktivEnde->isEnabled());
}

// Page Up and Page Down step by the large step, the arrow keys by the increment; the range
// holds.
TEST_F(OptionPages, LengthEditorsStepByTheirLargeSteps)
{
    Open();
    auto *planung = Show<TfmEnPlanung>(u"Planung"_s);
    ASSERT_TRUE(planung);
    // The large step is 45 minutes and the arrow step 15, so 90 becomes 135, 45 or 105. At the
    // bounds the step is shortened and not refused: 30 less 45 stops at 0, and 870 plus 45 stops
    // at 900.
    const struct
    {
        const char *name;
        TcxSpinEdit *edit;
        double from;
        Qt::Key key;
        double to;
    } lengths[] = {
        { "lesson, page up", planung->edtDefaultFahrstundendauer, 90, Qt::Key_PageUp, 135 },
        { "lesson, page down", planung->edtDefaultFahrstundendauer, 90, Qt::Key_PageDown, 45 },
        { "lesson, arrow up", planung->edtDefaultFahrstundendauer, 90, Qt::Key_Up, 105 },
        { "theory, page up", planung->edtDefaultUnterrichtsdauer, 90, Qt::Key_PageUp, 135 },
        { "exam, page down", planung->edtDefaultPruefungsdauer, 90, Qt::Key_PageDown, 45 },
        { "exam, page down at the minimum", planung->edtDefaultPruefungsdauer, 30, Qt::Key_PageDown, 0 },
        { "lesson, page up at the maximum", planung->edtDefaultFahrstundendauer, 870, Qt::Key_PageUp, 900 },
    };
    for (const auto &c : lengths) {
        SCOPED_TRACE(c.name);
        SpinTo(c.edit, c.from);
        QTest::keyClick(c.edit->SpinBox(), c.key);
        EXPECT_EQ(c.edit->Value(), c.to);
    }
}

TEST_F(OptionPages, VatEditorStepsByFiveOnPageKeys)
{
    Open();
    auto *steuer = Show<TfmEnBuchhaltungSteuersatz>(u"Steuersätze"_s);
    ASSERT_TRUE(steuer);
    // Page Up adds 5 to the 19, and the arrow key then takes 1 from the 24, which tells the two
    // step sizes apart.
    SpinTo(steuer->edtMwStSatz, 19);
    QTest::keyClick(steuer->edtMwStSatz->SpinBox(), Qt::Key_PageUp);
    EXPECT_EQ(steuer->edtMwStSatz->Value(), 24);
    QTest::keyClick(steuer->edtMwStSatz->SpinBox(), Qt::Key_Down);
    EXPECT_EQ(steuer->edtMwStSatz->Value(), 23);
}

// --- accounting ----------------------------------------------------------------------------

TEST_F(OptionPages, VatListTakesNoLettersAndMayBeEmptied)
{
    TfrmEinstellungen &dlg = Open();
    auto *page = Show<TfmEnBuchhaltungSteuersatz>(u"Steuersätze"_s);
    EXPECT_EQ(page->lblInfo->text(),
        u"Geben Sie die MwSt.-Sätze getrennt durch ein Pipe ein.\nBeispiel: 19 | 7 | 0"_s);
    QLineEdit *line = page->edtMwStSatzList->LineEdit();
    line->setFocus();
    // Puts the cursor behind the text without selecting it. The keys that follow then append to
    // the list and do not replace it.
    line->end(false);
    QTest::keyClicks(line, u"x"_s);
    EXPECT_EQ(line->text(), u"19 | 7 | 0"_s);
    QTest::keyClicks(line, u" | 16"_s);
    EXPECT_EQ(line->text(), u"19 | 7 | 0 | 16"_s);
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    // Typing changes only the text of the inner line edit. Posting makes it the value of the
    // editor without the focus having to leave the field.
    page->edtMwStSatzList->PostEditValue();
    EXPECT_TRUE(TakeEnabled());
    dlg.btnTake->click();
    EXPECT_EQ(GetOptions().Buchhaltung()->MwStSatzValues(), QString());
    // FileValue answers "<fehlt>" for a missing key, so an empty result shows that the key was
    // written with an empty value and the cleared list will not fall back to the default.
    EXPECT_EQ(FileValue(u"Buchhaltung"_s, u"MwStSatzValues"_s), QString());
}

// A VAT rate outside 0 to 100 % that the settings file holds (edited by hand, or by an earlier
// build) is refused when the page is taken after another of its values changed, naming the
// setting, and the file keeps what it held; rates within the bound are taken.
TEST_F(OptionPages, ARateOutsideZeroToHundredInTheFileIsRefusedWhenThePageIsTaken)
{
    // In the refused rows the bad rate is never the one the user touches: the list changes while
    // the default is 250, or the default changes while the list holds 107. The page therefore has
    // to check both settings, and one bad rate within the list is enough. After a refusal the new
    // input must not reach the file either.
    const struct
    {
        const char *name;
        const char *standard; // as the file holds them
        const char *list;
        bool changeList; // else the default rate is spun to 7
        QString refusal; // empty: taken
        const char *standardAfter;
        const char *listAfter;
    } cases[] = {
        { "default rate outside, list changed", "250", "19 | 7 | 0", true,
            InvalidBuchhaltungSettingText(u"DefaultMwStSatz"_s, MwStSatzRangeText()), "250", "19 | 7 | 0" },
        { "offered rate outside, default changed", "19", "19 | 107 | 0", false,
            InvalidBuchhaltungSettingText(u"MwStSatzValues"_s, MwStSatzRangeText()), "19", "19 | 107 | 0" },
        { "both within, list changed", "0", "19 | 7 | 0", true, QString(), "0", "19 | 7 | 0 | 5" },
        { "both within, default changed", "19", "19 | 7 | 0", false, QString(), "7", "19 | 7 | 0" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts afresh: dialog and options of the previous row go first, so the file
        // written next is the one that gets loaded.
        FDialog.reset();
        freeOptions();
        QFile ini(IniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(
            QByteArray("[Buchhaltung]\nDefaultMwStSatz=") + c.standard + "\nMwStSatzValues=" + c.list + "\n");
        // Closing flushes the text to disk before the options read the file by its name.
        ini.close();
        // Created anew in each row, so the messages compared below belong to this row alone.
        ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
        TfrmEinstellungen &dlg = Open();
        auto *page = Show<TfmEnBuchhaltungSteuersatz>(u"Steuersätze"_s);
        ASSERT_TRUE(page);
        if (c.changeList) {
            QLineEdit *line = page->edtMwStSatzList->LineEdit();
            line->setFocus();
            line->end(false);
            QTest::keyClicks(line, u" | 5"_s);
            page->edtMwStSatzList->PostEditValue();
        } else {
            SpinTo(page->edtMwStSatz, 7);
        }
        // The page must count as changed even with a bad rate loaded; otherwise the click on Take
        // would do nothing and the missing message would mislead.
        ASSERT_TRUE(TakeEnabled());
        dlg.btnTake->click();
        EXPECT_EQ(Texts(messages), c.refusal.isEmpty() ? QStringList() : QStringList { c.refusal });
        EXPECT_EQ(FileValue(u"Buchhaltung"_s, u"DefaultMwStSatz"_s), QString::fromLatin1(c.standardAfter));
        EXPECT_EQ(FileValue(u"Buchhaltung"_s, u"MwStSatzValues"_s), QString::fromLatin1(c.listAfter));
    }
}

TEST_F(OptionPages, DeletedBookingCirclesLeaveTheStoredList)
{
    // The stored text separates the entries with a pipe; each entry carries a quoted name and a
    // quoted start number.
    GetOptions().Buchhaltung()->SetBuchungskreisValues(u"1:\"RE\",\"1000\"|1:\"KA\",\"5000\""_s);
    // Any question that comes up while deleting is answered with yes, so the test does not stop at
    // it.
    TQuestionAnswers answers([](const MessageRequest &) { return mrYes; });
    TfrmEinstellungen &dlg = Open();
    auto *page = Show<TfmEnBuchhaltungBuchungskreis>(u"Buchungskreise"_s);
    TtiVTListView *list = page->fmBuchungskreis->vlvList;
    ASSERT_EQ(list->RowCount(), 2);
    EXPECT_EQ(list->Model()->CellText(list->ObjectAt(0), 0), u"RE"_s);
    EXPECT_EQ(list->Model()->CellText(list->ObjectAt(1), 1), u"5000"_s);

    EXPECT_FALSE(TakeEnabled());
    list->Tree()->setCurrentIndex(list->Tree()->model()->index(0, 0));
    // The state of the actions follows the selection. Setting the row from code is followed by an
    // explicit update, so that the delete action is ready before it is triggered.
    page->fmBuchungskreis->UpdateActions();
    page->fmBuchungskreis->actDeleteListItem->trigger();
    EXPECT_EQ(list->RowCount(), 1);
    EXPECT_TRUE(TakeEnabled());
    dlg.btnTake->click();
    // Reads the stored text back through the list class and so checks name and number without
    // depending on the exact notation.
    TBuchungskreisList stored;
    stored.SetAsString(GetOptions().Buchhaltung()->BuchungskreisValues());
    ASSERT_EQ(stored.Count(), 1);
    EXPECT_EQ(stored.GetItems(0)->Name(), u"KA"_s);
    EXPECT_EQ(stored.GetItems(0)->Startnummer(), 5000);
}

TEST_F(OptionPages, BookingCirclesAreAddedAndEditedInTheirDialog)
{
    GetOptions().Buchhaltung()->SetBuchungskreisValues(u"1:\"RE\",\"1000\""_s);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    TfrmEinstellungen &dlg = Open();
    auto *page = Show<TfmEnBuchhaltungBuchungskreis>(u"Buchungskreise"_s);
    TtiVTListView *list = page->fmBuchungskreis->vlvList;

    // an empty name and a name the stored text cannot hold are refused, the input stays
    struct Entry
    {
        const char16_t *Name;
        bool Accepted;
    };
    // The entries are typed one after another into the same open dialog. The pipe is refused
    // because it separates entries in the stored text; the umlaut has to be accepted and survive
    // storing.
    const Entry entries[] = { { u"", false }, { u"Kasse|Bank", false }, { u"Kässe", true } };
    QStringList shownNames;
    // Runs while the add action is waiting for its dialog. The cast to a reference throws if some
    // other dialog appears, so a wrong window cannot pass unnoticed.
    ScopedModalPresenter drive([&](QDialog &d) {
        auto &kreis = dynamic_cast<TfrmBuchhaltungBuchungskreis &>(d);
        EXPECT_EQ(kreis.windowTitle(), u"Buchungskreis"_s);
        EXPECT_EQ(kreis.edtStartnummer->Value(), 1);
        for (const Entry &e : entries) {
            SCOPED_TRACE(QString::fromUtf16(e.Name).toStdString());
            TypeInto(kreis.edtName, QString::fromUtf16(e.Name));
            SpinTo(kreis.edtStartnummer, 5000);
            kreis.btnOk->click();
            // A refusal leaves the dialog open with its input, which is what lets the loop go on;
            // only the last entry closes it.
            EXPECT_EQ(kreis.isVisible(), !e.Accepted);
        }
    });
    page->fmBuchungskreis->UpdateActions();
    page->fmBuchungskreis->actAddListItem->trigger();
    const QStringList shown = Texts(messages);
    // Two refused entries give two messages in the order typed. The test stops here on any other
    // number, since the next lines index into the list.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].contains(u"Das Eingabefeld \"Name\" darf nicht leer sein."_s))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[1].contains(u"kein Komma und keinen senkrechten Strich"_s)) << shown[1].toStdString();
    ASSERT_EQ(list->RowCount(), 2);
    EXPECT_TRUE(TakeEnabled());

    // editing the first circle: cancel leaves it, OK writes it back
    {
        // The block ends the life of this presenter before the next one is installed, so the two
        // edits get different users.
        ScopedModalPresenter cancel([](QDialog &d) {
            auto &kreis = dynamic_cast<TfrmBuchhaltungBuchungskreis &>(d);
            TypeInto(kreis.edtName, u"XX"_s);
            kreis.btnCancel->click();
        });
        // The edit action works on the focused row. The focus stays there after the cancel, so the
        // second edit needs no new selection.
        list->SetFocusedObject(list->ObjectAt(0));
        page->fmBuchungskreis->UpdateActions();
        page->fmBuchungskreis->actEditListItem->trigger();
    }
    {
        ScopedModalPresenter edit([](QDialog &d) {
            auto &kreis = dynamic_cast<TfrmBuchhaltungBuchungskreis &>(d);
            // Finding RE here proves that the cancelled edit did not leave XX in the list.
            EXPECT_EQ(kreis.edtName->Text(), u"RE"_s);
            TypeInto(kreis.edtName, u"RG"_s);
            kreis.btnOk->click();
        });
        page->fmBuchungskreis->actEditListItem->trigger();
    }
    dlg.btnTake->click();
    EXPECT_EQ(GetOptions().Buchhaltung()->BuchungskreisValues(), u"1:\"RG\",\"1000\"|1:\"Kässe\",\"5000\""_s);
    // The key in the file is named differently from the option, so the test pins both the name and
    // the content.
    EXPECT_EQ(
        FileValue(u"Buchhaltung"_s, u"Buchungskreise"_s), GetOptions().Buchhaltung()->BuchungskreisValues());
}

TEST_F(OptionPages, InvoiceNumberPatternOffersEachPlaceholderOnce)
{
    TfrmEinstellungen &dlg = Open();
    auto *page = Show<TfmEnBuchhaltungRechnungsnummer>(u"Rechnungsnummer"_s);
    // Packs the seven button states into one string in the order day, month, short year, long
    // year, and counter of three, four and five digits. One comparison then shows all of them.
    const auto enabled = [&] {
        QString s;
        for (TcxButton *b :
            { page->btnT2, page->btnM2, page->btnJ2, page->btnJ4, page->btnN3, page->btnN4, page->btnN5 })
            s += b->isEnabled() ? u'1' : u'0';
        return s;
    };
    // A placeholder blocks its whole kind: the short year disables both year buttons, and the
    // three-digit counter disables all three counters.
    EXPECT_EQ(enabled(), u"1000000"_s); // only the day is missing
    const char16_t *steps[] = { u"<JAHR_KURZ><MONAT><LFDNR_FMT3>-0", u"<JAHR_KURZ><MONAT><LFDNR_FMT3>-",
        u"<JAHR_KURZ><MONAT><LFDNR_FMT3>", u"<JAHR_KURZ><MONAT>" };
    // The default ends in "-01". Free text is removed one character at a time, while a placeholder
    // goes as a whole, so the fourth click takes all of <LFDNR_FMT3>.
    for (const char16_t *expected : steps) {
        page->btnDeleteLast->click();
        EXPECT_EQ(page->Pattern(), QString::fromUtf16(expected));
    }
    EXPECT_EQ(enabled(), u"1000111"_s);
    page->btnN5->click();
    page->edtFreierText->SetText(u"/a"_s);
    page->btnAddFreierText->click();
    EXPECT_EQ(page->Pattern(), u"<JAHR_KURZ><MONAT><LFDNR_FMT5>/a"_s);
    EXPECT_EQ(page->edtFreierText->Text(), QString());
    EXPECT_EQ(enabled(), u"1000000"_s);
    page->btnDeleteAll->click();
    EXPECT_EQ(page->Pattern(), QString());
    // Deleting from an empty pattern must be harmless and leave it empty.
    page->btnDeleteLast->click();
    EXPECT_EQ(page->Pattern(), QString());
    EXPECT_EQ(enabled(), u"1111111"_s);

    // A change of letter case only is no change.
    page->SetPattern(u"<jahr_kurz><monat><lfdnr_fmt3>-01"_s);
    EXPECT_FALSE(TakeEnabled());
    page->SetPattern(u"<TAG><LFDNR_FMT4>"_s);
    EXPECT_TRUE(TakeEnabled());
    dlg.btnOk->click();
    EXPECT_EQ(GetOptions().DefaultRechnungsPattern(), u"<TAG><LFDNR_FMT4>"_s);
    EXPECT_EQ(FileSections(), QStringList { u"Options"_s });
}

// --- print copies --------------------------------------------------------------------------

// The dialog starts in the folder the pattern names today (its variables expanded).
TEST_F(OptionPages, AChosenFolderReplacesThePatternByAPlainPath)
{
    // the documents folder of a user of this test
    const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
    // Puts the environment of the process back even if an ASSERT ends the test early, because
    // later tests share it.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", config);
    });
    // Both variables point into the temporary folder. On Linux the configuration folder can hold a
    // file that moves the documents folder, so changing HOME alone could still lead to that of the
    // real user.
    qputenv("HOME", FDir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", FDir.filePath(u"config"_s).toUtf8());
    const QString start = FDir.filePath(u"Documents/Lenzora/Berichte/Rechnungen"_s);
    ASSERT_TRUE(QDir().mkpath(start));
    // The expanded start folder checked below only makes sense for this default pattern, so the
    // test stops if it is another one.
    ASSERT_EQ(GetOptions().Druckkopien()->PrintCopiesFilePathPatternRechnung(), u"<BV-Rechnungen>"_s);
    ASSERT_TRUE(QDir(FDir.path()).mkpath(u"Kopien"_s));
    const QString folder = FDir.filePath(u"Kopien"_s);
    QString caption;
    // The references captured here stay valid because the dialog is opened and closed within the
    // button click further down.
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &browse = dynamic_cast<TfrmBrowseForFolder &>(d);
        caption = browse.lblCaption->text();
        EXPECT_EQ(browse.SelectedFolder(), start);
        browse.SelectFolder(folder);
        browse.btnOk->click();
    });
    TfrmEinstellungen &dlg = Open();
    auto *page = Show<TfmEnDruckkopien>(u"Druckkopien"_s);
    // Button 1 opens the folder selection; button 0 of the same editor opens the pattern editor
    // used in the next test.
    page->edtPrintCopiesFilePathRechnung->Button(1)->click();
    EXPECT_EQ(presenter.Count(), 1);
    EXPECT_EQ(caption, u"Verzeichnis Druckkopie - Rechnung"_s);
    EXPECT_EQ(page->edtPrintCopiesFilePathRechnung->Text(), QDir::toNativeSeparators(folder));
    EXPECT_TRUE(TakeEnabled());
    dlg.btnTake->click();
    EXPECT_EQ(
        GetOptions().Druckkopien()->PrintCopiesFilePathPatternRechnung(), QDir::toNativeSeparators(folder));
    // Choosing a folder for invoices must leave the pattern of the other report as it was.
    EXPECT_EQ(GetOptions().Druckkopien()->PrintCopiesFilePathPatternAusbildungsnachweis(),
        u"<BV-Ausbildungsnachweise>"_s);
}

TEST_F(OptionPages, PatternEditorsChangeThePatternsOnOkOnly)
{
    // Looks the variable up by name and clicks its label, as a user picks it from the list. An
    // unknown name clicks nothing, and the checks of the resulting text would then fail.
    const auto clickVariable = [](QDialog &d, const QString &name) {
        auto &editor = dynamic_cast<TCustomEnvPatternForm &>(d);
        for (const TEnvVariableItem &item : editor.Variables()) {
            if (item.Name == name)
                QTest::mouseClick(item.LabelControl, Qt::LeftButton);
        }
    };
    QStringList titles;
    bool ok = false;
    QString variable;
    // The handler reads ok and variable by reference at the moment a dialog opens. Setting them
    // before a click therefore decides which variable goes in and whether that dialog is confirmed
    // or cancelled.
    ScopedModalPresenter presenter([&](QDialog &d) {
        titles.append(d.windowTitle());
        auto &editor = dynamic_cast<TCustomEnvPatternForm &>(d);
        // Clearing first means that after OK the pattern consists of the clicked variable alone,
        // and that a cancel has a real change to discard.
        editor.btnClear->Click();
        clickVariable(d, variable);
        d.findChild<QPushButton *>(ok ? u"btnBarBtnOk"_s : u"btnBarBtnCancel"_s)->click();
    });
    TfrmEinstellungen &dlg = Open();
    auto *page = Show<TfmEnDruckkopien>(u"Druckkopien"_s);

    variable = u"FSNachname"_s;
    page->edtPrintCopiesFileNameRechnung->Button(0)->click(); // cancelled: unchanged
    EXPECT_EQ(page->edtPrintCopiesFileNameRechnung->Text(),
        u"<FSNachname>_<FSVorname>_G<FSGeburtsdatum>_<DatumZeit>"_s);
    ok = true;
    page->edtPrintCopiesFileNameAusbildungsnachweis->Button(0)->click();
    EXPECT_EQ(page->edtPrintCopiesFileNameAusbildungsnachweis->Text(), u"<FSNachname>"_s);
    variable = u"BerichtUVZRechnungen"_s;
    page->edtPrintCopiesFilePathRechnung->Button(0)->click();
    variable = u"BerichtAlleBVZ"_s;
    page->edtPrintCopiesFilePathAusbildungsnachweis->Button(0)->click();
    // The cancelled dialog is recorded too, so four clicks give four titles. Both file name
    // editors share one title, while the folder editors name their report.
    EXPECT_EQ(titles,
        QStringList({ u"Vorlage Dateiname"_s, u"Vorlage Dateiname"_s, u"Vorlage Verzeichnis Rechnung"_s,
            u"Vorlage Verzeichnis Ausbildungsnachweis"_s }));
    EXPECT_TRUE(TakeEnabled());
    dlg.btnTake->click();
    const TDruckkopienSettings *settings = GetOptions().Druckkopien();
    // The cancelled pattern must also be unchanged in the options after Take, although the other
    // three patterns of the page are stored.
    EXPECT_EQ(settings->PrintCopiesFileNamePatternRechnung(),
        u"<FSNachname>_<FSVorname>_G<FSGeburtsdatum>_<DatumZeit>"_s);
    EXPECT_EQ(settings->PrintCopiesFileNamePatternAusbildungsnachweis(), u"<FSNachname>"_s);
    EXPECT_EQ(settings->PrintCopiesFilePathPatternRechnung(), u"<BerichtUVZRechnungen>"_s);
    EXPECT_EQ(settings->PrintCopiesFilePathPatternAusbildungsnachweis(), u"<BerichtAlleBVZ>"_s);
}

} // namespace
