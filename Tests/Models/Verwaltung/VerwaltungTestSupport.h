#pragma once
// Helpers shared by the suites of the administration data model.
#include <QMetaObject>
#include <QMetaProperty>
#include <QStringList>

/// The published property names that cls declares beyond base, in declaration order.
inline QStringList PublishedNamesAfter(const QMetaObject *cls, const QMetaObject *base)
{
    QStringList names;
    for (int i = base->propertyCount(); i < cls->propertyCount(); ++i)
        names << QString::fromLatin1(cls->property(i).name());
    return names;
}
