#pragma once
#include "app/Form.h"
#include "desktop/SaveDialog.h"

class QLabel;
class QPushButton;
class ClickableLabel;
class DataGrid;
class GridTableView;
class GridLevel;
class MonthPicker;
class PgQuery;
class Field;

// The declaration screen: the centralised and detailed arrival lines of a month, the
// declaration XML and the workbook exports of both grids.
class TfIntrastat : public Form {
public:
    TfIntrastat();

    void FormShow();
    void FormClose();
    void cxButton1Click();   // "Prezinta date"
    void cxButton2Click();   // "Genereaza xml"
    void cxButton3Click();   // "Export Excel" of the centralised lines
    void cxButton4Click();   // "Export Excel" of the detailed lines
    void cxButton5Click();   // "Setari declaratia intrastat"
    void LabelPathSaveClick();

    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label6 = nullptr;
    ClickableLabel* LabelPathSave = nullptr;
    DataGrid* cxGrid1 = nullptr;
    GridTableView* cxGrid1DBTableView1 = nullptr;
    GridLevel* cxGrid1Level1 = nullptr;
    DataGrid* cxGrid2 = nullptr;
    GridTableView* cxGridDBTableView1 = nullptr;
    GridLevel* cxGridLevel1 = nullptr;
    QPushButton* cxButton1 = nullptr;
    QPushButton* cxButton2 = nullptr;
    MonthPicker* DateTimePicker1 = nullptr;
    QPushButton* cxButton3 = nullptr;
    QPushButton* cxButton4 = nullptr;
    QPushButton* cxButton5 = nullptr;
    PgQuery* dsIntrastatCum = nullptr;
    PgQuery* dsIntrastatDet = nullptr;
    SaveDialog SaveDialog1;
    PgQuery* dsXML = nullptr;
    Field* dsXMLo_gen_xml_intrastat = nullptr;
    SaveDialog SaveDialog2;

private:
    void createControls();
    void createQueries();
    void createGrids();
    void arrange();
};

extern TfIntrastat* fIntrastat;
