/*
 * Stores and restores the column widths of lists in the window state INI file, supplies the
 * alternating row colours of lists, and connects both list and edit controls to the program
 * options. Widths are saved and loaded under the same key, made of a prefix and the column number,
 * in a section the caller must name. Row colours come from a replaceable source function, which
 * ApplyOptionsToUserInterface sets; until then a default TBandColors is used.
 */
#include "Core/u_ViewManager.h"

#include "Core/u_FileUtils.h"
#include "Core/u_Options.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/IniFile.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/FormStorage.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QHeaderView>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// A static inside a function exists from the first call on, so the source can be set or read
// regardless of the order in which globals are initialised.
std::function<TBandColors()> &bandColorSource()
{
    static std::function<TBandColors()> source;
    return source;
}

// Called before the tree is checked, so a missing section is reported even without a tree, and
// outside the try of the save methods, so it reaches the caller instead of the log.
void requireSection(const QString &section)
{
    if (section.isEmpty())
        throw Exception(u"Assertion fehlgeschlagen: Für die Spaltenbreiten fehlt der Abschnitt."_s);
}

} // namespace

// The column number is padded to two digits: prefix "Liste" and column 3 give "Liste_WidthC03".
// Changing the form would orphan the widths already stored.
QString ColumnWidthKey(const QString &prefix, int column)
{
    return u"%1_WidthC%2"_s.arg(prefix).arg(column, 2, 10, QChar(u'0'));
}

void TViewManagerListView::LoadColumnWidthsFromStorage(
    TtiVTListView *tree, const TFormStorage *storage, const QString &prefix)
{
    if (tree && storage)
        LoadColumnWidths(tree, storage->IniSection, prefix);
}

void TViewManagerListView::LoadColumnWidths(
    TtiVTListView *tree, const QString &section, const QString &prefix)
{
    requireSection(section);
    if (!tree)
        return;
    const TIniFile ini(GetWindowStateFileName());
    auto apply = [&](int column) {
        const int width = ini.ReadInteger(section, ColumnWidthKey(prefix, column), 0);
        // A missing entry reads as 0, which leaves the column at its present width.
        if (width > 0)
            tree->SetColumnWidth(column, width);
    };
    // The auto-size column is left out of the loop and set last, after the widths of the others;
    // it is also exempt from the resizable and width checks. The range test covers a list without
    // such a column.
    const int autoSize = tree->AutoSizeColumn();
    for (int i = 0; i < tree->ColumnCount(); ++i)
        if (i != autoSize && tree->ColumnResizable(i) && tree->ColumnWidth(i) > 0)
            apply(i);
    if (autoSize >= 0 && autoSize < tree->ColumnCount())
        apply(autoSize);
}

void TViewManagerListView::SaveColumnWidthsToStorage(
    TtiVTListView *tree, const TFormStorage *storage, const QString &prefix)
{
    if (tree && storage)
        SaveColumnWidths(tree, storage->IniSection, prefix);
}

void TViewManagerListView::SaveColumnWidths(
    TtiVTListView *tree, const QString &section, const QString &prefix)
{
    requireSection(section);
    if (!tree)
        return;
    try {
        TIniFile ini(GetWindowStateFileName());
        for (int i = 0; i < tree->ColumnCount(); ++i)
            if (tree->ColumnResizable(i) && tree->ColumnWidth(i) > 0)
                ini.WriteInteger(section, ColumnWidthKey(prefix, i), tree->ColumnWidth(i));
        ini.UpdateFile();
    } catch (const Exception &e) {
        LogError(e.Message()); // column widths are not worth an error box
    }
}

namespace {

// The columns of a plain tree view whose widths are kept.
QList<int> keptColumns(const QTreeView *tree)
{
    QList<int> columns;
    const QHeaderView *header = tree->header();
    // A stretched last section takes its width from the space left in the view, so a stored value
    // would mean nothing; a hidden section has no width to keep.
    for (int i = 0; i < header->count(); ++i)
        if (!(header->stretchLastSection() && i == header->count() - 1) && !header->isSectionHidden(i))
            columns << i;
    return columns;
}

} // namespace

