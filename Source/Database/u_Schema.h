#pragma once
// Creating a database of the program's schema.
#include "Platform/Persistence/FbDatabase.h"
#include "Platform/Rtl/Exception.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>
#include <iterator>

struct TSchemaVersionStep
{
    int Version;
    /// SchemaDigest() of the schema of this version.
    const char *Digest;
};

/// The schema's versions, one line per change of its tables, triggers or procedures: a change
/// adds a line with the next version and the digest that SchemaDigest() then gives (the schema
/// test names it). The program opens only a database of the last version, lenzora-setup
/// upgrades earlier ones and refuses later ones; a program of an earlier build refuses a
/// database of a later version.
inline constexpr TSchemaVersionStep SchemaVersions[] = {
    // builds before counted every schema as version 6
    { 7, "d3d80e1e44d34f64" }, // change counters as steps committed with the rows (AENDERUNGSZAEHLER)
    { 8, "bf75adf8930f2a84" }, // the names of rows held by keys (100_Verweise.sql)
    { 9, "2f279427fbfca719" }, // no row versions (ZEILENVERSION) in the tables of master data
    { 10, "a67b097b3614548e" }, // the state of the master password and the branch mark (INSTALLATION)
    { 11, "7ecb851c63e30d42" }, // the earlier states of the master password (INSTALLATION)
    { 12, "0a95164a31d7fa90" }, // one attendance per lesson and mark per guide point (110_Eindeutig.sql)
    { 13, "120730a757b26d36" }, // the rules of invoices, bookings, learners and trainings (120_, 130_)
    { 14, "9437ab8022cf3a06" }, // VAT rates from 0 to 100 % (140_Steuersatz.sql)
};
inline constexpr int SchemaVersion = std::end(SchemaVersions)[-1].Version;

/// The change counters: per table a few rows whose steps add up to the table's counter
/// "VER_<table>". A commit that wrote rows of a table adds a row of one step in the same
/// commit, so a counter moves exactly when the rows become visible, and is stored as durably.
inline constexpr char ChangeCounterTable[] = "AENDERUNGSZAEHLER";
/// The procedure that folds the counter rows of each table into one.
inline constexpr char FoldChangeCounterProcedure[] = "AENDERUNGSZAEHLER_FALTEN";

/// The statements of the schema in the order they are applied.
QStringList SchemaStatements();
/// Splits a script at its terminators, honouring SET TERM; comments and blank statements are dropped.
QStringList SplitSqlScript(const QString &script);
/// What a database file is called while CreateSchemaDatabase makes it: the database's name and this.
inline constexpr char CreatingSuffix[] = ".einrichtung";
/// Creates the database file, applies the schema with its change counters, marks it with
/// SchemaVersion and has complete (when given) add what else a new database holds, on the new
/// file, which is closed then. A file is made under its name and CreatingSuffix and renamed when it
/// is whole, complete's part included: a creation that fails (complete raising as well) or is cut
/// off leaves nothing under the database's name, and what it left goes with the next creation; an
/// existing database is never replaced. A server's database is made under its own name and left as
/// it is when a step fails.
void CreateSchemaDatabase(const TFbConnectParams &params,
    const std::function<void(const TFbConnectParams &building)> &complete = {});
/// An upgrade that was refused before it changed anything: the database is of a later version,
/// has no version, or is attached elsewhere. Its message says so in German.
class ESchemaUpgradeRefused : public EDatabaseError
{
public:
    using EDatabaseError::EDatabaseError;
};

/// While an upgrade to version v runs, and after one that was cut off, DBEXTRA holds
/// UpgradingVersionBase + v: no build opens the database (earlier ones take it for a later
/// version's and ask to be updated), and the set-up completes the upgrade.
inline constexpr int UpgradingVersionBase = 1000;
/// True for a version that marks an upgrade that has not ended.
inline constexpr bool SchemaUpgradeUnfinished(int version)
{
    return version > UpgradingVersionBase;
}
/// How every part of the program reads the schema version: the highest of DBEXTRA's rows.
inline constexpr char SchemaVersionQuery[] = "select max(DB_TABELLEN_VERSION) from DBEXTRA";
/// Where an upgrade records each name of a row that is not there before it clears it, each
/// row stored twice before it removes it (a unique key's merge), and each row whose VAT rate lies
/// outside 0 to 100 %, which it leaves as it is, in the transaction that does it: an upgrade
/// cut off and run again lists them all, and so does the next call of the upgrade while they were not shown
/// (ForgetClearedNames drops the table).
inline constexpr char ClearedNamesTable[] = "AKTUALISIERUNG_GELEERT";

/// What an upgrade tells besides what it changed: filled also when it raises.
struct TSchemaUpgradeNotes
{
    /// The database was found shut down for a single user by an upgrade that had ended before it
    /// let go (killed, or its server fell silent), and is online again.
    bool BroughtOnline = false;
    /// Not empty: the database stays shut down for the other workstations (or that is not sure),
    /// and why, and what to do.
    QString StillShutDown;
    /// After a failure: what it left of the database (unchanged, partly upgraded, or not sure
    /// which), and what to do, as far as the upgrade itself saw it: no further connection asks.
    QString Left;
};

