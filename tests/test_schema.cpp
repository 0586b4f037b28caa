// The sandbox's databases against the columns that the program's queries bind, and the
// declaration XML function against the centralised lines of the same month.
#include "app/Exception.h"
#include "db/DateTime.h"
#include "db/PgQuery.h"
#include "declaration/u_fIntrastat.h"
#include "support/Sandbox.h"
#include "support/SignedInForms.h"

#include <QCryptographicHash>
#include <QMap>
#include <QTest>
#include <QXmlStreamReader>

#include <cmath>

namespace {

// "name kind[ required], ..." where kind is varchar(n), text, boolean, integer, float,
// date or timestamp.
const char* const emitentColumns =
    "emitent varchar(100) required, emitent_corect varchar(100), "
    "operator_parola varchar(256), cod_casier_pos varchar(10), banca_eu_default varchar(100), "
    "cont_banca_eu_default varchar(28), casa varchar(50), moneda varchar(3), "
    "magazie_sursa_default varchar(5), magazie_dest_default varchar(5), functie varchar(30), "
    "eu_punct_lucru varchar(50) required, com_int varchar(25), loc varchar(25), "
    "nr_obiect varchar(20), ci_nume varchar(30), ci_serie varchar(3), ci_nr varchar(25), "
    "ci_elib varchar(25), cnp varchar(25), transport_mijloc varchar(25), "
    "transport_nr varchar(25), em_email_adr varchar(50), tel_fix varchar(30), "
    "tel_mobil varchar(30), em_outgoing_email_server varchar(50), "
    "em_outgoing_email_user varchar(50), em_outgoing_email_psw varchar(50), lang varchar(15), "
    "rol_web varchar(25), rol_win varchar(25), web_theme varchar(25), "
    "este_emitent boolean required, este_operator boolean required, "
    "este_comisionar boolean required, este_sofer boolean required, "
    "da_nu_schimbare_pl boolean required, da_nu_adaugare_partener boolean required, "
    "da_nu_adaugare_articol boolean required, da_nu_acces_la_politica_pret boolean required, "
    "da_nu_modif_data_listare boolean required, "
    "da_nu_acces_limita_creditare boolean required, prez_of_stoc_fact_cl boolean required, "
    "prez_of_stoc_av_exp boolean required, prez_of_stoc_bte boolean required, "
    "prez_of_stoc_bc boolean required, pret_fact_cl_cu_tva boolean required, "
    "da_nu_fact_pe_calc boolean required, da_nu_modif_nr_fact_pe_calc boolean required, "
    "da_nu_fact_autocopy boolean required, da_nu_aviz_autocopy boolean required, "
    "da_nu_modif_data_livrare boolean required, da_nu_fact_ci_rosu boolean, "
    "em_outgoing_email_secure boolean required, em_outlook boolean required, "
    "discontinued boolean required, vede_pret_stoc boolean, da_nu_generare_op boolean required, "
    "nr_zile_prezentare_doc integer, em_outgoing_email_port integer, "
    "proc_comisionar float, "
    "ci_data_elib date, data_ins date required, "
    "data_export timestamp, data_import timestamp";

// The company record's columns (table eu), in the same format. Like every list here, it is
// compared in ordinal order, so moving a column in the table fails the row just as renaming or
// retyping it would.
const char* const euColumns =
    "cod_cci varchar(20) required, atribut_fiscal varchar(3), tip_societate varchar(20), "
    "reg_comert_jud varchar(5), reg_comert_nr varchar(7), reg_comert_jud_suc varchar(5), "
    "reg_comert_nr_suc varchar(7), cnp_a varchar(13), eu varchar(100), eu_sediu varchar(30), "
    "trezoreria varchar(100), trezoreria_cont varchar(28), tara varchar(3) required, "
    "localit varchar(30) required, adresa varchar(100) required, telefon varchar(50), "
    "fax varchar(50), email_adr varchar(50), web_adr varchar(50), nr_insp_munca varchar(15), "
    "formula_calcul_co varchar(30), formula_calcul_avans_q varchar(30), "
    "nr_autorizatie_alcool varchar(30), metoda_stoc varchar(4) required, "
    "tip_contabilitate varchar(20) required, strada varchar(50), nr_strada varchar(10), "
    "bloc varchar(10), scara varchar(5), etaj varchar(5), apt varchar(5), sector varchar(1), "
    "cod_postal_adresa varchar(6), sup_eu_denumire varchar(100), sup_eu_cui varchar(13), "
    "eu_cui varchar(13), eu_cif varchar(13), eu_reprezentant_legal varchar(100), "
    "cod_caen varchar(6), tip_administrare_soc varchar(50), capital_social varchar(100), "
    "casa_asig_sanatate varchar(2), nr_licenta_turism varchar(20), mod_plata_tva varchar(20), "
    "gln varchar(13), reges_cod_tip_angajator varchar(20), "
    "reges_cod_forma_organizare varchar(70), reges_cod_forma_juridica varchar(48), "
    "reges_cod_tip_societate varchar(30), reges_cod_forma_proprietate varchar(8), "
    "reges_cod_act_id_pf varchar(25), "
    "jas_ip text, jas_ip_ext text, "
    "da_nu_modif_ore_prez boolean, da_nu_dimin_avans_cu_ret boolean, "
    "da_nu_scadere_stoc_in_viitor boolean required, da_nu_impozit_profit boolean required, "
    "da_nu_nevoi_firma boolean required, da_nu_platitor_tva_in_vama boolean, "
    "prez_of_stoc_fact_cl boolean required, da_nu_postcalcul boolean required, "
    "prez_of_stoc_av_exp boolean required, prez_of_stoc_bte boolean required, "
    "prez_of_stoc_bc boolean required, pret_fact_cl_cu_tva boolean required, "
    "pret_nir_cu_tva boolean required, pret_cmd_client_cu_tva boolean required, "
    "da_nu_tva_neexigibil boolean required, da_nu_list_fact_pr_ctl boolean required, "
    "da_nu_list_fact_neop_stoc boolean required, da_nu_bon_pe_calc boolean required, "
    "da_nu_cmd_pe_extrasb boolean required, da_nu_fact_pe_calc boolean required, "
    "da_nu_fact_autocopy boolean required, da_nu_aviz_autocopy boolean required, "
    "da_nu_nir_in_mag_dest boolean required, "
    "da_nu_politica_pret_punct_lucru boolean required, "
    "da_nu_nota_c_fara_restrictie boolean required, da_nu_mon_cont_tip_doc boolean required, "
    "da_nu_balanta_pe_obiective boolean required, da_nu_rezervare_stoc boolean required, "
    "da_nu_contare_avz_c boolean required, da_nu_contare_nirad boolean required, "
    "da_nu_autoinchidere_cmd_client boolean required, "
    "da_nu_autoinchidere_cmd_furn boolean required, "
    "da_nu_institutie_publica boolean required, da_nu_balanta_pe_subunitati boolean required, "
    "da_nu_b_casa_stoc boolean required, da_nu_b_casa_articol boolean required, "
    "da_nu_salarii_in_postcalcul boolean required, da_nu_turism_in_comision boolean required, "
    "da_nu_confirmare_comanda boolean required, da_nu_micro_intreprindere boolean required, "
    "da_nu_tva_nededus_cont_separat boolean required, "
    "formula_calcul_penalitati integer, rotunjire_avans integer, rotunjire_lichidare integer, "
    "nr_pers_hand_suta_ang float, proc_avans_co float, proc_avans float, "
    "proc_diminuare_bugetari float, proc_impozit_profit float, proc_deductibilitate float, "
    "norma float required, val_limita_casa_lei float, proc_penaliz_intirziere float, "
    "cod_forma_proprietate float, cod_forma_organizare float, cod_tip_societate float, "
    "cod_siruta float, "
    "reg_comert_data date, reg_comert_data_suc date, data_incep_activitate date required, "
    "data_gen_fact date, data_denominare date required, data_avans date, data_lichidare date";

// The arrival-detail view's columns. None of them carries required, and the four code columns have
// the same lengths as the columns of the same name in settingsColumns.
const char* const arrivalLineColumns =
    "data_doc date, tip_doc varchar(7), nr_doc varchar(15), partener varchar(100), "
    "moneda varchar(3), curs float, delivery_terms_code varchar(25), "
    "mode_of_transport_code varchar(20), nature_of_transaction_a_code varchar(50), "
    "nature_of_transaction_b_code varchar(50), tara_partener varchar(3), articol varchar(200), "
    "um varchar(5), cant float, val_mon float, val_lei float, tara_origine varchar(3), "
    "cod_nc_8 text, greutate_neta float, greutate_bruta float, capacitate_litri float, su text, "
    "greutate_unitara_intrastat float, cant_su float, um_articol varchar(5), "
    "um_coresp_articol varchar(5), um_coresp2_articol varchar(5), coef_um_coresp float, "
    "coef_um_coresp2 float, coef_transf float, pret_unitar float, greutate_intrastat float, "
    "val_intrastat_su float, net_mass float, qty_in_sppl_units float";

// The article list's fields after the key column the program never reads.
const char* const articleColumns =
    "id integer required, articol varchar(200) required, da_nu_stocabil boolean required, "
    "cod_art varchar(20), cod_nc varchar(23), cod_bare varchar(20), greutate_neta float, "
    "greutate_bruta float, capacitate_litri float, tara_origine_probabila varchar(3), "
    "um varchar(5) required, um_coresp varchar(5), coef_um_coresp float, um_coresp2 varchar(5), "
    "coef_um_coresp2 float";

// config_intrastat, the declaration settings that the settings screen edits. Its first five
// columns are in the order the settings test's Column enum numbers them.
const char* const settingsColumns =
    "last_name text, first_name text, email_adr text, phone text, "
    "delivery_terms_code varchar(25), mode_of_transport_code varchar(20), "
    "nature_of_transaction_a_code varchar(50), nature_of_transaction_b_code varchar(50)";

// m_firma lives in the directory database, not in a company database. demoCompaniesSignIn reads
// its ip, port, db_name and pw_hash_type to find a company.
const char* const directoryColumns =
    "nume_firma varchar(200) required, ip text, port integer, db_name text, activ boolean, "
    "m_site boolean required, pw_hash_type varchar(23)";

// The declaration screen's own centralised lines for the month of the day, as text
// (floats with every digit; null as a null QString).
QList<QStringList> centralisedLines(const QString& database, QDate day)
{
    // The screen's query is used only while forms is alive, so every value is copied into plain
    // strings before the function returns and forms is destroyed.
    SignedInForms forms(database);
    PgQuery* cum = fIntrastat->dsIntrastatCum;
    // The two month bounds are derived from day, and both parameters must be set before open().
    cum->paramByName(QStringLiteral("pDataIncep")).setAsDateTime(startOfTheMonth(day));
    cum->paramByName(QStringLiteral("pDataSf")).setAsDateTime(endOfTheMonth(day));
    cum->open();
    QList<QStringList> lines;
    // Rows are read in the query's own order. The test matches item i of the XML to row i, so that
    // order is part of what is checked.
    for (cum->first(); !cum->eof(); cum->next()) {
        QStringList line;
        for (int f = 0; f < cum->fieldCount(); ++f) {
            const Field& field = cum->field(f);
            // A null field stays a null QString, distinct from an empty one, because the test
            // calls line[7].isNull() to decide whether the supplementary-quantity check applies.
            if (field.isNull())
                line << QString();
            else
                line << (field.dataType() == DataType::Float ? QString::number(field.asFloat(), 'g', 17) : field.asString());
        }
        lines << line;
    }
    return lines;
}

// Splits on every comma and trims each piece. For example, "a text, b integer required" gives ["a
// text", "b integer required"]. No kind in the lists contains a comma, so each piece is one
// column.
QStringList expectedColumns(const char* list)
{
    QStringList columns;
    for (const QString& column : QString::fromLatin1(list).split(QLatin1Char(',')))
        columns.append(column.trimmed());
    return columns;
}

// Builds the same "name kind[ required]" strings from information_schema, for the public schema
// and in ordinal order. Character varying becomes varchar(n) using its maximum length, double
// precision becomes float, timestamp without time zone becomes timestamp, and any other type keeps
// its own name. A NOT NULL column gets " required". For example, a non-null varchar of 100 named
// emitent gives "emitent varchar(100) required".
QStringList actualColumns(const QString& database, const QString& relation)
{
    const auto rows = sandbox::query(database, QStringLiteral(
        "select column_name || ' ' ||"
        "       case data_type"
        "           when 'character varying' then 'varchar(' || character_maximum_length || ')'"
        "           when 'double precision' then 'float'"
        "           when 'timestamp without time zone' then 'timestamp'"
        "           else data_type"
        "       end ||"
        "       case when is_nullable = 'NO' then ' required' else '' end "
        "from information_schema.columns "
        "where table_schema = 'public' and table_name = $1 "
        "order by ordinal_position"), {relation});
    QStringList columns;
    // Each row holds only the one selected column.
    for (const QStringList& row : rows)
        columns.append(row[0]);
    return columns;
}

// A declaration as read back: the root, the header's leaves and each item's leaves
// (OrderNr among them).
struct Declaration {
    // Local name of the first start element, such as InsNewArrival or InsNillArrival.
    QString root;
    QString rootNamespace;
    // Text of each element outside any InsArrivalItem, keyed by its local name. A name that
    // repeats keeps the concatenation of all its texts.
    QMap<QString, QString> header;
    // One map per InsArrivalItem, in document order, holding its OrderNr attribute and the text of
    // the elements inside it.
    QList<QMap<QString, QString>> items;
};

// Joins the lines with newlines and walks the document once, keeping the names of the open
// elements in open. Text goes to the innermost open element's name: into the last item while an
// InsArrivalItem is open, and into the header otherwise. error is written only when the reader
// fails, so callers pass an empty string and test it afterwards. The partly read declaration is
// still returned.
Declaration parse(const QStringList& lines, QString* error)
{
    Declaration declaration;
    QXmlStreamReader reader(lines.join(QLatin1Char('\n')));
    QStringList open;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QString name = reader.name().toString();
            // Nothing is open yet, so this element is the root.
            if (open.isEmpty()) {
                declaration.root = name;
                declaration.rootNamespace = reader.namespaceUri().toString();
            }
            // The item's map is created at its start tag, before any of its children's text
            // arrives, so items.last() is the current item whenever an InsArrivalItem is open.
            if (name == QLatin1String("InsArrivalItem")) {
                declaration.items.append(QMap<QString, QString>());
                declaration.items.last().insert(QStringLiteral("OrderNr"),
                                                reader.attributes().value(QLatin1String("OrderNr")).toString());
            }
            open.append(name);
        } else if (reader.isEndElement()) {
            // QXmlStreamReader checks tag nesting itself, so each end tag reported here closes the
            // innermost name in open.
            open.removeLast();
        } else if (reader.isCharacters() && !open.isEmpty()) {
            // Text may arrive in pieces around entity references.
            auto& target = open.contains(QLatin1String("InsArrivalItem")) ? declaration.items.last()
                                                                            : declaration.header;
            // Whitespace between child elements also arrives as characters and is added under the
            // enclosing element's name. The leaves the tests look up hold only their own text.
            target[open.last()] += reader.text();
        }
    }
    // The reader stops at its first error, so the message names the line where parsing stopped.
    if (reader.hasError())
        *error = QStringLiteral("line %1: %2").arg(reader.lineNumber()).arg(reader.errorString());
    return declaration;
}

