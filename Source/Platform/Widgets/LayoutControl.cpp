/*
 * Builds a tree of layout groups and items on top of Qt's box layouts and tab widgets. A property
 * setter stores its value and reports the change to the control, which lays out the whole tree
 * again unless an update is open. The pass starts at the root: each group applies its properties,
 * discards its old box layout and builds a new one from its children, going down into nested
 * groups on the way. Widgets survive this, only their arrangement is made anew. The tab order is
 * no part of that pass and is chained by a call of its own.
 */
#include "Platform/Widgets/LayoutControl.h"

#include "Platform/Widgets/Edits.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The handle of a splitter item: dragging it resizes the element before it.
class SplitterHandle : public QWidget
{
public:
    explicit SplitterHandle(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(6, 6);
    }
    std::function<void(int delta)> OnDrag;
    Qt::Orientation Orientation = Qt::Vertical;

    // The orientation is that of the movement: Qt::Vertical is a flat bar dragged up and down. The
    // constructor and earlier calls fix both or one of the dimensions, so the limits across the
    // movement must be lifted for the bar to span its group.
    void setOrientation(Qt::Orientation o)
    {
        Orientation = o;
        if (o == Qt::Vertical) {
            setMinimumWidth(0);
            setMaximumWidth(QWIDGETSIZE_MAX);
            setFixedHeight(6);
            setCursor(Qt::SplitVCursor);
        } else {
            setMinimumHeight(0);
            setMaximumHeight(QWIDGETSIZE_MAX);
            setFixedWidth(6);
            setCursor(Qt::SplitHCursor);
        }
    }

protected:
    // Global coordinates, because the handle itself moves while the element before it is resized.
    void mousePressEvent(QMouseEvent *e) override { FStart = e->globalPosition().toPoint(); }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (!(e->buttons() & Qt::LeftButton) || !OnDrag)
            return;
        const QPoint now = e->globalPosition().toPoint();
        const int delta = Orientation == Qt::Vertical ? now.y() - FStart.y() : now.x() - FStart.x();
        if (delta != 0) {
            OnDrag(delta);
            // Each step is measured from the one before: a press at 100 followed by moves to 104
            // and 107 reports 4 and then 3.
            FStart = now;
        }
    }

private:
    QPoint FStart;
};

// A tabbed group gets a tab widget whether hidden or not. Hidden means without frame and title,
// not invisible. The widget has no parent yet; the constructor of TdxLayoutElement gives it one.
QWidget *groupWidget(TdxLayoutDirection direction, bool hidden, const QString &caption)
{
    if (direction == ldTabbed)
        return new QTabWidget;
    if (!hidden)
        return new QGroupBox(caption);
    return new QWidget;
}

