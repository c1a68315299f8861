/*
 * Checks the message windows, message boxes and dialog helpers from the texts and buttons asked
 * for down to the place on the screen. Where no real window is needed, a ScopedMessagePresenter
 * takes each MessageRequest, answers it through its callback and keeps it in Requests(), which the
 * test then reads. The tests with real windows block in a modal loop, so whenShown has to be
 * called before the call that opens the window. The handler then runs inside that loop and ends
 * it. The last test shows a file dialog without a modal loop and waits for its listing to fill.
 */
#include "Platform/Widgets/AwDialogs.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Runs action on the first visible message box or dialog once the modal loop shows it.
// A second timer closes whatever is still open, so that a broken test cannot hang.
template <class Widget> void whenShown(std::function<void(Widget *)> action)
{
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        // The cast filters by kind: with QDialog it also accepts a QMessageBox or QFileDialog,
        // with QMessageBox just a message box. A modal widget that is not yet visible is left for
        // a later tick, because its geometry may not be final.
        if (auto *w = qobject_cast<Widget *>(QApplication::activeModalWidget()); w && w->isVisible()) {
            // Stopped before action runs, as action may process events itself and a further tick
            // would run it a second time. deleteLater is needed because the timer is still
            // emitting the signal that led here.
            poll->stop();
            poll->deleteLater();
            action(w);
        }
    });
    poll->start();
    QTimer::singleShot(5000, [] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->done(QDialog::Rejected);
    });
}

