/*
 * Drives one column drag. begin styles a ghost label like a header and shows it, move keeps it
 * centred on the cursor, and finish hides it and applies the drop. active() is true only while
 * column_ holds a column, so move or finish without a begin does nothing. The ghost ignores mouse
 * events and so never catches the drop itself.
 */
#include "grid/GridColumnDrag.h"

#include "grid/GridGroupByBox.h"
#include "grid/GridHeader.h"
#include "grid/GridTableView.h"
#include "grid/GridViewController.h"

#include <QLabel>

GridColumnDrag::GridColumnDrag(GridTableView* view, GridGroupByBox* box, QWidget* host)
    : QObject(host), view_(view), box_(box), host_(host), ghost_(new QLabel(host))
{
    ghost_->setFrameShape(QFrame::Box);
    ghost_->setAutoFillBackground(true);
    ghost_->setAttribute(Qt::WA_TransparentForMouseEvents);
    ghost_->hide();
}

void GridColumnDrag::begin(Source source, int column, const QPoint& globalPos)
{
    source_ = source;
    column_ = column;
    const GridStyles& styles = view_->styles();
    QPalette palette = ghost_->palette();
    palette.setColor(QPalette::Window, styles.color(&GridTableViewStyleSheet::Styles::Header, palette.color(QPalette::Button)));
    palette.setColor(QPalette::WindowText, styles.textColor(&GridTableViewStyleSheet::Styles::Header, palette.color(QPalette::ButtonText)));
    ghost_->setPalette(palette);
    ghost_->setFont(styles.font(&GridTableViewStyleSheet::Styles::Header, view_->font()));
    ghost_->setText(QLatin1Char(' ') + view_->controller()->headerText(column) + QLatin1Char(' '));
    ghost_->adjustSize();
    ghost_->raise();
    ghost_->show();
    move(globalPos);
}

void GridColumnDrag::move(const QPoint& globalPos)
{
    if (active())
        ghost_->move(host_->mapFromGlobal(globalPos) - QPoint(ghost_->width() / 2, ghost_->height() / 2));
}

bool GridColumnDrag::overBox(const QPoint& globalPos) const
{
    return box_ && box_->isVisible() && box_->rect().contains(box_->mapFromGlobal(globalPos));
}

void GridColumnDrag::finish(const QPoint& globalPos)
{
    if (!active())
        return;
    const int column = column_;
    // Clearing column_ first ends the drag even when the drop changes nothing.
    column_ = -1;
    ghost_->hide();

    GridViewController* controller = view_->controller();
    QList<int> groups = controller->groupColumns();
    if (overBox(globalPos)) {
        int at = box_->insertionIndexAt(globalPos);
        // Moving a group within the box: removing it shifts later slots down by one, so moving
        // index 0 to insertion index 3 lands it at 2.
        const qsizetype was = groups.indexOf(column);
        if (was >= 0) {
            groups.removeAt(was);
            if (at > was)
                --at;
        }
        // The clamp keeps an out-of-range insertion index within the list.
        groups.insert(std::clamp<qsizetype>(at, 0, groups.size()), column);
        view_->setGroupColumns(groups);
    } else if (source_ == Source::GroupByBox) {
        groups.removeAll(column);
        view_->setGroupColumns(groups);
    } else {
        const int target = static_cast<GridHeader*>(view_->horizontalHeader())->dropColumnAt(globalPos);
        // A negative target leaves the column where it was.
        if (target >= 0)
            view_->moveColumn(column, target);
    }
}
