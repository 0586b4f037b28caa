#include "grid/GridRowOrder.h"

#include "db/ColumnStore.h"
#include "grid/GridTextKeys.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <utility>

namespace {
constexpr std::uint64_t kSignBit = std::uint64_t(1) << 63;

using Keyed = std::pair<std::uint64_t, int>;

// Stable LSD radix sort by key, 11 bits a pass; a pass in which every key has the same
// digit is skipped (dates, small integers). Linear in the rows, unlike a comparison sort.
void radixSort(std::vector<Keyed>& items)
{
    constexpr int kBits = 11;
    constexpr int kPasses = (64 + kBits - 1) / kBits;
    constexpr std::size_t kBuckets = std::size_t(1) << kBits;
    const std::size_t n = items.size();
    if (n < 512) {
        std::stable_sort(items.begin(), items.end(), [](const Keyed& a, const Keyed& b) { return a.first < b.first; });
        return;
    }
    std::vector<std::array<std::size_t, kBuckets>> counts(kPasses);
    for (auto& c : counts)
        c.fill(0);
    for (const Keyed& item : items) {
        for (int pass = 0; pass < kPasses; ++pass)
            ++counts[std::size_t(pass)][(item.first >> (pass * kBits)) & (kBuckets - 1)];
    }
    std::vector<Keyed> buffer(n);
    Keyed* from = items.data();
    Keyed* to = buffer.data();
    for (int pass = 0; pass < kPasses; ++pass) {
        auto& count = counts[std::size_t(pass)];
        if (std::find(count.begin(), count.end(), n) != count.end())
            continue;
        std::size_t offset = 0;
        for (std::size_t& c : count)
            offset += std::exchange(c, offset);
        for (const Keyed* item = from; item != from + n; ++item)
            to[count[(item->first >> (pass * kBits)) & (kBuckets - 1)]++] = *item;
        std::swap(from, to);
    }
    if (from != items.data())
        items.swap(buffer);
}
}  // namespace

std::uint64_t GridSortKey::numberKey(int row, std::size_t textOffset) const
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
        return folded_->prefix(r, textOffset);
    }
    return 0;
}

namespace {
// How many leading bytes every text shares ("article " of "article 12", "article 7").
std::size_t sharedPrefixLength(const GridTextKeys& keys, const std::vector<Keyed>& keyed)
{
    if (keyed.empty())
        return 0;
    std::string_view common = keys.value(std::size_t(keyed.front().second));
    for (const Keyed& k : keyed) {
        const std::string_view v = keys.value(std::size_t(k.second));
        std::size_t i = 0;
        while (i < common.size() && i < v.size() && common[i] == v[i])
            ++i;
        common = common.substr(0, i);
    }
    return common.size();
}

// Texts whose keys are equal but that go on beyond them: the rest decides.
void orderEqualKeys(const GridTextKeys& keys, std::vector<Keyed>& keyed, std::size_t keyEnd, bool ascending)
{
    const auto longer = [&](const Keyed& k) { return keys.value(std::size_t(k.second)).size() > keyEnd; };
    for (auto run = keyed.begin(); run != keyed.end();) {
        const auto end = std::find_if(run, keyed.end(), [&](const Keyed& k) { return k.first != run->first; });
        if (end - run > 1 && std::any_of(run, end, longer)) {
            std::stable_sort(run, end, [&](const Keyed& a, const Keyed& b) {
                const std::string_view x = keys.value(std::size_t(a.second));
                const std::string_view y = keys.value(std::size_t(b.second));
                return ascending ? x < y : y < x;
            });
        }
        run = end;
    }
}
}  // namespace

void GridSortKey::stableSort(std::vector<int>& rows, bool ascending) const
{
    // Descending: the complement orders the other way and keeps equal values in order.
    const std::uint64_t flip = ascending ? 0 : ~std::uint64_t(0);
    const bool text = column_.storage() == StorageClass::Text;
    std::vector<int> nulls;
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (const int r : rows) {
        if (column_.isNull(std::size_t(r)))
            nulls.push_back(r);
        else
            keyed.emplace_back(text ? 0 : numberKey(r) ^ flip, r);
    }
    // Texts are keyed by the eight bytes after the prefix they all share.
    const std::size_t shared = text ? sharedPrefixLength(*folded_, keyed) : 0;
    if (text) {
        for (Keyed& k : keyed)
            k.first = numberKey(k.second, shared) ^ flip;
    }
    radixSort(keyed);
    if (text)
        orderEqualKeys(*folded_, keyed, shared + 8, ascending);

    auto out = rows.begin();
    if (ascending)
        out = std::copy(nulls.begin(), nulls.end(), out);
    for (const Keyed& k : keyed)
        *out++ = k.second;
    if (!ascending)
        std::copy(nulls.begin(), nulls.end(), out);
}

bool GridSortKey::equal(int a, int b) const
{
    const std::size_t x = std::size_t(a);
    const std::size_t y = std::size_t(b);
    const bool nullA = column_.isNull(x);
    if (nullA || column_.isNull(y))
        return nullA == column_.isNull(y);
    switch (column_.storage()) {
    case StorageClass::Text: return folded_->value(x) == folded_->value(y);
    case StorageClass::Float: return column_.real(x) == column_.real(y) || (std::isnan(column_.real(x)) && std::isnan(column_.real(y)));
    case StorageClass::Boolean: return column_.boolean(x) == column_.boolean(y);
    default: return column_.integer(x) == column_.integer(y);
    }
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
    if (columns.empty())
        return groups;
    // At most one group per row and level; memory not written to costs nothing.
    groups.reserve(rows.size() * columns.size());
    addGroups(groups, rows, columns, keys, 0, 0, int(rows.size()));
    return groups;
}
