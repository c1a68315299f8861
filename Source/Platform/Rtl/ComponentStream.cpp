/*
 * Encodes values as a tag byte with a payload, decodes them again, and carries the properties of a
 * QObject to and from such bytes through Qt's meta-object data. Writing, resetting and reading
 * properties all start from recordClass, which describes a class once and shares that description
 * between threads. WriteProperties leaves out zero texts, floats and currencies, so an object has
 * to be reset, by ResetOmittedProperties or TNewObjectReset, before properties are read onto it.
 * ReadPropertiesInOrder then takes the names that come in declaration order, and ReadProperty
 * handles one name that the caller has already read. Values that do not fit raise EReadError.
 */
#include "Platform/Rtl/ComponentStream.h"

#include "Platform/Rtl/Ansi.h"
#include "Platform/Rtl/Exception.h"

#include <QHash>
#include <QMetaProperty>
#include <QMutex>
#include <QObject>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

// --- extended floats -----------------------------------------------------------

void DoubleToExtended(double value, unsigned char out[10])
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    const quint16 sign = (bits >> 63) ? 0x8000 : 0;
    const int exp = static_cast<int>((bits >> 52) & 0x7FF);
    const quint64 frac = bits & 0xFFFFFFFFFFFFFull;
    // Both zeros keep these initial values, so only the sign bit tells them apart in the output.
    quint64 mantissa = 0;
    quint16 e = 0;
    if (exp == 0x7FF) { // infinity, NaN
        e = 0x7FFF;
        // The extended format stores the leading 1 explicitly in bit 63, where a double only
        // implies it; the 52 fraction bits follow directly below, hence the shift by 11.
        mantissa = 0x8000000000000000ull | (frac << 11);
    } else if (exp == 0) {
        // Extended has exponent range to spare, so a subnormal double becomes a normal number. The
        // smallest one, frac = 1, needs 52 shifts: e = 1 - 1023 - 52 + 16383 = 15309, which stands
        // for 2^-1074, and the mantissa is just the top bit.
        if (frac != 0) { // subnormal double: normalise
            int shift = 0;
            quint64 m = frac;
            while (!(m & (1ull << 52))) {
                m <<= 1;
                ++shift;
            }
            e = static_cast<quint16>(1 - 1023 - shift + 16383);
            mantissa = m << 11;
        }
    } else {
        // Exchanges the bias 1023 for 16383. 1.0 has exp 1023 and gives e = 16383 (0x3FFF), so its
        // last three bytes are 80 FF 3F.
        e = static_cast<quint16>(exp - 1023 + 16383);
        mantissa = 0x8000000000000000ull | (frac << 11);
    }
    // Shifting the bytes out, lowest first, gives the same order on every host.
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(mantissa >> (8 * i));
    const quint16 se = sign | e;
    out[8] = static_cast<unsigned char>(se & 0xFF);
    out[9] = static_cast<unsigned char>(se >> 8);
}

