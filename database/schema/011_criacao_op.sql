-- The creation of production orders: bills of materials with their items, product types, the
-- product columns an order copies, the kind of a sale order, and the indexes the creation reads
-- by (the last automatic number, an order's children by classification, a mount's items).

CREATE TABLE Product_Mount (
    prmo_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    prmo_use_child BIT DEFAULT 0,
    prmo_post_fkey VARCHAR(50)
);

CREATE TABLE Product_Mount_Iten (
    prmi_id INTEGER PRIMARY KEY,
    prmi_prmo_fkey VARCHAR(50),
    prmi_prod_fkey VARCHAR(16),
    prmi_qty DECIMAL(18,4) DEFAULT 0,
    prmi_offline_prmo_fkey VARCHAR(50),
    prmi_order INT DEFAULT 0,
    prmi_unit_cust DECIMAL(18,4) DEFAULT 0
);
CREATE INDEX IX_Product_Mount_Iten_prmi_prmo_fkey ON Product_Mount_Iten (prmi_prmo_fkey, prmi_order);

CREATE TABLE Product_Type (
    tipr_pkey VARCHAR(16) NOT NULL PRIMARY KEY,
    tipr_desc VARCHAR(100)
);

ALTER TABLE Product ADD COLUMN prod_desc_tecn VARCHAR(MAX) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_memo_producao VARCHAR(MAX) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_tipr_fkey VARCHAR(16) COLLATE TSQL_TEXT;

ALTER TABLE Sell_Order ADD COLUMN selo_sopo_fkey VARCHAR(16) COLLATE TSQL_TEXT;

-- Automatic numbers are ten digits padded with zeros, so the largest one is the last of this
-- index; an order's children are a range of its classification.
CREATE INDEX IX_Production_Order_pror_docu_numb_auto ON Production_Order (pror_docu_numb_auto, pror_docu_numb);
CREATE INDEX IX_Production_Order_pror_classificacao ON Production_Order (pror_classificacao);
