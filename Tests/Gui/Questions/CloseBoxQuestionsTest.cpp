// The window's close box, Alt+F4 and Escape are "Abbruch" in every dialog that asks before it
// discards the user's input: the same question with the same default button, "Nein" keeps the
// dialog with the input, "Ja" closes it and stores nothing. A dialog that edits its object
// itself gives the object back on the close box as on "Abbruch".
#include "../Stammdaten/StammdatenTestSupport.h"
#include "QuestionDefaults.h"
#include "SaveFailures.h"

#include "Gui/Ersteinrichtung/frm_Ersteinrichtung.h"
#include "Gui/Leitfaden/frm_LeitfadenErledigt.h"
#include "Gui/Leitfaden/frm_LeitfadenVorlage.h"
#include "Gui/Leitfaden/frm_LeitfadenVorlageDesign.h"
#include "Gui/Leitfaden/frm_LeitfadenVorlageList.h"
#include "Gui/Stammdaten/frm_Fahrschueler.h"
#include "Gui/Stammdaten/frm_FahrschuelerList.h"
#include "Gui/Uebersicht/frm_UebersichtRechnungEx.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_LeitfadenBOM.h"
#include "Models/u_LeitfadenLayout.h"
#include "Models/u_MainBOM.h"
#include "Platform/Widgets/Forms.h"

#include <QTest>
#include <QTreeWidget>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

constexpr int KlasseB = 5;

// How the user asks the window to close.
enum class TCloseWay { CloseBox, AltF4, Escape };

const char *wayName(TCloseWay way)
{
    switch (way) {
    case TCloseWay::CloseBox:
        return "close box";
    case TCloseWay::AltF4:
        return "Alt+F4";
    case TCloseWay::Escape:
        return "Escape";
    }
    return "";
}

void requestClose(QDialog &dialog, TCloseWay way)
{
    switch (way) {
    case TCloseWay::CloseBox:
        // the window system's close request, as the window manager sends it for the close box
        ASSERT_TRUE(dialog.windowHandle());
        dialog.windowHandle()->close();
        break;
    case TCloseWay::AltF4:
        dialog.close();
        break;
    case TCloseWay::Escape:
        // the key goes to the window's focus widget, which hands it on
        ShowActive(&dialog);
        QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_Escape);
        break;
    }
}

class CloseBoxQuestions : public StammdatenFixture
{
protected:
    // A dialog opened with unsaved input: its question (empty: none), whether the input is
    // still there, and what is stored once it was discarded.
    struct TOpened
    {
        QString Question;
        std::function<bool()> InputKept;
    };
    using TOpen = std::function<TOpened(QDialog &)>;

