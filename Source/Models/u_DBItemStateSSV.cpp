/*
 * Fills a TDBItemStateList with one item per row of the table it names. Init checks the name and
 * builds the statement, OpenQuery runs it if there is one, and MapRowToObject appends a clean item
 * that carries the OID alone.
 */
#include "Models/u_DBItemStateSSV.h"

#include "Models/u_DBItemStateBOM.h"

namespace {

constexpr auto SqlReadOIDs = "select OID from %1";

class TVisDBItemState_Read : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TDBItemStateList>(posEmpty); }
    void Init() override
    {
        const QString table = Visited<TDBItemStateList>().TableName();
        if (table.isEmpty())
            return; // no SQL text: nothing is read
        if (!IsPlainSqlIdentifier(table))
            throw Exception(QStringLiteral("Assertion fehlges"));
        SetSQL(QString::fromUtf8(SqlReadOIDs).arg(table));
    }
    void OpenQuery() override
    {
        // Init leaves the text empty for a list without a table name; the base may open the query
        // just when there is a statement.
        if (!Query().SQLText().isEmpty())
            TVisOwnedQrySelect::OpenQuery();
    }
    void MapRowToObject() override
    {
        auto *item = new TDBItemState;
        item->OID().SetAsVariant(Query().FieldAsString(QStringLiteral("OID")));
        item->SetObjectState(posClean);
        Visited<TDBItemStateList>().Add(item);
    }
};

} // namespace

void RegisterDBItemStateVisitors()
{
    RegisterVisitor<TVisDBItemState_Read>(QStringLiteral("DBItemState_Read"));
}
