#pragma once
// The planner grid widget: paints a TPlannerLayout (header captions, time column, rows with
// the active band, items with their time caption, text and attachment marker) and lets the
// user select cells and items, move items and drag their borders in whole rows, drop
// entries from lists and open an item's context menu. Every change the user makes is
// offered to the caller's "allow" callback first; overlaps within one position are refused
// by the layout before the callback is asked.
#include "Platform/Planner/PlannerLayout.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <functional>

class QMenu;
class QMimeData;

/// Colours of the rows: alternating bands inside and outside the active band, or plain
/// colours when Show is off.
struct TPlannerBandColors
{
    bool Show = false;
    QColor Active1 = Qt::white;
    QColor Active2 = QColor(0xF4, 0xF4, 0xF4);
    QColor NonActive1 = QColor(0xD8, 0xD8, 0xD8);
    QColor NonActive2 = QColor(0xC8, 0xC8, 0xC8);
};

/// The MIME type of entries dragged from a list onto the planner.
inline constexpr char PlannerMimeType[] = "application/x-lenzora-planner-entry";

/// Drag data naming the kind of list (for example "Ausbildung") and the id of its entry.
QMimeData *NewPlannerDragData(const QString &kind, const QString &id);
/// False unless the data is planner drag data with a kind and an id.
bool ReadPlannerDragData(const QMimeData *data, QString &kind, QString &id);

class TPlanner : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TPlanner(QWidget *parent = nullptr);
    ~TPlanner() override;

    const TPlannerLayout &Layout() const { return FLayout; }

    /// Holds repaints until the matching EndUpdate.
    void BeginUpdate();
    void EndUpdate();

    // --- grid ----------------------------------------------------------------------
    void SetPositions(int count);
    /// Slot 0 is the corner above the time column, slot i + 1 the caption of position i.
    void SetHeaderCaptions(const QStringList &captions);
    const QStringList &HeaderCaptions() const { return FCaptions; }
    void SetDisplayRange(int startRow, int endRow);
    void SetActiveRange(int startRow, int endRow);
    void SetBandColors(const TPlannerBandColors &colors);
    void SetPositionWidth(int width);
    /// The first row shown at the top (rows counted from midnight).
    int TopRow() const;
    void SetTopRow(int row);

    // --- items ---------------------------------------------------------------------
    /// See TPlannerLayout::AddItem.
    TPlannerItem *AddItem(int position, int startMinute, int endMinute);
    void RemoveItem(TPlannerItem *item);
    void ClearItems();
    /// Repaints after the caller changed an item's text, colours or attachment.
    void UpdateItem(TPlannerItem *item);
    /// Moves or resizes an item without asking.
    void PlaceItem(TPlannerItem *item, int position, int startMinute, int endMinute);
    TPlannerItem *FindItem(const QObject *itemObject) const;

    // --- selection -----------------------------------------------------------------
    TPlannerItem *SelectedItem() const { return FSelectedItem; }
    void SelectItem(TPlannerItem *item);
    /// The selected cell; -1 when none.
    int SelectedPosition() const { return FSelectedPosition; }
    int SelectedRow() const { return FSelectedRow; }
    void SelectCell(int position, int row);

    /// Shown for an item on a right click (not owned); none when nullptr.
    void SetItemPopupMenu(QMenu *menu);
    QMenu *ItemPopupMenu() const;

    // --- callbacks -----------------------------------------------------------------
    /// While an item is dragged: may it take this position and span? Unset: yes.
    std::function<bool(TPlannerItem *item, int position, int startMinute, int endMinute)> OnItemMoving;
    /// After a move that changed the place; fromPosition is the position before.
    std::function<void(TPlannerItem *item, int fromPosition)> OnItemMoved;
    /// While a border is dragged: may the item take this span? Unset: yes.
    std::function<bool(TPlannerItem *item, int startMinute, int endMinute)> OnItemSizing;
    /// After a resize that changed the span.
    std::function<void(TPlannerItem *item)> OnItemSized;
    /// Adjusts the hover text; it starts as the time span and the item's text lines.
    std::function<void(TPlannerItem *item, QString &text)> OnItemBalloon;
    std::function<void(TPlannerItem *item)> OnAttachmentClick;
    /// Before the item's popup menu shows (the item is selected already).
    std::function<void(TPlannerItem *item)> OnItemPopup;
    /// Planner drag data over a free cell: may it be dropped there? Unset: no.
    std::function<bool(const QMimeData *data, int position, int row)> OnDragOver;
    std::function<void(const QMimeData *data, int position, int row)> OnDragDrop;

    /// The hover text of an item as the balloon shows it.
    QString BalloonText(TPlannerItem *item) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum class TDragMode { None, Move, SizeTop, SizeBottom };

    void Changed();
    void UpdateMetrics();
    void UpdateScrollBars();
    void SyncScroll();
    /// The free cell under a drag, or false.
    bool DropCell(const QPoint &point, const QMimeData *data, int &position, int &row) const;
    void DragTo(const QPoint &point);
    void PaintRows(QPainter &painter, const QRect &area, int firstRow, int lastRow) const;
    void PaintItem(QPainter &painter, const TPlannerItem &item) const;
    void PaintHeader(QPainter &painter) const;
    void PaintTimeColumn(QPainter &painter, int firstRow, int lastRow) const;

    TPlannerLayout FLayout;
    QStringList FCaptions;
    TPlannerBandColors FBandColors;
    int FUpdateCount = 0;
    TPlannerItem *FSelectedItem = nullptr;
    int FSelectedPosition = -1;
    int FSelectedRow = -1;
    QPointer<QMenu> FItemPopupMenu;
    // An item being moved or resized.
    TDragMode FDragMode = TDragMode::None;
    TPlannerItem *FDragItem = nullptr;
    int FDragFromPosition = 0;
    int FDragFromStart = 0;
    int FDragFromEnd = 0;
    /// Rows between the item's first row and the row at which it was grabbed.
    int FGrabOffset = 0;
    // The cell under an accepted external drag.
    int FDropPosition = -1;
    int FDropRow = -1;
};
