// Booking the planned lessons of a day from the open-lessons list through the overview,
// a booking that fails in its last statement, and the instructor's daily record.
#include "KeyboardActions.h"
#include "LayoutCheck.h"
#include "PlanungTestSupport.h"
#include "QuestionDefaults.h"
#include "ReportTestSupport.h"
#include "ReportsTestSupport.h"

#include "Core/u_Options.h"
#include "Gui/Planung/frm_PlanFahrstundeBuchen.h"
#include "Gui/Planung/frm_PlanFahrstundeBuchenList.h"
#include "Gui/Planung/frm_PlanFahrstundeFahrstunde.h"
#include "Gui/Planung/frm_PlanFahrstundeOffenList.h"
#include "Gui/Planung/frm_Tagesnachweis.h"
#include "Gui/Planung/frm_TagesnachweisList.h"
#include "Gui/Uebersicht/frm_SplitPraxisfahrstunde.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_PlanungBOM.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Models/u_ViewPlanFahrstundeBuchenKladde.h"
#include "Platform/Widgets/ActionList.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QCheckBox>
#include <QRadioButton>
#include <deque>

using namespace Qt::StringLiterals;

namespace {

// The held lessons' columns: the mark of recorded ones, the hidden start, then "Zeitraum".
constexpr int KladdeZeitraum = 2;

/// The texts of a column as painted, top to bottom.
QStringList paintedColumn(TtiVTListView *list, int column)
{
    // Keyed by the pixel top of the row, so the values come out in painted order whatever the
    // model's order is. The map holds one text for each top: two rows painted at the same height
    // would collapse into one entry, and the caller's comparison would then come up a row short.
    QMap<int, QString> byTop;
    for (int row = 0; row < list->RowCount(); ++row) {
        const QModelIndex cell = list->Model()->index(row, column);
        const QRect rect = list->Tree()->visualRect(cell);
        // A row scrolled out of the viewport fails here with its number. EXPECT is used rather
        // than ASSERT because the function returns a value, and a fatal assertion needs a void
        // function.
        EXPECT_TRUE(list->Tree()->viewport()->rect().intersects(rect)) << row;
        byTop.insert(rect.top(), cell.data().toString());
    }
    return byTop.values();
}

// Adds to the planning fixture what booking and printing need: a price list for the trainings,
// helpers that store a planned day, and the report objects. The tests then drive the real dialogs
// and compare what the dialogs show, which messages came up and what the tables hold afterwards.
// Dialogs run modally, so the code acting on them sits in callbacks and passes its findings out
// through captured locals.
class FahrstundeBuchenGui : public PlanungFixture
{
protected:
    // The base set-up runs first because saving, Exec and FModule are all used below. The list is
    // saved before the update that refers to its OID, and the accounting lists are loaded last so
    // that they find the stored prices. Only class B with the "U" kind of lesson gets a price, 60
    // at 19 percent, which is what the helpers below plan.
    void SetUp() override
    {
        PlanungFixture::SetUp();
        auto preise = std::make_unique<TPreisliste>();
        preise->SetName(u"Preise 2026"_s);
        preise->SetAktiv(true);
        TFahrstundePreis &b = *preise->PreisDaten().FahrstundePreise().FindByKlasse(KlasseB);
        b.SetUeberlandfahrt(Currency::FromDouble(60));
        b.SetUeberlandfahrtMwStSatz(19);
        preise->SetDirty(true);
        preise->Save();
        // Without a where clause the price list goes to all trainings stored so far. A training
        // that a test stores later is not reached by this statement.
        Exec(u"update AUSBILDUNG set PREISLISTE_OID = :P1"_s, { preise->OIDAsString() });
        FModule->LoadBuchhaltungLists(); // as the program does at its start
    }
    void TearDown() override
    {
        // FReport was built on the raw pointer of FReportData, so it goes first. Both are released
        // here rather than by the fixture's destructor, which runs only after TearDown, when the
        // base fixture has already been taken down.
        FReport.reset();
        FReportData.reset();
        PlanungFixture::TearDown();
    }

    /// A recorded (not planned) lesson of Ben's, 15:00-16:30.
    void recordBensAfternoonLesson(const QString &fahrlehrer) const
    {
        // Whose lesson it is decides how the booking dialog treats it. Recorded for the dialog's
        // own instructor, it appears among the held rows from the start; recorded for another one,
        // it is not listed there but still blocks Ben's time in the overlap check.
        RecordLesson(Ben, fahrlehrer, Tag, EncodeTime(15, 0), 90);
    }

    /// Müller's day: Anna 09:30-11:00, Ben 11:00-11:45, and a theory lesson 18:00-19:30.
    void planDay()
    {
        // All three items go into one list and are stored by a single Save. Many expected numbers
        // rest on this day: two driving lessons to book, three entries in the daily record, and
        // four printed lines there.
        TPlanungItemList plan;
        const auto lesson = [&](const QString &ausbildung, int hour, int minute, int dauer) {
            auto *item = new TPlanungFahrstundeItem;
            item->SetFahrschuleOID(Fahrschule);
            item->SetFahrlehrerOID(Mueller);
            item->SetAusbildungOID(ausbildung);
            item->SetFahrzeugOID(Golf);
            item->SetFahrtart(u"U"_s);
            item->SetKlasse(KlasseB);
            item->SetDatum(Tag);
            item->SetStart(EncodeTime(hour, minute));
            item->SetDauer(dauer);
            plan.Add(item);
        };
        // The two driving lessons touch without overlapping: 09:30 plus 90 minutes ends at 11:00,
        // exactly where Ben's starts. Both are expected to be taken and booked, so a shared
        // boundary must not count as a double booking.
        lesson(Anna, 9, 30, 90);
        lesson(Ben, 11, 0, 45);
        // The theory lesson has no training, vehicle or class. It counts in the daily record, but
        // the booking dialogs leave it out, which is why they show two lessons for this day and
        // not three.
        auto *theorie = new TPlanungUnterrichtItem;
        theorie->SetFahrschuleOID(Fahrschule);
        theorie->SetFahrlehrerOID(Mueller);
        theorie->SetDatum(Tag);
        theorie->SetStart(EncodeTime(18, 0));
        theorie->SetDauer(90);
        plan.Add(theorie);
        plan.Save();
    }

    /// A stored planned "U" lesson of class B in the Golf.
    void planUeberland(
        const QString &fahrlehrer, const QString &ausbildung, TDateTime day, TDateTime start, int dauer)
    {
        // Uses a list of its own, so it can be called before or after planDay without touching
        // that day's items. Tests use it to give Schäfer a lesson on a day other than Tag.
        TPlanungItemList plan;
        auto *item = new TPlanungFahrstundeItem;
        item->SetFahrschuleOID(Fahrschule);
        item->SetFahrlehrerOID(fahrlehrer);
        item->SetAusbildungOID(ausbildung);
        item->SetFahrzeugOID(Golf);
        item->SetFahrtart(u"U"_s);
        item->SetKlasse(KlasseB);
        item->SetDatum(day);
        item->SetStart(start);
        item->SetDauer(dauer);
        plan.Add(item);
        plan.Save();
    }

    /// Opens the main menu's item; drive acts in each dialog shown (nested ones too).
    void openMenu(const QString &item, const std::function<void(QDialog &)> &drive)
    {
        // Works on a new main window for each call and refreshes its actions before the item is
        // clicked. The presenter must exist before the click, because ClickMenuItem returns only
        // when the modal dialogs are done. When drive clicks a button that opens another dialog,
        // the same callback is entered again inside that click, so the statements after the click
        // see the nested dialog already closed.
        TfrmMain main;
        main.UpdateActions();
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            // Brings the enabled state of the buttons up to date once, when the dialog appears.
            // After a step that changes what is allowed, such as copying or selecting a row, a
            // test has to call UpdateActions itself.
            if (auto *d = qobject_cast<TfrmCustomDialog *>(&dialog))
                d->ActionList->UpdateActions();
            drive(dialog);
        });
        main.ClickMenuItem(item);
    }

    /// Opens the instructor's daily record from "Tagesnachweis..." and runs drive on it.
    void openTagesnachweis(const QString &fahrlehrer, const std::function<void(TfrmTagesnachweis &)> &drive)
    {
        // The list dialog arrives first; the double click on the instructor's row opens the print
        // dialog, which re-enters this callback and reaches drive. Nothing fails here if no row
        // belongs to the instructor, since drive is then just not run. Callers therefore have to
        // check something that drive produced.
        openMenu(u"btnPlanung_Tagesnachweis"_s, [&](QDialog &dialog) {
            if (auto *list = qobject_cast<TfrmTagesnachweisList *>(&dialog)) {
                for (int row = 0; row < list->vlvList->RowCount(); ++row)
                    if (list->vlvList->ObjectAt(row)->property("FahrlehrerOID").toString() == fahrlehrer)
                        list->ItemDblClick(list->vlvList->ObjectAt(row));
                list->btnCancel->click();
            } else if (auto *print = qobject_cast<TfrmTagesnachweis *>(&dialog)) {
                drive(*print);
            }
        });
    }

    // Gives the number as text, so the tests compare it with strings such as "2".
    QString count(const QString &sql) { return Scalar(sql); }

    // The day the helpers plan on. Other days are counted from it, so Tag - 2 is 12.12.2026 and
    // Tag - 1 is 13.12.2026. Many expected texts, and one insert statement, spell the date out, so
    // changing it means changing them as well.
    const TDateTime Tag = EncodeDate(2026, 12, 14);
    // Collects the reports that a preview shows in Shown, where the tests count them and read
    // their text.
    TScopedReportServices FServices;
    // Has to stay declared before FReport: members are built in order of declaration, and FReport
    // takes this object's pointer.
    std::unique_ptr<TdmReportData> FReportData = std::make_unique<TdmReportData>();
    std::unique_ptr<TdmReport> FReport = std::make_unique<TdmReport>(FReportData.get());
};

} // namespace

