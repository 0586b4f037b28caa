#pragma once
#include <QDialog>

#include <vector>

class GridViewController;
class QWidget;

// Sets the filter condition of every column at once, in the same terms as the filter
// row. Opened on a column (from its header list), that column's editor has the focus.
class GridFilterDialog : public QDialog {
    Q_OBJECT
public:
    GridFilterDialog(GridViewController* controller, QWidget* parent = nullptr, int column = -1);

    QWidget* editor(int column) const { return editors_[std::size_t(column)]; }
    void accept() override;

private:
    QString editorText(int column) const;
    void clearEditors();

    GridViewController* controller_;
    std::vector<QWidget*> editors_;
};
