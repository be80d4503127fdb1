-- Products and pricing: the product row as the product component reads and copies it, its
-- cost and ten sale prices with their markups, grade templates, the service grades of
-- extinguishers and cylinders, the cost and price logs and the rows that hang on a product.

ALTER TABLE Product ADD COLUMN prod_alia VARCHAR(240) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_desc_ecf VARCHAR(120) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_fisc_clas VARCHAR(10) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_fact_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_unit VARCHAR(6) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_progr_id INT;
ALTER TABLE Product ADD COLUMN prod_grade_pai_prod_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_pgdsd_id INT;
ALTER TABLE Product ADD COLUMN prod_extin_grade_prod_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_extin_grade_oper_fkey VARCHAR(38) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_cilin_grade_prod_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_cilin_exsrc_id INT;
ALTER TABLE Product ADD COLUMN prod_tage_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_regi_date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Product ADD COLUMN prod_upda_date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Product ADD COLUMN prod_codigo_resumido VARCHAR(20) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_buy__pric DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_sell_price DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_sell_pric2 DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_sell_pric3 DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_sell_pric4 DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_sell_pric5 DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_sell_pric6 DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_sell_pric7 DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_sell_pric8 DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_sell_pric9 DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_sell_pric10 DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_gain_perc DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_gain_per2 DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_gain_per3 DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_gain_per4 DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_gain_per5 DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_gain_per6 DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_gain_per7 DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_gain_per8 DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_gain_per9 DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_gain_per10 DECIMAL(18,4) DEFAULT 0;

-- The key rule reads the largest "##" key by a range of the primary key; the short-code function
-- reads the largest all-digit code from the top of this one (a longer number is a larger one).
CREATE INDEX IX_Product_prod_codigo_resumido ON Product (length(prod_codigo_resumido), prod_codigo_resumido);
CREATE INDEX IX_Product_prod_bar__code ON Product (prod_bar__code);
-- The children of a grade, an extinguisher or a cylinder: few rows among many products, so
-- the indexes hold only the rows that have a parent (an equality on the column selects them).
CREATE INDEX IX_Product_prod_grade_pai_prod_fkey ON Product (prod_grade_pai_prod_fkey, prod_pgdsd_id)
    WHERE prod_grade_pai_prod_fkey IS NOT NULL;
CREATE INDEX IX_Product_prod_extin_grade_prod_fkey ON Product (prod_extin_grade_prod_fkey, prod_extin_grade_oper_fkey, prod_service)
    WHERE prod_extin_grade_prod_fkey IS NOT NULL;
CREATE INDEX IX_Product_prod_cilin_grade_prod_fkey ON Product (prod_cilin_grade_prod_fkey, prod_cilin_exsrc_id, prod_service)
    WHERE prod_cilin_grade_prod_fkey IS NOT NULL;

CREATE TABLE Unit_Measure (
    unme_pkey VARCHAR(6) NOT NULL PRIMARY KEY,
    unme_desc VARCHAR(50),
    unme_only_int BIT DEFAULT 0
);

-- Grade templates: one row per variant of one level.
CREATE TABLE Produto_Grade_Desdobramento (
    pgdsd_id INTEGER NOT NULL PRIMARY KEY,
    pgdsd_progr_id INT NOT NULL,
    pgdsd_nivel INT NOT NULL DEFAULT 1,
    pgdsd_complemento_codigo VARCHAR(30),
    pgdsd_complemento_descricao VARCHAR(255),
    pgdsd_inativo BIT DEFAULT 0
);
CREATE INDEX IX_Produto_Grade_Desdobramento_pgdsd_progr_id ON Produto_Grade_Desdobramento (pgdsd_progr_id, pgdsd_nivel);

-- The service product an operation charges and whether it also makes the recharge.
ALTER TABLE Operations_and_Activities ADD COLUMN oper_servico_prod_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Operations_and_Activities ADD COLUMN oper_os_extin_gera_produto BIT DEFAULT 0;

CREATE TABLE Extin_Tipo_Agente_Extintor (
    tage_pkey VARCHAR(16) NOT NULL PRIMARY KEY,
    tage_desc VARCHAR(100)
);

CREATE TABLE Extin_Servico_Cilindro (
    exsrc_id INTEGER NOT NULL PRIMARY KEY,
    exsrc_nome VARCHAR(100),
    exsrc_sigla VARCHAR(20),
    exsrc_unidade VARCHAR(6)
);

CREATE TABLE Product_Grade_Servico (
    pgsv_prod_fkey VARCHAR(16) NOT NULL,
    pgsv_servico_prod_fkey VARCHAR(16) NOT NULL,
    pgsv_preco_venda DECIMAL(18,4)
);
CREATE INDEX IX_Product_Grade_Servico_pgsv_prod_fkey ON Product_Grade_Servico (pgsv_prod_fkey, pgsv_servico_prod_fkey);

