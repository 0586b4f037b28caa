-- Demo data of a small importer: articles, EU suppliers and several months of arrivals
-- up to today, with the month three months back left without arrivals. Dates follow
-- current_date at load time; every other choice is a hash of fixed seeds, so a reload
-- gives the same documents.

-- A number in [0, 1) drawn from the seed.
create function pg_temp.rnd(p_seed text) returns double precision
language sql immutable as $$
    select (('x' || substr(md5(p_seed), 1, 8))::bit(32)::bigint / 4294967296.0)::double precision
$$;

create function pg_temp.pick(p_values anyarray, p_seed text) returns anyelement
language sql immutable as $$
    select p_values[1 + floor(pg_temp.rnd(p_seed) * cardinality(p_values))::integer]
$$;

create function pg_temp.ean13(p_first12 text) returns text
language sql immutable as $$
    select p_first12 || (10 - sum(substr(p_first12, i, 1)::integer * case when i % 2 = 0 then 3 else 1 end) % 10) % 10
    from generate_series(1, 12) i
$$;

insert into aplicatie_mob (aplicatie_mob, activ, obs) values
    ('Balvisto', true, 'Declaratia Intrastat si lista de articole'),
    ('VykMobil', true, 'Comenzi agenti'),
    ('VykWeb', false, 'Portal clienti (oprit)');

insert into eu (cod_cci, atribut_fiscal, tip_societate, reg_comert_jud, reg_comert_nr, eu, eu_sediu,
                tara, localit, adresa, telefon, email_adr, web_adr, metoda_stoc, tip_contabilitate,
                strada, nr_strada, sector, cod_postal_adresa, eu_cui, eu_cif, eu_reprezentant_legal,
                cod_caen, capital_social, mod_plata_tva, jas_ip, jas_ip_ext,
                da_nu_platitor_tva_in_vama, rotunjire_avans, rotunjire_lichidare, proc_impozit_profit,
                norma, val_limita_casa_lei, cod_siruta, reg_comert_data, data_incep_activitate,
                data_denominare)
values ('J40', 'RO', 'SRL', 'J40', '8412', 'Companie Demo SRL', 'Bucuresti',
        'RO', 'Bucuresti', 'Str. Fabrica de Glucoza nr. 11, Sector 2', '021 310 44 50',
        'office@demo.example.ro', 'www.demo.example.ro', 'CMP', 'partida dubla',
        'Str. Fabrica de Glucoza', '11', '2', '020331', 'RO00000000', 'RO00000000', 'Andrei Marinescu',
        '4639', '200 lei', 'la incasare', '192.168.10.20:8080', 'raport.demo.example.ro',
        false, 0, 0, 16, 8, 5000, 179141, date '2012-03-19', date '2012-04-02', date '2005-07-01');

insert into config_intrastat values
    ('Popescu', 'Maria', 'maria.popescu@demo.example.ro', '0721 123 456', 'DAP', '3', '1', '1.1');

