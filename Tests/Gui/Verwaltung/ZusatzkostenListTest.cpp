/*
 * Drives the Zusatzkosten list and its edit dialog through their actions and buttons, then
 * compares the grid, the messages and the table PREIS_ZUSATZKOSTEN. Callbacks are nested:
 * openZusatzkosten hands the open list to one, and withDialog hands each dialog opened from there
 * to another. Rows a test needs are stored before the list opens. A message presenter must exist
 * before the action that asks, because it supplies the answers and keeps the requests for the
 * checks at the end.
 */
#include "StammdatenTestSupport.h"

#include "Gui/Verwaltung/Preisliste/frm_Zusatzkosten.h"
#include "Gui/Verwaltung/Preisliste/frm_ZusatzkostenList.h"
#include "LayoutCheck.h"
#include "Models/u_Preis_ZusatzkostenBOM.h"
#include "QuestionDefaults.h"

#include <QRadioButton>

using namespace Qt::StringLiterals;

class ZusatzkostenList : public StammdatenFixture
{
protected:
    // Stores a row without using the dialog. The returned string is the row's OID, which the tests
    // pass to SelectByOID and column.
    QString zusatzkosten(const QString &buchtext, double betrag, double steuersatz)
    {
        return store<TZusatzkosten>([&](TZusatzkosten &z) {
            z.SetBuchtext(buchtext);
            z.SetBetrag(Currency::FromDouble(betrag));
            z.SetSteuersatz(steuersatz);
        });
    }

    // The list is handed out only inside drive, so checks on the grid belong there; checks on the
    // stored rows can follow after the call.
    void openZusatzkosten(const std::function<void(TfrmZusatzkostenList &)> &drive)
    {
        openList<TfrmZusatzkostenList>(u"btnExtras_ZusatzkostenList"_s, drive);
    }

    /// Adds an item through the dialog; the number of dialogs shown.
    int add(TfrmZusatzkostenList &list, const QString &buchtext, const QString &betrag)
    {
        // A result of 1 means that the dialog did not open again after OK. No rate is typed, so
        // the item takes the one the dialog presets.
        return withDialog<TfrmZusatzkosten>([&] { list.actAddItem->Execute(); },
            [&](TfrmZusatzkosten &d) {
                TypeInto(d.edtBuchtext, buchtext);
                TypeInto(d.edtBetrag, betrag);
                d.btnOk->Click();
            });
    }
};

TEST_F(ZusatzkostenList, OpensFromTheMenuWithAmountAndRate)
{
    zusatzkosten(u"Lehrmaterial"_s, 49.9, 19);
    zusatzkosten(u"Erste-Hilfe-Kurs"_s, 1234.5, 7);
    openZusatzkosten([&](TfrmZusatzkostenList &list) {
        EXPECT_EQ(list.windowTitle(), u"Zusatzkostenliste"_s);
        EXPECT_FALSE(list.actPrintPreview->isVisible());
        ASSERT_EQ(list.vlvList->RowCount(), 2);
        // The item stored second is expected in row 0, so rows do not follow the order of storing,
        // and an index here depends on the list's sorting.
        const TPerObjAbs *kurs = list.vlvList->ObjectAt(0);
        EXPECT_EQ(list.vlvList->Model()->CellText(kurs, 0), u"Erste-Hilfe-Kurs"_s);
        EXPECT_EQ(list.vlvList->Model()->CellText(kurs, 1), u"1.234,50"_s);
        EXPECT_EQ(list.vlvList->Model()->CellText(kurs, 2), u"7,0 %"_s);
        EXPECT_EQ(list.vlvList->Model()->CellText(list.vlvList->ObjectAt(1), 2), u"19,0 %"_s);
        EXPECT_TRUE(LayoutProblems(&list).isEmpty()) << LayoutProblems(&list).join(u'\n').toStdString();
        SaveShot(&list, u"Zusatzkostenliste"_s);
    });
}

