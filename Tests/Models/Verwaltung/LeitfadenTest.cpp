/*
 * Checks how a guide's tree layout passes between raw bytes, Base64 text and the LEITFADEN table,
 * and how done marks are read, indexed, updated and deleted. The helpers build one stage with one
 * point byte by byte; that sample and its encoded text serve both the property test and the
 * database test. In the database the layout goes its own way: saving a guide leaves it out, a
 * separate update writes it and a separate read fetches it. Marks are filtered by guide and
 * training, and a point index, once begun, is filled while the list is read.
 */
#include "DatabaseFixture.h"
#include "VerwaltungTestSupport.h"

#include "Models/u_ExportManager.h"
#include "Models/u_LeitfadenBOM.h"
#include "Platform/Rtl/Ansi.h"

#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// A guide layout as the guide manager writes it: the tree view's stream (version 2) with one
// node record of typed values per node, texts in Windows-1252.
QByteArray i32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray record(const QString &oid, int knotentyp, const QString &name, const QString &bemerkung)
{
    // The text is converted before it is measured, because the length counts Windows-1252 bytes.
    // "Rückwärts €" has 11 characters and takes 11 bytes, the euro sign included.
    auto text = [](const QString &s) {
        const QByteArray bytes = ToAnsi(s);
        return QByteArray(1, '\x0B') + i32(static_cast<qint32>(bytes.size())) + bytes;
    };
    return QByteArray(1, '\x05') + i32(1) + text(oid) + QByteArray(1, '\x05') + i32(knotentyp) + text(name)
        + text(bemerkung);
}

QByteArray node(const QString &oid, int knotentyp, const QString &name, const QString &bemerkung,
    const QList<QByteArray> &children, quint16 states)
{
    const QByteArray kids = children.isEmpty() ? QByteArray() : children.join();
    // The base chunk's size covers its 17 fixed bytes and the complete child nodes. For the sample
    // stage that is 17 + 149 = 166.
    QByteArray base = i32(2) + i32(17 + static_cast<qint32>(kids.size()))
        + i32(static_cast<qint32>(children.size())) + i32(18);
    // Low byte first, as in the rest of the stream: 0x00E0 is stored as E0 00.
    base += char(states & 0xFF);
    base += char(states >> 8);
    base += QByteArray::fromHex("320000") + i32(0);
    const QByteArray rec = record(oid, knotentyp, name, bemerkung);
    const QByteArray user = i32(4) + i32(static_cast<qint32>(rec.size())) + rec;
    QByteArray caption = i32(3) + i32(2 * static_cast<qint32>(name.size()));
    for (QChar c : name) {
        caption += char(c.unicode() & 0xFF);
        caption += char(c.unicode() >> 8);
    }
    // The children must follow the base directly, because its size already includes them. Record
    // and caption lie outside the base but inside the node, whose size is taken from the whole
    // body.
    const QByteArray body = base + kids + user + caption;
    return i32(1) + i32(static_cast<qint32>(body.size())) + body;
}

QByteArray sampleLayout()
{
    // The point's body is 25 for the base, 76 for the record chunk and 40 for the caption, so 141,
    // or 149 with the node's header.
    const QByteArray punkt
        = node(u"00000000000000P1"_s, 1, u"Anfahren am Berg"_s, u"Rückwärts €"_s, {}, 0x80);
    const QByteArray stufe = node(u"00000000000000S1"_s, 0, u"Grundstufe"_s, u"Übungen"_s, { punkt }, 0xE0);
    // The 12 magic bytes are written out in stream order, so the version 2 shows as 0200. One top
    // node is counted after them.
    return QByteArray::fromHex("452056005400020020004620") + i32(1) + stufe;
}

