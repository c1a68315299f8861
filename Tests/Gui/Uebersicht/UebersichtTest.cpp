#include "KeyboardActions.h"
#include "QuestionDefaults.h"
#include "UebersichtTestSupport.h"

#include "LayoutCheck.h"

#include "Core/u_LetterFilterManager.h"
#include "Gui/Stammdaten/frm_FahrschuelerList.h"
#include "Gui/Uebersicht/fm_UebersichtStatus.h"
#include "Gui/Uebersicht/frm_FahrschuelerAusbildungen.h"
#include "Gui/Uebersicht/frm_SucheFahrschueler.h"
#include "Gui/Uebersicht/frm_Uebersicht.h"
#include "Gui/frm_Main.h"
#include "Gui/u_ShellFunctions.h"
#include "Models/u_ViewSucheFahrschueler.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

constexpr int KlasseB = 1 << 5;

class Uebersicht : public UebersichtFixture
{
protected:
    void SetUp() override
    {
        UebersichtFixture::SetUp();
        ersterwerb = Art(u"Ersterwerb"_s);
        erweiterung = Art(u"Erweiterung"_s);
        mueller = Ausbildung(Schueler(u"Anna"_s, u"Müller"_s), ersterwerb, true, KlasseB);
        meier = Ausbildung(Schueler(u"Bernd"_s, u"Meier"_s), erweiterung, true, KlasseB);
        zander = Ausbildung(Schueler(u"Zoe"_s, u"Zander"_s), ersterwerb, true, KlasseB);
        schulz = Ausbildung(Schueler(u"Paul"_s, u"Schulz"_s), ersterwerb, false, KlasseB);
    }

    /// Logs in with rights (nullptr: the master administrator) and chooses the side-bar
    /// entry of the overview as the user does.
    TfrmUebersicht *Open(TRechte *rights = nullptr)
    {
        LoginAs(rights);
        form = std::make_unique<TfrmMain>();
        QListWidgetItem *item = form->SideBar->item(1);
        EXPECT_EQ(item->text(), u"Ausbildungen"_s);
        Q_EMIT form->SideBar->itemClicked(item);
        auto *module = qobject_cast<TfrmUebersicht *>(form->CurrentModule());
        if (module)
            module->TickCount = [this] { return now; };
        return module;
    }

    static QStringList Shown(const TfrmUebersicht *m)
    {
        QStringList names;
        for (int row = 0; row < m->vlvAusbildung->RowCount(); ++row)
            names << m->vlvAusbildung->Model()->CellText(m->vlvAusbildung->ObjectAt(row), 0);
        return names;
    }
    static void ChooseKind(TfrmUebersicht *m, const QString &caption)
    {
        const int index = m->cbAusbildungsart->Items().indexOf(caption);
        ASSERT_GE(index, 0) << caption.toStdString();
        Choose(m->cbAusbildungsart, index);
    }
    /// Focuses the learner's row and presses Enter.
    void Pick(TfrmUebersicht *m, const QString &oid)
    {
        m->vlvAusbildung->SelectByOID(oid, false);
        ASSERT_EQ(m->vlvAusbildung->FocusedOID(), oid);
        QTest::keyClick(m->vlvAusbildung->Tree(), Qt::Key_Return);
    }
    QString Current(const TfrmUebersicht *m) const
    {
        return m->AktuelleAusbildung() ? m->AktuelleAusbildung()->OIDAsString() : QString();
    }

    /// Clicks the side-bar entry of tag as the user does.
    void ClickSideBar(int tag)
    {
        QListWidget *bar = form->SideBar;
        QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->visualItemRect(bar->item(tag)).center());
    }

    QString ersterwerb, erweiterung, mueller, meier, zander, schulz;
    qint64 now = 1000000;
    std::unique_ptr<TfrmMain> form;
};

// The sanitizer run names this suite (scripts/sanitizers/screens.txt).
class UebersichtHidden : public Uebersicht
{
};

} // namespace

