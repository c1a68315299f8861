#include "Database/u_Schema.h"

#include "Platform/Rtl/Exception.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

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

QStringList changeCounterStatements(const QString &table)
{
    return {
        QStringLiteral("CREATE SEQUENCE VER_%1").arg(table),
        QStringLiteral(
            "CREATE TRIGGER TV_%1 FOR %1 ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 32000 AS\n"
            "DECLARE VARIABLE V BIGINT;\nBEGIN\n  V = GEN_ID(VER_%1, 1);\nEND")
            .arg(table),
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
    return result << changeCounterStatements(table);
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
    for (const QString &table : tablesOf(statements))
        statements << changeCounterStatements(table);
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

QStringList UpgradeSchemaDatabase(const TFbConnectParams &params)
{
    QStringList added;
    TFbDatabase db;
    db.Connect(params);
    const auto execute = [&db](const QString &sql) {
        TFbTransaction transaction(db);
        try {
            transaction.ExecuteImmediate(sql);
        } catch (const Exception &e) {
            throw EDatabaseError(e.Message(), QStringLiteral("UpgradeSchemaDatabase"));
        }
        transaction.Commit();
    };
    const QStringList statements = SchemaStatements();
    for (const QString &statement : statements) {
        const auto m = createTable().match(statement);
        if (!m.hasMatch())
            continue;
        const QString table = m.captured(1).toUpper();
        const QSet<QString> existing = columnsOf(db, table);
        if (existing.isEmpty()) {
            for (const QString &sql : tableStatements(statements, table))
                execute(sql);
            added << table;
            continue;
        }
        for (const auto &[column, definition] : ColumnDefinitions(statement)) {
            if (existing.contains(column))
                continue;
            execute(QStringLiteral("ALTER TABLE %1 ADD %2").arg(table, definition));
            added << table + u'.' + column;
        }
    }
    db.Disconnect();
    return added;
}

QString SchemaDigest()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &s : SchemaStatements())
        hash.addData(s.toUtf8() + '\0');
    return QString::fromLatin1(hash.result().toHex().left(16));
}

void CreateSchemaDatabase(const TFbConnectParams &params)
{
    const QStringList statements = SchemaStatements();
    TFbDatabase::CreateDatabase(params);
    // a database that could not be set up completely is removed again (a server's is not ours)
    auto removeDatabase = qScopeGuard([&] {
        if (!params.DatabaseName.contains(u':'))
            QFile::remove(params.DatabaseName);
    });
    {
        TFbDatabase db;
        db.Connect(params);
        for (const QString &statement : statements) {
            TFbTransaction transaction(db);
            try {
                transaction.ExecuteImmediate(statement);
            } catch (const Exception &e) {
                throw EDatabaseError(e.Message() + QStringLiteral("\n\n") + statement.left(200),
                    QStringLiteral("CreateSchemaDatabase"));
            }
            transaction.Commit();
        }
        db.Disconnect();
    }
    removeDatabase.dismiss();
}
