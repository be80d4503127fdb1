-- Finance: titles to pay and to receive with their movements, movement types, portfolios,
-- bank accounts with their movements and running balances, and the cheques they carry.
-- Amounts and factors are exact decimals; flags are BIT.

-- Portfolios (carteiras) of titles; an isolated one is never handled together with others.
CREATE TABLE Account_Position (
    acpo_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    acpo_desc VARCHAR(100),
    acpo_agrupamento_isolado BIT NOT NULL DEFAULT 0
);

-- Titles to pay: the five amounts that movements change, and the portfolio.
CREATE TABLE Account_ToPay (
    topa_pkey VARCHAR(20) NOT NULL PRIMARY KEY,
    topa_valu DECIMAL(18,4) NOT NULL DEFAULT 0,
    topa_valu_liqu DECIMAL(18,4) NOT NULL DEFAULT 0,
    topa_othe_tax__valu DECIMAL(18,4) NOT NULL DEFAULT 0,
    topa_disc_valu DECIMAL(18,4) NOT NULL DEFAULT 0,
    topa_paid_valu DECIMAL(18,4) NOT NULL DEFAULT 0,
    topa_acpo_fkey VARCHAR(50)
);
CREATE INDEX IX_Account_ToPay_topa_acpo_fkey ON Account_ToPay (topa_acpo_fkey);

-- Titles to receive, as those to pay.
CREATE TABLE Account_ToReceive (
    tore_pkey VARCHAR(20) NOT NULL PRIMARY KEY,
    tore_valu DECIMAL(18,4) NOT NULL DEFAULT 0,
    tore_valu_liqu DECIMAL(18,4) NOT NULL DEFAULT 0,
    tore_othe_tax__valu DECIMAL(18,4) NOT NULL DEFAULT 0,
    tore_disc_valu DECIMAL(18,4) NOT NULL DEFAULT 0,
    tore_paid_valu DECIMAL(18,4) NOT NULL DEFAULT 0,
    tore_acpo_fkey VARCHAR(50)
);
CREATE INDEX IX_Account_ToReceive_tore_acpo_fkey ON Account_ToReceive (tore_acpo_fkey);

-- Movement types: the factors by which a movement changes its title's amounts, and flags.
CREATE TABLE Moviment_Finance_Type (
    mofi_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    mofi_desc VARCHAR(100),
    mofi_valo_nomina DECIMAL(18,4) NOT NULL DEFAULT 0,
    mofi_valo_liquid DECIMAL(18,4) NOT NULL DEFAULT 0,
    mofi_valo_acresc DECIMAL(18,4) NOT NULL DEFAULT 0,
    mofi_valo_descon DECIMAL(18,4) NOT NULL DEFAULT 0,
    mofi_quit BIT NOT NULL DEFAULT 0,
    mofi_estorno BIT NOT NULL DEFAULT 0,
    mofi_emissao BIT NOT NULL DEFAULT 0,
    mofi_credito BIT NOT NULL DEFAULT 0,
    mofi_renegociacao BIT NOT NULL DEFAULT 0,
    mofi_juros BIT NOT NULL DEFAULT 0,
    mofi_multa BIT NOT NULL DEFAULT 0,
    mofi_desconto BIT NOT NULL DEFAULT 0
);

-- Movements of titles to pay; the key is the title key and the three-digit sequence.
CREATE TABLE Account_ToPay_Moviment (
    pamo_pkey VARCHAR(30) NOT NULL PRIMARY KEY,
    pamo_topa_fkey VARCHAR(20) NOT NULL,
    pamo_brti_id INT,
    pamo_sequ VARCHAR(4) NOT NULL,
    pamo_mofi_fkey VARCHAR(50),
    pamo_mofi_desc VARCHAR(100),
    pamo_regi_date DATETIME,
    pamo_valu DECIMAL(18,4) NOT NULL DEFAULT 0,
    pamo_memo VARCHAR(MAX),
    pamo_movi_date DATETIME,
    pamo_num_cheque VARCHAR(MAX),
    pamo_bamo_fkey VARCHAR(50),
    pamo_lote INT,
    pamo_acpa_fkey VARCHAR(50),
    pamo_acer_fkey VARCHAR(50),
    pamo_mov_estornado_pamo_fkey VARCHAR(30)
);
CREATE INDEX IX_Account_ToPay_Moviment_pamo_topa_fkey_pamo_sequ ON Account_ToPay_Moviment (pamo_topa_fkey, pamo_sequ);
CREATE INDEX IX_Account_ToPay_Moviment_pamo_bamo_fkey ON Account_ToPay_Moviment (pamo_bamo_fkey);
CREATE INDEX IX_Account_ToPay_Moviment_pamo_lote ON Account_ToPay_Moviment (pamo_lote);

