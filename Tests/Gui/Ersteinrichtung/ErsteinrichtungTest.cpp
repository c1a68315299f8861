/*
 * Drives the first-start wizard and the smaller dialog that asks for a school's name as a user
 * would, then checks the messages shown and the rows left in the database. The wizard tests hand
 * runWizard a driver, which types and clicks while Execute shows the wizard, so checks inside the
 * driver see unsaved state and checks after it see the outcome. The helpers walk the pages in
 * their fixed order: start, school, administrator, master password, theory, training types. The
 * fixture gives each test an installation whose school has no name and loads it into the global
 * options, which the tests also read back.
 */
#include "LayoutCheck.h"
#include "QuestionDefaults.h"
#include "ShellTestSupport.h"
#include "UserActions.h"

#include "DataModules/dm_Report.h"
#include "Gui/Ersteinrichtung/frm_Ersteinrichtung.h"
#include "Gui/Ersteinrichtung/frm_FahrschuleEinrichten.h"
#include "Gui/Ersteinrichtung/u_ErsteinrichtungWSD.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_BVBenutzerBOM.h"
#include "Models/u_BVBenutzerrechtBOM.h"
#include "Models/u_InstallationBOM.h"
#include "Platform/Widgets/Forms.h"
#include "Setup/u_SetupOrganisation.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>

using namespace Qt::StringLiterals;

namespace {

// Every class of the seven class groups.
constexpr int AlleKlassen = 262174 | 32 | 640 | 1024 | 10240 | 32768 | 65536;

// The pages after the start page.
constexpr int SeiteFahrschule = 1;
// The values are positions in wizard.Pages and are also compared with ActivePageIndex, so they
// have to follow the order of the pages. The start page is index 0.
constexpr int SeiteAdmin = 2;
constexpr int SeiteMaster = 3;
constexpr int SeiteTheorie = 4;
constexpr int SeiteArten = 5;

// At 27 characters this is well above the minimum of eight. The tests derive near misses from it
// by dropping the final exclamation mark, and one looks for its first word in the stored digest,
// so changing it means changing those literals too.
const QString MasterPasswort = u"Sonnenschein-Zentrale 2026!"_s;

// The cast gives null when the page at index is of another type. Most callers use the result at
// once, so type and index have to match.
template <class P> P *page(TfrmErsteinrichtung &wizard, int index)
{
    return qobject_cast<P *>(wizard.Pages[index].Page);
}

// Runs the wizard through Execute; drive acts on it while it is shown.
bool runWizard(const std::function<void(TfrmErsteinrichtung &)> &drive)
{
    // The presenter must exist before Execute, because the wizard is driven while Execute is still
    // running. Casting to a reference makes any other dialog throw std::bad_cast instead of being
    // driven as if it were the wizard.
    ScopedModalPresenter presenter(
        [&](QDialog &dialog) { drive(dynamic_cast<TfrmErsteinrichtung &>(dialog)); });
    // True means the wizard was finished with OK. False means it was cancelled, still open when
    // the driver returned, or not shown in the first place.
    return TfrmErsteinrichtung::Execute();
}

// Goes through a mouse event instead of calling a slot, so a disabled button does not react, just
// as for a user.
void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// Fills the two fields but does not press Next, so a caller can test a refusal as well as a
// success. It relies on TypeInto replacing the old text, since one test types several pairs into
// the same fields one after the other.
void enterPasswords(TfrmErsteinrichtung &wizard, const QString &p1, const QString &p2)
{
    auto *admin = page<TfmEEAdminBenutzer>(wizard, SeiteAdmin);
    TypeInto(admin->edtPasswort1, p1);
    TypeInto(admin->edtPasswort2, p2);
}

// From the start page over the school's name to the administrator page.
void passSchoolPage(TfrmErsteinrichtung &wizard)
{
    // The start page needs no entry as long as the branch box is not ticked. On the school page
    // the name alone is enough to get past the next click.
    click(wizard.NextButton);
    TypeInto(page<TfmEEFahrschule>(wizard, SeiteFahrschule)->Editoren.edtName, u"Fahrschule Weiß"_s);
    click(wizard.NextButton);
}

// Needs the master password page to take input. On a branch that has its head office's password
// the fields are disabled, and those tests press Next without calling this.
void enterMasterPasswords(TfrmErsteinrichtung &wizard, const QString &p1, const QString &p2)
{
    auto *master = page<TfmEEMasterPasswort>(wizard, SeiteMaster);
    TypeInto(master->edtPasswort1, p1);
    TypeInto(master->edtPasswort2, p2);
}

// From the start page over the school, a valid administrator and the master password to the
// theory page.
void passAdminPage(TfrmErsteinrichtung &wizard)
{
    // The order is that of the pages: each Next checks the page being left, so its fields must be
    // filled before the click. "Start123" has eight characters where four are required.
    passSchoolPage(wizard);
    enterPasswords(wizard, u"Start123"_s, u"Start123"_s);
    click(wizard.NextButton);
    enterMasterPasswords(wizard, MasterPasswort, MasterPasswort);
    click(wizard.NextButton);
}

} // namespace

// The database as set-up leaves it: an installation whose school has no name yet.
class Ersteinrichtung : public DatabaseFixture
{
protected:
    // The base class comes first because the next two calls need its database. The options are
    // loaded last because they are taken from the installation ensured just before; without that
    // step GetOptions would not know the school's OID.
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        TInstallation installation;
        EnsureInstallation(installation);
        LoadInstallationIntoOptions();
    }
    /// The rows of table the wizard stored; the own branch's row is the installation's from
    /// the start, and stored once the school has a name.
    qint64 Stored(const char *table)
    {
        // The school's row exists before the wizard runs, so a plain count would give 1 even when
        // nothing was saved. coalesce turns a null name into an empty one, so that a row without a
        // name counts as not stored in either form.
        if (QLatin1String(table) == u"FAHRSCHULE"_s)
            return Scalar(u"select count(*) from FAHRSCHULE where coalesce(NAME, '') <> ''"_s).toLongLong();
        return Count(QString::fromLatin1(table));
    }
    TTestSettings Settings;
};

