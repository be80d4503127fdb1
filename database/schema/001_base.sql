-- Embedded database of the shop-floor terminal: the tables of the suite's database that the
-- application core and the terminal read and write, with the columns they use.
--
-- Column types are the server's type names. The schema loader gives every text column a
-- case-blind collation, every GUID column one that ignores braces and letter case, and every
-- date-time column one that compares 'yyyy-MM-dd' literals as midnight, as the server does.
-- Integer ids that the server fills by itself (identity columns) are the row id here, so the
-- embedded database numbers them the same way; the GUID key of such a table keeps a unique index.

-- Version of this schema; the loader writes its one row.
CREATE TABLE KYX_Schema_Version (
    schv_version INT NOT NULL
);

-- Installation settings by key, optionally per site.
CREATE TABLE KYX_Setting (
    sett_pkey VARCHAR(100) NOT NULL,
    sett_site VARCHAR(3),
    sett_valu VARCHAR(1000),
    sett_type VARCHAR(20)
);
CREATE INDEX IX_KYX_Setting_sett_pkey_sett_site ON KYX_Setting (sett_pkey, sett_site);

-- Document numbers reserved by a workstation while it assigns them.
CREATE TABLE KYX_CodeAllocation (
    coda_tabl VARCHAR(30) NOT NULL,
    coda_code VARCHAR(30) NOT NULL,
    coda_comp_name VARCHAR(255)
);
CREATE INDEX IX_KYX_CodeAllocation_coda_tabl_coda_code ON KYX_CodeAllocation (coda_tabl, coda_code);

-- Users of the suite; the stored password and the PIN are kept enciphered.
CREATE TABLE KYX_User (
    cuse_pkey VARCHAR(10) NOT NULL PRIMARY KEY,
    cuse_alia VARCHAR(30) NOT NULL,
    cuse_pass VARCHAR(255),
    cuse_pass_pin VARBINARY(8000),
    cuse_empl_fkey VARCHAR(16)
);
CREATE INDEX IX_KYX_User_cuse_alia ON KYX_User (cuse_alia);
CREATE INDEX IX_KYX_User_cuse_empl_fkey ON KYX_User (cuse_empl_fkey);

-- Membership of users in user groups.
CREATE TABLE KYX_Users_Groups (
    cusg_cuse_fkey VARCHAR(10) NOT NULL,
    cusg_cgrp_fkey UNIQUEIDENTIFIER NOT NULL
);
CREATE INDEX IX_KYX_Users_Groups_cusg_cuse_fkey ON KYX_Users_Groups (cusg_cuse_fkey);
CREATE INDEX IX_KYX_Users_Groups_cusg_cgrp_fkey ON KYX_Users_Groups (cusg_cgrp_fkey);

-- Named function rights, optionally bound to a form and a menu.
CREATE TABLE KYX_Function_Security (
    fuse_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    fuse_function_name VARCHAR(100) NOT NULL,
    fuse_form_name VARCHAR(100),
    fuse_menu VARCHAR(100)
);
CREATE INDEX IX_KYX_Function_Security_fuse_function_name ON KYX_Function_Security (fuse_function_name);

-- Function rights granted to users; the same grant may be stored twice.
CREATE TABLE KYX_Function_Security_User (
    fscu_fuse_fkey UNIQUEIDENTIFIER NOT NULL,
    fscu_cuse_fkey VARCHAR(10) NOT NULL
);
CREATE INDEX IX_KYX_Function_Security_User_fscu_fuse_fkey_fscu_cuse_fkey ON KYX_Function_Security_User (fscu_fuse_fkey, fscu_cuse_fkey);

-- Menu schemas that registration-form rights belong to.
CREATE TABLE KYX_Menu_Schema (
    msch_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY
);

