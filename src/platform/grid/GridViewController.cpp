/*
 * Builds the grid's flat list of display rows from a PgQuery. rebuild reads the record count,
 * marks passing rows in a byte mask through filterRows, and takes the cached sort-and-group order
 * from sortAllRows. It then drops rows that fail or are being inserted and hands the rest, with
 * their groups, to DisplayRows, which every read method then answers from. Impl keeps the user's
 * filter, sort and group choices beside two caches: per-field text keys made lazily by textKeys,
 * and the sorted index vector. Both caches are dropped when the dataset's values change.
 * rowsAboutToChange is emitted before the caches are touched and rowsChanged after the new rows
 * are stored.
 */
#include "grid/GridViewController.h"

#include "db/PgQuery.h"
#include "db/TypedText.h"
#include "grid/DisplayRows.h"
#include "grid/GridCollator.h"
#include "grid/GridFilterCondition.h"
#include "grid/GridRowOrder.h"
#include "grid/GridTextKeys.h"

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
    // -1 means no sort; rebuild also treats a column out of range or bound to no field as no sort.
    int sortColumn = -1;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    std::vector<int> groupColumns;
    // Refilled by each rebuild from groupColumns, keeping only in-range columns bound to a field;
    // group levels and groupKeys index into this vector, not into groupColumns.
    std::vector<int> activeGroups;     // the group columns bound to a field
    bool defaultExpanded = false;
    // Holds groupIdentity bytes. A group is expanded when defaultExpanded differs from its being
    // listed here: with the default collapsed, a listed group shows open.
    std::set<std::string> toggled;     // groups whose state differs from the default

    // Extracted once, dropped when the rows change.
    std::vector<FieldKeys> keys;       // per field
    // Dataset row indexes, meaningful only while sortedValid holds; filtering reads it without
    // sorting again.
    std::vector<int> sorted;           // every data row in sort and group order
    bool sortedValid = false;

    // The rows, and what is shown of them.
    int recordCount = 0;
    DisplayRows shown;

    // Builds a field's text copy in one form on first use and keeps it until rebuild clears keys.
    // Relies on rebuild having sized keys to the dataset's field count.
    const GridTextKeys& textKeys(const PgQuery& query, int field, GridTextKeys::Form form)
    {
        std::unique_ptr<GridTextKeys>& slot = keys[std::size_t(field)][std::size_t(form)];
        if (!slot)
            slot = std::make_unique<GridTextKeys>(query.column(field), form);
        return *slot;
    }
};

GridViewController::GridViewController(QObject* parent) : QObject(parent), impl_(std::make_unique<Impl>()) {}

GridViewController::~GridViewController() = default;

void GridViewController::setDataSet(PgQuery* query)
{
    // Detaches the previous dataset so its signals no longer rebuild this view.
    if (query_)
        disconnect(query_, nullptr, this, nullptr);
    query_ = query;
    // Field indexes are resolved against the new dataset before the rebuild below reads them.
    resolveFields();
    if (query_) {
        // Rows that come or go all reset the model through dataChanged; a changed row goes through
        // rowValuesChanged, which may avoid a rebuild.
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
        // With no dataset, or a name the dataset lacks, the index is -1. Filter, sort and groups
        // then skip that column.
        const Field* f = query_ ? query_->findField(c.fieldName) : nullptr;
        c.fieldIndex = f ? f->index() : -1;
    }
}

void GridViewController::addColumn(const Column& column)
{
    emit columnsAboutToChange();
    columns_.push_back(column);
    // filterTexts grows in step with columns_, so both vectors stay the same length and share
    // column indexes.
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
    // A column with no dataset or no bound field reads as Text.
    if (!query_ || f < 0)
        return StorageClass::Text;
    return storageClassOf(query_->field(f).dataType());
}

void GridViewController::moveColumn(int from, int to)
{
    const int n = columnCount();
    // Out-of-range or equal indexes change nothing and emit no signal.
    if (from == to || from < 0 || to < 0 || from >= n || to >= n)
        return;
    emit columnsAboutToChange();
    // Moves the item at from to to and shifts those between by one. Example: from 1 to 3 turns
    // items 0,1,2,3,4 into 0,2,3,1,4.
    const auto rotate = [&](auto& items) {
        if (from < to)
            std::rotate(items.begin() + from, items.begin() + from + 1, items.begin() + to + 1);
        else
            std::rotate(items.begin() + to, items.begin() + from, items.begin() + from + 1);
    };
    rotate(columns_);
    rotate(impl_->filterTexts);
    // Remaps a stored column index the same way the rotate moves items: for from 1 to 3, index 1
    // becomes 3, 2 becomes 1, 3 becomes 2, and 0 and 4 stay.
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
    // The rows are not rebuilt: sort and groups follow their columns, so the same rows stay in the
    // same order.
    if (impl_->sortColumn >= 0)
        impl_->sortColumn = moved(impl_->sortColumn);
    emit columnsChanged();
}

