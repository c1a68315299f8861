/*
 * Drives the account list and its edit dialog through actions and clicks, then checks what the
 * user sees against what the database holds. The fixture stores two clients before each test, and
 * its helpers add accounts and bookings as a test needs them. Each test sets up its
 * TQuestionAnswers before opening the list, since that object answers the message boxes that
 * appear meanwhile. The work happens in nested callbacks, the list outside and the dialog inside,
 * and the recorded messages are examined once the list is done.
 */
#include "QuestionDefaults.h"
#include "StammdatenTestSupport.h"

#include "Gui/Buchhaltung/frm_Buchkonto.h"
#include "Gui/Buchhaltung/frm_BuchkontoList.h"
#include "Models/u_BuchkontoBOM.h"
#include "Models/u_BuchungBOM.h"
#include "Models/u_MandantBOM.h"

using namespace Qt::StringLiterals;

namespace {

/// Picks the client with that caption as the user does.
void chooseMandant(TfrmBuchkonto &d, const QString &caption)
{
    QComboBox *combo = d.lcbMandant->Combo();
    const int index = combo->findText(caption);
    // findText gives -1 for an unknown caption, and the assertion returns before that index
    // reaches the mouse pick. It leaves only this helper, so the calling test goes on with the old
    // selection.
    ASSERT_GE(index, 0) << caption.toStdString();
    PickByMouse(combo, index);
}

} // namespace

class BuchkontoList : public StammdatenFixture
{
protected:
    void SetUp() override
    {
        StammdatenFixture::SetUp();
        // The stored OIDs are kept because the tests use them both as foreign keys and as expected
        // column values.
        nord = store<TMandant>([](TMandant &m) { m.SetName(u"Kasse Nord"_s); });
        sued = store<TMandant>([](TMandant &m) { m.SetName(u"Kasse Süd"_s); });
    }
    QString storeKonto(const QString &mandant, const QString &name)
    {
        return store<TBuchkonto>([&](TBuchkonto &k) {
            k.SetMandantOID(mandant);
            k.SetName(name);
        });
    }
    // The booking carries its own client beside the account's OID, which is why an account can
    // move to another client without its bookings.
    void storeBuchung(const QString &mandant, const QString &konto)
    {
        store<TBuchung>([&](TBuchung &b) {
            b.SetMandantOID(mandant);
            b.SetBuchkontoOID(konto);
            b.SetBuchungstext(u"Barverkauf"_s);
        });
    }
    QString nord, sued;
};

TEST_F(BuchkontoList, AddingNeedsAClientAndANameAndStoresTheAccount)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openList<TfrmBuchkontoList>(u"btnExtras_BuchkontoList"_s, [&](TfrmBuchkontoList &list) {
        EXPECT_EQ(list.windowTitle(), u"Buchkonten"_s);
        EXPECT_EQ(list.vlvList->RowCount(), 0);
        // The first callback opens the dialog, the second works inside it. Refused OK clicks keep
        // the same dialog open, so the count stays at 1.
        const int shown = withDialog<TfrmBuchkonto>([&] { list.actAddItem->Execute(); },
            [&](TfrmBuchkonto &d) {
                EXPECT_EQ(d.windowTitle(), u"Buchkonto"_s);
                // Three attempts follow: both fields empty, only the name filled, then both
                // filled. The first two must leave the dialog open.
                d.btnOk->Click();
                EXPECT_TRUE(d.isVisible());
                TypeInto(d.edtName, u"Bargeld Fahrschule Süd"_s);
                d.btnOk->Click();
                EXPECT_TRUE(d.isVisible());
                chooseMandant(d, u"Kasse Süd"_s);
                d.btnOk->Click();
            });
        EXPECT_EQ(shown, 1);
        ASSERT_EQ(list.vlvList->RowCount(), 1);
        EXPECT_EQ(list.vlvList->Model()->CellText(list.vlvList->ObjectAt(0), 0), u"Kasse Süd"_s);
        EXPECT_EQ(list.vlvList->Model()->CellText(list.vlvList->ObjectAt(0), 1), u"Bargeld Fahrschule Süd"_s);
    });
    const QStringList texts = Texts(messages);
    // One message per refused click, not per missing field: the first names both fields, the
    // second only the client.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].contains(u"Das Eingabefeld \"Mandant\" darf nicht leer sein."_s));
    EXPECT_TRUE(texts[0].contains(u"Das Eingabefeld \"Name\" darf nicht leer sein."_s));
    EXPECT_TRUE(texts[1].contains(u"\"Mandant\""_s));
    EXPECT_FALSE(texts[1].contains(u"\"Name\""_s));
    EXPECT_EQ(Scalar(u"select count(*) from BUCHKONTO where MANDANT_OID = :P1 and NAME = :P2"_s,
                  QVariantList { sued, u"Bargeld Fahrschule Süd"_s }),
        u"1"_s);
}

