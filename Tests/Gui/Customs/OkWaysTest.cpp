// OK given by the mouse, by Enter in the field and by the accelerator store the same thing in
// every dialog whose stored value the end of a field's entry decides: the accelerator clicks
// without moving the focus out of the field, yet the field's entry ends first, as when the
// mouse presses the button. Each case types into its field, leaves the focus there, gives OK
// one way and reads what was stored.
#include "../Uebersicht/UebersichtTestSupport.h"
#include "QuestionDefaults.h"

#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Einstellungen/fm_EnDBBackup.h"
#include "Gui/Einstellungen/frm_Einstellungen.h"
#include "Gui/Stammdaten/frm_Fahrschueler.h"
#include "Gui/Stammdaten/frm_FahrschuelerList.h"
#include "Gui/Termine/frm_Termin.h"
#include "Gui/Termine/frm_Termine.h"
#include "Gui/Uebersicht/fm_UebersichtKonto.h"
#include "Gui/Uebersicht/frm_UebersichtZusatzkosten.h"
#include "Gui/Verwaltung/frm_LkpPostleitzahl.h"
#include "Models/u_LkpPostleitzahlBOM.h"
#include "Models/u_TerminBOM.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/IniFile.h"
#include "Platform/Widgets/Forms.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace Qt::StringLiterals;

namespace {

class OkWays : public UebersichtFixture
{
protected:
    void TearDown() override
    {
        MainWindow.reset();
        UebersichtFixture::TearDown();
    }

    /// Runs act, which opens one dialog of class D; drive acts in it, shown and active.
    template <class D>
    void withDialog(const std::function<void()> &act, const std::function<void(D &)> &drive)
    {
        int shown = 0;
        ScopedModalPresenter presenter([&](QDialog &d) {
            ++shown;
            auto *dialog = qobject_cast<D *>(&d);
            ASSERT_TRUE(dialog) << d.metaObject()->className();
            ShowActive(dialog);
            drive(*dialog);
        });
        act();
        EXPECT_EQ(shown, 1);
    }
};

} // namespace

