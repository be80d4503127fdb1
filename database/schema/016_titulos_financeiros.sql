-- Finance titles as they are created, updated and deleted: the title rows' own columns, their
-- cost-centre shares, the rows that name a title (renegotiations, commissions, cheque links,
-- collection files, day records, follow-ups), rebate restrictions, history texts and the
-- workstations' cash accounts. Codes and sequences are texts with room past six digits.

ALTER TABLE Account_ToPay ADD COLUMN topa_ente VARCHAR(2) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_year VARCHAR(4) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_code VARCHAR(10) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_mofi_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_regi_date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Account_ToPay ADD COLUMN topa_orig_due__date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Account_ToPay ADD COLUMN topa_acer_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_dela_tax__valu DECIMAL(18,4) NOT NULL DEFAULT 0;
ALTER TABLE Account_ToPay ADD COLUMN topa_site VARCHAR(10) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_docu_numb VARCHAR(20) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_desc VARCHAR(120) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_prin_date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Account_ToPay ADD COLUMN topa_due__date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Account_ToPay ADD COLUMN topa_cafl_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_bank_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_baixa_bank_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_type VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_acco_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_foac_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_regi_empl_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_memo VARCHAR(MAX) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_acpa_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_stat VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_sequ VARCHAR(10) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_data_carteira DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Account_ToPay ADD COLUMN topa_fiin_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_auditado BIT NOT NULL DEFAULT 0;
ALTER TABLE Account_ToPay ADD COLUMN topa_selo_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_fiou_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_doc_arrecadacao_codigo VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_doc_arrecadacao_uf VARCHAR(2) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_doc_arrecadacao_documento VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_doc_arrecadacao_autent_bancaria VARCHAR(100) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_proj_fkey INT;
-- The yearly code is drawn from the company's and year's codes.
CREATE INDEX IX_Account_ToPay_code ON Account_ToPay (topa_ente, topa_year, topa_code);
CREATE INDEX IX_Account_ToPay_topa_dist_fkey ON Account_ToPay (topa_dist_fkey);
CREATE INDEX IX_Account_ToPay_topa_fiin_fkey ON Account_ToPay (topa_fiin_fkey);

ALTER TABLE Account_ToReceive ADD COLUMN tore_ente VARCHAR(2) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_year VARCHAR(4) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_code VARCHAR(10) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_mofi_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_regi_date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Account_ToReceive ADD COLUMN tore_orig_due__date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Account_ToReceive ADD COLUMN tore_dela_tax__valu DECIMAL(18,4) NOT NULL DEFAULT 0;
ALTER TABLE Account_ToReceive ADD COLUMN tore_site VARCHAR(10) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_docu_numb VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_desc VARCHAR(255) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_prin_date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Account_ToReceive ADD COLUMN tore_due__date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Account_ToReceive ADD COLUMN tore_cafl_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_bank_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_baixa_bank_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_type VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_acco_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_foac_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_regi_empl_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_memo VARCHAR(MAX) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_acpa_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_data_carteira DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Account_ToReceive ADD COLUMN tore_fiou_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_sequ VARCHAR(10) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_stat VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_selo_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_auditado BIT NOT NULL DEFAULT 0;
ALTER TABLE Account_ToReceive ADD COLUMN tore_acer_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_afpg_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_oser_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_crca_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_crdmg_id INT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_numero_autorizacao VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_sequ_final INT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_rebate_percentual DECIMAL(18,4);
CREATE INDEX IX_Account_ToReceive_code ON Account_ToReceive (tore_ente, tore_year, tore_code);
CREATE INDEX IX_Account_ToReceive_tore_cust_fkey ON Account_ToReceive (tore_cust_fkey);
CREATE INDEX IX_Account_ToReceive_tore_selo_fkey ON Account_ToReceive (tore_selo_fkey);
CREATE INDEX IX_Account_ToReceive_tore_fiou_fkey ON Account_ToReceive (tore_fiou_fkey);

