// OK given by the mouse, by Enter in the field and by the accelerator store the same thing in
// every dialog whose stored value the end of a field's entry decides: the accelerator clicks
// without moving the focus out of the field, yet the field's entry ends first, as when the
// mouse presses the button. Each case types into its field, leaves the focus there, gives OK
// one way and reads what was stored. A field that refuses what was typed stops the button,
// however it is given, and giving the dialog up is silent and stores nothing.
#include "../Uebersicht/UebersichtTestSupport.h"
#include "QuestionDefaults.h"
#include "ReportTestSupport.h"
#include "ReportsTestSupport.h"

#include "Gui/Berichte/frm_DruckAusbildungsnachweis.h"
#include "Gui/Berichte/frm_DruckBestaetigung.h"
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Einstellungen/fm_EnDBBackup.h"
#include "Gui/Einstellungen/frm_Einstellungen.h"
#include "Gui/Stammdaten/frm_Ausbildung.h"
#include "Gui/Stammdaten/frm_Fahrlehrer.h"
#include "Gui/Stammdaten/frm_FahrlehrerList.h"
#include "Gui/Stammdaten/frm_Fahrschueler.h"
#include "Gui/Stammdaten/frm_FahrschuelerList.h"
#include "Gui/Termine/frm_Aufgabe.h"
#include "Gui/Termine/frm_Aufgaben.h"
#include "Gui/Termine/frm_Termin.h"
#include "Gui/Termine/frm_Termine.h"
#include "Gui/Uebersicht/fm_UebersichtDaten.h"
#include "Gui/Uebersicht/fm_UebersichtKonto.h"
#include "Gui/Uebersicht/fm_UebersichtPraxis.h"
#include "Gui/Uebersicht/fm_UebersichtPruefung.h"
#include "Gui/Uebersicht/frm_SplitPraxisfahrstunde.h"
#include "Gui/Uebersicht/frm_UebersichtFahrstunde.h"
#include "Gui/Uebersicht/frm_UebersichtPruefungstermin.h"
#include "Gui/Uebersicht/frm_UebersichtRechnungEx.h"
#include "Gui/Uebersicht/frm_UebersichtRechnungList.h"
#include "Gui/Uebersicht/frm_UebersichtZusatzkosten.h"
#include "Gui/Uebersicht/u_PostenManager.h"
#include "Gui/Verwaltung/Preisliste/frm_PreisManager.h"
#include "Gui/Verwaltung/Preisliste/frm_PreislisteList.h"
#include "Gui/Verwaltung/frm_LkpPostleitzahl.h"
#include "Models/u_FahrprueferBOM.h"
#include "Models/u_LkpPostleitzahlBOM.h"
#include "Models/u_TerminBOM.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/IniFile.h"
#include "Platform/Widgets/ActionList.h"
#include "Platform/Widgets/Forms.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <memory>
#include <optional>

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

namespace {

// A window with one field and a button that acts on what the fields took, as a print button.
class TActingDialog : public TfrmCustomDialog
{
public:
    TActingDialog()
        : btnAct(AddStripButton(
            u"btnAct"_s, u"&Vorschau"_s, [this] { ++Acted; }, true))
        , tbActions(new QToolBar(ClientArea()))
        , btnMenu(new TcxButton(u"Drucken"_s, ClientArea()))
    {
        btnCancel->setText(u"&Abbruch"_s);
        new QVBoxLayout(ClientArea());
        // an action of the window's toolbar and a button's menu arrow, which take no focus
        actAct = ActionList->Add(u"Liste drucken"_s, {}, -1, [this] { ++Acted; }, {});
        actAct->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
        actAct->setShortcutContext(Qt::WindowShortcut);
        addAction(actAct);
        tbActions->addAction(actAct);
        ClientArea()->layout()->addWidget(tbActions);
        auto *menu = new QMenu(btnMenu);
        menu->addAction(u"Drucken"_s);
        btnMenu->SetKind(cxbkDropDownButton);
        btnMenu->SetDropDownMenu(menu);
        btnMenu->setFocusPolicy(Qt::NoFocus);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            ++Acted;
            QTimer::singleShot(0, menu, &QMenu::close);
        });
        ClientArea()->layout()->addWidget(btnMenu);
    }
    template <class E> E *Add(E *edit)
    {
        ClientArea()->layout()->addWidget(edit);
        return edit;
    }
    TcxButton *btnAct;
    QToolBar *tbActions;
    TcxButton *btnMenu;
    TAction *actAct = nullptr;
    int Acted = 0;
    TTestKunde Kunde;
};

/// An editor kind, a text of it that makes no value, the editor's message, the text it shows
/// after the refusal and a valid text.
struct TRefusingEditor
{
    const char *Name;
    std::function<TcxCustomEdit *(TActingDialog &)> Make;
    QString Impossible, Message, ShownAfter, Valid;
};