insert into nomenclator_nc8 (cod_nc_8, denumire, su) values
    ('09012100', 'Cafea prajita, nedecofeinizata', null),
    ('18063100', 'Ciocolata in tablete sau batoane, umpluta', null),
    ('15092000', 'Ulei de masline extravirgin', null),
    ('22030001', 'Bere din malt, in sticle, max. 10 l', 'l'),
    ('22011011', 'Ape minerale naturale, necarbogazoase', 'l'),
    ('22042179', 'Vinuri, in recipiente de max. 2 l', 'l'),
    ('20091200', 'Suc de portocale, necongelat, Brix max. 20', null),
    ('19021100', 'Paste alimentare nefierte, care contin oua', null),
    ('04069063', 'Branzeturi Parmigiano Reggiano, Grana Padano', null),
    ('84713000', 'Masini automate de prelucrare a datelor, portabile', 'p/st'),
    ('85171300', 'Telefoane inteligente', 'p/st'),
    ('85285291', 'Monitoare cu cristale lichide', 'p/st'),
    ('85395200', 'Lampi si tuburi cu diode emitatoare de lumina (LED)', 'p/st'),
    ('84439990', 'Parti si accesorii de imprimante', null),
    ('40111000', 'Anvelope pneumatice noi, pentru autoturisme', 'p/st'),
    ('64041100', 'Incaltaminte de sport, cu exterior din materiale textile', 'pa'),
    ('61091000', 'Tricouri din bumbac, tricotate', 'p/st'),
    ('87120030', 'Biciclete cu rulmenti cu bile', 'p/st'),
    ('94017100', 'Scaune tapitate, cu schelet metalic', 'p/st'),
    ('48025620', 'Hartie in foi, format A4, 40-150 g/m2', null),
    ('73181595', 'Suruburi si buloane din fonta, fier sau otel', null),
    ('32091000', 'Vopsele pe baza de polimeri acrilici sau vinilici', null),
    ('34025000', 'Preparate pentru spalat, conditionate pentru vanzarea cu amanuntul', null),
    ('33051000', 'Sampoane', null),
    ('69072100', 'Placi ceramice cu absorbtie de apa max. 0,5 %', 'm2'),
    ('85444995', 'Conductori electrici, tensiune max. 1 000 V', null),
    ('85015220', 'Motoare de curent alternativ polifazate, 750 W - 7,5 kW', 'p/st'),
    ('84181080', 'Combine frigorifice cu usi exterioare separate', 'p/st'),
    ('95030041', 'Jucarii umplute reprezentand animale', null),
    ('70133799', 'Pahare din sticla', null),
    ('33049900', 'Preparate de infrumusetare sau de machiaj', null);

-- Article families: variants share the goods code, units and origins; a variant's
-- factor scales the weight, capacity and price of the family.
create temp table demo_familie (
    nr integer primary key, prefix text, denumire text, cod_nc text,
    um text, um_coresp text, coef_um_coresp float8, um_coresp2 text, coef_um_coresp2 float8,
    greutate_neta float8, raport_brut float8, capacitate float8, origini text[],
    pret_eur float8, cant_max integer, variante text[], factori float8[]
);

insert into demo_familie values
(1, 'CAF', 'Cafea boabe', '0901 21 00', 'buc', 'bax', 6, 'pal', 480, 1, 1.04, null, '{IT}', 14.5, 120,
 '{"Espresso Bar 1 kg","Crema Classica 1 kg","Gran Aroma 1 kg","Arabica Premium 1 kg","Intenso 500 g","Dolce 500 g","Gold Selection 250 g","Forte 250 g","Bio Arabica 500 g"}',
 '{1,1,1,1,0.5,0.5,0.25,0.25,0.5}'),
(2, 'CFM', 'Cafea macinata', '09012100', 'buc', 'bax', 12, 'pal', 960, 0.25, 1.06, null, '{IT,DE}', 3.6, 240,
 '{"Classico 250 g","Espresso 250 g","Moka 250 g","Crema 500 g","Intenso 500 g","Filtru 1 kg","Aroma Bar 1 kg","Turceasca 100 g"}',
 '{1,1,1,2,2,4,4,0.4}'),
(3, 'CIO', 'Ciocolata cu umplutura', '1806 31 00', 'buc', 'bax', 20, 'pal', 2400, 0.1, 1.1, null, '{IT,DE,BE}', 1.4, 600,
 '{"alune 100 g","capsuni 100 g","caramel 100 g","lapte 100 g","praline asortate 200 g","trufe 250 g","napolitane 45 g","menta 100 g","cocos 100 g","visine 150 g"}',
 '{1,1,1,1,2,2.5,0.45,1,1,1.5}'),
(4, 'ULM', 'Ulei de masline extravirgin', '1509 20 00', 'buc', 'bax', 6, 'pal', 540, 0.92, 1.55, 1, '{IT,ES,EL}', 9.8, 180,
 '{"0,25 l","0,5 l","0,75 l","1 l","3 l PET","5 l PET","Bio 0,5 l","Bio 0,75 l"}',
 '{0.25,0.5,0.75,1,3,5,0.5,0.75}'),
