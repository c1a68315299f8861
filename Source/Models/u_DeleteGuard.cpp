#include "Models/u_DeleteGuard.h"

#include "Core/u_Utilities.h"
#include "Models/Helper/u_DBHelper.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/u_MessageWindow.h"

int GuardCount(
    const QString &table, const QString &field, const QString &oid, bool showMessage, const QString &heading)
{
    if (IsNullOID(oid))
        return 0; // an object never saved: nothing can name it
    try {
        return CountRows(table, field, oid);
    } catch (const Exception &e) {
        RefuseDelete(showMessage, { heading, e.Message() });
        return -1;
    }
}

bool CanDeleteUnlessNamed(const QString &table, const QString &field, const QString &oid, bool showMessage,
    const QString &heading, const QString &countLine)
{
    const int count = GuardCount(table, field, oid, showMessage, heading);
    if (count < 0)
        return false;
    if (count == 0)
        return true;
    return RefuseDelete(showMessage, { heading, Format(countLine, { count }) });
}

bool RefuseDelete(bool showMessage, const QStringList &lines)
{
    if (showMessage)
        ShowMessageDlg(lines.join(QStringLiteral("\r\n")), mtError, mbOK);
    return false;
}