std::vector<TRefusingEditor> refusingEditors()
{
    const QString heute = DateToStr(Today());
    return {
        { "date", [](TActingDialog &d) { return d.Add(new TcxDateEdit); }, u"31.02.2024"_s, InvalidDateText(),
            QString(), u"29.02.2024"_s },
        { "date that becomes today",
            [](TActingDialog &d) {
                auto *edit = d.Add(new TcxDateEdit);
                edit->DateOnError = deToday;
                return edit;
            },
            u"31.02.2024"_s,
            u"\"31.02.2024\" ist kein gültiges Datum und wurde durch das heutige Datum (%1) ersetzt."_s.arg(
                heute),
            heute, u"29.02.2024"_s },
        { "amount", [](TActingDialog &d) { return d.Add(new TcxCurrencyEdit); }, u"9999999999999999"_s,
            NumericConvertErrorText(), u"9999999999999999"_s, u"12,50"_s },
        { "number", [](TActingDialog &d) { return d.Add(new TcxCalcEdit); }, u"-"_s,
            NumericConvertErrorText(), u"-"_s, u"1,5"_s },
        { "whole number",
            [](TActingDialog &d) {
                auto *edit = d.Add(new TcxSpinEdit);
                edit->SetRange(0, 900);
                edit->SetEditValue(90);
                return edit;
            },
            QString(), NumericConvertErrorText(), u"90"_s, u"45"_s },
        { "whole number the form's check refuses",
            [](TActingDialog &d) {
                auto *edit = d.Add(new TcxSpinEdit);
                edit->SetRange(0, 900);
                edit->SetEditValue(90);
                edit->OnCheckValue = [](double v) { return v > 60 ? u"Höchstens 60 Min."_s : QString(); };
                return edit;
            },
            u"70"_s, u"Höchstens 60 Min."_s, u"90"_s, u"45"_s },
        { "masked text",
            [](TActingDialog &d) {
                auto *edit = d.Add(new TcxMaskEdit);
                edit->SetEditMask(u"00000"_s);
                return edit;
            },
            u"123"_s, InvalidInputText(), u"123"_s, u"97070"_s },
        { "number emptied that its property cannot hold",
            [](TActingDialog &d) {
                auto *edit = d.Add(new TcxTIMaskEdit);
                edit->SetMaskKind(emkRegExpr);
                edit->SetEditMask(u"\\d{1,8}"_s);
                edit->SetFieldCaption(u"Belegnummer"_s);
                d.Kunde.SetAnzahl(7);
                edit->DataBinding()->Bind(&d.Kunde, u"Anzahl"_s);
                return edit;
            },
            QString(), u"Das Eingabefeld \"Belegnummer\" darf nicht leer sein."_s, QString(), u"42"_s },
        { "list of fixed entries",
            [](TActingDialog &d) {
                auto *edit = d.Add(new TcxComboBox);
                edit->SetItems({ u"Herr"_s, u"Frau"_s });
                edit->SetDropDownListStyle(lsEditFixedList);
                return edit;
            },
            u"Dr."_s, InvalidInputText(), u"Dr."_s, u"Frau"_s },
    };
}

} // namespace

// Every editor kind that can hold a text making no value of its kind refuses it when the focus
// leaves for the button, and the button does not act, however it is given: the field's message,
// the focus back in the field; a valid text then lets the button act. Giving the window up says
// nothing. (A time editor takes no key that would make no time and completes a short entry, so it
// has nothing to refuse.)
TEST(OkWaysEditors, EveryEditorKindThatRefusesItsTextStopsTheButton)
{
    const std::vector<TRefusingEditor> cases = refusingEditors();
    // the user's ways, and none: Click() from the program
    const std::optional<TOkWay> ways[] = { TOkWay::Mouse, TOkWay::Enter, TOkWay::Accelerator, std::nullopt };
    for (const auto &c : cases)
        for (const std::optional<TOkWay> &way : ways) {
            SCOPED_TRACE(std::string(c.Name) + " by " + (way ? OkWayName(*way) : "Click()"));
            TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
            TActingDialog d;
            TcxCustomEdit *field = c.Make(d);
            ShowActive(&d);
            const auto act = [&] {
                if (way)
                    PressWay(d, d.btnAct, *way);
                else
                    d.btnAct->Click();
            };
            TypeWithFocus(field, c.Impossible);
            act();
            EXPECT_EQ(d.Acted, 0);
            EXPECT_EQ(Texts(messages), QStringList { c.Message });
            EXPECT_TRUE(d.isVisible());
            EXPECT_TRUE(field->isAncestorOf(QApplication::focusWidget())) << "the focus is not in the field";
            EXPECT_EQ(field->Text(), c.ShownAfter);
            TypeWithFocus(field, c.Valid);
            act();
            EXPECT_EQ(d.Acted, 1);
            EXPECT_EQ(Texts(messages), QStringList { c.Message });
        }
    for (const auto &c : cases)
        for (const TCancelWay way : { TCancelWay::Escape, TCancelWay::CloseBox, TCancelWay::Mouse }) {
            SCOPED_TRACE(std::string(c.Name) + ", given up by " + CancelWayName(way));
            TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
            TActingDialog d;
            TcxCustomEdit *field = c.Make(d);
            ShowActive(&d);
            TypeWithFocus(field, c.Impossible);
            GiveUp(d, d.btnCancel, way);
            EXPECT_EQ(d.Acted, 0);
            EXPECT_EQ(Texts(messages), QStringList());
        }
}

