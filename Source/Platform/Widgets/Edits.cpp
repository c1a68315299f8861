/*
 * Wraps Qt controls into form editors that share one life cycle for taking, checking and posting a
 * value. The base class watches the wrapped control through an event filter: focus entering
 * refreshes the shown value, input marks the entry as modified, and focus leaving validates it and
 * hands it to the data binding. Derived editors supply the conversion between control and value,
 * and a constructor must hand its control to SetInnerControl before any of this works. Values set
 * by code run under a flag that keeps the control's own change signals from counting as user
 * input. Around this stand helpers for combo box lists, completer clicks and a German calendar,
 * and a check list that is a plain list widget outside the life cycle.
 */
#include "Platform/Widgets/Edits.h"

#include "Platform/Persistence/PerObj.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/Button.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/Glyphs.h"
#include "Platform/Widgets/ItemRows.h"
#include "Platform/Widgets/PublishedProperties.h"
#include "Platform/Widgets/SmartDateInput.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCollator>
#include <QColorDialog>
#include <QComboBox>
#include <QCompleter>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Fixed instead of taken from the system, so that the decimal comma, month names and sort order
// are the same on any machine. The calendar, spin box, time edit and lookup sorting all use it.
QLocale germanLocale()
{
    return QLocale(QLocale::German, QLocale::Germany);
}

// The style's drop-down arrow, decoded once per style: each QIcon the style makes reads its
// image files again, a good part of opening a dialog with date fields.
QIcon dropDownArrow(QStyle *style)
{
    // A QPointer turns null when the style is destroyed, so a new style that happens to get the
    // same address is not mistaken for the old one.
    static QPointer<QStyle> cachedStyle;
    static QIcon cached;
    // A null icon does not count as cached: a style that gave none is asked again at the next
    // call.
    if (cachedStyle != style || cached.isNull()) {
        cached = style->standardIcon(QStyle::SP_ArrowDown);
        cachedStyle = style;
    }
    return cached;
}

// Hands out a reference to one static, so SetClearKey assigns the very object that matchesClearKey
// reads. The key therefore holds for the whole application, not for one editor.
QKeySequence &clearKey()
{
    static QKeySequence key(Qt::CTRL | Qt::ALT | Qt::Key_X);
    return key;
}

bool matchesClearKey(const QKeyEvent *event)
{
    const QKeySequence &key = clearKey();
    // An empty sequence matches nothing, which switches the key off. Only the first stroke of a
    // sequence is compared, and the modifiers must be equal: with Ctrl+Alt+X set, Ctrl+Alt+Shift+X
    // does not match.
    return !key.isEmpty() && key[0] == QKeyCombination(event->modifiers(), Qt::Key(event->key()));
}

// A combo box style whose drop-down is always a list below the box.
class ListPopupStyle : public QProxyStyle
{
public:
    // without a base the proxy works on its own instance of the application's style
    ListPopupStyle() = default;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
        QStyleHintReturn *returnData) const override
    {
        // Zero for this one hint turns the menu-like popup off; the other hints stay those of the
        // base style. Qt heeds maxVisibleItems of a box that is not editable only when the hint is
        // zero.
        return hint == SH_ComboBox_Popup ? 0 : QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A combo box that tells before its list opens and after it closed, and whose list shows
// the whole glyphs of its rows.
class PopupComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    // Called while the list is still closed, so the handler may refill the items; the lookup box
    // rebuilds its rows here.
    std::function<void()> OnBeforePopup;
    // The check combo box uses this to put its combined text back after the list has closed.
    std::function<void()> OnAfterPopup;
    void showPopup() override
    {
        // The order matters: the handler may change the rows, the delegate must then fit the kind
        // of list, and only after both may Qt lay out and show it.
        if (OnBeforePopup)
            OnBeforePopup();
        showWholeGlyphs();
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        // The handler below runs at each call, whether or not a list was open, so it must bear
        // being run repeatedly; updateText of the check combo box does.
        QComboBox::hidePopup();
        if (OnAfterPopup)
            OnAfterPopup();
    }

private:
    bool opensAsMenu() const
    {
        // The style gets an option filled from this box because its answer can depend on the box's
        // state, such as being editable.
        QStyleOptionComboBox option;
        initStyleOption(&option);
        return style()->styleHint(QStyle::SH_ComboBox_Popup, &option, this) != 0;
    }
    // Qt draws the list of a menu and of a list with delegates of its own, and changes between
    // them only while the view has one of them: when the style or the editable state turned
    // the list into the other kind since, Qt's delegate comes back and Qt picks again.
    void showWholeGlyphs()
    {
        const bool menu = opensAsMenu();
        if (auto *rows = qobject_cast<TWholeGlyphRows *>(itemDelegate());
            rows && rows->Inner() && menu != FRowsOfMenu) {
            // The delegate that was wrapped becomes the box's own again before its wrapper is
            // given up, so the view is not left with a delegate about to be deleted.
            setItemDelegate(rows->Inner());
            rows->deleteLater();
            // Sent directly rather than posted: Qt has chosen its delegate when sendEvent returns,
            // and the wrapping below finds the new one.
            QEvent styleChange(QEvent::StyleChange);
            QApplication::sendEvent(this, &styleChange);
        }
        // Noted at each opening, so the next one can tell whether the kind has changed in between.
        FRowsOfMenu = menu;
        ShowWholeGlyphRows(view());
    }

    // The kind of list at the last opening: true for a menu, false for a list.
    bool FRowsOfMenu = false;
};

// A label's text as a field's name: without "&" and the closing colon.
QString plainCaption(QString caption)
{
    // Traced with " &Datum : ": without the sign and trimmed it is "Datum :", without the colon
    // "Datum ", and the second trim gives "Datum". That last trim is needed for the blank in front
    // of the colon.
    caption.remove(u'&');
    caption = caption.trimmed();
    if (caption.endsWith(u':'))
        caption.chop(1);
    return caption.trimmed();
}

// The caption of the label whose buddy is field; empty when none.
QString buddyCaption(const QWidget *field)
{
    // Searches all labels of the window, so it is meant for building a message, not for frequent
    // calls. A label may name the editor itself or a control inside it as its buddy; both count,
    // and the first label found wins.
    for (const QLabel *label : field->window()->findChildren<QLabel *>()) {
        const QWidget *buddy = label->buddy();
        if (buddy && (buddy == field || field->isAncestorOf(buddy)))
            return plainCaption(label->text());
    }
    return {};
}

// A range test, not a comparison with one number: everything up to NoDate + 1 is empty, so -700500
// is no date as well, while -699998 is one.
bool isNoDate(double value)
{
    return value <= NoDate + 1.0; // -700000 and -699999 both stand for no date
}

// Brings the kinds of value a binding or caller may pass to one amount. An invalid variant ends in
// the last line as the amount of 0.0, so callers that tell "empty" from zero must test isValid()
// first, as the currency editor does.
Currency toCurrency(const QVariant &value)
{
    // Returned untouched, so an amount never takes the way through a double.
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>();
    // A text that is no amount gives a default-constructed Currency, not an error.
    if (value.typeId() == QMetaType::QString) {
        Currency c;
        return Currency::TryParse(value.toString(), c) ? c : Currency();
    }
    return Currency::FromDouble(value.toDouble());
}

QIcon colorSwatch(TColor color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(ColorToQColor(color));
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    // A one-pixel outline reaches one pixel further than the size given: 15 by 11 frames the whole
    // 16 by 12 picture.
    painter.drawRect(0, 0, 15, 11);
    return QIcon(pixmap);
}

} // namespace

// All boxes given a row count here share one style object. A null box is ignored.
void SetComboListRows(QComboBox *combo, int rows)
{
    if (!combo)
        return;
    // setStyle does not take ownership, so the application object owns the style; the QPointer
    // notices when it is gone and lets a new one be made.
    static QPointer<ListPopupStyle> style;
    if (!style) {
        style = new ListPopupStyle;
        style->setParent(QApplication::instance()); // freed with the application
    }
    // Setting a style makes Qt polish the box again, so a repeated call that only changes the row
    // count skips it.
    if (combo->style() != style)
        combo->setStyle(style);
    combo->setMaxVisibleItems(rows);
}

