/*
 * Paints the vertical header that serves as the grid's row indicator column. Each section is a
 * strip 12 pixels wide, filled with the sheet's Indicator colour or the palette's button colour
 * and edged on the right and bottom. It then carries a glyph chosen by the view's indicatorOf for
 * that row.
 */
#include "grid/GridIndicator.h"

#include "grid/GridTableView.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kWidth = 12;
}

GridIndicator::GridIndicator(GridTableView* view) : QHeaderView(Qt::Vertical, view), view_(view)
{
    // Fixed sections keep row heights from being dragged here, and with highlighting off a
    // selected row's section paints like any other.
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(true);
    setHighlightSections(false);
}

// Only the width counts for a row header; measuring its sections would read rows.
QSize GridIndicator::sizeHint() const
{
    return QSize(kWidth, defaultSectionSize());
}

void GridIndicator::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const GridStyles& styles = view_->styles();
    painter->save();
    painter->fillRect(rect, styles.color(&GridTableViewStyleSheet::Styles::Indicator, palette().color(QPalette::Button)));
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());

    // Every glyph is drawn around the section's centre. The focused triangle spans from c.y − 4 to
    // c.y + 4, and from c.x − 2 to c.x + 2.5.
    const QPointF c = QRectF(rect).center();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(palette().color(QPalette::WindowText), 1.2));
    switch (view_->indicatorOf(logicalIndex)) {
    case GridTableView::RowIndicator::None:
        break;
    case GridTableView::RowIndicator::Focused: {
        QPainterPath triangle;
        triangle.moveTo(c.x() - 2, c.y() - 4);
        triangle.lineTo(c.x() + 2.5, c.y());
        triangle.lineTo(c.x() - 2, c.y() + 4);
        triangle.closeSubpath();
        painter->fillPath(triangle, palette().color(QPalette::WindowText));
        break;
    }
    case GridTableView::RowIndicator::Editing:
        // A diagonal from lower left to upper right with a short base stroke: the pencil mark.
        painter->drawLine(QPointF(c.x() - 3, c.y() + 4), QPointF(c.x() + 3, c.y() - 4));
        painter->drawLine(QPointF(c.x() - 3, c.y() + 4), QPointF(c.x() - 1, c.y() + 4));
        break;
    case GridTableView::RowIndicator::Inserting:
        // A vertical stroke and two diagonals crossing at the centre give a six-pointed star.
        painter->drawLine(QPointF(c.x(), c.y() - 4), QPointF(c.x(), c.y() + 4));
        painter->drawLine(QPointF(c.x() - 3.5, c.y() - 2), QPointF(c.x() + 3.5, c.y() + 2));
        painter->drawLine(QPointF(c.x() - 3.5, c.y() + 2), QPointF(c.x() + 3.5, c.y() - 2));
        break;
    }
    painter->restore();
}
