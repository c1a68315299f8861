/*
 * Holds the program's shared lists of database records in memory, follows changes made at other
 * workstations, and feeds the lists to lookup datasets and finders by OID. List classes must be
 * registered before the module is built, since the constructor makes one slot per registration:
 * the list, a side list of rows read singly, and the OIDs looked for without success. Finders go
 * through findIn, which reads on demand; refreshes end in listChanged, which queues one
 * notifyChanged for datasets and observers. The connection and the schema version check are
 * handled here too, and a failed check ends the program.
 */
#include "DataModules/dm_DataBase.h"

#include "Core/u_DatabasePath.h"
#include "Core/u_ObserverManager.h"
#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "Database/u_Schema.h"
#include "Models/Helper/u_DBHelper.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_BuchkontoBOM.h"
#include "Models/u_BuchungskreisBOM.h"
#include "Models/u_DynamicLookupsBOM.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrprueferBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_KontoBOM.h"
#include "Models/u_LkpPostleitzahlBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_MandantBOM.h"
#include "Models/u_MwStSatzBOM.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Models/u_Preis_ZusatzkostenBOM.h"
#include "Models/u_TheoriethemaBOM.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QPointer>
#include <QScopedValueRollback>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// Indexed by TLookupDataSet, so the order here must follow the enumeration. The constructor builds
// object names from it: "Konto" gives the dataset "tblLkpKonto" and the source "dsLkpKonto".
constexpr const char *LookupDataSetNames[LookupDataSetCount] = { "Ausbildungsart", "Ausbildung",
    "Fahrschueler", "Fahrlehrer", "Fahrzeug", "Fahrschule", "Fahrpruefer", "Theoriethema", "Zusatzkosten",
    "Mandant", "Buchkonto", "Konto", "Preisliste", "Fahrzeugtyp", "Familienstand", "PraxisFahrtart",
    "Pruefart", "Pruefergebnis", "Zahlweise", "Kontotyp", "Postleitzahl", "Staatsangehoerigkeit", "Beruf" };

// These ranges are walked as integers with both ends included, so a new enumerator has to be
// placed inside the range it belongs to, and the tables walked alongside need an entry for it.
constexpr TLookupDataSet FirstStammdaten = lkpAusbildungsart;
constexpr TLookupDataSet LastStammdaten = lkpPreisliste;
constexpr TLookupDataSet FirstStatic = lkpFahrzeugtyp;
constexpr TLookupDataSet LastStatic = lkpKontotyp;

/// A master-data dataset: its list and the fields beyond OIDAsString and Caption.
struct StammdatenBinding
{
    // The dataset is addressed through this value, not through the row's position in the table.
    TLookupDataSet Which;
    const QMetaObject *ObjectClass;
    const QMetaObject *ListClass;
    QList<TFieldDef> ExtraFields;
};

// The index runs from 0 to LastStammdaten - FirstStammdaten and is not checked, so the table needs
// a row for each dataset of that range. The table is built at the first call and kept.
const StammdatenBinding &stammdatenBinding(int index)
{
    using enum TFieldType;
    static const StammdatenBinding bindings[] = {
        { lkpAusbildungsart, &TAusbildungsart::staticMetaObject, &TAusbildungsartList::staticMetaObject, {} },
        { lkpAusbildung, &TAusbildung::staticMetaObject, &TAusbildungList::staticMetaObject,
            { { u"FahrschuelerCaption"_s, ftString, 80 },
                { u"FahrschuelerGeburtsdatum"_s, ftDateTime, 0 } } },
        { lkpFahrschueler, &TFahrschueler::staticMetaObject, &TFahrschuelerList::staticMetaObject,
            { { u"Geburtsdatum"_s, ftDateTime, 0 } } },
        { lkpFahrlehrer, &TFahrlehrer::staticMetaObject, &TFahrlehrerList::staticMetaObject,
            { { u"Klassen"_s, ftInteger, 0 } } },
        { lkpFahrzeug, &TFahrzeug::staticMetaObject, &TFahrzeugList::staticMetaObject,
            { { u"Bezeichnung"_s, ftString, 40 } } },
        { lkpFahrschule, &TFahrschule::staticMetaObject, &TFahrschuleList::staticMetaObject, {} },
        { lkpFahrpruefer, &TFahrpruefer::staticMetaObject, &TFahrprueferList::staticMetaObject, {} },
        { lkpTheoriethema, &TTheoriethema::staticMetaObject, &TTheoriethemaList::staticMetaObject,
            { { u"Klassen"_s, ftInteger, 0 } } },
        { lkpZusatzkosten, &TZusatzkosten::staticMetaObject, &TZusatzkostenList::staticMetaObject, {} },
        { lkpMandant, &TMandant::staticMetaObject, &TMandantList::staticMetaObject, {} },
        { lkpBuchkonto, &TBuchkonto::staticMetaObject, &TBuchkontoList::staticMetaObject, {} },
        { lkpKonto, &TKonto::staticMetaObject, &TKontoList::staticMetaObject, {} },
        { lkpPreisliste, &TPreisliste::staticMetaObject, &TPreislisteList::staticMetaObject, {} },
    };
    return bindings[index];
}

// A function-local static, so the handler can be set before a module exists and is shared by the
// whole program.
std::function<void()> &terminationHandler()
{
    static std::function<void()> handler;
    return handler;
}

// _Exit runs no destructors and no atexit handlers, so nothing that relies on them for saving or
// closing happens after this call; the exit status is 1.
[[noreturn]] void terminateAtOnce()
{
    std::_Exit(1);
}

QString className(const QMetaObject *cls)
{
    return QString::fromLatin1(cls->className());
}

// Takes the look-up as a callable so that FoundOrNil runs it and can deal with an exception raised
// by the database read. The text is always assigned, so a caller's old text does not survive an
// OID that was not found.
template <class F> void captionOf(F &&find, QString &text)
{
    // a text only shown: a read that failed shows as empty
    const auto *obj = FoundOrNil(std::forward<F>(find));
    text = obj ? obj->Caption() : QString();
}

// An object of another class and a null pointer both fail the cast and stay excluded.
template <class T> void filterAktiv(const TPerObjAbs *data, bool &include)
{
    include = false;
    if (const auto *obj = qobject_cast<const T *>(data))
        include = obj->Aktiv();
}

