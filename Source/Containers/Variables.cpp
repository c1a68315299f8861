/*
 * Creates, copies, frees, prints and streams tagged value records whose payload is either held in
 * the record or allocated on the heap. The allocation differs by kind, so creation, CopyVarRec,
 * ReadValue and FreeVarRec must agree on it: raw blocks come from AllocMemBlock, strings, variants
 * and interface references from new. TVarValue wraps a record with an ownership flag.
 * TVariableStream writes a tag before each item and checks it on reading; objects take one of
 * three routes chosen by StreamKindOf, two of them through ComponentWriter and ComponentReader.
 * Copying an object is a write to memory followed by a read.
 */
#include "Containers/Variables.h"

#include "Platform/Rtl/Ansi.h"

#include <QBuffer>
#include <QHash>
#include <QIODevice>
#include <QMetaProperty>
#include <QMutex>
#include <QScopeGuard>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

// --- memory blocks ----------------------------------------------------------------

namespace {
// 16 bytes keep the block itself aligned for an extended float.
constexpr std::size_t BlockHeader = 16;
} // namespace

// Returns zeroed memory with its requested size stored in a header in front of it. A request for 8
// bytes allocates 24 and returns the address 16 bytes in. Size 0 still yields a distinct non-null
// block, whose recorded size is 0.
void *AllocMemBlock(std::size_t size)
{
    // The zero fill is relied on: ReadValue gets the terminator of a PChar from it, and short
    // strings get a defined tail.
    auto *raw = static_cast<unsigned char *>(std::calloc(1, BlockHeader + (size ? size : 1)));
    if (!raw)
        throw std::bad_alloc();
    *reinterpret_cast<std::size_t *>(raw) = size;
    return raw + BlockHeader;
}

// Steps back over the header to the address calloc returned, so the pointer must be the start of a
// block from AllocMemBlock. Null is accepted.
void FreeMemBlock(void *block)
{
    if (block)
        std::free(static_cast<unsigned char *>(block) - BlockHeader);
}

// Reads the size out of the header. Null and a zero-length block both give 0, so the result alone
// does not tell them apart.
std::size_t MemBlockSize(const void *block)
{
    return block
        ? *reinterpret_cast<const std::size_t *>(static_cast<const unsigned char *>(block) - BlockHeader)
        : 0;
}

// --- extended floats --------------------------------------------------------------

void ExtendedToBytes(long double value, unsigned char bytes[10])
{
#if LDBL_MANT_DIG == 64 && defined(__x86_64__) || LDBL_MANT_DIG == 64 && defined(__i386__)
    // An x87 long double occupies more than 10 bytes in memory; only the first 10 carry the value,
    // the rest is padding.
    std::memcpy(bytes, &value, 10);
#else
    // Platforms without the x87 format: build the 80-bit pattern from sign, exponent
    // and a 64-bit mantissa with its explicit integer bit.
    std::memset(bytes, 0, 10);
    // signbit is used rather than a comparison with 0 so that negative zero keeps its sign.
    uint16_t signExp = std::signbit(value) ? 0x8000 : 0;
    uint64_t mantissa = 0;
    const long double a = std::fabs(value);
    if (std::isnan(a)) {
        signExp |= 0x7FFF;
        // A quiet NaN: the integer bit and the highest fraction bit are set. The payload of the
        // original NaN is not kept.
        mantissa = 0xC000000000000000ULL;
    } else if (std::isinf(a)) {
        signExp |= 0x7FFF;
        // Infinity has the same exponent as NaN but only the integer bit in the mantissa, which is
        // how ExtendedFromBytes tells the two apart.
        mantissa = 0x8000000000000000ULL;
    } else if (a != 0) {
        int exp = 0;
        const long double m = std::frexp(a, &exp); // a = m * 2^exp, m in [0.5, 1)
        // Scaling by 2^64 moves the leading 1 into bit 63. For 1.0, frexp gives m = 0.5 and exp =
        // 1, so the mantissa is 2^63 and the exponent field below 1 - 1 + 16383 = 16383.
        mantissa = static_cast<uint64_t>(std::ldexp(m, 64));
        signExp |= static_cast<uint16_t>(exp - 1 + 16383);
    }
    // Mantissa first, then sign and exponent: the order the x87 format has in little-endian
    // memory, so both branches produce the same layout there.
    std::memcpy(bytes, &mantissa, 8);
    std::memcpy(bytes + 8, &signExp, 2);
#endif
}

long double ExtendedFromBytes(const unsigned char bytes[10])
{
#if LDBL_MANT_DIG == 64 && defined(__x86_64__) || LDBL_MANT_DIG == 64 && defined(__i386__)
    // Cleared first because the copy fills only 10 bytes and would leave the padding undefined.
    long double value = 0;
    std::memcpy(&value, bytes, 10);
    return value;
#else
    uint64_t mantissa;
    uint16_t signExp;
    std::memcpy(&mantissa, bytes, 8);
    std::memcpy(&signExp, bytes + 8, 2);
    const bool negative = signExp & 0x8000;
    const int exp = signExp & 0x7FFF;
    long double value;
    // The shift drops the integer bit, so any remaining bit means NaN. In the finite case the
    // mantissa counts as an integer, hence the extra -63: mantissa 2^63 with exponent field 16383
    // gives 2^63 × 2^-63 = 1.0.
    if (exp == 0x7FFF)
        value = (mantissa << 1) ? NAN : INFINITY;
    else if (exp == 0 && mantissa == 0)
        value = 0;
    else
        value = std::ldexp(static_cast<long double>(mantissa), exp - 16383 - 63);
    // The sign is applied last, so negative zero and negative infinity come back as well.
    return negative ? -value : value;
#endif
}

// --- class registry and run-local class identities -----------------------------

namespace {

// Two separate tables under one lock. ByName finds classes by the name in a stream; ById numbers
// classes as they are first written. Entries of ById are only appended, so an identity keeps its
// meaning until the program ends.
struct ClassTables
{
    QMutex Lock;
    QHash<QString, const QMetaObject *> ByName;
    std::vector<const QMetaObject *> ById; // identity = index + 1; 0 is no class
};

// A function-local static is built on first use, so classes can be registered from static
// initialisers in any order.
ClassTables &Classes()
{
    static ClassTables tables;
    return tables;
}

// Returns the class's existing number or assigns the next one. The first class asked for gets 1,
// the second 2, and asking for the first again gives 1. The numbers depend on the order of use and
// therefore differ between runs. The search is linear.
uint32_t ClassIdentity(const QMetaObject *cls)
{
    if (!cls)
        return 0;
    auto &t = Classes();
    QMutexLocker lock(&t.Lock);
    for (std::size_t i = 0; i < t.ById.size(); ++i)
        if (t.ById[i] == cls)
            return static_cast<uint32_t>(i + 1);
    t.ById.push_back(cls);
    return static_cast<uint32_t>(t.ById.size());
}

// The reverse of ClassIdentity. 0 and numbers not yet assigned give null; ReadClass has to tell
// these two cases apart itself.
const QMetaObject *ClassOfIdentity(uint32_t id)
{
    auto &t = Classes();
    QMutexLocker lock(&t.Lock);
    return id > 0 && id <= t.ById.size() ? t.ById[id - 1] : nullptr;
}

// Also used when a class is known but newInstance yields no object. As it does not return, callers
// go on with the pointer without a further check.
[[noreturn]] void ClassNotFound(const QString &name)
{
    throw Exception(u"Klasse %1 nicht gefunden"_s.arg(name));
}

[[noreturn]] void StreamReadError()
{
    throw EReadError(u"Stream-Lesefehler"_s);
}

} // namespace

// The key is the class name exactly as the meta object reports it. A second registration under the
// same name replaces the first. cls must not be null.
void RegisterStreamableClass(const QMetaObject *cls)
{
    auto &t = Classes();
    QMutexLocker lock(&t.Lock);
    t.ByName.insert(QString::fromLatin1(cls->className()), cls);
}

const QMetaObject *FindStreamableClass(const QString &className)
{
    {
        // The lock is confined to this block, so it is released before Qt's own registry is asked.
        auto &t = Classes();
        QMutexLocker lock(&t.Lock);
        if (const auto *cls = t.ByName.value(className))
            return cls;
    }
    // Classes registered with Qt's own registry (qRegisterMetaType<T*>) count as well.
    const QMetaType type = QMetaType::fromName((className + u'*').toLatin1());
    // For a pointer to a QObject class this is the meta object of the class pointed to; a
    // registered pointer to some other type gives null.
    return type.isValid() ? type.metaObject() : nullptr;
}

// --- value functions --------------------------------------------------------------

