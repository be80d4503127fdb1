-- The three levels of product families (a product names its third level in prod_fal3_fkey),
-- each keyed by the company code followed by the codes of its levels.
CREATE TABLE IF NOT EXISTS FamilyL1 (
    fal1_pkey VARCHAR(4) NOT NULL PRIMARY KEY,
    fal1_ente VARCHAR(2),
    fal1_code VARCHAR(2),
    fal1_desc VARCHAR(60)
);

CREATE TABLE IF NOT EXISTS FamilyL2 (
    fal2_pkey VARCHAR(6) NOT NULL PRIMARY KEY,
    fal2_code VARCHAR(2),
    fal2_fal1_fkey VARCHAR(4),
    fal2_ente VARCHAR(2),
    fal2_fal1_code VARCHAR(2),
    fal2_desc VARCHAR(60)
);
CREATE INDEX IF NOT EXISTS IX_FamilyL2_fal2_fal1_fkey ON FamilyL2 (fal2_fal1_fkey);

CREATE TABLE IF NOT EXISTS FamilyL3 (
    fal3_pkey VARCHAR(8) NOT NULL PRIMARY KEY,
    fal3_code VARCHAR(2),
    fal3_fal2_code VARCHAR(2),
    fal3_fal2_fkey VARCHAR(6),
    fal3_ente VARCHAR(2),
    fal3_fal1_code VARCHAR(2),
    fal3_desc VARCHAR(60)
);
CREATE INDEX IF NOT EXISTS IX_FamilyL3_fal3_fal2_fkey ON FamilyL3 (fal3_fal2_fkey);

-- A product's technical sheets: title, text, an attached file and a picture kept as bytes,
-- optionally one customer's. Sheets are read and written by their key.
ALTER TABLE Product_Techinical ADD COLUMN prte_pkey UNIQUEIDENTIFIER COLLATE TSQL_GUID;
ALTER TABLE Product_Techinical ADD COLUMN prte_title VARCHAR(100) COLLATE TSQL_TEXT;
ALTER TABLE Product_Techinical ADD COLUMN prte_description VARCHAR(4000) COLLATE TSQL_TEXT;
ALTER TABLE Product_Techinical ADD COLUMN prte_anexo_name VARCHAR(255) COLLATE TSQL_TEXT;
ALTER TABLE Product_Techinical ADD COLUMN prte_anexo VARBINARY(MAX);
ALTER TABLE Product_Techinical ADD COLUMN prte_image_name VARCHAR(255) COLLATE TSQL_TEXT;
ALTER TABLE Product_Techinical ADD COLUMN prte_image VARBINARY(MAX);
ALTER TABLE Product_Techinical ADD COLUMN prte_regi_date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Product_Techinical ADD COLUMN prte_cuse_fkey VARCHAR(10) COLLATE TSQL_TEXT;
ALTER TABLE Product_Techinical ADD COLUMN prte_cust_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Product_Techinical ADD COLUMN prte_show_in_selo BIT DEFAULT 0;
CREATE UNIQUE INDEX IF NOT EXISTS IX_Product_Techinical_prte_pkey ON Product_Techinical (prte_pkey);
