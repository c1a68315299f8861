/*
 * Keeps an editor's value and one named property of an object in step. RefreshEditor takes the
 * value from GetStoredValue to the editor, and UpdateDataValue takes it back through
 * SetStoredValue; these two accessors are virtual, so the date and check box bindings translate
 * values there without touching the flow. The write lock joins the two directions: a refresh that
 * arrives during a write is dropped. The editor classes install their binding in the constructor,
 * and their typed DataBinding relies on exactly that type being there.
 */
#include "Gui/Customs/cxTIEdits.h"

#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/PublishedProperties.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

// --- the property binding ------------------------------------------------------------------

void TcxTIEditDataBinding::SetDataObject(QObject *value)
{
    if (FDataObject == value)
        return;
    FDataObject = value;
    RefreshEditor();
}

void TcxTIEditDataBinding::SetFieldName(const QString &value)
{
    if (FFieldName == value)
        return;
    FFieldName = value;
    if (value.isEmpty())
        SetDataObject(nullptr);
    else
        RefreshEditor();
}

// Storing both before the one refresh keeps the new name from being looked up on the old object,
// as could happen with the two setters called in turn.
void TcxTIEditDataBinding::Bind(QObject *dataObject, const QString &fieldName)
{
    FDataObject = dataObject;
    FFieldName = fieldName;
    RefreshEditor();
}

void TcxTIEditDataBinding::Assign(const TcxTIEditDataBinding &source)
{
    SetFieldName(source.FieldName());
    SetDataObject(source.DataObject());
    RefreshEditor();
}

void TcxTIEditDataBinding::RefreshEditor()
{
    // The property's setter may cause a refresh while UpdateDataValue is still writing. Letting it
    // through would replace the user's input in mid-write and clear the modified flag.
    if (IsWriting())
        return;
    if (IsConnected())
        Edit()->SetEditValue(GetStoredValue());
    else
        EmptyEditor();
    FModified = false;
}

void TcxTIEditDataBinding::UpdateDataValue()
{
    if (!IsConnected())
        return;
    // A counter, not a flag, so that a nested write does not lift the outer one's lock; the guard
    // takes the count back also when the property's setter throws.
    ++FWriteLock;
    const auto unlock = qScopeGuard([this] { --FWriteLock; });
    SetStoredValue(Edit()->EditValue());
}

void TcxTIEditDataBinding::UpdateDisplayValue()
{
    if (!IsConnected())
        return;
    Edit()->LockChangeEvents(true);
    const auto unlock = qScopeGuard([this] { Edit()->LockChangeEvents(false); });
    RefreshEditor();
}

QString TcxTIEditDataBinding::RefusedValue(const QVariant &value) const
{
    if (!IsConnected())
        return {};
    const QMetaObject *meta = FDataObject->metaObject();
    const int index = meta->indexOfProperty(FFieldName.toLatin1().constData());
    if (index < 0 || ConvertForProperty(meta->property(index), value).isValid())
        return {};
    QString field = FieldCaption(Edit());
    if (field.isEmpty())
        field = FFieldName;
    // Reached only by a value that failed the conversion: "  " trims to nothing and gets the first
    // text, "abc" gets the second, which quotes it.
    if (value.toString().trimmed().isEmpty())
        return u"Das Eingabefeld \"%1\" darf nicht leer sein."_s.arg(field);
    return u"Der Wert \"%1\" ist im Eingabefeld \"%2\" ungültig."_s.arg(value.toString(), field);
}

bool TcxTIEditDataBinding::Reset()
{
    if (!IsConnected())
        return false;
    RefreshEditor();
    return true;
}

QVariant TcxTIEditDataBinding::GetStoredValue() const
{
    return IsConnected() ? GetPropValue(FDataObject, FFieldName, true) : QVariant();
}

void TcxTIEditDataBinding::SetStoredValue(const QVariant &value)
{
    SetPropValue(FDataObject, FFieldName, value);
}

