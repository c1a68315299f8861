// The program block: start guards, log switches, splash, data modules, main window.
#include "Core/u_DatabasePath.h"
#include "Core/u_FileUtils.h"
#include "Core/u_Options.h"
#include "Core/u_SingleInstance.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "DataModules/dm_ReportData.h"
#include "Gui/frm_Main.h"
#include "Gui/frm_Splash.h"
#include "Gui/u_ProgramStart.h"
#include "Models/u_RegisterVisitors.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Heap.h"
#include "Platform/System/CrashReport.h"
#include "Platform/System/IcuProbes.h"
#include "Platform/System/NamedMutex.h"
#include "Platform/System/TerminationSignals.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocalServer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTranslator>

#include <cstdlib>
#include <thread>

namespace {

void installGermanTexts(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

// Qt reads the fontconfig set-up and every font's description when a text is first measured,
// the longest single step of its start. It needs nothing of ours, so it runs beside the start
// guards, the settings and the database start until the splash draws its text (the font
// database is thread-safe; a font used meanwhile waits for it).
class TFontDatabaseStart
{
public:
    TFontDatabaseStart()
        : FThread([] { QFontDatabase::families(); })
    {
    }
    ~TFontDatabaseStart() { Wait(); }
    TFontDatabaseStart(const TFontDatabaseStart &) = delete;
    TFontDatabaseStart &operator=(const TFontDatabaseStart &) = delete;

    void Wait()
    {
        if (FThread.joinable())
            FThread.join();
    }

private:
    std::thread FThread;
};

// Ends at once, without unit shutdown, as after the companion and version messages.
[[noreturn]] void terminateNow()
{
    std::_Exit(1);
}

// The database start waits in the client's connect, which nothing interrupts, and uses the
// data module and the connection meanwhile: the program ends without unwinding, after giving
// back what the next start looks at (its lock and the socket of the running instance).
[[noreturn]] void endWithoutWaiting(TNamedMutex &mainMutex)
{
    QLocalServer::removeServer(InstanceServerName());
    mainMutex.Release();
    std::_Exit(0);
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
                QMetaObject::invokeMethod(view, [view, line] {
                    if (view)
                        view->appendPlainText(line);
                });
        });
    }
}

// Logout, kill and Ctrl+C end the program as closing its window does: dialogs, also those
// the start-up opens afterwards, are cancelled, the window closes without the closing
// question, then main writes the settings and the data modules detach the database.
class TSessionEnd : public QObject
{
public:
    bool Ending() const { return FEnding; }
    void SetMainWindow(TfrmMain *window) { FMainWindow = window; }

    void Begin()
    {
        if (!FEnding)
            qApp->installEventFilter(this);
        FEnding = true;
        for (int i = 0; i < 16 && QApplication::activeModalWidget(); ++i)
            cancel(QApplication::activeModalWidget());
        if (!FMainWindow)
            return;
        FMainWindow->CloseWithoutAsking = true;
        FMainWindow->close();
        QApplication::quit(); // also when the window stayed, or another one is still shown
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isModal())
            QMetaObject::invokeMethod(
                this, [widget = QPointer<QWidget>(static_cast<QWidget *>(watched))] { cancel(widget); },
                Qt::QueuedConnection);
        return false;
    }

private:
    static void cancel(QWidget *modal)
    {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else if (modal)
            modal->close();
    }

    bool FEnding = false;
    QPointer<TfrmMain> FMainWindow;
};

} // namespace

