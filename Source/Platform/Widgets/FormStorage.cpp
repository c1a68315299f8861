/*
 * Moves a form's geometry, its maximised state and a list of named strings between memory and one
 * ini section. An event filter on the form drives this while FActive is set: the first Show
 * restores, and a Hide after that saves. FRestored links the two, so a form that was never
 * restored does not overwrite the saved placement when it hides. File name, section and stored
 * values have to be set before the form is first shown, because the restore reads only names that
 * are already declared.
 */
#include "Platform/Widgets/FormStorage.h"

#include "Platform/Persistence/Log.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/IniFile.h"
#include "Platform/Widgets/Forms.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString FormVersionKey = u"FormVersion"_s;
const QString ShowCmdKey = u"ShowCmd"_s;
const QString NormPosKey = u"NormPos"_s;

// On reading, only 3 maximises; other values leave the window state as it is.
constexpr int SwShowNormal = 1;
constexpr int SwShowMaximized = 3;

// The available area of the screen that shows most of rect; empty when none shows it.
QRect screenAreaOf(const QRect &rect)
{
    QRect best;
    int bestArea = 0;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry() & rect;
        // Rectangles that do not meet give an area of 0, so the strict comparison never picks such
        // a screen, and on a tie the first one wins. An 800x600 window with 300 columns on one
        // screen and 500 on the next compares 180000 with 300000 and gets the second.
        if (common.width() * common.height() > bestArea) {
            bestArea = common.width() * common.height();
            best = screen->availableGeometry();
        }
    }
    return best;
}

// The client area rect moved (and, when it is larger, cut) so that the window with its
// frame lies inside area.
QRect keptInside(QRect rect, QRect area, const QMargins &frame)
{
    area = area.marginsRemoved(frame);
    rect.setSize(rect.size().boundedTo(area.size()));
    // QRect::right() is left + width - 1, hence the + 1. The size has to be cut first, or the
    // upper bound could fall below the lower one, which std::clamp does not allow. In an area 1920
    // wide with borders of 4, a window 800 wide at 1500 moves to 1916 - 800 = 1116.
    rect.moveLeft(std::clamp(rect.left(), area.left(), area.right() + 1 - rect.width()));
    rect.moveTop(std::clamp(rect.top(), area.top(), area.bottom() + 1 - rect.height()));
    return rect;
}

} // namespace

TFormStorage::TFormStorage(QWidget *form)
    : QObject(form)
    , FForm(form)
{
    if (form)
        form->installEventFilter(this);
}

void TFormStorage::AddStoredValue(const QString &name, const QString &value)
{
    // FNames holds each name once in order of declaration; declaring a name again only replaces
    // its value.
    if (!FValues.contains(name))
        FNames.append(name);
    FValues.insert(name, value);
}

// Also declares the name. A value set before the restore acts as a default, which an entry in the
// file replaces.
void TFormStorage::SetStoredValue(const QString &name, const QString &value)
{
    AddStoredValue(name, value);
}

bool TFormStorage::PlacementStored() const
{
    if (!usable())
        return false;
    const TIniFile ini(IniFileName);
    // The smallest int stands for a missing key, so a stored version of 0 still counts as a
    // placement.
    return ini.ReadInteger(IniSection, FormVersionKey, std::numeric_limits<int>::min())
        != std::numeric_limits<int>::min();
}

void TFormStorage::RestoreFormPlacement()
{
    if (!usable())
        return;
    restorePlacement();
    RestoreStoredValues();
    // Set even when the section held no placement, so that the first run can save on hiding.
    // Without file or section it stays false, and the next Show tries again.
    FRestored = true;
}