// The day as TDateTime's numeric value, printed with 17 significant digits so it reaches the
// $1::double precision cast with no digit lost.
QString dayCount(QDate day)
{
    return QString::number(TDateTime::fromDate(day).value, 'g', 17);
}

// Each row of o_gen_xml_intrastat is one line of the declaration, in the order returned. parse
// joins them back together with newlines.
QStringList xmlLines(const QString& database, QDate day)
{
    QStringList lines;
    for (const QStringList& row : sandbox::query(
             database, QStringLiteral("select * from o_gen_xml_intrastat($1::double precision)"), {dayCount(day)}))
        lines.append(row[0]);
    return lines;
}

// The date comes from current_date in the demo database, not from the test machine's clock, so the
// months chosen agree with what the database calls today. It arrives as ISO text such as
// 2025-05-07.
QDate serverToday()
{
    return QDate::fromString(sandbox::query(sandbox::demoDatabase(), QStringLiteral("select current_date"))[0][0],
                             Qt::ISODate);
}

// For example, 2024-02-10 gives 2024-02-01 here and 2024-02-29 on the next line.
QDate firstOfMonth(QDate day) { return QDate(day.year(), day.month(), 1); }
QDate lastOfMonth(QDate day) { return QDate(day.year(), day.month(), day.daysInMonth()); }

