#pragma once
#include "app/Form.h"

class DataGrid;
class GridTableView;
class GridLevel;
class PgQuery;

// The declaration settings: the contact person and default codes in config_intrastat,
// edited in place.
class TfIntrastatDetalii : public Form {
public:
    TfIntrastatDetalii();

    void FormShow();
    void FormClose();

    DataGrid* cxGrid1 = nullptr;
    GridTableView* cxGrid1DBTableView1 = nullptr;
    GridLevel* cxGrid1Level1 = nullptr;
    PgQuery* dsConfigIntrastat = nullptr;
};

extern TfIntrastatDetalii* fIntrastatDetalii;