    /// Runs open, which opens the dialog through act, makes its input and says what to check;
    /// then every way of closing is answered "Nein" (the dialog stays with its input) and the
    /// close box last is answered "Ja".
    void closeEveryWay(const std::function<void()> &act, const TOpen &open)
    {
        int shown = 0;
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            ++shown;
            ShowActive(&dialog);
            const TOpened opened = open(dialog);
            if (opened.Question.isEmpty()) {
                requestClose(dialog, TCloseWay::CloseBox);
                EXPECT_FALSE(dialog.isVisible());
                EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts(Messages).join(u'|').toStdString();
                return;
            }
            for (const TCloseWay way : { TCloseWay::CloseBox, TCloseWay::AltF4, TCloseWay::Escape }) {
                SCOPED_TRACE(wayName(way));
                const qsizetype before = Messages.Requests().size();
                Antwort = mrNo;
                requestClose(dialog, way);
                ASSERT_EQ(Messages.Requests().size(), before + 1) << Texts(Messages).join(u'|').toStdString();
                const MessageRequest &asked = Messages.Requests().last();
                EXPECT_TRUE(asked.Text.startsWith(opened.Question)) << asked.Text.toStdString();
                EXPECT_EQ(asked.DefaultButton, ExpectedDefaultButton(asked.Text));
                EXPECT_TRUE(dialog.isVisible());
                EXPECT_TRUE(opened.InputKept());
            }
            Antwort = mrYes;
            requestClose(dialog, TCloseWay::CloseBox);
            EXPECT_FALSE(dialog.isVisible());
        });
        act();
        EXPECT_EQ(shown, 1);
    }

    /// The default guide "Grundfahraufgaben" with the stage "Grundstufe" and its points
    /// "Anfahren" and "Bremsen", and Anna's training.
    void storeLeitfaden()
    {
        storeFahrschuleUndArt();
        store<TFahrlehrer>([](TFahrlehrer &f) {
            f.SetNachname(u"Müller"_s);
            f.SetVorname(u"Jo"_s);
            f.SetKlassen(1 << KlasseB);
        });
        const QString schueler = store<TFahrschueler>([](TFahrschueler &f) {
            f.SetVorname(u"Anna"_s);
            f.SetNachname(u"Äbele"_s);
        });
        Ausbildung = store<TAusbildung>([&](TAusbildung &a) {
            a.SetFahrschuleOID(Fahrschule);
            a.SetFahrschuelerOID(schueler);
            a.SetAusbildungsartOID(Art);
            a.SetKlassenBeantragt(1 << KlasseB);
        });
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
    QByteArray storedLayout()
    {
        TLeitfaden l;
        l.SetOIDAsString(Vorlage);
        l.ReadLayoutSource();
        return l.LayoutSourceBytes();
    }
    static QTreeWidgetItem *row(const QTreeWidget *tree, const QString &name)
    {
        const QList<QTreeWidgetItem *> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    QString Ausbildung, Vorlage;
    int Antwort = mrNo;
    TQuestionAnswers Messages { [this](const MessageRequest &r) {
        return r.Buttons.contains(Antwort) ? Antwort : r.Buttons.first();
    } };
};

} // namespace

// Guide progress with a mark not taken over.
TEST_F(CloseBoxQuestions, GuideProgressWithAnUnsavedMark)
{
    storeLeitfaden();
    TfrmMain main;
    main.UpdateActions();
    closeEveryWay([&] { main.ClickMenuItem(u"btnLeitfaden_Standard"_s); },
        [&](QDialog &dialog) -> TOpened {
            auto &d = dynamic_cast<TfrmLeitfadenErledigt &>(dialog);
            ChooseLookup(d.lcbAusbildung, u"Äbele, Anna"_s);
            ChooseLookup(d.lcbFahrlehrer, u"Müller, Jo"_s);
            QTreeWidgetItem *anfahren = row(d.vstLeitfaden, u"Anfahren"_s);
            EXPECT_NE(anfahren, nullptr);
            if (anfahren)
                ClickCheckOf(d.vstLeitfaden, anfahren);
            return { u"Es wurden Änderungen vorgenommen. Wollen Sie die Änderungen verwerfen?"_s, [&d] {
                        QTreeWidgetItem *r = row(d.vstLeitfaden, u"Anfahren"_s);
                        return r && r->checkState(0) == Qt::Checked && d.btnTake->isEnabled();
                    } };
        });
    EXPECT_EQ(Count(u"LEITFADENPUNKT"_s), 0);
}

// The template designer with a new stage.
TEST_F(CloseBoxQuestions, TemplateDesignerWithANewStage)
{
    storeLeitfaden();
    const QByteArray stored = storedLayout();
    openList<TfrmLeitfadenVorlageList>(u"btnLeitfaden_Vorlage"_s, [&](TfrmLeitfadenVorlageList &list) {
        ASSERT_EQ(list.vlvList->RowCount(), 1);
        list.vlvList->SetFocusedObject(list.vlvList->ObjectAt(0));
        list.ActionList->UpdateActions();
        closeEveryWay([&] { list.actEditVorlage->Execute(); },
            [&](QDialog &dialog) -> TOpened {
                auto &d = dynamic_cast<TfrmLeitfadenVorlageDesign &>(dialog);
                d.ActionList->UpdateActions();
                withDialog<TfrmLeitfadenVorlageDesignPunkt>([&] { d.actAddStufe->Execute(); },
                    [&](TfrmLeitfadenVorlageDesignPunkt &p) {
                        TypeInto(p.edtName, u"Aufbaustufe"_s);
                        p.btnOk->Click();
                    });
                EXPECT_NE(row(d.vstLeitfaden, u"Aufbaustufe"_s), nullptr);
                return { u"Es wurden Änderungen vorgenommen. Wollen Sie die Änderungen verwerfen?"_s,
                    [&d] { return row(d.vstLeitfaden, u"Aufbaustufe"_s) != nullptr; } };
            });
    });
    EXPECT_EQ(storedLayout(), stored);
}

