/*
 * Turns a report id into datasets the report engine can read. A static table maps each id to its
 * dataset slots, item classes, field lists, binding mode and special value getter. SelectDatasets
 * clears what the last report left, sets up the slots of the new id and binds the given data to
 * the main dataset; ids in Caller mode leave the binding to later BindList or BindObject calls.
 * While the report runs, the getter is asked per field, answers the special ones with readable
 * text and reads the rest as plain properties. RegisterReportDataClasses has to run before
 * SelectDatasets if field lists are to be known without any data.
 */
#include "DataModules/dm_ReportData.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/u_ReportFunctions.h"
#include "Models/u_CustomObjects.h"
#include "Models/u_KlasseVorhandenBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RDOABBescheinigungKompakt.h"
#include "Models/u_RDOABBescheinigungMofa.h"
#include "Models/u_RDOABBescheinigungPraxis.h"
#include "Models/u_RDOABBescheinigungPraxisBus.h"
#include "Models/u_RDOABBescheinigungTheorie.h"
#include "Models/u_RDOAusbildung.h"
#include "Models/u_RDOAusbildungsnachweis.h"
#include "Models/u_RDOAusbildungsvertrag.h"
#include "Models/u_RDOBestaetigung.h"
#include "Models/u_RDOBuchung.h"
#include "Models/u_RDOCustomABBescheinigung.h"
#include "Models/u_RDOFahrschuelerKontakt.h"
#include "Models/u_RDOFahrschuelerPraxis.h"
#include "Models/u_RDOFahrschuelerPruefung.h"
#include "Models/u_RDOLandratsamtsantrag.h"
#include "Models/u_RDOLeitfaden.h"
#include "Models/u_RDOMisc.h"
#include "Models/u_RDOPlanungItem.h"
#include "Models/u_RDOPruefungstermin.h"
#include "Models/u_RDORechnungMwSteuer.h"
#include "Models/u_RDORechnungsposten.h"
#include "Models/u_RDOTagesnachweis.h"
#include "Models/u_RDOTeilnahmebescheinigungEH.h"
#include "Models/u_RDOTeilnahmebescheinigungFSB196.h"
#include "Models/u_RDOTeilnahmebescheinigungFSB197.h"
#include "Models/u_RDOTeilnahmebescheinigungFSB96.h"
#include "Models/u_RDOTeilnahmebescheinigungLSM.h"
#include "Models/u_RDOTheorieunterricht.h"
#include "Platform/Persistence/ClassRegistry.h"

#include <QPointer>

#include <algorithm>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A QPointer goes back to null by itself when the module is destroyed, so Instance() never returns
// a dangling pointer and the destructor has nothing to reset.
QPointer<TdmReportData> &reportDataModule()
{
    static QPointer<TdmReportData> module;
    return module;
}

// --- the special value getters of the business-object reports ---------------------------

enum class TGetter {
    Standard,
    Fahrschueler,
    Fahrlehrer,
    Fahrzeug,
    Fahrpruefer,
    Theoriethema,
    Buchkonto,
    Konto,
    Rechnung,
    Landratsamtsantrag
};

// Case is ignored, so a template that writes "klassen" gets the same special value as one that
// writes "Klassen".
bool isField(const QString &field, const char16_t *name)
{
    return field.compare(QStringView(name), Qt::CaseInsensitive) == 0;
}

// A property the object does not have reads as an invalid QVariant, which becomes an empty text
// and not an error.
QString textProperty(const QObject *item, const char *name)
{
    return item->property(name).toString();
}

// The Klassen property holds the whole class set as one integer; a missing or non-numeric value
// counts as 0, the empty set.
QString klassenText(const QObject *item)
{
    return KlassenManager().GetKlassenText(item->property("Klassen").toInt());
}

// The class set of the classes a learner already holds; its held-classes list is loaded
// from the stored text first.
int heldKlassen(const QObject *item)
{
    // Rows arrive as const, but loading fills the learner's own list, so const has to be cast
    // away. An object that is not a TFahrschueler yields the empty set 0.
    auto *fahrschueler = qobject_cast<TFahrschueler *>(const_cast<QObject *>(item));
    if (!fahrschueler)
        return 0;
    fahrschueler->LoadKlassenVorhanden();
    return fahrschueler->GetKlassenVorhandenList().GetKlassen();
}

