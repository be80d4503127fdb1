// The removal of a received invoice of 200 items, each received in two lots, on a 100,000-row
// ledger of 200 products, through Cls_Stock, beside the very statements it ran, recorded once
// and replayed on the raw SQLite handle (translated and prepared once, bound, stepped, reset).
// Both sides run inside a transaction rolled back after every iteration. It prints every
// recorded statement's query plan (stderr) and the whole scans among them, and then, on a file
// shared with a second process, how long that process's stock movement, started while the
// removal runs, waits for the write lock.
//
//   build/bench/bench_nota_entrada [--benchmark_filter=...]
#include "bench/banco_em_memoria.h"
#include "bench/espera_estoque.h"
#include "bench/relatorio.h"
#include "bench/repeticao.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "stock/Cls_Stock.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

namespace {

using bench::g_raw;

// When this variable is set, main runs only the second process's stock movement and returns.
const char* kVariavel = "COLETOR_BENCH_NOTA_ENTRADA_TERMINAL";
const QString kNota = QStringLiteral("{F1000000-0000-4000-8000-000000000001}");

int itens()
{
    // 200 items, one per product. Product keys are 'P' followed by the last 15 characters of
    // fifteen zeros plus the index, so i = 7 gives P000000000000007.
    return bench::tamanho(200, 20);
}

int linhas_ledger()
{
    return bench::tamanho(100000, 2000);
}

// Any failing statement prints SQLite's message and ends the process with status 1, so a
// half-built plant never reaches the benchmarks.
void executar(sqlite3* db, const QString& sql)
{
    char* erro = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &erro) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", erro);
        sqlite3_free(erro);
        std::exit(1);
    }
}

