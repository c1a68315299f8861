#pragma once
// The counts behind the delete guards of master data and accounting: how many rows of a
// table still name an object. A count that fails refuses the delete: no guard lets a
// delete through because the database could not answer.
#include <QString>
#include <QStringList>

/// The rows of table whose field equals oid; -1 when they could not be counted. With
/// showMessage a failed count is shown as an error under heading (the guard's first line).
int GuardCount(
    const QString &table, const QString &field, const QString &oid, bool showMessage, const QString &heading);
/// The guard of one referring table: true when no row of table names oid; otherwise false
/// and, with showMessage, heading and countLine (its %d filled with the count) shown as an error.
bool CanDeleteUnlessNamed(const QString &table, const QString &field, const QString &oid, bool showMessage,
    const QString &heading, const QString &countLine);
/// Shows the lines, joined by CR LF, as an error with OK when showMessage is set; always false.
bool RefuseDelete(bool showMessage, const QStringList &lines);
