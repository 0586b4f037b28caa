#include "grid/GridColumnValues.h"

#include "db/ColumnStore.h"
#include "grid/GridFilterCondition.h"
#include "grid/GridRowOrder.h"
#include "grid/GridTextKeys.h"

#include <bit>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>

namespace {

bool blank(const ColumnStore& column, int row)
{
    const std::size_t r = std::size_t(row);
    return column.isNull(r) || (column.storage() == StorageClass::Text && column.utf8(r).empty());
}

// A value's identity for hashing: the filter's text, or 64 bits exact for the other kinds
// (floats to the bit, date-times to the minute).
std::uint64_t numberIdentity(const ColumnStore& column, int row)
{
    const std::size_t r = std::size_t(row);
    switch (column.storage()) {
    case StorageClass::Float: {
        const double d = column.real(r);
        if (std::isnan(d))
            return ~std::uint64_t(0);
        return std::bit_cast<std::uint64_t>(d == 0 ? 0.0 : d);
    }
    case StorageClass::Boolean: return column.boolean(r) ? 1 : 0;
    case StorageClass::DateTime: return std::uint64_t(GridFilterCondition::shownMinute(column.msecs(r)));
    case StorageClass::Integer:
    case StorageClass::Date:
    case StorageClass::Text: break;
    }
    return std::uint64_t(column.integer(r));
}

// Spreads the bits of a number over the whole word (a float's low bits are often zero).
std::uint64_t mixed(std::uint64_t x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    return x ^ (x >> 33);
}

// Whether two rows hold what the grid shows as one value.
bool shownAlike(const GridSortKey& equality, int a, int b)
{
    const ColumnStore& column = equality.column();
    switch (column.storage()) {
    case StorageClass::Float: return GridFilterCondition::floatsShownAlike(column.real(std::size_t(a)), column.real(std::size_t(b)));
    case StorageClass::DateTime: return numberIdentity(column, a) == numberIdentity(column, b);
    default: return equality.equal(a, b);
    }
}

// The first row of each value, in the order of `rows`, or nullopt once more than `limit`
// values are found: an open-addressing table of rows, kept at most half full.
std::optional<std::vector<int>> firstOfEachByHash(const std::vector<int>& rows, const GridSortKey& equality, std::size_t limit)
{
    const ColumnStore& column = equality.column();
    const GridTextKeys* texts = column.storage() == StorageClass::Text ? equality.texts() : nullptr;
    std::vector<int> firsts;
    std::vector<std::uint64_t> identities;  // of the firsts, for the number kinds
    std::vector<int> table(1024, -1);       // indices into firsts
    std::vector<std::uint64_t> tableHashes(table.size());
    for (const int row : rows) {
        if (blank(column, row))
            continue;
        const std::uint64_t identity = texts ? 0 : numberIdentity(column, row);
        const std::string_view text = texts ? texts->value(std::size_t(row)) : std::string_view();
        const std::uint64_t hash = texts ? std::hash<std::string_view>()(text) : mixed(identity);
        const std::size_t mask = table.size() - 1;
        std::size_t at = hash & mask;
        bool found = false;
        for (; table[at] >= 0; at = (at + 1) & mask) {
            if (tableHashes[at] != hash)
                continue;
            const int first = table[at];
            if (texts ? texts->value(std::size_t(firsts[std::size_t(first)])) == text : identities[std::size_t(first)] == identity) {
                found = true;
                break;
            }
        }
        if (found)
            continue;
        if (firsts.size() == limit)
            return std::nullopt;
        table[at] = int(firsts.size());
        tableHashes[at] = hash;
        firsts.push_back(row);
        identities.push_back(identity);
        if (2 * firsts.size() > table.size()) {
            std::vector<int> oldTable(table.size() * 2, -1);
            oldTable.swap(table);
            std::vector<std::uint64_t> oldHashes(table.size());
            oldHashes.swap(tableHashes);
            for (std::size_t s = 0; s < oldTable.size(); ++s) {
                if (oldTable[s] < 0)
                    continue;
                std::size_t to = oldHashes[s] & (table.size() - 1);
                while (table[to] >= 0)
                    to = (to + 1) & (table.size() - 1);
                table[to] = oldTable[s];
                tableHashes[to] = oldHashes[s];
            }
        }
    }
    return firsts;
}

// Keeps the first of each run of rows shown alike; `rows` ordered so that such rows are
// neighbours.
void keepFirstOfEachRun(std::vector<int>& rows, const GridSortKey& equality)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (blank(equality.column(), rows[i]) || (kept > 0 && shownAlike(equality, rows[kept - 1], rows[i])))
            continue;
        rows[kept++] = rows[i];
    }
    rows.resize(kept);
}

// Whether the rows hold so many values that sorting them all costs less than hashing: a
// sample drawn from them finds few values twice. Among s rows drawn from d values about
// s * s / 2d repeat: a fortieth of the sample repeats at d = 20 s.
bool manyValues(const std::vector<int>& rows, const GridSortKey& equality)
{
    constexpr std::size_t kSample = 8192;
    if (rows.size() < 8 * kSample)
        return false;
    // Drawn at scattered places: rows often repeat their values at a fixed period.
    std::vector<int> sample(kSample);
    for (std::size_t i = 0; i < kSample; ++i)
        sample[i] = rows[mixed(i) % rows.size()];
    const std::size_t found = firstOfEachByHash(sample, equality, kSample)->size();
    return 40 * found > 39 * kSample;
}

}  // namespace

std::vector<int> gridColumnValues(std::vector<int> rows, const GridSortKey& equality, const GridSortKey& order)
{
    // Few values: hashed, only the firsts sorted. Many: every row sorted by the radix sort,
    // which costs less than hashing values that are nearly all new.
    const std::size_t limit = std::max<std::size_t>(4096, rows.size() / 4);
    std::optional<std::vector<int>> firsts;
    if (!manyValues(rows, equality))
        firsts = firstOfEachByHash(rows, equality, limit);
    if (firsts) {
        order.stableSort(*firsts, true);
        keepFirstOfEachRun(*firsts, equality);  // floats and date-times shown alike
        return std::move(*firsts);
    }
    equality.stableSort(rows, true);
    keepFirstOfEachRun(rows, equality);
    if (order.texts() != equality.texts())
        order.stableSort(rows, true);
    return rows;
}