void TcxTIEditDataBinding::EmptyEditor()
{
    Edit()->SetEditValue(QVariant());
}

void TcxTITextEditDataBinding::EmptyEditor()
{
    // An empty string is still a valid QVariant of type QString, unlike the QVariant() that the
    // base puts in.
    Edit()->SetEditValue(QString());
}

QVariant TcxTIDateEditDataBinding::GetStoredValue() const
{
    if (!IsConnected())
        return NoDate;
    const double value = TcxTIEditDataBinding::GetStoredValue().toDouble();
    return value == 0 ? NoDate : value;
}

void TcxTIDateEditDataBinding::SetStoredValue(const QVariant &value)
{
    bool ok = false;
    const double date = value.toDouble(&ok);
    const bool empty
        = !value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
    // The <= makes NoDate + 1.0 itself count as no date. A date value of exactly 0 also comes back
    // as NoDate from GetStoredValue.
    TcxTIEditDataBinding::SetStoredValue(empty || !ok || date <= NoDate + 1.0 ? 0.0 : date);
}

void TcxTIDateEditDataBinding::EmptyEditor()
{
    Edit()->SetEditValue(NoDate);
}

QVariant TcxTICheckBoxDataBinding::GetStoredValue() const
{
    // QVariant::toBool takes the text "false" in any letter case as false, so the "False" of
    // SetStoredValue reads back correctly even as text.
    return IsConnected() ? QVariant(TcxTIEditDataBinding::GetStoredValue().toBool()) : QVariant();
}

void TcxTICheckBoxDataBinding::SetStoredValue(const QVariant &value)
{
    TcxTIEditDataBinding::SetStoredValue(value.toBool() ? u"True"_s : u"False"_s);
}

TcxTIEditDataBinding *TIDataBinding(TcxCustomEdit *edit)
{
    // dynamic_cast because, unlike in bindingOf, the editor may be of any class and carry another
    // kind of binding.
    return edit ? dynamic_cast<TcxTIEditDataBinding *>(edit->DataBinding()) : nullptr;
}

// --- the bound editors ------------------------------------------------------------------------

namespace {
// Unchecked cast: B must be the type that the editor's constructor passed to SetDataBinding, and a
// binding put in later must be of that type too.
template <class B> B *bindingOf(const TcxCustomEdit *edit)
{
    return static_cast<B *>(edit->TcxCustomEdit::DataBinding());
}
} // namespace

TcxTITextEdit::TcxTITextEdit(QWidget *parent)
    : TcxTextEdit(parent)
{
    SetDataBinding(std::make_unique<TcxTITextEditDataBinding>(this));
}

TcxTITextEditDataBinding *TcxTITextEdit::DataBinding() const
{
    return bindingOf<TcxTITextEditDataBinding>(this);
}

TcxTIMemo::TcxTIMemo(QWidget *parent)
    : TcxMemo(parent)
{
    SetDataBinding(std::make_unique<TcxTITextEditDataBinding>(this));
}

TcxTITextEditDataBinding *TcxTIMemo::DataBinding() const
{
    return bindingOf<TcxTITextEditDataBinding>(this);
}

TcxTIMaskEdit::TcxTIMaskEdit(QWidget *parent)
    : TcxMaskEdit(parent)
{
    SetDataBinding(std::make_unique<TcxTITextEditDataBinding>(this));
}

TcxTITextEditDataBinding *TcxTIMaskEdit::DataBinding() const
{
    return bindingOf<TcxTITextEditDataBinding>(this);
}

TcxTIButtonEdit::TcxTIButtonEdit(QWidget *parent)
    : TcxButtonEdit(parent)
{
    SetDataBinding(std::make_unique<TcxTITextEditDataBinding>(this));
}

TcxTITextEditDataBinding *TcxTIButtonEdit::DataBinding() const
{
    return bindingOf<TcxTITextEditDataBinding>(this);
}

