/*
 * Checks how access rights are held in numbered groups of byte arrays and how they pass through
 * the saved stream. The helpers build that stream in layers, from the entry of one group through
 * the packed block to the signed stream around it, so a test can vary or damage one layer and
 * leave the others valid. Golden bytes pin the written form, while the reading tests feed in
 * streams that the writer would not produce, among them version 1. setSample and allGroups give
 * the state before and after a round trip, a failed read or a reset.
 */
#include "VerwaltungTestSupport.h"

#include "Models/u_BVRechteBOM.h"
#include "Platform/Rtl/Ansi.h"
#include "Platform/Rtl/Exception.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// One group in the payload: Integer 2, short string of 31 bytes.
QByteArray groupBytes(const QByteArray &rights)
{
    // The length byte 1F is fixed, so rights must have exactly 31 bytes. A group then takes 4 + 31
    // = 35 bytes, the step by which the tests below find a group inside the payload.
    return QByteArray::fromHex("02 02 06 1F") + rights;
}

// The stream of a whole TRechte around a block: "TPF0", version 2, the block as a text.
QByteArray streamAround(const QByteArray &block)
{
    // The block is binary but travels as a string value: FromAnsi turns its bytes into characters
    // here, and a reader gets them back with ToAnsi.
    QByteArray out;
    TComponentWriter w(out);
    w.WriteSignature();
    w.WriteInteger(2);
    w.WriteString(FromAnsi(block));
    return out;
}

// Puts its own deflate data behind the 12-byte head made by PackBlock. The head describes the
// unpacked payload by length and Adler-32, not the compressed bytes, so it stays valid for data
// from another compressor setting.
QByteArray storedBlock(const QByteArray &payload)
{
    // level 0: stored blocks, a different compressor output than the writer's
    QByteArray raw(static_cast<qsizetype>(payload.size() + 64), '\0');
    z_stream zs {};
    // Negative window bits make zlib write raw deflate data, without the zlib header and trailer.
    deflateInit2(&zs, 0, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(payload.constData()));
    zs.avail_in = static_cast<uInt>(payload.size());
    zs.next_out = reinterpret_cast<Bytef *>(raw.data());
    zs.avail_out = static_cast<uInt>(raw.size());
    // A single call with Z_FINISH must write the whole result. Stored data does not shrink but
    // gains a few bytes of block header, which is what the 64 spare bytes in raw are for.
    deflate(&zs, Z_FINISH);
    raw.truncate(static_cast<qsizetype>(zs.total_out));
    deflateEnd(&zs);
    QByteArray block = TRechte::PackBlock(payload).left(12);
    return block + raw;
}

// The copies compare by length as well as content, so a group that grew to 33 entries differs from
// one with 31.
std::vector<QByteArray> allGroups(const TRechte &r)
{
    std::vector<QByteArray> out;
    for (int g = 1; g <= TRechte::GroupCount; ++g)
        out.push_back(r.Gruppe(g)->AccessRightBytes());
    return out;
}

// Spreads both levels, read and read-write, over four groups, so that a swapped group or a
// mixed-up level shows in a comparison.
void setSample(TRechte &r)
{
    r.RechteDatei()->SetBackup(arReadWrite);
    r.RechteExtras()->SetBenutzerverwaltung(arReadWrite);
    r.RechteExtras()->SetWebModulVerwaltung(arRead);
    r.RechteBerichte()->SetTeilnahmebescheinigungFSB197(arReadWrite);
    r.RechteStammdaten()->SetAccessRight(30, arRead); // an index that no right uses
}

} // namespace

