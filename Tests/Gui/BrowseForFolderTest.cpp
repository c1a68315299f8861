/*
 * Tests choosing a folder through BrowseForFolder(), which shows a modal dialog and writes the
 * choice into the path passed to it. The call returns only when the dialog is closed, so a test
 * first sets up a ScopedModalPresenter whose callback works the open dialog; the return value and
 * the path are checked afterwards. The flags decide whether the path box and the button for new
 * folders appear. The folders lie in a temporary directory made anew for every test, and paths are
 * compared with native separators.
 */
#include "Gui/BrowseForFolder.h"
#include "Einstellungen/EinstellungenTestSupport.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/u_MessageWindow.h"
#include "QuestionDefaults.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

class BrowseForFolderTest : public ::testing::Test
{
protected:
    // mkpath() creates both levels, so "Sicherung" and its subfolder "2026" exist in every test.
    void SetUp() override { ASSERT_TRUE(QDir(FDir.path()).mkpath(u"Sicherung/2026"_s)); }
    QString Folder(const QString &name) const { return QDir::toNativeSeparators(FDir.filePath(name)); }
    QTemporaryDir FDir;
};

TEST_F(BrowseForFolderTest, AMissingStartFolderOpensWithoutSelectionAndCancelLeavesItEmpty)
{
    // Starts with a text that is not empty, so that the empty result below shows the callback ran
    // and found no selection.
    QString selected = u"x"_s;
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &browse = dynamic_cast<TfrmBrowseForFolder &>(d);
        selected = browse.SelectedFolder();
        EXPECT_TRUE(browse.windowFlags() & Qt::WindowStaysOnTopHint);
        browse.btnCancel->click();
    });
    QString directory = Folder(u"gibt-es-nicht"_s);
    // Cancel alone does not empty the path, as the next test shows. It is the start folder that
    // does not exist which leaves an empty path behind.
    EXPECT_FALSE(BrowseForFolder(u"Ordner wählen"_s, {}, directory, nullptr, bifNewDialogStyle));
    EXPECT_EQ(selected, QString());
    EXPECT_EQ(directory, QString());
}

TEST_F(BrowseForFolderTest, AnExistingStartFolderIsSelectedAndCancelKeepsIt)
{
    // The callback presses no button, and the call still returns false with the path unchanged.
    // Without flags neither the path box nor the new-folder button is shown.
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &browse = dynamic_cast<TfrmBrowseForFolder &>(d);
        EXPECT_EQ(QDir::toNativeSeparators(browse.SelectedFolder()), Folder(u"Sicherung"_s));
        EXPECT_FALSE(browse.btnNewFolder->isVisible());
        EXPECT_FALSE(browse.edtFolder->isVisible());
    });
    QString directory = Folder(u"Sicherung"_s);
    EXPECT_FALSE(BrowseForFolder(u"Ordner wählen"_s, FDir.path(), directory));
    EXPECT_EQ(directory, Folder(u"Sicherung"_s));
}

TEST_F(BrowseForFolderTest, ChoosingAFolderReturnsItsPath)
{
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &browse = dynamic_cast<TfrmBrowseForFolder &>(d);
        browse.SelectFolder(Folder(u"Sicherung/2026"_s));
        browse.btnOk->click();
    });
    QString directory;
    EXPECT_TRUE(BrowseForFolder(u"Ordner wählen"_s, FDir.path(), directory));
    EXPECT_EQ(directory, Folder(u"Sicherung/2026"_s));
}

TEST_F(BrowseForFolderTest, ATypedPathThatIsNoFolderIsRefusedAndTheDialogStaysOpen)
{
    QList<MessageRequest> messages;
    TQuestionAnswers answers([&](const MessageRequest &r) {
        messages << r;
        return mrOk;
    });
    bool stayedOpen = false;
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &browse = dynamic_cast<TfrmBrowseForFolder &>(d);
        EXPECT_TRUE(browse.edtFolder->isVisible());
        browse.edtFolder->setText(Folder(u"Sicherung/fehlt"_s));
        browse.btnOk->click();
        // Read right after the first OK and before the path is corrected; afterwards the dialog is
        // closed either way.
        stayedOpen = browse.isVisible();
        browse.edtFolder->setText(Folder(u"Sicherung"_s));
        browse.btnOk->click();
    });
    QString directory;
    EXPECT_TRUE(BrowseForFolder(u"Ordner wählen"_s, {}, directory, nullptr, bifEditBox | bifValidate));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].Text, u"\"%1\" ist ein ungültiger Pfad"_s.arg(Folder(u"Sicherung/fehlt"_s)));
    EXPECT_EQ(messages[0].Icon, mtError);
    EXPECT_EQ(directory, Folder(u"Sicherung"_s));
}

TEST_F(BrowseForFolderTest, TheNewFolderButtonMakesANumberedFolder)
{
    // "Neuer Ordner" is already taken, so the button has to move on to "Neuer Ordner (2)".
    ASSERT_TRUE(QDir(FDir.path()).mkpath(u"Sicherung/Neuer Ordner"_s));
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &browse = dynamic_cast<TfrmBrowseForFolder &>(d);
        EXPECT_TRUE(browse.btnNewFolder->isVisible());
        browse.btnNewFolder->click();
        // OK follows without selecting anything, so the new folder must already be the selected
        // one.
        browse.btnOk->click();
    });
    QString directory = Folder(u"Sicherung"_s);
    EXPECT_TRUE(
        BrowseForFolder(u"Ordner wählen"_s, {}, directory, nullptr, bifNewFolderButton | bifNewDialogStyle));
    EXPECT_EQ(directory, Folder(u"Sicherung/Neuer Ordner (2)"_s));
    EXPECT_TRUE(QFileInfo(directory).isDir());
}

} // namespace
