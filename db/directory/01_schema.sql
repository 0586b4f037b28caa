-- The maker's directory of companies: where each company database lives and how its
-- passwords are stored.
create table m_firma (
    nume_firma   varchar(200) not null,
    ip           text,
    port         integer,
    db_name      text,
    activ        boolean,
    m_site       boolean not null default false,
    pw_hash_type varchar(23)
);

create index m_firma_nume_firma on m_firma (nume_firma);
