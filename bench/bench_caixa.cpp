// The cash desk at size. `Gerar_Resumo` of a desk whose day holds 5,000 bank movements of its
// account among 1,000,000 (half of them carrying a receipt, a tenth of those two), with its
// old summary in place; and `Close_Cash` with the zeroing movement on an account of 100,000
// movements. Each is measured through the rules and against the very statements it ran,
// recorded once and replayed on the raw SQLite handle; both sides run inside a transaction
// rolled back after every iteration, so the database keeps its state. Before the benchmarks it
// prints the query plan of every statement, flagging a plan that reads a whole table
// "FULL SCAN": the period is read on the ledger index, each receipt on remo_bamo_fkey.
//
//   build/bench/bench_caixa [--benchmark_filter=...]
#include "bench/banco_em_memoria.h"
#include "bench/relatorio.h"
#include "bench/repeticao.h"
#include "bench/tamanho.h"
#include "core/mod_Coletor.h"
#include "finance/Cls_CashDesk.h"
#include "platform/db/Clock.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <string>

namespace {

const int kMovimentos = bench::tamanho(1'000'000, 20'000);
const int kDoDia = bench::tamanho(5'000, 200);
const int kDaConta = bench::tamanho(100'000, 2'000);

using bench::exec_raw;
using bench::g_raw;

bench::Gravador* g_gravador = nullptr;
bench::Comandos g_resumo;
bench::Comandos g_fechamento;

void exec_texto(const std::string& sql)
{
    exec_raw(sql.c_str());
}

std::string n(int valor)
{
    return std::to_string(valor);
}

void preparar()
{
    bench::abrir_banco_em_memoria();
    auto gravador = std::make_unique<bench::Gravador>(std::move(mod_Coletor::gobjConexao));
    g_gravador = gravador.get();
    mod_Coletor::gobjConexao = std::move(gravador);
    platform::db::WorkstationClock::set_fixed(QDateTime(QDate(2026, 3, 14), QTime(18, 0)));

    exec_raw("BEGIN");
    exec_raw("INSERT INTO Bank_Account (bacc_pkey) VALUES ('CX1'), ('CX2');"
             "INSERT INTO Cashdesk_Account_Specific (csac_pkey, csac_comp_name, csac_bacc_fkey) VALUES "
             "('CS1', 'CAIXA01', 'CX1'), ('CS2', 'CAIXA02', 'CX2');"
             // The installation's other workstations.
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) INSERT INTO "
             "Cashdesk_Account_Specific (csac_pkey, csac_comp_name, csac_bacc_fkey) SELECT 'CS-' || i, 'ESTACAO' || "
             "i, 'BCO' || (i % 8) FROM n;"
             "INSERT INTO Cash_Desk (cade_pkey, cade_comp_name, cade_star_time, cade_end__time, cade_bacc_fkey) "
             "VALUES ('D1', 'CAIXA01', '2026-03-14 08:10:00', '2026-03-14 18:00:00', 'CX1'), "
             "('D2', 'CAIXA02', '2026-03-10 08:00:00', NULL, 'CX2');"
             "INSERT INTO Account_Payment_Type (acpa_pkey, acpa_dinheiro) VALUES ('DIN', 1), ('CARTAO', 0)");
    // The desk's day: kDoDia movements of CX1 between 08:10 and 18:00.
    exec_texto("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + n(kDoDia - 1)
               + ") INSERT INTO Bank_Account_Moviment (bamo_pkey, bamo_bacc_fkey, bamo_data_seri, bamo_sequ, "
                 "bamo_data_refe, bamo_conc, bamo_sequ_refe, bamo_valu, bamo_sald, bamo_acpa_fkey) SELECT "
                 "'CX1-D' || i, 'CX1', '14032026', printf('%04d', i % 10000), datetime('2026-03-14 08:10:00', '+' "
                 "|| (i * 35400 / "
               + n(kDoDia)
               + ") || ' seconds'), 1, i + 1, CASE WHEN i % 7 = 0 THEN -20 ELSE 10 END, 0, "
                 "CASE WHEN i % 3 = 0 THEN 'DIN' END FROM n");
    // The rest of CX1, and CX2's movements up to the day before, a hundred a day.
    const int resto_cx1 = kDaConta - kDoDia;
    exec_texto("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + n(resto_cx1 - 1)
               + ") INSERT INTO Bank_Account_Moviment (bamo_pkey, bamo_bacc_fkey, bamo_data_seri, bamo_sequ, "
                 "bamo_data_refe, bamo_conc, bamo_sequ_refe, bamo_valu, bamo_sald) SELECT 'CX1-' || i, 'CX1', "
                 "'01012020', '001', datetime('2026-03-13 12:00:00', '-' || (i / 100) || ' days', '-' || (i % 100) "
                 "|| ' minutes'), 1, i % 100 + 1, 5, 0 FROM n");
    exec_texto("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + n(kDaConta - 1)
               + ") INSERT INTO Bank_Account_Moviment (bamo_pkey, bamo_bacc_fkey, bamo_data_seri, bamo_sequ, "
                 "bamo_data_refe, bamo_conc, bamo_sequ_refe, bamo_valu, bamo_sald, bamo_sald_conc) SELECT 'CX2-' || "
                 "i, 'CX2', '01012020', '001', datetime('2026-03-13 12:00:00', '-' || (i / 100) || ' days', '-' || "
                 "(i % 100) || ' minutes'), 1, 100 - i % 100, 3, 0, 150 FROM n");
    // Other accounts fill the table to kMovimentos, some of them on the desk's day.
    const int outros = kMovimentos - 2 * kDaConta;
    exec_texto("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + n(outros - 1)
               + ") INSERT INTO Bank_Account_Moviment (bamo_pkey, bamo_bacc_fkey, bamo_data_seri, bamo_sequ, "
                 "bamo_data_refe, bamo_conc, bamo_sequ_refe, bamo_valu, bamo_sald) SELECT 'B-' || i, 'BCO' || (i % "
                 "8), '01012020', '001', datetime('2026-03-14 17:00:00', '-' || (i / 50) || ' hours'), 0, 1, 1, 0 "
                 "FROM n");
    // Receipts: every other movement of the desk's day carries one, a tenth of those two; and as
    // many receipts again through other accounts' movements.
    exec_texto("INSERT INTO Account_ToReceive (tore_pkey, tore_acpa_fkey, tore_crca_fkey) SELECT 'T' || rowid, "
               "'CARTAO', 'VISA' FROM Bank_Account_Moviment WHERE bamo_pkey LIKE 'CX1-D%' OR bamo_pkey LIKE 'B-%'");
    exec_texto("INSERT INTO Account_ToReceive_Moviment (remo_pkey, remo_tore_fkey, remo_sequ, remo_bamo_fkey, "
               "remo_valu) SELECT 'T' || b.rowid || '001', 'T' || b.rowid, '001', b.bamo_pkey, b.bamo_valu FROM "
               "Bank_Account_Moviment b WHERE (b.bamo_pkey LIKE 'CX1-D%' AND b.bamo_sequ_refe % 2 = 0) OR "
               "(b.bamo_pkey LIKE 'B-%' AND b.rowid % 4 = 0)");
    exec_texto("INSERT INTO Account_ToReceive_Moviment (remo_pkey, remo_tore_fkey, remo_sequ, remo_bamo_fkey, "
               "remo_valu) SELECT 'T' || b.rowid || '002', 'T' || b.rowid, '002', b.bamo_pkey, 0 FROM "
               "Bank_Account_Moviment b WHERE b.bamo_pkey LIKE 'CX1-D%' AND b.bamo_sequ_refe % 20 = 0");
    exec_raw("COMMIT");
    exec_raw("ANALYZE");

    // The old summary the measured runs replace.
    Cls_CashDesk().Gerar_Resumo(QStringLiteral("D1"));
}

// One run through the rules inside a transaction rolled back afterwards.
void resumo()
{
    mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
    Cls_CashDesk().Gerar_Resumo(QStringLiteral("D1"));
    mod_Coletor::Transacao(mod_Coletor::TRANSACAO_DESFAZER);
}

bool fechamento()
{
    mod_Coletor::gsComp_Name = QStringLiteral("CAIXA02");
    mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
    const bool fechado = Cls_CashDesk().Close_Cash(true);
    mod_Coletor::Transacao(mod_Coletor::TRANSACAO_DESFAZER);
    return fechado;
}

bench::Comandos gravar(const std::function<void()>& trabalho)
{
    g_gravador->comandos.clear();
    g_gravador->gravando = true;
    trabalho();
    g_gravador->gravando = false;
    return g_gravador->comandos;
}

void replay(benchmark::State& state, const bench::Comandos& comandos)
{
    bench::Replay r(g_raw, comandos);
    if (!r.pronto(state))
        return;
    for (auto _ : state) {
        sqlite3_exec(g_raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        r.executar();
        sqlite3_exec(g_raw, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void BM_Gerar_Resumo(benchmark::State& state)
{
    for (auto _ : state)
        resumo();
}

void BM_Gerar_Resumo_Raw(benchmark::State& state)
{
    replay(state, g_resumo);
}

void BM_Close_Cash(benchmark::State& state)
{
    for (auto _ : state)
        fechamento();
}

void BM_Close_Cash_Raw(benchmark::State& state)
{
    replay(state, g_fechamento);
}

} // namespace

BENCHMARK(BM_Gerar_Resumo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gerar_Resumo_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Close_Cash)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Close_Cash_Raw)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    preparar();

    g_resumo = gravar(resumo);
    const qint64 linhas
        = mod_Coletor::Executar_SQL(QStringLiteral("SELECT COUNT(*) FROM Cashdesk_Resume")).fields(0).toLongLong();
    bool fechado = false;
    g_fechamento = gravar([&] { fechado = fechamento(); });
    std::printf("resumo: %lld linhas (esperado: %d), %d comandos; fechamento: %s, %d comandos\n",
                static_cast<long long>(linhas), kDoDia, int(g_resumo.size()), fechado ? "fechado" : "NÃO FECHADO",
                int(g_fechamento.size()));
    if (linhas != kDoDia || !fechado)
        return 1;

    // Each distinct statement once.
    const auto distintos = [](const bench::Comandos& comandos) {
        bench::Comandos unicos;
        QStringList vistos;
        for (const auto& c : comandos)
            if (!vistos.contains(c.first)) {
                vistos << c.first;
                unicos << c;
            }
        return unicos;
    };
    int varreduras = bench::imprimir_planos(g_raw, "Gerar_Resumo", distintos(g_resumo));
    varreduras += bench::imprimir_planos(g_raw, "Close_Cash", distintos(g_fechamento));
    std::fprintf(stderr, "full scans: %d\n\n", varreduras);

    bench::Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    std::printf("\n");
    relatorio.razao("Gerar_Resumo / bruto", "BM_Gerar_Resumo", "BM_Gerar_Resumo_Raw", 1.5);
    relatorio.razao("Close_Cash / bruto", "BM_Close_Cash", "BM_Close_Cash_Raw", 1.5);
    benchmark::Shutdown();
    mod_Coletor::gobjConexao.reset();
    return 0;
}