(5, 'BER', 'Bere blonda', '2203 00 01', 'buc', 'bax', 24, 'pal', 1920, 0.33, 1.6, 0.33, '{DE,CZ,BE,NL}', 0.9, 2400,
 '{"Pils 0,33 l","Lager 0,5 l","Weiss 0,5 l","Export 0,5 l","Premium 0,33 l","Radler 0,5 l","Abbey 0,33 l","Dark 0,5 l"}',
 '{1,1.515,1.515,1.515,1,1.515,1,1.515}'),
(6, 'APA', 'Apa minerala', '2201 10 11', 'buc', 'bax', 6, 'pal', 504, 1.5, 1.03, 1.5, '{IT,FR,DE,AT}', 0.55, 3000,
 '{"plata 0,5 l","plata 1,5 l","plata 2 l","naturala 0,75 l sticla","plata 1 l sticla","plata 5 l"}',
 '{0.3333,1,1.3333,0.5,0.6667,3.3333}'),
(7, 'VIN', 'Vin', '2204 21 79', 'buc', 'bax', 6, 'pal', 600, 0.75, 1.7, 0.75, '{IT,FR,ES}', 6.5, 600,
 '{"rosu Chianti 0,75 l","rosu Rioja Crianza 0,75 l","alb Pinot Grigio 0,75 l","alb Chardonnay 0,75 l","rose Provence 0,75 l","rosu Bordeaux 0,75 l","alb Riesling 0,75 l","rosu Primitivo 1,5 l","alb Verdejo 0,375 l"}',
 '{1,1,1,1,1,1,1,2,0.5}'),
(8, 'SUC', 'Suc de portocale', '2009 12 00', 'buc', 'bax', 12, 'pal', 720, 1, 1.06, 1, '{ES,DE,AT}', 1.6, 1200,
 '{"100% 1 l","cu pulpa 1 l","fara pulpa 1 l","100% 0,25 l","100% 2 l","Bio 0,75 l"}',
 '{1,1,1,0.25,2,0.75}'),
(9, 'PAS', 'Paste fainoase cu ou', '1902 11 00', 'buc', 'bax', 20, 'pal', 1600, 0.5, 1.04, null, '{IT}', 1.9, 800,
 '{"Tagliatelle 500 g","Fettuccine 500 g","Pappardelle 250 g","Lasagne 500 g","Tagliolini 250 g","Farfalle 500 g","Fusilli 500 g","Penne 1 kg"}',
 '{1,1,0.5,1,0.5,1,1,2}'),
(10, 'PAR', 'Branza', '0406 90 63', 'buc', 'bax', 10, null, null, 1, 1.02, null, '{IT}', 19, 100,
 '{"Parmigiano Reggiano 24 luni 1 kg","Parmigiano Reggiano 24 luni 200 g","Parmigiano Reggiano 30 luni 1 kg","Parmigiano Reggiano rasa 100 g","Grana Padano 1 kg","Grana Padano 200 g"}',
 '{1,0.2,1,0.1,1,0.2}'),
(11, 'LAP', 'Laptop', '8471 30 00', 'buc', 'pal', 40, null, null, 1.6, 1.7, null, '{CN,TW,VN}', 780, 25,
 '{"14\" Core i5 16 GB","15,6\" Core i7 16 GB","13,3\" Ryzen 5 8 GB","15,6\" Ryzen 7 32 GB","14\" Core i7 32 GB","16\" Core i9 32 GB","14\" Celeron 8 GB","17,3\" Core i7 16 GB"}',
 '{1,1.15,0.85,1.2,1.05,1.4,0.8,1.6}'),
(12, 'TEL', 'Telefon mobil smartphone', '8517 13 00', 'buc', 'bax', 10, 'pal', 800, 0.19, 2.2, null, '{CN,VN,IN,KR}', 320, 60,
 '{"6,1\" 128 GB","6,5\" 128 GB","6,7\" 256 GB","6,1\" 256 GB","6,8\" 512 GB","5,8\" 64 GB","6,4\" 128 GB dual SIM","rugged 6,3\" 64 GB"}',
 '{1,1.05,1.15,1.05,1.2,0.85,1,1.6}'),