// An action that takes no focus from the field reads the fields as a button does: a toolbar
// button clicked, the action's shortcut typed in the field and the arrow of a drop-down button
// clicked each end the field's entry first, and a field that refuses its text stops them with
// its message, the focus left in it; a valid text then lets them act.
TEST(OkWaysEditors, EveryEditorKindThatRefusesItsTextStopsActionsThatTakeNoFocus)
{
    const struct
    {
        const char *Name;
        std::function<void(TActingDialog &)> Give;
    } ways[] = {
        { "the toolbar's button",
            [](TActingDialog &d) {
                QTest::mouseClick(d.tbActions->widgetForAction(d.actAct), Qt::LeftButton);
            } },
        { "the shortcut",
            [](TActingDialog &d) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
            } },
        { "the menu arrow",
            [](TActingDialog &d) { QTest::mouseClick(d.btnMenu->ArrowButton(), Qt::LeftButton); } },
    };
    for (const TRefusingEditor &c : refusingEditors())
        for (const auto &way : ways) {
            SCOPED_TRACE(std::string(c.Name) + " by " + way.Name);
            TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
            TActingDialog d;
            TcxCustomEdit *field = c.Make(d);
            ShowActive(&d);
            d.ActionList->UpdateActions();
            TypeWithFocus(field, c.Impossible);
            way.Give(d);
            EXPECT_EQ(d.Acted, 0);
            EXPECT_EQ(Texts(messages), QStringList { c.Message });
            EXPECT_TRUE(field->isAncestorOf(QApplication::focusWidget())) << "the focus is not in the field";
            EXPECT_EQ(field->Text(), c.ShownAfter);
            TypeWithFocus(field, c.Valid);
            way.Give(d);
            EXPECT_TRUE(QTest::qWaitFor([&] { return d.Acted == 1; }));
            EXPECT_EQ(Texts(messages), QStringList { c.Message });
        }
}

namespace {

// A dialog with a field that may refuse what is typed, as the user reaches it.
struct TRefusingField
{
    /// The ways of giving the button: Enter only where it is the default button.
    QList<TOkWay> Ways;
    /// Opens the dialog through the screen that opens it for the user; drive acts in it.
    std::function<void(const std::function<void(QDialog &)> &drive)> Open;
    /// Makes the dialog's other input, then types text into the field, whose focus it keeps;
    /// the field.
    std::function<TcxCustomEdit *(QDialog &, const QString &text)> Fill;
    /// The button that acts on the fields, and the one that gives up.
    std::function<QAbstractButton *(QDialog &)> Act;
    std::function<QAbstractButton *(QDialog &)> Cancel;
    /// A text the field refuses, and the field's message.
    QString Impossible;
    QString Message;
    /// A valid text of round n, and how it shows in what was stored.
    std::function<QString(int n)> Valid;
    std::function<QString(int n)> Shown;
    /// What is stored (or was printed) now.
    std::function<QString()> Stored;
    /// The dialog stays open after its button acted (the print dialogs).
    bool StaysOpen = false;
};

class OkWaysRefused;

struct TRefusalCase
{
    const char *Name;
    TRefusingField (OkWaysRefused::*Make)();
};

class OkWaysRefused : public OkWays, public ::testing::WithParamInterface<TRefusalCase>
{
public:
    TRefusingField Exam();
    TRefusingField Instructor();
    TRefusingField AppointmentEnd();
    TRefusingField Task();
    TRefusingField Training();
    TRefusingField LessonDate();
    TRefusingField LessonLength();
    TRefusingField SplitDuration();
    TRefusingField Invoice();
    TRefusingField PriceListDivisor();
    TRefusingField TrainingRecordPrint();
    TRefusingField ConfirmationPrint();

protected:
    void SetUp() override
    {
        OkWays::SetUp();
        Report.SetPictureFolders({});
    }

