/*
 * Drives the export and import dialogs as a user would, by file and through a locally started
 * export server, and checks the messages shown, the files written and the rows that arrive. Most
 * tests share one fixture: branch A is filled and exports, ToBranchB switches the database and the
 * module, and branch B imports. Menu opens a main window, clicks a menu item and hands the dialogs
 * that appear to a callback, so the checks on a dialog run inside that callback while it is open.
 * Message presenters have to exist before the click, since they answer and record the questions
 * asked meanwhile. The last tests use no fixture and cover the progress window, the size texts and
 * the placement of the conflict dialog.
 */
#include "ExchangeTestSupport.h"
#include "ExportServerProcess.h"
#include "UserActions.h"

#include "LayoutCheck.h"
#include "QuestionDefaults.h"
#include "TcpProxy.h"
#include "TestFiles.h"

#include "Core/u_DatabasePath.h"
#include "Core/u_FileUtils.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/frm_InputQuery.h"
#include "Gui/DBExport/frm_DBExport.h"
#include "Gui/DBExport/u_WorkProgress.h"
#include "Gui/DBImport/frm_DBImport.h"
#include "Gui/DBImport/frm_DBImportKonflikt.h"
#include "Gui/frm_Main.h"
#include "Models/u_BVBenutzerBOM.h"
#include "Models/u_BenutzerManager.h"
#include "Models/u_BerichtBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_InstallationBOM.h"
#include "Platform/Rtl/ComponentStream.h"
#include "Platform/Rtl/IniFile.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Forms.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// FModule belongs to the database of the current branch. It is therefore rebuilt after a branch
// switch and released before the base fixture tears down. The helpers are static where they need
// neither the module nor the fixture's data.
class DBExchangeDialogs : public ExchangeFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because OpenModule already reads and writes the database.
        ExchangeFixture::SetUp();
        OpenModule();
        // the window-state file belongs to the test process, not to the test
        TIniFile ini(GetWindowStateFileName());
        // Folders remembered by an earlier test would show up as extra entries in the file name
        // boxes; the folder tests expect an empty history at their first opening.
        ini.EraseSection(ExportFolders);
        ini.EraseSection(ImportFolders);
        ini.UpdateFile();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the user is logged out while the module still exists, and the
        // module goes before the base fixture.
        BenutzerManager().Logout();
        FModule.reset();
        ExchangeFixture::TearDown();
    }
    // The module of the current branch; its database knows both branches, as after an
    // earlier exchange.
    void OpenModule()
    {
        // Released explicitly and first. Assigning the new module alone would construct it while
        // the old one still existed, and the statements below would run beside the old one.
        FModule.reset();
        // Inserts a branch only where it is missing, so the function can run again on the same
        // database without violating a key. Scalar gives text, hence the comparison with "0".
        for (const auto &[oid, name] :
            { std::pair { BranchA, u"Filiale Nord"_s }, { BranchB, u"Filiale Süd"_s } })
            if (Scalar(u"select count(*) from FAHRSCHULE where OID = :P1"_s, oid) == u"0"_s)
                Exec(u"insert into FAHRSCHULE (OID, NAME) values (:P1, :P2)"_s, { oid, name });
        // Made once both branch rows are in place; the export dialog is expected to list two
        // branches.
        FModule = std::make_unique<TdmDataBase>();
        BenutzerManager().LoginMasterAdmin();
        BenutzerManager().SetLoggedIn(true);
    }
    void ToBranchB()
    {
        // The switch has to come first, since OpenModule adds the branches to whichever database
        // is current and logs in there.
        SwitchToBranchB();
        OpenModule();
    }

    /// Clicks the menu item; drive acts in every dialog the click shows.
    void Menu(const QString &item, const std::function<void(QDialog &)> &drive)
    {
        // A new main window for each call makes each call a fresh start of the dialog. The tests
        // on remembered folders and selections rely on this as their restart: what the second
        // opening shows has to come from the files on disk.
        TfrmMain main;
        main.UpdateActions();
        // Has to exist before the click, which returns once the dialogs are closed. Dialogs opened
        // from within a dialog, such as the password or conflict dialog, reach the same callback,
        // so the callbacks tell them apart by qobject_cast.
        ScopedModalPresenter presenter(drive);
        main.ClickMenuItem(item);
        // Without this check a menu item that opens nothing would let the test pass, because none
        // of the checks in drive would have run.
        EXPECT_GE(presenter.Count(), 1);
    }

    /// Answers questions with Ja and every other message with OK; keeps their texts.
    static std::unique_ptr<ScopedMessagePresenter> Messages()
    {
        // Handed out as a pointer so that a test can end one recording and begin another. Call
        // reset() before assigning the next one: the assignment alone would create the new
        // presenter while the old one still existed.
        return std::make_unique<TQuestionAnswers>(
            [](const MessageRequest &r) { return r.Buttons.contains(mrYes) ? mrYes : mrOk; });
    }
    static QStringList Texts(const ScopedMessagePresenter &messages)
    {
        // Texts come in the order shown. In the import tests the first is the question about
        // closing the windows, which is why many of them compare mid(1).
        QStringList texts;
        for (const auto &r : messages.Requests())
            texts << r.Text;
        return texts;
    }
    static void TickBranch(QListWidget *list, const QString &oid)
    {
        // An OID that is not in the list ticks nothing and reports nothing; the test then fails
        // later, at the missing recipient.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toString() == oid)
                list->item(i)->setCheckState(Qt::Checked);
    }
    static void WaitForLogin(const std::function<bool()> &running)
    {
        // The login goes on while events are handled, so the loop keeps handling them instead of
        // sleeping. After 20 seconds it gives up without failing; the checks that follow in the
        // tests show whether the login succeeded.
        QElapsedTimer timer;
        timer.start();
        while (running() && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    static void TypePassword(QDialog &dialog, const QString &password)
    {
        // Any dialog that is not the expected main dialog ends up here, so the cast also catches
        // an unexpected one and names its class. Both fields get the same text, as the dialog
        // refuses two different entries.
        auto *d = qobject_cast<TfrmDBTransferPasswort *>(&dialog);
        ASSERT_TRUE(d) << dialog.metaObject()->className();
        d->edtPasswort1->setText(password);
        d->edtPasswort2->setText(password);
        d->btnOk->click();
    }

    /// Registers the school at the server (with the organisation's login hash unless another is
    /// given), starts it and names it in the settings.
    void StartServer(ExportServerProcess &server, const QString &loginHash = {})
    {
        // A failed ASSERT leaves just this function, not the test. Callers therefore ask
        // HasFatalFailure() afterwards and stop, instead of running into a login without a server.
        ASSERT_EQ(
            server.RegisterSchool(MainOID, loginHash.isEmpty() ? Keys().ServerLoginHash() : loginHash), 0);
        ASSERT_TRUE(server.Start());
        // Written after the start, with the port of this server process; the dialogs find the
        // server through these settings.
        TIniFile ini(GetOptions().FileName());
        ini.WriteString(u"DBExport"_s, u"DBEServer"_s, u"127.0.0.1"_s);
        ini.WriteString(u"DBExport"_s, u"DBEServerPort"_s, QString::number(server.Port()));
        ini.UpdateFile();
    }
    /// Starts server as StartServer does, and uploads branch A's learners for branch B with the
    /// password "Filialpasswort"; the exchange file sent.
    QByteArray StartServerWithUpload(ExportServerProcess &server)
    {
        StartServer(server);
        if (HasFatalFailure())
            return {};
        // The data is exported while branch A is still the current branch. Code 111 stands for the
        // learners, the item that sits in row 3 of the dialogs' lists.
        FillBranchA();
        TExportManager exporter;
        const QByteArray exchange = ExportFrom(exporter, { 111 });
        TDBERestAdminClient sender(u"127.0.0.1"_s, server.Port());
        sender.SetIdentity(MainOID, Keys().ServerSecret(), BranchA);
        // ASSERT macros return without a value and so cannot stand in a function that returns a
        // QByteArray; the lambda gives them a void function. A failed upload still reaches the
        // return below, and the caller notices it through HasFatalFailure().
        [&] {
            ASSERT_EQ(sender.Upload(exchange, u"Filialpasswort"_s, { BranchB }), TDBERestAdminClient::trOk);
        }();
        return exchange;
    }
    /// The server's file of that upload.
    QString StoredUpload() const
    {
        // The folder is named after the receiving branch and the file after the sending one, so
        // the order is MainOID, BranchB, BranchA.
        return TempDir().filePath(u"server/files/%1/%2/%3.dbe"_s.arg(MainOID, BranchB, BranchA));
    }
    static bool CaptionShown(const QWidget *dialog, const QString &caption)
    {
        // isVisibleTo asks whether the label would show together with the dialog, so the answer
        // does not depend on the dialog itself being on screen. The text has to match exactly,
        // colon included.
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            if (label->text() == caption && label->isVisibleTo(dialog))
                return true;
        return false;
    }
    static QList<Qt::CheckState> Ticks(const QListWidget *list)
    {
        // Keeps the three-valued state rather than a bool, so a comparison also notices rows that
        // are partially ticked because another row needs them.
        QList<Qt::CheckState> ticks;
        for (int i = 0; i < list->count(); ++i)
            ticks << list->item(i)->checkState();
        return ticks;
    }
    static QStringList Entries(const QComboBox *files)
    {
        QStringList entries;
        for (int i = 0; i < files->count(); ++i)
            entries << files->itemText(i);
        return entries;
    }
    /// Opens dialog D through its menu item and drives it; its file chooser takes chosen.
    template <class D>
    void OpenChoosing(const QString &item, const QString &chosen, const std::function<void(D &)> &drive)
    {
        // The file chooser opens while drive is still running, at its click on btnFileName. The
        // callback is then entered a second time, for the chooser, and the name is set there
        // before drive goes on.
        Menu(item, [&](QDialog &dialog) {
            if (auto *files = qobject_cast<QFileDialog *>(&dialog)) {
                EXPECT_EQ(files->defaultSuffix(), u"eda"_s);
                files->selectFile(chosen);
                dialog.accept(); // QFileDialog::accept, which checks the name
                return;
            }
            auto *d = qobject_cast<D *>(&dialog);
            ASSERT_TRUE(d) << dialog.metaObject()->className();
            // drive leaves the dialog open, as it is cancelled here afterwards. What the dialog
            // remembers in these tests is thus remembered although nothing was exported or
            // imported.
            drive(*d);
            d->btnCancel->click();
        });
    }
    /// Types name into the input dialog and confirms it.
    static void Answer(QDialog &dialog, const QString &name)
    {
        auto *query = qobject_cast<TfrmInputQuery *>(&dialog);
        ASSERT_TRUE(query) << dialog.metaObject()->className();
        EXPECT_EQ(query->windowTitle(), u"Auswahl speichern"_s);
        query->edtInputValue->SetText(name);
        query->findChild<QPushButton *>(u"btnBarBtnOk"_s)->click();
    }
    static void ExpectWhole(QWidget *window, const QString &name)
    {
        // Several rounds, because handling one event can post further layout or paint events; the
        // geometry is checked after they have settled.
        for (int i = 0; i < 40; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(LayoutProblems(window), QStringList()) << name.toStdString();
        SaveShot(window, name);
    }
    static QString SelectionValue(const QString &section, const QString &name)
    {
        // Opens the settings file anew, so the answer is what was written to disk. "(none)" tells
        // a missing entry from one that is there but empty.
        return TIniFile(GetOptions().FileName()).ReadString(section, name, u"(none)"_s);
    }

    // The two folder sections lie in the window-state file, the two selection sections in the
    // settings file; SetUp clears the folder sections and leaves the selections alone.
    static inline const QString ExportFolders = u"DBExport.ExportDateien"_s;
    static inline const QString ImportFolders = u"DBImport.ImportDateien"_s;
    static inline const QString ExportSelections = u"DBExport.Export.SelectionNameValues"_s;
    static inline const QString ImportSelections = u"DBExport.Import.SelectionNameValues"_s;

    std::unique_ptr<TdmDataBase> FModule;
};

/// Counts the progress windows that were shown.
class ProgressWindowWatch : public QObject
{
public:
    // A filter on the application object sees the events of all its widgets, so the window is
    // noticed without a pointer to it, even if it is gone again when the click returns.
    ProgressWindowWatch() { qApp->installEventFilter(this); }
    ~ProgressWindowWatch() override { qApp->removeEventFilter(this); }
    // Open to the tests, which set it back to 0 before counting the next transfer.
    int Shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Counts show events, not windows: one window hidden and shown again would count twice.
        if (event->type() == QEvent::Show && qobject_cast<TWorkProgressForm *>(watched)) {
            ++Shown;
            EXPECT_EQ(static_cast<QWidget *>(watched)->windowTitle(), u"Fortschrittsanzeige"_s);
        }
        // The event is only watched; true would keep it from the window.
        return false;
    }
};

} // namespace