(13, 'MON', 'Monitor LCD', '8528 52 91', 'buc', 'pal', 24, null, null, 4.5, 1.5, null, '{CN,PL,CZ}', 160, 40,
 '{"24\" Full HD","27\" QHD","27\" 4K","22\" Full HD","32\" curbat","34\" ultrawide","24\" IPS"}',
 '{1,1.35,1.45,0.85,1.9,2.1,1.05}'),
(14, 'LED', 'Bec LED', '8539 52 00', 'buc', 'bax', 10, 'pal', 2400, 0.045, 1.6, null, '{CN,PL,HU}', 2.1, 400,
 '{"E27 9 W lumina calda","E27 12 W lumina neutra","E14 5 W lumanare","GU10 5 W spot","E27 15 W","E27 filament 7 W","G9 3 W","T8 tub 120 cm 18 W"}',
 '{1,1.2,0.7,0.9,1.4,1.1,0.4,4.5}'),
(15, 'TON', 'Cartus toner', '8443 99 90', 'buc', 'bax', 5, null, null, 0.65, 1.5, null, '{JP,CN,DE}', 58, 20,
 '{"negru 2.000 pagini","negru 3.000 pagini","cyan 1.500 pagini","magenta 1.500 pagini","galben 1.500 pagini","negru 9.000 pagini","unitate cilindru"}',
 '{1,1.3,0.8,0.8,0.8,1.5,1.2}'),
(16, 'ANV', 'Anvelopa autoturism', '4011 10 00', 'buc', 'pal', 40, null, null, 8.5, 1, null, '{DE,PL,CZ,SK,HU}', 62, 120,
 '{"vara 195/65 R15","vara 205/55 R16","vara 225/45 R17","iarna 195/65 R15","iarna 205/55 R16","all season 205/55 R16","vara 235/55 R18 SUV","iarna 225/50 R17","vara 185/65 R15"}',
 '{1,1.1,1.2,1.05,1.15,1.12,1.5,1.25,0.95}'),
(17, 'INC', 'Pantofi sport', '6404 11 00', 'pere', 'bax', 10, null, null, 0.7, 1.5, null, '{VN,CN,ID}', 38, 150,
 '{"alergare barbati 42","alergare femei 38","tenis barbati 43","fitness femei 39","copii 32","baschet barbati 44","trail barbati 42","casual unisex 40"}',
 '{1,0.85,1.05,0.8,0.6,1.2,1.1,0.9}'),
(18, 'TRI', 'Tricou bumbac', '6109 10 00', 'buc', 'bax', 50, null, null, 0.18, 1.1, null, '{BG,TR,BD}', 4.2, 800,
 '{"alb S","alb M","alb L","negru M","negru XL","gri L","bleumarin M","copii 128","polo alb M","polo negru L"}',
 '{0.9,1,1.05,1,1.1,1.05,1,0.6,1.3,1.35}'),
(19, 'BIC', 'Bicicleta', '8712 00 30', 'buc', 'pal', 20, null, null, 14, 1.25, null, '{PT,CZ,CN,TW}', 290, 30,
 '{"MTB 29\"","MTB 27,5\"","trekking 28\"","oras 28\" dama","copii 20\"","copii 16\"","cursiera 28\"","gravel 28\""}',
 '{1,0.95,1.05,1.1,0.6,0.5,0.65,0.75}'),
(20, 'SCA', 'Scaun birou tapitat', '9401 71 00', 'buc', null, null, null, null, 13, 1.3, null, '{IT,PL,CN}', 95, 60,
 '{"ergonomic negru","ergonomic gri","director piele","vizitator","operator","gaming"}',
 '{1,1,1.4,0.6,0.8,1.5}'),
(21, 'HAR', 'Hartie copiator', '4802 56 20', 'top', 'cut', 5, 'pal', 240, 2.5, 1.03, null, '{AT,FI,PL}', 3.9, 2400,
 '{"A4 80 g/m2 alba 500 coli","A4 80 g/m2 reciclata 500 coli","A4 80 g/m2 premium 500 coli","A4 90 g/m2 500 coli","A3 80 g/m2 500 coli","A4 80 g/m2 color pastel 500 coli"}',
 '{1,1,1.05,1.12,2,1}'),
