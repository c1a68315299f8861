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
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QString nameOf(const QWidget *w)
{
    QString text;
    if (const auto *l = qobject_cast<const TcxLabel *>(w))
        text = l->FullText();
    else if (const auto *l = qobject_cast<const QLabel *>(w))
        text = l->text();
    else if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text();
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(w->metaObject()->className()), text, w->objectName());
}

bool hasText(const QWidget *w)
{
    if (const auto *l = qobject_cast<const QLabel *>(w))
        return !l->text().isEmpty() || !l->pixmap().isNull();
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        return !b->text().isEmpty() || !b->icon().isNull();
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QGroupBox *>(w);
}

// The part of w that its ancestors up to window leave visible, in window coordinates;
// content of a scroll area counts as visible (the user scrolls to it).
QRect visiblePart(const QWidget *w, const QWidget *window, bool &scrolled)
{
    QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    scrolled = false;
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget());
            area && area->viewport() == p) {
            scrolled = true;
            return r;
        }
        r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    }
    return r & window->rect();
}

bool textCut(const QWidget *w)
{
    if (const auto *l = qobject_cast<const TcxLabel *>(w))
        return l->text() != l->FullText();
    if (const auto *l = qobject_cast<const QLabel *>(w))
        return !l->wordWrap() && l->textFormat() != Qt::RichText && l->pixmap().isNull()
            && l->width() < l->fontMetrics().horizontalAdvance(l->text().remove(u'&')) + 2 * l->margin();
    if (const auto *b = qobject_cast<const QCheckBox *>(w))
        return b->width() < b->sizeHint().width();
    if (const auto *b = qobject_cast<const QRadioButton *>(w))
        return b->width() < b->sizeHint().width();
    // A tool button that shows only its image keeps its text for the tooltip.
    if (const auto *t = qobject_cast<const QToolButton *>(w);
        t && t->toolButtonStyle() == Qt::ToolButtonIconOnly && !t->icon().isNull())
        return t->width() < t->iconSize().width();
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        return !b->text().isEmpty()
            && b->width() < b->fontMetrics().horizontalAdvance(QString(b->text()).remove(u'&')) + 8;
    return false;
}

// Rows whose text the view cuts although no scroll bar offers the rest.
void checkView(const QAbstractItemView *view, const QString &name, QStringList &problems)
{
    if (view->horizontalScrollBar()->isVisible())
        return;
    const auto *tree = qobject_cast<const QTreeView *>(view);
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    const int columns = tree ? model->columnCount() : 1;
    for (int c = 0; c < columns; ++c) {
        if (tree && tree->isColumnHidden(c))
            continue;
        const int room = tree ? tree->columnWidth(c) : view->viewport()->width();
        const int need = view->sizeHintForColumn(c);
        if (need > room + 1)
            problems << QStringLiteral("%1: column %2 cuts its text (%3 of %4 pixels)")
                            .arg(name)
                            .arg(c)
                            .arg(room)
                            .arg(need);
        if (tree && !tree->header()->isHidden()) {
            const QString title = model->headerData(c, Qt::Horizontal).toString();
            const int titleNeed = tree->header()->fontMetrics().horizontalAdvance(title) + 8;
            if (titleNeed > room + 1)
                problems << QStringLiteral("%1: column title \"%2\" cut").arg(name, title);
        }
    }
}

} // namespace

QStringList LayoutProblems(QWidget *window)
{
    QStringList problems;
    const auto children = window->findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (!w->isVisibleTo(window) || w->isWindow() || w->size().isEmpty())
            continue;
        bool scrolled = false;
        const QRect full(w->mapTo(window, QPoint(0, 0)), w->size());
        const QRect shown = visiblePart(w, window, scrolled);
        if (hasText(w) && !scrolled && shown != full) {
            problems << QStringLiteral("%1 lies outside the visible area").arg(nameOf(w));
            continue;
        }
        if (hasText(w) && textCut(w))
            problems << QStringLiteral("%1 cuts its text (%2 pixels wide)").arg(nameOf(w)).arg(w->width());
        if (const auto *view = qobject_cast<const QAbstractItemView *>(w); view && !scrolled)
            checkView(view, nameOf(w), problems);
        if (qobject_cast<QAbstractButton *>(w) && !scrolled) {
            const QRect inner = full.adjusted(2, 2, -2, -2);
            for (const QPoint p : { inner.topLeft(), inner.topRight(), inner.bottomLeft(),
                     inner.bottomRight(), inner.center() }) {
                QWidget *top = window->childAt(p);
                if (top && top != w && !w->isAncestorOf(top)) {
                    problems << QStringLiteral("%1 is covered by %2").arg(nameOf(w), nameOf(top));
                    break;
                }
            }
        }
    }
    return problems;
}

QStringList AltLetterClashes(QWidget *window)
{
    QStringList clashes;
    QList<std::pair<QKeySequence, QString>> owners;
    const auto add = [&](const QString &text, const QString &owner) {
        const QKeySequence letter = QKeySequence::mnemonic(text);
        if (letter.isEmpty())
            return;
        for (const auto &[taken, first] : owners)
            if (taken == letter) {
                clashes << QStringLiteral("%1 and %2 share %3").arg(first, owner, letter.toString());
                return;
            }
        owners.append({ letter, owner });
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || w->window() != window)
            continue;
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

void SaveShot(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("LENZORA_SHOT_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        return;
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}
