/*
 * Checks the general helper functions: rounding and VAT, lesson prices and lengths, postcodes,
 * captions, ini lists, file checksums and the self-freeing thread. Most tests run a table of named
 * cases through one function and need no preparation. The lesson length test depends on the shared
 * options and resets them before and after, and the file test works in its own temporary folder.
 */
#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/IniFile.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <atomic>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace Qt::StringLiterals;

TEST(Utilities, RoundingAndNetAmounts)
{
    const struct
    {
        const char *name;
        double value;
        int digits;
        double expected;
    } rounding[] = {
        { "half up", 2.345, 2, 2.35 },
        { "half away from zero when negative", -2.345, 2, -2.35 },
        { "below half", 2.344, 2, 2.34 },
        { "whole numbers", 2.5, 0, 3 },
        { "zero stays zero", 0, 2, 0 },
    };
    for (const auto &c : rounding) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(RoundDecimals(c.value, c.digits), c.expected);
    }
    // Minus zero compares equal to zero, so only the sign bit can show that a small negative value
    // does not come back as "-0".
    EXPECT_FALSE(std::signbit(RoundDecimals(-0.001, 2)));

    // Raw amounts count ten-thousandths, so 123456 is 12.3456. A rate as tiny as 1e-8 is treated
    // as no VAT and returns the amount unrounded. Otherwise the net is rounded to cents: 10.70 at
    // 7 percent is 10.70 / 1.07 = 10.00.
    const struct
    {
        const char *name;
        Currency brutto;
        double mwSt;
        Currency expected;
    } netto[] = {
        { "19 percent", Currency(119), 19, Currency(100) },
        { "no VAT", Currency(10), 0, Currency(10) },
        { "rate below the smallest non-zero value", Currency::FromRaw(123456), 1e-8,
            Currency::FromRaw(123456) },
        { "rounded to cents", Currency(10), 7, Currency::FromRaw(93500) }, // 9,345794… -> 9,35
        { "negative gross", Currency(-119), 19, Currency(-100) },
        { "7 percent", Currency::FromRaw(107000), 7, Currency(10) },
        { "a fractional rate", Currency(116), 16, Currency(100) },
    };
    for (const auto &c : netto) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NettoFromBrutto(c.brutto, c.mwSt), c.expected);
    }
}

