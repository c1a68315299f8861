// "Backup-Verwaltung" from its menu item and "Backup-Sicherung" from the closing reminder of the
// main window, on real files in the program's backup folder.
#include "BackupTestSupport.h"
#include "EarlierBuild.h"
#include "QuestionDefaults.h"
#include "TestFiles.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "Gui/Backup/frm_DBBackupsicherung.h"
#include "Gui/Backup/frm_DBBackupverwaltung.h"
#include "Gui/Backup/u_BackupManager.h"
#include "Gui/BrowseForFolder.h"
#include "Gui/frm_Main.h"
#include "Models/Helper/u_DBHelper.h"
#include "Models/u_InstallationBOM.h"
#include "Platform/Persistence/FbBackupService.h"
#include "Platform/Rtl/Color.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

TEST(BackupRows, DateTextsAndProtectionByDays)
{
    // Each file name carries its date as ddMMyyyy after "BE_", and LoadBackupRows takes the date
    // from there. The loop makes 12 files and two more with the suffix "_1", so 14 rows are
    // expected throughout.
    QTemporaryDir dir;
    // 12 days with backups, two on the newest and on the third day
    QStringList names;
    for (int day = 1; day <= 12; ++day) {
        // The day is padded to two digits, so day 3 gives "BE_03122026" and day 12 "BE_12122026".
        // Without the zero the date part would have seven digits instead of eight.
        const QString stem = u"BE_"_s + QString::number(day).rightJustified(2, u'0') + u"122026"_s;
        names << stem + u".fdk"_s;
        if (day == 3 || day == 12)
            names << stem + u"_1.fdk"_s;
    }
    for (const QString &n : names) {
        QFile f(dir.filePath(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1000, 'x'));
    }
    // The last argument is how many dates are protected, counted from the newest; it counts dates
    // and not files.
    const QList<TBackupRow> rows = LoadBackupRows(dir.path(), 0, 10);
    ASSERT_EQ(rows.size(), 14);
    EXPECT_EQ(rows.at(0).DateText, u"12.12.2026 (1)"_s);
    EXPECT_EQ(rows.at(1).DateText, u"12.12.2026"_s);
    // Rows run from the newest to the oldest, and within one date "_1" comes before the plain
    // name. Rows 0 and 1 are day 12, rows 2 to 9 are days 11 down to 4, so row 10 is the second
    // file of day 3.
    EXPECT_EQ(rows.at(10).FileName, u"BE_03122026_1.fdk"_s);
    EXPECT_EQ(rows.at(0).Size, 1000);
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows.at(i).FileName.toStdString());
        EXPECT_EQ(rows.at(i).IsProtected, i < 12); // the newest 10 days, both rows of a day
    }
    // The number of protected dates changes the marks and not the length of the list. The count of
    // 12 below still comes from the first load: 10 dates with one file each, plus the second files
    // of days 3 and 12.
    EXPECT_EQ(LoadBackupRows(dir.path(), 0, 1).count(), 14);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const TBackupRow &r) { return r.IsProtected; }), 12);
    EXPECT_EQ(BackupDateText(u"BE_24122020_1.fdk"_s), u"24.12.2020 (1)"_s);
    // Of two files with the same date, the one with "_1" counts as the newer. With 1 as the second
    // argument nothing in this folder is found, and the result is an empty string.
    EXPECT_EQ(FindNewestBackup(dir.path(), 0), dir.filePath(u"BE_12122026_1.fdk"_s));
    EXPECT_TRUE(FindNewestBackup(dir.path(), 1).isEmpty());
}

TEST(BackupCopy, TheCopyIsCheckedAndAFailureLeavesNoHalfFile)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(u"BE_05032024.fdk"_s);
    {
        // The surrounding block closes the file at its end, so all buffered bytes are written
        // before CopyBackupFile and CalcFileCRC32 read it.
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The number changes with each pass, so the content differs along the whole file of
        // roughly 1.1 MB. A block that is lost or written in the wrong place would therefore show
        // in the CRC32.
        for (int i = 0; i < 3000; ++i)
            f.write(QByteArray::number(i * 7919).repeated(50));
    }
    const QString target = dir.filePath(u"extern/BE_05032024.fdk"_s);
    QDir().mkpath(dir.filePath(u"extern"_s));
    // CopyBackupFile returns the CRC32 of what it copied. It is compared with the source here, and
    // the target is read again from disk in the next line, so a wrong return value and a wrong
    // file are told apart.
    EXPECT_EQ(CopyBackupFile(source, target), CalcFileCRC32(source));
    EXPECT_EQ(CalcFileCRC32(target), CalcFileCRC32(source));
    EXPECT_FALSE(QFile::exists(target + u".part"_s));
    // Octal 0600 lets the owner read and write the copy and gives group and others no access,
    // whatever the folder allows.
    EXPECT_EQ(FileMode(target), 0600);

    const struct
    {
        const char *name;
        QString source, target;
    } failures[] = {
        { "missing source", dir.filePath(u"BE_01012000.fdk"_s), dir.filePath(u"extern/BE_01012000.fdk"_s) },
        { "missing target folder", source, dir.filePath(u"fehlt/BE_05032024.fdk"_s) },
    };
    // One case fails on reading and the other on writing. In both an Exception has to reach the
    // caller, and neither the final name nor the ".part" name may exist afterwards, since a
    // leftover could be taken for a usable backup.
    for (const auto &c : failures) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(CopyBackupFile(c.source, c.target), Exception);
        EXPECT_FALSE(QFile::exists(c.target));
        EXPECT_FALSE(QFile::exists(c.target + u".part"_s));
    }
    // The target exists by now, so the next free name gets "_1" before the extension. A name that
    // is not taken comes back unchanged, as the second call shows.
    EXPECT_EQ(FreeFileName(target), dir.filePath(u"extern/BE_05032024_1.fdk"_s));
    EXPECT_EQ(FreeFileName(dir.filePath(u"extern/neu.fdk"_s)), dir.filePath(u"extern/neu.fdk"_s));
}

// Drives the backup windows through a real main window. MakeBackups and write fill the backup
// folder; OpenVerwaltung and CloseWithReminder each build a TfrmMain, wait for the modal window
// and hand it to the caller's drive function. A test that uses OpenVerwaltung sets up its own
// TQuestionAnswers first, while CloseWithReminder brings its own and returns the texts that were
// shown.
class BackupVerwaltung : public BackupShellFixture
{
protected:
    void SetUp() override
    {
        // The base comes first: it empties and recreates the backup folder, sets the database
        // settings and logs the administrator in. Files written to the backup folder before this
        // call would be gone.
        BackupShellFixture::SetUp();
        FExtern = TempDir().filePath(u"Stick"_s);
        QDir().mkpath(FExtern);
    }

