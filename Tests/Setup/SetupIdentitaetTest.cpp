// lenzora-setup's command line and its questions in the terminal for the school's name and
// address.
#include "Setup/u_SetupIdentitaet.h"

#include <QBuffer>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Runs a table of argument lists through ParseSetupBefehlszeile and compares the whole result of
// each row, so an additional error or a wrongly accepted value fails as well. A refused value
// leaves its field empty and its option out of Gegeben. The visible-character rule holds for the
// name alone: U+3164 is refused for "--name" but kept for "--ort". The last part checks how parsed
// options are laid over stored values.
TEST(SetupBefehlszeile, OptionsAndRefusals)
{
    const struct
    {
        const char *name;
        // Raw bytes rather than QString, so that a row can hold broken UTF-8 such as a lone \xfc.
        // A hex escape takes in every hex digit after it, which is why the \x9b row splits its
        // literal: joined to "2J", it would be read as \x9b2.
        QByteArrayList arguments;
        // Options expected as accepted, without their dashes. An option given twice is listed
        // once: "--ort=A --ort=B" gives one "ort", the value A and an error.
        QStringList gegeben;
        // The underscore keeps the expected name apart from the row's label above.
        QString name_, ort;
        bool hilfe;
        // Expected messages in the order of the arguments. The unknown "--fax" does not take the
        // "1" after it as its value, so that row expects two messages.
        QStringList fehler;
    } cases[] = {
        { "nothing", {}, {}, {}, {}, false, {} },
        { "value after a blank and after =", { "--name", "Fahrschule Weiß", "--ort=Würzburg" },
            { u"name"_s, u"ort"_s }, u"Fahrschule Weiß"_s, u"Würzburg"_s, false, {} },
        { "an empty value", { "--ort=" }, { u"ort"_s }, {}, {}, false, {} },
        { "help", { "--hilfe" }, {}, {}, {}, true, {} },
        { "unknown option", { "--fax", "1" }, {}, {}, {}, false,
            { u"Unbekannte Option \"--fax\"."_s, u"Unbekanntes Argument \"1\"."_s } },
        { "value missing", { "--name" }, {}, {}, {}, false, { u"Der Option \"--name\" fehlt ihr Wert."_s } },
        { "twice", { "--ort=A", "--ort=B" }, { u"ort"_s }, {}, u"A"_s, false,
            { u"Die Option \"--ort\" ist mehrfach angegeben."_s } },
        { "Latin-1 bytes", { "--name=Fahrschule Weiß", "--ort", "M\xfcnchen" }, { u"name"_s },
            u"Fahrschule Weiß"_s, {}, false,
            { u"Der Wert der Option \"--ort\" ist kein gültiger UTF-8-Text."_s } },
        { "a sequence cut off", { "--ort=Würzburg\xc3" }, {}, {}, {}, false,
            { u"Der Wert der Option \"--ort\" ist kein gültiger UTF-8-Text."_s } },
        { "a line break", { "--name", "Fahrschule\nWeiß" }, {}, {}, {}, false,
            { u"Der Wert der Option \"--name\" enthält Steuerzeichen (Zeilenumbruch, Tabulator, Escape)."_s } },
        { "a tab", { "--ort=\tUlm" }, {}, {}, {}, false,
            { u"Der Wert der Option \"--ort\" enthält Steuerzeichen (Zeilenumbruch, Tabulator, Escape)."_s } },
        { "an escape sequence", { "--name=\x1b[2J\x1b]0;Titel\x07Weiß" }, {}, {}, {}, false,
            { u"Der Wert der Option \"--name\" enthält Steuerzeichen (Zeilenumbruch, Tabulator, Escape)."_s } },
        { "a control sequence introducer of eight bits",
            { "--name=\xc2\x9b"
              "2J" },
            {}, {}, {}, false,
            { u"Der Wert der Option \"--name\" enthält Steuerzeichen (Zeilenumbruch, Tabulator, Escape)."_s } },
        { "an escape in an unknown argument is not echoed", { "--f\x1b[2Jax", "\x1b[2J" }, {}, {}, {}, false,
            { u"Unbekannte Option \"--f?[2Jax\"."_s, u"Unbekanntes Argument \"?[2J\"."_s } },
        { "a line separator", { "--name=Fahrschule\u2028Weiß" }, {}, {}, {}, false,
            { u"Der Wert der Option \"--name\" enthält Steuerzeichen (Zeilenumbruch, Tabulator, Escape)."_s } },
        { "a paragraph separator", { "--ort=Ulm\u2029Nord" }, {}, {}, {}, false,
            { u"Der Wert der Option \"--ort\" enthält Steuerzeichen (Zeilenumbruch, Tabulator, Escape)."_s } },
        { "a right-to-left override", { "--name=Fahrschule \u202eßieW" }, {}, {}, {}, false,
            { u"Der Wert der Option \"--name\" enthält Steuerzeichen (Zeilenumbruch, Tabulator, Escape)."_s } },
        { "a zero-width space", { "--ort=Würz\u200bburg" }, {}, {}, {}, false,
            { u"Der Wert der Option \"--ort\" enthält Steuerzeichen (Zeilenumbruch, Tabulator, Escape)."_s } },
        { "a byte order mark", { "--name=\ufeffWeiß" }, {}, {}, {}, false,
            { u"Der Wert der Option \"--name\" enthält Steuerzeichen (Zeilenumbruch, Tabulator, Escape)."_s } },
        { "a format character beyond the first plane", { "--ort=Ulm\U000E0001" }, {}, {}, {}, false,
            { u"Der Wert der Option \"--ort\" enthält Steuerzeichen (Zeilenumbruch, Tabulator, Escape)."_s } },
        { "a bidirectional control in an unknown argument is not echoed", { "--f\u202eax" }, {}, {}, {},
            false, { u"Unbekannte Option \"--f?ax\"."_s } },
        { "letters of other scripts and an emoji stay", { "--name=Çağrı 駕駛 \U0001F697" }, { u"name"_s },
            u"Çağrı 駕駛 \U0001F697"_s, {}, false, {} },
        { "a Hangul filler alone", { "--name=\u3164" }, {}, {}, {}, false,
            { u"Der Wert der Option \"--name\" enthält kein sichtbares Zeichen."_s } },
        { "the blank Braille pattern between spaces", { "--name= \u2800 " }, {}, {}, {}, false,
            { u"Der Wert der Option \"--name\" enthält kein sichtbares Zeichen."_s } },
        { "a combining mark alone", { "--name=\u0301" }, {}, {}, {}, false,
            { u"Der Wert der Option \"--name\" enthält kein sichtbares Zeichen."_s } },
        { "a character of private use alone", { "--name=\uE000" }, {}, {}, {}, false,
            { u"Der Wert der Option \"--name\" enthält kein sichtbares Zeichen."_s } },
        { "the musical null notehead alone", { "--name=\U0001D159" }, {}, {}, {}, false,
            { u"Der Wert der Option \"--name\" enthält kein sichtbares Zeichen."_s } },
        { "blank characters beside letters stay", { "--name=Fahrschule \u2800 Weiß" }, { u"name"_s },
            u"Fahrschule \u2800 Weiß"_s, {}, false, {} },
        { "a place may be blank-looking, not a name", { "--ort=\u3164" }, { u"ort"_s }, {}, u"\u3164"_s,
            false, {} },
        { "a noncharacter", { "--name=Weiß\uFFFF" }, {}, {}, {}, false,
            { u"Der Wert der Option \"--name\" enthält das Nichtzeichen U+FFFF."_s } },
        { "a noncharacter beyond the first plane", { "--ort=Ulm\U0010FFFE" }, {}, {}, {}, false,
            { u"Der Wert der Option \"--ort\" enthält das Nichtzeichen U+10FFFE."_s } },
    };
    for (const auto &c : cases) {
        // All rows share the same checks, so the label in the trace is what tells which row
        // failed.
        SCOPED_TRACE(c.name);
        const TSetupBefehlszeile b = ParseSetupBefehlszeile(c.arguments);
        EXPECT_EQ(b.Gegeben, c.gegeben);
        EXPECT_EQ(b.Werte.Name, c.name_);
        // QString treats null and empty as equal, so this check cannot tell "--ort=" from no
        // option at all; the comparison of Gegeben does that.
        EXPECT_EQ(b.Werte.Ort, c.ort);
        EXPECT_EQ(b.Hilfe, c.hilfe);
        EXPECT_EQ(b.Fehler, c.fehler);
    }
    // the options given replace their values, the others stay
    const TFahrschulIdentitaet gespeichert { u"Alt"_s, u"Hauptstraße 1"_s, u"97070"_s, u"Würzburg"_s,
        u"0931 1"_s, u"alt@example.de"_s };
    // "--email=" counts as given although its value is empty, so it clears the stored address,
    // while the street and telephone number, which were not given, come through unchanged.
    const TFahrschulIdentitaet neu
        = ParseSetupBefehlszeile({ "--name=Neu", "--email=" }).AngewandtAuf(gespeichert);
    EXPECT_EQ(neu.Name, u"Neu"_s);
    EXPECT_EQ(neu.EMail, QString());
    EXPECT_EQ(neu.Strasse, u"Hauptstraße 1"_s);
    EXPECT_EQ(neu.Telefon, u"0931 1"_s);
}

