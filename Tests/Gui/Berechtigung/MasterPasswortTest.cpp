// The organisation's master password: the master administrator logs in with it and changes it
// through "Extras"; a user with every right cannot. The change asks first, stores a digest only,
// and a failed save keeps the old one and the dialog open.
#include "DatabaseFixture.h"
#include "ExchangeTestSupport.h"
#include "LoginActions.h"
#include "QuestionDefaults.h"
#include "ShellTestSupport.h"
#include "UserActions.h"

#include "DataModules/dm_DataBase.h"
#include "Gui/Berechtigung/frm_MasterPasswort.h"
#include "Gui/DBImport/frm_DBImport.h"
#include "Gui/frm_Main.h"
#include "Models/u_BenutzerManager.h"
#include "Models/u_InstallationBOM.h"
#include "Platform/Rtl/ComponentStream.h"
#include "Platform/Widgets/Forms.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

// Gives each test an installation whose master password is known, and the data module that goes
// with it. ExchangeFixture::Master is the form kept in the database,
// ExchangeFixture::MasterPasswort the one that is typed.
class MasterPasswortDialog : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        TInstallation installation;
        // The row has to exist before the update, which would otherwise change nothing. The
        // options are loaded last because the SQL update does not reach the copy in memory.
        EnsureInstallation(installation);
        Exec(u"update INSTALLATION set MASTERPASSWORT = :P1"_s, { ExchangeFixture::Master });
        LoadInstallationIntoOptions();
        FModule = std::make_unique<TdmDataBase>();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the login and the data module go before the
        // database is torn down.
        BenutzerManager().Logout();
        FModule.reset();
        DatabaseFixture::TearDown();
    }
    // The master administrator logs in with an empty user name and the master password.
    static bool LoginAsMaster(const QString &password) { return LogInThroughDialog({}, password); }
    static void Type(QLineEdit *edit, const QString &text)
    {
        // Selecting the old text makes the typed keys replace it. Without this, the repeated
        // attempts in one dialog would append to what the field already holds.
        edit->selectAll();
        TypeKeys(edit, text);
    }

    TTestSettings Settings;
    std::unique_ptr<TdmDataBase> FModule;
};

} // namespace

TEST_F(MasterPasswortDialog, OnlyTheMasterAdministratorHasTheMenuItem)
{
    // Builds a new main window for each question, so that the answer depends on the login at that
    // moment and not on an earlier state of the menu.
    const auto enabled = [] {
        TfrmMain main;
        main.UpdateActions();
        QAction *action = main.MenuAction(u"btnExtras_MasterPasswort"_s);
        EXPECT_NE(action, nullptr);
        EXPECT_EQ(action->text(), u"Mas&ter-Passwort ändern..."_s);
        return action->isEnabled();
    };
    EXPECT_FALSE(enabled()) << "nobody logged in";
    // Grants every right without a master login, which separates the two conditions: rights alone
    // must not enable the item.
    BenutzerManager().GrantAllRights();
    BenutzerManager().SetLoggedIn(true);
    EXPECT_FALSE(enabled()) << "a user with every right";
    // The dialog guards itself as well, so calling it without going through the menu is refused
    // with an exception.
    EXPECT_THROW(TfrmMasterPasswort::Execute(), Exception);
    BenutzerManager().Logout();
    // A wrong password comes first, to show that the empty user name alone does not make anyone
    // the master administrator.
    EXPECT_FALSE(LoginAsMaster(u"sonnenschein-zentrale 2026!"_s));
    ASSERT_TRUE(LoginAsMaster(ExchangeFixture::MasterPasswort));
    EXPECT_TRUE(enabled());
}