// The plant on a raw handle: 200 products with their ledger rows an hour apart before the
// invoice, the invoice with one item per product entered in its own ledger row, each item's two
// lot shares with their lots, two accounting entries of the invoice.
void plantar(sqlite3* db)
{
    const int n = itens();
    executar(db, QStringLiteral("BEGIN"));
    executar(db,
             QStringLiteral("WITH RECURSIVE p(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM p WHERE i < %1) "
                            "INSERT INTO Product (prod_pkey, prod_desc, prod_fal3_fkey, prod_service) SELECT "
                            "'P' || substr('000000000000000' || (i), -15), 'PRODUTO ' || i, '01000001', 0 FROM p")
                 .arg(n));
    executar(db, QStringLiteral("INSERT INTO Almoxarifados (almx_pkey, almx_desc) VALUES ('A1', 'MATERIA PRIMA')"));
    executar(db,
             QStringLiteral("INSERT INTO Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto) VALUES "
                            "('ENT', 'ENTRADA', 'E', 1), ('SAI', 'SAIDA', 'S', 1)"));
    executar(db,
             QStringLiteral("INSERT INTO Fiscal_Document_In (fiin_pkey, fiin_id, fiin_code, fiin_moty_fkey) "
                            "VALUES ('%1', 501, '000123', 'ENT')")
                 .arg(kNota));
    // The ledger cycles through the products: row i belongs to product i % n + 1, and its running
    // balance is i / n + 1. With n = 200, row 0 leaves P1 at 1, row 200 leaves it at 2, and each
    // product ends at 500.
    executar(db,
             QStringLiteral(
                 "WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < %1 - 1) "
                 "INSERT INTO Kardex (kard_pkey, kard_data, kard_moty_fkey, kard_tipo, kard_prod_fkey, "
                 "kard_almx_fkey, kard_qtde, kard_actu_qtde, kard_custo, kard_custo_medio) SELECT i + "
                 "1, datetime('2014-12-01', '+' || i || ' hours'), 'ENT', 'E', 'P' || substr('000000000000000' || (i % "
                 "%2 + 1), -15), 'A1', 1, i / %2 + 1, 10, 10 FROM k")
                 .arg(linhas_ledger())
                 .arg(n));
    // With 100,000 rows over 200 products this is 500, the balance before the invoice. The
    // invoice's entries and the stock rows then hold 510.
    const int por_produto = linhas_ledger() / n;
    // Invoice entries use keys from 1000001 upward, so they cannot collide with ledger keys, which
    // stop at the ledger size. Each entry of 10 units points to its item through the item key,
    // built from the same index.
    executar(db,
             QStringLiteral("WITH RECURSIVE p(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM p WHERE i < %1) "
                            "INSERT INTO Kardex (kard_pkey, kard_data, kard_moty_fkey, kard_tipo, kard_prod_fkey, "
                            "kard_almx_fkey, kard_qtde, kard_actu_qtde, kard_custo, kard_custo_medio, "
                            "kard_fiin_fkey, kard_fiit_fkey) SELECT 1000000 + i, '2026-03-01 10:00:00', 'ENT', "
                            "'E', 'P' || substr('000000000000000' || (i), -15), 'A1', 10, %2 + 10, 10, 10, '%3', "
                            "'{F1100000-0000-4000-8000-' || substr('000000000000' || (i), -12) || '}' FROM p")
                 .arg(n)
                 .arg(por_produto)
                 .arg(kNota));
    executar(db,
             QStringLiteral("WITH RECURSIVE p(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM p WHERE i < %1) "
                            "INSERT INTO Stock (stoc_pkey, stoc_ente, stoc_site, stoc_prod_fkey, stoc_almx_fkey, "
                            "stoc_seri_numb, stoc_actu_qty, stoc_lock_qty) SELECT "
                            "'{57000000-0000-4000-8000-' || substr('000000000000' || (i), -12) || '}', '01', '001', "
                            "'P' || substr('000000000000000' || (i), -15), "
                            "'A1', '0', %2 + 10, 0 FROM p")
                 .arg(n)
                 .arg(por_produto));
    executar(db,
             QStringLiteral("WITH RECURSIVE p(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM p WHERE i < %1) "
                            "INSERT INTO Fiscal_Document_In_Item (fiit_pkey, fiit_id, fiit_fiin_fkey, "
                            "fiit_prod_fkey, fiit_qty, fiit_unit_cust, fiit_kard_fkey) SELECT "
                            "'{F1100000-0000-4000-8000-' || substr('000000000000' || (i), -12) || '}', i, '%2', 'P' || "
                            "substr('000000000000000' || (i), -15), 10, 10, "
                            "1000000 + i FROM p")
                 .arg(n)
                 .arg(kNota));
    // Two lot shares per item: i = 1 and 2 go to item 1, i = 3 and 4 to item 2. Each share has its
    // own lot 'L' || i and 5 units, so the two shares add up to the item's 10.
    executar(db,
             QStringLiteral(
                 "WITH RECURSIVE p(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM p WHERE i < %1 * 2) "
                 "INSERT INTO Kardex_Lote (klot_pkey, klot_data, klot_prod_fkey, klot_lote_numero_fkey, "
                 "klot_qtde, klot_tipo, klot_fiin_fkey, klot_fiit_fkey, klot_kard_fkey) SELECT "
                 "'{C1000000-0000-4000-8000-' || substr('000000000000' || (i), -12) || '}', '2026-03-01 10:00:00', "
                 "'P' || substr('000000000000000' || ((i + 1) / 2), -15), 'L' || i, 5, 'E', '%2', "
                 "'{F1100000-0000-4000-8000-' || substr('000000000000' || ((i + 1) / 2), -12) || '}', 1000000 + (i + "
                 "1) / 2 FROM p")
                 .arg(n)
                 .arg(kNota));
    // Each lot and its warehouse balance are copied from the shares, so every lot starts with the
    // 5 units the removal must take back.
    executar(db,
             QStringLiteral("INSERT INTO Lote (lote_prod_fkey, lote_numero, lote_saldo) SELECT klot_prod_fkey, "
                            "klot_lote_numero_fkey, klot_qtde FROM Kardex_Lote"));
    executar(db,
             QStringLiteral("INSERT INTO Lote_Almoxarifado (loax_almx_fkey, loax_prod_fkey, loax_numero, "
                            "loax_saldo) SELECT 'A1', klot_prod_fkey, klot_lote_numero_fkey, klot_qtde FROM "
                            "Kardex_Lote"));
    executar(db, QStringLiteral("INSERT INTO Lancamentos_Contabeis (lacon_id) VALUES (1), (2)"));
    // Both accounting entries point to the invoice through its fiin_id 501, and their details
    // point to items 1 and 2 by fiit_id. Each detail also gets one cost-centre row.
    executar(db,
             QStringLiteral("INSERT INTO Lancamentos_Contabeis_Nota_Terceiros (lcntr_id, lcntr_lacon_id, "
                            "lcntr_fiin_id) VALUES (1, 1, 501), (2, 2, 501)"));
    executar(db,
             QStringLiteral("INSERT INTO Lancamentos_Contabeis_Detalhe (lacod_id, lacod_lacon_id, lacod_fiit_id) "
                            "VALUES (1, 1, 1), (2, 2, 2)"));
    executar(db,
             QStringLiteral("INSERT INTO Lancamentos_Contabeis_Detalhe_CC (lcdcc_id, lcdcc_lacod_id) VALUES (1, "
                            "1), (2, 2)"));
    executar(db, QStringLiteral("COMMIT"));
}

