/*
 * Names a full-replication visitor group after a class; each leading "T" goes, so "TTopic" gives
 * "opic_ReadFullReplication".
 */
#include "Core/u_ExportManager.h"

QString FullReplicationVisitorName(const QMetaObject *objectClass)
{
    if (!objectClass)
        return {};
    QString name = QString::fromLatin1(objectClass->className());
    qsizetype i = 0;
    while (i < name.size() && name.at(i) == u'T')
        ++i;
    return QStringLiteral("%1_%2").arg(name.mid(i), QStringLiteral("ReadFullReplication"));
}
