/*
 * Builds, once, the database connections and preset queries and commands that the rest of the
 * program reaches through the global dmCon, together with the grid style sheet that the
 * declaration grids point to. The constructor runs the create steps in a fixed order. Connections
 * come first, because each query and command is bound to a connection pointer at the moment it is
 * made. Queries get their SQL, named parameters and typed field lists here, but no call here opens
 * them; callers set the parameters and open them. Every component is created with this object as
 * its owner, and the defaulted destructor deletes nothing itself.
 */
#include "u_dmCon.h"

#include "DeploymentSettings.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/FieldList.h"
#include "db/PgQuery.h"

// Stays null until a TdmCon is built. The declaration screens read it, for conVyk and for the
// style sheet, so it must be set before they are created.
TdmCon* dmCon = nullptr;

namespace {
// Every connection made through makeConnection signs in under this one account, with the password
// taken from the deployment settings.
const QString kAccount = QStringLiteral("vyk");

// Only sets properties on a new connection; no call here opens it.
PgConnection* makeConnection(QObject* owner, const QString& name, const QString& host, int port,
                             const QString& database, SslMode mode, const QString& password)
{
    auto* connection = new PgConnection(name, owner);
    connection->setServer(host);
    connection->setPort(port);
    connection->setDatabase(database);
    connection->setUsername(kAccount);
    connection->setPassword(password);
    connection->setSslMode(mode);
    return connection;
}

// Binds a new query to the given connection and SQL lines; the caller adds the parameters and
// fields afterwards.
PgQuery* makeQuery(QObject* owner, const QString& name, PgConnection* connection, const QStringList& sql)
{
    auto* query = new PgQuery(name, owner);
    query->setConnection(connection);
    query->setSQL(sql);
    return query;
}
}  // namespace

TdmCon::TdmCon()
{
    setObjectName(QStringLiteral("dmCon"));
    // The settings are loaded once and handed to both steps that need hosts, ports or the
    // password.
    const DeploymentSettings deployment = DeploymentSettings::load();
    // Must run first: the later steps pass conVyk to each query and command, and it is null until
    // here.
    createConnections(deployment);
    createSignInQueries();
    // Fills the style-sheet member in place; grids later take its address, which stays valid while
    // dmCon lives.
    createStyleSheet();
    createGrantQuery();
    // Also reads the deployment settings, for the host, port and password of conVykGen.
    createUnusedComponents(deployment);
}

TdmCon::~TdmCon() = default;

void TdmCon::createConnections(const DeploymentSettings& deployment)
{
    // The company database uses the fixed port 5432, the PostgreSQL default. The directory
    // database takes both its host and its port from the deployment settings. Both require SSL.
    conVyk = makeConnection(this, QStringLiteral("conVyk"), deployment.companyHost, 5432, QStringLiteral("vyk1"),
                            SslMode::smRequire, deployment.accountPassword);
    conVykMob = makeConnection(this, QStringLiteral("conVykMob"), deployment.directoryHost, deployment.directoryPort,
                               QStringLiteral("vyk_mob"), SslMode::smRequire, deployment.accountPassword);
}

