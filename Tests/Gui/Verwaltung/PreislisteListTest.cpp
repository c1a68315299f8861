/*
 * Drives the price list overview, the price manager with its pages and the dialogs opened from
 * them, then compares three places: the grid, the module's cached list and the price data stored
 * in the database. Tests store their lists first, then open the overview, which loads the cache
 * and hands the open form to a callback. Edits collect in the manager's pages and reach the list
 * through "Übernehmen" or OK, so many tests check what a cancel, a refusal or a failed save leaves
 * behind. Failed saves are forced with database triggers.
 */
#include "StammdatenTestSupport.h"

#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/Verwaltung/Preisliste/frm_DruckPreisliste.h"
#include "Gui/Verwaltung/Preisliste/frm_PreisDialoge.h"
#include "Gui/Verwaltung/Preisliste/frm_PreisManager.h"
#include "Gui/Verwaltung/Preisliste/frm_PreislisteList.h"
#include "KeyboardActions.h"
#include "LayoutCheck.h"
#include "Models/u_BVRechteBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MwStSatzBOM.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "QuestionDefaults.h"

#include <QListWidget>
#include <QRadioButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Class sets are bit masks with one bit per class, so sets are joined with | and a single class is
// a set too.
constexpr int KlasseA = 1 << fskA, KlasseB = 1 << fskB, KlasseBE = 1 << fskBE;

Currency Euro(double value)
{
    // Takes fractions such as 52.5. Currency counts in ten-thousandths, so Euro(100) equals
    // FromRaw(1000000).
    return Currency::FromDouble(value);
}

/// Ticks exactly the classes of the set in the box.
void tickKlassen(TcxCheckComboBox *box, int klassen)
{
    // Every item is written, not just the wanted ones, so ticks from before are cleared and a set
    // of 0 leaves the box empty.
    for (int i = 0; i < box->ItemCount(); ++i)
        box->SetItemChecked(i, (klassen >> box->ItemTag(i).toInt()) & 1);
}

/// Picks the entry with that text as the user does.
void pick(TcxLookupComboBox *box, const QString &text)
{
    // findText without flags compares the whole text, so "Ziel" does not pick an entry that merely
    // contains it.
    const int index = box->Combo()->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    PickByMouse(box->Combo(), index);
}

} // namespace

// Fixture with one way into each layer: preisliste() writes a record, stored() reads the database
// column, cached() reads the module's list, and editFocused() goes through the user interface.
class PreislisteList : public StammdatenFixture
{
protected:
    /// Loads the price lists and VAT rates as the login does, then opens the list from its
    /// menu item.
    void openPreislisten(const std::function<void(TfrmPreislisteList &)> &drive)
    {
        // The overview works on the module's cached lists. Loading them here, after the test has
        // stored its records, is what makes those records appear.
        FDataBase->LoadBuchhaltungLists();
        openList<TfrmPreislisteList>(u"btnExtras_Preisverwaltung"_s, drive);
    }

    // Returns the OID. The optional callback changes the new list's price data in place before it
    // is saved; without it the list is stored with the prices a fresh TPreisliste has.
    QString preisliste(
        const QString &name, bool aktiv = true, const std::function<void(TPreisDaten &)> &preise = {})
    {
        return store<TPreisliste>([&](TPreisliste &p) {
            p.SetName(name);
            p.SetAktiv(aktiv);
            if (preise)
                preise(p.PreisDaten());
        });
    }

    /// The price data as stored in the database.
    std::unique_ptr<TPreisDaten> stored(const QString &oid)
    {
        // Decodes the column into a new object and so bypasses the cache. The caller owns the
        // result and must keep it as long as it uses references into it.
        auto daten = std::make_unique<TPreisDaten>();
        daten->SetAsEncodedString(column(u"PREIS_PREISLISTE"_s, u"PREISDATEN"_s, oid));
        return daten;
    }

    // Gives the object in the module's list, not a copy, so a test can tell whether a cancelled or
    // failed edit has leaked into memory.
    TPreisliste *cached(const QString &oid)
    {
        return qobject_cast<TPreisliste *>(FDataBase->Cached<TPreislisteList>()->Find(oid));
    }

    /// Opens the price manager on the focused row of the list.
    int editFocused(
        TfrmPreislisteList &list, const QString &oid, const std::function<void(TfrmPreisManager &)> &drive)
    {
        // The actions depend on the selected row, so their state is refreshed between selecting
        // and executing. The result is the number of times the dialog was shown, which is 2 when a
        // failed save opens it again.
        list.vlvList->SelectByOID(oid, false);
        list.ActionList->UpdateActions();
        return withDialog<TfrmPreisManager>([&] { list.actEditItem->Execute(); }, drive);
    }

    // Also switches the manager to this page, and some tests call it for that alone. The result is
    // nullptr when the page is not of the expected type.
    static TfmPreisGrundbetrag *grundbetrag(TfrmPreisManager &d)
    {
        d.SelectModule(u"Preise Grundbetrag"_s);
        return qobject_cast<TfmPreisGrundbetrag *>(d.Seite(u"Preise Grundbetrag"_s));
    }
};

TEST_F(PreislisteList, OpensFromTheMenuWithTheActiveListsAndShowsTheOthersOnRequest)
{
    preisliste(u"Standard 2026"_s);
    preisliste(u"Alt 2019"_s, false);
    openPreislisten([&](TfrmPreislisteList &list) {
        EXPECT_EQ(list.windowTitle(), u"Preislisten"_s);
        EXPECT_EQ(list.chkNoActiveItems->Caption(), u"Auch geladene nicht aktive Einträge anzeigen"_s);
        EXPECT_FALSE(list.actPrintPreview->isVisible());
        // Only the active list is shown at first; the inactive one is loaded but hidden until the
        // box is ticked.
        EXPECT_EQ(shownNames(list.vlvList), QStringList { u"Standard 2026"_s });
        Toggle(list.chkNoActiveItems);
        EXPECT_EQ(shownNames(list.vlvList), (QStringList { u"Alt 2019"_s, u"Standard 2026"_s }));
        EXPECT_TRUE(LayoutProblems(&list).isEmpty()) << LayoutProblems(&list).join(u'\n').toStdString();
        SaveShot(&list, u"Preislisten"_s);
    });
}