// Whole lei or kilograms as the declaration writes them from a sum.
bool roundedFrom(const QString& written, double sum)
{
    // written must be a whole number no further than 0.5 from sum, with 1e-6 of slack for floating
    // error. For a sum of 12.5, both "12" and "13" pass; for 12.4 only "12" does; and "12.5" never
    // does. An empty written reads as 0.
    return std::fabs(written.toDouble() - sum) <= 0.5 + 1e-6 && written.toDouble() == std::round(written.toDouble());
}

}  // namespace

// Lets DemoCompany serve as a QTest data column in demoCompaniesSignIn_data.
Q_DECLARE_METATYPE(sandbox::DemoCompany)

class TestSchema : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs these slots in the order they are declared, and a slot whose name ends in _data
    // supplies the rows for the slot of the same name.
    void columnsMatchTheFieldLists_data();
    void columnsMatchTheFieldLists();
    void demoCompaniesSignIn_data();
    void demoCompaniesSignIn();
    void articleCodeIsUniqueButOptional();
    void declarationHoldsOneItemPerCentralisedLine_data();
    void declarationHoldsOneItemPerCentralisedLine();
    void monthWithoutArrivalsGivesANilDeclaration();
    void anyDayGivesTheDeclarationOfItsMonth_data();
    void anyDayGivesTheDeclarationOfItsMonth();
    void declarationEscapesTexts();
};