TEST(Rechte, GroupsPublishTheirRightsAtFixedIndexes)
{
    const struct
    {
        const char *name;
        const QMetaObject *cls;
        QStringList rights;
        QList<int> indexes;
    } groups[] = {
        { "Datei", &TRechteDatei::staticMetaObject,
            { u"Backup"_s, u"BackupVerwaltung"_s, u"Restore"_s, u"DBExport"_s, u"DBImport"_s },
            { 0, 1, 2, 3, 4 } },
        { "Fahrschueler", &TRechteFahrschueler::staticMetaObject,
            { u"Theorieunterricht"_s, u"Pruefungstermine"_s, u"Landratsamtsantraege"_s }, { 0, 1, 2 } },
        { "Stammdaten", &TRechteStammdaten::staticMetaObject,
            { u"Ausbildung"_s, u"Fahrschule"_s, u"Fahrschueler"_s, u"Fahrlehrer"_s, u"Fahrzeug"_s,
                u"Fahrpruefer"_s, u"Theoriethema"_s },
            { 0, 1, 2, 3, 4, 5, 6 } },
        { "Leitfaden", &TRechteLeitfaden::staticMetaObject,
            { u"Leitfaden"_s, u"LeitfadenVorlage"_s, u"LeitfadenVorlageDesign"_s }, { 0, 1, 2 } },
        { "Planung", &TRechtePlanung::staticMetaObject,
            { u"TagesplanFahrlehrer"_s, u"TagesplanFahrzeug"_s, u"WochenplanFahrlehrer"_s,
                u"WochenplanFahrzeug"_s, u"FahrstundeBuchen"_s, u"Tagesnachweis"_s },
            { 0, 1, 2, 3, 4, 5 } },
        { "Berichte", &TRechteBerichte::staticMetaObject,
            { u"AusbildungList"_s, u"ABBescheinigungMofa"_s, u"ABBescheinigungPraxis"_s,
                u"ABBescheinigungPraxisBus"_s, u"ABBescheinigungTheorie"_s, u"ABBescheinigungKompakt"_s,
                u"TeilnahmebescheinigungFSB96"_s, u"TeilnahmebescheinigungFSB196"_s,
                u"TeilnahmebescheinigungFSB197"_s, u"TeilnahmebescheinigungLSM"_s,
                u"TeilnahmebescheinigungEH"_s, u"Ausbildungsnachweis"_s, u"BestaetigungSchule"_s },
            { 0, 1, 2, 3, 4, 5, 6, 7, 12, 8, 9, 10, 11 } },
        { "Extras", &TRechteExtras::staticMetaObject,
            { u"Benutzerverwaltung"_s, u"WebModulVerwaltung"_s, u"Lookupverwaltung"_s, u"Preisverwaltung"_s,
                u"ZusatzkostenList"_s, u"KontoList"_s, u"BuchkontoList"_s, u"MandantenList"_s,
                u"AusbildungsartList"_s, u"Druckeinstellungen"_s, u"Einstellungen"_s },
            { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } },
        { "FahrschuelerInfo", &TRechteFahrschuelerInfo::staticMetaObject,
            { u"Allgemein"_s, u"Status"_s, u"Praxis"_s, u"Theorie"_s, u"Pruefung"_s, u"Konto"_s },
            { 0, 1, 2, 3, 4, 5 } },
        { "Hauptpunkte", &TRechteHauptpunkte::staticMetaObject,
            { u"Uebersicht"_s, u"Ausbildung"_s, u"Buchhaltung"_s, u"Termine"_s, u"Aufgaben"_s, u"Notizen"_s,
                u"Statistik"_s },
            { 0, 1, 2, 3, 4, 5, 6 } },
        { "Berichtmanager", &TRechteBerichtmanager::staticMetaObject,
            { u"Standard"_s, u"Ausbildungsvertrag"_s, u"Landratsamtsantrag"_s }, { 0, 1, 2 } },
        { "Reserve", &TRechteDummyObject::staticMetaObject, {}, {} },
    };
    TRechte rechte;
    for (int g = 0; g < 11; ++g) {
        // The table counts from 0 but Gruppe from 1, so row g belongs to group g + 1.
        const auto &c = groups[g];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PublishedNamesAfter(c.cls, &TCustomDBObject::staticMetaObject), c.rights);
        TCustomRechte *group = rechte.Gruppe(g + 1);
        ASSERT_EQ(group->metaObject(), c.cls);
        for (int i = 0; i < c.rights.size(); ++i) {
            // An unknown name gives index -1 and thus an invalid property, which the isEnumType
            // assertion below catches.
            const QMetaProperty p = c.cls->property(c.cls->indexOfProperty(c.rights.at(i).toLatin1()));
            ASSERT_TRUE(p.isEnumType());
            // The right must still be none before it is written. If two properties of a group
            // shared an index, the earlier write would already show here. The index need not
            // follow the order of publication: in Berichte the ninth name,
            // TeilnahmebescheinigungFSB197, lies at 12 and the tenth at 8.
            EXPECT_EQ(group->GetAccessRight(c.indexes.at(i)), arNone);
            p.write(group, QVariant::fromValue(arReadWrite));
            EXPECT_EQ(group->GetAccessRight(c.indexes.at(i)), arReadWrite) << c.rights.at(i).toStdString();
        }
    }
    EXPECT_EQ(
        PublishedNamesAfter(&TRechte::staticMetaObject, &TCustomDBObject::staticMetaObject), QStringList());
    // Groups 12 to 15 use the same placeholder class as group 11, so they have no named rights but
    // still take part in the stream.
    for (int g = 12; g <= TRechte::GroupCount; ++g)
        EXPECT_EQ(rechte.Gruppe(g)->metaObject(), &TRechteDummyObject::staticMetaObject);
    EXPECT_EQ(rechte.Gruppe(0), nullptr);
    EXPECT_EQ(rechte.Gruppe(16), nullptr);
}

