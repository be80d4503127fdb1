-- Product pricing: compositions and bills of materials with their sale-order snapshots, tree
-- levels, purchase history read for costs, contract prices with their history, price-list
-- criteria, price formulas and the tax-transparency rates.

ALTER TABLE Product ADD COLUMN prod_nivel_arvore SMALLINT;
ALTER TABLE Product ADD COLUMN prod_aliquota_transparencia DECIMAL(18,4);
ALTER TABLE Product ADD COLUMN prod_last_fiin_cust DECIMAL(18,4);
ALTER TABLE Product ADD COLUMN prod_last_fiin_date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Product ADD COLUMN prod_moqu_dia_fkey DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Product ADD COLUMN prod_cuse_fkey VARCHAR(10) COLLATE TSQL_TEXT;
ALTER TABLE Product ADD COLUMN prod_expo_date DATETIME COLLATE TSQL_DATETIME;
-- The kits of a bill (re-costing, colour cost, the price update's kit list) and the confected
-- products of a composition, each by an equality on the key; the level run reads kits by level.
CREATE INDEX IX_Product_prod_prmo_fkey ON Product (prod_prmo_fkey, prod_nivel_arvore)
    WHERE prod_prmo_fkey IS NOT NULL;
CREATE INDEX IX_Product_prod_prco_fkey ON Product (prod_prco_fkey)
    WHERE prod_prco_fkey IS NOT NULL;

-- Confection recipes: a base material cut to size and further items.
CREATE TABLE Product_Composition (
    prco_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    prco_prod_fkey VARCHAR(16),
    prco_base_qty DECIMAL(18,4) DEFAULT 0,
    prco_base_larg DECIMAL(18,4) DEFAULT 0,
    prco_base_comp DECIMAL(18,4) DEFAULT 0,
    prco_add__cust DECIMAL(18,4) DEFAULT 0
);
CREATE INDEX IX_Product_Composition_prco_prod_fkey ON Product_Composition (prco_prod_fkey);

CREATE TABLE Product_Composition_Iten (
    prit_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    prit_prco_fkey VARCHAR(50) NOT NULL,
    prit_prod_fkey VARCHAR(16) NOT NULL,
    prit_qty DECIMAL(18,4) DEFAULT 0,
    prit_size DECIMAL(18,4) DEFAULT 0
);
CREATE INDEX IX_Product_Composition_Iten_prit_prco_fkey ON Product_Composition_Iten (prit_prco_fkey);
CREATE INDEX IX_Product_Composition_Iten_prit_prod_fkey ON Product_Composition_Iten (prit_prod_fkey);


-- Purchase history: which movement types are purchases, the documents' dates and their lines.
ALTER TABLE Moviment_Type ADD COLUMN moty_compra BIT DEFAULT 0;
ALTER TABLE Fiscal_Document_In ADD COLUMN fiin_date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Fiscal_Document_In ADD COLUMN fiin_in___date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Fiscal_Document_In ADD COLUMN fiin_moty_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Fiscal_Document_In_Item ADD COLUMN fiit_unit_pric DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Fiscal_Document_In_Item ADD COLUMN fiit_unit_cust DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Fiscal_Document_In_Item ADD COLUMN fiit_fret_rate DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Fiscal_Document_In_Item ADD COLUMN fiit_fina_rate DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Fiscal_Document_In_Item ADD COLUMN fiit_segu_rate DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Fiscal_Document_In_Item ADD COLUMN fiit_desc_rate DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Fiscal_Document_In_Item ADD COLUMN fiit_subst_trib_rate DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Fiscal_Document_In_Item ADD COLUMN fiit_icms_valor DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Fiscal_Document_In_Item ADD COLUMN fiit_upda_cust BIT DEFAULT 0;
CREATE INDEX IX_Fiscal_Document_In_Item_fiit_prod_fkey ON Fiscal_Document_In_Item (fiit_prod_fkey, fiit_fiin_fkey);

-- Customers: their type, final-consumer flag, state and default price list.
ALTER TABLE Customer ADD COLUMN cust_cuty_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Customer ADD COLUMN cust_consumidor_final BIT;
ALTER TABLE Customer ADD COLUMN cust_stat VARCHAR(2) COLLATE TSQL_TEXT;
ALTER TABLE Customer ADD COLUMN cust_lista_padrao SMALLINT;

CREATE TABLE Customer_Type (
    cuty_pkey VARCHAR(16) NOT NULL PRIMARY KEY,
    cuty_desc VARCHAR(100),
    cuty_lista_padrao SMALLINT
);

-- Contract prices: one price of a product agreed with a customer, and every change of it.
ALTER TABLE Customer_Price ADD COLUMN cupr_pkey UNIQUEIDENTIFIER COLLATE TSQL_GUID;
ALTER TABLE Customer_Price ADD COLUMN cupr_cust_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Customer_Price ADD COLUMN cupr_pric DECIMAL(18,4) DEFAULT 0;
CREATE INDEX IX_Customer_Price_cupr_prod_fkey_cupr_cust_fkey ON Customer_Price (cupr_prod_fkey, cupr_cust_fkey);
CREATE UNIQUE INDEX IX_Customer_Price_cupr_pkey ON Customer_Price (cupr_pkey);

CREATE TABLE Customer_Price_History (
    cprh_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    cprh_cupr_fkey UNIQUEIDENTIFIER NOT NULL,
    cprh_preco_antigo DECIMAL(18,4),
    cprh_novo_preco DECIMAL(18,4),
    cprh_cuse_fkey VARCHAR(10),
    cprh_regi_date DATETIME
);
CREATE INDEX IX_Customer_Price_History_cprh_cupr_fkey ON Customer_Price_History (cprh_cupr_fkey, cprh_regi_date);

-- Which price list applies by state, ICMS-contributor status and branch.
CREATE TABLE Criterios_Lista_Preco (
    crtpv_id INTEGER PRIMARY KEY,
    crtpv_uf VARCHAR(2) NOT NULL,
    crtpv_contribuinte_icms CHAR(1) NOT NULL,
    crtpv_filial VARCHAR(16),
    crtpv_lista_preco SMALLINT,
    crtpv_lista_obrigatoria BIT
);
CREATE INDEX IX_Criterios_Lista_Preco_crtpv_uf ON Criterios_Lista_Preco (crtpv_uf, crtpv_contribuinte_icms);

-- Sale-price formulas: the formula, its named parameters and each product's values of them.
CREATE TABLE Price_Parameters_Formula (
    prpf_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    prpf_formula VARCHAR(1000),
    prpf_tipo_formula VARCHAR(2)
);

CREATE TABLE Price_Parameters (
    prpr_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    prpr_formula_name VARCHAR(100),
    prpr_prpf_fkey VARCHAR(50)
);
CREATE INDEX IX_Price_Parameters_prpr_prpf_fkey ON Price_Parameters (prpr_prpf_fkey);

ALTER TABLE Product_Price_Parameters ADD COLUMN pppr_prpr_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Product_Price_Parameters ADD COLUMN pppr_valor DECIMAL(18,4) DEFAULT 0;

-- Tax-transparency rates published by IBPT, by NCM code.
CREATE TABLE Tabela_Lei_Transparencia (
    ltra_codigo VARCHAR(10) NOT NULL,
    ltra_tipo INT NOT NULL DEFAULT 0,
    ltra_aliquota_federal_nacional DECIMAL(18,4) DEFAULT 0,
    ltra_aliquota_federal_importado DECIMAL(18,4) DEFAULT 0,
    ltra_aliquota_estadual DECIMAL(18,4) DEFAULT 0,
    ltra_aliquota_municipal DECIMAL(18,4) DEFAULT 0
);
CREATE INDEX IX_Tabela_Lei_Transparencia_ltra_codigo ON Tabela_Lei_Transparencia (ltra_codigo, ltra_tipo);