// Export to a file from branch A, import in branch B; a changed learner asks, and the two
// answers decide which version stays; a second import changes nothing.
TEST_F(DBExchangeDialogs, AFileFromTheExportMenuIsImportedThroughTheImportMenu)
{
    FillBranchA();
    // The test does not create the folder "Austausch" itself; it expects to find it with mode 0700
    // after the export.
    const QString file = TempDir().filePath(u"Austausch/D141226.eda"_s);
    auto messages = Messages();
    Menu(u"btnDatei_Export"_s, [&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDBExport *>(&dialog);
        ASSERT_TRUE(d) << dialog.metaObject()->className();
        EXPECT_EQ(d->windowTitle(), u"Daten exportieren"_s);
        EXPECT_EQ(d->vlvFahrschule->count(), 2);
        EXPECT_EQ(d->vlvExportItems->count(), 24);
        d->vlvExportItems->SetTicked(8, true); // "Ausbildung"
        // One tick on "Ausbildung" marks the rows it depends on partially, which tells the user
        // what else goes into the file.
        for (int row : { 3, 4, 5, 7, 18 }) // learners, instructors, vehicles, topics, training types
            EXPECT_EQ(d->vlvExportItems->item(row)->checkState(), Qt::PartiallyChecked) << row;
        d->edtFileName->setEditText(QDir::toNativeSeparators(file));
        // First attempt without a recipient: it brings the first of the two expected messages and
        // must leave no file behind.
        d->btnStartExport->click();
        EXPECT_FALSE(QFile::exists(file));
        TickBranch(d->vlvFahrschule, BranchB);
        d->btnStartExport->click();
        EXPECT_TRUE(QFile::exists(file));
        // the school's data is the user's alone
        EXPECT_EQ(FileMode(file), 0600);
        EXPECT_EQ(FileMode(TempDir().filePath(u"Austausch"_s)), 0700);
        EXPECT_EQ(FileMode(GetExportFolder()), 0700);
        // Taking the tick back also clears the partial marks it caused, as row 3 shows.
        d->vlvExportItems->SetTicked(8, false);
        EXPECT_EQ(d->vlvExportItems->item(3)->checkState(), Qt::Unchecked);
        d->btnCancel->click();
    });
    EXPECT_EQ(Texts(*messages),
        (QStringList { u"Sie haben keine(n) Empfänger ausgewählt!"_s,
            u"Die Daten wurden in die Datei \"%1\" exportiert."_s.arg(QDir::toNativeSeparators(file)) }));

    ToBranchB();
    // Runs one whole import and returns how many conflict dialogs came up. These appear while the
    // click on btnStartImport is still being handled, so the callback meets them before the checks
    // after that click.
    const auto import = [&](const std::function<void(TfrmDBImportKonflikt &)> &conflict) {
        int conflicts = 0;
        Menu(u"btnDatei_Import"_s, [&](QDialog &dialog) {
            if (auto *k = qobject_cast<TfrmDBImportKonflikt *>(&dialog)) {
                ++conflicts;
                // Without a callback no button of the conflict dialog is clicked; the calls that
                // pass {} expect no conflict and check for 0.
                if (conflict)
                    conflict(*k);
                return;
            }
            auto *d = qobject_cast<TfrmDBImport *>(&dialog);
            ASSERT_TRUE(d) << dialog.metaObject()->className();
            EXPECT_FALSE(d->cbbSelectFiliale->isVisibleTo(d));
            EXPECT_FALSE(CaptionShown(d, u"Filialauswahl:"_s));
            d->edtFileName->setEditText(file);
            d->vlvImportItems->SetTicked(8, true);
            d->btnStartImport->click();
            // no message: the progress bar says that the import ended
            EXPECT_TRUE(d->pgbWorkProgress->isVisibleTo(d));
            EXPECT_EQ(d->pgbWorkProgress->text(), u"Fertig"_s);
            d->btnCancel->click();
        });
        return conflicts;
    };
    // The old presenter goes before the new one is made, and the export's messages do not mix with
    // those of the import.
    messages.reset();
    messages = Messages();
    EXPECT_EQ(import({}), 0);
    EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 1);
    EXPECT_EQ(Count(u"PRAXISFAHRSTUNDE"_s), 2);
    EXPECT_EQ(import({}), 0); // the same file again: nothing differs

    // Changes the stored name so that it differs from the file, which makes the next import ask.
    Exec(u"update FAHRSCHUELER set NACHNAME = 'Lokal'"_s);
    // Keeping has to come first. It leaves "Lokal" in the database, so the second round meets the
    // same conflict again; after taking the file's version nothing would differ and no dialog
    // would appear.
    for (const bool take : { false, true }) {
        SCOPED_TRACE(take ? "take" : "keep");
        EXPECT_EQ(import([&](TfrmDBImportKonflikt &k) {
            EXPECT_EQ(k.windowTitle(), u"Konflikt Dialog"_s);
            // Column 0 holds the field's name, column 1 the local value and column 2 the value
            // from the file. Bold marks the fields that differ, so "Nachname" is bold and the
            // equal "Vorname" is not.
            const auto rows = k.vlvList->findItems(u"Nachname"_s, Qt::MatchExactly, 0);
            ASSERT_EQ(rows.size(), 1);
            EXPECT_EQ(rows.at(0)->text(1), u"Lokal"_s);
            EXPECT_EQ(rows.at(0)->text(2), u"Öztürk-Müller"_s);
            EXPECT_TRUE(rows.at(0)->font(0).bold());
            const auto same = k.vlvList->findItems(u"Vorname"_s, Qt::MatchExactly, 0);
            ASSERT_EQ(same.size(), 1);
            EXPECT_FALSE(same.at(0)->font(0).bold());
            // Boolean fields are shown as words rather than as numbers.
            EXPECT_EQ(k.vlvList->findItems(u"Aktiv"_s, Qt::MatchExactly, 0).at(0)->text(1), u"Ja"_s);
            (take ? k.btnTake : k.btnStay)->click();
        }),
            1);
        EXPECT_EQ(Scalar(u"select NACHNAME from FAHRSCHUELER"_s), take ? u"Öztürk-Müller"_s : u"Lokal"_s);
    }
}

