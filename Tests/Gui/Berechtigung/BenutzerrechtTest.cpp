/*
 * Tests the dialog that edits a TBenutzerrecht by driving its real widgets and then checking the
 * rights it stored. Each test fills a profile and hands it to runEditor, which shows the dialog
 * modally and runs the test's callback while it is open. The callback finds rows by caption
 * through groupRow and rightRow, where column 0 holds the caption and column 1 the level label.
 * After the dialog has closed, rechteOf decodes the profile's rights stream, so the final checks
 * see what was stored and not what the tree displayed.
 */
#include "DatabaseFixture.h"
#include "QuestionDefaults.h"
#include "UserActions.h"

#include "Gui/Berechtigung/dm_Berechtigung.h"
#include "Gui/Berechtigung/frm_Benutzerrecht.h"
#include "Models/u_BVRechteBOM.h"
#include "Platform/Widgets/Forms.h"

#include <QComboBox>
#include <QMenu>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// The search covers only top-level items, because the flags lack Qt::MatchRecursive, so a right
// with the same caption as a group is never returned. An unknown caption gives nullptr, which
// callers that dereference the result directly do not expect.
QTreeWidgetItem *groupRow(const TfrmBenutzerrecht &dlg, const QString &caption)
{
    const auto found = dlg.vstRechte->findItems(caption, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

QTreeWidgetItem *rightRow(const TfrmBenutzerrecht &dlg, const QString &group, const QString &caption)
{
    QTreeWidgetItem *g = groupRow(dlg, group);
    // Testing g in the loop condition makes an unknown group end in nullptr, just like an unknown
    // right.
    for (int i = 0; g && i < g->childCount(); ++i)
        if (g->child(i)->text(0) == caption)
            return g->child(i);
    return nullptr;
}

// The level labels of the rights of every group, "group: label label ...".
QStringList statusByGroup(const TfrmBenutzerrecht &dlg)
{
    QStringList result;
    for (int i = 0; i < dlg.vstRechte->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *g = dlg.vstRechte->topLevelItem(i);
        QStringList labels;
        for (int j = 0; j < g->childCount(); ++j)
            labels << g->child(j)->text(1);
        // A group whose rights all share one level shrinks to a single label, such as "Datei:
        // Lesen und Schreiben". Mixed groups keep each distinct label once, in row order, joined
        // by " | ".
        labels.removeDuplicates();
        result << g->text(0) + u": "_s + labels.join(u" | "_s);
    }
    return result;
}

QAction *menuItem(const QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Decodes the stream into a fresh object owned by the caller. It reflects the profile at the time
// of the call, so call it after the editor has closed.
std::unique_ptr<TRechte> rechteOf(const TBenutzerrecht &recht)
{
    auto rechte = std::make_unique<TRechte>();
    rechte->SetAsEncodedString(recht.RechteStream());
    return rechte;
}

// Runs the editor on recht; drive acts on it while it is shown.
bool runEditor(TBenutzerrecht &recht, bool readOnly, const std::function<void(TfrmBenutzerrecht &)> &drive)
{
    // The presenter has to exist before Execute starts, since the modal call returns only once the
    // dialog is finished. The cast to a reference throws std::bad_cast if a different dialog turns
    // up.
    ScopedModalPresenter presenter([&](QDialog &d) { drive(dynamic_cast<TfrmBenutzerrecht &>(d)); });
    return TfrmCustomDialog::Execute<TfrmBenutzerrecht>(&recht, readOnly);
}

} // namespace

class Benutzerrecht : public DatabaseFixture
{
};

TEST_F(Benutzerrecht, GroupAndAllEntriesTakeTheLevelEachRightAllows)
{
    TBenutzerrecht recht;
    // A profile without a name is refused on OK, so tests that expect acceptance set one first.
    recht.SetName(u"Büro"_s);
    EXPECT_TRUE(runEditor(recht, false, [](TfrmBenutzerrecht &dlg) {
        EXPECT_EQ(dlg.vstRechte->topLevelItemCount(), 10);
        EXPECT_EQ(groupRow(dlg, u"Berichte"_s)->childCount(), 13);
        EXPECT_EQ(rightRow(dlg, u"Extras"_s, u"Ausbildungsarten"_s)->data(0, TfrmBenutzerrecht::PropNameRole),
            u"AusbildungsartList"_s);
        EXPECT_EQ(dlg.GroupMenuFor(rightRow(dlg, u"Datei"_s, u"Backup"_s)), nullptr); // only on group rows

        QMenu *menu = dlg.GroupMenuFor(groupRow(dlg, u"Datei"_s));
        // The same menu object is reused for the group rows, and the row last passed to
        // GroupMenuFor decides which group its entries change. A failed ASSERT here leaves only
        // the lambda, not the whole test.
        ASSERT_EQ(menu, dlg.pmGroupRights);
        QStringList texts;
        for (const QAction *a : menu->actions())
            texts << (a->isSeparator() ? u"-"_s : a->text());
        EXPECT_EQ(texts,
            (QStringList { u"Gruppe: Nur Lesen"_s, u"Gruppe: Lesen und Schreiben"_s, u"-"_s,
                u"Gruppe: -- Keine Rechte --"_s }));
        // Raising the group first makes the later drop to no rights a visible change; the rows
        // could otherwise have kept their initial state unnoticed.
        menuItem(menu, u"Gruppe: Lesen und Schreiben"_s)->trigger();
        EXPECT_EQ(statusByGroup(dlg).first(), u"Datei: Lesen und Schreiben"_s);
        dlg.GroupMenuFor(groupRow(dlg, u"Datei"_s));
        menuItem(menu, u"Gruppe: Nur Lesen"_s)->trigger(); // the file rights have no read-only level
        EXPECT_EQ(statusByGroup(dlg).first(), u"Datei: -- Keine Rechte --"_s);

        // Every right gets the chosen level if it allows it and otherwise falls to none. That is
        // why Datei and Berichte end without rights while the other eight groups become read-only.
        menuItem(dlg.pmAllItemsRights, u"Nur Lesen"_s)->trigger();
        EXPECT_EQ(statusByGroup(dlg),
            (QStringList { u"Datei: -- Keine Rechte --"_s, u"Fahrschüler: Nur Lesen"_s,
                u"Stammdaten: Nur Lesen"_s, u"Leitfaden: Nur Lesen"_s, u"Planung: Nur Lesen"_s,
                u"Berichte: -- Keine Rechte --"_s, u"Extras: Nur Lesen"_s, u"Fahrschüler Info: Nur Lesen"_s,
                u"Hauptpunkte: Nur Lesen"_s, u"Berichtmanager: Nur Lesen"_s }));
        // Lifts only the reports, so the stored result mixes all three levels: none for Backup,
        // read for Benutzerverwaltung, read and write for BestaetigungSchule.
        dlg.GroupMenuFor(groupRow(dlg, u"Berichte"_s));
        menuItem(menu, u"Gruppe: Lesen und Schreiben"_s)->trigger();
        dlg.btnOk->click();
    }));
    const auto rechte = rechteOf(recht);
    EXPECT_EQ(rechte->RechteDatei()->Backup(), arNone);
    EXPECT_EQ(rechte->RechteBerichte()->BestaetigungSchule(), arReadWrite);
    EXPECT_EQ(rechte->RechteExtras()->Benutzerverwaltung(), arRead);
    EXPECT_EQ(rechte->RechteHauptpunkte()->Statistik(), arRead);
    EXPECT_EQ(rechte->RechteExtras()->WebModulVerwaltung(), arNone); // no row: never set
}

TEST_F(Benutzerrecht, ALevelIsChosenInPlaceFromTheAllowedOnes)
{
    TBenutzerrecht recht;
    recht.SetName(u"Fahrlehrer"_s);
    EXPECT_TRUE(runEditor(recht, false, [](TfrmBenutzerrecht &dlg) {
        const struct
        {
            const char *name;
            QString group, right;
            QStringList choices;
            int choose;
        } cases[] = {
            { "file right", u"Datei"_s, u"Restore"_s, { u"-- Keine Rechte --"_s, u"Lesen und Schreiben"_s },
                1 },
            { "planning right", u"Planung"_s, u"Fahrstunde buchen"_s,
                { u"-- Keine Rechte --"_s, u"Nur Lesen"_s, u"Lesen und Schreiben"_s }, 1 },
        };
        // The index in choose counts within that right's own list, so 1 means different levels:
        // Restore offers two entries and gets "Lesen und Schreiben", while "Fahrstunde buchen"
        // offers three and gets "Nur Lesen".
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            QTreeWidgetItem *row = rightRow(dlg, c.group, c.right);
            ASSERT_NE(row, nullptr);
            dlg.EditRow(row);
            ASSERT_NE(dlg.ActiveEditLink(), nullptr);
            QComboBox *combo = dlg.ActiveEditLink()->Combo();
            ASSERT_NE(combo, nullptr);
            ASSERT_TRUE(combo->isVisible());
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            EXPECT_EQ(items, c.choices);
            EXPECT_EQ(combo->currentText(), u"-- Keine Rechte --"_s);
            combo->setCurrentIndex(c.choose);
            // The row must show the new level at once, while the editor is still open.
            EXPECT_EQ(row->text(1), c.choices.at(c.choose));
        }
        dlg.btnOk->click(); // ends the open edit first
    }));
    const auto rechte = rechteOf(recht);
    EXPECT_EQ(rechte->RechteDatei()->Restore(), arReadWrite);
    EXPECT_EQ(rechte->RechtePlanung()->FahrstundeBuchen(), arRead);
    // A neighbour in the same group stays at none, which shows that the edit touched one right
    // only.
    EXPECT_EQ(rechte->RechtePlanung()->TagesplanFahrlehrer(), arNone);
}

TEST_F(Benutzerrecht, ReadOnlyOffersNoChange)
{
    TBenutzerrecht recht;
    recht.SetName(u"Gast"_s);
    recht.SetObjectState(posClean);
    // The callback never accepts the dialog, and Execute reports false.
    EXPECT_FALSE(runEditor(recht, true, [](TfrmBenutzerrecht &dlg) {
        EXPECT_EQ(dlg.GroupMenuFor(groupRow(dlg, u"Datei"_s)), nullptr);
        dlg.EditRow(rightRow(dlg, u"Datei"_s, u"Backup"_s));
        EXPECT_EQ(dlg.ActiveEditLink(), nullptr);
        EXPECT_FALSE(dlg.btnAllItemsRights->isEnabled());
        EXPECT_FALSE(dlg.btnOk->isVisible());
    }));
}

TEST_F(Benutzerrecht, AnUntouchedTreeKeepsEveryStoredRight)
{
    TRechte gespeichert;
    // This right has no row in the tree, so it survives only if the dialog starts from the stored
    // rights instead of rebuilding them from the rows.
    gespeichert.RechteExtras()->SetWebModulVerwaltung(arReadWrite);
    gespeichert.RechteExtras()->SetBenutzerverwaltung(arRead);
    gespeichert.RechteFahrschuelerInfo()->SetKonto(arReadWrite);
    TBenutzerrecht recht;
    recht.SetName(u"Büro"_s);
    recht.SetRechteStream(gespeichert.GetAsEncodedString());
    recht.Save();
    runEditor(recht, false, [](TfrmBenutzerrecht &dlg) {
        EXPECT_EQ(rightRow(dlg, u"Extras"_s, u"Benutzerverwaltung"_s)->text(1), u"Nur Lesen"_s);
        EXPECT_EQ(rightRow(dlg, u"Fahrschüler Info"_s, u"Konto"_s)->text(1), u"Lesen und Schreiben"_s);
        // Only the remark changes, which gives OK something to store without touching a level.
        TypeInto(dlg.edtAnmerkung, u"Vorne am Empfang"_s);
        dlg.btnOk->click();
    });
    recht.Save();
    // Reading through a new list checks the database rather than the object in memory. A count of
    // one also shows that the second Save updated the row instead of adding another.
    TBenutzerrechtList gelesen;
    gelesen.Read();
    ASSERT_EQ(gelesen.Count(), 1);
    EXPECT_EQ(gelesen.GetItems(0)->Bemerkung(), u"Vorne am Empfang"_s);
    const auto rechte = rechteOf(*gelesen.GetItems(0));
    EXPECT_EQ(rechte->RechteExtras()->WebModulVerwaltung(), arReadWrite);
    EXPECT_EQ(rechte->RechteExtras()->Benutzerverwaltung(), arRead);
    EXPECT_EQ(rechte->RechteFahrschuelerInfo()->Konto(), arReadWrite);
}

TEST_F(Benutzerrecht, NamesMustBeGivenAndUnique)
{
    TBenutzerrecht buero;
    buero.SetName(u"Büro"_s);
    buero.Save();
    TdmBerechtigung dm;
    const struct
    {
        const char *name;
        QString profilName;
        QString message;
    } cases[] = {
        { "empty", {}, u"- Das Eingabefeld \"Name\" darf nicht leer sein."_s },
        { "another profile's", u"Büro"_s, u"- Es gibt schon ein Benutzerrecht mit gleichen Namen!"_s },
        { "the administrator's", u"[System] Administrator"_s,
            u"- Es gibt schon ein Benutzerrecht mit gleichen Namen!"_s },
    };
    // The administrator's name is refused although this test saves no such profile, so it counts
    // as taken even then.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that each case counts its own messages from zero.
        TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
        TBenutzerrecht neu;
        neu.SetObjectState(posCreate);
        EXPECT_FALSE(runEditor(neu, false, [&](TfrmBenutzerrecht &dlg) {
            TypeInto(dlg.edtName, c.profilName);
            dlg.btnOk->click();
            // A refused OK leaves the dialog open, which is why runEditor returns false here.
            EXPECT_TRUE(dlg.isVisible());
        }));
        ASSERT_EQ(messages.Requests().size(), 1);
        // The text is a heading followed by one line per error, so comparing the whole split list
        // also proves that no second error was reported.
        EXPECT_EQ(messages.Requests().first().Text.trimmed().split(u'\n'),
            (QStringList { u"Bei der Überprüfung der Eingabefelder sind Fehler aufgetreten:"_s, c.message }));
    }
    // The profile itself keeps its name.
    TBenutzerrecht *gelesen = dm.FindBenutzerrecht(buero.OIDAsString());
    ASSERT_NE(gelesen, nullptr);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    EXPECT_TRUE(runEditor(*gelesen, false, [](TfrmBenutzerrecht &dlg) {
        TypeInto(dlg.edtAnmerkung, u"geändert"_s);
        dlg.btnOk->click();
    }));
    EXPECT_TRUE(messages.Requests().isEmpty());
}

