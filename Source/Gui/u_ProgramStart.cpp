/*
 * Prepares the database on background threads and completes the start on the calling thread.
 * TEngineLoad warms up the engine; the worker of TDatabaseStart waits for it, connects, and leaves
 * version, identity or error texts in members. Finish joins the worker and turns those results
 * into messages or settings. The members need no lock because they are read only after that join.
 */
#include "Gui/u_ProgramStart.h"

#include "Core/u_DatabasePath.h"
#include "Core/u_Options.h"
#include "Core/u_ViewManager.h"
#include "DataModules/dm_DataBase.h"
#include "Database/u_Schema.h"
#include "Gui/Buchhaltung/frm_KontonameFix.h"
#include "Gui/frm_Splash.h"
#include "Platform/Persistence/FbBackupService.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/System/CrashReport.h"
#include "Platform/Widgets/u_MessageWindow.h"
#include "Setup/u_Wiederherstellung.h"

#include <firebird/Interface.h>

#include <chrono>

namespace {

void loadEngine()
{
    using namespace Firebird;
    IMaster *master = fb_get_master_interface();
    IStatus *status = master->getStatus();
    CheckStatusWrapper wrapper(status);
    IProvider *provider = master->getDispatcher();
    IXpbBuilder *spb
        = master->getUtilInterface()->getXpbBuilder(&wrapper, IXpbBuilder::SPB_ATTACH, nullptr, 0);
    // The attach needs the parameter block, so it is tried only when the builder was obtained
    // without an error.
    if (!(wrapper.getState() & IStatus::STATE_ERRORS)) {
        IService *service = provider->attachServiceManager(
            &wrapper, "service_mgr", spb->getBufferLength(&wrapper), spb->getBuffer(&wrapper));
        if (service) {
            // A successful detach also gives up the interface; after a failed one the reference is
            // still held and must be released.
            service->detach(&wrapper);
            if (wrapper.getState() & IStatus::STATE_ERRORS)
                service->release();
        }
        spb->dispose();
    }
    provider->release();
    status->dispose();
}

} // namespace

TEngineLoad::TEngineLoad()
    : FThread(loadEngine)
{
}

TEngineLoad::~TEngineLoad()
{
    Wait();
}

// May be called again after the join: the worker calls it first, the destructor later finds the
// thread no longer joinable.
void TEngineLoad::Wait()
{
    if (FThread.joinable())
        FThread.join();
}

TDatabaseStart::TDatabaseStart(TdmDataBase &dm, TEngineLoad *engine)
    : FDm(dm)
    , FEngine(engine)
{
    // Folder modes and restore leftovers are dealt with before the worker starts, so that no
    // connection is open yet.
    RestrictDataFolders(); // older versions made them readable for everybody
    // the settings name the database: read here, so that the worker only reads them
    if (const QString database = GetDatabaseFileName(); !FbServiceTarget(database).Remote)
        RemoveRestoreLeftover(database);
    FWorker = std::async(std::launch::async, [this] { run(); });
}

TDatabaseStart::~TDatabaseStart()
{
    if (FWorker.valid())
        FWorker.wait();
}

// Failures of type Exception are kept as text for Finish; others travel through the future and are
// thrown again by get().
void TDatabaseStart::run()
{
    if (FEngine)
        FEngine->Wait();
    try {
        FDm.Connect();
    } catch (const Exception &e) {
        FConnectError = e.Message();
        return;
    }
    // After a failed connect this line is not reached and FVersion stays 0.
    FVersion = FDm.GetDBVersion();
    // The identity is read only from a database with the expected schema; Finish refuses the
    // others by their version.
    if (FVersion != SchemaVersion)
        return;
    try {
        FIdentity = ReadInstallationIdentity();
    } catch (const Exception &e) {
        FIdentityError = e.Message();
    }
}

bool TDatabaseStart::Busy() const
{
    // After get() the future is no longer valid, so this is false once Finish has joined the
    // worker.
    return FWorker.valid() && FWorker.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

bool TDatabaseStart::Finish(const std::function<bool()> &stop)
{
    // the signal handlers only raise a flag: it is looked at every few milliseconds
    constexpr auto StopCheck = std::chrono::milliseconds(20);
    // an attach of the embedded engine ends within moments, and is then detached in order
    constexpr auto StopGrace = std::chrono::milliseconds(300);
    // Without stop the loop is skipped and get() below blocks until the worker ends.
    while (stop && FWorker.wait_for(StopCheck) != std::future_status::ready)
        if (stop()) {
            FWorker.wait_for(StopGrace);
            return false;
        }
    // Empties the future, so Finish can join only once and the destructor then has nothing to wait
    // for.
    FWorker.get();
    InstallKontonameDialog();
    // the version check tells the user that the database cannot be reached
    if (!FConnectError.isEmpty())
        LogError(FConnectError);
    // The always-on-top splash would hide the error box.
    if (!gTIPerMgr().Connected() || FVersion != SchemaVersion)
        FreeSplashForm();
    if (!FDm.CheckDBVersion(FVersion))
        return false;
    if (!FIdentity) {
        LogError(FIdentityError);
        FreeSplashForm();
        ShowMessageDlg(FIdentityError, mtError, mbOK);
        return false;
    }
    ApplyInstallationToOptions(*FIdentity);
    ApplyOptionsToUserInterface(nullptr);
    return true;
}

bool PrepareProgram(TdmDataBase &dm)
{
    // Declared before start and so destroyed after it: the worker uses engine until it ends.
    TEngineLoad engine;
    TDatabaseStart start(dm, &engine);
    return start.Finish();
}

void SaveSettingsAtEnd(bool tellUser)
{
    if (!OptionsLoaded())
        return;
    try {
        GetOptions().SaveToFile(GetOptions().FileName());
    } catch (const Exception &e) {
        const QString text
            = QStringLiteral("Die Einstellungen konnten nicht gespeichert werden.\r\n\r\n") + e.Message();
        WriteBugReport(text);
        if (tellUser)
            ShowMessageDlg(text, mtError, mbOK);
    }
}
