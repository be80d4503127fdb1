// The batch programming of an order of 200 materials among 200,000 orders, 2,000,000 order items
// and 500,000 stock rows: the material list's rebuild (programacao_lote::Create_MP_List) and the
// save with its 200 allocation rows (programacao_lote::KYXSave), against the same statements
// written for SQLite and run raw on the handle, prepared once.
//
// After the benchmarks it prints the ratios and the query plan of every statement the rebuild
// and the save run.
//
//   build/bench/bench_programacao [--benchmark_filter=...]
#include "bench/banco_em_memoria.h"
#include "bench/relatorio.h"
#include "core/mod_Coletor.h"
#include "platform/db/sqlite_functions.h"
#include "platform/db/tsql_translate.h"
#include "routing/Programacao_Lote.h"
#include "tests/support/ConexaoRepassada.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using bench::exec_raw;
using bench::g_raw;

const int kOrdens = bench::tamanho(200'000, 2'000);
// Order 0 is excluded here, so orders 1 to kOrdens-1 get ten items each.
const int kItensPorOrdem = 10; // 2,000,000 items beside the order's own
const int kEstoques = bench::tamanho(500'000, 5'000);
const int kProdutos = bench::tamanho(20'000, 400);
constexpr int kMateriais = 200;
// This is order 0's key, the same text the printf in preparar produces for i = 0.
constexpr const char* kOrdem = "{00000000-0000-4000-8000-0000000000B0}";
// The batch quantity multiplies every structure quantity, and it matches the literal 7 and
// '1-7/1000' in kLote.
constexpr double kQtde = 7;

// The order 0 makes 1,000 units from materials 0 to 199; every twentieth order works from MP01.
void preparar()
{
    bench::abrir_banco_em_memoria();
    exec_raw("BEGIN");
    // Every fiftieth product is a service (i % 50 = 49, such as P0000049). lista_bruta skips the
    // stock sums for those and leaves their free balance at 0.
    exec_raw(("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
              + std::to_string(kProdutos - 1)
              + ") INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc, prod_unit, prod_service) "
                "SELECT printf('P%07d', i), printf('789%010d', i), printf('MATERIAL %d', i), 'PC', i % 50 = 49 FROM n")
                 .c_str());
    // Order 0 makes 1,000 units. Every order takes materials from MP01, and only orders with i %
    // 20 = 0 also use MP01 as their WIP warehouse, so only those count in kRequerido.
    exec_raw(("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kOrdens - 1)
              + ") INSERT INTO Production_Order (pror_pkey, pror_docu_numb, pror_prod_fkey, pror_qty, "
                "pror_mp_almx_fkey, pror_wip_almx_fkey, pror_saida_moty_fkey, pror_custo_sugerido) "
                "SELECT printf('{%08X-0000-4000-8000-0000000000B0}', i), printf('%010d', i + 1), 'PA', "
                "CASE WHEN i = 0 THEN 1000 ELSE 10 END, 'MP01', CASE WHEN i % 20 = 0 THEN 'MP01' ELSE "
                "printf('WIP%02d', i % 20) END, 'S01', 'M' FROM n")
                 .c_str());
    // Every order except order 0 gets one batch of 10 with 4 produced, which leaves 6 pending.
    // Order 0 starts with no batch.
    exec_raw("INSERT INTO Production_Order_Moviment (prom_pkey, prom_pror_fkey, prom_qty, prom_qty_produzido) "
             "SELECT printf('{%08X-0000-4000-8000-0000000000C0}', pror_id), pror_pkey, 10, 4 FROM Production_Order "
             "WHERE pror_pkey <> '{00000000-0000-4000-8000-0000000000B0}'");
    // Item i belongs to order 1 + i / 10, and its product is spread by (i * 7919) % kProdutos. For
    // example, i = 23 goes to order 3 with product P0002137.
    exec_raw(("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
              + std::to_string((kOrdens - 1) * kItensPorOrdem - 1)
              + ") INSERT INTO Production_Order_Moviment_Itens (poit_pkey, poit_pror_fkey, poit_prod_fkey, "
                "poit_qty_estrutura) SELECT printf('{%08X-0000-4000-8000-0000000000D0}', i), "
                "printf('{%08X-0000-4000-8000-0000000000B0}', 1 + i / "
              + std::to_string(kItensPorOrdem) + "), printf('P%07d', (i * 7919) % " + std::to_string(kProdutos)
              + "), 0.5 FROM n")
                 .c_str());
    // Order 0's 200 items use products P0000000 to P0000199, with structure quantities cycling
    // through 1, 2 and 3.
    exec_raw(("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
              + std::to_string(kMateriais - 1)
              + ") INSERT INTO Production_Order_Moviment_Itens (poit_pkey, poit_pror_fkey, poit_prod_fkey, "
                "poit_qty_estrutura) SELECT printf('{%08X-0000-4000-8000-0000000000E0}', i), "
                "'{00000000-0000-4000-8000-0000000000B0}', printf('P%07d', i), 1 + i % 3 FROM n")
                 .c_str());
    // Block i / kProdutos picks the warehouse: block 0 is MP01, and blocks 1 to 24 are A01 to A24.
    // With 500,000 rows and 20,000 products, each product gets one row in each of the 25
    // warehouses.
    exec_raw(("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
              + std::to_string(kEstoques - 1)
              + ") INSERT INTO Stock (stoc_pkey, stoc_prod_fkey, stoc_almx_fkey, stoc_actu_qty, stoc_lock_qty) "
                "SELECT printf('{%08X-0000-4000-8000-0000000000A0}', i), printf('P%07d', i % "
              + std::to_string(kProdutos) + "), CASE WHEN (i / " + std::to_string(kProdutos)
              + ") % 25 = 0 THEN 'MP01' ELSE printf('A%02d', (i / " + std::to_string(kProdutos)
              + ") % 25) END, 20 + i % 7, i % 3 FROM n")
                 .c_str());
    // moty_movi_esto = 1 is what makes salvar_bruto write allocation rows for S01.
    exec_raw("INSERT INTO Moviment_Type (moty_pkey, moty_code, moty_desc, moty_tipo, moty_movi_esto) VALUES "
             "('S01', 'S01', 'SAIDA', 'S', 1)");
    exec_raw("COMMIT");
    exec_raw("ANALYZE");
}

// Fields are Qtde, Sequencia, Entrada, Saida, Lote and a Previsao three days after Inicio. These
// mirror the literals written into kLote, so both roads insert the same batch row.
programacao_lote::Programacao programacao()
{
    programacao_lote::Programacao p;
    p.Pror_Pkey = QString::fromLatin1(kOrdem);
    p.Qtde_Maxima = 1e9; // the guard is read all the same; the benchmark saves batch after batch
    p.Tipo = 1;
    p.Qtde = kQtde;
    p.Sequencia = QStringLiteral("1-7/1000");
    p.Entrada = QStringLiteral("E01");
    p.Saida = QStringLiteral("S01");
    p.Inicio = QDateTime(QDate(2026, 3, 10), QTime(8, 0));
    p.Previsao = p.Inicio.addDays(3);
    p.Lote = QStringLiteral("L1");
    return p;
}

// ---- the same statements on the raw handle ------------------------------------------------

struct Bruto
{
    sqlite3_stmt* almx = nullptr;
    sqlite3_stmt* lista = nullptr;
    sqlite3_stmt* livre = nullptr;
    sqlite3_stmt* reservado = nullptr;
    sqlite3_stmt* requerido = nullptr;
    sqlite3_stmt* saida = nullptr;
    sqlite3_stmt* chave = nullptr;
    sqlite3_stmt* programado = nullptr;
    sqlite3_stmt* lote = nullptr;
    sqlite3_stmt* movimenta = nullptr;
    sqlite3_stmt* valorizacao = nullptr;
    sqlite3_stmt* alocacao = nullptr;
};

// necessario is the structure quantity times kQtde, and livre is physical stock minus what other
// orders require. It stays 0 for services.
struct MaterialBruto
{
    std::string produto;
    std::string item;
    double necessario = 0;
    double livre = 0;
};

const char* const kAlmx = "SELECT pror_mp_almx_fkey FROM Production_Order WHERE pror_pkey = ?1";
const char* const kLista
    = "SELECT prod_bar__code, prod_desc, prod_unit, poit_prod_fkey, poit_qty_estrutura, poit_pkey, "
      "prod_service FROM Production_Order_Moviment_Itens INNER JOIN Product ON poit_prod_fkey = "
      "prod_pkey WHERE poit_pror_fkey = ?1 AND poit_prom_fkey IS NULL";
const char* const kLivre = "SELECT SUM(stoc_actu_qty) FROM Stock WHERE stoc_prod_fkey = ?1 AND stoc_almx_fkey = ?2";
const char* const kReservado = "SELECT SUM(stoc_lock_qty) FROM Stock WHERE stoc_prod_fkey = ?1 AND stoc_almx_fkey = ?2";
// This sums the pending quantity of other orders' batches whose WIP warehouse is this material's
// warehouse. For example, 0.5 per unit with 10 planned and 4 produced gives 3.
const char* const kRequerido
    = "SELECT IFNULL(SUM((prom_qty - prom_qty_produzido) * poit_qty_estrutura), 0) FROM "
      "Production_Order_Moviment_Itens INNER JOIN Production_Order ON poit_pror_fkey = pror_pkey INNER JOIN "
      "Production_Order_Moviment ON pror_pkey = prom_pror_fkey WHERE poit_prod_fkey = ?1 AND pror_wip_almx_fkey = ?2";
const char* const kSaida = "SELECT pror_saida_moty_fkey FROM Production_Order WHERE pror_pkey = ?1";
// The key is read once per save, and then bound both as the batch's prom_pkey and as every
// allocation row's prhy_prom_fkey.
const char* const kChave = "SELECT NEWID()";
const char* const kProgramado
    = "SELECT IFNULL(SUM(prom_qty), 0) FROM Production_Order_Moviment WHERE prom_pror_fkey = ?1";
const char* const kLote
    = "INSERT INTO Production_Order_Moviment (prom_pkey, prom_pror_fkey, prom_regi_date, prom_prev_date, "
      "prom_start_date, prom_qty, prom_qty_produzido, prom_qty_sequencia, prom_cuse_fkey, prom_memo, prom_tipo, "
      "prom_entrada_almx_moty_fkey, prom_saida_almx_moty_fkey, prom_baseado_custo_medio, prom_lote_previsto) VALUES "
      "(?1, ?2, GETDATE(), '2026-03-13 08:00:00', '2026-03-10 08:00:00', 7, 0, '1-7/1000', '0000000000', '', 1, "
      "'E01', 'S01', 1, 'L1')";
const char* const kMovimenta = "SELECT moty_movi_esto FROM Moviment_Type WHERE moty_pkey = ?1";
const char* const kValorizacao = "SELECT pror_custo_sugerido FROM Production_Order WHERE pror_pkey = ?1";
// Each allocation row draws its own key from NEWID().
const char* const kAlocacao
    = "INSERT INTO Production_Order_Moviment_History (prhy_pkey, prhy_prom_fkey, prhy_prod_fkey, prhy_saldo_alocado, "
      "prhy_saldo_utilizado, prhy_saldo_desvio, prhy_baixa_kard_fkey, prhy_chave_trans_almx, prhy_tipo_valorizacao, "
      "prhy_poit_fkey) VALUES (NEWID(), ?1, ?2, ?3, 0, 0, NULL, NULL, ?4, ?5)";

// A statement the schema rejects prints its text and the error and ends the program with status 1.
sqlite3_stmt* preparar_bruto(const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(g_raw, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(g_raw));
        std::exit(1);
    }
    return stmt;
}