// Each case opens its dialog through the screen that opens it for the user, types into the
// field whose end of entry decides what is stored, gives OK one way (Enter only where OK is the
// default button) and reads what was stored.
TEST_F(OkWays, EveryWayOfOkStoresWhatTheMouseStores)
{
    // "-50" in the amount is a credit of 50: the end of the amount's entry switches "Kosten"
    // to "Gutschrift" before OK stores the amount.
    auto *liste = new TPreisliste;
    liste->PreisDaten().GrundbetragPreis().SetGrundbetrag(Euro(119));
    const QString ausbildungOID = BAusbildung(u"Zoë"_s, u"Öztürk"_s, Preisliste(liste));
    auto *konto = OpenPage<TfmUebersichtKonto>(ausbildungOID, u"Konto"_s);
    ASSERT_TRUE(konto);
    const auto zusatzkosten = [&](TOkWay way, const QString &text) {
        withDialog<TfrmUebersichtZusatzkosten>([&] { ASSERT_TRUE(konto->actAddZusatzkosten->Execute()); },
            [&](TfrmUebersichtZusatzkosten &d) {
                TypeWithFocus(d.cbbBuchtext, text);
                TypeWithFocus(d.edtBetrag, u"-50"_s);
                GiveOk(d, d.btnOk, way);
            });
    };

    // A begin typed after the end moves the end to it when the begin's entry ends.
    const TDateTime beginn = Today() + 7;
    const auto termin = [&](TOkWay way, const QString &betreff) {
        MainWindow->SideBarItemClick(3);
        auto *termine = qobject_cast<TfrmTermine *>(MainWindow->CurrentModule());
        ASSERT_TRUE(termine);
        withDialog<TfrmTermin>(
            [&] {
                termine->fmTermine->UpdateActions();
                termine->fmTermine->actAddListItem->Execute();
            },
            [&](TfrmTermin &d) {
                TypeWithFocus(d.edtBetreff, betreff);
                TypeWithFocus(d.edtBeginnDatum, DateToStr(beginn));
                GiveOk(d, d.btnOk, way);
            });
    };
    const QString beginnUndEnde
        = u"%1 00:00:00.0000|%1 00:00:00.0000"_s.arg(ToQDate(beginn).toString(u"yyyy-MM-dd"_s));

    // A number typed into a settings field is taken when its entry ends: only then does OK
    // find the page changed and write it.
    const auto einstellung = [&](TOkWay way, const QString &wert) {
        withDialog<TfrmEinstellungen>(
            [] { TfrmCustomDialog::ExecuteModal<TfrmEinstellungen>(nullptr, false); },
            [&](TfrmEinstellungen &d) {
                for (QTreeWidgetItemIterator it(d.vstNavBar); *it; ++it)
                    if ((*it)->text(0) == u"Verwaltung"_s)
                        d.vstNavBar->setCurrentItem(*it);
                d.ShowFocusedModule();
                auto *page = d.findChild<TfmEnDBBackupverwaltung *>();
                ASSERT_TRUE(page);
                TypeWithFocus(page->edtProtectedBackupDates, wert);
                GiveOk(d, d.btnOk, way);
            });
    };

    // A postcode the list does not hold is offered as a new entry, with the place it belongs
    // to, before the learner is stored; OK in "Eintrag Postleitzahl" adds it to the list.
    TLkpPostleitzahl wuerzburg;
    wuerzburg.SetPLZ(u"97070"_s);
    wuerzburg.SetOrt(u"Würzburg"_s);
    wuerzburg.Save();
    QStringList angeboten;
    // a postcode of its own for each round that shares no first digit with the others, so
    // that typing it opens no list of completions
    const auto neuePLZ = [](const QString &nummer) { return QString(5, QChar(u'1' + nummer.toInt() % 8)); };
    const auto schueler = [&](TOkWay way, const QString &nummer) {
        withDialog<TfrmFahrschuelerList>([&] { MainWindow->ClickMenuItem(u"btnStammdaten_Fahrschueler"_s); },
            [&](TfrmFahrschuelerList &list) {
                ScopedModalPresenter dialogs([&](QDialog &dialog) {
                    ShowActive(&dialog);
                    if (auto *eintrag = qobject_cast<TfrmLkpPostleitzahl *>(&dialog)) {
                        angeboten << eintrag->edtPLZ->Text() + u' ' + eintrag->edtOrt->Text();
                        TypeInto(eintrag->edtOrt, u"Ochsenfurt"_s);
                        ClickButton(eintrag->btnOk);
                        return;
                    }
                    auto *d = qobject_cast<TfrmFahrschueler *>(&dialog);
                    ASSERT_TRUE(d) << dialog.metaObject()->className();
                    TypeWithFocus(d->edtNachname, u"Neu"_s + nummer);
                    TypeWithFocus(d->edtPLZ, neuePLZ(nummer));
                    GiveOk(*d, d->btnOk, way);
                });
                list.ActionList->UpdateActions();
                list.actAddItem->Execute();
                EXPECT_EQ(dialogs.Count(), 2);
            });
    };

    const struct
    {
        const char *Name;
        QList<TOkWay> Ways;
        std::function<void(TOkWay, const QString &input)> Give;
        std::function<QString(const QString &input)> Stored;
        std::function<QString(const QString &input)> Expected;
    } cases[] = {
        { "extra cost", { TOkWay::Mouse, TOkWay::Enter, TOkWay::Accelerator }, zusatzkosten,
            [this](const QString &text) {
                return Scalar(u"select BETRAG from KOSTENPOSTEN where BUCHTEXT = :P1"_s, text);
            },
            [](const QString &) { return u"-50.0000"_s; } },
        { "appointment", { TOkWay::Mouse, TOkWay::Enter, TOkWay::Accelerator }, termin,
            [this](const QString &betreff) {
                return Scalar(
                    u"select BEGINN_DATUM || '|' || ENDE_DATUM from TERMIN where BETREFF = :P1"_s, betreff);
            },
            [&](const QString &) { return beginnUndEnde; } },
        { "learner", { TOkWay::Mouse, TOkWay::Enter, TOkWay::Accelerator }, schueler,
            [&](const QString &nummer) {
                return Scalar(u"select PLZ || ' ' || ORT from FAHRSCHUELER where NACHNAME = :P1"_s,
                           u"Neu"_s + nummer)
                    + u" / "_s
                    + Scalar(u"select ORT from LKP_POSTLEITZAHL where PLZ = :P1"_s, neuePLZ(nummer));
            },
            [&](const QString &nummer) { return neuePLZ(nummer) + u" Ochsenfurt / Ochsenfurt"_s; } },
        // OK is not the settings dialog's default button: Enter gives no OK there
        { "setting", { TOkWay::Mouse, TOkWay::Accelerator }, einstellung,
            [](const QString &) {
                return TIniFile(GetOptions().FileName())
                    .ReadString(u"DatenBackup.Verwaltung"_s, u"NumberOfProtectedBackupDates"_s, {});
            },
            [](const QString &wert) { return wert; } },
    };
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    int round = 10;
    for (const auto &c : cases)
        for (const TOkWay way : c.Ways) {
            SCOPED_TRACE(std::string(c.Name) + " by " + OkWayName(way));
            // a text of its own for each round: a subject, a booking text, a number of days
            const QString input = QString::number(++round);
            c.Give(way, input);
            EXPECT_EQ(c.Stored(input), c.Expected(input));
        }
    EXPECT_EQ(Texts(messages), QStringList());
    EXPECT_EQ(angeboten, (QStringList { u"22222 "_s, u"33333 "_s, u"44444 "_s }));
}