TEST_F(Uebersicht, FiltersByTrainingKindAndLetter)
{
    TfrmUebersicht *m = Open();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->cbAusbildungsart->Items(),
        (QStringList {
            u"-- Alle Ausbildungen --"_s, u"-- Passive --"_s, u"Ersterwerb"_s, u"Erweiterung"_s }));
    EXPECT_EQ(m->cbAusbildungsart->Text(), u"-- Alle Ausbildungen --"_s);
    EXPECT_EQ(Shown(m), (QStringList { u"Meier, Bernd"_s, u"Müller, Anna"_s, u"Zander, Zoe"_s }));

    ChooseKind(m, u"Ersterwerb"_s);
    EXPECT_EQ(Shown(m), (QStringList { u"Müller, Anna"_s, u"Zander, Zoe"_s }));
    EXPECT_TRUE(m->Buchstabenfilter()->LetterPresent(u'M'));
    EXPECT_FALSE(m->Buchstabenfilter()->LetterPresent(u'S')); // the passive training is not collected
    m->Buchstabenfilter()->LetterButton(u'Z')->trigger();
    EXPECT_EQ(Shown(m), QStringList { u"Zander, Zoe"_s });

    // inactive trainings are shown once loaded through the learner's training list
    ChooseKind(m, u"-- Passive --"_s);
    EXPECT_EQ(Shown(m), QStringList());
    EXPECT_FALSE(m->tbLettersFilter->isVisibleTo(m));

    // the filter is kept for the next start
    form.reset();
    EXPECT_EQ(GetOptions().DefaultAusbildungsart(), TfrmUebersicht::PassiveOID);
}

// A learner's trainings show under one caption each; renamed, the learner sorts and files under
// the new name.
TEST_F(Uebersicht, ARenamedLearnerMovesToTheNewName)
{
    const QString yilmaz = Schueler(u"Ece"_s, u"Yilmaz"_s);
    Ausbildung(yilmaz, ersterwerb, true, KlasseB);
    Ausbildung(yilmaz, erweiterung, true, KlasseB);
    TfrmUebersicht *m = Open();
    ASSERT_TRUE(m);
    EXPECT_EQ(Shown(m),
        (QStringList {
            u"Meier, Bernd"_s, u"Müller, Anna"_s, u"Yilmaz, Ece"_s, u"Yilmaz, Ece"_s, u"Zander, Zoe"_s }));
    EXPECT_TRUE(m->Buchstabenfilter()->LetterPresent(u'Y'));
    // every row is painted, one below the other
    int bottom = -1;
    for (int row = 0; row < m->vlvAusbildung->RowCount(); ++row) {
        const QRect cell = m->vlvAusbildung->Tree()->visualRect(m->vlvAusbildung->Model()->index(row, 0));
        EXPECT_GT(cell.height(), 0) << row;
        EXPECT_GT(cell.top(), bottom) << row;
        bottom = cell.bottom();
    }

    TFahrschueler *learner = TdmDataBase::Instance()->FindFahrschueler(yilmaz);
    ASSERT_TRUE(learner);
    learner->SetNachname(u"Özdemir"_s);
    learner->Save();
    ObserverManager().SubjectFahrschueler()->NotifyChange(ChangeKind::Changed);
    EXPECT_EQ(Shown(m),
        (QStringList {
            u"Meier, Bernd"_s, u"Müller, Anna"_s, u"Özdemir, Ece"_s, u"Özdemir, Ece"_s, u"Zander, Zoe"_s }));
    EXPECT_TRUE(m->Buchstabenfilter()->LetterPresent(u'O'));
    EXPECT_FALSE(m->Buchstabenfilter()->LetterPresent(u'Y'));
    m->Buchstabenfilter()->LetterButton(u'O')->trigger();
    EXPECT_EQ(Shown(m), (QStringList { u"Özdemir, Ece"_s, u"Özdemir, Ece"_s }));
}

// Trainings of two learners stored in turns each show their own learner, also where both
// bear the same name.
TEST_F(Uebersicht, TrainingsOfLearnersInTurnShowTheirOwnLearner)
{
    const QString ece = Schueler(u"Ece"_s, u"Yilmaz"_s);
    const QString ali = Schueler(u"Ali"_s, u"Yilmaz"_s);
    const QString ece2 = Schueler(u"Ece"_s, u"Yilmaz"_s);
    for (const QString &learner : { ece, ali, ece, ece2, ali })
        Ausbildung(learner, ersterwerb, true, KlasseB);
    TfrmUebersicht *m = Open();
    ASSERT_TRUE(m);
    m->Buchstabenfilter()->LetterButton(u'Y')->trigger();
    EXPECT_EQ(Shown(m),
        (QStringList {
            u"Yilmaz, Ali"_s, u"Yilmaz, Ali"_s, u"Yilmaz, Ece"_s, u"Yilmaz, Ece"_s, u"Yilmaz, Ece"_s }));
    QStringList learners;
    for (int row = 0; row < m->vlvAusbildung->RowCount(); ++row)
        learners << static_cast<const TAusbildung *>(m->vlvAusbildung->ObjectAt(row))->FahrschuelerOID();
    // sorted by the caption each row's own learner gives
    EXPECT_EQ(learners.mid(0, 2), (QStringList { ali, ali }));
    EXPECT_EQ(learners.mid(2).count(ece), 2);
    EXPECT_EQ(learners.mid(2).count(ece2), 1);
}

