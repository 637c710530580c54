-- PRODUCT-version.postgresql.sql: the catalogue's version on a PostgreSQL copy of PRODUCT
-- (OmbrixServer-reference.txt, "PostgreSQL: the catalogue's version"): a random token
-- that every statement changing PRODUCT replaces, in its own transaction. A till that reads the
-- same token in a later snapshot knows PRODUCT is as it was, and answers a dialog's text asked
-- again (the next dialog's start-up, a field the clerk comes back to) from the result it kept,
-- without the database reading the rows again. A database without it is read afresh every time.
--
-- PRODUCT.postgresql.sql runs it after making the table. On a table made otherwise, run it once
-- as PRODUCT's owner, in PRODUCT's schema: psql -d shop -f PRODUCT-version.postgresql.sql
-- Running it again changes nothing. PostgreSQL 13 or later (gen_random_uuid).
--
-- A token, not a counter: a copy restored from another day must not match a result of this one.
-- One row, so every writer of PRODUCT replaces it: a change takes the row's lock until it
-- commits (writers of PRODUCT commit one after the other from their first change on; writers in
-- REPEATABLE READ or SERIALIZABLE that change it at the same time get a serialization failure
-- to retry). The trigger fires ALWAYS, on a logical replica's applied changes too. A change made
-- while the trigger is disabled is not marked: tills see the trigger disabled and keep nothing
-- between bursts, but a result kept before a disable, change and enable again would answer until
-- the next marked change; disable it only with the tills stopped.
BEGIN;
CREATE TABLE IF NOT EXISTS vandrel_catalogue_version (
    one boolean PRIMARY KEY DEFAULT true CHECK (one),
    token text NOT NULL
);
INSERT INTO vandrel_catalogue_version (token) VALUES (gen_random_uuid()::text) ON CONFLICT (one) DO NOTHING;
-- The token says only whether the catalogue changed; every role that reads PRODUCT may read it.
GRANT SELECT ON vandrel_catalogue_version TO PUBLIC;

-- Runs with its owner's rights, so every role that may write PRODUCT marks its change, and with
-- a fixed search path and its table named with its schema, so no object of a writer's own
-- search path is taken for it.
DO $install$
BEGIN
    EXECUTE format($f$
        CREATE OR REPLACE FUNCTION %1$I.vandrel_catalogue_changed() RETURNS trigger
        LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
        BEGIN
            UPDATE %1$I.vandrel_catalogue_version SET token = gen_random_uuid()::text;
            RETURN NULL;
        END
        $body$$f$, current_schema());
END
$install$;
REVOKE ALL ON FUNCTION vandrel_catalogue_changed() FROM PUBLIC;

DROP TRIGGER IF EXISTS vandrel_catalogue_changed ON product;
CREATE TRIGGER vandrel_catalogue_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON product
    FOR EACH STATEMENT EXECUTE FUNCTION vandrel_catalogue_changed();
ALTER TABLE product ENABLE ALWAYS TRIGGER vandrel_catalogue_changed;
COMMIT;
