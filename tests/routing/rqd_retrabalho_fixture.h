#pragma once

// A plant for the rework dispositions: a finished product with one component, the transfer
// types the programming preselects, machines, route and rework activities, the origin order and
// its batch of 10 with a dependency; the sheet rows each test draws.
#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <tuple>

namespace rqd_retrabalho_fixture {

using namespace Qt::Literals::StringLiterals;

inline const QString kOrigem = u"{B0000000-0000-4000-8000-000000000001}"_s;
inline const QString kLote = u"{A0000000-0000-4000-8000-000000000001}"_s;
inline const QString kRQD = u"{D0000000-0000-4000-8000-000000000001}"_s;

// Activities: route operations, one left out of copies, an old rework, and three rework
// activities whose keys are given out of description order.
inline const QString kSolda = u"{0A000000-0000-4000-8000-000000000001}"_s;
inline const QString kCorte = u"{0A000000-0000-4000-8000-000000000002}"_s;
inline const QString kLimpeza = u"{0A000000-0000-4000-8000-000000000003}"_s;
inline const QString kAntigo = u"{0A000000-0000-4000-8000-000000000004}"_s;
inline const QString kRetB = u"{0A000000-0000-4000-8000-000000000011}"_s;
inline const QString kRetA = u"{0A000000-0000-4000-8000-000000000012}"_s;
inline const QString kRetC = u"{0A000000-0000-4000-8000-000000000013}"_s;

inline void executar(platform::db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    c.execute(sql, nullptr, params);
}

inline void operacao(platform::db::Connection& c, const QString& chave, int id, const QString& desc,
                     bool ignorar = false, bool retrabalho = false)
{
    executar(c,
             u"INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_op_retrabalho, "
             u"oper_ignorar_copia) VALUES (?, ?, ?, ?, ?)"_s,
             { chave, id, desc, retrabalho, ignorar });
}

// A sheet row of the origin batch: key suffix n, scan code X00000000n.
inline void linha(platform::db::Connection& c, int n, const QString& oper, const QString& ouqu, int ordem,
                  int sequencia = 0, double tempo = 0, const QVariant& prfl = QVariant(QMetaType(QMetaType::QString)),
                  const QString& lote = kLote)
{
    executar(c,
             u"INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, "
             u"flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, "
             u"flcr_sequencia, flcr_prfl_fkey) VALUES (?, ?, ?, 'PA1', ?, ?, ?, ?, ?, ?, ?, ?)"_s,
             { u"{0D000000-0000-4000-8000-%1}"_s.arg(n, 12, 10, QChar(u'0')), kOrigem, lote, oper, ouqu,
               QString::number(ordem * 10), tempo, u"X%1"_s.arg(n, 9, 10, QChar(u'0')), ordem, sequencia, prfl });
}

// The plant: a finished product with one component, the transfer types the programming
// preselects, two machines, the origin order and its batch of 10 with dependencies and
// appointments, and no sheet (each test draws its own).
inline void plantar(platform::db::Connection& c)
{
    executar(c,
             u"INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc) VALUES ('PA1', 'PA1', 'FLANGE'), "
             u"('C1', 'C1', 'CHAPA')"_s);
    executar(c, u"INSERT INTO Almoxarifados (almx_pkey, almx_desc) VALUES ('MP01', 'MP'), ('WIP01', 'WIP')"_s);
    executar(c,
             u"INSERT INTO Moviment_Type (moty_pkey, moty_code, moty_desc, moty_tipo, moty_movi_esto, moty_stat, "
             u"moty_gera_nota, moty_transf_almx, moty_transf_picking) VALUES "
             u"('E01', 'E01', 'ENTRADA', 'E', 1, 0, 0, 1, 0), ('S01', 'S01', 'SAIDA', 'S', 1, 0, 0, 1, 0)"_s);
    executar(c,
             u"INSERT INTO Our_Equipments (ouqu_pkey, ouqu_desc) VALUES ('EQ1', 'PRENSA'), ('EQ2', 'SOLDA MIG'), "
             u"('010000', 'RETRABALHO')"_s);
    operacao(c, kSolda, 1, u"SOLDAGEM"_s);
    operacao(c, kCorte, 2, u"CORTE"_s);
    operacao(c, kLimpeza, 3, u"LIMPEZA"_s, true);
    operacao(c, kAntigo, 4, u"RETRABALHO ANTIGO"_s, false, true);
    operacao(c, kRetB, 11, u"B RETRABALHO"_s, false, true);
    operacao(c, kRetA, 12, u"A RETRABALHO"_s, false, true);
    operacao(c, kRetC, 13, u"C RETRABALHO"_s, false, true);
    executar(c,
             u"INSERT INTO Production_Order (pror_pkey, pror_docu_numb, pror_prod_fkey, pror_qty, "
             u"pror_mp_almx_fkey, pror_wip_almx_fkey, pror_saida_moty_fkey, pror_entrada_moty_fkey, "
             u"pror_ignorar_quarentena) VALUES (?, '0000000123', 'PA1', 10, 'MP01', 'WIP01', 'S01', 'E01', 1)"_s,
             { kOrigem });
    executar(c, u"INSERT INTO Production_Order_Moviment (prom_pkey, prom_pror_fkey, prom_qty) VALUES (?, ?, 10)"_s,
             { kLote, kOrigem });
    executar(c,
             u"INSERT INTO Production_Order_Dependency (podp_pkey, podp_pror_fkey, podp_seli_fkey, podp_selo_fkey, "
             u"podp_dep_pror_fkey, podp_qty) VALUES (NEWID(), ?, '{5E000000-0000-4000-8000-000000000001}', NULL, "
             u"NULL, 7)"_s,
             { kOrigem });
}

// Two appointments of the welding and one of the cut between them, recorded out of order.
inline void apontar(platform::db::Connection& c)
{
    const QList<std::tuple<QString, QString, QString>> apontamentos {
        { kSolda, u"10"_s, u"2026-12-12 09:00:00"_s },
        { kSolda, u"10"_s, u"2026-12-12 07:00:00"_s },
        { kCorte, u"30"_s, u"2026-12-12 08:00:00"_s },
    };
    for (const auto& [oper, codigo, data] : apontamentos)
        executar(c,
                 u"INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_prom_fkey, prmd_oper_fkey, "
                 u"prmd_oper_code, prmd_apon_date, prmd_regi_date) VALUES (NEWID(), ?, ?, ?, ?, ?)"_s,
                 { kLote, oper, codigo, data, data });
}

} // namespace rqd_retrabalho_fixture
