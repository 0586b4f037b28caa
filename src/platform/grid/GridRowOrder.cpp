/*
 * Sorts and groups row indexes by a column's values. GridSortKey maps each non-null value to a
 * 64-bit unsigned key ordered like the values, and radix-sorts keys and rows together. For text,
 * it then re-sorts runs of equal 8-byte keys by whole text. Nulls are kept apart and placed first
 * when ascending, last when descending. buildGroups cuts rows already sorted by a list of keys
 * into nested runs of equal values, each level inside the one before.
 */
#include "grid/GridRowOrder.h"

#include "db/ColumnStore.h"
#include "grid/GridTextKeys.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <tuple>
#include <utility>

namespace {
constexpr std::uint64_t kSignBit = std::uint64_t(1) << 63;

// Stable LSD radix sort of rows by their keys, 16 bits a pass; a pass in which every key
// has the same digit is skipped (dates, small integers). Linear in the rows.
void radixSort(std::vector<std::uint64_t>& keys, std::vector<int>& rows)
{
    constexpr int kBits = 16;
    constexpr int kPasses = 64 / kBits;
    constexpr std::size_t kBuckets = std::size_t(1) << kBits;
    const std::size_t n = keys.size();
    // Under 4096 rows a comparison sort on pairs is used, sparing the setup of four 65536-entry
    // count tables.
    if (n < 4096) {
        std::vector<std::pair<std::uint64_t, int>> pairs(n);
        for (std::size_t i = 0; i < n; ++i)
            pairs[i] = {keys[i], rows[i]};
        std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < n; ++i)
            std::tie(keys[i], rows[i]) = pairs[i];
        return;
    }
    // One scan of the keys fills the counts for all four passes.
    std::vector<std::uint32_t> counts(kPasses * kBuckets, 0);
    for (const std::uint64_t key : keys) {
        for (int pass = 0; pass < kPasses; ++pass)
            ++counts[std::size_t(pass) * kBuckets + ((key >> (pass * kBits)) & (kBuckets - 1))];
    }
    std::vector<std::uint64_t> keyBuffer(n);
    std::vector<int> rowBuffer(n);
    for (int pass = 0; pass < kPasses; ++pass) {
        std::uint32_t* count = counts.data() + std::size_t(pass) * kBuckets;
        // A pass where one bucket holds all n keys has the same digit everywhere and is skipped.
        // Small non-negative integers, for example, need only pass 0 after the sign flip.
        if (std::find(count, count + kBuckets, std::uint32_t(n)) != count + kBuckets)
            continue;
        std::uint32_t offset = 0;
        for (std::size_t b = 0; b < kBuckets; ++b)
            offset += std::exchange(count[b], offset);
        for (std::size_t i = 0; i < n; ++i) {
            // Keys enter each bucket in their current order, which keeps the pass stable.
            const std::uint32_t to = count[(keys[i] >> (pass * kBits)) & (kBuckets - 1)]++;
            keyBuffer[to] = keys[i];
            rowBuffer[to] = rows[i];
        }
        // The swaps leave the latest pass's output in keys and rows whatever the number of passes
        // run.
        keys.swap(keyBuffer);
        rows.swap(rowBuffer);
    }
}

// How many leading bytes every text shares ("article " of "article 12", "article 7").
std::size_t sharedPrefixLength(const GridTextKeys& texts, const std::vector<int>& rows)
{
    // An empty row list shares nothing. Otherwise the common part shrinks with each text compared
    // against it.
    if (rows.empty())
        return 0;
    std::string_view common = texts.value(std::size_t(rows.front()));
    for (const int r : rows) {
        const std::string_view v = texts.value(std::size_t(r));
        std::size_t i = 0;
        while (i < common.size() && i < v.size() && common[i] == v[i])
            ++i;
        common = common.substr(0, i);
    }
    return common.size();
}

// Texts whose keys are equal but that go on beyond them: the rest decides.
void orderEqualKeys(const GridTextKeys& texts, const std::vector<std::uint64_t>& keys, std::vector<int>& rows,
                    std::size_t keyEnd, bool ascending)
{
    // Keys cover only the bytes up to keyEnd (shared prefix plus 8). A run of equal keys is
    // re-sorted by whole text only when some text in it goes past that point. The comparison is
    // bytewise, reversed for descending.
    const auto longer = [&](int r) { return texts.value(std::size_t(r)).size() > keyEnd; };
    for (std::size_t run = 0; run < keys.size();) {
        std::size_t end = run + 1;
        while (end < keys.size() && keys[end] == keys[run])
            ++end;
        const auto first = rows.begin() + std::ptrdiff_t(run);
        const auto last = rows.begin() + std::ptrdiff_t(end);
        if (end - run > 1 && std::any_of(first, last, longer)) {
            std::stable_sort(first, last, [&](int a, int b) {
                const std::string_view x = texts.value(std::size_t(a));
                const std::string_view y = texts.value(std::size_t(b));
                return ascending ? x < y : y < x;
            });
        }
        run = end;
    }
}
}  // namespace