-- A batch is looked up within its title.
CREATE INDEX IX_Account_ToPay_Moviment_batch ON Account_ToPay_Moviment (pamo_topa_fkey, pamo_lote);
CREATE INDEX IX_Account_ToReceive_Moviment_batch ON Account_ToReceive_Moviment (remo_tore_fkey, remo_lote);
CREATE INDEX IX_Bank_Account_Moviment_estornado ON Bank_Account_Moviment (bamo_mov_estornado_bamo_fkey);
ALTER TABLE Bank_Account ADD COLUMN bacc_data_conciliacao DATETIME COLLATE TSQL_DATETIME;
-- A party's credit account: its columns as opened, and the party.
ALTER TABLE Bank_Account ADD COLUMN bacc_ente VARCHAR(2) COLLATE TSQL_TEXT;
ALTER TABLE Bank_Account ADD COLUMN bacc_bank_code VARCHAR(10) COLLATE TSQL_TEXT;
ALTER TABLE Bank_Account ADD COLUMN bacc_code VARCHAR(20) COLLATE TSQL_TEXT;
ALTER TABLE Bank_Account ADD COLUMN bacc_bank_fkey VARCHAR(10) COLLATE TSQL_TEXT;
ALTER TABLE Bank_Account ADD COLUMN bacc_owne_name VARCHAR(100) COLLATE TSQL_TEXT;
ALTER TABLE Bank_Account ADD COLUMN bacc_site VARCHAR(100) COLLATE TSQL_TEXT;
ALTER TABLE Bank_Account ADD COLUMN bacc_site_alia VARCHAR(100) COLLATE TSQL_TEXT;
ALTER TABLE Bank_Account ADD COLUMN bacc_mana_name VARCHAR(100) COLLATE TSQL_TEXT;
ALTER TABLE Bank_Account ADD COLUMN bacc_mana_phon VARCHAR(30) COLLATE TSQL_TEXT;
ALTER TABLE Bank_Account ADD COLUMN bacc_mana_inet_mail VARCHAR(100) COLLATE TSQL_TEXT;
ALTER TABLE Bank_Account ADD COLUMN bacc_mana_birt_date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Bank_Account ADD COLUMN bacc_mone_limi DECIMAL(18,4);
ALTER TABLE Bank_Account ADD COLUMN bacc_base_mont_cost DECIMAL(18,4);
ALTER TABLE Bank_Account ADD COLUMN bacc_type VARCHAR(2) COLLATE TSQL_TEXT;
ALTER TABLE Bank_Account ADD COLUMN bacc_regi_date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Bank_Account ADD COLUMN bacc_end__date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Bank_Account ADD COLUMN bacc_memo VARCHAR(MAX) COLLATE TSQL_TEXT;
ALTER TABLE Bank_Account ADD COLUMN bacc_jo11 DECIMAL(18,4);
ALTER TABLE Bank_Account ADD COLUMN bacc_jo21 VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Bank_Account ADD COLUMN bacc_jo31 VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Bank_Account ADD COLUMN bacc_jo41 DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Bank_Account ADD COLUMN bacc_type_cnab VARCHAR(10) COLLATE TSQL_TEXT;
ALTER TABLE Bank_Account ADD COLUMN bacc_site_fkey VARCHAR(20) COLLATE TSQL_TEXT;
ALTER TABLE Bank_Account ADD COLUMN bacc_apenas_cheque BIT NOT NULL DEFAULT 0;
ALTER TABLE Bank_Account ADD COLUMN bacc_apenas_especie BIT NOT NULL DEFAULT 0;
ALTER TABLE Bank_Account ADD COLUMN bacc_cust_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Bank_Account ADD COLUMN bacc_dist_fkey VARCHAR(16) COLLATE TSQL_TEXT;
CREATE INDEX IX_Bank_Account_bacc_cust_fkey ON Bank_Account (bacc_cust_fkey);
CREATE INDEX IX_Bank_Account_bacc_dist_fkey ON Bank_Account (bacc_dist_fkey);
-- A cheque's value and credit day; the titles it pays.
ALTER TABLE Checks ADD COLUMN chec_valo DECIMAL(18,4);
ALTER TABLE Checks ADD COLUMN chec_cred_date DATETIME COLLATE TSQL_DATETIME;