namespace {

// Counts UTF-16 code units up to the terminating zero, not characters. The text must not be null;
// WritePWideChar tests for that before calling.
std::size_t WideLength(const char16_t *text)
{
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

// Copies into a new block that FreeMemBlock must release. With size 0 the source is not touched
// and may be null, and the result is an empty block rather than null.
void *CopyBlock(const void *source, std::size_t size)
{
    void *block = AllocMemBlock(size);
    if (size)
        std::memcpy(block, source, size);
    return block;
}

// Copies an object by writing it to memory and reading it back. The clone therefore holds only
// what the object's stream route carries, and any error of writing or reading, such as a class
// that cannot be instantiated, is thrown from here. source.VObject must not be null.
QObject *CloneObject(const TVarRec &source)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TVariableStream stream(&buffer);
    stream.WriteValue(source);
    // Writing and reading share one position, so it has to go back to the start in between.
    buffer.seek(0);
    TVarRec clone;
    stream.ReadValue(clone);
    return clone.VObject;
}

// Delphi's general float format: 15 significant digits, exponent as "E-7"/"E20",
// with the German decimal comma of the program.
QString FloatText(long double value)
{
    // Qt writes the exponent as "e-07" or "e+20"; the steps below turn that into the form wanted.
    // 1e-7 arrives as "1e-07", is split into "1" and "-07", and leaves as "1E-7".
    QString text = QString::number(static_cast<double>(value), 'g', 15);
    const qsizetype e = text.indexOf(u'e');
    if (e >= 0) {
        QString mantissa = text.left(e);
        QString exponent = text.mid(e + 1);
        const bool negative = exponent.startsWith(u'-');
        exponent.remove(0, exponent.startsWith(u'-') || exponent.startsWith(u'+') ? 1 : 0);
        // Stops at the last digit so that the exponent never becomes empty.
        while (exponent.size() > 1 && exponent.startsWith(u'0'))
            exponent.remove(0, 1);
        text = mantissa + u'E' + (negative ? u"-"_s : QString()) + exponent;
    }
    // Comes last and covers both forms, so 0.5 gives "0,5" and 1.5e20 gives "1,5E20".
    return text.replace(u'.', u',');
}

// Works on the raw integer, which counts ten-thousandths, so no rounding occurs. Raw -12500 has
// magnitude 12500, splits into 1 and 2500, loses the trailing zeros and gives "-1,25". Whole
// amounts get no comma.
QString CurrencyText(Currency value)
{
    const int64_t raw = value.Raw();
    // Negating as unsigned is defined for the smallest int64 too, whose magnitude does not fit
    // into a signed value.
    const uint64_t magnitude = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    QString text = QString::number(magnitude / 10000);
    // The padding to four digits keeps leading zeros: raw 10050 leaves 50, written as "0050" and
    // cut to "005", which gives "1,005".
    QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += u',' + fraction;
    return raw < 0 ? u'-' + text : text;
}

} // namespace

// Makes an independent copy that the caller must release with FreeVarRec. What dest held before is
// overwritten without being freed, so it must not own anything. The copy is built in a local
// record, which leaves dest unchanged when an allocation or the cloning of an object throws.
void CopyVarRec(const TVarRec &source, TVarRec &dest)
{
    TVarRec d;
    d.VType = source.VType;
    switch (source.VType) {
    case vtExtended:
        d.VExtended = static_cast<long double *>(AllocMemBlock(sizeof(long double)));
        *d.VExtended = *source.VExtended;
        break;
    case vtString:
        // A short string block is always 256 bytes, the length byte and room for 255 characters,
        // however short the text is.
        d.VString = static_cast<unsigned char *>(CopyBlock(source.VString, 256));
        break;
    case vtPointer:
        // The length is taken from the block's header, so a vtPointer payload must come from
        // AllocMemBlock. A null pointer is copied as an empty block.
        d.VPointer = CopyBlock(source.VPointer, MemBlockSize(source.VPointer));
        break;
    case vtPChar:
        d.VPChar = static_cast<char *>(CopyBlock(source.VPChar, std::strlen(source.VPChar) + 1));
        break;
    case vtPWideChar:
        // The length is counted in code units, so the terminator is added before the conversion to
        // bytes: "ab" takes (2 + 1) × 2 = 6 bytes.
        d.VPWideChar = static_cast<char16_t *>(
            CopyBlock(source.VPWideChar, (WideLength(source.VPWideChar) + 1) * sizeof(char16_t)));
        break;
    case vtCurrency:
        d.VCurrency = static_cast<Currency *>(CopyBlock(source.VCurrency, sizeof(Currency)));
        break;
    case vtInt64:
        d.VInt64 = static_cast<int64_t *>(CopyBlock(source.VInt64, sizeof(int64_t)));
        break;
    case vtVariant:
        d.VVariant = new QVariant(*source.VVariant);
        break;
    case vtAnsiString:
        d.VAnsiString = new QByteArray(*source.VAnsiString);
        break;
    case vtWideString:
        d.VWideString = new QString(*source.VWideString);
        break;
    case vtInterface:
        d.VInterface = new TInterfaceRef(*source.VInterface);
        break;
    case vtObject:
        // Objects are cloned through the stream, not shared; this is what lets FreeVarRec delete
        // the object of each copy.
        d.VObject = source.VObject ? CloneObject(source) : nullptr;
        break;
    default:
        // The remaining kinds hold their value, or a pointer they do not own such as a class, in
        // the record itself. Copying the payload as a whole suffices.
        d.VPayload = source.VPayload;
        break;
    }
    dest = d;
}

// Releases the payload in the way its kind was allocated. A new kind with a heap payload needs a
// case here and in CopyVarRec. It must be called only for records that own their payload, since
// vtObject deletes the object.
void FreeVarRec(TVarRec &v)
{
    switch (v.VType) {
    case vtExtended:
    case vtString:
    case vtPointer:
    case vtPChar:
    case vtPWideChar:
    case vtCurrency:
    case vtInt64:
        // The pointers of these kinds share their storage with VPointer, and all of them come from
        // AllocMemBlock, so one call serves them all.
        FreeMemBlock(v.VPointer);
        break;
    case vtObject:
        delete v.VObject;
        break;
    case vtAnsiString:
        delete v.VAnsiString;
        break;
    case vtVariant:
        delete v.VVariant;
        break;
    case vtWideString:
        delete v.VWideString;
        break;
    case vtInterface:
        delete v.VInterface;
        break;
    default:
        break;
    }
    // Drops the pointer just freed, so that the record cannot be used to reach it.
    v = TVarRec();
}

// Gives a text for display or comparison, not one to be read back: objects and classes yield only
// their class name, and kinds without a case, vtInterface among them, yield "VOID". Kinds with a
// heap payload need a non-null pointer, except vtObject and vtPointer.
QString VarRecToString(const TVarRec &v)
{
    switch (v.VType) {
    case vtInteger:
        return QString::number(v.VInteger);
    case vtBoolean:
        return v.VBoolean ? u"true"_s : u"false"_s;
    case vtChar:
        return FromAnsi(QByteArray(1, v.VChar));
    case vtExtended:
        return FloatText(*v.VExtended);
    case vtString:
        // Byte 0 of a short string is its length; the characters start at byte 1 and have no
        // terminator to rely on.
        return FromAnsi(QByteArray(reinterpret_cast<const char *>(v.VString + 1), v.VString[0]));
    case vtPChar:
        return FromAnsi(QByteArray(v.VPChar));
    case vtAnsiString:
        return FromAnsi(*v.VAnsiString);
    case vtPointer: {
        QString text;
        const auto *bytes = static_cast<const unsigned char *>(v.VPointer);
        // Two upper-case hex digits and a space for each byte, the last one included: the bytes 10
        // and 255 give "0A FF ".
        for (std::size_t i = 0, n = MemBlockSize(v.VPointer); i < n; ++i)
            text += QStringLiteral("%1 ").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
        return text;
    }
    case vtObject:
        return v.VObject ? QString::fromLatin1(v.VObject->metaObject()->className()) : QString();
    case vtClass:
        return v.VClass ? QString::fromLatin1(v.VClass->className()) : QString();
    case vtWideChar:
        return FromAnsi(QByteArray(1, static_cast<char>(v.VWideChar & 0xFF)));
    // Wide texts as ANSI text: characters outside Windows-1252 become '?'.
    case vtPWideChar:
        return FromAnsi(ToAnsi(QString::fromUtf16(v.VPWideChar)));
    case vtWideString:
        return FromAnsi(ToAnsi(*v.VWideString));
    case vtCurrency:
        return CurrencyText(*v.VCurrency);
    case vtVariant:
        return v.VVariant->toString();
    case vtInt64:
        return QString::number(*v.VInt64);
    default:
        return u"VOID"_s;
    }
}

