/*
 * Drives the list of theory lessons and its entry dialog through their widgets and checks the rows
 * in THEORIEUNTERRICHT. A lesson attended by several trainings is stored as one row per training
 * but shown as one line in the list, so the tests look at both counts. The fixture stores topics,
 * instructors and trainings for two classes, since the chosen topic decides who can be ticked and
 * who can teach. Its clock stands at 14 December 2026, the day that new lessons and the list's
 * period start from. One plain test checks the calculation of the periods without any window.
 */
#include "../Stammdaten/StammdatenTestSupport.h"

#include "Core/u_Options.h"
#include "Gui/Customs/u_ZeitraumBar.h"
#include "Gui/Planung/frm_Theorieunterricht.h"
#include "Gui/Planung/frm_TheorieunterrichtList.h"
#include "LayoutCheck.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_TheoriethemaBOM.h"
#include "QuestionDefaults.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QScrollBar>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Bit positions, not masks: class sets are built by shifting, so B is 1 << 5 = 32 and C is 1 << 9
// = 512.
constexpr int KlasseB = 5;
constexpr int KlasseC = 9;

// Offers one topic for every class and one for C, one instructor each for B and C, and three
// trainings: Anna and Ben for B, Carl for C. A basic topic therefore lists three participants, the
// C topic only Carl.
class Theorieunterricht : public StammdatenFixture
{
protected:
    // The order matters: the base class goes first because the helpers store rows, and school and
    // kind of training come before the trainings, which refer to both through Fahrschule and Art.
    void SetUp() override
    {
        StammdatenFixture::SetUp();
        SetClock([] { return EncodeDateTime(2026, 12, 14, 9, 0); });
        storeFahrschuleUndArt();
        // An empty class set means that the topic is not tied to a class, so it fits all
        // trainings.
        Grundstoff = thema(u"Verkehrsverhalten bei Fußgängern"_s, 0);
        ThemaC = thema(u"Ladungssicherung"_s, 1 << KlasseC);
        Mueller = fahrlehrer(u"Müller"_s, 1 << KlasseB);
        Lkw = fahrlehrer(u"O'Brien"_s, 1 << KlasseC);
        Anna = ausbildung(u"Anna"_s, u"Äbele"_s, 1 << KlasseB);
        Ben = ausbildung(u"Ben"_s, u"Özdemir"_s, 1 << KlasseB);
        Carl = ausbildung(u"Carl"_s, u"Lastwagen"_s, 1 << KlasseC);
    }
    // The replaced clock is not part of this object and would go on giving 14 December to later
    // tests, so it is reset before the base class cleans up.
    void TearDown() override
    {
        SetClock({});
        StammdatenFixture::TearDown();
    }
    QString thema(const QString &titel, int klassen)
    {
        return store<TTheoriethema>([&](TTheoriethema &t) {
            t.SetThema(titel);
            t.SetKlassen(klassen);
        });
    }
    QString fahrlehrer(const QString &nachname, int klassen)
    {
        return store<TFahrlehrer>([&](TFahrlehrer &f) {
            f.SetNachname(nachname);
            f.SetVorname(u"Jo"_s);
            f.SetKlassen(klassen);
        });
    }
    // Stores the learner first, because the training refers to him by OID. What comes back is the
    // OID of the training; attendance rows and participant lists go by that one.
    QString ausbildung(const QString &vorname, const QString &nachname, int klassen)
    {
        const QString schueler = store<TFahrschueler>([&](TFahrschueler &f) {
            f.SetVorname(vorname);
            f.SetNachname(nachname);
            f.SetGeburtsdatum(EncodeDate(2008, 2, 29));
        });
        return store<TAusbildung>([&](TAusbildung &a) {
            a.SetFahrschuleOID(Fahrschule);
            a.SetFahrschuelerOID(schueler);
            a.SetAusbildungsartOID(Art);
            a.SetKlassenBeantragt(klassen);
        });
    }
    /// The stored rows of the trainings: training OID -> row OID.
    QMap<QString, QString> rows()
    {
        // A training without a row is left out rather than mapped to an empty text, so keys() is
        // exactly the list of attendants. It looks at the fixture's three trainings only and
        // expects at most one row for each.
        QMap<QString, QString> result;
        for (const QString &a : { Anna, Ben, Carl }) {
            const QString oid = Scalar(u"select OID from THEORIEUNTERRICHT where AUSBILDUNG_OID = :P1"_s, a);
            if (!oid.isEmpty())
                result.insert(a, oid);
        }
        return result;
    }
    // QMap::keys() comes in ascending order of the OIDs, while a list in braces keeps the order it
    // was written in, so expected lists pass through here before they are compared.
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }
    /// Checks or unchecks the row of the training as the user does: a click on its box.
    /// Adds a lesson through the list's dialog on "Verkehrsverhalten bei Fußgängern" with Müller, Jo,
    /// and runs drive on the dialog.
    void withNewLesson(
        TfrmTheorieunterrichtList &list, const std::function<void(TfrmTheorieunterricht &)> &drive)
    {
        // The topic is chosen before the instructor, because it decides which instructors are
        // offered and can clear one already chosen. drive then runs while the dialog is still
        // open, with nobody ticked yet.
        withDialog<TfrmTheorieunterricht>([&] { list.actAddItem->Execute(); },
            [&](TfrmTheorieunterricht &d) {
                ChooseLookup(d.lcbTheoriethema, u"Verkehrsverhalten bei Fußgängern"_s);
                ChooseLookup(d.lcbFahrlehrer, u"Müller, Jo"_s);
                drive(d);
            });
    }
    // Looks the training up by OID, as its row depends on the topic chosen. A click toggles the
    // box, so it is only sent when the state differs, and the result is checked afterwards. A
    // training that is not listed fails the test instead of being passed over.
    static void check(TfrmTheorieunterricht &d, const QString &ausbildung, bool checked)
    {
        for (int row = 0; row < d.vlvTeilnehmer->RowCount(); ++row)
            if (TPerObjAbs *a = d.vlvTeilnehmer->ObjectAt(row); a->OID().AsString() == ausbildung) {
                if (d.vlvTeilnehmer->IsChecked(a) != checked)
                    ClickCheckOf(d.vlvTeilnehmer->Tree(), d.vlvTeilnehmer->Model()->index(row, 0));
                EXPECT_EQ(d.vlvTeilnehmer->IsChecked(a), checked) << ausbildung.toStdString();
                return;
            }
        ADD_FAILURE() << "no row for " << ausbildung.toStdString();
    }
    // The cast relies on this list holding trainings only. Sorting goes by character code, so
    // Äbele comes before Özdemir, and a name starting with a plain letter before both.
    static QStringList checkedNames(const TfrmTheorieunterricht &d)
    {
        QStringList names;
        for (TPerObjAbs *obj : d.vlvTeilnehmer->CheckedObjects())
            names << static_cast<TAusbildung *>(obj)->FahrschuelerCaption();
        names.sort();
        return names;
    }
    /// A lesson of Grundstoff on the clock's day for Anna and Ben, entered through the list.
    void enterLesson(TfrmTheorieunterrichtList &list)
    {
        // withDialog returns how often the dialog came up; the check for 1 makes sure that the
        // steps inside really ran.
        const int shown = withDialog<TfrmTheorieunterricht>([&] { list.actAddItem->Execute(); },
            [&](TfrmTheorieunterricht &d) {
                ChooseLookup(d.lcbTheoriethema, u"Verkehrsverhalten bei Fußgängern"_s);
                ChooseLookup(d.lcbFahrlehrer, u"Müller, Jo"_s);
                check(d, Anna, true);
                check(d, Ben, true);
                EXPECT_EQ(d.lblAusgewaehlt->text(), u"Ausgewählt: 2"_s);
                d.btnOk->Click();
            });
        EXPECT_EQ(shown, 1);
    }

    // OIDs of the rows stored by SetUp. Lkw is the instructor for class C; Anna, Ben and Carl are
    // trainings.
    QString Grundstoff, ThemaC, Mueller, Lkw, Anna, Ben, Carl;
};

} // namespace