namespace {

// Takes a press beside the completer's list before the completer's own filter does.
class TClickBesideList : public QObject
{
public:
    // Being a child of the completer, the filter dies with it, and FCompleter stays valid for as
    // long as the filter can be called.
    explicit TClickBesideList(QCompleter *completer)
        : QObject(completer)
        , FCompleter(completer)
    {
    }

protected:
    // Turns a press outside the open list into a press on the widget beneath: the list closes, the
    // widget gets the focus and then the press. Returning true stops the event here, so the
    // completer's own filter does not handle it again; false leaves it to that filter.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QWidget *popup = qobject_cast<QWidget *>(watched);
        if (!popup || event->type() != QEvent::MouseButtonPress)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        if (popup->rect().contains(popup->mapFromGlobal(global)))
            return false; // the list's own
        // Qt replays the press on some platforms after a popup closed: here it is passed on once
        popup->setAttribute(Qt::WA_NoMouseReplay);
        // Closed before anything is sent on, because Qt directs mouse presses to an open popup
        // first.
        popup->hide();
        QWidget *target = QApplication::widgetAt(global);
        const QWidget *box = FCompleter->widget();
        // A press on another window, on a disabled widget or on none of the application's widgets
        // only closes the list.
        if (!target || !box || target->window() != box->window() || !target->isEnabled())
            return true;
        QWindow *window = target->window()->windowHandle();
        if (!window)
            return true;
        // the focus as a press of the window system gives it, which a press sent here does not
        for (QWidget *w = target; w; w = w->parentWidget()) {
            // Climbs from the pressed widget to the nearest one that accepts focus by click, as a
            // label inside a panel does not take it itself. The climb ends at the window, leaving
            // the focus where it was.
            if (w->isEnabled() && takesClickFocus(w)) {
                w->setFocus(Qt::MouseFocusReason);
                break;
            }
            if (w->isWindow())
                break;
        }
        // Through the window, which remembers the pressed widget: the release goes there.
        const QPointF local = window->mapFromGlobal(mouse->globalPosition());
        // The window is the receiver, so its coordinates serve as the local and the scene position
        // alike; button, modifiers and device are those of the original press.
        QMouseEvent press(QEvent::MouseButtonPress, local, local, mouse->globalPosition(), mouse->button(),
            mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
        QApplication::sendEvent(window, &press);
        return true;
    }

private:
    // The focus lands at the end of the proxy chain, so both the widget and that last proxy must
    // accept a click. Comparing the masked bits with ClickFocus also covers StrongFocus and
    // WheelFocus, which contain them.
    static bool takesClickFocus(const QWidget *w)
    {
        const QWidget *proxy = w;
        while (proxy->focusProxy())
            proxy = proxy->focusProxy();
        return (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus
            && (proxy->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus;
    }

    // Asked for its widget at each press, since a completer can be moved to another field.
    QCompleter *FCompleter;
};

} // namespace

QCalendarWidget *NewGermanCalendar(QWidget *parent)
{
    // With a parent given, the parent owns the calendar; without one, the caller does.
    auto *calendar = new QCalendarWidget(parent);
    calendar->setLocale(germanLocale());
    calendar->setFirstDayOfWeek(Qt::Monday);
    // ISO weeks run from Monday to Sunday, so the number belongs to one row only because Monday is
    // the first column.
    calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    return calendar;
}

// The filter sits on the list the completer has now. A list given later with setPopup has no such
// filter, so choose the list before this call.
void PassClicksBesideList(QCompleter *completer)
{
    // popup() makes the list and installs the completer's filter; a filter installed later runs first
    if (completer)
        completer->popup()->installEventFilter(new TClickBesideList(completer));
}

// --- the editor base -------------------------------------------------------------------------

TcxCustomEdit::TcxCustomEdit(QWidget *parent)
    : QWidget(parent)
    , FLayout(new QHBoxLayout(this))
    , FDataBinding(std::make_unique<TcxEditDataBinding>(this))
{
    // No margins, so the editor takes the place of its bare control in a form; the spacing only
    // shows between the control and added buttons.
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(1);
}

TcxCustomEdit::~TcxCustomEdit() = default;

// The value as it stands in the editor now, which may not have been posted yet. During an entry
// the text editors read it from the typed text.
QVariant TcxCustomEdit::EditValue() const
{
    return GetValue();
}

// The way for code to set a value: an entry not yet posted is dropped, its error mark removed, and
// nothing is written through the binding. The signal is sent even when the new value equals the
// old one.
void TcxCustomEdit::SetEditValue(const QVariant &value)
{
    // While this is set, UserChanged and UserTyping return at once, so change signals that the
    // control sends during SetValue do not turn the value into an entry of the user.
    FSettingValue = true;
    SetValue(value);
    FSettingValue = false;
    // Cleared before the signal goes out: a handler that reads EditValue() then gets the stored
    // value instead of a text parsed as an unfinished entry.
    FEditModified = false;
    markInvalid(false);
    if (!ChangeEventsLocked())
        Q_EMIT EditValueChanged();
}

QString TcxCustomEdit::Text() const
{
    return EditValue().toString();
}

// Emptying as an act of the user: unlike SetEditValue with an invalid value, it marks the entry as
// modified, so it is posted later. What "empty" becomes is up to SetValue of the editor, for
// instance NoDate in a date field or 0 in a spin box.
void TcxCustomEdit::Clear()
{
    if (FReadOnly)
        return;
    FSettingValue = true;
    SetValue(QVariant());
    // Must be reset before UserChanged, which would otherwise ignore the call.
    FSettingValue = false;
    UserChanged();
}

// Buttons are disabled here, the control through ApplyReadOnly. Code can still set values while
// the editor is read-only.
void TcxCustomEdit::SetReadOnly(bool value)
{
    FReadOnly = value;
    for (QToolButton *button : std::as_const(FButtons))
        button->setEnabled(!value);
    ApplyReadOnly(value);
}

// Empty for controls without a read-only mode; for them the event filter swallows mouse and key
// events instead.
void TcxCustomEdit::ApplyReadOnly(bool)
{
}

// By default any value passes. An override must set or clear the error text itself, since
// PostEditValue shows whatever stands there.
bool TcxCustomEdit::ValidateEdit()
{
    FValidationError.clear();
    return true;
}

// Validates the entry and writes it through the binding. True means nothing is left to do, also
// when there was no entry. After a failure the entry stays modified and marked, so the next
// attempt, such as leaving the field again, checks it once more.
bool TcxCustomEdit::PostEditValue()
{
    if (!FEditModified)
        return true;
    if (!ValidateEdit()) {
        markInvalid(true);
        return false;
    }
    try {
        // Only EPropertyError is turned into a validation error; any other exception passes to the
        // caller, and the entry stays modified.
        FDataBinding->UpdateDataValue();
    } catch (const EPropertyError &e) {
        // only an emptied editor gives a bound number or amount no value
        const bool empty = Text().trimmed().isEmpty();
        // Three cases: with text in the editor the binding's own message stands; an empty editor
        // gets the German message, with the field's name when a caption is known and without it
        // otherwise.
        SetValidationError(!empty ? e.Message()
                : FFieldCaption.isEmpty()
                ? u"Das Eingabefeld darf nicht leer sein."_s
                : u"Das Eingabefeld \"%1\" darf nicht leer sein."_s.arg(FFieldCaption));
        // Comes after the message is set, because markInvalid copies it into the tooltip.
        markInvalid(true);
        return false;
    }
    markInvalid(false);
    FEditModified = false;
    return true;
}

// Takes a label's text as it is: "&Betrag:" is kept as "Betrag", ready to be put between quotes in
// a message.
void TcxCustomEdit::SetFieldCaption(const QString &caption)
{
    FFieldCaption = plainCaption(caption);
}

// Ends the entry as if the focus left, while it stays in the field. The steps are those of a focus
// loss: FocusLeaving, taking the text over, posting. False means the entry was refused; the focus
// is then back in the field and the user has been told.
bool TcxCustomEdit::EndEntry()
{
    if (FReadOnly)
        return true;
    // Posting runs code of the form, which may delete this editor; the guard is asked before the
    // focus is set at the end.
    const QPointer<TcxCustomEdit> self(this);
    // Made before the first step, so that a refusal reported by any of them is found in it.
    TEntryRefusal refusal(this);
    // A reason that stands for really leaving: with ActiveWindowFocusReason the date editor would
    // leave an unreadable text alone instead of refusing it.
    FLeavingReason = Qt::OtherFocusReason;
    FocusLeaving();
    // Skipped after a refusal, as the control then no longer holds the text the user typed.
    if (!refusal.Refused())
        TakeTextInPlace();
    RunGuarded([this] {
        if (!PostEditValue())
            ReportRefusedEntry(this, FLeavingReason, FValidationError);
    });
    if (!refusal.Refused())
        return true;
    if (self)
        setFocus(Qt::OtherFocusReason);
    // The message comes last and uses only the local object, so it can be shown even when the
    // editor is gone.
    if (!refusal.Message().isEmpty())
        ShowMessageDlg(refusal.Message(), mtError, mbOK);
    return false;
}

// For actions that start while the focus remains in a field, so that its text counts first. True
// when no editor has the focus or the focus is in another window than context; a null context
// accepts any window.
bool EndFocusedEntry(const QWidget *context)
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || (context && focused->window() != context->window()))
        return true;
    // The focus is usually in the wrapped control or its line edit, so the editor is found among
    // the parents.
    for (QWidget *w = focused; w; w = w->parentWidget()) {
        if (auto *edit = qobject_cast<TcxCustomEdit *>(w))
            return edit->EndEntry();
        if (w->isWindow())
            break;
    }
    return true;
}

void TcxCustomEdit::SetDataBinding(std::unique_ptr<TcxEditDataBinding> binding)
{
    // FDataBinding is never left null: passing null brings the default binding back. The other
    // methods rely on that and use it unchecked.
    FDataBinding = binding ? std::move(binding) : std::make_unique<TcxEditDataBinding>(this);
}

// Counted, so locks may be nested: after two locks, the first unlock still keeps the signal off.
// An unlock too many is ignored. Only EditValueChanged is held back; modified state and posting go
// on, and signals missed are not sent later.
void TcxCustomEdit::LockChangeEvents(bool lock)
{
    if (lock)
        ++FChangeLock;
    else if (FChangeLock > 0)
        --FChangeLock;
}

QKeySequence TcxCustomEdit::ClearKey()
{
    return clearKey();
}

// Holds at once for all editors built on TcxCustomEdit. An empty sequence turns the key off.
void TcxCustomEdit::SetClearKey(const QKeySequence &key)
{
    clearKey() = key;
}

// Each derived constructor calls this once with its control. It goes in front of any buttons and
// takes the spare width; focus given to the editor goes on to the control through the proxy.
void TcxCustomEdit::SetInnerControl(QWidget *control)
{
    FInner = control;
    FLayout->insertWidget(0, control, 1);
    setFocusProxy(control);
    setSizePolicy(control->sizePolicy());
    // Focus and key events arrive at the control, not at the editor, so the whole life cycle hangs
    // on this filter.
    control->installEventFilter(this);
    // Line edits inside the control are watched too; the check combo box needs this to see a press
    // on its text. Only those present now are reached: one made later must get the filter by
    // itself, as in SetDropDownListStyle.
    for (QLineEdit *line : control->findChildren<QLineEdit *>())
        line->installEventFilter(this);
}

// Returns the button's position, counted from 0, which OnButtonClick receives at each click.
int TcxCustomEdit::AddButton(const QString &caption, const QIcon &icon)
{
    auto *button = new QToolButton(this);
    button->setText(caption);
    button->setIcon(icon);
    // A click must not move the focus: the entry would otherwise be ended and posted before the
    // button acts on it.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    button->setEnabled(!FReadOnly);
    FLayout->addWidget(button);
    const int index = static_cast<int>(FButtons.size());
    FButtons.append(button);
    connect(button, &QToolButton::clicked, this, [this, index] {
        // The handler is looked up at the click, so it may be assigned after the button is added,
        // as the date editor does.
        if (OnButtonClick && !FReadOnly)
            RunGuarded([&] { OnButtonClick(index); });
    });
    return index;
}

// The point where input of the user becomes an entry. The binding is told at the first change
// only; after a successful post the entry starts anew and the next change tells it again.
void TcxCustomEdit::UserChanged()
{
    if (FSettingValue)
        return;
    if (!FEditModified) {
        FEditModified = true;
        FDataBinding->SetModified();
    }
    // Posted before the signal, so handlers of EditValueChanged already find the bound data up to
    // date.
    if (FImmediatePost)
        RunGuarded([this] { PostEditValue(); });
    if (!ChangeEventsLocked())
        Q_EMIT EditValueChanged();
}

// For editors whose text counts only as a whole: the entry is marked as modified, but neither
// posted nor announced. UserChanged follows once the text is taken.
void TcxCustomEdit::UserTyping()
{
    if (FSettingValue || FEditModified)
        return;
    FEditModified = true;
    FDataBinding->SetModified();
}

void TcxCustomEdit::markInvalid(bool invalid)
{
    if (!FInner)
        return;
    // Marks with red text and the error as tooltip. The unmarking branch first looks whether
    // anything is set, since each SetEditValue comes through here. It empties the tooltip of the
    // inner control, so a tooltip meant to last belongs on the editor.
    if (invalid) {
        QPalette p = FInner->palette();
        p.setColor(QPalette::Text, Qt::red);
        FInner->setPalette(p);
        FInner->setToolTip(FValidationError);
    } else if (!FInner->toolTip().isEmpty() || FInner->testAttribute(Qt::WA_SetPalette)) {
        // A default palette gives up the control's own colours and lets it inherit again.
        FInner->setPalette(QPalette());
        FInner->setToolTip(QString());
    }
}

// Keys for moving on and for the dialog's buttons stay usable in a read-only field: Tab, Backtab,
// Escape, Return and Enter pass, other keys, clicks and the wheel do not.
bool TcxCustomEdit::isReadOnlyBlockedEvent(QEvent *event) const
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        return key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Escape && key != Qt::Key_Return
            && key != Qt::Key_Enter;
    }
    default:
        return false;
    }
}