// The lookup table is passed as a pointer to the TdmDataBase member that returns it, so one
// function serves all of them. The name stays empty when there is no database module.
template <class TLookup> QString lookupName(TLookup &(TdmDataBase::*lookup)() const, const QString &key)
{
    QString name;
    if (const TdmDataBase *db = TdmDataBase::Instance())
        (db->*lookup)().GetNameByKey(key, name);
    return name;
}

// The caption of an object of a cached list; empty when not found.
QString cachedCaption(const QString &listClass, const QString &oid)
{
    const TdmDataBase *db = TdmDataBase::Instance();
    return db ? db->CachedCaption(listClass, oid) : QString();
}

// The value of a special field of item, or nothing to fall back on the standard read.
std::optional<TReportValue> specialValue(TGetter getter, const QObject *item, const QString &field)
{
    // Wrapping the text in an optional marks the field as answered even when the text is empty;
    // only nullopt sends the caller on to the standard read.
    const auto text = [](const QString &value) { return std::optional(TReportValue::FromText(value)); };
    switch (getter) {
    case TGetter::Standard:
        break;
    case TGetter::Fahrschueler:
        if (isField(field, u"KlassenVorhanden"))
            return text(KlassenManager().GetKlassenText(heldKlassen(item)));
        // The property holds a key; the report shows the name that the lookup table has for it.
        if (isField(field, u"Familienstand"))
            return text(lookupName(&TdmDataBase::LkpFamilienstand, textProperty(item, "Familienstand")));
        break;
    case TGetter::Fahrlehrer:
        if (isField(field, u"Klassen"))
            return text(klassenText(item));
        if (isField(field, u"Familienstand"))
            return text(lookupName(&TdmDataBase::LkpFamilienstand, textProperty(item, "Familienstand")));
        break;
    case TGetter::Fahrzeug:
        if (isField(field, u"Klassen"))
            return text(klassenText(item));
        if (isField(field, u"Fahrzeugtyp"))
            return text(lookupName(&TdmDataBase::LkpFahrzeugtyp, textProperty(item, "Fahrzeugtyp")));
        break;
    case TGetter::Fahrpruefer:
        if (isField(field, u"Klassen"))
            return text(klassenText(item));
        break;
    case TGetter::Theoriethema:
        // A topic without any class prints "Grundstoff" in place of an empty cell.
        if (isField(field, u"Klassen")) {
            const QString names = klassenText(item);
            return text(names.isEmpty() ? u"Grundstoff"_s : names);
        }
        break;
    case TGetter::Buchkonto:
        // "Mandant" is the field that the table appends for report 12102, where the raw MandantOID
        // is excluded; its value is made here from that OID.
        if (isField(field, u"Mandant"))
            return text(cachedCaption(u"TMandantList"_s, textProperty(item, "MandantOID")));
        break;
    case TGetter::Konto:
        if (isField(field, u"Kontotyp"))
            return text(lookupName(&TdmDataBase::LkpKontotyp, textProperty(item, "Kontotyp")));
        break;
    // Both classes carry an AusbildungOID and share this case. When no caption is found, the
    // result is a default TReportValue and not an empty text; it still counts as an answer, so no
    // standard read follows.
    case TGetter::Rechnung:
    case TGetter::Landratsamtsantrag:
        if (isField(field, u"Ausbildung")) {
            const QString caption = cachedCaption(u"TAusbildungList"_s, textProperty(item, "AusbildungOID"));
            return caption.isEmpty() ? std::optional(TReportValue()) : text(caption);
        }
        break;
    }
    // Reached by every field that is not special for its getter; the caller then reads the
    // property of that name.
    return std::nullopt;
}

