-- Demo plant: a small metalworking shop with three production orders, four operators and one
-- supervisor. database/demo/DEMO.md lists what to scan to walk through the terminal.

-- Settings the terminal reads.
INSERT INTO KYX_Setting (sett_pkey, sett_site, sett_valu, sett_type) VALUES ('ERP_COLETOR_OBRIG_OPONT_COMPLETO', NULL, '1', 'B');
INSERT INTO KYX_Setting (sett_pkey, sett_site, sett_valu, sett_type) VALUES ('ERP_COLETOR_BLOCK_AP_NP_OPERADOR', NULL, '0', 'B');
INSERT INTO KYX_Setting (sett_pkey, sett_site, sett_valu, sett_type) VALUES ('QX_TEMP_RQD_COLETOR', NULL, '0', 'B');
INSERT INTO KYX_Setting (sett_pkey, sett_site, sett_valu, sett_type) VALUES ('SELO_LIBERATION_VALIDADE_DAYS', NULL, '1', 'N');

-- People: four production technicians (badge = check code + registration) and the supervisor,
-- who is an employee and a user of the suite but no technician.
INSERT INTO Employee (empl_pkey, empl_desc) VALUES ('010011001', 'JOÃO PEREIRA DA SILVA');
INSERT INTO Employee (empl_pkey, empl_desc) VALUES ('010011002', 'MARIA APARECIDA SOUZA');
INSERT INTO Employee (empl_pkey, empl_desc) VALUES ('010011003', 'CARLOS EDUARDO LIMA');
INSERT INTO Employee (empl_pkey, empl_desc) VALUES ('010011004', 'ANA PAULA FERREIRA');
INSERT INTO Employee (empl_pkey, empl_desc) VALUES ('010019001', 'ROBERTO ALVES MENDES');

INSERT INTO Techinical_Production (tcpr_pkey, tcpr_chave, tcpr_alia) VALUES ('010011001', 'A7K', 'JOAO');
INSERT INTO Techinical_Production (tcpr_pkey, tcpr_chave, tcpr_alia) VALUES ('010011002', 'B3M', 'MARIA');
INSERT INTO Techinical_Production (tcpr_pkey, tcpr_chave, tcpr_alia) VALUES ('010011003', 'C9P', 'CARLOS');
INSERT INTO Techinical_Production (tcpr_pkey, tcpr_chave, tcpr_alia) VALUES ('010011004', 'D2R', 'ANA');

-- The supervisor's password is in DEMO.md; cuse_pass holds only its salted one-way digest.
INSERT INTO KYX_User (cuse_pkey, cuse_alia, cuse_pass, cuse_pass_pin, cuse_empl_fkey) VALUES ('0000000001', 'SUPERVISOR', 'pbkdf2_sha256$600000$sbJFdsGjADodnN6opFE9og==$TbLNi1QLKmLFa8J2V6Xvt5adVDk+xg6muygNyQioOc0=', NULL, '010019001');
-- João is also a user of the suite (no password: he never signs in), so that he can be
-- authorised on the inspection below.
INSERT INTO KYX_User (cuse_pkey, cuse_alia, cuse_pass, cuse_pass_pin, cuse_empl_fkey) VALUES ('0000000002', 'JOAO', NULL, NULL, '010011001');

-- The supervisor may dispose of non-conformances to rework and to scrap.
INSERT INTO KYX_Function_Security (fuse_pkey, fuse_function_name, fuse_form_name, fuse_menu) VALUES ('{1C000000-0000-4000-8000-000000000001}', 'PODE DISPOR RETRABALHO', NULL, NULL);
INSERT INTO KYX_Function_Security (fuse_pkey, fuse_function_name, fuse_form_name, fuse_menu) VALUES ('{1C000000-0000-4000-8000-000000000002}', 'PODE DISPOR SUCATA', NULL, NULL);
INSERT INTO KYX_Function_Security_User (fscu_fuse_fkey, fscu_cuse_fkey) VALUES ('{1C000000-0000-4000-8000-000000000001}', '0000000001');
INSERT INTO KYX_Function_Security_User (fscu_fuse_fkey, fscu_cuse_fkey) VALUES ('{1C000000-0000-4000-8000-000000000002}', '0000000001');

-- Products: three finished products and the cut-and-bent base of the first one.
INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc) VALUES ('PA00000000001001', 'SUP-200', 'SUPORTE SOLDADO 200MM');
INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc) VALUES ('SA00000000001002', 'BAS-200', 'BASE DO SUPORTE 200MM');
INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc) VALUES ('PA00000000002001', 'EIX-040', 'EIXO USINADO 40MM');
INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc) VALUES ('PA00000000003001', 'FLG-150', 'FLANGE USINADO 150MM');

-- Equipment in three work centres; the CNC lathe takes one appointment at a time.
INSERT INTO Our_Equipments (ouqu_pkey, ouqu_desc, ouqu_memo, ouqu_centr_id, ouqu_tripulacao) VALUES ('010000', 'BANCADA MANUAL', 'Caldeiraria - bancada de ajustes', 10, NULL);
INSERT INTO Our_Equipments (ouqu_pkey, ouqu_desc, ouqu_memo, ouqu_centr_id, ouqu_tripulacao) VALUES ('010001', 'GUILHOTINA', 'Caldeiraria - GLT-01', 10, 0);
INSERT INTO Our_Equipments (ouqu_pkey, ouqu_desc, ouqu_memo, ouqu_centr_id, ouqu_tripulacao) VALUES ('020001', 'SOLDA MIG', 'Soldagem - MIG-02', 20, 2);
INSERT INTO Our_Equipments (ouqu_pkey, ouqu_desc, ouqu_memo, ouqu_centr_id, ouqu_tripulacao) VALUES ('030001', 'TORNO CNC', 'Usinagem - TCN-01', 30, 1);