    /// Backup files of 12 days, two on the newest and on the third day, 300 KiB each.
    void MakeBackups()
    {
        // The seed is the day for the plain file and 100 + day for the "_1" file, so day 12 gets
        // 12 and 112. All 14 files thus differ in content, and a CRC32 comparison shows which one
        // was copied.
        for (int day = 1; day <= 12; ++day) {
            const QString name = u"BE_"_s + QString::number(day).rightJustified(2, u'0') + u"122026"_s;
            write(name + u".fdk"_s, day);
            if (day == 3 || day == 12)
                write(name + u"_1.fdk"_s, 100 + day);
        }
    }

    // Writes 300 * 1024 = 307,200 bytes of one repeated value with a 'B' in front. That is enough
    // for listing, copying and deleting, but the database engine cannot restore it. A failed
    // ASSERT_TRUE ends this helper and not the calling test.
    void write(const QString &name, int seed)
    {
        QFile f(QDir(GetBackupFolder()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray data(300 * 1024, char(seed));
        data[0] = 'B';
        f.write(data);
    }

    /// Opens "Backup-Verwaltung..." from the main menu and runs drive while it is shown.
    void OpenVerwaltung(const std::function<void(TfrmDBBackupverwaltung &)> &drive)
    {
        TfrmMain main;
        main.UpdateActions();
        int shown = 0;
        // The presenter has to exist before the click, because the window opens modally and
        // ClickMenuItem returns after it has closed. Everything a test wants to do in the window
        // must happen inside drive.
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto *d = qobject_cast<TfrmDBBackupverwaltung *>(&dialog);
            // An ASSERT in a lambda leaves the lambda and not the test. If another window appears,
            // drive is skipped and shown stays 0, which the check after the click reports as well.
            ASSERT_TRUE(d) << dialog.metaObject()->className();
            ++shown;
            drive(*d);
        });
        main.ClickMenuItem(u"btnDatei_Backupverwaltung"_s);
        // Without this check a menu item that opens nothing would let the test pass, since none of
        // the expectations inside drive would have run.
        EXPECT_EQ(shown, 1);
    }

