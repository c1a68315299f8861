#pragma once
// The settings of the workstation: one ini file, one object per ini section, all owned
// by the singleton TOptions that GetOptions hands out.
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/IniFile.h"

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

/// Base of every settings section. A section knows its ini section name and reads and
/// writes its own keys; a few sections own one sub-section, which they load and save
/// together with their own keys.
class TCustomSettings : public QObject
{
    Q_OBJECT
public:
    explicit TCustomSettings(QObject *parent = nullptr);

    virtual QString GetSectionName() const = 0;
    /// Reads every key with the value held now as its default; does nothing without a file.
    virtual void LoadFromIni(TIniFile *ini) = 0;
    /// Writes every key, then the sub-section's keys; does nothing without a file.
    virtual void SaveToIni(TIniFile *ini) = 0;

    /// The owned sub-section, saved and loaded by this section; nullptr when it has none.
    virtual TCustomSettings *subSection() const { return nullptr; }

    /// True when a stored value was set to a different value (or the section was
    /// marked) since loading or the last save. Loading marks nothing.
    bool isChanged() const { return FChanged; }
    /// The settings dialog marks the sections it applied.
    void markChanged() { FChanged = true; }
    void markClean() { FChanged = false; }

protected:
    /// Assigns a stored value; a different value marks the section changed.
    template <class T>
    void setStored(T &field, const T &value)
    {
        if (field != value) {
            field = value;
            markChanged();
        }
    }

private:
    bool FChanged = false;
};

/// Saves section (with its sub-section) into ini when either is marked changed, then
/// marks both clean; returns whether it wrote. Nothing happens when either is missing.
bool SaveSection(TIniFile *ini, TCustomSettings *section);

/// The confirmation switches; held while the program runs, never stored.
struct TConfirmation
{
    /// List frames and list dialogs ask before deleting.
    bool AskBeforeDelete = true;
    /// The guide dialogs ask before discarding edits.
    bool AskBeforeDiscardChanges = true;
};

/// The settings singleton: owns the sections, holds the keys of the section "Options",
/// the installation identity and values that live only while the program runs.
class TOptions : public TCustomSettings
{
    Q_OBJECT
public:
    explicit TOptions(QObject *parent = nullptr);
    ~TOptions() override;

    QString GetSectionName() const override;
    void LoadFromIni(TIniFile *ini) override;
    void SaveToIni(TIniFile *ini) override;

    /// Reads the file: every section in the fixed order, then "Options". A missing file
    /// leaves the defaults. The file name is kept for the immediate saves of the
    /// running invoice number.
    void LoadFromFile(const QString &fileName);
    /// Writes the changed sections in the fixed order, then "Options", in one atomic
    /// replacement of the file; marks them clean. Writes nothing when nothing changed.
    /// On failure raises Exception "In %s kann nicht geschrieben werden" and every
    /// section stays marked changed.
    void SaveToFile(const QString &fileName);
    const QString &FileName() const { return FFileName; }

    /// Sections in their fixed load and save order.
    const std::vector<TCustomSettings *> &Sections() const { return FSectionOrder; }

    // --- stored values of the section "Options" -------------------------------
    /// OID text of the default guide template.
    const QString &DefaultLeitfaden() const { return FDefaultLeitfaden; }
    void SetDefaultLeitfaden(const QString &value) { setStored(FDefaultLeitfaden, value); }
    /// OID text of the training type last chosen in the learner overview.
    const QString &DefaultAusbildungsart() const { return FDefaultAusbildungsart; }
    void SetDefaultAusbildungsart(const QString &value) { setStored(FDefaultAusbildungsart, value); }
    /// OID text of the print alignment used when a template has none of its own.
    const QString &DefaultDruckausrichtung() const { return FDefaultDruckausrichtung; }
    void SetDefaultDruckausrichtung(const QString &value) { setStored(FDefaultDruckausrichtung, value); }
    /// The invoice-number pattern.
    const QString &DefaultRechnungsPattern() const { return FDefaultRechnungsPattern; }
    void SetDefaultRechnungsPattern(const QString &value) { setStored(FDefaultRechnungsPattern, value); }
    /// The running number of the last invoice.
    int LFDRechnungsnummer() const { return FLFDRechnungsnummer; }
    /// When the number advances, the section "Options" is written to the settings file
    /// at once, so that a crash cannot hand out a number twice; raises the write error
    /// of SaveToFile when that fails (the new number is kept and stays marked changed).
    void SetLFDRechnungsnummer(int value);
    /// The school's latitude north and longitude east in decimal degrees.
    double StandortBreite() const { return FStandortBreite; }
    void SetStandortBreite(double value) { setStored(FStandortBreite, value); }
    double StandortLaenge() const { return FStandortLaenge; }
    void SetStandortLaenge(double value) { setStored(FStandortLaenge, value); }

