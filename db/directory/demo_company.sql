-- One demo company in the directory. Variables: company, db, port, pw_hash_type
-- (empty for passwords stored as typed).
insert into m_firma (nume_firma, ip, port, db_name, activ, m_site, pw_hash_type)
values (:'company', '127.0.0.1', :port, :'db', true, false, nullif(:'pw_hash_type', ''));
