/*
 * Reaches the properties of a QObject by name through Qt's meta-object system and builds the
 * copying and comparing of whole objects on it. Reading and writing first resolve the name and
 * raise EPropertyError for a missing one, while the plain lookups just report it. A write converts
 * the value to the property's type first; the converter signals failure with an invalid QVariant,
 * which the setter turns into the exception.
 */
#include "Platform/Widgets/PublishedProperties.h"

#include "Platform/Persistence/PerObj.h"
#include "Platform/Rtl/Currency.h"
#include "Platform/Rtl/Format.h"

#include <QMetaEnum>
#include <QObject>

#include <cctype>

using namespace Qt::StringLiterals;

namespace {

QMetaProperty requireProperty(const QObject *obj, const QString &name)
{
    // A null object also ends here as a missing property, since the search gives an invalid
    // property for it.
    const QMetaProperty prop = FindPublishedProperty(obj, name);
    if (!prop.isValid())
        throw EPropertyError(Format(u"Die Eigenschaft \"%s\" existiert nicht."_s, { name }));
    return prop;
}

bool isCurrency(QMetaType type)
{
    return type == QMetaType::fromType<Currency>();
}

} // namespace

QMetaProperty FindPublishedProperty(const QObject *obj, const QString &name)
{
    if (!obj || name.isEmpty())
        return {};
    const QMetaObject *mo = obj->metaObject();
    const int index = mo->indexOfProperty(name.toLatin1().constData());
    return index >= 0 ? mo->property(index) : QMetaProperty();
}

bool HasPublishedProperty(const QObject *obj, const QString &name)
{
    return FindPublishedProperty(obj, name).isValid();
}

QVariant GetPropValue(const QObject *obj, const QString &name, bool preferStrings)
{
    const QMetaProperty prop = requireProperty(obj, name);
    QVariant value = prop.read(obj);
    if (preferStrings && prop.isEnumType()) {
        const QMetaEnum e = prop.enumerator();
        const int raw = value.toInt();
        // Flags give their set names joined by "|", the form that keysToValue takes back in
        // ConvertForProperty.
        if (e.isFlag())
            return QString::fromLatin1(e.valueToKeys(raw));
        // A number without a name in the enumeration has no key and falls through to the plain
        // value.
        if (const char *key = e.valueToKey(raw))
            return QString::fromLatin1(key);
    }
    return value;
}

QVariant ConvertForProperty(const QMetaProperty &prop, const QVariant &value)
{
    const QMetaType target = prop.metaType();
    if (value.metaType() == target)
        return value;
    // Text for an enumeration must be an element name: "3" is no key and fails, while an integer 3
    // goes to the general conversion below.
    if (prop.isEnumType() && value.typeId() == QMetaType::QString) {
        bool ok = false;
        const QByteArray key = value.toString().toLatin1();
        const QMetaEnum e = prop.enumerator();
        const int raw = e.isFlag() ? e.keysToValue(key.constData(), &ok) : e.keyToValue(key.constData(), &ok);
        if (!ok)
            return {};
        QVariant v(raw);
        return v.convert(target) ? v : QVariant();
    }
    if (isCurrency(target)) {
        Currency c;
        if (value.typeId() == QMetaType::QString) {
            if (!Currency::TryParse(value.toString(), c))
                return {};
        } else {
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (!ok)
                return {};
            c = Currency::FromDouble(d);
        }
        return QVariant::fromValue(c);
    }
    // Reached only when the target is not Currency. Text is taken straight from the Currency,
    // other targets from its double.
    if (isCurrency(value.metaType())) {
        QVariant v(value.value<Currency>().ToDouble());
        if (target.id() == QMetaType::QString)
            return value.value<Currency>().ToString(4);
        return v.convert(target) ? v : QVariant();
    }
    // QVariant(target) is valid and holds the type's default value, for example 0 for an int, so
    // the setter does not take it for a failed conversion.
    if (!value.isValid())
        return QVariant(target); // a null value clears the property
    QVariant v = value;
    return v.convert(target) ? v : QVariant();
}

