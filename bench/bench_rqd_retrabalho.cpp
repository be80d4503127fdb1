// The rework disposition of an RQD (Cls_RQD::Efetuar_Disposicao_OP_Retrabalho) on 2,000,000
// sheet rows and 200,000 orders, each with its batch and an RQD: the rework order of the
// finished product with its dependencies copied, its batch programmed and the origin batch's
// 40-row sheet copied with two rework activities after it.
//
// It is measured through the rules and against the very statements it ran, recorded once and
// replayed on the raw SQLite handle. Both sides run inside a transaction rolled back after every
// iteration, so the database keeps its state. Before the benchmarks it prints the query plan of
// every statement, flagging a plan that reads a whole table "FULL SCAN" and one that walks a
// whole index "FULL INDEX SCAN", and the three slowest statements on the raw side.
//
//   build/bench/bench_rqd_retrabalho [--benchmark_filter=...]
#include "bench/banco_em_memoria.h"
#include "bench/relatorio.h"
#include "bench/repeticao.h"
#include "bench/tamanho.h"
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "platform/db/Connection.h"
#include "routing/Cls_RQD.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// Orders generated by preparar, one of the two counts bench::tamanho chooses between; the
// sheet-row count is this times kLinhasPorLote, so 200,000 orders give 2,000,000 rows.
const int kOrdens = bench::tamanho(200'000, 2'000);
const int kLinhasPorLote = 10; // the other batches' sheets: 2,000,000 rows at the full size
// Rows of the origin batch's sheet: flcr_order runs 1 to 40, and flcr_sequencia is i % 4, so the
// rows fall into four sequence values, 0 to 3.
const int kLinhasOrigem = 40;
// Products P000001 to P002000, cycled over the orders as 1 + i % kProdutos; order 2000 wraps back
// to P000001.
const int kProdutos = 2'000;
// Route operations; sheet row i of the other batches gets operation 1 + i % kOperacoes.
const int kOperacoes = 100;

// Key of the one RQD that dispor disposes, inserted last in preparar on the origin batch.
const char* const kRQD = "{D0000000-0000-4000-8000-000000000001}";
const char* const kOrigem = "{B0000000-0000-4000-8000-000000000001}";
const char* const kLoteOrigem = "{A0000000-0000-4000-8000-000000000001}";
// Keys of the two rework activities, inserted by preparar with oper_op_retrabalho = 1 and handed
// to the disposition as B before A.
const QString kRetA = QStringLiteral("{0A000000-0000-4000-8000-000000000901}");
const QString kRetB = QStringLiteral("{0A000000-0000-4000-8000-000000000902}");

using bench::exec_raw;
using bench::g_raw;

// Non-owning pointer to the recorder that preparar installs as mod_Coletor::gobjConexao; gravacao
// switches its recording on and off and reads its commands through it. It dangles once main resets
// the connection.
bench::Gravador* g_gravador = nullptr;

// Lets statements built as std::string reach exec_raw, which takes a C string; the string lives
// until the call returns.
void exec_texto(const std::string& sql)
{
    exec_raw(sql.c_str());
}

