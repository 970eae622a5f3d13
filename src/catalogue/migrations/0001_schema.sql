-- The catalogue of Кварцон as the first program made it: every table the
-- program reads or writes, its views and indexes. Later changes are further
-- migrations beside this file; a catalogue file made before migrations
-- existed is this version.
-- One text for SQLite and PostgreSQL; the program puts each engine's words in
-- place of the markers:
--   @AUTO_KEY@        auto-number key (SQLite INTEGER PRIMARY KEY AUTOINCREMENT,
--                     PostgreSQL an identity column)
--   @REAL@            a double-precision number (PostgreSQL's REAL is single)
--   @TEXT_COLLATION@  the collation ru_ci: Russian alphabetical order, letter
--                     case ignored (registered on each SQLite connection,
--                     created in the database by 0001_schema.postgresql.sql)
--   @SCRATCH_ROW_KEY@ a row key for the scratch tables, whose id is a
--                     catalogue key: SQLite's own rowid, a rowid column on
--                     PostgreSQL
-- boolean = INTEGER 0/1; text(n) = TEXT limited to n characters.
-- Every statement ends with a semicolon at the end of its line.

CREATE TABLE motortype (
    id   @AUTO_KEY@,
    type TEXT COLLATE @TEXT_COLLATION@ CHECK (length(type) <= 10),
    tok  INTEGER
);

CREATE TABLE motor (
    id          @AUTO_KEY@,
    id_type     INTEGER,
    brand       TEXT COLLATE @TEXT_COLLATION@ CHECK (length(brand) <= 20),
    code        TEXT COLLATE @TEXT_COLLATION@ CHECK (length(code) <= 255),
    description TEXT COLLATE @TEXT_COLLATION@ CHECK (length(description) <= 255),
    euro        @REAL@,
    stock       INTEGER CHECK (stock IN (0, 1)),
    rpm         @REAL@,
    pow         @REAL@,
    dimid       INTEGER
);

CREATE TABLE starter (
    id          @AUTO_KEY@,
    id_starter  INTEGER,
    code        TEXT COLLATE @TEXT_COLLATION@ CHECK (length(code) <= 20),
    description TEXT COLLATE @TEXT_COLLATION@ CHECK (length(description) <= 50),
    euro        @REAL@,
    brand       TEXT COLLATE @TEXT_COLLATION@ CHECK (length(brand) <= 50),
    stock       INTEGER CHECK (stock IN (0, 1))
);

CREATE TABLE pumptype (
    id          @AUTO_KEY@,
    type        INTEGER,
    description TEXT COLLATE @TEXT_COLLATION@ CHECK (length(description) <= 20)
);

CREATE TABLE pump (
    id          @AUTO_KEY@,
    id_type     INTEGER,
    brand       TEXT COLLATE @TEXT_COLLATION@ CHECK (length(brand) <= 20),
    code        TEXT COLLATE @TEXT_COLLATION@ CHECK (length(code) <= 255),
    description TEXT COLLATE @TEXT_COLLATION@ CHECK (length(description) <= 255),
    euro        @REAL@,
    stock       INTEGER CHECK (stock IN (0, 1)),
    vol         @REAL@
);

-- Central plates are kept in one editable table; pop tells a plate with an
-- unloading relief valve seat (pop <> 0) from one without (pop = 0).
CREATE TABLE block (
    id          @AUTO_KEY@,
    id_type     INTEGER,
    brand       TEXT COLLATE @TEXT_COLLATION@ CHECK (length(brand) <= 20),
    code        TEXT COLLATE @TEXT_COLLATION@ CHECK (length(code) <= 255),
    description TEXT COLLATE @TEXT_COLLATION@ CHECK (length(description) <= 255),
    euro        @REAL@,
    stock       INTEGER CHECK (stock IN (0, 1)),
    pop         INTEGER NOT NULL DEFAULT 1
);

CREATE VIEW block1 AS
    SELECT id, id_type, brand, code, description, euro, stock, pop FROM block WHERE pop <> 0;

CREATE VIEW block0 AS
    SELECT id, id_type, brand, code, description, euro, stock, pop FROM block WHERE pop = 0;

CREATE TABLE poppetall (
    id          @AUTO_KEY@,
    id_type     INTEGER,
    brand       TEXT COLLATE @TEXT_COLLATION@ CHECK (length(brand) <= 20),
    code        TEXT COLLATE @TEXT_COLLATION@ CHECK (length(code) <= 255),
    description TEXT COLLATE @TEXT_COLLATION@ CHECK (length(description) <= 255),
    euro        @REAL@,
    stock       INTEGER CHECK (stock IN (0, 1))
);

CREATE VIEW poppet AS
    SELECT id, id_type, brand, code, description, euro, stock FROM poppetall;

CREATE TABLE coil (
    id          @AUTO_KEY@,
    id_type     INTEGER,
    brand       TEXT COLLATE @TEXT_COLLATION@ CHECK (length(brand) <= 20),
    code        TEXT COLLATE @TEXT_COLLATION@ CHECK (length(code) <= 255),
    description TEXT COLLATE @TEXT_COLLATION@ CHECK (length(description) <= 255),
    euro        @REAL@,
    stock       INTEGER CHECK (stock IN (0, 1)),
    volt        INTEGER
);

CREATE TABLE socket (
    id          @AUTO_KEY@,
    id_type     INTEGER,
    brand       TEXT COLLATE @TEXT_COLLATION@ CHECK (length(brand) <= 20),
    code        TEXT COLLATE @TEXT_COLLATION@ CHECK (length(code) <= 255),
    description TEXT COLLATE @TEXT_COLLATION@ CHECK (length(description) <= 255),
    euro        @REAL@,
    stock       INTEGER CHECK (stock IN (0, 1)),
    volt        INTEGER
);

CREATE TABLE tanktype (
    id   @AUTO_KEY@,
    type TEXT COLLATE @TEXT_COLLATION@ CHECK (length(type) <= 50)
);

CREATE TABLE tankall (
    id          @AUTO_KEY@,
    id_type     INTEGER,
    brand       TEXT COLLATE @TEXT_COLLATION@ CHECK (length(brand) <= 20),
    code        TEXT COLLATE @TEXT_COLLATION@ CHECK (length(code) <= 255),
    description TEXT COLLATE @TEXT_COLLATION@ CHECK (length(description) <= 255),
    euro        @REAL@,
    stock       INTEGER CHECK (stock IN (0, 1)),
    gid         INTEGER,
    dimid       INTEGER,
    vol         INTEGER
);

CREATE VIEW tank AS
    SELECT id, id_type, brand, code, description, euro, stock, gid, dimid, vol FROM tankall;

CREATE TABLE bracket (
    id          @AUTO_KEY@,
    id_type     INTEGER,
    brand       TEXT COLLATE @TEXT_COLLATION@ CHECK (length(brand) <= 20),
    code        TEXT COLLATE @TEXT_COLLATION@ CHECK (length(code) <= 255),
    description TEXT COLLATE @TEXT_COLLATION@ CHECK (length(description) <= 255),
    euro        @REAL@,
    stock       INTEGER CHECK (stock IN (0, 1))
);

CREATE TABLE flow (
    id          @AUTO_KEY@,
    id_type     INTEGER,
    brand       TEXT COLLATE @TEXT_COLLATION@ CHECK (length(brand) <= 20),
    code        TEXT COLLATE @TEXT_COLLATION@ CHECK (length(code) <= 255),
    description TEXT COLLATE @TEXT_COLLATION@ CHECK (length(description) <= 255),
    euro        @REAL@,
    stock       INTEGER CHECK (stock IN (0, 1))
);

CREATE TABLE plastic (
    id          @AUTO_KEY@,
    id_type     INTEGER,
    brand       TEXT COLLATE @TEXT_COLLATION@ CHECK (length(brand) <= 20),
    code        TEXT COLLATE @TEXT_COLLATION@ CHECK (length(code) <= 255),
    description TEXT COLLATE @TEXT_COLLATION@ CHECK (length(description) <= 255),
    euro        @REAL@,
    stock       INTEGER CHECK (stock IN (0, 1))
);

CREATE TABLE filter (
    id          @AUTO_KEY@,
    id_type     INTEGER,
    brand       TEXT COLLATE @TEXT_COLLATION@ CHECK (length(brand) <= 20),
    code        TEXT COLLATE @TEXT_COLLATION@ CHECK (length(code) <= 255),
    description TEXT COLLATE @TEXT_COLLATION@ CHECK (length(description) <= 255),
    euro        @REAL@,
    stock       INTEGER CHECK (stock IN (0, 1))
);

CREATE TABLE sfilter (
    id          @AUTO_KEY@,
    id_type     INTEGER,
    brand       TEXT COLLATE @TEXT_COLLATION@ CHECK (length(brand) <= 20),
    code        TEXT COLLATE @TEXT_COLLATION@ CHECK (length(code) <= 255),
    description TEXT COLLATE @TEXT_COLLATION@ CHECK (length(description) <= 255),
    euro        @REAL@,
    stock       INTEGER CHECK (stock IN (0, 1))
);

CREATE TABLE gorl (
    id          @AUTO_KEY@,
    id_type     INTEGER,
    brand       TEXT COLLATE @TEXT_COLLATION@ CHECK (length(brand) <= 20),
    code        TEXT COLLATE @TEXT_COLLATION@ CHECK (length(code) <= 255),
    description TEXT COLLATE @TEXT_COLLATION@ CHECK (length(description) <= 255),
    euro        @REAL@,
    stock       INTEGER CHECK (stock IN (0, 1))
);

CREATE TABLE plug (
    id          @AUTO_KEY@,
    id_type     INTEGER,
    brand       TEXT COLLATE @TEXT_COLLATION@ CHECK (length(brand) <= 20),
    code        TEXT COLLATE @TEXT_COLLATION@ CHECK (length(code) <= 255),
    description TEXT COLLATE @TEXT_COLLATION@ CHECK (length(description) <= 255),
    euro        @REAL@,
    stock       INTEGER CHECK (stock IN (0, 1))
);

CREATE TABLE coupling (
    id          @AUTO_KEY@,
    id_type     INTEGER,
    brand       TEXT COLLATE @TEXT_COLLATION@ CHECK (length(brand) <= 20),
    code        TEXT COLLATE @TEXT_COLLATION@ CHECK (length(code) <= 255),
    description TEXT COLLATE @TEXT_COLLATION@ CHECK (length(description) <= 255),
    euro        @REAL@,
    stock       INTEGER CHECK (stock IN (0, 1))
);

CREATE TABLE control (
    id          @AUTO_KEY@,
    id_type     INTEGER,
    brand       TEXT COLLATE @TEXT_COLLATION@ CHECK (length(brand) <= 20),
    code        TEXT COLLATE @TEXT_COLLATION@ CHECK (length(code) <= 255),
    description TEXT COLLATE @TEXT_COLLATION@ CHECK (length(description) <= 255),
    euro        @REAL@,
    stock       INTEGER CHECK (stock IN (0, 1))
);

CREATE TABLE manometr (
    id          @AUTO_KEY@,
    id_type     INTEGER,
    brand       TEXT COLLATE @TEXT_COLLATION@ CHECK (length(brand) <= 20),
    code        TEXT COLLATE @TEXT_COLLATION@ CHECK (length(code) <= 255),
    description TEXT COLLATE @TEXT_COLLATION@ CHECK (length(description) <= 255),
    euro        @REAL@,
    stock       INTEGER CHECK (stock IN (0, 1)),
    kol         INTEGER
);

CREATE TABLE subplate (
    id          @AUTO_KEY@,
    id_type     INTEGER,
    brand       TEXT COLLATE @TEXT_COLLATION@ CHECK (length(brand) <= 20),
    code        TEXT COLLATE @TEXT_COLLATION@ CHECK (length(code) <= 255),
    description TEXT COLLATE @TEXT_COLLATION@ CHECK (length(description) <= 255),
    euro        @REAL@,
    stock       INTEGER CHECK (stock IN (0, 1)),
    idbrand     INTEGER
);

CREATE TABLE subplateall (
    id          @AUTO_KEY@,
    id_type     INTEGER,
    brand       TEXT COLLATE @TEXT_COLLATION@ CHECK (length(brand) <= 20),
    code        TEXT COLLATE @TEXT_COLLATION@ CHECK (length(code) <= 255),
    description TEXT COLLATE @TEXT_COLLATION@ CHECK (length(description) <= 255),
    euro        @REAL@,
    stock       INTEGER CHECK (stock IN (0, 1)),
    idbrand     INTEGER
);

-- id_type is the maker (v_brand.id), volt the coil voltage (v_volt.volt).
CREATE TABLE valveall (
    id          @AUTO_KEY@,
    id_type     INTEGER,
    brand       TEXT COLLATE @TEXT_COLLATION@ CHECK (length(brand) <= 20),
    code        TEXT COLLATE @TEXT_COLLATION@ CHECK (length(code) <= 50),
    description TEXT COLLATE @TEXT_COLLATION@ CHECK (length(description) <= 255),
    euro        @REAL@,
    stock       INTEGER CHECK (stock IN (0, 1)),
    spool       INTEGER,
    volt        INTEGER,
    spooll      TEXT COLLATE @TEXT_COLLATION@ CHECK (length(spooll) <= 3),
    spoold      TEXT COLLATE @TEXT_COLLATION@ CHECK (length(spoold) <= 3)
);

CREATE TABLE v_brand (
    id    @AUTO_KEY@,
    brand TEXT COLLATE @TEXT_COLLATION@ CHECK (length(brand) <= 20)
);

CREATE TABLE v_volt (
    id   @AUTO_KEY@,
    volt INTEGER,
    tex  TEXT COLLATE @TEXT_COLLATION@ CHECK (length(tex) <= 20)
);

-- One-row holders of the maker and voltage chosen in the valve dialog.
CREATE TABLE vv_brand (
    id    @AUTO_KEY@,
    brand INTEGER
);

CREATE TABLE vv_volt (
    id   @AUTO_KEY@,
    volt INTEGER
);

-- The valves of the maker and voltage held in vv_brand and vv_volt.
CREATE VIEW valve AS
    SELECT v.id, v.id_type, v.brand, v.code, v.description, v.euro, v.stock,
           v.spooll, v.spoold, v.spool
    FROM valveall AS v
    JOIN vv_brand AS b ON v.id_type = b.brand
    JOIN vv_volt AS t ON v.volt = t.volt;

CREATE TABLE v_spool (
    id    @AUTO_KEY@,
    spool INTEGER
);

-- Scratch tables of the configuration being edited; id is the catalogue key.
CREATE TABLE userplate (
    id_type     INTEGER,
    brand       TEXT COLLATE @TEXT_COLLATION@ CHECK (length(brand) <= 20),
    code        TEXT COLLATE @TEXT_COLLATION@ CHECK (length(code) <= 255),
    description TEXT COLLATE @TEXT_COLLATION@ CHECK (length(description) <= 255),
    euro        @REAL@,
    stock       INTEGER CHECK (stock IN (0, 1)),
    kol         INTEGER,
    id          INTEGER@SCRATCH_ROW_KEY@
);

CREATE TABLE uservalve (
    id_type     INTEGER,
    brand       TEXT COLLATE @TEXT_COLLATION@ CHECK (length(brand) <= 20),
    code        TEXT COLLATE @TEXT_COLLATION@ CHECK (length(code) <= 255),
    description TEXT COLLATE @TEXT_COLLATION@ CHECK (length(description) <= 255),
    euro        @REAL@,
    stock       INTEGER CHECK (stock IN (0, 1)),
    kol         INTEGER,
    volt        TEXT COLLATE @TEXT_COLLATION@ CHECK (length(volt) <= 20),
    id_code     INTEGER,
    id          INTEGER@SCRATCH_ROW_KEY@
);

-- Specification lines keep whole catalogue texts, so description and code
-- carry no length limit. The key id identifies a line for updates and keeps
-- the lines in the order they were appended.
CREATE TABLE report (
    n           INTEGER,
    description TEXT COLLATE @TEXT_COLLATION@,
    code        TEXT COLLATE @TEXT_COLLATION@,
    kol         INTEGER,
    cena        @REAL@,
    summa       @REAL@,
    cenap       @REAL@,
    id          @AUTO_KEY@
);

-- Indexes in the order of the program's datasets (see Catalogue), so that a
-- long table is read from its first rows on without sorting it first, counted
-- per group and looked up by key.
CREATE INDEX motor_by_type ON motor (id_type, stock DESC);
CREATE INDEX motor_by_description ON motor (description);
CREATE INDEX starter_by_type ON starter (id_starter, stock DESC);
CREATE INDEX pump_by_type ON pump (id_type, stock DESC);
CREATE INDEX block_by_type ON block (id_type);
CREATE INDEX poppetall_by_stock ON poppetall (stock DESC);
CREATE INDEX coil_by_stock ON coil (stock DESC);
CREATE INDEX socket_by_volt ON socket (volt);
CREATE INDEX tankall_by_type ON tankall (id_type, vol);
CREATE INDEX gorl_by_type ON gorl (id_type);
CREATE INDEX plug_by_type ON plug (id_type);
CREATE INDEX coupling_by_type ON coupling (id_type);
CREATE INDEX control_by_type ON control (id_type, stock DESC);
CREATE INDEX subplate_by_stock ON subplate (stock DESC);
CREATE INDEX subplateall_by_type ON subplateall (id_type);
CREATE INDEX valveall_by_maker ON valveall (id_type, volt, stock DESC, spool);