void GridViewController::setColumnWidth(int index, int width)
{
    // Stores the width only; no signal is emitted and the rows are not rebuilt.
    columns_[std::size_t(index)].width = width;
}

// ---- filter --------------------------------------------------------------------------

void GridViewController::setFilterText(int column, const QString& text)
{
    // Unchanged text skips the rebuild. A changed filter resets the model, since rows may come or
    // go.
    if (impl_->filterTexts[std::size_t(column)] == text)
        return;
    impl_->filterTexts[std::size_t(column)] = text;
    rebuild(RowChange::Reset);
}

QString GridViewController::filterText(int column) const
{
    return impl_->filterTexts[std::size_t(column)];
}

void GridViewController::setFilterTexts(const QStringList& texts)
{
    for (int c = 0; c < columnCount(); ++c)
        impl_->filterTexts[std::size_t(c)] = c < texts.size() ? texts[c] : QString();
    rebuild(RowChange::Reset);
}

void GridViewController::clearFilter()
{
    // An empty list clears every column with a single rebuild.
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
    // Joins each active condition's description in column order. Example: two active columns read
    // "A and B".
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
    rebuild(RowChange::Reset);
}

// ---- sort and groups -----------------------------------------------------------------

void GridViewController::setSort(int column, Qt::SortOrder order)
{
    impl_->sortColumn = column;
    impl_->sortOrder = order;
    // The same rows in a new order, so the rebuild is a rearrangement and the cached order is
    // redone.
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
    // A new grouping starts collapsed and forgets the toggles, since their identities belong to
    // the old groups.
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
    // Only groups that differ from the default are recorded. Example: with the default collapsed,
    // expanding adds the path and collapsing again removes it.
    if (expanded == impl_->defaultExpanded)
        impl_->toggled.erase(path);
    else
        impl_->toggled.insert(path);
    rebuild();
}

void GridViewController::expandAll()
{
    // Every group opens, because the default flips and no group is toggled away from it.
    impl_->defaultExpanded = true;
    impl_->toggled.clear();
    rebuild();
}

// ---- rebuilding ----------------------------------------------------------------------

// Rows came or went: every data row may have another number.
void GridViewController::dataChanged()
{
    // valuesChanged drops the text keys and the cached order, both of which were extracted from
    // the old rows.
    rebuild(RowChange::Reset, true);
}

// A row posted: the same rows, in another order or other groups maybe.
void GridViewController::rowValuesChanged(int dataRow)
{
    // While a row is being edited only its cells are repainted, so it keeps its place. Any other
    // change means a posted row, which may move or change group.
    if (query_->editing() && dataRow == query_->editingRow())
        emit dataRowChanged(dataRow);
    else
        rebuild(RowChange::Rearranged, true);
}

// Text orders as the user's language does; under the C locale by its case-folded bytes.
GridSortKey GridViewController::sortKey(int column) const
{
    const int field = this->column(column).fieldIndex;
    const ColumnStore& store = query_->column(field);
    // A non-text column passes no text keys.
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
    // Starts from the identity order 0..n-1, the dataset's own order, which each stable sort below
    // refines.
    d.sorted.resize(std::size_t(d.recordCount));
    std::iota(d.sorted.begin(), d.sorted.end(), 0);
    if (sorting)
        sortKey(d.sortColumn).stableSort(d.sorted, d.sortOrder == Qt::AscendingOrder);
    // Outermost group last: each stable sort keeps the order of the ones before it.
    for (auto g = d.activeGroups.rbegin(); g != d.activeGroups.rend(); ++g) {
        // A group column that is also the sort column follows the sort order; every other group
        // ascends. Example: sorting column 2 descending while grouping by it gives descending
        // groups.
        const bool ascending = *g != d.sortColumn || d.sortOrder == Qt::AscendingOrder;
        sortKey(*g).stableSort(d.sorted, ascending);
    }
    d.sortedValid = true;
}

