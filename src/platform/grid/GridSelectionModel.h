#pragma once
#include <QItemSelectionModel>

class GridTableView;

// Focus moves between rows only once the row being left is posted: when the view refuses
// (the post failed and its error was shown), the focus and the selection stay where they
// are. Posting may move the rows, so the new focus is found again by its data row.
class GridSelectionModel : public QItemSelectionModel {
    Q_OBJECT
public:
    GridSelectionModel(QAbstractItemModel* model, GridTableView* view);

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;
    using QItemSelectionModel::select;

    // Moves the focus without leaving the row first (the dataset moved by itself).
    void moveCurrentDirectly(const QModelIndex& index);

private:
    GridTableView* view_;
};
