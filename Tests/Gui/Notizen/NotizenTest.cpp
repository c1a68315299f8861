// The notes module as a user reaches it through the side bar, and its note editor, on a
// real database.
#include "GlyphCheck.h"
#include "KeyboardActions.h"
#include "LayoutCheck.h"
#include "QuestionDefaults.h"
#include "ShellTestSupport.h"
#include "TextPrinter.h"
#include "UserActions.h"

#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Notizen/frm_Notiz.h"
#include "Gui/Notizen/frm_Notizen.h"
#include "Gui/frm_Main.h"
#include "Models/u_NotizBOM.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/RichText/RichTextActions.h"
#include "Platform/RichText/RichTextEdit.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/Forms.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// The tests click this side-bar entry and then cast the current module to TfrmNotizen, so the
// number must be that of the notes entry. With another number the cast gives nullptr and the test
// stops at its ASSERT_NE.
constexpr int NotizenTag = 5;

// Types into the text as the user does, umlauts included; a line break is the Enter key.
void typeText(QWidget *widget, const QString &text)
{
    // Each character goes out as a key event that carries its text, since an umlaut has no simple
    // char-to-key mapping in QTest. Return needs its real key code to start a new paragraph.
    for (const QChar c : text) {
        if (c == u'\n')
            QTest::keyClick(widget, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Positions count characters from the start of the document, and a paragraph break counts as one.
// The cursor ends at to, which is not itself selected.
void selectText(TRichTextEdit *editor, int from, int to)
{
    // textCursor() hands out a copy, so the selection takes effect only through setTextCursor.
    // KeepAnchor holds the start in place while the position moves on.
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}

// The list must hold TNotiz objects, because the cast result is dereferenced directly. The
// subjects come in the order of SelectedObjects, so a caller expecting several sorts them first.
QStringList selectedSubjects(const TtiVTListView *list)
{
    QStringList subjects;
    for (const TPerObjAbs *obj : list->SelectedObjects())
        subjects << qobject_cast<const TNotiz *>(obj)->Betreff();
    return subjects;
}

// Stores a note without the editor, which lets a test choose both times freely. The returned OID
// serves to find the row again in the list or in SQL.
QString storeNotiz(const QString &betreff, TDateTime erstellt, TDateTime geaendert, const QString &text = {})
{
    TNotiz n;
    n.SetBetreff(betreff);
    n.SetNotiztext(text);
    n.SetErstelltAm(erstellt);
    n.SetGeaendertAm(geaendert);
    // posCreate marks the object as new, so that Save inserts a row.
    n.SetObjectState(posCreate);
    n.Save();
    return n.OIDAsString();
}

// A note text as the editor stores it.
QString editorHtml(const QString &html)
{
    // The round trip through QTextDocument turns short markup into the full HTML that Qt writes,
    // so a stored text can be compared as a string.
    QTextDocument document;
    document.setHtml(html);
    return document.toHtml();
}

// Runs action of the list frame with drive acting on the note editor it opens.
int runEditor(TfmCustomListFrame *frame, TAction *action, const std::function<void(TfrmNotiz &)> &drive)
{
    // The presenter must exist before Execute, which does not return until the modal editor has
    // closed. A dialog of another type makes the reference cast throw. The count returned is the
    // number of dialogs shown: 0 if none opened, more than 1 if the editor came up again.
    ScopedModalPresenter presenter([&drive](QDialog &d) { drive(dynamic_cast<TfrmNotiz &>(d)); });
    // Visible and enabled are read from the action just below, so its state has to match the
    // current list and rights first. A failed EXPECT is reported but does not keep the action from
    // running.
    frame->UpdateActions();
    EXPECT_TRUE(action->isVisible() && action->isEnabled()) << action->objectName().toStdString();
    action->Execute();
    return presenter.Count();
}

} // namespace

// Holds the data module and the main window for one test. Both live strictly inside the base
// fixture's set-up and tear-down, and the window lives inside the lifetime of the data module.
class NotizenDB : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first here and last in TearDown, so the database is there for as
        // long as the data module and the window exist.
        DatabaseFixture::SetUp();
        dm = std::make_unique<TdmDataBase>();
    }
    void TearDown() override
    {
        // Released by hand because GoogleTest runs TearDown before the member destructors; left to
        // those, both objects would outlive the base fixture's tear-down. The window goes before
        // the data module, the reverse of their creation.
        form.reset();
        dm.reset();
        DatabaseFixture::TearDown();
    }

    /// The main window with the user of rights (the administrator for nullptr), the notes
    /// module opened through its side-bar entry.
    TfrmNotizen *openNotizen(TRechte *rights = nullptr)
    {
        form = std::make_unique<TfrmMain>();
        // The login comes before UpdateActions, so that the window's actions are worked out for
        // this user before the side bar is clicked.
        LoginAs(rights);
        form->UpdateActions();
        form->SideBarItemClick(NotizenTag);
        // Gives nullptr if the click did not bring up the notes module, which is why callers
        // assert the result before using it.
        return qobject_cast<TfrmNotizen *>(form->CurrentModule());
    }

    // Declared first, so it is built before the data module and the window and destroyed after
    // them.
    TTestSettings Settings;
    std::unique_ptr<TdmDataBase> dm;
    std::unique_ptr<TfrmMain> form;
};