// 292 bytes make 98 groups of four characters, 392 in all: five full lines of 76 and a last one of
// 12. The odd single byte at the end gives the two padding signs, and no line break follows the
// last line.
const QString SampleEncoded
    = u"RSBWAFQAAgAgAEYgAQAAAAEAAAAMAQAAAgAAAKYAAAABAAAAEgAAAOAAMgAAAAAAAAEAAACNAAAA\r\n"
      "AgAAABEAAAAAAAAAEgAAAIAAMgAAAAAAAAQAAABEAAAABQEAAAALEAAAADAwMDAwMDAwMDAwMDAw\r\n"
      "UDEFAQAAAAsQAAAAQW5mYWhyZW4gYW0gQmVyZwsLAAAAUvxja3fkcnRzIIADAAAAIAAAAEEAbgBm\r\n"
      "AGEAaAByAGUAbgAgAGEAbQAgAEIAZQByAGcABAAAADoAAAAFAQAAAAsQAAAAMDAwMDAwMDAwMDAw\r\n"
      "MDBTMQUAAAAACwoAAABHcnVuZHN0dWZlCwcAAADcYnVuZ2VuAwAAABQAAABHAHIAdQBuAGQAcwB0\r\n"
      "AHUAZgBlAA=="_s;

// Both database tests use this identifier, first as the guide's own and then as the filter for its
// marks.
const QString Guide = u"00000000000000L1"_s;
const QString Training = u"00000000000000T1"_s;

} // namespace

TEST(Leitfaden, PublishedPropertiesAndTheStoredLayoutText)
{
    // Lists are compared with their order, so moving a property in the class fails here just as
    // renaming it does.
    EXPECT_EQ(PublishedNamesAfter(&TLeitfaden::staticMetaObject, &TCustomDBObject::staticMetaObject),
        (QStringList { u"Name"_s, u"Klassen"_s, u"Bemerkung"_s, u"LayoutSource"_s }));
    EXPECT_EQ(PublishedNamesAfter(&TLeitfadenPunkt::staticMetaObject, &TCustomDBObject::staticMetaObject),
        (QStringList { u"Name"_s, u"OwnerOID"_s, u"LeitfadenOID"_s, u"LeitfadenPunktOID"_s,
            u"AusbildungOID"_s, u"FahrlehrerOID"_s, u"Datum"_s }));

    TLeitfaden l;
    EXPECT_TRUE(l.GetLayoutSourceEncoded().isEmpty());
    const QByteArray layout = sampleLayout();
    // Checks the helper before its bytes are used: 12 for the magic, 4 for the count and 276 for
    // the stage with its point. A slip there would otherwise look like an encoding error.
    ASSERT_EQ(layout.size(), 292);
    l.SetLayoutSourceBytes(layout);
    EXPECT_EQ(l.GetLayoutSourceEncoded(), SampleEncoded); // Base64 in lines of 76, CR LF between

    TLeitfaden back;
    back.SetLayoutSourceEncoded(SampleEncoded);
    EXPECT_EQ(back.LayoutSourceBytes(), layout); // every byte, also those of 128 and above
    l.SetName(u"Klasse B"_s);
    EXPECT_EQ(l.Caption(), u"Klasse B"_s);
}

// GoogleTest wants one fixture class per suite name, so the tests with a database need a name
// apart from the plain Leitfaden tests.
class LeitfadenDB : public DatabaseFixture
{
};

