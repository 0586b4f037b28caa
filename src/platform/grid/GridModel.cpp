/*
 * Adapts the view controller to Qt's item model. Counts, cell data, flags and header data are read
 * from the controller on each call, and colours and fonts from GridStyles. Controller signals
 * become model signals: a row reset or any column change resets the model. Other row changes
 * become a layout change in which persistent indexes are remapped by data row or group path. A
 * single data row's change repaints its display row. Edits go through setData to the dataset field
 * at that row's record, inside guarded.
 */
#include "grid/GridModel.h"

#include "app/Guard.h"
#include "db/PgQuery.h"
#include "grid/GridViewController.h"

#include <algorithm>
#include <unordered_map>

namespace {
using Styles = GridTableViewStyleSheet::Styles;

// An unset colour becomes an invalid QVariant, which Qt reads as no value for the role.
QVariant optionalValue(const std::optional<QColor>& color)
{
    return color ? QVariant(*color) : QVariant();
}

// Cuts to kShownTextLength characters and turns line breaks and tabs into spaces so a cell paints
// on one line: "a\nb" shows as "a b".
QString shownText(QString text)
{
    if (text.size() > GridModel::kShownTextLength)
        text.truncate(GridModel::kShownTextLength);
    for (QChar& c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    }
    return text;
}
}  // namespace

// Column changes bracket a full reset. A changed data row that is not currently shown (display row
// −1) is ignored; otherwise all its cells and its vertical header section are repainted.
GridModel::GridModel(GridViewController* controller, const GridStyles* styles, QObject* parent)
    : QAbstractTableModel(parent), controller_(controller), styles_(styles)
{
    connect(controller_, &GridViewController::rowsAboutToChange, this, &GridModel::rowsAboutToChange);
    connect(controller_, &GridViewController::rowsChanged, this, &GridModel::rowsChanged);
    connect(controller_, &GridViewController::columnsAboutToChange, this, &GridModel::beginResetModel);
    connect(controller_, &GridViewController::columnsChanged, this, &GridModel::endResetModel);
    connect(controller_, &GridViewController::dataRowChanged, this, [this](int dataRow) {
        const int row = controller_->displayRowOf(dataRow);
        if (row < 0)
            return;
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, row, row);
    });
}

// Rows rearranged keep their indexes, as a sorting proxy's do: each persistent index (the
// focus, the selection, an open editor) follows its data row, or its group by the group's
// values, and goes when that row is no longer shown.
void GridModel::rowsAboutToChange(GridViewController::RowChange change)
{
    if (change == GridViewController::RowChange::Reset) {
        beginResetModel();
        return;
    }
    // Display row numbers do not survive the rearrangement, so each persistent index is captured
    // now with its data row, or, for a group row (dataRow < 0), with its group path.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    moving_ = persistentIndexList();
    movingRows_.clear();
    movingRows_.reserve(std::size_t(moving_.size()));
    for (const QModelIndex& index : moving_) {
        const int dataRow = controller_->row(index.row()).dataRow;
        movingRows_.push_back({dataRow, dataRow < 0 ? controller_->groupPath(index.row()) : GridViewController::GroupPath()});
    }
}