-- Route operations. Inspection blocks the operations after it and only João is authorised for
-- it; packing is a free operation; painting must wait 30 minutes after the activity before it.
INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_memo, oper_inativo, oper_bloqueio, oper_op_retrabalho, oper_operacao_livre, oper_tempo_minimo_anterior, oper_consulta_externa_url, oper_coletor, oper_operacao_nao_produtiva, oper_abrir_os_interna, oper_auto_picking) VALUES ('{0A000000-0000-4000-8000-000000000001}', 1, 'CORTE', 'Corte de chapa na guilhotina', 0, 0, 0, 0, 0, NULL, 0, 0, 0, 0);
INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_memo, oper_inativo, oper_bloqueio, oper_op_retrabalho, oper_operacao_livre, oper_tempo_minimo_anterior, oper_consulta_externa_url, oper_coletor, oper_operacao_nao_produtiva, oper_abrir_os_interna, oper_auto_picking) VALUES ('{0A000000-0000-4000-8000-000000000002}', 2, 'DOBRA', 'Dobra manual conforme desenho', 0, 0, 0, 0, 0, NULL, 0, 0, 0, 0);
INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_memo, oper_inativo, oper_bloqueio, oper_op_retrabalho, oper_operacao_livre, oper_tempo_minimo_anterior, oper_consulta_externa_url, oper_coletor, oper_operacao_nao_produtiva, oper_abrir_os_interna, oper_auto_picking) VALUES ('{0A000000-0000-4000-8000-000000000003}', 3, 'SOLDA', 'Soldagem MIG do conjunto', 0, 0, 0, 0, 0, 'http://engenharia.exemplo.local/eps/solda?PIN=@PIN_USUARIO', 0, 0, 0, 0);
INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_memo, oper_inativo, oper_bloqueio, oper_op_retrabalho, oper_operacao_livre, oper_tempo_minimo_anterior, oper_consulta_externa_url, oper_coletor, oper_operacao_nao_produtiva, oper_abrir_os_interna, oper_auto_picking) VALUES ('{0A000000-0000-4000-8000-000000000004}', 4, 'PINTURA', 'Pintura a pó; a peça deve esfriar 30 minutos após a solda', 0, 0, 0, 0, 30, NULL, 0, 0, 0, 0);
INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_memo, oper_inativo, oper_bloqueio, oper_op_retrabalho, oper_operacao_livre, oper_tempo_minimo_anterior, oper_consulta_externa_url, oper_coletor, oper_operacao_nao_produtiva, oper_abrir_os_interna, oper_auto_picking) VALUES ('{0A000000-0000-4000-8000-000000000005}', 5, 'TORNEAMENTO', 'Torneamento CNC', 0, 0, 0, 0, 0, NULL, 0, 0, 0, 0);
INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_memo, oper_inativo, oper_bloqueio, oper_op_retrabalho, oper_operacao_livre, oper_tempo_minimo_anterior, oper_consulta_externa_url, oper_coletor, oper_operacao_nao_produtiva, oper_abrir_os_interna, oper_auto_picking) VALUES ('{0A000000-0000-4000-8000-000000000006}', 6, 'INSPEÇÃO DIMENSIONAL', 'Inspeção dimensional liberada só para inspetores autorizados', 0, 1, 0, 0, 0, NULL, 0, 0, 0, 0);
INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_memo, oper_inativo, oper_bloqueio, oper_op_retrabalho, oper_operacao_livre, oper_tempo_minimo_anterior, oper_consulta_externa_url, oper_coletor, oper_operacao_nao_produtiva, oper_abrir_os_interna, oper_auto_picking) VALUES ('{0A000000-0000-4000-8000-000000000007}', 7, 'EMBALAGEM', 'Embalagem para expedição', 0, 0, 0, 1, 0, NULL, 0, 0, 0, 0);
INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_memo, oper_inativo, oper_bloqueio, oper_op_retrabalho, oper_operacao_livre, oper_tempo_minimo_anterior, oper_consulta_externa_url, oper_coletor, oper_operacao_nao_produtiva, oper_abrir_os_interna, oper_auto_picking) VALUES ('{0A000000-0000-4000-8000-000000000008}', 8, 'RETRABALHO DE SOLDA', 'Refazer cordão reprovado', 0, 0, 1, 0, 0, NULL, 0, 0, 0, 0);

-- João may record appointments on the inspection. The link is enciphered as the suite writes
-- it, with the operation's id (6) as pass phrase.
INSERT INTO Operations_and_Activities_User (opusr_oper_id, opusr_cuse_fkey) VALUES (6, ENCRYPTBYPASSPHRASE('6', '0000000002'));

-- Pause reasons offered by the terminal (the inactive one is not offered).
INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_memo, oper_inativo, oper_bloqueio, oper_op_retrabalho, oper_operacao_livre, oper_tempo_minimo_anterior, oper_consulta_externa_url, oper_coletor, oper_operacao_nao_produtiva, oper_abrir_os_interna, oper_auto_picking) VALUES ('{0A000000-0000-4000-8000-000000000020}', 20, 'FALTA DE MATERIAL', 'Material não chegou ao posto', 0, 0, 0, 0, 0, NULL, 1, 0, 0, 0);
INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_memo, oper_inativo, oper_bloqueio, oper_op_retrabalho, oper_operacao_livre, oper_tempo_minimo_anterior, oper_consulta_externa_url, oper_coletor, oper_operacao_nao_produtiva, oper_abrir_os_interna, oper_auto_picking) VALUES ('{0A000000-0000-4000-8000-000000000021}', 21, 'AJUSTE DO EQUIPAMENTO', 'Parada para ajuste ou pequeno reparo', 0, 0, 0, 0, 0, NULL, 1, 0, 0, 0);
INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_memo, oper_inativo, oper_bloqueio, oper_op_retrabalho, oper_operacao_livre, oper_tempo_minimo_anterior, oper_consulta_externa_url, oper_coletor, oper_operacao_nao_produtiva, oper_abrir_os_interna, oper_auto_picking) VALUES ('{0A000000-0000-4000-8000-000000000022}', 22, 'INTERVALO DE REFEIÇÃO', NULL, 0, 0, 0, 0, 0, NULL, 1, 0, 0, 0);
INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_memo, oper_inativo, oper_bloqueio, oper_op_retrabalho, oper_operacao_livre, oper_tempo_minimo_anterior, oper_consulta_externa_url, oper_coletor, oper_operacao_nao_produtiva, oper_abrir_os_interna, oper_auto_picking) VALUES ('{0A000000-0000-4000-8000-000000000023}', 23, 'AGUARDANDO INSPEÇÃO', 'Peça aguardando liberação da qualidade', 0, 0, 0, 0, 0, NULL, 1, 0, 0, 0);
INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_memo, oper_inativo, oper_bloqueio, oper_op_retrabalho, oper_operacao_livre, oper_tempo_minimo_anterior, oper_consulta_externa_url, oper_coletor, oper_operacao_nao_produtiva, oper_abrir_os_interna, oper_auto_picking) VALUES ('{0A000000-0000-4000-8000-000000000024}', 24, 'FALTA DE ENERGIA', 'Motivo desativado', 1, 0, 0, 0, 0, NULL, 1, 0, 0, 0);

