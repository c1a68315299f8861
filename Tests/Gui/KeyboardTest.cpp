// The program worked with the keyboard alone: every list of the dialogs the menus open is
// reached with Tab, and a learner, a training and a lesson are made through the side bar and
// the overview without the mouse.
#include "KeyboardActions.h"
#include "QuestionDefaults.h"
#include "SchoolData.h"
#include "ShellTestSupport.h"

#include "Core/u_Options.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Stammdaten/frm_Ausbildung.h"
#include "Gui/Stammdaten/frm_Fahrschueler.h"
#include "Gui/Uebersicht/fm_UebersichtPraxis.h"
#include "Gui/Uebersicht/frm_Uebersicht.h"
#include "Gui/Uebersicht/frm_UebersichtFahrstunde.h"
#include "Gui/frm_Main.h"
#include "Gui/u_ShellFunctions.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MainBOM.h"
#include "Platform/Widgets/Forms.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QHeaderView>
#include <QListWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Runs the main window and its dialogs in two tests on a database fixture. The first opens dialogs
// from the menu items and gathers the lists that Tab misses, as text lines put together by the
// helpers above it. The second sends keys only, and its steps build on each other: the learner
// made in the inner dialog goes into the training, the training is chosen in the overview, and the
// lesson is added to that training. Callbacks act on the modal dialogs, so each presenter has to
// exist before the key or click that opens its dialog. The database is queried once the dialogs
// are done.
class Keyboard : public ShellDatabaseFixture
{
};

// Falls back to the class name, so a reported line still tells which dialog it means when the
// window has no title.
QString titleOf(const QWidget &w)
{
    return w.windowTitle().isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : w.windowTitle();
}

// The lists and trees the user sees in window.
QList<QAbstractItemView *> shownLists(QWidget &window)
{
    QList<QAbstractItemView *> lists;
    // findChildren also returns header views, which are item views themselves, and lists that live
    // in a window of their own, such as a combo box's popup; both are dropped here. Lists on a
    // hidden tab page are not visible and drop out too, which is why unreachedLists turns the
    // pages.
    for (QAbstractItemView *view : window.findChildren<QAbstractItemView *>())
        if (!qobject_cast<QHeaderView *>(view) && view->window() == &window && view->isVisible()
            && view->isEnabled())
            lists << view;
    return lists;
}

// The lists of dialog, on each page of its page controls, that Tab does not reach.
QStringList unreachedLists(QDialog &dialog)
{
    QStringList unreached;
    const auto checkShown = [&](const QString &where) {
        // Read anew at each call, because turning a page changes which widgets Tab can stop at.
        const QList<QWidget *> stops = TabCycle();
        for (QAbstractItemView *view : shownLists(dialog)) {
            // A list also counts as reached when the stop is a widget inside it, since the focus
            // may sit on a child rather than on the view.
            const bool reached = std::any_of(stops.begin(), stops.end(),
                [view](const QWidget *stop) { return stop == view || view->isAncestorOf(stop); });
            if (!reached)
                unreached << where + u": "_s
                        + (view->objectName().isEmpty() ? QString::fromLatin1(view->metaObject()->className())
                                                        : view->objectName());
        }
    };
    MakeActive(&dialog);
    checkShown(titleOf(dialog));
    for (QTabWidget *pages : dialog.findChildren<QTabWidget *>()) {
        // Starts at 1 because the check above already ran on the page the dialog opened with: a
        // control with three pages is turned to 1 and 2 here.
        for (int i = 1; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            checkShown(titleOf(dialog) + u" / "_s + pages->tabText(i));
        }
        // Back to the first page, so the next page control is checked from the same starting
        // state.
        pages->setCurrentIndex(0);
    }
    return unreached;
}

} // namespace

TEST_F(Keyboard, TabReachesEveryListOfTheDialogsOfTheMenus)
{
    TfrmMain form;
    BenutzerManager().LoginMasterAdmin();
    BenutzerManager().SetLoggedIn(true);
    form.UpdateActions();
    TQuestionAnswers messages([](const MessageRequest &) { return mrCancel; });
    QStringList unreached;
    int dialogs = 0;
    for (const TMainMenuItem &item : MainMenuItems()) {
        // This item is let through even without an available shell function. For the others, a
        // missing Target is tested first, so fromUtf16 and the lookup see only a Target that is
        // set.
        const bool newTraining = QStringView(item.Component) == u"btnStammdaten_NeueAusbildung";
        if (!newTraining && (!item.Target || !IsShellFunctionAvailable(QString::fromUtf16(item.Target))))
            continue;
        SCOPED_TRACE(QString::fromUtf16(item.Caption).toStdString());
        ScopedModalPresenter presenter([&](QDialog &d) {
            ++dialogs;
            unreached << unreachedLists(d);
        });
        form.ClickMenuItem(QString::fromUtf16(item.Component));
    }
    // Without this the test would pass if no dialog opened at all, as the list of unreached views
    // would then be empty too.
    EXPECT_GT(dialogs, 30);
    EXPECT_TRUE(unreached.isEmpty()) << unreached.join(u"\n"_s).toStdString();
}

