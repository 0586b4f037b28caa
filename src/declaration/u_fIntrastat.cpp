/*
 * Shows one month's Intrastat lines in two grids, one centralised and one detailed, and writes the
 * month's declaration XML. The constructor builds the controls, queries and grids, then the
 * layout. "Prezinta date" sets both queries to the first and last day of the picked month and
 * reopens them, and the grids bound to them show the rows. "Genereaza xml" runs dsXML for the
 * month, writes its rows to a UTF-8 file, and puts the path in LabelPathSave, which opens that
 * file when clicked. The two "Export Excel" buttons hand their grid to ExportGridAndOpen, and the
 * settings button shows the global fIntrastatDetalii.
 */
#include "u_fIntrastat.h"

#include "common/SavedFiles.h"
#include "u_fIntrastatDetalii.h"
#include "common/u_dmCon.h"
#include "app/Exception.h"
#include "app/Guard.h"
#include "db/PgQuery.h"
#include "grid/DataGrid.h"
#include "desktop/ShellOpen.h"
#include "storage/SafeFileWriter.h"
#include "widgets/Appearance.h"
#include "widgets/ClickableLabel.h"
#include "widgets/MonthPicker.h"

#include <QHBoxLayout>
#include <QIODevice>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

TfIntrastat* fIntrastat = nullptr;

namespace {
// The colour is applied only when one is given; otherwise the label keeps its default text colour.
QLabel* label(const QString& text, const QFont& font, QWidget* parent, std::optional<QColor> color = std::nullopt)
{
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    if (color)
        setTextColor(l, *color);
    return l;
}

QPushButton* button(const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    // Every button on this form is 25 pixels high.
    b->setFixedHeight(25);
    return b;
}

// One column per persistent field, in the fields' order, headed by the field name.
void addColumns(GridTableView* view, const QString& viewName, PgQuery* query, const std::map<QString, int>& widths)
{
    // Columns follow the query's field list, so the fields must be added before this runs. A field
    // missing from widths is passed width 0, and every caption is empty.
    for (int f = 0; f < query->fieldCount(); ++f) {
        const QString field = query->field(f).fieldName();
        const auto width = widths.find(field);
        view->addColumn({viewName + field, field, QString(), width == widths.end() ? 0 : width->second});
    }
}

void applyDeclarationGridOptions(GridTableView* view)
{
    // Used by both grids. It also points them at the shared style sheet in dmCon, so dmCon must
    // exist first.
    GridViewOptions options;
    options.navigatorVisible = true;
    options.infoPanelVisible = true;
    options.filterCaseInsensitive = true;
    options.filterRowVisible = true;
    options.goToNextCellOnEnter = true;
    options.indicatorVisible = true;
    view->setOptions(options);
    view->setGridStyleSheet(&dmCon->GridTableViewStyleSheetDevExpress);
}
}  // namespace

TfIntrastat::TfIntrastat()
{
    setObjectName(QStringLiteral("fIntrastat"));
    setWindowTitle(QStringLiteral("fIntrastat"));
    setClientSize(1025, 665);
    setFont(makeFont(QStringLiteral("Segoe UI"), 12));
    // Order matters. createGrids binds the views to dsIntrastatCum and dsIntrastatDet and reads
    // their fields, and its tab order uses the buttons made here, so both steps come before it.
    // arrange only places widgets that already exist.
    createControls();
    createQueries();
    createGrids();
    arrange();
    OnShow = [this] { FormShow(); };
    OnClose = [this] { FormClose(); };
}