// Narrows 64 significant bits to 53, rounding to nearest with ties to even. Values too large for a
// double become infinity, values too small become subnormals or a zero that keeps its sign.
double ExtendedToDouble(const unsigned char in[10])
{
    quint64 mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | in[i];
    const quint16 se = static_cast<quint16>(in[8] | (in[9] << 8));
    const quint64 sign = (se & 0x8000) ? 1ull << 63 : 0;
    const int e = se & 0x7FFF;
    quint64 bits;
    if (e == 0x7FFF) {
        const quint64 frac = (mantissa << 1) >> 12; // drop the explicit bit
        // A fraction of zero means infinity; otherwise the quiet bit is set, so the result is a
        // quiet NaN.
        bits = sign | (0x7FFull << 52) | (frac ? (frac | (1ull << 51)) : 0);
    } else if (mantissa == 0) {
        bits = sign;
    } else {
        // normalise (unnormal extended values have no explicit integer bit)
        int exp = e - 16383;
        // Ends because a zero mantissa was dealt with above. Each shift is made up for in the
        // exponent, so the value stays the same.
        while (!(mantissa & 0x8000000000000000ull)) {
            mantissa <<= 1;
            --exp;
        }
        int dexp = exp + 1023;
        int shift = 11; // 64 -> 53 significant bits
        if (dexp <= 0) { // subnormal result
            // A subnormal has no implied bit and a fixed exponent, so every step below the normal
            // range costs one more bit. For 2^-1074, dexp is -51 and the shift 11 + 52 = 63, which
            // leaves m = 1, the smallest subnormal.
            shift += 1 - dexp;
            dexp = 0;
        }
        quint64 m;
        // Shifting a 64-bit value by 64 or more is undefined, so these cases are decided by hand.
        // At exactly 64 the value lies between half the smallest subnormal and the whole of it:
        // above half rounds up to 1, exactly half is a tie and goes to the even 0.
        if (shift >= 64) {
            m = 0;
            if (shift == 64 && mantissa > 0x8000000000000000ull)
                m = 1;
        } else {
            m = mantissa >> shift;
            const quint64 rest = mantissa & ((1ull << shift) - 1);
            const quint64 half = 1ull << (shift - 1);
            if (rest > half || (rest == half && (m & 1)))
                ++m; // round to nearest, ties to even
        }
        if (dexp == 0) {
            bits = sign | m; // may carry into the smallest normal: still right
        } else {
            // Rounding up 53 one-bits carries into bit 53. Halving m loses nothing then, as its
            // low bits are all zero, and the exponent takes the factor of two.
            if (m & (1ull << 53)) {
                m >>= 1;
                ++dexp;
            }
            // Has to come after the carry, which can itself push the largest exponent over the
            // limit.
            if (dexp >= 0x7FF)
                bits = sign | (0x7FFull << 52);
            else
                bits = sign | (static_cast<quint64>(dexp) << 52) | (m & 0xFFFFFFFFFFFFFull);
        }
    }
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// --- Base64 --------------------------------------------------------------------------

QString EncodeBase64Lines(const QByteArray &data)
{
    const QByteArray plain = data.toBase64();
    QString out;
    // Room for the characters and a two-character separator for every full line.
    out.reserve(plain.size() + plain.size() / 76 * 2);
    for (qsizetype i = 0; i < plain.size(); i += 76) {
        // The separator goes before each line but the first, so the text does not end in a line
        // break. 60 bytes give 80 characters: a line of 76, CR LF, and a line of 4.
        if (i > 0)
            out += QStringLiteral("\r\n");
        out += QString::fromLatin1(plain.mid(i, 76));
    }
    return out;
}

// Collects six bits per character and gives out a byte as soon as eight are there. Padding is
// skipped like any other foreign character, and leftover bits are dropped. "QQ==" brings 16 and
// 16: 12 bits with the value 1040, of which 1040 >> 4 = 65 is the one byte and four bits remain
// unused.
QByteArray DecodeBase64Lenient(const QString &text)
{
    QByteArray out;
    quint32 acc = 0;
    int bits = 0;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        int v;
        if (c >= u'A' && c <= u'Z')
            v = c - u'A';
        else if (c >= u'a' && c <= u'z')
            v = c - u'a' + 26;
        else if (c >= u'0' && c <= u'9')
            v = c - u'0' + 52;
        else if (c == u'+')
            v = 62;
        else if (c == u'/')
            v = 63;
        else
            continue;
        // Bits already used drop off the top of the unsigned accumulator. At most 12 are pending
        // at a time, so nothing still needed gets lost.
        acc = (acc << 6) | static_cast<quint32>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.append(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

// --- writer ------------------------------------------------------------------------------

namespace {

// The kind decides how a value is written, how it is read and whether it is left out at zero.
enum class TPropertyKind { Enumeration, Boolean, Integer, Float, Text, Money, Other };

TPropertyKind kindOf(const QMetaProperty &p)
{
    // Asked before the type id, so that an enumeration goes by its keys whatever id its type has.
    if (p.isEnumType())
        return TPropertyKind::Enumeration;
    switch (p.metaType().id()) {
    case QMetaType::Bool:
        return TPropertyKind::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return TPropertyKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return TPropertyKind::Float;
    case QMetaType::QString:
        return TPropertyKind::Text;
    default:
        // Currency has no built-in type id to switch on, so the meta types themselves are
        // compared.
        return p.metaType() == QMetaType::fromType<Currency>() ? TPropertyKind::Money : TPropertyKind::Other;
    }
}

struct TRecordProperty
{
    QMetaProperty Property;
    TPropertyKind Kind;
    QByteArray Name; // as WritePropName writes it
    // Used for the direct metacall in readAs and writeAs.
    int Index = -1; // the property's index in its class
};

// The value of a property whose type is exactly T, read without a QVariant between.
template <class T> T readAs(const QObject &object, const TRecordProperty &r)
{
    T value {};
    int status = -1;
    // The argument layout of QMetaProperty::read: the value's address, the place of a QVariant,
    // the status. The generated property code treats the first address as one of the property's
    // own type, so another T would corrupt memory or misread it.
    void *argv[] = { &value, nullptr, &status };
    QMetaObject::metacall(const_cast<QObject *>(&object), QMetaObject::ReadProperty, r.Index, argv);
    return value;
}

// Sets a property whose type is exactly T, without a QVariant between.
template <class T> void writeAs(QObject &object, const TRecordProperty &r, T value)
{
    int status = -1;
    int flags = 0;
    // As for reading, with the write flags added; the property code takes the new value from the
    // first address.
    void *argv[] = { &value, nullptr, &status, &flags };
    QMetaObject::metacall(&object, QMetaObject::WriteProperty, r.Index, argv);
}

// The two common types are read directly; the other widths go through a QVariant, which widens
// them to 64 bits.
qint64 readInteger(const QObject &object, const TRecordProperty &r)
{
    switch (r.Property.metaType().id()) {
    case QMetaType::Int:
        return readAs<int>(object, r);
    case QMetaType::LongLong:
        return readAs<qint64>(object, r);
    default:
        return r.Property.read(&object).toLongLong();
    }
}

double readFloat(const QObject &object, const TRecordProperty &r)
{
    // A float property must not take the direct way: it would fill only four of the eight bytes of
    // a double.
    return r.Property.metaType().id() == QMetaType::Double ? readAs<double>(object, r)
                                                           : r.Property.read(&object).toDouble();
}

// The published properties of a class as records use them, worked out once per class.
// QObject's own objectName is not a published property of ours.
struct TRecordClass
{
    /// Writable and stored, in declaration order, the base classes' first.
    std::vector<TRecordProperty> Written;
    /// Of those the texts, floats, dates and currencies: left out at their zero value.
    std::vector<TRecordProperty> OmittedAtZero;
    /// Every writable property by name, stored or not.
    QHash<QString, TRecordProperty> Writable;
};

// The returned reference stays valid for the life of the program: entries are not removed, and a
// growing hash moves only the shared pointers, not the descriptions they point to.
const TRecordClass &recordClass(const QMetaObject *mo)
{
    // Records come class by class: the last class of this thread needs neither lock nor hash.
    thread_local const QMetaObject *lastClass = nullptr;
    // Set together with lastClass at the end, so the pair always belongs to one class.
    thread_local const TRecordClass *last = nullptr;
    if (mo == lastClass)
        return *last;
    static QMutex mutex;
    static QHash<const QMetaObject *, std::shared_ptr<const TRecordClass>> classes; // classes never go
    // Guards the lookup and the building of a description. Once built it is not changed, so
    // callers use it without the lock.
    const QMutexLocker lock(&mutex);
    // The lookup inserts an empty pointer for an unknown class, which the next test then finds and
    // fills.
    std::shared_ptr<const TRecordClass> &known = classes[mo];
    if (!known) {
        auto c = std::make_shared<TRecordClass>();
        // Starting behind QObject's own properties leaves out objectName. Indexes count from the
        // base classes on, which gives the declaration order.
        for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            if (!p.isWritable())
                continue;
            TRecordProperty r { p, kindOf(p), {}, i };
            // Encodes the name once, length byte included, so that writing copies it and reading
            // compares it as plain bytes. Must be done before r is copied into the containers
            // below.
            TComponentWriter(r.Name).WritePropName(QString::fromLatin1(p.name()));
            // Comes before the test for stored, so a property that is not written can still be
            // read by its name.
            c->Writable.insert(QString::fromLatin1(p.name()), r);
            if (!p.isStored())
                continue;
            c->Written.push_back(r);
            if (r.Kind == TPropertyKind::Float || r.Kind == TPropertyKind::Text
                || r.Kind == TPropertyKind::Money)
                c->OmittedAtZero.push_back(r);
        }
        known = std::move(c);
    }
    lastClass = mo;
    last = known.get();
    return *known;
}

// The length of the text's UTF-8 form, without making it.
qsizetype utf8Length(const QString &text)
{
    qsizetype length = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            length += 1;
        } else if (u < 0x800) {
            // In numbers: "a" takes 1 byte, "ä" 2, "€" 3, and a surrogate pair 4 for its two
            // UTF-16 units, which is why the second unit is skipped below.
            length += 2;
        } else if (QChar::isHighSurrogate(u) && i + 1 < n
            && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            length += 4;
            ++i;
        } else {
            length += 3; // a lone surrogate becomes the replacement character
        }
    }
    return length;
}

// Values composed on the stack and appended in one go: a record's properties are one or a
// few appends instead of three or four each.
class TValueBytes
{
public:
    /// The most that one value with its name takes: a name (1 + 255), a tag and the largest
    /// payload composed here (1 + 255).
    static constexpr qsizetype MaxValue = 520;
    // Has to be asked before each name with its value: the appending methods do not check the
    // bounds. The largest case is 256 + 1 + 256 = 513 bytes, which MaxValue covers.
    bool HasRoomForValue() const { return FSize + MaxValue <= Capacity; }
    void Clear() { FSize = 0; }

    void Append(const char *data, qsizetype size)
    {
        std::memcpy(FBytes + FSize, data, static_cast<size_t>(size));
        FSize += size;
    }
    void Append(const QByteArray &bytes) { Append(bytes.constData(), bytes.size()); }
    void Tag(TValueType t) { FBytes[FSize++] = static_cast<char>(t); }
    template <class T> void Raw(T value) { Append(reinterpret_cast<const char *>(&value), sizeof(T)); }
    // Takes the shortest form that holds the value: 127 becomes 02 7F, 128 becomes 03 80 00, and
    // -129 becomes 03 7F FF.
    void Integer(qint64 value)
    {
        if (value >= -128 && value <= 127) {
            Tag(TValueType::vaInt8);
            Raw(static_cast<qint8>(value));
        } else if (value >= -32768 && value <= 32767) {
            Tag(TValueType::vaInt16);
            Raw(static_cast<qint16>(value));
        } else if (value >= INT32_MIN && value <= INT32_MAX) {
            Tag(TValueType::vaInt32);
            Raw(static_cast<qint32>(value));
        } else {
            Tag(TValueType::vaInt64);
            Raw(value);
        }
    }
    void Float(double value)
    {
        Tag(TValueType::vaExtended);
        unsigned char ext[10];
        DoubleToExtended(value, ext);
        Append(reinterpret_cast<const char *>(ext), 10);
    }
    /// An identifier of 7-bit characters, as enumeration keys are.
    void Ident(const char *name)
    {
        // The length has a single byte, so a longer name is cut at 255.
        const auto size = static_cast<quint8>(std::min<size_t>(qstrlen(name), 255));
        Tag(TValueType::vaIdent);
        Raw(size);
        Append(name, size);
    }
    /// A text of at most 255 characters of 7-bit ASCII as a short string; false, and nothing
    /// added, for any other text.
    bool ShortAscii(const QString &text)
    {
        const qsizetype size = text.size();
        if (size > 255)
            return false;
        // The characters go straight to their final place, behind two bytes kept free for tag and
        // length. FSize does not move until the whole text has passed, so a failure halfway leaves
        // the content as it was.
        char *out = FBytes + FSize + 2;
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c > 127)
                return false;
            out[i] = static_cast<char>(c);
        }
        // Fills the two free bytes and moves FSize past them; the characters behind are already
        // there and only need counting.
        Tag(TValueType::vaString);
        Raw(static_cast<quint8>(size));
        FSize += size;
        return true;
    }
    // Refers to the buffer without copying it, so the result must be used before the next Clear or
    // append and within the lifetime of this object.
    QByteArray Bytes() const { return QByteArray::fromRawData(FBytes, FSize); }