// One row in any one of the three tables is enough to keep the wizard away. The cases insert them
// one at a time, so that each table is shown to count by itself.
TEST_F(Ersteinrichtung, ShowsNothingWhenATableHasRows)
{
    const struct
    {
        const char *name;
        QString sql;
    } cases[] = {
        { "a user", u"insert into BENUTZER (OID) values ('0000000000000001')"_s },
        { "a theory topic",
            u"insert into THEORIETHEMA (OID, THEMA) values ('0000000000000001', 'Eigenes')"_s },
        { "a training type",
            u"insert into AUSBILDUNGSART (OID, NAME) values ('0000000000000001', 'Normal')"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Exec(c.sql);
        // The empty handler does nothing with a dialog. The presenter is there for its count,
        // which tells "not shown" from "shown and closed with false".
        ScopedModalPresenter presenter([](QDialog &) {});
        EXPECT_FALSE(TfrmErsteinrichtung::Execute());
        EXPECT_EQ(presenter.Count(), 0);
        // Clears the row before the next case. Otherwise the user of the first case would still be
        // there in the third and would hide a training type that is not looked at.
        for (const auto *table : { "BENUTZER", "THEORIETHEMA", "AUSBILDUNGSART" })
            Exec(u"delete from "_s + QString::fromLatin1(table));
    }
}

// Walks once through the whole wizard with wrong entries before right ones, then reads back what
// OK stored. An ASSERT inside the driver leaves just the driver, so the checks after runWizard
// still run and may fail as a consequence.
TEST_F(Ersteinrichtung, PagesRefuseTheirErrorsAndOkSavesEverything)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    const bool ok = runWizard([&](TfrmErsteinrichtung &wizard) {
        EXPECT_EQ(wizard.windowTitle(), u"Ersteinrichtung Lenzora"_s);
        // OK stays disabled until the last page is reached, which is checked again further down on
        // the page of the training types.
        EXPECT_FALSE(wizard.FinishButton->isEnabled());
        EXPECT_FALSE(page<TfmEEStartseite>(wizard, 0)->InfoBox->toPlainText().isEmpty());
        passSchoolPage(wizard);
        ASSERT_EQ(wizard.PageControl->ActivePageIndex(), SeiteAdmin);
        auto *admin = page<TfmEEAdminBenutzer>(wizard, SeiteAdmin);
        EXPECT_EQ(admin->lblBenutzerrecht->text(), u"[System] Administrator"_s);
        // The administrator is mandatory: without him nobody could log in.
        EXPECT_FALSE(admin->chkSaveSettings->isEnabled());

        // Each case lists its complaints in the order the page reports them. "empty" has two equal
        // fields, so just the length is wrong; "different" has six letters in both, so the
        // comparison must respect case; "both" has three letters and a different last one, so two
        // lines appear in one message.
        const struct
        {
            const char *name;
            QString p1, p2;
            QStringList problems;
        } refused[] = {
            { "empty", {}, {}, { u"- Das Passwort muss mindestens 4 Zeichen lang sein."_s } },
            { "three letters", u"abc"_s, u"abc"_s,
                { u"- Das Passwort muss mindestens 4 Zeichen lang sein."_s } },
            { "different", u"geheim"_s, u"Geheim"_s,
                { u"- Das Passwort und die Wiederholung unterscheiden sich."_s } },
            { "both", u"abc"_s, u"abd"_s,
                { u"- Das Passwort muss mindestens 4 Zeichen lang sein."_s,
                    u"- Das Passwort und die Wiederholung unterscheiden sich."_s } },
        };
        for (const auto &c : refused) {
            SCOPED_TRACE(c.name);
            // The count is taken anew in each round, so that before + 1 proves one message per
            // refused click however many cases ran earlier.
            const auto before = messages.Requests().size();
            enterPasswords(wizard, c.p1, c.p2);
            click(wizard.NextButton);
            EXPECT_EQ(wizard.PageControl->ActivePageIndex(), SeiteAdmin);
            ASSERT_EQ(messages.Requests().size(), before + 1);
            const MessageRequest &shown = messages.Requests().last();
            EXPECT_EQ(shown.Icon, mtError);
            // The message is a heading and one line per problem. Comparing the whole text also
            // catches an additional complaint, which a search for the expected line would miss.
            EXPECT_EQ(shown.Text.trimmed(),
                (QStringList { u"Auf der Seite sind Fehler aufgetreten:"_s } + c.problems).join(u"\n"_s));
        }
        // The plain-text box shows and masks both passwords.
        Toggle(admin->chkPasswordPlainText);
        EXPECT_EQ(admin->edtPasswort1->LineEdit()->echoMode(), QLineEdit::Normal);
        Toggle(admin->chkPasswordPlainText);
        EXPECT_EQ(admin->edtPasswort2->LineEdit()->echoMode(), QLineEdit::Password);

        enterPasswords(wizard, u"Fahr"_s, u"Fahr"_s); // four letters are enough
        click(wizard.NextButton);

        // the organisation's master password: eight characters at least, twice the same
        ASSERT_EQ(wizard.PageControl->ActivePageIndex(), SeiteMaster);
        // The starting state for an installation that is no branch and has no master password yet:
        // the page is ticked, may be unticked, and shows no hint. The tests for branches and for a
        // password set earlier expect a different state.
        auto *master = page<TfmEEMasterPasswort>(wizard, SeiteMaster);
        EXPECT_TRUE(master->chkSaveSettings->isEnabled());
        EXPECT_TRUE(master->chkSaveSettings->Checked());
        EXPECT_FALSE(master->lblHinweis->isVisibleTo(master));
        EXPECT_EQ(master->edtPasswort1->LineEdit()->echoMode(), QLineEdit::Password);
        // "Sonne26" has seven characters, one too few. In the second case both entries are long
        // enough, 27 and 26 characters, and differ just in the final exclamation mark, so the
        // length complaint must not appear.
        const struct
        {
            const char *name;
            QString p1, p2;
            QStringList problems;
        } masterRefused[] = {
            { "seven characters", u"Sonne26"_s, u"Sonne26"_s,
                { u"- Das Master-Passwort muss mindestens 8 Zeichen lang sein."_s } },
            { "different", MasterPasswort, u"Sonnenschein-Zentrale 2026"_s,
                { u"- Das Master-Passwort und die Wiederholung unterscheiden sich."_s } },
        };
        // Works like the loop for the administrator: the page stays, and one message with the
        // exact text is added for each case.
        for (const auto &c : masterRefused) {
            SCOPED_TRACE(c.name);
            const auto before = messages.Requests().size();
            enterMasterPasswords(wizard, c.p1, c.p2);
            click(wizard.NextButton);
            EXPECT_EQ(wizard.PageControl->ActivePageIndex(), SeiteMaster);
            ASSERT_EQ(messages.Requests().size(), before + 1);
            EXPECT_EQ(messages.Requests().last().Text.trimmed(),
                (QStringList { u"Auf der Seite sind Fehler aufgetreten:"_s } + c.problems).join(u"\n"_s));
        }
        Toggle(master->chkPasswordPlainText);
        EXPECT_EQ(master->edtPasswort2->LineEdit()->echoMode(), QLineEdit::Normal);
        Toggle(master->chkPasswordPlainText);
        enterMasterPasswords(wizard, MasterPasswort, MasterPasswort);
        click(wizard.NextButton);
        ASSERT_EQ(wizard.PageControl->ActivePageIndex(), SeiteTheorie);
        auto *theorie = page<TfmEETheoriethemen>(wizard, SeiteTheorie);
        // The last box stands for the value 65536, which must therefore be missing from the sum
        // stored in THEORIETHEMA.
        Toggle(theorie->chkKlassen.last()); // no class T
        click(wizard.NextButton);
        ASSERT_EQ(wizard.PageControl->ActivePageIndex(), SeiteArten);
        EXPECT_TRUE(wizard.FinishButton->isEnabled());

        auto *arten = page<TfmEEAusbildungsarten>(wizard, SeiteArten);
        // Two letters are below the minimum of three. The message still calls the type "Normal",
        // so the complaints name the types by their default names and not by what was typed.
        TypeInto(arten->edtAA1_Name, u"No"_s);
        Toggle(arten->chkAA2_SaveSetting); // a name too short is refused even for a type not created
        TypeInto(arten->edtAA2_Name, u"B1"_s);
        // Both names are wrong at this click, so the single message has to carry two complaints.
        const auto before = messages.Requests().size();
        click(wizard.FinishButton);
        EXPECT_TRUE(wizard.isVisible());
        ASSERT_EQ(messages.Requests().size(), before + 1);
        EXPECT_EQ(messages.Requests().last().Text.trimmed(),
            u"Auf der Seite sind Fehler aufgetreten:\n"
            u"- Der Name für die Ausbildungsart \"Normal\" muss mindestens 3 Zeichen lang sein.\n"
            u"- Der Name für die Ausbildungsart \"B17\" muss mindestens 3 Zeichen lang sein."_s);
        // The administrator's page was accepted long before, yet there is no user. Passing a page
        // stores nothing, and a refusal on the last page comes before the first write.
        EXPECT_EQ(Count(u"BENUTZER"_s), 0);

        // Both names have to be put right before OK goes through. The second type stays unticked,
        // which is why one training type is expected below and not two.
        TypeInto(arten->edtAA1_Name, u"Klasse B"_s);
        TypeInto(arten->edtAA2_Name, u"B17"_s);
        click(wizard.FinishButton);
    });
    EXPECT_TRUE(ok);

    // The administrator logs in with the digest of his password.
    TBenutzerList benutzer;
    // Reads the user back through the model class instead of comparing columns, so the password
    // check used here runs on what was really stored.
    benutzer.Read();
    ASSERT_EQ(benutzer.Count(), 1);
    const TBenutzer *admin = benutzer.GetItems(0);
    // The OID is fixed, not generated, so the administrator has the same one in each new
    // installation.
    EXPECT_EQ(admin->OIDAsString(), u"DEF000000B000101"_s);
    EXPECT_EQ(admin->Nachname(), u"Administrator"_s);
    EXPECT_EQ(admin->Anmeldename(), u"Administrator"_s);
    EXPECT_TRUE(admin->Aktiv());
    EXPECT_EQ(admin->BenutzerrechtOID(), QString::fromLatin1(AdministratorRechtOID));
    EXPECT_TRUE(admin->PasswortHash().startsWith(u"$pbkdf2-sha256$"_s));
    EXPECT_TRUE(admin->IsPruefsummeGueltig());
    // The accepted password is the four-letter one from the limit case. The same letters with a
    // small f must fail, so case counts at login too.
    EXPECT_TRUE(admin->CheckPasswort(u"Fahr"_s));
    EXPECT_FALSE(admin->CheckPasswort(u"fahr"_s));

    // the master password is kept as its digest only, and the master administrator logs in with it
    const QString digest = Scalar(u"select MASTERPASSWORT from INSTALLATION"_s);
    EXPECT_TRUE(IsMasterPasswortDigest(digest)) << digest.toStdString();
    EXPECT_FALSE(digest.contains(u"Sonnenschein"_s));
    // The options hold the new digest without being loaded again, so CheckMasterPasswort below
    // works in the running program.
    EXPECT_EQ(GetOptions().MasterPasswort(), digest);
    EXPECT_TRUE(CheckMasterPasswort(MasterPasswort));
    EXPECT_FALSE(CheckMasterPasswort(u"Sonnenschein-Zentrale 2026"_s));

    // The class values share no bits, so their combination equals their sum, 372414. Without the
    // unticked class that is 372414 - 65536 = 306878, which is the number expected after KS.
    EXPECT_EQ(Scalar(u"select THEMA from THEORIETHEMA where OID = 'DEF000001A000000'"_s),
        u"{\"GS\":true,\"KS\":%1}"_s.arg(AlleKlassen & ~65536));
    EXPECT_EQ(Count(u"AUSBILDUNGSART"_s), 1);
    TAusbildungsartList arten;
    arten.Read();
    ASSERT_EQ(arten.Count(), 1);
    const TAusbildungsart *art = arten.Items(0);
    // Renaming the type changes just its name: the fixed OID, the minimum age and the contracts
    // are those the wizard gives its first training type.
    EXPECT_EQ(art->OIDAsString(), u"DEF000000B000301"_s);
    EXPECT_EQ(art->Name(), u"Klasse B"_s);
    EXPECT_TRUE(art->Aktiv());
    EXPECT_TRUE(art->VorgabenAktiv());
    EXPECT_EQ(art->Mindestalter(), 18);
    EXPECT_EQ(art->Praxisvorlauf(), 1);
    EXPECT_EQ(art->Theorievorlauf(), 3);
    EXPECT_EQ(art->AusbildungsvertragOID(), u"DEF0000002030100"_s);
    EXPECT_EQ(art->Zusatzvertrag1OID(), u"DEF0000001030100"_s);
}

