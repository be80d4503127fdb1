// The routing-sheet editor on 2,000,000 sheet rows (10,000 batches of 200): the label groups of a
// 200-row batch, and carrying 20 activities to a batch, each through the library against the
// same statements run raw on the SQLite handle in one write transaction; and the screen's load
// of a 200-row batch (its order's products, routes, sheet and filter) against the statements it
// ran, recorded once and replayed raw, and against the load of a 400-row batch.
//
// After the benchmarks it prints the ratio of each pair and the query plans of the reads.
//
//   build/bench/bench_editor_ficha [--benchmark_filter=...]
#include "bench/banco_em_memoria.h"
#include "bench/relatorio.h"
#include "bench/repeticao.h"
#include "core/mod_Coletor.h"
#include "platform/db/tsql_translate.h"
#include "routing/Editor_Ficha.h"
#include "routing/Ficha_Circulante_Leitura.h"
#include "routing/frmOP_FlowProcess.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

const int kLinhas = bench::tamanho(2'000'000, 20'000);
// At full size the table holds 2,000,000 / 200 = 10,000 batches, so kLote names batch 5,000, hex
// 1388, as {00001388-0000-4000-8000-000000000001}. That is the key preparar gives rows 1,000,000
// to 1,000,199 through printf('%08X', i / 200). The toUpper is needed because arg writes hex in
// lower case while printf's %X writes upper case.
constexpr int kPorLote = 200;
// A batch in the middle of the table, and a new batch the activities are carried to.
const QString kLote
    = QStringLiteral("{%1-0000-4000-8000-000000000001}").arg(kLinhas / kPorLote / 2, 8, 16, QLatin1Char('0')).toUpper();
// The batch's production order, the one the screen loads.
const QString kOrdemDoLote
    = QStringLiteral("{%1-0000-4000-8000-000000000000}").arg(kLinhas / kPorLote / 2, 8, 16, QLatin1Char('0')).toUpper();
// Routes of each of the 5,000 products the sheet rows name.
const int kRotasPorProduto = bench::tamanho(10, 2);
// No row made by preparar carries this batch key (batch numbers stop at 10,000), so each carry
// starts on an empty batch. esvaziar_lote_novo returns it to that state.
const QString kLoteNovo = QStringLiteral("{FFFFFFFF-0000-4000-8000-000000000001}");
// A batch of twice the rows of the others, of the same order, to show the load growing with the
// rows and no faster.
const QString kLoteDobro = QStringLiteral("{FFFFFFFE-0000-4000-8000-000000000001}");
// Order of the new batch; preparar inserts no Production_Order row with this key.
const QString kOrdem = QStringLiteral("{FFFFFFFF-0000-4000-8000-000000000000}");

using bench::exec_raw;
using bench::g_raw;

// Non-owning: mod_Coletor::gobjConexao owns the recorder from preparar until main resets it, so
// the pointer is only valid between the two.
bench::Gravador* g_gravador = nullptr;

// Wraps the connection in a recorder so that every statement the library runs passes through it.
// It then loads all rows in one transaction and runs ANALYZE, so the plans printed later use real
// row counts.
void preparar()
{
    bench::abrir_banco_em_memoria();
    // The raw pointer is taken before ownership moves into gobjConexao; after the move the
    // unique_ptr is empty.
    auto gravador = std::make_unique<bench::Gravador>(std::move(mod_Coletor::gobjConexao));
    g_gravador = gravador.get();
    mod_Coletor::gobjConexao = std::move(gravador);
    exec_raw("BEGIN");
    // Row i goes to batch and order i / 200, with flcr_order 1..200 and operation code 10..2000
    // inside its batch, and product i % 5000. flcr_id runs X000000001 to X002000000 at full size.
    exec_raw(("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kLinhas - 1)
              + ") INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, "
                "flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, "
                "flcr_sequencia) SELECT printf('{%08X-0000-4000-8000-00000000F1C0}', i), "
                "printf('{%08X-0000-4000-8000-000000000000}', i / 200), "
                "printf('{%08X-0000-4000-8000-000000000001}', i / 200), printf('P%05d', i % 5000), "
                "'{C0000000-0000-4000-8000-000000000001}', '030001', ((i % 200) + 1) * 10, 1.5, "
                "printf('X%09d', i + 1), (i % 200) + 1, 0 FROM n")
                 .c_str());
    // The 400-row batch belongs to kLote's order. Its ids start at kLinhas + 1, just past the ids
    // above, and its flcr_order runs 1..400.
    exec_raw(("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
              + std::to_string(2 * kPorLote - 1)
              + ") INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, "
                "flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, "
                "flcr_sequencia) SELECT printf('{%08X-0000-4000-8000-00000000F1C1}', i), '"
              + kOrdemDoLote.toStdString() + "', '" + kLoteDobro.toStdString()
              + "', printf('P%05d', i % 5000), '{C0000000-0000-4000-8000-000000000001}', '030001', "
                "(i + 1) * 10, 1.5, printf('X%09d', i + "
              + std::to_string(kLinhas + 1) + "), i + 1, 0 FROM n")
                 .c_str());
    // The one operation every sheet row and route names.
    exec_raw("INSERT INTO Operations_And_Activities (oper_pkey, oper_id, oper_desc) "
             "VALUES ('{C0000000-0000-4000-8000-000000000001}', 1, 'Tornear')");
    // What the screen's load joins: the products, the equipment, an order per batch (its product
    // and two items), and the products' routes.
    exec_raw("INSERT INTO Our_Equipments (ouqu_pkey, ouqu_desc, ouqu_memo) VALUES ('030001', 'TORNO 1', 'CNC')");
    // A plant's other operations and equipments, so that the planner sees tables of their
    // usual size rather than a single row it would rather scan.
    exec_raw("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
             "INSERT INTO Operations_And_Activities (oper_pkey, oper_id, oper_desc) "
             "SELECT printf('{C0000000-0000-4000-8000-%012X}', i), i, printf('OPERACAO %d', i) FROM n");
    // Codes 030002..030200 are kept apart from the 030001 inserted above, which the sheet rows
    // use.
    exec_raw("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
             "INSERT INTO Our_Equipments (ouqu_pkey, ouqu_desc) SELECT printf('03%04d', i), printf('TORNO %d', i) "
             "FROM n");
    // P00000..P04999, the same codes the sheet rows reach through i % 5000.
    exec_raw("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4999) "
             "INSERT INTO Product (prod_pkey, prod_desc) SELECT printf('P%05d', i), printf('PRODUTO %05d', i) FROM n");
    // The largest order number, so there is one order per batch, each sharing its batch's number.
    const std::string ordens = std::to_string(kLinhas / kPorLote - 1);
    exec_raw(("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + ordens
              + ") INSERT INTO Production_Order (pror_pkey, pror_docu_numb, pror_prod_fkey) "
                "SELECT printf('{%08X-0000-4000-8000-000000000000}', i), printf('%d', i + 1), "
                "printf('P%05d', (i * 3) % 5000) FROM n")
                 .c_str());
    // SQLite evaluates "ordens * 2 + 1" itself, giving two items per order. Order 5,000 has
    // product P00000 (15,000 % 5,000) and items P00001 and P00002, three distinct products with
    // routes, as main's check of 3 expects.
    exec_raw(
        ("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + ordens
         + " * 2 + 1) INSERT INTO Production_Order_Moviment_Itens (poit_pkey, poit_pror_fkey, poit_prod_fkey) "
           "SELECT printf('{%08X-0000-4000-8000-00000000A17E}', i), "
           "printf('{%08X-0000-4000-8000-000000000000}', i / 2), printf('P%05d', ((i / 2) * 3 + 1 + i % 2) % 5000) "
           "FROM n")
            .c_str());
    // kRotasPorProduto routes per product, each naming the product as both master and child.
    // Operation codes run 10, 20, ... and the route group is one of G0, G1 or G2.
    exec_raw(("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
              + std::to_string(5000 * kRotasPorProduto - 1)
              + ") INSERT INTO Process_Flow (prfl_pkey, prfl_master_prod_fkey, prfl_child_prod_fkey, prfl_oper_fkey, "
                "prfl_ouqu_fkey, prfl_tempo_padrao, prfl_oper_code, prfl_grupo) "
                "SELECT printf('{%08X-0000-4000-8000-0000000000F0}', i), printf('P%05d', i / "
              + std::to_string(kRotasPorProduto) + "), printf('P%05d', i / " + std::to_string(kRotasPorProduto)
              + "), '{C0000000-0000-4000-8000-000000000001}', '030001', 2.5, printf('%d', (i % "
              + std::to_string(kRotasPorProduto) + " + 1) * 10), printf('G%d', i % 3) FROM n")
                 .c_str());
    exec_raw("COMMIT");
    // Runs after COMMIT so the statistics cover all loaded rows.
    exec_raw("ANALYZE");
}

// T-SQL texts of the raw sides. They go through translate_tsql before preparing, as the library's
// own statements do.
const QString kChavesTsql
    = QStringLiteral("SELECT flcr_pkey FROM Process_Flow_Report WHERE flcr_prom_fkey = ? ORDER BY flcr_order, flcr_id");
const QString kGrupoTsql = QStringLiteral("UPDATE Process_Flow_Report SET flcr_grupo_etiqueta = ? WHERE flcr_pkey = ?");
const QString kLimparTsql = QStringLiteral("DELETE FROM Report_Product_Etiquetas WHERE prom_pkey = ?");
const QString kEtiquetaTsql
    = QStringLiteral("INSERT INTO Report_Product_Etiquetas (ordem_etiquetas, prom_pkey) VALUES (?, ?)");
// The raw side binds "X" and "Y", so the range covers every id beginning with X.
const QString kCodigoTsql
    = QStringLiteral("SELECT MAX(flcr_id) AS Ultimo FROM Process_Flow_Report WHERE flcr_id >= ? AND flcr_id < ?");
// ISNULL turns an empty batch's MAX into 0, so its first row gets order 1.
const QString kOrdemTsql = QStringLiteral(
    "SELECT ISNULL(MAX(flcr_order), 0) + 1 AS Proximo FROM Process_Flow_Report WHERE flcr_prom_fkey = ?");
const QString kInserirTsql = QStringLiteral(
    "INSERT INTO Process_Flow_Report (flcr_prod_fkey, flcr_ouqu_fkey, flcr_oper_fkey, flcr_tempo_padrao, "
    "flcr_pror_fkey, flcr_prom_fkey, flcr_prfl_fkey, flcr_pkey, flcr_order, flcr_oper_code, flcr_id) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, NEWID(), ?, ?, ?)");

// Exits the program when a statement does not prepare, printing SQLite's message and the
// translated text. The caller finalizes the statement.
sqlite3_stmt* preparado(const QString& tsql)
{
    const QByteArray sql = platform::db::translate_tsql(tsql).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(g_raw, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n%s\n", sqlite3_errmsg(g_raw), sql.constData());
        std::exit(1);
    }
    return stmt;
}

void texto(sqlite3_stmt* stmt, int i, const QByteArray& valor)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries such as QByteArray::number(g)
    // can be bound.
    sqlite3_bind_text(stmt, i, valor.constData(), int(valor.size()), SQLITE_TRANSIENT);
}