// Holding Down loads no page; 250 ms after the key is released the focused training
// becomes current and the pages follow it.
TEST_F(Uebersicht, KeyboardChoiceWaitsUntilTheFocusRests)
{
    TfrmUebersicht *m = Open();
    ASSERT_TRUE(m);
    QTreeView *tree = m->vlvAusbildung->Tree();
    tree->setFocus();
    m->vlvAusbildung->SetFocusedObject(m->vlvAusbildung->ObjectAt(0));
    m->AuswahlTimerTick();
    now += 300;
    for (int i = 0; i < 2; ++i) {
        QTest::keyPress(tree, Qt::Key_Down);
        now += 300; // long after the focus moved, the key is still held
        m->AuswahlTimerTick();
        EXPECT_TRUE(Current(m).isEmpty());
    }
    QTest::keyRelease(tree, Qt::Key_Down);
    ASSERT_EQ(m->vlvAusbildung->FocusedOID(), zander);
    now += 200;
    m->AuswahlTimerTick();
    EXPECT_TRUE(Current(m).isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(form->StatusPanels[2]->text(), QString());
    now += 100;
    m->AuswahlTimerTick();
    EXPECT_EQ(Current(m), zander);
    QCoreApplication::processEvents(); // the idle-time update names the training chosen by the timer
    EXPECT_EQ(form->StatusPanels[2]->text(), u"Ausbildung: Zander, Zoe"_s);
    EXPECT_EQ(GetOptions().AktuelleAusbildungOID, zander);
    EXPECT_FALSE(m->AuswahlTimer->isActive());
    m->PageButtons().at(1)->click(); // "Status", after "Allgemeine Daten"
    auto *status = m->findChild<TfmUebersichtStatus *>();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->DataObject(), m->AktuelleAusbildung());
    EXPECT_EQ(
        status->lblInfoText->text(), u"Pflichtstunden Klasse(n) fehlen  -->  Theorie: 2  -  Praxis: 12"_s);
    EXPECT_EQ(m->Verlauf().Count(), 1);
}

// The focused row is bold; the training-kind box is as wide as the list and opens with as
// many rows as it has entries while the window has room; the page buttons show images.
TEST_F(Uebersicht, FocusedRowIsBoldAndTheKindBoxFitsTheList)
{
    // the window started as the program starts it (no start-up dialog), then the overview
    form = std::make_unique<TfrmMain>();
    form->resize(1000, 700);
    ShowStartedMainWindow(*form);
    Q_EMIT form->SideBar->itemClicked(form->SideBar->item(1));
    auto *m = qobject_cast<TfrmUebersicht *>(form->CurrentModule());
    ASSERT_TRUE(m);
    QCoreApplication::processEvents();
    TtiVTListView *list = m->vlvAusbildung;
    QTest::mouseClick(list->Tree()->viewport(), Qt::LeftButton, {},
        list->Tree()->visualRect(list->Model()->index(1, 0)).center());
    const auto bold
        = [&](int row) { return list->Model()->index(row, 0).data(Qt::FontRole).value<QFont>().bold(); };
    EXPECT_TRUE(bold(1));
    EXPECT_FALSE(bold(0));
    QTest::keyClick(list->Tree(), Qt::Key_Up);
    EXPECT_TRUE(bold(0));
    EXPECT_FALSE(bold(1));

    m->pnlCarrier->setSizes({ 260, 700 });
    QCoreApplication::processEvents();
    EXPECT_EQ(m->cbAusbildungsart->width(), m->pnlSchuelerList->width());
    m->cbAusbildungsart->SetDropDownRows(1);
    OpenList(m->cbAusbildungsart->Combo());
    EXPECT_EQ(m->cbAusbildungsart->DropDownRows(), 4); // two kinds, "alle" and "passive"
    QTest::keyClick(m->cbAusbildungsart->Combo()->view(), Qt::Key_Escape);

    for (QToolButton *button : m->PageButtons()) {
        EXPECT_FALSE(button->icon().isNull()) << button->text().toStdString();
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    }
}

