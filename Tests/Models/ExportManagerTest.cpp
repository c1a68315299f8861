/*
 * Exercises the exchange of records between two branches, from single bytes up to whole files. The
 * format tests compare headers, infos and records with bytes written by hand. The database tests
 * follow one path: fill branch A, export selected type codes into a sealed file, switch to branch
 * B, select the codes there and import. They then look at the result code, at the messages shown
 * and at the rows stored. Helpers at the top take archives and records apart without the program's
 * objects, so a mistake in reading an object cannot hide one in writing it.
 */
#include "Database/u_Schema.h"
#include "ExchangeTestSupport.h"

#include "Containers/NanoZipUnzip.h"
#include "GuiTestSupport.h"
#include "Models/u_BVBenutzerBOM.h"
#include "Models/u_BerichtBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_InstallationBOM.h"
#include "Models/u_MainBOM.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Rtl/ComponentStream.h"
#include "Platform/Widgets/u_MessageWindow.h"
#include "TextPrinter.h"

#include <QBuffer>
#include <QDir>
#include <QMetaProperty>
#include <QProcess>
#include <QScopeGuard>
#include <memory>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// Collects the texts of the messages shown so far, in order, so that a test can compare the whole
// list; this also catches a message too many.
QStringList Texts(const ScopedMessagePresenter &messages)
{
    QStringList texts;
    for (const MessageRequest &r : messages.Requests())
        texts << r.Text;
    return texts;
}

// Blanks in the text are skipped by fromHex, so bytes can be grouped by meaning, as in "06 10".
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Gives a property name as records hold it, a length byte and then the characters: "Name" becomes
// 04 and four letters. A single byte holds the length, so the text must stay below 256 bytes.
QByteArray name(const char *text)
{
    return QByteArray(1, static_cast<char>(qstrlen(text))) + text;
}

// The entries of an archive in their order.
TExchangeEntries entriesOf(const QByteArray &file)
{
    // QBuffer needs an array it may change, and the buffer and the reader work on it until the
    // function returns, hence a local copy of the parameter.
    QByteArray archive = file;
    QBuffer container(&archive);
    container.open(QIODevice::ReadOnly);
    TNanoUnZip unzip;
    unzip.SetContainer(&container);
    TExchangeEntries entries;
    for (int i = 0; i < unzip.ContentCount(); ++i) {
        TNanoContent content;
        unzip.GetContent(i, &content);
        entries.emplace_back(content.Name(), content.Stream()->data());
    }
    return entries;
}

// The property entries of each record of an entry, by OID: name and the value's bytes
// (the class name under "<Klasse>"). Read without the objects, so that a value the reader
// would invent cannot hide a value that did not arrive.
using TRecordValues = QMap<QString, QByteArray>;
QHash<QString, TRecordValues> recordsByOID(const QByteArray &entry)
{
    // Walks the stream in the writer's layout: the signature, an outer list, and in it one list
    // per record that starts with the class name and goes on with pairs of name and value. Each
    // loop stops at its end mark, which ReadListEnd then consumes.
    QHash<QString, TRecordValues> records;
    TComponentReader reader(entry);
    reader.ReadSignature();
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        reader.ReadListBegin();
        TRecordValues values;
        values.insert(u"<Klasse>"_s, reader.ReadString().toUtf8());
        while (!reader.EndOfList()) {
            const QString property = reader.ReadPropName();
            // The position is taken after the name and before the value, so the slice holds the
            // value's tag together with its content. Two values that are equal but written under
            // different tags therefore count as different.
            const qsizetype start = reader.Position();
            reader.SkipValue();
            values.insert(property, entry.mid(start, reader.Position() - start));
        }
        reader.ReadListEnd();
        // The value of ObjectOID starts with its tag and its length, 06 10, and mid(2) leaves the
        // sixteen characters. A record without an OID would be filed under an empty key.
        records.insert(QString::fromLatin1(values.value(u"ObjectOID"_s).mid(2)), values);
    }
    return records;
}

// What a pass gives a property: its zero value (what the writer leaves out), or a value
// other than the constructor's. References name a stored training, which details lock.
QVariant passValue(const QMetaProperty &p, const QVariant &constructed, bool zero, const QString &reference)
{
    const QMetaType type = p.metaType();
    if (p.isEnumType()) {
        const QMetaEnum e = p.enumerator();
        // In the zero pass the first enumerator is returned at once. In the other pass it is the
        // first one that differs from the constructor's value, and an enumeration with a single
        // value falls through to that value.
        for (int i = 0; i < e.keyCount(); ++i)
            if (zero || e.value(i) != constructed.toInt())
                return e.value(i);
        return constructed;
    }
    // A QVariant made from a type alone holds that type's default value: false, 0 or an empty
    // text.
    if (zero)
        return QVariant(type);
    switch (type.id()) {
    case QMetaType::Bool:
        return !constructed.toBool();
    case QMetaType::Double:
        // The second number is used only if the constructor already sets 7.5, so the result
        // differs from the constructor's value in either case. The texts X and Y below work the
        // same way.
        return constructed.toDouble() == 7.5 ? 8.5 : 7.5;
    case QMetaType::QString:
        // A text property whose name ends in OID names another row, so it gets the OID of a row
        // that exists; X would be refused by the database.
        if (QByteArray(p.name()).endsWith("OID"))
            return reference;
        return constructed.toString() == u"X"_s ? u"Y"_s : u"X"_s;
    default:
        // Currency has no fixed type id that a case label could use, so it is compared here. The
        // raw 12345 adds 1.2345, which uses all four decimal places.
        if (type == QMetaType::fromType<Currency>())
            return QVariant::fromValue(constructed.value<Currency>() + Currency::FromRaw(12345));
        // The remaining types are treated as integers: one more than the constructor's value,
        // converted back to the property's own type so that the write accepts it.
        QVariant next(constructed.toLongLong() + 1);
        next.convert(type);
        return next;
    }
}

// A ZIP archive of one entry of size zero bytes, deflated: blocks of zeros flushed to byte
// boundaries, so that one block's bytes repeat, as a decompression bomb is made.
QByteArray ZipOfZeros(const QString &name, qint64 size)
{
    // The size is made up of whole blocks of this length. A size that is not a multiple of 1 MiB
    // would leave the headers stating more bytes than the data unpacks to.
    constexpr qint64 Block = 1024 * 1024;
    const QByteArray zeros(Block, '\0');
    z_stream z {};
    // The negative window size asks zlib for a raw deflate stream without its own header and
    // checksum, which is the form a ZIP entry holds.
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray chunk(Block, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
    z.avail_in = Block;
    z.next_out = reinterpret_cast<Bytef *>(chunk.data());
    z.avail_out = Block;
    // A full flush ends on a byte boundary and forgets the earlier data, so the compressed block
    // depends on nothing before it and can be repeated any number of times.
    deflate(&z, Z_FULL_FLUSH);
    chunk.resize(Block - z.avail_out);
    QByteArray end(64, '\0');
    z.next_out = reinterpret_cast<Bytef *>(end.data());
    z.avail_out = 64;
    // Finishing without new input gives only the closing bytes of the stream. They are added once,
    // after the last repeated block.
    deflate(&z, Z_FINISH);
    end.resize(64 - z.avail_out);
    deflateEnd(&z);
    QByteArray data;
    const uLong blockCrc
        = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(zeros.constData()), Block);
    uLong crc = crc32(0, nullptr, 0);
    for (qint64 i = 0; i < size / Block; ++i) {
        data += chunk;
        // Combines the checksum so far with that of one more block, without running over the zeros
        // again. For 3500 blocks this saves reading 3.5 GB.
        crc = crc32_combine(crc, blockCrc, Block);
    }
    data += end;
    const QByteArray fileName = name.toUtf8();
    // Appends a number in the given count of bytes with the low byte first, the order ZIP uses: 20
    // in two bytes becomes 14 00.
    const auto le = [](QByteArray &out, quint64 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    // Writes the head of the entry in its local or its central form. Both share the middle fields
    // in the same order; the central one adds the version of the maker in front and five fields
    // before the name. Size and checksum must be known by now, because they are stated in the
    // head.
    const auto entryHead = [&](QByteArray &out, bool central) {
        le(out, central ? 0x02014b50 : 0x04034b50, 4);
        if (central)
            le(out, 20, 2);
        le(out, 20, 2); // version needed
        le(out, 0, 2); // flags
        le(out, 8, 2); // deflated
        le(out, 0, 4); // time and date
        le(out, crc, 4);
        le(out, quint64(data.size()), 4);
        // The size is stored in four bytes. The 3500 MiB used by the test are 3,670,016,000 bytes,
        // still below the limit of 4,294,967,295, so no ZIP64 fields are needed.
        le(out, quint64(size), 4);
        le(out, quint64(fileName.size()), 2);
        le(out, 0, 2); // extra
        if (central) {
            le(out, 0, 2); // comment
            le(out, 0, 2); // disk
            le(out, 0, 2); // internal attributes
            le(out, 0, 4); // external attributes
            le(out, 0, 4); // offset of the local header
        }
        out += fileName;
    };
    QByteArray zip;
    entryHead(zip, false);
    zip += data;
    const qsizetype directory = zip.size();
    entryHead(zip, true);
    const qsizetype directorySize = zip.size() - directory;
    // The end record takes 22 bytes: signature, two disk numbers, the entry count twice, size and
    // position of the directory, and the length of a comment. A reader starts from here to find
    // the directory.
    le(zip, 0x06054b50, 4);
    le(zip, 0, 4); // disks
    le(zip, 1, 2);
    le(zip, 1, 2);
    le(zip, quint64(directorySize), 4);
    le(zip, quint64(directory), 4);
    le(zip, 0, 2);
    return zip;
}

} // namespace

