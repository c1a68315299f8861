#pragma once
// Data exchange between branches: the exchange file (a ZIP archive of component streams),
// the export of chosen business classes into it and the merge of such a file into the
// local database, object by object by OID.
//
// Entries: "Header" (always, written first), "Info" (standard-report packages only),
// "Absender" (the sending branch's record, so that a branch that has no row of it yet stores it
// and can address its answer; not counted as stored data) and "DF<type code>" per exported
// class.
//
// An exchange file is the archive sealed under its organisation's key: "LZA2", the
// organisation's mark (16 bytes), its id (8 bytes) and the state of its master password (4 bytes,
// big-endian), a random nonce (12 bytes), the archive encrypted with AES-256-GCM under the
// organisation's file key, and its tag (16 bytes), which covers the head as well. The mark tells a
// file of another organisation from a changed one, the id and the state a file sealed under an
// earlier or a later master password of the same organisation; a file of the same state under
// another mark is the organisation's under a master password that a restore abandoned, earlier
// when the installation knows its mark (TOrganisationVerlauf). The head is not authenticated: it
// decides only which message a refused file gets. No record can be read, and no file made,
// without the keys (TOrganisationKeys). Files of earlier builds ("LZA1": the magic and the mark
// only) are still read, and named as earlier ones by a mark the installation knows. A later format
// ("LZA3" and up) keeps this head and its seal: a file is named as one of a later build only when
// the seal holds under the organisation's key, since one flipped bit turns "LZA2" into "LZA3";
// one whose seal does not hold is damaged.
//
// A file from outside is judged before any of its entries is inflated: by its seal and mark, or,
// unsealed, by being byte for byte the program's own standard-report package (".rep", which ships
// beside the program for every school and stays a plain archive). Of that package only the reports
// are read, renewing standard definitions only and activating a new one only for a report id
// without an active definition (also a sealed file whose "Info" says kind 1). Any other plain
// archive is refused: a report package from elsewhere, or an exchange file of an earlier build.
// Standard reports that a sealed file would change are listed and asked for first; taken, they
// hold the definition the file carries, as a package's do, and a new one becomes active only for
// a report id without an active definition.
//
// The installation's own branch (the one it sends as) is never replaced by another
// installation's copy of it: its record in a file is passed over.
#include "Models/u_CustomObjects.h"
#include "Models/u_OrganisationKeys.h"
#include "Platform/Rtl/DateTime.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

/// The class name without all its leading upper-case "T"s, then "_ReadFullReplication";
/// empty for no class.
QString FullReplicationVisitorName(const QMetaObject *objectClass);

/// The select of a whole table restricted to count OIDs ("where OID in" with the parameters
/// OID1, OID2, ...); empty when the select is not a plain one of a table.
QString RestrictedToOIDs(const QString &tableSelect, int count);
/// How many OIDs one restricted select takes, well within the limit of an IN list.
inline constexpr int OIDsPerSelect = 500;
/// The select of one OID of the table of a plain select of a whole table, to learn whether
/// the table has rows; empty when the select is not such a one.
QString AnyRowOfTable(const QString &tableSelect);

/// Visited by the full-replication groups; they accept it only while a writer is assigned
/// and write one exchange record per table row through it.
class TFullReplicationHelper : public TPerObjAbs
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFullReplicationHelper(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    TComponentWriter *Writer() const { return FWriter; }
    void SetWriter(TComponentWriter *writer) { FWriter = writer; }
    /// With OIDs set, only the rows of those OIDs are needed (the import's local twins); the
    /// visitors may still write others.
    const QStringList &OIDs() const { return FOIDs; }
    bool HasOIDs() const { return FHasOIDs; }
    void SetOIDs(const QStringList &oids)
    {
        FOIDs = oids;
        FHasOIDs = true;
    }
    /// Runs after each record written (the export passes full parts on to its archive).
    std::function<void()> AfterRecord;

private:
    TComponentWriter *FWriter = nullptr;
    QStringList FOIDs;
    bool FHasOIDs = false;
};

