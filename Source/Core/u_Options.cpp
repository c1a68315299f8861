/*
 * Keeps the workstation's settings in memory and moves them to and from one ini file. GetOptions
 * builds and loads the singleton; TOptions walks its sections in a fixed order, and each section
 * runs its list of key functions through TIniKeys, which reads or writes by direction. Setters
 * mark a section changed, SaveSection puts marked sections into the ini object and marks them
 * clean, and updateSettingsFile then writes the disk. Because the clean mark comes before the disk
 * write, callers mark the sections changed again when that write fails.
 */
#include "Core/u_Options.h"

#include "Platform/Persistence/FbDatabase.h"
#include "Platform/Rtl/Currency.h"
#include "Platform/Rtl/Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QScopeGuard>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A function-local static is built on first call, so the name can be set whatever the
// initialisation order of other static objects.
QString &optionsFileName()
{
    static QString name;
    return name;
}

// Empty until GetOptions fills it and again after freeOptions; the next GetOptions then loads the
// file afresh.
std::unique_ptr<TOptions> &optionsInstance()
{
    static std::unique_ptr<TOptions> instance;
    return instance;
}

// Published properties that assigning copies and comparing compares: numbers, Booleans,
// characters, enumerations, texts and variants; not objects, not what QObject declares.
bool isSimpleProperty(const QMetaProperty &property)
{
    const QMetaType type = property.metaType();
    // Each enumeration has a type id of its own that the switch below cannot list, so the flag is
    // tested first.
    if (type.flags() & QMetaType::IsEnumeration)
        return true;
    switch (type.id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Char:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QVariant:
        return true;
    default:
        return false;
    }
}

template <class F> void forSimpleProperties(const QObject &object, F &&f)
{
    const QMetaObject *mo = object.metaObject();
    // Starting after QObject's own properties skips objectName. Properties declared by classes
    // between QObject and the section are still visited, which is why Equals has to leave out
    // Caption.
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i)
        if (const QMetaProperty p = mo->property(i); isSimpleProperty(p))
            f(p);
}