// Nothing is converted: a vtInt64, vtBoolean or text that holds a number gives 0 as well, so the
// result 0 does not prove that the record held an integer.
int32_t VarRecAsInteger(const TVarRec &v)
{
    return v.VType == vtInteger ? v.VInteger : 0;
}

// Takes vtExtended only; an integer or currency record gives 0 rather than its value.
long double VarRecAsExtended(const TVarRec &v)
{
    return v.VType == vtExtended ? *v.VExtended : 0;
}

// Takes vtCurrency only; other kinds give a default Currency.
Currency VarRecAsCurrency(const TVarRec &v)
{
    return v.VType == vtCurrency ? *v.VCurrency : Currency();
}

// --- TVarValue --------------------------------------------------------------------

TVarValue::TVarValue(const TVarValue &other)
    : FOwned(other.FOwned)
{
    // An owned payload is copied in depth, so both values can free their own. A borrowed one is
    // shared, and the new value is borrowed too.
    if (FOwned)
        CopyVarRec(other.FRec, FRec);
    else
        FRec = other.FRec;
}

TVarValue::TVarValue(TVarValue &&other) noexcept
    : FRec(other.FRec)
    , FOwned(other.FOwned)
{
    // The source must forget the payload, or both destructors would free it.
    other.FRec = TVarRec();
    other.FOwned = false;
}

// The parameter is already a copy or a moved value, so anything that can throw has happened before
// the body runs. The swap hands it the old payload, which its destructor frees. Assigning a value
// to itself works for the same reason.
TVarValue &TVarValue::operator=(TVarValue other) noexcept
{
    std::swap(FRec, other.FRec);
    std::swap(FOwned, other.FOwned);
    return *this;
}

// A borrowed payload is left alone; its real owner releases it.
TVarValue::~TVarValue()
{
    if (FOwned)
        FreeVarRec(FRec);
}

// Takes over the payload of v. The caller must not free it afterwards, nor adopt the same record
// twice.
TVarValue TVarValue::Adopt(const TVarRec &v)
{
    TVarValue value;
    value.FRec = v;
    value.FOwned = true;
    return value;
}

// Wraps v without taking over its payload, which must outlive this value and its copies.
TVarValue TVarValue::Borrow(const TVarRec &v)
{
    TVarValue value;
    value.FRec = v;
    return value;
}

// Hands the record out and leaves this value empty. If the payload was owned, the caller now has
// to call FreeVarRec; the record itself does not show whether it was.
TVarRec TVarValue::Release()
{
    TVarRec v = FRec;
    FRec = TVarRec();
    FOwned = false;
    return v;
}

namespace {

// Clears the whole payload before a member is set. A small member such as VBoolean fills only part
// of it, while CopyVarRec copies all of it.
TVarRec Rec(TVarKind kind)
{
    TVarRec v;
    v.VPayload = 0;
    v.VType = kind;
    return v;
}

// For kinds whose payload is a single value on the heap. The value is copied byte by byte, so T
// must be a type for which that is a valid copy.
template <typename T> TVarValue OwnedBlock(TVarKind kind, const T &value)
{
    TVarRec v = Rec(kind);
    v.VPointer = AllocMemBlock(sizeof(T));
    std::memcpy(v.VPointer, &value, sizeof(T));
    return TVarValue::Adopt(v);
}

} // namespace

TVarValue VarRecOf(int32_t value)
{
    TVarRec v = Rec(vtInteger);
    v.VInteger = value;
    // Adopting is harmless for kinds without a heap payload, since FreeVarRec has nothing to
    // release for them.
    return TVarValue::Adopt(v);
}

TVarValue VarRecOf(bool value)
{
    TVarRec v = Rec(vtBoolean);
    v.VBoolean = value ? 1 : 0;
    return TVarValue::Adopt(v);
}

TVarValue VarRecOfChar(char ansiChar)
{
    TVarRec v = Rec(vtChar);
    v.VChar = ansiChar;
    return TVarValue::Adopt(v);
}

TVarValue VarRecOfWideChar(char16_t value)
{
    TVarRec v = Rec(vtWideChar);
    v.VWideChar = value;
    return TVarValue::Adopt(v);
}

TVarValue VarRecOf(long double value)
{
    return OwnedBlock(vtExtended, value);
}

TVarValue VarRecOf(double value)
{
    // There is no record kind of its own for double; it is stored as vtExtended, as
    // VarRecAsExtended expects.
    return VarRecOf(static_cast<long double>(value));
}

TVarValue VarRecOf(const QString &text)
{
    TVarRec v = Rec(vtAnsiString);
    // Stored in the ANSI character set, so characters it lacks are lost here. VarRecOfWide keeps
    // the full text.
    v.VAnsiString = new QByteArray(ToAnsi(text));
    return TVarValue::Adopt(v);
}

// The bytes are taken as ANSI text already and are not converted, unlike those of the QString
// version.
TVarValue VarRecOf(const char *ansiText)
{
    TVarRec v = Rec(vtAnsiString);
    v.VAnsiString = new QByteArray(ansiText);
    return TVarValue::Adopt(v);
}

TVarValue VarRecOfShortString(const QString &text)
{
    // The length has to fit into one byte, so a text of 300 characters keeps its first 255.
    const QByteArray bytes = ToAnsi(text).left(255);
    TVarRec v = Rec(vtString);
    v.VString = static_cast<unsigned char *>(AllocMemBlock(256));
    v.VString[0] = static_cast<unsigned char>(bytes.size());
    std::memcpy(v.VString + 1, bytes.constData(), bytes.size());
    return TVarValue::Adopt(v);
}

TVarValue VarRecOfPChar(const QString &text)
{
    const QByteArray bytes = ToAnsi(text);
    TVarRec v = Rec(vtPChar);
    // The +1 takes in the terminator that QByteArray keeps behind its data. Text with a zero
    // inside is stored whole, but CopyVarRec, WritePChar and VarRecToString measure it only up to
    // that zero.
    v.VPChar = static_cast<char *>(CopyBlock(bytes.constData(), bytes.size() + 1));
    return TVarValue::Adopt(v);
}

TVarValue VarRecOfPWideChar(const QString &text)
{
    TVarRec v = Rec(vtPWideChar);
    // utf16() yields zero-terminated data, so the copy includes the terminator WideLength later
    // looks for.
    v.VPWideChar = static_cast<char16_t *>(CopyBlock(text.utf16(), (text.size() + 1) * sizeof(char16_t)));
    return TVarValue::Adopt(v);
}

TVarValue VarRecOfWide(const QString &text)
{
    TVarRec v = Rec(vtWideString);
    v.VWideString = new QString(text);
    return TVarValue::Adopt(v);
}

TVarValue VarRecOf(Currency value)
{
    return OwnedBlock(vtCurrency, value);
}

TVarValue VarRecOf(int64_t value)
{
    return OwnedBlock(vtInt64, value);
}

TVarValue VarRecOf(const QVariant &value)
{
    TVarRec v = Rec(vtVariant);
    v.VVariant = new QVariant(value);
    return TVarValue::Adopt(v);
}

// The object stays with the caller and has to live as long as the value and its copies. Only
// CopyVarRec turns it into an object of its own.
TVarValue VarRecOf(QObject *object)
{
    TVarRec v = Rec(vtObject);
    v.VObject = object;
    return TVarValue::Borrow(v);
}

TVarValue VarRecOf(const QMetaObject *cls)
{
    TVarRec v = Rec(vtClass);
    v.VClass = cls;
    return TVarValue::Adopt(v);
}

// The block stays with the caller and must come from AllocMemBlock, because copying, printing and
// writing all read its size from the header.
TVarValue VarRecOfBlock(void *block)
{
    TVarRec v = Rec(vtPointer);
    v.VPointer = block;
    return TVarValue::Borrow(v);
}

TVarValue VarRecOf(const TInterfaceRef &ref)
{
    TVarRec v = Rec(vtInterface);
    v.VInterface = new TInterfaceRef(ref);
    return TVarValue::Adopt(v);
}

// --- variant arrays ---------------------------------------------------------------

qint64 TVariantArray::ElementCount() const
{
    // Two dimensions of 2^32 elements each do not fit: the count saturates instead of wrapping.
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    qint64 n = 1;
    for (int d = 0; d < Dimensions; ++d) {
        // Widened to 64 bits before subtracting, since the distance between two int bounds can
        // exceed int. Bounds 1 to 3 give 3; High below Low, as in 0 to -1, gives 0 and makes the
        // whole array empty.
        const qint64 length = std::max<qint64>(0, qint64(High[d]) - Low[d] + 1);
        if (length != 0 && n > most / length)
            return most;
        n *= length;
    }
    return n;
}

