/*
 * Drives the settings dialog page by page and compares three places: the editors, the options in
 * memory and the sections of the settings file. Open creates the dialog and Show brings up a page,
 * whose edits first go to a working copy. Applying, OK, or a yes on leaving the page carries them
 * into the options and the file, while a no or a cancel must leave both alone. TakeEnabled serves
 * as the sign of a pending change, and a missing file at IniPath as proof that nothing was
 * written. Options and answers to messages have to be set up before the step that uses them.
 */
#include "EinstellungenTestSupport.h"
#include "Gui/Einstellungen/fm_EnOptionen.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/u_MessageWindow.h"
#include "QuestionDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class Einstellungen : public SettingsFixture
{
};

TEST_F(Einstellungen, EveryPageOpensWithItsHeaderAndTheValuesOfItsSection)
{
    // These values are set before the dialog opens, because the pages show what the options
    // contain then. They come back below as an unchecked box, as "45" on the page "Planung" and as
    // "Gelb" for cbxBandAusgabe1.
    GetOptions().Fragen()->SetAskBeforeFastTerminate(false);
    GetOptions().Planung()->SetDefaultPruefungsdauer(45);
    GetOptions().Buchhaltung()->Farben()->SetBandAusgabe1(clYellow);
    TfrmEinstellungen &dlg = Open();
    EXPECT_EQ(dlg.windowTitle(), u"Einstellungen"_s);
    // "Optionen" opens first.
    ASSERT_NE(dlg.ModuleManager->ActiveModule(), nullptr);
    EXPECT_EQ(dlg.ModuleManager->ActiveModule()->Caption, u"Optionen"_s);
    // Counts the nodes of the top level only; the other pages of the table below hang beneath
    // them.
    EXPECT_EQ(dlg.vstNavBar->topLevelItemCount(), 6);

    const struct
    {
        const char16_t *caption;
        // Tells pages with the same caption apart, counted from 0: "Farben" appears three times,
        // as 0, 1 and 2.
        int occurrence;
        const char16_t *header;
        const char16_t *editor; // an editor of the page and the text it shows
        // Null where the editor has no text to compare, such as a check box or an embedded frame;
        // then only its presence is checked.
        const char16_t *text;
    } pages[] = {
        { u"Optionen", 0, u"Allgemeine Einstellungen bearbeiten...", u"edtNG", u"49" },
        { u"Farben (Infos)", 0, u"Farben bearbeiten...", u"cbxInfoFarbeRot", u"Eigene Farbe #FF9999" },
        { u"Farben (Listen)", 0, u"Farben bearbeiten...", u"cbxBandFarbe1", u"Weiß" },
        { u"Abfragen", 0, u"Abfrage Einstellungen bearbeiten...", u"chkAskBeforeFastTerminate", nullptr },
        { u"Druckkopien", 0, u"Druckkopie Einstellungen bearbeiten...", u"edtPrintCopiesFilePathRechnung",
            u"<BV-Rechnungen>" },
        { u"WebUpdate", 0, u"WebUpdate Einstellungen bearbeiten...", u"edtNewLzrModulsRemindInterval",
            u"14" },
        { u"Daten-Backup", 0, u"Allgemeine Einstellungen bearbeiten...", u"edtBackupRemindInterval", u"7" },
        { u"Verwaltung", 0, u"Verwaltungseinstellungen bearbeiten...", u"edtProtectedBackupDates", u"10" },
        { u"Ausbildung", 0, u"Allgemeine Einstellungen bearbeiten...", u"chkBemerkungInUebersichtAnzeigen",
            nullptr },
        { u"Farben (Praxis)", 0, u"Farben der Praxisliste bearbeiten...", u"cbxBandNachtfahrt",
            u"Eigene Farbe #DEC4B0" },
        { u"Buchhaltung", 0, u"Allgemeine Einstellungen bearbeiten...", u"chkNurAktiveKonten", nullptr },
        { u"Farben", 0, u"Farben bearbeiten...", u"cbxBandAusgabe1", u"Gelb" },
        { u"Steuersätze", 0, u"Steuersätze bearbeiten...", u"edtMwStSatzList", u"19 | 7 | 0" },
        { u"Buchungskreise", 0, u"Buchungskreis hinzufügen, bearbeiten oder löschen...", u"fmBuchungskreis",
            nullptr },
        { u"Rechnungsnummer", 0, u"Vorlage Rechnungsnummer bearbeiten...", u"edtPattern",
            u"<JAHR_KURZ><MONAT><LFDNR_FMT3>-01" },
        { u"Planung", 0, u"Allgemeine Einstellungen bearbeiten...", u"edtDefaultPruefungsdauer", u"45" },
        { u"Farben", 1, u"Farben des Plantools bearbeiten...", u"cbxEintragGruppenFarbe", u"Gelb" },
        { u"Führerscheinklasse", 0, u"Allgemeine Einstellungen bearbeiten...", u"chkAutomatischePruefung",
            nullptr },
        { u"Farben", 2, u"Farben der Führerscheinklasse bearbeiten...", u"cbxVorhanden", u"Grün" },
    };
    int shown = 0;
    for (const auto &p : pages) {
        const QString caption = QString::fromUtf16(p.caption);
        SCOPED_TRACE(caption.toStdString() + " " + std::to_string(p.occurrence));
        auto *frame = Show<TfmCustomOptionFrame>(caption, p.occurrence);
        ASSERT_NE(frame, nullptr);
        // Counted after the frame was found, so the total below stands for pages that really
        // opened.
        ++shown;
        EXPECT_EQ(dlg.lblHeaderText->FullText(), QString::fromUtf16(p.header));
        EXPECT_TRUE(frame->isVisible());
        EXPECT_NE(frame->WorkingCopy(), nullptr);
        // The page must edit a copy. If it worked on the data object of the module itself, cancel
        // could not discard an edit.
        EXPECT_NE(frame->WorkingCopy(), dlg.ModuleManager->ActiveModule()->DataObject.data());
        QWidget *editor = frame->findChild<QWidget *>(QString::fromUtf16(p.editor));
        ASSERT_NE(editor, nullptr);
        if (p.text)
            if (auto *edit = qobject_cast<TcxCustomEdit *>(editor)) {
                EXPECT_EQ(edit->Text(), QString::fromUtf16(p.text));
            }
        // Filling the editors must not count as an edit, or the user would be asked to save on
        // leaving a page that was only looked at.
        EXPECT_FALSE(TakeEnabled()); // showing a page changes nothing
    }
    // Equals the number of rows in the table; a row added there needs this number raised too.
    EXPECT_EQ(shown, 19);
    auto *fragen = Show<TfmCustomOptionFrame>(u"Abfragen"_s);
    // The table gives no text for this page, so its boxes are checked here: the first follows the
    // value set at the start, the second shows a value this test didn't touch.
    EXPECT_FALSE(fragen->findChild<TcxCheckBox *>(u"chkAskBeforeFastTerminate"_s)->Checked());
    EXPECT_TRUE(fragen->findChild<TcxCheckBox *>(u"chkAskCanEditGedruckteRechnung"_s)->Checked());
}