/// Replaces the list's items by those of the settings value; an unreadable value
/// leaves the list empty and raises, naming the key.
void fillFromSetting(TCustomStrStreamableList *list, const QString &text, const QString &key)
{
    // A list class that was not registered arrives here as nullptr and is skipped without an
    // error.
    if (!list)
        return;
    list->Clear();
    try {
        list->SetAsString(text);
    } catch (const Exception &e) {
        // SetAsString may have added items before it raised; clearing again keeps a half-read
        // value from being used.
        list->Clear();
        throw EConvertError(InvalidBuchhaltungSettingText(key, e.Message()));
    }
    // Marks the list as loaded even when the setting holds no items. readList takes an empty list
    // in state posEmpty for one not yet read and would call Read on it.
    list->SetObjectState(posClean);
}

struct Registration
{
    const QMetaObject *ListClass;
    TdmDataBase::TListFactory Factory;
    TCachedListGroup Group;
};

// Function-local, so it exists at the first registration even when that comes from a static
// initialiser in another source file.
std::vector<Registration> &registrations()
{
    static std::vector<Registration> r;
    return r;
}

// A QPointer turns null by itself when the module is destroyed, so Instance() does not give a
// dangling pointer.
QPointer<TdmDataBase> &instance()
{
    static QPointer<TdmDataBase> i;
    return i;
}

// The static lookups get their items from code, not from the database, so they are usable before a
// connection exists. The owner deletes the list.
template <class L> L *filled(QObject *owner)
{
    auto *list = new L(owner);
    list->FillItems();
    return list;
}

} // namespace

TdmDataBase::TdmDataBase(QObject *owner)
    : QObject(owner)
    , FLkpFahrzeugtyp(filled<TLkpFahrzeugtypList>(this))
    , FLkpFamilienstand(filled<TLkpFamilienstandList>(this))
    , FLkpPraxisFahrtart(filled<TLkpPraxisFahrtartList>(this))
    , FLkpPruefart(filled<TLkpPruefartList>(this))
    , FLkpPruefergebnis(filled<TLkpPruefergebnisList>(this))
    , FLkpZahlweise(filled<TLkpZahlweiseList>(this))
    , FLkpKontotyp(filled<TLkpKontotypList>(this))
{
    // lists read from now on miss nothing of a connection made again before
    FReconnectsSeen = gTIPerMgr().Reconnects();
    setObjectName(u"dmDataBase"_s); // the name FindModuleDataSet looks for
    // One slot per registered class, in the order of registration. A class registered after this
    // loop gets no slot in this module, and CachedList then gives nullptr for it. slotOf hands out
    // pointers into FLists, so it must not grow later on.
    for (const Registration &r : registrations())
        FLists.push_back({ r.ListClass, r.Group, r.Factory(this), nullptr, {} });
    // Every lookup dataset is created here, still without a list; the Bind, Open and Load methods
    // attach the lists later. Dataset and source are children of the module and go with it.
    for (int i = 0; i < LookupDataSetCount; ++i) {
        auto *dataSet = new TtiDataSet(this);
        dataSet->setObjectName(u"tblLkp"_s + QLatin1String(LookupDataSetNames[i]));
        auto *source = new TtiDataSource(dataSet, this);
        source->setObjectName(u"dsLkp"_s + QLatin1String(LookupDataSetNames[i]));
        source->SetAutoEdit(false);
        FDataSets[i] = { dataSet, source };
    }
    // Fields fixed at design time: those of the static lookups, the extra costs and the
    // nationalities and occupations.
    for (int i = FirstStatic; i <= LastStatic; ++i) {
        FDataSets[i].DataSet->AddFieldDef(u"InternalKey"_s, TFieldType::ftString, 1);
        FDataSets[i].DataSet->AddFieldDef(u"Name"_s, TFieldType::ftString);
    }
    // BindStammdatenDatasets leaves this dataset's fields alone, so those defined here are the
    // ones it keeps.
    tblLkpZusatzkosten().AddFieldDef(u"SelfOID"_s, TFieldType::ftString, 16);
    tblLkpZusatzkosten().AddFieldDef(u"Caption"_s, TFieldType::ftString);
    tblLkpZusatzkosten().AddFieldDef(u"Buchtext"_s, TFieldType::ftString);
    tblLkpStaatsangehoerigkeit().AddFieldDef(u"Name"_s, TFieldType::ftString);
    tblLkpBeruf().AddFieldDef(u"Name"_s, TFieldType::ftString);
    // Set last, so code that runs while the lists are being made does not get this unfinished
    // module from Instance().
    instance() = this;
}

TdmDataBase::~TdmDataBase()
{
    // The datasets are closed here while their lists still exist: the lists are children of the
    // module and are deleted only afterwards, by the QObject base. The range from the first to the
    // last enumerator covers every dataset.
    Disconnect();
    closeDataSets(lkpAusbildungsart, lkpBeruf);
}

TdmDataBase *TdmDataBase::Instance()
{
    return instance().data();
}

// The first registration of a class wins; a second one is ignored, together with its factory and
// group. Call it before the module is constructed, as the constructor copies the registrations
// into slots.
void TdmDataBase::RegisterCachedList(
    const QMetaObject *listClass, TListFactory factory, TCachedListGroup group)
{
    for (const Registration &r : registrations())
        if (r.ListClass == listClass)
            return;
    registrations().push_back({ listClass, std::move(factory), group });
}

TdmDataBase::Slot *TdmDataBase::slotOf(const QMetaObject *listClass)
{
    for (Slot &s : FLists)
        if (s.ListClass == listClass)
            return &s;
    return nullptr;
}

// Compares with the class name Qt records in the meta-object, for callers that know the list class
// just by its name. The match is exact and case-sensitive.
TdmDataBase::Slot *TdmDataBase::slotOf(const QString &listClassName)
{
    for (Slot &s : FLists)
        if (QLatin1String(s.ListClass->className()) == listClassName)
            return &s;
    return nullptr;
}

// Hands out the list as it stands, without reading or refreshing it, so it can still be empty. The
// result is nullptr for a class that was not registered.
TCustomDBObjectList *TdmDataBase::CachedList(const QMetaObject *listClass) const
{
    const Slot *slot = const_cast<TdmDataBase *>(this)->slotOf(listClass);
    return slot ? slot->List : nullptr;
}

// Const for the caller, yet a miss may read the list or a row, refresh, and change the slot, hence
// the const_cast. A failed database read raises; "not there" gives nullptr. A null OID is answered
// without touching the database.
TPerObjAbs *TdmDataBase::FindCached(const QMetaObject *listClass, const QString &oid) const
{
    if (IsNullOID(oid))
        return nullptr;
    auto *self = const_cast<TdmDataBase *>(this);
    return self->findIn(self->slotOf(listClass), oid);
}