// A second export into the file of the first, while the dialog stays open, asks first:
// "Nein" keeps the first file, "Ja" writes the new one. Each written file is reported.
TEST_F(DBExchangeDialogs, ASecondExportIntoTheSameFileAsksBeforeOverwriting)
{
    FillBranchA();
    const QString file = TempDir().filePath(u"D150626.eda"_s);
    const QString written
        = u"Die Daten wurden in die Datei \"%1\" exportiert."_s.arg(QDir::toNativeSeparators(file));
    // One answer for each question expected, used up in order: the second export is declined, the
    // third confirmed. The first export finds no file and asks nothing.
    QList<int> answers { mrNo, mrYes };
    QStringList reports;
    ScopedMessagePresenter messages([&](const MessageRequest &r) {
        // Reports and questions arrive through the same presenter and are told apart by their
        // icon; a report must not use up an answer.
        if (r.Icon == mtInformation) {
            EXPECT_EQ(r.Buttons, QList<int> { mrOk });
            EXPECT_EQ(r.DefaultButton, mrOk);
            reports << r.Text;
            return mrOk;
        }
        // "Nein" has to be the preset button, so that a hasty Enter keeps the existing file.
        EXPECT_EQ(r.DefaultButton, mrNo);
        return answers.takeFirst();
    });
    Menu(u"btnDatei_Export"_s, [&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDBExport *>(&dialog);
        ASSERT_TRUE(d) << dialog.metaObject()->className();
        TypePath(d->edtFileName, file);
        TickRow(d->vlvFahrschule,
            d->vlvFahrschule->row(d->vlvFahrschule->findItems(u"Filiale Süd"_s, Qt::MatchExactly).value(0)));
        TickRow(d->vlvExportItems, 3); // "Fahrschüler"
        ClickButton(d->btnStartExport);
        ASSERT_TRUE(QFile::exists(file));
        EXPECT_EQ(reports, QStringList { written });
        {
            // Both exports hold the same data, so the first file gets a tail of its own. After
            // "Nein" the tail must still be there; after "Ja" it must be gone, which also shows
            // that the old file was replaced and not written over in part.
            QFile marked(file); // the first file, marked
            ASSERT_TRUE(marked.open(QIODevice::Append));
            marked.write("erste Datei");
        }
        // Reads the file from disk at each call, since its content is compared before and after
        // the clicks.
        const auto content = [&] {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        };
        const QByteArray first = content();
        ClickButton(d->btnStartExport); // "Nein"
        EXPECT_EQ(content(), first);
        EXPECT_EQ(reports.size(), 1) << "nothing written, nothing reported";
        ClickButton(d->btnStartExport); // "Ja"
        EXPECT_NE(content(), first);
        EXPECT_EQ(reports, (QStringList { written, written }));
        EXPECT_FALSE(content().endsWith("erste Datei"));
        ClickButton(d->btnCancel);
    });
    // Three clicks give four messages: the first report, the question answered with "Nein", the
    // question answered with "Ja", and the second report. Index 1 is therefore the first question.
    ASSERT_EQ(messages.Requests().size(), 4);
    EXPECT_EQ(messages.Requests().at(1).Text,
        u"Die Datei \"%1\" ist bereits vorhanden.\r\nWollen Sie die Datei überschreiben?"_s.arg(
            QDir::toNativeSeparators(file)));
    EXPECT_EQ(messages.Requests().at(1).Icon, mtConfirmation);
}

TEST_F(DBExchangeDialogs, ImportRefusalsOfTheDialog)
{
    // Three attempts in one opening, each clearing the obstacle of the one before: no name, a name
    // without a file, a file with no item ticked. The question about closing the windows is asked
    // once, ahead of the three refusals.
    auto messages = Messages();
    Menu(u"btnDatei_Import"_s, [&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDBImport *>(&dialog);
        ASSERT_TRUE(d);
        d->edtFileName->setEditText({});
        d->btnStartImport->click();
        d->edtFileName->setEditText(TempDir().filePath(u"fehlt.eda"_s));
        d->btnStartImport->click();
        // An empty file is enough, because the dialog complains about the missing ticks and not
        // about the content.
        QFile(TempDir().filePath(u"da.eda"_s)).open(QIODevice::WriteOnly);
        d->edtFileName->setEditText(TempDir().filePath(u"da.eda"_s));
        d->btnStartImport->click();
        d->btnCancel->click();
    });
    EXPECT_EQ(Texts(*messages),
        (QStringList { u"Vor dem Import von Daten werden alle Fenster geschlossen.\r\n"
                       "Nicht gespeicherte Daten gehen verloren.\r\n\r\n"
                       "Wollen Sie mit dem Import weiter machen?\r\n"_s,
            u"Sie haben keinen Dateinamen eingegeben."_s, u"Keine Importdatei mit diesem Namen gefunden."_s,
            u"Sie haben keine Tabelle(n) zum Importieren ausgewählt."_s }));
}

// A file that another school signed is named as such in the import window and brings nothing;
// the progress bar does not say "Fertig".
TEST_F(DBExchangeDialogs, AFileOfAnotherSchoolIsRefusedWithItsMessage)
{
    FillBranchA();
    const QString file = TempDir().filePath(u"Fremd.eda"_s);
    // another school, which knows the main OID and the branches, with a master password of its own
    GetOptions().SetMasterPasswort(TBenutzer::MakePasswortHash(
        u"Regenbogen-Zentrale 2026"_s, "Salz der anderen", MinMasterPasswortRounds));
    // Exports while the other master password is set; the organisation's own is put back before
    // branch B imports.
    TExportManager other;
    // Selects the learners directly on the export item, as no dialog takes part in this export.
    other.FindItem(111)->IncSelectCount();
    // The header names branch B and a date a week ahead, so neither the recipient nor the expiry
    // can be the reason for the refusal; what remains is the foreign master password.
    other.OnBeforeExport = [](TExportFileHeader &header, bool &) {
        header.Expiry = Today() + 7;
        header.Recipients = { BranchB };
    };
    ASSERT_TRUE(other.ExportToFile(file));
    GetOptions().SetMasterPasswort(Master);
    ToBranchB();
    auto messages = Messages();
    Menu(u"btnDatei_Import"_s, [&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDBImport *>(&dialog);
        ASSERT_TRUE(d);
        d->edtFileName->setEditText(file);
        d->vlvImportItems->SetTicked(8, true);
        d->btnStartImport->click();
        // A refused file leaves the progress bar hidden, where a finished import shows it with
        // "Fertig".
        EXPECT_FALSE(d->pgbWorkProgress->isVisibleTo(d));
        d->btnCancel->click();
    });
    // of the organisation's main OID and its count, the file may as well be the organisation's under
    // a master password it abandoned: told as that, with both possibilities
    ASSERT_EQ(Texts(*messages).size(), 2);
    EXPECT_EQ(Texts(*messages).at(1), QString::fromUtf16(MsgMasterPasswortAnderesAnZentrale));
    EXPECT_TRUE(Texts(*messages).at(1).contains(u"oder die Datei stammt nicht aus dieser Organisation"_s));
    EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 0);
}

// A report package changing "Tagesplanung", given to "Daten importieren" with "Berichte" ticked:
// made by an outsider, unsealed or sealed under keys he can compute, it is refused and the stored
// report stays; sealed by the organisation, it lists the change and asks first, "Nein" keeping it.
TEST_F(DBExchangeDialogs, AReportPackageFromOutsideIsRefusedAndOneOfTheOrganisationAsksFirst)
{
    ToBranchB();
    // Version 11 is stored and the package brings 99, so the version alone tells afterwards which
    // report is in the database.
    Exec(u"insert into BERICHT (OID, BERICHT_RID, BERICHT_VERSION, NAME) "
         "values ('DEF0000000010100', 10100, 11, 'Tagesplanung')"_s);
    QByteArray df210;
    {
        // Builds the report list as a component stream by hand: signature, list begin, one report,
        // list end. The order is that of the format, and the report carries the OID of the stored
        // one so that it counts as a change to it.
        TComponentWriter writer(df210);
        writer.WriteSignature();
        writer.WriteListBegin();
        TBericht bericht;
        bericht.SetOIDAsString(u"DEF0000000010100"_s);
        bericht.SetBerichtRID(10100);
        bericht.SetBerichtVersion(99);
        bericht.SetName(u"Tagesplanung"_s);
        bericht.SetBerichtSource(u"<report version=\"1\"><title>Konto: DE00 0000</title></report>"_s);
        bericht.WriteObject(&writer);
        writer.WriteListEnd();
    }
    const QByteArray plain = TExportManager::BuildStandardBerichtePackage(df210, 99);
    const QByteArray sealed = Sealed(plain);
    // Takes the first 32 bytes of the genuine file as its head, but derives the keys from an empty
    // secret, a fixed label and the main OID. None of this needs the organisation's master
    // password, so the seal must not be accepted.
    const QByteArray computed = SealWithHead(
        sealed.left(32), plain, TOrganisationKeys::Derive({}, "Lenzora Austauschdatei", MainOID));
    const QString question
        = u"Die Datei ändert folgende Standard-Berichte dieser Installation:\r\n"
          "- Tagesplanung (Version 99 statt 11)\r\n\r\n"
          "Standard-Berichte bestimmen, was Rechnungen, Verträge und Listen drucken, die "
          "Bankverbindung eingeschlossen. Sollen diese Standard-Berichte übernommen werden?"_s;
    // The case that accepts the change stands last, as it raises the stored version to 99. The
    // cases before it expect version 11 to stay, and the question names "99 statt 11".
    const struct
    {
        const char *name;
        QByteArray file;
        int answer;
        QStringList messages;
        QString stored;
    } cases[] = {
        { "unsealed", plain, mrNo, { QString::fromUtf16(MsgForeignPackage) }, u"Tagesplanung 11"_s },
        { "sealed under a key an outsider computes", computed, mrNo, { QString::fromUtf16(MsgAltered) },
            u"Tagesplanung 11"_s },
        { "sealed by the organisation, Nein", sealed, mrNo, { question }, u"Tagesplanung 11"_s },
        { "sealed by the organisation, Ja", sealed, mrYes, { question }, u"Tagesplanung 99"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = TempDir().filePath(u"Berichte.rep"_s);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.file);
        }
        // The question about the reports gets the answer of the case. The earlier one about
        // closing the windows has to be confirmed in all cases, or the import would not begin.
        TQuestionAnswers messages([&](const MessageRequest &r) {
            if (r.Text.contains(u"Standard-Berichte"_s))
                return c.answer;
            return r.Buttons.size() > 1 ? mrYes : mrOk; // the import closes the windows
        });
        bool done = false;
        Menu(u"btnDatei_Import"_s, [&](QDialog &dialog) {
            auto *d = qobject_cast<TfrmDBImport *>(&dialog);
            ASSERT_TRUE(d);
            d->edtFileName->setEditText(file);
            d->vlvImportItems->SetTicked(20, true); // "Berichte"
            QTest::mouseClick(d->btnStartImport, Qt::LeftButton);
            // Noted while the dialog is still open, since it can no longer be asked once Menu has
            // returned.
            done = d->pgbWorkProgress->isVisibleTo(d) && d->pgbWorkProgress->format() == u"Fertig"_s;
            QTest::mouseClick(d->btnCancel, Qt::LeftButton);
        });
        ASSERT_FALSE(Texts(messages).isEmpty());
        EXPECT_TRUE(Texts(messages).first().startsWith(u"Vor dem Import von Daten"_s));
        EXPECT_EQ(Texts(messages).mid(1), c.messages);
        // True for both cases with the sealed file: answering "Nein" keeps the report, but the
        // file was read to its end all the same.
        EXPECT_EQ(done, c.file == sealed) << "\"Fertig\" only where the file was read";
        // Name and version are joined into one text, such as "Tagesplanung 11", so that one
        // comparison covers both.
        EXPECT_EQ(
            Scalar(u"select NAME || ' ' || BERICHT_VERSION from BERICHT where OID = 'DEF0000000010100'"_s),
            c.stored);
    }
}

