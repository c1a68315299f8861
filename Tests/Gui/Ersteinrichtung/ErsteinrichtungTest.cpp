#include "DatabaseFixture.h"
#include "UserActions.h"

#include "Gui/Ersteinrichtung/frm_Ersteinrichtung.h"
#include "Gui/Ersteinrichtung/u_ErsteinrichtungWSD.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_BVBenutzerBOM.h"
#include "Models/u_BVBenutzerrechtBOM.h"
#include "Platform/Widgets/Forms.h"

#include <QLabel>
#include <QTextBrowser>

using namespace Qt::StringLiterals;

namespace {

// Every class of the seven class groups.
constexpr int AlleKlassen = 262174 | 32 | 640 | 1024 | 10240 | 32768 | 65536;

template <class P> P *page(TfrmErsteinrichtung &wizard, int index)
{
    return qobject_cast<P *>(wizard.Pages[index].Page);
}

// Runs the wizard through Execute; drive acts on it while it is shown.
bool runWizard(const std::function<void(TfrmErsteinrichtung &)> &drive)
{
    ScopedModalPresenter presenter(
        [&](QDialog &dialog) { drive(dynamic_cast<TfrmErsteinrichtung &>(dialog)); });
    return TfrmErsteinrichtung::Execute();
}

void enterPasswords(TfrmErsteinrichtung &wizard, const QString &p1, const QString &p2)
{
    auto *admin = page<TfmEEAdminBenutzer>(wizard, 1);
    TypeInto(admin->edtPasswort1, p1);
    TypeInto(admin->edtPasswort2, p2);
}

// From the start page over a valid administrator page to the theory page.
void passAdminPage(TfrmErsteinrichtung &wizard)
{
    wizard.NextButton->click();
    enterPasswords(wizard, u"Start123"_s, u"Start123"_s);
    wizard.NextButton->click();
}

} // namespace

class Ersteinrichtung : public DatabaseFixture
{
};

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
        ScopedModalPresenter presenter([](QDialog &) {});
        EXPECT_FALSE(TfrmErsteinrichtung::Execute());
        EXPECT_EQ(presenter.Count(), 0);
        for (const auto *table : { "BENUTZER", "THEORIETHEMA", "AUSBILDUNGSART" })
            Exec(u"delete from "_s + QString::fromLatin1(table));
    }
}

