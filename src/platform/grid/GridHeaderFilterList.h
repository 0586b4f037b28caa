#pragma once
#include <QAbstractListModel>
#include <QFrame>

#include <vector>

class GridColumnValues;
class GridViewController;
class QListView;

// What a column's header list offers: "(All)", "(Custom...)", "(Blanks)", "(Non blanks)",
// then the column's distinct values among the rows that meet the other columns'
// conditions, in the column's order, each as the grid shows it. Holds one data row per
// value; the texts are made only for the entries painted.
class GridColumnValuesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { FilterText = Qt::UserRole + 1 };  // the condition an entry sets
    enum Fixed { All, Custom, Blanks, NonBlanks, FixedCount };

    // `values` keeps what later lists reuse; without it nothing is kept.
    GridColumnValuesModel(const GridViewController* controller, int column, GridColumnValues* values = nullptr, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const GridViewController* controller_;
    int column_;
    std::vector<int> values_;  // a data row for each value
};

// The drop-down list of a column's filter button: a popup over a list view. A click or
// Enter on an entry closes it and asks for that condition (`picked`), or for the Filter
// dialog on the column (`customRequested`); Escape or a click elsewhere closes it and
// changes nothing.
class GridHeaderFilterList : public QFrame {
    Q_OBJECT
public:
    GridHeaderFilterList(const GridViewController* controller, int column, GridColumnValues* values, QWidget* parent);

    QListView* listView() const { return list_; }
    GridColumnValuesModel* valuesModel() const { return model_; }
    // Shows it with its top left corner at `globalPos`, at least `width` wide.
    void popUp(const QPoint& globalPos, int width);

signals:
    void picked(int column, const QString& filterText);
    void customRequested(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(const QModelIndex& index);

    int column_;
    GridColumnValuesModel* model_;
    QListView* list_;
};
