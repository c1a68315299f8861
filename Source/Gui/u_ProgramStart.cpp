#include "Gui/u_ProgramStart.h"

#include "Core/u_Options.h"
#include "Core/u_ViewManager.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Buchhaltung/frm_KontonameFix.h"
#include "Gui/frm_Splash.h"
#include "Models/u_InstallationBOM.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/u_MessageWindow.h"
#include "Platform/Windows/CrashReport.h"

using namespace Qt::StringLiterals;

bool PrepareProgram(TdmDataBase &dm)
{
    InstallKontonameDialog();
    try {
        dm.Connect();
    } catch (const Exception &e) {
        // the version check tells the user that the database cannot be reached
        LogError(e.Message());
    }
    // The always-on-top splash would hide the error box.
    if (!gTIPerMgr().Connected() || !dm.DBVersionOk())
        FreeSplashForm();
    if (!dm.CheckDBVersion())
        return false;
    try {
        LoadInstallationIntoOptions();
    } catch (const Exception &e) {
        LogError(e.Message());
        FreeSplashForm();
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return false;
    }
    ApplyOptionsToUserInterface(nullptr);
    return true;
}

void SaveSettingsAtEnd(bool tellUser)
{
    if (!OptionsLoaded())
        return;
    try {
        GetOptions().SaveToFile(GetOptions().FileName());
    } catch (const Exception &e) {
        const QString text = u"Die Einstellungen konnten nicht gespeichert werden.\r\n\r\n"_s + e.Message();
        WriteBugReport(text);
        if (tellUser)
            ShowMessageDlg(text, mtError, mbOK);
    }
}
