/*
 * Drives the login dialog through its own widgets against a prepared database: an entry is picked
 * in cbBenutzer, a password typed into edtLoginName and btnOk clicked. The outcome is then read
 * from the form's modal result, the recorded message requests and BenutzerManager(). The fixture
 * saves the users, one rights profile and the installation record before each test.
 * BenutzerManager() is shared state that outlives a single dialog, so a test that logs in
 * repeatedly has to log out in between.
 */
#include "QuestionDefaults.h"
#include "ShellTestSupport.h"

#include "Gui/frm_LoginDialog.h"
#include "Models/u_InstallationBOM.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

namespace {

const QString Admin = QString::fromLatin1(AdministratorRechtOID);

class LoginDialogDB : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        MakeTestUser(u"00000000000000A1"_s, u"admin"_s, Admin, u"Start123"_s)->Save();
        MakeTestUser(u"00000000000000A2"_s, u"büro"_s, TestProfilOID, u"Büro!"_s)->Save();
        MakeTestUser(u"00000000000000A3"_s, u"ohnepw"_s, TestProfilOID, QString())->Save();
        // Sixteen blanks stand in for a rights profile OID, which gives the login a user with a
        // password but no profile.
        MakeTestUser(u"00000000000000A4"_s, u"ohnerecht"_s, QString(16, u' '), u"pw"_s)->Save();
        MakeTestUser(u"00000000000000A5"_s, u"verschoben"_s, TestProfilOID, u"pw"_s)->Save();
        auto alt = MakeTestUser(u"00000000000000A6"_s, u"alt"_s, TestProfilOID, QString());
        // The earlier digest form is set after MakeTestUser() has built the user, so the check
        // value is recomputed before Save(). Otherwise the record could be refused as manipulated,
        // as "verschoben" is, instead of reaching the digest renewal.
        alt->SetPasswortHash(TBenutzer::CalcLegacyPasswortHash(u"Früher"_s));
        alt->UpdatePruefsumme();
        alt->Save();
        auto inaktiv = MakeTestUser(u"00000000000000A7"_s, u"inaktiv"_s, Admin, u"pw"_s);
        inaktiv->SetAktiv(false);
        // With a fitting check value, the inactive flag is what sets this user apart in the list
        // test.
        inaktiv->UpdatePruefsumme();
        inaktiv->Save();
        // the rights profile moved outside the program: the check value no longer fits
        Exec(u"update BENUTZER set BENUTZERRECHT_OID = :P1 where OID = '00000000000000A5'"_s,
            { u"A1B2C3D4E5F6FFFF"_s });
        TRechte rechte;
        rechte.RechteStammdaten()->SetFahrlehrer(arRead);
        TBenutzerrecht profil;
        // Saved under the OID that "büro" and "ohnepw" refer to, so their logins find this
        // profile. Only Fahrlehrer is raised, to arRead; the rights test relies on the others
        // staying untouched.
        profil.SetOIDAsString(TestProfilOID);
        profil.SetName(u"Büro"_s);
        profil.SetRechteStream(rechte.GetAsEncodedString());
        profil.Save();
        TInstallation installation;
        EnsureInstallation(installation);
    }
    // An empty password stores an empty hash, not the hash of an empty string. The table can
    // therefore expect that empty input is refused when no master password is set. Read() needs
    // the installation record that SetUp() ensured.
    void setMasterPassword(const QString &password)
    {
        TInstallation installation;
        installation.Read();
        installation.SetMasterPasswortHash(
            password.isEmpty() ? QString() : TBenutzer::MakePasswortHash(password, "master-salt-16by", 1000));
        installation.Save();
        // Brings the loaded options in line with the record just saved; call this before the
        // dialog is created.
        LoadInstallationIntoOptions();
    }
    TTestSettings Settings;
};

// Gives -1 for a name that is not offered. An empty name finds entry 0, because a null and an
// empty QString compare equal in Qt.
int indexOf(const TfrmLoginDialog &dialog, const QString &name)
{
    return dialog.cbBenutzer->Items().indexOf(name);
}

} // namespace

TEST_F(LoginDialogDB, OffersTheActiveUsersAfterTheEmptyEntry)
{
    std::unique_ptr<TfrmLoginDialog> dialog(TBaseForm::Create<TfrmLoginDialog>());
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), u"Passwort Dialog"_s);
    // The expected order follows the OIDs, not the alphabet: "alt" comes last. "inaktiv" must be
    // missing.
    EXPECT_EQ(dialog->cbBenutzer->Items(),
        (QStringList {
            QString(), u"admin"_s, u"büro"_s, u"ohnepw"_s, u"ohnerecht"_s, u"verschoben"_s, u"alt"_s }));
    EXPECT_EQ(dialog->cbBenutzer->ItemIndex(), 0);
    EXPECT_EQ(dialog->UserAt(0), nullptr);
}

