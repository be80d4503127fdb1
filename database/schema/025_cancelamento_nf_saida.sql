-- Cancelling an issued fiscal document: the document's movement type, series and export mark;
-- its items' products and shipments to other parties; the rows that hang on its items and on
-- the document (import declarations, dependants, buy-order deliveries, sales-order and
-- buyer-account billings, commissions, points, release requests), the series' model, and the
-- fee payables a receivable carries. Every read of the cancellation goes along an index.

ALTER TABLE Fiscal_Document_Out ADD COLUMN fiou_moty_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Fiscal_Document_Out ADD COLUMN fiou_seri VARCHAR(10) COLLATE TSQL_TEXT;
ALTER TABLE Fiscal_Document_Out ADD COLUMN fiou_expo_date DATETIME COLLATE TSQL_DATETIME;

ALTER TABLE Fiscal_Document_Out_Item ADD COLUMN fiot_prod_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Fiscal_Document_Out_Item ADD COLUMN fiot_remessa_kard_fkey INT;
ALTER TABLE Fiscal_Document_Out_Item ADD COLUMN fiot_remessa_almx_fkey VARCHAR(16) COLLATE TSQL_TEXT;
CREATE INDEX IF NOT EXISTS IX_Fiscal_Document_Out_Item_fiot_fiou_fkey ON Fiscal_Document_Out_Item (fiot_fiou_fkey);

CREATE TABLE IF NOT EXISTS fiscal_series (
    seri_pkey VARCHAR(10) NOT NULL PRIMARY KEY,
    seri_desc VARCHAR(100),
    seri_modelo VARCHAR(10),
    seri_sat_cloud BIT DEFAULT 0
);

CREATE TABLE IF NOT EXISTS Fiscal_Document_Out_Item_DI (
    ftdi_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    ftdi_fiot_fkey UNIQUEIDENTIFIER
);
CREATE INDEX IF NOT EXISTS IX_Fiscal_Document_Out_Item_DI_ftdi_fiot_fkey ON Fiscal_Document_Out_Item_DI (ftdi_fiot_fkey);

CREATE TABLE IF NOT EXISTS Fiscal_Document_Out_Item_DI_Adicoes (
    diad_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    diad_ftdi_fkey UNIQUEIDENTIFIER
);
CREATE INDEX IF NOT EXISTS IX_Fiscal_Document_Out_Item_DI_Adicoes_diad_ftdi_fkey ON Fiscal_Document_Out_Item_DI_Adicoes (diad_ftdi_fkey);

ALTER TABLE Fiscal_Document_Out_Dependency ADD COLUMN fddp_origem_fiot_fkey UNIQUEIDENTIFIER COLLATE TSQL_GUID;
CREATE INDEX IF NOT EXISTS IX_Fiscal_Document_Out_Dependency_fddp_origem_fiot_fkey ON Fiscal_Document_Out_Dependency (fddp_origem_fiot_fkey);


CREATE TABLE IF NOT EXISTS Fiscal_Document_Out_Item_Buy_Order_Item (
    fooi_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    fooi_fiou_fkey UNIQUEIDENTIFIER,
    fooi_buoi_fkey UNIQUEIDENTIFIER,
    fooi_qty DECIMAL(18,4) DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_Fiscal_Document_Out_Item_Buy_Order_Item_fooi_fiou_fkey ON Fiscal_Document_Out_Item_Buy_Order_Item (fooi_fiou_fkey);

CREATE TABLE IF NOT EXISTS Fiscal_Document_Out_Sell_Order (
    fise_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    fise_fiou_fkey UNIQUEIDENTIFIER,
    fise_selo_fkey UNIQUEIDENTIFIER,
    fise_seli_fkey UNIQUEIDENTIFIER,
    fise_qty DECIMAL(18,4) DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_Fiscal_Document_Out_Sell_Order_fise_fiou_fkey ON Fiscal_Document_Out_Sell_Order (fise_fiou_fkey);

ALTER TABLE Sell_Order_Iten ADD COLUMN seli_qty_total DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Sell_Order_Iten ADD COLUMN seli_comprimento DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Sell_Order_Iten ADD COLUMN seli_largura DECIMAL(18,4) DEFAULT 0;

CREATE TABLE IF NOT EXISTS Buyer_Account_Iten (
    buai_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    buai_buac_fkey UNIQUEIDENTIFIER,
    buai_qty_fechado DECIMAL(18,4) DEFAULT 0
);

CREATE TABLE IF NOT EXISTS Fiscal_Document_Out_Buyer_Account (
    fiba_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    fiba_fiou_fkey UNIQUEIDENTIFIER,
    fiba_buai_fkey UNIQUEIDENTIFIER,
    fiba_qty DECIMAL(18,4) DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_Fiscal_Document_Out_Buyer_Account_fiba_fiou_fkey ON Fiscal_Document_Out_Buyer_Account (fiba_fiou_fkey);

CREATE TABLE IF NOT EXISTS Fiscal_Document_Out_Comission (
    fico_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    fico_fiou_fkey UNIQUEIDENTIFIER
);
CREATE INDEX IF NOT EXISTS IX_Fiscal_Document_Out_Comission_fico_fiou_fkey ON Fiscal_Document_Out_Comission (fico_fiou_fkey);

CREATE TABLE IF NOT EXISTS Pontuacao_Extrato (
    poex_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    poex_fiot_fkey UNIQUEIDENTIFIER
);
CREATE INDEX IF NOT EXISTS IX_Pontuacao_Extrato_poex_fiot_fkey ON Pontuacao_Extrato (poex_fiot_fkey);

ALTER TABLE Fiscal_Document_Out_Ex ADD COLUMN fiex_solbp_id INT;

CREATE TABLE IF NOT EXISTS Solicitacao_Liberacao (
    solbp_id INTEGER NOT NULL PRIMARY KEY,
    solbp_situacao INT DEFAULT 0,
    solbp_fiou_fkey UNIQUEIDENTIFIER
);
CREATE INDEX IF NOT EXISTS IX_Solicitacao_Liberacao_solbp_fiou_fkey ON Solicitacao_Liberacao (solbp_fiou_fkey);

CREATE INDEX IF NOT EXISTS IX_RQD_Disposicao_rqdd_fiot_fkey ON RQD_Disposicao (rqdd_fiot_fkey);

-- A fee payable names the receivable whose fee it is.
ALTER TABLE Account_ToPay ADD COLUMN topa_taxa_tore_fkey VARCHAR(20) COLLATE TSQL_TEXT;
CREATE INDEX IF NOT EXISTS IX_Account_ToPay_topa_taxa_tore_fkey ON Account_ToPay (topa_taxa_tore_fkey);
