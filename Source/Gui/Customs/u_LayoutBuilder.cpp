/*
 * Turns a sequence of fluent calls into a tree of layout groups and items inside a layout control,
 * then fits the surrounding form to the result. The builder keeps a stack of open groups and one
 * current item; opening a group, closing one or adding an item moves these, and two small accessor
 * objects apply their setters to whatever is current at that moment. The control's updates are
 * suspended from the builder's construction to its destruction, and the destructor also applies
 * the chosen form mode, so the form gets its size when the builder is released. The free functions
 * at the end create builders, make the standard dialog buttons and use the builder for common
 * column layouts.
 */
#include "Gui/Customs/u_LayoutBuilder.h"

#include "Platform/Rtl/Color.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>

using namespace Qt::StringLiterals;

// The kind's value is the index into the table, so the names must stay in the order of the
// enumerators: lgkBox is 4 and gives "Box". There is no range check; a new kind needs its name at
// the same position.
QString LayoutGroupKindName(TLayoutGroupKind kind)
{
    static const char *const names[] = { "None", "Frame", "ColGroup", "RowGroup", "Box", "Page", "PageTab",
        "Header", "FormBar", "Toolbar", "HorzBtnBar", "VertBtnBar" };
    return QString::fromLatin1(names[kind]);
}

