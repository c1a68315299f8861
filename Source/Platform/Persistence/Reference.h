#pragma once
// The keys of the database, as the program names them: which rows name which, and how a save
// that names a row gone meanwhile is refused. The engine holds the keys (FOREIGN KEY); a write
// it refuses raises EDatabaseReferenceError with the key's name, which these declarations turn
// into the refusal for the person at the screen.
#include <QList>
#include <QString>

#include <optional>

/// Rows of Table name a row of Master (by its OID) in Column; all names upper case.
struct TReference
{
    QString Constraint;
    QString Table;
    QString Column;
    QString Master;
    /// Refuses a save that names a row of Master which is gone; empty: GenericGoneMessage().
    QString GoneMessage;
};

/// Declares a key; called at start, before any visitor runs. A second declaration of a key
/// replaces the first.
void RegisterReference(const TReference &reference);
/// The key of that name, none when it is not declared.
std::optional<TReference> ReferenceNamed(const QString &constraint);
/// The keys of the rows of table, in the order declared.
QList<TReference> ReferencesOf(const QString &table);
/// The keys of every table, in the order declared.
QList<TReference> AllReferences();

/// The refusal of a save that names a row another workstation deleted meanwhile.
QString GoneMessageOf(const TReference &reference);
QString GenericGoneMessage();
/// The refusal of a delete of a row that rows stored meanwhile name, where no master kind
/// names them.
QString GenericStillNamedMessage();
