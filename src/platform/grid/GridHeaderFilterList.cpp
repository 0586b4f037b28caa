/*
 * Pop-up list of a column's filter choices: fixed entries for all, custom, blanks and non-blanks,
 * followed by one entry per data row that GridColumnValues returns from the rows passing every
 * other column's condition. GridColumnValuesModel maps each entry to a one-line display label and
 * a FilterText value. GridHeaderFilterList shows that model and, on a click or Enter, closes
 * itself. It then emits picked with the entry's text, or customRequested when the entry has no
 * text. When no values cache is passed in, a local GridColumnValues serves for the one lookup.
 */
#include "grid/GridHeaderFilterList.h"

#include "grid/GridColumnValues.h"
#include "grid/GridFilterCondition.h"
#include "grid/GridRowOrder.h"
#include "grid/GridViewController.h"

#include <QKeyEvent>
#include <QListView>
#include <QVBoxLayout>

namespace {
constexpr int kVisibleEntries = 16;
// Each layout step of the list lays out up to 20000 entries.
constexpr int kLayoutBatch = 20000;

// Any entry other than All, Custom and Blanks gets the non-blanks label; data() calls this only
// for fixed entries, where dataRow is negative.
QString fixedLabel(int entry)
{
    switch (entry) {
    case GridColumnValuesModel::All: return QStringLiteral("(All)");
    case GridColumnValuesModel::Custom: return QStringLiteral("(Custom...)");
    case GridColumnValuesModel::Blanks: return GridFilterCondition::blanksText();
    default: return GridFilterCondition::nonBlanksText();
    }
}

// On one line, as a cell shows it.
QString oneLine(QString text)
{
    // Newlines, carriage returns and tabs each become a single space, so "a\nb" shows as "a b" and
    // every row keeps the uniform height the list assumes.
    for (QChar& c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    }
    return text;
}
}  // namespace

GridColumnValuesModel::GridColumnValuesModel(const GridViewController* controller, int column, GridColumnValues* values, QObject* parent)
    : QAbstractListModel(parent), controller_(controller), column_(column)
{
    const PgQuery* query = controller->dataSet();
    const int field = controller->column(column).fieldIndex;
    // Without an active query or a mapped field, values_ stays empty and the list holds only the
    // fixed entries.
    if (!query || !query->active() || field < 0)
        return;
    GridColumnValues once;
    // The values are taken for the rows passing every condition except this column's own, using
    // the column's filter and sort keys.
    values_ = (values ? values : &once)->values(*query, field, controller->rowsPassingAllConditionsBut(column), controller->filterKey(column),
                                                 controller->sortKey(column));
}

int GridColumnValuesModel::rowCount(const QModelIndex& parent) const
{
    // The model is flat: the fixed entries come first, then one entry per stored value row.
    return parent.isValid() ? 0 : FixedCount + int(values_.size());
}

QVariant GridColumnValuesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const int entry = index.row();
    // Entries at or after FixedCount index values_ to get a data row; for example, entry
    // FixedCount + 2 reads values_[2]. Fixed entries get -1.
    const int dataRow = entry >= FixedCount ? values_[std::size_t(entry - FixedCount)] : -1;
    switch (role) {
    case Qt::DisplayRole:
        return dataRow < 0 ? fixedLabel(entry) : oneLine(controller_->displayText(dataRow, column_));
    case FilterText:
        switch (entry) {
        case All: return QString();
        // Custom has no text, and choose turns that invalid value into customRequested. All gives
        // an empty string instead.
        case Custom: return QVariant();
        case Blanks: return GridFilterCondition::blanksText();
        case NonBlanks: return GridFilterCondition::nonBlanksText();
        // A value entry gives an equals condition built from that row's value and the column's
        // storage class.
        default: return GridFilterCondition::equalsText(controller_->value(dataRow, column_), controller_->columnStorage(column_));
        }
    default:
        return QVariant();
    }
}

GridHeaderFilterList::GridHeaderFilterList(const GridViewController* controller, int column, GridColumnValues* values, QWidget* parent)
    : QFrame(parent, Qt::Popup),
      column_(column),
      model_(new GridColumnValuesModel(controller, column, values, this)),
      list_(new QListView(this))
{
    setObjectName(QStringLiteral("headerFilterList"));
    // The popup deletes itself once closed, so callers must not keep a pointer to it after a
    // choice or Escape.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    list_->setModel(model_);
    // A million entries are never measured one by one, and are laid out in steps while the
    // list is already shown.
    list_->setUniformItemSizes(true);
    list_->setLayoutMode(QListView::Batched);
    list_->setBatchSize(kLayoutBatch);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setFrameShape(QFrame::NoFrame);
    // The list starts on the All entry, so Enter straight away picks All.
    list_->setCurrentIndex(model_->index(GridColumnValuesModel::All));
    // The filter sees Escape and Enter before the list view handles them.
    list_->installEventFilter(this);
    connect(list_, &QListView::clicked, this, &GridHeaderFilterList::choose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(list_);
    setFocusProxy(list_);
}

void GridHeaderFilterList::popUp(const QPoint& globalPos, int width)
{
    const int entries = std::min(model_->rowCount(), kVisibleEntries);
    // The height is the first row's hint times at most 16 entries, plus frames and 2. With 20 px
    // rows, 100 entries and no frame that is 16 * 20 + 2 = 322; max(1, …) keeps a zero hint from
    // collapsing the popup.
    const int height = entries * std::max(1, list_->sizeHintForRow(0)) + 2 * list_->frameWidth() + 2;
    // The popup is at least 160 px wide, even under a narrow header.
    resize(std::max(width, 160), height);
    move(globalPos);
    show();
    list_->setFocus();
}

bool GridHeaderFilterList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Escape:
            close();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter chooses the current entry exactly as a click would.
            choose(list_->currentIndex());
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void GridHeaderFilterList::choose(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // The text is read before closing. An invalid value, from Custom, asks for the custom
    // condition; any other value, including All's empty string, is emitted as picked.
    const QVariant text = index.data(GridColumnValuesModel::FilterText);
    close();
    if (!text.isValid())
        emit customRequested(column_);
    else
        emit picked(column_, text.toString());
}
