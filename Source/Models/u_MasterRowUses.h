#pragma once
// The master records whose delete is refused while records name them, declared once: the
// rows that name each and the texts of the refusals. The database's keys hold the names
// (Reference.h): a delete the guard let through meets a name stored meanwhile there, and a save
// naming a record deleted meanwhile is refused there.
#include "Models/u_DeleteGuard.h"
#include "Platform/Persistence/Reference.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

/// A master table and what names its rows.
struct TMasterKind
{
    QString Master; ///< the table
    QString Heading; ///< the refusal's first line: "Der Fahrlehrer kann nicht gelöscht werden!"
    QString Named; ///< the record as a sentence starts with it: "Der Fahrlehrer"
    QList<TNamingTable> Uses; ///< CountLine with %d, or a line that covers several uses
};

const QList<TMasterKind> &MasterKinds();
/// The kind of master table; raises for a table that is none.
const TMasterKind &MasterKindOf(const QString &master);
/// The keys of the schema whose rows name a row of master (upper case), in the order declared:
/// a table given such a key later is among them.
QList<TReference> KeysNaming(const QString &master);
/// The name of a key's column, "TABLE.COLUMN", under which the rows that name a record are kept.
QString KeyColumnName(const TReference &key);
/// The rows that named a record as its delete was decided: by KeyColumnName, the OIDs (trimmed)
/// of the rows of each key. The delete compares the rows, not their number: a row deleted and
/// another stored meanwhile is a row stored since.
using TDecidedRows = QHash<QString, QSet<QString>>;
/// What rows of table are called in a refusal that says what was stored ("Fahrstunden"); the
/// table's name for a table no caption is given for.
QString RowsCaption(const QString &table);
/// Declares the keys of the schema, with the refusal of a save that names a row gone meanwhile,
/// to the persistence layer; called with the visitors' registration.
void RegisterReferences();
/// The refusal of a save that names a row of master which another workstation deleted.
QString GoneMessageOfMaster(const QString &master);
/// The names of oid in the uses of kind, by count (one per use); the use of constraint, a key
/// that refused the delete of oid, counts at least once: it holds a name still being saved.
QList<qint64> MasterUseCounts(const TMasterKind &kind, const QString &oid,
    const std::function<qint64(const TNamingTable &)> &count, const QString &constraint = {});

/// The delete guard of a master record: true when nothing names oid; otherwise false and, with
/// showMessage, the heading and the line of every use found shown as one error.
bool CanDeleteMaster(const QString &master, const QString &oid, bool showMessage);
/// The lines of the uses found by counts (one per use of kind, in order), each line once.
QStringList MasterUseLines(const TMasterKind &kind, const QList<qint64> &counts);
/// The refusal of a delete decided on nothing naming the record when, in the delete's
/// transaction, lines name it.
QString MasterUsedMeanwhileMessage(const TMasterKind &kind, const QStringList &lines);