// Takes one lesson through adding, editing and deleting within the same open list. Adding it for
// Anna and Ben makes two rows and one line. Editing removes Ben's row, inserts Carl's and updates
// Anna's under its old OID. Deleting the one line removes both remaining rows.
TEST_F(Theorieunterricht, ALessonForSeveralParticipantsIsStoredOncePerTrainingAndChangedToMatch)
{
    // Yes is needed for the question before deleting; up to that point no message is expected.
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    openList<TfrmTheorieunterrichtList>(
        u"btnFahrschueler_Theorieunterricht"_s, [&](TfrmTheorieunterrichtList &list) {
            EXPECT_EQ(list.windowTitle(), u"Übersicht Theorieunterricht"_s);
            // The preset period reaches up to the clock's day, so a lesson entered with the preset
            // date shows in the list at once.
            EXPECT_EQ(list.pnlZeitraum->cbZeitraum->Text(), u"letzte Woche"_s);
            enterLesson(list);
            EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u"\n"_s).toStdString();
            const QMap<QString, QString> first = rows();
            EXPECT_EQ(first.keys(), sorted({ Anna, Ben }));
            // enterLesson sets no duration, so 90 minutes is what the dialog proposes.
            EXPECT_EQ(
                Scalar(u"select DAUER from THEORIEUNTERRICHT where OID = :P1"_s, first.value(Anna)), u"90"_s);
            ASSERT_EQ(list.vlvList->RowCount(), 1);
            SaveShot(&list, u"TheorieunterrichtList"_s);
            EXPECT_EQ(list.vlvList->Model()->CellText(list.vlvList->ObjectAt(0), 1),
                u"Verkehrsverhalten bei Fußgängern"_s);

            // Reopened: exactly the attendants are checked; Ben leaves, Carl joins, 100 minutes.
            list.vlvList->SetFocusedObject(list.vlvList->ObjectAt(0));
            // The focus was set from code, so the actions are brought up to date with it by hand
            // before one of them is executed.
            list.ActionList->UpdateActions();
            withDialog<TfrmTheorieunterricht>([&] { list.actEditItem->Execute(); },
                [&](TfrmTheorieunterricht &d) {
                    EXPECT_TRUE(LayoutProblems(&d).isEmpty())
                        << LayoutProblems(&d).join(u"\n"_s).toStdString();
                    SaveShot(&d, u"Theorieunterricht"_s);
                    EXPECT_EQ(checkedNames(d), (QStringList { u"Äbele, Anna"_s, u"Özdemir, Ben"_s }));
                    EXPECT_EQ(d.vlvTeilnehmer->RowCount(), 3); // basic material: every training
                    check(d, Ben, false);
                    check(d, Carl, true);
                    // A unit is 45 minutes: 100 leaves a remainder of 10 and the field is marked
                    // through its style sheet, while 90 is two units and clears the mark. What
                    // gets stored in the end is 135, three units.
                    SpinTo(d.speDauer, 100);
                    EXPECT_FALSE(d.speDauer->SpinBox()->styleSheet().isEmpty()); // not a whole unit
                    SpinTo(d.speDauer, 90);
                    EXPECT_TRUE(d.speDauer->SpinBox()->styleSheet().isEmpty());
                    SpinTo(d.speDauer, 135);
                    d.btnOk->Click();
                });
            const QMap<QString, QString> second = rows();
            EXPECT_EQ(second.keys(), sorted({ Anna, Carl }));
            EXPECT_EQ(second.value(Anna), first.value(Anna)); // updated, not replaced
            EXPECT_EQ(Scalar(u"select DAUER from THEORIEUNTERRICHT where OID = :P1"_s, second.value(Anna)),
                u"135"_s);
            // Carl's row is new and takes its duration from the dialog, so it has to agree with
            // Anna's updated one.
            EXPECT_EQ(Scalar(u"select DAUER from THEORIEUNTERRICHT where OID = :P1"_s, second.value(Carl)),
                u"135"_s);
            EXPECT_EQ(Count(u"THEORIEUNTERRICHT"_s), 2);
            ASSERT_EQ(list.vlvList->RowCount(), 1);
            EXPECT_EQ(list.vlvList->Model()->CellText(list.vlvList->ObjectAt(0), 2), u"135"_s);

            // Deleted from the list: every attendant's row goes.
            list.vlvList->SetFocusedObject(list.vlvList->ObjectAt(0));
            list.ActionList->UpdateActions();
            list.actDeleteItem->Execute();
            // The question comes once for the lesson, not once for each attendant.
            EXPECT_EQ(Texts(messages).last(), u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?"_s);
            EXPECT_EQ(Count(u"THEORIEUNTERRICHT"_s), 0);
            EXPECT_EQ(list.vlvList->RowCount(), 0);
        });
}

