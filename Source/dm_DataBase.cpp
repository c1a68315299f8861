/*
 * Builds the program's cached lists from a table of factories and answers lookups in them by class
 * or class name. The table is filled before a module exists; the constructor then runs each
 * factory once and keeps the results as slots, which the finders and the two close methods walk.
 * Finders search what a list holds at that moment and do not load it. Connecting and the version
 * queries go through the persistence layer, with the file name and account of the configured
 * database.
 */
#include "dm_DataBase.h"

#include "Database/u_Schema.h"
#include "Models/Helper/u_DBHelper.h"
#include "Platform/Persistence/PerMgr.h"
#include "u_DatabasePath.h"
#include "u_Utilities.h"

#include <QPointer>

namespace {

struct Registration
{
    const QMetaObject *ListClass;
    TdmDataBase::TListFactory Factory;
    TCachedListGroup Group;
};

// A function-local static is built on first use, so a unit may register before anything else here
// has run.
std::vector<Registration> &registrations()
{
    static std::vector<Registration> r;
    return r;
}

// The QPointer turns null when its module is destroyed, so Instance() then gives nullptr instead
// of a dangling pointer; it does not fall back to an older module.
QPointer<TdmDataBase> &instance()
{
    static QPointer<TdmDataBase> i;
    return i;
}

template <class L>
L *filled(QObject *owner)
{
    auto *list = new L(owner);
    list->FillItems();
    return list;
}

} // namespace

// The fixed lookups are filled in the initialiser list, so they are complete before the first
// registered factory runs.
TdmDataBase::TdmDataBase(QObject *owner)
    : QObject(owner),
      FLkpFahrzeugtyp(filled<TLkpFahrzeugtypList>(this)),
      FLkpFamilienstand(filled<TLkpFamilienstandList>(this)),
      FLkpPraxisFahrtart(filled<TLkpPraxisFahrtartList>(this)),
      FLkpPruefart(filled<TLkpPruefartList>(this)),
      FLkpPruefergebnis(filled<TLkpPruefergebnisList>(this)),
      FLkpZahlweise(filled<TLkpZahlweiseList>(this)),
      FLkpKontotyp(filled<TLkpKontotypList>(this))
{
    // The table is read only here: a class registered after this loop gets no slot in this module,
    // and CachedList returns nullptr for it.
    for (const Registration &r : registrations())
        FLists.push_back({r.ListClass, r.Group, r.Factory(this)});
    // Set last, so a factory that calls Instance() during construction does not get this module
    // yet.
    instance() = this;
}

TdmDataBase::~TdmDataBase()
{
    Disconnect();
}

TdmDataBase *TdmDataBase::Instance()
{
    return instance().data();
}

void TdmDataBase::RegisterCachedList(const QMetaObject *listClass, TListFactory factory, TCachedListGroup group)
{
    // The first registration of a class wins; a repeated one is dropped with its factory and
    // group, so no class gets two slots.
    for (const Registration &r : registrations())
        if (r.ListClass == listClass)
            return;
    registrations().push_back({listClass, std::move(factory), group});
}

TCustomDBObjectList *TdmDataBase::CachedList(const QMetaObject *listClass) const
{
    // Compares the meta-object's address, so a list registered under a derived class is not found
    // by its base class.
    for (const Slot &s : FLists)
        if (s.ListClass == listClass)
            return s.List;
    return nullptr;
}

TPerObjAbs *TdmDataBase::FindCached(const QMetaObject *listClass, const QString &oid) const
{
    if (IsNullOID(oid))
        return nullptr;
    const TCustomDBObjectList *list = CachedList(listClass);
    return list ? list->Find(oid) : nullptr;
}

QString TdmDataBase::CachedCaption(const QMetaObject *listClass, const QString &oid) const
{
    const TPerObjAbs *obj = FindCached(listClass, oid);
    return obj ? obj->Caption() : QString();
}

TCustomDBObjectList *TdmDataBase::CachedList(const QString &listClassName) const
{
    for (const Slot &s : FLists)
        if (QLatin1String(s.ListClass->className()) == listClassName)
            return s.List;
    return nullptr;
}

TPerObjAbs *TdmDataBase::FindCached(const QString &listClassName, const QString &oid) const
{
    if (IsNullOID(oid))
        return nullptr;
    const TCustomDBObjectList *list = CachedList(listClassName);
    return list ? list->Find(oid) : nullptr;
}

QString TdmDataBase::CachedCaption(const QString &listClassName, const QString &oid) const
{
    const TPerObjAbs *obj = FindCached(listClassName, oid);
    return obj ? obj->Caption() : QString();
}

void TdmDataBase::Connect()
{
    gTIPerMgr().ConnectDatabase(QStringLiteral("IBX"),
                                {GetDatabaseFileName(), GetDatabaseUserName(), GetDatabasePassword()});
}

void TdmDataBase::Disconnect()
{
    // The connection is named by the file name configured now, which must still be the one Connect
    // used.
    gTIPerMgr().DisconnectDatabase(GetDatabaseFileName());
}

int TdmDataBase::GetDBVersion() const
{
    THelperDBVersion helper;
    try {
        // A query without a result and a thrown std::exception both end as 0, so the caller needs
        // no handler of its own.
        return helper.Execute() ? helper.DBVersion() : 0;
    } catch (const std::exception &) {
        return 0;
    }
}

bool TdmDataBase::DBVersionOk() const
{
    // An unreadable version arrives as 0 and is compared like any other number, so a failed query
    // is not told apart from a differing schema.
    return GetDBVersion() == SchemaVersion;
}

int TdmDataBase::GetStandardBerichtVersion() const
{
    THelperStandardBerichtVersion helper(17300);
    try {
        return helper.Execute() ? helper.ReportVersion() : 0;
    } catch (const std::exception &) {
        return 0;
    }
}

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

void TdmDataBase::CloseStammdaten()
{
    // Only the contents go; the list objects and their slots stay, so pointers from CachedList
    // remain usable.
    for (const Slot &s : FLists)
        if (s.Group == TCachedListGroup::Stammdaten)
            s.List->Clear();
}

void TdmDataBase::CloseDynamicLookups()
{
    for (const Slot &s : FLists)
        if (s.Group == TCachedListGroup::DynamicLookup)
            s.List->Clear();
}

void TdmDataBase::GetPraxisFahrtartName(const QString &key, QString &name) const
{
    FLkpPraxisFahrtart->GetNameByKey(key, name);
}

void TdmDataBase::GetPraxisFahrtartShortName(const QString &key, QString &shortName) const
{
    FLkpPraxisFahrtart->GetShortNameByKey(key, shortName);
}