-- Right tags of a user or of a group on a registration form.
CREATE TABLE KYX_Rights (
    kyxr_tag VARCHAR(10),
    kyxr_cuse_fkey VARCHAR(10),
    kyxr_cgrp_fkey UNIQUEIDENTIFIER,
    kyxr_form_name_cadastro VARCHAR(100),
    kyxr_msch_fkey UNIQUEIDENTIFIER
);
CREATE INDEX IX_KYX_Rights_kyxr_form_name_cadastro ON KYX_Rights (kyxr_form_name_cadastro);

-- Menu rights of a user in a module: the control's name and its letters.
CREATE TABLE KYX_DetailedRight (
    deri_fkey VARCHAR(10) NOT NULL,
    deri_modu VARCHAR(10),
    deri_menu_name VARCHAR(100) NOT NULL,
    deri_righ_tag VARCHAR(10)
);
CREATE INDEX IX_KYX_DetailedRight_deri_fkey_deri_modu ON KYX_DetailedRight (deri_fkey, deri_modu);

-- Log of security-relevant actions: who asked, who granted, when and from where.
CREATE TABLE Security_Events (
    seev_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    seev_docu_numb VARCHAR(255),
    seev_access BIT NOT NULL DEFAULT 0,
    seev_cuse_request VARCHAR(10),
    seev_cuse_access VARCHAR(10),
    seev_regi_date DATETIME,
    seev_selo_fkey UNIQUEIDENTIFIER,
    seev_comp_name VARCHAR(255),
    seev_memo VARCHAR(4000),
    seev_access_date DATETIME,
    seev_comp_name_access VARCHAR(255)
);
CREATE INDEX IX_Security_Events_seev_selo_fkey_seev_access_date ON Security_Events (seev_selo_fkey, seev_access_date);
CREATE INDEX IX_Security_Events_seev_comp_name_seev_access ON Security_Events (seev_comp_name, seev_access);

-- Pending items of a security event that needed an authorisation.
CREATE TABLE Security_Events_Item (
    sevi_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    sevi_seev_fkey UNIQUEIDENTIFIER NOT NULL,
    sevi_desc VARCHAR(500),
    sevi_function_name VARCHAR(100)
);
CREATE INDEX IX_Security_Events_Item_sevi_seev_fkey ON Security_Events_Item (sevi_seev_fkey);

-- Employees, and those of them who work as production technicians (badge check code).
CREATE TABLE Employee (
    empl_pkey VARCHAR(16) NOT NULL PRIMARY KEY,
    empl_desc VARCHAR(100)
);

CREATE TABLE Techinical_Production (
    tcpr_pkey VARCHAR(16) NOT NULL PRIMARY KEY,
    tcpr_chave VARCHAR(3) NOT NULL,
    tcpr_alia VARCHAR(30)
);

-- Products, as far as the terminal shows them.
CREATE TABLE Product (
    prod_pkey VARCHAR(16) NOT NULL PRIMARY KEY,
    prod_bar__code VARCHAR(30),
    prod_desc VARCHAR(255)
);

