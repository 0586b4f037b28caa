// The reporting queries of the declaration screen and the XML function's query.
#include "u_fIntrastat.h"

#include "common/u_dmCon.h"
#include "db/FieldList.h"
#include "db/PgQuery.h"

// Builds the form's three queries, all on dmCon->conVyk and owned by the form: a grouped summary
// and a detail listing of view_intrastat_intrari_detaliat over one date range, and dsXML, which
// calls the server function that builds the XML. Each query's field list is declared here with
// types and sizes that follow its select list.
void TfIntrastat::createQueries()
{
    // Seven blanks, used only as filler lines in the statement text; they change nothing in the
    // SQL.
    const QString blanks7(7, QLatin1Char(' '));
    dsIntrastatCum = new PgQuery(QStringLiteral("dsIntrastatCum"), this);
    dsIntrastatCum->setConnection(dmCon->conVyk);
    dsIntrastatCum->setReadOnly(true);
    // Per code, terms, transport, transaction codes, countries and su, the summary adds the value
    // in lei, the net mass as cant times the unit Intrastat weight, and the quantity in
    // supplementary units as cant times cant_su. The varchar casts match the field sizes declared
    // below. The lines starting with -- are SQL comments, so those code filters do not apply.
    dsIntrastatCum->setSQL({
        "select cod_nc_8,",
        "       delivery_terms_code::varchar(25),",
        "       mode_of_transport_code::varchar(20),",
        "       nature_of_transaction_a_code::varchar(50),",
        "       nature_of_transaction_b_code::varchar(50),",
        "       tara_partener,",
        "       tara_origine, ",
        "       su,",
        blanks7,
        "       sum(val_lei) as sum_val_lei,",
        blanks7,
        "       sum(cant * greutate_unitara_intrastat) as sum_net_mass,",
        " ",
        "       sum(cant * cant_su) as sum_qty_in_sppl_units",
        "",
        "from view_intrastat_intrari_detaliat",
        "where data_doc between :pDataIncep and :pDataSf",
        " -- and cod_nc_8 = '20011000'",
        " -- and cod_nc_8 = '22021000'",
        "",
        "group by cod_nc_8,",
        "         delivery_terms_code,",
        "         mode_of_transport_code,",
        "         nature_of_transaction_a_code,",
        "         nature_of_transaction_b_code,",
        "         tara_partener,",
        "         tara_origine,",
        "         su",
        "order by cod_nc_8,",
        "         delivery_terms_code,",
        "         mode_of_transport_code,",
        "         nature_of_transaction_a_code,",
        "         nature_of_transaction_b_code,",
        "         tara_partener,",
        "         tara_origine,",
        "         su",
        ";",
        "",
    });
    // Both bounds of between are inclusive: a range from the 1st to the 31st keeps the rows of
    // both days.
    dsIntrastatCum->addParam(QStringLiteral("pDataIncep"), DataType::Date);
    dsIntrastatCum->addParam(QStringLiteral("pDataSf"), DataType::Date);
    // cod_nc_8 and su are declared as wide memos with no size; the two country codes are declared
    // as three-character strings.
    addFieldList(*dsIntrastatCum, DataType::WideMemo, "cod_nc_8|");
    // Declares the four cast columns with the sizes of their casts (25, 20, 50, 50).
    for (auto [name, size] : {std::pair{"delivery_terms_code", 25}, {"mode_of_transport_code", 20},
                              {"nature_of_transaction_a_code", 50}, {"nature_of_transaction_b_code", 50}})
        dsIntrastatCum->addField({QString::fromLatin1(name), DataType::WideString, size, false, true});
    addFieldList(*dsIntrastatCum, DataType::WideString, "tara_partener 3|tara_origine 3|");
    addFieldList(*dsIntrastatCum, DataType::WideMemo, "su|");
    // The three sums are declared as floats with size 0.
    for (const char* name : {"sum_val_lei", "sum_net_mass", "sum_qty_in_sppl_units"})
        dsIntrastatCum->addField({QString::fromLatin1(name), DataType::Float, 0, false, true});

    dsIntrastatDet = new PgQuery(QStringLiteral("dsIntrastatDet"), this);
    dsIntrastatDet->setConnection(dmCon->conVyk);
    dsIntrastatDet->setReadOnly(true);
    // Sorting by code and then by item, date, number and type keeps each code's documents together
    // in the order of the summary's first key.
    dsIntrastatDet->setSQL({
        "select * from view_intrastat_intrari_detaliat",
        "where data_doc between :pDataIncep and :pDataSf",
        "order by cod_nc_8,",
        "         articol,",
        "         data_doc,",
        "         nr_doc,",
        "         tip_doc",
        ";",
        "",
    });
    // Stored with this spelling; parameter names match without regard to letter case.
    dsIntrastatDet->addParam(QStringLiteral("pDaTaIncep"), DataType::Date);
    dsIntrastatDet->addParam(QStringLiteral("pDataSf"), DataType::Date);
    // Declares the columns the grid reads from the view's select *, by type group; a name followed
    // by a number gets that number as its size.
    addFieldList(*dsIntrastatDet, DataType::Date, "data_doc|");
    addFieldList(*dsIntrastatDet, DataType::WideString, "tip_doc 7|nr_doc 15|partener 100|moneda 3|");
    addFieldList(*dsIntrastatDet, DataType::Float, "curs|");
    addFieldList(*dsIntrastatDet, DataType::WideString,
                 "delivery_terms_code 25|mode_of_transport_code 20|nature_of_transaction_a_code 50|"
                 "nature_of_transaction_b_code 50|tara_partener 3|articol 200|um 5|");
    addFieldList(*dsIntrastatDet, DataType::Float, "cant|val_mon|val_lei|");
    addFieldList(*dsIntrastatDet, DataType::WideString, "tara_origine 3|");
    addFieldList(*dsIntrastatDet, DataType::WideMemo, "cod_nc_8|");
    addFieldList(*dsIntrastatDet, DataType::Float, "greutate_neta|greutate_bruta|capacitate_litri|");
    addFieldList(*dsIntrastatDet, DataType::WideMemo, "su|");
    addFieldList(*dsIntrastatDet, DataType::Float, "greutate_unitara_intrastat|cant_su|");
    addFieldList(*dsIntrastatDet, DataType::WideString, "um_articol 5|um_coresp_articol 5|um_coresp2_articol 5|");
    addFieldList(*dsIntrastatDet, DataType::Float,
                 "coef_um_coresp|coef_um_coresp2|coef_transf|pret_unitar|greutate_intrastat|val_intrastat_su|"
                 "net_mass|qty_in_sppl_units|");

    // Unlike the two reports, dsXML is not set read-only.
    dsXML = new PgQuery(QStringLiteral("dsXML"), this);
    dsXML->setConnection(dmCon->conVyk);
    dsXML->setSQL({"SELECT * FROM o_gen_xml_intrastat(:pdataIntrastat)"});
    // The parameter is declared as DataType::Unknown, not Date.
    dsXML->addParam(QStringLiteral("pdataIntrastat"), DataType::Unknown);
    // The returned field is kept in dsXMLo_gen_xml_intrastat, so the generated text can be read
    // without looking the field up by name.
    dsXMLo_gen_xml_intrastat = &dsXML->addField({QStringLiteral("o_gen_xml_intrastat"), DataType::WideMemo, 0, false, true});
}
