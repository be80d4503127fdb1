-- Cash desks: each opening of a workstation's till, the people who may operate one, and the
-- summary of a desk's period. The desk's money is an ordinary bank account.

-- One row per opening; the end time stays NULL while the desk is open.
CREATE TABLE IF NOT EXISTS Cash_Desk (
    cade_pkey VARCHAR(50) NOT NULL PRIMARY KEY,
    cade_comp_name VARCHAR(50),
    cade_star_time DATETIME,
    cade_end__time DATETIME,
    cade_bacc_fkey VARCHAR(30)
);
-- The open desk of a workstation: its name and the NULL end time.
CREATE INDEX IF NOT EXISTS IX_Cash_Desk_cade_comp_name_cade_end__time ON Cash_Desk (cade_comp_name, cade_end__time);

-- The employees allowed to operate a desk.
CREATE TABLE IF NOT EXISTS Cashier (
    cash_pkey VARCHAR(16) NOT NULL PRIMARY KEY
);

-- A desk's summary, one row per bank movement of its period; the key is the table's own
-- (an identity on the server), never written by the program.
CREATE TABLE IF NOT EXISTS Cashdesk_Resume (
    csdrs_pkey INTEGER PRIMARY KEY,
    csdrs_cade_fkey VARCHAR(50) NOT NULL,
    csdrs_data DATETIME,
    csdrs_site VARCHAR(10),
    csdrs_suprimento BIT NOT NULL DEFAULT 0,
    csdrs_sangria BIT NOT NULL DEFAULT 0,
    csdrs_acpa_fkey VARCHAR(50),
    csdrs_crca_fkey VARCHAR(50),
    csdrs_valor DECIMAL(18,4) NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_Cashdesk_Resume_csdrs_cade_fkey ON Cashdesk_Resume (csdrs_cade_fkey);

-- The payment type that stands for cash.
ALTER TABLE Account_Payment_Type ADD COLUMN acpa_dinheiro BIT NOT NULL DEFAULT 0;

-- Already made with the finance tables; kept here by their names so that a database that
-- lacks them gets them: a workstation's cash account and the receipts of a bank movement.
CREATE INDEX IF NOT EXISTS IX_Cashdesk_Account_Specific_csac_comp_name ON Cashdesk_Account_Specific (csac_comp_name);
CREATE INDEX IF NOT EXISTS IX_Account_ToReceive_Moviment_remo_bamo_fkey ON Account_ToReceive_Moviment (remo_bamo_fkey);
