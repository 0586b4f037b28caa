/*
 * Horizontal header view whose sections hold a label row and, optionally, a row of filter editors
 * that are child widgets of the viewport placed under the labels. Labels, the filter button and
 * the editors all take column facts from headerData using GridRole roles. The header's own mouse
 * handling replaces QHeaderView clicks: a press on a label outside a resize grip is tracked and
 * then becomes either a GridColumnDrag or, on release, sortRequested, while other presses fall
 * through to QHeaderView. Editors are rebuilt when the row is toggled, repositioned on section
 * resize, scroll or count change, and given the model's text by syncFilterEditors.
 */
#include "grid/GridHeader.h"

#include "grid/GridColumnDrag.h"
#include "grid/GridFilterCondition.h"
#include "grid/GridModel.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTableView>

GridHeader::GridHeader(QTableView* view) : QHeaderView(Qt::Horizontal, view)
{
    // Because the sections are not clickable, QHeaderView neither sorts nor selects on its own;
    // the mouse handlers below decide instead.
    setSectionsClickable(false);  // clicks and drags are handled here
    setSectionsMovable(false);
    setHighlightSections(false);
    setSortIndicatorShown(true);
    setSectionResizeMode(QHeaderView::Interactive);
    connect(this, &QHeaderView::sectionResized, this, &GridHeader::placeFilterEditors);
    connect(this, &QHeaderView::geometriesChanged, this, &GridHeader::placeFilterEditors);
    connect(this, &QHeaderView::sectionCountChanged, this, &GridHeader::placeFilterEditors);
    // Horizontal scrolling shifts section positions in the viewport, so the editors must be moved
    // along with them.
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &GridHeader::placeFilterEditors);
}

int GridHeader::labelHeight() const
{
    // The base QHeaderView hint covers only the label row; sizeHint adds the filter row height on
    // top of it.
    return QHeaderView::sizeHint().height();
}

int GridHeader::filterRowHeight() const
{
    // With no editors this stays 0, so the header keeps its plain height; otherwise it takes the
    // tallest editor's hint.
    int height = 0;
    for (const QPointer<QWidget>& editor : editors_) {
        if (editor)
            height = std::max(height, editor->sizeHint().height());
    }
    return height;
}

QSize GridHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.rheight() += filterRowHeight();
    return size;
}

QSize GridHeader::minimumSizeHint() const
{
    QSize size = QHeaderView::minimumSizeHint();
    size.rheight() += filterRowHeight();
    return size;
}

namespace {
constexpr int kFilterButtonWidth = 13;
}

QRect GridHeader::filterButtonRect(int column) const
{
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    const int size = sectionSize(column);
    // A button is shown only when the section is at least two buttons plus two grips wide; with a
    // grip of 4 that is 34 px. Invalid and hidden columns get an empty rect.
    if (column < 0 || column >= count() || isSectionHidden(column) || size < 2 * kFilterButtonWidth + 2 * grip)
        return QRect();
    // The button is at most 16 px tall and at least 4 px shorter than the label. A 30 px label
    // gives 16 with top 7; an 18 px label gives 14 with top 2.
    const int height = std::min(labelHeight() - 4, 16);
    // The button ends one grip inside the section's right edge, so the resize handle next to it
    // can still be grabbed.
    const int right = sectionViewportPosition(column) + size - grip - 1;
    return QRect(right - kFilterButtonWidth, (labelHeight() - height) / 2, kFilterButtonWidth, height);
}

bool GridHeader::columnFiltered(int column) const
{
    const auto storage = StorageClass(model()->headerData(column, Qt::Horizontal, GridRole::Storage).toInt());
    const QString text = model()->headerData(column, Qt::Horizontal, GridRole::FilterText).toString();
    // A column counts as filtered when its stored filter text parses to an active condition for
    // the column's storage class.
    return GridFilterCondition::parse(text, storage, true).active();
}

// The label takes the header up to its filter button, which is drawn in the header's
// colours; while the column is filtered it is filled with them swapped.
void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QRect label = rect;
    // Only the label row is painted; the filter editors cover the area below it.
    label.setHeight(labelHeight());
    const QRect button = filterButtonRect(logicalIndex);
    if (button.isEmpty()) {
        QHeaderView::paintSection(painter, label, logicalIndex);
        return;
    }
    // Qt's section leaves the painter clipped to its own clip region, empty when it had none.
    painter->save();
    // The label's right edge is moved to button.left() - 1, so the label stops just before the
    // button.
    QHeaderView::paintSection(painter, label.adjusted(0, 0, button.left() - label.right() - 1, 0), logicalIndex);
    // Restoring clears the clip that QHeaderView::paintSection left behind, so the button can be
    // painted.
    painter->restore();
    // The button area runs from the button's left edge to the end of the section.
    paintFilterButton(painter, label.adjusted(button.left() - label.left(), 0, 0, 0), logicalIndex);
}

