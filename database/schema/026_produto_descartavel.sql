-- The disposable-product editor: the product row as it writes and loads it (codes, fiscal data,
-- prices, the two pictures as bytes), the lists of its screen, its lookups of manufacturers,
-- suppliers and customers, the supplier quotation, the supplier reference and the customer link.

ALTER TABLE Product ADD COLUMN prod_ente VARCHAR(2) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_code VARCHAR(10) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_type VARCHAR(2) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_list_pric DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_list_disc DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_avge_buy__pric DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_disc DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_min__qty DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_max__qty DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_actu_qty DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_acum_qty DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_acum_buy DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_acum_sell DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_defa_tax1 DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_defa_tax2 DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_defa_tax3 DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_defa_tax1_base DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_defa_tax2_base DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_defa_tax3_base DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_trib_situ_a VARCHAR(1) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_trib_situ VARCHAR(3) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_acabado BIT DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_aliquota_pis DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_aliquota_cofins DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_cstp_fkey VARCHAR(2) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_cstc_fkey VARCHAR(2) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_csti_fkey VARCHAR(2) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_spti_fkey VARCHAR(2) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_dimensoes VARCHAR(120) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_acabamento VARCHAR(120) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_designer VARCHAR(120) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_picture_small VARBINARY(MAX);
ALTER TABLE Product ADD COLUMN prod_picture_large VARBINARY(MAX);
-- The screen offers the designers already named: one pass over this index, not the table.
CREATE INDEX IF NOT EXISTS IX_Product_prod_designer ON Product (prod_designer);

-- Manufacturers, and the codes that suppliers and customers are typed by.
CREATE TABLE IF NOT EXISTS Factory (
    fact_pkey VARCHAR(16) NOT NULL PRIMARY KEY,
    fact_code VARCHAR(14),
    fact_desc VARCHAR(100)
);
ALTER TABLE Distributor ADD COLUMN dist_code VARCHAR(14) COLLATE TSQL_TEXT;
ALTER TABLE Customer ADD COLUMN cust_code VARCHAR(14) COLLATE TSQL_TEXT;

-- The fiscal lists of the product screen.
CREATE TABLE IF NOT EXISTS Situacao_Tributaria_A (
    stra_pkey VARCHAR(1) NOT NULL PRIMARY KEY,
    stra_desc VARCHAR(255)
);
CREATE TABLE IF NOT EXISTS Situacao_Tributaria (
    sitr_code VARCHAR(3) NOT NULL PRIMARY KEY,
    sitr_desc VARCHAR(255)
);
CREATE TABLE IF NOT EXISTS Situacao_Tributaria_PIS (
    cstp_pkey VARCHAR(2) NOT NULL PRIMARY KEY,
    cstp_descricao VARCHAR(255)
);
CREATE TABLE IF NOT EXISTS Situacao_Tributaria_COFINS (
    cstc_pkey VARCHAR(2) NOT NULL PRIMARY KEY,
    cstc_descricao VARCHAR(255)
);
CREATE TABLE IF NOT EXISTS Situacao_Tributaria_IPI (
    csti_pkey VARCHAR(2) NOT NULL PRIMARY KEY,
    csti_descricao VARCHAR(255)
);
CREATE TABLE IF NOT EXISTS SPED_Tipo_Item (
    spti_pkey VARCHAR(2) NOT NULL PRIMARY KEY,
    spti_desc VARCHAR(100)
);
CREATE TABLE IF NOT EXISTS Historicos_Fiscais (
    hifs_id INT NOT NULL PRIMARY KEY,
    hifs_code VARCHAR(10),
    hifs_desc VARCHAR(255),
    hifs_nome VARCHAR(100)
);
CREATE INDEX IF NOT EXISTS IX_Unit_Measure_unme_desc ON Unit_Measure (unme_desc);
CREATE INDEX IF NOT EXISTS IX_Product_Code_Schema_paco_use_descartavel ON Product_Code_Schema (paco_use_descartavel, paco_desc);