TEST_F(ZusatzkostenList, ANewItemNeedsABookingTextAndAsksAboutTheSameTextInAnyCase)
{
    zusatzkosten(u"Lehrmaterial"_s, 49.9, 19);
    // Used up from the front, one per yes/no question: the first duplicate is refused, the second
    // stored. takeFirst needs a non-empty list, so a further question would need a further answer
    // here.
    QList<int> answers { mrNo, mrYes };
    TQuestionAnswers messages(
        [&](const MessageRequest &r) { return r.Buttons.contains(mrYes) ? answers.takeFirst() : mrOk; });
    openZusatzkosten([&](TfrmZusatzkostenList &list) {
        // no booking text: the dialog stays open with the message, then is cancelled
        withDialog<TfrmZusatzkosten>([&] { list.actAddItem->Execute(); },
            [&](TfrmZusatzkosten &d) {
                EXPECT_EQ(d.windowTitle(), u"Zusatzkosten"_s);
                TypeInto(d.edtBetrag, u"10"_s);
                d.btnOk->Click();
                EXPECT_TRUE(d.isVisible());
                EXPECT_TRUE(LayoutProblems(&d).isEmpty()) << LayoutProblems(&d).join(u'\n').toStdString();
                SaveShot(&d, u"Zusatzkosten"_s);
            });
        // No ends the attempt: the dialog is not opened a second time and the list keeps its one
        // row.
        EXPECT_EQ(add(list, u"LEHRMATERIAL"_s, u"20"_s), 1); // answered No
        EXPECT_EQ(list.vlvList->RowCount(), 1);
        EXPECT_EQ(add(list, u"lehrmaterial"_s, u"30"_s), 1); // answered Yes
        EXPECT_EQ(list.vlvList->RowCount(), 2);
    });
    const QStringList texts = Texts(messages);
    // One message for the empty field and one question per duplicate. The assertion also guards
    // the indexing below.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].contains(u"Das Eingabefeld \"Buchtext\" darf nicht leer sein."_s));
    EXPECT_EQ(texts[1],
        u"In der Liste gibt es schon einen Eintrag mit dem gleichen Buchtext.\r\nWollen Sie trotzdem speichern?"_s);
    EXPECT_EQ(Count(u"PREIS_ZUSATZKOSTEN"_s), 2);
    // The amount 30 identifies the row confirmed with Yes, as the refused attempt had 20. Its rate
    // of 19 was never typed and comes from the dialog's preset.
    const QString oid
        = Scalar(u"select OID from PREIS_ZUSATZKOSTEN where BUCHTEXT = :P1"_s, u"lehrmaterial"_s);
    EXPECT_EQ(column(u"PREIS_ZUSATZKOSTEN"_s, u"BETRAG"_s, oid).toDouble(), 30.0);
    EXPECT_EQ(column(u"PREIS_ZUSATZKOSTEN"_s, u"STEUERSATZ"_s, oid).toDouble(), 19.0);
}

TEST_F(ZusatzkostenList, AnotherRateIsKeptUntilTheNormalRateIsChosen)
{
    const QString oid = zusatzkosten(u"Lehrmaterial"_s, 49.9, 7);
    openZusatzkosten([&](TfrmZusatzkostenList &list) {
        // Select first, then update the actions, so that their state fits the selected row when
        // actEditItem is executed.
        list.vlvList->SelectByOID(oid, false);
        list.ActionList->UpdateActions();
        withDialog<TfrmZusatzkosten>([&] { list.actEditItem->Execute(); },
            [&](TfrmZusatzkosten &d) {
                EXPECT_TRUE(d.rbSteuerAndere->isChecked());
                EXPECT_TRUE(d.edtSteuersatz->isEnabled());
                EXPECT_EQ(d.edtSteuersatz->Value(), 7.0);
                d.rbSteuerNormal->click();
                EXPECT_FALSE(d.edtSteuersatz->isEnabled());
                EXPECT_EQ(d.edtSteuersatz->Value(), 19.0);
                // Choosing the other rate again frees the field but does not bring back the 7: the
                // 19 set by the normal rate stays and is what OK stores.
                d.rbSteuerAndere->click();
                EXPECT_TRUE(d.edtSteuersatz->isEnabled());
                d.btnOk->Click();
            });
        EXPECT_EQ(list.vlvList->Model()->CellText(list.vlvList->ObjectAt(0), 2), u"19,0 %"_s);
    });
    EXPECT_EQ(column(u"PREIS_ZUSATZKOSTEN"_s, u"STEUERSATZ"_s, oid).toDouble(), 19.0);
}

