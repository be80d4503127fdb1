-- The creation of production orders: bills of materials with their items (the columns that
-- pricing reads and copies too), product types, the product columns an order copies, the kind of
-- a sale order, and the indexes the creation reads by (the last automatic number, an order's
-- children by classification, a mount's items).

-- Bills of materials; a header with prmo_seli_fkey is the snapshot kept for one sale-order item.
CREATE TABLE Product_Mount (
    prmo_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    prmo_memo VARCHAR(500),
    prmo_add__cust DECIMAL(18,4) DEFAULT 0,
    prmo_regi_date DATETIME,
    prmo_cuse_fkey VARCHAR(10),
    prmo_paco_fkey VARCHAR(50),
    prmo_expo_date DATETIME,
    prmo_taxg_fkey VARCHAR(50),
    prmo_sell1_comi DECIMAL(18,4) DEFAULT 0,
    prmo_sell2_comi DECIMAL(18,4) DEFAULT 0,
    prmo_use_child BIT DEFAULT 0,
    prmo_post_fkey VARCHAR(50),
    prmo_seli_fkey UNIQUEIDENTIFIER,
    prmo_ignorar_reprocesso BIT NOT NULL DEFAULT 0
);
CREATE INDEX IX_Product_Mount_prmo_seli_fkey ON Product_Mount (prmo_seli_fkey)
    WHERE prmo_seli_fkey IS NOT NULL;

CREATE TABLE Product_Mount_Iten (
    prmi_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    prmi_prmo_fkey VARCHAR(50) NOT NULL,
    prmi_prod_fkey VARCHAR(16) NOT NULL,
    prmi_size DECIMAL(18,4) DEFAULT 0,
    prmi_qty DECIMAL(18,4) DEFAULT 0,
    prmi_unit_cust DECIMAL(18,4) DEFAULT 0,
    prmi_memo VARCHAR(500),
    prmi_expo_date DATETIME,
    prmi_sell_price DECIMAL(18,4) DEFAULT 0,
    prmi_order INT DEFAULT 0,
    prmi_preco_dolar DECIMAL(18,4) DEFAULT 0,
    prmi_preco_euro DECIMAL(18,4) DEFAULT 0,
    prmi_offline_prmo_fkey VARCHAR(50),
    prmi_composicao_base VARCHAR(16),
    prmi_composicao_base_qty DECIMAL(18,4) DEFAULT 0,
    prmi_composicao_base_compr DECIMAL(18,4) DEFAULT 0,
    prmi_composicao_base_largr DECIMAL(18,4) DEFAULT 0,
    prmi_composicao_orientacao VARCHAR(20),
    prmi_composicao_centro BIT DEFAULT 0
);
CREATE INDEX IX_Product_Mount_Iten_prmi_prmo_fkey ON Product_Mount_Iten (prmi_prmo_fkey, prmi_order);
CREATE INDEX IX_Product_Mount_Iten_prmi_prod_fkey ON Product_Mount_Iten (prmi_prod_fkey);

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