-- Operations and activities: route operations, pause reasons and non-productive activities.
CREATE TABLE Operations_and_Activities (
    oper_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    oper_id INT NOT NULL,
    oper_desc VARCHAR(100),
    oper_memo VARCHAR(500),
    oper_inativo BIT NOT NULL DEFAULT 0,
    oper_bloqueio BIT NOT NULL DEFAULT 0,
    oper_op_retrabalho BIT DEFAULT 0,
    oper_operacao_livre BIT DEFAULT 0,
    oper_tempo_minimo_anterior DECIMAL(18,4),
    oper_consulta_externa_url VARCHAR(500),
    oper_coletor BIT NOT NULL DEFAULT 0,
    oper_operacao_nao_produtiva BIT NOT NULL DEFAULT 0,
    oper_abrir_os_interna BIT NOT NULL DEFAULT 0,
    oper_auto_picking BIT NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX IX_Operations_and_Activities_oper_id ON Operations_and_Activities (oper_id);

-- Users and user groups authorised to point a blocking operation; the link columns are
-- enciphered with the operation's id as pass phrase.
CREATE TABLE Operations_and_Activities_User (
    opusr_oper_id INT NOT NULL,
    opusr_cuse_fkey VARBINARY(8000)
);
CREATE INDEX IX_Operations_and_Activities_User_opusr_oper_id ON Operations_and_Activities_User (opusr_oper_id);

CREATE TABLE Operations_and_Activities_Group (
    opgrp_oper_id INT NOT NULL,
    opgrp_cgrp_fkey VARBINARY(8000)
);
CREATE INDEX IX_Operations_and_Activities_Group_opgrp_oper_id ON Operations_and_Activities_Group (opgrp_oper_id);

-- Materials of an operation, offered when lot consumption is noted.
CREATE TABLE Operations_and_Activities_Product (
    operp_oper_fkey UNIQUEIDENTIFIER NOT NULL,
    operp_prod_fkey VARCHAR(16) NOT NULL
);
CREATE INDEX IX_Operations_and_Activities_Product_operp_oper_fkey ON Operations_and_Activities_Product (operp_oper_fkey);

-- The plant's own equipment, its work centre and its crew limit (below 1: no limit).
CREATE TABLE Our_Equipments (
    ouqu_pkey VARCHAR(6) NOT NULL PRIMARY KEY,
    ouqu_desc VARCHAR(100),
    ouqu_memo VARCHAR(255),
    ouqu_centr_id INT,
    ouqu_tripulacao INT
);
CREATE INDEX IX_Our_Equipments_ouqu_centr_id ON Our_Equipments (ouqu_centr_id);

-- Routes of products: operation, main and alternate equipment with their standard times.
CREATE TABLE Process_Flow (
    prfl_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    prfl_master_prod_fkey VARCHAR(16),
    prfl_child_prod_fkey VARCHAR(16),
    prfl_oper_fkey UNIQUEIDENTIFIER,
    prfl_ouqu_fkey VARCHAR(6),
    prfl_ouqu_alter_1_fkey VARCHAR(6),
    prfl_ouqu_alter_2_fkey VARCHAR(6),
    prfl_ouqu_alter_3_fkey VARCHAR(6),
    prfl_ouqu_alter_4_fkey VARCHAR(6),
    prfl_ouqu_alter_5_fkey VARCHAR(6),
    prfl_tempo_padrao DECIMAL(18,4),
    prfl_tempo_padrao_alter_1 DECIMAL(18,4),
    prfl_tempo_padrao_alter_2 DECIMAL(18,4),
    prfl_tempo_padrao_alter_3 DECIMAL(18,4),
    prfl_tempo_padrao_alter_4 DECIMAL(18,4),
    prfl_tempo_padrao_alter_5 DECIMAL(18,4)
);
CREATE INDEX IX_Process_Flow_prfl_oper_fkey ON Process_Flow (prfl_oper_fkey);

-- Production orders: product, number, warehouses and whether starts pick components.
CREATE TABLE Production_Order (
    pror_id INTEGER PRIMARY KEY,
    pror_pkey UNIQUEIDENTIFIER NOT NULL,
    pror_docu_numb VARCHAR(20),
    pror_prod_fkey VARCHAR(16),
    pror_mp_almx_fkey VARCHAR(16),
    pror_wip_almx_fkey VARCHAR(16),
    pror_wip_picking BIT NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX IX_Production_Order_pror_pkey ON Production_Order (pror_pkey);

-- Programmings (batches) of a production order, with their suspension at the terminal.
CREATE TABLE Production_Order_Moviment (
    prom_id INTEGER PRIMARY KEY,
    prom_pkey UNIQUEIDENTIFIER NOT NULL,
    prom_pror_fkey UNIQUEIDENTIFIER NOT NULL,
    prom_qty DECIMAL(18,4) NOT NULL,
    prom_qty_sequencia VARCHAR(20),
    prom_coletor_bloqueado BIT NOT NULL DEFAULT 0,
    prom_coletor_bloqueado_memo VARCHAR(1000),
    prom_saida_almx_moty_fkey VARCHAR(16),
    prom_entrada_almx_moty_fkey VARCHAR(16)
);
CREATE UNIQUE INDEX IX_Production_Order_Moviment_prom_pkey ON Production_Order_Moviment (prom_pkey);
CREATE INDEX IX_Production_Order_Moviment_prom_pror_fkey ON Production_Order_Moviment (prom_pror_fkey);

-- Inspection samples of a programming with their visual and dimensional verdicts and the
-- release of a failure.
CREATE TABLE Production_Order_Moviment_Dimensional (
    promd_prom_fkey UNIQUEIDENTIFIER NOT NULL,
    promd_model_id INT,
    promd_amostra_sequ INT,
    promd_amostra_data_coleta DATETIME,
    promd_aprovado_visual BIT,
    promd_aprovado_dimensional BIT,
    promd_liberacao_reprova_cuse_fkey VARCHAR(10),
    promd_liberacao_reprova_data DATETIME
);
CREATE INDEX IX_Production_Order_Moviment_Dimensional_promd_prom_fkey ON Production_Order_Moviment_Dimensional (promd_prom_fkey);

-- Models that inspection samples refer to.
CREATE TABLE Modelos (
    model_id INT NOT NULL PRIMARY KEY,
    model_numero VARCHAR(30)
);

-- Allocation lines of the components of a programming.
CREATE TABLE Production_Order_Moviment_History (
    prhy_id INTEGER PRIMARY KEY,
    prhy_pkey UNIQUEIDENTIFIER NOT NULL,
    prhy_prom_fkey UNIQUEIDENTIFIER NOT NULL,
    prhy_prod_fkey VARCHAR(16) NOT NULL
);
CREATE UNIQUE INDEX IX_Production_Order_Moviment_History_prhy_pkey ON Production_Order_Moviment_History (prhy_pkey);
CREATE INDEX IX_Production_Order_Moviment_History_prhy_prom_fkey_prhy_prod_fkey ON Production_Order_Moviment_History (prhy_prom_fkey, prhy_prod_fkey);

-- Pickings recorded against an allocation line, with the two kardex rows of their transfer.
CREATE TABLE Production_Order_Moviment_History_Picking (
    pomhp_id INTEGER PRIMARY KEY,
    pomhp_prhy_id INT NOT NULL,
    pomhp_sessa_id INT,
    pomhp_qtde DECIMAL(19,8) NOT NULL,
    pomhp_localizacao VARCHAR(60),
    pomhp_lote VARCHAR(12),
    pomhp_origem_kard_fkey INT,
    pomhp_destino_kard_fkey INT
);
CREATE INDEX IX_Production_Order_Moviment_History_Picking_pomhp_prhy_id ON Production_Order_Moviment_History_Picking (pomhp_prhy_id);

-- Routing sheet of a programming: one row per activity, found by its scan code.
CREATE TABLE Process_Flow_Report (
    flcr_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    flcr_pror_fkey UNIQUEIDENTIFIER,
    flcr_prom_fkey UNIQUEIDENTIFIER,
    flcr_prod_fkey VARCHAR(16),
    flcr_oper_fkey UNIQUEIDENTIFIER,
    flcr_ouqu_fkey VARCHAR(6),
    flcr_oper_code VARCHAR(10),
    flcr_tempo_padrao DECIMAL(18,4) NOT NULL DEFAULT 0,
    flcr_id VARCHAR(10) NOT NULL,
    flcr_order SMALLINT NOT NULL,
    flcr_sequencia SMALLINT NOT NULL DEFAULT 0,
    flcr_coletor_bloqueado BIT NOT NULL DEFAULT 0,
    flcr_coletor_bloqueado_memo VARCHAR(1000)
);
CREATE UNIQUE INDEX IX_Process_Flow_Report_flcr_id ON Process_Flow_Report (flcr_id);
CREATE INDEX IX_Process_Flow_Report_flcr_prom_fkey_flcr_sequencia_flcr_order ON Process_Flow_Report (flcr_prom_fkey, flcr_sequencia, flcr_order);

-- Components of a routing-sheet activity and the quantity of each.
CREATE TABLE Process_Flow_Report_Item (
    flcri_id INT NOT NULL PRIMARY KEY,
    flcri_flcr_fkey UNIQUEIDENTIFIER NOT NULL,
    flcri_prod_fkey VARCHAR(16),
    flcri_qtde DECIMAL(18,4)
);
CREATE INDEX IX_Process_Flow_Report_Item_flcri_flcr_fkey ON Process_Flow_Report_Item (flcri_flcr_fkey);

-- Appointments: setup, production and rework on an activity (programming and scan code set),
-- and non-productive time of an operator or an equipment (both empty).
CREATE TABLE Production_Order_Moviment_Detail (
    prmd_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    prmd_regi_date DATETIME,
    prmd_apon_date DATETIME,
    prmd_prod_fkey VARCHAR(16),
    prmd_prom_fkey UNIQUEIDENTIFIER,
    prmd_tcpr_fkey VARCHAR(16),
    prmd_ouqu_fkey VARCHAR(6),
    prmd_oper_fkey UNIQUEIDENTIFIER,
    prmd_oper_code VARCHAR(10),
    prmd_id VARCHAR(10),
    prmd_sequencia SMALLINT DEFAULT 0,
    prmd_tempo_producao_padrao DECIMAL(18,4) DEFAULT 0,
    prmd_tempo_producao INT DEFAULT 0,
    prmd_tempo_setup INT DEFAULT 0,
    prmd_tempo_retrabalho INT DEFAULT 0,
    prmd_tempo_nao_produtivo INT DEFAULT 0,
    prmd_qtde DECIMAL(18,4) DEFAULT 0,
    prmd_concluido BIT NOT NULL DEFAULT 0,
    prmd_qtde_parcial_deixada DECIMAL(18,4) DEFAULT 0,
    prmd_qtde_parcial_usada_em_prmd_fkey UNIQUEIDENTIFIER,
    prmd_qtde_parcial_continuada DECIMAL(18,4) DEFAULT 0,
    prmd_osin_id INT,
    prmd_equip_parado BIT NOT NULL DEFAULT 0
);
CREATE INDEX IX_Production_Order_Moviment_Detail_prmd_id_prmd_concluido ON Production_Order_Moviment_Detail (prmd_id, prmd_concluido);
CREATE INDEX IX_Production_Order_Moviment_Detail_prmd_prom_fkey_prmd_oper_fkey ON Production_Order_Moviment_Detail (prmd_prom_fkey, prmd_oper_fkey);
CREATE INDEX IX_Production_Order_Moviment_Detail_prmd_tcpr_fkey_prmd_concluido ON Production_Order_Moviment_Detail (prmd_tcpr_fkey, prmd_concluido);
CREATE INDEX IX_Production_Order_Moviment_Detail_prmd_ouqu_fkey_prmd_concluido ON Production_Order_Moviment_Detail (prmd_ouqu_fkey, prmd_concluido);

-- Time slices of an appointment; a slice with an interruption reason is a pause.
CREATE TABLE Production_Order_Moviment_Detail_Times (
    pmdt_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    pmdt_prmd_fkey UNIQUEIDENTIFIER NOT NULL,
    pmdt_inicio DATETIME NOT NULL,
    pmdt_fim DATETIME,
    pmdt_total_minutos INT DEFAULT 0,
    pmdt_is_setup BIT NOT NULL DEFAULT 0,
    pmdt_is_retrabalho BIT NOT NULL DEFAULT 0,
    pmdt_interrupcao_oper_fkey UNIQUEIDENTIFIER
);
CREATE INDEX IX_Production_Order_Moviment_Detail_Times_pmdt_prmd_fkey_pmdt_inicio ON Production_Order_Moviment_Detail_Times (pmdt_prmd_fkey, pmdt_inicio);

-- Non-conformance reports (RQD), as far as they count against a programming's balance.
CREATE TABLE RQD (
    rrqd_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    rrqd_origem_prom_fkey UNIQUEIDENTIFIER,
    rrqd_prod_fkey VARCHAR(16),
    rrqd_qtde DECIMAL(18,4) NOT NULL DEFAULT 0,
    rrqd_registro_ocorrencia BIT NOT NULL DEFAULT 0,
    rrqd_abertura_empl_fkey VARCHAR(16),
    rrqd_prmd_fkey UNIQUEIDENTIFIER
);
CREATE INDEX IX_RQD_rrqd_origem_prom_fkey_rrqd_prod_fkey ON RQD (rrqd_origem_prom_fkey, rrqd_prod_fkey);

-- Custom attributes asked when an appointment of an operation is concluded, their allowed
-- values and the answers given.
CREATE TABLE Custom_Attributes (
    cttr_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    cttr_oper_fkey UNIQUEIDENTIFIER NOT NULL,
    cttr_name VARCHAR(100) NOT NULL,
    cttr_description VARCHAR(500),
    cttr_type CHAR(1) NOT NULL,
    cttr_required BIT NOT NULL DEFAULT 0
);
CREATE INDEX IX_Custom_Attributes_cttr_oper_fkey ON Custom_Attributes (cttr_oper_fkey);

CREATE TABLE Custom_Attributes_Defaults (
    cadf_cttr_fkey UNIQUEIDENTIFIER NOT NULL,
    cadf_value VARCHAR(255)
);
CREATE INDEX IX_Custom_Attributes_Defaults_cadf_cttr_fkey ON Custom_Attributes_Defaults (cadf_cttr_fkey);

CREATE TABLE Custom_Attributes_Values (
    catv_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    catv_cttr_fkey UNIQUEIDENTIFIER NOT NULL,
    catv_cust_fkey VARCHAR(16),
    catv_prod_fkey VARCHAR(16),
    catv_value_string VARCHAR(1000),
    catv_value_numeric DECIMAL(18,4),
    catv_value_datetime DATETIME,
    catv_value_boolean BIT,
    catv_prmd_fkey UNIQUEIDENTIFIER
);
CREATE INDEX IX_Custom_Attributes_Values_catv_prmd_fkey ON Custom_Attributes_Values (catv_prmd_fkey);

-- Internal service orders for the plant's equipment, their types and the plant areas.
CREATE TABLE Tipo_de_OS_Interna (
    tosi_pkey VARCHAR(10) NOT NULL PRIMARY KEY,
    tosi_desc VARCHAR(100)
);

CREATE TABLE JNQ_Areas_Fabris (
    arfab_id INT NOT NULL PRIMARY KEY,
    arfab_descricao VARCHAR(100)
);

CREATE TABLE OS_Interna (
    osin_id INT NOT NULL PRIMARY KEY,
    osin_tosi_fkey VARCHAR(10),
    osin_docu_numb VARCHAR(20),
    osin_ouqu_fkey VARCHAR(6),
    osin_regi_date DATETIME,
    osin_data_hora_abertura DATETIME,
    osin_data_hora_fechamento DATETIME,
    osin_descricao_problema VARCHAR(2000),
    osin_acao_tomada VARCHAR(2000),
    osin_natureza CHAR(1),
    osin_arfab_id INT,
    osin_tempo_total_os DECIMAL(18,4) DEFAULT 0,
    osin_tempo_total_parada DECIMAL(18,4) DEFAULT 0,
    osin_cuse_upda_fkey VARCHAR(10),
    osin_emitente_empl_fkey VARCHAR(16)
);

-- Customer-specific extension of a production order: the part's locations J and K.
CREATE TABLE Ordem_Producao_Extensao (
    opext_pror_id INT NOT NULL PRIMARY KEY,
    opext_varchar_01 VARCHAR(255),
    opext_varchar_02 VARCHAR(255)
);

-- Sales orders and customers, to find the order a packing volume belongs to.
CREATE TABLE Customer (
    cust_pkey VARCHAR(16) NOT NULL PRIMARY KEY,
    cust_alia VARCHAR(60)
);

CREATE TABLE Sell_Order (
    selo_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    selo_docu_numb VARCHAR(20),
    selo_cust_fkey VARCHAR(16)
);
CREATE INDEX IX_Sell_Order_selo_docu_numb ON Sell_Order (selo_docu_numb);

-- Packing kinds for dispatch and the packing volumes recorded for a sales order.
CREATE TABLE Embalagem_Despacho (
    embds_id INT NOT NULL PRIMARY KEY,
    embds_descricao VARCHAR(100),
    embds_peso_capacidade_max DECIMAL(18,4),
    embds_observacoes VARCHAR(500),
    embds_dimensoes VARCHAR(100),
    embds_peso_vazio DECIMAL(18,4)
);

CREATE TABLE Fiscal_Document_Out_Volumes (
    fiov_contador INTEGER PRIMARY KEY,
    fiov_pkey UNIQUEIDENTIFIER NOT NULL,
    fiov_fiou_fkey UNIQUEIDENTIFIER,
    fiov_selo_fkey UNIQUEIDENTIFIER,
    fiov_desc VARCHAR(100),
    fiov_memo VARCHAR(500),
    fiov_peso DECIMAL(18,4) DEFAULT 0,
    fiov_dimensao VARCHAR(100),
    fiov_especie VARCHAR(60),
    fiov_peso_embalagem DECIMAL(18,4) DEFAULT 0,
    fiov_capacidade_embalagem DECIMAL(18,4) DEFAULT 0
);
CREATE UNIQUE INDEX IX_Fiscal_Document_Out_Volumes_fiov_pkey ON Fiscal_Document_Out_Volumes (fiov_pkey);
CREATE INDEX IX_Fiscal_Document_Out_Volumes_fiov_selo_fkey ON Fiscal_Document_Out_Volumes (fiov_selo_fkey);

-- Stock of a product in a warehouse: available and reserved quantities.
CREATE TABLE Stock (
    stoc_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    stoc_prod_fkey VARCHAR(16) NOT NULL,
    stoc_almx_fkey VARCHAR(16) NOT NULL,
    stoc_actu_qty DECIMAL(18,4) NOT NULL DEFAULT 0,
    stoc_lock_qty DECIMAL(18,4) NOT NULL DEFAULT 0
);
CREATE INDEX IX_Stock_stoc_prod_fkey_stoc_almx_fkey ON Stock (stoc_prod_fkey, stoc_almx_fkey);

-- Kinds of stock movement: entry or exit, and whether they move stock at all.
CREATE TABLE Moviment_Type (
    moty_pkey VARCHAR(16) NOT NULL PRIMARY KEY,
    moty_tipo CHAR(1),
    moty_movi_esto BIT DEFAULT 0
);

-- Kardex ledger of stock movements; the insertion order is numbered by the database.
CREATE TABLE Kardex (
    kard_orde INTEGER PRIMARY KEY,
    kard_pkey INT NOT NULL,
    kard_prod_fkey VARCHAR(16) NOT NULL,
    kard_almx_fkey VARCHAR(16) NOT NULL,
    kard_custo DECIMAL(18,4) DEFAULT 0,
    kard_custo_medio DECIMAL(18,4) DEFAULT 0
);
CREATE UNIQUE INDEX IX_Kardex_kard_pkey ON Kardex (kard_pkey);
CREATE INDEX IX_Kardex_kard_prod_fkey_kard_almx_fkey_kard_orde ON Kardex (kard_prod_fkey, kard_almx_fkey, kard_orde);