QString TdmDataBase::CachedCaption(const QMetaObject *listClass, const QString &oid) const
{
    QString caption;
    captionOf([&] { return FindCached(listClass, oid); }, caption);
    return caption;
}

TCustomDBObjectList *TdmDataBase::CachedList(const QString &listClassName) const
{
    const Slot *slot = const_cast<TdmDataBase *>(this)->slotOf(listClassName);
    return slot ? slot->List : nullptr;
}

TPerObjAbs *TdmDataBase::FindCached(const QString &listClassName, const QString &oid) const
{
    if (IsNullOID(oid))
        return nullptr;
    auto *self = const_cast<TdmDataBase *>(this);
    return self->findIn(self->slotOf(listClassName), oid);
}

QString TdmDataBase::CachedCaption(const QString &listClassName, const QString &oid) const
{
    QString caption;
    captionOf([&] { return FindCached(listClassName, oid); }, caption);
    return caption;
}

// For a caller with reason to believe the row exists by now: dropping the remembered miss lets
// findIn ask the database again instead of answering nullptr at once.
TPerObjAbs *TdmDataBase::FindCachedAgain(const QMetaObject *listClass, const QString &oid)
{
    if (IsNullOID(oid))
        return nullptr;
    Slot *slot = slotOf(listClass);
    if (slot)
        slot->Missing.remove(oid);
    return findIn(slot, oid);
}

// Looks in places of rising cost: the list, the rows read singly, then the database. The database
// step reads a list not read yet, or refreshes one whose table changed, and if the OID is still
// not there reads the single row. A remembered miss skips the database step, so a screen that
// paints the same unknown OID over and over does not query each time.
TPerObjAbs *TdmDataBase::findIn(Slot *slot, const QString &oid)
{
    if (!slot)
        return nullptr;
    TCustomDBObjectList *list = slot->List;
    if (TPerObjAbs *found = list->Find(oid))
        return found;
    if (TPerObjAbs *found = slot->Found ? slot->Found->Find(oid) : nullptr)
        return found;
    // While a refresh runs, a look-up started by it must not begin another read or refresh; it
    // gets nullptr, and the OID is not noted as missing, so it can be looked for later.
    if (FRefreshing || slot->Missing.contains(oid))
        return nullptr;
    slot->Missing.insert(oid); // also while it is looked for: a read that asks again finds nothing
    try {
        if (list->ObjectState() == posEmpty) {
            if (!list->IsEmpty())
                return nullptr; // filled by hand, not read: no table to look in
            readList(*slot);
        } else if (list->TableChangedSinceRead()) {
            refreshList(*slot); // another workstation may have stored it since the list was read
        }
        if (TPerObjAbs *found = list->Find(oid)) {
            slot->Missing.remove(oid);
            return found;
        }
        // The list may leave out rows that do exist, so absence from the list alone does not
        // settle the matter; the row itself is asked for last.
        return readRow(*slot, oid);
    } catch (const Exception &e) {
        // not found is not known: the next look asks the database again
        slot->Missing.remove(oid);
        // Logged here because the text finders swallow the exception and show an empty text; the
        // log keeps the reason.
        Log(u"FindCached %1 %2: %3"_s.arg(className(slot->ListClass), oid, e.Message()), TLogSeverity::Error);
        throw;
    }
}

void TdmDataBase::readList(Slot &slot)
{
    // Read here, not only by the screens that list it: a look-up asked before any screen read
    // the list (the learner's page right after a start) would otherwise find nothing.
    if (slot.List->ObjectState() == posEmpty && slot.List->IsEmpty())
        slot.List->Read();
}

// Reads one row by OID into a new object and keeps it in the slot's side list. Gives nullptr when
// the item class cannot be created, has no group for reading a row, or the row does not exist.
// newInstance needs an invokable constructor that takes a QObject parent.
TPerObjAbs *TdmDataBase::readRow(Slot &slot, const QString &oid)
{
    const QMetaObject *itemClass = slot.List->GetItemClass();
    // Created without a parent, so the unique_ptr is the sole owner and frees the object on every
    // early return.
    std::unique_ptr<QObject> created(itemClass ? itemClass->newInstance(Q_ARG(QObject *, nullptr)) : nullptr);
    auto *row = qobject_cast<TCustomDBObject *>(created.get());
    if (!row || row->RowReadGroup().isEmpty())
        return nullptr;
    row->OID().SetAsVariant(oid);
    if (!row->ReadRow())
        return nullptr;
    (void)created.release(); // slot.Found owns it
    // beside the list: what screens list stays what the list reads (active learners only, say)
    if (!slot.Found)
        slot.Found = new TPerObjList(this);
    // From now on findIn finds the row without a query, and the same object is handed out each
    // time, so screens that hold it share one state.
    slot.Found->Add(row);
    slot.Missing.remove(oid);
    return row;
}

// Re-reads a list and brings all that hangs on it up to date. The order matters: when Refresh
// raises, the misses stay as they were and no change is announced. The misses are dropped after a
// successful read because new rows may have come in with it.
void TdmDataBase::refreshList(Slot &slot)
{
    // Put back to its former value even when the refresh raises; otherwise findIn would stop
    // asking the database for good.
    const QScopedValueRollback<bool> refreshing(FRefreshing, true);
    const QStringList gone = slot.List->Refresh();
    slot.Missing.clear();
    refreshFound(slot);
    listChanged(slot, gone);
}

// Brings the rows read singly up to date after the list was refreshed. A row the list now reads as
// well would exist twice, so one object must go. Example: the list holds A and a new B2, the side
// list the older B with the same OID; afterwards the list holds A and B, B2 is deleted and the
// side list is empty.
void TdmDataBase::refreshFound(Slot &slot)
{
    if (!slot.Found)
        return;
    QList<TPerObjAbs *> items = slot.List->ItemList();
    QList<TPerObjAbs *> doubles;
    // A copy, because Extract changes the side list during the loop.
    const QList<TPerObjAbs *> found = slot.Found->ItemList();
    for (TPerObjAbs *item : found) {
        auto *row = qobject_cast<TCustomDBObject *>(item);
        TPerObjAbs *read = slot.List->Find(item->OID().AsString());
        if (read) {
            // The list now reads the row: the object that screens may hold takes the place
            // of the one the refresh made.
            if (row && !row->Dirty())
                row->TakeRefreshedRow(*read);
            // Keeps the position the list read for the row, so the sort order stays. An object
            // with unsaved changes moves as well, but keeps its own values.
            items[items.indexOf(read)] = slot.Found->Extract(item);
            doubles << read;
        } else if (row && !row->Dirty()) {
            // The stored values are read into a separate object first, so the held one is left as
            // it was when the row cannot be read.
            const std::unique_ptr<TCustomDBObject> stored = NewRowOf(*row);
            if (stored && stored->ReadRow())
                row->TakeRefreshedRow(*stored);
        }
    }
    if (doubles.isEmpty())
        return;
    slot.List->SetItemList(std::move(items));
    // Deleted only after the list has let go of them, so it does not point at freed objects in
    // between.
    qDeleteAll(doubles);
}