private:
    static constexpr qsizetype Capacity = 4096;
    char FBytes[Capacity];
    qsizetype FSize = 0;
};

} // namespace

template <class T> void TComponentWriter::Raw(T value)
{
    char buf[sizeof(T)];
    std::memcpy(buf, &value, sizeof(T)); // little-endian host
    FTarget.append(buf, sizeof(T));
}

void TComponentWriter::WriteSignature()
{
    FTarget.append("TPF0", 4);
}

void TComponentWriter::WriteListBegin()
{
    Tag(TValueType::vaList);
}

void TComponentWriter::WriteListEnd()
{
    // In a property list the next name would begin here with its length byte, so a zero byte marks
    // the end and an empty name cannot occur.
    Tag(TValueType::vaNull);
}

void TComponentWriter::WriteInteger(qint64 value)
{
    TValueBytes b;
    b.Integer(value);
    WriteRaw(b.Bytes());
}

void TComponentWriter::WriteBoolean(bool value)
{
    Tag(value ? TValueType::vaTrue : TValueType::vaFalse);
}

void TComponentWriter::WriteFloat(double value)
{
    TValueBytes b;
    b.Float(value);
    WriteRaw(b.Bytes());
}

void TComponentWriter::WriteSingle(float value)
{
    Tag(TValueType::vaSingle);
    Raw(value);
}

