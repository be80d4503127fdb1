-- Routing sheets and non-conformance records: the sheet row's route link, rework-sequence links,
-- label group and customer attribute; the route's activity code and group; the RQD row as it is
-- recorded, with its number; and the disposition rows of an RQD.

-- A route link may be empty on activities that come from no route, which a GUID column refuses.
ALTER TABLE Process_Flow_Report ADD COLUMN flcr_prfl_fkey VARCHAR(38) COLLATE TSQL_TEXT;
ALTER TABLE Process_Flow_Report ADD COLUMN flcr_divergente_flcr_fkey UNIQUEIDENTIFIER COLLATE TSQL_GUID;
ALTER TABLE Process_Flow_Report ADD COLUMN flcr_convergente_flcr_fkey UNIQUEIDENTIFIER COLLATE TSQL_GUID;
ALTER TABLE Process_Flow_Report ADD COLUMN flcr_grupo_etiqueta INT;
ALTER TABLE Process_Flow_Report ADD COLUMN flcr_custom_1 VARCHAR(255) COLLATE TSQL_TEXT;

ALTER TABLE Process_Flow ADD COLUMN prfl_oper_code VARCHAR(10) COLLATE TSQL_TEXT;
ALTER TABLE Process_Flow ADD COLUMN prfl_grupo VARCHAR(50) COLLATE TSQL_TEXT;

ALTER TABLE RQD ADD COLUMN rrqd_regi_date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE RQD ADD COLUMN rrqd_problema_detectado VARCHAR(MAX) COLLATE TSQL_TEXT;
ALTER TABLE RQD ADD COLUMN rrqd_ncon_fkey VARCHAR(10) COLLATE TSQL_TEXT;
ALTER TABLE RQD ADD COLUMN rrqd_docu_numb VARCHAR(20) COLLATE TSQL_TEXT;
ALTER TABLE RQD ADD COLUMN rrqd_arfab_id INT;
-- Two terminals must never record the same RQD number; the numbering reads one day's numbers.
CREATE UNIQUE INDEX IX_RQD_rrqd_docu_numb ON RQD (rrqd_docu_numb);
CREATE INDEX IX_RQD_rrqd_regi_date ON RQD (rrqd_regi_date);

-- One row per disposition of an RQD; which columns are filled tells the kind.
CREATE TABLE RQD_Disposicao (
    rqdd_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    rqdd_rrqd_fkey UNIQUEIDENTIFIER,
    rqdd_pror_fkey UNIQUEIDENTIFIER,
    rqdd_sequencia_retrabalho INT,
    rqdd_fiot_fkey VARCHAR(38),
    rqdd_almx_saida_fkey VARCHAR(16),
    rqdd_moty_saida_fkey VARCHAR(16)
);
CREATE INDEX IX_RQD_Disposicao_rqdd_rrqd_fkey ON RQD_Disposicao (rqdd_rrqd_fkey);
CREATE INDEX IX_RQD_Disposicao_rqdd_pror_fkey ON RQD_Disposicao (rqdd_pror_fkey);