// Puts a row into the list itself, for example one that the list's own reading leaves out. An
// object already in the side list is moved, not copied, so pointers to it stay valid and it has
// one owner at a time. Returns the listed object, or nullptr for a null OID, an unregistered class
// or a row that cannot be read. It announces no change; that is left to the caller.
TPerObjAbs *TdmDataBase::AddToCachedList(const QMetaObject *listClass, const QString &oid)
{
    Slot *slot = slotOf(listClass);
    if (!slot || IsNullOID(oid))
        return nullptr;
    readList(*slot); // an item added to an unread list would come twice when it is read
    if (TPerObjAbs *held = slot->List->Find(oid))
        return held;
    TPerObjAbs *obj = slot->Found ? slot->Found->Find(oid) : nullptr;
    // readRow stores a new row in the side list too, so both branches take the object out of it
    // before the list adopts it.
    if (obj)
        slot->Found->Extract(obj);
    else if (TPerObjAbs *row = readRow(*slot, oid))
        obj = slot->Found->Extract(row);
    if (obj)
        slot->List->Add(obj);
    return obj;
}

// Collects changes and queues one notification for the event loop. If one pass refreshes three
// lists, the first call queues notifyChanged and the other two only add their class, so observers
// hear once, after the pass has ended. With this as context, Qt drops the queued call when the
// module is destroyed first.
void TdmDataBase::listChanged(const Slot &slot, const QStringList &goneOIDs)
{
    // Comes before the early return below: a list already noted as changed can still bring further
    // deleted OIDs.
    if (slot.ListClass == &TAusbildungList::staticMetaObject)
        FGoneAusbildungen << goneOIDs;
    if (FChanged.contains(slot.ListClass))
        return;
    if (FChanged.isEmpty())
        QMetaObject::invokeMethod(
            this, [this] { notifyChanged(); }, Qt::QueuedConnection);
    FChanged << slot.ListClass;
}

void TdmDataBase::notifyChanged()
{
    // Emptied before anything is told, so a refresh started by an observer finds FChanged empty
    // and queues a notification of its own.
    const QList<const QMetaObject *> changed = std::exchange(FChanged, {});
    // The datasets go first, so observers that read from them see the refreshed rows. A dataset
    // bound to no list, or to one not read from the database, fails the cast and is left alone.
    for (int i = 0; i < LookupDataSetCount; ++i) {
        TtiDataSet *dataSet = FDataSets[i].DataSet;
        const auto *list = qobject_cast<const TCustomDBObjectList *>(dataSet->ObjectList());
        if (list && changed.contains(list->metaObject()))
            RefreshDataSetIfActive(dataSet);
    }
    const std::pair<const QMetaObject *, TCustomSubject *> subjects[] = {
        { &TFahrschuelerList::staticMetaObject, ObserverManager().SubjectFahrschueler() },
        { &TAusbildungList::staticMetaObject, ObserverManager().SubjectAusbildung() },
        { &TFahrlehrerList::staticMetaObject, ObserverManager().SubjectFahrlehrer() },
        { &TKontoList::staticMetaObject, ObserverManager().SubjectKonto() },
        { &TBuchkontoList::staticMetaObject, ObserverManager().SubjectBuchkonto() },
    };
    for (const auto &[listClass, subject] : subjects)
        if (changed.contains(listClass))
            subject->NotifyChange(ChangeKind::Changed);
    // a training deleted elsewhere leaves the screens that hold it
    const QStringList gone = std::exchange(FGoneAusbildungen, {});
    for (const QString &oid : gone) {
        TSubjectAusbildung *subject = ObserverManager().SubjectAusbildung();
        subject->SetOID(oid);
        subject->NotifyChange(ChangeKind::Deleted);
    }
}

// Compares the change counter of each list's table with the one noted when the list was read, and
// re-reads the lists that differ. One query fetches all counters, so a call without changes costs
// a single round trip. Example: counters 12 and 7 against read versions 12 and 5 refresh the
// second list alone.
void TdmDataBase::RefreshCachedLists()
{
    if (FRefreshing)
        return;
    // Uses up the pass given by a TCheckedScope: the first call inside the scope is skipped, a
    // second one checks again.
    if (std::exchange(FCheckedByCaller, false))
        return;
    std::vector<Slot *> followed;
    QStringList tables;
    for (Slot &s : FLists) {
        // Done for every slot, also for lists not compared below, so an OID once not found is
        // looked for again after each check.
        s.Missing.clear();
        const QString table = s.List->GetVersionName();
        // Leaves out lists that were not read yet, have no table counter, or were read without a
        // known version; there is nothing to compare for them.
        if (s.List->ObjectState() != posEmpty && !table.isEmpty() && s.List->ReadVersion() >= 0) {
            followed.push_back(&s);
            tables << table;
        }
    }
    if (followed.empty())
        return;
    THelperTableVersions counters(tables);
    try {
        // The counters are matched to the lists by position, so a result of another length cannot
        // be assigned and counts as a failure.
        if (!counters.Execute() || counters.Counts().size() != tables.size()) {
            refreshFailed({});
            return;
        }
    } catch (const Exception &e) {
        Log(u"RefreshCachedLists: %1"_s.arg(e.Message()), TLogSeverity::Error);
        refreshFailed(e.Message());
        return;
    }
    // A connection made again may have missed changes it was told of by nothing: every list
    // is read again.
    const quint64 reconnects = gTIPerMgr().Reconnects();
    // Reached only once the counters were read, so a reconnect is not forgotten when that query
    // fails; the next call still sees the difference.
    const bool reconnected = std::exchange(FReconnectsSeen, reconnects) != reconnects;
    QString failure;
    for (std::size_t i = 0; i < followed.size(); ++i) {
        Slot &slot = *followed[i];
        if (!reconnected && counters.Counts().at(qsizetype(i)) == slot.List->ReadVersion())
            continue;
        // Caught for each list, so one that fails does not keep the others from being refreshed.
        // The first error text is the one shown, the log has them all.
        try {
            refreshList(slot);
        } catch (const Exception &e) {
            // the list stays as it was; its next use tries again
            Log(u"RefreshCachedLists %1: %2"_s.arg(className(slot.ListClass), e.Message()),
                TLogSeverity::Error);
            if (failure.isEmpty())
                failure = e.Message();
        }
    }
    // A pass without failure resets the flag, also when no list had changed, so the next failure
    // is reported again.
    if (!failure.isEmpty())
        refreshFailed(failure);
    else
        FRefreshFailed = false;
}

