#pragma once
#include <QHeaderView>

class GridTableView;

// The row indicator column at the left edge: a triangle at the focused row, a pencil
// mark at the row in editing, a star at a new row not yet posted.
class GridIndicator : public QHeaderView {
    Q_OBJECT
public:
    explicit GridIndicator(GridTableView* view);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    GridTableView* view_;
};
