/*
 * Exercises a tagged binary value stream and the typed value records that travel through it. Most
 * tests write values into an in-memory buffer, compare the bytes with a hex string, or read them
 * back in the order of writing and compare the results. Small QObject classes stand for the ways
 * in which an object can be streamed: as a component, as a persistent object, or as a plain object
 * with extra data. Objects read back by class name need their class registered first. A raw record
 * filled by a read or a copy owns its content, so it is either adopted by a TVarValue or released
 * with FreeVarRec.
 */
#include "Containers/Variables.h"
#include "ContainersTestSupport.h"

#include <QBuffer>
#include <QPointer>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// A component with the property kinds the component stream carries.
class TTestComponent : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("StreamKind", "Component")
    Q_PROPERTY(int Number MEMBER FNumber)
    Q_PROPERTY(QString Text MEMBER FText)
    Q_PROPERTY(bool Flag MEMBER FFlag)
    Q_PROPERTY(double Amount MEMBER FAmount)
    Q_PROPERTY(Currency Price MEMBER FPrice)
    Q_PROPERTY(Kind Sort MEMBER FSort)
    Q_PROPERTY(QByteArray Data MEMBER FData)
public:
    enum Kind { kNone, kFirst, kSecond };
    // Q_ENUM gives the meta-object the names of the values. The component stream relies on them,
    // since it carries Sort as the identifier kNone and not as a number.
    Q_ENUM(Kind)
    Q_INVOKABLE explicit TTestComponent(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    // The properties above are bound straight to these fields through MEMBER. The golden component
    // bytes list them in the order of the Q_PROPERTY lines, so adding, moving or renaming one
    // changes the expected bytes.
    int FNumber = 0;
    QString FText;
    bool FFlag = false;
    double FAmount = 0;
    Currency FPrice;
    Kind FSort = kNone;
    QByteArray FData;
};

// A persistent object, and one that is persistent through its ancestor.
class TTestPersistent : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("StreamKind", "Persistent")
    Q_PROPERTY(int Number MEMBER FNumber)
public:
    // Q_INVOKABLE makes the constructor reachable through the meta-object, which is how Qt creates
    // an instance of a class that is known only at run time.
    Q_INVOKABLE explicit TTestPersistent(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    int FNumber = 0;
};

// It carries no StreamKind of its own. Qt's class info lookup also searches the base classes, so
// the inherited entry applies, while Q_OBJECT still gives the class its own name for the stream.
class TTestPersistentChild : public TTestPersistent
{
    Q_OBJECT
    Q_PROPERTY(QString Text MEMBER FText)
public:
    Q_INVOKABLE explicit TTestPersistentChild(QObject *parent = nullptr)
        : TTestPersistent(parent)
    {
    }
    QString FText;
};

// A plain object that appends its own data through the extra-data hooks.
class TExtraObject : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TExtraObject(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    // The two hooks must handle the same items in the same order, otherwise the next value on the
    // stream would be read from the wrong place. Here that is one tagged integer: 4711 is hex 1267
    // and is written as 05 67 12 00 00.
    Q_INVOKABLE void MapSaveExtra(TVariableStream *stream) { stream->WriteInteger(FSecret); }
    Q_INVOKABLE void MapLoadExtra(TVariableStream *stream) { FSecret = stream->ReadInteger(); }
    int FSecret = 0;
};

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the blanks in the expected
// strings only group the bytes: "05 e8030000" gives five bytes.
QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// Runs the writer on a fresh stream and returns the bytes. They are taken while the stream still
// exists, so a write has to reach the buffer at once and cannot wait for the stream's destructor.
QByteArray Written(const std::function<void(TVariableStream &)> &write)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TVariableStream stream(&buffer);
    write(stream);
    return buffer.data();
}

// Reads through a stream over bytes; checks that everything was consumed.
void ReadAll(const QByteArray &bytes, const std::function<void(TVariableStream &)> &read)
{
    // QBuffer works on a non-const array that it does not own. The local copy provides one, and it
    // is declared first so that it outlives the buffer.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TVariableStream stream(&buffer);
    read(stream);
    // Catches a reader that returns the right value but leaves bytes behind, which would otherwise
    // show only when another value follows.
    EXPECT_TRUE(buffer.atEnd());
}

} // namespace