/// The recipient that every installation accepts (standard-report packages carry it).
inline constexpr auto BroadcastRecipientOID = "B0ADCA5700000000";

inline constexpr auto MsgHeaderDamaged = u"Der Datei-Header ist beschädigt!";
inline constexpr auto MsgFileDamaged
    = u"Die Datei ist beschädigt oder unvollständig und wurde nicht eingelesen.";
/// %1: the file's name.
inline constexpr auto MsgFileEmpty = u"Die Datei \"%1\" ist leer und wurde nicht eingelesen.";
inline constexpr auto MsgVersionIncompatible = u"Die Datei-Version ist nicht kompatibel!";
/// A file whose seal holds and carries the mark of a later format than this build reads.
inline constexpr auto MsgNewerFormat
    = u"Die Datei stammt von einer neueren Version von Lenzora und wird nicht importiert. Bitte "
      u"aktualisieren Sie Lenzora.";
inline constexpr auto MsgExpired = u"Das Haltbarkeitsdatum der Datei ist abgelaufen!\r\n"
                                   u"Überalterte Daten können nicht importiert werden.";
inline constexpr auto MsgNoRecipient = u"Sie besitzen keine ausreichende Empfangsberechtigung!";
inline constexpr auto MsgEarlierBuild
    = u"Die Datei wurde von einer früheren Programmversion unverschlüsselt exportiert und wird nicht "
      u"importiert.\r\nBitte exportieren Sie die Daten in der anderen Filiale mit der aktuellen "
      u"Programmversion neu.";
inline constexpr auto MsgOtherOrganisation
    = u"Die Datei stammt von einer anderen Fahrschule und wird nicht importiert.\r\n"
      u"Daten tauschen nur die Filialen einer Fahrschule aus; eine neue Filiale übernimmt die "
      u"Organisation ihrer Zentrale mit \"lenzora-setup --organisation\".";
inline constexpr auto MsgForeignPackage
    = u"Das Berichtspaket stammt nicht aus dieser Programminstallation und ist nicht mit dem Schlüssel "
      u"Ihrer Organisation verschlüsselt; es wird nicht importiert.\r\nStandard-Berichte kommen nur mit "
      u"dem Programm selbst oder von der Zentrale Ihrer Fahrschule (\"Daten exportieren\", \"Berichte\").";
/// A file of the organisation sealed under a later master password than this branch's.
inline constexpr auto MsgMasterPasswortNeuer
    = u"Das Master-Passwort der Organisation wurde geändert: Die Datei ist schon mit dem neuen "
      u"verschlüsselt, diese Installation kennt nur ein früheres. Die Datei wird nicht importiert.\r\n"
      u"Bitte übernehmen Sie die neue Organisationsdatei der Zentrale (\"lenzora-setup --organisation "
      u"DATEI\") und importieren Sie die Datei danach noch einmal.";
/// The same at the head office: it holds an earlier master password than its branch, as after a
/// restore of a backup from before a change; never sent to take an organisation file itself.
inline constexpr auto MsgMasterPasswortNeuerAnZentrale
    = u"Das Master-Passwort der Organisation wurde geändert: Die Datei ist mit einem neueren "
      u"verschlüsselt als dem, das diese Zentrale jetzt hat; sie hat ein früheres, etwa weil ein Backup "
      u"von vor einer Änderung wiederhergestellt wurde. Die Datei wird nicht importiert.\r\n"
      u"Bitte ändern Sie das Master-Passwort hier noch einmal (\"Master-Passwort ändern...\" oder "
      u"\"lenzora-setup --master-passwort\") und geben Sie jeder Filiale die neue Organisationsdatei "
      u"(\"lenzora-setup --organisation-speichern DATEI\"); die Filiale, von der die Datei stammt, "
      u"exportiert die Daten danach neu.";