// The path of a user who accepts what the wizard proposes. The texts entered are the school's name
// and the two passwords, each typed twice.
TEST_F(Ersteinrichtung, DefaultsStoreEveryClassAndBothTrainingTypes)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    EXPECT_TRUE(runWizard([&](TfrmErsteinrichtung &wizard) {
        passAdminPage(wizard);
        // passAdminPage ends on the theory page, so Back leads to the master password. The next
        // click checks that page again, and since no message may appear in this test, its two
        // fields must have kept their text. The second Next goes to the training types.
        click(wizard.BackButton); // back and forth keeps the pages
        click(wizard.NextButton);
        click(wizard.NextButton);
        click(wizard.FinishButton);
    }));
    EXPECT_TRUE(messages.Requests().isEmpty());
    // With no class unticked, the number after KS is the full sum, 372414.
    EXPECT_EQ(Scalar(u"select THEMA from THEORIETHEMA where OID = 'DEF000001A000000'"_s),
        u"{\"GS\":true,\"KS\":%1}"_s.arg(AlleKlassen));
    // The rows are sorted in the inner select because list joins them in the order it receives
    // them. The OID ending in 301 comes before the one ending in 302, which gives
    // "Normal:18,B17:17".
    EXPECT_EQ(Scalar(u"select list(NAME || ':' || MINDESTALTER, ',') from (select NAME, MINDESTALTER from "
                     u"AUSBILDUNGSART order by OID)"_s),
        u"Normal:18,B17:17"_s);
    EXPECT_EQ(Scalar(u"select OID from AUSBILDUNGSART where NAME = 'B17'"_s), u"DEF000000B000302"_s);
    EXPECT_EQ(Count(u"BENUTZER"_s), 1);
}

