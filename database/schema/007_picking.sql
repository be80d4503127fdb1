-- Automatic picking: the quantity an allocation line of a programming needs, against which the
-- pickings recorded on it are counted.
ALTER TABLE Production_Order_Moviment_History ADD COLUMN prhy_saldo_alocado DECIMAL(18,4) NOT NULL DEFAULT 0;
