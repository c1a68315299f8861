/*
 * Delivers change notices to attached screens by direct, synchronous calls. A notifier first sets
 * the changed object or OID on a subject, then calls NotifyChange, which stores the kind, walks
 * the observers and finally clears the payload. Observers must therefore read the payload inside
 * SubjectChanged. Subjects hold plain pointers they do not own, so detaching in time is the
 * observer's duty.
 */
#include "Core/u_ObserverManager.h"

#include "Platform/Widgets/Forms.h"

#include <QScopeGuard>
#include <algorithm>

bool TBaseSubject::IsAttached(const SubjectObserver *observer) const
{
    // Compares addresses only and never dereferences, so it can be asked about an observer that
    // has since been destroyed.
    return std::find(FObservers.begin(), FObservers.end(), observer) != FObservers.end();
}

void TBaseSubject::attach(SubjectObserver *observer)
{
    FObservers.push_back(observer);
}

void TBaseSubject::detach(SubjectObserver *observer)
{
    // An observer attached twice needs two detach calls; after one it is still notified once.
    const auto it = std::find(FObservers.begin(), FObservers.end(), observer);
    if (it != FObservers.end())
        FObservers.erase(it);
}

void TCustomSubject::NotifyChange(ChangeKind kind)
{
    FKind = kind;
    // the payload is cleared also when an observer raises
    const auto reset = qScopeGuard([this] { ResetChange(); });
    // Walk a copy: a callback may attach or detach observers, which would invalidate iterators
    // into the live list.
    const std::vector<SubjectObserver *> observers = Observers();
    for (SubjectObserver *observer : observers)
        if (observer && IsAttached(observer))
            observer->SubjectChanged(this);
    RequestIdleUpdate(); // menus and status panels follow the change
}

void TCustomSubject::ResetChange()
{
    FChangedObject = nullptr;
    FOID.clear();
}

TObserverManager::TObserverManager()
    : FTheorieunterricht(std::make_unique<TCustomSubject>())
    , FPraxisfahrstunde(std::make_unique<TCustomSubject>())
    , FPruefungstermin(std::make_unique<TCustomSubject>())
    , FKostenposten(std::make_unique<TSubjectKostenposten>())
    , FFahrschueler(std::make_unique<TSubjectFahrschueler>())
    , FAusbildung(std::make_unique<TSubjectAusbildung>())
    , FFahrlehrer(std::make_unique<TSubjectFahrlehrer>())
    , FKonto(std::make_unique<TSubjectKonto>())
    , FBuchkonto(std::make_unique<TSubjectBuchkonto>())
    , FBuchung(std::make_unique<TSubjectBuchung>())
    , FTermin(std::make_unique<TSubjectTermin>())
    , FAufgabe(std::make_unique<TSubjectAufgabe>())
    , FBenutzerrecht(std::make_unique<TSubjectBenutzerrecht>())
{
}

TObserverManager::~TObserverManager() = default;

TObserverManager &ObserverManager()
{
    static TObserverManager manager;
    return manager;
}
