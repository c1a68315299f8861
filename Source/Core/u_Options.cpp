#include "Core/u_Options.h"

#include "Platform/Rtl/Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>

using namespace Qt::StringLiterals;

namespace {

QString &optionsFileName()
{
    static QString name;
    return name;
}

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
        QFile placeholder(fileName);
        created = placeholder.open(
            QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    try {
        ini.UpdateFile();
    } catch (...) {
        if (created)
            QFile::remove(fileName);
        throw;
    }
}

} // namespace

// --- keys ---------------------------------------------------------------------------

TIniKeys::TIniKeys(TIniFile &ini, QString section, TDirection direction)
    : FIni(ini)
    , FSection(std::move(section))
    , FDirection(direction)
{
}

template <class T, class Read, class Write>
void TIniKeys::transfer(const QString &key, T &value, Read read, Write write)
{
    if (FDirection == Load)
        value = (FIni.*read)(FSection, key, value);
    else
        (FIni.*write)(FSection, key, value);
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

void TCustomSettings::TransferKeys(TIniKeys &)
{
}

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
    std::unique_ptr<TCustomSettings> clone(
        qobject_cast<TCustomSettings *>(metaObject()->newInstance(Q_ARG(QObject *, nullptr))));
    Q_ASSERT_X(clone, "TCustomSettings::Clone", "a settings class without an invokable constructor");
    clone->Assign(*this);
    clone->SetObjectState(ObjectState());
    return clone;
}

bool TCustomSettings::Equals(const TCustomSettings &other) const
{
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
    if (!section->isChanged() && !(sub && sub->isChanged()))
        return false;
    section->SaveToIni(ini);
    section->markClean();
    if (sub)
        sub->markClean();
    return true;
}

// --- Buchhaltung --------------------------------------------------------------------

void TBuchhaltungFarbenSettings::TransferKeys(TIniKeys &keys)
{
    keys.Bool(u"BandFarbe"_s, FBandFarbe);
    keys.Color(u"BandAusgabe1"_s, FBandAusgabe1);
    keys.Color(u"BandAusgabe2"_s, FBandAusgabe2);
    keys.Color(u"BandEinnahme1"_s, FBandEinnahme1);
    keys.Color(u"BandEinnahme2"_s, FBandEinnahme2);
}

void TBuchhaltungSettings::TransferKeys(TIniKeys &keys)
{
    keys.String(u"DefaultMandant"_s, FDefaultMandantOID);
    keys.String(u"TabellenSpalten"_s, FVisibleGridColumns);
    keys.String(u"Buchungskreise"_s, FBuchungskreisValues);
    keys.String(u"MwStSatzValues"_s, FMwStSatzValues);
    keys.Float(u"DefaultMwStSatz"_s, FDefaultMwStSatz);
    keys.Bool(u"NurAktiveKonten"_s, FNurAktiveKonten);
    keys.Bool(u"NurHomeFahrschuleKonten"_s, FNurHomeFahrschuleKonten);
    keys.Bool(u"NurBuchungenAktuellerMonat"_s, FNurBuchungenAktuellerMonat);
}

// --- Planung ------------------------------------------------------------------------

void TPlanungFarbenSettings::TransferKeys(TIniKeys &keys)
{
    keys.Bool(u"BandFarbe"_s, FBandFarbe);
    keys.Color(u"BandFarbeAktiv1"_s, FBandFarbeAktiv1);
    keys.Color(u"BandFarbeAktiv2"_s, FBandFarbeAktiv2);
    keys.Color(u"BandFarbeNichtAktiv1"_s, FBandFarbeNichtAktiv1);
    keys.Color(u"BandFarbeNichtAktiv2"_s, FBandFarbeNichtAktiv2);
    keys.Color(u"EintragFarbe"_s, FEintragFarbe);
    keys.Color(u"EintragKopfFarbe"_s, FEintragKopfFarbe);
    keys.Color(u"EintragGruppenFarbe"_s, FEintragGruppenFarbe);
}

void TPlanungSettings::TransferKeys(TIniKeys &keys)
{
    keys.Integer(u"DefaultFahrstundendauer"_s, FDefaultFahrstundendauer);
    keys.Integer(u"DefaultUnterrichtsdauer"_s, FDefaultUnterrichtsdauer);
    keys.Integer(u"DefaultPruefungsdauer"_s, FDefaultPruefungsdauer);
    keys.Integer(u"EinteilungBeginn"_s, FEinteilungBeginn);
    keys.Integer(u"EinteilungEnde"_s, FEinteilungEnde);
    keys.Bool(u"MarkierungAktivSRSS"_s, FMarkierungAktivSRSS);
    keys.Integer(u"MarkierungAktivBeginn"_s, FMarkierungAktivBeginn);
    keys.Integer(u"MarkierungAktivEnde"_s, FMarkierungAktivEnde);
    keys.Bool(u"AskLoescheFahrstunde"_s, FAskLoescheFahrstunde);
    keys.Bool(u"NurMultNormalFahrstundendauer"_s, FNurMultNormalFahrstundendauer);
}

