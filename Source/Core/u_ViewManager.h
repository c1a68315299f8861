#pragma once
// The common behaviour of the program's list views: rows in alternating colour bands,
// column widths kept in the window-state file, the first row focused.
#include "Platform/Rtl/Color.h"

#include <QColor>
#include <QString>
#include <functional>
#include <memory>

class QTreeView;
class QWidget;
class TFormStorage;
class TPerObjAbs;
class TtiVTListView;

/// The band colours of the settings section "Options.Farben".
struct TBandColors
{
    bool Enabled = true;
    TColor Color1 = clWhite; // even rows
    TColor Color2 = 0x00F7F7F7; // odd rows
};

/// Column widths in the window-state file: one integer key per column, "<prefix>_WidthC03".
class TViewManagerListView
{
public:
    virtual ~TViewManagerListView() = default;
    /// Nothing for a missing list or storage; else LoadColumnWidths with the storage's section.
    virtual void LoadColumnWidthsFromStorage(
        TtiVTListView *tree, const TFormStorage *storage, const QString &prefix);
    /// Applies the stored width (above 0) to every resizable column with a width above 0;
    /// the column the header auto-sizes gets its width last. Raises for an empty section.
    virtual void LoadColumnWidths(TtiVTListView *tree, const QString &section, const QString &prefix);
    virtual void SaveColumnWidthsToStorage(
        TtiVTListView *tree, const TFormStorage *storage, const QString &prefix);
    /// Writes the width of every resizable column with a width above 0. Raises for an empty section.
    virtual void SaveColumnWidths(TtiVTListView *tree, const QString &section, const QString &prefix);
    /// The same for a plain tree view; a last column that fills the free width is left out.
    void LoadColumnWidths(QTreeView *tree, const QString &section, const QString &prefix);
    void SaveColumnWidths(QTreeView *tree, const QString &section, const QString &prefix);
};

/// "<prefix>_WidthC<index with at least two digits>".
QString ColumnWidthKey(const QString &prefix, int column);

class TViewManager
{
public:
    TViewManager();
    ~TViewManager();
    TViewManagerListView &ListView() { return *FListView; }

    /// The row colour of a list view: BandFarbe1 for even rows and BandFarbe2 for odd ones
    /// while bands are on; invalid (the view's own) when off. Rows are counted among the
    /// shown ones, so a filtered list keeps alternating bands.
    QColor BeforeItemErase(TtiVTListView *tree, int row, const TPerObjAbs *obj) const;
    /// The same for lists filtered by the letter filter.
    QColor BeforeFilteredItemErase(TtiVTListView *tree, int row, const TPerObjAbs *obj) const;
    /// Makes BeforeItemErase the list view's row colour.
    void UseBandColors(TtiVTListView *tree) const;
    /// Focuses and selects the first row when no row is focused; nothing for nullptr.
    void FocusFirstNode(TtiVTListView *tree) const;

    /// Where the band colours come from (the settings); the defaults until set.
    static void SetBandColorSource(std::function<TBandColors()> source);
    static TBandColors BandColors();

private:
    std::unique_ptr<TViewManagerListView> FListView;
};

/// The program's view manager.
TViewManager &ViewManager();

/// Connects the list views and editors to the settings and names the main window: band
/// colours and the sort column's colour come from "Options.Farben" (read at every paint, so
/// an applied change shows at once), the editors take the settings' clear key, and dialogs that centre on the
/// main form centre on mainForm (kept when nullptr). The program calls it once its main window exists, and
/// again after the settings were applied.
void ApplyOptionsToUserInterface(QWidget *mainForm);