-- Append-only logs of cost and sale-price changes; the table gives each row its own key.
CREATE TABLE Produto_Custo_Log (
    prclg_id INTEGER PRIMARY KEY,
    prclg_prod_fkey VARCHAR(16) NOT NULL,
    prclg_data DATETIME,
    prclg_cuse_fkey VARCHAR(10),
    prclg_custo DECIMAL(18,4),
    prclg_fonte VARCHAR(100),
    prclg_build VARCHAR(50),
    prclg_observacoes VARCHAR(500)
);
CREATE INDEX IX_Produto_Custo_Log_prclg_prod_fkey ON Produto_Custo_Log (prclg_prod_fkey, prclg_data);

CREATE TABLE Produto_Preco_Log (
    prplg_id INTEGER PRIMARY KEY,
    prplg_prod_fkey VARCHAR(16) NOT NULL,
    prplg_data DATETIME,
    prplg_cuse_fkey VARCHAR(10),
    prplg_preco DECIMAL(18,4),
    prplg_lista SMALLINT,
    prplg_fonte VARCHAR(100),
    prplg_build VARCHAR(50),
    prplg_observacoes VARCHAR(500)
);
CREATE INDEX IX_Produto_Preco_Log_prplg_prod_fkey ON Produto_Preco_Log (prplg_prod_fkey, prplg_data);

-- Rows that belong to one product and go with it when it is deleted.
CREATE TABLE Customer_Price (
    cupr_prod_fkey VARCHAR(16) NOT NULL
);
CREATE INDEX IX_Customer_Price_cupr_prod_fkey ON Customer_Price (cupr_prod_fkey);

CREATE TABLE Customer_Product (
    cusp_prod_fkey VARCHAR(16) NOT NULL
);
CREATE INDEX IX_Customer_Product_cusp_prod_fkey ON Customer_Product (cusp_prod_fkey);

CREATE TABLE Distributor_Product (
    disp_prod_fkey VARCHAR(16) NOT NULL,
    disp_dist_fkey VARCHAR(16),
    disp_refe VARCHAR(50),
    disp_prod_desc VARCHAR(255)
);
CREATE INDEX IX_Distributor_Product_disp_prod_fkey ON Distributor_Product (disp_prod_fkey);

CREATE TABLE Product_Historicos_Fiscais (
    prhi_prod_fkey VARCHAR(16) NOT NULL
);
CREATE INDEX IX_Product_Historicos_Fiscais_prhi_prod_fkey ON Product_Historicos_Fiscais (prhi_prod_fkey);

CREATE TABLE Product_Quotation (
    proq_prod_fkey VARCHAR(16) NOT NULL
);
CREATE INDEX IX_Product_Quotation_proq_prod_fkey ON Product_Quotation (proq_prod_fkey);

CREATE TABLE Product_Similar (
    prsi_prod_fkey VARCHAR(16) NOT NULL
);
CREATE INDEX IX_Product_Similar_prsi_prod_fkey ON Product_Similar (prsi_prod_fkey);

CREATE TABLE Product_Techinical (
    prte_prod_fkey VARCHAR(16) NOT NULL
);
CREATE INDEX IX_Product_Techinical_prte_prod_fkey ON Product_Techinical (prte_prod_fkey);

CREATE TABLE Product_Price_Parameters (
    pppr_prod_fkey VARCHAR(16) NOT NULL
);
CREATE INDEX IX_Product_Price_Parameters_pppr_prod_fkey ON Product_Price_Parameters (pppr_prod_fkey);

CREATE TABLE Product_Extensao (
    prext_prod_fkey VARCHAR(16) NOT NULL
);
CREATE INDEX IX_Product_Extensao_prext_prod_fkey ON Product_Extensao (prext_prod_fkey);

-- A product still named by these rows is in use and is not deleted.
CREATE INDEX IF NOT EXISTS IX_Production_Order_pror_prod_fkey ON Production_Order (pror_prod_fkey);
CREATE INDEX IF NOT EXISTS IX_Production_Order_Moviment_History_prhy_prod_fkey ON Production_Order_Moviment_History (prhy_prod_fkey);
CREATE INDEX IF NOT EXISTS IX_Sell_Order_Iten_seli_prod_fkey ON Sell_Order_Iten (seli_prod_fkey);
CREATE INDEX IF NOT EXISTS IX_RQD_rrqd_prod_fkey ON RQD (rrqd_prod_fkey);
CREATE INDEX IF NOT EXISTS IX_Process_Flow_prfl_master_prod_fkey ON Process_Flow (prfl_master_prod_fkey);
CREATE INDEX IF NOT EXISTS IX_Process_Flow_prfl_child_prod_fkey ON Process_Flow (prfl_child_prod_fkey);
CREATE INDEX IF NOT EXISTS IX_Process_Flow_Report_flcr_prod_fkey ON Process_Flow_Report (flcr_prod_fkey);
CREATE INDEX IF NOT EXISTS IX_Process_Flow_Report_Item_flcri_prod_fkey ON Process_Flow_Report_Item (flcri_prod_fkey);
