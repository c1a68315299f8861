// The questions of the guide dialogs as a user meets them: deleting a row of the designer and
// discarding the designer's or the progress dialog's changes default to "Nein"; "Ja" to taking
// over the marks before another learner, when the save fails because another workstation holds
// or has deleted the training, keeps the learner and the marks and says so in German.
#include "../Stammdaten/StammdatenTestSupport.h"
#include "QuestionDefaults.h"
#include "SaveFailures.h"

#include "Gui/Leitfaden/frm_LeitfadenErledigt.h"
#include "Gui/Leitfaden/frm_LeitfadenVorlageDesign.h"
#include "Gui/Leitfaden/frm_LeitfadenVorlageList.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_LeitfadenBOM.h"
#include "Models/u_LeitfadenLayout.h"
#include "Models/u_MainBOM.h"

#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

constexpr int KlasseB = 5;
const QString Verwerfen = u"Es wurden Änderungen vorgenommen. Wollen Sie die Änderungen verwerfen?"_s;
const QString Loeschen = u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?"_s;
const QString Uebernehmen = u"Es wurden Daten geändert. Wollen Sie die Änderungen übernehmen?"_s;

class LeitfadenQuestions : public StammdatenFixture
{
protected:
    void SetUp() override
    {
        StammdatenFixture::SetUp();
        storeFahrschuleUndArt();
        Lehrer = store<TFahrlehrer>([](TFahrlehrer &f) {
            f.SetNachname(u"Müller"_s);
            f.SetVorname(u"Jo"_s);
            f.SetKlassen(1 << KlasseB);
        });
        Anna = training(u"Anna"_s, u"Äbele"_s);
        training(u"Ben"_s, u"Özdemir"_s);
        // the default guide: the stage "Grundstufe" with two points
        TLeitfadenLayoutNode grund;
        grund.OID = u"S000000000000001"_s;
        grund.Name = u"Grundstufe"_s;
        for (const QString &name : { u"Anfahren"_s, u"Bremsen"_s }) {
            TLeitfadenLayoutNode p;
            p.OID = u"P0000000000000"_s + QString::number(grund.Children.size() + 10);
            p.Knotentyp = 1;
            p.Name = name;
            grund.Children << p;
        }
        Vorlage = store<TLeitfaden>([](TLeitfaden &l) { l.SetName(u"Grundfahraufgaben"_s); });
        TLeitfaden l;
        l.SetOIDAsString(Vorlage);
        l.SetLayoutSourceBytes(TLeitfadenLayout::Write({ grund }, false));
        l.SetObjectState(posUpdate);
        l.UpdateLayoutSource();
        GetOptions().SetDefaultLeitfaden(Vorlage);
    }

    QString training(const QString &vorname, const QString &nachname)
    {
        const QString schueler = store<TFahrschueler>([&](TFahrschueler &f) {
            f.SetVorname(vorname);
            f.SetNachname(nachname);
        });
        return store<TAusbildung>([&](TAusbildung &a) {
            a.SetFahrschuleOID(Fahrschule);
            a.SetFahrschuelerOID(schueler);
            a.SetAusbildungsartOID(Art);
            a.SetKlassenBeantragt(1 << KlasseB);
        });
    }

