#pragma once
// The component-stream value encoding: one tag byte per value, little-endian payloads.
// Binary-streamable objects and exchange records are written in it.
#include "Platform/Rtl/Currency.h"
#include "Platform/Rtl/DateTime.h"

#include <QByteArray>
#include <QString>
#include <vector>

class QObject;

enum class TValueType : quint8 {
    vaNull = 0x00,
    vaList = 0x01,
    vaInt8 = 0x02,
    vaInt16 = 0x03,
    vaInt32 = 0x04,
    vaExtended = 0x05,
    vaString = 0x06,
    vaIdent = 0x07,
    vaFalse = 0x08,
    vaTrue = 0x09,
    vaLString = 0x0C,
    vaNil = 0x0D,
    vaSingle = 0x0F,
    vaCurrency = 0x10,
    vaDate = 0x11,
    vaWString = 0x12,
    vaInt64 = 0x13,
    vaUTF8String = 0x14,
};

/// The 80-bit extended form of a double, and back (written by hand, no long double).
void DoubleToExtended(double value, unsigned char out[10]);
double ExtendedToDouble(const unsigned char in[10]);

/// MIME Base64 in lines of 76 characters separated by CR LF.
QString EncodeBase64Lines(const QByteArray &data);
/// Ignores every character outside the alphabet; a final group of 2 or 3 characters gives 1 or 2 bytes.
QByteArray DecodeBase64Lenient(const QString &text);

class TComponentWriter
{
public:
    explicit TComponentWriter(QByteArray &target)
        : FTarget(target)
    {
    }

    void WriteSignature(); // "TPF0"
    void WriteListBegin();
    void WriteListEnd();
    void WriteInteger(qint64 value); // shortest of 8, 16, 32 bits; 64 bits outside the 32-bit range
    void WriteBoolean(bool value);
    void WriteFloat(double value); // extended
    void WriteSingle(float value); // 4-byte IEEE single
    void WriteCurrency(Currency value);
    void WriteDate(TDateTime value);
    /// A text written directly: UTF-8 (14) when it holds non-ASCII characters, else 06 or 0C.
    void WriteString(const QString &value);
    void WriteWideString(const QString &value);
    void WriteIdent(const QString &ident);
    /// A property name: one length byte and the characters, without a tag.
    void WritePropName(const QString &name);
    void WriteRaw(const QByteArray &bytes) { FTarget.append(bytes.constData(), bytes.size()); }

    /// The published, writable properties of object in declaration order, by the
    /// component writer's rules: empty texts and zero floats/dates/currencies are skipped,
    /// integers, enumerations and Booleans always written, floats as extended values.
    void WriteProperties(const QObject &object);

private:
    void Tag(TValueType t) { FTarget.append(static_cast<char>(t)); }
    template <class T> void Raw(T value);
    QByteArray &FTarget;
};

/// Sets every property that WriteProperties leaves out at its zero value (texts, floats,
/// dates, currencies) to that value, whatever the constructor set: properties read onto
/// the object afterwards then give back exactly what the writer had, the left-out ones
/// included.
void ResetOmittedProperties(QObject &object);

/// ResetOmittedProperties for objects just made by their class's constructor, one class after
/// another: the first new object of a class shows which of those properties the constructor
/// leaves at a value other than zero, and only those are set, on it and on the next ones.
class TNewObjectReset
{
public:
    /// object must be new: made by its constructor and not changed since.
    void Apply(QObject &object);

private:
    const QMetaObject *FClass = nullptr;
    std::vector<std::size_t> FNonZero; // positions among the properties the reset sets
};

/// Reads what TComponentWriter writes. Errors raise EReadError with the class library's texts.
/// It keeps its own reference to the bytes, so a temporary source is safe.
class TComponentReader
{
public:
    explicit TComponentReader(const QByteArray &source, qsizetype position = 0)
        : FSource(source)
        , FPos(position)
    {
    }

    void ReadSignature();
    TValueType NextValue() const;
    bool EndOfList() const { return NextValue() == TValueType::vaNull; }
    void ReadListBegin();
    void ReadListEnd();
    qint64 ReadInteger();
    qint64 ReadInt64() { return ReadInteger(); }
    bool ReadBoolean();
    double ReadFloat();
    /// A single value; integers are read as the class library's reader does.
    float ReadSingle();
    Currency ReadCurrency();
    TDateTime ReadDate();
    QString ReadString();
    QString ReadIdent();
    QString ReadPropName();
    void SkipValue();
    /// Reads the value of the published, writable property name onto object, accepting every
    /// tag that WriteProperties may produce for its type; false (nothing read) when object has
    /// no such property. A value of the wrong kind raises EReadError.
    bool ReadProperty(QObject &object, const QString &name);
    /// Reads the values of object's stored published properties that follow, as long as each
    /// name is one of them after the last one read in declaration order (the order
    /// WriteProperties writes them in); stops before any other name and at the end of the list.
    /// The names are compared as written, without being read into texts.
    void ReadPropertiesInOrder(QObject &object);
    qsizetype Position() const { return FPos; }
    bool AtEnd() const { return FPos >= FSource.size(); }

private:
    TValueType ReadTag();
    QByteArray Take(qsizetype count);
    template <class T> T Raw();
    [[noreturn]] void Invalid() const;
    /// Reads the value of a property of the class's record description onto object.
    template <class TProperty> void readPropertyValue(QObject &object, const TProperty &r);
    const QByteArray FSource;
    qsizetype FPos;
};
