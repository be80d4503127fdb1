// The automatic release from quarantine of an invoice item in 50 lots (100 stock movements, each
// with its ledger recalculation, and 50 history rows) on a product with a 100,000-row ledger,
// through Cls_Stock, beside the very statements it ran, recorded once and replayed on the raw
// SQLite handle (translated and prepared once, bound, stepped, reset). Both sides run inside a
// transaction rolled back after every iteration. After the benchmarks it prints the ratio and
// flags every recorded statement whose plan scans a whole table.
//
//   build/bench/bench_quarentena [--benchmark_filter=...]
#include "bench/banco_em_memoria.h"
#include "bench/relatorio.h"
#include "bench/repeticao.h"
#include "core/mod_Coletor.h"
#include "platform/db/sqlite_functions.h"
#include "platform/db/tsql_translate.h"
#include "platform/db/values.h"
#include "stock/Anfitriao_Estoque.h"
#include "stock/Cls_Stock.h"
#include "tests/support/ConexaoRepassada.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

namespace {

using bench::exec_raw;
using bench::g_raw;

// The invoice key, equal to the fiin_pkey inserted in preparar, so the release check and every
// recorded statement refer to that document.
const QString kNota = QStringLiteral("{F1000000-0000-4000-8000-000000000001}");
// The item key, equal to the fiit_pkey inserted in preparar and passed to each of the entry
// movements.
const QString kItem = QStringLiteral("{F1100000-0000-4000-8000-000000000001}");
// Lots per item: 50 lots of 10 units give the 500 units of fiit_qty, and main expects those same
// 500 units in A1 after the release.
constexpr int kLotes = 50;

// Says yes and shows nothing.
class AnfitriaoSim final : public stock::AnfitriaoEstoque
{
public:
    // Warnings still reach stderr, so a message raised during the release is not lost even though
    // nothing is shown.
    void avisar(const QString& m) override { std::fprintf(stderr, "aviso: %s\n", qPrintable(m)); }
    // Every question is answered yes, so the release goes ahead without anyone at the keyboard.
    bool perguntar(const QString&) override { return true; }
    void ampulheta() override { }
    void cursor_padrao() override { }
    void processar_eventos() override { }
    // Returns an empty pointer, so no progress window is ever created.
    std::unique_ptr<stock::JanelaProgresso> nova_janela_progresso() override { return {}; }
};

// The shared connection, noting every statement with its values.
class Gravador final : public testsupport::ConexaoRepassada
{
public:
    using ConexaoRepassada::ConexaoRepassada;
    // Each statement's SQL text with its bound values, in the order they ran; main copies this
    // list into g_comandos for the raw replay.
    QList<std::pair<QString, QVariantList>> comandos;

protected:
    // The statement is appended before it is forwarded, so it is in the list even if the forwarded
    // call then fails.
    platform::db::Recordset do_execute(const QString& sql, qint64* rows_affected, const QVariantList& params,
                                       int timeout_seconds) override
    {
        comandos.append({ sql, params });
        return ConexaoRepassada::do_execute(sql, rows_affected, params, timeout_seconds);
    }
};

// Builds the in-memory database: fixed rows in one committed transaction, then 50 entries through
// Cls_Stock. Every later run starts from this committed state.
void preparar()
{
    bench::abrir_banco_em_memoria();
    // One transaction around the bulk inserts, including the 100,000-row recursive insert, keeps
    // the setup from committing row by row.
    exec_raw("BEGIN");
    exec_raw("INSERT INTO Product (prod_pkey, prod_desc, prod_fal3_fkey, prod_service) VALUES "
             "('P000000000000001', 'CHAPA', '01000001', 0)");
    exec_raw("INSERT INTO Almoxarifados (almx_pkey, almx_desc, almx_quarentena) VALUES ('A1', 'MATERIA PRIMA', 0), "
             "('Q1', 'QUARENTENA', 1)");
    exec_raw("INSERT INTO Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto, moty_quarentena_saida, "
             "moty_quarentena_entrada) VALUES ('ENT', 'ENTRADA', 'E', 1, 0, 0), ('QSAI', 'SAIDA QUARENTENA', 'S', 1, "
             "1, 0), ('QENT', 'ENTRADA QUARENTENA', 'E', 1, 0, 1)");
    exec_raw("INSERT INTO Situacao_Fornecimento (sitfo_id, sitfo_codigo, sitfo_nome, sitfo_quarentena_livre) VALUES "
             "(1, 'QA', 'QUALIDADE ASSEGURADA', 1)");
    exec_raw("INSERT INTO Distributor (dist_pkey, dist_sitfo_id) VALUES ('D1', 1)");
    exec_raw("INSERT INTO Fiscal_Document_In (fiin_pkey, fiin_code, fiin_dist_fkey, fiin_almx_fkey) VALUES "
             "('{F1000000-0000-4000-8000-000000000001}', '000123', 'D1', 'A1')");
    // 100,000 earlier entries of one unit in the quarantine warehouse, an hour apart.
    exec_raw("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
             "INSERT INTO Kardex (kard_pkey, kard_data, kard_moty_fkey, kard_tipo, kard_prod_fkey, kard_almx_fkey, "
             "kard_qtde, kard_actu_qtde, kard_custo, kard_custo_medio) SELECT i, datetime('2014-12-01', '+' || i || "
             "' hours'), 'ENT', 'E', 'P000000000000001', 'Q1', 1, i, 10, 10 FROM n");
    // The Q1 balance of 100,000 matches kard_actu_qtde on the last kardex row, where i = 100000.
    exec_raw("INSERT INTO Stock (stoc_pkey, stoc_ente, stoc_site, stoc_prod_fkey, stoc_almx_fkey, stoc_seri_numb, "
             "stoc_actu_qty, stoc_lock_qty) VALUES ('{57000000-0000-4000-8000-000000000001}', '01', '001', "
             "'P000000000000001', 'Q1', '0', 100000, 0)");
    exec_raw("INSERT INTO Fiscal_Document_In_Item (fiit_pkey, fiit_fiin_fkey, fiit_prod_fkey, fiit_prod_bar__code, "
             "fiit_qty) VALUES ('{F1100000-0000-4000-8000-000000000001}', '{F1000000-0000-4000-8000-000000000001}', "
             "'P000000000000001', 'CH-01', 500)");
    exec_raw("COMMIT");
    // The item received in 50 lots of 10; one kardex row carries every share, as a receipt does.
    QString primeira;
    for (int l = 1; l <= kLotes; ++l) {
        QString kard;
        QString documento;
        // Zero-padded to two digits, so l = 1 gives L01 and l = 50 gives L50.
        QString lote = QStringLiteral("L%1").arg(l, 2, 10, QChar(u'0'));
        // An entry (ENT) of 10 units into Q1 for this lot and item; kard receives the key of the
        // new kardex row.
        Cls_Stock().Make_Moviment_New(platform::db::Clock::now(), QStringLiteral("ENT"),
                                      QStringLiteral("P000000000000001"), {}, {}, {}, {}, {}, {}, kNota, {}, {}, {},
                                      kard, 10, documento, 10, {}, QStringLiteral("Q1"), {}, {}, {}, kItem, lote, {},
                                      {}, false);
        // Only the first movement's kardex key is kept.
        if (primeira.isEmpty())
            primeira = kard;
    }
    // Points every lot row and the invoice item at that first kardex row, so a single kardex row
    // carries all 50 lots.
    exec_raw(QStringLiteral("UPDATE Kardex_Lote SET klot_kard_fkey = %1; UPDATE Fiscal_Document_In_Item SET "
                            "fiit_kard_fkey = %1")
                 .arg(primeira)
                 .toUtf8()
                 .constData());
    // Installed after setup, so the release's questions are answered yes; main clears it again
    // before returning.
    stock::definir_anfitriao(std::make_shared<AnfitriaoSim>());
}

void liberar_e_desfazer()
{
    // The transaction level is held for the whole call. Because it is undone afterwards, every
    // call sees the same 50 lots still in quarantine.
    mod_Coletor::NivelTransacao desfeita;
    Cls_Stock().Checar_Liberacao_Automatica_Quarentena(kNota);
}

void BM_Liberacao_Automatica(benchmark::State& state)
{
    for (auto _ : state)
        liberar_e_desfazer();
}

// Filled once in main from the recorded run, before any benchmark starts.
QList<std::pair<QString, QVariantList>> g_comandos;

// The preparing is outside the timed loop: each recorded statement is translated from T-SQL with
// the schema's column types and prepared once. If a prepare fails, the benchmark is reported as an
// error.
void BM_Liberacao_Automatica_Bruto(benchmark::State& state)
{
    const platform::db::SchemaTypes tipos = platform::db::read_schema_types(g_raw);
    std::vector<std::pair<sqlite3_stmt*, QVariantList>> preparados;
    for (const auto& [sql, valores] : std::as_const(g_comandos)) {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray texto = platform::db::translate_tsql(sql, &tipos).toUtf8();
        // SQLITE_PREPARE_PERSISTENT tells SQLite that the statement will be reused many times.
        if (sqlite3_prepare_v3(g_raw, texto.constData(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(g_raw));
            return;
        }
        preparados.push_back({ stmt, valores });
    }
    for (auto _ : state) {
        // BEGIN IMMEDIATE takes the write lock at once. The ROLLBACK at the end of the iteration
        // undoes every write, as the library side's transaction level does.
        exec_raw("BEGIN IMMEDIATE");
        for (auto& [stmt, valores] : preparados) {
            // SQLite numbers parameters from 1, so value i goes to placeholder i + 1.
            for (int i = 0; i < valores.size(); ++i)
                bench::vincular(stmt, i + 1, valores[i]);
            // Every row is stepped and each column is read as text, so a SELECT fetches its whole
            // result instead of stopping at the first step.
            while (sqlite3_step(stmt) == SQLITE_ROW)
                for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, i));
            // Reset and cleared, so the next iteration binds afresh on the same prepared
            // statement.
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
        exec_raw("ROLLBACK");
    }
    for (auto& p : preparados)
        sqlite3_finalize(p.first);
}

} // namespace