    /// Closes the main window; the reminder of the external copy is answered with Ja and the
    /// question to end the program with Nein; drive acts in "Backup-Sicherung".
    QStringList CloseWithReminder(const std::function<void(TfrmDBBackupsicherung &)> &drive)
    {
        auto *backup = GetOptions().DatenBackup();
        GetOptions().Fragen()->SetAskBeforeFastTerminate(false);
        // Automatic backup and the general backup reminder are turned off, so the reminder of the
        // external copy is the one that appears on closing. Tests compare the complete list of
        // texts, and a further question would break that.
        backup->SetAutoBackup(false);
        backup->SetBackupReminding(false);
        backup->SetBackupExternalStoreReminding(true);
        backup->SetBackupExternalStoreRemindInterval(7);
        // 30 days is past the interval of 7, so the reminder is due; the same 30 appears in its
        // text. The date is set on every call because a successful copy stores today's date and
        // would silence the next reminder.
        backup->SetBackupLastExternalStoreDate(Today() - 30);
        // Each request is recorded and answered by its text. Anything other than the two known
        // questions gets mrOk, so a test that needs Ja to a further question, such as the one
        // about renaming a file, has to bring its own answers.
        TQuestionAnswers messages([](const MessageRequest &r) {
            if (r.Text.startsWith(u"Die letzte externe Sicherung"_s))
                return mrYes;
            return r.Text.contains(u"jetzt beenden"_s) ? mrNo : mrOk;
        });
        int shown = 0;
        {
            // The inner block destroys the main window and the presenter before the recorded texts
            // are collected. As the question to end the program is answered with Nein, the window
            // would otherwise stay alive after close().
            TfrmMain main;
            ScopedModalPresenter presenter([&](QDialog &dialog) {
                auto *d = qobject_cast<TfrmDBBackupsicherung *>(&dialog);
                ASSERT_TRUE(d) << dialog.metaObject()->className();
                ++shown;
                QCoreApplication::processEvents(); // the newest backup is looked up once shown
                drive(*d);
            });
            main.close();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(shown, 1);
        QStringList texts;
        for (const auto &r : messages.Requests())
            texts << r.Text;
        return texts;
    }

    QString FExtern;
};

TEST_F(BackupVerwaltung, ListsProtectsAndRefusesToDeleteProtectedBackups)
{
    MakeBackups();
    // With the recycle bin off, files are deleted directly and the process's trash stays
    // untouched. The number of protected dates is left at its default, which protects rows 0 to 11
    // here.
    GetOptions().DatenBackup()->Verwaltung()->SetMoveBackupFileToRecycleBin(false);
    TQuestionAnswers messages(
        [](const MessageRequest &r) { return r.Buttons.contains(mrYes) ? mrYes : mrOk; });
    OpenVerwaltung([&](TfrmDBBackupverwaltung &d) {
        EXPECT_EQ(d.windowTitle(), u"Backup-Verwaltung"_s);
        ASSERT_EQ(d.tvBackups->topLevelItemCount(), 14);
        EXPECT_EQ(d.tvBackups->topLevelItem(0)->text(1), u"12.12.2026 (1)"_s);
        EXPECT_EQ(d.tvBackups->topLevelItem(0)->text(3), u"307.200"_s);
        const auto *farben = GetOptions().Farben();
        // Green marks the newest backup, yellow the other protected ones, and an unprotected row
        // has no brush. Row 11 is the plain file of day 3, the last of the 10 protected dates; row
        // 12 is day 2.
        EXPECT_EQ(
            d.tvBackups->topLevelItem(0)->background(1).color(), ColorToQColor(farben->InfoFarbeGruen()));
        EXPECT_EQ(
            d.tvBackups->topLevelItem(11)->background(1).color(), ColorToQColor(farben->InfoFarbeGelb()));
        EXPECT_EQ(d.tvBackups->topLevelItem(12)->background(1).style(), Qt::NoBrush);
        EXPECT_EQ(d.lblAuswahl->text(), u"Auswahl: 0/14 - 0,0 (MB)"_s);

        // checking one of five selected rows checks all five
        for (int i = 9; i < 14; ++i)
            d.tvBackups->topLevelItem(i)->setSelected(true);
        // Row 11 belongs to the selection of rows 9 to 13, so the check mark spreads to all of
        // them. Five files of 307,200 bytes make 1,536,000 bytes, shown as 1,5 MB.
        d.SetChecked(11, true);
        for (int i = 0; i < 14; ++i)
            EXPECT_EQ(d.IsChecked(i), i >= 9) << i;
        EXPECT_EQ(d.lblAuswahl->text(), u"Auswahl: 5/14 - 1,5 (MB)"_s);

        // Rows 9, 10 and 11 are protected, rows 12 and 13 are not. One protected file is enough to
        // refuse the whole deletion: a single message appears, no confirmation is asked, and all
        // 14 files remain.
        d.btnDelete->click();
        ASSERT_EQ(messages.Requests().size(), 1);
        EXPECT_TRUE(messages.Requests().back().Text.startsWith(
            u"Sie haben 3 geschützte Backup-Datei(en) markiert!"_s));
        EXPECT_EQ(ListBackupFiles(GetBackupFolder(), 0).size(), 14);

        d.actUnmarkAll->trigger();
        EXPECT_FALSE(d.actUnmarkAll->isEnabled());
        d.btnDelete->click();
        EXPECT_TRUE(
            messages.Requests().back().Text.startsWith(u"Sie haben keine Backup-Datei(en) markiert!"_s));

        // "Mark all" passes over protected rows and checks rows 12 and 13, hence 2/14 with 614,400
        // bytes. The action is then disabled because there is nothing more it could mark.
        d.actMarkAll->trigger();
        EXPECT_FALSE(d.actMarkAll->isEnabled());
        EXPECT_EQ(d.lblAuswahl->text(), u"Auswahl: 2/14 - 0,6 (MB)"_s);
        d.btnDelete->click();
        EXPECT_EQ(d.tvBackups->topLevelItemCount(), 12);
        EXPECT_FALSE(d.actMarkAll->isEnabled()); // no unprotected row left
    });
    // The folder is read again after the window has closed, so the deletion is confirmed on disk
    // and not merely in the list. The two oldest days are gone, and the 12 protected files are
    // still there.
    const QStringList left = ListBackupFiles(GetBackupFolder(), 0);
    EXPECT_EQ(left.size(), 12);
    EXPECT_FALSE(left.contains(u"BE_01122026.fdk"_s));
    EXPECT_FALSE(left.contains(u"BE_02122026.fdk"_s));
}

// "Wiederherstellen..." brings the chosen backup back as the program's database after a
// question whose default is "Nein"; a backup that fails keeps the current database open and
// says so; a database on a server is restored there.
TEST_F(BackupVerwaltung, RestoresTheChosenBackupAndKeepsTheReplacedDatabase)
{
    TInstallation installation;
    EnsureInstallation(installation);
    // One row goes into the backup and is deleted from the running database afterwards. From then
    // on the row count of MANDANT tells which database is open: 0 is the current one, 1 the
    // restored one.
    FillTables(1);
    FbBackupDatabase({ DatabaseName(), u"SYSDBA"_s, u"masterkey"_s },
        QDir(GetBackupFolder()).filePath(u"BE_16122026.fdk"_s), false, {});
    write(u"BE_15122026.fdk"_s, 7); // no backup of the engine
    Exec(u"delete from MANDANT"_s);
    // The answer is captured by reference, so changing this variable changes the reply in later
    // rounds without new TQuestionAnswers. The recorded requests therefore add up over all rounds,
    // and the indexes below count from the first one.
    int answer = mrNo;
    TQuestionAnswers messages(
        [&](const MessageRequest &r) { return r.Buttons.contains(mrYes) ? answer : mrOk; });
    const auto restore = [&](int row) {
        OpenVerwaltung([&](TfrmDBBackupverwaltung &d) {
            ASSERT_TRUE(d.btnRestore->isEnabled());
            QTreeWidgetItem *item = d.tvBackups->topLevelItem(row);
            ASSERT_NE(item, nullptr);
            // visualItemRect gives coordinates within the viewport, so the click goes to
            // viewport() and not to the tree widget itself, whose origin can differ by frame and
            // header.
            QTest::mouseClick(
                d.tvBackups->viewport(), Qt::LeftButton, {}, d.tvBackups->visualItemRect(item).center());
            QTest::mouseClick(d.btnRestore, Qt::LeftButton);
        });
    };
    const QStringList databases = { u"*.fdb"_s };
    const QDir folder = QFileInfo(DatabaseName()).dir();
    // The list of database files is taken before the first attempt. A failed restore must leave
    // exactly this list, with no half-built database next to the current one.
    const QStringList before = folder.entryList(databases, QDir::Files);

    // Row 0 is the backup of 16.12., the newer of the two. The answer is Nein, so one request is
    // recorded and no report follows.
    restore(0);
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_TRUE(messages.Requests().at(0).Text.startsWith(
        u"Wollen Sie die Datenbank aus dem Backup vom 16.12.2026 (\"BE_16122026.fdk\") wiederherstellen?"_s))
        << messages.Requests().at(0).Text.toStdString();
    EXPECT_EQ(Count(u"MANDANT"_s), 0) << "Nein changes nothing";

    answer = mrYes;
    // Row 1 is the file the engine cannot read. The question is answered with Ja and the failure
    // is reported, which brings the total from 1 to 3 requests; the report is the one at index 2.
    restore(1);
    ASSERT_EQ(messages.Requests().size(), 3);
    EXPECT_TRUE(messages.Requests().at(2).Text.startsWith(u"Die Datenbank wurde nicht wiederhergestellt."_s))
        << messages.Requests().at(2).Text.toStdString();
    EXPECT_TRUE(
        messages.Requests().at(2).Text.endsWith(u"Die bisherige Datenbank ist unverändert geöffnet."_s));
    EXPECT_EQ(messages.Requests().at(2).Icon, mtError);
    EXPECT_EQ(GetTableRowCount(u"MANDANT"_s), 0) << "the program reads its database again";
    EXPECT_EQ(folder.entryList(databases, QDir::Files), before);

    restore(0);
    ASSERT_EQ(messages.Requests().size(), 5);
    EXPECT_TRUE(messages.Requests().at(4).Text.startsWith(
        u"Die Datenbank ist aus dem Backup vom 16.12.2026 wiederhergestellt."_s))
        << messages.Requests().at(4).Text.toStdString();
    EXPECT_EQ(GetTableRowCount(u"MANDANT"_s), 1) << "the program reads the restored database";
    EXPECT_EQ(Scalar(u"select NAME from MANDANT"_s), u"Fahrschule Müßig 0"_s);
    // The replaced database stays in the same folder under a name with "_vor_Wiederherstellung_".
    // Its MANDANT table is counted below and must be empty, which shows that it holds the state
    // right before the restore and not a copy of the backup.
    const QStringList kept = folder.entryList({ u"*_vor_Wiederherstellung_*.fdb"_s }, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << folder.entryList().join(u' ').toStdString();
    EXPECT_TRUE(messages.Requests().at(4).Text.contains(
        u"Die bisherige Datenbank bleibt erhalten als \"%1\" ("_s.arg(folder.filePath(kept.first()))))
        << messages.Requests().at(4).Text.toStdString();
    EXPECT_EQ(CountIn(folder.filePath(kept.first()), u"MANDANT"_s), 0);

    // A path of the form host:file names a database on a server. Although answer is still mrYes,
    // one more request is expected and not two: the restore is turned down with a message before
    // any question. TearDown clears this provider again.
    SetDatabaseSettingsProvider([] {
        return TDatabaseSettings { u"server:/var/lib/firebird/Daten.fdb"_s, u"SYSDBA"_s, u"masterkey"_s };
    });
    restore(0);
    ASSERT_EQ(messages.Requests().size(), 6);
    EXPECT_TRUE(messages.Requests().at(5).Text.startsWith(
        u"Die Datenbank liegt auf dem Datenbankserver (\"server:/var/lib/firebird/Daten.fdb\")"_s));
}

// The head office's backup from before a change of its master password brings the earlier one
// back: the message says so and what to do, and the next change counts past the state the
// replaced database had.
TEST_F(BackupVerwaltung, ABackupFromBeforeAChangeOfTheMasterPasswordSaysItBringsTheEarlierOne)
{
    TInstallation installation;
    EnsureInstallation(installation);
    LoadInstallationIntoOptions();
    SaveMasterPasswort(u"Sonnenschein-Zentrale 2026!"_s);
    // The backup is taken between the two calls of SaveMasterPasswort, so it holds the first
    // password with Stand 0. The second call raises the running database to Stand 1; with another
    // order there would be no difference to report.
    FbBackupDatabase({ DatabaseName(), u"SYSDBA"_s, u"masterkey"_s },
        QDir(GetBackupFolder()).filePath(u"BE_16122026.fdk"_s), false, {});
    SaveMasterPasswort(u"Sonnenschein-Zentrale 2027!"_s);
    ASSERT_EQ(GetOptions().OrganisationStand(), 1);
    TQuestionAnswers messages(
        [](const MessageRequest &r) { return r.Buttons.contains(mrYes) ? mrYes : mrOk; });
    OpenVerwaltung([&](TfrmDBBackupverwaltung &d) {
        QTreeWidgetItem *item = d.tvBackups->topLevelItem(0);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(
            d.tvBackups->viewport(), Qt::LeftButton, {}, d.tvBackups->visualItemRect(item).center());
        QTest::mouseClick(d.btnRestore, Qt::LeftButton);
    });
    ASSERT_EQ(messages.Requests().size(), 2);
    const QString &told = messages.Requests().at(1).Text;
    EXPECT_TRUE(told.startsWith(u"Die Datenbank ist aus dem Backup vom 16.12.2026 wiederhergestellt."_s))
        << told.toStdString();
    EXPECT_TRUE(
        told.contains(u"Das Master-Passwort der Organisation ist jetzt wieder das des Backups (Stand 0), "
                      "nicht mehr das bisherige (Stand 1)"_s))
        << told.toStdString();
    EXPECT_TRUE(told.contains(u"Bitte ändern Sie das Master-Passwort jetzt noch einmal"_s))
        << told.toStdString();
    // EnglishLines returns the lines of the message it finds to be English. An empty list means no
    // untranslated engine or program text reached the user.
    EXPECT_EQ(EnglishLines(told), QStringList()) << told.toStdString();
    EXPECT_EQ(GetOptions().OrganisationStand(), 0);
    // After the restore the options are back at Stand 0, yet the next change must give 2 and not
    // 1. Stand 1 was already used by the replaced database for a different password, and two
    // passwords with the same number could not be told apart.
    SaveMasterPasswort(u"Sonnenschein-Zentrale 2028!"_s);
    EXPECT_EQ(GetOptions().OrganisationStand(), 2) << "past the state the replaced database had";
}

// A backup that cannot be taken whole leaves the database open as it was, in its own file, and
// says why in German; the backup of another school comes back only when the user answers its
// question (default "Nein") with "Ja".
TEST_F(BackupVerwaltung, RefusesABackupCutShortOrDamagedAndAsksBeforeAnotherSchools)
{
    TInstallation installation;
    EnsureInstallation(installation);
    FillTables(1);
    const QDir backups(GetBackupFolder());
    const QString good = backups.filePath(u"BE_16122026.fdk"_s);
    FbBackupDatabase({ DatabaseName(), u"SYSDBA"_s, u"masterkey"_s }, good, false, {});
    // The three copies keep 30, 60 and 99 percent of the good backup. The last one lacks just its
    // end, which shows that a nearly whole file is refused in the same way as a short one.
    WriteCutCopy(good, 30, backups.filePath(u"BE_13122026.fdk"_s));
    WriteCutCopy(good, 60, backups.filePath(u"BE_14122026.fdk"_s));
    WriteCutCopy(good, 99, backups.filePath(u"BE_15122026.fdk"_s));
    write(u"BE_12122026.fdk"_s, 7); // no backup of the engine
    const QString otherSchool = CreateDatabaseCopy(u"Sonnenschein.fdb"_s);
    {
        TFbDatabase db;
        db.Connect({ otherSchool, u"SYSDBA"_s, u"masterkey"_s });
        TFbTransaction t(db);
        // OID identifies the organisation and FAHRSCHULE_OID the branch, as the messages checked
        // below show. Both are fixed values here, so they can be looked for in the texts.
        t.ExecuteImmediate(u"insert into INSTALLATION (OID, FAHRSCHULE_OID, FAHRSCHULE_NAME) values "
                           "('A00000000000000A', 'A00000000000000B', 'Fahrschule Sonnenschein')"_s);
        // A backup reads committed data, so without this commit the other school's row would be
        // missing from the file. The block also closes the connection before the backup starts.
        t.Commit();
    }
    FbBackupDatabase(
        { otherSchool, u"SYSDBA"_s, u"masterkey"_s }, backups.filePath(u"BE_11122026.fdk"_s), false, {});
    Exec(u"delete from MANDANT"_s); // what only the good backup holds
    // The inode identifies the file itself and not its name. A database that was moved away and
    // replaced under the same name would have another inode, so an equal one proves that the
    // original file is still in use.
    const ino_t inode = FileInode(DatabaseName());
    const QDir folder = QFileInfo(DatabaseName()).dir();
    const QStringList databases = folder.entryList({ u"*.fdb"_s }, QDir::Files);

    int otherSchoolsAnswer = mrNo;
    TQuestionAnswers messages([&](const MessageRequest &r) {
        // This question also offers Ja, so it must be tested before the general rule below.
        // Otherwise it would be answered with mrYes, and the case "another school's, Nein" would
        // restore the backup.
        if (r.Text.contains(u"Wollen Sie das Backup trotzdem wiederherstellen?"_s))
            return otherSchoolsAnswer;
        return r.Buttons.contains(mrYes) ? mrYes : mrOk;
    });
    const auto restore = [&](const QString &fileName) {
        OpenVerwaltung([&](TfrmDBBackupverwaltung &d) {
            // Column 2 holds the file name. Looking the row up by name keeps the cases independent
            // of the order in the list, where the six backups are sorted by date.
            const QList<QTreeWidgetItem *> items = d.tvBackups->findItems(fileName, Qt::MatchExactly, 2);
            ASSERT_EQ(items.size(), 1) << fileName.toStdString();
            QTest::mouseClick(d.tvBackups->viewport(), Qt::LeftButton, {},
                d.tvBackups->visualItemRect(items.first()).center());
            QTest::mouseClick(d.btnRestore, Qt::LeftButton);
        });
    };
    const QString incomplete = QString::fromUtf8(BackupIncompleteText);
    const struct
    {
        const char *name;
        QString file;
        QString reason;
    } refused[] = {
        { "cut at 30 %", u"BE_13122026.fdk"_s, incomplete },
        { "cut at 60 %", u"BE_14122026.fdk"_s, incomplete },
        { "cut at 99 %", u"BE_15122026.fdk"_s, incomplete },
        { "no backup", u"BE_12122026.fdk"_s,
            u"Die Datei ist keine Datensicherung, die dieses Programm lesen kann."_s },
        { "another school's, Nein", u"BE_11122026.fdk"_s,
            u"gehört zu einer anderen Organisation: zur Fahrschule \"Fahrschule Sonnenschein\" (A00000000000000A)"_s },
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        const qsizetype asked = messages.Requests().size();
        restore(c.file);
        // At least two requests are new: the question whether to restore and the report of the
        // failure. The other school's backup adds its own question, so the number is a lower bound
        // and the report is taken as the last one.
        ASSERT_GE(messages.Requests().size(), asked + 2);
        const MessageRequest &told = messages.Requests().last();
        EXPECT_TRUE(told.Text.startsWith(u"Die Datenbank wurde nicht wiederhergestellt."_s))
            << told.Text.toStdString();
        EXPECT_TRUE(told.Text.contains(c.reason)) << told.Text.toStdString();
        EXPECT_TRUE(told.Text.endsWith(u"Die bisherige Datenbank ist unverändert geöffnet."_s));
        EXPECT_EQ(told.Icon, mtError);
        EXPECT_EQ(EnglishLines(told.Text), QStringList()) << told.Text.toStdString();
        EXPECT_EQ(FileInode(DatabaseName()), inode) << "the same file";
        EXPECT_EQ(folder.entryList({ u"*.fdb"_s }, QDir::Files), databases);
        EXPECT_EQ(GetTableRowCount(u"MANDANT"_s), 0) << "the program reads its database again";
    }
    // the question about the other school, with its default
    const auto question = std::find_if(messages.Requests().cbegin(), messages.Requests().cend(),
        [](const MessageRequest &r) { return r.Text.contains(u"trotzdem wiederherstellen"_s); });
    // Stops the test when the question was never asked, because the lines below read through the
    // iterator and must not do so at the end of the list.
    ASSERT_NE(question, messages.Requests().cend());
    EXPECT_TRUE(
        question->Text.startsWith(u"Das Backup gehört zu einer anderen Organisation: zur Fahrschule "
                                  "\"Fahrschule Sonnenschein\" (A00000000000000A), diese Installation zu "
                                  "einer Fahrschule ohne Namen ("_s))
        << question->Text.toStdString();
    EXPECT_EQ(question->DefaultButton, mrNo);
    EXPECT_EQ(question->Icon, mtWarning);

    otherSchoolsAnswer = mrYes;
    restore(u"BE_11122026.fdk"_s);
    const MessageRequest &done = messages.Requests().last();
    EXPECT_TRUE(done.Text.startsWith(u"Die Datenbank ist aus dem Backup vom 11.12.2026 wiederhergestellt.\r\n"
                                     "Die Installation ist jetzt die Zentrale \"Fahrschule Sonnenschein\" "
                                     "(Filial-Kennung A00000000000000B, Organisation A00000000000000A)"_s))
        << done.Text.toStdString();
    EXPECT_TRUE(done.Text.contains(u"\r\nDie bisherige Datenbank bleibt erhalten als \""_s))
        << done.Text.toStdString();
    EXPECT_TRUE(done.Text.endsWith(u" MB)."_s)) << done.Text.toStdString();
    EXPECT_EQ(Scalar(u"select FAHRSCHULE_NAME from INSTALLATION"_s), u"Fahrschule Sonnenschein"_s);
    // After a successful restore the database name leads to another file. The restored database
    // takes the place of the old one and is not written into it, which is why the old one can be
    // kept.
    EXPECT_NE(FileInode(DatabaseName()), inode);
}

TEST_F(BackupVerwaltung, DeletedBackupsGoToTheTrashByDefault)
{
    MakeBackups();
    ASSERT_TRUE(GetOptions().DatenBackup()->Verwaltung()->MoveBackupFileToRecycleBin());
    // With 11 protected dates, days 12 to 2 are covered by 13 files, and BE_01122026.fdk is the
    // one file left to delete.
    GetOptions().DatenBackup()->Verwaltung()->SetNumberOfProtectedBackupDates(11);
    // the trash is the process's: an earlier run of the test may have left its file there
    const QString trash = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(u"Trash/files"_s);
    // A file that meets its own name in the trash is stored there under a changed one. The filter
    // therefore looks for the stem anywhere in the name, and the test compares the number before
    // and after instead of expecting one exact file.
    const auto trashed = [&] { return QDir(trash).entryList(QDir::Files).filter(u"BE_01122026"_s).size(); };
    const qsizetype before = trashed();
    TQuestionAnswers messages(
        [](const MessageRequest &r) { return r.Buttons.contains(mrYes) ? mrYes : mrOk; });
    OpenVerwaltung([&](TfrmDBBackupverwaltung &d) {
        d.actMarkAll->trigger();
        EXPECT_EQ(d.lblAuswahl->text(), u"Auswahl: 1/14 - 0,3 (MB)"_s);
        d.btnDelete->click();
        EXPECT_EQ(d.tvBackups->topLevelItemCount(), 13);
    });
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(
        messages.Requests().front().Text, u"Wollen Sie 1 Backup-Datei(en) in den Papierkorb verschieben?"_s);
    EXPECT_FALSE(QFile::exists(QDir(GetBackupFolder()).filePath(u"BE_01122026.fdk"_s)));
    EXPECT_EQ(trashed(), before + 1) << trash.toStdString();
}

TEST_F(BackupVerwaltung, CopiesTheNewestBackupOutsideAndRemembersIt)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    // SetUp has left the backup folder empty, so there is no newest backup yet. The button must
    // answer with a message and open no file dialog.
    OpenVerwaltung([&](TfrmDBBackupverwaltung &d) { d.btnCopyLast->click(); });
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests().front().Text, u"Es ist keine Backup-Datei vorhanden!\r\n"_s);

