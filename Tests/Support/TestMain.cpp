#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every suite runs with a real (offscreen) application object, so widgets can be created.
int main(int argc, char **argv)
{
    // LENZORA_TEST_PLATFORM=xcb runs a suite on a real X display instead (look.sh).
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("LENZORA_TEST_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    // The offscreen platform reports every size hint of a top-level window it cannot pass on.
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (!message.startsWith(QStringLiteral("This plugin does not support")))
                previous(type, context, message);
        });
    // Settings and window-state files live in the data folder: each test process gets its own,
    // so parallel tests never share them and nothing is left beside the test programs.
    QTemporaryDir dataHome;
    QDir(dataHome.path()).mkpath(QStringLiteral("Brevanto/Lenzora/1.0"));
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
