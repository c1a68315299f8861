/*
 * Turns the byte counts that a transfer reports into a small progress window. TTransferProgress
 * hooks the client's OnProgress, and its reports go through Notify, which starts, updates or
 * finishes the window. The form and the list of disabled windows live in one function-local
 * static, so that Finish can undo exactly what Start did. A second Start or Finish in a row
 * changes nothing.
 */
#include "Gui/DBExport/u_WorkProgress.h"

#include "Platform/Rest/DBERestClient.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

TWorkProgressForm::TWorkProgressForm(QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , lblInfo(new QLabel(u"Ladefortschritt vom/zum Server..."_s, this))
    , pgbProgress(new QProgressBar(this))
    , lblSize(new QLabel(this))
{
    setObjectName(u"WorkProgressForm"_s);
    setWindowTitle(u"Fortschrittsanzeige"_s);
    lblInfo->setObjectName(u"lblInfo"_s);
    pgbProgress->setObjectName(u"pgbProgress"_s);
    pgbProgress->setRange(0, 100);
    pgbProgress->setValue(0);
    pgbProgress->setTextVisible(false);
    lblSize->setObjectName(u"lblSize"_s);
    lblSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(lblInfo);
    layout->addWidget(pgbProgress);
    layout->addWidget(lblSize);
    setMinimumWidth(260);
    resize(minimumWidth(), sizeHint().height());
}

void TWorkProgressForm::closeEvent(QCloseEvent *event)
{
    // Refuses only the user's close; Finish uses hide(), which sends no close event.
    event->ignore(); // the transfer ends it
}

namespace {

struct ProgressState
{
    std::unique_ptr<TWorkProgressForm> Form;
    // Holds just the windows that Start itself disabled; a QPointer turns null when its window is
    // destroyed during the transfer.
    QList<QPointer<QWidget>> Disabled;
};

ProgressState &State()
{
    static ProgressState state;
    return state;
}

} // namespace

TWorkProgressForm *TWinHttpProgress::Window()
{
    return State().Form.get();
}

void TWinHttpProgress::Start(bool marquee)
{
    ProgressState &s = State();
    if (s.Form)
        return;
    // Read before the form is shown, because the form could become the active window itself.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    s.Form = std::make_unique<TWorkProgressForm>();
    if (marquee) {
        s.Form->pgbProgress->setRange(0, 0);
        s.Form->lblSize->setText(u"Bitte warten..."_s);
    }
    // Windows already disabled are left out, otherwise Finish would enable them against the will
    // of whoever disabled them.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != s.Form.get() && w->isVisible() && w->isEnabled()) {
            w->setEnabled(false);
            s.Disabled << w;
        }
    if (owner)
        s.Form->move(owner->geometry().center() - s.Form->rect().center());
    s.Form->show();
    s.Form->repaint();
}

void TWinHttpProgress::Finish()
{
    ProgressState &s = State();
    // The windows are enabled before the form hides, so that one of them can take the activation.
    for (const auto &w : std::as_const(s.Disabled))
        if (w)
            w->setEnabled(true);
    s.Disabled.clear();
    if (s.Form)
        s.Form->hide();
    s.Form.reset();
}

void TWinHttpProgress::Update(qint64 current, qint64 total)
{
    TWorkProgressForm *form = Window();
    if (!form)
        return;
    if (total <= 0) {
        form->lblSize->setText(FormatByteSize(current));
        return;
    }
    // A maximum of 0 is the marquee; the total has become known, so the bar changes to percent.
    if (form->pgbProgress->maximum() == 0)
        form->pgbProgress->setRange(0, 100);
    // Multiplied first, as the integer division would lose the fraction: 512 of 2048 gives 51200 /
    // 2048 = 25.
    const auto percent = static_cast<int>(current * 100 / total);
    // With the bar at 40, a report of 42 is dropped and 43 is drawn.
    if (percent <= form->pgbProgress->value() + 2)
        return;
    form->pgbProgress->setValue(percent);
    form->lblSize->setText(FormatByteSize(current) + u" / "_s + FormatByteSize(total));
    form->repaint();
}

void TWinHttpProgress::Notify(qint64 current, qint64 total)
{
    if (!Window())
        Start(total == 0);
    if (total > 0 && current >= total)
        Finish();
    else
        Update(current, total);
}

QString FormatByteSize(qint64 bytes)
{
    constexpr const char16_t *units[] = { u"KB", u"MB", u"GB", u"TB" };
    if (bytes < 1024)
        return u"%1 B"_s.arg(bytes);
    double value = static_cast<double>(bytes) / 1024;
    int unit = 0;
    // Stops at TB, the last unit: 1536 bytes give "1,5 KB", 1048576 bytes pass the loop once and
    // give "1,0 MB".
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return u"%1 %2"_s.arg(
        QString::number(value, 'f', 1).replace(u'.', u','), QString::fromUtf16(units[unit]));
}

TTransferProgress::TTransferProgress(TDBERestAdminClient &client)
    : FClient(client)
    , FPrevious(client.OnProgress)
{
    // The handler captures this, so the object must stay in place until its destructor has put the
    // previous handler back.
    client.OnProgress = [this](qint64 current, qint64 total) {
        if (FDone)
            return; // the network layer may report the end more than once
        // Set before Notify closes the window; a later report would otherwise find no window and
        // start a new one.
        FDone = total > 0 && current >= total;
        TWinHttpProgress::Notify(current, total);
    };
}

TTransferProgress::~TTransferProgress()
{
    // The handler goes first, so that no report can reach this object or reopen the window after
    // Finish.
    FClient.OnProgress = FPrevious;
    TWinHttpProgress::Finish();
}
