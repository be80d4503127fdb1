-- The defect catalogue an RQD names, which defects belong to which plant area, and the
-- activities a rework order leaves out of its copy of the origin routing sheet.

CREATE TABLE Nao_Conformidades (
    ncon_pkey VARCHAR(10) NOT NULL PRIMARY KEY,
    ncon_codigo VARCHAR(20),
    ncon_desc VARCHAR(255),
    ncon_forcar_desc_rqd BIT DEFAULT 0
);

CREATE TABLE JNQ_Areas_Fabris_Defeitos (
    arfdf_arfab_id INT NOT NULL,
    arfdf_ncon_fkey VARCHAR(10) NOT NULL
);
-- The RQD screen lists one area's defects; the defect list with every area reads by defect.
CREATE INDEX IX_JNQ_Areas_Fabris_Defeitos_arfdf_arfab_id ON JNQ_Areas_Fabris_Defeitos (arfdf_arfab_id);
CREATE INDEX IX_JNQ_Areas_Fabris_Defeitos_arfdf_ncon_fkey ON JNQ_Areas_Fabris_Defeitos (arfdf_ncon_fkey);

ALTER TABLE Operations_and_Activities ADD COLUMN oper_ignorar_copia BIT DEFAULT 0;
