#include "Platform/Rtl/Exception.h"
#include "TestFiles.h"
#include "u_Options.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Two sections in the manner of the settings catalogue: one plain, one with a
// sub-section that also takes over an old section while loading.
class TAlphaSettings : public TCustomSettings
{
public:
    QString GetSectionName() const override { return u"Alpha"_s; }
    void LoadFromIni(TIniFile *ini) override
    {
        if (ini)
            FWert = ini->ReadInteger(GetSectionName(), u"Wert"_s, FWert);
    }
    void SaveToIni(TIniFile *ini) override
    {
        if (ini)
            ini->WriteInteger(GetSectionName(), u"Wert"_s, FWert);
    }
    int Wert() const { return FWert; }
    void SetWert(int value) { setStored(FWert, value); }

private:
    int FWert = 1;
};

class TBetaFarbenSettings : public TCustomSettings
{
public:
    QString GetSectionName() const override { return u"Beta.Farben"_s; }
    void LoadFromIni(TIniFile *ini) override
    {
        if (ini)
            FFarbe = ini->ReadColor(GetSectionName(), u"Farbe"_s, FFarbe);
    }
    void SaveToIni(TIniFile *ini) override
    {
        if (ini)
            ini->WriteColor(GetSectionName(), u"Farbe"_s, FFarbe);
    }
    TColor Farbe() const { return FFarbe; }
    void SetFarbe(TColor value) { setStored(FFarbe, value); }

private:
    TColor FFarbe = clWhite;
};

class TBetaSettings : public TCustomSettings
{
public:
    QString GetSectionName() const override { return u"Beta"_s; }
    TCustomSettings *subSection() const override { return FFarben.get(); }
    void LoadFromIni(TIniFile *ini) override
    {
        if (!ini)
            return;
        if (ini->SectionExists(u"AltBeta"_s)) {
            FWert = ini->ReadInteger(u"AltBeta"_s, u"AltWert"_s, FWert);
            ini->EraseSection(u"AltBeta"_s);
            SaveToIni(ini);
            return;
        }
        FWert = ini->ReadInteger(GetSectionName(), u"Wert"_s, FWert);
        FFarben->LoadFromIni(ini);
    }
    void SaveToIni(TIniFile *ini) override
    {
        if (!ini)
            return;
        ini->WriteInteger(GetSectionName(), u"Wert"_s, FWert);
        FFarben->SaveToIni(ini);
    }
    int Wert() const { return FWert; }
    TBetaFarbenSettings *Farben() const { return FFarben.get(); }

private:
    int FWert = 2;
    std::unique_ptr<TBetaFarbenSettings> FFarben = std::make_unique<TBetaFarbenSettings>();
};

class TTestOptions : public TOptions
{
public:
    TTestOptions()
    {
        FAlpha = AddSection<TAlphaSettings>();
        FBeta = AddSection<TBetaSettings>();
    }
    TAlphaSettings *Alpha() const { return FAlpha; }
    TBetaSettings *Beta() const { return FBeta; }

private:
    TAlphaSettings *FAlpha;
    TBetaSettings *FBeta;
};

ino_t inodeOf(const QString &fileName)
{
    struct stat st {};
    return ::stat(QFile::encodeName(fileName).constData(), &st) == 0 ? st.st_ino : 0;
}

const QByteArray DefaultOptionsSection = "[Options]\n"
                                         "DefaultLeitfaden=\n"
                                         "DefaultAusbildungsart=\n"
                                         "DefaultDruckausrichtung=\n"
                                         "DefaultRechnungsPattern=<JAHR_KURZ><MONAT><LFDNR_FMT3>-01\n";

class OptionsTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return FDir.filePath(name); }
    void TearDown() override
    {
        freeOptions();
        setOptionsFileName({});
    }
    QTemporaryDir FDir;
};

} // namespace

