#pragma once
// Typed values (TVarRec) and the value stream (TVariableStream) of the container
// library. A TVarRec is a plain kind + payload pair: copying one is shallow, and the
// storage behind a held value is made by CopyVarRec or a stream read and released by
// FreeVarRec. The maps keep their keys and data as such values; TVarValue is the
// owning wrapper for code that builds keys and data on the fly.
//
// The stream format is stored data (guide layouts, map streams): one tag byte per
// item, little-endian payloads, Windows-1252 for the ANSI texts.
#include "Platform/Rtl/Currency.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Exception.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <initializer_list>
#include <memory>

class QIODevice;

enum TVarKind : uint8_t {
    vtInteger = 0,
    vtBoolean = 1,
    vtChar = 2,
    vtExtended = 3,
    vtString = 4,
    vtPointer = 5,
    vtPChar = 6,
    vtObject = 7,
    vtClass = 8,
    vtWideChar = 9,
    vtPWideChar = 10,
    vtAnsiString = 11,
    vtCurrency = 12,
    vtVariant = 13,
    vtInterface = 14,
    vtWideString = 15,
    vtInt64 = 16,
    vtVoid = 255,
};

/// The counted reference a vtInterface value holds.
using TInterfaceRef = std::shared_ptr<void>;

/// One value of any of seventeen kinds. Trivially copyable; see the file comment
/// for who owns what.
struct TVarRec
{
    union {
        int32_t VInteger;
        uint8_t VBoolean; // 0 or 1
        char VChar; // one Windows-1252 byte
        long double *VExtended; // 80-bit extended float
        unsigned char *VString; // short string: length byte and up to 255 bytes
        void *VPointer; // block from AllocMemBlock
        char *VPChar; // zero-terminated Windows-1252 text
        QObject *VObject;
        const QMetaObject *VClass;
        char16_t VWideChar;
        char16_t *VPWideChar; // zero-terminated UTF-16 text
        QByteArray *VAnsiString; // Windows-1252 bytes
        Currency *VCurrency;
        QVariant *VVariant;
        TInterfaceRef *VInterface;
        QString *VWideString;
        int64_t *VInt64;
        intptr_t VPayload;
    };
    uint8_t VType = vtVoid;

    TVarRec()
        : VPayload(-1)
    {
    }
    bool IsVoid() const { return VType == vtVoid; }
};

// --- memory blocks (vtPointer and the blocks of the pointer kinds) --------------

/// A zero-filled block that knows its size (kept in front of it).
void *AllocMemBlock(std::size_t size);
void FreeMemBlock(void *block);
/// The allocated size of a block from AllocMemBlock; 0 for none.
std::size_t MemBlockSize(const void *block);

// --- value functions ------------------------------------------------------------

/// Makes dest an independent deep copy of source (objects are cloned through the
/// value stream).
void CopyVarRec(const TVarRec &source, TVarRec &dest);
/// Releases what v owns and leaves the void value.
void FreeVarRec(TVarRec &v);
QString VarRecToString(const TVarRec &v);
int32_t VarRecAsInteger(const TVarRec &v);
long double VarRecAsExtended(const TVarRec &v);
Currency VarRecAsCurrency(const TVarRec &v);

/// Owns one typed value. A value built here or adopted owns its storage and copies
/// deeply; a borrowed one (Borrow, VarRecOf of an object or a block) only refers to
/// storage that stays the caller's.
class TVarValue
{
public:
    TVarValue() = default;
    TVarValue(const TVarValue &other);
    TVarValue(TVarValue &&other) noexcept;
    TVarValue &operator=(TVarValue other) noexcept;
    ~TVarValue();

    /// Takes over what v owns.
    static TVarValue Adopt(const TVarRec &v);
    /// Refers to v without owning anything.
    static TVarValue Borrow(const TVarRec &v);

    const TVarRec &Rec() const { return FRec; }
    operator const TVarRec &() const { return FRec; }
    /// Hands the value and its storage to the caller.
    TVarRec Release();

private:
    TVarRec FRec;
    bool FOwned = false;
};

