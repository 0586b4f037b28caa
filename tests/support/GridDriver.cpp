/*
 * Simulates a user on a DataGrid. Cells are addressed through the view's model. Keys and mouse
 * clicks go through QTest either to the view or to the delegate's open editor. editingLook reads
 * back the row indicator and the navigator buttons, so a test can compare a single string.
 */
#include "support/GridDriver.h"

#include "grid/DataGrid.h"
#include "grid/GridDelegate.h"
#include "grid/GridNavigator.h"
#include "grid/GridTableView.h"
#include "support/DialogDriver.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

QModelIndex GridDriver::cell(int row, int column) const
{
    return grid_->view()->model()->index(row, column);
}

int GridDriver::rowOf(int column, const QString& text) const
{
    // Scans rows in model order comparing display text, so among duplicates the first row wins; -1
    // when none matches.
    for (int row = 0; row < grid_->view()->model()->rowCount(); ++row) {
        if (cell(row, column).data().toString() == text)
            return row;
    }
    return -1;
}

void GridDriver::focus(int row, int column)
{
    grid_->view()->setFocus();
    // Focus comes first so the key events that follow reach the view; setCurrentIndex then makes
    // the cell current.
    grid_->view()->setCurrentIndex(cell(row, column));
}

QLineEdit* GridDriver::type(int row, int column, const QString& text)
{
    focus(row, column);
    // F2 opens the editor; the result is null when the delegate then has no open editor or that
    // editor is not a QLineEdit.
    QTest::keyClick(grid_->view(), Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(grid_->view()->gridDelegate()->openEditor());
    if (!editor)
        return nullptr;
    // Selecting all and pressing Delete empties the box, so the typed text replaces the old value
    // instead of being added to it.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    typeInto(editor, text);
    return editor;
}

QLineEdit* GridDriver::overtype(int row, int column, const QString& text)
{
    focus(row, column);
    // The first character, typed at the view, opens the editor and lands in it; the rest goes into
    // the editor. With empty text no key is sent at all.
    QTest::keyClicks(grid_->view(), text.left(1));
    auto* editor = qobject_cast<QLineEdit*>(grid_->view()->gridDelegate()->openEditor());
    if (editor)
        typeInto(editor, text.mid(1));
    return editor;
}

QString GridDriver::editingLook() const
{
    GridTableView* view = grid_->view();
    QStringList look;
    // The current row's indicator comes first; buttons that are hidden or disabled add nothing, so
    // a row not in editing shows no Post or Cancel.
    switch (view->indicatorOf(view->currentIndex().row())) {
    case GridTableView::RowIndicator::None: look << "none"; break;
    case GridTableView::RowIndicator::Focused: look << "focused"; break;
    case GridTableView::RowIndicator::Editing: look << "editing"; break;
    case GridTableView::RowIndicator::Inserting: look << "inserting"; break;
    }
    for (const NavigatorButton button : {NavigatorButton::Post, NavigatorButton::Cancel, NavigatorButton::Edit}) {
        QToolButton* shown = grid_->navigator()->button(button);
        if (shown->isVisible() && shown->isEnabled())
            look << shown->toolTip();
    }
    return look.join(' ');
}

void GridDriver::key(int key, Qt::KeyboardModifiers modifiers)
{
    // Keys go to the open editor when there is one, so keys like Enter or Escape act on the edit,
    // else to the view.
    QWidget* target = grid_->view()->gridDelegate()->openEditor();
    QTest::keyClick(target ? target : grid_->view(), Qt::Key(key), modifiers);
}

void GridDriver::click(int row, int column, Qt::KeyboardModifiers modifiers)
{
    GridTableView* view = grid_->view();
    // The click lands at the centre of the cell's visual rectangle, in viewport coordinates as the
    // view's mouse handling expects.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(cell(row, column)).center());
}