void GridHeader::paintFilterButton(QPainter* painter, const QRect& area, int column) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = area;
    option.section = column;
    const QVariant background = model()->headerData(column, Qt::Horizontal, Qt::BackgroundRole);
    const QVariant foreground = model()->headerData(column, Qt::Horizontal, Qt::ForegroundRole);
    // The model's header brushes override the palette, so the button area matches the label's
    // colours.
    if (background.canConvert<QBrush>()) {
        option.palette.setBrush(QPalette::Button, background.value<QBrush>());
        option.palette.setBrush(QPalette::Window, background.value<QBrush>());
    }
    if (foreground.canConvert<QBrush>())
        option.palette.setBrush(QPalette::ButtonText, foreground.value<QBrush>());
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);

    const QRect button = filterButtonRect(column);
    QColor arrow = option.palette.color(QPalette::ButtonText);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // When the column is filtered, the button is filled with the text colour and the arrow is
    // drawn in the button colour.
    if (columnFiltered(column)) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(arrow);
        painter->drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        arrow = option.palette.color(QPalette::Button);
    }
    const QPointF centre = QRectF(button).center();
    // half = 13 / 2 - 3 = 3.5, so the downward triangle is 7 px wide and 3.5 px tall around the
    // button centre.
    const qreal half = kFilterButtonWidth / 2.0 - 3;
    const QPointF triangle[] = {centre + QPointF(-half, -half / 2), centre + QPointF(half, -half / 2), centre + QPointF(0, half / 2)};
    painter->setPen(Qt::NoPen);
    painter->setBrush(arrow);
    painter->drawPolygon(triangle, 3);
    painter->restore();
}

// A caption that does not fit reads from its start, cut at its end with an ellipsis.
void GridHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // The rect is limited to the label row at the section's viewport position, which keeps the
    // caption out of the filter row.
    option->rect = QRect(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), labelHeight());
    const QVariant font = model()->headerData(logicalIndex, orientation(), Qt::FontRole);
    const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : this->font());
    if (const QRect button = filterButtonRect(logicalIndex); !button.isEmpty())
        option->rect.setRight(button.left() - 1);
    // The width comes from the style's label sub-rect, so the style's margins are taken off before
    // eliding.
    const int width = style()->subElementRect(QStyle::SE_HeaderLabel, option, this).width();
    option->text = metrics.elidedText(option->text, Qt::ElideRight, width);
    option->textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
}

void GridHeader::setFilterRowVisible(bool visible)
{
    // Setting the same value again does nothing, so the editors are not rebuilt and no typed text
    // is lost.
    if (filterRowVisible_ == visible)
        return;
    filterRowVisible_ = visible;
    rebuildFilterEditors();
}

QWidget* GridHeader::filterEditor(int column) const
{
    if (column < 0 || column >= int(editors_.size()))
        return nullptr;
    return editors_[std::size_t(column)];
}

void GridHeader::rebuildFilterEditors()
{
    // Editors that are already deleted read as null through QPointer, and deleting null does
    // nothing.
    for (const QPointer<QWidget>& e : editors_)
        delete e.data();
    editors_.clear();
    // The flag is part of the loop condition, so a hidden filter row leaves editors_ empty and
    // filterEditor returns nullptr.
    for (int c = 0; filterRowVisible_ && c < model()->columnCount(); ++c) {
        const auto storage = StorageClass(model()->headerData(c, Qt::Horizontal, GridRole::Storage).toInt());
        QWidget* editor = nullptr;
        if (storage == StorageClass::Boolean) {
            auto* box = new QComboBox(viewport());
            box->setFrame(false);
            for (const GridFilterCondition::Choice& choice : GridFilterCondition::booleanChoices())
                box->addItem(choice.label, choice.text);
            // activated fires only on a user choice, so the setCurrentIndex calls in
            // syncFilterEditors do not emit filterTextChanged.
            connect(box, &QComboBox::activated, this, [this, c, box](int index) {
                emit filterTextChanged(c, box->itemData(index).toString());
            });
            editor = box;
        } else {
            auto* line = new QLineEdit(viewport());
            line->setFrame(false);
            line->setClearButtonEnabled(false);
            line->setPlaceholderText(GridFilterCondition::placeholder(storage));
            line->setToolTip(GridFilterCondition::hint(storage));
            // textChanged also fires on setText; syncFilterEditors sets text only when it differs,
            // so a sync with unchanged text emits nothing.
            connect(line, &QLineEdit::textChanged, this, [this, c](const QString& text) { emit filterTextChanged(c, text); });
            editor = line;
        }
        editor->setObjectName(QStringLiteral("filter_") + model()->headerData(c, Qt::Horizontal, GridRole::FieldName).toString());
        // The editor fills its own background, so the header section painted underneath does not
        // show through.
        editor->setAutoFillBackground(true);
        editor->show();
        editors_.emplace_back(editor);
    }
    // The editors get their text, then their geometry; updateGeometry follows because
    // filterRowHeight has changed.
    syncFilterEditors();
    placeFilterEditors();
    updateGeometry();
    emit geometriesChanged();  // the height changed with the filter row
}

