-- Customer service orders: the order row with its numbering by branch, its items, the units
-- withdrawn from the customer with their checks and cylinder services, work entries, pictures
-- and extension rows; the statuses an order takes, the branches' default warehouses, cylinder
-- service prices; the invoiced quantities the reservations deduct; and the indexes every read
-- and deletion of an order goes by.

ALTER TABLE OS ADD COLUMN oser_id INT;
ALTER TABLE OS ADD COLUMN oser_site VARCHAR(3) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_regi_date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE OS ADD COLUMN oser_upda_date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE OS ADD COLUMN oser_cuse_fkey VARCHAR(10) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_selo_fkey UNIQUEIDENTIFIER COLLATE TSQL_GUID;
ALTER TABLE OS ADD COLUMN oser_revisao_proxima_oser_fkey UNIQUEIDENTIFIER COLLATE TSQL_GUID;
ALTER TABLE OS ADD COLUMN oser_moty_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_abertura DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE OS ADD COLUMN oser_encerramento DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE OS ADD COLUMN oser_empl_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_osti_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_osst_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_prod_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_prod_seri_numb VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_prod_lote VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_atend_adrr VARCHAR(255) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_atend_numb VARCHAR(20) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_atend_comp VARCHAR(100) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_atend_zip VARCHAR(10) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_atend_neib VARCHAR(100) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_atend_city VARCHAR(100) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_atend_stat VARCHAR(2) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_atend_coun VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_diag_sintoma VARCHAR(MAX) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_diag_solucao VARCHAR(MAX) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_memo VARCHAR(MAX) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_atend_contato VARCHAR(100) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_tall_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_previsao_atendimento DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE OS ADD COLUMN oser_garantia BIT DEFAULT 0;
ALTER TABLE OS ADD COLUMN oser_desconto DECIMAL(18,4) DEFAULT 0;
ALTER TABLE OS ADD COLUMN oser_fat_desconto_produto DECIMAL(18,4) DEFAULT 0;
ALTER TABLE OS ADD COLUMN oser_fat_desconto_servico DECIMAL(18,4) DEFAULT 0;
ALTER TABLE OS ADD COLUMN oser_valu DECIMAL(18,4) DEFAULT 0;
ALTER TABLE OS ADD COLUMN oser_valu_previsto DECIMAL(18,4) DEFAULT 0;
ALTER TABLE OS ADD COLUMN oser_cust_desc VARCHAR(255) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_cust_alia VARCHAR(255) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_cust_docu_01 VARCHAR(20) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_assunto VARCHAR(255) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_horas_previstas DECIMAL(18,4) DEFAULT 0;
ALTER TABLE OS ADD COLUMN oser_solicitante VARCHAR(100) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_email VARCHAR(255) COLLATE TSQL_TEXT;
ALTER TABLE OS ADD COLUMN oser_telefone VARCHAR(50) COLLATE TSQL_TEXT;