std::uint64_t GridSortKey::numberKey(int row, std::size_t textOffset) const
{
    const std::size_t r = std::size_t(row);
    switch (column_.storage()) {
    case StorageClass::Float: {
        double d = column_.real(r);
        // NaN maps to 0. That is below every real number: −infinity maps to 0x000FFFFFFFFFFFFF.
        if (std::isnan(d))
            return 0;  // below every number
        if (d == 0)
            d = 0;     // -0 and +0 are one value
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
        // Positive doubles get the sign bit set and negatives are inverted whole, so unsigned
        // order matches numeric order: 1.0 gives 0xBFF0…, −1.0 gives 0x400F….
        return (bits & kSignBit) ? ~bits : (bits | kSignBit);
    }
    case StorageClass::Boolean:
        return column_.boolean(r) ? 1 : 0;
    case StorageClass::Integer:
    case StorageClass::Date:
    case StorageClass::DateTime:
        // Flipping the sign bit turns two's-complement order into unsigned order: −1 becomes
        // 0x7FFF…FF and 0 becomes 0x8000…00.
        return std::uint64_t(column_.integer(r)) ^ kSignBit;
    case StorageClass::Text:
        return texts_->prefix(r, textOffset);
    }
    return 0;
}

void GridSortKey::stableSort(std::vector<int>& rows, bool ascending) const
{
    std::vector<int> nulls;
    std::vector<int> values;
    for (const int r : rows) {
        if (column_.isNull(std::size_t(r)))
            nulls.push_back(r);
    }
    if (nulls.empty()) {
        // Without nulls, values takes the rows outright and rows stays empty until swapped back.
        values.swap(rows);
    } else {
        values.reserve(rows.size() - nulls.size());
        for (const int r : rows) {
            if (!column_.isNull(std::size_t(r)))
                values.push_back(r);
        }
    }

    // Texts are keyed by the eight bytes after the prefix they all share.
    const bool text = column_.storage() == StorageClass::Text;
    const std::size_t shared = text ? sharedPrefixLength(*texts_, values) : 0;
    // Descending: the complement orders the other way and keeps equal values in order.
    const std::uint64_t flip = ascending ? 0 : ~std::uint64_t(0);
    std::vector<std::uint64_t> keys(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        keys[i] = numberKey(values[i], shared) ^ flip;
    radixSort(keys, values);
    if (text)
        orderEqualKeys(*texts_, keys, values, shared + 8, ascending);

    if (nulls.empty()) {
        rows.swap(values);
        return;
    }
    // With nulls, rows is rewritten in place; it holds exactly nulls plus values.
    auto out = rows.begin();
    if (ascending)
        out = std::copy(nulls.begin(), nulls.end(), out);
    out = std::copy(values.begin(), values.end(), out);
    if (!ascending)
        std::copy(nulls.begin(), nulls.end(), out);
}

bool GridSortKey::equal(int a, int b) const
{
    const std::size_t x = std::size_t(a);
    const std::size_t y = std::size_t(b);
    const bool nullA = column_.isNull(x);
    // A null equals only another null.
    if (nullA || column_.isNull(y))
        return nullA == column_.isNull(y);
    switch (column_.storage()) {
    case StorageClass::Text: return texts_->value(x) == texts_->value(y);
    // Two NaNs count as equal, so they fall into one group.
    case StorageClass::Float: return column_.real(x) == column_.real(y) || (std::isnan(column_.real(x)) && std::isnan(column_.real(y)));
    case StorageClass::Boolean: return column_.boolean(x) == column_.boolean(y);
    default: return column_.integer(x) == column_.integer(y);
    }
}

// Each identity is tagged 'n' for null, 't' for text, or 'k' for an 8-byte numeric key in memory
// order, and ends with a zero byte.
void GridSortKey::appendIdentity(std::string& out, int row) const
{
    if (column_.isNull(std::size_t(row))) {
        out.push_back('n');
    } else if (column_.storage() == StorageClass::Text) {
        out.push_back('t');
        out.append(texts_->value(std::size_t(row)));
    } else {
        out.push_back('k');
        const std::uint64_t key = numberKey(row);
        out.append(reinterpret_cast<const char*>(&key), sizeof key);
    }
    out.push_back('\0');
}

namespace {
// Depth-first, so each group is pushed before its subgroups and start and stop are positions in
// rows. For example, rows with values A, A, B at level 0 and x, y, x at level 1 give (0,2,0),
// (0,1,1), (1,2,1), (2,3,0), (2,3,1). The rows must already be sorted by these keys in order, or
// equal values split into several groups.
void addGroups(std::vector<GridGroup>& groups, const std::vector<int>& rows, const std::vector<const GridSortKey*>& keys,
               int level, int begin, int end)
{
    const GridSortKey& key = *keys[std::size_t(level)];
    const bool innermost = level + 1 == int(keys.size());
    int start = begin;
    while (start < end) {
        int stop = start + 1;
        while (stop < end && key.equal(rows[std::size_t(start)], rows[std::size_t(stop)]))
            ++stop;
        groups.push_back(GridGroup{start, stop, std::int16_t(level), false});
        if (!innermost)
            addGroups(groups, rows, keys, level + 1, start, stop);
        start = stop;
    }
}
}  // namespace

std::vector<GridGroup> buildGroups(const std::vector<int>& rows, const std::vector<const GridSortKey*>& keys)
{
    std::vector<GridGroup> groups;
    // No keys means no grouping, so the list is empty.
    if (keys.empty())
        return groups;
    // At most one group per row and level; memory not written to costs nothing.
    groups.reserve(rows.size() * keys.size());
    addGroups(groups, rows, keys, 0, 0, int(rows.size()));
    return groups;
}
