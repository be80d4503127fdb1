#pragma once

// The tables of the customer that keeps technical attributes beside its routing sheets, and the
// parts of the suite's product tables that the attribute queries read. Neither belongs to the
// terminal's own schema: the customer's database has them, a test builds them here.

#include "database/Schema.h"
#include "tests/support/TestDatabase.h"

#include <QString>

namespace atributos_qx_fixture {

using namespace Qt::Literals::StringLiterals;

// The order's attribute row. Some names are spelled in another case than the code writes
// them, as the customer's database may spell them. Without chave_unica the table has no unique
// key on the order, as a customer's database may not.
template <typename Banco> inline void criar_tabela_atributos(Banco& db, bool chave_unica = true)
{
    db.exec(database::with_collations(u"CREATE TABLE Process_Flow_Report_QX_Attributes (\n"
                                      u"  flqx_pror_fkey UNIQUEIDENTIFIER NOT NULL"_s
                                      + (chave_unica ? u" PRIMARY KEY"_s : QString())
                                      + u",\n"
                                        u"  flqx_cust_alia VARCHAR(60),\n"
                                        u"  flqx_cust_stat VARCHAR(2),\n"
                                        u"  flqx_numero_pedido VARCHAR(20),\n"
                                        u"  flqx_emissao_pedido DATETIME,\n"
                                        u"  flqx_data_entrega DATETIME,\n"
                                        u"  FLQX_QTDE_PRODUZIR DECIMAL(18,4),\n"
                                        u"  flqx_acessorios VARCHAR(100),\n"
                                        u"  flqx_corpo_atuador VARCHAR(100),\n"
                                        u"  flqx_caracteristicas_macho VARCHAR(100),\n"
                                        u"  flqx_conjunto_conexoes VARCHAR(100),\n"
                                        u"  flqx_cjt_porcas_parafusos VARCHAR(100),\n"
                                        u"  flqx_corpo_classe_pressao VARCHAR(100),\n"
                                        u"  flqx_camisa_classe_pressao VARCHAR(100),\n"
                                        u"  flqx_corpo_comprimento VARCHAR(100),\n"
                                        u"  flqx_corpo_conexao VARCHAR(100),\n"
                                        u"  flqx_coneccao_camisa VARCHAR(100),\n"
                                        u"  flqx_corpo_diametro VARCHAR(100),\n"
                                        u"  flqx_coneccao_camisa_diametro VARCHAR(100),\n"
                                        u"  flqx_fim_curso_acessorios VARCHAR(100),\n"
                                        u"  flqx_camisa_material VARCHAR(100),\n"
                                        u"  flqx_bucha_material VARCHAR(100),\n"
                                        u"  flqx_corpo_material VARCHAR(100),\n"
                                        u"  flqx_macho_material VARCHAR(100),\n"
                                        u"  flqx_operacao VARCHAR(100),\n"
                                        u"  flqx_posicao_montagem_macho VARCHAR(100),\n"
                                        u"  flqx_ranhura VARCHAR(100),\n"
                                        u"  flqx_solenoide VARCHAR(100),\n"
                                        u"  flqx_corpo_tipo_fabricacao VARCHAR(100),\n"
                                        u"  flqx_corpo_tipo_valvula VARCHAR(100),\n"
                                        u"  flqx_macho_tipo VARCHAR(100),\n"
                                        u"  flqx_tampa_tipo_montagem VARCHAR(100),\n"
                                        u"  Flqx_Camisa_Material_Padv_Fkey VARCHAR(38),\n"
                                        u"  flqx_corpo_material_PADV_FKEY VARCHAR(38)\n"
                                        u")"_s));
}

// The welding procedure of each pair of body and liner material.
template <typename Banco> inline void criar_tabela_eps(Banco& db)
{
    db.exec(database::with_collations(u"CREATE TABLE QX_Relacao_EPS (\n"
                                      u"  qx_material_corpo_padv_fkey UNIQUEIDENTIFIER,\n"
                                      u"  qx_material_camisa_padv_fkey UNIQUEIDENTIFIER,\n"
                                      u"  qx_eps VARCHAR(50)\n"
                                      u")"_s));
}

// What the attribute queries read of the suite beyond the terminal's schema: the customer's
// state, the sales dates, and the attributes of a bill's components (the bill itself is in the
// terminal's schema). Keys of definitions and values are texts, kept as they were stored.
template <typename Banco> inline void criar_tabelas_da_suite(Banco& db)
{
    // The customer's state and the bills of materials are in the terminal's schema.
    db.raw_text(u"ALTER TABLE Sell_Order ADD COLUMN selo_regi_date DATETIME COLLATE TSQL_DATETIME"_s);
    db.raw_text(u"ALTER TABLE Sell_Order_Iten ADD COLUMN seli_deli_date DATETIME COLLATE TSQL_DATETIME"_s);
    db.exec(database::with_collations(u"CREATE TABLE Product_Attribute_Definition (\n"
                                      u"  patd_pkey VARCHAR(38) NOT NULL PRIMARY KEY,\n"
                                      u"  patd_atribute_name VARCHAR(100)\n"
                                      u")"_s));
    db.exec(database::with_collations(u"CREATE TABLE Product_Attribute_Definition_Values (\n"
                                      u"  padv_pkey VARCHAR(38) NOT NULL PRIMARY KEY,\n"
                                      u"  padv_patd_fkey VARCHAR(38),\n"
                                      u"  padv_value_name VARCHAR(100)\n"
                                      u")"_s));
    db.exec(database::with_collations(u"CREATE TABLE Product_Attributes (\n"
                                      u"  prat_id INTEGER PRIMARY KEY,\n"
                                      u"  prat_prod_fkey VARCHAR(16),\n"
                                      u"  prat_patd_fkey VARCHAR(38),\n"
                                      u"  prat_padv_fkey VARCHAR(38)\n"
                                      u")"_s));
}

// The whole customer database.
template <typename Banco> inline void criar(Banco& db, bool chave_unica = true)
{
    criar_tabelas_da_suite(db);
    criar_tabela_atributos(db, chave_unica);
    criar_tabela_eps(db);
}

} // namespace atributos_qx_fixture
