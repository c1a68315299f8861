#include "GuiTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// The window-state file lives in the data folder; every test process gets its own, so
// no test writes into the user's folder and tests run in parallel.
[[maybe_unused]] const bool PrivateDataFolder = [] {
    static QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Brevanto/Lenzora/1.0"));
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    return true;
}();

} // namespace
