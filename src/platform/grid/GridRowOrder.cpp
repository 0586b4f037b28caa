#include "grid/GridRowOrder.h"

#include "db/ColumnStore.h"
#include "grid/GridTextKeys.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace {
constexpr std::uint64_t kSignBit = std::uint64_t(1) << 63;

using Keyed = std::pair<std::uint64_t, int>;

template <typename Less>
void sortKeyed(std::vector<Keyed>& keyed, bool ascending, Less less)
{
    if (ascending)
        std::stable_sort(keyed.begin(), keyed.end(), less);
    else
        std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) { return less(b, a); });
}
}  // namespace

std::uint64_t GridSortKey::numberKey(int row) const
{
    const std::size_t r = std::size_t(row);
    switch (column_.storage()) {
    case StorageClass::Float: {
        double d = column_.real(r);
        if (std::isnan(d))
            return 0;  // below every number
        if (d == 0)
            d = 0;     // -0 and +0 are one value
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
        return (bits & kSignBit) ? ~bits : (bits | kSignBit);
    }
    case StorageClass::Boolean:
        return column_.boolean(r) ? 1 : 0;
    case StorageClass::Integer:
    case StorageClass::Date:
    case StorageClass::DateTime:
        return std::uint64_t(column_.integer(r)) ^ kSignBit;
    case StorageClass::Text:
        return folded_->prefix(r);
    }
    return 0;
}

void GridSortKey::stableSort(std::vector<int>& rows, bool ascending) const
{
    const auto nullsAt = std::stable_partition(rows.begin(), rows.end(),
                                               [&](int r) { return column_.isNull(std::size_t(r)) == ascending; });
    const auto first = ascending ? nullsAt : rows.begin();
    const auto last = ascending ? rows.end() : nullsAt;

    std::vector<Keyed> keyed;
    keyed.reserve(std::size_t(last - first));
    for (auto it = first; it != last; ++it)
        keyed.emplace_back(numberKey(*it), *it);

    if (column_.storage() == StorageClass::Text) {
        sortKeyed(keyed, ascending, [&](const Keyed& a, const Keyed& b) {
            if (a.first != b.first)
                return a.first < b.first;
            return folded_->value(std::size_t(a.second)) < folded_->value(std::size_t(b.second));
        });
    } else {
        sortKeyed(keyed, ascending, [](const Keyed& a, const Keyed& b) { return a.first < b.first; });
    }
    auto out = first;
    for (const Keyed& k : keyed)
        *out++ = k.second;
}

bool GridSortKey::equal(int a, int b) const
{
    const bool nullA = column_.isNull(std::size_t(a));
    if (nullA || column_.isNull(std::size_t(b)))
        return nullA == column_.isNull(std::size_t(b));
    if (column_.storage() == StorageClass::Text)
        return folded_->value(std::size_t(a)) == folded_->value(std::size_t(b));
    return numberKey(a) == numberKey(b);
}

void GridSortKey::appendIdentity(std::string& out, int row) const
{
    if (column_.isNull(std::size_t(row))) {
        out.push_back('n');
    } else if (column_.storage() == StorageClass::Text) {
        out.push_back('t');
        out.append(folded_->value(std::size_t(row)));
    } else {
        out.push_back('k');
        const std::uint64_t key = numberKey(row);
        out.append(reinterpret_cast<const char*>(&key), sizeof key);
    }
    out.push_back('\0');
}

namespace {
void addGroups(std::vector<GridGroup>& groups, const std::vector<int>& rows, const std::vector<int>& columns,
               const std::vector<const GridSortKey*>& keys, int level, int begin, int end)
{
    const GridSortKey& key = *keys[std::size_t(level)];
    const bool innermost = level + 1 == int(columns.size());
    int start = begin;
    while (start < end) {
        int stop = start + 1;
        while (stop < end && key.equal(rows[std::size_t(start)], rows[std::size_t(stop)]))
            ++stop;
        const std::size_t at = groups.size();
        groups.push_back(GridGroup{level, columns[std::size_t(level)], start, stop, 0});
        if (!innermost)
            addGroups(groups, rows, columns, keys, level + 1, start, stop);
        groups[at].subtreeEnd = int(groups.size());
        start = stop;
    }
}
}  // namespace

std::vector<GridGroup> buildGroups(const std::vector<int>& rows, const std::vector<int>& columns,
                                   const std::vector<const GridSortKey*>& keys)
{
    std::vector<GridGroup> groups;
    if (!columns.empty())
        addGroups(groups, rows, columns, keys, 0, 0, int(rows.size()));
    return groups;
}