// Drives the life cycle from the control's events. On leaving the order is FocusLeaving,
// PostEditValue, FocusLeft: the last one switches to the display form only when the entry is no
// longer modified, so it must follow the posting. Focus events are passed on to the control; true
// is returned only for keys used up here and for input blocked while read-only.
bool TcxCustomEdit::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        // The focus comes back from the editor's own drop-down list: the pick is still on
        // its way (Qt reports it after closing the list), so the display must not be
        // refreshed from the stored value now.
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason)
            break;
        // An entry still open, for instance one refused before, must not be overwritten with the
        // stored value.
        if (!FEditModified)
            FDataBinding->UpdateDisplayValue();
        FocusEntered();
        Q_EMIT Entered();
        break;
    case QEvent::FocusOut:
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
            // Kept in a member because derived editors ask LeavingReason() while they decide about
            // the text.
            FLeavingReason = static_cast<QFocusEvent *>(event)->reason();
            // A window given up takes a text that makes no value with it, neither refused
            // nor posted.
            if (!EntryGivenUp(this, FLeavingReason) || ValidateEdit()) {
                // Before posting, so that an editor can replace, revert or take its text first.
                FocusLeaving();
                RunGuarded([this] {
                    if (!PostEditValue())
                        ReportRefusedEntry(this, FLeavingReason, FValidationError);
                });
            }
            // Runs after a refusal as well; a text still marked as modified then stays as typed
            // and can be corrected.
            FocusLeft();
            Q_EMIT Exited();
        }
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // The key is used up only when there was an entry and the binding could restore its value.
        // So a first Escape undoes the entry, and the next one reaches the dialog.
        if (key->key() == Qt::Key_Escape && FEditModified && FDataBinding->Reset()) {
            FEditModified = false;
            markInvalid(false);
            SelectAll();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !FReadOnly
            && RefuseConfirmedText())
            return true; // neither taken nor passed on to the dialog's default button
        // Used up also while read-only, where Clear does nothing.
        if (matchesClearKey(key)) {
            Clear();
            return true;
        }
        break;
    }
    default:
        break;
    }
    // Controls without a read-only mode of their own ignore the user while read-only.
    if (FReadOnly && watched == FInner && !qobject_cast<QLineEdit *>(FInner)
        && !qobject_cast<QPlainTextEdit *>(FInner) && !qobject_cast<QAbstractSpinBox *>(FInner)
        && isReadOnlyBlockedEvent(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

// Loads the bound value at the first showing. Later showings, such as changing between tab pages,
// do not load it again, and an entry already begun is kept.
void TcxCustomEdit::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!FShownOnce) {
        FShownOnce = true;
        if (!FEditModified)
            FDataBinding->UpdateDisplayValue();
    }
}

// --- text editors ------------------------------------------------------------------------------

TcxCustomTextEdit::TcxCustomTextEdit(QWidget *parent)
    : TcxCustomEdit(parent)
    , FLineEdit(new QLineEdit(this))
{
    // The line edit exists before this body runs, as derived constructors use it right away for
    // alignment and validators.
    SetInnerControl(FLineEdit);
    // textEdited is sent for input of the user only, not for setText, so texts set by code do not
    // arrive here.
    connect(FLineEdit, &QLineEdit::textEdited, this, [this] {
        if (TakesTypedValueOnLeaving)
            UserTyping();
        else
            UserChanged();
    });
    // Return takes the text while the focus stays in the field. The base's filter sees the key
    // first and lets it through only if RefuseConfirmedText did not refuse the text.
    connect(FLineEdit, &QLineEdit::returnPressed, this, [this] { TakeTypedValue(); });
}

// Completes what UserTyping began: the typed text now counts as a change. In the other mode each
// keystroke has already done so, hence the test.
void TcxCustomTextEdit::TakeTypedValue()
{
    if (TakesTypedValueOnLeaving && EditModified())
        UserChanged();
}

QString TcxCustomTextEdit::Text() const
{
    return FLineEdit->text();
}

// Reads the text as if it had been typed, so it must be in the form TextToValue understands; an
// unreadable one empties the editor.
void TcxCustomTextEdit::SetText(const QString &text)
{
    bool ok = false;
    const QVariant value = TextToValue(text, ok);
    SetEditValue(ok ? value : QVariant());
}

int TcxCustomTextEdit::MaxLength() const
{
    return FLineEdit->maxLength();
}

void TcxCustomTextEdit::SetMaxLength(int value)
{
    // Zero or less means no limit of its own; 32767 is the length a QLineEdit starts with.
    FLineEdit->setMaxLength(value > 0 ? value : 32767);
}

void TcxCustomTextEdit::SelectAll()
{
    FLineEdit->selectAll();
}

// More than a check: a text that passes becomes FValue, the value the editor falls back to later.
// A refused text leaves FValue as it was.
bool TcxCustomTextEdit::ValidateEdit()
{
    SetValidationError(QString());
    // Without an entry the line may show the display form, which need not be readable as input;
    // FValue is current then.
    if (!EditModified())
        return true;
    bool ok = false;
    const QVariant value = TextToValue(FLineEdit->text(), ok);
    if (!ok) {
        SetValidationError(InvalidTextMessage());
        return false;
    }
    FValue = value;
    return true;
}

// Any text is a value here. Overrides set ok to false for text they cannot read, and PostEditValue
// then refuses the entry.
QVariant TcxCustomTextEdit::TextToValue(const QString &text, bool &ok) const
{
    ok = true;
    return text;
}

QString TcxCustomTextEdit::ValueToEditText(const QVariant &value) const
{
    return value.toString();
}

QString TcxCustomTextEdit::InvalidTextMessage() const
{
    return InvalidInputText();
}

// Returns to the last value that passed ValidateEdit or was set by code, and drops the modified
// mark. The signal is locked because the value others know has not changed.
void TcxCustomTextEdit::RevertToLastValue()
{
    LockChangeEvents(true);
    SetEditValue(FValue);
    LockChangeEvents(false);
}

// During an entry the typed text counts as soon as it can be read; while it cannot, the last good
// value is returned instead of an error.
QVariant TcxCustomTextEdit::GetValue() const
{
    if (EditModified()) {
        bool ok = false;
        const QVariant value = TextToValue(FLineEdit->text(), ok);
        if (ok)
            return value;
    }
    return FValue;
}

void TcxCustomTextEdit::SetValue(const QVariant &value)
{
    FValue = NormalizeValue(value);
    // Two forms of one value: the edit form while the user is in the field, the display form
    // otherwise. A currency field, for example, shows its " €" only without the focus.
    FLineEdit->setText(FLineEdit->hasFocus() ? ValueToEditText(FValue) : ValueToDisplayText(FValue));
}

void TcxCustomTextEdit::ApplyReadOnly(bool readOnly)
{
    FLineEdit->setReadOnly(readOnly);
}

void TcxCustomTextEdit::FocusEntered()
{
    if (!EditModified()) {
        const QString text = ValueToEditText(FValue);
        // setText would drop the selection, the undo steps and the cursor position, so it is
        // called only when the two forms differ.
        if (text != FLineEdit->text())
            FLineEdit->setText(text);
    }
}

void TcxCustomTextEdit::FocusLeft()
{
    // A refused entry is still modified, so the typed text stays visible. Otherwise the display
    // form returns.
    if (!EditModified()) {
        const QString text = ValueToDisplayText(FValue);
        if (text != FLineEdit->text())
            FLineEdit->setText(text);
    }
}

void TcxTextEdit::SetPasswordMode(bool value)
{
    LineEdit()->setEchoMode(value ? QLineEdit::Password : QLineEdit::Normal);
}

// --- masks ---------------------------------------------------------------------------------------

QString MaskToRegularExpression(TcxEditMaskKind kind, const QString &mask)
{
    // Builds the expression without anchors; the validator adds them. A standard mask is
    // translated sign by sign: "00/00;1;_" gives "\d\d\.\d\d". Capital letters and 0 ask for a
    // character, small letters, 9 and # allow one to be missing. Masks of other kinds are taken as
    // expressions in which only quoted parts are rewritten.
    QString re;
    if (kind == emkStandard) {
        // Options after the mask ("…;1;_") are cut off; an escaped ";" is part of the mask.
        for (qsizetype i = 0; i < mask.size(); ++i) {
            const QChar c = mask.at(i);
            switch (c.unicode()) {
            // The next sign stands for itself, so "\0" means the digit zero. A backslash at the
            // very end is dropped.
            case u'\\':
                if (i + 1 < mask.size())
                    re += QRegularExpression::escape(QString(mask.at(++i)));
                break;
            case u';':
                return re;
            // These signs take no place in the text. The validator's constructor reads the two for
            // upper and lower case from the mask itself.
            case u'!':
            case u'>':
            case u'<':
                break;
            case u'L':
                re += u"\\p{L}"_s;
                break;
            case u'l':
                re += u"\\p{L}?"_s;
                break;
            case u'A':
                re += u"[\\p{L}\\d]"_s;
                break;
            case u'a':
                re += u"[\\p{L}\\d]?"_s;
                break;
            case u'C':
                re += u"."_s;
                break;
            case u'c':
                re += u".?"_s;
                break;
            case u'0':
                re += u"\\d"_s;
                break;
            case u'9':
                re += u"\\d?"_s;
                break;
            case u'#':
                re += u"[\\d+\\-]?"_s;
                break;
            case u'/':
                re += u"\\."_s;
                break; // the German date separator
            default:
                re += QRegularExpression::escape(QString(c));
                break;
            }
        }
        return re;
    }
    // Text between single quotes is meant literally: "\d'.'\d" becomes "\d\.\d". A quote that is
    // never closed reaches to the end of the mask.
    bool quoted = false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == u'\'') {
            quoted = !quoted;
        } else if (quoted) {
            re += QRegularExpression::escape(QString(c));
        } else if (c == u'\\' && i + 1 < mask.size()) {
            // Both signs are copied together, so an escaped quote does not open a quoted part.
            re += c;
            re += mask.at(++i);
        } else {
            re += c;
        }
    }
    return re;
}

// The anchors make the whole text count, and the group keeps a mask with alternatives such as
// "a|b" between both of them.
TcxMaskValidator::TcxMaskValidator(TcxEditMaskKind kind, const QString &mask, QObject *parent)
    : QValidator(parent)
    , FExpression(u"\\A(?:"_s + MaskToRegularExpression(kind, mask) + u")\\z"_s,
          QRegularExpression::UseUnicodePropertiesOption)
{
    // The conversion applies to the whole text, wherever the sign stands in the mask: ">LL00"
    // turns all letters into capitals. "<>" is tested first because it contains both single signs,
    // and means no conversion.
    if (kind == emkStandard) {
        const QString options = mask.section(u';', 0, 0);
        if (options.contains(u"<>"_s))
            FCaseConversion = 0;
        else if (options.contains(u'>'))
            FCaseConversion = 1;
        else if (options.contains(u'<'))
            FCaseConversion = -1;
    }
}

// Called by the line edit for each change. The text may be altered in place, which is how typed
// letters change their case before they are compared with the mask.
QValidator::State TcxMaskValidator::validate(QString &input, int &) const
{
    if (FCaseConversion > 0)
        input = input.toUpper();
    else if (FCaseConversion < 0)
        input = input.toLower();
    // Emptying the field must remain possible, even under a mask that asks for characters.
    if (input.isEmpty())
        return Intermediate;
    // The partial match tells a text still to be continued from a wrong one. With the mask "000",
    // "12" is Intermediate, "123" Acceptable, and "1234" is neither and gets rejected.
    const QRegularExpressionMatch m
        = FExpression.match(input, 0, QRegularExpression::PartialPreferCompleteMatch);
    if (m.hasMatch())
        return Acceptable;
    if (m.hasPartialMatch())
        return Intermediate;
    if (BeepOnError)
        QApplication::beep();
    return Invalid;
}

// Wants the complete mask, where validate also lets beginnings pass. The case is not converted
// here, so the text should have gone through validate.
bool TcxMaskValidator::IsComplete(const QString &text) const
{
    return FExpression.match(text).hasMatch();
}

// Kind and mask may be set in either order, as each setter builds the validator anew.
void TcxMaskEdit::SetMaskKind(TcxEditMaskKind kind)
{
    FMaskKind = kind;
    applyMask();
}

void TcxMaskEdit::SetEditMask(const QString &mask)
{
    FEditMask = mask;
    applyMask();
}

void TcxMaskEdit::SetBeepOnError(bool value)
{
    // Remembered in the editor as well, for validators that a later mask creates.
    FBeepOnError = value;
    if (FValidator)
        FValidator->BeepOnError = value;
}

void TcxMaskEdit::applyMask()
{
    // A validator is bound to the mask it was made with, so it is replaced, not changed. The line
    // edit gets the new one, or none for an empty mask.
    delete FValidator;
    if (FEditMask.isEmpty()) {
        LineEdit()->setValidator(nullptr);
        return;
    }
    FValidator = new TcxMaskValidator(FMaskKind, FEditMask, this);
    FValidator->BeepOnError = FBeepOnError;
    LineEdit()->setValidator(FValidator);
}

