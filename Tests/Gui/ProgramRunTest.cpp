#include "ConnectTestSupport.h"
#include "DatabaseFixture.h"
#include "QuestionDefaults.h"
#include "ReportTestSupport.h"
#include "ReportsTestSupport.h"
#include "ShellTestSupport.h"
#include "TestFiles.h"
#include "UserActions.h"

#include "Core/u_DatabasePath.h"
#include "Core/u_ViewManager.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Database/u_Schema.h"
#include "Gui/Ersteinrichtung/frm_Ersteinrichtung.h"
#include "Gui/Stammdaten/frm_Ausbildung.h"
#include "Gui/Stammdaten/frm_Fahrschueler.h"
#include "Gui/frm_LoginDialog.h"
#include "Gui/frm_Main.h"
#include "Gui/frm_Splash.h"
#include "Gui/u_ProgramStart.h"
#include "Gui/u_ShellFunctions.h"
#include "Models/u_BerichtBOM.h"
#include "Models/u_InstallationBOM.h"
#include "Models/u_RegisterVisitors.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ObjectListView.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QString runSetup(
    const QString &dataHome, const QString &runtime, int &exitCode, const QStringList &arguments = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_DATA_HOME"_s, dataHome);
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    QProcess setup;
    setup.setProcessEnvironment(env);
    setup.start(QStringLiteral(LENZORA_BINARY_DIR) + u"/lenzora-setup"_s, arguments);
    if (!setup.waitForFinished(120000))
        return u"timeout"_s;
    exitCode = setup.exitCode();
    return QString::fromLocal8Bit(setup.readAll());
}

/// Opens the drop-down and clicks the row with text, as a mouse does.
void pickByMouse(QComboBox *combo, const QString &text)
{
    // a window that becomes active later closes the list opened before
    combo->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(combo->window()));
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView *list = combo->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    // the open list ignores a release within the double-click time, as of the click that opened it
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const int row = combo->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    const QModelIndex index = list->model()->index(row, combo->modelColumn());
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    EXPECT_EQ(combo->currentIndex(), row) << text.toStdString();
}

/// The first-run wizard as a user fills it in: every page through its editors and buttons.
void fillInTheWizard(TfrmErsteinrichtung &wizard)
{
    QTest::mouseClick(wizard.NextButton, Qt::LeftButton);
    auto *schule = qobject_cast<TfmEEFahrschule *>(wizard.Pages[1].Page);
    ASSERT_NE(schule, nullptr);
    TypeInto(schule->Editoren.edtName, u"Fahrschule Sonnenschein"_s);
    TypeInto(schule->Editoren.edtStrasse, u"Hauptstraße 12"_s);
    TypeInto(schule->Editoren.edtPLZ, u"89073"_s);
    TypeInto(schule->Editoren.edtOrt, u"Ulm"_s);
    TypeInto(schule->Editoren.edtTelefon, u"0731 55 66 77"_s);
    TypeInto(schule->Editoren.edtEMail, u"info@sonnenschein.de"_s);
    QTest::mouseClick(wizard.NextButton, Qt::LeftButton);
    auto *admin = qobject_cast<TfmEEAdminBenutzer *>(wizard.Pages[2].Page);
    ASSERT_NE(admin, nullptr);
    TypeInto(admin->edtPasswort1, u"Admin#2026"_s);
    TypeInto(admin->edtPasswort2, u"Admin#2026"_s);
    QTest::mouseClick(wizard.NextButton, Qt::LeftButton);
    auto *master = qobject_cast<TfmEEMasterPasswort *>(wizard.Pages[3].Page);
    ASSERT_NE(master, nullptr);
    TypeInto(master->edtPasswort1, u"Sonnenschein-Zentrale 2026!"_s);
    TypeInto(master->edtPasswort2, u"Sonnenschein-Zentrale 2026!"_s);
    QTest::mouseClick(wizard.NextButton, Qt::LeftButton);
    QTest::mouseClick(wizard.NextButton, Qt::LeftButton);
    QTest::mouseClick(wizard.FinishButton, Qt::LeftButton);
}

/// Picks the user from the open list, types the password and clicks OK.
void logIn(TfrmLoginDialog &login, const QString &password)
{
    pickByMouse(login.cbBenutzer->Combo(), u"Administrator"_s);
    TypeInto(login.edtLoginName, password);
    QTest::mouseClick(login.btnOk, Qt::LeftButton);
}

} // namespace

