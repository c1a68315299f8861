// The questions of the learner overview's pages about entries of invoices, as a user meets
// them: editing or deleting a cost item of an invoice, another VAT rate than the price list's,
// deleting a lesson of a printed invoice, all with "Nein" as default. And "Ja" to saving a
// lesson of a printed invoice when the save fails because another workstation holds the lesson
// or has deleted the training: a German refusal, the dialog open with the input, nothing stored.
#include "../Uebersicht/UebersichtTestSupport.h"
#include "QuestionDefaults.h"
#include "SaveFailures.h"

#include "DataModules/dm_Report.h"
#include "DataModules/dm_ReportData.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Stammdaten/frm_Ausbildung.h"
#include "Gui/Uebersicht/fm_UebersichtDaten.h"
#include "Gui/Uebersicht/fm_UebersichtKonto.h"
#include "Gui/Uebersicht/fm_UebersichtPraxis.h"
#include "Gui/Uebersicht/frm_UebersichtFahrstunde.h"
#include "Gui/Uebersicht/frm_UebersichtKostenposten.h"
#include "Gui/Uebersicht/frm_UebersichtRechnungEx.h"
#include "Gui/Uebersicht/frm_UebersichtRechnungList.h"
#include "Gui/Uebersicht/frm_UebersichtZusatzkosten.h"
#include "Gui/Uebersicht/u_PostenManager.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Platform/Widgets/Forms.h"

#include <QCheckBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// A training with a lesson and two extra costs: the lesson's cost item and "Material B" on a
// printed invoice, "Material A" on an invoice not printed yet.
class UebersichtQuestions : public UebersichtFixture
{
protected:
    void SetUp() override
    {
        UebersichtFixture::SetUp();
        auto *liste = new TPreisliste;
        TFahrstundePreis &b = *liste->PreisDaten().FahrstundePreise().FindByKlasse(fskB);
        b.SetUebungsfahrt(Euro(55));
        b.SetUebungsfahrtMwStSatz(19);
        Ausbildung = BAusbildung(u"Liam"_s, u"O'Brien"_s, Preisliste(liste));
        const QString fahrzeug = BFahrzeug();
        const QString lehrer = BFahrlehrer();

        TAusbildung *a = GelesenAusbildung(Ausbildung);
        ASSERT_TRUE(a);
        EnsureRead(&a->Rechnungen());
        Lesson = BFahrstundeMitPosten(*a, lehrer, fahrzeug);

        const QString gedruckt = rechnung(*a, u"R-2024-1"_s, true);
        const QString offen = rechnung(*a, u"R-2024-2"_s, false);
        TKostenposten *posten = a->FindKostenpostenByQuellLink(Lesson);
        ASSERT_TRUE(posten);
        posten->SetRechnungOID(gedruckt);
        posten->Save();
        zusatzkosten(*a, u"Material A"_s, offen);
        zusatzkosten(*a, u"Material B"_s, gedruckt);
    }
    void TearDown() override
    {
        MainWindow.reset();
        UebersichtFixture::TearDown();
    }

    QString rechnung(TAusbildung &a, const QString &nummer, bool gedruckt)
    {
        auto *r = new TRechnung;
        r->SetAusbildungOID(Ausbildung);
        r->SetRechnungsnummer(nummer);
        r->SetRechnungsdatum(EncodeDate(2024, 3, 20));
        if (gedruckt)
            r->SetDruckdatum(EncodeDate(2024, 3, 20));
        a.Rechnungen().Add(r);
        r->Save();
        return r->OIDAsString();
    }
    void zusatzkosten(TAusbildung &a, const QString &text, const QString &rechnungOID)
    {
        auto *k = new TKostenposten;
        k->SetAusbildungOID(Ausbildung);
        k->SetKategorie(u"K"_s);
        k->SetBuchtext(text);
        k->SetBetrag(Euro(20));
        k->SetSteuersatz(19);
        k->SetRechnungOID(rechnungOID);
        a.Kostenposten().Add(k);
        k->Save();
    }

