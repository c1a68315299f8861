#pragma once
// Tells open screens that objects of one kind were added, changed or deleted, so
// that they refresh. One subject per kind of object; screens attach to the subjects
// they show, and the code that saved a change notifies the subject.
#include <QString>
#include <memory>
#include <vector>

class QObject;
class TCustomSubject;

/// A screen that refreshes on notifications: the module frames, the dialogs and the
/// main modules. It must detach from every subject before it is destroyed.
class SubjectObserver
{
public:
    virtual ~SubjectObserver() = default;
    /// Reads the subject's kind of change, changed object and OID to decide how to refresh.
    virtual void SubjectChanged(TCustomSubject *subject) = 0;
};

/// The kind of change a subject reports.
enum class ChangeKind : quint8 { General = 0, Added = 1, Changed = 2, Deleted = 3 };

/// The observers of one kind of object and what the notifier tells them.
class TBaseSubject
{
public:
    TBaseSubject() = default;
    TBaseSubject(const TBaseSubject &) = delete;
    TBaseSubject &operator=(const TBaseSubject &) = delete;
    virtual ~TBaseSubject() = default;

    /// Appends the observer; one attached twice is called twice.
    void AttachModule(SubjectObserver *frame) { attach(frame); }
    void AttachDialog(SubjectObserver *dialog) { attach(dialog); }
    void AttachMainModule(SubjectObserver *form) { attach(form); }
    /// Removes the first occurrence of the observer; nothing when it is not attached.
    void DetachModule(SubjectObserver *frame) { detach(frame); }
    void DetachDialog(SubjectObserver *dialog) { detach(dialog); }
    void DetachMainModule(SubjectObserver *form) { detach(form); }

    /// NotifyChange(General).
    void Notify() { NotifyChange(ChangeKind::General); }
    virtual void NotifyChange(ChangeKind kind) = 0;

    /// The object that changed, set by the notifier before notifying when it wants to
    /// tell; not owned.
    QObject *ChangedObject() const { return FChangedObject; }
    void SetChangedObject(QObject *object) { FChangedObject = object; }
    /// The OID text of the changed object, likewise.
    const QString &OID() const { return FOID; }
    void SetOID(const QString &oid) { FOID = oid; }

    qsizetype ObserverCount() const { return static_cast<qsizetype>(FObservers.size()); }

protected:
    const std::vector<SubjectObserver *> &Observers() const { return FObservers; }
    bool IsAttached(const SubjectObserver *observer) const;

    QObject *FChangedObject = nullptr;
    QString FOID;

private:
    void attach(SubjectObserver *observer);
    void detach(SubjectObserver *observer);

    std::vector<SubjectObserver *> FObservers;
};

class TCustomSubject : public TBaseSubject
{
public:
    /// Stores the kind, calls every observer in attachment order, then ResetChange.
    /// The walk goes over the observers attached when it started; one that was
    /// detached meanwhile is skipped.
    void NotifyChange(ChangeKind kind) override;
    /// Clears the changed object and the OID; the kind keeps its last value.
    virtual void ResetChange();

    ChangeKind Kind() const { return FKind; }

private:
    ChangeKind FKind = ChangeKind::General;
};

// The class tells an observer which subject called it.
class TSubjectKostenposten : public TCustomSubject
{
};
class TSubjectFahrschueler : public TCustomSubject
{
};
class TSubjectAusbildung : public TCustomSubject
{
};
class TSubjectFahrlehrer : public TCustomSubject
{
};
class TSubjectKonto : public TCustomSubject
{
};
class TSubjectBuchkonto : public TCustomSubject
{
};
class TSubjectBuchung : public TCustomSubject
{
};
class TSubjectTermin : public TCustomSubject
{
};
class TSubjectAufgabe : public TCustomSubject
{
};
class TSubjectBenutzerrecht : public TCustomSubject
{
};

/// Owns one subject per kind of object.
class TObserverManager
{
public:
    TObserverManager();
    TObserverManager(const TObserverManager &) = delete;
    TObserverManager &operator=(const TObserverManager &) = delete;
    ~TObserverManager();

    TCustomSubject *SubjectTheorieunterricht() const { return FTheorieunterricht.get(); }
    TCustomSubject *SubjectPraxisfahrstunde() const { return FPraxisfahrstunde.get(); }
    TCustomSubject *SubjectPruefungstermin() const { return FPruefungstermin.get(); }
    TSubjectKostenposten *SubjectKostenposten() const { return FKostenposten.get(); }
    TSubjectFahrschueler *SubjectFahrschueler() const { return FFahrschueler.get(); }
    TSubjectAusbildung *SubjectAusbildung() const { return FAusbildung.get(); }
    TSubjectFahrlehrer *SubjectFahrlehrer() const { return FFahrlehrer.get(); }
    TSubjectKonto *SubjectKonto() const { return FKonto.get(); }
    TSubjectBuchkonto *SubjectBuchkonto() const { return FBuchkonto.get(); }
    TSubjectBuchung *SubjectBuchung() const { return FBuchung.get(); }
    TSubjectTermin *SubjectTermin() const { return FTermin.get(); }
    TSubjectAufgabe *SubjectAufgabe() const { return FAufgabe.get(); }
    TSubjectBenutzerrecht *SubjectBenutzerrecht() const { return FBenutzerrecht.get(); }

private:
    std::unique_ptr<TCustomSubject> FTheorieunterricht;
    std::unique_ptr<TCustomSubject> FPraxisfahrstunde;
    std::unique_ptr<TCustomSubject> FPruefungstermin;
    std::unique_ptr<TSubjectKostenposten> FKostenposten;
    std::unique_ptr<TSubjectFahrschueler> FFahrschueler;
    std::unique_ptr<TSubjectAusbildung> FAusbildung;
    std::unique_ptr<TSubjectFahrlehrer> FFahrlehrer;
    std::unique_ptr<TSubjectKonto> FKonto;
    std::unique_ptr<TSubjectBuchkonto> FBuchkonto;
    std::unique_ptr<TSubjectBuchung> FBuchung;
    std::unique_ptr<TSubjectTermin> FTermin;
    std::unique_ptr<TSubjectAufgabe> FAufgabe;
    std::unique_ptr<TSubjectBenutzerrecht> FBenutzerrecht;
};

/// The program's observer manager, created on first use and kept until the end.
TObserverManager &ObserverManager();