// Checks the dialog by itself, without export or server: its buttons, its answers to differing and
// short entries, and the box that shows the password in plain text.
TEST_F(DBExchangeDialogs, ThePasswordOfAnUploadIsAskedTwiceAndShortOnesAreQuestioned)
{
    // both password dialogs name both their buttons
    for (const bool twice : { true, false }) {
        TfrmDBTransferPasswort shown(twice);
        EXPECT_EQ(shown.btnOk->text(), u"OK"_s);
        EXPECT_EQ(shown.btnCancel->text(), u"&Abbruch"_s);
    }
    // One dialog serves all cases, which is why the loop has to reset its result.
    TfrmDBTransferPasswort dialog(true);
    dialog.show();
    // A short password is questioned but can be kept: for "abc" with its 3 characters, mrRetry
    // leaves the dialog without a result and mrYes accepts it. The 11 characters of "Sommer2026!"
    // bring no question, so the answer in that case is not used.
    const struct
    {
        const char *name;
        QString first;
        QString second;
        int answer;
        int result;
        QString message;
    } cases[] = {
        { "different", u"Sommer2026!"_s, u"Sommer2026?"_s, mrOk, 0,
            u"Die Eingabe in den Passwort-Feldern ist nicht identisch!"_s },
        { "short, retry", u"abc"_s, u"abc"_s, mrRetry, 0, u"Ihr Passwort ist nur 3 Zeichen lang."_s },
        { "short, yes", u"abc"_s, u"abc"_s, mrYes, mrOk, u"Ihr Passwort ist nur 3 Zeichen lang."_s },
        { "long enough", u"Sommer2026!"_s, u"Sommer2026!"_s, mrOk, mrOk, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the result of the case before. "short, yes" ends with mrOk, and without the reset
        // "long enough" would find that value even if its click did nothing.
        dialog.setResult(0);
        dialog.edtPasswort1->setText(c.first);
        dialog.edtPasswort2->setText(c.second);
        TQuestionAnswers messages([&](const MessageRequest &) { return c.answer; });
        dialog.btnOk->click();
        EXPECT_EQ(dialog.result(), c.result);
        if (c.message.isEmpty())
            EXPECT_TRUE(messages.Requests().isEmpty());
        else
            EXPECT_TRUE(Texts(messages).value(0).startsWith(c.message))
                << Texts(messages).value(0).toStdString();
    }
    EXPECT_EQ(dialog.edtPasswort1->echoMode(), QLineEdit::Password);
    dialog.chkPasswortInPlaneText->SetChecked(true);
    EXPECT_EQ(dialog.edtPasswort1->echoMode(), QLineEdit::Normal);
}

// Branch A sends to the server, branch B lists, downloads with the password and imports.
TEST_F(DBExchangeDialogs, ExportAndImportThroughTheServer)
{
    ExportServerProcess server(QStringLiteral(LENZORA_EXPORTSERVER), TempDir().filePath(u"server"_s));
    StartServer(server);
    if (HasFatalFailure())
        return;
    FillBranchA();
    auto messages = Messages();
    ProgressWindowWatch progress;
    Menu(u"btnDatei_Export"_s, [&](QDialog &dialog) {
        // The password dialog opens during the click on btnStartExport and comes through the same
        // callback. It is answered here before that click returns.
        if (!qobject_cast<TfrmDBExport *>(&dialog)) {
            TypePassword(dialog, u"Filialpasswort"_s);
            return;
        }
        auto *d = qobject_cast<TfrmDBExport *>(&dialog);
        d->chkSaveToServer->SetChecked(true);
        // Ticking the box starts the login without waiting for it; until it has ended nothing can
        // be sent.
        EXPECT_FALSE(d->btnStartExport->isEnabled()); // while the login runs
        WaitForLogin([d] { return d->LoginRunning(); });
        EXPECT_TRUE(d->chkSaveToServer->Checked());
        EXPECT_FALSE(d->edtFileName->isEnabled());
        TickBranch(d->vlvFahrschule, BranchB);
        d->vlvExportItems->SetTicked(3, true); // "Fahrschüler"
        d->btnStartExport->click();
        // The click returns after the whole upload, so the window is shown and closed by then; the
        // watch is what proves that it was there.
        EXPECT_EQ(progress.Shown, 1); // the upload showed it, and it is gone again
        EXPECT_EQ(TWinHttpProgress::Window(), nullptr);
        EXPECT_TRUE(d->isEnabled());
        d->btnCancel->click();
    });
    // the upload says that it arrived
    EXPECT_EQ(Texts(*messages),
        QStringList { u"Die Daten wurden zum DBE-Server übertragen. Die gewählten Empfänger können sie dort "
                      "mit \"Daten importieren\" abholen."_s });

    ToBranchB();
    // The wrong password comes first. The file has to stay on the server after that failed
    // attempt, since the second round lists and downloads it again.
    for (const QString &password : { u"falsch"_s, u"Filialpasswort"_s }) {
        messages.reset();
        messages = Messages();
        Menu(u"btnDatei_Import"_s, [&](QDialog &dialog) {
            if (!qobject_cast<TfrmDBImport *>(&dialog)) {
                TypePassword(dialog, password);
                return;
            }
            auto *d = qobject_cast<TfrmDBImport *>(&dialog);
            d->chkLoadFromServer->SetChecked(true);
            WaitForLogin([d] { return d->LoginRunning(); });
            EXPECT_TRUE(d->cbbSelectFiliale->isVisibleTo(d));
            EXPECT_FALSE(d->pnlFileName->isVisibleTo(d));
            EXPECT_TRUE(CaptionShown(d, u"Filialauswahl:"_s));
            EXPECT_FALSE(CaptionShown(d, u"Dateiname:"_s));
            ExpectWhole(d, u"Daten_importieren_vom_Server"_s);
            ASSERT_EQ(d->cbbSelectFiliale->count(), 1);
            // Compares up to the opening bracket, as the rest of the entry is not fixed by this
            // test.
            EXPECT_TRUE(d->cbbSelectFiliale->itemText(0).startsWith(u"Filiale Nord ("_s));
            d->vlvImportItems->SetTicked(3, true);
            // The export has already counted one window, so the count starts again for this
            // download.
            progress.Shown = 0;
            d->btnStartImport->click();
            // The wrong password shows the window as well: the file is downloaded first and found
            // unreadable afterwards.
            EXPECT_EQ(progress.Shown, 1); // the download, whatever its password
            EXPECT_EQ(TWinHttpProgress::Window(), nullptr);
            EXPECT_TRUE(d->isEnabled());
            d->btnCancel->click();
        });
    }
    EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 1);
}

