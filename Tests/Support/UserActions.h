#pragma once
// Acting on editors and dialogs as a user does: mouse clicks and key presses on the real
// widgets, through Qt's event delivery, never values set in code.
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimeEdit>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

/// Shows the window of widget and makes it the active window, as when the user opened it;
/// keyboard focus and its return from a drop-down list need an active window.
inline void ShowActive(QWidget *widget)
{
    QWidget *window = widget->window();
    if (!window->isVisible())
        window->show();
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << "window not active";
    }
}

/// Clicks widget (at pos, else its centre) as the window system delivers a click: through its
/// window, so that an open popup (a list, a menu) takes the press first, as under a real mouse.
/// QTest's clicks on a widget reach the widget itself, past any popup.
inline void ClickThroughWindow(QWidget *widget, QPoint pos = {})
{
    QWidget *window = widget->window();
    ASSERT_TRUE(window->windowHandle()) << "the window is not shown";
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
        widget->mapTo(window, pos.isNull() ? widget->rect().center() : pos));
}

/// Makes the window of widget active when it is shown. A window the test never showed (a
/// module on a main window that is not shown) stays hidden: showing it would start what
/// showing starts (the main window's start-up), and the events reach the widget directly.
inline void ActivateIfShown(QWidget *widget)
{
    if (widget->window()->isVisible())
        ShowActive(widget);
}

/// The widget that takes the keys typed into an editor: spin and time boxes and combo boxes
/// themselves (they hand the keys to their line edit), else the line edit or memo inside.
inline QWidget *KeyTarget(TcxCustomEdit *edit)
{
    QWidget *inner = edit->InnerControl();
    if (qobject_cast<QAbstractSpinBox *>(inner) || qobject_cast<QComboBox *>(inner)
        || qobject_cast<QLineEdit *>(inner) || qobject_cast<QPlainTextEdit *>(inner))
        return inner;
    if (auto *line = inner->findChild<QLineEdit *>())
        return line;
    return inner;
}

/// Types text as key presses; umlauts go in as the text of unknown keys (QTest::keyClicks
/// takes ASCII only).
inline void TypeKeys(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        const char ascii = c.toLatin1();
        if (c.unicode() < 128 && (c.isLetterOrNumber() || QStringLiteral(" .,:-+/@").contains(c)))
            QTest::keyClick(target, ascii);
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

/// Types text into an editor as the user does (it becomes modified); replace first selects
/// the old text with Ctrl+A, so that an empty text clears it.
inline void TypeInto(TcxCustomEdit *edit, const QString &text, bool replace = true)
{
    QWidget *target = KeyTarget(edit);
    if (replace) {
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(target, Qt::Key_Delete);
    }
    TypeKeys(target, text);
}

/// The editor loses the focus (it posts its value).
inline void LeaveEditor(TcxCustomEdit *edit)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit->InnerControl(), &out);
}

inline void PressKey(TcxCustomEdit *edit, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(KeyTarget(edit), key, modifiers);
}

/// Clicks into the text of a time editor at character position pos (0 the first digit of
/// the hours, 3 of the minutes), as the mouse does.
inline void ClickIntoTime(TcxTimeEdit *edit, int pos)
{
    auto *line = edit->TimeEdit()->findChild<QLineEdit *>();
    ASSERT_TRUE(line);
    ActivateIfShown(line);
    // the middle of the character at pos of the left-aligned text
    const QFontMetrics metrics(line->font());
    const int x = line->contentsRect().left() + 2 + metrics.horizontalAdvance(line->text().left(pos))
        + metrics.horizontalAdvance(line->text().at(pos)) / 2;
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
}

/// Clicks the check box with the mouse.
inline void Toggle(TcxCheckBox *box)
{
    QCheckBox *check = box->CheckBox();
    ActivateIfShown(check);
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
}

/// Opens the drop-down list of a combo box with a mouse click (on the arrow of an editable
/// one) and returns the list once it shows.
inline QAbstractItemView *OpenList(QComboBox *combo)
{
    ActivateIfShown(combo);
    QPoint at = combo->rect().center();
    if (combo->isEditable()) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        at = combo->style()
                 ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo)
                 .center();
    }
    QTest::mouseClick(combo, Qt::LeftButton, {}, at);
    QAbstractItemView *list = combo->view();
    // a combo without entries (also after the refresh before opening) opens no list
    const bool settled = QTest::qWaitFor([&] { return list->isVisible() || combo->count() == 0; });
    if (combo->count() == 0)
        return list;
    EXPECT_TRUE(settled && list->isVisible()) << "the list did not open";
    // the list window moves into place after it shows (the current row over the field)
    EXPECT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    QCoreApplication::processEvents();
    return list;
}

