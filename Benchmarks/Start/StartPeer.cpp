// The peer of the program's start: a trivial Qt program shows its window, then attaches the
// database named on the command line, one after the other, and ends at once.
#include "Common/RawAttach.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Lenzora")));
    window.resize(1024, 700);
    window.show();
    window.repaint();

    Firebird::ThrowStatusWrapper status(Firebird::fb_get_master_interface()->getStatus());
    RawAttach(status, QApplication::arguments().value(1));
    std::_Exit(0);
}