(22, 'SUR', 'Suruburi otel', '7318 15 95', 'kg', 'cut', 5, null, null, 1, 1.02, null, '{DE,CN,IT}', 6.5, 500,
 '{"M6x20 zincate","M8x30 zincate","M10x40 zincate","M8x50 inox A2","autoforante 4,2x16","lemn 4x40","M12x60 grad 8.8"}',
 '{1,1,1.1,2.2,1.3,1.1,1.2}'),
(23, 'VOP', 'Vopsea lavabila acrilica', '3209 10 00', 'buc', 'pal', 60, null, null, 1.45, 1.08, 1, '{HU,DE,AT}', 3.4, 300,
 '{"alba 2,5 l","alba 5 l","alba 10 l","alba 15 l","colorata 2,5 l","exterior 10 l","premium 4 l"}',
 '{2.5,5,10,15,2.5,10,4}'),
(24, 'DET', 'Detergent lichid rufe', '3402 50 00', 'buc', 'bax', 4, 'pal', 144, 1.05, 1.08, 1, '{DE,FR,HU}', 2.3, 400,
 '{"universal 1 l","universal 2 l","universal 3 l","color 2 l","sensitive 1,5 l","lana 1 l","gel 5 l"}',
 '{1,2,3,2,1.5,1,5}'),
(25, 'SAM', 'Sampon', '3305 10 00', 'buc', 'bax', 12, null, null, 0.42, 1.15, 0.4, '{FR,DE,PL}', 3.1, 600,
 '{"par normal 400 ml","antimatreata 400 ml","par vopsit 250 ml","copii 300 ml","volum 400 ml","barbati 250 ml","reparator 500 ml"}',
 '{1,1,0.625,0.75,1,0.625,1.25}'),
(26, 'GRE', 'Gresie portelanata', '6907 21 00', 'm2', 'cut', 1.44, 'pal', 57.6, 22, 1.04, null, '{ES,IT,EL}', 14, 600,
 '{"60x60 gri mat","60x60 bej","30x60 antracit","60x120 marmorat","45x45 terracotta","20x120 imitatie lemn","80x80 lucioasa"}',
 '{1,1,0.9,1.2,0.95,1.1,1.25}'),
(27, 'CAB', 'Cablu electric', '8544 49 95', 'm', 'rola', 100, null, null, 0.11, 1.05, null, '{SK,PL,DE}', 0.55, 5000,
 '{"CYY-F 3x1,5","CYY-F 3x2,5","MYYM 2x0,75","MYYM 3x1,5","CYY-F 5x4","FTP Cat.6","NYM-J 3x2,5"}',
 '{1,1.5,0.5,0.9,3,0.45,1.4}'),
(28, 'MOT', 'Motor electric trifazat', '8501 52 20', 'buc', null, null, null, null, 12, 1.15, null, '{SK,DE,IT,CN}', 180, 15,
 '{"1,1 kW 1500 rpm","1,5 kW 1500 rpm","2,2 kW 3000 rpm","4 kW 1500 rpm","5,5 kW 1500 rpm","7,5 kW 3000 rpm"}',
 '{0.85,1,1.2,2.2,3,3.6}'),
(29, 'FRI', 'Combina frigorifica', '8418 10 80', 'buc', null, null, null, null, 62, 1.12, null, '{PT,PL,TR,SI}', 390, 12,
 '{"185 cm No Frost","201 cm No Frost","176 cm static","190 cm inox","160 cm","side by side 178 cm"}',
 '{1,1.1,0.9,1.05,0.85,1.7}'),
(30, 'JUC', 'Jucarie de plus', '9503 00 41', 'buc', 'bax', 24, null, null, 0.3, 1.3, null, '{CN,BG}', 7.5, 300,
 '{"ursulet 30 cm","ursulet 60 cm","iepuras 25 cm","caine 35 cm","unicorn 40 cm","pisica 20 cm","elefant 50 cm"}',
 '{1,2.2,0.8,1.1,1.3,0.6,1.8}'),
