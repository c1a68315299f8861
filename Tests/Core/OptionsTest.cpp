/*
 * Runs the settings object through its life in an ini file: load, change, save, reread, copy.
 * TOptions holds sections, some with a sub-section of their own, and each keeps a changed mark;
 * the setters raise it and a successful save clears it. SaveToFile writes the marked sections,
 * except the database section, and leaves the rest of the file as it was; a section and its
 * sub-section are saved as a pair. Besides objects local to a test there is a shared one behind
 * GetOptions, which loads the file named by setOptionsFileName and is dropped by freeOptions.
 */
#include "Core/u_DatabasePath.h"
#include "Core/u_FileUtils.h"
#include "Core/u_Options.h"
#include "Platform/Persistence/FbDatabase.h"
#include "Platform/Rtl/Exception.h"
#include "TestFiles.h"

#include <QDir>
#include <QMetaProperty>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The inode tells whether a path still leads to the same file: a save that renames a new file over
// the old one changes it, a rewrite in place does not. A failed stat gives 0.
ino_t inodeOf(const QString &fileName)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(fileName).constData(), &st) == 0 ? st.st_ino : 0;
}

// The mask 0777 drops the file type and the special bits that stat puts into the same field, so
// the result compares directly with octal modes such as 0640. A failed stat gives 0, which matches
// neither mode expected here.
mode_t permissionsOf(const QString &fileName)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(fileName).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Every section with its sub-section, in the fixed order, then TOptions itself.
std::vector<TCustomSettings *> allSections(TOptions &options)
{
    std::vector<TCustomSettings *> all;
    // Parents come before their sub-sections, which is also the order of the sections in a new
    // file. The pointers stay owned by options, and two objects give lists that match index by
    // index.
    for (TCustomSettings *section : options.Sections()) {
        all.push_back(section);
        if (TCustomSettings *sub = section->subSection())
            all.push_back(sub);
    }
    all.push_back(&options);
    return all;
}

// Sets every writable published property of section to a value other than its own:
// Booleans flipped, numbers moved, texts extended with the characters an ini file is
// most likely to mangle.
void changeEveryProperty(TCustomSettings &section)
{
    const QMetaObject *mo = section.metaObject();
    // Starting at QObject's own property count skips objectName, which is no setting. The virtual
    // metaObject() supplies the properties of the section's real class.
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (!p.isWritable())
            continue;
        const QVariant v = p.read(&section);
        switch (p.metaType().id()) {
        case QMetaType::Bool:
            p.write(&section, !v.toBool());
            break;
        case QMetaType::Int:
            p.write(&section, v.toInt() + 3);
            break;
        case QMetaType::LongLong:
            // Adding 2 to the power of 32 leaves the low 32 bits as they were, so a value cut to
            // 32 bits on its way through the file would show up as unchanged.
            p.write(&section, v.toLongLong() + 4294967296LL);
            break;
        // Zero needs its own value because half of zero is zero. The default 06:00:00 is 0.25 of a
        // day and becomes 0.125, which is 03:00:00.
        case QMetaType::Double:
            // halving keeps dates, times and numbers exact in their stored forms
            p.write(&section, v.toDouble() == 0 ? 2.0 : v.toDouble() / 2);
            break;
        case QMetaType::QString:
            p.write(&section, v.toString() + u" Müller, \"Zitat\" | 1;2"_s);
            break;
        default:
            // A property of a type without a case fails the test here, so that a new kind of
            // setting can't slip past the round trip unchanged.
            ADD_FAILURE() << "unexpected property type " << p.typeName();
        }
    }
}

class OptionsTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return FDir.filePath(name); }
    void TearDown() override
    {
        // Drops the shared object while its file name and folder still exist; without this the
        // next test's GetOptions would return the object loaded here. FDir removes the folder
        // later, when the fixture is destroyed.
        freeOptions();
        setOptionsFileName({});
        SetDatabaseSettingsProvider({});
    }
    QTemporaryDir FDir;
};

} // namespace

TEST_F(OptionsTest, AFreshInstallationWritesNoFile)
{
    TOptions options;
    // A missing file is no error: the values keep their defaults, no section is marked, and so the
    // save that follows has nothing to write.
    options.LoadFromFile(path(u"Lenzora.ini"_s));
    options.SaveToFile(path(u"Lenzora.ini"_s));
    EXPECT_FALSE(QFile::exists(path(u"Lenzora.ini"_s)));

    // the values that live only while the program runs
    EXPECT_EQ(options.ClearKey, QKeySequence(u"Ctrl+Alt+X"_s));
    EXPECT_EQ(options.MaxDropDownRows, 15);
    EXPECT_EQ(options.NormalFahrstundendauer, 45);
    EXPECT_EQ(options.NormalUnterrichtsdauer, 45);
    EXPECT_EQ(options.DefaultUnterrichtseinheiten, 2);
    EXPECT_EQ(options.MaxNavVerlauf, 10);
    EXPECT_TRUE(options.KeepListsLoaded);
    EXPECT_TRUE(options.NurGedruckteRechnungen);
    EXPECT_TRUE(options.Confirmation().AskBeforeDelete);
    EXPECT_TRUE(options.Confirmation().AskBeforeDiscardChanges);
    EXPECT_EQ(options.InstallationsDatum(), Today());
    EXPECT_FALSE(options.Planung()->NurAusbildungVonAktiverFS);
    EXPECT_EQ(options.Tagesnachweis()->MaxZeitFahrunterricht(), 495);
    EXPECT_EQ(options.Berichte()->ABN_MinCountFahrstunden(), 35);
    EXPECT_EQ(options.GetDefaultMwStSatz(), 19.0);
}

