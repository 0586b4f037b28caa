/*
 * Sets up a table view over a view controller and its model, keeps its focus in step with a
 * PgQuery dataset, and turns keys and mouse presses into row actions. Focus moves between rows
 * pass through the replacing GridSelectionModel, which calls indexAfterLeavingRow: the row in
 * editing is posted or cancelled first, and a refusal keeps the focus. The controller's
 * rowsChanged and columnsChanged lead to showRows, which reapplies widths and restores a lost
 * focus from focusedGroup_ and focusedColumn_. The dataset's currentChanged leads the other way,
 * through followDataSet.
 */
#include "grid/GridTableView.h"

#include "app/Guard.h"
#include "db/PgQuery.h"
#include "grid/GridColumnValues.h"
#include "grid/GridDelegate.h"
#include "grid/GridHeader.h"
#include "grid/GridHeaderFilterList.h"
#include "grid/GridIndicator.h"
#include "grid/GridModel.h"
#include "grid/GridSelectionModel.h"

#include <QApplication>
#include <QKeyEvent>

GridTableView::GridTableView(QWidget* parent)
    : QTableView(parent),
      controller_(new GridViewController(this)),
      model_(new GridModel(controller_, &styles_, this)),
      header_(new GridHeader(this)),
      indicator_(new GridIndicator(this)),
      delegate_(new GridDelegate(this))
{
    // Every navigator button starts visible and enabled until setNavigatorButton changes it.
    buttonVisible_.fill(true);
    buttonEnabled_.fill(true);
    setHorizontalHeader(header_);
    setVerticalHeader(indicator_);
    setModel(model_);
    // setModel gave the view a default selection model. It is replaced by GridSelectionModel,
    // which makes row leaving a condition of moving the focus. Qt does not delete the replaced
    // model, so it is deleted here.
    QItemSelectionModel* initial = selectionModel();
    setSelectionModel(new GridSelectionModel(model_, this));
    delete initial;
    setItemDelegate(delegate_);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // AnyKeyPressed lets typing open an editor; keyPressEvent handles Insert, Delete, Escape,
    // Enter and group keys before Qt sees them.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setShowGrid(false);  // the delegate draws the lines, also around group rows
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(true);
    // kDefaultColumnWidth is also used by applyColumnWidths for columns whose stored width is zero
    // or negative.
    header_->setDefaultSectionSize(kDefaultColumnWidth);
    header_->setMinimumSectionSize(8);

    // Qt would drop an open editor in the reset and give the view the focus, which then
    // takes the first row for its current one: the editor goes first.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Saves the focused column so that showRows can restore the focus in the same column once
        // the reset has cleared the current index.
        focusedColumn_ = currentIndex().column();
        dropOpenEditor();
    });
    // A layout change may lose the focused row too; showRows then reuses this column.
    connect(model_, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { focusedColumn_ = currentIndex().column(); });
    connect(controller_, &GridViewController::rowsChanged, this, &GridTableView::showRows);
    connect(controller_, &GridViewController::columnsChanged, this, &GridTableView::showRows);
    // applyingWidths_ is set while applyColumnWidths resizes sections. Only resizes made by the
    // user are written back to the controller, not the view's own.
    connect(header_, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (!applyingWidths_)
            controller_->setColumnWidth(column, size);
    });
    connect(header_, &GridHeader::sortRequested, this, &GridTableView::toggleSort);
    connect(header_, &GridHeader::filterTextChanged, this, &GridTableView::setFilterText);
    // What the header lists keep between them: the order of the fields they were opened on.
    auto* columnValues = new GridColumnValues(this);
    connect(header_, &GridHeader::filterButtonClicked, this, [this, columnValues](int column) {
        // Makes a new list on each click. A picked text goes through setFilterText, so it leaves
        // the row first, just as typing in the filter row does.
        auto* list = new GridHeaderFilterList(controller_, column, columnValues, this);
        connect(list, &GridHeaderFilterList::picked, this, &GridTableView::setFilterText);
        connect(list, &GridHeaderFilterList::customRequested, this, &GridTableView::showFilterDialog);
        // The column's label area in header viewport coordinates; the list opens one pixel below
        // it and as wide as the column.
        const QRect section(header_->sectionViewportPosition(column), 0, header_->sectionSize(column), header_->labelHeight());
        list->popUp(header_->viewport()->mapToGlobal(section.bottomLeft() + QPoint(0, 1)), section.width());
    });
    connect(controller_, &GridViewController::columnsChanged, header_, &GridHeader::rebuildFilterEditors);
    connect(controller_, &GridViewController::rowsChanged, header_, &GridHeader::syncFilterEditors);
    // Default options and the style sheet's fonts and colours apply before any dataset is set.
    setOptions(GridViewOptions());
    applyStyles();
}

