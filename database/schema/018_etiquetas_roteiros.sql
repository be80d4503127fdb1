-- The routing-sheet editor: the label work table, one row per label group of the batch being
-- printed (each print rewrites its own batch's rows only), and the indexes the route list reads
-- by (a product's route of one group; the distinct groups).

CREATE TABLE Report_Product_Etiquetas (
    ordem_etiquetas VARCHAR(10),
    prom_pkey UNIQUEIDENTIFIER
);
CREATE INDEX IX_Report_Product_Etiquetas_prom_pkey ON Report_Product_Etiquetas (prom_pkey);

CREATE INDEX IX_Process_Flow_prfl_child_prod_fkey_prfl_grupo ON Process_Flow (prfl_child_prod_fkey, prfl_grupo);
CREATE INDEX IX_Process_Flow_prfl_grupo ON Process_Flow (prfl_grupo);