-- Non-productive activities; corrective maintenance of an equipment opens an internal service order.
INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_memo, oper_inativo, oper_bloqueio, oper_op_retrabalho, oper_operacao_livre, oper_tempo_minimo_anterior, oper_consulta_externa_url, oper_coletor, oper_operacao_nao_produtiva, oper_abrir_os_interna, oper_auto_picking) VALUES ('{0A000000-0000-4000-8000-000000000030}', 30, 'LIMPEZA E ORGANIZAÇÃO', 'Limpeza do posto de trabalho', 0, 0, 0, 0, 0, NULL, 0, 1, 0, 0);
INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_memo, oper_inativo, oper_bloqueio, oper_op_retrabalho, oper_operacao_livre, oper_tempo_minimo_anterior, oper_consulta_externa_url, oper_coletor, oper_operacao_nao_produtiva, oper_abrir_os_interna, oper_auto_picking) VALUES ('{0A000000-0000-4000-8000-000000000031}', 31, 'TREINAMENTO', 'Treinamento interno', 0, 0, 0, 0, 0, NULL, 0, 1, 0, 0);
INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_memo, oper_inativo, oper_bloqueio, oper_op_retrabalho, oper_operacao_livre, oper_tempo_minimo_anterior, oper_consulta_externa_url, oper_coletor, oper_operacao_nao_produtiva, oper_abrir_os_interna, oper_auto_picking) VALUES ('{0A000000-0000-4000-8000-000000000032}', 32, 'MANUTENÇÃO CORRETIVA', 'Equipamento com defeito', 0, 0, 0, 0, 0, NULL, 0, 1, 1, 0);
INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_memo, oper_inativo, oper_bloqueio, oper_op_retrabalho, oper_operacao_livre, oper_tempo_minimo_anterior, oper_consulta_externa_url, oper_coletor, oper_operacao_nao_produtiva, oper_abrir_os_interna, oper_auto_picking) VALUES ('{0A000000-0000-4000-8000-000000000033}', 33, 'REUNIÃO DE EQUIPE', NULL, 0, 0, 0, 0, 0, NULL, 0, 1, 0, 0);

-- Questions asked when a welding appointment is concluded.
INSERT INTO Custom_Attributes (cttr_pkey, cttr_oper_fkey, cttr_name, cttr_description, cttr_type, cttr_required) VALUES ('{1A000000-0000-4000-8000-000000000001}', '{0A000000-0000-4000-8000-000000000003}', 'Processo de Soldagem', 'Escolha o processo usado nesta solda.', 'S', 1);
INSERT INTO Custom_Attributes (cttr_pkey, cttr_oper_fkey, cttr_name, cttr_description, cttr_type, cttr_required) VALUES ('{1A000000-0000-4000-8000-000000000002}', '{0A000000-0000-4000-8000-000000000003}', 'Lote do Arame', 'Lote impresso no carretel (opcional).', 'S', 0);
INSERT INTO Custom_Attributes (cttr_pkey, cttr_oper_fkey, cttr_name, cttr_description, cttr_type, cttr_required) VALUES ('{1A000000-0000-4000-8000-000000000003}', '{0A000000-0000-4000-8000-000000000003}', 'Corrente Média (A)', 'Corrente lida no painel da máquina.', 'N', 1);
INSERT INTO Custom_Attributes (cttr_pkey, cttr_oper_fkey, cttr_name, cttr_description, cttr_type, cttr_required) VALUES ('{1A000000-0000-4000-8000-000000000004}', '{0A000000-0000-4000-8000-000000000003}', 'Validade do Gás de Proteção', 'Data de validade do cilindro em uso (opcional).', 'D', 0);
INSERT INTO Custom_Attributes (cttr_pkey, cttr_oper_fkey, cttr_name, cttr_description, cttr_type, cttr_required) VALUES ('{1A000000-0000-4000-8000-000000000005}', '{0A000000-0000-4000-8000-000000000003}', 'Inspeção Visual Aprovada', 'O cordão está livre de porosidade e trincas?', 'B', 1);
INSERT INTO Custom_Attributes_Defaults (cadf_cttr_fkey, cadf_value) VALUES ('{1A000000-0000-4000-8000-000000000001}', 'MIG');
INSERT INTO Custom_Attributes_Defaults (cadf_cttr_fkey, cadf_value) VALUES ('{1A000000-0000-4000-8000-000000000001}', 'TIG');
INSERT INTO Custom_Attributes_Defaults (cadf_cttr_fkey, cadf_value) VALUES ('{1A000000-0000-4000-8000-000000000001}', 'ELETRODO REVESTIDO');

