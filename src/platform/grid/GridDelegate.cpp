/*
 * Paints a grid's cells and manages its single in-place line editor. paint sends group rows to
 * paintGroupCell and all other rows to paintDataCell. paintGroupCell draws each cell's clipped
 * slice of a row-wide expand button and text. paintDataCell draws a check box or elided text, and
 * both painters share cellColors and paintGridLines. createEditor records the open editor and its
 * cell, setEditorData stores the starting text, and editorChanged compares against that text, so
 * setModelData, commitOpenEditor, the key filter and the focus handler write only text the user
 * changed.
 */
#include "grid/GridDelegate.h"

#include "db/TypedText.h"
#include "grid/GridModel.h"
#include "grid/GridTableView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <limits>

namespace {
using Styles = GridTableViewStyleSheet::Styles;
// Horizontal pixels per group level: a level-2 row's expand button starts 32 pixels further right
// than a level-0 row's.
constexpr int kLevelIndent = 16;
constexpr int kButtonSize = 9;
// Gap between a cell's edge and its text, and between the expand button and the group text.
constexpr int kTextMargin = 3;

QColor gridLineColor(const QPalette& palette)
{
    // lighter(130) raises the Mid colour's brightness by 30 percent.
    return palette.color(QPalette::Mid).lighter(130);
}

bool isGroupRow(const QModelIndex& index)
{
    return index.data(GridRole::RowKind).toInt() == int(GridRowKind::Group);
}
}  // namespace

// The view is also the QObject parent, so the delegate is deleted with the view.
GridDelegate::GridDelegate(GridTableView* view) : QStyledItemDelegate(view), view_(view) {}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Decided per cell, so every cell of a group row, in any column, paints the group picture.
    if (isGroupRow(index))
        paintGroupCell(painter, option, index);
    else
        paintDataCell(painter, option, index);
}

void GridDelegate::paintGridLines(QPainter* painter, const QRect& rect, bool rightEdge) const
{
    painter->setPen(gridLineColor(view_->palette()));
    // Only the bottom edge and optionally the right edge are drawn; the cell below and the cell to
    // the left supply the other two.
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    // Group cells pass false, so no vertical line breaks the row-wide picture.
    if (rightEdge)
        painter->drawLine(rect.topRight(), rect.bottomRight());
}

// A selected row takes the selection's colours, the inactive ones while the focus is
// elsewhere; a group row keeps its own then.
GridDelegate::CellColors GridDelegate::cellColors(const QStyleOptionViewItem& option, const QModelIndex& index, bool group) const
{
    const GridStyles& styles = view_->styles();
    const QPalette& palette = view_->palette();
    const bool selected = option.state & QStyle::State_Selected;
    // With the focus in the grid, a selected group row also takes the active selection colours.
    if (selected && view_->focusIsWithin())
        return {styles.color(&Styles::Selection, palette.color(QPalette::Active, QPalette::Highlight)),
                styles.textColor(&Styles::Selection, palette.color(QPalette::Active, QPalette::HighlightedText))};
    if (selected && !group)
        return {styles.color(&Styles::Inactive, palette.color(QPalette::Inactive, QPalette::Highlight)),
                styles.textColor(&Styles::Inactive, palette.color(QPalette::Text))};
    // Unselected cells, and selected group rows without the focus, use the model's roles; an unset
    // role gives an invalid QColor.
    return {index.data(Qt::BackgroundRole).value<QColor>(), index.data(Qt::ForegroundRole).value<QColor>()};
}

