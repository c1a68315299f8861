/*
 * Decides whether an object may be deleted by counting the rows that still name it. The guards
 * collect one line per naming table and pass the refusal through RefuseDelete, which shows it on
 * request and returns false.
 */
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

bool CanDeleteUnlessNamed(
    const QString &oid, bool showMessage, const QString &heading, std::initializer_list<TNamingTable> tables)
{
    QStringList lines { heading };
    for (const TNamingTable &t : tables) {
        const int count = GuardCount(t.Table, t.Field, oid, showMessage, heading);
        // GuardCount has already reported the failure, so the guard ends without a second message;
        // lines collected from earlier tables are dropped.
        if (count < 0)
            return false;
        if (count > 0)
            lines << Format(t.CountLine, { count });
    }
    // A single line is the heading alone, meaning no table names the object; two or more lines
    // refuse the delete.
    return lines.size() == 1 || RefuseDelete(showMessage, lines);
}

bool CanDeleteUnlessNamed(const QString &table, const QString &field, const QString &oid, bool showMessage,
    const QString &heading, const QString &countLine)
{
    return CanDeleteUnlessNamed(oid, showMessage, heading, { { table, field, countLine } });
}

bool RefuseDelete(bool showMessage, const QStringList &lines)
{
    if (showMessage)
        ShowMessageDlg(lines.join(QStringLiteral("\r\n")), mtError, mbOK);
    return false;
}
