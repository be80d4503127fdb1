// The production of a 50-component programming on ledgers of 100,000 rows per product: its
// posting, its reversal and a re-costing back-dated by about 1,000 ledger rows per product,
// through Cls_OP, beside the very statements each ran (the pending procedure's among them),
// recorded once and replayed on the raw SQLite handle. Each iteration on either side runs in a
// transaction rolled back after it. Prints every recorded statement's query plan first (stderr)
// and flags the full scans.
//
//   build/bench/bench_producao_op [--linhas=N] [--benchmark_filter=...]
#include "bench/banco_em_memoria.h"
#include "bench/relatorio.h"
#include "bench/repeticao.h"
#include "bench/tamanho.h"
#include "core/mod_Coletor.h"
#include "production/Cls_OP.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

using bench::exec_raw;
using bench::g_raw;

constexpr int kComponentes = 50;
// Ledger rows per product; "--linhas=N".
int g_linhas = bench::tamanho(100'000, 500);
// Rows of each product's ledger dated after the re-costed programming's end.
int g_recalculadas = bench::tamanho(1'000, 50);

const QString kOrdem = QStringLiteral("{0B000000-0000-4000-8000-000000000001}");
const QString kPostar = QStringLiteral("{A0000000-0000-4000-8000-000000000001}");
const QString kPostada = QStringLiteral("{A0000000-0000-4000-8000-000000000002}");

bench::Gravador* g_gravador = nullptr;

void exec_texto(const std::string& sql)
{
    exec_raw(sql.c_str());
}

// The first filler row's date; rows are an hour apart.
QDateTime data_da_linha(int i)
{
    return QDateTime(QDate(2010, 1, 1), QTime(0, 0)).addSecs(qint64(i) * 3600);
}

void preparar()
{
    bench::abrir_banco_em_memoria();
    auto gravador = std::make_unique<bench::Gravador>(std::move(mod_Coletor::gobjConexao));
    gravador->procedimentos_por_dentro = true;
    g_gravador = gravador.get();
    mod_Coletor::gobjConexao = std::move(gravador);
    mod_Coletor::gsDatabase_Name = QStringLiteral("PLANTA");

    const std::string linhas = std::to_string(g_linhas);
    const std::string componentes = std::to_string(kComponentes);
    exec_raw("BEGIN");
    exec_raw("INSERT INTO Almoxarifados (almx_pkey, almx_desc) VALUES ('MP', 'MATERIA PRIMA'), ('WIP', 'PROCESSO'), "
             "('PA', 'ACABADO')");
    exec_raw("INSERT INTO Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto) VALUES "
             "('SAI', 'SAIDA', 'S', 1), ('ENT', 'ENTRADA', 'E', 1)");
    exec_texto("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + componentes
               + ") INSERT INTO Product (prod_pkey, prod_desc, prod_fal3_fkey, prod_service, prod_buy__pric) SELECT "
                 "printf('P%015d', i), 'Produto ' || i, '01000001', 0, 1 + i % 7 FROM n");
    // Product 0 is the order's; each component's ledger is in work in process, the product's in
    // finished goods, and each component has its raw-material row.
    exec_texto("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + linhas
               + ") INSERT INTO Kardex (kard_pkey, kard_data, kard_moty_fkey, kard_tipo, kard_prod_fkey, "
                 "kard_almx_fkey, kard_qtde, kard_actu_qtde, kard_custo, kard_custo_medio, kard_selected_tag) SELECT "
                 "p.rowid * "
               + std::to_string(g_linhas + 1)
               + " + i, datetime('2010-01-01', '+' || i || ' hours'), 'ENT', 'E', prod_pkey, CASE prod_pkey WHEN "
                 "'P000000000000000' THEN 'PA' ELSE 'WIP' END, 1, i, 5, 5, -(p.rowid * 1000000 + i) FROM n, Product p");
    exec_raw("INSERT INTO Stock (stoc_pkey, stoc_ente, stoc_site, stoc_prod_fkey, stoc_almx_fkey, stoc_seri_numb, "
             "stoc_actu_qty, stoc_lock_qty) SELECT printf('{%08X-0000-4000-8000-000000000051}', rowid), '01', '001', "
             "prod_pkey, CASE prod_pkey WHEN 'P000000000000000' THEN 'PA' ELSE 'WIP' END, '0', (SELECT COUNT(*) FROM "
             "Kardex WHERE kard_prod_fkey = prod_pkey), 0 FROM Product");
    exec_raw("INSERT INTO Stock (stoc_pkey, stoc_ente, stoc_site, stoc_prod_fkey, stoc_almx_fkey, stoc_seri_numb, "
             "stoc_actu_qty, stoc_lock_qty) SELECT printf('{%08X-0000-4000-8000-000000000052}', rowid), '01', '001', "
             "prod_pkey, 'MP', '0', 100, 0 FROM Product WHERE prod_pkey <> 'P000000000000000'");
    exec_raw("INSERT INTO Production_Order (pror_id, pror_pkey, pror_docu_numb, pror_prod_fkey, pror_qty, "
             "pror_mp_almx_fkey, pror_wip_almx_fkey, pror_pa_almx_fkey, pror_saida_moty_fkey, pror_entrada_moty_fkey, "
             "pror_regi_date) VALUES (1, '{0B000000-0000-4000-8000-000000000001}', '0000000001', 'P000000000000000', "
             "1000, 'MP', 'WIP', 'PA', 'SAI', 'ENT', '2026-01-05 08:00:00')");
    exec_raw("INSERT INTO Production_Order_Moviment_Itens (poit_pkey, poit_pror_fkey, poit_prod_fkey, "
             "poit_qty_estrutura, poit_qty_requisitado, poit_custo_unitario) SELECT "
             "printf('{%08X-0000-4000-8000-000000000090}', rowid), '{0B000000-0000-4000-8000-000000000001}', "
             "prod_pkey, 0.5, 500, 1 FROM Product WHERE prod_pkey <> 'P000000000000000'");
    exec_raw("INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, prom_qty, prom_qty_sequencia, "
             "prom_regi_date) VALUES (1, '{A0000000-0000-4000-8000-000000000001}', "
             "'{0B000000-0000-4000-8000-000000000001}', 10, '01', '2026-01-05 08:00:00'), (2, "
             "'{A0000000-0000-4000-8000-000000000002}', '{0B000000-0000-4000-8000-000000000001}', 10, '02', "
             "'2026-01-05 08:00:00')");
    exec_raw("INSERT INTO Production_Order_Moviment_History (prhy_pkey, prhy_prom_fkey, prhy_prod_fkey, "
             "prhy_saldo_utilizado, prhy_poit_fkey) SELECT printf('{%08X-0000-4000-8000-0000000000%02d}', p.rowid, "
             "prom_id), prom_pkey, prod_pkey, 2.5, printf('{%08X-0000-4000-8000-000000000090}', p.rowid) FROM Product "
             "p, Production_Order_Moviment WHERE prod_pkey <> 'P000000000000000'");
    // Other orders, programmings and movement types, so that no table is so small that its
    // plan would read it whole.
    exec_raw("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) INSERT INTO "
             "Production_Order (pror_id, pror_pkey, pror_docu_numb, pror_prod_fkey, pror_qty, pror_mp_almx_fkey, "
             "pror_wip_almx_fkey, pror_pa_almx_fkey, pror_saida_moty_fkey, pror_entrada_moty_fkey) SELECT i, "
             "printf('{%08X-0000-4000-8000-0000000000B0}', i), printf('%010d', i), 'P000000000000000', 10, 'MP', "
             "'WIP', 'PA', 'SAI', 'ENT' FROM n");
    exec_raw("INSERT INTO Production_Order_Moviment (prom_pkey, prom_pror_fkey, prom_qty, prom_qty_sequencia) SELECT "
             "printf('{%08X-0000-4000-8000-0000000000A0}', pror_id), pror_pkey, 10, '01' FROM Production_Order WHERE "
             "pror_id > 1");
    exec_raw("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) INSERT INTO "
             "Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto) SELECT printf('T%03d', i), 'TIPO', 'E', "
             "0 FROM n");
    exec_raw("COMMIT");
    exec_raw("ANALYZE");

    // The programming the reversal and the re-costing work on, posted back-dated: its rows lie
    // before the last g_recalculadas rows of every ledger.
    const QDateTime antes = data_da_linha(g_linhas - g_recalculadas);
    QString pa = QStringLiteral("PA");
    Cls_OP op;
    if (!op.Produzir(antes, kPostada, 10, 2, antes, 7.5, 1, QStringLiteral("WIP"), pa, 0)) {
        std::fprintf(stderr, "a programação de referência não foi lançada\n");
        std::exit(1);
    }
}

enum class Trabalho { Postagem, Estorno, Recusto };

// One run of the work, in a transaction rolled back after it.
void trabalhar(Trabalho trabalho)
{
    static const QDateTime agora = data_da_linha(g_linhas + 24);
    static const QString wip = QStringLiteral("WIP");
    QString pa = QStringLiteral("PA");
    mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
    Cls_OP op;
    bool feito = false;
    switch (trabalho) {
    case Trabalho::Postagem:
        feito = op.Produzir(agora, kPostar, 10, 2, agora, 7.5, 1, wip, pa, 0);
        break;
    case Trabalho::Estorno:
        feito = op.Produzir(agora, kPostada, -10, -2, agora, 0, 1, wip, pa, 0);
        break;
    case Trabalho::Recusto:
        feito = op.Update_Cust_Prom(kPostada, true);
        break;
    }
    mod_Coletor::Transacao(mod_Coletor::TRANSACAO_DESFAZER);
    if (!feito) {
        std::fprintf(stderr, "o trabalho %d não foi feito\n", int(trabalho));
        std::exit(1);
    }
}

// What one run of a work runs, recorded once (after a first run for the look-ups made once).
const bench::Comandos& gravacao(Trabalho trabalho)
{
    static std::map<Trabalho, bench::Comandos> gravadas;
    const auto it = gravadas.find(trabalho);
    if (it != gravadas.end())
        return it->second;
    trabalhar(trabalho);
    g_gravador->comandos.clear();
    g_gravador->gravando = true;
    trabalhar(trabalho);
    g_gravador->gravando = false;
    return gravadas[trabalho] = g_gravador->comandos;
}

void BM_Trabalho(benchmark::State& state)
{
    const auto trabalho = Trabalho(state.range(0));
    state.counters["statements"] = double(gravacao(trabalho).size());
    for (auto _ : state)
        trabalhar(trabalho);
}

void BM_Trabalho_Raw(benchmark::State& state)
{
    bench::repetir_desfazendo(state, g_raw, gravacao(Trabalho(state.range(0))));
}

const char* const kNomes[] = { "postagem", "estorno", "recusto" };

} // namespace

// Each work beside its raw counterpart, so that a change of the machine's load between them
// weighs less on their ratio.
BENCHMARK(BM_Trabalho)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Trabalho_Raw)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Trabalho)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Trabalho_Raw)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Trabalho)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Trabalho_Raw)->Arg(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--linhas=", 9) == 0)
            g_linhas = std::atoi(argv[i] + 9);
    g_recalculadas = std::min(g_recalculadas, g_linhas / 2);
    benchmark::Initialize(&argc, argv);
    preparar();

    int varreduras = 0;
    for (int t = 0; t < 3; ++t)
        varreduras += bench::imprimir_planos(g_raw, kNomes[t], gravacao(Trabalho(t)));
    std::fprintf(stderr, "full scans: %d\n\n", varreduras);
    std::printf("%d linhas de kardex por produto, %d componentes; comandos: postagem %d, estorno %d, recusto %d\n",
                g_linhas, kComponentes, int(gravacao(Trabalho::Postagem).size()),
                int(gravacao(Trabalho::Estorno).size()), int(gravacao(Trabalho::Recusto).size()));

    bench::Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    std::printf("\n");
    relatorio.razao("postagem / bruta", "BM_Trabalho/0", "BM_Trabalho_Raw/0", 1.5);
    relatorio.razao("estorno / bruto", "BM_Trabalho/1", "BM_Trabalho_Raw/1", 1.5);
    relatorio.razao("recusto retroativo / bruto", "BM_Trabalho/2", "BM_Trabalho_Raw/2", 2.0);
    benchmark::Shutdown();
    mod_Coletor::gobjConexao.reset();
    return 0;
}
