/*
 * Drives the rights administration dialog against the test database and checks both what it shows
 * and what it stores. A test writes its users and profiles through the models, opens the dialog
 * with runBerechtigung and works on its pages inside the callback. The dialogs are modal, so a
 * ScopedModalPresenter has to exist before the action that opens the inner dialog is run; its
 * callback plays the user. Once runBerechtigung has returned, several tests read the rows afresh,
 * so that they check the database and not the objects the dialog held.
 */
#include "DatabaseFixture.h"
#include "QuestionDefaults.h"
#include "UserActions.h"

#include "Gui/Berechtigung/dm_Berechtigung.h"
#include "Gui/Berechtigung/frm_Benutzer.h"
#include "Gui/Berechtigung/frm_Benutzerrecht.h"
#include "Gui/Berechtigung/frm_Berechtigung.h"
#include "Models/u_BVRechteBOM.h"
#include "Models/u_BenutzerManager.h"
#include "Platform/Widgets/Forms.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

namespace {

// A constant salt makes the digest of a given password the same in every run.
constexpr auto FastSalt = "fixed-salt-16byt";

// A stored user with a fast digest, so the suite does not spend its time in key stretching.
QString storeBenutzer(const QString &nachname, const QString &anmeldename, const QString &profilOID,
    const QString &passwort = u"alt"_s)
{
    // Returns the OID, by which tests find the user again after the dialog has changed the name.
    // An empty profilOID stores a user without a profile.
    TBenutzer b;
    b.SetNachname(nachname);
    b.SetAnmeldename(anmeldename);
    b.SetBenutzerrechtOID(profilOID);
    b.SetPasswortHash(TBenutzer::MakePasswortHash(passwort, FastSalt, 1000));
    b.OID().GetNextValue();
    // The checksum comes after the setters and the OID and directly before Save, so that it is
    // computed from the values that are stored. A setter moved below this line could leave the
    // stored checksum out of step with the row.
    b.UpdatePruefsumme();
    b.Save();
    return b.OIDAsString();
}

// Stores a profile with nothing but a name; its rights stay as a new TBenutzerrecht has them. The
// OID is read after Save, since nothing here assigns one beforehand.
QString storeProfil(const QString &name)
{
    TBenutzerrecht r;
    r.SetName(name);
    r.Save();
    return r.OIDAsString();
}

// Reads the whole table and searches it by OID, so the result shows the stored state. Returns
// nullptr when no user has the OID; the callers dereference the result without a check and must
// pass the OID of a stored user.
std::unique_ptr<TBenutzer> readBenutzer(const QString &oid)
{
    // The list is local, so the match is taken out with Extract and handed to the unique_ptr; an
    // item left in the list could not outlive this function.
    TBenutzerList liste;
    liste.Read();
    for (int i = 0; i < liste.Count(); ++i)
        if (liste.GetItems(i)->OIDAsString() == oid)
            return std::unique_ptr<TBenutzer>(static_cast<TBenutzer *>(liste.Extract(liste.GetItems(i))));
    return nullptr;
}

// Selects a page by its caption as a click in the navigation would, then returns its frame. The
// caption has to match a module exactly, because the module found is used unchecked. The result is
// nullptr if the frame is not an F.
template <class F> F *pageOf(TfrmBerechtigung &dlg, const QString &caption)
{
    TModuleInfo *module = dlg.ModuleManager->FindModule(caption);
    // The click comes before Frame is read, so that the frame belongs to a page that has been
    // opened.
    dlg.ClickItem(module);
    return qobject_cast<F *>(module->Frame.data());
}

// Opens the rights administration; drive acts on it while it is shown.
void runBerechtigung(bool readOnly, const std::function<void(TfrmBerechtigung &)> &drive)
{
    // Registered before Execute, which does not return until the dialog is closed. The cast is to
    // a reference, so a dialog of another type throws std::bad_cast instead of passing a null on
    // to drive.
    ScopedModalPresenter presenter([&](QDialog &d) { drive(dynamic_cast<TfrmBerechtigung &>(d)); });
    TfrmBerechtigung::Execute(readOnly);
}

// Collects the texts of one column from top to bottom as the list shows them. Comparing the result
// with a list therefore checks the order and number of rows along with their texts.
QStringList column(const TtiVTListView *list, int c)
{
    QStringList texts;
    for (int r = 0; r < list->RowCount(); ++r)
        texts << list->Model()->CellText(list->ObjectAt(r), c);
    return texts;
}

// Compares the whole text of column 0. With several equal rows the last one ends up focused, and
// without a match the focus stays where it was. A user with a first name is listed as "Weiß,
// Maria", so "Weiß" finds him just as long as he has none.
void focusRow(TtiVTListView *list, const QString &text)
{
    for (int r = 0; r < list->RowCount(); ++r)
        if (list->Model()->CellText(list->ObjectAt(r), 0) == text)
            list->SetFocusedObject(list->ObjectAt(r), true);
}

// The actions depend on the focused row, so they are brought up to date before they are asked. A
// hidden action counts as not enabled.
bool enabled(TfmCustomListFrame *frame, TAction *action)
{
    frame->UpdateActions();
    return action->isVisible() && action->isEnabled();
}

// What the toolbar button does, with the actions up to date.
void run(TfmCustomListFrame *frame, TAction *action)
{
    // Updated first, so that Execute meets the state that belongs to the row focused last. If the
    // action opens a dialog, this call returns after that dialog has closed.
    frame->UpdateActions();
    action->Execute();
}

} // namespace

