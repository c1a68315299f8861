/*
 * Shows the objects of a TPerObjList as a table with sorting, filtering and check boxes, and fits
 * the column widths to the texts. The model works on a snapshot of rows that Refresh builds from
 * the list, the filter and the sort order. Objects may be freed between two refreshes, so rows are
 * read through a check that yields nullptr for a freed one, and such rows are removed later from
 * the event loop. The view carries selection and focus over a rebuild by object, passes keys and
 * clicks to its handlers, and queues a single column fit after changes of data, order or size.
 */
#include "Platform/Widgets/ObjectListView.h"

#include "Platform/Rtl/Currency.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ItemRows.h"
#include "Platform/Widgets/PublishedProperties.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSet>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

bool isCurrency(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Currency>();
}

// Rows a few pixels higher than the font: the dots of capital umlauts ("Ü") reach above
// the font's ascent and would be cut off.
class RowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (Asked) {
            Asked(option, index);
            return { 0, FHeight };
        }
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), option.fontMetrics.height()) + LeastRowExtra);
        FHeight = size.height();
        return size;
    }
    /// While set, the size hints are only told and not measured: no width, and the height
    /// measured last, so that rows laid out meanwhile would keep theirs.
    std::function<void(const QStyleOptionViewItem &, const QModelIndex &)> Asked;

private:
    mutable int FHeight = 0;
};

// The width a column's texts need, as the tree's size hint for the column would give it, but
// measured only as far as a decision asks: the rows (those the tree measures) are tried
// widest-looking first, so that proving a column needs at least its width mostly takes one
// measurement, and every row is measured only where the exact width matters.
class ColumnNeed
{
public:
    // The rows and the option the tree measures a column with, asked of the tree itself. Its
    // rows are flat and without root decoration: no column adds an indentation.
    struct Rows
    {
        // One pass serves all columns, since they share the rows and the option; the column asked
        // about does not matter. The cast is unchecked: the tree's delegate must be a RowDelegate.
        explicit Rows(QTreeView *tree)
            : Delegate(static_cast<RowDelegate *>(tree->itemDelegate()))
        {
            // Rows still to be laid out (after a reset) are laid out first, while the delegate
            // measures: a uniform row height measured below would be none.
            tree->indexAt({});
            Delegate->Asked = [this](const QStyleOptionViewItem &option, const QModelIndex &index) {
                if (Shown.isEmpty())
                    Option = option;
                Shown.append(index.row());
            };
            // The hook captures this, so it must be gone when the constructor ends, also by an
            // exception; afterwards the delegate measures again, which measureNext relies on.
            const auto measuring = qScopeGuard([this] { Delegate->Asked = nullptr; });
            // The cast is needed because QTreeView declares this method protected, while it is
            // public in the base class.
            static_cast<const QAbstractItemView *>(tree)->sizeHintForColumn(tree->header()->logicalIndex(0));
        }
        RowDelegate *Delegate;
        QStyleOptionViewItem Option;
        QList<int> Shown;
    };

    // Keeps a pointer to rows, which must outlive this object. The caption's width is the starting
    // value, so a column whose caption is already wide enough needs no text measured.
    ColumnNeed(const Rows &rows, const QAbstractItemModel *model, int column, int caption)
        : FRows(&rows)
        , FModel(model)
        , FColumn(column)
        // the tree's hint starts at 0 over rows, at -1 without
        , FKnown(std::max(caption, rows.Shown.isEmpty() ? -1 : 0))
    {
    }
    /// The widest text measured so far: at most the need.
    int Known() const { return FKnown; }
    /// Whether the need reaches width; measures until it does or every row was measured.
    bool AtLeast(int width)
    {
        while (FKnown < width && measureNext()) { }
        return FKnown >= width;
    }
    // A second call is cheap: FNext then stands at the end and the known width is returned at
    // once.
    int Exact()
    {
        while (measureNext()) { }
        return FKnown;
    }

private:
    // The order is made on the first call only, so columns decided by their caption alone never
    // have their texts read.
    bool measureNext()
    {
        if (!FOrdered)
            order();
        if (FNext >= FOrder.size())
            return false;
        const QModelIndex index = FModel->index(FOrder.at(FNext++).second, FColumn);
        FKnown = std::max(FKnown, FRows->Delegate->sizeHint(FRows->Option, index).width());
        return true;
    }
    // Widest-looking first: the sum of the characters' advances.
    void order()
    {
        // The estimate decides only which row is tried first. A wrong guess costs further
        // measurements but never a wrong width, because the results come from the delegate's size
        // hints.
        FOrdered = true;
        const QFontMetricsF metrics(FRows->Option.font);
        qreal advance[256];
        // -1 marks an advance not looked up yet; 0 would not do, as a character can really have no
        // advance.
        std::fill(std::begin(advance), std::end(advance), -1);
        const qreal other = metrics.averageCharWidth();
        FOrder.reserve(FRows->Shown.size());
        for (const int row : FRows->Shown) {
            const QString text = FModel->index(row, FColumn).data().toString();
            qreal width = 0;
            for (const QChar ch : text) {
                if (ch.unicode() >= 256) {
                    width += other;
                    continue;
                }
                qreal &a = advance[ch.unicode()];
                if (a < 0)
                    a = metrics.horizontalAdvance(ch);
                width += a;
            }
            // The width is negated so that the ascending sort puts the widest first: 120 and 80
            // become -120 and -80.
            FOrder.append({ -width, row });
        }
        std::stable_sort(
            FOrder.begin(), FOrder.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    }

    const Rows *FRows;
    const QAbstractItemModel *FModel;
    int FColumn;
    int FKnown;
    QList<std::pair<qreal, int>> FOrder;
    bool FOrdered = false;
    qsizetype FNext = 0;
};

std::function<QColor()> &sortColumnColorSource()
{
    // One source for all list views, created on first use. It is returned by reference so that the
    // setter can replace it.
    static std::function<QColor()> source;
    return source;
}

TSortKey valueKey(const QVariant &v)
{
    // Currency is compared by its raw integer, which avoids the rounding of a conversion to
    // double.
    if (isCurrency(v))
        return TSortKey::Integer(v.value<Currency>().Raw());
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return TSortKey::Number(v.toDouble());
    default:
        // Registered enumerations have type ids of their own, so the switch cannot list them; they
        // sort by their number and not by their text.
        if (v.metaType().flags() & QMetaType::IsEnumeration)
            return TSortKey::Number(v.toDouble());
        return TSortKey::Text(v.toString());
    }
}