    // --- installation identity (set once at start, never stored here) ---------
    TDateTime InstallationsDatum() const { return FInstallationsDatum; }
    void SetInstallationsDatum(TDateTime value) { FInstallationsDatum = value; }
    const QString &HauptOID() const { return FHauptOID; }
    void SetHauptOID(const QString &value) { FHauptOID = value; }
    const QString &FahrschuleOID() const { return FFahrschuleOID; }
    void SetFahrschuleOID(const QString &value) { FFahrschuleOID = value; }
    const QString &FahrschuleName() const { return FFahrschuleName; }
    void SetFahrschuleName(const QString &value) { FFahrschuleName = value; }
    const QString &FahrschuleCaption() const { return FFahrschuleCaption; }
    void SetFahrschuleCaption(const QString &value) { FFahrschuleCaption = value; }
    const QString &MasterPasswort() const { return FMasterPasswort; }
    void SetMasterPasswort(const QString &value) { FMasterPasswort = value; }

    // --- transient values (never stored) --------------------------------------
    bool KeepListsLoaded = true;
    /// Minutes of a practical lesson unit.
    int NormalFahrstundendauer = 45;
    /// Minutes of a theory lesson unit.
    int NormalUnterrichtsdauer = 45;
    int DefaultUnterrichtseinheiten = 2;
    int MaxNavVerlauf = 10;
    QString AktuelleAusbildungOID;
    bool NurGedruckteRechnungen = true;
    bool DruckFilialeBV = false;
    bool IsVorlageDaten = false;
    TDateTime VorlageDatum = 0;
    QString VorlageOrt;
    QString Ausbildungsleiter;
    /// Clears the value of an editor ("Strg+Alt+X").
    QKeySequence ClearKey;
    int MaxDropDownRows = 15;

    TConfirmation &Confirmation() { return FConfirmation; }

protected:
    /// Takes a section into the fixed order, after the ones added before; the sections
    /// are added in the constructor, before anything is loaded.
    template <class T>
    T *AddSection()
    {
        auto section = std::make_unique<T>();
        T *raw = section.get();
        FSectionOrder.push_back(raw);
        FSections.push_back(std::move(section));
        return raw;
    }

private:
    std::vector<std::unique_ptr<TCustomSettings>> FSections;
    std::vector<TCustomSettings *> FSectionOrder;
    QString FFileName;

    QString FDefaultLeitfaden;
    QString FDefaultAusbildungsart;
    QString FDefaultDruckausrichtung;
    QString FDefaultRechnungsPattern;
    int FLFDRechnungsnummer = 0;
    double FStandortBreite = 49.778611;
    double FStandortLaenge = 10.196388;

    TDateTime FInstallationsDatum = 0;
    QString FHauptOID;
    QString FFahrschuleOID;
    QString FFahrschuleName;
    QString FFahrschuleCaption;
    QString FMasterPasswort;

    TConfirmation FConfirmation;
};

/// The settings singleton; the first call creates it and loads the settings file.
TOptions &GetOptions();
/// The file that GetOptions loads; set once at start, before the first GetOptions.
void setOptionsFileName(const QString &fileName);
/// Frees the singleton without saving (unit shutdown; tests start afresh with it).
void freeOptions();
