#pragma once
#include "app/Form.h"
#include "desktop/SaveDialog.h"

class QLabel;
class QPushButton;
class ClickableLabel;
class DataGrid;
class GridTableView;
class GridLevel;
class PgQuery;

// The article list: the company's articles with their declaration attributes, edited in
// place and exported to a workbook.
class TfArticole : public Form {
public:
    TfArticole();

    void ButtonExportExcelClick();
    void FormClose();
    void FormShow();
    void LabelPathSaveClick();

    ClickableLabel* LabelPathSave = nullptr;
    QLabel* Label6 = nullptr;
    DataGrid* cxGrid1 = nullptr;
    GridTableView* cxGrid1DBTableView1 = nullptr;
    GridLevel* cxGrid1Level1 = nullptr;
    QPushButton* ButtonExportExcel = nullptr;
    PgQuery* dsArticol = nullptr;
    SaveDialog SaveDialog1;

private:
    void createQuery();
    void createGrid();
    void arrange();
};

extern TfArticole* fArticole;