// Library side: the label groups of kLote, recomputed from its rows each iteration.
void BM_Etiquetas(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ficha_circulante::Preparar_Etiquetas(kLote));
}

// Each statement is prepared once outside the loop, and each iteration runs in its own write
// transaction.
void BM_Etiquetas_Bruto(benchmark::State& state)
{
    sqlite3_stmt* chaves = preparado(kChavesTsql);
    sqlite3_stmt* grupo = preparado(kGrupoTsql);
    sqlite3_stmt* limpar = preparado(kLimparTsql);
    sqlite3_stmt* etiqueta = preparado(kEtiquetaTsql);
    const QByteArray lote = kLote.toUtf8();
    std::vector<std::string> lidas;
    for (auto _ : state) {
        exec_raw("BEGIN IMMEDIATE");
        lidas.clear();
        texto(chaves, 1, lote);
        // The keys come back in flcr_order, flcr_id order, so the group numbers below follow the
        // sheet's order.
        while (sqlite3_step(chaves) == SQLITE_ROW)
            lidas.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(chaves, 0)));
        sqlite3_reset(chaves);
        for (std::size_t k = 0; k < lidas.size(); ++k) {
            // Nine rows per label group: rows 0..8 get group 1, and rows 198..199 of a 200-row
            // batch get group 23.
            sqlite3_bind_int(grupo, 1, int(k / 9 + 1));
            // SQLITE_STATIC binds without a copy; lidas keeps the string while the statement
            // steps.
            sqlite3_bind_text(grupo, 2, lidas[k].c_str(), -1, SQLITE_STATIC);
            sqlite3_step(grupo);
            sqlite3_reset(grupo);
        }
        // The batch's labels are deleted before insertion, so each iteration ends with one label
        // per group rather than adding to the last one's.
        texto(limpar, 1, lote);
        sqlite3_step(limpar);
        sqlite3_reset(limpar);
        // Rounds up: (200 + 8) / 9 = 23 groups, the same figure main checks the library against.
        const int grupos = int((lidas.size() + 8) / 9);
        for (int g = 1; g <= grupos; ++g) {
            texto(etiqueta, 1, QByteArray::number(g));
            texto(etiqueta, 2, lote);
            sqlite3_step(etiqueta);
            sqlite3_reset(etiqueta);
        }
        exec_raw("COMMIT");
        benchmark::DoNotOptimize(grupos);
    }
    for (sqlite3_stmt* s : { chaves, grupo, limpar, etiqueta })
        sqlite3_finalize(s);
}