TEST_F(PreislisteList, ANewListNeedsANameAndIsStoredWithItsPrices)
{
    // Answers every message with OK and keeps it for the checks after the dialog has closed.
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openPreislisten([&](TfrmPreislisteList &list) {
        const int shown = withDialog<TfrmPreisManager>([&] { list.actAddItem->Execute(); },
            [&](TfrmPreisManager &d) {
                EXPECT_EQ(d.windowTitle(), u"Preise verwalten"_s);
                QStringList nodes;
                for (int i = 0; i < d.vstNavBar->topLevelItemCount(); ++i)
                    nodes << d.vstNavBar->topLevelItem(i)->text(0);
                EXPECT_EQ(nodes,
                    (QStringList { u"Allgemeine Daten"_s, u"Preise Grundbetrag"_s, u"Preise Fahrstunde"_s,
                        u"Preise Prüfung"_s }));
                // The name is still empty, so the OK that follows must be refused with a message
                // and keep the manager open.
                d.SelectModule(u"Allgemeine Daten"_s);
                d.btnOk->Click();
                EXPECT_TRUE(d.isVisible());
                auto *allgemein = qobject_cast<TfmPreisAllgemein *>(d.Seite(u"Allgemeine Daten"_s));
                ASSERT_TRUE(allgemein);
                TypeInto(allgemein->edtName, u"Sommer-Angebot für Schüler"_s);
                TfmPreisGrundbetrag *g = grundbetrag(d);
                ASSERT_TRUE(g);
                // Typed with the German decimal comma and without grouping; it is expected below
                // as the raw value 12345000, that is 1234.5 times 10000.
                TypeInto(g->edtGrundbetrag, u"1234,5"_s);
                TypeInto(g->edtMehrfachAufschlag, u"100"_s);
                EXPECT_TRUE(LayoutProblems(&d).isEmpty()) << LayoutProblems(&d).join(u'\n').toStdString();
                SaveShot(&d, u"PreisManager"_s);
                d.btnOk->Click();
            });
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(shownNames(list.vlvList), QStringList { u"Sommer-Angebot für Schüler"_s });
    });
    const QStringList texts = Texts(messages);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(u"Das Eingabefeld \"Name\" darf nicht leer sein."_s));
    const QString oid
        = Scalar(u"select OID from PREIS_PREISLISTE where NAME = :P1"_s, u"Sommer-Angebot für Schüler"_s);
    ASSERT_FALSE(oid.isEmpty());
    // Nobody ticked anything for this: a new list starts out active.
    EXPECT_EQ(column(u"PREIS_PREISLISTE"_s, u"AKTIV"_s, oid), u"T"_s);
    const auto daten = stored(oid);
    EXPECT_EQ(daten->GrundbetragPreis().Grundbetrag(), Currency::FromRaw(12345000));
    EXPECT_EQ(daten->GrundbetragPreis().Mehrfachaufschlag(), Euro(100));
    // the stored text is the component stream of exactly these prices
    TPreisDaten erwartet;
    erwartet.GrundbetragPreis().SetGrundbetrag(Currency::FromRaw(12345000));
    erwartet.GrundbetragPreis().SetMehrfachaufschlag(Euro(100));
    // The test did not type a VAT rate, so the stored one is copied into the expectation and the
    // text comparison covers the rest of the data.
    erwartet.GrundbetragPreis().SetMwStSatz(daten->GrundbetragPreis().MwStSatz());
    EXPECT_EQ(column(u"PREIS_PREISLISTE"_s, u"PREISDATEN"_s, oid), erwartet.GetAsEncodedString());
    // The column is Base64 text. The raw bytes are compared as well, because the check against
    // GetAsEncodedString() would also pass if writer and expectation changed their format
    // together.
    const QByteArray bytes
        = QByteArray::fromBase64(column(u"PREIS_PREISLISTE"_s, u"PREISDATEN"_s, oid).toLatin1());
    // The blanks just group the digits and are removed before the conversion.
    const QByteArray head = QByteArray::fromHex(QByteArray("54504630 0201 0201"
                                                           " 10 A85EBC0000000000" // Grundbetrag 1.234,50
                                                           " 10 40420F0000000000" // Mehrfachaufschlag 100,00
                                                           " 0F") // the divisor follows as a single
                                                    .replace(' ', ""));
    // Compares the beginning of the stream only; what follows the listed bytes is left to the text
    // comparison above.
    EXPECT_EQ(bytes.left(head.size()).toHex(' '), head.toHex(' '));
}

// A new price list presets every VAT rate with the settings' default rate, so that its invoices
// carry VAT; a stored price list keeps its stored rates, 0 % included.
TEST_F(PreislisteList, ANewListTakesTheDefaultVatRateAndAStoredOneKeepsItsRates)
{
    // Sets the base rate and each class's rate for practice lessons to 0, the value a careless
    // preset would mistake for "not set".
    const QString nullSatz = preisliste(u"Steuerfrei"_s, true, [](TPreisDaten &d) {
        d.GrundbetragPreis().SetMwStSatz(0);
        for (int i = 0; i < d.FahrstundePreise().Count(); ++i)
            d.FahrstundePreise().Items(i)->SetUebungsfahrtMwStSatz(0);
    });
    // The order matters: the changed setting stays in force for the rest of the test, so the
    // untouched settings have to come first.
    const struct
    {
        const char *name;
        double setting; // 0: the settings as installed
        QString shown;
        float rate;
    } cases[] = {
        { "as installed", 0, u"19"_s, 19.0f },
        { "set to 7 %", 7, u"7"_s, 7.0f },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A setting of 0 marks the case that leaves the options alone; it is not written as a
        // rate.
        if (c.setting > 0)
            GetOptions().Buchhaltung()->SetDefaultMwStSatz(c.setting);
        const QString name = u"Neu "_s + c.shown;
        openPreislisten([&](TfrmPreislisteList &list) {
            withDialog<TfrmPreisManager>([&] { list.actAddItem->Execute(); },
                [&](TfrmPreisManager &d) {
                    d.SelectModule(u"Allgemeine Daten"_s);
                    auto *allgemein = qobject_cast<TfmPreisAllgemein *>(d.Seite(u"Allgemeine Daten"_s));
                    ASSERT_TRUE(allgemein);
                    TypeInto(allgemein->edtName, name);
                    TfmPreisGrundbetrag *g = grundbetrag(d);
                    ASSERT_TRUE(g);
                    // The preset is visible in the editor before anything is saved.
                    EXPECT_EQ(g->cbMwStSatz->Text(), c.shown);
                    d.btnOk->Click();
                });
        });
        const auto daten = stored(Scalar(u"select OID from PREIS_PREISLISTE where NAME = :P1"_s, name));
        EXPECT_EQ(daten->GrundbetragPreis().MwStSatz(), c.rate);
        // One index walks both lists, which requires the exam prices to have a row for each row of
        // the lesson prices.
        for (int i = 0; i < daten->FahrstundePreise().Count(); ++i) {
            const TFahrstundePreis *f = daten->FahrstundePreise().Items(i);
            TPreisWert preis;
            // GetPreis() fills preis and reports whether it knows the code, so an unknown code
            // fails here instead of comparing a leftover value.
            for (const QString &code : { u"W"_s, u"F"_s, u"A"_s, u"U"_s, u"N"_s })
                EXPECT_TRUE(f->GetPreis(code, preis) && preis.MwStSatz == c.rate) << f->Klasse();
            const TPruefungPreis *p = daten->PruefungPreise().Items(i);
            for (const QString &code : { u"T"_s, u"P"_s, u"F"_s, u"A"_s, u"V"_s })
                EXPECT_TRUE(p->GetPreis(code, preis) && preis.MwStSatz == c.rate) << p->Klasse();
        }
    }
    // the stored list, renamed and saved again, keeps its 0 %
    openPreislisten([&](TfrmPreislisteList &list) {
        // The default rate is still 7 at this point, so the 0 shown and stored below can come only
        // from the list itself.
        editFocused(list, nullSatz, [&](TfrmPreisManager &d) {
            d.SelectModule(u"Allgemeine Daten"_s);
            auto *allgemein = qobject_cast<TfmPreisAllgemein *>(d.Seite(u"Allgemeine Daten"_s));
            ASSERT_TRUE(allgemein);
            TypeInto(allgemein->edtName, u"Steuerfrei 2027"_s);
            EXPECT_EQ(grundbetrag(d)->cbMwStSatz->Text(), u"0"_s);
            d.btnOk->Click();
        });
    });
    const auto gespeichert = stored(nullSatz);
    EXPECT_EQ(column(u"PREIS_PREISLISTE"_s, u"NAME"_s, nullSatz), u"Steuerfrei 2027"_s);
    // Base and lesson rates are both checked, as the manager saves the whole price data even
    // though just the name was edited.
    EXPECT_EQ(gespeichert->GrundbetragPreis().MwStSatz(), 0.0f);
    EXPECT_EQ(gespeichert->FahrstundePreise().FindByKlasse(fskB)->UebungsfahrtMwStSatz(), 0.0f);
}