// A download that does not open is told by what was seen: a wrong password, a damaged file (one
// byte, or its check sum), one changed with a new check sum, an earlier build's file that cannot
// tell the two apart, a later build's format; only the right password imports.
TEST_F(DBExchangeDialogs, ADownloadThatDoesNotOpenSaysWhatWasSeen)
{
    ExportServerProcess server(QStringLiteral(LENZORA_EXPORTSERVER), TempDir().filePath(u"server"_s));
    // Uploads a genuine file once. The cases below replace it in the server's folder, so each
    // download goes the normal way and just its content differs.
    const QByteArray exchange = StartServerWithUpload(server);
    if (HasFatalFailure())
        return;
    QFile stored(StoredUpload());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray sealed = stored.readAll();
    stored.close();
    // Inverts the lowest bit of one byte in a copy; the original stays usable for the other cases.
    const auto flipped = [](QByteArray bytes, qsizetype at) {
        bytes[at] = static_cast<char>(bytes.at(at) ^ 0x01);
        return bytes;
    };
    // Drops the last 32 bytes, the length of a SHA-256 digest, after changing a byte in the
    // middle, and then appends a fresh digest. The check sum holds again, so the damage shows
    // first when the data is decrypted with the right password.
    QByteArray resealed = flipped(sealed, sealed.size() / 2).chopped(32);
    resealed += Sha256(resealed);
    // a later format keeps the mark in front and the digest of all before it at the end
    QByteArray later = "LZE3" + sealed.mid(4).chopped(32);
    later += Sha256(later);
    // The key comes from the school's server secret and the typed password together. With it the
    // test builds a file of the earlier form itself.
    const QByteArray key
        = DeriveTransferKey(ComputeExportPassword(MainOID, Keys().ServerSecret()), u"Filialpasswort"_s);
    const QString damaged
        = u"Die vom DBE-Server geladenen Daten sind beschädigt oder unvollständig: Sie sind "
          "nicht mehr die Daten, die verschlüsselt wurden.\r\nBitte laden Sie die Daten noch "
          "einmal; sind sie wieder beschädigt, exportiert die Filiale, von der sie stammen, "
          "die Daten neu."_s;
    const QString nothing = u"Es wurden keine Daten importiert."_s;
    // The expected texts follow what can be told from the file. A check sum that does not match is
    // damage, even with the right password and even if the changed byte lies in the mark: flipping
    // byte 3 keeps the old digest and so does not count as a newer format, while "later" has a new
    // digest and does. The earlier form leaves a wrong password and damage indistinguishable, and
    // its message names both.
    const struct
    {
        const char *name;
        QByteArray file;
        QString password;
        QStringList messages;
        QString learners;
    } cases[] = {
        { "wrong password", sealed, u"falsch"_s,
            { u"Das Passwort zum Entschlüsseln der importierten Daten ist falsch."_s, nothing }, u"0"_s },
        { "one byte damaged", flipped(sealed, sealed.size() / 2), u"Filialpasswort"_s, { damaged, nothing },
            u"0"_s },
        { "its check sum damaged", flipped(sealed, sealed.size() - 1), u"Filialpasswort"_s,
            { damaged, nothing }, u"0"_s },
        { "cut short", sealed.left(40), u"Filialpasswort"_s, { damaged, nothing }, u"0"_s },
        { "changed with a new check sum", resealed, u"Filialpasswort"_s,
            { u"Die vom DBE-Server geladenen Daten wurden nach dem Verschlüsseln verändert: Das Passwort "
              u"stimmt, "
              "die Daten lassen sich damit aber nicht entschlüsseln.\r\nBitte laden Sie die Daten noch "
              "einmal; "
              "sind sie wieder beschädigt, exportiert die Filiale, von der sie stammen, die Daten neu."_s,
                nothing },
            u"0"_s },
        { "an earlier build's file that does not open", SealData(exchange, key), u"falsch"_s,
            { u"Die vom DBE-Server geladenen Daten lassen sich mit diesem Passwort nicht entschlüsseln. Sie "
              "stammen von einer früheren Programmversion, bei deren Daten nicht sicher zu erkennen ist, ob "
              "das Passwort falsch ist oder die Daten beschädigt sind.\r\nBitte prüfen Sie das Passwort; "
              "stimmt es, exportiert die Filiale, von der die Daten stammen, sie mit der aktuellen "
              "Programmversion neu."_s,
                nothing },
            u"0"_s },
        { "a later build's format", later, u"Filialpasswort"_s,
            { u"Die vom DBE-Server geladenen Daten stammen von einer neueren Version von Lenzora und werden "
              "nicht importiert. Bitte aktualisieren Sie Lenzora."_s,
                nothing },
            u"0"_s },
        { "one bit of its mark changed", flipped(sealed, 3), u"Filialpasswort"_s, { damaged, nothing },
            u"0"_s },
        { "an earlier build's file, right password", SealData(exchange, key), u"Filialpasswort"_s, {},
            u"1"_s },
        { "right password", sealed, u"Filialpasswort"_s, {}, u"1"_s },
    };
    ToBranchB();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without learners, so the count afterwards shows what this one import
        // brought.
        Exec(u"delete from FAHRSCHUELER"_s);
        // Written while the server is running. Truncate matters because the cases differ in
        // length: the one of 40 bytes would otherwise keep the tail of the file before it.
        ASSERT_TRUE(stored.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stored.write(c.file);
        stored.close();
        auto messages = Messages();
        Menu(u"btnDatei_Import"_s, [&](QDialog &dialog) {
            if (!qobject_cast<TfrmDBImport *>(&dialog)) {
                TypePassword(dialog, c.password);
                return;
            }
            auto *d = qobject_cast<TfrmDBImport *>(&dialog);
            Toggle(d->chkLoadFromServer);
            WaitForLogin([d] { return d->LoginRunning(); });
            // The damaged file is still offered in the list; its state shows first after the
            // download.
            ASSERT_EQ(d->cbbSelectFiliale->count(), 1);
            TickRow(d->vlvImportItems, 3); // "Fahrschüler"
            ClickButton(d->btnStartImport);
            ClickButton(d->btnCancel);
        });
        // Leaves out the question about closing the windows. For the two cases that import, the
        // rest is empty: success shows no message.
        EXPECT_EQ(Texts(*messages).mid(1), c.messages);
        EXPECT_EQ(Scalar(u"select count(*) from FAHRSCHUELER"_s), c.learners);
    }
}

// The server refuses the login of a school registered under an earlier master password: told in
// German, with how the school is registered anew.
TEST_F(DBExchangeDialogs, ARefusedLoginSaysHowTheSchoolIsRegisteredAnew)
{
    ExportServerProcess server(QStringLiteral(LENZORA_EXPORTSERVER), TempDir().filePath(u"server"_s));
    // Keys of the same school under another master password. The server learns their login hash,
    // while the dialog logs in with the current one, so the two cannot match.
    const TOrganisationKeys earlier(MainOID,
        TBenutzer::MakePasswortHash(
            u"Sonnenschein-Zentrale 2025!"_s, "Salz von 2025", MinMasterPasswortRounds));
    StartServer(server, earlier.ServerLoginHash());
    if (HasFatalFailure())
        return;
    auto messages = Messages();
    Menu(u"btnDatei_Import"_s, [&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDBImport *>(&dialog);
        ASSERT_TRUE(d) << dialog.metaObject()->className();
        Toggle(d->chkLoadFromServer);
        WaitForLogin([d] { return d->LoginRunning(); });
        // The refused login takes the tick back, so the dialog is in file mode again and does not
        // pretend to be connected.
        EXPECT_FALSE(d->chkLoadFromServer->Checked());
        ClickButton(d->btnCancel);
    });
    EXPECT_EQ(Texts(*messages).mid(1),
        QStringList {
            u"Die Anmeldung am DBE-Server ist fehlgeschlagen: Der Server kennt die Zugangsdaten "
            "dieser Fahrschule nicht. Sie ist dort nicht angemeldet, oder mit dem Anmelde-Hash eines "
            "anderen Master-Passworts.\r\nNach jeder Änderung des Master-Passworts muss die "
            "Fahrschule neu angemeldet werden: Mit dem neuen Anmelde-Hash der Zentrale "
            "(\"lenzora-setup --dbe-anmeldung\") trägt der Betreiber des DBE-Servers sie neu ein. "
            "Eine Filiale meldet sich danach an, sobald sie die aktuelle Organisationsdatei der "
            "Zentrale übernommen hat (\"lenzora-setup --organisation DATEI\")."_s });
    // Guards against an untranslated reply of the server or a library slipping into the German
    // message.
    EXPECT_EQ(EnglishLines(Texts(*messages).join(u"\r\n"_s)), QStringList());
}

// An exchange file whose seal holds and carries the mark of a later format is named as one of a
// newer version; one bit of this build's mark changed to a later one, or the file cut short, is
// damage.
TEST_F(DBExchangeDialogs, AnExchangeFileOfALaterFormatIsToldAsNewer)
{
    FillBranchA();
    TExportManager exporter;
    const QByteArray exchange = ExportFrom(exporter, { 111 });
    ToBranchB();
    // Builds a valid file of another format: the 4 bytes of the mark and the following 28 of the
    // genuine head make up the 32-byte head, and the opened content is sealed anew under the
    // organisation's key.
    const auto laterFormat = [&](const char *mark) {
        return SealWithHead(mark + exchange.mid(4, 28), Opened(exchange), Keys().FileKey());
    };
    // The first two files carry a seal that covers their new mark. The third has the mark changed
    // afterwards: '2' and '3' differ in one bit (0x32 and 0x33), so such a change can be plain
    // damage, and the seal that no longer fits decides for that.
    const struct
    {
        const char *name;
        QByteArray file;
        QString message;
    } cases[] = {
        { "LZA3", laterFormat("LZA3"), QString::fromUtf16(MsgNewerFormat) },
        { "LZA9", laterFormat("LZA9"), QString::fromUtf16(MsgNewerFormat) },
        { "LZA2 with one bit changed to LZA3", "LZA3" + exchange.mid(4), QString::fromUtf16(MsgFileDamaged) },
        { "LZA2 cut short", exchange.left(40), QString::fromUtf16(MsgFileDamaged) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = TempDir().filePath(u"Neuer.eda"_s);
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(c.file);
        }
        auto messages = Messages();
        Menu(u"btnDatei_Import"_s, [&](QDialog &dialog) {
            auto *d = qobject_cast<TfrmDBImport *>(&dialog);
            ASSERT_TRUE(d) << dialog.metaObject()->className();
            d->edtFileName->setEditText(file);
            TickRow(d->vlvImportItems, 3);
            ClickButton(d->btnStartImport);
            ClickButton(d->btnCancel);
        });
        EXPECT_EQ(Texts(*messages).mid(1), QStringList { c.message });
        EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 0);
    }
}

// Without a master password neither dialog exchanges: the export writes no file, the server
// box starts no login, and a file of the organisation is not imported; each says how to set it.
TEST_F(DBExchangeDialogs, WithoutAMasterPasswordTheDialogsRefuseAndSayWhy)
{
    FillBranchA();
    TExportManager manager;
    // Exported while the master password is still set, because no file can be made without it; the
    // import part below needs a genuine one.
    const QByteArray exchange = ExportFrom(manager, { 111 });
    const QString file = TempDir().filePath(u"D141226.eda"_s);
    GetOptions().SetMasterPasswort({});
    const QString refusal = QString::fromUtf16(MsgNoMasterPasswort);
    auto messages = Messages();
    Menu(u"btnDatei_Export"_s, [&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDBExport *>(&dialog);
        ASSERT_TRUE(d) << dialog.metaObject()->className();
        d->edtFileName->setEditText(QDir::toNativeSeparators(file));
        TickBranch(d->vlvFahrschule, BranchB);
        d->vlvExportItems->SetTicked(3, true);
        d->btnStartExport->click();
        // The file must be absent here, since the same name is written by hand for the import
        // further down.
        EXPECT_FALSE(QFile::exists(file));
        // The second refusal of this opening: the box springs back at once and no login is
        // started.
        Toggle(d->chkSaveToServer);
        EXPECT_FALSE(d->chkSaveToServer->Checked());
        EXPECT_FALSE(d->LoginRunning());
        d->btnCancel->click();
    });
    EXPECT_EQ(Texts(*messages), (QStringList { refusal, refusal }));

    ToBranchB();
    // Cleared again after the switch of branch, so that the import dialog also finds no master
    // password.
    GetOptions().SetMasterPasswort({});
    {
        // The export dialog wrote nothing, so the exchange made at the start is stored under the
        // name now.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(exchange);
    }
    messages.reset();
    messages = Messages();
    Menu(u"btnDatei_Import"_s, [&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDBImport *>(&dialog);
        ASSERT_TRUE(d) << dialog.metaObject()->className();
        d->edtFileName->setEditText(file);
        d->vlvImportItems->SetTicked(3, true);
        d->btnStartImport->click();
        Toggle(d->chkLoadFromServer);
        EXPECT_FALSE(d->chkLoadFromServer->Checked());
        d->btnCancel->click();
    });
    // the question before the import, then the two refusals
    EXPECT_EQ(Texts(*messages).mid(1), (QStringList { refusal, refusal }));
    EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 0);
}

