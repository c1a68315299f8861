#include "Gui/u_ProgramStart.h"

#include "Core/u_DatabasePath.h"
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

using namespace Qt::StringLiterals;

bool PrepareProgram(TdmDataBase &dm)
{
    InstallKontonameDialog();
    RestrictDataFolders(); // older versions made them readable for everybody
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