// --- the byte format ------------------------------------------------------------------------

TEST(ExchangeFormat, HeaderBytesAreKeptExactly)
{
    TExportFileHeader header;
    header.FormatVersion = 1;
    header.Created = 45275; // 14.12.2023
    header.Expiry = 45282;
    header.Recipients = QStringList { u"A0000000000000B1"_s, u"A0000000000000B2"_s };
    // Dates follow tag 11 as eight-byte doubles with the low byte first: 45275 is
    // 40E61B6000000000. The recipients are one text joined by a comma, 16 + 1 + 16 = 33
    // characters, hence the length 21 in hex.
    const QByteArray expected = "TPF0" + hex("0201 0201") + hex("11 00000000601be640")
        + hex("11 00000000401ce640") + hex("06 21") + "A0000000000000B1,A0000000000000B2" + hex("0200");
    EXPECT_EQ(header.Save().toHex(' '), expected.toHex(' '));

    // Loads the expected bytes and not the saved ones, so reading is checked against the fixed
    // format even if Save should change.
    TExportFileHeader read;
    read.Load(expected);
    EXPECT_EQ(read.FormatVersion, 1);
    EXPECT_EQ(read.Created, 45275);
    EXPECT_EQ(read.Expiry, 45282);
    EXPECT_EQ(read.Recipients, header.Recipients);
}

TEST(ExchangeFormat, InfoBytesAndVersion)
{
    TExportFileInfo info;
    info.Kind = TExportFileInfo::ekStandardBerichte;
    info.Content = u"[Allgemein]\r\nVersion=7"_s;
    // The content has 11 characters for the section, 2 for the line break and 9 for the version
    // line, together 22 or 16 in hex.
    const QByteArray expected = "TPF0" + hex("0201 0201 06 16") + "[Allgemein]\r\nVersion=7";
    EXPECT_EQ(info.Save().toHex(' '), expected.toHex(' '));
    TExportFileInfo read;
    read.Load(expected);
    EXPECT_EQ(read.Kind, 1);
    EXPECT_EQ(read.StandardBerichteVersion(), 7);
    // The version counts only in the section [Allgemein]. Under another section name the result is
    // 0, not an error.
    read.Content = u"[Main]\r\nVersion=7"_s;
    EXPECT_EQ(read.StandardBerichteVersion(), 0);
}

TEST(ExchangeFormat, CommaTextQuotesWhatNeedsIt)
{
    const QStringList items { u"A0000000000000B1"_s, u"mit Blank"_s, u"a,b"_s, u"sag \"ja\""_s };
    // An item with a blank, a comma or a quote is put in quotes, and a quote inside it is doubled.
    // Plain OIDs stay bare, which keeps the recipient list of a header free of quotes.
    const QString text = ToCommaText(items);
    EXPECT_EQ(text, u"A0000000000000B1,\"mit Blank\",\"a,b\",\"sag \"\"ja\"\"\""_s);
    EXPECT_EQ(FromCommaText(text), items);
}

// A record written by hand: every tag the writer uses, the extended values included.
TEST(ExchangeFormat, RecordBytesWrittenByHand)
{
    TTestKunde kunde;
    kunde.SetName(u"Müller"_s);
    kunde.SetGeburtsdatum(1.5);
    kunde.SetGuthaben(Currency::FromDouble(133.33));
    kunde.SetAktiv(true);
    kunde.SetArt(TTestKunde::artFirma);
    kunde.SetAnzahl(300);
    kunde.SetOIDAsString(u"A0000000000000E1"_s);
    QByteArray data;
    TComponentWriter writer(data);
    kunde.WriteObject(&writer);
    // The name takes 7 bytes in UTF-8 for 6 characters, less than twice as many, so it has the
    // UTF-8 tag 14 and not the wide one. 300 no longer fits one byte and is written as 03 with
    // 2C01. Notiz and Rabatt are not set and do not appear, while Farbe is written although the
    // test never sets it.
    const QByteArray expected = hex("01 06 0a") + "TTestKunde" //
        + name("Name") + hex("14 07000000") + "M\xc3\xbcller" //
        + name("Geburtsdatum") + hex("05 00000000000000c0ff3f") //
        + name("Guthaben") + hex("05 0018ae47e17a54850640") //
        + name("Aktiv") + hex("09") //
        + name("Farbe") + hex("04 ffffff00") //
        + name("Art") + hex("07") + name("artFirma") //
        + name("Anzahl") + hex("03 2c01") //
        + name("ObjectOID") + hex("06 10") + "A0000000000000E1" + hex("00");
    EXPECT_EQ(data.toHex(' '), expected.toHex(' '));
}

