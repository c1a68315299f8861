/*
 * Checks TIniFile against real files in a temporary folder: a test writes raw bytes or typed
 * values, then compares what is read back, or the whole file byte for byte. Written values stay in
 * the object until UpdateFile stores them, so the tests call it before they look at the disk.
 * Where a value must prove to come from the file, a second TIniFile reads it. The last test needs
 * no file: it covers the colour texts and conversions that the typed colour values build on.
 */
#include "Platform/Rtl/IniFile.h"
#include "Platform/Rtl/Exception.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// GoogleTest makes a new fixture for each test and QTemporaryDir deletes its folder with it, so no
// test sees the files of another.
class IniFileTest : public ::testing::Test
{
protected:
    // Only builds the name and creates nothing, so a test can also name a file or folder that does
    // not exist.
    QString path(const QString &name) const { return FDir.filePath(name); }
    QTemporaryDir FDir;
};

} // namespace

TEST_F(IniFileTest, ValuesSurviveCommasQuotesBlanksAndUmlauts)
{
    // Values that trimming, quote removal or splitting at separators would damage. The order here
    // is the order of the lines expected in the file below; "Long" stands last so that the byte
    // check can end before it.
    const struct
    {
        const char *key;
        QString value;
    } cases[] = {
        { "Kommas", u"a,b, c"_s }, { "MwSt", u"19 | 7 | 0"_s },
        { "QuotesInside", u"Fahrschule \"Am Markt\", Inh. O'Neill"_s }, { "DoubleQuoted", u"\"zitiert\""_s },
        { "SingleQuoted", u"'x'"_s }, { "OneQuote", u"\""_s }, { "Blanks", u"  eingerückt  "_s },
        { "Umlauts", u"Müller & Söhne – 5 €"_s }, { "EqualsAndSemicolon", u"a=b;c"_s },
        { "Brackets", u"[kein Abschnitt]"_s }, { "Empty", QString() },
        { "Json", u"{\"GS\":true,\"KS\":[1,2]}"_s },
        { "Long", QString(5000, u'x') }, // far beyond the old 2047 characters
    };
    {
        // The writer is gone before the reader below is made, so the values come from the file and
        // not from memory.
        TIniFile ini(path(u"werte.ini"_s));
        for (const auto &c : cases)
            ini.WriteString(u"Test"_s, QString::fromLatin1(c.key), c.value);
        ini.UpdateFile();
    }
    const TIniFile ini(path(u"werte.ini"_s));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.ReadString(u"Test"_s, QString::fromLatin1(c.key), u"fehlt"_s), c.value);
    }
    // Shows where quotes are added: a value with outer blanks or a pair of outer quotes gets one
    // more pair, so 'x' is stored as "'x'" and reading takes just that pair off. A lone quote and
    // quotes inside the text stay bare.
    const QByteArray bytes = ReadBytes(path(u"werte.ini"_s));
    EXPECT_TRUE(bytes.startsWith("[Test]\n"
                                 "Kommas=a,b, c\n"
                                 "MwSt=19 | 7 | 0\n"
                                 "QuotesInside=Fahrschule \"Am Markt\", Inh. O'Neill\n"
                                 "DoubleQuoted=\"\"zitiert\"\"\n"
                                 "SingleQuoted=\"'x'\"\n"
                                 "OneQuote=\"\n"
                                 "Blanks=\"  eingerückt  \"\n"
                                 "Umlauts=M\xC3\xBCller & S\xC3\xB6hne \xE2\x80\x93 5 \xE2\x82\xAC\n"
                                 "EqualsAndSemicolon=a=b;c\n"
                                 "Brackets=[kein Abschnitt]\n"
                                 "Empty=\n"))
        << bytes.left(400).constData();
}

