/*
 * Builds message requests and hands them to the presenter in use, which is a Qt message box unless
 * a ScopedMessagePresenter has taken its place. The modal dialogs meet in MessageDlgCentered,
 * which orders the buttons, picks the default and escape buttons and returns the presenter's modal
 * result. The two functions that take flags go to ShowAwMessageBox instead. TMessageWindow
 * collects lines and shows them through ShowMessageDlg. The replaced presenters form a chain of
 * pointers from the newest scope to the oldest, kept in one static variable without a lock.
 */
#include "Platform/Widgets/u_MessageWindow.h"

#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/AwDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// QMessageBox gives a closed window the result of its escape button; here a closed
// window is a cancel, as the program's callers expect. It is also centred over its
// owner once its size is known.
class CenteredMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;
    // Must be set before exec(), because showEvent reads it; nullptr leaves the placement to Qt.
    QWidget *CenterOver = nullptr;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        if (CenterOver)
            CenterWindowOver(CenterOver, this);
    }
    // QMessageBox refuses to close without an escape button; a closed window counts as Cancel.
    void closeEvent(QCloseEvent *event) override
    {
        // Going past QMessageBox leaves clickedButton() null, so Execute finds no result and
        // returns mrCancel, even in a box that has only Yes and No.
        QDialog::closeEvent(event); // NOLINT(bugprone-parent-virtual-call)
    }
};

// The role only guides where Qt places the button on each platform; the result comes from the
// button itself. OK, Retry, Ignore and the other unlisted results are accept buttons.
QMessageBox::ButtonRole buttonRole(int modalResult)
{
    switch (modalResult) {
    case mrYes:
    case mrYesToAll:
        return QMessageBox::YesRole;
    case mrNo:
    case mrNoToAll:
        return QMessageBox::NoRole;
    case mrCancel:
    case mrAbort:
    case mrClose:
        return QMessageBox::RejectRole;
    case mrHelp:
        return QMessageBox::HelpRole;
    default:
        return QMessageBox::AcceptRole;
    }
}

QMessageBox::Icon boxIcon(TMsgDlgType icon)
{
    switch (icon) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

class QtMessagePresenter : public MessagePresenter
{
public:
    int Execute(const MessageRequest &request) override
    {
        CenteredMessageBox box(request.Owner);
        box.setWindowTitle(request.Caption);
        box.setTextFormat(Qt::PlainText); // names and notes are never read as markup
        box.setText(request.Text);
        box.setIcon(boxIcon(request.Icon));
        // For buttons with their own text exec() returns an opaque value, so the modal result is
        // looked up by the button clicked.
        std::map<QAbstractButton *, int> results;
        for (const int result : request.Buttons) {
            QPushButton *button = box.addButton(MessageButtonText(result), buttonRole(result));
            results[button] = result;
            if (result == request.DefaultButton)
                box.setDefaultButton(button);
            if (result == request.EscapeButton)
                box.setEscapeButton(button);
        }
        box.CenterOver = request.Owner;
        box.exec();
        const auto found = results.find(box.clickedButton());
        return found == results.end() ? mrCancel : found->second;
    }
};

// The one variable behind messagePresenter and the scopes; nullptr means the built-in message box.
// It is returned by reference so that a scope can put itself in and take itself out.
MessagePresenter *&replacedPresenter()
{
    static MessagePresenter *presenter = nullptr;
    return presenter;
}

// Pairs a button flag with the modal result it returns. MessageDlgCentered walks the table from
// top to bottom, so its rows, not the order in which a caller combines the flags, decide the order
// of the buttons.
struct ButtonResult
{
    TMsgDlgBtn button;
    int result;
};

// the class library's button order
constexpr ButtonResult ButtonOrder[] = {
    { mbYes, mrYes },
    { mbNo, mrNo },
    { mbOK, mrOk },
    { mbCancel, mrCancel },
    { mbAbort, mrAbort },
    { mbRetry, mrRetry },
    { mbIgnore, mrIgnore },
    { mbAll, mrAll },
    { mbNoToAll, mrNoToAll },
    { mbYesToAll, mrYesToAll },
    { mbHelp, mrHelp },
    { mbClose, mrClose },
};

} // namespace