void SetPropValue(QObject *obj, const QString &name, const QVariant &value)
{
    const QMetaProperty prop = requireProperty(obj, name);
    if (!prop.isWritable())
        throw EPropertyError(Format(u"Die Eigenschaft \"%s\" kann nicht geschrieben werden."_s, { name }));
    const QVariant converted = ConvertForProperty(prop, value);
    if (!converted.isValid() || !prop.write(obj, converted))
        throw EPropertyError(Format(
            u"Der Wert \"%s\" ist für die Eigenschaft \"%s\" ungültig."_s, { value.toString(), name }));
}

bool SamePublishedValues(const QObject &a, const QObject &b)
{
    const QMetaObject *mo = a.metaObject();
    if (mo != b.metaObject())
        return false;
    // Starting behind QObject's own properties keeps objectName out of the comparison; properties
    // of the classes between are included.
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (!p.isReadable() || (p.metaType().flags() & QMetaType::PointerToQObject))
            continue;
        const QVariant va = p.read(&a);
        const QVariant vb = p.read(&b);
        if (isCurrency(p.metaType())) {
            if (va.value<Currency>() != vb.value<Currency>())
                return false;
        } else if (va != vb) {
            return false;
        }
    }
    return true;
}

TPerObjAbs *ClonePerObj(const TPerObjAbs &source)
{
    // The real class needs an invokable constructor that takes a QObject parent; otherwise created
    // is null. The clone gets no parent, so the caller owns it.
    QObject *created = source.metaObject()->newInstance(Q_ARG(QObject *, nullptr));
    auto *clone = qobject_cast<TPerObjAbs *>(created);
    if (!clone) {
        delete created;
        return nullptr;
    }
    clone->Assign(source);
    return clone;
}

QByteArray DeclaredTypeName(const QMetaProperty &prop)
{
    // Qt 6 answers typeName() with the resolved meta type, so an alias such as TDateTime
    // reads "double". moc keeps the name as written for a type it could not resolve itself:
    // the property's type word carries IsUnresolvedType and the index of the name. The
    // layout is that of meta-object revisions 9 and later (Qt 6); anything else, or an
    // index out of range, falls back to the meta type's name.
    const QMetaObject *mo = prop.enclosingMetaObject();
    if (!mo || !mo->d.data || !mo->d.stringdata)
        return prop.typeName();
    const uint *data = mo->d.data;
    constexpr int revisionField = 0;
    constexpr int propertyCountField = 6;
    constexpr int propertyDataField = 7;
    constexpr int intsPerProperty = 5;
    constexpr uint unresolvedType = 0x80000000;
    // propertyIndex counts inherited properties too, while the table of mo lists its own only:
    // index 7 with offset 5 is local 2.
    const int local = prop.propertyIndex() - mo->propertyOffset();
    if (data[revisionField] < 9 || local < 0 || local >= int(data[propertyCountField]))
        return prop.typeName();
    // Each property has five words, the second being its type: with the table at 40, local 2 reads
    // word 40 + 2 * 5 + 1 = 51.
    const uint type = data[size_t(data[propertyDataField]) + (size_t(local) * intsPerProperty) + 1];
    if (!(type & unresolvedType))
        return prop.typeName();
    const size_t index = type & ~unresolvedType;
    // The string table opens with pairs of offset and length, so name 7 is at words 14 and 15; the
    // offset counts bytes from the table's start.
    const uint offset = mo->d.stringdata[2 * index];
    const uint length = mo->d.stringdata[(2 * index) + 1];
    const QByteArray name(reinterpret_cast<const char *>(mo->d.stringdata) + offset, qsizetype(length));
    // a name that makes no identifier is not what moc wrote: trust the meta type instead
    for (const char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '<' || c == '>'
                || c == ',' || c == ' ' || c == '*' || c == '&'))
            return prop.typeName();
    return name.isEmpty() ? QByteArray(prop.typeName()) : name;
}
