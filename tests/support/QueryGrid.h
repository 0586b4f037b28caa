#pragma once
#include "db/PgQuery.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class GridTableView;
class GridViewController;

// A query over `connection` with these SQL lines and one persistent field for each
// definition, in order; not opened.
std::unique_ptr<PgQuery> makeQuery(const QString& name, PgConnection* connection, const QStringList& sql,
                                   const QList<FieldDef>& fields);

// A grid column over a query's field, with the caption and width that a test needs.
struct FieldColumn {
    QString field;
    QString caption = {};  // empty: the header reads the field name
    int width = 0;    // 0: the grid's default width
};

// Sets the query as the view's dataset and adds the columns, each named after its field;
// without columns, one for each of the query's fields, in field order.
void showQuery(GridTableView& view, PgQuery& query, const QList<FieldColumn>& columns = {});
void showQuery(GridViewController& controller, PgQuery& query, const QList<FieldColumn>& columns = {});
