-- CRM follow-ups of business documents, with their participants, alerts and extension rows;
-- the documents whose customer or supplier a follow-up takes; the look-up of a sale order's
-- latest release among the security events.

CREATE TABLE CRM_Follow_Up (
    crmf_id INTEGER PRIMARY KEY,
    crmf_pkey UNIQUEIDENTIFIER NOT NULL,
    crmf_owner_cuse_fkey VARCHAR(10),
    crmf_oser_fkey UNIQUEIDENTIFIER,
    crmf_selo_fkey UNIQUEIDENTIFIER,
    crmf_sebu_fkey UNIQUEIDENTIFIER,
    crmf_fiou_fkey UNIQUEIDENTIFIER,
    crmf_buyo_fkey UNIQUEIDENTIFIER,
    crmf_pror_fkey UNIQUEIDENTIFIER,
    crmf_topa_fkey VARCHAR(20),
    crmf_tore_fkey VARCHAR(20),
    crmf_cust_fkey VARCHAR(16),
    crmf_dist_fkey VARCHAR(16),
    crmf_data_inicio DATETIME,
    crmf_data_termino DATETIME,
    crmf_assunto VARCHAR(255),
    crmf_local VARCHAR(255),
    crmf_prioridade VARCHAR(1),
    crmf_particular BIT,
    crmf_pessoal BIT,
    crmf_memo VARCHAR(4000),
    crmf_crmc_fkey UNIQUEIDENTIFIER,
    crmf_concluido BIT,
    crmf_para_empl_fkey VARCHAR(16),
    crmf_gera_ocupacao BIT,
    crmf_valor DECIMAL(18,4),
    crmf_upda_datetime DATETIME,
    crmf_upda_cuse_fkey VARCHAR(10)
);
CREATE UNIQUE INDEX IX_CRM_Follow_Up_crmf_pkey ON CRM_Follow_Up (crmf_pkey);
CREATE INDEX IX_CRM_Follow_Up_crmf_oser_fkey ON CRM_Follow_Up (crmf_oser_fkey);
CREATE INDEX IX_CRM_Follow_Up_crmf_selo_fkey ON CRM_Follow_Up (crmf_selo_fkey);
CREATE INDEX IX_CRM_Follow_Up_crmf_sebu_fkey_crmf_id ON CRM_Follow_Up (crmf_sebu_fkey, crmf_id);
CREATE INDEX IX_CRM_Follow_Up_crmf_fiou_fkey ON CRM_Follow_Up (crmf_fiou_fkey);
CREATE INDEX IX_CRM_Follow_Up_crmf_buyo_fkey ON CRM_Follow_Up (crmf_buyo_fkey);
CREATE INDEX IX_CRM_Follow_Up_crmf_pror_fkey ON CRM_Follow_Up (crmf_pror_fkey);
CREATE INDEX IX_CRM_Follow_Up_crmf_topa_fkey ON CRM_Follow_Up (crmf_topa_fkey);
CREATE INDEX IX_CRM_Follow_Up_crmf_tore_fkey ON CRM_Follow_Up (crmf_tore_fkey);

CREATE TABLE CRM_Follow_Up_Participantes (
    crmp_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    crmp_crmf_fkey UNIQUEIDENTIFIER NOT NULL,
    crmp_empl_fkey VARCHAR(16),
    crmp_email VARCHAR(255)
);
CREATE INDEX IX_CRM_Follow_Up_Participantes_crmp_crmf_fkey ON CRM_Follow_Up_Participantes (crmp_crmf_fkey);

CREATE TABLE CRM_Follow_Up_Alert (
    crma_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    crma_crmf_fkey UNIQUEIDENTIFIER NOT NULL
);
CREATE INDEX IX_CRM_Follow_Up_Alert_crma_crmf_fkey ON CRM_Follow_Up_Alert (crma_crmf_fkey);

CREATE TABLE CRM_follow_Up_Extensao (
    crmxt_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    crmxt_crmf_id INT NOT NULL
);
CREATE INDEX IX_CRM_follow_Up_Extensao_crmxt_crmf_id ON CRM_follow_Up_Extensao (crmxt_crmf_id);

-- Documents a follow-up may be about, and the party each one names.
CREATE TABLE IF NOT EXISTS Sell_Order_Budget (
    sebu_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    sebu_docu_numb VARCHAR(20),
    sebu_cust_fkey VARCHAR(16)
);

CREATE TABLE IF NOT EXISTS Buy_Order (
    buyo_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    buyo_docu_numb VARCHAR(20),
    buyo_dist_fkey VARCHAR(16)
);

ALTER TABLE OS ADD COLUMN oser_cust_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Fiscal_Document_Out ADD COLUMN fiou_cust_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToPay ADD COLUMN topa_dist_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Account_ToReceive ADD COLUMN tore_cust_fkey VARCHAR(16) COLLATE TSQL_TEXT;

-- The latest release of a sale order, found without reading the sale order's other events.
CREATE INDEX IX_Security_Events_seev_selo_fkey_seev_access_seev_access_date
    ON Security_Events (seev_selo_fkey, seev_access, seev_access_date);