-- Cost centres, and a payable title's shares of them.
CREATE TABLE IF NOT EXISTS Account (
    acco_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    acco_desc VARCHAR(100),
    acco_default BIT NOT NULL DEFAULT 0
);
-- Branches and their default cost centre.
CREATE TABLE IF NOT EXISTS site (
    site_code VARCHAR(10) NOT NULL PRIMARY KEY,
    site_default_acco_fkey VARCHAR(50)
);
CREATE TABLE Account_ToPay_Account (
    toac_pkey VARCHAR(100) NOT NULL PRIMARY KEY,
    toac_topa_fkey VARCHAR(20) NOT NULL,
    toac_acco_fkey VARCHAR(50),
    toac_percent DECIMAL(18,4),
    toac_expo_date DATETIME
);
CREATE INDEX IX_Account_ToPay_Account_toac_topa_fkey ON Account_ToPay_Account (toac_topa_fkey);

-- Rows that name a title, cleared when the title is deleted.
CREATE TABLE Invoice_Moviment_Day (
    invd_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    invd_data_regi DATETIME,
    invd_fiou_fkey VARCHAR(50),
    invd_tore_fkey VARCHAR(20),
    invd_topa_fkey VARCHAR(20),
    invd_pay_carteira BIT NOT NULL DEFAULT 0,
    invd_seri VARCHAR(10),
    invd_csac_fkey VARCHAR(50)
);
CREATE INDEX IX_Invoice_Moviment_Day_invd_tore_fkey ON Invoice_Moviment_Day (invd_tore_fkey);
CREATE INDEX IX_Invoice_Moviment_Day_invd_topa_fkey ON Invoice_Moviment_Day (invd_topa_fkey);
CREATE INDEX IX_Invoice_Moviment_Day_invd_fiou_fkey ON Invoice_Moviment_Day (invd_fiou_fkey);

CREATE TABLE Report_Account_Retroative (
    acre_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    acre_topa_fkey VARCHAR(20),
    acre_tore_fkey VARCHAR(20)
);
CREATE INDEX IX_Report_Account_Retroative_acre_topa_fkey ON Report_Account_Retroative (acre_topa_fkey);
CREATE INDEX IX_Report_Account_Retroative_acre_tore_fkey ON Report_Account_Retroative (acre_tore_fkey);

CREATE TABLE Checks_Account (
    chac_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    chac_chec_fkey VARCHAR(50),
    chac_topa_fkey VARCHAR(20),
    chac_tore_fkey VARCHAR(20)
);
CREATE INDEX IX_Checks_Account_chac_topa_fkey ON Checks_Account (chac_topa_fkey);
CREATE INDEX IX_Checks_Account_chac_tore_fkey ON Checks_Account (chac_tore_fkey);
CREATE INDEX IX_Checks_Account_chac_chec_fkey ON Checks_Account (chac_chec_fkey);

CREATE TABLE Account_ToPay_Renegotiation (
    repa_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    repa_old__topa_fkey VARCHAR(20),
    repa_new__topa_fkey VARCHAR(20)
);
CREATE INDEX IX_Account_ToPay_Renegotiation_old ON Account_ToPay_Renegotiation (repa_old__topa_fkey);
CREATE INDEX IX_Account_ToPay_Renegotiation_new ON Account_ToPay_Renegotiation (repa_new__topa_fkey);

CREATE TABLE Account_ToReceive_Renegotiation (
    rere_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    rere_old__tore_fkey VARCHAR(20),
    rere_new__tore_fkey VARCHAR(20)
);
CREATE INDEX IX_Account_ToReceive_Renegotiation_old ON Account_ToReceive_Renegotiation (rere_old__tore_fkey);
CREATE INDEX IX_Account_ToReceive_Renegotiation_new ON Account_ToReceive_Renegotiation (rere_new__tore_fkey);

CREATE TABLE Account_Comission (
    acom_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    acom_tore_fkey VARCHAR(20),
    acom_remo_fkey VARCHAR(30)
);
CREATE INDEX IX_Account_Comission_acom_tore_fkey ON Account_Comission (acom_tore_fkey);
CREATE INDEX IX_Account_Comission_acom_remo_fkey ON Account_Comission (acom_remo_fkey);

CREATE TABLE ZPH_Comissao (
    zphc_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    zphc_topa_fkey VARCHAR(20)
);
CREATE INDEX IX_ZPH_Comissao_zphc_topa_fkey ON ZPH_Comissao (zphc_topa_fkey);