    /// The row of the cost-item tree whose text starts with text, clicked as the user does.
    static void clickPosten(QTreeWidget *tree, const QString &text)
    {
        QTreeWidgetItemIterator it(tree);
        for (; *it; ++it)
            if ((*it)->text(1).startsWith(text)) {
                tree->scrollToItem(*it);
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(*it).center());
                return;
            }
        ADD_FAILURE() << "no row " << text.toStdString();
    }
    static void clickAction(QToolBar *bar, QAction *action)
    {
        QWidget *button = bar->widgetForAction(action);
        ASSERT_TRUE(button) << action->objectName().toStdString();
        ASSERT_TRUE(button->isEnabled()) << action->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    /// The questions since before, whose default and Escape buttons are checked.
    QList<MessageRequest> askedSince(qsizetype before) const { return Messages.Requests().mid(before); }

    QString Ausbildung, Lesson;
    // the report module the invoice dialog prints through; no test here gets as far as a print
    std::unique_ptr<TdmReportData> FReportData = std::make_unique<TdmReportData>();
    std::unique_ptr<TdmReport> FReport = std::make_unique<TdmReport>(FReportData.get());
    int Antwort = mrNo;
    TQuestionAnswers Messages { [this](const MessageRequest &r) {
        return r.Buttons.contains(Antwort) ? Antwort : r.Buttons.first();
    } };
};

} // namespace

// "Konto": editing or deleting an item of an invoice asks first, printed or not, with "Nein" as
// default (a Windows-style box: no Escape button); "Nein" opens no dialog and deletes nothing.
// "Ja" to the delete of the printed invoice's item deletes it.
TEST_F(UebersichtQuestions, TheAccountAsksBeforeItChangesAnItemOfAnInvoice)
{
    auto *page = OpenPage<TfmUebersichtKonto>(Ausbildung, u"Konto"_s);
    ASSERT_TRUE(page);
    const struct
    {
        const char *name;
        QString row;
        bool edit;
        QString question;
    } cases[] = {
        { "edit, invoice not printed", u"Material A"_s, true,
            u"Der Posten gehört zu einer Rechnung.\r\nWollen Sie den Posten trotzdem bearbeiten?"_s },
        { "edit, printed invoice", u"Material B"_s, true,
            u"Der Posten gehört zu einer Rechnung die schon gedruckt wurde.\r\n"
            u"Wollen Sie den Posten trotzdem bearbeiten?"_s },
        { "delete, invoice not printed", u"Material A"_s, false,
            u"Der Posten gehört zu einer Rechnung.\r\nWollen Sie den Posten trotzdem löschen?"_s },
        { "delete, printed invoice", u"Material B"_s, false,
            u"Der Posten gehört zu einer Rechnung die schon gedruckt wurde.\r\n"
            u"Wollen Sie den Posten trotzdem löschen?"_s },
    };
    int dialogs = 0;
    ScopedModalPresenter presenter([&](QDialog &d) {
        ++dialogs;
        d.reject();
    });
    const QString material = u"select count(*) from KOSTENPOSTEN where BUCHTEXT starting with 'Material'"_s;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clickPosten(page->vstKosten, c.row);
        page->UpdateActions();
        const qsizetype before = Messages.Requests().size();
        Antwort = mrNo;
        clickAction(page->tbToolbar, c.edit ? page->actEditItem : page->actDeleteItem);
        const QList<MessageRequest> asked = askedSince(before);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.first().Text, c.question);
        ExpectButtons(asked.first(), mrNo, mrNone);
        EXPECT_EQ(dialogs, 0);
        EXPECT_EQ(Scalar(material), u"2"_s);
    }
    clickPosten(page->vstKosten, u"Material B"_s);
    page->UpdateActions();
    Antwort = mrYes;
    clickAction(page->tbToolbar, page->actDeleteItem);
    EXPECT_EQ(Scalar(material), u"1"_s);
}