// The stored format: every section's keys, in file order, with the text of its default.
TEST_F(OptionsTest, EverySectionWritesItsKeysWithTheirDefaults)
{
    // The texts show the stored forms: 1 and 0 for Booleans, a comma as the decimal sign, dates as
    // dd.mm.yyyy and times as hh:mm:ss. The date 30.12.1899 is the number 0, the day from which
    // dates are counted.
    const struct
    {
        const char *section;
        QStringList lines;
    } cases[] = {
        { "Buchhaltung",
            { u"DefaultMandant="_s, u"TabellenSpalten="_s, u"Buchungskreise="_s,
                u"MwStSatzValues=19 | 7 | 0"_s, u"DefaultMwStSatz=19"_s, u"NurAktiveKonten=1"_s,
                u"NurHomeFahrschuleKonten=1"_s, u"NurBuchungenAktuellerMonat=1"_s } },
        { "Buchhaltung.Farben",
            { u"BandFarbe=1"_s, u"BandAusgabe1=$00FFE4E1"_s, u"BandAusgabe2=$00FFDAB9"_s,
                u"BandEinnahme1=$00B0E0E6"_s, u"BandEinnahme2=$00B0C4DE"_s } },
        { "Planung",
            { u"DefaultFahrstundendauer=90"_s, u"DefaultUnterrichtsdauer=90"_s, u"DefaultPruefungsdauer=30"_s,
                u"EinteilungBeginn=360"_s, u"EinteilungEnde=1200"_s, u"MarkierungAktivSRSS=1"_s,
                u"MarkierungAktivBeginn=8"_s, u"MarkierungAktivEnde=56"_s, u"AskLoescheFahrstunde=1"_s,
                u"NurMultNormalFahrstundendauer=1"_s } },
        { "Planung.Farben",
            { u"BandFarbe=1"_s, u"BandFarbeAktiv1=$00FEE7CB"_s, u"BandFarbeAktiv2=$00FAD9AF"_s,
                u"BandFarbeNichtAktiv1=clSilver"_s, u"BandFarbeNichtAktiv2=$00A8A8A8"_s,
                u"EintragFarbe=clWhite"_s, u"EintragKopfFarbe=clWhite"_s,
                u"EintragGruppenFarbe=clYellow"_s } },
        { "Ausbildung", { u"BemerkungInUebersichtAnzeigen=0"_s } },
        { "Ausbildung.PraxisFarben",
            { u"BandFarbe=1"_s, u"BandUebungsfahrt=$00FFE4E1"_s, u"BandAutobahnfahrt=$00FFDAB9"_s,
                u"BandUeberlandfahrt=$00B0E0E6"_s, u"BandNachtfahrt=$00B0C4DE"_s } },
        { "Options.Fragen",
            { u"AskAufgabeLoeschenWennErledigt=0"_s, u"AskCanEditGedruckteRechnung=1"_s,
                u"AskCanSaveGedruckteRechnung=1"_s, u"AskCanDeleteItemAusGdrRechnung=1"_s,
                u"AskBeforePrintABFormularOhneKlassenangabe=1"_s, u"AskBeforeFastTerminate=1"_s } },
        { "Options.Farben",
            { u"BandFarbe=1"_s, u"BandFarbe1=clWhite"_s, u"BandFarbe2=$00F7F7F7"_s, u"FarbeRot=clRed"_s,
                u"FarbeGelb=clYellow"_s, u"FarbeGruen=clGreen"_s, u"InfoFarbeRot=$009999FF"_s,
                u"InfoFarbeGelb=$0099FFFF"_s, u"InfoFarbeGruen=$0099FF99"_s, u"Eingabefehler=clRed"_s,
                u"GroupHeaderColor=$00E0E0E0"_s, u"NoActiveItemColor=$0049DDEF"_s,
                u"MainFahrschuleColor=$0070A33F"_s, u"HomeFahrschuleColor=$00436BFF"_s,
                u"DifferentSortColumnColor=$00F7F7F7"_s } },
        { "Options.Warnungen", { u"NichtAktivenEintragBearbeiten=1"_s } },
        { "Options.WebUpdate",
            { u"IsNewLzrModulsReminding=1"_s, u"NewLzrModulsRemindInterval=14"_s,
                u"NewLzrModulsLastRemindDate=30.12.1899"_s } },
        { "Druckkopien",
            { u"SavePrintCopyRechnung=0"_s, u"SavePrintCopyAusbildungsnachweis=0"_s,
                u"PrintCopiesFileNamePatternRechnung=<FSNachname>_<FSVorname>_G<FSGeburtsdatum>_<DatumZeit>"_s,
                u"PrintCopiesFilePathPatternRechnung=<BV-Rechnungen>"_s,
                u"PrintCopiesFileNamePatternAusbildungsnachweis=<FSNachname>_<FSVorname>_G<FSGeburtsdatum>_<DatumZeit>"_s,
                u"PrintCopiesFilePathPatternAusbildungsnachweis=<BV-Ausbildungsnachweise>"_s,
                u"PrintCopyAuthor=Lenzora"_s } },
        { "Warnfristen", { u"Landratsamtsantrag=60"_s } },
        { "Fuehrerscheinklasse", { u"AutomatischePruefung=1"_s } },
        { "Fuehrerscheinklasse.Farben",
            { u"Beantragt=clYellow"_s, u"Vorhanden=clGreen"_s, u"Einschluss=clBtnFace"_s } },
        { "Tagesnachweis",
            { u"Zeilenzahl=17"_s, u"ZeitraumDauer=90"_s, u"ZeitraumStart=06:00:00"_s,
                u"ZeitraumEnde=22:00:00"_s, u"FahrstundeEinzeln=1"_s, u"UnterrichtEinzeln=0"_s,
                u"Unterrichtstunden=1"_s } },
        { "Statistik", { u"Zurechnungsschwelle=70"_s } },
        { "DatenBackup",
            { u"LastBackup=30.12.1899"_s, u"AutoBackup=0"_s, u"BackupAfterStart=0"_s,
                u"BackupBeforeClose=0"_s, u"BackupReminding=1"_s, u"BackupRemindInterval=7"_s,
                u"BackupLastExternalStoreDate=30.12.1899"_s, u"BackupLastExternalStoreFile="_s,
                u"BackupLastExternalStoreFileCRC32=0"_s, u"BackupLastExternalStoreDirectory="_s,
                u"BackupExternalStoreReminding=0"_s, u"BackupExternalStoreRemindInterval=7"_s } },
        { "DatenBackup.Verwaltung",
            { u"MoveBackupFileToRecycleBin=1"_s, u"NumberOfProtectedBackupDates=10"_s } },
        { "Berichte", { u"PrintDatumLetzteTheoriestunde=1"_s, u"PrintDatumLetztePraxisstunde=1"_s } },
        { "Theoriethemen",
            { u"ShowThemaPrefix=1"_s, u"LocalRahmenplanOptions={\"GS\":false,\"KS\":0}"_s,
                u"UseLocalRahmenplanOptions=0"_s } },
        { "Options",
            { u"DefaultLeitfaden="_s, u"DefaultAusbildungsart="_s, u"DefaultDruckausrichtung="_s,
                u"DefaultRechnungsPattern=<JAHR_KURZ><MONAT><LFDNR_FMT3>-01"_s, u"LFDRechnungsnummer=0"_s,
                u"StandortBreite=49,778611"_s, u"StandortLaenge=10,196388"_s, u"SperrWartezeit=5"_s } },
    };

    TOptions options;
    options.LoadFromFile(path(u"d.ini"_s));
    // Untouched sections are skipped by the save, so each is marked by hand to get its defaults
    // into the file.
    for (TCustomSettings *section : allSections(options))
        section->markChanged();
    options.SaveToFile(path(u"d.ini"_s));

    const TIniFile ini(path(u"d.ini"_s));
    QStringList order;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.section);
        order << QString::fromLatin1(c.section);
        // The lists are compared with their order, so a renamed, missing, extra or moved key
        // fails, as does a default whose text changed.
        EXPECT_EQ(ini.ReadSectionValues(QString::fromLatin1(c.section)), c.lines);
    }
    // the fixed order; the database section is never written
    EXPECT_EQ(ini.ReadSections(), order);
}

