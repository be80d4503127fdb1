// The grade of a 10 x 8 x 5 template (400 children) for a parent among 200,000 products: the
// first run (every child created as a copy of the parent) and the second (every child found
// and refreshed) through Cls_Product, against the same statements run raw on SQLite. Each run
// sits in a transaction rolled back after it, so the table keeps its size.
//
// After the benchmarks it prints the ratios and the query plans of the key read and of the
// child searches.
//
//   build/bench/bench_products [--benchmark_filter=...]
#include "bench/banco_em_memoria.h"
#include "bench/tamanho.h"
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/db/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/connection_sqlite.h"
#include "products/Cls_Product.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <string>

namespace {

// The product count is the upper bound of the recursive insert in preparar, so it sets how many
// filler rows sit beside the parent and how far the key search in grade_bruta has to look.
const int kProdutos = bench::tamanho(200'000, 2'000);
// The same key is written out literally in the SQL of preparar, grade_bruta and the copy
// statement, so changing it here means changing those strings as well.
const QString kPai = QStringLiteral("PAI0000000000001");

// Each slot collects the average milliseconds of one benchmark, and main divides slot 0 by slot 1
// and slot 2 by slot 3.
double g_ms[4] = {}; // first run, raw first run, second run, raw second run

using bench::exec_raw;
using bench::g_raw;

// Fills the in-memory database in one committed transaction, then runs ANALYZE so the planner has
// statistics before any plan is timed or printed.
void preparar()
{
    bench::abrir_banco_em_memoria();
    exec_raw("BEGIN");
    // Filler keys are '##' and 14 digits (i = 42 gives '##00000000000042'). '$' follows '#', so
    // every one of them falls inside the range '##' to '#$' that the key read scans.
    exec_raw(("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kProdutos)
              + ") INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc, prod_codigo_resumido, prod_sell_price) "
                "SELECT printf('##%014d', i), printf('C%07d', i), 'Produto ' || i, i, i % 97 FROM n")
                 .c_str());
    // prod_progr_id 9 ties the parent to the template rows inserted below with pgdsd_progr_id 9.
    exec_raw("INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc, prod_alia, prod_progr_id, prod_sell_price) "
             "VALUES ('PAI0000000000001', 'CAM', 'Camisa', 'Cam', 9, 12.3456)");
    // This single supplier reference is what the refs statement copies to each child.
    exec_raw("INSERT INTO Distributor_Product (disp_prod_fkey, disp_dist_fkey, disp_refe) "
             "VALUES ('PAI0000000000001', 'F1', 'R1')");
    // Level 1 gets 10 entries, level 2 gets 8 and level 3 gets 5, which gives the 10 x 8 x 5 = 400
    // combinations the loops in grade_bruta walk.
    exec_raw("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) "
             "INSERT INTO Produto_Grade_Desdobramento (pgdsd_progr_id, pgdsd_nivel, pgdsd_complemento_codigo, "
             "pgdsd_complemento_descricao, pgdsd_inativo) "
             "SELECT 9, 1, printf('A%02d', i), 'a' || i, 0 FROM n UNION ALL "
             "SELECT 9, 2, printf('B%02d', i), 'b' || i, 0 FROM n WHERE i <= 8 UNION ALL "
             "SELECT 9, 3, printf('C%02d', i), 'c' || i, 0 FROM n WHERE i <= 5");
    exec_raw("COMMIT");
    exec_raw("ANALYZE");
}

// The statements of one grade run raw: per variant the three child searches, then the refresh
// of a found child or the key read and the copy, then the supplier references.
void grade_bruta()
{
    sqlite3_stmt* busca = nullptr;
    sqlite3_stmt* busca_sem_pai = nullptr;
    sqlite3_stmt* chave = nullptr;
    sqlite3_stmt* atualiza = nullptr;
    sqlite3_stmt* copia = nullptr;
    sqlite3_stmt* refs = nullptr;
    // This search looks for a child that is already linked to the parent by its code.
    sqlite3_prepare_v2(g_raw,
                       "SELECT prod_pkey FROM Product WHERE prod_bar__code = ? AND prod_grade_pai_prod_fkey = "
                       "'PAI0000000000001' LIMIT 1",
                       -1, &busca, nullptr);
    // This fallback search finds a product with the same code that has no parent link.
    sqlite3_prepare_v2(g_raw,
                       "SELECT prod_pkey FROM Product WHERE prod_bar__code = ? AND prod_grade_pai_prod_fkey IS NULL "
                       "LIMIT 1",
                       -1, &busca_sem_pai, nullptr);
    // The key read returns the highest '##' key, and a new child takes the next number after it.
    sqlite3_prepare_v2(g_raw,
                       "SELECT prod_pkey FROM Product WHERE prod_pkey >= '##' AND prod_pkey < '#$' ORDER BY "
                       "prod_pkey DESC LIMIT 1",
                       -1, &chave, nullptr);
    sqlite3_prepare_v2(g_raw,
                       "UPDATE Product SET prod_bar__code = ?, prod_desc = ?, prod_alia = 'Cam' WHERE prod_pkey = ?",
                       -1, &atualiza, nullptr);
    {
        // The copy: every column of the parent, five of them replaced.
        sqlite3_stmt* colunas = nullptr;
        // LIMIT 0 means the statement is prepared only for its column list and never reads a row.
        sqlite3_prepare_v2(g_raw, "SELECT * FROM Product LIMIT 0", -1, &colunas, nullptr);
        QStringList nomes, selecao;
        for (int i = 0; i < sqlite3_column_count(colunas); ++i) {
            const QString nome = QString::fromUtf8(sqlite3_column_name(colunas, i));
            nomes << nome;
            // The copy takes the key, code and description from parameters 1 to 3, points the
            // parent link at the parent and clears prod_progr_id. Every other column is copied
            // unchanged.
            if (nome == QStringLiteral("prod_pkey"))
                selecao << QStringLiteral("?1");
            else if (nome == QStringLiteral("prod_bar__code"))
                selecao << QStringLiteral("?2");
            else if (nome == QStringLiteral("prod_desc"))
                selecao << QStringLiteral("?3");
            else if (nome == QStringLiteral("prod_grade_pai_prod_fkey"))
                selecao << QStringLiteral("'PAI0000000000001'");
            else if (nome == QStringLiteral("prod_progr_id"))
                selecao << QStringLiteral("NULL");
            else
                selecao << nome;
        }
        sqlite3_finalize(colunas);
        // The result has the form INSERT INTO Product (all columns) SELECT ?1, ?2, ..., with the
        // other columns taken from the parent's own row.
        const QByteArray sql = (QStringLiteral("INSERT INTO Product (") + nomes.join(QStringLiteral(", "))
                                + QStringLiteral(") SELECT ") + selecao.join(QStringLiteral(", "))
                                + QStringLiteral(" FROM Product WHERE prod_pkey = 'PAI0000000000001'"))
                                   .toUtf8();
        sqlite3_prepare_v2(g_raw, sql.constData(), -1, &copia, nullptr);
    }
    sqlite3_prepare_v2(g_raw,
                       "INSERT INTO Distributor_Product (disp_prod_fkey, disp_dist_fkey, disp_refe) SELECT ?, "
                       "disp_dist_fkey, disp_refe FROM Distributor_Product WHERE disp_prod_fkey = "
                       "'PAI0000000000001'",
                       -1, &refs, nullptr);
    // The loops run 400 times in the order a, then b, then c.
    for (int a = 1; a <= 10; ++a)
        for (int b = 1; b <= 8; ++b)
            for (int c = 1; c <= 5; ++c) {
                // The numbers are padded to two digits, so a=3, b=7, c=2 gives "CAMA03B07C02".
                const QByteArray codigo = QStringLiteral("CAMA%1B%2C%3")
                                              .arg(a, 2, 10, QChar(u'0'))
                                              .arg(b, 2, 10, QChar(u'0'))
                                              .arg(c, 2, 10, QChar(u'0'))
                                              .toUtf8();
                const QByteArray desc = QStringLiteral("Camisa a%1 b%2 c%3").arg(a).arg(b).arg(c).toUtf8();
                QByteArray filho;
                // The linked search runs first, and the loop breaks as soon as it finds a child,
                // so the unlinked search only runs when the linked one finds nothing.
                for (sqlite3_stmt* s : { busca, busca_sem_pai }) {
                    sqlite3_bind_text(s, 1, codigo.constData(), -1, SQLITE_TRANSIENT);
                    if (sqlite3_step(s) == SQLITE_ROW)
                        filho = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                    sqlite3_reset(s);
                    if (!filho.isEmpty())
                        break;
                }
                // A child that was found is refreshed in place; when none was found, filho is
                // still empty and a new copy is made.
                if (!filho.isEmpty()) {
                    sqlite3_bind_text(atualiza, 1, codigo.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(atualiza, 2, desc.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(atualiza, 3, filho.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_step(atualiza);
                    sqlite3_reset(atualiza);
                } else {
                    sqlite3_step(chave);
                    const qint64 ultimo
                        = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(chave, 0))).mid(2).toLongLong();
                    sqlite3_reset(chave);
                    // Each copy adds a new '##' key, so the next key read sees it and the 400
                    // children get consecutive numbers.
                    filho = QStringLiteral("##%1").arg(ultimo + 1, 14, 10, QChar(u'0')).toUtf8();
                    sqlite3_bind_text(copia, 1, filho.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(copia, 2, codigo.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(copia, 3, desc.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_step(copia);
                    sqlite3_reset(copia);
                }
                // The reference copy runs in both branches, so the second run also adds one
                // reference row for each child.
                sqlite3_bind_text(refs, 1, filho.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_step(refs);
                sqlite3_reset(refs);
            }
    for (sqlite3_stmt* s : { busca, busca_sem_pai, chave, atualiza, copia, refs })
        sqlite3_finalize(s);
}

// Returns milliseconds, for example 2,500,000 ns becomes 2.5.
double medir(const std::function<void()>& trabalho)
{
    QElapsedTimer relogio;
    relogio.start();
    trabalho();
    return double(relogio.nsecsElapsed()) / 1e6;
}

// One run, in a transaction rolled back afterwards; com_filhos: the children exist already.
void rodada(benchmark::State& state, bool bruta, bool com_filhos, double& ms)
{
    for (auto _ : state) {
        // Opening the transaction and, for the second run, creating the children are left out of
        // the timing.
        state.PauseTiming();
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
        // The raw grade creates the 400 children first, so the timed run finds every one of them.
        if (com_filhos)
            grade_bruta();
        state.ResumeTiming();
        const double t = medir([&] {
            if (bruta)
                grade_bruta();
            else
                Cls_Product().Gerar_Grade(kPai); // its transaction joins the open one
        });
        state.PauseTiming();
        // With Iterations(3), each iteration adds a third of its time, so runs of 30, 33 and 36 ms
        // leave 33 in the slot.
        ms += t / double(state.max_iterations);
        // The rollback removes everything the run wrote, so the next iteration and the next
        // benchmark start from the table as preparar left it.
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_DESFAZER);
        state.ResumeTiming();
    }
}

// The four benchmarks differ only in whether they run raw, whether the children already exist, and
// which g_ms slot they fill.
void BM_Primeira_Grade(benchmark::State& s)
{
    rodada(s, false, false, g_ms[0]);
}
void BM_Primeira_Bruta(benchmark::State& s)
{
    rodada(s, true, false, g_ms[1]);
}
void BM_Segunda_Grade(benchmark::State& s)
{
    rodada(s, false, true, g_ms[2]);
}
void BM_Segunda_Bruta(benchmark::State& s)
{
    rodada(s, true, true, g_ms[3]);
}

} // namespace

// The fixed count of 3 is the max_iterations that rodada divides by.
BENCHMARK(BM_Primeira_Grade)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Primeira_Bruta)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Segunda_Grade)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Segunda_Bruta)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The database is filled after the flags are parsed and before any benchmark runs.
    preparar();
    benchmark::RunSpecifiedBenchmarks();
    // A slot filtered out by --benchmark_filter stays 0, so the ratios are skipped rather than
    // divided by zero.
    if (g_ms[1] > 0 && g_ms[3] > 0)
        std::printf("\nprimeira geração / bruta: %.2fx; segunda / bruta: %.2fx\n", g_ms[0] / g_ms[1],
                    g_ms[2] / g_ms[3]);
    // Each SQL text is passed both as its own label and as the statement whose plan is printed.
    const auto plano = [](const char* sql) { bench::imprimir_plano(QString::fromUtf8(sql), QByteArray(sql)); };
    plano("SELECT prod_pkey FROM Product WHERE prod_pkey >= '##' AND prod_pkey < '#$' ORDER BY prod_pkey DESC "
          "LIMIT 1");
    // The constants 1, 'P', 'C', 'E' and 'O' are only placeholders, because the plans depend on
    // the shape of the query and not on these values.
    plano("SELECT prod_pkey FROM Product WHERE prod_pgdsd_id = 1 AND prod_grade_pai_prod_fkey = 'P' LIMIT 1");
    plano("SELECT prod_pkey FROM Product WHERE prod_bar__code = 'C' AND prod_grade_pai_prod_fkey = 'P' LIMIT 1");
    plano("SELECT prod_pkey FROM Product WHERE prod_bar__code = 'C' AND prod_grade_pai_prod_fkey IS NULL LIMIT 1");
    plano("SELECT prod_pkey FROM Product WHERE prod_extin_grade_prod_fkey = 'E' AND prod_extin_grade_oper_fkey = 'O' "
          "AND prod_service = 1 LIMIT 1");
    plano("SELECT prod_pkey FROM Product WHERE prod_cilin_grade_prod_fkey = 'C' AND prod_cilin_exsrc_id = 3 AND "
          "prod_service = 1 LIMIT 1");
    plano("SELECT prod_codigo_resumido FROM Product WHERE length(prod_codigo_resumido) > 0 AND prod_codigo_resumido "
          "NOT GLOB '*[^0-9]*' ORDER BY length(prod_codigo_resumido) DESC, prod_codigo_resumido DESC LIMIT 1");
    // The shared connection is released before main returns.
    mod_Coletor::gobjConexao.reset();
    return 0;
}