// A server that refuses the list of waiting files says why; the branch selection then
// claims no "-- Keine Daten verfügbar --" and the import asks for a branch.
TEST_F(DBExchangeDialogs, ARefusedListOfWaitingFilesIsReported)
{
    ExportServerProcess server(QStringLiteral(LENZORA_EXPORTSERVER), TempDir().filePath(u"server"_s));
    StartServer(server);
    if (HasFatalFailure())
        return;
    // Changed after the server has started. The login is that of the school and still succeeds, so
    // the box stays ticked; the list is requested for the branch, and that request is refused.
    GetOptions().SetFahrschuleOID(u"keine Filiale"_s); // the server takes no such branch
    auto messages = Messages();
    Menu(u"btnDatei_Import"_s, [&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDBImport *>(&dialog);
        ASSERT_TRUE(d) << dialog.metaObject()->className();
        Toggle(d->chkLoadFromServer);
        WaitForLogin([d] { return d->LoginRunning(); });
        EXPECT_TRUE(d->chkLoadFromServer->Checked());
        // Stays empty: an entry saying that no data is available would claim something the refused
        // request does not show.
        EXPECT_EQ(d->cbbSelectFiliale->count(), 0);
        TickRow(d->vlvImportItems, 3);
        ClickButton(d->btnStartImport);
        ClickButton(d->btnCancel);
    });
    const QStringList texts = Texts(*messages);
    // Expected are the question about closing the windows, the refused list, and the missing
    // branch when the import is started. On a different count the texts themselves are printed.
    ASSERT_EQ(texts.size(), 3) << texts.join(u'|').toStdString();
    EXPECT_EQ(texts.at(1),
        u"Die Liste der Dateien konnte nicht vom DBE-Server geladen werden.\r\n"
        "Der DBE-Server hat die Anfrage abgelehnt.\r\nBitte wenden Sie sich an den Betreiber des "
        "DBE-Servers.\r\nFehlernummer: 400"_s);
    EXPECT_EQ(texts.at(2), u"Sie haben keine Filiale als Datenquelle ausgewählt."_s);
}

// A download the server refuses is told in German with what to do, and nothing is imported: the
// school removed by the server's operator after the list was loaded (401), the branch's file gone
// (404).
TEST_F(DBExchangeDialogs, ARefusedDownloadSaysWhatToDo)
{
    const QString data = TempDir().filePath(u"server"_s);
    ExportServerProcess server(QStringLiteral(LENZORA_EXPORTSERVER), data);
    StartServerWithUpload(server);
    if (HasFatalFailure())
        return;
    const QString stored = StoredUpload();
    const QString header = u"Bei der Datenübertragung vom DBE-Server ist ein Fehler aufgetreten.\r\n"_s;
    // refuse runs between the loading of the list and the download, so the dialog acts on a list
    // that is already out of date. The case that deletes the file comes last, because nothing puts
    // it back.
    const struct
    {
        const char *name;
        std::function<bool()> refuse;
        QString told;
    } cases[] = {
        { "the school removed by the operator",
            [&] {
                // Runs the server program a second time on the same data folder, as its operator
                // would, while the first goes on serving. The process has to end within 30 seconds
                // with exit code 0, or the case stops at the ASSERT.
                QProcess remove;
                remove.start(QStringLiteral(LENZORA_EXPORTSERVER),
                    { u"--data"_s, data, u"--remove-school"_s, MainOID });
                return remove.waitForFinished(30000) && remove.exitCode() == 0;
            },
            header
                + u"Der DBE-Server hat die Zugangsdaten dieser Fahrschule abgelehnt: Sie ist dort nicht "
                  u"(mehr) "
                  "angemeldet, oder mit dem Anmelde-Hash eines anderen Master-Passworts.\r\nBitte wenden Sie "
                  "sich an den Betreiber des DBE-Servers. Er trägt die Fahrschule mit dem Anmelde-Hash der "
                  "Zentrale (\"lenzora-setup --dbe-anmeldung\") neu ein.\r\nFehlernummer: 401"_s },
        { "the file gone", [&] { return QFile::remove(stored); },
            header
                + u"Der DBE-Server hält keine Daten dieser Filiale mehr bereit.\r\nBitte laden Sie die Liste "
                  "der Dateien neu: Schalten Sie \"Daten vom DBE-Server laden\" aus und wieder ein.\r\n"
                  "Fehlernummer: 404"_s },
    };
    ToBranchB();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in each round: the first case removes the school, and without a new registration
        // the login of the second would fail before any download.
        ASSERT_EQ(server.RegisterSchool(MainOID, Keys().ServerLoginHash()), 0);
        auto messages = Messages();
        Menu(u"btnDatei_Import"_s, [&](QDialog &dialog) {
            if (!qobject_cast<TfrmDBImport *>(&dialog)) {
                TypePassword(dialog, u"Filialpasswort"_s);
                return;
            }
            auto *d = qobject_cast<TfrmDBImport *>(&dialog);
            Toggle(d->chkLoadFromServer);
            WaitForLogin([d] { return d->LoginRunning(); });
            ASSERT_EQ(d->cbbSelectFiliale->count(), 1);
            // The list has been checked to hold the file, so the error that follows comes from the
            // download and not from the login.
            ASSERT_TRUE(c.refuse());
            TickRow(d->vlvImportItems, 3); // "Fahrschüler"
            ClickButton(d->btnStartImport);
            ClickButton(d->btnCancel);
        });
        EXPECT_EQ(Texts(*messages).mid(1), (QStringList { c.told, u"Es wurden keine Daten importiert."_s }));
        EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 0);
    }
}