// The VAT rate of an item comes from the price list: unlocking it asks with "Nein" as default
// (no Escape button); "Nein" keeps the rate locked, "Ja" frees it.
TEST_F(UebersichtQuestions, AnotherVatRateIsAskedForWithNeinAsDefault)
{
    auto *page = OpenPage<TfmUebersichtKonto>(Ausbildung, u"Konto"_s);
    ASSERT_TRUE(page);
    int shown = 0;
    ScopedModalPresenter presenter([&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmUebersichtKostenposten *>(&dialog);
        ASSERT_TRUE(d) << dialog.metaObject()->className();
        ++shown;
        ASSERT_TRUE(d->btnUnlock->isVisible());
        for (const int answer : { mrNo, mrYes }) {
            SCOPED_TRACE(answer);
            const qsizetype before = Messages.Requests().size();
            Antwort = answer;
            QTest::mouseClick(d->btnUnlock, Qt::LeftButton);
            const QList<MessageRequest> asked = askedSince(before);
            ASSERT_EQ(asked.size(), 1);
            EXPECT_TRUE(
                asked.first().Text.contains(u"Wollen Sie wirklich einen anderen MwSt.-Satz eingeben?"_s));
            ExpectButtons(asked.first(), mrNo, mrNone);
            EXPECT_EQ(d->btnUnlock->isChecked(), answer == mrNo);
            EXPECT_EQ(d->cbMwStSatz->isEnabled(), answer == mrYes);
        }
        d->reject();
    });
    clickPosten(page->vstKosten, u"Grundbetrag"_s);
    page->UpdateActions();
    clickAction(page->tbToolbar, page->actEditItem);
    EXPECT_EQ(shown, 1);
}

// The training holds data: letting another learner be chosen asks with "Nein" as default (Escape:
// "Nein"); "Nein" keeps the learner locked, "Ja" frees the choice.
TEST_F(UebersichtQuestions, ATrainingWithDataAsksBeforeAnotherLearnerMayBeChosen)
{
    LoginAs(nullptr);
    MainWindow = std::make_unique<TfrmMain>();
    Q_EMIT MainWindow->SideBar->itemClicked(MainWindow->SideBar->item(1));
    auto *overview = qobject_cast<TfrmUebersicht *>(MainWindow->CurrentModule());
    ASSERT_TRUE(overview);
    overview->vlvAusbildung->SelectByOID(Ausbildung, false);
    QTest::keyClick(overview->vlvAusbildung->Tree(), Qt::Key_Return);
    overview->PageButtons().at(0)->click();
    auto *page = overview->findChild<TfmUebersichtDaten *>();
    ASSERT_TRUE(page);
    int shown = 0;
    ScopedModalPresenter presenter([&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmAusbildung *>(&dialog);
        ASSERT_TRUE(d) << dialog.metaObject()->className();
        ++shown;
        ASSERT_TRUE(d->btnUnlock->isChecked()) << "locked while the training holds data";
        for (const int answer : { mrNo, mrYes }) {
            SCOPED_TRACE(answer);
            const qsizetype before = Messages.Requests().size();
            Antwort = answer;
            QTest::mouseClick(d->btnUnlock, Qt::LeftButton);
            const QList<MessageRequest> asked = askedSince(before);
            ASSERT_EQ(asked.size(), 1);
            EXPECT_TRUE(asked.first().Text.contains(u"mit einem anderen Fahrschüler verbinden?"_s));
            ExpectButtons(asked.first(), mrNo, mrNo);
            EXPECT_EQ(d->btnUnlock->isChecked(), answer == mrNo);
            EXPECT_EQ(d->lcbFahrschueler->isEnabled(), answer == mrYes);
        }
        d->reject();
    });
    QTest::mouseClick(page->btnAusbildung, Qt::LeftButton);
    EXPECT_EQ(shown, 1);
}

// "Praxis": deleting a lesson of a printed invoice asks with "Nein" as default (Escape: "Nein");
// "Nein" keeps the lesson and its cost item.
TEST_F(UebersichtQuestions, DeletingALessonOfAPrintedInvoiceDefaultsToNein)
{
    auto *page = OpenPage<TfmUebersichtPraxis>(Ausbildung, u"Praxis"_s);
    ASSERT_TRUE(page);
    page->ListFrame->vlvList->SelectByOID(Lesson, true);
    page->ListFrame->UpdateActions();
    Antwort = mrNo;
    clickAction(page->ListFrame->tbToolbar, page->ListFrame->actDeleteListItem);
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_TRUE(Messages.Requests().first().Text.endsWith(u"Wollen Sie den Eintrag trotzdem löschen?"_s));
    ExpectButtons(Messages.Requests().first(), mrNo, mrNo);
    EXPECT_EQ(Scalar(u"select count(*) from PRAXISFAHRSTUNDE where OID = :P1"_s, Lesson), u"1"_s);
    EXPECT_EQ(Scalar(u"select count(*) from KOSTENPOSTEN where QUELLLINK_OID = :P1"_s, Lesson), u"1"_s);
}

