#pragma once
#include "grid/GridTableView.h"

#include <QObject>
#include <QWidget>

class GridColumnDrag;
class GridFilterBox;
class GridGroupByBox;
class GridNavigator;

// A grid level: shows one table view. The grid has exactly one.
class GridLevel : public QObject {
    Q_OBJECT
public:
    GridLevel(GridTableView* view, QObject* parent) : QObject(parent), view_(view) {}
    GridTableView* view() const { return view_; }

private:
    GridTableView* view_;
};

// The data grid: from top to bottom the group-by box, the table view (headers, filter
// row, rows, row indicator), the filter box and the navigator bar with its info panel.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    GridTableView* view() const { return view_; }
    GridLevel* level() const { return level_; }
    GridGroupByBox* groupByBox() const { return groupByBox_; }
    GridFilterBox* filterBox() const { return filterBox_; }
    GridNavigator* navigator() const { return navigator_; }

private:
    void applyOptions();

    GridTableView* view_;
    GridLevel* level_;
    GridGroupByBox* groupByBox_;
    GridFilterBox* filterBox_;
    GridNavigator* navigator_;
    GridColumnDrag* drag_;
};