// Net to gross in whole cents, halves away from zero: the half cents that a double loses.
TEST(Utilities, GrossFromNetHalfCentsGoUp)
{
    const struct
    {
        const char *name;
        qint64 nettoCents;
        double mwSt;
        qint64 expectedCents;
    } cases[] = {
        { "2,50 at 19 % is 2,975", 250, 19, 298 },
        { "7,50 at 19 % is 8,925", 750, 19, 893 },
        { "22,50 at 19 % is 26,775", 2250, 19, 2678 },
        { "0,50 at 7 % is 0,535", 50, 7, 54 },
        { "10,50 at 7 % is 11,235", 1050, 7, 1124 },
        { "a credit: -2,50 at 19 %", -250, 19, -298 },
        { "100,00 at 19 %", 10000, 19, 11900 },
        { "no VAT", 1234, 0, 1234 },
        { "7,5 %", 1000, 7.5, 1075 },
        { "100 %", 1000, 100, 2000 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cents times 100 gives the raw value. For 250 cents at 19 percent the exact gross is
        // 297.5 cents, which becomes 298; the credit of -250 becomes -298, away from zero.
        EXPECT_EQ(BruttoFromNetto(Currency::FromRaw(c.nettoCents * 100), c.mwSt),
            Currency::FromRaw(c.expectedCents * 100));
    }
}

// A net amount with a fraction of a cent becomes a gross in cents also without VAT.
TEST(Utilities, GrossFromNetAtNoVatIsRoundedToCents)
{
    // Raw 100050 is 10.005 and becomes 10.01. NettoFromBrutto differs here: without VAT it hands
    // the amount back as it is.
    EXPECT_EQ(BruttoFromNetto(Currency::FromRaw(100050), 0), Currency::FromRaw(100100));
    EXPECT_EQ(BruttoFromNetto(Currency::FromRaw(50), 0), Currency::FromRaw(100));
    EXPECT_EQ(BruttoFromNetto(Currency::FromRaw(-50), 0), Currency::FromRaw(-100));
}

// Amounts are computed only with a VAT rate from 0 to 100 %: -100 % would divide by zero, and
// any other rate outside the bound gives an amount nobody owes.
TEST(Utilities, ARateOutsideZeroToHundredPercentComputesNoAmount)
{
    const struct
    {
        const char *name;
        double mwSt;
    } cases[] = {
        { "-100 %", -100 },
        { "-19 %", -19 },
        { "just below 0", -0.0001 },
        { "just above 100", 100.0001 },
        { "250 %", 250 },
        { "not a number", std::nan("") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Not a number fails every ordered comparison, so the check must ask whether the rate lies
        // inside the bounds; asking whether it lies outside would let it pass.
        EXPECT_FALSE(IsValidMwStSatz(c.mwSt));
        // Both conversions have the same signature, so one loop can hold them to the same limits
        // and the same message.
        for (const auto &rechne : { &NettoFromBrutto, &BruttoFromNetto }) {
            try {
                rechne(Currency(119), c.mwSt);
                // Reached only if the call returned normally. An exception of another type is not
                // caught here and fails the test as well.
                ADD_FAILURE() << "no refusal";
            } catch (const EConvertError &e) {
                EXPECT_EQ(e.Message(), u"Der Mehrwertsteuersatz muss zwischen 0 und 100 % liegen."_s);
            }
        }
    }
    // Both ends of the range are allowed.
    EXPECT_TRUE(IsValidMwStSatz(0));
    EXPECT_TRUE(IsValidMwStSatz(100));
}

// The price of a lesson from its minutes and the price of a normal lesson.
TEST(Utilities, LessonAmountsFromMinutesAndPrice)
{
    // The amount is price times minutes divided by the normal length, rounded to cents: 60 * 100 /
    // 45 = 133.33. With 0.625 and 9 of 45 minutes it is exactly 0.125 and rises to 0.13. A normal
    // length of 0 returns the price and so avoids the division.
    const struct
    {
        const char *name;
        Currency preis;
        int dauer, normaldauer;
        Currency expected;
    } cases[] = {
        { "90 min at 60,00", Currency(60), 90, 45, Currency(120) },
        { "100 min at 60,00", Currency(60), 100, 45, Currency::FromRaw(1333300) },
        { "50 min at 55,00: the third decimal dropped", Currency(55), 50, 45, Currency::FromRaw(611100) },
        { "a half cent away from zero", Currency::FromRaw(6250), 9, 45, Currency::FromRaw(1300) },
        { "no normal length: the price", Currency(60), 100, 0, Currency(60) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FahrstundeBetrag(c.preis, c.dauer, c.normaldauer), c.expected);
    }
}

TEST(Utilities, PostcodesAreWholeNumbersFrom1000To99998)
{
    // "01067" counts as 1067 and is in range. "$3E8" would be 1000 if hexadecimal notation were
    // accepted, so the case shows that text has to consist of decimal digits.
    const struct
    {
        const char *name;
        QVariant value;
        bool expected;
    } cases[] = {
        { "999", u"999"_s, false },
        { "1000", u"1000"_s, true },
        { "leading zero", u"01067"_s, true },
        { "99998", u"99998"_s, true },
        { "99999", u"99999"_s, false },
        { "100000", u"100000"_s, false },
        { "letter among digits", u"97O70"_s, false },
        { "empty text", u""_s, false },
        { "no value", QVariant(), false },
        { "an integer", 97070, true },
        { "hexadecimal is no postcode", u"$3E8"_s, false },
        { "decimal", u"1000,5"_s, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsValidPLZ(c.value), c.expected);
    }
}

TEST(Utilities, NameAndAddressCaptions)
{
    // The nickname is appended with its leading blank whatever stands before it, so alone it
    // starts with that blank.
    const struct
    {
        const char *name;
        QString vorname, nachname, spitzname, expected;
    } names[] = {
        { "both names", u"Anna"_s, u"Müller"_s, {}, u"Müller, Anna"_s },
        { "surname only", {}, u"Müller"_s, {}, u"Müller"_s },
        { "first name only", u"Anna"_s, {}, {}, u"Anna"_s },
        { "with nickname", u"Anna"_s, u"Müller"_s, u"Änni"_s, u"Müller, Anna (Änni)"_s },
        { "nickname alone", {}, {}, u"Änni"_s, u" (Änni)"_s },
    };
    for (const auto &c : names) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatNameCaption(c.vorname, c.nachname, c.spitzname), c.expected);
    }
    // The addition belongs to the street and disappears without one. The comma appears only when
    // there is something on both sides of it.
    const struct
    {
        const char *name;
        QString strasse, zusatz, plz, ort, expected;
    } addresses[] = {
        { "full", u"Hauptstraße 1"_s, u"Hinterhaus"_s, u"97070"_s, u"Würzburg"_s,
            u"Hauptstraße 1 (Hinterhaus), 97070 Würzburg"_s },
        { "postcode and town only", {}, {}, u"97070"_s, u"Würzburg"_s, u"97070 Würzburg"_s },
        { "addition without street is not shown", {}, u"Hinterhaus"_s, {}, u"Würzburg"_s, u"Würzburg"_s },
        { "street only", u"Hauptstraße 1"_s, {}, {}, {}, u"Hauptstraße 1"_s },
        { "street and town", u"Hauptstraße 1"_s, {}, {}, u"Würzburg"_s, u"Hauptstraße 1, Würzburg"_s },
    };
    for (const auto &c : addresses) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatAnschrift(c.strasse, c.zusatz, c.plz, c.ort), c.expected);
    }
}

