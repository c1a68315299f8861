// The print alignments as the "Extras" menu opens them, on a real database.
#include "StammdatenTestSupport.h"

#include "Gui/Berichte/frm_Druckausrichtung.h"
#include "Gui/Berichte/frm_DruckausrichtungList.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/u_ShellFunctions.h"
#include "LayoutCheck.h"
#include "Models/u_DruckausrichtungBOM.h"
#include "QuestionDefaults.h"

#include <QDoubleSpinBox>

using namespace Qt::StringLiterals;

namespace {

// Stores alignments and reads back what the dialogs leave in the table.
class Druckausrichtungen : public StammdatenFixture
{
protected:
    // The top offset comes first, the left one second, while the dot's position has x, the left
    // offset, first. The return value is the new row's OID.
    QString ausrichtung(const QString &name, double oben, double links)
    {
        return store<TDruckausrichtung>([&](TDruckausrichtung &d) {
            d.SetName(name);
            d.SetVersatzOben(oben);
            d.SetVersatzLinks(links);
        });
    }
};

} // namespace

TEST_F(Druckausrichtungen, TheMenuOffersEditingOnlyAndTheDotFollowsTheOffsets)
{
    const QString laser = ausrichtung(u"Laser Büro"_s, 0, 0);
    ausrichtung(u"Nadeldrucker Empfang"_s, 1.5, -2);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openList<TfrmDruckausrichtungList>(
        u"btnExtras_Druckeinstellungen"_s, [&](TfrmDruckausrichtungList &list) {
            EXPECT_EQ(list.windowTitle(), u"Druckausrichtungen"_s);
            // Hidden alone is not enough: a shortcut could still run an action that is only
            // invisible, so the enabled state and the availability are checked as well.
            for (TAction *withdrawn : { list.actAddItem, list.actDeleteItem }) {
                list.ActionList->UpdateActions();
                EXPECT_FALSE(withdrawn->isVisible());
                EXPECT_FALSE(withdrawn->isEnabled()); // no key or click runs it
                EXPECT_FALSE(IsActionAvailable(withdrawn));
            }
            EXPECT_FALSE(list.actPrintPreview->isVisible());
            EXPECT_TRUE(list.actEditItem->isVisible());
            EXPECT_EQ(shownNames(list.vlvList), (QStringList { u"Laser Büro"_s, u"Nadeldrucker Empfang"_s }));
            list.vlvList->SelectByOID(laser, false);
            const int shown = withDialog<TfrmDruckausrichtung>([&] { list.actEditItem->Execute(); },
                [&](TfrmDruckausrichtung &d) {
                    // With both offsets 0 the dot stands at (114, 114); the other positions are
                    // counted from there.
                    EXPECT_EQ(d.pbCanvas->RedDot(), QPoint(114, 114));
                    SpinTo(d.sedtVersatzOben, 10);
                    SpinTo(d.sedtVersatzLinks, -5);
                    // Each unit moves the dot 2 px: x = 114 + 2 * -5 = 104 and y = 114 + 2 * 10 =
                    // 134.
                    EXPECT_EQ(d.pbCanvas->RedDot(), QPoint(104, 134)); // 20 px down, 10 px left
                    SpinTo(d.sedtVersatzLinks, 60); // the 0 that would pass 50 is refused
                    // Of the typed 60 only the 6 was taken, and that is where the key presses
                    // below start.
                    EXPECT_EQ(d.sedtVersatzLinks->Value(), 6);
                    for (int i = 0; i < 50; ++i) // the up key stops at the end of the range
                        PressKey(d.sedtVersatzLinks, Qt::Key_Up);
                    EXPECT_EQ(d.sedtVersatzLinks->Value(), 50);
                    // A fraction, to see below that it reaches the table unrounded.
                    SpinTo(d.sedtVersatzLinks, -5.5);
                    // The upper button of the top offset moves the print up.
                    d.sedtVersatzOben->SpinBox()->stepUp();
                    // stepUp() lowers this value, from 10 to 9, since a smaller top offset lies
                    // further up on the paper.
                    EXPECT_EQ(d.sedtVersatzOben->Value(), 9);
                    EXPECT_TRUE(LayoutProblems(&d).isEmpty())
                        << LayoutProblems(&d).join(u"\n"_s).toStdString();
                    SaveShot(&d, u"Druckausrichtung"_s);

                    // The refused OK must leave the dialog open, so that the name can be put right
                    // in the same dialog and the offsets entered so far are kept.
                    TypeInto(d.edtName, {});
                    d.btnOk->Click();
                    ASSERT_EQ(Texts(messages).size(), 1);
                    EXPECT_TRUE(Texts(messages).first().contains(
                        u"Das Eingabefeld \"Name\" darf nicht leer sein."_s));
                    EXPECT_TRUE(d.isVisible());
                    TypeInto(d.edtName, u"Laser Büro (Fach 2)"_s);
                    d.btnOk->Click();
                });
            EXPECT_EQ(shown, 1);
        });
    // Read from the table itself, so it shows what was stored: 9 from the step button, -5.5 from
    // typing.
    EXPECT_EQ(column(u"DRUCKAUSRICHTUNG"_s, u"NAME"_s, laser), u"Laser Büro (Fach 2)"_s);
    EXPECT_EQ(column(u"DRUCKAUSRICHTUNG"_s, u"VERSATZ_OBEN"_s, laser).toDouble(), 9);
    EXPECT_EQ(column(u"DRUCKAUSRICHTUNG"_s, u"VERSATZ_LINKS"_s, laser).toDouble(), -5.5);
}

