#pragma once
// Restoring a backup that the program made as the database of the embedded engine: the backup
// is restored beside the database, checked and brought to the current schema, and only then
// takes the database's place; the database it replaces stays beside it under a dated name.
#include "Platform/Persistence/FbDatabase.h"

#include <QDateTime>
#include <QString>
#include <functional>

/// The name beside database under which a restore keeps the database it replaces, from the
/// moment of the restore ("Daten_vor_Wiederherstellung_16122026_215230.fdb"); "_1", "_2", ...
/// before the extension while that name exists.
QString KeptDatabaseName(const QString &database, const QDateTime &when);

/// Restores backupFile as database.DatabaseName, a file of the embedded engine, and returns
/// the name under which the database it replaced is kept (empty when there was none). The
/// database may not be in use: the caller closes its own connections first. Raises Exception
/// with a German message when the backup cannot be read or restored, is no backup of this
/// program, the database is in use or cannot be replaced; the database is then as it was and
/// nothing of the restore is left behind.
QString RestoreDatabase(const QString &backupFile, const TFbConnectParams &database,
    const std::function<void(const QString &line)> &onLine = {});

/// True when an engine holds the database file open (this process's too).
bool DatabaseFileInUse(const QString &database);
