-- Suppliers and arrival documents (goods received).
create table partener (
    id         serial primary key,
    partener   varchar(100) not null,
    cod_fiscal varchar(20),
    tara       varchar(3) not null,  -- Intrastat country code: EL for Greece, XI for Northern Ireland
    localitate varchar(50)
);

-- Codes left null take the defaults of config_intrastat.
create table doc_intrare (
    id                           serial primary key,
    tip_doc                      varchar(7) not null,
    nr_doc                       varchar(15) not null,
    data_doc                     date not null,
    partener_id                  integer not null references partener,
    moneda                       varchar(3) not null default 'RON',
    curs                         double precision not null default 1,  -- lei per unit of moneda
    delivery_terms_code          varchar(25),
    mode_of_transport_code       varchar(20),
    nature_of_transaction_a_code varchar(50),
    nature_of_transaction_b_code varchar(50),
    unique (partener_id, tip_doc, nr_doc)
);

create index doc_intrare_data_doc on doc_intrare (data_doc);

-- um is the article's um or one of its corresponding units; pret_unitar is per unit of
-- um in the document's currency; a null tara_origine means the article's likely origin.
create table doc_intrare_linie (
    id             serial primary key,
    doc_intrare_id integer not null references doc_intrare on delete cascade,
    articol_id     integer not null references articol,
    um             varchar(5) not null,
    cant           double precision not null,
    pret_unitar    double precision not null,
    tara_origine   varchar(3)
);

create index doc_intrare_linie_doc on doc_intrare_linie (doc_intrare_id);
create index doc_intrare_linie_articol on doc_intrare_linie (articol_id);
