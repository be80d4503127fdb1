-- What the removal of a received invoice, or of one of its items, reads and deletes: the
-- invoice's and its items' ids and quantities, the rows that hang on an item or on the invoice,
-- its accounting entries and the buy-order items it delivered. Every look-up the removal makes
-- goes by an index.

-- The invoice's numeric id links it to the accounting, e-mail and pre-document tables.
ALTER TABLE Fiscal_Document_In ADD COLUMN fiin_id INT;
-- An item's numeric id, the quantity still pending (not in stock), its size (serial pieces),
-- and its own movement type (blank: the invoice's).
ALTER TABLE Fiscal_Document_In_Item ADD COLUMN fiit_id INT;
ALTER TABLE Fiscal_Document_In_Item ADD COLUMN fiit_qtde_pend DECIMAL(18,4);
ALTER TABLE Fiscal_Document_In_Item ADD COLUMN fiit_tamanho DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Fiscal_Document_In_Item ADD COLUMN fiit_moty_fkey VARCHAR(16) COLLATE TSQL_TEXT;

-- Serial-numbered pieces of an item, each with the stock row it entered.
CREATE TABLE IF NOT EXISTS Fiscal_Document_In_Item_Series (
    fits_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    fits_fiit_pkey UNIQUEIDENTIFIER,
    fits_stoc_fkey UNIQUEIDENTIFIER,
    fits_serie_numb VARCHAR(50)
);
CREATE INDEX IF NOT EXISTS IX_Fiscal_Document_In_Item_Series_fits_fiit_pkey ON Fiscal_Document_In_Item_Series (fits_fiit_pkey);

-- Buy-order items and what an invoice item delivered against them.
CREATE TABLE IF NOT EXISTS buy_order_iten (
    buoi_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    buoi_buor_fkey UNIQUEIDENTIFIER,
    buoi_prod_fkey VARCHAR(16),
    buoi_qty DECIMAL(18,4) DEFAULT 0,
    buoi_deli_qty DECIMAL(18,4) DEFAULT 0,
    buoi_expo_date DATETIME
);
CREATE TABLE IF NOT EXISTS Fiscal_Document_In_Item_Buy_Order_item (
    fioi_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    fioi_fiit_fkey UNIQUEIDENTIFIER,
    fioi_buoi_fkey UNIQUEIDENTIFIER,
    fioi_qty DECIMAL(18,4) DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_Fiscal_Document_In_Item_Buy_Order_item_fioi_fiit_fkey ON Fiscal_Document_In_Item_Buy_Order_item (fioi_fiit_fkey);

-- Accounting entries, their lines and the lines' cost-centre shares, and the link of an entry
-- to a received invoice.
CREATE TABLE IF NOT EXISTS Lancamentos_Contabeis (
    lacon_id INT NOT NULL PRIMARY KEY,
    lacon_data DATETIME,
    lacon_historico VARCHAR(500)
);
CREATE TABLE IF NOT EXISTS Lancamentos_Contabeis_Nota_Terceiros (
    lcntr_id INT NOT NULL PRIMARY KEY,
    lcntr_lacon_id INT,
    lcntr_fiin_id INT
);
CREATE INDEX IF NOT EXISTS IX_Lancamentos_Contabeis_Nota_Terceiros_lcntr_fiin_id ON Lancamentos_Contabeis_Nota_Terceiros (lcntr_fiin_id, lcntr_lacon_id);
CREATE INDEX IF NOT EXISTS IX_Lancamentos_Contabeis_Nota_Terceiros_lcntr_lacon_id ON Lancamentos_Contabeis_Nota_Terceiros (lcntr_lacon_id);
CREATE TABLE IF NOT EXISTS Lancamentos_Contabeis_Detalhe (
    lacod_id INT NOT NULL PRIMARY KEY,
    lacod_lacon_id INT,
    lacod_fiit_id INT,
    lacod_valor DECIMAL(18,4) DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_Lancamentos_Contabeis_Detalhe_lacod_lacon_id ON Lancamentos_Contabeis_Detalhe (lacod_lacon_id);
CREATE INDEX IF NOT EXISTS IX_Lancamentos_Contabeis_Detalhe_lacod_fiit_id ON Lancamentos_Contabeis_Detalhe (lacod_fiit_id);
CREATE TABLE IF NOT EXISTS Lancamentos_Contabeis_Detalhe_CC (
    lcdcc_id INT NOT NULL PRIMARY KEY,
    lcdcc_lacod_id INT,
    lcdcc_perc DECIMAL(18,4) DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_Lancamentos_Contabeis_Detalhe_CC_lcdcc_lacod_id ON Lancamentos_Contabeis_Detalhe_CC (lcdcc_lacod_id);

-- Rows that hang on an item.
ALTER TABLE Requisition_Liberation ADD COLUMN relh_fiit_fkey UNIQUEIDENTIFIER COLLATE TSQL_GUID;
CREATE INDEX IF NOT EXISTS IX_Requisition_Liberation_relh_fiit_fkey ON Requisition_Liberation (relh_fiit_fkey);
ALTER TABLE Certificado_Terceiros ADD COLUMN crtt_fiit_fkey UNIQUEIDENTIFIER COLLATE TSQL_GUID;
CREATE INDEX IF NOT EXISTS IX_Certificado_Terceiros_crtt_fiit_fkey ON Certificado_Terceiros (crtt_fiit_fkey);
CREATE TABLE IF NOT EXISTS Fiscal_Document_In_Item_Source (
    fitsr_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    fitsr_fiit_pkey UNIQUEIDENTIFIER
);
CREATE INDEX IF NOT EXISTS IX_Fiscal_Document_In_Item_Source_fitsr_fiit_pkey ON Fiscal_Document_In_Item_Source (fitsr_fiit_pkey);
CREATE TABLE IF NOT EXISTS Fiscal_Document_Out_Dependency (
    fddp_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    fddp_origem_fiit_fkey UNIQUEIDENTIFIER
);
CREATE INDEX IF NOT EXISTS IX_Fiscal_Document_Out_Dependency_fddp_origem_fiit_fkey ON Fiscal_Document_Out_Dependency (fddp_origem_fiit_fkey);
CREATE TABLE IF NOT EXISTS Ressarcimento_ICMS_CAT42 (
    rict_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    rict_fiit_fkey UNIQUEIDENTIFIER
);
CREATE INDEX IF NOT EXISTS IX_Ressarcimento_ICMS_CAT42_rict_fiit_fkey ON Ressarcimento_ICMS_CAT42 (rict_fiit_fkey);
-- A quality record whose origin is a received item.
CREATE INDEX IF NOT EXISTS IX_RQD_rrqd_origem_fiit_fkey ON RQD (rrqd_origem_fiit_fkey);

-- Rows that hang on the invoice.
CREATE TABLE IF NOT EXISTS Fiscal_Document_In_Service (
    finsv_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    finsv_fiin_fkey UNIQUEIDENTIFIER
);
CREATE INDEX IF NOT EXISTS IX_Fiscal_Document_In_Service_finsv_fiin_fkey ON Fiscal_Document_In_Service (finsv_fiin_fkey);
CREATE TABLE IF NOT EXISTS Vormtek_Integracao (
    vmtit_id INT NOT NULL PRIMARY KEY,
    vmtit_fiin_fkey UNIQUEIDENTIFIER
);
CREATE INDEX IF NOT EXISTS IX_Vormtek_Integracao_vmtit_fiin_fkey ON Vormtek_Integracao (vmtit_fiin_fkey);
CREATE TABLE IF NOT EXISTS Pre_DFe_NFe (
    pdnfe_id INT NOT NULL PRIMARY KEY,
    pdnfe_chave VARCHAR(44),
    pdnfe_fiin_id INT
);
CREATE INDEX IF NOT EXISTS IX_Pre_DFe_NFe_pdnfe_fiin_id ON Pre_DFe_NFe (pdnfe_fiin_id);
CREATE TABLE IF NOT EXISTS Fiscal_Document_In_Email (
    fdiem_id INT NOT NULL PRIMARY KEY,
    fdiem_fiin_id INT
);
CREATE INDEX IF NOT EXISTS IX_Fiscal_Document_In_Email_fdiem_fiin_id ON Fiscal_Document_In_Email (fdiem_fiin_id);
CREATE TABLE IF NOT EXISTS Fiscal_Document_In_Info_Complementar (
    fincp_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    fincp_fiin_fkey UNIQUEIDENTIFIER
);
CREATE INDEX IF NOT EXISTS IX_Fiscal_Document_In_Info_Complementar_fincp_fiin_fkey ON Fiscal_Document_In_Info_Complementar (fincp_fiin_fkey);
CREATE TABLE IF NOT EXISTS fiscal_document_in_referenciada (
    fdirf_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    fdirf_fiin_fkey UNIQUEIDENTIFIER
);
CREATE INDEX IF NOT EXISTS IX_fiscal_document_in_referenciada_fdirf_fiin_fkey ON fiscal_document_in_referenciada (fdirf_fiin_fkey);
