#include "Database/u_Schema.h"

#include "Platform/Persistence/FbBackupService.h"
#include "Platform/Persistence/FbCutTableWork.h"
#include "Platform/Persistence/FbDatabaseMode.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Persistence/Visitor.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString ResourceFolder = QStringLiteral(":/schema");

QStringList scriptFiles()
{
    QStringList files = QDir(ResourceFolder).entryList({ QStringLiteral("*.sql") }, QDir::Files, QDir::Name);
    for (QString &f : files)
        f = ResourceFolder + u'/' + f;
    return files;
}

QString stripComments(const QString &statement)
{
    QString out;
    const QStringList lines = statement.split(u'\n');
    for (const QString &line : lines) {
        if (line.trimmed().startsWith(QStringLiteral("--")))
            continue;
        out += line + u'\n';
    }
    return out.trimmed();
}

const QRegularExpression &createTable()
{
    static const QRegularExpression re(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+([A-Za-z0-9_$]+)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &createIndex()
{
    static const QRegularExpression re(
        QStringLiteral(
            "^\\s*CREATE\\s+(?:UNIQUE\\s+)?(?:(?:ASC|ASCENDING|DESC|DESCENDING)\\s+)?INDEX\\s+\\S+\\s+ON\\s+"
            "([A-Za-z0-9_$]+)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

QStringList tablesOf(const QStringList &statements)
{
    QStringList tables;
    for (const QString &s : statements) {
        const auto m = createTable().match(s);
        if (m.hasMatch())
            tables << m.captured(1).toUpper();
    }
    return tables;
}

// The column names of a table as the database has them; empty when it has no such table.
QSet<QString> columnsOf(TFbDatabase &db, const QString &table)
{
    TFbTransaction transaction(db);
    TFbQuery query(db, transaction);
    query.SetSQLText(QStringLiteral(
        "select trim(RDB$FIELD_NAME) as NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :TABLENAME"));
    query.ParamAsString(QStringLiteral("TABLENAME"), table);
    QSet<QString> columns;
    for (query.Open(); !query.Eof(); query.Next())
        columns.insert(query.FieldAsString(QStringLiteral("NAME")));
    return columns;
}

// The change counter VER_<table> tells other workstations that the table's committed rows
// changed. A row written marks its table in the transaction; when the transaction commits, its
// commit trigger adds a step for each marked table to ChangeCounterTable, in the transaction
// itself: the step becomes visible with the rows and is as durable as they are. A workstation
// that reads the counter while the commit is in flight sees neither, and sees both together
// afterwards; no program or connection that ends after its commit, nor a server that stops,
// can leave a counter behind its rows.
//
// The marks are context variables of the transaction, which a statement undone (a lock
// conflict retried) leaves set: the step is therefore written at the commit, where no later
// undo can take it back while the mark stays. Besides its own mark VER_<table>, the first row
// of a table adds the table's name to the list of its group (VER_1, VER_2, …), so that the
// commit reads a list or two instead of asking for every table's mark. A context value holds
// at most 255 characters: the tables are split into groups whose names fit one value together.

constexpr qsizetype ContextValueLength = 255;

/// The context variable of each table's group, the tables in schema order.
QHash<QString, QString> counterLists(const QStringList &tables)
{
    QHash<QString, QString> lists;
    int group = 1;
    qsizetype used = 0;
    for (const QString &table : tables) {
        const qsizetype length = table.size() + 1; // "NAME,"
        if (used + length > ContextValueLength) {
            ++group;
            used = 0;
        }
        used += length;
        lists.insert(table, QStringLiteral("VER_%1").arg(group));
    }
    return lists;
}

QStringList changeCounterStatements(const QString &table, const QString &list)
{
    return {
        QStringLiteral(
            "CREATE OR ALTER TRIGGER TV_%1 FOR %1 ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 32000 AS\n"
            "DECLARE VARIABLE V INTEGER;\n"
            "BEGIN\n"
            "  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'VER_%1') IS NULL) THEN\n"
            "  BEGIN\n"
            "    V = RDB$SET_CONTEXT('USER_TRANSACTION', 'VER_%1', 1);\n"
            "    V = RDB$SET_CONTEXT('USER_TRANSACTION', '%2',\n"
            "      COALESCE(RDB$GET_CONTEXT('USER_TRANSACTION', '%2'), '') || '%1,');\n"
            "  END\n"
            "END")
            .arg(table, list),
    };
}

// A table of the schema as a new database gets it: the table, its indexes and its change counter.
QStringList tableStatements(const QStringList &statements, const QString &table)
{
    QStringList result;
    for (const QString &s : statements) {
        const auto m = createTable().match(s);
        const auto i = createIndex().match(s);
        if ((m.hasMatch() && m.captured(1).toUpper() == table)
            || (i.hasMatch() && i.captured(1).toUpper() == table))
            result << s;
    }
    if (table != QLatin1String(ChangeCounterTable))
        result << changeCounterStatements(table, counterLists(tablesOf(statements)).value(table));
    return result;
}

QStringList commitCounterStatements(const QStringList &tables)
{
    const QHash<QString, QString> lists = counterLists(tables);
    QStringList groups;
    for (const QString &table : tables)
        if (!groups.contains(lists.value(table)))
            groups << lists.value(table);
    QStringList parts;
    for (const QString &list : std::as_const(groups))
        parts << QStringLiteral("COALESCE(RDB$GET_CONTEXT('USER_TRANSACTION', '%1'), '')").arg(list);
    const QString counters = QLatin1String(ChangeCounterTable);
    // Without an index: one page fewer that each commit writes at once (with forced writes, a
    // synchronous write), while a read scans a few dozen rows, which the folds keep so.
    return {
        QStringLiteral("CREATE TABLE %1 (\n"
                       "    TABELLE VARCHAR(31) NOT NULL,\n"
                       "    SCHRITTE BIGINT NOT NULL\n"
                       ")")
            .arg(counters),
        // every name in a list ends with its comma
        QStringLiteral("CREATE OR ALTER TRIGGER TV_COMMIT ACTIVE ON TRANSACTION COMMIT POSITION 0 AS\n"
                       "DECLARE VARIABLE L VARCHAR(%1);\n"
                       "DECLARE VARIABLE P INTEGER;\n"
                       "BEGIN\n"
                       "  L = %2;\n"
                       "  WHILE (L <> '') DO\n"
                       "  BEGIN\n"
                       "    P = POSITION(',' IN L);\n"
                       "    INSERT INTO %3 (TABELLE, SCHRITTE) VALUES (LEFT(:L, :P - 1), 1);\n"
                       "    L = SUBSTRING(L FROM P + 1);\n"
                       "  END\n"
                       "END")
            .arg(QString::number(ContextValueLength * groups.size()), parts.join(QStringLiteral("\n    || ")),
                counters),
        // Sums exactly the rows it deletes (positioned), whatever the isolation: a step committed
        // meanwhile stays a row of its own, and a fold that meets another fails whole.
        QStringLiteral("CREATE OR ALTER PROCEDURE %1 AS\n"
                       "DECLARE VARIABLE T VARCHAR(31);\n"
                       "DECLARE VARIABLE S BIGINT;\n"
                       "DECLARE VARIABLE N INTEGER;\n"
                       "DECLARE VARIABLE STEP BIGINT;\n"
                       "BEGIN\n"
                       "  FOR SELECT DISTINCT TABELLE FROM %2 INTO :T DO\n"
                       "  BEGIN\n"
                       "    S = 0;\n"
                       "    N = 0;\n"
                       "    FOR SELECT SCHRITTE FROM %2 WHERE TABELLE = :T INTO :STEP AS CURSOR C DO\n"
                       "    BEGIN\n"
                       "      S = S + STEP;\n"
                       "      N = N + 1;\n"
                       "      DELETE FROM %2 WHERE CURRENT OF C;\n"
                       "    END\n"
                       "    IF (N > 0) THEN\n"
                       "      INSERT INTO %2 (TABELLE, SCHRITTE) VALUES (:T, :S);\n"
                       "  END\n"
                       "END")
            .arg(QLatin1String(FoldChangeCounterProcedure), counters),
    };
}

/// A table with the column ZEILENVERSION keeps there the transaction that last changed a row
/// (see RowVersionColumn): a lock on the row leaves it as it is.
QStringList rowVersionStatements(const QString &createTable, const QString &table)
{
    for (const auto &column : ColumnDefinitions(createTable))
        if (column.first == QLatin1String(RowVersionColumn))
            return { QStringLiteral(
                "CREATE OR ALTER TRIGGER TZ_%1 FOR %1 ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS\n"
                "BEGIN\n"
                "  NEW.%2 = CURRENT_TRANSACTION;\n"
                "END")
                         .arg(table, QLatin1String(RowVersionColumn)) };
    return {};
}

// --- references ---------------------------------------------------------------------------

const QRegularExpression &addForeignKey()
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*ALTER\\s+TABLE\\s+([A-Za-z0-9_$]+)\\s+ADD\\s+CONSTRAINT\\s+([A-Za-z0-9_$]+)\\s+"
                       "FOREIGN\\s+KEY\\s*\\(\\s*([A-Za-z0-9_$]+)\\s*\\)\\s*REFERENCES\\s+([A-Za-z0-9_$]+)"
                       "(?:\\s*\\([^)]*\\))?([\\s\\S]*)$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

QList<TSchemaReference> referencesOf(const QStringList &statements)
{
    static const QRegularExpression setNull(
        QStringLiteral("\\bON\\s+DELETE\\s+SET\\s+NULL\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression usingIndex(
        QStringLiteral("\\bUSING\\s+(?:ASC\\w*\\s+|DESC\\w*\\s+)?INDEX\\s+([A-Za-z0-9_$]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QList<TSchemaReference> references;
    for (const QString &statement : statements) {
        const auto m = addForeignKey().match(statement);
        if (!m.hasMatch())
            continue;
        const QString rest = m.captured(5);
        const auto index = usingIndex.match(rest);
        TSchemaReference &r = references.emplace_back();
        r.Constraint = m.captured(2).toUpper();
        r.Table = m.captured(1).toUpper();
        r.Column = m.captured(3).toUpper();
        r.Master = m.captured(4).toUpper();
        r.SetNull = setNull.match(rest).hasMatch();
        r.Index = index.hasMatch() ? index.captured(1).toUpper() : r.Constraint;
        r.NamedBy = r.Column;
    }
    return references;
}

/// A column that holds, for its key, the name of another column, the source: for the rows of
/// one kind, and unless the name is one of the program's own that has no row. The program writes
/// only the source.
struct TDerivedName
{
    const char *Table;
    const char *Column;
    const char *Source;
    const char *KindCondition; ///< on the new row; nullptr: every row
    const char *NotARowPrefix; ///< names beginning with it name no row; nullptr: none
    /// The condition under which the column holds the source's name.
    QString Condition() const
    {
        QStringList parts;
        if (KindCondition)
            parts << QString::fromLatin1(KindCondition);
        if (NotARowPrefix)
            parts << QStringLiteral("NOT (NEW.%1 STARTING WITH '%2')")
                         .arg(QLatin1String(Source), QLatin1String(NotARowPrefix));
        return parts.join(QStringLiteral(" AND "));
    }
};

// What 100_Verweise.sql tells of them: a planned item names a training or a topic; a topic may
// be one of the built-in curriculum ("DEF000000A…"), which has no row; a report's alignment may
// be the placeholder of the settings' one.
constexpr TDerivedName DerivedNames[] = {
    { "PLANUNG", "AUSBILDUNG_OID", "QUELLLINK_OID", "NEW.ITEMTYP = 'F'", nullptr },
    { "PLANUNG", "THEORIETHEMA_OID", "QUELLLINK_OID", "NEW.ITEMTYP = 'U'", "DEF000000A" },
    { "THEORIEUNTERRICHT", "EIGENES_THEORIETHEMA_OID", "THEORIETHEMA_OID", nullptr, "DEF000000A" },
    { "BERICHT", "EIGENE_DRUCKAUSRICHTUNG_OID", "DRUCKAUSRICHTUNG_OID", nullptr, "DEF0000000000000" },
};

const TDerivedName *derivedName(const QString &table, const QString &column)
{
    for (const TDerivedName &d : DerivedNames)
        if (table == QLatin1String(d.Table) && column == QLatin1String(d.Column))
            return &d;
    return nullptr;
}

/// A table whose columns name rows of others stores an empty name (all blanks) as NULL, which
/// no key looks up, and writes the columns derived from the names: the trigger TN_<table>.
QStringList nameStatements(
    const QString &createTable, const QString &table, const QList<TSchemaReference> &references)
{
    const bool named = std::any_of(
        references.cbegin(), references.cend(), [&](const TSchemaReference &r) { return r.Table == table; });
    if (!named)
        return {};
    QStringList lines;
    QStringList derived;
    for (const auto &column : ColumnDefinitions(createTable)) {
        const QString &name = column.first;
        if (name == QLatin1String("OID") || !name.endsWith(QLatin1String("_OID")))
            continue;
        if (const TDerivedName *d = derivedName(table, name))
            derived << QStringLiteral("  NEW.%1 = IIF(%2, NEW.%3, NULL);\n")
                           .arg(name, d->Condition(), QLatin1String(d->Source));
        else
            lines << QStringLiteral("  IF (NEW.%1 = '') THEN NEW.%1 = NULL;\n").arg(name);
    }
    return { QStringLiteral(
        "CREATE OR ALTER TRIGGER TN_%1 FOR %1 ACTIVE BEFORE INSERT OR UPDATE POSITION 1 AS\n"
        "BEGIN\n%2%3END")
                 .arg(table, lines.join(QString()), derived.join(QString())) };
}

const QRegularExpression &createOrAlterTrigger()
{
    static const QRegularExpression re(QStringLiteral("^CREATE\\s+OR\\s+ALTER\\s+(TRIGGER|PROCEDURE)\\s+([A-"
                                                      "Za-z0-9_$]+)\\s+(FOR\\s+([A-Za-z0-9_$]+))?"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

/// Runs statements in one transaction: all of them take effect, or none. A failure names the
/// statement; a lost connection stays one (it says nothing of the statement).
void executeTogether(TFbDatabase &db, const QStringList &statements, const QString &context)
{
    TFbTransaction transaction(db);
    for (const QString &statement : statements) {
        try {
            transaction.ExecuteImmediate(statement);
        } catch (const EDatabaseConnectionLost &) {
            throw;
        } catch (const Exception &e) {
            throw EDatabaseError(e.Message() + QStringLiteral("\n\n") + statement.left(200), context);
        }
    }
    transaction.Commit();
}

/// Runs one statement in a transaction of its own.
void execute(TFbDatabase &db, const QString &statement, const QString &context)
{
    executeTogether(db, { statement }, context);
}

/// The first two columns of each row of a query without parameters, the first trimmed.
QHash<QString, QString> rows(TFbDatabase &db, const QString &sql)
{
    TFbTransaction transaction(db);
    TFbQuery query(db, transaction);
    query.SetSQLText(sql);
    QHash<QString, QString> result;
    for (query.Open(); !query.Eof(); query.Next())
        result.insert(query.FieldAsString(0).trimmed(), query.FieldAsString(1));
    return result;
}

/// One pass of the upgrade over a database: it makes each change, or (a dry run) only names it.
QStringList upgradeReferences(TFbDatabase &db, const QStringList &statements, bool apply);

class TSchemaUpgrade
{
public:
    TSchemaUpgrade(TFbDatabase &db, bool apply)
        : FDb(db)
        , FApply(apply)
    {
    }

    void Run(const QStringList &statements)
    {
        upgradeTables(statements);
        upgradeUniqueKeys(statements);
        repairBeforeRules();
        listRatesOutOfBound(statements);
        upgradeTriggers(statements);
        const QStringList keys = upgradeReferences(FDb, statements, FApply);
        Added << keys;
        Missing << keys;
        dropObsoleteCounters();
        dropObsoleteRowVersions(statements);
        // The builds before the counters' table stored empty texts as blobs (some of them); a run
        // at every start would read every row for nothing.
        if (FApply && Added.contains(QLatin1String(ChangeCounterTable)))
            emptyTextsToNull(statements);
    }

    /// What was (or would be) added or given a new text: columns, tables, triggers, procedures.
    QStringList Added;
    /// What earlier builds had instead and was (or would be) dropped.
    QStringList Removed;
    /// What was (or would be) added because the database lacked it: no other text of it was there.
    QStringList Missing;

private:
    void run(const QString &statement)
    {
        if (FApply)
            execute(FDb, statement, QStringLiteral("UpgradeSchemaDatabase"));
    }

    void upgradeTables(const QStringList &statements)
    {
        for (const QString &statement : statements) {
            const auto m = createTable().match(statement);
            if (!m.hasMatch())
                continue;
            const QString table = m.captured(1).toUpper();
            const QSet<QString> existing = columnsOf(FDb, table);
            if (existing.isEmpty()) {
                for (const QString &sql : tableStatements(statements, table))
                    run(sql);
                Added << table;
                Missing << table;
                continue;
            }
            for (const auto &[column, definition] : ColumnDefinitions(statement)) {
                if (existing.contains(column))
                    continue;
                run(QStringLiteral("ALTER TABLE %1 ADD %2").arg(table, definition));
                Added << table + u'.' + column;
                Missing << table + u'.' + column;
            }
            if (!rowVersionStatements(statement, table).isEmpty())
                run(QStringLiteral("UPDATE %1 SET %2 = RDB$RECORD_VERSION WHERE %2 IS NULL")
                        .arg(table, QLatin1String(RowVersionColumn)));
        }
    }

    /// Gives the tables that were there the unique keys they lack (CREATE UNIQUE INDEX ...
    /// COMPUTED BY (expression)). Rows that the earlier rules let in twice are merged first: of
    /// the rows of one value the one with the lowest OID stays, each other is recorded in
    /// ClearedNamesTable as "TABLE von OID: doppelt zu OID, entfernt" in the transaction that
    /// deletes it.
    void upgradeUniqueKeys(const QStringList &statements)
    {
        static const QRegularExpression uniqueKey(
            QStringLiteral("^\\s*CREATE\\s+UNIQUE\\s+INDEX\\s+([A-Za-z0-9_$]+)\\s+ON\\s+([A-Za-z0-9_$]+)\\s+"
                           "COMPUTED\\s+BY\\s*\\((.*)\\)\\s*$"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        const QHash<QString, QString> indexes
            = rows(FDb, QStringLiteral("select RDB$INDEX_NAME, '' from RDB$INDICES"));
        for (const QString &statement : statements) {
            const auto m = uniqueKey.match(statement);
            if (!m.hasMatch() || indexes.contains(m.captured(1).toUpper()))
                continue;
            const QString table = m.captured(2).toUpper();
            // a table created by this run came with its indexes
            if (columnsOf(FDb, table).isEmpty())
                continue;
            Added << m.captured(1).toUpper();
            Missing << m.captured(1).toUpper();
            if (!FApply)
                continue;
            const QString twice = QStringLiteral(
                "(SELECT OID, MIN(OID) OVER (PARTITION BY %2) KEPT FROM %1 WHERE (%2) IS NOT NULL) d "
                "WHERE d.OID <> d.KEPT")
                                      .arg(table, m.captured(3));
            executeTogether(FDb,
                { QStringLiteral("INSERT INTO %1 (NAME) SELECT '%2 von ' || trim(d.OID) || ': doppelt zu ' "
                                 "|| trim(d.KEPT) || ', entfernt' FROM %3")
                        .arg(QLatin1String(ClearedNamesTable), table, twice),
                    QStringLiteral("DELETE FROM %1 WHERE OID IN (SELECT d.OID FROM %2)").arg(table, twice) },
                QStringLiteral("UpgradeSchemaDatabase"));
            run(statement);
        }
    }

    /// Before the rules of 120_Rechnung.sql and 130_Fahrschueler.sql hold for the first time, the
    /// rows they would refuse to change are brought in line, once: a passive learner with an
    /// active training becomes active; an invoice booked (not ignored) that no booking names is
    /// open again, and one that a booking names and that is open is booked with the earliest such
    /// booking's date.
    void repairBeforeRules()
    {
        if (!FApply
            || !rows(FDb,
                QStringLiteral("select RDB$TRIGGER_NAME, '' from RDB$TRIGGERS where RDB$TRIGGER_NAME = "
                               "'TR_KOSTENPOSTEN_GEBUCHT'"))
                    .isEmpty())
            return;
        executeTogether(FDb,
            { QStringLiteral(
                  "UPDATE FAHRSCHUELER F SET F.AKTIV = 'T' WHERE F.AKTIV <> 'T' AND EXISTS "
                  "(SELECT 1 FROM AUSBILDUNG A WHERE A.FAHRSCHUELER_OID = F.OID AND A.AKTIV = 'T')"),
                QStringLiteral(
                    "UPDATE RECHNUNG R SET R.BUCHDATUM = TIMESTAMP '1899-12-30 00:00:00' "
                    "WHERE R.BUCHDATUM IS NOT NULL AND CAST(R.BUCHDATUM AS DATE) <> DATE '1899-12-30' "
                    "AND DATEDIFF(DAY FROM DATE '1899-12-30' TO CAST(R.BUCHDATUM AS DATE)) <> 500000 "
                    "AND NOT EXISTS (SELECT 1 FROM JOURNAL J WHERE J.RECHNUNG_OID = R.OID)"),
                QStringLiteral(
                    "UPDATE RECHNUNG R SET R.BUCHDATUM = (SELECT MIN(J.BELEGDATUM) FROM JOURNAL J "
                    "WHERE J.RECHNUNG_OID = R.OID AND CAST(J.BELEGDATUM AS DATE) <> DATE '1899-12-30') "
                    "WHERE (R.BUCHDATUM IS NULL OR CAST(R.BUCHDATUM AS DATE) = DATE '1899-12-30') "
                    "AND EXISTS (SELECT 1 FROM JOURNAL J WHERE J.RECHNUNG_OID = R.OID "
                    "AND CAST(J.BELEGDATUM AS DATE) <> DATE '1899-12-30')") },
            QStringLiteral("UpgradeSchemaDatabase"));
    }

    /// Before a table's VAT rate is held within 0 to 100 for the first time (its trigger that
    /// calls STEUERSATZ_PRUEFEN is not there yet), the rows an earlier build stored with a rate
    /// outside are recorded in ClearedNamesTable as "TABLE von OID: Mehrwertsteuersatz RATE %
    /// nicht zwischen 0 und 100 %, unverändert", each once however often a cut-off run starts
    /// again. They keep their rate: the rule holds for the rates written from then on.
    void listRatesOutOfBound(const QStringList &statements)
    {
        if (!FApply)
            return;
        static const QRegularExpression rateTrigger(
            QStringLiteral(
                "^CREATE\\s+OR\\s+ALTER\\s+TRIGGER\\s+([A-Za-z0-9_$]+)\\s+FOR\\s+([A-Za-z0-9_$]+)\\s.*"
                "\\bSTEUERSATZ_PRUEFEN\\s*\\(\\s*NEW\\.([A-Za-z0-9_$]+)"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        const QHash<QString, QString> triggers
            = rows(FDb, QStringLiteral("select RDB$TRIGGER_NAME, '' from RDB$TRIGGERS"));
        const QString listed = QLatin1String(ClearedNamesTable);
        for (const QString &statement : statements) {
            const auto m = rateTrigger.match(statement);
            if (!m.hasMatch() || triggers.contains(m.captured(1).toUpper()))
                continue;
            const QString table = m.captured(2).toUpper();
            const QString column = m.captured(3).toUpper();
            TFbTransaction transaction(FDb);
            const QSet<QString> before = [&] {
                TFbQuery query(FDb, transaction);
                query.SetSQLText(QStringLiteral("SELECT NAME FROM %1").arg(listed));
                QSet<QString> names;
                for (query.Open(); !query.Eof(); query.Next())
                    names.insert(query.FieldAsString(0));
                return names;
            }();
            QStringList lines;
            TFbQuery query(FDb, transaction);
            query.SetSQLText(
                QStringLiteral("SELECT trim(OID) AS OID, %2 AS SATZ FROM %1 WHERE %2 IS NOT NULL "
                               "AND NOT (%2 >= 0 AND %2 <= 100) ORDER BY OID")
                    .arg(table, column));
            for (query.Open(); !query.Eof(); query.Next())
                lines << QStringLiteral(
                    "%1 von %2: Mehrwertsteuersatz %3 % nicht zwischen 0 und 100 %, unverändert")
                             .arg(table, query.FieldAsString(u"OID"_s),
                                 FloatToStr(query.FieldAsFloat(u"SATZ"_s)));
            TFbQuery insert(FDb, transaction);
            insert.SetSQLText(QStringLiteral("INSERT INTO %1 (NAME) VALUES (:NAME)").arg(listed));
            for (const QString &line : std::as_const(lines))
                if (!before.contains(line)) {
                    insert.ParamAsString(u"NAME"_s, line);
                    insert.ExecSQL();
                }
            transaction.Commit();
        }
    }

    /// Creates the sequences a database lacks, and the triggers and procedures it lacks or holds
    /// in another text than the schema's statements; the triggers of tables it lacks are left
    /// out (a new table brings its own).
    void upgradeTriggers(const QStringList &statements)
    {
        const QHash<QString, QString> sequences
            = rows(FDb, QStringLiteral("select RDB$GENERATOR_NAME, '' from RDB$GENERATORS"));
        static const QRegularExpression createSequence(
            QStringLiteral("^CREATE\\s+SEQUENCE\\s+([A-Za-z0-9_$]+)$"),
            QRegularExpression::CaseInsensitiveOption);
        for (const QString &statement : statements) {
            const auto m = createSequence.match(statement);
            if (m.hasMatch() && !sequences.contains(m.captured(1).toUpper())) {
                run(statement);
                Added << m.captured(1).toUpper();
                Missing << m.captured(1).toUpper();
            }
        }
        // the exceptions first: the triggers raise them
        const QHash<QString, QString> exceptions
            = rows(FDb, QStringLiteral("select RDB$EXCEPTION_NAME, RDB$MESSAGE from RDB$EXCEPTIONS"));
        static const QRegularExpression createException(
            QStringLiteral("^CREATE\\s+OR\\s+ALTER\\s+EXCEPTION\\s+([A-Za-z0-9_$]+)\\s+'(.*)'$"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        for (const QString &statement : statements) {
            const auto m = createException.match(statement);
            if (!m.hasMatch())
                continue;
            const QString name = m.captured(1).toUpper();
            const auto stored = exceptions.constFind(name);
            if (stored != exceptions.cend()
                && *stored == m.captured(2).replace(QStringLiteral("''"), QStringLiteral("'")))
                continue;
            run(statement);
            Added << name;
            if (stored == exceptions.cend())
                Missing << name;
        }
        const QHash<QString, QString> tables
            = rows(FDb, QStringLiteral("select RDB$RELATION_NAME, '' from RDB$RELATIONS"));
        const QHash<QString, QString> triggers = rows(FDb,
            QStringLiteral("select RDB$TRIGGER_NAME, RDB$TRIGGER_SOURCE from RDB$TRIGGERS where "
                           "coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
        const QHash<QString, QString> procedures = rows(FDb,
            QStringLiteral("select RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE from RDB$PROCEDURES where "
                           "coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
        for (const QString &statement : statements) {
            const auto m = createOrAlterTrigger().match(statement);
            if (!m.hasMatch() || (!m.captured(4).isEmpty() && !tables.contains(m.captured(4).toUpper())))
                continue;
            const bool trigger = m.captured(1).toUpper() == QLatin1String("TRIGGER");
            const QString name = m.captured(2).toUpper();
            // the engine keeps a trigger's text from its AS on, a procedure's from after its AS
            const qsizetype as = statement.indexOf(QStringLiteral(" AS\n"));
            const QString source = statement.mid(trigger ? as + 1 : as + 4);
            const QHash<QString, QString> &existing = trigger ? triggers : procedures;
            const auto stored = existing.constFind(name);
            if (stored != existing.cend() && stored->trimmed() == source.trimmed())
                continue;
            run(statement);
            Added << name;
            if (stored == existing.cend())
                Missing << name;
        }
    }

    /// The earlier builds raised sequences, once more after each commit through a procedure and
    /// at the start of the next transaction: their trigger and procedure go, the sequences stay
    /// unused.
    void dropObsoleteCounters()
    {
        if (!rows(FDb,
                QStringLiteral(
                    "select RDB$TRIGGER_NAME, '' from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'TV_START'"))
                 .isEmpty()) {
            run(QStringLiteral("DROP TRIGGER TV_START"));
            Removed << QStringLiteral("TV_START");
        }
        if (!rows(FDb,
                QStringLiteral("select RDB$PROCEDURE_NAME, '' from RDB$PROCEDURES where RDB$PROCEDURE_NAME = "
                               "'TV_NACH_COMMIT'"))
                 .isEmpty()) {
            run(QStringLiteral("DROP PROCEDURE TV_NACH_COMMIT"));
            Removed << QStringLiteral("TV_NACH_COMMIT");
        }
    }

    /// The builds before the keys kept a version of each row (ZEILENVERSION) also in tables whose
    /// rows only names held, for the holds' sake: those columns and their triggers go.
    void dropObsoleteRowVersions(const QStringList &statements)
    {
        const QString column = QLatin1String(RowVersionColumn);
        for (const QString &statement : statements) {
            const auto m = createTable().match(statement);
            if (!m.hasMatch() || !rowVersionStatements(statement, m.captured(1).toUpper()).isEmpty())
                continue;
            const QString table = m.captured(1).toUpper();
            if (!columnsOf(FDb, table).contains(column))
                continue;
            if (!rows(FDb,
                    QStringLiteral(
                        "select RDB$TRIGGER_NAME, '' from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'TZ_%1'")
                        .arg(table))
                     .isEmpty()) {
                run(QStringLiteral("DROP TRIGGER TZ_%1").arg(table));
                Removed << QStringLiteral("TZ_%1").arg(table);
            }
            run(QStringLiteral("ALTER TABLE %1 DROP %2").arg(table, column));
            Removed << table + u'.' + column;
        }
    }

    /// Turns the empty text blobs of the schema's tables into NULL, which the program reads as
    /// empty and now stores for an empty text: a list read opens no blob for a row without a
    /// remark. Table and column names come from the schema's statements.
    void emptyTextsToNull(const QStringList &statements)
    {
        static const QRegularExpression textBlob(
            QStringLiteral("\\sBLOB\\s+SUB_TYPE\\s+(TEXT|1)\\b"), QRegularExpression::CaseInsensitiveOption);
        for (const QString &statement : statements) {
            const auto m = createTable().match(statement);
            if (!m.hasMatch())
                continue;
            for (const auto &[column, definition] : ColumnDefinitions(statement))
                if (textBlob.match(definition).hasMatch())
                    run(QStringLiteral("UPDATE %1 SET \"%2\" = NULL WHERE OCTET_LENGTH(\"%2\") = 0")
                            .arg(m.captured(1).toUpper(), column));
        }
    }

    TFbDatabase &FDb;
    bool FApply;
};

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

/// A moment of the engine's clock as a person reads it; the text as it came when it is no time.
QString germanTime(const QString &timestamp)
{
    const QDateTime t = QDateTime::fromString(timestamp.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : timestamp;
}

/// Gives a database of an earlier build the keys it lacks. First its names are made fit for
/// them: an empty name (all blanks) becomes NULL, a column derived from a name gets its value,
/// and the installation's own branch gets its row (its learners, trainings and accounts name it).
/// A name of a row that is not there is cleared, in the transaction that records it in
/// ClearedNamesTable as "TABLE.COLUMN von OID: name". An index that served a name's lookups is
/// handed over to its key. Gives the keys' names.
QStringList upgradeReferences(TFbDatabase &db, const QStringList &statements, bool apply)
{
    const QString context = QStringLiteral("UpgradeSchemaDatabase");
    const QSet<QString> existing = [&] {
        const QStringList names = FbFirstColumn(db,
            QStringLiteral("select RDB$CONSTRAINT_NAME from RDB$RELATION_CONSTRAINTS "
                           "where RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'"));
        return QSet<QString>(names.cbegin(), names.cend());
    }();
    QList<TSchemaReference> missing;
    for (const TSchemaReference &r : referencesOf(statements))
        if (!existing.contains(r.Constraint))
            missing << r;
    QStringList keys;
    for (const TSchemaReference &r : std::as_const(missing))
        keys << r.Constraint;
    if (missing.isEmpty() || !apply)
        return keys;
    const auto names = [&](const QString &master) {
        return std::any_of(
            missing.cbegin(), missing.cend(), [&](const TSchemaReference &r) { return r.Master == master; });
    };
    if (names(QStringLiteral("FAHRSCHULE")))
        execute(db,
            QStringLiteral("INSERT INTO FAHRSCHULE (OID, NAME) SELECT i.FAHRSCHULE_OID, i.FAHRSCHULE_NAME "
                           "FROM INSTALLATION i WHERE NOT EXISTS (SELECT 1 FROM FAHRSCHULE f "
                           "WHERE f.OID = i.FAHRSCHULE_OID)"),
            context);
    // empty names, then the derived ones: the tables' triggers write them as a row is updated
    QSet<QString> prepared;
    for (const TSchemaReference &r : std::as_const(missing)) {
        if (prepared.contains(r.Table))
            continue;
        prepared.insert(r.Table);
        for (const QString &statement : statements) {
            const auto m = createTable().match(statement);
            if (!m.hasMatch() || m.captured(1).toUpper() != r.Table)
                continue;
            for (const auto &column : ColumnDefinitions(statement)) {
                const QString &name = column.first;
                if (name == QLatin1String("OID") || !name.endsWith(QLatin1String("_OID")))
                    continue;
                if (const TDerivedName *d = derivedName(r.Table, name))
                    execute(db,
                        QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %3 IS NOT NULL")
                            .arg(r.Table, name, QLatin1String(d->Source)),
                        context);
                else
                    execute(db, QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %2 = ''").arg(r.Table, name),
                        context);
            }
        }
    }
    for (const TSchemaReference &r : std::as_const(missing)) {
        const TDerivedName *d = derivedName(r.Table, r.Column);
        const QString source = d ? QString::fromLatin1(d->Source) : r.Column;
        const QString dangling
            = QStringLiteral("%1 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM %2 m WHERE m.OID = %3.%1)")
                  .arg(r.Column, r.Master, r.Table);
        executeTogether(db,
            { QStringLiteral("INSERT INTO %1 (NAME) SELECT '%2.%3 von ' || trim(OID) || ': ' || trim(%4) "
                             "FROM %2 WHERE %5")
                    .arg(QLatin1String(ClearedNamesTable), r.Table, source, r.Column, dangling),
                QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %3").arg(r.Table, source, dangling) },
            context);
        // an index of the name's lookups becomes the key's
        if (!FbFirstColumn(db,
                QStringLiteral(
                    "SELECT i.RDB$INDEX_NAME FROM RDB$INDICES i WHERE i.RDB$INDEX_NAME = '%1' AND NOT EXISTS "
                    "(SELECT 1 FROM RDB$RELATION_CONSTRAINTS c WHERE c.RDB$INDEX_NAME = i.RDB$INDEX_NAME)")
                    .arg(r.Index))
                 .isEmpty())
            execute(db, QStringLiteral("DROP INDEX %1").arg(r.Index), context);
        for (const QString &statement : statements) {
            const auto m = addForeignKey().match(statement);
            if (m.hasMatch() && m.captured(2).toUpper() == r.Constraint)
                execute(db, statement, context);
        }
    }
    return keys;
}

} // namespace

QStringList SplitSqlScript(const QString &script)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    for (const QString &line : script.split(u'\n')) {
        const QString trimmed = line.trimmed();
        // "SET TERM ^ ;" between statements changes the terminator
        if (current.trimmed().isEmpty() && trimmed.toUpper().startsWith(QStringLiteral("SET TERM"))) {
            const QStringList parts = trimmed.split(blanks);
            if (parts.size() >= 3)
                terminator = parts.at(2);
            current.clear();
            continue;
        }
        current += line + u'\n';
        if (trimmed.endsWith(terminator)) {
            QString statement = current.trimmed();
            statement.chop(terminator.size());
            statement = stripComments(statement);
            if (!statement.isEmpty())
                statements << statement;
            current.clear();
        }
    }
    const QString rest = stripComments(current);
    if (!rest.isEmpty())
        statements << rest;
    return statements;
}

QStringList SchemaStatements()
{
    QStringList statements;
    for (const QString &path : scriptFiles()) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(
                QStringLiteral("Das Datenbankschema \"%1\" kann nicht gelesen werden.").arg(path));
        statements << SplitSqlScript(QString::fromUtf8(f.readAll()));
    }
    const QStringList tables = tablesOf(statements);
    const QList<TSchemaReference> references = referencesOf(statements);
    for (const QString &statement : QStringList(statements)) {
        const auto m = createTable().match(statement);
        if (m.hasMatch()) {
            statements << rowVersionStatements(statement, m.captured(1).toUpper());
            statements << nameStatements(statement, m.captured(1).toUpper(), references);
        }
    }
    const QHash<QString, QString> lists = counterLists(tables);
    for (const QString &table : tables)
        statements << changeCounterStatements(table, lists.value(table));
    statements << commitCounterStatements(tables);
    return statements;
}

QList<QPair<QString, QString>> ColumnDefinitions(const QString &createTable)
{
    static const QStringList notColumns = { QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"),
        QStringLiteral("UNIQUE"), QStringLiteral("FOREIGN"), QStringLiteral("CHECK") };
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const qsizetype open = createTable.indexOf(u'(');
    const qsizetype close = createTable.lastIndexOf(u')');
    QList<QPair<QString, QString>> columns;
    if (open < 0 || close <= open)
        return columns;
    // split at the commas outside parentheses: NUMERIC(18,4) is one type
    QStringList parts;
    QString current;
    int depth = 0;
    for (const QChar c : createTable.mid(open + 1, close - open - 1)) {
        if (c == u',' && depth == 0) {
            parts << current;
            current.clear();
            continue;
        }
        depth += c == u'(' ? 1 : c == u')' ? -1 : 0;
        current += c;
    }
    parts << current;
    for (const QString &part : std::as_const(parts)) {
        const QString definition = part.simplified();
        QString name = definition.section(blanks, 0, 0);
        // a quoted name ("START") is stored as written, an unquoted one in capitals
        name = name.startsWith(u'"') ? name.mid(1, name.size() - 2) : name.toUpper();
        if (!name.isEmpty() && !notColumns.contains(name))
            columns.append({ name, definition });
    }
    return columns;
}

int ReadSchemaVersion(TFbDatabase &db)
{
    if (rows(db,
            QStringLiteral(
                "select RDB$RELATION_NAME, '' from RDB$RELATIONS where RDB$RELATION_NAME = 'DBEXTRA'"))
            .isEmpty())
        return 0;
    TFbTransaction transaction(db);
    TFbQuery query(db, transaction);
    query.SetSQLText(QString::fromLatin1(SchemaVersionQuery));
    query.Open();
    return query.Eof() || query.FieldIsNull(0) ? 0 : static_cast<int>(query.FieldAsInteger(0));
}

QStringList OtherAttachments(TFbDatabase &db)
{
    TFbTransaction transaction(db);
    TFbQuery query(db, transaction);
    query.SetSQLText(QStringLiteral(
        "select trim(MON$REMOTE_HOST) as HOST, trim(MON$REMOTE_ADDRESS) as ADDRESS, "
        "trim(MON$REMOTE_OS_USER) as OS_USER, trim(MON$REMOTE_PROCESS) as PROCESS, MON$REMOTE_PID as PID, "
        "trim(MON$USER) as DB_USER, cast(MON$TIMESTAMP as varchar(30)) as SINCE "
        "from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION and MON$SYSTEM_FLAG = 0 "
        "order by MON$TIMESTAMP"));
    QStringList attachments;
    for (query.Open(); !query.Eof(); query.Next()) {
        const QString host = query.FieldAsString(u"HOST"_s);
        const QString address = query.FieldAsString(u"ADDRESS"_s);
        QString where;
        if (host.isEmpty() && address.isEmpty())
            where = u"ohne Netzwerk auf dem Rechner der Datenbank"_s;
        else
            where = u"Rechner %1"_s.arg(host.isEmpty() ? address : u"%1 (%2)"_s.arg(host, address));
        QStringList details;
        if (const QString user = query.FieldAsString(u"OS_USER"_s); !user.isEmpty())
            details << u"Benutzer %1"_s.arg(user);
        if (const QString process = query.FieldAsString(u"PROCESS"_s); !process.isEmpty())
            details << u"Programm %1 (Prozess %2)"_s.arg(QFileInfo(process).fileName())
                           .arg(query.FieldAsInteger(u"PID"_s));
        details << u"Datenbankbenutzer %1"_s.arg(query.FieldAsString(u"DB_USER"_s));
        details << u"seit %1"_s.arg(germanTime(query.FieldAsString(u"SINCE"_s)));
        attachments << u"%1: %2"_s.arg(where, details.join(u", "_s));
    }
    return attachments;
}

QStringList SchemaDifferences(TFbDatabase &db)
{
    TSchemaUpgrade dryRun(db, false);
    dryRun.Run(SchemaStatements());
    return dryRun.Added + dryRun.Removed;
}

QStringList SchemaMissing(TFbDatabase &db)
{
    TSchemaUpgrade dryRun(db, false);
    dryRun.Run(SchemaStatements());
    return dryRun.Missing;
}

namespace {

QString stillInUseText(const QString &name, int version, const QStringList &others)
{
    const int from = SchemaUpgradeUnfinished(version) ? version - UpgradingVersionBase : version;
    QString text
        = u"Die Datenbank \"%1\" muss für diese Version von Lenzora ergänzt werden (Datenbankversion %2 "
          "auf %3), wird aber noch verwendet"_s.arg(name)
              .arg(from)
              .arg(SchemaVersion);
    text += others.isEmpty() ? u"."_s : u":\n- "_s + others.join(u"\n- "_s);
    return text
        + u"\nBitte beenden Sie Lenzora an allen Arbeitsplätzen und rufen Sie die Einrichtung dann noch "
          "einmal auf; die Datenbank bleibt bis dahin unverändert."_s;
}

QString heldByAnotherText(const QString &name)
{
    return u"Die Datenbank \"%1\" ist für einen einzelnen Benutzer heruntergefahren, und ein anderes "
           "Programm hält diesen Platz (ein Arbeitsplatz einer früheren Version von Lenzora oder ein "
           "Werkzeug des Administrators). Bitte beenden Sie es und rufen Sie die Einrichtung dann noch "
           "einmal auf; die Datenbank bleibt unverändert."_s.arg(name);
}

QString adminShutdownText(const QString &name, TFbShutdownMode mode)
{
    return u"Die Datenbank \"%1\" ist vom Administrator des Datenbankservers heruntergefahren (%2) und "
           "bleibt so; die Einrichtung ändert daran nichts. Ist die Wartung beendet, gibt er sie mit "
           "\"gfix -online\" wieder frei; rufen Sie die Einrichtung dann noch einmal auf."_s.arg(name,
               mode == TFbShutdownMode::Full ? u"ganz, für jeden"_s : u"nur für Administratoren geöffnet"_s);
}

// For tests only: with LENZORA_TEST_UPGRADE_HALT naming a folder, the upgrade stops at each moment
// named below, makes a file of the moment's name there and goes on once the test has removed it
// (after a minute at most), so that a test can act in that moment.
void haltForTest(const QString &moment)
{
    static const QString folder = qEnvironmentVariable("LENZORA_TEST_UPGRADE_HALT");
    if (folder.isEmpty())
        return;
    const QString file = QDir(folder).filePath(moment);
    if (QFile mark(file); !mark.open(QIODevice::WriteOnly))
        return;
    QElapsedTimer clock;
    clock.start();
    while (QFile::exists(file) && clock.elapsed() < 60000)
        QThread::msleep(20);
}

/// The set-up's first look at the database, as it is found. On a server a database shut down by an
/// administrator (multi-user or full shutdown) is refused with nothing changed; one shut down for a
/// single user is the upgrade's, whose place a workstation that finds it shut down lets go at once.
void lookAt(TFbDatabase &db, const TFbConnectParams &params, const QString &name, const QString &context)
{
    TFbConnectParams look = params;
    look.AttachMode = TFbAttachMode::Maintenance;
    if (!FbServiceTarget(params.DatabaseName).Remote) {
        db.Connect(look);
        return;
    }
    const auto refuseAdminShutdown = [&](TFbShutdownMode mode) {
        if (mode == TFbShutdownMode::Multi || mode == TFbShutdownMode::Full)
            throw ESchemaUpgradeRefused(adminShutdownText(name, mode), context);
    };
    // the header tells the mode also while another attachment holds the single user's place
    refuseAdminShutdown(FbHeaderShutdownMode(params));
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        try {
            db.Connect(look);
            break;
        } catch (const EDatabaseShutDown &e) {
            if (e.Kind() != EDatabaseShutDown::TKind::Refused)
                throw;
            if (clock.elapsed() >= std::chrono::milliseconds(OnlinePatience).count()) {
                refuseAdminShutdown(FbHeaderShutdownMode(params));
                throw ESchemaUpgradeRefused(heldByAnotherText(name), context);
            }
        }
        QThread::msleep(200);
    }
    refuseAdminShutdown(FbShutdownMode(db));
}

/// The upgrade of a database on a server that the account may not shut down.
QString shutdownNotPermittedText(const QString &name, const QString &user)
{
    return u"Die Datenbank \"%1\" muss für diese Version von Lenzora ergänzt werden; dafür fährt die "
           "Einrichtung sie für andere Arbeitsplätze herunter. Der Datenbankserver hat das abgewiesen: "
           "Dem Datenbankkonto %2 fehlt das Recht, die Datenbank herunterzufahren; es haben nur SYSDBA "
           "und der Eigentümer der Datenbank. Bitte tragen Sie eines dieser Konten in die Einstellungen "
           "ein und rufen Sie die Einrichtung dann noch einmal auf; die Datenbank bleibt unverändert."_s.arg(
               name, user.isEmpty() ? u"der Einstellungen"_s : u"\"%1\""_s.arg(user));
}

QString stillShutDownText(const QString &reason)
{
    return u"Die Datenbank konnte nicht wieder für alle Arbeitsplätze freigegeben werden: %1\nSie bleibt "
           "für andere Arbeitsplätze gesperrt, bis die Einrichtung sie freigibt: Rufen Sie sie noch einmal "
           "auf, sobald die Ursache behoben ist."_s.arg(reason);
}

/// A database on a server that db holds alone (shut down for a single user, db its one attachment):
/// at the hold's end db lets go and the database goes online again, also after a failure; notes
/// says when it stays shut down.
class TSingleUserHold
{
public:
    TSingleUserHold(TFbDatabase &db, const TFbConnectParams &params, TSchemaUpgradeNotes &notes)
        : FDb(db)
        , FParams(params)
        , FNotes(notes)
    {
    }
    ~TSingleUserHold() { Release(); }
    TSingleUserHold(const TSingleUserHold &) = delete;
    TSingleUserHold &operator=(const TSingleUserHold &) = delete;

    /// Lets go and brings the database online; raises nothing.
    void Release()
    {
        if (std::exchange(FReleased, true))
            return;
        // the engine takes no attach while this one holds the single user's place, also not the
        // one that brings the database online
        try {
            FDb.Disconnect();
        } catch (const Exception &e) {
            LogError(u"UpgradeSchemaDatabase: %1"_s.arg(e.Message()));
        }
        haltForTest(u"vor-der-freigabe"_s);
        // a server found silent a moment ago is not connected to again within its bound: the
        // database stays shut down, and the next call of the set-up opens it
        if (const int silent = TFbSilenceWatch::Instance().FoundSilent(FParams.DatabaseName)) {
            FNotes.StillShutDown = stillShutDownText(
                u"Der Datenbankserver hat %1 Sekunden lang nicht geantwortet (Netzwerk unterbrochen oder "
                "Server angehalten)."_s.arg(silent));
            return;
        }
        try {
            FbBringOnline(FParams);
        } catch (const EDatabaseShutDown &e) {
            // the server's answer: the database stays shut down
            LogError(u"UpgradeSchemaDatabase: %1"_s.arg(e.Message()));
            FNotes.StillShutDown = stillShutDownText(e.Kind() == EDatabaseShutDown::TKind::Refused
                    ? u"Ein anderes Programm hat sich in diesem Moment als einzelner Benutzer angemeldet und "
                      "hält die Datenbank (ein Arbeitsplatz einer früheren Version von Lenzora oder ein "
                      "Werkzeug des Administrators)."_s
                    : e.Message());
        } catch (const Exception &e) {
            // no answer of the engine on the mode seen: a server that fell silent may still carry the
            // request out
            LogError(u"UpgradeSchemaDatabase: %1"_s.arg(e.Message()));
            FNotes.StillShutDown
                = u"Ob die Datenbank wieder für alle Arbeitsplätze freigegeben ist, ist nicht sicher: Die "
                  "Anfrage, sie freizugeben, ist fehlgeschlagen: %1\nBlieb sie ohne Antwort, kann der "
                  "Datenbankserver sie noch ausführen. Rufen Sie die Einrichtung noch einmal auf, sobald die "
                  "Ursache behoben ist; sie gibt die Datenbank dann frei."_s.arg(e.Message());
        }
    }

private:
    TFbDatabase &FDb;
    TFbConnectParams FParams;
    TSchemaUpgradeNotes &FNotes;
    bool FReleased = false;
};

/// After a shutdown whose answer did not come: true when the database's header shows the shutdown
/// carried out and the database was brought online again. A header that shows the database online
/// proves nothing: a server that paused may still hold the request and carry it out afterwards;
/// only an answer on the connection that asked would tell. So that is not sure, as when the server
/// cannot be asked.
bool settleLostShutdown(const TFbConnectParams &params)
{
    try {
        if (FbHeaderShutdownMode(params) != TFbShutdownMode::Single)
            return false;
        FbBringOnline(params);
        return true;
    } catch (const Exception &e) {
        LogError(u"UpgradeSchemaDatabase: %1"_s.arg(e.Message()));
        return false;
    }
}

/// How far an upgrade came: what a failure leaves of the database.
enum class TUpgradeStage {
    Untouched, ///< nothing written yet
    Marking, ///< the mark of an unfinished upgrade is being written
    Marked, ///< marked as being upgraded: partly upgraded until the last step
    Finishing, ///< the last step, which writes the version, is being written
};

/// What a failure at stage leaves of the database, and what to do; lost: the connection broke,
/// so that the step's commit may or may not have taken place.
QString leftText(TUpgradeStage stage, bool lost)
{
    const QString partly
        = u"Die Datenbank ist erst zum Teil ergänzt: Bis sie ergänzt ist, öffnet keine Version "
          "von Lenzora sie. Rufen Sie die Einrichtung noch einmal auf, wenn die Ursache behoben "
          "ist: Sie setzt die Ergänzung fort."_s;
    switch (stage) {
    case TUpgradeStage::Untouched:
        break;
    case TUpgradeStage::Marking:
        if (lost)
            return u"Ob die Ergänzung schon begonnen hat, ist nicht sicher: Rufen Sie die Einrichtung noch "
                   "einmal auf, wenn die Ursache behoben ist; sie setzt die Ergänzung dann fort."_s;
        break;
    case TUpgradeStage::Marked:
        return partly;
    case TUpgradeStage::Finishing:
        if (lost)
            return u"Ob der letzte Schritt der Ergänzung gespeichert wurde, ist nicht sicher: Rufen Sie die "
                   "Einrichtung noch einmal auf, wenn die Ursache behoben ist; sie schließt die Ergänzung "
                   "ab, falls ihr noch etwas fehlt."_s;
        return partly;
    }
    return u"Die Datenbank bleibt unverändert."_s;
}

bool hasTable(TFbDatabase &db, const QString &table)
{
    TFbTransaction transaction(db);
    TFbQuery query(db, transaction);
    query.SetSQLText(u"select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :NAME"_s);
    query.ParamAsString(u"NAME"_s, table);
    query.Open();
    return !query.Eof();
}

/// UpgradeSchemaDatabase; stage follows its steps.
QStringList upgrade(
    const TFbConnectParams &params, QStringList *cleared, TSchemaUpgradeNotes &told, TUpgradeStage &stage)
{
    const QString context = u"UpgradeSchemaDatabase"_s;
    const QString name = native(params.DatabaseName);
    const bool remote = FbServiceTarget(params.DatabaseName).Remote;
    TFbDatabase db;
    lookAt(db, params, name, context);
    // shut down for a single user and this the one attachment: held already, by an upgrade that
    // ended before it let go (killed, or a server that fell silent)
    std::optional<TSingleUserHold> hold;
    if (remote && FbShutdownMode(db) == TFbShutdownMode::Single)
        hold.emplace(db, params, told);
    const bool foundHeld = hold.has_value();
    // the end of a run that went through: the database online again, and told so when it was
    // found held
    const auto letGo = [&] {
        if (hold)
            hold->Release();
        told.BroughtOnline = foundHeld && told.StillShutDown.isEmpty();
        // the run went through: a failure to let go changes nothing of it
        try {
            db.Disconnect();
        } catch (const Exception &e) {
            LogError(u"%1: %2"_s.arg(context, e.Message()));
        }
    };
    const int version = ReadSchemaVersion(db);
    const bool unfinished = SchemaUpgradeUnfinished(version);
    const int target = unfinished ? version - UpgradingVersionBase : version;
    if (target > SchemaVersion)
        throw ESchemaUpgradeRefused(
            u"Die Datenbank \"%1\" stammt von einer neueren Version von Lenzora (Datenbankversion %2, diese "
            "Version kennt höchstens %3). Bitte aktualisieren Sie Lenzora; die Datenbank bleibt unverändert."_s
                .arg(name)
                .arg(target)
                .arg(SchemaVersion),
            context);
    if (version <= 0)
        throw ESchemaUpgradeRefused(
            u"Die Datenbank \"%1\" hat keine Versionsangabe (Tabelle DBEXTRA): Sie ist "
            "keine Datenbank von Lenzora oder beschädigt und bleibt unverändert."_s.arg(name),
            context);
    const QStringList statements = SchemaStatements();
    // the record of cleared names is dropped once they were shown: a kill inside that drop leaves
    // a table that must not be read
    FbDropTablesCutOff(db, { QLatin1String(ClearedNamesTable) });
    if (!unfinished) {
        TSchemaUpgrade dryRun(db, false);
        dryRun.Run(statements);
        if (version == SchemaVersion && dryRun.Added.isEmpty() && dryRun.Removed.isEmpty()) {
            // the names an upgrade cleared and nobody was shown yet (the set-up ended before)
            if (cleared && hasTable(db, QLatin1String(ClearedNamesTable)))
                *cleared = FbFirstColumn(
                    db, u"SELECT NAME FROM %1 ORDER BY NAME"_s.arg(QLatin1String(ClearedNamesTable)));
            letGo();
            return {};
        }
    }
    if (!hold) {
        // A workstation that still works on the database would meet tables and triggers changed
        // under it, and one of an earlier build would write its own triggers' counters.
        if (const QStringList others = OtherAttachments(db); !others.isEmpty())
            throw ESchemaUpgradeRefused(stillInUseText(name, version, others), context);
        if (remote) {
            // the attach that shuts the database down stays its one attachment
            db.Disconnect();
            haltForTest(u"vor-dem-herunterfahren"_s);
            try {
                FbAttachAlone(db, params);
            } catch (const EDatabaseShutDown &e) {
                if (e.Kind() == EDatabaseShutDown::TKind::NotPermitted)
                    throw ESchemaUpgradeRefused(shutdownNotPermittedText(name, params.UserName), context);
                // attached since the look above: named if it is still there
                QStringList others;
                try {
                    TFbConnectParams look = params;
                    look.AttachMode = TFbAttachMode::Maintenance;
                    db.Connect(look);
                    others = OtherAttachments(db);
                    db.Disconnect();
                } catch (const Exception &failure) {
                    LogError(u"%1: %2"_s.arg(context, failure.Message()));
                }
                if (e.Kind() == EDatabaseShutDown::TKind::SameMode)
                    throw ESchemaUpgradeRefused(e.Message(), context);
                throw ESchemaUpgradeRefused(stillInUseText(name, version, others), context);
            } catch (const Exception &e) {
                // the answer did not come: whether the shutdown took place is read back
                haltForTest(u"nach-verlorener-antwort"_s);
                if (settleLostShutdown(params))
                    throw EDatabaseError(
                        e.Message() + u"\nSie ist für alle Arbeitsplätze freigegeben."_s, context);
                told.StillShutDown
                    = u"Ob die Datenbank für andere Arbeitsplätze gesperrt ist, ist nicht sicher: Der "
                      "Datenbankserver hat die Anfrage, sie für die Aktualisierung herunterzufahren, nicht "
                      "beantwortet und kann sie noch ausführen. Rufen Sie die Einrichtung noch einmal auf, "
                      "sobald der Datenbankserver wieder antwortet; sie gibt die Datenbank dann frei."_s;
                throw;
            }
            hold.emplace(db, params, told);
            haltForTest(u"gehalten"_s);
        }
    }
    // From here no build opens the database until the last step.
    if (!unfinished) {
        stage = TUpgradeStage::Marking;
        execute(db,
            u"UPDATE DBEXTRA SET DB_TABELLEN_VERSION = %1"_s.arg(UpgradingVersionBase + SchemaVersion),
            context);
    }
    stage = TUpgradeStage::Marked;
    // a run killed while it created a table leaves the next table's number unusable
    FbSkipTableNumbersLeftOver(db);
    if (!hasTable(db, QLatin1String(ClearedNamesTable)))
        execute(db, u"CREATE TABLE %1 (NAME VARCHAR(400))"_s.arg(QLatin1String(ClearedNamesTable)), context);
    TSchemaUpgrade upgrade(db, true);
    upgrade.Run(statements);
    haltForTest(u"mitten-in-der-ergaenzung"_s);
    // No save runs while the upgrade holds the database: every lock row of planned days is one
    // that earlier builds, which never removed them, left behind.
    execute(db, u"DELETE FROM PLANUNGSSPERRE"_s, context);
    const QStringList names
        = FbFirstColumn(db, u"SELECT NAME FROM %1 ORDER BY NAME"_s.arg(QLatin1String(ClearedNamesTable)));
    // the last step: a database that an upgrade left half done is upgraded again; names cleared
    // stay recorded until they were shown (ForgetClearedNames)
    QStringList last { u"UPDATE DBEXTRA SET DB_TABELLEN_VERSION = %1"_s.arg(SchemaVersion) };
    if (names.isEmpty()) {
        db.FreePreparedStatements();
        last.prepend(u"DROP TABLE %1"_s.arg(QLatin1String(ClearedNamesTable)));
    }
    stage = TUpgradeStage::Finishing;
    executeTogether(db, last, context);
    letGo();
    if (cleared)
        *cleared = names;
    return upgrade.Added;
}

} // namespace

QStringList UpgradeSchemaDatabase(
    const TFbConnectParams &params, QStringList *cleared, TSchemaUpgradeNotes *notes)
{
    TSchemaUpgradeNotes ignored;
    TSchemaUpgradeNotes &told = notes ? *notes : ignored;
    told = {};
    TUpgradeStage stage = TUpgradeStage::Untouched;
    try {
        return upgrade(params, cleared, told, stage);
    } catch (const ESchemaUpgradeRefused &) {
        throw;
    } catch (const Exception &e) {
        told.Left = leftText(stage, dynamic_cast<const EDatabaseConnectionLost *>(&e) != nullptr);
        throw;
    }
}

void ForgetClearedNames(const TFbConnectParams &params)
{
    TFbDatabase db;
    db.Connect(params);
    if (hasTable(db, QLatin1String(ClearedNamesTable))) {
        db.FreePreparedStatements();
        execute(db, u"DROP TABLE %1"_s.arg(QLatin1String(ClearedNamesTable)), u"ForgetClearedNames"_s);
    }
    db.Disconnect();
}

QList<TSchemaReference> SchemaReferences()
{
    QList<TSchemaReference> references = referencesOf(SchemaStatements());
    for (TSchemaReference &r : references) {
        r.NamedBy = r.Column;
        if (const TDerivedName *d = derivedName(r.Table, r.Column)) {
            r.NamedBy = QString::fromLatin1(d->Source);
            r.NotARowPrefix = d->NotARowPrefix ? QString::fromLatin1(d->NotARowPrefix) : QString();
            r.ByKind = d->KindCondition != nullptr;
        }
    }
    return references;
}

QString SchemaDigest()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &s : SchemaStatements())
        hash.addData(s.toUtf8() + '\0');
    return QString::fromLatin1(hash.result().toHex().left(16));
}

namespace {

void createAndApply(const TFbConnectParams &params, const QStringList &statements,
    const std::function<void(const TFbConnectParams &)> &complete)
{
    TFbDatabase::CreateDatabase(params);
    TFbDatabase db;
    db.Connect(params);
    for (const QString &statement : statements)
        execute(db, statement, u"CreateSchemaDatabase"_s);
    execute(db, u"INSERT INTO DBEXTRA (DB_TABELLEN_VERSION) VALUES (%1)"_s.arg(SchemaVersion),
        u"CreateSchemaDatabase"_s);
    db.Disconnect();
    if (complete)
        complete(params);
}

} // namespace

void CreateSchemaDatabase(
    const TFbConnectParams &params, const std::function<void(const TFbConnectParams &building)> &complete)
{
    const QStringList statements = SchemaStatements();
    // a server's database is the server's to remove
    if (FbServiceTarget(params.DatabaseName).Remote) {
        createAndApply(params, statements, complete);
        return;
    }
    if (QFileInfo::exists(params.DatabaseName))
        throw EDatabaseError(
            u"Die Datenbank \"%1\" gibt es schon; sie bleibt unverändert."_s.arg(native(params.DatabaseName)),
            u"CreateSchemaDatabase"_s);
    // Made under a name of its own, the file takes the database's name only when it is whole: a
    // creation that fails (a full disk) or is cut off leaves no half-made database under that name,
    // and the next creation removes what it left.
    TFbConnectParams building = params;
    building.DatabaseName = params.DatabaseName + QLatin1String(CreatingSuffix);
    QFile::remove(building.DatabaseName);
    // set up before the create, which leaves a file behind when it fails half-way
    auto removeBuilding = qScopeGuard([&] { QFile::remove(building.DatabaseName); });
    createAndApply(building, statements, complete);
    if (!QFile::rename(building.DatabaseName, params.DatabaseName))
        throw EDatabaseError(
            u"Die neue Datenbank kann nicht unter ihrem Namen \"%1\" abgelegt werden (Ordner "
            "und Zugriffsrechte prüfen)."_s.arg(native(params.DatabaseName)),
            u"CreateSchemaDatabase"_s);
    removeBuilding.dismiss();
}