// Unticking a page takes it out of both the check and the save, while the other pages are stored
// as usual.
TEST_F(Ersteinrichtung, UntickedPagesAreNeitherCheckedNorSaved)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    EXPECT_TRUE(runWizard([&](TfrmErsteinrichtung &wizard) {
        passAdminPage(wizard);
        auto *theorie = page<TfmEETheoriethemen>(wizard, SeiteTheorie);
        // The box switches the whole group of editors off, so the classes cannot be changed while
        // the page is not to be saved.
        Toggle(theorie->chkSaveSettings);
        EXPECT_FALSE(theorie->EditorGroup->isEnabled());
        click(wizard.NextButton);
        auto *arten = page<TfmEEAusbildungsarten>(wizard, SeiteArten);
        // The one-letter name has to be typed before the box is unticked, because the field is
        // disabled afterwards. It would be refused for having fewer than three letters, so the
        // absence of messages shows that the page was not checked.
        TypeInto(arten->edtAA1_Name, u"x"_s);
        Toggle(arten->chkSaveSettings);
        EXPECT_FALSE(arten->edtAA1_Name->isEnabled());
        click(wizard.FinishButton);
    }));
    EXPECT_TRUE(messages.Requests().isEmpty());
    EXPECT_EQ(Count(u"BENUTZER"_s), 1);
    EXPECT_EQ(Count(u"THEORIETHEMA"_s), 0);
    EXPECT_EQ(Count(u"AUSBILDUNGSART"_s), 0);
}

// Covers the last barrier at OK, behind the disabled box on the administrator's page.
TEST_F(Ersteinrichtung, NeverFinishesWithoutSomebodyWhoCanLogIn)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    EXPECT_FALSE(runWizard([&](TfrmErsteinrichtung &wizard) {
        passAdminPage(wizard);
        click(wizard.NextButton);
        // A user cannot reach this state, since the box on that page is disabled. The test
        // therefore sets it directly on the page.
        wizard.AdminBenutzer->SetSaveSettings(false);
        click(wizard.FinishButton);
        EXPECT_TRUE(wizard.isVisible());
    }));
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_TRUE(messages.Requests().first().Text.startsWith(
        u"Ohne den Benutzer \"Administrator\" kann sich niemand am Programm anmelden."_s));
    // The school comes before the administrator in the order of saving, so its missing name shows
    // that the barrier is checked before anything is written.
    for (const auto *table : { "BENUTZER", "THEORIETHEMA", "AUSBILDUNGSART", "FAHRSCHULE" })
        EXPECT_EQ(Stored(table), 0) << table;
}

// OK stores page by page: when the theory page fails after the school and the administrator
// were stored, the wizard stays open, and cancelling it names what is stored.
TEST_F(Ersteinrichtung, CancelAfterAFailedPageSaysWhatIsStored)
{
    // A database exception raised by a trigger makes the insert into THEORIETHEMA fail while the
    // tables before it can still be written. Its text, "gesperrt", is what the test looks for in
    // the error message.
    Exec(u"create exception E_GESPERRT 'gesperrt'"_s);
    Exec(
        u"create trigger TR_THEMA_GESPERRT for THEORIETHEMA before insert as begin exception E_GESPERRT; end"_s);
    // One answer serves two kinds of message: the error offers no Yes and gets OK, the question
    // about cancelling does and gets Yes. A fixed mrOk would not confirm the cancelling.
    ScopedMessagePresenter messages(
        [](const MessageRequest &r) { return r.Buttons.contains(mrYes) ? mrYes : mrOk; });
    EXPECT_FALSE(runWizard([&](TfrmErsteinrichtung &wizard) {
        passAdminPage(wizard);
        ClickButton(wizard.NextButton);
        // OK writes the school, the administrator and the master password, then fails at the
        // theory topics. The wizard has to stay open so that the user can try again or cancel.
        ClickButton(wizard.FinishButton);
        EXPECT_TRUE(wizard.isVisible());
        ClickButton(wizard.findChild<TcxButton *>(u"btnBarBtnCancel"_s));
        EXPECT_FALSE(wizard.isVisible());
    }));
    // The first message is the failure, the second the question that follows the click on Cancel.
    ASSERT_EQ(messages.Requests().size(), 2);
    EXPECT_TRUE(messages.Requests().first().Text.contains(u"gesperrt"_s));
    const MessageRequest &cancel = messages.Requests().last();
    EXPECT_EQ(cancel.Text,
        u"Wollen Sie die Ersteinrichtung der Lenzora wirklich abbrechen?\r\n"
        u"Bereits gespeichert: der Name und die Anschrift der Fahrschule, der Benutzer \"Administrator\", "
        u"das Master-Passwort.\r\n"
        u"Wenn Sie den Dialog abbrechen, werden die übrigen Einstellungen nicht gespeichert."_s);
    EXPECT_EQ(cancel.DefaultButton, mrNo);
    // Cancelling does not take back what was stored: the user remains. The training types come
    // after the page that failed, so they were not reached.
    EXPECT_EQ(Count(u"BENUTZER"_s), 1);
    EXPECT_EQ(Count(u"THEORIETHEMA"_s), 0);
    EXPECT_EQ(Count(u"AUSBILDUNGSART"_s), 0);
}

