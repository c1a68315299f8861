#pragma once
// A layout control: a tree of groups (vertical, horizontal or tabbed; hidden or with a
// captioned border) and items (a control with its caption, a label, a separator, a
// splitter, empty space) that places and sizes the controls of a form. Forms describe
// the tree through the layout builder; the control turns it into Qt layouts.
#include <QColor>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QTabWidget;
class QBoxLayout;
class TdxLayoutControl;
class TdxLayoutGroup;

enum TdxLayoutAlignHorz { ahLeft, ahCenter, ahRight, ahClient, ahParentManaged };
enum TdxLayoutAlignVert { avTop, avCenter, avBottom, avClient, avParentManaged };
enum TdxLayoutDirection { ldHorizontal, ldVertical, ldTabbed };
enum TdxCaptionLayout { clLeft, clTop, clRight, clBottom };

/// Colours, fonts and spacing shared by the groups that use it.
class TdxLayoutLookAndFeel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    /// Space between the items of a group.
    int ItemOffset = 3;
    /// Margins of the root group.
    int ItemsAreaOffsetHorz = 2;
    int ItemsAreaOffsetVert = 1;
    /// Background of groups (invalid: none) and the text of their captions.
    QColor GroupColor;
    QColor CaptionColor;
    bool CaptionBold = false;
    bool FlatBorders = false;
};

/// A group or an item of the tree.
class TdxLayoutElement : public QObject
{
    Q_OBJECT
public:
    TdxLayoutGroup *ParentGroup() const { return FParentGroup; }
    TdxLayoutControl *Control() const { return FControl; }
    /// The widget that stands for the element in its parent's layout.
    QWidget *Widget() const { return FWidget; }

    TdxLayoutAlignHorz AlignHorz() const { return FAlignHorz; }
    void SetAlignHorz(TdxLayoutAlignHorz value);
    TdxLayoutAlignVert AlignVert() const { return FAlignVert; }
    void SetAlignVert(TdxLayoutAlignVert value);
    const QMargins &Offsets() const { return FOffsets; }
    void SetOffsets(const QMargins &value);
    /// 0: the size the content asks for.
    int Width() const { return FWidth; }
    void SetWidth(int value);
    int Height() const { return FHeight; }
    void SetHeight(int value);
    QString Caption() const { return FCaption; }
    virtual void SetCaption(const QString &value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);

    /// The horizontal and vertical alignment in effect (parent-managed resolved).
    TdxLayoutAlignHorz EffectiveAlignHorz() const;
    TdxLayoutAlignVert EffectiveAlignVert() const;

protected:
    TdxLayoutElement(TdxLayoutControl *control, TdxLayoutGroup *parent, QWidget *widget);
    void Changed();
    virtual void ApplyProperties();
    friend class TdxLayoutGroup;
    friend class TdxLayoutControl;

private:
    TdxLayoutControl *FControl;
    TdxLayoutGroup *FParentGroup;
    QWidget *FWidget;
    TdxLayoutAlignHorz FAlignHorz = ahParentManaged;
    TdxLayoutAlignVert FAlignVert = avParentManaged;
    QMargins FOffsets;
    int FWidth = 0;
    int FHeight = 0;
    QString FCaption;
    bool FVisible = true;
};

enum TdxLayoutItemKind { likControl, likLabel, likSeparator, likSplitter, likEmptySpace };

class TdxLayoutItem : public TdxLayoutElement
{
    Q_OBJECT
public:
    TdxLayoutItemKind Kind() const { return FKind; }
    /// The item's control; nullptr for labels, separators, splitters and empty space.
    QWidget *ItemControl() const { return FItemControl; }
    /// The label that shows the caption (the text itself for a label item).
    QLabel *CaptionLabel() const { return FCaptionLabel; }

    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool value);
    void SetCaption(const QString &value) override;
    TdxCaptionLayout CaptionLayout() const { return FCaptionLayout; }
    void SetCaptionLayout(TdxCaptionLayout value);
    /// 0: the caption's own width.
    int CaptionWidth() const { return FCaptionWidth; }
    void SetCaptionWidth(int value);
    /// Blanks in front of the caption.
    void SetIndent(int blanks);
    /// 0: the control's own size.
    int ControlWidth() const { return FControlWidth; }
    void SetControlWidth(int value);
    int ControlHeight() const { return FControlHeight; }
    void SetControlHeight(int value);

