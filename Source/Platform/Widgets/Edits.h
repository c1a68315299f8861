#pragma once
// The program's editors: one family over Qt widgets with a common value interface
// (EditValue), read-only switch, validation of typed text, and a replaceable data
// binding that connects an editor to where its value is stored (a published property,
// a record of an object dataset). Every form uses these editors, never the bare Qt
// controls, so that binding, posting and read-only switching work the same everywhere.
// An editor left for a button with a text that makes no value reports the refusal to that
// button, which then does not act; left for the cancel button, it drops the text untold
// (ReportRefusedEntry and EntryGivenUp in Button.h).
#include "Platform/Rtl/Color.h"
#include "Platform/Rtl/Currency.h"
#include "Platform/Rtl/DateTime.h"

#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QValidator>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QCalendarWidget;
class QComboBox;
class QCompleter;
class QDoubleSpinBox;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QStandardItemModel;
class QTimeEdit;
class QToolButton;
class TcxCustomEdit;
class TPerObjList;
class TPerObjAbs;

// --- data binding -------------------------------------------------------------------------

/// Where an editor's value is stored. The base binding is connected to nothing: the editor
/// keeps its value itself.
class TcxEditDataBinding
{
public:
    explicit TcxEditDataBinding(TcxCustomEdit *edit)
        : FEdit(edit)
    {
    }
    virtual ~TcxEditDataBinding() = default;
    TcxEditDataBinding(const TcxEditDataBinding &) = delete;
    TcxEditDataBinding &operator=(const TcxEditDataBinding &) = delete;

    TcxCustomEdit *Edit() const { return FEdit; }
    virtual bool IsConnected() const { return false; }
    /// The user started to change the editor's value.
    virtual void SetModified() { }
    virtual bool Modified() const { return false; }
    /// Shows the stored value in the editor.
    virtual void RefreshEditor() { }
    /// Writes the editor's (validated) value to the storage.
    virtual void UpdateDataValue() { }
    /// The editor was placed on a parent or took the focus.
    virtual void UpdateDisplayValue() { }
    /// Escape in a modified editor: back to the stored value; true when it did so.
    virtual bool Reset() { return false; }

private:
    TcxCustomEdit *FEdit;
};

// --- the editor base -------------------------------------------------------------------------

/// The editors' messages for a text that makes no value.
inline QString InvalidInputText()
{
    return QStringLiteral(
        "Ungültiger Eingabewert. Benutzen Sie die Escape Taste, um die Änderungen zu verwerfen");
}
inline QString NumericConvertErrorText()
{
    return QStringLiteral("Kann nicht zu einem numerischen Wert konvertieren");
}
inline QString InvalidDateText()
{
    return QStringLiteral("Ungültiges Datum");
}

class TcxCustomEdit : public QWidget
{
    Q_OBJECT
public:
    explicit TcxCustomEdit(QWidget *parent = nullptr);
    ~TcxCustomEdit() override;

    /// The value the editor holds: a null QVariant for an empty editor.
    QVariant EditValue() const;
    /// Shows value; clears EditModified. Fires EditValueChanged unless change events are locked.
    void SetEditValue(const QVariant &value);
    /// The text the editor shows.
    virtual QString Text() const;
    /// Empties the editor as if the user did (EditModified, posting).
    void Clear();

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    /// Post to the binding after every change by the user, not only when leaving the editor.
    bool ImmediatePost() const { return FImmediatePost; }
    void SetImmediatePost(bool value) { FImmediatePost = value; }

