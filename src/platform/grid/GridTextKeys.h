#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ColumnStore;

// A copy of a text column made once for filtering, sorting and grouping: the values in
// row order, each followed by a NUL byte, so that one byte search over the whole buffer
// finds every row that contains a text.
class GridTextKeys {
public:
    enum class Form {
        Stored,    // as the filter compares text with case (GridTextFold)
        Folded,    // as the filter compares text without case, and the C locale orders it
        Collated,  // the sort keys of the user's language (GridCollator)
    };
    GridTextKeys(const ColumnStore& column, Form form);

    std::size_t rows() const { return starts_.size() - 1; }
    std::string_view value(std::size_t row) const
    {
        return std::string_view(bytes_.data() + starts_[row], starts_[row + 1] - starts_[row] - 1);
    }
    // Eight bytes from `offset` on as a big-endian number: orders like the text itself
    // among texts that share their first `offset` bytes.
    std::uint64_t prefix(std::size_t row, std::size_t offset) const;

    // Clears pass[row] for every row whose value does not contain `needle` (not empty)
    // starting at the start of a letter and ending at its end.
    void keepContaining(std::string_view needle, std::vector<std::uint8_t>& pass) const;

private:
    std::string bytes_;
    std::vector<std::size_t> starts_;  // one per row and one past the end
};
