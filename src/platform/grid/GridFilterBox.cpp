/*
 * Shows the view controller's filter description in a label beside a clear button, and hides
 * itself while the controller reports no filter. refresh rereads the colours, text and visibility.
 * It runs at construction, on each rowsChanged from the controller and on each style sheet change
 * of the view. The clear button calls the view's clearFilter directly.
 */
#include "grid/GridFilterBox.h"

#include "grid/GridTableView.h"
#include "grid/GridViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

GridFilterBox::GridFilterBox(GridTableView* view, QWidget* parent)
    : QWidget(parent), view_(view), clear_(new QToolButton(this)), text_(new QLabel(this))
{
    setObjectName(QStringLiteral("filterBox"));
    // Needed for the Window colour set in refresh to be painted behind the children.
    setAutoFillBackground(true);
    clear_->setObjectName(QStringLiteral("clearFilter"));
    clear_->setText(QStringLiteral("\u00d7"));
    clear_->setToolTip(QStringLiteral("Clear the filter"));
    clear_->setAutoRaise(true);
    // Plain text, so a filter value holding markup is shown as typed.
    text_->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 4, 1);
    layout->addWidget(clear_);
    layout->addWidget(text_, 1);
    connect(clear_, &QToolButton::clicked, view_, &GridTableView::clearFilter);
    connect(view_->controller(), &GridViewController::rowsChanged, this, &GridFilterBox::refresh);
    connect(view_, &GridTableView::styleSheetChanged, this, &GridFilterBox::refresh);
    refresh();
}

QString GridFilterBox::text() const
{
    return text_->text();
}

void GridFilterBox::refresh()
{
    const GridStyles& styles = view_->styles();
    QPalette p = palette();
    // The style sheet's FilterBox colours take precedence; the view's tooltip colours are the
    // fallback.
    p.setColor(QPalette::Window, styles.color(&GridTableViewStyleSheet::Styles::FilterBox, view_->palette().color(QPalette::ToolTipBase)));
    p.setColor(QPalette::WindowText, styles.textColor(&GridTableViewStyleSheet::Styles::FilterBox, view_->palette().color(QPalette::ToolTipText)));
    setPalette(p);
    text_->setText(view_->controller()->filterDescription());
    setVisible(view_->controller()->filtered());
}