// Works in two passes: the first enters a formatted note and keeps the stored HTML and change
// time, the second opens the note again, confirms it untouched and compares both values with the
// kept ones.
TEST_F(NotizenDB, ANoteWithBoldTextAListAndALinkRoundTripsUnchanged)
{
    TfrmNotizen *module = openNotizen();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->lblFooterText->text(), u"Anzahl der Einträge: 0"_s);
    TfmCustomListFrame *frame = module->fmNotizen;

    runEditor(frame, frame->actAddListItem, [](TfrmNotiz &d) {
        EXPECT_EQ(d.windowTitle(), u"Notiz"_s);
        EXPECT_FALSE(d.tbRichText->isHidden());
        EXPECT_EQ(d.RichText->document()->defaultFont().family(), u"Arial"_s);
        EXPECT_EQ(d.tbRichText->cbFontSize->currentText(), u"12"_s);
        EXPECT_TRUE(d.edtBetreff->isAncestorOf(d.focusWidget())) << "a new note starts with its subject";
        TypeInto(d.edtBetreff, u"Elternabend im Mai"_s);
        d.RichText->setFocus();
        typeText(d.RichText, u"Wichtig für alle\nErster Punkt\nZweiter Punkt\nSiehe "_s);
        // Characters 0 to 6 are the word "Wichtig".
        selectText(d.RichText, 0, 7);
        d.RichTextActions->actBold->trigger();
        // The first paragraph fills 0 to 15 and its break is 16, so "Erster Punkt" starts at 17
        // and "Zweiter Punkt" at 30. Position 42 lies inside the latter, so the selection touches
        // both paragraphs but not the one with "Siehe". A list format applies to whole paragraphs,
        // so the last letter need not be selected.
        selectText(d.RichText, 17, 42);
        d.RichTextActions->actBullets->trigger();
        // The copied cursor still carries the bullet selection. Moving it to the end drops that
        // selection; otherwise insertHtml would replace the two list items with the link.
        QTextCursor end = d.RichText->textCursor();
        end.movePosition(QTextCursor::End);
        end.insertHtml(u"<a href=\"https://www.fahrschule-beispiel.de\">www.fahrschule-beispiel.de</a>"_s);
        EXPECT_TRUE(d.lblFooterText->text().startsWith(u"Erstellt am: "_s));
        d.btnOk->click();
    });
    ASSERT_EQ(Count(u"NOTIZ"_s), 1);
    EXPECT_EQ(module->lblFooterText->text(), u"Anzahl der Einträge: 1"_s);
    const QString stored = Scalar(u"select NOTIZTEXT from NOTIZ"_s);
    EXPECT_EQ(Scalar(u"select BETREFF from NOTIZ"_s), u"Elternabend im Mai"_s);
    // The span has to close right after the word, which shows that the bold format covers the
    // seven selected characters and no more.
    EXPECT_TRUE(stored.contains(u"font-weight:700;\">Wichtig</span>"_s)) << stored.toStdString();
    EXPECT_TRUE(stored.contains(u"<ul"_s));
    EXPECT_TRUE(stored.contains(u"<li"_s));
    EXPECT_TRUE(stored.contains(u"href=\"https://www.fahrschule-beispiel.de\""_s));
    const QString geaendert = Scalar(u"select GEAENDERT_AM from NOTIZ"_s);
    EXPECT_EQ(geaendert, Scalar(u"select ERSTELLT_AM from NOTIZ"_s)) << "a new note has no change time";

    // Shown again after another module: read from the database, opened, confirmed unchanged.
    {
        // Any message the other entry brings up is answered with OK, but only inside this block,
        // so the steps after it run without prepared answers.
        TQuestionAnswers notBuilt([](const MessageRequest &) { return mrOk; });
        form->SideBarItemClick(0);
    }
    form->SideBarItemClick(NotizenTag);
    ASSERT_EQ(frame->vlvList->RowCount(), 1);
    // The edit action works on the focused row, and the list has just been filled anew, so the
    // focus is set explicitly.
    frame->vlvList->SetFocusedObject(frame->vlvList->ObjectAt(0), true);
    runEditor(frame, frame->actEditListItem, [&stored](TfrmNotiz &d) {
        // Loading must give back the stored markup exactly; if Qt rewrote it on the way in,
        // confirming an untouched note would store a different text.
        EXPECT_EQ(d.RichText->HtmlText(), stored);
        EXPECT_EQ(d.RichText->toPlainText(),
            u"Wichtig für alle\nErster Punkt\nZweiter Punkt\nSiehe www.fahrschule-beispiel.de"_s);
        EXPECT_EQ(d.edtBetreff->Text(), u"Elternabend im Mai"_s);
        d.btnOk->click();
    });
    EXPECT_EQ(Scalar(u"select NOTIZTEXT from NOTIZ"_s), stored);
    // OK without a change must not count as an edit, so the change time stays as it was.
    EXPECT_EQ(Scalar(u"select GEAENDERT_AM from NOTIZ"_s), geaendert);
}