-- Production orders and their programmings. The second programming of the flange order is
-- suspended at the terminal.
INSERT INTO Production_Order (pror_id, pror_pkey, pror_docu_numb, pror_prod_fkey, pror_mp_almx_fkey, pror_wip_almx_fkey, pror_wip_picking) VALUES (1, '{0B000000-0000-4000-8000-000000000001}', '0000001001', 'PA00000000001001', 'MP01', 'WIP01', 0);
INSERT INTO Production_Order (pror_id, pror_pkey, pror_docu_numb, pror_prod_fkey, pror_mp_almx_fkey, pror_wip_almx_fkey, pror_wip_picking) VALUES (2, '{0B000000-0000-4000-8000-000000000002}', '0000001002', 'PA00000000002001', 'MP01', 'WIP01', 0);
INSERT INTO Production_Order (pror_id, pror_pkey, pror_docu_numb, pror_prod_fkey, pror_mp_almx_fkey, pror_wip_almx_fkey, pror_wip_picking) VALUES (3, '{0B000000-0000-4000-8000-000000000003}', '0000001003', 'PA00000000003001', 'MP01', 'WIP01', 0);

INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, prom_qty, prom_qty_sequencia, prom_coletor_bloqueado, prom_coletor_bloqueado_memo, prom_saida_almx_moty_fkey, prom_entrada_almx_moty_fkey) VALUES (1, '{0C000000-0000-4000-8000-000000000001}', '{0B000000-0000-4000-8000-000000000001}', 10, '1/1', 0, NULL, NULL, NULL);
INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, prom_qty, prom_qty_sequencia, prom_coletor_bloqueado, prom_coletor_bloqueado_memo, prom_saida_almx_moty_fkey, prom_entrada_almx_moty_fkey) VALUES (2, '{0C000000-0000-4000-8000-000000000002}', '{0B000000-0000-4000-8000-000000000002}', 5, '1/1', 0, NULL, NULL, NULL);
INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, prom_qty, prom_qty_sequencia, prom_coletor_bloqueado, prom_coletor_bloqueado_memo, prom_saida_almx_moty_fkey, prom_entrada_almx_moty_fkey) VALUES (3, '{0C000000-0000-4000-8000-000000000003}', '{0B000000-0000-4000-8000-000000000003}', 8, '1/3', 0, NULL, NULL, NULL);
INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, prom_qty, prom_qty_sequencia, prom_coletor_bloqueado, prom_coletor_bloqueado_memo, prom_saida_almx_moty_fkey, prom_entrada_almx_moty_fkey) VALUES (4, '{0C000000-0000-4000-8000-000000000004}', '{0B000000-0000-4000-8000-000000000003}', 6, '2/3', 1, 'Aguardando o cliente confirmar o novo furo de fixação.', NULL, NULL);
INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, prom_qty, prom_qty_sequencia, prom_coletor_bloqueado, prom_coletor_bloqueado_memo, prom_saida_almx_moty_fkey, prom_entrada_almx_moty_fkey) VALUES (5, '{0C000000-0000-4000-8000-000000000005}', '{0B000000-0000-4000-8000-000000000003}', 6, '3/3', 0, NULL, NULL, NULL);