void TfIntrastat::createControls()
{
    Label3 = label(QStringLiteral("Declaratia Intrastat"), makeFont(QStringLiteral("Segoe UI"), 16, FontStyle::Bold), this, QColor(Qt::blue));
    Label4 = label(QStringLiteral("Luna de raportare"), makeFont(QStringLiteral("Tahoma"), 11, FontStyle::Bold), this);
    const QFont heading = makeFont(QStringLiteral("Segoe UI"), 13, FontStyle::Bold);
    Label1 = label(QStringLiteral("Prezentare informatii - detaliat"), heading, this, captionTextColor());
    Label2 = label(QStringLiteral("Prezentare informatii - centralizat"), heading, this, captionTextColor());
    Label6 = label(QStringLiteral("Ultimul XML generat: "), font(), this);
    // Clicking this label opens the path it shows, which is set by the XML export.
    LabelPathSave = new ClickableLabel(this);
    LabelPathSave->setFont(makeFont(QStringLiteral("Segoe UI"), 12, FontStyle::Underline));
    cxButton1 = button(QStringLiteral("Prezinta date"), this);
    cxButton2 = button(QStringLiteral("Genereaza xml"), this);
    DateTimePicker1 = new MonthPicker(this);
    cxButton3 = button(QStringLiteral("Export Excel"), this);
    cxButton4 = button(QStringLiteral("Export Excel"), this);
    cxButton5 = button(QStringLiteral("Setari declaratia intrastat"), this);

    bindClick(cxButton1, [this] { cxButton1Click(); });
    bindClick(cxButton2, [this] { cxButton2Click(); });
    bindClick(cxButton3, [this] { cxButton3Click(); });
    bindClick(cxButton4, [this] { cxButton4Click(); });
    bindClick(cxButton5, [this] { cxButton5Click(); });
    bindSignal(LabelPathSave, &ClickableLabel::clicked, this, [this] { LabelPathSaveClick(); });
}

void TfIntrastat::createGrids()
{
    cxGrid1 = new DataGrid(this);
    cxGrid1DBTableView1 = cxGrid1->view();
    cxGrid1Level1 = cxGrid1->level();
    cxGrid1DBTableView1->setDataSet(dsIntrastatCum);
    addColumns(cxGrid1DBTableView1, QStringLiteral("cxGrid1DBTableView1"), dsIntrastatCum,
               {{"cod_nc_8", 101}, {"delivery_terms_code", 88}, {"mode_of_transport_code", 111},
                {"nature_of_transaction_a_code", 130}, {"nature_of_transaction_b_code", 131},
                {"tara_partener", 92}, {"tara_origine", 77}, {"sum_val_lei", 88}, {"sum_net_mass", 90}});
    applyDeclarationGridOptions(cxGrid1DBTableView1);

    cxGrid2 = new DataGrid(this);
    cxGridDBTableView1 = cxGrid2->view();
    cxGridLevel1 = cxGrid2->level();
    cxGridDBTableView1->setDataSet(dsIntrastatDet);
    addColumns(cxGridDBTableView1, QStringLiteral("cxGridDBTableView1"), dsIntrastatDet,
               {{"tip_doc", 58}, {"nr_doc", 63}, {"partener", 120}, {"moneda", 57}, {"delivery_terms_code", 87},
                {"mode_of_transport_code", 110}, {"nature_of_transaction_a_code", 129},
                {"nature_of_transaction_b_code", 130}, {"tara_partener", 84}, {"articol", 120}, {"cant", 42}});
    applyDeclarationGridOptions(cxGridDBTableView1);

    // Tab order runs through both grids, then the buttons and the month picker, in this chain.
    setTabOrder(cxGrid1, cxGrid2);
    setTabOrder(cxGrid2, cxButton1);
    setTabOrder(cxButton1, cxButton2);
    setTabOrder(cxButton2, DateTimePicker1);
    setTabOrder(DateTimePicker1, cxButton3);
    setTabOrder(cxButton3, cxButton4);
    setTabOrder(cxButton4, cxButton5);
}

void TfIntrastat::arrange()
{
    auto* title = new QHBoxLayout;
    title->addWidget(Label3);
    title->addStretch(1);
    title->addWidget(cxButton5, 0, Qt::AlignTop);

    auto* month = new QHBoxLayout;
    month->addWidget(Label4);
    month->addWidget(DateTimePicker1);
    month->addWidget(cxButton1);
    month->addWidget(cxButton2);
    month->addSpacing(12);
    month->addWidget(Label6);
    month->addWidget(LabelPathSave);
    month->setSpacing(6);
    month->addStretch(1);

    auto* centralisedHeading = new QHBoxLayout;
    centralisedHeading->addWidget(Label2);
    centralisedHeading->addWidget(cxButton3);
    centralisedHeading->addStretch(1);

    auto* detailedHeading = new QHBoxLayout;
    detailedHeading->addWidget(Label1);
    detailedHeading->addWidget(cxButton4);
    detailedHeading->addStretch(1);

    // The centralised grid keeps its height; the detailed one takes the rest.
    cxGrid1->setFixedHeight(230);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->addLayout(title);
    page->addLayout(month);
    page->addLayout(centralisedHeading);
    page->addWidget(cxGrid1);
    page->addLayout(detailedHeading);
    page->addWidget(cxGrid2, 1);
}