// --- Ausbildung ---------------------------------------------------------------------

namespace {
// The section that held the practical-lesson colours before they had their own.
const QString OldPraxisFarbenSection = u"Schuelerverwaltung"_s;
} // namespace

void TAusbildungPraxisFarbenSettings::TransferKeys(TIniKeys &keys)
{
    keys.Bool(u"BandFarbe"_s, FBandFarbe);
    keys.Color(u"BandUebungsfahrt"_s, FBandUebungsfahrt);
    keys.Color(u"BandAutobahnfahrt"_s, FBandAutobahnfahrt);
    keys.Color(u"BandUeberlandfahrt"_s, FBandUeberlandfahrt);
    keys.Color(u"BandNachtfahrt"_s, FBandNachtfahrt);
}

void TAusbildungPraxisFarbenSettings::LoadFromIni(TIniFile *ini)
{
    if (!ini)
        return;
    if (!ini->SectionExists(OldPraxisFarbenSection)) {
        TCustomSettings::LoadFromIni(ini);
        return;
    }
    // The old keys carry the prefix "PraxisFarben." and the same names as ours.
    TIniKeys old(*ini, OldPraxisFarbenSection, TIniKeys::Load);
    old.Bool(u"PraxisFarben.BandFarbe"_s, FBandFarbe);
    old.Color(u"PraxisFarben.BandUebungsfahrt"_s, FBandUebungsfahrt);
    old.Color(u"PraxisFarben.BandAutobahnfahrt"_s, FBandAutobahnfahrt);
    old.Color(u"PraxisFarben.BandUeberlandfahrt"_s, FBandUeberlandfahrt);
    old.Color(u"PraxisFarben.BandNachtfahrt"_s, FBandNachtfahrt);
    ini->EraseSection(OldPraxisFarbenSection);
    SaveToIni(ini);
}

void TAusbildungSettings::TransferKeys(TIniKeys &keys)
{
    keys.Bool(u"BemerkungInUebersichtAnzeigen"_s, FBemerkungInUebersichtAnzeigen);
}

// --- Options.* ----------------------------------------------------------------------

void TOptionsFragenSettings::TransferKeys(TIniKeys &keys)
{
    keys.Bool(u"AskAufgabeLoeschenWennErledigt"_s, FAskAufgabeLoeschenWennErledigt);
    keys.Bool(u"AskCanEditGedruckteRechnung"_s, FAskCanEditGedruckteRechnung);
    keys.Bool(u"AskCanSaveGedruckteRechnung"_s, FAskCanSaveGedruckteRechnung);
    keys.Bool(u"AskCanDeleteItemAusGdrRechnung"_s, FAskCanDeleteItemAusGdrRechnung);
    keys.Bool(u"AskBeforePrintABFormularOhneKlassenangabe"_s, FAskBeforePrintABFormularOhneKlassenangabe);
    keys.Bool(u"AskBeforeFastTerminate"_s, FAskBeforeFastTerminate);
}

void TOptionsFarbenSettings::TransferKeys(TIniKeys &keys)
{
    keys.Bool(u"BandFarbe"_s, FBandFarbe);
    keys.Color(u"BandFarbe1"_s, FBandFarbe1);
    keys.Color(u"BandFarbe2"_s, FBandFarbe2);
    keys.Color(u"FarbeRot"_s, FFarbeRot);
    keys.Color(u"FarbeGelb"_s, FFarbeGelb);
    keys.Color(u"FarbeGruen"_s, FFarbeGruen);
    keys.Color(u"InfoFarbeRot"_s, FInfoFarbeRot);
    keys.Color(u"InfoFarbeGelb"_s, FInfoFarbeGelb);
    keys.Color(u"InfoFarbeGruen"_s, FInfoFarbeGruen);
    keys.Color(u"Eingabefehler"_s, FEingabefehler);
    keys.Color(u"GroupHeaderColor"_s, FGroupHeaderColor);
    keys.Color(u"NoActiveItemColor"_s, FNoActiveItemColor);
    keys.Color(u"MainFahrschuleColor"_s, FMainFahrschuleColor);
    keys.Color(u"HomeFahrschuleColor"_s, FHomeFahrschuleColor);
    keys.Color(u"DifferentSortColumnColor"_s, FDifferentSortColumnColor);
}

