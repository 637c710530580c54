-- Indexes for the dialog's texts on a PostgreSQL copy of PRODUCT (see server/README.md).
-- The group list and a group's members use a prefix of the product number:
--   SELECT SUBSTR(PROD_ID,1,n) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,n) ORDER BY 1
--   SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,n)='key' ORDER BY PROD_ID
-- An expression index per prefix length in use answers both, with the rows in PROD_ID order.
CREATE INDEX product_id_prefix1 ON product (substr(prod_id, 1, 1), prod_id);
CREATE INDEX product_id_prefix2 ON product (substr(prod_id, 1, 2), prod_id);
-- The name's first character, the group list of a field change to the name.
CREATE INDEX product_name_prefix1 ON product (substr(prod_name, 1, 1), prod_name);
-- Conditions the condition page builds with Like 'text%' use an index only with the pattern
-- operator class (or in a database whose collation is C).
CREATE INDEX product_id_pattern ON product (prod_id text_pattern_ops);
CREATE INDEX product_name_pattern ON product (prod_name text_pattern_ops);
