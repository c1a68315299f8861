#pragma once
// The pieces the list dialogs share: the header line, the working area with the list
// view, the toolbar below it, and the column widths kept as stored values of the form
// storage ("WidthC00", "WidthC01", … for every column but the last).
#include "Platform/Widgets/Labels.h"
#include "Platform/Widgets/ObjectListView.h"

class QToolBar;
class TFormStorage;

struct TListDialogParts
{
    QWidget *pnlHeader = nullptr;
    TcxLabel *lblHeaderText = nullptr;
    QWidget *pnlWorkingArea = nullptr;
    TtiVTListView *vlvList = nullptr;
    QToolBar *tbToolbar = nullptr;
};

/// Builds the parts into clientArea, top to bottom; header and toolbar only when asked.
TListDialogParts BuildListArea(QWidget *clientArea, bool header, bool toolbar);

/// "WidthC%.2d".
QString ColumnWidthValueName(int column);
/// Declares the stored values of the column widths (none with fewer than two columns).
void DeclareColumnWidthValues(TFormStorage *storage, const TtiVTListView *list);
/// Applies every stored width whose text is not empty.
void RestoreColumnWidths(const TFormStorage *storage, TtiVTListView *list);
/// Takes the current widths into the stored values and saves them at once.
void StoreColumnWidths(TFormStorage *storage, const TtiVTListView *list);