/// Clicks a row of a combo box's open list, as a mouse does: it moves onto the row, then
/// clicks it.
inline void ClickListRow(QComboBox *combo, int row)
{
    QAbstractItemView *list = combo->view();
    const QModelIndex index = list->model()->index(row, combo->modelColumn(), list->rootIndex());
    ASSERT_TRUE(index.isValid()) << "no row " << row;
    list->scrollTo(index);
    const QPoint at = list->visualRect(index).center();
    // Qt drops a move to where the mouse already is, and a row under the mouse that opened
    // the list takes no click until the mouse moved: come from the list's corner.
    QTest::mouseMove(list->viewport(), QPoint(1, 1));
    QTest::mouseMove(list->viewport(), at);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); })) << "the list stayed open";
}

/// Opens the list with the mouse and clicks row.
inline void PickByMouse(QComboBox *combo, int row)
{
    OpenList(combo);
    ClickListRow(combo, row);
}

/// Opens the list with the mouse and clicks the first row that starts with text.
inline void PickByMouse(QComboBox *combo, const QString &text)
{
    OpenList(combo);
    const int row = combo->findText(text, Qt::MatchStartsWith);
    ASSERT_GE(row, 0) << text.toStdString();
    ClickListRow(combo, row);
}

/// Opens the list with the mouse, moves there with Down and takes the row with Return.
inline void PickByKeys(QComboBox *combo, int row)
{
    QAbstractItemView *list = OpenList(combo);
    list->setCurrentIndex(list->model()->index(0, combo->modelColumn(), list->rootIndex()));
    for (int i = 0; i < row; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); })) << "the list stayed open";
}

/// Picks an item of a combo box with the mouse.
inline void Choose(TcxComboBox *combo, int index)
{
    PickByMouse(combo->Combo(), index);
}

/// Picks the first entry of a lookup box that starts with text, with the mouse.
inline void ChooseLookup(TcxLookupComboBox *box, const QString &text)
{
    PickByMouse(box->Combo(), text);
}

/// Picks a colour in the combo with the mouse.
inline void PickColor(TcxColorComboBox *combo, TColor color)
{
    OpenList(combo->Combo());
    const int index = combo->Combo()->findData(color);
    ASSERT_GE(index, 0);
    ClickListRow(combo->Combo(), index);
}

/// Clicks the row of a list with check boxes and ticks or unticks it with the space bar.
inline void TickRow(QListWidget *list, int row)
{
    QListWidgetItem *item = list->item(row);
    ASSERT_TRUE(item) << "no row " << row;
    ActivateIfShown(list);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    QTest::keyClick(list, Qt::Key_Space);
}

/// Types a path into an editable combo box, replacing its text.
inline void TypePath(QComboBox *combo, const QString &path)
{
    ActivateIfShown(combo);
    QTest::keyClick(combo->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    TypeKeys(combo->lineEdit(), path);
}

/// Types a spin edit's value over its text and leaves the field, as the user does.
inline void SpinTo(TcxSpinEdit *spin, double value)
{
    QDoubleSpinBox *box = spin->SpinBox();
    const QString text = box->locale().toString(value, 'f', box->decimals());
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    TypeKeys(box, QString(text).remove(box->locale().groupSeparator()));
    LeaveEditor(spin);
}

/// Clicks a button as the mouse does (a disabled button ignores it).
inline void ClickButton(QAbstractButton *button)
{
    ActivateIfShown(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

/// How the user gives a dialog's OK.
enum class TOkWay { Mouse, Enter, Accelerator };

inline const char *OkWayName(TOkWay way)
{
    switch (way) {
    case TOkWay::Mouse:
        return "mouse";
    case TOkWay::Enter:
        return "Enter";
    case TOkWay::Accelerator:
        return "Alt+O";
    }
    return "";
}

/// Clicks into the editor with the mouse, so that it has the focus, and types text over its
/// old text; the focus stays in the editor.
inline void TypeWithFocus(TcxCustomEdit *edit, const QString &text)
{
    QWidget *target = KeyTarget(edit);
    ActivateIfShown(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(4, target->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return target->hasFocus() || target->isAncestorOf(QApplication::focusWidget());
    })) << "no focus in "
        << edit->objectName().toStdString();
    TypeInto(edit, text);
}

/// Gives button one way while the focus is in a field of dialog: the mouse on it, Enter in the
/// field (it being the default button) or its accelerator (Alt and its underlined letter), which
/// clicks without moving the focus; returns once the click ran.
inline void PressWay(QDialog &dialog, QAbstractButton *button, TOkWay way)
{
    ShowActive(&dialog); // keys reach the active window only
    QWidget *field = QApplication::focusWidget();
    ASSERT_TRUE(field && dialog.isAncestorOf(field)) << "the focus is not in the dialog";
    ASSERT_NE(field, button);
    const QPointer<QAbstractButton> pressed(button);
    switch (way) {
    case TOkWay::Mouse:
        QTest::mouseClick(button, Qt::LeftButton);
        break;
    case TOkWay::Enter:
        QTest::keyClick(field, Qt::Key_Return);
        break;
    case TOkWay::Accelerator:
        QTest::keySequence(field, QKeySequence::mnemonic(button->text()));
        break;
    }
    // the accelerator clicks once the button has shown itself pressed
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pressed || !pressed->isDown(); })) << "no click";
}