// Here OK was not pressed before cancelling, so the question says that nothing will be saved and
// lists no stored pages, unlike the one after a failed save.
TEST_F(Ersteinrichtung, CancelAsksAndSavesNothing)
{
    // The answers are used up in this order, one for each question. takeFirst needs an entry, so a
    // third question would find the list empty.
    QList<int> answers { mrNo, mrYes };
    // cancelling discards what was entered: No is the default
    TQuestionAnswers messages([&](const MessageRequest &r) {
        EXPECT_EQ(r.DefaultButton, mrNo);
        return answers.takeFirst();
    });
    EXPECT_FALSE(runWizard([&](TfrmErsteinrichtung &wizard) {
        passAdminPage(wizard);
        auto *cancel = wizard.findChild<TcxButton *>(u"btnBarBtnCancel"_s);
        // Stops the driver if no button has this object name, as the next click would otherwise go
        // to a null pointer.
        ASSERT_NE(cancel, nullptr);
        click(cancel);
        EXPECT_TRUE(wizard.isVisible()); // "Nein" keeps it open
        click(cancel);
        EXPECT_FALSE(wizard.isVisible());
    }));
    ASSERT_EQ(messages.Requests().size(), 2);
    EXPECT_EQ(messages.Requests().first().Text,
        u"Wollen Sie die Ersteinrichtung der Lenzora wirklich abbrechen?\r\n"
        u"Wenn Sie den Dialog abbrechen, werden keine Einstellungen gespeichert."_s);
    EXPECT_EQ(messages.Requests().first().Icon, mtWarning);
    for (const auto *table : { "BENUTZER", "THEORIETHEMA", "AUSBILDUNGSART", "FAHRSCHULE" })
        EXPECT_EQ(Stored(table), 0) << table;
}

// Takes the school page from its first display through one refusal to a full address, then follows
// the name to the three places that use it: the school's row, the installation and the options.
TEST_F(Ersteinrichtung, TheSchoolPageNeedsANameAndGivesTheInstallationItsIdentity)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    EXPECT_TRUE(runWizard([&](TfrmErsteinrichtung &wizard) {
        click(wizard.NextButton);
        ASSERT_EQ(wizard.PageControl->ActivePageIndex(), SeiteFahrschule);
        auto *schule = page<TfmEEFahrschule>(wizard, SeiteFahrschule);
        EXPECT_FALSE(schule->InfoBox->toPlainText().isEmpty());
        EXPECT_FALSE(schule->chkSaveSettings->isEnabled()) << "the school's name is mandatory";
        const TFahrschulEditoren &e = schule->Editoren;
        // The name editor is made of several widgets, so the focus may sit on the editor itself or
        // on a child inside it. Either way the typed keys arrive in the name.
        EXPECT_TRUE(wizard.focusWidget() == e.edtName || e.edtName->isAncestorOf(wizard.focusWidget()))
            << "typing goes into the name";
        EXPECT_TRUE(LayoutProblems(&wizard).isEmpty()) << LayoutProblems(&wizard).join(u"\n"_s).toStdString();
        SaveShot(&wizard, u"ErsteinrichtungFahrschule"_s);

        // Three faults at once: the name is left empty, the postal code has the letter O in place
        // of both zeros, and the mail address has no @ sign. They must come in one message, in the
        // order of the fields.
        TypeInto(e.edtPLZ, u"97O7O"_s);
        TypeInto(e.edtEMail, u"info(at)weiss.de"_s);
        click(wizard.NextButton);
        EXPECT_EQ(wizard.PageControl->ActivePageIndex(), SeiteFahrschule);
        ASSERT_EQ(messages.Requests().size(), 1);
        EXPECT_EQ(messages.Requests().last().Icon, mtError);
        EXPECT_EQ(messages.Requests().last().Text.trimmed(),
            u"Auf der Seite sind Fehler aufgetreten:\n"
            u"- Das Eingabefeld \"Name\" darf nicht leer sein.\n"
            u"- Das Eingabefeld \"PLZ\" muß einen Wert zwischen 1000 und 99999 haben.\n"
            u"- Das Eingabefeld \"E-Mail\" enthält keine gültige E-Mail-Adresse."_s);

        TypeInto(e.edtName, u"Fahrschule Weiß & Söhne"_s);
        TypeInto(e.edtStrasse, u"Äußere Bahnhofstraße 7"_s);
        TypeInto(e.edtPLZ, u"97070"_s);
        TypeInto(e.edtOrt, u"Würzburg"_s);
        TypeInto(e.edtTelefon, u"0931 123456"_s);
        TypeInto(e.edtEMail, u"info@weiss.de"_s);
        click(wizard.NextButton);
        ASSERT_EQ(wizard.PageControl->ActivePageIndex(), SeiteAdmin);
        enterPasswords(wizard, u"Start123"_s, u"Start123"_s);
        click(wizard.NextButton);
        enterMasterPasswords(wizard, MasterPasswort, MasterPasswort);
        click(wizard.NextButton);
        // From the theory page to the training types; both pages are left as proposed.
        click(wizard.NextButton);
        click(wizard.FinishButton);
    }));
    // The one message is the refusal at the beginning, so the corrected entries were accepted
    // without another complaint.
    EXPECT_EQ(messages.Requests().size(), 1);
    // The row is looked up by the OID in the options, which shows that the wizard filled the
    // school's existing row and did not add a second one.
    const QString branch = GetOptions().FahrschuleOID();
    EXPECT_EQ(
        Scalar(u"select NAME || '|' || STRASSE || '|' || PLZ || '|' || ORT || '|' || TELEFON1 || '|' || "
               "EMAIL from FAHRSCHULE where OID = :P1"_s,
            branch),
        u"Fahrschule Weiß & Söhne|Äußere Bahnhofstraße 7|97070|Würzburg|0931 123456|info@weiss.de"_s);
    EXPECT_EQ(Scalar(u"select FAHRSCHULE_NAME from INSTALLATION"_s), u"Fahrschule Weiß & Söhne"_s);
    // the running program has it at once
    EXPECT_EQ(GetOptions().FahrschuleName(), u"Fahrschule Weiß & Söhne"_s);
    // The caption is put together from the name, postal code and town, so it is right just when
    // all three reached the options.
    EXPECT_EQ(GetOptions().FahrschuleCaption(), u"Fahrschule Weiß & Söhne (97070 Würzburg)"_s);
}

