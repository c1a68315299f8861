// Two workstations on one database, the first one as its user sees it: what the other stores
// shows in the screens that list learners the next time they are used, and a change refused
// because the other changed the learner can be reloaded and saved. On the embedded engine and on
// the Firebird server of scripts/ci-firebird-server.sh (Workstations.h).
#include "Workstations.h"
#include "QuestionDefaults.h"
#include "ShellTestSupport.h"
#include "UserActions.h"

#include "DataModules/dm_DataBase.h"
#include "Gui/Stammdaten/frm_Ausbildung.h"
#include "Gui/Stammdaten/frm_Fahrschueler.h"
#include "Gui/Stammdaten/frm_FahrschuelerList.h"
#include "Gui/Uebersicht/fm_UebersichtDaten.h"
#include "Gui/Uebersicht/frm_Uebersicht.h"
#include "Gui/frm_Main.h"
#include "Models/u_FahrschuelerLoeschen.h"
#include "Models/u_KontoBOM.h"
#include "Models/u_MainBOM.h"
#include "Platform/Persistence/Visitor.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

constexpr int SideBarUebersicht = 0;
constexpr int SideBarAusbildungen = 1;
const QString Training = u"A000000000000001"_s;

class WorkstationScreens : public TwoWorkstationsFixture
{
protected:
    void SetUp() override
    {
        TwoWorkstationsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        FSettings = std::make_unique<TTestSettings>();
        FModule = std::make_unique<TdmDataBase>();
        BenutzerManager().LoginMasterAdmin();
        BenutzerManager().SetLoggedIn(true);
        // not shown: showing starts the program's start-up sequence
        FMain = std::make_unique<TfrmMain>();
        FMain->UpdateActions();
    }
    void TearDown() override
    {
        FMain.reset();
        FModule.reset();
        FSettings.reset();
        TwoWorkstationsFixture::TearDown();
    }

    /// A learner with an active training, as the other workstation stores them.
    void storeElsewhere(const QString &number, const QString &vorname, const QString &nachname)
    {
        Other(
            u"insert into FAHRSCHUELER (OID, VORNAME, NACHNAME) values ('F00000000000%1', '%2', '%3')"_s.arg(
                number, vorname, nachname));
        Other(u"insert into AUSBILDUNG (OID, FAHRSCHUELER_OID) values ('A00000000000%1', 'F00000000000%1')"_s
                  .arg(number));
    }
    /// Clicks the side-bar entry of the row as the user does; the module shown then.
    TfrmCustomMainModule *clickSideBar(int row)
    {
        QListWidget *bar = FMain->SideBar;
        QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->visualItemRect(bar->item(row)).center());
        QCoreApplication::processEvents(); // the module's notifications
        return FMain->CurrentModule();
    }
    /// The data page of the training, opened from the training module as the user does.
    TfmUebersichtDaten *showTraining(const QString &oid)
    {
        auto *overview = qobject_cast<TfrmUebersicht *>(clickSideBar(SideBarAusbildungen));
        if (!overview)
            return nullptr;
        overview->vlvAusbildung->SelectByOID(oid, false);
        QTest::keyClick(overview->vlvAusbildung->Tree(), Qt::Key_Return);
        return overview->findChild<TfmUebersichtDaten *>();
    }
    /// The names the master-data list of learners shows when it opens.
    QStringList listedLearners()
    {
        QStringList listed;
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto *list = qobject_cast<TfrmFahrschuelerList *>(&dialog);
            ASSERT_NE(list, nullptr);
            listed = shownNames(list->vlvList);
        });
        FMain->ClickMenuItem(u"btnStammdaten_Fahrschueler"_s);
        return listed;
    }
    static QStringList shownNames(const TtiVTListView *list)
    {
        QStringList names;
        for (int row = 0; row < list->RowCount(); ++row)
            names << list->Model()->CellText(list->ObjectAt(row), 0);
        names.sort();
        return names;
    }

    /// Selects the learner in the list and clicks "Bearbeiten".
    static void EditInList(TfrmFahrschuelerList &list, const QString &oid)
    {
        list.vlvList->SelectByOID(oid, false);
        list.ActionList->UpdateActions();
        QTest::mouseClick(list.findChild<QWidget *>(u"btnEditItem"_s), Qt::LeftButton);
    }

    /// Stores the learner Jan Becker with his account; his OID.
    static QString StoreJanBecker()
    {
        TFahrschueler stored;
        stored.SetVorname(u"Jan"_s);
        stored.SetNachname(u"Becker"_s);
        stored.Save();
        TKontoList konten;
        konten.CreateSchuelerkontoAndSave(&stored, false);
        return stored.OIDAsString();
    }

    std::unique_ptr<TTestSettings> FSettings;
    std::unique_ptr<TdmDataBase> FModule;
    std::unique_ptr<TfrmMain> FMain;
};

