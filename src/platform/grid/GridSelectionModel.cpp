#include "grid/GridSelectionModel.h"

#include "grid/GridTableView.h"

GridSelectionModel::GridSelectionModel(QAbstractItemModel* model, GridTableView* view)
    : QItemSelectionModel(model, view), view_(view)
{
}

void GridSelectionModel::setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command)
{
    refused_ = false;
    relocated_ = false;
    QModelIndex target = index;
    if (index.isValid() && currentIndex().isValid() && index.row() != currentIndex().row()) {
        target = view_->indexAfterLeavingRow(index);
        if (!target.isValid()) {
            refused_ = true;
            return;
        }
    }
    const bool moved = target != index;
    QItemSelectionModel::setCurrentIndex(target, moved ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows : command);
    relocated_ = moved;
}

void GridSelectionModel::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command)
{
    if (refused_)
        return;
    if (relocated_) {
        relocated_ = false;
        QItemSelectionModel::select(QItemSelection(currentIndex(), currentIndex()),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    QItemSelectionModel::select(selection, command);
}

void GridSelectionModel::moveCurrentDirectly(const QModelIndex& index)
{
    refused_ = false;
    relocated_ = false;
    QItemSelectionModel::setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
