#pragma once
// Turns the preview button of a print dialog into a drop-down button whose menu offers to
// print the same form empty, without data.
//
//     FPrintMenu = new TPrintBtnPopupMenu(this);
//     FPrintMenu->AttachToButton(btnPreview, u"*Bescheinigung*"_s, [this](bool withData) { Print(withData);
//     });
#include "Platform/Widgets/Button.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <functional>

class TPrintBtnPopupMenu : public QObject
{
    Q_OBJECT
public:
    using TPrintHandler = std::function<void(bool withData)>;

    /// Owned by the print dialog.
    explicit TPrintBtnPopupMenu(QObject *owner = nullptr);
    ~TPrintBtnPopupMenu() override;

    /// button must be given (raises otherwise). The menu entry reads "%s ohne Daten (leer)
    /// drucken..." with "Bericht" for an empty caption and with the text between the stars
    /// for "*…*"; any other caption is the entry's text itself.
    void AttachToButton(TcxButton *button, const QString &caption, TPrintHandler onPrint);
    /// The button prints with data, the menu entry without; nothing without a handler.
    void ButtonClick(QObject *sender);

    QMenu *Menu() const { return FMenu; }
    QAction *Item() const { return FItem; }

private:
    QMenu *FMenu;
    QAction *FItem;
    TPrintHandler FOnPrint;
};