TVarValue VarRecOf(int32_t value);
TVarValue VarRecOf(bool value);
TVarValue VarRecOfChar(char ansiChar);
TVarValue VarRecOfWideChar(char16_t value);
TVarValue VarRecOf(long double value);
TVarValue VarRecOf(double value);
/// A vtAnsiString holding the Windows-1252 form of the text.
TVarValue VarRecOf(const QString &text);
TVarValue VarRecOf(const char *ansiText);
TVarValue VarRecOfShortString(const QString &text);
TVarValue VarRecOfPChar(const QString &text);
TVarValue VarRecOfPWideChar(const QString &text);
TVarValue VarRecOfWide(const QString &text);
TVarValue VarRecOf(Currency value);
TVarValue VarRecOf(int64_t value);
TVarValue VarRecOf(const QVariant &value);
/// Refers to the object (not owned).
TVarValue VarRecOf(QObject *object);
TVarValue VarRecOf(const QMetaObject *cls);
/// Refers to a block from AllocMemBlock (not owned).
TVarValue VarRecOfBlock(void *block);
TVarValue VarRecOf(const TInterfaceRef &ref);

// --- variant arrays -------------------------------------------------------------

/// A variant array of one or two dimensions with Delphi-style bounds; elements are
/// kept with the first index outermost.
struct TVariantArray
{
    int Dimensions = 1;
    int Low[2] = { 0, 0 };
    int High[2] = { -1, 0 };
    QVariantList Elements;

    qint64 ElementCount() const;
    QVariant &At(int i, int j = 0);
    const QVariant &At(int i, int j = 0) const;
    bool operator==(const TVariantArray &) const = default;
};
Q_DECLARE_METATYPE(TVariantArray)

// --- the value stream -----------------------------------------------------------

/// How WriteValue streams an object, declared by its class or an ancestor with
/// Q_CLASSINFO("StreamKind", "Component") or ("StreamKind", "Persistent"):
/// a component travels as its component stream (tag 27), a persistent object as its
/// class name and published properties (tag 26); any other object is plain (tag 25):
/// its class reference and extra data, readable only in the same run. Components and
/// persistent objects are read back by class name (RegisterStreamableClass).
enum class TStreamKind { Plain, Persistent, Component };
inline constexpr char StreamKindInfo[] = "StreamKind";
TStreamKind StreamKindOf(const QMetaObject *cls);

/// Writes and reads typed values, each introduced by a one-byte tag, over a stream it
/// does not own. Format errors raise Exception "VariableStream: <message>".
class TVariableStream
{
public:
    enum Tag : uint8_t {
        tagListEnd = 0,
        tagListBegin = 1,
        tagUnassigned = 2,
        tagFalse = 3,
        tagTrue = 4,
        tagInteger = 5,
        tagInt64 = 6,
        tagSingle = 7,
        tagDouble = 8,
        tagExtended = 9,
        tagShortString = 10,
        tagString = 11,
        tagWideString = 12,
        tagChar = 13,
        tagWideChar = 14,
        tagPChar = 15,
        tagPWideChar = 16,
        tagCurrency = 17,
        tagDate = 18,
        tagClass = 19,
        tagVariant = 22,
        tagVariantArray = 23,
        tagBlock = 24,
        tagObject = 25,
        tagPersistent = 26,
        tagComponent = 27,
    };

    explicit TVariableStream(QIODevice *stream);
    virtual ~TVariableStream();

    QIODevice *Stream() const { return FStream; }
    // Pass straight to the wrapped stream.
    qint64 Read(void *buffer, qint64 count);
    qint64 Write(const void *buffer, qint64 count);
    /// Origin 0 from the beginning, 1 from the current position, 2 from the end.
    qint64 Seek(qint64 offset, int origin);

    void WriteTag(uint8_t tag);
    uint8_t ReadTag();
    uint8_t PeekTag();
    void CheckTag(uint8_t tag);
    bool EndOfList();

