/*
 * Maps display positions to data rows and group rows, and back. Without an order the map is the
 * identity and nothing is stored. With groups, the constructor flattens them into shown_, where a
 * negative entry names a group. insertApart may add one row that belongs to no group. The inverse
 * tables are built lazily on the first positionOf or numberOf, and each insertion marks them
 * stale.
 */
#include "grid/DisplayRows.h"

#include <algorithm>

DisplayRows::DisplayRows(int recordCount) : recordCount_(recordCount) {}

DisplayRows::DisplayRows(int recordCount, std::vector<int> rows, std::vector<GridGroup> groups)
    : recordCount_(recordCount), ordered_(true), rows_(std::move(rows)), groups_(std::move(groups))
{
    if (groups_.empty())
        return;
    // The deepest level present: only groups at this level list their rows, while outer expanded
    // groups are followed just by their subgroups.
    int innermost = 0;
    for (const GridGroup& group : groups_)
        innermost = std::max(innermost, int(group.level));
    shown_.reserve(groups_.size() + rows_.size());
    for (std::size_t g = 0; g < groups_.size();) {
        const GridGroup& group = groups_[g];
        // Group g is stored as -(g+1), so group 0 becomes -1; this never collides with a data row,
        // which is 0 or more.
        shown_.push_back(-int(g) - 1);
        ++g;
        if (!group.expanded) {
            // Subgroups follow their parent with a greater level, so skipping while the level is
            // greater passes over the whole collapsed subtree.
            while (g < groups_.size() && groups_[g].level > group.level)
                ++g;  // its subgroups stay hidden
        } else if (group.level == innermost) {
            shown_.insert(shown_.end(), rows_.begin() + group.begin, rows_.begin() + group.end);
        }
    }
}

// Without groups the row simply takes its place among the others, and its number with it.
void DisplayRows::insertApart(int dataRow, int before)
{
    // Without shown_, the row goes into rows_ before `before`, or at the end when `before` is
    // absent, since find then returns end.
    if (shown_.empty()) {
        rows_.insert(std::find(rows_.begin(), rows_.end(), before), dataRow);
        inverseBuilt_ = false;
        return;
    }
    const int shownBefore = shownPositionOf(before);
    // A `before` that is not shown puts the row after every shown entry.
    const int at = shownBefore < 0 ? int(shown_.size()) : shownBefore;
    int number = int(rows_.size());
    if (at < int(shown_.size())) {
        const int entry = shown_[std::size_t(at)];
        // The row apart takes the number of the entry it displaces: a data row's index in rows_,
        // or the first row index of a group.
        number = entry >= 0 ? int(std::find(rows_.begin(), rows_.end(), entry) - rows_.begin()) : groups_[std::size_t(-entry - 1)].begin;
    }
    shown_.insert(shown_.begin() + at, dataRow);
    apart_ = dataRow;
    apartNumber_ = number;
    inverseBuilt_ = false;
}

int DisplayRows::count() const
{
    if (identity())
        return recordCount_;
    return int(shown_.empty() ? rows_.size() : shown_.size());
}

int DisplayRows::dataRowAt(int position) const
{
    if (identity())
        return position;
    if (shown_.empty())
        return rows_[std::size_t(position)];
    // Group entries are all negative; max turns each of them into -1.
    return std::max(shown_[std::size_t(position)], -1);
}

const GridGroup* DisplayRows::groupAt(int position) const
{
    if (shown_.empty() || shown_[std::size_t(position)] >= 0)
        return nullptr;
    return &groups_[std::size_t(-shown_[std::size_t(position)] - 1)];
}

void DisplayRows::buildInverse() const
{
    positions_.assign(std::size_t(recordCount_), -1);
    numbers_.assign(std::size_t(recordCount_), -1);
    // Rows from apartNumber_ on shift up by one to leave that number to the row apart. For
    // example, with apartNumber_ 2, indices 0, 1, 2, 3 get numbers 0, 1, 3, 4.
    const int numberedAfter = apart_ >= 0 ? apartNumber_ : int(rows_.size());
    for (int i = 0; i < int(rows_.size()); ++i)
        numbers_[std::size_t(rows_[std::size_t(i)])] = i < numberedAfter ? i : i + 1;
    if (apart_ >= 0)
        numbers_[std::size_t(apart_)] = apartNumber_;
    for (int position = 0; position < count(); ++position) {
        const int dataRow = dataRowAt(position);
        if (dataRow >= 0)
            positions_[std::size_t(dataRow)] = position;
    }
    inverseBuilt_ = true;
}

// A data row's entry in one of the inverse tables, built when first asked for.
int DisplayRows::inverse(const std::vector<int>& table, int dataRow) const
{
    // Out-of-range rows answer -1 before any table is built or indexed.
    if (dataRow < 0 || dataRow >= recordCount_)
        return -1;
    if (identity())
        return dataRow;
    if (!inverseBuilt_)
        buildInverse();
    return table[std::size_t(dataRow)];
}

int DisplayRows::positionOf(int dataRow) const
{
    return inverse(positions_, dataRow);
}

int DisplayRows::numberOf(int dataRow) const
{
    return inverse(numbers_, dataRow);
}

int DisplayRows::shownPositionOf(int dataRow) const
{
    const int shown = positionOf(dataRow);
    if (shown >= 0 || groups_.empty())
        return shown;
    const auto at = std::find(rows_.begin(), rows_.end(), dataRow);
    if (at == rows_.end())
        return -1;
    const int index = int(at - rows_.begin());
    // Groups come outermost first: the first collapsed one around it is the one shown.
    for (const GridGroup& group : groups_) {
        if (group.begin <= index && index < group.end && !group.expanded)
            return positionOfGroup(group);
    }
    return -1;
}

int DisplayRows::positionOfGroup(const GridGroup& group) const
{
    // The group's index comes from its address, so `group` must refer to an element of groups_
    // itself.
    const int entry = -int(&group - groups_.data()) - 1;
    const auto shown = std::find(shown_.begin(), shown_.end(), entry);
    return shown == shown_.end() ? -1 : int(shown - shown_.begin());
}

int DisplayRows::dataRowCount() const
{
    if (identity())
        return recordCount_;
    // The row apart is not in rows_, so it is counted separately.
    return int(rows_.size()) + (apart_ >= 0 ? 1 : 0);
}