-- Routing sheets. Order 0000001001: main route (sequence 0) cut, bend, weld, paint, and a
-- rework sequence 1 (bend again, then rework the weld). Order 0000001002: turning (already
-- done), inspection (blocking), packing (free), and a suspended rework turning in sequence 1.
-- Order 0000001003: turning and welding in each of its three programmings.
INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, flcr_sequencia, flcr_coletor_bloqueado, flcr_coletor_bloqueado_memo) VALUES ('{0D000000-0000-4000-8000-000000000001}', '{0B000000-0000-4000-8000-000000000001}', '{0C000000-0000-4000-8000-000000000001}', 'SA00000000001002', '{0A000000-0000-4000-8000-000000000001}', '010001', '10', 5, 'X000000001', 1, 0, 0, NULL);
INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, flcr_sequencia, flcr_coletor_bloqueado, flcr_coletor_bloqueado_memo) VALUES ('{0D000000-0000-4000-8000-000000000002}', '{0B000000-0000-4000-8000-000000000001}', '{0C000000-0000-4000-8000-000000000001}', 'SA00000000001002', '{0A000000-0000-4000-8000-000000000002}', '010000', '20', 8, 'X000000002', 2, 0, 0, NULL);
INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, flcr_sequencia, flcr_coletor_bloqueado, flcr_coletor_bloqueado_memo) VALUES ('{0D000000-0000-4000-8000-000000000003}', '{0B000000-0000-4000-8000-000000000001}', '{0C000000-0000-4000-8000-000000000001}', 'PA00000000001001', '{0A000000-0000-4000-8000-000000000003}', '020001', '30', 15, 'X000000003', 3, 0, 0, NULL);
INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, flcr_sequencia, flcr_coletor_bloqueado, flcr_coletor_bloqueado_memo) VALUES ('{0D000000-0000-4000-8000-000000000004}', '{0B000000-0000-4000-8000-000000000001}', '{0C000000-0000-4000-8000-000000000001}', 'PA00000000001001', '{0A000000-0000-4000-8000-000000000004}', '010000', '40', 20, 'X000000004', 4, 0, 0, NULL);
INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, flcr_sequencia, flcr_coletor_bloqueado, flcr_coletor_bloqueado_memo) VALUES ('{0D000000-0000-4000-8000-000000000005}', '{0B000000-0000-4000-8000-000000000001}', '{0C000000-0000-4000-8000-000000000001}', 'PA00000000001001', '{0A000000-0000-4000-8000-000000000002}', '010000', '10', 0, 'X000000005', 1, 1, 0, NULL);
INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, flcr_sequencia, flcr_coletor_bloqueado, flcr_coletor_bloqueado_memo) VALUES ('{0D000000-0000-4000-8000-000000000006}', '{0B000000-0000-4000-8000-000000000001}', '{0C000000-0000-4000-8000-000000000001}', 'PA00000000001001', '{0A000000-0000-4000-8000-000000000008}', '010000', '20', 0, 'X000000006', 2, 1, 0, NULL);
INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, flcr_sequencia, flcr_coletor_bloqueado, flcr_coletor_bloqueado_memo) VALUES ('{0D000000-0000-4000-8000-000000000007}', '{0B000000-0000-4000-8000-000000000002}', '{0C000000-0000-4000-8000-000000000002}', 'PA00000000002001', '{0A000000-0000-4000-8000-000000000005}', '030001', '10', 12, 'X000000007', 1, 0, 0, NULL);
INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, flcr_sequencia, flcr_coletor_bloqueado, flcr_coletor_bloqueado_memo) VALUES ('{0D000000-0000-4000-8000-000000000008}', '{0B000000-0000-4000-8000-000000000002}', '{0C000000-0000-4000-8000-000000000002}', 'PA00000000002001', '{0A000000-0000-4000-8000-000000000006}', '010000', '20', 10, 'X000000008', 2, 0, 0, NULL);
INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, flcr_sequencia, flcr_coletor_bloqueado, flcr_coletor_bloqueado_memo) VALUES ('{0D000000-0000-4000-8000-000000000009}', '{0B000000-0000-4000-8000-000000000002}', '{0C000000-0000-4000-8000-000000000002}', 'PA00000000002001', '{0A000000-0000-4000-8000-000000000007}', '010000', '30', 4, 'X000000009', 3, 0, 0, NULL);
INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, flcr_sequencia, flcr_coletor_bloqueado, flcr_coletor_bloqueado_memo) VALUES ('{0D000000-0000-4000-8000-000000000010}', '{0B000000-0000-4000-8000-000000000002}', '{0C000000-0000-4000-8000-000000000002}', 'PA00000000002001', '{0A000000-0000-4000-8000-000000000005}', '030001', '10', 0, 'X000000010', 1, 1, 1, 'Retrabalho suspenso: aguardando barra nova para refazer o diâmetro.');
INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, flcr_sequencia, flcr_coletor_bloqueado, flcr_coletor_bloqueado_memo) VALUES ('{0D000000-0000-4000-8000-000000000011}', '{0B000000-0000-4000-8000-000000000003}', '{0C000000-0000-4000-8000-000000000003}', 'PA00000000003001', '{0A000000-0000-4000-8000-000000000005}', '030001', '10', 18, 'X000000011', 1, 0, 0, NULL);
INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, flcr_sequencia, flcr_coletor_bloqueado, flcr_coletor_bloqueado_memo) VALUES ('{0D000000-0000-4000-8000-000000000012}', '{0B000000-0000-4000-8000-000000000003}', '{0C000000-0000-4000-8000-000000000003}', 'PA00000000003001', '{0A000000-0000-4000-8000-000000000003}', '020001', '20', 10, 'X000000012', 2, 0, 0, NULL);
INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, flcr_sequencia, flcr_coletor_bloqueado, flcr_coletor_bloqueado_memo) VALUES ('{0D000000-0000-4000-8000-000000000013}', '{0B000000-0000-4000-8000-000000000003}', '{0C000000-0000-4000-8000-000000000004}', 'PA00000000003001', '{0A000000-0000-4000-8000-000000000005}', '030001', '10', 18, 'X000000013', 1, 0, 0, NULL);
INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, flcr_sequencia, flcr_coletor_bloqueado, flcr_coletor_bloqueado_memo) VALUES ('{0D000000-0000-4000-8000-000000000014}', '{0B000000-0000-4000-8000-000000000003}', '{0C000000-0000-4000-8000-000000000004}', 'PA00000000003001', '{0A000000-0000-4000-8000-000000000003}', '020001', '20', 10, 'X000000014', 2, 0, 0, NULL);
INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, flcr_sequencia, flcr_coletor_bloqueado, flcr_coletor_bloqueado_memo) VALUES ('{0D000000-0000-4000-8000-000000000015}', '{0B000000-0000-4000-8000-000000000003}', '{0C000000-0000-4000-8000-000000000005}', 'PA00000000003001', '{0A000000-0000-4000-8000-000000000005}', '030001', '10', 18, 'X000000015', 1, 0, 0, NULL);
INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, flcr_sequencia, flcr_coletor_bloqueado, flcr_coletor_bloqueado_memo) VALUES ('{0D000000-0000-4000-8000-000000000016}', '{0B000000-0000-4000-8000-000000000003}', '{0C000000-0000-4000-8000-000000000005}', 'PA00000000003001', '{0A000000-0000-4000-8000-000000000003}', '020001', '20', 10, 'X000000016', 2, 0, 0, NULL);

-- Appointments already recorded. Carlos set up and turned all 5 shafts; he is now paused on
-- their packing for lack of material. Maria is turning the first flange programming.
INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_regi_date, prmd_apon_date, prmd_prod_fkey, prmd_prom_fkey, prmd_tcpr_fkey, prmd_ouqu_fkey, prmd_oper_fkey, prmd_oper_code, prmd_id, prmd_sequencia, prmd_tempo_producao_padrao, prmd_tempo_producao, prmd_tempo_setup, prmd_tempo_retrabalho, prmd_tempo_nao_produtivo, prmd_qtde, prmd_concluido, prmd_qtde_parcial_deixada, prmd_qtde_parcial_usada_em_prmd_fkey, prmd_qtde_parcial_continuada, prmd_osin_id, prmd_equip_parado) VALUES ('{0E000000-0000-4000-8000-000000000001}', '2026-12-09 07:00:12', '2026-12-09 07:00:12', 'PA00000000002001', '{0C000000-0000-4000-8000-000000000002}', '010011003', '030001', '{0A000000-0000-4000-8000-000000000005}', '10', 'X000000007', 0, 12, 0, 30, 0, 0, 0, 1, 0, NULL, 0, NULL, 0);
INSERT INTO Production_Order_Moviment_Detail_Times (pmdt_pkey, pmdt_prmd_fkey, pmdt_inicio, pmdt_fim, pmdt_total_minutos, pmdt_is_setup, pmdt_is_retrabalho, pmdt_interrupcao_oper_fkey) VALUES ('{0F000000-0000-4000-8000-000000000001}', '{0E000000-0000-4000-8000-000000000001}', '2026-12-09 07:00:12', '2026-12-09 07:30:00', 30, 1, 0, NULL);

INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_regi_date, prmd_apon_date, prmd_prod_fkey, prmd_prom_fkey, prmd_tcpr_fkey, prmd_ouqu_fkey, prmd_oper_fkey, prmd_oper_code, prmd_id, prmd_sequencia, prmd_tempo_producao_padrao, prmd_tempo_producao, prmd_tempo_setup, prmd_tempo_retrabalho, prmd_tempo_nao_produtivo, prmd_qtde, prmd_concluido, prmd_qtde_parcial_deixada, prmd_qtde_parcial_usada_em_prmd_fkey, prmd_qtde_parcial_continuada, prmd_osin_id, prmd_equip_parado) VALUES ('{0E000000-0000-4000-8000-000000000002}', '2026-12-09 07:35:40', '2026-12-09 07:35:40', 'PA00000000002001', '{0C000000-0000-4000-8000-000000000002}', '010011003', '030001', '{0A000000-0000-4000-8000-000000000005}', '10', 'X000000007', 0, 12, 135, 0, 0, 0, 5, 1, 0, NULL, 0, NULL, 0);
INSERT INTO Production_Order_Moviment_Detail_Times (pmdt_pkey, pmdt_prmd_fkey, pmdt_inicio, pmdt_fim, pmdt_total_minutos, pmdt_is_setup, pmdt_is_retrabalho, pmdt_interrupcao_oper_fkey) VALUES ('{0F000000-0000-4000-8000-000000000002}', '{0E000000-0000-4000-8000-000000000002}', '2026-12-09 07:35:40', '2026-12-09 09:50:00', 135, 0, 0, NULL);

INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_regi_date, prmd_apon_date, prmd_prod_fkey, prmd_prom_fkey, prmd_tcpr_fkey, prmd_ouqu_fkey, prmd_oper_fkey, prmd_oper_code, prmd_id, prmd_sequencia, prmd_tempo_producao_padrao, prmd_tempo_producao, prmd_tempo_setup, prmd_tempo_retrabalho, prmd_tempo_nao_produtivo, prmd_qtde, prmd_concluido, prmd_qtde_parcial_deixada, prmd_qtde_parcial_usada_em_prmd_fkey, prmd_qtde_parcial_continuada, prmd_osin_id, prmd_equip_parado) VALUES ('{0E000000-0000-4000-8000-000000000003}', '2026-12-10 08:00:05', '2026-12-10 08:00:05', 'PA00000000002001', '{0C000000-0000-4000-8000-000000000002}', '010011003', '010000', '{0A000000-0000-4000-8000-000000000007}', '30', 'X000000009', 0, 4, 0, 0, 0, 0, 0, 0, 0, NULL, 0, NULL, 0);
INSERT INTO Production_Order_Moviment_Detail_Times (pmdt_pkey, pmdt_prmd_fkey, pmdt_inicio, pmdt_fim, pmdt_total_minutos, pmdt_is_setup, pmdt_is_retrabalho, pmdt_interrupcao_oper_fkey) VALUES ('{0F000000-0000-4000-8000-000000000003}', '{0E000000-0000-4000-8000-000000000003}', '2026-12-10 08:00:05', '2026-12-10 08:45:00', 45, 0, 0, '{0A000000-0000-4000-8000-000000000020}');

INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_regi_date, prmd_apon_date, prmd_prod_fkey, prmd_prom_fkey, prmd_tcpr_fkey, prmd_ouqu_fkey, prmd_oper_fkey, prmd_oper_code, prmd_id, prmd_sequencia, prmd_tempo_producao_padrao, prmd_tempo_producao, prmd_tempo_setup, prmd_tempo_retrabalho, prmd_tempo_nao_produtivo, prmd_qtde, prmd_concluido, prmd_qtde_parcial_deixada, prmd_qtde_parcial_usada_em_prmd_fkey, prmd_qtde_parcial_continuada, prmd_osin_id, prmd_equip_parado) VALUES ('{0E000000-0000-4000-8000-000000000004}', '2026-12-11 07:15:30', '2026-12-11 07:15:30', 'PA00000000003001', '{0C000000-0000-4000-8000-000000000003}', '010011002', '030001', '{0A000000-0000-4000-8000-000000000005}', '10', 'X000000011', 0, 18, 0, 0, 0, 0, 0, 0, 0, NULL, 0, NULL, 0);
INSERT INTO Production_Order_Moviment_Detail_Times (pmdt_pkey, pmdt_prmd_fkey, pmdt_inicio, pmdt_fim, pmdt_total_minutos, pmdt_is_setup, pmdt_is_retrabalho, pmdt_interrupcao_oper_fkey) VALUES ('{0F000000-0000-4000-8000-000000000004}', '{0E000000-0000-4000-8000-000000000004}', '2026-12-11 07:15:30', NULL, 0, 0, 0, NULL);

-- Non-productive time: Ana is in a training; the MIG welder was stopped for corrective
-- maintenance under internal service order 0000000001, now closed.
INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_regi_date, prmd_apon_date, prmd_prod_fkey, prmd_prom_fkey, prmd_tcpr_fkey, prmd_ouqu_fkey, prmd_oper_fkey, prmd_oper_code, prmd_id, prmd_sequencia, prmd_tempo_producao_padrao, prmd_tempo_producao, prmd_tempo_setup, prmd_tempo_retrabalho, prmd_tempo_nao_produtivo, prmd_qtde, prmd_concluido, prmd_qtde_parcial_deixada, prmd_qtde_parcial_usada_em_prmd_fkey, prmd_qtde_parcial_continuada, prmd_osin_id, prmd_equip_parado) VALUES ('{0E000000-0000-4000-8000-000000000005}', '2026-12-11 13:00:20', '2026-12-11 13:00:20', NULL, NULL, '010011004', NULL, '{0A000000-0000-4000-8000-000000000031}', NULL, NULL, 0, 0, 0, 0, 0, 0, 0, 0, 0, NULL, 0, NULL, 0);
INSERT INTO Production_Order_Moviment_Detail_Times (pmdt_pkey, pmdt_prmd_fkey, pmdt_inicio, pmdt_fim, pmdt_total_minutos, pmdt_is_setup, pmdt_is_retrabalho, pmdt_interrupcao_oper_fkey) VALUES ('{0F000000-0000-4000-8000-000000000005}', '{0E000000-0000-4000-8000-000000000005}', '2026-12-11 13:00:20', NULL, 0, 0, 0, NULL);

