-- PRODUCT.postgresql.sql: the PRODUCT table the product lookup reads, for a PostgreSQL database,
-- with the indexes its texts need and a role for the tills that may only read it. The dialog
-- takes the columns by position: keep exactly these 59, in this order, of these types
-- (INSTALL.txt, "The PRODUCT table" and "A shared database server").
--
-- Make the database with a byte-wise collation, so the group lists sort as they do over SQLite
-- and prefix ranges use the indexes:
--   createdb --locale=C --encoding=UTF8 --template=template0 shop
--   psql -d shop -f PRODUCT.postgresql.sql
-- Load the products (a CSV file with a header line; an empty field is NULL):
--   psql -d shop -c "\copy product FROM 'products.csv' WITH (FORMAT csv, HEADER true)"
-- (every column in the table's order; otherwise name the columns in the file's order:
--  \copy product (prod_id, prod_name, ...) FROM ...)
-- then run ANALYZE product; once.
--
-- Names are unquoted: PostgreSQL keeps them in lower case, and the server gives them back as the
-- dialog writes them.
CREATE TABLE product (
  prod_id       VARCHAR(20) NOT NULL PRIMARY KEY,
  prod_id2      VARCHAR(20),
  prod_barcode  VARCHAR(20),
  prod_name     VARCHAR(50),
  prod_scale    VARCHAR(30),
  prod_sname    VARCHAR(20),
  unitname      VARCHAR(10),
  pack1_qty     DOUBLE PRECISION,
  pack1         VARCHAR(10),
  pack1_barcode VARCHAR(20),
  pack2_qty     DOUBLE PRECISION,
  pack2         VARCHAR(10),
  pack2_barcode VARCHAR(20),
  provider_id   VARCHAR(10),
  provider_name VARCHAR(50),
  put_it        VARCHAR(10),
  in_pack       VARCHAR(10),
  sal_pack      VARCHAR(10),
  stock_qty     VARCHAR(5),
  psale_price   DOUBLE PRECISION,
  sale_price    DOUBLE PRECISION,
  first_cost    DOUBLE PRECISION,
  std_cost      DOUBLE PRECISION,
  avg_cost      DOUBLE PRECISION,
  mavg_cost     DOUBLE PRECISION,
  in_tag        INTEGER,
  sal_tag       INTEGER,
  del_flag      VARCHAR(5),
  flag          VARCHAR(10),
  hi_itemid     VARCHAR(10),
  mid_itemid    VARCHAR(10),
  pd_itemid     VARCHAR(10),
  pd_itemname   VARCHAR(20),
  pd_classid    VARCHAR(5),
  pd_classname  VARCHAR(10),
  cr_date       VARCHAR(10),
  photo_path    VARCHAR(200),
  description   VARCHAR(200),
  safe_day      INTEGER,
  safe_qty      INTEGER,
  before_qty    DOUBLE PRECISION,
  now_qty       DOUBLE PRECISION,
  near_indate   VARCHAR(10),
  near_saldate  VARCHAR(10),
  abc           VARCHAR(5),
  pt_class      VARCHAR(2),
  bill_class    VARCHAR(1),
  make_point    INTEGER,
  show_qty      VARCHAR(5),
  chg_date      VARCHAR(10),
  chg_user      VARCHAR(10),
  tax_kind      VARCHAR(10),
  depart_id     VARCHAR(10),
  depart_name   VARCHAR(20),
  buy_class     VARCHAR(10),
  ms            VARCHAR(1),
  ini_date      VARCHAR(10),
  end_date      VARCHAR(10),
  put_id        VARCHAR(10)
);
-- Each expression index answers a group list and a group's members by the product number cut
-- to one or two characters; the pattern indexes serve "Like 'text%'" conditions and the group
-- lists of the other text fields whatever the collation.
CREATE INDEX product_id_prefix1 ON product (substr(prod_id, 1, 1), prod_id);
CREATE INDEX product_id_prefix2 ON product (substr(prod_id, 1, 2), prod_id);
-- The name's first character: the group list of a field change to the name.
CREATE INDEX product_name_prefix1 ON product (substr(prod_name, 1, 1), prod_name);
CREATE INDEX product_id_pattern ON product (prod_id text_pattern_ops);
CREATE INDEX product_name_pattern ON product (prod_name text_pattern_ops);

-- The catalogue's version: tills answer a dialog's texts asked again (the next dialog's start-up,
-- a field the clerk comes back to) from what they kept while PRODUCT is unchanged. Every change
-- of PRODUCT then replaces one row, so writers of PRODUCT commit one after the other.
\ir PRODUCT-version.postgresql.sql

-- The tills' role: it may only read the table (set its password with \password till).
-- CREATE ROLE till LOGIN;
-- GRANT SELECT ON product TO till;
-- ALTER ROLE till SET default_transaction_read_only = on;
