#pragma once
// The names that exchanged records hold of rows of other tables. The database stores a record
// only while the rows it names are there (the keys of the schema): an export brings along the
// rows its records name that the chosen types do not include, and an import stores a named row
// before the rows naming it, brings along from the file the named rows that neither the chosen
// types nor the database hold, and leaves out, with a line for the user, a record whose named
// row is nowhere.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TCustomDBObject;
struct QMetaObject;

/// An exchanged type: its code, its table, its German name in the plural and its class.
struct TExchangeType
{
    int Code = 0;
    QString Table;
    QString Caption;
    const QMetaObject *Class = nullptr;
};

/// The rows that the rows of the exported types name, directly or through one another, of the
/// types not exported: their OIDs by table. Raises when they cannot be read.
QHash<QString, QStringList> NamedRowsToBringAlong(
    const QList<TExchangeType> &exported, const QList<TExchangeType> &all);

/// The records of one type that an import stores (created or updated).
struct TImportStore
{
    TExchangeType Type;
    std::vector<TCustomDBObject *> Objects;
};

/// The record of that OID that the file carries in the entry of a type, or nullptr; it lives
/// until the import ends.
using TCarriedRecord = std::function<TCustomDBObject *(const TExchangeType &type, const QString &oid)>;

struct TImportPlan
{
    /// A named row's type before the types naming it, else in the exchange order. Rows brought
    /// along are marked to be created.
    std::vector<TImportStore> Stores;
    /// Per type: the records left out and the types of the rows they name that are nowhere.
    QStringList NotImported;
};

/// Plans the stores of an import (in the exchange order; all: every exchanged type in that
/// order) before it writes: what the names of the records become. Reads the database in the
/// import's transaction. Raises when the database cannot be read.
TImportPlan PlanImportReferences(
    std::vector<TImportStore> stores, const QList<TExchangeType> &all, const TCarriedRecord &carried);

/// The message that names what an import left out.
QString NotImportedMessage(const QStringList &lines);