void TViewManagerListView::LoadColumnWidths(QTreeView *tree, const QString &section, const QString &prefix)
{
    requireSection(section);
    if (!tree)
        return;
    const TIniFile ini(GetWindowStateFileName());
    for (const int column : keptColumns(tree))
        if (const int width = ini.ReadInteger(section, ColumnWidthKey(prefix, column), 0); width > 0)
            tree->setColumnWidth(column, width);
}

void TViewManagerListView::SaveColumnWidths(QTreeView *tree, const QString &section, const QString &prefix)
{
    requireSection(section);
    if (!tree)
        return;
    try {
        TIniFile ini(GetWindowStateFileName());
        // Load uses the same selection, so a column skipped here is not looked up there while the
        // header is unchanged.
        for (const int column : keptColumns(tree))
            if (tree->columnWidth(column) > 0)
                ini.WriteInteger(section, ColumnWidthKey(prefix, column), tree->columnWidth(column));
        ini.UpdateFile();
    } catch (const Exception &e) {
        LogError(e.Message());
    }
}

TViewManager::TViewManager()
    : FListView(std::make_unique<TViewManagerListView>())
{
}

TViewManager::~TViewManager() = default;

// Even rows, starting with row 0, get Color1 and odd rows Color2. With bands off the result is an
// invalid QColor. The colours are fetched on each call, so a changed source takes effect at the
// next painting.
QColor TViewManager::BeforeItemErase(TtiVTListView *, int row, const TPerObjAbs *) const
{
    const TBandColors colors = BandColors();
    if (!colors.Enabled)
        return {};
    return ColorToQColor(row % 2 == 0 ? colors.Color1 : colors.Color2);
}

QColor TViewManager::BeforeFilteredItemErase(TtiVTListView *tree, int row, const TPerObjAbs *obj) const
{
    // The rows a filter hides are not in the view, so the shown rows alternate already.
    return BeforeItemErase(tree, row, obj);
}

void TViewManager::UseBandColors(TtiVTListView *tree) const
{
    // The handler keeps a pointer to this manager, which must therefore outlive the tree's use of
    // it; the object behind ViewManager() lasts until the program ends.
    if (tree)
        tree->OnBeforeItemErase = [this](TtiVTListView *t, int row, const TPerObjAbs *obj) {
            return BeforeItemErase(t, row, obj);
        };
}

void TViewManager::FocusFirstNode(TtiVTListView *tree) const
{
    // Acts only while no row has the focus, so an existing choice is kept, and an empty list is
    // left alone.
    if (tree && tree->FocusedRow() < 0 && tree->RowCount() > 0)
        tree->SetFocusedObject(tree->ObjectAt(0), true);
}

void TViewManager::SetBandColorSource(std::function<TBandColors()> source)
{
    bandColorSource() = std::move(source);
}

TBandColors TViewManager::BandColors()
{
    // Calling an empty std::function would throw, hence the test before the call.
    return bandColorSource() ? bandColorSource()() : TBandColors();
}

TViewManager &ViewManager()
{
    static TViewManager manager;
    return manager;
}

void ApplyOptionsToUserInterface(QWidget *mainForm)
{
    // The lambdas ask the options each time they run, so changed colours are picked up without
    // calling this again. The clear key, by contrast, is handed over at the time of this call.
    TViewManager::SetBandColorSource([] {
        const TOptionsFarbenSettings &farben = *GetOptions().Farben();
        return TBandColors { farben.BandFarbe(), farben.BandFarbe1(), farben.BandFarbe2() };
    });
    TtiVTListView::SetSortColumnColorSource(
        [] { return ColorToQColor(GetOptions().Farben()->DifferentSortColumnColor()); });
    TcxCustomEdit::SetClearKey(GetOptions().ClearKey);
    if (mainForm)
        SetMainForm(mainForm);
}
