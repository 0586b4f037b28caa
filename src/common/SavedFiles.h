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

// First hands the value in the grid's open editor to its row, which stays in editing and
// is not posted: an export writes nothing to the database. When the value is refused, the
// grid has shown why and nothing else happens. Then proposes
// folder + proposedExportName(prefix, today), lets the user confirm the name,
// writes the grid's shown view to that workbook and opens it with its associated program;
// the path label, when given, then shows the workbook's name. Cancel does nothing.
// The prefix starts with "/", e.g. "/IntrastatCentr_".
void ExportGridAndOpen(SaveDialog& dialog, DataGrid* grid, const QString& prefix, QLabel* pathLabel);
