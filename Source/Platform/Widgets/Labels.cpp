/*
 * Keeps the full text of a label apart from the shortened text that QLabel shows. Setting the text
 * and resizing both run elide, while the size hints measure the full text, so a shortened label
 * can still ask for its whole width.
 */
#include "Platform/Widgets/Labels.h"

#include "Platform/Rtl/Color.h"

#include <QScreen>

TcxLabel::TcxLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void TcxLabel::SetFullText(const QString &text)
{
    FText = text;
    elide();
    updateGeometry();
}

int TcxLabel::fullWidth() const
{
    const QMargins m = contentsMargins();
    // The unset indent is -1 and counts as 0. A text of 100 pixels with indent 5 and no margins
    // gives 106, one pixel more than elide needs.
    return fontMetrics().horizontalAdvance(FText) + 2 * margin() + std::max(indent(), 0) + m.left()
        + m.right() + 1;
}

QSize TcxLabel::sizeHint() const
{
    return { fullWidth(), QLabel::sizeHint().height() };
}

QSize TcxLabel::minimumSizeHint() const
{
    // the whole text unless it is wider than the screen
    const QScreen *s = screen();
    // On a screen with 1920 usable pixels the label insists on 1440 at most.
    const int limit = s ? s->availableGeometry().width() * 3 / 4 : 800;
    return { std::min(fullWidth(), limit), QLabel::minimumSizeHint().height() };
}

void TcxLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void TcxLabel::elide()
{
    const int room = contentsRect().width() - 2 * margin() - std::max(indent(), 0);
    const QString shown = fontMetrics().elidedText(FText, Qt::ElideRight, std::max(room, 10));
    setText(shown);
    setToolTip(shown == FText ? QString() : FText);
}

TcxLabel *CreateHeaderLabel(QWidget *parent, int height)
{
    auto *label = new TcxLabel(parent);
    label->setFixedHeight(height);
    label->setAutoFillBackground(true);
    label->setIndent(5);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, ColorToQColor(clBtnShadow));
    p.setColor(QPalette::WindowText, ColorToQColor(clWindow));
    label->setPalette(p);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}