TEST_F(LoginDialogDB, LoginCases)
{
    const QString wrong = u"Falsches Passwort!"_s;
    // Each row is one login attempt. An empty message means that no message may appear, and an
    // empty loggedInAs that no user name may be left in the manager.
    const struct
    {
        const char *name;
        QString master; // the installation's master password
        QString user; // empty: the master administrator's entry
        QString typed;
        int result;
        QString message;
        QString loggedInAs;
    } cases[] = {
        { "administrator profile", QString(), u"admin"_s, u"Start123"_s, mrOk, QString(), u"admin"_s },
        { "wrong password", QString(), u"admin"_s, u"start123"_s, mrNone, wrong, QString() },
        { "profile user", QString(), u"büro"_s, u"Büro!"_s, mrOk, QString(), u"büro"_s },
        { "empty digest, empty password", QString(), u"ohnepw"_s, QString(), mrOk, QString(), u"ohnepw"_s },
        { "empty digest, a password", QString(), u"ohnepw"_s, u"x"_s, mrNone, wrong, QString() },
        { "no rights profile: the password is not tested", QString(), u"ohnerecht"_s, u"pw"_s, mrNone,
            u"Kein gültiges Benutzerrecht vorhanden!\r\nDie Anmeldung wird abgebrochen..."_s, QString() },
        { "record changed outside", QString(), u"verschoben"_s, u"pw"_s, mrNone,
            u"Der Datensatz wurde manipuliert!\r\nDie Anmeldung wird abgebrochen..."_s, QString() },
        { "no master password: empty input", QString(), QString(), QString(), mrNone, wrong, QString() },
        { "no master password: any input", QString(), QString(), u"Start123"_s, mrNone, wrong, QString() },
        { "master password", u"Meister#1"_s, QString(), u"Meister#1"_s, mrOk, QString(), u"Master-Admin"_s },
        { "master password, wrong case", u"Meister#1"_s, QString(), u"meister#1"_s, mrNone, wrong,
            QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setMasterPassword(c.master);
        // Without this the name from the previous row would remain: "wrong password" expects an
        // empty name straight after "admin" has logged in.
        BenutzerManager().Logout();
        std::unique_ptr<TfrmLoginDialog> dialog(TBaseForm::Create<TfrmLoginDialog>());
        dialog->show();
        dialog->cbBenutzer->SetItemIndex(indexOf(*dialog, c.user));
        dialog->edtLoginName->SetText(c.typed);
        // Must exist before the click, since it answers and records the requests raised during it.
        TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
        dialog->btnOk->click();
        EXPECT_EQ(FormModalResult(dialog.get()), c.result);
        EXPECT_EQ(messages.Requests().isEmpty() ? QString() : messages.Requests().first().Text, c.message);
        EXPECT_EQ(BenutzerManager().Anmeldename(), c.loggedInAs);
        EXPECT_FALSE(BenutzerManager().LoggedIn()); // the main window confirms
    }
}

TEST_F(LoginDialogDB, AdministratorProfileAndProfileRights)
{
    std::unique_ptr<TfrmLoginDialog> dialog(TBaseForm::Create<TfrmLoginDialog>());
    dialog->show();
    dialog->cbBenutzer->SetItemIndex(indexOf(*dialog, u"büro"_s));
    dialog->edtLoginName->SetText(u"Büro!"_s);
    dialog->btnOk->click();
    // arRead comes from the profile saved in SetUp(); Einstellungen was never set there and so
    // must read arNone.
    EXPECT_EQ(BenutzerManager().Rechte().RechteStammdaten()->Fahrlehrer(), arRead);
    EXPECT_EQ(BenutzerManager().Rechte().RechteExtras()->Einstellungen(), arNone);
}

TEST_F(LoginDialogDB, NoEntryChosen)
{
    std::unique_ptr<TfrmLoginDialog> dialog(TBaseForm::Create<TfrmLoginDialog>());
    dialog->show();
    // Index -1 means no selection at all, unlike index 0, the empty entry that stands for the
    // master administrator.
    dialog->cbBenutzer->Combo()->setCurrentIndex(-1);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    dialog->btnOk->click();
    EXPECT_EQ(FormModalResult(dialog.get()), mrNone);
    // Stops the test here if nothing was recorded, because first() must not be called on an empty
    // list.
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests().first().Text, u"Es wurde kein Benutzername eingegeben!"_s);
    EXPECT_EQ(messages.Requests().first().Icon, mtError);
}

// A digest of the earlier unsalted form is replaced by a salted one at the first login.
TEST_F(LoginDialogDB, EarlierDigestIsRenewedAtLogin)
{
    std::unique_ptr<TfrmLoginDialog> dialog(TBaseForm::Create<TfrmLoginDialog>());
    dialog->show();
    dialog->cbBenutzer->SetItemIndex(indexOf(*dialog, u"alt"_s));
    dialog->edtLoginName->SetText(u"Früher"_s);
    dialog->btnOk->click();
    EXPECT_EQ(FormModalResult(dialog.get()), mrOk);
    // Reads the users afresh from the database, so the checks below see what the login saved and
    // not an object held by the dialog.
    TBenutzerList users;
    users.Read();
    const TBenutzer *alt = nullptr;
    for (int i = 0; i < users.Count(); ++i)
        if (users.GetItems(i)->Anmeldename() == u"alt"_s)
            alt = users.GetItems(i);
    ASSERT_TRUE(alt);
    EXPECT_FALSE(alt->IsLegacyPasswortHash());
    // Replacing the digest must leave a fitting check value as well, or the next login would be
    // refused as manipulated.
    EXPECT_TRUE(alt->IsPruefsummeGueltig());
    EXPECT_TRUE(alt->CheckPasswort(u"Früher"_s));
}