// The width a header section needs for its whole caption. Unlike the header's size hint,
// the room of a sort arrow counts only in the section that shows it.
int captionWidth(const QHeaderView *header, int section)
{
    const QAbstractItemModel *model = header->model();
    QStyleOptionHeader opt;
    opt.initFrom(header);
    opt.state |= QStyle::State_Horizontal; // else the style takes the arrow's room off the height
    // The width is only a measure: what the style takes away from it is the room for margins and
    // arrow. A label rectangle of 980 in these 1000 means 20 pixels beside the text.
    opt.rect = QRect(0, 0, 1000, header->height());
    opt.section = section;
    opt.orientation = Qt::Horizontal;
    opt.text = model->headerData(section, Qt::Horizontal).toString();
    opt.textAlignment = header->defaultAlignment();
    // QHeaderView uses the same mapping: ascending order is drawn as SortDown.
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section)
        opt.sortIndicator = header->sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                               : QStyleOptionHeader::SortUp;
    const QStyle *style = header->style();
    int width = opt.rect.width() - style->subElementRect(QStyle::SE_HeaderLabel, &opt, header).width();
    const QVariant icon = model->headerData(section, Qt::Horizontal, Qt::DecorationRole);
    if (icon.isValid() && !icon.isNull())
        width += style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, header)
            + style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    QFont font = header->font();
    if (const QVariant f = model->headerData(section, Qt::Horizontal, Qt::FontRole); f.canConvert<QFont>())
        font = f.value<QFont>();
    return width + QFontMetrics(font).horizontalAdvance(opt.text);
}

} // namespace

// --- model -------------------------------------------------------------------------------------

TListColumn DerivedColumn(
    const QString &caption, int width, std::function<QString(const TPerObjAbs *)> derive)
{
    // FieldName stays empty, so the column sorts by its derived text unless the caller also sets a
    // SortKey.
    TListColumn column;
    column.Caption = caption;
    column.Width = width;
    column.Derive = std::move(derive);
    return column;
}

TObjectListModel::TObjectListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TObjectListModel::SetList(TPerObjList *list)
{
    FList = list;
    // The marks are kept by object pointer and belong to the objects of the previous list. Refresh
    // alone does not clear them, so they survive a rebuild of the same list.
    FChecked.clear();
    FMixed.clear();
    Refresh();
}

int TObjectListModel::AddColumn(const TListColumn &column)
{
    beginResetModel();
    FColumns.append(column);
    endResetModel();
    return static_cast<int>(FColumns.size()) - 1;
}

QList<TPerObjAbs *> TObjectListModel::AllObjects() const
{
    QList<TPerObjAbs *> all;
    // Objects marked as deleted are still in the list but get no row.
    if (FList)
        for (TPerObjAbs *obj : FList->ItemList())
            if (obj->ObjectState() != posDeleted)
                all.append(obj);
    return all;
}

QList<TPerObjAbs *> TObjectListModel::rows() const
{
    QList<TPerObjAbs *> result;
    for (TPerObjAbs *obj : AllObjects())
        if (!FFilter || FFilter(obj))
            result.append(obj);
    sortRows(result);
    return result;
}

