// The recalculation of an account's running balances (RecalculaSaldo: one read, three opening
// balances, one update per movement, through the database layer) over 100,000 movements,
// against one set-based pass of running sums (window functions) over the same rows, run raw
// on the SQLite handle. Both must leave the same balances and per-day order; the program
// checks that first, then prints the ratio of their best times and the statements the
// recalculation issues per recalculated row, then runs the two as benchmarks.
//
//   build/bench/bench_finance [--benchmark_filter=...]
#include "bench/banco_em_memoria.h"
#include "bench/tamanho.h"
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "finance/Cls_FinanceMoviment.h"
#include "platform/db/Connection.h"
#include "platform/db/connection_sqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

namespace {

const int kMovimentos = bench::tamanho(100'000, 2'000);
const int kPorDia = bench::tamanho(1'000, 20);
const int kOutraConta = bench::tamanho(10'000, 200);

using bench::exec_raw;
using bench::g_raw;

// The account BCO1 with 100,000 movements, a thousand a day, about two thirds reconciled, and
// BCO2 with 10,000 more on the same days; every balance stale.
void criar_banco()
{
    const QString arquivo = QDir::temp().filePath(QStringLiteral("bench_finance.db"));
    QFile::remove(arquivo);
    QFile::remove(arquivo + QStringLiteral("-wal"));
    QFile::remove(arquivo + QStringLiteral("-shm"));
    mod_Coletor::Inicializar_Globais();
    mod_Coletor::gobjConexao = database::create_database(arquivo);
    mod_Coletor::gobjConexao->set_command_timeout(0);
    g_raw = platform::db::sqlite_handle(*mod_Coletor::gobjConexao);
    exec_raw("BEGIN");
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(g_raw,
                       "INSERT INTO Bank_Account_Moviment (bamo_pkey, bamo_bacc_fkey, bamo_data_seri, bamo_sequ, "
                       "bamo_data_refe, bamo_conc, bamo_sequ_refe, bamo_valu, bamo_sald) VALUES (?, ?, '01012026', "
                       "'001', ?, ?, ?, ?, 0)",
                       -1, &stmt, nullptr);
    const QDateTime inicio(QDate(2026, 1, 1), QTime(0, 0));
    const auto inserir = [&](const QString& conta, int i, int total) {
        const int dia = i * (kMovimentos / kPorDia) / total;
        const int no_dia = i % (total / (kMovimentos / kPorDia));
        const QByteArray chave = QStringLiteral("%1%2").arg(conta).arg(i, 8, 10, QLatin1Char('0')).toUtf8();
        const QByteArray conta_b = conta.toUtf8();
        const QByteArray referencia
            = inicio.addDays(dia).addSecs(no_dia * 80).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        const QByteArray valor = QByteArray::number(double((i * 37) % 20001 - 10000) / 100.0, 'f', 2);
        sqlite3_bind_text(stmt, 1, chave.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, conta_b.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, referencia.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 4, i % 3 != 0 ? 1 : 0);
        sqlite3_bind_int(stmt, 5, no_dia + 1);
        sqlite3_bind_text(stmt, 6, valor.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    };
    for (int i = 0; i < kMovimentos; ++i)
        inserir(QStringLiteral("BCO1"), i, kMovimentos);
    for (int i = 0; i < kOutraConta; ++i)
        inserir(QStringLiteral("BCO2"), i, kOutraConta);
    sqlite3_finalize(stmt);
    exec_raw("COMMIT");
    exec_raw("ANALYZE");
}

void recalcular_camada()
{
    Cls_FinanceMoviment fin;
    fin.RecalculaSaldo(QStringLiteral("BCO1"), QStringLiteral("01/01/2026"));
}

// The same result in one statement: running sums over the account's order, the per-day order
// by row number within the day. The opening balances are 0: nothing lies before the first day.
void recalcular_janela()
{
    exec_raw("BEGIN IMMEDIATE");
    exec_raw("WITH r AS (SELECT bamo_pkey AS k, "
             "SUM(bamo_valu) OVER w AS sald, "
             "CASE WHEN bamo_conc = 1 THEN SUM(CASE WHEN bamo_conc = 1 THEN bamo_valu ELSE 0 END) OVER w END AS sc, "
             "CASE WHEN bamo_conc = 0 THEN SUM(CASE WHEN bamo_conc = 0 THEN bamo_valu ELSE 0 END) OVER w END AS sn, "
             "ROW_NUMBER() OVER (PARTITION BY substr(bamo_data_refe, 1, 10) ORDER BY bamo_data_refe, bamo_sequ_refe) "
             "AS o FROM Bank_Account_Moviment WHERE bamo_bacc_fkey = 'BCO1' AND bamo_data_refe >= '2026-01-01 "
             "00:00:00' WINDOW w AS (ORDER BY bamo_data_refe, bamo_sequ_refe ROWS UNBOUNDED PRECEDING)) "
             "UPDATE Bank_Account_Moviment SET bamo_sald = ROUND(r.sald, 3), bamo_sald_conc = ROUND(r.sc, 3), "
             "bamo_sald_notc = ROUND(r.sn, 3), bamo_sequ_refe = r.o FROM r WHERE bamo_pkey = r.k");
    exec_raw("COMMIT");
}

// Every movement's balances and order, as one text per row, to compare the two ways.
QStringList retrato()
{
    QStringList linhas;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(g_raw,
                       "SELECT printf('%s %.3f %s %s %d', bamo_pkey, bamo_sald, IFNULL(printf('%.3f', bamo_sald_conc), "
                       "'-'), IFNULL(printf('%.3f', bamo_sald_notc), '-'), bamo_sequ_refe) FROM Bank_Account_Moviment "
                       "ORDER BY bamo_pkey",
                       -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        linhas << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return linhas;
}

void estragar()
{
    exec_raw("UPDATE Bank_Account_Moviment SET bamo_sald = 0, bamo_sald_conc = 99, bamo_sald_notc = NULL, "
             "bamo_sequ_refe = 1000 - bamo_sequ_refe WHERE bamo_bacc_fkey = 'BCO1'");
}

// Statements the layer runs, counted past it on the handle.
qint64 g_comandos = 0;

double melhor_ms(void (*f)(), int vezes)
{
    double melhor = 1e300;
    for (int i = 0; i < vezes; ++i) {
        estragar();
        QElapsedTimer t;
        t.start();
        f();
        melhor = std::min(melhor, double(t.nsecsElapsed()) / 1e6);
    }
    return melhor;
}

void comparar()
{
    estragar();
    recalcular_janela();
    const QStringList janela = retrato();
    estragar();
    sqlite3_trace_v2(g_raw, SQLITE_TRACE_STMT, bench::contar_comando, &g_comandos);
    recalcular_camada();
    sqlite3_trace_v2(g_raw, 0, nullptr, nullptr);
    const QStringList camada = retrato();
    int diferentes = 0;
    for (qsizetype i = 0; i < std::min(janela.size(), camada.size()); ++i)
        if (janela[i] != camada[i] && ++diferentes <= 3)
            std::fprintf(stderr, "differ: %s | %s\n", qPrintable(janela[i]), qPrintable(camada[i]));
    std::fprintf(stderr, "same balances and order on %lld rows: %s\n", static_cast<long long>(camada.size()),
                 diferentes == 0 && janela.size() == camada.size() ? "yes" : "NO");
    // BEGIN and COMMIT are statements too.
    std::fprintf(stderr, "statements per recalculated row: %.5f (%lld for %d rows)\n", double(g_comandos) / kMovimentos,
                 static_cast<long long>(g_comandos), kMovimentos);
    const double camada_ms = melhor_ms(recalcular_camada, 3);
    const double janela_ms = melhor_ms(recalcular_janela, 3);
    std::fprintf(stderr, "RecalculaSaldo %.1f ms, window pass %.1f ms: ratio %.2fx (goal: within 2x)\n\n", camada_ms,
                 janela_ms, camada_ms / janela_ms);
}

void BM_RecalculaSaldo(benchmark::State& state)
{
    for (auto _ : state)
        recalcular_camada();
    state.counters["rows"] = kMovimentos;
}
BENCHMARK(BM_RecalculaSaldo)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RecalculaSaldo_Window_Raw(benchmark::State& state)
{
    for (auto _ : state)
        recalcular_janela();
    state.counters["rows"] = kMovimentos;
}
BENCHMARK(BM_RecalculaSaldo_Window_Raw)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    criar_banco();
    comparar();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    mod_Coletor::gobjConexao.reset();
    return 0;
}