TEST_F(IniFileTest, WritingTouchesOnlyTheLinesOfTheKeysWritten)
{
    // The file mixes two encodings, one byte for ü and two for ß, so the encoding cannot be
    // settled once for the whole file. The literal is split before the "e" because a hex escape
    // would take that letter as a further digit.
    const QByteArray original = "; von Hand gepflegt\r\n"
                                "[Planung]\r\n"
                                "DefaultFahrstundendauer = 60\r\n"
                                "Unbekannt=bleibt\r\n"
                                "\r\n"
                                "[Adresse]\r\n"
                                "Ort=M\xFCnchen\r\n" // Windows-1252
                                "Strasse=Hauptstra\xC3\x9F"
                                "e\r\n"; // UTF-8
    WriteBytes(path(u"alt.ini"_s), original);
    {
        TIniFile ini(path(u"alt.ini"_s));
        EXPECT_EQ(ini.ReadString(u"adresse"_s, u"ORT"_s, {}), u"München"_s);
        EXPECT_EQ(ini.ReadString(u"Adresse"_s, u"Strasse"_s, {}), u"Hauptstraße"_s);
        // The default differs from the stored 60, so the result proves that the blanks around the
        // equals sign are skipped.
        EXPECT_EQ(ini.ReadInteger(u"Planung"_s, u"DefaultFahrstundendauer"_s, 90), 60);
        // The three writes cover three places: a known key is replaced in its own line, a new key
        // goes behind the last entry of its section but before the blank line, and a new section
        // is added at the end after a blank line.
        ini.WriteInteger(u"Planung"_s, u"DefaultFahrstundendauer"_s, 90);
        ini.WriteInteger(u"Planung"_s, u"DefaultPruefungsdauer"_s, 30);
        ini.WriteString(u"Neu"_s, u"Text"_s, u"Grüße"_s);
        ini.UpdateFile();
    }
    // Comparing everything shows that the comment, the unknown key and the Windows-1252 byte come
    // back untouched, while new lines take over the file's CRLF and are written in UTF-8.
    EXPECT_EQ(ReadBytes(path(u"alt.ini"_s)),
        QByteArray("; von Hand gepflegt\r\n"
                   "[Planung]\r\n"
                   "DefaultFahrstundendauer=90\r\n"
                   "Unbekannt=bleibt\r\n"
                   "DefaultPruefungsdauer=30\r\n"
                   "\r\n"
                   "[Adresse]\r\n"
                   "Ort=M\xFCnchen\r\n"
                   "Strasse=Hauptstra\xC3\x9F"
                   "e\r\n"
                   "\r\n"
                   "[Neu]\r\n"
                   "Text=Gr\xC3\xBC\xC3\x9F"
                   "e\r\n"));
}

TEST_F(IniFileTest, AnUnchangedFileIsNotWritten)
{
    // The blanks around the equals sign would be lost if the line were written again, so the byte
    // comparison would notice it.
    const QByteArray original = "[A]\nx = 1\n";
    WriteBytes(path(u"a.ini"_s), original);
    TIniFile ini(path(u"a.ini"_s));
    ini.WriteString(u"A"_s, u"X"_s, u"1"_s); // the same value
    EXPECT_FALSE(ini.Modified());
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(path(u"a.ini"_s)), original);

    // With no file and no changes, UpdateFile must not leave an empty file behind.
    TIniFile missing(path(u"fehlt.ini"_s));
    missing.UpdateFile();
    EXPECT_FALSE(QFile::exists(path(u"fehlt.ini"_s)));
}

