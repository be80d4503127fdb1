// Cancelling an issued fiscal document of 200 items (Cls_Stock::Document_Out_Cancel), each item's
// exit carrying two lot shares, on a 100,000-row ledger over the items' 200 products, with a
// receivable whose batch of two movements goes with it and a sales-order item given back and
// reserved again.
//
// It is measured through the rules and against the very statements it ran, recorded once and
// replayed on the raw SQLite handle. Both sides run inside a transaction rolled back after every
// iteration, so the database keeps its state. Before the benchmarks it prints the query plan of
// every statement, flagging a plan that reads a whole table "FULL SCAN". After them it cancels the
// document on a file while a second process's exit of one of its products waits for the write
// lock, and prints both times.
//
//   build/bench/bench_nf_saida [--benchmark_filter=...]
#include "bench/banco_em_memoria.h"
#include "bench/espera_estoque.h"
#include "bench/relatorio.h"
#include "bench/repeticao.h"
#include "bench/tamanho.h"
#include "core/mod_Coletor.h"
#include "stock/Anfitriao_Estoque.h"
#include "stock/Cls_Stock.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace {

using bench::exec_raw;
using bench::g_raw;

const int kItens = bench::tamanho(200, 20);
const int kLedger = bench::tamanho(100'000, 2'000);
const QString kNota = QStringLiteral("{D0C00000-0000-4000-8000-000000000001}");
const char* kVariavel = "COLETOR_BENCH_NF_SAIDA_TERMINAL";

class AnfitriaoMudo final : public stock::AnfitriaoEstoque
{
public:
    void avisar(const QString& m) override { std::fprintf(stderr, "aviso: %s\n", qPrintable(m)); }
    bool perguntar(const QString&) override { return false; }
    void ampulheta() override { }
    void cursor_padrao() override { }
    void processar_eventos() override { }
    std::unique_ptr<stock::JanelaProgresso> nova_janela_progresso() override { return {}; }
};

bench::Gravador* g_gravador = nullptr;

void exec_texto(const QString& sql)
{
    exec_raw(sql.toUtf8().constData());
}