/// OK given one way while the focus is in a field of dialog (see PressWay); waits until the
/// dialog has closed.
inline void GiveOk(QDialog &dialog, QAbstractButton *ok, TOkWay way)
{
    PressWay(dialog, ok, way);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); })) << "the dialog is still open";
}

/// How the user gives a dialog up.
enum class TCancelWay { Escape, CloseBox, Mouse };

inline const char *CancelWayName(TCancelWay way)
{
    switch (way) {
    case TCancelWay::Escape:
        return "Escape";
    case TCancelWay::CloseBox:
        return "the close box";
    case TCancelWay::Mouse:
        return "the mouse on the cancel button";
    }
    return "";
}

/// Gives dialog up one way while the focus is in a field: Escape in the field (once more when
/// the first press only put the field back), the window system's close request or the mouse on
/// cancel; waits until the dialog has closed.
inline void GiveUp(QDialog &dialog, QAbstractButton *cancel, TCancelWay way)
{
    ShowActive(&dialog);
    switch (way) {
    case TCancelWay::Escape:
        for (int press = 0; press < 2 && dialog.isVisible(); ++press)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        break;
    case TCancelWay::CloseBox:
        ASSERT_TRUE(dialog.windowHandle());
        dialog.windowHandle()->close();
        break;
    case TCancelWay::Mouse:
        QTest::mouseClick(cancel, Qt::LeftButton);
        break;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); })) << "the dialog is still open";
}

/// Clicks the header of a tree's column, as the user sorts by it.
inline void ClickHeader(QTreeView *tree, int column)
{
    QHeaderView *header = tree->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
        QPoint(
            header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
}

/// Clicks a cell of a list or tree with the mouse.
inline void ClickCell(QAbstractItemView *view, const QModelIndex &index)
{
    ActivateIfShown(view);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

/// Clicks a node of a tree with the mouse.
inline void ClickTreeItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    ClickCell(tree, tree->indexFromItem(item));
}

/// Clicks the check box of a list's cell with the mouse.
inline void ClickCheckOf(QAbstractItemView *view, const QModelIndex &index)
{
    ActivateIfShown(view);
    view->scrollTo(index);
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(index); // in a tree's first column: after the indentation
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect check = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, check.center());
}

/// Clicks the check box of a tree node (in its first column) with the mouse.
inline void ClickCheckOf(QTreeWidget *tree, QTreeWidgetItem *item)
{
    ClickCheckOf(tree, tree->indexFromItem(item));
}

/// The texts of the messages shown so far.
inline QStringList Texts(const ScopedMessagePresenter &messages)
{
    QStringList texts;
    for (const MessageRequest &r : messages.Requests())
        texts << r.Text;
    return texts;
}

/// Answers every question with Yes and No with answer (asserting its default "Ja") and
/// every other message with OK.
inline std::function<int(const MessageRequest &)> AnswerSaveQuestions(const int &answer)
{
    return [&answer](const MessageRequest &r) {
        if (!r.Buttons.contains(mrYes))
            return int(mrOk);
        EXPECT_EQ(r.DefaultButton, mrYes) << r.Text.toStdString();
        return answer;
    };
}
