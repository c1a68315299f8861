#pragma once
// Classes of persistent objects by name, for datasets and exchange files that create
// objects from a stored class name.
#include <QList>
#include <QString>

struct QMetaObject;
class TPerObjAbs;

void RegisterPerObjClass(const QMetaObject *cls);
/// nil when no class of that name was registered.
const QMetaObject *FindPerObjClass(const QString &className);
/// Every registered class, ordered by name.
QList<const QMetaObject *> RegisteredPerObjClasses();
/// A new object of a registered class (through its invokable constructor), nil when unknown.
TPerObjAbs *CreatePerObj(const QString &className);