// Writes ini to its file. A settings file that does not exist yet is created readable by
// its owner only before the atomic replacement, which keeps those permissions: the file
// may hold the database password.
void updateSettingsFile(TIniFile &ini)
{
    if (!ini.Modified())
        return;
    const QString fileName = ini.FileName();
    bool created = false;
    if (!fileName.isEmpty() && !QFileInfo::exists(fileName)) {
        // NewOnly makes the open fail if the file has appeared since the check. created then stays
        // false, and the cleanup below cannot delete a file that somebody else made.
        QFile placeholder(fileName);
        created = placeholder.open(
            QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // If UpdateFile raises, the empty placeholder is removed again, so a failed first save leaves
    // no settings file behind.
    auto removeCreated = qScopeGuard([&] {
        if (created)
            QFile::remove(fileName);
    });
    ini.UpdateFile();
    removeCreated.dismiss();
}

} // namespace

// --- keys ---------------------------------------------------------------------------

TIniKeys::TIniKeys(TIniFile &ini, QString section, TDirection direction, QString prefix)
    : FIni(ini)
    , FSection(std::move(section))
    , FDirection(direction)
    , FPrefix(std::move(prefix))
{
}

// One body serves both directions through member pointers of TIniFile. Loading assigns the field
// directly, not through its setter, so it does not mark the section changed. With the prefix
// "PraxisFarben." the key "BandFarbe" is looked up as "PraxisFarben.BandFarbe".
template <class T, class Read, class Write>
void TIniKeys::transfer(const QString &key, T &value, Read read, Write write)
{
    if (FDirection == Load)
        value = (FIni.*read)(FSection, FPrefix + key, value);
    else
        (FIni.*write)(FSection, FPrefix + key, value);
}

void TIniKeys::Bool(const QString &key, bool &value)
{
    transfer(key, value, &TIniFile::ReadBool, &TIniFile::WriteBool);
}

void TIniKeys::Integer(const QString &key, int &value)
{
    transfer(key, value, &TIniFile::ReadInteger, &TIniFile::WriteInteger);
}

void TIniKeys::Int64(const QString &key, qint64 &value)
{
    transfer(key, value, &TIniFile::ReadInt64, &TIniFile::WriteInt64);
}

void TIniKeys::Float(const QString &key, double &value)
{
    transfer(key, value, &TIniFile::ReadFloat, &TIniFile::WriteFloat);
}

void TIniKeys::Date(const QString &key, TDateTime &value)
{
    transfer(key, value, &TIniFile::ReadDate, &TIniFile::WriteDate);
}

// Date and Time share the type TDateTime, so the type alone cannot pick between them: LZ_SETTING
// takes Date, and a time of day has to be declared with LZ_TIME_SETTING.
void TIniKeys::Time(const QString &key, TDateTime &value)
{
    transfer(key, value, &TIniFile::ReadTime, &TIniFile::WriteTime);
}

void TIniKeys::Color(const QString &key, TColor &value)
{
    transfer(key, value, &TIniFile::ReadColor, &TIniFile::WriteColor);
}

void TIniKeys::String(const QString &key, QString &value)
{
    transfer(key, value, &TIniFile::ReadString, &TIniFile::WriteString);
}

// --- base ---------------------------------------------------------------------------

TCustomSettings::TCustomSettings(QObject *owner)
    : TPerObjAbs(owner)
{
}

QString TCustomSettings::GetSectionName() const
{
    // metaObject() is virtual, so this finds the class info of the actual class. The lookup also
    // searches base classes: a subclass that declares no name shares the section of its base.
    const int index = metaObject()->indexOfClassInfo("SectionName");
    Q_ASSERT_X(index >= 0, "TCustomSettings::GetSectionName", "a settings class without a section name");
    return index < 0 ? QString() : QString::fromLatin1(metaObject()->classInfo(index).value());
}

void TCustomSettings::LoadFromIni(TIniFile *ini)
{
    if (!ini)
        return;
    TIniKeys keys(*ini, GetSectionName(), TIniKeys::Load);
    TransferKeys(keys);
    if (TCustomSettings *sub = subSection())
        sub->LoadFromIni(ini);
}

void TCustomSettings::SaveToIni(TIniFile *ini)
{
    if (!ini)
        return;
    TIniKeys keys(*ini, GetSectionName(), TIniKeys::Save);
    TransferKeys(keys);
    if (TCustomSettings *sub = subSection())
        sub->SaveToIni(ini);
}

// Called from the default initialisers of bool members, which run in declaration order; moving a
// setting in the class therefore moves its key in the file. The stored function captures the
// section's this pointer and is valid only as long as the section.
bool TCustomSettings::addKey(TKeyTransfer transfer)
{
    FKeys.push_back(std::move(transfer));
    return true;
}

void TCustomSettings::TransferKeys(TIniKeys &keys)
{
    for (const TKeyTransfer &transfer : FKeys)
        transfer(keys);
}

// Properties are matched by name, so the source may be of another class; names it lacks are left
// alone. Writing goes through the setters, which mark differences. A property without a setter,
// such as LFDRechnungsnummer, is skipped.
void TCustomSettings::Assign(const TPerObjAbs &source)
{
    const QMetaObject *smo = source.metaObject();
    forSimpleProperties(*this, [&](const QMetaProperty &p) {
        const int si = smo->indexOfProperty(p.name());
        if (p.isWritable() && si >= 0)
            p.write(this, smo->property(si).read(&source));
    });
}

std::unique_ptr<TCustomSettings> TCustomSettings::Clone() const
{
    // newInstance finds only a constructor marked Q_INVOKABLE that takes a QObject pointer, so
    // each concrete section class must declare one.
    std::unique_ptr<TCustomSettings> clone(
        qobject_cast<TCustomSettings *>(metaObject()->newInstance(Q_ARG(QObject *, nullptr))));
    Q_ASSERT_X(clone, "TCustomSettings::Clone", "a settings class without an invokable constructor");
    clone->Assign(*this);
    // Must follow Assign, whose setters may have marked the clone changed. Values that Assign
    // skips keep their defaults in the clone: its LFDRechnungsnummer stays 0.
    clone->SetObjectState(ObjectState());
    return clone;
}

bool TCustomSettings::Equals(const TCustomSettings &other) const
{
    // With equal class names both objects have the same properties, so a property found on one can
    // be read from the other below.
    if (qstrcmp(metaObject()->className(), other.metaObject()->className()) != 0)
        return false;
    bool equal = true;
    forSimpleProperties(*this, [&](const QMetaProperty &p) {
        if (equal && qstrcmp(p.name(), "Caption") != 0)
            equal = p.read(this).toString() == p.read(&other).toString();
    });
    return equal;
}

bool SaveSection(TIniFile *ini, TCustomSettings *section)
{
    if (!ini || !section)
        return false;
    TCustomSettings *sub = section->subSection();
    // A change in the sub-section alone also writes the owner's keys, because SaveToIni handles
    // both together.
    if (!section->isChanged() && !(sub && sub->isChanged()))
        return false;
    section->SaveToIni(ini);
    // Only the ini object holds the values at this point. A caller whose file write then fails
    // must call markChanged again, or the change would not be saved later.
    section->markClean();
    if (sub)
        sub->markClean();
    return true;
}

// --- Ausbildung ---------------------------------------------------------------------

namespace {
// The section that held the practical-lesson colours before they had their own.
const QString OldPraxisFarbenSection = u"Schuelerverwaltung"_s;
} // namespace

void TAusbildungPraxisFarbenSettings::LoadFromIni(TIniFile *ini)
{
    if (!ini)
        return;
    // While the old section exists its values win, and the section's own keys are not read at all.
    if (!ini->SectionExists(OldPraxisFarbenSection)) {
        TCustomSettings::LoadFromIni(ini);
        return;
    }
    // The old keys carry the prefix "PraxisFarben." and the same names as ours.
    TIniKeys old(*ini, OldPraxisFarbenSection, TIniKeys::Load, u"PraxisFarben."_s);
    TransferKeys(old);
    // Without erasing it, the next start would take the old colours over again and overwrite those
    // chosen since.
    ini->EraseSection(OldPraxisFarbenSection);
    // Called directly because loading marks nothing changed and SaveSection would skip the
    // section. LoadFromFile then writes the modified ini to disk.
    SaveToIni(ini);
}

// --- Berichte, Theoriethemen --------------------------------------------------------

void TTheoriethemenSettings::transferLocalRahmenplanOptions(TIniKeys &keys)
{
    // Read with the current options as default, so a missing key keeps them; an empty
    // text leaves them unchanged as well.
    QString json = RahmenplanOptionsToJson(FLocalRahmenplanOptions);
    keys.String(u"LocalRahmenplanOptions"_s, json);
    // Parses straight into the field, bypassing SetLocalRahmenplanOptions, so that loading leaves
    // the section unmarked.
    if (keys.Loading())
        RahmenplanOptionsFromJson(FLocalRahmenplanOptions, json);
}

// --- Datenbank ----------------------------------------------------------------------

void TDatenbankSettings::SaveToIni(TIniFile *)
{
}

// --- TOptions -----------------------------------------------------------------------

TOptions::TOptions(QObject *owner)
    : TCustomSettings(owner)
    , FInstallationsDatum(Today())
{
    ClearKey = QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_X);
    // The fixed order of loading and saving.
    FBuchhaltung = AddSection<TBuchhaltungSettings>();
    // Each call creates the section and appends it to FSections, so the order of these lines is
    // the order in the file. A new section needs its line here to be loaded and saved.
    FPlanung = AddSection<TPlanungSettings>();
    FAusbildung = AddSection<TAusbildungSettings>();
    FFragen = AddSection<TOptionsFragenSettings>();
    FFarben = AddSection<TOptionsFarbenSettings>();
    FWarnungen = AddSection<TOptionsWarnungenSettings>();
    FWebUpdate = AddSection<TOptionsWebUpdateSettings>();
    FDruckkopien = AddSection<TDruckkopienSettings>();
    FWarnfristen = AddSection<TWarnfristenSettings>();
    FFuehrerscheinklasse = AddSection<TFuehrerscheinklasseSettings>();
    FTagesnachweis = AddSection<TTagesnachweisSettings>();
    FStatistik = AddSection<TStatistikSettings>();
    FDatenBackup = AddSection<TDBBackupSettings>();
    FBerichte = AddSection<TBerichteSettings>();
    FTheoriethemen = AddSection<TTheoriethemenSettings>();
    FDatenbank = AddSection<TDatenbankSettings>();
}

