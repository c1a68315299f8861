#pragma once
// Repairs what a process killed inside the commit of a CREATE TABLE or DROP TABLE leaves.
// Firebird 3 allocates and releases a table's pages during that commit, outside the transaction:
// the transaction is undone by the kill, the pages are not. So a kill there leaves
//  - a dropped table whose drop was undone but whose pages are gone: its rows cannot be read, and
//    a read of it stops the engine's work on the whole database ("can't continue after bugcheck");
//  - the pages of a table whose creation was undone, recorded under the number of the next table
//    to be created: that table is created without an error but cannot be used ("table id N is not
//    defined", "Column unknown").
// These functions assume that the engine keeps the number of the next table in
// RDB$DATABASE.RDB$RELATION_ID and records every page of a table in RDB$PAGES, as Firebird 3
// does: a table with no page recorded was dropped, and a page under a number no table has was
// left by an undone creation. They read only the system tables, never a table's rows.
#include <QString>
#include <QStringList>

class TFbDatabase;

/// Drops each of tables (upper case) that has lost its pages to a drop cut off by a kill. Only
/// for tables whose rows the caller no longer needs when their drop was under way: a table that
/// lost its pages has lost its rows. Returns the tables dropped.
QStringList FbDropTablesCutOff(TFbDatabase &db, const QStringList &tables);

/// Uses up the number of the next table while an undone creation left pages under it, with a
/// table created and dropped again, so that the next CREATE TABLE makes a usable table. Leftovers
/// of such placeholders, from a kill in between, are dropped first. Returns how many numbers
/// were used up.
int FbSkipTableNumbersLeftOver(TFbDatabase &db);
