#include "grid/GridViewController.h"

#include "db/PgQuery.h"
#include "grid/GridCollator.h"
#include "grid/GridFilterCondition.h"
#include "grid/GridRowOrder.h"
#include "grid/GridTextKeys.h"
#include "grid/GridValueText.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <set>

struct GridViewController::Impl {
    // One text copy per form of GridTextKeys.
    using FieldKeys = std::array<std::unique_ptr<GridTextKeys>, 3>;

    // What the user asked for.
    std::vector<QString> filterTexts;  // per column
    bool caseInsensitive = true;
    int sortColumn = -1;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    std::vector<int> groupColumns;
    std::vector<int> activeGroups;     // the group columns bound to a field
    bool defaultExpanded = false;
    std::set<std::string> toggled;     // groups whose state differs from the default

    // Extracted once, dropped when the rows change.
    std::vector<FieldKeys> keys;       // per field
    std::vector<int> sorted;           // every data row in sort and group order
    bool sortedValid = false;

    // The display rows.
    bool identity = true;              // display row i is data row i
    int recordCount = 0;
    std::vector<int> rows;             // data rows shown or grouped, in display order
    std::vector<GridGroup> groups;
    std::vector<int> display;          // with groups: a data row, or -(group + 1)
    int inserting = -1;                // with groups: the new row, in `display` only
    int insertedAt = 0;                // with groups: its place among `rows`, for its number
    mutable std::vector<int> displayOf;
    mutable std::vector<int> numberOf;
    mutable bool inverseValid = false;

    const GridTextKeys& textKeys(const PgQuery& query, int field, GridTextKeys::Form form)
    {
        std::unique_ptr<GridTextKeys>& slot = keys[std::size_t(field)][std::size_t(form)];
        if (!slot)
            slot = std::make_unique<GridTextKeys>(query.column(field), form);
        return *slot;
    }
};

namespace {
bool editingState(const PgQuery* query)
{
    return query && (query->state() == PgQuery::State::Edit || query->state() == PgQuery::State::Insert);
}
}  // namespace

GridViewController::GridViewController(QObject* parent) : QObject(parent), impl_(std::make_unique<Impl>()) {}

GridViewController::~GridViewController() = default;

void GridViewController::setDataSet(PgQuery* query)
{
    if (query_)
        disconnect(query_, nullptr, this, nullptr);
    query_ = query;
    resolveFields();
    if (query_) {
        connect(query_, &PgQuery::rowsReset, this, &GridViewController::dataChanged);
        connect(query_, &PgQuery::rowInserted, this, &GridViewController::dataChanged);
        connect(query_, &PgQuery::rowRemoved, this, &GridViewController::dataChanged);
        connect(query_, &PgQuery::rowChanged, this, &GridViewController::rowValuesChanged);
    }
    dataChanged();
}

void GridViewController::resolveFields()
{
    for (Column& c : columns_) {
        const Field* f = query_ ? query_->findField(c.fieldName) : nullptr;
        c.fieldIndex = f ? f->index() : -1;
    }
}

void GridViewController::addColumn(const Column& column)
{
    emit columnsAboutToChange();
    columns_.push_back(column);
    impl_->filterTexts.emplace_back();
    resolveFields();
    emit columnsChanged();
}

QString GridViewController::headerText(int index) const
{
    const Column& c = column(index);
    return c.caption.isEmpty() ? c.fieldName : c.caption;
}

StorageClass GridViewController::columnStorage(int index) const
{
    const int f = column(index).fieldIndex;
    if (!query_ || f < 0)
        return StorageClass::Text;
    return storageClassOf(query_->field(f).dataType());
}

void GridViewController::moveColumn(int from, int to)
{
    const int n = columnCount();
    if (from == to || from < 0 || to < 0 || from >= n || to >= n)
        return;
    emit columnsAboutToChange();
    const auto rotate = [&](auto& items) {
        if (from < to)
            std::rotate(items.begin() + from, items.begin() + from + 1, items.begin() + to + 1);
        else
            std::rotate(items.begin() + to, items.begin() + from, items.begin() + from + 1);
    };
    rotate(columns_);
    rotate(impl_->filterTexts);
    const auto moved = [&](int c) {
        if (c == from)
            return to;
        if (from < to && c > from && c <= to)
            return c - 1;
        if (to < from && c >= to && c < from)
            return c + 1;
        return c;
    };
    for (int& g : impl_->groupColumns)
        g = moved(g);
    for (int& g : impl_->activeGroups)
        g = moved(g);
    if (impl_->sortColumn >= 0)
        impl_->sortColumn = moved(impl_->sortColumn);
    emit columnsChanged();
}