TEST(ExchangeFormat, RecordsReadEveryStringForm)
{
    const struct
    {
        const char *name;
        QByteArray value;
        QString expected;
    } cases[] = {
        { "Windows-1252", hex("06 06") + "M\xfcller", u"Müller"_s },
        { "long Windows-1252", hex("0c 03000000") + "\x80\x20\xe4", u"€ ä"_s },
        { "UTF-8", hex("14 07000000") + "M\xc3\xbcller", u"Müller"_s },
        { "UTF-16", hex("12 03000000 d600 5f00 2c01"), u"Ö_Ĭ"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The record starts at its first property, since ReadObjectProperties expects the opening
        // mark and the class name to have been read. The values after the text show that each form
        // is consumed to its exact end; one byte too few or too many would spoil Anzahl.
        const QByteArray record = name("Name") + c.value + name("Anzahl") + hex("02 05") + name("Rabatt")
            + hex("04 02000000") + name("ObjectOID") + hex("06 10") + "A0000000000000E1" + hex("00");
        TTestKunde kunde;
        TComponentReader reader(record);
        kunde.ReadObjectProperties(reader);
        EXPECT_EQ(kunde.Name(), c.expected);
        EXPECT_EQ(kunde.Anzahl(), 5);
        EXPECT_EQ(kunde.Rabatt(), 2.0); // an integer tag for a float property
        EXPECT_EQ(kunde.OIDAsString(), u"A0000000000000E1"_s);
    }
    TTestKunde kunde;
    // A property name the class does not know raises EReadError and is not skipped, although its
    // value is well formed.
    const QByteArray unknown = name("Unbekannt") + hex("02 01 00");
    TComponentReader reader(unknown);
    EXPECT_THROW(kunde.ReadObjectProperties(reader), EReadError);
}

// Names in any order read as in the writer's: the last of a name counts, and a text the record
// leaves out is empty, whatever the object held.
TEST(ExchangeFormat, RecordsReadInAnyOrder)
{
    const QByteArray meier = name("Name") + hex("06 05") + "Meier";
    const QByteArray kim = name("Name") + hex("06 03") + "Kim";
    const QByteArray anzahl = name("Anzahl") + hex("02 05");
    const QByteArray notiz = name("Notiz") + hex("06 02") + "ab";
    const QByteArray oid = name("ObjectOID") + hex("06 10") + "A0000000000000E1";
    const struct
    {
        const char *name;
        QByteArray record;
        QString Name;
        QString Notiz;
    } cases[] = {
        { "declaration order", meier + anzahl + notiz + oid, u"Meier"_s, u"ab"_s },
        { "reversed", oid + notiz + anzahl + meier, u"Meier"_s, u"ab"_s },
        { "a name twice", meier + anzahl + kim + oid, u"Kim"_s, QString() },
        { "a name again after a later one", meier + notiz + kim + oid, u"Kim"_s, u"ab"_s },
        { "only the OID", oid, QString(), QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TTestKunde kunde;
        // The old values make a left-out text visible: if the reader did not clear it, "vorher"
        // would remain.
        kunde.SetName(u"vorher"_s);
        kunde.SetNotiz(u"vorher"_s);
        TComponentReader reader(c.record + hex("00"));
        kunde.ReadObjectProperties(reader);
        EXPECT_EQ(kunde.Name(), c.Name);
        EXPECT_EQ(kunde.Notiz(), c.Notiz);
        EXPECT_EQ(kunde.OIDAsString(), u"A0000000000000E1"_s);
        // The end mark 00 must have been consumed too, or the next record in a list would start at
        // the wrong byte.
        EXPECT_TRUE(reader.AtEnd());
    }
}

// New objects of changing classes: each gets the zero values that its record leaves out,
// where its constructor set others.
TEST(ExchangeFormat, NewObjectsGetTheLeftOutValuesAtZero)
{
    // One reset object serves both classes in turn, for two rounds. Anything it keeps about a
    // class must therefore be exchanged when the class changes and still be right when the first
    // class comes back.
    TNewObjectReset reset;
    for (int i = 0; i < 2; ++i) {
        TAusbildung ausbildung; // registered today, paid in cash
        // Makes sure the constructor really sets these values; otherwise the checks after Apply
        // would hold without Apply doing anything.
        ASSERT_NE(ausbildung.Anmeldedatum(), 0);
        ASSERT_FALSE(ausbildung.Zahlweise().isEmpty());
        reset.Apply(ausbildung);
        EXPECT_EQ(ausbildung.Anmeldedatum(), 0);
        EXPECT_TRUE(ausbildung.Zahlweise().isEmpty());
        EXPECT_TRUE(ausbildung.Aktiv()); // a Boolean is always written
        TTestKunde kunde;
        reset.Apply(kunde);
        EXPECT_TRUE(kunde.Name().isEmpty());
    }
}

// --- the manager on two branches -------------------------------------------------------------

class ExportManagerDB : public ExchangeFixture
{
};

TEST_F(ExportManagerDB, EveryExchangedClassRoundTripsThroughItsRecord)
{
    FillBranchA();
    TExportManager manager;
    for (const TExportItem &item : manager.Items()) {
        SCOPED_TRACE(item.ClassName().toStdString());
        // Each exchanged type needs a registered class, because the import creates objects by
        // class name, and a name for its full read.
        const QMetaObject *cls = FindPerObjClass(item.ClassName());
        ASSERT_NE(cls, nullptr);
        EXPECT_FALSE(FullReplicationVisitorName(cls).isEmpty());
    }
    const QByteArray file = ExportFrom(manager,
        { 100, 101, 110, 111, 120, 121, 122, 123, 124, 125, 130, 131, 132, 133, 140, 150, 151, 152, 170, 171,
            175, 176, 200, 201, 202 });
    ASSERT_FALSE(file.isEmpty());
    SwitchToBranchB();
    TExportManager importer;
    SelectAll(importer);
    EXPECT_EQ(Import(importer, file), 0);
    EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 1);
    EXPECT_EQ(Count(u"AUSBILDUNG"_s), 1);
    EXPECT_EQ(Count(u"PRAXISFAHRSTUNDE"_s), 2);
    EXPECT_EQ(Scalar(u"select NACHNAME from FAHRSCHUELER"_s), u"Öztürk-Müller"_s);
    // The amount comes back with the four decimal places of its column, so a loss in the ten-byte
    // form of the record would show here.
    EXPECT_EQ(Scalar(u"select BETRAG from KOSTENPOSTEN"_s), u"133.3300"_s);
    // Read back, nothing differs: a second run stores nothing.
    TExportManager again;
    SelectAll(again);
    int asked = 0;
    // Answers each question with yes, so a record that wrongly counted as different would be both
    // asked about and stored. The two zeros below rule out either.
    again.OnConflict = [&](TCustomDBObject *, TCustomDBObject *, bool &take) {
        ++asked;
        take = true;
    };
    EXPECT_EQ(Import(again, file), 0);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(again.StoredCount(), 0);
}

// Each stored property of every exchanged class, once at its zero value and once at a value
// other than the constructor's, arrives at the other branch as it was sent.
TEST_F(ExportManagerDB, EveryStoredPropertyArrivesWithTheSendersValue)
{
    TExportManager manager;
    // Builds a 16-character OID from the type code and the pass: code 120 gives C000000000001200
    // in the zero pass and C000000000001201 in the other. Both records of a type can thus lie in
    // one table and be found again by code and pass.
    const auto oidOf = [](int code, bool zero) { return u"C00000000000%1%2"_s.arg(code).arg(zero ? 0 : 1); };
    // The rows every name names (the one of the training, code 120, which the loop makes):
    // the database stores a name only of a row that is there.
    QSet<QString> masters;
    for (const TSchemaReference &r : SchemaReferences())
        masters.insert(r.Master);
    // The training gets its row from the loop itself, under the same OID; inserting it here as
    // well would make that save fail on a duplicate key.
    masters.remove(u"AUSBILDUNG"_s);
    for (const QString &master : std::as_const(masters))
        InsertRows(master, { oidOf(120, false) });
    for (const bool zero : { true, false }) {
        for (const TExportItem &item : manager.Items()) {
            SCOPED_TRACE(item.ClassName().toStdString() + (zero ? ", zero" : ", other"));
            std::unique_ptr<TPerObjAbs> created(CreatePerObj(item.ClassName()));
            auto *object = qobject_cast<TCustomDBObject *>(created.get());
            ASSERT_NE(object, nullptr);
            const QMetaObject *mo = object->metaObject();
            // Starting after QObject's own properties leaves out objectName, which is not part of
            // a record.
            for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
                const QMetaProperty p = mo->property(i);
                if (p.isWritable() && p.isStored()) {
                    EXPECT_TRUE(p.write(object, passValue(p, p.read(object), zero, oidOf(120, zero))))
                        << p.name();
                }
            }
            object->SetOIDAsString(oidOf(item.TypeCode(), zero));
            // posCreate makes Save insert the row. The state is then set to posUpdate by hand,
            // because the two groups below change a row that exists by now.
            object->SetObjectState(posCreate);
            object->Save();
            // The template and the layout have groups of their own, as the import runs them.
            object->SetObjectState(posUpdate);
            if (item.TypeCode() == 140)
                ExecuteVisitorGroup(u"UpdateLeitfadenLayoutSource"_s, object);
            if (item.TypeCode() == 210)
                ExecuteVisitorGroup(u"SaveBerichtBerichtSource"_s, object);
        }
    }
    QHash<int, QByteArray> sent;
    // The entries are read before the switch to branch B, as FullEntry reads from the database
    // that is current.
    for (const TExportItem &item : manager.Items())
        sent.insert(item.TypeCode(), FullEntry(item.TypeCode()));
    TExportManager exporter;
    SelectAll(exporter);
    // The code list is empty because SelectAll has already selected the types.
    const QByteArray file = ExportFrom(exporter, {});
    SwitchToBranchB();
    TExportManager importer;
    SelectAll(importer);
    ASSERT_EQ(Import(importer, file), 0);

    for (const TExportItem &item : manager.Items()) {
        const auto before = recordsByOID(sent.value(item.TypeCode()));
        const auto after = recordsByOID(FullEntry(item.TypeCode()));
        for (const bool zero : { true, false }) {
            SCOPED_TRACE(item.ClassName().toStdString() + (zero ? ", zero" : ", other"));
            const TRecordValues a = before.value(oidOf(item.TypeCode(), zero));
            const TRecordValues b = after.value(oidOf(item.TypeCode(), zero));
            // Without this check a record missing on both sides would compare as equal.
            ASSERT_FALSE(a.isEmpty());
            // Takes the names from both sides. A property found on one side only is compared with
            // empty bytes and fails, so additions are noticed as well as losses.
            QStringList names = a.keys() + b.keys();
            names.removeDuplicates();
            for (const QString &property : std::as_const(names))
                EXPECT_EQ(
                    b.value(property).toHex(' ').toStdString(), a.value(property).toHex(' ').toStdString())
                    << property.toStdString();
        }
    }
    // A tax-free cost item, an extra cost at 0 % and an instructor without marital status.
    EXPECT_EQ(
        Scalar(u"select STEUERSATZ from KOSTENPOSTEN where OID = :P1"_s, oidOf(124, true)).toDouble(), 0);
    EXPECT_EQ(
        Scalar(u"select STEUERSATZ from PREIS_ZUSATZKOSTEN where OID = :P1"_s, oidOf(171, true)).toDouble(),
        0);
    EXPECT_EQ(Scalar(u"select FAMILIENSTAND from FAHRLEHRER where OID = :P1"_s, oidOf(112, true)).trimmed(),
        QString());
}

TEST_F(ExportManagerDB, ConflictsAskAndTheAnswerDecides)
{
    FillBranchA();
    TExportManager manager;
    const QByteArray file = ExportFrom(manager, { 111 });
    SwitchToBranchB();
    TExportManager first;
    first.FindItem(111)->IncSelectCount();
    ASSERT_EQ(Import(first, file), 0);
    // Changes the row at branch B only, so the next import of the same file meets a record with
    // the same OID and another content.
    Exec(u"update FAHRSCHUELER set NACHNAME = 'Lokal'"_s);

    // The order matters: after "keep" the local name is still there and the second round meets the
    // same conflict. The other way round, the second import would find equal records and ask
    // nothing.
    for (const bool take : { false, true }) {
        SCOPED_TRACE(take ? "take" : "keep");
        TExportManager importer;
        importer.FindItem(111)->IncSelectCount();
        int asked = 0;
        importer.OnConflict = [&](TCustomDBObject *imported, TCustomDBObject *local, bool &answer) {
            ++asked;
            EXPECT_EQ(imported->property("Nachname").toString(), u"Öztürk-Müller"_s);
            EXPECT_EQ(local->property("Nachname").toString(), u"Lokal"_s);
            answer = take;
        };
        EXPECT_EQ(Import(importer, file), 0);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(Scalar(u"select NACHNAME from FAHRSCHUELER"_s), take ? u"Öztürk-Müller"_s : u"Lokal"_s);
    }
}

TEST_F(ExportManagerDB, AReportMarkedSOverwritesWithoutAsking)
{
    // The marker 's' in EXPORTOPTION travels with the record. The export and the import use the
    // same database here, so the name changed in between is the difference that would otherwise
    // raise a question.
    Exec(
        u"insert into BERICHT (OID, BERICHT_RID, NAME, EXPORTOPTION) values ('A0000000000000F1', 40000, 'Eigen', 's')"_s);
    TExportManager manager;
    const QByteArray file = ExportFrom(manager, { 210 });
    Exec(u"update BERICHT set NAME = 'Geändert' where OID = 'A0000000000000F1'"_s);
    TExportManager importer;
    importer.FindItem(210)->IncSelectCount();
    bool asked = false;
    importer.OnConflict = [&](TCustomDBObject *, TCustomDBObject *, bool &) { asked = true; };
    EXPECT_EQ(Import(importer, file), 0);
    EXPECT_FALSE(asked);
    EXPECT_EQ(Scalar(u"select NAME from BERICHT where OID = 'A0000000000000F1'"_s), u"Eigen"_s);
}

