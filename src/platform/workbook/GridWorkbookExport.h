#pragma once
#include <QString>

class DataGrid;

// Writes what the grid's view shows to an .xlsx workbook:
// the name gets the extension "xlsx" (withFileExtension), every group of the view is
// expanded first and stays expanded on screen, and every row that passes the view's
// filter is written in the view's order, selected or not, with typed cells (see
// writeGridWorkbook). The busy cursor shows meanwhile.
//
// The file is written beside the target under a temporary name and replaces it only
// when complete: after any error an earlier file of that name is intact. A name that
// cannot be created raises "Cannot create file \"<path>\". <system's description>".
//
// Returns the name actually written, which differs from `fileName` when the rule
// changed its extension.
QString exportGridToWorkbook(const QString& fileName, DataGrid& grid);