TEST_F(Einstellungen, TheDialogKeepsItsWidthThroughEveryPageAndEachPageFits)
{
    TfrmEinstellungen &dlg = Open();
    // Taken before any page is clicked, as the measure for all of them. A page that needs more
    // room must not widen the dialog.
    const int width = dlg.width();
    int pages = 0;
    for (QTreeWidgetItemIterator it(dlg.vstNavBar); *it; ++it) {
        const TModuleInfo *module = TfrmCustomTreePaneDialog::NodeModule(*it);
        ASSERT_NE(module, nullptr);
        SCOPED_TRACE(module->Caption.toStdString());
        // The node has to be scrolled into view first, because the click goes to the centre of its
        // rectangle in the viewport and would miss a node outside it.
        dlg.vstNavBar->scrollToItem(*it);
        QTest::mouseClick(
            dlg.vstNavBar->viewport(), Qt::LeftButton, {}, dlg.vstNavBar->visualItemRect(*it).center());
        // Lets the layout requests of the new page run, so the widths below are final.
        QCoreApplication::processEvents();
        ASSERT_EQ(dlg.ModuleManager->ActiveModule(), module);
        const QWidget *frame = module->Frame;
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(dlg.width(), width);
        // Together with the fixed width of the dialog this means that each page has to manage with
        // the room given, not less than its own minimum.
        EXPECT_GE(frame->width(), frame->minimumSizeHint().width());
        ++pages;
    }
    // The same 19 as in the test of the headers, but counted from the tree, so a page missing from
    // the table there shows up here.
    EXPECT_EQ(pages, 19);
}

