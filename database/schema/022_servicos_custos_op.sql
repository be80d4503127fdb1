-- Services done on a production order and its general costs, each list numbered 1..n per
-- order; the tag by which the wider suite marks a group of orders for their list.

CREATE TABLE IF NOT EXISTS production_order_service (
    prse_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    prse_pror_fkey UNIQUEIDENTIFIER NOT NULL,
    prse_sequ INT NOT NULL,
    prse_tecn_fkey VARCHAR(16),
    prse_regi_date DATETIME,
    prse_date DATETIME,
    prse_hour_qty DECIMAL(18,4) DEFAULT 0,
    prse_hour_valu DECIMAL(18,4) DEFAULT 0
);
-- The next number, the count, a number's row and the renumbering all read one order's rows.
CREATE INDEX IF NOT EXISTS IX_production_order_service_prse_pror_fkey_prse_sequ
    ON production_order_service (prse_pror_fkey, prse_sequ);

CREATE TABLE IF NOT EXISTS production_general_cust (
    prgc_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    prgc_pror_fkey UNIQUEIDENTIFIER NOT NULL,
    prgc_sequ INT NOT NULL,
    prgc_desc VARCHAR(255),
    prgc_regi_date DATETIME,
    prgc_date DATETIME,
    prgc_hour_qty DECIMAL(18,4) DEFAULT 0,
    prgc_hour_valu DECIMAL(18,4) DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_production_general_cust_prgc_pror_fkey_prgc_sequ
    ON production_general_cust (prgc_pror_fkey, prgc_sequ);

ALTER TABLE Production_Order ADD COLUMN pror_selected_tag VARCHAR(50) COLLATE TSQL_TEXT;
CREATE INDEX IF NOT EXISTS IX_Production_Order_pror_selected_tag ON Production_Order (pror_selected_tag);