// Return in the font-size box applies the size; it does not reach "&Ok" and save the note.
TEST_F(NotizenDB, ReturnInTheFontSizeBoxSizesTheTextAndKeepsTheEditorOpen)
{
    TfrmNotizen *module = openNotizen();
    ASSERT_NE(module, nullptr);
    TQuestionAnswers messages([](const MessageRequest &r) { return r.DefaultButton; });
    runEditor(module->fmNotizen, module->fmNotizen->actAddListItem, [](TfrmNotiz &d) {
        // Type and Press name no widget, so their keys go to whatever has the focus in the active
        // window. The first text lands in the subject because a new note starts there.
        MakeActive(&d);
        Type(u"Elternabend"_s);
        QTest::mouseClick(d.RichText->viewport(), Qt::LeftButton);
        Type(u"Text"_s);
        // The whole text is selected before the focus moves to the size box, so that the new size
        // has something to apply to.
        Press(Qt::Key_A, Qt::ControlModifier);
        QTest::mouseClick(d.tbRichText->cbFontSize, Qt::LeftButton);
        // Selects the old size in the box, so that "18" replaces it and is not added to it.
        Press(Qt::Key_A, Qt::ControlModifier);
        Type(u"18"_s);
        Press(Qt::Key_Return);
        EXPECT_TRUE(d.isVisible()) << "Return closed the editor";
        EXPECT_EQ(d.RichText->currentCharFormat().fontPointSize(), 18);
    });
    // OK is never clicked, so a stored row could only come from Return reaching the default
    // button.
    EXPECT_EQ(Count(u"NOTIZ"_s), 0);
}

TEST_F(NotizenDB, EditingSetsTheChangeTimeThatTheListShows)
{
    const TDateTime erstellt = EncodeDateTime(2024, 2, 29, 9, 15);
    storeNotiz(u"Fahrzeug zum TÜV"_s, erstellt, erstellt, u"Termin vereinbaren"_s);
    // Set after the note is stored and before it is edited, so the change time to expect is exact.
    TTestClock clock(EncodeDateTime(2024, 3, 1, 17, 42));
    TfrmNotizen *module = openNotizen();
    ASSERT_NE(module, nullptr);
    TtiVTListView *list = module->fmNotizen->vlvList;
    ASSERT_EQ(list->RowCount(), 1);
    // Column 1 shows the creation time and column 2 the change time, which stays empty while the
    // two are equal.
    EXPECT_EQ(list->Model()->CellText(list->ObjectAt(0), 1), u"29.02.2024 - 09:15"_s);
    EXPECT_EQ(list->Model()->CellText(list->ObjectAt(0), 2), QString());

    list->SetFocusedObject(list->ObjectAt(0), true);
    runEditor(module->fmNotizen, module->fmNotizen->actEditListItem, [](TfrmNotiz &d) {
        EXPECT_EQ(d.RichText->toPlainText(), u"Termin vereinbaren"_s) << "a plain text shows as it is";
        EXPECT_EQ(d.lblFooterText->text(), u"Erstellt am: 29.02.2024"_s);
        // Typing goes in at the cursor, so it is moved to the end and set back into the editor
        // first; the new words then follow "vereinbaren".
        QTextCursor end = d.RichText->textCursor();
        end.movePosition(QTextCursor::End);
        d.RichText->setTextCursor(end);
        typeText(d.RichText, u" bis Freitag"_s);
        d.btnOk->click();
    });
    // The first 16 characters are the date with hours and minutes; whatever follows is left out of
    // the comparison.
    EXPECT_EQ(Scalar(u"select GEAENDERT_AM from NOTIZ"_s).left(16), u"01.03.2024 17:42"_s);
    EXPECT_TRUE(Scalar(u"select NOTIZTEXT from NOTIZ"_s).contains(u"Termin vereinbaren bis Freitag"_s));
    EXPECT_EQ(list->Model()->CellText(list->ObjectAt(0), 2), u"01.03.2024 - 17:42"_s);

    // Cancel changes nothing.
    runEditor(module->fmNotizen, module->fmNotizen->actEditListItem, [](TfrmNotiz &d) {
        TypeInto(d.edtBetreff, u"Verworfen"_s);
        d.btnCancel->click();
    });
    EXPECT_EQ(Scalar(u"select BETREFF from NOTIZ"_s), u"Fahrzeug zum TÜV"_s);
}