TEST_F(Einstellungen, OkWritesOnlyTheChangedSection)
{
    TfrmEinstellungen &dlg = Open();
    auto *fragen = Show<TfmCustomOptionFrame>(u"Abfragen"_s);
    Toggle(fragen->findChild<TcxCheckBox *>(u"chkAskBeforeFastTerminate"_s));
    EXPECT_TRUE(TakeEnabled());
    EXPECT_TRUE(GetOptions().Fragen()->AskBeforeFastTerminate()); // only the copy so far
    // The click carries the copy into the options and closes the dialog, so the result, the option
    // and the file can be checked right after it.
    dlg.btnOk->click();
    EXPECT_EQ(dlg.ModalResult(), mrOk);
    EXPECT_FALSE(GetOptions().Fragen()->AskBeforeFastTerminate());
    // Compares the complete list of sections, so any section written beside the changed one fails
    // the test.
    EXPECT_EQ(FileSections(), QStringList { u"Options.Fragen"_s });
    EXPECT_EQ(FileValue(u"Options.Fragen"_s, u"AskBeforeFastTerminate"_s), u"0"_s);
}

TEST_F(Einstellungen, CancelWritesNothing)
{
    // Starts as true, so the false checked below can only come from Execute.
    bool readOnlyResult = true;
    // Execute returns only when the dialog is closed. The presenter therefore has to be ready
    // before, and it does the editing and the cancel from inside.
    ScopedModalPresenter presenter([&](QDialog &d) {
        // The cast to a reference throws if another dialog appears, instead of going on with a
        // wrong one.
        auto &dlg = dynamic_cast<TfrmEinstellungen &>(d);
        QCoreApplication::processEvents();
        // The lambda is called on the spot: it selects the node "Daten-Backup", shows its page and
        // yields the frame.
        auto *backup = [&] {
            dlg.vstNavBar->setCurrentItem([&] {
                for (QTreeWidgetItemIterator it(dlg.vstNavBar); *it; ++it)
                    if ((*it)->text(0) == u"Daten-Backup"_s)
                        return *it;
                // The cast gives both return statements the same type, which a lambda without a
                // declared return type requires.
                return static_cast<QTreeWidgetItem *>(nullptr);
            }());
            dlg.ShowFocusedModule();
            return dlg.ModuleManager->ActiveModule()->Frame.data();
        }();
        // Leaves a real change pending; without it the test would only show that an untouched
        // dialog writes nothing.
        Toggle(backup->findChild<TcxCheckBox *>(u"chkAutoBackup"_s));
        dlg.btnCancel->click();
    });
    readOnlyResult = TfrmEinstellungen::Execute(false);
    EXPECT_FALSE(readOnlyResult);
    EXPECT_EQ(presenter.Count(), 1);
    EXPECT_FALSE(GetOptions().DatenBackup()->AutoBackup());
    // The file is not even created. Checking a single value would miss a write of unchanged data.
    EXPECT_FALSE(QFile::exists(IniPath()));
}

// Both colour pages belong to the section "Options.Farben", but each may apply only its own
// colours. Otherwise applying one page would store the rejected edit of the other, or put back
// older values over it.
TEST_F(Einstellungen, ApplyingOneColourPageLeavesTheValuesOfTheOther)
{
    QList<QString> questions;
    // Rejects each question and keeps its text, so the test can tell how often and what was asked.
    TQuestionAnswers answers([&](const MessageRequest &r) {
        questions << r.Text;
        return mrNo;
    });
    TfrmEinstellungen &dlg = Open();
    auto *info = Show<TfmCustomOptionFrame>(u"Farben (Infos)"_s);
    PickColor(info->findChild<TcxColorComboBox *>(u"cbxInfoFarbeRot"_s), clRed);
    EXPECT_TRUE(TakeEnabled());
    auto *listen = Show<TfmCustomOptionFrame>(u"Farben (Listen)"_s); // answered no
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], u"Es wurden Einstellungen geändert!\nWollen Sie die Änderungen speichern?"_s);
    // The second page has no edit of its own yet, so the pending change of the first must not
    // enable the button here.
    EXPECT_FALSE(TakeEnabled());
    PickColor(listen->findChild<TcxColorComboBox *>(u"cbxBandFarbe1"_s), clAqua);
    EXPECT_TRUE(TakeEnabled());
    dlg.btnTake->click();
    EXPECT_FALSE(TakeEnabled());

    EXPECT_EQ(GetOptions().Farben()->BandFarbe1(), clAqua);
    // The byte order is blue, green, red: 0x009999FF has 99, 99 and FF, which is the colour shown
    // as #FF9999 in the table of the first test. The red picked on the other page has not arrived.
    EXPECT_EQ(GetOptions().Farben()->InfoFarbeRot(), TColor(0x009999FF));
    EXPECT_EQ(FileSections(), QStringList { u"Options.Farben"_s });
    EXPECT_EQ(FileValue(u"Options.Farben"_s, u"InfoFarbeRot"_s), u"$009999FF"_s);
    EXPECT_EQ(FileValue(u"Options.Farben"_s, u"BandFarbe1"_s), ColorToString(clAqua));

    // The info page kept its unapplied edit; applying it now takes its three colours only.
    info = Show<TfmCustomOptionFrame>(u"Farben (Infos)"_s);
    EXPECT_EQ(info->findChild<TcxColorComboBox *>(u"cbxInfoFarbeRot"_s)->ColorValue(), clRed);
    EXPECT_TRUE(TakeEnabled());
    dlg.btnTake->click();
    EXPECT_EQ(GetOptions().Farben()->InfoFarbeRot(), clRed);
    // The other direction: applying the info page must not take back the aqua that the list page
    // stored before.
    EXPECT_EQ(GetOptions().Farben()->BandFarbe1(), clAqua);
}