    MakeBackups();
    const QString newest = QDir(GetBackupFolder()).filePath(u"BE_12122026_1.fdk"_s);
    const QString target = QDir(FExtern).filePath(u"BE_12122026_1.fdk"_s);
    OpenVerwaltung([&](TfrmDBBackupverwaltung &d) {
        // A second presenter is set up while the first window is open, since the click opens a
        // file dialog on top of it. It has to be in place before btnCopyLast is clicked.
        ScopedModalPresenter files([&](QDialog &dialog) {
            auto *chooser = qobject_cast<QFileDialog *>(&dialog);
            ASSERT_TRUE(chooser);
            chooser->selectFile(target);
            // accept() is protected in QFileDialog, so it is called by name through the meta
            // object. The direct connection runs it at once, inside the presenter.
            QMetaObject::invokeMethod(chooser, "accept", Qt::DirectConnection);
        });
        d.btnCopyLast->click();
    });
    // The count is still 1 from the empty folder: a copy that succeeds shows no message. The
    // result is checked through the file and the stored options instead.
    EXPECT_EQ(messages.Requests().size(), 1);
    ASSERT_TRUE(QFile::exists(target));
    EXPECT_EQ(CalcFileCRC32(target), CalcFileCRC32(newest));
    const auto *backup = GetOptions().DatenBackup();
    EXPECT_EQ(backup->BackupLastExternalStoreFile(), u"BE_12122026_1.fdk"_s);
    EXPECT_EQ(backup->BackupLastExternalStoreFileCRC32(), static_cast<qint64>(CalcFileCRC32(newest)));
    // Both sides go through QDir, so a trailing slash in the stored directory makes no difference.
    EXPECT_EQ(QDir(backup->BackupLastExternalStoreDirectory()).absolutePath(), QDir(FExtern).absolutePath());
    EXPECT_EQ(backup->BackupLastExternalStoreDate(), Today());

