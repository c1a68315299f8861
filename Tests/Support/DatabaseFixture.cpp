/*
 * Gives each database test a private copy of a prepared file and the means to change, query, lock
 * down or cut off that copy. One template is built per schema digest; SetUp copies it and connects
 * the program's persistence manager to the copy. Exec and Scalar work beside that connection
 * through short-lived ones of their own, so the program sees their changes only once committed.
 * Whatever changes the current database goes through SwitchDatabase, because FDatabaseName must
 * name the same file for the program and the helpers.
 */
#include "DatabaseFixture.h"

#include "Database/u_Schema.h"
#include "Models/u_RegisterVisitors.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Rtl/Currency.h"
#include "Platform/Rtl/Exception.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <firebird/Interface.h>
#include <utility>

namespace {
TFbConnectParams paramsFor(const QString &path)
{
    return { path, QStringLiteral("SYSDBA"), QStringLiteral("masterkey") };
}

} // namespace

// Attaching with isc_dpb_force_write stores the setting in the database file itself, so it
// outlasts the detach and goes along with file copies. The status wrapper throws on an error, so
// each call runs only after the one before it succeeded.
void SetForcedWrites(const QString &path, bool on)
{
    using namespace Firebird;
    IMaster *master = fb_get_master_interface();
    ThrowStatusWrapper status(master->getStatus());
    IXpbBuilder *dpb = master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
    dpb->insertInt(&status, isc_dpb_force_write, on ? 1 : 0);
    const QByteArray name = path.toUtf8();
    IProvider *provider = master->getDispatcher();
    IAttachment *attachment = provider->attachDatabase(
        &status, name.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
    attachment->detach(&status);
    dpb->dispose();
    provider->release();
    status.dispose();
}

QString TemplateDatabase()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    const QString folder = QStringLiteral(LENZORA_BINARY_DIR "/test-template");
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/Daten-%1-async.fdb").arg(SchemaDigest());
    QLockFile lock(target + QStringLiteral(".lock"));
    // Zero turns off the age limit, so a long build doesn't lose its lock to a waiting process.
    lock.setStaleLockTime(0);
    if (!lock.lock())
        throw std::runtime_error("template database lock failed");
    // Tested only under the lock: a process that waited finds the finished file and skips the
    // build. Building under the .tmp name keeps a broken-off build from passing as a template; the
    // next attempt removes it.
    if (!QFile::exists(target)) {
        const QString building = target + QStringLiteral(".tmp");
        QFile::remove(building);
        CreateSchemaDatabase(paramsFor(building));
        // A test's database needs no durability: without forced writes a commit does not wait
        // for the disk, which is most of a database test's time on a busy machine. The
        // program's own databases keep them.
        SetForcedWrites(building, false);
        QFile::rename(building, target);
    }
    path = target;
    return path;
}

void DatabaseFixture::SetUp()
{
    RegisterAllVisitors();
    ASSERT_TRUE(FDir.isValid());
    FDatabaseName = FDir.filePath(QStringLiteral("Daten.fdb"));
    ASSERT_TRUE(QFile::copy(TemplateDatabase(), FDatabaseName));
    // QFile::copy takes over the template's permissions; the engine needs to write to the copy.
    QFile::setPermissions(FDatabaseName, QFile::ReadOwner | QFile::WriteOwner);
    gTIPerMgr().ConnectDatabase(QStringLiteral("IBX"), paramsFor(FDatabaseName));
}

