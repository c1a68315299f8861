#pragma once
// Shared helpers of the master-data and accounting tests.
#include "DatabaseFixture.h"

#include <QMap>
#include <QStringList>
#include <QVariant>

class QMetaObject;
class TPerObjAbs;

/// The published property names a class adds after its base class, in declaration order.
QStringList PublishedNamesAfter(const QMetaObject &cls, const QMetaObject &base);

/// One exchange record read back: its class name and its values by property name.
struct TExchangeRecord
{
    QString ClassName;
    QMap<QString, QVariant> Values;
};
/// Runs the full-replication group of cls and reads back the records it wrote.
QList<TExchangeRecord> ReadFullReplication(const QMetaObject &cls);