// Three dialogs are nested here: the open list's button opens the overview, whose button opens the
// booking. The callback branches on the dialog's class, and each outer branch continues after its
// click once the inner dialog has closed. That is how the same row can be read before and after
// the booking.
TEST_F(FahrstundeBuchenGui, TheOpenDayIsBookedThroughTheOverviewAndLeavesTheList)
{
    planDay();
    // An answer is set up so that an unexpected question cannot block the run. The last check then
    // requires that no message was shown at all.
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    // Minus one is no possible row count, so a dialog that never appeared shows up in the checks
    // after the menu call.
    int offenRows = -1, overviewRows = -1;
    QString overviewCounts, countsAfter, caption;
    openMenu(u"btnPlanung_FahrstundeOffenList"_s, [&](QDialog &dialog) {
        if (auto *offen = qobject_cast<TfrmPlanFahrstundeOffenList *>(&dialog)) {
            // A fatal assertion in the callback ends only this call of it, not the test. The
            // checks after openMenu still run and report the values that were not filled in.
            ASSERT_EQ(offen->vlvList->RowCount(), 1);
            EXPECT_EQ(offen->vlvList->Model()->CellText(offen->vlvList->ObjectAt(0), 0), u"14.12.2026"_s);
            EXPECT_EQ(offen->vlvList->Model()->CellText(offen->vlvList->ObjectAt(0), 1), u"2"_s);
            offen->ActionList->UpdateActions();
            offen->btnBuchen->click();
            // Read when the click has returned, so the overview and the booking are both closed
            // and the list has to have dropped the day by then.
            offenRows = offen->vlvList->RowCount();
            offen->btnCancel->click();
        } else if (auto *overview = qobject_cast<TfrmPlanFahrstundeBuchenList *>(&dialog)) {
            overviewRows = overview->vlvDatum->RowCount();
            ASSERT_EQ(overview->vlvList->RowCount(), 1);
            // Reads the row's object and texts on each call, so it can be used on both sides of
            // the booking. Before it the row gives "Müller, Jo|2|2", two planned and two still
            // open; afterwards "Müller, Jo|2|0".
            const auto row = [&] {
                TPerObjAbs *o = overview->vlvList->ObjectAt(0);
                return QStringList { overview->vlvList->Model()->CellText(o, 0),
                    overview->vlvList->Model()->CellText(o, 1), overview->vlvList->Model()->CellText(o, 2) }
                    .join(u'|');
            };
            // open lessons are bold in the settings' red, none open is plain
            const auto offen = [&] {
                // Column 2 holds the number of open lessons. When the model supplies no colour,
                // the conversion gives an invalid QColor, which equals the QColor() expected for
                // the plain state.
                const QModelIndex cell = overview->vlvList->Model()->index(0, 2);
                return std::make_pair(cell.data(Qt::FontRole).value<QFont>().bold(),
                    cell.data(Qt::ForegroundRole).value<QColor>());
            };
            overviewCounts = row();
            EXPECT_EQ(offen(), std::make_pair(true, ColorToQColor(GetOptions().Farben()->FarbeRot())));
            // The emphasis belongs to the open count alone; the number of planned lessons beside
            // it stays plain even while lessons are open.
            EXPECT_FALSE(overview->vlvList->Model()->index(0, 1).data(Qt::FontRole).value<QFont>().bold());
            overview->ActionList->UpdateActions();
            overview->btnBuchen->click();
            countsAfter = row();
            EXPECT_EQ(offen(), std::make_pair(false, QColor()));
            overview->btnCancel->click();
        } else if (auto *buchen = qobject_cast<TfrmPlanFahrstundeBuchen *>(&dialog)) {
            // Kept for the check after the menu call, where the caption proves that the instructor
            // and the day were handed down from the first list to the booking.
            caption = buchen->windowTitle();
            EXPECT_EQ(ToolBarGaps(buchen), QStringList());
            EXPECT_EQ(buchen->vlvPlanung->RowCount(), 2);
            EXPECT_EQ(buchen->vlvPlanung->Model()->CellText(buchen->vlvPlanung->ObjectAt(0), 0),
                u"09:30 - 11:00"_s);
            EXPECT_EQ(buchen->vlvPlanung->Model()->CellText(buchen->vlvPlanung->ObjectAt(0), 1),
                u"Beispiel, Anna"_s);
            buchen->ActionList->UpdateActions();
            buchen->btnCopyAllItems->click();
            EXPECT_EQ(buchen->vlvKladde->RowCount(), 2);
            EXPECT_TRUE(buchen->chkAbgearbeitet->isChecked());
            // copied once: a second copy is not offered
            buchen->ActionList->UpdateActions();
            EXPECT_FALSE(buchen->btnCopyAllItems->isEnabled());
            buchen->btnVerbuchen->click();
        } else {
            // A dialog of a class not handled above fails the test under its class name instead of
            // passing unnoticed.
            ADD_FAILURE() << dialog.metaObject()->className();
        }
    });
    EXPECT_EQ(overviewRows, 1) << "the overview opens on the chosen day";
    EXPECT_EQ(overviewCounts, u"Müller, Jo|2|2"_s);
    EXPECT_EQ(countsAfter, u"Müller, Jo|2|0"_s);
    EXPECT_EQ(caption, u"Fahrstunden verbuchen - Müller, Jo (14.12.2026)"_s);
    EXPECT_EQ(offenRows, 0) << "a booked day leaves the open list";
    // Only the two driving lessons lead to records: two stored lessons, two cost entries of
    // category F and two planned items with status G. The theory lesson of the same day adds to
    // none of these counts.
    EXPECT_EQ(count(u"select count(*) from PRAXISFAHRSTUNDE"_s), u"2"_s);
    EXPECT_EQ(Scalar(u"select sum(DAUER) from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :P1"_s, Anna), u"90"_s);
    EXPECT_EQ(count(u"select count(*) from KOSTENPOSTEN where KATEGORIE = 'F'"_s), u"2"_s);
    EXPECT_EQ(count(u"select count(*) from PLANUNG where ITEMSTATUS = 'G'"_s), u"2"_s);
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u'|').toStdString();
}