TEST_F(Uebersicht, BackAndForwardSkipADeletedTraining)
{
    TfrmUebersicht *m = Open();
    ASSERT_TRUE(m);
    for (const QString &oid : { meier, mueller, mueller, meier, zander })
        Pick(m, oid);
    EXPECT_EQ(m->Verlauf().Count(), 4); // the same training twice in a row is one entry
    EXPECT_FALSE(m->actNavNext->isEnabled());

    m->actNavPrev->trigger();
    EXPECT_EQ(Current(m), meier);
    m->actNavPrev->trigger();
    EXPECT_EQ(Current(m), mueller);
    m->actNavNext->trigger();
    EXPECT_EQ(Current(m), meier);
    EXPECT_EQ(m->vlvAusbildung->FocusedOID(), meier);

    // an older entry's training is deleted elsewhere
    TAusbildung *geloescht = Module().FindAusbildung(mueller);
    ASSERT_TRUE(geloescht);
    geloescht->DeleteWithDetails();
    Module().Cached<TAusbildungList>()->Remove(geloescht);
    TSubjectAusbildung *subject = ObserverManager().SubjectAusbildung();
    subject->SetOID(mueller);
    subject->NotifyChange(ChangeKind::Deleted);
    EXPECT_EQ(Count(u"AUSBILDUNG"_s), 3);
    EXPECT_EQ(Current(m), meier);
    m->actNavPrev->trigger(); // passes over the deleted one
    EXPECT_EQ(Current(m), meier);
    EXPECT_EQ(m->Verlauf().IndexOf(m->AktuellerVerlaufItem()), 0);
    EXPECT_FALSE(m->actNavPrev->isEnabled());
    m->actNavNext->trigger();
    EXPECT_EQ(Current(m), meier);
    m->actNavNext->trigger();
    EXPECT_EQ(Current(m), zander);
}

TEST_F(Uebersicht, HistoryKeepsTenEntries)
{
    TNavVerlaufList list;
    list.SetMaxCount(10);
    for (int i = 0; i < 11; ++i)
        list.Add()->AusbildungOID = QString::number(i);
    EXPECT_EQ(list.Count(), 10);
    EXPECT_EQ(list.First()->AusbildungOID, u"1"_s);
    EXPECT_EQ(list.Prior(list.First()), nullptr);
    EXPECT_EQ(list.Next(list.Last()), nullptr);
    list.SetMaxCount(3);
    EXPECT_EQ(list.First()->AusbildungOID, u"8"_s);
    try {
        list.SetMaxCount(0);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"MaxCount muß größer \"0\" sein!"_s);
    }
}

TEST_F(Uebersicht, PagesFollowTheRights)
{
    TRechte rechte;
    rechte.RechteHauptpunkte()->SetAusbildung(arRead);
    {
        TfrmUebersicht *m = Open(&rechte);
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->lblKeineRechte->isVisibleTo(m));
        EXPECT_EQ(m->ModuleManager()->ActiveModule(), nullptr);
        EXPECT_FALSE(m->tbDock->isVisibleTo(m));
        form.reset();
    }
    rechte.RechteFahrschuelerInfo()->SetStatus(arRead);
    TfrmUebersicht *m = Open(&rechte);
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->lblKeineRechte->isVisibleTo(m));
    ASSERT_TRUE(m->ModuleManager()->ActiveModule());
    EXPECT_EQ(m->ModuleManager()->ActiveModule()->Caption, u"Status"_s);
    EXPECT_FALSE(m->tbDock->isVisibleTo(m)); // one page: no page toolbar
}