// The class a row must inherit from before its special fields are read. Standard has none, and
// valueGetter returns before it would ask for it.
const char *getterClassName(TGetter getter)
{
    switch (getter) {
    case TGetter::Standard:
        return nullptr;
    case TGetter::Fahrschueler:
        return "TFahrschueler";
    case TGetter::Fahrlehrer:
        return "TFahrlehrer";
    case TGetter::Fahrzeug:
        return "TFahrzeug";
    case TGetter::Fahrpruefer:
        return "TFahrpruefer";
    case TGetter::Theoriethema:
        return "TTheoriethema";
    case TGetter::Buchkonto:
        return "TBuchkonto";
    case TGetter::Konto:
        return "TKonto";
    case TGetter::Rechnung:
        return "TRechnung";
    case TGetter::Landratsamtsantrag:
        return "TLandratsamtsantrag";
    }
    return nullptr;
}

// Builds the function a dataset calls for each field value. It captures only the enum value, so it
// stays usable after SelectDatasets has returned. The dataset must stand on a row when it is
// called, because the current item is used without a null test.
TObjectListDataset::ValueGetter valueGetter(TGetter getter)
{
    // An empty function means that no special getter is installed for the dataset.
    if (getter == TGetter::Standard)
        return {};
    return [getter](const TObjectListDataset &dataset, const QString &field) {
        const QObject *item = dataset.CurrentItem();
        // Checked for each row, so in a mixed list only the rows of a foreign class are affected.
        // Subclasses pass, since inherits() also looks at base classes.
        if (!item->inherits(getterClassName(getter))) {
            // The last two leave the value alone for rows of another class.
            if (getter == TGetter::Rechnung || getter == TGetter::Landratsamtsantrag)
                return TReportValue();
            // Puts a visible marker text into the output, so that a row of the wrong class shows
            // up in the print.
            return TReportValue::FromText(QString::fromLatin1(TdmReportData::UnassignedDataItem));
        }
        if (auto value = specialValue(getter, item, field))
            return *value;
        return TObjectListDataset::PropertyValue(item, field);
    };
}

// --- the table of report ids ---------------------------------------------------------------

enum class TBinding {
    List, // a TPerObjList, anything else stays unbound
    Object, // one assigned object
    ListOrObject, // a list, or one object when it is no list
    Caller, // the caller binds after the preparation
    None // no dataset
};

// One dataset of a report. Index picks the slot, 0 being xdsMain; UserName becomes the dataset's
// name; Exclude drops published fields and Append adds fields after them. The order of entries
// does not matter to EnabledDatasets: 16207 lists slot 3 before slot 2, yet the datasets come out
// in slot order.
struct TDatasetEntry
{
    int Index;
    // Only the pointer is kept, in a table that lives as long as the program, so it has to point
    // to a string literal.
    const char *ClassName;
    QString UserName;
    QStringList Exclude;
    QStringList Append;
};

// One row of the table. The defaults cover the common case, a list without special fields, so that
// such a row needs only the id and its datasets.
struct TReportEntry
{
    int RID;
    QList<TDatasetEntry> Datasets;
    TBinding Binding = TBinding::List;
    TGetter Getter = TGetter::Standard;
};

