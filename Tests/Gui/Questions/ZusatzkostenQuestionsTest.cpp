// "Zusatzkostenliste": "Ja" to storing a second item of the same booking text after the
// program's connection was ended from outside (an administrator, a restarting server). The
// save connects again and stores the item once; nobody is shown the engine's text.
#include "../Stammdaten/StammdatenTestSupport.h"
#include "QuestionDefaults.h"
#include "SaveFailures.h"

#include "Gui/Verwaltung/Preisliste/frm_Zusatzkosten.h"
#include "Gui/Verwaltung/Preisliste/frm_ZusatzkostenList.h"
#include "Models/u_Preis_ZusatzkostenBOM.h"

using namespace Qt::StringLiterals;

namespace {

class ZusatzkostenQuestions : public StammdatenFixture
{
};

} // namespace

TEST_F(ZusatzkostenQuestions, JaAfterTheConnectionWasEndedStoresTheItemOnce)
{
    store<TZusatzkosten>([](TZusatzkosten &z) {
        z.SetBuchtext(u"Lehrmaterial"_s);
        z.SetBetrag(Currency::FromDouble(49.9));
        z.SetSteuersatz(19);
    });
    TQuestionAnswers messages(
        [](const MessageRequest &r) { return r.Buttons.contains(mrYes) ? mrYes : mrOk; });
    openList<TfrmZusatzkostenList>(u"btnExtras_ZusatzkostenList"_s, [&](TfrmZusatzkostenList &list) {
        TOtherWorkstation other(DatabaseName());
        const int shown = withDialog<TfrmZusatzkosten>([&] { list.actAddItem->Execute(); },
            [&](TfrmZusatzkosten &d) {
                TypeInto(d.edtBuchtext, u"Lehrmaterial"_s);
                TypeInto(d.edtBetrag, u"30"_s);
                other.EndOtherConnections();
                ClickButton(d.btnOk);
            });
        EXPECT_EQ(shown, 1) << Texts(messages).join(u'|').toStdString();
        ASSERT_EQ(messages.Requests().size(), 1) << Texts(messages).join(u'|').toStdString();
        EXPECT_EQ(messages.Requests().first().Text,
            u"In der Liste gibt es schon einen Eintrag mit dem gleichen Buchtext.\r\nWollen Sie trotzdem speichern?"_s);
        ExpectButtons(messages.Requests().first(), mrYes, mrNo);
        EXPECT_EQ(list.vlvList->RowCount(), 2);
    });
    EXPECT_EQ(Scalar(u"select count(*) from PREIS_ZUSATZKOSTEN where BETRAG = 30"_s), u"1"_s);
}