namespace {

// Declared ahead because the accessors hold a reference to the builder; their bodies that call
// into it follow after the class, where it is complete.
class TLayoutBuilder;

// Stores no group of its own. Group() asks the builder on each call, so one accessor object serves
// the whole build, and a reference kept from an earlier Begin call works on the group that is
// current now, not on the one it was returned for.
class TLayoutGroupAccess : public ILayoutGroupAccess
{
public:
    explicit TLayoutGroupAccess(TLayoutBuilder &b)
        : B(b)
    {
    }
    TdxLayoutGroup *Group() override;
    ILayoutGroupAccess &AlignHorz(TdxLayoutAlignHorz value) override
    {
        Group()->SetAlignHorz(value);
        return *this;
    }
    ILayoutGroupAccess &AlignHorzClient() override { return AlignHorz(ahClient); }
    ILayoutGroupAccess &AlignVert(TdxLayoutAlignVert value) override
    {
        Group()->SetAlignVert(value);
        return *this;
    }
    ILayoutGroupAccess &AlignVertClient() override { return AlignVert(avClient); }
    // Replaces the four margins at once, so it has to come before TopOffset, BottomOffset or
    // HorzOffsets in a chain, or their values are lost.
    ILayoutGroupAccess &Offsets(int horz, int vert) override
    {
        Group()->SetOffsets(QMargins(horz, vert, horz, vert));
        return *this;
    }
    ILayoutGroupAccess &Width(int value) override
    {
        Group()->SetWidth(value);
        return *this;
    }
    // Reads the margins, changes one side and writes them back, so the other sides survive. After
    // BeginFrame (left 7, top 5, right 7, bottom 5), TopOffset(0) leaves 7, 0, 7, 5.
    ILayoutGroupAccess &TopOffset(int value) override
    {
        QMargins m = Group()->Offsets();
        m.setTop(value);
        Group()->SetOffsets(m);
        return *this;
    }
    ILayoutGroupAccess &BottomOffset(int value) override
    {
        QMargins m = Group()->Offsets();
        m.setBottom(value);
        Group()->SetOffsets(m);
        return *this;
    }
    ILayoutGroupAccess &HorzOffsets(int left, int right) override
    {
        QMargins m = Group()->Offsets();
        m.setLeft(left);
        m.setRight(right);
        Group()->SetOffsets(m);
        return *this;
    }
    // The chain continues on the enclosing group: whatever follows EndGroup() in the same
    // statement adjusts the parent of the group just closed.
    ILayoutGroupAccess &EndGroup() override;

private:
    TLayoutBuilder &B;
};

// The item counterpart of the group accessor. The builder has no current item at the start, after
// most group openings and after EndGroup, hence the test in front of each change.
class TLayoutItemAccess : public ILayoutItemAccess
{
public:
    explicit TLayoutItemAccess(TLayoutBuilder &b)
        : B(b)
    {
    }
    TdxLayoutItem *Item() override;
    ILayoutItemAccess &AlignHorz(TdxLayoutAlignHorz value) override
    {
        if (Item())
            Item()->SetAlignHorz(value);
        return *this;
    }
    ILayoutItemAccess &AlignHorzClient() override { return AlignHorz(ahClient); }
    ILayoutItemAccess &AlignVert(TdxLayoutAlignVert value) override
    {
        if (Item())
            Item()->SetAlignVert(value);
        return *this;
    }
    ILayoutItemAccess &AlignVertClient() override { return AlignVert(avClient); }
    // The focus policy belongs to the widget, not to the layout item, so an item without a control
    // is passed over. Qt::StrongFocus accepts focus by Tab and by click.
    ILayoutItemAccess &CanBeFocused(bool value) override
    {
        if (Item() && Item()->ItemControl())
            Item()->ItemControl()->setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus);
        return *this;
    }
    ILayoutItemAccess &ControlHeight(int value) override
    {
        if (Item())
            Item()->SetControlHeight(value);
        return *this;
    }
    ILayoutItemAccess &ControlWidth(int value) override
    {
        if (Item())
            Item()->SetControlWidth(value);
        return *this;
    }
    ILayoutItemAccess &CaptionWidth(int value) override
    {
        if (Item())
            Item()->SetCaptionWidth(value);
        return *this;
    }
    ILayoutItemAccess &CaptionLayout(TdxCaptionLayout value) override
    {
        if (Item())
            Item()->SetCaptionLayout(value);
        return *this;
    }
    ILayoutItemAccess &CaptionTop() override { return CaptionLayout(clTop); }
    ILayoutItemAccess &Indent(int n) override
    {
        if (Item())
            Item()->SetIndent(n);
        return *this;
    }
    // Only the top margin changes. A label added with a horzOffset of 4 has margins 4, 0, 4, 0,
    // and TopOffset(3) makes them 4, 3, 4, 0.
    ILayoutItemAccess &TopOffset(int value) override
    {
        if (Item()) {
            QMargins m = Item()->Offsets();
            m.setTop(value);
            Item()->SetOffsets(m);
        }
        return *this;
    }
    ILayoutItemAccess &BottomOffset(int value) override
    {
        if (Item()) {
            QMargins m = Item()->Offsets();
            m.setBottom(value);
            Item()->SetOffsets(m);
        }
        return *this;
    }
    ILayoutItemAccess &HorzOffsets(int left, int right) override
    {
        if (Item()) {
            QMargins m = Item()->Offsets();
            m.setLeft(left);
            m.setRight(right);
            Item()->SetOffsets(m);
        }
        return *this;
    }

private:
    TLayoutBuilder &B;
};

struct TLayoutGroupStackItem
{
    TdxLayoutGroup *Group;
    TLayoutGroupKind Kind;
};

// Holds the state of one build: the open groups, the current item and the form mode. The order of
// calls decides the nesting, since a new group or item goes into the group on top of the stack.
class TLayoutBuilder : public ILayoutBuilder
{
public:
    // Suspends the control's updates until the destructor, so the builder must not live longer
    // than the layout takes to describe. The accessors receive *this before construction is
    // finished, which works because they only store the reference.
    TLayoutBuilder(TdxLayoutControl *control, TdxLayoutLookAndFeel *lookAndFeel)
        : FControl(control)
        , FGroupAccess(*this)
        , FItemAccess(*this)
    {
        FControl->BeginUpdate();
        TdxLayoutLookAndFeel *lf = lookAndFeel;
        // Flat borders and the item offset of 3 are set only on a look-and-feel made here, which
        // the control owns as its parent.
        if (!lf) {
            lf = new TdxLayoutLookAndFeel(FControl);
            lf->FlatBorders = true;
            lf->ItemOffset = 3;
        }
        // Set on a look-and-feel passed in by the caller as well, so layouts that share the object
        // share these two values.
        lf->ItemsAreaOffsetHorz = 2;
        lf->ItemsAreaOffsetVert = 1;
        FControl->SetLookAndFeel(lf);
    }