TEST_F(IniFileTest, TypedValuesAreReadTolerantly)
{
    WriteBytes(path(u"t.ini"_s),
        "[S]\n"
        "Eins=1\nNull=0\nMinus=-1\nHexNull=0x0\nText=ja\nLeer=\n"
        "Dollar=$10\nHex=0x10\nNurPrefix=0x\n"
        "Komma=7,5\nPunkt=7.5\n"
        "Datum=05.03.2024\nDatumKurz=5.3.24\nNullDatum=30.12.1899\nDatumZeit=05.03.2024 10:30:00\n"
        "Zeit=06:00:00\nZeitKurz=22:00\n"
        "Weiss=clWhite\nWeissHex=$00FFFFFF\nWeissDezimal=16777215\nFace=clbtnface\nFarbeFalsch=clRosa\n"
        "Gross=4294967296\n");
    const TIniFile ini(path(u"t.ini"_s));
    const QString s = u"S"_s;
    // For the numeric texts the default is the opposite of the expected result, so it cannot be
    // mistaken for a value read. "Text" is tried with both defaults to show that a text which is
    // no number yields the default.
    const struct
    {
        const char *key;
        bool defaultValue;
        bool expected;
    } bools[] = {
        { "Eins", false, true },
        { "Null", true, false },
        { "Minus", false, true },
        { "HexNull", true, false },
        { "Text", true, true },
        { "Text", false, false },
        { "Leer", true, true },
        { "Fehlt", true, true },
    };
    for (const auto &c : bools) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.ReadBool(s, QString::fromLatin1(c.key), c.defaultValue), c.expected);
    }
    EXPECT_EQ(ini.ReadInteger(s, u"Dollar"_s, 0), 16);
    EXPECT_EQ(ini.ReadInteger(s, u"Hex"_s, 0), 16);
    // A prefix without digits is not a number, so the default 7 comes back instead of 0.
    EXPECT_EQ(ini.ReadInteger(s, u"NurPrefix"_s, 7), 7);
    EXPECT_EQ(ini.ReadFloat(s, u"Komma"_s, 0), 7.5);
    EXPECT_EQ(ini.ReadFloat(s, u"Punkt"_s, 0), 7.5);
    EXPECT_EQ(ini.ReadFloat(s, u"Text"_s, 19), 19);
    // The default -1 keeps a failed read apart from 30.12.1899, which is day 0 and a valid date.
    EXPECT_EQ(ini.ReadDate(s, u"Datum"_s, -1), EncodeDate(2024, 3, 5));
    EXPECT_EQ(ini.ReadDate(s, u"DatumKurz"_s, -1), EncodeDate(2024, 3, 5));
    EXPECT_EQ(ini.ReadDate(s, u"NullDatum"_s, -1), 0.0);
    EXPECT_EQ(ini.ReadDate(s, u"DatumZeit"_s, -1), EncodeDate(2024, 3, 5));
    EXPECT_EQ(ini.ReadDate(s, u"Leer"_s, -1), -1);
    // A time is a fraction of a day: 6 of 24 hours give 0.25.
    EXPECT_DOUBLE_EQ(ini.ReadTime(s, u"Zeit"_s, 0), 0.25);
    EXPECT_DOUBLE_EQ(ini.ReadTime(s, u"ZeitKurz"_s, 0), EncodeTime(22, 0));
    EXPECT_EQ(ini.ReadColor(s, u"Weiss"_s, clBlack), clWhite);
    EXPECT_EQ(ini.ReadColor(s, u"WeissHex"_s, clBlack), clWhite);
    // 16777215 is 0xFFFFFF in decimal, so all three spellings of white must meet in one value.
    EXPECT_EQ(ini.ReadColor(s, u"WeissDezimal"_s, clBlack), clWhite);
    EXPECT_EQ(ini.ReadColor(s, u"Face"_s, clBlack), clBtnFace);
    EXPECT_EQ(ini.ReadColor(s, u"FarbeFalsch"_s, clYellow), clYellow);
    // 4294967296 is 2 to the power of 32, one more than 32 bits can hold.
    EXPECT_EQ(ini.ReadInt64(s, u"Gross"_s, 0), 4294967296LL);
    EXPECT_EQ(ini.ReadInt64(s, u"Leer"_s, 0), 0);
}

TEST_F(IniFileTest, TypedValuesAreWrittenInTheFixedGermanForms)
{
    {
        TIniFile ini(path(u"w.ini"_s));
        const QString s = u"S"_s;
        ini.WriteBool(s, u"Ja"_s, true);
        ini.WriteBool(s, u"Nein"_s, false);
        ini.WriteFloat(s, u"MwSt"_s, 19);
        ini.WriteFloat(s, u"Ermaessigt"_s, 7.5);
        ini.WriteFloat(s, u"Breite"_s, 49.778611);
        ini.WriteDate(s, u"NieGesetzt"_s, 0);
        // The 13:00 is there to be dropped: a date is stored without its time.
        ini.WriteDate(s, u"Schalttag"_s, EncodeDateTime(2024, 2, 29, 13, 0));
        ini.WriteTime(s, u"Start"_s, EncodeTime(6, 0));
        ini.WriteColor(s, u"Weiss"_s, clWhite);
        ini.WriteColor(s, u"Band"_s, 0x00FFE4E1);
        ini.WriteColor(s, u"Face"_s, clBtnFace);
        ini.WriteInt64(s, u"CRC"_s, 4294967295LL);
        ini.UpdateFile();
    }
    EXPECT_EQ(ReadBytes(path(u"w.ini"_s)),
        QByteArray("[S]\n"
                   "Ja=1\nNein=0\n"
                   "MwSt=19\nErmaessigt=7,5\nBreite=49,778611\n"
                   "NieGesetzt=30.12.1899\nSchalttag=29.02.2024\n"
                   "Start=06:00:00\n"
                   "Weiss=clWhite\nBand=$00FFE4E1\nFace=clBtnFace\n"
                   "CRC=4294967295\n"));
}