INSERT INTO Tipo_de_OS_Interna (tosi_pkey, tosi_desc) VALUES ('01', 'ELÉTRICA');
INSERT INTO Tipo_de_OS_Interna (tosi_pkey, tosi_desc) VALUES ('02', 'MECÂNICA');
INSERT INTO Tipo_de_OS_Interna (tosi_pkey, tosi_desc) VALUES ('03', 'HIDRÁULICA E PNEUMÁTICA');

INSERT INTO JNQ_Areas_Fabris (arfab_id, arfab_descricao) VALUES (1, 'CALDEIRARIA');
INSERT INTO JNQ_Areas_Fabris (arfab_id, arfab_descricao) VALUES (2, 'SOLDAGEM');
INSERT INTO JNQ_Areas_Fabris (arfab_id, arfab_descricao) VALUES (3, 'USINAGEM');
INSERT INTO JNQ_Areas_Fabris (arfab_id, arfab_descricao) VALUES (4, 'EXPEDIÇÃO');

INSERT INTO OS_Interna (osin_id, osin_tosi_fkey, osin_docu_numb, osin_ouqu_fkey, osin_regi_date, osin_data_hora_abertura, osin_data_hora_fechamento, osin_descricao_problema, osin_acao_tomada, osin_natureza, osin_arfab_id, osin_tempo_total_os, osin_tempo_total_parada, osin_cuse_upda_fkey, osin_emitente_empl_fkey) VALUES (1, '02', '0000000001', '020001', '2026-12-03 10:00:00', '2026-12-03 10:00:00', '2026-12-03 11:40:00', 'Tocha falhando na alimentação do arame.', '', 'C', 2, 0, 0, '0000000000', '010011001');
INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_regi_date, prmd_apon_date, prmd_prod_fkey, prmd_prom_fkey, prmd_tcpr_fkey, prmd_ouqu_fkey, prmd_oper_fkey, prmd_oper_code, prmd_id, prmd_sequencia, prmd_tempo_producao_padrao, prmd_tempo_producao, prmd_tempo_setup, prmd_tempo_retrabalho, prmd_tempo_nao_produtivo, prmd_qtde, prmd_concluido, prmd_qtde_parcial_deixada, prmd_qtde_parcial_usada_em_prmd_fkey, prmd_qtde_parcial_continuada, prmd_osin_id, prmd_equip_parado) VALUES ('{0E000000-0000-4000-8000-000000000006}', '2026-12-03 10:00:00', '2026-12-03 10:00:00', NULL, NULL, NULL, '020001', '{0A000000-0000-4000-8000-000000000032}', NULL, NULL, 0, 0, 0, 0, 0, 100, 0, 1, 0, NULL, 0, 1, 1);
INSERT INTO Production_Order_Moviment_Detail_Times (pmdt_pkey, pmdt_prmd_fkey, pmdt_inicio, pmdt_fim, pmdt_total_minutos, pmdt_is_setup, pmdt_is_retrabalho, pmdt_interrupcao_oper_fkey) VALUES ('{0F000000-0000-4000-8000-000000000006}', '{0E000000-0000-4000-8000-000000000006}', '2026-12-03 10:00:00', '2026-12-03 11:40:00', 100, 0, 0, NULL);

-- Non-conformances on the first flange programming: 2 flanges in rework count against its
-- balance; a record of occurrence does not.
INSERT INTO RQD (rrqd_pkey, rrqd_origem_prom_fkey, rrqd_prod_fkey, rrqd_qtde, rrqd_registro_ocorrencia, rrqd_abertura_empl_fkey, rrqd_prmd_fkey) VALUES ('{1B000000-0000-4000-8000-000000000001}', '{0C000000-0000-4000-8000-000000000003}', 'PA00000000003001', 2, 0, '010011002', NULL);
INSERT INTO RQD (rrqd_pkey, rrqd_origem_prom_fkey, rrqd_prod_fkey, rrqd_qtde, rrqd_registro_ocorrencia, rrqd_abertura_empl_fkey, rrqd_prmd_fkey) VALUES ('{1B000000-0000-4000-8000-000000000002}', '{0C000000-0000-4000-8000-000000000003}', 'PA00000000003001', 1, 1, '010011002', NULL);

-- Inspection samples of the third flange programming: the first failed the dimensional check
-- and has not been released.
INSERT INTO Modelos (model_id, model_numero) VALUES (1, 'FLG-150 REV.B');
INSERT INTO Production_Order_Moviment_Dimensional (promd_prom_fkey, promd_model_id, promd_amostra_sequ, promd_amostra_data_coleta, promd_aprovado_visual, promd_aprovado_dimensional, promd_liberacao_reprova_cuse_fkey, promd_liberacao_reprova_data) VALUES ('{0C000000-0000-4000-8000-000000000005}', 1, 1, '2026-12-08 14:10:00', 1, 0, NULL, NULL);
INSERT INTO Production_Order_Moviment_Dimensional (promd_prom_fkey, promd_model_id, promd_amostra_sequ, promd_amostra_data_coleta, promd_aprovado_visual, promd_aprovado_dimensional, promd_liberacao_reprova_cuse_fkey, promd_liberacao_reprova_data) VALUES ('{0C000000-0000-4000-8000-000000000005}', 1, 2, '2026-12-08 15:25:00', 1, 1, NULL, NULL);