// Removes the carried rows so the next iteration starts again from an empty batch.
void esvaziar_lote_novo()
{
    exec_raw(("DELETE FROM Process_Flow_Report WHERE flcr_prom_fkey = '" + kLoteNovo.toStdString() + "'").c_str());
}

void BM_Levar_Para_Ficha(benchmark::State& state)
{
    // Twenty identical activities, matching the 20 inserts of the raw side.
    const std::vector<ficha_circulante::Atividade_Marcada> atividades(
        20,
        { QStringLiteral("P00001"), QStringLiteral("030001"), QStringLiteral("{C0000000-0000-4000-8000-000000000001}"),
          1.5, QStringLiteral("Tornear"), QStringLiteral("{D0000000-0000-4000-8000-000000000001}") });
    for (auto _ : state) {
        ficha_circulante::Levar_Para_Ficha(kOrdem, kLoteNovo, atividades);
        // The clean-up is kept out of the measured time.
        state.PauseTiming();
        esvaziar_lote_novo();
        state.ResumeTiming();
    }
}

void BM_Levar_Para_Ficha_Bruto(benchmark::State& state)
{
    sqlite3_stmt* codigo = preparado(kCodigoTsql);
    sqlite3_stmt* ordem = preparado(kOrdemTsql);
    sqlite3_stmt* inserir = preparado(kInserirTsql);
    const QByteArray lote = kLoteNovo.toUtf8();
    const QByteArray op = kOrdem.toUtf8();
    for (auto _ : state) {
        exec_raw("BEGIN IMMEDIATE");
        for (int i = 0; i < 20; ++i) {
            texto(codigo, 1, "X");
            texto(codigo, 2, "Y");
            long long ultimo = 0;
            // MAX is NULL when no id is in range. Otherwise the +1 skips the letter X, so
            // X002000400 reads as 2,000,400 and the next id is X002000401.
            if (sqlite3_step(codigo) == SQLITE_ROW && sqlite3_column_type(codigo, 0) != SQLITE_NULL)
                ultimo = std::atoll(reinterpret_cast<const char*>(sqlite3_column_text(codigo, 0)) + 1);
            sqlite3_reset(codigo);
            texto(ordem, 1, lote);
            // Inside the open transaction each insert raises the batch's MAX, so on an empty batch
            // the 20 rows get orders 1 to 20.
            const int proxima = sqlite3_step(ordem) == SQLITE_ROW ? sqlite3_column_int(ordem, 0) : 1;
            sqlite3_reset(ordem);
            char id[32];
            std::snprintf(id, sizeof id, "X%09lld", ultimo + 1);
            texto(inserir, 1, "P00001");
            texto(inserir, 2, "030001");
            texto(inserir, 3, "{C0000000-0000-4000-8000-000000000001}");
            sqlite3_bind_double(inserir, 4, 1.5);
            texto(inserir, 5, op);
            texto(inserir, 6, lote);
            texto(inserir, 7, "{D0000000-0000-4000-8000-000000000001}");
            sqlite3_bind_int(inserir, 8, proxima);
            // The operation code is ten times the order, as in the generated rows: order 3 gets
            // "30".
            texto(inserir, 9, QByteArray::number(proxima * 10));
            texto(inserir, 10, id);
            if (sqlite3_step(inserir) != SQLITE_DONE) {
                std::fprintf(stderr, "%s\n", sqlite3_errmsg(g_raw));
                std::exit(1);
            }
            sqlite3_reset(inserir);
        }
        exec_raw("COMMIT");
        // The rows are committed first, then deleted outside the timing.
        state.PauseTiming();
        esvaziar_lote_novo();
        state.ResumeTiming();
    }
    for (sqlite3_stmt* s : { codigo, ordem, inserir })
        sqlite3_finalize(s);
}

