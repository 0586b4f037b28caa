#include "grid/GridSelectionModel.h"

#include "grid/GridTableView.h"

#include <algorithm>

GridSelectionModel::GridSelectionModel(QAbstractItemModel* model, GridTableView* view)
    : QItemSelectionModel(model, view), view_(view)
{
}

void GridSelectionModel::setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command)
{
    QModelIndex target = index;
    if (index.isValid() && currentIndex().isValid() && index.row() != currentIndex().row()) {
        target = view_->indexAfterLeavingRow(index);
        if (!target.isValid())
            return;
    }
    QItemSelectionModel::setCurrentIndex(target, target != index ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows : command);
}

// A click or a key first moves the focus, then selects what lies under the mouse or
// between the anchor and the focus. When the row could not be left, or its post moved the
// rows, that selection leaves out the focused row: the focused row is selected instead.
void GridSelectionModel::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command)
{
    const QModelIndex current = currentIndex();
    const bool replaces = command & (QItemSelectionModel::Clear | QItemSelectionModel::Current);
    const auto coversCurrent = [&] {
        return std::any_of(selection.begin(), selection.end(),
                           [&](const QItemSelectionRange& range) { return range.top() <= current.row() && current.row() <= range.bottom(); });
    };
    if (replaces && current.isValid() && !selection.isEmpty() && !coversCurrent()) {
        QItemSelectionModel::select(QItemSelection(current, current), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    QItemSelectionModel::select(selection, command);
}

void GridSelectionModel::moveCurrentDirectly(const QModelIndex& index)
{
    QItemSelectionModel::setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
