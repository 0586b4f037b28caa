/*
 * Builds the article list window: a query over the articol table with its declaration columns, a
 * grid bound to that query, and a bottom strip with an export button and a clickable label showing
 * the last exported file. The constructor creates the query, then the grid, then the layout, and
 * that order matters because the grid binds to the query and the layout places the grid. Showing
 * the window opens the query and closing it closes the query, so each showing reads the rows
 * again. Exporting goes through ExportGridAndOpen, which writes the label's text; clicking the
 * label opens whatever path it holds.
 */
#include "u_fArticole.h"

#include "common/SavedFiles.h"
#include "common/u_dmCon.h"
#include "app/Guard.h"
#include "db/FieldList.h"
#include "db/PgQuery.h"
#include "grid/DataGrid.h"
#include "desktop/ShellOpen.h"
#include "widgets/Appearance.h"
#include "widgets/ClickableLabel.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

// The constructor does not assign this pointer; it stays null until the code that creates the
// window stores it.
TfArticole* fArticole = nullptr;

TfArticole::TfArticole()
{
    setObjectName(QStringLiteral("fArticole"));
    setWindowTitle(QStringLiteral("fArticole"));
    setClientSize(946, 532);
    setFont(makeFont(QStringLiteral("Segoe UI"), 12));
    // Each step uses what the step before it made: createGrid binds to dsArticol, and arrange lays
    // out cxGrid1.
    createQuery();
    createGrid();
    arrange();
    // The handlers run on every show and close, so the query is closed between showings and
    // reopened with fresh rows.
    OnShow = [this] { FormShow(); };
    OnClose = [this] { FormClose(); };
}

void TfArticole::createQuery()
{
    dsArticol = new PgQuery(QStringLiteral("dsArticol"), this);
    dsArticol->setConnection(dmCon->conVyk);
    // The seven spaces line each column up under "select ", for example "       cod_art,".
    const QString indent(7, QLatin1Char(' '));
    QStringList sql{"select articol,"};
    for (const char* column : {"da_nu_stocabil", "cod_art", "cod_nc", "cod_bare", "greutate_neta", "greutate_bruta",
                               "capacitate_litri", "tara_origine_probabila", "um", "um_coresp", "coef_um_coresp",
                               "um_coresp2"})
        sql << indent + QLatin1String(column) + QLatin1Char(',');
    // The last column is added without a comma, so the list ends cleanly before "from".
    sql << indent + QStringLiteral("coef_um_coresp2") << "from articol" << "order by articol" << ";";
    dsArticol->setSQL(sql);

    // Fields are declared in the same order as the select list, each call adding one run of
    // columns of the same type.
    addFieldList(*dsArticol, DataType::WideString, "articol 200 R|");
    addFieldList(*dsArticol, DataType::Boolean, "da_nu_stocabil R|");
    addFieldList(*dsArticol, DataType::WideString, "cod_art 20|cod_nc 23|cod_bare 20|");
    addFieldList(*dsArticol, DataType::Float, "greutate_neta|greutate_bruta|capacitate_litri|");
    addFieldList(*dsArticol, DataType::WideString, "tara_origine_probabila 3|um 5 R|um_coresp 5|");
    addFieldList(*dsArticol, DataType::Float, "coef_um_coresp|");
    addFieldList(*dsArticol, DataType::WideString, "um_coresp2 5|");
    addFieldList(*dsArticol, DataType::Float, "coef_um_coresp2|");
}