// The statements are prepared on the first call, which main makes only after preparar has built
// the tables.
Bruto& bruto()
{
    static Bruto b { preparar_bruto(kAlmx),      preparar_bruto(kLista),       preparar_bruto(kLivre),
                     preparar_bruto(kReservado), preparar_bruto(kRequerido),   preparar_bruto(kSaida),
                     preparar_bruto(kChave),     preparar_bruto(kProgramado),  preparar_bruto(kLote),
                     preparar_bruto(kMovimenta), preparar_bruto(kValorizacao), preparar_bruto(kAlocacao) };
    return b;
}

// A NULL column, such as SUM over no rows, comes back as an empty string, which atof later reads
// as 0.
std::string texto(sqlite3_stmt* stmt, int coluna)
{
    const unsigned char* t = sqlite3_column_text(stmt, coluna);
    return t ? reinterpret_cast<const char*>(t) : std::string();
}

// One value of a statement bound with the given texts.
std::string um(sqlite3_stmt* stmt, std::initializer_list<std::string> valores)
{
    // The values are bound in order to ?1, ?2 and so on. Only the first column of the first row is
    // returned, or an empty string when there is no row, and the reset lets the statement be
    // reused.
    int i = 1;
    for (const std::string& v : valores)
        sqlite3_bind_text(stmt, i++, v.c_str(), int(v.size()), SQLITE_TRANSIENT);
    std::string valor;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        valor = texto(stmt, 0);
    sqlite3_reset(stmt);
    return valor;
}