void TOptionsWarnungenSettings::TransferKeys(TIniKeys &keys)
{
    keys.Bool(u"NichtAktivenEintragBearbeiten"_s, FNichtAktivenEintragBearbeiten);
}

void TOptionsWebUpdateSettings::TransferKeys(TIniKeys &keys)
{
    keys.Bool(u"IsNewLzrModulsReminding"_s, FIsNewLzrModulsReminding);
    keys.Integer(u"NewLzrModulsRemindInterval"_s, FNewLzrModulsRemindInterval);
    keys.Date(u"NewLzrModulsLastRemindDate"_s, FNewLzrModulsLastRemindDate);
}

// --- Druckkopien, Warnfristen -------------------------------------------------------

void TDruckkopienSettings::TransferKeys(TIniKeys &keys)
{
    keys.Bool(u"SavePrintCopyRechnung"_s, FSavePrintCopyRechnung);
    keys.Bool(u"SavePrintCopyAusbildungsnachweis"_s, FSavePrintCopyAusbildungsnachweis);
    keys.String(u"PrintCopiesFileNamePatternRechnung"_s, FPrintCopiesFileNamePatternRechnung);
    keys.String(u"PrintCopiesFilePathPatternRechnung"_s, FPrintCopiesFilePathPatternRechnung);
    keys.String(
        u"PrintCopiesFileNamePatternAusbildungsnachweis"_s, FPrintCopiesFileNamePatternAusbildungsnachweis);
    keys.String(
        u"PrintCopiesFilePathPatternAusbildungsnachweis"_s, FPrintCopiesFilePathPatternAusbildungsnachweis);
    keys.String(u"PrintCopyAuthor"_s, FPrintCopyAuthor);
}

void TWarnfristenSettings::TransferKeys(TIniKeys &keys)
{
    keys.Integer(u"Landratsamtsantrag"_s, FLandratsamtsantrag);
}

// --- Fuehrerscheinklasse ------------------------------------------------------------

void TFuehrerscheinklasseFarbenSettings::TransferKeys(TIniKeys &keys)
{
    keys.Color(u"Beantragt"_s, FBeantragt);
    keys.Color(u"Vorhanden"_s, FVorhanden);
    keys.Color(u"Einschluss"_s, FEinschluss);
}

void TFuehrerscheinklasseSettings::TransferKeys(TIniKeys &keys)
{
    keys.Bool(u"AutomatischePruefung"_s, FAutomatischePruefung);
}

// --- Tagesnachweis, Statistik -------------------------------------------------------

void TTagesnachweisSettings::TransferKeys(TIniKeys &keys)
{
    keys.Integer(u"Zeilenzahl"_s, FZeilenzahl);
    keys.Integer(u"ZeitraumDauer"_s, FZeitraumDauer);
    keys.Time(u"ZeitraumStart"_s, FZeitraumStart);
    keys.Time(u"ZeitraumEnde"_s, FZeitraumEnde);
    keys.Bool(u"FahrstundeEinzeln"_s, FFahrstundeEinzeln);
    keys.Bool(u"UnterrichtEinzeln"_s, FUnterrichtEinzeln);
    keys.Bool(u"Unterrichtstunden"_s, FUnterrichtstunden);
}

void TStatistikSettings::TransferKeys(TIniKeys &keys)
{
    keys.Integer(u"Zurechnungsschwelle"_s, FZurechnungsschwelle);
}

// --- DatenBackup --------------------------------------------------------------------

void TDBBackupverwaltungSettings::TransferKeys(TIniKeys &keys)
{
    keys.Bool(u"MoveBackupFileToRecycleBin"_s, FMoveBackupFileToRecycleBin);
    keys.Integer(u"NumberOfProtectedBackupDates"_s, FNumberOfProtectedBackupDates);
}

void TDBBackupSettings::TransferKeys(TIniKeys &keys)
{
    keys.Date(u"LastBackup"_s, FLastBackup);
    keys.Bool(u"AutoBackup"_s, FAutoBackup);
    keys.Bool(u"BackupAfterStart"_s, FBackupAfterStart);
    keys.Bool(u"BackupBeforeClose"_s, FBackupBeforeClose);
    keys.Bool(u"BackupReminding"_s, FBackupReminding);
    keys.Integer(u"BackupRemindInterval"_s, FBackupRemindInterval);
    keys.Date(u"BackupLastExternalStoreDate"_s, FBackupLastExternalStoreDate);
    keys.String(u"BackupLastExternalStoreFile"_s, FBackupLastExternalStoreFile);
    keys.Int64(u"BackupLastExternalStoreFileCRC32"_s, FBackupLastExternalStoreFileCRC32);
    keys.String(u"BackupLastExternalStoreDirectory"_s, FBackupLastExternalStoreDirectory);
    keys.Bool(u"BackupExternalStoreReminding"_s, FBackupExternalStoreReminding);
    keys.Integer(u"BackupExternalStoreRemindInterval"_s, FBackupExternalStoreRemindInterval);
}