// A package, the program's own plain one or a sealed file of kind 1, renews standard definitions
// only, and a new one becomes active only for a report id that has no active definition. The
// program's own package changes them without a question; the sealed file lists them and asks,
// "Nein" being the default.
TEST_F(ExportManagerDB, PackagesRenewOnlyStandardReportsAndKeepTheActiveChoice)
{
    const struct
    {
        const char *oid;
        int rid;
    } records[] = {
        { "A0000000000000F1", 16300 }, // the school's own journal
        { "DEF0000000016300", 16300 }, // an older standard journal
        { "DEF0000000017300", 17300 }, // new, its id has no active definition
        { "DEF0000000016400", 16400 }, // new, the school's own of the id is active
        { "B0000000000000F3", 17400 }, // new, not a standard definition
    };
    QByteArray df210;
    // Builds the entry by hand in the layout the import reads: the signature, an opened list, one
    // record after another and the end of the list.
    TComponentWriter writer(df210);
    writer.WriteSignature();
    writer.WriteListBegin();
    for (const auto &r : records) {
        TBericht bericht;
        bericht.SetOIDAsString(QString::fromLatin1(r.oid));
        bericht.SetBerichtRID(r.rid);
        bericht.SetBerichtVersion(9);
        bericht.SetName(u"Paket"_s);
        bericht.SetBerichtSource(u"<report version=\"1\"/>"_s);
        bericht.WriteObject(&writer);
    }
    writer.WriteListEnd();
    TExportFileHeader header;
    header.FormatVersion = 1;
    header.Expiry = Today();
    header.Recipients = { BranchB };
    TExportFileInfo info;
    info.Kind = TExportFileInfo::ekStandardBerichte;
    const struct
    {
        const char *name;
        QByteArray file;
        bool own;
    } files[] = {
        { "the program's own package", TExportManager::BuildStandardBerichtePackage(df210, 9), true },
        { "sealed file of kind 1",
            Sealed(BuildExchangeArchive(
                { { u"Header"_s, header.Save() }, { u"Info"_s, info.Save() }, { u"DF210"_s, df210 } })),
            false },
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        // Both files must meet the same starting point, since the first one has already renewed
        // and added reports.
        Exec(u"delete from BERICHT"_s);
        for (const QVariantList &values : { QVariantList { u"A0000000000000F1"_s, 16300, u"Eigen"_s },
                 QVariantList { u"DEF0000000016300"_s, 16300, u"Alt"_s },
                 QVariantList { u"A0000000000000F2"_s, 16400, u"Eigen"_s } })
            Exec(u"insert into BERICHT (OID, BERICHT_RID, BERICHT_VERSION, NAME) values (:P1, :P2, 1, :P3)"_s,
                values);
        // Makes the school's own definitions of 16300 and 16400 active. The id 17300 is left
        // without one, which is the only case where a new report may become active.
        Exec(u"execute procedure SET_BERICHT_AKTIV('A0000000000000F1')"_s);
        Exec(u"execute procedure SET_BERICHT_AKTIV('A0000000000000F2')"_s);
        TExportManager importer;
        importer.FindItem(210)->IncSelectCount();
        if (f.own)
            MakeOwnPackage(importer, f.file);
        // Answers yes although no is the default, so the import goes on and the rows can be
        // checked. The program's own package must not get here at all.
        ScopedMessagePresenter answers([](const MessageRequest &r) {
            EXPECT_EQ(r.DefaultButton, mrNo);
            return mrYes;
        });
        EXPECT_EQ(Import(importer, f.file), 0);
        if (f.own) {
            EXPECT_TRUE(answers.Requests().isEmpty());
        } else {
            ASSERT_EQ(answers.Requests().size(), 1);
            const QString &text = answers.Requests().at(0).Text;
            EXPECT_TRUE(
                text.startsWith(u"Die Datei ändert folgende Standard-Berichte dieser Installation:"_s));
            // One report is replaced, version 1 by 9, and two are new. The records that are not
            // standard definitions do not appear in the question, so "neu" must be found exactly
            // twice.
            EXPECT_TRUE(text.contains(u"- Paket (Version 9 statt 1)"_s)) << text.toStdString();
            EXPECT_EQ(text.count(u"- Paket (neu, Version 9)"_s), 2) << text.toStdString();
        }
        // Puts name, version and active flag into one text, so a single comparison covers all
        // three. A missing row gives an empty result, as the last check expects.
        const auto row = [this](const char *oid) {
            return Scalar(
                u"select NAME || ' ' || BERICHT_VERSION || ' ' || BERICHT_AKTIV from BERICHT where OID = :P1"_s,
                QString::fromLatin1(oid));
        };
        EXPECT_EQ(row("A0000000000000F1"), u"Eigen 1 T"_s);
        EXPECT_EQ(row("DEF0000000016300"), u"Paket 9 F"_s);
        EXPECT_EQ(row("DEF0000000017300"), u"Paket 9 T"_s);
        EXPECT_EQ(row("DEF0000000016400"), u"Paket 9 F"_s);
        EXPECT_EQ(row("A0000000000000F2"), u"Eigen 1 T"_s);
        EXPECT_EQ(row("B0000000000000F3"), QString());
    }
}

// A standard report taken from an exchange file of the organisation, changed or new, holds the
// definition the file carries, whatever its version, as one of a package does; a new one becomes
// active only for a report id without an active definition, and a changed one keeps the choice
// made here.
TEST_F(ExportManagerDB, AStandardReportFromAnExchangeFileHoldsTheDefinitionItCarries)
{
    Exec(u"insert into BERICHT (OID, BERICHT_RID, BERICHT_VERSION, NAME, BERICHTSOURCE) values "
         "('DEF0000000016300', 16300, 11, 'Journal', '<report version=\"11\"/>')"_s);
    Exec(u"insert into BERICHT (OID, BERICHT_RID, BERICHT_VERSION, NAME) values "
         "('A0000000000000F2', 16400, 1, 'Eigen')"_s);
    // Activates the standard journal for 16300 and the school's own report for 16400, the two
    // choices that the import has to leave alone.
    for (const char *oid : { "DEF0000000016300", "A0000000000000F2" })
        Exec(u"execute procedure SET_BERICHT_AKTIV('%1')"_s.arg(QLatin1String(oid)));
    QByteArray df210;
    {
        TComponentWriter writer(df210);
        writer.WriteSignature();
        writer.WriteListBegin();
        for (const auto &[oid, rid] : { std::pair { "DEF0000000016300", 16300 },
                 { "DEF0000000017300", 17300 }, { "DEF0000000016400", 16400 } }) {
            TBericht bericht;
            bericht.SetOIDAsString(QString::fromLatin1(oid));
            bericht.SetBerichtRID(rid);
            // All three records claim to be active in the file. That 16400 still ends up inactive
            // shows that the branch's choice decides and not the flag that was sent.
            bericht.SetBerichtAktiv(true);
            bericht.SetBerichtVersion(12);
            bericht.SetName(u"Zentrale"_s);
            // Puts the OID into the definition, so each row can be seen to hold its own text and
            // not that of a neighbour.
            bericht.SetBerichtSource(u"<report version=\"12\">%1</report>"_s.arg(QLatin1String(oid)));
            bericht.WriteObject(&writer);
        }
        writer.WriteListEnd();
    }
    TExportFileHeader header;
    header.FormatVersion = 1;
    header.Expiry = Today();
    header.Recipients = { BranchB };
    const QByteArray file
        = Sealed(BuildExchangeArchive({ { u"Header"_s, header.Save() }, { u"DF210"_s, df210 } }));
    ScopedMessagePresenter answers([](const MessageRequest &) { return mrYes; });
    TExportManager importer;
    importer.FindItem(210)->IncSelectCount();
    // Accepts the changed journal if the import asks about the difference; whether it asks is not
    // what is checked here.
    importer.OnConflict = [](TCustomDBObject *, TCustomDBObject *, bool &take) { take = true; };
    EXPECT_EQ(Import(importer, file), 0);
    const auto row = [this](const char *oid) {
        // Joining a null to a text gives null in SQL. The school's own report has no definition
        // stored, and coalesce keeps its version and flag readable as "1 T ".
        return Scalar(u"select BERICHT_VERSION || ' ' || BERICHT_AKTIV || ' ' || coalesce(BERICHTSOURCE, '') "
                      u"from BERICHT "
                      "where OID = :P1"_s,
            QString::fromLatin1(oid))
            .toStdString();
    };
    EXPECT_EQ(row("DEF0000000016300"), "12 T <report version=\"12\">DEF0000000016300</report>");
    EXPECT_EQ(row("DEF0000000017300"), "12 T <report version=\"12\">DEF0000000017300</report>");
    EXPECT_EQ(row("DEF0000000016400"), "12 F <report version=\"12\">DEF0000000016400</report>");
    EXPECT_EQ(row("A0000000000000F2"), "1 T ");
}