// The first-run wizard after the school's page.
TEST_F(CloseBoxQuestions, FirstRunWizard)
{
    closeEveryWay(
        [] {
            TfrmErsteinrichtung wizard;
            EXPECT_NE(ShowModal(wizard), mrOk);
        },
        [](QDialog &dialog) -> TOpened {
            auto &wizard = dynamic_cast<TfrmErsteinrichtung &>(dialog);
            QTest::mouseClick(wizard.NextButton, Qt::LeftButton);
            const int seite = wizard.PageControl->ActivePageIndex();
            EXPECT_EQ(seite, 1);
            return { u"Wollen Sie die Ersteinrichtung der Lenzora wirklich abbrechen?"_s,
                [&wizard, seite] { return wizard.PageControl->ActivePageIndex() == seite; } };
        });
    EXPECT_EQ(Count(u"BENUTZER"_s), 0);
}

// A new invoice that was printed already.
TEST_F(CloseBoxQuestions, ANewInvoiceAlreadyPrinted)
{
    storeLeitfaden(); // for the training
    TAusbildung ausbildung;
    ausbildung.SetOIDAsString(Ausbildung);
    ausbildung.Read();
    TRechnung rechnung;
    rechnung.SetAusbildungOID(Ausbildung);
    rechnung.SetRechnungsnummer(u"R-2024-9"_s);
    rechnung.SetRechnungsdatum(EncodeDate(2024, 3, 20));
    rechnung.SetDruckdatum(EncodeDate(2024, 3, 20)); // as its print in the dialog leaves it
    bool gespeichert = false;
    closeEveryWay(
        [&] {
            EXPECT_FALSE(TfrmUebersichtRechnungEx::Execute(
                nullptr, &ausbildung, &rechnung, false, [&] { gespeichert = true; }));
        },
        [](QDialog &dialog) -> TOpened {
            return { u"Die neue Rechnung wurde schon ausgedruckt."_s,
                [&dialog] { return dialog.isVisible(); } };
        });
    EXPECT_FALSE(gespeichert);
    EXPECT_EQ(Count(u"RECHNUNG"_s), 0);
}

// The learner dialog edits the learner itself: the close box gives it back as "Abbruch" does.
TEST_F(CloseBoxQuestions, TheLearnerDialogGivesTheLearnerBack)
{
    const QString oid = store<TFahrschueler>([](TFahrschueler &f) {
        f.SetVorname(u"Jörg"_s);
        f.SetNachname(u"Weiß"_s);
    });
    openList<TfrmFahrschuelerList>(u"btnStammdaten_Fahrschueler"_s, [&](TfrmFahrschuelerList &list) {
        ASSERT_EQ(list.vlvList->RowCount(), 1);
        auto *schueler = qobject_cast<TFahrschueler *>(list.vlvList->ObjectAt(0));
        ASSERT_TRUE(schueler);
        list.vlvList->SetFocusedObject(schueler);
        list.ActionList->UpdateActions();
        closeEveryWay([&] { list.actEditItem->Execute(); },
            [](QDialog &dialog) -> TOpened {
                auto &d = dynamic_cast<TfrmFahrschueler &>(dialog);
                TypeInto(d.edtNachname, u"Schwarz"_s);
                LeaveEditor(d.edtNachname);
                return {};
            });
        EXPECT_EQ(schueler->Nachname(), u"Weiß"_s);
    });
    EXPECT_EQ(column(u"FAHRSCHUELER"_s, u"NACHNAME"_s, oid), u"Weiß"_s);
}