void TObjectListModel::sortRows(QList<TPerObjAbs *> &rows) const
{
    // Without a valid sort column the rows keep the order of the list.
    if (FSortColumn < 0 || FSortColumn >= FColumns.size())
        return;
    // The comparison receives the sort order and has to reverse its result itself; nothing is
    // reversed here.
    if (CompareRows) {
        std::stable_sort(rows.begin(), rows.end(), [this](const TPerObjAbs *a, const TPerObjAbs *b) {
            return CompareRows(a, b, FSortColumn, FSortOrder) < 0;
        });
        return;
    }
    // A run of rows with equal keys (a learner's trainings) keeps its order in a stable sort:
    // it is sorted as one, under one key. Rows that a tie breaker orders stay single.
    std::vector<TSortKey> keys; // one a run
    std::vector<qsizetype> runStarts; // the run's first row; it ends where the next begins
    // Compares only with the run before, so equal keys further apart start runs of their own: keys
    // B B A B give runs starting at rows 0, 2 and 3. With a tie breaker each row is its own run,
    // since rows with equal keys may still have to change places.
    const auto addKey = [&](qsizetype row, TSortKey key) {
        if (!TieBreak && !keys.empty() && keys.back().Compare(key) == 0)
            return;
        keys.push_back(std::move(key));
        runStarts.push_back(row);
    };
    // A field's property found once per class: the rows of a list mostly share theirs.
    const TListColumn &c = FColumns.at(FSortColumn);
    const bool byProperty = !c.SortKey && !c.Derive && !c.FieldName.isEmpty();
    // nullptr differs from the class of the first object, which forces the first lookup.
    const QMetaObject *propertyClass = nullptr;
    QMetaProperty property;
    // Rows of one owner often follow each other with the same text (a learner's trainings):
    // they share the collation key made for the first.
    std::optional<std::pair<QString, TSortKey>> lastText;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        TPerObjAbs *obj = rows.at(row);
        if (byProperty && obj->metaObject() != propertyClass) {
            propertyClass = obj->metaObject();
            property = FindPublishedProperty(obj, c.FieldName);
        }
        // Objects whose class lacks the property are not skipped: they get a key through sortKey,
        // because each row must belong to a run.
        if (!byProperty || !property.isValid()) {
            addKey(row, sortKey(obj, FSortColumn));
            continue;
        }
        const QVariant value = property.read(obj);
        if (value.typeId() != QMetaType::QString) {
            addKey(row, valueKey(value));
            continue;
        }
        QString text = value.toString();
        if (!lastText || lastText->first != text)
            lastText.emplace(std::move(text), valueKey(value));
        // Copied and not moved, because the next row may have the same text and use the key again.
        addKey(row, lastText->second);
    }
    // The runs' positions are sorted, not the keys, which are costly to move.
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    const bool descending = FSortOrder == Qt::DescendingOrder;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // The tie breaker's result is not turned round for descending order, so rows with equal
        // keys stand in the same sequence both ways. Without a tie breaker equal keys compare as
        // not less, and the stable sort keeps them as they were.
        const int r = keys[a].Compare(keys[b]);
        if (r != 0 || !TieBreak)
            return descending ? r > 0 : r < 0;
        return TieBreak(rows.at(runStarts[a]), rows.at(runStarts[b])) < 0;
    });
    // The runs are read from this copy, since writing into rows overwrites places that are still
    // to be read.
    const QList<TPerObjAbs *> unsorted = rows;
    qsizetype to = 0;
    // With runs starting at rows 0, 2 and 3 of four rows and keys B, A, B, ascending order is run
    // 1, 0, 2, and the old rows come out as 2, 0, 1, 3.
    for (const std::size_t run : order) {
        const qsizetype end = run + 1 < runStarts.size() ? runStarts[run + 1] : unsorted.size();
        for (qsizetype row = runStarts[run]; row < end; ++row)
            rows[to++] = unsorted.at(row);
    }
}

TSortKey TObjectListModel::sortKey(const TPerObjAbs *obj, int column) const
{
    // The column's own key comes first, then the shown text for derived columns and those without
    // a field, else the raw property value. The raw value makes numbers sort by size: as text, 10
    // would come before 9.
    const TListColumn &c = FColumns.at(column);
    if (c.SortKey)
        return c.SortKey(obj);
    if (c.Derive || c.FieldName.isEmpty())
        return TSortKey::Text(CellText(obj, column));
    return valueKey(GetPropValue(obj, c.FieldName, false));
}

void TObjectListModel::Refresh()
{
    beginResetModel();
    FRows = rows();
    // Rows are watched in one of two ways. An owning list counts its removals, so one number
    // covers all rows; for a list that does not own its objects each row gets a guard. Other
    // methods tell the two apart by whether FGuards is empty, so both lists must be changed
    // together.
    FGuards.clear();
    if (FList && FList->OwnsObjects()) {
        FListRemovals = FList->Removals();
    } else {
        FGuards.reserve(FRows.size());
        for (TPerObjAbs *obj : std::as_const(FRows))
            FGuards.append(obj);
    }
    endResetModel();
}

void TObjectListModel::checkListRows() const
{
    if (!FGuards.isEmpty())
        return;
    // A missing list reads as the largest number, so it differs from the counter stored for a real
    // list and the rows are emptied below.
    const quint64 removals = FList ? FList->Removals() : std::numeric_limits<quint64>::max();
    // An unchanged counter means that nothing left the list since the last check, so the rows
    // stand and the costly comparison is spared.
    if (removals == FListRemovals)
        return;
    FListRemovals = removals;
    // Such a list cannot vouch for its objects' lives, and no guards were made for these rows, so
    // they all count as freed until the next Refresh.
    if (!FList || !FList->OwnsObjects()) {
        FRows.fill(nullptr);
        return;
    }
    const QList<TPerObjAbs *> &items = FList->ItemList();
    // Only addresses are compared; the rows' objects are not touched, as they may be gone. The set
    // keeps the check linear instead of searching the list for each row.
    const QSet<const TPerObjAbs *> held(items.cbegin(), items.cend());
    for (TPerObjAbs *&row : FRows)
        if (row && !held.contains(row))
            row = nullptr;
}

TPerObjAbs *TObjectListModel::liveAt(qsizetype row) const
{
    // Expects a row within range; ObjectAt checks that for its callers.
    if (!FGuards.isEmpty())
        return FGuards.at(row).data();
    checkListRows();
    return FRows.at(row);
}

TPerObjAbs *TObjectListModel::ObjectAt(int row) const
{
    if (row < 0 || row >= FRows.size())
        return nullptr;
    // Callers must expect nullptr for a row that still counts. Seeing one also queues its removal,
    // so the gap goes away once control is back in the event loop.
    TPerObjAbs *obj = liveAt(row);
    if (!obj)
        freedRowSeen();
    return obj;
}

