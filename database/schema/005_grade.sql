-- The user's right to export the result of a grid to a file (CSV).
ALTER TABLE KYX_User ADD COLUMN cuse_exportacao_grid BIT DEFAULT 0;
