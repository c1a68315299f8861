/*
 * Pins down the exact text and bytes that the streamable base classes write and accept, using
 * small subclasses that supply only the fields and the list items. The base classes deal with
 * version, list separators and stream signature and call ReadFields or WriteFields for the content
 * in between. The tests compare written results with literals, or read literals and check the
 * fields. Because of the literals, a changed format fails here even if reading and writing still
 * agree with each other.
 */
#include "Models/u_CustomObjects.h"
#include "Platform/Rtl/Exception.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class TPair : public TCustomStrStreamableObject
{
    Q_OBJECT
public:
    using TCustomStrStreamableObject::TCustomStrStreamableObject;
    // The default is a visible word, so a field that still holds "def" after reading was not
    // assigned, while an empty field was assigned an empty value.
    QString A = u"def"_s, B = u"def"_s;
    int Version = 0;
    void ReadFields(const QString &text, int version) override
    {
        QStringList fields;
        SplitValues(text, fields);
        GetFieldValue(fields, 0, A);
        GetFieldValue(fields, 1, B);
        Version = version;
    }
    void WriteFields(QString &text) const override
    {
        // With both values empty, text is left as it is; the list test depends on this to have
        // such an item dropped.
        if (!A.isEmpty() || !B.isEmpty())
            JoinQuotedValues({ A, B }, text);
    }
};

class TPairEx : public TCustomStrStreamableObjectEx
{
    Q_OBJECT
public:
    using TCustomStrStreamableObjectEx::TCustomStrStreamableObjectEx;
    QString A = u"def"_s;
    // Stays 0 until ReadFields runs, which is how the test sees that a text of "1:" alone reads no
    // fields.
    int Version = 0;
    void ReadFields(const QString &text, int version) override
    {
        QStringList fields;
        SplitValues(text, fields);
        GetFieldValue(fields, 0, A);
        Version = version;
    }
    void WriteFields(QString &text) const override { JoinQuotedValues({ A, u"A"_s }, text); }
};

class TPairList : public TCustomStrStreamableList
{
    Q_OBJECT
public:
    using TCustomStrStreamableList::TCustomStrStreamableList;
    TCustomStrStreamableObject *CreateItem() override { return new TPair; }
    TPair *At(int i) const { return ItemAs<TPair>(i); }
};

class TBinItem : public TCustomBinStreamableObject
{
    Q_OBJECT
public:
    using TCustomBinStreamableObject::TCustomBinStreamableObject;
    void ReadFields(TComponentReader &, int) override { }
    void WriteFields(TComponentWriter &) const override { }
};

class TBinPerson : public TCustomBinStreamableObject
{
    Q_OBJECT
public:
    using TCustomBinStreamableObject::TCustomBinStreamableObject;
    quint8 GetStreamVersion() const override { return 2; }
    QString Name;
    qint64 Nummer = 0;
    void ReadFields(TComponentReader &r, int version) override
    {
        Name = r.ReadString();
        // A version 1 stream is taken to hold the name alone, so reading a number there would run
        // past its data. WriteFields always writes both values in this order, which is why
        // GetStreamVersion has to report 2.
        if (version >= 2)
            Nummer = r.ReadInteger();
    }
    void WriteFields(TComponentWriter &w) const override
    {
        w.WriteString(Name);
        w.WriteInteger(Nummer);
    }
};

class TBinList : public TCustomBinStreamableList
{
    Q_OBJECT
public:
    using TCustomBinStreamableList::TCustomBinStreamableList;
    TCustomBinStreamableObject *CreateItem() override { return new TBinItem; }
};

TEST(StrStreamable, QuotedValuesAndTheVersionPrefix)
{
    TPair p;
    p.A = u"19"_s;
    p.B = u"A"_s;
    EXPECT_EQ(p.GetAsString(), u"\"19\",\"A\""_s);
    EXPECT_EQ(p.ObjectState(), posClean);
    TPairEx ex;
    ex.A = u"19"_s;
    EXPECT_EQ(ex.GetAsString(), u"1:\"19\",\"A\""_s);

    ex.SetAsString(u"1:"_s); // version only: nothing read
    EXPECT_EQ(ex.A, u"19"_s);
    EXPECT_EQ(ex.Version, 0);
    ex.SetAsString(u"3:\"x\""_s);
    EXPECT_EQ(ex.A, u"x"_s);
    EXPECT_EQ(ex.Version, 3);
    try {
        // Without a colon the whole text is tried as the version number, so the error is an
        // integer conversion error that quotes it.
        ex.SetAsString(u"abc"_s);
        FAIL() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), u"'abc' ist kein gültiger Integerwert"_s);
    }
}

