// What the navigator's buttons and the editing keys do in a table view.
#include "grid/GridTableView.h"

#include "app/ApplicationTitle.h"
#include "app/Guard.h"
#include "app/MessageBox.h"
#include "db/PgQuery.h"
#include "grid/GridDelegate.h"
#include "grid/GridFilterDialog.h"
#include "grid/GridHeader.h"
#include "grid/GridModel.h"

#include <set>

// Clamps to the shown rows: displayRow 50 with 10 rows goes to row 9. It keeps the current column,
// or column 0 with no focus. The move goes through GridSelectionModel, so a row in editing is left
// first, and a refusal keeps the focus.
void GridTableView::goToRow(int displayRow)
{
    const int rows = model_->rowCount();
    if (rows == 0)
        return;
    const int row = std::clamp(displayRow, 0, rows - 1);
    selectionModel()->setCurrentIndex(model_->index(row, std::max(currentIndex().column(), 0)),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(currentIndex());
}

void GridTableView::insertRow()
{
    // The row in editing is posted or cancelled first; when that fails, no row is inserted.
    if (!query_ || !query_->canModify() || !options_.inserting || !leaveRow())
        return;
    guarded([&] { query_->insert(); });
    setFocus();
}

void GridTableView::deleteSelectedRows()
{
    if (!query_ || !query_->canModify() || !options_.deleting)
        return;
    // The set drops duplicates and sorts the data rows ascending; group rows have no data row and
    // are skipped.
    std::set<int> selected;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        const GridViewController::Row row = controller_->row(index.row());
        if (!row.isGroup)
            selected.insert(row.dataRow);
    }
    // With no data row selected, the focused data row is the one deleted.
    if (selected.empty() && focusedDataRow() >= 0)
        selected.insert(focusedDataRow());
    if (selected.empty())
        return;
    std::vector<int> rows(selected.begin(), selected.end());
    // Declined, nothing changes: the row in editing stays in editing, unposted.
    const QString question = rows.size() == 1 ? QStringLiteral("Delete 1 record?")
                                              : QStringLiteral("Delete %1 records?").arg(rows.size());
    if (!messagebox::confirm(applicationTitle(), question))
        return;
    // A row in editing that is not deleted is posted first, as leaving it does; one that
    // is deleted goes with its changes.
    if (!selected.count(query_->editingRow()) && !leaveRow(rows))
        return;
    // Closes any open editor without handing its text over, so none stays open over rows being
    // deleted.
    dropOpenEditor();
    guarded([&] { query_->deleteRows(rows); });
}

bool GridTableView::beginRowEdit()
{
    if (!query_ || !query_->canModify() || !options_.editing || focusedDataRow() < 0)
        return false;
    // False when the dataset cannot be modified, editing is off, no data row is focused, or
    // starting the edit fails.
    return guarded([&] { query_->edit(); });
}

void GridTableView::editRow()
{
    if (beginRowEdit() && (currentIndex().flags() & Qt::ItemIsEditable))
        edit(currentIndex());
}

// A posted row is no longer in editing: its editor, whose value it holds, closes.
void GridTableView::postRow()
{
    // The editor's value is handed over first; a refused value leaves the row in editing and its
    // editor open.
    if (!delegate_->commitOpenEditor() || !query_ || !query_->editing())
        return;
    if (guarded([&] { query_->post(); }))
        dropOpenEditor();
}

void GridTableView::cancelRow()
{
    // The editor closes without handing its text over before the row's changes are cancelled.
    dropOpenEditor();
    if (query_ && query_->editing())
        guarded([&] { query_->cancel(); });
}

void GridTableView::refreshRows()
{
    if (!query_ || !query_->active() || !leaveRow())
        return;
    guarded([&] { query_->refresh(); });
}

void GridTableView::saveBookmark()
{
    // bookmark_ is a dataset row, -1 for none, kept on its record by the insert and remove
    // handlers set up in setDataSet.
    bookmark_ = focusedDataRow();
    emit navigatorStateChanged();
}

void GridTableView::gotoBookmark()
{
    // A bookmark of -1, or one not shown, gives a negative row and leaves the focus where it is.
    const int row = controller_->displayRowOf(bookmark_);
    if (row >= 0)
        goToRow(row);
}

void GridTableView::showFilterDialog(int column)
{
    if (!leaveRow())
        return;
    GridFilterDialog dialog(controller_, this, column);
    dialog.exec();
}

void GridTableView::setFilterText(int column, const QString& text)
{
    // Unchanged text returns before leaving the row, so retyping the same filter posts nothing.
    if (controller_->filterText(column) == text)
        return;
    if (leaveRow())
        controller_->setFilterText(column, text);
    else
        header_->syncFilterEditors();  // the filter row shows the filter that still holds
}

void GridTableView::clearFilter()
{
    if (leaveRow())
        controller_->clearFilter();
}

void GridTableView::toggleSort(int column, Qt::KeyboardModifiers modifiers)
{
    if (!leaveRow())
        return;
    // Ctrl clears the sort. The sorted column flips between ascending and descending, and any
    // other column sorts ascending.
    if (modifiers & Qt::ControlModifier)
        controller_->setSort(-1, Qt::AscendingOrder);
    else if (controller_->sortColumn() == column)
        controller_->setSort(column, controller_->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    else
        controller_->setSort(column, Qt::AscendingOrder);
}

void GridTableView::setGroupColumns(const QList<int>& columns)
{
    if (leaveRow())
        controller_->setGroupColumns(columns);
}

void GridTableView::moveColumn(int from, int to)
{
    if (leaveRow())
        controller_->moveColumn(from, to);
}

void GridTableView::setGroupExpanded(int displayRow, bool expanded)
{
    // Passes the group by its path, since leaving the row may move the display rows.
    changeGroup(controller_->groupPath(displayRow), expanded);
}

void GridTableView::changeGroup(const GroupPath& group, std::optional<bool> expanded)
{
    if (!group.valid() || !leaveRow())
        return;
    // Found again after the row is left; with no value given, the group's current state is
    // flipped.
    const int row = controller_->displayRowOfGroup(group);
    if (row >= 0)
        controller_->setExpanded(row, expanded.value_or(!controller_->row(row).expanded));
}
