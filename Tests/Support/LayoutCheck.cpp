/*
 * Measures the widgets of a window and returns each finding as a line of text; an empty list means
 * that nothing was found. LayoutProblems walks the visible children and, depending on their kind,
 * uses visiblePart, textCut, checkView and HiddenRows on them. AltLetterClashes and ToolBarGaps
 * are walks of their own over the same window. The checks judge the geometry as it is at the call,
 * so the layout has to be settled before.
 */
#include "LayoutCheck.h"

#include "Platform/Widgets/Labels.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QString nameOf(const QWidget *w)
{
    QString text;
    // Asked before QLabel, because text() of a TcxLabel can differ from its full text, and the
    // message should show the full one.
    if (const auto *l = qobject_cast<const TcxLabel *>(w))
        text = l->FullText();
    else if (const auto *l = qobject_cast<const QLabel *>(w))
        text = l->text();
    else if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text();
    // One arg call with all three texts replaces them in a single pass, so a caption that itself
    // contains %2 is not filled in.
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(w->metaObject()->className()), text, w->objectName());
}

bool hasText(const QWidget *w)
{
    if (const auto *l = qobject_cast<const QLabel *>(w))
        return !l->text().isEmpty() || !l->pixmap().isNull();
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        return !b->text().isEmpty() || !b->icon().isNull();
    // Line edits and group boxes count even when empty, so one that is clipped is still reported.
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QGroupBox *>(w);
}

// The part of w that its ancestors up to window leave visible, in window coordinates;
// content of a scroll area counts as visible (the user scrolls to it).
QRect visiblePart(const QWidget *w, const QWidget *window, bool &scrolled)
{
    // Window has to be an ancestor of w, as mapTo demands.
    QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    scrolled = false;
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        // Only the viewport stops the walk. A scroll bar beside it is also a child of the area,
        // but is clipped like an ordinary widget.
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget());
            area && area->viewport() == p) {
            scrolled = true;
            return r;
        }
        // Each ancestor can only shrink the rectangle: a label from x 180, 60 wide, in a panel 200
        // wide keeps 20 pixels.
        r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    }
    return r & window->rect();
}

bool textCut(const QWidget *w)
{
    if (const auto *l = qobject_cast<const TcxLabel *>(w))
        return l->text() != l->FullText();
    // Wrapped text may be wider than the label, and rich text would be measured with its tags, so
    // both are left out. A text of 90 pixels with margin 4 needs 98, so a label 95 wide cuts it.
    if (const auto *l = qobject_cast<const QLabel *>(w))
        return !l->wordWrap() && l->textFormat() != Qt::RichText && l->pixmap().isNull()
            && l->width() < l->fontMetrics().horizontalAdvance(l->text().remove(u'&')) + 2 * l->margin();
    // Check boxes and radio buttons come before the general button case, because their size hint
    // includes the indicator, which the text width alone would miss.
    if (const auto *b = qobject_cast<const QCheckBox *>(w))
        return b->width() < b->sizeHint().width();
    if (const auto *b = qobject_cast<const QRadioButton *>(w))
        return b->width() < b->sizeHint().width();
    // A tool button that shows only its image keeps its text for the tooltip.
    if (const auto *t = qobject_cast<const QToolButton *>(w);
        t && t->toolButtonStyle() == Qt::ToolButtonIconOnly && !t->icon().isNull())
        return t->width() < t->iconSize().width();
    // Eight pixels are allowed for the frame: a text of 60 needs a button 68 wide. An empty text
    // cannot be cut.
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        return !b->text().isEmpty()
            && b->width() < b->fontMetrics().horizontalAdvance(QString(b->text()).remove(u'&')) + 8;
    return false;
}

// The header of a tree or table view; nullptr for a plain list.
const QHeaderView *headerOf(const QAbstractItemView *view)
{
    if (const auto *tree = qobject_cast<const QTreeView *>(view))
        return tree->header();
    if (const auto *table = qobject_cast<const QTableView *>(view))
        return table->horizontalHeader();
    return nullptr;
}