void GridViewController::setColumnWidth(int index, int width)
{
    columns_[std::size_t(index)].width = width;
}

// ---- filter --------------------------------------------------------------------------

void GridViewController::setFilterText(int column, const QString& text)
{
    if (impl_->filterTexts[std::size_t(column)] == text)
        return;
    impl_->filterTexts[std::size_t(column)] = text;
    rebuild();
}

QString GridViewController::filterText(int column) const
{
    return impl_->filterTexts[std::size_t(column)];
}

void GridViewController::setFilterTexts(const QStringList& texts)
{
    for (int c = 0; c < columnCount(); ++c)
        impl_->filterTexts[std::size_t(c)] = c < texts.size() ? texts[c] : QString();
    rebuild();
}

void GridViewController::clearFilter()
{
    setFilterTexts({});
}

bool GridViewController::filtered() const
{
    for (int c = 0; c < columnCount(); ++c) {
        if (GridFilterCondition::parse(filterText(c), columnStorage(c), impl_->caseInsensitive).active())
            return true;
    }
    return false;
}

QString GridViewController::filterDescription() const
{
    QStringList parts;
    for (int c = 0; c < columnCount(); ++c) {
        const GridFilterCondition condition = GridFilterCondition::parse(filterText(c), columnStorage(c), impl_->caseInsensitive);
        if (condition.active())
            parts << condition.describe(headerText(c));
    }
    return parts.join(QStringLiteral(" and "));
}

void GridViewController::setCaseInsensitive(bool caseInsensitive)
{
    if (impl_->caseInsensitive == caseInsensitive)
        return;
    impl_->caseInsensitive = caseInsensitive;
    rebuild();
}

// ---- sort and groups -----------------------------------------------------------------

void GridViewController::setSort(int column, Qt::SortOrder order)
{
    impl_->sortColumn = column;
    impl_->sortOrder = order;
    impl_->sortedValid = false;
    rebuild();
}

int GridViewController::sortColumn() const
{
    return impl_->sortColumn;
}

Qt::SortOrder GridViewController::sortOrder() const
{
    return impl_->sortOrder;
}

void GridViewController::setGroupColumns(const QList<int>& columns)
{
    impl_->groupColumns.assign(columns.begin(), columns.end());
    impl_->defaultExpanded = false;
    impl_->toggled.clear();
    impl_->sortedValid = false;
    rebuild();
}

QList<int> GridViewController::groupColumns() const
{
    return QList<int>(impl_->groupColumns.begin(), impl_->groupColumns.end());
}

void GridViewController::setExpanded(int displayRow, bool expanded)
{
    const Row r = row(displayRow);
    if (!r.isGroup || r.expanded == expanded)
        return;
    const std::string path = groupPath(displayRow).values;
    if (expanded == impl_->defaultExpanded)
        impl_->toggled.erase(path);
    else
        impl_->toggled.insert(path);
    rebuild();
}

void GridViewController::expandAll()
{
    impl_->defaultExpanded = true;
    impl_->toggled.clear();
    rebuild();
}

// ---- rebuilding ----------------------------------------------------------------------

void GridViewController::dataChanged()
{
    impl_->keys.clear();
    impl_->sortedValid = false;
    rebuild();
}

void GridViewController::rowValuesChanged(int dataRow)
{
    if (editingState(query_) && dataRow == query_->editingRow())
        emit dataRowChanged(dataRow);
    else
        dataChanged();
}

// Text orders as the user's language does; under the C locale by its case-folded bytes.
GridSortKey GridViewController::sortKey(int column) const
{
    const int field = this->column(column).fieldIndex;
    const ColumnStore& store = query_->column(field);
    if (store.storage() != StorageClass::Text)
        return GridSortKey(store, nullptr);
    const auto form = GridCollator::orders(QLocale().collation()) ? GridTextKeys::Form::Collated : GridTextKeys::Form::Folded;
    return GridSortKey(store, &impl_->textKeys(*query_, field, form));
}

// Every data row in sort and group order, kept until the order or the rows change, so
// that a keystroke in the filter row only filters.
void GridViewController::sortAllRows(bool sorting)
{
    Impl& d = *impl_;
    if (d.sortedValid)
        return;
    d.sorted.resize(std::size_t(d.recordCount));
    std::iota(d.sorted.begin(), d.sorted.end(), 0);
    if (sorting)
        sortKey(d.sortColumn).stableSort(d.sorted, d.sortOrder == Qt::AscendingOrder);
    // Outermost group last: each stable sort keeps the order of the ones before it.
    for (auto g = d.activeGroups.rbegin(); g != d.activeGroups.rend(); ++g) {
        const bool ascending = *g != d.sortColumn || d.sortOrder == Qt::AscendingOrder;
        sortKey(*g).stableSort(d.sorted, ascending);
    }
    d.sortedValid = true;
}