    // several marked backups into a chosen folder
    const QString other = TempDir().filePath(u"Platte"_s);
    QDir().mkpath(other);
    OpenVerwaltung([&](TfrmDBBackupverwaltung &d) {
        ScopedModalPresenter folders([&](QDialog &dialog) {
            auto *browse = qobject_cast<TfrmBrowseForFolder *>(&dialog);
            ASSERT_TRUE(browse);
            browse->SelectFolder(other);
            SetFormModalResult(browse, mrOk);
        });
        // Row 1 is the plain file of day 12 and row 13 that of day 1. The remembered file is the
        // newest of those copied, BE_12122026.fdk, even though BE_12122026_1.fdk is newer and was
        // remembered before.
        d.SetChecked(1, true);
        d.SetChecked(13, true);
        d.btnCopyMarked->click();
    });
    EXPECT_EQ(
        QDir(other).entryList(QDir::Files), QStringList({ u"BE_01122026.fdk"_s, u"BE_12122026.fdk"_s }));
    EXPECT_EQ(backup->BackupLastExternalStoreFile(), u"BE_12122026.fdk"_s);
}

TEST_F(BackupVerwaltung, TheClosingReminderCopiesTheNewestBackupOnce)
{
    MakeBackups();
    // With a directory stored, the window proposes the full target path by itself and the save
    // button is enabled from the start.
    GetOptions().DatenBackup()->SetBackupLastExternalStoreDirectory(FExtern);
    const QString target = QDir(FExtern).filePath(u"BE_12122026_1.fdk"_s);
    const QString ask = u"Die letzte externe Sicherung einer Backup-Datei liegt schon 30 Tage zurück.\r\n\r\n"
                        "Wollen Sie jetzt die Backup-Verwaltung starten?\r\n"_s;
    const QString quit = u"Wollen Sie das Programm Lenzora jetzt beenden?"_s;

    // The whole list is compared, so this also shows that a successful copy adds no message
    // between the reminder and the question to end the program.
    EXPECT_EQ(CloseWithReminder([&](TfrmDBBackupsicherung &d) {
        EXPECT_EQ(d.windowTitle(), u"Backup-Sicherung"_s);
        EXPECT_EQ(d.edtBackupDatei->text(), u"BE_12122026_1.fdk"_s);
        EXPECT_EQ(d.lblSize->text(), u"[307.200 Bytes]"_s);
        EXPECT_EQ(QDir::fromNativeSeparators(d.edtSicherungspfad->text()), target);
        ASSERT_TRUE(d.btnSichern->isEnabled());
        d.btnSichern->click();
        EXPECT_EQ(d.ModalResult(), mrOk);
    }),
        QStringList({ ask, quit }));
    EXPECT_EQ(CalcFileCRC32(target), CalcFileCRC32(QDir(GetBackupFolder()).filePath(u"BE_12122026_1.fdk"_s)));

    // the same backup again: already there, nothing copied
    const QString already = u"Die letzte Backup-Datei wurde bereits am Sicherungsort gespeichert.\r\n"
                            "Das nochmalige Sichern am Sicherungsort ist nicht notwendig."_s;
    // The target now has the same content as the newest backup. The button reports this and leaves
    // the modal result at 0, so the window does not close as it does after a copy.
    EXPECT_EQ(CloseWithReminder([&](TfrmDBBackupsicherung &d) {
        d.btnSichern->click();
        EXPECT_EQ(d.ModalResult(), 0);
    }),
        QStringList({ ask, already, quit }));

    // a changed file of that name is kept under the next free name when the user says Ja
    {
        // Opening with WriteOnly empties the existing copy, and five other bytes take its place.
        // The name still matches the backup but the content does not, which leads to the question
        // about keeping the file.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("fremd");
    }
    const QString keep = u"Eine Backup-Datei mit diesem Namen existiert bereits am Sicherungsort.\r\n\r\n"
                         "Wollen Sie diese Datei erhalten (die Datei wird umbenannt)?"_s;
    TQuestionAnswers keepIt([&](const MessageRequest &r) {
        if (r.Text == keep)
            return mrYes;
        if (r.Text.startsWith(u"Die letzte externe Sicherung"_s))
            return mrYes;
        return mrNo;
    });
    int shown = 0;
    {
        // CloseWithReminder is not used here because it would answer the renaming question with
        // mrOk. The date is therefore set by hand, while the other reminder options keep the
        // values from the earlier calls.
        GetOptions().DatenBackup()->SetBackupLastExternalStoreDate(Today() - 30);
        TfrmMain main;
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            // The cast to a reference throws when another window appears, so nothing is clicked in
            // a wrong one.
            auto &d = dynamic_cast<TfrmDBBackupsicherung &>(dialog);
            ++shown;
            QCoreApplication::processEvents();
            d.btnSichern->click();
        });
        main.close();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(shown, 1);
    // The existing file moves aside and the backup gets the wanted name. As the stem already ends
    // in "_1", the next free name is BE_12122026_1_1.fdk; it must hold the five foreign bytes,
    // while the target matches the backup again.
    QFile kept(QDir(FExtern).filePath(u"BE_12122026_1_1.fdk"_s));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("fremd"));
    EXPECT_EQ(CalcFileCRC32(target), CalcFileCRC32(QDir(GetBackupFolder()).filePath(u"BE_12122026_1.fdk"_s)));
}