// Bulk-loads the plant in one transaction, then runs ANALYZE so the planner has statistics before
// the plans are printed and the benchmarks run.
void preparar()
{
    bench::abrir_banco_em_memoria();
    // The recorder wraps the connection that abrir_banco_em_memoria just opened, so it must come
    // after that call and before any disposition runs.
    auto gravador = std::make_unique<bench::Gravador>(std::move(mod_Coletor::gobjConexao));
    gravador->procedimentos_por_dentro = true;
    g_gravador = gravador.get();
    mod_Coletor::gobjConexao = std::move(gravador);
    mod_Coletor::gsDatabase_Name = QStringLiteral("PLANTA");
    // Row counts as text for splicing into the recursive inserts; at full size linhas is
    // "2000000".
    const std::string n = std::to_string(kOrdens);
    const std::string linhas = std::to_string(kOrdens * kLinhasPorLote);

    // One transaction for all the inserts below; otherwise each INSERT would commit on its own.
    exec_raw("BEGIN");
    exec_raw("INSERT INTO Almoxarifados (almx_pkey, almx_desc) VALUES ('MP01', 'MP'), ('WIP01', 'WIP'), "
             "('PA01', 'PA')");
    // The one entry and one exit of transfer the programming preselects.
    exec_raw("INSERT INTO Moviment_Type (moty_pkey, moty_code, moty_desc, moty_tipo, moty_movi_esto, moty_stat, "
             "moty_gera_nota, moty_transf_almx, moty_transf_picking) VALUES "
             "('E01', 'E01', 'ENTRADA', 'E', 1, 0, 0, 1, 0), ('S01', 'S01', 'SAIDA', 'S', 1, 0, 0, 1, 0)");
    exec_texto("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kProdutos)
               + ") INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc) SELECT printf('P%06d', i), "
                 "printf('C%06d', i), 'Produto ' || i FROM n");
    // The finished product of the origin order and of the RQD.
    exec_raw("INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc) VALUES ('PA1', 'PA1', 'FLANGE')");
    // Twenty equipments, EQ01 to EQ20; sheet rows pick 1 + i % 20.
    exec_raw("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) INSERT INTO "
             "Our_Equipments (ouqu_pkey, ouqu_desc) SELECT printf('EQ%02d', i), 'Maquina ' || i FROM n");
    // Route operations, and two rework activities given out of description order.
    exec_texto("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kOperacoes)
               + ") INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_op_retrabalho, "
                 "oper_ignorar_copia) SELECT printf('{0A000000-0000-4000-8000-%012d}', i), i, 'Operacao ' || i, 0, 0 "
                 "FROM n");
    exec_texto("INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_op_retrabalho, "
               "oper_ignorar_copia) VALUES ('"
               + kRetB.toStdString() + "', 902, 'B RETRABALHO', 1, 0), ('" + kRetA.toStdString()
               + "', 901, 'A RETRABALHO', 1, 0)");

    // The orders, one batch of 10 each, with their sheets and an appointment on each batch.
    exec_texto("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n
               + ") INSERT INTO Production_Order (pror_id, pror_pkey, pror_docu_numb, pror_docu_numb_auto, "
                 "pror_classificacao, pror_classificacao_ordem, pror_prod_fkey, pror_qty, pror_regi_date, "
                 "pror_saida_moty_fkey, pror_entrada_moty_fkey, pror_mp_almx_fkey, pror_pa_almx_fkey, "
                 "pror_wip_almx_fkey) SELECT i, printf('{%08X-0000-4000-8000-0000000000B0}', i), printf('%010d', i), "
                 "1, CAST(i AS TEXT), 0, printf('P%06d', 1 + i % "
               + std::to_string(kProdutos)
               + "), 10, '2026-01-05 08:00:00', 'S01', 'E01', 'MP01', 'PA01', 'WIP01' FROM n");
    // One batch per order, its key made with the same printf pattern that the sheet rows and
    // appointments use for their batch key, so the hex of pror_id ties them together.
    exec_texto("INSERT INTO Production_Order_Moviment (prom_pkey, prom_pror_fkey, prom_qty) SELECT "
               "printf('{%08X-0000-4000-8000-0000000000A0}', pror_id), pror_pkey, 10 FROM Production_Order");
    // The " - 1" is spliced into the SQL, so i runs from 0 to linhas - 1, exactly linhas rows. Row
    // i belongs to order 1 + i / 10; for i = 25 that is order 3, with flcr_order 6 and
    // flcr_oper_code "60". Its product expression matches the one order i got above.
    exec_texto("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + linhas
               + " - 1) INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, "
                 "flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, "
                 "flcr_sequencia) SELECT printf('{%08X-0000-4000-8000-0000000000F0}', i), "
                 "printf('{%08X-0000-4000-8000-0000000000B0}', 1 + i / 10), "
                 "printf('{%08X-0000-4000-8000-0000000000A0}', 1 + i / 10), printf('P%06d', 1 + (1 + i / 10) % "
               + std::to_string(kProdutos) + "), printf('{0A000000-0000-4000-8000-%012d}', 1 + i % "
               + std::to_string(kOperacoes)
               + "), printf('EQ%02d', 1 + i % 20), CAST((i % 10 + 1) * 10 AS TEXT), 1.5, printf('X%09d', i + 100), "
                 "i % 10 + 1, 0 FROM n");
    // One appointment per batch, all on operation 1 with code '10'.
    exec_texto("INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_prom_fkey, prmd_oper_fkey, "
               "prmd_oper_code, prmd_apon_date, prmd_regi_date) SELECT printf('{%08X-0000-4000-8000-0000000000C0}', "
               "pror_id), printf('{%08X-0000-4000-8000-0000000000A0}', pror_id), "
               "'{0A000000-0000-4000-8000-000000000001}', '10', '2026-02-01 08:00:00', '2026-02-01 08:00:00' FROM "
               "Production_Order");
    // Every tenth order gets one dependency whose key has the pattern of the next order's key.
    exec_raw("INSERT INTO Production_Order_Dependency (podp_pkey, podp_pror_fkey, podp_seli_fkey, podp_selo_fkey, "
             "podp_dep_pror_fkey, podp_qty) SELECT printf('{%08X-0000-4000-8000-0000000000E0}', pror_id), pror_pkey, "
             "NULL, NULL, printf('{%08X-0000-4000-8000-0000000000B0}', pror_id + 1), 10 FROM Production_Order WHERE "
             "pror_id % 10 = 0");
    // An RQD on every batch.
    exec_raw("INSERT INTO RQD (rrqd_pkey, rrqd_origem_prom_fkey, rrqd_prod_fkey, rrqd_qtde, rrqd_docu_numb, "
             "rrqd_regi_date) SELECT printf('{%08X-0000-4000-8000-0000000000D0}', pror_id), "
             "printf('{%08X-0000-4000-8000-0000000000A0}', pror_id), pror_prod_fkey, 1, printf('9%06d', pror_id), "
             "'2026-02-01 09:00:00' FROM Production_Order");

    // The origin order of the RQD: its batch with a 40-row sheet in four sequences, five
    // appointments and two dependencies.
    exec_texto(std::string("INSERT INTO Production_Order (pror_id, pror_pkey, pror_docu_numb, pror_docu_numb_auto, "
                           "pror_classificacao, pror_classificacao_ordem, pror_prod_fkey, pror_qty, pror_regi_date, "
                           "pror_saida_moty_fkey, pror_entrada_moty_fkey, pror_mp_almx_fkey, pror_wip_almx_fkey, "
                           "pror_ignorar_quarentena) VALUES (")
               + std::to_string(kOrdens + 1) + ", '" + kOrigem + "', '0000999999', 1, '" + std::to_string(kOrdens + 1)
               + "', 0, 'PA1', 10, '2026-03-01 08:00:00', 'S01', 'E01', 'MP01', 'WIP01', 1)");
    // The origin batch, the one the RQD points at through rrqd_origem_prom_fkey.
    exec_texto(std::string("INSERT INTO Production_Order_Moviment (prom_pkey, prom_pror_fkey, prom_qty) VALUES ('")
               + kLoteOrigem + "', '" + kOrigem + "', 10)");
    // flcr_id is built from 90 - i, so ids fall while flcr_order rises: row 1 gets X000000089, row
    // 40 gets X000000050. Every third row carries flcr_prfl_fkey 'PF1'; the others leave it NULL.
    exec_texto("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
               + std::to_string(kLinhasOrigem)
               + ") INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, "
                 "flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, "
                 "flcr_sequencia, flcr_prfl_fkey) SELECT printf('{0D000000-0000-4000-8000-%012d}', i), '"
               + kOrigem + "', '" + kLoteOrigem
               + "', 'PA1', printf('{0A000000-0000-4000-8000-%012d}', i), printf('EQ%02d', 1 + i % 20), "
                 "CAST(i * 10 AS TEXT), 2.25, printf('X%09d', 90 - i), i, i % 4, CASE WHEN i % 3 = 0 THEN 'PF1' END "
                 "FROM n");
    // Five appointments on the origin batch, operations 1 to 5, at hours 08 to 12 of the same day.
    exec_texto("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) INSERT INTO "
               "Production_Order_Moviment_Detail (prmd_pkey, prmd_prom_fkey, prmd_oper_fkey, prmd_oper_code, "
               "prmd_apon_date, prmd_regi_date) SELECT printf('{0C000000-0000-4000-8000-%012d}', i), '"
               + std::string(kLoteOrigem)
               + "', printf('{0A000000-0000-4000-8000-%012d}', i), CAST(i * 10 AS TEXT), "
                 "printf('2026-03-02 %02d:00:00', 7 + i), printf('2026-03-02 %02d:00:00', 7 + i) FROM n");
    // Two dependencies of the origin order: one through podp_seli_fkey, one on the key of
    // generated order 1, which has the same hex pattern as printf with pror_id 1.
    exec_texto(std::string("INSERT INTO Production_Order_Dependency (podp_pkey, podp_pror_fkey, podp_seli_fkey, "
                           "podp_selo_fkey, podp_dep_pror_fkey, podp_qty) VALUES "
                           "('{0E000000-0000-4000-8000-000000000001}', '")
               + kOrigem + "', '{5E000000-0000-4000-8000-000000000001}', NULL, NULL, 7), "
               + "('{0E000000-0000-4000-8000-000000000002}', '" + kOrigem
               + "', NULL, NULL, '{00000001-0000-4000-8000-0000000000B0}', 7)");
    // Quantity 2 of PA1 on the origin batch.
    exec_texto(std::string("INSERT INTO RQD (rrqd_pkey, rrqd_origem_prom_fkey, rrqd_prod_fkey, rrqd_qtde, "
                           "rrqd_docu_numb, rrqd_regi_date) VALUES ('")
               + kRQD + "', '" + kLoteOrigem + "', 'PA1', 2, '1003261', '2026-03-10 07:50:00')");
    exec_raw("COMMIT");
    // Run after COMMIT so the statistics cover every loaded row.
    exec_raw("ANALYZE");
}

