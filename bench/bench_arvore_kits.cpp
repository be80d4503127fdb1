// Tree levels and kit re-costing over 5,000 kits among 200,000 products (4,000 kits that share
// 800 sub-assemblies, which share 200 lower ones: three levels), through Cls_Product, against
// the same work written straight for SQLite: for the levels one read of the kits and of the
// items, the levels in C++ and one prepared update; for the re-costing, per kit, the items'
// refresh, the sum, the kit's update and its log, prepared once. Each run sits in a transaction
// rolled back after it.
//
// After the benchmarks it prints the ratios, the statements per kit of each run (counted on the
// handle: they stay flat however many paths lead to a product) and the query plans.
//
//   build/bench/bench_arvore_kits [--benchmark_filter=...]
#include "bench/banco_em_memoria.h"
#include "core/mod_Coletor.h"
#include "products/Cls_Product.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Kit count the statement totals are divided by.
constexpr int kKits = 5000;
// Each slot adds the elapsed time divided by the iteration count, so after all iterations it holds
// the mean milliseconds per run.
double g_ms[4] = {}; // levels, raw levels, re-costing, raw re-costing
// Statements counted on the handle in the last iteration of each benchmark, in the order of g_ms.
qint64 g_comandos[4] = {};

using bench::exec_raw;
using bench::g_raw;

// Nobody watches the runs here.
class SemProgresso final : public core::Progresso
{
public:
    // The progress calls do nothing, so they add no cost to the timings.
    void definir_maximo(int) override { }
    void definir_valor(int) override { }
    void definir_texto(const QString&) override { }
};
SemProgresso g_sem_progresso;

// Fills the in-memory database with 200,000 products in one transaction. Products 1 to 5,000 get
// bills 'B1' to 'B5000'; the rest are plain. Keys pad the number to 14 digits after "##", and cost
// is (i % 50) + 1: product 7 is '##00000000000007' with bill 'B7' and cost 8.
void preparar()
{
    bench::abrir_banco_em_memoria();
    exec_raw("BEGIN");
    exec_raw("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
             "INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc, prod_buy__pric, prod_service, "
             "prod_prmo_fkey, prod_gain_perc) "
             "SELECT printf('##%014d', i), 'C' || i, 'Produto ' || i, (i % 50) + 1, 0, "
             "CASE WHEN i <= 5000 THEN 'B' || i END, 10 FROM n");
    exec_raw("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
             "INSERT INTO Product_Mount (prmo_pkey, prmo_ignorar_reprocesso) SELECT 'B' || i, 0 FROM n");
    // Kits 1-4000 hold two of the 800 sub-assemblies 4001-4800 and two plain components; those
    // hold two of the 200 lower ones 4801-5000 and two plain ones; the lower ones three plain.
    exec_raw("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000), "
             "itens(kit, comp, ordem) AS ("
             "SELECT i, 4001 + (i % 800), 1 FROM n WHERE i <= 4000 UNION ALL "
             "SELECT i, 4001 + ((i * 7 + 1) % 800), 2 FROM n WHERE i <= 4000 UNION ALL "
             "SELECT i, 4801 + (i % 200), 1 FROM n WHERE i > 4000 AND i <= 4800 UNION ALL "
             "SELECT i, 4801 + ((i * 3 + 1) % 200), 2 FROM n WHERE i > 4000 AND i <= 4800 UNION ALL "
             "SELECT i, 5001 + ((i * 13) % 195000), 3 FROM n UNION ALL "
             "SELECT i, 5001 + ((i * 17 + 5) % 195000), 4 FROM n UNION ALL "
             "SELECT i, 5001 + ((i * 19 + 9) % 195000), 5 FROM n WHERE i > 4800) "
             "INSERT INTO Product_Mount_Iten (prmi_pkey, prmi_prmo_fkey, prmi_prod_fkey, prmi_qty, prmi_order) "
             "SELECT printf('{%08X-0000-4000-8000-%012d}', kit, ordem), 'B' || kit, printf('##%014d', comp), 2, "
             "ordem FROM itens");
    exec_raw("COMMIT");
    // Planner statistics on the filled tables, so the printed plans and the timings reflect this
    // data.
    exec_raw("ANALYZE");
    Cls_Product().Calculate_Tree_Level(g_sem_progresso); // the re-costing reads the levels
}

// Any statement that fails to prepare ends the run.
sqlite3_stmt* preparar_sql(const char* sql)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(g_raw, sql, -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(g_raw));
        std::exit(1);
    }
    return s;
}

// A NULL column reads as an empty string.
std::string texto(sqlite3_stmt* s, int coluna)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, coluna));
    return t ? t : std::string();
}