// The width a header section gives its caption, as the style draws it (margins, sort arrow
// and picture taken off).
int headerLabelRoom(const QHeaderView *header, int section)
{
    const QAbstractItemModel *model = header->model();
    QStyleOptionHeader opt;
    opt.initFrom(header);
    opt.state |= QStyle::State_Horizontal; // else the style takes the arrow's room off the height
    opt.rect = QRect(0, 0, header->sectionSize(section), header->height());
    opt.section = section;
    opt.orientation = Qt::Horizontal;
    opt.text = model->headerData(section, Qt::Horizontal).toString();
    opt.textAlignment = header->defaultAlignment();
    // The style keeps room for the arrow only when the option names one. Ascending maps to
    // SortDown, as QHeaderView does it.
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section)
        opt.sortIndicator = header->sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                               : QStyleOptionHeader::SortUp;
    int room = header->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, header).width();
    const QVariant icon = model->headerData(section, Qt::Horizontal, Qt::DecorationRole);
    // The picture shares the label's rectangle, so its width and one margin come off: 100 pixels
    // less 16 and 4 leave 80.
    if (icon.isValid() && !icon.isNull())
        room -= header->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, header)
            + header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return room;
}

int headerLabelNeed(const QHeaderView *header, int section)
{
    const QAbstractItemModel *model = header->model();
    QFont font = header->font();
    // A model may give a single section its own font, such as a bold and therefore wider one.
    // Without a font from the model the header's own is used.
    if (const QVariant f = model->headerData(section, Qt::Horizontal, Qt::FontRole); f.canConvert<QFont>())
        font = f.value<QFont>();
    return QFontMetrics(font).horizontalAdvance(model->headerData(section, Qt::Horizontal).toString());
}

// Rows and column captions whose text the view cuts although no scroll bar offers the rest,
// or although the list has free width to the right of its columns; and a horizontal scroll
// bar that every column's whole text would make needless.
void checkView(const QAbstractItemView *view, const QString &name, QStringList &problems)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    const QHeaderView *header = headerOf(view);
    const bool scrollBar = view->horizontalScrollBar()->isVisible();
    if (!header) {
        const int need = view->sizeHintForColumn(0);
        // One pixel of difference is tolerated: in a viewport of 200 a need of 201 passes and 202
        // is reported.
        if (!scrollBar && need > view->viewport()->width() + 1)
            problems << QStringLiteral("%1: rows cut their text (%2 of %3 pixels)")
                            .arg(name)
                            .arg(view->viewport()->width())
                            .arg(need);
        return;
    }
    struct Column
    {
        // Section is the logical index. Room and need are the width the rows have and want;
        // titleRoom and titleNeed are the same for the caption without its margins.
        int section, room, need, titleRoom, titleNeed;
    };
    QList<Column> columns;
    // Goes by visual position, so that the last entry of columns is the rightmost shown one even
    // after the user moved columns. The test for stretchLastSection below relies on this order.
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (header->isSectionHidden(c) || header->sectionSize(c) == 0)
            continue;
        const bool titled = !header->isHidden();
        columns << Column { c, header->sectionSize(c), view->sizeHintForColumn(c),
            titled ? headerLabelRoom(header, c) : 0, titled ? headerLabelNeed(header, c) : 0 };
    }
    if (columns.isEmpty())
        return;
    // free width: beside the last column, or what a stretched column holds beyond its text
    int free = view->viewport()->width() - header->length();
    for (const Column &c : std::as_const(columns)) {
        const bool stretched = header->sectionResizeMode(c.section) == QHeaderView::Stretch
            || (header->stretchLastSection() && c.section == columns.last().section);
        // Adding room less titleRoom to the caption's need puts the header's margins back. With
        // room 300, titleRoom 290, titleNeed 60 and rows of 180, the column needs the larger of
        // 180 and 70, so 120 pixels count as free.
        if (stretched)
            free = std::max(free, c.room - std::max(c.need, c.titleNeed + c.room - c.titleRoom));
    }
    const bool reportCuts = !scrollBar || free > 0;
    int wholeWidth = 0;
    for (const Column &c : std::as_const(columns)) {
        // Summed before the continue, because the scroll bar check after the loop needs the whole
        // width also when cuts are not reported. In a view without rows the caption decides.
        wholeWidth += std::max(c.need, c.titleNeed + c.room - c.titleRoom);
        if (!reportCuts)
            continue;
        const QString title = model->headerData(c.section, Qt::Horizontal).toString();
        if (c.need > c.room + 1)
            problems << QStringLiteral(
                "%1: column \"%2\" cuts its rows (%3 of %4 pixels, %5 free to the right)")
                            .arg(name, title)
                            .arg(c.room)
                            .arg(c.need)
                            .arg(free);
        if (c.titleNeed > c.titleRoom)
            problems << QStringLiteral("%1: column title \"%2\" cut (%3 of %4 pixels, %5 free to the right)")
                            .arg(name, title)
                            .arg(c.titleRoom)
                            .arg(c.titleNeed)
                            .arg(free);
    }
    // Columns set to 450 pixels in a viewport of 400 bring up the bar; if their texts need only
    // 350 in all, it is reported.
    if (scrollBar && wholeWidth <= view->viewport()->width())
        problems << QStringLiteral(
            "%1: a horizontal scroll bar although every column's text fits (%2 of %3 pixels)")
                        .arg(name)
                        .arg(wholeWidth)
                        .arg(view->viewport()->width());
}

} // namespace