class Berechtigung : public DatabaseFixture
{
};

// Presses OK three times in one dialog: untouched, with differing passwords, and complete. The
// first two add one message each and keep the dialog open, the third stores the user.
TEST_F(Berechtigung, ANewUserIsCheckedAndStoredWithTheDigestOfHisPassword)
{
    const QString buero = storeProfil(u"Büro"_s);
    // Declared outside the callbacks, so the requests add up over the whole test: 1 after the
    // first OK, 2 after the second, and still 2 at the end, as a successful save says nothing.
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    runBerechtigung(false, [&](TfrmBerechtigung &dlg) {
        EXPECT_EQ(dlg.windowTitle(), u"Rechteverwaltung"_s);
        auto *page = pageOf<TfmBerechtigungBenutzer>(dlg, u"Benutzer"_s);
        ASSERT_NE(page, nullptr);
        ScopedModalPresenter benutzerDialog([&](QDialog &d) {
            auto &b = dynamic_cast<TfrmBenutzer &>(d);
            // The entry for no rights stands first and is preselected, the stored profile follows
            // and the administrator profile closes the list. Choose(..., 1) further down therefore
            // means "Büro".
            EXPECT_EQ(b.cbBenutzerrecht->Items(),
                (QStringList { u"-- Keine Rechte --"_s, u"Büro"_s, u"[System] Administrator"_s }));
            EXPECT_EQ(b.cbBenutzerrecht->ItemIndex(), 0);
            b.btnOk->click();
            ASSERT_EQ(messages.Requests().size(), 1);
            EXPECT_EQ(messages.Requests().last().Text.trimmed().split(u'\n'),
                (QStringList { u"Bei der Überprüfung der Eingabefelder sind Fehler aufgetreten:"_s,
                    u"- Das Eingabefeld \"Vorname\" darf nicht leer sein."_s,
                    u"- Das Eingabefeld \"Nachname\" darf nicht leer sein."_s,
                    u"- Das Eingabefeld \"Anmeldename\" darf nicht leer sein."_s,
                    u"- Das Eingabefeld \"Passwort\" darf nicht leer sein."_s }));
            TypeInto(b.edtNachname, u"Weiß"_s); // a last name alone is enough
            TypeInto(b.edtAnmeldename, u"mweiss"_s);
            TypeInto(b.edtPasswort1, u"Sommer24"_s);
            TypeInto(b.edtPasswort2, u"Sommer25"_s);
            b.btnOk->click();
            ASSERT_EQ(messages.Requests().size(), 2);
            EXPECT_EQ(messages.Requests().last().Text,
                u"Die Eingabe in den Passwort-Feldern ist nicht identisch!"_s);
            EXPECT_TRUE(b.isVisible());
            // Correcting the repetition is enough; the other fields have kept their text after the
            // refused OK.
            TypeInto(b.edtPasswort2, u"Sommer24"_s);
            Choose(b.cbBenutzerrecht, 1);
            b.btnOk->click();
        });
        run(page, page->actAddListItem);
        // Without this count the test could pass with no dialog opened, as the expectations inside
        // the callback would not have run.
        EXPECT_EQ(benutzerDialog.Count(), 1);
        EXPECT_EQ(column(page->vlvList, 1), QStringList { u"mweiss"_s });
    });
    EXPECT_EQ(Texts(messages).size(), 2) << Texts(messages).join(u"|"_s).toStdString();
    TBenutzerList liste;
    liste.Read();
    ASSERT_EQ(liste.Count(), 1);
    const TBenutzer *b = liste.GetItems(0);
    EXPECT_EQ(b->Nachname(), u"Weiß"_s);
    EXPECT_EQ(b->BenutzerrechtOID(), buero);
    EXPECT_TRUE(b->IsPruefsummeGueltig());
    EXPECT_TRUE(b->CheckPasswort(u"Sommer24"_s));
    // The password must not appear in readable form anywhere in the stored digest.
    EXPECT_FALSE(b->PasswortHash().contains(u"Sommer24"_s));
}