TEST_F(LeitfadenDB, GuidesKeepTheirLayoutApartFromTheirFields)
{
    TLeitfaden neu;
    neu.SetOIDAsString(Guide);
    neu.SetName(QString(40, u'Ä'));
    // 32 + 64 = 96, the number expected when the guide is read back and when it is exported.
    neu.SetKlassen((1 << 5) | (1 << 6));
    neu.SetBemerkung(u"für alle"_s);
    neu.SetLayoutSourceBytes(sampleLayout());
    neu.Save();
    EXPECT_EQ(
        Scalar(u"select coalesce(LAYOUTSOURCE, '-') from LEITFADEN"_s), u"-"_s); // the save leaves it out
    neu.UpdateLayoutSource(); // clean after the save: nothing written
    EXPECT_EQ(Scalar(u"select coalesce(LAYOUTSOURCE, '-') from LEITFADEN"_s), u"-"_s);
    // The update writes when the object is marked as changed, so the flag has to be set by hand
    // after the save has cleared it.
    neu.SetDirty(true);
    neu.UpdateLayoutSource();
    EXPECT_EQ(Scalar(u"select LAYOUTSOURCE from LEITFADEN"_s), SampleEncoded);

    TLeitfadenList liste;
    liste.Read();
    ASSERT_EQ(liste.Count(), 1);
    TLeitfaden *gelesen = liste.GetItems(0);
    EXPECT_EQ(gelesen->Name(), neu.Name());
    EXPECT_EQ(gelesen->Klassen(), 96);
    EXPECT_EQ(gelesen->Bemerkung(), u"für alle"_s);
    EXPECT_TRUE(gelesen->LayoutSource().isEmpty()); // not read with the list

    gelesen->SetBemerkung(u"geändert"_s);
    gelesen->Save(); // never clears the stored tree
    EXPECT_EQ(Scalar(u"select LAYOUTSOURCE from LEITFADEN"_s), SampleEncoded);

    gelesen->ReadLayoutSource();
    EXPECT_EQ(gelesen->LayoutSourceBytes(), sampleLayout());
    // Fetching the layout fills a property but must not count as a change by the user.
    EXPECT_EQ(gelesen->ObjectState(), posClean);

    QByteArray out;
    TComponentWriter writer(out);
    TFullReplicationHelper helper;
    helper.SetWriter(&writer);
    ExecuteVisitorGroup(u"Leitfaden_ReadFullReplication"_s, &helper);
    QByteArray expected;
    // The reference stream comes from a fresh object with the values the row should now hold,
    // including the note changed above. Equal bytes prove that the export carries the layout,
    // although the list read leaves it empty.
    TComponentWriter w(expected);
    TLeitfaden exportiert;
    exportiert.SetOIDAsString(Guide);
    exportiert.SetName(neu.Name());
    exportiert.SetKlassen(96);
    exportiert.SetBemerkung(u"geändert"_s);
    exportiert.SetLayoutSourceBytes(sampleLayout());
    exportiert.WriteObject(&w);
    EXPECT_EQ(out.toHex(' ').toStdString(), expected.toHex(' ').toStdString());

    gelesen->SetDeleted(true);
    gelesen->Save();
    EXPECT_EQ(Count(u"LEITFADEN"_s), 0);
}

