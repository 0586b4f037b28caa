#pragma once
#include <vector>

class GridSortKey;

// The distinct values of a column among some of its rows, as a column's header list offers
// them: one data row stands for each value, in the column's order (`order`, ascending);
// blanks (null, empty text) are left out. Values are told apart as the filter tells them
// apart (`equality`: for text, the filter's copy, so that letter case splits no value where
// the filter ignores it), floats by the digits shown and date-times by the minute shown,
// so that each entry is one value as the grid shows it. Both keys are of one column.
//
// Linear in the rows: a column of few values is gathered by hashing, one of many by the
// grid's radix sort.
std::vector<int> gridColumnValues(std::vector<int> rows, const GridSortKey& equality, const GridSortKey& order);