// An item starts with a one-byte tag, and numbers follow with the low byte first: 1000 is hex 3e8,
// so it becomes 05 e8 03 00 00. List marks and booleans are complete with the tag alone.
TEST(ValueStream, GoldenBytesOfEveryWriter)
{
    // Length prefixes differ by kind. A short string has one length byte, a string a four-byte
    // count, and a wide string a four-byte count of 16-bit units, so two characters take four
    // bytes after the count. Currency is its raw 64-bit integer, and a date is a double holding
    // the day number, 45351 for 29.02.2024. A variant is tag 16 followed by a tagged item of its
    // own, with 00 for null and 02 for unassigned.
    const struct
    {
        const char *name;
        std::function<void(TVariableStream &)> write;
        const char *hex;
    } cases[] = {
        { "list begin, list end",
            [](auto &s) {
                s.WriteListBegin();
                s.WriteListEnd();
            },
            "01 00" },
        { "false, true",
            [](auto &s) {
                s.WriteBoolean(false);
                s.WriteBoolean(true);
            },
            "03 04" },
        { "integer", [](auto &s) { s.WriteInteger(1000); }, "05 e8030000" },
        { "negative integer", [](auto &s) { s.WriteInteger(-2); }, "05 feffffff" },
        { "int64", [](auto &s) { s.WriteInt64(-2); }, "06 feffffffffffffff" },
        { "single", [](auto &s) { s.WriteSingle(1.5f); }, "07 0000c03f" },
        { "double", [](auto &s) { s.WriteDouble(1.5); }, "08 000000000000f83f" },
        { "extended", [](auto &s) { s.WriteExtended(1.0L); }, "09 0000000000000080 ff3f" },
        { "short string", [](auto &s) { s.WriteShortString(u"abc"_s); }, "0a 03 616263" },
        { "empty string", [](auto &s) { s.WriteString(QString()); }, "0b 00000000" },
        { "string in Windows-1252", [](auto &s) { s.WriteString(u"Müller"_s); }, "0b 06000000 4dfc6c6c6572" },
        { "wide string", [](auto &s) { s.WriteWideString(u"Ä€"_s); }, "0c 02000000 c400ac20" },
        { "char", [](auto &s) { s.WriteChar('x'); }, "0d 78" },
        { "wide char", [](auto &s) { s.WriteWideChar(u'€'); }, "0e ac20" },
        { "pchar", [](auto &s) { s.WritePChar("ab"); }, "0f 02000000 6162" },
        { "pwidechar", [](auto &s) { s.WritePWideChar(u"ab"); }, "10 02000000 61006200" },
        { "currency", [](auto &s) { s.WriteCurrency(Currency::FromRaw(123456)); }, "11 40e2010000000000" },
        { "date 29.02.2024", [](auto &s) { s.WriteDate(EncodeDate(2024, 2, 29)); }, "12 00000000e024e640" },
        { "block", [](auto &s) { s.WriteBlock("\x0A\x1F\xFF", 3); }, "18 03000000 0a1fff" },
        { "variant integer", [](auto &s) { s.WriteVariant(QVariant(5)); }, "16 05 05000000" },
        { "variant null", [](auto &s) { s.WriteVariant(QVariant::fromValue(nullptr)); }, "16 00" },
        { "variant unassigned", [](auto &s) { s.WriteVariant(QVariant()); }, "16 02" },
        { "variant string", [](auto &s) { s.WriteVariant(QVariant(u"Ö"_s)); }, "16 0c 01000000 d600" },
        { "variant boolean", [](auto &s) { s.WriteVariant(QVariant(true)); }, "16 04" },
        { "guide node: integer and text",
            [](auto &s) {
                // Values follow each other without a separator. In the expected bytes 0b is the
                // string tag and the 0a after it is the length 10, not the tag of a short string.
                s.WriteInteger(3);
                s.WriteString(u"Grundstufe"_s);
            },
            "05 03000000 0b 0a000000 4772756e647374756665" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are turned into spaced hex so that a failure prints readable bytes, and the
        // grouping used in the table does not matter.
        EXPECT_EQ(Written(c.write).toHex(' '), Hex(c.hex).toHex(' '));
    }
}

// The values sit where a reader easily goes wrong: the smallest int64, characters above 127, a
// negative currency and date, and one third, which has no exact binary form and so matches only if
// the full extended precision survives.
TEST(ValueStream, ReadersGiveBackWhatTheWritersWrote)
{
    const QByteArray bytes = Written([](TVariableStream &s) {
        s.WriteListBegin();
        s.WriteInteger(-7);
        s.WriteInt64(INT64_MIN);
        s.WriteSingle(0.25f);
        s.WriteDouble(-1e300);
        s.WriteExtended(1.0L / 3);
        s.WriteShortString(u"Straße"_s);
        s.WriteString(u"Öztürk"_s);
        s.WriteWideString(u"Ωmega"_s);
        s.WriteChar('\xE4');
        s.WritePChar("pc");
        s.WriteCurrency(Currency::FromRaw(-5));
        s.WriteDate(-700000);
        s.WriteBlock("xyz", 3);
        s.WriteListEnd();
    });
    ReadAll(bytes, [](TVariableStream &s) {
        s.ReadListBegin();
        // EndOfList only peeks. The integer after this call is still complete, and after the
        // second call ReadListEnd still finds its mark.
        EXPECT_FALSE(s.EndOfList());
        EXPECT_EQ(s.ReadInteger(), -7);
        EXPECT_EQ(s.ReadInt64(), INT64_MIN);
        EXPECT_EQ(s.ReadSingle(), 0.25f);
        EXPECT_EQ(s.ReadDouble(), -1e300);
        EXPECT_EQ(s.ReadExtended(), 1.0L / 3);
        EXPECT_EQ(s.ReadShortString(), u"Straße"_s);
        EXPECT_EQ(s.ReadString(), u"Öztürk"_s);
        EXPECT_EQ(s.ReadWideString(), u"Ωmega"_s);
        EXPECT_EQ(s.ReadChar(), '\xE4');
        EXPECT_EQ(s.ReadPChar(), QByteArray("pc"));
        EXPECT_EQ(s.ReadCurrency(), Currency::FromRaw(-5));
        EXPECT_EQ(s.ReadDate(), -700000);
        EXPECT_EQ(s.ReadBlock(), QByteArray("xyz"));
        EXPECT_TRUE(s.EndOfList());
        s.ReadListEnd();
    });
}

// Two groups of errors are kept apart: a tag that does not fit the request gives a message
// starting with VariableStream, while a stream that ends too early gives the general read error.
TEST(ValueStream, FormatErrorsNameTheStream)
{
    const struct
    {
        const char *name;
        const char *hex;
        std::function<void(TVariableStream &)> read;
        // In the overflow row both dimensions run from the smallest to the largest int32, which is
        // 2^32 elements each and 2^64 together, more than 64 bits can count. In the row after it
        // the bounds 0 to 65536 announce 65537 elements, but none follow. The cut payload
        // announces five bytes and has two.
        QString message;
    } cases[] = {
        { "integer expected, string found", "0b 00000000", [](auto &s) { s.ReadInteger(); },
            u"VariableStream: Bad type in stream"_s },
        { "list begin expected", "05 01000000", [](auto &s) { s.ReadListBegin(); },
            u"VariableStream: ListBegin expected in stream"_s },
        { "list end expected", "01", [](auto &s) { s.ReadListEnd(); },
            u"VariableStream: ListEnd expected in stream"_s },
        { "variant body of another kind", "16 09", [](auto &s) { s.ReadVariant(); },
            u"VariableStream: SVariantReadError"_s },
        { "class values are not read back", "13 01000000",
            [](auto &s) {
                // ReadValue rejects a class reference standing alone, although the same item, tag
                // 13, is a valid part of a plain object.
                TVarRec v;
                s.ReadValue(v);
            },
            u"VariableStream: Bad type in stream"_s },
        { "wide char values are not read back", "0e 4100",
            [](auto &s) {
                TVarRec v;
                s.ReadValue(v);
            },
            u"VariableStream: Bad type in stream"_s },
        { "pwidechar values are not read back", "10 00000000",
            [](auto &s) {
                TVarRec v;
                s.ReadValue(v);
            },
            u"VariableStream: Bad type in stream"_s },
        { "cut payload", "0b 05000000 4142", [](auto &s) { s.ReadString(); }, u"Stream-Lesefehler"_s },
        { "cut integer", "05 0100", [](auto &s) { s.ReadInteger(); }, u"Stream-Lesefehler"_s },
        { "nothing to peek", "", [](auto &s) { s.EndOfList(); }, u"Stream-Lesefehler"_s },
        { "array bounds whose element count overflows",
            "16 17 05 02000000 05 00000080 05 ffffff7f 05 00000080 05 ffffff7f",
            [](auto &s) { s.ReadVariant(); }, u"VariableStream: SVariantReadError"_s },
        { "array longer than the stream", "16 17 05 01000000 05 00000000 05 00000100",
            [](auto &s) { s.ReadVariant(); }, u"Stream-Lesefehler"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray data = Hex(c.hex);
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        TVariableStream stream(&buffer);
        EXPECT_EQ(ErrorOf([&] { c.read(stream); }), c.message);
    }
    // An interface can be held in a typed value but not streamed. The error comes from the writing
    // side, so this case does not fit the table of byte strings above.
    EXPECT_EQ(ErrorOf([] {
        TVarValue ref = VarRecOf(std::make_shared<int>(1));
        Written([&](TVariableStream &s) { s.WriteValue(ref); });
    }),
        u"streaming interfaces not implemented"_s);
}

TEST(ValueStream, TypedValuesRoundTrip)
{
    // VarRecOfBlock gets only the pointer, so the length of 3 has to come from the block itself.
    // That is why the memory comes from AllocMemBlock.
    void *memory = AllocMemBlock(3);
    std::memcpy(memory, "\x0A\x1F\xFF", 3);
    const TVarValue values[] = {
        VarRecOf(int32_t(-42)),
        VarRecOf(true),
        VarRecOfChar('\xDF'),
        VarRecOf(2.5L),
        VarRecOfShortString(u"kurz"_s),
        VarRecOfBlock(memory),
        VarRecOfPChar(u"nullterminiert"_s),
        VarRecOf(u"Müller"_s),
        VarRecOf(Currency::FromRaw(1190000)),
        VarRecOf(QVariant(3.5)),
        VarRecOfWide(u"Ωmega"_s),
        VarRecOf(int64_t(1) << 40),
    };
    const QByteArray bytes = Written([&](TVariableStream &s) {
        for (const TVarValue &v : values)
            s.WriteValue(v);
    });
    ReadAll(bytes, [&](TVariableStream &s) {
        for (const TVarValue &expected : values) {
            TVarRec v;
            s.ReadValue(v);
            // ReadValue fills a raw record. Adopt hands it to an owning value, so strings and
            // blocks are released at the end of each pass.
            TVarValue read = TVarValue::Adopt(v);
            SCOPED_TRACE(VarRecToString(expected).toStdString());
            // The kind is checked as well because the text alone cannot tell kinds apart: a short
            // string and a long string with the same characters give equal text.
            EXPECT_EQ(read.Rec().VType, expected.Rec().VType);
            EXPECT_EQ(VarRecToString(read), VarRecToString(expected));
        }
    });
    FreeMemBlock(memory);
}

TEST(ValueStream, BooleanThenIntegerReadAsTypedValues)
{
    const QByteArray bytes = Written([](TVariableStream &s) {
        s.WriteValue(VarRecOf(true));
        s.WriteValue(VarRecOf(int32_t(9)));
    });
    // The boolean is the single byte 04. If a reader expected a payload after it, it would swallow
    // the 05 that introduces the integer.
    EXPECT_EQ(bytes.toHex(' '), Hex("04 05 09000000").toHex(' '));
    ReadAll(bytes, [](TVariableStream &s) {
        TVarRec first, second;
        s.ReadValue(first);
        s.ReadValue(second);
        EXPECT_EQ(first.VType, vtBoolean);
        EXPECT_EQ(first.VBoolean, 1);
        EXPECT_EQ(second.VType, vtInteger);
        EXPECT_EQ(second.VInteger, 9);
    });
}

TEST(ValueStream, VariantKindsComeBackAsTheirReadKinds)
{
    // The written and the expected value are separate columns because some kinds change on the
    // way: a float comes back as a double, and an unsigned 64-bit 77 as the text "77". The literal
    // with \xDF is split because the following e would otherwise be taken as another hex digit of
    // the escape.
    const struct
    {
        const char *name;
        QVariant written;
        QVariant read;
    } cases[] = {
        { "single becomes double", QVariant(1.5f), QVariant(1.5) },
        { "double", QVariant(-0.125), QVariant(-0.125) },
        { "currency", QVariant::fromValue(Currency::FromRaw(12345)),
            QVariant::fromValue(Currency::FromRaw(12345)) },
        { "date", QVariant(ToQDateTime(EncodeDateTime(2024, 2, 29, 13, 45))),
            QVariant(ToQDateTime(EncodeDateTime(2024, 2, 29, 13, 45))) },
        { "ANSI string",
            QVariant(QByteArray("Stra\xDF"
                                "e")),
            QVariant(QByteArray("Stra\xDF"
                                "e")) },
        { "other kinds as text", QVariant(qulonglong(77)), QVariant(QByteArray("77")) },
        { "boolean", QVariant(false), QVariant(false) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = Written([&](TVariableStream &s) { s.WriteVariant(c.written); });
        ReadAll(bytes, [&](TVariableStream &s) {
            const QVariant v = s.ReadVariant();
            // QVariant can compare numbers of different types as equal, so 1.5f would match 1.5.
            // Comparing the types makes the change of kind visible.
            EXPECT_EQ(v.metaType(), c.read.metaType());
            EXPECT_EQ(v, c.read);
        });
    }
    // A short string in a variant (written by no writer) reads as a string variant.
    ReadAll(Hex("16 0a 02 4f4b"),
        [](TVariableStream &s) { EXPECT_EQ(s.ReadVariant(), QVariant(QByteArray("OK"))); });
}

// The bounds 1..2 and 0..2 hold 2 * 3 = 6 elements with the values 0 to 50. The last index runs
// fastest: At(2, 1) is element (2 - 1) * 3 + 1 = 4, which is 40.
TEST(ValueStream, TwoDimensionalVariantArrayKeepsBoundsAndPlaces)
{
    TVariantArray array;
    array.Dimensions = 2;
    array.Low[0] = 1;
    array.High[0] = 2;
    array.Low[1] = 0;
    array.High[1] = 2;
    for (int i = 0; i < 6; ++i)
        array.Elements.append(i * 10);
    const QByteArray bytes = Written([&](TVariableStream &s) { s.WriteVariant(QVariant::fromValue(array)); });
    // The head is 27 bytes long: the two tags 16 and 17, then five integers of five bytes each for
    // the number of dimensions and the low and high bound of both. The elements behind it are
    // covered by the round trip.
    EXPECT_EQ(bytes.left(27).toHex(' '),
        Hex("16 17 05 02000000 05 01000000 05 02000000 05 00000000 05 02000000").toHex(' '));
    ReadAll(bytes, [&](TVariableStream &s) {
        const auto read = s.ReadVariant().value<TVariantArray>();
        EXPECT_EQ(read, array);
        EXPECT_EQ(read.At(2, 1), QVariant(40));
    });
}

TEST(TypedValues, CopyIsDeepAndFreeLeavesVoid)
{
    TVarValue text = VarRecOf(u"Ärger"_s);
    TVarRec copy;
    CopyVarRec(text, copy);
    // Different pointers with equal text prove that the copy has its own string, so either record
    // can be freed without touching the other.
    EXPECT_NE(copy.VAnsiString, text.Rec().VAnsiString);
    EXPECT_EQ(*copy.VAnsiString, *text.Rec().VAnsiString);
    FreeVarRec(copy);
    // Freeing also resets the record, so no pointer to the released string stays behind.
    EXPECT_EQ(copy.VType, vtVoid);
    EXPECT_EQ(copy.VPayload, -1);
}

TEST(TypedValues, CopyOfAComponentIsAnotherComponentWithTheSameProperties)
{
    // The class must be registered before the copy, because the new component is created from its
    // class name.
    RegisterStreamableClass(&TTestComponent::staticMetaObject);
    TTestComponent original;
    original.setObjectName(u"Vorlage"_s);
    // No property keeps its default, so one that is lost in the copy shows up. 100000 does not fit
    // into 16 bits and needs a wider integer than the golden bytes below. The data begins with a
    // zero byte, hence the explicit length 2.
    original.FNumber = 100000;
    original.FText = u"Fahrschule Müller"_s;
    original.FFlag = true;
    original.FAmount = 19.5;
    original.FPrice = Currency::FromRaw(4990000);
    original.FSort = TTestComponent::kSecond;
    original.FData = QByteArray("\x00\x01", 2);

    TVarRec clone;
    CopyVarRec(VarRecOf(&original), clone);
    ASSERT_EQ(clone.VType, vtObject);
    ASSERT_NE(clone.VObject, &original);
    auto *copy = qobject_cast<TTestComponent *>(clone.VObject);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->objectName(), u"Vorlage"_s);
    EXPECT_EQ(copy->FNumber, 100000);
    EXPECT_EQ(copy->FText, original.FText);
    EXPECT_TRUE(copy->FFlag);
    EXPECT_EQ(copy->FAmount, 19.5);
    EXPECT_EQ(copy->FPrice, original.FPrice);
    EXPECT_EQ(copy->FSort, TTestComponent::kSecond);
    EXPECT_EQ(copy->FData, original.FData);

    // QPointer turns null when its object is destroyed, which proves that FreeVarRec deletes the
    // cloned component. The pointer copy dangles from then on and must not be used.
    QPointer<QObject> watch = clone.VObject;
    FreeVarRec(clone);
    EXPECT_TRUE(watch.isNull());
}

TEST(TypedValues, ComponentStreamGoldenBytes)
{
    RegisterStreamableClass(&TTestComponent::staticMetaObject);
    TTestComponent c;
    c.FNumber = 1000;
    c.FText = u"A"_s;
    const QByteArray bytes = Written([&](TVariableStream &s) { s.WriteValue(VarRecOf(&c)); });
    // Inside the component the tags have other meanings than in the outer stream: false is 08 here
    // and 03 there. Names have a one-byte length, 0e for the 14 letters of the class name.
    // Integers take the smallest form that fits, so 1000 uses two bytes. Flag, Amount, Price and
    // Sort are written although they still hold their initial values.
    const QByteArray expected = Hex("1b") + "TPF0" + Hex("0e") + "TTestComponent"
        + Hex("00") // class, no name
        + Hex("06") + "Number" + Hex("03 e803") // int16
        + Hex("04") + "Text" + Hex("06 01 41") // short text
        + Hex("04") + "Flag" + Hex("08") // false
        + Hex("06") + "Amount" + Hex("05 00000000000000000000") // extended 0
        + Hex("05") + "Price" + Hex("10 0000000000000000") // currency
        + Hex("04") + "Sort" + Hex("07 05") + "kNone" // identifier
        + Hex("04") + "Data" + Hex("0a 00000000") // binary
        + Hex("00 00");
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
}

TEST(TypedValues, PersistentAndPlainObjectsTravelWithTheirExtraData)
{
    RegisterStreamableClass(&TTestComponent::staticMetaObject);
    TTestComponent persistent;
    persistent.FNumber = 7;
    TExtraObject plain;
    plain.FSecret = 4711;
    const QByteArray bytes = Written([&](TVariableStream &s) {
        // Calling WritePersistent directly bypasses the choice by class: WriteValue would write
        // this object as a component with tag 1b. Here the stream has tag 1a, the class name as a
        // string, and the properties under the prefix Carried. The number 7 fits into one byte and
        // becomes 02 07.
        s.WritePersistent(&persistent);
        s.WriteObject(&plain);
    });
    EXPECT_TRUE(bytes.startsWith(Hex("1a 0b 0e000000") + "TTestComponent" + "TPF0" + Hex("03") + "TPC"
        + Hex("00") + Hex("0e") + "Carried.Number" + Hex("02 07")));
    ReadAll(bytes, [](TVariableStream &s) {
        TVarRec first, second;
        s.ReadValue(first);
        s.ReadValue(second);
        // Both records are adopted before the checks, so both objects are released when the lambda
        // ends. The raw records still point to them until then.
        TVarValue a = TVarValue::Adopt(first), b = TVarValue::Adopt(second);
        EXPECT_EQ(qobject_cast<TTestComponent *>(first.VObject)->FNumber, 7);
        EXPECT_EQ(qobject_cast<TExtraObject *>(second.VObject)->FSecret, 4711);
    });
}

TEST(TypedValues, ObjectValuesAreWrittenByTheirKind)
{
    RegisterStreamableClass(&TTestComponent::staticMetaObject);
    TTestPersistent persistent;
    persistent.FNumber = 7;
    TTestPersistentChild child;
    child.FText = u"Ä"_s;
    TExtraObject plain;
    plain.FSecret = 4711;

    const QByteArray persistentBytes
        = Written([&](TVariableStream &s) { s.WriteValue(VarRecOf(&persistent)); });
    EXPECT_EQ(persistentBytes.toHex(' '),
        (Hex("1a 0b 0f000000") + "TTestPersistent" + "TPF0" + Hex("03") + "TPC" + Hex("00") + Hex("0e")
            + "Carried.Number" + Hex("02 07") + Hex("00 00"))
            .toHex(' '));
    const QByteArray childBytes = Written([&](TVariableStream &s) { s.WriteValue(VarRecOf(&child)); });
    // The length hex 14 is 20, the letters of the child's own name, so only the stream kind is
    // inherited from the ancestor and not the name.
    EXPECT_TRUE(childBytes.startsWith(Hex("1a 0b 14000000") + "TTestPersistentChild" + "TPF0"))
        << childBytes.toHex(' ').toStdString();

    // Plain: tag 25, the class reference item (tag 19 and the class's identity in this
    // run), then the extra data.
    const QByteArray plainBytes = Written([&](TVariableStream &s) { s.WriteValue(VarRecOf(&plain)); });
    // The size is one byte for tag 19, five for the class reference and five for the integer. The
    // test stops here on a mismatch because the slices below rely on these positions.
    ASSERT_EQ(plainBytes.size(), 11);
    EXPECT_EQ(plainBytes.left(2).toHex(' '), Hex("19 13").toHex(' '));
    // The class identity differs from run to run, so the test can only require that it is not
    // zero, the value that stands for a null object.
    EXPECT_NE(plainBytes.mid(2, 4), Hex("00000000"));
    EXPECT_EQ(plainBytes.mid(6).toHex(' '), Hex("05 67120000").toHex(' '));
    // The cast gives the null pointer an object type, so the value is still an object. Its class
    // reference is zero and no extra data follows.
    const QByteArray nilBytes
        = Written([&](TVariableStream &s) { s.WriteValue(VarRecOf(static_cast<QObject *>(nullptr))); });
    EXPECT_EQ(nilBytes.toHex(' '), Hex("19 13 00000000").toHex(' '));

    EXPECT_EQ(StreamKindOf(&TTestComponent::staticMetaObject), TStreamKind::Component);
    EXPECT_EQ(StreamKindOf(&TPC::staticMetaObject), TStreamKind::Component);
    EXPECT_EQ(StreamKindOf(&TTestPersistentChild::staticMetaObject), TStreamKind::Persistent);
    EXPECT_EQ(StreamKindOf(&TExtraObject::staticMetaObject), TStreamKind::Plain);
    EXPECT_EQ(StreamKindOf(&QObject::staticMetaObject), TStreamKind::Plain);
}

// A plain object needs no registration: its copy is a new instance of its class with its
// extra data. A persistent object is copied with its published properties.
TEST(TypedValues, CopiesOfPlainAndPersistentObjects)
{
    TExtraObject plain;
    plain.FSecret = 4711;
    TVarRec plainCopy;
    CopyVarRec(VarRecOf(&plain), plainCopy);
    // From here on the adopting value owns the new object. The raw record remains usable for
    // looking at it but must not be passed to FreeVarRec as well.
    const TVarValue ownedPlain = TVarValue::Adopt(plainCopy);
    ASSERT_EQ(plainCopy.VType, vtObject);
    auto *extra = qobject_cast<TExtraObject *>(plainCopy.VObject);
    ASSERT_TRUE(extra);
    EXPECT_NE(extra, &plain);
    EXPECT_EQ(extra->FSecret, 4711);

    // Only the child class is registered, yet Number, declared in its ancestor, is copied too.
    RegisterStreamableClass(&TTestPersistentChild::staticMetaObject);
    TTestPersistentChild child;
    child.FNumber = -5;
    child.FText = u"Fahrschule Müller"_s;
    TVarRec childCopy;
    CopyVarRec(VarRecOf(&child), childCopy);
    const TVarValue ownedChild = TVarValue::Adopt(childCopy);
    auto *copied = qobject_cast<TTestPersistentChild *>(childCopy.VObject);
    ASSERT_TRUE(copied);
    EXPECT_NE(copied, &child);
    EXPECT_EQ(copied->FNumber, -5);
    EXPECT_EQ(copied->FText, child.FText);

    // A persistent class is read back by name: one that is not registered is not found.
    TTestPersistent unregistered;
    TVarRec none;
    EXPECT_EQ(ErrorOf([&] { CopyVarRec(VarRecOf(&unregistered), none); }),
        u"Klasse TTestPersistent nicht gefunden"_s);
    // A failed copy leaves the target void, so there is nothing to free.
    EXPECT_EQ(none.VType, vtVoid);
}

TEST(TypedValues, UnregisteredClassesAreNotFound)
{
    // The bytes are put together by hand, as no such class exists to write them: the length 0b for
    // the 11 letters of the name, an empty component name and two closing zeros.
    QByteArray bytes = Hex("1b") + "TPF0" + Hex("0b") + "TUnbekannte" + Hex("00 00 00");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TVariableStream stream(&buffer);
    EXPECT_EQ(ErrorOf([&] { stream.ReadComponent(); }), u"Klasse TUnbekannte nicht gefunden"_s);
}

TEST(TypedValues, AsText)
{
    void *block = AllocMemBlock(3);
    std::memcpy(block, "\x0A\x1F\xFF", 3);
    // The object lives on the stack, so a value made from its address must not delete it.
    TExtraObject object;
    // Texts use the German decimal comma, and currency counts ten-thousandths, so raw -1234500 is
    // -123,45. Wide text passes through Windows-1252, which has the euro sign, the dash and Œ,
    // while characters it lacks become question marks. A block is shown as hex pairs, each
    // followed by a blank.
    const struct
    {
        const char *name;
        TVarValue value;
        QString text;
    } cases[] = {
        { "integer", VarRecOf(int32_t(-12)), u"-12"_s },
        { "boolean", VarRecOf(true), u"true"_s },
        { "char", VarRecOfChar('\xFC'), u"ü"_s },
        { "extended", VarRecOf(19.5L), u"19,5"_s },
        { "large extended", VarRecOf(1e20L), u"1E20"_s },
        { "short string", VarRecOfShortString(u"kurz"_s), u"kurz"_s },
        { "memory block", VarRecOfBlock(block), u"0A 1F FF "_s },
        { "object", VarRecOf(static_cast<QObject *>(&object)), u"TExtraObject"_s },
        { "class", VarRecOf(&TExtraObject::staticMetaObject), u"TExtraObject"_s },
        { "wide char: its low byte", VarRecOfWideChar(u'\x20AC'), QString(QChar(0xAC)) },
        { "wide string as ANSI", VarRecOfWide(u"Grüße € – Łódź"_s), u"Grüße € – ?ód?"_s },
        { "zero-terminated wide text as ANSI", VarRecOfPWideChar(u"Œuvre ✓"_s), u"Œuvre ?"_s },
        { "currency", VarRecOf(Currency::FromRaw(-1234500)), u"-123,45"_s },
        { "int64", VarRecOf(int64_t(-9000000000)), u"-9000000000"_s },
        { "interface", VarRecOf(std::make_shared<int>(1)), u"VOID"_s },
        { "void", TVarValue(), u"VOID"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VarRecToString(c.value), c.text);
    }
    FreeMemBlock(block);
    EXPECT_EQ(VarRecAsInteger(VarRecOf(int32_t(5))), 5);
    // A string is not parsed: the text 5 gives 0, just as any other text would here only if it
    // held no integer kind.
    EXPECT_EQ(VarRecAsInteger(VarRecOf(u"5"_s)), 0);
    EXPECT_EQ(VarRecAsExtended(VarRecOf(0.5L)), 0.5L);
    EXPECT_EQ(VarRecAsCurrency(VarRecOf(Currency(3))), Currency(3));
}

#include "VariablesTest.moc"