TEST_F(OptionsTest, EveryKeyRoundTripsThroughTheFile)
{
    TOptions changed;
    changed.LoadFromFile(path(u"r.ini"_s));
    for (TCustomSettings *section : allSections(changed))
        changeEveryProperty(*section);
    // These two come after the loop so that their final values are known, 32 | 512 being 544.
    // Raising the invoice number also saves the Options section at once; the save below brings in
    // the others.
    changed.Theoriethemen()->SetLocalRahmenplanOptions({ true, 32 | 512 });
    changed.SetLFDRechnungsnummer(417);
    changed.SaveToFile(path(u"r.ini"_s));

    TOptions reread;
    reread.LoadFromFile(path(u"r.ini"_s));
    TOptions defaults;
    const auto read = allSections(reread);
    const auto written = allSections(changed);
    const auto fresh = allSections(defaults);
    // The three lists have the same order, so one index names the same section in each. Equality
    // with written shows that the values survived; inequality with fresh shows that they had been
    // changed at all, without which the first check would prove little.
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(read[i]->GetSectionName().toStdString());
        EXPECT_TRUE(read[i]->Equals(*written[i]));
        // The database section has no published properties, so changeEveryProperty altered nothing
        // in it and it still equals a fresh one.
        if (qobject_cast<TDatenbankSettings *>(read[i]) == nullptr) { // no published values
            EXPECT_FALSE(read[i]->Equals(*fresh[i]));
        }
        EXPECT_FALSE(read[i]->isChanged());
    }
    EXPECT_EQ(reread.Theoriethemen()->LocalRahmenplanOptions(), (TRahmenplanOptionen { true, 544 }));
    EXPECT_EQ(reread.LFDRechnungsnummer(), 417);
    EXPECT_EQ(reread.Buchhaltung()->MwStSatzValues(), u"19 | 7 | 0 Müller, \"Zitat\" | 1;2"_s);
}

// The whole stored file, byte for byte: every section with its defaults, and with every
// value changed.
TEST_F(OptionsTest, TheStoredFileKeepsItsBytes)
{
    const struct
    {
        const char *name;
        bool change;
    } cases[] = { { "Defaults", false }, { "Changed", true } };
    // Each case writes a file of its own, so the second starts from the defaults and not from what
    // the first stored.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name) + u".ini"_s);
        TOptions options;
        options.LoadFromFile(file);
        for (TCustomSettings *section : allSections(options)) {
            section->markChanged();
            if (c.change)
                changeEveryProperty(*section);
        }
        if (c.change) {
            options.Theoriethemen()->SetLocalRahmenplanOptions({ true, 32 | 512 });
            options.SetLFDRechnungsnummer(417);
        }
        options.SaveToFile(file);
        // The expected files lie in the source tree, and LENZORA_SOURCE_DIR has to be a string
        // literal for the path to be joined. A deliberate change to a key, a default or a text
        // form needs these files changed as well.
        ExpectGoldenBytes(QStringLiteral(LENZORA_SOURCE_DIR "/Tests/Core/Expected/Lenzora-")
                + QString::fromLatin1(c.name) + u".ini"_s,
            ReadBytes(file));
    }
}

TEST_F(OptionsTest, AFileWithOneKeyKeepsEveryOtherDefault)
{
    WriteBytes(path(u"p.ini"_s), "[Planung]\nDefaultFahrstundendauer=60\n");
    TOptions options;
    options.LoadFromFile(path(u"p.ini"_s));
    EXPECT_EQ(options.Planung()->DefaultFahrstundendauer(), 60);
    // Putting the one stored key back to its default of 90 makes the whole object comparable with
    // a fresh one, so a single Equals per section covers the other keys.
    options.Planung()->SetDefaultFahrstundendauer(90);

    TOptions defaults;
    const auto read = allSections(options);
    const auto fresh = allSections(defaults);
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(read[i]->GetSectionName().toStdString());
        EXPECT_TRUE(read[i]->Equals(*fresh[i]));
    }
}

