#include "Gui/frm_CustomMainModule.h"

TfrmCustomMainModule::TfrmCustomMainModule(QWidget *owner)
    : QWidget(owner)
    , FModuleManager(new TModuleManager(this))
{
}

TfrmCustomMainModule::~TfrmCustomMainModule()
{
    // the pages go before the module's own children
    delete FModuleManager;
}
