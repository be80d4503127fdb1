// The RQD number (rqd_registro::Gerar_Numero_RQD) on 200,000 RQDs, forty a day over some
// fourteen years with forty recorded today, against one statement that gives the same number,
// written straight for SQLite and run raw on the handle: the day's count and the search for the
// first free candidate in one recursive query that only reads (it leaves this computer's
// reservations out instead of deleting them).
//
// After the benchmarks it prints the ratio and the query plan of every statement the numbering
// runs, and of the raw one.
//
//   build/bench/bench_rqd [--benchmark_filter=...]
#include "bench/banco_em_memoria.h"
#include "bench/relatorio.h"
#include "core/mod_Coletor.h"
#include "platform/db/Clock.h"
#include "platform/db/connection_sqlite.h"
#include "platform/db/sqlite_functions.h"
#include "platform/db/tsql_translate.h"
#include "routing/RQD_Registro.h"
#include "tests/support/ConexaoRepassada.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <string>

namespace {

using bench::exec_raw;
using bench::g_raw;

const QDateTime kAgora(QDate(2026, 12, 13), QTime(10, 15, 30));
const int kRqds = bench::tamanho(200'000, 4'000);
constexpr const char* kEste = "TERMINAL-01";
constexpr const char* kEsperado = "13122641";

// The counter of the first free candidate: the day's count plus one, moved on while another
// computer reserved the candidate or a recorded number begins with it (digits only, so ':'
// closes the range in SQLite's order).
const char* const kBruto
    = "WITH RECURSIVE c(n) AS ("
      " SELECT COUNT(*) + 1 FROM RQD"
      "  WHERE rrqd_regi_date BETWEEN date(GETDATE()) || ' 00:00:00' AND date(GETDATE()) || ' 23:59:59'"
      " UNION ALL"
      " SELECT n + 1 FROM c WHERE"
      "  EXISTS (SELECT 1 FROM KYX_CodeAllocation WHERE coda_tabl = 'RQD' AND coda_code = ?1 || n"
      "   AND coda_comp_name <> ?2)"
      "  OR EXISTS (SELECT 1 FROM RQD WHERE rrqd_docu_numb >= ?1 || n AND rrqd_docu_numb < ?1 || n || ':'))"
      " SELECT ?1 || MAX(n) FROM c";

void preparar()
{
    bench::abrir_banco_em_memoria();
    platform::db::Clock::set_fixed(kAgora);
    mod_Coletor::gsComp_Name = QString::fromLatin1(kEste);
    exec_raw("BEGIN");
    // Forty a day, going back from today: today holds counters 1 to 40.
    exec_raw(("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kRqds - 1)
              + "), d(i, dia) AS (SELECT i, date('2026-12-13', '-' || (i / 40) || ' days') FROM n) "
                "INSERT INTO RQD (rrqd_pkey, rrqd_regi_date, rrqd_docu_numb, rrqd_prod_fkey, rrqd_qtde) SELECT "
                "printf('{%08X-0000-4000-8000-00000000000D}', i), dia || printf(' %02d:%02d:00', 6 + (i % 40) / 4, "
                "(i % 4) * 15), strftime('%d%m', dia) || substr(strftime('%Y', dia), 3) || (i % 40 + 1), 'PA001', 1 "
                "FROM d")
                 .c_str());
    // Reservations that the suite's programs on twenty computers hold for other tables, and two
    // RQD numbers of other computers; none blocks today's next number.
    exec_raw("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199) "
             "INSERT INTO KYX_CodeAllocation (coda_tabl, coda_code, coda_comp_name) SELECT "
             "CASE i % 3 WHEN 0 THEN 'Product' WHEN 1 THEN 'Production_Order' ELSE 'Sale_Order' END, "
             "printf('%010d', i), printf('TERMINAL-%02d', i % 20 + 1) FROM n");
    exec_raw("INSERT INTO KYX_CodeAllocation (coda_tabl, coda_code, coda_comp_name) VALUES "
             "('RQD', '13122643', 'TERMINAL-02'), ('RQD', '1212261', 'TERMINAL-03')");
    exec_raw("COMMIT");
    exec_raw("ANALYZE");
}

void BM_Gerar_Numero_RQD(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(rqd_registro::Gerar_Numero_RQD());
}

void BM_Gerar_Numero_RQD_Bruto(benchmark::State& state)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(g_raw, kBruto, -1, &stmt, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(g_raw));
        return;
    }
    for (auto _ : state) {
        // The day's prefix from the server's clock, as the numbering reads it.
        const QByteArray prefixo = platform::db::Clock::now().date().toString(QStringLiteral("ddMMyy")).toLatin1();
        sqlite3_bind_text(stmt, 1, prefixo.constData(), int(prefixo.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, kEste, -1, SQLITE_STATIC);
        std::string numero;
        if (sqlite3_step(stmt) == SQLITE_ROW)
            numero = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        benchmark::DoNotOptimize(numero);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
}

std::string bruto_uma_vez()
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(g_raw, kBruto, -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, "131226", -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, kEste, -1, SQLITE_STATIC);
    std::string numero = sqlite3_step(stmt) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
                                                          : sqlite3_errmsg(g_raw);
    sqlite3_finalize(stmt);
    return numero;
}

} // namespace

BENCHMARK(BM_Gerar_Numero_RQD)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Gerar_Numero_RQD_Bruto)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    preparar();
    const QString numero = rqd_registro::Gerar_Numero_RQD();
    const std::string bruto = bruto_uma_vez();
    std::printf("numero: %s; bruto: %s; esperado: %s\n", qPrintable(numero), bruto.c_str(), kEsperado);
    if (numero != QLatin1String(kEsperado) || bruto != kEsperado)
        return 1;

    bench::Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    relatorio.razao("BM_Gerar_Numero_RQD / bruto", "BM_Gerar_Numero_RQD", "BM_Gerar_Numero_RQD_Bruto", 1.5);

    auto gravador = std::make_unique<testsupport::ConexaoGravadora>(std::move(mod_Coletor::gobjConexao));
    testsupport::ConexaoGravadora& comandos = *gravador;
    mod_Coletor::gobjConexao = std::move(gravador);
    rqd_registro::Gerar_Numero_RQD();
    const platform::db::SchemaTypes tipos = platform::db::read_schema_types(g_raw);
    for (const QString& sql : std::as_const(comandos.comandos))
        bench::imprimir_plano(sql.left(60) + QStringLiteral("..."), platform::db::translate_tsql(sql, &tipos).toUtf8());
    bench::imprimir_plano(QStringLiteral("bruto"), QByteArray(kBruto));
    mod_Coletor::gobjConexao.reset();
    return 0;
}