(31, 'PAH', 'Pahare sticla', '7013 37 99', 'set', 'bax', 4, null, null, 1.4, 1.4, null, '{EL,IT,PL,CZ}', 8, 200,
 '{"apa 6 x 250 ml","vin 6 x 350 ml","whisky 6 x 300 ml","sampanie 6 x 200 ml","bere 6 x 500 ml","cocktail 4 x 400 ml"}',
 '{1,1.1,1.3,0.9,1.4,1}'),
(32, 'MOS', 'Mostre cosmetice', '3304 99 00', 'buc', null, null, null, null, 0.012, 2, null, '{FR,IT}', 0.35, 50,
 '{"crema fata 5 ml","ser 3 ml","fond de ten 2 ml","parfum 1,5 ml","lotiune corp 10 ml"}',
 '{1,0.7,0.5,0.6,1.8}');

-- A kilogram article weighs one kilogram whatever its variant.
insert into articol (articol, da_nu_stocabil, cod_art, cod_nc, cod_bare, greutate_neta, greutate_bruta,
                     capacitate_litri, tara_origine_probabila, um, um_coresp, coef_um_coresp,
                     um_coresp2, coef_um_coresp2)
select f.denumire || ' ' || v.varianta,
       true,
       f.prefix || '-' || lpad(v.nr::text, 3, '0'),
       f.cod_nc,
       pg_temp.ean13(case f.origini[1] when 'DE' then '400' when 'IT' then '800' when 'FR' then '300'
                                       when 'ES' then '840' when 'PL' then '590' when 'AT' then '900'
                                       when 'CN' then '690' when 'VN' then '893' else '594' end
                     || lpad((f.nr * 1000 + v.nr)::text, 9, '0')),
       round(case when f.um = 'kg' then 1 else f.greutate_neta * v.factor end::numeric, 4),
       round(case when f.um = 'kg' then 1 else f.greutate_neta * v.factor end::numeric * f.raport_brut::numeric, 4),
       round((f.capacitate * v.factor)::numeric, 4),
       f.origini[1 + (v.nr - 1) % cardinality(f.origini)],
       f.um, f.um_coresp, f.coef_um_coresp, f.um_coresp2, f.coef_um_coresp2
from demo_familie f
cross join lateral unnest(f.variante, f.factori) with ordinality as v(varianta, factor, nr);

insert into articol (articol, da_nu_stocabil, cod_art, um) values
    ('Transport international marfa', false, 'SRV-001', 'cursa'),
    ('Servicii logistice depozitare', false, 'SRV-002', 'luna'),
    ('Asigurare marfa in tranzit', false, 'SRV-003', 'buc'),
    ('Comision bancar plata externa', false, 'SRV-004', 'buc'),
    ('Montaj si punere in functiune', false, 'SRV-005', 'ora'),
    ('Servicii de curierat', false, null, 'colet'),
    ('Chirie paleti EUR', false, null, 'buc'),
    ('Taxa ambalaj returnabil', false, 'SRV-008', 'buc');

create temp table demo_articol as
select a.id, f.nr as familie, v.nr as varianta, f.origini, f.cant_max,
       f.pret_eur * v.factor as pret_eur
from demo_familie f
cross join lateral unnest(f.variante, f.factori) with ordinality as v(varianta, factor, nr)
join articol a on a.cod_art = f.prefix || '-' || lpad(v.nr::text, 3, '0');

-- Suppliers: currency, usual delivery terms and transport, the families they sell.
create temp table demo_furnizor (
    nr integer primary key, partener text, cod_fiscal text, tara text, localitate text,
    moneda text, prefix text, delivery_terms_code text, mode_of_transport_code text, familii integer[],
    partener_id integer
);

