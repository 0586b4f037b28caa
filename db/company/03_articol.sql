-- Combined nomenclature: the eight-digit goods codes the company declares and the
-- supplementary unit each one asks for.
create table nomenclator_nc8 (
    cod_nc_8 varchar(8) primary key check (cod_nc_8 ~ '^[0-9]{8}$'),
    denumire text not null,
    su       text  -- null when the code has no supplementary unit
);

-- Articles. One unit of um_coresp is coef_um_coresp units of um (likewise um_coresp2);
-- weights are kilograms per unit of um, capacity litres per unit of um.
create table articol (
    id                     serial primary key,
    articol                varchar(200) not null,
    da_nu_stocabil         boolean not null default true,
    cod_art                varchar(20) unique,
    cod_nc                 varchar(23),
    cod_bare               varchar(20),
    greutate_neta          double precision,
    greutate_bruta         double precision,
    capacitate_litri       double precision,
    tara_origine_probabila varchar(3),
    um                     varchar(5) not null,
    um_coresp              varchar(5),
    coef_um_coresp         double precision,
    um_coresp2             varchar(5),
    coef_um_coresp2        double precision
);

create index articol_articol on articol (articol);