void TComponentWriter::WriteCurrency(Currency value)
{
    Tag(TValueType::vaCurrency);
    // The payload counts ten-thousandths, as the division in ReadFloat shows: 12.34 is stored as
    // 123400.
    Raw(static_cast<qint64>(value.Raw()));
}

void TComponentWriter::WriteDate(TDateTime value)
{
    Tag(TValueType::vaDate);
    Raw(value);
}

void TComponentWriter::WriteString(const QString &value)
{
    TValueBytes b;
    // Covers the empty text as well, written as a tag and a length of zero.
    if (b.ShortAscii(value)) {
        WriteRaw(b.Bytes());
        return;
    }
    bool ascii = true;
    for (QChar c : value)
        if (c.unicode() > 127) {
            ascii = false;
            break;
        }
    if (!ascii) {
        const QByteArray utf8 = value.toUtf8();
        Tag(TValueType::vaUTF8String);
        // The length counts encoded bytes, not characters.
        Raw(static_cast<qint32>(utf8.size()));
        FTarget.append(utf8.constData(), utf8.size());
        return;
    }
    const QByteArray bytes = value.toLatin1();
    if (bytes.size() > 255) {
        Tag(TValueType::vaLString);
        Raw(static_cast<qint32>(bytes.size()));
    } else {
        Tag(TValueType::vaString);
        Raw(static_cast<quint8>(bytes.size()));
    }
    FTarget.append(bytes.constData(), bytes.size());
}