// An installation of an earlier build, whose school has no name, is asked at the start.
// A name pasted with a line break is refused on the school page, as the set-up refuses it: no
// line of it could stand for another field of what is written from the name.
TEST_F(Ersteinrichtung, TheSchoolPageRefusesANameWithControlCharacters)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    EXPECT_TRUE(runWizard([&](TfrmErsteinrichtung &wizard) {
        click(wizard.NextButton);
        ASSERT_EQ(wizard.PageControl->ActivePageIndex(), SeiteFahrschule);
        const TFahrschulEditoren &e = page<TfmEEFahrschule>(wizard, SeiteFahrschule)->Editoren;
        // The second line looks like a key with a value. This is the kind of text that would
        // become a separate entry if the name were written line by line.
        QGuiApplication::clipboard()->setText(u"Zentrale\nHauptOID=B000000000000001"_s);
        // Shortcuts have to go to the inner widget that handles the keys, not to the editor around
        // it.
        QWidget *target = KeyTarget(e.edtName);
        target->setFocus();
        // Select all and paste, so that the clipboard text replaces whatever the field holds. The
        // clipboard brings the line break in as part of the text.
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        click(wizard.NextButton);
        EXPECT_EQ(wizard.PageControl->ActivePageIndex(), SeiteFahrschule);
        ASSERT_EQ(messages.Requests().size(), 1);
        EXPECT_EQ(messages.Requests().last().Text.trimmed(),
            u"Auf der Seite sind Fehler aufgetreten:\n"
            u"- Das Eingabefeld \"Name\" enthält Steuerzeichen (Zeilenumbruch, Tabulator, Escape)."_s);
        // Replaces the pasted text, and the same page then lets the user go on, so the refusal
        // leaves nothing behind.
        TypeInto(e.edtName, u"Fahrschule Zentrale"_s);
        click(wizard.NextButton);
        EXPECT_EQ(wizard.PageControl->ActivePageIndex(), SeiteAdmin);
        enterPasswords(wizard, u"Start123"_s, u"Start123"_s);
        click(wizard.NextButton);
        enterMasterPasswords(wizard, MasterPasswort, MasterPasswort);
        click(wizard.NextButton);
        click(wizard.NextButton);
        click(wizard.FinishButton);
    }));
    EXPECT_EQ(Scalar(u"select FAHRSCHULE_NAME from INSTALLATION"_s), u"Fahrschule Zentrale"_s);
}

// Shows the dialog's three situations one after the other on the same database: cancelled, filled
// in after a refusal, and no longer needed. Each block has its own presenter, which is gone before
// the next one is created.
TEST_F(Ersteinrichtung, AnInstallationWithoutItsNameIsAskedUntilItGivesOne)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    // Counts the dialogs that really appeared. It has to reach 2 and stay there on the third call,
    // because Execute also returns false for a cancelled dialog.
    int shown = 0;
    {
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto &d = dynamic_cast<TfrmFahrschuleEinrichten &>(dialog);
            ++shown;
            click(d.btnCancel);
        });
        EXPECT_FALSE(TfrmFahrschuleEinrichten::Execute());
    }
    EXPECT_EQ(Stored("FAHRSCHULE"), 0) << "a cancelled question stores nothing";
    {
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto &d = dynamic_cast<TfrmFahrschuleEinrichten &>(dialog);
            ++shown;
            EXPECT_EQ(d.windowTitle(), u"Fahrschule einrichten"_s);
            EXPECT_TRUE(LayoutProblems(&d).isEmpty()) << LayoutProblems(&d).join(u"\n"_s).toStdString();
            SaveShot(&d, u"FahrschuleEinrichten"_s);
            // Fills in the town and leaves the name out. One complaint is expected, so the name is
            // required while an empty postal code passes.
            TypeInto(d.Editoren.edtOrt, u"Würzburg"_s);
            click(d.btnOk);
            EXPECT_TRUE(d.isVisible());
            ASSERT_EQ(messages.Requests().size(), 1);
            EXPECT_EQ(messages.Requests().last().Text.trimmed(),
                u"Bei der Überprüfung der Eingabefelder sind Fehler aufgetreten:\n"
                u"- Das Eingabefeld \"Name\" darf nicht leer sein."_s);
            // After the refusal the focus is on the faulty field. It may be the editor, its inner
            // control or another child, depending on which widget accepts it.
            EXPECT_TRUE(d.focusWidget() == d.Editoren.edtName
                || d.focusWidget() == d.Editoren.edtName->InnerControl()
                || d.Editoren.edtName->isAncestorOf(d.focusWidget()));
            // The town typed before the refusal is not entered again, yet it is expected in the
            // row below, so the dialog keeps its entries.
            TypeInto(d.Editoren.edtName, u"Fahrschule Weiß"_s);
            TypeInto(d.Editoren.edtPLZ, u"97070"_s);
            click(d.btnOk);
        });
        EXPECT_TRUE(TfrmFahrschuleEinrichten::Execute());
    }
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(Scalar(u"select NAME || ' ' || PLZ || ' ' || ORT from FAHRSCHULE"_s),
        u"Fahrschule Weiß 97070 Würzburg"_s);
    EXPECT_EQ(GetOptions().FahrschuleCaption(), u"Fahrschule Weiß (97070 Würzburg)"_s);
    {
        // The handler just counts and does not cast, so any dialog at all would raise the number
        // and fail the last check.
        ScopedModalPresenter presenter([&](QDialog &) { ++shown; });
        EXPECT_FALSE(TfrmFahrschuleEinrichten::Execute()) << "a named school is not asked";
    }
    EXPECT_EQ(shown, 2);
}