// Elements lie row by row, the last index running fastest. With bounds 1..2 and 1..3 there are 3
// columns, so At(2, 1) is element (2 - 1) × 3 + 0 = 3. In one dimension j is ignored. The indexes
// use the array's own bounds and are not checked against them here.
QVariant &TVariantArray::At(int i, int j)
{
    const int columns = Dimensions == 2 ? High[1] - Low[1] + 1 : 1;
    return Elements[(i - Low[0]) * columns + (Dimensions == 2 ? j - Low[1] : 0)];
}

const QVariant &TVariantArray::At(int i, int j) const
{
    return const_cast<TVariantArray *>(this)->At(i, j);
}

// --- component streams ------------------------------------------------------------
//
// The binary component format of objects carried by tags 26 and 27: "TPF0", the class
// name and the object name as short strings, then every stored property as its name
// (length byte and characters) and a tagged value, a 00 after the properties and a 00
// after the (never written) child components. Properties holding an object are written
// as the object's own properties under "Name.Property".

namespace {

// Value tags inside a component, a numbering separate from the tags of TVariableStream. The
// numbers are part of the stored format. The reader also accepts vaNil, vaSingle, vaDouble and
// vaWString, which the writer does not produce.
enum : uint8_t {
    vaNull = 0x00,
    vaInt8 = 0x02,
    vaInt16 = 0x03,
    vaInt32 = 0x04,
    vaExtended = 0x05,
    vaString = 0x06,
    vaIdent = 0x07,
    vaFalse = 0x08,
    vaTrue = 0x09,
    vaBinary = 0x0A,
    vaSet = 0x0B,
    vaLString = 0x0C,
    vaNil = 0x0D,
    vaSingle = 0x0F,
    vaCurrency = 0x10,
    vaDate = 0x11,
    vaWString = 0x12,
    vaInt64 = 0x13,
    vaUTF8String = 0x14,
    vaDouble = 0x15,
};

// Writes one object and the objects held in its properties, straight to the device. The property
// list comes from Qt's meta object, so a property takes part by being declared readable and
// stored. WriteRoot drives Properties, which calls itself for inner objects and Property for the
// rest.
class ComponentWriter
{
public:
    explicit ComponentWriter(QIODevice *out)
        : FOut(out)
    {
    }

    void WriteRoot(const QObject *root)
    {
        Raw("TPF0", 4);
        Short(QByteArray(root->metaObject()->className()));
        Short(ToAnsi(root->objectName()));
        Properties(root, QByteArray());
        Byte(vaNull);
        Byte(vaNull);
    }

private:
    // A partial write counts as an error; what has reached the device up to then stays there.
    void Raw(const void *data, qint64 size)
    {
        if (FOut->write(static_cast<const char *>(data), size) != size)
            throw Exception(u"Stream-Schreibfehler"_s);
    }
    void Byte(uint8_t b) { Raw(&b, 1); }
    // Length byte and at most 255 bytes; longer text is cut. An empty text is a single 0 byte,
    // which marks the end of a set.
    void Short(const QByteArray &s)
    {
        const QByteArray cut = s.left(255);
        Byte(static_cast<uint8_t>(cut.size()));
        Raw(cut.constData(), cut.size());
    }
    // Writes the value as it lies in memory, so the byte order is that of the machine.
    template <typename T> void Number(T v) { Raw(&v, sizeof(T)); }
    // Picks the smallest signed width that holds the value: 100 takes vaInt8 and one byte, 200 no
    // longer fits and takes vaInt16 and two bytes.
    void Integer(int64_t v)
    {
        if (v >= -128 && v <= 127) {
            Byte(vaInt8);
            Number(static_cast<int8_t>(v));
        } else if (v >= -32768 && v <= 32767) {
            Byte(vaInt16);
            Number(static_cast<int16_t>(v));
        } else if (v >= INT32_MIN && v <= INT32_MAX) {
            Byte(vaInt32);
            Number(static_cast<int32_t>(v));
        } else {
            Byte(vaInt64);
            Number(v);
        }
    }
    void Text(const QString &text)
    {
        const QByteArray ansi = ToAnsi(text);
        const QByteArray utf8 = text.toUtf8();
        // The two encodings agree only for plain ASCII. "Größe" therefore goes out as UTF-8, and
        // the branches below see ASCII text only, so no character is lost.
        if (utf8 != ansi) {
            Byte(vaUTF8String);
            Number(static_cast<int32_t>(utf8.size()));
            Raw(utf8.constData(), utf8.size());
        } else if (ansi.size() > 255) {
            // A short string cannot hold more than 255 bytes, so longer text gets a tag with a
            // four-byte length.
            Byte(vaLString);
            Number(static_cast<int32_t>(ansi.size()));
            Raw(ansi.constData(), ansi.size());
        } else {
            Byte(vaString);
            Short(ansi);
        }
    }

    // Walks the properties by index, those of base classes first. Inner objects are flattened into
    // dotted names, so the objects must form a tree: a stored property that points back to an
    // outer object would recurse without end.
    void Properties(const QObject *object, const QByteArray &prefix)
    {
        const QMetaObject *mo = object->metaObject();
        // Starts behind the properties of QObject itself; the object name is already in the
        // header.
        for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
            const QMetaProperty prop = mo->property(i);
            if (!prop.isReadable() || !prop.isStored())
                continue;
            const QByteArray name = prefix + prop.name();
            const QVariant value = prop.read(object);
            if (prop.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
                // A null object writes nothing at all, and reading then leaves that property as
                // the constructor set it.
                if (const QObject *inner = value.value<QObject *>())
                    Properties(inner, name + '.');
                continue;
            }
            Property(name, prop, value);
        }
    }

    // Each branch writes the name itself instead of once at the top, because a type without a
    // value form must leave neither name nor value in the stream. A name alone would throw the
    // reader out of step.
    void Property(const QByteArray &name, const QMetaProperty &prop, const QVariant &value)
    {
        if (prop.isEnumType()) {
            const QMetaEnum e = prop.enumerator();
            const int v = value.toInt();
            Short(name);
            if (prop.isFlagType()) {
                Byte(vaSet);
                // Keys of value 0 would match everything and are skipped. A key made of several
                // bits is written beside its parts: with A = 1, B = 2 and AB = 3, the value 3
                // gives A, B and AB, which the reader combines to 3 again.
                for (int k = 0; k < e.keyCount(); ++k)
                    if (e.value(k) != 0 && (v & e.value(k)) == e.value(k))
                        Short(e.key(k));
                Short(QByteArray());
            } else {
                Byte(vaIdent);
                // A number that has no key gives an empty identifier, which SetProperty reads as
                // 0.
                Short(e.valueToKey(v));
            }
            return;
        }
        const int id = prop.metaType().id();
        // The id of a type registered at run time cannot be a case label, so it is tested before
        // the switch.
        if (id == qMetaTypeId<Currency>()) {
            Short(name);
            Byte(vaCurrency);
            Number(value.value<Currency>().Raw());
            return;
        }
        switch (id) {
        case QMetaType::Bool:
            Short(name);
            Byte(value.toBool() ? vaTrue : vaFalse);
            break;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
            Short(name);
            Integer(value.toLongLong());
            break;
        case QMetaType::Float:
        case QMetaType::Double: {
            Short(name);
            Byte(vaExtended);
            unsigned char bytes[10];
            // Both float types are stored in the 10-byte format, which holds every double exactly.
            ExtendedToBytes(value.toDouble(), bytes);
            Raw(bytes, 10);
            break;
        }
        case QMetaType::QString:
            Short(name);
            Text(value.toString());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            Short(name);
            Byte(vaBinary);
            Number(static_cast<int32_t>(bytes.size()));
            Raw(bytes.constData(), bytes.size());
            break;
        }
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            Short(name);
            Byte(vaDate);
            Number(id == QMetaType::QDate ? FromQDate(value.toDate()) : FromQDateTime(value.toDateTime()));
            break;
        default:
            break; // kinds the component format has no value for are not stored
        }
    }

    QIODevice *FOut;
};

// The counterpart of ComponentWriter: ReadRoot reads a name, Value decodes what follows it, and
// SetProperty stores the result in the object the name leads to. Properties are set as they are
// read, so after an error a root passed in by the caller keeps those already set.
class ComponentReader
{
public:
    explicit ComponentReader(QIODevice *in)
        : FIn(in)
    {
    }