// Edits a stored basic lesson and gives it a topic of class C. That narrows the participants to
// Carl and the instructors to O'Brien, and drops the ticks and the instructor that no longer fit.
// OK is refused until both are chosen again, and afterwards the old lesson and the new one exist
// side by side.
TEST_F(Theorieunterricht, TheTopicFiltersParticipantsAndInstructorsAndOkNeedsACheckedParticipant)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openList<TfrmTheorieunterrichtList>(
        u"btnFahrschueler_Theorieunterricht"_s, [&](TfrmTheorieunterrichtList &list) {
            enterLesson(list);
            list.vlvList->SetFocusedObject(list.vlvList->ObjectAt(0));
            list.ActionList->UpdateActions();
            withDialog<TfrmTheorieunterricht>([&] { list.actEditItem->Execute(); },
                [&](TfrmTheorieunterricht &d) {
                    ChooseLookup(d.lcbTheoriethema, u"Ladungssicherung"_s);
                    // Only the C training; nobody holds the new lesson yet; Müller teaches no C.
                    ASSERT_EQ(d.vlvTeilnehmer->RowCount(), 1);
                    EXPECT_EQ(d.vlvTeilnehmer->ObjectAt(0)->OID().AsString(), Carl);
                    EXPECT_TRUE(checkedNames(d).isEmpty());
                    // The one instructor left is O'Brien. Müller was chosen before but is no
                    // longer offered, so the field is empty instead of keeping a name that could
                    // not be picked.
                    EXPECT_EQ(d.lcbFahrlehrer->Combo()->count(), 1);
                    EXPECT_TRUE(d.lcbFahrlehrer->Text().isEmpty());
                    // Both omissions come in a single message, so the user learns of them
                    // together.
                    d.btnOk->Click();
                    ASSERT_FALSE(Texts(messages).isEmpty());
                    const QString error = Texts(messages).last();
                    EXPECT_TRUE(error.contains(u"- Es muss mindestens ein Schüler markiert sein!"_s))
                        << error.toStdString();
                    EXPECT_TRUE(error.contains(u"Das Eingabefeld \"Fahrlehrer\" darf nicht leer sein."_s))
                        << error.toStdString();
                    // mrNone means that the dialog has not been ended, so the input can be
                    // completed and OK clicked again below.
                    EXPECT_EQ(d.ModalResult(), mrNone);
                    check(d, Carl, true);
                    ChooseLookup(d.lcbFahrlehrer, u"O'Brien, Jo"_s);
                    d.btnOk->Click();
                });
            // Anna and Ben, not listed for a topic of C, keep the lesson they attended; Carl
            // has the new one.
            EXPECT_EQ(rows().keys(), sorted({ Anna, Ben, Carl }));
            // Three rows for two lessons: Anna's still points to the basic topic, Carl's to the
            // one for C.
            EXPECT_EQ(column(u"THEORIEUNTERRICHT"_s, u"THEORIETHEMA_OID"_s, rows().value(Anna)), Grundstoff);
            EXPECT_EQ(column(u"THEORIEUNTERRICHT"_s, u"THEORIETHEMA_OID"_s, rows().value(Carl)), ThemaC);
        });
}

