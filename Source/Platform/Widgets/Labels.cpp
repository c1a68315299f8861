#include "Platform/Widgets/Labels.h"

#include "Platform/Rtl/Color.h"

TcxLabel::TcxLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void TcxLabel::SetFullText(const QString &text)
{
    FText = text;
    setToolTip(text);
    elide();
}

QSize TcxLabel::minimumSizeHint() const
{
    return { 10, QLabel::minimumSizeHint().height() };
}

void TcxLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void TcxLabel::elide()
{
    const int room = contentsRect().width() - 2 * margin() - indent();
    setText(fontMetrics().elidedText(FText, Qt::ElideRight, std::max(room, 10)));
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
