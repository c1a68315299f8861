// The journal module as a user reaches it through the side bar, with its booking dialog and
// the open invoices, on a real database.
#include "StammdatenTestSupport.h"

#include "Gui/Buchhaltung/frm_Buchhaltung.h"
#include "Gui/Buchhaltung/frm_Buchkonto.h"
#include "Gui/Buchhaltung/frm_BuchkontoList.h"
#include "Gui/Buchhaltung/frm_DialogBuchen.h"
#include "Gui/Buchhaltung/frm_OffeneRechnungen.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Stammdaten/frm_Mandant.h"
#include "Gui/Stammdaten/frm_MandantList.h"
#include "LayoutCheck.h"
#include "Models/u_BuchkontoBOM.h"
#include "Models/u_BuchungBOM.h"
#include "Models/u_BuchungskreisBOM.h"
#include "Models/u_KontoBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_MandantBOM.h"
#include "Platform/Persistence/Visitor.h"
#include "Platform/Rtl/Format.h"
#include "QuestionDefaults.h"

#include <QDate>
#include <QHeaderView>
#include <QMimeData>
#include <QTreeView>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The tag of the side bar item that opens the journal module.
constexpr int BuchhaltungTag = 2;
// the journal opens on the current year
const int Jahr = QDate::currentDate().year();

Currency Euro(double value)
{
    return Currency::FromDouble(value);
}

/// Picks the entry with that text as the user does.
void pick(QComboBox *combo, const QString &text)
{
    // findText() gives -1 for an unknown text. The ASSERT leaves only this helper: the failure is
    // recorded, and the calling test goes on without a choice made.
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    PickByMouse(combo, index);
}

/// Moves a closed drop-down to the entry with that text with the arrow keys, as the user does
/// with the focus in it.
void chooseByKeys(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    // Key presses need an active window and a focused box, so both are set up before the first
    // key.
    ShowActive(combo);
    combo->setFocus(Qt::TabFocusReason);
    // Moves one entry per key in the direction of the target. If a key does not change the entry,
    // the ASSERT ends the loop, which would otherwise never finish.
    while (combo->currentIndex() != index) {
        const int vorher = combo->currentIndex();
        QTest::keyClick(combo, combo->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_NE(combo->currentIndex(), vorher) << "the keys do not move";
    }
}

// Reads the texts from the list's model in the order of its rows, so filter, sort order and
// running balance are compared as the list presents them and not as the database holds them.
QStringList columnTexts(const TtiVTListView *list, int column)
{
    QStringList texts;
    for (int row = 0; row < list->RowCount(); ++row)
        texts << list->Model()->CellText(list->ObjectAt(row), column);
    return texts;
}

/// The module alone at the size of the main window's working area, shown and active, as
/// long as it lives; then back in the working area.
class ShownAlone
{
public:
    ShownAlone(QWidget *module, QWidget *workingArea)
        : FModule(module)
        , FWorkingArea(workingArea)
    {
        // Without a parent the module becomes a window of its own, which can be activated and can
        // take real mouse and key events.
        module->setParent(nullptr);
        module->resize(1000, 600);
        ShowActive(module);
        // the columns fit after the show, then the view lays out its scroll bars
        for (int i = 0; i < 10; ++i)
            QTest::qWait(0);
    }
    ~ShownAlone()
    {
        // Back in the working area the module again belongs to the main window, which deletes it.
        // The guard therefore has to end before the main window does, as a local of the test body
        // it does so before TearDown().
        FModule->hide();
        FModule->setParent(FWorkingArea);
    }
    // A copy would hide and move the module a second time when it ends.
    ShownAlone(const ShownAlone &) = delete;
    ShownAlone &operator=(const ShownAlone &) = delete;

private:
    QWidget *FModule;
    QWidget *FWorkingArea;
};

} // namespace

// Every test starts with one client, two cash accounts, an income account at 19 % and an expense
// account at 0 %, but without bookings. The tests store their own bookings and invoices, open the
// journal with openJournal() and work the booking dialogs through withBuchen().
class Buchhaltung : public StammdatenFixture
{
protected:
    void SetUp() override
    {
        StammdatenFixture::SetUp();
        storeFahrschuleUndArt();
        // The client comes first because both cash accounts refer to its OID.
        Mandant = store<TMandant>([](TMandant &m) { m.SetName(u"Fahrschule Mitte"_s); });
        Kasse = store<TBuchkonto>([&](TBuchkonto &k) {
            k.SetMandantOID(Mandant);
            k.SetName(u"Kasse"_s);
        });
        Bank = store<TBuchkonto>([&](TBuchkonto &k) {
            k.SetMandantOID(Mandant);
            k.SetName(u"Girokonto"_s);
        });
        Fahrstunden = konto(u"Fahrstunden"_s, u"E"_s, 19);
        Miete = konto(u"Miete"_s, u"A"_s, 0);
        FDataBase->LoadBuchhaltungLists(); // the VAT rates "19 | 7 | 0"
        auto *kreise = FDataBase->Cached<TBuchungskreisList>();
        for (const QString &name : { u"RE"_s, u"KA"_s }) {
            // The circles are put into the cached list only and not stored. Marking the list clean
            // afterwards keeps the additions from counting as a change still to be saved.
            auto *kreis = new TBuchungskreis;
            kreis->SetName(name);
            kreise->Add(kreis);
        }
        kreise->SetObjectState(posClean);
    }
    void TearDown() override
    {
        // The order matters: first the main window with its modules, then the dialogs waiting for
        // their deferred deletion, then the base fixture. Deferred deletions are carried out by
        // the event loop, which does not run here, so they are sent explicitly.
        Main.reset();
        // the closed dialogs go before the cached lists they showed
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        StammdatenFixture::TearDown();
    }

    QString konto(const QString &name, const QString &typ, double steuersatz, const QString &oid = {})
    {
        // A given OID replaces the generated one. rechnung() uses this to give a learner's account
        // the OID of the learner. Type "E" is used for income, "A" for expense and "S" for
        // learners.
        return store<TKonto>([&](TKonto &k) {
            if (!oid.isEmpty())
                k.SetOIDAsString(oid);
            k.SetKontoname(name);
            k.SetKontotyp(typ);
            k.SetAktiv(true);
            k.SetSteuersatz(steuersatz);
        });
    }
    QString buchung(TDateTime datum, const QString &text, double brutto, const QString &kreis = {},
        int nummer = 1, const QString &gegenkonto = {})
    {
        // Stores a booking of the first client on "Kasse", past any open journal, so it also
        // stands in for another workstation. The sign chooses the rest: negative goes to Miete at
        // 0 %, zero or more to Fahrstunden at 19 %. An explicit counter account replaces only the
        // account, not the rate.
        return store<TBuchung>([&](TBuchung &b) {
            b.SetMandantOID(Mandant);
            b.SetBuchkontoOID(Kasse);
            b.SetGegenkontoOID(gegenkonto.isEmpty() ? (brutto < 0 ? Miete : Fahrstunden) : gegenkonto);
            b.SetBelegdatum(datum);
            b.SetBuchungskreis(kreis);
            b.SetBuchungsnummer(nummer);
            b.SetBuchungstext(text);
            b.SetBruttobetrag(Euro(brutto));
            b.SetSteuersatz(brutto < 0 ? 0 : 19);
        });
    }

    /// A learner with an account, a training and a printed invoice over two cost items;
    /// the invoice's OID.
    QString rechnung(const QString &nummer, TDateTime gedruckt = EncodeDate(Jahr, 3, 2))
    {
        // Each call creates its own learner and training, always under the same name, so changing
        // one invoice's learner account leaves the others alone.
        const QString schueler = store<TFahrschueler>([&](TFahrschueler &f) {
            f.SetNachname(u"Özdemir"_s);
            f.SetVorname(u"Ayşe"_s);
            f.SetFahrschuleOID(Fahrschule);
        });
        // The account gets the learner's OID. The drop test and the test without a learner account
        // rely on this when they go from one to the other.
        konto(u"Özdemir, Ayşe"_s, u"S"_s, 19, schueler);
        const QString ausbildung = store<TAusbildung>([&](TAusbildung &a) {
            a.SetFahrschuelerOID(schueler);
            a.SetAusbildungsartOID(Art);
            a.SetFahrschuleOID(Fahrschule);
        });
        // The invoice is always dated 1 March of the current year. A print date of 0 makes it an
        // unprinted one.
        const QString oid = store<TRechnung>([&](TRechnung &r) {
            r.SetAusbildungOID(ausbildung);
            r.SetRechnungsnummer(nummer);
            r.SetRechnungsdatum(EncodeDate(Jahr, 3, 1));
            r.SetDruckdatum(gedruckt);
        });
        // Two rates on one invoice: 119.00 at 19 % is 100.00 net, 10.70 at 7 % is 10.00 net.
        // Together that is 129.70 gross, 110.00 net and 19.70 VAT, the figures the invoice tests
        // expect.
        for (const auto &[betrag, satz] : { std::pair { 119.0, 19.0 }, std::pair { 10.70, 7.0 } })
            store<TKostenposten>([&](TKostenposten &k) {
                k.SetAusbildungOID(ausbildung);
                k.SetRechnungOID(oid);
                k.SetKategorie(u"K"_s);
                k.SetBuchtext(u"Lehrmaterial"_s);
                k.SetBetrag(Euro(betrag));
                k.SetSteuersatz(satz);
            });
        return oid;
    }

    TfrmBuchhaltung *openJournal(int jahr = Jahr)
    {
        // The window is kept in the fixture because the returned module belongs to it. On a second
        // call the new window is built before the old one is destroyed, so a test that opens the
        // journal repeatedly should reset Main in between.
        Main = std::make_unique<TfrmMain>();
        Main->UpdateActions();
        Main->SideBarItemClick(BuchhaltungTag);
        // Gives null if the side bar showed another module, so tests check the result before using
        // it.
        auto *module = qobject_cast<TfrmBuchhaltung *>(Main->CurrentModule());
        // The year is picked only if the journal opened on a different one. It is looked up by the
        // number stored with the entry, not by its text.
        if (module && module->Jahr() != jahr) {
            PickByMouse(module->cbJahr, module->cbJahr->findData(jahr));
        }
        return module;
    }