// Each row names the database to ask, the table or view, and its expected column list. m_firma is
// read from the directory database and every other relation from the demo company's database.
void TestSchema::columnsMatchTheFieldLists_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("relation");
    QTest::addColumn<QStringList>("expected");

    const QString company = sandbox::demoDatabase();
    QTest::newRow("m_firma") << sandbox::directoryDatabase() << "m_firma" << expectedColumns(directoryColumns);
    QTest::newRow("emitent") << company << "emitent" << expectedColumns(emitentColumns);
    QTest::newRow("aplicatie_mob") << company << "aplicatie_mob"
                                   << expectedColumns("aplicatie_mob varchar(100) required, "
                                                      "activ boolean required, obs text");
    QTest::newRow("aplicatie_mob_emitent") << company << "aplicatie_mob_emitent"
                                           << expectedColumns("aplicatie_mob varchar(100) required, "
                                                              "emitent varchar(100) required, rol text");
    QTest::newRow("eu") << company << "eu" << expectedColumns(euColumns);
    QTest::newRow("view_intrastat_intrari_detaliat") << company << "view_intrastat_intrari_detaliat"
                                                     << expectedColumns(arrivalLineColumns);
    QTest::newRow("config_intrastat") << company << "config_intrastat" << expectedColumns(settingsColumns);
    QTest::newRow("articol") << company << "articol" << expectedColumns(articleColumns);
}

