// The peer of the program's start: a trivial Qt program shows its window, then attaches the
// database named on the command line, one after the other, and ends at once.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <cstdlib>
#include <firebird/Interface.h>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Lenzora")));
    window.resize(1024, 700);
    window.show();
    window.repaint();

    using namespace Firebird;
    IMaster *master = fb_get_master_interface();
    ThrowStatusWrapper status(master->getStatus());
    IProvider *provider = master->getDispatcher();
    IXpbBuilder *dpb = master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
    const QByteArray path = QApplication::arguments().value(1).toUtf8();
    provider->attachDatabase(
        &status, path.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
    std::_Exit(0);
}