// Sorted by the change time, a note changed in the editor moves to its new place.
TEST_F(NotizenDB, AnEditedNoteIsSortedAgainByItsChangeTime)
{
    const TDateTime erstellt = EncodeDateTime(2023, 11, 1, 8, 0);
    // Both notes have the same creation time, so only the change time can decide their order.
    const QString maerz = storeNotiz(u"März"_s, erstellt, EncodeDateTime(2024, 3, 1, 10, 0));
    const QString dezember = storeNotiz(u"Dezember"_s, erstellt, EncodeDateTime(2023, 12, 15, 10, 0));
    TTestClock clock(EncodeDateTime(2024, 4, 2, 11, 30));
    // shown as the program starts (the header takes clicks only on a shown list)
    form = std::make_unique<TfrmMain>();
    ShowStartedMainWindow(*form);
    form->SideBarItemClick(NotizenTag);
    auto *module = qobject_cast<TfrmNotizen *>(form->CurrentModule());
    ASSERT_NE(module, nullptr);
    TtiVTListView *list = module->fmNotizen->vlvList;
    // Reads the rows from top to bottom by OID, as the subject of one note changes during the
    // test.
    const auto shown = [&] {
        QStringList oids;
        for (int row = 0; row < list->RowCount(); ++row)
            oids << list->ObjectAt(row)->OID().AsString();
        return oids;
    };
    ClickHeader(list->Tree(), 2);
    // As text, "01.03.2024" would come before "15.12.2023", so this order also proves that the
    // column sorts by time and not by the text shown.
    EXPECT_EQ(shown(), (QStringList { dezember, maerz })); // 15.12.2023 before 01.03.2024
    list->SetFocusedObject(list->ObjectAt(0), true);
    runEditor(module->fmNotizen, module->fmNotizen->actEditListItem, [](TfrmNotiz &d) {
        TypeInto(d.edtBetreff, u"Dezember, erledigt"_s);
        d.btnOk->click();
    });
    // Saving gave the December note the clock's time, 02.04.2024 11:30, which is later than
    // 01.03.2024. It moves to the end without another click on the header.
    EXPECT_EQ(shown(), (QStringList { maerz, dezember }));
}

// Checks when a note counts as changed: NotizGeaendertText gives an empty text for a difference of
// seconds within the same minute and otherwise the date and time of the change.
TEST(NotizGeaendert, EmptyWithinTheMinuteOfCreation)
{
    const TDateTime erstellt = EncodeDateTime(2024, 12, 31, 23, 59);
    const struct
    {
        const char *name;
        TDateTime geaendert;
        QString shown;
    } cases[] = {
        { "unchanged", erstellt, QString() },
        { "30 seconds later", erstellt + 30.0 / 86400, QString() },
        { "a minute later", erstellt + 61.0 / 86400, u"01.01.2025 - 00:00"_s },
        { "same time, another day", erstellt + 1, u"01.01.2025 - 23:59"_s },
        { "an hour later", erstellt - 1.0 / 24, u"31.12.2024 - 22:59"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NotizGeaendertText(erstellt, c.geaendert), c.shown);
    }
}

