#pragma once
#include <QHeaderView>
#include <QPointer>

#include <vector>

class GridColumnDrag;
class GridTableView;

// The column headers of a table view. A click sorts by the column (again: the other
// way); dragging a header moves the column along the headers or, dropped on the
// group-by box, groups by it. With the filter row shown, each column has its filter
// editor right under its header, applied at each keystroke.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeader(GridTableView* view);

    void setColumnDrag(GridColumnDrag* drag) { drag_ = drag; }
    void setFilterRowVisible(bool visible);
    bool filterRowVisible() const { return filterRowVisible_; }
    QWidget* filterEditor(int column) const;  // nullptr without the filter row
    void rebuildFilterEditors();
    void syncFilterEditors();

    // The column whose header is under a point, by its middle (for dropping between headers).
    int dropColumnAt(const QPoint& globalPos) const;
    int labelHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void sortRequested(int column, Qt::KeyboardModifiers modifiers);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool onResizeHandle(const QPoint& pos) const;
    void placeFilterEditors();
    int filterRowHeight() const;

    GridTableView* view_;
    GridColumnDrag* drag_ = nullptr;
    bool filterRowVisible_ = false;
    std::vector<QPointer<QWidget>> editors_;
    int pressedColumn_ = -1;
    QPoint pressPos_;
    bool dragging_ = false;
};