TEST_F(ZusatzkostenList, AFailedSaveOfANewItemIsShownAndNothingIsAdded)
{
    // The trigger names this exception, so the exception has to be created first. Only inserts are
    // refused; the list can still be opened and read.
    Exec(u"create exception E_GESPERRT 'gesperrt'"_s);
    Exec(
        u"create trigger TR_ZUSATZ_GESPERRT for PREIS_ZUSATZKOSTEN before insert as begin exception E_GESPERRT; end"_s);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openZusatzkosten([&](TfrmZusatzkostenList &list) {
        int round = 0;
        const int shown = withDialog<TfrmZusatzkosten>([&] { list.actAddItem->Execute(); },
            [&](TfrmZusatzkosten &d) {
                // The callback runs once per dialog shown. The first round enters the data and
                // fails on the trigger; the second sees the reopened dialog and cancels, since
                // another OK would fail again.
                if (round++ == 0) {
                    TypeInto(d.edtBuchtext, u"Prüfgebühr"_s);
                    TypeInto(d.edtBetrag, u"25"_s);
                    d.btnOk->Click();
                } else {
                    EXPECT_EQ(d.edtBuchtext->EditValue().toString(), u"Prüfgebühr"_s); // the input is kept
                    d.btnCancel->Click();
                }
            });
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(list.vlvList->RowCount(), 0);
    });
    EXPECT_EQ(Count(u"PREIS_ZUSATZKOSTEN"_s), 0);
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests()[0].Icon, mtError);
}

TEST_F(ZusatzkostenList, AnItemIsDeletedAfterTheQuestion)
{
    const QString oid = zusatzkosten(u"Lehrmaterial"_s, 49.9, 19);
    QList<int> answers { mrNo, mrYes };
    TQuestionAnswers messages([&](const MessageRequest &) { return answers.takeFirst(); });
    openZusatzkosten([&](TfrmZusatzkostenList &list) {
        // Round 0 is answered No and leaves 1 - 0 = 1 row, round 1 is answered Yes and leaves 1 -
        // 1 = 0.
        for (int i = 0; i < 2; ++i) {
            list.vlvList->SelectByOID(oid, false);
            list.ActionList->UpdateActions();
            list.actDeleteItem->Execute();
            EXPECT_EQ(list.vlvList->RowCount(), 1 - i);
        }
    });
    EXPECT_EQ(Texts(messages), (QStringList(2, u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?"_s)));
    EXPECT_EQ(Count(u"PREIS_ZUSATZKOSTEN"_s), 0);
}

// "Ja" to storing a second item of the same booking text, and the database refuses it: the
// error shows and the dialog opens again with the input; confirmed once the database takes
// it, the item is stored.
TEST_F(ZusatzkostenList, AFailedSaveAfterJaOpensTheDialogAgainWithTheInput)
{
    zusatzkosten(u"Lehrmaterial"_s, 49.9, 19);
    // Has to follow the storing of the first item, which is an insert into the same table.
    Forbid(u"PREIS_ZUSATZKOSTEN"_s, u"insert"_s);
    const int ja = mrYes;
    ScopedMessagePresenter messages(AnswerSaveQuestions(ja));
    const QString question
        = u"In der Liste gibt es schon einen Eintrag mit dem gleichen Buchtext.\r\nWollen Sie trotzdem speichern?"_s;
    openZusatzkosten([&](TfrmZusatzkostenList &list) {
        int round = 0;
        const int shown = withDialog<TfrmZusatzkosten>([&] { list.actAddItem->Execute(); },
            [&](TfrmZusatzkosten &d) {
                if (round++ == 0) {
                    TypeInto(d.edtBuchtext, u"Lehrmaterial"_s);
                    TypeInto(d.edtBetrag, u"30"_s);
                    d.btnOk->Click();
                    return;
                }
                // The question and then the error have been shown by the time the dialog returns.
                ASSERT_EQ(Texts(messages).size(), 2) << Texts(messages).join(u'|').toStdString();
                EXPECT_EQ(Texts(messages).first(), question);
                EXPECT_EQ(messages.Requests().last().Icon, mtError);
                EXPECT_EQ(d.edtBuchtext->EditValue().toString(), u"Lehrmaterial"_s);
                EXPECT_EQ(d.edtBetrag->Text(), u"30,00 €"_s);
                // The refused insert must leave no trace, neither a row in the grid nor one in the
                // table.
                EXPECT_EQ(list.vlvList->RowCount(), 1);
                EXPECT_EQ(Count(u"PREIS_ZUSATZKOSTEN"_s), 1);
                // Lifted before the second OK, which would otherwise be refused like the first.
                Allow(u"PREIS_ZUSATZKOSTEN"_s);
                d.btnOk->Click();
            });
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(list.vlvList->RowCount(), 2);
    });
    // The second OK asks about the duplicate again, so the order is question, error, question.
    EXPECT_EQ(Texts(messages).size(), 3);
    EXPECT_EQ(Texts(messages).last(), question);
    // The first item costs 49.9, so this counts only the new one and shows that the two attempts
    // stored it once.
    EXPECT_EQ(Scalar(u"select count(*) from PREIS_ZUSATZKOSTEN where BETRAG = 30"_s), u"1"_s);
}
