#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

// The helper that makes the test targets hands ctest a list of variables; an escaping slip
// there passes only the first one, silently.
TEST(TestEnvironment, CtestPassesEveryVariable)
{
    if (qEnvironmentVariable("LENZORA_TEST_RUNNER") != QLatin1String("ctest"))
        GTEST_SKIP() << "run outside ctest";
    // the test main adds the screen of its own to the platform ctest passes
    EXPECT_TRUE(qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen")))
        << qEnvironmentVariable("QT_QPA_PLATFORM").toStdString();
    const QString buildDir = qEnvironmentVariable("LENZORA_TEST_BUILD_DIR");
    ASSERT_FALSE(buildDir.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(QDir(buildDir).filePath(QStringLiteral("CMakeCache.txt"))))
        << buildDir.toStdString();
}
