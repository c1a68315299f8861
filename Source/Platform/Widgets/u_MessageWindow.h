#pragma once
// Every message, question and input-error list of the program, shown as a German
// message box centred over the window the user works in. All of them go through one
// replaceable presenter, so that tests answer them without a window.
#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>

class QWidget;

// --- modal results and message-box flags ----------------------------------------

inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2; // also a window closed without a button
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrClose = 8;
inline constexpr int mrHelp = 9;
inline constexpr int mrTryAgain = 10;
inline constexpr int mrContinue = 11;
inline constexpr int mrAll = 12;
inline constexpr int mrNoToAll = 13;
inline constexpr int mrYesToAll = 14;

// Button ids of ShowMessageBox: the same numbers.
inline constexpr int IDOK = mrOk;
inline constexpr int IDCANCEL = mrCancel;
inline constexpr int IDABORT = mrAbort;
inline constexpr int IDRETRY = mrRetry;
inline constexpr int IDIGNORE = mrIgnore;
inline constexpr int IDYES = mrYes;
inline constexpr int IDNO = mrNo;
inline constexpr int IDCLOSE = mrClose;
inline constexpr int IDHELP = mrHelp;
inline constexpr int IDTRYAGAIN = mrTryAgain;
inline constexpr int IDCONTINUE = mrContinue;

// Flags of ShowMessageBox: buttons, icon and default button, with the usual values.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_CANCELTRYCONTINUE = 0x6;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONHAND = MB_ICONERROR;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONEXCLAMATION = MB_ICONWARNING;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONASTERISK = MB_ICONINFORMATION;
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_DEFBUTTON4 = 0x300;
inline constexpr unsigned MB_HELP = 0x4000;

// --- kinds and buttons ----------------------------------------------------------

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
    mbYes = 0x1,
    mbNo = 0x2,
    mbOK = 0x4,
    mbCancel = 0x8,
    mbAbort = 0x10,
    mbRetry = 0x20,
    mbIgnore = 0x40,
    mbAll = 0x80,
    mbNoToAll = 0x100,
    mbYesToAll = 0x200,
    mbHelp = 0x400,
    mbClose = 0x800,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

/// "Warnung", "Fehler", "Informationen", "Bestätigen"; the application's title for mtCustom.
QString MessageCaption(TMsgDlgType dlgType);
/// The German text of a button by its modal result: "Ja", "Nein", "OK", "Abbrechen", …
QString MessageButtonText(int modalResult);

// --- the presenter --------------------------------------------------------------

/// One message to show: what a message box needs, independent of how it is shown.
struct MessageRequest
{
    QWidget *Owner = nullptr; // centred over it; nullptr: on the screen
    QString Caption;
    QString Text;
    TMsgDlgType Icon = mtCustom; // mtCustom: no icon
    QList<int> Buttons; // modal results, in the order shown
    int DefaultButton = mrNone;
    int EscapeButton = mrNone; // the button Escape presses; mrNone: none
};

/// Shows a message and returns the modal result of the button chosen; a window closed
/// without a button gives mrCancel.
class MessagePresenter
{
public:
    virtual ~MessagePresenter() = default;
    virtual int Execute(const MessageRequest &request) = 0;
};

/// The presenter in use: QMessageBox with German buttons unless replaced.
MessagePresenter &messagePresenter();

/// Replaces the presenter for its lifetime and records every request; answer gives
/// the modal result. Tests drive forms with it; scopes nest.
class ScopedMessagePresenter : public MessagePresenter
{
public:
    explicit ScopedMessagePresenter(std::function<int(const MessageRequest &)> answer);
    ScopedMessagePresenter(const ScopedMessagePresenter &) = delete;
    ScopedMessagePresenter &operator=(const ScopedMessagePresenter &) = delete;
    ~ScopedMessagePresenter() override;

    int Execute(const MessageRequest &request) override;
    const QList<MessageRequest> &Requests() const { return FRequests; }

private:
    std::function<int(const MessageRequest &)> FAnswer;
    QList<MessageRequest> FRequests;
    MessagePresenter *FPrevious;
};

// --- message dialogs ------------------------------------------------------------

/// A message dialog of the given kind and buttons, centred over wnd (on the screen
/// when wnd is nullptr); returns the modal result. The default button is defaultButton (a
/// modal result, mrNo for a question that deletes or overwrites); mrNone takes OK, else
/// Yes, else Retry. Escape presses Cancel, else No, else OK.
int MessageDlgCentered(QWidget *wnd, const QString &msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
    int defaultButton = mrNone);
/// MessageDlgCentered over the active window.
int ShowMessageDlg(
    const QString &msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int defaultButton = mrNone);
/// A plain message without icon under the application's title, with OK.
int ShowInfoMessage(const QString &msg);
/// A message box with MB_… flags (buttons, icon, default button), captioned by kind,
/// over the dialog owner window; returns the button id, 0 when it cannot be shown.
int ShowMessageBox(const QString &msg, TMsgDlgType dlgType, unsigned flags);
/// The same with an explicit caption and owner ("Application.Title" stands for the
/// application's title; nullptr owner: the dialog owner window).
int ShowMessageBoxCaption(const QString &msg, const QString &caption, unsigned flags, QWidget *ownerWnd);

// --- the message collector ------------------------------------------------------

/// Gathers lines and bullet points and shows them as one message.
class TMessageWindow
{
public:
    /// AddBullet and AddBulletFmt calls since creation or the last Clear.
    int BulletCount() const { return FBulletCount; }
    void AddEmptyLine();
    void AddLine(const QString &text);
    /// The line is Format(format, args).
    void AddLineFmt(const QString &format, std::initializer_list<QVariant> args);
    /// Counts; an empty text adds an empty line, any other gets the prefix "- " unless it has it.
    void AddBullet(const QString &text);
    void AddBulletFmt(const QString &format, std::initializer_list<QVariant> args);
    void Clear();

    /// With at least one line: shows all lines with Yes and No; true for Yes. Yes is the
    /// default button unless defaultButton names another.
    bool AskErrorYesNo(int defaultButton = mrNone);
    bool AskWarningYesNo(int defaultButton = mrNone);
    /// With at least one line: shows all lines with OK; nothing without lines.
    void ShowInformation();
    void ShowWarning();
    void ShowError();

    const QStringList &Lines() const { return FLines; }

private:
    int show(TMsgDlgType dlgType, TMsgDlgButtons buttons, int defaultButton = mrNone);

    QStringList FLines;
    int FBulletCount = 0;
};