TEST_F(BackupVerwaltung, AMissingTargetFolderIsRefused)
{
    MakeBackups();
    const QString message = u"Das Sicherungsverzeichnis existiert nicht.\r\n"
                            "Sie müssen ein vorhandenes Verzeichnis als Speicherort auswählen.\r\n\r\n"
                            "Überprüfen Sie den Sicherungspfad und versuchen es danach erneut."_s;
    const QStringList texts = CloseWithReminder([&](TfrmDBBackupsicherung &d) {
        // Without a stored directory the path is empty and saving is disabled. Typing a path
        // enables the button even if its folder does not exist; that is checked on the click.
        EXPECT_TRUE(d.edtSicherungspfad->text().isEmpty()); // no folder stored yet
        EXPECT_FALSE(d.btnSichern->isEnabled());
        d.edtSicherungspfad->setText(TempDir().filePath(u"fehlt/BE.fdk"_s));
        ASSERT_TRUE(d.btnSichern->isEnabled());
        d.btnSichern->click();
        EXPECT_EQ(d.ModalResult(), 0);
    });
    // The list also holds the reminder and the question to end the program, so the message is
    // looked for within it. The folder must not have been created along the way.
    EXPECT_TRUE(texts.contains(message));
    EXPECT_FALSE(QDir(TempDir().filePath(u"fehlt"_s)).exists());
}

} // namespace

