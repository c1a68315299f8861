#pragma once
// Columns that name a row of another table, a master row (an instructor, a vehicle, an
// account): the master row may be deleted only while no row names it. Every save that writes
// such a name holds the named row until its commit (TVisOwnedQryUpdate asks for it with the
// run's other row locks, sorted), and a delete of the master row takes the same row and counts
// the names again in its own transaction: a name stored or being stored at
// another workstation is never missed.
#include <QList>
#include <QString>

/// Rows of Table name a row of Master by its OID in Column. All names upper case; Master keeps
/// its rows' versions in RowVersionColumn, so that the holds leave the copies of its rows current.
struct TMasterRowUse
{
    QString Master;
    QString Table;
    QString Column;
    /// Refuses a save that names a row of Master which this program knew and which is gone:
    /// another workstation deleted it since.
    QString GoneMessage;
};

/// Declares a use; called at start, before any visitor runs.
void RegisterMasterRowUse(const TMasterRowUse &use);
/// The uses of the rows of master, in the order declared.
QList<TMasterRowUse> MasterRowUsesOf(const QString &master);
bool AnyMasterRowUses();
/// Whether rows of table are named by the uses of any other.
bool IsMasterTable(const QString &table);

/// The items of an SQL list at its commas outside parentheses and quotes; balanced, when given,
/// tells whether every parenthesis and quote of the list is closed.
QStringList SplitSqlList(const QString &list, bool *balanced = nullptr);

/// A column of a write statement that names a master row, and the parameter that gives the name.
struct TMasterRowName
{
    TMasterRowUse Use;
    QString Param;
};
/// What a statement writes into the naming columns of its table: the names of its insert, or
/// the plain assignments ("COLUMN = :PARAM") of its update. RowUpdate: an update of one row by
/// its OID, whose stored names tell which ones it changes. Taken apart once per statement text
/// and thread; the reference holds until the thread's next call.
struct TMasterRowNames
{
    QString Table;
    bool RowUpdate = false;
    QList<TMasterRowName> Names;
};
const TMasterRowNames &MasterRowNamesOf(const QString &sql);

/// Notes that the row oid of master exists: this program read or wrote it. Only the name of
/// such a row counts as gone when the row is not there; a name the program never met as a row
/// (an import's, a row of old) is left as it was, as the delete guards count names, not rows.
void NoteKnownMasterRow(const QString &master, const QString &oid);
bool IsKnownMasterRow(const QString &master, const QString &oid);
/// The master table that a select reads rows of (its first FROM), empty for any other table.
QString MasterTableRead(const QString &sql);