QStringList LayoutProblems(QWidget *window)
{
    QStringList problems;
    // Only a top-level window is held against the screen, by size and not by position. The frame
    // counts, so the title bar has to fit too.
    if (window->isWindow() && window->screen()) {
        const QSize frame = window->frameGeometry().size();
        const QSize area = window->screen()->availableGeometry().size();
        if (frame.width() > area.width() || frame.height() > area.height())
            problems << QStringLiteral(
                "the window (%1 x %2) is larger than the screen's available area (%3 x %4)")
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(area.width())
                            .arg(area.height());
    }
    const auto children = window->findChildren<QWidget *>();
    for (QWidget *w : children) {
        // Child dialogs are windows of their own and are left out, as are widgets that the layout
        // gave no size.
        if (!w->isVisibleTo(window) || w->isWindow() || w->size().isEmpty())
            continue;
        bool scrolled = false;
        const QRect full(w->mapTo(window, QPoint(0, 0)), w->size());
        const QRect shown = visiblePart(w, window, scrolled);
        if (hasText(w) && !scrolled && shown != full) {
            problems << QStringLiteral("%1 lies outside the visible area").arg(nameOf(w));
            // A clipped widget gets this one line; the checks below would only report the same
            // cause again.
            continue;
        }
        if (hasText(w) && textCut(w))
            problems << QStringLiteral("%1 cuts its text (%2 pixels wide)").arg(nameOf(w)).arg(w->width());
        if (const auto *view = qobject_cast<const QAbstractItemView *>(w); view && !scrolled) {
            checkView(view, nameOf(w), problems);
            // A header is an item view itself and turns up among the children, but it has no rows
            // to look at.
            if (!qobject_cast<const QHeaderView *>(view))
                for (const QString &row : HiddenRows(view))
                    problems << QStringLiteral("%1: %2").arg(nameOf(w), row);
        }
        if (qobject_cast<QAbstractButton *>(w) && !scrolled) {
            // Stays two pixels inside the edge, so that a neighbour touching the border does not
            // count. A button at 10, 10 with size 80 x 24 is probed from 12, 12 to 87, 31 and at
            // its centre.
            const QRect inner = full.adjusted(2, 2, -2, -2);
            for (const QPoint p : { inner.topLeft(), inner.topRight(), inner.bottomLeft(),
                     inner.bottomRight(), inner.center() }) {
                QWidget *top = window->childAt(p);
                // The hit may be a child of the button itself, which does not cover it. The first
                // foreign widget ends the probing, so a button is reported once.
                if (top && top != w && !w->isAncestorOf(top)) {
                    problems << QStringLiteral("%1 is covered by %2").arg(nameOf(w), nameOf(top));
                    break;
                }
            }
        }
    }
    return problems;
}

QStringList HiddenRows(const QAbstractItemView *view)
{
    QStringList problems;
    const QAbstractItemModel *model = view->model();
    if (!model || model->rowCount(view->rootIndex()) == 0)
        return problems;
    int column = 0;
    if (const QHeaderView *header = headerOf(view)) {
        // Takes the leftmost shown column, since a hidden one has no usable rectangle. With all
        // columns hidden there is nothing to measure.
        column = -1;
        for (int v = 0; v < header->count() && column < 0; ++v)
            if (!header->isSectionHidden(header->logicalIndex(v)))
                column = header->logicalIndex(v);
        if (column < 0)
            return problems;
    }
    const auto *tree = qobject_cast<const QTreeView *>(view);
    // The expected positions count from the top of the viewport, so they hold only while the view
    // is not scrolled.
    const bool atTop = view->verticalScrollBar()->value() == view->verticalScrollBar()->minimum();
    const int area = view->viewport()->height();
    // the rows as shown, children of expanded nodes included; a long list by its first rows
    QModelIndex index = model->index(0, column, view->rootIndex());
    int top = 0;
    for (int row = 0; index.isValid() && row < 500; ++row) {
        const QRect rect = view->visualRect(index);
        // Top is the sum of the heights so far: after two rows of 20 the third has to lie at 40.
        // Only trees are checked for position, and only rows that fit wholly into the viewport.
        if (rect.height() <= 0)
            problems << QStringLiteral("row %1 has no height").arg(row);
        else if (tree && atTop && top + rect.height() <= area && rect.top() != top)
            problems << QStringLiteral("row %1 lies at %2 instead of %3").arg(row).arg(rect.top()).arg(top);
        top += std::max(rect.height(), 0);
        // The tree's indexBelow steps into expanded nodes, so row counts shown rows there, not
        // rows of the model. Both ways give an invalid index after the last row, which ends the
        // loop.
        index = tree ? tree->indexBelow(index) : index.siblingAtRow(index.row() + 1);
    }
    return problems;
}

