/*
 * Checks how patterns with placeholders in angle brackets turn into file names, folder paths and
 * the full path of a print copy. The fixture redirects the home folder to a temporary one and pins
 * the clock to 2024-03-05 14:30:27, which lets the expected values be written out as plain text.
 * Most tests hand a pattern straight to the pattern classes and compare the result. The print copy
 * test goes further: it changes the shared options, calls the builders, and then looks at the
 * folders on disk and at the messages that were raised.
 */
#include "Core/u_Options.h"
#include "Core/u_PatternEngineBerichte.h"
#include "Platform/Widgets/u_MessageWindow.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Sets an environment variable for the lifetime of the scope.
class ScopedEnv
{
public:
    // The old state is read in the initialisers, before the body overwrites the variable. FHad is
    // kept beside FOld because qgetenv returns an empty array both for an unset variable and for
    // one set to nothing.
    ScopedEnv(const char *name, const QString &value)
        : FName(name)
        , FHad(qEnvironmentVariableIsSet(name))
        , FOld(qgetenv(name))
    {
        qputenv(name, value.toUtf8());
    }
    ~ScopedEnv()
    {
        // A variable that did not exist before has to be removed again; putting back an empty
        // value would leave it set.
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    // Only the pointer is stored and it is used again in the destructor, so the name must outlive
    // the object. The string literals passed in this fixture do.
    const char *FName;
    bool FHad;
    QByteArray FOld;
};

// googletest builds a new fixture object for each test, so no test sees folders that another one
// created. The environment is already redirected when SetUp runs and stays so until after
// TearDown.
class PatternEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with a home
        // folder that could not be created.
        ASSERT_TRUE(FHome.isValid());
        SetClock([] { return EncodeDateTime(2024, 3, 5, 14, 30, 27); });
    }
    // The clock is set through a free function and would outlive the fixture object, so the fixed
    // time is taken back here instead of leaking into later tests.
    void TearDown() override { SetClock({}); }

    QString Documents() const { return FHome.path() + u"/Documents"_s; }

    // Must stay declared before the two ScopedEnv members. Their initialisers read FHome.path(),
    // and members are built in order of declaration and destroyed in reverse, so the environment
    // is restored before the folder is deleted.
    QTemporaryDir FHome;
    ScopedEnv FHomeEnv { "HOME", FHome.path() };
    ScopedEnv FConfigEnv { "XDG_CONFIG_HOME", FHome.path() + u"/.config"_s };
};

} // namespace