// A width of 120 gives the limits 120 to 120, or 120 to unlimited when the element stretches. Zero
// or less lifts both limits, which also undoes a size set earlier. Height works the same way.
void applySize(QWidget *w, int width, int height, bool clientHorz, bool clientVert)
{
    if (width > 0) {
        w->setMinimumWidth(width);
        w->setMaximumWidth(clientHorz ? QWIDGETSIZE_MAX : width);
    } else {
        w->setMinimumWidth(0);
        w->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    if (height > 0) {
        w->setMinimumHeight(height);
        w->setMaximumHeight(clientVert ? QWIDGETSIZE_MAX : height);
    } else {
        w->setMinimumHeight(0);
        w->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

} // namespace

// --- element ----------------------------------------------------------------------------------

TdxLayoutElement::TdxLayoutElement(TdxLayoutControl *control, TdxLayoutGroup *parent, QWidget *widget)
    : QObject(parent ? static_cast<QObject *>(parent) : static_cast<QObject *>(control))
    , FControl(control)
    , FParentGroup(parent)
    , FWidget(widget)
{
    // A widget without a parent would become a window of its own when shown.
    if (!widget->parentWidget())
        widget->setParent(parent ? parent->Widget() : control);
}

// Like the other setters that end in Changed, this lays out the whole tree at once unless an
// update is open, so a series of changes belongs inside one update.
void TdxLayoutElement::SetAlignHorz(TdxLayoutAlignHorz value)
{
    FAlignHorz = value;
    Changed();
}

void TdxLayoutElement::SetAlignVert(TdxLayoutAlignVert value)
{
    FAlignVert = value;
    Changed();
}

void TdxLayoutElement::SetOffsets(const QMargins &value)
{
    FOffsets = value;
    Changed();
}

void TdxLayoutElement::SetWidth(int value)
{
    FWidth = value;
    Changed();
}

void TdxLayoutElement::SetHeight(int value)
{
    FHeight = value;
    Changed();
}

void TdxLayoutElement::SetCaption(const QString &value)
{
    FCaption = value;
    Changed();
}

void TdxLayoutElement::SetVisible(bool value)
{
    FVisible = value;
    Changed();
}

// Where the parent decides, an element keeps its own size along the direction of the group and
// fills it across: ahLeft in a horizontal group, ahClient in a vertical or tabbed one. The root
// has no parent and therefore fills the control. EffectiveAlignVert mirrors this.
TdxLayoutAlignHorz TdxLayoutElement::EffectiveAlignHorz() const
{
    if (FAlignHorz != ahParentManaged)
        return FAlignHorz;
    return FParentGroup && FParentGroup->LayoutDirection() == ldHorizontal ? ahLeft : ahClient;
}

TdxLayoutAlignVert TdxLayoutElement::EffectiveAlignVert() const
{
    if (FAlignVert != avParentManaged)
        return FAlignVert;
    return FParentGroup && FParentGroup->LayoutDirection() == ldVertical ? avTop : avClient;
}

void TdxLayoutElement::Changed()
{
    if (FControl)
        FControl->changed();
}

// Runs in each layout pass and resets the size limits of the widget, so overrides that need other
// limits must set them after calling this.
void TdxLayoutElement::ApplyProperties()
{
    FWidget->setVisible(FVisible);
    applySize(FWidget, FWidth, FHeight, EffectiveAlignHorz() == ahClient, EffectiveAlignVert() == avClient);
}

// --- item -------------------------------------------------------------------------------------

TdxLayoutItem::TdxLayoutItem(
    TdxLayoutControl *control, TdxLayoutGroup *parent, TdxLayoutItemKind kind, QWidget *itemControl)
    : TdxLayoutElement(control, parent, kind == likSplitter ? new SplitterHandle(nullptr) : new QWidget)
    , FKind(kind)
    , FItemControl(itemControl)
{
    // The filter lets a click on the caption move the focus, see eventFilter.
    if (kind == likControl || kind == likLabel) {
        FCaptionLabel = new QLabel(Widget());
        FCaptionLabel->installEventFilter(this);
    }
    if (kind == likSeparator) {
        auto *line = new QFrame(Widget());
        line->setFrameShadow(QFrame::Sunken);
        // As the item's control the line is placed by rebuild like any other; its shape is chosen
        // in ApplyProperties.
        FItemControl = line;
    }
    if (kind == likSplitter) {
        auto *handle = static_cast<SplitterHandle *>(Widget());
        handle->OnDrag = [this](int delta) {
            TdxLayoutGroup *group = ParentGroup();
            // The position is looked up at each drag, so the handle acts on whatever element
            // stands before it now. An index of -1 (not in the group) or 0 (nothing before it)
            // ends the drag without effect.
            const int at = group ? group->IndexOf(this) : -1;
            if (at <= 0)
                return;
            TdxLayoutElement *before = group->Items(at - 1);
            // The size on screen is the starting point, since the stored one may be 0 for an
            // element that was never sized. At least 20 pixels remain: 150 with a delta of -140
            // gives 20.
            if (group->LayoutDirection() == ldHorizontal)
                before->SetWidth(std::max(20, before->Widget()->width() + delta));
            else
                before->SetHeight(std::max(20, before->Widget()->height() + delta));
        };
    }
    rebuild();
}

void TdxLayoutItem::SetShowCaption(bool value)
{
    FShowCaption = value;
    // Before Changed, because rebuild clears the caption's minimum width; the layout pass then
    // measures the caption again and restores the shared column.
    rebuild();
    Changed();
}

void TdxLayoutItem::SetCaption(const QString &value)
{
    TdxLayoutElement::SetCaption(value);
    rebuild();
}

void TdxLayoutItem::SetCaptionLayout(TdxCaptionLayout value)
{
    FCaptionLayout = value;
    rebuild();
    Changed();
}

void TdxLayoutItem::SetCaptionWidth(int value)
{
    FCaptionWidth = value;
    rebuild();
    Changed();
}

void TdxLayoutItem::SetIndent(int blanks)
{
    // The indent is a number of blanks put before the caption; a negative one counts as none.
    FIndent = std::max(0, blanks);
    rebuild();
    Changed();
}

void TdxLayoutItem::SetControlWidth(int value)
{
    FControlWidth = value;
    Changed();
}

void TdxLayoutItem::SetControlHeight(int value)
{
    FControlHeight = value;
    Changed();
}

void TdxLayoutItem::rebuild()
{
    QWidget *w = Widget();
    // These two kinds consist of their bare widget and have neither caption nor inner layout.
    if (FKind == likSplitter || FKind == likEmptySpace)
        return;
    const bool vertical = FCaptionLayout == clTop || FCaptionLayout == clBottom;
    if (!FLayout) {
        FLayout = new QBoxLayout(QBoxLayout::LeftToRight, w);
        FLayout->setSpacing(4);
    }
    // Deleting the layout items leaves the widgets alive as children of the item's widget, so they
    // can be added again in the new order.
    while (FLayout->count() > 0)
        delete FLayout->takeAt(0);
    FLayout->setDirection(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (FCaptionLabel) {
        FCaptionLabel->setText(QString(FIndent, u' ') + Caption());
        FCaptionLabel->setBuddy(FItemControl);
        if (FCaptionWidth > 0)
            FCaptionLabel->setFixedWidth(FCaptionWidth);
        else {
            // Lifts a fixed width left from an earlier SetCaptionWidth.
            FCaptionLabel->setMinimumWidth(0);
            FCaptionLabel->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    }
    if (FKind == likLabel) {
        FLayout->addWidget(FCaptionLabel, 1);
        FCaptionLabel->setVisible(true);
        return;
    }
    // An empty caption is hidden rather than added, so that it takes no space beside the control.
    const bool showCaption = FCaptionLabel && FShowCaption && !Caption().isEmpty();
    if (FCaptionLabel)
        FCaptionLabel->setVisible(showCaption);
    const bool captionFirst = FCaptionLayout == clLeft || FCaptionLayout == clTop;
    if (showCaption && captionFirst)
        FLayout->addWidget(FCaptionLabel, 0, vertical ? Qt::AlignLeft : Qt::AlignVCenter);
    // The control takes the free space through its stretch of 1; the caption with stretch 0 keeps
    // its own size.
    if (FItemControl)
        FLayout->addWidget(FItemControl, 1);
    if (showCaption && !captionFirst)
        FLayout->addWidget(FCaptionLabel, 0, vertical ? Qt::AlignLeft : Qt::AlignVCenter);
}

void TdxLayoutItem::ApplyProperties()
{
    TdxLayoutElement::ApplyProperties();
    if (FLayout)
        FLayout->setContentsMargins(Offsets());
    // Must follow the base call, whose size limits have just released the bar's thickness of 6
    // pixels. The class has no Q_OBJECT macro, hence dynamic_cast instead of qobject_cast.
    if (auto *handle = dynamic_cast<SplitterHandle *>(Widget()))
        handle->setOrientation(ParentGroup() && ParentGroup()->LayoutDirection() == ldHorizontal
                ? Qt::Horizontal
                : Qt::Vertical);
    if (FKind == likSeparator) {
        auto *line = static_cast<QFrame *>(FItemControl.data());
        line->setFrameShape(ParentGroup() && ParentGroup()->LayoutDirection() == ldHorizontal
                ? QFrame::VLine
                : QFrame::HLine);
    }
    if (FKind == likEmptySpace) {
        Widget()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        if (Width() <= 0)
            Widget()->setMinimumSize(4, 4);
    }
    if (FCaptionLabel) {
        // The look affects captions only when the item's own group has one set. A look inherited
        // from farther up leaves the colour alone and the weight normal.
        const TdxLayoutLookAndFeel *lf = ParentGroup() ? ParentGroup()->EffectiveLookAndFeel() : nullptr;
        QPalette p = FCaptionLabel->palette();
        if (lf && lf->CaptionColor.isValid() && ParentGroup()->LookAndFeel())
            p.setColor(QPalette::WindowText, lf->CaptionColor);
        FCaptionLabel->setPalette(p);
        QFont f = FCaptionLabel->font();
        f.setBold(lf && lf->CaptionBold && ParentGroup()->LookAndFeel());
        FCaptionLabel->setFont(f);
    }
    if (FItemControl && FKind == likControl) {
        // A control that stretches may grow beyond its set width but not shrink below it;
        // otherwise the width is fixed.
        const bool client = EffectiveAlignHorz() == ahClient;
        if (FControlWidth > 0) {
            FItemControl->setMinimumWidth(FControlWidth);
            FItemControl->setMaximumWidth(client ? QWIDGETSIZE_MAX : FControlWidth);
        }
        // a control that stretches with its group keeps the height as its minimum
        if (FControlHeight > 0 && EffectiveAlignVert() == avClient) {
            FItemControl->setMinimumHeight(FControlHeight);
            FItemControl->setMaximumHeight(QWIDGETSIZE_MAX);
        } else if (FControlHeight > 0) {
            FItemControl->setFixedHeight(FControlHeight);
        }
    }
}

// A press on the caption focuses the control if the layout control allows it and the control
// accepts focus at all. The event is not consumed here but handed on to the base class.
bool TdxLayoutItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FCaptionLabel && event->type() == QEvent::MouseButtonPress && FItemControl && Control()
        && Control()->FocusControlOnItemCaptionClick && FItemControl->focusPolicy() != Qt::NoFocus)
        FItemControl->setFocus(Qt::MouseFocusReason);
    return TdxLayoutElement::eventFilter(watched, event);
}

// --- group -------------------------------------------------------------------------------------

TdxLayoutGroup::TdxLayoutGroup(TdxLayoutControl *control, TdxLayoutGroup *parent,
    TdxLayoutDirection direction, bool hidden, const QString &caption)
    : TdxLayoutElement(control, parent, groupWidget(direction, hidden, caption))
    , FDirection(direction)
    , FHidden(hidden)
{
    // Stores the caption only; the title was already given to the group box when groupWidget made
    // it.
    TdxLayoutElement::SetCaption(caption);
    if (auto *tabs = TabWidget())
        connect(tabs, &QTabWidget::currentChanged, this, [this, tabs](int index) {
            // Called for changes by the user and by code alike, but not for those that relayout
            // causes while it refills the tabs, as it blocks the signals meanwhile.
            if (OnTabChanged && !tabs->signalsBlocked())
                OnTabChanged(tabs, index);
        });
}

void TdxLayoutGroup::SetCaption(const QString &value)
{
    TdxLayoutElement::SetCaption(value);
    if (auto *box = qobject_cast<QGroupBox *>(Widget()))
        box->setTitle(value);
}

TdxLayoutGroup *TdxLayoutGroup::CreateGroup(TdxLayoutDirection direction, bool hidden, const QString &caption)
{
    // The new group becomes an object child of this one, and its widget a child of this group's
    // widget. It takes part in the layout only once addChild has listed it.
    auto *group = new TdxLayoutGroup(Control(), this, direction, hidden, caption);
    addChild(group);
    return group;
}

TdxLayoutItem *TdxLayoutGroup::CreateItem(QWidget *control, const QString &caption)
{
    auto *item = new TdxLayoutItem(Control(), this, likControl, control);
    // The caption is set before the item is listed, so the layout pass started by addChild already
    // measures the finished label.
    item->SetCaption(caption);
    // an editor's messages name it as its label does
    if (auto *edit = qobject_cast<TcxCustomEdit *>(control); edit && edit->FieldCaption().isEmpty())
        edit->SetFieldCaption(caption);
    addChild(item);
    return item;
}

TdxLayoutItem *TdxLayoutGroup::CreateLabel(const QString &caption)
{
    auto *item = new TdxLayoutItem(Control(), this, likLabel, nullptr);
    item->SetCaption(caption);
    addChild(item);
    return item;
}

TdxLayoutItem *TdxLayoutGroup::CreateSeparator()
{
    auto *item = new TdxLayoutItem(Control(), this, likSeparator, nullptr);
    addChild(item);
    return item;
}

TdxLayoutItem *TdxLayoutGroup::CreateSplitter()
{
    auto *item = new TdxLayoutItem(Control(), this, likSplitter, nullptr);
    addChild(item);
    return item;
}

TdxLayoutItem *TdxLayoutGroup::CreateEmptySpace(int width)
{
    auto *item = new TdxLayoutItem(Control(), this, likEmptySpace, nullptr);
    if (width > 0)
        item->SetWidth(width);
    addChild(item);
    return item;
}

void TdxLayoutGroup::addChild(TdxLayoutElement *child)
{
    // The order of creation is the order in the layout, except that end-aligned children are moved
    // behind the others.
    FChildren.append(child);
    Changed();
}

void TdxLayoutGroup::SetLookAndFeel(TdxLayoutLookAndFeel *value)
{
    FLookAndFeel = value;
    Changed();
}

// The nearest look on the way up to the root wins, then that of the control; the result may still
// be null.
TdxLayoutLookAndFeel *TdxLayoutGroup::EffectiveLookAndFeel() const
{
    for (const TdxLayoutGroup *g = this; g; g = g->ParentGroup())
        if (g->FLookAndFeel)
            return g->FLookAndFeel;
    return Control() ? Control()->LookAndFeel() : nullptr;
}

QTabWidget *TdxLayoutGroup::TabWidget() const
{
    return qobject_cast<QTabWidget *>(Widget());
}

void TdxLayoutGroup::SetTabSize(int value)
{
    FTabSize = value;
    Changed();
}

void TdxLayoutGroup::ApplyProperties()
{
    TdxLayoutElement::ApplyProperties();
    QWidget *w = Widget();
    // The background colour comes from the group's own look only, while the flat border below also
    // follows an inherited one.
    if (FLookAndFeel && FLookAndFeel->GroupColor.isValid()) {
        w->setAutoFillBackground(true);
        QPalette p = w->palette();
        p.setColor(QPalette::Window, FLookAndFeel->GroupColor);
        w->setPalette(p);
    }
    if (auto *box = qobject_cast<QGroupBox *>(w)) {
        const TdxLayoutLookAndFeel *lf = EffectiveLookAndFeel();
        box->setFlat(lf && lf->FlatBorders);
    }
}

void TdxLayoutGroup::relayout()
{
    ApplyProperties();
    if (QTabWidget *tabs = TabWidget()) {
        // Clearing and refilling changes the current page several times, which must not reach
        // OnTabChanged.
        const QSignalBlocker block(tabs);
        const int current = tabs->currentIndex();
        // Removes the pages without deleting their widgets; the visible children are added again
        // below, and an invisible one simply gets no tab.
        tabs->clear();
        for (TdxLayoutElement *child : std::as_const(FChildren)) {
            if (auto *g = qobject_cast<TdxLayoutGroup *>(child))
                g->relayout();
            else
                child->ApplyProperties();
            if (child->Visible())
                tabs->addTab(child->Widget(), child->Caption());
        }
        if (FTabSize > 0)
            tabs->tabBar()->setFixedHeight(FTabSize);
        // The former index is kept while it is in range. If 2 was current and two pages are left,
        // the first one is shown.
        tabs->setCurrentIndex(current >= 0 && current < tabs->count() ? current : 0);
        return;
    }

    QWidget *w = Widget();
    // A widget takes only one layout, so the old one has to go before the new one is made. The
    // child widgets are not owned by the layout and stay.
    delete w->layout();
    auto *l
        = new QBoxLayout(FDirection == ldHorizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, w);
    const TdxLayoutLookAndFeel *lf = EffectiveLookAndFeel();
    l->setSpacing(lf ? lf->ItemOffset : 3);
    QMargins margins = Offsets();
    // Only the root adds the outer margin; in nested groups it would add up with every level.
    if (!ParentGroup() && lf)
        margins += QMargins(lf->ItemsAreaOffsetHorz, lf->ItemsAreaOffsetVert, lf->ItemsAreaOffsetHorz,
            lf->ItemsAreaOffsetVert);
    l->setContentsMargins(margins);

    const bool horizontal = FDirection == ldHorizontal;
    // Ranks a child along the group's direction: 0 at the start, 1 at the end, 2 taking the free
    // space. Centred children have no place of their own here and count as start.
    auto mainAxis = [horizontal](const TdxLayoutElement *e) {
        if (horizontal) {
            switch (e->EffectiveAlignHorz()) {
            case ahClient:
                return 2;
            case ahRight:
                return 1;
            default:
                return 0;
            }
        }
        switch (e->EffectiveAlignVert()) {
        case avClient:
            return 2;
        case avBottom:
            return 1;
        default:
            return 0;
        }
    };
    // An empty alignment lets the widget fill the group across its direction.
    auto crossAxis = [horizontal](const TdxLayoutElement *e) -> Qt::Alignment {
        if (horizontal) {
            switch (e->EffectiveAlignVert()) {
            case avTop:
                return Qt::AlignTop;
            case avCenter:
                return Qt::AlignVCenter;
            case avBottom:
                return Qt::AlignBottom;
            default:
                return {};
            }
        }
        switch (e->EffectiveAlignHorz()) {
        case ahLeft:
            return Qt::AlignLeft;
        case ahCenter:
            return Qt::AlignHCenter;
        case ahRight:
            return Qt::AlignRight;
        default:
            return {};
        }
    };

    // Start-aligned and client-aligned children keep their order at the start; the
    // end-aligned ones follow at the end, behind the free space.
    QList<TdxLayoutElement *> startChildren, endChildren;
    bool hasClient = false;
    for (TdxLayoutElement *child : std::as_const(FChildren)) {
        if (auto *g = qobject_cast<TdxLayoutGroup *>(child))
            g->relayout();
        else
            child->ApplyProperties();
        if (!child->Visible()) {
            // The widget stays with its group without a place in the layout, so it leaves no gap
            // and can return in a later pass.
            child->Widget()->setParent(w);
            child->Widget()->hide();
            continue;
        }
        const int axis = mainAxis(child);
        hasClient = hasClient || axis == 2;
        (axis == 1 ? endChildren : startChildren).append(child);
    }
    // A client child alone gets a stretch, so several of them share the free space.
    for (TdxLayoutElement *child : std::as_const(startChildren))
        l->addWidget(child->Widget(), mainAxis(child) == 2 ? 1 : 0, crossAxis(child));
    // Without a client child this stretch takes the free space. The children A (left), B (right),
    // C (left) of a horizontal group end up as A, C, space, B.
    if (!hasClient)
        l->addStretch(1);
    for (TdxLayoutElement *child : std::as_const(endChildren))
        l->addWidget(child->Widget(), 0, crossAxis(child));
    // Captions share a column only where items stand one below the other. The step comes last
    // because it needs the children's properties, such as a bold caption, applied.
    if (!horizontal)
        alignCaptions();
}

void TdxLayoutGroup::alignCaptions()
{
    // The left captions of the items one below the other share one width, so that
    // their controls start in one column.
    QList<QLabel *> captions;
    int width = 0;
    for (TdxLayoutElement *child : std::as_const(FChildren)) {
        auto *item = qobject_cast<TdxLayoutItem *>(child);
        // a hidden row group counts with its first item (a control with a unit after it)
        if (auto *row = qobject_cast<TdxLayoutGroup *>(child); row && row->Visible() && row->Hidden()
            && row->LayoutDirection() == ldHorizontal && row->Count() > 0)
            item = qobject_cast<TdxLayoutItem *>(row->Items(0));
        // Captions with a width of their own, above or behind the control, or not shown stay out
        // of the common column.
        if (!item || !item->Visible() || item->Kind() != likControl || item->CaptionLayout() != clLeft
            || item->CaptionWidth() > 0 || !item->ShowCaption() || item->Caption().isEmpty()
            || !item->CaptionLabel())
            continue;
        captions << item->CaptionLabel();
        width = std::max(width, item->CaptionLabel()->sizeHint().width());
    }
    // Widths of 40, 72 and 55 all become at least 72. A single caption has nothing to line up
    // with.
    if (captions.size() > 1)
        for (QLabel *caption : std::as_const(captions))
            caption->setMinimumWidth(width);
}

// --- tab order -----------------------------------------------------------------------------------

namespace {

// The widgets that Tab stops at for w: w itself when Tab focuses it, else what its focus proxy
// stands for, else (a container) its descendants that Tab focuses, in their present order,
// without the parts of a compound one.
void addTabStops(QWidget *w, QList<QWidget *> &stops)
{
    if (w->focusPolicy() & Qt::TabFocus) {
        stops << w;
        return;
    }
    if (QWidget *proxy = w->focusProxy()) {
        addTabStops(proxy, stops);
        return;
    }
    QList<QWidget *> inner;
    // The focus chain is a ring, so the walk ends when it comes back to w.
    for (QWidget *next = w->nextInFocusChain(); next && next != w; next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) && w->isAncestorOf(next) && !inner.contains(next))
            inner << next;
    for (QWidget *candidate : std::as_const(inner)) {
        bool part = false;
        // A candidate inside another candidate is a part of it: of an editable combo box and its
        // line edit only the combo box becomes a stop.
        for (QWidget *up = candidate->parentWidget(); up && up != w && !part; up = up->parentWidget())
            part = inner.contains(up);
        if (!part)
            stops << candidate;
    }
}

void collectTabStops(const TdxLayoutGroup *group, QList<QWidget *> &stops)
{
    // The tab widget comes before the contents of its pages, so Tab goes from the tabs into the
    // page.
    if (QTabWidget *tabs = group->TabWidget())
        addTabStops(tabs, stops);
    for (int i = 0; i < group->Count(); ++i) {
        TdxLayoutElement *element = group->Items(i);
        if (const auto *child = qobject_cast<const TdxLayoutGroup *>(element))
            collectTabStops(child, stops);
        else if (const auto *item = qobject_cast<const TdxLayoutItem *>(element); item && item->ItemControl())
            addTabStops(item->ItemControl(), stops);
    }
}

} // namespace

// Links each stop to the next in the order of the tree: A, B, C gives A to B and B to C. It reads
// the tree as it is now, so items created later need another call.
void TdxLayoutControl::ChainTabOrder()
{
    QList<QWidget *> stops;
    collectTabStops(FRoot, stops);
    QWidget *previous = nullptr;
    for (QWidget *stop : std::as_const(stops)) {
        // setTabOrder works only within one window, and two items may lead to the same stop.
        // Skipping leaves previous unchanged, so the chain goes on from the last accepted stop.
        if (stop == previous || (previous && previous->window() != stop->window()))
            continue;
        if (previous)
            QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

// --- control -------------------------------------------------------------------------------------

TdxLayoutControl::TdxLayoutControl(QWidget *parent)
    : QWidget(parent)
    , FLayout(new QBoxLayout(QBoxLayout::TopToBottom, this))
{
    // The root reports a change from its own constructor, before FRoot is assigned; changed
    // ignores it, and the Relayout below makes up for it.
    FRoot = new TdxLayoutGroup(this, nullptr, ldVertical, true, QString());
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->addWidget(FRoot->Widget());
    Relayout();
}

TdxLayoutControl::~TdxLayoutControl() = default;

void TdxLayoutControl::SetLookAndFeel(TdxLayoutLookAndFeel *value)
{
    FLookAndFeel = value;
    changed();
}

void TdxLayoutControl::EndUpdate()
{
    // Updates nest and only the last end lays out: a count of 2 falls to 1 without effect, then to
    // 0 with one pass. A surplus call does nothing.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Relayout();
}

void TdxLayoutControl::changed()
{
    if (FUpdateCount == 0 && FRoot)
        Relayout();
}

// Without an alignment flag the root fills the control in that direction; otherwise it keeps its
// preferred size at the left or top edge.
void TdxLayoutControl::applyRootAlignment()
{
    const bool fillHorz = FRoot->EffectiveAlignHorz() == ahClient;
    const bool fillVert = FRoot->EffectiveAlignVert() == avClient;
    Qt::Alignment a;
    if (!fillHorz)
        a |= Qt::AlignLeft;
    if (!fillVert)
        a |= Qt::AlignTop;
    FLayout->setAlignment(FRoot->Widget(), a);
}

void TdxLayoutControl::Relayout()
{
    // The tree comes first, since the hints invalidated and announced to the surrounding layout
    // afterwards depend on it.
    FRoot->relayout();
    applyRootAlignment();
    FLayout->invalidate();
    updateGeometry();
}

// The size the content would like to have, not the one the control has now.
QSize TdxLayoutControl::ContentSize() const
{
    return FLayout->totalSizeHint();
}
