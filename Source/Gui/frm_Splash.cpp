/*
 * Paints the start-up picture in code and shows it in one frameless window that stays on top.
 * ShowSplashForm creates the window on demand, and FreeSplashForm destroys it.
 */
#include "Gui/frm_Splash.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace {
// Resets itself to null when the window is deleted, so a later show creates a new one.
QPointer<TfrmSplash> splash;

QPixmap splashImage()
{
    QPixmap pixmap(320, 200);
    pixmap.fill(Qt::black);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0xE8, 0xC5, 0x47));
    QFont title(QStringLiteral("Sans Serif"), 30, QFont::Bold);
    p.setFont(title);
    p.drawText(QRect(0, 40, 320, 70), Qt::AlignCenter, QStringLiteral("Lenzora"));
    p.setPen(Qt::lightGray);
    p.setFont(QFont(QStringLiteral("Sans Serif"), 10));
    p.drawText(QRect(0, 110, 320, 30), Qt::AlignCenter, QStringLiteral("Fahrschulverwaltung"));
    p.drawText(QRect(0, 160, 320, 24), Qt::AlignCenter, QStringLiteral("Das Programm wird gestartet ..."));
    return pixmap;
}
} // namespace

TfrmSplash::TfrmSplash(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen)
    , imgSplash(new QLabel(this))
{
    setFixedSize(320, 200);
    setStyleSheet(QStringLiteral("background: black"));
    imgSplash->setGeometry(rect());
    // Centred in the area free of task bars: 1920x1040 at the origin gives (959,519) - (159,99) =
    // (800,420).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmSplash::showEvent(QShowEvent *event)
{
    imgSplash->setPixmap(splashImage());
    QWidget::showEvent(event);
}

void ShowSplashForm()
{
    if (!splash)
        splash = new TfrmSplash;
    splash->show();
    // Paints at once instead of waiting for an event loop; processEvents then handles the pending
    // window events.
    splash->repaint();
    QApplication::processEvents();
}

void FreeSplashForm()
{
    // Without a window this deletes null, which does nothing, so repeated calls are harmless.
    delete splash.data();
}

TfrmSplash *SplashForm()
{
    // Null before the first show and after the window is freed.
    return splash.data();
}
