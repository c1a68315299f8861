#pragma once
// Acting on the administration's dialogs as a user does.
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace VerwaltungGuiSupport {
// The offscreen platform reports every size hint of a top-level window it cannot pass on.
[[maybe_unused]] inline const bool QuietPlatform = [] {
    static QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (!message.startsWith(QStringLiteral("This plugin does not support")))
                previous(type, context, message);
        });
    return true;
}();
} // namespace VerwaltungGuiSupport

/// Replaces the editor's text by typing (the editor becomes modified).
inline void TypeInto(TcxCustomTextEdit *edit, const QString &text)
{
    QLineEdit *line = edit->LineEdit();
    line->selectAll();
    if (text.isEmpty())
        QTest::keyClick(line, Qt::Key_Delete);
    // QTest::keyClicks takes ASCII only; umlauts go in as the text of unknown keys.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, line, Qt::Key_unknown, QString(c), Qt::NoModifier);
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

/// The texts of the messages shown so far.
inline QStringList Texts(const ScopedMessagePresenter &messages)
{
    QStringList texts;
    for (const MessageRequest &r : messages.Requests())
        texts << r.Text;
    return texts;
}