    /// Runs act with drive acting on every booking dialog it opens; the number opened.
    int withBuchen(
        const std::function<void()> &act, const std::function<void(TfrmDialogBuchen &, int)> &drive)
    {
        // The count doubles as an index: drive gets 0 for the first dialog and 1 for the next,
        // which tells a dialog opened again from the first one.
        int shown = 0;
        // The presenter lives only while act runs. A dialog of another class fails here, so act
        // must lead to booking dialogs and nothing else.
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto *d = qobject_cast<TfrmDialogBuchen *>(&dialog);
            ASSERT_TRUE(d) << dialog.metaObject()->className();
            drive(*d, shown++);
        });
        act();
        return shown;
    }

    /// From the main window that shows the journal: opens the list L of the menu item, focuses
    /// oid (when given), clicks the list's button and runs drive on the dialog D it opens.
    template <class L, class D>
    void inMenuList(const QString &menuItem, const QString &oid, const QString &button,
        const std::function<void(D &)> &drive)
    {
        // Two modal dialogs lie on top of each other: this presenter handles the list, and
        // withDialog() inside it handles the dialog opened by the button. The click returns only
        // when that inner dialog is closed.
        ScopedModalPresenter lists([&](QDialog &dialog) {
            auto *list = qobject_cast<L *>(&dialog);
            ASSERT_TRUE(list) << dialog.metaObject()->className();
            if (!oid.isEmpty())
                list->vlvList->SelectByOID(oid, false);
            // The state of the buttons depends on the focused row, so the actions are updated
            // after the selection and before the click.
            list->ActionList->UpdateActions();
            const auto click
                = [&] { QTest::mouseClick(list->template findChild<QWidget *>(button), Qt::LeftButton); };
            EXPECT_EQ(withDialog<D>(click, drive), 1);
        });
        Main->ClickMenuItem(menuItem);
    }

    static void chooseLookup(TcxLookupComboBox *box, const QString &caption)
    {
        // The entries depend on the client and on the kind of booking, so the box is refilled
        // before the text is searched.
        box->RefreshList();
        pick(box->Combo(), caption);
    }

    QString journalColumn(const QString &column, const QString &where, const QString &param)
    {
        // Column names cannot be SQL parameters and are put into the text; the value compared is
        // passed as one. Amounts come back as text with four decimals, such as "2.9800", so tests
        // compare either that text or its number.
        return Scalar(u"select %1 from JOURNAL where %2 = :P1"_s.arg(column, where), param);
    }

    std::unique_ptr<TfrmMain> Main;
    QString Mandant, Kasse, Bank, Fahrstunden, Miete;
};

TEST_F(Buchhaltung, AYearWithoutBookingsShowsAnEmptyJournalThatStaysUsable)
{
    TfrmBuchhaltung *module = openJournal();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->lcbMandant->Text(), u"Fahrschule Mitte"_s);
    EXPECT_EQ(module->vstJournal->RowCount(), 0);
    EXPECT_EQ(module->lblJournalFooterText->text(),
        u"Buchungen: 0   |   Einnahmen: 0,00 €    Ausgaben: 0,00 €    Saldo: 0,00 €"_s);
    // Actions are updated by hand before their state is read or they are executed, since the test
    // does not wait for the application to do so while idle.
    module->fmJournal->UpdateActions();
    // Nothing can be printed from an empty journal, but the first booking can be entered.
    EXPECT_FALSE(module->fmJournal->actPrintPreview->isEnabled());
    EXPECT_TRUE(module->fmJournal->actAddListItem->isEnabled());
    EXPECT_EQ(module->vstJournal->Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
        u"Kasse/Bank"_s);
    {
        // The block ends the guard, so the module is back in the main window before the test
        // finishes.
        const ShownAlone shown(module, Main->pnlWorkingArea);
        EXPECT_EQ(LayoutProblems(module), QStringList());
        SaveShot(module, u"Buchhaltung"_s);
    }
}

TEST_F(Buchhaltung, IncomeAndExpenseAreBookedWithCirclesNextNumbersAndVat)
{
    // Gives circle "RE" the number 7, so its next one is 8, while "KA" has no booking yet and
    // starts at 1.
    buchung(EncodeDate(Jahr, 1, 5), u"Vorjahresübertrag"_s, 10, u"RE"_s, 7);
    TfrmBuchhaltung *module = openJournal();
    ASSERT_NE(module, nullptr);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    // "Speichern & Neu" opens a second booking dialog within the same action. The first books
    // income, the second an expense that builds on it.
    const int shown = withBuchen([&] { module->fmJournal->actAddListItem->Execute(); },
        [&](TfrmDialogBuchen &d, int index) {
            if (index == 0) {
                EXPECT_EQ(d.windowTitle(), u"Dialogbuchen"_s);
                EXPECT_TRUE(d.btnRetry->isVisible());
                EXPECT_TRUE(LayoutProblems(&d).isEmpty()) << LayoutProblems(&d).join(u"\n"_s).toStdString();
                SaveShot(&d, u"DialogBuchen"_s);
                // nothing chosen yet: every empty mandatory field is named, the dialog stays
                d.btnOk->Click();
                // Both empty fields are named in a single message rather than one after the other.
                ASSERT_EQ(messages.Requests().size(), 1);
                EXPECT_TRUE(messages.Requests().at(0).Text.contains(
                    u"Das Eingabefeld \"Kasse/Bankkonto\" darf nicht leer sein."_s));
                EXPECT_TRUE(messages.Requests().at(0).Text.contains(
                    u"Das Eingabefeld \"Gegenkonto\" darf nicht leer sein."_s));
                EXPECT_EQ(d.ModalResult(), mrNone);
                chooseLookup(d.lcbBuchkonto, u"Kasse"_s);
                // the circle proposes its next number in the loaded journal
                pick(d.cbBuchungskreis->Combo(), u"RE"_s);
                EXPECT_EQ(d.edtBuchungsnummer->Text(), u"8"_s);
                // Changing the circle replaces the number proposed for the previous one.
                pick(d.cbBuchungskreis->Combo(), u"KA"_s);
                EXPECT_EQ(d.edtBuchungsnummer->Text(), u"1"_s);
                EXPECT_FALSE(d.lcbGegenkonto->Combo()->findText(u"Miete"_s) >= 0)
                    << "income offers no expense";
                chooseLookup(d.lcbGegenkonto, u"Fahrstunden"_s);
                // The rate was not typed: it comes from the counter account, 19 for Fahrstunden
                // and 0 for Miete further down.
                EXPECT_EQ(d.cbSteuersatz->Text(), u"19"_s);
                TypeInto(d.edtBuchungstext, u"Fahrstunden Müller"_s);
                TypeInto(d.edtBruttobetrag, u"100"_s);
                // The 100 now counts as net, so 100 × 1.19 = 119.00 is stored as the gross amount.
                d.rbNetto->setChecked(true);
                d.btnRetry->Click();
                EXPECT_EQ(d.ModalResult(), mrRetry);
            } else {
                // "Speichern & Neu" opens the next booking with the last cash account
                EXPECT_EQ(d.lcbBuchkonto->Text(), u"Kasse"_s);
                EXPECT_EQ(d.edtBuchungsnummer->Text(), u"1"_s) << "without a circle";
                pick(d.cbBuchungskreis->Combo(), u"KA"_s);
                // The booking just saved as KA 1 already counts, although the action that opened
                // the first dialog has not ended yet.
                EXPECT_EQ(d.edtBuchungsnummer->Text(), u"2"_s);
                // The kind is switched before the counter account is chosen, because Miete is not
                // offered for income.
                d.rbAusgabe->setChecked(true);
                chooseLookup(d.lcbGegenkonto, u"Miete"_s);
                EXPECT_EQ(d.cbSteuersatz->Text(), u"0"_s);
                TypeInto(d.edtBuchungstext, u"Miete März"_s);
                // The amount is typed without a sign. The expense button makes it -50 in the
                // database.
                TypeInto(d.edtBruttobetrag, u"50"_s);
                d.btnOk->Click();
                EXPECT_EQ(d.ModalResult(), mrOk);
            }
        });
    EXPECT_EQ(shown, 2);
    // The booking stored at the start and the two from the dialogs.
    EXPECT_EQ(Count(u"JOURNAL"_s), 3);
    const QString einnahme
        = Scalar(u"select OID from JOURNAL where BUCHUNGSTEXT = :P1"_s, u"Fahrstunden Müller"_s);
    EXPECT_EQ(journalColumn(u"BRUTTOBETRAG"_s, u"OID"_s, einnahme).toDouble(), 119.0);
    EXPECT_EQ(journalColumn(u"BUCHUNGSKREIS"_s, u"OID"_s, einnahme), u"KA"_s);
    EXPECT_EQ(journalColumn(u"BUCHUNGSNUMMER"_s, u"OID"_s, einnahme), u"1"_s);
    EXPECT_EQ(journalColumn(u"STEUERSATZ"_s, u"OID"_s, einnahme).toDouble(), 19.0);
    EXPECT_EQ(journalColumn(u"BUCHKONTO_OID"_s, u"OID"_s, einnahme), Kasse);
    EXPECT_EQ(journalColumn(u"GEGENKONTO_OID"_s, u"OID"_s, einnahme), Fahrstunden);
    const QString ausgabe = Scalar(u"select OID from JOURNAL where BUCHUNGSTEXT = :P1"_s, u"Miete März"_s);
    EXPECT_EQ(journalColumn(u"BRUTTOBETRAG"_s, u"OID"_s, ausgabe).toDouble(), -50.0);
    EXPECT_EQ(journalColumn(u"GEGENKONTO_OID"_s, u"OID"_s, ausgabe), Miete);
    // the next voucher of the circle "KA" follows the stored one
    EXPECT_EQ(journalColumn(u"BUCHUNGSNUMMER"_s, u"OID"_s, ausgabe), u"2"_s);
    EXPECT_EQ(journalColumn(u"BUCHUNGSKREIS"_s, u"OID"_s, ausgabe), u"KA"_s);

    EXPECT_EQ(module->vstJournal->RowCount(), 3);
    // Income is 10 + 119 = 129, expense 50, which leaves 79. The expense is shown without its
    // sign.
    EXPECT_EQ(module->lblJournalFooterText->text(),
        u"Buchungen: 3   |   Einnahmen: 129,00 €    Ausgaben: 50,00 €    Saldo: 79,00 €"_s);
    // The running balance after each row: 10, then 10 + 119 = 129, then 129 - 50 = 79.
    EXPECT_EQ(columnTexts(module->vstJournal, jcSaldo),
        (QStringList { u"10,00 €"_s, u"129,00 €"_s, u"79,00 €"_s }));
    EXPECT_EQ(columnTexts(module->vstJournal, jcNettobetrag)[1], u"100,00 €"_s);
    EXPECT_EQ(columnTexts(module->vstJournal, jcMwStBetrag)[1], u"19,00 €"_s);
    EXPECT_EQ(columnTexts(module->vstJournal, jcMwStSatz)[1], u"19,0 %"_s);
    EXPECT_EQ(
        columnTexts(module->vstJournal, jcBelegnummer), (QStringList { u"RE 7"_s, u"KA 1"_s, u"KA 2"_s }));
}