    TfrmMain &mainWindow()
    {
        if (!MainWindow) {
            LoginAs(nullptr);
            MainWindow = std::make_unique<TfrmMain>();
        }
        return *MainWindow;
    }
    /// Runs act, which opens the dialog; drive acts in it, shown and active.
    static void through(const std::function<void()> &act, const std::function<void(QDialog &)> &drive)
    {
        int shown = 0;
        ScopedModalPresenter presenter([&](QDialog &d) {
            ++shown;
            ShowActive(&d);
            drive(d);
        });
        act();
        EXPECT_EQ(shown, 1);
    }
    /// The number of rows of table (where the condition holds) and the values of column.
    QString rows(
        const QString &table, const QString &column, const QString &where = {}, const QString &param = {})
    {
        const QString condition = where.isEmpty() ? QString() : u" where "_s + where;
        return Scalar(u"select count(*) || '|' || coalesce(list(%1, ','), '') from %2%3"_s.arg(
                          column, table, condition),
            param.isEmpty() ? QVariantList() : QVariantList { param });
    }
    /// The number of previews and the text of the last one.
    QString printed() const
    {
        return QString::number(Services->Shown.size()) + u'|'
            + (Services->Shown.isEmpty() ? QString() : PdfText(PdfOf(Services->Shown.last().Report)));
    }
    static QString date(int day, int month, int year)
    {
        return u"%1.%2.%3"_s.arg(day, 2, 10, QChar(u'0')).arg(month, 2, 10, QChar(u'0')).arg(year);
    }
    static QString asStored(int day, int month, int year)
    {
        return u"%3-%2-%1"_s.arg(day, 2, 10, QChar(u'0')).arg(month, 2, 10, QChar(u'0')).arg(year);
    }
    template <class D> static D &as(QDialog &d) { return *qobject_cast<D *>(&d); }
    /// What a date field tells when typed, which is no date, became today.
    static QString becameToday(const QString &typed, const QString &field)
    {
        return u"\"%1\" im Feld \"%2\" ist kein gültiges Datum und wurde durch das heutige Datum (%3) ersetzt."_s
            .arg(typed, field, DateToStr(Today()));
    }
    /// A case of a dialog with the buttons "btnOk" and "btnCancel" and a field that refuses
    /// impossible with message.
    static TRefusingField refusing(const QString &impossible, const QString &message)
    {
        TRefusingField c;
        c.Ways = { TOkWay::Mouse, TOkWay::Enter, TOkWay::Accelerator };
        c.Act = [](QDialog &d) { return d.findChild<QAbstractButton *>(u"btnOk"_s); };
        c.Cancel = [](QDialog &d) { return d.findChild<QAbstractButton *>(u"btnCancel"_s); };
        c.Impossible = impossible;
        c.Message = message;
        return c;
    }
    /// The same with a date field; the valid dates are the days after firstDay of the month.
    static TRefusingField dateField(const QString &impossible, int firstDay, int month, int year)
    {
        TRefusingField c = refusing(impossible, InvalidDateText());
        c.Valid = [=](int n) { return date(firstDay + n, month, year); };
        c.Shown = [=](int n) { return asStored(firstDay + n, month, year); };
        return c;
    }
    /// Opens the list of class L through act, then the dialog through the list's action.
    template <class L>
    static void inList(const std::function<void()> &act, const std::function<void(L &)> &open,
        const std::function<void(QDialog &)> &drive)
    {
        through(act, [&](QDialog &d) {
            auto &list = as<L>(d);
            list.ActionList->UpdateActions();
            through([&] { open(list); }, drive);
        });
    }
    /// Chooses the side bar's module M and adds an entry to its list frame.
    template <class M>
    void inModule(int tag, TfmCustomListFrame *M::*frame, const std::function<void(QDialog &)> &drive)
    {
        mainWindow().SideBarItemClick(tag);
        auto *module = qobject_cast<M *>(mainWindow().CurrentModule());
        ASSERT_TRUE(module);
        TfmCustomListFrame *list = module->*frame;
        through(
            [list] {
                list->UpdateActions();
                list->actAddListItem->Execute();
            },
            drive);
    }

    TScopedReportServices Services;
    TdmReportData ReportData;
    TdmReport Report { &ReportData };
};

bool hasFocus(const TcxCustomEdit *field)
{
    const QWidget *focused = QApplication::focusWidget();
    return focused && (focused == field || field->isAncestorOf(focused));
}

} // namespace