BENCHMARK(BM_Liberacao_Automatica)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Liberacao_Automatica_Bruto)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Runs before the connection is wrapped, so the setup statements are not recorded.
    preparar();

    // One run recorded, then undone: what the raw side replays.
    auto gravador = std::make_unique<Gravador>(std::move(mod_Coletor::gobjConexao));
    Gravador& gravadora = *gravador;
    mod_Coletor::gobjConexao = std::move(gravador);
    liberar_e_desfazer();
    // Copied now, so the checking run below, which the recorder also sees, adds nothing to the
    // replay.
    g_comandos = gravadora.comandos;
    {
        // A second run whose result is checked, inside its own transaction level so that it is
        // undone as well.
        mod_Coletor::NivelTransacao conferida;
        Cls_Stock().Checar_Liberacao_Automatica_Quarentena(kNota);
        // After the release, A1 should hold 50 lots × 10 = 500 units. Any other value ends the
        // program with 1 before the benchmarks run.
        const double liberado = Cls_Stock().GetActual_Qty(QStringLiteral("P000000000000001"), {}, QStringLiteral("A1"));
        std::printf("comandos: %d; liberado: %g (esperado: %d)\n", int(g_comandos.size()), liberado, kLotes * 10);
        if (liberado != kLotes * 10)
            return 1;
    }
    const platform::db::SchemaTypes tipos = platform::db::read_schema_types(g_raw);
    QStringList vistos;
    for (const auto& comando : std::as_const(g_comandos)) {
        // Each distinct SQL text is explained once; a repeated text is skipped.
        if (vistos.contains(comando.first))
            continue;
        vistos << comando.first;
        const QByteArray texto = platform::db::translate_tsql(comando.first, &tipos).toUtf8();
        sqlite3_stmt* stmt = nullptr;
        // A statement that fails to prepare with EXPLAIN QUERY PLAN is skipped without a message.
        if (sqlite3_prepare_v2(g_raw, ("EXPLAIN QUERY PLAN " + texto).constData(), -1, &stmt, nullptr) != SQLITE_OK)
            continue;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // Column 3 of an EXPLAIN QUERY PLAN row holds the step's detail text.
            const QString passo = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
            // "SCAN t" without "USING" reads the whole table, while "SCAN t USING INDEX i" walks
            // an index and is not flagged. Only the first 100 characters of the statement are
            // printed.
            if (passo.startsWith(QStringLiteral("SCAN ")) && !passo.contains(QStringLiteral("USING")))
                std::printf("FULL SCAN (%s): %s\n", qPrintable(passo), qPrintable(comando.first.left(100)));
        }
        sqlite3_finalize(stmt);
    }

    bench::Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    relatorio.razao("BM_Liberacao_Automatica / bruto", "BM_Liberacao_Automatica", "BM_Liberacao_Automatica_Bruto", 2.0);
    // The host and the connection are released while app, a local of main, still exists.
    stock::definir_anfitriao({});
    mod_Coletor::gobjConexao.reset();
    return 0;
}