TOptions::~TOptions() = default;

void TOptions::LoadFromFile(const QString &fileName)
{
    FFileName = fileName;
    TIniFile ini(fileName);
    for (TCustomSettings *section : FSections)
        section->LoadFromIni(&ini);
    LoadFromIni(&ini);
    // the options page offers 1 to 60 seconds; a value edited into the file is held to them
    FSperrWartezeit = std::clamp(FSperrWartezeit, TFbLockWait::MinLimitSeconds, TFbLockWait::MaxLimitSeconds);
    // The clamped value lives in memory only and marks nothing: a 90 in the file acts as 60 but
    // stays in the file until "Options" is next saved.
    TFbLockWait::SetLimitSeconds(SperrWartezeit());
    // A section that takes over old keys while loading rewrites the file. Loading never
    // fails: when that write does not succeed the old keys stay and are taken over again.
    try {
        updateSettingsFile(ini);
    } catch (const Exception &) {
    }
}

void TOptions::SaveToFile(const QString &fileName)
{
    // Done before the empty-name test, so a new limit takes effect even when there is no file to
    // save to.
    TFbLockWait::SetLimitSeconds(SperrWartezeit());
    if (fileName.isEmpty())
        return;
    TIniFile ini(fileName);
    std::vector<TCustomSettings *> written;
    std::vector<TCustomSettings *> order = FSections;
    order.push_back(this);
    try {
        for (TCustomSettings *section : order)
            if (SaveSection(&ini, section))
                written.push_back(section);
        // One disk write for all sections, after they are collected in the ini object; a failure
        // before it leaves the file as it was.
        updateSettingsFile(ini);
    } catch (...) {
        // nothing reached the file: every section that was to be written stays changed
        for (TCustomSettings *section : written)
            section->markChanged();
        throw;
    }
}

