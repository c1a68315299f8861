#pragma once
// The settings of the workstation: one ini file, one object per ini section, all owned
// by the singleton TOptions that GetOptions hands out.
#include "Core/RahmenplanOptionen.h"
#include "Core/u_DatabasePath.h"
#include "Platform/Persistence/PerObj.h"
#include "Platform/Rtl/Color.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/IniFile.h"

#include <QKeySequence>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

/// Reads or writes the keys of one ini section. A section knows its keys once, in file
/// order (the order its settings are declared in), and the same list serves loading and
/// saving: loading reads each key with the value held now as its default (so a missing
/// or unreadable key keeps it), saving writes the value.
class TIniKeys
{
public:
    enum TDirection { Load, Save };
    /// prefix goes before every key (the keys of an old section that held several).
    TIniKeys(TIniFile &ini, QString section, TDirection direction, QString prefix = {});

    bool Loading() const { return FDirection == Load; }

    void Bool(const QString &key, bool &value);
    void Integer(const QString &key, int &value);
    void Int64(const QString &key, qint64 &value);
    void Float(const QString &key, double &value);
    void Date(const QString &key, TDateTime &value);
    void Time(const QString &key, TDateTime &value);
    void Color(const QString &key, TColor &value);
    void String(const QString &key, QString &value);

private:
    template <class T, class Read, class Write>
    void transfer(const QString &key, T &value, Read read, Write write);

    TIniFile &FIni;
    QString FSection;
    TDirection FDirection;
    QString FPrefix;
};

/// Base of every settings section. A section knows its ini section name and reads and
/// writes its own keys; a few sections own one sub-section, which they load and save
/// together with their own keys.
///
/// The object state tells whether the section must be written: loading leaves it empty,
/// a change makes an empty section created and a clean one changed (both count as
/// changed), saving makes it clean.
class TCustomSettings : public TPerObjAbs
{
    Q_OBJECT
public:
    explicit TCustomSettings(QObject *owner = nullptr);

    /// The ini section: the class info "SectionName" that every section class declares.
    virtual QString GetSectionName() const;
    /// Reads every key, then the sub-section's keys; does nothing without a file.
    virtual void LoadFromIni(TIniFile *ini);
    /// Writes every key, then the sub-section's keys; does nothing without a file.
    virtual void SaveToIni(TIniFile *ini);

    /// The owned sub-section, saved and loaded by this section; nullptr when it has none.
    virtual TCustomSettings *subSection() const { return nullptr; }

    /// True when a stored value was set to a different value (or the section was
    /// marked) since loading or the last save. Loading marks nothing.
    bool isChanged() const { return ObjectState() == posCreate || ObjectState() == posUpdate; }
    /// The settings dialog marks the sections it applied.
    void markChanged() { SetDirty(true); }
    void markClean() { SetDirty(false); }

    /// Copies the published properties of a simple kind (numbers, Booleans, enumerations,
    /// texts) that this section can set; a changed value marks this section changed.
    /// The sub-section is not copied: its settings page applies it by itself.
    void Assign(const TPerObjAbs &source) override;
    /// A new section of the same class assigned from this one, in the same state.
    std::unique_ptr<TCustomSettings> Clone() const;
    template <class T> std::unique_ptr<T> CloneAs() const
    {
        return std::unique_ptr<T>(qobject_cast<T *>(Clone().release()));
    }
    /// True when the class names and the text forms of the published properties of a
    /// simple kind, except Caption, match.
    bool Equals(const TCustomSettings &other) const;

protected:
    /// Moves one key between the file and the section, in the direction of keys.
    using TKeyTransfer = std::function<void(TIniKeys &keys)>;
    /// Appends a key to the section's keys, kept in file order; the members that the
    /// setting macros declare call it. Returns true, the value of such a member.
    bool addKey(TKeyTransfer transfer);
    /// Runs the section's own keys in file order in the direction of keys.
    void TransferKeys(TIniKeys &keys);

    /// Assigns a stored value; a different value marks the section changed.
    template <class T> void setStored(T &field, const T &value)
    {
        if (field != value) {
            field = value;
            markChanged();
        }
    }

private:
    std::vector<TKeyTransfer> FKeys;
};

// The ini kind of each type a setting has; TColor and TDateTime name their own.
#define LZ_INI_KIND_bool Bool
#define LZ_INI_KIND_int Integer
#define LZ_INI_KIND_qint64 Int64
#define LZ_INI_KIND_double Float
#define LZ_INI_KIND_TDateTime Date
#define LZ_INI_KIND_TColor Color
#define LZ_INI_KIND_QString String