protected:
    void ApplyProperties() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TdxLayoutItem(
        TdxLayoutControl *control, TdxLayoutGroup *parent, TdxLayoutItemKind kind, QWidget *itemControl);
    friend class TdxLayoutGroup;
    void rebuild();

    TdxLayoutItemKind FKind;
    QPointer<QWidget> FItemControl;
    QLabel *FCaptionLabel = nullptr;
    QBoxLayout *FLayout = nullptr;
    bool FShowCaption = true;
    TdxCaptionLayout FCaptionLayout = clLeft;
    int FCaptionWidth = 0;
    int FIndent = 0;
    int FControlWidth = 0;
    int FControlHeight = 0;
};

class TdxLayoutGroup : public TdxLayoutElement
{
    Q_OBJECT
public:
    TdxLayoutDirection LayoutDirection() const { return FDirection; }
    /// A hidden group shows neither border nor caption.
    bool Hidden() const { return FHidden; }
    void SetCaption(const QString &value) override;

    /// Appends a child group or item.
    TdxLayoutGroup *CreateGroup(TdxLayoutDirection direction, bool hidden, const QString &caption = {});
    TdxLayoutItem *CreateItem(QWidget *control, const QString &caption = {});
    TdxLayoutItem *CreateLabel(const QString &caption);
    TdxLayoutItem *CreateSeparator();
    TdxLayoutItem *CreateSplitter();
    TdxLayoutItem *CreateEmptySpace(int width = 0);

    int Count() const { return static_cast<int>(FChildren.size()); }
    TdxLayoutElement *Items(int index) const { return FChildren.value(index); }
    int IndexOf(const TdxLayoutElement *element) const
    {
        return static_cast<int>(FChildren.indexOf(const_cast<TdxLayoutElement *>(element)));
    }

    /// nullptr: the look-and-feel of the enclosing group or the control.
    TdxLayoutLookAndFeel *LookAndFeel() const { return FLookAndFeel; }
    void SetLookAndFeel(TdxLayoutLookAndFeel *value);
    TdxLayoutLookAndFeel *EffectiveLookAndFeel() const;

    /// Tabbed groups: the tab widget, the change handler (after the user switched tabs)
    /// and a tab-area height that replaces the computed one (0: computed).
    QTabWidget *TabWidget() const;
    std::function<void(QTabWidget *tabs, int newIndex)> OnTabChanged;
    void SetTabSize(int value);

protected:
    void ApplyProperties() override;

private:
    TdxLayoutGroup(TdxLayoutControl *control, TdxLayoutGroup *parent, TdxLayoutDirection direction,
        bool hidden, const QString &caption);
    friend class TdxLayoutControl;
    void relayout();
    void alignCaptions();
    void addChild(TdxLayoutElement *child);

    TdxLayoutDirection FDirection;
    bool FHidden;
    QList<TdxLayoutElement *> FChildren;
    QPointer<TdxLayoutLookAndFeel> FLookAndFeel;
    int FTabSize = 0;
};

class TdxLayoutControl : public QWidget
{
    Q_OBJECT
public:
    explicit TdxLayoutControl(QWidget *parent = nullptr);
    ~TdxLayoutControl() override;

    /// The hidden vertical group that holds everything.
    TdxLayoutGroup *Root() const { return FRoot; }
    TdxLayoutLookAndFeel *LookAndFeel() const { return FLookAndFeel; }
    void SetLookAndFeel(TdxLayoutLookAndFeel *value);

    /// No relayout while updating; the last EndUpdate lays out once.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool IsUpdating() const { return FUpdateCount > 0; }
    /// Builds the Qt layouts from the tree.
    void Relayout();
    /// The size the content asks for.
    QSize ContentSize() const;
    /// Clicking an item's caption focuses its control.
    bool FocusControlOnItemCaptionClick = true;
    /// Chains the Tab key through the items' controls in the order of the tree (a tabbed
    /// group's tabs before its pages), whatever order the controls were made in; a control
    /// that is a container of editors passes Tab through its editors in their own order.
    void ChainTabOrder();

private:
    friend class TdxLayoutElement;
    void changed();
    void applyRootAlignment();

    QBoxLayout *FLayout;
    TdxLayoutGroup *FRoot = nullptr;
    QPointer<TdxLayoutLookAndFeel> FLookAndFeel;
    int FUpdateCount = 0;
};