    /// The user changed the value since the last SetEditValue.
    bool EditModified() const { return FEditModified; }
    /// Whether the typed text makes a value; ValidationError then says why not (German).
    virtual bool ValidateEdit();
    QString ValidationError() const { return FValidationError; }
    /// Validates and writes the value to the binding. False when the text is invalid or the
    /// bound property takes no such value (an emptied number or amount): nothing is written,
    /// the editor keeps the text and ValidationError names the field by FieldCaption.
    bool PostEditValue();
    /// The field's name as its label shows it, without "&" and the closing colon; the layout
    /// that labels the editor sets it.
    const QString &FieldCaption() const { return FFieldCaption; }
    void SetFieldCaption(const QString &caption);
    /// Ends the entry as leaving the editor does, while the editor keeps the focus: for an
    /// action that takes no focus and reads the field. False when the editor refused its text:
    /// its message shown, the focus in the editor.
    bool EndEntry();

    TcxEditDataBinding *DataBinding() const { return FDataBinding.get(); }
    /// Replaces the binding (nullptr: the unconnected base binding).
    void SetDataBinding(std::unique_ptr<TcxEditDataBinding> binding);

    /// While locked, no EditValueChanged is fired. Calls nest.
    void LockChangeEvents(bool lock);
    bool ChangeEventsLocked() const { return FChangeLock > 0; }

    virtual void SelectAll() { }
    QWidget *InnerControl() const { return FInner; }

    /// A button at the right of the editor; OnButtonClick gets its index. Read-only
    /// editors disable their buttons.
    int AddButton(const QString &caption, const QIcon &icon = {});
    QToolButton *Button(int index) const { return FButtons.value(index); }
    std::function<void(int index)> OnButtonClick;

    /// The key combination that empties an editor (the settings' clear key).
    static QKeySequence ClearKey();
    static void SetClearKey(const QKeySequence &key);

Q_SIGNALS:
    /// After every change of the value, by the user or the program.
    void EditValueChanged();
    /// The focus came into the editor (not back from its own drop-down list).
    void Entered();
    /// The focus left the editor (not into its own drop-down list), the value posted.
    void Exited();

protected:
    /// The value of the inner control.
    virtual QVariant GetValue() const = 0;
    /// Puts value into the inner control.
    virtual void SetValue(const QVariant &value) = 0;
    virtual void ApplyReadOnly(bool readOnly);
    /// The editor took the focus: text editors show their edit text.
    virtual void FocusEntered() { }
    /// The focus leaves, before the value is posted.
    virtual void FocusLeaving() { }
    /// Return or Enter in the editor: true when the editor refused its text (and told the
    /// user); the key then goes no further.
    virtual bool RefuseConfirmedText() { return false; }
    /// The focus left and the value was posted (or found invalid).
    virtual void FocusLeft() { }
    /// EndEntry: takes over the typed text that the inner control takes over only when it
    /// loses the focus.
    virtual void TakeTextInPlace() { }

    /// Takes control into the editor's layout and event handling.
    void SetInnerControl(QWidget *control);
    /// Inner controls call it when the user changed the value.
    void UserChanged();
    /// Inner controls call it while the user types a value that takes effect only when the
    /// editor is left (or on Return): the editor is modified, nothing is posted or announced.
    void UserTyping();
    bool IsSettingValue() const { return FSettingValue; }
    /// Why the focus is leaving, while FocusLeaving runs.
    Qt::FocusReason LeavingReason() const { return FLeavingReason; }
    void SetValidationError(const QString &text) { FValidationError = text; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void markInvalid(bool invalid);
    bool isReadOnlyBlockedEvent(QEvent *event) const;

    QWidget *FInner = nullptr;
    QHBoxLayout *FLayout;
    QList<QToolButton *> FButtons;
    std::unique_ptr<TcxEditDataBinding> FDataBinding;
    QString FValidationError;
    QString FFieldCaption;
    int FChangeLock = 0;
    bool FReadOnly = false;
    bool FImmediatePost = false;
    bool FEditModified = false;
    bool FSettingValue = false;
    bool FShownOnce = false;
    Qt::FocusReason FLeavingReason = Qt::OtherFocusReason;
};

// --- text editors ------------------------------------------------------------------------------

/// A one-line editor whose value is made from its text.
class TcxCustomTextEdit : public TcxCustomEdit
{
    Q_OBJECT
public:
    explicit TcxCustomTextEdit(QWidget *parent = nullptr);

