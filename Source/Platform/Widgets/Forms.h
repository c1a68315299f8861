#pragma once
// What every window of the program shares beyond Qt: modal results with the numbers the
// program uses (OK 1, Cancel 2; a window closed without a button is a cancel), a modal
// show that tests can drive without blocking, border styles and start positions, and
// event handlers whose exceptions become the German error box.
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

// --- modal results ------------------------------------------------------------------

/// The modal result a form holds now (0 while it stays open).
int FormModalResult(const QWidget *form);
/// Sets the modal result of form (its window). A result other than 0 closes a dialog at
/// once, unless a button click is running: then the dialog closes after the button's
/// handler, which may still set the result back to 0 and keep it open.
void SetFormModalResult(QWidget *form, int modalResult);

/// Defers closing the window of a form while it lives; the last one alive closes the
/// window when a result other than 0 was set meanwhile. Buttons open one around their
/// click handler.
class ModalResultScope
{
public:
    explicit ModalResultScope(QWidget *form);
    ~ModalResultScope();
    ModalResultScope(const ModalResultScope &) = delete;
    ModalResultScope &operator=(const ModalResultScope &) = delete;

private:
    QPointer<QWidget> FForm;
};

// --- modal show ---------------------------------------------------------------------

/// Shows a dialog modally and returns its modal result. A dialog that ends without one
/// (closed by the window's close button or by Escape) gives mrCancel.
class ModalPresenter
{
public:
    virtual ~ModalPresenter() = default;
    virtual int ShowModal(QDialog &dialog) = 0;
};

ModalPresenter &modalPresenter();
/// Runs the dialog through the presenter in use.
int ShowModal(QDialog &dialog);

/// Replaces the modal show for its lifetime. The dialog is shown (not modally), then
/// drive runs with it and may click its buttons; a dialog still open afterwards is
/// closed as a cancel. Scopes nest; the nearest one drives.
class ScopedModalPresenter : public ModalPresenter
{
public:
    explicit ScopedModalPresenter(std::function<void(QDialog &)> drive);
    ScopedModalPresenter(const ScopedModalPresenter &) = delete;
    ScopedModalPresenter &operator=(const ScopedModalPresenter &) = delete;
    ~ScopedModalPresenter() override;

    int ShowModal(QDialog &dialog) override;
    /// The number of dialogs shown so far.
    int Count() const { return FCount; }

private:
    std::function<void(QDialog &)> FDrive;
    ModalPresenter *FPrevious;
    int FCount = 0;
};

// --- border style and position --------------------------------------------------------

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};

/// bsSizeable unless set.
TFormBorderStyle FormBorderStyle(const QWidget *form);
/// bsDialog and bsSingle make the window keep the size its layout gives it.
void SetFormBorderStyle(QWidget *form, TFormBorderStyle style);

/// The program's main window, against which forms with poMainFormCenter centre
/// themselves; nullptr before it exists.
QWidget *MainForm();
void SetMainForm(QWidget *form);
/// Moves form as position says (centring over the main form, the owner or the screen);
/// poDesigned and the default positions leave it where it is.
void ApplyFormPosition(QWidget *form, TPosition position);

/// The frame a window manager puts around window: the one it reported once the window was
/// shown, before that a usual title bar and border.
QMargins WindowFrameMargins(const QWidget *window);
/// The available area of the window's screen (the primary screen's before it has one).
QRect AvailableScreenArea(const QWidget *window);
/// wanted, made smaller where the window with its frame would not fit into the available
/// area of its screen.
QSize ClientSizeOnScreen(const QWidget *window, QSize wanted);
/// The width at which a window manager shows the window's title whole: the title in a bold
/// font beside the icon and the buttons of a usual title bar.
int TitleBarWidth(const QWidget *window);

// --- idle-time updates -----------------------------------------------------------------

/// The update of actions and status panels that runs when the program becomes idle: once
/// after user input (keys, mouse buttons, focus), after a window was shown, hidden or
/// activated, and after RequestIdleUpdate, all coalesced through one zero-time timer. One
/// handler at a time (the main window's); an empty function stops the updates.
void SetIdleUpdateHandler(std::function<void()> handler);
/// Asks for the idle-time update after a change that no input caused (a timer, a
/// notification).
void RequestIdleUpdate();

/// Places the children of w (and theirs) by their layouts now, also before w was ever
/// shown, so that their sizes can be read.
void LayOutNow(QWidget *w);

// --- event handlers -------------------------------------------------------------------

/// Runs handler; an exception it raises becomes an error box with its German message
/// (unexpected ones are logged and reported with a general text), so that no exception
/// leaves an event handler. Returns false when one was caught.
bool RunGuarded(const std::function<void()> &handler);
/// The handler wrapped in RunGuarded, for connecting to signals.
std::function<void()> Guarded(std::function<void()> handler);
