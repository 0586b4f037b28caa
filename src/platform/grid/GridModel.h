#pragma once
#include "grid/GridStyles.h"
#include "grid/GridViewController.h"

#include <QAbstractTableModel>

#include <vector>

// What the grid's model answers beyond Qt's own roles: the delegate and the header read
// the display rows and the columns through these, never through the view controller.
namespace GridRole {
enum : int {
    RowKind = Qt::UserRole + 1,  // index.data: int(GridRowKind)
    Level,                       // index.data: nesting depth, 0 for the outermost group
    Expanded,                    // index.data: bool, group rows only
    GroupText,                   // index.data: column, value and row count, in every cell of a group row
    Storage,                     // headerData: int(StorageClass) of the column
    FieldName,                   // headerData: the dataset field the column shows
    FilterText,                  // headerData: the text of the column's filter condition
};
}

enum class GridRowKind { Data, Group };

// The item model of a table view: one row per display row of the view controller, one
// column per view column. Reads values straight from the dataset's typed columns and the
// controller's row list, so nothing here grows with the row count and painting a cell
// costs no copy. Editing goes to the dataset's fields. Besides Qt's roles it answers the
// GridRole ones, the only way the grid's delegate and header learn about rows and columns.
// It alone turns the style sheet into the colour and font roles that the delegate paints.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    GridModel(GridViewController* controller, const GridStyles* styles, QObject* parent = nullptr);

    void restyle();  // the styles changed
    void setEditingAllowed(bool allowed);
    bool columnEditable(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Shows a refused value through the error display and returns false.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Long text is cut for painting; the cell keeps and edits its whole value.
    static constexpr int kShownTextLength = 1000;

private:
    struct MovingRow {
        int dataRow = -1;                   // -1: a group row
        GridViewController::GroupPath group;
    };
    void rowsAboutToChange(GridViewController::RowChange change);
    void rowsChanged(GridViewController::RowChange change);
    void refreshAll();
    QVariant rowStyle(bool group, int displayRow, int role) const;

    GridViewController* controller_;
    const GridStyles* styles_;
    bool editingAllowed_ = true;
    QModelIndexList moving_;  // the persistent indexes while the rows are rearranged
    std::vector<MovingRow> movingRows_;
};