-- Movements of titles to receive; a commission simulation is recorded without changing its title.
CREATE TABLE Account_ToReceive_Moviment (
    remo_pkey VARCHAR(30) NOT NULL PRIMARY KEY,
    remo_tore_fkey VARCHAR(20) NOT NULL,
    remo_simulacao_comissao BIT NOT NULL DEFAULT 0,
    remo_sequ VARCHAR(4) NOT NULL,
    remo_mofi_fkey VARCHAR(50),
    remo_mofi_desc VARCHAR(100),
    remo_regi_date DATETIME,
    remo_valu DECIMAL(18,4) NOT NULL DEFAULT 0,
    remo_memo VARCHAR(MAX),
    remo_movi_date DATETIME,
    remo_num_cheque VARCHAR(MAX),
    remo_bamo_fkey VARCHAR(50),
    remo_lote INT,
    remo_acpa_fkey VARCHAR(50),
    remo_acer_fkey VARCHAR(50),
    remo_mov_estornado_remo_fkey VARCHAR(30)
);
CREATE INDEX IX_Account_ToReceive_Moviment_remo_tore_fkey_remo_sequ ON Account_ToReceive_Moviment (remo_tore_fkey, remo_sequ);
CREATE INDEX IX_Account_ToReceive_Moviment_remo_bamo_fkey ON Account_ToReceive_Moviment (remo_bamo_fkey);
CREATE INDEX IX_Account_ToReceive_Moviment_remo_lote ON Account_ToReceive_Moviment (remo_lote);

-- Bank accounts: the company's, the cash desks' and the parties' credit accounts.
CREATE TABLE Bank_Account (
    bacc_pkey VARCHAR(30) NOT NULL PRIMARY KEY,
    bacc_desc VARCHAR(100)
);

-- Bank movements. The account's order is bamo_data_refe, then bamo_sequ_refe; each row
-- carries the balances after it: of all movements, of the reconciled and of the others.
CREATE TABLE Bank_Account_Moviment (
    bamo_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    bamo_bacc_fkey VARCHAR(30) NOT NULL,
    bamo_data_seri VARCHAR(8) NOT NULL,
    bamo_sequ VARCHAR(4) NOT NULL,
    bamo_docu_numb VARCHAR(20),
    bamo_data_regi DATETIME,
    bamo_data_pred DATETIME,
    bamo_data_bank DATETIME,
    bamo_conc BIT NOT NULL DEFAULT 0,
    bamo_data_refe DATETIME NOT NULL,
    bamo_sequ_refe INT NOT NULL DEFAULT 1,
    bamo_valu DECIMAL(18,4) NOT NULL DEFAULT 0,
    bamo_sald DECIMAL(18,4),
    bamo_sald_conc DECIMAL(18,4),
    bamo_sald_notc DECIMAL(18,4),
    bamo_hist VARCHAR(MAX),
    bamo_chave_transf VARCHAR(50),
    bamo_mov_estornado_bamo_fkey VARCHAR(50),
    bamo_hifn_fkey VARCHAR(50),
    bamo_acpa_fkey VARCHAR(50)
);
CREATE INDEX IX_Bank_Account_Moviment_ledger ON Bank_Account_Moviment (bamo_bacc_fkey, bamo_data_refe, bamo_sequ_refe);
CREATE INDEX IX_Bank_Account_Moviment_day_key ON Bank_Account_Moviment (bamo_bacc_fkey, bamo_data_seri, bamo_sequ);
CREATE INDEX IX_Bank_Account_Moviment_day_order ON Bank_Account_Moviment (bamo_data_refe, bamo_sequ_refe);

-- Cheques; chec_stat follows the bank movement that carries the cheque.
CREATE TABLE Checks (
    chec_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    chec_stat VARCHAR(2)
);

-- The cheques a bank movement carries.
CREATE TABLE Bank_Account_Moviment_Checks (
    bach_bamo_fkey VARCHAR(50) NOT NULL,
    bach_chec_fkey VARCHAR(50) NOT NULL,
    bach_chec_estorno BIT NOT NULL DEFAULT 0
);
CREATE INDEX IX_Bank_Account_Moviment_Checks_bach_bamo_fkey ON Bank_Account_Moviment_Checks (bach_bamo_fkey);
CREATE INDEX IX_Bank_Account_Moviment_Checks_bach_chec_fkey ON Bank_Account_Moviment_Checks (bach_chec_fkey);