// A net amount typed with "Netto" books its gross in whole cents, the half cent rounded up, as
// the user sees it in the journal: no amount is lost to a binary fraction.
TEST_F(Buchhaltung, NetAmountsBookTheirGrossInWholeCents)
{
    TfrmBuchhaltung *module = openJournal();
    ASSERT_NE(module, nullptr);
    // Each product ends on exactly half a cent: 2.50 × 1.19 = 2.975 becomes 2.98, 10.50 × 1.07 =
    // 11.235 becomes 11.24. Such values often lie slightly below the half as binary fractions and
    // would then be rounded down.
    const struct
    {
        const char *name;
        QString netto, satz; // an empty rate keeps the counter account's 19
        QString brutto;
    } cases[] = {
        { "2,50 at 19 %", u"2,50"_s, {}, u"2.9800"_s },
        { "7,50 at 19 %", u"7,50"_s, {}, u"8.9300"_s },
        { "22,50 at 19 %", u"22,50"_s, {}, u"26.7800"_s },
        { "0,50 at 7 %", u"0,50"_s, u"7"_s, u"0.5400"_s },
        { "10,50 at 7 %", u"10,50"_s, u"7"_s, u"11.2400"_s },
    };
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = u"Netto "_s + QString::fromLatin1(c.name);
        const int shown = withBuchen([&] { module->fmJournal->actAddListItem->Execute(); },
            [&](TfrmDialogBuchen &d, int) {
                ChooseLookup(d.lcbBuchkonto, u"Kasse"_s);
                ChooseLookup(d.lcbGegenkonto, u"Fahrstunden"_s);
                TypeInto(d.edtBuchungstext, text);
                TypeInto(d.edtBruttobetrag, c.netto);
                QTest::mouseClick(d.rbNetto, Qt::LeftButton);
                // The rate is typed after the counter account was chosen, because that choice sets
                // 19. Leaving the box ends the entry; 7 is among the listed rates, so no question
                // follows.
                if (!c.satz.isEmpty()) {
                    TypeInto(d.cbSteuersatz, c.satz);
                    LeaveEditor(d.cbSteuersatz);
                }
                QTest::mouseClick(d.btnOk, Qt::LeftButton);
                EXPECT_EQ(d.ModalResult(), mrOk);
            });
        EXPECT_EQ(shown, 1);
        // Compared as text with all four decimals, so a leftover fraction of a cent would show.
        EXPECT_EQ(journalColumn(u"BRUTTOBETRAG"_s, u"BUCHUNGSTEXT"_s, text), c.brutto);
        EXPECT_EQ(journalColumn(u"STEUERSATZ"_s, u"BUCHUNGSTEXT"_s, text).toDouble(),
            c.satz.isEmpty() ? 19.0 : c.satz.toDouble());
    }
    // Neither the rates nor the rounding may bring up a message.
    EXPECT_EQ(Texts(messages), QStringList());
}

// The last used cash account belongs to client A; a booking of client B does not take it:
// "Kasse/Bankkonto" stays empty and OK refuses until one of B's accounts is chosen.
TEST_F(Buchhaltung, TheLastCashAccountOfAnotherClientIsNotTakenOver)
{
    const QString sued = store<TMandant>([](TMandant &m) { m.SetName(u"Filiale Süd"_s); });
    const QString kasseSued = store<TBuchkonto>([&](TBuchkonto &k) {
        k.SetMandantOID(sued);
        k.SetName(u"Kasse Süd"_s);
    });
    TfrmBuchhaltung *module = openJournal();
    ASSERT_NE(module, nullptr);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    // The same steps serve both clients; only the handling of the cash account is passed in. If OK
    // is refused, the client's own account is chosen and OK pressed again, so the booking succeeds
    // either way and the number of messages tells whether it was refused.
    const auto buchen = [&](const QString &text, const std::function<void(TfrmDialogBuchen &)> &kasse) {
        return withBuchen([&] { module->fmJournal->actAddListItem->Execute(); },
            [&](TfrmDialogBuchen &d, int) {
                ShowActive(&d);
                kasse(d);
                chooseLookup(d.lcbGegenkonto, u"Fahrstunden"_s);
                TypeInto(d.edtBuchungstext, text);
                TypeInto(d.edtBruttobetrag, u"80"_s);
                ClickButton(d.btnOk);
                if (d.ModalResult() == mrNone) { // refused: B's own cash account, then OK
                    EXPECT_EQ(d.lcbBuchkonto->Combo()->count(), 1) << "only the client's accounts";
                    chooseLookup(d.lcbBuchkonto, u"Kasse Süd"_s);
                    ClickButton(d.btnOk);
                }
                EXPECT_EQ(d.ModalResult(), mrOk);
            });
    };
    EXPECT_EQ(
        buchen(u"Fahrstunde Mitte"_s, [&](TfrmDialogBuchen &d) { chooseLookup(d.lcbBuchkonto, u"Kasse"_s); }),
        1);
    // Makes sure there is an account to carry over; otherwise the empty field further down would
    // prove nothing.
    ASSERT_EQ(GetOptions().Buchhaltung()->LastBuchkontoOID, Kasse);

    ChooseLookup(module->lcbMandant, u"Filiale Süd"_s);
    ASSERT_EQ(module->MandantOID(), sued);
    // Nothing is chosen here on purpose. The field must be empty, and the first OK is then
    // refused.
    EXPECT_EQ(buchen(u"Fahrstunde Süd"_s,
                  [&](TfrmDialogBuchen &d) { EXPECT_EQ(d.lcbBuchkonto->Text(), QString()); }),
        1);
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_TRUE(messages.Requests().first().Text.contains(
        u"Das Eingabefeld \"Kasse/Bankkonto\" darf nicht leer sein."_s));
    // Client and cash account are read as one text, so a booking that mixed the two clients would
    // not match.
    EXPECT_EQ(Scalar(u"select MANDANT_OID || '|' || BUCHKONTO_OID from JOURNAL where BUCHUNGSTEXT = :P1"_s,
                  u"Fahrstunde Süd"_s),
        sued + u"|"_s + kasseSued);
    // The remembered account moves on to the one used last.
    EXPECT_EQ(GetOptions().Buchhaltung()->LastBuchkontoOID, kasseSued);
}

TEST_F(Buchhaltung, AZeroBookingOnAnExpenseAccountOpensAsExpense)
{
    // An amount of 0 has no sign to tell income from expense, so the type of the counter account
    // decides. Miete is passed because the helper would choose Fahrstunden for 0.
    buchung(EncodeDate(Jahr, 2, 1), u"Offen"_s, 0, {}, 1, Miete);
    TfrmBuchhaltung *module = openJournal();
    ASSERT_EQ(module->vstJournal->RowCount(), 1);
    module->vstJournal->SetFocusedObject(module->vstJournal->ObjectAt(0), true);
    module->fmJournal->UpdateActions();
    const int shown = withBuchen([&] { module->fmJournal->actEditListItem->Execute(); },
        [&](TfrmDialogBuchen &d, int) {
            EXPECT_TRUE(d.rbAusgabe->isChecked());
            EXPECT_FALSE(d.btnRetry->isVisible()) << "only new bookings are saved and renewed";
            TypeInto(d.edtBruttobetrag, u"50"_s);
            d.btnOk->Click();
        });
    EXPECT_EQ(shown, 1);
    // 50 was typed, and the expense preset by the account makes it -50.
    EXPECT_EQ(Scalar(u"select BRUTTOBETRAG from JOURNAL"_s).toDouble(), -50.0);
}

// The balance is not a stored value: it is added up over the rows shown, in their current order,
// and has to be recomputed after every filter and sort.
TEST_F(Buchhaltung, FilterAndSortRecomputeTheRunningBalanceOfTheShownRows)
{
    GetOptions().SetInstallationsDatum(EncodeDate(Jahr - 1, 6, 1));
    buchung(EncodeDate(Jahr, 1, 10), u"Bernd Lehrmaterial"_s, 100);
    buchung(EncodeDate(Jahr, 2, 3), u"Anna Fahrstunde"_s, 50);
    buchung(EncodeDate(Jahr, 2, 20), u"Miete Februar"_s, -30);
    buchung(EncodeDate(Jahr - 1, 12, 31), u"Voriges Jahr"_s, 1000);
    TfrmBuchhaltung *module = openJournal();
    TtiVTListView *journal = module->vstJournal;
    ASSERT_EQ(journal->RowCount(), 3) << "the journal holds the chosen year";
    // 100, then 150, then 120. The 1000 of the previous year is neither shown nor carried into the
    // balance.
    EXPECT_EQ(columnTexts(journal, jcSaldo), (QStringList { u"100,00 €"_s, u"150,00 €"_s, u"120,00 €"_s }));

    pick(module->cbFilterMonat, u"Februar"_s);
    EXPECT_EQ(
        columnTexts(journal, jcBuchungstext), (QStringList { u"Anna Fahrstunde"_s, u"Miete Februar"_s }));
    // The balance starts again at the first row shown: 50, then 50 - 30 = 20. January's 100 no
    // longer counts.
    EXPECT_EQ(columnTexts(journal, jcSaldo), (QStringList { u"50,00 €"_s, u"20,00 €"_s }));
    EXPECT_EQ(module->lblJournalFooterText->text(),
        u"Buchungen: 2   |   Einnahmen: 50,00 €    Ausgaben: 30,00 €    Saldo: 20,00 €"_s);

    module->btnZuruecksetzen->click();
    ASSERT_EQ(journal->RowCount(), 3);
    // sorting by text: the balance follows the new order
    Q_EMIT journal->Tree()->header()->sectionClicked(jcBuchungstext);
    EXPECT_EQ(columnTexts(journal, jcBuchungstext),
        (QStringList { u"Anna Fahrstunde"_s, u"Bernd Lehrmaterial"_s, u"Miete Februar"_s }));
    EXPECT_EQ(columnTexts(journal, jcSaldo), (QStringList { u"50,00 €"_s, u"150,00 €"_s, u"120,00 €"_s }));
    // A second click on the same column reverses the order: -30, then -30 + 100 = 70, then 70 + 50
    // = 120. The last balance is the same in any order.
    Q_EMIT journal->Tree()->header()->sectionClicked(jcBuchungstext);
    EXPECT_EQ(columnTexts(journal, jcSaldo), (QStringList { u"-30,00 €"_s, u"70,00 €"_s, u"120,00 €"_s }));
    // the amounts do not sort: the order stays
    Q_EMIT journal->Tree()->header()->sectionClicked(jcBruttobetrag);
    EXPECT_EQ(journal->Model()->SortColumn(), jcBuchungstext);
    EXPECT_EQ(columnTexts(journal, jcSaldo), (QStringList { u"-30,00 €"_s, u"70,00 €"_s, u"120,00 €"_s }));

    // a counter account clicked in the chooser: only its bookings
    TtiVTListView *konten = module->vlvKontoauswahl;
    // From here on the test uses real clicks and arrow keys, which need the module visible and
    // active. The guard stays until the end of the test.
    const ShownAlone shown(module, Main->pnlWorkingArea);
    // Finds the row by OID, so the test does not depend on the sort order of the chooser. An
    // account that is not shown counts as a failure.
    const auto clickKonto = [&](const QString &oid) {
        for (int row = 0; row < konten->RowCount(); ++row)
            if (konten->ObjectAt(row)->OID().AsString() == oid)
                return ClickCell(konten->Tree(), konten->Tree()->model()->index(row, 0));
        ADD_FAILURE() << "no account row";
    };
    clickKonto(Miete);
    // The click on an account also switches the filter box, so the box always tells why rows are
    // hidden.
    EXPECT_EQ(module->cbFilterGegenkonto->currentText(), u"Gegenkontoauswahl"_s);
    EXPECT_EQ(columnTexts(journal, jcBuchungstext), (QStringList { u"Miete Februar"_s }));
    chooseByKeys(module->cbFilterGegenkonto, u"-- Alle --"_s);
    EXPECT_EQ(journal->RowCount(), 3);
    // Going back to all counter accounts also clears the selection in the chooser; otherwise it
    // would mark an account that no longer filters.
    EXPECT_EQ(konten->SelectedCount(), 0);
    // "Gegenkontoauswahl" with the chooser cleared hides every booking, until one is chosen
    chooseByKeys(module->cbFilterGegenkonto, u"Gegenkontoauswahl"_s);
    EXPECT_EQ(journal->RowCount(), 0);
    EXPECT_EQ(module->lblJournalFooterText->text(),
        u"Buchungen: 0   |   Einnahmen: 0,00 €    Ausgaben: 0,00 €    Saldo: 0,00 €"_s);
    clickKonto(Miete);
    EXPECT_EQ(columnTexts(journal, jcBuchungstext), (QStringList { u"Miete Februar"_s }));
    // another account type: the chooser no longer shows Miete, and the journal no longer
    // filters by it; back among the ledger accounts, Miete is chosen again by a click
    pick(module->cbKontotyp, u"Schülerkonto"_s);
    // Changing the account type takes away the chosen account but leaves the filter mode, so the
    // journal becomes empty instead of showing everything.
    EXPECT_EQ(konten->FocusedOID(), QString());
    EXPECT_EQ(module->cbFilterGegenkonto->currentText(), u"Gegenkontoauswahl"_s);
    EXPECT_EQ(journal->RowCount(), 0);
    pick(module->cbKontotyp, u"-- Alle Sachkonten --"_s);
    // Returning to the ledger accounts does not bring the old selection back. The journal stays
    // empty until the next click.
    EXPECT_EQ(journal->RowCount(), 0);
    clickKonto(Miete);
    EXPECT_EQ(columnTexts(journal, jcBuchungstext), (QStringList { u"Miete Februar"_s }));

    module->btnZuruecksetzen->click();
    // The bookings were all stored on "Kasse", so the other cash account has none.
    pick(module->cbFilterKasseBank, u"Girokonto"_s);
    EXPECT_EQ(journal->RowCount(), 0);
    EXPECT_EQ(module->lblJournalFooterText->text(),
        u"Buchungen: 0   |   Einnahmen: 0,00 €    Ausgaben: 0,00 €    Saldo: 0,00 €"_s);

    chooseByKeys(module->cbJahr, QString::number(Jahr - 1));
    // Resetting clears the filters but keeps the chosen year: the one booking of the previous year
    // appears.
    module->btnZuruecksetzen->click();
    EXPECT_EQ(columnTexts(journal, jcBuchungstext), (QStringList { u"Voriges Jahr"_s }));
}