GridSelectionModel* GridTableView::gridSelection() const
{
    return static_cast<GridSelectionModel*>(selectionModel());
}

// ---- definition ----------------------------------------------------------------------

void GridTableView::setDataSet(PgQuery* query)
{
    // Removes every connection from the old query to this view, so its signals no longer move the
    // focus or the bookmark.
    if (query_)
        disconnect(query_, nullptr, this, nullptr);
    query_ = query;
    // The old bookmark named a row of the previous dataset, so it is cleared.
    bookmark_ = -1;
    controller_->setDataSet(query);
    header_->rebuildFilterEditors();
    if (!query)
        return;
    connect(query, &PgQuery::currentChanged, this, &GridTableView::followDataSet);
    connect(query, &PgQuery::stateChanged, this, [this] {
        indicator_->viewport()->update();
        emit navigatorStateChanged();
    });
    connect(query, &PgQuery::rowsReset, this, [this] { bookmark_ = -1; });
    // Keeps the bookmark on its record. An insert at or above it pushes it down: with a bookmark
    // of 5, an insert at 3 or at 5 makes it 6.
    connect(query, &PgQuery::rowInserted, this, [this](int row) {
        if (bookmark_ >= row)
            ++bookmark_;
    });
    // Removing the bookmarked row clears the bookmark; removing one above it shifts it up, so 5
    // becomes 4 when row 2 goes.
    connect(query, &PgQuery::rowRemoved, this, [this](int row) {
        if (bookmark_ == row)
            bookmark_ = -1;
        else if (bookmark_ > row)
            --bookmark_;
    });
}

void GridTableView::addColumn(const GridViewController::Column& column)
{
    controller_->addColumn(column);
}

void GridTableView::setGridStyleSheet(const GridTableViewStyleSheet* sheet)
{
    styles_.setSheet(sheet);
    applyStyles();
}

void GridTableView::applyStyles()
{
    using Styles = GridTableViewStyleSheet::Styles;
    // Uses the Content font when the sheet sets one, else a default QFont, so dropping the sheet's
    // font resets the view's font.
    const auto& contentFont = styles_.style(&Styles::Content).font;
    setFont(contentFont ? *contentFont : QFont());
    QPalette background = viewport()->palette();
    // The Background colour fills the viewport's Base role, the area without rows; when unset, the
    // view's own Base colour stays.
    background.setColor(QPalette::Base, styles_.color(&Styles::Background, palette().color(QPalette::Base)));
    viewport()->setPalette(background);
    // Row height follows the font: a 14-pixel font gives rows of 20 pixels.
    indicator_->setDefaultSectionSize(QFontMetrics(font()).height() + 6);
    // The palette is stored after the font is set; styles_ falls back to it for colours the sheet
    // leaves unset.
    styles_.setPalette(palette());
    model_->restyle();
    updateGeometries();
    emit styleSheetChanged();
}

void GridTableView::setOptions(const GridViewOptions& options)
{
    options_ = options;
    indicator_->setVisible(options.indicatorVisible);
    header_->setFilterRowVisible(options.filterRowVisible);
    controller_->setCaseInsensitive(options.filterCaseInsensitive);
    model_->setEditingAllowed(options.editing);
    emit optionsChanged();
    emit navigatorStateChanged();
}

void GridTableView::setNavigatorButton(NavigatorButton button, bool visible, bool enabled)
{
    buttonVisible_[std::size_t(button)] = visible;
    buttonEnabled_[std::size_t(button)] = enabled;
    emit navigatorStateChanged();
}

