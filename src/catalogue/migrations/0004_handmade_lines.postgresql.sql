-- The specification lines the user added through the line dialog are marked,
-- so that a saved configuration carries them with its quote; the lines a
-- build makes are not (0). On a server the lines are the session's (see
-- 0002): the column goes into the sessions' table and the view shows it,
-- still with its caller's rights (see 0003).
ALTER TABLE session_report ADD COLUMN handmade INTEGER NOT NULL DEFAULT 0 CHECK (handmade IN (0, 1));
CREATE OR REPLACE VIEW report WITH (security_invoker = true) AS
    SELECT n, description, code, kol, cena, summa, cenap, id, handmade
    FROM session_report WHERE session = current_setting('kvartson.session', true)::BIGINT;