// "Ja" to editing a lesson of a printed invoice and "Ja" to saving the change, and the save fails
// for real: another workstation holds the lesson (the save waits a second) or has deleted the
// training. A German refusal, the dialog stays open with the new duration, lesson and cost item
// stay as stored; once the lesson is free, OK stores the input.
TEST_F(UebersichtQuestions, AFailedSaveOfALessonOfAPrintedInvoiceKeepsTheDialogWithTheInput)
{
    const auto wait = ShortLockWait();
    auto *page = OpenPage<TfmUebersichtPraxis>(Ausbildung, u"Praxis"_s);
    ASSERT_TRUE(page);
    const QString dauer = u"select DAUER from PRAXISFAHRSTUNDE where OID = :P1"_s;
    const QString betrag = u"select BETRAG from KOSTENPOSTEN where QUELLLINK_OID = :P1"_s;
    for (const TSaveFailure failure : { TSaveFailure::RowHeldElsewhere, TSaveFailure::DeletedElsewhere }) {
        SCOPED_TRACE(FailureName(failure));
        const bool held = failure == TSaveFailure::RowHeldElsewhere;
        const int neu = held ? 135 : 120;
        TOtherWorkstation other(DatabaseName());
        int shown = 0;
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto *d = qobject_cast<TfrmUebersichtFahrstunde *>(&dialog);
            ASSERT_TRUE(d) << dialog.metaObject()->className();
            ++shown;
            SpinTo(d->speDauer, neu);
            if (held)
                other.Hold(u"PRAXISFAHRSTUNDE"_s, Lesson);
            else
                other.DeleteTraining(Ausbildung);
            const qsizetype before = Messages.Requests().size();
            Antwort = mrYes;
            ClickButton(d->btnOk);
            const QList<MessageRequest> asked = askedSince(before);
            ASSERT_EQ(asked.size(), 2) << Texts(Messages).join(u'|').toStdString();
            EXPECT_TRUE(asked.first().Text.endsWith(u"Wollen Sie wirklich den Eintrag speichern?"_s));
            ExpectButtons(asked.first(), mrNo, mrNone);
            ExpectGermanRefusal(asked.last(), failure);
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(d->speDauer->Value(), neu);
            if (held) {
                EXPECT_EQ(Scalar(dauer, Lesson), u"90"_s);
                EXPECT_EQ(Scalar(betrag, Lesson).toDouble(), 110);
                other.Release();
                ClickButton(d->btnOk);
                EXPECT_FALSE(d->isVisible());
            } else {
                d->reject();
            }
        });
        page->ListFrame->vlvList->SelectByOID(Lesson, true);
        page->ListFrame->UpdateActions();
        Antwort = mrYes;
        clickAction(page->ListFrame->tbToolbar, page->ListFrame->actEditListItem);
        EXPECT_EQ(shown, 1);
        if (held) {
            EXPECT_EQ(Scalar(dauer, Lesson), u"135"_s);
            EXPECT_EQ(Scalar(betrag, Lesson).toDouble(), 165);
        } else {
            EXPECT_EQ(Scalar(u"select count(*) from PRAXISFAHRSTUNDE where OID = :P1"_s, Lesson), u"0"_s)
                << "not written back";
            EXPECT_EQ(
                Scalar(u"select count(*) from KOSTENPOSTEN where QUELLLINK_OID = :P1"_s, Lesson), u"0"_s);
        }
    }
}

