#pragma once
// The database module: the connection of the persistence layer, the schema check and
// the program-wide cached lists of master data and lookups.
//
// The business-object units plug their cached lists in: each registers its list class
// with RegisterCachedList from its visitor-registration function, and defines the
// typed finders and caption getters of its classes declared below in its own .cpp.
#include "Core/u_StaticLookups.h"
#include "Models/u_CustomObjects.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/tiDataSet.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TAusbildung;
class TAusbildungsart;
class TFahrschueler;
class TFahrpruefer;
class TFahrlehrer;
class TFahrschule;
class TFahrzeug;
class TTheoriethema;
class TMandant;
class TBuchkonto;
class TKonto;
struct TPreisWert;

/// Which group of the module a cached list belongs to: master data and accounting are
/// cleared around a data import, dynamic lookups are loaded and closed on their own.
enum class TCachedListGroup { Stammdaten, DynamicLookup };

/// The lookup datasets of the module, in the order they are bound: master data first
/// (up to lkpPreisliste), then the static lookups, then the dynamic ones.
enum TLookupDataSet {
    lkpAusbildungsart,
    lkpAusbildung,
    lkpFahrschueler,
    lkpFahrlehrer,
    lkpFahrzeug,
    lkpFahrschule,
    lkpFahrpruefer,
    lkpTheoriethema,
    lkpZusatzkosten,
    lkpMandant,
    lkpBuchkonto,
    lkpKonto,
    lkpPreisliste,
    lkpFahrzeugtyp,
    lkpFamilienstand,
    lkpPraxisFahrtart,
    lkpPruefart,
    lkpPruefergebnis,
    lkpZahlweise,
    lkpKontotyp,
    lkpPostleitzahl,
    lkpStaatsangehoerigkeit,
    lkpBeruf,
    LookupDataSetCount
};