// The way the run script starts the program on an empty data folder: the set-up companion
// creates folder, database and identity and leaves the school's name to the first-run wizard;
// the program starts on them, the wizard is filled in as a user does, the administrator logs
// in, and the first training's contracts print with the school's letterhead.
TEST(ProgramRun, FromAnEmptyDataFolderToThePrintedContract)
{
    QTemporaryDir data;
    QTemporaryDir runtime;
    ASSERT_TRUE(data.isValid() && runtime.isValid());
    int exitCode = -1;
    const QString first = runSetup(data.path(), runtime.path(), exitCode);
    ASSERT_EQ(exitCode, 0) << first.toStdString();
    EXPECT_TRUE(first.contains(u"Die Installation ist eingerichtet"_s)) << first.toStdString();
    EXPECT_TRUE(first.contains(
        u"Name und Anschrift der Fahrschule fragt die Ersteinrichtung beim ersten Start des Programms."_s))
        << first.toStdString();
    EXPECT_TRUE(first.contains(
        u"%1 Standard-Berichte sind eingerichtet (Version %2)."_s.arg(StandardBerichtTemplates().size())
            .arg(StandardBerichteVersion)))
        << first.toStdString();
    const QString database = data.path() + u"/Brevanto/Lenzora/1.0/Daten/Daten.fdb"_s;
    ASSERT_TRUE(QFile::exists(database));
    // the school's data is the user's alone
    for (const QString &folder : { u"/Brevanto"_s, u"/Brevanto/Lenzora/1.0"_s,
             u"/Brevanto/Lenzora/1.0/Daten"_s, u"/Brevanto/Lenzora/1.0/Backup"_s })
        EXPECT_EQ(FileMode(data.path() + folder), 0700) << folder.toStdString();
    EXPECT_EQ(FileMode(database), 0600);
    // a second run keeps the identity it made
    const QString second = runSetup(data.path(), runtime.path(), exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(second.contains(u"Die Installation ist eingerichtet"_s));
    EXPECT_FALSE(second.contains(u"Standard-Berichte"_s));

    TTestSettings settings;
    SetDatabaseSettingsProvider([database] { return TDatabaseSettings { database, {}, {} }; });
    RegisterAllVisitors();
    {
        TdmDataBase dm;
        TdmReportData reportData;
        TdmReport report(&reportData);
        TScopedReportServices services;
        // the colours a started program gives every list stay with this test
        const auto listColours = qScopeGuard([] {
            TtiVTListView::SetSortColumnColorSource({});
            TViewManager::SetBandColorSource({});
        });
        ASSERT_TRUE(PrepareProgram(dm));
        EXPECT_TRUE(IsValidOID(GetOptions().HauptOID()));
        EXPECT_TRUE(IsValidOID(GetOptions().FahrschuleOID()));
        EXPECT_EQ(dm.GetStandardBerichtVersion(), StandardBerichteVersion);
        for (const TStandardBerichtTemplate &t : StandardBerichtTemplates()) {
            TBericht bericht;
            bericht.SetOIDAsString(t.OID());
            bericht.Read();
            EXPECT_EQ(bericht.ObjectState(), posClean) << t.FileName.toStdString();
        }

        QStringList shown;
        ScopedModalPresenter drive([&](QDialog &dialog) {
            shown << QString::fromLatin1(dialog.metaObject()->className());
            if (auto *wizard = qobject_cast<TfrmErsteinrichtung *>(&dialog))
                fillInTheWizard(*wizard);
            else if (auto *login = qobject_cast<TfrmLoginDialog *>(&dialog))
                logIn(*login, u"Admin#2026"_s);
        });
        // Any question is answered No: the packaged templates are installed already.
        TQuestionAnswers messages([](const MessageRequest &) { return mrNo; });

        TfrmMain form;
        SetMainForm(&form);
        form.show();
        // a loaded machine may take many seconds for the start-up steps
        EXPECT_TRUE(QTest::qWaitFor([] { return BenutzerManager().LoggedIn(); }, 60000));
        QCoreApplication::processEvents();
        // the school was named by the wizard: nobody asks for it again
        EXPECT_EQ(shown, (QStringList { u"TfrmErsteinrichtung"_s, u"TfrmLoginDialog"_s }));
        EXPECT_TRUE(BenutzerManager().LoggedIn());
        EXPECT_EQ(form.StatusPanels[1]->text(), u"Administrator"_s);
        EXPECT_EQ(form.windowTitle(), u" Lenzora 1.0  -  Fahrschule Sonnenschein (89073 Ulm)"_s);
        EXPECT_TRUE(form.SideBar->isEnabled());
        EXPECT_TRUE(form.MenuAction(u"btnStammdaten_Fahrlehrer"_s)->isEnabled());
        EXPECT_FALSE(form.MenuAction(u"btnExtras_WebModulverwaltung"_s)->isEnabled());
        EXPECT_EQ(form.CurrentModuleTag(), 0); // the overview opens first, and nothing is announced
        for (const MessageRequest &r : messages.Requests()) {
            EXPECT_NE(r.Text, QString::fromUtf16(MsgNotAvailable));
            EXPECT_FALSE(r.Text.contains(u"Standard-Berichte"_s)) << r.Text.toStdString();
        }

        // "Neue Ausbildung..." of the type "Normal" for a learner added on the way
        QString vertrag;
        QString geschaeftsbedingungen;
        ScopedModalPresenter training([&](QDialog &dialog) {
            if (auto *learner = qobject_cast<TfrmFahrschueler *>(&dialog)) {
                TypeInto(learner->edtVorname, u"Jörg-Peter"_s);
                TypeInto(learner->edtNachname, u"O'Connor"_s);
                TypeInto(learner->findChild<TcxTITextEdit *>(u"edtStrasse"_s), u"Söflinger Straße 112"_s);
                QTest::mouseClick(learner->btnOk, Qt::LeftButton);
                return;
            }
            auto *d = qobject_cast<TfrmAusbildung *>(&dialog);
            ASSERT_TRUE(d) << dialog.metaObject()->className();
            EXPECT_EQ(d->lcbFahrschule->Combo()->currentText(), u"Fahrschule Sonnenschein (89073 Ulm)"_s);
            QTest::mouseClick(d->btnFahrschuelerHinzufuegen, Qt::LeftButton);
            EXPECT_EQ(d->lcbFahrschueler->Combo()->currentText().contains(u"O'Connor"_s), true)
                << d->lcbFahrschueler->Combo()->currentText().toStdString();
            pickByMouse(d->lcbAusbildungsart->Combo(), u"Normal"_s);
            auto *tabs = d->findChild<QTabWidget *>();
            ASSERT_NE(tabs, nullptr);
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
            ASSERT_EQ(tabs->currentIndex(), 1);
            EXPECT_EQ(d->btnAusbildungsvertrag->text(), u"Ausbildungsvertrag"_s);
            EXPECT_EQ(d->btnZusatzvertrag1->text(), u"Allgemeine Geschäftsbedingungen"_s);
            ASSERT_TRUE(d->btnAusbildungsvertrag->isEnabled());
            // printing a training without classes asks first
            TQuestionAnswers yes([](const MessageRequest &r) {
                EXPECT_EQ(r.DefaultButton, mrYes);
                return mrYes;
            });
            QTest::mouseClick(d->btnAusbildungsvertrag, Qt::LeftButton);
            if (!services->Shown.isEmpty())
                vertrag = PdfText(PdfOf(services->Shown.last().Report));
            QTest::mouseClick(d->btnZusatzvertrag1, Qt::LeftButton);
            if (services->Shown.size() == 2)
                geschaeftsbedingungen = PdfText(PdfOf(services->Shown.last().Report));
            QTest::mouseClick(d->btnCancel, Qt::LeftButton);
        });
        form.ClickMenuItem(u"btnStammdaten_NeueAusbildung"_s);
        EXPECT_EQ(services->Shown.size(), 2);
        for (const QString &text : { vertrag, geschaeftsbedingungen }) {
            SCOPED_TRACE(text.toStdString());
            EXPECT_TRUE(text.contains(u"Fahrschule Sonnenschein"_s));
            EXPECT_TRUE(text.contains(u"Hauptstraße 12 · 89073 Ulm"_s));
            EXPECT_TRUE(text.contains(u"Jörg-Peter"_s));
            EXPECT_TRUE(text.contains(u"O'Connor"_s));
        }
        for (const QString &text : { vertrag, geschaeftsbedingungen })
            EXPECT_TRUE(text.contains(u"Telefon 0731 55 66 77 · info@sonnenschein.de"_s))
                << text.toStdString();
        EXPECT_TRUE(vertrag.contains(u"Söflinger Straße 112"_s));

        form.CloseWithoutAsking = true;
        GetOptions().DatenBackup()->SetBackupReminding(false);
        form.close();
        SetMainForm(nullptr);
    }
    gTIPerMgr().DisconnectDatabase();
}

// lenzora-setup for scripted installations and in a terminal: the school from its options or
// its questions, refused values named with nothing written, and an earlier build's database
// completed.
TEST(ProgramRun, SetupTakesTheSchoolFromItsOptionsOrAsksInATerminal)
{
    QTemporaryDir data;
    QTemporaryDir runtime;
    ASSERT_TRUE(data.isValid() && runtime.isValid());
    int exitCode = -1;
    EXPECT_TRUE(runSetup(data.path(), runtime.path(), exitCode, { u"--hilfe"_s })
                    .startsWith(u"Aufruf: lenzora-setup"_s));
    EXPECT_EQ(exitCode, 0);
    const QString unknown = runSetup(data.path(), runtime.path(), exitCode, { u"--fax=0931 2"_s });
    EXPECT_EQ(exitCode, 2);
    EXPECT_TRUE(unknown.startsWith(u"Unbekannte Option \"--fax\".\n"_s)) << unknown.toStdString();
    EXPECT_FALSE(QFile::exists(data.path() + u"/Brevanto"_s)) << "a refused command line changes nothing";

    const QString refused = runSetup(data.path(), runtime.path(), exitCode,
        { u"--name"_s, u" "_s, u"--plz=97O7O"_s, u"--email"_s, u"info.weiss.de"_s });
    EXPECT_EQ(exitCode, 2);
    EXPECT_TRUE(refused.contains(u"Die Fahrschule kann so nicht eingetragen werden:\n"
                                 "- Das Eingabefeld \"Name\" darf nicht leer sein.\n"
                                 "- Das Eingabefeld \"PLZ\" muß einen Wert zwischen 1000 und 99999 haben.\n"
                                 "- Das Eingabefeld \"E-Mail\" enthält keine gültige E-Mail-Adresse.\n"_s))
        << refused.toStdString();
    const QString stored = runSetup(data.path(), runtime.path(), exitCode,
        { u"--name"_s, u"Fahrschule Weiß"_s, u"--strasse=Hauptstraße 1"_s, u"--plz=97070"_s,
            u"--ort=Würzburg"_s });
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(stored.contains(u"Die Fahrschule ist eingetragen: Fahrschule Weiß (97070 Würzburg)"_s))
        << stored.toStdString();
    const QString moved = runSetup(data.path(), runtime.path(), exitCode, { u"--ort=Ochsenfurt"_s });
    EXPECT_TRUE(moved.contains(u"Die Fahrschule ist eingetragen: Fahrschule Weiß (97070 Ochsenfurt)"_s))
        << moved.toStdString();

    // An earlier build's database without the branches' names gets them, and a terminal is
    // asked as long as the school has no name.
    const QString database = data.path() + u"/Brevanto/Lenzora/1.0/Daten/Daten.fdb"_s;
    {
        TFbDatabase db;
        db.Connect({ database, GetDatabaseUserName(), GetDatabasePassword() });
        for (const QString &sql :
            { u"delete from FAHRSCHULE"_s, u"update INSTALLATION set FAHRSCHULE_NAME = null"_s,
                u"alter table FAHRSCHULE drop ORT"_s }) {
            TFbTransaction t(db);
            t.ExecuteImmediate(sql);
            t.Commit();
        }
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_DATA_HOME"_s, data.path());
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    QProcess terminal; // script gives the set-up a terminal of its own
    terminal.setProcessEnvironment(env);
    terminal.start(u"script"_s,
        { u"-q"_s, u"-e"_s, u"-c"_s, QStringLiteral(LENZORA_BINARY_DIR) + u"/lenzora-setup"_s,
            u"/dev/null"_s });
    terminal.write(u"\nHauptstraße 1\n97070\nWürzburg\n\n\nFahrschule Weiß\n\n\n\n\n\n"_s.toUtf8());
    terminal.closeWriteChannel();
    ASSERT_TRUE(terminal.waitForFinished(120000));
    const QString asked = QString::fromUtf8(terminal.readAll());
    EXPECT_EQ(terminal.exitCode(), 0) << asked.toStdString();
    EXPECT_TRUE(asked.contains(u"Die Datenbank ist ergänzt um: FAHRSCHULE.ORT"_s)) << asked.toStdString();
    EXPECT_TRUE(asked.contains(u"Name der Fahrschule: Straße: PLZ: Ort: Telefon: E-Mail: "
                               "Das Eingabefeld \"Name\" darf nicht leer sein."_s))
        << asked.toStdString();
    EXPECT_TRUE(asked.contains(u"Die Fahrschule ist eingetragen: Fahrschule Weiß (97070 Würzburg)"_s))
        << asked.toStdString();
}

// A database the start cannot attach is named with the reason, in front of the splash, and the
// program ends: a missing file, a file another program holds, a server that does not answer
// within the connect's time.
TEST(ProgramRun, AnUnreachableDatabaseIsReportedInFrontOfTheSplash)
{
    QTemporaryDir folder;
    const QString held = folder.filePath(u"Daten.fdb"_s);
    ASSERT_TRUE(QFile::copy(TemplateDatabase(), held));
    QFile::setPermissions(held, QFile::ReadOwner | QFile::WriteOwner);
    TFileHolder otherProgram(held);
    TSilentServer server;
    const struct
    {
        const char *name;
        QString database;
        QString reason;
    } cases[] = {
        { "missing file", folder.filePath(u"fehlt/Daten.fdb"_s),
            u"Die Datenbankdatei fehlt oder kann nicht geöffnet werden"_s },
        { "held by another program", held, u"Die Datenbankdatei wird von einem anderen Programm benutzt"_s },
        { "silent server", server.DatabaseName(), u"Der Datenbankserver antwortet nicht"_s },
    };
    TTestSettings settings;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetDatabaseSettingsProvider([&c] { return TDatabaseSettings { c.database, {}, {}, 1 }; });
        int terminations = 0;
        TdmDataBase::SetTerminationHandler([&terminations] { ++terminations; });
        bool splashInTheWay = true;
        QString text;
        TQuestionAnswers messages([&](const MessageRequest &r) {
            splashInTheWay = SplashForm() && SplashForm()->isVisible();
            text = r.Text;
            return mrOk;
        });
        ShowSplashForm();
        {
            TdmDataBase dm;
            EXPECT_FALSE(PrepareProgram(dm));
        }
        TdmDataBase::SetTerminationHandler({});
        SetDatabaseSettingsProvider({});
        FreeSplashForm();
        EXPECT_FALSE(splashInTheWay);
        EXPECT_EQ(terminations, 1);
        EXPECT_TRUE(text.contains(c.database)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
    }
}

// A database that a later build upgraded ends the start with the version message, which asks for
// the update, before the login; so does one whose upgrade runs or was cut off, which names the
// set-up instead, and one whose DBEXTRA holds a second row of a later version (the set-up reads
// the same version).
TEST(ProgramRun, ADatabaseOfALaterVersionEndsTheStartAskingForTheUpdate)
{
    const struct
    {
        const char *name;
        QString sql;
        int version;
        QString told;
    } cases[] = {
        { "a later version", u"update DBEXTRA set DB_TABELLEN_VERSION = 99"_s, 99,
            u"(Datenbankversion 99, dieses Programm: "_s },
        { "an upgrade under way",
            u"update DBEXTRA set DB_TABELLEN_VERSION = %1"_s.arg(UpgradingVersionBase + SchemaVersion),
            UpgradingVersionBase + SchemaVersion,
            u"Ihre Aktualisierung auf die Datenbankversion %1 läuft gerade oder wurde unterbrochen"_s.arg(
                SchemaVersion) },
        { "a second row", u"insert into DBEXTRA (DB_TABELLEN_VERSION) values (99)"_s, 99,
            u"(Datenbankversion 99, dieses Programm: "_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString database = folder.filePath(u"Daten.fdb"_s);
        ASSERT_TRUE(QFile::copy(TemplateDatabase(), database));
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
        {
            TFbDatabase db;
            db.Connect({ database, u"SYSDBA"_s, {} });
            TFbTransaction t(db);
            t.ExecuteImmediate(c.sql);
            t.Commit();
            EXPECT_EQ(ReadSchemaVersion(db), c.version) << "as the set-up reads it";
        }
        TTestSettings settings;
        SetDatabaseSettingsProvider([&database] { return TDatabaseSettings { database, {}, {}, 1 }; });
        RegisterAllVisitors(); // as the program does before its start
        int terminations = 0;
        TdmDataBase::SetTerminationHandler([&terminations] { ++terminations; });
        QStringList texts;
        TQuestionAnswers messages([&](const MessageRequest &r) {
            texts << r.Text;
            return mrOk;
        });
        {
            TdmDataBase dm;
            EXPECT_FALSE(PrepareProgram(dm));
        }
        TdmDataBase::SetTerminationHandler({});
        SetDatabaseSettingsProvider({});
        EXPECT_EQ(terminations, 1);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts.first().toStdString(), WrongDBVersionText(c.version).toStdString());
        EXPECT_TRUE(texts.first().contains(c.told)) << texts.first().toStdString();
        EXPECT_TRUE(texts.first().endsWith(u"Das Programm wird beendet..."_s));
    }
}
