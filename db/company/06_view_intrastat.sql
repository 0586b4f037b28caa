-- Arrival lines that the Intrastat declaration covers: goods (stockable articles)
-- received from suppliers outside Romania, one row per document line.
create view view_intrastat_intrari_detaliat as
select d.data_doc,
       d.tip_doc,
       d.nr_doc,
       p.partener,
       d.moneda,
       d.curs,
       coalesce(d.delivery_terms_code, c.delivery_terms_code)::varchar(25) as delivery_terms_code,
       coalesce(d.mode_of_transport_code, c.mode_of_transport_code)::varchar(20) as mode_of_transport_code,
       coalesce(d.nature_of_transaction_a_code, c.nature_of_transaction_a_code)::varchar(50)
           as nature_of_transaction_a_code,
       coalesce(d.nature_of_transaction_b_code, c.nature_of_transaction_b_code)::varchar(50)
           as nature_of_transaction_b_code,
       p.tara as tara_partener,
       a.articol,
       l.um,
       l.cant,
       v.val_mon,
       v.val_lei,
       coalesce(l.tara_origine, a.tara_origine_probabila)::varchar(3) as tara_origine,
       n8.cod_nc_8,
       a.greutate_neta,
       a.greutate_bruta,
       a.capacitate_litri,
       nc.su,
       u.greutate_unitara_intrastat,
       u.cant_su,
       a.um as um_articol,
       a.um_coresp as um_coresp_articol,
       a.um_coresp2 as um_coresp2_articol,
       a.coef_um_coresp,
       a.coef_um_coresp2,
       k.coef_transf,
       l.pret_unitar,
       l.cant * u.greutate_unitara_intrastat as greutate_intrastat,
       v.val_lei / nullif(l.cant * u.cant_su, 0) as val_intrastat_su,
       round((l.cant * u.greutate_unitara_intrastat)::numeric)::double precision as net_mass,
       round((l.cant * u.cant_su)::numeric)::double precision as qty_in_sppl_units
from doc_intrare_linie l
join doc_intrare d on d.id = l.doc_intrare_id
join partener p on p.id = d.partener_id
join articol a on a.id = l.articol_id
left join lateral (select * from config_intrastat limit 1) c on true
cross join lateral (
    select left(regexp_replace(a.cod_nc, '[^0-9]', '', 'g'), 8) as cod_nc_8
) n8
left join nomenclator_nc8 nc on nc.cod_nc_8 = n8.cod_nc_8
-- units of um in one unit of the line
cross join lateral (
    select case l.um
               when a.um then 1.0::double precision
               when a.um_coresp then a.coef_um_coresp
               when a.um_coresp2 then a.coef_um_coresp2
           end as coef_transf
) k
cross join lateral (
    select a.greutate_neta * k.coef_transf as greutate_unitara_intrastat,
           case
               when nc.su is null then null
               when nc.su = 'l' then a.capacitate_litri * k.coef_transf
               else k.coef_transf
           end as cant_su
) u
cross join lateral (
    select round((l.cant * l.pret_unitar)::numeric, 2)::double precision as val_mon,
           round((l.cant * l.pret_unitar * d.curs)::numeric, 2)::double precision as val_lei
) v
where p.tara <> 'RO'
  and a.da_nu_stocabil;