    QLineEdit *LineEdit() const { return FLineEdit; }
    QString Text() const override;
    /// Sets the text as if typed, without marking the editor modified.
    void SetText(const QString &text);
    int MaxLength() const;
    void SetMaxLength(int value);
    void SelectAll() override;
    bool ValidateEdit() override;

protected:
    /// The value of text; ok false when the text makes none.
    virtual QVariant TextToValue(const QString &text, bool &ok) const;
    /// The text shown while editing.
    virtual QString ValueToEditText(const QVariant &value) const;
    /// The text shown without focus; the edit text unless the editor formats it.
    virtual QString ValueToDisplayText(const QVariant &value) const { return ValueToEditText(value); }
    /// The German message for a text that makes no value.
    virtual QString InvalidTextMessage() const;

    QVariant GetValue() const override;
    void SetValue(const QVariant &value) override;
    void ApplyReadOnly(bool readOnly) override;
    void FocusEntered() override;
    void FocusLeft() override;
    /// The form in which the editor keeps a value set from outside.
    virtual QVariant NormalizeValue(const QVariant &value) const { return value; }
    /// Keys typed only mark the editor modified; the typed value takes effect as a whole
    /// (EditValueChanged) when the editor is left or on Return.
    bool TakesTypedValueOnLeaving = false;
    /// The typed value takes effect now, when it waits for the editor to be left.
    void TakeTypedValue();
    /// Back to the last value set or validated, not modified, without a change event.
    void RevertToLastValue();

private:
    QLineEdit *FLineEdit;
    QVariant FValue; // the last value set or validated
};

class TcxTextEdit : public TcxCustomTextEdit
{
    Q_OBJECT
public:
    using TcxCustomTextEdit::TcxCustomTextEdit;
    /// Shows stars in place of the characters.
    void SetPasswordMode(bool value);
};

class TcxButtonEdit : public TcxTextEdit
{
    Q_OBJECT
public:
    using TcxTextEdit::TcxTextEdit;
};

enum TcxEditMaskKind { emkStandard, emkRegExpr, emkRegExprEx };

/// The regular expression of a mask: a standard edit mask ("0" digit, "9" optional digit,
/// "L" letter, "l" optional letter, "A" letter or digit, "a" optional one, "C" any
/// character, "c" optional one, "#" optional digit or sign, "\" literal next character,
/// ">" and "<" upper and lower case, everything after ";" options), or a regular
/// expression in which text between single quotes is literal. Letters are every Unicode
/// letter, so umlauts and "ß" pass.
QString MaskToRegularExpression(TcxEditMaskKind kind, const QString &mask);

/// Accepts text that matches the mask or can still become a match.
class TcxMaskValidator : public QValidator
{
    Q_OBJECT
public:
    TcxMaskValidator(TcxEditMaskKind kind, const QString &mask, QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;
    bool IsComplete(const QString &text) const;
    bool BeepOnError = false;

private:
    QRegularExpression FExpression;
    int FCaseConversion = 0; // 1 upper, -1 lower (standard masks)
};

/// A text editor whose input is restricted by a mask; keys that break the mask are refused.
class TcxMaskEdit : public TcxTextEdit
{
    Q_OBJECT
public:
    using TcxTextEdit::TcxTextEdit;
    TcxEditMaskKind MaskKind() const { return FMaskKind; }
    void SetMaskKind(TcxEditMaskKind kind);
    const QString &EditMask() const { return FEditMask; }
    /// An empty mask leaves the input unrestricted.
    void SetEditMask(const QString &mask);
    void SetBeepOnError(bool value);

protected:
    QVariant TextToValue(const QString &text, bool &ok) const override;

private:
    void applyMask();
    TcxEditMaskKind FMaskKind = emkStandard;
    QString FEditMask;
    bool FBeepOnError = false;
    QPointer<TcxMaskValidator> FValidator;
};

/// Ends the entry (TcxCustomEdit::EndEntry) of the editor that holds the focus in the window of
/// context, before an action that takes no focus reads the fields; true when there is none.
/// False when it refused its text: the action must not run.
bool EndFocusedEntry(const QWidget *context);

/// Floating point with a decimal comma.
class TcxCalcEdit : public TcxCustomTextEdit
{
    Q_OBJECT
public:
    explicit TcxCalcEdit(QWidget *parent = nullptr);
    /// A typed number outside min to max is refused with message (a VAT rate's bound).
    void SetRange(double min, double max, const QString &message);
    bool ValidateEdit() override;

protected:
    QVariant TextToValue(const QString &text, bool &ok) const override;
    QString ValueToEditText(const QVariant &value) const override;
    QString InvalidTextMessage() const override;

private:
    std::optional<std::pair<double, double>> FRange;
    QString FRangeMessage;
};

/// Money: the value is a Currency; without focus the text shows the thousands point and
/// the euro sign.
class TcxCurrencyEdit : public TcxCustomTextEdit
{
    Q_OBJECT
public:
    explicit TcxCurrencyEdit(QWidget *parent = nullptr);
    int DecimalPlaces = 2;
    /// The decimals a typed amount may have (0 to 4); a text with a finer amount is refused
    /// rather than stored with a fraction that no display shows.
    int InputDecimals = 2;
    bool ShowCurrencySymbol = true;
    Currency Value() const { return EditValue().value<Currency>(); }
    bool ValidateEdit() override;

protected:
    QVariant TextToValue(const QString &text, bool &ok) const override;
    QString ValueToEditText(const QVariant &value) const override;
    QString ValueToDisplayText(const QVariant &value) const override;
    QString InvalidTextMessage() const override;
    QVariant NormalizeValue(const QVariant &value) const override;
};

enum TDateOnError { deNoChange, deToday, deNull };

/// A date (optionally with time) as a day number; NoDate is the empty editor. A calendar
/// button opens a month view with a "Heute" button.
class TcxDateEdit : public TcxCustomTextEdit
{
    Q_OBJECT
public:
    explicit TcxDateEdit(QWidget *parent = nullptr);
    /// NoDate when empty.
    TDateTime Date() const;
    void SetDate(TDateTime value);
    /// Show and read a time after the date.
    bool ShowTime = false;
    /// What an entry that is no date becomes when the editor is left: refused with "Ungültiges
    /// Datum" and the last date back (deNoChange), or today or no date. A button the focus
    /// leaves for does not act on a date that took the place of the entry unseen.
    TDateOnError DateOnError = deNoChange;
    /// The first and last day a user may enter (0: no bound); a typed date outside counts
    /// as no date, and the calendar offers none.
    TDateTime MinDate = 0;
    TDateTime MaxDate = 0;
    void DropDown();

protected:
    QVariant TextToValue(const QString &text, bool &ok) const override;
    QString ValueToEditText(const QVariant &value) const override;
    QString InvalidTextMessage() const override;
    QVariant NormalizeValue(const QVariant &value) const override;
    void FocusLeaving() override;
    bool RefuseConfirmedText() override;

private:
    /// What the user is told when typed, which is no date, became today or no date.
    QString replacedText(const QString &typed) const;
    /// A text that is no date (and DateOnError deNoChange): back to the last date, and
    /// "Ungültiges Datum" shown (by the button the focus is leaving for, see
    /// ReportRefusedEntry); false for any other text.
    bool refuseText(bool leaving);
};

// --- other editors --------------------------------------------------------------------------

class TcxMemo : public TcxCustomEdit
{
    Q_OBJECT
public:
    explicit TcxMemo(QWidget *parent = nullptr);
    QPlainTextEdit *Memo() const { return FMemo; }
    QString Text() const override;
    /// 0: unlimited.
    int MaxLength = 0;
    void SelectAll() override;

protected:
    QVariant GetValue() const override;
    void SetValue(const QVariant &value) override;
    void ApplyReadOnly(bool readOnly) override;

private:
    QPlainTextEdit *FMemo;
};

/// How a check box without a value (null) is drawn.
enum TcxCheckBoxNullValueShowingStyle { nssUnchecked, nssInactive, nssGrayedChecked };

/// The settings of a check box. Each change reaches the editor at once; changes inside a
/// BeginUpdate/EndUpdate bracket reach it once, at the end.
class TcxCheckBoxProperties
{
public:
    TcxCheckBoxProperties() = default;
    virtual ~TcxCheckBoxProperties() = default;
    TcxCheckBoxProperties(const TcxCheckBoxProperties &) = delete;
    TcxCheckBoxProperties &operator=(const TcxCheckBoxProperties &) = delete;

