-- A catalogue as its owners keep it: made by hand from the catalogue's table
-- list (the tables and columns the program declares, with their types), not
-- by the program. No column of the program's own (no key on the
-- specification lines), no index, no collation, no checks, no record of
-- versions. The views whose definitions belong to the catalogue are written
-- the way the owner's database has them (saved queries of the old Access
-- file: qualified column lists, bracketed joins, an ORDER BY), not as the
-- program's schema writes them.
--
-- Types as the list names them: auto-number = INTEGER PRIMARY KEY
-- AUTOINCREMENT, integer = INTEGER, text(n) = TEXT(n), real = REAL,
-- boolean = BOOLEAN holding 0 or 1.
--
-- Rows: tests/support/fixture_catalogue.sql goes in after this file, so that
-- the tests know them as on the program's own catalogue; the specification
-- lines the old program left are here.

CREATE TABLE motortype (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    type TEXT(10),
    tok INTEGER
);

CREATE TABLE motor (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_type INTEGER,
    brand TEXT(20),
    code TEXT(255),
    description TEXT(255),
    euro REAL,
    stock BOOLEAN,
    rpm REAL,
    pow REAL,
    dimid INTEGER
);

CREATE TABLE starter (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_starter INTEGER,
    code TEXT(20),
    description TEXT(50),
    euro REAL,
    brand TEXT(50),
    stock BOOLEAN
);

CREATE TABLE pumptype (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    type INTEGER,
    description TEXT(20)
);

CREATE TABLE pump (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_type INTEGER,
    brand TEXT(20),
    code TEXT(255),
    description TEXT(255),
    euro REAL,
    stock BOOLEAN,
    vol REAL
);

-- The central plates' own table, which the editor opens by name; block1 and
-- block0 are its two halves.
CREATE TABLE block (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_type INTEGER,
    brand TEXT(20),
    code TEXT(255),
    description TEXT(255),
    euro REAL,
    stock BOOLEAN,
    pop INTEGER
);

CREATE VIEW block1 AS
    SELECT block.* FROM block WHERE (((block.pop)<>0));

CREATE VIEW block0 AS
    SELECT block.* FROM block WHERE (((block.pop)=0));

CREATE TABLE poppetall (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_type INTEGER,
    brand TEXT(20),
    code TEXT(255),
    description TEXT(255),
    euro REAL,
    stock BOOLEAN
);

CREATE VIEW poppet AS
    SELECT poppetall.id, poppetall.id_type, poppetall.brand, poppetall.code, poppetall.description,
           poppetall.euro, poppetall.stock
    FROM poppetall;

CREATE TABLE coil (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_type INTEGER,
    brand TEXT(20),
    code TEXT(255),
    description TEXT(255),
    euro REAL,
    stock BOOLEAN,
    volt INTEGER
);

CREATE TABLE socket (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_type INTEGER,
    brand TEXT(20),
    code TEXT(255),
    description TEXT(255),
    euro REAL,
    stock BOOLEAN,
    volt INTEGER
);

CREATE TABLE tanktype (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    type TEXT(50)
);

CREATE TABLE tankall (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_type INTEGER,
    brand TEXT(20),
    code TEXT(255),
    description TEXT(255),
    euro REAL,
    stock BOOLEAN,
    gid INTEGER,
    dimid INTEGER,
    vol INTEGER
);

CREATE VIEW tank AS
    SELECT tankall.* FROM tankall ORDER BY tankall.id_type, tankall.vol;

CREATE TABLE bracket (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_type INTEGER,
    brand TEXT(20),
    code TEXT(255),
    description TEXT(255),
    euro REAL,
    stock BOOLEAN
);

CREATE TABLE flow (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_type INTEGER,
    brand TEXT(20),
    code TEXT(255),
    description TEXT(255),
    euro REAL,
    stock BOOLEAN
);

CREATE TABLE plastic (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_type INTEGER,
    brand TEXT(20),
    code TEXT(255),
    description TEXT(255),
    euro REAL,
    stock BOOLEAN
);