TEST_F(OptionsTest, AMissingFileGivesTheDefaultsAndAnUnchangedSaveWritesNoFile)
{
    TTestOptions options;
    options.LoadFromFile(path(u"Lenzora.ini"_s));
    EXPECT_EQ(options.DefaultRechnungsPattern(), u"<JAHR_KURZ><MONAT><LFDNR_FMT3>-01"_s);
    EXPECT_EQ(options.LFDRechnungsnummer(), 0);
    EXPECT_EQ(options.StandortBreite(), 49.778611);
    EXPECT_EQ(options.StandortLaenge(), 10.196388);
    EXPECT_EQ(options.Alpha()->Wert(), 1);
    EXPECT_EQ(options.Beta()->Farben()->Farbe(), clWhite);
    EXPECT_EQ(options.ClearKey, QKeySequence(u"Ctrl+Alt+X"_s));
    EXPECT_EQ(options.MaxDropDownRows, 15);
    EXPECT_EQ(options.NormalUnterrichtsdauer, 45);
    EXPECT_TRUE(options.Confirmation().AskBeforeDelete);
    EXPECT_EQ(options.InstallationsDatum(), Today());
    options.SaveToFile(path(u"Lenzora.ini"_s));
    EXPECT_FALSE(QFile::exists(path(u"Lenzora.ini"_s)));
}

TEST_F(OptionsTest, LoadingKeepsTheDefaultOfEveryMissingOrUnreadableKey)
{
    WriteBytes(path(u"l.ini"_s), "[Options]\n"
                                 "LFDRechnungsnummer=41\n"
                                 "StandortBreite=48.5\n"        // a point is read as well
                                 "StandortLaenge=östlich\n"
                                 "MaxDropDownRows=3\n"          // transient: no key changes it
                                 "[Alpha]\nWert=viele\n"
                                 "[Beta.Farben]\nFarbe=$000000FF\n");
    TTestOptions options;
    options.LoadFromFile(path(u"l.ini"_s));
    EXPECT_EQ(options.LFDRechnungsnummer(), 41);
    EXPECT_EQ(options.StandortBreite(), 48.5);
    EXPECT_EQ(options.StandortLaenge(), 10.196388);
    EXPECT_EQ(options.Alpha()->Wert(), 1);
    EXPECT_EQ(options.Beta()->Farben()->Farbe(), clRed);
    EXPECT_EQ(options.MaxDropDownRows, 15);
    EXPECT_FALSE(options.isChanged());
    for (TCustomSettings *section : options.Sections())
        EXPECT_FALSE(section->isChanged()) << section->GetSectionName().toStdString();
}

TEST_F(OptionsTest, OnlyChangedSectionsAreWrittenAndEveryOtherByteStays)
{
    const QByteArray original = "[Alpha]\n"
                                "Wert = 5\n"
                                "; Kommentar\n"
                                "[Beta]\n"
                                "Wert=2\n"
                                "Unbekannt=bleibt\n"
                                "[Beta.Farben]\n"
                                "Farbe=clWhite\n"
                                "[Fremd]\n"
                                "X=\"mit, Komma\"\n"
                                "[Options]\n"
                                "LFDRechnungsnummer=3\n";
    WriteBytes(path(u"s.ini"_s), original);
    TTestOptions options;
    options.LoadFromFile(path(u"s.ini"_s));

    options.SaveToFile(path(u"s.ini"_s));
    EXPECT_EQ(ReadBytes(path(u"s.ini"_s)), original);

    options.Alpha()->SetWert(5);   // the same value marks nothing
    EXPECT_FALSE(options.Alpha()->isChanged());
    options.Beta()->Farben()->SetFarbe(clRed);   // only the sub-section changes
    const ino_t before = inodeOf(path(u"s.ini"_s));
    options.SaveToFile(path(u"s.ini"_s));
    QByteArray expected = original;
    expected.replace("Farbe=clWhite", "Farbe=clRed");
    EXPECT_EQ(ReadBytes(path(u"s.ini"_s)), expected);
    EXPECT_NE(inodeOf(path(u"s.ini"_s)), before);   // replaced by a rename, not rewritten in place
    EXPECT_FALSE(options.Beta()->isChanged());
    EXPECT_FALSE(options.Beta()->Farben()->isChanged());

    const ino_t unchanged = inodeOf(path(u"s.ini"_s));
    options.SaveToFile(path(u"s.ini"_s));
    EXPECT_EQ(inodeOf(path(u"s.ini"_s)), unchanged);   // nothing changed: the file is not touched
}