// "Übernehmen" keeps what it applied: "Abbruch" afterwards discards only the page not applied,
// and the price list is stored as applied. A save the database refuses shows its message and
// opens the editor again; cancelled then, the cached list stays as stored.
TEST_F(PreislisteList, CancelAfterApplyStoresWhatWasAppliedAndAFailedSaveLeavesTheCachedListAsStored)
{
    const QString oid = preisliste(u"Standard"_s);
    // The exception is created now, but the trigger that raises it follows only after the first
    // edit, since that edit's save has to succeed.
    Exec(u"create exception E_GESPERRT 'gesperrt'"_s);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openPreislisten([&](TfrmPreislisteList &list) {
        // the name applied, the base amount typed but not applied, then cancelled
        editFocused(list, oid, [&](TfrmPreisManager &d) {
            d.SelectModule(u"Allgemeine Daten"_s);
            auto *allgemein = qobject_cast<TfmPreisAllgemein *>(d.Seite(u"Allgemeine Daten"_s));
            ASSERT_TRUE(allgemein);
            // The button follows its action, and the action is updated when the program is idle.
            // The test forces that step before each look at the button.
            d.ActionList->UpdateActions();
            EXPECT_FALSE(d.btnTake->isEnabled());
            TypeInto(allgemein->edtName, u"Geändert"_s);
            d.ActionList->UpdateActions();
            EXPECT_TRUE(d.btnTake->isEnabled());
            // Moves the name into the price list; with no change left to apply, the button must go
            // off again.
            d.btnTake->Click();
            d.ActionList->UpdateActions();
            EXPECT_FALSE(d.btnTake->isEnabled());
            TfmPreisGrundbetrag *g = grundbetrag(d);
            ASSERT_TRUE(g);
            // Left unapplied on purpose, so the cancel has something to discard.
            TypeInto(g->edtGrundbetrag, u"999"_s);
            d.btnCancel->Click();
        });
        // The cancel has saved the applied name: the cached object carries it and is clean, with
        // no change pending.
        EXPECT_EQ(cached(oid)->Name(), u"Geändert"_s);
        EXPECT_EQ(cached(oid)->ObjectState(), posClean);
        EXPECT_EQ(shownNames(list.vlvList), QStringList { u"Geändert"_s });

        // confirmed, but the database refuses: the message, the editor again, then cancel
        Exec(
            u"create trigger TR_PREIS_GESPERRT for PREIS_PREISLISTE before update as begin exception E_GESPERRT; end"_s);
        // The callback runs once per showing. The first time it finds "Geändert", types a new name
        // and confirms; the trigger refuses the update and the editor returns with "Nochmals",
        // which takes the other branch and cancels.
        const int shown = editFocused(list, oid, [&](TfrmPreisManager &d) {
            d.SelectModule(u"Allgemeine Daten"_s);
            auto *allgemein = qobject_cast<TfmPreisAllgemein *>(d.Seite(u"Allgemeine Daten"_s));
            ASSERT_TRUE(allgemein);
            if (allgemein->edtName->EditValue().toString() == u"Geändert"_s) {
                TypeInto(allgemein->edtName, u"Nochmals"_s);
                d.btnOk->Click();
            } else {
                EXPECT_EQ(allgemein->edtName->EditValue().toString(), u"Nochmals"_s); // the input is kept
                d.btnCancel->Click();
            }
        });
        EXPECT_EQ(shown, 2);
        // The refused name must be gone from the cached object too, or the list would show a name
        // the database does not have.
        EXPECT_EQ(cached(oid)->Name(), u"Geändert"_s);
        EXPECT_EQ(cached(oid)->ObjectState(), posClean);
    });
    EXPECT_EQ(column(u"PREIS_PREISLISTE"_s, u"NAME"_s, oid), u"Geändert"_s);
    // The default Currency is zero: the 999 typed before the first cancel was not stored.
    EXPECT_EQ(stored(oid)->GrundbetragPreis().Grundbetrag(), Currency()) << "the page not applied";
    // Just the database error; neither cancel asked a question.
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests()[0].Icon, mtError);
    EXPECT_TRUE(messages.Requests()[0].Text.contains(u"gesperrt"_s))
        << messages.Requests()[0].Text.toStdString();
}

// A new price list applied on another page takes the name of "Allgemeine Daten" along, and
// without a name nothing is applied: what was applied can always be stored. "Abbruch" then
// stores the new list with the applied prices, as the close box does.
TEST_F(PreislisteList, ANewListAppliedThenCancelledIsStoredWithItsName)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openPreislisten([&](TfrmPreislisteList &list) {
        const int shown = withDialog<TfrmPreisManager>([&] { list.actAddItem->Execute(); },
            [&](TfrmPreisManager &d) {
                // The window has to be shown and active for the real mouse clicks and for the
                // native window that is closed further down.
                ShowActive(&d);
                d.SelectModule(u"Allgemeine Daten"_s);
                auto *allgemein = qobject_cast<TfmPreisAllgemein *>(d.Seite(u"Allgemeine Daten"_s));
                ASSERT_TRUE(allgemein);
                TfmPreisGrundbetrag *g = grundbetrag(d);
                ASSERT_TRUE(g);
                TypeInto(g->edtGrundbetrag, u"1190"_s);
                d.ActionList->UpdateActions();
                // The click comes from the base amount page while the missing name belongs to
                // another page, so the check has to look beyond the page shown.
                ClickButton(d.btnTake); // refused: no name
                EXPECT_TRUE(d.isVisible());
                d.SelectModule(u"Allgemeine Daten"_s);
                TypeInto(allgemein->edtName, u"Herbst"_s);
                // Called for its side effect: it leaves the name page, so "Übernehmen" is clicked
                // on a page other than the one just edited.
                grundbetrag(d);
                d.ActionList->UpdateActions();
                ClickButton(d.btnTake);
                d.ActionList->UpdateActions();
                EXPECT_FALSE(d.btnTake->isEnabled());
                TypeInto(g->edtMehrfachAufschlag, u"50"_s); // not applied
                ASSERT_TRUE(d.windowHandle());
                // Goes through the window system's close request and not through the cancel
                // button; both must have the same effect.
                d.windowHandle()->close(); // the close box
                EXPECT_FALSE(d.isVisible());
            });
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(shownNames(list.vlvList), QStringList { u"Herbst"_s });
    });
    // The refusal for the missing name is the only message, so closing with an unapplied amount
    // asks nothing.
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_TRUE(messages.Requests()[0].Text.contains(u"Das Eingabefeld \"Name\" darf nicht leer sein."_s))
        << messages.Requests()[0].Text.toStdString();
    const QString oid = Scalar(u"select OID from PREIS_PREISLISTE where NAME = :P1"_s, u"Herbst"_s);
    ASSERT_FALSE(oid.isEmpty());
    // 1190 was typed before the refused attempt and survived it; the surcharge typed after the
    // successful apply is dropped.
    EXPECT_EQ(stored(oid)->GrundbetragPreis().Grundbetrag(), Euro(1190));
    EXPECT_EQ(stored(oid)->GrundbetragPreis().Mehrfachaufschlag(), Currency());
    EXPECT_EQ(Count(u"PREIS_PREISLISTE"_s), 1);
}

