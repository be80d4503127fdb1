-- Production orders: the whole order record, its component items, what each order was made
-- for, the programming columns the order engine reads and writes, the components' lead times
-- and the work table of the capacity analysis.

-- The order grows its number, tree position, dates, quantity, movement types, finished-goods
-- warehouse and descriptive fields; its existing rows and their users stay as they are.
ALTER TABLE Production_Order ADD COLUMN pror_docu_numb_auto BIT DEFAULT 0;
ALTER TABLE Production_Order ADD COLUMN pror_classificacao VARCHAR(255) COLLATE TSQL_TEXT;
ALTER TABLE Production_Order ADD COLUMN pror_classificacao_ordem SMALLINT DEFAULT 0;
ALTER TABLE Production_Order ADD COLUMN pror_regi_date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Production_Order ADD COLUMN pror_prev_date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Production_Order ADD COLUMN pror_prev_date_original DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Production_Order ADD COLUMN pror_cuse_fkey VARCHAR(10) COLLATE TSQL_TEXT;
ALTER TABLE Production_Order ADD COLUMN pror_qty DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Production_Order ADD COLUMN pror_entrada_moty_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Production_Order ADD COLUMN pror_saida_moty_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Production_Order ADD COLUMN pror_desc_tecn VARCHAR(MAX) COLLATE TSQL_TEXT;
ALTER TABLE Production_Order ADD COLUMN pror_pa_almx_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Production_Order ADD COLUMN pror_custo_sugerido CHAR(1) COLLATE TSQL_TEXT;
ALTER TABLE Production_Order ADD COLUMN pror_memo VARCHAR(MAX) COLLATE TSQL_TEXT;
ALTER TABLE Production_Order ADD COLUMN pror_poty_fkey VARCHAR(16) COLLATE TSQL_TEXT;
ALTER TABLE Production_Order ADD COLUMN pror_post_fkey VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Production_Order ADD COLUMN pror_inspecao BIT DEFAULT 0;
ALTER TABLE Production_Order ADD COLUMN pror_inspecao_memo VARCHAR(MAX) COLLATE TSQL_TEXT;
ALTER TABLE Production_Order ADD COLUMN pror_inspecao_tipo VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Production_Order ADD COLUMN pror_lead_time_previsto SMALLINT DEFAULT 0;
ALTER TABLE Production_Order ADD COLUMN pror_atende_norma VARCHAR(100) COLLATE TSQL_TEXT;
ALTER TABLE Production_Order ADD COLUMN pror_desenho VARCHAR(100) COLLATE TSQL_TEXT;
ALTER TABLE Production_Order ADD COLUMN pror_rqt BIT DEFAULT 0;
ALTER TABLE Production_Order ADD COLUMN pror_desenho_aprv_cli BIT DEFAULT 0;
ALTER TABLE Production_Order ADD COLUMN pror_ignorar_quarentena BIT DEFAULT 0;
ALTER TABLE Production_Order ADD COLUMN pror_proj_id VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Production_Order ADD COLUMN pror_referencia_memo VARCHAR(MAX) COLLATE TSQL_TEXT;
-- Every packing list of the order is done: its reservations are no longer fitted.
ALTER TABLE Production_Order ADD COLUMN pror_romaneio_concluido BIT NOT NULL DEFAULT 0;
CREATE INDEX IX_Production_Order_pror_prod_fkey ON Production_Order (pror_prod_fkey);
CREATE INDEX IX_Production_Order_pror_docu_numb ON Production_Order (pror_docu_numb);

-- What an order was made for: a parent order or a sale-order item.
CREATE TABLE Production_Order_Dependency (
    podp_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    podp_pror_fkey UNIQUEIDENTIFIER NOT NULL,
    podp_dep_pror_fkey UNIQUEIDENTIFIER,
    podp_seli_fkey UNIQUEIDENTIFIER,
    podp_selo_fkey UNIQUEIDENTIFIER,
    podp_qty DECIMAL(18,4) DEFAULT 0
);
CREATE INDEX IX_Production_Order_Dependency_podp_pror_fkey ON Production_Order_Dependency (podp_pror_fkey);
CREATE INDEX IX_Production_Order_Dependency_podp_dep_pror_fkey ON Production_Order_Dependency (podp_dep_pror_fkey);

-- The component items of an order (and of a programming, when poit_prom_fkey is set).
CREATE TABLE Production_Order_Moviment_Itens (
    poit_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    poit_pror_fkey UNIQUEIDENTIFIER NOT NULL,
    poit_prom_fkey UNIQUEIDENTIFIER,
    poit_prod_fkey VARCHAR(16) NOT NULL,
    poit_qty_estrutura DECIMAL(18,8) DEFAULT 0,
    poit_qty_requisitado DECIMAL(18,4) DEFAULT 0,
    poit_custo_unitario DECIMAL(18,4) DEFAULT 0,
    poit_custo_unitario_previsto DECIMAL(18,4) DEFAULT 0,
    poit_almx_fkey VARCHAR(16),
    poit_tipo_produto VARCHAR(100),
    poit_curva_abc CHAR(1)
);
CREATE INDEX IX_Production_Order_Moviment_Itens_poit_pror_fkey ON Production_Order_Moviment_Itens (poit_pror_fkey, poit_prod_fkey);
CREATE INDEX IX_Production_Order_Moviment_Itens_poit_prod_fkey ON Production_Order_Moviment_Itens (poit_prod_fkey, poit_pror_fkey);