TcxTIComboBox::TcxTIComboBox(QWidget *parent)
    : TcxComboBox(parent)
{
    SetDataBinding(std::make_unique<TcxTITextEditDataBinding>(this));
}

TcxTITextEditDataBinding *TcxTIComboBox::DataBinding() const
{
    return bindingOf<TcxTITextEditDataBinding>(this);
}

TcxTICheckBox::TcxTICheckBox(QWidget *parent)
    : TcxTICheckBox(QString(), parent)
{
}

TcxTICheckBoxProperties::TcxTICheckBoxProperties()
{
    SetAllowGrayed(false);
    SetNullStyle(nssInactive);
}

TcxTICheckBox::TcxTICheckBox(const QString &caption, QWidget *parent)
    : TcxCheckBox(caption, parent)
{
    // The properties come first, so that the refresh below finds grayed off and the null style set
    // when it puts in the null value.
    SetProperties(std::make_unique<TcxTICheckBoxProperties>());
    SetDataBinding(std::make_unique<TcxTICheckBoxDataBinding>(this));
    DataBinding()->RefreshEditor(); // bound to nothing yet: no value, drawn inactive
}

TcxTICheckBoxProperties &TcxTICheckBox::Properties() const
{
    return static_cast<TcxTICheckBoxProperties &>(TcxCheckBox::Properties());
}

TcxTICheckBoxDataBinding *TcxTICheckBox::DataBinding() const
{
    return bindingOf<TcxTICheckBoxDataBinding>(this);
}

TcxTIDateEdit::TcxTIDateEdit(QWidget *parent)
    : TcxDateEdit(parent)
{
    SetDataBinding(std::make_unique<TcxTIDateEditDataBinding>(this));
}

TcxTIDateEditDataBinding *TcxTIDateEdit::DataBinding() const
{
    return bindingOf<TcxTIDateEditDataBinding>(this);
}

TcxTISpinEdit::TcxTISpinEdit(QWidget *parent)
    : TcxSpinEdit(parent)
{
    SetDataBinding(std::make_unique<TcxTIEditDataBinding>(this));
}

TcxTIEditDataBinding *TcxTISpinEdit::DataBinding() const
{
    return bindingOf<TcxTIEditDataBinding>(this);
}

TcxTITimeEdit::TcxTITimeEdit(QWidget *parent)
    : TcxTimeEdit(parent)
{
    // The plain binding, not the date one: a stored 0 reaches the editor as 0 instead of becoming
    // NoDate.
    SetDataBinding(std::make_unique<TcxTIEditDataBinding>(this));
}

TcxTIEditDataBinding *TcxTITimeEdit::DataBinding() const
{
    return bindingOf<TcxTIEditDataBinding>(this);
}

TcxTICalcEdit::TcxTICalcEdit(QWidget *parent)
    : TcxCalcEdit(parent)
{
    SetDataBinding(std::make_unique<TcxTIEditDataBinding>(this));
}

TcxTIEditDataBinding *TcxTICalcEdit::DataBinding() const
{
    return bindingOf<TcxTIEditDataBinding>(this);
}

TcxTICurrencyEdit::TcxTICurrencyEdit(QWidget *parent)
    : TcxCurrencyEdit(parent)
{
    SetDataBinding(std::make_unique<TcxTIEditDataBinding>(this));
}

TcxTIEditDataBinding *TcxTICurrencyEdit::DataBinding() const
{
    return bindingOf<TcxTIEditDataBinding>(this);
}

TcxTIImageComboBox::TcxTIImageComboBox(QWidget *parent)
    : TcxImageComboBox(parent)
{
    // With the plain binding an enumeration property arrives as its name, since GetStoredValue
    // asks for names.
    SetDataBinding(std::make_unique<TcxTIEditDataBinding>(this));
}

TcxTIEditDataBinding *TcxTIImageComboBox::DataBinding() const
{
    return bindingOf<TcxTIEditDataBinding>(this);
}
