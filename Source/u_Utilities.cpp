/*
 * Handles OIDs as plain text; an empty one is null yet differs from 16 blanks, so EqualStr cannot
 * replace IsNullOID.
 */
#include "u_Utilities.h"

QString NullOIDString()
{
    return QString(16, u' ');
}

bool IsNullOID(const QString &oid)
{
    return oid.isEmpty() || oid == NullOIDString();
}

bool IsValidOID(const QString &oid)
{
    return oid.size() == 16 && oid != NullOIDString();
}

bool EqualStr(const QString &s1, const QString &s2)
{
    return QString::compare(s1, s2, Qt::CaseSensitive) == 0;
}