TEST_F(NotizenDB, SearchSelectsEverySubjectWithTheTextAndDeletesThemAtOnce)
{
    const TDateTime t = EncodeDateTime(2024, 5, 2, 8, 0);
    // "mai" is to be found at the start, inside "Email" and in capitals, so three of the five
    // match. "Maße" shares only its first two letters with it, and "Juni" has none of the word.
    for (const QString &betreff :
        { u"Mai-Termine"_s, u"Email an den TÜV"_s, u"Juni"_s, u"Prüfungen im MAI"_s, u"Maße"_s })
        storeNotiz(betreff, t, t);
    TfrmNotizen *module = openNotizen();
    ASSERT_NE(module, nullptr);
    TtiVTListView *list = module->fmNotizen->vlvList;
    ASSERT_EQ(list->RowCount(), 5);

    module->edtSuchbegriff->setFocus();
    module->edtSuchbegriff->lineEdit()->setText(u"mai"_s);
    QTest::keyClick(module->edtSuchbegriff->lineEdit(), Qt::Key_Return, Qt::ControlModifier);
    QStringList hits = selectedSubjects(list);
    // Sorted because the order of the selected objects is not what is being tested.
    hits.sort();
    EXPECT_EQ(hits, (QStringList { u"Email an den TÜV"_s, u"Mai-Termine"_s, u"Prüfungen im MAI"_s }));
    EXPECT_EQ(module->edtSuchbegriff->itemText(0), u"mai"_s) << "the box remembers the search";

    // an empty search leaves the selection; the button searches as well
    module->edtSuchbegriff->lineEdit()->clear();
    module->tbtnSuche->click();
    // The three hits of the search before are still selected.
    EXPECT_EQ(list->SelectedCount(), 3);
    module->edtSuchbegriff->lineEdit()->setText(u"juni"_s);
    module->tbtnSuche->click();
    EXPECT_EQ(selectedSubjects(list), QStringList { u"Juni"_s });
    // Searching for "juni" had replaced the selection, so the three notes are selected again for
    // the deletion.
    module->edtSuchbegriff->lineEdit()->setText(u"mai"_s);
    module->tbtnSuche->click();

    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    // No editor opens here, so runEditor is not used and the actions are refreshed by hand.
    module->fmNotizen->UpdateActions();
    module->fmNotizen->actDeleteListItem->Execute();
    // One question covers the whole selection and names its size; a question for each note would
    // give three texts.
    EXPECT_EQ(Texts(messages), QStringList { u"Sind Sie sicher, dass Sie die 3 Einträge löschen wollen?"_s });
    EXPECT_EQ(Count(u"NOTIZ"_s), 2);
    EXPECT_EQ(list->RowCount(), 2);
    EXPECT_EQ(module->lblFooterText->text(), u"Anzahl der Einträge: 2"_s);
}

// The searches the box remembers show the dots of capital umlauts in its list: "Öl" never
// reads as "Ol".
TEST_F(NotizenDB, TheRememberedSearchesShowTheirWholeGlyphs)
{
    TfrmNotizen *module = openNotizen();
    ASSERT_NE(module, nullptr);
    QComboBox *box = module->edtSuchbegriff;
    // Each search goes to the top of the remembered ones, so after the three the rows read "Mai",
    // "Ol", "Öl".
    for (const QString &begriff : { u"Öl"_s, u"Ol"_s, u"Mai"_s }) {
        box->setFocus();
        box->lineEdit()->setText(begriff);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return, Qt::ControlModifier);
    }
    // The comparison below names its rows by number, so their contents are made sure of first.
    ASSERT_EQ(box->itemText(1), u"Ol"_s);
    ASSERT_EQ(box->itemText(2), u"Öl"_s);
    QAbstractItemView *view = OpenList(box);
    // Rows 2 and 1 differ only in the dots of the umlaut, so comparing them singles out the dots.
    // More than nine tenths of them must be visible.
    EXPECT_GT(ShownShareOfMarks(view, 2, 1), 0.9) << "the dots are cut off";
    QTest::keyClick(view, Qt::Key_Escape);
}