bool GridTableView::navigatorButtonVisible(NavigatorButton button) const
{
    // Append is always reported hidden, whatever setNavigatorButton stored for it.
    return button != NavigatorButton::Append && buttonVisible_[std::size_t(button)];
}

bool GridTableView::navigatorButtonEnabled(NavigatorButton button) const
{
    return buttonEnabled_[std::size_t(button)];
}

void GridTableView::applyColumnWidths()
{
    applyingWidths_ = true;
    // Stops at the smaller of the controller's column count and the header's section count, so
    // neither is indexed past its end.
    for (int c = 0; c < controller_->columnCount() && c < header_->count(); ++c) {
        const int width = controller_->column(c).width;
        header_->resizeSection(c, width > 0 ? width : kDefaultColumnWidth);
    }
    applyingWidths_ = false;
    // The sort indicator mirrors the controller; a sort column of -1 clears the indicator.
    if (controller_->sortColumn() >= 0)
        header_->setSortIndicator(controller_->sortColumn(), controller_->sortOrder());
    else
        header_->setSortIndicator(-1, Qt::AscendingOrder);
}

// ---- state ---------------------------------------------------------------------------

int GridTableView::focusedDataRow() const
{
    // Gives -1 with no focus, with a focus past the controller's rows, or with the focus on a
    // group row.
    const QModelIndex current = currentIndex();
    if (!current.isValid() || current.row() >= controller_->rowCount())
        return -1;
    const GridViewController::Row row = controller_->row(current.row());
    return row.isGroup ? -1 : row.dataRow;
}

GridTableView::RowIndicator GridTableView::indicatorOf(int displayRow) const
{
    if (displayRow < 0 || displayRow >= controller_->rowCount())
        return RowIndicator::None;
    const GridViewController::Row row = controller_->row(displayRow);
    // A row in editing shows Inserting or Editing ahead of Focused; group rows never show an
    // editing state.
    if (!row.isGroup && query_ && row.dataRow == query_->editingRow())
        return query_->state() == PgQuery::State::Insert ? RowIndicator::Inserting : RowIndicator::Editing;
    return displayRow == currentIndex().row() ? RowIndicator::Focused : RowIndicator::None;
}

bool GridTableView::focusIsWithin() const
{
    // Also true while an open cell editor, a child of the view, has the keyboard focus.
    return hasFocus() || isAncestorOf(QApplication::focusWidget());
}

int GridTableView::rowsPerPage() const
{
    // Counts the whole rows that fit: a 300-pixel viewport with 20-pixel rows gives 15. Both the
    // divisor and the result are at least 1.
    return std::max(1, viewport()->height() / std::max(1, indicator_->defaultSectionSize()));
}

// ---- keeping the focus ---------------------------------------------------------------

