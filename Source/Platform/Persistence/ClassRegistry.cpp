/*
 * Keeps a registry from class name to Qt meta-object, so that persistent objects can be created
 * from a name. A class must be registered before it can be found or created.
 */
#include "Platform/Persistence/ClassRegistry.h"

#include "Platform/Persistence/PerObj.h"

#include <QHash>
#include <QMetaObject>
#include <algorithm>

namespace {
QHash<QString, const QMetaObject *> &registry()
{
    // Built on the first call, so registration does not depend on the initialisation order of
    // other units.
    static QHash<QString, const QMetaObject *> r;
    return r;
}
} // namespace

void RegisterPerObjClass(const QMetaObject *cls)
{
    // A null class is ignored; registering a name again replaces its entry.
    if (cls)
        registry().insert(QString::fromLatin1(cls->className()), cls);
}

const QMetaObject *FindPerObjClass(const QString &className)
{
    return registry().value(className, nullptr);
}

QList<const QMetaObject *> RegisteredPerObjClasses()
{
    QList<const QMetaObject *> classes = registry().values();
    // QHash has no defined order; sorting by class name makes the result repeatable.
    std::sort(classes.begin(), classes.end(), [](const QMetaObject *a, const QMetaObject *b) {
        return qstrcmp(a->className(), b->className()) < 0;
    });
    return classes;
}

TPerObjAbs *CreatePerObj(const QString &className)
{
    const QMetaObject *cls = FindPerObjClass(className);
    if (!cls)
        return nullptr;
    // Needs a Q_INVOKABLE constructor taking a QObject pointer; without one newInstance gives
    // nullptr, and so does this function. The new object has no parent, so the caller must see to
    // its deletion.
    return qobject_cast<TPerObjAbs *>(cls->newInstance(Q_ARG(QObject *, nullptr)));
}