TEST(Utilities, QuotedListsAndComparisons)
{
    // Apostrophes at the ends of an entry are removed before quoting, so "'B" does not end up with
    // two in front. An empty list gives one empty quoted entry, not empty text.
    EXPECT_EQ(QuotedStringList({ u"A"_s, u"'B"_s }), u"'A','B'"_s);
    EXPECT_EQ(QuotedStringList({ u"C'"_s, u"'D'"_s }), u"'C','D'"_s);
    EXPECT_EQ(QuotedStringList({}), u"''"_s);
    EXPECT_EQ(IfThenStr(true, u"ja"_s, u"nein"_s), u"ja"_s);
    // In the normal range the result is the difference, 3 - 5 = -2. At the limits of int only the
    // sign is promised.
    EXPECT_EQ(CompareIntValues(3, 5), -2);
    EXPECT_LT(CompareIntValues(INT_MIN, 1), 0); // a - b would overflow
    EXPECT_GT(CompareIntValues(INT_MAX, -1), 0);
}

TEST(Utilities, LessonLengthsAsUnits)
{
    // A unit is 45 minutes and two units make a theory lesson: 135 minutes are 3 units, or 1 full
    // lesson with the units in brackets. Leftover minutes follow a colon, 100 = 2 * 45 + 10. Only
    // the practical format pads them, giving "2:05" where theory gives "2:5".
    const struct
    {
        const char *name;
        int minutes;
        QString einheiten, stunden, praxis;
    } cases[] = {
        { "two double lessons", 180, u"4"_s, u"2"_s, u"4"_s },
        { "odd units", 135, u"3"_s, u"1 (Std.: 3)"_s, u"3"_s },
        { "minutes remain", 100, u"2:10"_s, u"1 (Std.: 2:10)"_s, u"2:10"_s },
        { "practical rest padded", 95, u"2:5"_s, u"1 (Std.: 2:5)"_s, u"2:05"_s },
        { "two practical units", 90, u"2"_s, u"1"_s, u"2"_s },
        { "nothing", 0, u"0"_s, u"0"_s, u"0"_s },
    };
    // The practical cases count on a normal lesson of 45 minutes, so options left behind by an
    // earlier test are dropped first.
    freeOptions();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatTheorieEinheiten(c.minutes), c.einheiten);
        EXPECT_EQ(FormatTheorieStunden(c.minutes), c.stunden);
        EXPECT_EQ(FormatPraxisStunden(c.minutes), c.praxis);
    }
    // With 60 minutes to a lesson, 95 splits into 1 * 60 + 35.
    GetOptions().NormalFahrstundendauer = 60;
    EXPECT_EQ(FormatPraxisStunden(95), u"1:35"_s);
    // Discards the 60 minutes so that later tests do not inherit them.
    freeOptions();
}