void TComponentWriter::WriteWideString(const QString &value)
{
    Tag(TValueType::vaWString);
    // The count is in UTF-16 units, a surrogate pair being two; the reader doubles it to get the
    // bytes.
    Raw(static_cast<qint32>(value.size()));
    for (QChar c : value)
        Raw(static_cast<quint16>(c.unicode()));
}

void TComponentWriter::WriteIdent(const QString &ident)
{
    Tag(TValueType::vaIdent);
    // After the tag an identifier has the same form as a property name, and ReadIdent relies on
    // that too.
    WritePropName(ident);
}

void TComponentWriter::WritePropName(const QString &name)
{
    // Cut after the conversion, as the length byte counts encoded bytes.
    const QByteArray bytes = ToAnsi(name).left(255);
    Raw(static_cast<quint8>(bytes.size()));
    FTarget.append(bytes.constData(), bytes.size());
}

void TComponentWriter::WriteProperties(const QObject &object)
{
    // Names and values gather here and reach the target in blocks. Whatever writes to the target
    // directly must flush first, or the bytes get out of order.
    TValueBytes b;
    const auto flush = [&] {
        WriteRaw(b.Bytes());
        b.Clear();
    };
    for (const TRecordProperty &r : recordClass(object.metaObject()).Written) {
        const QMetaProperty &p = r.Property;
        if (!b.HasRoomForValue())
            flush();
        switch (r.Kind) {
        case TPropertyKind::Enumeration:
            b.Append(r.Name);
            // Stores the key, not the number, so the reader finds the value by name even if the
            // numbering differs.
            b.Ident(p.enumerator().valueToKey(p.read(&object).toInt()));
            break;
        case TPropertyKind::Boolean:
            b.Append(r.Name);
            b.Tag(readAs<bool>(object, r) ? TValueType::vaTrue : TValueType::vaFalse);
            break;
        case TPropertyKind::Integer:
            b.Append(r.Name);
            b.Integer(readInteger(object, r));
            break;
        case TPropertyKind::Float:
            // Negative zero compares equal to 0.0 and is left out as well, while NaN compares
            // unequal and is written.
            if (const double d = readFloat(object, r); d != 0.0) {
                b.Append(r.Name);
                b.Float(d);
            }
            break;
        case TPropertyKind::Text: {
            const QString s = readAs<QString>(object, r);
            if (s.isEmpty())
                break;
            b.Append(r.Name);
            if (b.ShortAscii(s))
                break;
            // The name is still in the buffer and has to reach the target before the text, which
            // the next calls append there directly.
            flush();
            // Chooses the shorter encoding, and UTF-16 on a tie. "Käse" has 5 bytes in UTF-8
            // against 8 and goes to WriteString; "äöü" has 6 against 6 and is written wide. A long
            // ASCII text always takes the first way.
            if (utf8Length(s) < 2 * s.size())
                WriteString(s);
            else
                WriteWideString(s);
            break;
        }
        case TPropertyKind::Money:
            if (const auto c = readAs<Currency>(object, r); !c.IsZero()) {
                b.Append(r.Name);
                // Money goes out as an extended value, not with the currency tag; ReadCurrency
                // takes both.
                b.Float(c.ToDouble());
            }
            break;
        case TPropertyKind::Other:
            break; // object and other properties are not part of the record
        }
    }
    flush();
}

namespace {

// Sets the property to the zero value a record that leaves it out stands for.
void resetToZero(QObject &object, const TRecordProperty &r)
{
    const int type = r.Property.metaType().id();
    // Types that match exactly are set directly. What is left, such as a float property, gets the
    // default value of its own type through a QVariant.
    if (r.Kind == TPropertyKind::Text && type == QMetaType::QString)
        writeAs(object, r, QString());
    else if (r.Kind == TPropertyKind::Float && type == QMetaType::Double)
        writeAs(object, r, 0.0);
    else if (r.Kind == TPropertyKind::Money)
        writeAs(object, r, Currency());
    else
        r.Property.write(&object, QVariant(r.Property.metaType()));
}

} // namespace

