#pragma once
#include "grid/GridRowOrder.h"

#include <vector>

// The rows a grid view shows, top to bottom, each a data row or a group row: one value,
// made whole by each rebuild of the view controller and only read after.
//
// Unordered and unfiltered, display row i is data row i and nothing is stored. Otherwise
// the data rows that pass are kept in order; groups are ranges of them, and each group
// row is followed, when it is expanded, by its subgroups or, innermost, by its rows. A new
// row in editing may stand apart from the groups: shown and numbered where it was
// inserted, counted in none of them.
class DisplayRows {
public:
    // Every one of `recordCount` data rows, in the dataset's order.
    explicit DisplayRows(int recordCount = 0);
    // The data rows that pass, in order, grouped by `groups` (none: no group rows).
    DisplayRows(int recordCount, std::vector<int> rows, std::vector<GridGroup> groups);

    // Shows `dataRow`, which belongs to no group, where `before` is shown (at the end
    // when it is not).
    void insertApart(int dataRow, int before);

    int count() const;
    int dataRowAt(int position) const;            // -1 on a group row
    const GridGroup* groupAt(int position) const;  // nullptr on a data row
    int positionOf(int dataRow) const;             // -1 when not shown
    // Where a data row is shown, or the collapsed group that hides it; -1 when it does not pass.
    int shownPositionOf(int dataRow) const;
    int positionOfGroup(const GridGroup& group) const;  // -1 when hidden
    int dataRowCount() const;                      // the data rows that pass
    int numberOf(int dataRow) const;               // its place among them, -1 when not among them

    const std::vector<GridGroup>& groups() const { return groups_; }
    int firstRowOf(const GridGroup& group) const { return rows_[std::size_t(group.begin)]; }

private:
    bool identity() const { return !ordered_; }
    void buildInverse() const;
    int inverse(const std::vector<int>& table, int dataRow) const;

    int recordCount_ = 0;
    bool ordered_ = false;
    std::vector<int> rows_;          // the data rows that pass, in order; a row apart is not among them
    std::vector<GridGroup> groups_;
    std::vector<int> shown_;         // with groups or a row apart: a data row, or -(group + 1)
    int apart_ = -1;                 // the row apart
    int apartNumber_ = 0;            // its place among the numbered rows
    // Built on the first asking: the display row and the number of each data row.
    mutable std::vector<int> positions_;
    mutable std::vector<int> numbers_;
    mutable bool inverseBuilt_ = false;
};
