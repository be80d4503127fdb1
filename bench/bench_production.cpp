// The order engine's quantity questions on 200,000 orders (one programming each) with
// 2,000,000 component items and 1,000,000 reservations: Cls_OP.Get_Saldo_EmProducao,
// Cls_OP.Get_Requerido_Programado and the capacity of a 50-component order against the very
// statements they run, translated once and run raw on the SQLite handle; and the reservations
// of a 50-item order (Cls_OP.Ajustar_Empenho, rolled back after every run) beside its
// packing-list statement alone, to show that statement's share.
//
// After the benchmarks it prints the ratio of each pair and the query plan of each statement.
//
//   build/bench/bench_production [--benchmark_filter=...]
#include "bench/banco_em_memoria.h"
#include "bench/relatorio.h"
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/db/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/connection_sqlite.h"
#include "platform/db/tsql_translate.h"
#include "production/Cls_OP.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <string>

namespace {

// With 200,000 orders the product key of an order is i % 20000, so kProduto matches ten orders (i
// = 123, 20123, …, 180123). The component key of an item is (pror_id * 10 + k) % 5000, so
// kComponente matches 400 items (k = 3, pror_id = 12, 512, …). kOrdem is the 50-component order
// seeded with pror_id 300000.
const int kOrdens = bench::tamanho(200'000, 2'000);
const QString kProduto = QStringLiteral("PA00123");
const QString kOrdem = QStringLiteral("{0B000000-0000-4000-8000-0000000B0000}");
const QString kComponente = QStringLiteral("C00123");

using bench::exec_raw;
using bench::g_raw;

// Builds the whole data set once in one transaction, then runs ANALYZE so that the plans measured
// and printed use the statistics of the full tables.
void preparar()
{
    bench::abrir_banco_em_memoria();
    // The pending-quantity statement joins pror_entrada_moty_fkey to Moviment_Type and keeps only
    // moty_movi_esto = 1, so the orders count only because this 'ENT' row exists.
    exec_raw("INSERT INTO Moviment_Type (moty_pkey, moty_tipo, moty_movi_esto) VALUES ('ENT', 'E', 1)");
    exec_raw("BEGIN");
    // 200,000 orders of 20,000 products; one programming each, 50 programmed and 10 produced.
    exec_raw(("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kOrdens)
              + ") INSERT INTO Production_Order (pror_id, pror_pkey, pror_docu_numb, pror_prod_fkey, pror_qty, "
                "pror_entrada_moty_fkey, pror_wip_almx_fkey, pror_pa_almx_fkey) SELECT i, "
                "printf('{%08X-0000-4000-8000-000000000000}', i), printf('%010d', i), printf('PA%05d', i % 20000), "
                "100, 'ENT', 'WIP', 'PA' FROM n")
                 .c_str());
    // The programming takes the order's id as its prom_id. Each order therefore has exactly one
    // programming with 40 still to produce (50 − 10), and each item of that order requires 80 of
    // its component (40 × 2).
    exec_raw("INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, prom_qty, "
             "prom_qty_produzido) SELECT pror_id, printf('{%08X-0000-4000-8000-000000000001}', pror_id), pror_pkey, "
             "50, 10 FROM Production_Order");
    // Ten items per order over 5,000 components.
    exec_raw("WITH RECURSIVE j(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM j WHERE k < 9) "
             "INSERT INTO Production_Order_Moviment_Itens (poit_pkey, poit_pror_fkey, poit_prod_fkey, "
             "poit_qty_estrutura) SELECT printf('{%08X-%04X-4000-8000-000000000002}', pror_id, k), pror_pkey, "
             "printf('C%05d', (pror_id * 10 + k) % 5000), 2 FROM Production_Order, j");
    // A million reservations on the items of the first 100,000 orders.
    exec_raw(("INSERT INTO Stock_Lock (stol_pkey, stol_stoc_fkey, stol_qty, stol_poit_fkey) SELECT "
              "printf('{%08X-0000-4000-8000-000000000003}', rowid), '{5C000000-0000-4000-8000-000000000001}', 1, "
              "poit_pkey FROM Production_Order_Moviment_Itens WHERE poit_pror_fkey IN (SELECT pror_pkey FROM "
              "Production_Order WHERE pror_id <= "
              + std::to_string(kOrdens / 2) + ")")
                 .c_str());
    // The order of 50 components whose capacity and reservations are measured, with their stock.
    exec_raw("INSERT INTO Almoxarifados (almx_pkey, almx_desc) VALUES ('MP', 'MP'), ('WIP', 'WIP')");
    // 'SAI' and the 'MP' and 'WIP' stores exist only for the measured order, which is the only
    // order given an exit movement type and a raw-material store.
    exec_raw("INSERT INTO Moviment_Type (moty_pkey, moty_tipo, moty_movi_esto) VALUES ('SAI', 'S', 1)");
    exec_raw("INSERT INTO Production_Order (pror_id, pror_pkey, pror_docu_numb, pror_prod_fkey, pror_qty, "
             "pror_entrada_moty_fkey, pror_saida_moty_fkey, pror_mp_almx_fkey, pror_wip_almx_fkey) VALUES (300000, "
             "'{0B000000-0000-4000-8000-0000000B0000}', '0000300000', 'PA99999', 100, 'ENT', 'SAI', 'MP', 'WIP')");
    // Components C00000 to C00049 are the only Product rows, so the component list's join to
    // Product returns rows only for the measured order's items.
    exec_raw("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49) "
             "INSERT INTO Product (prod_pkey, prod_desc) SELECT printf('C%05d', i), printf('COMPONENTE %d', i) FROM n");
    exec_raw("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49) "
             "INSERT INTO Production_Order_Moviment_Itens (poit_pkey, poit_pror_fkey, poit_prod_fkey, "
             "poit_qty_estrutura) SELECT printf('{0B000000-%04X-4000-8000-000000000004}', i), "
             "'{0B000000-0000-4000-8000-0000000B0000}', printf('C%05d', i), 1 FROM n");
    // Each of the 50 components gets one stock row per store, 100 rows in all, each holding 1000
    // with nothing locked. The Almoxarifados rowid in the key keeps the two rows of a component
    // distinct.
    exec_raw("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49) "
             "INSERT INTO Stock (stoc_pkey, stoc_ente, stoc_site, stoc_prod_fkey, stoc_almx_fkey, stoc_seri_numb, "
             "stoc_actu_qty, stoc_lock_qty) SELECT printf('{5C000000-%04X-4000-8000-%012X}', i, Almoxarifados.rowid), "
             "'01', '001', printf('C%05d', i), almx_pkey, '0', 1000, 0 FROM n, Almoxarifados");
    // ANALYZE follows the COMMIT so that it sees every inserted row.
    exec_raw("COMMIT");
    exec_raw("ANALYZE");
}

// The query and field out-parameters are required by the call but are discarded.
double saldo_em_producao()
{
    QString consulta, campo;
    return Cls_OP().Get_Saldo_EmProducao(kProduto, {}, 0, consulta, campo);
}

double requerido_programado()
{
    return Cls_OP().Get_Requerido_Programado(kComponente, {}, {});
}

// The statement the class runs, in SQLite's dialect, with the key bound as the class binds it.
QByteArray traduzido(const QString& tsql)
{
    return platform::db::translate_tsql(tsql).toUtf8();
}

// The pending-quantity expression appears twice: once as the selected column and once in HAVING,
// so that only orders with something still pending are returned. For PA00123 the order quantity
// less the produced amount is 100 − 10 = 90 on each of its ten orders, before the RQD and
// deviation terms are applied.
const QString kSaldoTsql = QStringLiteral(
    "SELECT MAX(pror_prod_fkey) AS pror_prod_fkey,      (MAX(pror_qty) - ISNULL(SUM(prom_qty_produzido), 0) - "
    "ISNULL((    SELECT SUM(rrqd_qtde)    FROM RQD    INNER JOIN Production_Order_Moviment ON rrqd_origem_prom_fkey "
    "= prom_pkey    WHERE prom_pror_fkey = Production_Order_Principal.pror_pkey        AND rrqd_prod_fkey = "
    "MAX(pror_prod_fkey)        AND rrqd_registro_ocorrencia = 0    GROUP BY prom_pror_fkey), 0)  + "
    "ISNULL(SUM(prom_qty_desvio),0))  AS "
    "qtde_pendente FROM Production_Order AS Production_Order_Principal (NOLOCK) LEFT JOIN Production_Order_Moviment "
    "(NOLOCK) ON pror_pkey = prom_pror_fkey INNER JOIN Moviment_Type (NOLOCK) ON pror_entrada_moty_fkey = moty_pkey "
    "WHERE    moty_movi_esto = 1 AND     pror_prod_fkey = ? GROUP BY pror_pkey, pror_docu_numb HAVING     "
    "(MAX(pror_qty) - ISNULL(SUM(prom_qty_produzido), 0) - ISNULL((    SELECT SUM(rrqd_qtde)    FROM RQD    INNER "
    "JOIN Production_Order_Moviment ON rrqd_origem_prom_fkey = prom_pkey    WHERE prom_pror_fkey = "
    "Production_Order_Principal.pror_pkey        AND rrqd_prod_fkey = MAX(pror_prod_fkey)        AND "
    "rrqd_registro_ocorrencia = 0    GROUP BY prom_pror_fkey), 0)  + ISNULL(SUM(prom_qty_desvio),0))  > 0");
// The inner join to the programming drops orders that have none, so the measured order's own items
// never add to this total. For C00123 the total is 400 items × 80 = 32,000.
const QString kRequeridoTsql
    = QStringLiteral("SELECT ISNULL(SUM((prom_qty - prom_qty_produzido) * poit_qty_estrutura), 0) AS Total "
                     "FROM Production_Order_Moviment_Itens "
                     "INNER JOIN Production_Order ON poit_pror_fkey = pror_pkey "
                     "INNER JOIN Production_Order_Moviment ON pror_pkey = prom_pror_fkey "
                     "WHERE poit_prod_fkey = ?");

const QString kComponentesTsql = QStringLiteral("SELECT prod_pkey, poit_qty_estrutura, prod_desc "
                                                "FROM Production_Order_Moviment_Itens "
                                                "INNER JOIN Product ON poit_prod_fkey = prod_pkey "
                                                "WHERE poit_pror_fkey = ? "
                                                "AND poit_prom_fkey IS NULL "
                                                "ORDER BY prod_desc");
const QString kDisponivelTsql = QStringLiteral(
    "SELECT SUM(stoc_actu_qty) AS stoc_actu_qty FROM Stock (NOLOCK) WHERE stoc_prod_fkey = ? AND stoc_almx_fkey = ?");
const QString kReservadoTsql = QStringLiteral(
    "SELECT SUM(stoc_lock_qty) AS stoc_lock_qty FROM Stock (NOLOCK) WHERE stoc_prod_fkey = ? AND stoc_almx_fkey = ?");
const QString kRomaneioTsql = QStringLiteral(
    "UPDATE Production_Order SET pror_romaneio_concluido = 1 WHERE pror_pkey IN (    SELECT DISTINCT prom_pror_fkey"
    "    FROM Production_Order_Moviment    WHERE (NOT prom_romaneio_fiou_fkey IS NULL OR prom_romaneio_cancelado = 1)"
    "        AND prom_pror_fkey NOT IN (            SELECT DISTINCT poit_pror_fkey            FROM Stock_Lock"
    "            INNER JOIN Production_Order_Moviment_Itens ON stol_poit_fkey = poit_pkey            WHERE Not "
    "stol_poit_fkey Is Null        ))");

// Times one statement run raw. The statement is prepared once outside the timing loop, and each
// iteration binds the key, steps through all rows, sums one column and resets. The key is bound as
// SQLITE_STATIC, which is valid because valor outlives the statement.
void bruto(benchmark::State& state, const QString& tsql, const QString& chave)
{
    const QByteArray sql = traduzido(tsql);
    const QByteArray valor = chave.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(g_raw, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(g_raw));
        return;
    }
    for (auto _ : state) {
        sqlite3_bind_text(stmt, 1, valor.constData(), int(valor.size()), SQLITE_STATIC);
        double total = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            total += sqlite3_column_double(stmt, 1 < sqlite3_column_count(stmt) ? 1 : 0);
        benchmark::DoNotOptimize(total);
        // Reset lets the next iteration step the same prepared statement from its first row again.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
}

void BM_Saldo_EmProducao(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(saldo_em_producao());
}

void BM_Saldo_EmProducao_Bruto(benchmark::State& state)
{
    bruto(state, kSaldoTsql, kProduto);
}

void BM_Requerido_Programado(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(requerido_programado());
}

void BM_Requerido_Programado_Bruto(benchmark::State& state)
{
    bruto(state, kRequeridoTsql, kComponente);
}

void BM_Capacidade(benchmark::State& state)
{
    for (auto _ : state) {
        double possivel = 0, pendente = 0;
        Cls_OP().Capacidade_Atendimento(kOrdem, QStringLiteral("MP"), false, possivel, pendente);
        benchmark::DoNotOptimize(possivel);
    }
}

// Prepared statements are kept across iterations. BM_Capacidade_Bruto therefore pays only binding
// and stepping inside its loop.
sqlite3_stmt* preparado(const QString& tsql)
{
    const QByteArray sql = traduzido(tsql);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(g_raw, sql.constData(), -1, &stmt, nullptr);
    return stmt;
}

// Binds the values to parameters 1, 2, … in order and reads column 0 of the first row only. A
// missing row gives 0, and so does a SUM over no rows, because SQLite reads NULL as 0.0.
// SQLITE_TRANSIENT is used because the values are often temporaries that die before the step.
double uma_linha(sqlite3_stmt* stmt, std::initializer_list<QByteArray> valores)
{
    int i = 0;
    for (const QByteArray& v : valores)
        sqlite3_bind_text(stmt, ++i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    const double valor = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_double(stmt, 0) : 0;
    sqlite3_reset(stmt);
    return valor;
}

// The capacity's own statements run raw: the pending quantity, the component list, and per
// component its stock (available and reserved) and the other orders' requirement.
void BM_Capacidade_Bruto(benchmark::State& state)
{
    sqlite3_stmt* componentes = preparado(kComponentesTsql);
    sqlite3_stmt* disponivel = preparado(kDisponivelTsql);
    sqlite3_stmt* reservado = preparado(kReservadoTsql);
    // The appended parameter excludes the measured order itself, so uma_linha must bind the
    // product first and the order second.
    sqlite3_stmt* requerido = preparado(kRequeridoTsql + QStringLiteral(" AND pror_pkey <> ?"));
    sqlite3_stmt* pendente = preparado(
        QStringLiteral("SELECT MAX(pror_qty) - ISNULL(SUM(prom_qty_produzido),0) AS qtde_pendente FROM "
                       "Production_Order AS Production_Order_Principal LEFT JOIN Production_Order_Moviment ON "
                       "pror_pkey = prom_pror_fkey WHERE pror_pkey = ? GROUP BY pror_pkey, pror_docu_numb"));
    const QByteArray ordem = kOrdem.toUtf8();
    for (auto _ : state) {
        // Starts the minimum far above any real ratio, so the first component with a positive
        // structure quantity sets it. If there are no such components the value stays 1E+133.
        double minimo = 1E+133;
        benchmark::DoNotOptimize(uma_linha(pendente, { ordem }));
        sqlite3_bind_text(componentes, 1, ordem.constData(), int(ordem.size()), SQLITE_STATIC);
        while (sqlite3_step(componentes) == SQLITE_ROW) {
            // The product key is copied into a QByteArray because uma_linha takes its values as
            // QByteArrays.
            const QByteArray produto(reinterpret_cast<const char*>(sqlite3_column_text(componentes, 0)));
            const double q = sqlite3_column_double(componentes, 1);
            const double fisico = uma_linha(disponivel, { produto, "MP" }) + uma_linha(reservado, { produto, "MP" });
            const double livre = fisico - uma_linha(requerido, { produto, ordem });
            // Components with a zero or negative structure quantity are skipped, which also avoids
            // dividing by zero.
            if (q > 0 && livre / q < minimo)
                minimo = livre / q;
        }
        // Reset here leaves the component list ready to be rebound and stepped from the start on
        // the next iteration.
        sqlite3_reset(componentes);
        benchmark::DoNotOptimize(minimo);
    }
    for (sqlite3_stmt* s : { componentes, disponivel, reservado, requerido, pendente })
        sqlite3_finalize(s);
}

// Only the adjustment (with its begin) is timed; the rollback runs with the timer paused. Undoing
// every run keeps each iteration working on the same reservations.
void BM_Ajustar_Empenho(benchmark::State& state)
{
    for (auto _ : state) {
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
        Cls_OP().Ajustar_Empenho(kOrdem, {});
        state.PauseTiming();
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_DESFAZER);
        state.ResumeTiming();
    }
}

// Times the packing-list UPDATE on its own, in the same begin/rollback frame as
// BM_Ajustar_Empenho, so the two times can be compared directly.
void BM_Romaneio_Sozinho(benchmark::State& state)
{
    for (auto _ : state) {
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
        mod_Coletor::Executar_SQL(kRomaneioTsql);
        state.PauseTiming();
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_DESFAZER);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_Saldo_EmProducao)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Saldo_EmProducao_Bruto)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Requerido_Programado)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Requerido_Programado_Bruto)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Capacidade)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Capacidade_Bruto)->Unit(benchmark::kMillisecond);
// A fixed 10 iterations makes Google Benchmark add "/iterations:10" to the name, which is the name
// main looks up.
BENCHMARK(BM_Ajustar_Empenho)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Romaneio_Sozinho)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    preparar();
    // The two values are printed once before timing. With the default size the requirement of
    // C00123 comes to 32,000.
    std::printf("saldo em producao: %.2f; requerido programado: %.2f\n", saldo_em_producao(), requerido_programado());

    bench::Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    // Pairs each class benchmark with its raw counterpart by appending "_Bruto", for example
    // BM_Capacidade with BM_Capacidade_Bruto.
    for (const std::string nome : { "BM_Saldo_EmProducao", "BM_Requerido_Programado", "BM_Capacidade" })
        relatorio.razao(nome + " / bruto", nome, nome + "_Bruto", 1.5);
    bench::imprimir_plano(QStringLiteral("Get_Saldo_EmProducao"), traduzido(kSaldoTsql));
    // The check for a positive time keeps the packing-list share from dividing by zero.
    if (relatorio.tempo("BM_Ajustar_Empenho/iterations:10") > 0)
        std::printf("parte do romaneio em Ajustar_Empenho: %.0f%%\n",
                    100 * relatorio.tempo("BM_Romaneio_Sozinho/iterations:10")
                        / relatorio.tempo("BM_Ajustar_Empenho/iterations:10"));
    bench::imprimir_plano(QStringLiteral("Get_Requerido_Programado"), traduzido(kRequeridoTsql));
    bench::imprimir_plano(QStringLiteral("componentes da capacidade"), traduzido(kComponentesTsql));
    bench::imprimir_plano(QStringLiteral("romaneio concluido"), traduzido(kRomaneioTsql));
    // Releases the global connection explicitly before main returns and app is destroyed.
    mod_Coletor::gobjConexao.reset();
    return 0;
}
