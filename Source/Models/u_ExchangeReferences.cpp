/*
 * Keeps exported and imported records consistent with the rows they name through the schema's
 * references. For an export it follows those names outward from the exported tables and returns
 * the OIDs of the further rows needed. For an import it looks for each named row among the records
 * to store, in the database and among the carried records; a record naming a row found nowhere is
 * left out, and so are the records that depend on it. What remains is ordered so that named rows
 * come first, and the omissions become message lines.
 */
#include "Models/u_ExchangeReferences.h"

#include "Database/u_Schema.h"
#include "Models/Helper/u_DBHelper.h"
#include "Models/u_CustomObjects.h"

#include <QMetaProperty>
#include <QSet>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QList<TSchemaReference> &references()
{
    // Built on the first call and kept, because the functions below go through the references
    // again and again.
    static const QList<TSchemaReference> all = SchemaReferences();
    return all;
}

QList<TSchemaReference> referencesOf(const QString &table)
{
    QList<TSchemaReference> result;
    for (const TSchemaReference &r : references())
        if (r.Table == table)
            result << r;
    return result;
}

// The result points into all and is valid only as long as that list is unchanged; null means that
// the table is not exchanged.
const TExchangeType *typeOfTable(const QList<TExchangeType> &all, const QString &table)
{
    for (const TExchangeType &t : all)
        if (t.Table == table)
            return &t;
    return nullptr;
}

/// The property of cls that holds what the program writes into column: the column's name
/// without its underscores ("FAHRLEHRER_OID": "FahrlehrerOID"); -1 when it has none.
int propertyOfColumn(const QMetaObject *cls, const QString &column)
{
    // Misses are remembered too, as -1, so a class without the property is searched only once per
    // column.
    static QHash<QPair<const QMetaObject *, QString>, int> known;
    const auto key = qMakePair(cls, column);
    if (const auto found = known.constFind(key); found != known.cend())
        return *found;
    QString name = column;
    name.remove(u'_');
    int index = -1;
    for (int i = 0; i < cls->propertyCount(); ++i)
        if (QString::fromLatin1(cls->property(i).name()).compare(name, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    known.insert(key, index);
    return index;
}

/// The OID that object names through r; empty when it names none.
QString nameOf(const TCustomDBObject &object, const TSchemaReference &r)
{
    const QMetaObject *cls = object.metaObject();
    const int property = propertyOfColumn(cls, r.NamedBy);
    if (property < 0)
        return {};
    const QString value = cls->property(property).read(&object).toString().trimmed();
    // The test for an empty prefix is needed because every string starts with the empty one;
    // without it, references that have no prefix would lose all their names.
    return !r.NotARowPrefix.isEmpty() && value.startsWith(r.NotARowPrefix) ? QString() : value;
}

// One record of the import. It owns neither pointer: Type points into the store that holds the
// record.
struct TEntry
{
    TCustomDBObject *Object;
    const TExchangeType *Type;
    QSet<QString> Missing; // tables of the named rows that are nowhere
};

/// The stores in the order in which a named row comes before the rows naming it; otherwise in
/// the order of all.
std::vector<TImportStore> inDependencyOrder(std::vector<TImportStore> stores, const QList<TExchangeType> &all)
{
    // Types that all does not contain get the position all.size() and go last; the stable sort
    // keeps their given order.
    std::stable_sort(stores.begin(), stores.end(), [&](const TImportStore &a, const TImportStore &b) {
        const auto at = [&](const TImportStore &s) {
            for (qsizetype i = 0; i < all.size(); ++i)
                if (all.at(i).Code == s.Type.Code)
                    return i;
            return all.size();
        };
        return at(a) < at(b);
    });
    std::vector<TImportStore> ordered;
    std::vector<bool> done(stores.size(), false);
    // A store waits while a table it names is still to be placed. Names within its own table do
    // not count, or such a store would wait for itself forever.
    const auto waitsFor = [&](const TImportStore &store) {
        for (const TSchemaReference &r : referencesOf(store.Type.Table))
            for (std::size_t j = 0; j < stores.size(); ++j)
                if (!done[j] && stores[j].Type.Table == r.Master && r.Master != store.Type.Table)
                    return true;
        return false;
    };
    while (ordered.size() < stores.size()) {
        // The value stores.size() stands for "none found". Each round starts again at the front,
        // so the earliest ready store wins: with A, B, C, where A names C, the result is B, C, A.
        std::size_t next = stores.size();
        for (std::size_t i = 0; i < stores.size() && next == stores.size(); ++i)
            if (!done[i] && !waitsFor(stores[i]))
                next = i;
        // a circle of names, which the schema has none of: the exchange order
        if (next == stores.size())
            next = static_cast<std::size_t>(std::find(done.begin(), done.end(), false) - done.begin());
        // Marked before the move, because waitsFor reads the type of a store only while it is not
        // done.
        done[next] = true;
        ordered.push_back(std::move(stores[next]));
    }
    return ordered;
}

} // namespace

// Walks the references breadth first. Exported tables are not entered, since the first step
// already reads the names in all their rows.
QHash<QString, QStringList> NamedRowsToBringAlong(
    const QList<TExchangeType> &exported, const QList<TExchangeType> &all)
{
    QSet<QString> exportedTables;
    for (const TExchangeType &t : exported)
        exportedTables.insert(t.Table);
    const auto broughtAlong = [&](const QString &table) {
        return !exportedTables.contains(table) && typeOfTable(all, table) != nullptr;
    };
    QHash<QString, QSet<QString>> named;
    QHash<QString, QSet<QString>> frontier;
    // Only OIDs not seen before reach the frontier, so rows that name each other in a circle do
    // not keep the walk going.
    const auto add = [&](const QString &table, const QSet<QString> &oids) {
        for (const QString &oid : oids)
            if (!named[table].contains(oid)) {
                named[table].insert(oid);
                frontier[table].insert(oid);
            }
    };
    // the columns that hold the names for the keys: a derived one holds exactly the names
    for (const TExchangeType &t : exported)
        for (const TSchemaReference &r : referencesOf(t.Table))
            if (broughtAlong(r.Master))
                add(r.Master, ReadNamedRows(t.Table, r.Column));
    while (!frontier.isEmpty()) {
        // Empties the frontier before add fills it for the next round. If an exported row names
        // row 7 of B, and that names row 3 of C, the rounds handle B with 7, then C with 3, and
        // then the frontier is empty.
        const QHash<QString, QSet<QString>> rows = std::exchange(frontier, {});
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            for (const TSchemaReference &r : referencesOf(it.key()))
                if (broughtAlong(r.Master))
                    add(r.Master, ReadNamedRows(it.key(), r.Column, it.value().values()));
    }
    QHash<QString, QStringList> result;
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        // A set has no fixed order; sorting gives the same list for the same rows.
        QStringList oids = it.value().values();
        oids.sort();
        result.insert(it.key(), oids);
    }
    return result;
}

