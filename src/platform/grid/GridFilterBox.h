#pragma once
#include <QWidget>

class GridTableView;
class QLabel;
class QToolButton;

// The band under the rows that shows the active filter, with a button that clears it.
// Hidden while nothing is filtered.
class GridFilterBox : public QWidget {
    Q_OBJECT
public:
    explicit GridFilterBox(GridTableView* view, QWidget* parent = nullptr);

    QString text() const;
    QToolButton* clearButton() const { return clear_; }
    void refresh();

private:
    GridTableView* view_;
    QToolButton* clear_;
    QLabel* text_;
};
