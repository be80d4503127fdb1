// The next product code of a schema (Cls_Stock::GetCode_Schema, mask PC-?????-A) among 200,000
// products, against one statement that gives the same number written straight for SQLite and run
// raw on the handle. After the benchmarks it prints the ratio and the query plans.
//
//   build/bench/bench_codigos [--benchmark_filter=...]
#include "bench/banco_em_memoria.h"
#include "bench/relatorio.h"
#include "core/mod_Coletor.h"
#include "platform/db/sqlite_functions.h"
#include "platform/db/tsql_translate.h"
#include "stock/Cls_Stock.h"
#include "tests/support/ConexaoRepassada.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <string>

namespace {

using bench::exec_raw;
using bench::g_raw;

const QString kEsquema = QStringLiteral("{C0DE0000-0000-4000-8000-000000000001}");
constexpr const char* kEsperado = "PC-150001-A";

void preparar()
{
    bench::abrir_banco_em_memoria();
    exec_raw("BEGIN");
    // 150,000 codes of the schema, 50,000 of another.
    exec_raw("INSERT INTO Product_Code_Schema (paco_pkey, paco_desc, paco_mask, paco_init_posi, paco_posi_leng) "
             "VALUES ('{C0DE0000-0000-4000-8000-000000000001}', 'PECAS', 'PC-??????"
             "-A', 4, 6)");
    exec_raw("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
             "INSERT INTO Product (prod_pkey, prod_bar__code, prod_fal3_fkey) SELECT printf('B%015d', i), "
             "CASE WHEN i <= 150000 THEN printf('PC-%06d-A', i) ELSE printf('MT-%06d-B', i) END, '01000001' FROM n");
    exec_raw("COMMIT");
    exec_raw("ANALYZE");
}

QString codigo()
{
    QString descricao;
    QString apelido;
    return Cls_Stock().GetCode_Schema(kEsquema, descricao, apelido);
}

void BM_GetCode_Schema(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(codigo());
}

// The largest run of six digits between "PC-" and "-A", out of the direct-sale family.
const char* const kBruto6 = "SELECT MAX(CAST(substr(prod_bar__code, 4, 6) AS INTEGER)) FROM Product WHERE "
                            "prod_fal3_fkey <> '01999999' AND substr(prod_bar__code, 1, 3) = 'PC-' AND "
                            "substr(prod_bar__code, 10, 2) = '-A' AND substr(prod_bar__code, 4, 6) GLOB "
                            "'[0-9][0-9][0-9][0-9][0-9][0-9]'";

std::string bruto_uma_vez(sqlite3_stmt* stmt)
{
    std::string codigo;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        codigo
            = "PC-" + QString::number(sqlite3_column_int64(stmt, 0) + 1).rightJustified(6, u'0').toStdString() + "-A";
    sqlite3_reset(stmt);
    return codigo;
}

void BM_GetCode_Schema_Bruto(benchmark::State& state)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(g_raw, kBruto6, -1, &stmt, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(g_raw));
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(bruto_uma_vez(stmt));
    sqlite3_finalize(stmt);
}

} // namespace

BENCHMARK(BM_GetCode_Schema)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetCode_Schema_Bruto)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    preparar();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(g_raw, kBruto6, -1, &stmt, nullptr);
    const std::string bruto = bruto_uma_vez(stmt);
    sqlite3_finalize(stmt);
    const QString nosso = codigo();
    std::printf("codigo: %s; bruto: %s; esperado: %s\n", qPrintable(nosso), bruto.c_str(), kEsperado);
    if (nosso != QLatin1String(kEsperado) || bruto != kEsperado)
        return 1;

    bench::Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    relatorio.razao("BM_GetCode_Schema / bruto", "BM_GetCode_Schema", "BM_GetCode_Schema_Bruto", 1.5);

    auto gravador = std::make_unique<testsupport::ConexaoGravadora>(std::move(mod_Coletor::gobjConexao));
    testsupport::ConexaoGravadora& comandos = *gravador;
    mod_Coletor::gobjConexao = std::move(gravador);
    codigo();
    const platform::db::SchemaTypes tipos = platform::db::read_schema_types(g_raw);
    for (const QString& sql : std::as_const(comandos.comandos))
        bench::imprimir_plano(sql.left(60) + QStringLiteral("..."), platform::db::translate_tsql(sql, &tipos).toUtf8());
    bench::imprimir_plano(QStringLiteral("bruto"), QByteArray(kBruto6));
    mod_Coletor::gobjConexao.reset();
    return 0;
}