TEST_F(Benutzerrecht, EditingAsTheUserLeavesNoStrayEditor)
{
    // Static because a Qt message handler is a plain function pointer and its lambda cannot
    // capture locals. It outlives the test, hence the clear before a repeated run.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &m) {
              // Qt warns with this text when a view is told to close an editor that does not
              // belong to it. Other messages are dropped while this handler is installed.
              if (type == QtWarningMsg && m.contains(u"closeEditor"_s))
                  warnings << m;
          });
    TBenutzerrecht recht;
    recht.SetName(u"Fahrlehrer"_s);
    runEditor(recht, false, [](TfrmBenutzerrecht &dlg) {
        QTreeWidgetItem *first = rightRow(dlg, u"Datei"_s, u"Restore"_s);
        QTreeWidgetItem *second = rightRow(dlg, u"Datei"_s, u"Backup"_s);
        dlg.activateWindow();
        // Going back to the first row covers reopening an editor on a row that was already edited.
        for (QTreeWidgetItem *row : { first, second, first }) {
            const QRect r = dlg.vstRechte->visualItemRect(row);
            QTest::mouseClick(dlg.vstRechte->viewport(), Qt::LeftButton, {}, r.center());
            // Lets the event loop run, so that editors opened or closed by posted events settle
            // before the next step.
            QTest::qWait(20);
            if (TRightsEditLink *link = dlg.ActiveEditLink()) {
                QComboBox *combo = link->Combo();
                combo->showPopup();
                QTest::qWait(20);
                combo->hidePopup();
                combo->setCurrentIndex(1);
                QTest::keyClick(combo, Qt::Key_Down);
                QTest::qWait(20);
            }
        }
        QTest::mouseDClick(
            dlg.vstRechte->viewport(), Qt::LeftButton, {}, dlg.vstRechte->visualItemRect(second).center());
        QTest::qWait(20);
        dlg.btnOk->click();
    });
    // Restored before the check so that later tests log normally again.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u"\n"_s).toStdString();
}