// The plant, on whichever file g_raw names.
void plantar()
{
    exec_raw("BEGIN");
    exec_raw("INSERT INTO Almoxarifados (almx_pkey, almx_desc) VALUES ('A1', 'EXPEDICAO')");
    exec_raw("INSERT INTO Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto) VALUES ('ENT', 'ENTRADA', "
             "'E', 1), ('SAI', 'SAIDA', 'S', 1)");
    exec_raw("INSERT INTO fiscal_series (seri_pkey, seri_modelo) VALUES ('1', '55')");
    exec_texto(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) INSERT "
                              "INTO Product (prod_pkey, prod_desc, prod_fal3_fkey, prod_service) SELECT 'P' || "
                              "substr('00000000000000' || i, -15, 15), 'PRODUTO ' || i, '01000001', 0 FROM n")
                   .arg(kItens));
    // The ledger: entries of one unit, a minute apart, over the products in turn.
    exec_texto(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) INSERT "
                              "INTO Kardex (kard_pkey, kard_data, kard_moty_fkey, kard_tipo, kard_prod_fkey, "
                              "kard_almx_fkey, kard_qtde, kard_actu_qtde, kard_lock_qtde, kard_custo, "
                              "kard_custo_medio) SELECT i, datetime('2014-12-01', '+' || i || ' minutes'), 'ENT', 'E', "
                              "'P' || substr('00000000000000' || ((i - 1) % %2 + 1), -15, 15), 'A1', 1, (i - 1) / %2 + "
                              "1, 0, 10, 10 FROM n")
                   .arg(kLedger)
                   .arg(kItens));
    const int por_produto = kLedger / kItens;
    // The document's exits, one unit of each product, each in two lot shares.
    exec_texto(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) INSERT "
                              "INTO Kardex (kard_pkey, kard_data, kard_moty_fkey, kard_tipo, kard_prod_fkey, "
                              "kard_almx_fkey, kard_qtde, kard_actu_qtde, kard_lock_qtde, kard_custo, "
                              "kard_custo_medio, kard_fiou_fkey) SELECT %2 + i, '2026-03-09 10:00:00', 'SAI', 'S', "
                              "'P' || substr('00000000000000' || i, -15, 15), 'A1', 1, %3, 0, 10, 10, '%4' FROM n")
                   .arg(kItens)
                   .arg(kLedger)
                   .arg(por_produto - 1)
                   .arg(kNota));
    exec_texto(QStringLiteral("INSERT INTO Stock (stoc_pkey, stoc_ente, stoc_site, stoc_prod_fkey, stoc_almx_fkey, "
                              "stoc_seri_numb, stoc_actu_qty, stoc_lock_qty) SELECT lower(hex(randomblob(16))), '01', "
                              "'001', prod_pkey, 'A1', '0', %1, 0 FROM Product")
                   .arg(por_produto - 1));
    exec_raw("INSERT INTO Lote (lote_prod_fkey, lote_numero, lote_saldo) SELECT prod_pkey, 'L1', 0 FROM Product UNION "
             "ALL SELECT prod_pkey, 'L2', 0 FROM Product");
    exec_texto(QStringLiteral("INSERT INTO Kardex_Lote (klot_pkey, klot_data, klot_prod_fkey, klot_lote_numero_fkey, "
                              "klot_qtde, klot_tipo, klot_kard_fkey) SELECT lower(hex(randomblob(16))), kard_data, "
                              "kard_prod_fkey, l.n, 0.5, 'S', kard_pkey FROM Kardex, (SELECT 'L1' AS n UNION ALL "
                              "SELECT 'L2') l WHERE kard_pkey > %1")
                   .arg(kLedger));
    exec_texto(QStringLiteral("INSERT INTO Fiscal_Document_Out (fiou_pkey, fiou_docu_numb, fiou_moty_fkey, fiou_seri, "
                              "fiou_stat) VALUES ('%1', '000777', 'SAI', '1', '1')")
                   .arg(kNota));
    exec_texto(QStringLiteral("INSERT INTO Fiscal_Document_Out_Item (fiot_pkey, fiot_fiou_fkey, fiot_prod_fkey, "
                              "fiot_qty, fiot_kard_fkey) SELECT '{' || upper(hex(randomblob(16))) || '}', '%1', "
                              "kard_prod_fkey, 1, kard_pkey FROM Kardex WHERE kard_pkey > %2")
                   .arg(kNota)
                   .arg(kLedger));
    // A receivable with a batch of two movements, and one sales-order item billed by the document.
    exec_raw("INSERT INTO Moviment_Finance_Type (mofi_pkey, mofi_desc, mofi_valo_nomina, mofi_valo_liquid, "
             "mofi_emissao) VALUES ('EMI', 'Emissão', 1, 1, 1)");
    exec_texto(QStringLiteral("INSERT INTO Account_ToReceive (tore_pkey, tore_fiou_fkey, tore_valu) VALUES ('R1', "
                              "'%1', 60)")
                   .arg(kNota));
    exec_raw("INSERT INTO Account_ToReceive_Moviment (remo_pkey, remo_tore_fkey, remo_sequ, remo_mofi_fkey, "
             "remo_valu, remo_lote) VALUES ('R1-001', 'R1', '001', 'EMI', 30, 5), ('R1-002', 'R1', '002', 'EMI', 30, "
             "5)");
    exec_raw("INSERT INTO Sell_Order_Iten (seli_pkey, seli_selo_fkey, seli_prod_fkey, seli_almx_fkey, seli_qty, "
             "seli_qty_total, seli_qty_faturado, seli_qty_cancelado) VALUES ('{5E000000-0000-4000-8000-000000000001}', "
             "'{5E100000-0000-4000-8000-000000000001}', 'P000000000000001', 'A1', 20, 20, 10, 0)");
    exec_texto(QStringLiteral("INSERT INTO Fiscal_Document_Out_Sell_Order (fise_pkey, fise_fiou_fkey, fise_selo_fkey, "
                              "fise_seli_fkey, fise_qty) VALUES ('{5F000000-0000-4000-8000-000000000001}', '%1', "
                              "'{5E100000-0000-4000-8000-000000000001}', '{5E000000-0000-4000-8000-000000000001}', 10)")
                   .arg(kNota));
    exec_raw("COMMIT");
}

