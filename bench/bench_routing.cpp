// The numbering of routing-sheet rows on 2,000,000 sheet rows (100,000 batches of 20): the next
// scan code over the whole table and the next position of a batch, each through the library
// against one indexed statement giving the same answer, run raw on the SQLite handle.
//
// A statement that reads nothing, through the layer and raw, gives the layer's own cost per
// statement, which the two pairs above also carry.
//
// After the benchmarks it prints the ratio of each pair and the query plan of each statement.
//
//   build/bench/bench_routing [--benchmark_filter=...]
#include "bench/banco_em_memoria.h"
#include "bench/relatorio.h"
#include "core/mod_Coletor.h"
#include "platform/db/tsql_translate.h"
#include "routing/Ficha_Circulante.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <string>

namespace {

const int kLinhas = bench::tamanho(2'000'000, 20'000);
// A batch in the middle of the table, whose 20 rows are positions 1 to 20.
const QString kLote
    = QStringLiteral("{%1-0000-4000-8000-000000000001}").arg(kLinhas / 40, 8, 16, QLatin1Char('0')).toUpper();

using bench::exec_raw;
using bench::g_raw;

void preparar()
{
    bench::abrir_banco_em_memoria();
    exec_raw("BEGIN");
    // Scan codes X000000001 to X002000000; 1 row in 100 carries a code of another form, which the
    // rule ignores.
    exec_raw(("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kLinhas - 1)
              + ") INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, "
                "flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, "
                "flcr_sequencia) SELECT printf('{%08X-0000-4000-8000-00000000F1C0}', i), "
                "printf('{%08X-0000-4000-8000-000000000000}', i / 20), "
                "printf('{%08X-0000-4000-8000-000000000001}', i / 20), printf('P%05d', i % 5000), "
                "'{C0000000-0000-4000-8000-000000000001}', '030001', ((i % 20) + 1) * 10, 1.5, "
                "CASE WHEN i % 100 = 99 THEN printf('Z%09d', i) ELSE printf('X%09d', i + 1) END, (i % 20) + 1, 0 "
                "FROM n")
                 .c_str());
    exec_raw("COMMIT");
    exec_raw("ANALYZE");
}

// The statements that give the library's answers, as a hand-written program would run them.
const QString kCodigoTsql
    = QStringLiteral("SELECT MAX(flcr_id) AS Ultimo FROM Process_Flow_Report WHERE flcr_id >= ? AND flcr_id < ?");
const QString kOrdemTsql = QStringLiteral(
    "SELECT ISNULL(MAX(flcr_order), 0) + 1 AS Proximo FROM Process_Flow_Report WHERE flcr_prom_fkey = ?");

sqlite3_stmt* preparado(const QString& tsql)
{
    const QByteArray sql = platform::db::translate_tsql(tsql).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(g_raw, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(g_raw));
        std::exit(1);
    }
    return stmt;
}

std::string codigo_bruto(sqlite3_stmt* stmt)
{
    sqlite3_bind_text(stmt, 1, "X", 1, SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, "Y", 1, SQLITE_STATIC);
    std::string ultimo;
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
        ultimo = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_reset(stmt);
    char codigo[32];
    std::snprintf(codigo, sizeof codigo, "X%09lld", (ultimo.empty() ? 0 : std::atoll(ultimo.c_str() + 1)) + 1);
    return codigo;
}

int ordem_bruta(sqlite3_stmt* stmt, const QByteArray& lote)
{
    sqlite3_bind_text(stmt, 1, lote.constData(), int(lote.size()), SQLITE_STATIC);
    const int proxima = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 1;
    sqlite3_reset(stmt);
    return proxima;
}

void BM_Proximo_Codigo_Leitura(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ficha_circulante::Proximo_Codigo_Leitura());
}

void BM_Proximo_Codigo_Leitura_Bruto(benchmark::State& state)
{
    sqlite3_stmt* stmt = preparado(kCodigoTsql);
    for (auto _ : state)
        benchmark::DoNotOptimize(codigo_bruto(stmt));
    sqlite3_finalize(stmt);
}

void BM_Proxima_Ordem(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ficha_circulante::Proxima_Ordem(kLote));
}

void BM_Proxima_Ordem_Bruto(benchmark::State& state)
{
    sqlite3_stmt* stmt = preparado(kOrdemTsql);
    const QByteArray lote = kLote.toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(ordem_bruta(stmt, lote));
    sqlite3_finalize(stmt);
}

void BM_Comando_Minimo(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(mod_Coletor::Executar_SQL(QStringLiteral("SELECT 1 AS Um")).fields(0));
}

void BM_Comando_Minimo_Bruto(benchmark::State& state)
{
    sqlite3_stmt* stmt = preparado(QStringLiteral("SELECT 1 AS Um"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
}

} // namespace

BENCHMARK(BM_Proximo_Codigo_Leitura)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Proximo_Codigo_Leitura_Bruto)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Proxima_Ordem)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Proxima_Ordem_Bruto)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Comando_Minimo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Comando_Minimo_Bruto)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    preparar();

    // Both sides must agree before their times mean anything.
    sqlite3_stmt* codigo = preparado(kCodigoTsql);
    sqlite3_stmt* ordem = preparado(kOrdemTsql);
    const QString biblioteca_codigo = ficha_circulante::Proximo_Codigo_Leitura();
    const std::string bruto_codigo = codigo_bruto(codigo);
    const int biblioteca_ordem = ficha_circulante::Proxima_Ordem(kLote).ordem;
    const int bruto_ordem = ordem_bruta(ordem, kLote.toUtf8());
    sqlite3_finalize(codigo);
    sqlite3_finalize(ordem);
    std::printf("proximo codigo: %s (bruto %s); proxima ordem do lote: %d (bruto %d)\n", qPrintable(biblioteca_codigo),
                bruto_codigo.c_str(), biblioteca_ordem, bruto_ordem);
    if (biblioteca_codigo.toStdString() != bruto_codigo || biblioteca_ordem != bruto_ordem) {
        std::fprintf(stderr, "as respostas diferem\n");
        return 1;
    }

    bench::Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    for (const std::string nome : { "BM_Proximo_Codigo_Leitura", "BM_Proxima_Ordem" }) {
        if (relatorio.razao(nome + " / bruto", nome, nome + "_Bruto", 1.5))
            std::printf("  diferença %.2f us\n", relatorio.tempo(nome) - relatorio.tempo(nome + "_Bruto"));
    }
    if (relatorio.tempo("BM_Comando_Minimo") > 0 && relatorio.tempo("BM_Comando_Minimo_Bruto") > 0)
        std::printf("custo da camada por comando (SELECT 1): %.2f us\n",
                    relatorio.tempo("BM_Comando_Minimo") - relatorio.tempo("BM_Comando_Minimo_Bruto"));
    bench::imprimir_plano(QStringLiteral("Proximo_Codigo_Leitura"), platform::db::translate_tsql(kCodigoTsql).toUtf8());
    bench::imprimir_plano(QStringLiteral("Proxima_Ordem"), platform::db::translate_tsql(kOrdemTsql).toUtf8());
    mod_Coletor::gobjConexao.reset();
    return 0;
}
