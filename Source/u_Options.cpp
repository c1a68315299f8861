/*
 * Keeps the program's settings in one lazily created object and moves them between memory and an
 * ini file. The file name has to be set before the first GetOptions call, which loads every
 * section and then the general one. Saving writes only sections marked as changed, and a failed
 * write marks them changed again so that a later save repeats it. The running invoice number is
 * the exception to saving on request: raising it writes the file at once.
 */
#include "u_Options.h"

#include "Platform/Rtl/Exception.h"

using namespace Qt::StringLiterals;

namespace {

const QString SectionOptions = u"Options"_s;

QString &optionsFileName()
{
    static QString name;
    return name;
}

// Owns the one settings object; empty until GetOptions is first called and again after
// freeOptions.
std::unique_ptr<TOptions> &optionsInstance()
{
    static std::unique_ptr<TOptions> instance;
    return instance;
}

} // namespace

TCustomSettings::TCustomSettings(QObject *parent) : QObject(parent) {}

// Returns true only when the section was handed to the ini object. A change in the sub-section
// alone is enough for that. Both are marked clean before the file is updated, so the caller has to
// mark the section changed again if UpdateFile fails.
bool SaveSection(TIniFile *ini, TCustomSettings *section)
{
    if (!ini || !section)
        return false;
    TCustomSettings *sub = section->subSection();
    if (!section->isChanged() && !(sub && sub->isChanged()))
        return false;
    section->SaveToIni(ini);
    section->markClean();
    if (sub)
        sub->markClean();
    return true;
}

// The values set here are the defaults: LoadFromIni passes each field's present value as the
// fallback, so a key absent from the file leaves it as it is.
TOptions::TOptions(QObject *parent)
    : TCustomSettings(parent),
      FDefaultRechnungsPattern(u"<JAHR_KURZ><MONAT><LFDNR_FMT3>-01"_s),
      FInstallationsDatum(Today())
{
    ClearKey = QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_X);
    // The sections of the settings catalogue are added here, in their fixed order,
    // with AddSection.
}

TOptions::~TOptions() = default;

QString TOptions::GetSectionName() const
{
    return SectionOptions;
}

void TOptions::LoadFromIni(TIniFile *ini)
{
    if (!ini)
        return;
    const QString s = GetSectionName();
    FDefaultLeitfaden = ini->ReadString(s, u"DefaultLeitfaden"_s, FDefaultLeitfaden);
    FDefaultAusbildungsart = ini->ReadString(s, u"DefaultAusbildungsart"_s, FDefaultAusbildungsart);
    FDefaultDruckausrichtung = ini->ReadString(s, u"DefaultDruckausrichtung"_s, FDefaultDruckausrichtung);
    FDefaultRechnungsPattern = ini->ReadString(s, u"DefaultRechnungsPattern"_s, FDefaultRechnungsPattern);
    FLFDRechnungsnummer = ini->ReadInteger(s, u"LFDRechnungsnummer"_s, FLFDRechnungsnummer);
    FStandortBreite = ini->ReadFloat(s, u"StandortBreite"_s, FStandortBreite);
    FStandortLaenge = ini->ReadFloat(s, u"StandortLaenge"_s, FStandortLaenge);
}

void TOptions::SaveToIni(TIniFile *ini)
{
    if (!ini)
        return;
    const QString s = GetSectionName();
    ini->WriteString(s, u"DefaultLeitfaden"_s, FDefaultLeitfaden);
    ini->WriteString(s, u"DefaultAusbildungsart"_s, FDefaultAusbildungsart);
    ini->WriteString(s, u"DefaultDruckausrichtung"_s, FDefaultDruckausrichtung);
    ini->WriteString(s, u"DefaultRechnungsPattern"_s, FDefaultRechnungsPattern);
    ini->WriteInteger(s, u"LFDRechnungsnummer"_s, FLFDRechnungsnummer);
    ini->WriteFloat(s, u"StandortBreite"_s, FStandortBreite);
    ini->WriteFloat(s, u"StandortLaenge"_s, FStandortLaenge);
}

void TOptions::LoadFromFile(const QString &fileName)
{
    // Remembered for SetLFDRechnungsnummer, which writes to this file without being given a name.
    FFileName = fileName;
    TIniFile ini(fileName);
    for (TCustomSettings *section : FSectionOrder)
        section->LoadFromIni(&ini);
    LoadFromIni(&ini);
    // A section that takes over old keys while loading rewrites the file. Loading never
    // fails: when that write does not succeed the old keys stay and are taken over again.
    try {
        ini.UpdateFile();
    } catch (const Exception &) {
    }
}

void TOptions::SaveToFile(const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    TIniFile ini(fileName);
    std::vector<TCustomSettings *> written;
    std::vector<TCustomSettings *> order = FSectionOrder;
    // The general section is not in FSectionOrder, so it is appended to a copy and written last,
    // matching the order of loading.
    order.push_back(this);
    try {
        for (TCustomSettings *section : order)
            if (SaveSection(&ini, section))
                written.push_back(section);
        ini.UpdateFile();
    } catch (...) {
        // nothing reached the file: every section that was to be written stays changed
        for (TCustomSettings *section : written)
            section->markChanged();
        throw;
    }
}

void TOptions::SetLFDRechnungsnummer(int value)
{
    // Compared before the field is overwritten. Going from 41 to 42 writes the file at once, so
    // the number is not lost if the program ends abnormally; going back from 42 to 40 returns
    // without writing.
    const bool advances = value > FLFDRechnungsnummer;
    setStored(FLFDRechnungsnummer, value);
    if (!advances || FFileName.isEmpty())
        return;
    TIniFile ini(FFileName);
    // Writes the whole general section, so other pending changes in it reach the file too, while
    // the other sections keep theirs.
    SaveSection(&ini, this);
    try {
        ini.UpdateFile();
    } catch (...) {
        // The new number stays in memory after a failed write, and the mark lets the next save try
        // it again.
        markChanged();
        throw;
    }
}

TOptions &GetOptions()
{
    auto &instance = optionsInstance();
    if (!instance) {
        // The object is stored before it loads, so a section that calls GetOptions while loading
        // gets this same, partly loaded object instead of starting a second load.
        instance = std::make_unique<TOptions>();
        instance->LoadFromFile(optionsFileName());
    }
    return *instance;
}

void setOptionsFileName(const QString &fileName)
{
    // Only the name changes; settings already loaded are not read again until freeOptions has
    // dropped them.
    optionsFileName() = fileName;
}

void freeOptions()
{
    // Drops the object without saving, so changes have to be written first. References from
    // GetOptions become invalid, and the next call loads the file anew.
    optionsInstance().reset();
}