// Built on the first call and never changed afterwards, which is why findEntry may hand out
// pointers into it.
const std::vector<TReportEntry> &reportTable()
{
    static const std::vector<TReportEntry> table = [] {
        const QStringList noCaption { u"Caption"_s };
        // Makes the dataset list of a report that uses slot 0 alone. An exclude list passed in
        // replaces the default and does not add to it, so a row that still wants Caption hidden
        // must name it again, as fahrschule does.
        const auto main = [&](const char *cls, const QString &name, QStringList exclude = { u"Caption"_s },
                              QStringList append = {}) {
            return QList<TDatasetEntry> { { 0, cls, name, std::move(exclude), std::move(append) } };
        };
        // No exclusions from the table; FillFieldList still removes OIDAsString.
        const QStringList allFields;
        // Shared by 11100 and 11102, which differ only in whether a list or a single object is
        // bound. Caption stays available here because the default exclusion is replaced.
        const QList<TDatasetEntry> fahrschueler
            = main("TFahrschueler", u"Fahrschüler"_s, { u"FahrschuleOID"_s });
        const QList<TDatasetEntry> fahrschule
            = main("TFahrschule", u"Fahrschule"_s, { u"Aktiv"_s, u"Caption"_s });
        const QList<TDatasetEntry> fahrlehrer = main("TFahrlehrer", u"Fahrlehrer"_s, allFields);
        const QList<TDatasetEntry> fahrzeug = main("TFahrzeug", u"Fahrzeug"_s, allFields);
        const QStringList preisExclude { u"Caption"_s, u"FahrschuleOID"_s };
        const char *posten = "TRDORechnungsposten";
        const char *nachweisTheorie = "TRDOABNachweisTheorie";
        using B = TBinding;
        using G = TGetter;
        // A raw OID is typically swapped for readable text: 16302 excludes AusbildungOID, appends
        // Ausbildung and names the getter Rechnung, which supplies the caption. An appended field
        // that is no property of the class needs such a getter. In 12200, Klassen is both excluded
        // and appended, which moves it to the end of the field list. Each id may appear only once,
        // since findEntry stops at the first match.
        return std::vector<TReportEntry> {
            { 10100, main("TRDOPlanungItem", u"Tagesplanung"_s) },
            { 10200, main("TRDOPlanungItem", u"Wochenplanung"_s) },
            { 11100, fahrschueler, B::List, G::Fahrschueler },
            { 11102, fahrschueler, B::Object, G::Fahrschueler },
            { 11110, main("TRDOFahrschuelerKontakt", u"Kontaktdaten"_s) },
            { 11200, fahrschule },
            { 11202, fahrschule, B::Object },
            { 11300, fahrlehrer, B::List, G::Fahrlehrer },
            { 11302, fahrlehrer, B::Object, G::Fahrlehrer },
            { 11400, fahrzeug, B::List, G::Fahrzeug },
            { 11402, fahrzeug, B::Object, G::Fahrzeug },
            { 11500, main("TFahrpruefer", u"Fahrprüfer"_s, allFields), B::List, G::Fahrpruefer },
            { 11600, main("TTheoriethema", u"Theoriethema"_s, { u"KlassenAsString"_s }), B::List,
                G::Theoriethema },
            { 12100, main("TMandant", u"Buchhaltung Mandant"_s, allFields) },
            { 12102, main("TBuchkonto", u"Buchhaltung Buchkonto"_s, { u"MandantOID"_s }, { u"Mandant"_s }),
                B::List, G::Buchkonto },
            { 12104, main("TKonto", u"Buchhaltung Konto"_s, preisExclude), B::List, G::Konto },
            { 12200,
                { { 0, "TGrundbetragPreis", u"Grundbetrag"_s,
                      preisExclude + QStringList { u"AusnahmenAsString"_s }, {} },
                    { 1, "TAusnahmePreis", u"Grundbetrag Ausnahmen"_s, { u"Caption"_s, u"Klassen"_s },
                        { u"Klassen"_s } },
                    { 2, "TFahrstundePreis", u"Praxisfahrstundenpreis"_s, preisExclude, {} },
                    { 3, "TPruefungPreis", u"Prüfungspreis"_s, preisExclude, {} } },
                B::Caller },
            { 13100, main("TRDOLeitfadenFSItem", u"Leitfaden Fahrschüler"_s, allFields) },
            { 13200, main("TRDOLeitfadenVLItem", u"Leitfaden Vorlage"_s, allFields) },
            { 14100, main("TRDOPruefungstermin", u"Prüfungstermin"_s, allFields) },
            { 14200, main("TRDOPruefungsvorschlag", u"Prüfungsvorschlag"_s) },
            { 14300, main("TRDOPruefungAusbildungsabschluss", u"PrüfungAusbildungsabschluss"_s) },
            { 15200, main("TRDOStringItem", u"Theorie Anwesenheit"_s) },
            { 15300, main("TRDOTheorieunterricht", u"Theorieunterricht"_s) },
            { 16200, main("TRDOFahrschuelerPraxis", u"Praxisfahrstunden"_s) },
            { 16202, main("TRDOTheorieunterricht", u"Theorieunterrichtstunden"_s) },
            { 16204, main("TRDOFahrschuelerPruefung", u"Prüfungen"_s) },
            { 16206,
                { { 0, posten, u"Rechnungsposten"_s, noCaption, {} },
                    { 1, posten, u"RechnungspostenFSKurz"_s, noCaption, {} },
                    { 2, "TRDOMwSteuer", u"Mehrwertsteuer"_s, noCaption, {} } },
                B::Caller },
            { 16207,
                { { 0, posten, u"Rechnungsposten"_s, noCaption, {} },
                    { 1, posten, u"RechnungspostenKompakt"_s, noCaption, {} },
                    { 3, posten, u"Teilzahlungen"_s, noCaption, {} },
                    { 2, "TRDOMwSteuer", u"Mehrwertsteuer"_s, noCaption, {} } },
                B::Caller },
            { 16300, main("TRDOBuchung", u"Journal"_s) },
            { 16302,
                main("TRechnung", u"Offene Rechnungen"_s,
                    { u"Caption"_s, u"AusbildungOID"_s, u"Buchdatum"_s }, { u"Ausbildung"_s }),
                B::List, G::Rechnung },
            { 16400, main("TTermin", u"Termine"_s) },
            { 16402, main("TAufgabe", u"Aufgaben"_s) },
            { 17100, main("TRDOABBescheinigungPraxis", u"Bescheinigung"_s), B::Object },
            { 17102, main("TRDOABBescheinigungPraxisBus", u"Bescheinigung PraxisBus"_s), B::Object },
            { 17104, main("TRDOABBescheinigungTheorie", u"Bescheinigung"_s), B::Object },
            { 17106, main("TRDOABBescheinigungKompakt", u"Bescheinigung Kompakt"_s), B::Object },
            { 17108, main("TRDOABBescheinigungMofa", u"Bescheinigung Mofa"_s), B::Object },
            { 17130, main("TRDOAusbildung", u"Ausbildung"_s), B::ListOrObject },
            { 17300, main("TRDOTagesnachweis", u"Tagesnachweis"_s) },
            { 17500,
                { { 0, "TRDOAusbildungsnachweis", u"Allgemeindaten"_s, noCaption, {} },
                    { 1, nachweisTheorie, u"Theorie_Grundstoff"_s, noCaption, {} },
                    { 2, nachweisTheorie, u"Theorie_Klassenstoff"_s, noCaption, {} },
                    { 3, "TRDOABNachweisPraxis", u"Praxisfahrstunden"_s, noCaption, {} },
                    { 4, "TRDOABNachweisFahrlehrer", u"Fahrlehrer"_s, noCaption, {} } },
                B::Caller },
            { 17600, main("TRDOBestaetigung", u"Bestätigung"_s), B::Object },
            { 17700, {}, B::None },
            { 17800, main("TRDOTeilnahmebescheinigungEH", u"TeilnahmebescheinigungEH"_s), B::Object },
            { 17802, main("TRDOTeilnahmebescheinigungLSM", u"TeilnahmebescheinigungLSM"_s), B::Object },
            { 17804, main("TRDOTeilnahmebescheinigungFSB96", u"TeilnahmebescheinigungFSB96"_s), B::Object },
            { 17806, main("TRDOTeilnahmebescheinigungFSB196", u"TeilnahmebescheinigungFSB196"_s), B::Object },
            { 17807, main("TRDOTeilnahmebescheinigungFSB197", u"TeilnahmebescheinigungFSB197"_s), B::Object },
            { 18100,
                main("TLandratsamtsantrag", u"Landratsamtsanträge"_s, { u"Caption"_s, u"AusbildungOID"_s },
                    { u"Ausbildung"_s }),
                B::List, G::Landratsamtsantrag },
            { 19100, main("TRDOFinanzenKontenstatus", u"Kontenstatus"_s) },
            { 30100, main("TRDOAusbildungsvertrag", u"Ausbildungsvertrag"_s), B::Object },
            { 30200, main("TRDOLandratsamtsantrag", u"Landratsamtsantrag"_s), B::Object },
        };
    }();
    return table;
}