// "Eintrag übernehmen" and "Alle übernehmen" clicked while the day's lists show: both lists
// go on painting every row, the lesson held before included, and "Verbuchen" books what
// they show.
TEST_F(FahrstundeBuchenGui, TakenRowsShowInBothListsAndAreBooked)
{
    planDay();
    // Recorded for Müller himself, so the dialog opens with one held row beside the two planned
    // ones.
    recordBensAfternoonLesson(Mueller);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    // Opens the booking dialog directly, giving it the day and instructor that the overview would
    // otherwise supply. The object is declared before the dialog and so outlives it.
    TPlanFahrstundeBuchenData data;
    data.SetDatum(Tag);
    data.SetFahrlehrerOID(Mueller);
    std::unique_ptr<TfrmPlanFahrstundeBuchen> buchen(TfrmCustomDialog::Create<TfrmPlanFahrstundeBuchen>());
    int shown = 0;
    ScopedModalPresenter presenter([&](QDialog &) {
        // Counts the modal windows. The expected total of one shows that copying and booking
        // brought up no further dialog.
        ++shown;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(buchen.get()));
        const auto painted = [&](const char *step, int planned, int held) {
            SCOPED_TRACE(step);
            // Lets pending layout and paint events run first; otherwise the row positions measured
            // below could belong to the state before the click.
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            SaveShot(buchen.get(), u"FahrstundeBuchen %1"_s.arg(QString::fromLatin1(step)));
            EXPECT_EQ(buchen->vlvPlanung->RowCount(), planned);
            EXPECT_EQ(buchen->vlvKladde->RowCount(), held);
            const QStringList problems = LayoutProblems(buchen.get());
            EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
            // The row counts above come from the model. This looks at the widgets as well, because
            // a list can hold the right number of rows and still not show one of them.
            for (TtiVTListView *list : { buchen->vlvPlanung, buchen->vlvKladde }) {
                const QStringList hidden = HiddenRows(list->Tree());
                EXPECT_TRUE(hidden.isEmpty())
                    << list->objectName().toStdString() << ": " << hidden.join(u'\n').toStdString();
            }
        };
        painted("opened", 2, 1);
        // The click selects Anna's row, and the copy button works on the selected row. The actions
        // are refreshed between the two so that the button reflects the new selection.
        ClickCell(buchen->vlvPlanung->Tree(), buchen->vlvPlanung->Model()->index(0, 1)); // Anna's
        buchen->ActionList->UpdateActions();
        ClickButton(buchen->btnCopySelectItem);
        painted("one taken", 2, 2);
        buchen->ActionList->UpdateActions();
        ClickButton(buchen->btnCopyAllItems);
        // One held before, Anna's taken singly and Ben's taken now make 3. Taking all copies only
        // what has not been taken yet; copying Anna's a second time would give 4.
        painted("all taken", 2, 3);
        ClickButton(buchen->btnVerbuchen);
    });
    buchen->SetDataObject(&data);
    EXPECT_EQ(ShowModal(*buchen), mrOk);
    EXPECT_EQ(shown, 1);
    // One lesson recorded beforehand plus two booked ones make 3. Ben's total is 90 recorded plus
    // 45 booked, 135 minutes. The cost entries stay at 2, because booking adds none for the held
    // lesson that was already stored.
    EXPECT_EQ(Scalar(u"select count(*) from PRAXISFAHRSTUNDE where FAHRLEHRER_OID = :P1"_s, Mueller), u"3"_s);
    EXPECT_EQ(Scalar(u"select sum(DAUER) from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :P1"_s, Anna), u"90"_s);
    EXPECT_EQ(Scalar(u"select sum(DAUER) from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :P1"_s, Ben), u"135"_s);
    EXPECT_EQ(count(u"select count(*) from KOSTENPOSTEN where KATEGORIE = 'F'"_s), u"2"_s);
    EXPECT_EQ(count(u"select count(*) from PLANUNG where ITEMSTATUS = 'G'"_s), u"2"_s);
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u'|').toStdString();
}

// Enter opens the booking from an instructor row only; on a day, in a date field or in the
// booking's lists it presses no button, so nothing is booked by a stray Enter.
TEST_F(FahrstundeBuchenGui, EnterOpensTheBookingFromAnInstructorRowAndBooksNothingElsewhere)
{
    planDay();
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    // Grows by one class name for each dialog shown, so its size tells at each point whether a key
    // press opened something.
    QStringList opened;
    openMenu(u"btnPlanung_FahrstundeOffenList"_s, [&](QDialog &dialog) {
        opened << QString::fromLatin1(dialog.metaObject()->className());
        // Key presses go to the widget with the focus, so the dialog has to be the active window
        // before anything is typed.
        MakeActive(&dialog);
        if (auto *offen = qobject_cast<TfrmPlanFahrstundeOffenList *>(&dialog)) {
            TabTo(offen->edtFilterStartdatum);
            Press(Qt::Key_Return);
            EXPECT_EQ(opened.size(), 1) << "Enter in the date field opened something";
            // This one Enter leads through the whole chain: it opens the overview, where Enter on
            // the instructor row opens the booking. Both are closed again when Press returns,
            // hence the jump from 1 to 3.
            TabTo(offen->vlvList);
            Press(Qt::Key_Return);
            EXPECT_EQ(opened.size(), 3);
        } else if (auto *overview = qobject_cast<TfrmPlanFahrstundeBuchenList *>(&dialog)) {
            TabTo(overview->vlvDatum);
            Press(Qt::Key_Return);
            EXPECT_EQ(opened.size(), 2) << "Enter on a day booked";
            // In the overview Enter acts on this list only. The same key on the list of days just
            // above must leave the count at 2.
            TabTo(overview->vlvList);
            Press(Qt::Key_Return);
            EXPECT_EQ(opened.size(), 3);
        } else if (auto *buchen = qobject_cast<TfrmPlanFahrstundeBuchen *>(&dialog)) {
            TabTo(buchen->vlvPlanung);
            Press(Qt::Key_Return);
            EXPECT_TRUE(buchen->isVisible()) << "Enter in the plan booked the day";
        }
    });
    EXPECT_EQ(opened,
        (QStringList { u"TfrmPlanFahrstundeOffenList"_s, u"TfrmPlanFahrstundeBuchenList"_s,
            u"TfrmPlanFahrstundeBuchen"_s }));
    EXPECT_EQ(count(u"select count(*) from PRAXISFAHRSTUNDE"_s), u"0"_s);
    // Planned items start with status O, so a count of zero for other values means that no item
    // was touched, the theory lesson included.
    EXPECT_EQ(count(u"select count(*) from PLANUNG where ITEMSTATUS <> 'O'"_s), u"0"_s);
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u'|').toStdString();
}

// The instructor filter names its instructor, not a place in the cached list: when another
// workstation adds an instructor that sorts first and the list is read again, the days and the
// booking stay the chosen instructor's.
TEST_F(FahrstundeBuchenGui, TheInstructorFilterKeepsItsInstructorWhenTheCachedListIsReadAgain)
{
    planDay(); // Müller's day
    // Lies on 12.12.2026 while Müller's day is 14.12.2026, so the date in the list alone tells
    // whose days are being shown.
    planUeberland(Schaefer, Ben, Tag - 2, EncodeTime(10, 0), 45);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    // Keeps the first ten characters, the length of a date such as 12.12.2026, so whatever text
    // follows the date does not matter to the comparison.
    const auto days = [](const TtiVTListView *list) {
        QStringList result;
        for (int i = 0; i < list->RowCount(); ++i)
            result << list->Model()->CellText(list->ObjectAt(i), 0).left(10);
        return result;
    };
    QStringList chosen, afterRead;
    QString firstCached, caption;
    openMenu(u"btnPlanung_FahrstundeBuchenList"_s, [&](QDialog &dialog) {
        if (auto *overview = qobject_cast<TfrmPlanFahrstundeBuchenList *>(&dialog)) {
            MakeActive(&dialog);
            PickByMouse(overview->cbFilterFahrlehrer->Combo(), u"Schäfer"_s);
            chosen = days(overview->vlvDatum);
            // Written straight to the database, past this program's cached list. "Aaberg" sorts
            // ahead of the others and moves each of them down one place, so a filter that
            // remembered a position would now point at a different instructor. The remaining
            // columns are copied from Müller.
            Exec(
                u"insert into FAHRLEHRER (OID, VORNAME, NACHNAME, KLASSEN, IDXNUMMER) "
                "select 'FL00000000AABERG', 'Jo', 'Aaberg', KLASSEN, IDXNUMMER from FAHRLEHRER where OID = :P1"_s,
                { Mueller });
            FModule->RefreshCachedLists(); // as the next module or list shown does
            firstCached = FModule->Cached<TFahrlehrerList>()->Items(0)->Caption();
            // Choosing another period makes the overview read its days again, this time with the
            // instructor list already renewed. Without such a second reading the comparison would
            // only repeat the earlier result.
            PickByMouse(overview->cbFilterZeitraum->Combo(), u"letzten 2 Wochen"_s);
            afterRead = days(overview->vlvDatum);
            // Fatal, because the position of row 0 is needed for the mouse clicks below.
            ASSERT_EQ(overview->vlvDatum->RowCount(), 1);
            SaveShot(overview, u"Fahrstundenuebersicht Schaefer"_s);
            QWidget *viewport = overview->vlvDatum->Tree()->viewport();
            const QPoint row
                = overview->vlvDatum->Tree()->visualRect(overview->vlvDatum->Model()->index(0, 0)).center();
            // A single click goes before the double click, the order in which a real mouse
            // delivers them. The booking opened this way reports its instructor through its
            // caption.
            QTest::mouseClick(viewport, Qt::LeftButton, {}, row);
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, row);
            overview->btnCancel->click();
        } else if (auto *buchen = qobject_cast<TfrmPlanFahrstundeBuchen *>(&dialog)) {
            caption = buchen->windowTitle();
            buchen->btnCancel->click();
        }
    });
    EXPECT_EQ(chosen, QStringList { u"12.12.2026"_s });
    EXPECT_EQ(firstCached, u"Aaberg, Jo"_s) << "the instructor added elsewhere sorts first";
    EXPECT_EQ(afterRead, QStringList { u"12.12.2026"_s });
    EXPECT_EQ(caption, u"Fahrstunden verbuchen - Schäfer, Jo (12.12.2026)"_s);
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u'|').toStdString();
}

