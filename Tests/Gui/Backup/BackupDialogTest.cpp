// "Datenbank Sicherung" opened through its menu item, and the automatic backup of the main
// window, on a real embedded database.
#include "BackupTestSupport.h"
#include "GuiTestSupport.h"
#include "QuestionDefaults.h"
#include "ShellTestSupport.h"
#include "TestFiles.h"

#include "Core/u_DatabasePath.h"
#include "Gui/Backup/frm_IBBackup.h"
#include "Gui/Backup/frm_IBBackupProgress.h"
#include "Gui/Backup/u_BackupManager.h"
#include "Gui/frm_Main.h"
#include "Gui/u_ShellFunctions.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>

namespace {

class BackupDialog : public BackupShellFixture
{
protected:
    /// Opens "B&ackup..." from the main menu and runs drive while the dialog is shown.
    void OpenBackupDialog(const std::function<void(TfrmIBBackup &)> &drive)
    {
        TfrmMain main;
        main.UpdateActions();
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto *d = qobject_cast<TfrmIBBackup *>(&dialog);
            ASSERT_TRUE(d) << dialog.metaObject()->className();
            drive(*d);
        });
        main.ClickMenuItem(u"btnDatei_Backup"_s);
        EXPECT_EQ(presenter.Count(), 1);
    }

    static QStringList memoLines(const TfrmIBBackup &d)
    {
        return d.memStatus->Memo()->toPlainText().split(u'\n');
    }
};

TEST_F(BackupDialog, TheMenuItemWritesABackupThatRestoresWithTheSameRows)
{
    FillTables(12);
    const QString first = GetDefaultBackupFileName(u"BE"_s);
    ASSERT_FALSE(first.isEmpty());
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    OpenBackupDialog([&](TfrmIBBackup &d) {
        EXPECT_EQ(d.windowTitle(), u"Datenbank Sicherung"_s);
        EXPECT_EQ(d.FileName(), first);
        EXPECT_TRUE(d.btnStartBackup->isEnabled());
        EXPECT_FALSE(d.chkFullReport->Checked());
        d.btnStartBackup->click();
        // without the full report only the start and the end are shown
        EXPECT_EQ(memoLines(d), QStringList({ u"Backup läuft..."_s, u"Fertig!"_s }));
        EXPECT_TRUE(d.btnStartBackup->isEnabled());

        // the name was fixed when the dialog opened
        d.btnStartBackup->click();
        ASSERT_EQ(messages.Requests().size(), 1);
        EXPECT_EQ(
            messages.Requests().front().Text, u"Eine Backupdatei mit diesem Namen existiert bereits!"_s);
    });
    ASSERT_TRUE(QFile::exists(first));
    EXPECT_EQ(FileMode(first), 0600);
    const QString restored = Restore(first);
    ASSERT_FALSE(restored.isEmpty());
    for (const QString &table : BackupTestTables) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(CountIn(restored, table), 12);
    }

    // the next opening offers the next name of the day, and the full report lists the tables
    OpenBackupDialog([&](TfrmIBBackup &d) {
        EXPECT_EQ(d.FileName(), first.left(first.size() - 4) + u"_1.fdk"_s);
        d.chkFullReport->SetChecked(true);
        d.btnStartBackup->click();
        const QStringList lines = memoLines(d);
        EXPECT_EQ(lines.front(), u"Backup läuft..."_s);
        EXPECT_EQ(lines.back(), u"Fertig!"_s);
        EXPECT_GT(lines.size(), 10);
        EXPECT_TRUE(lines.filter(u"MANDANT"_s).size() > 0);
    });
    EXPECT_EQ(ListBackupFiles(GetBackupFolder(), 0).size(), 2);
}

TEST_F(BackupDialog, AFailedBackupSaysSoAndLeavesNoFile)
{
    SetDatabaseSettingsProvider([this] {
        return TDatabaseSettings { TempDir().filePath(u"fehlt.fdb"_s), u"SYSDBA"_s, u"masterkey"_s };
    });
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    OpenBackupDialog([&](TfrmIBBackup &d) {
        d.btnStartBackup->click();
        EXPECT_EQ(memoLines(d), QStringList({ u"Backup läuft..."_s }));
        EXPECT_TRUE(d.btnStartBackup->isEnabled());
    });
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_TRUE(messages.Requests().front().Text.startsWith(u"Die Datensicherung ist fehlgeschlagen"_s))
        << messages.Requests().front().Text.toStdString();
    EXPECT_TRUE(QDir(GetBackupFolder()).isEmpty());
}

