/*
 * Draws the controller's group columns as a staircase of header-styled buttons, each one placed to
 * the right of the previous one and half a button height lower, and turns mouse input on those
 * buttons into sorts or column drags. Button geometry is recomputed from groupColumns and header
 * text on every buttonRect call, so painting, hit testing and the drop insertion index always
 * agree without a cached layout. A press remembers the button under the pointer. Moving past the
 * drag distance hands that group's column to GridColumnDrag, which then gets every move and the
 * release. A release without a drag asks the view to toggle the column's sort.
 */
#include "grid/GridGroupByBox.h"

#include "grid/GridColumnDrag.h"
#include "grid/GridTableView.h"
#include "grid/GridViewController.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {
using Styles = GridTableViewStyleSheet::Styles;
constexpr int kMargin = 6;
constexpr int kGap = 10;
constexpr int kPadding = 8;
}  // namespace

GridGroupByBox::GridGroupByBox(GridTableView* view, QWidget* parent) : QWidget(parent), view_(view)
{
    setObjectName(QStringLiteral("groupByBox"));
    // The number of groups sets the box height, so geometry is recomputed here, while a column
    // change only needs a repaint.
    connect(view_->controller(), &GridViewController::rowsChanged, this, [this] {
        updateGeometry();
        update();
    });
    connect(view_->controller(), &GridViewController::columnsChanged, this, qOverload<>(&QWidget::update));
}

QString GridGroupByBox::prompt()
{
    return QStringLiteral("Drop a column header here to group the rows by that column");
}

QFont GridGroupByBox::buttonFont() const
{
    return view_->styles().font(&Styles::Header, font());
}

int GridGroupByBox::buttonHeight() const
{
    // The 6 extra pixels give 3 px above and 3 px below the caption.
    return QFontMetrics(buttonFont()).height() + 6;
}

QSize GridGroupByBox::sizeHint() const
{
    const int groups = int(view_->controller()->groupColumns().size());
    // Each group after the first adds half a button height. With 20 px buttons and 3 groups the
    // height is 12 + 20 + 20 = 52; with no groups it is 12 + 20 = 32, which leaves room for the
    // prompt.
    const int height = 2 * kMargin + buttonHeight() + std::max(groups - 1, 0) * buttonHeight() / 2;
    return QSize(200, height);
}

QRect GridGroupByBox::buttonRect(int groupIndex) const
{
    const QList<int> groups = view_->controller()->groupColumns();
    const QFontMetrics metrics(buttonFont());
    int left = kMargin;
    // left adds up the width of each earlier button plus the gap. For example, captions 40 and 50
    // px wide put button 0 at 6 with width 56, and button 1 at 6 + 56 + 10 = 72.
    for (int i = 0; i < groupIndex; ++i)
        left += metrics.horizontalAdvance(view_->controller()->headerText(groups[i])) + 2 * kPadding + kGap;
    const int width = metrics.horizontalAdvance(view_->controller()->headerText(groups[groupIndex])) + 2 * kPadding;
    // Each group steps half a button height lower, which produces the staircase.
    return QRect(left, kMargin + groupIndex * buttonHeight() / 2, width, buttonHeight());
}

int GridGroupByBox::groupAt(const QPoint& pos) const
{
    const int groups = int(view_->controller()->groupColumns().size());
    for (int i = 0; i < groups; ++i) {
        if (buttonRect(i).contains(pos))
            return i;
    }
    return -1;
}

int GridGroupByBox::insertionIndexAt(const QPoint& globalPos) const
{
    const QPoint pos = mapFromGlobal(globalPos);
    const int groups = int(view_->controller()->groupColumns().size());
    for (int i = 0; i < groups; ++i) {
        // Only x is compared: the point goes before the first button whose centre lies to its
        // right, and after the last button it goes to the end, at index groups.
        if (pos.x() < buttonRect(i).center().x())
            return i;
    }
    return groups;
}

void GridGroupByBox::paintEvent(QPaintEvent*)
{
    const GridStyles& styles = view_->styles();
    QPainter painter(this);
    painter.fillRect(rect(), styles.color(&Styles::GroupByBox, palette().color(QPalette::Dark)));
    const QList<int> groups = view_->controller()->groupColumns();
    if (groups.isEmpty()) {
        painter.setPen(styles.textColor(&Styles::GroupByBox, palette().color(QPalette::BrightText)));
        painter.drawText(rect().adjusted(kMargin, 0, -kMargin, 0), Qt::AlignLeft | Qt::AlignVCenter, prompt());
        return;
    }
    painter.setFont(buttonFont());
    const QColor fill = styles.color(&Styles::Header, palette().color(QPalette::Button));
    const QColor text = styles.textColor(&Styles::Header, palette().color(QPalette::ButtonText));
    for (int i = 0; i < groups.size(); ++i) {
        const QRect r = buttonRect(i);
        if (i > 0) {
            // The staircase: a line from the outer group down to this one.
            const QRect outer = buttonRect(i - 1);
            painter.setPen(palette().color(QPalette::Shadow));
            // The connector runs down from just inside the outer button's right edge to this
            // button's vertical centre, then across to one pixel left of it.
            painter.drawLine(outer.right() - kPadding, outer.bottom() + 1, outer.right() - kPadding, r.center().y());
            painter.drawLine(outer.right() - kPadding, r.center().y(), r.left() - 1, r.center().y());
        }
        painter.fillRect(r, fill);
        painter.setPen(palette().color(QPalette::Shadow));
        // The rectangle is shrunk by 1 so the outline stays inside r, where the fill was drawn.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.setPen(text);
        painter.drawText(r, Qt::AlignCenter, view_->controller()->headerText(groups[i]));
    }
}

void GridGroupByBox::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Any other button stores -1, so the following move and release events ignore the press.
    pressedGroup_ = event->button() == Qt::LeftButton ? groupAt(pos) : -1;
    pressPos_ = pos;
    dragging_ = false;
}

void GridGroupByBox::mouseMoveEvent(QMouseEvent* event)
{
    // Without a drag_ the press can only become a click, which sorts on release.
    if (pressedGroup_ < 0 || !drag_)
        return;
    const QPoint pos = event->position().toPoint();
    if (!dragging_ && (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        dragging_ = true;
        // The drag starts at the current pointer position, not at the press position.
        drag_->begin(GridColumnDrag::Source::GroupByBox, view_->controller()->groupColumns().at(pressedGroup_), mapToGlobal(pos));
    }
    if (dragging_)
        drag_->move(mapToGlobal(pos));
}

void GridGroupByBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (pressedGroup_ < 0)
        return;
    const int group = pressedGroup_;
    // The press is cleared before finishing, so later events are not tied to this group.
    pressedGroup_ = -1;
    if (dragging_) {
        dragging_ = false;
        drag_->finish(mapToGlobal(event->position().toPoint()));
        return;
    }
    const int column = view_->controller()->groupColumns().at(group);
    // The release's keyboard modifiers are passed on to toggleSort unchanged.
    view_->toggleSort(column, event->modifiers());
}