void ResetOmittedProperties(QObject &object)
{
    for (const TRecordProperty &r : recordClass(object.metaObject()).OmittedAtZero)
        resetToZero(object, r);
}

namespace {

// Stricter than the writer's test, because it asks whether resetToZero would change anything: an
// empty but non-null text and a negative zero count as not zero.
bool isZero(const QObject &object, const TRecordProperty &r)
{
    const int type = r.Property.metaType().id();
    if (r.Kind == TPropertyKind::Text && type == QMetaType::QString)
        return readAs<QString>(object, r).isNull();
    if (r.Kind == TPropertyKind::Float && type == QMetaType::Double) {
        const double d = readAs<double>(object, r);
        return d == 0.0 && !std::signbit(d);
    }
    if (r.Kind == TPropertyKind::Money)
        return readAs<Currency>(object, r) == Currency();
    // A type not tested above counts as not zero, so it is reset every time, at worst without
    // need.
    return false;
}

} // namespace

void TNewObjectReset::Apply(QObject &object)
{
    const std::vector<TRecordProperty> &omitted = recordClass(object.metaObject()).OmittedAtZero;
    // Only one class is remembered. Each change of class examines the object at hand again, so
    // objects should come grouped by class.
    if (object.metaObject() != FClass) {
        FClass = object.metaObject();
        FNonZero.clear();
        for (std::size_t i = 0; i < omitted.size(); ++i)
            if (!isZero(object, omitted[i]))
                FNonZero.push_back(i);
    }
    // Also runs for the object just examined. The positions stay valid because a class's
    // description does not change.
    for (std::size_t i : FNonZero)
        resetToZero(object, omitted[i]);
}

// --- reader ------------------------------------------------------------------------------

void TComponentReader::Invalid() const
{
    // Declared noreturn, which is why the default branches of the reading methods can end without
    // a return value.
    throw EReadError(QStringLiteral("Ungültiger Eigenschaftswert"));
}

namespace {

// The next count bytes of source at pos, without a copy; pos moves past them.
QByteArrayView takeView(const QByteArray &source, qsizetype &pos, qsizetype count)
{
    // Subtracting avoids the overflow that pos + count could have. Negative counts can come from
    // the signed 32-bit lengths in the stream. On an error pos stays where it was.
    if (count < 0 || count > source.size() - pos)
        throw EReadError(QStringLiteral("Lesefehler im Stream"));
    // The view points into source and is valid only as long as that holds its bytes.
    const QByteArrayView r(source.constData() + pos, count);
    pos += count;
    return r;
}

// The Windows-1252 text of bytes; 7-bit texts, the most, without the table.
QString fromAnsi(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return FromAnsi(bytes.toByteArray());
    return QString::fromLatin1(bytes);
}

} // namespace

QByteArray TComponentReader::Take(qsizetype count)
{
    return takeView(FSource, FPos, count).toByteArray();
}

template <class T> T TComponentReader::Raw()
{
    const QByteArrayView b = takeView(FSource, FPos, sizeof(T));
    T v;
    // Copied and not cast, as a payload can start at any address, aligned or not.
    std::memcpy(&v, b.data(), sizeof(T));
    return v;
}

void TComponentReader::ReadSignature()
{
    if (FPos + 4 > FSource.size() || FSource.mid(FPos, 4) != "TPF0")
        throw EReadError(QStringLiteral("Ungültiges Stream-Format"));
    FPos += 4;
}

// Looks at the tag without consuming it. Raises at the end of the data, so a loop on EndOfList
// stops with an error when the end mark is missing.
TValueType TComponentReader::NextValue() const
{
    if (FPos >= FSource.size())
        throw EReadError(QStringLiteral("Lesefehler im Stream"));
    return static_cast<TValueType>(static_cast<quint8>(FSource.at(FPos)));
}

TValueType TComponentReader::ReadTag()
{
    const TValueType t = NextValue();
    ++FPos;
    return t;
}

void TComponentReader::ReadListBegin()
{
    if (ReadTag() != TValueType::vaList)
        Invalid();
}

void TComponentReader::ReadListEnd()
{
    if (ReadTag() != TValueType::vaNull)
        Invalid();
}

qint64 TComponentReader::ReadInteger()
{
    switch (ReadTag()) {
    case TValueType::vaInt8:
        return Raw<qint8>();
    case TValueType::vaInt16:
        return Raw<qint16>();
    case TValueType::vaInt32:
        return Raw<qint32>();
    case TValueType::vaInt64:
        return Raw<qint64>();
    default:
        Invalid();
    }
}