void preparar()
{
    bench::abrir_banco_em_memoria();
    auto gravador = std::make_unique<bench::Gravador>(std::move(mod_Coletor::gobjConexao));
    g_gravador = gravador.get();
    mod_Coletor::gobjConexao = std::move(gravador);
    plantar();
    stock::definir_anfitriao(std::make_shared<AnfitriaoMudo>());
}

// One cancellation, undone: the caller's level is left without a commit.
void cancelar_e_desfazer()
{
    mod_Coletor::NivelTransacao desfeita;
    QString selo;
    if (!Cls_Stock().Document_Out_Cancel(kNota, true, true, selo)) {
        std::fprintf(stderr, "cancelamento recusado\n");
        std::exit(1);
    }
}

const bench::Comandos& gravacao()
{
    static bench::Comandos comandos;
    static bool gravada = false;
    if (gravada)
        return comandos;
    gravada = true;
    cancelar_e_desfazer();
    g_gravador->comandos.clear();
    g_gravador->gravando = true;
    cancelar_e_desfazer();
    g_gravador->gravando = false;
    comandos = g_gravador->comandos;
    return comandos;
}

void BM_Cancelamento(benchmark::State& state)
{
    gravacao();
    for (auto _ : state)
        cancelar_e_desfazer();
    state.counters["statements"] = double(gravacao().size());
}

void BM_Cancelamento_Raw(benchmark::State& state)
{
    bench::repetir_desfazendo(state, g_raw, gravacao());
}

} // namespace

BENCHMARK(BM_Cancelamento)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cancelamento_Raw)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray papel = qgetenv(kVariavel);
    if (!papel.isEmpty())
        return bench::mover_no_segundo_processo(QString::fromUtf8(papel));
    benchmark::Initialize(&argc, argv);
    preparar();

    const bench::Comandos& comandos = gravacao();
    const int varreduras = bench::imprimir_planos(g_raw, "cancelamento", comandos);
    std::fprintf(stderr, "full scans: %d\n", varreduras);
    {
        mod_Coletor::NivelTransacao conferida;
        QString selo;
        const bool ok = Cls_Stock().Document_Out_Cancel(kNota, true, true, selo);
        const double devolvido
            = Cls_Stock().GetActual_Qty(QStringLiteral("P000000000000001"), {}, QStringLiteral("A1"));
        std::printf("itens: %d; comandos: %d; devolvido ao primeiro produto: %g (esperado: %d)\n", kItens,
                    int(comandos.size()), devolvido, kLedger / kItens);
        if (!ok || devolvido != kLedger / kItens)
            return 1;
    }

    bench::Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    std::printf("\n");
    relatorio.razao("cancelamento de NF de saída / bruto", "BM_Cancelamento", "BM_Cancelamento_Raw", 2.0);
    benchmark::Shutdown();
    mod_Coletor::gobjConexao.reset();
    bench::medir_espera(
        kVariavel, "cancelamento",
        [](sqlite3* db) {
            sqlite3* anterior = g_raw;
            g_raw = db;
            plantar();
            g_raw = anterior;
        },
        [] {
            QString selo;
            return Cls_Stock().Document_Out_Cancel(kNota, true, true, selo);
        });
    stock::definir_anfitriao({});
    return 0;
}
