#pragma once
#include <cstdint>
#include <string>
#include <vector>

class ColumnStore;
class GridTextKeys;

// How the values of one field order and group: from the stored column, and for text
// from a copy whose bytes order like the texts (case-folded, or the language's sort
// keys), so that letter case neither orders nor splits groups.
class GridSortKey {
public:
    GridSortKey(const ColumnStore& column, const GridTextKeys* texts) : column_(column), texts_(texts) {}

    // Sorts `rows` stably; nulls come first when ascending, last when descending.
    void stableSort(std::vector<int>& rows, bool ascending) const;
    bool equal(int a, int b) const;
    // Bytes that identify the value of `row` among the values of the field.
    void appendIdentity(std::string& out, int row) const;
    const ColumnStore& column() const { return column_; }
    const GridTextKeys* texts() const { return texts_; }

private:
    // Orders like the value; for text, the eight bytes after `textOffset`.
    std::uint64_t numberKey(int row, std::size_t textOffset = 0) const;

    const ColumnStore& column_;
    const GridTextKeys* texts_;
};

// A group row: the rows [begin, end) of the ordered rows that share the values of the
// first `level` + 1 group columns. Kept small: a column of distinct values makes one
// group per row.
struct GridGroup {
    int begin = 0;
    int end = 0;
    std::int16_t level = 0;
    bool expanded = false;
};

// The groups of ordered rows by the keys of the group columns, outermost first, each
// followed by its subgroups.
std::vector<GridGroup> buildGroups(const std::vector<int>& rows, const std::vector<const GridSortKey*>& keys);
