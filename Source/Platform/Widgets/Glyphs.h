#pragma once
// The small bitmaps that forms name: the flat check glyphs, the mark-items button, the
// letter buttons and the images of the list actions. They are drawn in code on first use,
// so the program carries no image files of its own for them.
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStyle>

class QWidget;

/// The bitmap of a resource name, a null pixmap for a name the program does not know:
/// - "IDS_FLATCHECK": three flat 13 x 13 check glyphs side by side (unchecked, checked, grayed);
/// - "IDS_MARK_ITEMS": the 16 x 16 glyph of the button that marks the items of a check combo box.
QPixmap LoadResourceBitmap(const QString &name);

/// Cuts a strip of count glyphs of equal width into single pixmaps; empty for a null strip
/// or a count below 1.
QList<QPixmap> SplitGlyphs(const QPixmap &strip, int count);

/// The images of the letter filter: A to Z at 0 to 25, all letters at 26.
const QList<QIcon> &LettersFilterImages();

/// The icon theme the program draws its icons from (an installed freedesktop theme).
inline constexpr auto ProgramIconTheme = "Adwaita";
/// Sets the program's icon theme; call it before the first icon is made.
void SetupIconTheme();
/// The icon of that name from the program's theme, or fallback when the theme lacks it.
QIcon ThemeIcon(const QString &name, const QIcon &fallback);
/// The same with the standard icon of the style of widget (of the application without one),
/// asked only when the theme has no icon of that name.
QIcon ThemeIcon(const QString &name, QStyle::StandardPixmap fallback, const QWidget *widget = nullptr);

/// The images of the list actions: add 0, delete 1, edit 2, view 3, print 5 (4 is empty);
/// from the icon theme, the drawn glyphs where it has none.
const QList<QIcon> &ListWorkingImages();

/// Draws the check indicators of widget (a check box, a check list, the drop-down list of a
/// check combo box) with the glyphs of strip: unchecked, checked and, with three glyphs,
/// grayed. A null strip or a count below 2 goes back to the style's own indicators.
void SetCheckGlyphs(QWidget *widget, const QPixmap &strip, int glyphCount);
