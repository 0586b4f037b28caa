/*
 * Edits the rows of config_intrastat in a single grid, through dsConfigIntrastat on the company
 * connection dmCon->conVyk. The query is opened each time the window is shown and closed when it
 * closes. The grid's columns are fixed here, with their captions and widths. The constructor reads
 * dmCon, so the data module must exist before this window is built.
 */
#include "u_fIntrastatDetalii.h"

#include "common/u_dmCon.h"
#include "db/FieldList.h"
#include "db/PgQuery.h"
#include "grid/DataGrid.h"
#include "widgets/Appearance.h"

#include <QVBoxLayout>

TfIntrastatDetalii* fIntrastatDetalii = nullptr;

TfIntrastatDetalii::TfIntrastatDetalii()
{
    setObjectName(QStringLiteral("fIntrastatDetalii"));
    setWindowTitle(QStringLiteral("fIntrastatDetalii"));
    setClientSize(783, 122);
    setFont(makeFont(QStringLiteral("Segoe UI"), 12));

    dsConfigIntrastat = new PgQuery(QStringLiteral("dsConfigIntrastat"), this);
    dsConfigIntrastat->setConnection(dmCon->conVyk);
    dsConfigIntrastat->setSQL({"select *", "from config_intrastat", ";"});
    addFieldList(*dsConfigIntrastat, DataType::WideMemo, "last_name|first_name|email_adr|phone|");
    addFieldList(*dsConfigIntrastat, DataType::WideString,
                 "delivery_terms_code 25|mode_of_transport_code 20|nature_of_transaction_a_code 50|"
                 "nature_of_transaction_b_code 50|");

    cxGrid1 = new DataGrid(this);
    cxGrid1DBTableView1 = cxGrid1->view();
    cxGrid1Level1 = cxGrid1->level();
    cxGrid1DBTableView1->setDataSet(dsConfigIntrastat);
    const QString view = QStringLiteral("cxGrid1DBTableView1");
    // Each tuple gives a field name, a caption and a width. The column name is the view name
    // followed by the field, e.g. "cxGrid1DBTableView1last_name".
    for (auto [field, caption, width] : {std::tuple{"last_name", "LastName", 105}, {"first_name", "FirstName", 98},
                                         {"email_adr", "Email", 106}, {"phone", "Phone", 87},
                                         {"delivery_terms_code", "DeliveryTerms", 87},
                                         {"mode_of_transport_code", "ModeOfTransport", 89},
                                         {"nature_of_transaction_a_code", "NatureOfTransactionACode", 92},
                                         {"nature_of_transaction_b_code", "NatureOfTransactionBCode", 91}})
        cxGrid1DBTableView1->addColumn({view + QLatin1String(field), QLatin1String(field), QLatin1String(caption), width});

    GridViewOptions options;
    options.navigatorVisible = true;
    options.infoPanelVisible = true;
    // Unlike the declaration grids, the group-by box is hidden and no filter row is turned on.
    options.groupByBoxVisible = false;
    options.filterCaseInsensitive = true;
    options.goToNextCellOnEnter = true;
    options.indicatorVisible = true;
    cxGrid1DBTableView1->setOptions(options);
    // Rows are still inserted and deleted from the keyboard.
    cxGrid1DBTableView1->setNavigatorButton(NavigatorButton::Insert, false, true);
    cxGrid1DBTableView1->setNavigatorButton(NavigatorButton::Delete, false, true);
    // Append is given false for both flags, unlike Insert and Delete.
    cxGrid1DBTableView1->setNavigatorButton(NavigatorButton::Append, false, false);
    cxGrid1DBTableView1->setGridStyleSheet(&dmCon->GridTableViewStyleSheetDevExpress);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 8, 8);
    layout->addWidget(cxGrid1);

    OnShow = [this] { FormShow(); };
    OnClose = [this] { FormClose(); };
}

void TfIntrastatDetalii::FormShow()
{
    // The query is reopened on every show, so the grid reads the table afresh each time.
    dsConfigIntrastat->open();
}

void TfIntrastatDetalii::FormClose()
{
    dsConfigIntrastat->close();
}
