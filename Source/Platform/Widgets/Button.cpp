#include "Platform/Widgets/Button.h"

#include "Platform/Widgets/Forms.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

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
            if (FDropDownMenu)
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
    setFocus(Qt::OtherFocusReason);
    return self && isEnabled() && isVisible();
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