// The default VAT rate is read through one check: a rate from 0 to 100 % is taken as written, one
// outside that the file holds is loaded as it is and refused where it is read, naming the key.
TEST_F(OptionsTest, ADefaultRateOutsideZeroToHundredIsRefusedWhereItIsRead)
{
    // 0 and 100 are still allowed and the rows beside them miss by 0.01, which fixes both ends of
    // the range as inclusive.
    const struct
    {
        const char *written;
        double rate;
        bool taken;
    } cases[] = {
        { "0", 0, true },
        { "100", 100, true },
        { "7,5", 7.5, true },
        { "-0,01", -0.01, false },
        { "100,01", 100.01, false },
        { "-100", -100, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written);
        WriteBytes(path(u"u.ini"_s), QByteArray("[Buchhaltung]\nDefaultMwStSatz=") + c.written + "\n");
        TOptions options;
        options.LoadFromFile(path(u"u.ini"_s));
        // There are two ways to the same value: the section returns what the file holds, even
        // -100, while GetDefaultMwStSatz checks the range first. A calculation that reads the
        // section directly gets no such check.
        EXPECT_EQ(options.Buchhaltung()->DefaultMwStSatz(), c.rate);
        if (c.taken) {
            EXPECT_EQ(options.GetDefaultMwStSatz(), c.rate);
            continue;
        }
        try {
            options.GetDefaultMwStSatz();
            // Reached when nothing was thrown; without it an accepted bad rate would pass the test
            // silently.
            ADD_FAILURE() << "taken";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(),
                u"Der Wert \"DefaultMwStSatz\" im Abschnitt \"Buchhaltung\" der Einstellungen ist ungültig: "
                "Der Mehrwertsteuersatz muss zwischen 0 und 100 % liegen."_s);
        }
    }
}

TEST_F(OptionsTest, UnreadableValuesKeepTheirDefaultsAndLoadingGoesOn)
{
    // Unreadable lines stand among readable ones, so the values below show that a bad key neither
    // stops the loading nor affects its neighbours. 0x0 is a valid number and switches the Boolean
    // off, whereas 25:99 is no time of day and leaves 06:00.
    WriteBytes(path(u"u.ini"_s),
        "[Buchhaltung]\n"
        "NurAktiveKonten=viele\n"
        "NurHomeFahrschuleKonten=0x0\n"
        "DefaultMwStSatz=neunzehn\n"
        "[DatenBackup]\n"
        "LastBackup=gestern\n"
        "BackupLastExternalStoreFileCRC32=\n"
        "BackupLastExternalStoreDirectory=/media/usb\n"
        "[Tagesnachweis]\n"
        "ZeitraumStart=25:99\n"
        "ZeitraumEnde=21:30\n"
        "[Options.Farben]\n"
        "BandFarbe1=clNichtDa\n"
        "[Options]\n"
        "StandortBreite=48.5\n" // a point is read as well
        "StandortLaenge=östlich\n"
        "MaxDropDownRows=3\n"); // transient: no key changes it
    TOptions options;
    options.LoadFromFile(path(u"u.ini"_s));
    EXPECT_TRUE(options.Buchhaltung()->NurAktiveKonten());
    EXPECT_FALSE(options.Buchhaltung()->NurHomeFahrschuleKonten());
    EXPECT_EQ(options.Buchhaltung()->DefaultMwStSatz(), 19.0);
    EXPECT_EQ(options.DatenBackup()->LastBackup(), 0.0);
    EXPECT_EQ(options.DatenBackup()->BackupLastExternalStoreFileCRC32(), 0);
    EXPECT_EQ(options.DatenBackup()->BackupLastExternalStoreDirectory(), u"/media/usb"_s);
    EXPECT_EQ(options.Tagesnachweis()->ZeitraumStart(), EncodeTime(6, 0));
    EXPECT_EQ(options.Tagesnachweis()->ZeitraumEnde(), EncodeTime(21, 30));
    EXPECT_EQ(options.Farben()->BandFarbe1(), clWhite);
    EXPECT_EQ(options.StandortBreite(), 48.5);
    EXPECT_EQ(options.StandortLaenge(), 10.196388);
    EXPECT_EQ(options.MaxDropDownRows, 15);
    // Falling back to a default doesn't mark the section, so a save right after loading leaves the
    // unreadable text in the file as it is.
    for (TCustomSettings *section : allSections(options))
        EXPECT_FALSE(section->isChanged()) << section->GetSectionName().toStdString();
}

// The options page offers 1 to 60 seconds; a value edited into the file is used as the page shows it.
TEST_F(OptionsTest, TheLockWaitIsHeldToOneToSixtySecondsWhenRead)
{
    // The limit is static and outlives the test, so the guard puts the default back however the
    // test ends.
    const auto restore = qScopeGuard([] { TFbLockWait::SetLimitSeconds(TFbLockWait::DefaultLimitSeconds); });
    const struct
    {
        const char *name;
        const char *stored;
        int used;
    } cases[] = { { "too long", "500", 60 }, { "none", "0", 1 }, { "negative", "-3", 1 },
        { "in range", "17", 17 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path(u"w.ini"_s), QByteArray("[Options]\nSperrWartezeit=") + c.stored + "\n");
        TOptions options;
        options.LoadFromFile(path(u"w.ini"_s));
        EXPECT_EQ(options.SperrWartezeit(), c.used);
        // Loading hands the held value on to TFbLockWait, so 500 in the file becomes 60 in both
        // places.
        EXPECT_EQ(TFbLockWait::LimitSeconds(), c.used);
    }
    // The setter holds the range by itself too, for callers that don't come through the settings
    // file.
    TFbLockWait::SetLimitSeconds(500);
    EXPECT_EQ(TFbLockWait::LimitSeconds(), 60);
}

