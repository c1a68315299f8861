/*
 * Runs the small SQL statements behind the database helper objects: change counters, row versions,
 * name and year lists, version numbers, counts, maxima and single-value updates. Visitors share
 * one path: AcceptVisitor checks the helper's type and, where needed, its input; Init builds the
 * SQL from it; SetupParams binds the values; and MapRowToObject writes a result row back into the
 * helper. Table and column names become part of the SQL text, while OIDs and field values are
 * bound as parameters. Parameter names written in Init must therefore match those bound in
 * SetupParams. RegisterDBHelperVisitors makes the visitors available under their group names.
 */
#include "Models/u_DBHelperSSV.h"

#include "Database/u_Schema.h"
#include "Models/Helper/u_DBHelper.h"

namespace {

// A table's counter is the sum of its steps (ChangeCounterTable).
constexpr auto SqlGeneratorCount
    = "select coalesce(sum(SCHRITTE), 0) as COUNT_RESULT from %1 where TABELLE = :TABELLE";
// One scan: the sums of the tables asked for, and a row without a table that counts all rows.
constexpr auto SqlTableVersions
    = "select TABELLE, sum(SCHRITTE) from %1 where TABELLE in (%2) group by TABELLE "
      "union all select cast(null as varchar(31)), count(*) from %1";
constexpr auto SqlFoldTableVersions = "execute procedure %1";
constexpr auto SqlRowVersions = "select OID, %1 from %2 where OID in (%3)";
// QString::arg replaces all occurrences of a marker, so the column name is passed once although it
// stands in two places.
constexpr auto SqlDateYears = "select distinct extract(YEAR from %1) from %2 where %1 is not null order by 1";
// %3 takes further conditions that begin with " and", or nothing; the fixed "is not null" test
// gives them a condition to follow.
constexpr auto SqlNamedRows = "select distinct %1 from %2 where %1 is not null%3";
constexpr auto SqlStandardBerichtVersion = "select BERICHT_VERSION from BERICHT where OID = :OID";
constexpr auto SqlRowCount = "select count(*) as COUNT_RESULT from %1 where %2 = :FIELDVALUE";
// An aggregate without "group by" returns one row even for an empty table; its value is then null.
constexpr auto SqlMaxResult = "select max(%1) as MAX_RESULT from %2";
constexpr auto SqlUpdateValue = "update %1 set %2 = :FIELDVALUE where OID = :OID";

// Marked noreturn, so the checks that call it need no return of their own: the code after a failed
// check can rely on the condition.
[[noreturn]] void assertionFailed()
{
    throw Exception(QStringLiteral("Assertion fehlges"));
}

// Names pasted into SQL text: plain identifiers (or the literal 1 of the row count) only.
QString identifier(const QString &name)
{
    // SQL parameters can stand for values but not for table or column names, so a name is checked
    // here before it is pasted into a statement.
    if (!IsPlainSqlIdentifier(name))
        assertionFailed();
    return name;
}

QString sql(const char *text)
{
    return QString::fromUtf8(text);
}

// Binds :FIELDVALUE, the parameter shared by the row count and the value update, through the
// setter that fits the type the variant holds at run time. The integer types are widened to 64
// bits first, so one setter serves them all.
void bindFieldValue(TFbQuery &query, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
    case QMetaType::SChar:
        query.ParamAsInteger(QStringLiteral("FIELDVALUE"), value.toLongLong());
        break;
    case QMetaType::Float:
    case QMetaType::Double:
        query.ParamAsFloat(QStringLiteral("FIELDVALUE"), value.toDouble());
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        // A plain QDate becomes a QDateTime at the start of that day, so both date types go
        // through one conversion.
        query.ParamAsDateTime(QStringLiteral("FIELDVALUE"), FromQDateTime(value.toDateTime()));
        break;
    case QMetaType::Bool:
        query.ParamAsBoolTF(QStringLiteral("FIELDVALUE"), value.toBool());
        break;
    case QMetaType::QString:
        query.ParamAsString(QStringLiteral("FIELDVALUE"), value.toString());
        break;
    default:
        // Currency is not a built-in Qt type, so its type id is no compile-time constant and
        // cannot be a case label; it is compared here instead.
        if (value.metaType() == QMetaType::fromType<Currency>())
            query.ParamAsCurrency(QStringLiteral("FIELDVALUE"), value.value<Currency>());
        break;
    }
}

QString counterTable()
{
    return QLatin1String(ChangeCounterTable);
}