// Follows an invoice through the whole circle: offered, booked, gone from the open ones, and open
// again once its booking is deleted.
TEST_F(Buchhaltung, APrintedInvoiceIsBookedFromTheOpenInvoicesAndReopenedByDeletingItsBooking)
{
    const QString offen = rechnung(u"2026-0001"_s);
    // A second invoice without a print date, which must stay hidden while only printed ones are
    // shown.
    rechnung(u"2026-0002"_s, 0);
    TfrmBuchhaltung *module = openJournal();
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    int listsShown = 0;
    {
        // The booking dialog opens on top of the list, so this callback is entered again while its
        // first call is still in actVerbuchen->Execute(). The class of the dialog tells the two
        // apart.
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            if (auto *list = qobject_cast<TfrmOffeneRechnungen *>(&dialog)) {
                ++listsShown;
                EXPECT_EQ(list->windowTitle(), u"Offene Rechnungen"_s);
                EXPECT_TRUE(list->chkNurGedruckteRechnungen->isChecked());
                ASSERT_EQ(list->vlvList->RowCount(), 1) << "the unprinted invoice is not offered";
                EXPECT_EQ(columnTexts(list->vlvList, 1), (QStringList { u"2026-0001"_s }));
                // 119.00 + 10.70, the sum of the two cost items.
                EXPECT_EQ(columnTexts(list->vlvList, 2), (QStringList { u"129,70 €"_s }));
                // Turning the filter off shows both invoices. It is turned on again, so that after
                // booking the only printed one the list must be empty.
                list->chkNurGedruckteRechnungen->setChecked(false);
                EXPECT_EQ(list->vlvList->RowCount(), 2);
                list->chkNurGedruckteRechnungen->setChecked(true);
                list->vlvList->SelectByOID(offen, true);
                list->ActionList->UpdateActions();
                EXPECT_TRUE(LayoutProblems(list).isEmpty())
                    << LayoutProblems(list).join(u"\n"_s).toStdString();
                EXPECT_EQ(ToolBarGaps(list), QStringList());
                SaveShot(list, u"OffeneRechnungen"_s);
                list->actVerbuchen->Execute();
                EXPECT_EQ(list->vlvList->RowCount(), 0) << "the booked invoice left the list";
                return;
            }
            auto *d = qobject_cast<TfrmDialogBuchen *>(&dialog);
            ASSERT_TRUE(d);
            // counter account, text and amount come from the invoice
            EXPECT_FALSE(d->btnRetry->isVisible());
            EXPECT_FALSE(d->lcbGegenkonto->isEnabled());
            EXPECT_FALSE(d->edtBuchungstext->isEnabled());
            EXPECT_FALSE(d->edtBruttobetrag->isEnabled());
            // the invoice's amount keeps its sign: "Ausgabe" is fixed with it
            ShowActive(d);
            // The click goes to a disabled button and must change nothing; checking the disabled
            // state alone would not show that.
            QTest::mouseClick(d->rbAusgabe, Qt::LeftButton);
            EXPECT_FALSE(d->rbAusgabe->isEnabled());
            EXPECT_TRUE(d->rbEinnahme->isChecked());
            EXPECT_EQ(d->lcbGegenkonto->Text(), u"Özdemir, Ayşe"_s);
            EXPECT_EQ(d->edtBuchungstext->Text(), u"Rech. 2026-0001 (01.03.%1)"_s.arg(Jahr));
            // The invoice has items at 19 % and at 7 %, so no single rate can be shown.
            EXPECT_TRUE(d->cbSteuersatz->Text().isEmpty());
            chooseLookup(d->lcbBuchkonto, u"Girokonto"_s);
            d->btnOk->Click();
        });
        module->btnOffeneRechnungen->click();
    }
    EXPECT_EQ(listsShown, 1);
    ASSERT_EQ(Count(u"JOURNAL"_s), 1);
    EXPECT_EQ(journalColumn(u"RECHNUNG_OID"_s, u"RECHNUNG_OID"_s, offen), offen);
    EXPECT_EQ(journalColumn(u"BRUTTOBETRAG"_s, u"RECHNUNG_OID"_s, offen).toDouble(), 129.70);
    // 100.00 + 10.00. The net amount is stored with the booking, since it cannot be derived from
    // the gross amount without one common rate.
    EXPECT_EQ(journalColumn(u"NETTOBETRAG"_s, u"RECHNUNG_OID"_s, offen).toDouble(), 110.0);
    EXPECT_FALSE(column(u"RECHNUNG"_s, u"BUCHDATUM"_s, offen).isEmpty());
    // the journal took the booking over; the invoice mixes rates
    ASSERT_EQ(module->vstJournal->RowCount(), 1);
    EXPECT_EQ(columnTexts(module->vstJournal, jcMwStSatz), (QStringList { u"Dif.MwSt."_s }));
    // 129.70 gross less 110.00 net.
    EXPECT_EQ(columnTexts(module->vstJournal, jcMwStBetrag), (QStringList { u"19,70 €"_s }));
    EXPECT_EQ(columnTexts(module->vstJournal, jcKasseBank), (QStringList { u"Girokonto"_s }));

    // deleting the booking opens the invoice again
    module->vstJournal->SetFocusedObject(module->vstJournal->ObjectAt(0), true);
    module->fmJournal->UpdateActions();
    module->fmJournal->actDeleteListItem->Execute();
    EXPECT_EQ(Count(u"JOURNAL"_s), 0);
    EXPECT_EQ(module->vstJournal->RowCount(), 0);
    // -1 can be no row count, so the list not opening is told apart from an empty list.
    int offeneZeilen = -1;
    {
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            if (auto *list = qobject_cast<TfrmOffeneRechnungen *>(&dialog))
                offeneZeilen = list->vlvList->RowCount();
        });
        module->btnOffeneRechnungen->click();
    }
    EXPECT_EQ(offeneZeilen, 1);
}

// Without a client a booking would show in no journal: the open invoices ask for the
// client first and book nothing.
TEST_F(Buchhaltung, OpenInvoicesNeedAClientFirst)
{
    rechnung(u"2026-0004"_s);
    // The cash accounts refer to the client, so they are deleted before it. The statements do not
    // touch the cached clients, which are emptied separately.
    Exec(u"delete from BUCHKONTO"_s);
    Exec(u"delete from MANDANT"_s);
    FDataBase->Cached<TMandantList>()->Clear();
    TfrmBuchhaltung *module = openJournal();
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->lcbMandant->Text().isEmpty());
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    // Any dialog would simply be closed. The count below is what proves that none was opened.
    ScopedModalPresenter presenter([](QDialog &dialog) { dialog.reject(); });
    ClickButton(module->btnOffeneRechnungen);
    EXPECT_EQ(presenter.Count(), 0);
    EXPECT_EQ(Texts(messages), QStringList { u"Sie müssen erst einen Mandanten auswählen!"_s });
    EXPECT_EQ(Count(u"JOURNAL"_s), 0);
}

// A booking and the booked mark on its invoice belong together. If the invoice cannot be saved,
// the booking must not stay behind in the journal either.
TEST_F(Buchhaltung, ARefusedInvoiceSaveStoresNoBookingAndLeavesTheInvoiceOpen)
{
    const QString offen = rechnung(u"2026-0003"_s);
    TfrmBuchhaltung *module = openJournal();
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    {
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            if (auto *list = qobject_cast<TfrmOffeneRechnungen *>(&dialog)) {
                list->vlvList->SelectByOID(offen, true);
                // another workstation changes the invoice meanwhile
                Exec(u"update RECHNUNG set BEMERKUNG = 'geändert' where OID = :P1"_s, { offen });
                // The list has read the invoice before the change, so saving it with the old state
                // is refused as soon as the booking dialog is confirmed.
                list->actVerbuchen->Execute();
                EXPECT_EQ(list->vlvList->RowCount(), 1) << "the invoice stays open";
                return;
            }
            auto *d = qobject_cast<TfrmDialogBuchen *>(&dialog);
            chooseLookup(d->lcbBuchkonto, u"Kasse"_s);
            d->btnOk->Click();
        });
        module->btnOffeneRechnungen->click();
    }
    EXPECT_EQ(Count(u"JOURNAL"_s), 0);
    // The open journal must not have taken the booking over either, not even for display.
    EXPECT_EQ(module->vstJournal->RowCount(), 0);
    ASSERT_FALSE(messages.Requests().isEmpty());
}