insert into demo_furnizor values
    (1, 'Torrefazione Nord S.p.A.', 'IT01234560157', 'IT', 'Milano', 'EUR', 'TN', 'DAP', '3', '{1,2,3,9,10}'),
    (2, 'Olearia del Sud S.r.l.', 'IT02938470721', 'IT', 'Bari', 'EUR', 'OS', 'EXW', '3', '{4,7,9,10}'),
    (3, 'Bodegas & Distribucion Rioja S.L.', 'ESB26123456', 'ES', 'Logrono', 'EUR', 'BR', 'FCA', '3', '{7,4,8}'),
    (4, 'Getraenke Handel GmbH', 'DE812345678', 'DE', 'Muenchen', 'EUR', 'GH', 'DAP', '3', '{5,6,8}'),
    (5, 'Elektro Grosshandel GmbH', 'DE298765432', 'DE', 'Frankfurt am Main', 'EUR', 'EG', 'CPT', '3', '{11,12,13,14,15,28}'),
    (6, 'Reifen Export GmbH', 'DE145678901', 'DE', 'Hannover', 'EUR', 'RE', 'DAP', '3', '{16}'),
    (7, 'Opony Polska Sp. z o.o.', 'PL5261234567', 'PL', 'Poznan', 'PLN', 'OP', 'FCA', '3', '{16,22,27}'),
    (8, 'TechDistri B.V.', 'NL812345678B01', 'NL', 'Eindhoven', 'EUR', 'TD', 'CIP', '4', '{11,12,13,14,15}'),
    (9, 'Papier Logistik GmbH', 'ATU12345678', 'AT', 'Linz', 'EUR', 'PL', 'DAP', '2', '{21}'),
    (10, 'Keramika Hellas S.A.', 'EL094123456', 'EL', 'Thessaloniki', 'EUR', 'KH', 'CFR', '1', '{26,31,4}'),
    (11, 'Ceramica Levante S.L.', 'ESB12345674', 'ES', 'Castellon', 'EUR', 'CL', 'FCA', '3', '{26}'),
    (12, 'Festek es Vegyi Kft.', 'HU12345678', 'HU', 'Gyor', 'HUF', 'FV', 'EXW', '3', '{23,24,22,14}'),
    (13, 'Obuv a Sport s.r.o.', 'CZ27123456', 'CZ', 'Brno', 'CZK', 'OB', 'DAP', '3', '{17,18,19}'),
    (14, 'Maison Cosmetique SAS', 'FR40123456789', 'FR', 'Lyon', 'EUR', 'MC', 'DAP', '3', '{25,32,24}'),
    (15, 'Kabel Slovensko s.r.o.', 'SK2021234567', 'SK', 'Nitra', 'EUR', 'KS', 'FCA', '3', '{27,28}'),
    (16, 'Textil Balkan EOOD', 'BG204123456', 'BG', 'Plovdiv', 'BGN', 'TB', 'DAP', '3', '{18,30}'),
    (17, 'Velo Benelux NV', 'BE0123456789', 'BE', 'Antwerpen', 'EUR', 'VB', 'DAP', '3', '{19,3,5}'),
    (18, 'Frio Iberica Lda', 'PT501234567', 'PT', 'Porto', 'EUR', 'FI', 'CIF', '1', '{29,19}'),
    (19, 'Mobili Ufficio S.r.l.', 'IT03456780968', 'IT', 'Udine', 'EUR', 'MU', 'DAP', '3', '{20}'),
    (20, 'Spielwaren Wien GmbH', 'ATU87654321', 'AT', 'Wien', 'EUR', 'SW', 'DAP', '3', '{30,31}'),
    (21, 'Gorenje Trade d.o.o.', 'SI12345678', 'SI', 'Velenje', 'EUR', 'GT', 'DAP', '3', '{29}'),
    (22, 'Distributie Nationala SRL', 'RO1234567', 'RO', 'Bucuresti', 'RON', 'DN', null, null, '{1,3,9,21,24}');

insert into partener (partener, cod_fiscal, tara, localitate)
select partener, cod_fiscal, tara, localitate from demo_furnizor order by nr;
update demo_furnizor f set partener_id = p.id from partener p where p.partener = f.partener;

-- Arrivals: 45 documents a month, months 0 to 5 back, none three months back. Every
-- tenth document is a domestic purchase, every seventh leaves its codes to the
-- defaults, every sixth foreign one carries a transport line (a service).
do $$
declare
    v_luna    integer;
    v_incep   date;
    v_zile    integer;
    v_doc     integer;
    v_seed    text;
    v_furn    demo_furnizor;
    v_data    date;
    v_curs    float8;
    v_doc_id  integer;
    v_linie   integer;
    v_art     record;
    v_um      text;
    v_coef    float8;
    v_cant    float8;