// Tries three login names in one new-user dialog, then edits the existing user to show that his
// own row does not count as a duplicate.
TEST_F(Berechtigung, LoginNamesAreUnique)
{
    const QString profil = storeProfil(u"Büro"_s);
    const QString vorhanden = storeBenutzer(u"Weiß"_s, u"mweiss"_s, profil);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    // The accepted name has to stay last, because it closes the dialog the loop is typing into.
    // For " MWeiss " the blanks are trimmed and the case is ignored, so it collides with the
    // stored "mweiss".
    const struct
    {
        const char *name;
        QString anmeldename;
        bool refused;
    } cases[] = {
        { "same name", u"mweiss"_s, true },
        { "other case, blanks around", u" MWeiss "_s, true },
        { "another name", u"mweiss2"_s, false },
    };
    runBerechtigung(false, [&](TfrmBerechtigung &dlg) {
        auto *page = pageOf<TfmBerechtigungBenutzer>(dlg, u"Benutzer"_s);
        ASSERT_NE(page, nullptr);
        ScopedModalPresenter benutzerDialog([&](QDialog &d) {
            auto &b = dynamic_cast<TfrmBenutzer &>(d);
            TypeInto(b.edtNachname, u"Schulz"_s);
            TypeInto(b.edtPasswort1, u"Sommer24"_s);
            TypeInto(b.edtPasswort2, u"Sommer24"_s);
            for (const auto &c : cases) {
                SCOPED_TRACE(c.name);
                // Counting from here gives each case its own measure: a refused name adds exactly
                // one message, an accepted one adds none.
                const qsizetype before = messages.Requests().size();
                TypeInto(b.edtAnmeldename, c.anmeldename);
                b.btnOk->click();
                EXPECT_EQ(messages.Requests().size(), before + (c.refused ? 1 : 0));
                if (c.refused) {
                    // The message quotes the name trimmed but in the case it was typed, so "
                    // MWeiss " is reported as "MWeiss".
                    EXPECT_TRUE(messages.Requests().last().Text.contains(
                        u"Der Anmeldename \"%1\" ist bereits vergeben."_s.arg(c.anmeldename.trimmed())))
                        << messages.Requests().last().Text.toStdString();
                }
                // A refusal keeps the dialog open for the next name; acceptance closes it.
                EXPECT_EQ(b.isVisible(), c.refused);
            }
        });
        run(page, page->actAddListItem);
    });
    // the existing user is edited under his own name
    runBerechtigung(false, [&](TfrmBerechtigung &dlg) {
        auto *page = pageOf<TfmBerechtigungBenutzer>(dlg, u"Benutzer"_s);
        focusRow(page->vlvList, u"Weiß"_s);
        ScopedModalPresenter benutzerDialog([&](QDialog &d) {
            auto &b = dynamic_cast<TfrmBenutzer &>(d);
            TypeInto(b.edtVorname, u"Maria"_s);
            b.btnOk->click();
            EXPECT_FALSE(b.isVisible());
        });
        run(page, page->actEditListItem);
    });
    TBenutzerList liste;
    liste.Read();
    // The existing user and "Schulz": the two refused attempts have left no rows behind.
    EXPECT_EQ(liste.Count(), 2);
    EXPECT_EQ(readBenutzer(vorhanden)->Vorname(), u"Maria"_s);
}