// A new branch names its head office's organisation file on the start page: a wrong pass phrase
// keeps it there, the right one takes the organisation over on OK; the branch keeps its own OID
// and gets the name of its page.
TEST_F(Ersteinrichtung, ABranchTakesOverTheOrganisationOfItsHeadOffice)
{
    const QString file = TempDir().filePath(u"Zentrale Ulm.lzo"_s);
    // The salt is given here, so the digest is known in advance and can be compared with the
    // stored one character by character.
    const QString digest
        = TBenutzer::MakePasswortHash(MasterPasswort, "Salz der Zentrale", MinMasterPasswortRounds);
    {
        // The inner block closes the file when out is destroyed. The data must be written
        // completely before the wizard opens it by its path.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(SealOrganisation(
            { u"C0FFEE0000000001"_s, digest, u"Fahrschule Sonnenschein"_s }, u"Sonnenschein 2026"_s));
    }
    // Remembered before the wizard runs, because the organisation's OID changes during the
    // takeover and the branch's own must not.
    const QString ownBranch = GetOptions().FahrschuleOID();
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    EXPECT_TRUE(runWizard([&](TfrmErsteinrichtung &wizard) {
        auto *start = page<TfmEEStartseite>(wizard, 0);
        ASSERT_NE(start, nullptr);
        EXPECT_FALSE(start->edtOrganisationsdatei->isEnabled());
        Toggle(start->chkFiliale);
        ASSERT_TRUE(start->edtOrganisationsdatei->isEnabled());
        // The branch box is ticked but no file is named, so the start page, which otherwise lets
        // everybody pass, has to refuse.
        click(wizard.NextButton);
        ASSERT_EQ(messages.Requests().size(), 1);
        EXPECT_EQ(
            messages.Requests().last().Text, u"Bitte wählen Sie die Organisationsdatei der Zentrale aus."_s);
        QTest::keyClicks(start->edtOrganisationsdatei, file);
        // Differs from the phrase that sealed the file in the last digit. The file itself is fine,
        // so the message must blame the phrase.
        QTest::keyClicks(start->edtPassphrase, u"Sonnenschein 2025"_s);
        click(wizard.NextButton);
        EXPECT_EQ(wizard.PageControl->ActivePageIndex(), 0);
        ASSERT_EQ(messages.Requests().size(), 2);
        EXPECT_EQ(messages.Requests().last().Text,
            u"Die Passphrase ist falsch: die Organisationsdatei lässt sich damit nicht öffnen."_s);
        EXPECT_TRUE(start->edtPassphrase->hasFocus());
        // keyClicks adds to the text already there, unlike TypeInto. Without the selection the
        // field would hold both phrases one after the other and the right one would fail.
        start->edtPassphrase->selectAll();
        QTest::keyClicks(start->edtPassphrase, u"Sonnenschein 2026"_s);
        click(wizard.NextButton);
        ASSERT_EQ(wizard.PageControl->ActivePageIndex(), SeiteFahrschule);
        // The right phrase has opened the file, but the installation still has its old OID. The
        // takeover waits for OK, so cancelling at this point leaves the installation as it was.
        EXPECT_EQ(Scalar(u"select OID from INSTALLATION"_s), GetOptions().HauptOID()) << "not before OK";
        TypeInto(page<TfmEEFahrschule>(wizard, SeiteFahrschule)->Editoren.edtName, u"Fahrschule Neu-Ulm"_s);
        click(wizard.NextButton);
        enterPasswords(wizard, u"Start123"_s, u"Start123"_s);
        click(wizard.NextButton);
        // the branch takes the head office's master password: its page says so and sets none
        ASSERT_EQ(wizard.PageControl->ActivePageIndex(), SeiteMaster);
        auto *master = page<TfmEEMasterPasswort>(wizard, SeiteMaster);
        EXPECT_TRUE(master->lblHinweis->isVisibleTo(master));
        EXPECT_EQ(master->lblHinweis->text(),
            u"Diese Filiale übernimmt das Master-Passwort mit der Organisationsdatei ihrer Zentrale."_s);
        EXPECT_FALSE(master->chkSaveSettings->isEnabled());
        EXPECT_FALSE(master->chkSaveSettings->Checked());
        EXPECT_FALSE(master->edtPasswort1->isEnabled());
        // Next works with empty password fields here, since the page is not ticked and so is not
        // checked.
        click(wizard.NextButton);
        click(wizard.NextButton);
        click(wizard.FinishButton);
    }));
    // The two messages are those about the missing file and the wrong phrase; nothing was refused
    // after the start page.
    EXPECT_EQ(messages.Requests().size(), 2);
    // The digest from the file is stored as it is and not made anew, so head office and branch
    // accept the same password.
    EXPECT_EQ(
        Scalar(u"select OID || ' ' || MASTERPASSWORT from INSTALLATION"_s), u"C0FFEE0000000001 "_s + digest);
    EXPECT_TRUE(CheckMasterPasswort(MasterPasswort)) << "the master administrator logs in at the branch";
    EXPECT_EQ(GetOptions().HauptOID(), u"C0FFEE0000000001"_s);
    EXPECT_EQ(GetOptions().FahrschuleOID(), ownBranch);
    // The file carries the head office's name as well, but the installation gets the one typed on
    // the school page.
    EXPECT_EQ(Scalar(u"select FAHRSCHULE_NAME from INSTALLATION"_s), u"Fahrschule Neu-Ulm"_s);
    EXPECT_EQ(Scalar(u"select FILIALE from INSTALLATION"_s), u"T"_s) << "a branch from now on";
}

// A branch that the set-up joined to its organisation: page 4 stores no master password of its
// own and says that only the head office changes it.
TEST_F(Ersteinrichtung, ABranchJoinedByTheSetupKeepsTheMasterPasswordOfItsHeadOffice)
{
    const QString digest
        = TBenutzer::MakePasswortHash(MasterPasswort, "Salz der Zentrale", MinMasterPasswortRounds);
    // The last value, 3, is what the check at the end of this test finds in ORGANISATION_STAND.
    JoinOrganisation({ u"C0FFEE0000000001"_s, digest, u"Fahrschule Sonnenschein"_s, {}, 3 });
    // SetUp loaded the options before the join, so they have to be read again. Otherwise the
    // wizard would not see a branch and would offer to set a master password.
    LoadInstallationIntoOptions();
    ASSERT_TRUE(GetOptions().Filiale());
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    EXPECT_TRUE(runWizard([&](TfrmErsteinrichtung &wizard) {
        passSchoolPage(wizard);
        enterPasswords(wizard, u"Start123"_s, u"Start123"_s);
        click(wizard.NextButton);
        ASSERT_EQ(wizard.PageControl->ActivePageIndex(), SeiteMaster);
        auto *master = page<TfmEEMasterPasswort>(wizard, SeiteMaster);
        EXPECT_TRUE(master->lblHinweis->isVisibleTo(master));
        EXPECT_EQ(master->lblHinweis->text(),
            u"Diese Filiale hat das Master-Passwort mit der Organisationsdatei ihrer Zentrale übernommen. "
            u"Ändern kann es nur die Zentrale; die Filiale übernimmt es dann mit deren neuer "
            u"Organisationsdatei (\"lenzora-setup --organisation DATEI\")."_s);
        EXPECT_FALSE(master->chkSaveSettings->isEnabled());
        EXPECT_FALSE(master->chkSaveSettings->Checked());
        // Clicks the box itself and not through Toggle, to prove that the page cannot be ticked by
        // hand.
        QTest::mouseClick(master->chkSaveSettings, Qt::LeftButton);
        EXPECT_FALSE(master->chkSaveSettings->Checked()) << "a click changes nothing";
        EXPECT_FALSE(master->edtPasswort1->isEnabled());
        click(wizard.NextButton);
        click(wizard.NextButton);
        click(wizard.FinishButton);
    }));
    EXPECT_TRUE(messages.Requests().isEmpty());
    // Digest and number are unchanged after OK, so the wizard's save did not touch what came with
    // the organisation.
    EXPECT_EQ(
        Scalar(u"select MASTERPASSWORT || ' ' || ORGANISATION_STAND from INSTALLATION"_s), digest + u" 3"_s);
}