    // The update ends first because the form modes measure the content and the form's size hint,
    // which need the finished layout. The control and its parent form must still exist here.
    ~TLayoutBuilder() override
    {
        FControl->EndUpdate();
        applyFormMode();
    }

    // With no group open the root takes the place of the stack's top, so items can be added and
    // offsets set before the first Begin call.
    TdxLayoutGroup *CurrentGroup() const { return FStack.isEmpty() ? FControl->Root() : FStack.last().Group; }
    TdxLayoutItem *CurrentItem() const { return FItem; }

    TdxLayoutControl *LayoutControl() override { return FControl; }
    ILayoutGroupAccess &GroupAccess() override { return FGroupAccess; }
    ILayoutItemAccess &ItemAccess() override { return FItemAccess; }

    ILayoutGroupAccess &BeginFrame() override
    {
        TdxLayoutGroup *g = push(ldVertical, true, {}, lgkFrame);
        g->SetOffsets(QMargins(7, 5, 7, 5));
        return FGroupAccess;
    }
    ILayoutGroupAccess &BeginColGroup() override
    {
        push(ldVertical, true, {}, lgkColGroup);
        return FGroupAccess;
    }
    ILayoutGroupAccess &BeginRowGroup() override
    {
        push(ldHorizontal, true, {}, lgkRowGroup);
        return FGroupAccess;
    }
    // A size of 0 fails the tabSize > 0 test in BeginPageEx, so the tab area keeps its computed
    // height.
    ILayoutGroupAccess &BeginPage(TTabChangedHandler onChange) override
    {
        return BeginPageEx(0, std::move(onChange));
    }
    ILayoutGroupAccess &BeginPageEx(int tabSize, TTabChangedHandler onChange) override
    {
        TdxLayoutGroup *g = push(ldTabbed, true, {}, lgkPage);
        g->OnTabChanged = std::move(onChange);
        if (tabSize > 0)
            g->SetTabSize(tabSize);
        return FGroupAccess;
    }
    // The tab is created in the current group, whatever that is. It has to be called directly
    // inside a BeginPage group, with the previous tab closed by EndGroup; otherwise the new tab is
    // nested in the old one.
    ILayoutGroupAccess &BeginPageTab(const QString &caption) override
    {
        push(ldVertical, true, caption, lgkPageTab);
        return FGroupAccess;
    }
    ILayoutGroupAccess &BeginBox(const QString &caption) override
    {
        push(ldVertical, false, caption, lgkBox);
        return FGroupAccess;
    }
    ILayoutGroupAccess &BeginHeader(const QString &caption) override
    {
        TdxLayoutItem *item = nullptr;
        return BeginHeaderItem(caption, item);
    }
    // The label becomes the current item only after pushHeader, since opening a group clears the
    // current item. The return value addresses the header group; ItemAccess() reaches the label.
    ILayoutGroupAccess &BeginHeaderItem(const QString &caption, TdxLayoutItem *&item) override
    {
        TdxLayoutGroup *g = pushHeader();
        item = g->CreateLabel(caption);
        item->SetAlignVert(avCenter);
        item->SetOffsets(QMargins(5, 0, 5, 0));
        FItem = item;
        return FGroupAccess;
    }
    // Uses a real QLabel, so the caller can change the text later through the returned pointer.
    // Being a widget, it gets the header's colours and bold font through its own palette and font.
    ILayoutGroupAccess &BeginHeaderLabel(QLabel *&label, const QString &caption) override
    {
        TdxLayoutGroup *g = pushHeader();
        TdxLayoutLookAndFeel *lf = HeaderLookAndFeel();
        label = new QLabel(caption, FControl);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Without the automatic fill the label would not paint the palette's Window colour set
        // below.
        label->setAutoFillBackground(true);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, lf->GroupColor);
        p.setColor(QPalette::WindowText, lf->CaptionColor);
        label->setPalette(p);
        QFont f = label->font();
        f.setBold(lf->CaptionBold);
        label->setFont(f);
        FItem = g->CreateItem(label);
        // The text is in the QLabel itself, so the item's own caption stays hidden. The client
        // alignments stretch the label, and with it the header colour, over the header line.
        FItem->SetShowCaption(false);
        FItem->SetAlignHorz(ahClient);
        FItem->SetAlignVert(avClient);
        FItem->SetOffsets(QMargins(3, 0, 3, 0));
        return FGroupAccess;
    }

    ILayoutGroupAccess &AddFormBar(const QList<QWidget *> &leftControls,
        const QList<QWidget *> &rightControls, int leftWidth, int rightWidth) override
    {
        TdxLayoutGroup *bar = push(ldVertical, true, {}, lgkFormBar);
        bar->SetAlignHorz(ahClient);
        bar->SetOffsets(QMargins(0, 2, 0, 6));
        bar->CreateSeparator();
        // The row and its left and right parts are created directly and not pushed, so the bar
        // remains the current group and one EndGroup closes the whole structure.
        TdxLayoutGroup *row = bar->CreateGroup(ldHorizontal, true);
        row->SetOffsets(QMargins(8, 3, 8, 0));
        if (!rightControls.isEmpty()) {
            TdxLayoutGroup *right = row->CreateGroup(ldHorizontal, true);
            right->SetAlignHorz(ahRight);
            placeControls(right, rightControls, rightWidth);
        }
        if (!leftControls.isEmpty())
            placeControls(row->CreateGroup(ldHorizontal, true), leftControls, leftWidth);
        return FGroupAccess;
    }
    // Creates the button on the control's parent and places it as the right part of a form bar.
    // The width goes through placeControls: 0 keeps the 100 pixels the button was made with, 80
    // makes it 80.
    ILayoutGroupAccess &AddCloseBar(int width, TcxButton *&button, TNotifyHandler onClick) override
    {
        TcxBtnArray buttons;
        CreateCloseButtonBar(FControl->parentWidget(), true, buttons, std::move(onClick));
        button = buttons.value(0);
        return AddFormBar({}, { button }, 0, width);
    }
    ILayoutGroupAccess &AddCloseBarSimple(int width, TNotifyHandler onClick) override
    {
        TcxButton *button = nullptr;
        return AddCloseBar(width, button, std::move(onClick));
    }
    // OK is the default button here. The caller's list is replaced and holds OK at index 0 and
    // cancel at index 1.
    ILayoutGroupAccess &AddOkCancelBar(
        int width, TcxBtnArray &buttons, TNotifyHandler onOkClick, TNotifyHandler onCancelClick) override
    {
        CreateOkCancelButtonBar(
            FControl->parentWidget(), true, buttons, std::move(onOkClick), std::move(onCancelClick));
        return AddFormBar({}, { buttons.value(0), buttons.value(1) }, 0, width);
    }
    ILayoutGroupAccess &AddOkCancelBarSimple(
        int width, TNotifyHandler onOkClick, TNotifyHandler onCancelClick) override
    {
        TcxBtnArray buttons;
        return AddOkCancelBar(width, buttons, std::move(onOkClick), std::move(onCancelClick));
    }

    // Only the outer bar is pushed; the row with the buttons is an inner group aligned to the
    // bar's bottom. A nullptr in buttons becomes a separator 8 wide.
    ILayoutGroupAccess &BeginToolbar(const TcxBtnArray &buttons, int buttonWidth) override
    {
        TdxLayoutGroup *bar = push(ldVertical, true, {}, lgkToolbar);
        bar->SetAlignHorz(ahClient);
        bar->SetLookAndFeel(ToolbarLookAndFeel());
        TdxLayoutGroup *row = bar->CreateGroup(ldHorizontal, true);
        row->SetAlignHorz(ahClient);
        row->SetAlignVert(avBottom);
        row->SetOffsets(QMargins(4, 0, 4, 0));
        for (TcxButton *button : buttons) {
            if (!button) {
                row->CreateSeparator()->SetWidth(8);
                continue;
            }
            button->setFlat(true);
            button->setFocusPolicy(Qt::NoFocus);
            addButtonItem(row, button, buttonWidth);
        }
        return FGroupAccess;
    }
    ILayoutGroupAccess &BeginHorzBtnBar(
        const TcxBtnArray &buttons, int buttonWidth, int groupIndex, bool canBeFocused) override
    {
        TdxLayoutGroup *bar = push(ldHorizontal, true, {}, lgkHorzBtnBar);
        bar->SetAlignHorz(ahClient);
        bar->SetLookAndFeel(ToolbarLookAndFeel());
        placeButtons(bar, buttons, buttonWidth, groupIndex, canBeFocused, 10);
        return FGroupAccess;
    }
    // Both halves are inner groups that are not pushed, so one EndGroup closes the bar. Each half
    // has its own button width and group index, while canBeFocused applies to both.
    ILayoutGroupAccess &BeginHorzBtnBarEx(const TcxBtnArray &leftButtons, const TcxBtnArray &rightButtons,
        int leftWidth, int rightWidth, int leftGroupIndex, int rightGroupIndex, bool canBeFocused) override
    {
        TdxLayoutGroup *bar = push(ldHorizontal, true, {}, lgkHorzBtnBar);
        bar->SetAlignHorz(ahClient);
        bar->SetLookAndFeel(ToolbarLookAndFeel());
        TdxLayoutGroup *right = bar->CreateGroup(ldHorizontal, true);
        right->SetAlignHorz(ahRight);
        placeButtons(right, rightButtons, rightWidth, rightGroupIndex, canBeFocused, 10);
        placeButtons(
            bar->CreateGroup(ldHorizontal, true), leftButtons, leftWidth, leftGroupIndex, canBeFocused, 10);
        return FGroupAccess;
    }
    // The separator width of 0 passed on here leaves the separators at their own size; the
    // horizontal bars use 10.
    ILayoutGroupAccess &BeginVertBtnBar(
        const TcxBtnArray &buttons, int buttonWidth, int groupIndex, bool canBeFocused) override
    {
        TdxLayoutGroup *bar = push(ldVertical, true, {}, lgkVertBtnBar);
        bar->SetAlignVert(avClient);
        bar->SetLookAndFeel(ToolbarLookAndFeel());
        placeButtons(bar, buttons, buttonWidth, groupIndex, canBeFocused, 0);
        return FGroupAccess;
    }

    // Clearing the item keeps later item setters from changing something in the closed group. With
    // an empty stack a surplus call does no more than that, and the root stays current.
    ILayoutGroupAccess &EndGroup() override
    {
        FItem = nullptr;
        if (!FStack.isEmpty())
            FStack.removeLast();
        return FGroupAccess;
    }

    ILayoutItemAccess &AddItem(QWidget *control, const QString &caption) override
    {
        FItem = CurrentGroup()->CreateItem(control, caption);
        FItem->SetShowCaption(!caption.isEmpty());
        return FItemAccess;
    }
    ILayoutItemAccess &AddLabel(const QString &caption, int captionWidth, int horzOffset) override
    {
        FItem = CurrentGroup()->CreateLabel(caption);
        FItem->SetCaptionWidth(captionWidth);
        FItem->SetOffsets(QMargins(horzOffset, 0, horzOffset, 0));
        return FItemAccess;
    }
    ILayoutItemAccess &AddSeparator() override
    {
        FItem = CurrentGroup()->CreateSeparator();
        return FItemAccess;
    }
    ILayoutItemAccess &AddSplitter() override
    {
        FItem = CurrentGroup()->CreateSplitter();
        return FItemAccess;
    }
    ILayoutItemAccess &AddEmptySpace(int width) override
    {
        FItem = CurrentGroup()->CreateEmptySpace(width);
        return FItemAccess;
    }

    // Acts at once, unlike the form calls below, which only note a mode for the destructor. Of
    // several form calls the last one counts.
    void FinishLayout() override { FControl->ChainTabOrder(); }
    void FormSizeable() override { FFormMode = 1; }
    void FormAutoSize() override { FFormMode = 2; }
    void FormMinSize() override { FFormMode = 3; }
    // The border style is read at the time of this call, not when the builder is released, so the
    // form's style must be set before it.
    void FormAuto() override
    {
        QWidget *form = FControl->parentWidget();
        if (!form)
            FFormMode = 0;
        else if (FormBorderStyle(form) == bsDialog)
            FormAutoSize();
        else
            FormSizeable();
    }
    int FormMode() const override { return FFormMode; }