TEST_F(NotizenDB, AReadOnlyUserSeesTheTextWithoutTheToolbar)
{
    const TDateTime t = EncodeDateTime(2024, 5, 2, 8, 0);
    const QString text = editorHtml(u"<p><b>fett</b> und normal</p>"_s);
    storeNotiz(u"Nur lesen"_s, t, t, text);
    TRechte rechte;
    // Reading alone is granted, so the three actions that change the list must vanish and the
    // editor is reached through the view action.
    rechte.RechteHauptpunkte()->SetNotizen(arRead);
    TfrmNotizen *module = openNotizen(&rechte);
    ASSERT_NE(module, nullptr);
    TfmCustomListFrame *frame = module->fmNotizen;
    frame->UpdateActions();
    EXPECT_FALSE(frame->actAddListItem->isVisible());
    EXPECT_FALSE(frame->actEditListItem->isVisible());
    EXPECT_FALSE(frame->actDeleteListItem->isVisible());

    frame->vlvList->SetFocusedObject(frame->vlvList->ObjectAt(0), true);
    runEditor(frame, frame->actViewListItem, [](TfrmNotiz &d) {
        EXPECT_TRUE(d.tbRichText->isHidden());
        EXPECT_TRUE(d.RichText->isReadOnly());
        EXPECT_TRUE(d.btnOk->isHidden());
        EXPECT_FALSE(d.btnDrucken->isHidden());
        EXPECT_EQ(d.RichText->toPlainText(), u"fett und normal"_s);
        // The keys are sent straight to the widget, so only its read-only state can keep the text
        // as it is.
        typeText(d.RichText, u"x"_s);
        EXPECT_EQ(d.RichText->toPlainText(), u"fett und normal"_s);
        d.btnCancel->click();
    });
    EXPECT_EQ(Scalar(u"select NOTIZTEXT from NOTIZ"_s), text);
}

TEST_F(NotizenDB, ASubjectIsNeeded)
{
    TfrmNotizen *module = openNotizen();
    ASSERT_NE(module, nullptr);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    // Captured by reference, so that the message can be checked while the refused dialog is still
    // open.
    runEditor(module->fmNotizen, module->fmNotizen->actAddListItem, [&messages](TfrmNotiz &d) {
        typeText(d.RichText, u"Text ohne Betreff"_s);
        d.btnOk->click();
        EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
        ASSERT_EQ(messages.Requests().size(), 1);
        // Trimmed and split, the message must be exactly the heading and one line for the subject;
        // a complaint about any further field would fail the comparison.
        EXPECT_EQ(messages.Requests().last().Text.trimmed().split(u'\n'),
            (QStringList { u"Bei der Überprüfung der Eingabefelder sind Fehler aufgetreten:"_s,
                u"- Das Eingabefeld \"Betreff\" darf nicht leer sein."_s }));
        d.btnCancel->click();
    });
    EXPECT_EQ(Count(u"NOTIZ"_s), 0);
    EXPECT_EQ(module->fmNotizen->vlvList->RowCount(), 0);
}

// A refused save of a new note shows why and opens the editor again with subject and text:
// cancelled, nothing is listed; confirmed once the database takes notes, it is stored.
TEST_F(NotizenDB, AFailedSaveOfANewNoteOpensTheEditorAgainWithTheInput)
{
    Exec(u"create exception E_NOTIZ_GESPERRT 'Notizen sind gesperrt'"_s);
    // Blocks or frees the table through a trigger that raises the exception before each insert, so
    // the refusal comes from the database itself. The application's connection is then renewed, so
    // the next save runs on one opened after the change.
    const auto sperren = [this](bool gesperrt) {
        Exec(gesperrt ? u"create trigger TR_NOTIZ_GESPERRT for NOTIZ before insert as begin exception "
                        u"E_NOTIZ_GESPERRT; end"_s
                      : u"drop trigger TR_NOTIZ_GESPERRT"_s);
        gTIPerMgr().DisconnectDatabase();
        gTIPerMgr().ConnectDatabase(u"IBX"_s, { DatabaseName(), u"SYSDBA"_s, u"masterkey"_s });
    };
    sperren(true);
    TfrmNotizen *module = openNotizen();
    ASSERT_NE(module, nullptr);
    TtiVTListView *list = module->fmNotizen->vlvList;
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    // The cancelled pass has to come first, because the second one drops the trigger for good. The
    // counts build on this: still 0 after the first pass, 1 after the second.
    for (const bool retry : { false, true }) {
        SCOPED_TRACE(retry ? "confirmed again" : "cancelled");
        int shown = 0;
        runEditor(module->fmNotizen, module->fmNotizen->actAddListItem, [&](TfrmNotiz &d) {
            // The same function drives both showings of the editor: the first enters the note and
            // is refused, the second finds the input again and ends the editing.
            if (++shown == 1) {
                TypeInto(d.edtBetreff, u"Geht verloren?"_s);
                typeText(d.RichText, u"Wichtiger Text"_s);
                d.btnOk->click();
                return;
            }
            EXPECT_EQ(d.edtBetreff->Text(), u"Geht verloren?"_s);
            EXPECT_TRUE(d.RichText->toPlainText().contains(u"Wichtiger Text"_s));
            if (retry) {
                // The trigger is dropped while the editor is open, so the very same input can be
                // stored by a second OK.
                sperren(false);
                d.btnOk->click();
            } else {
                d.btnCancel->click();
            }
        });
        EXPECT_EQ(shown, 2) << "the editor opens again after the refusal";
        ASSERT_FALSE(messages.Requests().isEmpty());
        EXPECT_EQ(messages.Requests().last().Icon, mtError);
        EXPECT_TRUE(messages.Requests().last().Text.contains(u"Notizen sind gesperrt"_s))
            << messages.Requests().last().Text.toStdString();
        EXPECT_EQ(Count(u"NOTIZ"_s), retry ? 1 : 0);
        EXPECT_EQ(list->RowCount(), retry ? 1 : 0) << "only a stored note is listed";
    }
    EXPECT_TRUE(Scalar(u"select NOTIZTEXT from NOTIZ"_s).contains(u"Wichtiger Text"_s));
}