// One disposition, in a transaction rolled back after it.
void dispor()
{
    QString chave = QString::fromLatin1(kRQD);
    QString entrada = QStringLiteral("E01"), saida = QStringLiteral("S01");
    QString mp = QStringLiteral("MP01"), pa, wip = QStringLiteral("WIP01");
    // These stay empty and are passed by reference, as pa is above.
    QString classificacao, lote_previsto, poty, norma;
    QString memo = QStringLiteral("REFUGO NA SOLDA");
    bool ficha = true;
    // Handed B first, the reverse of their description order.
    QStringList atividades { kRetB, kRetA };
    QDateTime previsao(QDate(2026, 3, 20), QTime(0, 0));
    // Filled by the disposition; an empty value afterwards is treated as failure below.
    QString lote_gerado;
    // Opened before the call so that the rollback below undoes every write and each call starts
    // from the loaded data.
    mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
    try {
        Cls_RQD().Efetuar_Disposicao_OP_Retrabalho(chave, entrada, saida, mp, pa, wip, classificacao, ficha, atividades,
                                                   lote_previsto, poty, memo, previsao, norma, lote_gerado);
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "a disposição falhou: %s\n", qPrintable(e.description()));
        std::exit(1);
    }
    // Rolled back before the check, so a failed run also leaves the data as loaded.
    mod_Coletor::Transacao(mod_Coletor::TRANSACAO_DESFAZER);
    if (lote_gerado.isEmpty()) {
        std::fprintf(stderr, "a disposição não gerou o lote\n");
        std::exit(1);
    }
}

