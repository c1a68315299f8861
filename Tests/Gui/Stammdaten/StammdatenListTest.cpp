// The master-data lists and their dialogs as a user reaches them through the "Stammdaten"
// and "Extras" menus, on a real database.
#include "StammdatenTestSupport.h"

#include "Core/u_Options.h"
#include "DataModules/dm_Report.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Stammdaten/frm_Ausbildungsart.h"
#include "Gui/Stammdaten/frm_AusbildungsartList.h"
#include "Gui/Stammdaten/frm_Fahrlehrer.h"
#include "Gui/Stammdaten/frm_FahrlehrerList.h"
#include "Gui/Stammdaten/frm_Fahrpruefer.h"
#include "Gui/Stammdaten/frm_FahrprueferList.h"
#include "Gui/Stammdaten/frm_Fahrschule.h"
#include "Gui/Stammdaten/frm_FahrschuleList.h"
#include "Gui/Stammdaten/frm_Fahrzeug.h"
#include "Gui/Stammdaten/frm_FahrzeugList.h"
#include "Gui/Stammdaten/frm_Mandant.h"
#include "Gui/Stammdaten/frm_MandantList.h"
#include "Gui/Stammdaten/u_StammdatenList.h"
#include "Gui/Verwaltung/frm_LkpPostleitzahl.h"
#include "LayoutCheck.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrprueferBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_LkpPostleitzahlBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_MandantBOM.h"
#include "Platform/Persistence/Visitor.h"
#include "Platform/Rtl/IniFile.h"
#include "QuestionDefaults.h"

#include <QMenu>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Runs the master-data lists and their dialogs end to end. A test stores its records first, opens
// a list through its menu item and triggers the list's actions, while withDialog hands each dialog
// that appears to a lambda playing the user. Messages are answered by a presenter that lives as
// long as its scope and records what it was asked. Results are then read back by SQL, from the
// list's rows, from the options or from the text of the printed PDF, so a check covers both what
// is shown and what is stored.
constexpr int KlasseB = 5;

// Adds two helpers to the shared fixture: one stores a valid instructor, the other finds a licence
// class in a check box list.
class StammdatenLists : public StammdatenFixture
{
protected:
    // Stores an instructor with just the fields a valid one needs and returns the OID, which tests
    // use to select the row or change it by SQL.
    QString fahrlehrer(const QString &nachname, bool aktiv = true)
    {
        return store<TFahrlehrer>([&](TFahrlehrer &f) {
            f.SetNachname(nachname);
            f.SetAktiv(aktiv);
            // KLASSEN is a bit mask with one bit per class number: 1 << 5 is 32, the value the raw
            // inserts for FAHRLEHRER write as well.
            f.SetKlassen(1 << KlasseB);
        });
    }
    // Finds the position of a class by the tag of its item, since the position in the box need not
    // equal the class number. Returns -1 if the box does not offer the class; callers pass the
    // result on without testing it.
    static int itemOf(const TcxCheckComboBox *combo, int klasse)
    {
        for (int i = 0; i < combo->ItemCount(); ++i)
            if (combo->ItemTag(i).toInt() == klasse)
                return i;
        return -1;
    }
};

} // namespace

TEST_F(StammdatenLists, InstructorIsAddedOnlyWithNameAndClassesAndCancelStoresNothing)
{
    // Stored before the dialog opens, so that typing 97070 further down finds a known postcode.
    store<TLkpPostleitzahl>([](TLkpPostleitzahl &p) {
        p.SetPLZ(u"97070"_s);
        p.SetOrt(u"Würzburg"_s);
    });
    openList<TfrmFahrlehrerList>(u"btnStammdaten_Fahrlehrer"_s, [&](TfrmFahrlehrerList &list) {
        EXPECT_EQ(list.windowTitle(), u" Übersicht Fahrlehrer"_s);
        auto add = [&] { list.actAddItem->Execute(); };
        withDialog<TfrmFahrlehrer>(add, [&](TfrmFahrlehrer &d) {
            TypeInto(d.edtNachname, u"Abbruch"_s);
            d.btnCancel->Click();
        });
        // The name typed before the cancel must have reached neither the table nor the list.
        EXPECT_EQ(Count(u"FAHRLEHRER"_s), 0);
        EXPECT_EQ(list.vlvList->RowCount(), 0);

        TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
        // The count returned is how often the dialog came up. Failed field checks keep the same
        // dialog open, so one run of the lambda covers the refused OK, the corrections and the
        // second OK.
        const int shown = withDialog<TfrmFahrlehrer>(add, [&](TfrmFahrlehrer &d) {
            EXPECT_TRUE(LayoutProblems(&d).isEmpty()) << LayoutProblems(&d).join(u"\n"_s).toStdString();
            SaveShot(&d, u"Fahrlehrer"_s);
            d.btnOk->Click();
            // Both empty fields are reported together in a single message, not one after the
            // other.
            ASSERT_EQ(Texts(messages).size(), 1);
            const QString text = Texts(messages).first();
            EXPECT_TRUE(text.contains(u"Bei der Überprüfung der Eingabefelder sind Fehler aufgetreten:"_s));
            EXPECT_TRUE(text.contains(u"Das Eingabefeld \"Nachname\" darf nicht leer sein."_s));
            EXPECT_TRUE(text.contains(u"Das Eingabefeld \"Klassen\" darf nicht leer sein."_s));
            EXPECT_TRUE(d.isVisible()); // stays open with the input
            TypeInto(d.edtNachname, u"Müller-Lüdenscheidt"_s);
            TypeInto(d.edtSpitzname, QString(20, u'S'));
            TypeInto(d.edtPLZ, u"97070"_s);
            EXPECT_EQ(d.edtOrt->Text(), u"Würzburg"_s); // the known postcode brings its place
            // The class is ticked by its item position, while the stored value further down is the
            // mask 32.
            d.ccbKlassen->SetItemChecked(itemOf(d.ccbKlassen, KlasseB), true);
            d.btnOk->Click();
        });
        EXPECT_EQ(shown, 1);
        ASSERT_EQ(Count(u"FAHRLEHRER"_s), 1);
        const QString oid = Scalar(u"select OID from FAHRLEHRER"_s);
        EXPECT_EQ(column(u"FAHRLEHRER"_s, u"NACHNAME"_s, oid), u"Müller-Lüdenscheidt"_s);
        EXPECT_EQ(column(u"FAHRLEHRER"_s, u"KLASSEN"_s, oid), QString::number(1 << KlasseB));
        // The dialog was given no index number. The first instructor in an empty table gets 1.
        EXPECT_EQ(column(u"FAHRLEHRER"_s, u"IDXNUMMER"_s, oid), u"1"_s);
        EXPECT_EQ(column(u"FAHRLEHRER"_s, u"ORT"_s, oid), u"Würzburg"_s);
        EXPECT_EQ(list.vlvList->RowCount(), 1);
    });
}