// Carl's training switched from C to CE after he attended a lesson for C: the lesson's
// dialog no longer lists him. OK on the lesson, unchanged, changes no attendance row; OK on
// a changed lesson changes the listed participants' rows and leaves Carl's as it was.
TEST_F(Theorieunterricht, OkLeavesTheRowOfATrainingNoLongerListed)
{
    // Dirk exists in this test only. He stays listed when Carl drops out, which gives the lesson a
    // participant whose row may change.
    const QString dirk = ausbildung(u"Dirk"_s, u"Kran"_s, 1 << KlasseC);
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    // Gives "OID duration version" for Carl and then Dirk. RDB$RECORD_VERSION is Firebird's number
    // of the transaction that wrote the row, so it changes even when an update stores the same
    // values again. Equal texts therefore prove that the row was not written at all.
    const auto stored = [&] {
        QStringList result;
        for (const QString &a : { Carl, dirk })
            result << Scalar(
                u"select OID || ' ' || DAUER || ' ' || RDB$RECORD_VERSION from THEORIEUNTERRICHT "
                u"where AUSBILDUNG_OID = :P1"_s,
                a);
        return result;
    };
    openList<TfrmTheorieunterrichtList>(
        u"btnFahrschueler_Theorieunterricht"_s, [&](TfrmTheorieunterrichtList &list) {
            withDialog<TfrmTheorieunterricht>([&] { list.actAddItem->Execute(); },
                [&](TfrmTheorieunterricht &d) {
                    ChooseLookup(d.lcbTheoriethema, u"Ladungssicherung"_s);
                    ChooseLookup(d.lcbFahrlehrer, u"O'Brien, Jo"_s);
                    check(d, Carl, true);
                    check(d, dirk, true);
                    d.btnOk->Click();
                });
            const QStringList before = stored();
            ASSERT_EQ(Count(u"THEORIEUNTERRICHT"_s), 2);
            // The change goes through the program's own object for Carl's training and is then
            // saved, so the dialogs opened next and the database agree on it.
            TAusbildung *carl = TdmDataBase::Instance()->FindAusbildung(Carl);
            ASSERT_TRUE(carl);
            // Replaces the whole set: 1 << 10 is 1024, and the bit of C, 512, is gone.
            carl->SetKlassenBeantragt(1 << (KlasseC + 1)); // CE only
            carl->Save();
            list.vlvList->SetFocusedObject(list.vlvList->ObjectAt(0));
            list.ActionList->UpdateActions();
            // A duration of 0 means that the field is left alone, which makes it an OK without any
            // change.
            const auto edit = [&](int dauer) {
                withDialog<TfrmTheorieunterricht>([&] { list.actEditItem->Execute(); },
                    [&](TfrmTheorieunterricht &d) {
                        ASSERT_EQ(d.vlvTeilnehmer->RowCount(), 1);
                        EXPECT_EQ(d.vlvTeilnehmer->ObjectAt(0)->OID().AsString(), dirk);
                        if (dauer > 0)
                            SpinTo(d.speDauer, dauer);
                        d.btnOk->Click();
                        EXPECT_EQ(d.ModalResult(), mrOk);
                    });
            };
            // The order matters: the unchanged OK is compared with the state right after adding,
            // before the second call alters Dirk's row.
            edit(0);
            EXPECT_EQ(stored(), before) << "unchanged: no row written";
            edit(135);
            const QStringList after = stored();
            EXPECT_EQ(after.value(0), before.value(0)) << "Carl keeps the lesson he attended";
            // The blanks around 135 tie the match to the duration in the middle and keep it from
            // hitting digits of the OID or the version.
            EXPECT_TRUE(after.value(1).contains(u" 135 "_s)) << after.value(1).toStdString();
        });
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u"\n"_s).toStdString();
}

