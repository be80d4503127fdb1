-- Quarantine and its release, the reservation audits' sources, product-code schemas, unit
-- conversions and the warehouse lists by user and branch.

-- One row per release from quarantine.
CREATE TABLE Historico_Quarentena (
    hsqr_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    hsqr_datetime DATETIME,
    hsqr_fiit_fkey UNIQUEIDENTIFIER,
    hsqr_prom_fkey UNIQUEIDENTIFIER,
    hsqr_lote VARCHAR(50),
    hsqr_qtde DECIMAL(18,4) DEFAULT 0,
    hsqr_login_cuse_fkey VARCHAR(10),
    hsqr_liberacao_cuse_fkey VARCHAR(10)
);
CREATE INDEX IX_Historico_Quarentena_hsqr_fiit_fkey ON Historico_Quarentena (hsqr_fiit_fkey);
CREATE INDEX IX_Historico_Quarentena_hsqr_prom_fkey ON Historico_Quarentena (hsqr_prom_fkey);

-- Supply situations of suppliers; one may free their goods from inspection.
CREATE TABLE Situacao_Fornecimento (
    sitfo_id INT NOT NULL PRIMARY KEY,
    sitfo_codigo VARCHAR(20),
    sitfo_nome VARCHAR(100),
    sitfo_quarentena_livre BIT NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS Distributor (
    dist_pkey VARCHAR(16) NOT NULL PRIMARY KEY,
    dist_desc VARCHAR(100),
    dist_sitfo_id INT
);

-- A received invoice's supplier and warehouse; its items' product, code and quantity.
ALTER TABLE Fiscal_Document_In ADD COLUMN fiin_dist_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Fiscal_Document_In ADD COLUMN fiin_almx_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Fiscal_Document_In_Item ADD COLUMN fiit_prod_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Fiscal_Document_In_Item ADD COLUMN fiit_prod_bar__code VARCHAR(30) COLLATE TSQL_TEXT;
ALTER TABLE Fiscal_Document_In_Item ADD COLUMN fiit_qty DECIMAL(18,4) DEFAULT 0;
CREATE INDEX IX_Fiscal_Document_In_Item_fiit_fiin_fkey ON Fiscal_Document_In_Item (fiit_fiin_fkey);

-- Lot shares by received item and by programming; ledger rows by received item.
CREATE INDEX IX_Kardex_Lote_klot_fiit_fkey ON Kardex_Lote (klot_fiit_fkey, klot_prod_fkey, klot_lote_numero_fkey);
CREATE INDEX IX_Kardex_Lote_klot_prom_fkey ON Kardex_Lote (klot_prom_fkey, klot_prod_fkey, klot_lote_numero_fkey);
CREATE INDEX kard_fiit_fkey ON Kardex (kard_fiit_fkey);

-- Sales orders: the movement type, and each item's ordered, invoiced and cancelled quantities.
ALTER TABLE Sell_Order ADD COLUMN selo_moty_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Sell_Order_Iten ADD COLUMN seli_qty DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Sell_Order_Iten ADD COLUMN seli_qty_faturado DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Sell_Order_Iten ADD COLUMN seli_qty_cancelado DECIMAL(18,4) DEFAULT 0;

-- Numbering schemas of product codes.
CREATE TABLE Product_Code_Schema (
    paco_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    paco_desc VARCHAR(100),
    paco_mask VARCHAR(30),
    paco_init_posi SMALLINT DEFAULT 0,
    paco_posi_leng SMALLINT DEFAULT 0,
    paco_use_descartavel BIT NOT NULL DEFAULT 0,
    paco_desc_sugerida VARCHAR(255),
    paco_alia_sugerida VARCHAR(60)
);

-- Conversions between two units of measure.
CREATE TABLE Product_Unit_Conversion (
    pumc_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    pumc_orig_unme_fkey VARCHAR(6),
    pumc_dest_unme_fkey VARCHAR(6),
    pumc_orig_qtde DECIMAL(18,4) DEFAULT 0,
    pumc_dest_qtde DECIMAL(18,4) DEFAULT 0,
    pumc_regi_date DATETIME
);
CREATE INDEX IX_Product_Unit_Conversion_unidades ON Product_Unit_Conversion (pumc_orig_unme_fkey, pumc_dest_unme_fkey, pumc_orig_qtde, pumc_dest_qtde);

-- The users allowed in a warehouse (none: everybody) and the branches that offer it (none: all).
CREATE TABLE Almoxarifados_Usuario (
    almus_almx_fkey VARCHAR(16) NOT NULL,
    almus_cuse_fkey VARCHAR(10) NOT NULL
);
CREATE INDEX IX_Almoxarifados_Usuario ON Almoxarifados_Usuario (almus_almx_fkey, almus_cuse_fkey);

CREATE TABLE Almoxarifados_Filial (
    almst_almx_fkey VARCHAR(16) NOT NULL,
    almst_site VARCHAR(3) NOT NULL
);
CREATE INDEX IX_Almoxarifados_Filial ON Almoxarifados_Filial (almst_almx_fkey, almst_site);