TEST_F(PreislisteList, AFailedSaveOfANewListIsShownAndNothingIsAdded)
{
    // The trigger fires before an insert, so it hits new lists, whereas the test of a failed
    // change uses one for updates.
    Exec(u"create exception E_GESPERRT 'gesperrt'"_s);
    Exec(
        u"create trigger TR_PREIS_GESPERRT for PREIS_PREISLISTE before insert as begin exception E_GESPERRT; end"_s);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openPreislisten([&](TfrmPreislisteList &list) {
        // Tells the two showings apart: round 0 fills in the name and confirms, round 1 finds the
        // kept input and gives up.
        int round = 0;
        const int shown = withDialog<TfrmPreisManager>([&] { list.actAddItem->Execute(); },
            [&](TfrmPreisManager &d) {
                d.SelectModule(u"Allgemeine Daten"_s);
                auto *allgemein = qobject_cast<TfmPreisAllgemein *>(d.Seite(u"Allgemeine Daten"_s));
                ASSERT_TRUE(allgemein);
                if (round++ == 0) {
                    TypeInto(allgemein->edtName, u"Neu"_s);
                    d.btnOk->Click();
                } else {
                    EXPECT_EQ(allgemein->edtName->EditValue().toString(), u"Neu"_s);
                    d.btnCancel->Click();
                }
            });
        EXPECT_EQ(shown, 2);
        // Grid, table and cached list are checked one by one, since a new object could be left
        // behind in any of them.
        EXPECT_EQ(list.vlvList->RowCount(), 0);
    });
    EXPECT_EQ(Count(u"PREIS_PREISLISTE"_s), 0);
    EXPECT_EQ(FDataBase->Cached<TPreislisteList>()->Count(), 0);
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests()[0].Icon, mtError);
}

// An OK refused for the empty name takes no page over: giving up afterwards, in any way, leaves
// the stored list as it was and stores no new one.
TEST_F(PreislisteList, GivingUpAfterARefusedOkStoresNothing)
{
    const QString oid = preisliste(u"Standard"_s);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openPreislisten([&](TfrmPreislisteList &list) {
        // Two starting points times three ways out give six rounds on the same stored list. Each
        // must leave it untouched, or the following rounds would start from wrong data.
        for (const bool neu : { false, true })
            for (const TCancelWay way : { TCancelWay::Mouse, TCancelWay::Escape, TCancelWay::CloseBox }) {
                SCOPED_TRACE(std::string(neu ? "a new list, " : "the list Standard, ") + CancelWayName(way));
                // The recorded messages add up over the rounds, so each round counts from here.
                const qsizetype from = messages.Requests().size();
                const auto giveUpAfterRefusedOk = [&](TfrmPreisManager &d) {
                    ShowActive(&d);
                    d.SelectModule(u"Allgemeine Daten"_s);
                    auto *allgemein = qobject_cast<TfmPreisAllgemein *>(d.Seite(u"Allgemeine Daten"_s));
                    ASSERT_TRUE(allgemein);
                    // Empties the name, which makes the OK below fail for the stored list and for
                    // the new one alike.
                    TypeWithFocus(allgemein->edtName, {});
                    TfmPreisGrundbetrag *g = grundbetrag(d);
                    ASSERT_TRUE(g);
                    // A valid change on a second page. It would be stored if the refused OK had
                    // already taken over the pages that were in order.
                    TypeWithFocus(g->edtGrundbetrag, u"999"_s);
                    ClickButton(d.btnOk);
                    ASSERT_TRUE(d.isVisible());
                    GiveUp(d, d.btnCancel, way);
                };
                if (neu) {
                    withDialog<TfrmPreisManager>([&] { list.actAddItem->Execute(); }, giveUpAfterRefusedOk);
                } else {
                    editFocused(list, oid, giveUpAfterRefusedOk);
                }
                ASSERT_EQ(messages.Requests().size(), from + 1);
                EXPECT_TRUE(messages.Requests().last().Text.contains(
                    u"Das Eingabefeld \"Name\" darf nicht leer sein."_s));
                // The count stays at 1 in the rounds with a new list as well, so no nameless
                // record was inserted.
                EXPECT_EQ(Count(u"PREIS_PREISLISTE"_s), 1);
                EXPECT_EQ(column(u"PREIS_PREISLISTE"_s, u"NAME"_s, oid), u"Standard"_s);
                EXPECT_EQ(stored(oid)->GrundbetragPreis().Grundbetrag(), Currency());
                EXPECT_EQ(cached(oid)->Name(), u"Standard"_s);
                EXPECT_EQ(shownNames(list.vlvList), QStringList { u"Standard"_s });
            }
    });
}

TEST_F(PreislisteList, AListUsedByTrainingsIsKeptAndAnUnusedOneIsDeleted)
{
    const QString benutzt = preisliste(u"Benutzt"_s);
    const QString frei = preisliste(u"Frei"_s);
    // Plain SQL, as just the reference to the price list matters. The keys are "AUSB" and the
    // counter padded to 12 digits, for example AUSB000000000002, 16 characters in all.
    for (int i = 0; i < 3; ++i)
        Exec(u"insert into AUSBILDUNG (OID, PREISLISTE_OID) values (:P1, :P2)"_s,
            { QVariant(u"AUSB%1"_s.arg(i, 12, 10, QChar(u'0'))), QVariant(benutzt) });
    // Says yes where a question offers it, as the delete confirmation does, and OK to plain
    // messages.
    TQuestionAnswers messages(
        [](const MessageRequest &r) { return r.Buttons.contains(mrYes) ? mrYes : mrOk; });
    openPreislisten([&](TfrmPreislisteList &list) {
        // The used list goes first, so the first recorded text is its refusal. That also shows
        // that no delete question comes before it.
        for (const QString &oid : { benutzt, frei }) {
            list.vlvList->SelectByOID(oid, false);
            list.ActionList->UpdateActions();
            list.actDeleteItem->Execute();
        }
        EXPECT_EQ(shownNames(list.vlvList), QStringList { u"Benutzt"_s });
    });
    EXPECT_EQ(Texts(messages).first(),
        u"Die Preisliste kann nicht gelöscht werden!\r\nSie wird von 3 Ausbildung(en) benutzt."_s);
    EXPECT_EQ(Count(u"PREIS_PREISLISTE"_s), 1);
    // The deleted list has left the cache as well as the table.
    EXPECT_EQ(FDataBase->Cached<TPreislisteList>()->Count(), 1);
}