TEST_F(IniFileTest, SectionsAndKeysIgnoreCaseAndTheFirstOneCounts)
{
    // Holds a repeated key and a repeated section that differ only in case. Lookups and listings
    // stop at the first section, so "dritter" never shows up, yet both keys of the first section
    // are listed.
    WriteBytes(path(u"c.ini"_s), "[Options]\nKey=erster\nkey=zweiter\n[options]\nKey=dritter\n");
    TIniFile ini(path(u"c.ini"_s));
    EXPECT_EQ(ini.ReadString(u"OPTIONS"_s, u"KEY"_s, {}), u"erster"_s);
    EXPECT_EQ(ini.ReadSection(u"Options"_s), (QStringList { u"Key"_s, u"key"_s }));
    EXPECT_EQ(ini.ReadSectionValues(u"Options"_s), (QStringList { u"Key=erster"_s, u"key=zweiter"_s }));
    ini.EraseSection(u"OPTIONS"_s); // every section of that name
    EXPECT_FALSE(ini.SectionExists(u"Options"_s));
    ini.WriteString(u"Rest"_s, u"a"_s, u"1"_s);
    // Removing the last key leaves its section in place, empty.
    ini.DeleteKey(u"Rest"_s, u"A"_s);
    EXPECT_FALSE(ini.ValueExists(u"Rest"_s, u"a"_s));
    EXPECT_TRUE(ini.SectionExists(u"Rest"_s));
}

TEST_F(IniFileTest, ValuesAndKeysAnIniFileCannotHoldAreRefused)
{
    TIniFile ini(path(u"r.ini"_s));
    // Each of these would be read back as something else: a line break starts a new line, "a=b"
    // would end the key at "a", and "]" would close the section name early.
    EXPECT_THROW(ini.WriteString(u"S"_s, u"Text"_s, u"zwei\nZeilen"_s), Exception);
    EXPECT_THROW(ini.WriteString(u"S"_s, u"a=b"_s, u"x"_s), Exception);
    EXPECT_THROW(ini.WriteString(u"S]"_s, u"a"_s, u"x"_s), Exception);
    // The refusal comes before anything is changed, so not even the section has been created.
    EXPECT_FALSE(ini.Modified());
    EXPECT_FALSE(ini.SectionExists(u"S"_s));
}

TEST_F(IniFileTest, AFailedWriteRaisesTheGermanMessageAndKeepsTheChanges)
{
    const QString unreachable = path(u"fehlt/x.ini"_s);
    TIniFile ini(unreachable);
    ini.WriteString(u"S"_s, u"a"_s, u"1"_s);
    // Caught by hand rather than with EXPECT_THROW because the message is compared too.
    try {
        ini.UpdateFile();
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(
            e.Message(), u"In %1 kann nicht geschrieben werden"_s.arg(QDir::toNativeSeparators(unreachable)));
    }
    // The change is still pending, so the retry below needs no second WriteString.
    EXPECT_TRUE(ini.Modified());
    ASSERT_TRUE(QDir(FDir.path()).mkdir(u"fehlt"_s));
    ini.UpdateFile(); // a later try succeeds
    EXPECT_EQ(ReadBytes(unreachable), QByteArray("[S]\na=1\n"));
}

TEST_F(IniFileTest, AFileThatCouldNotBeReadIsNeverReplaced)
{
    // a folder in place of the file cannot be read as one
    ASSERT_TRUE(QDir(FDir.path()).mkdir(u"ordner.ini"_s));
    // Opening does not throw; the failed read shows only when UpdateFile refuses to write.
    TIniFile ini(path(u"ordner.ini"_s));
    ini.WriteString(u"S"_s, u"a"_s, u"1"_s);
    EXPECT_THROW(ini.UpdateFile(), Exception);
    EXPECT_TRUE(QFileInfo(path(u"ordner.ini"_s)).isDir());
}

TEST_F(IniFileTest, ColoursHaveNamesOrEightHexDigits)
{
    // Each text is checked in both directions, so a colour written to a file comes back as the
    // same value.
    const struct
    {
        const char *name;
        TColor color;
        QString text;
    } cases[] = {
        { "named", clWhite, u"clWhite"_s },
        { "named system colour", clBtnFace, u"clBtnFace"_s },
        { "without a name", 0x00FFE4E1, u"$00FFE4E1"_s },
        { "system range without a name", static_cast<TColor>(0xFF000099u), u"$FF000099"_s },
        { "clNone", clNone, u"clNone"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ColorToString(c.color), c.text);
        TColor back = 0;
        ASSERT_TRUE(TryStringToColor(c.text, back));
        EXPECT_EQ(back, c.color);
    }
    EXPECT_EQ(ColorToQColor(RGBColor(0x11, 0x22, 0x33)), QColor(0x11, 0x22, 0x33));
    // The lowest byte is red: 0x00FFE4E1 splits into red E1, green E4 and blue FF.
    EXPECT_EQ(ColorToQColor(0x00FFE4E1), QColor(0xE1, 0xE4, 0xFF)); // stored blue-green-red
    EXPECT_FALSE(ColorToQColor(clNone).isValid());
}
