/*
 * Builds the grid's widgets around one table view and stacks them top to bottom with no margins or
 * spacing. Keyboard focus is passed on to the view. The group-by box and the navigator are shown
 * or hidden as the view's options say.
 */
#include "grid/DataGrid.h"

#include "grid/GridColumnDrag.h"
#include "grid/GridFilterBox.h"
#include "grid/GridGroupByBox.h"
#include "grid/GridHeader.h"
#include "grid/GridNavigator.h"
#include "grid/GridTableView.h"

#include <QVBoxLayout>

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent),
      view_(new GridTableView(this)),
      level_(new GridLevel(view_, this)),
      groupByBox_(new GridGroupByBox(view_, this)),
      filterBox_(new GridFilterBox(view_, this)),
      navigator_(new GridNavigator(view_, this)),
      drag_(new GridColumnDrag(view_, groupByBox_, this))
{
    // The header and the group-by box share the one drag object, so a column carried from either
    // ends in the same finish().
    view_->gridHeader()->setColumnDrag(drag_);
    groupByBox_->setColumnDrag(drag_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(groupByBox_);
    layout->addWidget(view_, 1);
    layout->addWidget(filterBox_);
    layout->addWidget(navigator_);
    setFocusProxy(view_);
    connect(view_, &GridTableView::optionsChanged, this, &DataGrid::applyOptions);
    // Applied once here, because the connection above only catches option changes made after it.
    applyOptions();
}

void DataGrid::applyOptions()
{
    groupByBox_->setVisible(view_->options().groupByBoxVisible);
    navigator_->setVisible(view_->options().navigatorVisible);
}
