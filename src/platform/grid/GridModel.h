#pragma once
#include "grid/GridStyles.h"

#include <QAbstractTableModel>

class GridViewController;

// The item model of a table view: one row per display row of the view controller, one
// column per view column. Reads values straight from the dataset's typed columns, so
// nothing here grows with the row count. Editing goes to the dataset's fields.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    GridModel(GridViewController* controller, QObject* parent = nullptr);

    GridViewController* controller() const { return controller_; }
    void setStyles(const GridStyles* styles);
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
    void refreshAll();

    GridViewController* controller_;
    const GridStyles* styles_ = nullptr;
    bool editingAllowed_ = true;
};
