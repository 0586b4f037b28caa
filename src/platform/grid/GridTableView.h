#pragma once
#include "grid/GridStyles.h"
#include "grid/GridViewController.h"
#include "grid/GridViewOptions.h"

#include <QPointer>
#include <QTableView>

#include <array>
#include <optional>
#include <vector>

class GridDelegate;
class GridHeader;
class GridIndicator;
class GridModel;
class GridSelectionModel;

// The table view of a data grid: the rows of a dataset as its view controller orders,
// filters and groups them, with headers, filter row and row indicator, painted with a
// style sheet. Over a dataset that can be modified, cells edit in place: the first change
// in a cell puts its row into editing; leaving the row, Post or any change of the view
// made in the grid posts it (an export holds it, unposted); Cancel abandons it, Escape
// reverts the open cell and a second Escape the row, Insert starts a new row, Delete
// deletes the selected rows once the user confirms (declined, the row in editing stays in
// editing, unposted). A row whose post fails stays in editing and keeps the focus; the
// error display shows why.
//
// A post may move rows between groups: whatever the user aimed at (a row, a group, its
// button) is found again by its data row or its group's values, never by its place.
//
// The view owns the controller, the model, the header and the delegate and wires them:
// the header and the delegate learn about rows and columns from the model (its GridRole
// roles) and the delegate paints the model's colours, and what the user does
// in the header (a sort, a filter keystroke) reaches the view as a signal, which passes it
// through `leaveRow` before the controller changes.
class GridTableView : public QTableView {
    Q_OBJECT
public:
    enum class RowIndicator { None, Focused, Editing, Inserting };
    static constexpr int kDefaultColumnWidth = 64;

    explicit GridTableView(QWidget* parent = nullptr);

    // Definition.
    void setDataSet(PgQuery* query);
    PgQuery* dataSet() const { return query_; }
    void addColumn(const GridViewController::Column& column);
    void setGridStyleSheet(const GridTableViewStyleSheet* sheet);
    void setOptions(const GridViewOptions& options);
    const GridViewOptions& options() const { return options_; }
    void setNavigatorButton(NavigatorButton button, bool visible, bool enabled);
    bool navigatorButtonVisible(NavigatorButton button) const;
    bool navigatorButtonEnabled(NavigatorButton button) const;

    GridViewController* controller() const { return controller_; }
    GridHeader* gridHeader() const { return header_; }
    GridDelegate* gridDelegate() const { return delegate_; }
    const GridStyles& styles() const { return styles_; }

    // State.
    int focusedDataRow() const;  // -1 on a group row or without rows
    RowIndicator indicatorOf(int displayRow) const;
    bool focusIsWithin() const;
    bool hasBookmark() const { return bookmark_ >= 0; }
    int rowsPerPage() const;

    // What the navigator, the keys and the mouse do.
    void goToRow(int displayRow);
    void insertRow();
    void deleteSelectedRows();
    void editRow();
    // Puts the focused row into editing (Edit; a new row is in Insert already), as the Edit
    // button does and as the first change in a cell's editor does; false when it cannot.
    bool beginRowEdit();
    void postRow();
    void cancelRow();
    void refreshRows();
    void saveBookmark();
    void gotoBookmark();
    void showFilterDialog(int column = -1);  // opened on that column
    void setFilterText(int column, const QString& text);
    void clearFilter();
    void toggleSort(int column, Qt::KeyboardModifiers modifiers);
    void setGroupColumns(const QList<int>& columns);
    void moveColumn(int from, int to);
    void setGroupExpanded(int displayRow, bool expanded);

    // Hands the open editor's value to the row, which stays in editing, unposted; false
    // when the value was refused (the error shown, the editor keeping its text). What
    // resets the view without the user asking the grid for it (an export expanding the
    // groups) passes through this, not leaveRow: nothing is written, nothing is lost.
    bool holdEditorValue();

    // Commits the open editor and posts the row in editing (a row never changed is
    // abandoned); false when that failed and the error was shown. Every change of the view
    // (sort, groups, column order, filter) passes through it first, so that no typed value
    // is lost and, when the row cannot be posted, the view stays as it was.
    bool leaveRow();
    // The same, keeping `dataRows` pointing at their rows when an abandoned new row goes.
    bool leaveRow(std::vector<int>& dataRows);
    // The focus target after leaving the current row for `target`, found again after the
    // rows were rebuilt; invalid when the row could not be left.
    QModelIndex indexAfterLeavingRow(const QModelIndex& target);

signals:
    void optionsChanged();
    void styleSheetChanged();
    void navigatorStateChanged();  // focus, row count, dataset state or button settings

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    using GroupPath = GridViewController::GroupPath;
    void showRows();
    // Leaves the row in editing, then expands, collapses or (nullopt) toggles the group,
    // found again by its values; nothing when it is gone.
    void changeGroup(const GroupPath& group, std::optional<bool> expanded);
    void followDataSet(int dataRow);
    void applyColumnWidths();
    void applyStyles();
    void moveToNextCell(bool forward, bool openEditor);
    void dropOpenEditor();  // closes it without handing its text over
    GridSelectionModel* gridSelection() const;

    GridViewController* controller_;
    GridModel* model_;
    GridHeader* header_;
    GridIndicator* indicator_;
    GridDelegate* delegate_;
    GridStyles styles_;
    GridViewOptions options_;
    QPointer<PgQuery> query_;
    std::array<bool, kNavigatorButtonCount> buttonVisible_;
    std::array<bool, kNavigatorButtonCount> buttonEnabled_;
    GroupPath focusedGroup_;  // the group row that has the focus
    GroupPath pressedGroup_;  // the group row the last mouse press was on
    int focusedColumn_ = 0;   // the focus's column before the rows changed
    int bookmark_ = -1;
    bool applyingWidths_ = false;
};