TEST_F(Buchhaltung, TheJournalPrintsTheShownRowsWithTheirBalance)
{
    // The printout is made from the standard reports, which have to be installed in the test
    // database first.
    InstallStandardBerichte();
    buchung(EncodeDate(Jahr, 4, 1), u"Grundbetrag Weiß"_s, 250, u"RE"_s, 3);
    buchung(EncodeDate(Jahr, 4, 2), u"Tankfüllung"_s, -80.5);
    buchung(EncodeDate(Jahr, 5, 2), u"Mai-Buchung"_s, 20);
    TfrmBuchhaltung *module = openJournal();
    // The filter goes onto the paper too: April is printed in the heading, and the booking in May
    // is left out.
    pick(module->cbFilterMonat, u"April"_s);
    module->fmJournal->UpdateActions();
    ASSERT_TRUE(module->fmJournal->actPrintPreview->isEnabled());
    // another workstation books in April after the journal was read: the paper shows it
    buchung(EncodeDate(Jahr, 4, 3), u"Nachgetragen"_s, 5);
    module->fmJournal->actPrintPreview->Execute();
    ASSERT_EQ(FServices->Shown.size(), 1);
    // The printed balance includes the booking added later: 250.00 - 80.50 + 5.00 = 174.50.
    // Without it the total would be 169.50.
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    for (const QString &expected :
        { u"Journal"_s, u"Fahrschule Mitte"_s, u"April %1"_s.arg(Jahr), u"Grundbetrag Weiß"_s, u"RE 3"_s,
            u"Tankfüllung"_s, u"Nachgetragen"_s, u"250,00"_s, u"174,50"_s })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(u"Mai-Buchung"_s)) << text.toStdString();
}

TEST_F(Buchhaltung, ABookingFromTheAccountChooserKeepsItsCounterAccount)
{
    // An inactive account, which the chooser and the booking dialog leave out as long as only
    // active accounts are wanted.
    const QString alt = store<TKonto>([](TKonto &k) {
        k.SetKontoname(u"Altes Erlöskonto"_s);
        k.SetKontotyp(u"E"_s);
        k.SetAktiv(false);
    });
    TfrmBuchhaltung *module = openJournal();
    TtiVTListView *chooser = module->vlvKontoauswahl;
    // The two rows are Fahrstunden and Miete from the fixture.
    ASSERT_EQ(chooser->RowCount(), 2) << "inactive accounts are not offered";
    chooser->SelectByOID(Fahrstunden, false);
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    // The handler of the list is called directly instead of sending a real double click. The
    // account selected above becomes the counter account and is fixed in the dialog.
    const int shown = withBuchen([&] { chooser->OnDblClick(chooser); },
        [&](TfrmDialogBuchen &d, int) {
            EXPECT_FALSE(d.lcbGegenkonto->isEnabled());
            EXPECT_FALSE(d.chkFilterSachkonten->isEnabled());
            EXPECT_FALSE(d.btnRetry->isVisible());
            EXPECT_EQ(d.lcbGegenkonto->Text(), u"Fahrstunden"_s);
            EXPECT_EQ(d.lcbGegenkonto->Combo()->findText(u"Altes Erlöskonto"_s), -1);
            chooseLookup(d.lcbBuchkonto, u"Girokonto"_s);
            TypeInto(d.edtBuchungstext, u"Überweisung"_s);
            // Typed in German notation, with a point for thousands and a comma for decimals;
            // stored as 1234.56.
            TypeInto(d.edtBruttobetrag, u"1.234,56"_s);
            // a rate that is not in the list is taken into it after the question
            TypeInto(d.cbSteuersatz, u"7,5"_s);
            // The rate is judged when the box is left. The question is answered Yes, and the list
            // has the new rate before OK is pressed.
            LeaveEditor(d.cbSteuersatz);
            EXPECT_TRUE(d.cbSteuersatz->Items().contains(u"7,5"_s));
            d.btnOk->Click();
        });
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(
        Texts(messages).join(u"\n"_s).contains(u"Wollen Sie den Steuersatz in die Liste aufnehmen?"_s));
    EXPECT_EQ(Scalar(u"select GEGENKONTO_OID from JOURNAL"_s), Fahrstunden);
    EXPECT_EQ(Scalar(u"select BRUTTOBETRAG from JOURNAL"_s).toDouble(), 1234.56);
    EXPECT_EQ(Scalar(u"select STEUERSATZ from JOURNAL"_s).toDouble(), 7.5);
    // the journal shows the counter account's bookings: the new one is there
    EXPECT_EQ(columnTexts(module->vstJournal, jcBuchungstext), (QStringList { u"Überweisung"_s }));

    // with inactive accounts shown, the old account is offered again
    GetOptions().Buchhaltung()->SetNurAktiveKonten(false);
    // The dialog is opened through the ordinary action this time, where the counter account can be
    // chosen freely.
    withBuchen([&] { module->fmJournal->actAddListItem->Execute(); },
        [&](TfrmDialogBuchen &d, int) {
            d.lcbGegenkonto->RefreshList();
            EXPECT_GE(d.lcbGegenkonto->Combo()->findText(u"Altes Erlöskonto"_s), 0);
            d.btnCancel->Click();
        });
    EXPECT_EQ(Count(u"JOURNAL"_s), 1) << "a cancelled booking is not stored";
    Q_UNUSED(alt)
}

TEST_F(Buchhaltung, HiddenColumnsAreStoredFromTheHeaderMenuAndAnEmptyAccountStatusPrints)
{
    InstallStandardBerichte();
    TfrmBuchhaltung *module = openJournal();
    // The signal is sent directly instead of a right click. The menu is hidden at once, and its
    // actions are triggered from the copied list.
    Q_EMIT module->vstJournal->Tree()->header()->customContextMenuRequested({ 5, 5 });
    QList<QAction *> items = module->pmHeader->actions();
    module->pmHeader->hide();
    // One entry per column in column order, so a column constant works as an index, plus two more,
    // the last of which saves the settings.
    ASSERT_EQ(items.size(), JournalColumnCount + 2);
    EXPECT_EQ(items.at(jcMwStSatz)->text(), u"MwSt.-Satz"_s);
    EXPECT_EQ(items.last()->text(), u"Einstellungen speichern"_s);
    items.at(jcMwStSatz)->trigger();
    items.at(jcMwStBetrag)->trigger();
    EXPECT_TRUE(module->vstJournal->Tree()->isColumnHidden(jcMwStSatz));
    items.last()->trigger();
    // One digit per column, 0 for hidden: the seventh and eighth digits stand for the VAT rate and
    // the VAT amount switched off above.
    EXPECT_EQ(GetOptions().Buchhaltung()->VisibleGridColumns(), u"1111110011"_s);

    // The account status has to print even when the year holds no booking at all.
    module->btnKontenstatus->click();
    ASSERT_EQ(FServices->Shown.size(), 1);
    EXPECT_TRUE(PdfText(PdfOf(FServices->Shown.last().Report)).contains(u"Kontenstatus"_s));
}

