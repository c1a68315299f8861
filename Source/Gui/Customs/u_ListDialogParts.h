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
/// Keeps the widths of list's columns (all but the last; none with fewer than two) as
/// stored values of storage: declared now, applied when the form is shown (after the
/// storage restored its values) where the stored text is not empty, taken back and saved
/// when the form is hidden. Call it once the columns exist.
void KeepColumnWidths(TFormStorage *storage, TtiVTListView *list);