TEST_F(ExportManagerDB, RefusalsShowTheirMessageAndStoreNothing)
{
    FillBranchA();
    const struct
    {
        const char *name;
        int formatVersion;
        TDateTime expiry;
        QStringList recipients;
        int result;
        QString message;
    } cases[] = {
        { "expiry today", 1, Today(), { BranchB }, 0, {} },
        { "expired yesterday", 1, Today() - 1, { BranchB }, 2, QString::fromUtf16(MsgExpired) },
        { "other branches only", 1, Today() + 7, { BranchA }, 3, QString::fromUtf16(MsgNoRecipient) },
        { "broadcast", 1, Today() + 7, { QString::fromLatin1(BroadcastRecipientOID) }, 0, {} },
        { "format version 2", 2, Today() + 7, { BranchB }, 1, QString::fromUtf16(MsgVersionIncompatible) },
    };
    const QByteArray df111 = FullEntry(111);
    SwitchToBranchB();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty table, so the count of 1 or 0 belongs to this file alone.
        Exec(u"delete from FAHRSCHUELER"_s);
        TExportFileHeader header;
        header.FormatVersion = c.formatVersion;
        header.Expiry = c.expiry;
        header.Recipients = c.recipients;
        const QByteArray file
            = Sealed(BuildExchangeArchive({ { u"Header"_s, header.Save() }, { u"DF111"_s, df111 } }));
        ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
        TExportManager importer;
        importer.FindItem(111)->IncSelectCount();
        EXPECT_EQ(Import(importer, file), c.result);
        EXPECT_EQ(Count(u"FAHRSCHUELER"_s), c.result == 0 ? 1 : 0);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages.Requests().isEmpty());
        } else {
            ASSERT_EQ(messages.Requests().size(), 1);
            EXPECT_EQ(messages.Requests().at(0).Text, c.message);
            EXPECT_EQ(messages.Requests().at(0).Icon, mtError);
        }
    }
}

TEST_F(ExportManagerDB, DamagedForeignOrAlteredFilesAreRefusedBeforeAnyEntry)
{
    FillBranchA();
    TExportManager manager;
    const QByteArray file = ExportFrom(manager, { 111 });
    const QByteArray df111 = FullEntry(111);
    SwitchToBranchB();
    TExportFileHeader header;
    header.FormatVersion = 1;
    header.Expiry = Today();
    header.Recipients = { BranchB };
    const QByteArray plain = BuildExchangeArchive({ { u"Header"_s, header.Save() }, { u"DF111"_s, df111 } });
    // Changes one bit in the middle of the file, far behind the head, so only the seal can notice
    // it.
    QByteArray altered = file; // a byte of the cipher text
    altered[file.size() / 2] = static_cast<char>(altered.at(file.size() / 2) ^ 0x04);
    // Changes one byte of the mark and one of the organisation's id in the head. With only one of
    // them wrong, the file could still be told to be the organisation's own.
    QByteArray otherMark = file; // the mark and the organisation's id
    otherMark[10] = static_cast<char>(otherMark.at(10) ^ 0x01);
    otherMark[22] = static_cast<char>(otherMark.at(22) ^ 0x01);
    // Uses the same master password with another salt. The digest differs, and with it the keys,
    // so knowing the same password is not enough to count as the same organisation.
    const QString otherDigest
        = TBenutzer::MakePasswortHash(MasterPasswort, "anderes Salz", MinMasterPasswortRounds);
    const struct
    {
        const char *name;
        QByteArray file;
        QString message;
    } cases[] = {
        { "no header", Sealed(BuildExchangeArchive({ { u"DF111"_s, df111 } })),
            QString::fromUtf16(MsgHeaderDamaged) },
        { "an earlier build's plain file", plain, QString::fromUtf16(MsgEarlierBuild) },
        { "an earlier build's signed file",
            BuildExchangeArchive({ { u"Header"_s, header.Save() }, { u"DF111"_s, df111 },
                { u"Signatur"_s, QByteArray(32, 'x') } }),
            QString::fromUtf16(MsgEarlierBuild) },
        { "another organisation",
            SealExchangeArchive(plain, TOrganisationKeys(u"D000000000000001"_s, otherDigest)),
            QString::fromUtf16(MsgOtherOrganisation) },
        { "an earlier build's file of another organisation, or of an earlier master password",
            SealWithHead("LZA1" + TOrganisationKeys(MainOID, otherDigest).Mark(), plain, Keys().FileKey()),
            QString::fromUtf16(MsgOtherOrganisationOderFrueher) },
        { "another organisation's mark on this one's file", otherMark,
            QString::fromUtf16(MsgOtherOrganisation) },
        { "an altered byte", altered, QString::fromUtf16(MsgAltered) },
        { "cut off", file.chopped(1), QString::fromUtf16(MsgAltered) },
        { "only the head", file.left(30), QString::fromUtf16(MsgFileDamaged) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
        TExportManager importer;
        importer.HomeOID = BranchB;
        importer.FindItem(111)->IncSelectCount();
        EXPECT_EQ(importer.ImportFromString(c.file), -1);
        EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 0);
        // Exactly one message is expected, so a refusal must not be followed by a second, more
        // general one.
        ASSERT_EQ(messages.Requests().size(), 1);
        EXPECT_EQ(messages.Requests().at(0).Text, c.message);
    }
}

// A file of the organisation sealed under another master password is named as such, with who
// needs which file, at the head office and at a branch; the head office is never sent to take an
// organisation file. A file of another state of the same count, or of the earlier build that
// carried the mark alone, is told by the earlier states the installation knows. Nothing of it
// is read.
TEST_F(ExportManagerDB, AFileUnderAnotherMasterPasswordSaysThatItChanged)
{
    FillBranchA();
    const QByteArray df111 = FullEntry(111);
    SwitchToBranchB();
    TExportFileHeader header;
    header.FormatVersion = 1;
    header.Expiry = Today() + 7;
    header.Recipients = { BranchB };
    const QByteArray plain = BuildExchangeArchive({ { u"Header"_s, header.Save() }, { u"DF111"_s, df111 } });
    const QString neuer
        = TBenutzer::MakePasswortHash(u"Neues Master-Passwort 2027"_s, "neues Salz", MinMasterPasswortRounds);
    const QString aufgegeben
        = TBenutzer::MakePasswortHash(u"Neues Master-Passwort 2027"_s, "altes Salz", MinMasterPasswortRounds);
    // The history knows one earlier state, number 2, by its mark. This lets the installation
    // recognise a file under that password without being able to open it.
    TOrganisationVerlauf verlauf;
    verlauf.Add(2, TOrganisationKeys::MarkOf(MainOID, aufgegeben));
    // Seals in the older form: the head has only the mark, without a state number. Such a file can
    // be placed in time only if its mark is in the history.
    const auto earlierBuild = [&](const QString &digest) {
        const TOrganisationKeys keys(MainOID, digest);
        return SealWithHead("LZA1" + keys.Mark(), plain, keys.FileKey());
    };
    // Seals in the current form, where the head also tells the state, that is, how often the
    // master password had been changed when the file was made.
    const auto sealed = [&](const QString &digest, int stand) {
        return SealExchangeArchive(plain, TOrganisationKeys(MainOID, digest, stand));
    };
    const struct
    {
        const char *name;
        QByteArray file;
        int ownStand;
        bool filiale;
        QString message;
    } cases[] = {
        { "a newer one, at a branch", sealed(neuer, 1), 0, true, QString::fromUtf16(MsgMasterPasswortNeuer) },
        { "a newer one, at the head office", sealed(neuer, 1), 0, false,
            QString::fromUtf16(MsgMasterPasswortNeuerAnZentrale) },
        { "an earlier one, at the head office", sealed(neuer, 0), 1, false,
            QString::fromUtf16(MsgMasterPasswortFrueher) },
        { "an earlier one, at a branch", sealed(neuer, 0), 1, true,
            QString::fromUtf16(MsgMasterPasswortFrueherAnFiliale) },
        { "another one of the same count, at the head office", sealed(neuer, 2), 2, false,
            QString::fromUtf16(MsgMasterPasswortAnderesAnZentrale) },
        { "another one of the same count, at a branch", sealed(neuer, 2), 2, true,
            QString::fromUtf16(MsgMasterPasswortAnderesAnFiliale) },
        { "an abandoned one of the same count", sealed(aufgegeben, 2), 2, true,
            QString::fromUtf16(MsgMasterPasswortFrueherAnFiliale) },
        { "the earlier build's under an abandoned one", earlierBuild(aufgegeben), 3, false,
            QString::fromUtf16(MsgMasterPasswortFrueher) },
        { "the earlier build's under one it does not know", earlierBuild(neuer), 3, false,
            QString::fromUtf16(MsgOtherOrganisationOderFrueher) },
        { "this installation's own", sealed(Master, 3), 3, true, {} },
        { "the earlier build's under this installation's own", earlierBuild(Master), 3, true, {} },
    };
    GetOptions().SetOrganisationVerlauf(verlauf.ToText());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Exec(u"delete from FAHRSCHUELER"_s);
        // State and role are options of the installation and are set anew for each case, so no
        // case depends on the one before.
        GetOptions().SetOrganisationStand(c.ownStand);
        GetOptions().SetFiliale(c.filiale);
        ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
        TExportManager importer;
        importer.FindItem(111)->IncSelectCount();
        const int result = Import(importer, c.file);
        if (c.message.isEmpty()) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(messages.Requests().isEmpty());
            EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 1);
            continue;
        }
        EXPECT_EQ(result, -1);
        EXPECT_EQ(Texts(messages), QStringList { c.message });
        if (!c.filiale) {
            EXPECT_FALSE(c.message.contains(u"übernehmen Sie"_s))
                << "the head office takes no organisation file";
        }
        EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 0);
    }
    GetOptions().SetOrganisationVerlauf({});
    GetOptions().SetOrganisationStand(0);
    GetOptions().SetFiliale(false);
}