TEST_F(PreislisteList, ExceptionsMayNotShareAClass)
{
    // The list starts with one exception that covers two classes, so a clash can be tested with
    // just part of its set.
    const QString oid = preisliste(u"Standard"_s, true, [](TPreisDaten &d) {
        auto *b = new TAusnahmePreis;
        b->SetKlassen(KlasseB | KlasseBE);
        b->SetGrundbetrag(Euro(400));
        d.GrundbetragPreis().Ausnahmen().Add(b);
    });
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openPreislisten([&](TfrmPreislisteList &list) {
        editFocused(list, oid, [&](TfrmPreisManager &d) {
            TfmPreisGrundbetrag *g = grundbetrag(d);
            ASSERT_TRUE(g);
            TtiVTListView *ausnahmen = g->fmAusnahmen->vlvList;
            EXPECT_EQ(ausnahmen->Model()->CellText(ausnahmen->ObjectAt(0), 0), u"B, BE"_s);
            // The cases share one open page and build on each other: Rows is the number of
            // exceptions after the case, 1 while attempts are refused and 2 once A is added.
            const struct
            {
                const char *Name;
                int Klassen;
                double Betrag;
                int Rows;
            } cases[] = {
                { "B beside B, BE is refused", KlasseB, 300, 1 },
                { "no class is refused in the dialog", 0, 300, 1 },
                { "A beside B, BE is accepted", KlasseA, 900, 2 },
            };
            for (const auto &c : cases) {
                SCOPED_TRACE(c.Name);
                g->fmAusnahmen->UpdateActions();
                withDialog<TfrmPreisAusnahme>([&] { g->fmAusnahmen->actAddListItem->Execute(); },
                    [&](TfrmPreisAusnahme &a) {
                        EXPECT_EQ(a.windowTitle(), u"Ausnahmepreis"_s);
                        tickKlassen(a.ccbKlassen, c.Klassen);
                        // QString::number writes these whole amounts without a decimal sign, so
                        // the editor's comma does not matter.
                        TypeInto(a.edtGrundbetrag, QString::number(c.Betrag));
                        a.btnOk->Click();
                    });
                EXPECT_EQ(ausnahmen->RowCount(), c.Rows);
            }
            // the amount of an exception changes without touching its classes
            ausnahmen->SetFocusedObject(ausnahmen->ObjectAt(0));
            // The edit action works on the focused row, so its state is refreshed after the focus
            // was set on the first exception, the one for B and BE.
            g->fmAusnahmen->UpdateActions();
            withDialog<TfrmPreisAusnahme>([&] { g->fmAusnahmen->actEditListItem->Execute(); },
                [&](TfrmPreisAusnahme &a) {
                    TypeInto(a.edtGrundbetrag, u"450"_s);
                    a.btnOk->Click();
                });
            d.btnOk->Click();
        });
    });
    const QStringList texts = Texts(messages);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], u"Sie können einer Klasse nicht mehrere Ausnahmen zuweisen!"_s);
    EXPECT_TRUE(texts[1].contains(u"Das Eingabefeld \"Klassen\" darf nicht leer sein."_s));
    const auto daten = stored(oid);
    const TAusnahmePreisList &a = daten->GrundbetragPreis().Ausnahmen();
    ASSERT_EQ(a.Count(), 2);
    // Found through BE, although only the amount was edited: the exception has kept its classes.
    EXPECT_EQ(a.FindByKlasse(fskBE)->Grundbetrag(), Euro(450));
    EXPECT_EQ(a.FindByKlasse(fskA)->Grundbetrag(), Euro(900));
}

TEST_F(PreislisteList, TheRepeatRuleClearsTheOtherValue)
{
    // Both values are set but the fixed price is not marked active, so the page must open with the
    // divisor chosen and the fixed amount disabled.
    const QString oid = preisliste(u"Standard"_s, true, [](TPreisDaten &d) {
        d.GrundbetragPreis().SetWiederholungDivisor(2);
        d.GrundbetragPreis().SetWiederholungFestpreis(Euro(150));
    });
    openPreislisten([&](TfrmPreislisteList &list) {
        editFocused(list, oid, [&](TfrmPreisManager &d) {
            TfmPreisGrundbetrag *g = grundbetrag(d);
            ASSERT_TRUE(g);
            EXPECT_TRUE(g->rbWiederholungDivisor->isChecked());
            EXPECT_TRUE(g->edtWiederholungDivisor->isEnabled());
            EXPECT_FALSE(g->edtWiederholungFestbetrag->isEnabled());
            // Switching changes the page's working copy at once, before OK: the divisor falls from
            // 2 to 0 and the fixed price becomes the active rule.
            g->rbWiederholungFestpreis->click();
            EXPECT_EQ(g->Kopie().WiederholungDivisor(), 0.0f);
            EXPECT_TRUE(g->Kopie().WiederholungFestpreisAktiv());
            EXPECT_TRUE(g->edtWiederholungFestbetrag->isEnabled());
            EXPECT_EQ(g->edtWiederholungDivisor->Value(), 0.0);
            // Back again: now the fixed price of 150 is cleared, so it cannot come back with a
            // later switch.
            g->rbWiederholungDivisor->click();
            EXPECT_EQ(g->Kopie().WiederholungFestpreis(), Currency());
            EXPECT_FALSE(g->Kopie().WiederholungFestpreisAktiv());
            g->rbWiederholungFestpreis->click();
            TypeInto(g->edtWiederholungFestbetrag, u"250"_s);
            d.btnOk->Click();
        });
    });
    // The stored data holds one rule only: 250 as a fixed price and a divisor of 0.
    const auto daten = stored(oid);
    EXPECT_TRUE(daten->GrundbetragPreis().WiederholungFestpreisAktiv());
    EXPECT_EQ(daten->GrundbetragPreis().WiederholungDivisor(), 0.0f);
    EXPECT_EQ(daten->GrundbetragPreis().WiederholungFestpreis(), Euro(250));
}

// A negative amount on the page "Preise Grundbetrag" is refused with the field named, as the
// exception dialog refuses it, by "Übernehmen" and by "&Ok" alike; nothing of it is taken
// over, and the corrected value is stored.
TEST_F(PreislisteList, NegativeBaseAmountsAreRefusedWithTheFieldNamed)
{
    // The fixed repeat price is marked active so that its editor is enabled and can be typed into
    // in the third case.
    const QString oid = preisliste(u"Standard"_s, true, [](TPreisDaten &d) {
        d.GrundbetragPreis().SetGrundbetrag(Euro(300));
        d.GrundbetragPreis().SetWiederholungFestpreisAktiv(true);
    });
    // Each case pairs an editor with the getter of the value it edits, both as member pointers, so
    // one loop body serves all three fields. The caption is the name the message must use.
    const struct
    {
        const char *name;
        TcxTICurrencyEdit *TfmPreisGrundbetrag::*editor;
        QString caption;
        Currency (TGrundbetragPreis::*stored)() const;
    } cases[] = {
        { "base fee", &TfmPreisGrundbetrag::edtGrundbetrag, u"Grundbetrag"_s,
            &TGrundbetragPreis::Grundbetrag },
        { "surcharge", &TfmPreisGrundbetrag::edtMehrfachAufschlag, u"bei weiterer Klasse (+)"_s,
            &TGrundbetragPreis::Mehrfachaufschlag },
        { "fixed repeat amount", &TfmPreisGrundbetrag::edtWiederholungFestbetrag, u"Festbetrag"_s,
            &TGrundbetragPreis::WiederholungFestpreis },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so the message counts below start at zero.
        TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
        const QString message = u"Das Eingabefeld \"%1\" muß einen gültigen Wert haben."_s.arg(c.caption);
        openPreislisten([&](TfrmPreislisteList &list) {
            editFocused(list, oid, [&](TfrmPreisManager &d) {
                TfmPreisGrundbetrag *g = grundbetrag(d);
                ASSERT_TRUE(g);
                TcxTICurrencyEdit *edit = g->*c.editor;
                // Any negative amount would do; the sign is the fault, and 350 is accepted further
                // down.
                TypeInto(edit, u"-350"_s);
                LeaveEditor(edit);
                d.ActionList->UpdateActions(); // the idle moment
                ASSERT_TRUE(d.btnTake->isEnabled());
                QTest::mouseClick(d.btnTake, Qt::LeftButton);
                ASSERT_EQ(Texts(messages), QStringList { message });
                EXPECT_EQ(messages.Requests().last().Icon, mtError);
                // Reads the manager's own price list, not the page's copy: the refused amount must
                // not have reached it.
                EXPECT_GE((d.Preisliste()->PreisDaten().GrundbetragPreis().*c.stored)(), Currency())
                    << "nothing taken over";
                // OK is pressed from another page, so g being visible afterwards shows that the
                // manager went back to the faulty field.
                d.SelectModule(u"Allgemeine Daten"_s); // OK shows the page with the faulty field
                QTest::mouseClick(d.btnOk, Qt::LeftButton);
                EXPECT_EQ(Texts(messages), (QStringList { message, message }));
                EXPECT_TRUE(d.isVisible());
                EXPECT_TRUE(g->isVisible());
                TypeInto(edit, u"350"_s);
                LeaveEditor(edit);
                QTest::mouseClick(d.btnOk, Qt::LeftButton);
                EXPECT_FALSE(d.isVisible());
            });
        });
        EXPECT_EQ((stored(oid)->GrundbetragPreis().*c.stored)(), Euro(350));
        // One refusal from each button; the corrected value brings no further message.
        EXPECT_EQ(messages.Requests().size(), 2);
    }
}

