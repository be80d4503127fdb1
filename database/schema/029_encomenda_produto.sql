-- The made-to-order items as the editor writes and loads them: the product's cubage, type line,
-- and the two texts of its extension row (the product's name and additional information).

ALTER TABLE Product ADD COLUMN prod_cubagem_altura DECIMAL(18,4);
ALTER TABLE Product ADD COLUMN prod_cubagem_largura DECIMAL(18,4);
ALTER TABLE Product ADD COLUMN prod_cubagem_comprimento DECIMAL(18,4);
ALTER TABLE Product ADD COLUMN prod_lnprd_id INT;

ALTER TABLE Product_Extensao ADD COLUMN prext_varchar_01 VARCHAR(120) COLLATE TSQL_TEXT;
ALTER TABLE Product_Extensao ADD COLUMN prext_varchar_02 VARCHAR(MAX) COLLATE TSQL_TEXT;