// A trigger rejects each insert into KOSTENPOSTEN, so the booking breaks when it comes to store
// its costs. The lessons and the status changes belonging to the same booking must not remain
// either, which the three counts at the end verify. The dialog stays open and a single message
// explains the failure.
TEST_F(FahrstundeBuchenGui, AFailureInTheLastStatementBooksNothing)
{
    planDay();
    // The trigger names this exception, so it has to be created first.
    Exec(u"create exception E_GESPERRT 'Kostenposten gesperrt'"_s);
    Exec(
        u"create trigger KOSTEN_GESPERRT for KOSTENPOSTEN before insert as begin exception E_GESPERRT; end"_s);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    bool stayedOpen = false;
    openMenu(u"btnPlanung_FahrstundeBuchenList"_s, [&](QDialog &dialog) {
        if (auto *overview = qobject_cast<TfrmPlanFahrstundeBuchenList *>(&dialog)) {
            overview->ActionList->UpdateActions();
            overview->btnBuchen->click();
            overview->btnCancel->click();
        } else if (auto *buchen = qobject_cast<TfrmPlanFahrstundeBuchen *>(&dialog)) {
            buchen->btnCopyAllItems->click();
            buchen->btnVerbuchen->click();
            // Looks at the modal result right after the failed booking and before Cancel sets its
            // own, so it tells whether the dialog was accepted.
            stayedOpen = buchen->ModalResult() != mrOk;
            buchen->btnCancel->click();
        }
    });
    EXPECT_TRUE(stayedOpen);
    // Fatal, so that first() below is not called on an empty list. Only the beginning of the
    // message is compared, since details of the failure may follow it.
    ASSERT_EQ(Texts(messages).size(), 1);
    EXPECT_TRUE(Texts(messages).first().startsWith(
        u"Die Fahrstunden konnten nicht verbucht werden; es wurde nichts gebucht."_s));
    EXPECT_EQ(count(u"select count(*) from PRAXISFAHRSTUNDE"_s), u"0"_s);
    EXPECT_EQ(count(u"select count(*) from KOSTENPOSTEN"_s), u"0"_s);
    EXPECT_EQ(count(u"select count(*) from PLANUNG where ITEMSTATUS <> 'O'"_s), u"0"_s);
}

// The database out of reach at "Verbuchen" (its connection ended, every new one refused, as
// with the server stopped): nothing is booked, the dialog stays open, and the message names
// each lesson that was not booked.
TEST_F(FahrstundeBuchenGui, WithTheServerOutOfReachTheMessageNamesTheLessonsNotBooked)
{
    planDay();
    TDatabaseOutOfReach server(DatabaseName());
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    TPlanFahrstundeBuchenData data;
    data.SetDatum(Tag);
    data.SetFahrlehrerOID(Mueller);
    std::unique_ptr<TfrmPlanFahrstundeBuchen> buchen(TfrmCustomDialog::Create<TfrmPlanFahrstundeBuchen>());
    bool stayedOpen = false;
    ScopedModalPresenter presenter([&](QDialog &) {
        ClickButton(buchen->btnCopyAllItems);
        // The connection is cut only after the rows have been copied, so that the failure falls
        // into the booking itself and not into filling the lists.
        server.Cut();
        ClickButton(buchen->btnVerbuchen);
        stayedOpen = buchen->isVisible() && buchen->ModalResult() != mrOk;
        // Restored before the dialog is cancelled, and in time for the counts at the end of the
        // test, which need the database again.
        server.Restore();
        ClickButton(buchen->btnCancel);
    });
    buchen->SetDataObject(&data);
    ShowModal(*buchen);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(Texts(messages).size(), 1);
    const QString told = Texts(messages).first();
    EXPECT_TRUE(told.startsWith(u"Die Fahrstunden konnten nicht verbucht werden; es wurde nichts gebucht."_s))
        << told.toStdString();
    // The names must come from what the dialog already holds, since the database cannot be asked
    // at that moment. Both lessons appear, in time order, each on its own indented line.
    EXPECT_TRUE(told.contains(
        u"Nicht verbucht:\r\n    09:30 - 11:00  Beispiel, Anna\r\n    11:00 - 11:45  Özdemir, Ben"_s))
        << told.toStdString();
    EXPECT_EQ(count(u"select count(*) from PRAXISFAHRSTUNDE"_s), u"0"_s);
    EXPECT_EQ(count(u"select count(*) from PLANUNG where ITEMSTATUS <> 'O'"_s), u"0"_s);
}

// Trainings the cached list does not hold at "Verbuchen": one stored at another workstation
// after the list was read, and looked for in vain before, is read and booked; one deleted at
// another workstation is not booked and named, the rest is booked, and the dialog does not
// close as done.
TEST_F(FahrstundeBuchenGui, ATrainingStoredElsewhereIsBookedAndAGoneOneIsNamed)
{
    planDay();
    // The list has to be read at this point, before the two other trainings are stored, or it
    // would contain them and the test would not reach the case it is about.
    EnsureRead(FModule->Cached<TAusbildungList>());
    const QString art = Scalar(u"select AUSBILDUNGSART_OID from AUSBILDUNG where OID = :P1"_s, Anna);
    // Cem's training is looked for before it is stored (at another workstation, after the list
    // was read), in vain
    TAusbildung cemTraining;
    // The OID is drawn before the training is saved, which makes it possible to search for a
    // training that does not exist yet. The failed search must not be remembered in a way that
    // hides the training once it is stored.
    cemTraining.OID().GetNextValue();
    const QString cem = cemTraining.OIDAsString();
    EXPECT_EQ(FModule->FindAusbildung(cem), nullptr);
    cemTraining.SetFahrschuleOID(Fahrschule);
    cemTraining.SetFahrschuelerOID(store<TFahrschueler>([](TFahrschueler &f) { f.SetNachname(u"Neu"_s); }));
    cemTraining.SetAusbildungsartOID(art);
    // The classes are a bit mask; shifting 1 by the class's number sets the single bit for class
    // B.
    cemTraining.SetKlassenBeantragt(1 << KlasseB);
    cemTraining.Save();
    // Dora's training, stored and deleted again at another workstation
    const QString dora = ausbildung(u"Dora"_s, u"Weg"_s, art);
    // The OID string stays behind with no row in the table. A held row that carries it refers to a
    // training that neither the list nor the database can supply.
    Exec(u"delete from AUSBILDUNG where OID = :P1"_s, { dora });
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    TPlanFahrstundeBuchenData data;
    data.SetDatum(Tag);
    data.SetFahrlehrerOID(Mueller);
    std::unique_ptr<TfrmPlanFahrstundeBuchen> buchen(TfrmCustomDialog::Create<TfrmPlanFahrstundeBuchen>());
    // Puts a row straight into the held list, past the row dialog and its checks. The rows start
    // at 13:00 and 14:00 and last 45 minutes, clear of the planned lessons, which end at 11:45, so
    // no overlap gets in the way of the training check.
    const auto addRow = [&](const QString &ausbildungOID, int hour) {
        auto *row = new TViewPlanFahrstundeBuchenKladde;
        row->SetAusbildungOID(ausbildungOID);
        row->SetFahrlehrerOID(Mueller);
        row->SetFahrzeugOID(Golf);
        row->SetFahrtart(u"U"_s);
        row->SetKlasse(KlasseB);
        row->SetDatum(Tag);
        row->SetStart(EncodeTime(hour, 0));
        row->SetDauer(45);
        buchen->Kladde().Add(row);
    };
    bool stayedOpen = false;
    QStringList kladdeAfter;
    ScopedModalPresenter presenter([&](QDialog &) {
        ClickButton(buchen->btnCopyAllItems);
        addRow(cem, 13);
        addRow(dora, 14);
        ClickButton(buchen->btnVerbuchen);
        // Anna's, Ben's and Cem's lessons are stored by now, yet the dialog must not report mrOk
        // while a row is left over.
        stayedOpen = buchen->isVisible() && buchen->ModalResult() != mrOk;
        // Collects the held rows that do not count as existing ones. After the booking only Dora's
        // may be left in that state, ready to be dealt with by the user.
        for (int i = 0; i < buchen->Kladde().Count(); ++i)
            if (!buchen->Kladde().GetItems(i)->Bestand())
                kladdeAfter << buchen->Kladde().GetItems(i)->AusbildungOID();
        ClickButton(buchen->btnCancel);
    });
    buchen->SetDataObject(&data);
    ShowModal(*buchen);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(kladdeAfter, QStringList { dora });
    ASSERT_EQ(Texts(messages).size(), 1) << Texts(messages).join(u'|').toStdString();
    const QString told = Texts(messages).first();
    EXPECT_TRUE(told.startsWith(
        u"Die folgenden Fahrstunden wurden nicht verbucht, weil ihre Ausbildung nicht "
        u"mehr vorhanden ist (an einem anderen Arbeitsplatz gelöscht):\r\n    14:00 - 14:45"_s))
        << told.toStdString();
    // One lesson each for the three trainings that exist, Cem's among them although the cached
    // list did not hold it. The total of 3 below rules out a fourth lesson stored under Dora's
    // OID.
    for (const QString &training : { Anna, Ben, cem })
        EXPECT_EQ(count(u"select count(*) from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = '%1'"_s.arg(training)),
            u"1"_s);
    EXPECT_EQ(count(u"select count(*) from PRAXISFAHRSTUNDE"_s), u"3"_s);
}