TEST_F(Buchhaltung, AnAccountDroppedOnTheJournalIsBookedWithItsLearnersTraining)
{
    // Used here for the learner, the account and the training it creates; the invoice itself plays
    // no part.
    rechnung(u"2026-0005"_s);
    const QString schueler = Scalar(u"select OID from KONTO where KONTOTYP = 'S'"_s);
    const QString ausbildung = Scalar(u"select OID from AUSBILDUNG"_s);
    TfrmBuchhaltung *module = openJournal();
    pick(module->cbKontotyp, u"Schülerkonto"_s);
    EXPECT_EQ(columnTexts(module->vlvKontoauswahl, 0), (QStringList { u"Özdemir, Ayşe"_s }));
    QWidget *journal = module->vstJournal->Tree()->viewport();
    QMimeData data;
    // The drag carries nothing but the account's OID as UTF-8 under a type of its own. For a
    // learner's account this is also the learner's OID.
    data.setData(QString::fromLatin1(TfrmBuchhaltung::KontoMimeType), schueler.toUtf8());
    QDragEnterEvent enter({ 10, 10 }, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(journal, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Plain text, even the name of an existing account, has another type and must be rejected at
    // the start of the drag.
    QMimeData fremd;
    fremd.setText(u"Kasse"_s);
    QDragEnterEvent fremdEnter({ 10, 10 }, Qt::CopyAction, &fremd, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(journal, &fremdEnter);
    EXPECT_FALSE(fremdEnter.isAccepted()) << "only accounts of the chooser are taken";

    const int shown = withBuchen(
        [&] {
            QDropEvent drop({ 10, 10 }, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(journal, &drop);
            // Runs whatever the drop has put into the event queue while the presenter is still
            // there to handle the dialog.
            QApplication::processEvents();
        },
        [&](TfrmDialogBuchen &d, int) {
            EXPECT_EQ(d.lcbGegenkonto->Text(), u"Özdemir, Ayşe"_s);
            // A learner's account is not a ledger account, so the filter for ledger accounts has
            // to be off for it to appear in the box.
            EXPECT_FALSE(d.chkFilterSachkonten->isChecked());
            EXPECT_EQ(d.cbAusbildung->currentText(), u"Normal"_s);
            EXPECT_FALSE(d.cbAusbildung->isEnabled()) << "one training: nothing to choose";
            chooseLookup(d.lcbBuchkonto, u"Kasse"_s);
            TypeInto(d.edtBuchungstext, u"Anzahlung"_s);
            TypeInto(d.edtBruttobetrag, u"200"_s);
            d.btnOk->Click();
        });
    EXPECT_EQ(shown, 1);
    // The training was never chosen by hand. The dialog took the learner's only one and stored it
    // with the booking.
    EXPECT_EQ(Scalar(u"select AUSBILDUNG_OID from JOURNAL"_s), ausbildung);
    EXPECT_EQ(Scalar(u"select GEGENKONTO_OID from JOURNAL"_s), schueler);
}

// Three invoices end differently in one visit to the list: one is ignored, one booking is
// cancelled, and one cannot be booked because the learner has no account. None of them leaves a
// booking.
TEST_F(Buchhaltung, IgnoredAndCancelledInvoicesAndAnInvoiceWithoutLearnerAccount)
{
    const QString ignoriert = rechnung(u"2026-0006"_s);
    const QString abgebrochen = rechnung(u"2026-0007"_s);
    // a learner without account: the booking lacks its counter account
    const QString ohneKonto = rechnung(u"2026-0008"_s);
    // Goes from the invoice to its training and on to the learner, whose OID is also that of the
    // account. The other two invoices have learners of their own and keep their accounts.
    Exec(u"delete from KONTO where OID = (select FAHRSCHUELER_OID from AUSBILDUNG where OID = "
         "(select AUSBILDUNG_OID from RECHNUNG where OID = :P1))"_s,
        { ohneKonto });
    TfrmBuchhaltung *module = openJournal();
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    QStringList rest;
    ScopedModalPresenter presenter([&](QDialog &dialog) {
        if (auto *list = qobject_cast<TfrmOffeneRechnungen *>(&dialog)) {
            list->vlvList->SelectByOID(ignoriert, true);
            list->actIgnorieren->Execute();
            list->vlvList->SelectByOID(abgebrochen, true);
            list->actVerbuchen->Execute();
            list->vlvList->SelectByOID(ohneKonto, true);
            list->actVerbuchen->Execute();
            // Read after the three attempts and before the list closes, so it shows what the list
            // itself keeps.
            rest = columnTexts(list->vlvList, 1);
            rest.sort(); // the invoices share their date
            return;
        }
        auto *d = qobject_cast<TfrmDialogBuchen *>(&dialog);
        ASSERT_TRUE(d);
        // The text built from the invoice number tells which of the two booking dialogs is open.
        if (d->edtBuchungstext->Text().contains(u"2026-0007"_s)) {
            d->btnCancel->Click();
            return;
        }
        EXPECT_TRUE(d->lcbGegenkonto->Text().isEmpty());
        chooseLookup(d->lcbBuchkonto, u"Kasse"_s);
        d->btnOk->Click();
        // OK is refused although the cash account is chosen: the counter account is fixed by the
        // invoice and cannot be filled in by hand.
        EXPECT_EQ(d->ModalResult(), mrNone);
        EXPECT_TRUE(
            Texts(messages).last().contains(u"Das Eingabefeld \"Gegenkonto\" darf nicht leer sein."_s));
        d->btnCancel->Click();
    });
    module->btnOffeneRechnungen->click();
    EXPECT_EQ(rest, (QStringList { u"2026-0007"_s, u"2026-0008"_s }));
    EXPECT_EQ(Count(u"JOURNAL"_s), 0);
    // not booked: the day 0; ignored: the day 500000
    EXPECT_TRUE(column(u"RECHNUNG"_s, u"BUCHDATUM"_s, abgebrochen).contains(u"1899"_s))
        << column(u"RECHNUNG"_s, u"BUCHDATUM"_s, abgebrochen).toStdString();
    // The days count from 30 December 1899, so day 500000 falls in the year 3268. An ignored
    // invoice has a booking date and is therefore no longer open, while the date cannot be
    // mistaken for a real one.
    EXPECT_TRUE(column(u"RECHNUNG"_s, u"BUCHDATUM"_s, ignoriert).contains(u"3268"_s))
        << column(u"RECHNUNG"_s, u"BUCHDATUM"_s, ignoriert).toStdString();
    // an ignored invoice does not come back
    int zeilen = -1;
    // Replaces the first callback for the second visit, which only counts the rows and books
    // nothing.
    ScopedModalPresenter again([&](QDialog &dialog) {
        if (auto *list = qobject_cast<TfrmOffeneRechnungen *>(&dialog))
            zeilen = list->vlvList->RowCount();
    });
    module->btnOffeneRechnungen->click();
    EXPECT_EQ(zeilen, 2);
}

TEST_F(Buchhaltung, AReadOnlyJournalOnlyShowsItsBookings)
{
    buchung(EncodeDate(Jahr, 6, 1), u"Nur ansehen"_s, 40);
    TfrmBuchhaltung *module = openJournal();
    // Set after the journal was opened, so the actions have to follow the change once they are
    // updated.
    module->SetReadOnly(true);
    module->fmJournal->UpdateActions();
    EXPECT_TRUE(module->fmJournal->actViewListItem->isVisible());
    EXPECT_EQ(module->fmJournal->actViewListItem->text(), u"&Ansicht..."_s);
    for (TAction *hidden : { module->fmJournal->actAddListItem, module->fmJournal->actEditListItem,
             module->fmJournal->actDeleteListItem })
        EXPECT_FALSE(hidden->isVisible()) << hidden->text().toStdString();
    QMimeData data;
    // A valid account is dragged here, the kind the journal otherwise accepts, so the rejection
    // can only come from the read-only state.
    data.setData(QString::fromLatin1(TfrmBuchhaltung::KontoMimeType), Fahrstunden.toUtf8());
    QDragEnterEvent enter({ 10, 10 }, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(module->vstJournal->Tree()->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted()) << "no new bookings by drag";
    module->vstJournal->SetFocusedObject(module->vstJournal->ObjectAt(0), true);
    module->fmJournal->UpdateActions();
    const int shown = withBuchen([&] { module->fmJournal->actViewListItem->Execute(); },
        [&](TfrmDialogBuchen &d, int) {
            // The same booking dialog opens for viewing, but without OK there is no way to save.
            EXPECT_FALSE(d.btnOk->isVisible());
            EXPECT_EQ(d.edtBuchungstext->Text(), u"Nur ansehen"_s);
            d.btnCancel->Click();
        });
    EXPECT_EQ(shown, 1);
}

// A ledger account renamed in "Buchkontoliste" while the journal is filtered by it: the filter
// keeps it under its new name, and the rows show that name.
TEST_F(Buchhaltung, ARenamedLedgerAccountShowsInTheFilterAndTheRows)
{
    buchung(EncodeDate(Jahr, 2, 1), u"Barverkauf"_s, 20.0);
    TfrmBuchhaltung *module = openJournal();
    ASSERT_NE(module, nullptr);
    pick(module->cbFilterKasseBank, u"Kasse"_s);
    // Shows the old name in the row first, so that the new name below is known to come from the
    // change.
    ASSERT_EQ(columnTexts(module->vstJournal, 0), QStringList { u"Kasse"_s });
    inMenuList<TfrmBuchkontoList, TfrmBuchkonto>(
        u"btnExtras_BuchkontoList"_s, Kasse, u"btnEditItem"_s, [](TfrmBuchkonto &d) {
            TypeInto(d.edtName, u"Handkasse"_s);
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
        });
    EXPECT_EQ(column(u"BUCHKONTO"_s, u"NAME"_s, Kasse), u"Handkasse"_s);
    // The journal was not reopened: the filter still stands on the same account and only its text
    // has changed.
    EXPECT_EQ(module->cbFilterKasseBank->currentText(), u"Handkasse"_s);
    EXPECT_EQ(columnTexts(module->vstJournal, 0), QStringList { u"Handkasse"_s });
}

// A journal without a client shows nothing; a client created in "Mandantenliste" while it is
// shown becomes its client.
TEST_F(Buchhaltung, AClientCreatedWhileTheJournalShowsBecomesItsClient)
{
    Exec(u"delete from BUCHKONTO"_s);
    Exec(u"delete from MANDANT"_s);
    FDataBase->BindStammdatenDatasets(); // as the main window's start does
    TfrmBuchhaltung *module = openJournal();
    ASSERT_NE(module, nullptr);
    // The journal opens without a client instead of failing, and it is still on screen while the
    // client is created.
    EXPECT_EQ(module->MandantOID(), QString());
    // No row is focused because the list is empty; the button for a new entry needs none.
    inMenuList<TfrmMandantList, TfrmMandant>(
        u"btnExtras_MandantList"_s, {}, u"btnAddItem"_s, [](TfrmMandant &d) {
            TypeInto(d.edtName, u"Fahrschule Nord"_s);
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
        });
    const QString nord = Scalar(u"select OID from MANDANT where NAME = 'Fahrschule Nord'"_s);
    ASSERT_FALSE(nord.isEmpty());
    // The new client is selected by the journal itself. The test picks nothing.
    EXPECT_EQ(module->MandantOID(), nord);
    EXPECT_EQ(module->lcbMandant->Text(), u"Fahrschule Nord"_s);
}

// A booking changed at another workstation and then edited here is refused with the reload
// offer: "Nein" keeps the input in the dialog once more, "Ja" opens it on the stored amount;
// cancelled, the row and the footer show what is stored, the journal read again refuses
// nothing, and a new edit is stored.
TEST_F(Buchhaltung, ARefusedEditOfABookingGivesTheStoredRowBack)
{
    // Both cases open the dialog twice. The first amount is the outdated 100 the journal had read;
    // the second is either the user's 150 or the 200 stored meanwhile.
    const struct
    {
        const char *name;
        int antwort;
        QStringList betraege; // the amounts the dialog opens with, in order
    } cases[] = {
        { "Nein keeps the input", mrNo, { u"100,00 €"_s, u"150,00 €"_s } },
        { "Ja shows the stored amount", mrYes, { u"100,00 €"_s, u"200,00 €"_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Exec(u"delete from JOURNAL"_s);
        const QString oid = buchung(EncodeDate(Jahr, 3, 1), u"Fahrstunde"_s, 100);
        TfrmBuchhaltung *module = openJournal();
        ASSERT_NE(module, nullptr);
        ASSERT_EQ(module->vstJournal->RowCount(), 1);
        // Changed after the journal was read, so the row in memory is outdated when it is edited.
        Exec(u"update JOURNAL set BRUTTOBETRAG = 200 where OID = :P1"_s, { oid });
        // Only the question about reloading gets the answer under test; other messages are
        // acknowledged.
        TQuestionAnswers messages(
            [&](const MessageRequest &r) { return r.Text.contains(u"neu geladen"_s) ? c.antwort : mrOk; });
        QStringList geoeffnet;
        const auto bearbeiten = [&](const QString &betrag) {
            module->vstJournal->SetFocusedObject(module->vstJournal->ObjectAt(0), true);
            module->fmJournal->UpdateActions();
            return withBuchen([&] { module->fmJournal->actEditListItem->Execute(); },
                [&](TfrmDialogBuchen &d, int n) {
                    geoeffnet << d.edtBruttobetrag->Text();
                    // The second dialog comes from the refused save. It only records its amount
                    // and cancels, so the attempt ends there.
                    if (n > 0) {
                        d.btnCancel->Click();
                        return;
                    }
                    TypeInto(d.edtBruttobetrag, betrag);
                    d.btnOk->Click();
                });
        };
        EXPECT_EQ(bearbeiten(u"150"_s), 2);
        EXPECT_EQ(geoeffnet, c.betraege);
        ASSERT_FALSE(messages.Requests().isEmpty());
        EXPECT_TRUE(messages.Requests().first().Text.startsWith(ERecordChanged::ChangedMessage()));
        // The refused 150 was not stored, whichever answer was given.
        EXPECT_EQ(journalColumn(u"BRUTTOBETRAG"_s, u"OID"_s, oid).toDouble(), 200.0);
        // After the cancel neither the typed 150 nor the outdated 100 may stay in the row; footer
        // and row both show 200.
        EXPECT_EQ(columnTexts(module->vstJournal, jcBruttobetrag), (QStringList { u"200,00 €"_s }));
        EXPECT_EQ(module->lblJournalFooterText->text(),
            u"Buchungen: 1   |   Einnahmen: 200,00 €    Ausgaben: 0,00 €    Saldo: 200,00 €"_s);

        const qsizetype gezeigt = messages.Requests().size();
        module->RefreshJournal(); // as a year switch or a return to the module does
        // Reading the journal again must not try to save the refused input once more, which would
        // bring up another message.
        EXPECT_EQ(messages.Requests().size(), gezeigt);
        geoeffnet.clear();
        ScopedModalPresenter presenter([](QDialog &dialog) {
            auto &d = static_cast<TfrmDialogBuchen &>(dialog);
            TypeInto(d.edtBruttobetrag, u"150"_s);
            d.btnOk->Click();
        });
        module->vstJournal->SetFocusedObject(module->vstJournal->ObjectAt(0), true);
        module->fmJournal->UpdateActions();
        module->fmJournal->actEditListItem->Execute();
        // The new edit starts from the stored state, so it is saved without any message.
        EXPECT_EQ(messages.Requests().size(), gezeigt);
        EXPECT_EQ(journalColumn(u"BRUTTOBETRAG"_s, u"OID"_s, oid).toDouble(), 150.0);
        // Destroys the window before the next case builds its own; otherwise two would exist at
        // the same time for a while.
        Main.reset();
    }
}

// The booking of an invoice that another workstation changed after this one read it is
// deleted at the first try, and the invoice is open again.
TEST_F(Buchhaltung, TheBookingOfAnInvoiceChangedElsewhereIsDeleted)
{
    const QString offen = rechnung(u"2026-0001"_s);
    TfrmBuchhaltung *module = openJournal();
    ASSERT_NE(module, nullptr);
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    {
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            if (auto *list = qobject_cast<TfrmOffeneRechnungen *>(&dialog)) {
                list->vlvList->SelectByOID(offen, true);
                list->actVerbuchen->Execute();
                return;
            }
            auto *d = qobject_cast<TfrmDialogBuchen *>(&dialog);
            ASSERT_TRUE(d);
            chooseLookup(d->lcbBuchkonto, u"Kasse"_s);
            d->btnOk->Click();
        });
        module->btnOffeneRechnungen->click();
    }
    ASSERT_EQ(module->vstJournal->RowCount(), 1);
    // The booking exists already when the invoice changes, so the journal holds an outdated state
    // of the invoice it has to reopen.
    Exec(u"update RECHNUNG set BEMERKUNG = 'geändert' where OID = :P1"_s, { offen });
    module->vstJournal->SetFocusedObject(module->vstJournal->ObjectAt(0), true);
    module->fmJournal->UpdateActions();
    module->fmJournal->actDeleteListItem->Execute();
    EXPECT_EQ(Count(u"JOURNAL"_s), 0);
    EXPECT_EQ(module->vstJournal->RowCount(), 0);
    // An open invoice has its booking date on day 0, in the year 1899, so a date after 1900 would
    // mean it is still booked.
    EXPECT_EQ(Scalar(u"select count(*) from RECHNUNG where OID = :P1 and BUCHDATUM > '1900-01-01'"_s, offen),
        u"0"_s);
    // Reaching the right result is not enough: the user must not have seen an error on the way.
    for (const MessageRequest &r : messages.Requests())
        EXPECT_NE(r.Icon, mtError) << r.Text.toStdString();
}

// The VAT rate booked is the one the box shows: a text that is no rate from 0 to 100 is refused
// and a rate that is not in the list is booked only once the user took it into the list,
// whichever way OK is given; a refused rate keeps the dialog open with the focus in the box.
TEST_F(Buchhaltung, ARateTheDialogRefusesIsNeverBookedWhicheverWayOkIsGiven)
{
    TfrmBuchhaltung *module = openJournal();
    ASSERT_NE(module, nullptr);
    // Both texts are compared as a whole, including the line breaks, so a change of wording has to
    // be made here as well.
    const QString ungueltig = u"Sie haben keinen gültigen Steuersatz eingegeben!"_s;
    const QString frage
        = u"Sie haben einen Steuersatz eingegeben, der nicht in der Liste\r\n"
          u"vorhanden ist. Um den Steuersatz zu benutzen, müßen Sie ihn\r\n"
          u"in die Liste aufnehmen.\r\n\r\nWollen Sie den Steuersatz in die Liste aufnehmen?"_s;
    // The rows run in one open journal, and a rate taken into the list stays there. Each row that
    // expects the question therefore uses a rate that no earlier row has added. The limits are
    // covered by 100, which can be booked, and 101, which cannot.
    const struct
    {
        const char *name;
        QString satz;
        TOkWay way;
        int antwort; // to the question
        QString meldung; // the one message shown
        double gebucht; // -1: nothing booked, the dialog stays open
    } cases[] = {
        { "a comma without decimal by mouse", u"5,"_s, TOkWay::Mouse, mrNo, ungueltig, -1 },
        { "a comma without decimal by Enter", u"5,"_s, TOkWay::Enter, mrNo, ungueltig, -1 },
        { "a comma without decimal by Alt+O", u"5,"_s, TOkWay::Accelerator, mrNo, ungueltig, -1 },
        { "250 % by Enter", u"250"_s, TOkWay::Enter, mrNo, ungueltig, -1 },
        { "101 % by mouse", u"101"_s, TOkWay::Mouse, mrNo, ungueltig, -1 },
        { "a rate not taken into the list", u"7,5"_s, TOkWay::Enter, mrNo, frage, -1 },
        { "a rate taken into the list", u"5,5"_s, TOkWay::Accelerator, mrYes, frage, 5.5 },
        { "100 % taken into the list", u"100"_s, TOkWay::Mouse, mrYes, frage, 100 },
        { "a listed rate written otherwise", u"19,0"_s, TOkWay::Enter, mrNo, {}, 19 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TQuestionAnswers messages(
            [&](const MessageRequest &r) { return r.Text == frage ? c.antwort : mrOk; });
        // The text is different for each row, so the queries below find only that row's booking.
        const QString text = u"Satz "_s + QString::fromLatin1(c.name);
        bool offen = false;
        const int shown = withBuchen([&] { module->fmJournal->actAddListItem->Execute(); },
            [&](TfrmDialogBuchen &d, int) {
                ShowActive(&d);
                ChooseLookup(d.lcbBuchkonto, u"Kasse"_s);
                ChooseLookup(d.lcbGegenkonto, u"Fahrstunden"_s);
                TypeInto(d.edtBuchungstext, text);
                TypeWithFocus(d.edtBruttobetrag, u"100"_s);
                // The focus is still in the rate box when OK is given, so the check has to run
                // both when the box is left and when Enter or the shortcut confirms without
                // leaving it first.
                TypeWithFocus(d.cbSteuersatz, c.satz);
                PressWay(d, d.btnOk, c.way);
                // Evaluated at once, before Cancel closes a refused dialog and changes both
                // values.
                offen = d.isVisible() && d.ModalResult() == mrNone;
                if (offen) {
                    EXPECT_TRUE(HasFocusIn(d.cbSteuersatz)) << "the focus is back in the box";
                    EXPECT_EQ(d.cbSteuersatz->Text(), c.satz) << "the text stays for correcting";
                    // A refused dialog would stay open and keep the action from returning.
                    ClickButton(d.btnCancel);
                }
            });
        EXPECT_EQ(shown, 1);
        // Exactly one message or none: a rate checked both on leaving the box and on OK must not
        // be reported twice.
        EXPECT_EQ(Texts(messages), c.meldung.isEmpty() ? QStringList() : QStringList { c.meldung });
        EXPECT_EQ(offen, c.gebucht < 0);
        if (c.gebucht < 0) {
            EXPECT_EQ(Scalar(u"select count(*) from JOURNAL where BUCHUNGSTEXT = :P1"_s, text), u"0"_s);
        } else {
            EXPECT_EQ(journalColumn(u"STEUERSATZ"_s, u"BUCHUNGSTEXT"_s, text).toDouble(), c.gebucht);
            // The amount was entered as gross, so it stays 100 at every rate.
            EXPECT_EQ(journalColumn(u"BRUTTOBETRAG"_s, u"BUCHUNGSTEXT"_s, text).toDouble(), 100.0);
        }
    }
}

// Amounts are booked in cents: a net amount is rounded to its gross in cents, also at 0 %; a
// gross amount with a fraction of a cent is refused, whichever way OK is given.
TEST_F(Buchhaltung, AGrossAmountWithAFractionOfACentIsRefused)
{
    TfrmBuchhaltung *module = openJournal();
    ASSERT_NE(module, nullptr);
    const QString meldung = u"Der Betrag darf höchstens 2 Nachkommastellen haben."_s;
    // Net amounts go through rounding: at 0 % the 10.005 becomes 10.01 and the 0.005 becomes 0.01.
    // The same 10.005 as a gross amount is refused, since it would have to be booked as typed.
    const struct
    {
        const char *name;
        QString betrag;
        bool netto;
        TOkWay way;
        QString gebucht; // empty: refused
    } cases[] = {
        { "10,005 net at 0 %", u"10,005"_s, true, TOkWay::Mouse, u"10.0100"_s },
        { "0,005 net at 0 %", u"0,005"_s, true, TOkWay::Enter, u"0.0100"_s },
        { "10,005 gross by mouse", u"10,005"_s, false, TOkWay::Mouse, {} },
        { "10,005 gross by Enter", u"10,005"_s, false, TOkWay::Enter, {} },
        { "0,0001 gross by Alt+O", u"0,0001"_s, false, TOkWay::Accelerator, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
        const QString text = u"Cent "_s + QString::fromLatin1(c.name);
        const int shown = withBuchen([&] { module->fmJournal->actAddListItem->Execute(); },
            [&](TfrmDialogBuchen &d, int) {
                ShowActive(&d);
                // Chosen before the counter account, because Miete is offered only for an expense.
                // This is also why the booked amounts are negative.
                d.rbAusgabe->setChecked(true);
                ChooseLookup(d.lcbBuchkonto, u"Kasse"_s);
                ChooseLookup(d.lcbGegenkonto, u"Miete"_s); // 0 %
                TypeInto(d.edtBuchungstext, text);
                // Gross is the preset, so only the net rows need a click.
                if (c.netto)
                    QTest::mouseClick(d.rbNetto, Qt::LeftButton);
                TypeWithFocus(d.edtBruttobetrag, c.betrag);
                PressWay(d, d.btnOk, c.way);
                // True only for a refused amount. The focus must be back in the amount before the
                // dialog is cancelled.
                if (d.isVisible() && d.ModalResult() == mrNone) {
                    EXPECT_TRUE(HasFocusIn(d.edtBruttobetrag));
                    ClickButton(d.btnCancel);
                }
            });
        EXPECT_EQ(shown, 1);
        if (c.gebucht.isEmpty()) {
            EXPECT_EQ(Texts(messages), QStringList { meldung });
            EXPECT_EQ(Scalar(u"select count(*) from JOURNAL where BUCHUNGSTEXT = :P1"_s, text), u"0"_s);
        } else {
            EXPECT_EQ(Texts(messages), QStringList());
            // The amount is rounded by its size and then gets its sign: 10.005 becomes -10.01, not
            // -10.00.
            EXPECT_EQ(journalColumn(u"BRUTTOBETRAG"_s, u"BUCHUNGSTEXT"_s, text), u"-"_s + c.gebucht);
        }
    }
}

// A circle name as long as the circle dialog allows is chosen whole and proposes its start
// number; an emptied voucher number is refused naming the field as the dialog labels it.
TEST_F(Buchhaltung, ALongCircleProposesItsStartAndAnEmptiedNumberIsNamed)
{
    // The last character is an umlaut: one character for the length limit but more than one byte
    // in UTF-8, so a limit counted in bytes would cut it off.
    const QString langerKreis = u"Fahrschule Mitte Bargeld"_s + u"Ä"_s; // 25 characters
    ASSERT_EQ(langerKreis.size(), 25);
    auto *kreis = new TBuchungskreis;
    kreis->SetName(langerKreis);
    // No booking uses this circle yet, so its start number is proposed instead of 1.
    kreis->SetStartnummer(500);
    FDataBase->Cached<TBuchungskreisList>()->Add(kreis);
    TfrmBuchhaltung *module = openJournal();
    ASSERT_NE(module, nullptr);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    const int shown = withBuchen([&] { module->fmJournal->actAddListItem->Execute(); },
        [&](TfrmDialogBuchen &d, int) {
            ShowActive(&d);
            ChooseLookup(d.lcbBuchkonto, u"Kasse"_s);
            ChooseLookup(d.lcbGegenkonto, u"Fahrstunden"_s);
            TypeInto(d.edtBuchungstext, u"Langer Kreis"_s);
            TypeWithFocus(d.edtBruttobetrag, u"20"_s);
            pick(d.cbBuchungskreis->Combo(), langerKreis);
            EXPECT_EQ(d.cbBuchungskreis->Text(), langerKreis);
            EXPECT_EQ(d.edtBuchungsnummer->Text(), u"500"_s);
            // Empties the number after the proposal was made. It must be reported as a required
            // field and not be filled in again silently.
            TypeWithFocus(d.edtBuchungsnummer, QString());
            PressWay(d, d.btnOk, TOkWay::Enter);
            EXPECT_TRUE(d.isVisible());
            ASSERT_EQ(Texts(messages).size(), 1);
            EXPECT_TRUE(
                Texts(messages).at(0).contains(u"Das Eingabefeld \"Belegnummer\" darf nicht leer sein."_s))
                << Texts(messages).at(0).toStdString();
            // The proposal is not binding: 501 is stored although 500 would be the next number.
            TypeWithFocus(d.edtBuchungsnummer, u"501"_s);
            PressWay(d, d.btnOk, TOkWay::Mouse);
        });
    EXPECT_EQ(shown, 1);
    // The second OK added no message.
    EXPECT_EQ(Texts(messages).size(), 1);
    EXPECT_EQ(journalColumn(u"BUCHUNGSKREIS"_s, u"BUCHUNGSTEXT"_s, u"Langer Kreis"_s), langerKreis);
    EXPECT_EQ(journalColumn(u"BUCHUNGSNUMMER"_s, u"BUCHUNGSTEXT"_s, u"Langer Kreis"_s), u"501"_s);
}

// Every year that holds a booking is offered, so that a booking dated far off is found again;
// a booking stored in a year not offered yet brings its year into the list.
TEST_F(Buchhaltung, EveryYearThatHoldsABookingIsOffered)
{
    // One booking far in the future and one in the past, as a mistyped date would leave them
    // behind.
    buchung(EncodeDate(2062, 1, 15), u"Tippfehler"_s, 40);
    buchung(EncodeDate(2023, 1, 15), u"Altbuchung"_s, 30);
    TfrmBuchhaltung *module = openJournal();
    ASSERT_NE(module, nullptr);
    QStringList jahre;
    for (int i = 0; i < module->cbJahr->count(); ++i)
        jahre << module->cbJahr->itemText(i);
    EXPECT_TRUE(jahre.contains(u"2023"_s)) << jahre.join(u' ').toStdString();
    EXPECT_TRUE(jahre.contains(u"2062"_s)) << jahre.join(u' ').toStdString();
    // The years are compared as texts, which gives the right order because they all have four
    // digits.
    EXPECT_TRUE(std::is_sorted(jahre.begin(), jahre.end())) << jahre.join(u' ').toStdString();
    // Offering more years does not change the start: the journal still opens on the current one.
    EXPECT_EQ(module->cbJahr->currentText(), QString::number(Jahr));
    pick(module->cbJahr, u"2062"_s);
    EXPECT_EQ(columnTexts(module->vstJournal, jcBuchungstext), QStringList { u"Tippfehler"_s });

    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    withBuchen([&] { module->fmJournal->actAddListItem->Execute(); },
        [&](TfrmDialogBuchen &d, int) {
            ShowActive(&d);
            ChooseLookup(d.lcbBuchkonto, u"Kasse"_s);
            ChooseLookup(d.lcbGegenkonto, u"Fahrstunden"_s);
            // A year that no booking has used so far, entered while the journal shows 2062.
            TypeWithFocus(d.edtBelegdatum, u"15.01.2071"_s);
            TypeInto(d.edtBuchungstext, u"Noch ein Tippfehler"_s);
            TypeWithFocus(d.edtBruttobetrag, u"10"_s);
            PressWay(d, d.btnOk, TOkWay::Mouse);
        });
    EXPECT_EQ(Texts(messages), QStringList());
    // The year is in the box without the journal being opened again.
    EXPECT_GE(module->cbJahr->findText(u"2071"_s), 0);
    pick(module->cbJahr, u"2071"_s);
    EXPECT_EQ(columnTexts(module->vstJournal, jcBuchungstext), QStringList { u"Noch ein Tippfehler"_s });
}

// The open invoices book an invoice at the amount stored when the booking is: an item another
// workstation put on the invoice since the list showed it refuses the booking, which names the
// stored amount, and the list shows it.
TEST_F(Buchhaltung, AnInvoiceChangedSinceTheListShowedItIsNotBookedAtItsOldAmount)
{
    const QString offen = rechnung(u"2026-0009"_s);
    const QString ausbildung = column(u"RECHNUNG"_s, u"AUSBILDUNG_OID"_s, offen);
    // Remembered as the database gives it, so that the invoice can be compared later with exactly
    // its state before the attempt.
    const QString nichtGebucht = column(u"RECHNUNG"_s, u"BUCHDATUM"_s, offen);
    TfrmBuchhaltung *module = openJournal();
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    QStringList betraege;
    {
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            if (auto *list = qobject_cast<TfrmOffeneRechnungen *>(&dialog)) {
                list->vlvList->SelectByOID(offen, true);
                EXPECT_EQ(columnTexts(list->vlvList, 2), QStringList { u"129,70 €"_s });
                // another workstation puts 50 € on the invoice meanwhile
                store<TKostenposten>([&](TKostenposten &k) {
                    k.SetAusbildungOID(ausbildung);
                    k.SetRechnungOID(offen);
                    k.SetKategorie(u"K"_s);
                    k.SetBuchtext(u"Nachtrag"_s);
                    k.SetBetrag(Euro(50));
                    k.SetSteuersatz(19);
                });
                list->actVerbuchen->Execute();
                // Read after the refused booking while the list is still open: it has to show
                // 129.70 + 50.00 = 179.70 without being reopened.
                betraege = columnTexts(list->vlvList, 2);
                return;
            }
            auto *d = qobject_cast<TfrmDialogBuchen *>(&dialog);
            ASSERT_TRUE(d);
            chooseLookup(d->lcbBuchkonto, u"Kasse"_s);
            d->btnOk->Click();
        });
        module->btnOffeneRechnungen->click();
    }
    EXPECT_EQ(Count(u"JOURNAL"_s), 0);
    EXPECT_EQ(column(u"RECHNUNG"_s, u"BUCHDATUM"_s, offen), nichtGebucht);
    // The message must be the only one and names both amounts, so the user can see what has
    // changed.
    EXPECT_EQ(Texts(messages),
        QStringList { u"Die Rechnung wurde inzwischen an einem anderen Arbeitsplatz geändert: ihr Betrag "
                      u"ist jetzt 179,70 €, verbucht werden sollten 129,70 €.\r\nDie Rechnung wurde nicht "
                      u"verbucht."_s });
    EXPECT_EQ(betraege, QStringList { u"179,70 €"_s }) << "the list shows the stored amount";
}

// A message box or another window that takes the focus for a while does not end the entry of
// the rate; Tab to the next field does, and refuses an invalid rate with the focus back in the box.
TEST_F(Buchhaltung, OnlyLeavingTheRateInsideTheDialogChecksIt)
{
    TfrmBuchhaltung *module = openJournal();
    ASSERT_NE(module, nullptr);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    withBuchen([&] { module->fmJournal->actAddListItem->Execute(); },
        [&](TfrmDialogBuchen &d, int) {
            ShowActive(&d);
            TypeWithFocus(d.cbSteuersatz, u"5,"_s);
            // The kind of focus loss Qt reports when another window becomes active. The invalid
            // rate must be left alone here, or a message box would trigger the check and with it
            // the next message.
            QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(d.cbSteuersatz->Combo(), &deactivated);
            EXPECT_EQ(Texts(messages), QStringList());
            // The event above was only simulated and the focus never moved, so Tab starts from the
            // rate box and really leaves it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(Texts(messages), QStringList { u"Sie haben keinen gültigen Steuersatz eingegeben!"_s });
            EXPECT_TRUE(HasFocusIn(d.cbSteuersatz));
            ClickButton(d.btnCancel);
        });
    EXPECT_EQ(Count(u"JOURNAL"_s), 0);
}

// "Liste drucken..." of the open invoices prints them as stored at the print: another
// workstation adds an item to an invoice or removes one while the list is open.
TEST_F(Buchhaltung, TheOpenInvoicesPrintTheAmountsStoredAtThePrint)
{
    InstallStandardBerichte();
    const QString offen = rechnung(u"2026-0004"_s);
    // The cases build on each other with the same invoice: 129.70 + 50.00 = 179.70, then 179.70 -
    // 10.70 = 169.00. Changing their order changes both totals.
    const struct
    {
        const char *name;
        QString sql;
        QString brutto;
    } cases[] = {
        { "an item added elsewhere",
            u"insert into KOSTENPOSTEN (OID, AUSBILDUNG_OID, RECHNUNG_OID, KATEGORIE, BUCHTEXT, BETRAG, "
            u"STEUERSATZ) select '00000000000000K9', AUSBILDUNG_OID, OID, 'K', 'Nachtrag', 50, 19 from "
            u"RECHNUNG where OID = :P1"_s,
            u"179,70"_s },
        { "an item removed elsewhere",
            u"delete from KOSTENPOSTEN where RECHNUNG_OID = :P1 and BETRAG = 10.70"_s, u"169,00"_s },
    };
    TfrmBuchhaltung *module = openJournal();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that the count of one below refers to the print just made.
        FServices->Shown.clear();
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto *list = qobject_cast<TfrmOffeneRechnungen *>(&dialog);
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->vlvList->RowCount(), 1);
            // Runs after the list was filled and before the print, so the amounts on the screen
            // are outdated at this moment.
            Exec(c.sql, { offen }); // the other workstation
            list->ActionList->UpdateActions();
            list->actPrintPreview->Execute();
            dialog.reject();
        });
        module->btnOffeneRechnungen->click();
        ASSERT_EQ(FServices->Shown.size(), 1);
        const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
        // Only the stored amount can give this total; the list opened with the one before the
        // change.
        EXPECT_TRUE(text.contains(c.brutto)) << text.toStdString();
    }
}