// Compares the whole text exactly, so a mnemonic ampersand in a label would prevent a match. Null
// when no button fits.
QAbstractButton *buttonWithText(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

TEST(MessageWindow, CollectsLinesAndBullets)
{
    ScopedMessagePresenter presenter([](const MessageRequest &) { return mrOk; });
    TMessageWindow msg;
    msg.ShowError(); // without lines nothing is shown
    EXPECT_TRUE(presenter.Requests().isEmpty());

    msg.AddLine(u"Bei der Überprüfung der Eingabefelder sind Fehler aufgetreten:"_s);
    msg.AddBullet(u"- bereits mit Strich"_s);
    msg.AddBullet(u"Nachname fehlt"_s);
    // An empty bullet becomes an empty line without a dash but still counts as a bullet.
    msg.AddBullet(QString());
    msg.AddBulletFmt(
        u"Das Eingabefeld \"%s\" muß einen Wert zwischen %d und %d haben."_s, { u"PLZ"_s, 1000, 99999 });
    msg.AddLineFmt(u"%d Fehler"_s, { 4 });
    // Four bullets out of six lines: the one with its own dash, the name, the empty one and the
    // formatted one. AddLine and AddLineFmt do not count.
    EXPECT_EQ(msg.BulletCount(), 4);
    EXPECT_EQ(msg.Lines(),
        (QStringList { u"Bei der Überprüfung der Eingabefelder sind Fehler aufgetreten:"_s,
            u"- bereits mit Strich"_s, u"- Nachname fehlt"_s, QString(),
            u"- Das Eingabefeld \"PLZ\" muß einen Wert zwischen 1000 und 99999 haben."_s, u"4 Fehler"_s }));
    msg.Clear();
    EXPECT_EQ(msg.BulletCount(), 0);
    EXPECT_TRUE(msg.Lines().isEmpty());
}

TEST(MessageWindow, ShowsAllLinesEndingWithAnEmptyLine)
{
    ScopedMessagePresenter presenter([](const MessageRequest &) { return mrOk; });
    TMessageWindow twoLines;
    twoLines.AddLine(u"eins"_s);
    twoLines.AddLine(u"zwei"_s);
    twoLines.ShowError();
    TMessageWindow endsEmpty;
    endsEmpty.AddLine(u"eins"_s);
    endsEmpty.AddEmptyLine();
    endsEmpty.ShowWarning();
    TMessageWindow info;
    info.AddLine(u"Gespeichert."_s);
    info.ShowInformation();

    ASSERT_EQ(presenter.Requests().size(), 3);
    const MessageRequest &error = presenter.Requests()[0];
    // Each line ends with a line break, and one more break forms the closing empty line.
    EXPECT_EQ(error.Text, u"eins\nzwei\n\n"_s);
    EXPECT_EQ(error.Caption, u"Fehler"_s);
    EXPECT_EQ(error.Icon, mtError);
    EXPECT_EQ(error.Buttons, QList<int> { mrOk });
    // The lines already end with an empty one, so no second is added: "eins" and "" give
    // "eins\n\n", not "eins\n\n\n".
    EXPECT_EQ(presenter.Requests()[1].Text, u"eins\n\n"_s);
    EXPECT_EQ(presenter.Requests()[1].Caption, u"Warnung"_s);
    EXPECT_EQ(presenter.Requests()[2].Caption, u"Informationen"_s);
}

TEST(MessageWindow, QuestionsAreTrueOnlyForYes)
{
    const struct
    {
        const char *name;
        int answer;
        bool expected;
    } cases[] = {
        { "yes", mrYes, true },
        { "no", mrNo, false },
        { "window closed", mrCancel, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so first() below is the warning question of this case.
        ScopedMessagePresenter presenter([&](const MessageRequest &) { return c.answer; });
        TMessageWindow msg;
        msg.AddLine(u"Trotzdem speichern?"_s);
        EXPECT_EQ(msg.AskWarningYesNo(), c.expected);
        EXPECT_EQ(msg.AskErrorYesNo(), c.expected);
        EXPECT_EQ(presenter.Requests().first().Buttons, (QList<int> { mrYes, mrNo }));
    }
    ScopedMessagePresenter presenter([](const MessageRequest &) { return mrYes; });
    // The presenter would answer yes, so false shows that the answer does not come from it.
    EXPECT_FALSE(TMessageWindow().AskWarningYesNo()); // without lines nothing is asked
    EXPECT_TRUE(presenter.Requests().isEmpty());
}

TEST(MessageWindow, ScopesEndedOutOfOrderRestoreTheOuterPresenter)
{
    ScopedMessagePresenter outer([](const MessageRequest &) { return mrNo; });
    auto first = std::make_unique<ScopedMessagePresenter>([](const MessageRequest &) { return mrYes; });
    auto second = std::make_unique<ScopedMessagePresenter>([](const MessageRequest &) { return mrOk; });
    // The new presenter is constructed before the assignment destroys the old one. The old one,
    // which answers mrYes, therefore leaves from beneath two younger presenters, and the newest
    // must stay in charge.
    first = std::make_unique<ScopedMessagePresenter>([](const MessageRequest &) { return mrRetry; });
    EXPECT_EQ(ShowInfoMessage(u"a"_s), mrRetry);
    first.reset();
    // Falls back to second, the youngest one still alive, and not to the destroyed one that was
    // current when second was created.
    EXPECT_EQ(ShowInfoMessage(u"b"_s), mrOk);
    second.reset();
    EXPECT_EQ(ShowInfoMessage(u"c"_s), mrNo);
    // Just "c" reached the outer presenter; the inner ones took "a" and "b".
    EXPECT_EQ(outer.Requests().size(), 1);
}

TEST(MessageWindow, DialogsCarryKindButtonsAndDefaults)
{
    // Messages of type mtCustom have no caption of their own and show this name, which is set for
    // the whole process.
    QApplication::setApplicationDisplayName(u"Lenzora"_s);
    // Answering with the default button lets the return value show which default was chosen.
    ScopedMessagePresenter presenter([](const MessageRequest &r) { return r.DefaultButton; });
    const struct
    {
        const char *name;
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        QString caption;
        QList<int> shown;
        // In the cases the default is Yes, OK or Retry. Escape maps to Cancel where there is one,
        // otherwise to No or a lone OK; abort, retry and ignore offer no such way out, which gives
        // mrNone.
        int defaultButton, escapeButton;
    } cases[] = {
        { "question", mtConfirmation, mbYes | mbNo, u"Bestätigen"_s, { mrYes, mrNo }, mrYes, mrNo },
        { "ok and cancel", mtWarning, mbOK | mbCancel, u"Warnung"_s, { mrOk, mrCancel }, mrOk, mrCancel },
        { "three answers in the library's order", mtConfirmation, mbCancel | mbNo | mbYes, u"Bestätigen"_s,
            { mrYes, mrNo, mrCancel }, mrYes, mrCancel },
        { "retry", mtError, mbAbort | mbRetry | mbIgnore, u"Fehler"_s, { mrAbort, mrRetry, mrIgnore },
            mrRetry, mrNone },
        { "plain message", mtCustom, mbOK, u"Lenzora"_s, { mrOk }, mrOk, mrOk },
        { "no buttons still gives OK", mtInformation, {}, u"Informationen"_s, { mrOk }, mrOk, mrOk },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShowMessageDlg(u"Text"_s, c.type, c.buttons), c.defaultButton);
        const MessageRequest &r = presenter.Requests().last();
        EXPECT_EQ(r.Caption, c.caption);
        EXPECT_EQ(r.Icon, c.type);
        EXPECT_EQ(r.Buttons, c.shown);
        EXPECT_EQ(r.EscapeButton, c.escapeButton);
        EXPECT_EQ(r.Owner, nullptr); // no active window: centred on the screen
    }
    EXPECT_EQ(ShowInfoMessage(u"Fertig"_s), mrOk);
    EXPECT_EQ(presenter.Requests().last().Icon, mtCustom);
    EXPECT_EQ(presenter.Requests().last().Caption, u"Lenzora"_s);
}

TEST(MessageWindow, MessageBoxesReadTheirFlags)
{
    ScopedMessagePresenter presenter([](const MessageRequest &r) { return r.DefaultButton; });
    const struct
    {
        const char *name;
        unsigned flags;
        QList<int> shown;
        // MB_DEFBUTTON2 picks the second button shown, here IDNO. MB_DEFBUTTON4 with two buttons
        // points past the end and falls back to the first, IDOK.
        int defaultButton;
        TMsgDlgType icon;
    } cases[] = {
        { "yes/no, second default", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, { IDYES, IDNO }, IDNO,
            mtConfirmation },
        { "ok", MB_OK | MB_ICONWARNING, { IDOK }, IDOK, mtWarning },
        { "yes/no/cancel", MB_YESNOCANCEL | MB_ICONERROR, { IDYES, IDNO, IDCANCEL }, IDYES, mtError },
        { "cancel/try/continue, third", MB_CANCELTRYCONTINUE | MB_DEFBUTTON3,
            { IDCANCEL, IDTRYAGAIN, IDCONTINUE }, IDCONTINUE, mtCustom },
        { "default beyond the buttons", MB_OKCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON4, { IDOK, IDCANCEL },
            IDOK, mtInformation },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The type argument is mtWarning in each case while the icon flags vary: the caption
        // follows the argument, the icon follows the flags. Flags without an icon give mtCustom.
        EXPECT_EQ(ShowMessageBox(u"Text"_s, mtWarning, c.flags), c.defaultButton);
        EXPECT_EQ(presenter.Requests().last().Caption, u"Warnung"_s);
        EXPECT_EQ(presenter.Requests().last().Buttons, c.shown);
        EXPECT_EQ(presenter.Requests().last().Icon, c.icon);
    }
    QApplication::setApplicationDisplayName(u"Lenzora"_s);
    // The caption "Application.Title" is a placeholder that is replaced by the application's
    // display name.
    ShowMessageBoxCaption(u"Text"_s, u"Application.Title"_s, MB_OK, nullptr);
    EXPECT_EQ(presenter.Requests().last().Caption, u"Lenzora"_s);

    ScopedMessagePresenter failing(
        [](const MessageRequest &) -> int { throw std::runtime_error("kein Fenster"); });
    // An exception while showing the box does not reach the caller; the result is 0, which is no
    // button's id.
    EXPECT_EQ(ShowMessageBox(u"Text"_s, mtError, MB_OK), 0);
}

TEST(MessageWindow, TheRealBoxHasGermanButtonsAndAClosedWindowIsCancel)
{
    QWidget owner;
    owner.setGeometry(200, 150, 800, 600);
    owner.show();

    QString title, text;
    QStringList buttons;
    QPoint boxCentre;
    whenShown<QMessageBox>([&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        for (QAbstractButton *b : box->buttons())
            buttons << b->text();
        // Read while the box is open, since the centre is compared after the call has returned.
        boxCentre = box->frameGeometry().center();
        buttonWithText(box, u"Nein"_s)->click();
    });
    EXPECT_EQ(MessageDlgCentered(&owner, u"<b>Müller</b> löschen?"_s, mtConfirmation, mbYes | mbNo), mrNo);
    EXPECT_EQ(title, u"Bestätigen"_s);
    // The tags come back from the box unchanged.
    EXPECT_EQ(text, u"<b>Müller</b> löschen?"_s);
    // The order of the buttons depends on the platform's style, so the texts are compared sorted.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList { u"Ja"_s, u"Nein"_s }));
    EXPECT_EQ(boxCentre, owner.frameGeometry().center());

    whenShown<QMessageBox>([](QMessageBox *box) { box->close(); });
    // The box offers just Yes and No, yet closing it gives mrCancel, so a caller can tell it from
    // a click on No.
    EXPECT_EQ(MessageDlgCentered(&owner, u"Speichern?"_s, mtConfirmation, mbYes | mbNo), mrCancel);

    whenShown<QMessageBox>([](QMessageBox *box) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &escape);
    });
    EXPECT_EQ(MessageDlgCentered(&owner, u"Speichern?"_s, mtConfirmation, mbYes | mbNo | mbCancel), mrCancel);

    whenShown<QMessageBox>([](QMessageBox *box) { buttonWithText(box, u"Wiederholen"_s)->click(); });
    EXPECT_EQ(ShowMessageBoxCaption(u"Fehler beim Lesen"_s, u"Lenzora"_s, MB_RETRYCANCEL, &owner), IDRETRY);
}