-- The capacity analysis of one order: one row per component, kept apart per order.
CREATE TABLE Report_OP_Componentes (
    ropc_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,
    ropc_pror_fkey UNIQUEIDENTIFIER,
    ropc_prod_fkey VARCHAR(16),
    ropc_saldo_requerido_op DECIMAL(18,4) DEFAULT 0,
    ropc_saldo_disponivel DECIMAL(18,4) DEFAULT 0,
    ropc_saldo_empenhado DECIMAL(18,4) DEFAULT 0,
    ropc_saldo_fisico DECIMAL(18,4) DEFAULT 0,
    ropc_saldo_fisico_menos_programado DECIMAL(18,4) DEFAULT 0
);
CREATE INDEX IX_Report_OP_Componentes_ropc_pror_fkey ON Report_OP_Componentes (ropc_pror_fkey);

-- Programmings: dates, produced, lost and deviating quantities, user, memo, kind, costing,
-- the finished-goods kardex row, the conclusion, the planned lot and the packing list.
ALTER TABLE Production_Order_Moviment ADD COLUMN prom_regi_date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Production_Order_Moviment ADD COLUMN prom_prev_date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Production_Order_Moviment ADD COLUMN prom_start_date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Production_Order_Moviment ADD COLUMN prom_qty_produzido DECIMAL(18,4) NOT NULL DEFAULT 0;
ALTER TABLE Production_Order_Moviment ADD COLUMN prom_qty_perdido DECIMAL(18,4) NOT NULL DEFAULT 0;
ALTER TABLE Production_Order_Moviment ADD COLUMN prom_qty_desvio DECIMAL(18,4) NOT NULL DEFAULT 0;
ALTER TABLE Production_Order_Moviment ADD COLUMN prom_cuse_fkey VARCHAR(10) COLLATE TSQL_TEXT;
ALTER TABLE Production_Order_Moviment ADD COLUMN prom_memo VARCHAR(MAX) COLLATE TSQL_TEXT;
ALTER TABLE Production_Order_Moviment ADD COLUMN prom_tipo INT DEFAULT 0;
ALTER TABLE Production_Order_Moviment ADD COLUMN prom_baseado_custo_medio BIT DEFAULT 0;
ALTER TABLE Production_Order_Moviment ADD COLUMN prom_custo_unitario_manual DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Production_Order_Moviment ADD COLUMN prom_kard_fkey INT;
ALTER TABLE Production_Order_Moviment ADD COLUMN prom_end__date DATETIME COLLATE TSQL_DATETIME;
ALTER TABLE Production_Order_Moviment ADD COLUMN prom_lote_previsto VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Production_Order_Moviment ADD COLUMN prom_romaneio_fiou_fkey UNIQUEIDENTIFIER COLLATE TSQL_GUID;
ALTER TABLE Production_Order_Moviment ADD COLUMN prom_romaneio_cancelado BIT NOT NULL DEFAULT 0;

-- The component rows of a programming: used and deviating quantities, transfer key, valuation,
-- the order's item and its unit cost.
ALTER TABLE Production_Order_Moviment_History ADD COLUMN prhy_saldo_utilizado DECIMAL(18,4) NOT NULL DEFAULT 0;
ALTER TABLE Production_Order_Moviment_History ADD COLUMN prhy_saldo_desvio DECIMAL(18,4) NOT NULL DEFAULT 0;
ALTER TABLE Production_Order_Moviment_History ADD COLUMN prhy_chave_trans_almx VARCHAR(50) COLLATE TSQL_TEXT;
ALTER TABLE Production_Order_Moviment_History ADD COLUMN prhy_tipo_valorizacao CHAR(1) COLLATE TSQL_TEXT;
ALTER TABLE Production_Order_Moviment_History ADD COLUMN prhy_poit_fkey UNIQUEIDENTIFIER COLLATE TSQL_GUID;
ALTER TABLE Production_Order_Moviment_History ADD COLUMN prhy_custo DECIMAL(18,4) DEFAULT 0;
CREATE INDEX IX_Production_Order_Moviment_History_prhy_poit_fkey ON Production_Order_Moviment_History (prhy_poit_fkey);

-- The received-document item a non-conformance came from.
ALTER TABLE RQD ADD COLUMN rrqd_origem_fiit_fkey UNIQUEIDENTIFIER COLLATE TSQL_GUID;

-- Routing-sheet rows of a whole order.
CREATE INDEX IX_Process_Flow_Report_flcr_pror_fkey ON Process_Flow_Report (flcr_pror_fkey);

-- Lead times of a product in days: its own, and its partial one as a component ('+' summed,
-- '>' only the longest counts).
ALTER TABLE Product ADD COLUMN prod_lead_time DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_lead_time_parcial DECIMAL(18,4) DEFAULT 0;
ALTER TABLE Product ADD COLUMN prod_lead_time_parcial_tipo CHAR(1) COLLATE TSQL_TEXT;