TEST_F(OptionsTest, TheRunningInvoiceNumberIsWrittenAsSoonAsItAdvances)
{
    TTestOptions options;
    options.LoadFromFile(path(u"r.ini"_s));
    options.Alpha()->SetWert(9);   // changed, but not written by the immediate save
    options.SetLFDRechnungsnummer(1);
    EXPECT_EQ(ReadBytes(path(u"r.ini"_s)), DefaultOptionsSection + "LFDRechnungsnummer=1\n"
                                                                   "StandortBreite=49,778611\n"
                                                                   "StandortLaenge=10,196388\n");
    EXPECT_FALSE(options.isChanged());
    EXPECT_TRUE(options.Alpha()->isChanged());

    options.SetLFDRechnungsnummer(0);   // set back by hand: saved with the settings, not at once
    EXPECT_TRUE(options.isChanged());
    TTestOptions reread;
    reread.LoadFromFile(path(u"r.ini"_s));
    EXPECT_EQ(reread.LFDRechnungsnummer(), 1);

    options.SetLFDRechnungsnummer(2);
    reread.LoadFromFile(path(u"r.ini"_s));
    EXPECT_EQ(reread.LFDRechnungsnummer(), 2);
    EXPECT_EQ(reread.Alpha()->Wert(), 1);
}

TEST_F(OptionsTest, AFailedImmediateSaveRaisesAndKeepsTheNumberForTheNextSave)
{
    const QString unreachable = path(u"fehlt/r.ini"_s);
    TTestOptions options;
    options.LoadFromFile(unreachable);
    EXPECT_THROW(options.SetLFDRechnungsnummer(3), Exception);
    EXPECT_EQ(options.LFDRechnungsnummer(), 3);
    EXPECT_TRUE(options.isChanged());
    ASSERT_TRUE(QDir(FDir.path()).mkdir(u"fehlt"_s));
    options.SaveToFile(unreachable);
    TTestOptions reread;
    reread.LoadFromFile(unreachable);
    EXPECT_EQ(reread.LFDRechnungsnummer(), 3);
}

TEST_F(OptionsTest, AFailedSaveLeavesEveryChangedSectionChanged)
{
    TTestOptions options;
    options.LoadFromFile(path(u"f.ini"_s));
    options.Alpha()->SetWert(7);
    options.Beta()->Farben()->SetFarbe(clYellow);
    options.SetStandortBreite(50.5);
    EXPECT_THROW(options.SaveToFile(path(u"fehlt/f.ini"_s)), Exception);
    EXPECT_TRUE(options.Alpha()->isChanged());
    EXPECT_TRUE(options.Beta()->isChanged() || options.Beta()->Farben()->isChanged());
    EXPECT_TRUE(options.isChanged());

    options.SaveToFile(path(u"f.ini"_s));
    EXPECT_EQ(ReadBytes(path(u"f.ini"_s)), "[Alpha]\nWert=7\n\n"
                                           "[Beta]\nWert=2\n\n"
                                           "[Beta.Farben]\nFarbe=clYellow\n\n"
                                               + DefaultOptionsSection
                                               + "LFDRechnungsnummer=0\n"
                                                 "StandortBreite=50,5\n"
                                                 "StandortLaenge=10,196388\n");
}

TEST_F(OptionsTest, KeysTakenOverWhileLoadingReachTheFileAtOnce)
{
    WriteBytes(path(u"m.ini"_s), "[AltBeta]\nAltWert=9\n\n[Alpha]\nWert=4\n");
    TTestOptions options;
    options.LoadFromFile(path(u"m.ini"_s));
    EXPECT_EQ(options.Beta()->Wert(), 9);
    EXPECT_FALSE(options.Beta()->isChanged());
    EXPECT_EQ(ReadBytes(path(u"m.ini"_s)), QByteArray("[Alpha]\nWert=4\n\n"
                                                       "[Beta]\nWert=9\n\n"
                                                       "[Beta.Farben]\nFarbe=clWhite\n"));
}

TEST_F(OptionsTest, GetOptionsLoadsTheSettingsFileOnceAndKeepsItsObject)
{
    WriteBytes(path(u"g.ini"_s), "[Options]\nDefaultRechnungsPattern=RE <JAHR_LANG>-<LFDNR_FMT5>\n");
    setOptionsFileName(path(u"g.ini"_s));
    freeOptions();
    TOptions &options = GetOptions();
    EXPECT_EQ(&options, &GetOptions());
    EXPECT_EQ(options.DefaultRechnungsPattern(), u"RE <JAHR_LANG>-<LFDNR_FMT5>"_s);
    EXPECT_EQ(options.FileName(), path(u"g.ini"_s));
    options.NormalFahrstundendauer = 60;   // transient: never stored
    options.SetLFDRechnungsnummer(12);
    freeOptions();
    EXPECT_EQ(GetOptions().LFDRechnungsnummer(), 12);
    EXPECT_EQ(GetOptions().NormalFahrstundendauer, 45);
}