// Goes from the list of instructors through a double click to the lines of the day and on to the
// preview. The list counts planned entries while the record counts lines: Müller's 3 entries
// become 4 lines, because Anna's 90 minutes are shown as two lessons of 45.
TEST_F(FahrstundeBuchenGui, TheDailyRecordListsAndPrintsTheLinesOfTheDay)
{
    InstallStandardBerichte();
    planDay();
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    QStringList zeilen;
    openMenu(u"btnPlanung_Tagesnachweis"_s, [&](QDialog &dialog) {
        if (auto *list = qobject_cast<TfrmTagesnachweisList *>(&dialog)) {
            QStringList counts;
            for (int row = 0; row < list->vlvList->RowCount(); ++row)
                counts << list->vlvList->Model()->CellText(list->vlvList->ObjectAt(row), 0) + u' '
                        + list->vlvList->Model()->CellText(list->vlvList->ObjectAt(row), 1);
            // Two driving lessons and the theory lesson make 3. Schäfer has nothing planned, but
            // is still listed with 0.
            EXPECT_TRUE(counts.contains(u"Müller, Jo 3"_s)) << counts.join(u'|').toStdString();
            EXPECT_TRUE(counts.contains(u"Schäfer, Jo 0"_s)) << counts.join(u'|').toStdString();
            // a count of entries is bold, none is plain
            for (int row = 0; row < list->vlvList->RowCount(); ++row) {
                // Compares the font with the row's own text, so the rule is checked on filled and
                // empty rows alike without fixing their order.
                const TPerObjAbs *o = list->vlvList->ObjectAt(row);
                EXPECT_EQ(list->vlvList->Model()->index(row, 1).data(Qt::FontRole).value<QFont>().bold(),
                    list->vlvList->Model()->CellText(o, 1) != u"0"_s);
            }
            for (int row = 0; row < list->vlvList->RowCount(); ++row)
                if (list->vlvList->ObjectAt(row)->property("FahrlehrerOID").toString() == Mueller) {
                    list->vlvList->SetFocusedObject(list->vlvList->ObjectAt(row));
                    // Opens the print dialog inside this call; its lines are gathered in the
                    // branch below before the loop goes on.
                    list->ItemDblClick(list->vlvList->ObjectAt(row));
                }
            list->btnCancel->click();
        } else if (auto *print = qobject_cast<TfrmTagesnachweis *>(&dialog)) {
            for (int row = 0; row < print->vlvList->RowCount(); ++row)
                zeilen << print->vlvList->Model()->CellText(print->vlvList->ObjectAt(row), 0) + u' '
                        + print->vlvList->Model()->CellText(print->vlvList->ObjectAt(row), 1);
            print->btnPreview->click();
            print->btnCancel->click();
        }
    });
    // Anna's lesson is divided at 09:30 plus 45 minutes, giving 10:15. The theory lesson also
    // lasts 90 minutes but stays one line and carries no learner's name.
    EXPECT_EQ(zeilen,
        (QStringList { u"09:30 - 10:15 Überlandfahrt (Beispiel, Anna)"_s,
            u"10:15 - 11:00 Überlandfahrt (Beispiel, Anna)"_s,
            u"11:00 - 11:45 Überlandfahrt (Özdemir, Ben)"_s, u"18:00 - 19:30 Unterricht"_s }));
    // One preview, one report. Fatal because the text of the last report is read next.
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    for (const QString &expected : { u"Tagesnachweis"_s, u"Beispiel"_s, u"Özdemir"_s, u"Unterricht"_s,
             u"14.12.2026"_s, u"09:30"_s, u"11:45"_s })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(Texts(messages).isEmpty());
}

// Twelve lessons of 45 minutes make 540 and exceed the 495 allowed, so each preview asks first.
// The first question is answered with No and the second with Yes, which shows that a refusal
// leaves the dialog usable and that only the second click produces a report.
TEST_F(FahrstundeBuchenGui, ADayAboveTheMaximumAsksBeforePrinting)
{
    InstallStandardBerichte();
    TPlanungItemList plan;
    for (int i = 0; i < 12; ++i) { // 540 minutes of driving
        auto *item = new TPlanungFahrstundeItem;
        item->SetFahrschuleOID(Fahrschule);
        item->SetFahrlehrerOID(Schaefer);
        item->SetAusbildungOID(i % 2 ? Anna : Ben);
        item->SetFahrzeugOID(Golf);
        item->SetFahrtart(u"U"_s);
        item->SetKlasse(KlasseB);
        item->SetDatum(Tag);
        // A TDateTime counts in days, so 45 minutes are 45/1440 of one. The lessons follow each
        // other without a gap: the last, i = 11, starts 495 minutes after 06:00, at 14:15, and
        // ends at 15:00.
        item->SetStart(EncodeTime(6, 0) + i * 45.0 / 1440);
        item->SetDauer(45);
        plan.Add(item);
    }
    plan.Save();
    // One answer for each expected question, used up in order. A third question would find the
    // list empty, so a change that makes the dialog ask more often needs more answers here.
    QList<int> answers { mrNo, mrYes };
    TQuestionAnswers messages([&](const MessageRequest &) { return answers.takeFirst(); });
    int shownAfterNo = -1;
    openTagesnachweis(Schaefer, [&](TfrmTagesnachweis &print) {
        EXPECT_EQ(print.vlvList->RowCount(), 12);
        print.btnPreview->click();
        shownAfterNo = static_cast<int>(FServices->Shown.size());
        print.btnPreview->click();
        print.btnCancel->click();
    });
    // The same question has to appear twice: answering No does not silence it for the next click.
    EXPECT_EQ(Texts(messages),
        QStringList(2,
            u"Der maximale Fahrunterricht (495 Minuten) wurde überschritten!\r\nWollen Sie den "
            u"Tagesnachweis wirklich drucken?"_s));
    EXPECT_EQ(shownAfterNo, 0) << "No prints nothing";
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(text.contains(u"540 min"_s)) << text.toStdString();
}