TEST_P(WorkstationScreens, ALearnerStoredElsewhereShowsWhereverLearnersAreListed)
{
    auto *overview = qobject_cast<TfrmUebersicht *>(clickSideBar(SideBarAusbildungen));
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->vlvAusbildung->RowCount(), 0);

    // The overview opened again lists the learner, found by the training's learner OID.
    storeElsewhere(u"0001"_s, u"Ayşe"_s, u"Öztürk"_s);
    clickSideBar(SideBarUebersicht);
    ASSERT_EQ(clickSideBar(SideBarAusbildungen), overview);
    EXPECT_EQ(shownNames(overview->vlvAusbildung), (QStringList { u"Öztürk, Ayşe"_s }));

    // The learner box of the training dialog offers one stored while the dialog is open.
    TfmUebersichtDaten *daten = showTraining(Training);
    ASSERT_NE(daten, nullptr);
    int dialogs = 0;
    {
        // the training has no price list and none exists: the dialog says how to make one
        ScopedMessagePresenter hint([](const MessageRequest &) { return mrOk; });
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto *d = qobject_cast<TfrmAusbildung *>(&dialog);
            ASSERT_NE(d, nullptr);
            ++dialogs;
            storeElsewhere(u"0002"_s, u"Jan"_s, u"Kowalski"_s);
            QComboBox *box = d->lcbFahrschueler->Combo();
            ASSERT_TRUE(box->isEnabled());
            OpenList(box);
            EXPECT_GE(box->findText(u"Kowalski, Jan"_s), 0);
            box->hidePopup();
            QTest::mouseClick(d->btnCancel, Qt::LeftButton);
        });
        QTest::mouseClick(daten->btnAusbildung, Qt::LeftButton);
        ASSERT_EQ(hint.Requests().size(), 1);
        EXPECT_TRUE(hint.Requests().at(0).Text.startsWith(u"Es gibt noch keine Preisliste."_s));
    }
    EXPECT_EQ(dialogs, 1);

    // The master-data list of learners lists both, and one stored just before it opens.
    Other(u"insert into FAHRSCHUELER (OID, VORNAME, NACHNAME) values ('F000000000000003', 'Ida', 'Nowak')"_s);
    EXPECT_EQ(listedLearners(), (QStringList { u"Kowalski, Jan"_s, u"Nowak, Ida"_s, u"Öztürk, Ayşe"_s }));
}

// The other workstation's transaction is still open while the list of learners opens here; the
// learner it inserted shows at the next opening after its commit.
TEST_P(WorkstationScreens, ALearnerCommittedAfterTheListWasReadShowsAtItsNextOpening)
{
    storeElsewhere(u"0001"_s, u"Ayşe"_s, u"Öztürk"_s);
    TFbTransaction open(OtherConnection());
    {
        TFbQuery q(OtherConnection(), open);
        q.SetSQLText(
            u"insert into FAHRSCHUELER (OID, VORNAME, NACHNAME) values ('F000000000000002', 'Bernd', 'Beta')"_s);
        q.ExecSQL();
    }
    EXPECT_EQ(listedLearners(), (QStringList { u"Öztürk, Ayşe"_s }));
    open.Commit();
    EXPECT_EQ(listedLearners(), (QStringList { u"Beta, Bernd"_s, u"Öztürk, Ayşe"_s }));
}