// The flag is set before the dialog opens, so a further failure that comes in while the message
// waits does not open a second one. An empty reason leaves the message without its second
// paragraph.
void TdmDataBase::refreshFailed(const QString &reason)
{
    // said once until a refresh succeeds again: the screens ask before each use
    if (std::exchange(FRefreshFailed, true))
        return;
    QString text = u"Die Listen konnten nicht aus der Datenbank aktualisiert werden; sie zeigen den Stand "
                   u"ihres letzten Lesens, Änderungen anderer Arbeitsplätze fehlen darin."_s;
    if (!reason.isEmpty())
        text += u"\n\n"_s + reason;
    ShowMessageDlg(text, mtWarning, mbOK);
}

// True for objects held by a list or a side list, false for nullptr. Nothing is read from the
// database.
bool TdmDataBase::IsCached(const TPerObjAbs *obj) const
{
    for (const Slot &s : FLists)
        if (obj && (s.List->IndexOf(obj) >= 0 || (s.Found && s.Found->IndexOf(obj) >= 0)))
            return true;
    return false;
}

// Replaces the values of a held object by the stored ones and keeps the object itself, so pointers
// in screens stay valid. Returns true when the object is still held with fresh values; false for
// nullptr, for an object no slot holds, or when its row is gone. After false the list may have
// dropped the object, so the pointer should not be used further.
bool TdmDataBase::ReloadCached(TPerObjAbs *obj)
{
    if (!obj)
        return false;
    for (Slot &s : FLists) {
        if (s.List->IndexOf(obj) < 0 && (!s.Found || s.Found->IndexOf(obj) < 0))
            continue;
        auto *item = qobject_cast<TCustomDBObject *>(obj);
        // The cheap way: one row is read instead of the whole list. Classes without a group for
        // reading a row fall through to a full refresh.
        if (item && !item->RowReadGroup().isEmpty()) {
            const std::unique_ptr<TCustomDBObject> row = NewRowOf(*item);
            if (!row || !row->ReadRow()) {
                refreshList(s); // the row is gone: the list lets it go
                return false;
            }
            item->TakeRefreshedRow(*row);
            // The object was changed in place without a list refresh, so datasets and observers
            // have to be told here.
            listChanged(s);
            return true;
        }
        if (obj->Dirty()) {
            // unsaved changes would keep the stored values out, and so would the version they were
            // made on when the row holds it still
            obj->SetObjectState(posClean);
            obj->SetRecordVersion(0);
        }
        refreshList(s);
        return s.List->IndexOf(obj) >= 0;
    }
    return false;
}

// For a caller that has just checked the lists itself: the next RefreshCachedLists within the
// scope is skipped. A null module is accepted and makes the scope do nothing.
TdmDataBase::TCheckedScope::TCheckedScope(TdmDataBase *module)
    : FModule(module)
{
    if (FModule)
        FModule->FCheckedByCaller = true;
}

TdmDataBase::TCheckedScope::~TCheckedScope()
{
    // Takes back a pass that was not used, so it cannot suppress a later check outside the scope.
    if (FModule)
        FModule->FCheckedByCaller = false;
}

// A failure is both kept in FConnectError and raised again: the caller can react at once, and
// CheckDBVersion can show the reason later. A new attempt clears the old text first.
void TdmDataBase::Connect()
{
    FConnectError.clear();
    FReconnectsSeen = gTIPerMgr().Reconnects();
    const TFbConnectParams params = GetDatabaseConnectParams();
    const QString databaseName = params.DatabaseName;
    try {
        gTIPerMgr().ConnectDatabase(QStringLiteral("IBX"), params);
    } catch (const Exception &e) {
        // The version check names the database that was tried, not one configured later.
        FConnectError = QString::fromUtf8(DBUnreachableMessage).arg(databaseName, e.Message());
        throw;
    }
}

void TdmDataBase::Disconnect()
{
    gTIPerMgr().DisconnectDatabase(GetDatabaseFileName());
}

// 0 stands for "not known": no result, or a query that failed. WrongDBVersionText then shows its
// general message, without naming a version.
int TdmDataBase::GetDBVersion() const
{
    THelperDBVersion helper;
    try {
        return helper.Execute() ? helper.DBVersion() : 0;
    } catch (const std::exception &) {
        return 0;
    }
}

bool TdmDataBase::DBVersionOk() const
{
    return GetDBVersion() == SchemaVersion;
}

// Gives 0, like GetDBVersion, when the query brings no result or raises, so callers need not
// handle exceptions.
int TdmDataBase::GetStandardBerichtVersion() const
{
    THelperStandardBerichtVersion helper(17300);
    try {
        return helper.Execute() ? helper.ReportVersion() : 0;
    } catch (const std::exception &) {
        return 0;
    }
}

// Replaces the immediate exit after a failed version check. An empty function restores it.
void TdmDataBase::SetTerminationHandler(std::function<void()> handler)
{
    terminationHandler() = std::move(handler);
}

// Inserts a reason after the first line of the general message. Without a line break in the
// message indexOf gives -1, so firstLine becomes 0 and the reason stands before the whole text. An
// unknown version, or one that equals the schema, has no reason to add.
QString WrongDBVersionText(int version)
{
    const QString message = QString::fromUtf8(WrongDBVersionMessage);
    if (version <= 0 || version == SchemaVersion)
        return message;
    const qsizetype firstLine = message.indexOf(u'\n') + 1;
    // Must be asked before the comparison below: during an upgrade the stored number is the target
    // version plus UpgradingVersionBase and would be reported as a plain older or newer version. A
    // stored UpgradingVersionBase + 12 is shown as 12.
    if (SchemaUpgradeUnfinished(version))
        return message.left(firstLine)
            + u"Ihre Aktualisierung auf die Datenbankversion %1 läuft gerade oder wurde unterbrochen: "
              "Bitte rufen Sie lenzora-setup --datenbank-aktualisieren auf, wenn sie unterbrochen "
              "wurde.\n"_s.arg(version - UpgradingVersionBase)
            + message.mid(firstLine);
    const QString reason = version > SchemaVersion
        ? u"Sie stammt von einer neueren Version von Lenzora (Datenbankversion %1, dieses Programm: %2): "
          u"Bitte "
          "aktualisieren Sie das Programm.\n"_s
        : u"Sie stammt von einer früheren Version von Lenzora (Datenbankversion %1, dieses Programm: %2) und "
          "muss erst mit lenzora-setup ergänzt werden.\n"_s;
    return message.left(firstLine) + reason.arg(version).arg(SchemaVersion) + message.mid(firstLine);
}