// Rows added and edited by hand: refused on an overlap with another held row or with a
// lesson the learner already has, taken otherwise, and booked with the rest.
TEST_F(FahrstundeBuchenGui, HeldRowsAreAddedAndEditedByHandWithTheirOverlapChecks)
{
    planDay();
    recordBensAfternoonLesson(Schaefer); // with another instructor
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    // Fills the row dialog in a fixed order, learner first, since the vehicles offered depend on
    // the training. The "-" case skips both the learner and the vehicle; an empty name leaves the
    // learner alone but still chooses the vehicle.
    const auto fill = [](TfrmPlanFahrstundeFahrstunde &dlg, const QString &schueler, int hour, int dauer) {
        // "-" leaves the new row without training (and so without vehicles), "" keeps it
        if (schueler != u"-"_s && !schueler.isEmpty())
            ChooseLookup(dlg.lcbAusbildung, schueler);
        dlg.edtStart->SetEditValue(EncodeTime(hour, 0, 0, 0));
        SpinTo(dlg.speDauer, dauer);
        ChooseLookup(dlg.lcbFahrtart, u"Überlandfahrt"_s);
        if (schueler != u"-"_s)
            ChooseLookup(dlg.lcbFahrzeug, u"Golf"_s);
    };
    // each dialog of one row in turn: fills it, clicks OK and says whether it stayed open
    std::deque<std::function<void(TfrmPlanFahrstundeFahrstunde &)>> rows;
    QStringList stayedOpen, kladdeAfter, zeitraum;
    // Only queues what is to be done; the row dialog appears later, inside the click on the insert
    // or edit button. Each call therefore has to come before the insert() or edit() it belongs to.
    // The arguments are captured by value because they are gone by the time the queued function
    // runs.
    const auto rowDialog = [&](const QString &name, const QString &schueler, int hour, int dauer) {
        rows.push_back([&, name, schueler, hour, dauer](TfrmPlanFahrstundeFahrstunde &dlg) {
            EXPECT_EQ(dlg.windowTitle(), u"Fahrstunde"_s);
            fill(dlg, schueler, hour, dauer);
            dlg.btnOk->click();
            // Tells apart two ways of refusing. Empty fields and a clash with a recorded lesson
            // keep the row dialog open, and it must be cancelled here. A clash with another held
            // row is refused although this dialog has closed, so it leaves no entry in stayedOpen.
            if (dlg.isVisible()) {
                stayedOpen << name;
                dlg.btnCancel->click();
            }
        });
    };
    openMenu(u"btnPlanung_FahrstundeBuchenList"_s, [&](QDialog &dialog) {
        if (auto *overview = qobject_cast<TfrmPlanFahrstundeBuchenList *>(&dialog)) {
            overview->ActionList->UpdateActions();
            overview->btnBuchen->click();
            overview->btnCancel->click();
        } else if (auto *row = qobject_cast<TfrmPlanFahrstundeFahrstunde *>(&dialog)) {
            ASSERT_FALSE(rows.empty());
            // Moved out and removed from the queue before it runs, so the queue already stands at
            // the next entry while the dialog is being worked on.
            auto next = std::move(rows.front());
            rows.pop_front();
            next(*row);
        } else if (auto *buchen = qobject_cast<TfrmPlanFahrstundeBuchen *>(&dialog)) {
            buchen->btnCopyAllItems->click(); // Anna 09:30-11:00, Ben 11:00-11:45
            const auto insert = [&] {
                buchen->ActionList->UpdateActions();
                buchen->btnInsertKladde->click();
                kladdeAfter << QString::number(buchen->vlvKladde->RowCount());
            };
            rowDialog(u"no training"_s, u"-"_s, 12, 45);
            insert();
            // 10:00 to 10:45 lies inside Anna's held 09:30 to 11:00. The row is not added and the
            // count stays at 2.
            rowDialog(u"over Anna's held row"_s, u"Özdemir"_s, 10, 45);
            insert();
            // 16:00 to 16:45 cuts into the recorded lesson from 15:00 to 16:30. That one belongs
            // to Schäfer and is not among the held rows, so only the check against the learner's
            // own lessons can find it.
            rowDialog(u"over Ben's recorded lesson"_s, u"Özdemir"_s, 16, 45);
            insert();
            // 12:00 to 13:30 is free on both counts, so this is the insert that raises the held
            // rows to 3.
            rowDialog(u"free"_s, u"Özdemir"_s, 12, 90);
            insert();
            // Focuses the row, edits it and notes the period it shows afterwards, which tells
            // whether the change was taken or the old time kept.
            const auto edit = [&](TPerObjAbs *obj) {
                buchen->vlvKladde->SetFocusedObject(obj);
                buchen->ActionList->UpdateActions();
                buchen->btnEditKladde->click();
                zeitraum << buchen->vlvKladde->Model()->CellText(obj, KladdeZeitraum);
            };
            // After a successful insert the new row has the focus, which gives the test its object
            // for the two edits.
            TPerObjAbs *added = buchen->vlvKladde->FocusedObject();
            // 11:00 plus 90 minutes runs over Ben's held 11:00 to 11:45. The edit is refused and
            // the row goes on showing 12:00 - 13:30.
            rowDialog(u"moved onto Ben's held row"_s, {}, 11, 90);
            edit(added);
            // 12:00 plus 135 minutes ends at 14:15. The new time covers the row's own old time, so
            // the overlap check has to leave the edited row out of the comparison.
            rowDialog(u"longer, itself only"_s, {}, 12, 135);
            edit(added);
            buchen->btnVerbuchen->click();
        } else {
            ADD_FAILURE() << dialog.metaObject()->className();
        }
    });
    // A queue that is not empty means that an expected row dialog did not appear.
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(stayedOpen, (QStringList { u"no training"_s, u"over Ben's recorded lesson"_s }));
    EXPECT_EQ(kladdeAfter, (QStringList { u"2"_s, u"2"_s, u"2"_s, u"3"_s }));
    EXPECT_EQ(zeitraum, (QStringList { u"12:00 - 13:30"_s, u"12:00 - 14:15"_s }));
    const QStringList texts = Texts(messages);
    ASSERT_EQ(texts.size(), 4) << texts.join(u'|').toStdString();
    // The row without a training is refused with one message that names the three empty fields
    // together.
    for (const QString &field : { u"Fahrschueler"_s, u"Klasse"_s, u"Fahrzeug"_s })
        EXPECT_TRUE(texts[0].contains(u"Das Eingabefeld \"%1\" darf nicht leer sein."_s.arg(field)))
            << texts[0].toStdString();
    EXPECT_EQ(texts[1], u"Für diesen Termin gibt es schon einen Eintrag (Doppelbelegung)."_s);
    EXPECT_EQ(texts[2], u"Für diesen Termin gibt es schon einen Eintrag in den Praxisstunden."_s);
    EXPECT_EQ(texts[3], u"Für diesen Termin gibt es schon einen Eintrag (Doppelbelegung)."_s);
    // Anna's and Ben's planned lessons and the one added by hand. Ben's recorded lesson is
    // Schäfer's and does not count here, though its 90 minutes are part of Ben's total below.
    EXPECT_EQ(Scalar(u"select count(*) from PRAXISFAHRSTUNDE where FAHRLEHRER_OID = :P1"_s, Mueller), u"3"_s);
    EXPECT_EQ(Scalar(u"select sum(DAUER) from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :P1"_s, Ben),
        u"270"_s); // 90 recorded, 45 planned, 135 added
    EXPECT_EQ(count(u"select count(*) from KOSTENPOSTEN where KATEGORIE = 'F'"_s), u"3"_s);
}