int TObjectListModel::RowOf(const TPerObjAbs *obj) const
{
    if (!obj)
        return -1;
    // An equal address is not enough, as the memory of a freed object can be used again; liveAt
    // has to confirm the row. The cheap comparison comes first to spare that check for other rows.
    for (qsizetype row = 0; row < FRows.size(); ++row)
        if (FRows.at(row) == obj && liveAt(row) == obj)
            return static_cast<int>(row);
    return -1;
}

bool TObjectListModel::liveRows(QList<TPerObjAbs *> &objects) const
{
    objects.clear();
    objects.reserve(FRows.size());
    for (qsizetype row = 0; row < FRows.size(); ++row) {
        TPerObjAbs *obj = liveAt(row);
        // Stops at the first freed row and leaves objects incomplete, so the caller must not use
        // it after false.
        if (!obj)
            return false;
        objects.append(obj);
    }
    return true;
}

void TObjectListModel::freedRowSeen() const
{
    // One queued call is enough however many freed rows are met. It is queued because this runs
    // inside data and other reads, for instance while the view paints, when rows must not be
    // removed.
    if (std::exchange(FDropQueued, true))
        return;
    auto *self = const_cast<TObjectListModel *>(this);
    QMetaObject::invokeMethod(
        self, [self] { self->dropFreedRows(); }, Qt::QueuedConnection);
}

void TObjectListModel::dropFreedRows()
{
    // Cleared first, so that a freed row met from here on can queue another pass.
    FDropQueued = false;
    // From the end, so that a removal does not shift rows still to be checked: with rows 2 and 5
    // freed, 5 goes first and 2 is still row 2.
    for (qsizetype row = FRows.size() - 1; row >= 0; --row)
        if (!liveAt(row)) {
            beginRemoveRows({}, int(row), int(row));
            FRows.removeAt(row);
            if (!FGuards.isEmpty())
                FGuards.removeAt(row);
            endRemoveRows();
        }
}

QString TObjectListModel::CellText(const TPerObjAbs *obj, int column) const
{
    // A cell is painted: a value that could not be read (the database out of reach) shows empty.
    try {
        return cellText(obj, column);
    } catch (const Exception &) {
        return {};
    }
}

QString TObjectListModel::cellText(const TPerObjAbs *obj, int column) const
{
    // Derive takes precedence over the field, and Kind and DisplayMask have no effect on derived
    // text.
    if (!obj || column < 0 || column >= FColumns.size())
        return {};
    const TListColumn &c = FColumns.at(column);
    if (c.Derive)
        return c.Derive(obj);
    if (c.FieldName.isEmpty())
        return {};
    const QVariant value = GetPropValue(obj, c.FieldName, true);
    switch (c.Kind) {
    case lckDate: {
        const double d = value.toDouble();
        // A value without whole days, such as 0.75, shows empty just like 0, and so does anything
        // up to one day above NoDate.
        if (static_cast<long long>(d) == 0 || d <= NoDate + 1.0)
            return {};
        return FormatDateTime(c.DisplayMask.isEmpty() ? u"dd.mm.yyyy"_s : c.DisplayMask, d);
    }
    case lckFloat:
        return FloatToStr(value.toDouble());
    case lckCurrency:
        return (isCurrency(value) ? value.value<Currency>() : Currency::FromDouble(value.toDouble()))
            .ToString(2);
    case lckAuto:
        break;
    }
    // Automatic columns are formatted by the type of the value: currency with two decimals,
    // booleans as words, doubles through FloatToStr, and the rest as QVariant converts it.
    if (isCurrency(value))
        return value.value<Currency>().ToString(2);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? u"Ja"_s : u"Nein"_s;
    if (value.typeId() == QMetaType::Double)
        return FloatToStr(value.toDouble());
    return value.toString();
}

void TObjectListModel::SetSort(int column, Qt::SortOrder order)
{
    sort(column, order);
}

void TObjectListModel::SetFilter(std::function<bool(const TPerObjAbs *)> filter)
{
    // Only stored: the rows change with the next Refresh.
    FFilter = std::move(filter);
}

void TObjectListModel::SetCheckable(bool value)
{
    // A reset, because the flags and the check box of the whole first column change at once.
    beginResetModel();
    FCheckable = value;
    endResetModel();
}

void TObjectListModel::SetChecked(const TPerObjAbs *obj, bool checked)
{
    setCheckState(obj, checked ? Qt::Checked : Qt::Unchecked);
}

void TObjectListModel::SetMixed(const TPerObjAbs *obj, bool mixed)
{
    // Clearing the mixed mark leaves the object unchecked, even if it was checked before it became
    // mixed.
    setCheckState(obj, mixed ? Qt::PartiallyChecked : Qt::Unchecked);
}

void TObjectListModel::setCheckState(const TPerObjAbs *obj, Qt::CheckState state)
{
    if (!obj)
        return;
    // Removed from both sets first, so that an object is never checked and mixed at the same time.
    FChecked.remove(obj);
    FMixed.remove(obj);
    if (state == Qt::Checked)
        FChecked.insert(obj);
    else if (state == Qt::PartiallyChecked)
        FMixed.insert(obj);
    // An object that the filter hides has no row to repaint, but its mark is kept and shows when
    // the row comes back.
    const int row = RowOf(obj);
    if (row >= 0)
        Q_EMIT dataChanged(index(row, 0), index(row, 0), { Qt::CheckStateRole });
}

int TObjectListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : RowCount();
}

int TObjectListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

QVariant TObjectListModel::data(const QModelIndex &index, int role) const
{
    const TPerObjAbs *obj = ObjectAt(index.row());
    if (!obj)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return CellText(obj, index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(FColumns.at(index.column()).Alignment);
    case Qt::DecorationRole:
        if (CellImage) {
            const QIcon icon = CellImage(index.column(), obj);
            if (!icon.isNull())
                return icon;
        }
        return {};
    case Qt::FontRole:
        if (CellStyle && CellStyle(index.column(), obj).Bold) {
            // Only the weight is set: the delegate resolves this font against the view's, so
            // family and size stay those of the view.
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ForegroundRole:
        if (CellStyle) {
            const QColor color = CellStyle(index.column(), obj).Color;
            if (color.isValid())
                return color;
        }
        return {};
    case Qt::BackgroundRole:
        // The sorted column's colour wins over the row's colour, which is asked only when no valid
        // colour comes from here.
        if (index.column() == FSortColumn && SortColumnColor) {
            const QColor color = SortColumnColor();
            if (color.isValid())
                return color;
        }
        if (RowColor) {
            const QColor color = RowColor(index.row(), obj);
            if (color.isValid())
                return color;
        }
        return {};
    case Qt::CheckStateRole:
        if (FCheckable && index.column() == 0)
            return IsMixed(obj) ? Qt::PartiallyChecked : IsChecked(obj) ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool TObjectListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !FCheckable || index.column() != 0)
        return false;
    // A user's click can only check or uncheck; the mixed state is set by code through SetMixed.
    SetChecked(ObjectAt(index.row()), value.toInt() == Qt::Checked);
    return true;
}

QVariant TObjectListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FColumns.size())
        return FColumns.at(section).Caption;
    return {};
}

Qt::ItemFlags TObjectListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Mixed rows show their box but do not react to clicks, so a user cannot overwrite the state
    // by accident.
    if (FCheckable && index.column() == 0 && !IsMixed(ObjectAt(index.row())))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void TObjectListModel::sort(int column, Qt::SortOrder order)
{
    // The rows are sorted even when neither column nor order changed, because Resort calls this
    // after an edit. Only a real change is signalled, and that happens before the rows move.
    const bool changed = column != FSortColumn || order != FSortOrder;
    FSortColumn = column;
    FSortOrder = order;
    if (changed)
        Q_EMIT SortChanged();
    QList<TPerObjAbs *> old;
    if (!liveRows(old)) {
        // a freed object cannot be compared: the rows are built anew, in the new order
        Refresh();
        return;
    }
    // Must come before the persistent indexes are read: views answer this signal by storing their
    // own state in such indexes, which then have to be moved too.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<TPerObjAbs *> sorted = old;
    sortRows(sorted);
    FRows = sorted;
    // The guards run parallel to the rows and must follow the new order, or liveAt would return
    // the object of another row.
    if (!FGuards.isEmpty())
        for (qsizetype row = 0; row < sorted.size(); ++row)
            FGuards[row] = sorted.at(row);
    // Selection and focus stay with their objects.
    QModelIndexList after;
    after.reserve(before.size());
    // Each index is led through its object: one at old row 3 goes to wherever that object stands
    // now. RowOf reads FRows and the guards, so both must be in the new order already.
    for (const QModelIndex &i : before)
        after.append(index(RowOf(old.value(i.row())), i.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// --- view --------------------------------------------------------------------------------------

TtiVTListView::TtiVTListView(QWidget *parent)
    : QWidget(parent)
    , FTree(new QTreeView(this))
    , FModel(new TObjectListModel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FTree);
    // Must come before the connections below, since setModel gives the tree a new selection model
    // and they attach to that one.
    FTree->setModel(FModel);
    FTree->setItemDelegate(new RowDelegate(FTree));
    FTree->setRootIsDecorated(false);
    // The tree then measures one row and uses its height for all, which spares a size hint for
    // each row of a long list.
    FTree->setUniformRowHeights(true);
    FTree->setAllColumnsShowFocus(true);
    FTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view sorts in its own click handler. With the tree's sorting on, setting the arrow in
    // showSort would make the tree sort as well.
    FTree->setSortingEnabled(false);
    FTree->header()->setSectionsClickable(true);
    FTree->header()->setSortIndicatorShown(true);
    showSort();
    FTree->header()->setStretchLastSection(false);
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Two filters are needed: mouse events arrive at the viewport, key presses at the tree.
    FTree->viewport()->installEventFilter(this);
    FTree->installEventFilter(this);
    setFocusProxy(FTree);
    // The handler is looked up at each call, so it may be set or replaced after construction
    // without touching the model.
    FModel->RowColor = [this](int row, const TPerObjAbs *obj) {
        return OnBeforeItemErase ? OnBeforeItemErase(this, row, obj) : QColor();
    };
    FModel->SortColumnColor = [] { return sortColumnColorSource() ? sortColumnColorSource()() : QColor(); };
    connect(FTree->header(), &QHeaderView::sectionClicked, this, [this](int section) {
        const bool ascendingOnly
            = section >= 0 && section < ColumnCount() && FModel->Columns().at(section).AscendingOnly;
        // Only a second click on a column sorted ascending turns to descending; a third click, or
        // a click on another column, gives ascending. A column marked AscendingOnly stays
        // ascending.
        const Qt::SortOrder order
            = !ascendingOnly && FModel->SortColumn() == section && FModel->SortOrder() == Qt::AscendingOrder
            ? Qt::DescendingOrder
            : Qt::AscendingOrder;
        FModel->SetSort(section, order);
        showSort(); // the header turned its arrow by itself, also where the order stays
    });
    connect(FModel, &TObjectListModel::SortChanged, this, [this] {
        showSort();
        scheduleFit(); // the arrow takes room in its column
    });
    connect(FTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { Q_EMIT SelectionChanged(); });
    connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this] { Q_EMIT FocusChanged(); });
    // For an item view the position is given in viewport coordinates, hence the mapping from the
    // viewport and not from the tree.
    connect(FTree, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (!OnGetPopupMenu)
            return;
        if (QMenu *menu = OnGetPopupMenu(this))
            menu->popup(FTree->viewport()->mapToGlobal(pos));
    });
}