// Leaving the tree for another field closes an open level editor and leaves the focus where
// the user put it; the level chosen before stays.
TEST_F(Benutzerrecht, LeavingTheTreeCancelsTheOpenEditor)
{
    TBenutzerrecht recht;
    recht.SetName(u"Fahrlehrer"_s);
    EXPECT_TRUE(runEditor(recht, false, [](TfrmBenutzerrecht &dlg) {
        dlg.activateWindow();
        QTreeWidgetItem *row = rightRow(dlg, u"Datei"_s, u"Restore"_s);
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(
            dlg.vstRechte->viewport(), Qt::LeftButton, {}, dlg.vstRechte->visualItemRect(row).center());
        // The click may open the editor only after further events, so this polls instead of
        // checking once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.ActiveEditLink() != nullptr; }));
        PickByMouse(dlg.ActiveEditLink()->Combo(), 1);
        QWidget *name = KeyTarget(dlg.edtName);
        QTest::mouseClick(name, Qt::LeftButton);
        // Waits for the close before testing focus, because a closing item editor can pull the
        // focus back to its view.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.ActiveEditLink() == nullptr; }));
        EXPECT_TRUE(name->hasFocus());
        EXPECT_EQ(row->text(1), u"Lesen und Schreiben"_s);
        QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
    }));
    EXPECT_EQ(rechteOf(recht)->RechteDatei()->Restore(), arReadWrite);
}
