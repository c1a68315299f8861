#pragma once
// Acting on editors and dialogs as a user does.
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

/// Types text into an editor as the user does (it becomes modified); replace selects the old
/// text first, so that an empty text clears it.
inline void TypeInto(TcxCustomEdit *edit, const QString &text, bool replace = true)
{
    QWidget *inner = edit->InnerControl();
    if (auto *line = inner->findChild<QLineEdit *>(); line && !qobject_cast<QLineEdit *>(inner))
        inner = line;
    if (replace)
        if (auto *line = qobject_cast<QLineEdit *>(inner)) {
            line->selectAll();
            if (text.isEmpty())
                QTest::keyClick(line, Qt::Key_Delete);
        }
    // QTest::keyClicks takes ASCII only; umlauts go in as the text of unknown keys.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, inner, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

/// The editor loses the focus (it posts its value).
inline void LeaveEditor(TcxCustomEdit *edit)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit->InnerControl(), &out);
}

inline void PressKey(TcxCustomEdit *edit, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(edit->InnerControl(), key, modifiers);
}

/// Clicks the check box as the user does.
inline void Toggle(TcxCheckBox *box)
{
    box->CheckBox()->click();
}

/// Picks an item of a combo box as the user does.
inline void Choose(TcxComboBox *combo, int index)
{
    combo->Combo()->setCurrentIndex(index);
    Q_EMIT combo->Combo()->activated(index);
}

/// Picks the first entry of a lookup box that starts with text, as the user does.
inline void ChooseLookup(TcxLookupComboBox *box, const QString &text)
{
    box->Combo()->showPopup(); // the entries are read when the list opens
    box->Combo()->hidePopup();
    const int index = box->Combo()->findText(text, Qt::MatchStartsWith);
    ASSERT_GE(index, 0) << text.toStdString();
    box->Combo()->setCurrentIndex(index);
    Q_EMIT box->Combo()->activated(index);
}

/// Picks a colour in the combo as the user does.
inline void PickColor(TcxColorComboBox *combo, TColor color)
{
    const int index = combo->Combo()->findData(color);
    ASSERT_GE(index, 0);
    combo->Combo()->setCurrentIndex(index);
    Q_EMIT combo->Combo()->activated(index);
}

/// Sets a spin edit's value as the user does.
inline void SpinTo(TcxSpinEdit *spin, double value)
{
    spin->SpinBox()->setValue(value);
}

/// The texts of the messages shown so far.
inline QStringList Texts(const ScopedMessagePresenter &messages)
{
    QStringList texts;
    for (const MessageRequest &r : messages.Requests())
        texts << r.Text;
    return texts;
}