TEST_F(BackupDialog, AReadOnlyDialogCannotStart)
{
    ScopedModalPresenter presenter([](QDialog &dialog) {
        auto &d = dynamic_cast<TfrmIBBackup &>(dialog);
        EXPECT_FALSE(d.btnStartBackup->isEnabled());
    });
    EXPECT_FALSE(TfrmIBBackup::Execute({}, true));
    EXPECT_EQ(presenter.Count(), 1);
}

TEST(BackupProgressWindow, MovesInStepsOfMoreThanThreePercentAndRefusesToClose)
{
    TfrmIBBackupProgress form;
    EXPECT_EQ(form.windowTitle(), u"Datenbank Backup"_s);
    const struct
    {
        int index, position;
    } steps[] = { { 1, 0 }, { 30, 0 }, { 40, 4 }, { 70, 4 }, { 80, 8 }, { 999, 100 }, { 5000, 100 } };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.index);
        BackupProgress(form, s.index);
        EXPECT_EQ(form.Position(), s.position);
        EXPECT_EQ(form.prbCurrent->value(), s.position);
    }
    form.show();
    form.close();
    EXPECT_TRUE(form.isVisible());
}

// Closing the shown main window with the backup before closing and a due external copy:
// "Ja" to the reminder opens the copy dialog, which the user closes without copying; "Ja"
// to ending the program then ends it in the running event loop, without a second backup
// and without the reminder again.
TEST_F(BackupDialog, EndingAfterTheExternalCopyReminderRunsTheClosingSequenceOnce)
{
    TTestSettings settings;
    ScopedMessagePresenter startup([](const MessageRequest &) { return mrNo; });
    ScopedModalPresenter startupDialogs([](QDialog &) {});
    TfrmMain main;
    main.show();
    QCoreApplication::processEvents(); // the start-up sequence: wizard and login cancelled
    BenutzerManager().LoginMasterAdmin();
    BenutzerManager().SetLoggedIn(true);
    auto *backup = GetOptions().DatenBackup();
    backup->SetAutoBackup(true);
    backup->SetBackupBeforeClose(true);
    backup->SetBackupReminding(false);
    backup->SetBackupExternalStoreReminding(true);
    backup->SetBackupLastExternalStoreDate(Today() - 30);
    GetOptions().Fragen()->SetAskBeforeFastTerminate(false);

    int reminders = 0;
    int endQuestions = 0;
    ScopedMessagePresenter answers([&](const MessageRequest &r) {
        if (r.Text.startsWith(u"Die letzte externe Sicherung"_s))
            return ++reminders == 1 ? mrYes : mrNo;
        if (r.Text == u"Wollen Sie das Programm Lenzora jetzt beenden?"_s) {
            ++endQuestions;
            EXPECT_EQ(r.DefaultButton, mrYes);
            return mrYes;
        }
        ADD_FAILURE() << r.Text.toStdString();
        return mrNo;
    });
    QStringList dialogs;
    ScopedModalPresenter copyDialog(
        [&](QDialog &d) { dialogs << QString::fromLatin1(d.metaObject()->className()); });
    QTimer::singleShot(0, &main, [&main] { main.close(); });
    QTimer endless; // a closing loop never ends the test
    endless.setSingleShot(true);
    QObject::connect(&endless, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    endless.start(60000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(dialogs, QStringList { u"TfrmDBBackupsicherung"_s });
    EXPECT_EQ(reminders, 1);
    EXPECT_EQ(endQuestions, 1);
    EXPECT_EQ(ListBackupFiles(GetBackupFolder(), 0).size(), 1);
}

TEST_F(BackupDialog, TheAutomaticBackupWritesTheNextFreeName)
{
    FillTables(3);
    const QString first = GetDefaultBackupFileName(u"BE"_s);
    EXPECT_TRUE(RunShellFunction(u"TBackupManager"_s));
    EXPECT_TRUE(RunShellFunction(u"TBackupManager"_s));
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(first.left(first.size() - 4) + u"_1.fdk"_s));

    // without a backup folder there is no name
    QDir(GetBackupFolder()).removeRecursively();
    try {
        RunShellFunction(u"TBackupManager"_s);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Kein gültiger Backup Dateiname!"_s);
    }
}

} // namespace