-- A new product's fiscal history and where it applies ("S", "D", "F" or a state).
ALTER TABLE Product_Historicos_Fiscais ADD COLUMN prhi_hifs_id INT;
ALTER TABLE Product_Historicos_Fiscais ADD COLUMN prhi_uso VARCHAR(2) COLLATE TSQL_TEXT;

-- The supplier's own reference of a product, found by product and supplier.
ALTER TABLE Distributor_Product ADD COLUMN disp_expo_date DATETIME COLLATE TSQL_DATETIME;
CREATE INDEX IF NOT EXISTS IX_Distributor_Product_disp_prod_fkey_disp_dist_fkey ON Distributor_Product (disp_prod_fkey, disp_dist_fkey);

-- The customer's own code and description of a product; its key is the product's and the
-- customer's keys together.
ALTER TABLE Customer_Product ADD COLUMN cusp_pkey VARCHAR(40) COLLATE TSQL_TEXT;
ALTER TABLE Customer_Product ADD COLUMN cusp_cust_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Customer_Product ADD COLUMN cusp_refe VARCHAR(240) COLLATE TSQL_TEXT;
ALTER TABLE Customer_Product ADD COLUMN cusp_prod_desc VARCHAR(120) COLLATE TSQL_TEXT;
ALTER TABLE Customer_Product ADD COLUMN cusp_expo_date DATETIME COLLATE TSQL_DATETIME;
CREATE UNIQUE INDEX IF NOT EXISTS IX_Customer_Product_cusp_pkey ON Customer_Product (cusp_pkey);

-- Supplier quotations. proq_id numbers them over the whole table and proq_sequ per product and
-- supplier, each the largest stored + 1 read under lock: both reads go down an index.
ALTER TABLE Product_Quotation ADD COLUMN proq_pkey UNIQUEIDENTIFIER COLLATE TSQL_GUID;
ALTER TABLE Product_Quotation ADD COLUMN proq_id INT;
ALTER TABLE Product_Quotation ADD COLUMN proq_regi_date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Product_Quotation ADD COLUMN proq_data_cotacao DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Product_Quotation ADD COLUMN proq_dist_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Product_Quotation ADD COLUMN proq_sequ INT;
ALTER TABLE Product_Quotation ADD COLUMN proq_unit_pric DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product_Quotation ADD COLUMN proq_ipi DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product_Quotation ADD COLUMN proq_entrega SMALLINT DEFAULT 0;
ALTER TABLE Product_Quotation ADD COLUMN proq_cuse_fkey VARCHAR(10) COLLATE TSQL_TEXT;
ALTER TABLE Product_Quotation ADD COLUMN proq_cust_sem_imposto DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product_Quotation ADD COLUMN proq_icms DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product_Quotation ADD COLUMN proq_preferencial BIT DEFAULT 0;
ALTER TABLE Product_Quotation ADD COLUMN proq_qty DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product_Quotation ADD COLUMN proq_desconto DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product_Quotation ADD COLUMN proq_observacoes VARCHAR(MAX) COLLATE TSQL_TEXT;
CREATE UNIQUE INDEX IF NOT EXISTS IX_Product_Quotation_proq_pkey ON Product_Quotation (proq_pkey);
CREATE INDEX IF NOT EXISTS IX_Product_Quotation_proq_id ON Product_Quotation (proq_id);
CREATE INDEX IF NOT EXISTS IX_Product_Quotation_proq_prod_fkey_proq_dist_fkey ON Product_Quotation (proq_prod_fkey, proq_dist_fkey, proq_sequ);

-- Requisition releases that name the quotation that released them; they go with it.
ALTER TABLE Requisition_Liberation ADD COLUMN relh_proq_fkey UNIQUEIDENTIFIER COLLATE TSQL_GUID;
CREATE INDEX IF NOT EXISTS IX_Requisition_Liberation_relh_proq_fkey ON Requisition_Liberation (relh_proq_fkey);