// Reads the change counter of one table. The coalesce in the statement turns the null sum of a
// table without steps into 0, so the count is set in that case too.
class TVisVersionGenerator : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return qobject_cast<TVersionGenerator *>(Visited()) != nullptr; }
    void Init() override
    {
        if (Visited<TVersionGenerator>().TableName().isEmpty())
            assertionFailed();
        SetSQL(sql(SqlGeneratorCount).arg(counterTable()));
    }
    void SetupParams() override
    {
        Query().ParamAsString(QStringLiteral("TABELLE"), Visited<TVersionGenerator>().TableName());
    }
    void MapRowToObject() override
    {
        auto &g = Visited<TVersionGenerator>();
        g.SetCount(static_cast<int>(Query().FieldAsInteger(QStringLiteral("COUNT_RESULT"))));
        g.SetObjectState(posClean);
    }
};

// Reads the counters of several tables in one statement. The helper's list of table names fixes
// the positions: parameter :T0 and count 0 belong to the first name, and so on.
class TVisHelperTableVersions : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override
    {
        const auto *h = qobject_cast<THelperTableVersions *>(Visited());
        // An empty list would produce "in ()", which is not valid SQL, so such a helper is not
        // accepted.
        return h && !h->TableNames().isEmpty();
    }
    void Init() override
    {
        auto &h = Visited<THelperTableVersions>();
        QStringList params;
        for (qsizetype i = 0; i < h.TableNames().size(); ++i)
            params << QStringLiteral(":T%1").arg(i);
        // Two tables give "in (:T0, :T1)".
        SetSQL(sql(SqlTableVersions).arg(counterTable(), params.join(QStringLiteral(", "))));
        // a table without steps has no row
        h.SetCounts(QList<qint64>(h.TableNames().size(), 0));
    }
    void SetupParams() override
    {
        const QStringList &tables = Visited<THelperTableVersions>().TableNames();
        for (qsizetype i = 0; i < tables.size(); ++i)
            Query().ParamAsString(QStringLiteral("T%1").arg(i), tables.at(i));
    }
    void MapRowToObject() override
    {
        auto &h = Visited<THelperTableVersions>();
        // The row with a null table name is the total from the second half of the union. That half
        // returns one row even when no requested table has steps, so it is the place where the
        // helper becomes clean.
        if (Query().FieldIsNull(0)) {
            h.SetCounterRows(Query().FieldAsInteger(1));
            h.SetObjectState(posClean);
            return;
        }
        // The exact comparison needs the name without padding blanks. The union promises no row
        // order, so the position is looked up by name; a name that is not in the list is ignored.
        const qsizetype table = h.TableNames().indexOf(Query().FieldAsString(0).trimmed());
        if (table >= 0)
            h.SetCount(table, Query().FieldAsInteger(1));
    }
};

// Folds the counters' rows, each table's into one row of their sum, in a transaction that
// writes (a read's snapshot would meet the steps committed since it started).
class TVisHelperFoldTableVersions : public TVisOwnedQryUpdate
{
public:
    // Accepts a helper without table names too, unlike the reading visitor: the procedure call
    // takes no names.
    bool AcceptVisitor() override { return qobject_cast<THelperTableVersions *>(Visited()) != nullptr; }
    void Init() override { SetSQL(sql(SqlFoldTableVersions).arg(QLatin1String(FoldChangeCounterProcedure))); }
};

// Reads the version of chosen rows of one table. An OID without a row produces no result row and
// so no AddVersion call; a deleted row shows by its absence, not by a version of 0.
class TVisHelperRowVersions : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override
    {
        const auto *h = qobject_cast<THelperRowVersions *>(Visited());
        // Without OIDs the "in" list would be empty and the statement invalid.
        return h && !h->OIDs().isEmpty();
    }
    void Init() override
    {
        const auto &h = Visited<THelperRowVersions>();
        QStringList params;
        for (qsizetype i = 0; i < h.OIDs().size(); ++i)
            params << QStringLiteral(":OID%1").arg(i);
        // The name is checked first and then used in upper case both for the version expression
        // and as the table.
        const QString table = identifier(h.TableName()).toUpper();
        SetSQL(sql(SqlRowVersions).arg(RowVersionOf(table), table, params.join(QStringLiteral(", "))));
    }
    void SetupParams() override
    {
        const QStringList &oids = Visited<THelperRowVersions>().OIDs();
        for (qsizetype i = 0; i < oids.size(); ++i)
            Query().ParamAsString(QStringLiteral("OID%1").arg(i), oids.at(i));
    }
    void MapRowToObject() override
    {
        Visited<THelperRowVersions>().AddVersion(
            Query().FieldAsString(0).trimmed(), Query().FieldAsInteger(1));
    }
};