// Truncates toward zero to two decimals, so 12.349 becomes 12.34 and -1.239 becomes -1.23.
double cortar2(double v)
{
    return std::trunc(v * 100) / 100;
}

std::vector<MaterialBruto> lista_bruta()
{
    Bruto& b = bruto();
    // The materials' warehouse is the order's pror_mp_almx_fkey, and it is used in all three stock
    // sums.
    const std::string almx = um(b.almx, { kOrdem });
    std::vector<MaterialBruto> lista;
    sqlite3_bind_text(b.lista, 1, kOrdem, -1, SQLITE_STATIC);
    while (sqlite3_step(b.lista) == SQLITE_ROW) {
        MaterialBruto m;
        m.produto = texto(b.lista, 3);
        m.item = texto(b.lista, 5);
        // The structure quantity times the batch quantity gives the need, so 3 becomes 21.
        m.necessario = sqlite3_column_double(b.lista, 4) * kQtde;
        if (sqlite3_column_int(b.lista, 6) == 0) {
            // Actual and locked stock are each truncated before they are added. With 40 actual, 2
            // locked and 3 required, the free balance is 39.
            const double fisico = cortar2(std::atof(um(b.livre, { m.produto, almx }).c_str()))
                + cortar2(std::atof(um(b.reservado, { m.produto, almx }).c_str()));
            m.livre = fisico - std::atof(um(b.requerido, { m.produto, almx }).c_str());
        }
        lista.push_back(std::move(m));
    }
    // The list statement is reset after the last row, so the next call can bind it again.
    sqlite3_reset(b.lista);
    return lista;
}

