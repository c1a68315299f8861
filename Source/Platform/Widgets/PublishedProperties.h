#pragma once
// Reading and writing published properties (Q_PROPERTY) by name, as the bound editors
// and list columns do, and the copy and comparison of whole objects that edit dialogs
// rest on.
#include "Platform/Rtl/Exception.h"

#include <QMetaProperty>
#include <QVariant>

class QObject;
class TPerObjAbs;

/// A property name that the object does not publish, or a value it cannot take.
class EPropertyError : public Exception
{
public:
    using Exception::Exception;
};

/// The published property of that name (letter case as declared); invalid when none.
QMetaProperty FindPublishedProperty(const QObject *obj, const QString &name);
/// True when obj is assigned and publishes name.
bool HasPublishedProperty(const QObject *obj, const QString &name);

/// The property's value; with preferStrings an enumeration comes back as its element
/// name. Raises EPropertyError for a name the object does not publish.
QVariant GetPropValue(const QObject *obj, const QString &name, bool preferStrings = true);
/// Sets the property, converting value to its type (element names for enumerations,
/// Currency to and from floating point and text). Raises EPropertyError for an unknown or
/// read-only property and for a value that cannot be converted.
void SetPropValue(QObject *obj, const QString &name, const QVariant &value);

/// Converts value to the type of prop as SetPropValue does; invalid when it cannot.
QVariant ConvertForProperty(const QMetaProperty &prop, const QVariant &value);

/// The property's type as declared ("TDateTime" for a TDateTime property, where Qt's
/// typeName() gives the resolved "double").
QByteArray DeclaredTypeName(const QMetaProperty &prop);

/// True when every readable published property that is no object reference holds the
/// same value in both objects (the class names must match as well).
bool SamePublishedValues(const QObject &a, const QObject &b);

/// A new object of source's class (through its invokable constructor) assigned from
/// source; nullptr when the class cannot be created by name.
TPerObjAbs *ClonePerObj(const TPerObjAbs &source);