private:
    // Every group that becomes current passes through here. It is created in the group current so
    // far and then put on the stack; the current item is cleared, so a caller that wants one must
    // set it afterwards.
    TdxLayoutGroup *push(
        TdxLayoutDirection direction, bool hidden, const QString &caption, TLayoutGroupKind kind)
    {
        TdxLayoutGroup *g = CurrentGroup()->CreateGroup(direction, hidden, caption);
        FStack.append({ g, kind });
        FItem = nullptr;
        return g;
    }

    TdxLayoutGroup *pushHeader()
    {
        TdxLayoutGroup *g = push(ldHorizontal, true, {}, lgkHeader);
        g->SetAlignHorz(ahClient);
        g->SetHeight(21);
        g->SetLookAndFeel(HeaderLookAndFeel());
        return g;
    }

    // Made on first use and shared by the headers of this builder. The control is its parent, so
    // it outlives the builder along with the groups that use it.
    TdxLayoutLookAndFeel *HeaderLookAndFeel()
    {
        if (!FHeaderLookAndFeel) {
            FHeaderLookAndFeel = new TdxLayoutLookAndFeel(FControl);
            FHeaderLookAndFeel->GroupColor = ColorToQColor(clBtnShadow);
            FHeaderLookAndFeel->CaptionColor = ColorToQColor(clWindow);
            FHeaderLookAndFeel->CaptionBold = true;
        }
        return FHeaderLookAndFeel;
    }

    TdxLayoutLookAndFeel *ToolbarLookAndFeel()
    {
        if (!FToolbarLookAndFeel) {
            FToolbarLookAndFeel = new TdxLayoutLookAndFeel(FControl);
            FToolbarLookAndFeel->ItemOffset = 1;
        }
        return FToolbarLookAndFeel;
    }

    // Sets the width on the widget itself: -1 gives 100 pixels, 0 changes nothing, 120 gives 120.
    // A nullptr entry becomes a separator.
    void placeControls(TdxLayoutGroup *group, const QList<QWidget *> &controls, int width)
    {
        for (QWidget *control : controls) {
            if (!control) {
                group->CreateSeparator();
                continue;
            }
            TdxLayoutItem *item = group->CreateItem(control);
            item->SetShowCaption(false);
            if (width < 0)
                control->setFixedWidth(100);
            else if (width > 0)
                control->setFixedWidth(width);
        }
    }

    // Sets the width on the layout item instead of the widget, and only above 0; here a negative
    // width has no special meaning and acts like 0.
    void addButtonItem(TdxLayoutGroup *group, TcxButton *button, int buttonWidth)
    {
        TdxLayoutItem *item = group->CreateItem(button);
        item->SetShowCaption(false);
        if (buttonWidth > 0)
            item->SetControlWidth(buttonWidth);
    }

    void placeButtons(TdxLayoutGroup *group, const TcxBtnArray &buttons, int buttonWidth, int groupIndex,
        bool canBeFocused, int separatorWidth)
    {
        for (TcxButton *button : buttons) {
            if (!button) {
                TdxLayoutItem *sep = group->CreateSeparator();
                if (separatorWidth > 0)
                    sep->SetWidth(separatorWidth);
                continue;
            }
            button->setFocusPolicy(canBeFocused ? Qt::StrongFocus : Qt::NoFocus);
            button->SetGroupIndex(groupIndex);
            addButtonItem(group, button, buttonWidth);
        }
    }

    // Runs from the destructor after the update has ended. Without a parent form, or with mode 0,
    // sizes and border style are left untouched.
    void applyFormMode()
    {
        QWidget *form = FControl->parentWidget();
        if (!form || FFormMode == 0)
            return;
        // A form without a layout gets one that holds only the control, without margins. An
        // existing layout is kept, and the control is not added to it; the sizes below are taken
        // from that layout.
        if (!form->layout()) {
            auto *l = new QVBoxLayout(form);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(FControl);
        }
        TdxLayoutGroup *root = FControl->Root();
        const QSize content = FControl->ContentSize();
        switch (FFormMode) {
        case 1:
            SetFormBorderStyle(form, bsSizeable);
            root->SetAlignHorz(ahClient);
            root->SetAlignVert(avClient);
            // Takes the larger value in each direction: a hint of 300 x 200 and a content of 280 x
            // 240 give 300 x 240. It comes before the minimum size, which is copied from the
            // resulting size.
            form->resize(form->layout()->totalSizeHint().expandedTo(content));
            // A part of a window keeps following its content (texts set later, rows added
            // later); frames are made without a parent, so only dialogs count as windows.
            if (form->isWindow() && form->inherits("QDialog"))
                form->setMinimumSize(form->size());
            break;
        case 2:
            SetFormBorderStyle(form, bsDialog);
            // With this constraint Qt keeps the form at the layout's size hint, so the user cannot
            // resize it and it follows later changes of the hint.
            form->layout()->setSizeConstraint(QLayout::SetFixedSize);
            form->adjustSize();
            break;
        case 3:
            root->SetAlignHorz(ahClient);
            root->SetAlignVert(avClient);
            // A larger minimum set before is kept per direction: 400 x 100 with a hint of 300 x
            // 250 becomes 400 x 250. The border style and the current alignment of the form are
            // not part of this mode.
            form->setMinimumSize(form->minimumSize().expandedTo(form->layout()->totalSizeHint()));
            break;
        }
    }

    // Not owned: the builder ends the control's update but does not delete it.
    TdxLayoutControl *FControl;
    TLayoutGroupAccess FGroupAccess;
    TLayoutItemAccess FItemAccess;
    // The innermost open group is last; empty means that the root group is current.
    QList<TLayoutGroupStackItem> FStack;
    TdxLayoutItem *FItem = nullptr;
    int FFormMode = 0;
    TdxLayoutLookAndFeel *FHeaderLookAndFeel = nullptr;
    TdxLayoutLookAndFeel *FToolbarLookAndFeel = nullptr;
};

