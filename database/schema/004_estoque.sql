-- Stock control: stock rows, reservations, the kardex ledger with its running balance and
-- moving-average cost, lots and their balances, and the source documents the ledger names.

-- Warehouses; one bound to a production order gets no stock rows in bulk.
CREATE TABLE Almoxarifados (
    almx_pkey VARCHAR(16) NOT NULL PRIMARY KEY,
    almx_desc VARCHAR(100),
    almx_pror_fkey UNIQUEIDENTIFIER,
    almx_terceiros BIT DEFAULT 0,
    almx_quarentena BIT DEFAULT 0,
    almx_wip BIT DEFAULT 0,
    almx_wip_picking BIT DEFAULT 0,
    almx_venda BIT DEFAULT 0,
    almx_recebimento BIT DEFAULT 0
);
CREATE INDEX IX_Almoxarifados_almx_pror_fkey ON Almoxarifados (almx_pror_fkey);

-- Product kinds the stock tests: direct-sale family, service, assembled, made by confection.
ALTER TABLE Product ADD COLUMN prod_fal3_fkey VARCHAR(8) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_service BIT DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_sc_produto BIT DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_prco_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_prmo_fkey VARCHAR(50) COLLATE TSQL_TEXT;

-- Movement types: description, production, purchase return and the flags other parts read.
ALTER TABLE Moviment_Type ADD COLUMN moty_desc VARCHAR(100) COLLATE TSQL_TEXT;
ALTER TABLE Moviment_Type ADD COLUMN moty_producao BIT DEFAULT 0;
ALTER TABLE Moviment_Type ADD COLUMN moty_devo_compra BIT DEFAULT 0;
ALTER TABLE Moviment_Type ADD COLUMN moty_quarentena_entrada BIT DEFAULT 0;
ALTER TABLE Moviment_Type ADD COLUMN moty_quarentena_saida BIT DEFAULT 0;
ALTER TABLE Moviment_Type ADD COLUMN moty_op_cascata BIT DEFAULT 0;
ALTER TABLE Moviment_Type ADD COLUMN moty_vale BIT DEFAULT 0;

-- The stock row grows its company, site, serial and dates: rebuilt, its rows kept.
CREATE TABLE Stock_Novo (
    stoc_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    stoc_ente VARCHAR(2),
    stoc_site VARCHAR(3),
    stoc_prod_fkey VARCHAR(16) NOT NULL,
    stoc_almx_fkey VARCHAR(16) NOT NULL,
    stoc_seri_numb VARCHAR(50),
    stoc_vali_date DATETIME,
    stoc_actu_qty DECIMAL(18,4) NOT NULL DEFAULT 0,
    stoc_lock_qty DECIMAL(18,4) NOT NULL DEFAULT 0,
    stoc_in___date DATETIME
);
INSERT INTO Stock_Novo (stoc_pkey, stoc_ente, stoc_site, stoc_prod_fkey, stoc_almx_fkey, stoc_seri_numb, stoc_actu_qty, stoc_lock_qty)
    SELECT stoc_pkey, '01', '001', stoc_prod_fkey, stoc_almx_fkey, '0', stoc_actu_qty, stoc_lock_qty FROM Stock;
DROP TABLE Stock;
ALTER TABLE Stock_Novo RENAME TO Stock;
CREATE INDEX IX_Stock_stoc_prod_fkey_stoc_almx_fkey ON Stock (stoc_prod_fkey, stoc_almx_fkey);
CREATE INDEX IX_Stock_stoc_seri_numb ON Stock (stoc_seri_numb);

-- Reservations: a quantity of one stock row held for one origin.
CREATE TABLE Stock_Lock (
    stol_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    stol_stoc_fkey UNIQUEIDENTIFIER NOT NULL,
    stol_qty DECIMAL(18,4) NOT NULL DEFAULT 0,
    stol_regi_date DATETIME,
    stol_comp_name VARCHAR(50),
    stol_card_fkey VARCHAR(50),
    stol_clci_fkey VARCHAR(50),
    stol_seli_fkey UNIQUEIDENTIFIER,
    stol_poit_fkey UNIQUEIDENTIFIER,
    stol_osit_fkey UNIQUEIDENTIFIER
);
CREATE INDEX IX_Stock_Lock_stol_stoc_fkey ON Stock_Lock (stol_stoc_fkey);
CREATE INDEX IX_Stock_Lock_stol_seli_fkey ON Stock_Lock (stol_seli_fkey);
CREATE INDEX IX_Stock_Lock_stol_poit_fkey ON Stock_Lock (stol_poit_fkey);
CREATE INDEX IX_Stock_Lock_stol_osit_fkey ON Stock_Lock (stol_osit_fkey);
CREATE INDEX IX_Stock_Lock_stol_card_fkey ON Stock_Lock (stol_card_fkey);
CREATE INDEX IX_Stock_Lock_stol_clci_fkey ON Stock_Lock (stol_clci_fkey);

