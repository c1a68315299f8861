// lenzora-setup's command line and its questions in the terminal for the school's name and
// address.
#include "Setup/u_SetupIdentitaet.h"

#include <QBuffer>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(SetupBefehlszeile, OptionsAndRefusals)
{
    const struct
    {
        const char *name;
        QStringList arguments;
        QStringList gegeben;
        QString name_, ort;
        bool hilfe;
        QStringList fehler;
    } cases[] = {
        { "nothing", {}, {}, {}, {}, false, {} },
        { "value after a blank and after =", { u"--name"_s, u"Fahrschule Weiß"_s, u"--ort=Würzburg"_s },
            { u"name"_s, u"ort"_s }, u"Fahrschule Weiß"_s, u"Würzburg"_s, false, {} },
        { "an empty value", { u"--ort="_s }, { u"ort"_s }, {}, {}, false, {} },
        { "help", { u"--hilfe"_s }, {}, {}, {}, true, {} },
        { "unknown option", { u"--fax"_s, u"1"_s }, {}, {}, {}, false,
            { u"Unbekannte Option \"--fax\"."_s, u"Unbekanntes Argument \"1\"."_s } },
        { "value missing", { u"--name"_s }, {}, {}, {}, false,
            { u"Der Option \"--name\" fehlt ihr Wert."_s } },
        { "twice", { u"--ort=A"_s, u"--ort=B"_s }, { u"ort"_s }, {}, u"A"_s, false,
            { u"Die Option \"--ort\" ist mehrfach angegeben."_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TSetupBefehlszeile b = ParseSetupBefehlszeile(c.arguments);
        EXPECT_EQ(b.Gegeben, c.gegeben);
        EXPECT_EQ(b.Werte.Name, c.name_);
        EXPECT_EQ(b.Werte.Ort, c.ort);
        EXPECT_EQ(b.Hilfe, c.hilfe);
        EXPECT_EQ(b.Fehler, c.fehler);
    }
    // the options given replace their values, the others stay
    const TFahrschulIdentitaet gespeichert { u"Alt"_s, u"Hauptstraße 1"_s, u"97070"_s, u"Würzburg"_s,
        u"0931 1"_s, u"alt@example.de"_s };
    const TFahrschulIdentitaet neu
        = ParseSetupBefehlszeile({ u"--name=Neu"_s, u"--email="_s }).AngewandtAuf(gespeichert);
    EXPECT_EQ(neu.Name, u"Neu"_s);
    EXPECT_EQ(neu.EMail, QString());
    EXPECT_EQ(neu.Strasse, u"Hauptstraße 1"_s);
    EXPECT_EQ(neu.Telefon, u"0931 1"_s);
}

namespace {
/// Answers the questions with the lines of input; the text written.
QString ask(const QString &input, TFahrschulIdentitaet &identitaet, bool &answered)
{
    QByteArray in = input.toUtf8();
    QBuffer inBuffer(&in);
    inBuffer.open(QIODevice::ReadOnly);
    QByteArray out;
    QBuffer outBuffer(&out);
    outBuffer.open(QIODevice::WriteOnly);
    QTextStream inStream(&inBuffer);
    QTextStream outStream(&outBuffer);
    answered = AskFahrschulIdentitaet(inStream, outStream, identitaet);
    outStream.flush();
    return QString::fromUtf8(out);
}
} // namespace

TEST(SetupFragen, AskedUntilTheValuesCanBeStored)
{
    TFahrschulIdentitaet identitaet;
    bool answered = false;
    // no name and a faulty mail: asked again with the values given as defaults
    const QString shown = ask(u"\nHauptstraße 1\n97070\nWürzburg\n0931 1\ninfo(at)weiss.de\n"
                              "Fahrschule Weiß\n\n\n\n\ninfo@weiss.de\n"_s,
        identitaet, answered);
    EXPECT_TRUE(answered);
    EXPECT_EQ(identitaet.Name, u"Fahrschule Weiß"_s);
    EXPECT_EQ(identitaet.Strasse, u"Hauptstraße 1"_s);
    EXPECT_EQ(identitaet.PLZ, u"97070"_s);
    EXPECT_EQ(identitaet.Ort, u"Würzburg"_s);
    EXPECT_EQ(identitaet.EMail, u"info@weiss.de"_s);
    EXPECT_TRUE(shown.startsWith(u"Name der Fahrschule: Straße: PLZ: Ort: Telefon: E-Mail: "
                                 "Das Eingabefeld \"Name\" darf nicht leer sein.\n"
                                 "Das Eingabefeld \"E-Mail\" enthält keine gültige E-Mail-Adresse.\n"
                                 "Bitte geben Sie die Werte noch einmal ein.\n"
                                 "Name der Fahrschule: Straße [Hauptstraße 1]: "_s))
        << shown.toStdString();

    // "-" empties a value; the end of the input leaves the values as they were
    TFahrschulIdentitaet vorher { u"Fahrschule Weiß"_s, u"Hauptstraße 1"_s, {}, {}, {}, {} };
    ask(u"\n-\n\n\n\n\n"_s, vorher, answered);
    EXPECT_TRUE(answered);
    EXPECT_EQ(vorher.Strasse, QString());
    TFahrschulIdentitaet abgebrochen { u"Alt"_s, {}, {}, {}, {}, {} };
    ask(u"Neu\n"_s, abgebrochen, answered);
    EXPECT_FALSE(answered);
    EXPECT_EQ(abgebrochen.Name, u"Alt"_s);
}