void GridDelegate::paintDataCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto [background, text] = cellColors(option, index, false);
    const QPalette& palette = view_->palette();
    // save and restore keep this cell's font, pen and clip from leaking into the next cell the
    // view paints.
    painter->save();
    painter->fillRect(option.rect, background);

    const QVariant check = index.data(Qt::CheckStateRole);
    // A valid CheckStateRole marks a Boolean cell, which shows a centred box and no text.
    if (check.isValid()) {
        QStyleOptionButton box;
        const int w = view_->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view_);
        const int h = view_->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, view_);
        // Example: a 13-pixel indicator in a cell centred at x = 50 starts at 50 - 6 = 44 and
        // spans 44 to 56.
        box.rect = QRect(option.rect.center().x() - w / 2, option.rect.center().y() - h / 2, w, h);
        box.palette = palette;
        const auto state = Qt::CheckState(check.toInt());
        // Any state other than Checked or Unchecked, such as PartiallyChecked, draws the no-change
        // mark.
        box.state = QStyle::State_Enabled
                  | (state == Qt::Checked ? QStyle::State_On : state == Qt::Unchecked ? QStyle::State_Off : QStyle::State_NoChange);
        view_->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, view_);
    } else {
        painter->setFont(index.data(Qt::FontRole).value<QFont>());
        painter->setPen(text);
        const QRect area = option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
        // Elided to the width left after kTextMargin on each side, so text never runs into the
        // neighbouring cell.
        const QString shown = painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, area.width());
        painter->drawText(area, int(index.data(Qt::TextAlignmentRole).toInt()), shown);
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(text, 1, Qt::DotLine));
        // Shrunk by one pixel at the right and bottom so the dotted frame stays inside the cell.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    paintGridLines(painter, option.rect, true);
    painter->restore();
}

// Built from the view's current geometry, so the result holds only while the row is laid out.
// Example: level 1, row top 40 and height 20 give left = column 0's x + 16 + 3 and top = 40 + (20
// - 9) / 2 = 45.
QRect GridDelegate::expandButtonRect(int displayRow) const
{
    // The level is always read from column 0 of the row, whichever column asks.
    const int level = view_->model()->index(displayRow, 0).data(GridRole::Level).toInt();
    const int top = view_->rowViewportPosition(displayRow);
    const int height = view_->rowHeight(displayRow);
    const int left = view_->columnViewportPosition(0) + level * kLevelIndent + kTextMargin;
    return QRect(left, top + (height - kButtonSize) / 2, kButtonSize, kButtonSize);
}

void GridDelegate::paintGroupCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto [background, text] = cellColors(option, index, true);

    // Each cell paints its slice of one picture that spans the row.
    painter->save();
    // The button and text are placed in row coordinates; the clip keeps each cell to the part that
    // falls inside it.
    painter->setClipRect(option.rect);
    painter->fillRect(option.rect, background);

    const QRect button = expandButtonRect(index.row());
    painter->setPen(text);
    painter->setBrush(Qt::NoBrush);
    // Shrunk by one pixel so the outline stays within the 9-pixel square.
    painter->drawRect(button.adjusted(0, 0, -1, -1));
    const int midY = button.center().y();
    const int midX = button.center().x();
    // The horizontal bar alone makes a minus; a collapsed row adds the vertical bar for a plus.
    painter->drawLine(button.left() + 2, midY, button.right() - 2, midY);
    if (!index.data(GridRole::Expanded).toBool())
        painter->drawLine(midX, button.top() + 2, midX, button.bottom() - 2);

    const int last = view_->model()->columnCount() - 1;
    // The group text runs to the right edge of the last column, so it may cross every column.
    const int rowRight = view_->columnViewportPosition(last) + view_->columnWidth(last);
    // Example: button right edge at 30 and row right edge at 400 give text starting at 34 and 400
    // - 30 - 1 - 6 = 363 pixels wide.
    const QRect area(button.right() + 1 + kTextMargin, option.rect.top(), rowRight - button.right() - 1 - 2 * kTextMargin,
                     option.rect.height());
    painter->setFont(index.data(Qt::FontRole).value<QFont>());
    const QString shown = painter->fontMetrics().elidedText(index.data(GridRole::GroupText).toString(), Qt::ElideRight, area.width());
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(text, 1, Qt::DotLine));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    paintGridLines(painter, option.rect, false);
    painter->restore();
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    // Lifts QLineEdit's default length limit so long values are not cut off when they are loaded.
    editor->setMaxLength(std::numeric_limits<int>::max());
    editor->setAlignment(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()));
    editor->setFont(view_->styles().contentFont(view_->font()));
    // The user's first change (a key, a paste) puts the row into editing; opening the
    // editor and setting its text do not.
    connect(editor, &QLineEdit::textEdited, this, [this] {
        if (editorChanged())
            view_->beginRowEdit();
    });
    // createEditor is const, hence the mutable members; only the most recent editor is tracked.
    editor_ = editor;
    editorIndex_ = index;
    return editor;
}

void GridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // Clears the tracked state only for the recorded editor, so destroying an older editor leaves
    // a newer one's state intact.
    if (editor == editor_) {
        editor_.clear();
        editorIndex_ = QPersistentModelIndex();
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    // Editors other than line editors are left untouched.
    if (!line)
        return;
    const QString text = typedtext::editable(index.data(Qt::EditRole));
    // Skipping an identical text keeps the cursor and undo history of an editor that already shows
    // it.
    if (line->text() != text)
        line->setText(text);
    // This start text is the baseline editorChanged compares against.
    if (editor == editor_)
        editorStartText_ = text;
}

bool GridDelegate::editorChanged() const
{
    const auto* line = qobject_cast<const QLineEdit*>(editor_.data());
    // False when no line editor is open.
    return line && line->text() != editorStartText_;
}

// The field reads the text, once, and names what is wrong with it.
QString GridDelegate::editorText() const
{
    return qobject_cast<const QLineEdit*>(editor_.data())->text();
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Qt calls this when it closes the editor; an untouched or unrecorded editor writes nothing,
    // so a value already committed by commitOpenEditor is not set again.
    if (editor != editor_ || !editorChanged())
        return;
    model->setData(index, editorText(), Qt::EditRole);
}

bool GridDelegate::commitOpenEditor()
{
    // True when there is nothing to hand over: no editor, no change, or a cell whose persistent
    // index has become invalid.
    if (!editor_ || !editorChanged() || !editorIndex_.isValid())
        return true;
    // The text is read before setData, which may show an error or change the model.
    const QString text = editorText();
    if (view_->model()->setData(editorIndex_, text, Qt::EditRole)) {
        // editor_ is checked again because the QPointer clears itself if the editor is destroyed
        // during setData.
        if (editor_)
            editorStartText_ = text;  // the row holds it: closing the editor hands nothing over again
        return true;
    }
    // Refused: the error was shown; the user mends the text where it stands.
    if (editor_)
        editor_->setFocus();
    return false;
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // One pixel narrower and shorter than the cell, leaving the grid lines at the right and bottom
    // visible.
    editor->setGeometry(option.rect.adjusted(0, 0, -1, -1));
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    // Only check boxes in the current row react; any other event is passed on untouched.
    if (!(index.flags() & Qt::ItemIsUserCheckable) || view_->currentIndex().row() != index.row())
        return false;
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left-button release inside the cell toggles; presses and other buttons do not.
        toggle = mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
    }
    if (!toggle)
        return false;
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // Any state but Checked, including PartiallyChecked, becomes Checked.
    model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    // Returning true consumes the event so the view does not handle it as well.
    return true;
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (object == editor_ && event->type() == QEvent::FocusOut)
        return editorLostFocus(static_cast<QFocusEvent*>(event)->reason());
    if (object == editor_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        QAbstractItemDelegate::EndEditHint hint = QAbstractItemDelegate::NoHint;
        // Only Enter, Return, Tab and Backtab are taken over; Escape and all other keys go to the
        // base filter.
        switch (key) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
            // Without goToNextCellOnEnter, Enter commits and closes with NoHint.
            if (view_->options().goToNextCellOnEnter)
                hint = QAbstractItemDelegate::EditNextItem;
            break;
        case Qt::Key_Tab: hint = QAbstractItemDelegate::EditNextItem; break;
        case Qt::Key_Backtab: hint = QAbstractItemDelegate::EditPreviousItem; break;
        default: return QStyledItemDelegate::eventFilter(object, event);
        }
        // A refused value keeps the editor open with what the user typed.
        if (commitOpenEditor())
            emit closeEditor(editor_, hint);
        // The key is consumed even when the value was refused.
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// Qt's own handling hands the text over and closes the editor whenever the focus leaves
// it, so a refused text was lost, and an error box taking the focus tried it again.
bool GridDelegate::editorLostFocus(Qt::FocusReason reason)
{
    // Another window (an error box, another program) or a menu: the editor waits as it is.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return false;
    // Within the grid, what the user does next there hands the text over first.
    QWidget* focused = QApplication::focusWidget();
    // A focus widget inside the view, such as the view itself or another cell's editor, leaves the
    // text for the grid's next action.
    if (focused && (focused == view_ || view_->isAncestorOf(focused)))
        return false;
    // Elsewhere in the window, as leaving the cell does.
    if (commitOpenEditor())
        emit closeEditor(editor_, QAbstractItemDelegate::NoHint);
    // Always false, so the focus event still reaches the editor.
    return false;
}