// A text its field refuses stops the button that acts on the fields, whether given by the mouse,
// Enter or the accelerator: the field's message, the dialog open with the focus in the field and
// nothing stored or printed; the valid text typed then is stored by the same way. Giving the
// dialog up with the refused text in the field says nothing and stores nothing.
TEST_P(OkWaysRefused, ARefusedEntryStopsTheButtonAndGivingUpIsSilent)
{
    const TRefusingField c = (this->*GetParam().Make)();
    TQuestionAnswers messages(
        [](const MessageRequest &r) { return r.Buttons.contains(mrYes) ? mrYes : mrOk; });
    const auto told = [&](qsizetype from) {
        QStringList texts;
        for (qsizetype i = from; i < messages.Requests().size(); ++i)
            if (messages.Requests()[i].Buttons.size() < 2) // questions before discarding are no refusal
                texts << messages.Requests()[i].Text;
        return texts;
    };
    int round = 0;
    for (const TOkWay way : c.Ways) {
        SCOPED_TRACE(std::string("by ") + OkWayName(way));
        const QString before = c.Stored();
        const qsizetype from = messages.Requests().size();
        const int n = ++round;
        c.Open([&](QDialog &d) {
            TcxCustomEdit *field = c.Fill(d, c.Impossible);
            PressWay(d, c.Act(d), way);
            EXPECT_TRUE(d.isVisible()) << "the dialog closed";
            EXPECT_TRUE(hasFocus(field)) << "the focus is not in the field";
            EXPECT_EQ(told(from), QStringList { c.Message });
            EXPECT_EQ(c.Stored(), before);
            TypeWithFocus(field, c.Valid(n));
            if (c.StaysOpen)
                PressWay(d, c.Act(d), way);
            else
                GiveOk(d, c.Act(d), way);
        });
        EXPECT_EQ(told(from), QStringList { c.Message });
        const QString after = c.Stored();
        EXPECT_NE(after, before);
        EXPECT_TRUE(after.contains(c.Shown(n))) << after.toStdString();
    }
    for (const TCancelWay way : { TCancelWay::Escape, TCancelWay::CloseBox, TCancelWay::Mouse }) {
        SCOPED_TRACE(std::string("given up by ") + CancelWayName(way));
        const QString before = c.Stored();
        const qsizetype from = messages.Requests().size();
        c.Open([&](QDialog &d) {
            c.Fill(d, c.Impossible);
            GiveUp(d, c.Cancel(d), way);
        });
        EXPECT_EQ(told(from), QStringList());
        EXPECT_EQ(c.Stored(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, OkWaysRefused,
    ::testing::Values(TRefusalCase { "Exam", &OkWaysRefused::Exam },
        TRefusalCase { "Instructor", &OkWaysRefused::Instructor },
        TRefusalCase { "AppointmentEnd", &OkWaysRefused::AppointmentEnd },
        TRefusalCase { "Task", &OkWaysRefused::Task }, TRefusalCase { "Training", &OkWaysRefused::Training },
        TRefusalCase { "LessonDate", &OkWaysRefused::LessonDate },
        TRefusalCase { "LessonLength", &OkWaysRefused::LessonLength },
        TRefusalCase { "SplitDuration", &OkWaysRefused::SplitDuration },
        TRefusalCase { "Invoice", &OkWaysRefused::Invoice },
        TRefusalCase { "PriceListDivisor", &OkWaysRefused::PriceListDivisor },
        TRefusalCase { "TrainingRecordPrint", &OkWaysRefused::TrainingRecordPrint },
        TRefusalCase { "ConfirmationPrint", &OkWaysRefused::ConfirmationPrint }),
    [](const ::testing::TestParamInfo<TRefusalCase> &info) { return std::string(info.param.Name); });

namespace {

TRefusingField OkWaysRefused::Exam()
{
    // a new exam of a training whose price list has an exam fee: the fee item comes with it
    auto *liste = new TPreisliste;
    TPruefungPreis &b = *liste->PreisDaten().PruefungPreise().FindByKlasse(fskB);
    b.SetPraxispruefung(Euro(150));
    b.SetPraxispruefungMwStSatz(19);
    const QString oid = BAusbildung(u"Liam"_s, u"O'Brien"_s, Preisliste(liste));
    auto *page = OpenPage<TfmUebersichtPruefung>(oid, u"Prüfung"_s);
    EXPECT_TRUE(page);
    TRefusingField c = dateField(u"30.02.2027"_s, 10, 4, 2027);
    c.Open = [page](const auto &drive) {
        through([page] { page->ListFrame->actAddListItem->Execute(); }, drive);
    };
    c.Fill = [](QDialog &d, const QString &text) {
        auto &dlg = as<TfrmUebersichtPruefungstermin>(d);
        Pick(dlg.lcbPruefart, u"praktisch"_s);
        Pick(dlg.lcbErgebnis, u"nicht bestanden"_s); // no exam stands in the way of the next
        TypeWithFocus(dlg.edtDatum, text);
        return dlg.edtDatum;
    };
    c.Stored = [this, oid] {
        return rows(u"PRUEFUNGSTERMIN"_s, u"DATUM"_s, u"AUSBILDUNG_OID = :P1"_s, oid) + u" / "_s
            + rows(u"KOSTENPOSTEN"_s, u"BETRAG"_s, u"AUSBILDUNG_OID = :P1"_s, oid);
    };
    return c;
}

TRefusingField OkWaysRefused::Instructor()
{
    TRefusingField c = dateField(u"31.02.2000"_s, 10, 1, 2000);
    c.Open = [this](const auto &drive) {
        inList<TfrmFahrlehrerList>([this] { mainWindow().ClickMenuItem(u"btnStammdaten_Fahrlehrer"_s); },
            [](TfrmFahrlehrerList &list) { list.actAddItem->Execute(); }, drive);
    };
    c.Fill = [](QDialog &d, const QString &text) {
        auto &dlg = as<TfrmFahrlehrer>(d);
        TypeWithFocus(dlg.edtNachname, u"Lenz"_s);
        for (int i = 0; i < dlg.ccbKlassen->ItemCount(); ++i)
            if (dlg.ccbKlassen->ItemTag(i).toInt() == fskB)
                dlg.ccbKlassen->SetItemChecked(i, true);
        auto *geburtsdatum = dlg.findChild<TcxTIDateEdit *>(u"edtGeburtsdatum"_s);
        TypeWithFocus(geburtsdatum, text);
        return geburtsdatum;
    };
    c.Stored = [this] { return rows(u"FAHRLEHRER"_s, u"GEBURTSDATUM"_s); };
    return c;
}

TRefusingField OkWaysRefused::AppointmentEnd()
{
    TRefusingField c = dateField(u"31.02.2025"_s, 10, 4, 2024);
    c.Open = [this](const auto &drive) { inModule<TfrmTermine>(3, &TfrmTermine::fmTermine, drive); };
    c.Fill = [](QDialog &d, const QString &text) {
        auto &dlg = as<TfrmTermin>(d);
        TypeWithFocus(dlg.edtBetreff, u"Elternabend"_s);
        TypeWithFocus(dlg.edtEndeDatum, text);
        return dlg.edtEndeDatum;
    };
    c.Stored = [this] { return rows(u"TERMIN"_s, u"ENDE_DATUM"_s); };
    return c;
}

TRefusingField OkWaysRefused::Task()
{
    TRefusingField c = dateField(u"31.02.2025"_s, 10, 4, 2024);
    c.Open = [this](const auto &drive) { inModule<TfrmAufgaben>(4, &TfrmAufgaben::fmAufgaben, drive); };
    c.Fill = [](QDialog &d, const QString &text) {
        auto &dlg = as<TfrmAufgabe>(d);
        TypeWithFocus(dlg.edtBetreff, u"Fahrzeug zum TÜV"_s);
        TypeWithFocus(dlg.edtFaelligkeitAm, text);
        return dlg.edtFaelligkeitAm;
    };
    c.Stored = [this] { return rows(u"AUFGABE"_s, u"FAELLIGKEIT_AM"_s); };
    return c;
}

TRefusingField OkWaysRefused::Training()
{
    const QString oid = BAusbildung(u"Zoë"_s, u"Öztürk"_s, Preisliste(new TPreisliste));
    Exec(u"update AUSBILDUNG set FAHRSCHULE_OID = :P1"_s, { Fahrschule(u"Mitte"_s) });
    auto *page = OpenPage<TfmUebersichtDaten>(oid, u"Allgemeine Daten"_s);
    EXPECT_TRUE(page);
    TRefusingField c = dateField(u"30.02.2024"_s, 0, 3, 2024);
    c.Open = [page](const auto &drive) { through([page] { page->btnAusbildung->Click(); }, drive); };
    c.Fill = [](QDialog &d, const QString &text) {
        auto &dlg = as<TfrmAusbildung>(d);
        TypeWithFocus(dlg.edtAnmeldedatum, text);
        return dlg.edtAnmeldedatum;
    };
    c.Stored = [this, oid] { return rows(u"AUSBILDUNG"_s, u"ANMELDEDATUM"_s, u"OID = :P1"_s, oid); };
    return c;
}

TRefusingField OkWaysRefused::LessonDate()
{
    BFahrzeug();
    BFahrlehrer();
    auto *liste = new TPreisliste;
    liste->PreisDaten().FahrstundePreise().FindByKlasse(fskB)->SetUebungsfahrt(Euro(60));
    const QString oid = BAusbildung(u"Liam"_s, u"O'Brien"_s, Preisliste(liste));
    auto *page = OpenPage<TfmUebersichtPraxis>(oid, u"Praxis"_s);
    EXPECT_TRUE(page);
    // a date that is none becomes today here, which takes the place of the entry: the user is told
    TRefusingField c = dateField(u"30.02.2024"_s, 10, 4, 2024);
    c.Message = becameToday(c.Impossible, u"Datum"_s);
    c.Open = [page](const auto &drive) {
        through([page] { page->ListFrame->actAddListItem->Execute(); }, drive);
    };
    c.Fill = [](QDialog &d, const QString &text) {
        auto &dlg = as<TfrmUebersichtFahrstunde>(d);
        Pick(dlg.lcbFahrzeug, u"Golf"_s);
        Pick(dlg.lcbFahrlehrer, u"Lenz"_s);
        TypeWithFocus(dlg.edtStart, u"14:00"_s);
        TypeWithFocus(dlg.dedDatum, text);
        return dlg.dedDatum;
    };
    c.Stored = [this] {
        return rows(u"PRAXISFAHRSTUNDE"_s, u"DATUM || ' ' || DAUER"_s) + u" / "_s
            + rows(u"KOSTENPOSTEN"_s, u"BETRAG"_s);
    };
    return c;
}

TRefusingField OkWaysRefused::LessonLength()
{
    TRefusingField c = LessonDate();
    const auto fill = c.Fill;
    // each lesson of the day at an hour of its own: a learner's lessons never overlap
    c.Fill = [fill, hour = std::make_shared<int>(7)](QDialog &d, const QString &text) {
        auto &dlg = as<TfrmUebersichtFahrstunde>(d);
        fill(d, u"15.03.2024"_s);
        TypeWithFocus(dlg.edtStart, u"%1:00"_s.arg(++*hour, 2, 10, QLatin1Char('0')));
        TypeWithFocus(dlg.speDauer, text);
        return dlg.speDauer;
    };
    // an emptied length makes no number
    c.Impossible = QString();
    c.Message = NumericConvertErrorText();
    c.Valid = [](int n) { return QString::number(40 + n); };
    c.Shown = [](int n) { return u" %1"_s.arg(40 + n); };
    return c;
}

TRefusingField OkWaysRefused::SplitDuration()
{
    const QString fahrzeug = BFahrzeug();
    const QString fahrlehrer = BFahrlehrer();
    auto *liste = new TPreisliste;
    liste->PreisDaten().FahrstundePreise().FindByKlasse(fskB)->SetUebungsfahrt(Euro(60));
    const QString oid = BAusbildung(u"Liam"_s, u"O'Brien"_s, Preisliste(liste));
    auto *page = OpenPage<TfmUebersichtPraxis>(oid, u"Praxis"_s);
    EXPECT_TRUE(page);
    // parts of 20, 40 and 30 minutes; 70 in the first would leave the second at -10
    TRefusingField c = refusing(u"70"_s,
        u"Teil 1: 70 Min. sind zu lang. Die Fahrstunde dauert 90 Min., dieser "
        u"Teil darf höchstens 60 Min. dauern."_s);
    c.Act = [](QDialog &d) { return as<TfrmSplitPraxisfahrstunde>(d).btnTakeAll; };
    // each round's lesson on a day of its own: a learner's lessons never overlap
    c.Open = [this, page, oid, fahrzeug, fahrlehrer, tag = std::make_shared<int>(0)](const auto &drive) {
        TAusbildung *a = GelesenAusbildung(oid);
        ASSERT_TRUE(a);
        const QString lesson
            = BFahrstundeMitPosten(*a, fahrlehrer, fahrzeug, EncodeDate(2024, 3, ++*tag)); // 90 minutes
        page->ListFrame->vlvList->Refresh();
        page->ListFrame->vlvList->SelectByOID(lesson, true);
        page->ListFrame->UpdateActions();
        through([page] { page->actSplitFahrstunde->Execute(); }, drive);
    };
    c.Fill = [](QDialog &d, const QString &text) {
        auto &dlg = as<TfrmSplitPraxisfahrstunde>(d);
        TSplitManager &m = dlg.SplitManager();
        ClickButton(dlg.btnAddNextRow);
        ClickButton(dlg.btnAddNextRow);
        SpinTo(m.Rows(0).speDauer, 30);
        SpinTo(m.Rows(1).speDauer, 30);
        SpinTo(m.Rows(0).speDauer, 20);
        Pick(m.Rows(1).lcbFahrtart, u"Überland"_s);
        Pick(m.Rows(2).lcbFahrtart, u"Autobahn"_s);
        TypeWithFocus(m.Rows(0).speDauer, text);
        return m.Rows(0).speDauer;
    };
    // the first part takes 10 + n minutes, the second the rest of its 60 from then on; the
    // lessons of 90 minutes are those not split
    c.Valid = [](int n) { return QString::number(10 + n); };
    c.Shown = [](int n) { return u",%1 min from :%2,"_s.arg(50 - n).arg(10 + n); };
    c.Stored = [this] {
        return u","_s
            + Scalar(
                u"select coalesce(list(DAUER || ' min from :' || extract(minute from \"START\"), ','), '') "
                u"from PRAXISFAHRSTUNDE where DAUER <> 90"_s)
            + u","_s;
    };
    return c;
}

TRefusingField OkWaysRefused::Invoice()
{
    const QString oid = BAusbildung(u"Zoë"_s, u"Öztürk"_s, Preisliste(new TPreisliste));
    // an invoice is stored only with items: one open item for each invoice the case stores
    for (int i = 0; i < 4; ++i) {
        TKostenposten posten;
        posten.SetAusbildungOID(oid);
        posten.SetKategorie(u"K"_s);
        posten.SetBuchtext(u"Lehrmaterial"_s);
        posten.SetBetrag(Euro(10 + i));
        posten.SetSteuersatz(19);
        posten.Save();
    }
    auto *page = OpenPage<TfmUebersichtKonto>(oid, u"Konto"_s);
    EXPECT_TRUE(page);
    // a date that is none becomes today here, which takes the place of the entry: the user is told
    TRefusingField c = dateField(u"31.04.2024"_s, 10, 4, 2024);
    c.Message = becameToday(c.Impossible, u"Rech.Datum"_s);
    c.Open = [page](const auto &drive) {
        inList<TfrmUebersichtRechnungList>([page] { page->btnRechnungList->click(); },
            [](TfrmUebersichtRechnungList &list) { list.actAddItem->Execute(); }, drive);
    };
    c.Fill = [](QDialog &d, const QString &text) {
        auto &dlg = as<TfrmUebersichtRechnungEx>(d);
        for (const TPostenNode *node : dlg.Manager()->ItemNodes())
            if (node->TreeNode && node->TreeNode->checkState(TPostenManager::colImage) == Qt::Unchecked) {
                node->TreeNode->setCheckState(TPostenManager::colImage, Qt::Checked);
                break;
            }
        TypeWithFocus(dlg.edtRechnungsdatum, text);
        return dlg.edtRechnungsdatum;
    };
    c.Stored
        = [this, oid] { return rows(u"RECHNUNG"_s, u"RECHNUNGDATUM"_s, u"AUSBILDUNG_OID = :P1"_s, oid); };
    return c;
}

TRefusingField OkWaysRefused::PriceListDivisor()
{
    auto *liste = new TPreisliste;
    liste->SetName(u"Standard"_s);
    liste->SetAktiv(true);
    const QString oid = Preisliste(liste);
    Module().LoadBuchhaltungLists();
    // an emptied divisor makes no number
    TRefusingField c = refusing(QString(), NumericConvertErrorText());
    // OK is not the editor's default button: Enter gives no OK there
    c.Ways = { TOkWay::Mouse, TOkWay::Accelerator };
    c.Open = [this, oid](const auto &drive) {
        inList<TfrmPreislisteList>([this] { mainWindow().ClickMenuItem(u"btnExtras_Preisverwaltung"_s); },
            [oid](TfrmPreislisteList &list) {
                list.vlvList->SelectByOID(oid, false);
                list.ActionList->UpdateActions();
                list.actEditItem->Execute();
            },
            drive);
    };
    c.Fill = [](QDialog &d, const QString &text) -> TcxCustomEdit * {
        auto &dlg = as<TfrmPreisManager>(d);
        dlg.SelectModule(u"Preise Grundbetrag"_s);
        auto *page = qobject_cast<TfmPreisGrundbetrag *>(dlg.Seite(u"Preise Grundbetrag"_s));
        EXPECT_TRUE(page);
        TypeWithFocus(page->edtWiederholungDivisor, text);
        return page->edtWiederholungDivisor;
    };
    c.Valid = [](int n) { return QString::number(n + 1); };
    c.Shown = [](int n) { return QString::number(n + 1); };
    c.Stored = [this, oid] {
        TPreisDaten daten;
        daten.SetAsEncodedString(Scalar(u"select PREISDATEN from PREIS_PREISLISTE where OID = :P1"_s, oid));
        return QString::number(daten.GrundbetragPreis().WiederholungDivisor());
    };
    return c;
}

TRefusingField OkWaysRefused::TrainingRecordPrint()
{
    InstallStandardBerichte();
    const QString fahrschule = Fahrschule(u"Mitte"_s);
    GetOptions().SetFahrschuleOID(fahrschule);
    TAusbildungsart art;
    art.SetName(u"Normal"_s);
    art.SetIsVisibleInFahrausbildung(true);
    art.Save();
    GetOptions().AktuelleAusbildungOID
        = Ausbildung(Schueler(u"Zoë"_s, u"Öztürk"_s), art.OIDAsString(), true, KlasseBit(fskB), fahrschule);
    TRefusingField c = dateField(u"31.02.2024"_s, 10, 4, 2024);
    c.StaysOpen = true;
    c.Act = [](QDialog &d) { return as<TfrmDruckAusbildungsnachweis>(d).btnPreview; };
    c.Open = [this](const auto &drive) {
        through([this] { mainWindow().ClickMenuItem(u"btnBericht_Ausbildungsnachweis"_s); }, drive);
    };
    c.Fill = [](QDialog &d, const QString &text) {
        auto &dlg = as<TfrmDruckAusbildungsnachweis>(d);
        if (!dlg.chkIsVorlageDaten->Checked())
            Toggle(dlg.chkIsVorlageDaten); // a date and place for the signature
        TypeWithFocus(dlg.edtVorlageDatum, text);
        return dlg.edtVorlageDatum;
    };
    // the printed form shows the date as typed
    c.Shown = c.Valid;
    c.Stored = [this] { return printed(); };
    return c;
}

TRefusingField OkWaysRefused::ConfirmationPrint()
{
    TRefusingField c = TrainingRecordPrint();
    c.Act = [](QDialog &d) { return as<TfrmDruckBestaetigung>(d).btnPreview; };
    c.Open = [this](const auto &drive) {
        through([this] { mainWindow().ClickMenuItem(u"btnBericht_Bestaetigung"_s); }, drive);
    };
    c.Fill = [](QDialog &d, const QString &text) {
        auto &dlg = as<TfrmDruckBestaetigung>(d);
        TypeWithFocus(dlg.edtDatum, text);
        return dlg.edtDatum;
    };
    return c;
}

} // namespace