// Collects the distinct values of one column, either over all rows or over those with the given
// OIDs, and optionally just where a second column holds a given OID.
class TVisHelperNamedRows : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override
    {
        const auto *h = qobject_cast<THelperNamedRows *>(Visited());
        // An empty OID list is refused unless all rows are wanted, so "no rows chosen" cannot turn
        // into a read of the whole table.
        return h && (h->AllRows() || !h->OIDs().isEmpty());
    }
    void Init() override
    {
        const auto &h = Visited<THelperNamedRows>();
        // For two OIDs and a naming column X the text becomes " and OID in (:OID0, :OID1) and X =
        // :NAMED". With AllRows and no naming column it stays empty.
        QString restriction;
        if (!h.AllRows()) {
            QStringList params;
            for (qsizetype i = 0; i < h.OIDs().size(); ++i)
                params << QStringLiteral(":OID%1").arg(i);
            restriction = QStringLiteral(" and OID in (%1)").arg(params.join(QStringLiteral(", ")));
        }
        if (!h.NamingColumn().isEmpty())
            restriction += QStringLiteral(" and %1 = :NAMED").arg(identifier(h.NamingColumn()));
        SetSQL(sql(SqlNamedRows).arg(identifier(h.ColumnName()), identifier(h.TableName()), restriction));
    }
    void SetupParams() override
    {
        const auto &h = Visited<THelperNamedRows>();
        // The conditions here repeat those of Init: a parameter may be bound just when Init wrote
        // it into the statement. Change both together.
        if (!h.NamingColumn().isEmpty())
            Query().ParamAsString(QStringLiteral("NAMED"), h.NamedOID());
        if (h.AllRows())
            return;
        for (qsizetype i = 0; i < h.OIDs().size(); ++i)
            Query().ParamAsString(QStringLiteral("OID%1").arg(i), h.OIDs().at(i));
    }
    void MapRowToObject() override
    {
        const QString name = Query().FieldAsString(0).trimmed();
        // The statement drops nulls but not blank texts; those are dropped here after trimming.
        if (!name.isEmpty())
            Visited<THelperNamedRows>().AddName(name);
    }
};

// Lists the years that occur in a date column. The statement already removes nulls and duplicates
// and sorts ascending, so the rows are added as they come.
class TVisHelperDateYears : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return qobject_cast<THelperDateYears *>(Visited()) != nullptr; }
    void Init() override
    {
        const auto &h = Visited<THelperDateYears>();
        SetSQL(sql(SqlDateYears).arg(identifier(h.ColumnName()), identifier(h.TableName())));
    }
    void MapRowToObject() override
    {
        Visited<THelperDateYears>().AddYear(static_cast<int>(Query().FieldAsInteger(0)));
    }
};

class TVisHelperDBVersion : public TVisOwnedQrySelect
{
public:
    // Requires the state posEmpty, so a helper that already holds its version is not read again.
    bool AcceptVisitor() override { return VisitedIs<THelperDBVersion>(posEmpty); }
    // the set-up reads it the same way
    void Init() override { SetSQL(SchemaVersionQuery); }
    void MapRowToObject() override
    {
        auto &h = Visited<THelperDBVersion>();
        // A null version is stored as 0.
        h.SetDBVersion(Query().FieldIsNull(0) ? 0 : static_cast<int>(Query().FieldAsInteger(0)));
        h.SetObjectState(posClean);
    }
};

// Reads the version of a standard report, which is found by an OID computed from its number.
class TVisHelperStandardBerichtVersion : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<THelperStandardBerichtVersion>(posEmpty); }
    void Init() override { SetSQL(SqlStandardBerichtVersion); }
    void SetupParams() override
    {
        const auto &h = Visited<THelperStandardBerichtVersion>();
        // The OID is "DEF" and the number in decimal, padded with zeros to 13 digits: 42 gives
        // DEF0000000000042, 16 characters in all.
        Query().ParamAsString(
            QStringLiteral("OID"), QStringLiteral("DEF%1").arg(h.ReportNumber(), 13, 10, QLatin1Char('0')));
    }
    void MapRowToObject() override
    {
        auto &h = Visited<THelperStandardBerichtVersion>();
        // Runs only when the report has a row; without one, neither the version nor the state is
        // changed here.
        h.SetReportVersion(static_cast<int>(Query().FieldAsInteger(QStringLiteral("BERICHT_VERSION"))));
        h.SetObjectState(posClean);
    }
};