QVariant TcxMaskEdit::TextToValue(const QString &text, bool &ok) const
{
    // An empty text is a value of its own and passes any mask. A text only begun is allowed while
    // typing and refused here, when the entry is posted.
    ok = text.isEmpty() || !FValidator || FValidator->IsComplete(text);
    return text;
}

// --- numbers, money, dates -------------------------------------------------------------------------

TcxCalcEdit::TcxCalcEdit(QWidget *parent)
    : TcxCustomTextEdit(parent)
{
    LineEdit()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // keys that can never make a number are refused while typing
    LineEdit()->setValidator(new QRegularExpressionValidator(
        QRegularExpression(u"\\s*[-+]?[0-9.]*(,[0-9]*)?([eE][-+]?[0-9]*)?\\s*"_s), LineEdit()));
}

// Both limits belong to the range. It is checked for entries of the user only; values set by code
// pass unchecked.
void TcxCalcEdit::SetRange(double min, double max, const QString &message)
{
    FRange = std::pair { min, max };
    FRangeMessage = message;
}

// The range is tested before the base class stores the number, so one outside it never becomes the
// last good value.
bool TcxCalcEdit::ValidateEdit()
{
    if (EditModified() && FRange) {
        bool ok = false;
        const QVariant value = TextToValue(LineEdit()->text(), ok);
        const double number = value.toDouble();
        // Written as a negated "inside", so that a NaN, for which each comparison is false, is
        // refused too. An empty field is not measured against the range, and an unreadable text is
        // left to the base class, which has the message for it.
        if (ok && value.isValid() && !(number >= FRange->first && number <= FRange->second)) {
            SetValidationError(FRangeMessage);
            return false;
        }
    }
    return TcxCustomTextEdit::ValidateEdit();
}

// An empty field gives an invalid variant, not 0, so "nothing entered" stays different from a
// zero. ValueToEditText turns it back into an empty text.
QVariant TcxCalcEdit::TextToValue(const QString &text, bool &ok) const
{
    if (text.trimmed().isEmpty()) {
        ok = true;
        return {};
    }
    double value = 0;
    ok = TryStrToFloat(text.trimmed(), value);
    return value;
}

QString TcxCalcEdit::ValueToEditText(const QVariant &value) const
{
    return value.isValid() ? FloatToStr(value.toDouble()) : QString();
}

QString TcxCalcEdit::InvalidTextMessage() const
{
    return NumericConvertErrorText();
}

TcxCurrencyEdit::TcxCurrencyEdit(QWidget *parent)
    : TcxCustomTextEdit(parent)
{
    LineEdit()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // keys that can never make an amount are refused while typing
    LineEdit()->setValidator(new QRegularExpressionValidator(
        QRegularExpression(u"\\s*[-+]?[0-9.]*(,[0-9]*)?\\s*(€\\s*)?"_s), LineEdit()));
}

// The euro sign is dropped wherever it stands, so a pasted amount in display form can be read as
// well.
QVariant TcxCurrencyEdit::TextToValue(const QString &text, bool &ok) const
{
    QString t = text;
    t.remove(u'€');
    t = t.trimmed();
    if (t.isEmpty()) {
        ok = true;
        return {};
    }
    Currency c;
    ok = Currency::TryParse(t, c);
    return QVariant::fromValue(c);
}

// Adds a limit on decimal places to the base's check. The base still does the storing, so each
// accepted path ends there.
bool TcxCurrencyEdit::ValidateEdit()
{
    if (!EditModified())
        return TcxCustomTextEdit::ValidateEdit();
    bool ok = false;
    const QVariant value = TextToValue(LineEdit()->text(), ok);
    if (!ok)
        return TcxCustomTextEdit::ValidateEdit(); // its message
    // Four places are the finest an amount is measured in here. With 2 allowed, step is 100: 12.34
    // has the raw value 123400 and passes, 12.345 has 123450, leaves 50 and is refused. With 0
    // allowed step is 10000, with 4 it is 1 and nothing is refused.
    const int decimals = std::clamp(InputDecimals, 0, 4);
    int64_t step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    if (value.isValid() && toCurrency(value).Raw() % step != 0) {
        SetValidationError(decimals == 0
                ? u"Der Betrag darf keine Nachkommastellen haben."_s
                : u"Der Betrag darf höchstens %1 Nachkommastellen haben."_s.arg(decimals));
        return false;
    }
    return TcxCustomTextEdit::ValidateEdit();
}

// An empty value gives no text, where toCurrency alone would make an amount out of it.
QString TcxCurrencyEdit::ValueToEditText(const QVariant &value) const
{
    return value.isValid() ? toCurrency(value).ToString(DecimalPlaces) : QString();
}

QString TcxCurrencyEdit::ValueToDisplayText(const QVariant &value) const
{
    const QString text = ValueToEditText(value);
    // An empty field stays empty instead of showing a lone currency sign.
    return text.isEmpty() || !ShowCurrencySymbol ? text : text + u" €"_s;
}

QString TcxCurrencyEdit::InvalidTextMessage() const
{
    return NumericConvertErrorText();
}

// Stores whatever comes in as a Currency, so FValue is either an amount or invalid, no matter
// whether code passed a text, a number or an amount.
QVariant TcxCurrencyEdit::NormalizeValue(const QVariant &value) const
{
    return value.isValid() ? QVariant::fromValue(toCurrency(value)) : QVariant();
}

TcxDateEdit::TcxDateEdit(QWidget *parent)
    : TcxCustomTextEdit(parent)
{
    // "15.1" typed on the way to "15.12.2026" must not first act as 15 January
    TakesTypedValueOnLeaving = true;
    // digits and separators of a date, or the words of SmartTextToDate
    LineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"[0-9\\p{L}.:+\\- ]{0,30}"_s), LineEdit()));
    // The only button, so the index passed to the handler is not needed.
    AddButton(QString(), dropDownArrow(style()));
    OnButtonClick = [this](int) { DropDown(); };
    // Starts as NoDate instead of an invalid value, and through SetValue directly, which sends no
    // signal.
    SetValue(NoDate);
}

// NoDate when the field is empty; test for it before calculating with the result.
TDateTime TcxDateEdit::Date() const
{
    return EditValue().toDouble();
}

void TcxDateEdit::SetDate(TDateTime value)
{
    SetEditValue(value);
}

// Tries the strict formats first and the free wording second, so a properly written date is never
// reinterpreted. The limits are checked last, for both ways alike.
QVariant TcxDateEdit::TextToValue(const QString &text, bool &ok) const
{
    const QString t = text.trimmed();
    // An empty field is valid even where limits are set, as it returns before they are looked at.
    if (t.isEmpty()) {
        ok = true;
        return NoDate;
    }
    TDateTime value = 0;
    ok = ShowTime ? TryStrToDateTime(t, value) : TryStrToDate(t, value);
    if (!ok)
        ok = SmartTextToDate(t, Now(), ShowTime, value);
    // A limit of 0 means none. Whole days are compared, so with MaxDate on the 15th a time of
    // 18:00 on that day is still accepted.
    if (ok && ((MinDate != 0 && DateOf(value) < MinDate) || (MaxDate != 0 && DateOf(value) > MaxDate)))
        ok = false;
    // Without ShowTime the time of day is cut off, also when the free wording produced one.
    return ShowTime ? value : DateOf(value);
}

// The counterpart of TextToValue: no date and an invalid value both become an empty text.
QString TcxDateEdit::ValueToEditText(const QVariant &value) const
{
    const double v = value.toDouble();
    if (!value.isValid() || isNoDate(v))
        return {};
    return ShowTime ? FormatDateTime(u"dd.mm.yyyy hh:nn"_s, v) : DateToStr(v);
}

QString TcxDateEdit::InvalidTextMessage() const
{
    return InvalidDateText();
}

// Brings anything that is not a usable date to the single mark NoDate, so later code has one empty
// value to deal with.
QVariant TcxDateEdit::NormalizeValue(const QVariant &value) const
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok && !isNoDate(v) ? v : NoDate;
}

// Decides what becomes of the typed text before the base class posts it. A readable date is taken;
// an unreadable one is replaced when DateOnError says so, or else refused and reverted.
void TcxDateEdit::FocusLeaving()
{
    if (!EditModified())
        return;
    bool ok = false;
    // Only the verdict is wanted; the value is read again when the entry is validated.
    TextToValue(LineEdit()->text(), ok);
    // Not when only the window loses the focus: the user comes back to the text.
    if (LeavingReason() == Qt::ActiveWindowFocusReason) {
        if (ok)
            TakeTypedValue();
        return;
    }
    if (!ok && DateOnError != deNoChange) {
        // Built first, because it quotes the text that the next line overwrites.
        const QString message = replacedText(LineEdit()->text().trimmed());
        // The entry is still marked as modified, so the replacement is taken and posted below like
        // a typed date.
        LineEdit()->setText(DateOnError == deToday ? DateToStr(Today()) : QString());
        // Shown here only when ReportRefusedEntry did not accept the message.
        if (!ReportRefusedEntry(this, LeavingReason(), message))
            ShowMessageDlg(message, mtWarning, mbOK);
    }
    // Has an effect only under deNoChange; after a replacement it lets the text pass.
    if (refuseText(true))
        return;
    TakeTypedValue();
}

// Makes for example: "32.1." im Feld "Beginn" ist kein gültiges Datum und wurde entfernt. The name
// comes from the caption set on the editor, else from the label beside it; without either, that
// part is left out.
QString TcxDateEdit::replacedText(const QString &typed) const
{
    const QString caption = FieldCaption().isEmpty() ? buddyCaption(this) : FieldCaption();
    const QString field = caption.isEmpty() ? QString() : u" im Feld \"%1\""_s.arg(caption);
    // All parts go into one arg call, which fills them in a single pass: a "%1" inside the typed
    // text or caption is not replaced in turn.
    if (DateOnError == deToday)
        return u"\"%1\"%2 ist kein gültiges Datum und wurde durch das heutige Datum (%3) ersetzt."_s.arg(
            typed, field, DateToStr(Today()));
    return u"\"%1\"%2 ist kein gültiges Datum und wurde entfernt."_s.arg(typed, field);
}

// The Return key's side of the check. True keeps the key from the dialog, so its default button
// does not act on a text that is no date.
bool TcxDateEdit::RefuseConfirmedText()
{
    return EditModified() && refuseText(false);
}

bool TcxDateEdit::refuseText(bool leaving)
{
    // A period or filter in use must not differ from what the field shows: a text that is
    // no date goes back to the last date, and the user is told; a button the focus left
    // for tells it and does not act.
    bool ok = false;
    TextToValue(LineEdit()->text(), ok);
    if (ok || DateOnError != deNoChange)
        return false;
    // Before the message: the dialog takes the focus away, and the focus loss must find an entry
    // that is no longer modified, or the same text would be refused a second time.
    RevertToLastValue();
    if (!leaving || !ReportRefusedEntry(this, LeavingReason(), InvalidDateText()))
        ShowMessageDlg(InvalidDateText(), mtError, mbOK);
    return true;
}