    void WriteListBegin();
    void ReadListBegin();
    void WriteListEnd();
    void ReadListEnd();

    void WriteBoolean(bool value);
    void WriteInteger(int32_t value);
    int32_t ReadInteger();
    void WriteInt64(int64_t value);
    int64_t ReadInt64();
    void WriteSingle(float value);
    float ReadSingle();
    void WriteDouble(double value);
    double ReadDouble();
    void WriteExtended(long double value);
    long double ReadExtended();
    /// At most 255 Windows-1252 bytes; longer texts are cut.
    void WriteShortString(const QString &text);
    QString ReadShortString();
    /// Windows-1252 bytes with a 32-bit length.
    void WriteString(const QString &text);
    QString ReadString();
    void WriteAnsiString(const QByteArray &bytes);
    QByteArray ReadAnsiString();
    void WriteWideString(const QString &text);
    QString ReadWideString();
    void WriteChar(char ansiChar);
    char ReadChar();
    void WriteWideChar(char16_t value);
    void WritePChar(const char *text);
    QByteArray ReadPChar();
    void WritePWideChar(const char16_t *text);
    void WriteCurrency(Currency value);
    Currency ReadCurrency();
    void WriteDate(TDateTime value);
    TDateTime ReadDate();
    /// The class's identity in this run; meaningful only to the run that wrote it.
    void WriteClass(const QMetaObject *cls);
    const QMetaObject *ReadClass();
    void WriteBlock(const void *data, int32_t size);
    QByteArray ReadBlock();

    /// A plain object: its class reference, then its extra data. The class needs a
    /// Q_INVOKABLE constructor taking no arguments.
    void WriteObject(QObject *object);
    QObject *ReadObject();
    /// A persistent object: its class name, its published properties, its extra data.
    void WritePersistent(QObject *object);
    QObject *ReadPersistent();
    /// A component: the component stream of the object ("TPF0", class, name, properties).
    void WriteComponent(QObject *component);
    QObject *ReadComponent();

    void WriteVariant(const QVariant &value);
    QVariant ReadVariant();

    void WriteValue(const TVarRec &value);
    /// The result owns its storage.
    void ReadValue(TVarRec &value);

    /// Calls the Q_INVOKABLE MapSaveExtra(TVariableStream*) / MapLoadExtra(...) found
    /// for each class from the object's own up to QObject (excluded).
    void WriteExtra(QObject *object);
    void ReadExtra(QObject *object);

protected:
    virtual QString ClassName() const { return QStringLiteral("TVariableStream"); }
    [[noreturn]] void Error(const QString &message) const;

private:
    void WriteRaw(const void *data, qint64 size);
    void ReadRaw(void *data, qint64 size);
    template <typename T> void WriteNumber(T value);
    template <typename T> T ReadNumber();
    void CallExtra(QObject *object, const char *name);
    void WriteVariantBody(const QVariant &value);
    QVariant ReadVariantBody();

    QIODevice *FStream;
};

/// Carries a persistent object through the component stream (tag 26).
class TPC : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("StreamKind", "Component")
    Q_PROPERTY(QObject *Carried READ Carried WRITE SetCarried)
public:
    Q_INVOKABLE explicit TPC(QObject *owner = nullptr)
        : QObject(owner)
    {
    }
    QObject *Carried() const { return FCarried; }
    void SetCarried(QObject *value) { FCarried = value; }

private:
    QObject *FCarried = nullptr;
};

/// The 10 bytes of an 80-bit extended float, as stored.
void ExtendedToBytes(long double value, unsigned char bytes[10]);
long double ExtendedFromBytes(const unsigned char bytes[10]);

/// Makes classes creatable by name for component streams (objects of tags 26 and 27).
/// A class needs a Q_INVOKABLE constructor that takes an optional QObject parent.
void RegisterStreamableClass(const QMetaObject *cls);
const QMetaObject *FindStreamableClass(const QString &className);
