/*
 * Drives the account list and its edit dialog as a user would and checks the outcome in the
 * widgets, in the KONTO table and in the printed PDF. Accounts a test needs are stored through the
 * fixture first; openList then runs a callback while the list is open, and the checks of the
 * database and the print follow once it has returned. Where the edit dialog is wanted, withDialog
 * takes the action that opens it and a second callback that fills it in.
 */
#include "QuestionDefaults.h"
#include "StammdatenTestSupport.h"

#include "Core/u_Options.h"
#include "Gui/Buchhaltung/frm_Konto.h"
#include "Gui/Buchhaltung/frm_KontoList.h"
#include "Models/u_BuchungBOM.h"
#include "Models/u_KontoBOM.h"

using namespace Qt::StringLiterals;

namespace {

/// Picks the entry with that text as the user does.
void pick(QComboBox *combo, const QString &text)
{
    // findText gives -1 for a text the combo doesn't hold. The fatal assertion then leaves before
    // the mouse helper gets a negative row, but it ends only this function: the calling test goes
    // on with the old selection.
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    PickByMouse(combo, index);
}

} // namespace

class KontoList : public StammdatenFixture
{
protected:
    // Stores one account and returns the text the tests then use as its OID, for SelectByOID and
    // as an SQL parameter. The defaults give an active account at 19 percent, so a call names only
    // what differs, such as the rate 0 of Miete.
    QString konto(const QString &name, const QString &typ, bool aktiv = true, double steuersatz = 19)
    {
        return store<TKonto>([&](TKonto &k) {
            k.SetKontoname(name);
            k.SetKontotyp(typ);
            k.SetAktiv(aktiv);
            k.SetSteuersatz(steuersatz);
        });
    }
};

TEST_F(KontoList, OpensOnTheNonLearnerAccountsAndFiltersByType)
{
    konto(u"Fahrstunden"_s, u"E"_s);
    konto(u"Miete"_s, u"A"_s, true, 0);
    konto(u"Kasse"_s, u"F"_s);
    // Type S is the learner account, which the opening filter leaves out. The inactive account
    // stored after it appears under none of the filters tried below.
    konto(u"Muster, Max"_s, u"S"_s);
    konto(u"Altes Konto"_s, u"E"_s, false);
    openList<TfrmKontoList>(u"btnExtras_KontoList"_s, [&](TfrmKontoList &list) {
        EXPECT_EQ(list.windowTitle(), u"Kontenliste"_s);
        EXPECT_EQ(list.cbKontotyp->Combo()->currentText(), u"-- Alle Sachkonten --"_s);
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments; a list of one name does without them.
        EXPECT_EQ(shownNames(list.vlvList), (QStringList { u"Fahrstunden"_s, u"Kasse"_s, u"Miete"_s }));
        // The last case picks the opening filter again, so the rows that the learner filter
        // removed have to come back.
        const struct
        {
            const char *Name;
            const char16_t *Choice;
            QStringList Shown;
        } cases[] = {
            { "all", u"-- Alle Konten --", { u"Fahrstunden"_s, u"Kasse"_s, u"Miete"_s, u"Muster, Max"_s } },
            { "expenses", u"Ausgabenkonto", { u"Miete"_s } },
            { "learners", u"Schülerkonto", { u"Muster, Max"_s } },
            { "non-learner", u"-- Alle Sachkonten --", { u"Fahrstunden"_s, u"Kasse"_s, u"Miete"_s } },
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.Name);
            pick(list.cbKontotyp->Combo(), QString::fromUtf16(c.Choice));
            EXPECT_EQ(shownNames(list.vlvList), c.Shown);
        }
        // Row 2 is Miete because the last case left Fahrstunden, Kasse and Miete shown, so a
        // change to the cases can change what this index means. Column 1 spells out the stored
        // type A, column 2 formats the rate with a decimal comma.
        const TPerObjAbs *miete = list.vlvList->ObjectAt(2);
        EXPECT_EQ(list.vlvList->Model()->CellText(miete, 1), u"Ausgabenkonto"_s);
        EXPECT_EQ(list.vlvList->Model()->CellText(miete, 2), u"0,0 %"_s);
    });
}

TEST_F(KontoList, AddingNeedsANameAndATypeAndStoresAnActiveAccountOfThisBranch)
{
    // Answers each message with OK and records it, so the refused first attempt doesn't wait for a
    // person. The texts are read after the list has closed.
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openList<TfrmKontoList>(u"btnExtras_KontoList"_s, [&](TfrmKontoList &list) {
        const int shown = withDialog<TfrmKonto>([&] { list.actAddItem->Execute(); },
            [&](TfrmKonto &d) {
                EXPECT_EQ(d.windowTitle(), u"Konto"_s);
                // With both fields empty the click must leave the dialog open. The same dialog is
                // then filled in and confirmed, which is why a single dialog is counted.
                d.btnOk->Click();
                EXPECT_TRUE(d.isVisible());
                TypeInto(d.edtKontoname, u"Bürobedarf"_s);
                SpinTo(d.edtSteuersatz, 7);
                pick(d.lcbKontotyp->Combo(), u"Ausgabenkonto"_s);
                d.btnOk->Click();
            });
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(shownNames(list.vlvList), QStringList { u"Bürobedarf"_s });
    });
    const QStringList texts = Texts(messages);
    // Both complaints arrive in one message. The size is asserted first because texts[0] is read
    // next.
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(u"Das Eingabefeld \"Kontoname\" darf nicht leer sein."_s));
    EXPECT_TRUE(texts[0].contains(u"Das Eingabefeld \"Kontotyp\" darf nicht leer sein."_s));
    const QString oid = Scalar(u"select OID from KONTO where KONTONAME = :P1"_s, u"Bürobedarf"_s);
    // The caption Ausgabenkonto is stored as the letter A. AKTIV was not touched in the dialog, so
    // T is what a new account gets by itself.
    EXPECT_EQ(column(u"KONTO"_s, u"KONTOTYP"_s, oid), u"A"_s);
    EXPECT_EQ(column(u"KONTO"_s, u"AKTIV"_s, oid), u"T"_s);
    EXPECT_EQ(column(u"KONTO"_s, u"STEUERSATZ"_s, oid).toDouble(), 7.0);
    EXPECT_EQ(column(u"KONTO"_s, u"FAHRSCHULE_OID"_s, oid).trimmed(), GetOptions().FahrschuleOID().trimmed());
}

