/*
 * Builds small dialogs with the layout builder and checks the widgets, sizes and modal results
 * that come out. The builder works like a stack: a Begin call or a bar opens a group, items go
 * into the open group, and EndGroup returns to the one around it. The Form calls come last, when
 * the content is known, and fix how the form is sized. Most tests keep the builder in an inner
 * block, so it is already gone when the finished form is examined.
 */
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Platform/Rtl/Color.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// AddCloseBar hands the button back through its reference argument, and the bar stays open until
// EndGroup.
TcxButton *closeButtonBuilt(QDialog &form, int width)
{
    TcxButton *button = nullptr;
    {
        auto b = CreateLayoutControl(&form);
        b->AddCloseBar(width, button, {}).EndGroup();
    }
    return button;
}

} // namespace

TEST(LayoutBuilder, CloseBarButtonWidths)
{
    // A negative width asks for the default, while 0 leaves the width the button was created with.
    // Both end at 100, but for different reasons.
    const struct
    {
        const char *name;
        int width;
        int expected;
    } cases[]
        = { { "negative: 100", -1, 100 }, { "0 keeps the created 100", 0, 100 }, { "explicit", 120, 120 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDialog form;
        TcxButton *button = closeButtonBuilt(form, c.width);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->width(), c.expected);
        EXPECT_EQ(button->objectName(), u"btnBarBtnClose"_s);
        EXPECT_EQ(button->text(), u"&Schließen"_s);
        EXPECT_EQ(button->ModalResult, mrCancel);
        // The bar has a single button, which therefore takes both the cancel and the default role.
        EXPECT_TRUE(button->Cancel());
        EXPECT_TRUE(button->isDefault());
    }
}

TEST(LayoutBuilder, AfterEndGroupThereIsNoCurrentItem)
{
    QDialog form;
    auto b = CreateLayoutControl(&form);
    auto *edit = new TcxTextEdit;
    b->BeginFrame();
    EXPECT_EQ(b->ItemAccess().Item(), nullptr); // opening a group clears it
    // ControlWidth returns the access object again, so settings can be chained and the item
    // fetched at the end.
    TdxLayoutItem *item = b->AddItem(edit, u"Name:"_s).ControlWidth(250).Item();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ControlWidth(), 250);
    b->EndGroup();
    EXPECT_EQ(b->ItemAccess().Item(), nullptr);
    b->ItemAccess().ControlWidth(99).CaptionWidth(10); // no item: nothing happens
    // Had the access still pointed to the last item, its widths would now be 99 and 10.
    EXPECT_EQ(item->ControlWidth(), 250);
    EXPECT_EQ(item->CaptionWidth(), 0);
    // Closing the only frame leads back to the root group, so the Begin and End calls are
    // balanced.
    EXPECT_EQ(b->GroupAccess().Group(), b->LayoutControl()->Root());
}

TEST(LayoutBuilder, FormAutoFollowsTheBorderStyle)
{
    // Builds the same content for each form, so only the border style can cause a different mode:
    // 2 for a dialog border, 1 for a sizeable one.
    auto build = [](QDialog &form) {
        auto b = CreateLayoutControl(&form);
        b->BeginFrame();
        b->AddLabel(u"Name für die Auswahl:"_s, 0, 0).HorzOffsets(2, 0);
        b->AddItem(new TcxMaskEdit, {}).ControlWidth(250);
        b->EndGroup();
        b->AddOkCancelBarSimple(0, {}, {}).EndGroup();
        b->FormAuto();
        return b->FormMode();
    };

    QDialog dialogStyle;
    SetFormBorderStyle(&dialogStyle, bsDialog);
    EXPECT_EQ(build(dialogStyle), 2);
    // The fixed size constraint ties the form to its size hint, so the user cannot resize it.
    EXPECT_EQ(dialogStyle.layout()->sizeConstraint(), QLayout::SetFixedSize);
    EXPECT_EQ(dialogStyle.size(), dialogStyle.sizeHint());
    EXPECT_EQ(FormBorderStyle(&dialogStyle), bsDialog);

    QDialog sizeable;
    EXPECT_EQ(build(sizeable), 1);
    // A sizeable form may grow, but its initial size is also its minimum, so the content is never
    // squeezed.
    EXPECT_EQ(sizeable.minimumSize(), sizeable.size());
    EXPECT_GE(sizeable.width(), 250);
    EXPECT_EQ(FormBorderStyle(&sizeable), bsSizeable);

    QWidget orphan; // a layout control without a parent form: no form mode
    auto *control = new TdxLayoutControl;
    {
        auto b = CreateLayoutBuilder(control);
        b->FormAuto();
        EXPECT_EQ(b->FormMode(), 0);
    }
    // The control was created without a parent, so nothing else deletes it; the builder using it
    // has to be gone first.
    delete control;
}