TEST_F(OptionsTest, ColoursAreReadByNameAndByNumber)
{
    // Colour numbers may be written with $, with 0x or in decimal: 16777215 is 0x00FFFFFF, white.
    // Red is the lowest byte, hence 0x000000FF for clRed. Names are matched without regard to
    // case, as clbtnface shows.
    WriteBytes(path(u"c.ini"_s),
        "[Fuehrerscheinklasse.Farben]\n"
        "Beantragt=clWhite\n"
        "Vorhanden=$00FFFFFF\n"
        "Einschluss=clbtnface\n"
        "[Options.Farben]\n"
        "BandFarbe2=16777215\n"
        "FarbeRot=0x000000FF\n");
    TOptions options;
    options.LoadFromFile(path(u"c.ini"_s));
    EXPECT_EQ(options.Fuehrerscheinklasse()->Farben()->Beantragt(), clWhite);
    EXPECT_EQ(options.Fuehrerscheinklasse()->Farben()->Vorhanden(), clWhite);
    EXPECT_EQ(options.Fuehrerscheinklasse()->Farben()->Einschluss(), clBtnFace);
    EXPECT_EQ(options.Farben()->BandFarbe2(), clWhite);
    EXPECT_EQ(options.Farben()->FarbeRot(), clRed);

    // a colour with a name is written by its name, one without by its number
    options.Fuehrerscheinklasse()->Farben()->SetBeantragt(RGBColor(0x12, 0x34, 0x56));
    // Red 0x12 goes into the lowest byte and blue 0x56 into the third, which gives $00563412. One
    // changed colour rewrites the section, so Vorhanden, read as $00FFFFFF, comes out as clWhite.
    options.SaveToFile(path(u"c.ini"_s));
    const TIniFile ini(path(u"c.ini"_s));
    EXPECT_EQ(ini.ReadSectionValues(u"Fuehrerscheinklasse.Farben"_s),
        QStringList({ u"Beantragt=$00563412"_s, u"Vorhanden=clWhite"_s, u"Einschluss=clBtnFace"_s }));
}

TEST_F(OptionsTest, VatRatesAreStoredExactly)
{
    TOptions options;
    options.LoadFromFile(path(u"v.ini"_s));
    options.Buchhaltung()->SetDefaultMwStSatz(7.5);
    // Blanks at the ends of an unquoted ini value would be lost on reading, so this text is stored
    // in quotes. Blanks inside need none, as the default list shows further down.
    options.Buchhaltung()->SetMwStSatzValues(u" 19 | 7 | 0 "_s); // blanks at both ends as typed
    options.SaveToFile(path(u"v.ini"_s));
    // Setting two values of Buchhaltung also brings its colours into the file, because the pair is
    // saved together. Nothing else was marked, so no other section appears.
    EXPECT_EQ(ReadBytes(path(u"v.ini"_s)),
        "[Buchhaltung]\n"
        "DefaultMandant=\n"
        "TabellenSpalten=\n"
        "Buchungskreise=\n"
        "MwStSatzValues=\" 19 | 7 | 0 \"\n"
        "DefaultMwStSatz=7,5\n"
        "NurAktiveKonten=1\n"
        "NurHomeFahrschuleKonten=1\n"
        "NurBuchungenAktuellerMonat=1\n"
        "\n"
        "[Buchhaltung.Farben]\n"
        "BandFarbe=1\n"
        "BandAusgabe1=$00FFE4E1\n"
        "BandAusgabe2=$00FFDAB9\n"
        "BandEinnahme1=$00B0E0E6\n"
        "BandEinnahme2=$00B0C4DE\n");
    TOptions reread;
    reread.LoadFromFile(path(u"v.ini"_s));
    EXPECT_EQ(reread.GetDefaultMwStSatz(), 7.5);
    EXPECT_EQ(reread.Buchhaltung()->MwStSatzValues(), u" 19 | 7 | 0 "_s);

    // the default list as it stands, blanks and bars unchanged
    WriteBytes(path(u"w.ini"_s), "[Buchhaltung]\nMwStSatzValues=19 | 7 | 0\n");
    // The same object is loaded a second time, from another file, whose value replaces the earlier
    // one.
    reread.LoadFromFile(path(u"w.ini"_s));
    EXPECT_EQ(reread.Buchhaltung()->MwStSatzValues(), u"19 | 7 | 0"_s);
}

TEST_F(OptionsTest, TheOldStudentSectionIsTakenOverAndRemoved)
{
    // The old section keeps the colours under key names that begin with PraxisFarben and stands
    // beside a section of the new name, so the load has to choose. Keys the old section lacks,
    // such as BandAutobahnfahrt, get their defaults and not the clLime of the new one.
    WriteBytes(path(u"o.ini"_s),
        "[Planung]\n"
        "DefaultFahrstundendauer=45\n"
        "\n"
        "[Schuelerverwaltung]\n"
        "PraxisFarben.BandFarbe=0\n"
        "PraxisFarben.BandNachtfahrt=clRed\n"
        "PraxisFarben.BandUebungsfahrt=unlesbar\n"
        "\n"
        "[Ausbildung.PraxisFarben]\n"
        "BandAutobahnfahrt=clLime\n"); // not read: the old section wins
    TOptions options;
    options.LoadFromFile(path(u"o.ini"_s));
    const TAusbildungPraxisFarbenSettings *farben = options.Ausbildung()->PraxisFarben();
    EXPECT_FALSE(farben->BandFarbe());
    EXPECT_EQ(farben->BandNachtfahrt(), clRed);
    EXPECT_EQ(farben->BandUebungsfahrt(), TColor(0x00FFE4E1));
    EXPECT_EQ(farben->BandAutobahnfahrt(), TColor(0x00FFDAB9));
    EXPECT_FALSE(farben->isChanged());
    // The load itself has already written the file, which is why the section isn't marked.
    // BandAutobahnfahrt was there before and is replaced in its place; the four missing keys
    // follow in the usual order, and the unreadable BandUebungsfahrt is stored as its default.
    EXPECT_EQ(ReadBytes(path(u"o.ini"_s)),
        "[Planung]\n"
        "DefaultFahrstundendauer=45\n"
        "\n"
        "[Ausbildung.PraxisFarben]\n"
        "BandAutobahnfahrt=$00FFDAB9\n"
        "BandFarbe=0\n"
        "BandUebungsfahrt=$00FFE4E1\n"
        "BandUeberlandfahrt=$00B0E0E6\n"
        "BandNachtfahrt=clRed\n");

    TOptions reread; // the next start reads its own section
    reread.LoadFromFile(path(u"o.ini"_s));
    EXPECT_TRUE(reread.Ausbildung()->PraxisFarben()->Equals(*farben));
}