QString MessageCaption(TMsgDlgType dlgType)
{
    switch (dlgType) {
    case mtWarning:
        return u"Warnung"_s;
    case mtError:
        return u"Fehler"_s;
    case mtInformation:
        return u"Informationen"_s;
    case mtConfirmation:
        return u"Bestätigen"_s;
    default:
        return QGuiApplication::applicationDisplayName();
    }
}

// Cancel and Abort share one text, as do Retry and TryAgain, so a text does not identify a result.
// An unlisted result gives an empty text.
QString MessageButtonText(int modalResult)
{
    switch (modalResult) {
    case mrOk:
        return u"OK"_s;
    case mrCancel:
    case mrAbort:
        return u"Abbrechen"_s;
    case mrRetry:
    case mrTryAgain:
        return u"Wiederholen"_s;
    case mrIgnore:
        return u"Ignorieren"_s;
    case mrYes:
        return u"Ja"_s;
    case mrNo:
        return u"Nein"_s;
    case mrClose:
        return u"Schließen"_s;
    case mrHelp:
        return u"Hilfe"_s;
    case mrContinue:
        return u"Weiter"_s;
    case mrAll:
        return u"Alle"_s;
    case mrNoToAll:
        return u"Nein für alle"_s;
    case mrYesToAll:
        return u"Ja für alle"_s;
    default:
        return QString();
    }
}

MessagePresenter &messagePresenter()
{
    static QtMessagePresenter messageBoxes;
    // Looked up on each call, so a scope applies from the next message on and callers should not
    // keep the reference beyond the scope's life.
    MessagePresenter *replaced = replacedPresenter();
    return replaced ? *replaced : messageBoxes;
}

ScopedMessagePresenter::ScopedMessagePresenter(std::function<int(const MessageRequest &)> answer)
    : FAnswer(std::move(answer))
    , FPrevious(replacedPresenter())
{
    // FPrevious has already taken the old presenter in the initializer list; registering first
    // would make the scope its own predecessor.
    replacedPresenter() = this;
}

ScopedMessagePresenter::~ScopedMessagePresenter()
{
    if (replacedPresenter() == this) {
        replacedPresenter() = FPrevious;
        return;
    }
    // Ended out of order (a newer scope still lives): unlink from the chain.
    for (auto *scope = dynamic_cast<ScopedMessagePresenter *>(replacedPresenter()); scope;
         scope = dynamic_cast<ScopedMessagePresenter *>(scope->FPrevious)) {
        // With scopes A, B and C created in that order, ending B first finds C pointing to B and
        // makes it point to A. When C ends later, it restores A and not the destroyed B.
        if (scope->FPrevious == this) {
            scope->FPrevious = FPrevious;
            return;
        }
    }
}

int ScopedMessagePresenter::Execute(const MessageRequest &request)
{
    // Recorded before the answer runs, so the request is already in Requests() while FAnswer
    // decides. An empty FAnswer cancels.
    FRequests << request;
    return FAnswer ? FAnswer(request) : mrCancel;
}