TEST(LayoutBuilder, FormBarPutsRightControlsAtTheRight)
{
    QDialog form;
    auto *left = new TcxButton(u"<<  &Zurück"_s);
    auto *right = new TcxButton(u"&Ok"_s);
    {
        auto b = CreateLayoutControl(&form);
        b->BeginFrame();
        b->AddItem(new TcxTextEdit, u"Name:"_s);
        b->EndGroup();
        // The two widths belong to the left and the right buttons: -1 gives the default 100 on the
        // left, and 120 is taken as given on the right.
        b->AddFormBar({ left }, { right }, -1, 120).EndGroup();
        b->FormSizeable();
    }
    // Made wider than the content needs, so the spare room has to show up between the two buttons.
    // Events are processed before measuring so that the layout has settled.
    form.resize(500, form.height());
    form.show();
    QApplication::processEvents();
    // Mapped to the form, because a button's own position only counts from its direct parent.
    const QPoint l = left->mapTo(&form, QPoint());
    const QPoint r = right->mapTo(&form, QPoint());
    EXPECT_EQ(left->width(), 100);
    EXPECT_EQ(right->width(), 120);
    EXPECT_LT(l.x(), r.x());
    // At a form width of 500 the right edge of the button must lie beyond 480.
    EXPECT_GT(r.x() + right->width(), form.width() - 20); // the right margin is 8 plus the offsets
    EXPECT_LT(l.x(), 20);
}

TEST(LayoutBuilder, HeaderLabelUsesTheHeaderLook)
{
    QDialog form;
    QLabel *label = nullptr;
    TdxLayoutGroup *header = nullptr;
    {
        auto b = CreateLayoutControl(&form);
        // The label comes back through the first argument while the call leaves its group open,
        // which is why an EndGroup has to follow.
        header = b->BeginHeaderLabel(label, u"Beruf hinzufügen, bearbeiten oder löschen..."_s).Group();
        b->EndGroup();
    }
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), u"Beruf hinzufügen, bearbeiten oder löschen..."_s);
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->palette().color(QPalette::Window), ColorToQColor(clBtnShadow));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), ColorToQColor(clWindow));
    EXPECT_EQ(header->Height(), 21);
    EXPECT_EQ(header->AlignHorz(), ahClient);
}

TEST(LayoutBuilder, OkCancelBarButtonsCloseWithTheirModalResults)
{
    // In the last row the Ok handler keeps the dialog open. The presenter presses nothing else, so
    // the modal call is expected to end with mrCancel and not mrOk.
    const struct
    {
        const char *name;
        QString button;
        bool keepOpen;
        int expected;
    } cases[] = {
        { "ok", u"btnBarBtnOk"_s, false, mrOk },
        { "cancel", u"btnBarBtnCancel"_s, false, mrCancel },
        { "ok handler keeps the form open", u"btnBarBtnOk"_s, true, mrCancel },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDialog form;
        int okClicks = 0;
        TcxBtnArray buttons;
        {
            auto b = CreateLayoutControl(&form);
            b->AddOkCancelBar(0, buttons,
                 [&] {
                     ++okClicks;
                     // Setting mrNone takes back the result of the Ok button, so the click must
                     // not close the form.
                     if (c.keepOpen)
                         SetFormModalResult(&form, mrNone);
                 },
                 {})
                .EndGroup();
            b->FormAutoSize();
        }
        ASSERT_EQ(buttons.size(), 2);
        EXPECT_EQ(buttons[0]->text(), u"&Ok"_s);
        EXPECT_EQ(buttons[1]->text(), u"&Abbruch"_s);
        EXPECT_TRUE(buttons[0]->isDefault());
        EXPECT_TRUE(buttons[1]->Cancel());
        bool stillOpenAfterClick = false;
        ScopedModalPresenter presenter([&](QDialog &d) {
            d.findChild<TcxButton *>(c.button)->click();
            // Read directly after the click, while the callback still runs; once ShowModal has
            // returned, the form would be closed in every case.
            stillOpenAfterClick = d.isVisible();
        });
        EXPECT_EQ(ShowModal(form), c.expected);
        EXPECT_EQ(stillOpenAfterClick, c.keepOpen);
    }
}