// What the set-up and the wizard make themselves (the standard reports, the administrator, the
// curriculum options, the two training types, the school's name and address) is none of the
// school's own data: such an installation still joins an organisation. The master password it
// sets is its own.
TEST_F(Ersteinrichtung, WhatTheProgramMakesIsNoDataOfTheSchoolsOwn)
{
    InstallStandardBerichte();
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    EXPECT_TRUE(runWizard([&](TfrmErsteinrichtung &wizard) {
        passSchoolPage(wizard);
        enterPasswords(wizard, u"Start123"_s, u"Start123"_s);
        click(wizard.NextButton);
        // Unticked so that the wizard sets no master password. That would count as the school's
        // own and would give a reason to refuse below.
        Toggle(page<TfmEEMasterPasswort>(wizard, SeiteMaster)->chkSaveSettings);
        click(wizard.NextButton);
        click(wizard.NextButton);
        click(wizard.FinishButton);
    }));
    EXPECT_TRUE(messages.Requests().isEmpty());
    // These counts make sure that the tables really have rows. On an empty database the next check
    // would pass without proving anything.
    ASSERT_EQ(Count(u"BENUTZER"_s), 1);
    ASSERT_EQ(Count(u"AUSBILDUNGSART"_s), 2);
    ASSERT_EQ(Count(u"THEORIETHEMA"_s), 1);
    ASSERT_GT(Count(u"BERICHT"_s), 10);
    // No text means that the installation may join.
    EXPECT_EQ(JoinRefusal(), QString());

    // The one change between the two calls is the master password, so the refusal must name it and
    // nothing else.
    SaveMasterPasswort(MasterPasswort);
    EXPECT_EQ(JoinRefusal(),
        u"Diese Installation enthält schon eigene Daten (ein Master-Passwort) und kann keiner anderen "
        "Organisation beitreten. Eine Filiale wird auf einer neuen Installation eingerichtet, bevor dort "
        "Daten erfasst werden."_s);
}

// A master password set by lenzora-setup before the first start stays unless its page is ticked.
TEST_F(Ersteinrichtung, AMasterPasswordSetBeforeStaysUnlessItsPageIsTicked)
{
    // Saved before the wizard starts, so its page opens unticked and with the hint. Unlike on a
    // branch, the box stays enabled and the user may still choose a new password.
    SaveMasterPasswort(MasterPasswort);
    const QString digest = Scalar(u"select MASTERPASSWORT from INSTALLATION"_s);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    EXPECT_TRUE(runWizard([&](TfrmErsteinrichtung &wizard) {
        passSchoolPage(wizard);
        enterPasswords(wizard, u"Start123"_s, u"Start123"_s);
        click(wizard.NextButton);
        ASSERT_EQ(wizard.PageControl->ActivePageIndex(), SeiteMaster);
        auto *master = page<TfmEEMasterPasswort>(wizard, SeiteMaster);
        EXPECT_TRUE(master->lblHinweis->isVisibleTo(master));
        EXPECT_TRUE(master->chkSaveSettings->isEnabled());
        EXPECT_FALSE(master->chkSaveSettings->Checked());
        EXPECT_FALSE(master->edtPasswort1->isEnabled());
        click(wizard.NextButton); // nothing typed, nothing refused
        click(wizard.NextButton);
        click(wizard.FinishButton);
    }));
    EXPECT_TRUE(messages.Requests().isEmpty());
    // The digest is compared as text with the one read before, so replacing or clearing it would
    // show.
    EXPECT_EQ(Scalar(u"select MASTERPASSWORT from INSTALLATION"_s), digest);
    EXPECT_TRUE(CheckMasterPasswort(MasterPasswort));
}

// The wizard stands in the middle of the main window, also when the window manager places the
// main window only after the wizard showed; once the user moved the wizard it stays.
TEST_F(Ersteinrichtung, StandsInTheMiddleOfTheMainWindow)
{
    QWidget main;
    main.setGeometry(40, 30, 900, 700);
    main.show();
    // The main form is a global pointer to a local widget here, so it is reset at the end of the
    // test before main is destroyed.
    SetMainForm(&main);
    // Allows two pixels in total, horizontal and vertical together, because the centre of a
    // rectangle is rounded to whole pixels: one off in each direction still passes, three in one
    // direction do not.
    const auto centred = [&](const QWidget &wizard) {
        return (wizard.frameGeometry().center() - main.frameGeometry().center()).manhattanLength() <= 2;
    };
    // Yes answers the question that the Cancel click raises, so the wizard closes.
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    runWizard([&](TfrmErsteinrichtung &wizard) {
        EXPECT_TRUE(centred(wizard)) << wizard.frameGeometry().center().x() << ","
                                     << wizard.frameGeometry().center().y();
        // Leaving frames aside, the centre moves from (489, 379) to (511, 369), 32 pixels by the
        // measure above. A wizard that stayed where it was would fail the next check.
        main.setGeometry(0, 0, 1024, 740); // as a window manager maximises it
        EXPECT_TRUE(centred(wizard)) << wizard.frameGeometry().center().x() << ","
                                     << wizard.frameGeometry().center().y();
        click(wizard.findChild<TcxButton *>(u"btnBarBtnCancel"_s));
    });
    // Has to happen while main still exists, or later tests would find a main form that is gone.
    SetMainForm(nullptr);
}