TEST_F(KontoList, ALearnerAccountIsEditedOnlyInItsVatRate)
{
    const QString max = konto(u"Muster, Max"_s, u"S"_s);
    openList<TfrmKontoList>(u"btnExtras_KontoList"_s, [&](TfrmKontoList &list) {
        // The list opens without learner accounts, so the filter has to be widened before the row
        // can be selected by its OID.
        pick(list.cbKontotyp->Combo(), u"-- Alle Konten --"_s);
        list.vlvList->SelectByOID(max, false);
        // Brings the actions up to date with the row just selected before one of them is executed.
        list.ActionList->UpdateActions();
        const int shown = withDialog<TfrmKonto>([&] { list.actEditItem->Execute(); },
            [&](TfrmKonto &d) {
                EXPECT_FALSE(d.edtKontoname->isEnabled());
                EXPECT_FALSE(d.lcbKontotyp->isEnabled());
                EXPECT_TRUE(d.edtSteuersatz->isEnabled());
                SpinTo(d.edtSteuersatz, 7);
                d.btnOk->Click();
            });
        EXPECT_EQ(shown, 1);
    });
    EXPECT_EQ(column(u"KONTO"_s, u"STEUERSATZ"_s, max).toDouble(), 7.0);
    EXPECT_EQ(column(u"KONTO"_s, u"KONTONAME"_s, max), u"Muster, Max"_s);
}

TEST_F(KontoList, AnAccountWithBookingsIsNotDeletedAndTheShownRowsPrint)
{
    InstallStandardBerichte();
    const QString benutzt = konto(u"Fahrstunden"_s, u"E"_s);
    const QString frei = konto(u"Werbung"_s, u"A"_s);
    // One booking with this account as its contra account is enough to block the deletion, and the
    // message further down counts exactly this one.
    store<TBuchung>([&](TBuchung &b) { b.SetGegenkontoOID(benutzt); });
    // Says yes where that button is offered and OK otherwise, so questions and plain notices both
    // get an answer.
    TQuestionAnswers messages(
        [](const MessageRequest &r) { return r.Buttons.contains(mrYes) ? mrYes : mrOk; });
    openList<TfrmKontoList>(u"btnExtras_KontoList"_s, [&](TfrmKontoList &list) {
        // The used account is tried first and must stay; the unused one goes, which leaves one row
        // in the list and one in the table.
        for (const QString &oid : { benutzt, frei }) {
            list.vlvList->SelectByOID(oid, false);
            list.ActionList->UpdateActions();
            list.actDeleteItem->Execute();
        }
        EXPECT_EQ(shownNames(list.vlvList), QStringList { u"Fahrstunden"_s });
        list.actPrintPreview->Execute();
    });
    EXPECT_TRUE(
        Texts(messages).join(u'\n').contains(u"Im Journal gibt es 1 Buchung(en) mit diesem Konto."_s));
    EXPECT_EQ(Count(u"KONTO"_s), 1);
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(text.contains(u"Fahrstunden"_s)) << text.toStdString();
}

// The list prints the accounts as stored at the print: another workstation renames one and makes
// another inactive while the list is open.
TEST_F(KontoList, TheListPrintsTheAccountsStoredAtThePrint)
{
    InstallStandardBerichte();
    const QString fahrstunden = konto(u"Fahrstunden"_s, u"E"_s);
    const QString werbung = konto(u"Werbung"_s, u"A"_s);
    openList<TfrmKontoList>(u"btnExtras_KontoList"_s, [&](TfrmKontoList &list) {
        ASSERT_EQ(shownNames(list.vlvList), (QStringList { u"Fahrstunden"_s, u"Werbung"_s }));
        // Written straight to the database, past the objects the open list holds, so the list can
        // learn of it only by reading again.
        Exec(u"update KONTO set KONTONAME = 'Übungsfahrten' where OID = :P1"_s, { fahrstunden });
        Exec(u"update KONTO set AKTIV = 'F' where OID = :P1"_s, { werbung }); // the other workstation
        list.actPrintPreview->Execute();
        // Printing renews the rows on the screen as well: the renamed account shows its new name
        // and the one made inactive drops out.
        EXPECT_EQ(shownNames(list.vlvList), QStringList { u"Übungsfahrten"_s });
    });
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(text.contains(u"Übungsfahrten"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"Fahrstunden"_s) || text.contains(u"Werbung"_s)) << text.toStdString();
}