-- The server's identity column: numbered by the database on every insert, never written by the
-- program (the embedded file gives the row's own number, as the identity would).
UPDATE OS SET oser_id = rowid;
CREATE TRIGGER TR_OS_oser_id AFTER INSERT ON OS WHEN NEW.oser_id IS NULL BEGIN UPDATE OS SET oser_id = NEW.rowid WHERE rowid = NEW.rowid; END;
CREATE UNIQUE INDEX IX_OS_oser_id ON OS (oser_id);
-- A branch's largest number is read along its part of this index; the customer format reads a
-- range of numbers in the second.
CREATE INDEX IX_OS_oser_site_oser_docu_numb ON OS (oser_site, oser_docu_numb);
CREATE INDEX IX_OS_oser_docu_numb ON OS (oser_docu_numb);
CREATE INDEX IX_OS_oser_revisao_proxima_oser_fkey ON OS (oser_revisao_proxima_oser_fkey);

ALTER TABLE OS_Itens ADD COLUMN osit_prod_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE OS_Itens ADD COLUMN osit_qtde DECIMAL(18,4) DEFAULT 0;
ALTER TABLE OS_Itens ADD COLUMN osit_unit_price DECIMAL(18,4) DEFAULT 0;
ALTER TABLE OS_Itens ADD COLUMN osit_qtde_prev DECIMAL(18,4) DEFAULT 0;
ALTER TABLE OS_Itens ADD COLUMN osit_unit_price_prev DECIMAL(18,4) DEFAULT 0;
ALTER TABLE OS_Itens ADD COLUMN osit_movi_estoque BIT DEFAULT 0;
ALTER TABLE OS_Itens ADD COLUMN osit_sai_nota BIT DEFAULT 0;
ALTER TABLE OS_Itens ADD COLUMN osit_sai_impresso BIT DEFAULT 0;
ALTER TABLE OS_Itens ADD COLUMN osit_garantia BIT DEFAULT 0;
ALTER TABLE OS_Itens ADD COLUMN osit_separacao BIT DEFAULT 0;
ALTER TABLE OS_Itens ADD COLUMN osit_separacao_previsto BIT DEFAULT 0;
DROP INDEX IX_OS_Itens_osit_oser_fkey;
CREATE INDEX IX_OS_Itens_osit_oser_fkey_osit_prod_fkey ON OS_Itens (osit_oser_fkey, osit_prod_fkey);

-- Units withdrawn from the customer: groups of one product, then each unit with its service.
CREATE TABLE OS_Itens_Retirada (
    osrt_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    osrt_oser_fkey UNIQUEIDENTIFIER,
    osrt_prod_fkey VARCHAR(16)
);
CREATE INDEX IX_OS_Itens_Retirada_osrt_oser_fkey ON OS_Itens_Retirada (osrt_oser_fkey);

CREATE TABLE OS_Itens_Retirada_Detail (
    osrs_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    osrs_osrt_fkey UNIQUEIDENTIFIER,
    osrs_oser_fkey UNIQUEIDENTIFIER,
    osrs_oper_fkey VARCHAR(38),
    osrs_previsto BIT DEFAULT 0
);
CREATE INDEX IX_OS_Itens_Retirada_Detail_osrs_oser_fkey ON OS_Itens_Retirada_Detail (osrs_oser_fkey, osrs_previsto);
CREATE INDEX IX_OS_Itens_Retirada_Detail_osrs_osrt_fkey ON OS_Itens_Retirada_Detail (osrs_osrt_fkey);

CREATE TABLE OS_Itens_Retirada_Detail_Verificacoes (
    oirv_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    oirv_osrs_fkey UNIQUEIDENTIFIER
);
CREATE INDEX IX_OS_Itens_Retirada_Detail_Verificacoes_oirv_osrs_fkey ON OS_Itens_Retirada_Detail_Verificacoes (oirv_osrs_fkey);

CREATE TABLE OS_Itens_Retirada_Detail_Servico_Cilindro (
    ordsc_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    ordsc_osrs_fkey UNIQUEIDENTIFIER,
    ordsc_exsrc_id INT
);
CREATE INDEX IX_OS_Itens_Retirada_Detail_Servico_Cilindro_ordsc_osrs_fkey ON OS_Itens_Retirada_Detail_Servico_Cilindro (ordsc_osrs_fkey);

CREATE TABLE OS_Apontamentos (
    osap_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    osap_oser_fkey UNIQUEIDENTIFIER,
    osap_data_inicio DATETIME,
    osap_data_termino DATETIME,
    osap_conferencia BIT
);
CREATE INDEX IX_OS_Apontamentos_osap_oser_fkey_osap_data_inicio ON OS_Apontamentos (osap_oser_fkey, osap_data_inicio);

CREATE TABLE OS_Fotos (
    osfot_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    osfot_oser_fkey UNIQUEIDENTIFIER
);
CREATE INDEX IX_OS_Fotos_osfot_oser_fkey ON OS_Fotos (osfot_oser_fkey);

CREATE TABLE OS_Extensao (
    osext_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    osext_oser_id INT
);
CREATE INDEX IX_OS_Extensao_osext_oser_id ON OS_Extensao (osext_oser_id);

CREATE TABLE os_status (
    osst_pkey VARCHAR(16) NOT NULL PRIMARY KEY,
    osst_desc VARCHAR(100),
    osst_encerra_os BIT DEFAULT 0
);

-- The branches' table is made by the finance migration, keyed by the code finance reads
-- (site_code); service orders join it by site_site for the default warehouse.
ALTER TABLE site ADD COLUMN site_site VARCHAR(3) COLLATE TSQL_TEXT;
ALTER TABLE site ADD COLUMN site_desc VARCHAR(100) COLLATE TSQL_TEXT;
ALTER TABLE site ADD COLUMN site_almx_padrao VARCHAR(16) COLLATE TSQL_TEXT;
CREATE INDEX IX_site_site_site ON site (site_site);

CREATE TABLE Extin_Servico_Cilindro_Preco (
    escpr_id INTEGER PRIMARY KEY,
    escpr_exsrc_id INT NOT NULL,
    escpr_cust_fkey VARCHAR(16),
    escpr_carga_nominal_inicio DECIMAL(18,4) DEFAULT 0,
    escpr_carga_nominal_fim DECIMAL(18,4) DEFAULT 0,
    escpr_preco DECIMAL(18,4) DEFAULT 0
);
CREATE INDEX IX_Extin_Servico_Cilindro_Preco_escpr_exsrc_id ON Extin_Servico_Cilindro_Preco (escpr_exsrc_id);

ALTER TABLE Product ADD COLUMN prod_extin_carga_nominal DECIMAL(18,4) DEFAULT 0;

CREATE INDEX IX_Customer_Price_cupr_cust_fkey ON Customer_Price (cupr_cust_fkey, cupr_prod_fkey);

ALTER TABLE Fiscal_Document_Out ADD COLUMN fiou_stat VARCHAR(2) COLLATE TSQL_TEXT;
ALTER TABLE Fiscal_Document_Out_Item ADD COLUMN fiot_qty DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Fiscal_Document_Out_Item ADD COLUMN fiot_osit_fkey UNIQUEIDENTIFIER COLLATE TSQL_GUID;
CREATE INDEX IX_Fiscal_Document_Out_Item_fiot_osit_fkey ON Fiscal_Document_Out_Item (fiot_osit_fkey);

CREATE INDEX IX_Kardex_Lote_klot_oser_fkey ON Kardex_Lote (klot_oser_fkey);