    /// Reads into root, or creates the object the stream names when root is null.
    QObject *ReadRoot(QObject *root)
    {
        char signature[4];
        Raw(signature, 4);
        if (std::memcmp(signature, "TPF0", 4) != 0)
            throw EReadError(u"Ungültiges Stream-Format"_s);
        // The class name matters only when the object has to be created; for a root passed in it
        // is read past and not compared.
        const QString className = QString::fromLatin1(Short());
        const QString name = FromAnsi(Short());
        // Holds only an object created here, so an error on the way deletes that one but never the
        // caller's root.
        std::unique_ptr<QObject> created;
        if (!root) {
            const QMetaObject *cls = FindStreamableClass(className);
            if (!cls)
                ClassNotFound(className);
            created.reset(cls->newInstance());
            if (!created)
                ClassNotFound(className);
            root = created.get();
        }
        root->setObjectName(name);
        // A property name is never empty, so a 0 in place of its length byte marks the end of the
        // properties.
        while (Peek() != vaNull) {
            // Read in a statement of its own, because C++ does not fix the order in which the
            // arguments of one call are evaluated and the name comes first in the stream.
            const QByteArray propName = Short();
            SetProperty(root, propName, Value());
        }
        Byte();
        if (Byte() != vaNull) // child components are never written
            throw EReadError(u"Ungültiges Stream-Format"_s);
        static_cast<void>(created.release()); // now the caller's
        return root;
    }

private:
    // A decoded value. Ident marks names of enum keys, which arrive as text but must be looked up,
    // unlike the content of a text property.
    struct Read
    {
        QVariant Value;
        bool Ident = false;
    };

    void Raw(void *data, qint64 size)
    {
        if (FIn->read(static_cast<char *>(data), size) != size)
            StreamReadError();
    }
    uint8_t Byte()
    {
        uint8_t b;
        Raw(&b, 1);
        return b;
    }
    // Looks at the next byte without consuming it, so that Short can still read it as a length.
    uint8_t Peek()
    {
        char c;
        if (FIn->peek(&c, 1) != 1)
            StreamReadError();
        return static_cast<uint8_t>(c);
    }
    QByteArray Short()
    {
        QByteArray s(Byte(), Qt::Uninitialized);
        Raw(s.data(), s.size());
        return s;
    }
    template <typename T> T Number()
    {
        T v;
        Raw(&v, sizeof(T));
        return v;
    }
    QByteArray Long()
    {
        const auto size = Number<int32_t>();
        // Compares the length with what is left before memory is allocated for it. A sequential
        // device cannot tell how much is left; there only the short read in Raw shows the error.
        if (size < 0 || (!FIn->isSequential() && size > FIn->size() - FIn->pos()))
            StreamReadError();
        QByteArray s(size, Qt::Uninitialized);
        Raw(s.data(), size);
        return s;
    }

    // Turns one tagged value into a QVariant without knowing the target property. An unknown tag
    // is an error, since its length is unknown and the reader could not find the next property.
    Read Value()
    {
        switch (Byte()) {
        case vaInt8:
            return { Number<int8_t>() };
        case vaInt16:
            return { Number<int16_t>() };
        case vaInt32:
            return { Number<int32_t>() };
        case vaInt64:
            return { QVariant::fromValue(Number<int64_t>()) };
        case vaExtended: {
            unsigned char bytes[10];
            Raw(bytes, 10);
            return { static_cast<double>(ExtendedFromBytes(bytes)) };
        }
        case vaSingle:
            return { static_cast<double>(Number<float>()) };
        case vaDouble:
        // A date arrives as a plain double here; SetProperty converts it once the type of the
        // property is known.
        case vaDate:
            return { Number<double>() };
        case vaString:
            return { FromAnsi(Short()) };
        case vaLString:
            return { FromAnsi(Long()) };
        case vaUTF8String:
            return { QString::fromUtf8(Long()) };
        case vaWString: {
            const auto count = Number<int32_t>();
            // The count is in 16-bit units and is widened before doubling, which would overflow
            // int32 from 2^30 on.
            if (count < 0 || (!FIn->isSequential() && qint64(count) * 2 > FIn->size() - FIn->pos()))
                StreamReadError();
            QString s(count, Qt::Uninitialized);
            Raw(s.data(), qint64(count) * 2);
            return { s };
        }
        case vaIdent:
            return { QString::fromLatin1(Short()), true };
        case vaFalse:
            return { false };
        case vaTrue:
            return { true };
        case vaBinary:
            return { Long() };
        case vaSet: {
            QStringList keys;
            for (QByteArray key = Short(); !key.isEmpty(); key = Short())
                keys << QString::fromLatin1(key);
            return { keys, true };
        }
        // Gives an invalid variant, on which SetProperty leaves the property as it is.
        case vaNil:
            return {};
        case vaCurrency:
            return { QVariant::fromValue(Currency::FromRaw(Number<int64_t>())) };
        default:
            throw EReadError(u"Ungültiger Eigenschaftswert"_s);
        }
    }

    // Follows a dotted name and converts the value to the property's type. For "Font.Size" it
    // fetches the object in Font, then writes Size there. Inner objects are not created here, so
    // the constructor of the outer object has to provide them.
    static void SetProperty(QObject *object, const QByteArray &path, const Read &read)
    {
        const QList<QByteArray> parts = path.split('.');
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            object = object->property(parts[i].constData()).value<QObject *>();
            if (!object)
                throw EReadError(u"Eigenschaft %1 existiert nicht"_s.arg(QString::fromLatin1(path)));
        }
        const QMetaObject *mo = object->metaObject();
        const int index = mo->indexOfProperty(parts.last().constData());
        if (index < 0)
            throw EReadError(u"Eigenschaft %1 existiert nicht"_s.arg(QString::fromLatin1(path)));
        const QMetaProperty prop = mo->property(index);
        // Tested after the lookup, so an unknown property name is an error even when it carries no
        // value.
        if (!read.Value.isValid())
            return;
        QVariant value = read.Value;
        if (prop.isEnumType() && read.Ident) {
            const QMetaEnum e = prop.enumerator();
            bool ok = true;
            // A set becomes "A|B", the form keysToValue understands; a single identifier is passed
            // on as it is.
            const QByteArray keys = read.Value.typeId() == QMetaType::QStringList
                ? read.Value.toStringList().join(u'|').toLatin1()
                : read.Value.toString().toLatin1();
            // An empty set means 0 and has no key to look up, so ok keeps its initial true.
            value = keys.isEmpty() ? 0 : e.keysToValue(keys.constData(), &ok);
            if (!ok)
                throw EReadError(u"Ungültiger Eigenschaftswert"_s);
        } else if (prop.metaType().id() == qMetaTypeId<Currency>()) {
            // Ordinary numbers are accepted for a currency property too and converted by way of
            // double.
            if (value.typeId() != qMetaTypeId<Currency>())
                value = QVariant::fromValue(Currency::FromDouble(value.toDouble()));
        } else if (prop.metaType().id() == QMetaType::QDateTime && value.typeId() == QMetaType::Double) {
            value = ToQDateTime(value.toDouble());
        } else if (prop.metaType().id() == QMetaType::QDate && value.typeId() == QMetaType::Double) {
            value = ToQDate(value.toDouble());
        }
        // write also returns false when the property is read-only or the value cannot be
        // converted.
        if (!prop.write(object, value))
            throw EReadError(u"Ungültiger Eigenschaftswert"_s);
    }

    QIODevice *FIn;
};

} // namespace

// --- TVariableStream: primitives ---------------------------------------------------

TVariableStream::TVariableStream(QIODevice *stream)
    : FStream(stream)
{
}

TVariableStream::~TVariableStream() = default;

// Passes on the result of the device, which may be smaller than count. ReadRaw turns that into an
// error.
qint64 TVariableStream::Read(void *buffer, qint64 count)
{
    return FStream->read(static_cast<char *>(buffer), count);
}

qint64 TVariableStream::Write(const void *buffer, qint64 count)
{
    return FStream->write(static_cast<const char *>(buffer), count);
}

// Origin 0 counts from the start, 1 from the current position, any other value from the end. The
// position returned is the one actually reached, so a failed seek shows in the result.
qint64 TVariableStream::Seek(qint64 offset, int origin)
{
    const qint64 target = origin == 0 ? offset
        : origin == 1                 ? FStream->pos() + offset
                                      : FStream->size() + offset;
    FStream->seek(target);
    return FStream->pos();
}

// Drops the first letter of the class name, so TVariableStream reports as "VariableStream: ...".
// It always throws; ReadVariantBody relies on that in its last branch, which returns nothing.
void TVariableStream::Error(const QString &message) const
{
    throw Exception(ClassName().mid(1) + u": "_s + message);
}

