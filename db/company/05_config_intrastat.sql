-- Fixed data of the declaration: contact person and default codes. Edited in place by
-- the program, which names no key.
create table config_intrastat (
    last_name                    text,
    first_name                   text,
    email_adr                    text,
    phone                        text,
    delivery_terms_code          varchar(25),
    mode_of_transport_code       varchar(20),
    nature_of_transaction_a_code varchar(50),
    nature_of_transaction_b_code varchar(50)
);