/// A file of the organisation sealed under an earlier master password than this head office's;
/// the earlier keys are not kept.
inline constexpr auto MsgMasterPasswortFrueher
    = u"Das Master-Passwort der Organisation wurde geändert: Die Datei wurde noch mit einem früheren "
      u"verschlüsselt und wird nicht importiert; Dateien von vor der Änderung liest keine Installation "
      u"mehr.\r\nDie Filiale, von der sie stammt, übernimmt die neue Organisationsdatei der Zentrale "
      u"(\"lenzora-setup --organisation DATEI\") und exportiert die Daten danach neu.";
/// The same at a branch: the file may come from another branch or from the head office.
inline constexpr auto MsgMasterPasswortFrueherAnFiliale
    = u"Das Master-Passwort der Organisation wurde geändert: Die Datei wurde mit einem früheren "
      u"verschlüsselt als dem dieser Filiale und wird nicht importiert; Dateien von vor einer Änderung "
      u"liest keine Installation mehr.\r\nStammt sie von einer anderen Filiale, übernimmt diese die "
      u"aktuelle Organisationsdatei der Zentrale (\"lenzora-setup --organisation DATEI\") und exportiert "
      u"die Daten danach neu. Stammt sie von der Zentrale, hat diese ein früheres Master-Passwort als "
      u"diese Filiale, etwa weil ein Backup wiederhergestellt wurde: Sie ändert es noch einmal und gibt "
      u"jeder Filiale ihre neue Organisationsdatei.";
/// A file of the organisation's main OID sealed under another master password of the same count
/// as this head office's: its branch took an organisation file that no longer holds, or the file
/// is not the organisation's at all (the main OID alone proves nothing).
inline constexpr auto MsgMasterPasswortAnderesAnZentrale
    = u"Die Datei ist mit einem anderen Master-Passwort der Organisation verschlüsselt als dem dieser "
      u"Zentrale, obwohl beide denselben Stand haben. Entweder hat die Filiale, von der sie stammt, eine "
      u"Organisationsdatei übernommen, die nicht mehr gilt, oder die Datei stammt nicht aus dieser "
      u"Organisation. Die Datei wird nicht importiert.\r\n"
      u"Die Filiale übernimmt die aktuelle Organisationsdatei dieser Zentrale (hier \"lenzora-setup "
      u"--organisation-speichern DATEI\", dort \"lenzora-setup --organisation DATEI "
      u"--aeltere-organisation\", da sie denselben Stand hat) und exportiert die Daten danach neu.";
/// The same at a branch.
inline constexpr auto MsgMasterPasswortAnderesAnFiliale
    = u"Die Datei ist mit einem anderen Master-Passwort der Organisation verschlüsselt als dem dieser "
      u"Filiale, obwohl beide denselben Stand haben. Entweder hat eine der beiden Installationen eine "
      u"Organisationsdatei übernommen, die nicht mehr gilt, oder die Datei stammt nicht aus dieser "
      u"Organisation. Die Datei wird nicht importiert.\r\n"
      u"Bitte lassen Sie sich von der Zentrale ihre aktuelle Organisationsdatei geben: Jede Filiale, die "
      u"sie noch nicht hat, übernimmt sie (\"lenzora-setup --organisation DATEI --aeltere-organisation\", "
      u"da sie denselben Stand hat), und die Filiale, von der die Datei stammt, exportiert die Daten "
      u"danach neu.";
/// A file of an earlier build ("LZA1", the mark alone) under a mark that is neither this
/// installation's nor one of the earlier ones it knows: another school's, or the organisation's
/// under a master password from before the installation counted its changes.
inline constexpr auto MsgOtherOrganisationOderFrueher
    = u"Die Datei wurde von einer früheren Programmversion exportiert und ist nicht mit dem "
      u"Master-Passwort dieser Installation verschlüsselt: Sie stammt von einer anderen Fahrschule oder "
      u"wurde vor einer Änderung des Master-Passworts exportiert. Sie wird nicht importiert.\r\n"
      u"Daten tauschen nur die Filialen einer Fahrschule unter ihrem aktuellen Master-Passwort aus; stammt "
      u"die Datei von einer Filiale dieser Fahrschule, exportiert diese die Daten mit der aktuellen "
      u"Programmversion und der aktuellen Organisationsdatei der Zentrale neu.";