-- Pre-registered payables keep their row when the title they became is deleted.
CREATE TABLE Pre_Account_ToPay (
    prap_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    prap_topa_fkey VARCHAR(20),
    prap_close_date DATETIME
);
CREATE INDEX IX_Pre_Account_ToPay_prap_topa_fkey ON Pre_Account_ToPay (prap_topa_fkey);

CREATE TABLE JNQ_Bordero_Titulos (
    brti_id INT NOT NULL PRIMARY KEY,
    brti_topa_fkey VARCHAR(20)
);
CREATE INDEX IX_JNQ_Bordero_Titulos_brti_topa_fkey ON JNQ_Bordero_Titulos (brti_topa_fkey);

CREATE TABLE Account_ToPay_Sispag (
    topsp_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    topsp_topa_fkey VARCHAR(20)
);
CREATE INDEX IX_Account_ToPay_Sispag_topsp_topa_fkey ON Account_ToPay_Sispag (topsp_topa_fkey);

CREATE TABLE CNAB_File_Tore (
    cnft_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    cnft_tore_fkey VARCHAR(20)
);
CREATE INDEX IX_CNAB_File_Tore_cnft_tore_fkey ON CNAB_File_Tore (cnft_tore_fkey);

-- Payment types and the rebate percentage per type, card operator and number of instalments.
CREATE TABLE IF NOT EXISTS Account_Payment_Type (
    acpa_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    acpa_desc VARCHAR(100),
    acpa_acerto_digitado BIT NOT NULL DEFAULT 0
);
-- Payments of a financial settlement.
CREATE TABLE IF NOT EXISTS Acerto_Financeiro_Pagamento (
    afpg_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    afpg_acer_fkey VARCHAR(50),
    afpg_acpa_fkey VARCHAR(50),
    afpg_valor DECIMAL(18,4)
);
CREATE INDEX IF NOT EXISTS IX_Acerto_Financeiro_Pagamento_afpg_acer_fkey ON Acerto_Financeiro_Pagamento (afpg_acer_fkey);
CREATE INDEX IX_Account_ToReceive_Moviment_remo_acer_fkey ON Account_ToReceive_Moviment (remo_acer_fkey);
CREATE TABLE Account_Payment_Type_Restr (
    acptr_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    acptr_acpa_fkey VARCHAR(50),
    acptr_crca_pkey VARCHAR(50),
    acptr_restricao_qtde INT,
    acptr_percentual_rebate DECIMAL(18,4)
);
CREATE INDEX IX_Account_Payment_Type_Restr_lookup
    ON Account_Payment_Type_Restr (acptr_acpa_fkey, acptr_restricao_qtde, acptr_crca_pkey);

CREATE TABLE IF NOT EXISTS Sell_Order_ToReceive (
    seto_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    seto_acpa_fkey VARCHAR(50),
    seto_crca_fkey VARCHAR(50),
    seto_sequ_final INT
);

CREATE TABLE IF NOT EXISTS Fiscal_Document_Out_Ex (
    fiex_fiou_fkey VARCHAR(50) NOT NULL PRIMARY KEY,
    fiex_grupo_fiou_fkey VARCHAR(50)
);

-- Standard history texts.
CREATE TABLE historicos_financeiros (
    hifn_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    hifn_desc VARCHAR(255),
    hifn_complemento VARCHAR(255)
);

-- Suppliers, named by history texts.
CREATE TABLE IF NOT EXISTS Distributor (
    dist_pkey VARCHAR(16) NOT NULL PRIMARY KEY,
    dist_desc VARCHAR(100)
);
ALTER TABLE Customer ADD COLUMN cust_desc VARCHAR(100) COLLATE TSQL_TEXT;

-- The workstations' cash accounts; a NULL computer name marks the installation's default row.
CREATE TABLE IF NOT EXISTS Cashdesk_Account_Specific (
    csac_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    csac_comp_name VARCHAR(50),
    csac_bacc_fkey VARCHAR(30)
);
CREATE INDEX IF NOT EXISTS IX_Cashdesk_Account_Specific_csac_comp_name ON Cashdesk_Account_Specific (csac_comp_name);

-- Portfolios whose settled titles count as discounted.
ALTER TABLE Account_Position ADD COLUMN acpo_desconto_titulo BIT NOT NULL DEFAULT 0;
