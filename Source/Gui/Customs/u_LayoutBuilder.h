#pragma once
// The fluent language in which forms describe their layout in code: open a group of a
// kind, add items for controls, labels, separators and empty space, adjust the last
// group or item, add the standard button bars, close the group, and choose how the form
// sizes itself around the layout. Releasing the builder completes the layout.
//
//     auto b = CreateLayoutBuilder(layoutControl);
//     b->BeginFrame();
//     b->AddLabel(u"Name:"_s, 0, 0).HorzOffsets(2, 0);
//     b->AddItem(edtName, {}).ControlWidth(250);
//     b->EndGroup();
//     b->AddOkCancelBarSimple(0, {}, {}).EndGroup();
//     b->FormAutoSize();
#include "Platform/Widgets/Button.h"
#include "Platform/Widgets/LayoutControl.h"

#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;

enum TLayoutGroupKind {
    lgkNone,
    lgkFrame,
    lgkColGroup,
    lgkRowGroup,
    lgkBox,
    lgkPage,
    lgkPageTab,
    lgkHeader,
    lgkFormBar,
    lgkToolbar,
    lgkHorzBtnBar,
    lgkVertBtnBar
};
/// "None", "Frame", "ColGroup", … as the kinds are named.
QString LayoutGroupKindName(TLayoutGroupKind kind);

using TNotifyHandler = std::function<void()>;
using TTabChangedHandler = std::function<void(QTabWidget *tabs, int newIndex)>;

/// Works on the current group: the top of the group stack, or the root group.
class ILayoutGroupAccess
{
public:
    virtual ~ILayoutGroupAccess() = default;
    virtual TdxLayoutGroup *Group() = 0;
    virtual ILayoutGroupAccess &AlignHorz(TdxLayoutAlignHorz value) = 0;
    virtual ILayoutGroupAccess &AlignHorzClient() = 0;
    virtual ILayoutGroupAccess &AlignVert(TdxLayoutAlignVert value) = 0;
    virtual ILayoutGroupAccess &AlignVertClient() = 0;
    /// Left and right := horz, top and bottom := vert.
    virtual ILayoutGroupAccess &Offsets(int horz, int vert) = 0;
    virtual ILayoutGroupAccess &Width(int value) = 0;
    virtual ILayoutGroupAccess &TopOffset(int value) = 0;
    virtual ILayoutGroupAccess &BottomOffset(int value) = 0;
    virtual ILayoutGroupAccess &HorzOffsets(int left, int right) = 0;
    /// Closes the current group (see ILayoutBuilder::EndGroup).
    virtual ILayoutGroupAccess &EndGroup() = 0;
};

/// Works on the current item, the one the last add or header created; every operation
/// does nothing while there is none.
class ILayoutItemAccess
{
public:
    virtual ~ILayoutItemAccess() = default;
    virtual TdxLayoutItem *Item() = 0;
    virtual ILayoutItemAccess &AlignHorz(TdxLayoutAlignHorz value) = 0;
    virtual ILayoutItemAccess &AlignHorzClient() = 0;
    virtual ILayoutItemAccess &AlignVert(TdxLayoutAlignVert value) = 0;
    virtual ILayoutItemAccess &AlignVertClient() = 0;
    /// Whether the item's control may take the focus.
    virtual ILayoutItemAccess &CanBeFocused(bool value) = 0;
    virtual ILayoutItemAccess &ControlHeight(int value) = 0;
    virtual ILayoutItemAccess &ControlWidth(int value) = 0;
    virtual ILayoutItemAccess &CaptionWidth(int value) = 0;
    virtual ILayoutItemAccess &CaptionLayout(TdxCaptionLayout value) = 0;
    /// The caption above the control.
    virtual ILayoutItemAccess &CaptionTop() = 0;
    /// n blanks in front of the caption.
    virtual ILayoutItemAccess &Indent(int n) = 0;
    virtual ILayoutItemAccess &TopOffset(int value) = 0;
    virtual ILayoutItemAccess &BottomOffset(int value) = 0;
    virtual ILayoutItemAccess &HorzOffsets(int left, int right) = 0;
};

/// Opens and closes groups, adds items and bars, chooses the form mode. The destructor
/// ends the control's update (one layout pass) and applies the form mode to the
/// control's parent form.
class ILayoutBuilder
{
public:
    virtual ~ILayoutBuilder() = default;
    virtual TdxLayoutControl *LayoutControl() = 0;
    virtual ILayoutGroupAccess &GroupAccess() = 0;
    virtual ILayoutItemAccess &ItemAccess() = 0;

    /// A hidden vertical group with offsets top 5, left 7, right 7, bottom 5.
    virtual ILayoutGroupAccess &BeginFrame() = 0;
    /// A hidden vertical group.
    virtual ILayoutGroupAccess &BeginColGroup() = 0;
    /// A hidden horizontal group.
    virtual ILayoutGroupAccess &BeginRowGroup() = 0;
    virtual ILayoutGroupAccess &BeginPage(TTabChangedHandler onChange) = 0;
    /// A hidden tabbed group; a tab size above 0 replaces the computed tab-area height.
    virtual ILayoutGroupAccess &BeginPageEx(int tabSize, TTabChangedHandler onChange) = 0;
    /// A tab of the current tabbed group.
    virtual ILayoutGroupAccess &BeginPageTab(const QString &caption) = 0;
    /// A visible group with a border and the caption.
    virtual ILayoutGroupAccess &BeginBox(const QString &caption) = 0;
    /// A header line 21 pixels high across the full width; its label item becomes current.
    virtual ILayoutGroupAccess &BeginHeader(const QString &caption) = 0;
    virtual ILayoutGroupAccess &BeginHeaderItem(const QString &caption, TdxLayoutItem *&item) = 0;
    /// A header that holds a label control created by the builder.
    virtual ILayoutGroupAccess &BeginHeaderLabel(QLabel *&label, const QString &caption) = 0;