// An upload whose answer does not come is told as what was seen: an answer cut off leaves it not
// sure whether the data arrived, and nothing claims that none were exported; a server that is
// gone refused the connection, and nothing was exported.
TEST_F(DBExchangeDialogs, AnUploadWithoutAnswerSaysWhatWasSeen)
{
    ExportServerProcess server(QStringLiteral(LENZORA_EXPORTSERVER), TempDir().filePath(u"server"_s));
    StartServer(server);
    if (HasFatalFailure())
        return;
    // Stands between dialog and server, so that a connection can be ended at a chosen moment while
    // the server itself goes on.
    TTcpProxy proxy(static_cast<std::uint16_t>(server.Port()));
    // The port is read from the settings, so changing it decides whether the next dialog talks to
    // the proxy or straight to the server.
    const auto reachThrough = [](int port) {
        TIniFile ini(GetOptions().FileName());
        ini.WriteString(u"DBExport"_s, u"DBEServerPort"_s, QString::number(port));
        ini.UpdateFile();
    };
    FillBranchA();
    const QString header = u"Bei der Datenübertragung zum DBE-Server ist ein Fehler aufgetreten.\r\n"_s;
    // The messages differ in what is known. A cut-off answer leaves the arrival open, so nothing
    // may be said about no data having been exported; a refused connection settles it, and that
    // sentence follows. The case that kills the server has to be last, as the proxy needs it
    // running.
    const struct
    {
        const char *name;
        int port;
        std::function<void()> cut; ///< after the login
        QStringList told;
    } cases[] = {
        { "the answer cut off", proxy.Port(), [&] { proxy.EndAfterAnswers(0); },
            { header
                + u"Der DBE-Server hat die Verbindung beendet, bevor seine Antwort kam. Ob die Daten auf dem "
                  "DBE-Server angekommen sind, ist nicht sicher.\r\nBitte prüfen Sie die Verbindung zum "
                  "Internet und senden Sie die Daten erneut: Sie ersetzen dort die zuvor gesendeten."_s } },
        { "the server gone", server.Port(), [&] { server.Kill(); },
            { header
                    + u"Der DBE-Server hat die Verbindung abgewiesen.\r\nBitte prüfen Sie die Verbindung zum "
                      "Internet und versuchen Sie es erneut."_s,
                u"Es wurden keine Daten exportiert."_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reachThrough(c.port);
        auto messages = Messages();
        Menu(u"btnDatei_Export"_s, [&](QDialog &dialog) {
            if (!qobject_cast<TfrmDBExport *>(&dialog)) {
                TypePassword(dialog, u"Filialpasswort"_s);
                return;
            }
            auto *d = qobject_cast<TfrmDBExport *>(&dialog);
            Toggle(d->chkSaveToServer);
            WaitForLogin([d] { return d->LoginRunning(); });
            ASSERT_TRUE(d->chkSaveToServer->Checked());
            TickBranch(d->vlvFahrschule, BranchB);
            d->vlvExportItems->SetTicked(3, true); // "Fahrschüler"
            // Comes after the login, which needs answers of its own; from here on the upload gets
            // none.
            c.cut();
            ClickButton(d->btnStartExport);
            ClickButton(d->btnCancel);
        });
        // Compared in full, without mid(1): the export does not ask about closing the windows.
        EXPECT_EQ(Texts(*messages), c.told);
    }
}

// Ticks saved under a name in the export dialog come back when the name is chosen in the
// dialog's next opening; a chosen selection cannot be changed, and deleting it frees the list.
TEST_F(DBExchangeDialogs, ANamedSelectionOfTheExportDialogTicksTheSameRowsAfterARestart)
{
    auto messages = Messages();
    const QString name = u"Abgleich Nord-Sued"_s;
    QList<Qt::CheckState> saved;
    Menu(u"btnDatei_Export"_s, [&](QDialog &dialog) {
        // Clicking "Speichern" opens the input dialog for the name, which arrives through the same
        // callback and is answered here.
        if (!qobject_cast<TfrmDBExport *>(&dialog)) {
            Answer(dialog, name);
            return;
        }
        auto *d = qobject_cast<TfrmDBExport *>(&dialog);
        EXPECT_EQ(Entries(d->cbbSelectionByName), QStringList { u"-- Freie Auswahl --"_s });
        EXPECT_EQ(d->btnSaveOrDeleteSelection->text(), u"Speichern"_s);
        for (int row : { 3, 8, 12 }) // "Fahrschüler", "Ausbildung", "Journal"
            d->vlvExportItems->SetTicked(row, true);
        // Taken after all three ticks and with the partial marks, so the comparison after
        // reopening covers the dependent rows too.
        saved = Ticks(d->vlvExportItems);
        d->btnSaveOrDeleteSelection->click();
        // The saved selection is chosen at once, which turns the button into "Löschen" and locks
        // the rows.
        EXPECT_EQ(d->cbbSelectionByName->currentText(), name);
        EXPECT_EQ(d->btnSaveOrDeleteSelection->text(), u"Löschen"_s);
        EXPECT_TRUE(d->vlvExportItems->ReadOnly());
        EXPECT_FALSE(d->vlvExportItems->item(0)->flags() & Qt::ItemIsUserCheckable);
        ExpectWhole(d, u"Daten_exportieren"_s);
        d->btnCancel->click();
    });
    // Rows 3, 8 and 12 are stored by their codes, not by their positions. Partially ticked rows
    // are not stored; they follow again from the ticks when the selection is loaded.
    EXPECT_EQ(SelectionValue(ExportSelections, name), u"111,120,133"_s);

    Menu(u"btnDatei_Export"_s, [&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDBExport *>(&dialog);
        ASSERT_TRUE(d);
        EXPECT_EQ(Entries(d->cbbSelectionByName), (QStringList { u"-- Freie Auswahl --"_s, name }));
        // Opens with the free selection and no ticks: a saved selection applies once it is chosen,
        // not by itself.
        EXPECT_EQ(d->cbbSelectionByName->currentIndex(), 0);
        EXPECT_EQ(d->vlvExportItems->TickedCount(), 0);
        d->vlvExportItems->SetTicked(0, true); // a free tick that the selection replaces
        d->cbbSelectionByName->setCurrentIndex(1);
        EXPECT_EQ(Ticks(d->vlvExportItems), saved);
        EXPECT_EQ(d->vlvExportItems->TickedMainCodes(), (QList<int> { 111, 120, 133 }));
        // The actions take their enabled state during this call, so it has to come before the two
        // checks.
        d->ActionList->UpdateActions();
        EXPECT_FALSE(d->actMarkAllExItems->isEnabled());
        EXPECT_FALSE(d->actUnmarkAllExItems->isEnabled());

        // Deleting returns the dialog to the free selection and makes the rows editable again.
        d->btnSaveOrDeleteSelection->click(); // "Löschen", answered with Ja
        EXPECT_EQ(Entries(d->cbbSelectionByName), QStringList { u"-- Freie Auswahl --"_s });
        EXPECT_EQ(d->btnSaveOrDeleteSelection->text(), u"Speichern"_s);
        EXPECT_FALSE(d->vlvExportItems->ReadOnly());
        d->btnCancel->click();
    });
    // The one message of both openings; saving a selection reports nothing.
    EXPECT_EQ(Texts(*messages), QStringList { u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?"_s });
    EXPECT_EQ(SelectionValue(ExportSelections, name), u"(none)"_s);
}

// The import dialog keeps its own selections; a code without a view ticks nothing, every
// refusal leaves the saved selections as they are, and a name deleted in the same dialog can be
// used again.
TEST_F(DBExchangeDialogs, SavingASelectionRefusesNoTicksNoNameAndATakenName)
{
    {
        // Fills both sections before the dialog opens. "Nur Export" must not turn up in the import
        // dialog and must be unchanged at the end.
        TIniFile ini(GetOptions().FileName());
        ini.WriteString(ExportSelections, u"Nur Export"_s, u"111"_s);
        ini.WriteString(ImportSelections, u"Klasse B"_s, u"999,111,120"_s); // no view has 999
        ini.UpdateFile();
    }
    // Each case is an attempt to save that must fail. "klasse b" is refused beside "Klasse B"
    // because names are compared without regard to case, and three spaces count as no name.
    const struct
    {
        const char *name;
        bool tick;
        std::optional<QString> typed; // none: the input dialog is cancelled
        QString message;
    } cases[] = {
        { "nothing ticked", false, u"Neu"_s, u"Sie haben keine Einträge ausgewählt."_s },
        { "cancelled", true, std::nullopt, {} },
        { "blank name", true, u"   "_s, u"Sie müssen einen Namen für die Auswahl eingeben."_s },
        { "taken name in other case", true, u"klasse b"_s,
            u"Sie müssen einen einmaligen Namen für die Auswahl eingeben."_s },
    };
    auto messages = Messages();
    Menu(u"btnDatei_Import"_s, [&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDBImport *>(&dialog);
        if (!d)
            return; // the input dialogs are answered by the case below
        EXPECT_EQ(Entries(d->cbbSelectionByName), (QStringList { u"-- Freie Auswahl --"_s, u"Klasse B"_s }));
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            // Removes the tick of the case before, so that "nothing ticked" holds whatever the
            // order of the cases.
            d->vlvImportItems->SetAllTicked(false);
            if (c.tick)
                d->vlvImportItems->SetTicked(9, true); // "Konten"
            // Answers the input dialog for this case. When typed has no value the callback returns
            // without confirming, which stands for cancelling.
            ScopedModalPresenter input([&](QDialog &query) {
                if (c.typed)
                    Answer(query, *c.typed);
            });
            // Records the messages of this one click; the presenter of the whole test goes on
            // answering after the loop.
            TQuestionAnswers refusals([](const MessageRequest &) { return mrOk; });
            d->btnSaveOrDeleteSelection->click();
            EXPECT_EQ(Texts(refusals), c.message.isEmpty() ? QStringList() : QStringList { c.message });
            // Still the free selection and "Klasse B", with the free one current: a refused save
            // adds nothing and chooses nothing.
            EXPECT_EQ(d->cbbSelectionByName->count(), 2);
            EXPECT_EQ(d->cbbSelectionByName->currentIndex(), 0);
        }
        d->cbbSelectionByName->setCurrentIndex(1);
        // Of the stored codes 999, 111 and 120 two remain; the one without a row is passed over
        // and does not stop the others.
        EXPECT_EQ(d->vlvImportItems->TickedMainCodes(), (QList<int> { 111, 120 }));
        d->btnSaveOrDeleteSelection->click(); // deleted
        // Clears what the deleted selection had ticked, so the new one holds row 9 alone.
        d->vlvImportItems->SetAllTicked(false);
        d->vlvImportItems->SetTicked(9, true);
        ScopedModalPresenter input([&](QDialog &query) { Answer(query, u"Klasse B"_s); });
        d->btnSaveOrDeleteSelection->click();
        EXPECT_EQ(Entries(d->cbbSelectionByName), (QStringList { u"-- Freie Auswahl --"_s, u"Klasse B"_s }));
        EXPECT_TRUE(d->vlvImportItems->ReadOnly());
        ExpectWhole(d, u"Daten_importieren"_s);
        d->btnCancel->click();
    });
    // Row 9 has the code 130. The value replaces the old "999,111,120", which shows that the name
    // was deleted and then stored anew.
    EXPECT_EQ(SelectionValue(ImportSelections, u"Klasse B"_s), u"130"_s);
    EXPECT_EQ(TIniFile(GetOptions().FileName()).ReadSection(ImportSelections), QStringList { u"Klasse B"_s });
    EXPECT_EQ(SelectionValue(ExportSelections, u"Nur Export"_s), u"111"_s);
}

// "Alle Einträge markieren" and "Markierung(en) aufheben" of the item lists and the branches.
TEST_F(DBExchangeDialogs, MarkAllTicksEveryRowAndUnmarkAllClearsThem)
{
    auto messages = Messages();
    // Expects a list without ticks and leaves it so. Its order is part of the check: with no tick
    // just marking is possible, with all ticked just unmarking. The count comes in as a function,
    // because the item lists and the branch list are counted in different ways.
    const auto check = [](TfrmCustomDialog &d, QListWidget *list, QMenu *menu, TAction *mark, TAction *unmark,
                           std::function<int()> selected) {
        EXPECT_EQ(menu->actions(), (QList<QAction *> { mark, unmark }));
        EXPECT_EQ(mark->text(), u"Alle Einträge markieren"_s);
        EXPECT_EQ(unmark->text(), u"Markierung(en) aufheben"_s);
        // The enabled states follow the ticks when this is called, so it is repeated after
        // marking.
        d.ActionList->UpdateActions();
        EXPECT_TRUE(mark->isEnabled());
        EXPECT_FALSE(unmark->isEnabled());
        mark->trigger();
        // All rows must be fully ticked; a row left partially ticked by a dependency would fail
        // here.
        EXPECT_EQ(Ticks(list), QList<Qt::CheckState>(list->count(), Qt::Checked));
        EXPECT_EQ(selected(), list->count());
        d.ActionList->UpdateActions();
        EXPECT_FALSE(mark->isEnabled());
        EXPECT_TRUE(unmark->isEnabled());
        unmark->trigger();
        EXPECT_EQ(Ticks(list), QList<Qt::CheckState>(list->count(), Qt::Unchecked));
        EXPECT_EQ(selected(), 0);
    };
    Menu(u"btnDatei_Export"_s, [&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDBExport *>(&dialog);
        ASSERT_TRUE(d);
        SCOPED_TRACE("export items");
        check(*d, d->vlvExportItems, d->pmExItems, d->actMarkAllExItems, d->actUnmarkAllExItems,
            [d] { return d->vlvExportItems->TickedCount(); });
        SCOPED_TRACE("branches");
        // For the branches the ticks are counted from the row states. The trace above stays active
        // beside the first one until the callback ends, so a failure here prints both names.
        check(*d, d->vlvFahrschule, d->pmFahrschule, d->actMarkAllFahrschuleItems,
            d->actUnmarkAllFahrschuleItems, [d] { return Ticks(d->vlvFahrschule).count(Qt::Checked); });
        d->btnCancel->click();
    });
    Menu(u"btnDatei_Import"_s, [&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDBImport *>(&dialog);
        ASSERT_TRUE(d);
        SCOPED_TRACE("import items");
        check(*d, d->vlvImportItems, d->pmImItems, d->actMarkAllImItems, d->actUnmarkAllImItems,
            [d] { return d->vlvImportItems->TickedCount(); });
        d->btnCancel->click();
    });
}

// A folder chosen in the save dialog is offered again, with a new file name, after a restart
// of the export dialog, and forgotten once it is gone.
TEST_F(DBExchangeDialogs, TheExportDialogRemembersTheFoldersOfItsFiles)
{
    const QString folder = TempDir().filePath(u"Austausch Nord"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString chosen = folder + u"/Nord.eda"_s;
    // Gives the file chooser the same file in all openings; it matters where drive clicks
    // btnFileName, which is in the first.
    const auto open = [&](const std::function<void(TfrmDBExport &)> &drive) {
        OpenChoosing<TfrmDBExport>(u"btnDatei_Export"_s, chosen, drive);
    };
    open([&](TfrmDBExport &d) {
        EXPECT_EQ(Entries(d.edtFileName), QStringList { QDir::cleanPath(GetDefaultExportFileName()) });
        d.btnFileName->click();
        EXPECT_EQ(d.edtFileName->currentText(), chosen);
        // The chosen file is added to the default name and becomes the current entry.
        EXPECT_EQ(d.edtFileName->count(), 2);
    });
    // The history holds the folder and not the file, and it was stored although the dialog was
    // cancelled.
    EXPECT_EQ(ReadFolderHistory(ExportFolders), QStringList { folder });
    open([&](TfrmDBExport &d) {
        // After the restart the folder comes back with a newly formed file name instead of
        // "Nord.eda", and it is preselected before the default.
        EXPECT_EQ(Entries(d.edtFileName),
            (QStringList { QDir::cleanPath(GetDefaultExportFileName()), GetExportFileNameInFolder(folder) }));
        EXPECT_EQ(d.edtFileName->currentIndex(), 1);
    });
    EXPECT_EQ(ReadFolderHistory(ExportFolders), QStringList { folder });
    // Deleted between two openings: the next one drops the folder from the box and also from the
    // stored history.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    open([&](TfrmDBExport &d) {
        EXPECT_EQ(Entries(d.edtFileName), QStringList { QDir::cleanPath(GetDefaultExportFileName()) });
        EXPECT_EQ(d.edtFileName->currentIndex(), 0);
    });
    EXPECT_EQ(ReadFolderHistory(ExportFolders), QStringList());
}

// A folder opened from in the import dialog offers its newest exchange file after a restart,
// second to the newest file of the import folder.
TEST_F(DBExchangeDialogs, TheImportDialogOffersTheNewestFileOfARememberedFolder)
{
    const QString folder = TempDir().filePath(u"Eingang Süd"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    // "D020126_1.eda" is created last and has both the latest day and a running number, so it is
    // the one expected as the newest.
    for (const QString &name : { u"D010126.eda"_s, u"D020126.eda"_s, u"D020126_1.eda"_s })
        QFile(folder + u'/' + name).open(QIODevice::WriteOnly);
    // Lies in the program's data folder, outside the temporary folder of the test. The guard
    // removes it even when an ASSERT ends the test early.
    const QString imported = GetAppDataFolder() + u"/Import/D050126.eda"_s;
    const auto removeImported = qScopeGuard([&] { QFile::remove(imported); });
    auto messages = Messages();
    const auto open = [&](const std::function<void(TfrmDBImport &)> &drive) {
        OpenChoosing<TfrmDBImport>(u"btnDatei_Import"_s, folder + u"/D010126.eda"_s, drive);
    };
    open([&](TfrmDBImport &d) {
        EXPECT_EQ(Entries(d.edtFileName), QStringList());
        d.btnFileName->click();
        // While the dialog stays open it shows the very file that was chosen, although the folder
        // holds newer ones.
        EXPECT_EQ(Entries(d.edtFileName), QStringList { folder + u"/D010126.eda"_s });
    });
    open([&](TfrmDBImport &d) {
        // After the restart the folder is what counts, so its newest file is offered and not
        // "D010126.eda" from the last time.
        EXPECT_EQ(Entries(d.edtFileName), QStringList { folder + u"/D020126_1.eda"_s });
        EXPECT_EQ(d.edtFileName->currentIndex(), 0);
    });
    ASSERT_TRUE(QDir().mkpath(GetAppDataFolder() + u"/Import"_s));
    QFile(imported).open(QIODevice::WriteOnly);
    open([&](TfrmDBImport &d) {
        EXPECT_EQ(Entries(d.edtFileName),
            (QStringList { QDir::cleanPath(GetLatestImportFileName()), folder + u"/D020126_1.eda"_s }));
        // The file of the import folder is listed first, but the one from the remembered folder
        // stays preselected.
        EXPECT_EQ(d.edtFileName->currentIndex(), 1);
    });
    EXPECT_EQ(ReadFolderHistory(ImportFolders), QStringList { folder });
}

// The progress window of the transfers: a marquee while the size is unknown, steps of more
// than 2 percent with both sizes, the program's other windows disabled while it is shown.
TEST(WorkProgress, ShowsTheTransferAndEnablesTheOtherWindowsWhenItEnds)
{
    QWidget other;
    other.show();
    TWinHttpProgress::Start(true);
    TWorkProgressForm *form = TWinHttpProgress::Window();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), u"Fortschrittsanzeige"_s);
    EXPECT_EQ(form->lblInfo->text(), u"Ladefortschritt vom/zum Server..."_s);
    EXPECT_EQ(form->lblSize->text(), u"Bitte warten..."_s);
    // A QProgressBar whose minimum and maximum are both 0 shows a moving marquee, which fits a
    // transfer of unknown size.
    EXPECT_EQ(form->pgbProgress->maximum(), 0);
    EXPECT_FALSE(other.isEnabled());
    // A second start while the window is open keeps the same one, so nested transfers do not stack
    // windows.
    TWinHttpProgress::Start(false);
    EXPECT_EQ(TWinHttpProgress::Window(), form); // at most one
    // Total 0 means that the size is not known: the amount so far is shown alone, 1536 / 1024 =
    // 1,5 KB.
    TWinHttpProgress::Update(1536, 0);
    EXPECT_EQ(form->lblSize->text(), u"1,5 KB"_s);

    // Position and text change together, and only when the progress is more than 2 points beyond
    // the last position shown. Of 102400 bytes, 2048 are 2 percent and leave the bar at 0 with the
    // old text; 3072 are 3 percent and move it. 5120 are 5 percent, just 2 beyond 3, so it waits
    // until 6144.
    const struct
    {
        const char *name;
        qint64 current;
        int position;
        QString size;
    } steps[] = {
        { "2 percent stays", 2048, 0, u"1,5 KB"_s },
        { "3 percent moves", 3072, 3, u"3,0 KB / 100,0 KB"_s },
        { "5 percent stays", 5120, 3, u"3,0 KB / 100,0 KB"_s },
        { "6 percent moves", 6144, 6, u"6,0 KB / 100,0 KB"_s },
        { "the end", 102400, 100, u"100,0 KB / 100,0 KB"_s },
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.name);
        TWinHttpProgress::Update(s.current, 102400);
        EXPECT_EQ(form->pgbProgress->value(), s.position);
        EXPECT_EQ(form->lblSize->text(), s.size);
    }
    EXPECT_EQ(LayoutProblems(form), QStringList());
    SaveShot(form, u"Fortschrittsanzeige"_s);
    // Closes the window and enables the others again; form is not used after this.
    TWinHttpProgress::Finish();
    EXPECT_EQ(TWinHttpProgress::Window(), nullptr);
    EXPECT_TRUE(other.isEnabled());

    // Notify opens the window by itself when a transfer begins and closes it when the amount
    // reaches the total, without Start or Finish. With the total known, the bar runs to 100 from
    // the beginning.
    TWinHttpProgress::Notify(0, 4096); // a transfer of known size: no marquee
    ASSERT_TRUE(TWinHttpProgress::Window());
    EXPECT_EQ(TWinHttpProgress::Window()->pgbProgress->maximum(), 100);
    TWinHttpProgress::Notify(4096, 4096);
    EXPECT_EQ(TWinHttpProgress::Window(), nullptr);
}

