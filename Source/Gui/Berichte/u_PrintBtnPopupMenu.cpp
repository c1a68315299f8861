/*
 * Runs one print handler from two places, a button's own click and the single entry of its
 * drop-down menu, and tells them apart by the sender.
 */
#include "Gui/Berichte/u_PrintBtnPopupMenu.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/Forms.h"

using namespace Qt::StringLiterals;

namespace {
const QString PrintEmptyText = u"%s ohne Daten (leer) drucken..."_s;
}

TPrintBtnPopupMenu::TPrintBtnPopupMenu(QObject *owner)
    : QObject(owner)
    , FMenu(new QMenu)
    , FItem(new QAction(this))
{
    connect(FItem, &QAction::triggered, this, [this] { RunGuarded([this] { ButtonClick(FItem); }); });
    FMenu->addAction(FItem);
}

TPrintBtnPopupMenu::~TPrintBtnPopupMenu()
{
    // The menu was created without a parent, so it must be deleted here; the action is a child of
    // this object and goes with it.
    delete FMenu;
}

void TPrintBtnPopupMenu::AttachToButton(TcxButton *button, const QString &caption, TPrintHandler onPrint)
{
    if (!button)
        throw Exception(u"Assertion fehlges (u_PrintBtnPopupMenu)"_s);
    button->SetKind(cxbkDropDownButton);
    button->SetDropDownMenu(FMenu);
    button->OnClick = [this, button] { ButtonClick(button); };
    FOnPrint = std::move(onPrint);
    if (caption.isEmpty())
        FItem->setText(Format(PrintEmptyText, { u"Bericht"_s }));
    else if (caption.startsWith(u'*') && caption.endsWith(u'*'))
        FItem->setText(Format(PrintEmptyText, { caption.mid(1, caption.size() - 2) }));
    else
        FItem->setText(caption);
}

void TPrintBtnPopupMenu::ButtonClick(QObject *sender)
{
    if (!FOnPrint)
        return;
    FOnPrint(sender != FItem);
}