TtiVTListView::~TtiVTListView()
{
    // QWidget would delete the tree only after this part of the object is gone, and the
    // tree asks the model for row colours and reports focus changes while it goes. Its
    // owner, mostly a form already half destroyed, hears nothing of that either.
    blockSignals(true);
    FModel->RowColor = nullptr;
    FTree->viewport()->removeEventFilter(this); // its last events come when the tree is no longer one
    FTree->removeEventFilter(this);
    delete FTree;
    FTree = nullptr;
}

void TtiVTListView::SetSortColumnColorSource(std::function<QColor()> source)
{
    sortColumnColorSource() = std::move(source);
}

void TtiVTListView::SetData(TPerObjList *list)
{
    FModel->SetList(list);
    scheduleFit();
    Q_EMIT ListChanged();
}

int TtiVTListView::AddColumn(const QString &caption, const QString &fieldName, int width,
    TListColumnKind kind, const QString &displayMask)
{
    TListColumn c;
    c.Caption = caption;
    c.FieldName = fieldName;
    c.Width = width;
    c.Kind = kind;
    c.DisplayMask = displayMask;
    return AddColumn(c);
}

int TtiVTListView::AddColumn(const TListColumn &column)
{
    const int index = FModel->AddColumn(column);
    // Adding a column resets the model and with it the header's sections, so mode and width are
    // set for all columns and not just the new one. Widths that were dragged or fitted return to
    // the stored Width.
    for (int i = 0; i < ColumnCount(); ++i) {
        const TListColumn &c = FModel->Columns().at(i);
        FTree->header()->setSectionResizeMode(i,
            i == FAutoSizeColumn ? QHeaderView::Stretch
                : c.Resizable    ? QHeaderView::Interactive
                                 : QHeaderView::Fixed);
        // The stretched column gets its size from the header, which would override a width set
        // here.
        if (i != FAutoSizeColumn)
            FTree->header()->resizeSection(i, c.Width);
    }
    return index;
}

int TtiVTListView::ColumnWidth(int column) const
{
    return FTree->header()->sectionSize(column);
}

void TtiVTListView::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= ColumnCount())
        return;
    // Stored as well, so that the width survives a later AddColumn.
    FModel->Columns()[column].Width = width;
    FTree->header()->resizeSection(column, width);
}

bool TtiVTListView::ColumnResizable(int column) const
{
    return column >= 0 && column < ColumnCount() && FModel->Columns().at(column).Resizable;
}

void TtiVTListView::SetAutoSizeColumn(int column)
{
    // An index outside the columns, such as -1, leaves no column stretched.
    FAutoSizeColumn = column;
    for (int i = 0; i < ColumnCount(); ++i)
        FTree->header()->setSectionResizeMode(i,
            i == column                             ? QHeaderView::Stretch
                : FModel->Columns().at(i).Resizable ? QHeaderView::Interactive
                                                    : QHeaderView::Fixed);
}

void TtiVTListView::SetReadOnly(bool value)
{
    FReadOnly = value;
}