    /// Takes over every value of source inside one update.
    virtual void Assign(const TcxCheckBoxProperties &source);
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

    /// The user may click the box into the grayed (null) state.
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool value) { change(FAllowGrayed, value); }
    /// The texts that stand for the three states where the value is shown as text.
    const QString &DisplayChecked() const { return FDisplayChecked; }
    void SetDisplayChecked(const QString &value) { change(FDisplayChecked, value); }
    const QString &DisplayGrayed() const { return FDisplayGrayed; }
    void SetDisplayGrayed(const QString &value) { change(FDisplayGrayed, value); }
    const QString &DisplayUnchecked() const { return FDisplayUnchecked; }
    void SetDisplayUnchecked(const QString &value) { change(FDisplayUnchecked, value); }
    bool FullFocusRect() const { return FFullFocusRect; }
    void SetFullFocusRect(bool value) { change(FFullFocusRect, value); }
    /// A strip of GlyphCount check glyphs (unchecked, checked, grayed) that replaces the
    /// style's indicator; a null pixmap keeps the style's.
    const QPixmap &Glyph() const { return FGlyph; }
    void SetGlyph(const QPixmap &value);
    int GlyphCount() const { return FGlyphCount; }
    void SetGlyphCount(int value) { change(FGlyphCount, value); }
    bool MultiLine() const { return FMultiLine; }
    void SetMultiLine(bool value) { change(FMultiLine, value); }
    TcxCheckBoxNullValueShowingStyle NullStyle() const { return FNullStyle; }
    void SetNullStyle(TcxCheckBoxNullValueShowingStyle value) { change(FNullStyle, value); }