// Returns true when the connection answers and the version fits; otherwise it shows the reason and
// ends the program. False is returned only when a termination handler is set and comes back, so
// the caller must stop its own start-up then. A version already known can be passed in, which
// saves the query.
bool TdmDataBase::CheckDBVersion(std::optional<int> version)
{
    QString message;
    TtiPerMgr &perMgr = gTIPerMgr();
    if (!perMgr.Connected()) {
        message = !FConnectError.isEmpty()
            ? FConnectError
            : QString::fromUtf8(DBUnreachableMessage)
                  .arg(GetDatabaseFileName(), u"Keine Verbindung zur Datenbank."_s);
    } else {
        try {
            // Locks and releases a connection only to see whether one can be had; a failure here
            // gives a message about the connection instead of one about a wrong version.
            perMgr.UnlockConnection(perMgr.LockConnection(perMgr.DefaultDBConnectionName()));
        } catch (const Exception &e) {
            message
                = QString::fromUtf8(DBUnreachableMessage).arg(perMgr.DefaultDBConnectionName(), e.Message());
        }
    }
    if (message.isEmpty()) {
        const int found = version ? *version : GetDBVersion();
        if (found == SchemaVersion)
            return true;
        message = WrongDBVersionText(found);
        // let go before the message waits for a click: the upgrade it asks for needs the database
        // free of this workstation
        perMgr.DisconnectDatabase();
    }
    ShowMessageDlg(message, mtError, mbOK);
    if (terminationHandler())
        terminationHandler()();
    else
        terminateAtOnce();
    return false;
}

// Clears first, so binding a dataset again does not define its fields twice.
void TdmDataBase::AddLookupFieldDefs(TtiDataSet &dataSet)
{
    dataSet.ClearFieldDefs();
    dataSet.AddFieldDef(u"OIDAsString"_s, TFieldType::ftString, 16);
    dataSet.AddFieldDef(u"Caption"_s, TFieldType::ftString);
}

void TdmDataBase::RefreshDataSetIfActive(TtiDataSet *dataSet)
{
    if (dataSet && dataSet->Active())
        dataSet->Refresh();
}

// The class name tells the dataset which item class the list holds. Neither opens nor reads
// anything; the list can be nullptr when its class is not registered.
void TdmDataBase::bindDataSet(TLookupDataSet which, const QString &className, TPerObjList *list)
{
    TtiDataSet &dataSet = LookupDataSet(which);
    dataSet.SetObjectClassName(className);
    dataSet.SetObjectList(list);
}

// Both ends are included, in the order of the enumeration.
void TdmDataBase::closeDataSets(TLookupDataSet first, TLookupDataSet last)
{
    for (int i = first; i <= last; ++i)
        FDataSets[i].DataSet->Close();
}

// Connects the master-data datasets with their lists and defines their fields. It neither reads
// the lists nor opens the datasets, and may be called again.
void TdmDataBase::BindStammdatenDatasets()
{
    for (int i = 0; i <= LastStammdaten - FirstStammdaten; ++i) {
        const StammdatenBinding &b = stammdatenBinding(i);
        bindDataSet(b.Which, className(b.ObjectClass), CachedList(b.ListClass));
        if (b.Which == lkpZusatzkosten)
            continue; // its fields are fixed
        TtiDataSet &dataSet = LookupDataSet(b.Which);
        AddLookupFieldDefs(dataSet);
        for (const TFieldDef &field : b.ExtraFields)
            dataSet.AddFieldDef(field.Name, field.DataType, field.Size);
    }
}

void TdmDataBase::OpenStaticLookups()
{
    // Must stand in the order of the enumerators from FirstStatic to LastStatic, because the
    // position alone picks the dataset. A list out of place would show under the wrong dataset.
    TPerObjList *lists[] = { FLkpFahrzeugtyp, FLkpFamilienstand, FLkpPraxisFahrtart, FLkpPruefart,
        FLkpPruefergebnis, FLkpZahlweise, FLkpKontotyp };
    for (int i = FirstStatic; i <= LastStatic; ++i) {
        TPerObjList *list = lists[i - FirstStatic];
        // The item class of a static lookup list is its name without the suffix "List".
        bindDataSet(static_cast<TLookupDataSet>(i), list->ClassName().chopped(4), list);
        LookupDataSet(static_cast<TLookupDataSet>(i)).Open();
    }
}

// Reads the lists before their datasets are opened, so these show the rows from the start. A list
// that is not registered is skipped in each step and its dataset stays closed.
void TdmDataBase::LoadDynamicLookups()
{
    auto *postleitzahlen = Cached<TLkpPostleitzahlList>();
    auto *staatsangehoerigkeiten = Cached<TLkpStaatsangehoerigkeitList>();
    auto *berufe = Cached<TLkpBerufList>();
    if (postleitzahlen)
        postleitzahlen->Read();
    ExecuteVisitor(QString::fromLatin1(ReadLookupDynamicGroup), staatsangehoerigkeiten);
    ExecuteVisitor(QString::fromLatin1(ReadLookupDynamicGroup), berufe);

    bindDataSet(lkpPostleitzahl, className(&TLkpPostleitzahl::staticMetaObject), postleitzahlen);
    TtiDataSet &plz = tblLkpPostleitzahl();
    // Only this dataset gets its fields here; the other two have theirs from the constructor.
    // Clearing keeps a second load from doubling them.
    plz.ClearFieldDefs();
    plz.AddFieldDef(u"OIDAsString"_s, TFieldType::ftString, 16);
    plz.AddFieldDef(u"PLZ"_s, TFieldType::ftString, 8);
    plz.AddFieldDef(u"Ort"_s, TFieldType::ftString, 40);
    bindDataSet(lkpStaatsangehoerigkeit, className(&TLkpStaatsangehoerigkeit::staticMetaObject),
        staatsangehoerigkeiten);
    bindDataSet(lkpBeruf, className(&TLkpBeruf::staticMetaObject), berufe);
    for (TLookupDataSet which : { lkpPostleitzahl, lkpStaatsangehoerigkeit, lkpBeruf })
        if (LookupDataSet(which).ObjectList())
            LookupDataSet(which).Open();
}