int TOptions::ErstesJahr() const
{
    int aktuell, month, day;
    DecodeDate(Today(), aktuell, month, day);
    // Zero or less means no start date is known. The constructor presets today, which gives the
    // current year as well.
    if (FInstallationsDatum <= 0)
        return aktuell;
    int installiert;
    DecodeDate(FInstallationsDatum, installiert, month, day);
    // A start date two years ahead gives the current year; one two years back gives that earlier
    // year.
    return std::min(installiert, aktuell);
}

void TOptions::SetLFDRechnungsnummer(int value)
{
    // Compared before the assignment overwrites the old number. Going from 41 to 42 writes at
    // once; setting 42 again changes nothing; going back to 10 only marks the section, and the
    // next SaveToFile stores it.
    const bool advances = value > FLFDRechnungsnummer;
    setStored(FLFDRechnungsnummer, value);
    if (!advances || FFileName.isEmpty())
        return;
    TIniFile ini(FFileName);
    // Writes all keys of "Options", so other pending changes of this section reach the file too.
    // Other changed sections wait for SaveToFile.
    SaveSection(&ini, this);
    // SaveSection has already marked the section clean; if the disk write raises, the guard marks
    // it changed again so that a later save repeats it.
    auto stayChanged = qScopeGuard([this] { markChanged(); });
    updateSettingsFile(ini);
    stayChanged.dismiss();
}

double TOptions::GetDefaultMwStSatz() const
{
    // Checked on each call, so an invalid rate in the file raises here and does not stop the
    // settings from loading.
    return CheckedMwStSatzSetting(QStringLiteral("DefaultMwStSatz"), FBuchhaltung->DefaultMwStSatz());
}

QString InvalidBuchhaltungSettingText(const QString &key, const QString &reason)
{
    return QStringLiteral("Der Wert \"%1\" im Abschnitt \"Buchhaltung\" der Einstellungen ist ungültig: %2")
        .arg(key, reason);
}

double CheckedMwStSatzSetting(const QString &key, double rate)
{
    if (!IsValidMwStSatz(rate))
        throw EConvertError(InvalidBuchhaltungSettingText(key, MwStSatzRangeText()));
    return rate;
}

TOptions &GetOptions()
{
    auto &instance = optionsInstance();
    if (!instance) {
        // The instance is stored before loading, so a GetOptions call made during the load would
        // get this object and not start a second one.
        instance = std::make_unique<TOptions>();
        instance->LoadFromFile(optionsFileName());
    }
    return *instance;
}

void setOptionsFileName(const QString &fileName)
{
    // Has no effect on settings that are already loaded; those keep the name given to
    // LoadFromFile.
    optionsFileName() = fileName;
}

void freeOptions()
{
    // References from GetOptions and pointers to its sections dangle after this, as TOptions owns
    // them all.
    optionsInstance().reset();
}

bool OptionsLoaded()
{
    // Lets a caller ask without the side effect of GetOptions, which would create the object and
    // read the file.
    return optionsInstance() != nullptr;
}

TDatabaseSettings DatabaseSettingsFromOptions()
{
    const TDatenbankSettings &d = *GetOptions().Datenbank();
    // Passed by position: swapping two neighbouring texts or the two waiting times would still
    // compile.
    return { d.Datenbankname(), d.Benutzer(), d.Passwort(), d.Verbindungswartezeit(), d.Antwortwartezeit() };
}

QString ReadUnlistedSetting(const QString &section, const QString &key)
{
    const QString fileName = GetOptions().FileName();
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return {};
    // Opens the file anew on each call, so an entry edited while the program runs is seen without
    // reloading the options.
    return TIniFile(fileName).ReadString(section, key, {}).trimmed();
}