// Shows the calendar as a popup of its own, which deletes itself when closed. Every way of
// choosing ends in the same lambda.
void TcxDateEdit::DropDown()
{
    if (ReadOnly())
        return;
    auto *popup = new QFrame(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(popup);
    QCalendarWidget *calendar = NewGermanCalendar(popup);
    calendar->setGridVisible(true);
    // A date typed but not yet taken already counts here, as Date() reads the text of an open
    // entry.
    const double current = Date();
    if (MinDate != 0)
        calendar->setMinimumDate(ToQDate(MinDate));
    if (MaxDate != 0)
        calendar->setMaximumDate(ToQDate(MaxDate));
    // An empty field opens at today, since NoDate is nothing a calendar could show.
    calendar->setSelectedDate(ToQDate(isNoDate(current) ? Today() : current));
    layout->addWidget(calendar);
    auto *buttons = new QHBoxLayout;
    auto *today = new QPushButton(u"Heute"_s, popup);
    auto *clear = new QPushButton(u"Löschen"_s, popup);
    buttons->addWidget(today);
    buttons->addStretch();
    buttons->addWidget(clear);
    layout->addLayout(buttons);
    auto choose = [this, popup](TDateTime value) {
        // The time of day survives picking another day: an old value of 45000.75 and the day 46000
        // give 46000.75. An empty field, or one without times, contributes 0.
        const double old = Date();
        const double time = ShowTime && !isNoDate(old) ? TimeOf(old) : 0.0;
        // Deletion on close is deferred to the event loop, so the rest of the lambda still runs
        // although its popup is closed.
        popup->close();
        // setText does not count as typing, hence the explicit UserChanged below, which turns the
        // pick into an entry.
        LineEdit()->setText(ValueToEditText(isNoDate(value) ? NoDate : value + time));
        UserChanged();
    };
    // Mouse click and Return come as different signals. The popup is the context object, so the
    // connections end with it.
    connect(calendar, &QCalendarWidget::clicked, popup, [choose](QDate d) { choose(FromQDate(d)); });
    connect(calendar, &QCalendarWidget::activated, popup, [choose](QDate d) { choose(FromQDate(d)); });
    connect(today, &QPushButton::clicked, popup, [choose] { choose(Today()); });
    connect(clear, &QPushButton::clicked, popup, [choose] { choose(NoDate); });
    popup->adjustSize();
    // Global coordinates, as a popup is a window of its own; the point is the editor's lower left
    // corner.
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    // Lets the arrow keys move through the days right after opening.
    calendar->setFocus();
}

// --- other editors --------------------------------------------------------------------------

TcxMemo::TcxMemo(QWidget *parent)
    : TcxCustomEdit(parent)
    , FMemo(new QPlainTextEdit(this))
{
    // Tab moves on to the next field like in the other editors, so it cannot be typed into the
    // text.
    FMemo->setTabChangesFocus(true);
    SetInnerControl(FMemo);
    connect(FMemo, &QPlainTextEdit::textChanged, this, [this] {
        // Unlike textEdited of a line edit, textChanged is also sent for texts set by code, so
        // those are sorted out here.
        if (IsSettingValue())
            return;
        // The memo has no length limit of its own, so a text too long is cut after the fact, from
        // the end, wherever the insertion took place. Zero means no limit.
        if (MaxLength > 0 && FMemo->toPlainText().size() > MaxLength) {
            QTextCursor cursor = FMemo->textCursor();
            // Setting the shortened text would send textChanged and enter this handler again.
            const QSignalBlocker block(FMemo);
            FMemo->setPlainText(FMemo->toPlainText().left(MaxLength));
            // setPlainText puts the cursor at the start; it is placed at the end of what remains.
            cursor.setPosition(MaxLength);
            FMemo->setTextCursor(cursor);
            QApplication::beep();
        }
        UserChanged();
    });
}

QString TcxMemo::Text() const
{
    return FMemo->toPlainText();
}

void TcxMemo::SelectAll()
{
    FMemo->selectAll();
}

QVariant TcxMemo::GetValue() const
{
    return FMemo->toPlainText();
}

void TcxMemo::SetValue(const QVariant &value)
{
    FMemo->setPlainText(value.toString());
}

void TcxMemo::ApplyReadOnly(bool readOnly)
{
    FMemo->setReadOnly(readOnly);
}

// --- check box ---------------------------------------------------------------------------------

void TcxCheckBoxProperties::Assign(const TcxCheckBoxProperties &source)
{
    if (&source == this)
        return;
    // Holds notifications back, so the editor applies all copied settings in one go and not after
    // each setter.
    BeginUpdate();
    SetAllowGrayed(source.AllowGrayed());
    SetDisplayChecked(source.DisplayChecked());
    SetDisplayGrayed(source.DisplayGrayed());
    SetDisplayUnchecked(source.DisplayUnchecked());
    SetFullFocusRect(source.FullFocusRect());
    SetGlyph(source.Glyph());
    SetGlyphCount(source.GlyphCount());
    SetMultiLine(source.MultiLine());
    SetNullStyle(source.NullStyle());
    EndUpdate();
}

// Notifies once, when the outermost update ends, and only if something called Changed in between.
// A call without a matching BeginUpdate is ignored.
void TcxCheckBoxProperties::EndUpdate()
{
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0 && FChangedInUpdate) {
        FChangedInUpdate = false;
        Changed();
    }
}

void TcxCheckBoxProperties::Changed()
{
    // During an update the change is only noted; EndUpdate makes up for it.
    if (FUpdateCount > 0) {
        FChangedInUpdate = true;
        return;
    }
    if (OnChanged)
        OnChanged();
}

void TcxCheckBoxProperties::SetGlyph(const QPixmap &value)
{
    // Compares identities, not pixels: copies of one pixmap share the key and change nothing,
    // while an equal picture loaded separately counts as new.
    if (FGlyph.cacheKey() == value.cacheKey())
        return;
    FGlyph = value;
    Changed();
}

TcxCheckBox::TcxCheckBox(QWidget *parent)
    : TcxCheckBox(QString(), parent)
{
}

TcxCheckBox::TcxCheckBox(const QString &caption, QWidget *parent)
    : TcxCustomEdit(parent)
    , FCheckBox(new QCheckBox(caption, this))
{
    SetInnerControl(FCheckBox);
    // Must come before the first click or value, since drawing the state reads the properties.
    SetProperties(std::make_unique<TcxCheckBoxProperties>());
    // clicked comes from the user only, whereas a state set by code does not send it. FNull is
    // updated before showState, which draws from it.
    connect(FCheckBox, &QCheckBox::clicked, this, [this] {
        FNull = FCheckBox->checkState() == Qt::PartiallyChecked;
        showState();
        UserChanged();
    });
}

TcxCheckBox::~TcxCheckBox() = default;

void TcxCheckBox::SetProperties(std::unique_ptr<TcxCheckBoxProperties> properties)
{
    // Takes ownership. The pointer must not be null, as it is used right here and in each drawing.
    FProperties = std::move(properties);
    FProperties->OnChanged = [this] { applyProperties(); };
    applyProperties();
}

void TcxCheckBox::applyProperties()
{
    // Runs at the start and after each change of the properties, and ends with showState because
    // the look of a null value depends on them.
    FCheckBox->setTristate(FProperties->AllowGrayed());
    SetCheckGlyphs(FCheckBox, FProperties->Glyph(), FProperties->GlyphCount());
    showState();
}

// A null value: grayed when the null style or AllowGrayed says so, else unchecked; the
// inactive style draws the unchecked box with the colours of a disabled one.
void TcxCheckBox::showState()
{
    const bool grayed = FNull && (FProperties->AllowGrayed() || FProperties->NullStyle() == nssGrayedChecked);
    if (FNull) {
        FCheckBox->setCheckState(grayed ? Qt::PartiallyChecked : Qt::Unchecked);
        FCheckBox->setTristate(FProperties->AllowGrayed()); // showing grayed switched it on
    }
    if (FNull && FProperties->NullStyle() == nssInactive && !grayed) {
        QPalette palette = this->palette();
        for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive })
            for (const QPalette::ColorRole role :
                { QPalette::Base, QPalette::Window, QPalette::Text, QPalette::WindowText })
                palette.setColor(group, role, palette.color(QPalette::Disabled, role));
        FCheckBox->setPalette(palette);
    } else {
        FCheckBox->setPalette(QPalette()); // the inherited colours again
    }
}

QString TcxCheckBox::DisplayText() const
{
    // Asked first, because a null value may be drawn as an unchecked box, and the box alone would
    // then give the wrong text.
    if (FNull)
        return FProperties->DisplayGrayed();
    return Checked() ? FProperties->DisplayChecked() : FProperties->DisplayUnchecked();
}

QString TcxCheckBox::Caption() const
{
    return FCheckBox->text();
}

void TcxCheckBox::SetCaption(const QString &caption)
{
    FCheckBox->setText(caption);
}

bool TcxCheckBox::Checked() const
{
    return FCheckBox->isChecked();
}

void TcxCheckBox::SetChecked(bool value)
{
    SetEditValue(value);
}

// Null is told by FNull, not by the box, which may look unchecked for it.
QVariant TcxCheckBox::GetValue() const
{
    return FNull ? QVariant() : QVariant(FCheckBox->checkState() == Qt::Checked);
}

// An invalid value means null; showState then corrects the plain unchecked state set here.
void TcxCheckBox::SetValue(const QVariant &value)
{
    FNull = !value.isValid();
    FCheckBox->setCheckState(value.toBool() ? Qt::Checked : Qt::Unchecked);
    showState();
}

TcxComboBox::TcxComboBox(QWidget *parent)
    : TcxCustomEdit(parent)
    , FCombo(new PopupComboBox(this))
{
    static_cast<PopupComboBox *>(FCombo)->OnBeforePopup = [this] {
        // Looked up at each opening, so the handler may be assigned at any time and can fill the
        // items just before they are shown.
        if (OnInitPopup)
            OnInitPopup();
    };
    FCombo->setEditable(true);
    // Typed text is a value, but does not become a new row of the list.
    FCombo->setInsertPolicy(QComboBox::NoInsert);
    SetInnerControl(FCombo);
    // activated is sent for a choice of the user only, not for an index set by code.
    connect(FCombo, &QComboBox::activated, this, [this] { UserChanged(); });
    // Marks the line edit as connected, so that SetDropDownListStyle can tell it from a new one
    // and does not connect it twice.
    FCombo->lineEdit()->setProperty("lzWired", true);
    connect(FCombo->lineEdit(), &QLineEdit::textEdited, this, [this] { UserChanged(); });
}

QString TcxComboBox::Text() const
{
    return FCombo->currentText();
}

// Exchanges the rows under the shown text. An editable box keeps the text even if no new row
// matches; a fixed list then shows nothing.
void TcxComboBox::SetItems(const QStringList &items)
{
    const QString text = FCombo->currentText();
    // Clearing and filling move the current index, which must not look like a change to others.
    const QSignalBlocker block(FCombo);
    FCombo->clear();
    FCombo->addItems(items);
    FCombo->setCurrentIndex(FCombo->findText(text));
    if (FCombo->isEditable())
        FCombo->setEditText(text);
}

QStringList TcxComboBox::Items() const
{
    QStringList items;
    for (int i = 0; i < FCombo->count(); ++i)
        items << FCombo->itemText(i);
    return items;
}

// Searched by text, because typing does not move the box's own index. It is -1 for a text that is
// not in the list, and the first row when several read the same.
int TcxComboBox::ItemIndex() const
{
    return FCombo->findText(FCombo->currentText());
}

// An index outside the list empties the box.
void TcxComboBox::SetItemIndex(int index)
{
    SetEditValue(index >= 0 && index < FCombo->count() ? FCombo->itemText(index) : QString());
}

void TcxComboBox::SetDropDownListStyle(TcxDropDownListStyle style)
{
    FStyle = style;
    // Saved first, as switching the editable state discards the line edit and its text.
    const QString text = FCombo->currentText();
    FCombo->setEditable(style != lsFixedList);
    // Turning editable gives the combo box a new line edit, which needs our wiring.
    if (FCombo->lineEdit() && FCombo->lineEdit()->property("lzWired").isNull()) {
        FCombo->lineEdit()->setProperty("lzWired", true);
        FCombo->lineEdit()->installEventFilter(this);
        connect(FCombo->lineEdit(), &QLineEdit::textEdited, this, [this] { UserChanged(); });
    }
    // A new line edit starts writable, even in an editor that is read-only.
    if (FCombo->lineEdit())
        FCombo->lineEdit()->setReadOnly(ReadOnly());
    // Puts the text back without a signal or a modified mark, since the value has not changed.
    SetValue(text);
}