// "Suchen..." finds former learners too; one without training is looked at and leaves the
// cached learner list as it was.
TEST_F(Uebersicht, SearchOpensTheLearnersTrainingList)
{
    Schueler(u"Karl"_s, u"MÜLLER"_s, false);
    TfrmUebersicht *m = Open();
    ASSERT_TRUE(m);
    const int learners = Module().Cached<TFahrschuelerList>()->Count();
    QStringList found;
    QString caption;
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    ScopedModalPresenter presenter([&](QDialog &dialog) {
        if (auto *suche = qobject_cast<TfrmSucheFahrschueler *>(&dialog)) {
            suche->MarkFields(1u << TTrefferList::sfNachname);
            TypeInto(suche->edtSearch, u"mül"_s);
            Toggle(suche->chkEhemalige);
            suche->btnSearch->click();
            for (int row = 0; row < suche->vlvList->RowCount(); ++row)
                found << suche->vlvList->ObjectAt(row)->Caption();
            for (int row = 0; row < suche->vlvList->RowCount(); ++row)
                if (suche->vlvList->ObjectAt(row)->Caption() == u"MÜLLER, Karl"_s)
                    suche->vlvList->SetFocusedObject(suche->vlvList->ObjectAt(row));
            suche->ActionList->UpdateActions();
            suche->btnSelect->click();
        } else if (auto *liste = qobject_cast<TfrmFahrschuelerAusbildungen *>(&dialog)) {
            caption = liste->windowTitle();
            EXPECT_EQ(liste->vlvList->RowCount(), 0);
        }
    });
    m->tbbSearch->click();
    found.sort();
    EXPECT_EQ(found, (QStringList { u"MÜLLER, Karl"_s, u"Müller, Anna"_s }));
    EXPECT_EQ(caption, u"Ausbildungen - MÜLLER, Karl"_s);
    EXPECT_EQ(presenter.Count(), 2);
    EXPECT_EQ(Module().Cached<TFahrschuelerList>()->Count(), learners);
    EXPECT_TRUE(Texts(messages).isEmpty());
}

// The keyboard alone: the search text, Enter to search, Down Down Enter on the hits; the
// training list that opens is the one of the third hit.
TEST_F(Uebersicht, DownDownEnterOnTheHitsOpensTheThirdLearnersTrainings)
{
    form = std::make_unique<TfrmMain>();
    ShowStartedMainWindow(*form);
    form->SideBarItemClick(1);
    auto *m = qobject_cast<TfrmUebersicht *>(form->CurrentModule());
    ASSERT_TRUE(m);
    QString third, caption;
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    ScopedModalPresenter presenter([&](QDialog &dialog) {
        if (auto *suche = qobject_cast<TfrmSucheFahrschueler *>(&dialog)) {
            MakeActive(suche); // showing restores the stored fields
            suche->MarkFields(1u << TTrefferList::sfNachname);
            Press(Qt::Key_A, Qt::ControlModifier); // over the recent text of an earlier search
            Type(u"er"_s);
            Press(Qt::Key_Return);
            ASSERT_EQ(suche->vlvList->RowCount(), 3); // Meier, Müller, Zander
            third = suche->vlvList->ObjectAt(2)->Caption();
            Press(Qt::Key_Down);
            Press(Qt::Key_Down);
            Press(Qt::Key_Return);
        } else if (auto *liste = qobject_cast<TfrmFahrschuelerAusbildungen *>(&dialog)) {
            caption = liste->windowTitle();
        }
    });
    QTest::mouseClick(m->tbbSearch, Qt::LeftButton);
    EXPECT_EQ(third, u"Zander, Zoe"_s);
    EXPECT_EQ(caption, u"Ausbildungen - Zander, Zoe"_s);
    EXPECT_TRUE(Texts(messages).isEmpty());
}

TEST_F(Uebersicht, ContactListButtonOpensTheContactList)
{
    TfrmUebersicht *m = Open();
    ASSERT_TRUE(m);
    QStringList opened;
    ScopedModalPresenter presenter([&](QDialog &d) { opened << d.windowTitle(); });
    m->tbbCallRegister->click();
    EXPECT_EQ(opened, QStringList { u"Kontaktliste"_s });
}

// A training changed to another kind moves the view to that kind; deactivated, to "-- Passive --".
TEST_F(Uebersicht, ViewFollowsAChangedTraining)
{
    TfrmUebersicht *m = Open();
    ASSERT_TRUE(m);
    ChooseKind(m, u"Ersterwerb"_s);
    Pick(m, zander);
    TAusbildung *a = m->AktuelleAusbildung();
    ASSERT_TRUE(a);
    a->SetAusbildungsartOID(erweiterung);
    a->Save();
    ObserverManager().SubjectAusbildung()->NotifyChange(ChangeKind::Changed);
    EXPECT_EQ(m->cbAusbildungsart->Text(), u"Erweiterung"_s);
    EXPECT_EQ(m->vlvAusbildung->FocusedOID(), zander);
    a->SetAktiv(false);
    a->Save();
    ObserverManager().SubjectAusbildung()->NotifyChange(ChangeKind::Changed);
    EXPECT_EQ(m->cbAusbildungsart->Text(), u"-- Passive --"_s);
    EXPECT_EQ(Shown(m), QStringList { u"Zander, Zoe"_s });
    EXPECT_EQ(m->Verlauf().Last()->AusbildungsartOID, TfrmUebersicht::PassiveOID);
    EXPECT_EQ(Scalar(u"select AKTIV from AUSBILDUNG where OID = :P1"_s, zander), u"F"_s);
}

