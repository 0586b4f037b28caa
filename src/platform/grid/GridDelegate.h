#pragma once
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

class GridTableView;

// Paints the cells of a table view, group rows across the whole row (each cell paints its
// own part, so no spans are needed), and edits cells in place with a line editor that
// takes text of any length; Booleans are check boxes. A cell's colours and font are the
// model's background, foreground and font roles, and what a row is (its kind, level,
// expanded state, group text) and a column's storage its GridRole roles. The view gives
// the selection's colours, the focus, the options and the geometry.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(GridTableView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The editor open now, and its cell.
    QWidget* openEditor() const { return editor_; }
    QModelIndex editorIndex() const { return editorIndex_; }
    // Hands the open editor's value to the dataset when it was changed; false when the
    // value was refused (the error is shown and the editor stays open, with the focus).
    // The focus leaving the editor for another part of the grid or another window hands
    // nothing over: the grid's next action does, or leaving the cell.
    bool commitOpenEditor();

    // Where a group row's expand button stands, in viewport coordinates.
    QRect expandButtonRect(int displayRow) const;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    struct CellColors {
        QColor background;
        QColor text;
    };
    CellColors cellColors(const QStyleOptionViewItem& option, const QModelIndex& index, bool group) const;
    void paintGroupCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintDataCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintGridLines(QPainter* painter, const QRect& rect, bool rightEdge) const;
    QString editorText() const;
    bool editorChanged() const;
    bool editorLostFocus(Qt::FocusReason reason);

    GridTableView* view_;
    mutable QPointer<QWidget> editor_;
    mutable QPersistentModelIndex editorIndex_;
    mutable QString editorStartText_;
};