/// One stored value of a section, declared once: a published property Name with the
/// getter Name(), the setter SetName() that marks the section changed on a different
/// value, the field FName with its default, and the ini key Name, in declaration order
/// (the file order). Leaves the class at "private:".
#define LZ_SETTING(Type, Name, ...) LZ_SETTING_AS(LZ_INI_KIND_##Type, #Name, Type, Name, __VA_ARGS__)
/// A setting whose ini key is not its name.
#define LZ_SETTING_KEY(Type, Name, IniKey, ...)                                                              \
    LZ_SETTING_AS(LZ_INI_KIND_##Type, IniKey, Type, Name, __VA_ARGS__)
/// A time of day, stored as "hh:nn:ss".
#define LZ_TIME_SETTING(Name, ...) LZ_SETTING_AS(Time, #Name, TDateTime, Name, __VA_ARGS__)
#define LZ_SETTING_AS(Kind, IniKey, Type, Name, ...)                                                         \
    Q_PROPERTY(Type Name READ Name WRITE Set##Name)                                                          \
public:                                                                                                      \
    Type Name() const                                                                                        \
    {                                                                                                        \
        return F##Name;                                                                                      \
    }                                                                                                        \
    void Set##Name(const Type &value)                                                                        \
    {                                                                                                        \
        setStored(F##Name, value);                                                                           \
    }                                                                                                        \
                                                                                                             \
private:                                                                                                     \
    Type F##Name = __VA_ARGS__;                                                                              \
    bool F##Name##Key = addKey([this](TIniKeys &keys) { keys.Kind(QStringLiteral(IniKey), F##Name); });
/// The ini key of a stored value that has no published property of its own.
#define LZ_KEY(Kind, IniKey, Field)                                                                          \
    bool Field##Key = addKey([this](TIniKeys &keys) { keys.Kind(QStringLiteral(IniKey), Field); });

/// Saves section (with its sub-section) into ini when either is marked changed, then
/// marks both clean; returns whether it wrote. Nothing happens when either is missing.
bool SaveSection(TIniFile *ini, TCustomSettings *section);

// --- the sections (each sub-section before its owner) ---------------------------------

/// "Buchhaltung.Farben": row colours of the journal, alternating (1) and (2) per kind.
class TBuchhaltungFarbenSettings : public TCustomSettings
{
    Q_OBJECT
    Q_CLASSINFO("SectionName", "Buchhaltung.Farben")
    LZ_SETTING(bool, BandFarbe, true)
    LZ_SETTING(TColor, BandAusgabe1, TColor(0x00FFE4E1))
    LZ_SETTING(TColor, BandAusgabe2, TColor(0x00FFDAB9))
    LZ_SETTING(TColor, BandEinnahme1, TColor(0x00B0E0E6))
    LZ_SETTING(TColor, BandEinnahme2, TColor(0x00B0C4DE))
public:
    Q_INVOKABLE explicit TBuchhaltungFarbenSettings(QObject *owner = nullptr)
        : TCustomSettings(owner)
    {
    }
};

/// "Buchhaltung": the accounting presets and lists.
class TBuchhaltungSettings : public TCustomSettings
{
    Q_OBJECT
    Q_CLASSINFO("SectionName", "Buchhaltung")
    /// OID of the default client.
    LZ_SETTING_KEY(QString, DefaultMandantOID, "DefaultMandant", QString())
    /// Visible columns of the journal grid.
    LZ_SETTING_KEY(QString, VisibleGridColumns, "TabellenSpalten", QString())
    /// The booking circles in the text form of streamable lists.
    LZ_SETTING_KEY(QString, BuchungskreisValues, "Buchungskreise", QString())
    /// The VAT rates offered in selections, as typed: rates separated by "|".
    LZ_SETTING(QString, MwStSatzValues, QStringLiteral("19 | 7 | 0"))
    /// VAT rate in percent preset for new cost items, bookings and price items.
    LZ_SETTING(double, DefaultMwStSatz, 19.0)
    LZ_SETTING(bool, NurAktiveKonten, true)
    LZ_SETTING(bool, NurHomeFahrschuleKonten, true)
    /// Loaded and saved only; no behaviour depends on it.
    LZ_SETTING(bool, NurBuchungenAktuellerMonat, true)
public:
    Q_INVOKABLE explicit TBuchhaltungSettings(QObject *owner = nullptr)
        : TCustomSettings(owner)
    {
    }
    TCustomSettings *subSection() const override { return FFarben; }
    TBuchhaltungFarbenSettings *Farben() const { return FFarben; }

    /// Ledger account of the last booking, preset for the next one; not stored.
    QString LastBuchkontoOID;

private:
    TBuchhaltungFarbenSettings *FFarben = new TBuchhaltungFarbenSettings(this);
};

/// "Planung.Farben": colours of the planners.
class TPlanungFarbenSettings : public TCustomSettings
{
    Q_OBJECT
    Q_CLASSINFO("SectionName", "Planung.Farben")
    LZ_SETTING(bool, BandFarbe, true)
    LZ_SETTING(TColor, BandFarbeAktiv1, TColor(0x00FEE7CB))
    LZ_SETTING(TColor, BandFarbeAktiv2, TColor(0x00FAD9AF))
    LZ_SETTING(TColor, BandFarbeNichtAktiv1, clSilver)
    LZ_SETTING(TColor, BandFarbeNichtAktiv2, TColor(0x00A8A8A8))
    LZ_SETTING(TColor, EintragFarbe, clWhite)
    LZ_SETTING(TColor, EintragKopfFarbe, clWhite)
    LZ_SETTING(TColor, EintragGruppenFarbe, clYellow)
public:
    Q_INVOKABLE explicit TPlanungFarbenSettings(QObject *owner = nullptr)
        : TCustomSettings(owner)
    {
    }
};

/// "Planung": lengths of new entries and the hours of the planners, in minutes.
class TPlanungSettings : public TCustomSettings
{
    Q_OBJECT
    Q_CLASSINFO("SectionName", "Planung")
    LZ_SETTING(int, DefaultFahrstundendauer, 90)
    LZ_SETTING(int, DefaultUnterrichtsdauer, 90)
    LZ_SETTING(int, DefaultPruefungsdauer, 30)
    /// First and last time shown in the day planners, minutes after midnight.
    LZ_SETTING(int, EinteilungBeginn, 360)
    LZ_SETTING(int, EinteilungEnde, 1200)
    /// The active hours follow sunrise and sunset at the school's location.
    LZ_SETTING(bool, MarkierungAktivSRSS, true)
    LZ_SETTING(int, MarkierungAktivBeginn, 8)
    LZ_SETTING(int, MarkierungAktivEnde, 56)
    LZ_SETTING(bool, AskLoescheFahrstunde, true)
    /// Lesson lengths must be multiples of TOptions::NormalFahrstundendauer.
    LZ_SETTING(bool, NurMultNormalFahrstundendauer, true)
public:
    Q_INVOKABLE explicit TPlanungSettings(QObject *owner = nullptr)
        : TCustomSettings(owner)
    {
    }
    TCustomSettings *subSection() const override { return FFarben; }
    TPlanungFarbenSettings *Farben() const { return FFarben; }

    /// The planners offer only trainings of their branch; not stored.
    bool NurAusbildungVonAktiverFS = false;

private:
    TPlanungFarbenSettings *FFarben = new TPlanungFarbenSettings(this);
};

/// "Ausbildung.PraxisFarben": row colours of the practical-lesson list by kind of drive.
class TAusbildungPraxisFarbenSettings : public TCustomSettings
{
    Q_OBJECT
    Q_CLASSINFO("SectionName", "Ausbildung.PraxisFarben")
    LZ_SETTING(bool, BandFarbe, true)
    LZ_SETTING(TColor, BandUebungsfahrt, TColor(0x00FFE4E1))
    LZ_SETTING(TColor, BandAutobahnfahrt, TColor(0x00FFDAB9))
    LZ_SETTING(TColor, BandUeberlandfahrt, TColor(0x00B0E0E6))
    LZ_SETTING(TColor, BandNachtfahrt, TColor(0x00B0C4DE))
public:
    Q_INVOKABLE explicit TAusbildungPraxisFarbenSettings(QObject *owner = nullptr)
        : TCustomSettings(owner)
    {
    }
    /// Takes over the keys of the old section "Schuelerverwaltung" when the file still
    /// has it: erases that section and writes the values into its own section at once.
    void LoadFromIni(TIniFile *ini) override;
};

/// "Ausbildung".
class TAusbildungSettings : public TCustomSettings
{
    Q_OBJECT
    Q_CLASSINFO("SectionName", "Ausbildung")
    /// The remark field is shown in the learner overview.
    LZ_SETTING(bool, BemerkungInUebersichtAnzeigen, false)
public:
    Q_INVOKABLE explicit TAusbildungSettings(QObject *owner = nullptr)
        : TCustomSettings(owner)
    {
    }
    TCustomSettings *subSection() const override { return FPraxisFarben; }
    TAusbildungPraxisFarbenSettings *PraxisFarben() const { return FPraxisFarben; }

private:
    TAusbildungPraxisFarbenSettings *FPraxisFarben = new TAusbildungPraxisFarbenSettings(this);
};

/// "Options.Fragen": which questions the program asks.
class TOptionsFragenSettings : public TCustomSettings
{
    Q_OBJECT
    Q_CLASSINFO("SectionName", "Options.Fragen")
    LZ_SETTING(bool, AskAufgabeLoeschenWennErledigt, false)
    LZ_SETTING(bool, AskCanEditGedruckteRechnung, true)
    LZ_SETTING(bool, AskCanSaveGedruckteRechnung, true)
    LZ_SETTING(bool, AskCanDeleteItemAusGdrRechnung, true)
    LZ_SETTING(bool, AskBeforePrintABFormularOhneKlassenangabe, true)
    LZ_SETTING(bool, AskBeforeFastTerminate, true)
public:
    Q_INVOKABLE explicit TOptionsFragenSettings(QObject *owner = nullptr)
        : TCustomSettings(owner)
    {
    }
};

/// "Options.Farben": program-wide colours.
class TOptionsFarbenSettings : public TCustomSettings
{
    Q_OBJECT
    Q_CLASSINFO("SectionName", "Options.Farben")
    LZ_SETTING(bool, BandFarbe, true)
    LZ_SETTING(TColor, BandFarbe1, clWhite)
    LZ_SETTING(TColor, BandFarbe2, TColor(0x00F7F7F7))
    LZ_SETTING(TColor, FarbeRot, clRed)
    LZ_SETTING(TColor, FarbeGelb, clYellow)
    LZ_SETTING(TColor, FarbeGruen, clGreen)
    LZ_SETTING(TColor, InfoFarbeRot, TColor(0x009999FF))
    LZ_SETTING(TColor, InfoFarbeGelb, TColor(0x0099FFFF))
    LZ_SETTING(TColor, InfoFarbeGruen, TColor(0x0099FF99))
    LZ_SETTING(TColor, Eingabefehler, clRed)
    LZ_SETTING(TColor, GroupHeaderColor, TColor(0x00E0E0E0))
    LZ_SETTING(TColor, NoActiveItemColor, TColor(0x0049DDEF))
    LZ_SETTING(TColor, MainFahrschuleColor, TColor(0x0070A33F))
    LZ_SETTING(TColor, HomeFahrschuleColor, TColor(0x00436BFF))
    LZ_SETTING(TColor, DifferentSortColumnColor, TColor(0x00F7F7F7))
public:
    Q_INVOKABLE explicit TOptionsFarbenSettings(QObject *owner = nullptr)
        : TCustomSettings(owner)
    {
    }
};

/// "Options.Warnungen".
class TOptionsWarnungenSettings : public TCustomSettings
{
    Q_OBJECT
    Q_CLASSINFO("SectionName", "Options.Warnungen")
    /// Opening an inactive training for editing shows a hint first.
    LZ_SETTING(bool, NichtAktivenEintragBearbeiten, true)
public:
    Q_INVOKABLE explicit TOptionsWarnungenSettings(QObject *owner = nullptr)
        : TCustomSettings(owner)
    {
    }
};

/// "Options.WebUpdate": the update reminder at start.
class TOptionsWebUpdateSettings : public TCustomSettings
{
    Q_OBJECT
    Q_CLASSINFO("SectionName", "Options.WebUpdate")
    LZ_SETTING(bool, IsNewLzrModulsReminding, true)
    /// Days between two searches at start.
    LZ_SETTING(int, NewLzrModulsRemindInterval, 14)
    LZ_SETTING(TDateTime, NewLzrModulsLastRemindDate, 0.0)
public:
    Q_INVOKABLE explicit TOptionsWebUpdateSettings(QObject *owner = nullptr)
        : TCustomSettings(owner)
    {
    }
};

/// "Druckkopien": PDF copies of printed invoices and training records.
class TDruckkopienSettings : public TCustomSettings
{
    Q_OBJECT
    Q_CLASSINFO("SectionName", "Druckkopien")
    LZ_SETTING(bool, SavePrintCopyRechnung, false)
    LZ_SETTING(bool, SavePrintCopyAusbildungsnachweis, false)
    LZ_SETTING(QString, PrintCopiesFileNamePatternRechnung,
        QStringLiteral("<FSNachname>_<FSVorname>_G<FSGeburtsdatum>_<DatumZeit>"))
    LZ_SETTING(QString, PrintCopiesFilePathPatternRechnung, QStringLiteral("<BV-Rechnungen>"))
    LZ_SETTING(QString, PrintCopiesFileNamePatternAusbildungsnachweis,
        QStringLiteral("<FSNachname>_<FSVorname>_G<FSGeburtsdatum>_<DatumZeit>"))
    LZ_SETTING(
        QString, PrintCopiesFilePathPatternAusbildungsnachweis, QStringLiteral("<BV-Ausbildungsnachweise>"))
    // The author text of the PDF print copies.
    LZ_SETTING(QString, PrintCopyAuthor, QStringLiteral("Lenzora"))
public:
    Q_INVOKABLE explicit TDruckkopienSettings(QObject *owner = nullptr)
        : TCustomSettings(owner)
    {
    }
};

/// "Warnfristen".
class TWarnfristenSettings : public TCustomSettings
{
    Q_OBJECT
    Q_CLASSINFO("SectionName", "Warnfristen")
    /// Days before an authority application expires from which it is marked.
    LZ_SETTING(int, Landratsamtsantrag, 60)
public:
    Q_INVOKABLE explicit TWarnfristenSettings(QObject *owner = nullptr)
        : TCustomSettings(owner)
    {
    }
};

/// "Fuehrerscheinklasse.Farben": colours of the licence-class choosers.
class TFuehrerscheinklasseFarbenSettings : public TCustomSettings
{
    Q_OBJECT
    Q_CLASSINFO("SectionName", "Fuehrerscheinklasse.Farben")
    LZ_SETTING(TColor, Beantragt, clYellow)
    LZ_SETTING(TColor, Vorhanden, clGreen)
    LZ_SETTING(TColor, Einschluss, clBtnFace)
public:
    Q_INVOKABLE explicit TFuehrerscheinklasseFarbenSettings(QObject *owner = nullptr)
        : TCustomSettings(owner)
    {
    }
};

/// "Fuehrerscheinklasse".
class TFuehrerscheinklasseSettings : public TCustomSettings
{
    Q_OBJECT
    Q_CLASSINFO("SectionName", "Fuehrerscheinklasse")
    /// Class dependencies are checked when licence classes are chosen.
    LZ_SETTING(bool, AutomatischePruefung, true)
public:
    Q_INVOKABLE explicit TFuehrerscheinklasseSettings(QObject *owner = nullptr)
        : TCustomSettings(owner)
    {
    }
    TCustomSettings *subSection() const override { return FFarben; }
    TFuehrerscheinklasseFarbenSettings *Farben() const { return FFarben; }

private:
    TFuehrerscheinklasseFarbenSettings *FFarben = new TFuehrerscheinklasseFarbenSettings(this);
};

/// "Tagesnachweis": presets of the instructors' daily record.
class TTagesnachweisSettings : public TCustomSettings
{
    Q_OBJECT
    Q_CLASSINFO("SectionName", "Tagesnachweis")
    /// Rows of the printed daily record; empty rows fill it up.
    LZ_SETTING(int, Zeilenzahl, 17)
    LZ_SETTING(int, ZeitraumDauer, 90)
    /// Times of day.
    LZ_TIME_SETTING(ZeitraumStart, 6.0 / 24)
    LZ_TIME_SETTING(ZeitraumEnde, 22.0 / 24)
    LZ_SETTING(bool, FahrstundeEinzeln, true)
    LZ_SETTING(bool, UnterrichtEinzeln, false)
    LZ_SETTING(bool, Unterrichtstunden, true)
    /// Minutes of driving lessons per day above which printing asks first; fixed.
    Q_PROPERTY(int MaxZeitFahrunterricht READ MaxZeitFahrunterricht CONSTANT)
public:
    Q_INVOKABLE explicit TTagesnachweisSettings(QObject *owner = nullptr)
        : TCustomSettings(owner)
    {
    }
    int MaxZeitFahrunterricht() const { return 495; }
};

/// "Statistik".
class TStatistikSettings : public TCustomSettings
{
    Q_OBJECT
    Q_CLASSINFO("SectionName", "Statistik")
    /// Attribution threshold of the instructor training statistics, percent.
    LZ_SETTING(int, Zurechnungsschwelle, 70)
public:
    Q_INVOKABLE explicit TStatistikSettings(QObject *owner = nullptr)
        : TCustomSettings(owner)
    {
    }
};

/// "DatenBackup.Verwaltung": the backup administration.
class TDBBackupverwaltungSettings : public TCustomSettings
{
    Q_OBJECT
    Q_CLASSINFO("SectionName", "DatenBackup.Verwaltung")
    LZ_SETTING(bool, MoveBackupFileToRecycleBin, true)
    /// The backup files of this many most recent backup days cannot be deleted.
    LZ_SETTING(int, NumberOfProtectedBackupDates, 10)
public:
    Q_INVOKABLE explicit TDBBackupverwaltungSettings(QObject *owner = nullptr)
        : TCustomSettings(owner)
    {
    }
};

/// "DatenBackup": automatic backups, reminders and the last external copy.
class TDBBackupSettings : public TCustomSettings
{
    Q_OBJECT
    Q_CLASSINFO("SectionName", "DatenBackup")
    LZ_SETTING(TDateTime, LastBackup, 0.0)
    LZ_SETTING(bool, AutoBackup, false)
    LZ_SETTING(bool, BackupAfterStart, false)
    LZ_SETTING(bool, BackupBeforeClose, false)
    LZ_SETTING(bool, BackupReminding, true)
    LZ_SETTING(int, BackupRemindInterval, 7)
    LZ_SETTING(TDateTime, BackupLastExternalStoreDate, 0.0)
    LZ_SETTING(QString, BackupLastExternalStoreFile, QString())
    /// CRC-32 of that file, to tell whether it changed.
    LZ_SETTING(qint64, BackupLastExternalStoreFileCRC32, 0)
    LZ_SETTING(QString, BackupLastExternalStoreDirectory, QString())
    LZ_SETTING(bool, BackupExternalStoreReminding, false)
    LZ_SETTING(int, BackupExternalStoreRemindInterval, 7)
public:
    Q_INVOKABLE explicit TDBBackupSettings(QObject *owner = nullptr)
        : TCustomSettings(owner)
    {
    }
    TCustomSettings *subSection() const override { return FVerwaltung; }
    TDBBackupverwaltungSettings *Verwaltung() const { return FVerwaltung; }

private:
    TDBBackupverwaltungSettings *FVerwaltung = new TDBBackupverwaltungSettings(this);
};

/// "Berichte".
class TBerichteSettings : public TCustomSettings
{
    Q_OBJECT
    Q_CLASSINFO("SectionName", "Berichte")
    LZ_SETTING(bool, PrintDatumLetzteTheoriestunde, true)
    LZ_SETTING(bool, PrintDatumLetztePraxisstunde, true)
    /// The least number of rows of the lists of the training record; fixed.
    Q_PROPERTY(int ABN_MinCountFahrzeugliste READ ABN_MinCountFahrzeugliste CONSTANT)
    Q_PROPERTY(int ABN_MinCountFahrlehrerliste READ ABN_MinCountFahrlehrerliste CONSTANT)
    Q_PROPERTY(int ABN_MinCountTheorieGrundstoff READ ABN_MinCountTheorieGrundstoff CONSTANT)
    Q_PROPERTY(int ABN_MinCountTheorieKlassenstoff READ ABN_MinCountTheorieKlassenstoff CONSTANT)
    Q_PROPERTY(int ABN_MinCountFahrstunden READ ABN_MinCountFahrstunden CONSTANT)
public:
    Q_INVOKABLE explicit TBerichteSettings(QObject *owner = nullptr)
        : TCustomSettings(owner)
    {
    }
    int ABN_MinCountFahrzeugliste() const { return 8; }
    int ABN_MinCountFahrlehrerliste() const { return 8; }
    int ABN_MinCountTheorieGrundstoff() const { return 16; }
    int ABN_MinCountTheorieKlassenstoff() const { return 16; }
    int ABN_MinCountFahrstunden() const { return 35; }
};

/// "Theoriethemen".
class TTheoriethemenSettings : public TCustomSettings
{
    Q_OBJECT
    Q_CLASSINFO("SectionName", "Theoriethemen")
    /// Prefix and title of a theory topic shown together.
    LZ_SETTING(bool, ShowThemaPrefix, true)
    /// The local filter of the built-in curriculum, as JSON.
    bool FLocalRahmenplanOptionsKey
        = addKey([this](TIniKeys &keys) { transferLocalRahmenplanOptions(keys); });
    /// The curriculum options below replace those of the database.
    LZ_SETTING(bool, UseLocalRahmenplanOptions, false)
public:
    Q_INVOKABLE explicit TTheoriethemenSettings(QObject *owner = nullptr)
        : TCustomSettings(owner)
    {
    }

    /// The local filter of the built-in curriculum.
    const TRahmenplanOptionen &LocalRahmenplanOptions() const { return FLocalRahmenplanOptions; }
    void SetLocalRahmenplanOptions(const TRahmenplanOptionen &value)
    {
        setStored(FLocalRahmenplanOptions, value);
    }

private:
    void transferLocalRahmenplanOptions(TIniKeys &keys);
    TRahmenplanOptionen FLocalRahmenplanOptions;
};

/// "Datenbank": the database and its account, for a server or a database elsewhere.
/// Empty values mean the built-in defaults. Set by the administrator in the file only:
/// the program never writes these keys, and they are not published, so no dialog,
/// report or exchange record sees the password.
class TDatenbankSettings : public TCustomSettings
{
    Q_OBJECT
    Q_CLASSINFO("SectionName", "Datenbank")
public:
    Q_INVOKABLE explicit TDatenbankSettings(QObject *owner = nullptr)
        : TCustomSettings(owner)
    {
    }
    void SaveToIni(TIniFile *ini) override;

    /// A database file or a server's "host:/path".
    const QString &Datenbankname() const { return FDatenbankname; }
    const QString &Benutzer() const { return FBenutzer; }
    const QString &Passwort() const { return FPasswort; }
    /// Seconds a server may take to answer the connect; 0: the default.
    int Verbindungswartezeit() const { return FVerbindungswartezeit; }
    /// Seconds a server may stay silent during a call before the call is cut; 0: the default.
    int Antwortwartezeit() const { return FAntwortwartezeit; }

private:
    QString FDatenbankname;
    QString FBenutzer;
    QString FPasswort;
    int FVerbindungswartezeit = 0;
    int FAntwortwartezeit = 0;
    LZ_KEY(String, "Datenbankname", FDatenbankname)
    LZ_KEY(String, "Benutzer", FBenutzer)
    LZ_KEY(String, "Passwort", FPasswort)
    LZ_KEY(Integer, "Verbindungswartezeit", FVerbindungswartezeit)
    LZ_KEY(Integer, "Antwortwartezeit", FAntwortwartezeit)
};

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
    Q_CLASSINFO("SectionName", "Options")
    // Published so that the clone an option page edits carries the current values.
    /// OID text of the default guide template.
    LZ_SETTING(QString, DefaultLeitfaden, QString())
    /// OID text of the training type last chosen in the learner overview.
    LZ_SETTING(QString, DefaultAusbildungsart, QString())
    /// OID text of the print alignment used when a template has none of its own.
    LZ_SETTING(QString, DefaultDruckausrichtung, QString())
    /// The invoice-number pattern.
    LZ_SETTING(QString, DefaultRechnungsPattern, QStringLiteral("<JAHR_KURZ><MONAT><LFDNR_FMT3>-01"))
    // Read-only here: assigning a page's copy back must never set the number back.
    Q_PROPERTY(int LFDRechnungsnummer READ LFDRechnungsnummer)
    LZ_KEY(Integer, "LFDRechnungsnummer", FLFDRechnungsnummer)
    /// The school's latitude north and longitude east in decimal degrees.
    LZ_SETTING(double, StandortBreite, 49.778611)
    LZ_SETTING(double, StandortLaenge, 10.196388)
    /// Seconds a save waits at most for a record that another workstation is saving
    /// (TFbLockWait); the options in effect load and save it into the database layer.
    LZ_SETTING(int, SperrWartezeit, 5)
public:
    Q_INVOKABLE explicit TOptions(QObject *owner = nullptr);
    ~TOptions() override;

    /// Reads the file: every section in the fixed order, then "Options". A missing file
    /// leaves the defaults. The file name is kept for the immediate saves of the
    /// running invoice number.
    void LoadFromFile(const QString &fileName);
    /// Writes the changed sections in the fixed order, then "Options", in one atomic
    /// replacement of the file; marks them clean. Writes nothing when nothing changed; a
    /// file it creates is readable by its owner only. On failure raises Exception
    /// "In %s kann nicht geschrieben werden" and every section stays marked changed.
    void SaveToFile(const QString &fileName);
    const QString &FileName() const { return FFileName; }

    /// Sections in their fixed load and save order (without TOptions itself).
    const std::vector<TCustomSettings *> &Sections() const { return FSections; }

    TBuchhaltungSettings *Buchhaltung() const { return FBuchhaltung; }
    TPlanungSettings *Planung() const { return FPlanung; }
    TAusbildungSettings *Ausbildung() const { return FAusbildung; }
    TOptionsFragenSettings *Fragen() const { return FFragen; }
    TOptionsFarbenSettings *Farben() const { return FFarben; }
    TOptionsWarnungenSettings *Warnungen() const { return FWarnungen; }
    TOptionsWebUpdateSettings *WebUpdate() const { return FWebUpdate; }
    TDruckkopienSettings *Druckkopien() const { return FDruckkopien; }
    TWarnfristenSettings *Warnfristen() const { return FWarnfristen; }
    TFuehrerscheinklasseSettings *Fuehrerscheinklasse() const { return FFuehrerscheinklasse; }
    TTagesnachweisSettings *Tagesnachweis() const { return FTagesnachweis; }
    TStatistikSettings *Statistik() const { return FStatistik; }
    TDBBackupSettings *DatenBackup() const { return FDatenBackup; }
    TBerichteSettings *Berichte() const { return FBerichte; }
    TTheoriethemenSettings *Theoriethemen() const { return FTheoriethemen; }
    TDatenbankSettings *Datenbank() const { return FDatenbank; }

    /// The VAT rate in percent preset for new cost items, bookings and price items, as
    /// CheckedMwStSatzSetting reads it: a rate outside 0 to 100 % in the file raises.
    double GetDefaultMwStSatz() const;

    /// The running number of the last invoice.
    int LFDRechnungsnummer() const { return FLFDRechnungsnummer; }
    /// When the number advances, the section "Options" is written to the settings file
    /// at once, so that a crash cannot hand out a number twice; raises the write error
    /// of SaveToFile when that fails (the new number is kept and stays marked changed).
    void SetLFDRechnungsnummer(int value);
    /// Invoices print the bank data of the own branch; for this run only, never stored.
    bool DruckKontodatenFiliale() const { return FDruckKontodatenFiliale; }
    void SetDruckKontodatenFiliale(bool value) { FDruckKontodatenFiliale = value; }

    // --- installation identity (set once at start, never stored here) ---------
    TDateTime InstallationsDatum() const { return FInstallationsDatum; }
    void SetInstallationsDatum(TDateTime value) { FInstallationsDatum = value; }
    /// The first year of the year lists (journal, month statistics): the installation's
    /// start year; the current year when the identity holds no start date or a later one.
    int ErstesJahr() const;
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
    /// The organisation's state of its master password (TInstallation::OrganisationStand).
    int OrganisationStand() const { return FOrganisationStand; }
    void SetOrganisationStand(int value) { FOrganisationStand = value; }
    /// The installation is a branch that took its organisation over (TInstallation::Filiale).
    bool Filiale() const { return FFiliale; }
    void SetFiliale(bool value) { FFiliale = value; }
    /// The earlier states of the master password it knows (TInstallation::OrganisationVerlauf).
    const QString &OrganisationVerlauf() const { return FOrganisationVerlauf; }
    void SetOrganisationVerlauf(const QString &value) { FOrganisationVerlauf = value; }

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

private:
    /// A new section owned by this object, appended to the fixed order.
    template <class T> T *AddSection()
    {
        T *section = new T(this);
        FSections.push_back(section);
        return section;
    }

    std::vector<TCustomSettings *> FSections;
    QString FFileName;

    TBuchhaltungSettings *FBuchhaltung;
    TPlanungSettings *FPlanung;
    TAusbildungSettings *FAusbildung;
    TOptionsFragenSettings *FFragen;
    TOptionsFarbenSettings *FFarben;
    TOptionsWarnungenSettings *FWarnungen;
    TOptionsWebUpdateSettings *FWebUpdate;
    TDruckkopienSettings *FDruckkopien;
    TWarnfristenSettings *FWarnfristen;
    TFuehrerscheinklasseSettings *FFuehrerscheinklasse;
    TTagesnachweisSettings *FTagesnachweis;
    TStatistikSettings *FStatistik;
    TDBBackupSettings *FDatenBackup;
    TBerichteSettings *FBerichte;
    TTheoriethemenSettings *FTheoriethemen;
    TDatenbankSettings *FDatenbank;

    int FLFDRechnungsnummer = 0;
    bool FDruckKontodatenFiliale = false;

    TDateTime FInstallationsDatum = 0;
    QString FHauptOID;
    QString FFahrschuleOID;
    QString FFahrschuleName;
    QString FFahrschuleCaption;
    QString FMasterPasswort;
    int FOrganisationStand = 0;
    bool FFiliale = false;
    QString FOrganisationVerlauf;

    TConfirmation FConfirmation;
};

/// "Der Wert "key" im Abschnitt "Buchhaltung" der Einstellungen ist ungültig: reason".
QString InvalidBuchhaltungSettingText(const QString &key, const QString &reason);
/// How every VAT rate of the accounting settings is read and written: rate when it lies from 0
/// to 100 %; else raises EConvertError with InvalidBuchhaltungSettingText and the bound. Loading
/// the file keeps what it holds: the rate is refused where it is used or stored.
double CheckedMwStSatzSetting(const QString &key, double rate);

/// The settings singleton; the first call creates it and loads the settings file.
TOptions &GetOptions();
/// The file that GetOptions loads; set once at start, before the first GetOptions.
void setOptionsFileName(const QString &fileName);
/// Frees the singleton without saving (unit shutdown; tests start afresh with it).
void freeOptions();
/// Whether the settings object exists (GetOptions made and loaded it).
bool OptionsLoaded();
/// A key of the settings file that the catalogue does not list (an installation's own
/// addresses), trimmed; empty when the file or the key is missing.
QString ReadUnlistedSetting(const QString &section, const QString &key);
/// The values of the section "Datenbank"; the database paths ask it through
/// SetDatabaseSettingsProvider.
TDatabaseSettings DatabaseSettingsFromOptions();