void TFormStorage::restorePlacement()
{
    const TIniFile ini(IniFileName);
    // The text is left,top,right,bottom with right and bottom exclusive: "100,80,900,680" is a
    // client area of 800 by 600. A missing key does not split into four parts, and the window then
    // keeps its geometry.
    const QStringList pos = ini.ReadString(IniSection, NormPosKey, QString()).split(u',');
    if (pos.size() == 4) {
        bool ok[4];
        const int left = pos[0].trimmed().toInt(&ok[0]);
        const int top = pos[1].trimmed().toInt(&ok[1]);
        const int right = pos[2].trimmed().toInt(&ok[2]);
        const int bottom = pos[3].trimmed().toInt(&ok[3]);
        const QRect rect(QPoint(left, top), QSize(right - left, bottom - top));
        // A rectangle without positive width and height, or one on a monitor that is gone, gives
        // an empty area and is ignored.
        const QRect area = rect.isValid() ? screenAreaOf(rect) : QRect();
        if (ok[0] && ok[1] && ok[2] && ok[3] && !area.isEmpty()) {
            const TFormBorderStyle style = FormBorderStyle(FForm);
            const bool sizeable = style == bsSizeable || style == bsSizeToolWin;
            const QSize size = sizeable ? rect.size().expandedTo(FForm->minimumSize()) : FForm->size();
            // The client area, as it was saved: a position that includes the frame is read
            // back differently by X11 window managers before the window is mapped (the
            // window crept up by its title bar on every reopen). A window of fixed size
            // keeps the size its layout gives it when it is shown.
            const bool resized = FForm->testAttribute(Qt::WA_Resized);
            FForm->setGeometry(keptInside(QRect(rect.topLeft(), size), area, WindowFrameMargins(FForm)));
            // setGeometry sets WA_Resized, and with it Qt no longer fits a window to its size hint
            // on the first show. Putting the old value back keeps that fitting for a fixed-size
            // form restored before it is shown.
            if (!sizeable)
                FForm->setAttribute(Qt::WA_Resized, resized);
        }
    }
    // Follows the geometry, so that the saved rectangle is the one the window returns to from the
    // maximised state.
    if (ini.ReadInteger(IniSection, ShowCmdKey, SwShowNormal) == SwShowMaximized
        && FormBorderStyle(FForm) == bsSizeable)
        FForm->setWindowState(FForm->windowState() | Qt::WindowMaximized);
}

void TFormStorage::SaveFormPlacement()
{
    if (!usable())
        return;
    try {
        TIniFile ini(IniFileName);
        ini.WriteInteger(IniSection, FormVersionKey, Version);
        ini.WriteInteger(IniSection, ShowCmdKey, FForm->isMaximized() ? SwShowMaximized : SwShowNormal);
        // geometry() of a maximised window is the maximised area; normalGeometry() still knows the
        // one before.
        const QRect normal = FForm->isMaximized() ? FForm->normalGeometry() : FForm->geometry();
        // Left + width instead of right(), which is one less: with right() the window would lose a
        // pixel in width and height at every save and restore.
        ini.WriteString(IniSection, NormPosKey,
            u"%1,%2,%3,%4"_s.arg(normal.left())
                .arg(normal.top())
                .arg(normal.left() + normal.width())
                .arg(normal.top() + normal.height()));
        for (const QString &name : std::as_const(FNames))
            ini.WriteString(IniSection, name, FValues.value(name));
        ini.UpdateFile();
    } catch (const Exception &e) {
        // Saving also runs inside eventFilter, and Qt does not support exceptions passing through
        // its event dispatch.
        LogError(e.Message());
    }
}

void TFormStorage::RestoreStoredValues()
{
    if (!usable() || FNames.isEmpty())
        return;
    const TIniFile ini(IniFileName);
    // The present value is the default, so a name missing in the file keeps what it had.
    for (const QString &name : std::as_const(FNames))
        FValues.insert(name, ini.ReadString(IniSection, name, FValues.value(name)));
}

// Writes the named values alone; the placement keys are not touched.
void TFormStorage::SaveStoredValues()
{
    if (!usable() || FNames.isEmpty())
        return;
    try {
        TIniFile ini(IniFileName);
        for (const QString &name : std::as_const(FNames))
            ini.WriteString(IniSection, name, FValues.value(name));
        ini.UpdateFile();
    } catch (const Exception &e) {
        LogError(e.Message());
    }
}

bool TFormStorage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FForm && FActive) {
        if (event->type() == QEvent::Show && !FRestored)
            RestoreFormPlacement();
        else if (event->type() == QEvent::Hide && FRestored)
            SaveFormPlacement();
    }
    return QObject::eventFilter(watched, event);
}