// A change is judged by comparing with the stored value, not by whether the user touched the box:
// two toggles lead back to the start and disable the button again.
TEST_F(Einstellungen, ACheckBoxSetBackIsNoChange)
{
    Open();
    auto *page = Show<TfmCustomOptionFrame>(u"Ausbildung"_s);
    auto *check = page->findChild<TcxCheckBox *>(u"chkBemerkungInUebersichtAnzeigen"_s);
    Toggle(check);
    EXPECT_TRUE(TakeEnabled());
    Toggle(check);
    EXPECT_FALSE(TakeEnabled());
}

TEST_F(Einstellungen, ChangesAnsweredNoAreNotStoredByOkOnAnotherPage)
{
    TQuestionAnswers answers([](const MessageRequest &) { return mrNo; });
    TfrmEinstellungen &dlg = Open();
    auto *fsk = Show<TfmCustomOptionFrame>(u"Führerscheinklasse"_s);
    Toggle(fsk->findChild<TcxCheckBox *>(u"chkAutomatischePruefung"_s));
    Show<TfmCustomOptionFrame>(u"Abfragen"_s);
    // Exactly one question, on leaving the page. The click on OK that follows must not ask again,
    // since the answer no has settled that edit.
    EXPECT_EQ(answers.Requests().size(), 1);
    dlg.btnOk->click();
    EXPECT_EQ(dlg.ModalResult(), mrOk);
    // The toggle had set the copy to false, so true here shows that OK on "Abfragen" did not carry
    // it along.
    EXPECT_TRUE(GetOptions().Fuehrerscheinklasse()->AutomatischePruefung());
    EXPECT_FALSE(QFile::exists(IniPath()));
}

TEST_F(Einstellungen, ChangesAnsweredYesAreAppliedWhenThePageIsLeft)
{
    TQuestionAnswers answers([](const MessageRequest &) { return mrYes; });
    Open();
    auto *fsk = Show<TfmCustomOptionFrame>(u"Führerscheinklasse"_s);
    Toggle(fsk->findChild<TcxCheckBox *>(u"chkAutomatischePruefung"_s));
    Show<TfmCustomOptionFrame>(u"Abfragen"_s);
    // Checked while the dialog is still open: the answer yes applies the page at once, without OK
    // or the apply button.
    EXPECT_FALSE(GetOptions().Fuehrerscheinklasse()->AutomatischePruefung());
    // A section is written with its sub-section.
    EXPECT_EQ(FileSections(), (QStringList { u"Fuehrerscheinklasse"_s, u"Fuehrerscheinklasse.Farben"_s }));
}