CREATE TABLE filter (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_type INTEGER,
    brand TEXT(20),
    code TEXT(255),
    description TEXT(255),
    euro REAL,
    stock BOOLEAN
);

CREATE TABLE sfilter (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_type INTEGER,
    brand TEXT(20),
    code TEXT(255),
    description TEXT(255),
    euro REAL,
    stock BOOLEAN
);

CREATE TABLE gorl (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_type INTEGER,
    brand TEXT(20),
    code TEXT(255),
    description TEXT(255),
    euro REAL,
    stock BOOLEAN
);

CREATE TABLE plug (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_type INTEGER,
    brand TEXT(20),
    code TEXT(255),
    description TEXT(255),
    euro REAL,
    stock BOOLEAN
);

CREATE TABLE coupling (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_type INTEGER,
    brand TEXT(20),
    code TEXT(255),
    description TEXT(255),
    euro REAL,
    stock BOOLEAN
);

CREATE TABLE control (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_type INTEGER,
    brand TEXT(20),
    code TEXT(255),
    description TEXT(255),
    euro REAL,
    stock BOOLEAN
);

CREATE TABLE manometr (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_type INTEGER,
    brand TEXT(20),
    code TEXT(255),
    description TEXT(255),
    euro REAL,
    stock BOOLEAN,
    kol INTEGER
);

CREATE TABLE subplate (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_type INTEGER,
    brand TEXT(20),
    code TEXT(255),
    description TEXT(255),
    euro REAL,
    stock BOOLEAN,
    idbrand INTEGER
);

CREATE TABLE subplateall (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_type INTEGER,
    brand TEXT(20),
    code TEXT(255),
    description TEXT(255),
    euro REAL,
    stock BOOLEAN,
    idbrand INTEGER
);

CREATE TABLE valveall (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_type INTEGER,
    brand TEXT(20),
    code TEXT(50),
    description TEXT(255),
    euro REAL,
    stock BOOLEAN,
    spool INTEGER,
    volt INTEGER,
    spooll TEXT(3),
    spoold TEXT(3)
);

CREATE TABLE v_brand (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    brand TEXT(20)
);

CREATE TABLE v_volt (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    volt INTEGER,
    tex TEXT(20)
);

CREATE TABLE vv_brand (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    brand INTEGER
);

CREATE TABLE vv_volt (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    volt INTEGER
);

CREATE VIEW valve AS
    SELECT valveall.id, valveall.id_type, valveall.brand, valveall.code, valveall.description,
           valveall.euro, valveall.stock, valveall.spooll, valveall.spoold, valveall.spool
    FROM (valveall INNER JOIN vv_brand ON valveall.id_type = vv_brand.brand)
         INNER JOIN vv_volt ON valveall.volt = vv_volt.volt;

CREATE TABLE v_spool (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    spool INTEGER
);

CREATE TABLE userplate (
    id_type INTEGER,
    brand TEXT(20),
    code TEXT(255),
    description TEXT(255),
    euro REAL,
    stock BOOLEAN,
    kol INTEGER,
    id INTEGER
);

CREATE TABLE uservalve (
    id_type INTEGER,
    brand TEXT(20),
    code TEXT(255),
    description TEXT(255),
    euro REAL,
    stock BOOLEAN,
    kol INTEGER,
    volt TEXT(20),
    id_code INTEGER,
    id INTEGER
);

CREATE TABLE report (
    n INTEGER,
    description TEXT(100),
    code TEXT(50),
    kol INTEGER,
    cena REAL,
    summa REAL,
    cenap REAL
);

-- The lines of the last specification the old program built.
INSERT INTO report (n, description, code, kol, cena, summa, cenap) VALUES
    (1, 'Плита гр.1 с разгрузкой', 'B1-1', 1, 63, 63, 70),
    (2, 'Бак 5 л', 'T-05', 2, 27, 54, 30);