// Null for an id that is not in the table; otherwise a pointer that stays valid for the rest of
// the program.
const TReportEntry *findEntry(int rid)
{
    for (const TReportEntry &entry : reportTable())
        if (entry.RID == rid)
            return &entry;
    return nullptr;
}

// The class named className among cls and its base classes; nil when none.
const QMetaObject *namedBase(const QMetaObject *cls, const QString &className)
{
    // Starts with the class itself and climbs. The result is the class the table names and not the
    // object's actual one, so fields that a subclass adds do not get into the field list. A null
    // cls gives null at once.
    for (; cls; cls = cls->superClass())
        if (QLatin1StringView(cls->className()) == className)
            return cls;
    return nullptr;
}

// The class of the objects data brings along: the object's, or that of a list's items.
const QMetaObject *dataClass(const TPerObjAbs *data)
{
    // The cast also gives null for null data, which then returns null below.
    const auto *list = qobject_cast<const TPerObjList *>(data);
    if (!list)
        return data ? data->metaObject() : nullptr;
    // The first item speaks for the whole list.
    if (!list->IsEmpty())
        return list->Items(0)->metaObject();
    // An empty list has no item to ask, but a database list knows its item class, so the fields
    // can be set up even without rows.
    if (const auto *dbList = qobject_cast<const TCustomDBObjectList *>(list))
        return dbList->GetItemClass();
    return nullptr;
}