// A note that another workstation deleted is said to be gone, never opened again as if stored:
// "Ja" to the reload offer after the refused OK ends the editing, and one deleted before it is
// opened opens no editor; the note leaves the list either way.
TEST_F(NotizenDB, ANoteDeletedElsewhereIsOfferedAsDeleted)
{
    const TDateTime erstellt = EncodeDateTime(2024, 2, 29, 9, 15);
    const QString tuev = storeNotiz(u"Fahrzeug zum TÜV"_s, erstellt, erstellt, u"Termin vereinbaren"_s);
    const QString schluessel = storeNotiz(u"Schlüssel"_s, erstellt, erstellt, u"Zweitschlüssel"_s);
    TfrmNotizen *module = openNotizen();
    ASSERT_NE(module, nullptr);
    TtiVTListView *list = module->fmNotizen->vlvList;
    ASSERT_EQ(list->RowCount(), 2);
    // Deletes by plain SQL past the application's objects, so the list goes on showing the note
    // until the application notices.
    const auto deleteElsewhere
        = [this](const QString &oid) { Exec(u"delete from NOTIZ where OID = :P1"_s, { oid }); };
    const QString gone
        = u"Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz gelöscht und kann nicht "
          u"mehr gespeichert werden."_s;

    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    list->SelectByOID(tuev, false);
    int shown = 0;
    runEditor(module->fmNotizen, module->fmNotizen->actEditListItem, [&](TfrmNotiz &d) {
        // Should the editor come up again, it is cancelled at once, so the test fails on the count
        // below and does not go round in a loop.
        if (++shown > 1) {
            d.btnCancel->click();
            return;
        }
        // Deleted only after the editor has loaded the note, so the loss is first noticed when OK
        // tries to save.
        deleteElsewhere(tuev);
        typeText(d.RichText, u"Neuer Text"_s);
        d.btnOk->click();
    });
    EXPECT_EQ(shown, 1) << "the deleted note is not opened again";
    // The refused save brings two messages: the offer to reload, answered with Yes, and then the
    // news that the record is gone.
    ASSERT_EQ(Texts(messages).size(), 2);
    EXPECT_TRUE(Texts(messages).first().contains(u"Soll der Datensatz jetzt neu geladen werden?"_s));
    EXPECT_EQ(Texts(messages).last(), gone);
    ASSERT_EQ(list->RowCount(), 1);
    EXPECT_EQ(list->ObjectAt(0)->OID().AsString(), schluessel);
    EXPECT_EQ(module->lblFooterText->text(), u"Anzahl der Einträge: 1"_s);
    EXPECT_EQ(Count(u"NOTIZ"_s), 1);

    // This time the note goes before the editor is asked for, while its row is still listed and
    // can be selected.
    deleteElsewhere(schluessel);
    list->SelectByOID(schluessel, false);
    shown = 0;
    runEditor(module->fmNotizen, module->fmNotizen->actEditListItem, [&](TfrmNotiz &d) {
        ++shown;
        d.btnCancel->click();
    });
    EXPECT_EQ(shown, 0);
    // The messages add up over the whole test: two from the first note and one here, since with no
    // save refused there is no reload offer.
    ASSERT_EQ(Texts(messages).size(), 3);
    EXPECT_EQ(Texts(messages).last(), gone);
    EXPECT_EQ(list->RowCount(), 0);
    EXPECT_EQ(module->lblFooterText->text(), u"Anzahl der Einträge: 0"_s);
}