// Two lists come from the database and two from texts in the settings. The settings come last,
// since fillFromSetting raises for an unreadable value; the database lists are read by then.
void TdmDataBase::LoadBuchhaltungLists()
{
    if (auto *preislisten = Cached<TPreislisteList>())
        preislisten->Read();
    if (auto *zusatzkosten = Cached<TZusatzkostenList>())
        zusatzkosten->Read();
    const TBuchhaltungSettings &settings = *GetOptions().Buchhaltung();
    fillFromSetting(Cached<TMwStSatzList>(), settings.MwStSatzValues(), u"MwStSatzValues"_s);
    fillFromSetting(Cached<TBuchungskreisList>(), settings.BuchungskreisValues(), u"Buchungskreise"_s);
}

// Accepts nullptr, so the result of Cached can be passed on without a check of its own.
void TdmDataBase::ExecuteVisitor(const QString &groupName, TPerObjAbs *visited)
{
    if (visited)
        ExecuteVisitorGroup(groupName, visited);
}

void TdmDataBase::ExecuteVisitorIfNamed(const QString &groupName, TPerObjAbs *visited)
{
    if (!groupName.isEmpty())
        ExecuteVisitor(groupName, visited);
}

// Closes the datasets before the lists beneath them are emptied, so no open dataset stands on a
// cleared list. The misses and the rows read singly are dropped as well; otherwise finders would
// go on answering from the old state.
void TdmDataBase::CloseStammdaten()
{
    closeDataSets(FirstStammdaten, LastStammdaten);
    for (Slot &s : FLists)
        if (s.Group == TCachedListGroup::Stammdaten) {
            s.List->Clear();
            s.Missing.clear();
            if (s.Found)
                s.Found->Clear();
        }
}

// The same order as in CloseStammdaten, for the last three datasets and the lists of the dynamic
// group.
void TdmDataBase::CloseDynamicLookups()
{
    closeDataSets(lkpPostleitzahl, lkpBeruf);
    for (Slot &s : FLists)
        if (s.Group == TCachedListGroup::DynamicLookup) {
            s.List->Clear();
            s.Missing.clear();
            if (s.Found)
                s.Found->Clear();
        }
}

void TdmDataBase::GetPraxisFahrtartName(const QString &key, QString &name) const
{
    // Answered from the list filled in the constructor, so it needs no connection.
    FLkpPraxisFahrtart->GetNameByKey(key, name);
}

void TdmDataBase::GetPraxisFahrtartShortName(const QString &key, QString &shortName) const
{
    FLkpPraxisFahrtart->GetShortNameByKey(key, shortName);
}

// --- finders by OID --------------------------------------------------------------------------

TAusbildung *TdmDataBase::FindAusbildung(const QString &oid) const
{
    // Here and in the finders below the cast is unchecked: it relies on each list class holding
    // items of its own type. Each gives nullptr when nothing is found and lets an exception from a
    // failed database read pass.
    return static_cast<TAusbildung *>(FindCached(&TAusbildungList::staticMetaObject, oid));
}

TAusbildungsart *TdmDataBase::FindAusbildungsart(const QString &oid) const
{
    return static_cast<TAusbildungsart *>(FindCached(&TAusbildungsartList::staticMetaObject, oid));
}

TFahrschueler *TdmDataBase::FindFahrschueler(const QString &oid) const
{
    return static_cast<TFahrschueler *>(FindCached(&TFahrschuelerList::staticMetaObject, oid));
}

TFahrpruefer *TdmDataBase::FindFahrpruefer(const QString &oid) const
{
    return static_cast<TFahrpruefer *>(FindCached(&TFahrprueferList::staticMetaObject, oid));
}

TFahrlehrer *TdmDataBase::FindFahrlehrer(const QString &oid) const
{
    return static_cast<TFahrlehrer *>(FindCached(&TFahrlehrerList::staticMetaObject, oid));
}

TFahrschule *TdmDataBase::FindFahrschule(const QString &oid) const
{
    return static_cast<TFahrschule *>(FindCached(&TFahrschuleList::staticMetaObject, oid));
}

TFahrzeug *TdmDataBase::FindFahrzeug(const QString &oid) const
{
    return static_cast<TFahrzeug *>(FindCached(&TFahrzeugList::staticMetaObject, oid));
}

TTheoriethema *TdmDataBase::FindTheoriethema(const QString &oid) const
{
    if (auto *thema = static_cast<TTheoriethema *>(FindCached(&TTheoriethemaList::staticMetaObject, oid)))
        return thema;
    // a curriculum topic that the curriculum options leave out now: its lessons keep it
    return FindRahmenplanThema(oid);
}

TMandant *TdmDataBase::FindMandant(const QString &oid) const
{
    return static_cast<TMandant *>(FindCached(&TMandantList::staticMetaObject, oid));
}

TBuchkonto *TdmDataBase::FindBuchkonto(const QString &oid) const
{
    return static_cast<TBuchkonto *>(FindCached(&TBuchkontoList::staticMetaObject, oid));
}

TKonto *TdmDataBase::FindKonto(const QString &oid) const
{
    return static_cast<TKonto *>(FindCached(&TKontoList::staticMetaObject, oid));
}

// --- price lookups of the database module --------------------------------------------------

namespace {
// Gives a pointer into the cached price list, valid as long as that object lives, so the callers
// use it at once and do not keep it. A price list not cached yet is read by FindCached.
const TPreisDaten *cachedPreisDaten(const TdmDataBase &dm, const QString &preislisteOID)
{
    const auto *liste
        = static_cast<const TPreisliste *>(dm.FindCached(&TPreislisteList::staticMetaObject, preislisteOID));
    return liste ? &liste->PreisDaten() : nullptr;
}
} // namespace

bool TdmDataBase::GetGrundbetragPreis(
    const QString &preislisteOID, int klassen, bool wiederholung, TPreisWert &preis) const
{
    // False when the price list is not found, in which case preis is left untouched; otherwise the
    // price data decides. The exception of a failed read passes to the caller, unlike in the text
    // finders.
    const TPreisDaten *daten = cachedPreisDaten(*this, preislisteOID);
    return daten && daten->GetGrundbetragPreis(klassen, wiederholung, preis);
}

