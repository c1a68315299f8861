#include "Platform/Persistence/FbCutTableWork.h"

#include "Platform/Persistence/FbDatabase.h"
#include "Platform/Persistence/Log.h"

using namespace Qt::StringLiterals;

namespace {

// Tables of this prefix are placeholders of FbSkipTableNumbersLeftOver and of nothing else.
constexpr auto PlaceholderPrefix = "LZ_NUMMER_"_L1;

// Not a view (no pages of its own), an external or a temporary table: a table that keeps pages.
constexpr auto SqlPagesOfTable
    = "select (select count(*) from RDB$PAGES p where p.RDB$RELATION_ID = r.RDB$RELATION_ID) from "
      "RDB$RELATIONS r where r.RDB$RELATION_NAME = :NAME and r.RDB$VIEW_BLR is null and "
      "r.RDB$EXTERNAL_FILE is null and coalesce(r.RDB$RELATION_TYPE, 0) = 0";

constexpr auto SqlNumberLeftOver
    = "select d.RDB$RELATION_ID from RDB$DATABASE d where exists (select 1 from RDB$PAGES p where "
      "p.RDB$RELATION_ID = d.RDB$RELATION_ID) and not exists (select 1 from RDB$RELATIONS r where "
      "r.RDB$RELATION_ID = d.RDB$RELATION_ID)";

constexpr auto SqlPlaceholders
    = "select RDB$RELATION_NAME from RDB$RELATIONS where RDB$RELATION_NAME starting with 'LZ_NUMMER_'";

// At most this many numbers in a row are used up: a kill leaves one, and more would mean the
// engine keeps its numbers otherwise than assumed.
constexpr int MostNumbersLeftOver = 16;

/// The pages recorded for table; -1 when it is no table that keeps pages, or not there.
int pagesOf(TFbDatabase &db, const QString &table)
{
    TFbTransaction transaction(db);
    TFbQuery query(db, transaction);
    query.SetSQLText(QString::fromLatin1(SqlPagesOfTable));
    query.ParamAsString(u"NAME"_s, table);
    query.Open();
    return query.Eof() ? -1 : static_cast<int>(query.FieldAsInteger(0));
}

void run(TFbDatabase &db, const QString &statement)
{
    db.FreePreparedStatements();
    TFbTransaction transaction(db);
    transaction.ExecuteImmediate(statement);
    transaction.Commit();
}

void drop(TFbDatabase &db, const QString &table, const QString &why)
{
    LogError(u"%1: %2"_s.arg(table, why));
    run(db, u"DROP TABLE %1"_s.arg(table));
}

} // namespace

QStringList FbDropTablesCutOff(TFbDatabase &db, const QStringList &tables)
{
    QStringList dropped;
    for (const QString &table : tables) {
        if (pagesOf(db, table) != 0)
            continue;
        drop(db, table, u"Tabelle ohne Seiten (ein Löschen wurde abgebrochen), wird gelöscht"_s);
        dropped << table;
    }
    return dropped;
}

int FbSkipTableNumbersLeftOver(TFbDatabase &db)
{
    for (const QString &placeholder : FbFirstColumn(db, QString::fromLatin1(SqlPlaceholders)))
        drop(db, placeholder, u"Platzhalter eines abgebrochenen Laufs, wird gelöscht"_s);
    int skipped = 0;
    for (; skipped < MostNumbersLeftOver; ++skipped) {
        const QStringList number = FbFirstColumn(db, QString::fromLatin1(SqlNumberLeftOver));
        if (number.isEmpty())
            break;
        const QString placeholder = PlaceholderPrefix + number.first();
        LogError(u"Tabellennummer %1: Seiten einer abgebrochenen Erstellung, wird übersprungen"_s.arg(
            number.first()));
        run(db, u"CREATE TABLE %1 (X INTEGER)"_s.arg(placeholder));
        run(db, u"DROP TABLE %1"_s.arg(placeholder));
    }
    return skipped;
}