// A note opened before opens again with the text another workstation stored meanwhile.
TEST_F(NotizenDB, ANoteChangedElsewhereOpensAsStored)
{
    const TDateTime erstellt = EncodeDateTime(2024, 2, 29, 9, 15);
    const QString oid = storeNotiz(u"Fahrzeug zum TÜV"_s, erstellt, erstellt, u"Termin vereinbaren"_s);
    TfrmNotizen *module = openNotizen();
    ASSERT_NE(module, nullptr);
    TtiVTListView *list = module->fmNotizen->vlvList;
    list->SelectByOID(oid, false);
    const auto open = [&](const std::function<void(TfrmNotiz &)> &drive) {
        return runEditor(module->fmNotizen, module->fmNotizen->actEditListItem, drive);
    };
    // This first opening loads the note into its object, so the second one has an old text that it
    // could wrongly show.
    EXPECT_EQ(open([](TfrmNotiz &d) {
        EXPECT_EQ(d.RichText->toPlainText(), u"Termin vereinbaren"_s);
        d.btnCancel->click();
    }),
        1);
    // Changes the row behind the loaded object; the next opening must therefore read from the
    // database and not reuse what it holds.
    Exec(u"update NOTIZ set BETREFF = 'TÜV erledigt', NOTIZTEXT = 'Plakette bis 2026' where OID = :P1"_s,
        { oid });
    EXPECT_EQ(open([](TfrmNotiz &d) {
        EXPECT_EQ(d.edtBetreff->Text(), u"TÜV erledigt"_s);
        EXPECT_EQ(d.RichText->toPlainText(), u"Plakette bis 2026"_s);
        d.btnCancel->click();
    }),
        1);
    // The list shows the new subject too, although the editor was cancelled: reading the note
    // again is enough to update its row.
    EXPECT_EQ(list->Model()->CellText(list->ObjectAt(0), 0), u"TÜV erledigt"_s);
}

TEST_F(NotizenDB, OnlyWebLinksOpen)
{
    QStringList opened;
    // Records the addresses in place of opening them, so the test starts no browser.
    SetWebLinkOpener([&opened](const QUrl &url) {
        opened << url.toString();
        return true;
    });
    TfrmNotizen *module = openNotizen();
    ASSERT_NE(module, nullptr);
    runEditor(module->fmNotizen, module->fmNotizen->actAddListItem, [](TfrmNotiz &d) {
        for (const QString &href : { u"www.fahrschule.de"_s, u"file:///etc/passwd"_s, u"/usr/bin/xterm"_s,
                 u"http://example.org/a"_s, u"javascript:alert(1)"_s })
            Q_EMIT d.RichText->HyperlinkClicked(href);
        d.btnCancel->click();
    });
    // The opener refers to the local list, so it is taken out before that list goes out of scope.
    SetWebLinkOpener({});
    EXPECT_EQ(opened, (QStringList { u"https://www.fahrschule.de"_s, u"http://example.org/a"_s }));
}

TEST_F(NotizenDB, ModuleAndEditorAreWholeOnScreen)
{
    const TDateTime t = EncodeDateTime(2024, 5, 2, 8, 0);
    // Changed two days after its creation, so the change-time column has a text to lay out as
    // well.
    storeNotiz(u"Elternabend"_s, t, t + 2,
        editorHtml(u"<p><b>Elternabend</b> am <i>Dienstag</i> um 19 Uhr</p>"
                   "<ul><li>Anmeldung im Büro</li><li>Unterlagen: siehe <a "
                   "href=\"https://www.example.org\">www.example.org</a></li></ul>"_s));
    TfrmNotizen *module = openNotizen();
    ASSERT_NE(module, nullptr);
    // The module alone at the size of the main window's working area (showing the main
    // window would start the program's start-up steps).
    module->setParent(nullptr);
    module->resize(900, 600);
    module->show();
    // Lets pending events run, so that the layout is settled before it is measured and the picture
    // taken.
    QTest::qWait(0);
    EXPECT_EQ(LayoutProblems(module), QStringList());
    SaveShot(module, u"Notizen"_s);
    module->hide();
    // Back under the main window, the module is owned by it again and is destroyed together with
    // it in TearDown.
    module->setParent(form->pnlWorkingArea);
    module->fmNotizen->vlvList->SetFocusedObject(module->fmNotizen->vlvList->ObjectAt(0), true);
    runEditor(module->fmNotizen, module->fmNotizen->actEditListItem, [](TfrmNotiz &d) {
        QTest::qWait(0);
        EXPECT_EQ(LayoutProblems(&d), QStringList());
        SaveShot(&d, u"Notiz"_s);
        d.btnCancel->click();
    });
}