// Marks the data rows that meet every condition but `exceptColumn`'s; false when no
// condition is set.
bool GridViewController::filterRows(std::vector<std::uint8_t>& pass, int exceptColumn) const
{
    Impl& d = *impl_;
    bool any = false;
    for (int c = 0; c < columnCount(); ++c) {
        const int field = column(c).fieldIndex;
        if (field < 0 || c == exceptColumn)
            continue;
        const GridFilterCondition condition = GridFilterCondition::parse(filterText(c), columnStorage(c), d.caseInsensitive);
        if (!condition.active())
            continue;
        if (!any)
            pass.assign(std::size_t(d.recordCount), 1);
        any = true;
        const ColumnStore& store = query_->column(field);
        const GridTextKeys* keys = store.storage() == StorageClass::Text ? &d.textKeys(*query_, field, d.caseInsensitive ? GridTextKeys::Form::Folded : GridTextKeys::Form::Stored) : nullptr;
        condition.apply(store, keys, pass);
    }
    if (any && query_->state() == PgQuery::State::Edit)
        pass[std::size_t(query_->editingRow())] = 1;  // stays until posted
    return any;
}

std::vector<std::uint8_t> GridViewController::rowsPassingAllConditionsBut(int column) const
{
    std::vector<std::uint8_t> pass;
    if (!query_ || !query_->active())
        return pass;
    if (!filterRows(pass, column))
        pass.assign(std::size_t(impl_->recordCount), 1);
    if (query_->state() == PgQuery::State::Insert)
        pass[std::size_t(query_->editingRow())] = 0;
    return pass;
}

GridSortKey GridViewController::filterKey(int column) const
{
    const int field = this->column(column).fieldIndex;
    const ColumnStore& store = query_->column(field);
    if (store.storage() != StorageClass::Text)
        return GridSortKey(store, nullptr);
    const auto form = impl_->caseInsensitive ? GridTextKeys::Form::Folded : GridTextKeys::Form::Stored;
    return GridSortKey(store, &impl_->textKeys(*query_, field, form));
}

// How each group column orders and groups, outermost first.
std::vector<GridSortKey> GridViewController::groupKeys() const
{
    std::vector<GridSortKey> keys;
    for (int g : impl_->activeGroups)
        keys.push_back(sortKey(g));
    return keys;
}

// The group rows of the shown rows, and the display list: each group row followed,
// when it is expanded, by its subgroups or, innermost, by its rows.
void GridViewController::groupRows()
{
    Impl& d = *impl_;
    const std::vector<GridSortKey> keys = groupKeys();
    std::vector<const GridSortKey*> keyPointers;
    for (const GridSortKey& k : keys)
        keyPointers.push_back(&k);
    d.groups = buildGroups(d.rows, keyPointers);
    d.display.reserve(d.groups.size() + d.rows.size());
    const int innermost = int(d.activeGroups.size()) - 1;
    for (std::size_t g = 0; g < d.groups.size();) {
        GridGroup& group = d.groups[g];
        d.display.push_back(-int(g) - 1);
        group.expanded = d.defaultExpanded;
        if (!d.toggled.empty()) {
            std::string path;
            for (int level = 0; level <= group.level; ++level)
                keys[std::size_t(level)].appendIdentity(path, d.rows[std::size_t(group.begin)]);
            group.expanded = group.expanded != (d.toggled.count(path) > 0);
        }
        ++g;
        if (!group.expanded) {
            while (g < d.groups.size() && d.groups[g].level > group.level)
                ++g;  // its subgroups stay hidden
        } else if (group.level == innermost) {
            d.display.insert(d.display.end(), d.rows.begin() + group.begin, d.rows.begin() + group.end);
        }
    }
}

// A new row stands where the row it was inserted before is shown, whatever the order.
// With groups it goes into the display rows only, once the groups are built: it belongs
// to no group, whose bounds and count stay as they were, until it is posted.
void GridViewController::placeInsertedRow(int inserting)
{
    Impl& d = *impl_;
    if (d.activeGroups.empty()) {
        d.rows.insert(std::find(d.rows.begin(), d.rows.end(), inserting + 1), inserting);
        return;
    }
    const int before = shownRowOf(inserting + 1);
    const int at = before < 0 ? int(d.display.size()) : before;
    int number = int(d.rows.size());
    if (at < int(d.display.size())) {
        const int entry = d.display[std::size_t(at)];
        number = entry >= 0 ? int(std::find(d.rows.begin(), d.rows.end(), entry) - d.rows.begin())
                            : d.groups[std::size_t(-entry - 1)].begin;
    }
    d.display.insert(d.display.begin() + at, inserting);
    d.inserting = inserting;
    d.insertedAt = number;
    d.inverseValid = false;
}

