// Finance titles at size. `Add` of a payable among 1,000,000 titles of the year (code drawn,
// title and issue movement written, through the layer) against its statements run raw on the
// SQLite handle; and `Delete` of a title whose batch of three went through an account with
// 100,000 later movements (three bank movements removed, the balances rewritten from the
// first one's day) against the same deletions and one hand-written recalculation pass (one
// ordered read of the tail, one reused prepared update per row). The program prints the plans
// of the reads the two operations rely on, the ratios and the statements per removed movement,
// then runs the benchmarks.
//
//   build/bench/bench_titulos [--benchmark_filter=...]
#include "bench/banco_em_memoria.h"
#include "bench/tamanho.h"
#include "core/mod_Coletor.h"
#include "finance/Cls_FinanceMoviment.h"
#include "platform/db/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <string>

namespace {

const int kTitulos = bench::tamanho(1'000'000, 2'000);
const int kPosteriores = bench::tamanho(100'000, 2'000);

using bench::exec_raw;
using bench::g_raw;

void criar_banco()
{
    bench::abrir_banco_em_memoria();
    mod_Coletor::gsDatabase_Name = QStringLiteral("fabrica");
    // Fixing the workstation clock makes every run see the same day and time, whatever day it
    // actually is.
    platform::db::WorkstationClock::set_fixed(QDateTime(QDate(2026, 3, 10), QTime(8, 0)));
    exec_raw("INSERT INTO KYX_User (cuse_pkey, cuse_alia, cuse_empl_fkey) VALUES ('0000000000', 'p', 'EMP01');"
             "INSERT INTO Moviment_Finance_Type (mofi_pkey, mofi_desc, mofi_valo_nomina, mofi_valo_liquid, "
             "mofi_emissao) VALUES ('EMI', 'Emissão', 1, 1, 1), ('QUI', 'Quitação', 0, -1, 0);"
             "INSERT INTO Bank_Account (bacc_pkey) VALUES ('BCO1');");
    exec_raw("BEGIN");
    // The recursive CTE counts 1 to kTitulos, and each number becomes both the code and the key
    // suffix: i = 42 gives key 'FAACB2026000042' and code '000042'. These rows give the code
    // lookup a full year to search.
    exec_raw(("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kTitulos)
              + ") INSERT INTO Account_ToPay (topa_pkey, topa_ente, topa_year, topa_code) SELECT 'FAACB2026' || "
                "printf('%06d', i), '01', '2026', printf('%06d', i) FROM n")
                 .c_str());
    // The account's later movements: a hundred a day from 2026-02-01 on.
    exec_raw(
        ("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kPosteriores - 1)
         + ") "
           "INSERT INTO Bank_Account_Moviment (bamo_pkey, bamo_bacc_fkey, bamo_data_seri, bamo_sequ, bamo_data_refe, "
           "bamo_conc, bamo_sequ_refe, bamo_valu, bamo_sald) SELECT 'L' || i, 'BCO1', '01022026', '001', "
           "datetime('2026-02-01', '+' || (i / 100) || ' days', '+' || (i % 100) || ' minutes'), i % 2, i % 100 + 1, "
           "1, 0 FROM n")
            .c_str());
    // One transaction covers both bulk inserts. In the movement insert, i = 250 gives the
    // reference date 2026-02-03 00:50, bamo_sequ_refe 51 and bamo_conc 0, so rows alternate
    // between not reconciled and reconciled.
    exec_raw("COMMIT");
    // Fresh statistics let the planner see the real table sizes, so the plans printed in comparar
    // match what a filled database would use.
    exec_raw("ANALYZE");
}

// Starts at the highest seeded code and goes up once per added title on either path. adicionar_cru
// builds its next key from it, so its keys follow the codes already in use.
int g_proximo = kTitulos;

void adicionar_camada()
{
    // Each call adds one issue title worth 10 through the layer, which draws the code and writes
    // the issue movement itself.
    Cls_FinanceMoviment_TOPA titulo;
    titulo.Mofi_Fkey = QStringLiteral("EMI");
    titulo.ValorEmissao = Currency(10);
    QString chave;
    titulo.Add(true, chave);
    ++g_proximo;
}

// The same statements, prepared once, run straight on the handle.
struct Cru
{
    // Each statement is prepared once in preparar_cru and then reused through passo, which resets
    // it after every run.
    sqlite3_stmt* maior = nullptr;
    sqlite3_stmt* titulo = nullptr;
    sqlite3_stmt* tipo = nullptr;
    sqlite3_stmt* sequencia = nullptr;
    sqlite3_stmt* movimento = nullptr;
    sqlite3_stmt* montantes = nullptr;
};
Cru g_cru;

void preparar_cru()
{
    // A length of -1 makes SQLite read the SQL up to its terminating NUL.
    const auto p = [](const char* sql, sqlite3_stmt** s) { sqlite3_prepare_v2(g_raw, sql, -1, s, nullptr); };
    // Only codes of 1 to 18 characters with no non-digit count toward the maximum. GLOB '*[^0-9]*'
    // matches any text holding a non-digit, and NOT drops those codes, so '000042' counts as 42
    // and 'A1' is skipped. The result is only stepped for its cost; the key comes from g_proximo.
    p("SELECT MAX(CASE WHEN length(topa_code) BETWEEN 1 AND 18 AND topa_code NOT GLOB '*[^0-9]*' THEN "
      "CAST(topa_code AS INTEGER) END) FROM Account_ToPay WHERE topa_ente = '01' AND topa_year = '2026'",
      &g_cru.maior);
    p("INSERT INTO Account_ToPay (topa_pkey, topa_ente, topa_year, topa_code, topa_mofi_fkey, topa_regi_date, "
      "topa_orig_due__date, topa_valu, topa_valu_liqu, topa_regi_empl_fkey, topa_docu_numb, topa_desc) VALUES (?, "
      "'01', '2026', ?, 'EMI', '1900-01-01 00:00:00', '1900-01-01 00:00:00', 0, 0, 'EMP01', '', '')",
      &g_cru.titulo);
    p("SELECT * FROM Moviment_Finance_Type WHERE mofi_pkey = 'EMI'", &g_cru.tipo);
    // This reads the title's highest movement sequence, paying the same lookup cost as the layer
    // even though the new title has no movements yet.
    p("SELECT MAX(CAST(pamo_sequ AS INTEGER)) FROM Account_ToPay_Moviment WHERE pamo_topa_fkey = ?", &g_cru.sequencia);
    p("INSERT INTO Account_ToPay_Moviment (pamo_pkey, pamo_topa_fkey, pamo_sequ, pamo_mofi_fkey, pamo_valu) VALUES "
      "(?, ?, '001', 'EMI', 10)",
      &g_cru.movimento);
    p("UPDATE Account_ToPay SET topa_valu = topa_valu + 10, topa_valu_liqu = topa_valu_liqu + 10 WHERE topa_pkey = ?",
      &g_cru.montantes);
}

// Steps until the statement stops returning rows, then resets it. The bindings survive the reset,
// so every caller rebinds all parameters before the next run.
void passo(sqlite3_stmt* s)
{
    while (sqlite3_step(s) == SQLITE_ROW) { }
    sqlite3_reset(s);
}

// BEGIN IMMEDIATE takes the write lock up front. The statements then run in the layer's order:
// draw the code, insert the title, read the type, read the sequence, insert the movement, update
// the amounts.
void adicionar_cru()
{
    exec_raw("BEGIN IMMEDIATE");
    passo(g_cru.maior);
    ++g_proximo;
    // rightJustified pads but never truncates, so 1000001 stays "1000001" and the key becomes
    // 'FAACB20261000001'.
    const QByteArray codigo = QByteArray::number(g_proximo).rightJustified(6, '0');
    const QByteArray chave = "FAACB2026" + codigo;
    const QByteArray mov = chave + "001";
    // SQLITE_TRANSIENT makes SQLite copy the text, so the local QByteArrays may go away before the
    // statement runs.
    sqlite3_bind_text(g_cru.titulo, 1, chave.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(g_cru.titulo, 2, codigo.constData(), -1, SQLITE_TRANSIENT);
    passo(g_cru.titulo);
    passo(g_cru.tipo);
    sqlite3_bind_text(g_cru.sequencia, 1, chave.constData(), -1, SQLITE_TRANSIENT);
    passo(g_cru.sequencia);
    sqlite3_bind_text(g_cru.movimento, 1, mov.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(g_cru.movimento, 2, chave.constData(), -1, SQLITE_TRANSIENT);
    passo(g_cru.movimento);
    sqlite3_bind_text(g_cru.montantes, 1, chave.constData(), -1, SQLITE_TRANSIENT);
    passo(g_cru.montantes);
    exec_raw("COMMIT");
}

// A title with a batch of three settlements, each through its own bank movement dated before
// the account's 100,000 later movements.
QString g_titulo;

// Adds a title worth 300, then three bank movements dated 20/01, 21/01 and 22/01/2026 ("2%1" with
// i from 0 to 2). Each one is settled against the title for 10 with type QUI. All three days fall
// before the later movements, which start on 2026-02-01.
void preparar_exclusao()
{
    Cls_FinanceMoviment fin;
    Cls_FinanceMoviment_TOPA titulo;
    titulo.Mofi_Fkey = QStringLiteral("EMI");
    titulo.ValorEmissao = Currency(300);
    // g_titulo is overwritten on each call, so every deletion that follows removes the title
    // created just before it.
    titulo.Add(true, g_titulo);
    ++g_proximo;
    for (int i = 0; i < 3; ++i) {
        QString banco;
        fin.Add_Bank_Moviment(false, QStringLiteral("2%1/01/2026").arg(i), QStringLiteral("BCO1"), QString(),
                              Currency(10), 1, QStringLiteral("h"), false, nullptr, banco, QString(), QString(),
                              QString(), QString(), false);
        QDateTime d(QDate(1900, 1, 1), QTime(0, 0));
        fin.Add_Account_Moviment(true, 1, QStringLiteral("QUI"), g_titulo, banco, Currency(10), QString(), d, 5, false,
                                 QString(), QString(), QString(), QString(), QString());
    }
}

// The trace callback adds to this counter, and it is attached only around the first layer
// deletion.
qint64 g_comandos = 0;

void excluir_camada()
{
    Cls_FinanceMoviment fin;
    QString erro;
    // The error text is left unread; only time and statement count matter here.
    fin.Delete(g_titulo, 1, erro);
}

// The floor: the rows deleted by key and the account's tail rewritten once by hand.
void excluir_cru()
{
    // The bank movements go first because they are found through the title's movements, which the
    // next statement deletes.
    exec_raw("BEGIN IMMEDIATE");
    const QByteArray t = g_titulo.toUtf8();
    exec_raw(("DELETE FROM Bank_Account_Moviment WHERE bamo_pkey IN (SELECT pamo_bamo_fkey FROM "
              "Account_ToPay_Moviment WHERE pamo_topa_fkey = '"
              + t + "'); DELETE FROM Account_ToPay_Moviment WHERE pamo_topa_fkey = '" + t
              + "'; DELETE FROM Account_ToPay WHERE topa_pkey = '" + t + "'")
                 .constData());
    sqlite3_stmt* ler = nullptr;
    sqlite3_stmt* gravar = nullptr;
    // Reading from 2026-01-19 starts before the first removed movement's day (the 20th). The order
    // by reference date and then bamo_sequ_refe is the order in which the running balances
    // accumulate.
    sqlite3_prepare_v2(g_raw,
                       "SELECT bamo_pkey, bamo_valu, bamo_conc FROM Bank_Account_Moviment WHERE bamo_bacc_fkey = "
                       "'BCO1' AND bamo_data_refe >= '2026-01-19' ORDER BY bamo_data_refe, bamo_sequ_refe",
                       -1, &ler, nullptr);
    sqlite3_prepare_v2(g_raw,
                       "UPDATE Bank_Account_Moviment SET bamo_sald = ?, bamo_sald_conc = ?, bamo_sald_notc = ? "
                       "WHERE bamo_pkey = ?",
                       -1, &gravar, nullptr);
    // Running sums: total takes every row, while conc and notc take only reconciled or only
    // unreconciled rows. With values of 1, a first row with conc 0 writes total 1, conc NULL, notc
    // 1, and a next row with conc 1 writes total 2, conc 1, notc NULL.
    double total = 0, conc = 0, notc = 0;
    while (sqlite3_step(ler) == SQLITE_ROW) {
        const double v = sqlite3_column_double(ler, 1);
        const bool c = sqlite3_column_int(ler, 2) != 0;
        total += v;
        (c ? conc : notc) += v;
        sqlite3_bind_double(gravar, 1, total);
        if (c) {
            sqlite3_bind_double(gravar, 2, conc);
            sqlite3_bind_null(gravar, 3);
        } else {
            sqlite3_bind_null(gravar, 2);
            sqlite3_bind_double(gravar, 3, notc);
        }
        // The key is bound straight from the row being read, so no text copy is made here.
        sqlite3_bind_value(gravar, 4, sqlite3_column_value(ler, 0));
        passo(gravar);
    }
    sqlite3_finalize(ler);
    sqlite3_finalize(gravar);
    exec_raw("COMMIT");
}

// Best of `vezes` runs, in milliseconds. preparar runs outside the timer, and starting from 1e300
// lets the first run always set the best.
double medir(void (*preparar)(), void (*f)(), int vezes)
{
    double melhor = 1e300;
    for (int i = 0; i < vezes; ++i) {
        if (preparar)
            preparar();
        QElapsedTimer t;
        t.start();
        f();
        melhor = std::min(melhor, double(t.nsecsElapsed()) / 1e6);
    }
    return melhor;
}

void comparar()
{
    // The plans are shown for the reads the two operations rely on, with 'X' as an example key.
    bench::imprimir_plano(QStringLiteral("o código do título"),
                          "SELECT MAX(topa_code) FROM Account_ToPay WHERE topa_ente = '01' AND topa_year = '2026'");
    bench::imprimir_plano(QStringLiteral("a sequência do título"),
                          "SELECT MAX(pamo_sequ) FROM Account_ToPay_Moviment WHERE pamo_topa_fkey = 'X'");
    bench::imprimir_plano(QStringLiteral("o lote do título"),
                          "SELECT pamo_pkey FROM Account_ToPay_Moviment WHERE "
                          "pamo_topa_fkey = 'X' AND pamo_lote = 5");
    bench::imprimir_plano(QStringLiteral("um dependente do título"),
                          "SELECT * FROM Account_ToPay_Account WHERE toac_topa_fkey = 'X'");
    // Both add paths keep adding titles, so each measurement runs on a slightly larger table than
    // the one before.
    const double camada = medir(nullptr, adicionar_camada, 200);
    const double cru = medir(nullptr, adicionar_cru, 200);
    std::fprintf(stderr, "\nAdd among %d titles: %.3f ms, raw %.3f ms: ratio %.2fx (goal 1.5x)\n", kTitulos, camada,
                 cru, camada / cru);

    // The first deletion is timed once while traced. The statement count is divided by 3, the
    // removed bank movements.
    preparar_exclusao();
    sqlite3_trace_v2(g_raw, SQLITE_TRACE_STMT, bench::contar_comando, &g_comandos);
    QElapsedTimer t;
    t.start();
    excluir_camada();
    const double exclusao = double(t.nsecsElapsed()) / 1e6;
    sqlite3_trace_v2(g_raw, 0, nullptr, nullptr);
    std::fprintf(stderr, "Delete, batch of three: %lld statements, %.1f per removed movement\n",
                 static_cast<long long>(g_comandos), double(g_comandos) / 3);
    const double exclusao_cru = medir(preparar_exclusao, excluir_cru, 3);
    // The layer's time is the best of the traced run and three untraced ones. Each run rebuilds a
    // fresh title first, as the raw side does.
    const double exclusao_camada = std::min(exclusao, medir(preparar_exclusao, excluir_camada, 3));
    std::fprintf(stderr, "Delete through %d later movements: %.1f ms, raw %.1f ms: ratio %.2fx (goal 2x)\n\n",
                 kPosteriores, exclusao_camada, exclusao_cru, exclusao_camada / exclusao_cru);
}

// These run after comparar, each adding 500 more titles on top of those already added.
void BM_Add_Titulo(benchmark::State& state)
{
    for (auto _ : state)
        adicionar_camada();
}
BENCHMARK(BM_Add_Titulo)->Unit(benchmark::kMicrosecond)->Iterations(500);

void BM_Add_Titulo_Raw(benchmark::State& state)
{
    for (auto _ : state)
        adicionar_cru();
}
BENCHMARK(BM_Add_Titulo_Raw)->Unit(benchmark::kMicrosecond)->Iterations(500);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // benchmark::Initialize takes out its own flags, such as --benchmark_filter, before the rest
    // of the program runs.
    benchmark::Initialize(&argc, argv);
    criar_banco();
    preparar_cru();
    comparar();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The shared connection is released here, while the QCoreApplication still exists.
    mod_Coletor::gobjConexao.reset();
    return 0;
}
