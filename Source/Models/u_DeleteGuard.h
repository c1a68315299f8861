#pragma once
// The counts behind the delete guards of master data and accounting: how many rows of a
// table still name an object. A count that fails refuses the delete: no guard lets a
// delete through because the database could not answer.
#include <QString>
#include <QStringList>

#include <initializer_list>

/// The rows of table whose field equals oid; -1 when they could not be counted. With
/// showMessage a failed count is shown as an error under heading (the guard's first line).
int GuardCount(
    const QString &table, const QString &field, const QString &oid, bool showMessage, const QString &heading);

/// A table whose rows name an object in field, and the line that says so (its %d the count).
struct TNamingTable
{
    QString Table;
    QString Field;
    QString CountLine;
};
/// The guard of an object that rows of several tables may name: true when none does;
/// otherwise false and, with showMessage, heading and the line of every naming table shown
/// together as one error, so the user sees at once everything that still uses the object.
bool CanDeleteUnlessNamed(
    const QString &oid, bool showMessage, const QString &heading, std::initializer_list<TNamingTable> tables);
/// The guard of one referring table: true when no row of table names oid; otherwise false
/// and, with showMessage, heading and countLine (its %d filled with the count) shown as an error.
bool CanDeleteUnlessNamed(const QString &table, const QString &field, const QString &oid, bool showMessage,
    const QString &heading, const QString &countLine);
/// Shows the lines, joined by CR LF, as an error with OK when showMessage is set; always false.
bool RefuseDelete(bool showMessage, const QStringList &lines);