// --- Berichte, Theoriethemen --------------------------------------------------------

void TBerichteSettings::TransferKeys(TIniKeys &keys)
{
    keys.Bool(u"PrintDatumLetzteTheoriestunde"_s, FPrintDatumLetzteTheoriestunde);
    keys.Bool(u"PrintDatumLetztePraxisstunde"_s, FPrintDatumLetztePraxisstunde);
}

void TTheoriethemenSettings::TransferKeys(TIniKeys &keys)
{
    keys.Bool(u"ShowThemaPrefix"_s, FShowThemaPrefix);
    // Read with the current options as default, so a missing key keeps them; an empty
    // text leaves them unchanged as well.
    QString json = RahmenplanOptionsToJson(FLocalRahmenplanOptions);
    keys.String(u"LocalRahmenplanOptions"_s, json);
    if (keys.Loading())
        RahmenplanOptionsFromJson(FLocalRahmenplanOptions, json);
    keys.Bool(u"UseLocalRahmenplanOptions"_s, FUseLocalRahmenplanOptions);
}

// --- Datenbank ----------------------------------------------------------------------

void TDatenbankSettings::SaveToIni(TIniFile *)
{
}

void TDatenbankSettings::TransferKeys(TIniKeys &keys)
{
    keys.String(u"Datenbankname"_s, FDatenbankname);
    keys.String(u"Benutzer"_s, FBenutzer);
    keys.String(u"Passwort"_s, FPasswort);
}

// --- TOptions -----------------------------------------------------------------------

TOptions::TOptions(QObject *owner)
    : TCustomSettings(owner)
    , FInstallationsDatum(Today())
{
    ClearKey = QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_X);
    // The fixed order of loading and saving.
    FBuchhaltung = AddSection<TBuchhaltungSettings>();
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

void TOptions::TransferKeys(TIniKeys &keys)
{
    keys.String(u"DefaultLeitfaden"_s, FDefaultLeitfaden);
    keys.String(u"DefaultAusbildungsart"_s, FDefaultAusbildungsart);
    keys.String(u"DefaultDruckausrichtung"_s, FDefaultDruckausrichtung);
    keys.String(u"DefaultRechnungsPattern"_s, FDefaultRechnungsPattern);
    keys.Integer(u"LFDRechnungsnummer"_s, FLFDRechnungsnummer);
    keys.Float(u"StandortBreite"_s, FStandortBreite);
    keys.Float(u"StandortLaenge"_s, FStandortLaenge);
}

void TOptions::LoadFromFile(const QString &fileName)
{
    FFileName = fileName;
    TIniFile ini(fileName);
    for (TCustomSettings *section : FSections)
        section->LoadFromIni(&ini);
    LoadFromIni(&ini);
    // A section that takes over old keys while loading rewrites the file. Loading never
    // fails: when that write does not succeed the old keys stay and are taken over again.
    try {
        updateSettingsFile(ini);
    } catch (const Exception &) {
    }
}

void TOptions::SaveToFile(const QString &fileName)
{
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
        updateSettingsFile(ini);
    } catch (...) {
        // nothing reached the file: every section that was to be written stays changed
        for (TCustomSettings *section : written)
            section->markChanged();
        throw;
    }
}

void TOptions::SetLFDRechnungsnummer(int value)
{
    const bool advances = value > FLFDRechnungsnummer;
    setStored(FLFDRechnungsnummer, value);
    if (!advances || FFileName.isEmpty())
        return;
    TIniFile ini(FFileName);
    SaveSection(&ini, this);
    try {
        updateSettingsFile(ini);
    } catch (...) {
        markChanged();
        throw;
    }
}

TOptions &GetOptions()
{
    auto &instance = optionsInstance();
    if (!instance) {
        instance = std::make_unique<TOptions>();
        instance->LoadFromFile(optionsFileName());
    }
    return *instance;
}

void setOptionsFileName(const QString &fileName)
{
    optionsFileName() = fileName;
}

void freeOptions()
{
    optionsInstance().reset();
}

TDatabaseSettings DatabaseSettingsFromOptions()
{
    const TDatenbankSettings &d = *GetOptions().Datenbank();
    return { d.Datenbankname(), d.Benutzer(), d.Passwort() };
}

QString ReadUnlistedSetting(const QString &section, const QString &key)
{
    const QString fileName = GetOptions().FileName();
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return {};
    return TIniFile(fileName).ReadString(section, key, {}).trimmed();
}