int main(int argc, char *argv[])
{
    KeepFreedHeap();
    // First of all: a signal at any moment of the start ends the program in order. The
    // start looks at it between its steps, the event loop at once.
    TTerminationSignals::CatchEarly();
    // the database attach, which the window waits for, then finds the ICU library at once
    AnswerMissingIcuProbesAtOnce();
    // the engine loads beside Qt's start and the start guards; it touches no database
    TEngineLoad engineLoad;
    const auto ending = [] { return TTerminationSignals::Caught(); };
    QApplication app(argc, argv);
    TFontDatabaseStart fontDatabaseStart;
    TTerminationSignals terminationSignals;
    TSessionEnd sessionEnd;
    QObject::connect(&terminationSignals, &TTerminationSignals::Received, &sessionEnd, &TSessionEnd::Begin);
    if (ending())
        return 0;
    const QStringList arguments = QApplication::arguments();

    // Only what the database start needs comes before it: the attach takes longest of all.
    if (CompanionProgramBlocks(arguments)) {
        installGermanTexts(app);
        QMessageBox::critical(nullptr, QStringLiteral("Fehler"), QString::fromUtf8(CompanionBlockedMessage));
        terminateNow();
    }

    SetBugReportFile(GetBugReportFileName());
    InstallCrashHandler();

    TNamedMutex mainMutex(QString::fromLatin1(MainMutexName));
    if (!mainMutex.Held()) {
        if (!mainMutex.HeldElsewhere()) {
            installGermanTexts(app);
            QMessageBox::critical(
                nullptr, QStringLiteral("Fehler"), MainLockFailureMessage(mainMutex.ErrorText()));
            return 1;
        }
        if (!ActivateRunningInstance([] { return MutexExists(QString::fromLatin1(MainMutexName)); })) {
            installGermanTexts(app);
            QMessageBox::information(
                nullptr, QStringLiteral("Lenzora"), QString::fromUtf8(RunningInstanceBehindMessage));
        }
        return 0;
    }
    if (ending())
        return 0;

    startLog(arguments);
    // The settings name the database and its account, so they are known before connecting.
    setOptionsFileName(GetIniFileName());
    SetDatabaseSettingsProvider(DatabaseSettingsFromOptions);
    RegisterAllVisitors();
    TdmDataBase dmDataBase;
    // The database is attached and checked beside the splash and the making of the window.
    TDatabaseStart databaseStart(dmDataBase, &engineLoad);
    // Ends the start early: the settings, once read, are written as at every end. A database
    // start still under way (a server that does not answer) is not waited for.
    const auto endEarly = [&databaseStart, &mainMutex] {
        FreeSplashForm();
        SaveSettingsAtEnd(false);
        if (databaseStart.Busy())
            endWithoutWaiting(mainMutex);
        return 0;
    };

    installGermanTexts(app);
    TInstanceServer instanceServer;
    if (ending())
        return endEarly();
    fontDatabaseStart.Wait();
    ShowSplashForm();
    QApplication::setApplicationName(QStringLiteral("Lenzora"));
    // no display name: the desktop would append it to every window title, which names the
    // program already
    if (ending())
        return endEarly();
    TdmReportData dmReportData;
    TdmReport dmReport(&dmReportData);
    if (ending())
        return endEarly();
    TfrmMain frmMain;
    if (ending())
        return endEarly();

    // A database that cannot be reached, is of another version or has no installation
    // identity ends the program after its message.
    const bool prepared = databaseStart.Finish(ending);
    terminationSignals.TakeOverFromDatabaseClient();
    if (ending())
        return endEarly();
    if (!prepared) {
        FreeSplashForm();
        terminateNow();
    }

    sessionEnd.SetMainWindow(&frmMain);
    SetMainForm(&frmMain);
    instanceServer.SetWindow(&frmMain);
    // The end of the desktop session closes without the closing question.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &frmMain, [&frmMain] {
        frmMain.CloseWithoutAsking = true;
        frmMain.close();
    });
    gTIPerMgr().SetBusyHooks([] { QApplication::setOverrideCursor(Qt::WaitCursor); },
        [] { QApplication::restoreOverrideCursor(); });
    int result = 0;
    if (!sessionEnd.Ending() && !ending()) {
        frmMain.show();
#ifdef LENZORA_EXIT_WHEN_SHOWN
        // the start benchmark's build of the program: the start ends with the window painted
        frmMain.repaint();
        std::_Exit(0);
#endif
        result = QApplication::exec();
    }
    sessionEnd.SetMainWindow(nullptr);
    SetMainForm(nullptr);
    gTIPerMgr().SetBusyHooks({}, {});
    // a signal ends the program when nobody may be there to answer a message
    SaveSettingsAtEnd(!ending());
    return result;
}