namespace {
/// Answers the questions with the lines of input (bytes as a terminal sends them); the text
/// written.
QString ask(const QByteArray &input, TFahrschulIdentitaet &identitaet, bool &answered)
{
    // QBuffer works on a non-const byte array that it does not own, so the input is copied into a
    // local that outlives the buffer.
    QByteArray in = input;
    QBuffer inBuffer(&in);
    inBuffer.open(QIODevice::ReadOnly);
    QByteArray out;
    QBuffer outBuffer(&out);
    outBuffer.open(QIODevice::WriteOnly);
    QTextStream outStream(&outBuffer);
    answered = AskFahrschulIdentitaet(inBuffer, outStream, identitaet);
    // QTextStream holds text back in its own buffer; without the flush, out could lack the last
    // prompts or messages when it is read below.
    outStream.flush();
    return QString::fromUtf8(out);
}
} // namespace

TEST(SetupFragen, AskedUntilTheValuesCanBeStored)
{
    TFahrschulIdentitaet identitaet;
    // Six questions make a round, so the input below holds two rounds of six lines. In the second,
    // the four empty lines after the name keep street, postcode, place and telephone number from
    // the first.
    bool answered = false;
    // no name and a faulty mail: asked again with the values given as defaults
    const QString shown = ask("\nHauptstraße 1\n97070\nWürzburg\n0931 1\ninfo(at)weiss.de\n"
                              "Fahrschule Weiß\n\n\n\n\ninfo@weiss.de\n",
        identitaet, answered);
    EXPECT_TRUE(answered);
    EXPECT_EQ(identitaet.Name, u"Fahrschule Weiß"_s);
    EXPECT_EQ(identitaet.Strasse, u"Hauptstraße 1"_s);
    EXPECT_EQ(identitaet.PLZ, u"97070"_s);
    EXPECT_EQ(identitaet.Ort, u"Würzburg"_s);
    EXPECT_EQ(identitaet.EMail, u"info@weiss.de"_s);
    // The answers are not part of the output, so the prompts of a round stand on one line. Both
    // problems appear together after the sixth question, and the repeated name prompt has no
    // brackets because there is still no value to offer.
    EXPECT_TRUE(shown.startsWith(u"Name der Fahrschule: Straße: PLZ: Ort: Telefon: E-Mail: "
                                 "Das Eingabefeld \"Name\" darf nicht leer sein.\n"
                                 "Das Eingabefeld \"E-Mail\" enthält keine gültige E-Mail-Adresse.\n"
                                 "Bitte geben Sie die Werte noch einmal ein.\n"
                                 "Name der Fahrschule: Straße [Hauptstraße 1]: "_s))
        << shown.toStdString();

    // "-" empties a value; the end of the input leaves the values as they were
    TFahrschulIdentitaet vorher { u"Fahrschule Weiß"_s, u"Hauptstraße 1"_s, {}, {}, {}, {} };
    // The first empty line keeps the name, "-" clears the street and the other four lines leave
    // empty fields empty, so one round is enough.
    ask("\n-\n\n\n\n\n", vorher, answered);
    EXPECT_TRUE(answered);
    EXPECT_EQ(vorher.Strasse, QString());
    TFahrschulIdentitaet abgebrochen { u"Alt"_s, {}, {}, {}, {}, {} };
    // The input ends after the first of six answers. "Neu" must not reach the caller's values,
    // although it was read.
    ask("Neu\n", abgebrochen, answered);
    EXPECT_FALSE(answered);
    EXPECT_EQ(abgebrochen.Name, u"Alt"_s);
}