// The instructor's postcode and place boxes list both halves of the postcode list, narrow
// to the other half while it is given, and take a new postcode through "Eintrag Postleitzahl".
TEST_F(StammdatenLists, InstructorPostcodeBoxesOfferThePostcodeListAndTakeNewEntries)
{
    // Two postcodes share Würzburg and one belongs elsewhere. This way the place lists have to
    // drop a duplicate, and narrowing by place has one entry to remove and two to keep.
    for (const auto &[plz, ort] : { std::pair { u"97070"_s, u"Würzburg"_s },
             std::pair { u"97072"_s, u"Würzburg"_s }, std::pair { u"97236"_s, u"Randersacker"_s } })
        store<TLkpPostleitzahl>([&](TLkpPostleitzahl &p) {
            p.SetPLZ(plz);
            p.SetOrt(ort);
        });
    // Gets one "postcode|place" entry each time the postcode dialog opens, so it shows both how
    // often that happened and what was filled in.
    QStringList prefilled;
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    openList<TfrmFahrlehrerList>(u"btnStammdaten_Fahrlehrer"_s, [&](TfrmFahrlehrerList &list) {
        withDialog<TfrmFahrlehrer>([&] { list.actAddItem->Execute(); },
            [&](TfrmFahrlehrer &d) {
                // Answers the postcode dialog that opens on top of the instructor dialog. It has
                // to be in place before the focus moves, because leaving a box with an unknown
                // postcode is what opens that dialog.
                ScopedModalPresenter eintrag([&](QDialog &dialog) {
                    auto *e = qobject_cast<TfrmLkpPostleitzahl *>(&dialog);
                    ASSERT_TRUE(e) << dialog.metaObject()->className();
                    // Read before anything is typed, so it holds what the instructor dialog handed
                    // over.
                    prefilled << e->edtPLZ->Text() + u'|' + e->edtOrt->Text();
                    TypeInto(e->edtOrt, u"Ochsenfurt"_s);
                    e->btnOk->Click();
                });
                // The boxes react to being entered and left, and Qt moves the keyboard focus only
                // within an active window.
                ShowActive(&d);
                // Joins the titles of the first two columns of the drop-down. Each box leads with
                // its own half of the postcode list and shows the other half beside it.
                const auto header = [](TcxComboBox *box) {
                    const QAbstractItemModel *m = box->Combo()->model();
                    return m->headerData(0, Qt::Horizontal).toString() + u'|'
                        + m->headerData(1, Qt::Horizontal).toString();
                };
                EXPECT_EQ(header(d.edtPLZ), u"PLZ|Ort"_s);
                EXPECT_EQ(header(d.edtOrt), u"Ort|PLZ"_s);
                EXPECT_EQ(d.edtPLZ->Items(), (QStringList { u"97070"_s, u"97072"_s, u"97236"_s }));
                // Three stored records give two places: Würzburg is listed once and the names are
                // sorted.
                EXPECT_EQ(d.edtGeburtsort->Items(), (QStringList { u"Randersacker"_s, u"Würzburg"_s }));
                TypeInto(d.edtOrt, u"Würzburg"_s);
                QTest::mouseClick(KeyTarget(d.edtPLZ), Qt::LeftButton); // entering narrows to the place
                // 97236 is gone because it belongs to Randersacker.
                EXPECT_EQ(d.edtPLZ->Items(), (QStringList { u"97070"_s, u"97072"_s }));
                QTest::mouseClick(KeyTarget(d.edtNachname), Qt::LeftButton);
                // Leaving the box lifts the narrowing, so all three postcodes are back.
                EXPECT_EQ(d.edtPLZ->Items().size(), 3);
                // Entering and leaving the boxes with known or empty values has not opened the
                // postcode dialog so far.
                EXPECT_TRUE(prefilled.isEmpty());

                // a new postcode while the place is empty: the entry's place fills the place
                QTest::mouseClick(KeyTarget(d.edtOrt), Qt::LeftButton);
                // Without this the place would still be Würzburg, and the postcode dialog would
                // not start with an empty place.
                TypeInto(d.edtOrt, QString());
                QTest::mouseClick(KeyTarget(d.edtPLZ), Qt::LeftButton);
                TypeInto(d.edtPLZ, u"97199"_s);
                // Moving on to another field makes the box check its text. 97199 is not in the
                // list, so the postcode dialog opens.
                QTest::mouseClick(KeyTarget(d.edtNachname), Qt::LeftButton);
                // Lets pending events run first, so that work put off by the focus change is done
                // before the checks.
                QCoreApplication::processEvents();
                // Exactly one opening, with the typed postcode and no place. "Ochsenfurt" was
                // typed after this was recorded.
                EXPECT_EQ(prefilled, QStringList { u"97199|"_s });
                EXPECT_EQ(d.edtOrt->Text(), u"Ochsenfurt"_s);
                // The box offers the new postcode at once, without the instructor dialog being
                // opened again.
                EXPECT_TRUE(d.edtPLZ->Items().contains(u"97199"_s));

                TypeInto(d.edtNachname, u"Weiß"_s);
                d.ccbKlassen->SetItemChecked(itemOf(d.ccbKlassen, KlasseB), true);
                d.btnOk->Click();
            });
    });
    // The instructor carries both halves, and the next line shows that the entry also reached the
    // postcode table.
    EXPECT_EQ(Scalar(u"select PLZ || ' ' || ORT from FAHRLEHRER"_s), u"97199 Ochsenfurt"_s);
    EXPECT_EQ(Scalar(u"select ORT from LKP_POSTLEITZAHL where PLZ = '97199'"_s), u"Ochsenfurt"_s);
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u'|').toStdString();
}