    /// Called after each change (or once after an update bracket); the editor hooks it.
    std::function<void()> OnChanged;

protected:
    void Changed();

private:
    template <class T> void change(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        Changed();
    }

    bool FAllowGrayed = false;
    QString FDisplayChecked = QStringLiteral("Wahr");
    QString FDisplayGrayed;
    QString FDisplayUnchecked = QStringLiteral("Falsch");
    bool FFullFocusRect = false;
    QPixmap FGlyph;
    int FGlyphCount = 3;
    bool FMultiLine = false;
    TcxCheckBoxNullValueShowingStyle FNullStyle = nssUnchecked;
    int FUpdateCount = 0;
    bool FChangedInUpdate = false;
};

/// A Boolean; with AllowGrayed also null (grayed).
class TcxCheckBox : public TcxCustomEdit
{
    Q_OBJECT
public:
    explicit TcxCheckBox(QWidget *parent = nullptr);
    explicit TcxCheckBox(const QString &caption, QWidget *parent = nullptr);
    ~TcxCheckBox() override;
    QCheckBox *CheckBox() const { return FCheckBox; }
    QString Caption() const;
    void SetCaption(const QString &caption);
    bool Checked() const;
    void SetChecked(bool value);
    QString Text() const override { return Caption(); }
    /// The display text of the state: DisplayChecked, DisplayUnchecked or, for null,
    /// DisplayGrayed.
    QString DisplayText() const;