TEST_F(PatternEngineTest, FileNamesOfALearner)
{
    const TDateTime born = EncodeDate(2001, 4, 3);
    // Values are inserted first and the result is cleaned afterwards: a first name of "<Datum>"
    // loses its brackets and stays "Datum" instead of becoming the date. Cleaning drops the
    // forbidden characters, turns blanks into underscores and cuts underscores at the end, so
    // "Rechnung: Kopie?" gives "Rechnung_Kopie". Underscores inside the name survive, which is why
    // an empty first name leaves two in a row.
    const struct
    {
        const char *name;
        QString pattern;
        QString vorname;
        QString expected;
    } cases[] = {
        { "default pattern, first two words of the first name", TFileNamePatternBerichte::GetDefaultPattern(),
            GetFirstWords(u"Anna Maria Luise"_s, 2),
            u"Beispiel_Anna_Maria_G2001-04-03_D2024-03-05-Z14-30"_s },
        { "empty first name keeps both separators", TFileNamePatternBerichte::GetDefaultPattern(), {},
            u"Beispiel__G2001-04-03_D2024-03-05-Z14-30"_s },
        { "no placeholder: only cleaned", u"Rechnung: Kopie?"_s, u"Anna"_s, u"Rechnung_Kopie"_s },
        { "unknown placeholder keeps its name", u"<Foo>_<FSVorname>"_s, u"Anna"_s, u"Foo_Anna"_s },
        { "names compared without case", u"<fsnachname>-<FSVORNAME>"_s, u"Anna"_s, u"Beispiel-Anna"_s },
        { "birth parts", u"<FSGeburtJahrFmt2><FSGeburtJahrFmt4><FSGeburtMonatFmt2><FSGeburtTagFmt2>"_s,
            u"Anna"_s, u"0120010403"_s },
        { "date parts", u"<Datum>_<DatumJahrFmt2>_<DatumJahrFmt4>_<DatumMonatFmt2>_<DatumTagFmt2>"_s,
            u"Anna"_s, u"2024-03-05_24_2024_03_05"_s },
        { "time parts", u"<Zeit>_<ZeitStundeFmt2><ZeitMinuteFmt2><ZeitSekundeFmt2>"_s, u"Anna"_s,
            u"14-30_143027"_s },
        { "forbidden characters and trailing underscores", u"a/b\\c:d*e\"f|g<h>__ _"_s, u"Anna"_s,
            u"abcdefgh"_s },
        { "a value is never expanded again", u"<FSVorname>"_s, u"<Datum>"_s, u"Datum"_s },
        { "blanks of the pattern become underscores", u"  Kopie <FSVorname>  "_s, u"Anna"_s,
            u"Kopie_Anna"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The first name is passed before the surname, although the default pattern puts the
        // surname first.
        EXPECT_EQ(TFileNamePatternRechnung::EvaluateForStudent(c.pattern, c.vorname, u"Beispiel"_s, born),
            c.expected);
    }
    // The test button's sample learner.
    EXPECT_EQ(TFileNamePatternBerichte::Evaluate(TFileNamePatternBerichte::GetDefaultPattern()),
        u"Mustermann_Emma_G1980-12-24_D2024-03-05-Z14-30"_s);
    // A learner without birth date leaves the birth placeholders empty.
    EXPECT_EQ(TFileNamePatternAusbildungsnachweis::EvaluateForStudent(
                  u"<FSNachname>_G<FSGeburtsdatum>"_s, u"Jörg"_s, u"O'Brien"_s, NoDate),
        u"O'Brien_G"_s);
}

TEST_F(PatternEngineTest, FoldersAreLevelsOfTheirPieces)
{
    // The default report folder hangs below the Documents folder of HOME, so this expectation
    // holds only while the fixture redirects that variable.
    const QString berichte = Documents() + u"/Lenzora/Berichte"_s;
    // Unlike in file names, slashes are kept here. Where a placeholder meets more text, exactly
    // one separator results: "<BerichtBVZ>Rechnungen" gains one and "<BerichtBVZ>/Kopien/" does
    // not get a second. A slash at the end of the pattern stays in the result.
    const struct
    {
        const char *name;
        QString pattern;
        QString expected;
    } cases[] = {
        { "default", TFilePathPatternRechnung::GetDefaultPattern(), berichte + u"/Rechnungen"_s },
        { "two placeholders are two levels", u"<BerichtBVZ><BerichtUVZRechnungen>"_s,
            berichte + u"/Rechnungen"_s },
        { "text after a placeholder is a level", u"<BerichtBVZ>Rechnungen"_s, berichte + u"/Rechnungen"_s },
        { "one separator at a seam", u"<BerichtBVZ>/Kopien/"_s, berichte + u"/Kopien/"_s },
        { "sub folder alone", u"<BerichtUVZRechnungen>"_s, u"Rechnungen"_s },
        { "all users", u"<BerichtAlleBVZ>"_s, u"/var/lib/Brevanto/Lenzora/Berichte"_s },
        { "plain path unchanged", u"/srv/Kopien/Rechnungen"_s, u"/srv/Kopien/Rechnungen"_s },
        { "unknown placeholder keeps its name", u"/srv/<Foo>"_s, u"/srv/Foo"_s },
        { "forbidden characters and trailing underscores", u"/srv/a?b*c|d\"e__"_s, u"/srv/abcde"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TFilePathPatternRechnung::Evaluate(c.pattern), c.expected);
    }
    EXPECT_EQ(
        TFilePathPatternAusbildungsnachweis::EvaluateDefaultPattern(), berichte + u"/Ausbildungsnachweise"_s);
    // The sub folder placeholder yields a bare name with no parent. Each document type knows its
    // own set, so the invoice's placeholder is treated here like an unknown one: it loses its
    // brackets and stays as text.
    EXPECT_EQ(TFilePathPatternAusbildungsnachweis::Evaluate(u"<BerichtUVZAusbildungsnachweise>"_s),
        u"Ausbildungsnachweise"_s);
    // The invoice's variables are not the training record's.
    EXPECT_EQ(TFilePathPatternAusbildungsnachweis::Evaluate(u"<BerichtUVZRechnungen>"_s),
        u"BerichtUVZRechnungen"_s);
}

TEST_F(PatternEngineTest, EngineBasics)
{
    // Outer blanks are trimmed when the pattern is handed over, as Pattern() shows.
    TCustomPatternEngine engine(u"  <A>-<b>-<C>  "_s);
    EXPECT_EQ(engine.Pattern(), u"<A>-<b>-<C>"_s);
    // The bare engine leaves an unknown placeholder with its brackets. Dropping them belongs to
    // the cleaning that the file name and path patterns add.
    EXPECT_EQ(engine.Execute(), u"<A>-<b>-<C>"_s); // no variables: unchanged
    engine.AddVariable(u"A"_s, u"1"_s);
    engine.AddVariable(u"B"_s, u"2"_s);
    engine.AddVariable({}, u"ignored"_s);
    engine.AddVariable(u"a"_s, u"3"_s); // the same placeholder: a new value
    // Four calls leave two variables: the empty name is ignored, and "a" replaces the value of "A"
    // because names are compared without case. The result is therefore "3-2-<C>", with <b> filled
    // from B.
    EXPECT_EQ(engine.Variables().size(), 2);
    EXPECT_EQ(engine.Execute(), u"3-2-<C>"_s);
    EXPECT_EQ(TCustomPatternEngine::GetDefaultPattern(), QString());
}

TEST_F(PatternEngineTest, FirstWords)
{
    // Commas and runs of blanks both separate words, and the words taken are joined by a single
    // blank. Double quotes hold a part together and are removed, so one word of "\"Anna Maria\"
    // Luise" is "Anna Maria".
    const struct
    {
        const char *name;
        QString text;
        int count;
        QString expected;
    } cases[] = {
        { "two of three", u"Anna Maria Luise"_s, 2, u"Anna Maria"_s },
        { "commas and blank runs", u"Anna,  Maria,Luise"_s, 3, u"Anna Maria Luise"_s },
        { "quoted part stays one", u"\"Anna Maria\" Luise"_s, 1, u"Anna Maria"_s },
        { "fewer words than asked", u"Jürgen"_s, 2, u"Jürgen"_s },
        { "nothing asked", u"Anna"_s, 0, QString() },
        { "empty", QString(), 2, QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetFirstWords(c.text, c.count), c.expected);
    }
}

TEST_F(PatternEngineTest, PrintCopyFolderIsCreatedBelowTheDefaultOnly)
{
    TDruckkopienSettings *settings = GetOptions().Druckkopien();
    const QString oldPath = settings->PrintCopiesFilePathPatternRechnung();
    const QString oldName = settings->PrintCopiesFileNamePatternAusbildungsnachweis();
    // The options object is shared with other tests. The guard puts both changed settings back
    // even when a failing ASSERT leaves the function early.
    const auto restore = qScopeGuard([&] {
        settings->SetPrintCopiesFilePathPatternRechnung(oldPath);
        settings->SetPrintCopiesFileNamePatternAusbildungsnachweis(oldName);
    });
    // Stands in for the message window and answers mrOk, so that a refusal can be read from
    // Requests() without anybody clicking.
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    const TDateTime born = EncodeDate(1999, 2, 28);

    // Below the default folder: every missing level is made.
    settings->SetPrintCopiesFilePathPatternRechnung(u"<BV-Rechnungen>/2024"_s);
    // The builder itself shortens the first name to two words, and the hyphenated "Hans-Jürgen"
    // counts as one, so "Otto" is missing from the name.
    EXPECT_EQ(TFileNameBuilderRechnung::BuildPrintCopyFileName(u"Hans-Jürgen Karl Otto"_s, u"Weiß"_s, born),
        Documents()
            + u"/Lenzora/Berichte/Rechnungen/2024/Weiß_Hans-Jürgen_Karl_G1999-02-28_D2024-03-05-Z14-30"_s);
    EXPECT_TRUE(QFileInfo(Documents() + u"/Lenzora/Berichte/Rechnungen/2024"_s).isDir());
    // The levels created are open to their owner alone.
    for (const QString &level :
        { u"/Lenzora"_s, u"/Lenzora/Berichte"_s, u"/Lenzora/Berichte/Rechnungen/2024"_s })
        EXPECT_EQ(FileMode(Documents() + level), 0700) << level.toStdString();
    // With no message up to here, the single one expected further down must come from the refused
    // folder.
    EXPECT_TRUE(messages.Requests().isEmpty());

    // Elsewhere the folder must exist: a missing one gives the message and no copy.
    const QString elsewhere = FHome.path() + u"/Ablage"_s;
    settings->SetPrintCopiesFilePathPatternRechnung(elsewhere);
    EXPECT_EQ(TFileNameBuilderRechnung::BuildPrintCopyFileName(u"Anna"_s, u"Beispiel"_s, born), QString());
    // Has to be fatal, because first() on an empty list is not allowed.
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests().first().Icon, mtError);
    EXPECT_TRUE(messages.Requests().first().Text.startsWith(
        u"Das Verzeichnis für die Ablage der PDF-Druckkopie existiert nicht!\n"_s));
    // Start and end of the text are checked separately, which leaves the part between them open.
    EXPECT_TRUE(messages.Requests().first().Text.endsWith(
        u"\n\nDie Vorgaben finden Sie in den Einstellungen unter Optionen/Druckkopien."_s));
    // A refusal must not create the folder as a side effect. Once the test makes it, the same call
    // succeeds.
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
    QDir().mkpath(elsewhere);
    EXPECT_EQ(TFileNameBuilderRechnung::BuildPrintCopyFileName(u"Anna"_s, u"Beispiel"_s, born),
        elsewhere + u"/Beispiel_Anna_G1999-02-28_D2024-03-05-Z14-30"_s);

    // A relative folder would depend on the working folder: refused as well.
    settings->SetPrintCopiesFilePathPatternRechnung(u"<BerichtUVZRechnungen>"_s);
    EXPECT_EQ(TFileNameBuilderRechnung::BuildPrintCopyFileName(u"Anna"_s, u"Beispiel"_s, born), QString());
    // The count adds up over the test: one message for the missing folder, none for the successful
    // call, one for the relative folder.
    EXPECT_EQ(messages.Requests().size(), 2);

    // The training record has its own folder and name settings.
    settings->SetPrintCopiesFileNamePatternAusbildungsnachweis(u"AN_<FSNachname>"_s);
    EXPECT_EQ(TFileNameBuilderAusbildungsnachweis::BuildPrintCopyFileName(u"Anna"_s, u"Beispiel"_s, born),
        Documents() + u"/Lenzora/Berichte/Ausbildungsnachweise/AN_Beispiel"_s);
}

TEST_F(PatternEngineTest, SettingsStartWithTheDefaultPatterns)
{
    // A fresh settings object is used instead of the shared one, so stored or changed options
    // cannot influence the result. Both document types start with the same name pattern but with
    // different folders.
    TDruckkopienSettings defaults;
    EXPECT_EQ(defaults.PrintCopiesFileNamePatternRechnung(), TFileNamePatternBerichte::GetDefaultPattern());
    EXPECT_EQ(defaults.PrintCopiesFileNamePatternAusbildungsnachweis(),
        TFileNamePatternBerichte::GetDefaultPattern());
    EXPECT_EQ(defaults.PrintCopiesFilePathPatternRechnung(), TFilePathPatternRechnung::GetDefaultPattern());
    EXPECT_EQ(defaults.PrintCopiesFilePathPatternAusbildungsnachweis(),
        TFilePathPatternAusbildungsnachweis::GetDefaultPattern());
}