TEST_F(BuchkontoList, MovingAnAccountWithBookingsAsksAndTheBookingsKeepTheirClient)
{
    const QString konto = storeKonto(nord, u"Bank"_s);
    storeBuchung(nord, konto);
    storeBuchung(nord, konto);
    // Captured by reference below, so the reply can change from No to Yes while the dialog is
    // still open.
    int answer = mrNo;
    // Only a box offering Yes is treated as the question; plain notices get OK.
    TQuestionAnswers messages(
        [&](const MessageRequest &r) { return r.Buttons.contains(mrYes) ? answer : mrOk; });
    openList<TfrmBuchkontoList>(u"btnExtras_BuchkontoList"_s, [&](TfrmBuchkontoList &list) {
        list.vlvList->SelectByOID(konto, false);
        withDialog<TfrmBuchkonto>([&] { list.actEditItem->Execute(); },
            [&](TfrmBuchkonto &d) {
                EXPECT_EQ(d.GespeicherterMandantOID(), nord);
                chooseMandant(d, u"Kasse Süd"_s);
                d.btnOk->Click(); // No: the client must go back
                EXPECT_TRUE(d.isVisible());
                // The client is not picked again: Kasse Süd is still selected after the No, so the
                // second OK asks the same question and this time stores the change.
                answer = mrYes;
                d.btnOk->Click();
                EXPECT_FALSE(d.isVisible());
            });
    });
    const QList<MessageRequest> &shown = messages.Requests();
    // The question answered No, the notice that the client has to be Kasse Nord, and the question
    // again, answered Yes.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].Text,
        u"Im Journal gibt es 2 Buchung(en) für dieses Buchkonto\r\nund diesen Mandanten. Bestehende "
        u"Buchungen sind "
        u"von\r\neiner Änderung des Mandanten nicht betroffen.\r\n\r\nWollen Sie den Mandanten wirklich ändern?"_s);
    // No is the default, so confirming without reading does not move the account.
    EXPECT_EQ(shown[0].DefaultButton, mrNo);
    EXPECT_TRUE(shown[1].Text.contains(u"Das Eingabefeld Mandant muss auf \"Kasse Nord\" gesetzt werden."_s));
    EXPECT_EQ(column(u"BUCHKONTO"_s, u"MANDANT_OID"_s, konto), sued);
    // Both bookings still belong to the old client although their account now belongs to the other
    // one.
    EXPECT_EQ(Scalar(u"select count(*) from JOURNAL where MANDANT_OID = :P1 and BUCHKONTO_OID = :P2"_s,
                  QVariantList { nord, konto }),
        u"2"_s);
}

TEST_F(BuchkontoList, AnAccountWithBookingsIsNotDeletedAndTheListPrints)
{
    InstallStandardBerichte();
    const QString benutzt = storeKonto(nord, u"Bank"_s);
    const QString frei = storeKonto(nord, u"Kasse alt"_s);
    storeBuchung(nord, benutzt);
    // Every question gets Yes, so the account that survives was kept by the program and not by the
    // user's answer.
    TQuestionAnswers messages(
        [](const MessageRequest &r) { return r.Buttons.contains(mrYes) ? mrYes : mrOk; });
    openList<TfrmBuchkontoList>(u"btnExtras_BuchkontoList"_s, [&](TfrmBuchkontoList &list) {
        // The account in use comes first, which also shows that a refused deletion does not stop
        // the next one.
        for (const QString &oid : { benutzt, frei }) {
            list.vlvList->SelectByOID(oid, false);
            // The selection has just changed in code, so the actions are refreshed before the
            // delete action runs for this row.
            list.ActionList->UpdateActions();
            list.actDeleteItem->Execute();
        }
        // The names shown are client captions, so this proves that one row is left but not which;
        // the printed text and the counts below settle that.
        EXPECT_EQ(shownNames(list.vlvList), QStringList { u"Kasse Nord"_s });
        list.actPrintPreview->Execute();
    });
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(text.contains(u"Bank"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"Kasse alt"_s)) << text.toStdString();
    EXPECT_TRUE(
        Texts(messages).join(u'\n').contains(u"Im Journal gibt es 1 Buchung(en) für dieses Buchkonto."_s));
    EXPECT_EQ(Scalar(u"select count(*) from BUCHKONTO where OID = :P1"_s, benutzt), u"1"_s);
    EXPECT_EQ(Scalar(u"select count(*) from BUCHKONTO where OID = :P1"_s, frei), u"0"_s);
}