// tblLkp<Name>() is the lookup dataset, dsLkp<Name>() its data source (no automatic edit).
#define LZ_LOOKUP_DATASET(Name)                                                                              \
    TtiDataSet &tblLkp##Name() const                                                                         \
    {                                                                                                        \
        return LookupDataSet(lkp##Name);                                                                     \
    }                                                                                                        \
    TtiDataSource &dsLkp##Name() const                                                                       \
    {                                                                                                        \
        return LookupDataSource(lkp##Name);                                                                  \
    }

class TdmDataBase : public QObject
{
    Q_OBJECT
public:
    explicit TdmDataBase(QObject *owner = nullptr);
    ~TdmDataBase() override;

    /// The module of the running program (the most recently created one).
    static TdmDataBase *Instance();

    using TListFactory = std::function<TCustomDBObjectList *(QObject *owner)>;
    /// Lists are created in registration order when a module is created.
    static void RegisterCachedList(const QMetaObject *listClass, TListFactory factory,
        TCachedListGroup group = TCachedListGroup::Stammdaten);
    template <class L> static void RegisterCachedList(TCachedListGroup group = TCachedListGroup::Stammdaten)
    {
        RegisterCachedList(
            &L::staticMetaObject, [](QObject *owner) { return new L(owner); }, group);
    }

    /// The cached list of that class; nil when no unit registered it.
    TCustomDBObjectList *CachedList(const QMetaObject *listClass) const;
    template <class L> L *Cached() const { return static_cast<L *>(CachedList(&L::staticMetaObject)); }
    /// The item of the cached list with that OID; nil for a null OID or none. A list that was
    /// read and misses the OID is brought up to date first when its table's counter moved,
    /// and a learner or training still missing (stored elsewhere, or a former one outside
    /// what the list reads) is read by its OID and kept beside the list, where the next finds
    /// find it; a refresh of the list that brings its row makes that object the list's item.
    /// An OID that misses is looked for once until the next RefreshCachedLists; a list that
    /// nothing has read yet is read first. A read that fails raises its error: a row that
    /// could not be read is not "not found" (and is looked for again the next time).
    TPerObjAbs *FindCached(const QMetaObject *listClass, const QString &oid) const;
    /// As FindCached, but an OID looked for in vain before is looked for in the database again.
    TPerObjAbs *FindCachedAgain(const QMetaObject *listClass, const QString &oid);
    /// The caption of that item; empty when it is not found or could not be read (a text only
    /// shown, also while painting).
    QString CachedCaption(const QMetaObject *listClass, const QString &oid) const;
    /// The same by the list's class name, for units that do not depend on the list's class.
    TCustomDBObjectList *CachedList(const QString &listClassName) const;
    TPerObjAbs *FindCached(const QString &listClassName, const QString &oid) const;
    QString CachedCaption(const QString &listClassName, const QString &oid) const;

    // Static lookups, filled with their fixed entries at creation.
    TLkpFahrzeugtypList &LkpFahrzeugtyp() const { return *FLkpFahrzeugtyp; }
    TLkpFamilienstandList &LkpFamilienstand() const { return *FLkpFamilienstand; }
    TLkpPraxisFahrtartList &LkpPraxisFahrtart() const { return *FLkpPraxisFahrtart; }
    TLkpPruefartList &LkpPruefart() const { return *FLkpPruefart; }
    TLkpPruefergebnisList &LkpPruefergebnis() const { return *FLkpPruefergebnis; }
    TLkpZahlweiseList &LkpZahlweise() const { return *FLkpZahlweise; }
    TLkpKontotypList &LkpKontotyp() const { return *FLkpKontotyp; }

    TtiDataSet &LookupDataSet(TLookupDataSet which) const { return *FDataSets[which].DataSet; }
    TtiDataSource &LookupDataSource(TLookupDataSet which) const { return *FDataSets[which].Source; }
    LZ_LOOKUP_DATASET(Ausbildungsart)
    LZ_LOOKUP_DATASET(Ausbildung)
    LZ_LOOKUP_DATASET(Fahrschueler)
    LZ_LOOKUP_DATASET(Fahrlehrer)
    LZ_LOOKUP_DATASET(Fahrzeug)
    LZ_LOOKUP_DATASET(Fahrschule)
    LZ_LOOKUP_DATASET(Fahrpruefer)
    LZ_LOOKUP_DATASET(Theoriethema)
    LZ_LOOKUP_DATASET(Zusatzkosten)
    LZ_LOOKUP_DATASET(Mandant)
    LZ_LOOKUP_DATASET(Buchkonto)
    LZ_LOOKUP_DATASET(Konto)
    LZ_LOOKUP_DATASET(Preisliste)
    LZ_LOOKUP_DATASET(Fahrzeugtyp)
    LZ_LOOKUP_DATASET(Familienstand)
    LZ_LOOKUP_DATASET(PraxisFahrtart)
    LZ_LOOKUP_DATASET(Pruefart)
    LZ_LOOKUP_DATASET(Pruefergebnis)
    LZ_LOOKUP_DATASET(Zahlweise)
    LZ_LOOKUP_DATASET(Kontotyp)
    LZ_LOOKUP_DATASET(Postleitzahl)
    LZ_LOOKUP_DATASET(Staatsangehoerigkeit)
    LZ_LOOKUP_DATASET(Beruf)

    /// Before a screen uses the cached lists (a dialog, list, module or plan opens, a lookup
    /// drops down): one query reads the change counters of the tables of the lists that were
    /// read, and each list whose counter moved since its read is read again and merged in
    /// place (TCustomDBObjectList::Refresh), so that what other workstations stored shows.
    /// A cached object takes a newer row whole or not at all, as Refresh states: with its row's
    /// version it holds everything of the row and of the parts read apart from it (read again
    /// at once), and one with unsaved changes keeps its version, so that its save is refused;
    /// the objects kept beside the lists are held to the same.
    /// Afterwards, queued, the open lookup datasets of the changed lists are refreshed and the
    /// subjects of changed learners, trainings, instructors and accounts notified. After the
    /// connection was made again every list is read again. A database that cannot be asked
    /// leaves the lists as they are, and the person at the screen is told (once, until a
    /// refresh succeeds again).
    void RefreshCachedLists();
    /// Reads obj again when it is an item of a cached list: its row when its class reads
    /// single rows, else its whole list; unsaved changes of obj are dropped. True when obj holds
    /// the stored values now; false when its row is gone (it has left its list) or obj is no
    /// cached item. A failed read raises.
    bool ReloadCached(TPerObjAbs *obj);
    /// Whether obj is an item of one of the cached lists, or kept beside one by a finder.
    bool IsCached(const TPerObjAbs *obj) const;
    /// Makes the object with oid an item of the cached list of listClass, so that the screens
    /// listing it show it: the item it is, the object a finder keeps beside the list, or its
    /// row read now; nil when the row is gone or the list's items read no single rows.
    TPerObjAbs *AddToCachedList(const QMetaObject *listClass, const QString &oid);

    /// Inside its scope the cached lists count as just brought up to date by the caller: the
    /// next RefreshCachedLists, such as that of the dialog the caller opens, does not ask again.
    class TCheckedScope
    {
    public:
        explicit TCheckedScope(TdmDataBase *module);
        ~TCheckedScope();
        TCheckedScope(const TCheckedScope &) = delete;
        TCheckedScope &operator=(const TCheckedScope &) = delete;

    private:
        QPointer<TdmDataBase> FModule;
    };

    /// Connects layer "IBX" to the configured database; raises on failure and keeps the
    /// reason for the version check.
    void Connect();
    void Disconnect();
    /// The schema version in DBEXTRA; 0 when it cannot be read.
    int GetDBVersion() const;
    /// False when the database is not of the version this program works with.
    bool DBVersionOk() const;
    /// The version of the standard report 17300; 0 when it cannot be read or is missing.
    int GetStandardBerichtVersion() const;

    // The steps of the main window's first show, in this order.
    /// True when the database is reachable and of the schema version of this program.
    /// Otherwise an error message (one for a database that cannot be reached, one for a
    /// wrong or unreadable version) and then the termination handler, which by default
    /// ends the process at once without shutting anything down. version: the version read
    /// already on this connection; without it the check reads it.
    bool CheckDBVersion(std::optional<int> version = std::nullopt);
    /// Gives the thirteen master-data datasets their class, list and fields; they stay closed.
    void BindStammdatenDatasets();
    /// Binds and opens the seven static lookup datasets.
    void OpenStaticLookups();
    /// Reads the postcodes, nationalities and occupations and opens their datasets.
    /// A failed read raises (EDatabaseError) and leaves that list empty.
    void LoadDynamicLookups();
    /// Reads the price lists and extra costs and fills the VAT rates and booking circles
    /// from the accounting settings. A failed read raises; a settings value that cannot be
    /// read raises EConvertError naming the key and leaves its list empty.
    void LoadBuchhaltungLists();

    /// What CheckDBVersion calls after its message; tests replace it. Empty: the default.
    static void SetTerminationHandler(std::function<void()> handler);

    /// Clears the field definitions and adds OIDAsString (text, 16) and Caption (text).
    static void AddLookupFieldDefs(TtiDataSet &dataSet);
    /// Takes the records again when the dataset exists and is open.
    static void RefreshDataSetIfActive(TtiDataSet *dataSet);

    /// Runs a group over visited; nothing for nil. A failed run raises.
    void ExecuteVisitor(const QString &groupName, TPerObjAbs *visited);
    /// As ExecuteVisitor, also nothing for an empty group name.
    void ExecuteVisitorIfNamed(const QString &groupName, TPerObjAbs *visited);

    /// Before a data import: closes the master-data datasets and clears every cached
    /// master list (empty and posEmpty, read again on next use).
    void CloseStammdaten();
    /// Closes the dynamic lookup datasets and clears their lists.
    void CloseDynamicLookups();

    void GetPraxisFahrtartName(const QString &key, QString &name) const;
    void GetPraxisFahrtartShortName(const QString &key, QString &shortName) const;

    // Finders by OID: nullptr when the object is not cached.
    TAusbildung *FindAusbildung(const QString &oid) const;
    TAusbildungsart *FindAusbildungsart(const QString &oid) const;
    TFahrschueler *FindFahrschueler(const QString &oid) const;
    TFahrpruefer *FindFahrpruefer(const QString &oid) const;
    TFahrlehrer *FindFahrlehrer(const QString &oid) const;
    TFahrschule *FindFahrschule(const QString &oid) const;
    TFahrzeug *FindFahrzeug(const QString &oid) const;
    TTheoriethema *FindTheoriethema(const QString &oid) const;
    TMandant *FindMandant(const QString &oid) const;
    TBuchkonto *FindBuchkonto(const QString &oid) const;
    TKonto *FindKonto(const QString &oid) const;

    // Prices from the cached price list with that OID; false or 0 when it is not cached
    // (or has no such price).
    bool GetGrundbetragPreis(
        const QString &preislisteOID, int klassen, bool wiederholung, TPreisWert &preis) const;
    Currency GetGrundbetrag(const QString &preislisteOID, int klassen, bool wiederholung) const;
    bool GetFahrstundePreis(
        const QString &preislisteOID, int klasse, const QString &fahrtart, TPreisWert &preis) const;
    Currency GetFahrstundeBetrag(const QString &preislisteOID, int klasse, const QString &fahrtart) const;
    bool GetPruefungPreis(
        const QString &preislisteOID, int klasse, const QString &pruefart, TPreisWert &preis) const;
    Currency GetPruefungBetrag(const QString &preislisteOID, int klasse, const QString &pruefart) const;

    // Texts by OID: out text empty first, filled when the object is cached; a read that
    // fails leaves it empty (texts only shown, also while painting).
    void GetAusbildungCaption(const QString &oid, QString &caption) const;
    void GetAusbildungsartCaption(const QString &oid, QString &caption) const;
    void GetFahrprueferCaption(const QString &oid, QString &caption) const;
    void GetFahrlehrerCaption(const QString &oid, QString &caption) const;
    void GetFahrschuleCaption(const QString &oid, QString &caption) const;
    void GetFahrzeugCaption(const QString &oid, QString &caption) const;
    void GetTheoriethemaCaption(const QString &oid, QString &caption) const;
    void GetMandantCaption(const QString &oid, QString &caption) const;
    void GetBuchkontoCaption(const QString &oid, QString &caption) const;
    void GetKontoCaption(const QString &oid, QString &caption) const;
    /// "Nachname, Vorname".
    void GetFahrlehrerName(const QString &oid, QString &name) const;
    void GetFahrschuleNameMitAnschrift(const QString &oid, QString &text) const;
    void GetFahrschuleOrt(const QString &oid, QString &ort) const;
    /// −1 when the instructor is not cached.
    int GetFahrlehrerIdxNummer(const QString &oid) const;

    // Filters of list views (data: the row's object) and of datasets (their current
    // object); each sets its result to false first.
    /// A training whose training type is found and has IsVisibleInFahrausbildung.
    static void FilterVisibleAusbildung(const TPerObjAbs *data, bool &include);
    static void FilterRecordVisibleAusbildung(const TtiDataSet &dataSet, bool &accept);
    /// An object of that class whose Aktiv is set.
    static void FilterAktivFahrschueler(const TPerObjAbs *data, bool &include);
    static void FilterAktivFahrlehrer(const TPerObjAbs *data, bool &include);
    static void FilterAktivFahrzeug(const TPerObjAbs *data, bool &include);
    static void FilterAktivFahrschule(const TPerObjAbs *data, bool &include);

private:
    struct Slot
    {
        const QMetaObject *ListClass;
        TCachedListGroup Group;
        TCustomDBObjectList *List;
        TPerObjList *Found; // rows a finder read on a miss, kept beside the list; nil until one
        QSet<QString> Missing; // OIDs looked for in vain since the last check
    };
    struct LookupSlot
    {
        TtiDataSet *DataSet;
        TtiDataSource *Source;
    };
    Slot *slotOf(const QMetaObject *listClass);
    Slot *slotOf(const QString &listClassName);
    TPerObjAbs *findIn(Slot *slot, const QString &oid);
    /// Reads the slot's list again (merged) and queues the notifications.
    void refreshList(Slot &slot);
    /// After a refresh: an object kept beside the list whose row the list now reads takes the
    /// place of the refresh's new item; the others take their stored rows.
    void refreshFound(Slot &slot);
    /// Reads the slot's list when nothing has read it yet.
    void readList(Slot &slot);
    /// Reads the row of oid into a new object kept beside the slot's list; nil when the list's
    /// items have no row read or the row is not there.
    TPerObjAbs *readRow(Slot &slot, const QString &oid);
    void listChanged(const Slot &slot, const QStringList &goneOIDs = {});
    /// Tells the person at the screen that the cached lists could not be brought up to date.
    void refreshFailed(const QString &reason);
    /// Refreshes the open datasets of the changed lists and notifies their subjects.
    void notifyChanged();
    void bindDataSet(TLookupDataSet which, const QString &className, TPerObjList *list);
    void closeDataSets(TLookupDataSet first, TLookupDataSet last);
    std::vector<Slot> FLists;
    QList<const QMetaObject *> FChanged; // lists refreshed since the last notification
    QStringList FGoneAusbildungen; // trainings that left the list since then
    bool FRefreshing = false;
    bool FCheckedByCaller = false;
    bool FRefreshFailed = false; // said so, and no refresh succeeded since
    quint64 FReconnectsSeen = 0; // TtiPerMgr::Reconnects at the last refresh
    LookupSlot FDataSets[LookupDataSetCount];
    QString FConnectError;
    TLkpFahrzeugtypList *FLkpFahrzeugtyp;
    TLkpFamilienstandList *FLkpFamilienstand;
    TLkpPraxisFahrtartList *FLkpPraxisFahrtart;
    TLkpPruefartList *FLkpPruefart;
    TLkpPruefergebnisList *FLkpPruefergebnis;
    TLkpZahlweiseList *FLkpZahlweise;
    TLkpKontotypList *FLkpKontotyp;
};

/// For getters that screens and reports read while they paint: the object find gives, nil when
/// its read failed (the finder logged why), which they show as not found.
template <class F> auto FoundOrNil(F &&find) -> decltype(find())
{
    try {
        return find();
    } catch (const Exception &) {
        return nullptr;
    }
}

#undef LZ_LOOKUP_DATASET

inline constexpr auto WrongDBVersionMessage
    = "Die Datenbank ist mit dieser Version des Programms nicht lauffähig.\n"
      "Wenden Sie sich bitte an den Administrator.\n\nDas Programm wird beendet...";
/// What the version check says of a database of another version than SchemaVersion: the message
/// above, for an earlier or a later version with what brings the two together (lenzora-setup or
/// an update of the program).
QString WrongDBVersionText(int version);
/// %1: the database, %2: why the connection failed.
inline constexpr auto DBUnreachableMessage
    = "Die Datenbank \"%1\" ist nicht erreichbar:\n%2\n\n"
      "Wenden Sie sich bitte an den Administrator.\n\nDas Programm wird beendet...";