-- The kardex ledger, rebuilt with every column of a movement; kard_orde numbers the
-- insertions and breaks ties between rows of one date.
CREATE TABLE Kardex_Novo (
    kard_orde INTEGER PRIMARY KEY,
    kard_pkey INT NOT NULL,
    kard_selected_tag BIGINT,
    kard_data DATETIME,
    kard_regi_date DATETIME,
    kard_moty_fkey VARCHAR(16),
    kard_moty_desc VARCHAR(100),
    kard_tipo CHAR(1),
    kard_prod_fkey VARCHAR(16) NOT NULL,
    kard_almx_fkey VARCHAR(16) NOT NULL,
    kard_qtde DECIMAL(18,4) DEFAULT 0,
    kard_actu_qtde DECIMAL(18,4) DEFAULT 0,
    kard_lock_qtde DECIMAL(18,4) DEFAULT 0,
    kard_custo DECIMAL(18,4) DEFAULT 0,
    kard_custo_medio DECIMAL(18,4) DEFAULT 0,
    kard_custo_ignorar_recalculo BIT DEFAULT 0,
    kard_user_updt BIT DEFAULT 0,
    kard_fiou_fkey UNIQUEIDENTIFIER,
    kard_fiin_fkey UNIQUEIDENTIFIER,
    kard_buac_fkey UNIQUEIDENTIFIER,
    kard_pror_fkey UNIQUEIDENTIFIER,
    kard_prom_fkey UNIQUEIDENTIFIER,
    kard_acer_fkey UNIQUEIDENTIFIER,
    kard_osit_fkey UNIQUEIDENTIFIER,
    kard_oser_fkey UNIQUEIDENTIFIER,
    kard_fiit_fkey UNIQUEIDENTIFIER,
    kard_docu_numb VARCHAR(50),
    kard_memo VARCHAR(1000),
    kard_cuse_fkey VARCHAR(10),
    kard_transf_almx_chave VARCHAR(50),
    kard_terceiros_cust_fkey VARCHAR(16),
    kard_terceiros_dist_fkey VARCHAR(16)
);
INSERT INTO Kardex_Novo (kard_orde, kard_pkey, kard_prod_fkey, kard_almx_fkey, kard_custo, kard_custo_medio)
    SELECT kard_orde, kard_pkey, kard_prod_fkey, kard_almx_fkey, kard_custo, kard_custo_medio FROM Kardex;
DROP TABLE Kardex;
ALTER TABLE Kardex_Novo RENAME TO Kardex;
CREATE UNIQUE INDEX IX_Kardex_kard_pkey ON Kardex (kard_pkey);
CREATE INDEX kard_prod_fkey ON Kardex (kard_prod_fkey);
CREATE INDEX kard_almx_fkey ON Kardex (kard_almx_fkey);
CREATE INDEX kard_data ON Kardex (kard_data);
CREATE INDEX kard_orde ON Kardex (kard_prod_fkey, kard_almx_fkey, kard_orde);
CREATE INDEX IX_Kardex_ledger ON Kardex (kard_prod_fkey, kard_almx_fkey, kard_data, kard_orde);
CREATE INDEX IX_Kardex_kard_selected_tag ON Kardex (kard_selected_tag);

-- The tag by which a new kardex row is found again (a sequence, kept as a row).
CREATE TABLE IF NOT EXISTS KYX_Sequence (
    seq_name VARCHAR(128) PRIMARY KEY,
    seq_value BIGINT NOT NULL,
    seq_increment BIGINT NOT NULL
);
INSERT INTO KYX_Sequence (seq_name, seq_value, seq_increment) VALUES ('Seq_kard_selected_tag', 0, 1);

-- Lots: the lot of a product, its shares of movements and its balance per warehouse.
CREATE TABLE Lote (
    lote_prod_fkey VARCHAR(16) NOT NULL,
    lote_numero VARCHAR(50) NOT NULL,
    lote_saldo DECIMAL(18,4) DEFAULT 0,
    lote_validade DATETIME,
    lote_comprimento DECIMAL(18,4) DEFAULT 0,
    lote_largura DECIMAL(18,4) DEFAULT 0
);
CREATE UNIQUE INDEX IX_Lote_lote_prod_fkey_lote_numero ON Lote (lote_prod_fkey, lote_numero);

CREATE TABLE Kardex_Lote (
    klot_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    klot_data DATETIME,
    klot_prod_fkey VARCHAR(16) NOT NULL,
    klot_lote_numero_fkey VARCHAR(50) NOT NULL,
    klot_qtde DECIMAL(18,4) DEFAULT 0,
    klot_tipo CHAR(1),
    klot_memo VARCHAR(500),
    klot_fiot_fkey UNIQUEIDENTIFIER,
    klot_fiou_fkey UNIQUEIDENTIFIER,
    klot_fiin_fkey UNIQUEIDENTIFIER,
    klot_fiit_fkey UNIQUEIDENTIFIER,
    klot_prom_fkey UNIQUEIDENTIFIER,
    klot_prhy_fkey UNIQUEIDENTIFIER,
    klot_osit_fkey UNIQUEIDENTIFIER,
    klot_oser_fkey VARCHAR(50),
    klot_kard_fkey INT,
    klot_auto BIT DEFAULT 0,
    klot_comprimento DECIMAL(18,4) DEFAULT 0,
    klot_largura DECIMAL(18,4) DEFAULT 0,
    klot_pai_retorno_klot_fkey UNIQUEIDENTIFIER
);
CREATE INDEX IX_Kardex_Lote_lote ON Kardex_Lote (klot_prod_fkey, klot_lote_numero_fkey);
CREATE INDEX IX_Kardex_Lote_klot_kard_fkey ON Kardex_Lote (klot_kard_fkey);
CREATE INDEX IX_Kardex_Lote_klot_pai_retorno_klot_fkey ON Kardex_Lote (klot_pai_retorno_klot_fkey);