TEST_F(LeitfadenDB, DoneMarksOfOneGuideAndTraining)
{
    const struct
    {
        const char *oid, *leitfaden, *punkt, *ausbildung;
    } marks[] = {
        { "0000000000000M01", "00000000000000L1", "00000000000000P1", "00000000000000T1" },
        { "0000000000000M02", "00000000000000L1", "00000000000000P2", "00000000000000T1" },
        { "0000000000000M03", "00000000000000L2", "00000000000000P1", "00000000000000T1" }, // another guide
        { "0000000000000M04", "00000000000000L1", "00000000000000P1",
            "00000000000000T2" }, // another training
    };
    // the rows the marks name
    InsertRows(u"AUSBILDUNG"_s, { u"00000000000000T1"_s, u"00000000000000T2"_s });
    InsertRows(u"LEITFADEN"_s, { u"00000000000000L1"_s, u"00000000000000L2"_s });
    // The second instructor is not used by the marks as first saved; the update further down
    // switches to it.
    InsertRows(u"FAHRLEHRER"_s, { u"00000000000000F1"_s, u"00000000000000F2"_s });
    for (const auto &m : marks) {
        TLeitfadenPunkt p;
        p.SetOIDAsString(QString::fromLatin1(m.oid));
        p.SetLeitfadenOID(QString::fromLatin1(m.leitfaden));
        p.SetLeitfadenPunktOID(QString::fromLatin1(m.punkt));
        p.SetAusbildungOID(QString::fromLatin1(m.ausbildung));
        p.SetFahrlehrerOID(u"00000000000000F1"_s);
        p.SetDatum(EncodeDateTime(2024, 2, 29, 10, 15));
        p.Save();
    }

    TLeitfadenPunktList liste;
    liste.LeitfadenOID = Guide;
    liste.AusbildungOID = Training;
    // The index must be begun before the read. The test never indexes a point itself, so the count
    // of 2 shows that reading does it.
    liste.BeginPunktIndex();
    liste.Read();
    ASSERT_EQ(liste.Count(), 2);
    EXPECT_EQ(liste.PunktIndexCount(), 2);
    // Three marks name this point. The first one is the right answer, as the others belong to
    // another guide or another training.
    TLeitfadenPunkt *p1 = liste.FindPunkt(u"00000000000000P1"_s);
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1->OIDAsString(), u"0000000000000M01"_s);
    EXPECT_EQ(p1->LeitfadenOID(), Guide);
    EXPECT_EQ(p1->AusbildungOID(), Training);
    EXPECT_EQ(p1->Datum(), EncodeDateTime(2024, 2, 29, 10, 15));
    EXPECT_EQ(p1->ObjectState(), posClean);
    EXPECT_EQ(liste.FindPunkt(u"00000000000000P9"_s), nullptr);
    // not in the cached instructor list: empty texts
    EXPECT_TRUE(p1->GetFahrlehrerName().isEmpty());
    EXPECT_TRUE(p1->GetFahrlehrerCaption().isEmpty());
    liste.EndPunktIndex();
    // Ending the index empties it but leaves the marks in the list, so p1 can still be used below.
    EXPECT_EQ(liste.PunktIndexCount(), 0);

    // an update writes only the instructor and the date
    p1->SetLeitfadenPunktOID(u"00000000000000P7"_s);
    p1->SetFahrlehrerOID(u"00000000000000F2"_s);
    p1->SetDatum(EncodeDate(2024, 3, 1));
    // The point identifier was changed to P7 as well, yet the row must keep P1 next to the new
    // instructor F2.
    p1->Save();
    EXPECT_EQ(
        Scalar(
            u"select LEITFADENPUNKT_OID || FAHRLEHRER_OID from LEITFADENPUNKT where OID = '0000000000000M01'"_s),
        u"00000000000000P100000000000000F2"_s);
    p1->SetDeleted(true);
    liste.Save();
    EXPECT_EQ(Count(u"LEITFADENPUNKT"_s), 3);
}

TEST(Leitfaden, PunktIndexFindsPointsByIdentifierWithoutOwningThem)
{
    TLeitfadenPunktList liste;
    // P1 appears twice, so four points give three index entries.
    const char *ids[] = { "00000000000000P3", "00000000000000P1", "00000000000000P2", "00000000000000P1" };
    QList<TLeitfadenPunkt *> punkte;
    for (const char *id : ids) {
        auto *p = new TLeitfadenPunkt;
        p->SetLeitfadenPunktOID(QString::fromLatin1(id));
        liste.Add(p);
        liste.IndexPunkt(p);
        // These pointers are kept to tell the two P1 points apart by address.
        punkte << p;
    }
    EXPECT_EQ(liste.PunktIndexCount(), 3);
    EXPECT_EQ(liste.FindPunkt(u"00000000000000P3"_s), punkte.at(0));
    EXPECT_EQ(liste.FindPunkt(u"00000000000000P2"_s), punkte.at(2));
    EXPECT_EQ(liste.FindPunkt(u"00000000000000P1"_s), punkte.at(3)); // the later of two takes the place
    EXPECT_EQ(liste.FindPunkt(u"00000000000000p1"_s), nullptr); // identifiers are exact

    liste.BeginPunktIndex();
    EXPECT_EQ(liste.PunktIndexCount(), 0);
    EXPECT_EQ(liste.FindPunkt(u"00000000000000P3"_s), nullptr);
    EXPECT_EQ(liste.Count(), 4); // the points stay in the list
    // Indexing the earlier P1 again makes it the one found, although the later one is still in the
    // list. The index knows just what it was given since it was begun.
    liste.IndexPunkt(punkte.at(1));
    EXPECT_EQ(liste.FindPunkt(u"00000000000000P1"_s), punkte.at(1));
}