// Works in steps that build on each other: enter the given records, resolve their names round by
// round, spread the omissions, then report, remove and order. Records left out are only taken from
// their stores; the objects are not deleted here.
TImportPlan PlanImportReferences(
    std::vector<TImportStore> stores, const QList<TExchangeType> &all, const TCarriedRecord &carried)
{
    std::vector<std::unique_ptr<TEntry>> entries;
    // the rows the import stores, by table and OID
    QHash<QString, QHash<QString, TEntry *>> storing;
    std::map<int, std::size_t> storeOfCode;
    std::vector<TEntry *> queue;
    // room for a store of every type: the entries keep the address of their store's type
    stores.reserve(stores.size() + static_cast<std::size_t>(all.size()));
    const auto enter = [&](TCustomDBObject *object, const TExchangeType *type) {
        entries.push_back(std::make_unique<TEntry>(TEntry { object, type, {} }));
        // Trimmed because nameOf trims as well; otherwise padded OIDs would not match the names.
        storing[type->Table].insert(object->OIDAsString().trimmed(), entries.back().get());
        queue.push_back(entries.back().get());
    };
    for (std::size_t i = 0; i < stores.size(); ++i) {
        storeOfCode[stores[i].Type.Code] = i;
        for (TCustomDBObject *object : stores[i].Objects)
            enter(object, &stores[i].Type);
    }
    // What the database holds of the names, asked once per table and name.
    QHash<QString, QSet<QString>> checked;
    QHash<QString, QSet<QString>> here;
    // Each round first collects the unknown names of all queued records, so that the database is
    // asked once per table instead of once per record. Rows brought along are queued in turn,
    // because they may name further rows.
    while (!queue.empty()) {
        QHash<QString, QStringList> ask;
        for (const TEntry *e : queue)
            for (const TSchemaReference &r : referencesOf(e->Type->Table)) {
                const QString oid = r.ByKind ? QString() : nameOf(*e->Object, r);
                if (!oid.isEmpty() && !storing.value(r.Master).contains(oid)
                    && !checked[r.Master].contains(oid)) {
                    checked[r.Master].insert(oid);
                    ask[r.Master] << oid;
                }
            }
        for (auto it = ask.cbegin(); it != ask.cend(); ++it)
            for (const QString &oid : ReadRowVersions(it.key(), it.value()).keys())
                here[it.key()].insert(oid);
        // Taken out of the queue first, because enter appends to it during the loop.
        const std::vector<TEntry *> round = std::exchange(queue, {});
        for (TEntry *e : round)
            for (const TSchemaReference &r : referencesOf(e->Type->Table)) {
                const QString oid = r.ByKind ? QString() : nameOf(*e->Object, r);
                // Also ends the search for a row that an earlier record of this round brought
                // along, so it is entered only once.
                if (oid.isEmpty() || storing.value(r.Master).contains(oid)
                    || here.value(r.Master).contains(oid))
                    continue;
                const TExchangeType *type = typeOfTable(all, r.Master);
                TCustomDBObject *row = type ? carried(*type, oid) : nullptr;
                // The loop goes on with the remaining references, so that Missing gathers every
                // table in which a name was not found.
                if (!row) {
                    e->Missing.insert(r.Master);
                    continue;
                }
                // brought along as the file has it
                row->SetObjectState(posCreate);
                row->SetRecordVersion(0);
                if (!storeOfCode.count(type->Code)) {
                    storeOfCode[type->Code] = stores.size();
                    // Adds at most one store per type of all, which the space reserved above
                    // covers. The vector therefore does not reallocate, and the Type pointers of
                    // the entries stay valid.
                    stores.push_back({ *type, {} });
                }
                stores[storeOfCode[type->Code]].Objects.push_back(row);
                enter(row, &stores[storeOfCode[type->Code]].Type);
            }
    }
    // A record left out takes the records naming it along, unless the database holds its row.
    QSet<const TEntry *> out;
    for (const auto &e : entries)
        if (!e->Missing.isEmpty())
            out.insert(e.get());
    // Repeats until a pass adds nothing, since an omission may affect records already passed. If A
    // names B, B names C and C is out, the first pass takes out B, the second A, and the third
    // ends the loop. Entries never leave the set, so it terminates.
    for (bool more = true; more;) {
        more = false;
        for (const auto &e : entries) {
            if (out.contains(e.get()))
                continue;
            for (const TSchemaReference &r : referencesOf(e->Type->Table)) {
                const QString oid = r.ByKind ? QString() : nameOf(*e->Object, r);
                const TEntry *named = oid.isEmpty() ? nullptr : storing.value(r.Master).value(oid);
                if (named && out.contains(named) && !here.value(r.Master).contains(oid)) {
                    e->Missing.insert(r.Master);
                    out.insert(e.get());
                    more = true;
                }
            }
        }
    }
    TImportPlan plan;
    // per type: how many were left out, and what they name that is nowhere
    std::map<std::size_t, std::pair<int, QSet<QString>>> left;
    for (const auto &e : entries)
        if (out.contains(e.get())) {
            // The store is found through the code of the type; a new map entry starts with a count
            // of 0.
            const std::size_t store = storeOfCode[e->Type->Code];
            auto &[count, missing] = left[store];
            ++count;
            missing.unite(e->Missing);
        }
    for (TImportStore &store : stores) {
        std::erase_if(store.Objects, [&](TCustomDBObject *object) {
            const TEntry *e = storing.value(store.Type.Table).value(object->OIDAsString().trimmed());
            return e && out.contains(e);
        });
    }
    // Has to run before empty stores are erased, because the keys are positions in stores.
    for (const auto &[store, what] : left) {
        QStringList missing;
        // Going through all puts the captions in exchange order and lists each type once, however
        // many records lack it.
        for (const TExchangeType &t : all)
            if (what.second.contains(t.Table))
                missing << t.Caption;
        plan.NotImported << u"%1: %2 (verweisen auf fehlende %3)"_s.arg(stores[store].Type.Caption)
                                .arg(what.first)
                                .arg(missing.join(u", "_s));
    }
    // Also drops stores that arrived empty. From here on the stores move, so the Type pointers of
    // the entries must no longer be used.
    std::erase_if(stores, [](const TImportStore &s) { return s.Objects.empty(); });
    plan.Stores = inDependencyOrder(std::move(stores), all);
    return plan;
}

// An empty list still yields the heading, so the caller has to check for lines first.
QString NotImportedMessage(const QStringList &lines)
{
    return u"Einige Datensätze wurden nicht importiert: Sie verweisen auf Einträge, die weder die Datei "
           u"noch die Datenbank enthält.\r\n"_s
        + lines.join(u"\r\n"_s);
}