// Takes one open dialog through three refused entries, a "Nein", a failed save and finally a
// successful one. After the "Nein" and the failed save the stored digest has to be the old one.
TEST_F(MasterPasswortDialog, TheChangeAsksKeepsTheOldOneOnAFailedSaveAndStoresADigest)
{
    ASSERT_TRUE(LoginAsMaster(ExchangeFixture::MasterPasswort));
    const QString neu = u"Regenbogen-Zentrale 2027"_s;
    // Answers for the yes/no questions, used up one by one. A click that gets as far as the
    // question needs an entry here first, because takeFirst must not be called on an empty list.
    QList<int> answers;
    TQuestionAnswers messages([&](const MessageRequest &r) {
        if (!r.Buttons.contains(mrYes))
            return mrOk;
        EXPECT_EQ(r.DefaultButton, mrNo) << "the organisation's keys change: Nein is the default";
        return answers.takeFirst();
    });
    int shown = 0;
    {
        // The presenter lives in its own block, so that it is gone before the logins at the end
        // open their own dialogs.
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto *d = qobject_cast<TfrmMasterPasswort *>(&dialog);
            ASSERT_TRUE(d) << dialog.metaObject()->className();
            ++shown;
            EXPECT_EQ(d->windowTitle(), u"Master-Passwort ändern"_s);
            EXPECT_EQ(d->btnCancel->text(), u"&Abbruch"_s);
            EXPECT_EQ(d->edtPasswort1->echoMode(), QLineEdit::Password);
            // Trimmed, because the expected texts below are written without surrounding line
            // breaks.
            const auto texts = [&] {
                QStringList t;
                for (const auto &r : messages.Requests())
                    t << r.Text.trimmed();
                return t;
            };
            // Each case breaks one rule and leaves the rest valid, so the message and the focused
            // field can be put down to that rule. "Regen27" has 7 characters, one fewer than the
            // minimum of 8.
            const struct
            {
                const char *name;
                QString bisher, p1, p2;
                QString message;
                QLineEdit *focus;
            } refused[] = {
                { "wrong current one", u"Sonnenschein"_s, neu, neu,
                    u"Das bisherige Master-Passwort ist falsch."_s, d->edtBisher },
                { "too short", ExchangeFixture::MasterPasswort, u"Regen27"_s, u"Regen27"_s,
                    u"Bei der Überprüfung der Eingabefelder sind Fehler aufgetreten:\n"
                    u"- Das Master-Passwort muss mindestens 8 Zeichen lang sein."_s,
                    d->edtPasswort1 },
                { "repeated otherwise", ExchangeFixture::MasterPasswort, neu, u"Regenbogen-Zentrale 2028"_s,
                    u"Bei der Überprüfung der Eingabefelder sind Fehler aufgetreten:\n"
                    u"- Das Master-Passwort und die Wiederholung unterscheiden sich."_s,
                    d->edtPasswort1 },
            };
            for (const auto &c : refused) {
                SCOPED_TRACE(c.name);
                Type(d->edtBisher, c.bisher);
                Type(d->edtPasswort1, c.p1);
                Type(d->edtPasswort2, c.p2);
                QTest::mouseClick(d->btnOk, Qt::LeftButton);
                EXPECT_TRUE(d->isVisible());
                EXPECT_EQ(texts().last(), c.message);
                // The focus has to land in the field to be corrected; when the repetition differs,
                // that is the first of the two new fields.
                EXPECT_EQ(d->focusWidget(), c.focus);
            }
            // Typed once for the three clicks that follow: the fields have to keep their text
            // through the "Nein" and the failed save.
            Type(d->edtBisher, ExchangeFixture::MasterPasswort);
            Type(d->edtPasswort1, neu);
            Type(d->edtPasswort2, neu);
            // "Nein" changes nothing
            answers = { mrNo };
            QTest::mouseClick(d->btnOk, Qt::LeftButton);
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(Scalar(u"select MASTERPASSWORT from INSTALLATION"_s), ExchangeFixture::Master);
            // "Ja", then the save fails: the old one stays, the dialog too
            Forbid(u"INSTALLATION"_s, u"update"_s);
            answers = { mrYes };
            QTest::mouseClick(d->btnOk, Qt::LeftButton);
            EXPECT_TRUE(d->isVisible());
            EXPECT_TRUE(texts().last().contains(u"gesperrt"_s)) << texts().last().toStdString();
            EXPECT_EQ(Scalar(u"select MASTERPASSWORT from INSTALLATION"_s), ExchangeFixture::Master);
            // The copy in memory must not run ahead of the database: after the failed save it
            // still has to be the old digest.
            EXPECT_EQ(GetOptions().MasterPasswort(), ExchangeFixture::Master);
            Allow(u"INSTALLATION"_s);
            answers = { mrYes };
            QTest::mouseClick(d->btnOk, Qt::LeftButton);
            EXPECT_FALSE(d->isVisible());
            EXPECT_EQ(texts().last(), u"Das Master-Passwort ist geändert."_s);
        });
        TfrmMain main;
        main.UpdateActions();
        main.ClickMenuItem(u"btnExtras_MasterPasswort"_s);
    }
    // One dialog for all attempts. The count also proves that the callback ran, since its
    // expectations would otherwise have been skipped unnoticed.
    EXPECT_EQ(shown, 1);
    const QString digest = Scalar(u"select MASTERPASSWORT from INSTALLATION"_s);
    EXPECT_TRUE(IsMasterPasswortDigest(digest)) << digest.toStdString();
    EXPECT_FALSE(digest.contains(u"Regenbogen"_s));
    // After the successful save the options follow the database without being loaded again.
    EXPECT_EQ(GetOptions().MasterPasswort(), digest);
    BenutzerManager().Logout();
    // The digest is tested by use as well: the old password no longer logs in, the new one does.
    EXPECT_FALSE(LoginAsMaster(ExchangeFixture::MasterPasswort));
    EXPECT_TRUE(LoginAsMaster(neu));
}

