#pragma once
#include "db/DataType.h"
#include "db/PgQuery.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GridSortKey;
struct GridGroup;

// Turns a query's rows into the rows a grid view shows: the filter (one condition per
// column, case-insensitive unless the view says otherwise), the sort and the groups give one flat list of display rows,
// each a group row or a data row. The grid model, the navigator's info panel and the
// workbook export all read this one list, so what is exported is what is shown.
//
// The work runs on index vectors and on keys extracted once per field (a case-folded
// copy of a text column, say), so that a keystroke in the filter row over a million rows
// is one byte search. A row in editing keeps its place until it is posted or cancelled;
// groups are built from the stored values only, so that an edit in progress or a new row
// changes no group, its bounds or its caption until it is posted.
class GridViewController : public QObject {
    Q_OBJECT
public:
    struct Column {
        QString name;        // component name, e.g. "cxGrid1DBTableView1articol"
        QString fieldName;   // the dataset field it shows
        QString caption;     // empty: the header reads the field name
        int width = 0;       // pixels; 0 takes the grid's default width
        int fieldIndex = -1; // resolved against the dataset
    };

    // A group row's identity: the values of its group columns, outermost first. It stays
    // the same when the rows are rebuilt (a post, a filter), where its display row moves.
    struct GroupPath {
        std::vector<int> fields;  // the group columns' fields; empty: no group
        std::string values;
        bool valid() const { return !fields.empty(); }
        int level() const { return int(fields.size()) - 1; }
        bool operator==(const GroupPath&) const = default;
    };

    // How the display rows change. Sorting, grouping and a posted row rearrange them: the
    // model moves its indexes with their rows, so the view keeps its focus and selection.
    // Rows that come or go reset the model: the dataset's (opened, refreshed, closed, a row
    // inserted or deleted) and the filter's: measured on a filter keystroke over a million
    // rows, Qt's layout change cost more than the reset (bench/README.md). After a reset
    // the view finds its focus again by the dataset's row; the selection is not kept.
    enum class RowChange { Rearranged, Reset };

    struct Row {
        bool isGroup = false;
        int dataRow = -1;     // data rows: the dataset row
        int level = 0;        // nesting depth: 0 for the outermost group
        int groupColumn = -1; // group rows: the column it groups by (index into columns())
        int count = 0;        // group rows: data rows inside it
        bool expanded = true; // group rows
    };

    explicit GridViewController(QObject* parent = nullptr);
    ~GridViewController() override;

    void setDataSet(PgQuery* query);
    PgQuery* dataSet() const { return query_; }

    // Columns in the order shown.
    void addColumn(const Column& column);
    int columnCount() const { return int(columns_.size()); }
    const Column& column(int index) const { return columns_[std::size_t(index)]; }
    QString headerText(int index) const;
    StorageClass columnStorage(int index) const;  // Text for a column without a field
    void moveColumn(int from, int to);
    void setColumnWidth(int index, int width);

    // Filter: the text typed for a column; empty clears that column's condition.
    void setFilterText(int column, const QString& text);
    QString filterText(int column) const;
    void setFilterTexts(const QStringList& texts);  // every column's at once, one rebuild
    void clearFilter();
    bool filtered() const;
    QString filterDescription() const;  // the active conditions, for the filter box
    void setCaseInsensitive(bool caseInsensitive);

    // Sort by one column; -1 restores the dataset's order.
    void setSort(int column, Qt::SortOrder order);
    int sortColumn() const;
    Qt::SortOrder sortOrder() const;

    // Groups, outermost first. New groups start collapsed.
    void setGroupColumns(const QList<int>& columns);
    QList<int> groupColumns() const;
    void setExpanded(int displayRow, bool expanded);
    void expandAll();

    // The display rows.
    int rowCount() const;
    Row row(int displayRow) const;
    int displayRowOf(int dataRow) const;  // -1 when filtered out or in a collapsed group
    // The display row of a data row, or of the collapsed group that hides it; -1 when it
    // does not pass the filter.
    int shownRowOf(int dataRow) const;
    GroupPath groupPath(int displayRow) const;            // invalid for a data row
    int displayRowOfGroup(const GroupPath& group) const;  // -1 when gone or hidden
    int dataRowCount() const;             // data rows that pass the filter
    int dataRowNumber(int dataRow) const; // its place among them (0-based), -1 when not among them
    // Column, stored value and row count; a null value and an empty text read apart.
    QString groupRowText(int displayRow) const;
    QString displayText(int dataRow, int column) const;    // the value as the grid shows it
    QVariant value(int dataRow, int column) const;         // the typed value (null: invalid)

    // What a column's header list reads, for a column bound to a field: a mark for each
    // data row, set when it meets every filter condition but that column's (never for a
    // new row not yet posted); how the column's values order; and how the filter tells
    // them apart (for text, the copy it compares: case-folded when it ignores case).
    std::vector<std::uint8_t> rowsPassingAllConditionsBut(int column) const;
    GridSortKey sortKey(int column) const;
    GridSortKey filterKey(int column) const;

signals:
    void rowsAboutToChange(GridViewController::RowChange change);
    void rowsChanged(GridViewController::RowChange change);  // the display rows were rebuilt
    void columnsAboutToChange();
    void columnsChanged();       // added or moved
    void dataRowChanged(int dataRow);  // values of a row in editing changed

private:
    struct Impl;
    void resolveFields();
    void dataChanged();
    void rowValuesChanged(int dataRow);
    void rebuild(RowChange change = RowChange::Rearranged, bool valuesChanged = false);
    void sortAllRows(bool sorting);
    bool filterRows(std::vector<std::uint8_t>& pass, int leftOut = -1) const;
    std::vector<GridSortKey> groupKeys() const;
    std::vector<GridGroup> groupRows(const std::vector<int>& rows) const;

    QPointer<PgQuery> query_;
    std::vector<Column> columns_;
    std::unique_ptr<Impl> impl_;
};
