// A back-dated stock movement on a product with 100,000 ledger rows in its warehouse: the
// movement through Cls_Stock (insert, recalculation of the whole tail, stock row) against the
// same recalculation written by hand on the SQLite handle (the floor for this work), and, beside
// it, one set-based pass that writes the balances only (a window sum in one UPDATE), which does
// less than the recalculation must. All run inside a transaction rolled back after every
// iteration, so the ledger keeps its size from run to run.
//
// After the benchmarks it prints both ratios and the statements the movement ran per
// recalculated row.
//
//   build/bench/bench_stock [--linhas=N] [--benchmark_filter=...]
#include "bench/banco_em_memoria.h"
#include "bench/relatorio.h"
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/db/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/connection_sqlite.h"
#include "stock/Cls_Stock.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace {

// The ledger's length: 100,000 rows (1,000 at the small size CI runs), or the count of
// "--linhas=N".
int kLinhas = bench::tamanho(100'000, 1'000);
const QString kProduto = QStringLiteral("P000000000000001");
const QString kAlmx = QStringLiteral("A1");
const QDateTime kInicio(QDate(2020, 1, 1), QTime(8, 0));

qint64 g_comandos = 0;

using bench::exec_raw;
using bench::g_raw;

// The plant and a ledger of kLinhas rows, one a minute: nine entries to one exit.
void preparar()
{
    bench::abrir_banco_em_memoria();
    exec_raw("INSERT INTO Product (prod_pkey, prod_desc, prod_fal3_fkey, prod_service) VALUES "
             "('P000000000000001', 'CHAPA', '01000001', 0)");
    exec_raw("INSERT INTO Almoxarifados (almx_pkey, almx_desc, almx_terceiros) VALUES ('A1', 'MP', 0)");
    exec_raw("INSERT INTO Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto, moty_producao, "
             "moty_devo_compra) VALUES ('ENT', 'ENTRADA', 'E', 1, 0, 0), ('SAI', 'SAIDA', 'S', 1, 0, 0)");
    exec_raw("BEGIN");
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(g_raw,
                       "INSERT INTO Kardex (kard_pkey, kard_selected_tag, kard_data, kard_moty_fkey, kard_tipo, "
                       "kard_prod_fkey, kard_almx_fkey, kard_qtde, kard_actu_qtde, kard_lock_qtde, kard_custo, "
                       "kard_custo_medio, kard_custo_ignorar_recalculo, kard_user_updt) VALUES (?, ?, ?, ?, ?, "
                       "'P000000000000001', 'A1', ?, 0, 0, ?, 0, 0, 0)",
                       -1, &stmt, nullptr);
    for (int i = 1; i <= kLinhas; ++i) {
        const bool saida = i % 10 == 0;
        const QByteArray data
            = kInicio.addSecs(qint64(i) * 60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        sqlite3_bind_int(stmt, 1, i);
        sqlite3_bind_int(stmt, 2, i);
        sqlite3_bind_text(stmt, 3, data.constData(), int(data.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 4, saida ? "SAI" : "ENT", -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 5, saida ? "S" : "E", -1, SQLITE_STATIC);
        sqlite3_bind_double(stmt, 6, saida ? 7 : 1);
        sqlite3_bind_double(stmt, 7, 2 + i % 7);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    exec_raw("INSERT INTO Stock (stoc_pkey, stoc_ente, stoc_site, stoc_prod_fkey, stoc_almx_fkey, stoc_seri_numb, "
             "stoc_actu_qty, stoc_lock_qty) VALUES ('{5C000000-0000-4000-8000-000000000001}', '01', '001', "
             "'P000000000000001', 'A1', '0', 0, 0)");
    exec_raw("UPDATE KYX_Sequence SET seq_value = 100000 WHERE seq_name = 'Seq_kard_selected_tag'");
    exec_raw("COMMIT");
    // A first recalculation, so that every run starts from a consistent ledger.
    Cls_Stock().Recalculate_Kardex(kProduto, kInicio, kAlmx);
}

bool movimento_retroativo()
{
    Cls_Stock stock;
    QString chave;
    QString documento;
    QString lote;
    return stock.Make_Moviment_New(kInicio.addSecs(30), QStringLiteral("ENT"), kProduto, {}, {}, {}, {}, {}, {}, {}, {},
                                   {}, {}, chave, 5, documento, 3, QStringLiteral("BENCH"), kAlmx, {}, {}, {}, {}, lote,
                                   {}, {}, false);
}

void BM_Movimento_Retroativo(benchmark::State& state)
{
    for (auto _ : state) {
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
        if (!movimento_retroativo())
            state.SkipWithError("movimento recusado");
        state.PauseTiming();
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_DESFAZER);
        state.ResumeTiming();
    }
}

void BM_Passagem_Bruta(benchmark::State& state)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(g_raw,
                       "UPDATE Kardex SET kard_actu_qtde = r.b, kard_lock_qtde = 0 FROM (SELECT kard_orde AS o, "
                       "SUM(CASE kard_tipo WHEN 'S' THEN -kard_qtde ELSE kard_qtde END) OVER (ORDER BY kard_data, "
                       "kard_orde) AS b FROM Kardex WHERE kard_prod_fkey = 'P000000000000001' AND kard_almx_fkey = "
                       "'A1' AND kard_data >= '2020-01-01 08:00') AS r WHERE Kardex.kard_orde = r.o",
                       -1, &stmt, nullptr);
    for (auto _ : state) {
        exec_raw("BEGIN IMMEDIATE");
        if (sqlite3_step(stmt) != SQLITE_DONE)
            state.SkipWithError(sqlite3_errmsg(g_raw));
        sqlite3_reset(stmt);
        state.PauseTiming();
        exec_raw("ROLLBACK");
        state.ResumeTiming();
    }
    sqlite3_finalize(stmt);
}

// The floor for the same work: the moving-average recalculation written straight on the SQLite
// handle. One read of the row before the movement, one ordered read of the tail, balance and
// average computed here with the ledger's rules, and one prepared update reused for every row.
void BM_Passagem_Media_Bruta(benchmark::State& state)
{
    sqlite3_stmt* antes = nullptr;
    sqlite3_stmt* cauda = nullptr;
    sqlite3_stmt* gravar = nullptr;
    sqlite3_prepare_v2(g_raw,
                       "SELECT kard_actu_qtde + kard_lock_qtde, kard_custo_medio FROM Kardex WHERE kard_prod_fkey = "
                       "'P000000000000001' AND kard_almx_fkey = 'A1' AND kard_data < '2020-01-01 08:00:00' ORDER BY "
                       "kard_data DESC, kard_orde DESC LIMIT 1",
                       -1, &antes, nullptr);
    sqlite3_prepare_v2(g_raw,
                       "SELECT kard_pkey, kard_qtde, kard_custo, kard_tipo, kard_user_updt, "
                       "kard_custo_ignorar_recalculo, moty_devo_compra FROM Kardex LEFT JOIN Moviment_Type ON "
                       "kard_moty_fkey = moty_pkey WHERE kard_prod_fkey = 'P000000000000001' AND kard_almx_fkey = "
                       "'A1' AND kard_data >= '2020-01-01 08:00:00' ORDER BY kard_data, kard_orde",
                       -1, &cauda, nullptr);
    sqlite3_prepare_v2(g_raw,
                       "UPDATE Kardex SET kard_actu_qtde = ?, kard_lock_qtde = 0, kard_custo_medio = ?, kard_custo "
                       "= ? WHERE kard_pkey = ?",
                       -1, &gravar, nullptr);
    struct Linha
    {
        sqlite3_int64 chave;
        double qtde;
        double custo;
        bool saida;
        bool mantem_custo;
    };
    std::vector<Linha> linhas;
    const auto cortar3 = [](double v) { return std::trunc(std::round(v * 1e9) / 1e6) / 1000; };
    for (auto _ : state) {
        exec_raw("BEGIN IMMEDIATE");
        double B = 0;
        double A = 0;
        if (sqlite3_step(antes) == SQLITE_ROW) {
            B = sqlite3_column_double(antes, 0);
            A = sqlite3_column_double(antes, 1);
        }
        sqlite3_reset(antes);
        linhas.clear();
        while (sqlite3_step(cauda) == SQLITE_ROW) {
            const bool saida = sqlite3_column_text(cauda, 3)[0] == 'S';
            linhas.push_back(
                { sqlite3_column_int64(cauda, 0), sqlite3_column_double(cauda, 1), sqlite3_column_double(cauda, 2),
                  saida,
                  sqlite3_column_int(cauda, 4) || sqlite3_column_int(cauda, 5) || sqlite3_column_int(cauda, 6) });
        }
        sqlite3_reset(cauda);
        for (const Linha& l : linhas) {
            const double Q = l.saida ? -l.qtde : l.qtde;
            const double C = l.saida && !l.mantem_custo ? A : l.custo;
            if (B + Q != 0)
                A = (A * B + Q * C) / (B + Q);
            A = std::round(std::round(A * 1e4) / 10) / 1000;
            B = cortar3(B + Q);
            sqlite3_bind_double(gravar, 1, B);
            sqlite3_bind_double(gravar, 2, A);
            sqlite3_bind_double(gravar, 3, C);
            sqlite3_bind_int64(gravar, 4, l.chave);
            if (sqlite3_step(gravar) != SQLITE_DONE)
                state.SkipWithError(sqlite3_errmsg(g_raw));
            sqlite3_reset(gravar);
        }
        state.PauseTiming();
        exec_raw("ROLLBACK");
        state.ResumeTiming();
    }
    sqlite3_finalize(antes);
    sqlite3_finalize(cauda);
    sqlite3_finalize(gravar);
}

} // namespace

