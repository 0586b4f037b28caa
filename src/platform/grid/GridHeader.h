#pragma once
#include <QHeaderView>
#include <QPointer>

#include <vector>

class GridColumnDrag;
class QTableView;

// The column headers of a table view. A click asks for a sort by the column
// (`sortRequested`); a click on the filter button at a header's right edge asks for the
// column's filter list (`filterButtonClicked`), the button standing out while the column
// has a condition; dragging a header moves the column along the headers or, dropped on
// the group-by box, groups by it. With the filter row shown, each column has its filter
// editor right under its header; each keystroke is announced (`filterTextChanged`) and
// the view decides whether the filter changes. The header knows only its model: a column's
// storage, field and filter text come from headerData with the GridRole roles, and
// `syncFilterEditors` shows the filter text the model holds. When the filter row comes or
// goes, the header's height changes and it emits `geometriesChanged()`, on which the view
// lays itself out again.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeader(QTableView* view);

    void setColumnDrag(GridColumnDrag* drag) { drag_ = drag; }
    void setFilterRowVisible(bool visible);
    bool filterRowVisible() const { return filterRowVisible_; }
    QWidget* filterEditor(int column) const;  // nullptr without the filter row
    void rebuildFilterEditors();
    void syncFilterEditors();

    // The column whose header is under a point, by its middle (for dropping between headers).
    int dropColumnAt(const QPoint& globalPos) const;
    int labelHeight() const;
    // Where a column's filter button is, in viewport coordinates; empty when the column is
    // too narrow for one.
    QRect filterButtonRect(int column) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void sortRequested(int column, Qt::KeyboardModifiers modifiers);
    // Typed into a column's filter editor; empty clears its condition.
    void filterTextChanged(int column, const QString& text);
    void filterButtonClicked(int column);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool onResizeHandle(const QPoint& pos) const;
    bool columnFiltered(int column) const;
    void paintFilterButton(QPainter* painter, const QRect& label, int column) const;
    void placeFilterEditors();
    int filterRowHeight() const;

    GridColumnDrag* drag_ = nullptr;
    bool filterRowVisible_ = false;
    std::vector<QPointer<QWidget>> editors_;
    int pressedColumn_ = -1;
    QPoint pressPos_;
    bool dragging_ = false;
};
