/*
 * Adds modal results, border styles, placement and idle updates to plain Qt windows. Per-window
 * state lives in dynamic properties of the top-level window, so a call with a child widget reaches
 * the same values. A click handler sets a result inside a ModalResultScope, and the outermost
 * scope closes the window; ShowModal hands dialogs to the current presenter, which either runs
 * exec() or drives them from code. The placement helpers build on WindowFrameMargins. Idle updates
 * and wrapped handlers both run through RunGuarded. Presenter, main form and idle updater are
 * shared by the whole process and belong to the GUI thread.
 */
#include "Platform/Widgets/Forms.h"

#include "Platform/Persistence/Log.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/System/CrashReport.h"
#include "Platform/Widgets/AwDialogs.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// An unset property reads as 0 through toInt(), so a fresh window has no result and no open scope.
constexpr const char *ModalResultProperty = "lzModalResult";
constexpr const char *DeferProperty = "lzModalResultDefer";
constexpr const char *BorderStyleProperty = "lzBorderStyle";

// done() ends exec() with the result. Another kind of window is only closed, and its result stays
// readable in the property.
void closeWithResult(QWidget *window, int modalResult)
{
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->done(modalResult);
    else
        window->close();
}

class ExecPresenter : public ModalPresenter
{
public:
    int ShowModal(QDialog &dialog) override
    {
        const int result = dialog.exec();
        // QDialog ends with 0 when it is rejected, for instance by Escape. Other results pass
        // unchanged.
        return result == 0 ? mrCancel : result;
    }
};

// Returns the pointer by reference so that ScopedModalPresenter can exchange it.
ModalPresenter *&currentPresenter()
{
    static ExecPresenter standard;
    static ModalPresenter *current = &standard;
    return current;
}

// The QPointer turns null when the form is deleted, and MainForm() then searches again.
QPointer<QWidget> &mainForm()
{
    static QPointer<QWidget> form;
    return form;
}

} // namespace

// --- modal results ------------------------------------------------------------------

int FormModalResult(const QWidget *form)
{
    return form ? form->window()->property(ModalResultProperty).toInt() : mrNone;
}

void SetFormModalResult(QWidget *form, int modalResult)
{
    if (!form)
        return;
    QWidget *window = form->window();
    window->setProperty(ModalResultProperty, modalResult);
    // The result is stored in either case; with a scope open, closing is left to its destructor.
    // Setting mrNone never closes, it only withdraws an earlier result.
    if (modalResult != mrNone && window->property(DeferProperty).toInt() == 0)
        closeWithResult(window, modalResult);
}

ModalResultScope::ModalResultScope(QWidget *form)
    : FForm(form ? form->window() : nullptr)
{
    // A counter, not a flag, because scopes nest: with two open it is 2, the inner one leaves 1
    // and does not close, the outer one reaches 0 and does.
    if (FForm)
        FForm->setProperty(DeferProperty, FForm->property(DeferProperty).toInt() + 1);
}

ModalResultScope::~ModalResultScope()
{
    // The handler may have deleted the window, which makes the QPointer null.
    if (!FForm)
        return;
    const int depth = FForm->property(DeferProperty).toInt() - 1;
    FForm->setProperty(DeferProperty, depth);
    const int result = FForm->property(ModalResultProperty).toInt();
    // The visibility test keeps a window that the handler has already closed from being closed a
    // second time.
    if (depth == 0 && result != mrNone && FForm->isVisible())
        closeWithResult(FForm, result);
}

// --- modal show ---------------------------------------------------------------------

ModalPresenter &modalPresenter()
{
    return *currentPresenter();
}

int ShowModal(QDialog &dialog)
{
    // Clears the result of an earlier run. If a reused dialog still held 1, the first click whose
    // handler sets nothing would close it.
    dialog.setProperty(ModalResultProperty, mrNone);
    return modalPresenter().ShowModal(dialog);
}

ScopedModalPresenter::ScopedModalPresenter(std::function<void(QDialog &)> drive)
    : FDrive(std::move(drive))
    , FPrevious(currentPresenter())
{
    currentPresenter() = this;
}

ScopedModalPresenter::~ScopedModalPresenter()
{
    currentPresenter() = FPrevious;
}

int ScopedModalPresenter::ShowModal(QDialog &dialog)
{
    ++FCount;
    dialog.setResult(0);
    dialog.show();
    // If drive clicks a button whose handler shows another dialog, that one comes back to this
    // method before the first has ended, so drive has to tell the dialogs apart. With an empty
    // drive the dialog is cancelled at once.
    if (FDrive)
        FDrive(dialog);
    if (dialog.isVisible())
        dialog.done(0);
    return dialog.result() == 0 ? mrCancel : dialog.result();
}

// --- border style and position --------------------------------------------------------

TFormBorderStyle FormBorderStyle(const QWidget *form)
{
    const QVariant v = form ? form->window()->property(BorderStyleProperty) : QVariant();
    // The test for validity matters: an unset property would convert to 0, which is bsNone.
    return v.isValid() ? static_cast<TFormBorderStyle>(v.toInt()) : bsSizeable;
}