TEST_F(Einstellungen, ReadOnlyShowsOnlyCancelAndLocksEveryEditor)
{
    // The argument opens the dialog for reading only.
    TfrmEinstellungen &dlg = Open(true);
    EXPECT_FALSE(dlg.btnOk->isVisible());
    EXPECT_FALSE(dlg.btnTake->isVisible());
    EXPECT_TRUE(dlg.btnCancel->isVisible());
    EXPECT_EQ(dlg.btnCancel->text(), u"&Schließen"_s); // nothing to cancel
    for (const char16_t *caption : { u"Optionen", u"Abfragen", u"Planung", u"Steuersätze", u"Druckkopien" }) {
        SCOPED_TRACE(QString::fromUtf16(caption).toStdString());
        auto *frame = Show<TfmCustomOptionFrame>(QString::fromUtf16(caption));
        ASSERT_NE(frame, nullptr);
        const auto edits = frame->findChildren<TcxCustomEdit *>();
        // Without this a page on which no editor is found would pass the loop below unchecked.
        ASSERT_FALSE(edits.isEmpty());
        for (TcxCustomEdit *edit : edits)
            EXPECT_TRUE(edit->ReadOnly()) << edit->objectName().toStdString();
    }
}

TEST_F(Einstellungen, ApplyWritesAtOnceAndASecondApplyWritesNothing)
{
    TfrmEinstellungen &dlg = Open();
    auto *page = Show<TfmCustomOptionFrame>(u"Verwaltung"_s);
    // The page starts with 10, as the table of the first test shows, so 12 is a real change.
    SpinTo(page->findChild<TcxSpinEdit *>(u"edtProtectedBackupDates"_s), 12);
    EXPECT_TRUE(TakeEnabled());
    dlg.btnTake->click();
    EXPECT_EQ(FileValue(u"DatenBackup.Verwaltung"_s, u"NumberOfProtectedBackupDates"_s), u"12"_s);
    EXPECT_EQ(FileSections(), (QStringList { u"DatenBackup"_s, u"DatenBackup.Verwaltung"_s }));
    // Removing the file makes a second write visible: if ApplyChanges wrote again although nothing
    // is pending, the file would be back.
    ASSERT_TRUE(QFile::remove(IniPath()));
    dlg.ApplyChanges();
    EXPECT_FALSE(QFile::exists(IniPath()));
}

TEST_F(Einstellungen, InvalidInputIsReportedAndKeepsTheDialogOpen)
{
    TQuestionAnswers answers([](const MessageRequest &) { return mrOk; });
    TfrmEinstellungen &dlg = Open();
    // The input is typed key by key into the line edit, as a user would do it, so the text reaches
    // the check of the page through the editor.
    auto *page = Show<TfmCustomOptionFrame>(u"Steuersätze"_s);
    auto *list = page->findChild<TcxMaskEdit *>(u"edtMwStSatzList"_s);
    list->LineEdit()->selectAll();
    QTest::keyClicks(list->LineEdit(), u"19 |"_s); // a rate must follow the bar
    dlg.btnOk->click();
    // The result stays at mrNone, which means that OK did not close the dialog and the input can
    // be corrected.
    EXPECT_EQ(dlg.ModalResult(), mrNone);
    ASSERT_EQ(answers.Requests().size(), 1);
    EXPECT_EQ(answers.Requests()[0].Icon, mtError);
    EXPECT_TRUE(answers.Requests()[0].Text.startsWith(
        u"Bei der Überprüfung der Eingabefelder sind Fehler aufgetreten:"_s));
    EXPECT_TRUE(answers.Requests()[0].Text.contains(InvalidInputText()));
    EXPECT_FALSE(QFile::exists(IniPath()));
    // The list of rates keeps its old value as a whole; the valid "19" at the start of the input
    // isn't taken over on its own.
    EXPECT_EQ(GetOptions().Buchhaltung()->MwStSatzValues(), u"19 | 7 | 0"_s);
}