// Damage in the file's header or info, in a sealed file, is named as damage; an entry that
// would inflate beyond what it can hold is refused before it is inflated, and a plain file is
// judged without inflating any of its entries.
TEST_F(ExportManagerDB, DamagedHeadersAndInflatingEntriesAreRefusedAsDamaged)
{
    TExportFileHeader header;
    header.FormatVersion = 1;
    header.Expiry = Today() + 7;
    header.Recipients = { BranchB };
    QByteArray cutHeader = header.Save();
    // The header ends with the recipients and a two-byte integer. Cutting five bytes off reaches
    // into the recipients, so the reader runs out of data in the middle of a text.
    cutHeader.chop(5);
    QByteArray badInfo = TExportFileInfo().Save();
    // The signature and the length stay as they were; only a byte near the end changes, so the
    // damage is met while a value is being read.
    badInfo[badInfo.size() - 2] = '\x7f';
    const QByteArray bomb = ZipOfZeros(u"Header"_s, qint64(3500) * 1024 * 1024);
    // Checks the test data itself: 3500 MiB must be packed into less than 4 MiB, a ratio above 875
    // to 1, or the case would not show what it is for.
    ASSERT_LT(bomb.size(), 4 * 1024 * 1024);
    const struct
    {
        const char *name;
        QByteArray file;
        QString message;
        QString logged;
    } cases[] = {
        { "a header cut short", Sealed(BuildExchangeArchive({ { u"Header"_s, cutHeader } })),
            QString::fromUtf16(MsgFileDamaged), u"Lesefehler im Stream"_s },
        { "a header of no stream", Sealed(BuildExchangeArchive({ { u"Header"_s, "kein Header" } })),
            QString::fromUtf16(MsgFileDamaged), u"Stream"_s },
        { "an info of no stream",
            Sealed(BuildExchangeArchive({ { u"Header"_s, header.Save() }, { u"Info"_s, "keine Info" } })),
            QString::fromUtf16(MsgFileDamaged), u"Stream"_s },
        { "an info of a damaged value",
            Sealed(BuildExchangeArchive({ { u"Header"_s, header.Save() }, { u"Info"_s, badInfo } })),
            QString::fromUtf16(MsgFileDamaged), {} },
        { "a sealed header of 3.5 GB", Sealed(bomb), QString::fromUtf16(MsgFileDamaged), u"zu viel"_s },
        { "a plain header of 3.5 GB", bomb, QString::fromUtf16(MsgEarlierBuild), {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList log;
        TLog::Instance().SetSink([&](const QString &line) { log << line; });
        // The sink writes into the local list by reference. The guard is declared after the list
        // and so is destroyed before it, which removes the sink while the list still exists, also
        // when an assertion leaves the loop early.
        const auto noSink = qScopeGuard([] { TLog::Instance().SetSink({}); });
        ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
        TExportManager importer;
        importer.FindItem(111)->IncSelectCount();
        EXPECT_EQ(Import(importer, c.file), -1);
        EXPECT_EQ(Texts(messages), QStringList { c.message });
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(log.join(u'\n').contains(c.logged)) << log.join(u'\n').toStdString();
        }
    }
}

// One who holds a file (and knows the main OID, the branches and the records) but not the master
// password cannot make a file that an installation takes: whatever key he computes from those
// and an empty password, the file is refused as changed and nothing is stored.
TEST_F(ExportManagerDB, AFileResealedByAnOutsiderIsRefusedAsChanged)
{
    FillBranchA();
    TExportManager manager;
    const QByteArray file = ExportFrom(manager, { 111 });
    // what he reads of the file: the head in the clear, nothing else
    ASSERT_TRUE(file.startsWith("LZA2"));
    EXPECT_FALSE(file.contains("Trägersdorf")) << "no record in the clear";
    EXPECT_FALSE(file.contains(MainOID.toLatin1()));
    EXPECT_FALSE(file.contains(BranchB.toLatin1()));
    // granted the rest, he changes a learner's town and seals the archive anew
    TExportFileHeader header;
    header.FormatVersion = 1;
    header.Expiry = Today() + 7;
    header.Recipients = { BranchB };
    QByteArray df111 = FullEntry(111);
    // The replacement has the same length, so the length in front of the text still fits and the
    // changed record is well formed. If it is refused, the reason is the key and not a broken
    // record.
    df111.replace("Tr\xc3\xa4gersdorf", "Tr\xc3\xa4gersdorX");
    const QByteArray forged = BuildExchangeArchive({ { u"Header"_s, header.Save() }, { u"DF111"_s, df111 } });
    // Copies the true head, so mark, id and state all match this organisation and the file gets
    // past those checks up to the seal.
    const QByteArray head = file.left(32); // magic, mark, id and state of the organisation, copied
    const struct
    {
        const char *name;
        QByteArray key;
    } keys[] = {
        { "the derivation with an empty digest",
            TOrganisationKeys::Derive({}, "Lenzora Austauschdatei", MainOID) },
        { "the derivation with the export password of an empty master password",
            TOrganisationKeys::Derive(
                ComputeExportPassword(MainOID, {}), "Lenzora Austauschdatei", MainOID) },
        { "the derivation keyed with the branch",
            TOrganisationKeys::Derive(BranchA, "Lenzora Austauschdatei", MainOID) },
        { "SHA-256 of the export password of an empty master password",
            Sha256(ComputeExportPassword(MainOID, {}).toUtf8()) },
        { "the transfer key of an empty master password and an empty password",
            DeriveTransferKey(ComputeExportPassword(MainOID, {}), {}) },
        { "SHA-256 of the header", Sha256(header.Save()) },
        { "SHA-256 of the records", Sha256(df111) },
    };
    SwitchToBranchB();
    for (const auto &k : keys) {
        SCOPED_TRACE(k.name);
        ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
        TExportManager importer;
        importer.HomeOID = BranchB;
        importer.FindItem(111)->IncSelectCount();
        EXPECT_EQ(importer.ImportFromString(SealWithHead(head, forged, k.key)), -1);
        EXPECT_EQ(Texts(messages), QStringList { QString::fromUtf16(MsgAltered) });
        EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 0);
    }
    // the file itself is taken
    TExportManager importer;
    importer.FindItem(111)->IncSelectCount();
    EXPECT_EQ(Import(importer, file), 0);
    EXPECT_EQ(Scalar(u"select ORT from FAHRSCHUELER"_s), u"Trägersdorf"_s);
}

// An exchange file is named as a later build's only when its seal holds under the organisation's
// key: every single-bit change of the mark is damage, also those that make it a later mark ("LZA3",
// "LZA6"); a file of a later format sealed whole is newer. Nothing is stored.
TEST_F(ExportManagerDB, EverySingleBitChangeOfTheMarkIsDamage)
{
    FillBranchA();
    TExportManager manager;
    const QByteArray file = ExportFrom(manager, { 111 });
    ASSERT_TRUE(file.startsWith("LZA2"));
    // Takes the archive out of its seal, so that it can be sealed again below under the right key
    // but with a later mark.
    const QByteArray archive = Opened(file);
    ASSERT_FALSE(archive.isEmpty());
    SwitchToBranchB();
    // Imports with a fresh manager and expects one given message and an empty table, which is the
    // outcome for damaged and for newer files alike; only the result code and the text differ.
    const auto import = [&](const QByteArray &data, int result, const QString &message) {
        ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
        TExportManager importer;
        importer.HomeOID = BranchB;
        importer.FindItem(111)->IncSelectCount();
        EXPECT_EQ(importer.ImportFromString(data), result);
        EXPECT_EQ(Texts(messages), QStringList { message });
        EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 0);
    };
    // The mark is four bytes long, so 32 bits cover it. Its last character is 32 in hex: bit 24
    // turns it into 33, giving "LZA3", and bit 26 into 36, giving "LZA6". The mark "LZA1" is two
    // bits away and cannot arise here.
    for (int bit = 0; bit < 32; ++bit) {
        QByteArray flipped = file;
        flipped[bit / 8] = static_cast<char>(flipped.at(bit / 8) ^ (1 << (bit % 8)));
        SCOPED_TRACE("bit " + std::to_string(bit) + ": " + flipped.left(4).toHex().toStdString());
        import(flipped, TExportManager::irNothing, QString::fromUtf16(MsgFileDamaged));
    }
    for (const char *mark : { "LZA3", "LZA9" }) {
        // Replaces the first four bytes of the head and keeps the other 28, then seals with the
        // organisation's own key. The seal holds over the later mark, and only then is the file
        // called newer.
        SCOPED_TRACE(mark);
        import(SealWithHead(mark + file.mid(4, 28), archive, Keys().FileKey()), TExportManager::irVersion,
            QString::fromUtf16(MsgNewerFormat));
    }
}