// Opens the same user twice. The first time just one password field is changed, which is refused;
// the second time just the first name, which must leave the digest as it was.
TEST_F(Berechtigung, EditingKeepsTheDigestUnlessANewPasswordIsTyped)
{
    const QString oid = storeBenutzer(u"Weiß"_s, u"mweiss"_s, QString::fromLatin1(AdministratorRechtOID));
    // Read before the dialog opens, as the value to compare with at the end.
    const QString alterHash = readBenutzer(oid)->PasswortHash();
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    runBerechtigung(false, [&](TfrmBerechtigung &dlg) {
        auto *page = pageOf<TfmBerechtigungBenutzer>(dlg, u"Benutzer"_s);
        focusRow(page->vlvList, u"Weiß"_s);
        ScopedModalPresenter onlyFirst([&](QDialog &d) {
            auto &b = dynamic_cast<TfrmBenutzer &>(d);
            EXPECT_EQ(b.cbBenutzerrecht->Text(), u"[System] Administrator"_s);
            TypeInto(b.edtPasswort1, u"neu12345"_s); // the second still holds the stored text
            b.btnOk->click();
            EXPECT_TRUE(b.isVisible());
        });
        run(page, page->actEditListItem);
        ASSERT_EQ(messages.Requests().size(), 1);
        EXPECT_EQ(
            messages.Requests().first().Text, u"Die Eingabe in den Passwort-Feldern ist nicht identisch!"_s);

        // The second dialog has to go to this presenter although onlyFirst is still in scope. Its
        // callback does not touch the password fields, so they keep the text they were opened
        // with.
        ScopedModalPresenter namesOnly([&](QDialog &d) {
            auto &b = dynamic_cast<TfrmBenutzer &>(d);
            TypeInto(b.edtVorname, u"Maria"_s);
            b.btnOk->click();
        });
        run(page, page->actEditListItem);
        EXPECT_EQ(column(page->vlvList, 0), QStringList { u"Weiß, Maria"_s });
    });
    const auto b = readBenutzer(oid);
    EXPECT_EQ(b->Vorname(), u"Maria"_s);
    // Comparing the digests is stricter than CheckPasswort: the old password hashed again with
    // another salt would still pass the check two lines down, but not this one.
    EXPECT_EQ(b->PasswortHash(), alterHash);
    EXPECT_TRUE(b->IsPruefsummeGueltig());
    EXPECT_TRUE(b->CheckPasswort(u"alt"_s));
}

// Emptying both password fields leaves no password: OK names the field and keeps the
// dialog open; cancelling then keeps the stored password.
TEST_F(Berechtigung, EmptiedPasswordFieldsAreRefused)
{
    const QString oid = storeBenutzer(u"Weiß"_s, u"mweiss"_s, QString::fromLatin1(AdministratorRechtOID));
    const QString alterHash = readBenutzer(oid)->PasswortHash();
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    runBerechtigung(false, [&](TfrmBerechtigung &dlg) {
        auto *page = pageOf<TfmBerechtigungBenutzer>(dlg, u"Benutzer"_s);
        focusRow(page->vlvList, u"Weiß"_s);
        ScopedModalPresenter benutzerDialog([&](QDialog &d) {
            auto &b = dynamic_cast<TfrmBenutzer &>(d);
            // Both fields are emptied, so they agree with each other and a comparison of the two
            // could not refuse them; the check for empty fields has to.
            TypeInto(b.edtPasswort1, {});
            TypeInto(b.edtPasswort2, {});
            ClickButton(b.btnOk);
            EXPECT_TRUE(b.isVisible());
            ASSERT_EQ(messages.Requests().size(), 1);
            EXPECT_EQ(messages.Requests().first().Text.trimmed().split(u'\n'),
                (QStringList { u"Bei der Überprüfung der Eingabefelder sind Fehler aufgetreten:"_s,
                    u"- Das Eingabefeld \"Passwort\" darf nicht leer sein."_s }));
            // The refused OK has left the dialog open, so it is closed by cancelling, which must
            // not write the emptied password.
            ClickButton(b.btnCancel);
        });
        run(page, page->actEditListItem);
        EXPECT_EQ(benutzerDialog.Count(), 1);
    });
    EXPECT_EQ(readBenutzer(oid)->PasswortHash(), alterHash);
    EXPECT_TRUE(readBenutzer(oid)->CheckPasswort(u"alt"_s));
}