void TcxComboBox::SetDropDownRows(int rows)
{
    SetComboListRows(FCombo, rows);
}

int TcxComboBox::DropDownRows() const
{
    return FCombo->maxVisibleItems();
}

void TcxComboBox::SetMaxLength(int value)
{
    // The limit lives in the line edit. A fixed list has none, and a line edit made later starts
    // without it, so set the style before the length.
    if (FCombo->lineEdit())
        FCombo->lineEdit()->setMaxLength(value > 0 ? value : 32767);
}

// Only lsEditFixedList restricts the text, and an empty one passes there too. The comparison
// ignores case: with a row "Rot", a typed "rot" is accepted and stays as typed.
bool TcxComboBox::ValidateEdit()
{
    SetValidationError(QString());
    const QString text = FCombo->currentText();
    if (FStyle == lsEditFixedList && !text.isEmpty() && FCombo->findText(text, Qt::MatchFixedString) < 0) {
        SetValidationError(InvalidInputText());
        return false;
    }
    return true;
}

void TcxComboBox::SelectAll()
{
    if (FCombo->lineEdit())
        FCombo->lineEdit()->selectAll();
}

void TcxComboBox::ApplyReadOnly(bool readOnly)
{
    if (FCombo->lineEdit())
        FCombo->lineEdit()->setReadOnly(readOnly);
}

QVariant TcxComboBox::GetValue() const
{
    return FCombo->currentText();
}

void TcxComboBox::SetValue(const QVariant &value)
{
    const QString text = value.toString();
    const int index = FCombo->findText(text);
    // Before the text: choosing an index rewrites the line edit, which would wipe out a text that
    // is not in the list.
    FCombo->setCurrentIndex(index);
    if (FCombo->isEditable())
        FCombo->setEditText(text);
}

namespace {

// Page Up and Page Down step by the large increment, an amount of its own; Qt's spin box
// would step by ten single steps.
class TLargeStepSpinBox : public QDoubleSpinBox
{
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    double LargeStep = 10;
    /// A negative increment: the upper button and the up key lower the value.
    bool Inverted = false;

    // Arrow keys, buttons and page keys all come through here, so reversing the sign in this one
    // place turns them all around.
    void stepBy(int steps) override { QDoubleSpinBox::stepBy(Inverted ? -steps : steps); }

protected:
    // Must turn with stepBy: at the maximum Qt allows only stepping down, and when inverted it is
    // the upper button that does so. The two flags are therefore exchanged, else the useful button
    // would be disabled at the limit.
    StepEnabled stepEnabled() const override
    {
        const StepEnabled enabled = QDoubleSpinBox::stepEnabled();
        if (!Inverted)
            return enabled;
        StepEnabled swapped;
        if (enabled & StepUpEnabled)
            swapped |= StepDownEnabled;
        if (enabled & StepDownEnabled)
            swapped |= StepUpEnabled;
        return swapped;
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && !isReadOnly()) {
            const double single = singleStep();
            // The large step is lent to the box for one step and the normal one put back. This way
            // range limits and inversion apply as for any other step.
            setSingleStep(LargeStep);
            stepBy(key == Qt::Key_PageUp ? 1 : -1);
            setSingleStep(single);
            event->accept();
            return;
        }
        QDoubleSpinBox::keyPressEvent(event);
    }

public:
    /// Whole numbers shown with at least this many digits, leading zeros filled ("00042").
    int MinDigits = 0;
    // Makes the protected line edit reachable, so that the editor can listen to typing.
    QLineEdit *Line() const { return lineEdit(); }

protected:
    QString textFromValue(double value) const override
    {
        // Filling is for whole numbers from 0 up; negative numbers and those with decimals keep
        // Qt's form.
        if (MinDigits <= 0 || decimals() != 0 || value < 0)
            return QDoubleSpinBox::textFromValue(value);
        return QString::number(static_cast<qint64>(value)).rightJustified(MinDigits, u'0');
    }
};

} // namespace

TcxSpinEdit::TcxSpinEdit(QWidget *parent)
    : TcxCustomEdit(parent)
    , FSpin(new TLargeStepSpinBox(this))
{
    FSpin->setLocale(germanLocale());
    FSpin->setDecimals(0);
    // Replaces Qt's narrow default range. The limits fit into a 32-bit integer, so rounding to int
    // in GetValue cannot overflow within them.
    FSpin->setRange(-2147483647.0, 2147483647.0);
    FSpin->setGroupSeparatorShown(false);
    // A typed number takes effect as a whole when the field is left or on Return, not with
    // each digit: "70" typed must not first act as 7.
    FSpin->setKeyboardTracking(false);
    SetInnerControl(FSpin);
    // This signal also comes when code sets a value; the flag held by SetEditValue keeps that from
    // counting as input.
    connect(FSpin, &QDoubleSpinBox::valueChanged, this, [this] { UserChanged(); });
    connect(static_cast<TLargeStepSpinBox *>(FSpin)->Line(), &QLineEdit::textEdited, this,
        [this] { UserTyping(); });
}

// A change to a type with decimals gives two places only if there were none, so a number of places
// set before is kept.
void TcxSpinEdit::SetValueType(TcxSpinEditValueType type)
{
    FValueType = type;
    if (type == vtInt)
        FSpin->setDecimals(0);
    else if (FSpin->decimals() == 0)
        FSpin->setDecimals(2);
}

void TcxSpinEdit::SetRange(double minValue, double maxValue)
{
    FSpin->setRange(minValue, maxValue);
}

// The sign is split from the amount, as Qt's step is set as a positive number: -5 makes the upper
// button lower the value by 5.
void TcxSpinEdit::SetIncrement(double value)
{
    static_cast<TLargeStepSpinBox *>(FSpin)->Inverted = value < 0;
    FSpin->setSingleStep(std::abs(value));
}

void TcxSpinEdit::SetLargeIncrement(double value)
{
    static_cast<TLargeStepSpinBox *>(FSpin)->LargeStep = value;
}

double TcxSpinEdit::LargeIncrement() const
{
    return static_cast<const TLargeStepSpinBox *>(FSpin)->LargeStep;
}

void TcxSpinEdit::SetDecimals(int value)
{
    FSpin->setDecimals(value);
}

void TcxSpinEdit::SetSuffix(const QString &suffix)
{
    FSpin->setSuffix(suffix);
}

void TcxSpinEdit::SetMinDigits(int digits)
{
    // takes effect with the next value shown
    static_cast<TLargeStepSpinBox *>(FSpin)->MinDigits = digits;
}

double TcxSpinEdit::Value() const
{
    // typed text counts before the spin box takes it over when it is left
    return FSpin->hasAcceptableInput() ? FSpin->valueFromText(FSpin->cleanText()) : FSpin->value();
}

QString TcxSpinEdit::Text() const
{
    return FSpin->text();
}

// For the integer type the value leaves as an int, so a binding does not receive a double.
QVariant TcxSpinEdit::GetValue() const
{
    const double value = Value();
    if (FValueType == vtInt)
        return qRound(value);
    return value;
}

void TcxSpinEdit::SetValue(const QVariant &value)
{
    FSpin->setValue(value.toDouble());
}

void TcxSpinEdit::ApplyReadOnly(bool readOnly)
{
    FSpin->setReadOnly(readOnly);
}

bool TcxSpinEdit::textMakesNoNumber() const
{
    // as Qt's spin box interprets its text: a text its fixup cannot mend gives the last value
    if (FSpin->hasAcceptableInput())
        return false;
    // A copy, because fixup changes the text it is given; the box itself is only asked, not
    // altered.
    QString text = FSpin->text();
    int pos = 0;
    FSpin->fixup(text);
    return FSpin->validate(text, pos) != QValidator::Acceptable;
}

// Returns the refusal of OnCheckValue, or an empty text when there is nothing to object. The
// handler is asked only about a typed number that differs from the one the box already holds, so
// an unchanged value is not checked again.
QString TcxSpinEdit::checkTypedValue() const
{
    if (!OnCheckValue || !EditModified() || !FSpin->hasAcceptableInput())
        return {};
    const double typed = FSpin->valueFromText(FSpin->cleanText());
    return typed == FSpin->value() ? QString() : OnCheckValue(typed);
}

// Runs from the event filter, before the spin box sees that it loses the focus. Whatever text is
// restored here is the one Qt then interprets, so a refused number never becomes the value.
void TcxSpinEdit::FocusLeaving()
{
    if (textMakesNoNumber()) {
        FSpin->setValue(FSpin->value()); // the last value, as Qt shows it when the box is left
        ReportRefusedEntry(this, LeavingReason(), NumericConvertErrorText());
        return;
    }
    // a window given up takes the typed number with it untold
    const QString refused = EntryGivenUp(this, LeavingReason()) ? QString() : checkTypedValue();
    if (refused.isEmpty())
        return;
    FSpin->setValue(FSpin->value()); // the last value, shown again before Qt takes the text
    if (!ReportRefusedEntry(this, LeavingReason(), refused))
        ShowMessageDlg(refused, mtError, mbOK);
}

// The same two checks for the Return key. The old value is restored before the message, so the
// focus loss caused by the dialog finds a proper number and does not refuse again.
bool TcxSpinEdit::RefuseConfirmedText()
{
    QString refused = textMakesNoNumber() ? NumericConvertErrorText() : checkTypedValue();
    if (refused.isEmpty())
        return false;
    FSpin->setValue(FSpin->value()); // the last value, shown again
    ShowMessageDlg(refused, mtError, mbOK);
    return true;
}

// Does what the spin box does itself when it loses the focus. EndEntry needs it because the focus
// stays; a changed number then sends valueChanged and becomes an entry.
void TcxSpinEdit::TakeTextInPlace()
{
    FSpin->interpretText();
}

namespace {

// Steps of the minute section move by a number of minutes. Typed digits always land in a
// section: Qt's time edit takes digits only into a selected section, so a click selects the
// section under the mouse, and typing over the whole selected text starts at the hours.
class TMinuteStepTimeEdit : public QTimeEdit
{
public:
    explicit TMinuteStepTimeEdit(QWidget *parent)
        : QTimeEdit(parent)
    {
        // Clicks go to the inner line edit, so the time edit has to watch it to see them.
        lineEdit()->installEventFilter(this);
    }
    int MinuteStep = 1;
    void stepBy(int steps) override
    {
        // Adding seconds carries into the hour: 10:50 with a step of 15 becomes 11:05, and past
        // midnight the time starts at 00:00 again. The other sections keep Qt's steps.
        if (MinuteStep > 1 && currentSection() == MinuteSection) {
            setTime(time().addSecs(steps * MinuteStep * 60));
            return;
        }
        QTimeEdit::stepBy(steps);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only for a plain left click; a range marked with the mouse is left as the user made it.
        if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease && !isReadOnly()
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
            && !lineEdit()->hasSelectedText())
            setSelectedSection(currentSection()); // the press placed the cursor
        return QTimeEdit::eventFilter(watched, event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const QString typed = event->text();
        // One digit typed while the entire text is selected: the first section is selected
        // instead, so the digit begins the hours.
        if (!isReadOnly() && typed.size() == 1 && typed.at(0).isDigit() && !text().isEmpty()
            && lineEdit()->selectedText() == text())
            setSelectedSection(sectionAt(0));
        QTimeEdit::keyPressEvent(event);
    }
};

} // namespace

TcxTimeEdit::TcxTimeEdit(QWidget *parent)
    : TcxCustomEdit(parent)
    , FTime(new TMinuteStepTimeEdit(this))
{
    FTime->setLocale(germanLocale());
    FTime->setDisplayFormat(u"HH:mm"_s);
    SetInnerControl(FTime);
    // Also sent for times set by code, which the flag in SetEditValue sorts out.
    connect(FTime, &QTimeEdit::timeChanged, this, [this] { UserChanged(); });
}