// Computes levels from two reads. entrada holds every kit that is an item of another kit, each
// starting at level 1. An item's level is one more than its deepest parent kit of level 1 or more,
// memoised in nivel. Sub-assembly 4001 is 1, lower assembly 4801 inside it is 2, a plain part of
// 4001 is 2, and a plain part of kit 1 is 0, since kit 1 is in no bill.
void niveis_brutos()
{
    std::vector<std::pair<std::string, std::string>> kits;
    sqlite3_stmt* ler_kits
        = preparar_sql("SELECT prod_pkey, prod_prmo_fkey FROM Product WHERE prod_prmo_fkey IS NOT NULL");
    while (sqlite3_step(ler_kits) == SQLITE_ROW)
        kits.emplace_back(texto(ler_kits, 0), texto(ler_kits, 1));
    sqlite3_finalize(ler_kits);
    std::unordered_map<std::string, std::vector<std::string>> itens, itens_com_bill, pais;
    sqlite3_stmt* ler_itens = preparar_sql("SELECT prmi_prmo_fkey, prmi_prod_fkey, prod_prmo_fkey FROM "
                                           "Product_Mount_Iten JOIN Product ON prmi_prod_fkey = prod_pkey");
    while (sqlite3_step(ler_itens) == SQLITE_ROW) {
        itens[texto(ler_itens, 0)].push_back(texto(ler_itens, 1));
        if (sqlite3_column_type(ler_itens, 2) != SQLITE_NULL)
            itens_com_bill[texto(ler_itens, 0)].push_back(texto(ler_itens, 1));
    }
    sqlite3_finalize(ler_itens);
    std::unordered_set<std::string> entrada;
    for (const auto& [kit, bill] : kits) {
        for (const auto& c : itens_com_bill[bill])
            entrada.insert(c);
        for (const auto& i : itens[bill])
            pais[i].push_back(kit);
    }
    std::unordered_map<std::string, int> nivel;
    std::function<int(const std::string&)> calcular = [&](const std::string& p) {
        if (auto it = nivel.find(p); it != nivel.end())
            return it->second;
        int melhor = entrada.count(p) ? 1 : 0;
        for (const auto& pai : pais[p])
            if (const int n = calcular(pai); n >= 1)
                melhor = std::max(melhor, n + 1);
        nivel[p] = melhor;
        return melhor;
    };
    // Levels are computed only for items, so top kits keep the 0 written below.
    for (const auto& [kit, bill] : kits)
        for (const auto& i : itens[bill])
            calcular(i);
    // Clears every level first; only positive levels are then written one by one.
    exec_raw("UPDATE Product SET prod_nivel_arvore = 0 WHERE prod_nivel_arvore IS NULL OR prod_nivel_arvore <> 0");
    sqlite3_stmt* gravar = preparar_sql("UPDATE Product SET prod_nivel_arvore = ? WHERE prod_pkey = ?");
    for (const auto& [p, n] : nivel) {
        if (n <= 0)
            continue;
        sqlite3_bind_int(gravar, 1, n);
        sqlite3_bind_text(gravar, 2, p.c_str(), -1, SQLITE_STATIC);
        sqlite3_step(gravar);
        sqlite3_reset(gravar);
    }
    sqlite3_finalize(gravar);
}