TEST_F(Ersteinrichtung, PagesRefuseTheirErrorsAndOkSavesEverything)
{
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    const bool ok = runWizard([&](TfrmErsteinrichtung &wizard) {
        EXPECT_EQ(wizard.windowTitle(), u"Ersteinrichtung Lenzora"_s);
        EXPECT_FALSE(wizard.FinishButton->isEnabled());
        EXPECT_FALSE(page<TfmEEStartseite>(wizard, 0)->InfoBox->toPlainText().isEmpty());
        wizard.NextButton->click();
        ASSERT_EQ(wizard.PageControl->ActivePageIndex(), 1);
        auto *admin = page<TfmEEAdminBenutzer>(wizard, 1);
        EXPECT_EQ(admin->lblBenutzerrecht->text(), u"[System] Administrator"_s);
        // The administrator is mandatory: without him nobody could log in.
        EXPECT_FALSE(admin->chkSaveSettings->isEnabled());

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
            const auto before = messages.Requests().size();
            enterPasswords(wizard, c.p1, c.p2);
            wizard.NextButton->click();
            EXPECT_EQ(wizard.PageControl->ActivePageIndex(), 1);
            ASSERT_EQ(messages.Requests().size(), before + 1);
            const MessageRequest &shown = messages.Requests().last();
            EXPECT_EQ(shown.Icon, mtError);
            EXPECT_EQ(shown.Text.trimmed(),
                (QStringList { u"Auf der Seite sind Fehler aufgetreten:"_s } + c.problems).join(u"\n"_s));
        }
        // The plain-text box shows and masks both passwords.
        Toggle(admin->chkPasswordPlainText);
        EXPECT_EQ(admin->edtPasswort1->LineEdit()->echoMode(), QLineEdit::Normal);
        Toggle(admin->chkPasswordPlainText);
        EXPECT_EQ(admin->edtPasswort2->LineEdit()->echoMode(), QLineEdit::Password);

        enterPasswords(wizard, u"Fahr"_s, u"Fahr"_s); // four letters are enough
        wizard.NextButton->click();
        ASSERT_EQ(wizard.PageControl->ActivePageIndex(), 2);
        auto *theorie = page<TfmEETheoriethemen>(wizard, 2);
        Toggle(theorie->chkKlassen.last()); // no class T
        wizard.NextButton->click();
        ASSERT_EQ(wizard.PageControl->ActivePageIndex(), 3);
        EXPECT_TRUE(wizard.FinishButton->isEnabled());

        auto *arten = page<TfmEEAusbildungsarten>(wizard, 3);
        TypeInto(arten->edtAA1_Name, u"No"_s);
        Toggle(arten->chkAA2_SaveSetting); // a name too short is refused even for a type not created
        TypeInto(arten->edtAA2_Name, u"B1"_s);
        const auto before = messages.Requests().size();
        wizard.FinishButton->click();
        EXPECT_TRUE(wizard.isVisible());
        ASSERT_EQ(messages.Requests().size(), before + 1);
        EXPECT_EQ(messages.Requests().last().Text.trimmed(),
            u"Auf der Seite sind Fehler aufgetreten:\n"
            u"- Der Name für die Ausbildungsart \"Normal\" muss mindestens 3 Zeichen lang sein.\n"
            u"- Der Name für die Ausbildungsart \"B17\" muss mindestens 3 Zeichen lang sein."_s);
        EXPECT_EQ(Count(u"BENUTZER"_s), 0);

        TypeInto(arten->edtAA1_Name, u"Klasse B"_s);
        TypeInto(arten->edtAA2_Name, u"B17"_s);
        wizard.FinishButton->click();
    });
    EXPECT_TRUE(ok);

    // The administrator logs in with the digest of his password.
    TBenutzerList benutzer;
    benutzer.Read();
    ASSERT_EQ(benutzer.Count(), 1);
    const TBenutzer *admin = benutzer.GetItems(0);
    EXPECT_EQ(admin->OIDAsString(), u"DEF000000B000101"_s);
    EXPECT_EQ(admin->Nachname(), u"Administrator"_s);
    EXPECT_EQ(admin->Anmeldename(), u"Administrator"_s);
    EXPECT_TRUE(admin->Aktiv());
    EXPECT_EQ(admin->BenutzerrechtOID(), QString::fromLatin1(AdministratorRechtOID));
    EXPECT_TRUE(admin->PasswortHash().startsWith(u"$pbkdf2-sha256$"_s));
    EXPECT_TRUE(admin->IsPruefsummeGueltig());
    EXPECT_TRUE(admin->CheckPasswort(u"Fahr"_s));
    EXPECT_FALSE(admin->CheckPasswort(u"fahr"_s));

    EXPECT_EQ(Scalar(u"select THEMA from THEORIETHEMA where OID = 'DEF000001A000000'"_s),
        u"{\"GS\":true,\"KS\":%1}"_s.arg(AlleKlassen & ~65536));
    EXPECT_EQ(Count(u"AUSBILDUNGSART"_s), 1);
    TAusbildungsartList arten;
    arten.Read();
    ASSERT_EQ(arten.Count(), 1);
    const TAusbildungsart *art = arten.Items(0);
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

TEST_F(Ersteinrichtung, DefaultsStoreEveryClassAndBothTrainingTypes)
{
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    EXPECT_TRUE(runWizard([&](TfrmErsteinrichtung &wizard) {
        passAdminPage(wizard);
        wizard.BackButton->click(); // back and forth keeps the pages
        wizard.NextButton->click();
        wizard.NextButton->click();
        wizard.FinishButton->click();
    }));
    EXPECT_TRUE(messages.Requests().isEmpty());
    EXPECT_EQ(Scalar(u"select THEMA from THEORIETHEMA where OID = 'DEF000001A000000'"_s),
        u"{\"GS\":true,\"KS\":%1}"_s.arg(AlleKlassen));
    EXPECT_EQ(Scalar(u"select list(NAME || ':' || MINDESTALTER, ',') from (select NAME, MINDESTALTER from "
                     u"AUSBILDUNGSART order by OID)"_s),
        u"Normal:18,B17:17"_s);
    EXPECT_EQ(Scalar(u"select OID from AUSBILDUNGSART where NAME = 'B17'"_s), u"DEF000000B000302"_s);
    EXPECT_EQ(Count(u"BENUTZER"_s), 1);
}