void TestSchema::columnsMatchTheFieldLists()
{
    QFETCH(QString, database);
    QFETCH(QString, relation);
    QFETCH(QStringList, expected);
    // QCOMPARE on the two lists fails on any difference of name, kind, required or position, and
    // reports the first index where they differ.
    QCOMPARE(actualColumns(database, relation), expected);
}

// Two demo companies. For the one marked HashSHA2, the password column holds the lower-case hex
// SHA-256 of the UTF-8 password. For the other, pw_hash_type is expected as a null QString and the
// password is stored as typed.
void TestSchema::demoCompaniesSignIn_data()
{
    QTest::addColumn<sandbox::DemoCompany>("company");
    QTest::addColumn<QString>("hashType");
    QTest::addColumn<QString>("storedPassword");

    const sandbox::DemoCompany hashed = sandbox::hashedDemo();
    QTest::newRow("digest") << hashed << "HashSHA2"
                            << QString::fromLatin1(QCryptographicHash::hash(hashed.password.toUtf8(),
                                                                            QCryptographicHash::Sha256).toHex());
    const sandbox::DemoCompany plain = sandbox::plainDemo();
    QTest::newRow("as typed") << plain << QString() << plain.password;
}

void TestSchema::demoCompaniesSignIn()
{
    QFETCH(sandbox::DemoCompany, company);
    QFETCH(QString, hashType);
    QFETCH(QString, storedPassword);

    const auto directory = sandbox::query(
        sandbox::directoryDatabase(),
        QStringLiteral("select ip, port, db_name, pw_hash_type from m_firma where nume_firma = $1"), {company.name});
    QCOMPARE(directory, (QList<QStringList>{{QStringLiteral("127.0.0.1"), QString::number(sandbox::port()),
                                             company.database, hashType}}));

    // The three lookups a sign-in makes must each find a row: the user with the stored password,
    // an active mobile application matched without regard to case, and a role linking the user to
    // that application.
    QVERIFY(!sandbox::query(company.database,
                            QStringLiteral("select eu_punct_lucru from emitent where emitent = $1 and operator_parola = $2"),
                            {company.user, storedPassword}).isEmpty());
    QVERIFY(!sandbox::query(company.database,
                            QStringLiteral("select * from aplicatie_mob where lower(aplicatie_mob) = lower($1) and activ"),
                            {QStringLiteral("Balvisto")}).isEmpty());
    QVERIFY(!sandbox::query(company.database,
                            QStringLiteral("select rol from aplicatie_mob_emitent "
                                           "where emitent = $1 and lower(aplicatie_mob) = lower($2)"),
                            {company.user, QStringLiteral("Balvisto")}).isEmpty());
}