    TcxCheckBoxProperties &Properties() const { return *FProperties; }

protected:
    /// Replaces the properties (bound check boxes bring their own class), keeping nothing
    /// of the old ones.
    void SetProperties(std::unique_ptr<TcxCheckBoxProperties> properties);
    QVariant GetValue() const override;
    void SetValue(const QVariant &value) override;

private:
    void applyProperties();
    void showState();

    QCheckBox *FCheckBox;
    std::unique_ptr<TcxCheckBoxProperties> FProperties;
    bool FNull = false;
};

enum TcxDropDownListStyle { lsEditList, lsEditFixedList, lsFixedList };

/// Opens combo's entries as a list below the box that shows at most rows rows and scrolls
/// the rest. Styles such as Fusion otherwise open a fixed list as a menu over the box with
/// every entry, which ignores the row count and covers the screen for long lists.
void SetComboListRows(QComboBox *combo, int rows);

/// A month calendar as Germany counts: the weeks begin on Monday and carry their ISO week
/// numbers, the day and month names German. Every calendar of the program is made here.
QCalendarWidget *NewGermanCalendar(QWidget *parent);

/// A click beside the open list of completer closes the list and acts where it was aimed, as
/// a click beside other popups does: the widget under the mouse in the window of the
/// completer's box takes the focus by its focus policy and the press, and the release follows
/// it there. QCompleter's own filter takes that press and only closes the list, so that the
/// next keys still go to the box. Works on the completer's popup at the time of the call.
void PassClicksBesideList(QCompleter *completer);

/// A list of texts; the value is the text.
class TcxComboBox : public TcxCustomEdit
{
    Q_OBJECT
public:
    explicit TcxComboBox(QWidget *parent = nullptr);
    QComboBox *Combo() const { return FCombo; }
    QString Text() const override;
    void SetItems(const QStringList &items);
    QStringList Items() const;
    int ItemIndex() const;
    void SetItemIndex(int index);
    void SetDropDownListStyle(TcxDropDownListStyle style);
    TcxDropDownListStyle DropDownListStyle() const { return FStyle; }
    void SetDropDownRows(int rows);
    int DropDownRows() const;
    void SetMaxLength(int value);
    bool ValidateEdit() override;
    void SelectAll() override;