void TVariableStream::WriteRaw(const void *data, qint64 size)
{
    // Empty data is skipped, so the pointer may be null then, as it is when WritePChar is given
    // null.
    if (size > 0 && Write(data, size) != size)
        throw Exception(u"Stream-Schreibfehler"_s);
}

// Short payloads are errors here, not garbage: a cut stream must not read as values.
void TVariableStream::ReadRaw(void *data, qint64 size)
{
    if (size > 0 && Read(data, size) != size)
        StreamReadError();
}

// Writes the bytes of the value as they lie in memory. The type decides the width in the stream,
// so callers must use the same type for writing and reading.
template <typename T> void TVariableStream::WriteNumber(T value)
{
    WriteRaw(&value, sizeof(T));
}

template <typename T> T TVariableStream::ReadNumber()
{
    T value;
    ReadRaw(&value, sizeof(T));
    return value;
}

void TVariableStream::WriteTag(uint8_t tag)
{
    WriteRaw(&tag, 1);
}

uint8_t TVariableStream::ReadTag()
{
    return ReadNumber<uint8_t>();
}

// Does not move the position. The end of the stream is an error and not a tag of its own.
uint8_t TVariableStream::PeekTag()
{
    char c;
    if (FStream->peek(&c, 1) != 1)
        StreamReadError();
    return static_cast<uint8_t>(c);
}

// Consumes the tag even when it is the wrong one; the stream is not set back before the error is
// thrown.
void TVariableStream::CheckTag(uint8_t tag)
{
    if (ReadTag() != tag)
        Error(u"Bad type in stream"_s);
}

// Meant as a loop condition between ReadListBegin and ReadListEnd. It leaves the end tag in place
// for ReadListEnd, and throws when the stream stops before one.
bool TVariableStream::EndOfList()
{
    return PeekTag() == tagListEnd;
}

void TVariableStream::WriteListBegin()
{
    WriteTag(tagListBegin);
}

void TVariableStream::ReadListBegin()
{
    if (ReadTag() != tagListBegin)
        Error(u"ListBegin expected in stream"_s);
}

void TVariableStream::WriteListEnd()
{
    WriteTag(tagListEnd);
}

void TVariableStream::ReadListEnd()
{
    if (ReadTag() != tagListEnd)
        Error(u"ListEnd expected in stream"_s);
}

// --- TVariableStream: scalar items --------------------------------------------------

namespace {
// A length read from the stream is believed only as far as the stream reaches.
void CheckLength(QIODevice *stream, qint64 bytes)
{
    // Keeps a damaged length from causing a huge allocation. Sequential devices do not know their
    // size, so for them only a negative length is refused here and ReadRaw detects the rest.
    if (bytes < 0 || (!stream->isSequential() && bytes > stream->size() - stream->pos()))
        StreamReadError();
}
} // namespace

// The tag is the value; no payload follows.
void TVariableStream::WriteBoolean(bool value)
{
    WriteTag(value ? tagTrue : tagFalse);
}

void TVariableStream::WriteInteger(int32_t value)
{
    WriteTag(tagInteger);
    WriteNumber(value);
}

int32_t TVariableStream::ReadInteger()
{
    CheckTag(tagInteger);
    return ReadNumber<int32_t>();
}

void TVariableStream::WriteInt64(int64_t value)
{
    WriteTag(tagInt64);
    WriteNumber(value);
}

int64_t TVariableStream::ReadInt64()
{
    CheckTag(tagInt64);
    return ReadNumber<int64_t>();
}

void TVariableStream::WriteSingle(float value)
{
    WriteTag(tagSingle);
    WriteNumber(value);
}

float TVariableStream::ReadSingle()
{
    CheckTag(tagSingle);
    return ReadNumber<float>();
}

void TVariableStream::WriteDouble(double value)
{
    WriteTag(tagDouble);
    WriteNumber(value);
}

double TVariableStream::ReadDouble()
{
    CheckTag(tagDouble);
    return ReadNumber<double>();
}

// Always takes 10 bytes after the tag, whatever size long double has on the platform.
void TVariableStream::WriteExtended(long double value)
{
    WriteTag(tagExtended);
    unsigned char bytes[10];
    ExtendedToBytes(value, bytes);
    WriteRaw(bytes, 10);
}

long double TVariableStream::ReadExtended()
{
    CheckTag(tagExtended);
    unsigned char bytes[10];
    ReadRaw(bytes, 10);
    return ExtendedFromBytes(bytes);
}

void TVariableStream::WriteShortString(const QString &text)
{
    // Cut after the conversion, since the limit of the length byte applies to bytes.
    const QByteArray bytes = ToAnsi(text).left(255);
    WriteTag(tagShortString);
    WriteNumber(static_cast<uint8_t>(bytes.size()));
    WriteRaw(bytes.constData(), bytes.size());
}

QString TVariableStream::ReadShortString()
{
    CheckTag(tagShortString);
    // The length is one byte, so at most 255 bytes are allocated and no check against the stream
    // is needed.
    QByteArray bytes(ReadNumber<uint8_t>(), Qt::Uninitialized);
    ReadRaw(bytes.data(), bytes.size());
    return FromAnsi(bytes);
}

// Writes the bytes unconverted behind a four-byte length. WriteString adds the conversion to ANSI
// on top, so both use the same tag and either reader can read them.
void TVariableStream::WriteAnsiString(const QByteArray &bytes)
{
    WriteTag(tagString);
    WriteNumber(static_cast<int32_t>(bytes.size()));
    WriteRaw(bytes.constData(), bytes.size());
}

QByteArray TVariableStream::ReadAnsiString()
{
    CheckTag(tagString);
    const auto size = ReadNumber<int32_t>();
    CheckLength(FStream, size);
    QByteArray bytes(size, Qt::Uninitialized);
    ReadRaw(bytes.data(), size);
    return bytes;
}

void TVariableStream::WriteString(const QString &text)
{
    WriteAnsiString(ToAnsi(text));
}

QString TVariableStream::ReadString()
{
    return FromAnsi(ReadAnsiString());
}

void TVariableStream::WriteWideString(const QString &text)
{
    WriteTag(tagWideString);
    // The count is in UTF-16 units while the data takes two bytes each: "ab" writes the count 2
    // and then 4 bytes.
    WriteNumber(static_cast<int32_t>(text.size()));
    WriteRaw(text.utf16(), text.size() * 2);
}

QString TVariableStream::ReadWideString()
{
    CheckTag(tagWideString);
    const auto count = ReadNumber<int32_t>();
    // Widened before doubling, so a large count cannot overflow into a plausible length.
    CheckLength(FStream, qint64(count) * 2);
    QString text(count, Qt::Uninitialized);
    ReadRaw(text.data(), qint64(count) * 2);
    return text;
}

void TVariableStream::WriteChar(char ansiChar)
{
    WriteTag(tagChar);
    WriteNumber(ansiChar);
}

char TVariableStream::ReadChar()
{
    CheckTag(tagChar);
    return ReadNumber<char>();
}

void TVariableStream::WriteWideChar(char16_t value)
{
    WriteTag(tagWideChar);
    WriteNumber(value);
}

void TVariableStream::WritePChar(const char *text)
{
    // Null is written like an empty text, so the difference is gone after reading. The terminator
    // is not written.
    const auto size = static_cast<int32_t>(text ? std::strlen(text) : 0);
    WriteTag(tagPChar);
    WriteNumber(size);
    WriteRaw(text, size);
}

QByteArray TVariableStream::ReadPChar()
{
    CheckTag(tagPChar);
    const auto size = ReadNumber<int32_t>();
    CheckLength(FStream, size);
    QByteArray bytes(size, '\0');
    ReadRaw(bytes.data(), size);
    return bytes;
}

void TVariableStream::WritePWideChar(const char16_t *text)
{
    const auto count = static_cast<int32_t>(text ? WideLength(text) : 0);
    WriteTag(tagPWideChar);
    WriteNumber(count);
    WriteRaw(text, qint64(count) * 2);
}

// Writes the scaled integer, so the amount is exact: 1.25 goes out as 12500.
void TVariableStream::WriteCurrency(Currency value)
{
    WriteTag(tagCurrency);
    WriteNumber(value.Raw());
}

Currency TVariableStream::ReadCurrency()
{
    CheckTag(tagCurrency);
    return Currency::FromRaw(ReadNumber<int64_t>());
}

void TVariableStream::WriteDate(TDateTime value)
{
    WriteTag(tagDate);
    WriteNumber(value);
}

TDateTime TVariableStream::ReadDate()
{
    CheckTag(tagDate);
    return ReadNumber<double>();
}