void TcxTimeEdit::SetShowSeconds(bool value)
{
    FTime->setDisplayFormat(value ? u"HH:mm:ss"_s : u"HH:mm"_s);
}

void TcxTimeEdit::SetMinuteStep(int minutes)
{
    // Less than 1 counts as 1, so the step can neither stand still nor run backwards.
    static_cast<TMinuteStepTimeEdit *>(FTime)->MinuteStep = qMax(minutes, 1);
}

QString TcxTimeEdit::Text() const
{
    return FTime->text();
}

// Only the time of day is returned; a date that was part of the value set before is not kept.
QVariant TcxTimeEdit::GetValue() const
{
    const QTime t = FTime->time();
    return EncodeTime(t.hour(), t.minute(), t.second());
}

void TcxTimeEdit::SetValue(const QVariant &value)
{
    // Date part and milliseconds are dropped, and an invalid value shows midnight: 45000.75 gives
    // 18:00:00.
    int h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(TimeOf(value.toDouble()), h, m, s, ms);
    FTime->setTime(QTime(h, m, s));
}

void TcxTimeEdit::ApplyReadOnly(bool readOnly)
{
    FTime->setReadOnly(readOnly);
}

TcxImageComboBox::TcxImageComboBox(QWidget *parent)
    : TcxCustomEdit(parent)
    , FCombo(new PopupComboBox(this))
{
    SetInnerControl(FCombo);
    connect(FCombo, &QComboBox::activated, this, [this] { UserChanged(); });
}

// May be called before or after the items are added, since each item remembers its image index. An
// index without an image gives an empty icon.
void TcxImageComboBox::SetImages(const QList<QIcon> &images)
{
    FImages = images;
    for (int i = 0; i < FItems.size(); ++i)
        FCombo->setItemIcon(i, FImages.value(FItems.at(i).ImageIndex));
}

void TcxImageComboBox::ClearItems()
{
    const QSignalBlocker block(FCombo);
    // FItems and the rows of the box are parallel, row i belonging to FItems[i]; both must be
    // changed together.
    FItems.clear();
    FCombo->clear();
}

void TcxImageComboBox::AddItem(const QString &description, int imageIndex, const QVariant &value)
{
    const QSignalBlocker block(FCombo);
    FItems.append({ description, imageIndex, value });
    FCombo->addItem(FImages.value(imageIndex), description);
    // Qt selects the first row added to an empty box by itself, which is undone here. It also
    // clears an earlier choice, so set the value after the last item.
    FCombo->setCurrentIndex(-1);
}

int TcxImageComboBox::ItemIndex() const
{
    return FCombo->currentIndex();
}

// An index outside the list chooses nothing.
void TcxImageComboBox::SetItemIndex(int index)
{
    SetEditValue(index >= 0 && index < FItems.size() ? FItems.at(index).Value : QVariant());
}

QString TcxImageComboBox::Text() const
{
    return FCombo->currentText();
}

void TcxImageComboBox::SetDropDownRows(int rows)
{
    SetComboListRows(FCombo, rows);
}

// The value is the one stored with the row, not its description; nothing chosen gives an invalid
// variant.
QVariant TcxImageComboBox::GetValue() const
{
    const int index = FCombo->currentIndex();
    return index >= 0 && index < FItems.size() ? FItems.at(index).Value : QVariant();
}

void TcxImageComboBox::SetValue(const QVariant &value)
{
    int found = -1;
    // The first row that is equal, or equal as text, is taken, so a stored 1 also finds an item
    // with the value "1". An invalid value or one without an item leaves nothing chosen.
    if (value.isValid())
        for (int i = 0; i < FItems.size() && found < 0; ++i)
            if (FItems.at(i).Value == value || FItems.at(i).Value.toString() == value.toString())
                found = i;
    FCombo->setCurrentIndex(found);
}

namespace {

// The name points to a literal, which lives as long as the program, so the tables can be constants
// without any allocation.
struct NamedColor
{
    TColor Color;
    const char16_t *Name;
};

// The order here is the order of the rows in the drop-down list.
constexpr NamedColor standardColors[] = {
    { clBlack, u"Schwarz" },
    { clMaroon, u"Kastanienbraun" },
    { clGreen, u"Grün" },
    { clOlive, u"Olivgrün" },
    { clNavy, u"Marineblau" },
    { clPurple, u"Violett" },
    { clTeal, u"Blaugrün" },
    { clGray, u"Grau" },
    { clSilver, u"Silber" },
    { clRed, u"Rot" },
    { clLime, u"Hellgrün" },
    { clYellow, u"Gelb" },
    { clBlue, u"Blau" },
    { clFuchsia, u"Fuchsienrot" },
    { clAqua, u"Türkis" },
    { clWhite, u"Weiß" },
    { clMoneyGreen, u"Geldgrün" },
    { clSkyBlue, u"Himmelblau" },
    { clCream, u"Creme" },
    { clMedGray, u"Mittelgrau" },
};

constexpr int CustomColorRole = Qt::UserRole + 1; // the entry that opens the colour dialog

// The desktop's colours by what they colour.
constexpr NamedColor systemColors[] = {
    { clBtnFace, u"Schaltflächenfarbe" },
    { clBtnShadow, u"Schaltflächenschatten" },
    { clBtnHighlight, u"Schaltflächenlicht" },
    { clBtnText, u"Schaltflächentext" },
    { clWindow, u"Fensterhintergrund" },
    { clWindowText, u"Fenstertext" },
    { clWindowFrame, u"Fensterrahmen" },
    { clHighlight, u"Markierung" },
    { clHighlightText, u"Markierter Text" },
    { clInfoBk, u"Hinweisfarbe" },
    { clInfoText, u"Hinweistext" },
    { clGrayText, u"Grauer Text" },
    { clMenu, u"Menüfarbe" },
    { clMenuText, u"Menütext" },
    { clScrollBar, u"Bildlaufleiste" },
    { clAppWorkSpace, u"Arbeitsbereich" },
    { clBackground, u"Desktopfarbe" },
    { clActiveCaption, u"Aktive Titelleiste" },
    { clInactiveCaption, u"Inaktive Titelleiste" },
    { cl3DDkShadow, u"3D-Schatten" },
    { cl3DLight, u"3D-Licht" },
    { clDefault, u"Standardfarbe" },
    { clNone, u"Keine Farbe" },
};

} // namespace

// Looks in the standard colours, then in the desktop's; any other colour is named by its value,
// red 255, green 128 and blue 0 giving "Eigene Farbe #FF8000".
QString ColorDisplayName(TColor color)
{
    for (const NamedColor &c : standardColors)
        if (c.Color == color)
            return QString::fromUtf16(c.Name);
    for (const NamedColor &c : systemColors)
        if (c.Color == color)
            return QString::fromUtf16(c.Name);
    return u"Eigene Farbe %1"_s.arg(ColorToQColor(color).name(QColor::HexRgb).toUpper());
}

TcxColorComboBox::TcxColorComboBox(QWidget *parent)
    : TcxCustomEdit(parent)
    , FCombo(new PopupComboBox(this))
{
    for (const NamedColor &c : standardColors)
        addColor(c.Color, QString::fromUtf16(c.Name));
    FCombo->addItem(u"Benutzerdefiniert..."_s);
    // This row carries no colour, only the mark, so indexOfColor passes it by and addColor
    // recognises it as the end of the colours.
    FCombo->setItemData(FCombo->count() - 1, true, CustomColorRole);
    FCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    FCombo->setCurrentIndex(-1);
    SetInnerControl(FCombo);
    connect(FCombo, &QComboBox::activated, this, [this](int index) {
        if (FCombo->itemData(index, CustomColorRole).toBool()) {
            // The last colour chosen or set, kept as a property of the box, because the current
            // row is by now the entry for the dialog.
            const QVariant old = FCombo->property("lzLastColor");
            const QColor chosen
                = QColorDialog::getColor(old.isValid() ? ColorToQColor(old.toInt()) : Qt::white, this);
            const QSignalBlocker block(FCombo);
            // Cancelled: the box returns to the earlier colour, or to none, and nothing counts as
            // changed.
            if (!chosen.isValid()) {
                FCombo->setCurrentIndex(old.isValid() ? indexOfColor(old.toInt()) : -1);
                return;
            }
            const TColor color = QColorToColor(chosen);
            // A colour already in the list is reused, so choosing it twice does not add a second
            // row.
            int i = indexOfColor(color);
            if (i < 0)
                i = addColor(color, ColorDisplayName(color));
            FCombo->setCurrentIndex(i);
        }
        // Reached by a plain pick and by the dialog alike, so the next cancelled dialog returns to
        // this colour.
        FCombo->setProperty("lzLastColor", FCombo->currentData());
        UserChanged();
    });
}

int TcxColorComboBox::indexOfColor(TColor color) const
{
    for (int i = 0; i < FCombo->count(); ++i) {
        const QVariant data = FCombo->itemData(i);
        // The row for the dialog has no data; without the validity test it would pass for the
        // colour 0.
        if (data.isValid() && data.toInt() == color)
            return i;
    }
    return -1;
}

int TcxColorComboBox::addColor(TColor color, const QString &name)
{
    // Custom colours go before the entry that opens the colour dialog.
    int at = FCombo->count();
    if (at > 0 && FCombo->itemData(at - 1, CustomColorRole).toBool())
        --at;
    // The colour is stored as the row's data, which is what GetValue and indexOfColor read; the
    // row's position is returned.
    FCombo->insertItem(at, colorSwatch(color), name, color);
    return at;
}

TColor TcxColorComboBox::ColorValue() const
{
    // Nothing chosen gives 0, which is a colour number too; EditValue() tells the two apart by its
    // validity.
    return EditValue().toInt();
}

void TcxColorComboBox::SetColorValue(TColor color)
{
    SetEditValue(color);
}

QString TcxColorComboBox::Text() const
{
    return FCombo->currentText();
}

QVariant TcxColorComboBox::GetValue() const
{
    return FCombo->currentIndex() >= 0 ? FCombo->currentData() : QVariant();
}

// A colour not yet in the list is added under its display name, so that any value can be shown.
void TcxColorComboBox::SetValue(const QVariant &value)
{
    if (!value.isValid()) {
        FCombo->setCurrentIndex(-1);
        return;
    }
    const TColor color = value.toInt();
    int i = indexOfColor(color);
    if (i < 0)
        i = addColor(color, ColorDisplayName(color));
    FCombo->setCurrentIndex(i);
    FCombo->setProperty("lzLastColor", color);
}

// --- check combo box ----------------------------------------------------------------------

namespace {
// Keeps the caller's tag apart from the text and the check state of the same item.
constexpr int TagRole = Qt::UserRole + 1;
}

TcxCheckComboBox::TcxCheckComboBox(QWidget *parent)
    : TcxCustomEdit(parent)
    , FCombo(new PopupComboBox(this))
    , FModel(new QStandardItemModel(this))
{
    // The items live in this model, and a row's number is the item's identity in the editor's
    // value.
    FCombo->setModel(FModel);
    // Editable only in form: the line edit can show the joined texts of several rows, which a
    // plain box could not, while being read-only it takes no typing.
    FCombo->setEditable(true);
    FCombo->lineEdit()->setReadOnly(true);
    FCombo->setInsertPolicy(QComboBox::NoInsert);
    // The list is not a line edit of the control, so SetInnerControl does not reach it; its clicks
    // need this extra filter.
    FCombo->view()->viewport()->installEventFilter(this);
    static_cast<PopupComboBox *>(FCombo)->OnAfterPopup = [this] { updateText(); };
    SetInnerControl(FCombo);
    updateText();
}

void TcxCheckComboBox::ClearItems()
{
    FModel->clear();
    updateText();
}