    /// A separator line and a row of controls: leftControls at the left, rightControls at
    /// the right; nullptr entries become separators. A width below 0 makes the controls
    /// 100 pixels wide, 0 keeps their width, any other sets it. Close it with EndGroup.
    virtual ILayoutGroupAccess &AddFormBar(const QList<QWidget *> &leftControls,
        const QList<QWidget *> &rightControls, int leftWidth, int rightWidth)
        = 0;
    virtual ILayoutGroupAccess &AddCloseBar(int width, TcxButton *&button, TNotifyHandler onClick) = 0;
    virtual ILayoutGroupAccess &AddCloseBarSimple(int width, TNotifyHandler onClick) = 0;
    virtual ILayoutGroupAccess &AddOkCancelBar(
        int width, TcxBtnArray &buttons, TNotifyHandler onOkClick, TNotifyHandler onCancelClick)
        = 0;
    virtual ILayoutGroupAccess &AddOkCancelBarSimple(
        int width, TNotifyHandler onOkClick, TNotifyHandler onCancelClick)
        = 0;
    /// Flat buttons that never take the focus, in a row at the bottom of a full-width group.
    virtual ILayoutGroupAccess &BeginToolbar(const TcxBtnArray &buttons, int buttonWidth) = 0;
    virtual ILayoutGroupAccess &BeginHorzBtnBar(
        const TcxBtnArray &buttons, int buttonWidth, int groupIndex, bool canBeFocused)
        = 0;
    virtual ILayoutGroupAccess &BeginHorzBtnBarEx(const TcxBtnArray &leftButtons,
        const TcxBtnArray &rightButtons, int leftWidth, int rightWidth, int leftGroupIndex,
        int rightGroupIndex, bool canBeFocused)
        = 0;
    virtual ILayoutGroupAccess &BeginVertBtnBar(
        const TcxBtnArray &buttons, int buttonWidth, int groupIndex, bool canBeFocused)
        = 0;
    /// Clears the current item and removes the top of the group stack, whatever its kind;
    /// every group-opening call (also the bars) is paired with one EndGroup.
    virtual ILayoutGroupAccess &EndGroup() = 0;

    /// An item for control; an empty caption hides the item's caption.
    virtual ILayoutItemAccess &AddItem(QWidget *control, const QString &caption) = 0;
    virtual ILayoutItemAccess &AddLabel(const QString &caption, int captionWidth, int horzOffset) = 0;
    virtual ILayoutItemAccess &AddSeparator() = 0;
    virtual ILayoutItemAccess &AddSplitter() = 0;
    virtual ILayoutItemAccess &AddEmptySpace(int width) = 0;

    /// Called when everything is added: Tab then follows the items in the order they were
    /// added, not the order in which their controls were made.
    virtual void FinishLayout() = 0;
    /// The layout fills the form, which is sizeable with the layout's size as its minimum.
    virtual void FormSizeable() = 0;
    /// The form takes the dialog border style and sizes itself to the layout.
    virtual void FormAutoSize() = 0;
    /// The layout fills the form, whose minimum size grows to the layout's size.
    virtual void FormMinSize() = 0;
    /// Nothing without a parent form; FormAutoSize for a form with the dialog border
    /// style; FormSizeable otherwise.
    virtual void FormAuto() = 0;
    /// 0 none, 1 sizeable, 2 auto size, 3 minimum size.
    virtual int FormMode() const = 0;
};

/// A builder on control. Without a look-and-feel the builder gives the control a
/// standard one (flat borders, root offsets 2 and 1, item offset 3).
std::unique_ptr<ILayoutBuilder> CreateLayoutBuilder(
    TdxLayoutControl *control, TdxLayoutLookAndFeel *lookAndFeel = nullptr);
/// A layout control placed in parent at left 0, top 0, and a builder on it.
std::unique_ptr<ILayoutBuilder> CreateLayoutControl(
    QWidget *parent, TdxLayoutLookAndFeel *lookAndFeel = nullptr);

/// One button on form: "btnBarBtnClose", "&Schließen", 100 x 25, cancel button, modal
/// result cancel, default when isDefault.
void CreateCloseButtonBar(QWidget *form, bool isDefault, TcxBtnArray &buttons, TNotifyHandler onClick);
/// "btnBarBtnOk" ("&Ok", modal result OK) and "btnBarBtnCancel" ("&Abbruch", cancel
/// button, modal result cancel), 100 x 25 each; OK is the default when okIsDefault, else
/// cancel.
void CreateOkCancelButtonBar(QWidget *form, bool okIsDefault, TcxBtnArray &buttons, TNotifyHandler onOkClick,
    TNotifyHandler onCancelClick);
/// widgets one below the other across parent; stretch (one of them, or nullptr) takes the
/// height left over.
void LayOutColumn(QWidget *parent, const QList<QWidget *> &widgets, const QWidget *stretch);
/// The right side of a page dialog: the header line (in headerPanel when given) above the
/// working area, both filling client.
void LayOutPagePanels(QWidget *headerPanel, QWidget *headerLabel, QWidget *client, QWidget *workingArea);
/// At least the width of the caption in the check box's font plus 30 pixels, so that the
/// caption is never cut; in a wider cell the box stands at the start. Nothing for nullptr.
void FitCheckBoxWidth(QWidget *checkBox);