// Writes the identity of the class and not its name, so the item can be read only by the same run
// of the program. Null is written as 0.
void TVariableStream::WriteClass(const QMetaObject *cls)
{
    WriteTag(tagClass);
    WriteNumber(ClassIdentity(cls));
}

const QMetaObject *TVariableStream::ReadClass()
{
    CheckTag(tagClass);
    const auto id = ReadNumber<uint32_t>();
    const QMetaObject *cls = ClassOfIdentity(id);
    // Identity 0 is a legitimate null class; any other number without an entry is an error.
    if (id != 0 && !cls)
        Error(u"Bad type in stream"_s);
    return cls;
}

void TVariableStream::WriteBlock(const void *data, int32_t size)
{
    WriteTag(tagBlock);
    WriteNumber(size);
    WriteRaw(data, size);
}

QByteArray TVariableStream::ReadBlock()
{
    CheckTag(tagBlock);
    const auto size = ReadNumber<int32_t>();
    CheckLength(FStream, size);
    QByteArray bytes(size, Qt::Uninitialized);
    ReadRaw(bytes.data(), size);
    return bytes;
}

// --- TVariableStream: objects -------------------------------------------------------

TStreamKind StreamKindOf(const QMetaObject *cls)
{
    // The lookup includes base classes, so a class inherits the stream kind of its parent unless
    // it declares its own. A null class counts as Plain.
    const int index = cls ? cls->indexOfClassInfo(StreamKindInfo) : -1;
    if (index < 0)
        return TStreamKind::Plain;
    const QLatin1StringView kind(cls->classInfo(index).value());
    if (kind == "Component"_L1)
        return TStreamKind::Component;
    if (kind == "Persistent"_L1)
        return TStreamKind::Persistent;
    return TStreamKind::Plain;
}

// Writes the class and whatever the object's MapSaveExtra methods add; its properties are not
// stored. A null object consists of the tag and a null class.
void TVariableStream::WriteObject(QObject *object)
{
    WriteTag(tagObject);
    WriteClass(object ? object->metaObject() : nullptr);
    if (object)
        WriteExtra(object);
}

QObject *TVariableStream::ReadObject()
{
    CheckTag(tagObject);
    const QMetaObject *cls = ReadClass();
    if (!cls)
        return nullptr;
    // newInstance succeeds only if the class has an invokable constructor without required
    // arguments. The unique_ptr deletes the object if ReadExtra throws.
    std::unique_ptr<QObject> object(cls->newInstance());
    if (!object)
        ClassNotFound(QString::fromLatin1(cls->className()));
    ReadExtra(object.get());
    return object.release();
}

// Stores the class by name, so unlike WriteObject the item does not depend on identities of the
// current run. The object travels inside a carrier, which is written as the root component; the
// extra data follows. object must not be null, and WriteValue sends null to WriteObject instead.
void TVariableStream::WritePersistent(QObject *object)
{
    WriteTag(tagPersistent);
    WriteString(QString::fromLatin1(object->metaObject()->className()));
    TPC carrier;
    carrier.SetCarried(object);
    ComponentWriter(FStream).WriteRoot(&carrier);
    WriteExtra(object);
}

QObject *TVariableStream::ReadPersistent()
{
    CheckTag(tagPersistent);
    const QString className = ReadString();
    const QMetaObject *cls = FindStreamableClass(className);
    if (!cls)
        ClassNotFound(className);
    std::unique_ptr<QObject> carried(cls->newInstance());
    if (!carried)
        ClassNotFound(className);
    TPC carrier;
    // The object has to be in the carrier before the read, because the component reader sets
    // properties of inner objects but does not create them.
    carrier.SetCarried(carried.get());
    ComponentReader(FStream).ReadRoot(&carrier);
    ReadExtra(carried.get());
    return carried.release();
}

// Stores the object itself as the root, with its class name in the component header. Unlike the
// other two routes, this one does not call the MapSaveExtra methods.
void TVariableStream::WriteComponent(QObject *component)
{
    WriteTag(tagComponent);
    ComponentWriter(FStream).WriteRoot(component);
}

QObject *TVariableStream::ReadComponent()
{
    CheckTag(tagComponent);
    // Without a root the reader creates the object from the class name in the stream and hands it
    // to the caller.
    return ComponentReader(FStream).ReadRoot(nullptr);
}

// Calls the method once for each class from the object's own up to, but not including, QObject. If
// B declares it and C derives from B without declaring it, a C object runs B's method twice, once
// for each class. A class without the method is passed over silently, so the signature must match
// exactly.
void TVariableStream::CallExtra(QObject *object, const char *name)
{
    const QByteArray signature = QByteArray(name) + "(TVariableStream*)";
    // Each class of the chain asks for the method by name; the lookup also finds an
    // inherited one, so writing and reading run the same sequence of calls.
    for (const QMetaObject *cls = object->metaObject(); cls && cls != &QObject::staticMetaObject;
         cls = cls->superClass()) {
        const int index = cls->indexOfMethod(signature.constData());
        // The direct connection runs the method before invoke returns, which keeps its bytes in
        // their place in the stream.
        if (index >= 0)
            cls->method(index).invoke(object, Qt::DirectConnection, Q_ARG(TVariableStream *, this));
    }
}

// Each MapSaveExtra needs a MapLoadExtra in the same class that consumes exactly what was written,
// since nothing in the stream separates the parts.
void TVariableStream::WriteExtra(QObject *object)
{
    CallExtra(object, "MapSaveExtra");
}

void TVariableStream::ReadExtra(QObject *object)
{
    CallExtra(object, "MapLoadExtra");
}

// --- TVariableStream: variants ------------------------------------------------------

void TVariableStream::WriteVariant(const QVariant &value)
{
    WriteTag(tagVariant);
    WriteVariantBody(value);
}

QVariant TVariableStream::ReadVariant()
{
    CheckTag(tagVariant);
    return ReadVariantBody();
}

void TVariableStream::WriteVariantBody(const QVariant &value)
{
    // An invalid variant and a null one are different values with different tags; the null case is
    // in the switch below.
    if (!value.isValid()) {
        WriteTag(tagUnassigned);
        return;
    }
    const int id = value.typeId();
    if (id == qMetaTypeId<TVariantArray>() || id == QMetaType::QVariantList) {
        TVariantArray array;
        if (id == QMetaType::QVariantList) {
            array.Elements = value.toList();
            // A list is written as a one-dimensional array from 0: three elements give High 2, an
            // empty list gives -1. It is read back as a TVariantArray and not as a list.
            array.High[0] = static_cast<int>(array.Elements.size()) - 1;
        } else {
            array = value.value<TVariantArray>();
        }
        // The stream carries the bounds but no element count, and the reader computes the count
        // from them. Elements that do not match the bounds would put every later item out of step.
        if (array.Dimensions < 1 || array.Dimensions > 2 || array.Elements.size() != array.ElementCount())
            throw Exception(u"problem writing a variant"_s);
        WriteTag(tagVariantArray);
        WriteInteger(array.Dimensions);
        for (int d = 0; d < array.Dimensions; ++d) {
            WriteInteger(array.Low[d]);
            WriteInteger(array.High[d]);
        }
        // Each element is a complete tagged variant, so arrays can hold values of different types
        // and further arrays.
        for (const QVariant &element : std::as_const(array.Elements))
            WriteVariant(element);
        return;
    }
    if (id == qMetaTypeId<Currency>()) {
        WriteCurrency(value.value<Currency>());
        return;
    }
    switch (id) {
    case QMetaType::Nullptr:
        // The end-of-list tag serves as null here. A variant always starts with its own tag, so
        // EndOfList does not mistake it for the end of a list.
        WriteTag(tagListEnd);
        break;
    // The small integer types are widened to 32 bits and come back as int.
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
        WriteInteger(value.toInt());
        break;
    case QMetaType::Float:
        WriteSingle(value.toFloat());
        break;
    case QMetaType::Double:
        WriteDouble(value.toDouble());
        break;
    case QMetaType::QDate:
        WriteDate(FromQDate(value.toDate()));
        break;
    // Dates with and without time share one tag, so both are read back as QDateTime.
    case QMetaType::QDateTime:
        WriteDate(FromQDateTime(value.toDateTime()));
        break;
    case QMetaType::QString:
        WriteWideString(value.toString());
        break;
    case QMetaType::Bool:
        WriteBoolean(value.toBool());
        break;
    case QMetaType::QByteArray:
        WriteAnsiString(value.toByteArray());
        break;
    default:
        // Other types, 64-bit integers among them, go out as text if Qt can convert them. They are
        // read back as the bytes of that text and not as their former type.
        if (!value.canConvert<QString>())
            throw Exception(u"problem writing a variant"_s);
        WriteString(value.toString());
        break;
    }
}