inline constexpr auto MsgAltered = u"Die Datei wurde nach dem Export verändert oder ist beschädigt.\r\n"
                                   u"Sie wird nicht importiert.";

// --- item types and views ------------------------------------------------------------

/// One exchangeable business class; it takes part while its counter is above 0.
class TExportItem
{
public:
    TExportItem(int typeCode, const char *className, const char *table = "", const char16_t *caption = u"")
        : FTypeCode(typeCode)
        , FClassName(className)
        , FTable(table)
        , FCaption(caption)
    {
    }
    int TypeCode() const { return FTypeCode; }
    QString ClassName() const { return QString::fromLatin1(FClassName); }
    /// The table of the class's rows.
    QString Table() const { return QString::fromLatin1(FTable); }
    /// The German name of its records, in the plural.
    QString Caption() const { return QString::fromUtf16(FCaption); }
    int SelectCount() const { return FSelectCount; }
    void IncSelectCount() { ++FSelectCount; }
    void DecSelectCount()
    {
        if (FSelectCount > 0)
            --FSelectCount;
    }
    bool IsSelected() const { return FSelectCount > 0; }

private:
    int FTypeCode;
    const char *FClassName;
    const char *FTable;
    const char16_t *FCaption;
    int FSelectCount = 0;
};

class TExportManager;

/// A group of item types that the dialogs offer; the first code is its main code.
class TExportItemView : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name)
public:
    Q_INVOKABLE explicit TExportItemView(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    TExportItemView(TExportManager *manager, const QString &name, std::initializer_list<int> codes);
    QString Name() const { return FName; }
    void AddTypeCode(int code) { FCodes.push_back(code); }
    const std::vector<int> &TypeCodes() const { return FCodes; }
    int MainTypeCode() const;
    bool Selected() const { return FSelected; }
    /// Raises or lowers the counters of its items; nothing when unchanged.
    void SetSelected(bool value);

private:
    TExportManager *FManager = nullptr;
    QString FName;
    std::vector<int> FCodes;
    bool FSelected = false;
};

using TExportItemViewList = std::vector<std::unique_ptr<TExportItemView>>;

// --- file header and info --------------------------------------------------------------

class TExportFileHeader
{
public:
    int FormatVersion = 0;
    TDateTime Created = Today();
    TDateTime Expiry = 0;
    QStringList Recipients;
    int Reserved = 0;

    QByteArray Save() const;
    /// Raises EReadError for a stream that cannot be parsed.
    void Load(const QByteArray &data);
};

class TExportFileInfo
{
public:
    enum TKind { ekDataExchange = 0, ekStandardBerichte = 1 };
    int Kind = ekDataExchange;
    /// INI text: "[Section]" and "key=value" lines joined by CR LF.
    QString Content;

    QByteArray Save() const;
    void Load(const QByteArray &data);
    /// The integer key of a section, fallback when missing or not a number.
    int ReadInteger(const QString &section, const QString &key, int fallback) const;
    /// The version of a standard-report package: key "Version" of "Allgemein", 0 when missing.
    int StandardBerichteVersion() const
    {
        return ReadInteger(QStringLiteral("Allgemein"), QStringLiteral("Version"), 0);
    }
};

/// Comma text: items holding a blank, comma or double quote are quoted, inner quotes doubled.
QString ToCommaText(const QStringList &items);
using TExchangeEntries = std::vector<std::pair<QString, QByteArray>>;
/// A plain archive of the entries in their order.
QByteArray BuildExchangeArchive(const TExchangeEntries &entries);
/// The exchange file of an archive, sealed under the organisation's keys; empty when encryption
/// fails.
QByteArray SealExchangeArchive(const QByteArray &archive, const TOrganisationKeys &keys);
/// True when data begins as a sealed exchange file.
bool IsSealedExchangeFile(const QByteArray &data);
QStringList FromCommaText(const QString &text);

