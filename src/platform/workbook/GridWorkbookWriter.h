#pragma once
#include <QString>

class GridViewController;

// Writes what a grid view shows into a new workbook at `outputPath`: one worksheet named
// after `fileName` (which also names the workbook in messages), the column headers, then
// every display row in the view's order, group rows with their text in the first column.
// Numbers, dates and Booleans become typed cells, text becomes text (never a formula),
// null stays empty; a value that a workbook cannot hold exactly (NaN, infinity, an integer
// beyond 2^53, a day before 1900) goes in as the text the grid shows. Column widths follow
// the grid's. Rows are streamed, so memory does not grow with the row count.
//
// Throws Exception when the view has more rows or columns than a worksheet holds, when a
// text is longer than a cell holds (naming its column and row), or when writing fails;
// the file at `outputPath` is then incomplete.
void writeGridWorkbook(const GridViewController& view, const QString& fileName, const QString& outputPath);