// Copies the pointers because a list of TPerObjAbs pointers does not convert to one of QObject
// pointers. The objects themselves are not copied and stay with their owner.
QList<QObject *> itemsOf(const TPerObjList &list)
{
    QList<QObject *> items;
    items.reserve(list.Count());
    for (TPerObjAbs *item : list.ItemList())
        items.append(item);
    return items;
}

} // namespace

TdmReportData::TdmReportData(QObject *owner)
    : QObject(owner)
{
    setObjectName(u"dmReportData"_s);
    // Must keep step with DatasetCount: a smaller count does not compile, and a larger one leaves
    // null names for the added slots.
    static const char *const names[DatasetCount] = { "xdsMain", "xdsSub1", "xdsSub2", "xdsSub3", "xdsSub4",
        "xdsSub5", "xdsSub6", "xdsSub7", "xdsSub8" };
    for (int i = 0; i < DatasetCount; ++i)
        FSlots[i].Dataset = std::make_unique<TObjectListDataset>(QString::fromLatin1(names[i]));
    // The newest module takes over as the one Instance() returns.
    reportDataModule() = this;
}

// The slots own their datasets through unique_ptr, so these go with the module; objects bound as
// rows are not deleted here.
TdmReportData::~TdmReportData() = default;

// Null before the first module exists and again once the newest one is destroyed, even if an older
// one is still alive.
TdmReportData *TdmReportData::Instance()
{
    return reportDataModule();
}

// False also for a dataset that does not belong to this module.
bool TdmReportData::IsEnabled(const TObjectListDataset *dataset) const
{
    const TSlot *slot = slotOf(dataset);
    return slot && slot->Enabled;
}

// In slot order, xdsMain first. The pointers remain owned by the module, so the caller must not
// delete them.
QList<TObjectListDataset *> TdmReportData::EnabledDatasets() const
{
    QList<TObjectListDataset *> out;
    for (const TSlot &slot : FSlots)
        if (slot.Enabled)
            out.append(slot.Dataset.get());
    return out;
}

// The enabled test matters because DisableDatasets leaves ClassName as it was; without it, a slot
// would report the class of an earlier report.
QString TdmReportData::DatasetClassName(const TObjectListDataset *dataset) const
{
    const TSlot *slot = slotOf(dataset);
    return slot && slot->Enabled ? slot->ClassName : QString();
}

void TdmReportData::DisableDatasets()
{
    // Rows of the last run point to objects their callers have freed since: drop them too.
    for (TSlot &slot : FSlots) {
        // Name, class and field lists stay in the slot; they are replaced when a report next uses
        // it.
        slot.Enabled = false;
        slot.Dataset->BindList({});
    }
}