bool TComponentReader::ReadBoolean()
{
    switch (ReadTag()) {
    case TValueType::vaTrue:
        return true;
    case TValueType::vaFalse:
        return false;
    default:
        Invalid();
    }
}

// Accepts every numeric tag, so a number written as an integer or currency can still be read as a
// float.
double TComponentReader::ReadFloat()
{
    switch (ReadTag()) {
    case TValueType::vaExtended: {
        const QByteArrayView b = takeView(FSource, FPos, 10);
        return ExtendedToDouble(reinterpret_cast<const unsigned char *>(b.data()));
    }
    case TValueType::vaDate:
        return Raw<double>();
    case TValueType::vaSingle:
        return Raw<float>();
    case TValueType::vaCurrency:
        // The raw count 123400 becomes 12.34.
        return static_cast<double>(Raw<qint64>()) / 10000.0;
    case TValueType::vaInt8:
        return Raw<qint8>();
    case TValueType::vaInt16:
        return Raw<qint16>();
    case TValueType::vaInt32:
        return Raw<qint32>();
    case TValueType::vaInt64:
        return static_cast<double>(Raw<qint64>());
    default:
        Invalid();
    }
}

float TComponentReader::ReadSingle()
{
    // Peeks first, so that ReadInteger finds the tag still in place. Anything but a single or an
    // integer, an extended value included, is rejected there.
    if (NextValue() == TValueType::vaSingle) {
        ++FPos;
        return Raw<float>();
    }
    return static_cast<float>(ReadInteger());
}

Currency TComponentReader::ReadCurrency()
{
    // A value with the currency tag is taken over as an integer, without the detour through a
    // double; the other numeric tags are converted by ReadFloat.
    if (NextValue() == TValueType::vaCurrency) {
        ++FPos;
        return Currency::FromRaw(Raw<qint64>());
    }
    return Currency::FromDouble(ReadFloat());
}

TDateTime TComponentReader::ReadDate()
{
    if (NextValue() == TValueType::vaDate) {
        ++FPos;
        return Raw<double>();
    }
    return ReadFloat();
}

QString TComponentReader::ReadString()
{
    switch (ReadTag()) {
    case TValueType::vaString:
        // FPos is passed by reference, so reading the length moves it before takeView uses it,
        // whatever the order of the arguments.
        return fromAnsi(takeView(FSource, FPos, Raw<quint8>()));
    case TValueType::vaLString:
        return fromAnsi(takeView(FSource, FPos, Raw<qint32>()));
    case TValueType::vaUTF8String:
        return QString::fromUtf8(takeView(FSource, FPos, Raw<qint32>()));
    case TValueType::vaWString: {
        const qint32 n = Raw<qint32>();
        if (n < 0)
            Invalid();
        // Widened before doubling, as n * 2 could overflow 32 bits. The bytes are checked before
        // the string is allocated, so a count beyond the data costs no memory.
        const QByteArrayView b = takeView(FSource, FPos, static_cast<qsizetype>(n) * 2);
        QString s(n, Qt::Uninitialized);
        for (qint32 i = 0; i < n; ++i)
            s[i] = QChar(static_cast<char16_t>(static_cast<quint8>(b[qsizetype(2) * i])
                | (static_cast<quint8>(b[qsizetype(2) * i + 1]) << 8)));
        return s;
    }
    default:
        Invalid();
    }
}

// The constants are tags without a payload, so their names are supplied here; this also lets an
// enumeration have a key such as True.
QString TComponentReader::ReadIdent()
{
    switch (ReadTag()) {
    case TValueType::vaIdent:
        return ReadPropName();
    case TValueType::vaFalse:
        return QStringLiteral("False");
    case TValueType::vaTrue:
        return QStringLiteral("True");
    case TValueType::vaNil:
        return QStringLiteral("nil");
    case TValueType::vaNull:
        return QStringLiteral("Null");
    default:
        Invalid();
    }
}

QString TComponentReader::ReadPropName()
{
    return fromAnsi(takeView(FSource, FPos, Raw<quint8>()));
}

void TComponentReader::SkipValue()
{
    switch (NextValue()) {
    case TValueType::vaList:
        ++FPos;
        // The elements must be tagged values; nested lists are handled by the recursion. A null
        // tag ends the list here, though it counts as a value of its own elsewhere.
        while (!EndOfList())
            SkipValue();
        ++FPos;
        break;
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32:
    case TValueType::vaInt64:
        ReadInteger();
        break;
    case TValueType::vaExtended:
    case TValueType::vaDate:
    case TValueType::vaSingle:
        // The tag tells ReadFloat how many bytes to pass: 10, 8 or 4.
        ReadFloat();
        break;
    case TValueType::vaCurrency:
        ReadCurrency();
        break;
    case TValueType::vaString:
    case TValueType::vaLString:
    case TValueType::vaUTF8String:
    case TValueType::vaWString:
        ReadString();
        break;
    case TValueType::vaIdent:
    case TValueType::vaFalse:
    case TValueType::vaTrue:
    case TValueType::vaNil:
    case TValueType::vaNull:
        ReadIdent();
        break;
    default:
        Invalid();
    }
}