TdxLayoutGroup *TLayoutGroupAccess::Group()
{
    return B.CurrentGroup();
}

ILayoutGroupAccess &TLayoutGroupAccess::EndGroup()
{
    return B.EndGroup();
}

TdxLayoutItem *TLayoutItemAccess::Item()
{
    return B.CurrentItem();
}

// Common to the close, OK and cancel buttons. The size is fixed at 100 x 25; a form bar may
// replace the width later, but the height stays.
TcxButton *makeBarButton(
    QWidget *form, const QString &name, const QString &caption, int modalResult, TNotifyHandler onClick)
{
    auto *button = new TcxButton(caption, form);
    button->setObjectName(name);
    button->setFixedSize(100, 25);
    button->ModalResult = modalResult;
    button->OnClick = std::move(onClick);
    return button;
}

} // namespace

// The caller has to keep the returned pointer while adding to the layout. Releasing it completes
// the layout, so a result that is not stored finishes at once.
std::unique_ptr<ILayoutBuilder> CreateLayoutBuilder(
    TdxLayoutControl *control, TdxLayoutLookAndFeel *lookAndFeel)
{
    return std::make_unique<TLayoutBuilder>(control, lookAndFeel);
}

// As the control's parent, the given widget is also the form that the form modes resize and
// restyle.
std::unique_ptr<ILayoutBuilder> CreateLayoutControl(QWidget *parent, TdxLayoutLookAndFeel *lookAndFeel)
{
    auto *control = new TdxLayoutControl(parent);
    control->move(0, 0);
    return CreateLayoutBuilder(control, lookAndFeel);
}