// The statements of the screen's load of the batch, on a screen made for it as a caller would
// (its making, which lists the route groups, left out), after a first load for the look-ups
// made once per program.
const bench::Comandos& comandos_da_carga()
{
    // Runs once per program. The first load only warms the look-ups made once, with recording off.
    // Each pass clears the list, so only the second load's statements are returned.
    static const bench::Comandos comandos = [] {
        for (int vez = 0; vez < 2; ++vez) {
            frmOP_FlowProcess tela;
            tela.Prom_Pkey(kLote);
            g_gravador->comandos.clear();
            g_gravador->gravando = vez == 1;
            tela.KYXLoad(kOrdemDoLote);
            g_gravador->gravando = false;
        }
        return g_gravador->comandos;
    }();
    return comandos;
}

// One load of the batch on a screen made for it; only the load is timed.
void carregar_tela(benchmark::State& state, const QString& lote)
{
    state.PauseTiming();
    // Making and destroying the screen are untimed; only KYXLoad is measured.
    auto tela = std::make_unique<frmOP_FlowProcess>();
    // The batch is set before the load, which reads kOrdemDoLote's data for it.
    tela->Prom_Pkey(lote);
    state.ResumeTiming();
    tela->KYXLoad(kOrdemDoLote);
    state.PauseTiming();
    tela.reset();
    state.ResumeTiming();
}

