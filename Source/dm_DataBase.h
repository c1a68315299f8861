#pragma once
// The database module: the connection of the persistence layer, the schema check and
// the program-wide cached lists of master data and lookups.
//
// The business-object units plug their cached lists in: each registers its list class
// with RegisterCachedList from its visitor-registration function, and defines the
// typed finders and caption getters of its classes declared below in its own .cpp.
#include "Models/u_CustomObjects.h"
#include "u_StaticLookups.h"

#include <QObject>
#include <functional>
#include <memory>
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
        RegisterCachedList(&L::staticMetaObject, [](QObject *owner) { return new L(owner); }, group);
    }

    /// The cached list of that class; nil when no unit registered it.
    TCustomDBObjectList *CachedList(const QMetaObject *listClass) const;
    template <class L> L *Cached() const { return static_cast<L *>(CachedList(&L::staticMetaObject)); }
    /// The item of the cached list with that OID, as the list stands (it is not read);
    /// nil for a null OID or none.
    TPerObjAbs *FindCached(const QMetaObject *listClass, const QString &oid) const;
    /// The caption of that item; empty when it is not found.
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

    /// Connects layer "IBX" to the configured database; raises on failure.
    void Connect();
    void Disconnect();
    /// The schema version in DBEXTRA; 0 when it cannot be read.
    int GetDBVersion() const;
    /// False when the database is not of the version this program works with.
    bool DBVersionOk() const;
    /// The version of the standard report 17300; 0 when it cannot be read or is missing.
    int GetStandardBerichtVersion() const;

    /// Runs a group over visited; nothing for nil. A failed run raises.
    void ExecuteVisitor(const QString &groupName, TPerObjAbs *visited);
    /// As ExecuteVisitor, also nothing for an empty group name.
    void ExecuteVisitorIfNamed(const QString &groupName, TPerObjAbs *visited);

    /// Before a data import: clears every cached master list (empty and posEmpty,
    /// read again on next use).
    void CloseStammdaten();
    /// Clears the dynamic lookup lists.
    void CloseDynamicLookups();

    void GetPraxisFahrtartName(const QString &key, QString &name) const;
    void GetPraxisFahrtartShortName(const QString &key, QString &shortName) const;

    // Finders and captions by OID; each is defined in the unit of its business class.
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
    // (or has no such price). Defined in the price-list unit.
    bool GetGrundbetragPreis(const QString &preislisteOID, int klassen, bool wiederholung, TPreisWert &preis) const;
    Currency GetGrundbetrag(const QString &preislisteOID, int klassen, bool wiederholung) const;
    bool GetFahrstundePreis(const QString &preislisteOID, int klasse, const QString &fahrtart, TPreisWert &preis) const;
    Currency GetFahrstundeBetrag(const QString &preislisteOID, int klasse, const QString &fahrtart) const;
    bool GetPruefungPreis(const QString &preislisteOID, int klasse, const QString &pruefart, TPreisWert &preis) const;
    Currency GetPruefungBetrag(const QString &preislisteOID, int klasse, const QString &pruefart) const;

private:
    struct Slot
    {
        const QMetaObject *ListClass;
        TCachedListGroup Group;
        TCustomDBObjectList *List;
    };
    std::vector<Slot> FLists;
    TLkpFahrzeugtypList *FLkpFahrzeugtyp;
    TLkpFamilienstandList *FLkpFamilienstand;
    TLkpPraxisFahrtartList *FLkpPraxisFahrtart;
    TLkpPruefartList *FLkpPruefart;
    TLkpPruefergebnisList *FLkpPruefergebnis;
    TLkpZahlweiseList *FLkpZahlweise;
    TLkpKontotypList *FLkpKontotyp;
};

inline constexpr auto WrongDBVersionMessage =
    "Die Datenbank ist mit dieser Version des Programms nicht lauffähig.\n"
    "Wenden Sie sich bitte an den Administrator.\n\nDas Programm wird beendet...";