void TfIntrastat::FormShow()
{
    // Each time the form is shown, the picker resets to the current date, so the month starts as
    // the current one.
    DateTimePicker1->setDate(QDate::currentDate());
}

void TfIntrastat::FormClose()
{
    // Closing both queries means that after the form is reopened, "Prezinta date" must run them
    // again.
    dsIntrastatCum->close();
    dsIntrastatDet->close();
}

void TfIntrastat::cxButton1Click()
{
    // Both queries are closed before their parameters change and reopened after. Any day picked
    // gives the whole month, from its first day to its last.
    dsIntrastatCum->close();
    dsIntrastatDet->close();
    for (PgQuery* query : {dsIntrastatCum, dsIntrastatDet}) {
        query->paramByName(QStringLiteral("pDataIncep")).setAsDateTime(startOfTheMonth(DateTimePicker1->date()));
        query->paramByName(QStringLiteral("pDataSf")).setAsDateTime(endOfTheMonth(DateTimePicker1->date()));
    }
    dsIntrastatCum->open();
    dsIntrastatDet->open();
}

void TfIntrastat::cxButton5Click()
{
    fIntrastatDetalii->show();
}

void TfIntrastat::cxButton2Click()
{
    SaveDialog1.Filter = QStringLiteral("*.xml");
    const QDate picked = DateTimePicker1->dateTimeValue().date();
    // The proposed name is folder + "/Intrastat_" + the locale's short month name + "-" + the year
    // padded to four digits + ".xml". Cancelling returns before the query runs.
    const QString month = QLocale().monthName(picked.month(), QLocale::ShortFormat) + QLatin1Char('-')
                        + QString::number(picked.year()).rightJustified(4, QLatin1Char('0'));
    SaveDialog1.FileName = GetCommonAppDataFolder() + QStringLiteral("/Intrastat_") + month + QStringLiteral(".xml");
    if (!SaveDialog1.execute())
        return;

    // The query is closed first, if open, so that the new parameter takes effect when it is
    // reopened.
    if (dsXML->active())
        dsXML->close();
    // The month is passed as the picker's date value, converted to a float.
    dsXML->paramByName(QStringLiteral("pdataIntrastat")).setAsFloat(DateTimePicker1->dateValue().value);
    dsXML->open();
    // This guard closes dsXML whenever the function leaves, including when the write throws.
    struct CloseQuery {
        PgQuery* query;
        ~CloseQuery() { query->close(); }
    } closeXml{dsXML};

    // The file starts with the UTF-8 byte order mark. Each row's o_gen_xml_intrastat text is
    // appended as UTF-8 followed by CR LF, so with no rows the file holds only the mark.
    QByteArray text("\xEF\xBB\xBF");
    for (dsXML->first(); !dsXML->eof(); dsXML->next())
        text += dsXMLo_gen_xml_intrastat->asString().toUtf8() + "\r\n";
    writeFileSafely(SaveDialog1.FileName, [&](QIODevice& file) { file.write(text); });
    // Set only after the write, so the label names the last file written and LabelPathSaveClick
    // opens that file.
    LabelPathSave->setText(SaveDialog1.FileName);
}

void TfIntrastat::LabelPathSaveClick()
{
    shellOpen(LabelPathSave->text());
}

void TfIntrastat::cxButton3Click()
{
    // No path label is passed, so LabelPathSave keeps showing the last XML file. Both exports
    // share SaveDialog2.
    ExportGridAndOpen(SaveDialog2, cxGrid1, QStringLiteral("/IntrastatCentr_"), nullptr);
}

void TfIntrastat::cxButton4Click()
{
    ExportGridAndOpen(SaveDialog2, cxGrid2, QStringLiteral("/IntrastatDet_"), nullptr);
}
