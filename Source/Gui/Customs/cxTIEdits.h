#pragma once
// Editors bound to a published property of an object (a business object, a settings
// section) named by a string. A dialog binds each editor with Bind when it gets its data
// object; from then on the editor shows the property and writes the user's input back.
//
//     edtName->DataBinding()->Bind(EditCopy(), u"Name"_s);
#include "Platform/Widgets/Edits.h"

#include <QPointer>

/// Reads and writes one published property of DataObject. Connected when DataObject is
/// set and FieldName is not empty.
class TcxTIEditDataBinding : public TcxEditDataBinding
{
public:
    using TcxEditDataBinding::TcxEditDataBinding;

    QObject *DataObject() const { return FDataObject; }
    /// Nothing when unchanged; else stores and refreshes.
    void SetDataObject(QObject *value);
    const QString &FieldName() const { return FFieldName; }
    /// Nothing when unchanged; an empty name also clears DataObject.
    void SetFieldName(const QString &value);
    /// Sets both without comparing and refreshes the editor from the property. Raises
    /// EPropertyError when the object does not publish the property.
    void Bind(QObject *dataObject, const QString &fieldName);
    /// Takes over field name and object of source, then refreshes.
    void Assign(const TcxTIEditDataBinding &source);

    /// The binding stores data (the editor's value lives in the property).
    bool IsDataStorage() const { return true; }
    bool IsConnected() const override { return FDataObject && !FFieldName.isEmpty(); }
    bool Modified() const override { return IsConnected() && FModified; }
    void SetModified() override { FModified = true; }
    /// Nothing while the binding writes; else the property's value into the editor (the
    /// editor emptied when not connected). Clears the modified flag.
    void RefreshEditor() override;
    /// The editor's value into the property, under the write lock.
    void UpdateDataValue() override;
    void UpdateDisplayValue() override;
    bool Reset() override;
    /// A value the property's type cannot hold (an emptied number): "darf nicht leer sein" or
    /// "ungültig", naming the field by its label, else by the property.
    QString RefusedValue(const QVariant &value) const override;

    /// The property's value (enumerations by name); null when not connected.
    virtual QVariant GetStoredValue() const;
    virtual void SetStoredValue(const QVariant &value);

protected:
    virtual void EmptyEditor();
    bool IsWriting() const { return FWriteLock > 0; }

private:
    QPointer<QObject> FDataObject;
    QString FFieldName;
    int FWriteLock = 0;
    bool FModified = false;
};

class TcxTITextEditDataBinding : public TcxTIEditDataBinding
{
public:
    using TcxTIEditDataBinding::TcxTIEditDataBinding;

protected:
    void EmptyEditor() override;
};

/// Dates: the property's 0 (no date) is the editor's NoDate and back; NoDate, -699999 and
/// an empty value are written as 0.
class TcxTIDateEditDataBinding : public TcxTIEditDataBinding
{
public:
    using TcxTIEditDataBinding::TcxTIEditDataBinding;
    QVariant GetStoredValue() const override;
    void SetStoredValue(const QVariant &value) override;
    /// Every value of the date editor is stored (no date as 0).
    QString RefusedValue(const QVariant &) const override { return {}; }

protected:
    void EmptyEditor() override;
};

/// Booleans: read as a Boolean, written as the text "True" or "False".
class TcxTICheckBoxDataBinding : public TcxTIEditDataBinding
{
public:
    using TcxTIEditDataBinding::TcxTIEditDataBinding;
    QVariant GetStoredValue() const override;
    void SetStoredValue(const QVariant &value) override;
    /// Every value of the check box is stored as "True" or "False".
    QString RefusedValue(const QVariant &) const override { return {}; }
};

/// The binding of edit when it is a property binding; nullptr otherwise.
TcxTIEditDataBinding *TIDataBinding(TcxCustomEdit *edit);

class TcxTITextEdit : public TcxTextEdit
{
    Q_OBJECT
public:
    explicit TcxTITextEdit(QWidget *parent = nullptr);
    TcxTITextEditDataBinding *DataBinding() const;
};

class TcxTIMemo : public TcxMemo
{
    Q_OBJECT
public:
    explicit TcxTIMemo(QWidget *parent = nullptr);
    TcxTITextEditDataBinding *DataBinding() const;
};

class TcxTIMaskEdit : public TcxMaskEdit
{
    Q_OBJECT
public:
    explicit TcxTIMaskEdit(QWidget *parent = nullptr);
    TcxTITextEditDataBinding *DataBinding() const;
};

class TcxTIButtonEdit : public TcxButtonEdit
{
    Q_OBJECT
public:
    explicit TcxTIButtonEdit(QWidget *parent = nullptr);
    TcxTITextEditDataBinding *DataBinding() const;
};

class TcxTIComboBox : public TcxComboBox
{
    Q_OBJECT
public:
    explicit TcxTIComboBox(QWidget *parent = nullptr);
    TcxTITextEditDataBinding *DataBinding() const;
};

/// The properties of a bound check box: no grayed state, and a property without a value
/// drawn inactive. Assign takes over the display texts, focus rectangle, glyph, glyph
/// count, multi-line and null style with the rest, in one update.
class TcxTICheckBoxProperties : public TcxCheckBoxProperties
{
public:
    TcxTICheckBoxProperties();
};

class TcxTICheckBox : public TcxCheckBox
{
    Q_OBJECT
public:
    explicit TcxTICheckBox(QWidget *parent = nullptr);
    explicit TcxTICheckBox(const QString &caption, QWidget *parent = nullptr);
    TcxTICheckBoxDataBinding *DataBinding() const;
    TcxTICheckBoxProperties &Properties() const;
};

class TcxTIDateEdit : public TcxDateEdit
{
    Q_OBJECT
public:
    explicit TcxTIDateEdit(QWidget *parent = nullptr);
    TcxTIDateEditDataBinding *DataBinding() const;
};

class TcxTISpinEdit : public TcxSpinEdit
{
    Q_OBJECT
public:
    explicit TcxTISpinEdit(QWidget *parent = nullptr);
    TcxTIEditDataBinding *DataBinding() const;
};

class TcxTITimeEdit : public TcxTimeEdit
{
    Q_OBJECT
public:
    explicit TcxTITimeEdit(QWidget *parent = nullptr);
    TcxTIEditDataBinding *DataBinding() const;
};

class TcxTICalcEdit : public TcxCalcEdit
{
    Q_OBJECT
public:
    explicit TcxTICalcEdit(QWidget *parent = nullptr);
    TcxTIEditDataBinding *DataBinding() const;
};

class TcxTICurrencyEdit : public TcxCurrencyEdit
{
    Q_OBJECT
public:
    explicit TcxTICurrencyEdit(QWidget *parent = nullptr);
    TcxTIEditDataBinding *DataBinding() const;
};

class TcxTIImageComboBox : public TcxImageComboBox
{
    Q_OBJECT
public:
    explicit TcxTIImageComboBox(QWidget *parent = nullptr);
    TcxTIEditDataBinding *DataBinding() const;
};