    /// The progress dialog of the default guide, opened through the guide menu.
    void openErledigt(const std::function<void(TfrmLeitfadenErledigt &)> &drive)
    {
        TfrmMain main;
        main.UpdateActions();
        int shown = 0;
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto *d = qobject_cast<TfrmLeitfadenErledigt *>(&dialog);
            ASSERT_TRUE(d) << dialog.metaObject()->className();
            ++shown;
            drive(*d);
        });
        main.ClickMenuItem(u"btnLeitfaden_Standard"_s);
        EXPECT_EQ(shown, 1);
    }

    static QTreeWidgetItem *row(const QTreeWidget *tree, const QString &name)
    {
        const QList<QTreeWidgetItem *> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    static void clickRow(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
    static void clickAction(QToolBar *bar, QAction *action)
    {
        QWidget *button = bar->widgetForAction(action);
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    /// Anna chosen in the dialog with the point "Anfahren" ticked by Müller.
    static void markAnfahren(TfrmLeitfadenErledigt &d)
    {
        ChooseLookup(d.lcbAusbildung, u"Äbele, Anna"_s);
        ChooseLookup(d.lcbFahrlehrer, u"Müller, Jo"_s);
        QTreeWidgetItem *anfahren = row(d.vstLeitfaden, u"Anfahren"_s);
        ASSERT_NE(anfahren, nullptr);
        ClickCheckOf(d.vstLeitfaden, anfahren);
        ASSERT_EQ(anfahren->checkState(0), Qt::Checked);
    }

    QString Lehrer, Anna, Vorlage;
    int Antwort = mrNo;
    TQuestionAnswers Messages { [this](const MessageRequest &r) {
        return r.Buttons.contains(Antwort) ? Antwort : r.Buttons.first();
    } };
};

} // namespace

// In the designer: deleting a row and leaving with changes ask with "Nein" as default (Escape:
// "Nein"); "Nein" keeps the row and the open designer, "Ja" deletes and discards, and the stored
// layout stays as it was.
TEST_F(LeitfadenQuestions, TheDesignerAsksBeforeItDeletesOrDiscards)
{
    const QByteArray stored = [&] {
        TLeitfaden l;
        l.SetOIDAsString(Vorlage);
        l.ReadLayoutSource();
        return l.LayoutSourceBytes();
    }();
    openList<TfrmLeitfadenVorlageList>(u"btnLeitfaden_Vorlage"_s, [&](TfrmLeitfadenVorlageList &list) {
        ASSERT_EQ(list.vlvList->RowCount(), 1);
        list.vlvList->SetFocusedObject(list.vlvList->ObjectAt(0));
        list.ActionList->UpdateActions();
        const int shown = withDialog<TfrmLeitfadenVorlageDesign>([&] { list.actEditVorlage->Execute(); },
            [&](TfrmLeitfadenVorlageDesign &d) {
                const struct
                {
                    const char *name;
                    int answer;
                    bool rowLeft, open;
                } cases[] = {
                    { "Nein keeps the row", mrNo, true, true },
                    { "Ja deletes it", mrYes, false, true },
                };
                for (const auto &c : cases) {
                    SCOPED_TRACE(c.name);
                    QTreeWidgetItem *bremsen = row(d.vstLeitfaden, u"Bremsen"_s);
                    ASSERT_NE(bremsen, nullptr);
                    clickRow(d.vstLeitfaden, bremsen);
                    d.ActionList->UpdateActions();
                    const qsizetype before = Messages.Requests().size();
                    Antwort = c.answer;
                    clickAction(d.tbToolbar, d.actDeleteItem);
                    ASSERT_EQ(Messages.Requests().size(), before + 1);
                    const MessageRequest &asked = Messages.Requests().last();
                    EXPECT_EQ(asked.Text, Loeschen);
                    ExpectButtons(asked, mrNo, mrNo);
                    EXPECT_EQ(row(d.vstLeitfaden, u"Bremsen"_s) != nullptr, c.rowLeft);
                }
                const struct
                {
                    const char *name;
                    int answer;
                    bool open;
                } leaving[] = {
                    { "Nein keeps the designer open", mrNo, true },
                    { "Ja discards the changes", mrYes, false },
                };
                for (const auto &c : leaving) {
                    SCOPED_TRACE(c.name);
                    const qsizetype before = Messages.Requests().size();
                    Antwort = c.answer;
                    ClickButton(d.btnCancel);
                    ASSERT_EQ(Messages.Requests().size(), before + 1);
                    EXPECT_EQ(Messages.Requests().last().Text, Verwerfen);
                    ExpectButtons(Messages.Requests().last(), mrNo, mrNo);
                    EXPECT_EQ(d.isVisible(), c.open);
                }
            });
        EXPECT_EQ(shown, 1);
    });
    TLeitfaden l;
    l.SetOIDAsString(Vorlage);
    l.ReadLayoutSource();
    EXPECT_EQ(l.LayoutSourceBytes(), stored);
}

// "Schließen" with marks not taken over asks with "Nein" as default (Escape: "Nein"): "Nein"
// keeps the dialog with the mark, "Ja" closes it and stores nothing.
TEST_F(LeitfadenQuestions, ClosingWithMarksAsksBeforeItDiscardsThem)
{
    openErledigt([&](TfrmLeitfadenErledigt &d) {
        markAnfahren(d);
        Antwort = mrNo;
        ClickButton(d.btnCancel);
        ASSERT_EQ(Texts(Messages), QStringList { Verwerfen });
        ExpectButtons(Messages.Requests().last(), mrNo, mrNo);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(row(d.vstLeitfaden, u"Anfahren"_s)->checkState(0), Qt::Checked);

        Antwort = mrYes;
        ClickButton(d.btnCancel);
        EXPECT_EQ(Texts(Messages).size(), 2);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(Count(u"LEITFADENPUNKT"_s), 0);
}

// "Ja" to taking over the marks before another learner, and the save fails for real: another
// workstation holds Anna's training (the save waits a second, then gives up) or has deleted it.
// The refusal is German, Anna stays chosen with her mark, nothing is stored; the dialog goes on
// working: once the training is free the mark is stored, and after the delete another learner's
// mark is.
TEST_F(LeitfadenQuestions, AFailedTakeOverAfterJaKeepsTheLearnerAndTheMark)
{
    const auto wait = ShortLockWait();
    for (const TSaveFailure failure : { TSaveFailure::RowHeldElsewhere, TSaveFailure::DeletedElsewhere }) {
        SCOPED_TRACE(FailureName(failure));
        TOtherWorkstation other(DatabaseName());
        const bool held = failure == TSaveFailure::RowHeldElsewhere;
        openErledigt([&](TfrmLeitfadenErledigt &d) {
            markAnfahren(d);
            if (held)
                other.Hold(u"AUSBILDUNG"_s, Anna);
            else
                other.DeleteTraining(Anna);
            const qsizetype before = Messages.Requests().size();
            Antwort = mrYes;
            ChooseLookup(d.lcbAusbildung, u"Özdemir, Ben"_s);
            ASSERT_EQ(Messages.Requests().size(), before + 2) << Texts(Messages).join(u'|').toStdString();
            EXPECT_EQ(Messages.Requests().at(before).Text, Uebernehmen);
            ExpectButtons(Messages.Requests().at(before), mrYes, mrNo);
            ExpectGermanRefusal(Messages.Requests().last(), failure);
            EXPECT_TRUE(d.lcbAusbildung->Text().startsWith(u"Äbele, Anna"_s))
                << d.lcbAusbildung->Text().toStdString();
            EXPECT_EQ(row(d.vstLeitfaden, u"Anfahren"_s)->checkState(0), Qt::Checked);
            EXPECT_EQ(row(d.vstLeitfaden, u"Anfahren"_s)->text(2), u"Müller, Jo"_s);
            EXPECT_TRUE(d.btnTake->isEnabled());
            EXPECT_EQ(Count(u"LEITFADENPUNKT"_s), 0);

            if (held) {
                other.Release();
                ClickButton(d.btnTake);
                EXPECT_FALSE(d.btnTake->isEnabled());
                EXPECT_EQ(Scalar(u"select count(*) from LEITFADENPUNKT where AUSBILDUNG_OID = :P1"_s, Anna),
                    u"1"_s);
                Antwort = mrNo;
                ClickButton(d.btnCancel);
                return;
            }
            Antwort = mrNo; // the deleted training's mark is given up
            ChooseLookup(d.lcbAusbildung, u"Özdemir, Ben"_s);
            EXPECT_TRUE(d.lcbAusbildung->Text().startsWith(u"Özdemir, Ben"_s));
            ClickCheckOf(d.vstLeitfaden, row(d.vstLeitfaden, u"Bremsen"_s));
            ClickButton(d.btnTake);
            EXPECT_EQ(Count(u"LEITFADENPUNKT"_s), 1);
            ClickButton(d.btnCancel);
        });
        Exec(u"delete from LEITFADENPUNKT"_s);
    }
}