void BM_KYXLoad(benchmark::State& state)
{
    for (auto _ : state)
        carregar_tela(state, kLote);
    // The count comes from the recorded load, not from this benchmark's iterations.
    state.counters["statements"] = double(comandos_da_carga().size());
}

// Same order and screen as BM_KYXLoad, with twice the sheet rows.
void BM_KYXLoad_Dobro(benchmark::State& state)
{
    for (auto _ : state)
        carregar_tela(state, kLoteDobro);
}

void BM_KYXLoad_Bruto(benchmark::State& state)
{
    bench::Replay replay(g_raw, comandos_da_carga());
    // When the recorded statements cannot be replayed, the benchmark returns without running its
    // loop.
    if (!replay.pronto(state))
        return;
    for (auto _ : state)
        replay.executar();
}

} // namespace

BENCHMARK(BM_Etiquetas)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Etiquetas_Bruto)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Levar_Para_Ficha)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Levar_Para_Ficha_Bruto)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KYXLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KYXLoad_Bruto)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KYXLoad_Dobro)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Lets the screen be built without a display unless the caller has chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    preparar();

    // Both sides must agree before their times mean anything.
    const int grupos = ficha_circulante::Preparar_Etiquetas(kLote);
    std::printf("grupos de etiquetas do lote: %d\n", grupos);
    // The library must give the same group count as the raw side's arithmetic, 23 for 200 rows,
    // before any timing is compared.
    if (grupos != (kPorLote + 8) / 9) {
        std::fprintf(stderr, "as respostas diferem\n");
        return 1;
    }
    const auto ficha = ficha_circulante::Carregar_Ficha(kLote, {});
    const auto produtos = ficha_circulante::Produtos_Com_Roteiro(kOrdemDoLote);
    std::printf("linhas da ficha do lote: %d; produtos com roteiro da ordem: %d; comandos da carga da tela: %d\n",
                int(ficha.size()), int(produtos.size()), int(comandos_da_carga().size()));
    // Confirms the load reads the prepared data: all 200 rows of the batch and the three products
    // of its order.
    if (ficha.size() != std::size_t(kPorLote) || produtos.size() != 3) {
        std::fprintf(stderr, "a carga da tela não lê o lote preparado\n");
        return 1;
    }
    // The returned figure is printed as the number of full scans among the load's statements.
    std::fprintf(stderr, "full scans: %d\n\n", bench::imprimir_planos(g_raw, "KYXLoad", comandos_da_carga()));

    bench::Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    // Each library benchmark is set against its raw twin, with 1.5 as the ratio passed for the
    // pair.
    for (const std::string nome : { "BM_Etiquetas", "BM_Levar_Para_Ficha", "BM_KYXLoad" })
        relatorio.razao(nome + " / bruto", nome, nome + "_Bruto", 1.5);
    // Twice the rows, at most a little over twice the time: the grid fills row by row.
    relatorio.razao("BM_KYXLoad de 400 linhas / de 200", "BM_KYXLoad_Dobro", "BM_KYXLoad", 2.2);
    // These two statements of the label preparation are printed as well, since the recorded load
    // does not include them.
    bench::imprimir_plano(QStringLiteral("Preparar_Etiquetas (linhas do lote)"),
                          platform::db::translate_tsql(kChavesTsql).toUtf8());
    bench::imprimir_plano(QStringLiteral("Preparar_Etiquetas (tabela de etiquetas)"),
                          platform::db::translate_tsql(kLimparTsql).toUtf8());
    // Destroys the recorder and the connection it wraps before the application object goes out of
    // scope.
    mod_Coletor::gobjConexao.reset();
    return 0;
}