// A new lesson's topic picked by mouse lists every training of the topic's classes, each row
// painted, none ticked; ticks by mouse count in "Ausgewählt:" and are stored.
TEST_F(Theorieunterricht, ATopicPickedByMouseShowsEveryTrainingOfItsClasses)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openList<TfrmTheorieunterrichtList>(
        u"btnFahrschueler_Theorieunterricht"_s, [&](TfrmTheorieunterrichtList &list) {
            withDialog<TfrmTheorieunterricht>([&] { list.actAddItem->Execute(); },
                [&](TfrmTheorieunterricht &d) {
                    // Rows are only painted in a window that is on screen, and the check for
                    // hidden rows further down needs them painted.
                    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
                    // Checks the dialog after each step: it lets pending layout and paint events
                    // run, takes a picture named after the step, then compares names, count and
                    // painted rows. Names are sorted on both sides, so callers may list them in
                    // any order.
                    const auto shows = [&](const char *step, const QStringList &names, int ticked) {
                        SCOPED_TRACE(step);
                        for (int i = 0; i < 5; ++i)
                            QCoreApplication::processEvents();
                        SaveShot(&d, u"Theorieunterricht %1"_s.arg(QString::fromLatin1(step)));
                        EXPECT_EQ(sorted(shownNames(d.vlvTeilnehmer)), sorted(names));
                        EXPECT_EQ(d.lblAusgewaehlt->text(), u"Ausgewählt: %1"_s.arg(ticked));
                        const QStringList hidden = HiddenRows(d.vlvTeilnehmer->Tree());
                        EXPECT_TRUE(hidden.isEmpty()) << hidden.join(u'\n').toStdString();
                    };
                    // Starts with the short list of one and then goes to all three, so rows that
                    // are added to a list already filled have to appear and be painted as well.
                    ChooseLookup(d.lcbTheoriethema, u"Ladungssicherung"_s);
                    shows("topic of C", { u"Lastwagen, Carl"_s }, 0);
                    ChooseLookup(d.lcbTheoriethema, u"Verkehrsverhalten bei Fußgängern"_s);
                    const QStringList everyone { u"Äbele, Anna"_s, u"Özdemir, Ben"_s, u"Lastwagen, Carl"_s };
                    shows("basic topic", everyone, 0);
                    check(d, Anna, true);
                    check(d, Carl, true);
                    shows("two ticked", everyone, 2);
                    // The instructor is chosen after the ticks, which have to survive that: the
                    // rows stored in the end are Anna's and Carl's.
                    ChooseLookup(d.lcbFahrlehrer, u"Müller, Jo"_s);
                    d.btnOk->Click();
                });
            EXPECT_EQ(rows().keys(), sorted({ Anna, Carl }));
        });
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u"\n"_s).toStdString();
}

