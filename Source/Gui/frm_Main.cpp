#include "Gui/frm_Main.h"

#include <QStatusBar>

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Lenzora"));
    resize(1024, 700);
    setCentralWidget(new QWidget(this));
    statusBar();
}