// An emptied amount and one with a fraction of a cent are refused by "&Ok" with a message that
// names the field as its label does; nothing of them is taken over.
TEST_F(PreislisteList, AnEmptiedOrFinerBaseAmountIsRefusedNamingTheField)
{
    // As in the test above, the active fixed price makes its editor available for typing.
    const QString oid = preisliste(u"Standard"_s, true, [](TPreisDaten &d) {
        d.GrundbetragPreis().SetGrundbetrag(Euro(300));
        d.GrundbetragPreis().SetWiederholungFestpreisAktiv(true);
    });
    // The texts differ by fault: an emptied field is reported by its label, while 500,005 has
    // three decimals and gets the message about the two allowed.
    const struct
    {
        const char *name;
        TcxTICurrencyEdit *TfmPreisGrundbetrag::*editor;
        QString text, message;
    } cases[] = {
        { "emptied base fee", &TfmPreisGrundbetrag::edtGrundbetrag, QString(),
            u"Das Eingabefeld \"Grundbetrag\" darf nicht leer sein."_s },
        { "emptied surcharge", &TfmPreisGrundbetrag::edtMehrfachAufschlag, QString(),
            u"Das Eingabefeld \"bei weiterer Klasse (+)\" darf nicht leer sein."_s },
        { "emptied fixed repeat amount", &TfmPreisGrundbetrag::edtWiederholungFestbetrag, QString(),
            u"Das Eingabefeld \"Festbetrag\" darf nicht leer sein."_s },
        { "half a cent", &TfmPreisGrundbetrag::edtGrundbetrag, u"500,005"_s,
            u"Der Betrag darf höchstens 2 Nachkommastellen haben."_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
        openPreislisten([&](TfrmPreislisteList &list) {
            editFocused(list, oid, [&](TfrmPreisManager &d) {
                TfmPreisGrundbetrag *g = grundbetrag(d);
                ASSERT_TRUE(g);
                TcxTICurrencyEdit *edit = g->*c.editor;
                TypeInto(edit, c.text);
                LeaveEditor(edit);
                // The check belongs to OK. A message on leaving the field would interrupt the user
                // and add to the count of one expected below.
                EXPECT_EQ(Texts(messages), QStringList()) << "typing and leaving tell nothing yet";
                QTest::mouseClick(d.btnOk, Qt::LeftButton);
                EXPECT_EQ(Texts(messages), QStringList { c.message });
                EXPECT_TRUE(d.isVisible());
                TypeInto(edit, u"350"_s);
                LeaveEditor(edit);
                QTest::mouseClick(d.btnOk, Qt::LeftButton);
                EXPECT_FALSE(d.isVisible());
            });
        });
        EXPECT_EQ(messages.Requests().size(), 1);
    }
    // The base fee was corrected in the first case and again in the last one, so it ends at 350
    // and not at the initial 300.
    EXPECT_EQ(stored(oid)->GrundbetragPreis().Grundbetrag(), Euro(350));
}

TEST_F(PreislisteList, LessonPricesAreCopiedForTheChosenClassesOnly)
{
    // Each row gets its own amount, 40 for the first, 41 for the second and so on, so a price
    // copied from the wrong row would be noticed. The exam price is set to show that it stays
    // behind.
    const QString quelle = preisliste(u"Quelle"_s, true, [](TPreisDaten &d) {
        for (int i = 0; i < d.FahrstundePreise().Count(); ++i) {
            d.FahrstundePreise().Items(i)->SetUebungsfahrt(Euro(40 + i));
            d.FahrstundePreise().Items(i)->SetUebungsfahrtMwStSatz(19);
        }
        d.PruefungPreise().FindByKlasse(fskB)->SetPraxispruefung(Euro(120));
    });
    // BE already has a price here and is not among the chosen classes, so its 11 euros must
    // survive the copy.
    const QString ziel = preisliste(u"Ziel"_s, true,
        [](TPreisDaten &d) { d.FahrstundePreise().FindByKlasse(fskBE)->SetUebungsfahrt(Euro(11)); });
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openPreislisten([&](TfrmPreislisteList &list) {
        editFocused(list, ziel, [&](TfrmPreisManager &d) {
            d.SelectModule(u"Preise Fahrstunde"_s);
            auto *seite = qobject_cast<TfmPreisKlassenSeite *>(d.Seite(u"Preise Fahrstunde"_s));
            ASSERT_TRUE(seite);
            // The rows are fixed, one per class, so they can be edited but neither added nor
            // deleted.
            EXPECT_FALSE(seite->fmPreisList->actAddListItem->isVisible());
            EXPECT_FALSE(seite->fmPreisList->actDeleteListItem->isVisible());
            // the list itself is refused
            withDialog<TfrmPreisuebernahmeEx>([&] { seite->btnPreisuebernahme->Click(); },
                [&](TfrmPreisuebernahmeEx &u) {
                    pick(u.lcbPreisliste, u"Ziel"_s);
                    u.btnOk->Click();
                });
            withDialog<TfrmPreisuebernahmeEx>([&] { seite->btnPreisuebernahme->Click(); },
                [&](TfrmPreisuebernahmeEx &u) {
                    EXPECT_EQ(u.windowTitle(), u"Preisübernahme"_s);
                    // All classes are chosen by default, and the class box stays disabled until
                    // the user switches to a selection.
                    EXPECT_TRUE(u.rbAlleKlassen->isChecked());
                    EXPECT_FALSE(u.ccbKlassen->isEnabled());
                    pick(u.lcbPreisliste, u"Quelle"_s);
                    u.rbKlassenauswahl->click();
                    EXPECT_TRUE(u.ccbKlassen->isEnabled());
                    tickKlassen(u.ccbKlassen, KlasseA | KlasseB);
                    u.btnOk->Click();
                });
            d.btnOk->Click();
        });
    });
    EXPECT_EQ(Texts(messages),
        QStringList { u"Sie können die Daten des aktiven Objekts nicht auf sich selbst kopieren!"_s });
    const auto q = stored(quelle);
    const auto z = stored(ziel);
    // A and B must equal the source with its 19 % rate, BE keeps its 11 euros, and the remaining
    // classes stay at zero.
    for (int i = 0; i < z->FahrstundePreise().Count(); ++i) {
        const TFahrstundePreis *row = z->FahrstundePreise().Items(i);
        SCOPED_TRACE(row->Klasse());
        if (row->Klasse() == fskA || row->Klasse() == fskB) {
            EXPECT_EQ(row->Uebungsfahrt(), q->FahrstundePreise().FindByKlasse(row->Klasse())->Uebungsfahrt());
            EXPECT_EQ(row->UebungsfahrtMwStSatz(), 19.0f);
        } else
            EXPECT_EQ(row->Uebungsfahrt(), row->Klasse() == fskBE ? Euro(11) : Currency());
    }
    EXPECT_EQ(z->PruefungPreise().FindByKlasse(fskB)->Praxispruefung(), Currency()); // another page
}

// The base amounts copied from another list with the mouse replace the page's amounts, the
// repeat rule and the exceptions; they reach the list only with "&Ok": "Abbruch" after the
// copy stores nothing, and a copy dialog left with "Abbruch" copies nothing.
TEST_F(PreislisteList, BaseAmountsAreCopiedFromAnotherListAndStoredOnOk)
{
    // Source and target differ in each part of the page (amount, surcharge, repeat rule, VAT rate
    // and exceptions), so any part left out of the copy shows up in the comparison at the end.
    const QString quelle = preisliste(u"Quelle"_s, true, [](TPreisDaten &d) {
        TGrundbetragPreis &g = d.GrundbetragPreis();
        g.SetGrundbetrag(Euro(500));
        g.SetMehrfachaufschlag(Euro(100));
        g.SetWiederholungFestpreisAktiv(true);
        g.SetWiederholungFestpreis(Euro(250));
        g.SetMwStSatz(7);
        auto *be = new TAusnahmePreis;
        be->SetKlassen(KlasseBE);
        be->SetGrundbetrag(Euro(600));
        g.Ausnahmen().Add(be);
    });
    const QString ziel = preisliste(u"Ziel"_s, true, [](TPreisDaten &d) {
        TGrundbetragPreis &g = d.GrundbetragPreis();
        g.SetGrundbetrag(Euro(300));
        g.SetWiederholungDivisor(2);
        g.SetMwStSatz(19);
        auto *a = new TAusnahmePreis;
        a->SetKlassen(KlasseA);
        a->SetGrundbetrag(Euro(200));
        g.Ausnahmen().Add(a);
    });
    // The encoded text is kept as it is, so the check after the cancel covers every stored price
    // at once.
    const QString vorher = column(u"PREIS_PREISLISTE"_s, u"PREISDATEN"_s, ziel);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    // Opens the copy dialog from the page, chooses the source list and leaves by OK or cancel. The
    // source is chosen in both cases, so a cancel has a choice to ignore.
    const auto kopieren = [&](TfmPreisGrundbetrag *g, bool bestaetigt) {
        const int shown = withDialog<TfrmPreisuebernahme>([&] { ClickButton(g->btnPreisuebernahme); },
            [&](TfrmPreisuebernahme &u) {
                ShowActive(&u);
                EXPECT_EQ(u.windowTitle(), u"Preisübernahme"_s);
                ChooseLookup(u.lcbPreisliste, u"Quelle"_s);
                ClickButton(bestaetigt ? u.btnOk : u.btnCancel);
            });
        EXPECT_EQ(shown, 1);
    };
    // The cancel round has to come first: it needs the target unchanged, and the OK round
    // overwrites it.
    for (const bool ok : { false, true }) {
        SCOPED_TRACE(ok ? "OK" : "Abbruch");
        openPreislisten([&](TfrmPreislisteList &list) {
            editFocused(list, ziel, [&](TfrmPreisManager &d) {
                ShowActive(&d);
                TfmPreisGrundbetrag *g = grundbetrag(d);
                ASSERT_TRUE(g);
                kopieren(g, false); // the copy dialog cancelled: nothing copied
                EXPECT_EQ(g->edtGrundbetrag->Value(), Euro(300));
                kopieren(g, true);
                // The editors show the copied values at once, although nothing is stored yet.
                EXPECT_EQ(g->edtGrundbetrag->Value(), Euro(500));
                EXPECT_EQ(g->edtMehrfachAufschlag->Value(), Euro(100));
                EXPECT_TRUE(g->rbWiederholungFestpreis->isChecked());
                EXPECT_TRUE(g->edtWiederholungFestbetrag->isEnabled());
                EXPECT_FALSE(g->edtWiederholungDivisor->isEnabled());
                TtiVTListView *ausnahmen = g->fmAusnahmen->vlvList;
                // The target's exception for A is replaced, not joined: one row is left, and it is
                // the source's BE.
                ASSERT_EQ(ausnahmen->RowCount(), 1);
                EXPECT_EQ(ausnahmen->Model()->CellText(ausnahmen->ObjectAt(0), 0), u"BE"_s);
                ClickButton(ok ? d.btnOk : d.btnCancel);
            });
        });
        if (!ok) {
            EXPECT_EQ(column(u"PREIS_PREISLISTE"_s, u"PREISDATEN"_s, ziel), vorher);
        }
    }
    EXPECT_EQ(Texts(messages), QStringList());
    const auto q = stored(quelle);
    const auto z = stored(ziel);
    // Compares the whole page in its encoded form, including the VAT rate that no editor check
    // above looked at.
    EXPECT_EQ(z->GrundbetragPreis().GetAsEncodedString(), q->GrundbetragPreis().GetAsEncodedString());
    // The target's lesson prices were not set by the test, so they must still equal those of a
    // fresh TPreisDaten.
    EXPECT_EQ(
        z->FahrstundePreise().GetAsEncodedString(), TPreisDaten().FahrstundePreise().GetAsEncodedString())
        << "another page";
}

TEST_F(PreislisteList, ARowOfExamPricesIsEditedWithItsVatRates)
{
    const QString oid = preisliste(u"Standard"_s);
    openPreislisten([&](TfrmPreislisteList &list) {
        editFocused(list, oid, [&](TfrmPreisManager &d) {
            d.SelectModule(u"Preise Prüfung"_s);
            auto *seite = qobject_cast<TfmPreisKlassenSeite *>(d.Seite(u"Preise Prüfung"_s));
            ASSERT_TRUE(seite);
            TtiVTListView *rows = seite->fmPreisList->vlvList;
            // The row is searched by its class text, so the test does not depend on the order of
            // the classes.
            const TPerObjAbs *b = nullptr;
            for (int r = 0; r < rows->RowCount(); ++r)
                if (rows->Model()->CellText(rows->ObjectAt(r), 0) == u"B"_s)
                    b = rows->ObjectAt(r);
            ASSERT_TRUE(b);
            // Focus first, then refresh: the edit action opens the dialog for the focused row.
            rows->SetFocusedObject(b);
            seite->fmPreisList->UpdateActions();
            withDialog<TfrmPreisePruefung>([&] { seite->fmPreisList->actEditListItem->Execute(); },
                [&](TfrmPreisePruefung &p) {
                    EXPECT_EQ(p.windowTitle(), u"Preise Prüfung"_s);
                    EXPECT_EQ(p.lblKlasse->FullText(), u"B"_s);
                    TypeInto(p.Preise[1], u"117,5"_s);
                    Choose(p.MwStSaetze[1], p.MwStSaetze[1]->Combo()->findText(u"7"_s));
                    EXPECT_TRUE(LayoutProblems(&p).isEmpty()) << LayoutProblems(&p).join(u'\n').toStdString();
                    SaveShot(&p, u"PreisePruefung"_s);
                    p.btnOk->Click();
                });
            // The grid shows the new price before the manager is confirmed, always with two
            // decimals: 117,5 becomes 117,50.
            EXPECT_EQ(rows->Model()->CellText(b, 2), u"117,50"_s);
            d.btnOk->Click();
        });
    });
    const TPruefungPreis *b = stored(oid)->PruefungPreise().FindByKlasse(fskB);
    EXPECT_EQ(b->Praxispruefung(), Euro(117.5));
    EXPECT_EQ(b->PraxispruefungMwStSatz(), 7.0f);
}

// "Übernehmen" offers itself as soon as a class's lesson prices were changed, without a
// further edit; taken over, it is off again until the next change.
TEST_F(PreislisteList, ApplyIsOfferedAfterTheFirstChangeOfALessonPrice)
{
    const QString oid = preisliste(u"Standard"_s);
    openPreislisten([&](TfrmPreislisteList &list) {
        editFocused(list, oid, [&](TfrmPreisManager &d) {
            // The windows are made active because this test works with real mouse events
            // throughout.
            MakeActive(&d);
            d.SelectModule(u"Preise Fahrstunde"_s);
            auto *seite = qobject_cast<TfmPreisKlassenSeite *>(d.Seite(u"Preise Fahrstunde"_s));
            ASSERT_TRUE(seite);
            // The event loop brings the button up to date here; the test does not refresh the
            // actions itself, since that would hide a missing update.
            QCoreApplication::processEvents();
            EXPECT_FALSE(d.btnTake->isEnabled());
            TtiVTListView *rows = seite->fmPreisList->vlvList;
            int b = -1;
            for (int r = 0; r < rows->RowCount(); ++r)
                if (rows->Model()->CellText(rows->ObjectAt(r), 0) == u"B"_s)
                    b = r;
            ASSERT_GE(b, 0);
            // The rectangle is in viewport coordinates, so the clicks below go to the viewport and
            // not to the tree.
            const QRect cell = rows->Tree()->visualRect(rows->Model()->index(b, 0));
            withDialog<TfrmPreiseFahrstunde>(
                [&] {
                    // A click and then a double click on the same cell, the way a user opens a row
                    // for editing.
                    QTest::mouseClick(rows->Tree()->viewport(), Qt::LeftButton, {}, cell.center());
                    QTest::mouseDClick(rows->Tree()->viewport(), Qt::LeftButton, {}, cell.center());
                },
                [&](TfrmPreiseFahrstunde &p) {
                    MakeActive(&p);
                    TypeInto(p.Preise[0], u"52,5"_s);
                    QTest::mouseClick(p.btnOk, Qt::LeftButton);
                });
            EXPECT_EQ(rows->Model()->CellText(rows->ObjectAt(b), 1), u"52,50"_s);
            // Waits with a running event loop, so the button has to come on by itself and without
            // a further edit.
            EXPECT_TRUE(QTest::qWaitFor([&] { return d.btnTake->isEnabled(); }))
                << "not offered after the change";
            QTest::mouseClick(d.btnTake, Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !d.btnTake->isEnabled(); }));
            d.btnOk->Click();
        });
    });
    EXPECT_EQ(stored(oid)->FahrstundePreise().FindByKlasse(fskB)->Uebungsfahrt(), Euro(52.5));
}