CREATE TABLE Lote_Almoxarifado (
    loax_almx_fkey VARCHAR(16) NOT NULL,
    loax_prod_fkey VARCHAR(16) NOT NULL,
    loax_numero VARCHAR(50) NOT NULL,
    loax_saldo DECIMAL(18,4) DEFAULT 0
);
CREATE INDEX IX_Lote_Almoxarifado_lote ON Lote_Almoxarifado (loax_prod_fkey, loax_numero, loax_almx_fkey);

-- A lot certificate keeps its lot alive; only its existence is read here.
CREATE TABLE IF NOT EXISTS Certificado_Terceiros (
    crtt_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    crtt_prod_fkey VARCHAR(16),
    crtt_lote_numero_fkey VARCHAR(50)
);
CREATE INDEX IF NOT EXISTS IX_Certificado_Terceiros_lote ON Certificado_Terceiros (crtt_prod_fkey, crtt_lote_numero_fkey);

ALTER TABLE RQD ADD COLUMN rrqd_lote_numero_fkey VARCHAR(50) COLLATE TSQL_TEXT;
CREATE INDEX IX_RQD_lote ON RQD (rrqd_prod_fkey, rrqd_lote_numero_fkey);

ALTER TABLE Production_Order_Moviment_History ADD COLUMN prhy_baixa_kard_fkey INT;
CREATE INDEX IX_Production_Order_Moviment_History_prhy_baixa_kard_fkey ON Production_Order_Moviment_History (prhy_baixa_kard_fkey);

-- Sales-order items, their reservations by item and the lot chosen for an item.
CREATE TABLE IF NOT EXISTS Sell_Order_Iten (
    seli_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    seli_selo_fkey UNIQUEIDENTIFIER,
    seli_prod_fkey VARCHAR(16),
    seli_almx_fkey VARCHAR(16),
    seli_seri_numb VARCHAR(50)
);
CREATE INDEX IF NOT EXISTS IX_Sell_Order_Iten_seli_selo_fkey ON Sell_Order_Iten (seli_selo_fkey, seli_prod_fkey, seli_almx_fkey);

CREATE TABLE Sell_Order_Iten_Fat_Series (
    sift_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    sift_selected_tag UNIQUEIDENTIFIER,
    sift_seli_fkey UNIQUEIDENTIFIER,
    sift_lote_numero_fkey VARCHAR(50),
    sift_qtde DECIMAL(18,4) DEFAULT 0,
    sift_regi_date DATETIME
);
CREATE INDEX IX_Sell_Order_Iten_Fat_Series_sift_seli_fkey ON Sell_Order_Iten_Fat_Series (sift_seli_fkey);

-- Source documents whose numbers a kardex row carries.
CREATE TABLE IF NOT EXISTS Fiscal_Document_Out (
    fiou_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    fiou_docu_numb VARCHAR(20)
);

CREATE TABLE IF NOT EXISTS Fiscal_Document_Out_Item (
    fiot_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    fiot_fiou_fkey UNIQUEIDENTIFIER,
    fiot_kard_fkey INT
);
CREATE INDEX IF NOT EXISTS IX_Fiscal_Document_Out_Item_fiot_kard_fkey ON Fiscal_Document_Out_Item (fiot_kard_fkey);

CREATE TABLE IF NOT EXISTS Fiscal_Document_In (
    fiin_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    fiin_code VARCHAR(20)
);

CREATE TABLE IF NOT EXISTS Fiscal_Document_In_Item (
    fiit_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    fiit_fiin_fkey UNIQUEIDENTIFIER,
    fiit_kard_fkey INT
);
CREATE INDEX IF NOT EXISTS IX_Fiscal_Document_In_Item_fiit_kard_fkey ON Fiscal_Document_In_Item (fiit_kard_fkey);

CREATE TABLE IF NOT EXISTS Buyer_Account (
    buac_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    buac_code VARCHAR(20)
);

CREATE TABLE IF NOT EXISTS Acerto_Financeiro (
    acer_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    acer_docu_numb VARCHAR(20)
);

CREATE TABLE IF NOT EXISTS OS (
    oser_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    oser_docu_numb VARCHAR(20)
);

CREATE TABLE IF NOT EXISTS OS_Itens (
    osit_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    osit_oser_fkey UNIQUEIDENTIFIER
);
CREATE INDEX IF NOT EXISTS IX_OS_Itens_osit_oser_fkey ON OS_Itens (osit_oser_fkey);