// Tells a wrong type from incomplete input: another object is declined with false, while a
// TCustomHelper without table, field or value raises an exception. A value counts as missing when
// its text is empty, so the number 0 and false pass, but an empty string does not.
bool acceptCustomHelper(const TPerObjAbs *visited)
{
    const auto *h = qobject_cast<const TCustomHelper *>(visited);
    if (!h)
        return false;
    if (h->TableName().isEmpty() || h->FieldName().isEmpty() || !h->FieldValue().isValid()
        || h->FieldValue().isNull() || h->FieldValue().toString().isEmpty())
        assertionFailed();
    return true;
}

class TVisHelperRowCount : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override
    {
        // The type is tested first, so the exception for missing input cannot be raised by an
        // object of another type.
        return qobject_cast<THelperRowCount *>(Visited()) && acceptCustomHelper(Visited());
    }
    void Init() override
    {
        const auto &h = Visited<THelperRowCount>();
        SetSQL(sql(SqlRowCount).arg(identifier(h.TableName()), identifier(h.FieldName())));
    }
    void SetupParams() override { bindFieldValue(Query(), Visited<THelperRowCount>().FieldValue()); }
    void MapRowToObject() override
    {
        auto &h = Visited<THelperRowCount>();
        h.SetCount(static_cast<int>(Query().FieldAsInteger(QStringLiteral("COUNT_RESULT"))));
        h.SetObjectState(posClean);
    }
};

// Reads the largest value of a column. It needs no field value, so it checks table and field
// itself instead of calling acceptCustomHelper, which would insist on one.
class TVisHelperMaxResult : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override
    {
        const auto *h = qobject_cast<THelperMaxResult *>(Visited());
        if (h && (h->TableName().isEmpty() || h->FieldName().isEmpty()))
            assertionFailed();
        return h != nullptr;
    }
    void Init() override
    {
        const auto &h = Visited<THelperMaxResult>();
        SetSQL(sql(SqlMaxResult).arg(identifier(h.FieldName()), identifier(h.TableName())));
    }
    void MapRowToObject() override
    {
        auto &h = Visited<THelperMaxResult>();
        h.SetMaximum(static_cast<int>(Query().FieldAsInteger(QStringLiteral("MAX_RESULT"))));
        h.SetObjectState(posClean);
    }
};

// Writes one column of one row, addressed by the helper's OID.
class TVisHelperUpdateValue : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override
    {
        const auto *h = qobject_cast<TCustomObjectHelper *>(Visited());
        if (!h || !acceptCustomHelper(h))
            return false;
        // With a null OID the "where" clause could address no stored row, so the call is stopped
        // instead of updating nothing unnoticed.
        if (h->OID().IsNull())
            assertionFailed();
        return true;
    }
    void Init() override
    {
        const auto &h = Visited<TCustomObjectHelper>();
        SetSQL(sql(SqlUpdateValue).arg(identifier(h.TableName()), identifier(h.FieldName())));
    }
    void SetupParams() override
    {
        const auto &h = Visited<TCustomObjectHelper>();
        bindFieldValue(Query(), h.FieldValue());
        Query().ParamAsString(QStringLiteral("OID"), h.OID().AsString());
    }
};

} // namespace

// The group name selects the statement. HelperTableVersions and HelperFoldTableVersions accept the
// same helper type, so their names alone keep the reading of the counters apart from their
// folding.
void RegisterDBHelperVisitors()
{
    RegisterVisitor<TVisVersionGenerator>(QStringLiteral("GeneratorCount"));
    RegisterVisitor<TVisHelperTableVersions>(QStringLiteral("HelperTableVersions"));
    RegisterVisitor<TVisHelperFoldTableVersions>(QStringLiteral("HelperFoldTableVersions"));
    RegisterVisitor<TVisHelperRowVersions>(QStringLiteral("HelperRowVersions"));
    RegisterVisitor<TVisHelperNamedRows>(QStringLiteral("HelperNamedRows"));
    RegisterVisitor<TVisHelperDateYears>(QStringLiteral("HelperDateYears"));
    RegisterVisitor<TVisHelperDBVersion>(QStringLiteral("HelperDBVersion"));
    RegisterVisitor<TVisHelperStandardBerichtVersion>(QStringLiteral("HelperStandardBerichtVersion"));
    RegisterVisitor<TVisHelperRowCount>(QStringLiteral("HelperRowCount"));
    RegisterVisitor<TVisHelperMaxResult>(QStringLiteral("HelperMaxResult"));
    RegisterVisitor<TVisHelperUpdateValue>(QStringLiteral("HelperUpdateValue"));
}