void GridViewController::rebuild()
{
    emit rowsAboutToChange();
    Impl& d = *impl_;
    d.inverseValid = false;
    d.rows.clear();
    d.groups.clear();
    d.display.clear();
    d.activeGroups.clear();
    d.inserting = -1;
    const bool active = query_ && query_->active();
    d.recordCount = active ? query_->recordCount() : 0;
    if (active)
        d.keys.resize(std::size_t(query_->fieldCount()));
    for (int g : d.groupColumns) {
        if (g >= 0 && g < columnCount() && column(g).fieldIndex >= 0)
            d.activeGroups.push_back(g);
    }
    const bool sorting = d.sortColumn >= 0 && d.sortColumn < columnCount() && column(d.sortColumn).fieldIndex >= 0;
    std::vector<std::uint8_t> pass;
    const bool filtering = active && filterRows(pass);

    d.identity = !active || (!filtering && !sorting && d.activeGroups.empty());
    if (d.identity) {
        d.activeGroups.clear();
        emit rowsChanged();
        return;
    }
    sortAllRows(sorting);
    const int inserting = query_->state() == PgQuery::State::Insert ? query_->editingRow() : -1;
    d.rows.reserve(filtering ? std::size_t(std::count(pass.begin(), pass.end(), 1)) : d.sorted.size());
    for (const int r : d.sorted) {
        if (r != inserting && (!filtering || pass[std::size_t(r)]))
            d.rows.push_back(r);
    }
    if (!d.activeGroups.empty())
        groupRows();
    if (inserting >= 0)
        placeInsertedRow(inserting);
    emit rowsChanged();
}

// ---- reading -------------------------------------------------------------------------

int GridViewController::rowCount() const
{
    const Impl& d = *impl_;
    if (d.identity)
        return d.recordCount;
    return int(d.activeGroups.empty() ? d.rows.size() : d.display.size());
}

GridViewController::Row GridViewController::row(int displayRow) const
{
    const Impl& d = *impl_;
    Row r;
    if (d.identity) {
        r.dataRow = displayRow;
        return r;
    }
    if (d.activeGroups.empty()) {
        r.dataRow = d.rows[std::size_t(displayRow)];
        return r;
    }
    const int entry = d.display[std::size_t(displayRow)];
    if (entry >= 0) {
        r.dataRow = entry;
        r.level = int(d.activeGroups.size());
        return r;
    }
    const GridGroup& group = groupOf(displayRow);
    r.isGroup = true;
    r.level = group.level;
    r.groupColumn = d.activeGroups[std::size_t(group.level)];
    r.count = group.end - group.begin;
    r.expanded = group.expanded;
    return r;
}

int GridViewController::displayRowOf(int dataRow) const
{
    const Impl& d = *impl_;
    if (dataRow < 0 || dataRow >= d.recordCount)
        return -1;
    if (d.identity)
        return dataRow;
    if (!d.inverseValid) {
        d.displayOf.assign(std::size_t(d.recordCount), -1);
        d.numberOf.assign(std::size_t(d.recordCount), -1);
        // A new row placed apart from the groups counts where it stands.
        const int numberedAfter = d.inserting >= 0 ? d.insertedAt : int(d.rows.size());
        for (int i = 0; i < int(d.rows.size()); ++i)
            d.numberOf[std::size_t(d.rows[std::size_t(i)])] = i < numberedAfter ? i : i + 1;
        if (d.inserting >= 0)
            d.numberOf[std::size_t(d.inserting)] = d.insertedAt;
        if (d.activeGroups.empty()) {
            for (int i = 0; i < int(d.rows.size()); ++i)
                d.displayOf[std::size_t(d.rows[std::size_t(i)])] = i;
        } else {
            for (int i = 0; i < int(d.display.size()); ++i) {
                if (d.display[std::size_t(i)] >= 0)
                    d.displayOf[std::size_t(d.display[std::size_t(i)])] = i;
            }
        }
        d.inverseValid = true;
    }
    return d.displayOf[std::size_t(dataRow)];
}

