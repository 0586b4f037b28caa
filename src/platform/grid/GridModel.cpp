#include "grid/GridModel.h"

#include "app/Guard.h"
#include "db/PgQuery.h"
#include "grid/GridViewController.h"

namespace {
using Styles = GridTableViewStyleSheet::Styles;

QVariant optionalValue(const std::optional<QColor>& color)
{
    return color ? QVariant(*color) : QVariant();
}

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

GridModel::GridModel(GridViewController* controller, QObject* parent) : QAbstractTableModel(parent), controller_(controller)
{
    connect(controller_, &GridViewController::rowsAboutToChange, this, &GridModel::beginResetModel);
    connect(controller_, &GridViewController::rowsChanged, this, &GridModel::endResetModel);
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

void GridModel::setStyles(const GridStyles* styles)
{
    styles_ = styles;
    refreshAll();
}

void GridModel::setEditingAllowed(bool allowed)
{
    editingAllowed_ = allowed;
    refreshAll();
}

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
    return editingAllowed_ && query && query->canModify() && field >= 0 && !query->field(field).readOnly();
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (controller_->row(index.row()).isGroup || !columnEditable(index.column()))
        return f;
    if (controller_->columnStorage(index.column()) == StorageClass::Boolean)
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const GridViewController::Row row = controller_->row(index.row());
    switch (role) {
    case GridRole::RowKind: return int(row.isGroup ? GridRowKind::Group : GridRowKind::Data);
    case GridRole::Level: return row.level;
    case GridRole::Expanded: return row.isGroup ? QVariant(row.expanded) : QVariant();
    case GridRole::GroupText: return row.isGroup ? QVariant(controller_->groupRowText(index.row())) : QVariant();
    default: break;
    }
    const StorageClass storage = controller_->columnStorage(index.column());
    const GridStyle none;
    const auto style = [&](GridStyle Styles::*element) -> const GridStyle& {
        return styles_ ? styles_->style(element) : none;
    };

    if (row.isGroup) {
        switch (role) {
        case Qt::DisplayRole: return index.column() == 0 ? controller_->groupRowText(index.row()) : QVariant();
        case Qt::BackgroundRole: return optionalValue(style(&Styles::Group).color);
        case Qt::ForegroundRole: return optionalValue(style(&Styles::Group).textColor);
        case Qt::FontRole: return style(&Styles::Content).font ? QVariant(*style(&Styles::Content).font) : QVariant();
        default: return QVariant();
        }
    }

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
        if (v.isNull())
            return Qt::PartiallyChecked;
        return v.toBool() ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole:
        if (storage == StorageClass::Text)
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        if (storage == StorageClass::Boolean)
            return QVariant(Qt::AlignCenter);
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
        const GridStyle& parity = style(index.row() % 2 == 0 ? &Styles::ContentEven : &Styles::ContentOdd);
        return optionalValue(parity.color ? parity.color : style(&Styles::Content).color);
    }
    case Qt::ForegroundRole: {
        const GridStyle& parity = style(index.row() % 2 == 0 ? &Styles::ContentEven : &Styles::ContentOdd);
        return optionalValue(parity.textColor ? parity.textColor : style(&Styles::Content).textColor);
    }
    case Qt::FontRole:
        return style(&Styles::Content).font ? QVariant(*style(&Styles::Content).font) : QVariant();
    default:
        return QVariant();
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QVariant();
    const GridStyle none;
    const GridStyle& header = styles_ ? styles_->style(&Styles::Header) : none;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return controller_->headerText(section);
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
    const QVariant stored = role == Qt::CheckStateRole ? QVariant(value.toInt() == Qt::Checked) : value;
    return guarded([&] {
        if (query->recNo() != row.dataRow)
            query->setRecNo(row.dataRow);
        query->field(field).setValue(stored);
    });
}