TEST(StrStreamable, FieldValuesAreTrimmedAndUnquoted)
{
    // The text is split at commas before quotes are looked at: "a,b" in quotes becomes two pieces
    // with one quote each, and an unpaired quote is kept. Blanks around a piece are trimmed first,
    // then a matching pair of quotes is removed, so the blanks in " y " survive.
    const struct
    {
        const char *name;
        QString text;
        QString a, b;
    } cases[] = {
        { "comma inside a value splits it", u"\"a,b\""_s, u"\"a"_s, u"b\""_s },
        { "single quotes", u"'x' , \" y \""_s, u"x"_s, u" y "_s },
        { "lone quote stays", u"',z"_s, u"'"_s, u"z"_s },
        { "missing field keeps default", u"\"nur\""_s, u"nur"_s, u"def"_s },
        { "empty field clears", u",\"b\""_s, u""_s, u"b"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TPair p;
        p.SetAsString(c.text);
        EXPECT_EQ(p.A, c.a);
        EXPECT_EQ(p.B, c.b);
    }
}

TEST(StrStreamable, ListsJoinWithBarAndDropEmptyItems)
{
    TPairList list;
    // The middle item writes nothing, so three items give a text with two pieces and only one bar,
    // and reading it back gives two items.
    for (const QString &a : { u"1"_s, u""_s, u"3"_s }) {
        auto *p = new TPair;
        p->A = a;
        p->B = a;
        list.Add(p);
    }
    QString text = u"unchanged"_s;
    list.GetAsString(text);
    EXPECT_EQ(text, u"\"1\",\"1\"|\"3\",\"3\""_s);
    TPairList back;
    back.SetAsString(text);
    EXPECT_EQ(back.Count(), 2);

    back.SetAsString(u"\"a\"||\"c\""_s);
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.At(1)->A, u"def"_s); // empty piece: defaults
    EXPECT_EQ(back.At(2)->A, u"c"_s);

    TPairList empty;
    QString keep = u"keep"_s;
    empty.GetAsString(keep);
    EXPECT_EQ(keep, u"keep"_s);
    back.SetAsString(QString());
    EXPECT_EQ(back.Count(), 3); // an empty text leaves the list alone
}

TEST(BinStreamable, ObjectsAndListsHaveTheirBytes)
{
    TBinList list;
    list.Add(new TBinItem);
    list.Add(new TBinItem);
    // TBinItem writes no fields, so all bytes after the signature come from the list and the item
    // headers.
    EXPECT_EQ(list.GetAsBinString(), QByteArray("TPF0") + QByteArray::fromHex("010201020100"));

    TBinPerson p;
    p.Name = u"Müller"_s;
    p.Nummer = 1000;
    const QByteArray bytes = p.GetAsBinString();
    // "Müller" takes seven bytes in UTF-8, hence the 07 in the length, and 1000 is 0x03E8, stored
    // low byte first as E8 03.
    EXPECT_EQ(bytes,
        QByteArray("TPF0") + QByteArray::fromHex("0202") + QByteArray::fromHex("1407000000")
            + u"Müller"_s.toUtf8() + QByteArray::fromHex("03E803"));
    TBinPerson back;
    back.SetAsEncodedString(p.GetAsEncodedString());
    EXPECT_EQ(back.Name, u"Müller"_s);
    EXPECT_EQ(back.Nummer, 1000);
    EXPECT_EQ(back.ObjectState(), posClean);

    try {
        back.SetAsBinString("XPF0");
        FAIL() << "no error";
    } catch (const EReadError &e) {
        EXPECT_EQ(e.Message(), u"Ungültiges Stream-Format"_s);
    }
    // The signature is right here, but the single byte after it is no complete object, which must
    // also end in EReadError.
    EXPECT_THROW(back.SetAsBinString(QByteArray("TPF0") + QByteArray::fromHex("06")), EReadError);
}

#include "StreamableObjectsTest.moc"