// "Ja" to applying the page before another page, and the apply fails (the settings file
// cannot be written, or the input is invalid): the message shows and the page stays with
// its input; the settings and the file keep the old values. Mended, the next change of page
// applies it.
TEST_F(Einstellungen, AFailedApplyAfterJaKeepsThePageAndItsInput)
{
    // Each case carries its own way to break and to mend the page: edit makes a change that can't
    // be applied, mend removes the cause, and applied tells whether the options have the new
    // value. The steps in the loop are the same for both.
    const struct
    {
        const char *name;
        QString page, editor;
        std::function<void(TfmCustomOptionFrame &)> edit;
        std::function<void(TfmCustomOptionFrame &)> mend;
        std::function<bool()> applied;
        QString section;
    } cases[] = {
        { "the file cannot be written", u"Führerscheinklasse"_s, u"chkAutomatischePruefung"_s,
            [this](TfmCustomOptionFrame &page) {
                Toggle(page.findChild<TcxCheckBox *>(u"chkAutomatischePruefung"_s));
                // A folder of the same name keeps the file from being created, so the write fails
                // while the input itself is valid.
                ASSERT_TRUE(QDir().mkdir(IniPath())); // a folder where the file goes
            },
            [this](TfmCustomOptionFrame &) { ASSERT_TRUE(QDir().rmdir(IniPath())); },
            [] { return !GetOptions().Fuehrerscheinklasse()->AutomatischePruefung(); },
            u"Fuehrerscheinklasse"_s },
        { "invalid input", u"Steuersätze"_s, u"edtMwStSatzList"_s,
            [](TfmCustomOptionFrame &page) {
                // Ends with a bar and no rate after it. The mended input completes the same list
                // with a 5.
                TypeInto(page.findChild<TcxMaskEdit *>(u"edtMwStSatzList"_s), u"19 | 7 |"_s);
            },
            [](TfmCustomOptionFrame &page) {
                TypeInto(page.findChild<TcxMaskEdit *>(u"edtMwStSatzList"_s), u"19 | 7 | 5"_s);
            },
            [] { return GetOptions().Buchhaltung()->MwStSatzValues() == u"19 | 7 | 5"_s; },
            u"Buchhaltung"_s },
    };
    const int ja = mrYes;
    // Answers the question about saving with yes in both cases and keeps all requests. It spans
    // the loop, which is why the counts below are relative to before.
    ScopedMessagePresenter messages(AnswerSaveQuestions(ja));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the file that the case before has written, so each case starts without one.
        QFile::remove(IniPath());
        TfrmEinstellungen &dlg = Open();
        auto *page = Show<TfmCustomOptionFrame>(c.page);
        ASSERT_TRUE(page);
        c.edit(*page);
        // Read after the edit and before the page is left, as the measure for what must still be
        // there after the refusal.
        const QVariant input = page->findChild<TcxCustomEdit *>(c.editor)->EditValue();
        const qsizetype before = messages.Requests().size();
        ClickTreeItem(dlg.vstNavBar, Node(u"Abfragen"_s));
        ASSERT_EQ(messages.Requests().size(), before + 2)
            << "the question, then the refusal: " << Texts(messages).join(u'|').toStdString();
        EXPECT_EQ(messages.Requests().at(before).Text,
            u"Es wurden Einstellungen geändert!\nWollen Sie die Änderungen speichern?"_s);
        EXPECT_EQ(messages.Requests().last().Icon, mtError);
        QTest::qWait(400); // no delayed switch follows
        EXPECT_EQ(dlg.ModuleManager->ActiveModule()->Caption, c.page);
        // The tree must go back as well: the click has already hit "Abfragen", and a marked node
        // that differs from the visible page would mislead the user.
        EXPECT_EQ(dlg.vstNavBar->currentItem(), Node(c.page));
        EXPECT_EQ(page->findChild<TcxCustomEdit *>(c.editor)->EditValue(), input);
        // The edit is still pending, so the next change of page can ask about it again.
        EXPECT_TRUE(TakeEnabled());
        EXPECT_FALSE(c.applied());
        // Asks for a regular file rather than for existence, because in the first case a folder
        // lies at this path.
        EXPECT_FALSE(QFileInfo(IniPath()).isFile());

        c.mend(*page);
        ClickTreeItem(dlg.vstNavBar, Node(u"Abfragen"_s));
        // One more request than before, the question itself. A fourth would be another refusal, so
        // the count shows that the apply went through.
        EXPECT_EQ(messages.Requests().size(), before + 3);
        // Waits for the page instead of checking at once, since the switch may follow the click
        // with a delay.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return dlg.ModuleManager->ActiveModule()->Caption == u"Abfragen"_s; }));
        EXPECT_TRUE(c.applied());
        // Looks for the section instead of comparing the list, because "Fuehrerscheinklasse" is
        // written together with its sub-section.
        EXPECT_TRUE(FileSections().contains(c.section)) << FileSections().join(u'|').toStdString();
        // The dialog goes first, while the options it works with still exist. The options are then
        // dropped and tied to the same path again, so the next case doesn't start with the values
        // applied in this one.
        FDialog.reset();
        freeOptions();
        setOptionsFileName(IniPath());
    }
}

} // namespace