// The command line's rules for text apply to typed answers too, but a message names the question,
// such as "Ort", instead of the option, and a refusal leads to another round instead of an error
// list.
TEST(SetupFragen, AnswersThatAreNotUtf8OrHoldControlCharactersAreAskedAgain)
{
    const struct
    {
        const char *name;
        // The bytes typed for the place, without the line end, which is added when the input is
        // put together.
        QByteArray antwort;
        QString problem;
    } cases[] = {
        { "Latin-1 bytes", "M\xfcnchen", u"Die Eingabe für \"Ort\" ist kein gültiger UTF-8-Text."_s },
        { "a tab", "Ulm\tNord",
            u"Die Eingabe für \"Ort\" enthält Steuerzeichen (Zeilenumbruch, Tabulator, Escape)."_s },
        { "an escape sequence", "\x1b[31mUlm",
            u"Die Eingabe für \"Ort\" enthält Steuerzeichen (Zeilenumbruch, Tabulator, Escape)."_s },
        { "a line separator", "Ulm\u2028Nord",
            u"Die Eingabe für \"Ort\" enthält Steuerzeichen (Zeilenumbruch, Tabulator, Escape)."_s },
        { "a zero-width joiner", "U\u200dlm",
            u"Die Eingabe für \"Ort\" enthält Steuerzeichen (Zeilenumbruch, Tabulator, Escape)."_s },
        { "a noncharacter", "Ulm\uFDD0", u"Die Eingabe für \"Ort\" enthält das Nichtzeichen U+FDD0."_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each row, so that no value of an earlier row turns up as a default.
        TFahrschulIdentitaet identitaet;
        bool answered = false;
        // The row's answer is the fourth line of the first round, and "Ulm" the fourth of the
        // second. The name is typed again, so the outcome does not rest on whether a refused round
        // keeps it.
        const QString shown
            = ask("Fahrschule Weiß\n\n\n" + c.antwort + "\n\n\nFahrschule Weiß\n\n\nUlm\n\n\n", identitaet,
                answered);
        EXPECT_TRUE(answered);
        EXPECT_EQ(identitaet.Ort, u"Ulm"_s);
        // The message must come straight after the last prompt and straight before the request to
        // try again, which shows that the whole round was asked first and that no other problem
        // was reported.
        EXPECT_TRUE(
            shown.contains(u"E-Mail: "_s + c.problem + u"\nBitte geben Sie die Werte noch einmal ein.\n"_s))
            << shown.toStdString();
    }
    // a name that shows nothing is asked again
    {
        TFahrschulIdentitaet identitaet;
        bool answered = false;
        // U+3164 is not an empty answer, so the message expected differs from the one for an empty
        // name. The second round supplies a visible name and five empty lines.
        const QString shown = ask("\u3164\n\n\n\n\n\nFahrschule Weiß\n\n\n\n\n\n", identitaet, answered);
        EXPECT_TRUE(answered);
        EXPECT_EQ(identitaet.Name, u"Fahrschule Weiß"_s);
        EXPECT_TRUE(shown.contains(
            u"E-Mail: Die Eingabe für \"Name der Fahrschule\" enthält kein sichtbares Zeichen.\n"_s))
            << shown.toStdString();
    }
    // a line ended as on Windows keeps no carriage return
    TFahrschulIdentitaet identitaet;
    bool answered = false;
    // Exactly one round of input: if an answer were refused, the next round would meet the end of
    // the input and answered would be false. A carriage return left in place would also make the
    // place "Ulm\r" instead of "Ulm".
    ask("Fahrschule Weiß\r\n\r\n\r\nUlm\r\n\r\n\r\n", identitaet, answered);
    EXPECT_TRUE(answered);
    EXPECT_EQ(identitaet.Ort, u"Ulm"_s);
}
