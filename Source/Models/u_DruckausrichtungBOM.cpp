#include "Models/u_DruckausrichtungBOM.h"

#include "Models/Helper/u_DBHelper.h"
#include "Platform/Widgets/u_MessageWindow.h"

using namespace Qt::StringLiterals;

bool TDruckausrichtung::CanDelete(bool showMessage) const
{
    int count = 0;
    try {
        count = CountRows(u"BERICHT"_s, u"DRUCKAUSRICHTUNG_OID"_s, OIDAsString());
    } catch (const Exception &) {
        return false; // a count that cannot be read never lets a delete through
    }
    if (count <= 0)
        return true;
    if (showMessage)
        ShowMessageDlg(u"Die Druckausrichtung kann nicht gelöscht werden!\n"
                       "Es gibt %1 Bericht(e) mit dieser Druckausrichtung."_s.arg(count),
            mtError, mbOK);
    return false;
}
