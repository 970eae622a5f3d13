-- The catalogue's text collation on a server: Russian alphabetical order with
-- letter case ignored (ICU strength 2), as the program registers it on each
-- SQLite connection. Nondeterministic, so that = and unique keys ignore case
-- too; PostgreSQL then refuses LIKE on such columns, which the program does
-- not use.
CREATE COLLATION ru_ci (provider = icu, locale = 'ru-u-ks-level2', deterministic = false);
