-- The made-to-order items' product guide: per supplier, the combinations of type, name, line
-- and designer it is bought in; and the product lines those rows name.
CREATE TABLE IF NOT EXISTS Linha_Produto (
    lnprd_id INT NOT NULL PRIMARY KEY,
    lnprd_nome VARCHAR(100)
);
CREATE INDEX IF NOT EXISTS IX_Linha_Produto_lnprd_nome ON Linha_Produto (lnprd_nome);

CREATE TABLE IF NOT EXISTS BELQON_Produtos_Guia (
    belqon_progu_id INTEGER PRIMARY KEY,
    belqon_progu_dist_fkey VARCHAR(20),
    belqon_progu_tipr_fkey VARCHAR(16),
    belqon_progu_nome VARCHAR(120),
    belqon_progu_prolp_id INT,
    belqon_progu_designer VARCHAR(100)
);
-- Every read names the supplier first, then the type, then the name.
CREATE INDEX IF NOT EXISTS IX_BELQON_Produtos_Guia_dist_tipr_nome ON BELQON_Produtos_Guia (belqon_progu_dist_fkey, belqon_progu_tipr_fkey, belqon_progu_nome);

CREATE INDEX IF NOT EXISTS IX_Product_Type_tipr_desc ON Product_Type (tipr_desc);
