-- Batch programming: the movement types it offers for the transfers between an order's
-- raw-material and work-in-process warehouses, and the look-ups of its material list, lot list
-- and sequence text.

-- Short code, status (0: offered) and the flags that pick the transfer types.
ALTER TABLE Moviment_Type ADD COLUMN moty_code VARCHAR(10) COLLATE TSQL_TEXT;
ALTER TABLE Moviment_Type ADD COLUMN moty_stat INT DEFAULT 0;
ALTER TABLE Moviment_Type ADD COLUMN moty_gera_nota BIT DEFAULT 0;
ALTER TABLE Moviment_Type ADD COLUMN moty_transf_almx BIT DEFAULT 0;
ALTER TABLE Moviment_Type ADD COLUMN moty_transf_picking BIT DEFAULT 0;

-- The lots an order's batches brought in.
CREATE INDEX IX_Kardex_Lote_klot_prom_fkey_klot_tipo ON Kardex_Lote (klot_prom_fkey, klot_tipo);
-- The orders that serve one demand (a sale-order item and a parent order).
CREATE INDEX IX_Production_Order_Dependency_podp_seli_fkey_podp_dep_pror_fkey ON Production_Order_Dependency (podp_seli_fkey, podp_dep_pror_fkey);

-- The user's name as a batch shows who registered it.
ALTER TABLE KYX_User ADD COLUMN cuse_desc VARCHAR(100) COLLATE TSQL_TEXT;