TEST_F(Druckausrichtungen, AReadOnlyUserViewsWithoutChanging)
{
    const QString laser = ausrichtung(u"Laser"_s, 3, 4);
    int shown = 0;
    // One presenter serves both dialogs. Its callback is entered for the list and, while Execute()
    // is still running there, again for the alignment, which makes shown 2.
    ScopedModalPresenter presenter([&](QDialog &dialog) {
        ++shown;
        if (auto *list = qobject_cast<TfrmDruckausrichtungList *>(&dialog)) {
            list->ActionList->UpdateActions();
            EXPECT_FALSE(list->actEditItem->isVisible());
            EXPECT_TRUE(list->actViewItem->isVisible());
            list->vlvList->SelectByOID(laser, false);
            list->actViewItem->Execute();
        } else if (auto *d = qobject_cast<TfrmDruckausrichtung *>(&dialog)) {
            EXPECT_FALSE(d->btnOk->isVisible());
            // Two different offsets show a mix-up of the axes: x = 114 + 2 * 4 = 122 from the left
            // one, y = 114 + 2 * 3 = 120 from the top one.
            EXPECT_EQ(d->pbCanvas->RedDot(), QPoint(122, 120));
        }
    });
    // The last argument, true, opens the list read-only; editing gives way to viewing.
    RunShellFunction(u"TfrmDruckausrichtungList"_s, nullptr, true);
    EXPECT_EQ(shown, 2);
}

TEST_F(Druckausrichtungen, AnAlignmentInUseIsNotDeleted)
{
    const QString genutzt = ausrichtung(u"Genutzt"_s, 0, 0);
    const QString frei = ausrichtung(u"Frei"_s, 0, 0);
    // The stored report refers to genutzt, and this reference is what forbids the deletion;
    // nothing refers to frei.
    StoreBericht(17600, u"<report/>"_s, true, genutzt);
    // Every question is answered with yes, so a deletion that does not happen was refused by the
    // list and not by the user.
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    // Created directly, because the list opened from the menu withdraws the delete action.
    std::unique_ptr<TfrmDruckausrichtungList> list(
        TfrmDruckausrichtungList::Create<TfrmDruckausrichtungList>());
    list->SetDataObject(nullptr);
    list->vlvList->SelectByOID(genutzt, false);
    list->actDeleteItem->Execute();
    // The whole list of texts is compared: the refusal is the only message, so no question whether
    // to delete came before it.
    EXPECT_EQ(Texts(messages),
        QStringList { u"Die Druckausrichtung kann nicht gelöscht werden!\r\nEs gibt 1 Bericht(e) mit dieser "
                      u"Druckausrichtung."_s });
    EXPECT_EQ(Count(u"DRUCKAUSRICHTUNG"_s), 2);
    list->vlvList->SelectByOID(frei, false);
    list->actDeleteItem->Execute();
    EXPECT_EQ(Count(u"DRUCKAUSRICHTUNG"_s), 1);
}
