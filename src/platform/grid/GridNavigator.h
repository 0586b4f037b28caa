#pragma once
#include "grid/GridViewOptions.h"

#include <QWidget>

#include <array>

class GridTableView;
class QLabel;
class QToolButton;

// The navigator bar under the rows: buttons that move through the rows, edit them and
// filter them, each shown and enabled as the view says and as the dataset allows, and
// the info panel with the focused row's number and the row count.
class GridNavigator : public QWidget {
    Q_OBJECT
public:
    explicit GridNavigator(GridTableView* view, QWidget* parent = nullptr);

    QToolButton* button(NavigatorButton which) const { return buttons_[std::size_t(which)]; }
    QString infoText() const;
    void refresh();

private:
    bool allowed(NavigatorButton which) const;
    void run(NavigatorButton which);

    GridTableView* view_;
    std::array<QToolButton*, kNavigatorButtonCount> buttons_{};
    QLabel* info_;
};
