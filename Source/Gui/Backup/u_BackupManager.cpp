#include "Gui/Backup/u_BackupManager.h"

#include "Platform/Persistence/FbBackupService.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/System/PrivateFiles.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QScopeGuard>
#include <algorithm>
#include <exception>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The part after the type code: "ddmmyyyy" or "ddmmyyyy_n".
QString datePart(const QString &name)
{
    const QString base = QFileInfo(name).completeBaseName();
    const qsizetype underscore = base.indexOf(u'_');
    return underscore < 0 ? QString() : base.mid(underscore + 1);
}

int number(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? v : 0;
}

struct TBackupKey
{
    int Year, Month, Day, Number;
};

TBackupKey backupKey(const QString &name)
{
    const QString part = datePart(name);
    const qsizetype underscore = part.indexOf(u'_');
    return { number(part.mid(4, 4)), number(part.mid(2, 2)), number(part.mid(0, 2)),
        underscore < 0 ? 0 : number(part.mid(underscore + 1)) };
}

QString notCreatedText(const QString &fileName)
{
    return u"Die Datensicherung ist fehlgeschlagen: die Sicherungsdatei \"%1\" konnte nicht angelegt "
           "werden."_s.arg(QDir::toNativeSeparators(fileName));
}

} // namespace

QString BackupTypeCode(int type)
{
    switch (type) {
    case 1:
        return u"BT"_s;
    case 2:
        return u"BW"_s;
    case 3:
        return u"BM"_s;
    default:
        return u"BE"_s;
    }
}

int CompareBackupFiles(const QString &name1, const QString &name2)
{
    const TBackupKey a = backupKey(name1);
    const TBackupKey b = backupKey(name2);
    if (a.Year != b.Year)
        return b.Year - a.Year;
    if (a.Month != b.Month)
        return b.Month - a.Month;
    if (a.Day != b.Day)
        return b.Day - a.Day;
    return b.Number - a.Number;
}

QStringList ListBackupFiles(const QString &folder, int type)
{
    QStringList names = QDir(folder).entryList(
        { u"%1_*.fdk"_s.arg(BackupTypeCode(type)) }, QDir::Files | QDir::Hidden, QDir::Name);
    std::stable_sort(names.begin(), names.end(),
        [](const QString &a, const QString &b) { return CompareBackupFiles(a, b) < 0; });
    return names;
}

void RemoveLeftoverBackupParts(const QString &folder, const QDateTime &before)
{
    const QFileInfoList parts
        = QDir(folder).entryInfoList({ u"*.fdk.part"_s }, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &part : parts)
        if (part.lastModified().toUTC() < before)
            QFile::remove(part.absoluteFilePath());
}

TBackupManager::TBackupManager(
    const QString &databaseName, const QString &userName, const QString &password, int responseTimeout)
    : FDatabaseName(databaseName)
    , FUserName(userName)
    , FPassword(password)
    , FResponseTimeout(responseTimeout)
{
}

void TBackupManager::progress(int kind, int index, const QString &text)
{
    if (OnProgress)
        OnProgress(*this, kind, index, text);
}

bool TBackupManager::Backup(const QString &fileName, bool ignoreLimbo)
{
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || info.fileName().isEmpty()) {
        ShowMessageDlg(u"Kein gültiger Backup-Dateiname!"_s, mtError, mbOK);
        return false;
    }
    if (!info.absoluteDir().exists()) {
        ShowMessageDlg(u"Kein existierendes Backup-Verzeichnis!"_s, mtError, mbOK);
        return false;
    }
    if (info.exists())
        throw Exception(u"Eine Backupdatei mit diesem Namen existiert bereits!"_s);

    // The backup is written under a name of its own and renamed when it is complete, so that no
    // half file ever carries a backup's name. The file is made here, private, before the engine
    // writes into it: the engine opens an existing file and keeps its mode.
    const QString partial = fileName + u".part"_s;
    const bool remote = FbServiceTarget(FDatabaseName).Remote;
    QFile::remove(partial);
    const auto removePartial = [&] { QFile::remove(partial); };
    // a server's account writes into it through the folder's group where it shares that group
    if (!CreatePrivateFile(partial, remote))
        throw Exception(notCreatedText(fileName));
    // Parts of backups that were killed stay behind; those last written before this backup
    // began are no backup still running (a running one writes on), and go when it ends.
    const QDateTime begun = QDateTime::currentDateTimeUtc();
    const auto removeLeftovers = qScopeGuard([&] { RemoveLeftoverBackupParts(info.absolutePath(), begun); });

    // Lines travel from the worker to this thread through queued calls in their order; the
    // last queued call ends the wait after every line was handled.
    int index = 0;
    progress(0, 0, QString());
    TFbConnectParams params { FDatabaseName, FUserName, FPassword };
    params.ResponseTimeout = FResponseTimeout;
    std::exception_ptr failure;
    bool notOpened = false;
    {
        QObject receiver;
        QEventLoop loop;
        std::thread worker([&] {
            try {
                FbBackupDatabase(params, partial, ignoreLimbo, [&](const QString &line) {
                    QMetaObject::invokeMethod(
                        &receiver, [&, line] { progress(1, ++index, line); }, Qt::QueuedConnection);
                });
            } catch (const EBackupFileNotOpened &) {
                notOpened = true;
                failure = std::current_exception();
            } catch (...) {
                failure = std::current_exception();
            }
            QMetaObject::invokeMethod(
                &receiver, [&] { loop.quit(); }, Qt::QueuedConnection);
        });
        // The windows take input meanwhile: the caller shows the progress and keeps what must
        // wait (its own buttons, the other windows) disabled.
        loop.exec();
        worker.join();
    }
    if (failure) {
        removePartial();
        // Never a file that the server makes itself: it would carry the server's mode, readable
        // by others while written, and this user could not make it private afterwards.
        if (remote && notOpened)
            throw Exception(u"Die Datensicherung ist fehlgeschlagen: der Datenbankserver kann die "
                            "Sicherungsdatei \"%1\" nicht beschreiben. Das Backup-Verzeichnis muss auf "
                            "dem Rechner des Servers unter demselben Pfad liegen und der Gruppe des "
                            "Datenbankservers (Benutzer \"firebird\") gehören, mit Schreibrecht für die "
                            "Gruppe (Modus 0770); dieser Benutzer muss Mitglied der Gruppe sein."_s.arg(
                                QDir::toNativeSeparators(fileName)));
        std::rethrow_exception(failure);
    }
    const QFileInfo written(partial);
    // a server that wrote into another folder of the same name leaves the file made here empty
    if (!written.exists() || (remote && written.size() <= 0)) {
        removePartial();
        throw Exception(u"Die Datensicherung ist fehlgeschlagen: die Sicherungsdatei \"%1\" ist auf "
                        "diesem Rechner nicht vorhanden. Der Datenbankserver schreibt sie in seinen "
                        "eigenen Ordner; das Backup-Verzeichnis muss für den Server und diesen "
                        "Rechner derselbe Ordner sein."_s.arg(QDir::toNativeSeparators(fileName)));
    }
    if (written.size() <= 0) {
        removePartial();
        throw Exception(u"Die Datensicherung ist fehlgeschlagen: die Sicherungsdatei ist leer."_s);
    }
    if (!QFile::rename(partial, fileName)) {
        removePartial();
        throw Exception(notCreatedText(fileName));
    }
    // a server's file keeps the group that lets the server read it for a restore
    if (!remote && !RestrictFile(fileName))
        LogError(u"Backup %1 keeps its mode."_s.arg(fileName));
    progress(2, index, QString());
    return true;
}