void TfArticole::createGrid()
{
    cxGrid1 = new DataGrid(this);
    cxGrid1DBTableView1 = cxGrid1->view();
    cxGrid1Level1 = cxGrid1->level();
    cxGrid1DBTableView1->setDataSet(dsArticol);
    const QString view = QStringLiteral("cxGrid1DBTableView1");
    // Each column is named after the view plus its field, for example
    // "cxGrid1DBTableView1articol", and carries its caption and width.
    for (auto [field, caption, width] : {std::tuple{"articol", "Articol", 274}, {"da_nu_stocabil", "Stocabil", 55},
                                         {"cod_art", "CodArticol", 84}, {"cod_nc", "CodNC", 84},
                                         {"cod_bare", "CodBare", 84}, {"greutate_neta", "GrNeta", 0},
                                         {"greutate_bruta", "GrBruta", 0}, {"capacitate_litri", "CapacitateL", 75},
                                         {"tara_origine_probabila", "TaraOrig", 61}, {"um", "UM", 0},
                                         {"um_coresp", "UMcoresp", 64}, {"coef_um_coresp", "CoefUMcoresp", 82},
                                         {"um_coresp2", "UMcoresp2", 64}, {"coef_um_coresp2", "CoefUMcoresp2", 82}})
        cxGrid1DBTableView1->addColumn({view + QLatin1String(field), QLatin1String(field), QLatin1String(caption), width});

    GridViewOptions options;
    options.navigatorVisible = true;
    options.infoPanelVisible = true;
    options.filterRowVisible = true;
    options.filterCaseInsensitive = true;
    options.goToNextCellOnEnter = true;
    options.indicatorVisible = true;
    cxGrid1DBTableView1->setOptions(options);
    // The style sheet belongs to dmCon and is shared, so it is passed by address rather than
    // copied into this view.
    cxGrid1DBTableView1->setGridStyleSheet(&dmCon->GridTableViewStyleSheetDevExpress);
}

void TfArticole::arrange()
{
    LabelPathSave = new ClickableLabel(this);
    LabelPathSave->setText(QStringLiteral("LabelPathSave"));
    LabelPathSave->setFont(makeFont(QStringLiteral("Segoe UI"), 12, FontStyle::Underline));
    // A click on the label opens the path it shows, which an export writes into it.
    bindSignal(LabelPathSave, &ClickableLabel::clicked, this, [this] { LabelPathSaveClick(); });
    Label6 = new QLabel(QStringLiteral("Ultimul fisier exportat: "), this);
    Label6->setCursor(Qt::PointingHandCursor);
    ButtonExportExcel = new QPushButton(QStringLiteral("Export Excel"), this);
    ButtonExportExcel->setFixedSize(75, 25);
    ButtonExportExcel->setCursor(Qt::PointingHandCursor);
    bindClick(ButtonExportExcel, [this] { ButtonExportExcelClick(); });
    // Tab moves from the grid to the export button.
    setTabOrder(cxGrid1, ButtonExportExcel);

    // The grid fills the window above a strip at the bottom that holds the export button
    // and the last exported file.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 8, 2, 4);
    layout->setVerticalSpacing(6);
    // The grid spans all four columns of row 0. Row 0 stretches to take the window's height, and
    // column 3 stretches so the button and the two labels keep their natural widths on the left.
    layout->addWidget(cxGrid1, 0, 0, 1, 4);
    layout->addWidget(ButtonExportExcel, 1, 0);
    layout->addWidget(Label6, 1, 1);
    layout->addWidget(LabelPathSave, 1, 2);
    layout->setColumnStretch(3, 1);
    layout->setRowStretch(0, 1);
}

void TfArticole::FormShow()
{
    dsArticol->open();
}

void TfArticole::FormClose()
{
    dsArticol->close();
}

void TfArticole::ButtonExportExcelClick()
{
    // The proposed name is the common application data folder, then this prefix, then the date and
    // ".xlsx". If the export succeeds, the helper sets LabelPathSave to the written file.
    ExportGridAndOpen(SaveDialog1, cxGrid1, QStringLiteral("/FisaContAnalitic_"), LabelPathSave);
}

void TfArticole::LabelPathSaveClick()
{
    // Whatever the label currently reads is handed to the desktop to open.
    shellOpen(LabelPathSave->text());
}
