-- Makes a clone of the template one demo company: its name and fiscal code, and one
-- user granted this program. Variables: company, fiscal_code, user, password,
-- pw_hash_type ('HashSHA2' stores the lowercase hex SHA-256 of the password's UTF-8
-- bytes, anything else the password as typed).
update eu set eu = :'company', eu_cui = :'fiscal_code', eu_cif = :'fiscal_code';

insert into emitent (emitent, emitent_corect, operator_parola, eu_punct_lucru, functie, moneda,
                     lang, rol_web, rol_win, em_email_adr, tel_mobil, este_emitent,
                     nr_zile_prezentare_doc)
values (:'user', initcap(:'user'),
        case when :'pw_hash_type' = 'HashSHA2'
             then encode(sha256(convert_to(:'password', 'UTF8')), 'hex')
             else :'password'
        end,
        'Sediu central', 'Contabil', 'RON', 'ro', 'admin', 'admin',
        :'user' || '@demo.example.ro', '0722 000 111', true, 30);

insert into aplicatie_mob_emitent (aplicatie_mob, emitent, rol) values
    ('Balvisto', :'user', 'Administrator'),
    ('VykMobil', :'user', 'Agent');