// "Ja" to taking 00:00 as the start of a new lesson, and the save fails for real: another
// workstation holds the training (the new lesson must lock it; the save waits a second) or has
// deleted it. A German refusal, the dialog stays open with the input and no lesson or cost item
// is written; once the training is free, OK stores the lesson.
TEST_F(UebersichtQuestions, AFailedSaveOfANewLessonAfterJaKeepsTheDialogWithTheInput)
{
    const auto wait = ShortLockWait();
    auto *page = OpenPage<TfmUebersichtPraxis>(Ausbildung, u"Praxis"_s);
    ASSERT_TRUE(page);
    const QString lessons = u"select count(*) from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :P1"_s;
    const QString items = u"select count(*) from KOSTENPOSTEN where AUSBILDUNG_OID = :P1"_s;
    for (const TSaveFailure failure : { TSaveFailure::RowHeldElsewhere, TSaveFailure::DeletedElsewhere }) {
        SCOPED_TRACE(FailureName(failure));
        const bool held = failure == TSaveFailure::RowHeldElsewhere;
        const QString lessonsBefore = Scalar(lessons, Ausbildung);
        const QString itemsBefore = Scalar(items, Ausbildung);
        TOtherWorkstation other(DatabaseName());
        int shown = 0;
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto *d = qobject_cast<TfrmUebersichtFahrstunde *>(&dialog);
            ASSERT_TRUE(d) << dialog.metaObject()->className();
            ++shown;
            TypeInto(d->dedDatum, u"18.03.2024"_s);
            LeaveEditor(d->dedDatum);
            Pick(d->lcbFahrzeug, u"Golf"_s);
            Pick(d->lcbFahrlehrer, u"Lenz"_s);
            SpinTo(d->speDauer, 45);
            if (held)
                other.Hold(u"AUSBILDUNG"_s, Ausbildung);
            else
                other.DeleteTraining(Ausbildung);
            const qsizetype before = Messages.Requests().size();
            Antwort = mrYes;
            ClickButton(d->btnOk);
            const QList<MessageRequest> asked = askedSince(before);
            ASSERT_EQ(asked.size(), 2) << Texts(Messages).join(u'|').toStdString();
            EXPECT_TRUE(
                asked.first().Text.startsWith(u"Der Startzeit wurde noch kein gültiger Wert zugewiesen."_s));
            ExpectButtons(asked.first(), mrYes, mrNo);
            ExpectGermanRefusal(asked.last(), failure);
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(d->speDauer->Value(), 45);
            EXPECT_EQ(d->dedDatum->Date(), EncodeDate(2024, 3, 18));
            if (!held) {
                EXPECT_EQ(Scalar(lessons, Ausbildung), u"0"_s) << "not written back";
                EXPECT_EQ(Scalar(items, Ausbildung), u"0"_s);
                d->reject();
                return;
            }
            EXPECT_EQ(Scalar(lessons, Ausbildung), lessonsBefore);
            EXPECT_EQ(Scalar(items, Ausbildung), itemsBefore);
            other.Release();
            ClickButton(d->btnOk);
            EXPECT_FALSE(d->isVisible());
        });
        page->ListFrame->UpdateActions();
        clickAction(page->ListFrame->tbToolbar, page->ListFrame->actAddListItem);
        EXPECT_EQ(shown, 1);
        if (held) {
            EXPECT_EQ(Scalar(lessons, Ausbildung).toInt(), lessonsBefore.toInt() + 1);
            EXPECT_EQ(Scalar(items, Ausbildung).toInt(), itemsBefore.toInt() + 1);
        }
    }
}

