/*
 * Makes a backup that needs no input and shows its progress in a small window. RunAutomaticBackup
 * disables the program's other visible windows, runs the backup and passes each progress call to
 * BackupProgress, which turns the line count into a bar position. The total number of lines is not
 * known beforehand, so the bar is an estimate and may stop well short of its end.
 */
#include "Gui/Backup/frm_IBBackupProgress.h"

#include "Core/u_DatabasePath.h"
#include "Gui/Backup/u_BackupManager.h"
#include "Platform/Rtl/Exception.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

// CustomizeWindowHint with only the title hint gives a title bar without a close button.
TfrmIBBackupProgress::TfrmIBBackupProgress(QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , lblInfo(new QLabel(u"Die Datenbank wird gesichert..."_s, this))
    , prbCurrent(new QProgressBar(this))
{
    setObjectName(u"frmIBBackupProgress"_s);
    setWindowTitle(u"Datenbank Backup"_s);
    prbCurrent->setObjectName(u"prbCurrent"_s);
    prbCurrent->setRange(0, 100);
    prbCurrent->setValue(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(lblInfo);
    layout->addWidget(prbCurrent);
    resize(272, 83);
}

void TfrmIBBackupProgress::SetPosition(int value)
{
    if (value == FPosition)
        return;
    FPosition = value;
    prbCurrent->setValue(value);
}

void TfrmIBBackupProgress::closeEvent(QCloseEvent *event)
{
    event->ignore(); // the backup runs to its end
}

void BackupProgress(TfrmIBBackupProgress &form, int index)
{
    const int p = static_cast<int>(std::lround(index / 1000.0 * 100));
    if (p > form.Position() + 3)
        form.SetPosition(std::min(p, 100));
}

bool RunAutomaticBackup()
{
    TfrmIBBackupProgress form;
    // Only windows that were enabled are noted, so those already disabled stay so afterwards.
    // QPointer turns null when a window is destroyed while the backup's event loop runs.
    QList<QPointer<QWidget>> disabled;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != &form && w->isVisible() && w->isEnabled()) {
            w->setEnabled(false);
            disabled << w;
        }
    // Set up before the first possible raise, so the windows become usable again after a missing
    // file name or a failed backup too.
    const auto restore = qScopeGuard([&] {
        for (const auto &w : disabled)
            if (w)
                w->setEnabled(true);
        form.hide();
    });
    if (QWidget *main = QApplication::activeWindow())
        form.move(main->geometry().center() - form.rect().center());
    form.show();

    const QString fileName = GetDefaultBackupFileName(u"BE"_s);
    if (fileName.isEmpty())
        throw Exception(u"Kein gültiger Backup Dateiname!"_s);
    TBackupManager manager(
        GetDatabaseFileName(), GetDatabaseUserName(), GetDatabasePassword(), GetDatabaseResponseTimeout());
    manager.OnProgress
        = [&form](TBackupManager &, int, int index, const QString &) { BackupProgress(form, index); };
    return manager.Backup(fileName, true);
}