// Answers the question with yes and expects the row to leave the list at once, while the
// administration is still open, and the database as well.
TEST_F(Berechtigung, UsersAreDeletedAfterTheQuestion)
{
    storeBenutzer(u"Weiß"_s, u"mweiss"_s, {});
    storeBenutzer(u"Yilmaz"_s, u"ayilmaz"_s, {});
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    runBerechtigung(false, [&](TfrmBerechtigung &dlg) {
        auto *page = pageOf<TfmBerechtigungBenutzer>(dlg, u"Benutzer"_s);
        EXPECT_EQ(column(page->vlvList, 0), (QStringList { u"Weiß"_s, u"Yilmaz"_s }));
        focusRow(page->vlvList, u"Yilmaz"_s);
        ASSERT_TRUE(enabled(page, page->actDeleteListItem));
        run(page, page->actDeleteListItem);
        EXPECT_EQ(column(page->vlvList, 0), QStringList { u"Weiß"_s });
    });
    // list() joins the remaining login names into one string, so a plain "mweiss" proves both that
    // the other user is gone and that this one is left.
    EXPECT_EQ(Scalar(u"select list(ANMELDENAME) from BENUTZER"_s), u"mweiss"_s);
}

// Checks which actions the page offers for a profile, without running them. "Büro" is in use
// because the user stored below refers to it; "Aushilfe" has no user.
TEST_F(Berechtigung, TheAdministratorProfileAndProfilesInUseStay)
{
    const QString buero = storeProfil(u"Büro"_s);
    storeProfil(u"Aushilfe"_s);
    storeBenutzer(u"Weiß"_s, u"mweiss"_s, buero);
    runBerechtigung(false, [&](TfrmBerechtigung &dlg) {
        auto *page = pageOf<TfmBerechtigungBenutzerrechte>(dlg, u"Benutzerrechte"_s);
        const TBenutzerrechtList *liste = dlg.Data()->Benutzerrechte;
        EXPECT_EQ(liste->GetItems(liste->Count() - 1)->Name(), u"[System] Administrator"_s);
        // The two stored profiles and the administrator profile, which the test has not stored.
        EXPECT_EQ(page->vlvList->RowCount(), 3);
        // A profile in use may still be edited but not removed; the administrator profile allows
        // neither.
        const struct
        {
            const char *name;
            QString profil;
            bool edit, remove;
        } cases[] = {
            { "unused", u"Aushilfe"_s, true, true },
            { "in use", u"Büro"_s, true, false },
            { "administrator", u"[System] Administrator"_s, false, false },
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            focusRow(page->vlvList, c.profil);
            EXPECT_EQ(enabled(page, page->actEditListItem), c.edit);
            EXPECT_EQ(enabled(page, page->actDeleteListItem), c.remove);
        }
    });
}

// Creates a profile through the page and decodes the stored rights to see that the level set in
// the editor has reached the database.
TEST_F(Berechtigung, NewProfilesAreStoredWithTheirRights)
{
    runBerechtigung(false, [&](TfrmBerechtigung &dlg) {
        auto *page = pageOf<TfmBerechtigungBenutzerrechte>(dlg, u"Benutzerrechte"_s);
        ScopedModalPresenter editor([&](QDialog &d) {
            auto &r = dynamic_cast<TfrmBenutzerrecht &>(d);
            TypeInto(r.edtName, u"Fahrlehrer"_s);
            // No single entry is named here, and the level is expected to reach the report right
            // checked below. The web module right is expected to stay at arNone all the same.
            r.SetRights(nullptr, arReadWrite);
            r.btnOk->click();
        });
        run(page, page->actAddListItem);
        EXPECT_TRUE(column(page->vlvList, 0).contains(u"Fahrlehrer"_s));
    });
    TBenutzerrechtList liste;
    liste.Read();
    // One row, although the page lists the administrator profile too: that one does not come from
    // the table.
    ASSERT_EQ(liste.Count(), 1);
    TRechte rechte;
    // The rights are stored as one encoded string, so they are unpacked into a TRechte before
    // single rights can be compared.
    rechte.SetAsEncodedString(liste.GetItems(0)->RechteStream());
    EXPECT_EQ(rechte.RechteBerichte()->Ausbildungsnachweis(), arReadWrite);
    EXPECT_EQ(rechte.RechteExtras()->WebModulVerwaltung(), arNone);
}