void TdmCon::createSignInQueries()
{
    // Returns rows only when both the emitent name and the password match exactly; both are passed
    // as string parameters.
    dsEmitent = makeQuery(this, QStringLiteral("dsEmitent"), conVyk,
                          {"select *", "from emitent", "where emitent = :pEmitent", "  and operator_parola = :pP", ";"});
    dsEmitent->addParam(QStringLiteral("pEmitent"), DataType::String);
    dsEmitent->addParam(QStringLiteral("pP"), DataType::String);
    // Each entry ends with "|" and holds a field name, a size for string types, and optionally the
    // R flag. For example, "emitent 100 R" declares emitent as a wide string of size 100 with R
    // set.
    addFieldList(*dsEmitent, DataType::WideString,
        "emitent 100 R|emitent_corect 100|operator_parola 256|cod_casier_pos 10|banca_eu_default 100|"
        "cont_banca_eu_default 28|casa 50|moneda 3|magazie_sursa_default 5|magazie_dest_default 5|"
        "functie 30|eu_punct_lucru 50 R|com_int 25|loc 25|nr_obiect 20|ci_nume 30|ci_serie 3|ci_nr 25|"
        "ci_elib 25|cnp 25|transport_mijloc 25|transport_nr 25|em_email_adr 50|tel_fix 30|tel_mobil 30|"
        "em_outgoing_email_server 50|em_outgoing_email_user 50|em_outgoing_email_psw 50|lang 15|"
        "rol_web 25|rol_win 25|web_theme 25|");
    addFieldList(*dsEmitent, DataType::Boolean,
        "este_emitent R|este_operator R|este_comisionar R|este_sofer R|da_nu_schimbare_pl R|"
        "da_nu_adaugare_partener R|da_nu_adaugare_articol R|da_nu_acces_la_politica_pret R|"
        "da_nu_modif_data_listare R|da_nu_acces_limita_creditare R|prez_of_stoc_fact_cl R|"
        "prez_of_stoc_av_exp R|prez_of_stoc_bte R|prez_of_stoc_bc R|pret_fact_cl_cu_tva R|"
        "da_nu_fact_pe_calc R|da_nu_modif_nr_fact_pe_calc R|da_nu_fact_autocopy R|da_nu_aviz_autocopy R|"
        "da_nu_modif_data_livrare R|da_nu_fact_ci_rosu|em_outgoing_email_secure R|em_outlook R|"
        "discontinued R|vede_pret_stoc|da_nu_generare_op R|");
    addFieldList(*dsEmitent, DataType::Integer, "nr_zile_prezentare_doc|em_outgoing_email_port|");
    addFieldList(*dsEmitent, DataType::Float, "proc_comisionar|");
    addFieldList(*dsEmitent, DataType::Date, "ci_data_elib|data_ins R|");
    addFieldList(*dsEmitent, DataType::DateTime, "data_export|data_import|");
    // Taken after the field lists, because fieldByName can only find a field that has already been
    // added.
    dsEmitenteu_punct_lucru = &dsEmitent->fieldByName(QStringLiteral("eu_punct_lucru"));

    // Both sides are lowered, so the application name matches whatever its case. Only rows whose
    // activ column is true are returned.
    dsAplicatieMob = makeQuery(this, QStringLiteral("dsAplicatieMob"), conVyk,
                               {"select *", "from aplicatie_mob", "where lower(aplicatie_mob) = lower(:pAplicatieMob)",
                                "  and activ", ";"});
    dsAplicatieMob->addParam(QStringLiteral("pAplicatieMob"), DataType::String);
    addFieldList(*dsAplicatieMob, DataType::WideString, "aplicatie_mob 100 R|");
    addFieldList(*dsAplicatieMob, DataType::Boolean, "activ R|");
    addFieldList(*dsAplicatieMob, DataType::WideMemo, "obs|");

    // Takes no parameters and returns every row of eu.
    dsEu = makeQuery(this, QStringLiteral("dsEu"), conVyk, {"select *", "from eu", ";"});
    addFieldList(*dsEu, DataType::WideString,
        "cod_cci 20 R|atribut_fiscal 3|tip_societate 20|reg_comert_jud 5|reg_comert_nr 7|"
        "reg_comert_jud_suc 5|reg_comert_nr_suc 7|cnp_a 13|eu 100|eu_sediu 30|trezoreria 100|"
        "trezoreria_cont 28|tara 3 R|localit 30 R|adresa 100 R|telefon 50|fax 50|email_adr 50|"
        "web_adr 50|nr_insp_munca 15|formula_calcul_co 30|formula_calcul_avans_q 30|"
        "nr_autorizatie_alcool 30|metoda_stoc 4 R|tip_contabilitate 20 R|strada 50|nr_strada 10|bloc 10|"
        "scara 5|etaj 5|apt 5|sector 1|cod_postal_adresa 6|sup_eu_denumire 100|sup_eu_cui 13|eu_cui 13|"
        "eu_cif 13|eu_reprezentant_legal 100|cod_caen 6|tip_administrare_soc 50|capital_social 100|"
        "casa_asig_sanatate 2|nr_licenta_turism 20|mod_plata_tva 20|gln 13|reges_cod_tip_angajator 20|"
        "reges_cod_forma_organizare 70|reges_cod_forma_juridica 48|reges_cod_tip_societate 30|"
        "reges_cod_forma_proprietate 8|reges_cod_act_id_pf 25|");
    addFieldList(*dsEu, DataType::WideMemo, "jas_ip|jas_ip_ext|");
    addFieldList(*dsEu, DataType::Boolean,
        "da_nu_modif_ore_prez|da_nu_dimin_avans_cu_ret|da_nu_scadere_stoc_in_viitor R|"
        "da_nu_impozit_profit R|da_nu_nevoi_firma R|da_nu_platitor_tva_in_vama|prez_of_stoc_fact_cl R|"
        "da_nu_postcalcul R|prez_of_stoc_av_exp R|prez_of_stoc_bte R|prez_of_stoc_bc R|"
        "pret_fact_cl_cu_tva R|pret_nir_cu_tva R|pret_cmd_client_cu_tva R|da_nu_tva_neexigibil R|"
        "da_nu_list_fact_pr_ctl R|da_nu_list_fact_neop_stoc R|da_nu_bon_pe_calc R|"
        "da_nu_cmd_pe_extrasb R|da_nu_fact_pe_calc R|da_nu_fact_autocopy R|da_nu_aviz_autocopy R|"
        "da_nu_nir_in_mag_dest R|da_nu_politica_pret_punct_lucru R|da_nu_nota_c_fara_restrictie R|"
        "da_nu_mon_cont_tip_doc R|da_nu_balanta_pe_obiective R|da_nu_rezervare_stoc R|"
        "da_nu_contare_avz_c R|da_nu_contare_nirad R|da_nu_autoinchidere_cmd_client R|"
        "da_nu_autoinchidere_cmd_furn R|da_nu_institutie_publica R|da_nu_balanta_pe_subunitati R|"
        "da_nu_b_casa_stoc R|da_nu_b_casa_articol R|da_nu_salarii_in_postcalcul R|"
        "da_nu_turism_in_comision R|da_nu_confirmare_comanda R|da_nu_micro_intreprindere R|"
        "da_nu_tva_nededus_cont_separat R|");
    addFieldList(*dsEu, DataType::Integer, "formula_calcul_penalitati|rotunjire_avans|rotunjire_lichidare|");
    addFieldList(*dsEu, DataType::Float,
        "nr_pers_hand_suta_ang|proc_avans_co|proc_avans|proc_diminuare_bugetari|proc_impozit_profit|"
        "proc_deductibilitate|norma R|val_limita_casa_lei|proc_penaliz_intirziere|cod_forma_proprietate|"
        "cod_forma_organizare|cod_tip_societate|cod_siruta|");
    addFieldList(*dsEu, DataType::Date,
        "reg_comert_data|reg_comert_data_suc|data_incep_activitate R|data_gen_fact|data_denominare R|"
        "data_avans|data_lichidare|");
    // Like dsEmitenteu_punct_lucru, this is taken only after jas_ip has been added, here as a
    // WideMemo field.
    dsEujas_ip = &dsEu->fieldByName(QStringLiteral("jas_ip"));
}

