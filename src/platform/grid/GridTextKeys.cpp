#include "grid/GridTextKeys.h"

#include "db/ColumnStore.h"
#include "grid/GridCollator.h"
#include "grid/GridLikePattern.h"
#include "grid/GridTextFold.h"

#include <algorithm>
#include <cstring>
#include <optional>

GridTextKeys::GridTextKeys(const ColumnStore& column, Form form)
{
    const std::size_t n = column.size();
    starts_.reserve(n + 1);
    std::size_t bytes = n;
    std::size_t longest = 0;
    for (std::size_t row = 0; row < n; ++row) {
        const std::size_t size = column.utf8(row).size();
        bytes += size;
        longest = std::max(longest, size);
    }
    std::optional<GridCollator> collator;
    if (form == Form::Collated) {
        collator.emplace(QLocale().collation());
        bytes += 2 * n;  // a key's level separator and its accents
    }
    const GridTextFold fold(QLocale().collation(), form == Form::Folded);
    // With the fold's working room at the end too, the buffer is never moved while it fills.
    bytes += GridTextFold::workingRoom(longest);
    bytes_.reserve(bytes);
    for (std::size_t row = 0; row < n; ++row) {
        starts_.push_back(bytes_.size());
        switch (form) {
        case Form::Stored:
        case Form::Folded:
            fold.append(bytes_, column.utf8(row));
            bytes_.push_back('\0');
            break;
        case Form::Collated:
            collator->appendKey(bytes_, column.utf8(row));
            break;
        }
    }
    starts_.push_back(bytes_.size());
    // Kept as long as the rows; shrinking copies the whole, worth it only where the room
    // foreseen was well off (sort keys outgrow their estimate).
    if (bytes_.capacity() - bytes_.size() > bytes_.size() / 8)
        bytes_.shrink_to_fit();
}

std::uint64_t GridTextKeys::prefix(std::size_t row, std::size_t offset) const
{
    const std::string_view v = value(row);
    std::uint64_t key = 0;
    for (std::size_t i = offset; i < offset + 8; ++i)
        key = (key << 8) | (i < v.size() ? static_cast<unsigned char>(v[i]) : 0u);
    return key;
}

void GridTextKeys::keepContaining(std::string_view needle, std::vector<std::uint8_t>& pass) const
{
    const std::size_t n = rows();
    const char* const begin = bytes_.data();
    const char* const end = begin + bytes_.size();
    std::size_t row = 0;
    const char* from = begin;
    while (row < n) {
        const void* hit = memmem(from, std::size_t(end - from), needle.data(), needle.size());
        if (!hit)
            break;
        const std::size_t offset = std::size_t(static_cast<const char*>(hit) - begin);
        const bool startsInsideLetter = offset > 0 && bytes_[offset - 1] != '\0' && gridlike::continuesLetter(bytes_, offset);
        if (startsInsideLetter || gridlike::continuesLetter(bytes_, offset + needle.size())) {
            from = static_cast<const char*>(hit) + 1;
            continue;
        }
        // The row whose value holds the hit: the last one starting at or before it,
        // searched from `row` in growing steps, since a hit is mostly a few rows on.
        std::size_t step = 1;
        while (row + step < starts_.size() && starts_[row + step] <= offset)
            step *= 2;
        const auto first = starts_.begin() + std::ptrdiff_t(row + step / 2);
        const auto last = starts_.begin() + std::ptrdiff_t(std::min(row + step, starts_.size()));
        const std::size_t hitRow = std::size_t(std::upper_bound(first, last, offset) - starts_.begin()) - 1;
        std::fill(pass.begin() + std::ptrdiff_t(row), pass.begin() + std::ptrdiff_t(hitRow), 0);
        row = hitRow + 1;
        from = begin + starts_[row];
    }
    std::fill(pass.begin() + std::ptrdiff_t(row), pass.begin() + std::ptrdiff_t(n), 0);
}
