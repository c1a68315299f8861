#pragma once
// The program's push button: a modal result that closes its dialog after the click
// handler ran (the handler may keep the dialog open by setting the result back to 0),
// a group index for buttons that stay down one at a time, and a drop-down kind whose
// arrow opens a menu while the button itself keeps its click.
//
// Every click is a click as the mouse gives it. A mouse press moves the focus onto the
// button before the click, so the editor being left ends its entry first: it posts its
// value and runs what the end of its editing runs (a sign that switches a type, a value
// derived from another field, a question about a new entry). Enter (through the default
// button), the accelerator (Alt and the underlined letter) and Click() (Escape and the
// close box through the cancel button) move no focus by themselves, so the button takes
// it as the press would before it runs its click. This assumes that the end of an entry
// is tied to the focus leaving its editor, as with our editors, Qt's line edits and spin
// boxes; work that such a handler defers to a later event still runs after the click.
// A button that takes no focus from the mouse (Qt::NoFocus, Qt::TabFocus) takes none
// here either, nor does one whose window does not hold the focus.
//
// A click acts only on what the fields took. A field left for a button by a press or a
// click, whose text makes no value it accepts, assumes this of the fields:
// - it reports the refusal through ReportRefusedEntry while the focus leaves it, with its
//   value put back or its text kept for correcting, and tells the user itself only when the
//   report is not taken;
// - it leaves the text untold and unposted when the button gives up (EntryGivenUp: the
//   window's cancel button, also from Escape and the close box), since nothing typed is kept.
// The button then does not act, whether pressed by the mouse, Enter, its accelerator or
// Click(): it shows the field's message and gives the focus back to the field. A field that
// refuses without reporting lets the click go on with the value it put back.
//
// An action that takes no focus (a toolbar button, a menu item, the arrow of a drop-down
// button, a shortcut) ends the entry of the field that keeps the focus under TEntryRefusal
// before it reads the fields (EndFocusedEntry in Edits.h): a refusal reported then stops the
// action in the same way, whatever the field was left for.
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <functional>

class QToolButton;

enum TcxButtonKind { cxbkStandard, cxbkDropDown, cxbkDropDownButton };

class TcxButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TcxButton(QWidget *parent = nullptr);
    TcxButton(const QString &caption, QWidget *parent = nullptr);

    /// Set on the window after a click, before OnClick runs; 0 for none.
    int ModalResult = 0;
    /// The click handler; its exceptions become the error box.
    std::function<void()> OnClick;
    /// Esc presses the cancel button of a dialog.
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value);

    /// Above 0: the button stays down when clicked and releases the other buttons of the
    /// same window with the same index.
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);

    TcxButtonKind Kind() const { return FKind; }
    /// cxbkDropDownButton adds an arrow at the right that opens DropDownMenu.
    void SetKind(TcxButtonKind kind);
    QMenu *DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(QMenu *menu);
    /// The arrow part of a drop-down button; nullptr for other kinds.
    QToolButton *ArrowButton() const { return FArrow; }

    /// Runs what a click does: modal result, then OnClick.
    void Click();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    /// A press whose move of the focus a field refused does not press the button.
    void mousePressEvent(QMouseEvent *event) override;

private:
    void doClick();
    /// Moves the focus onto the button as a mouse press on it does; false when the end of
    /// the entry left took the click away (the field refused its text, the button gone,
    /// disabled or hidden).
    bool takeFocusAsPressed();
    /// A refusal reported on the way to this button: shown, the focus back in its field;
    /// false when there is none.
    bool takeRefusal();
    void placeArrow();

    bool FCancel = false;
    int FGroupIndex = 0;
    TcxButtonKind FKind = cxbkStandard;
    QPointer<QMenu> FDropDownMenu;
    QToolButton *FArrow = nullptr;
};

using TcxBtnArray = QList<TcxButton *>;

/// The cancel button of the window of w (Esc presses it); nullptr when it has none.
TcxButton *FindCancelButton(QWidget *w);

/// While it lives, the refusal that field reports (ReportRefusedEntry) is kept here, whatever
/// the focus does: the entry of the field ends for an action that takes no focus. Scopes nest;
/// the innermost one of the field takes the report.
class TEntryRefusal
{
public:
    explicit TEntryRefusal(QWidget *field);
    ~TEntryRefusal();
    TEntryRefusal(const TEntryRefusal &) = delete;
    TEntryRefusal &operator=(const TEntryRefusal &) = delete;

    bool Refused() const { return FRefused; }
    /// The field's message; empty when it told the user itself.
    const QString &Message() const { return FMessage; }

private:
    friend bool ReportRefusedEntry(QWidget *, Qt::FocusReason, const QString &);
    QPointer<QWidget> FField;
    TEntryRefusal *FOuter;
    bool FRefused = false;
    QString FMessage;
};

/// Called by a field whose text makes no value, while the focus leaves it for reason.
/// When the focus goes to a button of the same window by a press or a click (reason
/// Qt::MouseFocusReason or Qt::OtherFocusReason) that does not give up, that button's
/// click does not run: it shows message and gives the focus back to field, and the result
/// is true. Under a TEntryRefusal of field the scope takes the report (true) whatever the
/// reason. Otherwise nothing happens and the result is false.
bool ReportRefusedEntry(QWidget *field, Qt::FocusReason reason, const QString &message);
/// True while the focus leaves a field for reason towards the cancel button of its window
/// by a press or a click: the window is given up, and the field's text goes with it.
bool EntryGivenUp(const QWidget *field, Qt::FocusReason reason);
