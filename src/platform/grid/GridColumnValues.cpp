#include "grid/GridColumnValues.h"

#include "db/ColumnStore.h"
#include "db/PgQuery.h"
#include "grid/GridFilterCondition.h"
#include "grid/GridRowOrder.h"
#include "grid/GridTextKeys.h"

#include <bit>
#include <cmath>
#include <functional>
#include <numeric>
#include <optional>
#include <string_view>

namespace {

bool blank(const ColumnStore& column, int row)
{
    const std::size_t r = std::size_t(row);
    return column.isNull(r) || (column.storage() == StorageClass::Text && column.utf8(r).empty());
}

// A value of a kind other than text as 64 bits for hashing: floats to the bit, date-times
// to the minute.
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

// The first row of each value among `rows` (when empty, every row of the column) that
// `pass` marks (all when it is empty), in row order, or nullopt once more than `limit`
// values are found: an open-addressing table, kept at most half full.
std::optional<std::vector<int>> firstOfEachByHash(const std::vector<int>& rows, const std::vector<std::uint8_t>& pass,
                                                  const GridSortKey& equality, std::size_t limit)
{
    const ColumnStore& column = equality.column();
    const GridTextKeys* texts = column.storage() == StorageClass::Text ? equality.texts() : nullptr;
    std::vector<int> firsts;
    std::vector<std::uint64_t> identities;  // of the firsts, for the number kinds
    std::vector<int> table(1024, -1);       // indices into firsts
    std::vector<std::uint64_t> tableHashes(table.size());
    const std::size_t count = rows.empty() ? column.size() : rows.size();
    for (std::size_t i = 0; i < count; ++i) {
        const int row = rows.empty() ? int(i) : rows[i];
        if ((!pass.empty() && !pass[std::size_t(row)]) || blank(column, row))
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

// The first of each run of rows shown alike among those that `pass` marks (all when it is
// empty); `rows` ordered so that such rows are neighbours.
std::vector<int> firstOfEachRun(const std::vector<int>& rows, const std::vector<std::uint8_t>& pass, const GridSortKey& equality)
{
    std::vector<int> firsts;
    for (const int row : rows) {
        if ((!pass.empty() && !pass[std::size_t(row)]) || blank(equality.column(), row))
            continue;
        if (firsts.empty() || !shownAlike(equality, firsts.back(), row))
            firsts.push_back(row);
    }
    return firsts;
}

// Whether the rows hold so many values that sorting them all costs less than hashing: a
// sample drawn from them finds few values twice. Among s rows drawn from d values about
// s * s / 2d repeat: a fortieth of the sample repeats at d = 20 s.
bool manyValues(std::size_t rows, const GridSortKey& equality)
{
    constexpr std::size_t kSample = 8192;
    if (rows < 8 * kSample)
        return false;
    // Drawn at scattered places: rows often repeat their values at a fixed period.
    std::vector<int> sample(kSample);
    for (std::size_t i = 0; i < kSample; ++i)
        sample[i] = int(mixed(i) % rows);
    const std::size_t found = firstOfEachByHash(sample, {}, equality, kSample)->size();
    return 40 * found > 39 * kSample;
}

}  // namespace

std::vector<int> GridColumnValues::values(const PgQuery& query, int field, const std::vector<std::uint8_t>& pass,
                                          const GridSortKey& equality, const GridSortKey& order)
{
    const std::size_t rows = equality.column().size();
    // Few values: hashed, only the firsts sorted. Many: the field's order walked, which
    // costs less than hashing values that are nearly all new.
    if (!manyValues(rows, equality)) {
        if (std::optional<std::vector<int>> firsts = firstOfEachByHash({}, pass, equality, std::max<std::size_t>(4096, rows / 4))) {
            order.stableSort(*firsts, true);
            return firstOfEachRun(*firsts, {}, equality);  // floats and date-times shown alike
        }
    }
    std::vector<int> values = firstOfEachRun(fieldOrder(query, field, equality), pass, equality);
    if (order.texts() != equality.texts())
        order.stableSort(values, true);
    return values;
}

const std::vector<int>& GridColumnValues::fieldOrder(const PgQuery& query, int field, const GridSortKey& equality)
{
    if (query_ != &query) {
        forget();
        query_ = &query;
        for (const auto changed : {&PgQuery::rowsReset, &PgQuery::closed})
            connect(&query, changed, this, &GridColumnValues::forget);
        for (const auto changed : {&PgQuery::rowInserted, &PgQuery::rowRemoved, &PgQuery::rowChanged})
            connect(&query, changed, this, &GridColumnValues::forget);
    }
    FieldOrder& kept = orders_[field];
    if (kept.rows.size() != equality.column().size() || kept.texts != equality.texts()) {
        kept.texts = equality.texts();
        kept.rows.resize(equality.column().size());
        std::iota(kept.rows.begin(), kept.rows.end(), 0);
        equality.stableSort(kept.rows, true);
    }
    return kept.rows;
}

void GridColumnValues::forget()
{
    orders_.clear();
}