TEST_F(PreislisteList, AReadOnlyUserSeesEveryPageAndChangesNothing)
{
    const QString oid = preisliste(u"Standard"_s);
    // The price management right is lowered to reading, then the user logs in again, as rights are
    // taken from the login. This has to happen before the list is opened.
    TRechte rechte;
    rechte.RechteExtras()->SetPreisverwaltung(arRead);
    BenutzerManager().Logout();
    LoginWithRights(rechte);
    openPreislisten([&](TfrmPreislisteList &list) {
        EXPECT_FALSE(list.actAddItem->isVisible());
        EXPECT_FALSE(list.actDeleteItem->isVisible());
        list.vlvList->SelectByOID(oid, false);
        list.ActionList->UpdateActions();
        // A reader gets the view action in place of the edit action; it opens the same manager
        // form.
        const int shown = withDialog<TfrmPreisManager>([&] { list.actViewItem->Execute(); },
            [&](TfrmPreisManager &d) {
                EXPECT_FALSE(d.btnOk->isVisible());
                EXPECT_FALSE(d.btnTake->isVisible());
                // Three of the four pages are opened here; the base amount page follows through
                // grundbetrag() and is looked at more closely.
                for (const QString &page :
                    { u"Allgemeine Daten"_s, u"Preise Fahrstunde"_s, u"Preise Prüfung"_s }) {
                    d.SelectModule(page);
                    EXPECT_TRUE(d.Seite(page)) << page.toStdString();
                }
                EXPECT_TRUE(
                    qobject_cast<TfmPreisAllgemein *>(d.Seite(u"Allgemeine Daten"_s))->edtName->ReadOnly());
                TfmPreisGrundbetrag *g = grundbetrag(d);
                ASSERT_TRUE(g);
                // Everything that could change a value is locked one by one: copying prices,
                // switching the repeat rule and editing the exceptions.
                EXPECT_FALSE(g->btnPreisuebernahme->isEnabled());
                EXPECT_FALSE(g->rbWiederholungFestpreis->isEnabled());
                EXPECT_FALSE(g->fmAusnahmen->vlvList->IsEditable());
            });
        EXPECT_EQ(shown, 1);
    });
}