void GridHeader::syncFilterEditors()
{
    // Both bounds are checked, so a model whose column count differs from the built editors never
    // indexes past either.
    for (int c = 0; c < int(editors_.size()) && c < model()->columnCount(); ++c) {
        const QString text = model()->headerData(c, Qt::Horizontal, GridRole::FilterText).toString();
        if (auto* line = qobject_cast<QLineEdit*>(editors_[std::size_t(c)].data())) {
            if (line->text() != text)
                line->setText(text);
        } else if (auto* box = qobject_cast<QComboBox*>(editors_[std::size_t(c)].data())) {
            // A condition set elsewhere in other words is shown as it was written.
            if (box->findData(text) < 0)
                box->addItem(text, text);
            // After the addItem above, findData always finds the text.
            box->setCurrentIndex(box->findData(text));
        }
    }
}

void GridHeader::placeFilterEditors()
{
    const int top = labelHeight();
    const int height = filterRowHeight();
    for (int c = 0; c < int(editors_.size()); ++c) {
        QWidget* editor = editors_[std::size_t(c)];
        if (!editor)
            continue;
        // Editors for columns past the header's section count are hidden rather than placed.
        if (c >= count()) {
            editor->hide();
            continue;
        }
        // Each editor has its section's viewport x and width, so it scrolls and resizes with its
        // header, and all editors share one row height.
        editor->setGeometry(sectionViewportPosition(c), top, sectionSize(c), height);
        editor->show();
    }
}

void GridHeader::resizeEvent(QResizeEvent* event)
{
    // The base resize runs first, so the section positions are current before the editors are
    // placed.
    QHeaderView::resizeEvent(event);
    placeFilterEditors();
}

bool GridHeader::onResizeHandle(const QPoint& pos) const
{
    const int column = logicalIndexAt(pos);
    if (column < 0)
        return false;
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    const int start = sectionViewportPosition(column);
    const int end = start + sectionSize(column);
    // A grip at a section's left edge counts only from the second visual section on. With grip 4
    // and a section spanning 100 to 200, x = 101 (not the first section) or x = 197 is on a
    // handle.
    return (pos.x() < start + grip && visualIndex(column) > 0) || pos.x() > end - grip;
}

int GridHeader::dropColumnAt(const QPoint& globalPos) const
{
    // A point outside the viewport gives -1, meaning no header drop.
    const QPoint pos = viewport()->mapFromGlobal(globalPos);
    if (!viewport()->rect().contains(pos))
        return -1;
    const int column = logicalIndexAt(pos);
    // A point inside the viewport but past the last section maps to column count() - 1.
    return column < 0 ? count() - 1 : column;
}

void GridHeader::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // The filter button is tested first, so a press on it never starts a sort or a drag.
    if (event->button() == Qt::LeftButton && filterButtonRect(logicalIndexAt(pos)).contains(pos)) {
        emit filterButtonClicked(logicalIndexAt(pos));
        return;
    }
    // Only presses on the label row and away from grips are tracked; grips and the filter row go
    // to QHeaderView, which handles resizing.
    if (event->button() == Qt::LeftButton && pos.y() < labelHeight() && logicalIndexAt(pos) >= 0 && !onResizeHandle(pos)) {
        pressedColumn_ = logicalIndexAt(pos);
        pressPos_ = pos;
        dragging_ = false;
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent* event)
{
    // When no press is tracked, QHeaderView keeps handling the move, for example a section resize.
    if (pressedColumn_ < 0) {
        QHeaderView::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    // Without a drag_ the press stays a click and becomes a sort on release.
    if (!dragging_ && drag_ && (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        dragging_ = true;
        drag_->begin(GridColumnDrag::Source::Header, pressedColumn_, viewport()->mapToGlobal(pos));
    }
    if (dragging_)
        drag_->move(viewport()->mapToGlobal(pos));
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event)
{
    if (pressedColumn_ < 0) {
        QHeaderView::mouseReleaseEvent(event);
        return;
    }
    const int column = pressedColumn_;
    // The press is cleared before finishing or sorting, so later events fall back to QHeaderView.
    pressedColumn_ = -1;
    if (dragging_) {
        dragging_ = false;
        drag_->finish(viewport()->mapToGlobal(event->position().toPoint()));
        return;
    }
    // A release without a drag is a click; its keyboard modifiers go out with the sort request.
    emit sortRequested(column, event->modifiers());
}