TEST(Rechte, IndexOutsideTheArrayRaises)
{
    TRechteDatei datei;
    // With 31 entries the valid indexes run from 0 to 30; the test takes the first index beyond
    // each end.
    EXPECT_EQ(datei.AccessRightCount(), 31);
    try {
        datei.GetAccessRight(31);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"GetAccessRight Index Fehler: 31"_s);
    }
    try {
        datei.SetAccessRight(-1, arRead);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"SetAccessRight Index Fehler: -1"_s);
    }
}

TEST(Rechte, NewRightsGoldenBytes)
{
    TRechte rechte;
    const QByteArray stream = rechte.GetAsBinString();
    // The comparison covers the compressed bytes too, so another compression setting fails here
    // even though the reader could still unpack the result.
    EXPECT_EQ(stream.toHex(' ').toStdString(),
        QByteArray::fromHex("54504630020214230000000d020000000000006802c5bdc593636262e2809c67c3800fcb9c46"
                            "e280a2c592102500")
            .toHex(' ')
            .toStdString());

    TComponentReader reader(stream);
    reader.ReadSignature();
    EXPECT_EQ(reader.ReadInteger(), 2);
    const QByteArray payload = TRechte::UnpackBlock(ToAnsi(reader.ReadString()));
    ASSERT_EQ(payload.size(), 525);
    QByteArray expected;
    // Fifteen groups of 35 bytes give the 525 bytes asserted above.
    for (int g = 0; g < 15; ++g)
        expected += groupBytes(QByteArray(31, '\0'));
    EXPECT_EQ(payload, expected);
    // Neither creating nor saving the rights may mark them as changed.
    EXPECT_EQ(rechte.ObjectState(), posClean);
    EXPECT_EQ(rechte.RechteExtras()->ObjectState(), posClean);
}