QVariant TVariableStream::ReadVariantBody()
{
    // Only peeks at the tag, because the called readers check and consume it themselves; branches
    // without such a reader call ReadTag.
    switch (PeekTag()) {
    case tagUnassigned:
        ReadTag();
        return {};
    case tagListEnd:
        ReadTag();
        return QVariant::fromValue(nullptr);
    case tagInteger:
        return ReadInteger();
    case tagSingle:
        return static_cast<double>(ReadSingle());
    case tagDouble:
        return ReadDouble();
    case tagCurrency:
        return QVariant::fromValue(ReadCurrency());
    case tagDate:
        return ToQDateTime(ReadDate());
    case tagWideString:
        return ReadWideString();
    case tagFalse:
    case tagTrue:
        return ReadTag() == tagTrue;
    case tagString:
        return ReadAnsiString();
    case tagShortString: {
        // ReadShortString is not used because it would decode the text; the raw bytes match what
        // the tagString case returns.
        CheckTag(tagShortString);
        QByteArray bytes(ReadNumber<uint8_t>(), Qt::Uninitialized);
        ReadRaw(bytes.data(), bytes.size());
        return bytes;
    }
    case tagVariantArray: {
        ReadTag();
        TVariantArray array;
        array.Dimensions = ReadInteger();
        // Checked before the loop, as the number of dimensions is the limit of the indexes into
        // Low and High.
        if (array.Dimensions < 1 || array.Dimensions > 2)
            Error(u"SVariantReadError"_s);
        for (int d = 0; d < array.Dimensions; ++d) {
            array.Low[d] = ReadInteger();
            array.High[d] = ReadInteger();
        }
        const qint64 count = array.ElementCount();
        // ElementCount saturates instead of wrapping, so absurd bounds cannot pass as a small
        // count. The limit also keeps count * 2 below from overflowing.
        if (count > std::numeric_limits<int>::max())
            Error(u"SVariantReadError"_s);
        CheckLength(FStream, count * 2); // every element takes at least two bytes
        array.Elements.reserve(std::min<qint64>(count, 65536)); // a sequential stream may end early
        for (qint64 i = 0; i < count; ++i)
            array.Elements.append(ReadVariant());
        return QVariant::fromValue(array);
    }
    default:
        Error(u"SVariantReadError"_s);
    }
}

// --- TVariableStream: typed values --------------------------------------------------

void TVariableStream::WriteValue(const TVarRec &value)
{
    // The kind of the record selects the writer, and so the tag. Except for vtPointer, vtPChar,
    // vtPWideChar, vtClass and vtObject, kinds that hold a pointer need it to be non-null.
    switch (value.VType) {
    case vtInteger:
        WriteInteger(value.VInteger);
        break;
    case vtBoolean:
        WriteBoolean(value.VBoolean != 0);
        break;
    case vtChar:
        WriteChar(value.VChar);
        break;
    case vtExtended:
        WriteExtended(*value.VExtended);
        break;
    case vtString:
        WriteTag(tagShortString);
        // The block already starts with its length byte, so one write covers both: a text of 3
        // characters takes 4 bytes.
        WriteRaw(value.VString, value.VString[0] + 1);
        break;
    case vtPointer:
        WriteBlock(value.VPointer, static_cast<int32_t>(MemBlockSize(value.VPointer)));
        break;
    case vtPChar:
        WritePChar(value.VPChar);
        break;
    case vtObject:
        // A null object has no class to ask and goes the Plain way, where WriteObject can express
        // null.
        switch (value.VObject ? StreamKindOf(value.VObject->metaObject()) : TStreamKind::Plain) {
        case TStreamKind::Component:
            WriteComponent(value.VObject);
            break;
        case TStreamKind::Persistent:
            WritePersistent(value.VObject);
            break;
        case TStreamKind::Plain:
            WriteObject(value.VObject);
            break;
        }
        break;
    case vtClass:
        WriteClass(value.VClass);
        break;
    case vtWideChar:
        WriteWideChar(value.VWideChar);
        break;
    case vtPWideChar:
        WritePWideChar(value.VPWideChar);
        break;
    case vtAnsiString:
        WriteAnsiString(*value.VAnsiString);
        break;
    case vtCurrency:
        WriteCurrency(*value.VCurrency);
        break;
    case vtVariant:
        WriteVariant(*value.VVariant);
        break;
    case vtInterface:
        throw Exception(u"streaming interfaces not implemented"_s);
    case vtWideString:
        WriteWideString(*value.VWideString);
        break;
    case vtInt64:
        WriteInt64(*value.VInt64);
        break;
    default:
        Error(u"Bad type in stream"_s);
    }
}

// Reads one value of whatever kind comes next. The caller owns the result and must release it with
// FreeVarRec. What value held before is overwritten and not freed; after an error it is unchanged.
void TVariableStream::ReadValue(TVarRec &value)
{
    TVarRec v;
    v.VPayload = 0;
    switch (PeekTag() & 0x7F) {
    case tagFalse:
    case tagTrue:
        v.VType = vtBoolean;
        v.VBoolean = ReadTag() == tagTrue ? 1 : 0;
        break;
    case tagInteger:
        v.VInteger = ReadInteger();
        v.VType = vtInteger;
        break;
    case tagInt64: {
        // Read into a local first and allocated afterwards, so a stream that ends early leaves no
        // block behind. The other single-value kinds follow the same order.
        const int64_t n = ReadInt64();
        v.VInt64 = static_cast<int64_t *>(AllocMemBlock(sizeof(int64_t)));
        *v.VInt64 = n;
        v.VType = vtInt64;
        break;
    }
    case tagExtended: {
        const long double x = ReadExtended();
        v.VExtended = static_cast<long double *>(AllocMemBlock(sizeof(long double)));
        *v.VExtended = x;
        v.VType = vtExtended;
        break;
    }
    case tagShortString: {
        CheckTag(tagShortString);
        const uint8_t size = ReadNumber<uint8_t>();
        // The full 256 bytes are needed even for a short text, because CopyVarRec copies that
        // many.
        auto *block = static_cast<unsigned char *>(AllocMemBlock(256));
        block[0] = size;
        // Here the block exists before the read, so the guard frees it if ReadRaw throws. dismiss
        // then leaves it to the record.
        auto freeBlock = qScopeGuard([&] { FreeMemBlock(block); });
        ReadRaw(block + 1, size);
        freeBlock.dismiss();
        v.VString = block;
        v.VType = vtString;
        break;
    }
    case tagString: {
        auto bytes = std::make_unique<QByteArray>(ReadAnsiString());
        v.VAnsiString = bytes.release();
        v.VType = vtAnsiString;
        break;
    }
    case tagWideString: {
        auto text = std::make_unique<QString>(ReadWideString());
        v.VWideString = text.release();
        v.VType = vtWideString;
        break;
    }
    case tagChar:
        v.VChar = ReadChar();
        v.VType = vtChar;
        break;
    case tagPChar: {
        const QByteArray bytes = ReadPChar();
        // The additional byte is not written below; it is already zero from AllocMemBlock and
        // terminates the text.
        v.VPChar = static_cast<char *>(AllocMemBlock(bytes.size() + 1));
        std::memcpy(v.VPChar, bytes.constData(), bytes.size());
        v.VType = vtPChar;
        break;
    }
    case tagCurrency: {
        const Currency c = ReadCurrency();
        v.VCurrency = static_cast<Currency *>(AllocMemBlock(sizeof(Currency)));
        *v.VCurrency = c;
        v.VType = vtCurrency;
        break;
    }
    case tagVariant: {
        auto variant = std::make_unique<QVariant>(ReadVariant());
        v.VVariant = variant.release();
        v.VType = vtVariant;
        break;
    }
    case tagBlock: {
        const QByteArray bytes = ReadBlock();
        // The block's header now holds the length, from which MemBlockSize recovers it for
        // copying, printing and writing.
        v.VPointer = AllocMemBlock(bytes.size());
        std::memcpy(v.VPointer, bytes.constData(), bytes.size());
        v.VType = vtPointer;
        break;
    }
    case tagObject:
        // The three object routes end in the same record kind; which one was used is not
        // remembered, since WriteValue derives it from the class again.
        v.VObject = ReadObject();
        v.VType = vtObject;
        break;
    case tagPersistent:
        v.VObject = ReadPersistent();
        v.VType = vtObject;
        break;
    case tagComponent:
        v.VObject = ReadComponent();
        v.VType = vtObject;
        break;
    default:
        Error(u"Bad type in stream"_s);
    }
    // Assigned only after everything has succeeded.
    value = v;
}