// A lesson on a curriculum topic that the curriculum options leave out now (here they take
// none) opens with its topic shown and offered, also after the list is read again as it
// opens, and keeps it when saved unchanged or chosen back; a new lesson is not offered it.
TEST_F(Theorieunterricht, AStoredLessonShowsItsTopicLeftOutWhichNewLessonsAreNotOffered)
{
    // Takes the first curriculum topic without a class, so that every training is listed for it.
    // The test thus does not depend on one particular topic or its wording.
    const QList<TRahmenplanThema> &alle = RahmenplanThemen();
    const auto grundstoff
        = std::find_if(alle.cbegin(), alle.cend(), [](const TRahmenplanThema &t) { return t.Klassen == 0; });
    // Has to stop the test here, since the iterator is dereferenced next and the end iterator must
    // not be.
    ASSERT_NE(grundstoff, alle.cend());
    const QString oid = grundstoff->OID;
    const QString caption = FindRahmenplanThema(oid)->Caption();
    // Stored directly, because the dialog would not offer this topic for a new lesson. The date is
    // the clock's day, so the lesson falls into the period the list opens with.
    store<TTheorieunterricht>([&](TTheorieunterricht &t) {
        t.SetAusbildungOID(Anna);
        t.SetFahrschuleOID(Fahrschule);
        t.SetTheoriethemaOID(oid);
        t.SetFahrlehrerOID(Mueller);
        t.SetDatum(EncodeDate(2026, 12, 14));
        t.SetDauer(90);
    });
    // Opens the list as a user does, since opening reads the topics again, and collects its texts.
    // Escape closes it without choosing, so the topic has to be the same afterwards; the wait
    // keeps the next step from meeting an open popup.
    const auto offered = [](TfrmTheorieunterricht &d) {
        QAbstractItemView *view = OpenList(d.lcbTheoriethema->Combo());
        QStringList texts;
        for (int i = 0; i < d.lcbTheoriethema->Combo()->count(); ++i)
            texts << d.lcbTheoriethema->Combo()->itemText(i);
        QTest::keyClick(view, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isVisible(); }));
        return texts;
    };
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openList<TfrmTheorieunterrichtList>(
        u"btnFahrschueler_Theorieunterricht"_s, [&](TfrmTheorieunterrichtList &list) {
            ASSERT_EQ(list.vlvList->RowCount(), 1);
            // After each edit the topic must be unchanged and the lesson must still be a single
            // row. The result of withDialog shows that the dialog opened.
            const auto edit = [&](const std::function<void(TfrmTheorieunterricht &)> &drive) {
                list.vlvList->SetFocusedObject(list.vlvList->ObjectAt(0));
                list.ActionList->UpdateActions();
                EXPECT_EQ(withDialog<TfrmTheorieunterricht>([&] { list.actEditItem->Execute(); }, drive), 1);
                EXPECT_EQ(Scalar(u"select THEORIETHEMA_OID from THEORIEUNTERRICHT"_s), oid);
                EXPECT_EQ(Count(u"THEORIEUNTERRICHT"_s), 1);
            };
            edit([&](TfrmTheorieunterricht &d) {
                EXPECT_EQ(d.lcbTheoriethema->Text(), caption);
                EXPECT_EQ(checkedNames(d), (QStringList { u"Äbele, Anna"_s }));
                EXPECT_EQ(d.vlvTeilnehmer->RowCount(), 3); // basic material: every training
                EXPECT_TRUE(offered(d).contains(caption));
                EXPECT_EQ(d.lcbTheoriethema->Text(), caption);
                d.btnOk->Click();
                EXPECT_EQ(d.ModalResult(), mrOk);
            });
            // The ticks follow the topic: with another topic it would be another lesson, which
            // nobody attends yet, so they vanish. Choosing the old topic again brings back the
            // stored attendance.
            edit([&](TfrmTheorieunterricht &d) {
                ChooseLookup(d.lcbTheoriethema, u"Verkehrsverhalten bei Fußgängern"_s);
                EXPECT_EQ(checkedNames(d), QStringList());
                ChooseLookup(d.lcbTheoriethema, caption);
                EXPECT_EQ(checkedNames(d), (QStringList { u"Äbele, Anna"_s }));
                d.btnOk->Click();
                EXPECT_EQ(d.ModalResult(), mrOk);
            });
            // A new lesson has no stored topic to keep, so the field starts empty and the list
            // holds only what the options allow.
            withDialog<TfrmTheorieunterricht>([&] { list.actAddItem->Execute(); },
                [&](TfrmTheorieunterricht &d) {
                    EXPECT_EQ(d.lcbTheoriethema->Text(), QString());
                    const QStringList texts = offered(d);
                    EXPECT_TRUE(texts.contains(u"Verkehrsverhalten bei Fußgängern"_s));
                    EXPECT_FALSE(texts.contains(caption)) << texts.join(u"|"_s).toStdString();
                    d.btnCancel->Click();
                });
        });
    EXPECT_EQ(Count(u"THEORIEUNTERRICHT"_s), 1);
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u"\n"_s).toStdString();
}