    /// Runs just before the list opens (it may refill the items and set the rows).
    std::function<void()> OnInitPopup;

protected:
    QVariant GetValue() const override;
    void SetValue(const QVariant &value) override;
    void ApplyReadOnly(bool readOnly) override;

private:
    QComboBox *FCombo;
    TcxDropDownListStyle FStyle = lsEditList;
};

enum TcxSpinEditValueType { vtInt, vtFloat };

class TcxSpinEdit : public TcxCustomEdit
{
    Q_OBJECT
public:
    explicit TcxSpinEdit(QWidget *parent = nullptr);
    QDoubleSpinBox *SpinBox() const { return FSpin; }
    void SetValueType(TcxSpinEditValueType type);
    void SetRange(double minValue, double maxValue);
    /// The step of the arrow keys and buttons (default 1); a negative step turns them round,
    /// so that the upper button lowers the value.
    void SetIncrement(double value);
    /// The step of Page Up and Page Down (default 10), independent of the increment.
    void SetLargeIncrement(double value);
    double LargeIncrement() const;
    void SetDecimals(int value);
    void SetSuffix(const QString &suffix);
    /// Whole numbers shown with at least digits digits ("00042"), from the next value on; 0 for none.
    void SetMinDigits(int digits);
    double Value() const;
    QString Text() const override;
    /// The form's check of a typed number, before it takes effect: the German message for a
    /// value it refuses, empty when it takes it. A refused number is treated as a text that
    /// makes none, except that the user is told also when the editor is left by Tab.
    std::function<QString(double value)> OnCheckValue;

protected:
    QVariant GetValue() const override;
    void SetValue(const QVariant &value) override;
    void ApplyReadOnly(bool readOnly) override;
    /// A text that makes no number (emptied, a lone sign): Qt puts the last value back when
    /// the editor is left; a button the focus leaves for does not act (ReportRefusedEntry),
    /// and Return is refused with the message.
    void FocusLeaving() override;
    bool RefuseConfirmedText() override;
    void TakeTextInPlace() override;

private:
    bool textMakesNoNumber() const;
    /// The message of OnCheckValue for the typed number; empty when taken or nothing typed.
    QString checkTypedValue() const;
    QDoubleSpinBox *FSpin;
    TcxSpinEditValueType FValueType = vtInt;
};

/// A time of day as the fraction of a day number. It holds a time at every moment: keys that
/// would make none are refused as they are typed, and a section left short is completed
/// ("18:3" is 18:03) when the editor is left, so it has no text to refuse then.
class TcxTimeEdit : public TcxCustomEdit
{
    Q_OBJECT
public:
    explicit TcxTimeEdit(QWidget *parent = nullptr);
    QTimeEdit *TimeEdit() const { return FTime; }
    void SetShowSeconds(bool value);
    /// The up and down steps of the minutes move by this many minutes (1 unless set).
    void SetMinuteStep(int minutes);
    QString Text() const override;

protected:
    QVariant GetValue() const override;
    void SetValue(const QVariant &value) override;
    void ApplyReadOnly(bool readOnly) override;

private:
    QTimeEdit *FTime;
};

/// Items with a text, an image and a value; the editor's value is the chosen item's value.
class TcxImageComboBox : public TcxCustomEdit
{
    Q_OBJECT
public:
    struct Item
    {
        QString Description;
        int ImageIndex = -1;
        QVariant Value;
    };
    explicit TcxImageComboBox(QWidget *parent = nullptr);
    QComboBox *Combo() const { return FCombo; }
    void SetImages(const QList<QIcon> &images);
    void ClearItems();
    void AddItem(const QString &description, int imageIndex, const QVariant &value);
    int ItemCount() const { return static_cast<int>(FItems.size()); }
    const Item &ItemAt(int index) const { return FItems.at(index); }
    int ItemIndex() const;
    void SetItemIndex(int index);
    QString Text() const override;
    void SetDropDownRows(int rows);

protected:
    QVariant GetValue() const override;
    void SetValue(const QVariant &value) override;

private:
    QComboBox *FCombo;
    QList<Item> FItems;
    QList<QIcon> FImages;
};

/// A colour chooser: the standard colours with German names and a custom colour.
/// The German name of a colour: the standard and desktop colours by name, any other as
/// "Eigene Farbe #RRGGBB".
QString ColorDisplayName(TColor color);

class TcxColorComboBox : public TcxCustomEdit
{
    Q_OBJECT
public:
    explicit TcxColorComboBox(QWidget *parent = nullptr);
    QComboBox *Combo() const { return FCombo; }
    TColor ColorValue() const;
    void SetColorValue(TColor color);
    QString Text() const override;

protected:
    QVariant GetValue() const override;
    void SetValue(const QVariant &value) override;

private:
    int indexOfColor(TColor color) const;
    int addColor(TColor color, const QString &name);
    QComboBox *FCombo;
};

/// Items with check boxes in a drop-down list; the text lists the checked items.
class TcxCheckComboBox : public TcxCustomEdit
{
    Q_OBJECT
public:
    explicit TcxCheckComboBox(QWidget *parent = nullptr);
    QComboBox *Combo() const { return FCombo; }