-- Where the parts of the support order lie, for the customer-specific location functions.
INSERT INTO Ordem_Producao_Extensao (opext_pror_id, opext_varchar_01, opext_varchar_02) VALUES (1, 'PRATELEIRA A3', NULL);

-- A customer's sales order and the packing kinds of the dispatch.
INSERT INTO Customer (cust_pkey, cust_alia) VALUES ('CL00000000000001', 'METALÚRGICA DEMONSTRAÇÃO');
INSERT INTO Sell_Order (selo_pkey, selo_docu_numb, selo_cust_fkey) VALUES ('{1D000000-0000-4000-8000-000000000001}', '0000005001', 'CL00000000000001');
INSERT INTO Embalagem_Despacho (embds_id, embds_descricao, embds_peso_capacidade_max, embds_observacoes, embds_dimensoes, embds_peso_vazio) VALUES (1, 'CAIXA DE PAPELÃO', 25, 'Fechar com fita; no máximo 25 kg.', '40 x 30 x 30 cm', 0.8);
INSERT INTO Embalagem_Despacho (embds_id, embds_descricao, embds_peso_capacidade_max, embds_observacoes, embds_dimensoes, embds_peso_vazio) VALUES (2, 'ENGRADADO DE MADEIRA', 400, 'Cintar e identificar os quatro lados.', '100 x 80 x 60 cm', 18.5);

-- The warehouses the demo's orders draw from and feed: raw material and work in progress.
INSERT INTO Almoxarifados (almx_pkey, almx_desc, almx_wip) VALUES ('MP01', 'ALMOXARIFADO DE MATÉRIA-PRIMA', 0);
INSERT INTO Almoxarifados (almx_pkey, almx_desc, almx_wip) VALUES ('WIP01', 'MATERIAL EM PROCESSO', 1);

-- The transfers between the raw-material and work-in-process warehouses that a new batch
-- names: one entry and one exit type, so that the batch programming preselects both.
INSERT INTO Moviment_Type (moty_pkey, moty_code, moty_desc, moty_tipo, moty_movi_esto, moty_stat, moty_gera_nota, moty_transf_almx, moty_transf_picking) VALUES ('0091', '0091', 'TRANSFERÊNCIA MP PARA WIP (ENTRADA)', 'E', 1, 0, 0, 1, 0);
INSERT INTO Moviment_Type (moty_pkey, moty_code, moty_desc, moty_tipo, moty_movi_esto, moty_stat, moty_gera_nota, moty_transf_almx, moty_transf_picking) VALUES ('0092', '0092', 'TRANSFERÊNCIA MP PARA WIP (SAÍDA)', 'S', 1, 0, 0, 1, 0);

-- The defect catalogue of the RQD screen and the plant areas each defect belongs to; a
-- missing weld bead is also a dispatch defect, and a wrong drawing revision belongs to no area.
INSERT INTO Nao_Conformidades (ncon_pkey, ncon_codigo, ncon_desc, ncon_forcar_desc_rqd) VALUES ('NC001', 'D01', 'DIMENSIONAL FORA DE TOLERÂNCIA', 0);
INSERT INTO Nao_Conformidades (ncon_pkey, ncon_codigo, ncon_desc, ncon_forcar_desc_rqd) VALUES ('NC002', 'D02', 'REBARBA NO CORTE', 0);
INSERT INTO Nao_Conformidades (ncon_pkey, ncon_codigo, ncon_desc, ncon_forcar_desc_rqd) VALUES ('NC003', 'S01', 'CORDÃO DE SOLDA INCOMPLETO', 1);
INSERT INTO Nao_Conformidades (ncon_pkey, ncon_codigo, ncon_desc, ncon_forcar_desc_rqd) VALUES ('NC004', 'G01', 'REVISÃO DE DESENHO ERRADA', 1);
INSERT INTO JNQ_Areas_Fabris_Defeitos (arfdf_arfab_id, arfdf_ncon_fkey) VALUES (1, 'NC001');
INSERT INTO JNQ_Areas_Fabris_Defeitos (arfdf_arfab_id, arfdf_ncon_fkey) VALUES (1, 'NC002');
INSERT INTO JNQ_Areas_Fabris_Defeitos (arfdf_arfab_id, arfdf_ncon_fkey) VALUES (3, 'NC001');
INSERT INTO JNQ_Areas_Fabris_Defeitos (arfdf_arfab_id, arfdf_ncon_fkey) VALUES (2, 'NC003');
INSERT INTO JNQ_Areas_Fabris_Defeitos (arfdf_arfab_id, arfdf_ncon_fkey) VALUES (4, 'NC003');

-- Rework activities offered when an RQD is disposed of as rework, beside the weld rework.
INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_memo, oper_inativo, oper_bloqueio, oper_op_retrabalho, oper_operacao_livre, oper_tempo_minimo_anterior, oper_consulta_externa_url, oper_coletor, oper_operacao_nao_produtiva, oper_abrir_os_interna, oper_auto_picking) VALUES ('{0A000000-0000-4000-8000-000000000009}', 9, 'RETRABALHO DE USINAGEM', 'Reusinar a cota reprovada', 0, 0, 1, 0, 0, NULL, 0, 0, 0, 0);
INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_memo, oper_inativo, oper_bloqueio, oper_op_retrabalho, oper_operacao_livre, oper_tempo_minimo_anterior, oper_consulta_externa_url, oper_coletor, oper_operacao_nao_produtiva, oper_abrir_os_interna, oper_auto_picking) VALUES ('{0A000000-0000-4000-8000-000000000010}', 10, 'REINSPEÇÃO', 'Inspeção da peça retrabalhada', 0, 0, 1, 0, 0, NULL, 0, 0, 0, 0);

-- JOAO's PIN for the consultation links, enciphered with the demo's pass phrase (DEMO.md).
UPDATE KYX_User SET cuse_pass_pin = ENCRYPTBYPASSPHRASE('coletor-demo-pin', '4321') WHERE cuse_pkey = '0000000002';