// The curriculum's dozens of topics open as a list of at most 15 rows that scrolls the
// rest, not as a menu over the whole screen.
TEST_F(Theorieunterricht, TheTopicListShowsAtMostFifteenRowsAndScrolls)
{
    // The OIDs are "TT" and the number padded with zeros to 14 digits, 16 characters in all, from
    // TT00000000000001 to TT00000000000030. The class set 0 makes them basic topics, and their
    // index numbers run from 101 to 130.
    for (int i = 1; i <= 30; ++i)
        Exec(u"insert into THEORIETHEMA (OID, THEMA, KLASSEN, IDXNUMMER) values (:P1, :P2, 0, :P3)"_s,
            { u"TT%1"_s.arg(i, 14, 10, QLatin1Char('0')), u"Grundstoff %1"_s.arg(i), i + 100 });
    openList<TfrmTheorieunterrichtList>(
        u"btnFahrschueler_Theorieunterricht"_s, [&](TfrmTheorieunterrichtList &list) {
            withDialog<TfrmTheorieunterricht>([&] { list.actAddItem->Execute(); },
                [&](TfrmTheorieunterricht &d) {
                    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
                    QComboBox *combo = d.lcbTheoriethema->Combo();
                    QAbstractItemView *view = OpenList(combo);
                    ASSERT_TRUE(view->isVisible());
                    // The premise of the test: with 15 topics or fewer the popup would stay within
                    // the limit without scrolling.
                    ASSERT_GT(combo->count(), 15);
                    const QWidget *popup = view->window();
                    // Whole-number division drops the popup's frame: 15 rows of 20 pixels and a
                    // frame of 2 make 302, which still counts as 15.
                    const int rows = popup->height() / view->sizeHintForRow(0);
                    EXPECT_LE(rows, 15);
                    // A maximum of 0 would mean that all rows fit and there is nothing to scroll
                    // to.
                    EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
                    QTest::keyClick(view, Qt::Key_Escape);
                    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isVisible(); }));
                });
        });
}

// The rows of a lesson are written together or not at all. Ben's cannot be stored because his
// training is gone, so Anna's is undone too, and the dialog stays open with the input. Once Ben is
// unticked, the same dialog saves Anna's row.
TEST_F(Theorieunterricht, AFailedSaveWritesNoParticipantAndKeepsTheDialogOpen)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openList<TfrmTheorieunterrichtList>(
        u"btnFahrschueler_Theorieunterricht"_s, [&](TfrmTheorieunterrichtList &list) {
            withNewLesson(list, [&](TfrmTheorieunterricht &d) {
                check(d, Anna, true);
                check(d, Ben, true);
                // Ben's training is deleted at another workstation meanwhile.
                Exec(u"delete from AUSBILDUNG where OID = :P1"_s, { Ben });
                d.btnOk->Click();
                // Stops here if nothing was reported, as last() needs a list that is not empty.
                ASSERT_FALSE(Texts(messages).isEmpty());
                EXPECT_TRUE(Texts(messages).last().contains(u"gelöscht"_s))
                    << Texts(messages).last().toStdString();
                EXPECT_EQ(d.ModalResult(), mrNone);
                EXPECT_EQ(Count(u"THEORIEUNTERRICHT"_s), 0); // Anna's row went back with it
                // Ben still has his row in the dialog, which was filled before the deletion, so he
                // can be unticked.
                check(d, Ben, false);
                d.btnOk->Click();
                EXPECT_EQ(d.ModalResult(), mrOk);
            });
            EXPECT_EQ(rows().keys(), (QStringList { Anna }));
        });
}

// 2 November is 42 days before the clock's 14 December: outside the preset last week but inside
// the last three months. The row is stored while the list stays empty, and widening the period
// brings the lesson up without storing anything more.
TEST_F(Theorieunterricht, ANewLessonOutsideThePeriodIsStoredButNotListed)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openList<TfrmTheorieunterrichtList>(
        u"btnFahrschueler_Theorieunterricht"_s, [&](TfrmTheorieunterrichtList &list) {
            withDialog<TfrmTheorieunterricht>([&] { list.actAddItem->Execute(); },
                [&](TfrmTheorieunterricht &d) {
                    TypeInto(d.dedDatum, u"02.11.2026"_s);
                    LeaveEditor(d.dedDatum);
                    ChooseLookup(d.lcbTheoriethema, u"Verkehrsverhalten bei Fußgängern"_s);
                    ChooseLookup(d.lcbFahrlehrer, u"Müller, Jo"_s);
                    check(d, Anna, true);
                    d.btnOk->Click();
                });
            EXPECT_EQ(Count(u"THEORIEUNTERRICHT"_s), 1);
            EXPECT_EQ(list.vlvList->RowCount(), 0);
            Choose(list.pnlZeitraum->cbZeitraum, 3); // letzten 3 Monate
            EXPECT_EQ(list.vlvList->RowCount(), 1);
        });
}

