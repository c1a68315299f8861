#include "Database/u_Schema.h"

#include "Platform/Rtl/Exception.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>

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

QStringList tablesOf(const QStringList &statements)
{
    static const QRegularExpression createTable(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+([A-Za-z0-9_$]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    for (const QString &s : statements) {
        const auto m = createTable.match(s);
        if (m.hasMatch())
            tables << m.captured(1).toUpper();
    }
    return tables;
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