void SetFormBorderStyle(QWidget *form, TFormBorderStyle style)
{
    if (!form)
        return;
    QWidget *window = form->window();
    window->setProperty(BorderStyleProperty, static_cast<int>(style));
    // SetFixedSize ties the window to its layout's size hint. It acts on the layout present now,
    // so the layout has to be installed before the style is set.
    const bool fixed = style == bsDialog || style == bsSingle || style == bsToolWindow;
    if (QLayout *layout = window->layout())
        layout->setSizeConstraint(fixed ? QLayout::SetFixedSize : QLayout::SetDefaultConstraint);
    // Changing a window flag hides a window that is already shown, so this belongs before show().
    if (style == bsDialog)
        window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

QWidget *MainForm()
{
    if (mainForm())
        return mainForm();
    // Without a form set, the first visible QMainWindow stands in for it.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w;
    return nullptr;
}

void SetMainForm(QWidget *form)
{
    mainForm() = form;
}

void ApplyFormPosition(QWidget *form, TPosition position)
{
    if (!form)
        return;
    QWidget *window = form->window();
    QWidget *reference = nullptr;
    switch (position) {
    case poMainFormCenter:
        reference = MainForm();
        break;
    case poOwnerFormCenter:
        reference = window->parentWidget() ? window->parentWidget()->window() : MainForm();
        break;
    case poScreenCenter:
    case poDesktopCenter:
        break;
    default:
        return;
    }
    // The main form asked to centre over itself, or a form without any reference, goes to the
    // centre of the screen.
    if (reference && reference != window) {
        CenterWindowOver(reference, window);
        return;
    }
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // move() places the corner of the frame, hence the size with the frame.
        window->move(CenteredWindowPosition(area, window->frameGeometry().size(), area));
    }
}

QMargins WindowFrameMargins(const QWidget *window)
{
    if (window && window->windowHandle() && window->isVisible()) {
        const QMargins known = window->windowHandle()->frameMargins();
        // Zero margins count as not yet reported, so a window that really has no frame gets the
        // estimate too.
        if (!known.isNull())
            return known;
    }
    // a title bar and thin borders as X11 window managers draw them
    return QMargins(4, 30, 4, 4);
}

QRect AvailableScreenArea(const QWidget *window)
{
    const QScreen *screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QSize ClientSizeOnScreen(const QWidget *window, QSize wanted)
{
    const QMargins frame = WindowFrameMargins(window);
    const QSize area = AvailableScreenArea(window).size();
    // Width and height are limited separately. With margins of 4, 30, 4 and 4 on 1280x1024, at
    // most 1272x990 is left, so 1400x800 becomes 1272x800.
    return wanted.boundedTo(
        QSize(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom()));
}

int TitleBarWidth(const QWidget *window)
{
    QFont font = QApplication::font();
    font.setBold(true);
    // With a bar 30 high, a title 200 wide gives 200 + 120 + 24 = 344.
    const int bar = WindowFrameMargins(window).top();
    // the icon and three buttons, each about as wide as the bar is high, and some margin
    return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + 4 * bar + 24;
}

namespace {

class TIdleUpdater : public QObject
{
public:
    TIdleUpdater()
    {
        FTimer.setSingleShot(true);
        FTimer.setInterval(0);
        QObject::connect(&FTimer, &QTimer::timeout, this, [this] {
            // Tested again because the handler may have been removed between the request and the
            // timeout.
            if (Handler)
                RunGuarded(Handler);
        });
    }
    void Request()
    {
        // While the timer runs, further requests add nothing. The single-shot timer is already
        // inactive when the handler runs, so a request made by the handler starts another pass.
        if (Handler && !FTimer.isActive())
            FTimer.start();
    }
    std::function<void()> Handler;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::FocusIn:
        case QEvent::WindowActivate:
            Request();
            break;
        case QEvent::Show:
        case QEvent::Hide:
            // The filter sees the events of all objects in the application's thread. Child widgets
            // are left out, so a handler that shows or hides panels does not trigger itself.
            if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
                Request();
            break;
        default:
            break;
        }
        // Only observes; the event goes on to its receiver.
        return false;
    }

private:
    QTimer FTimer;
};

TIdleUpdater &idleUpdater()
{
    static TIdleUpdater *updater = new TIdleUpdater; // lives as long as the application
    return *updater;
}

} // namespace

void SetIdleUpdateHandler(std::function<void()> handler)
{
    TIdleUpdater &updater = idleUpdater();
    // The filter is installed only while there is a handler. A timer still pending after the
    // handler was removed finds it empty and does nothing.
    if (qApp)
        qApp->removeEventFilter(&updater);
    updater.Handler = std::move(handler);
    if (updater.Handler && qApp)
        qApp->installEventFilter(&updater);
}

void RequestIdleUpdate()
{
    idleUpdater().Request();
}

void LayOutNow(QWidget *w)
{
    if (!w)
        return;
    if (QLayout *layout = w->layout()) {
        layout->invalidate();
        layout->setGeometry(w->rect());
    }
    // Children follow their parent because their layouts fill the rectangle the parent's layout
    // has just given them. Child windows, such as dialogs, keep their own geometry.
    for (QObject *child : w->children())
        if (auto *cw = qobject_cast<QWidget *>(child); cw && !cw->isWindow())
            LayOutNow(cw);
}

// --- event handlers -------------------------------------------------------------------

bool RunGuarded(const std::function<void()> &handler)
{
    try {
        if (handler)
            handler();
        return true;
    } catch (const Exception &e) {
        // An exception without a context is only shown, not logged.
        if (!e.Context().isEmpty())
            LogError(e.Context() + u": "_s + e.Message());
        ShowMessageDlg(e.Message(), mtError, mbOK);
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        // Log and report come before the box, so they are written while the user still reads the
        // message.
        LogError(text);
        WriteBugReport(text);
        ShowMessageDlg(u"Es ist ein unerwarteter Fehler aufgetreten:\n"_s + text, mtError, mbOK);
    }
    return false;
}

std::function<void()> Guarded(std::function<void()> handler)
{
    // The returned function owns the handler, but whatever the handler captured by reference has
    // to outlive the connection. The result of RunGuarded is dropped.
    return [handler = std::move(handler)] { RunGuarded(handler); };
}