// Covers both printouts in turn: the attendance list from the dialog and the list of lessons from
// the window behind it. Shown collects the previews, so its size tells whether one came up and its
// last element holds the report to read.
TEST_F(Theorieunterricht, PrintsTheAttendanceListAndTheLessonList)
{
    InstallStandardBerichte();
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openList<TfrmTheorieunterrichtList>(
        u"btnFahrschueler_Theorieunterricht"_s, [&](TfrmTheorieunterrichtList &list) {
            withNewLesson(list, [&](TfrmTheorieunterricht &d) {
                // The same rule as for OK applies to the preview: without a ticked participant
                // there is a message and no report.
                d.btnPreview->Click(); // nobody checked: refused
                EXPECT_TRUE(
                    Texts(messages).last().contains(u"- Es muss mindestens ein Schüler markiert sein!"_s));
                EXPECT_TRUE(FServices->Shown.isEmpty());
                check(d, Anna, true);
                check(d, Ben, true);
                d.btnPreview->Click();
                ASSERT_EQ(FServices->Shown.size(), 1) << Texts(messages).join(u"\n"_s).toStdString();
                // The report is turned into a PDF and its text extracted, so the checks see what
                // would be on paper. The double blanks in the expected text belong to the
                // extracted text.
                const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
                EXPECT_TRUE(text.contains(u"Datum:  14.12.2026  Fahrlehrer:  Müller, Jo"_s)
                    && text.contains(u"Thema:  Verkehrsverhalten bei Fußgängern"_s))
                    << text.toStdString();
                EXPECT_TRUE(text.contains(u"Äbele, Anna"_s) && text.contains(u"Özdemir, Ben"_s))
                    << text.toStdString();
                // The preview leaves the dialog open, so the lesson can still be stored, which the
                // second printout depends on.
                d.btnOk->Click();
            });
            // another workstation moves the lesson after the list showed it: the paper shows it as stored
            Exec(u"update THEORIEUNTERRICHT set DATUM = '2026-12-10'"_s);
            list.ActionList->UpdateActions();
            list.actPrintPreview->Execute();
            ASSERT_EQ(FServices->Shown.size(), 2);
            const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
            // Two dates are expected: 7 December, where the period of one week back from the 14th
            // begins, and 10 December, the day the lesson was moved to. That day lies inside the
            // period, so the lesson is still printed.
            EXPECT_TRUE(text.contains(u"07.12.2026"_s) && text.contains(u"10.12.2026"_s))
                << text.toStdString();
            EXPECT_TRUE(text.contains(u"Verkehrsverhalten bei Fußgängern"_s)) << text.toStdString();
        });
}

// Weeks go back by days, so four weeks from 31 May is 3 May. Months keep the day or fall back to
// the last one of a shorter month: three months lead to 29 February, as 2024 is a leap year, and
// six to 30 November 2023. Code 7 turns the direction round: it begins at the start date and runs
// to a far end in 2199.
TEST(TheorieunterrichtZeitraum, PeriodsLeadBackFromTheStartDate)
{
    const TDateTime start = EncodeDate(2024, 5, 31);
    const struct
    {
        const char *name;
        int code;
        TDateTime von, bis;
    } cases[] = {
        { "one week", 1, EncodeDate(2024, 5, 24), start },
        { "two weeks", 2, EncodeDate(2024, 5, 17), start },
        { "four weeks", 3, EncodeDate(2024, 5, 3), start },
        { "three months, to the month's last day", 4, EncodeDate(2024, 2, 29), start },
        { "six months", 5, EncodeDate(2023, 11, 30), start },
        { "twelve months", 6, EncodeDate(2023, 5, 31), start },
        { "all from the start date", 7, start, EncodeDate(2199, 12, 31) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TZeitraum z = TheorieunterrichtZeitraum(start, c.code);
        EXPECT_EQ(z.Von, c.von);
        EXPECT_EQ(z.Bis, c.bis);
    }
}

// The attendance list prints the participants ticked in the dialog with their names as stored at
// the print: another workstation renames a learner while the dialog is open.
TEST_F(Theorieunterricht, TheAttendanceListPrintsTheNamesStoredAtThePrint)
{
    InstallStandardBerichte();
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openList<TfrmTheorieunterrichtList>(
        u"btnFahrschueler_Theorieunterricht"_s, [&](TfrmTheorieunterrichtList &list) {
            withNewLesson(list, [&](TfrmTheorieunterricht &d) {
                check(d, Anna, true);
                // Anna is the OID of a training, so the learner to rename is found through it.
                Exec(u"update FAHRSCHUELER set NACHNAME = 'Abel' where OID = "
                     u"(select FAHRSCHUELER_OID from AUSBILDUNG where OID = :P1)"_s,
                    { Anna }); // the other workstation
                d.btnPreview->Click();
                // Cancel stores no lesson, so the report must have been made from the dialog's
                // input alone, with only the names read afresh.
                d.btnCancel->Click();
            });
        });
    ASSERT_EQ(FServices->Shown.size(), 1) << Texts(messages).join(u"\n"_s).toStdString();
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(text.contains(u"Abel, Anna"_s)) << text.toStdString();
    // The two names are absent for different reasons: Äbele is the outdated name of the ticked
    // learner, while Özdemir is listed in the dialog but not ticked.
    EXPECT_FALSE(text.contains(u"Äbele"_s) || text.contains(u"Özdemir"_s)) << text.toStdString();
}