TEST_F(OptionsTest, OnlyChangedSectionsAreWrittenAndEveryOtherByteStays)
{
    // Holds things a rewrite could easily destroy: blanks around the equals sign, a comment, an
    // unknown key, a foreign section, quotes, and a number in hexadecimal, 0x3C being 60.
    const QByteArray original = "[Buchhaltung]\n"
                                "NurAktiveKonten = 0\n"
                                "; Kommentar\n"
                                "Unbekannt=bleibt\n"
                                "[Planung]\n"
                                "DefaultFahrstundendauer=0x3C\n"
                                "[Fremd]\n"
                                "X=\"mit, Komma\"\n"
                                "[Options]\n"
                                "LFDRechnungsnummer=3\n";
    WriteBytes(path(u"s.ini"_s), original);
    TOptions options;
    options.LoadFromFile(path(u"s.ini"_s));

    options.SaveToFile(path(u"s.ini"_s)); // right after loading: nothing to write
    EXPECT_EQ(ReadBytes(path(u"s.ini"_s)), original);

    options.Planung()->SetDefaultFahrstundendauer(60); // the same value marks nothing
    EXPECT_FALSE(options.Planung()->isChanged());
    options.Buchhaltung()->Farben()->SetBandAusgabe1(clYellow); // only the colour page applied
    const ino_t before = inodeOf(path(u"s.ini"_s));
    options.SaveToFile(path(u"s.ini"_s));
    // Buchhaltung is written along with its changed colours. Lines whose value still holds keep
    // their text, NurAktiveKonten = 0 with its blanks included; missing keys are added at the end
    // of the section, before Planung, and the new section goes to the end of the file after a
    // blank line. Planung is not marked and keeps 0x3C.
    EXPECT_EQ(ReadBytes(path(u"s.ini"_s)),
        "[Buchhaltung]\n"
        "NurAktiveKonten = 0\n"
        "; Kommentar\n"
        "Unbekannt=bleibt\n"
        "DefaultMandant=\n"
        "TabellenSpalten=\n"
        "Buchungskreise=\n"
        "MwStSatzValues=19 | 7 | 0\n"
        "DefaultMwStSatz=19\n"
        "NurHomeFahrschuleKonten=1\n"
        "NurBuchungenAktuellerMonat=1\n"
        "[Planung]\n"
        "DefaultFahrstundendauer=0x3C\n"
        "[Fremd]\n"
        "X=\"mit, Komma\"\n"
        "[Options]\n"
        "LFDRechnungsnummer=3\n"
        "\n"
        "[Buchhaltung.Farben]\n"
        "BandFarbe=1\n"
        "BandAusgabe1=clYellow\n"
        "BandAusgabe2=$00FFDAB9\n"
        "BandEinnahme1=$00B0E0E6\n"
        "BandEinnahme2=$00B0C4DE\n");
    EXPECT_NE(inodeOf(path(u"s.ini"_s)), before); // replaced by a rename, not rewritten in place
    EXPECT_FALSE(options.Buchhaltung()->isChanged());
    EXPECT_FALSE(options.Buchhaltung()->Farben()->isChanged());

    // Taken after the first save, as that one already gave the file a new inode.
    const ino_t unchanged = inodeOf(path(u"s.ini"_s));
    options.SaveToFile(path(u"s.ini"_s));
    EXPECT_EQ(inodeOf(path(u"s.ini"_s)), unchanged); // nothing changed: the file is not touched
}

TEST_F(OptionsTest, ASectionGoesFromEmptyToCreatedAndFromCleanToChanged)
{
    TOptions options;
    options.LoadFromFile(path(u"z.ini"_s));
    TStatistikSettings *statistik = options.Statistik();
    // The file has no such section, so the state starts at posEmpty. The first change leads to
    // posCreate, the save to posClean, and a change after that to posUpdate, even though 70 is the
    // default again.
    EXPECT_EQ(statistik->ObjectState(), posEmpty);
    statistik->SetZurechnungsschwelle(80);
    EXPECT_EQ(statistik->ObjectState(), posCreate);
    options.SaveToFile(path(u"z.ini"_s));
    EXPECT_EQ(statistik->ObjectState(), posClean);
    EXPECT_FALSE(statistik->isChanged());
    statistik->SetZurechnungsschwelle(70);
    EXPECT_EQ(statistik->ObjectState(), posUpdate);
    EXPECT_TRUE(statistik->isChanged());
    options.Warnfristen()->markChanged(); // the settings dialog marks what it applied
    EXPECT_TRUE(options.Warnfristen()->isChanged());
}