begin
    for v_luna in 0..5 loop
        continue when v_luna = 3;
        v_incep := (date_trunc('month', current_date) - make_interval(months => v_luna))::date;
        v_zile := case when v_luna = 0 then current_date - v_incep + 1
                       else ((v_incep + interval '1 month')::date - v_incep) end;
        for v_doc in 1..45 loop
            v_seed := v_luna || '/' || v_doc;
            select * into v_furn from demo_furnizor
            where nr = case when v_doc % 10 = 0 then 22
                            else 1 + floor(pg_temp.rnd(v_seed || 'furnizor') * 21)::integer end;
            v_data := v_incep + floor(pg_temp.rnd(v_seed || 'data') * v_zile)::integer;
            v_curs := case v_furn.moneda
                          when 'EUR' then round((4.955 + pg_temp.rnd(v_data::text) * 0.04)::numeric, 4)
                          when 'PLN' then 1.1512
                          when 'HUF' then 0.01264
                          when 'CZK' then 0.1987
                          when 'BGN' then 2.5422
                          else 1
                      end;
            insert into doc_intrare (tip_doc, nr_doc, data_doc, partener_id, moneda, curs,
                                     delivery_terms_code, mode_of_transport_code,
                                     nature_of_transaction_a_code, nature_of_transaction_b_code)
            values ('NIR', v_furn.prefix || '-' || to_char(v_data, 'YYMM') || lpad(v_doc::text, 4, '0'),
                    v_data, v_furn.partener_id, v_furn.moneda, v_curs,
                    case when v_doc % 7 <> 0 then v_furn.delivery_terms_code end,
                    case when v_doc % 7 <> 0 then v_furn.mode_of_transport_code end,
                    case when v_doc % 7 <> 0 then '1' end,
                    case when v_doc % 7 <> 0 then '1.1' end)
            returning id into v_doc_id;

            for v_linie in 1..(3 + floor(pg_temp.rnd(v_seed || 'linii') * 8)::integer) loop
                select * into v_art from demo_articol
                where familie = pg_temp.pick(v_furn.familii, v_seed || 'familie' || v_linie)
                order by pg_temp.rnd(v_seed || 'articol' || v_linie || '/' || id)
                limit 1;
                select case
                           when r < 0.15 and a.um_coresp is not null then a.um_coresp
                           when r < 0.18 and a.um_coresp2 is not null then a.um_coresp2
                           else a.um
                       end,
                       case
                           when r < 0.15 and a.um_coresp is not null then a.coef_um_coresp
                           when r < 0.18 and a.um_coresp2 is not null then a.coef_um_coresp2
                           else 1
                       end
                into v_um, v_coef
                from articol a, pg_temp.rnd(v_seed || 'um' || v_linie) r
                where a.id = v_art.id;
                v_cant := 1 + floor(pg_temp.rnd(v_seed || 'cant' || v_linie) * v_art.cant_max);
                v_cant := case when v_coef >= 100 then 1 + floor(pg_temp.rnd(v_seed || 'pal' || v_linie) * 2)
                               else greatest(1, round(v_cant / v_coef)) end;
                insert into doc_intrare_linie (doc_intrare_id, articol_id, um, cant, pret_unitar, tara_origine)
                values (v_doc_id, v_art.id, v_um, v_cant,
                        round((v_art.pret_eur * v_coef * 4.97 / v_curs
                               * (0.95 + 0.1 * pg_temp.rnd(v_seed || 'pret' || v_linie)))::numeric, 2),
                        pg_temp.pick(v_art.origini, v_seed || 'origine' || v_linie));
            end loop;

            if v_doc % 6 = 0 and v_furn.tara <> 'RO' then
                insert into doc_intrare_linie (doc_intrare_id, articol_id, um, cant, pret_unitar)
                select v_doc_id, id, um, 1, round((120 * 4.97 / v_curs)::numeric, 2)
                from articol where cod_art = 'SRV-001';
            end if;
        end loop;
    end loop;
end;
$$;

drop table demo_articol, demo_furnizor, demo_familie;