// --- the manager -------------------------------------------------------------------------

/// The object that the conflict handler shows: the imported and the local version.
using TOnConflict = std::function<void(TCustomDBObject *imported, TCustomDBObject *local, bool &take)>;
using TOnProgress = std::function<void(int number)>;
using TOnBeforeExport = std::function<void(TExportFileHeader &header, bool &allow)>;

class TExportManager
{
public:
    enum TImportResult { irNothing = -1, irDone = 0, irVersion = 1, irExpired = 2, irNoRecipient = 3 };

    TExportManager();
    ~TExportManager();

    const std::vector<TExportItem> &Items() const { return FItems; }
    TExportItem *FindItem(int code);
    int SelectedCount() const;
    /// The 24 views of the dialogs, in their order.
    TExportItemViewList CreateItemViews();

    /// The own branch; from the settings unless set. The keys are always the settings'
    /// installation's (TOrganisationKeys::Own).
    QString HomeOID;
    /// The program's own standard-report package, the one plain archive that is imported;
    /// empty: the one beside the program (GetStandardBerichteFileName).
    QString OwnPackageFileName;

    TOnBeforeExport OnBeforeExport;
    TOnProgress OnProgress;
    TOnConflict OnConflict;

    /// Writes the file only when something was exported; false otherwise. Raises
    /// MsgNoMasterPasswort without the organisation's keys, before anything is asked.
    bool ExportToFile(const QString &fileName);
    /// The sealed exchange file; empty when OnBeforeExport refused. Raises as ExportToFile.
    QByteArray ExportToString();
    /// A standard-report package: header for every installation, info of kind 1 with the
    /// version, the given reports' records as entry DF210.
    static QByteArray BuildStandardBerichtePackage(const QByteArray &df210Entry, int version);

    int ImportFromFile(const QString &fileName);
    int ImportFromString(const QByteArray &data);

    /// Objects stored by the last import (created or updated).
    int StoredCount() const { return FStoredCount; }

private:
    /// Fires OnBeforeExport; false when it refused. Sets the format version and today.
    bool PrepareHeader(TExportFileHeader &header);
    /// The sealed file of the header and the selected types; empty when OnBeforeExport refused.
    QByteArray SealedExport();
    /// The archive of the header and the selected types, written class by class.
    void ExportToDevice(QIODevice &device, const TExportFileHeader &header);
    /// The import of the archive; codec, container and record faults of the file become
    /// the German message, their detail goes to the log.
    /// sealed: the archive came sealed under the organisation's key.
    /// ownPackage: the archive is the program's own standard-report package.
    int ImportFromDevice(QIODevice &device, bool sealed, bool ownPackage = false);
    int importArchive(QIODevice &device, bool sealed, bool ownPackage);
    /// True when data is byte for byte the program's own standard-report package.
    bool IsOwnPackage(const QByteArray &data) const;
    /// Refuses a plain archive that is not the program's package, reading only its directory.
    int RefuseUnsealed(const QByteArray &data);
    QString EffectiveHomeOID() const;

    std::vector<TExportItem> FItems;
    int FStoredCount = 0;
};

/// The folder joined with "D" + today as ddmmyy + ".eda"; "_1", "_2", ... before the
/// extension while that name exists.
QString GetExportFileNameInFolder(const QString &folder);
/// GetExportFileNameInFolder of the data folder's "Export" folder.
QString GetDefaultExportFileName();
/// The exchange file of folder (empty: the data folder's "Import") whose name denotes the
/// newest date and running number; empty when there is none.
QString GetLatestImportFileName(const QString &folder = {});
/// The standard-report package beside the program: its version, -1 when missing or not a package.
QString GetStandardBerichteFileName();
int GetStandardBerichteFileVersion(const QString &fileName = GetStandardBerichteFileName());