TEST_F(PreislisteList, OnlyTheTickedPartsPrint)
{
    InstallStandardBerichte();
    // 777 and 85,25 are marker amounts: one belongs to the base amounts and one to the exam
    // prices, so their presence in the printed text tells which part was printed.
    const QString oid = preisliste(u"Standard"_s, true, [](TPreisDaten &d) {
        d.GrundbetragPreis().SetGrundbetrag(Euro(777));
        d.PruefungPreise().FindByKlasse(fskB)->SetTheoriepruefung(Euro(85.25));
    });
    openPreislisten([&](TfrmPreislisteList &list) {
        editFocused(list, oid, [&](TfrmPreisManager &d) {
            withDialog<TfrmDruckPreisliste>([&] { d.btnDruckauswahl->Click(); },
                [&](TfrmDruckPreisliste &druck) {
                    EXPECT_EQ(druck.windowTitle(), u"Preisliste drucken"_s);
                    ASSERT_EQ(druck.clbPreisauswahl->count(), 3);
                    // The first two parts are unticked, which leaves the exam prices as the only
                    // part to print.
                    druck.clbPreisauswahl->item(0)->setCheckState(Qt::Unchecked);
                    druck.clbPreisauswahl->item(1)->setCheckState(Qt::Unchecked);
                    druck.btnPreview->Click();
                });
        });
    });
    ASSERT_EQ(FServices->Shown.size(), 1);
    // The title with the list's name still prints, whichever parts are ticked off.
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(text.contains(u"Preisliste Standard"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"85,25"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"777"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"Fahrstunden"_s)) << text.toStdString();
}