// The other workstation planned a lesson for the training shown here, which locked the training's
// row: "Ausbildung löschen" and "Ja" delete it with the lesson.
TEST_P(WorkstationScreens, ATrainingLockedElsewhereByAPlannedLessonIsDeleted)
{
    storeElsewhere(u"0001"_s, u"Ayşe"_s, u"Öztürk"_s);
    TfmUebersichtDaten *daten = showTraining(Training);
    ASSERT_NE(daten, nullptr);
    OtherPlansLesson(Training);
    QStringList asked;
    TQuestionAnswers answers([&](const MessageRequest &r) {
        asked << r.Text;
        return mrYes;
    });
    QTest::mouseClick(daten->btnDeleteAusbildung, Qt::LeftButton);
    EXPECT_EQ(asked, (QStringList { u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?"_s }));
    EXPECT_EQ(Value(u"select count(*) from AUSBILDUNG"_s), u"0"_s);
    EXPECT_EQ(Value(u"select count(*) from PLANUNG"_s), u"0"_s);
}

// The other workstation changes the training while the delete is asked for: the delete is refused
// and offers to reload (default "Nein", which keeps the training as shown); "Ja" reads it again
// and the delete asks again, now about its data, and deletes it.
TEST_P(WorkstationScreens, ARefusedDeleteIsReloadedAndThenDone)
{
    storeElsewhere(u"0001"_s, u"Ayşe"_s, u"Öztürk"_s);
    TfmUebersichtDaten *daten = showTraining(Training);
    ASSERT_NE(daten, nullptr);
    const int reloadAnswers[] = { mrNo, mrYes };
    int reloads = 0;
    int changes = 0;
    QStringList asked;
    TQuestionAnswers answers([&](const MessageRequest &r) {
        if (r.Text.startsWith(ERecordChanged::ChangedMessage())) {
            asked << u"neu laden"_s;
            return reloadAnswers[reloads++];
        }
        if (r.Text.contains(u"Sind Sie sicher"_s) && changes < 2)
            Other(u"update AUSBILDUNG set BEMERKUNG = 'Klasse B %1' where OID = :OID"_s.arg(++changes),
                Training);
        asked << (r.Text.contains(u"Die Ausbildung hat Daten"_s) ? u"hat Daten"_s : u"sicher"_s);
        return mrYes;
    });
    QTest::mouseClick(daten->btnDeleteAusbildung, Qt::LeftButton);
    EXPECT_EQ(asked, (QStringList { u"sicher"_s, u"neu laden"_s }));
    EXPECT_EQ(Value(u"select BEMERKUNG from AUSBILDUNG where OID = :OID"_s, Training), u"Klasse B 1"_s);
    asked.clear();
    QTest::mouseClick(daten->btnDeleteAusbildung, Qt::LeftButton);
    EXPECT_EQ(asked, (QStringList { u"sicher"_s, u"neu laden"_s, u"sicher"_s, u"hat Daten"_s }));
    EXPECT_EQ(Value(u"select count(*) from AUSBILDUNG"_s), u"0"_s);
}

// The training has a remark; while "Die Ausbildung hat Daten" is asked, the other workstation
// stores a lesson of it. "Ja" deletes nothing and says what was stored (default "Nein" on the
// offer to reload, which keeps the page as it is): the lesson stays.
TEST_P(WorkstationScreens, ALessonStoredElsewhereWhileTheDeleteIsAskedForStays)
{
    storeElsewhere(u"0001"_s, u"Ayşe"_s, u"Öztürk"_s);
    Other(u"update AUSBILDUNG set BEMERKUNG = 'Klasse B' where OID = :OID"_s, Training);
    TfmUebersichtDaten *daten = showTraining(Training);
    ASSERT_NE(daten, nullptr);
    QStringList asked;
    TQuestionAnswers answers([&](const MessageRequest &r) {
        if (r.Text.contains(u"Die Ausbildung hat Daten"_s)) {
            asked << u"hat Daten"_s;
            Other(u"insert into PRAXISFAHRSTUNDE (OID, AUSBILDUNG_OID) values ('P000000000000001', :OID)"_s,
                Training);
            return mrYes;
        }
        if (r.Text.startsWith(AusbildungDetailsStoredMessage({ u"Fahrstunden"_s }))) {
            asked << u"gespeichert"_s;
            EXPECT_EQ(r.DefaultButton, mrNo);
            return mrNo;
        }
        asked << r.Text;
        return mrYes;
    });
    QTest::mouseClick(daten->btnDeleteAusbildung, Qt::LeftButton);
    EXPECT_EQ(asked,
        (QStringList {
            u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?"_s, u"hat Daten"_s, u"gespeichert"_s }));
    EXPECT_EQ(Value(u"select count(*) from AUSBILDUNG"_s), u"1"_s);
    EXPECT_EQ(Value(u"select count(*) from PRAXISFAHRSTUNDE"_s), u"1"_s);
}

// "Löschen" in the learner list: while "Es wurde(n) 1 Ausbildung(en) ohne Daten gefunden…" is
// asked, the other workstation books a payment of 150 for the learner, on the training and the
// learner's account, or on the account alone. "Ja" deletes nothing and says what was stored:
// learner, training, account and payment stay, the payment with its training.
TEST_P(WorkstationScreens, APaymentBookedElsewhereWhileTheLearnersDeleteIsAskedForKeepsEverything)
{
    const struct
    {
        const char *name;
        const char *training; // the payment's AUSBILDUNG_OID
        QString refusal;
    } cases[] = {
        { "on the training", "'A000000000000001'", AusbildungDetailsStoredMessage({ u"Buchungen"_s }) },
        { "on the account", "null", KontoDatenGespeichertMessage({ u"Buchungen"_s }) },
    };
    const QString learner = u"F000000000000001"_s;
    storeElsewhere(u"0001"_s, u"Ayşe"_s, u"Öztürk"_s);
    Other(u"insert into KONTO (OID, KONTOTYP, KONTONAME) values (:OID, 'S', 'Öztürk, Ayşe')"_s, learner);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList asked;
        TQuestionAnswers answers([&](const MessageRequest &r) {
            if (r.Text.startsWith(u"Es wurde(n) 1 Ausbildung(en) ohne Daten gefunden."_s)) {
                asked << u"ohne Daten"_s;
                Other(u"insert into JOURNAL (OID, GEGENKONTO_OID, AUSBILDUNG_OID, BRUTTOBETRAG) "
                      u"values ('J000000000000001', :OID, %1, 150)"_s.arg(QLatin1String(c.training)),
                    learner);
                return mrYes;
            }
            asked << r.Text;
            return r.Buttons.contains(mrYes) ? mrYes : mrOk;
        });
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto *list = qobject_cast<TfrmFahrschuelerList *>(&dialog);
            ASSERT_NE(list, nullptr);
            list->vlvList->SelectByOID(learner, false);
            list->ActionList->UpdateActions();
            QTest::mouseClick(list->findChild<QWidget *>(u"btnDeleteItem"_s), Qt::LeftButton);
            EXPECT_EQ(shownNames(list->vlvList), (QStringList { u"Öztürk, Ayşe"_s }));
        });
        FMain->ClickMenuItem(u"btnStammdaten_Fahrschueler"_s);
        EXPECT_EQ(asked,
            (QStringList {
                u"ohne Daten"_s, u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?"_s, c.refusal }));
        EXPECT_EQ(Value(u"select count(*) from FAHRSCHUELER where OID = :OID"_s, learner), u"1"_s);
        EXPECT_EQ(Value(u"select count(*) from AUSBILDUNG where OID = :OID"_s, Training), u"1"_s);
        EXPECT_EQ(Value(u"select count(*) from KONTO where OID = :OID"_s, learner), u"1"_s);
        EXPECT_EQ(Value(u"select coalesce(AUSBILDUNG_OID, 'null') from JOURNAL"_s).trimmed(),
            QString::fromLatin1(c.training).remove(u'\''));
        Other(u"delete from JOURNAL"_s);
    }
}

// The other workstation changes the learner while the dialog is open: the save is refused and
// offers to reload (default "Nein", which keeps the input); "Ja" opens the dialog on the stored
// values, the change is made again and saved. Until then the list shows the stored name.
TEST_P(WorkstationScreens, ARefusedChangeIsReloadedAndThenSaved)
{
    const QString oid = StoreJanBecker();
    const int answers[] = { mrNo, mrYes };
    int asked = 0;
    TQuestionAnswers messages([&](const MessageRequest &r) {
        EXPECT_TRUE(r.Text.startsWith(ERecordChanged::ChangedMessage())) << r.Text.toStdString();
        EXPECT_EQ(r.DefaultButton, mrNo);
        return asked < 2 ? answers[asked++] : mrOk;
    });
    QStringList shownAfterwards;
    int opened = 0;
    ScopedModalPresenter presenter([&](QDialog &dialog) {
        if (auto *list = qobject_cast<TfrmFahrschuelerList *>(&dialog)) {
            EditInList(*list, oid);
            shownAfterwards << shownNames(list->vlvList);
            return;
        }
        auto *d = qobject_cast<TfrmFahrschueler *>(&dialog);
        ASSERT_NE(d, nullptr);
        ++opened;
        auto *telefon = d->findChild<TcxTextEdit *>(u"edtTelefon1"_s);
        ASSERT_NE(telefon, nullptr);
        switch (opened) {
        case 1: // the other changes the phone number while the name is typed
            Other(u"update FAHRSCHUELER set TELEFON1 = '0711 123456' where OID = :OID"_s, oid);
            TypeInto(d->edtNachname, u"Becker-Wolf"_s);
            break;
        case 2: // "Nein": the input stays, the stored name in the list behind
            EXPECT_EQ(d->edtNachname->Text(), u"Becker-Wolf"_s);
            EXPECT_EQ(FModule->FindFahrschueler(oid)->Nachname(), u"Becker"_s);
            break;
        case 3: // "Ja": the stored values, the change made again
            EXPECT_EQ(d->edtNachname->Text(), u"Becker"_s);
            EXPECT_EQ(telefon->Text(), u"0711 123456"_s);
            TypeInto(d->edtNachname, u"Becker-Wolf"_s);
            break;
        }
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    FMain->ClickMenuItem(u"btnStammdaten_Fahrschueler"_s);

    EXPECT_EQ(opened, 3);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(shownAfterwards, (QStringList { u"Becker-Wolf, Jan"_s }));
    EXPECT_EQ(Value(u"select NACHNAME || '/' || TELEFON1 from FAHRSCHUELER where OID = :OID"_s, oid),
        u"Becker-Wolf/0711 123456"_s);
}

// The other workstation holds the learner's row in an open transaction while the dialog's OK
// saves: the window shows the busy cursor and the hint in the status bar while the save waits,
// the save gives up within the bound with the lock message, and the dialog opens again with the
// input. Once the other has ended, OK stores it.
TEST_P(WorkstationScreens, ASaveWaitingForARowHeldElsewhereGivesUpWithinTheBoundAndKeepsTheInput)
{
    const QString oid = StoreJanBecker();
    TFbLockWait::SetLimitSeconds(1);
    // what the window shows while the save waits, seen from inside the wait
    QStringList hints;
    QList<Qt::CursorShape> cursors;
    const TFbLockWait::Observer window = TFbLockWait::SetObserver({});
    TFbLockWait::SetObserver([&](bool waiting) {
        window(waiting);
        hints << FMain->statusBar()->currentMessage();
        cursors << (QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                                   : Qt::ArrowCursor);
    });
    const auto restore = qScopeGuard([&] {
        TFbLockWait::SetObserver(window);
        TFbLockWait::SetLimitSeconds(TFbLockWait::DefaultLimitSeconds);
    });
    auto open = std::make_unique<TFbTransaction>(OtherConnection());
    {
        TFbQuery q(OtherConnection(), *open);
        q.SetSQLText(u"update FAHRSCHUELER set TELEFON1 = 'besetzt' where OID = :OID"_s);
        q.ParamAsString(u"OID"_s, oid);
        q.ExecSQL();
    }
    QStringList messages;
    qint64 waited = -1;
    QElapsedTimer clock;
    TQuestionAnswers answers([&](const MessageRequest &r) {
        messages << r.Text;
        waited = clock.elapsed();
        return mrOk;
    });
    int opened = 0;
    ScopedModalPresenter presenter([&](QDialog &dialog) {
        if (auto *list = qobject_cast<TfrmFahrschuelerList *>(&dialog)) {
            EditInList(*list, oid);
            return;
        }
        auto *d = qobject_cast<TfrmFahrschueler *>(&dialog);
        ASSERT_NE(d, nullptr);
        ++opened;
        if (opened == 1) {
            TypeInto(d->edtNachname, u"Becker-Wolf"_s);
            clock.start();
        } else {
            // opened again after the message, with the input
            EXPECT_EQ(d->edtNachname->Text(), u"Becker-Wolf"_s);
            open.reset(); // the other workstation ends without storing
        }
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    FMain->ClickMenuItem(u"btnStammdaten_Fahrschueler"_s);

    EXPECT_EQ(opened, 2);
    EXPECT_EQ(messages, QStringList { EDatabaseLockConflict().Message() });
    EXPECT_GE(waited, 0);
    EXPECT_LT(waited, GivesUpWithinABoundOfOneSecondMs);
    EXPECT_EQ(hints, (QStringList { TfrmMain::LockWaitHint(), QString() }));
    EXPECT_EQ(cursors, (QList<Qt::CursorShape> { Qt::WaitCursor, Qt::ArrowCursor }));
    EXPECT_EQ(
        Value(u"select NACHNAME || '/' || coalesce(TELEFON1, '') from FAHRSCHUELER where OID = :OID"_s, oid),
        u"Becker-Wolf/"_s);
}

INSTANTIATE_TWO_WORKSTATIONS(WorkstationScreens);

// The hint names the option's seconds in German, one second as "1 Sekunde".
TEST(LockWaitHint, NamesTheBoundOfTheOption)
{
    const struct
    {
        int seconds;
        QString bound;
    } cases[] = { { 1, u"bis zu 1 Sekunde gewartet"_s }, { 5, u"bis zu 5 Sekunden gewartet"_s } };
    const auto restore = qScopeGuard([] { TFbLockWait::SetLimitSeconds(TFbLockWait::DefaultLimitSeconds); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seconds);
        TFbLockWait::SetLimitSeconds(c.seconds);
        EXPECT_TRUE(TfrmMain::LockWaitHint().contains(c.bound)) << TfrmMain::LockWaitHint().toStdString();
    }
}

} // namespace
