// The deletion of a production order of 50 component items among 200,000 orders through
// Cls_OP::Delete_OP: every other order has an item with its component line, reservation and
// picking row, a programming, a routing-sheet row, ledger rows, dependencies, planning rows and
// its extension row, so that every look-up and deletion of the order's rows reads an index or
// reads them all. The order itself has 50 items each with two component lines, their
// reservation, allocation, separation, picking and separation-log rows, ledger rows, a
// requisition, a follow-up, a quality disposition, planning rows and dependencies.
//
// Measured through the rules and against the very statements it ran, recorded once and replayed
// on the raw SQLite handle; both sides run inside a transaction rolled back after every
// iteration, so the order is there again for the next. Before the benchmarks it prints the query
// plan of every statement, flagging one that reads a whole table "FULL SCAN".
//
//   build/bench/bench_exclusao_op [--benchmark_filter=...]
#include "bench/banco_em_memoria.h"
#include "bench/relatorio.h"
#include "bench/repeticao.h"
#include "bench/tamanho.h"
#include "core/mod_Coletor.h"
#include "production/Cls_OP.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <string>

namespace {

const int kOrdens = bench::tamanho(200'000, 2'000);
constexpr int kItens = 50;
// The order deleted, in the middle of the others.
const int kAlvo = kOrdens / 2;

using bench::exec_raw;
using bench::g_raw;

bench::Gravador* g_gravador = nullptr;

void exec_texto(const std::string& sql)
{
    exec_raw(sql.c_str());
}

// The key of order i as the database holds it.
QString ordem(int i)
{
    return QStringLiteral("{%1-0000-4000-8000-0000000000B0}").arg(i, 8, 16, QChar(u'0')).toUpper();
}

void preparar()
{
    bench::abrir_banco_em_memoria();
    auto gravador = std::make_unique<bench::Gravador>(std::move(mod_Coletor::gobjConexao));
    g_gravador = gravador.get();
    mod_Coletor::gobjConexao = std::move(gravador);
    const std::string n = std::to_string(kOrdens);
    const std::string alvo = std::to_string(kAlvo);
    const std::string serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n + ") ";
    const std::string chave = "printf('{%08X-0000-4000-8000-0000000000B0}', i)";

    exec_raw("BEGIN");
    exec_raw("INSERT INTO Almoxarifados (almx_pkey, almx_desc) VALUES ('MP', 'MATERIA PRIMA'), ('WIP', 'PROCESSO'), "
             "('PA', 'ACABADO')");
    exec_texto(serie
               + "INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc, prod_fal3_fkey, prod_service) SELECT "
                 "printf('##%014d', i), printf('C%07d', i), 'Produto ' || i, '01000001', 0 FROM n WHERE i <= 1000");
    exec_texto(serie
               + "INSERT INTO Production_Order (pror_id, pror_pkey, pror_docu_numb, pror_prod_fkey, pror_qty, "
                 "pror_mp_almx_fkey, pror_wip_almx_fkey, pror_pa_almx_fkey) SELECT i, "
               + chave + ", printf('%010d', i), printf('##%014d', 1 + i % 1000), 10, 'MP', 'WIP', 'PA' FROM n");
    exec_texto(serie + "INSERT INTO Ordem_Producao_Extensao (opext_pror_id, opext_varchar_01) SELECT i, 'X' FROM n");
    // Every other order was programmed, has a routing-sheet row and one item with its rows.
    exec_texto(serie
               + "INSERT INTO Production_Order_Moviment (prom_pkey, prom_pror_fkey, prom_qty) SELECT "
                 "printf('{%08X-0000-4000-8000-0000000000C0}', i), "
               + chave + ", 10 FROM n WHERE i <> " + alvo);
    exec_texto(serie
               + "INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_id, flcr_order) "
                 "SELECT printf('{%08X-0000-4000-8000-0000000000D0}', i), "
               + chave + ", printf('{%08X-0000-4000-8000-0000000000C0}', i), printf('%07d', i), 1 FROM n WHERE i <> "
               + alvo);
    exec_texto(serie
               + "INSERT INTO Process_Flow_Report_Item (flcri_id, flcri_flcr_fkey, flcri_prod_fkey) SELECT i, "
                 "printf('{%08X-0000-4000-8000-0000000000D0}', i), printf('##%014d', 1 + i % 1000) FROM n WHERE i <> "
               + alvo);
    // Items: one per other order, 50 for the order deleted (numbered past the others).
    const std::string itens = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n + " + "
        + std::to_string(kItens) + "), it(i, ordem) AS (SELECT i, CASE WHEN i > " + n + " OR i = " + alvo + " THEN "
        + alvo + " ELSE i END FROM n) ";
    exec_texto(itens
               + "INSERT INTO Production_Order_Moviment_Itens (poit_pkey, poit_pror_fkey, poit_prod_fkey, "
                 "poit_qty_estrutura) SELECT printf('{%08X-0000-4000-8000-0000000000E0}', i), "
                 "printf('{%08X-0000-4000-8000-0000000000B0}', ordem), printf('##%014d', 1 + i % 1000), 1 FROM it");
    exec_texto(itens
               + "INSERT INTO Stock_Lock (stol_pkey, stol_stoc_fkey, stol_qty, stol_poit_fkey) SELECT "
                 "printf('{%08X-0000-4000-8000-0000000000F0}', i), '{5A000000-0000-4000-8000-000000000001}', 3, "
                 "printf('{%08X-0000-4000-8000-0000000000E0}', i) FROM it");
    exec_texto(itens
               + "INSERT INTO Production_Order_Moviment_Separation_Log (prsl_pkey, prsl_poit_fkey) SELECT "
                 "printf('{%08X-0000-4000-8000-0000000000A1}', i), printf('{%08X-0000-4000-8000-0000000000E0}', i) "
                 "FROM it");
    // Two component lines an item, each with its allocation, separation and picking rows.
    for (int linha = 0; linha < 2; ++linha) {
        const std::string prhy = "printf('{%08X-0000-4000-8000-0000000000A" + std::to_string(2 + linha) + "}', i)";
        exec_texto(itens
                   + "INSERT INTO Production_Order_Moviment_History (prhy_pkey, prhy_prom_fkey, prhy_prod_fkey, "
                     "prhy_poit_fkey) SELECT "
                   + prhy
                   + ", '{00000000-0000-0000-0000-000000000000}', printf('##%014d', 1 + i % 1000), "
                     "printf('{%08X-0000-4000-8000-0000000000E0}', i) FROM it");
        exec_texto(itens + "INSERT INTO Production_Order_Moviment_History_Alloc (pral_pkey, pral_prhy_fkey) SELECT "
                   + "printf('{%08X-0000-4000-8000-0000000000A" + std::to_string(4 + linha) + "}', i), " + prhy
                   + " FROM it");
        exec_texto(
            itens + "INSERT INTO JNQ_Production_Order_Moviment_History_Separacao (pmhs_pkey, pmhs_prhy_fkey) SELECT "
            + "printf('{%08X-0000-4000-8000-0000000000A" + std::to_string(6 + linha) + "}', i), " + prhy + " FROM it");
    }
    exec_raw("INSERT INTO Production_Order_Moviment_History_Picking (pomhp_prhy_id, pomhp_qtde) SELECT prhy_id, 1 "
             "FROM Production_Order_Moviment_History");
    // Two ledger rows an order, a dependency each way, planning rows of a tenth of them.
    exec_texto(serie
               + "INSERT INTO Kardex (kard_pkey, kard_prod_fkey, kard_almx_fkey, kard_pror_fkey, kard_memo) SELECT "
                 "2 * i + k, printf('##%014d', 1 + i % 1000), 'WIP', "
               + chave + ", 'SAIDA' FROM n, (SELECT 0 AS k UNION ALL SELECT 1)");
    exec_texto(serie
               + "INSERT INTO Production_Order_Dependency (podp_pkey, podp_pror_fkey, podp_dep_pror_fkey) SELECT "
                 "printf('{%08X-0000-4000-8000-0000000000A8}', i), "
               + chave + ", printf('{%08X-0000-4000-8000-0000000000B0}', 1 + i % " + n + ") FROM n");
    exec_texto(serie
               + "INSERT INTO MRP_1 (mrp1_pkey, mrp1_requisitante_direto_pror_fkey, "
                 "mrp1_requisitante_final_pror_fkey) SELECT printf('{%08X-0000-4000-8000-0000000000A9}', i), "
               + chave + ", " + chave + " FROM n WHERE i % 10 = 0 OR i = " + alvo);
    exec_texto(serie
               + "INSERT INTO Requisition (requ_pkey, requ_pror_fkey) SELECT "
                 "printf('{%08X-0000-4000-8000-0000000000AA}', i), "
               + chave + " FROM n WHERE i % 10 = 0 OR i = " + alvo);
    exec_raw("INSERT INTO Requisition_Account (rqacc_pkey, rqacc_requ_fkey) SELECT requ_pkey, requ_pkey FROM "
             "Requisition");
    exec_raw("INSERT INTO Requisition_Liberation (relh_pkey, relh_requ_fkey) SELECT requ_pkey, requ_pkey FROM "
             "Requisition");
    exec_texto(serie
               + "INSERT INTO CRM_Follow_Up (crmf_id, crmf_pkey, crmf_pror_fkey) SELECT i, "
                 "printf('{%08X-0000-4000-8000-0000000000AB}', i), "
               + chave + " FROM n WHERE i % 10 = 0 OR i = " + alvo);
    exec_texto(serie
               + "INSERT INTO RQD_Disposicao (rqdd_pkey, rqdd_pror_fkey) SELECT "
                 "printf('{%08X-0000-4000-8000-0000000000AC}', i), "
               + chave + " FROM n WHERE i % 10 = 0 OR i = " + alvo);
    exec_raw("COMMIT");
    exec_raw("ANALYZE");
}

// One deletion of the order, in a transaction rolled back after it.
void excluir()
{
    static const QString chave = ordem(kAlvo);
    static const QString log = QStringLiteral("OP excluída pelo planejamento");
    mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
    const bool excluida = Cls_OP().Delete_OP(chave, log);
    mod_Coletor::Transacao(mod_Coletor::TRANSACAO_DESFAZER);
    if (!excluida) {
        std::fprintf(stderr, "a ordem não foi excluída\n");
        std::exit(1);
    }
}

const bench::Comandos& gravacao()
{
    static const bench::Comandos comandos = [] {
        excluir();
        g_gravador->comandos.clear();
        g_gravador->gravando = true;
        excluir();
        g_gravador->gravando = false;
        return g_gravador->comandos;
    }();
    return comandos;
}

void BM_Delete_OP(benchmark::State& state)
{
    gravacao();
    for (auto _ : state)
        excluir();
    state.counters["statements"] = double(gravacao().size());
}

void BM_Delete_OP_Raw(benchmark::State& state)
{
    bench::repetir_desfazendo(state, g_raw, gravacao());
}

} // namespace

BENCHMARK(BM_Delete_OP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delete_OP_Raw)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    preparar();

    const int varreduras = bench::imprimir_planos(g_raw, "Delete_OP", gravacao());
    std::fprintf(stderr, "full scans: %d\n\n", varreduras);
    std::printf("%lld comandos por exclusão de uma ordem de %d itens entre %d ordens\n", qint64(gravacao().size()),
                kItens, kOrdens);

    bench::Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    std::printf("\n");
    relatorio.razao("exclusão da ordem / bruta", "BM_Delete_OP", "BM_Delete_OP_Raw", 1.5);
    benchmark::Shutdown();
    mod_Coletor::gobjConexao.reset();
    return 0;
}