// Marks the data rows that meet every condition but `leftOut`'s (-1: every condition);
// false when no such condition is set.
bool GridViewController::filterRows(std::vector<std::uint8_t>& pass, int leftOut) const
{
    Impl& d = *impl_;
    bool any = false;
    for (int c = 0; c < columnCount(); ++c) {
        const int field = column(c).fieldIndex;
        if (field < 0 || c == leftOut)
            continue;
        const GridFilterCondition condition = GridFilterCondition::parse(filterText(c), columnStorage(c), d.caseInsensitive);
        if (!condition.active())
            continue;
        if (!any)
            pass.assign(std::size_t(d.recordCount), 1);
        any = true;
        const ColumnStore& store = query_->column(field);
        // Text is compared on its case-folded copy when case is ignored and on its stored copy
        // otherwise; other kinds pass no keys.
        const GridTextKeys* keys = store.storage() == StorageClass::Text ? &d.textKeys(*query_, field, d.caseInsensitive ? GridTextKeys::Form::Folded : GridTextKeys::Form::Stored) : nullptr;
        condition.apply(store, keys, pass);
    }
    // Only done when some condition ran, since the mask is empty otherwise.
    if (any && query_->state() == PgQuery::State::Edit)
        pass[std::size_t(query_->editingRow())] = 1;  // stays until posted
    return any;
}

std::vector<std::uint8_t> GridViewController::rowsPassingAllConditionsBut(int column) const
{
    std::vector<std::uint8_t> pass;
    if (!query_ || !query_->active())
        return pass;
    // With no other active condition filterRows leaves the mask empty, so every row is marked.
    if (!filterRows(pass, column))
        pass.assign(std::size_t(impl_->recordCount), 1);
    // A row being inserted is left out here even when filterRows kept it.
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
    // The same copy filterRows compares, so the header list tells values apart exactly as the
    // filter does.
    const auto form = impl_->caseInsensitive ? GridTextKeys::Form::Folded : GridTextKeys::Form::Stored;
    return GridSortKey(store, &impl_->textKeys(*query_, field, form));
}

// How each group column orders and groups, outermost first.
std::vector<GridSortKey> GridViewController::groupKeys() const
{
    std::vector<GridSortKey> keys;
    // One key per active group, outermost first, so a group's level indexes this vector.
    for (int g : impl_->activeGroups)
        keys.push_back(sortKey(g));
    return keys;
}

namespace {
// The bytes that identify the group of `dataRow` at `level` and the levels around it,
// outermost first: what a group is known by while its place changes.
std::string groupIdentity(const std::vector<GridSortKey>& keys, int dataRow, int level)
{
    std::string identity;
    // Appends level 0 through level. Example: level 1 gives the outer value's bytes followed by
    // the inner one's.
    for (int l = 0; l <= level; ++l)
        keys[std::size_t(l)].appendIdentity(identity, dataRow);
    return identity;
}
}  // namespace

// The groups of the rows that pass, each expanded or not as the user left it.
std::vector<GridGroup> GridViewController::groupRows(const std::vector<int>& rows) const
{
    const Impl& d = *impl_;
    const std::vector<GridSortKey> keys = groupKeys();
    // The pointers refer to keys, which lives until this function returns and so outlasts
    // buildGroups.
    std::vector<const GridSortKey*> keyPointers;
    for (const GridSortKey& k : keys)
        keyPointers.push_back(&k);
    std::vector<GridGroup> groups = buildGroups(rows, keyPointers);
    for (GridGroup& group : groups) {
        group.expanded = d.defaultExpanded;
        if (!d.toggled.empty())
            group.expanded = group.expanded != (d.toggled.count(groupIdentity(keys, rows[std::size_t(group.begin)], group.level)) > 0);
    }
    return groups;
}

// The rows as they were are read until rowsAboutToChange has been answered; the keys
// extracted from changed values go only then.
void GridViewController::rebuild(RowChange change, bool valuesChanged)
{
    emit rowsAboutToChange(change);
    Impl& d = *impl_;
    if (valuesChanged) {
        // Dropped only after rowsAboutToChange has been answered, as the comment above requires.
        d.keys.clear();
        d.sortedValid = false;
    }
    d.activeGroups.clear();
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

    // With no filter, sort or group the rows are shown in dataset order, without sortAllRows or an
    // index vector.
    if (!active || (!filtering && !sorting && d.activeGroups.empty())) {
        // Already empty unless the dataset is inactive; cleared so that data rows report level 0.
        d.activeGroups.clear();
        d.shown = DisplayRows(d.recordCount);
        emit rowsChanged(change);
        return;
    }
    sortAllRows(sorting);
    // A new row stands where the row it was inserted before is shown, whatever the order;
    // with groups it belongs to none, whose bounds and count stay as they were, until it
    // is posted.
    const int inserting = query_->state() == PgQuery::State::Insert ? query_->editingRow() : -1;
    std::vector<int> rows;
    // Sized to the passing rows when filtering, otherwise to every sorted row.
    rows.reserve(filtering ? std::size_t(std::count(pass.begin(), pass.end(), 1)) : d.sorted.size());
    for (const int r : d.sorted) {
        if (r != inserting && (!filtering || pass[std::size_t(r)]))
            rows.push_back(r);
    }
    std::vector<GridGroup> groups = d.activeGroups.empty() ? std::vector<GridGroup>() : groupRows(rows);
    d.shown = DisplayRows(d.recordCount, std::move(rows), std::move(groups));
    if (inserting >= 0)
        d.shown.insertApart(inserting, inserting + 1);
    emit rowsChanged(change);
}