void TdmCon::createGrantQuery()
{
    // The emitent must match exactly, while the application name matches regardless of case, as in
    // dsAplicatieMob.
    dsAplicatieMobEmitent = makeQuery(this, QStringLiteral("dsAplicatieMobEmitent"), conVyk,
                                      {"select *", "from aplicatie_mob_emitent", "where emitent = :pEmitent",
                                       "  and lower(aplicatie_mob) = lower(:pAplicatieMob)", ";"});
    dsAplicatieMobEmitent->addParam(QStringLiteral("pEmitent"), DataType::String);
    dsAplicatieMobEmitent->addParam(QStringLiteral("pAplicatieMob"), DataType::String);
    addFieldList(*dsAplicatieMobEmitent, DataType::WideString, "aplicatie_mob 100 R|emitent 100 R|");
    addFieldList(*dsAplicatieMobEmitent, DataType::WideMemo, "rol|");
    // rol is the only WideMemo field of this query.
    dsAplicatieMobEmitentrol = &dsAplicatieMobEmitent->fieldByName(QStringLiteral("rol"));
}

// Declared with their settings; nothing in the program opens or runs them yet.
void TdmCon::createUnusedComponents(const DeploymentSettings& deployment)
{
    // The spaces only line up the SQL text. "insert into doc_email (" is 23 characters and "values
    // (" is 8, so each continuation line starts under the first column or parameter of the line
    // above.
    const QString indent23(23, QLatin1Char(' '));
    const QString indent8(8, QLatin1Char(' '));
    PgSQLInsertDocEmail = new PgCommand(QStringLiteral("PgSQLInsertDocEmail"), this);
    PgSQLInsertDocEmail->setConnection(conVyk);
    PgSQLInsertDocEmail->setSQL({"insert into doc_email (data_doc,", indent23 + "tip_doc,", indent23 + "nr_doc,",
                                 indent23 + "emitent,", indent23 + "email_adr)", "values (:pDataDoc,",
                                 indent8 + ":pTipDoc,", indent8 + ":pNrDoc,", indent8 + ":pEmitent,",
                                 indent8 + ":pEmailAdr)", ";"});
    // pDataDoc is the only date parameter; the loop adds the other four as strings.
    PgSQLInsertDocEmail->addParam(QStringLiteral("pDataDoc"), DataType::Date);
    for (const char* name : {"pTipDoc", "pNrDoc", "pEmitent", "pEmailAdr"})
        PgSQLInsertDocEmail->addParam(QString::fromLatin1(name), DataType::String);

    o_gen_xml_efactura = new PgCommand(QStringLiteral("o_gen_xml_efactura"), this);
    o_gen_xml_efactura->setConnection(conVyk);
    o_gen_xml_efactura->setStoredProcName(QStringLiteral("o_gen_xml_efactura"));
    // The SELECT passes only the three input parameters. pxmlef, added last with
    // ParamDirection::Output, does not appear in the SQL text.
    o_gen_xml_efactura->setSQL({"SELECT o_gen_xml_efactura(:pdatadoc, :ptipdoc, :pnrdoc)"});
    o_gen_xml_efactura->setCommandStoredProcName(QStringLiteral("o_gen_xml_efactura:0"));
    o_gen_xml_efactura->addParam(QStringLiteral("pdatadoc"), DataType::Date);
    o_gen_xml_efactura->addParam(QStringLiteral("ptipdoc"), DataType::WideString);
    o_gen_xml_efactura->addParam(QStringLiteral("pnrdoc"), DataType::WideString);
    o_gen_xml_efactura->addParam(QStringLiteral("pxmlef"), DataType::WideMemo, ParamDirection::Output);

    // Seven spaces are the width of "select ", so the selected columns line up.
    const QString indent7(7, QLatin1Char(' '));
    // Returns at most one row: the one with the lowest cid for the given emitent and service. The
    // left outer join keeps that row even when no oauth2_client row matches; cs, at and rt are
    // then null.
    dsOauth2Emitent = makeQuery(this, QStringLiteral("dsOauth2Emitent"), conVyk,
        {"select oauth2_client_serviciu_em.cid,", "", indent7 + "oauth2_client.cs,", indent7 + "oauth2_client.at,",
         indent7 + "oauth2_client.rt",
         "from oauth2_client_serviciu_em left outer join oauth2_client on oauth2_client_serviciu_em.cid = oauth2_client.cid",
         "where oauth2_client_serviciu_em.emitent  = :pEmitent--'VYK'",
         "  and oauth2_client_serviciu_em.serviciu = :pServiciu --'eFact'", "order by oauth2_client_serviciu_em.cid",
         "limit 1", ";"});
    dsOauth2Emitent->addParam(QStringLiteral("pEmitent"), DataType::String);
    dsOauth2Emitent->addParam(QStringLiteral("pServiciu"), DataType::String);
    // cid is added with a different set of flags than cs, at and rt below; all four are WideMemo
    // with size 0.
    dsOauth2Emitent->addField({QStringLiteral("cid"), DataType::WideMemo, 0, true});
    for (const char* name : {"cs", "at", "rt"})
        dsOauth2Emitent->addField({QString::fromLatin1(name), DataType::WideMemo, 0, false, true});

    // A third connection, to vyk_gen on the directory host and port. Unlike conVyk and conVykMob,
    // it uses smPrefer rather than smRequire.
    conVykGen = makeConnection(this, QStringLiteral("conVykGen"), deployment.directoryHost, deployment.directoryPort,
                               QStringLiteral("vyk_gen"), SslMode::smPrefer, deployment.accountPassword);
    // Takes no parameters and returns every row of data_list through conVyk.
    dsDataList = makeQuery(this, QStringLiteral("dsDataList"), conVyk, {"select * ", "from data_list", ";"});
    addFieldList(*dsDataList, DataType::Date, "data_incep R|data_sf|data_incep_f|data_sf_f|data_incep_bal|data_sf_bal|");
    addFieldList(*dsDataList, DataType::WideString, "moneda_raportare 3|");
    addFieldList(*dsDataList, DataType::Float, "curs_raportare|");
}
