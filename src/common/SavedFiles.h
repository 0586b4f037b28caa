#pragma once
#include <QDate>
#include <QString>

class SaveDialog;
class DataGrid;
class QLabel;

// The default folder of saved files: the documents folder, else the home folder; empty
// when neither can be found.
QString GetCommonAppDataFolder();

// The name proposed for an export on the given day: prefix + the day in the locale's short
// format, each "/" turned into "-" + ".xlsx".
QString proposedExportName(const QString& prefix, QDate day);

// First lets the grid's view leave its row (the open editor committed, the row posted);
// when that fails, the grid has shown why and nothing else happens. Then proposes
// folder + proposedExportName(prefix, today), lets the user confirm the name,
// writes the grid's shown view to that workbook and opens it with its associated program;
// the path label, when given, then shows the workbook's name. Cancel does nothing.
// The prefix starts with "/", e.g. "/IntrastatCentr_".
void ExportGridAndOpen(SaveDialog& dialog, DataGrid* grid, const QString& prefix, QLabel* pathLabel);