TEST(Utilities, StepMultiplesAndClasses)
{
    // 45 / 3 is 15, which falls to 10 for steps of 10 and stays 15 for steps of 5. 20 / 3 gives 6,
    // less than one step, and is kept. A zero divisor or step gives 0 instead of a division by
    // zero.
    EXPECT_EQ(RoundDownToStepMultiple(45, 3, 10), 10);
    EXPECT_EQ(RoundDownToStepMultiple(45, 3, 5), 15);
    EXPECT_EQ(RoundDownToStepMultiple(20, 3, 10), 6);
    EXPECT_EQ(RoundDownToStepMultiple(20, 0, 10), 0);
    EXPECT_EQ(RoundDownToStepMultiple(20, 3, 0), 0);

    // Qt allows widgets only while a QApplication exists, so the test program must have created
    // one.
    QLabel label;
    EXPECT_TRUE(IsInstanceOf(&label, &QWidget::staticMetaObject));
    EXPECT_TRUE(IsInstanceOf(&label, &QLabel::staticMetaObject));
    EXPECT_FALSE(IsInstanceOf(&label, &QCoreApplication::staticMetaObject));
    EXPECT_FALSE(IsInstanceOf(nullptr, &QObject::staticMetaObject));
}

TEST(Utilities, IniListsAndFileChecksums)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"liste.ini"_s);
    WriteStringListToIni(file, u"Spalten"_s, { u"Name"_s, u"Vorname, Ort"_s });
    EXPECT_FALSE(QFile::exists(file)); // only into an existing file
    WriteBytes(file, "[Andere]\nx=1\n");
    WriteStringListToIni(file, QString(), { u"a"_s });
    WriteStringListToIni(file, u"Spalten"_s, { u"Name"_s, u"Vorname, Ort"_s });
    QStringList values { u"alt"_s };
    ReadIniSectionValues(file, u"Spalten"_s, values);
    // Reading replaces the former content of the list. The keys are two-digit positions from 00,
    // and a comma inside a value does not split it.
    EXPECT_EQ(values, (QStringList { u"00=Name"_s, u"01=Vorname, Ort"_s }));
    QStringList untouched { u"alt"_s };
    // A missing file leaves the list untouched, in contrast to a successful read.
    ReadIniSectionValues(dir.filePath(u"fehlt.ini"_s), u"Spalten"_s, untouched);
    EXPECT_EQ(untouched, QStringList { u"alt"_s });
    // Adding a section must preserve what the file already held.
    EXPECT_EQ(TIniFile(file).ReadString(u"Andere"_s, u"x"_s, {}), u"1"_s);

    const QString data = dir.filePath(u"daten.bin"_s);
    WriteBytes(data, "123456789");
    EXPECT_EQ(CalcFileCRC32(data), 0xCBF43926u); // the CRC-32 check value
    QByteArray big(100000, 'x'); // several blocks
    for (int i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    WriteBytes(data, big);
    // zlib computes the expected value over the whole buffer at once, so an error in carrying the
    // checksum from block to block would show.
    EXPECT_EQ(CalcFileCRC32(data),
        static_cast<quint32>(
            crc32(0, reinterpret_cast<const Bytef *>(big.constData()), static_cast<uInt>(big.size()))));
    // A missing file gives 0 and no exception; 0 is also the CRC-32 of empty data.
    EXPECT_EQ(CalcFileCRC32(dir.filePath(u"fehlt.bin"_s)), 0u);
}

TEST(Utilities, TheAnonymousThreadRunsItsFunctionAndFreesItself)
{
    std::atomic<bool> ran = false;
    // QPointer becomes null when its object is destroyed, which is how the test notices that the
    // thread freed itself.
    QPointer<TAnonymousThread> thread = TAnonymousThread::Create([&] { ran = true; });
    ASSERT_TRUE(thread);
    EXPECT_FALSE(thread->isRunning()); // made suspended
    thread->start();
    // The function holds a reference to the local variable ran, so the thread has to finish before
    // the test leaves this scope.
    ASSERT_TRUE(thread->wait(10000));
    EXPECT_TRUE(ran);
    // Deletion arrives as a DeferredDelete event. Outside a running event loop processEvents does
    // not deliver it, so it is sent explicitly, for at most 100 rounds.
    for (int i = 0; i < 100 && thread; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(thread);

    // an exception inside does not take the process down
    QPointer<TAnonymousThread> failing
        = TAnonymousThread::Create([] { throw std::runtime_error("Anmeldung fehlgeschlagen"); });
    // An exception leaving a thread's function would normally end the process. Here the thread has
    // to finish and free itself just as after a normal run.
    failing->start();
    ASSERT_TRUE(failing->wait(10000));
    for (int i = 0; i < 100 && failing; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(failing);
}
