-- What the deletion of a programming and of a whole production order removes besides the
-- order's own rows, and the indexes its look-ups and deletions read.

-- Allocation and separation rows of a programming's component lines (the separation table is
-- one customer's; the deletion clears it on every database).
CREATE TABLE IF NOT EXISTS Production_Order_Moviment_History_Alloc (
    pral_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    pral_prhy_fkey UNIQUEIDENTIFIER NOT NULL,
    pral_qtde DECIMAL(18,4) DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_Production_Order_Moviment_History_Alloc_pral_prhy_fkey
    ON Production_Order_Moviment_History_Alloc (pral_prhy_fkey);

CREATE TABLE IF NOT EXISTS JNQ_Production_Order_Moviment_History_Separacao (
    pmhs_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    pmhs_prhy_fkey UNIQUEIDENTIFIER NOT NULL,
    pmhs_qtde DECIMAL(18,4) DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_JNQ_Production_Order_Moviment_History_Separacao_pmhs_prhy_fkey
    ON JNQ_Production_Order_Moviment_History_Separacao (pmhs_prhy_fkey);

-- The separation log of an order's component item.
CREATE TABLE IF NOT EXISTS Production_Order_Moviment_Separation_Log (
    prsl_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    prsl_poit_fkey UNIQUEIDENTIFIER NOT NULL,
    prsl_data DATETIME,
    prsl_qtde DECIMAL(18,4) DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_Production_Order_Moviment_Separation_Log_prsl_poit_fkey
    ON Production_Order_Moviment_Separation_Log (prsl_poit_fkey);

-- Requisitions of an order, with their accounts and releases.
CREATE TABLE IF NOT EXISTS Requisition (
    requ_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    requ_pror_fkey UNIQUEIDENTIFIER,
    requ_docu_numb VARCHAR(10),
    requ_regi_date DATETIME
);
CREATE INDEX IF NOT EXISTS IX_Requisition_requ_pror_fkey ON Requisition (requ_pror_fkey);

CREATE TABLE IF NOT EXISTS Requisition_Account (
    rqacc_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    rqacc_requ_fkey UNIQUEIDENTIFIER NOT NULL,
    rqacc_valor DECIMAL(18,4) DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_Requisition_Account_rqacc_requ_fkey ON Requisition_Account (rqacc_requ_fkey);

CREATE TABLE IF NOT EXISTS Requisition_Liberation (
    relh_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    relh_requ_fkey UNIQUEIDENTIFIER,
    relh_data DATETIME
);
CREATE INDEX IF NOT EXISTS IX_Requisition_Liberation_relh_requ_fkey ON Requisition_Liberation (relh_requ_fkey);

-- Planning rows, by the order that asked for them directly and the one at the top.
CREATE TABLE IF NOT EXISTS MRP_1 (
    mrp1_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    mrp1_prod_fkey VARCHAR(16),
    mrp1_qtde DECIMAL(18,4) DEFAULT 0,
    mrp1_requisitante_direto_pror_fkey UNIQUEIDENTIFIER,
    mrp1_requisitante_final_pror_fkey UNIQUEIDENTIFIER
);
CREATE INDEX IF NOT EXISTS IX_MRP_1_mrp1_requisitante_direto_pror_fkey ON MRP_1 (mrp1_requisitante_direto_pror_fkey);
CREATE INDEX IF NOT EXISTS IX_MRP_1_mrp1_requisitante_final_pror_fkey ON MRP_1 (mrp1_requisitante_final_pror_fkey);