// The backup of another branch of the organisation comes back only after its question (default
// "Nein"); meanwhile the restore runs beside the window, whose timers keep ticking under a
// progress window that cannot be closed. Afterwards the title names the restored branch.
TEST_F(BackupVerwaltung, AnotherBranchsBackupAsksFirstAndTheWindowKeepsTickingMeanwhile)
{
    TInstallation installation;
    EnsureInstallation(installation);
    FillTables(1);
    // This row is in the running database and not in the other branch's backup. Reading it after
    // the refused restore shows that the data is unchanged.
    Exec(u"insert into FAHRSCHUELER (OID, AKTIV, NACHNAME) values ('C000000000000111', 'T', 'Öztürk')"_s);
    const QString organisation = Scalar(u"select OID from INSTALLATION"_s);
    const QString otherBranch = CreateDatabaseCopy(u"NeuUlm.fdb"_s);
    {
        TFbDatabase db;
        db.Connect({ otherBranch, u"SYSDBA"_s, u"masterkey"_s });
        TFbTransaction t(db);
        TFbQuery q(db, t);
        q.SetSQLText(
            u"insert into INSTALLATION (OID, FAHRSCHULE_OID, FAHRSCHULE_NAME, FAHRSCHULE_CAPTION, FILIALE) "
            "values (:OID, 'B00000000000000B', 'Fahrschule Neu-Ulm', 'Fahrschule Neu-Ulm', 'T')"_s);
        // The copy gets the OID of this installation but another FAHRSCHULE_OID. The same
        // organisation with a different branch leads to the question about the branch and not to
        // the one about another organisation.
        q.ParamAsString(u"OID"_s, organisation);
        q.ExecSQL();
        t.Commit();
    }
    FbBackupDatabase({ otherBranch, u"SYSDBA"_s, u"masterkey"_s },
        QDir(GetBackupFolder()).filePath(u"BE_11122026.fdk"_s), false, {});
    const ino_t inode = FileInode(DatabaseName());

    int branchAnswer = mrNo;
    TQuestionAnswers messages([&](const MessageRequest &r) {
        if (r.Text.contains(u"Wollen Sie das Backup trotzdem wiederherstellen?"_s))
            return branchAnswer;
        return r.Buttons.contains(mrYes) ? mrYes : mrOk;
    });
    int ticks = 0;
    int ticksWhileRestoring = 0;
    bool closeRefused = false;
    QTimer timer;
    // The timer fires only while an event loop runs in this thread. Ticks counted while the
    // progress window is visible therefore show that the restore does not block the interface.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"frmRestoreProgress"_s && w->isVisible()) {
                ++ticksWhileRestoring;
                // Tries to close the progress window on each tick. If it is still visible right
                // after close(), the request was refused, and closeRefused keeps that result for
                // the check at the end.
                w->close();
                closeRefused = closeRefused || w->isVisible();
            }
    });
    timer.start(5);
    QString title;
    const auto restore = [&] {
        OpenVerwaltung([&](TfrmDBBackupverwaltung &d) {
            const QList<QTreeWidgetItem *> items
                = d.tvBackups->findItems(u"BE_11122026.fdk"_s, Qt::MatchExactly, 2);
            ASSERT_EQ(items.size(), 1);
            QTest::mouseClick(d.tvBackups->viewport(), Qt::LeftButton, {},
                d.tvBackups->visualItemRect(items.first()).center());
            // the program's main window, as the program registers it
            TfrmMain *main = nullptr;
            // OpenVerwaltung keeps its main window to itself, so it is looked up among the
            // top-level widgets. It is registered because the restore has to reach it to renew its
            // title.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *m = qobject_cast<TfrmMain *>(w))
                    main = m;
            ASSERT_NE(main, nullptr);
            SetMainForm(main);
            // The main window is destroyed when OpenVerwaltung returns. The guard takes the
            // registration back as this lambda ends, so no pointer to a destroyed window remains.
            const auto unset = qScopeGuard([] { SetMainForm(nullptr); });
            QTest::mouseClick(d.btnRestore, Qt::LeftButton);
            // The click returns after the restore and its messages are done, so the title is
            // already the new one. It has to be read here, while the window still exists.
            title = main->windowTitle();
        });
    };
    restore();
    const auto question = std::find_if(messages.Requests().cbegin(), messages.Requests().cend(),
        [](const MessageRequest &r) { return r.Text.contains(u"trotzdem wiederherstellen"_s); });
    ASSERT_NE(question, messages.Requests().cend());
    EXPECT_TRUE(question->Text.startsWith(u"Das Backup gehört zu einer anderen Filiale der Organisation: zur "
                                          "Filiale \"Fahrschule Neu-Ulm\" (B00000000000000B)"_s))
        << question->Text.toStdString();
    EXPECT_TRUE(
        question->Text.contains(u"ist diese Installation danach die Filiale \"Fahrschule Neu-Ulm\": Ihre "
                                "Austauschdateien gelten als die dieser Filiale,"_s))
        << question->Text.toStdString();
    EXPECT_EQ(question->DefaultButton, mrNo);
    EXPECT_TRUE(
        messages.Requests().last().Text.endsWith(u"Die bisherige Datenbank ist unverändert geöffnet."_s))
        << messages.Requests().last().Text.toStdString();
    EXPECT_EQ(FileInode(DatabaseName()), inode);
    EXPECT_EQ(Scalar(u"select NACHNAME from FAHRSCHUELER"_s), u"Öztürk"_s);

    branchAnswer = mrYes;
    // Ticks from the refused attempt must not count, so the counter starts again at 0 and the
    // check below speaks for the completed restore alone.
    ticksWhileRestoring = 0;
    restore();
    EXPECT_TRUE(messages.Requests().last().Text.contains(
        u"Die Installation ist jetzt die Filiale \"Fahrschule Neu-Ulm\" (Filial-Kennung B00000000000000B"_s))
        << messages.Requests().last().Text.toStdString();
    EXPECT_EQ(Scalar(u"select FAHRSCHULE_OID from INSTALLATION"_s), u"B00000000000000B"_s);
    EXPECT_GT(ticksWhileRestoring, 0) << "the window's timers ran while the restore did";
    EXPECT_TRUE(closeRefused) << "the progress window stays while the database is away";
    EXPECT_TRUE(title.endsWith(u"Fahrschule Neu-Ulm"_s)) << title.toStdString();
    EXPECT_GT(ticks, 0);
}

