-- The reads of a programming's production, its reversal and its re-costing: the ledger rows of
-- a programming (its finished goods first among them) and of an order, and the items a
-- reversal deletes.
CREATE INDEX IF NOT EXISTS IX_Kardex_kard_prom_fkey ON Kardex (kard_prom_fkey, kard_prod_fkey);
CREATE INDEX IF NOT EXISTS IX_Kardex_kard_pror_fkey ON Kardex (kard_pror_fkey);
CREATE INDEX IF NOT EXISTS IX_Production_Order_Moviment_Itens_poit_prom_fkey ON Production_Order_Moviment_Itens (poit_prom_fkey);
