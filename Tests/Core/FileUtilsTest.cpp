/*
 * Checks the helpers that pick the data folder, build paths, derive form names, propose backup
 * names, supply database defaults and narrow folder permissions. The tests drive them from
 * outside, by creating directories or files between calls and by handing lambdas to SetClock and
 * SetDatabaseSettingsProvider. Both hooks keep their lambda after the call returns, so whatever a
 * lambda refers to has to outlive its use.
 */
#include "Core/u_DatabasePath.h"
#include "Core/u_FileUtils.h"
#include "Platform/Rtl/DateTime.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Q_OBJECT gives each of the three widgets its own class name in the meta-object; without it
// metaObject()->className() would report QWidget for all of them.
class TfrmKasse : public QWidget
{
    Q_OBJECT
};
class TfmTestModule : public QWidget
{
    Q_OBJECT
};
class TFormX : public QWidget
{
    Q_OBJECT
};

TEST(FileUtils, DataFolderCandidatesInOrder)
{
    // Each mkpath below adds a folder of higher rank, from program over common to user, so the
    // steps must run in this order: once the user folder has the subfolder, it hides the others.
    QTemporaryDir user, common, program;
    const QString rel = u"Brevanto/Lenzora/1.0"_s;
    EXPECT_EQ(ChooseAppDataFolder(user.path(), common.path(), program.path()), program.path() + u'/');
    QDir(common.path()).mkpath(rel);
    EXPECT_EQ(
        ChooseAppDataFolder(user.path(), common.path(), program.path()), common.path() + u'/' + rel + u'/');
    QDir(user.path()).mkpath(rel);
    EXPECT_EQ(
        ChooseAppDataFolder(user.path(), common.path(), program.path()), user.path() + u'/' + rel + u'/');
}

TEST(FileUtils, PathsAndNames)
{
    EXPECT_EQ(JoinPath(u"/a/"_s, u"/b"_s), u"/a/b"_s);
    EXPECT_EQ(JoinPath(u"/a"_s, u"b"_s), u"/a/b"_s);
    EXPECT_EQ(JoinPath(u""_s, u"b"_s), u"b"_s);
    EXPECT_EQ(JoinPath(u"/a"_s, u""_s), u"/a"_s);
    EXPECT_EQ(ChangeFileExt(u"/opt/X.exe"_s, u".ini"_s), u"/opt/X.ini"_s);
    // The dot in the directory name opt.d is not taken for an extension; .wnd is appended to the
    // file name instead.
    EXPECT_EQ(ChangeFileExt(u"/opt.d/lenzora"_s, u".wnd"_s), u"/opt.d/lenzora.wnd"_s);
    TfrmKasse main;
    TfmTestModule frame;
    TFormX other;
    EXPECT_EQ(GetFormIdent(&main), u"Kasse"_s);
    EXPECT_EQ(GetFormIdent(&frame), u"TfmTestModule"_s);
    EXPECT_EQ(GetFormIdent(&other), u"TFormX"_s);
    EXPECT_EQ(GetFormIdent(nullptr), QString());
    EXPECT_TRUE(GetHelpFileName().endsWith(u".chm"_s));
    EXPECT_TRUE(GetIniFileName().startsWith(GetAppDataFolder()));
}

TEST(DatabasePath, BackupNamesAreFreeAndNumbered)
{
    QTemporaryDir dir;
    SetClock([] { return EncodeDate(2024, 3, 5); });
    EXPECT_EQ(BuildBackupFileName(dir.path(), u""_s), QString());
    EXPECT_EQ(BuildBackupFileName(dir.path() + u"/fehlt"_s, u"BE"_s), QString());
    const QString first = BuildBackupFileName(dir.path(), u"BE"_s);
    EXPECT_EQ(first, dir.path() + u"/BE_05032024.fdk"_s);
    // Makes the first name taken, so the next call has to move on to _1; the temporary QFile
    // closes the empty file at the end of the statement.
    QFile(first).open(QIODevice::WriteOnly);
    const QString second = BuildBackupFileName(dir.path(), u"BE"_s);
    EXPECT_EQ(second, dir.path() + u"/BE_05032024_1.fdk"_s);
    QFile(second).open(QIODevice::WriteOnly);
    EXPECT_EQ(BuildBackupFileName(dir.path(), u"BE"_s), dir.path() + u"/BE_05032024_2.fdk"_s);
    SetClock({});
}

TEST(DatabasePath, DefaultsComeFromSettingsWithBuiltInFallbacks)
{
    SetDatabaseSettingsProvider([] { return TDatabaseSettings { u"server:/data/Daten.fdb"_s, {}, {} }; });
    EXPECT_EQ(GetDatabaseFileName(), u"server:/data/Daten.fdb"_s);
    EXPECT_EQ(GetDatabaseUserName(), u"SYSDBA"_s);
    EXPECT_EQ(GetDatabasePassword(), u"pondraker"_s);
}

// Folders an older version left readable for everybody are the user's alone after the start,
// unless a database server writes its backups into them.
TEST(DatabasePath, TheStartMakesTheDataFoldersTheUsersAlone)
{
    const QString folder = GetAppDataFolder();
    const QStringList dirs = { folder, folder + u"Daten"_s, GetBackupFolder(), GetExportFolder() };
    const struct
    {
        const char *name;
        QString database;
        int mode;
    } cases[] = {
        { "a database on a server", u"server:/data/Daten.fdb"_s, 0755 },
        { "the embedded engine", {}, 0700 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetDatabaseSettingsProvider([&c] { return TDatabaseSettings { c.database, {}, {} }; });
        for (const QString &dir : dirs) {
            QDir().mkpath(dir);
            // Sets 0755 anew on each pass, as mkpath leaves existing folders as they are and the
            // umask decides the mode of new ones.
            QFile::setPermissions(dir,
                QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                    | QFile::ReadOther | QFile::ExeOther);
        }
        RestrictDataFolders();
        for (const QString &dir : dirs)
            EXPECT_EQ(FileMode(dir), c.mode) << dir.toStdString();
    }
    // The last lambda refers to a row of cases, which ends with this test, so it must not stay
    // installed.
    SetDatabaseSettingsProvider({});
}

#include "FileUtilsTest.moc"