// A backup of the build before the keys is brought to the current schema as it comes back, and
// the message after the restore lists every name of a row that is not there which was cleared.
TEST_F(BackupVerwaltung, ARestoredBackupOfAnEarlierBuildListsTheClearedNames)
{
    TInstallation installation;
    EnsureInstallation(installation);
    FillTables(1);
    Exec(u"insert into FAHRSCHUELER (OID, AKTIV, NACHNAME) values ('C000000000000111', 'T', 'Öztürk')"_s);
    const QString earlier = CreateDatabaseCopy(u"Frueher.fdb"_s);
    const TFbConnectParams earlierParams { earlier, u"SYSDBA"_s, u"masterkey"_s };
    // Runs each statement on a connection of its own to the copy and commits it at once.
    // MakeEarlierBuild and AddDanglingNames receive this function, so their changes go to the copy
    // and not to the running database.
    const auto exec = [&](const QString &sql) {
        TFbDatabase db;
        db.Connect(earlierParams);
        TFbTransaction t(db);
        t.ExecuteImmediate(sql);
        t.Commit();
    };
    {
        // the same installation, of an earlier build
        TFbDatabase db;
        db.Connect(earlierParams);
        TFbTransaction t(db);
        TFbQuery q(db, t);
        q.SetSQLText(
            u"insert into INSTALLATION (OID, FAHRSCHULE_OID, FAHRSCHULE_NAME) values (:OID, :FILIALE, "
            "'Fahrschule Weiß')"_s);
        // Organisation and branch are both taken from the running database. The backup then counts
        // as its own, and no question about another school or branch comes in between.
        q.ParamAsString(u"OID"_s, Scalar(u"select OID from INSTALLATION"_s));
        q.ParamAsString(u"FILIALE"_s, Scalar(u"select FAHRSCHULE_OID from INSTALLATION"_s));
        q.ExecSQL();
        t.Commit();
    }
    // The order matters: the copy is first taken back to the state without keys, since foreign
    // keys would reject names of rows that do not exist. The names are added next, and the backup
    // is taken last so that it contains both.
    MakeEarlierBuild(exec);
    const QStringList names = AddDanglingNames(exec, 3);
    FbBackupDatabase(earlierParams, QDir(GetBackupFolder()).filePath(u"BE_11122026.fdk"_s), false, {});

    TQuestionAnswers messages(
        [](const MessageRequest &r) { return r.Buttons.contains(mrYes) ? mrYes : mrOk; });
    OpenVerwaltung([&](TfrmDBBackupverwaltung &d) {
        const QList<QTreeWidgetItem *> items
            = d.tvBackups->findItems(u"BE_11122026.fdk"_s, Qt::MatchExactly, 2);
        ASSERT_EQ(items.size(), 1);
        QTest::mouseClick(
            d.tvBackups->viewport(), Qt::LeftButton, {}, d.tvBackups->visualItemRect(items.first()).center());
        QTest::mouseClick(d.btnRestore, Qt::LeftButton);
    });
    const QString told = messages.Requests().last().Text;
    EXPECT_TRUE(told.startsWith(u"Die Datenbank ist aus dem Backup vom 11.12.2026 wiederhergestellt."_s))
        << told.toStdString();
    EXPECT_TRUE(told.contains(u"Verweise auf Einträge, die es nicht gibt, wurden geleert (10):"_s))
        << told.toStdString();
    // Each cleared name stands on a line of its own, indented by two spaces. Searching with the
    // line break in front makes sure it is an entry of the list and not a word elsewhere in the
    // message.
    for (const QString &name : names)
        EXPECT_TRUE(told.contains(u"\r\n  "_s + name)) << name.toStdString();
    EXPECT_EQ(Scalar(QString::fromLatin1(SchemaVersionQuery)), QString::number(SchemaVersion));
    // RDB$RELATIONS is Firebird's system table of all tables and views. A count of 0 means the
    // table that held the cleared names was dropped once the message had shown them.
    EXPECT_EQ(Scalar(u"select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = '%1'"_s.arg(
                  QLatin1String(ClearedNamesTable))),
        u"0"_s)
        << "shown, so not listed again";
}