TEST(Rechte, ChosenRightsGoldenBytesAndRoundTrip)
{
    TRechte rechte;
    setSample(rechte);
    const QByteArray stream = rechte.GetAsBinString();
    EXPECT_EQ(stream.toHex(' ').toStdString(),
        QByteArray::fromHex("54504630020214420000000d020000000000007002e280a6c2a8636262e2809c6762c3800bcb9c"
                            "e282ac4ac3b0c2ab20420923554cc38150e2809ac385c3a920254cc592c394c2b66844280100")
            .toHex(' ')
            .toStdString());

    TRechte gelesen;
    gelesen.LoadFromStream(stream);
    EXPECT_EQ(allGroups(gelesen), allGroups(rechte));
    // Index 30 has no property, so this shows that a save carries the whole array and not just the
    // named rights.
    EXPECT_EQ(gelesen.RechteStammdaten()->GetAccessRight(30), arRead);
    EXPECT_EQ(gelesen.RechteBerichte()->TeilnahmebescheinigungFSB197(), arReadWrite);
    EXPECT_EQ(gelesen.RechteExtras()->WebModulVerwaltung(), arRead);

    // the text form: Base64 in lines of 76 characters
    const QString text = rechte.GetAsEncodedString();
    EXPECT_EQ(text.indexOf(u"\r\n"_s), 76);
    TRechte ausText;
    ausText.SetAsEncodedString(text);
    EXPECT_EQ(allGroups(ausText), allGroups(rechte));
}

TEST(Rechte, ReaderTakesAnyRawDeflateAndLongerGroups)
{
    QByteArray payload;
    for (int g = 0; g < 15; ++g) {
        QByteArray rights(31, '\0');
        // The first right of the groups runs through 0, 1, 2, which are none, read and read-write.
        // Group 3 has g = 2 and group 15 has g = 14, so both expect read-write below.
        rights[0] = char(g % 3);
        payload += groupBytes(rights);
    }
    // group 2 stored with 33 entries: the array grows, the extra entries survive a save
    QByteArray longer(33, '\0');
    longer[32] = char(arReadWrite);
    // Group 2 starts at byte 35. Its replacement has length byte 21, which is 33, and takes 37
    // bytes, so group 3 now starts at 72 instead of 70. The checks on groups 3 and 15 fail if the
    // reader steps by a fixed 35.
    payload.replace(35, 35, QByteArray::fromHex("02 02 06 21") + longer);

    TRechte rechte;
    rechte.LoadFromStream(streamAround(storedBlock(payload)));
    EXPECT_EQ(rechte.RechteDatei()->Backup(), arNone);
    EXPECT_EQ(rechte.RechteFahrschueler()->AccessRightCount(), 33);
    EXPECT_EQ(rechte.RechteFahrschueler()->GetAccessRight(32), arReadWrite);
    EXPECT_EQ(rechte.RechteStammdaten()->Ausbildung(), arReadWrite);
    EXPECT_EQ(rechte.Gruppe(15)->GetAccessRight(0), arReadWrite);

    TRechte again;
    again.LoadFromStream(rechte.GetAsBinString());
    EXPECT_EQ(allGroups(again), allGroups(rechte));
}

TEST(Rechte, Version1StreamFillsTheFirstTwelveGroups)
{
    // rights and reserve Integers per group, in stream order
    const int layout[12][2] = { { 5, 2 }, { 3, 3 }, { 7, 3 }, { 3, 3 }, { 6, 3 }, { 12, 1 }, { 11, 2 },
        { 6, 3 }, { 7, 3 }, { 3, 3 }, { 0, 9 }, { 0, 9 } };
    QByteArray stream;
    TComponentWriter w(stream);
    w.WriteSignature();
    w.WriteInteger(1);
    for (const auto &g : layout) {
        // In version 1 each group starts with its own version Integer, followed by one Integer per
        // right and then the reserve, with no packed block.
        w.WriteInteger(1);
        for (int i = 0; i < g[0]; ++i)
            w.WriteInteger(i % 2 == 0 ? 2 : 0x101); // only the low byte counts
        for (int i = 0; i < g[1]; ++i)
            w.WriteInteger(77);
    }

    TRechte rechte;
    rechte.Gruppe(13)->SetAccessRight(0, arRead); // groups 13 to 15 are not in the stream
    rechte.LoadFromStream(stream);
    EXPECT_EQ(rechte.RechteDatei()->Backup(), arReadWrite);
    EXPECT_EQ(rechte.RechteDatei()->BackupVerwaltung(), arRead);
    EXPECT_EQ(rechte.RechteDatei()->DBImport(), arReadWrite);
    EXPECT_EQ(rechte.RechteDatei()->GetAccessRight(5), arNone); // reserve dropped
    // Berichte has 12 rights here, so the last one has the odd index 11 and was written as 0x101,
    // whose low byte 1 means read. Index 12 is not in the stream and stays none.
    EXPECT_EQ(rechte.RechteBerichte()->BestaetigungSchule(), arRead);
    EXPECT_EQ(rechte.RechteBerichte()->TeilnahmebescheinigungFSB197(), arNone);
    EXPECT_EQ(rechte.RechteExtras()->Einstellungen(), arReadWrite);
    EXPECT_EQ(rechte.RechteBerichtmanager()->Landratsamtsantrag(), arReadWrite);
    EXPECT_EQ(rechte.Gruppe(13)->GetAccessRight(0), arRead);
    EXPECT_EQ(rechte.Gruppe(14)->AccessRightBytes(), QByteArray(31, '\0'));
}