TEST(LayoutBuilder, PagesCallTheirHandlerAfterASwitch)
{
    QDialog form;
    QList<int> switched;
    TdxLayoutGroup *page = nullptr;
    {
        auto b = CreateLayoutControl(&form);
        page = b->BeginPage([&](QTabWidget *, int index) { switched << index; }).Group();
        b->BeginPageTab(u"Allgemein"_s);
        b->AddItem(new TcxTextEdit, u"Name:"_s);
        b->EndGroup();
        b->BeginPageTab(u"Bemerkung"_s);
        b->AddItem(new TcxMemo, {});
        b->EndGroup();
        // Closes the page group itself; the two EndGroup calls before it each closed one tab.
        b->EndGroup();
    }
    QTabWidget *tabs = page->TabWidget();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), u"Bemerkung"_s);
    tabs->setCurrentIndex(1);
    // Exactly one entry is expected. A QTabWidget also reports a change when its first tab is
    // added, and that must not reach the handler.
    EXPECT_EQ(switched, QList<int> { 1 });
}

TEST(LayoutBuilder, GroupKindsAndBars)
{
    EXPECT_EQ(LayoutGroupKindName(lgkNone), u"None"_s);
    EXPECT_EQ(LayoutGroupKindName(lgkFormBar), u"FormBar"_s);
    EXPECT_EQ(LayoutGroupKindName(lgkVertBtnBar), u"VertBtnBar"_s);

    QDialog form;
    // The null entry stands for a separator: A, null, B becomes a row of three items with an 8
    // pixel wide separator in the middle.
    TcxBtnArray buttons { new TcxButton(u"A"_s), nullptr, new TcxButton(u"B"_s) };
    TdxLayoutGroup *bar = nullptr;
    {
        auto b = CreateLayoutControl(&form);
        bar = b->BeginToolbar(buttons, 80).Group();
        b->EndGroup();
        TcxBtnArray tabs { new TcxButton(u"1"_s), new TcxButton(u"2"_s) };
        b->BeginHorzBtnBar(tabs, 0, 7, false).EndGroup();
        tabs[0]->click();
        tabs[1]->click();
        EXPECT_FALSE(tabs[0]->isChecked()); // one button of a group stays down
        EXPECT_TRUE(tabs[1]->isChecked());
    }
    // Toolbar buttons are flat and take no focus, so clicking one leaves the focus where it was.
    EXPECT_TRUE(buttons[0]->isFlat());
    EXPECT_EQ(buttons[0]->focusPolicy(), Qt::NoFocus);
    // The bar does not hold the buttons directly: its only child is a row group, and the items are
    // inside that.
    ASSERT_EQ(bar->Count(), 1);
    auto *row = qobject_cast<TdxLayoutGroup *>(bar->Items(0));
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->Count(), 3);
    EXPECT_EQ(static_cast<TdxLayoutItem *>(row->Items(1))->Kind(), likSeparator);
    EXPECT_EQ(row->Items(1)->Width(), 8);
    EXPECT_EQ(static_cast<TdxLayoutItem *>(row->Items(2))->ControlWidth(), 80);
    EXPECT_EQ(bar->EffectiveLookAndFeel()->ItemOffset, 1);
}
