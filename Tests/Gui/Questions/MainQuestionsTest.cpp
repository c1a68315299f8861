// The main window's question after the update check found a new version: "Wollen Sie das
// Programm jetzt beenden?" with "Ja" as default (Escape: "Nein"); "Nein" keeps the program
// running, "Ja" ends it without the closing question.
#include "../Stammdaten/StammdatenTestSupport.h"
#include "QuestionDefaults.h"
#include "SaveFailures.h"

#include "Gui/u_ShellFunctions.h"

#include <QEvent>

using namespace Qt::StringLiterals;

namespace {

class MainQuestions : public StammdatenFixture
{
};

// Counts the close events the window gets and whether it accepted them.
class CloseWatch : public QObject
{
public:
    int Accepted = 0;
    int Asked = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close) {
            ++Asked;
            watched->event(event);
            Accepted += event->isAccepted() ? 1 : 0;
            return true;
        }
        return false;
    }
};

} // namespace

TEST_F(MainQuestions, ANewVersionFoundAsksWhetherToEndTheProgram)
{
    // the update check (tested on its own) reports a new version
    ScopedShellFunction check(u"WebUpdate.Check"_s, [](TShellCall &) { return true; });
    for (const int answer : { mrNo, mrYes }) {
        SCOPED_TRACE(answer);
        TQuestionAnswers messages([&](const MessageRequest &) { return answer; });
        TfrmMain main;
        main.UpdateActions();
        CloseWatch closing;
        main.installEventFilter(&closing);
        main.ClickMenuItem(u"btnHilfe_CheckNewLzrModulsAvailable"_s);
        ASSERT_EQ(messages.Requests().size(), 1);
        EXPECT_EQ(messages.Requests().first().Text, u"Wollen Sie das Programm jetzt beenden?"_s);
        ExpectButtons(messages.Requests().first(), mrYes, mrNo);
        EXPECT_EQ(closing.Asked, answer == mrYes ? 1 : 0);
        EXPECT_EQ(closing.Accepted, closing.Asked) << "ended without the closing question";
        EXPECT_EQ(GetOptions().WebUpdate()->NewLzrModulsLastRemindDate(), Today());
    }
}
