-- The arrivals declaration of the month that holds the given day (days since
-- 1899-12-30), one XML line per row. Leaves are built with xmlelement so that names and
-- codes are escaped; the items are the month's lines grouped like the declaration screen.
create function o_gen_xml_intrastat(p_zi double precision)
returns setof text
language plpgsql stable strict
as $$
declare
    v_incep date := date_trunc('month', date '1899-12-30' + p_zi::integer)::date;
    v_sf    date := (date_trunc('month', date '1899-12-30' + p_zi::integer) + interval '1 month - 1 day')::date;
    v_root  text;
    e       record;
    c       record;
    r       record;
begin
    v_root := case
                  when exists (select 1 from view_intrastat_intrari_detaliat
                               where data_doc between v_incep and v_sf)
                  then 'InsNewArrival'
                  else 'InsNillArrival'
              end;
    select eu.eu, coalesce(eu.eu_cif, eu.eu_cui) as cod_fiscal into e from eu limit 1;
    select * into c from config_intrastat limit 1;

    return next '<?xml version="1.0" encoding="UTF-8"?>';
    return next '<' || v_root || ' xmlns="http://www.intrastat.ro/xml/InsSchema" SchemaVersion="1.0">';
    return next '  <InsCodeVersions>';
    return next '    <CountryVer>2022</CountryVer>';
    return next '    <EuCountryVer>2021</EuCountryVer>';
    return next '    ' || xmlelement(name "CnVer", extract(year from v_incep))::text;
    return next '    <ModeOfTransportVer>2005</ModeOfTransportVer>';
    return next '    <DeliveryTermsVer>2021</DeliveryTermsVer>';
    return next '    <NatureOfTransactionAVer>2022</NatureOfTransactionAVer>';
    return next '    <NatureOfTransactionBVer>2022</NatureOfTransactionBVer>';
    return next '    <CountyVer>1</CountyVer>';
    return next '    <LocalityVer>06/2006</LocalityVer>';
    return next '    <UnitVer>1</UnitVer>';
    return next '  </InsCodeVersions>';
    return next '  <InsDeclarationHeader>';
    return next '    ' || xmlelement(name "VatNr",
                     lpad(regexp_replace(e.cod_fiscal, '[^0-9]', '', 'g'), 10, '0'))::text;
    return next '    ' || xmlelement(name "FirmName", e.eu)::text;
    return next '    ' || xmlelement(name "RefPeriod", to_char(v_incep, 'YYYY-MM'))::text;
    return next '    ' || xmlelement(name "CreateDt", to_char(localtimestamp, 'YYYY-MM-DD"T"HH24:MI:SS'))::text;
    return next '    <ContactPerson>';
    return next '      ' || xmlelement(name "LastName", c.last_name)::text;
    return next '      ' || xmlelement(name "FirstName", c.first_name)::text;
    return next '      ' || xmlelement(name "Email", c.email_adr)::text;
    return next '      ' || xmlelement(name "Phone", c.phone)::text;
    return next '    </ContactPerson>';
    return next '  </InsDeclarationHeader>';

    for r in
        select row_number() over (order by cod_nc_8, delivery_terms_code, mode_of_transport_code,
                                           nature_of_transaction_a_code, nature_of_transaction_b_code,
                                           tara_partener, tara_origine, su) as nr,
               g.*
        from (select cod_nc_8,
                     delivery_terms_code,
                     mode_of_transport_code,
                     nature_of_transaction_a_code,
                     nature_of_transaction_b_code,
                     tara_partener,
                     tara_origine,
                     su,
                     sum(val_lei) as sum_val_lei,
                     sum(cant * greutate_unitara_intrastat) as sum_net_mass,
                     sum(cant * cant_su) as sum_qty_in_sppl_units
              from view_intrastat_intrari_detaliat
              where data_doc between v_incep and v_sf
              group by cod_nc_8, delivery_terms_code, mode_of_transport_code,
                       nature_of_transaction_a_code, nature_of_transaction_b_code,
                       tara_partener, tara_origine, su) g
        order by nr
    loop
        return next '  <InsArrivalItem OrderNr="' || r.nr || '">';
        return next '    ' || xmlelement(name "Cn8Code", r.cod_nc_8)::text;
        return next '    ' || xmlelement(name "InvoiceValue", round(r.sum_val_lei::numeric))::text;
        return next '    ' || xmlelement(name "NetMass",
                         greatest(round(coalesce(r.sum_net_mass, 0)::numeric), 1))::text;
        return next '    ' || xmlelement(name "NatureOfTransactionACode", r.nature_of_transaction_a_code)::text;
        return next '    ' || xmlelement(name "NatureOfTransactionBCode", r.nature_of_transaction_b_code)::text;
        return next '    ' || xmlelement(name "DeliveryTermsCode", r.delivery_terms_code)::text;
        return next '    ' || xmlelement(name "ModeOfTransportCode", r.mode_of_transport_code)::text;
        return next '    ' || xmlelement(name "CountryOfOrigin", r.tara_origine)::text;
        if r.su is not null then
            return next '    <InsSupplUnitsInfo>';
            return next '      ' || xmlelement(name "SupplUnitCode", r.su)::text;
            return next '      ' || xmlelement(name "QtyInSupplUnits",
                             round(coalesce(r.sum_qty_in_sppl_units, 0)::numeric))::text;
            return next '    </InsSupplUnitsInfo>';
        end if;
        return next '    ' || xmlelement(name "CountryOfConsignment", r.tara_partener)::text;
        return next '  </InsArrivalItem>';
    end loop;

    return next '</' || v_root || '>';
end;
$$;