void CreateCloseButtonBar(QWidget *form, bool isDefault, TcxBtnArray &buttons, TNotifyHandler onClick)
{
    TcxButton *close
        = makeBarButton(form, u"btnBarBtnClose"_s, u"&Schließen"_s, mrCancel, std::move(onClick));
    close->SetCancel(true);
    close->setDefault(isDefault);
    buttons = { close };
}

// Exactly one of the two buttons becomes the default, since they receive opposite values. The
// cancel role stays with the cancel button either way.
void CreateOkCancelButtonBar(QWidget *form, bool okIsDefault, TcxBtnArray &buttons, TNotifyHandler onOkClick,
    TNotifyHandler onCancelClick)
{
    TcxButton *ok = makeBarButton(form, u"btnBarBtnOk"_s, u"&Ok"_s, mrOk, std::move(onOkClick));
    TcxButton *cancel
        = makeBarButton(form, u"btnBarBtnCancel"_s, u"&Abbruch"_s, mrCancel, std::move(onCancelClick));
    cancel->SetCancel(true);
    ok->setDefault(okIsDefault);
    cancel->setDefault(!okIsDefault);
    buttons = { ok, cancel };
}

// Reads the caption from either kind of check box; for another widget it stays empty and the
// minimum becomes 30.
void FitCheckBoxWidth(QWidget *checkBox)
{
    if (!checkBox)
        return;
    QString caption;
    if (auto *c = qobject_cast<QCheckBox *>(checkBox))
        caption = c->text();
    else if (auto *c = qobject_cast<TcxCheckBox *>(checkBox))
        caption = c->Caption();
    // The mnemonic mark is not drawn as a character, so it must not count: "&Aktiv" is measured as
    // "Aktiv", and a text 28 pixels wide gives a minimum of 58.
    caption.remove(u'&');
    // a minimum only: a box of fixed width would stand centred in a wider cell, away from the
    // other values of its column
    checkBox->setMinimumWidth(checkBox->fontMetrics().horizontalAdvance(caption) + 30);
    // Lifts an upper limit set earlier, for example by a fixed width, so the box can fill a wider
    // cell.
    checkBox->setMaximumWidth(QWIDGETSIZE_MAX);
}

// Builds a complete layout within the call: the builder is local, so its release at the end
// finishes the update and sizes parent. The widgets go straight into the root group, whose margins
// are set to 0.
void LayOutColumn(QWidget *parent, const QList<QWidget *> &widgets, const QWidget *stretch)
{
    auto b = CreateLayoutControl(parent);
    b->GroupAccess().Offsets(0, 0);
    for (QWidget *w : widgets) {
        // The reference is to the builder's single item accessor, so it addresses this widget only
        // until the next AddItem.
        ILayoutItemAccess &item = b->AddItem(w, {}).AlignHorzClient();
        if (w == stretch)
            item.AlignVertClient();
    }
    b->FormSizeable();
}

// With a header panel two layouts are made: the label fills the panel, then the panel stands above
// the working area in client. Without one the label takes the panel's place directly. The working
// area is the stretch widget, so it gets the remaining height.
void LayOutPagePanels(QWidget *headerPanel, QWidget *headerLabel, QWidget *client, QWidget *workingArea)
{
    if (headerPanel)
        LayOutColumn(headerPanel, { headerLabel }, nullptr);
    LayOutColumn(client, { headerPanel ? headerPanel : headerLabel, workingArea }, workingArea);
}
