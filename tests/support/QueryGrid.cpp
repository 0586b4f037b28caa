/*
 * Builds test queries from SQL lines and field definitions, and binds a query to a grid view or
 * controller with named columns. Both showQuery overloads take their column list from columnsOver.
 */
#include "support/QueryGrid.h"

#include "grid/GridTableView.h"
#include "grid/GridViewController.h"

std::unique_ptr<PgQuery> makeQuery(const QString& name, PgConnection* connection, const QStringList& sql,
                                   const QList<FieldDef>& fields)
{
    auto query = std::make_unique<PgQuery>(name);
    query->setConnection(connection);
    query->setSQL(sql);
    for (const FieldDef& field : fields)
        query->addField(field);
    return query;
}

namespace {

QList<GridViewController::Column> columnsOver(const PgQuery& query, QList<FieldColumn> columns)
{
    // When no columns are asked for, there is one per field of the query, with an empty caption
    // and zero width.
    if (columns.isEmpty()) {
        for (int f = 0; f < query.fieldCount(); ++f)
            columns.append({query.field(f).fieldName()});
    }
    QList<GridViewController::Column> shown;
    for (const FieldColumn& c : columns)
        shown.append({QStringLiteral("view") + c.field, c.field, c.caption, c.width});
    return shown;
}

}  // namespace

void showQuery(GridTableView& view, PgQuery& query, const QList<FieldColumn>& columns)
{
    view.setDataSet(&query);
    for (const GridViewController::Column& c : columnsOver(query, columns))
        view.addColumn(c);
}

void showQuery(GridViewController& controller, PgQuery& query, const QList<FieldColumn>& columns)
{
    controller.setDataSet(&query);
    for (const GridViewController::Column& c : columnsOver(query, columns))
        controller.addColumn(c);
}