TEST(MessageWindow, WindowsAreCentredInsideTheWorkArea)
{
    const QRect screen(0, 0, 1920, 1080);
    const struct
    {
        const char *name;
        QRect ref;
        QSize size;
        QRect workArea;
        // The position is the reference's corner plus half the difference in size, moved into the
        // work area. For the fourth case x is 1700 + (200 - 400) / 2 = 1600, limited to 1920 - 400
        // = 1520. For the oversized window the right limit is 1920 - 2000 = -80, so the left and
        // top limits must win to give 0. Half of 101 - 200 = -99 is -49, not -50.
        QPoint expected;
    } cases[] = {
        { "centred", { 100, 100, 800, 600 }, { 200, 100 }, screen, { 400, 350 } },
        { "owner near the left edge: left 0, not negative", { -300, 100, 400, 300 }, { 300, 100 }, screen,
            { 0, 200 } },
        { "larger than the work area sticks to left and top", { 0, 0, 800, 600 }, { 2000, 1200 }, screen,
            { 0, 0 } },
        { "moved back inside right and bottom", { 1700, 900, 200, 150 }, { 400, 300 }, screen,
            { 1520, 780 } },
        { "offsets divide toward zero", { 0, 0, 101, 101 }, { 200, 200 }, { -1000, -1000, 3000, 3000 },
            { -49, -49 } },
        { "second monitor", { 1900, 100, 100, 100 }, { 300, 100 }, { 1920, 0, 1920, 1080 }, { 1920, 100 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CenteredWindowPosition(c.ref, c.size, c.workArea), c.expected);
    }
}

TEST(MessageWindow, DialogsRunCentredAndRestoreTheFileDialogStyle)
{
    QWidget owner;
    owner.setGeometry(100, 100, 600, 400);
    owner.show();
    QDialog dialog;
    dialog.resize(200, 100);
    whenShown<QDialog>([](QDialog *d) { d->accept(); });
    EXPECT_TRUE(ExecuteDialogCentered(&dialog, &owner, true));
    EXPECT_EQ(dialog.frameGeometry().center(), owner.frameGeometry().center());

    QFileDialog files;
    // Set beforehand so that the check after the run shows the option was left as the caller had
    // it.
    files.setOption(QFileDialog::DontUseNativeDialog, true);
    whenShown<QDialog>([](QDialog *d) { d->reject(); });
    EXPECT_FALSE(ExecuteDialogCentered(&files, &owner, true));
    EXPECT_TRUE(files.testOption(QFileDialog::DontUseNativeDialog));
    // A null dialog counts as not accepted.
    EXPECT_FALSE(ExecuteDialogCentered(nullptr, &owner, false));
}

// The file dialog's details read German on any machine: the change date as "dd.mm.yyyy
// hh:mm" and the size with a decimal comma.
TEST(FileDialog, DetailsReadGerman)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(u"Export.eda"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 1536 bytes are one and a half times 1024, so the size shown needs a decimal place and with
    // it the comma.
    file.write(QByteArray(1536, 'x'));
    file.close();
    QFileDialog dialog;
    UseGermanFileDialog(dialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setDirectory(folder.path());
    dialog.show();
    // The name of the view inside Qt's own file dialog; a native dialog would have no such child.
    auto *view = dialog.findChild<QTreeView *>(u"treeView"_s);
    ASSERT_NE(view, nullptr);
    QModelIndex row;
    // The dialog's model reads the folder in the background, so the row appears some time after
    // show().
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QModelIndexList found = view->model()->match(
            view->model()->index(0, 0, view->rootIndex()), Qt::DisplayRole, u"Export.eda"_s);
        // value(0) gives an invalid index for an empty result, which keeps the wait going.
        row = found.value(0);
        return row.isValid();
    }));
    // Column 3 of Qt's file system model is the change date, column 1 the size.
    EXPECT_TRUE(QRegularExpression(u"^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$"_s)
                    .match(row.siblingAtColumn(3).data().toString())
                    .hasMatch())
        << row.siblingAtColumn(3).data().toString().toStdString();
    EXPECT_EQ(row.siblingAtColumn(1).data().toString(), QLocale(QLocale::German).formattedDataSize(1536));
    EXPECT_TRUE(row.siblingAtColumn(1).data().toString().contains(u','));
}