struct Gravacao
{
    // Pairs of statement text and its bound values, in the order the program issued them.
    bench::Comandos comandos;
    // Filled by the SQLite trace callback during the second run in gravacao, not by the recorder.
    qint64 executados = 0; // statements SQLite started, BEGIN and ROLLBACK among them
    // Recorded statements whose text contains an insert into Process_Flow_Report,
    // case-insensitive; each such statement counts once, whatever rows it writes.
    qint64 linhas = 0;
};

// What one disposition runs, recorded once (after a first run for the rules' own look-ups made
// once per program).
const Gravacao& gravacao()
{
    // Built once per process; both benchmarks and main share this copy.
    static Gravacao g;
    static bool gravada = false;
    if (gravada)
        return g;
    // Set before the runs, so a second call returns the cached copy even while the recording is
    // still being built.
    gravada = true;
    dispor();
    // The second run counts every statement SQLite starts, through the raw handle's trace hook.
    sqlite3_trace_v2(g_raw, SQLITE_TRACE_STMT, bench::contar_comando, &g.executados);
    dispor();
    // Detached before the third run, so executados covers exactly one disposition.
    sqlite3_trace_v2(g_raw, 0, nullptr, nullptr);
    // Drops anything the recorder kept earlier, so comandos holds only the third run.
    g_gravador->comandos.clear();
    g_gravador->gravando = true;
    dispor();
    g_gravador->gravando = false;
    g.comandos = g_gravador->comandos;
    for (const auto& comando : g.comandos)
        g.linhas += comando.first.contains(QStringLiteral("INSERT INTO Process_Flow_Report"), Qt::CaseInsensitive);
    return g;
}

void BM_Disposicao(benchmark::State& state)
{
    // Makes sure the warm-up and recording runs happen before the timed loop, not inside it.
    gravacao();
    for (auto _ : state)
        dispor();
    state.counters["statements"] = double(gravacao().comandos.size());
}

void BM_Disposicao_Raw(benchmark::State& state)
{
    // Replays the recorded statements on the raw handle; main has already recorded them, so
    // gravacao returns the cached copy.
    bench::repetir_desfazendo(state, g_raw, gravacao().comandos);
}

