#pragma once
// Creating a database of the program's schema.
#include "Platform/Persistence/FbDatabase.h"

#include <QList>
#include <QPair>
#include <QStringList>

inline constexpr int SchemaVersion = 6;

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
/// Creates the database file and applies the schema with its change counters.
/// A half-created file is removed again when a step fails.
void CreateSchemaDatabase(const TFbConnectParams &params);
/// Adds to a database of an earlier build the columns that the schema's tables have and its
/// tables lack, in table order, fills a new ZEILENVERSION column, creates the tables it lacks
/// with their indexes, and creates the change counters and the triggers it lacks or holds in an
/// earlier text, and the keys it lacks (SchemaReferences); returns the columns as
/// "TABLE.COLUMN" and the tables as "TABLE", then the triggers' and the keys' names. Before
/// the keys, an empty name becomes NULL, the own branch (INSTALLATION) gets its row, and a name
/// of a row that is not there is cleared, each listed in cleared as "TABLE.COLUMN von OID: name".
QStringList UpgradeSchemaDatabase(const TFbConnectParams &params, QStringList *cleared = nullptr);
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
/// A digest of the schema, so that prepared copies can tell whether they are current.
QString SchemaDigest();