int GridViewController::shownRowOf(int dataRow) const
{
    const Impl& d = *impl_;
    const int shown = displayRowOf(dataRow);
    if (shown >= 0 || d.activeGroups.empty())
        return shown;
    const auto at = std::find(d.rows.begin(), d.rows.end(), dataRow);
    if (at == d.rows.end())
        return -1;
    const int index = int(at - d.rows.begin());
    // Groups come outermost first: the first collapsed one around it is the one shown.
    for (std::size_t g = 0; g < d.groups.size(); ++g) {
        const GridGroup& group = d.groups[g];
        if (group.begin <= index && index < group.end && !group.expanded)
            return int(std::find(d.display.begin(), d.display.end(), -int(g) - 1) - d.display.begin());
    }
    return -1;
}

GridViewController::GroupPath GridViewController::groupPath(int displayRow) const
{
    GroupPath path;
    if (displayRow < 0 || displayRow >= rowCount() || !row(displayRow).isGroup)
        return path;
    const GridGroup& group = groupOf(displayRow);
    const int first = impl_->rows[std::size_t(group.begin)];
    const std::vector<GridSortKey> keys = groupKeys();
    for (int level = 0; level <= group.level; ++level) {
        keys[std::size_t(level)].appendIdentity(path.values, first);
        path.fields.push_back(column(impl_->activeGroups[std::size_t(level)]).fieldIndex);
    }
    return path;
}

int GridViewController::displayRowOfGroup(const GroupPath& path) const
{
    const Impl& d = *impl_;
    if (!path.valid() || d.identity || path.level() >= int(d.activeGroups.size()))
        return -1;
    for (int level = 0; level <= path.level(); ++level) {
        if (column(d.activeGroups[std::size_t(level)]).fieldIndex != path.fields[std::size_t(level)])
            return -1;
    }
    const std::vector<GridSortKey> keys = groupKeys();
    // Down the levels: a group whose values differ is passed over with its subgroups.
    std::vector<std::size_t> offset(std::size_t(path.level()) + 1, 0);
    for (std::size_t g = 0; g < d.groups.size();) {
        const std::size_t index = g++;
        const GridGroup& group = d.groups[index];
        std::string values;
        keys[std::size_t(group.level)].appendIdentity(values, d.rows[std::size_t(group.begin)]);
        const std::size_t from = offset[std::size_t(group.level)];
        if (path.values.compare(from, values.size(), values) != 0) {
            while (g < d.groups.size() && d.groups[g].level > group.level)
                ++g;
        } else if (group.level == path.level()) {
            const auto shown = std::find(d.display.begin(), d.display.end(), -int(index) - 1);
            return shown == d.display.end() ? -1 : int(shown - d.display.begin());
        } else {
            offset[std::size_t(group.level) + 1] = from + values.size();
        }
    }
    return -1;
}

int GridViewController::dataRowCount() const
{
    if (impl_->identity)
        return impl_->recordCount;
    return int(impl_->rows.size()) + (impl_->inserting >= 0 ? 1 : 0);
}

int GridViewController::dataRowNumber(int dataRow) const
{
    if (impl_->identity)
        return dataRow >= 0 && dataRow < impl_->recordCount ? dataRow : -1;
    if (displayRowOf(dataRow) < 0 && (dataRow < 0 || dataRow >= impl_->recordCount))
        return -1;
    return impl_->numberOf[std::size_t(dataRow)];
}

const GridGroup& GridViewController::groupOf(int displayRow) const
{
    return impl_->groups[std::size_t(-impl_->display[std::size_t(displayRow)] - 1)];
}

QString GridViewController::groupRowText(int displayRow) const
{
    const Row r = row(displayRow);
    if (!r.isGroup)
        return QString();
    // The stored value, as the group was built from: a row in editing has not moved yet.
    const std::size_t first = std::size_t(impl_->rows[std::size_t(groupOf(displayRow).begin)]);
    const int field = column(r.groupColumn).fieldIndex;
    const ColumnStore& store = query_->column(field);
    QString value = QStringLiteral("(no value)");
    if (!store.isNull(first)) {
        value = gridtext::display(store.value(first, query_->field(field).dataType() == DataType::Date));
        if (value.isEmpty())
            value = QStringLiteral("(empty text)");
    }
    const QString count = r.count == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(r.count);
    return headerText(r.groupColumn) + QStringLiteral(": ") + value + QStringLiteral(" (") + count + QLatin1Char(')');
}

QString GridViewController::displayText(int dataRow, int column) const
{
    return gridtext::display(value(dataRow, column));
}

QVariant GridViewController::value(int dataRow, int column) const
{
    const int f = this->column(column).fieldIndex;
    if (!query_ || !query_->active() || f < 0 || dataRow < 0 || dataRow >= query_->recordCount())
        return QVariant();
    return query_->value(dataRow, f);
}