// Returns the row, which stands for the item in the value. A disabled item still shows its check
// box; clicks on it have no effect, but code can check it.
int TcxCheckComboBox::AddItem(const QString &description, const QVariant &tag, bool enabled)
{
    auto *item = new QStandardItem(description);
    item->setData(tag, TagRole);
    item->setFlags(enabled ? Qt::ItemIsUserCheckable | Qt::ItemIsEnabled : Qt::ItemIsUserCheckable);
    item->setData(Qt::Unchecked, Qt::CheckStateRole);
    FModel->appendRow(item);
    updateText();
    return FModel->rowCount() - 1;
}

int TcxCheckComboBox::ItemCount() const
{
    return FModel->rowCount();
}

QString TcxCheckComboBox::ItemDescription(int index) const
{
    // A row that does not exist gives a null item, so a wrong index leads to an empty result.
    const QStandardItem *item = FModel->item(index);
    return item ? item->text() : QString();
}

QVariant TcxCheckComboBox::ItemTag(int index) const
{
    const QStandardItem *item = FModel->item(index);
    return item ? item->data(TagRole) : QVariant();
}

bool TcxCheckComboBox::ItemEnabled(int index) const
{
    const QStandardItem *item = FModel->item(index);
    return item && item->isEnabled();
}

bool TcxCheckComboBox::ItemChecked(int index) const
{
    const QStandardItem *item = FModel->item(index);
    return item && item->checkState() == Qt::Checked;
}

void TcxCheckComboBox::SetItemChecked(int index, bool checked)
{
    // Takes the list of checked rows, changes one and sets it again, so the value goes the same
    // way as any other set by code. Removing the row first keeps it from standing there twice; the
    // order does not matter to SetValue.
    QVariantList value = GetValue().toList();
    value.removeAll(index);
    if (checked)
        value.append(index);
    SetEditValue(value);
}

void TcxCheckComboBox::SetAllChecked(bool checked)
{
    QVariantList value;
    if (checked)
        for (int i = 0; i < ItemCount(); ++i)
            value.append(i);
    SetEditValue(value);
    // Redraws the list, which may be open while all rows change.
    FCombo->view()->viewport()->update();
}

void TcxCheckComboBox::SetDropDownRows(int rows)
{
    // The box is editable, so Qt keeps to this number without the special list style.
    FCombo->setMaxVisibleItems(rows);
}

int TcxCheckComboBox::DropDownRows() const
{
    return FCombo->maxVisibleItems();
}

// The checked rows' texts in list order: rows A, B and C with A and C checked and ";" as delimiter
// give "A;C". Without a checked row EmptyText stands in.
QString TcxCheckComboBox::Text() const
{
    QStringList checked;
    for (int i = 0; i < ItemCount(); ++i)
        if (ItemChecked(i))
            checked << ItemDescription(i);
    return checked.isEmpty() ? EmptyText : checked.join(Delimiter);
}

bool TcxCheckComboBox::IsDroppedDown() const
{
    return FCombo->view()->isVisible();
}

void TcxCheckComboBox::SetCheckGlyph(const QPixmap &glyph, int glyphCount)
{
    SetCheckGlyphs(FCombo->view(), glyph, glyphCount);
}

// The value is the list of checked row numbers in ascending order: the first and third row checked
// give 0 and 2.
QVariant TcxCheckComboBox::GetValue() const
{
    QVariantList checked;
    for (int i = 0; i < ItemCount(); ++i)
        if (ItemChecked(i))
            checked.append(i);
    return checked;
}

void TcxCheckComboBox::SetValue(const QVariant &value)
{
    QList<int> checked;
    for (const QVariant &v : value.toList())
        checked.append(v.toInt());
    // Sets each row, also to unchecked; numbers without a row have no effect.
    for (int i = 0; i < ItemCount(); ++i)
        FModel->item(i)->setCheckState(checked.contains(i) ? Qt::Checked : Qt::Unchecked);
    updateText();
}

bool TcxCheckComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FCombo->view()->viewport()
        && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)) {
        // A click toggles the item and keeps the list open.
        const QModelIndex index
            = FCombo->view()->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (index.isValid() && !ReadOnly()) {
            QStandardItem *item = FModel->itemFromIndex(index);
            if (item && item->isEnabled()) {
                // The text is renewed before UserChanged, so a handler of the signal already reads
                // the new one.
                item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
                updateText();
                UserChanged();
            }
        }
        // Also when nothing was toggled: the click must not reach Qt, which would take it as a
        // choice and close the list.
        return true;
    }
    if (watched == FCombo->lineEdit() && event->type() == QEvent::MouseButtonPress && !ReadOnly()) {
        // The text cannot be typed into, so a press on it opens the list like the arrow does.
        FCombo->showPopup();
        return true;
    }
    return TcxCustomEdit::eventFilter(watched, event);
}

void TcxCheckComboBox::updateText()
{
    // First no row, then the text: changing the index rewrites the line edit, so the other order
    // would lose the joined text.
    FCombo->setCurrentIndex(-1);
    FCombo->lineEdit()->setText(Text());
}

// --- lookup combo box ---------------------------------------------------------------------

TcxLookupComboBox::TcxLookupComboBox(QWidget *parent)
    : TcxCustomEdit(parent)
    , FCombo(new PopupComboBox(this))
{
    // Rebuilt at each opening, so objects added to or deleted from the source in the meantime are
    // seen.
    static_cast<PopupComboBox *>(FCombo)->OnBeforePopup = [this] { RefreshList(); };
    SetInnerControl(FCombo);
    connect(FCombo, &QComboBox::activated, this, [this](int index) {
        const TPerObjAbs *obj = FObjects.value(index);
        // Of several key fields separated by ";" the first one supplies the value. A row without
        // an object gives an invalid value.
        FValue = obj ? GetPropValue(obj, ActiveProperties().KeyFieldNames.section(u';', 0, 0)) : QVariant();
        UserChanged();
    });
}

// A repository item takes precedence over the editor's own settings; while one is set, a source
// given by SetListSource has no effect.
const TcxLookupComboBoxProperties &TcxLookupComboBox::ActiveProperties() const
{
    return FRepositoryItem ? FRepositoryItem->Properties : FProperties;
}

void TcxLookupComboBox::SetRepositoryItem(TcxEditRepositoryLookupComboBoxItem *item)
{
    FRepositoryItem = item;
    RefreshList();
}

void TcxLookupComboBox::SetListSource(TPerObjList *list)
{
    FProperties.ListSource = list;
    RefreshList();
}

// Builds the rows from the source anew: gather, add the kept object, sort, fill, then find the row
// of FValue. It never changes FValue, so it can be called at any time without losing the value.
void TcxLookupComboBox::RefreshList()
{
    const TcxLookupComboBoxProperties &p = ActiveProperties();
    const QString keyField = p.KeyFieldNames.section(u';', 0, 0);
    const QString listField = p.ListFieldNames.section(u';', 0, 0);
    struct Entry
    {
        QString Text;
        TPerObjAbs *Object;
    };
    QList<Entry> entries;
    if (p.ListSource && !listField.isEmpty())
        for (TPerObjAbs *obj : p.ListSource->ItemList())
            if (!obj->Deleted())
                entries.append({ GetPropValue(obj, listField).toString(), obj });
    // The kept object stays available although the source does not list it. It is compared by key,
    // so it does not appear twice, and it is left out once it is deleted or a field name is
    // missing.
    if (FKeptObject && !FKeptObject->Deleted() && !listField.isEmpty() && !keyField.isEmpty()) {
        const QString kept = GetPropValue(FKeptObject, keyField).toString();
        if (std::none_of(entries.cbegin(), entries.cend(),
                [&](const Entry &e) { return GetPropValue(e.Object, keyField).toString() == kept; }))
            entries.append({ GetPropValue(FKeptObject, listField).toString(), FKeptObject });
    }
    // German collation puts umlauts where a reader expects them; the stable sort leaves rows with
    // equal texts in the order of the source.
    if (p.Sorted) {
        QCollator collator(germanLocale());
        std::stable_sort(entries.begin(), entries.end(),
            [&](const Entry &a, const Entry &b) { return collator.compare(a.Text, b.Text) < 0; });
    }
    const QSignalBlocker block(FCombo);
    FCombo->clear();
    // FObjects runs parallel to the rows, so both are emptied and filled together.
    FObjects.clear();
    int current = -1;
    for (const Entry &e : entries) {
        FCombo->addItem(e.Text);
        FObjects.append(e.Object);
        // Keys are compared as text, so a number 5 and a "5" are the same key. The first match
        // stays.
        if (current < 0 && FValue.isValid() && !keyField.isEmpty()
            && GetPropValue(e.Object, keyField).toString() == FValue.toString())
            current = FCombo->count() - 1;
    }
    // A value without a row shows an empty box, while GetValue still returns it.
    FCombo->setCurrentIndex(current);
}

void TcxLookupComboBox::SetKeptObject(TPerObjAbs *object)
{
    FKeptObject = object;
    RefreshList();
}

TPerObjAbs *TcxLookupComboBox::SelectedObject() const
{
    const int index = FCombo->currentIndex();
    // Nothing is returned when no row is chosen, even if FValue holds a key that the list lacks.
    return index >= 0 ? FObjects.value(index).data() : nullptr;
}

void TcxLookupComboBox::SetDropDownRows(int rows)
{
    SetComboListRows(FCombo, rows);
}

QString TcxLookupComboBox::Text() const
{
    return FCombo->currentText();
}

QVariant TcxLookupComboBox::GetValue() const
{
    // Read from the member, not from the current row, so a value missing from the list is not lost
    // by posting.
    return FValue;
}

void TcxLookupComboBox::SetValue(const QVariant &value)
{
    // An empty key counts as no value. The refresh then selects the matching row.
    FValue = value.isValid() && !value.toString().isEmpty() ? value : QVariant();
    RefreshList();
}

// --- check list box ------------------------------------------------------------------------

TcxCheckListBox::TcxCheckListBox(QWidget *parent)
    : QListWidget(parent)
{
    ShowWholeGlyphRows(this);
}

// Takes only the check boxes away from the user; rows can still be selected, and SetChecked works
// as before.
void TcxCheckListBox::SetReadOnly(bool value)
{
    FReadOnly = value;
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem *it = item(i);
        it->setFlags(value ? it->flags() & ~Qt::ItemIsUserCheckable : it->flags() | Qt::ItemIsUserCheckable);
    }
}

QListWidgetItem *TcxCheckListBox::AddItem(const QString &text, bool checked)
{
    // Given the list as parent, the item is appended to it and owned by it.
    auto *it = new QListWidgetItem(text, this);
    // SetReadOnly reaches only rows already present, so a new one has to follow the current state
    // by itself.
    it->setFlags(FReadOnly ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                           : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return it;
}

bool TcxCheckListBox::Checked(int index) const
{
    // A row that does not exist gives null and counts as unchecked.
    const QListWidgetItem *it = item(index);
    return it && it->checkState() == Qt::Checked;
}

void TcxCheckListBox::SetChecked(int index, bool checked)
{
    if (QListWidgetItem *it = item(index))
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TcxCheckListBox::SetCheckGlyph(const QPixmap &glyph, int glyphCount)
{
    SetCheckGlyphs(this, glyph, glyphCount);
}

// Posts all editors below owner, at any depth, and does not stop at a refusal, so each refused
// field gets its mark in one pass. Returns the first one refused, which the caller can give the
// focus, or null when all were posted or there is no owner.
TcxCustomEdit *PostOwnedEditValues(QWidget *owner)
{
    if (!owner)
        return nullptr;
    TcxCustomEdit *invalid = nullptr;
    for (TcxCustomEdit *edit : owner->findChildren<TcxCustomEdit *>())
        if (!edit->PostEditValue() && !invalid)
            invalid = edit;
    return invalid;
}
