/*
 * Checks in the lookup manager what happens when leaving a changed page triggers a save that the
 * database refuses. The test adds an entry on one page, blocks inserts into its table, and clicks
 * another node of the navigation tree. It then expects page, tree selection and entry to stay,
 * lifts the block and repeats the click, which must store the entry and switch.
 */
#include "LookupManagerTestSupport.h"

#include "Gui/Verwaltung/fm_LkpLists.h"
#include "Gui/Verwaltung/frm_CustomDynamicItem.h"
#include "Gui/Verwaltung/frm_LookupManager.h"
#include "Models/u_DynamicLookupsBOM.h"

#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

class LookupManager : public LookupManagerFixture
{
protected:
    // Reads the names in grid order. The list comes back empty when the active page is not the
    // TfmLkpBeruf frame; a module must be active, since its pointer is used unchecked.
    static QStringList shown(const TfrmLookupManager &d)
    {
        QStringList names;
        if (auto *frame = qobject_cast<TfmLkpBeruf *>(d.ModuleManager->ActiveModule()->Frame.data()))
            for (int row = 0; row < frame->vlvList->RowCount(); ++row)
                names << frame->vlvList->Model()->CellText(frame->vlvList->ObjectAt(row), 0);
        return names;
    }
};

} // namespace

// "Ja" to saving the page before another page, and the database refuses the save: the error
// shows, the page with the new entry stays; once the database takes it, the next change of
// page stores it.
TEST_F(LookupManager, AFailedSaveAfterJaKeepsThePageAndItsEntries)
{
    store<TLkpBeruf>([](TLkpBeruf &b) { b.SetName(u"Maurer"_s); });
    // Set after the first record is stored, because it blocks inserts of the test as well.
    Forbid(u"LKP_BERUF"_s, u"insert"_s);
    const int ja = mrYes;
    ScopedMessagePresenter messages(AnswerSaveQuestions(ja));
    openList<TfrmLookupManager>(u"btnExtras_Lookupverwaltung"_s, [&](TfrmLookupManager &d) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return activePage(d) == u"Beruf"_s; }));
        auto *frame = qobject_cast<TfmLkpBeruf *>(d.ModuleManager->ActiveModule()->Frame.data());
        ASSERT_TRUE(frame);
        withDialog<TfrmLkpBeruf>([&] { frame->actAddListItem->trigger(); },
            [](TfrmLkpBeruf &entry) {
                TypeInto(entry.edtName, u"Bäcker"_s);
                entry.btnOk->Click();
            });
        EXPECT_EQ(shown(d), (QStringList { u"Bäcker"_s, u"Maurer"_s }));

        ClickTreeItem(d.vstNavBar, node(d, u"Postleitzahl"_s));
        QCoreApplication::processEvents();
        // The save question, then the error from the refused insert.
        ASSERT_EQ(Texts(messages).size(), 2) << Texts(messages).join(u'|').toStdString();
        EXPECT_EQ(
            Texts(messages).first(), u"Es wurden Daten geändert!\nWollen Sie die Änderungen speichern?"_s);
        EXPECT_EQ(messages.Requests().last().Icon, mtError);
        EXPECT_TRUE(Texts(messages).last().contains(u"gesperrt"_s));
        QTest::qWait(400); // no delayed switch follows
        EXPECT_EQ(activePage(d), u"Beruf"_s);
        EXPECT_EQ(d.vstNavBar->currentItem(), node(d, u"Beruf"_s));
        EXPECT_TRUE(node(d, u"Beruf"_s)->isSelected());
        EXPECT_EQ(shown(d), (QStringList { u"Bäcker"_s, u"Maurer"_s }));
        // The dialog must still count as changed, or the next change of page would not offer to
        // save.
        EXPECT_TRUE(d.Modified());
        EXPECT_EQ(Count(u"LKP_BERUF"_s), 1);

        Allow(u"LKP_BERUF"_s);
        ClickTreeItem(d.vstNavBar, node(d, u"Postleitzahl"_s));
        // Just the question is added this time; no error follows.
        EXPECT_EQ(Texts(messages).size(), 3);
        ASSERT_TRUE(QTest::qWaitFor([&] { return activePage(d) == u"Postleitzahl"_s; }));
        // Cancel comes after the page was stored, so it must not take the entry back.
        d.btnCancel->Click();
    });
    EXPECT_EQ(Scalar(u"select count(*) from LKP_BERUF where NAME = :P1"_s, u"Bäcker"_s), u"1"_s);
}