QString DatabaseFixture::CreateDatabaseCopy(const QString &fileName)
{
    const QString path = FDir.filePath(fileName);
    if (!QFile::copy(TemplateDatabase(), path))
        throw std::runtime_error("database copy failed");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

void DatabaseFixture::SwitchDatabase(const QString &path)
{
    gTIPerMgr().DisconnectDatabase();
    FDatabaseName = path;
    gTIPerMgr().ConnectDatabase(QStringLiteral("IBX"), paramsFor(FDatabaseName));
}

// Forbid("T1", "insert") creates TR_T1_GESPERRT before insert. The name depends on the table
// alone, so a second Forbid of the same table fails until Allow drops the trigger. The exception
// has to be committed first, as the trigger refers to it.
void DatabaseFixture::Forbid(const QString &table, const QString &events)
{
    Exec(QStringLiteral("create or alter exception E_GESPERRT 'gesperrt'"));
    Exec(QStringLiteral("create trigger TR_%1_GESPERRT for %1 before %2 as begin exception E_GESPERRT; end")
             .arg(table, events));
    SwitchDatabase(FDatabaseName);
}

void DatabaseFixture::Allow(const QString &table)
{
    Exec(QStringLiteral("drop trigger TR_%1_GESPERRT").arg(table));
    SwitchDatabase(FDatabaseName);
}

void DatabaseFixture::TearDown()
{
    gTIPerMgr().DisconnectDatabase();
}

// Pairs values and names by position and stops at the shorter list. Null is tested first, since a
// null integer would otherwise bind as 0.
void BindParams(TFbQuery &query, const QVariantList &params)
{
    const QStringList names = query.ParamNames();
    for (qsizetype i = 0; i < params.size() && i < names.size(); ++i) {
        const QVariant &v = params.at(i);
        const QString &n = names.at(i);
        if (v.isNull())
            query.ParamIsNull(n);
        else if (v.metaType() == QMetaType::fromType<Currency>())
            query.ParamAsCurrency(n, v.value<Currency>());
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            query.ParamAsInteger(n, v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            query.ParamAsFloat(n, v.toDouble());
        else if (v.typeId() == QMetaType::Bool)
            query.ParamAsBoolean(n, v.toBool());
        else
            query.ParamAsString(n, v.toString());
    }
}

void DatabaseFixture::Exec(const QString &sql, const QVariantList &params)
{
    // a change of the schema needs the tables free that kept statements hold
    gTIPerMgr().FreePreparedStatements();
    TFbDatabase db;
    db.Connect(paramsFor(FDatabaseName));
    TFbTransaction tr(db);
    {
        TFbQuery q(db, tr);
        q.SetSQLText(sql);
        BindParams(q, params);
        q.ExecSQL();
    }
    tr.Commit();
}

QString DatabaseFixture::Scalar(const QString &sql, const QVariantList &params)
{
    TFbDatabase db;
    db.Connect(paramsFor(FDatabaseName));
    TFbTransaction tr(db);
    TFbQuery q(db, tr);
    q.SetSQLText(sql);
    BindParams(q, params);
    q.Open();
    return q.Eof() ? QString() : q.FieldAsString(0);
}

void DatabaseFixture::InsertRows(const QString &table, const QStringList &oids)
{
    // Each row commits by itself, so rows before a failing one stay.
    for (const QString &oid : oids)
        Exec(QStringLiteral("insert into %1 (OID) values (:P1)").arg(table), { oid });
}

qint64 DatabaseFixture::Count(const QString &table)
{
    return Scalar(QStringLiteral("select count(*) from ") + table).toLongLong();
}

TDatabaseOutOfReach::TDatabaseOutOfReach(const QString &databaseName)
{
    FAdmin.Connect({ databaseName, QStringLiteral("SYSDBA"), {} });
}

TDatabaseOutOfReach::~TDatabaseOutOfReach()
{
    // An exception leaving a destructor would terminate the test process.
    try {
        Restore();
    } catch (const Exception &) {
    }
}

void TDatabaseOutOfReach::run(const QString &sql)
{
    TFbTransaction tr(FAdmin);
    tr.ExecuteImmediate(sql);
    tr.Commit();
}

// The trigger comes before the delete, or a client could reconnect in between. FAdmin is already
// attached, so the trigger doesn't affect it, and CURRENT_CONNECTION spares it from the delete.
// FCut is set first, so Restore still tries to drop the trigger after a Cut that failed halfway.
void TDatabaseOutOfReach::Cut()
{
    if (std::exchange(FCut, true))
        return;
    run(QStringLiteral("create or alter exception E_AUSSER_REICHWEITE 'Server aus'"));
    run(QStringLiteral("create or alter trigger T_AUSSER_REICHWEITE active on connect as begin exception "
                       "E_AUSSER_REICHWEITE; end"));
    run(QStringLiteral(
        "delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION and MON$SYSTEM_FLAG = 0"));
}

void TDatabaseOutOfReach::Restore()
{
    if (std::exchange(FCut, false))
        run(QStringLiteral("drop trigger T_AUSSER_REICHWEITE"));
}