// Another workstation recorded two of Anna's lessons after this one read her lessons: one over
// her planned 09:30 lesson, one at 13:00. "Alle übernehmen" leaves the planned one out, a row
// added by hand at 13:00 is refused, and the booking stores no second lesson.
TEST_F(FahrstundeBuchenGui, LessonsRecordedElsewhereAfterTheListsWereReadAreNotBookedAgain)
{
    planDay();
    TAusbildung *anna = FModule->FindAusbildung(Anna);
    ASSERT_NE(anna, nullptr);
    // Fills the lessons held in memory while none are stored. From here on they are out of date,
    // and a check that relied on them alone would find both times free.
    EnsureRead(&anna->Praxisfahrstunden()); // read before the other workstation recorded
    // Inserted past the objects in memory. The time of day is stored on 1899-12-30, day zero of a
    // TDateTime, and the date literal has to match Tag. 09:45 to 10:30 falls inside Anna's planned
    // lesson, while 13:00 to 13:45 is set against the row added by hand.
    for (const auto &[oid, start] :
        { std::pair { u"X000000000000001"_s, u"09:45"_s }, std::pair { u"X000000000000002"_s, u"13:00"_s } })
        Exec(u"insert into PRAXISFAHRSTUNDE (OID, AUSBILDUNG_OID, FAHRLEHRER_OID, DATUM, \"START\", DAUER) "
             "values (:P1, :P2, :P3, '2026-12-14', '1899-12-30 %1:00', 45)"_s.arg(start),
            { oid, Anna, Schaefer });
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    bool stayedOpen = false;
    QString kladde;
    openMenu(u"btnPlanung_FahrstundeBuchenList"_s, [&](QDialog &dialog) {
        if (auto *overview = qobject_cast<TfrmPlanFahrstundeBuchenList *>(&dialog)) {
            overview->ActionList->UpdateActions();
            overview->btnBuchen->click();
            overview->btnCancel->click();
        } else if (auto *row = qobject_cast<TfrmPlanFahrstundeFahrstunde *>(&dialog)) {
            ChooseLookup(row->lcbAusbildung, u"Beispiel"_s);
            // 13:15 to 14:00 overlaps the lesson stored at 13:00 only in part, so comparing start
            // times would not be enough to notice it.
            row->edtStart->SetEditValue(EncodeTime(13, 15, 0, 0));
            SpinTo(row->speDauer, 45);
            ChooseLookup(row->lcbFahrtart, u"Überlandfahrt"_s);
            ChooseLookup(row->lcbFahrzeug, u"Golf"_s);
            row->btnOk->click();
            stayedOpen = row->isVisible();
            if (stayedOpen)
                row->btnCancel->click();
        } else if (auto *buchen = qobject_cast<TfrmPlanFahrstundeBuchen *>(&dialog)) {
            buchen->btnCopyAllItems->click();
            buchen->ActionList->UpdateActions();
            buchen->btnInsertKladde->click();
            // Taken after both refusals: Anna's planned lesson was left out and the row added by
            // hand was turned down, which leaves Ben's.
            kladde = QString::number(buchen->vlvKladde->RowCount());
            buchen->btnVerbuchen->click();
        } else {
            ADD_FAILURE() << dialog.metaObject()->className();
        }
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(kladde, u"1"_s) << "Ben's lesson alone";
    // The same text twice, once from taking all rows and once from the row dialog: both ways run
    // into the lessons stored in the database.
    EXPECT_EQ(Texts(messages),
        (QStringList { u"Für diesen Termin gibt es schon einen Eintrag in den Praxisstunden."_s,
            u"Für diesen Termin gibt es schon einen Eintrag in den Praxisstunden."_s }));
    // The two inserted directly and no more; the booking added a lesson for Ben only.
    EXPECT_EQ(Scalar(u"select count(*) from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :P1"_s, Anna), u"2"_s);
    EXPECT_EQ(Scalar(u"select count(*) from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :P1"_s, Ben), u"1"_s);
}

// The learners' names of the day's rows, before the overview has read the training and
// learner lists (they stay unread) and after it; Ben's training is finished, so the read
// lists do not hold it. The split dialog of a held row names its learner, too.
TEST_F(FahrstundeBuchenGui, TheRowsNameTheirLearnersWhetherTheListsAreReadOrNot)
{
    planDay();
    recordBensAfternoonLesson(Mueller);
    // Done in the database before the lists are read. The training is then absent from the list in
    // the second pass, and its name has to be found another way.
    Exec(u"update AUSBILDUNG set AKTIV = 'F' where OID = :P1"_s, { Ben });
    // The nickname appears in brackets after the name, so "(Benni)" shows that the full form is
    // built on both ways of finding a learner.
    Exec(u"update FAHRSCHUELER set SPITZNAME = 'Benni' where NACHNAME = :P1"_s, { u"Özdemir"_s });
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    const auto names = [](TtiVTListView *list, int column) { // in the lists' order
        QStringList result;
        for (int row = 0; row < list->RowCount(); ++row)
            result << list->Model()->CellText(list->ObjectAt(row), column);
        return result;
    };
    // The pass with unread lists has to come first: once read, they stay read for the rest of the
    // test.
    for (const bool listsRead : { false, true }) {
        SCOPED_TRACE(listsRead ? "lists read" : "lists unread");
        if (listsRead) {
            EnsureRead(FModule->Cached<TFahrschuelerList>());
            EnsureRead(FModule->Cached<TAusbildungList>());
        }
        // Data object and dialog are new in each pass, so the names are worked out afresh and not
        // carried over from the first one.
        TPlanFahrstundeBuchenData data;
        data.SetDatum(Tag);
        data.SetFahrlehrerOID(Mueller);
        std::unique_ptr<TfrmPlanFahrstundeBuchen> buchen(
            TfrmCustomDialog::Create<TfrmPlanFahrstundeBuchen>());
        QString splitName;
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            if (auto *split = qobject_cast<TfrmSplitPraxisfahrstunde *>(&dialog)) {
                splitName = split->edtAusbildung->EditValue().toString();
                return; // cancelled when left open
            }
            // Any dialog other than the split dialog must be the booking itself.
            ASSERT_EQ(&dialog, buchen.get());
            EXPECT_EQ(names(buchen->vlvPlanung, 1),
                (QStringList { u"Beispiel, Anna"_s, u"Özdemir, Ben (Benni)"_s }));
            EXPECT_EQ(
                names(buchen->vlvKladde, KladdeZeitraum + 1), (QStringList { u"Özdemir, Ben (Benni)"_s }));
            // Sets the focus without the mouse; the copy button acts on the focused row, which is
            // Anna's.
            buchen->vlvPlanung->SetFocusedObject(buchen->vlvPlanung->ObjectAt(0));
            buchen->ActionList->UpdateActions();
            ClickButton(buchen->btnCopySelectItem);
            const QStringList kladde = names(buchen->vlvKladde, KladdeZeitraum + 1);
            // A sorted copy serves the comparison, so the order of the held rows does not matter
            // here. The unsorted list is kept because its index is needed to find Anna's row.
            QStringList sorted = kladde;
            sorted.sort();
            ASSERT_EQ(sorted, (QStringList { u"Beispiel, Anna"_s, u"Özdemir, Ben (Benni)"_s }));
            buchen->vlvKladde->SetFocusedObject(
                buchen->vlvKladde->ObjectAt(kladde.indexOf(u"Beispiel, Anna"_s)));
            buchen->ActionList->UpdateActions();
            // The split dialog opens inside this click and re-enters the callback, which notes the
            // learner's name and leaves without splitting.
            ClickButton(buchen->btnSplitFahrstunde);
        });
        buchen->SetDataObject(&data);
        ShowModal(*buchen);
        EXPECT_EQ(splitName, u"Beispiel, Anna"_s);
    }
    // Only the lesson recorded at the start. Both passes copied a row, but neither booked it.
    EXPECT_EQ(count(u"select count(*) from PRAXISFAHRSTUNDE"_s), u"1"_s);
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u'|').toStdString();
}

// Anna's 90 minutes copied and split into 45 + 45 land in time order between the lesson
// recorded before; Ben's planned lesson, booked before, shows the grey mixed state and a
// click on it changes nothing.
TEST_F(FahrstundeBuchenGui, SplitRowsStayInTimeOrderAndABookedRowShowsMixed)
{
    planDay();
    recordBensAfternoonLesson(Mueller);
    // Set before the dialog is created, so Ben's planned lesson is already a booked one when the
    // day is read.
    Exec(u"update PLANUNG set ITEMSTATUS = 'G' where QUELLLINK_OID = :P1"_s, { Ben });
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    TPlanFahrstundeBuchenData data;
    data.SetDatum(Tag);
    data.SetFahrlehrerOID(Mueller);
    std::unique_ptr<TfrmPlanFahrstundeBuchen> buchen(TfrmCustomDialog::Create<TfrmPlanFahrstundeBuchen>());
    QStringList order;
    ScopedModalPresenter presenter([&](QDialog &dialog) {
        if (auto *split = qobject_cast<TfrmSplitPraxisfahrstunde *>(&dialog)) {
            // The lesson starts as one row of 90 minutes. After a second row is added and the
            // first is set to 45, the other 45 fall to the second, which only needs its kind of
            // lesson chosen before both are taken.
            ClickButton(split->btnAddNextRow);
            SpinTo(split->SplitManager().Rows(0).speDauer, 45);
            ChooseLookup(split->SplitManager().Rows(1).lcbFahrtart, u"Überlandfahrt"_s);
            ClickButton(split->btnTakeAll);
            EXPECT_EQ(split->result(), QDialog::Accepted);
            return;
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(buchen.get()));
        TtiVTListView *plan = buchen->vlvPlanung;
        TtiVTListView *kladde = buchen->vlvKladde;
        // The check box stands for three states: unchecked is open, checked is taken into the held
        // rows, and partially checked is booked already.
        const auto state = [&](int row) {
            return plan->Model()->index(row, 0).data(Qt::CheckStateRole).value<Qt::CheckState>();
        };
        ASSERT_EQ(plan->RowCount(), 2);
        EXPECT_EQ(state(0), Qt::Unchecked);
        EXPECT_EQ(state(1), Qt::PartiallyChecked);
        ClickCheckOf(plan->Tree(), plan->Model()->index(1, 0));
        EXPECT_EQ(state(1), Qt::PartiallyChecked) << "a booked lesson stays booked";
        ClickCell(plan->Tree(), plan->Model()->index(0, 1));
        buchen->ActionList->UpdateActions();
        ClickButton(buchen->btnCopySelectItem);
        EXPECT_EQ(state(0), Qt::Checked);
        EXPECT_EQ(state(1), Qt::PartiallyChecked);
        // Finds the row by its period, because its place among the held rows is not fixed. Minus
        // one means that it was not found, and the assertion below stops before that is used as an
        // index.
        const auto annasRow = [&] {
            for (int row = 0; row < kladde->RowCount(); ++row)
                if (kladde->Model()->CellText(kladde->ObjectAt(row), KladdeZeitraum) == u"09:30 - 11:00"_s)
                    return row;
            return -1;
        };
        ASSERT_GE(annasRow(), 0);
        ClickCell(kladde->Tree(), kladde->Model()->index(annasRow(), KladdeZeitraum));
        buchen->ActionList->UpdateActions();
        ClickButton(buchen->btnSplitFahrstunde);
        QCoreApplication::processEvents();
        SaveShot(buchen.get(), u"FahrstundeBuchen split"_s);
        // Read from the painted positions rather than from the row numbers, since the test is
        // about the order the user sees.
        order = paintedColumn(kladde, KladdeZeitraum);
        // only the recorded lesson carries the mark
        QStringList marked;
        for (int row = 0; row < kladde->RowCount(); ++row)
            if (!kladde->Model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>().isNull())
                marked << kladde->Model()->CellText(kladde->ObjectAt(row), KladdeZeitraum);
        EXPECT_EQ(marked, QStringList { u"15:00 - 16:30"_s });
        // narrow, the mark keeps its small column and leaves the width to the names
        buchen->resize(760, buchen->height());
        // Gives the layout time to follow the new width before the column is measured.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        SaveShot(buchen.get(), u"FahrstundeBuchen narrow"_s);
        EXPECT_LE(kladde->ColumnWidth(0), 32);
        ClickButton(buchen->btnVerbuchen);
    });
    buchen->SetDataObject(&data);
    EXPECT_EQ(ShowModal(*buchen), mrOk);
    // 09:30 plus 45 minutes gives 10:15, so the two halves stand one after the other and both come
    // before the lesson recorded at 15:00.
    EXPECT_EQ(order, (QStringList { u"09:30 - 10:15"_s, u"10:15 - 11:00"_s, u"15:00 - 16:30"_s }));
    EXPECT_EQ(
        Scalar(u"select count(*) from PRAXISFAHRSTUNDE where DAUER = 45 and AUSBILDUNG_OID = :P1"_s, Anna),
        u"2"_s);
    // One was set at the start of the test for Ben; the other comes from Anna's lesson, which
    // counts as one planned item although it was booked in two parts.
    EXPECT_EQ(count(u"select count(*) from PLANUNG where ITEMSTATUS = 'G'"_s), u"2"_s);
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u'|').toStdString();
}