// At a branch (joined by the set-up or the wizard, both mark it so) the menu item opens no
// dialog: it says where the organisation's master password is changed, and nothing changes.
TEST_F(MasterPasswortDialog, ABranchIsToldThatOnlyTheHeadOfficeChangesIt)
{
    // Set by SQL, so the options have to be loaded again before the program knows that it is a
    // branch.
    Exec(u"update INSTALLATION set FILIALE = 'T'"_s);
    LoadInstallationIntoOptions();
    // The login is the right one, so the refusal below comes from being a branch and not from a
    // missing right.
    ASSERT_TRUE(LoginAsMaster(ExchangeFixture::MasterPasswort));
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    // A trap: no dialog is expected here. If one opens, the test fails and the dialog is rejected,
    // so that the run does not hang in it.
    ScopedModalPresenter presenter([](QDialog &dialog) {
        ADD_FAILURE() << "a dialog opened: " << dialog.metaObject()->className();
        dialog.reject();
    });
    {
        TfrmMain main;
        main.UpdateActions();
        main.ClickMenuItem(u"btnExtras_MasterPasswort"_s);
    }
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests().at(0).Text, QString::fromUtf16(MsgMasterPasswortNurZentrale));
    // Pins the wording itself, which the comparison with the constant above would not notice
    // changing.
    EXPECT_TRUE(messages.Requests().at(0).Text.contains(u"ändert nur die Zentrale"_s));
    EXPECT_EQ(Scalar(u"select MASTERPASSWORT from INSTALLATION"_s), ExchangeFixture::Master);
    // This number goes to 1 when the password is changed, as the next test shows, so 0 means that
    // no change was counted. coalesce lets an unset value count as 0.
    EXPECT_EQ(Scalar(u"select coalesce(ORGANISATION_STAND, 0) from INSTALLATION"_s), u"0"_s);
}

// A file that an earlier build (which sealed with the mark alone) made under the master password
// before its change is named as a file of an earlier master password, not as another school's,
// when "Daten importieren" is given it after the change; nothing of it is read.
TEST_F(MasterPasswortDialog, AFileOfTheEarlierBuildFromBeforeTheChangeIsNamedAsSuch)
{
    // Valid in other respects, so that the keys are left as the reason for a refusal: it expires
    // in 7 days and names this school as its recipient.
    TExportFileHeader header;
    header.FormatVersion = 1;
    header.Expiry = Today() + 7;
    header.Recipients = { GetOptions().FahrschuleOID() };
    // Has to be taken before the dialog changes the password; the file is sealed with these keys
    // further down.
    const TOrganisationKeys before = TOrganisationKeys::Own();
    QByteArray learners;
    {
        // An empty list, with a signature and nothing between begin and end, is enough here, as
        // nothing is to be read from it. The block ends the writer before its buffer is used.
        TComponentWriter writer(learners);
        writer.WriteSignature();
        writer.WriteListBegin();
        writer.WriteListEnd();
    }
    const QByteArray archive
        = BuildExchangeArchive({ { u"Header"_s, header.Save() }, { u"DF111"_s, learners } });
    const QString file = TempDir().filePath(u"D141226.eda"_s);
    {
        // Leaving the block closes the file and so flushes it, before the import opens it by its
        // name.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(SealWithHead("LZA1" + before.Mark(), archive, before.FileKey()));
    }
    ASSERT_TRUE(LoginAsMaster(ExchangeFixture::MasterPasswort));
    TQuestionAnswers messages(
        [](const MessageRequest &r) { return r.Buttons.contains(mrYes) ? mrYes : mrOk; });
    {
        // Changes the password through the real dialog. The block ends this presenter, so that the
        // import dialog further down goes to its own.
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto *d = qobject_cast<TfrmMasterPasswort *>(&dialog);
            ASSERT_TRUE(d) << dialog.metaObject()->className();
            Type(d->edtBisher, ExchangeFixture::MasterPasswort);
            Type(d->edtPasswort1, u"Regenbogen-Zentrale 2027"_s);
            Type(d->edtPasswort2, u"Regenbogen-Zentrale 2027"_s);
            QTest::mouseClick(d->btnOk, Qt::LeftButton);
        });
        TfrmMain main;
        main.UpdateActions();
        main.ClickMenuItem(u"btnExtras_MasterPasswort"_s);
    }
    // Stops here if the change did not take place: the file would then still fit the current keys
    // and the import would prove nothing.
    ASSERT_EQ(Scalar(u"select ORGANISATION_STAND from INSTALLATION"_s), u"1"_s);
    {
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto *d = qobject_cast<TfrmDBImport *>(&dialog);
            ASSERT_TRUE(d) << dialog.metaObject()->className();
            d->edtFileName->setEditText(file);
            d->vlvImportItems->SetTicked(3, true); // "Fahrschüler"
            QTest::mouseClick(d->btnStartImport, Qt::LeftButton);
            // The refused import leaves the dialog to be closed by hand; without this click the
            // menu call would have no end of its own.
            QTest::mouseClick(d->btnCancel, Qt::LeftButton);
        });
        TfrmMain main;
        main.UpdateActions();
        main.ClickMenuItem(u"btnDatei_Import"_s);
    }
    // The messages of the password change are in this list too, so the checks look for single
    // texts and do not compare the whole.
    QStringList texts;
    for (const MessageRequest &r : messages.Requests())
        texts << r.Text;
    EXPECT_TRUE(texts.contains(QString::fromUtf16(MsgMasterPasswortFrueher)))
        << texts.join(u"\n"_s).toStdString();
    EXPECT_FALSE(texts.contains(QString::fromUtf16(MsgOtherOrganisation)));
}
