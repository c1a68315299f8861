/*
 * Turns class metadata and the binary stream of a full replication into plain lists and maps that
 * tests can compare.
 */
#include "StammdatenTestSupport.h"

#include "Models/u_CustomObjects.h"
#include "Models/u_ExportManager.h"
#include "Platform/Rtl/ComponentStream.h"

#include <QMetaObject>
#include <QMetaProperty>

QStringList PublishedNamesAfter(const QMetaObject &cls, const QMetaObject &base)
{
    QStringList names;
    // Qt numbers inherited properties first, so the class's own start at the base's count; base
    // has to be an ancestor of cls.
    for (int i = base.propertyCount(); i < cls.propertyCount(); ++i)
        names << QString::fromLatin1(cls.property(i).name());
    return names;
}

namespace {
QVariant readValue(TComponentReader &r)
{
    // Chooses the read call by the type of the coming value. Each branch has to consume that
    // value, also the default one that returns an invalid QVariant, or the next property name
    // would be read from the wrong place.
    switch (r.NextValue()) {
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32:
    case TValueType::vaInt64:
        return r.ReadInteger();
    case TValueType::vaFalse:
    case TValueType::vaTrue:
        return r.ReadBoolean();
    case TValueType::vaExtended:
        return r.ReadFloat();
    case TValueType::vaIdent:
        return r.ReadIdent();
    case TValueType::vaString:
    case TValueType::vaLString:
    case TValueType::vaWString:
    case TValueType::vaUTF8String:
        return r.ReadString();
    default:
        r.SkipValue();
        return {};
    }
}
} // namespace

QList<TExchangeRecord> ReadFullReplication(const QMetaObject &cls)
{
    QByteArray bytes;
    TComponentWriter writer(bytes);
    TFullReplicationHelper helper;
    helper.SetWriter(&writer);
    ExecuteVisitorGroup(FullReplicationVisitorName(&cls), &helper);

    QList<TExchangeRecord> records;
    TComponentReader reader(bytes);
    // Each record is a class name followed by pairs of name and value up to the end of its list.
    while (!reader.AtEnd()) {
        TExchangeRecord record;
        reader.ReadListBegin();
        record.ClassName = reader.ReadString();
        while (!reader.EndOfList()) {
            const QString name = reader.ReadPropName();
            record.Values.insert(name, readValue(reader));
        }
        reader.ReadListEnd();
        records << record;
    }
    return records;
}