// A fresh company database keeps the inserted articles away from demo data. Two articles with a
// null code must both be accepted. A second X-1 must raise EDatabaseError with "duplicate key" in
// its message; if it doesn't, the QFAIL ends the test.
void TestSchema::articleCodeIsUniqueButOptional()
{
    const QString database = sandbox::createCompanyDatabase();
    const QString insert = QStringLiteral("insert into articol (articol, cod_art, um) values ($1, $2, 'buc')");
    sandbox::execute(database, insert, {QStringLiteral("Fara cod 1"), QString()});
    sandbox::execute(database, insert, {QStringLiteral("Fara cod 2"), QString()});
    sandbox::execute(database, insert, {QStringLiteral("Cu cod"), QStringLiteral("X-1")});
    try {
        sandbox::execute(database, insert, {QStringLiteral("Alt articol"), QStringLiteral("X-1")});
        QFAIL("a second article with the code X-1 was accepted");
    } catch (const EDatabaseError& e) {
        QVERIFY2(e.message().contains(QLatin1String("duplicate key")), e.what());
    }
}

// Days taken from the server's date: today, and the first day of the previous month. For example,
// 2025-03-31 gives 2025-02-01.
void TestSchema::declarationHoldsOneItemPerCentralisedLine_data()
{
    QTest::addColumn<QDate>("day");
    const QDate today = serverToday();
    QTest::newRow("current month") << today;
    QTest::newRow("previous month") << firstOfMonth(today).addMonths(-1);
}