// "Ja" to saving the changed ticks of a printed invoice, when it is locked again or before it is
// printed anew, and the save fails for real: another workstation holds the item (the save waits
// a second) or has deleted the training. A German refusal, the invoice stays unlocked with the
// tick as the user set it, nothing is printed and the item stays as stored; once the item is
// free, locking again stores the tick.
TEST_F(UebersichtQuestions, AFailedSaveOfTheTicksAfterJaKeepsThemUnlocked)
{
    const auto wait = ShortLockWait();
    auto *page = OpenPage<TfmUebersichtKonto>(Ausbildung, u"Konto"_s);
    ASSERT_TRUE(page);
    const auto oidOf = [&](const QString &where) {
        return Scalar(u"select OID from KOSTENPOSTEN where AUSBILDUNG_OID = :P1 and "_s + where, Ausbildung);
    };
    const QString materialB = oidOf(u"BUCHTEXT = 'Material B'"_s);
    const QString stunde = oidOf(u"QUELLLINK_OID = '%1'"_s.arg(Lesson));
    const QString aufRechnung = u"select count(*) from KOSTENPOSTEN where OID = :P1 and RECHNUNG_OID > ''"_s;
    const QString geaendert = u"Die Rechnung wurde geändert."_s;
    const auto row = [](const TfrmUebersichtRechnungEx &dlg, const QString &text) -> QTreeWidgetItem * {
        for (const TPostenNode *node : dlg.Manager()->ItemNodes())
            if (node->TreeNode && node->TreeNode->text(TPostenManager::colGrund).startsWith(text))
                return node->TreeNode;
        return nullptr;
    };
    const struct
    {
        const char *name;
        TSaveFailure failure;
        bool print; // else locked again
        QString posten, oid; // the item taken off the invoice
        QStringList questions; // their beginnings, each answered "Ja"
    } rounds[] = {
        { "locked again", TSaveFailure::RowHeldElsewhere, false, u"Material B"_s, materialB, { geaendert } },
        { "printed anew", TSaveFailure::RowHeldElsewhere, true, u"Übungsstunde"_s, stunde,
            { u"In einer gedruckten Rechnung wurden Änderungen vorgenommen."_s,
                u"Die Kostenposten der Rechnung wurde geändert."_s } },
        { "locked again", TSaveFailure::DeletedElsewhere, false, u"Übungsstunde"_s, stunde, { geaendert } },
    };
    for (const auto &r : rounds) {
        SCOPED_TRACE(r.name);
        SCOPED_TRACE(FailureName(r.failure));
        const bool held = r.failure == TSaveFailure::RowHeldElsewhere;
        TOtherWorkstation other(DatabaseName());
        int shown = 0;
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            if (auto *list = qobject_cast<TfrmUebersichtRechnungList *>(&dialog)) {
                list->vlvList->SetFocusedObject(list->Ausbildung()->Rechnungen().Items(0));
                list->ActionList->UpdateActions();
                ASSERT_TRUE(list->actEditItem->isEnabled());
                list->actEditItem->Execute();
                list->reject();
                return;
            }
            auto *dlg = qobject_cast<TfrmUebersichtRechnungEx *>(&dialog);
            ASSERT_TRUE(dlg) << dialog.metaObject()->className();
            ++shown;
            Antwort = mrYes;
            ASSERT_TRUE(dlg->chkRechnungLock->isChecked()) << "printed: locked";
            ClickButton(dlg->chkRechnungLock);
            ASSERT_FALSE(dlg->chkRechnungLock->isChecked());
            QTreeWidgetItem *item = row(*dlg, r.posten);
            ASSERT_TRUE(item);
            ASSERT_EQ(item->checkState(TPostenManager::colImage), Qt::Checked);
            item->setCheckState(TPostenManager::colImage, Qt::Unchecked);
            if (held)
                other.Hold(u"KOSTENPOSTEN"_s, r.oid);
            else
                other.DeleteTraining(Ausbildung);
            const qsizetype before = Messages.Requests().size();
            if (r.print)
                dlg->btnPreview->Click(); // the button's own part, not its drop-down arrow
            else
                ClickButton(dlg->chkRechnungLock);
            const QList<MessageRequest> asked = askedSince(before);
            ASSERT_EQ(asked.size(), r.questions.size() + 1) << Texts(Messages).join(u'|').toStdString();
            for (qsizetype i = 0; i < r.questions.size(); ++i) {
                EXPECT_TRUE(asked.at(i).Text.startsWith(r.questions.at(i))) << asked.at(i).Text.toStdString();
                // printing anew changes what was handed out: "Nein"; saving keeps the input: "Ja"
                const bool neuDrucken = asked.at(i).Text.contains(u"neu drucken"_s);
                ExpectButtons(asked.at(i), neuDrucken ? mrNo : mrYes, mrNo);
            }
            ExpectGermanRefusal(asked.last(), r.failure);
            EXPECT_FALSE(dlg->chkRechnungLock->isChecked());
            EXPECT_EQ(row(*dlg, r.posten)->checkState(TPostenManager::colImage), Qt::Unchecked);
            EXPECT_TRUE(dlg->isVisible());
            if (!held) {
                EXPECT_EQ(
                    Scalar(u"select count(*) from KOSTENPOSTEN where AUSBILDUNG_OID = :P1"_s, Ausbildung),
                    u"0"_s)
                    << "not written back";
            } else {
                EXPECT_EQ(Scalar(aufRechnung, r.oid), u"1"_s);
                other.Release();
                if (!r.print) {
                    ClickButton(dlg->chkRechnungLock);
                    EXPECT_TRUE(dlg->chkRechnungLock->isChecked());
                    EXPECT_EQ(Scalar(aufRechnung, r.oid), u"0"_s);
                }
            }
            Antwort = mrNo;
            dlg->reject();
        });
        QTest::mouseClick(page->btnRechnungList, Qt::LeftButton);
        EXPECT_EQ(shown, 1);
    }
}