// Covers both sides of the step from bytes to KB and one value each for MB and GB. From KB upwards
// the text has one decimal place after a comma.
TEST(WorkProgress, ByteSizes)
{
    const struct
    {
        // The values are exact: 5 * 1024 * 1024 / 2 is 2621440 bytes, or 2,5 MB. The last one is
        // cast before the shift, since 3 GB do not fit into a 32-bit int.
        qint64 bytes;
        QString text;
    } sizes[] = { { 0, u"0 B"_s }, { 1023, u"1023 B"_s }, { 1024, u"1,0 KB"_s },
        { 5 * 1024 * 1024 / 2, u"2,5 MB"_s }, { qint64(3) << 30, u"3,0 GB"_s } };
    for (const auto &s : sizes)
        EXPECT_EQ(FormatByteSize(s.bytes), s.text) << s.bytes;
}

// The conflict dialog keeps its place and its column widths in the window-state file.
TEST(DBImportKonflikt, KeepsItsPlacementAndColumnWidths)
{
    // Two schools that differ in their name are enough to fill the dialog. The constructor takes
    // the imported one first and the local one second.
    TFahrschule lokal, importiert;
    lokal.SetName(u"Mitte"_s);
    importiert.SetName(u"Mitte-Süd"_s);
    QRect placed;
    {
        // The inner block ends the first dialog before the file is read, so its state has been
        // written by then.
        TfrmDBImportKonflikt dialog(importiert, lokal);
        dialog.show();
        QCoreApplication::processEvents();
        // Set after the dialog is shown and its events are handled, so that showing it cannot
        // replace the values again.
        dialog.setGeometry(QRect(120, 90, 520, 460));
        dialog.vlvList->setColumnWidth(0, 150);
        // Read back from the dialog instead of repeating the numbers, in case the window system
        // adjusts the requested rectangle.
        placed = dialog.geometry();
        dialog.hide();
    }
    const TIniFile ini(GetWindowStateFileName());
    // Looks into the file itself: the section belongs to the dialog, and the key joins the list's
    // name with the column number.
    EXPECT_EQ(ini.ReadInteger(u"DBImportKonflikt"_s, u"vlvList_WidthC00"_s, 0), 150);
    // A second dialog of the same class has nothing in common with the first but the file, so a
    // matching place and width must come from there.
    TfrmDBImportKonflikt again(importiert, lokal);
    again.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(again.geometry(), placed);
    EXPECT_EQ(again.vlvList->columnWidth(0), 150);
}