// The declaration function's XML for the day's month must parse and carry the arrival root and
// namespace. It must name the month as yyyy-MM in RefPeriod and hold one InsArrivalItem for each
// line of the declaration screen's cumulative query, in the same order.
void TestSchema::declarationHoldsOneItemPerCentralisedLine()
{
    QFETCH(QDate, day);
    const QString database = sandbox::demoDatabase();
    QString error;
    const Declaration declaration = parse(xmlLines(database, day), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(declaration.root, QStringLiteral("InsNewArrival"));
    QCOMPARE(declaration.rootNamespace, QStringLiteral("http://www.intrastat.ro/xml/InsSchema"));
    QCOMPARE(declaration.header.value(QStringLiteral("RefPeriod")), day.toString(QStringLiteral("yyyy-MM")));
    QCOMPARE(declaration.header.value(QStringLiteral("LastName")), QStringLiteral("Popescu"));

    const auto lines = centralisedLines(database, day);
    // Without arrivals in the month, both lists would be empty and the loop would prove nothing,
    // so the demo data must have some.
    QVERIFY(!lines.isEmpty());
    QCOMPARE(declaration.items.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList& line = lines[i];
        const QMap<QString, QString>& item = declaration.items[i];
        QCOMPARE(item.value(QStringLiteral("OrderNr")), QString::number(i + 1));
        // line[0] to line[7] are the code columns, compared as text. line[8], line[9] and line[10]
        // are sums, compared by roundedFrom.
        QCOMPARE(item.value(QStringLiteral("Cn8Code")), line[0]);
        QCOMPARE(item.value(QStringLiteral("DeliveryTermsCode")), line[1]);
        QCOMPARE(item.value(QStringLiteral("ModeOfTransportCode")), line[2]);
        QCOMPARE(item.value(QStringLiteral("NatureOfTransactionACode")), line[3]);
        QCOMPARE(item.value(QStringLiteral("NatureOfTransactionBCode")), line[4]);
        QCOMPARE(item.value(QStringLiteral("CountryOfConsignment")), line[5]);
        QCOMPARE(item.value(QStringLiteral("CountryOfOrigin")), line[6]);
        QCOMPARE(item.value(QStringLiteral("SupplUnitCode")), line[7]);
        QVERIFY2(roundedFrom(item.value(QStringLiteral("InvoiceValue")), line[8].toDouble()),
                 qPrintable(item.value(QStringLiteral("InvoiceValue")) + " from " + line[8]));
        const double netMass = line[9].toDouble();
        // Net mass under 1 kg is written as 1; anything else is rounded. For example, 0.3 gives
        // "1" and 2.6 gives "3".
        QVERIFY2(netMass < 1 ? item.value(QStringLiteral("NetMass")) == QLatin1String("1")
                             : roundedFrom(item.value(QStringLiteral("NetMass")), netMass),
                 qPrintable(item.value(QStringLiteral("NetMass")) + " from " + line[9]));
        // The supplementary quantity is checked only for lines that have a supplementary unit
        // code, which is why centralisedLines keeps null apart from empty.
        if (!line[7].isNull())
            QVERIFY2(roundedFrom(item.value(QStringLiteral("QtyInSupplUnits")), line[10].toDouble()),
                     qPrintable(item.value(QStringLiteral("QtyInSupplUnits")) + " from " + line[10]));
    }
}

// Finds the earliest month, from the month of the first arrival up to the current one, in which
// the arrival view has no line with data_doc in [m, m + 1 month). For example, arrivals in January
// and March only give February. The test fails if every month has arrivals.
void TestSchema::monthWithoutArrivalsGivesANilDeclaration()
{
    const QString database = sandbox::demoDatabase();
    const auto empty = sandbox::query(database, QStringLiteral(
        "select m::date from generate_series((select date_trunc('month', min(data_doc)) "
        "                                     from view_intrastat_intrari_detaliat),"
        "                                    date_trunc('month', current_date), interval '1 month') m "
        "where not exists (select from view_intrastat_intrari_detaliat "
        "                  where data_doc >= m and data_doc < m + interval '1 month') "
        "order by 1 limit 1"));
    QVERIFY2(!empty.isEmpty(), "the demo data has no month without arrivals");
    const QDate month = QDate::fromString(empty[0][0], Qt::ISODate);

    QString error;
    // A day ten days into the month is passed, not its first day. The nil declaration must still
    // carry InsNillArrival, that month in RefPeriod, and no items.
    const Declaration declaration = parse(xmlLines(database, month.addDays(9)), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(declaration.root, QStringLiteral("InsNillArrival"));
    QCOMPARE(declaration.header.value(QStringLiteral("RefPeriod")), month.toString(QStringLiteral("yyyy-MM")));
    QVERIFY(declaration.items.isEmpty());
}

// The first, fifteenth and last day of the previous month, for example 2025-04-01, 2025-04-15 and
// 2025-04-30.
void TestSchema::anyDayGivesTheDeclarationOfItsMonth_data()
{
    QTest::addColumn<QDate>("day");
    const QDate first = firstOfMonth(serverToday()).addMonths(-1);
    QTest::newRow("first day") << first;
    QTest::newRow("mid-month") << first.addDays(14);
    QTest::newRow("last day") << lastOfMonth(first);
}

void TestSchema::anyDayGivesTheDeclarationOfItsMonth()
{
    QFETCH(QDate, day);
    // Drops any line holding <CreateDt>, the creation time, which may differ between the two
    // calls.
    const auto withoutCreationTime = [](QStringList lines) {
        lines.removeIf([](const QString& line) { return line.contains(QLatin1String("<CreateDt>")); });
        return lines;
    };
    const QString database = sandbox::demoDatabase();
    // The rest of the document must be identical, line for line, to the one made from the first of
    // the month.
    QCOMPARE(withoutCreationTime(xmlLines(database, day)),
             withoutCreationTime(xmlLines(database, firstOfMonth(day))));
}

// Values containing &, <, >, double quotes, an apostrophe, a closing tag and Romanian diacritics
// are stored through bound parameters, so they reach the tables exactly. The XML must then parse
// without error and give them back unchanged in FirmName and LastName, which holds only if the
// function escapes them.
void TestSchema::declarationEscapesTexts()
{
    const QString database = sandbox::createCompanyDatabase();
    const QString firm = QStringLiteral("Alfa & <Beta> \"Import\" Ştefăneşti SRL");
    const QString lastName = QStringLiteral("O'Neil </LastName>");
    sandbox::execute(database, QStringLiteral("update eu set eu = $1"), {firm});
    sandbox::execute(database, QStringLiteral("update config_intrastat set last_name = $1"), {lastName});

    QString error;
    const Declaration declaration = parse(xmlLines(database, serverToday()), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(declaration.header.value(QStringLiteral("FirmName")), firm);
    QCOMPARE(declaration.header.value(QStringLiteral("LastName")), lastName);
}

// QTEST_MAIN provides an application object for the forms that centralisedLines creates.
QTEST_MAIN(TestSchema)
#include "test_schema.moc"