TEST(Rechte, FailedReadsKeepEveryRight)
{
    QByteArray payload;
    // Every right in the payload differs from most of the sample, so a partly applied stream would
    // be noticed.
    for (int g = 0; g < 15; ++g)
        payload += groupBytes(QByteArray(31, char(arReadWrite)));
    QByteArray badAdler = TRechte::PackBlock(payload);
    // Byte 8 lies in the Adler-32 of the head, while bytes 0 and 3, changed below, lie in the
    // length.
    badAdler[8] = char(badAdler[8] ^ 0x01);
    QByteArray badLength = TRechte::PackBlock(payload);
    badLength[0] = char(badLength[0] + 1);
    QByteArray hugeLength = TRechte::PackBlock(payload);
    hugeLength[3] = char(0x7F);
    QByteArray unknownGroup = payload;
    // Group 5 starts at 4 * 35 = 140, and the byte after its tag holds the version. Groups 1 to 4
    // are valid, so this case shows that no group is taken over before the whole payload has been
    // read.
    unknownGroup[35 * 4 + 1] = 3; // group 5 says version 3

    const struct
    {
        const char *name;
        QByteArray stream;
        QString message;
    } cases[] = {
        { "unknown stream version", QByteArray("TPF0") + QByteArray::fromHex("0203"),
            u"Unbekanntes Speicherformat!"_s },
        { "block shorter than 13 bytes", streamAround(TRechte::PackBlock(payload).left(12)),
            u"Lesefehler im Stream"_s },
        { "wrong Adler-32", streamAround(badAdler), u"Lesefehler im Stream"_s },
        { "wrong length", streamAround(badLength), u"Lesefehler im Stream"_s },
        { "absurd length", streamAround(hugeLength), u"Lesefehler im Stream"_s },
        { "cut deflate data", streamAround(TRechte::PackBlock(payload).chopped(3)),
            u"Lesefehler im Stream"_s },
        { "unknown group version", streamAround(TRechte::PackBlock(unknownGroup)),
            u"Unbekanntes Speicherformat!"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TRechte rechte;
        setSample(rechte);
        const auto before = allGroups(rechte);
        try {
            rechte.LoadFromStream(c.stream);
            ADD_FAILURE() << "no error";
        } catch (const EReadError &e) {
            EXPECT_EQ(e.Message().toStdString(), c.message.toStdString());
        }
        EXPECT_EQ(allGroups(rechte), before);
    }
}

TEST(Rechte, ResetGivesEveryRightNone)
{
    TRechte rechte;
    setSample(rechte);
    rechte.Reset();
    // The full arrays are compared, which includes index 30 of Stammdaten, set by the sample
    // without a named right.
    for (int g = 1; g <= TRechte::GroupCount; ++g)
        EXPECT_EQ(rechte.Gruppe(g)->AccessRightBytes(), QByteArray(31, '\0'));
}