// Four users stand for the four ways a profile can appear: none assigned, an existing one, one
// that has since been deleted, and the administrator profile. Their names are in alphabetical
// order, which is the order of the expected column.
TEST_F(Berechtigung, TheOverviewNamesEachUsersProfile)
{
    const QString buero = storeProfil(u"Büro"_s);
    const QString weg = storeProfil(u"Weg"_s);
    storeBenutzer(u"Adler"_s, u"adler"_s, {});
    const QString bauer = storeBenutzer(u"Bauer"_s, u"bauer"_s, buero);
    storeBenutzer(u"Cramer"_s, u"cramer"_s, weg);
    storeBenutzer(u"Dietz"_s, u"dietz"_s, QString::fromLatin1(AdministratorRechtOID));
    // Deleted by SQL because the profile page does not offer deletion for a profile in use. Cramer
    // now refers to a missing profile and is shown as "---".
    Exec(u"delete from BENUTZERRECHT where OID = :P1"_s, { weg }); // outside the dialog
    runBerechtigung(false, [&](TfrmBerechtigung &dlg) {
        auto *page = pageOf<TfmBerechtigungRechteuebersicht>(dlg, u"Übersicht der Benutzerrechte"_s);
        // This page changes assignments, so adding and deleting are hidden even with write access.
        EXPECT_FALSE(page->actAddListItem->isVisible());
        EXPECT_FALSE(page->actDeleteListItem->isVisible());
        EXPECT_EQ(column(page->vlvList, 1),
            (QStringList {
                u"<Keine Rechte zugewiesen>"_s, u"Büro"_s, u"---"_s, u"[System] Administrator"_s }));
        focusRow(page->vlvList, u"Bauer"_s);
        ScopedModalPresenter link([&](QDialog &d) {
            auto &l = dynamic_cast<TfrmBVLinkBenutzerrecht &>(d);
            EXPECT_EQ(l.edtName->Text(), u"Bauer"_s);
            EXPECT_EQ(l.cbBenutzerrecht->Text(), u"Büro"_s);
            // Looked up by its text, so the choice does not depend on how many profiles stand
            // before it.
            Choose(l.cbBenutzerrecht, l.cbBenutzerrecht->Items().indexOf(u"[System] Administrator"_s));
            l.btnOk->click();
        });
        run(page, page->actEditListItem);
        // Row 1 is Bauer, the second of the four; the list shows the new profile without being
        // opened again.
        EXPECT_EQ(column(page->vlvList, 1).at(1), u"[System] Administrator"_s);
    });
    const auto b = readBenutzer(bauer);
    EXPECT_EQ(b->BenutzerrechtOID(), QString::fromLatin1(AdministratorRechtOID));
    // Reassigning rewrites the user, so the checksum has to match the row with its new profile.
    EXPECT_TRUE(b->IsPruefsummeGueltig());
}

TEST_F(Berechtigung, ReadOnlyPagesOnlyShow)
{
    // Gives the lists of users a row, so that the hidden actions cannot be put down to an empty
    // list.
    storeBenutzer(u"Weiß"_s, u"mweiss"_s, {});
    runBerechtigung(true, [&](TfrmBerechtigung &dlg) {
        for (const QString &caption :
            { u"Benutzer"_s, u"Benutzerrechte"_s, u"Übersicht der Benutzerrechte"_s }) {
            SCOPED_TRACE(caption.toStdString());
            // The three pages are reached through their common base, so one loop can check them
            // alike. The cast would give nullptr for a page that does not derive from it.
            auto *page = pageOf<TfmBerechtigungCustomList>(dlg, caption);
            ASSERT_NE(page, nullptr);
            EXPECT_FALSE(page->actAddListItem->isVisible());
            EXPECT_FALSE(page->actEditListItem->isVisible());
            EXPECT_FALSE(page->actDeleteListItem->isVisible());
        }
    });
}