// The plans' lines that walk a whole index ("SCAN t USING INDEX i", no key searched): every
// row of the table read in the index's order, which the shared flag lets through.
int varreduras_de_indice(const bench::Comandos& comandos)
{
    int varreduras = 0;
    for (const auto& comando : comandos) {
        sqlite3_stmt* stmt = nullptr;
        // Each statement is translated by bench::traduzido before being explained; texts that fail
        // to prepare are skipped and not counted.
        const QByteArray texto
            = (QStringLiteral("EXPLAIN QUERY PLAN ") + bench::traduzido(g_raw, comando.first)).toUtf8();
        if (sqlite3_prepare_v2(g_raw, texto.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            continue;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // Column 3 of an EXPLAIN QUERY PLAN row is the detail text, e.g. "SCAN t USING INDEX
            // i".
            const QString linha = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
            // Keyed lookups start with "SEARCH", so only scans are counted; " INDEX " also matches
            // covering-index scans.
            if (linha.startsWith(QStringLiteral("SCAN ")) && linha.contains(QStringLiteral(" INDEX "))) {
                ++varreduras;
                std::fprintf(stderr, "FULL INDEX SCAN: %s\n    in %s\n", qPrintable(linha),
                             qPrintable(comando.first.simplified()));
            }
        }
        sqlite3_finalize(stmt);
    }
    return varreduras;
}

// Each recorded statement once on the raw handle, in order, inside a transaction rolled back:
// the slowest ones, where the time of the raw side goes.
void mais_lentos(const bench::Comandos& comandos, int quantos)
{
    std::vector<std::pair<double, QString>> tempos;
    // Everything below is rolled back at the end, so timing the writes leaves the data as loaded.
    sqlite3_exec(g_raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // One recorded text can translate into several statements, which the inner loop prepares one
    // after another.
    for (const auto& [sql, valores] : comandos) {
        const QByteArray texto = bench::traduzido(g_raw, sql).toUtf8();
        const char* resto = texto.constData();
        const char* fim = resto + texto.size();
        // Bound values used so far across the pieces; each piece takes the next n values in order.
        // A text split into pieces with 2 and 3 parameters and five values binds values 0–1 to the
        // first and 2–4 to the second.
        qsizetype usados = 0;
        QElapsedTimer relogio;
        // Started after the translation, so each time covers prepare, bind and step only.
        relogio.start();
        while (resto < fim) {
            sqlite3_stmt* stmt = nullptr;
            const char* seguinte = nullptr;
            // A null statement with SQLITE_OK means only whitespace or comments remained.
            if (sqlite3_prepare_v2(g_raw, resto, int(fim - resto), &stmt, &seguinte) != SQLITE_OK || !stmt)
                break;
            const int n = sqlite3_bind_parameter_count(stmt);
            // Binding stops when values run out; any parameter left unbound stays NULL.
            for (int i = 0; i < n && usados + i < valores.size(); ++i)
                bench::vincular(stmt, i + 1, valores[usados + i]);
            usados += n;
            // Steps through every row and discards it, so a SELECT costs its full read.
            while (sqlite3_step(stmt) == SQLITE_ROW) { }
            sqlite3_finalize(stmt);
            resto = seguinte;
        }
        tempos.push_back({ double(relogio.nsecsElapsed()) / 1e6, sql.simplified() });
    }
    sqlite3_exec(g_raw, "ROLLBACK", nullptr, nullptr, nullptr);
    // Descending by milliseconds, so the slowest statements come first.
    std::sort(tempos.begin(), tempos.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Prints no more than there are statements, each cut to 160 characters.
    for (int i = 0; i < quantos && i < int(tempos.size()); ++i)
        std::printf("%.2f ms bruto: %s\n", tempos[i].first, qPrintable(tempos[i].second.left(160)));
}

} // namespace

BENCHMARK(BM_Disposicao)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Disposicao_Raw)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Must run before gravacao, which needs the recorder and the loaded data.
    preparar();

    // Recorded before the benchmarks, so the plans and counts below come from the same recording
    // that both benchmarks use.
    const Gravacao& g = gravacao();
    // Returns the count of full table scans; the index scans are counted separately below.
    const int varreduras = bench::imprimir_planos(g_raw, "retrabalho", g.comandos);
    std::fprintf(stderr, "full scans: %d\n", varreduras);
    std::fprintf(stderr, "full index scans: %d\n\n", varreduras_de_indice(g.comandos));
    std::printf("disposição: %lld linhas de ficha gravadas; %lld comandos do programa, %lld executados pelo SQLite\n",
                g.linhas, qint64(g.comandos.size()), g.executados);
    mais_lentos(g.comandos, 3);

    bench::Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    std::printf("\n");
    relatorio.razao("disposição OP de retrabalho / bruta", "BM_Disposicao", "BM_Disposicao_Raw", 1.5);
    benchmark::Shutdown();
    // Destroys the recorder with the connection; g_gravador must not be used after this.
    mod_Coletor::gobjConexao.reset();
    return 0;
}