/// The schema version the database's DBEXTRA holds (SchemaVersionQuery); 0 when it holds none.
int ReadSchemaVersion(TFbDatabase &db);
/// The other attachments of the database (MON$ATTACHMENTS, without the engine's own and the
/// caller's), each described for a person: where from, which account and program, since when.
QStringList OtherAttachments(TFbDatabase &db);
/// Brings a database of an earlier version to this one: adds the columns that the schema's
/// tables have and its tables lack, in table order, fills a new ZEILENVERSION column, creates
/// the tables it lacks with their indexes, creates the change counters and the triggers it
/// lacks or holds in an earlier text, drops what earlier builds had instead, and marks the
/// version; it gives it the keys it lacks (SchemaReferences) after an empty name became NULL,
/// the own branch (INSTALLATION) got its row, and a name of a row that is not there was
/// cleared, each listed in cleared as "TABLE.COLUMN von OID: name"; it gives the tables the
/// unique keys they lack after the rows stored twice were merged to the one with the lowest
/// OID, each other listed as "TABLE von OID: doppelt zu OID, entfernt"; before the rule of VAT
/// rates holds for a table, it lists the rows an earlier build stored with a rate outside 0 to
/// 100 % as "TABLE von OID: Mehrwertsteuersatz RATE % nicht zwischen 0 und 100 %, unverändert"
/// and leaves them as they are (the rule refuses only a rate written). Returns the columns as
/// "TABLE.COLUMN" and the tables as "TABLE", then the triggers' and the keys' names; empty,
/// and nothing written, for a database of this version that lacks nothing. Raises
/// ESchemaUpgradeRefused, with nothing changed, for a database of a later version or without a
/// version, and while another attachment has the database open.
///
/// The upgrade holds the database alone. On a server the attach that shuts the database down for a
/// single user (refused while another attachment is there) stays its one attachment until the last
/// step, so no workstation comes in between; then it lets go and brings the database online, also
/// after a failure. In the moment between, a SYSDBA attach could take the single user's place: a
/// workstation of this build lets go at once (TFbAttachMode::Workstation) and is waited for, one of
/// another kind leaves the database shut down, which notes says; so does a server found silent,
/// which is not connected to again within its bound. A shutdown whose answer did not come is read
/// back from the database's header and undone; a header that shows the database online is no proof
/// (the server may still carry the request out), which notes says as not sure. A database found
/// shut down for a single
/// user is taken as the upgrade's (held alone already: completed, or left as it is when it needs
/// nothing) and brought online; one that an administrator shut down for administrators only or
/// wholly (multi-user or full shutdown) is refused and left as it is. The embedded engine holds the
/// file for the process. Its first step marks the version as unfinished (UpgradingVersionBase), its
/// last writes SchemaVersion: an upgrade that fails or is cut off leaves a database that no build
/// opens and that the next upgrade completes, listing in cleared also the names an earlier run
/// cleared; notes says what a failure left. The caller that has shown the names calls ForgetClearedNames;
/// until then every call lists them again.
QStringList UpgradeSchemaDatabase(
    const TFbConnectParams &params, QStringList *cleared = nullptr, TSchemaUpgradeNotes *notes = nullptr);
/// Drops the record of cleared names (ClearedNamesTable) once they were shown.
void ForgetClearedNames(const TFbConnectParams &params);
/// What the database lacks of the schema: its tables, columns, sequences, triggers, procedures
/// and keys that are not there at all. Not what it holds in another text, nor what earlier
/// builds had besides, which an upgrade changes or removes.
QStringList SchemaMissing(TFbDatabase &db);
/// What UpgradeSchemaDatabase would add or change in the database (the same names), and the
/// objects of earlier builds it would drop; nothing is written.
QStringList SchemaDifferences(TFbDatabase &db);
/// A key of the schema: the rows of Table name a row of Master (by its OID) in Column.
struct TSchemaReference
{
    QString Constraint;
    QString Table;
    QString Column;
    QString Master;
    /// Deleting the named row empties the name, else the engine refuses the delete.
    bool SetNull = false;
    /// The index that serves the key.
    QString Index;
    /// The column the program writes the name into: Column, or the column Column is derived from
    /// (it then holds the name only where the row's kind says so, and unless it begins with
    /// NotARowPrefix).
    QString NamedBy;
    /// Names in NamedBy that begin with it name none of Master's rows but the program's own
    /// (the built-in curriculum's topics, the placeholder of the settings' alignment).
    QString NotARowPrefix;
    /// Column holds NamedBy's name only for rows of one kind (a column of the row tells).
    bool ByKind = false;
};
/// The schema's keys, in the order of its statements.
QList<TSchemaReference> SchemaReferences();
/// The columns of a CREATE TABLE statement: each column's name and its definition.
QList<QPair<QString, QString>> ColumnDefinitions(const QString &createTable);
/// A digest of the schema's statements: the version's mark in SchemaVersions, and what tells
/// prepared copies whether they are current.
QString SchemaDigest();
