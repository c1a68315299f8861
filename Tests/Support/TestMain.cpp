#include "Core/u_FileUtils.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test finds the windows as a new user does: none has a size or column widths that an
// earlier test of the process left behind, and no window an earlier test closed is still there
// (or still the active one).
class TFreshWindowState : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QFile::remove(GetWindowStateFileName());
    }
};

} // namespace

// Every suite runs with a real (offscreen) application object, so widgets can be created.
int main(int argc, char **argv)
{
    // Settings and window-state files live in the data folder: each test process gets its own,
    // so parallel tests never share them and nothing is left beside the test programs.
    QTemporaryDir dataHome;
    QDir(dataHome.path()).mkpath(QStringLiteral("Brevanto/Lenzora/1.0"));
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    // LENZORA_TEST_PLATFORM=xcb runs a suite on a real X display instead (look.sh).
    QString platform = qEnvironmentVariable("LENZORA_TEST_PLATFORM", QStringLiteral("offscreen"));
    if (platform == QStringLiteral("offscreen")) {
        // the smallest screen the program is made for: every window fits on 1024 x 768
        QFile screens(QDir(dataHome.path()).filePath(QStringLiteral("screens.json")));
        if (screens.open(QIODevice::WriteOnly)) {
            screens.write(
                R"({"screens": [{"name": "Bildschirm", "x": 0, "y": 0, "width": 1024, "height": 768,)"
                R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            screens.close();
            platform += QStringLiteral(":configfile=") + screens.fileName();
        }
    }
    qputenv("QT_QPA_PLATFORM", platform.toUtf8());
    // The offscreen platform reports every size hint of a top-level window it cannot pass on.
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (!message.startsWith(QStringLiteral("This plugin does not support")))
                previous(type, context, message);
        });
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TFreshWindowState);
    return RUN_ALL_TESTS();
}
