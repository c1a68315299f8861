// The program block: start guards, log switches, splash, data modules, main window.
#include "Gui/frm_Main.h"
#include "Gui/frm_Splash.h"
#include "Models/u_RegisterVisitors.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Windows/CrashReport.h"
#include "Platform/Windows/NamedMutex.h"
#include "dm_DataBase.h"
#include "u_DatabasePath.h"
#include "u_FileUtils.h"
#include "u_Options.h"
#include "u_SingleInstance.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTranslator>

#include <cstdlib>

namespace {

void installGermanTexts(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

// Ends at once, without unit shutdown, as after the companion and version messages.
[[noreturn]] void terminateNow()
{
    std::_Exit(1);
}

void startLog(const QStringList &arguments)
{
    const bool viewer = HasSwitch(arguments, QStringLiteral("lv"));
    if (!viewer && !HasSwitch(arguments, QStringLiteral("l")))
        return;
    TLog::Instance().AddFileLog(ChangeFileExt(GetIniFileName(), QStringLiteral(".log")));
    if (viewer) {
        auto *view = new QPlainTextEdit;
        view->setAttribute(Qt::WA_DeleteOnClose);
        view->setWindowTitle(QStringLiteral("Lenzora - Protokoll"));
        view->setReadOnly(true);
        view->resize(800, 400);
        view->show();
        TLog::Instance().SetSink([view = QPointer<QPlainTextEdit>(view)](const QString &line) {
            if (view)
                QMetaObject::invokeMethod(view, [view, line] { if (view) view->appendPlainText(line); });
        });
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    installGermanTexts(app);
    const QStringList arguments = QApplication::arguments();

    if (CompanionProgramBlocks(arguments)) {
        QMessageBox::critical(nullptr, QStringLiteral("Fehler"), QString::fromUtf8(CompanionBlockedMessage));
        terminateNow();
    }

    SetBugReportFile(GetBugReportFileName());
    InstallCrashHandler();

    TNamedMutex mainMutex(QString::fromLatin1(MainMutexName));
    if (!mainMutex.Held()) {
        ActivateRunningInstance();
        return 0;
    }
    TInstanceServer instanceServer;

    startLog(arguments);
    ShowSplashForm();
    QApplication::setApplicationName(QStringLiteral("Lenzora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Lenzora"));

    // The settings name the database and its account, so they are known before connecting.
    setOptionsFileName(GetIniFileName());
    SetDatabaseSettingsProvider(DatabaseSettingsFromOptions);

    RegisterAllVisitors();
    TdmDataBase dmDataBase;
    try {
        dmDataBase.Connect();
    } catch (const Exception &e) {
        WriteBugReport(e.Message());
        QMessageBox::critical(nullptr, QStringLiteral("Fehler"), e.Message());
    }

    TfrmMain frmMain;
    instanceServer.SetWindow(&frmMain);
    gTIPerMgr().SetBusyHooks([] { QApplication::setOverrideCursor(Qt::WaitCursor); },
                             [] { QApplication::restoreOverrideCursor(); });
    frmMain.show();
    FreeSplashForm();
    if (!dmDataBase.DBVersionOk()) {
        QMessageBox::critical(&frmMain, QStringLiteral("Fehler"), QString::fromUtf8(WrongDBVersionMessage));
        terminateNow();
    }

    const int result = QApplication::exec();
    gTIPerMgr().SetBusyHooks({}, {});
    try {
        GetOptions().SaveToFile(GetIniFileName());
    } catch (const Exception &e) {
        WriteBugReport(e.Message());
    }
    return result;
}