// ---- reading -------------------------------------------------------------------------

int GridViewController::rowCount() const
{
    return impl_->shown.count();
}

GridViewController::Row GridViewController::row(int displayRow) const
{
    const Impl& d = *impl_;
    Row r;
    const GridGroup* group = d.shown.groupAt(displayRow);
    if (!group) {
        r.dataRow = d.shown.dataRowAt(displayRow);
        // One level deeper than the innermost group. Example: with two group columns, data rows
        // report level 2.
        r.level = int(d.activeGroups.size());
        return r;
    }
    r.isGroup = true;
    r.level = group->level;
    r.groupColumn = d.activeGroups[std::size_t(group->level)];
    // The data rows inside the group, taken from its bounds in the passing rows.
    r.count = group->end - group->begin;
    r.expanded = group->expanded;
    return r;
}

int GridViewController::displayRowOf(int dataRow) const
{
    return impl_->shown.positionOf(dataRow);
}

int GridViewController::shownRowOf(int dataRow) const
{
    return impl_->shown.shownPositionOf(dataRow);
}

GridViewController::GroupPath GridViewController::groupPath(int displayRow) const
{
    GroupPath path;
    const GridGroup* group = displayRow >= 0 && displayRow < rowCount() ? impl_->shown.groupAt(displayRow) : nullptr;
    if (!group)
        return path;
    // The identity comes from the group's first row, and the field indexes are kept beside it, so
    // displayRowOfGroup can reject a path whose group columns have changed.
    path.values = groupIdentity(groupKeys(), impl_->shown.firstRowOf(*group), group->level);
    for (int level = 0; level <= group->level; ++level)
        path.fields.push_back(column(impl_->activeGroups[std::size_t(level)]).fieldIndex);
    return path;
}

int GridViewController::displayRowOfGroup(const GroupPath& path) const
{
    const Impl& d = *impl_;
    // A path deeper than the current grouping, or bound to other fields at any level, cannot
    // match.
    if (!path.valid() || path.level() >= int(d.activeGroups.size()))
        return -1;
    for (int level = 0; level <= path.level(); ++level) {
        if (column(d.activeGroups[std::size_t(level)]).fieldIndex != path.fields[std::size_t(level)])
            return -1;
    }
    const std::vector<GridSortKey> keys = groupKeys();
    const std::vector<GridGroup>& groups = d.shown.groups();
    // Down the levels: a group whose values differ is passed over with its subgroups.
    for (std::size_t g = 0; g < groups.size();) {
        const GridGroup& group = groups[g++];
        const std::string identity = groupIdentity(keys, d.shown.firstRowOf(group), group.level);
        if (path.values.compare(0, identity.size(), identity) != 0) {
            while (g < groups.size() && groups[g].level > group.level)
                ++g;
        } else if (group.level == path.level()) {
            return d.shown.positionOfGroup(group);
        }
    }
    return -1;
}

int GridViewController::dataRowCount() const
{
    return impl_->shown.dataRowCount();
}

int GridViewController::dataRowNumber(int dataRow) const
{
    return impl_->shown.numberOf(dataRow);
}

QString GridViewController::groupRowText(int displayRow) const
{
    const Row r = row(displayRow);
    if (!r.isGroup)
        return QString();
    // The stored value, as the group was built from: a row in editing has not moved yet.
    const std::size_t first = std::size_t(impl_->shown.firstRowOf(*impl_->shown.groupAt(displayRow)));
    const int field = column(r.groupColumn).fieldIndex;
    const ColumnStore& store = query_->column(field);
    // Null and empty text read apart. Example: a City group of three Paris rows reads "City: Paris
    // (3 rows)".
    QString value = QStringLiteral("(no value)");
    if (!store.isNull(first)) {
        value = typedtext::shown(store.value(first));
        if (value.isEmpty())
            value = QStringLiteral("(empty text)");
    }
    const QString count = r.count == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(r.count);
    return headerText(r.groupColumn) + QStringLiteral(": ") + value + QStringLiteral(" (") + count + QLatin1Char(')');
}

QString GridViewController::displayText(int dataRow, int column) const
{
    return typedtext::shown(value(dataRow, column));
}

QVariant GridViewController::value(int dataRow, int column) const
{
    const int f = this->column(column).fieldIndex;
    // With no active dataset, an unbound column or a row out of range, an invalid QVariant is
    // returned, which reads as null.
    if (!query_ || !query_->active() || f < 0 || dataRow < 0 || dataRow >= query_->recordCount())
        return QVariant();
    return query_->value(dataRow, f);
}