    void ClearItems();
    /// Appends an item; tag identifies it (a class ordinal, an object).
    int AddItem(const QString &description, const QVariant &tag, bool enabled = true);
    int ItemCount() const;
    QString ItemDescription(int index) const;
    QVariant ItemTag(int index) const;
    bool ItemEnabled(int index) const;
    bool ItemChecked(int index) const;
    /// Checks or unchecks as the program; fires EditValueChanged.
    void SetItemChecked(int index, bool checked);
    void SetAllChecked(bool checked);
    /// Shown when nothing is checked.
    QString EmptyText = QStringLiteral("[keine Auswahl]");
    QString Delimiter = QStringLiteral("; ");
    void SetDropDownRows(int rows);
    int DropDownRows() const;
    QString Text() const override;
    bool IsDroppedDown() const;
    /// Draws the items' check boxes with a strip of glyphCount glyphs (unchecked, checked,
    /// grayed), as from the resource "IDS_FLATCHECK".
    void SetCheckGlyph(const QPixmap &glyph, int glyphCount);

protected:
    /// The indexes of the checked items, as a list of integers.
    QVariant GetValue() const override;
    void SetValue(const QVariant &value) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateText();
    QComboBox *FCombo;
    QStandardItemModel *FModel;
};

/// Where a lookup combo box takes its entries from: a list of objects, the property that
/// is the key (the editor's value) and the one that is shown.
struct TcxLookupComboBoxProperties
{
    QPointer<TPerObjList> ListSource;
    QString KeyFieldNames;
    QString ListFieldNames;
    bool Sorted = false;
};

/// Properties shared by several lookup combo boxes (the repository items of the forms).
class TcxEditRepositoryLookupComboBoxItem : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    TcxLookupComboBoxProperties Properties;
};

/// Chooses one object of a list; the value is the chosen object's key property (as a rule
/// "OIDAsString"), the text its list property ("Caption", "Name").
class TcxLookupComboBox : public TcxCustomEdit
{
    Q_OBJECT
public:
    explicit TcxLookupComboBox(QWidget *parent = nullptr);
    QComboBox *Combo() const { return FCombo; }

    /// The editor's own properties.
    TcxLookupComboBoxProperties &Properties() { return FProperties; }
    /// The repository item's properties when one is set, else the own.
    const TcxLookupComboBoxProperties &ActiveProperties() const;
    TcxEditRepositoryLookupComboBoxItem *RepositoryItem() const { return FRepositoryItem; }
    void SetRepositoryItem(TcxEditRepositoryLookupComboBoxItem *item);
    void SetListSource(TPerObjList *list);
    /// Reads the entries again from the list source (the list changed).
    void RefreshList();
    /// An object this box offers besides the list source's entries while the list source
    /// holds none with its key: the choice a stored record keeps that the list no longer
    /// offers. Not owned; it stays across every RefreshList until replaced; nullptr offers
    /// none. The entries are read again at once.
    void SetKeptObject(TPerObjAbs *object);
    /// The object of the chosen entry; nullptr when none.
    TPerObjAbs *SelectedObject() const;
    void SetDropDownRows(int rows);
    QString Text() const override;

protected:
    QVariant GetValue() const override;
    void SetValue(const QVariant &value) override;

private:
    QComboBox *FCombo;
    TcxLookupComboBoxProperties FProperties;
    QPointer<TcxEditRepositoryLookupComboBoxItem> FRepositoryItem;
    QVariant FValue;
    QList<QPointer<TPerObjAbs>> FObjects;
    QPointer<TPerObjAbs> FKeptObject;
};

/// A list of texts with check boxes.
class TcxCheckListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TcxCheckListBox(QWidget *parent = nullptr);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    QListWidgetItem *AddItem(const QString &text, bool checked = false);
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    /// Draws the check boxes with a strip of glyphCount glyphs (unchecked, checked, grayed).
    void SetCheckGlyph(const QPixmap &glyph, int glyphCount);

private:
    bool FReadOnly = false;
};

/// Posts the pending value of every editor below owner (in creation order); returns the
/// first editor whose text is invalid, nullptr when all were posted.
TcxCustomEdit *PostOwnedEditValues(QWidget *owner);