// With Tab, the arrows, Return, Space, Alt letters and typed text only, every key to the
// widget that has the focus: the overview from the side bar, a new training with a new
// learner from the menu, and a lesson on the training's page "Praxis".
TEST_F(Keyboard, ALearnerATrainingAndALessonFromTheKeyboardAlone)
{
    const TSchoolData school = SaveSchoolData();
    const QString &artOID = school.Ausbildungsart;
    const QString &preiseOID = school.Preisliste;
    const QString &lehrerOID = school.Fahrlehrer;
    const QString &golfOID = school.Fahrzeug;

    // a question is answered as Enter answers it: with its default button
    TQuestionAnswers messages([](const MessageRequest &r) { return r.DefaultButton; });
    TfrmMain form;
    ShowStartedMainWindow(form);

    // the overview through the side bar
    TabTo(form.SideBar);
    Press(Qt::Key_Home);
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);
    auto *overview = qobject_cast<TfrmUebersicht *>(form.CurrentModule());
    ASSERT_TRUE(overview);

    // "Stammdaten", "Neue Ausbildung...": a new learner, the type, the price list and class B
    int dialogs = 0;
    ScopedModalPresenter trainingDialog([&](QDialog &dialog) {
        ++dialogs;
        auto *training = qobject_cast<TfrmAusbildung *>(&dialog);
        // ASSERT inside a callback leaves only the callback, not the test; the count of dialogs
        // and the queries further down still run.
        ASSERT_TRUE(training) << dialog.metaObject()->className();
        MakeActive(training);
        {
            // Lives only in this block, so it serves the dialog opened by the Space below and is
            // gone before the training is filled in.
            ScopedModalPresenter learnerDialog([&](QDialog &d) {
                ++dialogs;
                auto *learner = qobject_cast<TfrmFahrschueler *>(&d);
                ASSERT_TRUE(learner) << d.metaObject()->className();
                MakeActive(learner);
                TabTo(learner->edtNachname);
                Type(u"Tastatur"_s);
                Press(Qt::Key_Return);
                EXPECT_FALSE(learner->isVisible()) << "Enter did not confirm the learner";
            });
            TabTo(training->btnFahrschuelerHinzufuegen);
            Press(Qt::Key_Space);
        }
        MakeActive(training); // back from the learner, as the window manager does
        TabTo(training->lcbAusbildungsart);
        Press(Qt::Key_Down);
        TabTo(training->lcbPreisliste);
        Press(Qt::Key_Down);
        TabTo(training->vstBeantragt);
        Press(Qt::Key_Home);
        // Walks down row by row until the text is B. If Down no longer moves the current item, the
        // end is reached and the assertion stops what would otherwise be an endless loop.
        while (training->vstBeantragt->currentItem()
            && training->vstBeantragt->currentItem()->text(0) != u"B"_s) {
            const QTreeWidgetItem *before = training->vstBeantragt->currentItem();
            Press(Qt::Key_Down);
            ASSERT_NE(training->vstBeantragt->currentItem(), before) << "no class B";
        }
        Press(Qt::Key_Space);
        Press(Qt::Key_Return);
        EXPECT_FALSE(training->isVisible()) << "Enter did not confirm the training";
    });
    PressAlt('s');
    Press(Qt::Key_N);
    // Both dialogs have run by the time the key press returns: the training counts 1, the learner
    // inside it 2.
    EXPECT_EQ(dialogs, 2);
    const QString schuelerOID = Scalar(u"select OID from FAHRSCHUELER where NACHNAME = 'Tastatur'"_s);
    ASSERT_FALSE(schuelerOID.isEmpty());
    // Searching by the learner's OID also proves that the training took over the learner just
    // made.
    const QString ausbildungOID
        = Scalar(u"select OID from AUSBILDUNG where FAHRSCHUELER_OID = :P1"_s, schuelerOID);
    ASSERT_FALSE(ausbildungOID.isEmpty());
    EXPECT_EQ(Scalar(u"select AUSBILDUNGSART_OID from AUSBILDUNG where OID = :P1"_s, ausbildungOID), artOID);
    EXPECT_EQ(Scalar(u"select PREISLISTE_OID from AUSBILDUNG where OID = :P1"_s, ausbildungOID), preiseOID);
    // The training keeps its classes as a bit mask, one bit per class, so exactly one ticked class
    // gives 1 << fskB.
    EXPECT_EQ(Scalar(u"select KLASSENBEANTRAGT from AUSBILDUNG where OID = :P1"_s, ausbildungOID),
        QString::number(1 << fskB));

    // the training chosen in the overview, its page "Praxis", a lesson added there
    MakeActive(&form);
    TabTo(overview->vlvAusbildung);
    Press(Qt::Key_Home);
    Press(Qt::Key_Return);
    ASSERT_TRUE(overview->AktuelleAusbildung());
    // Home only goes to the first row; this comparison makes sure that row is the new training.
    EXPECT_EQ(overview->AktuelleAusbildung()->OIDAsString(), ausbildungOID);
    QToolButton *praxisButton = nullptr;
    for (QToolButton *button : overview->PageButtons())
        if (button->text() == u"Praxis"_s)
            praxisButton = button;
    ASSERT_TRUE(praxisButton);
    // the page buttons are one group: Tab reaches the chosen one, the arrows the others
    TabTo(overview->PageButtons().at(0));
    // At most one Right per button, so the loop ends even if the focus never arrives; it presses
    // nothing if the focus is already there.
    for (int i = 0; i < overview->PageButtons().size() && !HasFocusIn(praxisButton); ++i)
        Press(Qt::Key_Right);
    ASSERT_TRUE(HasFocusIn(praxisButton));
    // Space is needed only if moving the focus has not checked the button already.
    if (!praxisButton->isChecked())
        Press(Qt::Key_Space);
    auto *praxis = overview->findChild<TfmUebersichtPraxis *>();
    ASSERT_TRUE(praxis && praxis->isVisible());
    // widgetForAction gives null if the tool bar does not hold the action, hence the assertion
    // before the button is used.
    QWidget *addButton = praxis->ListFrame->tbToolbar->widgetForAction(praxis->ListFrame->actAddListItem);
    ASSERT_TRUE(addButton);
    ScopedModalPresenter lessonDialog([&](QDialog &dialog) {
        ++dialogs;
        auto *lesson = qobject_cast<TfrmUebersichtFahrstunde *>(&dialog);
        ASSERT_TRUE(lesson) << dialog.metaObject()->className();
        MakeActive(lesson);
        TabTo(lesson->dedDatum);
        // Selects what the field already holds, so the typed date replaces it instead of being
        // added to it.
        Press(Qt::Key_A, Qt::ControlModifier);
        Type(u"15.01.2027"_s);
        Press(Qt::Key_Tab);
        ASSERT_TRUE(HasFocusIn(lesson->edtStart));
        // Typed without a colon; the query below expects it stored as 14:30.
        Type(u"1430"_s);
        TabTo(lesson->speDauer);
        Press(Qt::Key_A, Qt::ControlModifier);
        Type(u"90"_s);
        TabTo(lesson->lcbFahrtart);
        Press(Qt::Key_Down);
        TabTo(lesson->lcbFahrzeug);
        Press(Qt::Key_Down);
        TabTo(lesson->lcbFahrlehrer);
        Press(Qt::Key_Down);
        Press(Qt::Key_Return);
        EXPECT_FALSE(lesson->isVisible()) << "Enter did not confirm the lesson";
    });
    TabTo(addButton);
    Press(Qt::Key_Space);
    EXPECT_EQ(dialogs, 3);
    EXPECT_EQ(
        Scalar(u"select count(*) from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :P1"_s, ausbildungOID), u"1"_s);
    EXPECT_EQ(Scalar(u"select DATUM from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :P1"_s, ausbildungOID),
        u"15.01.2027 00:00:00"_s);
    // Date and time are separate columns that both hold a full timestamp: the date has midnight as
    // its time, and the time sits on 30.12.1899, day zero of Delphi's TDateTime.
    EXPECT_EQ(Scalar(u"select \"START\" from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :P1"_s, ausbildungOID),
        u"30.12.1899 14:30:00"_s);
    EXPECT_EQ(
        Scalar(u"select DAUER from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :P1"_s, ausbildungOID), u"90"_s);
    EXPECT_EQ(
        Scalar(u"select FAHRLEHRER_OID from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :P1"_s, ausbildungOID),
        lehrerOID);
    EXPECT_EQ(
        Scalar(u"select FAHRZEUG_OID from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :P1"_s, ausbildungOID),
        golfOID);
    // The lesson stores the class number itself, not a mask as the training does: a class numbered
    // 5 would be 5 here and 32 there.
    EXPECT_EQ(Scalar(u"select KLASSE from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :P1"_s, ausbildungOID),
        QString::number(fskB));
    form.CloseWithoutAsking = true;
}