// The exit movement type and the material list are read before BEGIN IMMEDIATE, so the write
// transaction covers only the programmed sum, the batch row and the allocations.
void salvar_bruto()
{
    Bruto& b = bruto();
    const std::string saida = um(b.saida, { kOrdem });
    const std::vector<MaterialBruto> lista = lista_bruta();
    const std::string chave = um(b.chave, {});
    exec_raw("BEGIN IMMEDIATE");
    // The programmed sum is read as the guard is read and then discarded. DoNotOptimize keeps the
    // call from being dropped.
    benchmark::DoNotOptimize(um(b.programado, { kOrdem }));
    um(b.lote, { chave, kOrdem });
    // The allocation rows are written only when the exit movement type moves stock, and then there
    // is one row per material, 200 in all.
    if (um(b.movimenta, { saida }) == "1") {
        const std::string valorizacao = um(b.valorizacao, { kOrdem });
        for (const MaterialBruto& m : lista) {
            sqlite3_bind_text(b.alocacao, 1, chave.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(b.alocacao, 2, m.produto.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(b.alocacao, 3, m.necessario);
            sqlite3_bind_text(b.alocacao, 4, valorizacao.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(b.alocacao, 5, m.item.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(b.alocacao);
            sqlite3_reset(b.alocacao);
        }
    }
    // The batch and its rows are committed, so every iteration leaves one more batch and its
    // allocation rows in the tables.
    exec_raw("COMMIT");
}

void BM_Create_MP_List(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(programacao_lote::Create_MP_List(QString::fromLatin1(kOrdem), kQtde));
}

void BM_Create_MP_List_Bruto(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(lista_bruta());
}

// The programme is built once outside the loop. A refusal stops the benchmark and reports the
// refusal text.
void BM_KYXSave(benchmark::State& state)
{
    const programacao_lote::Programacao p = programacao();
    for (auto _ : state) {
        QString chave;
        QString recusa;
        if (!programacao_lote::KYXSave(p, chave, recusa))
            state.SkipWithError(qPrintable(recusa));
    }
}

void BM_KYXSave_Bruto(benchmark::State& state)
{
    for (auto _ : state)
        salvar_bruto();
}

} // namespace

// No iteration count is fixed, so the library chooses how many runs each benchmark gets.
BENCHMARK(BM_Create_MP_List)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Create_MP_List_Bruto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KYXSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KYXSave_Bruto)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    preparar();

    // Both roads give the same figures, or the comparison means nothing.
    const auto lista = programacao_lote::Create_MP_List(QString::fromLatin1(kOrdem), kQtde);
    const auto crua = lista_bruta();
    double soma = 0;
    double soma_bruta = 0;
    // Each road's figures are summed, so the count and the total must match before any timing is
    // worth comparing.
    for (const auto& m : lista)
        soma += m.Saldo_Necessario + m.Fisico_Alocado;
    for (const auto& m : crua)
        soma_bruta += m.necessario + m.livre;
    std::printf("materiais: %lld e %lld; soma: %.4f e %.4f\n", static_cast<long long>(lista.size()),
                static_cast<long long>(crua.size()), soma, soma_bruta);
    // The program exits with status 1 before the benchmarks when either list does not have 200
    // materials or the totals differ by more than 1e-6.
    if (lista.size() != kMateriais || crua.size() != kMateriais || std::fabs(soma - soma_bruta) > 1e-6)
        return 1;

    bench::Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    // Each call names the ratio and the pair of benchmarks it compares.
    relatorio.razao("Create_MP_List / bruto", "BM_Create_MP_List", "BM_Create_MP_List_Bruto", 1.5);
    relatorio.razao("KYXSave / bruto", "BM_KYXSave", "BM_KYXSave_Bruto", 1.5);

    // The connection is wrapped in a recorder so every statement the following calls send is
    // captured in comandos. The reference stays valid because the recorder object itself is the
    // one moved into gobjConexao.
    auto gravador = std::make_unique<testsupport::ConexaoGravadora>(std::move(mod_Coletor::gobjConexao));
    testsupport::ConexaoGravadora& comandos = *gravador;
    mod_Coletor::gobjConexao = std::move(gravador);
    QString chave;
    QString recusa;
    // These calls run only to collect their statements; their results are not checked.
    programacao_lote::KYXSave(programacao(), chave, recusa);
    programacao_lote::Calcular_Sequencia(QString::fromLatin1(kOrdem), kQtde);
    programacao_lote::Lotes_QX(QString::fromLatin1(kOrdem));
    // The column types read from the raw handle are passed to translate_tsql, so each plan is
    // shown for the statement that actually runs on SQLite.
    const platform::db::SchemaTypes tipos = platform::db::read_schema_types(g_raw);
    QStringList vistos;
    // Each distinct statement is printed once, labelled by its first 70 characters.
    for (const QString& sql : std::as_const(comandos.comandos)) {
        if (vistos.contains(sql))
            continue;
        vistos << sql;
        bench::imprimir_plano(sql.left(70) + QStringLiteral("..."), platform::db::translate_tsql(sql, &tipos).toUtf8());
    }
    // The siblings of a demand and the lot list of a "QX" database are read only where they
    // exist: their statements' plans by themselves.
    bench::imprimir_plano(QStringLiteral("irmãs"),
                          QByteArray("SELECT podp_pror_fkey FROM Production_Order_Dependency INNER JOIN "
                                     "Production_Order ON podp_pror_fkey = pror_pkey WHERE podp_pror_fkey <> 'a' "
                                     "AND pror_prod_fkey = 'b' AND podp_seli_fkey = 'c' AND podp_dep_pror_fkey IS "
                                     "NULL"));
    bench::imprimir_plano(QStringLiteral("lotes QX"),
                          QByteArray("SELECT DISTINCT klot_lote_numero_fkey FROM Kardex_Lote INNER JOIN "
                                     "Production_Order_Moviment ON klot_prom_fkey = prom_pkey WHERE klot_tipo = 'E' "
                                     "AND prom_pror_fkey = 'x'"));
    // The recording connection is released before main returns.
    mod_Coletor::gobjConexao.reset();
    return 0;
}