void GridModel::rowsChanged(GridViewController::RowChange change)
{
    if (change == GridViewController::RowChange::Reset) {
        endResetModel();
        return;
    }
    // Many group rows (a selection) are found in one pass over the group rows, not one each.
    const auto groups = std::count_if(movingRows_.begin(), movingRows_.end(), [](const MovingRow& m) { return m.dataRow < 0; });
    const auto key = [](const GridViewController::GroupPath& path) { return char(path.level()) + path.values; };
    std::unordered_map<std::string, int> groupRows;
    if (groups > 1) {
        for (int row = 0; row < rowCount(); ++row) {
            if (controller_->row(row).isGroup)
                groupRows.emplace(key(controller_->groupPath(row)), row);
        }
    }
    const auto groupRow = [&](const GridViewController::GroupPath& path) {
        if (groups <= 1)
            return controller_->displayRowOfGroup(path);
        const auto found = groupRows.find(key(path));
        // A map hit still counts only when the whole group path matches; otherwise the group is
        // treated as not shown.
        return found != groupRows.end() && controller_->groupPath(found->second) == path ? found->second : -1;
    };
    QModelIndexList moved;
    moved.reserve(moving_.size());
    for (qsizetype i = 0; i < moving_.size(); ++i) {
        const MovingRow& m = movingRows_[std::size_t(i)];
        const int row = m.dataRow >= 0 ? controller_->displayRowOf(m.dataRow) : groupRow(m.group);
        // An invalid index for a row no longer shown drops that persistent index; a shown one
        // keeps its column.
        moved << (row < 0 ? QModelIndex() : index(row, moving_[i].column()));
    }
    changePersistentIndexList(moving_, moved);
    moving_.clear();
    movingRows_.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GridModel::restyle()
{
    refreshAll();
}

void GridModel::setEditingAllowed(bool allowed)
{
    editingAllowed_ = allowed;
    refreshAll();
}

// Repaints every cell and every column header; the guards keep an empty model from producing
// ranges ending at −1.
void GridModel::refreshAll()
{
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : controller_->rowCount();
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : controller_->columnCount();
}

bool GridModel::columnEditable(int column) const
{
    const PgQuery* query = controller_->dataSet();
    const int field = controller_->column(column).fieldIndex;
    // Editable only when editing is allowed, a dataset exists and can be modified, the column is
    // bound to a field (fieldIndex ≥ 0), and that field is not read-only.
    return editingAllowed_ && query && query->canModify() && field >= 0 && !query->field(field).readOnly();
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Group rows and non-editable columns are only enabled and selectable.
    if (controller_->row(index.row()).isGroup || !columnEditable(index.column()))
        return f;
    // Boolean cells are toggled through their check state, not through an editor.
    if (controller_->columnStorage(index.column()) == StorageClass::Boolean)
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const GridViewController::Row row = controller_->row(index.row());
    // The GridRole values are answered first for every row kind; colour and font roles come next,
    // before group rows are set apart.
    switch (role) {
    case GridRole::RowKind: return int(row.isGroup ? GridRowKind::Group : GridRowKind::Data);
    case GridRole::Level: return row.level;
    case GridRole::Expanded: return row.isGroup ? QVariant(row.expanded) : QVariant();
    case GridRole::GroupText: return row.isGroup ? QVariant(controller_->groupRowText(index.row())) : QVariant();
    default: break;
    }
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole || role == Qt::FontRole)
        return rowStyle(row.isGroup, index.row(), role);
    if (row.isGroup)
        return role == Qt::DisplayRole && index.column() == 0 ? controller_->groupRowText(index.row()) : QVariant();

    const StorageClass storage = controller_->columnStorage(index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (storage == StorageClass::Boolean)
            return QVariant();
        return shownText(controller_->displayText(row.dataRow, index.column()));
    case Qt::EditRole:
        return controller_->value(row.dataRow, index.column());
    case Qt::CheckStateRole: {
        if (storage != StorageClass::Boolean)
            return QVariant();
        const QVariant v = controller_->value(row.dataRow, index.column());
        // A null boolean shows as partially checked; Boolean columns show no display text.
        if (v.isNull())
            return Qt::PartiallyChecked;
        return v.toBool() ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole:
        // Text is left-aligned, booleans are centred and every other storage class is
        // right-aligned.
        if (storage == StorageClass::Text)
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        if (storage == StorageClass::Boolean)
            return QVariant(Qt::AlignCenter);
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

// A row's colours and font: the sheet's where it sets them, the widget's own otherwise. Data
// rows take Content with ContentEven or ContentOdd over it; group rows take Group, and
// Content's text colour where Group sets none.
QVariant GridModel::rowStyle(bool group, int displayRow, int role) const
{
    const GridStyles& styles = *styles_;
    const QPalette& palette = styles.palette();
    // Parity follows the display row, so stripes alternate over shown rows with group rows
    // counted: display row 3 takes ContentOdd.
    const GridStyles::Element parity = displayRow % 2 == 0 ? &Styles::ContentEven : &Styles::ContentOdd;
    switch (role) {
    case Qt::BackgroundRole:
        return group ? styles.color(&Styles::Group, palette.color(QPalette::Window))
                     : styles.color(parity, styles.color(&Styles::Content, palette.color(QPalette::Base)));
    case Qt::ForegroundRole:
        return styles.textColor(group ? &Styles::Group : parity, styles.textColor(&Styles::Content, palette.color(QPalette::Text)));
    case Qt::FontRole: return styles.contentFont(QFont());
    default: return QVariant();
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only column headers answer; vertical sections and out-of-range columns get an invalid value.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QVariant();
    const GridStyle& header = styles_->style(&Styles::Header);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return controller_->headerText(section);
    // The Header style's font and colours apply only where the sheet sets them.
    case Qt::FontRole: return header.font ? QVariant(*header.font) : QVariant();
    case Qt::BackgroundRole: return optionalValue(header.color);
    case Qt::ForegroundRole: return optionalValue(header.textColor);
    case GridRole::Storage: return int(controller_->columnStorage(section));
    case GridRole::FieldName: return controller_->column(section).fieldName;
    case GridRole::FilterText: return controller_->filterText(section);
    default: return QVariant();
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || (role != Qt::EditRole && role != Qt::CheckStateRole))
        return false;
    const GridViewController::Row row = controller_->row(index.row());
    const int field = controller_->column(index.column()).fieldIndex;
    PgQuery* query = controller_->dataSet();
    if (row.isGroup || field < 0 || !query)
        return false;
    // A check state is stored as a bool: Qt::Checked gives true, and any other state,
    // PartiallyChecked included, gives false.
    const QVariant stored = role == Qt::CheckStateRole ? QVariant(value.toInt() == Qt::Checked) : value;
    // The dataset is moved to the row's record only when it is elsewhere. The result is whatever
    // guarded reports for the assignment.
    return guarded([&] {
        if (query->recNo() != row.dataRow)
            query->setRecNo(row.dataRow);
        query->field(field).setValue(stored);
    });
}
