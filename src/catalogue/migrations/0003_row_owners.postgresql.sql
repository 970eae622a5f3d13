-- A team shares one catalogue under several logins: every working row is its
-- login's. A session and each of its rows carry the login that made them
-- (owner, current_user), and the server lets a login see and touch only its
-- own, whatever session its connection names. The policies bind every login
-- but the tables' owner, who is the catalogue's administrator; the session
-- views check them as the login that reads through them (security_invoker),
-- not as the views' owner, and so does valve over the session's maker and
-- voltage. Which logins may connect at all is granted per catalogue (see
-- ServerRights).

ALTER TABLE kvartson_session ADD COLUMN owner NAME NOT NULL DEFAULT current_user;
ALTER TABLE kvartson_session ENABLE ROW LEVEL SECURITY;
CREATE POLICY own_sessions ON kvartson_session
    USING (owner = current_user) WITH CHECK (owner = current_user);

ALTER TABLE session_userplate ADD COLUMN owner NAME NOT NULL DEFAULT current_user;
ALTER TABLE session_userplate ENABLE ROW LEVEL SECURITY;
CREATE POLICY own_rows ON session_userplate
    USING (owner = current_user)
    WITH CHECK (owner = current_user AND session IN (SELECT session FROM kvartson_session));

ALTER TABLE session_uservalve ADD COLUMN owner NAME NOT NULL DEFAULT current_user;
ALTER TABLE session_uservalve ENABLE ROW LEVEL SECURITY;
CREATE POLICY own_rows ON session_uservalve
    USING (owner = current_user)
    WITH CHECK (owner = current_user AND session IN (SELECT session FROM kvartson_session));

ALTER TABLE session_vv_brand ADD COLUMN owner NAME NOT NULL DEFAULT current_user;
ALTER TABLE session_vv_brand ENABLE ROW LEVEL SECURITY;
CREATE POLICY own_rows ON session_vv_brand
    USING (owner = current_user)
    WITH CHECK (owner = current_user AND session IN (SELECT session FROM kvartson_session));

ALTER TABLE session_vv_volt ADD COLUMN owner NAME NOT NULL DEFAULT current_user;
ALTER TABLE session_vv_volt ENABLE ROW LEVEL SECURITY;
CREATE POLICY own_rows ON session_vv_volt
    USING (owner = current_user)
    WITH CHECK (owner = current_user AND session IN (SELECT session FROM kvartson_session));

ALTER TABLE session_report ADD COLUMN owner NAME NOT NULL DEFAULT current_user;
ALTER TABLE session_report ENABLE ROW LEVEL SECURITY;
CREATE POLICY own_rows ON session_report
    USING (owner = current_user)
    WITH CHECK (owner = current_user AND session IN (SELECT session FROM kvartson_session));

ALTER VIEW userplate SET (security_invoker = true);
ALTER VIEW uservalve SET (security_invoker = true);
ALTER VIEW vv_brand SET (security_invoker = true);
ALTER VIEW vv_volt SET (security_invoker = true);
ALTER VIEW report SET (security_invoker = true);
ALTER VIEW valve SET (security_invoker = true);

-- Sessions whose program is gone are found and removed by whichever program
-- starts next, across logins: with the owner's rights, and only this. The
-- sessions found gone now are only marked (the removal reads the rows as they
-- were before the statement).
CREATE FUNCTION kvartson_remove_stale_sessions(after_seconds DOUBLE PRECISION) RETURNS VOID
    LANGUAGE sql SECURITY DEFINER SET search_path = public, pg_temp AS $$
    WITH marked AS (
        UPDATE kvartson_session SET dead_since = now()
        WHERE dead_since IS NULL AND session NOT IN (SELECT session FROM kvartson_connected_session)
        RETURNING session)
    DELETE FROM kvartson_session WHERE dead_since < now() - make_interval(secs => after_seconds)
        AND session NOT IN (SELECT session FROM kvartson_connected_session)
$$;
REVOKE ALL ON FUNCTION kvartson_remove_stale_sessions(DOUBLE PRECISION) FROM PUBLIC;