TEST_F(Ersteinrichtung, UntickedPagesAreNeitherCheckedNorSaved)
{
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    EXPECT_TRUE(runWizard([&](TfrmErsteinrichtung &wizard) {
        passAdminPage(wizard);
        auto *theorie = page<TfmEETheoriethemen>(wizard, 2);
        Toggle(theorie->chkSaveSettings);
        EXPECT_FALSE(theorie->EditorGroup->isEnabled());
        wizard.NextButton->click();
        auto *arten = page<TfmEEAusbildungsarten>(wizard, 3);
        TypeInto(arten->edtAA1_Name, u"x"_s);
        Toggle(arten->chkSaveSettings);
        EXPECT_FALSE(arten->edtAA1_Name->isEnabled());
        wizard.FinishButton->click();
    }));
    EXPECT_TRUE(messages.Requests().isEmpty());
    EXPECT_EQ(Count(u"BENUTZER"_s), 1);
    EXPECT_EQ(Count(u"THEORIETHEMA"_s), 0);
    EXPECT_EQ(Count(u"AUSBILDUNGSART"_s), 0);
}

TEST_F(Ersteinrichtung, NeverFinishesWithoutSomebodyWhoCanLogIn)
{
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    EXPECT_FALSE(runWizard([&](TfrmErsteinrichtung &wizard) {
        passAdminPage(wizard);
        wizard.NextButton->click();
        wizard.AdminBenutzer->SetSaveSettings(false);
        wizard.FinishButton->click();
        EXPECT_TRUE(wizard.isVisible());
    }));
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_TRUE(messages.Requests().first().Text.startsWith(
        u"Ohne den Benutzer \"Administrator\" kann sich niemand am Programm anmelden."_s));
    for (const auto *table : { "BENUTZER", "THEORIETHEMA", "AUSBILDUNGSART" })
        EXPECT_EQ(Count(QString::fromLatin1(table)), 0) << table;
}

// OK stores page by page: when the theory page fails after the administrator was stored,
// the wizard stays open, and cancelling it says that the administrator is stored.
TEST_F(Ersteinrichtung, CancelAfterAFailedPageSaysWhatIsStored)
{
    Exec(u"create exception E_GESPERRT 'gesperrt'"_s);
    Exec(u"create trigger TR_THEMA_GESPERRT for THEORIETHEMA before insert as begin exception E_GESPERRT; end"_s);
    ScopedMessagePresenter messages([](const MessageRequest &r) { return r.Buttons.contains(mrYes) ? mrYes : mrOk; });
    EXPECT_FALSE(runWizard([&](TfrmErsteinrichtung &wizard) {
        passAdminPage(wizard);
        ClickButton(wizard.NextButton);
        ClickButton(wizard.FinishButton);
        EXPECT_TRUE(wizard.isVisible());
        ClickButton(wizard.findChild<TcxButton *>(u"btnBarBtnCancel"_s));
        EXPECT_FALSE(wizard.isVisible());
    }));
    ASSERT_EQ(messages.Requests().size(), 2);
    EXPECT_TRUE(messages.Requests().first().Text.contains(u"gesperrt"_s));
    const MessageRequest &cancel = messages.Requests().last();
    EXPECT_EQ(cancel.Text,
        u"Wollen Sie die Ersteinrichtung der Lenzora wirklich abbrechen?\r\n"
        u"Bereits gespeichert: der Benutzer \"Administrator\".\r\n"
        u"Wenn Sie den Dialog abbrechen, werden die übrigen Einstellungen nicht gespeichert."_s);
    EXPECT_EQ(cancel.DefaultButton, mrYes);
    EXPECT_EQ(Count(u"BENUTZER"_s), 1);
    EXPECT_EQ(Count(u"THEORIETHEMA"_s), 0);
    EXPECT_EQ(Count(u"AUSBILDUNGSART"_s), 0);
}

TEST_F(Ersteinrichtung, CancelAsksAndSavesNothing)
{
    QList<int> answers { mrNo, mrYes };
    ScopedMessagePresenter messages([&](const MessageRequest &) { return answers.takeFirst(); });
    EXPECT_FALSE(runWizard([&](TfrmErsteinrichtung &wizard) {
        passAdminPage(wizard);
        auto *cancel = wizard.findChild<TcxButton *>(u"btnBarBtnCancel"_s);
        ASSERT_NE(cancel, nullptr);
        cancel->click();
        EXPECT_TRUE(wizard.isVisible()); // "Nein" keeps it open
        cancel->click();
        EXPECT_FALSE(wizard.isVisible());
    }));
    ASSERT_EQ(messages.Requests().size(), 2);
    EXPECT_EQ(messages.Requests().first().Text,
        u"Wollen Sie die Ersteinrichtung der Lenzora wirklich abbrechen?\r\n"
        u"Wenn Sie den Dialog abbrechen, werden keine Einstellungen gespeichert."_s);
    EXPECT_EQ(messages.Requests().first().Icon, mtWarning);
    for (const auto *table : { "BENUTZER", "THEORIETHEMA", "AUSBILDUNGSART" })
        EXPECT_EQ(Count(QString::fromLatin1(table)), 0) << table;
}
