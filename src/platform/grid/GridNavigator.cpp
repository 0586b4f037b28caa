/*
 * Builds the navigator bar. It holds one tool button per NavigatorButton, made in enum order from
 * kLooks, followed by an info label; a click on a button runs the matching view action. refresh
 * runs at construction and on the view's navigatorStateChanged. Each button's visibility comes
 * from the view, and its enabled state needs both the view's setting and allowed(), which looks at
 * the dataset, the current row and the options. refresh also rewrites the record number shown in
 * the label.
 */
#include "grid/GridNavigator.h"

#include "db/PgQuery.h"
#include "grid/GridTableView.h"
#include "grid/GridViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {
struct ButtonLook {
    const char* glyph;
    const char* name;
};
// In the order of NavigatorButton.
constexpr ButtonLook kLooks[kNavigatorButtonCount] = {
    {"|\u25c0", "First"},        {"\u25c0\u25c0", "Prior page"}, {"\u25c0", "Prior"},
    {"\u25b6", "Next"},          {"\u25b6\u25b6", "Next page"},  {"\u25b6|", "Last"},
    {"+", "Insert"},             {"+", "Append"},                {"\u2212", "Delete"},
    {"\u25b2", "Edit"},          {"\u2713", "Post"},             {"\u2717", "Cancel"},
    {"\u21bb", "Refresh"},       {"\u2606", "Save bookmark"},    {"\u2605", "Go to bookmark"},
    {"\u25bd", "Filter"},
};
}  // namespace

GridNavigator::GridNavigator(GridTableView* view, QWidget* parent) : QWidget(parent), view_(view), info_(new QLabel(this))
{
    setObjectName(QStringLiteral("navigator"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    for (int i = 0; i < kNavigatorButtonCount; ++i) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(kLooks[i].glyph));
        b->setToolTip(QString::fromLatin1(kLooks[i].name));
        b->setObjectName(QStringLiteral("nav") + QString::fromLatin1(kLooks[i].name).remove(QLatin1Char(' ')));
        b->setAutoRaise(true);
        // The buttons never take keyboard focus, so a click leaves focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        const auto which = NavigatorButton(i);
        // The button's enum value is captured by value, so each button runs its own action.
        connect(b, &QToolButton::clicked, this, [this, which] { run(which); });
        layout->addWidget(b);
        buttons_[std::size_t(i)] = b;
    }
    info_->setObjectName(QStringLiteral("infoPanel"));
    layout->addSpacing(6);
    layout->addWidget(info_);
    layout->addStretch(1);

    connect(view_, &GridTableView::navigatorStateChanged, this, &GridNavigator::refresh);
    refresh();
}

bool GridNavigator::allowed(NavigatorButton which) const
{
    const PgQuery* query = view_->dataSet();
    const bool open = query && query->active();
    const int row = view_->currentIndex().row();
    const int rows = view_->model()->rowCount();
    const bool editing = open && query->editing();
    const GridViewOptions& o = view_->options();
    const bool modifiable = open && query->canModify();
    switch (which) {
    case NavigatorButton::First:
    case NavigatorButton::PriorPage:
    // With no current row (−1), both moving groups are disabled. With 10 rows and row 9 current,
    // Next, NextPage and Last are disabled.
    case NavigatorButton::Prior: return row > 0;
    case NavigatorButton::Next:
    case NavigatorButton::NextPage:
    case NavigatorButton::Last: return row >= 0 && row < rows - 1;
    case NavigatorButton::Insert: return modifiable && o.inserting;
    // Append is never enabled; refresh always hides it and run does nothing for it.
    case NavigatorButton::Append: return false;
    case NavigatorButton::Delete: return modifiable && o.deleting && view_->focusedDataRow() >= 0;
    // Edit is offered only while the dataset is not already editing, and only with a focused data
    // row; Post and Cancel are offered only while it is editing.
    case NavigatorButton::Edit: return modifiable && o.editing && !editing && view_->focusedDataRow() >= 0;
    case NavigatorButton::Post:
    case NavigatorButton::Cancel: return editing;
    case NavigatorButton::Refresh: return open;
    case NavigatorButton::SaveBookmark: return view_->focusedDataRow() >= 0;
    case NavigatorButton::GotoBookmark: return view_->hasBookmark();
    case NavigatorButton::Filter: return open;
    }
    return false;
}

void GridNavigator::run(NavigatorButton which)
{
    switch (which) {
    case NavigatorButton::First: view_->goToRow(0); break;
    // The target is the current row moved by rowsPerPage and may fall outside the rows: from row 3
    // with 20 rows a page, goToRow receives −17.
    case NavigatorButton::PriorPage: view_->goToRow(view_->currentIndex().row() - view_->rowsPerPage()); break;
    case NavigatorButton::Prior: view_->goToRow(view_->currentIndex().row() - 1); break;
    case NavigatorButton::Next: view_->goToRow(view_->currentIndex().row() + 1); break;
    case NavigatorButton::NextPage: view_->goToRow(view_->currentIndex().row() + view_->rowsPerPage()); break;
    case NavigatorButton::Last: view_->goToRow(view_->model()->rowCount() - 1); break;
    case NavigatorButton::Insert: view_->insertRow(); break;
    case NavigatorButton::Append: break;
    case NavigatorButton::Delete: view_->deleteSelectedRows(); break;
    case NavigatorButton::Edit: view_->editRow(); break;
    case NavigatorButton::Post: view_->postRow(); break;
    case NavigatorButton::Cancel: view_->cancelRow(); break;
    case NavigatorButton::Refresh: view_->refreshRows(); break;
    case NavigatorButton::SaveBookmark: view_->saveBookmark(); break;
    case NavigatorButton::GotoBookmark: view_->gotoBookmark(); break;
    case NavigatorButton::Filter: view_->showFilterDialog(); break;
    }
}

QString GridNavigator::infoText() const
{
    return info_->text();
}

void GridNavigator::refresh()
{
    for (int i = 0; i < kNavigatorButtonCount; ++i) {
        const auto which = NavigatorButton(i);
        QToolButton* b = buttons_[std::size_t(i)];
        // Append stays hidden whatever the view says.
        b->setVisible(which != NavigatorButton::Append && view_->navigatorButtonVisible(which));
        // A button is enabled only when the view enables it and the dataset state allows it.
        b->setEnabled(view_->navigatorButtonEnabled(which) && allowed(which));
    }
    info_->setVisible(view_->options().infoPanelVisible);
    const int count = view_->controller()->dataRowCount();
    const int number = view_->controller()->dataRowNumber(view_->focusedDataRow());
    // The record number is shown one-based: dataRowNumber 0 of 25 reads "Record 1 of 25". A
    // negative number shows "25 records".
    info_->setText(number >= 0 ? QStringLiteral("Record %1 of %2").arg(number + 1).arg(count)
                               : QStringLiteral("%1 records").arg(count));
}