// True says only that the id is known, not that rows were bound: 16300 with null data returns true
// and leaves an enabled Journal dataset without rows.
bool TdmReportData::SelectDatasets(int rid, TPerObjAbs *data)
{
    // Comes before the lookup, so an unknown id leaves no dataset of the previous report enabled.
    // It also drops all rows, so anything bound by the caller has to be bound after this call.
    DisableDatasets();
    const TReportEntry *entry = findEntry(rid);
    if (!entry)
        return false;
    for (const TDatasetEntry &ds : entry->Datasets) {
        TSlot &slot = FSlots[ds.Index];
        slot.Enabled = true;
        slot.Dataset->SetName(ds.UserName);
        slot.ClassName = QString::fromLatin1(ds.ClassName);
        slot.Exclude = ds.Exclude;
        slot.Append = ds.Append;
        // Forgets the result of the previous report, so that the field list is worked out for the
        // new class.
        slot.FieldsKnown = false;
        const QMetaObject *cls = FindPerObjClass(slot.ClassName);
        // A class that is not registered is looked for in the data. This works for slot 0 only,
        // because data is never bound to another slot and says nothing about their classes.
        if (!cls && ds.Index == 0)
            cls = namedBase(dataClass(data), slot.ClassName);
        // cls may still be null here; the field list is then empty until bindItems gets objects to
        // take it from.
        setUpFields(slot, cls);
    }
    auto *list = qobject_cast<TPerObjList *>(data);
    const TValueGetter getter = valueGetter(entry->Getter);
    switch (entry->Binding) {
    // A single object passed to such a report is not bound; the dataset stays enabled and empty.
    case TBinding::List:
        if (list)
            BindList(xdsMain(), list, getter);
        break;
    case TBinding::ListOrObject:
        if (list)
            BindList(xdsMain(), list, getter);
        else if (data)
            BindObject(xdsMain(), data, getter);
        break;
    // The data is bound as it is: a list given here becomes the one row itself, its items do not.
    case TBinding::Object:
        if (data)
            BindObject(xdsMain(), data, getter);
        break;
    // For 16206, for example, slots 0 to 2 are now enabled and named, and the caller fills them
    // with BindList or BindObject.
    case TBinding::Caller:
    case TBinding::None:
        break;
    }
    return true;
}

// Binds one object as the only row. The assertion reports a null argument in debug builds; where
// assertions are compiled out, the test below turns such a call into a no-op.
void TdmReportData::BindObject(TObjectListDataset *dataset, TPerObjAbs *object, TValueGetter getter)
{
    Q_ASSERT_X(dataset && object, "TdmReportData::BindObject", "dataset and object must be given");
    if (dataset && object)
        bindItems(dataset, { object }, std::move(getter), object->metaObject());
}

// Takes the items as they are at this moment; objects added to the list later do not appear until
// it is bound again. The class comes from dataClass, so even an empty database list can supply the
// fields.
void TdmReportData::BindList(TObjectListDataset *dataset, TPerObjList *list, TValueGetter getter)
{
    Q_ASSERT_X(dataset && list, "TdmReportData::BindList", "dataset and list must be given");
    if (dataset && list)
        bindItems(dataset, itemsOf(*list), std::move(getter), dataClass(list));
}

// Common end of both bind methods: hands over the rows and then fills in a field list that
// SelectDatasets had to leave open.
void TdmReportData::bindItems(TObjectListDataset *dataset, const QList<QObject *> &items, TValueGetter getter,
    const QMetaObject *itemClass)
{
    dataset->BindList(items, std::move(getter));
    // A class that is not registered: its field list comes from the objects bound.
    TSlot *slot = slotOf(dataset);
    // A field list already set up is left alone. Here too the class must be the one the table
    // names, or a subclass of it; with any other the list stays empty and FieldsKnown stays false,
    // so a later binding tries again.
    if (slot && !slot->FieldsKnown)
        setUpFields(*slot, namedBase(itemClass, slot->ClassName));
}

// Compares addresses, not names. Null finds nothing, since the constructor gives every slot a
// dataset.
const TdmReportData::TSlot *TdmReportData::slotOf(const TObjectListDataset *dataset) const
{
    for (const TSlot &slot : FSlots)
        if (slot.Dataset.get() == dataset)
            return &slot;
    return nullptr;
}

TdmReportData::TSlot *TdmReportData::slotOf(const TObjectListDataset *dataset)
{
    // as_const selects the const overload; without it the function would call itself without end.
    // Casting const away again is allowed because this object is not const here.
    return const_cast<TSlot *>(std::as_const(*this).slotOf(dataset));
}

