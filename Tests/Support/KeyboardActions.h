#pragma once
// Working a window with the keyboard alone, as a user does: every key goes to the widget that
// has the keyboard focus (or to the open menu or drop-down list), never to a widget picked by
// the test.
#include "UserActions.h"

#include "Gui/frm_Main.h"
#include "Models/u_BenutzerManager.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

/// A widget as a failure names it: its class and object name.
inline std::string WidgetName(const QWidget *w)
{
    if (!w)
        return "(none)";
    return std::string(w->metaObject()->className()) + " " + w->objectName().toStdString();
}

/// Shows the window of widget and waits until it is the active window itself, so that the
/// keys go to it (ShowActive takes a dialog for active as soon as its parent window is).
inline void MakeActive(QWidget *widget)
{
    ShowActive(widget);
    QWidget *window = widget->window();
    EXPECT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }))
        << "not the active window: " << WidgetName(window);
}

/// Shows the main window as the program's start does, the master administrator logging in
/// through the login step (the other start-up steps do nothing), and makes it active.
inline void ShowStartedMainWindow(TfrmMain &form)
{
    BenutzerManager().Logout();
    TMainSteps &steps = form.Controller().Steps();
    steps.StartUpdateCheck = {};
    steps.FirstRunWizard = {};
    steps.SchoolIdentity = {};
    steps.Backup = {};
    steps.AvailableReportVersion = [] { return 0; };
    steps.OpenFirstModule = {};
    steps.LoginDialog = [] {
        BenutzerManager().LoginMasterAdmin();
        return true;
    };
    MakeActive(&form);
    EXPECT_TRUE(QTest::qWaitFor([] { return BenutzerManager().LoggedIn(); })) << "nobody logged in";
}

/// Where a key goes now: the open menu or list, else the focus widget of the active window.
inline QWidget *KeyReceiver()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    return QApplication::focusWidget();
}

/// One key press on the widget that takes keys now.
inline void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *receiver = KeyReceiver();
    ASSERT_TRUE(receiver) << "no widget takes keys";
    QTest::keyClick(receiver, key, modifiers);
}

/// Alt and a letter: a menu of the menu bar, a button or a field by its underlined letter.
inline void PressAlt(char letter)
{
    QWidget *receiver = KeyReceiver();
    ASSERT_TRUE(receiver) << "no widget takes keys";
    QTest::keyClick(receiver, letter, Qt::AltModifier);
}

/// Text typed into the widget that has the focus.
inline void Type(const QString &text)
{
    QWidget *receiver = KeyReceiver();
    ASSERT_TRUE(receiver) << "no widget takes keys";
    TypeKeys(receiver, text);
}

/// Whether the keyboard focus is in widget (it or one of its children).
inline bool HasFocusIn(const QWidget *widget)
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && widget && (focus == widget || widget->isAncestorOf(focus));
}

/// The widgets the focus visits with Tab, from the focus widget once round the window (it
/// stops where Tab does not move the focus any more).
inline QList<QWidget *> TabCycle(int maxSteps = 200)
{
    QList<QWidget *> visited;
    for (int i = 0; i < maxSteps; ++i) {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || visited.contains(focus))
            break;
        visited << focus;
        QTest::keyClick(focus, Qt::Key_Tab);
        if (QApplication::focusWidget() == focus)
            break;
    }
    return visited;
}

/// Presses Tab until the focus is in target; fails, naming the widgets passed, when a round of
/// the window passes first.
inline void TabTo(const QWidget *target, int maxSteps = 200)
{
    QList<QWidget *> visited;
    while (!HasFocusIn(target)) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << "no widget has the focus";
        if (visited.contains(focus) || visited.size() >= maxSteps) {
            std::string passed;
            for (const QWidget *w : visited)
                passed += "\n  " + WidgetName(w) + " in " + WidgetName(w->parentWidget());
            FAIL() << "Tab does not reach " << WidgetName(target) << "; it passes" << passed;
        }
        visited << focus;
        QTest::keyClick(focus, Qt::Key_Tab);
    }
}

/// While it lives, presses key in every real message box the program shows (no presenter
/// answers them), on the widget that has the box's focus, as a user does; the texts of the
/// boxes are kept in Texts.
class TMessageBoxKeys : public QObject
{
public:
    explicit TMessageBoxKeys(Qt::Key key)
        : FKey(key)
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, this, [this] { pressInShownBox(); });
        FTimer.start();
    }

    QStringList Texts;

private:
    void pressInShownBox()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || FAnswered.contains(box))
            return;
        FAnswered << box;
        Texts << box->text();
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == box ? focus
                : box->focusWidget()                    ? box->focusWidget()
                                                        : box,
            FKey);
    }

    Qt::Key FKey;
    QTimer FTimer;
    QList<QPointer<QMessageBox>> FAnswered;
};
