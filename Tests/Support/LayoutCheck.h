#pragma once
// Checks of a shown window as a user sees it at its current size.
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QWidget;

/// What a user could not read or reach: a label, button or edit with text that lies
/// (partly) outside the visible area of its window, a label or button whose text is cut,
/// a list row or column caption whose text is cut without a scroll bar to reach it or while
/// the list has free width to the right of its columns, a horizontal scroll bar that whole
/// columns would not need, a button covered by another widget, a window larger than the
/// available area of its screen. Empty when the window is whole.
QStringList LayoutProblems(QWidget *window);
/// Rows of a shown list that a user cannot see although the list has room for them: a row
/// without height, and in a tree scrolled to its top, a row among those that fit its area
/// that does not lie right under the row before. Empty when every row is painted.
QStringList HiddenRows(const QAbstractItemView *view);
/// Alt letters that two controls of the window share while both show (buttons, check
/// boxes, labels with a buddy, group boxes, tabs); the keyboard reaches only one of them.
QStringList AltLetterClashes(QWidget *window);
/// In the tool bars of the window: a button without an image in a row of buttons with
/// images, and a separator that separates nothing (first, last or after another one).
QStringList ToolBarGaps(QWidget *window);
/// Saves the window's picture as <folder>/<name>.png when LENZORA_SHOT_DIR names a folder.
void SaveShot(QWidget *window, const QString &name);
