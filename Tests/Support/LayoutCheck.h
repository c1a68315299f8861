#pragma once
// Checks of a shown window as a user sees it at its current size.
#include <QString>
#include <QStringList>

class QWidget;

/// What a user could not read or reach: a label, button or edit with text that lies
/// (partly) outside the visible area of its window, a label or button whose text is cut,
/// a row of a tree or list whose text is cut without a scroll bar to reach it, a button
/// covered by another widget. Empty when the window is whole.
QStringList LayoutProblems(QWidget *window);
/// Alt letters that two controls of the window share while both show (buttons, check
/// boxes, labels with a buddy, group boxes, tabs); the keyboard reaches only one of them.
QStringList AltLetterClashes(QWidget *window);
/// Saves the window's picture as <folder>/<name>.png when LENZORA_SHOT_DIR names a folder.
void SaveShot(QWidget *window, const QString &name);