// Every type of an export, the branches' and the users' records included, and the sender's
// record: none carries the digest of the master password, from which the keys derive.
TEST_F(ExportManagerDB, NoExchangedRecordCarriesTheMasterPasswordsDigest)
{
    TInstallation installation;
    EnsureInstallation(installation);
    // Stores the digest in the installation's row, so that it really lies in the database the
    // export reads from.
    Exec(u"update INSTALLATION set OID = :P1, FAHRSCHULE_OID = :P2, MASTERPASSWORT = :P3"_s,
        { MainOID, BranchA, Master });
    LoadInstallationIntoOptions();
    SaveFahrschulIdentitaet(
        { u"Fahrschule Sonnenschein"_s, u"Hauptstraße 12"_s, u"89073"_s, u"Ulm"_s, {}, {} });
    FillBranchA();
    TBenutzer benutzer;
    benutzer.SetOIDAsString(u"A0000000000000B1"_s);
    benutzer.SetNachname(u"Administrator"_s);
    benutzer.SetAnmeldename(u"Administrator"_s);
    // Gives the user a password hash of his own, so a record that does hold a hash is among those
    // searched.
    benutzer.SetPasswortHash(TBenutzer::MakePasswortHash(u"Start123"_s, "fixed-salt-16byt", 1000));
    benutzer.UpdatePruefsumme();
    benutzer.Save();
    TExportManager manager;
    SelectAll(manager);
    const TExchangeEntries entries = entriesOf(Opened(ExportFrom(manager, {})));
    // Makes sure that the search covers a full export; with a few entries only, the checks below
    // would say little.
    ASSERT_GE(entries.size(), 30u);
    // The digest consists of parts separated by a dollar sign. Searching for the parts from the
    // third on also finds a digest that was taken apart before it was written.
    const QStringList parts = Master.split(u'$', Qt::SkipEmptyParts);
    for (const auto &[name, data] : entries) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(data.contains(Master.toUtf8()));
        for (const QString &part : parts.mid(2)) // the salt and the key
            EXPECT_FALSE(data.contains(part.toUtf8()));
    }
}

// Without a master password nothing is exported and no exchange file is imported; the maker's
// report package still installs.
TEST_F(ExportManagerDB, WithoutAMasterPasswordNoExchangeTakesPlace)
{
    FillBranchA();
    Exec(u"insert into BERICHT (OID, BERICHT_RID, BERICHT_VERSION, NAME) "
         "values ('DEF0000000017300', 17300, 3, 'Paket')"_s);
    // The reports and the exchange file are made while the master password is still set, since the
    // export is refused once it is gone.
    const QByteArray reports = FullEntry(210);
    TExportManager manager;
    const QByteArray file = ExportFrom(manager, { 111 });
    // Three digests count as no master password: none at all, a text that is not in the expected
    // form, and a well-formed one with half the required number of rounds.
    const QString digests[] = { QString(), u"salz$digest"_s,
        TBenutzer::MakePasswortHash(MasterPasswort, "Salz", MinMasterPasswortRounds / 2) };
    for (const QString &digest : digests) {
        SCOPED_TRACE(digest.toStdString());
        GetOptions().SetMasterPasswort(digest);
        TExportManager exporter;
        exporter.FindItem(111)->IncSelectCount();
        bool asked = false;
        exporter.OnBeforeExport = [&](TExportFileHeader &, bool &) { asked = true; };
        const QString fileName = TempDir().filePath(u"D010126.eda"_s);
        // The refusal comes as an exception and not as a return value, so reaching the line after
        // the call is itself a failure.
        try {
            exporter.ExportToFile(fileName);
            ADD_FAILURE() << "exported";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf16(MsgNoMasterPasswort));
        }
        EXPECT_FALSE(asked) << "refused before anything is asked";
        EXPECT_FALSE(QFile::exists(fileName));
        EXPECT_THROW(exporter.ExportToString(), Exception);

        SwitchToBranchB();
        // Set again after the switch, so that the import runs with the digest under test whatever
        // the switch did to the options.
        GetOptions().SetMasterPasswort(digest);
        ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
        TExportManager importer;
        importer.FindItem(111)->IncSelectCount();
        importer.FindItem(210)->IncSelectCount();
        EXPECT_EQ(Import(importer, file), -1);
        EXPECT_EQ(Texts(messages), QStringList { QString::fromUtf16(MsgNoMasterPasswort) });
        EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 0);
        // The table is emptied first, so the report found afterwards can have come only from the
        // package.
        Exec(u"delete from BERICHT"_s);
        const QByteArray package = TExportManager::BuildStandardBerichtePackage(reports, 3);
        MakeOwnPackage(importer, package);
        EXPECT_EQ(Import(importer, package), 0);
        EXPECT_EQ(Scalar(u"select NAME from BERICHT where OID = 'DEF0000000017300'"_s), u"Paket"_s);
        // The next round begins with an export and expects the database of branch A.
        SwitchToBranchA();
    }
}

// One file is one transaction: a broken later entry leaves the database as it was.
TEST_F(ExportManagerDB, AFailureLaterInTheFileStoresNothing)
{
    FillBranchA();
    const QByteArray df111 = FullEntry(111);
    QByteArray df112 = FullEntry(112);
    // Only the second entry is broken. The learners before it are whole, so an import that
    // committed entry by entry would leave them stored; the count of 0 for both tables shows that
    // it does not.
    df112.replace("A0000000000000C1", "A00000000000'--");
    SwitchToBranchB();
    TExportFileHeader header;
    header.FormatVersion = 1;
    header.Expiry = Today();
    header.Recipients = { BranchB };
    const QByteArray file = Sealed(BuildExchangeArchive(
        { { u"Header"_s, header.Save() }, { u"DF111"_s, df111 }, { u"DF112"_s, df112 } }));
    TExportManager importer;
    importer.FindItem(111)->IncSelectCount();
    importer.FindItem(112)->IncSelectCount();
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    EXPECT_EQ(Import(importer, file), -1);
    EXPECT_EQ(Texts(messages), QStringList { QString::fromUtf16(MsgFileDamaged) });
    EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 0);
    EXPECT_EQ(Count(u"FAHRLEHRER"_s), 0);
}

// A cost item that the sending branch stored with a VAT rate outside 0 to 100 % (an earlier build
// let it in) is refused at the receiving branch by the rule of its database: the import raises the
// rule's German text (which the import page shows) and nothing of the file is stored; the rate 100
// arrives.
TEST_F(ExportManagerDB, AnImportedRateOutsideZeroToHundredIsRefusedAndStoresNothing)
{
    const struct
    {
        const char *rate;
        // 100 is the upper end and still allowed, 100.01 lies just above it, and -19 stands for a
        // rate with the wrong sign.
        bool taken;
    } cases[] = { { "100", true }, { "-19", false }, { "100.01", false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rate);
        SwitchToBranchA();
        // Rows that name others are deleted before the rows they name: cost items and lessons
        // before the training, the training before the learner. FillBranchA then starts from empty
        // tables in each round.
        Exec(u"delete from KOSTENPOSTEN"_s);
        Exec(u"delete from PRAXISFAHRSTUNDE"_s);
        Exec(u"delete from AUSBILDUNG"_s);
        Exec(u"delete from FAHRSCHUELER"_s);
        Exec(u"delete from FAHRLEHRER"_s);
        FillBranchA();
        // The trigger holds the rule for the rate and would refuse the update at the sending
        // branch too. It is switched off for this one statement only and is active again before
        // the export.
        Exec(u"alter trigger TR_KOSTENPOSTEN_MWST inactive"_s);
        Exec(u"update KOSTENPOSTEN set STEUERSATZ = %1"_s.arg(QLatin1String(c.rate)));
        Exec(u"alter trigger TR_KOSTENPOSTEN_MWST active"_s);
        TExportManager exporter;
        const QByteArray file = ExportFrom(exporter, { 111, 120, 124 });
        SwitchToBranchB();
        TExportManager importer;
        for (int code : { 111, 120, 124 })
            importer.FindItem(code)->IncSelectCount();
        ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
        if (c.taken) {
            EXPECT_EQ(Import(importer, file), 0) << Texts(messages).join(u'\n').toStdString();
            EXPECT_EQ(Scalar(u"select cast(STEUERSATZ as numeric(6,2)) from KOSTENPOSTEN"_s), u"100.00"_s);
        } else {
            // A broken rule of the database leaves the import as an exception with the rule's own
            // text. The manager shows no message of its own, which is why the list of messages
            // must be empty.
            try {
                Import(importer, file);
                ADD_FAILURE() << "imported";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(),
                    u"Der Mehrwertsteuersatz muss zwischen 0 und 100 % liegen. Es wurde nichts gespeichert."_s);
            }
            EXPECT_EQ(Texts(messages), QStringList());
            EXPECT_EQ(Count(u"KOSTENPOSTEN"_s), 0);
            EXPECT_EQ(Count(u"AUSBILDUNG"_s), 0);
            EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 0);
        }
        // These deletes act on branch B, the ones at the start of the loop on branch A. Without
        // them the rows of the accepted rate would still be there when the next case counts to
        // zero.
        Exec(u"delete from KOSTENPOSTEN"_s);
        Exec(u"delete from PRAXISFAHRSTUNDE"_s);
        Exec(u"delete from AUSBILDUNG"_s);
        Exec(u"delete from FAHRSCHUELER"_s);
    }
}

