/*
 * Keeps the declared foreign keys in one process-wide list behind a mutex and supplies the German
 * refusal texts. Registration folds the names to upper case, while lookups compare exactly, so
 * callers must pass upper case. Lookups return copies, which stay valid after the lock is
 * released.
 */
#include "Platform/Persistence/Reference.h"

#include <mutex>

namespace {

struct TReferences
{
    std::mutex Mutex;
    QList<TReference> List;
};

TReferences &references()
{
    // Built on first call, so registrations during static initialisation also find it ready.
    static TReferences r;
    return r;
}

} // namespace

void RegisterReference(const TReference &reference)
{
    TReferences &r = references();
    const std::lock_guard lock(r.Mutex);
    // GoneMessage alone keeps its case, being text for display.
    const TReference upper { reference.Constraint.toUpper(), reference.Table.toUpper(),
        reference.Column.toUpper(), reference.Master.toUpper(), reference.GoneMessage };
    for (TReference &known : r.List)
        if (known.Constraint == upper.Constraint) {
            // Overwriting in place keeps the position: declaring A, B, then A again still lists A
            // first.
            known = upper;
            return;
        }
    r.List << upper;
}

// A key registered as "fk_a" is stored as "FK_A", so asking for "fk_a" yields nullopt.
std::optional<TReference> ReferenceNamed(const QString &constraint)
{
    TReferences &r = references();
    const std::lock_guard lock(r.Mutex);
    for (const TReference &known : std::as_const(r.List))
        if (known.Constraint == constraint)
            return known;
    return std::nullopt;
}

QList<TReference> ReferencesOf(const QString &table)
{
    TReferences &r = references();
    const std::lock_guard lock(r.Mutex);
    QList<TReference> result;
    for (const TReference &known : std::as_const(r.List))
        if (known.Table == table)
            result << known;
    return result;
}

QList<TReference> AllReferences()
{
    TReferences &r = references();
    const std::lock_guard lock(r.Mutex);
    // The copy is made before the guard unlocks.
    return r.List;
}

QString GoneMessageOf(const TReference &reference)
{
    return reference.GoneMessage.isEmpty() ? GenericGoneMessage() : reference.GoneMessage;
}

QString GenericGoneMessage()
{
    return QStringLiteral("Ein Eintrag, auf den der Datensatz verweist, wurde inzwischen an einem anderen "
                          "Arbeitsplatz gelöscht. Der Datensatz kann nicht mehr gespeichert werden.");
}

QString GenericStillNamedMessage()
{
    return QStringLiteral("Der Datensatz wird inzwischen von Einträgen verwendet, die an einem anderen "
                          "Arbeitsplatz gespeichert wurden. Es wurde nichts gelöscht.");
}