TEST_F(StammdatenLists, InstructorSetInactiveLeavesTheListUntilAllAreShown)
{
    fahrlehrer(u"Becker"_s);
    const QString mueller = fahrlehrer(u"Müller"_s);
    // Inactive from the start, unlike Müller, who becomes inactive through the dialog. The list
    // has to hide both.
    fahrlehrer(u"Alt"_s, false);
    openList<TfrmFahrlehrerList>(u"btnStammdaten_Fahrlehrer"_s, [&](TfrmFahrlehrerList &list) {
        EXPECT_EQ(shownNames(list.vlvList), (QStringList { u"Becker"_s, u"Müller"_s }));
        // The edit action works on the focused row, so the row is chosen by OID and not by its
        // position.
        list.vlvList->SelectByOID(mueller, false);
        withDialog<TfrmFahrlehrer>([&] { list.actEditItem->Execute(); },
            [&](TfrmFahrlehrer &d) {
                Toggle(d.chkAktiv);
                d.btnOk->Click();
            });
        EXPECT_EQ(column(u"FAHRLEHRER"_s, u"AKTIV"_s, mueller), u"F"_s);
        // The open list drops the row as soon as the dialog is saved.
        EXPECT_EQ(shownNames(list.vlvList), (QStringList { u"Becker"_s }));
        Toggle(list.chkNoActiveItems);
        // With the box toggled the inactive ones join in, sorted by name among the active one: Alt
        // was stored last and comes first.
        EXPECT_EQ(shownNames(list.vlvList), (QStringList { u"Alt"_s, u"Becker"_s, u"Müller"_s }));
    });
}