TEST_F(OptionsTest, TheRunningInvoiceNumberIsWrittenAsSoonAsItAdvances)
{
    TOptions options;
    options.LoadFromFile(path(u"n.ini"_s));
    options.Statistik()->SetZurechnungsschwelle(50); // changed, but not written by the immediate save
    // Going from 0 to 1 advances the number and writes the file at once, but with the Options
    // section alone. Statistik stays marked and waits for the next SaveToFile.
    options.SetLFDRechnungsnummer(1);
    EXPECT_EQ(ReadBytes(path(u"n.ini"_s)),
        "[Options]\n"
        "DefaultLeitfaden=\n"
        "DefaultAusbildungsart=\n"
        "DefaultDruckausrichtung=\n"
        "DefaultRechnungsPattern=<JAHR_KURZ><MONAT><LFDNR_FMT3>-01\n"
        "LFDRechnungsnummer=1\n"
        "StandortBreite=49,778611\n"
        "StandortLaenge=10,196388\n"
        "SperrWartezeit=5\n");
    EXPECT_FALSE(options.isChanged());
    EXPECT_TRUE(options.Statistik()->isChanged());

    options.SetLFDRechnungsnummer(0); // set back by hand: saved with the settings, not at once
    EXPECT_TRUE(options.isChanged());
    // A second object reads what is really on disk, where the number is still 1.
    TOptions reread;
    reread.LoadFromFile(path(u"n.ini"_s));
    EXPECT_EQ(reread.LFDRechnungsnummer(), 1);

    // Compared with the 0 now in memory, 2 is an advance, so it is stored at once. Statistik is
    // still absent from the file, hence its default 70 below and not the 50 set in memory.
    options.SetLFDRechnungsnummer(2);
    reread.LoadFromFile(path(u"n.ini"_s));
    EXPECT_EQ(reread.LFDRechnungsnummer(), 2);
    EXPECT_EQ(reread.Statistik()->Zurechnungsschwelle(), 70);
}

TEST_F(OptionsTest, AFailedImmediateSaveRaisesAndKeepsTheNumberForTheNextSave)
{
    // The folder fehlt doesn't exist yet: loading takes that for a missing file, while saving
    // fails because there is nowhere to write.
    const QString unreachable = path(u"fehlt/r.ini"_s);
    TOptions options;
    options.LoadFromFile(unreachable);
    EXPECT_THROW(options.SetLFDRechnungsnummer(3), Exception);
    // The number is set before the save is tried and the mark stays, so a caller that catches the
    // exception still has 3, and a later SaveToFile stores it.
    EXPECT_EQ(options.LFDRechnungsnummer(), 3);
    EXPECT_TRUE(options.isChanged());
    ASSERT_TRUE(QDir(FDir.path()).mkdir(u"fehlt"_s));
    options.SaveToFile(unreachable);
    TOptions reread;
    reread.LoadFromFile(unreachable);
    EXPECT_EQ(reread.LFDRechnungsnummer(), 3);
}

TEST_F(OptionsTest, AFailedSaveLeavesEveryChangedSectionChanged)
{
    TOptions options;
    options.LoadFromFile(path(u"f.ini"_s));
    options.Warnfristen()->SetLandratsamtsantrag(30);
    options.DatenBackup()->Verwaltung()->SetNumberOfProtectedBackupDates(3);
    options.SetStandortBreite(50.5);
    try {
        // SaveToFile writes to the path it is given, not to the one the object was loaded from, so
        // the same object can still be saved to f.ini below.
        options.SaveToFile(path(u"fehlt/f.ini"_s));
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"In %1 kann nicht geschrieben werden"_s.arg(path(u"fehlt/f.ini"_s)));
    }
    EXPECT_TRUE(options.Warnfristen()->isChanged());
    // The pair is saved together, so a mark on either of the two is enough to have both written
    // again.
    EXPECT_TRUE(options.DatenBackup()->isChanged() || options.DatenBackup()->Verwaltung()->isChanged());
    EXPECT_TRUE(options.isChanged());

    options.SaveToFile(path(u"f.ini"_s));
    const TIniFile ini(path(u"f.ini"_s));
    // DatenBackup appears although the change was made in its sub-section. Warnfristen and Options
    // are there too, so the failed save lost none of the three changes.
    EXPECT_EQ(ini.ReadSections(),
        QStringList({ u"Warnfristen"_s, u"DatenBackup"_s, u"DatenBackup.Verwaltung"_s, u"Options"_s }));
    EXPECT_EQ(ini.ReadString(u"DatenBackup.Verwaltung"_s, u"NumberOfProtectedBackupDates"_s, {}), u"3"_s);
    EXPECT_EQ(ini.ReadString(u"Options"_s, u"StandortBreite"_s, {}), u"50,5"_s);
}