// Logs the user of oid in for the lifetime of the scope.
class LoggedInAs
{
public:
    // Needs the OID of a stored user, as the result of readBenutzer is used unchecked. The user is
    // handed over first and the flag set afterwards.
    explicit LoggedInAs(const QString &oid)
    {
        auto b = readBenutzer(oid);
        BenutzerManager().Login(b.get());
        BenutzerManager().SetLoggedIn(true);
    }
    // Runs also when an ASSERT leaves the test early, so the flag does not stay set for the tests
    // that follow.
    ~LoggedInAs() { BenutzerManager().SetLoggedIn(false); }
};

// Compares the user's own row with another user's on two pages. Adler may open his own data, but
// not delete himself, change his profile or clear his active mark.
TEST_F(Berechtigung, NobodyDeletesDeactivatesOrReassignsHimself)
{
    const QString ich = storeBenutzer(u"Adler"_s, u"adler"_s, QString::fromLatin1(AdministratorRechtOID));
    storeBenutzer(u"Bauer"_s, u"bauer"_s, {});
    LoggedInAs login(ich);
    runBerechtigung(false, [&](TfrmBerechtigung &dlg) {
        auto *benutzer = pageOf<TfmBerechtigungBenutzer>(dlg, u"Benutzer"_s);
        focusRow(benutzer->vlvList, u"Adler"_s);
        EXPECT_FALSE(enabled(benutzer, benutzer->actDeleteListItem));
        ScopedModalPresenter eigener([&](QDialog &d) {
            auto &b = dynamic_cast<TfrmBenutzer &>(d);
            EXPECT_FALSE(b.cbBenutzerrecht->isEnabled());
            EXPECT_FALSE(b.chkAktiv->isEnabled());
        });
        run(benutzer, benutzer->actEditListItem);
        EXPECT_EQ(eigener.Count(), 1);
        // The counter-check: the same action is enabled for another user, so it is the row and not
        // the page that blocks it.
        focusRow(benutzer->vlvList, u"Bauer"_s);
        EXPECT_TRUE(enabled(benutzer, benutzer->actDeleteListItem));

        auto *uebersicht = pageOf<TfmBerechtigungRechteuebersicht>(dlg, u"Übersicht der Benutzerrechte"_s);
        focusRow(uebersicht->vlvList, u"Adler"_s);
        // Editing on this page means assigning a profile, so for one's own row the action itself
        // is disabled, not just a field in the dialog.
        EXPECT_FALSE(enabled(uebersicht, uebersicht->actEditListItem));
        focusRow(uebersicht->vlvList, u"Bauer"_s);
        EXPECT_TRUE(enabled(uebersicht, uebersicht->actEditListItem));
    });
}

TEST_F(Berechtigung, ChangingOnesOwnProfileTakesEffectAfterARestart)
{
    const QString buero = storeProfil(u"Büro"_s);
    // The user is stored with "Büro" before he is logged in, so the profile edited below is the
    // one he is working under.
    LoggedInAs login(storeBenutzer(u"Adler"_s, u"adler"_s, buero));
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    runBerechtigung(false, [&](TfrmBerechtigung &dlg) {
        auto *page = pageOf<TfmBerechtigungBenutzerrechte>(dlg, u"Benutzerrechte"_s);
        focusRow(page->vlvList, u"Büro"_s);
        ScopedModalPresenter editor([&](QDialog &d) {
            auto &r = dynamic_cast<TfrmBenutzerrecht &>(d);
            r.SetRights(nullptr, arRead);
            r.btnOk->click();
        });
        run(page, page->actEditListItem);
    });
    // Compared after the administration has closed, and as a whole list: the notice has to come
    // exactly once and alone.
    EXPECT_EQ(Texts(messages),
        QStringList { u"Die Änderungen im aktiven Benutzerrecht werden erst\r\n"
                      u"nach dem nächsten Neustart des Programms aktiv!"_s });
}