Currency TdmDataBase::GetGrundbetrag(const QString &preislisteOID, int klassen, bool wiederholung) const
{
    const TPreisDaten *daten = cachedPreisDaten(*this, preislisteOID);
    // An unknown price list gives a default Currency, which a caller cannot tell apart from a
    // price of that amount. Where the difference matters, use the variant that returns bool.
    return daten ? daten->GetGrundbetrag(klassen, wiederholung) : Currency();
}

bool TdmDataBase::GetFahrstundePreis(
    const QString &preislisteOID, int klasse, const QString &fahrtart, TPreisWert &preis) const
{
    const TPreisDaten *daten = cachedPreisDaten(*this, preislisteOID);
    return daten && daten->GetFahrstundePreis(klasse, fahrtart, preis);
}

Currency TdmDataBase::GetFahrstundeBetrag(
    const QString &preislisteOID, int klasse, const QString &fahrtart) const
{
    const TPreisDaten *daten = cachedPreisDaten(*this, preislisteOID);
    return daten ? daten->GetFahrstundeBetrag(klasse, fahrtart) : Currency();
}

bool TdmDataBase::GetPruefungPreis(
    const QString &preislisteOID, int klasse, const QString &pruefart, TPreisWert &preis) const
{
    const TPreisDaten *daten = cachedPreisDaten(*this, preislisteOID);
    return daten && daten->GetPruefungPreis(klasse, pruefart, preis);
}

Currency TdmDataBase::GetPruefungBetrag(
    const QString &preislisteOID, int klasse, const QString &pruefart) const
{
    const TPreisDaten *daten = cachedPreisDaten(*this, preislisteOID);
    return daten ? daten->GetPruefungBetrag(klasse, pruefart) : Currency();
}

// --- texts by OID ---------------------------------------------------------------------------

void TdmDataBase::GetAusbildungCaption(const QString &oid, QString &caption) const
{
    // The caption methods from here on share captionOf: nothing found, a null OID or a failed read
    // each give an empty text. They may be used while painting, as repeated misses are answered
    // from memory.
    captionOf([&] { return FindAusbildung(oid); }, caption);
}

void TdmDataBase::GetAusbildungsartCaption(const QString &oid, QString &caption) const
{
    captionOf([&] { return FindAusbildungsart(oid); }, caption);
}

void TdmDataBase::GetFahrprueferCaption(const QString &oid, QString &caption) const
{
    captionOf([&] { return FindFahrpruefer(oid); }, caption);
}

void TdmDataBase::GetFahrlehrerCaption(const QString &oid, QString &caption) const
{
    captionOf([&] { return FindFahrlehrer(oid); }, caption);
}

void TdmDataBase::GetFahrschuleCaption(const QString &oid, QString &caption) const
{
    captionOf([&] { return FindFahrschule(oid); }, caption);
}

void TdmDataBase::GetFahrzeugCaption(const QString &oid, QString &caption) const
{
    captionOf([&] { return FindFahrzeug(oid); }, caption);
}

void TdmDataBase::GetTheoriethemaCaption(const QString &oid, QString &caption) const
{
    captionOf([&] { return FindTheoriethema(oid); }, caption);
}

void TdmDataBase::GetMandantCaption(const QString &oid, QString &caption) const
{
    captionOf([&] { return FindMandant(oid); }, caption);
}

void TdmDataBase::GetBuchkontoCaption(const QString &oid, QString &caption) const
{
    captionOf([&] { return FindBuchkonto(oid); }, caption);
}

void TdmDataBase::GetKontoCaption(const QString &oid, QString &caption) const
{
    captionOf([&] { return FindKonto(oid); }, caption);
}

void TdmDataBase::GetFahrlehrerName(const QString &oid, QString &name) const
{
    // Goes through FoundOrNil as captionOf does, because another field than the caption is wanted;
    // a failed read shows as an empty name.
    const TFahrlehrer *fahrlehrer = FoundOrNil([&] { return FindFahrlehrer(oid); });
    name = fahrlehrer ? fahrlehrer->Name() : QString();
}

void TdmDataBase::GetFahrschuleNameMitAnschrift(const QString &oid, QString &text) const
{
    const TFahrschule *fahrschule = FoundOrNil([&] { return FindFahrschule(oid); });
    text = fahrschule ? fahrschule->GetNameMitAnschrift() : QString();
}

void TdmDataBase::GetFahrschuleOrt(const QString &oid, QString &ort) const
{
    const TFahrschule *fahrschule = FoundOrNil([&] { return FindFahrschule(oid); });
    ort = fahrschule ? fahrschule->Ort() : QString();
}

int TdmDataBase::GetFahrlehrerIdxNummer(const QString &oid) const
{
    const TFahrlehrer *fahrlehrer = FoundOrNil([&] { return FindFahrlehrer(oid); });
    // -1 means not found or not readable, so check for it before using the result as an index.
    return fahrlehrer ? fahrlehrer->IdxNummer() : -1;
}

// --- filters --------------------------------------------------------------------------------

void TdmDataBase::FilterVisibleAusbildung(const TPerObjAbs *data, bool &include)
{
    // Excluded unless proven visible: a null pointer, an object of another class and a training
    // whose type is not found all stay out.
    include = false;
    if (const auto *ausbildung = qobject_cast<const TAusbildung *>(data))
        if (const TAusbildungsart *art = ausbildung->GetAusbildungsart())
            include = art->IsVisibleInFahrausbildung();
}

void TdmDataBase::FilterRecordVisibleAusbildung(const TtiDataSet &dataSet, bool &accept)
{
    // Lets a dataset filter use the same rule as the list filter, applied to the record the
    // dataset stands on.
    FilterVisibleAusbildung(dataSet.CurrentObject(), accept);
}

void TdmDataBase::FilterAktivFahrschueler(const TPerObjAbs *data, bool &include)
{
    // The filters for active records differ only in the class they accept; an object of another
    // class is left out.
    filterAktiv<TFahrschueler>(data, include);
}

void TdmDataBase::FilterAktivFahrlehrer(const TPerObjAbs *data, bool &include)
{
    filterAktiv<TFahrlehrer>(data, include);
}

void TdmDataBase::FilterAktivFahrzeug(const TPerObjAbs *data, bool &include)
{
    filterAktiv<TFahrzeug>(data, include);
}

void TdmDataBase::FilterAktivFahrschule(const TPerObjAbs *data, bool &include)
{
    filterAktiv<TFahrschule>(data, include);
}