TEST_F(OptionsTest, ASettingsFileThatTheProgramCreatesIsReadableByItsOwnerOnly)
{
    TOptions options;
    options.LoadFromFile(path(u"neu.ini"_s));
    options.Statistik()->SetZurechnungsschwelle(60);
    options.SaveToFile(path(u"neu.ini"_s));
    // The same file may hold the database password in the section Datenbank, so group and others
    // get no access to it.
    EXPECT_EQ(permissionsOf(path(u"neu.ini"_s)), mode_t(0600));

    // a file that exists keeps its permissions when it is rewritten
    WriteBytes(path(u"alt.ini"_s), "[Statistik]\nZurechnungsschwelle=70\n");
    // 0640 differs from the 0600 of a new file, so the check can tell keeping the mode from
    // setting the usual one. As a save replaces the file by a rename, the mode has to be carried
    // over to the new file.
    QFile::setPermissions(
        path(u"alt.ini"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    options.LoadFromFile(path(u"alt.ini"_s));
    options.Statistik()->SetZurechnungsschwelle(65);
    options.SaveToFile(path(u"alt.ini"_s));
    EXPECT_EQ(permissionsOf(path(u"alt.ini"_s)), mode_t(0640));
}

TEST_F(OptionsTest, TheDatabaseSectionIsReadButNeverWritten)
{
    const QByteArray original = "[Datenbank]\n"
                                "Datenbankname=server/3051:/srv/lenzora/Daten.fdb\n"
                                "Benutzer=FAHRSCHULE\n"
                                "Passwort=\"geheim, mit Komma\"\n";
    WriteBytes(path(u"db.ini"_s), original);
    // The file name and the provider must be in place before the first query below, whose answer
    // comes from the file. The object an earlier test may have loaded was dropped in TearDown, so
    // the file is read afresh.
    setOptionsFileName(path(u"db.ini"_s));
    SetDatabaseSettingsProvider(DatabaseSettingsFromOptions);
    EXPECT_EQ(GetDatabaseFileName(), u"server/3051:/srv/lenzora/Daten.fdb"_s);
    EXPECT_EQ(GetDatabaseUserName(), u"FAHRSCHULE"_s);
    EXPECT_EQ(GetDatabasePassword(), u"geheim, mit Komma"_s);

    TOptions &options = GetOptions();
    // Even when marked by hand the section is left out by the save, so its lines stay byte for
    // byte and Statistik alone is added.
    options.Datenbank()->markChanged();
    options.Statistik()->SetZurechnungsschwelle(75);
    options.SaveToFile(path(u"db.ini"_s));
    EXPECT_EQ(ReadBytes(path(u"db.ini"_s)), original + "\n[Statistik]\nZurechnungsschwelle=75\n");
    // no published property, so no bound editor, report or exchange record reads it
    EXPECT_EQ(options.Datenbank()->metaObject()->indexOfProperty("Passwort"), -1);
}

TEST_F(OptionsTest, EmptyDatabaseSettingsMeanTheBuiltInDefaults)
{
    // Two keys are empty and Passwort is absent; both count as not set, and the getters fall back
    // to the built-in values.
    WriteBytes(path(u"leer.ini"_s), "[Datenbank]\nDatenbankname=\nBenutzer=\n");
    setOptionsFileName(path(u"leer.ini"_s));
    SetDatabaseSettingsProvider(DatabaseSettingsFromOptions);
    EXPECT_EQ(GetDatabaseFileName(), GetAppDataFolder() + u"Daten/Daten.fdb"_s);
    EXPECT_EQ(GetDatabaseUserName(), u"SYSDBA"_s);
    EXPECT_EQ(GetDatabasePassword(), QString::fromLatin1(DefaultDatabasePassword));
}

TEST_F(OptionsTest, CloneAssignAndCompareCoverThePublishedValues)
{
    TOptions options;
    options.LoadFromFile(path(u"k.ini"_s));
    for (TCustomSettings *section : allSections(options)) {
        SCOPED_TRACE(section->GetSectionName().toStdString());
        // The caller owns the copy. It comes back as the base type, so the meta-object is compared
        // to make sure that the real class was copied.
        const std::unique_ptr<TCustomSettings> copy = section->Clone();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->metaObject(), section->metaObject());
        EXPECT_TRUE(copy->Equals(*section));
    }

    TBuchhaltungSettings *buchhaltung = options.Buchhaltung();
    auto page = buchhaltung->CloneAs<TBuchhaltungSettings>();
    page->SetBuchungskreisValues(u"1:\"Kasse\",1000|1:\"Bank\",5000"_s);
    page->Farben()->SetBandFarbe(false);
    EXPECT_FALSE(page->Equals(*buchhaltung));
    EXPECT_FALSE(page->Equals(*options.Planung())); // another class is never equal

    // Changed after page was copied, so page holds an older colour that Assign must not bring
    // back.
    options.Buchhaltung()->Farben()->SetBandAusgabe1(clAqua); // applied on the colour page
    buchhaltung->Assign(*page);
    EXPECT_TRUE(buchhaltung->isChanged());
    // True although BandFarbe differs between the two sub-sections: Equals compares a section's
    // own values and leaves its sub-section out.
    EXPECT_TRUE(buchhaltung->Equals(*page));
    EXPECT_EQ(buchhaltung->BuchungskreisValues(), u"1:\"Kasse\",1000|1:\"Bank\",5000"_s);
    // the sub-section is its own page: the copy's stale colours do not overwrite it
    EXPECT_TRUE(buchhaltung->Farben()->BandFarbe());
    EXPECT_EQ(buchhaltung->Farben()->BandAusgabe1(), clAqua);

    // the copy of an options page carries the location and the pattern, but assigning it
    // back never sets the running invoice number back
    options.SetStandortBreite(51.25);
    // The copy is taken before the number rises to 9, so it holds an older one. An options page
    // left open while an invoice is issued does the same, and assigning it must not make a number
    // come up twice.
    auto optionsPage = options.CloneAs<TOptions>();
    EXPECT_EQ(optionsPage->StandortBreite(), 51.25);
    EXPECT_EQ(optionsPage->DefaultRechnungsPattern(), options.DefaultRechnungsPattern());
    options.SetLFDRechnungsnummer(9);
    options.Assign(*optionsPage);
    EXPECT_EQ(options.LFDRechnungsnummer(), 9);
}

TEST_F(OptionsTest, GetOptionsLoadsTheSettingsFileOnceAndKeepsItsObject)
{
    WriteBytes(path(u"g.ini"_s), "[Options]\nDefaultRechnungsPattern=RE <JAHR_LANG>-<LFDNR_FMT5>\n");
    setOptionsFileName(path(u"g.ini"_s));
    // Drops an object that may already be loaded, so that the next GetOptions reads g.ini.
    freeOptions();
    TOptions &options = GetOptions();
    EXPECT_EQ(&options, &GetOptions());
    EXPECT_EQ(options.DefaultRechnungsPattern(), u"RE <JAHR_LANG>-<LFDNR_FMT5>"_s);
    EXPECT_EQ(options.FileName(), path(u"g.ini"_s));
    options.NormalFahrstundendauer = 60; // transient: never stored
    // Advancing the number stores it at once, which is why 12 is still there after freeOptions
    // without a SaveToFile.
    options.SetLFDRechnungsnummer(12);
    freeOptions();
    // The reference options points to a freed object from here on, so GetOptions is called anew.
    EXPECT_EQ(GetOptions().LFDRechnungsnummer(), 12);
    EXPECT_EQ(GetOptions().NormalFahrstundendauer, 45);
}
