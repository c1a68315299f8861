#include "QuestionDefaults.h"
#include "ShellTestSupport.h"

#include "Core/u_DatabasePath.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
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
#include "Platform/Widgets/u_MessageWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QString runSetup(const QString &dataHome, const QString &runtime, int &exitCode)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_DATA_HOME"_s, dataHome);
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    QProcess setup;
    setup.setProcessEnvironment(env);
    setup.start(QStringLiteral(LENZORA_BINARY_DIR) + u"/lenzora-setup"_s);
    if (!setup.waitForFinished(120000))
        return u"timeout"_s;
    exitCode = setup.exitCode();
    return QString::fromLocal8Bit(setup.readAll());
}

} // namespace

// The way the run script starts the program on an empty data folder: the set-up companion
// creates folder, database and identity; the program starts on them, runs the first-run
// wizard, asks for the login and shows the main window with its menus and side bar.
TEST(ProgramRun, FromAnEmptyDataFolderToTheMainWindow)
{
    QTemporaryDir data;
    QTemporaryDir runtime;
    ASSERT_TRUE(data.isValid() && runtime.isValid());
    int exitCode = -1;
    const QString first = runSetup(data.path(), runtime.path(), exitCode);
    ASSERT_EQ(exitCode, 0) << first.toStdString();
    EXPECT_TRUE(first.contains(u"Die Installation ist eingerichtet"_s)) << first.toStdString();
    EXPECT_TRUE(first.contains(
        u"%1 Standard-Berichte sind eingerichtet (Version %2)."_s.arg(StandardBerichtTemplates().size())
            .arg(StandardBerichteVersion)))
        << first.toStdString();
    const QString database = data.path() + u"/Brevanto/Lenzora/1.0/Daten/Daten.fdb"_s;
    ASSERT_TRUE(QFile::exists(database));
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
        ASSERT_TRUE(PrepareProgram(dm));
        EXPECT_TRUE(IsValidOID(GetOptions().HauptOID()));
        EXPECT_TRUE(IsValidOID(GetOptions().FahrschuleOID()));
        EXPECT_EQ(dm.GetStandardBerichtVersion(), StandardBerichteVersion);
        for (const TStandardBerichtTemplate &t : StandardBerichtTemplates()) {
            TBericht bericht;
            bericht.SetOIDAsString(StandardBerichtOID(t.RID));
            bericht.Read();
            EXPECT_EQ(bericht.ObjectState(), posClean) << t.FileName.toStdString();
        }

        int wizardRuns = 0;
        // The wizard stands in with what it saves: the administrator of the built-in profile.
        ScopedShellFunction wizard(u"TfrmErsteinrichtung"_s, [&wizardRuns](TShellCall &) {
            ++wizardRuns;
            MakeTestUser(u"DEF000000B000101"_s, u"Administrator"_s,
                QString::fromLatin1(AdministratorRechtOID), u"Admin#2026"_s)
                ->Save();
            return true;
        });
        int logins = 0;
        ScopedModalPresenter drive([&logins](QDialog &dialog) {
            auto *login = qobject_cast<TfrmLoginDialog *>(&dialog);
            if (!login)
                return;
            ++logins;
            login->cbBenutzer->SetItemIndex(login->cbBenutzer->Items().indexOf(u"Administrator"_s));
            login->edtLoginName->SetText(u"Admin#2026"_s);
            login->btnOk->click();
        });
        // Any question is answered No: the packaged templates are installed already.
        TQuestionAnswers messages([](const MessageRequest &) { return mrNo; });

        {
            TfrmMain form;
            SetMainForm(&form);
            form.show();
            for (int i = 0; i < 200 && !BenutzerManager().LoggedIn(); ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QCoreApplication::processEvents();
            EXPECT_EQ(wizardRuns, 1);
            EXPECT_EQ(logins, 1);
            EXPECT_TRUE(BenutzerManager().LoggedIn());
            EXPECT_EQ(form.StatusPanels[1]->text(), u"Administrator"_s);
            EXPECT_EQ(form.windowTitle(), u" Lenzora 1.0  -  "_s);
            EXPECT_TRUE(form.SideBar->isEnabled());
            EXPECT_TRUE(form.MenuAction(u"btnStammdaten_Fahrlehrer"_s)->isEnabled());
            EXPECT_TRUE(form.MenuAction(u"btnExtras_Einstellungen"_s)->isEnabled());
            EXPECT_FALSE(form.MenuAction(u"btnExtras_WebModulverwaltung"_s)->isEnabled());
            EXPECT_EQ(form.MenuAction(u"btnDatei_LogInOut"_s)->text(), u"Ab&melden..."_s);
            // the overview opens first, and nothing is announced
            EXPECT_EQ(form.CurrentModuleTag(), 0);
            for (const MessageRequest &r : messages.Requests()) {
                EXPECT_NE(r.Text, QString::fromUtf16(MsgNotAvailable));
                EXPECT_FALSE(r.Text.contains(u"Standard-Berichte"_s)) << r.Text.toStdString();
            }
            form.CloseWithoutAsking = true;
            GetOptions().DatenBackup()->SetBackupReminding(false);
            form.close();
            SetMainForm(nullptr);
        }
    }
    gTIPerMgr().DisconnectDatabase();
}

TEST(ProgramRun, AnUnreachableDatabaseIsReportedInFrontOfTheSplash)
{
    QTemporaryDir folder;
    const QString missing = folder.filePath(u"fehlt/Daten.fdb"_s);
    TTestSettings settings;
    SetDatabaseSettingsProvider([missing] { return TDatabaseSettings { missing, {}, {} }; });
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
    EXPECT_TRUE(text.contains(u"Die Datenbankdatei fehlt oder kann nicht geöffnet werden"_s))
        << text.toStdString();
}
