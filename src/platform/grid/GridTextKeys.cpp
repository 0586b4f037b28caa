#include "grid/GridTextKeys.h"

#include "db/ColumnStore.h"
#include "grid/GridCollator.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {
bool isAscii(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

void appendFolded(std::string& out, std::string_view utf8)
{
    if (isAscii(utf8)) {
        const std::size_t at = out.size();
        out.append(utf8);
        for (std::size_t i = at; i < out.size(); ++i) {
            const char c = out[i];
            if (c >= 'A' && c <= 'Z')
                out[i] = char(c - 'A' + 'a');
        }
        return;
    }
    const QByteArray folded = QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toCaseFolded().toUtf8();
    out.append(folded.constData(), std::size_t(folded.size()));
}
}  // namespace

std::string foldCase(std::string_view utf8)
{
    std::string out;
    appendFolded(out, utf8);
    return out;
}

GridTextKeys::GridTextKeys(const ColumnStore& column, Form form)
{
    const std::size_t n = column.size();
    starts_.reserve(n + 1);
    std::size_t bytes = n;
    for (std::size_t row = 0; row < n; ++row)
        bytes += column.utf8(row).size();
    std::optional<GridCollator> collator;
    if (form == Form::Collated) {
        collator.emplace(QLocale().collation());
        bytes += 2 * n;  // a key's level separator and its accents
    }
    bytes_.reserve(bytes);
    for (std::size_t row = 0; row < n; ++row) {
        starts_.push_back(bytes_.size());
        switch (form) {
        case Form::Stored:
            bytes_.append(column.utf8(row));
            bytes_.push_back('\0');
            break;
        case Form::Folded:
            appendFolded(bytes_, column.utf8(row));
            bytes_.push_back('\0');
            break;
        case Form::Collated:
            collator->appendKey(bytes_, column.utf8(row));
            break;
        }
    }
    starts_.push_back(bytes_.size());
    bytes_.shrink_to_fit();  // kept as long as the rows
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
        // The row whose value holds the hit: the last one starting at or before it.
        const std::size_t hitRow = std::size_t(std::upper_bound(starts_.begin() + std::ptrdiff_t(row), starts_.end(), offset)
                                               - starts_.begin()) - 1;
        std::fill(pass.begin() + std::ptrdiff_t(row), pass.begin() + std::ptrdiff_t(hitRow), 0);
        row = hitRow + 1;
        from = begin + starts_[row];
    }
    std::fill(pass.begin() + std::ptrdiff_t(row), pass.begin() + std::ptrdiff_t(n), 0);
}