// Re-costs kits by descending level, so lower assemblies (level 2) are priced before the
// sub-assemblies (level 1) that hold them, and those before the top kits. A lower assembly holding
// three parts of cost c1 to c3 at quantity 2 comes to 2·(c1 + c2 + c3).
void recusto_bruto()
{
    sqlite3_stmt* kits = preparar_sql(
        "SELECT prod_pkey, prod_prmo_fkey FROM Product JOIN Product_Mount ON prod_prmo_fkey = prmo_pkey WHERE "
        "prod_prmo_fkey IS NOT NULL AND prod_nivel_arvore >= 0 AND prmo_ignorar_reprocesso = 0 ORDER BY "
        "prod_nivel_arvore DESC");
    sqlite3_stmt* refrescar = preparar_sql("UPDATE Product_Mount_Iten SET prmi_unit_cust = Product.prod_buy__pric "
                                           "FROM Product WHERE prmi_prod_fkey = Product.prod_pkey AND "
                                           "prmi_prmo_fkey = ?");
    sqlite3_stmt* somar = preparar_sql("SELECT SUM(prod_buy__pric * prmi_qty) FROM Product_Mount_Iten JOIN Product ON "
                                       "prmi_prod_fkey = prod_pkey WHERE prmi_prmo_fkey = ? GROUP BY prmi_prmo_fkey");
    sqlite3_stmt* custo = preparar_sql("UPDATE Product SET prod_buy__pric = ? WHERE prod_pkey = ?");
    sqlite3_stmt* log = preparar_sql("INSERT INTO Produto_Custo_Log (prclg_prod_fkey, prclg_data, prclg_cuse_fkey, "
                                     "prclg_custo, prclg_fonte, prclg_build, prclg_observacoes) VALUES (?, "
                                     "'2026-03-10 08:00:00', '0000000000', ?, 'Reprocesso', 'Orvenar', 'obs')");
    while (sqlite3_step(kits) == SQLITE_ROW) {
        const std::string kit = texto(kits, 0);
        const std::string bill = texto(kits, 1);
        sqlite3_bind_text(refrescar, 1, bill.c_str(), -1, SQLITE_STATIC);
        sqlite3_step(refrescar);
        sqlite3_reset(refrescar);
        sqlite3_bind_text(somar, 1, bill.c_str(), -1, SQLITE_STATIC);
        // A bill without items gives no row because of GROUP BY, so the kit keeps its cost and
        // gets no log line.
        if (sqlite3_step(somar) == SQLITE_ROW) {
            const double soma = sqlite3_column_double(somar, 0);
            sqlite3_bind_double(custo, 1, soma);
            sqlite3_bind_text(custo, 2, kit.c_str(), -1, SQLITE_STATIC);
            sqlite3_step(custo);
            sqlite3_reset(custo);
            sqlite3_bind_text(log, 1, kit.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_double(log, 2, soma);
            sqlite3_step(log);
            sqlite3_reset(log);
        }
        sqlite3_reset(somar);
    }
    for (sqlite3_stmt* s : { kits, refrescar, somar, custo, log })
        sqlite3_finalize(s);
}

// Beginning the transaction and attaching the statement counter stay outside the timing, as do
// detaching it and undoing the work. Each iteration therefore measures only the work on the same
// starting data.
void rodada(benchmark::State& state, int qual, const std::function<void()>& trabalho)
{
    for (auto _ : state) {
        state.PauseTiming();
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
        qint64 comandos = 0;
        sqlite3_trace_v2(g_raw, SQLITE_TRACE_STMT, bench::contar_comando, &comandos);
        state.ResumeTiming();
        QElapsedTimer relogio;
        relogio.start();
        trabalho();
        const double ms = double(relogio.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        sqlite3_trace_v2(g_raw, 0, nullptr, nullptr);
        g_ms[qual] += ms / double(state.max_iterations);
        g_comandos[qual] = comandos;
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_DESFAZER);
        state.ResumeTiming();
    }
}

void BM_Niveis(benchmark::State& s)
{
    rodada(s, 0, [] { Cls_Product().Calculate_Tree_Level(g_sem_progresso); });
}
void BM_Niveis_Bruto(benchmark::State& s)
{
    rodada(s, 1, niveis_brutos);
}
void BM_Recusto(benchmark::State& s)
{
    rodada(s, 2, [] { Cls_Product().Calculate_Tree_Level_Cust(g_sem_progresso, 0, true, false, false, false, false); });
}
void BM_Recusto_Bruto(benchmark::State& s)
{
    rodada(s, 3, recusto_bruto);
}

} // namespace

// Three iterations each, since every run rebuilds levels or costs for all 5,000 kits.
BENCHMARK(BM_Niveis)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Niveis_Bruto)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Recusto)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Recusto_Bruto)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    preparar();
    benchmark::RunSpecifiedBenchmarks();
    // The ratios print only when both raw benchmarks ran, as a filter may skip them.
    if (g_ms[1] > 0 && g_ms[3] > 0)
        std::printf("\nníveis / brutos: %.2fx; recusto / bruto: %.2fx\n", g_ms[0] / g_ms[1], g_ms[2] / g_ms[3]);
    std::printf("comandos por kit: níveis %.2f (brutos %.2f), recusto %.2f (bruto %.2f)\n",
                double(g_comandos[0]) / kKits, double(g_comandos[1]) / kKits, double(g_comandos[2]) / kKits,
                double(g_comandos[3]) / kKits);
    // Plans of the raw statements, with a literal bill or product key where the runs bind one.
    const auto plano = [](const char* sql) { bench::imprimir_plano(QString::fromUtf8(sql), QByteArray(sql)); };
    plano("SELECT prod_pkey, prod_prmo_fkey FROM Product WHERE prod_prmo_fkey IS NOT NULL");
    plano("SELECT prod_pkey, prod_prmo_fkey FROM Product JOIN Product_Mount ON prod_prmo_fkey = prmo_pkey WHERE "
          "prod_prmo_fkey IS NOT NULL AND prod_nivel_arvore >= 0 AND prmo_ignorar_reprocesso = 0 ORDER BY "
          "prod_nivel_arvore DESC");
    plano("UPDATE Product_Mount_Iten SET prmi_unit_cust = Product.prod_buy__pric FROM Product WHERE "
          "prmi_prod_fkey = Product.prod_pkey AND prmi_prmo_fkey = 'B1'");
    plano("SELECT SUM(prod_buy__pric * prmi_qty) FROM Product_Mount_Iten JOIN Product ON prmi_prod_fkey = prod_pkey "
          "WHERE prmi_prmo_fkey = 'B1' GROUP BY prmi_prmo_fkey");
    plano("SELECT prclg_id FROM Produto_Custo_Log WHERE prclg_prod_fkey = '##00000000000001'");
    // The shared connection is closed before the QCoreApplication goes.
    mod_Coletor::gobjConexao.reset();
    return 0;
}
