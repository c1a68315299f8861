#include "Platform/Widgets/Button.h"

#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <utility>

namespace {

// The refusal of the field left on the way to a button, until that button's press or click
// takes it; it ends with the event that reported it.
struct TRefusal
{
    QPointer<TcxButton> Button;
    QPointer<QWidget> Field;
    QString Message;
};

TEntryRefusal *&currentEntryRefusal()
{
    static TEntryRefusal *current = nullptr;
    return current;
}

TRefusal &pendingRefusal()
{
    static TRefusal refusal;
    return refusal;
}

// The button that the focus goes to from field by a press or a click; nullptr for any other
// move of the focus (Tab, another window, a drop-down list).
TcxButton *clickTarget(const QWidget *field, Qt::FocusReason reason)
{
    if (!field || (reason != Qt::MouseFocusReason && reason != Qt::OtherFocusReason))
        return nullptr;
    auto *button = qobject_cast<TcxButton *>(QApplication::focusWidget());
    return button && button->window() == field->window() ? button : nullptr;
}

} // namespace

TcxButton::TcxButton(QWidget *parent)
    : TcxButton(QString(), parent)
{
}

TcxButton::TcxButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
    // Enter presses only the default button, never the one that has the focus.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &TcxButton::doClick);
}

void TcxButton::SetCancel(bool value)
{
    FCancel = value;
}

void TcxButton::SetGroupIndex(int value)
{
    FGroupIndex = value;
    setCheckable(value > 0);
}

void TcxButton::SetKind(TcxButtonKind kind)
{
    FKind = kind;
    if (kind == cxbkDropDownButton && !FArrow) {
        FArrow = new QToolButton(this);
        FArrow->setArrowType(Qt::DownArrow);
        FArrow->setAutoRaise(true);
        FArrow->setFocusPolicy(Qt::NoFocus);
        connect(FArrow, &QToolButton::clicked, this, [this] {
            // the menu's entries read the fields as the button does
            if (FDropDownMenu && EndFocusedEntry(this))
                FDropDownMenu->popup(mapToGlobal(QPoint(0, height())));
        });
        placeArrow();
        FArrow->show();
    } else if (kind != cxbkDropDownButton && FArrow) {
        delete FArrow;
        FArrow = nullptr;
    }
    if (kind == cxbkDropDown)
        setMenu(FDropDownMenu);
}

void TcxButton::SetDropDownMenu(QMenu *menu)
{
    FDropDownMenu = menu;
    if (FKind == cxbkDropDown)
        setMenu(menu);
}

void TcxButton::Click()
{
    if (isEnabled())
        doClick();
}

bool TcxButton::takeFocusAsPressed()
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || focused == this || focused->window() != window() || !isVisible()
        || !(focusPolicy() & Qt::ClickFocus))
        return true;
    // What the editor left runs may take the click away, as it would from the mouse.
    const QPointer<TcxButton> self(this);
    pendingRefusal() = {};
    setFocus(Qt::OtherFocusReason);
    if (!self || takeRefusal())
        return false;
    return isEnabled() && isVisible();
}

bool TcxButton::takeRefusal()
{
    if (pendingRefusal().Button != this)
        return false;
    const TRefusal refusal = std::exchange(pendingRefusal(), {});
    if (refusal.Field)
        refusal.Field->setFocus(Qt::OtherFocusReason);
    if (!refusal.Message.isEmpty())
        ShowMessageDlg(refusal.Message, mtError, mbOK);
    return true;
}

void TcxButton::mousePressEvent(QMouseEvent *event)
{
    // Qt gave the focus before the press arrives: a field that refused it reported so.
    if (event->button() == Qt::LeftButton && takeRefusal()) {
        event->accept();
        return;
    }
    QPushButton::mousePressEvent(event);
}

void TcxButton::doClick()
{
    if (!takeFocusAsPressed())
        return;
    if (FGroupIndex > 0) {
        setChecked(true);
        for (TcxButton *other : window()->findChildren<TcxButton *>())
            if (other != this && other->FGroupIndex == FGroupIndex)
                other->setChecked(false);
    }
    ModalResultScope scope(this);
    if (ModalResult != 0)
        SetFormModalResult(this, ModalResult);
    if (OnClick)
        RunGuarded(OnClick);
}

void TcxButton::placeArrow()
{
    if (FArrow)
        FArrow->setGeometry(width() - 18, 2, 16, height() - 4);
}

void TcxButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    placeArrow();
}

void TcxButton::keyPressEvent(QKeyEvent *event)
{
    if (FArrow && event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier) {
        FArrow->click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

TcxButton *FindCancelButton(QWidget *w)
{
    if (!w)
        return nullptr;
    for (TcxButton *b : w->window()->findChildren<TcxButton *>())
        if (b->Cancel() && b->isVisibleTo(w->window()) && b->isEnabled())
            return b;
    return nullptr;
}

TEntryRefusal::TEntryRefusal(QWidget *field)
    : FField(field)
    , FOuter(std::exchange(currentEntryRefusal(), this))
{
}

TEntryRefusal::~TEntryRefusal()
{
    currentEntryRefusal() = FOuter;
}

bool ReportRefusedEntry(QWidget *field, Qt::FocusReason reason, const QString &message)
{
    for (TEntryRefusal *scope = currentEntryRefusal(); scope && field; scope = scope->FOuter)
        if (scope->FField == field) {
            if (!scope->FRefused)
                scope->FMessage = message;
            scope->FRefused = true;
            return true;
        }
    TcxButton *button = clickTarget(field, reason);
    if (!button || button->Cancel())
        return false;
    pendingRefusal() = { button, field, message };
    // A press that lands elsewhere (the arrow of a drop-down button) takes nothing: the
    // report ends with the event that made it.
    QTimer::singleShot(0, button, [] { pendingRefusal() = {}; });
    return true;
}

bool EntryGivenUp(const QWidget *field, Qt::FocusReason reason)
{
    const TcxButton *button = clickTarget(field, reason);
    return button && button->Cancel();
}
