// Service orders on a branch of 200,000 orders: a save that numbers a new order in the default
// and in the customer format, the deletion of an order of 50 items with its withdrawals and lot
// shares, and the reservation of 50 items; each against the same statements (translated once,
// prepared once) replayed raw on the SQLite handle in one IMMEDIATE transaction.
//
// After the benchmarks it prints the ratios and the query plan of every statement a save runs.
//
//   build/bench/bench_ordem_servico [--benchmark_filter=...]
#include "bench/banco_em_memoria.h"
#include "bench/relatorio.h"
#include "core/mod_Coletor.h"
#include "platform/db/sqlite_functions.h"
#include "platform/db/tsql_translate.h"
#include "platform/db/values.h"
#include "production/Cls_Ordem_Servico.h"
#include "tests/support/ConexaoRepassada.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using bench::exec_raw;
using bench::g_raw;

// 200,000 orders in the full run. preparar puts every tenth one (i % 10 == 0) in branch '002',
// 20,000 in all.
const int kOrdens = bench::tamanho(200'000, 4'000);
const int kClientes = bench::tamanho(1'000, 40);
// 50 items per order, one for each of the products P01 to P50 that preparar creates.
constexpr int kItens = 50;
const QString kEmpenho = QStringLiteral("{0E000000-0000-4000-8000-000000000002}");

// Every statement a component runs, with its values, to be replayed raw.
struct Comando
{
    QString sql;
    QVariantList params;
};

// Keeps a copy of each statement the shared connection runs, until it hands the connection back.
class ConexaoCopista final : public testsupport::ConexaoRepassada
{
public:
    using ConexaoRepassada::ConexaoRepassada;
    // Every statement that passes through do_execute, reads included, in the order the layer ran
    // them.
    std::vector<Comando> comandos;

protected:
    platform::db::Recordset do_execute(const QString& sql, qint64* rows_affected, const QVariantList& params,
                                       int timeout_seconds) override
    {
        // The statement is copied before it is forwarded, so one that fails is still in the list.
        comandos.push_back({ sql, params });
        return ConexaoRepassada::do_execute(sql, rows_affected, params, timeout_seconds);
    }
};

// The statements of one run of the work, as the layer ran them; the shared connection is as
// before afterwards, so that the measured runs go straight to it.
std::vector<Comando> gravar(const std::function<void()>& trabalho)
{
    // The copying connection takes over the shared one for the length of the work.
    auto copista = std::make_unique<ConexaoCopista>(std::move(mod_Coletor::gobjConexao));
    ConexaoCopista& referencia = *copista;
    mod_Coletor::gobjConexao = std::move(copista);
    trabalho();
    // The statements are moved out before devolver, because the assignment below replaces the
    // copying connection, and referencia must not be used after that.
    std::vector<Comando> comandos = std::move(referencia.comandos);
    mod_Coletor::gobjConexao = referencia.devolver();
    return comandos;
}

// The recorded statements translated and prepared once, replayed in one IMMEDIATE transaction;
// a value that matches `trocar` is replaced by the text `substituto` gives at each run.
class Reprise
{
public:
    explicit Reprise(const std::vector<Comando>& comandos)
    {
        // Schema types are read once and used to translate every statement, so the timed runs do
        // no translation.
        const platform::db::SchemaTypes tipos = platform::db::read_schema_types(g_raw);
        for (const Comando& c : comandos) {
            const QByteArray sql = platform::db::translate_tsql(c.sql, &tipos).toUtf8();
            sqlite3_stmt* stmt = nullptr;
            // A statement that fails to prepare prints its translated SQL and ends the process,
            // before any timing.
            if (sqlite3_prepare_v2(g_raw, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
                std::fprintf(stderr, "%s: %s\n", sqlite3_errmsg(g_raw), sql.constData());
                std::exit(1);
            }
            m_passos.push_back({ stmt, c.params });
        }
        // BEGIN IMMEDIATE takes the write lock at the start, and one transaction wraps each whole
        // replay.
        sqlite3_prepare_v2(g_raw, "BEGIN IMMEDIATE", -1, &m_begin, nullptr);
        sqlite3_prepare_v2(g_raw, "COMMIT", -1, &m_commit, nullptr);
    }
    ~Reprise()
    {
        for (Passo& p : m_passos)
            sqlite3_finalize(p.stmt);
        sqlite3_finalize(m_begin);
        sqlite3_finalize(m_commit);
    }
    Reprise(const Reprise&) = delete;
    Reprise& operator=(const Reprise&) = delete;

    // Only one value is held: each call replaces the value and substitute from the previous call,
    // so only the last call counts.
    void trocar(const QVariant& valor, std::function<QByteArray()> substituto)
    {
        m_trocado = valor;
        m_substituto = std::move(substituto);
    }

    void rodar()
    {
        passo(m_begin);
        // The substitute is called once per run, so every statement that carried the matched value
        // gets the same new text in that run.
        const QByteArray novo = m_substituto ? m_substituto() : QByteArray();
        for (Passo& p : m_passos) {
            for (int i = 0; i < p.params.size(); ++i)
                vincular(p.stmt, i + 1,
                         m_substituto && p.params[i] == m_trocado ? QVariant(QString::fromLatin1(novo)) : p.params[i]);
            passo(p.stmt);
        }
        passo(m_commit);
    }

private:
    struct Passo
    {
        sqlite3_stmt* stmt;
        QVariantList params;
    };

    // Invalid or null values bind NULL, and bool binds 0 or 1. Int and LongLong bind as 64-bit
    // integers. Date-times bind as the text datetime_to_text makes, and every other type binds as
    // its string form.
    static void vincular(sqlite3_stmt* stmt, int i, const QVariant& v)
    {
        if (!v.isValid() || v.isNull()) {
            sqlite3_bind_null(stmt, i);
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
            sqlite3_bind_int(stmt, i, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
            sqlite3_bind_int64(stmt, i, v.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(stmt, i, v.toDouble());
            break;
        case QMetaType::QDateTime: {
            const QByteArray texto = platform::db::datetime_to_text(v.toDateTime()).toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because texto is destroyed when this
            // case ends.
            sqlite3_bind_text(stmt, i, texto.constData(), int(texto.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray texto = v.toString().toUtf8();
            sqlite3_bind_text(stmt, i, texto.constData(), int(texto.size()), SQLITE_TRANSIENT);
        }
        }
    }

    static void passo(sqlite3_stmt* stmt)
    {
        // Any rows a statement returns are stepped over and discarded. Anything other than
        // SQLITE_DONE ends the process.
        int rc = SQLITE_ROW;
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) {
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(g_raw));
            std::exit(1);
        }
        // Reset and clear bindings leave the statement ready for the next run. A parameter that is
        // not bound again would be NULL.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }

    std::vector<Passo> m_passos;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    QVariant m_trocado;
    std::function<QByteArray()> m_substituto;
};

// One tenth of the orders in another branch; half of the rest numbered in the default format,
// half in the customer format (the year of the pinned clock), spread over the customers.
void preparar()
{
    bench::abrir_banco_em_memoria();
    exec_raw("BEGIN");
    // Worked values for order i: customer CLI%05d of i % kClientes, so i = 7 gives CLI00007. An
    // even i is numbered like '0000000004' (i = 4). An odd i = 2007 gives 00007, 26 and 2007 /
    // 2000 = 1, so '0000726001'.
    exec_raw(("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kOrdens)
              + ") INSERT INTO OS (oser_pkey, oser_site, oser_cust_fkey, oser_docu_numb) SELECT "
                "printf('{%08X-0000-4000-8000-00000000000F}', i), CASE WHEN i % 10 = 0 THEN '002' ELSE '001' END, "
                "printf('CLI%05d', i % "
              + std::to_string(kClientes)
              + "), CASE WHEN i % 2 = 0 THEN printf('%010d', i) ELSE printf('%05d26%03d', i % "
              + std::to_string(kClientes) + ", i / (2 * " + std::to_string(kClientes) + ")) END FROM n")
                 .c_str());
    exec_raw("INSERT INTO Almoxarifados (almx_pkey, almx_desc) VALUES ('MP', 'MATERIA PRIMA'), ('DEF', 'PADRAO')");
    exec_raw("INSERT INTO site (site_code, site_site, site_almx_padrao) VALUES ('001', '001', 'DEF')");
    exec_raw("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) INSERT INTO Product "
             "(prod_pkey, prod_desc, prod_fal3_fkey, prod_service) SELECT printf('P%02d', i), 'PECA', '01000001', 0 "
             "FROM n");
    // Every product gets a row in each of the two warehouses, 100 rows of 100 units each. The key
    // is built from the product's rowid and the warehouse key.
    exec_raw("INSERT INTO Stock (stoc_pkey, stoc_prod_fkey, stoc_almx_fkey, stoc_seri_numb, stoc_actu_qty, "
             "stoc_lock_qty) SELECT printf('{5A0000%02X-0000-4000-8000-0000000000%s}', Product.rowid, almx_pkey), "
             "prod_pkey, "
             "almx_pkey, '0', 100, 0 FROM Product, Almoxarifados WHERE prod_pkey LIKE 'P%'");
    exec_raw("COMMIT");
    // ANALYZE runs after the commit so the query plans printed later use statistics on the full
    // tables.
    exec_raw("ANALYZE");
}

// An order of 50 items, each reserved, withdrawn and checked, with a lot share each.
void ordem_com_itens(const QString& chave, bool com_retiradas)
{
    // The key is spliced straight into the SQL text, and each item key is built from the item
    // index and the order key from its 11th character on.
    const std::string k = chave.toStdString();
    exec_raw(("INSERT INTO OS (oser_pkey, oser_site, oser_docu_numb) VALUES ('" + k + "', '001', 'X')").c_str());
    exec_raw(("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kItens)
              + ") INSERT INTO OS_Itens (osit_pkey, osit_oser_fkey, osit_prod_fkey, osit_qtde, osit_movi_estoque, "
                "osit_sai_nota) SELECT printf('{1%07X-%s}', i, substr('"
              + k + "', 11, 27)), '" + k + "', printf('P%02d', i), 10, 1, 0 FROM n")
                 .c_str());
    // Without withdrawals only the order and its items exist. main uses this form for the
    // reservation order.
    if (!com_retiradas)
        return;
    // Each item reserves 5 units on its product's 'MP' stock row.
    exec_raw(("INSERT INTO Stock_Lock (stol_pkey, stol_stoc_fkey, stol_qty, stol_osit_fkey) SELECT NEWID(), stoc_pkey, "
              "5, osit_pkey FROM OS_Itens INNER JOIN Stock ON stoc_prod_fkey = osit_prod_fkey AND stoc_almx_fkey = "
              "'MP' WHERE osit_oser_fkey = '"
              + k + "'")
                 .c_str());
    exec_raw(
        ("INSERT INTO OS_Itens_Retirada (osrt_pkey, osrt_oser_fkey, osrt_prod_fkey) SELECT NEWID(), osit_oser_fkey, "
         "osit_prod_fkey FROM OS_Itens WHERE osit_oser_fkey = '"
         + k + "'")
            .c_str());
    exec_raw(("INSERT INTO OS_Itens_Retirada_Detail (osrs_pkey, osrs_osrt_fkey, osrs_oser_fkey) SELECT NEWID(), "
              "osrt_pkey, osrt_oser_fkey FROM OS_Itens_Retirada WHERE osrt_oser_fkey = '"
              + k + "'")
                 .c_str());
    exec_raw(("INSERT INTO OS_Itens_Retirada_Detail_Verificacoes (oirv_pkey, oirv_osrs_fkey) SELECT NEWID(), osrs_pkey "
              "FROM OS_Itens_Retirada_Detail WHERE osrs_oser_fkey = '"
              + k + "'")
                 .c_str());
    // OR IGNORE lets a later order reuse a product's lot L1 when a constraint rejects a second row
    // for it.
    exec_raw(
        ("INSERT OR IGNORE INTO Lote (lote_prod_fkey, lote_numero, lote_saldo) SELECT osit_prod_fkey, 'L1', 10 FROM "
         "OS_Itens WHERE osit_oser_fkey = '"
         + k + "'")
            .c_str());
    exec_raw(("INSERT INTO Kardex_Lote (klot_pkey, klot_prod_fkey, klot_lote_numero_fkey, klot_qtde, klot_tipo, "
              "klot_oser_fkey) SELECT NEWID(), osit_prod_fkey, 'L1', 10, 'E', osit_oser_fkey FROM OS_Itens WHERE "
              "osit_oser_fkey = '"
              + k + "'")
                 .c_str());
}

// Shared by BM_Delete and BM_Delete_Bruto, so each order either one builds gets a key not used
// before.
int g_excluidas = 0;

QString chave_excluida(int n)
{
    // n = 26 gives "{0D00001A-0000-4000-8000-000000000001}": six hex digits, zero-padded, in upper
    // case.
    return QStringLiteral("{0D%1-0000-4000-8000-000000000001}").arg(n, 6, 16, QChar(u'0')).toUpper();
}

// One new order of one customer, as the raw replays and the plans record it.
void salvar_uma()
{
    Cls_Ordem_Servico os;
    os.Oser_abertura(QStringLiteral("2026-03-10"));
    os.Oser_Cust_Fkey(QStringLiteral("CLI00007"));
    // Each call saves a real order, so every recording leaves one more order in the table.
    os.Salvarrrr(QString());
}

void BM_Salvar(benchmark::State& state, const char* banco)
{
    // The database name is set before the loop, and each save in the loop runs under it.
    mod_Coletor::gsDatabase_Name = QString::fromLatin1(banco);
    int cliente = 0;
    for (auto _ : state) {
        Cls_Ordem_Servico os;
        os.Oser_abertura(QStringLiteral("2026-03-10"));
        // The customer cycles: ++cliente % kClientes gives CLI00001 up to CLI00999, then CLI00000.
        // Saved orders are never removed, so the table grows as the runs go on.
        os.Oser_Cust_Fkey(QStringLiteral("CLI%1").arg(++cliente % kClientes, 5, 10, QChar(u'0')));
        os.Salvarrrr(QString());
    }
}

void BM_Salvar_Bruto(benchmark::State& state, const char* banco)
{
    mod_Coletor::gsDatabase_Name = QString::fromLatin1(banco);
    const std::vector<Comando> comandos = gravar(salvar_uma);
    // The key the server gave is the one value each run must make anew.
    static const QRegularExpression guid(QStringLiteral("^\\{?[0-9A-Fa-f-]{36}\\}?$"));
    Reprise reprise(comandos);
    // trocar is called for every matching parameter, but it keeps one value, so only the last
    // match is renewed at each run.
    for (const Comando& c : comandos)
        for (const QVariant& v : c.params)
            if (guid.match(v.toString()).hasMatch())
                reprise.trocar(v, [] {
                    // Benchmark runs the function more than once: the keys go on from the last run.
                    static int n = 0;
                    // The lambda's counter is shared by both captures, so n = 1 gives
                    // "{00000001-0000-4000-8000-0000000000BB}" and later runs continue from there.
                    return QStringLiteral("{%1-0000-4000-8000-0000000000BB}").arg(++n, 8, 16, QChar(u'0')).toLatin1();
                });
    for (auto _ : state)
        reprise.rodar();
}

void BM_Delete(benchmark::State& state)
{
    for (auto _ : state) {
        // Building the order, its items and their withdrawals is paused, so only Delete is timed.
        state.PauseTiming();
        const QString chave = chave_excluida(++g_excluidas);
        ordem_com_itens(chave, true);
        state.ResumeTiming();
        // A refused delete marks the benchmark as failed with the message "recusada".
        if (!Cls_Ordem_Servico().Delete(chave))
            state.SkipWithError("recusada");
    }
}

void BM_Delete_Bruto(benchmark::State& state)
{
    // The first order is deleted for real while it is recorded, so its key appears in the recorded
    // parameters.
    const QString primeira = chave_excluida(++g_excluidas);
    ordem_com_itens(primeira, true);
    const std::vector<Comando> comandos = gravar([&] { Cls_Ordem_Servico().Delete(primeira); });
    Reprise reprise(comandos);
    QString chave;
    // chave is captured by reference, and the loop sets it before each replay. Each run therefore
    // deletes the order just built, in place of the recorded one.
    reprise.trocar(primeira, [&] { return chave.toLatin1(); });
    for (auto _ : state) {
        state.PauseTiming();
        chave = chave_excluida(++g_excluidas);
        ordem_com_itens(chave, true);
        state.ResumeTiming();
        reprise.rodar();
    }
}

void BM_Empenhar(benchmark::State& state)
{
    // DoNotOptimize keeps the returned result, so the call cannot be dropped.
    for (auto _ : state)
        benchmark::DoNotOptimize(Cls_Ordem_Servico().Empenhar(kEmpenho));
}

void BM_Empenhar_Bruto(benchmark::State& state)
{
    // The recorded reservation runs for real too, so the replays act on rows that already exist.
    const std::vector<Comando> comandos = gravar([] { Cls_Ordem_Servico().Empenhar(kEmpenho); });
    Reprise reprise(comandos);
    for (auto _ : state)
        reprise.rodar();
}

} // namespace

// Each save benchmark runs once per database name: one for the default numbering, one for the
// customer's.
BENCHMARK_CAPTURE(BM_Salvar, padrao, "PLANTA")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Salvar_Bruto, padrao, "PLANTA")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Salvar, cliente, "KOVANTIS")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Salvar_Bruto, cliente, "KOVANTIS")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Delete)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Delete_Bruto)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Empenhar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Empenhar_Bruto)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    preparar();
    // The reservation order has no withdrawals. Its items are what Empenhar reserves in every run.
    ordem_com_itens(kEmpenho, false);
    // The first reservation writes the rows; the measured ones replace their quantities.
    if (!Cls_Ordem_Servico().Empenhar(kEmpenho))
        return 1;

    bench::Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    relatorio.razao("Salvarrrr, formato padrão / bruto", "BM_Salvar/padrao", "BM_Salvar_Bruto/padrao", 1.5);
    relatorio.razao("Salvarrrr, formato do cliente / bruto", "BM_Salvar/cliente", "BM_Salvar_Bruto/cliente", 1.5);
    relatorio.razao("Delete / bruto", "BM_Delete", "BM_Delete_Bruto", 1.5);
    relatorio.razao("Empenhar / bruto", "BM_Empenhar", "BM_Empenhar_Bruto", 1.5);

    // Each gravar below saves one more real order, and the plan label is the database name plus
    // the first 60 characters of the untranslated SQL.
    const platform::db::SchemaTypes tipos = platform::db::read_schema_types(g_raw);
    for (const char* banco : { "PLANTA", "KOVANTIS" }) {
        mod_Coletor::gsDatabase_Name = QString::fromLatin1(banco);
        const std::vector<Comando> comandos = gravar(salvar_uma);
        for (const Comando& c : comandos)
            bench::imprimir_plano(QString::fromLatin1(banco) + u' ' + c.sql.left(60) + QStringLiteral("..."),
                                  platform::db::translate_tsql(c.sql, &tipos).toUtf8());
    }
    // The shared connection is released before the program returns.
    mod_Coletor::gobjConexao.reset();
    return 0;
}