BENCHMARK(BM_Movimento_Retroativo)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Passagem_Bruta)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Passagem_Media_Bruta)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int restantes = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--linhas=", 9) == 0)
            kLinhas = std::max(10, std::atoi(argv[i] + 9));
        else
            argv[restantes++] = argv[i];
    }
    argc = restantes;
    benchmark::Initialize(&argc, argv);
    preparar();

    // Statements of one movement, counted as SQLite starts them.
    mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
    sqlite3_trace_v2(g_raw, SQLITE_TRACE_STMT, bench::contar_comando, &g_comandos);
    movimento_retroativo();
    sqlite3_trace_v2(g_raw, 0, nullptr, nullptr);
    mod_Coletor::Transacao(mod_Coletor::TRANSACAO_DESFAZER);

    bench::Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    std::printf("\n");
    relatorio.razao("movimento retroativo / passagem bruta da média", "BM_Movimento_Retroativo/iterations:5",
                    "BM_Passagem_Media_Bruta/iterations:5", 1.5);
    const double janela = relatorio.tempo("BM_Passagem_Bruta/iterations:5");
    if (janela > 0 && relatorio.tempo("BM_Movimento_Retroativo/iterations:5") > 0)
        std::printf("movimento retroativo / passagem bruta dos saldos (soma em janela, sem a média): %.2fx\n",
                    relatorio.tempo("BM_Movimento_Retroativo/iterations:5") / janela);
    std::printf("comandos do movimento: %lld para %d linhas recalculadas (%.3f por linha)\n",
                static_cast<long long>(g_comandos), kLinhas + 1, double(g_comandos) / (kLinhas + 1));
    mod_Coletor::gobjConexao.reset();
    return 0;
}