void TtiVTListView::SetMultiSelect(bool value)
{
    FTree->setSelectionMode(
        value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TtiVTListView::Refresh()
{
    // Inside BeginUpdate and EndUpdate only the wish is noted, so many changes cost one rebuild.
    if (FUpdateCount > 0) {
        FRefreshPending = true;
        return;
    }
    FRefreshPending = false;
    // Read before the model is rebuilt, because its reset clears both the current index and the
    // selection.
    const TPerObjAbs *focused = FocusedObject();
    const QList<TPerObjAbs *> selected = SelectedObjects();
    FModel->Refresh();
    QItemSelection selection;
    for (const TPerObjAbs *obj : selected) {
        const int row = FModel->RowOf(obj);
        if (row >= 0)
            selection.select(FModel->index(row, 0), FModel->index(row, std::max(0, ColumnCount() - 1)));
    }
    // RowOf compares addresses and does not read the object, so one that is gone or filtered out
    // just gives -1.
    const int focusRow = FModel->RowOf(focused);
    if (focusRow >= 0)
        FTree->selectionModel()->setCurrentIndex(FModel->index(focusRow, 0), QItemSelectionModel::NoUpdate);
    // Set after the focus, and the focus was set with NoUpdate, so a focused row that was not
    // selected stays unselected.
    FTree->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    scheduleFit();
    Q_EMIT ListChanged();
}

void TtiVTListView::Resort()
{
    // Keeps the set of rows: an object that no longer passes the filter after an edit goes only
    // with Refresh.
    if (FModel->SortColumn() >= 0)
        FModel->sort(FModel->SortColumn(), FModel->SortOrder());
}

void TtiVTListView::EndUpdate()
{
    // A call without a matching BeginUpdate is ignored; in nested updates only the outermost one
    // refreshes.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FRefreshPending)
        Refresh();
}

TPerObjAbs *TtiVTListView::FocusedObject() const
{
    return FModel->ObjectAt(FocusedRow());
}

int TtiVTListView::FocusedRow() const
{
    const QModelIndex current = FTree->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TtiVTListView::SetFocusedObject(const TPerObjAbs *obj, bool select)
{
    // An object without a row leaves focus and selection untouched.
    const int row = FModel->RowOf(obj);
    if (row < 0)
        return;
    const QModelIndex index = FModel->index(row, 0);
    FTree->selectionModel()->setCurrentIndex(index,
        select ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
               : QItemSelectionModel::NoUpdate);
    FTree->scrollTo(index);
}

void TtiVTListView::ClearFocus()
{
    FTree->selectionModel()->clear();
}

QList<TPerObjAbs *> TtiVTListView::SelectedObjects() const
{
    QList<int> rows;
    for (const QModelIndex &i : FTree->selectionModel()->selectedRows())
        rows.append(i.row());
    // The selection model returns rows in the order of its ranges; sorted, the objects come out as
    // they are shown.
    std::sort(rows.begin(), rows.end());
    QList<TPerObjAbs *> objects;
    for (const int row : rows)
        if (TPerObjAbs *obj = FModel->ObjectAt(row))
            objects.append(obj);
    return objects;
}

int TtiVTListView::SelectedCount() const
{
    return static_cast<int>(FTree->selectionModel()->selectedRows().size());
}

QString TtiVTListView::FocusedOID() const
{
    const TPerObjAbs *obj = FocusedObject();
    return obj ? obj->OID().AsString() : QString();
}

void TtiVTListView::SelectByOID(const QString &oid, bool fallbackToFirst)
{
    const TPerObjAbs *found = nullptr;
    // A blank id matches nothing, so objects that have no id yet are not picked by chance.
    if (!oid.trimmed().isEmpty())
        for (int row = 0; row < RowCount() && !found; ++row)
            if (const TPerObjAbs *obj = FModel->ObjectAt(row); obj && obj->OID().AsString() == oid)
                found = obj;
    if (!found && fallbackToFirst)
        found = FModel->ObjectAt(0);
    // Cleared even when nothing was found, so that a failed search without fallback leaves no row
    // selected or focused.
    FTree->selectionModel()->clear();
    if (found)
        SetFocusedObject(found, true);
}

int TtiVTListView::RowAt(const QPoint &viewportPos) const
{
    const QModelIndex index = FTree->indexAt(viewportPos);
    return index.isValid() ? index.row() : -1;
}

void TtiVTListView::AddObject(TPerObjAbs *obj)
{
    if (!Data() || !obj)
        return;
    Data()->Add(obj);
    // The row exists only after the refresh, so the focus is set last. If the filter hides the
    // object or updates are held back, the focus stays where it was.
    Refresh();
    SetFocusedObject(obj, true);
}

void TtiVTListView::RemoveObjects(const QList<TPerObjAbs *> &objects)
{
    TPerObjList *list = Data();
    if (!list)
        return;
    const bool owns = list->OwnsObjects();
    QList<TPerObjAbs *> removed;
    // Extract takes the object out without deleting it. The IndexOf test also covers duplicates in
    // objects: the second time the object is no longer in the list, so it cannot be deleted twice
    // below.
    for (TPerObjAbs *obj : objects)
        if (obj && list->IndexOf(obj) >= 0 && list->Extract(obj))
            removed.append(obj);
    // Comes before the deletion, because Refresh reads the selected and focused objects and builds
    // rows that no longer hold the removed ones.
    Refresh();
    if (owns)
        qDeleteAll(removed);
}

void TtiVTListView::DoInsert()
{
    if (IsEditable() && OnItemInsert)
        OnItemInsert(this);
}

void TtiVTListView::DoEdit()
{
    // Unlike insert and delete this does not ask IsEditable, so the handler also runs for a
    // read-only list.
    TPerObjAbs *obj = FocusedObject();
    if (!obj || !OnItemEdit)
        return;
    OnItemEdit(this, obj);
    // The edit may have changed the sort value. The model does not learn of changed cells, so the
    // viewport is repainted explicitly.
    Resort();
    FTree->viewport()->update();
}

void TtiVTListView::DoDelete()
{
    TPerObjAbs *obj = FocusedObject();
    if (obj && IsEditable() && OnItemDelete)
        OnItemDelete(this, obj);
}

void TtiVTListView::SetAllChecked(bool checked)
{
    // Covers the rows shown; objects hidden by the filter keep their marks, and mixed rows lose
    // theirs.
    for (int row = 0; row < RowCount(); ++row)
        FModel->SetChecked(FModel->ObjectAt(row), checked);
}

QList<TPerObjAbs *> TtiVTListView::CheckedObjects() const
{
    // Only rows shown count, in their present order; a checked object that the filter hides is
    // left out.
    QList<TPerObjAbs *> checked;
    for (int row = 0; row < RowCount(); ++row)
        if (FModel->IsChecked(FModel->ObjectAt(row)))
            checked.append(FModel->ObjectAt(row));
    return checked;
}

void TtiVTListView::showSort()
{
    FTree->header()->setSortIndicator(FModel->SortColumn(), FModel->SortOrder());
}

void TtiVTListView::scheduleFit()
{
    // Several causes in one round of the event loop give one fit, which runs after pending layout
    // work. The timer is bound to this and does not fire once the view is destroyed.
    if (FFitPending)
        return;
    FFitPending = true;
    QTimer::singleShot(0, this, [this] {
        FFitPending = false;
        FitColumns();
    });
}

void TtiVTListView::FitColumns()
{
    // A hidden view is not measured; showEvent schedules the fit when it appears.
    if (!FTree || !isVisible() || ColumnCount() == 0)
        return;
    QHeaderView *header = FTree->header();
    const ColumnNeed::Rows rows(FTree);
    // no column is narrower than the header's minimum, which it keeps beside a filling column
    const auto need = [&](int c) {
        return ColumnNeed(rows, FModel, c, std::max(captionWidth(header, c), header->minimumSectionSize()));
    };
    // An automatic column counts only while it exists and is shown; otherwise all shown columns
    // are handled alike.
    const int filling
        = FAutoSizeColumn >= 0 && FAutoSizeColumn < ColumnCount() && !header->isSectionHidden(FAutoSizeColumn)
        ? FAutoSizeColumn
        : -1;
    struct TFit
    {
        int Column, Width;
        ColumnNeed Need;
    };
    QList<TFit> columns; // shown, resizable, not the filling one
    int others = 0; // the width of the other shown columns (the filling one: its text)
    for (int c = 0; c < ColumnCount(); ++c) {
        if (header->isSectionHidden(c) || c == filling)
            continue;
        if (!ColumnResizable(c))
            others += header->sectionSize(c);
        else
            columns.append({ c, header->sectionSize(c), need(c) });
    }
    // Only the resizable columns change: without them the filling column's text (measured
    // over the rows) has nothing to decide.
    if (columns.isEmpty())
        return;
    // The header gives this column what is left over, so its text is reserved first; otherwise the
    // others could squeeze it.
    if (filling >= 0)
        others += need(filling).Exact();
    const int room = FTree->viewport()->width() - others;
    // Columns that need at least their width, together more than the room, keep it: their
    // exact needs matter only where room is left over.
    int known = 0, used = 0;
    // Known needs are lower bounds. Widths of 100 and 80 that are both needed already make 180;
    // against a room of 150 that settles the case without measuring every row.
    for (TFit &f : columns) {
        f.Need.AtLeast(f.Width);
        known += f.Need.Known();
        used += f.Width;
    }
    int needed = known;
    if (known <= room) {
        needed = 0;
        for (TFit &f : columns)
            needed += f.Need.Exact();
    }
    if (needed <= room) {
        // every text fits: cut columns take what they need, columns wider than their text
        // give way from the right until neither a scroll bar nor a cut filling column is left
        for (TFit &f : columns)
            if (f.Width < f.Need.Exact()) {
                used += f.Need.Exact() - f.Width;
                f.Width = f.Need.Exact();
            }
        // Widths 100 and 80 with needs 60 and 70 in a room of 150 use 180: the right one gives 10,
        // the left one 20, which leaves 80 and 70. The needs fit the room here, so the excess is
        // gone by the end of the loop at the latest.
        for (qsizetype i = columns.size() - 1; i >= 0 && used > room; --i) {
            TFit &f = columns[i];
            const int take = std::min(f.Width - f.Need.Exact(), used - room);
            f.Width -= take;
            used -= take;
        }
    } else {
        // not all fits: no column is wider than its text, and cut columns share the width
        // that this leaves free, from the left
        for (TFit &f : columns)
            if (!f.Need.AtLeast(f.Width)) {
                used -= f.Width - f.Need.Exact();
                f.Width = f.Need.Exact();
            }
        // Widths 50 and 120 with needs 90 and 80 in a room of 150: the second shrinks to 80, which
        // leaves 20 free, and the first grows to 70. Zero or less means that even the shrunken
        // columns overflow; nothing grows then and the view scrolls.
        int free = room - used;
        for (TFit &f : columns) {
            if (free <= 0)
                break;
            // AtLeast answers first whether the column can use all that is free; its exact need is
            // measured only when it cannot, and the remainder goes to the next column.
            const int grow = f.Need.AtLeast(f.Width + free) ? free : std::max(0, f.Need.Exact() - f.Width);
            f.Width += grow;
            free -= grow;
        }
    }
    // Only the header is changed. The model's Width keeps the value that was set, and sections
    // that already fit are left alone.
    for (const TFit &f : std::as_const(columns))
        if (header->sectionSize(f.Column) != f.Width)
            header->resizeSection(f.Column, f.Width);
}

void TtiVTListView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    scheduleFit();
}

void TtiVTListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    scheduleFit();
}

bool TtiVTListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FTree && event->type() == QEvent::KeyPress && OnEnter) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the number pad carries the keypad modifier, which is masked out so that both
        // keys act alike; with Ctrl, Shift or Alt the event goes on to the tree.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            RunGuarded([this] { OnEnter(this); });
            return true;
        }
    }
    if (watched == FTree->viewport()) {
        // Recorded before the double-click handler runs, so that the handler can tell which row
        // was hit; a click beside the rows gives -1.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            FMouseRow = RowAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (event->type() == QEvent::MouseButtonDblClick && OnDblClick) {
            RunGuarded([this] { OnDblClick(this); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