// Sets the field list and remembers whether it is real or just a placeholder. For 12102 it holds
// the published fields of TBuchkonto without MandantOID and OIDAsString, followed by Mandant.
void TdmReportData::setUpFields(TSlot &slot, const QMetaObject *cls)
{
    slot.FieldsKnown = cls != nullptr;
    slot.Dataset->SetFieldNames(cls ? FillFieldList(*cls, slot.Exclude) + slot.Append : QStringList());
}

// OIDAsString is kept out of every report, whatever the table excludes.
QStringList TdmReportData::FillFieldList(const QMetaObject &cls, const QStringList &exclude)
{
    return TObjectListDataset::PublishedFieldNames(cls, exclude + QStringList { u"OIDAsString"_s });
}

// Sorts a copy, so the result is ascending whatever the order of the table rows.
QList<int> TdmReportData::KnownRIDs()
{
    QList<int> rids;
    for (const TReportEntry &entry : reportTable())
        rids.append(entry.RID);
    std::sort(rids.begin(), rids.end());
    return rids;
}

bool TdmReportData::IsKnownRID(int rid)
{
    return findEntry(rid) != nullptr;
}

// Reads the plain property of the current row and bypasses the special getters, so
// KlassenVorhanden, for example, comes back as stored and not as class names.
TReportValue TdmReportData::StandardValue(const TObjectListDataset &dataset, const QString &field)
{
    return TObjectListDataset::PropertyValue(dataset.CurrentItem(), field);
}

// Makes the classes known by name, so that SelectDatasets can set up fields before any object
// exists. Report 16206 depends on this for its slots 1 and 2, which have no fallback to the data;
// otherwise their fields would be missing until the caller binds.
void RegisterReportDataClasses()
{
    // Further calls do nothing, so several places may call this without registering twice. The
    // flag is a plain bool without locking, so calls must not overlap between threads.
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const QMetaObject *cls : {
             &TRDOABBescheinigungKompakt::staticMetaObject,
             &TRDOABBescheinigungMofa::staticMetaObject,
             &TRDOABBescheinigungPraxis::staticMetaObject,
             &TRDOABBescheinigungPraxisBus::staticMetaObject,
             &TRDOABBescheinigungTheorie::staticMetaObject,
             &TRDOAusbildung::staticMetaObject,
             &TRDOAusbildungsnachweis::staticMetaObject,
             &TRDOABCustomNachweis::staticMetaObject,
             &TRDOABNachweisTheorie::staticMetaObject,
             &TRDOABNachweisPraxis::staticMetaObject,
             &TRDOABNachweisFahrlehrer::staticMetaObject,
             &TRDOAusbildungsvertrag::staticMetaObject,
             &TRDOBestaetigung::staticMetaObject,
             &TRDOBuchung::staticMetaObject,
             &TRDOCustomABBescheinigung::staticMetaObject,
             &TRDOFahrschuelerKontakt::staticMetaObject,
             &TRDOFahrschuelerPraxis::staticMetaObject,
             &TRDOFahrschuelerPruefung::staticMetaObject,
             &TRDOLandratsamtsantrag::staticMetaObject,
             &TRDOLeitfadenVLItem::staticMetaObject,
             &TRDOLeitfadenFSItem::staticMetaObject,
             &TRDOStringItem::staticMetaObject,
             &TRDOPlanungItem::staticMetaObject,
             &TRDOPruefungstermin::staticMetaObject,
             &TRDOMwSteuer::staticMetaObject,
             &TRDOMwSteuerList::staticMetaObject,
             &TRDORechnungsposten::staticMetaObject,
             &TRDORechnungspostenList::staticMetaObject,
             &TRDOTagesnachweis::staticMetaObject,
             &TRDOTeilnahmebescheinigungEH::staticMetaObject,
             &TRDOTeilnahmebescheinigungFSB196::staticMetaObject,
             &TRDOTeilnahmebescheinigungFSB197::staticMetaObject,
             &TRDOTeilnahmebescheinigungFSB96::staticMetaObject,
             &TRDOTeilnahmebescheinigungLSM::staticMetaObject,
             &TRDOTheorieunterricht::staticMetaObject,
         })
        RegisterPerObjClass(cls);
    // Under the same flag as the classes, so the report functions are also registered once.
    RegisterReportFunctions();
}
