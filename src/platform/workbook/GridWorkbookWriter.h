#pragma once
#include <QString>

class GridViewController;

// Writes what a grid view shows into a new workbook at `outputPath`: one worksheet named
// after `fileName` (which also names the workbook in messages), the column headers, then
// every display row in the view's order, group rows with their text in the first column.
// Numbers, dates and Booleans become typed cells, text becomes text (never a formula),
// null stays empty; a value that a workbook cannot hold exactly (NaN, infinity, an integer
// beyond 2^53, a day before 1900) goes in as the text the grid shows. Column widths follow
// the grid's. Rows are streamed, so memory does not grow with the row count. Each row is
// written as the grid shows it: a row still in editing with its edited values.
//
// libxlsxwriter's temporary files go into the folder of `outputPath`, and the finished file
// is read back whole (isWholeWorkbookPackage): every member parsed, except the sheet's rows,
// whose bytes must be those of the library's row file (SheetRowFile), since the library lets
// a failed write to its temporary files pass unnoticed and can leave a hole anywhere.
//
// Throws Exception when the view has more rows or columns than a worksheet holds, when a
// text is longer than a cell holds (naming its column and row), or when writing fails or
// the file came out incomplete: "Cannot write file \"<fileName>\". <reason>", with
// " in the folder \"<folder>\", where it is made first" after the name when `outputPath`
// lies in another folder than `fileName`. The reason is the system's wherever it is known
// or follows from the file size limit; only where none is known does it say that the
// workbook came out incomplete and the folder may be full. The file at `outputPath` is
// then incomplete. No temporary file is left open.
void writeGridWorkbook(const GridViewController& view, const QString& fileName, const QString& outputPath);