void remover_e_desfazer()
{
    // The removal runs inside this level, which ends without a commit. That is what keeps the
    // plant the same from one iteration to the next.
    mod_Coletor::NivelTransacao desfeita;
    // A refusal is only printed and does not stop the benchmark. A refused run would still be
    // timed.
    if (!Cls_Stock().Document_In_Cancel(kNota, QString()))
        std::fprintf(stderr, "remoção recusada\n");
}

void BM_Remocao_Nota(benchmark::State& state)
{
    for (auto _ : state)
        remover_e_desfazer();
}

// Filled once in main, before any benchmark runs, and then only read by the raw benchmark.
bench::Comandos g_comandos;

void BM_Remocao_Nota_Bruto(benchmark::State& state)
{
    bench::repetir_desfazendo(state, g_raw, g_comandos);
}

} // namespace

BENCHMARK(BM_Remocao_Nota)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Remocao_Nota_Bruto)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray papel = qgetenv(kVariavel);
    if (!papel.isEmpty())
        return bench::mover_no_segundo_processo(QString::fromUtf8(papel));
    benchmark::Initialize(&argc, argv);
    bench::abrir_banco_em_memoria();
    plantar(g_raw);

    // One run recorded, then undone: what the raw side replays.
    auto gravador = std::make_unique<bench::Gravador>(std::move(mod_Coletor::gobjConexao));
    bench::Gravador& gravadora = *gravador;
    mod_Coletor::gobjConexao = std::move(gravador);
    gravadora.gravando = true;
    remover_e_desfazer();
    gravadora.gravando = false;
    g_comandos = gravadora.comandos;
    {
        mod_Coletor::NivelTransacao conferida;
        Cls_Stock().Document_In_Cancel(kNota, QString());
        const int restantes = core::numero(
            mod_Coletor::Executar_SQL(QStringLiteral("SELECT COUNT(*) FROM Fiscal_Document_In_Item")).fields(0));
        const int estornos = core::numero(
            mod_Coletor::Executar_SQL(QStringLiteral("SELECT COUNT(*) FROM Kardex WHERE kard_tipo = 'C'")).fields(0));
        std::printf("comandos: %d (%.1f por item); itens restantes: %d; estornos: %d (esperado: %d)\n",
                    int(g_comandos.size()), double(g_comandos.size()) / itens(), restantes, estornos, itens());
        if (restantes != 0 || estornos != itens())
            return 1;
    }
    // Only the first occurrence of each SQL text is kept, so a statement run once per item prints
    // its plan once.
    bench::Comandos distintos;
    QStringList vistos;
    for (const auto& comando : std::as_const(g_comandos))
        if (!vistos.contains(comando.first)) {
            vistos << comando.first;
            distintos << comando;
        }
    std::printf("planos que leem uma tabela inteira: %d (detalhes em stderr)\n",
                bench::imprimir_planos(g_raw, "remocao", distintos));

    bench::Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    relatorio.razao("BM_Remocao_Nota / bruto", "BM_Remocao_Nota", "BM_Remocao_Nota_Bruto", 2.0);
    // The shared connection is released before the file-based measurement.
    mod_Coletor::gobjConexao.reset();
    // plantar takes a handle, so the same plant can be built on the shared file that both
    // processes use.
    bench::medir_espera(kVariavel, "remoção", plantar, [] { return Cls_Stock().Document_In_Cancel(kNota, QString()); });
    return 0;
}
