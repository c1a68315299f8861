// "Lookupverwaltung": "Ja" to saving the changed page before another page, and the save fails
// for real: another workstation holds the changed entry (the save waits a second) or has deleted
// it. A German refusal, the page stays with the changed entry; a held entry is stored at the
// next change of page once it is free.
#include "../Verwaltung/LookupManagerTestSupport.h"
#include "QuestionDefaults.h"
#include "SaveFailures.h"

#include "Gui/Verwaltung/fm_LkpLists.h"
#include "Gui/Verwaltung/frm_CustomDynamicItem.h"
#include "Gui/Verwaltung/frm_LookupManager.h"
#include "Models/u_DynamicLookupsBOM.h"

#include <QToolBar>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// The helpers read the dialog anew at every call, so what they return belongs to the page that is
// active at that moment.
class LookupQuestions : public LookupManagerFixture
{
protected:
    // The cast yields null while another page is active, so the test asserts the result before it
    // first works with the frame.
    static TfmLkpBeruf *berufe(const TfrmLookupManager &d)
    {
        return qobject_cast<TfmLkpBeruf *>(d.ModuleManager->ActiveModule()->Frame.data());
    }
    // Collects the first column in the order of the list's rows. Comparing the result with a list
    // of one name therefore also checks that there is exactly one row.
    static QStringList shown(const TfmLkpBeruf &frame)
    {
        QStringList names;
        for (int row = 0; row < frame.vlvList->RowCount(); ++row)
            names << frame.vlvList->Model()->CellText(frame.vlvList->ObjectAt(row), 0);
        return names;
    }
};

} // namespace

TEST_F(LookupQuestions, AFailedSaveAfterJaKeepsThePageWithTheChangedEntry)
{
    // The guard must stay in a named variable: it puts the default wait back when it is destroyed,
    // so both passes run with the short one.
    const auto wait = ShortLockWait();
    // Stored once for both passes, so their order matters: the held pass ends with the row
    // renamed, the second one deletes it.
    const QString maurer = store<TLkpBeruf>([](TLkpBeruf &b) { b.SetName(u"Maurer"_s); });
    const QString name = u"select NAME from LKP_BERUF where OID = :P1"_s;
    for (const TSaveFailure failure : { TSaveFailure::RowHeldElsewhere, TSaveFailure::DeletedElsewhere }) {
        SCOPED_TRACE(FailureName(failure));
        const bool held = failure == TSaveFailure::RowHeldElsewhere;
        // Each pass needs its own name. After the first pass the row is already called
        // "Maurermeister", so typing that again would leave nothing to save.
        const QString neu = held ? u"Maurermeister"_s : u"Polier"_s;
        TOtherWorkstation other(DatabaseName());
        // The question offers "Ja" and gets it; the refusal has no such button and is closed with
        // OK.
        TQuestionAnswers messages(
            [](const MessageRequest &r) { return r.Buttons.contains(mrYes) ? mrYes : mrOk; });
        openList<TfrmLookupManager>(u"btnExtras_Lookupverwaltung"_s, [&](TfrmLookupManager &d) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return activePage(d) == u"Beruf"_s; }));
            TfmLkpBeruf *frame = berufe(d);
            ASSERT_TRUE(frame);
            frame->vlvList->SelectByOID(maurer, true);
            frame->UpdateActions();
            const int edited = withDialog<TfrmLkpBeruf>(
                [&] {
                    QWidget *button = frame->tbToolbar->widgetForAction(frame->actEditListItem);
                    ASSERT_TRUE(button);
                    QTest::mouseClick(button, Qt::LeftButton);
                },
                [&](TfrmLkpBeruf &entry) {
                    TypeInto(entry.edtName, neu);
                    entry.btnOk->Click();
                });
            ASSERT_EQ(edited, 1);
            // The conflict starts only after the entry's dialog has closed with OK, which changes
            // the page but not yet the table. So it is the save at the change of page that meets
            // it.
            if (held)
                other.Hold(u"LKP_BERUF"_s, maurer);
            else
                other.Exec(u"delete from LKP_BERUF where OID = :OID"_s, maurer);

            ClickTreeItem(d.vstNavBar, node(d, u"Postleitzahl"_s));
            QCoreApplication::processEvents();
            ASSERT_EQ(messages.Requests().size(), 2) << Texts(messages).join(u'|').toStdString();
            EXPECT_EQ(messages.Requests().first().Text,
                u"Es wurden Daten geändert!\nWollen Sie die Änderungen speichern?"_s);
            ExpectButtons(messages.Requests().first(), mrYes, mrNo);
            ExpectGermanRefusal(messages.Requests().last(), failure);
            QTest::qWait(400); // no delayed switch follows
            EXPECT_EQ(activePage(d), u"Beruf"_s);
            EXPECT_EQ(shown(*berufe(d)), QStringList { neu });
            EXPECT_TRUE(d.Modified());
            if (!held) {
                EXPECT_EQ(Count(u"LKP_BERUF"_s), 0) << "not written back";
                d.btnCancel->Click();
                // Leaves only the lambda, not the test.
                return;
            }
            // The table still has the old name while the page shows the new one: the refused save
            // wrote nothing.
            EXPECT_EQ(Scalar(name, maurer), u"Maurer"_s);
            // The held row has to be free before the second click, which then saves and changes
            // the page.
            other.Release();
            ClickTreeItem(d.vstNavBar, node(d, u"Postleitzahl"_s));
            ASSERT_TRUE(QTest::qWaitFor([&] { return activePage(d) == u"Postleitzahl"_s; }));
            EXPECT_EQ(Scalar(name, maurer), u"Maurermeister"_s);
            d.btnCancel->Click();
        });
    }
}
