#include "Platform/Persistence/ClassRegistry.h"

#include "Platform/Persistence/PerObj.h"

#include <QHash>
#include <QMetaObject>

namespace {
QHash<QString, const QMetaObject *> &registry()
{
    static QHash<QString, const QMetaObject *> r;
    return r;
}
} // namespace

void RegisterPerObjClass(const QMetaObject *cls)
{
    if (cls)
        registry().insert(QString::fromLatin1(cls->className()), cls);
}

const QMetaObject *FindPerObjClass(const QString &className)
{
    return registry().value(className, nullptr);
}

TPerObjAbs *CreatePerObj(const QString &className)
{
    const QMetaObject *cls = FindPerObjClass(className);
    if (!cls)
        return nullptr;
    return qobject_cast<TPerObjAbs *>(cls->newInstance(Q_ARG(QObject *, nullptr)));
}
