#pragma once
// Places dialogs and message boxes over the window they belong to, inside the work
// area of its screen.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QDialog;
class QFileDialog;
class QWidget;

/// The top-left corner that centres a window of size on refRect (offsets by integer
/// division toward zero), moved inside workArea: right and bottom edges first, then
/// left and top, so a window larger than the work area sticks to its left and top.
QPoint CenteredWindowPosition(const QRect &refRect, const QSize &size, const QRect &workArea);
/// Moves wnd (no size, stacking or activation change) to the centre of refWnd's frame,
/// inside the work area of refWnd's screen.
void CenterWindowOver(QWidget *refWnd, QWidget *wnd);
/// The active modal dialog when one is shown, else the active window; nullptr when the
/// application has none.
QWidget *GetDialogOwnerWindow();
/// Runs a dialog modally, centred over ownerWnd (nullptr: GetDialogOwnerWindow); for a
/// file dialog useLatest chooses the platform's own dialog for this call. True when
/// the dialog was accepted.
bool ExecuteDialogCentered(QDialog *dialog, QWidget *ownerWnd, bool useLatest);
/// Makes dialog Qt's own file dialog whose sizes and change dates read German ("15.12.2026
/// 14:05", "1,5 KB"), whatever the machine's language: Qt formats them in the system locale.
void UseGermanFileDialog(QFileDialog &dialog);
/// A message box with msg, caption and MB_… flags centred over ownerWnd (nullptr:
/// GetDialogOwnerWindow); the caption "Application.Title" stands for the application's
/// title. Returns the button id, 0 when the box could not be shown.
int ShowAwMessageBox(const QString &msg, unsigned flags, const QString &caption, QWidget *ownerWnd);