QStringList AltLetterClashes(QWidget *window)
{
    QStringList clashes;
    QList<std::pair<QKeySequence, QString>> owners;
    const auto add = [&](const QString &text, const QString &owner) {
        // Turns "&Datei" into Alt+D, in capitals whatever the caption has, so "&datei" clashes
        // with it. A text without a marked letter gives an empty sequence.
        const QKeySequence letter = QKeySequence::mnemonic(text);
        if (letter.isEmpty())
            return;
        // Only the first owner of a letter is kept, so three buttons on Alt+S give two lines, both
        // naming the first.
        for (const auto &[taken, first] : owners)
            if (taken == letter) {
                clashes << QStringLiteral("%1 and %2 share %3").arg(first, owner, letter.toString());
                return;
            }
        owners.append({ letter, owner });
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Alt letters work per window, so the widgets of a child dialog cannot clash with these.
        if (!w->isVisibleTo(window) || w->window() != window)
            continue;
        // A label without a buddy has no widget to pass the focus to, so its letter is not
        // counted.
        if (const auto *b = qobject_cast<const QAbstractButton *>(w))
            add(b->text(), nameOf(w));
        else if (const auto *l = qobject_cast<const QLabel *>(w); l && l->buddy())
            add(l->text(), nameOf(w));
        else if (const auto *g = qobject_cast<const QGroupBox *>(w))
            add(g->title(), QStringLiteral("QGroupBox \"%1\"").arg(g->title()));
        else if (const auto *tabs = qobject_cast<const QTabBar *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i))
                    add(tabs->tabText(i), QStringLiteral("tab \"%1\"").arg(tabs->tabText(i)));
    }
    return clashes;
}

QStringList ToolBarGaps(QWidget *window)
{
    QStringList gaps;
    for (QToolBar *bar : window->findChildren<QToolBar *>()) {
        if (!bar->isVisibleTo(window))
            continue;
        // Hidden actions are dropped first, because hiding one can leave two separators side by
        // side or one at the end.
        QList<QAction *> shown;
        for (QAction *a : bar->actions())
            if (a->isVisible())
                shown << a;
        // A missing image counts only when another button of the bar has one; a bar of texts alone
        // passes.
        bool images = false;
        for (QAction *a : std::as_const(shown))
            images = images || (!a->isSeparator() && !a->icon().isNull());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            QAction *a = shown.at(i);
            const QString what = QStringLiteral("%1: ").arg(nameOf(bar));
            if (a->isSeparator()) {
                // Of two separators in a row the second is reported, as the first still follows a
                // button.
                if (i == 0 || i == shown.size() - 1 || shown.at(i - 1)->isSeparator())
                    gaps << what + QStringLiteral("a separator that separates nothing");
                continue;
            }
            // An action may be shown by another kind of widget, such as a combo box; the cast then
            // gives null and the action is passed over.
            const auto *button = qobject_cast<const QToolButton *>(bar->widgetForAction(a));
            if (images && button && button->toolButtonStyle() != Qt::ToolButtonTextOnly
                && button->icon().isNull())
                gaps << what
                        + QStringLiteral("\"%1\" has no image beside buttons with one").arg(button->text());
        }
    }
    return gaps;
}

void SaveShot(QWidget *window, const QString &name)
{
    // Does nothing unless the variable names an existing folder, so an ordinary run writes no
    // pictures. A second shot of the same name replaces the first.
    const QString folder = qEnvironmentVariable("LENZORA_SHOT_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        return;
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}
