/*
 * Opens the about box and the information window as real modal dialogs and checks what they show.
 * A presenter's callback runs for each dialog, reads its widgets and copies texts into locals,
 * which are checked once the dialogs are closed.
 */
#include "ShellTestSupport.h"

#include "Gui/frm_About.h"
#include "Gui/frm_InfoText.h"
#include "LayoutCheck.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/Labels.h"

#include <QDialog>
#include <QTextBrowser>

using namespace Qt::StringLiterals;

TEST(About, VersionLine)
{
    EXPECT_EQ(AboutVersionLine(u"4.2.0.17"_s, 6), u"Version: 4.2.0.17  (DB 6)"_s);
    EXPECT_EQ(ProgramFileVersion().split(u'.').size(), 4);
}

TEST(About, ShowsVersionAndComponents)
{
    TTestSettings settings;
    QString version;
    QString components;
    ScopedModalPresenter presenter([&](QDialog &dialog) {
        if (auto *about = qobject_cast<TfrmAbout *>(&dialog)) {
            version = about->lblVersion->FullText();
            // a dialog border: the user cannot change its size
            EXPECT_EQ(about->size(), QSize(324, 369));
            about->resize(600, 500);
            EXPECT_EQ(about->size(), QSize(324, 369));
            EXPECT_EQ(LayoutProblems(about), QStringList());
            SaveShot(about, u"About"_s);
            // Opens the information window while the about box is still up; the same callback then
            // runs again for it and takes the other branch, which makes the count of two below.
            about->btnInfos->click();
        } else if (auto *info = qobject_cast<TfrmInfoText *>(&dialog)) {
            components = info->TextLabel->toPlainText();
        }
    });
    EXPECT_FALSE(TfrmCustomDialog::Execute<TfrmAbout>(nullptr, false)); // closed, not confirmed
    EXPECT_EQ(presenter.Count(), 2);
    EXPECT_TRUE(version.startsWith(u"Version: "_s + ProgramFileVersion() + u"  (DB "_s))
        << version.toStdString();
    EXPECT_TRUE(components.contains(u"Firebird"_s));
}

TEST(InfoText, MissingOrEmptyResources)
{
    TTestSettings settings;
    int shown = 0;
    ScopedModalPresenter presenter([&](QDialog &) { ++shown; });
    // A null name opens no window at all, unlike an unknown name.
    TfrmInfoText::ShowResource(QString());
    EXPECT_EQ(shown, 0);
    TfrmInfoText::ShowResource(u"IDS_GIBT_ES_NICHT"_s); // the window shows, the text stays empty
    EXPECT_EQ(shown, 1);
    std::unique_ptr<TfrmInfoText> form(TfrmCustomDialog::Create<TfrmInfoText>());
    form->LoadFromResource(u"IDS_GIBT_ES_NICHT"_s);
    EXPECT_TRUE(form->TextLabel->toPlainText().isEmpty());
    // The same form is filled after the failed load, so the empty text before came from the
    // missing resource.
    form->LoadFromResource(u"IDS_ABOUT_INFOS"_s);
    EXPECT_FALSE(form->TextLabel->toPlainText().isEmpty());
}