// An emptied date is refused naming its field, and the field shows the day counted again; a
// day typed is what a double click prints, and a lesson at midnight prints its start.
TEST_F(FahrstundeBuchenGui, TheDailyRecordFollowsTheDayItsDateShows)
{
    InstallStandardBerichte();
    planDay();
    // Midnight is the time value zero, which must not be taken for an empty time: the line has to
    // read 00:00 - 00:45. The lesson lies on 13.12.2026, a day on which Müller has nothing.
    planUeberland(Schaefer, Anna, Tag - 1, EncodeTime(0, 0), 45); // at midnight
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    QStringList zeilen;
    openMenu(u"btnPlanung_Tagesnachweis"_s, [&](QDialog &dialog) {
        if (auto *list = qobject_cast<TfrmTagesnachweisList *>(&dialog)) {
            ShowActive(list);
            TtiVTListView *view = list->vlvList;
            // Looks the row up by the instructor's OID on each call. Instructors without lessons
            // are listed too, so both of them are found on either day.
            const auto rowOf = [view](const QString &fahrlehrer) {
                for (int row = 0; row < view->RowCount(); ++row)
                    if (view->ObjectAt(row)->property("FahrlehrerOID").toString() == fahrlehrer)
                        return row;
                return -1;
            };
            const auto anzahl = [&](const QString &fahrlehrer) {
                return view->Model()->CellText(view->ObjectAt(rowOf(fahrlehrer)), 1);
            };
            TypeWithFocus(list->edtDatum, QString());
            // Leaving the field triggers the check of the emptied date. The field then shows
            // 14.12.2026 again and Müller's count is still 3, so the date and the counts go on
            // describing the same day.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(Texts(messages), QStringList { u"Das Eingabefeld \"Datum\" darf nicht leer sein."_s });
            EXPECT_EQ(list->edtDatum->Text(), u"14.12.2026"_s);
            EXPECT_EQ(anzahl(Mueller), u"3"_s);
            // Waits because the focus may return to the date field only when later events are
            // processed, after the key press has returned.
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return list->edtDatum->isAncestorOf(QApplication::focusWidget()); }));
            // the day before, typed and left by the double click on Schäfer's row
            TypeWithFocus(list->edtDatum, u"13.12.2026"_s);
            const QRect cell = view->Tree()->visualRect(view->Model()->index(rowOf(Schaefer), 0));
            // This click takes the focus out of the date field, and that is when the typed day is
            // applied. The double click following it must open the record for 13.12.2026 and not
            // for the day shown before.
            QTest::mouseClick(view->Tree()->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(view->Tree()->viewport(), Qt::LeftButton, {}, cell.center());
            EXPECT_EQ(anzahl(Schaefer), u"1"_s);
            EXPECT_EQ(anzahl(Mueller), u"0"_s);
            list->btnCancel->click();
        } else if (auto *print = qobject_cast<TfrmTagesnachweis *>(&dialog)) {
            for (int row = 0; row < print->vlvList->RowCount(); ++row)
                zeilen << print->vlvList->Model()->CellText(print->vlvList->ObjectAt(row), 0);
            print->btnPreview->click();
            print->btnCancel->click();
        }
    });
    EXPECT_EQ(zeilen, QStringList { u"00:00 - 00:45"_s });
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    for (const QString &expected : { u"13.12.2026"_s, u"00:00"_s, u"00:45"_s })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // The one message is the refusal of the empty date; neither typing the other day nor printing
    // adds another.
    EXPECT_EQ(Texts(messages).size(), 1);
}

// The daily record prints the day as stored at the print: another workstation deletes a planned
// lesson and renames a learner while the dialog is open; the line cleared by hand stays out.
TEST_F(FahrstundeBuchenGui, TheDailyRecordPrintsTheDayStoredAtThePrint)
{
    InstallStandardBerichte();
    planDay();
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    QStringList zeilen;
    openTagesnachweis(Mueller, [&](TfrmTagesnachweis &print) {
        // Four lines, with Anna's 90 minutes shown as two. The theory lesson at 18:00 is the last,
        // which makes index 3 the right one.
        ASSERT_EQ(print.vlvList->RowCount(), 4);
        const TPerObjAbs *unterricht = print.vlvList->ObjectAt(3);
        ASSERT_EQ(print.vlvList->Model()->CellText(unterricht, 1), u"Unterricht"_s);
        print.vlvList->SetChecked(unterricht, false);
        // the other workstation
        Exec(u"delete from PLANUNG where AUSBILDUNG_OID = :P1"_s, { Ben });
        Exec(u"update FAHRSCHUELER set NACHNAME = 'Berger' where OID = "
             u"(select FAHRSCHUELER_OID from AUSBILDUNG where OID = :P1)"_s,
            { Anna });
        // The changes above went straight to the database, so only a fresh read during the preview
        // can bring them into the lines and the report.
        print.btnPreview->click();
        // Gathers the lines still checked once the preview has renewed them. The theory line was
        // cleared before that reading and must still be unchecked after it.
        for (int row = 0; row < print.vlvList->RowCount(); ++row)
            if (print.vlvList->IsChecked(print.vlvList->ObjectAt(row)))
                zeilen << print.vlvList->Model()->CellText(print.vlvList->ObjectAt(row), 0) + u' '
                        + print.vlvList->Model()->CellText(print.vlvList->ObjectAt(row), 1);
        print.btnCancel->click();
    });
    EXPECT_EQ(zeilen,
        (QStringList { u"09:30 - 10:15 Überlandfahrt (Berger, Anna)"_s,
            u"10:15 - 11:00 Überlandfahrt (Berger, Anna)"_s }));
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(text.contains(u"Berger"_s)) << text.toStdString();
    // The old surname, the deleted lesson's learner and the cleared line must each be absent from
    // the report. The dialog's list alone would not prove that the printed text follows it.
    for (const QString &gone : { u"Beispiel"_s, u"Özdemir"_s, u"Unterricht"_s })
        EXPECT_FALSE(text.contains(gone)) << gone.toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(Texts(messages).isEmpty());
}
