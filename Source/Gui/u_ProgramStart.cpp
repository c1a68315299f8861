#include "Gui/u_ProgramStart.h"

#include "Models/u_InstallationBOM.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/Edits.h"
#include "dm_DataBase.h"
#include "u_MessageWindow.h"
#include "u_Options.h"
#include "u_ViewManager.h"

using namespace Qt::StringLiterals;

void WireSettings()
{
    TViewManager::SetBandColorSource([] {
        const auto *farben = GetOptions().Farben();
        return TBandColors{farben->BandFarbe(), farben->BandFarbe1(), farben->BandFarbe2()};
    });
    TcxCustomEdit::SetClearKey(GetOptions().ClearKey);
}

bool PrepareProgram(TdmDataBase &dm)
{
    try {
        dm.Connect();
    } catch (const Exception &e) {
        LogError(e.Message());
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return false;
    }
    if (!dm.DBVersionOk()) {
        ShowMessageDlg(QString::fromUtf8(WrongDBVersionMessage), mtError, mbOK);
        return false;
    }
    try {
        LoadInstallationIntoOptions();
    } catch (const Exception &e) {
        LogError(e.Message());
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return false;
    }
    WireSettings();
    return true;
}