// A template because the header cannot name TRecordProperty, which is local to this source. The
// name must already be consumed, so that the value's tag comes next.
template <class TProperty> void TComponentReader::readPropertyValue(QObject &object, const TProperty &r)
{
    const QMetaProperty &p = r.Property;
    // The usual types are set directly; the rest, and integers out of an int's range, take
    // the conversion of a QVariant.
    const int type = p.metaType().id();
    switch (r.Kind) {
    case TPropertyKind::Boolean:
        if (type == QMetaType::Bool) {
            writeAs(object, r, ReadBoolean());
            return;
        }
        break;
    case TPropertyKind::Integer:
        // An 8, 16 or 32-bit value always fits an int. The tag is only peeked at, so a 64-bit
        // value is still unread for the conversion below.
        if (type == QMetaType::Int && NextValue() != TValueType::vaInt64) {
            writeAs(object, r, static_cast<int>(ReadInteger()));
            return;
        }
        if (type == QMetaType::LongLong) {
            writeAs(object, r, ReadInteger());
            return;
        }
        break;
    case TPropertyKind::Float:
        if (type == QMetaType::Double) {
            writeAs(object, r, ReadFloat());
            return;
        }
        break;
    case TPropertyKind::Text:
        if (type == QMetaType::QString) {
            writeAs(object, r, ReadString());
            return;
        }
        break;
    case TPropertyKind::Money:
        writeAs(object, r, ReadCurrency());
        return;
    default:
        break;
    }
    // Reached only with the value still unread, since the branches above return as soon as they
    // have read it.
    QVariant value;
    switch (r.Kind) {
    case TPropertyKind::Enumeration: {
        bool ok = false;
        // A key that the enumeration does not have is an error, not a default value.
        value = p.enumerator().keyToValue(ReadIdent().toLatin1().constData(), &ok);
        if (!ok)
            Invalid();
        break;
    }
    case TPropertyKind::Boolean:
        value = ReadBoolean();
        break;
    case TPropertyKind::Integer:
        value = ReadInteger();
        break;
    case TPropertyKind::Float:
        value = ReadFloat();
        break;
    case TPropertyKind::Text:
        value = ReadString();
        break;
    case TPropertyKind::Money:
        value = QVariant::fromValue(ReadCurrency());
        break;
    case TPropertyKind::Other:
        Invalid();
    }
    // An enumeration's value is an int at this point, and QMetaProperty::write turns it into the
    // enumeration itself.
    if (r.Kind != TPropertyKind::Enumeration && !value.convert(p.metaType()))
        Invalid();
    if (!p.write(&object, value))
        Invalid();
}

bool TComponentReader::ReadProperty(QObject &object, const QString &name)
{
    const QHash<QString, TRecordProperty> &writable = recordClass(object.metaObject()).Writable;
    const auto found = writable.constFind(name);
    // On false the value is still next in the stream, and the caller has to pass it, for example
    // with SkipValue, before reading on.
    if (found == writable.cend())
        return false;
    readPropertyValue(object, *found);
    return true;
}

void TComponentReader::ReadPropertiesInOrder(QObject &object)
{
    const std::vector<TRecordProperty> &written = recordClass(object.metaObject()).Written;
    std::size_t next = 0;
    // Stops before the end mark of the list, also after the last property, so the caller still has
    // to read it.
    while (next < written.size() && !EndOfList()) {
        // the name as WritePropName wrote it: its length byte and its characters
        if (FPos >= FSource.size())
            return;
        // Counts the length byte too: the name "Id" is stored as 02 49 64 and has length 3.
        const qsizetype length = 1 + static_cast<quint8>(FSource.at(FPos));
        if (length > FSource.size() - FPos)
            return;
        const QByteArrayView name(FSource.constData() + FPos, length);
        // Properties the writer left out are passed over. With A, B and C declared and B empty,
        // the stream has A and C: after A next is 1, the search stops at 2, and next becomes 3.
        std::size_t k = next;
        while (k < written.size() && QByteArrayView(written[k].Name) != name)
            ++k;
        // FPos still stands before the name here, so the caller can go on with ReadPropName and
        // ReadProperty.
        if (k == written.size())
            return;
        FPos += length;
        readPropertyValue(object, written[k]);
        // Only moves forward, so a name that comes late or twice is not found and ends the loop.
        next = k + 1;
    }
}