// Damaged files on disk are refused in German and store nothing; what the codec found goes
// to the log. An empty file says so.
TEST_F(ExportManagerDB, DamagedAndEmptyFilesAreRefusedInGermanWithTheDetailInTheLog)
{
    FillBranchA();
    TExportManager manager;
    const QByteArray archive = Opened(ExportFrom(manager, { 111 }));
    ASSERT_FALSE(archive.isEmpty());
    SwitchToBranchB();
    // archives damaged before they were sealed: the seal holds, the archive does not
    QByteArray crc = archive; // a byte of the first entry's compressed data
    // The first entry has a local head of 30 bytes and the name "Header" of 6, so its data begins
    // at byte 36 and byte 40 lies inside it. The directory stays intact and only the checksum
    // reveals the change.
    crc[40] = static_cast<char>(crc.at(40) ^ 0x55);
    QByteArray count = archive; // the end record's entry count
    // The end record is 22 bytes long, so 12 bytes before the end is its offset 10, the total
    // number of entries. It now states one more than the directory holds.
    count[count.size() - 12] = static_cast<char>(count.at(count.size() - 12) + 1);
    const QString damaged = QString::fromUtf16(MsgFileDamaged);
    const struct
    {
        const char *name;
        QByteArray bytes;
        QString message;
        QString logged;
    } cases[] = {
        { "cut off", Sealed(archive.left(archive.size() / 2)), damaged, u"Invalid Repository"_s },
        { "changed byte", Sealed(crc), damaged, u"Invalid CRC"_s },
        { "wrong entry count", Sealed(count), damaged, u"Invalid Repository"_s },
        { "no archive", QByteArray(600, 'x'), damaged, u"Invalid Repository"_s },
        { "no archive inside", Sealed(QByteArray(600, 'x')), damaged, u"Invalid Repository"_s },
        { "empty", {}, u"Die Datei \"%1\" ist leer und wurde nicht eingelesen."_s, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString fileName = TempDir().filePath(u"D010126.eda"_s);
        {
            QFile f(fileName);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        QStringList log;
        TLog::Instance().SetSink([&](const QString &line) { log << line; });
        const auto noSink = qScopeGuard([] { TLog::Instance().SetSink({}); });
        ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
        TExportManager importer;
        importer.HomeOID = BranchB;
        importer.FindItem(111)->IncSelectCount();
        EXPECT_EQ(importer.ImportFromFile(fileName), -1);
        EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 0);
        // The message for the empty file has a place for its name, which is shown with the
        // separators of the platform.
        EXPECT_EQ(Texts(messages), QStringList { c.message.arg(QDir::toNativeSeparators(fileName)) });
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(log.join(u'\n').contains(c.logged)) << log.join(u'\n').toStdString();
        }
    }
}

// A file on disk is sealed: a ZIP reader finds no entry and shows no record; the archive inside
// holds the entries of the export. Nothing is written when the export is refused.
TEST_F(ExportManagerDB, FilesOnDiskAreSealedAndNothingIsWrittenWithoutAnExport)
{
    FillBranchA();
    const QString fileName = TempDir().filePath(u"D141226.eda"_s);
    TExportManager manager;
    manager.FindItem(111)->IncSelectCount();
    // Setting allow to false stops the export: ExportToFile returns false and must not leave an
    // empty or partial file behind.
    manager.OnBeforeExport = [](TExportFileHeader &header, bool &allow) { allow = false; };
    EXPECT_FALSE(manager.ExportToFile(fileName));
    EXPECT_FALSE(QFile::exists(fileName));

    QList<int> progress;
    manager.OnProgress = [&](int n) { progress << n; };
    manager.OnBeforeExport = [](TExportFileHeader &header, bool &) {
        header.Expiry = Today() + 7;
        header.Recipients = { BranchB };
    };
    manager.FindItem(120)->IncSelectCount();
    EXPECT_TRUE(manager.ExportToFile(fileName));
    // Progress is reported once per selected type, counting from 1. 111 was selected before the
    // refused export and is still selected, so together with 120 there are two steps.
    EXPECT_EQ(progress, (QList<int> { 1, 2 }));
    QProcess unzip;
    // Uses the unzip program of the system as an independent reader. It has to be installed,
    // otherwise waitForFinished fails and the test stops here.
    unzip.start(u"unzip"_s, { u"-p"_s, fileName });
    ASSERT_TRUE(unzip.waitForFinished());
    EXPECT_NE(unzip.exitCode(), 0);
    const QByteArray shown = unzip.readAllStandardOutput() + unzip.readAllStandardError();
    for (const char *text : { "Öztürk", "Ayşe", "Trägersdorf", "Träger" })
        EXPECT_FALSE(shown.contains(text)) << text;
    QFile written(fileName);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_FALSE(bytes.contains("Tr\xc3\xa4gersdorf"));
    QStringList names;
    // The archive inside begins with the header and the sender's branch record, followed by the
    // selected types. The names are compared as a list, so their order counts as well.
    for (const auto &[name, data] : entriesOf(Opened(bytes))) {
        names << name;
        if (name == u"Absender"_s) {
            EXPECT_EQ(BranchFromRecord(data)->OIDAsString(), BranchA);
        }
    }
    EXPECT_EQ(names, (QStringList { u"Header"_s, u"Absender"_s, u"DF111"_s, u"DF120"_s }));

    SwitchToBranchB();
    TExportManager importer;
    importer.HomeOID = BranchB;
    importer.FindItem(111)->IncSelectCount();
    EXPECT_EQ(importer.ImportFromFile(fileName), 0);
    EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 1);
    // A file that does not exist and an empty file name both give -1 and no exception.
    EXPECT_EQ(importer.ImportFromFile(TempDir().filePath(u"fehlt.eda"_s)), -1);
    EXPECT_EQ(importer.ImportFromFile({}), -1);
}

// An entry larger than the parts the export writes it in: the archive holds it whole, and it
// arrives.
TEST_F(ExportManagerDB, AnEntryOfManyPartsIsWrittenWhole)
{
    // The recursive part counts from 0 to 999, and crossing it with four numbers gives 4000 rows
    // without a deeper recursion. The OID is B and fifteen digits: k = 3 and n = 999 give 3999,
    // filled up with zeros.
    Exec(u"insert into FAHRSCHUELER (OID, AKTIV, VORNAME, NACHNAME, STRASSE, ORT) "
         "with recursive n (i) as (select 0 from rdb$database union all select i + 1 from n where i < 999) "
         "select 'B' || lpad(k.j * 1000 + n.i, 15, '0'), 'T', 'Jürgen', 'Müller-Lüdenscheidt ' || n.i, "
         "'Würzburger Straße ' || k.j, 'Würzburg' from n, (select 0 j from rdb$database union all select 1 "
         "from rdb$database union all select 2 from rdb$database union all select 3 from rdb$database) k"_s);
    TExportManager manager;
    const QByteArray file = ExportFrom(manager, { 111 });
    const QByteArray df111 = FullEntry(111);
    // More than 512 KiB means at least three parts of a quarter of a megabyte, so there is a part
    // in the middle as well as a first and a last one.
    ASSERT_GT(df111.size(), 512 * 1024); // parts are a quarter of a megabyte

    const TExchangeEntries entries = entriesOf(Opened(file));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].first, u"DF111"_s);
    // Compared as a Boolean, so a failure does not print two texts of more than half a megabyte.
    EXPECT_TRUE(entries[2].second == df111);

    SwitchToBranchB();
    TExportManager importer;
    importer.FindItem(111)->IncSelectCount();
    EXPECT_EQ(Import(importer, file), 0);
    EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 4000);
}

TEST(ExchangeFileNames, ExportNamesCountUpAndTheNewestImportWins)
{
    QTemporaryDir dir;
    // Fixes the date, since the file name is made from it as day, month and year: 14 December 2026
    // gives D141226.
    SetClock([] { return EncodeDate(2026, 12, 14); });
    const QString first = GetExportFileNameInFolder(dir.path());
    EXPECT_EQ(first, dir.filePath(u"D141226.eda"_s));
    // Creates an empty file under the first name, so the next call finds it taken and adds _1.
    QFile(first).open(QIODevice::WriteOnly);
    EXPECT_EQ(GetExportFileNameInFolder(dir.path()), dir.filePath(u"D141226_1.eda"_s));
    SetClock({});
    // Sorted as text, D311225 would come last, but it is from 2025. The date inside the name
    // decides, and for the same date the higher number wins, a name without a number ranking
    // lowest.
    for (const char *file :
        { "D311225.eda", "D010126_2.eda", "D010126_1.eda", "D141226_1.eda", "D141226.eda" })
        QFile(dir.filePath(QLatin1String(file))).open(QIODevice::WriteOnly);
    EXPECT_EQ(GetLatestImportFileName(dir.path()), dir.filePath(u"D141226_1.eda"_s));
    QTemporaryDir empty;
    EXPECT_EQ(GetLatestImportFileName(empty.path()), QString());
    // Cleaning the default path changes nothing, so it contains no doubled separators or dot
    // parts.
    EXPECT_EQ(QDir::cleanPath(GetDefaultExportFileName()), GetDefaultExportFileName());
}

TEST(ExchangeViews, SharedCodesStaySelectedUntilTheLastViewIsCleared)
{
    TExportManager manager;
    const TExportItemViewList views = manager.CreateItemViews();
    ASSERT_EQ(views.size(), 24u);
    TExportItemView *fahrschueler = views.at(3).get();
    TExportItemView *ausbildung = views.at(8).get();
    EXPECT_EQ(ausbildung->Name(), u"Ausbildung"_s);
    ausbildung->SetSelected(true);
    // The view selects eleven types, 111 among them. The second view selects 111 once more, so its
    // count is 2 and it stays selected when the first view is cleared, while the other ten drop
    // out.
    EXPECT_EQ(manager.SelectedCount(), 11);
    fahrschueler->SetSelected(true);
    ausbildung->SetSelected(false);
    EXPECT_EQ(manager.SelectedCount(), 1);
    EXPECT_TRUE(manager.FindItem(111)->IsSelected());
    fahrschueler->SetSelected(false);
    // Clearing a view twice must lower the count only once; otherwise it would fall below 0 and a
    // later selection would not take effect.
    fahrschueler->SetSelected(false);
    EXPECT_EQ(manager.FindItem(111)->SelectCount(), 0);
    for (const auto &v : views)
        EXPECT_NE(v->MainTypeCode(), 180);
}