// Rearranged rows keep the focus and the selection with their rows (the model moves its
// persistent indexes). When the focused row is no longer shown, or the model was reset,
// the focus goes to the group row that had it, else to the dataset's row or the collapsed
// group that hides it, else to the first row, in the column it was in; it is selected
// when no other selected row is left.
void GridTableView::showRows()
{
    applyColumnWidths();
    const int columns = model_->columnCount();
    // Runs only when the focus was lost. It tries, in order, the group saved in focusedGroup_, the
    // dataset's current record, then row 0.
    if (!currentIndex().isValid() && model_->rowCount() > 0 && columns > 0) {
        int row = controller_->displayRowOfGroup(focusedGroup_);
        if (row < 0 && query_ && query_->active())
            row = controller_->shownRowOf(query_->recNo());
        // NoUpdate keeps a selection that survived; only when none is left is the newly focused
        // row selected.
        selectionModel()->setCurrentIndex(model_->index(std::max(row, 0), std::clamp(focusedColumn_, 0, columns - 1)),
                                          selectionModel()->hasSelection() ? QItemSelectionModel::NoUpdate
                                                                           : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    scrollTo(currentIndex());
    emit navigatorStateChanged();
}

void GridTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    const int dataRow = focusedDataRow();
    // Saved as a path, not a row number, so that showRows and mousePressEvent can find the group
    // again after the rows move.
    focusedGroup_ = controller_->groupPath(current.row());
    // Moves the dataset to the focused record, except while it edits or when it is already there.
    // The second case stops the echo of followDataSet from setting the record again.
    if (dataRow >= 0 && query_ && query_->active() && !query_->editing() && query_->recNo() != dataRow)
        guarded([&] { query_->setRecNo(dataRow); });
    indicator_->viewport()->update();
    emit navigatorStateChanged();
}

void GridTableView::followDataSet(int dataRow)
{
    // Returns at once when the record is already focused; this ends the round trip started when
    // currentChanged sets the record.
    if (dataRow < 0 || focusedDataRow() == dataRow)
        return;
    const int row = controller_->displayRowOf(dataRow);
    // A record with no display row leaves the focus where it is.
    if (row < 0)
        return;
    // Skips leaving the row: the dataset moved by itself, so there is nothing to post.
    gridSelection()->moveCurrentDirectly(model_->index(row, std::max(currentIndex().column(), 0)));
    scrollTo(currentIndex());
}

bool GridTableView::holdEditorValue()
{
    return delegate_->commitOpenEditor();
}

bool GridTableView::leaveRow()
{
    // A refused editor value stops here: the row is neither posted nor cancelled, and the caller
    // keeps the focus.
    if (!delegate_->commitOpenEditor())
        return false;
    if (!query_ || !query_->editing())
        return true;
    // Modified rows are posted and unchanged ones cancelled; the result is false when that step
    // fails.
    return guarded([&] {
        if (query_->modified())
            query_->post();
        else
            query_->cancel();
    });
}

bool GridTableView::leaveRow(std::vector<int>& dataRows)
{
    // Recorded before leaving: a cancelled new row leaves the dataset, and data rows after it then
    // shift by one.
    const int inserted = query_ && query_->state() == PgQuery::State::Insert ? query_->editingRow() : -1;
    const int countBefore = query_ ? query_->recordCount() : 0;
    if (!leaveRow())
        return false;
    // With an insert at row 4 cancelled, the rows {2, 6} become {2, 5}; row 2 is unaffected.
    if (inserted >= 0 && query_->recordCount() < countBefore) {
        for (int& row : dataRows)
            if (row > inserted) --row;  // the abandoned new row is gone
    }
    return true;
}

QModelIndex GridTableView::indexAfterLeavingRow(const QModelIndex& target)
{
    // The data row and the group path are taken before leaving, because the post may reorder the
    // display rows.
    const GridViewController::Row wanted = controller_->row(target.row());
    const GroupPath group = controller_->groupPath(target.row());
    std::vector<int> dataRow{wanted.dataRow};
    if (!leaveRow(dataRow))
        return QModelIndex();
    // The post may have moved the rows: the target is found again by what it shows. Gone
    // with the post, it takes the focus nowhere: the focus stays where the post left it.
    const int row = wanted.isGroup ? controller_->displayRowOfGroup(group) : controller_->displayRowOf(dataRow.front());
    // An invalid return makes GridSelectionModel keep the focus. The current index, returned when
    // the target is gone, makes it select the focused row.
    return row < 0 ? currentIndex() : model_->index(row, target.column());
}

// ---- keys and mouse ------------------------------------------------------------------

void GridTableView::moveToNextCell(bool forward, bool openEditor)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    int row = current.row();
    int column = current.column();
    const int columns = model_->columnCount();
    // On group rows the move goes from row to row. From the last column of row 3, forward goes to
    // row 4, column 0; on the last row, nothing moves.
    const bool group = controller_->row(row).isGroup;
    if (forward) {
        if (!group && column + 1 < columns)
            ++column;
        else if (row + 1 < model_->rowCount())
            ++row, column = 0;
        else
            return;
    } else {
        if (!group && column > 0)
            --column;
        else if (row > 0)
            --row, column = columns - 1;
        else
            return;
    }
    // Passes through GridSelectionModel, so leaving the row can be refused.
    selectionModel()->setCurrentIndex(model_->index(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // An unchanged current index means the move was refused, so no editor opens.
    if (openEditor && currentIndex() != current && (currentIndex().flags() & Qt::ItemIsEditable))
        edit(currentIndex());
}

void GridTableView::dropOpenEditor()
{
    // Calls the base closeEditor directly with NoHint, bypassing the override below, so the editor
    // closes without a move and without handing over its text.
    if (QWidget* editor = delegate_->openEditor())
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void GridTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab and Backtab from an editor: instead of Qt's own step, moveToNextCell steps cell by cell,
    // leaves the row through the selection model, and opens the next editor.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        moveToNextCell(hint == QAbstractItemDelegate::EditNextItem, true);
        return;
    }
    // Escape in a cell reverts only that cell: the editor closes without handing its text
    // over. A second Escape, with no editor open, abandons the row.
    QTableView::closeEditor(editor, hint);
}

void GridTableView::keyPressEvent(QKeyEvent* event)
{
    const bool editorOpen = delegate_->openEditor() != nullptr;
    // Without the keypad flag, the keypad's Insert and Delete match the plain-key checks below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const QModelIndex current = currentIndex();
    const bool onGroup = current.isValid() && controller_->row(current.row()).isGroup;
    switch (event->key()) {
    case Qt::Key_Insert:
        if (modifiers == Qt::NoModifier) {
            insertRow();
            return;
        }
        break;
    case Qt::Key_Delete:
        // While an editor is open, Delete edits its text; Ctrl+Delete also deletes rows.
        if (!editorOpen && (modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier)) {
            deleteSelectedRows();
            return;
        }
        break;
    case Qt::Key_Escape:
        // With an editor open, Escape goes to Qt, which closes the editor; only the next Escape
        // reaches cancelRow.
        if (!editorOpen) {
            cancelRow();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on a group row flips the group; on a data row it moves to the next cell when
        // goToNextCellOnEnter is set, and otherwise opens the cell's editor.
        if (!editorOpen) {
            if (onGroup)
                changeGroup(controller_->groupPath(current.row()), std::nullopt);
            else if (options_.goToNextCellOnEnter)
                moveToNextCell(true, false);
            else if (current.isValid())
                edit(current);
            return;
        }
        break;
    case Qt::Key_Plus:
    case Qt::Key_Right:
        // On data rows these keys fall through to Qt's own cell movement.
        if (onGroup) {
            setGroupExpanded(current.row(), true);
            return;
        }
        break;
    case Qt::Key_Minus:
    case Qt::Key_Left:
        if (onGroup) {
            setGroupExpanded(current.row(), false);
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The view takes the focus from the editor before it moves: a refused value
        // must keep the editor, so it is handed over first.
        if (editorOpen && !delegate_->commitOpenEditor())
            return;
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

void GridTableView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex pressed = indexAt(pos);
    // Known before the press leaves the row in editing, whose post may move the rows.
    pressedGroup_ = controller_->groupPath(pressed.row());
    // The expand button's hit area is 2 pixels larger on each side than the rectangle the delegate
    // gives.
    const bool onButton = pressedGroup_.valid() && delegate_->expandButtonRect(pressed.row()).adjusted(-2, -2, 2, 2).contains(pos);
    // A press outside the edited cell hands the editor's value over first; a refused value
    // swallows the whole press.
    if (delegate_->openEditor() && pressed != delegate_->editorIndex() && !delegate_->commitOpenEditor())
        return;
    // The base press moves the focus through GridSelectionModel; currentChanged then updates
    // focusedGroup_, which is compared below.
    QTableView::mousePressEvent(event);
    // When the row in editing could not be left, its error was shown once, and when its
    // post took the group away, the focus stayed with the row: the press ends there.
    if (event->button() == Qt::LeftButton && onButton && focusedGroup_ == pressedGroup_)
        changeGroup(pressedGroup_, std::nullopt);
}

// A double click anywhere on a group row toggles the group that its first press was on.
void GridTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // pressedGroup_ comes from the first press, taken before any post, so the group is found again
    // by its path.
    if (event->button() == Qt::LeftButton && pressedGroup_.valid()) {
        changeGroup(pressedGroup_, std::nullopt);
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void GridTableView::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    viewport()->update();  // selection takes its active colours
}

void GridTableView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    // Repaints so the selection takes the Inactive colours while the view has no focus.
    viewport()->update();
}
