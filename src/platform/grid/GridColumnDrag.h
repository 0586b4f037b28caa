#pragma once
#include <QObject>
#include <QPoint>
#include <QPointer>

class GridGroupByBox;
class GridTableView;
class QLabel;
class QWidget;

// A column header carried with the mouse, from the headers or from the group-by box.
// Dropped on the group-by box it groups by the column (at that place among the groups);
// dropped on the headers it moves the column there; a group dragged out of the box
// ungroups. The header's image follows the mouse meanwhile.
class GridColumnDrag : public QObject {
    Q_OBJECT
public:
    enum class Source { Header, GroupByBox };

    GridColumnDrag(GridTableView* view, GridGroupByBox* box, QWidget* host);

    void begin(Source source, int column, const QPoint& globalPos);
    void move(const QPoint& globalPos);
    void finish(const QPoint& globalPos);
    bool active() const { return column_ >= 0; }

private:
    bool overBox(const QPoint& globalPos) const;

    GridTableView* view_;
    GridGroupByBox* box_;
    QWidget* host_;
    QLabel* ghost_;
    Source source_ = Source::Header;
    int column_ = -1;
};