// A learner's inactive training, loaded through the training list, appears under "-- Passive --".
TEST_F(Uebersicht, AnInactiveTrainingLoadedFromTheSearchShowsUnderPassive)
{
    TfrmUebersicht *m = Open();
    ASSERT_TRUE(m);
    ChooseKind(m, u"-- Passive --"_s);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    ScopedModalPresenter presenter([&](QDialog &dialog) {
        if (auto *suche = qobject_cast<TfrmSucheFahrschueler *>(&dialog)) {
            suche->MarkFields(1u << TTrefferList::sfNachname);
            TypeInto(suche->edtSearch, u"schulz"_s);
            suche->btnSearch->click();
            suche->ActionList->UpdateActions();
            suche->btnSelect->click();
        } else if (auto *liste = qobject_cast<TfrmFahrschuelerAusbildungen *>(&dialog)) {
            ASSERT_EQ(liste->vlvList->RowCount(), 1);
            liste->ActionList->UpdateActions();
            liste->actAblegen->trigger();
        }
    });
    m->tbbSearch->click();
    EXPECT_EQ(presenter.Count(), 2);
    EXPECT_EQ(Texts(messages),
        QStringList {
            u"Die Ausbildung wurde geladen und in der Ausbildungsübersicht\r\nim Ordner \"Passive\" abgelegt"_s });
    EXPECT_EQ(Shown(m), QStringList { u"Schulz, Paul"_s });
}

// The learner of the current training is deleted in "Stammdaten › Fahrschüler" while another
// module is shown, and a training is stored. Shown again, the overview lists the others and the
// new one, paints without touching the freed training, and makes the first row current, in the
// status bar too.
TEST_F(UebersichtHidden, ALearnerDeletedWhileHiddenNeverShowsAgain)
{
    constexpr int SideBarAusbildungen = 1;
    constexpr int SideBarTermine = 3;
    const QString schueler = Schueler(u"Olga"_s, u"Nowak"_s);
    const QString nowak = Ausbildung(schueler, ersterwerb); // no class yet: a training without data
    TfrmUebersicht *m = Open();
    ASSERT_TRUE(m);
    Pick(m, nowak);
    EXPECT_EQ(form->StatusPanels[2]->text(), u"Ausbildung: Nowak, Olga"_s);
    ClickSideBar(SideBarTermine);
    ASSERT_NE(form->CurrentModule(), m);

    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    ScopedModalPresenter presenter([&](QDialog &dialog) {
        auto *list = qobject_cast<TfrmFahrschuelerList *>(&dialog);
        ASSERT_TRUE(list);
        list->vlvList->SelectByOID(schueler, false);
        list->ActionList->UpdateActions();
        QTest::mouseClick(list->findChild<QWidget *>(u"btnDeleteItem"_s), Qt::LeftButton);
    });
    form->ClickMenuItem(u"btnStammdaten_Fahrschueler"_s);
    ASSERT_EQ(Texts(messages).size(), 2) << Texts(messages).join(u'|').toStdString();
    EXPECT_EQ(Scalar(u"select count(*) from AUSBILDUNG where OID = :P1"_s, nowak), u"0"_s);

    // and a training stored meanwhile, as by another workstation
    Ausbildung(Schueler(u"Ida"_s, u"Yilmaz"_s), ersterwerb, true, KlasseB);

    ClickSideBar(SideBarAusbildungen);
    ASSERT_EQ(form->CurrentModule(), m);
    const QImage painted = m->grab().toImage(); // every row drawn
    EXPECT_FALSE(painted.isNull());
    SaveShot(m, u"UebersichtNachLoeschen"_s);
    EXPECT_EQ(
        Shown(m), (QStringList { u"Meier, Bernd"_s, u"Müller, Anna"_s, u"Yilmaz, Ida"_s, u"Zander, Zoe"_s }));
    EXPECT_EQ(Current(m), meier);
    EXPECT_EQ(form->StatusPanels[2]->text(), u"Ausbildung: Meier, Bernd"_s);
    m->actNavPrev->trigger(); // the deleted one left the history
    EXPECT_EQ(Current(m), meier);
}
