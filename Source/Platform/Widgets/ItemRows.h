#pragma once
// Rows of item views tall enough for the whole glyphs of their font. The marks of capitals
// ("Ö", "Ü", "Å") reach above the font's ascent, and Qt's item delegates measure a text row
// as ascent plus descent and clip what they draw to the row: the dots of "Groß-Öhler" would
// be cut off and the name read "Groß-Ohler". The delegates centre the text in a taller row,
// so a row that is taller by the overhang on either side shows the whole glyphs.
#include <QAbstractItemDelegate>
#include <QPointer>
#include <QString>

class QAbstractItemView;

/// What the program's lists add to a row beyond the font's height at the least.
inline constexpr int LeastRowExtra = 4;

/// A delegate that draws and edits with another and only makes its rows tall enough for whole
/// glyphs: the font's height and twice the marks' overhang above the ascent or below the
/// descent, 4 pixels at the least, as the program's lists add. A taller row the other delegate
/// measures stays. Editing in place is the other's: its editors, their keys (the view filters
/// an editor's events through this delegate) and its commitData/closeEditor. The other
/// delegate stays where it was owned; when it goes, the rows are drawn empty and not edited.
class TWholeGlyphRows : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    TWholeGlyphRows(QAbstractItemDelegate *inner, QObject *parent);
    QAbstractItemDelegate *Inner() const { return FInner; }

    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;
    QWidget *createEditor(
        QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(
        QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QAbstractItemDelegate> FInner;
    mutable QString FFontKey; // the font last measured, and its overhang
    mutable int FExtra = 0;
};

/// Gives the rows of view the height of whole glyphs, drawn by the delegate it has now.
/// Asked again, it keeps what it did; a delegate set on the view later needs the call again.
/// The popup lists of the program's combo boxes get it each time they open.
void ShowWholeGlyphRows(QAbstractItemView *view);
