#pragma once
#include <QPointer>
#include <QWidget>

class GridColumnDrag;
class GridTableView;

// The band above the headers that holds the columns the rows are grouped by, outermost
// first, as a staircase of header buttons. Empty, it shows a short prompt. A header
// dropped here groups; a button dragged out ungroups; a click on a button reverses the
// order of its groups.
class GridGroupByBox : public QWidget {
    Q_OBJECT
public:
    explicit GridGroupByBox(GridTableView* view, QWidget* parent = nullptr);

    void setColumnDrag(GridColumnDrag* drag) { drag_ = drag; }
    static QString prompt();

    // The place among the groups where a header dropped at a point would go.
    int insertionIndexAt(const QPoint& globalPos) const;
    QRect buttonRect(int groupIndex) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int groupAt(const QPoint& pos) const;
    int buttonHeight() const;
    QFont buttonFont() const;

    GridTableView* view_;
    GridColumnDrag* drag_ = nullptr;
    int pressedGroup_ = -1;
    QPoint pressPos_;
    bool dragging_ = false;
};