int MessageDlgCentered(
    QWidget *wnd, const QString &msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int defaultButton)
{
    MessageRequest request;
    request.Owner = wnd;
    request.Caption = MessageCaption(dlgType);
    request.Text = msg;
    request.Icon = dlgType;
    for (const auto &b : ButtonOrder)
        if (buttons.testFlag(b.button))
            request.Buttons << b.result;
    if (request.Buttons.isEmpty()) // a message box without a button could not be left
        request.Buttons << mrOk;
    // A default that is not among the buttons is ignored like mrNone. If OK, Yes and Retry are
    // missing too, DefaultButton stays mrNone and the presenter sets none.
    if (request.Buttons.contains(defaultButton))
        request.DefaultButton = defaultButton;
    else
        for (const int candidate : { mrOk, mrYes, mrRetry })
            if (request.Buttons.contains(candidate)) {
                request.DefaultButton = candidate;
                break;
            }
    // For Yes and No without a given default, Yes becomes the default button and No the escape
    // button. For Abort, Retry and Ignore no candidate fits, and EscapeButton stays mrNone.
    for (const int candidate : { mrCancel, mrNo, mrOk })
        if (request.Buttons.contains(candidate)) {
            request.EscapeButton = candidate;
            break;
        }
    return messagePresenter().Execute(request);
}

int ShowMessageDlg(const QString &msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int defaultButton)
{
    // Without an active window this passes nullptr, a request without an owner.
    return MessageDlgCentered(QApplication::activeWindow(), msg, dlgType, buttons, defaultButton);
}

int ShowInfoMessage(const QString &msg)
{
    return ShowMessageDlg(msg, mtCustom, mbOK);
}

int ShowMessageBox(const QString &msg, TMsgDlgType dlgType, unsigned flags)
{
    return ShowAwMessageBox(msg, flags, MessageCaption(dlgType), nullptr);
}

int ShowMessageBoxCaption(const QString &msg, const QString &caption, unsigned flags, QWidget *ownerWnd)
{
    return ShowAwMessageBox(msg, flags, caption, ownerWnd);
}

void TMessageWindow::AddEmptyLine()
{
    FLines << QString();
}

void TMessageWindow::AddLine(const QString &text)
{
    FLines << text;
}

void TMessageWindow::AddLineFmt(const QString &format, std::initializer_list<QVariant> args)
{
    FLines << Format(format, args);
}

void TMessageWindow::AddBullet(const QString &text)
{
    ++FBulletCount;
    if (text.isEmpty())
        FLines << QString();
    else
        FLines << (text.startsWith(u"- "_s) ? text : u"- "_s + text);
}

void TMessageWindow::AddBulletFmt(const QString &format, std::initializer_list<QVariant> args)
{
    ++FBulletCount;
    // The prefix is settled on the format before the arguments go in, so the format itself must
    // start with "- " to be left as it is.
    if (format.isEmpty())
        FLines << QString();
    else
        FLines << Format(format.startsWith(u"- "_s) ? format : u"- "_s + format, args);
}

void TMessageWindow::Clear()
{
    FLines.clear();
    FBulletCount = 0;
}

int TMessageWindow::show(TMsgDlgType dlgType, TMsgDlgButtons buttons, int defaultButton)
{
    // mrNone is not mrYes, so the questions answer false without showing anything when no line was
    // collected.
    if (FLines.isEmpty())
        return mrNone;
    // The closing empty line goes into FLines itself and stays there; a second call finds it and
    // adds no other. Lines "A" and "B" give the text "A\nB\n\n". Showing does not clear the lines,
    // so a collector used again needs Clear first.
    if (!FLines.last().isEmpty())
        FLines << QString();
    return ShowMessageDlg(FLines.join(u'\n') + u'\n', dlgType, buttons, defaultButton);
}

bool TMessageWindow::AskErrorYesNo(int defaultButton)
{
    // Only a click on Yes gives true; No and a closed window, which returns mrCancel, both give
    // false.
    return show(mtError, mbYes | mbNo, defaultButton) == mrYes;
}

bool TMessageWindow::AskWarningYesNo(int defaultButton)
{
    return show(mtWarning, mbYes | mbNo, defaultButton) == mrYes;
}

void TMessageWindow::ShowInformation()
{
    show(mtInformation, mbOK);
}

void TMessageWindow::ShowWarning()
{
    show(mtWarning, mbOK);
}

void TMessageWindow::ShowError()
{
    show(mtError, mbOK);
}
