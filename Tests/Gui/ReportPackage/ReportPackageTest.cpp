// The main window on a database whose standard reports are older than the package beside
// the program: the start offers the update, installs the package, and the next start offers
// nothing.
#include "QuestionDefaults.h"
#include "ShellTestSupport.h"

#include "DataModules/dm_Report.h"
#include "Gui/frm_LoginDialog.h"
#include "Gui/frm_Main.h"
#include "Models/u_ExportManager.h"
#include "Models/u_InstallationBOM.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

const QString UpdateQuestion = u"Wollen Sie die neue Version jetzt installieren?"_s;

class ReportPackage : public ShellDatabaseFixture
{
protected:
    void SetUp() override
    {
        ShellDatabaseFixture::SetUp();
        MakeTestUser(
            u"00000000000000A1"_s, u"admin"_s, QString::fromLatin1(AdministratorRechtOID), u"Start123"_s)
            ->Save();
        TInstallation installation;
        EnsureInstallation(installation);
    }

    /// Starts the main window as the program does and logs in as admin; only the update
    /// question is answered Yes. The texts of the messages shown, up to the window's close.
    QStringList StartMainWindow()
    {
        QStringList shown;
        ScopedModalPresenter drive([](QDialog &dialog) {
            auto *login = qobject_cast<TfrmLoginDialog *>(&dialog);
            if (!login)
                return;
            login->cbBenutzer->SetItemIndex(login->cbBenutzer->Items().indexOf(u"admin"_s));
            login->edtLoginName->SetText(u"Start123"_s);
            login->btnOk->click();
        });
        TQuestionAnswers messages([&shown](const MessageRequest &r) {
            shown << r.Text;
            return r.Text.contains(UpdateQuestion) ? mrYes : mrNo;
        });
        {
            TfrmMain form;
            SetMainForm(&form);
            form.show();
            // a loaded machine may take many seconds for the start-up steps
            for (QDeadlineTimer started(60000); !BenutzerManager().LoggedIn() && !started.hasExpired();) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                QThread::msleep(5);
            }
            QCoreApplication::processEvents();
            EXPECT_TRUE(BenutzerManager().LoggedIn());
            form.CloseWithoutAsking = true;
            GetOptions().DatenBackup()->SetBackupReminding(false);
            form.close();
            SetMainForm(nullptr);
        }
        BenutzerManager().Logout();
        return shown;
    }

    QString Column(const QString &column, const TStandardBerichtTemplate &t)
    {
        return Scalar(u"select %1 from BERICHT where OID = :OID"_s.arg(column), t.OID());
    }
};

} // namespace

TEST_F(ReportPackage, TheMainWindowOffersTheUpdateOnceAndInstallsThePackage)
{
    // The build placed its package beside this program, where the main window looks.
    const QString package = GetStandardBerichteFileName();
    ASSERT_EQ(QFileInfo(package).fileName(), u"ReportPackageTests.rep"_s);
    ASSERT_EQ(GetStandardBerichteFileVersion(package), StandardBerichteVersion);

    // The database holds every standard report in the version before.
    const QList<TStandardBerichtTemplate> templates = StandardBerichtTemplates();
    const int older = StandardBerichteVersion - 1;
    InstallStandardBerichte(templates, older);
    Exec(u"update BERICHT set BERICHTSOURCE = 'alt', KOPIENANZAHL = 2"_s);
    ASSERT_EQ(dm->GetStandardBerichtVersion(), older);

    const QStringList first = StartMainWindow();
    ASSERT_EQ(first.size(), 2) << first.join(u" | "_s).toStdString();
    EXPECT_EQ(first[0],
        u"Die installierte Version %1 der Standard-Berichte ist veraltet!\r\n"
        "Ein Update auf Version %2 ist auf Ihrem Computer vorhanden.\r\n\r\n"
        "Wollen Sie die neue Version jetzt installieren?\r\n"
        "Dieser Vorgang kann einige Minuten dauern..."_s.arg(older)
            .arg(StandardBerichteVersion));
    EXPECT_EQ(first[1],
        u"Das Update der Standard-Berichte auf Version %1 wurde durchgeführt."_s.arg(
            StandardBerichteVersion));

    EXPECT_EQ(dm->GetStandardBerichtVersion(), StandardBerichteVersion);
    EXPECT_EQ(Count(u"BERICHT"_s), templates.size());
    for (const TStandardBerichtTemplate &t : templates) {
        SCOPED_TRACE(t.FileName.toStdString());
        EXPECT_EQ(Column(u"BERICHT_VERSION"_s, t), QString::number(StandardBerichteVersion));
        EXPECT_TRUE(Column(u"BERICHTSOURCE"_s, t).contains(u"<report"_s));
        EXPECT_EQ(Column(u"KOPIENANZAHL"_s, t), u"2"_s); // the school's print setting stays
    }

    // Up to date: the next start asks nothing about the standard reports.
    const QStringList second = StartMainWindow();
    for (const QString &text : second)
        EXPECT_FALSE(text.contains(u"Standard-Berichte"_s)) << text.toStdString();
    EXPECT_EQ(dm->GetStandardBerichtVersion(), StandardBerichteVersion);
}