TEST_F(StammdatenLists, GuardedDeletionsAreRefusedWithTheirMessage)
{
    const QString genutzt = store<TAusbildungsart>([](TAusbildungsart &a) { a.SetName(u"Normal"_s); });
    const QString frei = store<TAusbildungsart>([](TAusbildungsart &a) { a.SetName(u"B17"_s); });
    store<TAusbildung>([&](TAusbildung &a) { a.SetAusbildungsartOID(genutzt); });
    // Says yes to whatever is asked. A record that survives was therefore kept by the check on its
    // uses and not by the answer.
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    openList<TfrmAusbildungsartList>(u"btnExtras_AusbildungsartList"_s, [&](TfrmAusbildungsartList &list) {
        // This list offers no printing, so its action is hidden.
        EXPECT_FALSE(list.actPrintPreview->isVisible());
        list.vlvList->SelectByOID(genutzt, false);
        list.actDeleteItem->Execute();
        // The refusal is the only message: no question comes before it, since there is nothing to
        // decide.
        EXPECT_EQ(Texts(messages),
            (QStringList {
                u"Die Ausbildungsart kann nicht gelöscht werden!\r\nEs gibt 1 Ausbildungen mit dieser "
                u"Ausbildungsart."_s }));
        EXPECT_EQ(Count(u"AUSBILDUNGSART"_s), 2);
        // The same list and the same answer, but no training names this kind. Now the question
        // appears and the delete goes through.
        list.vlvList->SelectByOID(frei, false);
        list.actDeleteItem->Execute();
        EXPECT_EQ(Texts(messages).last(), u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?"_s);
        EXPECT_EQ(shownNames(list.vlvList), (QStringList { u"Normal"_s }));
    });
    EXPECT_EQ(Count(u"AUSBILDUNGSART"_s), 1);
    EXPECT_EQ(Scalar(u"select NAME from AUSBILDUNGSART"_s), u"Normal"_s);
}

// Master data that records still name stays, and the message says what names it; once the
// records are gone, the same delete goes through after the question.
TEST_F(StammdatenLists, MasterDataNamedByRecordsIsNotDeleted)
{
    // Each case pairs a master row with one record naming it and the exact refusal. The topic of a
    // theory lesson occurs twice, because lessons and the planning are counted separately and
    // worded differently.
    const struct
    {
        const char *Name;
        const char16_t *MenuItem;
        const char16_t *Table;
        const char16_t *Insert; // the master row, :P1 its OID
        // The naming column differs by kind: the planning has its own columns for vehicle and
        // instructor, while a topic stands in QUELLLINK_OID with ITEMTYP 'U'.
        const char16_t *Naming; // a row that names it, :P1 its OID
        const char16_t *Message;
    } cases[] = {
        { "examiner on an exam", u"btnStammdaten_Fahrpruefer", u"FAHRPRUEFER",
            u"insert into FAHRPRUEFER (OID, NACHNAME) values (:P1, 'Weber')",
            u"insert into PRUEFUNGSTERMIN (OID, FAHRPRUEFER_OID) values ('NM00000000000001', :P1)",
            u"Der Fahrprüfer kann nicht gelöscht werden!\r\n"
            u"In den Prüfungsterminen gibt es 1 Einträge für diesen Fahrprüfer." },
        { "vehicle in the planning", u"btnStammdaten_Fahrzeuge", u"FAHRZEUG",
            u"insert into FAHRZEUG (OID, BEZEICHNUNG) values (:P1, 'VW Golf')",
            u"insert into PLANUNG (OID, FAHRZEUG_OID, ITEMTYP) values ('NM00000000000001', :P1, 'F')",
            u"Das Fahrzeug kann nicht gelöscht werden!\r\nIn der Planung gibt es 1 Einträge für dieses "
            u"Fahrzeug." },
        { "instructor in the planning", u"btnStammdaten_Fahrlehrer", u"FAHRLEHRER",
            u"insert into FAHRLEHRER (OID, NACHNAME, KLASSEN) values (:P1, 'Öztürk', 32)",
            u"insert into PLANUNG (OID, FAHRLEHRER_OID, ITEMTYP) values ('NM00000000000001', :P1, 'F')",
            u"Der Fahrlehrer kann nicht gelöscht werden!\r\n"
            u"In der Planung gibt es 1 Einträge für diesen Fahrlehrer." },
        { "topic of a theory lesson", u"btnStammdaten_Theoriethemen", u"THEORIETHEMA",
            u"insert into THEORIETHEMA (OID, THEMA, IDXNUMMER) values (:P1, 'Verkehrsverhalten', 1)",
            u"insert into THEORIEUNTERRICHT (OID, THEORIETHEMA_OID) values ('NM00000000000001', :P1)",
            u"Das Theoriethema kann nicht gelöscht werden!\r\n"
            u"Im Theorieunterricht gibt es 1 Einträge für dieses Theoriethema." },
        { "topic of a planned theory lesson", u"btnStammdaten_Theoriethemen", u"THEORIETHEMA",
            u"insert into THEORIETHEMA (OID, THEMA, IDXNUMMER) values (:P1, 'Verkehrsverhalten', 1)",
            u"insert into PLANUNG (OID, QUELLLINK_OID, ITEMTYP) values ('NM00000000000001', :P1, 'U')",
            u"Das Theoriethema kann nicht gelöscht werden!\r\n"
            u"In der Planung gibt es 1 Einträge für dieses Theoriethema." },
        { "price list of a training", u"btnExtras_Preisverwaltung", u"PREIS_PREISLISTE",
            u"insert into PREIS_PREISLISTE (OID, NAME) values (:P1, 'Preise 2026')",
            u"insert into AUSBILDUNG (OID, PREISLISTE_OID) values ('NM00000000000001', :P1)",
            u"Die Preisliste kann nicht gelöscht werden!\r\nSie wird von 1 Ausbildung(en) benutzt." },
        { "training kind of a training", u"btnExtras_AusbildungsartList", u"AUSBILDUNGSART",
            u"insert into AUSBILDUNGSART (OID, NAME) values (:P1, 'Normal')",
            u"insert into AUSBILDUNG (OID, AUSBILDUNGSART_OID) values ('NM00000000000001', :P1)",
            u"Die Ausbildungsart kann nicht gelöscht werden!\r\nEs gibt 1 Ausbildungen mit dieser "
            u"Ausbildungsart." },
        { "guide with ticked-off points", u"btnLeitfaden_Vorlage", u"LEITFADEN",
            u"insert into LEITFADEN (OID, NAME) values (:P1, 'Klasse B')",
            u"insert into LEITFADENPUNKT (OID, LEITFADEN_OID) values ('NM00000000000001', :P1)",
            u"Der Leitfaden kann nicht gelöscht werden!\r\nIn den Ausbildungen sind 1 Punkte dieses "
            u"Leitfadens "
            u"abgehakt." },
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh OID per case, from MD00000000000001 upwards, so the two topic cases do not share
        // one.
        const QString oid = u"MD%1"_s.arg(++n, 14, 10, QLatin1Char('0'));
        const QString table = QString::fromUtf16(c.Table);
        Exec(QString::fromUtf16(c.Insert), { oid });
        // Stored before the list opens, so the first delete already finds the use.
        Exec(QString::fromUtf16(c.Naming), { oid });
        TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
        // Used twice per case, before and after the naming record is gone. It takes the common
        // base class and finds the button by its object name, so it fits each list in the table.
        const auto deleteRow = [&](TfrmStammdatenList &list) {
            list.vlvList->SelectByOID(oid, false);
            // Stops here if the row is not in the list; otherwise the click would test nothing.
            ASSERT_NE(list.vlvList->FocusedObject(), nullptr);
            ClickButton(list.findChild<QAbstractButton *>(u"btnDeleteItem"_s));
        };
        openList<TfrmStammdatenList>(QString::fromUtf16(c.MenuItem), [&](TfrmStammdatenList &list) {
            deleteRow(list);
            // One request means the delete was refused outright. Had the question come first, the
            // yes would have made it two.
            ASSERT_EQ(messages.Requests().size(), 1);
            EXPECT_EQ(messages.Requests()[0].Text, QString::fromUtf16(c.Message));
            EXPECT_EQ(messages.Requests()[0].Icon, mtError);
            // Counts the whole table, which works for the second topic case because the first one
            // has deleted its row by then.
            EXPECT_EQ(Count(table), 1);

            // The third word of the insert is the table, for example PLANUNG in "insert into
            // PLANUNG (OID, ...".
            const QString namingTable = QString::fromUtf16(c.Naming).section(u' ', 2, 2);
            // Removes the use behind the back of the open list, so the next delete has to count
            // again. It also clears the row for later cases: three of them write to PLANUNG with
            // the same OID.
            Exec(u"delete from %1"_s.arg(namingTable));
            deleteRow(list);
            EXPECT_EQ(Texts(messages).last(), u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?"_s);
        });
        EXPECT_EQ(Count(table), 0);
    }
}

TEST_F(StammdatenLists, TrainingTypeNeedsANameAndChoosesItsContract)
{
    // The contract box offers stored reports, so these must be there before the dialog opens.
    InstallStandardBerichte();
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openList<TfrmAusbildungsartList>(u"btnExtras_AusbildungsartList"_s, [&](TfrmAusbildungsartList &list) {
        withDialog<TfrmAusbildungsart>([&] { list.actAddItem->Execute(); },
            [&](TfrmAusbildungsart &d) {
                EXPECT_TRUE(LayoutProblems(&d).isEmpty()) << LayoutProblems(&d).join(u"\n"_s).toStdString();
                SaveShot(&d, u"Ausbildungsart"_s);
                d.btnOk->Click();
                // The empty name is refused with one message and the dialog stays open, so the
                // rest of the lambda works on the same dialog.
                ASSERT_EQ(Texts(messages).size(), 1);
                EXPECT_TRUE(
                    Texts(messages).first().contains(u"Das Eingabefeld \"Name\" darf nicht leer sein."_s));
                TypeInto(d.edtName, u"Fahrschule für Ältere"_s);
                SpinTo(d.sedtMindestalter, 17);
                // Matches the end of the entry, so text in front of the report's name does not
                // matter. findText returns -1 when nothing matches, which the ASSERT below catches
                // before the index is used.
                const int vertrag
                    = d.cbAusbildungsvertrag->Combo()->findText(u"Ausbildungsvertrag"_s, Qt::MatchEndsWith);
                ASSERT_GE(vertrag, 0);
                Choose(d.cbAusbildungsvertrag, vertrag);
                d.btnOk->Click();
            });
    });
    ASSERT_EQ(Count(u"AUSBILDUNGSART"_s), 1);
    EXPECT_EQ(Scalar(u"select NAME from AUSBILDUNGSART"_s), u"Fahrschule für Ältere"_s);
    // The training type keeps the OID of the chosen report and not its title or its position in
    // the box.
    EXPECT_EQ(Scalar(u"select AUSBILDUNGSVERTRAG_OID from AUSBILDUNGSART"_s), StandardBerichtOID(30100, 2));
}

TEST_F(StammdatenLists, BranchListEditsOnlyContactDataAndOffersNeitherAddingNorDeleting)
{
    const QString zentrale = store<TFahrschule>([](TFahrschule &f) {
        f.SetName(u"Fahrschule Mitte"_s);
        f.SetZentrale(true);
    });
    // Makes the stored branch the one the program runs as, with the same name in the options as in
    // the record.
    GetOptions().SetFahrschuleOID(zentrale);
    GetOptions().SetFahrschuleName(u"Fahrschule Mitte"_s);
    openList<TfrmFahrschuleList>(u"btnStammdaten_Fahrschulen"_s, [&](TfrmFahrschuleList &list) {
        EXPECT_FALSE(list.actAddItem->isVisible());
        EXPECT_FALSE(list.actDeleteItem->isVisible());
        EXPECT_TRUE(list.actEditItem->isVisible());
        list.vlvList->SelectByOID(zentrale, false);
        // The edit action needs a focused row. Without one no dialog would come up, and the
        // failure would be harder to read.
        ASSERT_EQ(list.vlvList->FocusedOID(), zentrale);
        TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
        const int shown = withDialog<TfrmFahrschule>([&] { list.actEditItem->Execute(); },
            [&](TfrmFahrschule &d) {
                // Name and head office flag are locked, while the telephone number stands for the
                // contact data that may be changed.
                EXPECT_FALSE(d.edtName->isEnabled());
                EXPECT_FALSE(d.chkZentrale->isEnabled());
                EXPECT_TRUE(d.edtTelefon1->isEnabled());
                TypeInto(d.edtTelefon1, u"0931 12345"_s);
                d.btnOk->Click();
            });
        EXPECT_EQ(shown, 1);
        // Saving the contact data raises no message, neither from the field checks nor from the
        // locked fields.
        EXPECT_EQ(Texts(messages), QStringList());
    });
    EXPECT_EQ(column(u"FAHRSCHULE"_s, u"TELEFON1"_s, zentrale), u"0931 12345"_s);
}

TEST_F(StammdatenLists, NewVehicleGetsTheNextIndexNumberAndNeedsOnlyADesignation)
{
    store<TFahrzeug>([](TFahrzeug &f) {
        f.SetBezeichnung(u"Golf"_s);
        // 7 rather than 1, so the test can tell the next number, 8, from one derived from the
        // count of vehicles, which would be 2.
        f.SetIdxNummer(7);
    });
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openList<TfrmFahrzeugList>(u"btnStammdaten_Fahrzeuge"_s, [&](TfrmFahrzeugList &list) {
        withDialog<TfrmFahrzeug>([&] { list.actAddItem->Execute(); },
            [&](TfrmFahrzeug &d) {
                // Suggested as soon as the dialog opens, before anything is typed or saved.
                EXPECT_EQ(d.edtIdxNummer->EditValue().toInt(), 8);
                d.btnOk->Click();
                // The first OK fails on the empty designation alone. After that is filled in, the
                // second one stores the vehicle.
                EXPECT_EQ(Texts(messages).size(), 1);
                TypeInto(d.edtBezeichnung, u"Polo"_s);
                d.btnOk->Click();
            });
        EXPECT_EQ(shownNames(list.vlvList), (QStringList { u"Golf"_s, u"Polo"_s }));
    });
    // The suggested number is stored unchanged with the new vehicle.
    EXPECT_EQ(Scalar(u"select IDXNUMMER from FAHRZEUG where BEZEICHNUNG = 'Polo'"_s), u"8"_s);
}

TEST_F(StammdatenLists, RefusedSaveShowsItsMessageKeepsTheInputAndCancelRestores)
{
    const QString golf = store<TFahrzeug>([](TFahrzeug &f) { f.SetBezeichnung(u"Golf"_s); });
    // Answers the question whether to reload after a refused save. No is also the default button,
    // so a quick Enter does not throw the input away.
    TQuestionAnswers messages([](const MessageRequest &r) {
        EXPECT_EQ(r.DefaultButton, mrNo);
        return mrNo; // keep the input
    });
    openList<TfrmFahrzeugList>(u"btnStammdaten_Fahrzeuge"_s, [&](TfrmFahrzeugList &list) {
        list.vlvList->SelectByOID(golf, false);
        // Holds the designation at each opening of the dialog, and its size serves as the number
        // of the current round.
        QStringList shownInput;
        const int shown = withDialog<TfrmFahrzeug>([&] { list.actEditItem->Execute(); },
            [&](TfrmFahrzeug &d) {
                shownInput << d.edtBezeichnung->Text();
                // Only in the first round: the row is changed by SQL after the dialog has read it,
                // so the save meets a record that is no longer the one it loaded.
                if (shownInput.size() == 1) {
                    // another workstation changes the row while the dialog is open
                    Exec(u"update FAHRZEUG set HERSTELLER = 'VW' where OID = :P1"_s, { golf });
                    TypeInto(d.edtBezeichnung, u"Golf GTI"_s);
                }
                // Rounds one and two press OK and are both refused; round three cancels.
                if (shownInput.size() < 3)
                    d.btnOk->Click(); // the second time unchanged: the input is still to be stored
                else
                    d.btnCancel->Click();
            });
        // Unlike a failed field check, a refused save closes the dialog and brings it up again, so
        // the lambda runs three times.
        EXPECT_EQ(shown, 3);
        // The first opening shows the stored name. The other two show the typed one, so neither
        // refusal lost the input.
        EXPECT_EQ(shownInput, (QStringList { u"Golf"_s, u"Golf GTI"_s, u"Golf GTI"_s }));
        // Two refusals, each with the text about the changed record followed by the reload
        // question.
        EXPECT_EQ(Texts(messages),
            QStringList(2, ERecordChanged::ChangedMessage() + QString::fromUtf16(ReloadQuestion)));
        // Cancelling takes the typed name back from the object that the list shows as well.
        EXPECT_EQ(shownNames(list.vlvList), (QStringList { u"Golf"_s }));
    });
    EXPECT_EQ(column(u"FAHRZEUG"_s, u"BEZEICHNUNG"_s, golf), u"Golf"_s);
    // The other workstation's change is still there, so neither of the refused saves overwrote it.
    EXPECT_EQ(column(u"FAHRZEUG"_s, u"HERSTELLER"_s, golf), u"VW"_s);
}

TEST_F(StammdatenLists, TickedMainClientBecomesTheMainClientAndUntickingOnlyClearsItself)
{
    const QString nord = store<TMandant>([](TMandant &m) { m.SetName(u"Kasse Nord"_s); });
    const QString sued = store<TMandant>([](TMandant &m) { m.SetName(u"Kasse Süd"_s); });
    // Another client is the main one at first, so the test can see whether a save disturbs it or
    // replaces it.
    GetOptions().Buchhaltung()->SetDefaultMandantOID(nord);
    openList<TfrmMandantList>(u"btnExtras_MandantList"_s, [&](TfrmMandantList &list) {
        list.vlvList->SelectByOID(sued, false);
        withDialog<TfrmMandant>([&] { list.actEditItem->Execute(); },
            [&](TfrmMandant &d) {
                EXPECT_FALSE(d.chkHauptmandant->Checked());
                // Gives the first save a real change to store, while the tick stays untouched.
                TypeInto(d.edtName, u"Kasse Süd-West"_s);
                d.btnOk->Click(); // unticked, and not the main client: nothing cleared
            });
        EXPECT_EQ(GetOptions().Buchhaltung()->DefaultMandantOID(), nord);
        withDialog<TfrmMandant>([&] { list.actEditItem->Execute(); },
            [&](TfrmMandant &d) {
                Toggle(d.chkHauptmandant);
                d.btnOk->Click();
            });
        // The main client is a single OID in the options, so ticking one client replaces the other
        // without touching its record.
        EXPECT_EQ(GetOptions().Buchhaltung()->DefaultMandantOID(), sued);
        // The row is looked up from the focused object, because its position in the list depends
        // on the sorting.
        const int row = list.vlvList->Model()->RowOf(list.vlvList->FocusedObject());
        // The list marks the main client by its background colour, and the open list has to follow
        // the change.
        EXPECT_EQ(list.vlvList->Model()->index(row, 0).data(Qt::BackgroundRole).value<QColor>(),
            ColorToQColor(GetOptions().Farben()->MainFahrschuleColor()));
    });
    EXPECT_EQ(column(u"MANDANT"_s, u"NAME"_s, sued), u"Kasse Süd-West"_s);
}

// The settings name the main client only once it is stored: a refused save leaves them as
// they were, also on disk, and deleting the main client clears it.
TEST_F(StammdatenLists, TheMainClientIsWrittenOnlyAfterItsSaveAndGoesWithIt)
{
    TTestSettings settings; // a settings file of the test
    BenutzerManager().LoginMasterAdmin();
    BenutzerManager().SetLoggedIn(true);
    const QString nord = store<TMandant>([](TMandant &m) { m.SetName(u"Kasse Nord"_s); });
    GetOptions().Buchhaltung()->SetDefaultMandantOID(nord);
    // Puts the starting state on disk too, so the later check of the file compares with a value
    // that was really there.
    GetOptions().SaveToFile(GetOptions().FileName());
    // Reads the file anew on each call and so bypasses the options in memory. A missing key gives
    // an empty string, the same as an empty value.
    const auto stored = [] {
        return TIniFile(GetOptions().FileName()).ReadString(u"Buchhaltung"_s, u"DefaultMandant"_s, {});
    };
    // The exception comes first because the trigger names it.
    Exec(u"create exception E_GESPERRT 'gesperrt'"_s);
    // Lets the database itself refuse one insert, after the dialog's own field checks have passed.
    // It fires for the name "Kasse Süd" only, so the client added later in this test gets through.
    Exec(u"create trigger TR_MANDANT_GESPERRT for MANDANT before insert as begin "
         "if (new.NAME = 'Kasse Süd') then exception E_GESPERRT; end"_s);
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    openList<TfrmMandantList>(u"btnExtras_MandantList"_s, [&](TfrmMandantList &list) {
        // Tells the first opening, where the input is typed, from the second, where the dialog
        // returns after the refused save.
        int opened = 0;
        const int shown = withDialog<TfrmMandant>([&] { list.actAddItem->Execute(); },
            [&](TfrmMandant &d) {
                if (++opened == 1) {
                    TypeInto(d.edtName, u"Kasse Süd"_s);
                    Toggle(d.chkHauptmandant);
                    ClickButton(d.btnOk);
                    // The OK has ended this round. The checks below belong to the next opening.
                    return;
                }
                // the refused input comes back, ticked
                EXPECT_EQ(d.edtName->Text(), u"Kasse Süd"_s);
                EXPECT_TRUE(d.chkHauptmandant->Checked());
                ClickButton(d.btnCancel);
            });
        EXPECT_EQ(shown, 2);
        ASSERT_EQ(Texts(messages).size(), 1);
        // The text of the database exception reaches the user as part of the message.
        EXPECT_TRUE(Texts(messages).first().contains(u"gesperrt"_s)) << Texts(messages).first().toStdString();
        // Options, file and table are all as before: the tick must not take effect ahead of the
        // insert.
        EXPECT_EQ(GetOptions().Buchhaltung()->DefaultMandantOID(), nord);
        EXPECT_EQ(stored(), nord);
        EXPECT_EQ(Count(u"MANDANT"_s), 1);

        // The same steps with a name that the trigger lets pass. This time the main client changes
        // in memory and on disk.
        withDialog<TfrmMandant>([&] { list.actAddItem->Execute(); },
            [&](TfrmMandant &d) {
                TypeInto(d.edtName, u"Kasse West"_s);
                Toggle(d.chkHauptmandant);
                ClickButton(d.btnOk);
            });
        // The OID is created by the save, so it has to be fetched by name.
        const QString west = Scalar(u"select OID from MANDANT where NAME = 'Kasse West'"_s);
        ASSERT_FALSE(west.isEmpty());
        EXPECT_EQ(GetOptions().Buchhaltung()->DefaultMandantOID(), west);
        EXPECT_EQ(stored(), west);

        // Takes over from the presenter above, whose OK would not confirm the delete question.
        TQuestionAnswers ja([](const MessageRequest &) { return mrYes; });
        list.vlvList->SelectByOID(west, false);
        list.actDeleteItem->Execute();
        // Nord is the one left.
        EXPECT_EQ(Count(u"MANDANT"_s), 1);
        // The setting becomes empty. It does not fall back to Nord, which was the main client
        // before.
        EXPECT_EQ(GetOptions().Buchhaltung()->DefaultMandantOID(), QString());
        EXPECT_EQ(stored(), QString());
    });
}

TEST_F(StammdatenLists, ExaminerClassPopupMarksAndClearsAll)
{
    // Filled from the tags while the dialog is open, so the expected mask follows the classes
    // offered and no fixed number is needed.
    int alle = 0; // every class the box offers
    openList<TfrmFahrprueferList>(u"btnStammdaten_Fahrpruefer"_s, [&](TfrmFahrprueferList &list) {
        withDialog<TfrmFahrpruefer>([&] { list.actAddItem->Execute(); },
            [&](TfrmFahrpruefer &d) {
                TypeInto(d.edtNachname, u"Schäfer"_s);
                const QList<QAction *> actions = d.pmKlassen->actions();
                // The menu is never really opened. Its actions are enabled or disabled when it is
                // about to show, so the signal is sent by hand before each look at them.
                Q_EMIT d.pmKlassen->aboutToShow();
                EXPECT_TRUE(actions.at(0)->isEnabled());
                // A new examiner has no class marked, so there is nothing to clear yet.
                EXPECT_FALSE(actions.at(1)->isEnabled());
                actions.at(0)->trigger();
                Q_EMIT d.pmKlassen->aboutToShow();
                EXPECT_FALSE(actions.at(0)->isEnabled()); // everything is marked
                EXPECT_EQ(CountCheckedComboItems(d.ccbKlassen), d.ccbKlassen->ItemCount());
                // Adds one bit per class, as the stored value does: a tag of 5 contributes 32.
                for (int i = 0; i < d.ccbKlassen->ItemCount(); ++i)
                    alle |= 1 << d.ccbKlassen->ItemTag(i).toInt();
                actions.at(1)->trigger();
                EXPECT_EQ(CountCheckedComboItems(d.ccbKlassen), 0);
                // Needed before the last trigger: marking all was disabled while everything was
                // marked, and a disabled QAction ignores trigger().
                Q_EMIT d.pmKlassen->aboutToShow();
                actions.at(0)->trigger();
                d.btnOk->Click();
            });
    });
    // The sum of all offered classes arrives in the table as one number.
    EXPECT_EQ(Scalar(u"select KLASSEN from FAHRPRUEFER"_s).toInt(), alle);
}

// A changed examiner list leaves the program's examiners sorted by name when it closes.
TEST_F(StammdatenLists, ExaminersAreSortedByNameWhenTheChangedListCloses)
{
    store<TFahrpruefer>([](TFahrpruefer &f) { f.SetNachname(u"Zander"_s); });
    // Read again after the list has closed, so it must point to the program's own collection and
    // not to a copy belonging to the form.
    TCustomDBObjectList *cached = nullptr;
    openList<TfrmFahrprueferList>(u"btnStammdaten_Fahrpruefer"_s, [&](TfrmFahrprueferList &list) {
        cached = qobject_cast<TCustomDBObjectList *>(list.vlvList->Data());
        withDialog<TfrmFahrpruefer>([&] { list.actAddItem->Execute(); },
            [&](TfrmFahrpruefer &d) {
                // The small first letter matters: by character code "Z" (90) comes before "a"
                // (97), so only a sort that ignores case puts albrecht first.
                TypeInto(d.edtNachname, u"albrecht"_s);
                d.btnOk->Click();
            });
        ASSERT_EQ(cached->Count(), 2);
        // While the list is open the collection keeps the order of adding. The sorting is expected
        // only on closing.
        EXPECT_EQ(cached->Items(1)->Caption(), u"albrecht"_s); // added at the end
    });
    // Fails if the list never opened or its data is of another type, before the pointer is used.
    ASSERT_TRUE(cached);
    ASSERT_EQ(cached->Count(), 2);
    EXPECT_EQ(cached->Items(0)->Caption(), u"albrecht"_s);
    EXPECT_EQ(cached->Items(1)->Caption(), u"Zander"_s);
}

// Birth dates sort by the date, not by their text (which starts with the day).
TEST_F(StammdatenLists, InstructorsAndExaminersSortByBirthDate)
{
    // as texts 01.12.1980 < 02.01.1990 < 15.03.1975
    const struct
    {
        QString name;
        TDateTime geburt;
    } people[] = { { u"Dezember"_s, EncodeDate(1980, 12, 1) }, { u"Maerz"_s, EncodeDate(1975, 3, 15) },
        { u"Januar"_s, EncodeDate(1990, 1, 2) } };
    // Stored as December, March, January, which is neither of the two expected orders, so an
    // unsorted list cannot pass.
    for (const auto &p : people) {
        store<TFahrlehrer>([&](TFahrlehrer &f) {
            f.SetNachname(p.name);
            f.SetGeburtsdatum(p.geburt);
            f.SetKlassen(1 << KlasseB);
            // Inactive instructors are hidden by the list and would be missing from the
            // comparison.
            f.SetAktiv(true);
        });
        store<TFahrpruefer>([&](TFahrpruefer &f) {
            f.SetNachname(p.name);
            f.SetGeburtsdatum(p.geburt);
        });
    }
    // By date: 1975, 1980, 1990. A sort by text would give Dezember, Januar, Maerz instead.
    const QStringList ascending { u"Maerz"_s, u"Dezember"_s, u"Januar"_s };
    const QStringList descending { u"Januar"_s, u"Dezember"_s, u"Maerz"_s };
    const auto check = [&](TtiVTListView *list) {
        // Clears the current sorting so that the first click on the header sorts upwards. The
        // second click on the same column then turns it round.
        list->Model()->SetSort(-1, Qt::AscendingOrder);
        // Column 1 holds the birth date in both lists, so one check serves both.
        ClickHeader(list->Tree(), 1);
        EXPECT_EQ(shownNames(list), ascending);
        ClickHeader(list->Tree(), 1);
        EXPECT_EQ(shownNames(list), descending);
    };
    openList<TfrmFahrlehrerList>(u"btnStammdaten_Fahrlehrer"_s, [&](TfrmFahrlehrerList &list) {
        // Names the list in a failure, since both run through the same lambda.
        SCOPED_TRACE("instructors");
        check(list.vlvList);
    });
    openList<TfrmFahrprueferList>(u"btnStammdaten_Fahrpruefer"_s, [&](TfrmFahrprueferList &list) {
        SCOPED_TRACE("examiners");
        check(list.vlvList);
    });
}

TEST_F(StammdatenLists, ListsPrintTheRowsTheyShow)
{
    // Printing needs the report definitions in the database.
    InstallStandardBerichte();
    fahrlehrer(u"Becker"_s);
    fahrlehrer(u"Inaktiv"_s, false);
    openList<TfrmFahrlehrerList>(
        u"btnStammdaten_Fahrlehrer"_s, [&](TfrmFahrlehrerList &list) { list.actPrintPreview->Execute(); });
    // The preview is caught by the test's services, which keep the report so that its text can be
    // read afterwards.
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(text.contains(u"Becker"_s)) << text.toStdString();
    // The inactive instructor is hidden in the list and so must not be on paper either.
    EXPECT_FALSE(text.contains(u"Inaktiv"_s)) << text.toStdString();
}

// A master-data list prints what is stored at the print, in the filter it shows: another
// workstation renames an instructor, makes one active and another inactive, or renames an
// examiner, while the list is open.
TEST_F(StammdatenLists, ListsPrintTheRowsStoredAtThePrint)
{
    InstallStandardBerichte();
    const QString becker = fahrlehrer(u"Becker"_s);
    const QString inaktiv = fahrlehrer(u"Inaktiv"_s, false);
    const QString zweite = fahrlehrer(u"Zweiter"_s);
    openList<TfrmFahrlehrerList>(u"btnStammdaten_Fahrlehrer"_s, [&](TfrmFahrlehrerList &list) {
        // Becker and Zweiter. The inactive one is not shown yet.
        ASSERT_EQ(list.vlvList->RowCount(), 2);
        // Three changes the open list does not know of: a new name, a row that now belongs in the
        // filter and one that no longer does.
        Exec(u"update FAHRLEHRER set NACHNAME = 'Bäcker' where OID = :P1"_s, { becker });
        Exec(u"update FAHRLEHRER set AKTIV = 'T' where OID = :P1"_s, { inaktiv });
        Exec(u"update FAHRLEHRER set AKTIV = 'F' where OID = :P1"_s, { zweite });
        list.actPrintPreview->Execute();
        // One instructor became active and one inactive, so two rows is the right number before
        // and after.
        EXPECT_EQ(list.vlvList->RowCount(), 2);
    });
    const QString pruefer = store<TFahrpruefer>([](TFahrpruefer &f) { f.SetNachname(u"Prüfer"_s); });
    openList<TfrmFahrprueferList>(u"btnStammdaten_Fahrpruefer"_s, [&](TfrmFahrprueferList &list) {
        Exec(u"update FAHRPRUEFER set NACHNAME = 'Zöllner' where OID = :P1"_s, { pruefer });
        list.actPrintPreview->Execute();
    });
    const QString filiale = store<TFahrschule>([](TFahrschule &f) { f.SetName(u"Filiale Nord"_s); });
    openList<TfrmFahrschuleList>(u"btnStammdaten_Fahrschulen"_s, [&](TfrmFahrschuleList &list) {
        // The new name contains the old one, so the old name cannot be tested as missing from the
        // print. The check below looks for the full new name.
        Exec(u"update FAHRSCHULE set NAME = 'Filiale Nordost' where OID = :P1"_s, { filiale });
        list.actPrintPreview->Execute();
    });
    // One report per list, in the order printed: instructors, examiners, branches. The checks
    // below pick them by that position.
    ASSERT_EQ(FServices->Shown.size(), 3);
    const QString filialText = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(filialText.contains(u"Filiale Nordost"_s)) << filialText.toStdString();
    const QString fahrlehrerText = PdfText(PdfOf(FServices->Shown.first().Report));
    // The renamed instructor and the one made active since the list was opened.
    for (const QString &printed : { u"Bäcker"_s, u"Inaktiv"_s })
        EXPECT_TRUE(fahrlehrerText.contains(printed)) << printed.toStdString() << "\n"
                                                      << fahrlehrerText.toStdString();
    // The old name and the instructor made inactive, both still valid when the list was opened.
    for (const QString &gone : { u"Becker"_s, u"Zweiter"_s })
        EXPECT_FALSE(fahrlehrerText.contains(gone)) << gone.toStdString() << "\n"
                                                    << fahrlehrerText.toStdString();
    const QString prueferText = PdfText(PdfOf(FServices->Shown.at(1).Report));
    EXPECT_TRUE(prueferText.contains(u"Zöllner"_s)) << prueferText.toStdString();
    EXPECT_FALSE(prueferText.contains(u"Prüfer"_s)) << prueferText.toStdString();
}
