// The routing-sheet editor's writes on 2,000,000 sheet rows (10,000 batches of 200): the label
// groups of a 200-row batch, and carrying 20 activities to a batch, each through the library
// against the same statements run raw on the SQLite handle in one write transaction.
//
// After the benchmarks it prints the ratio of each pair and the query plans of the reads.
//
//   build/bench/bench_editor_ficha [--benchmark_filter=...]
#include "bench/banco_em_memoria.h"
#include "bench/relatorio.h"
#include "core/mod_Coletor.h"
#include "platform/db/tsql_translate.h"
#include "routing/Editor_Ficha.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

const int kLinhas = bench::tamanho(2'000'000, 20'000);
constexpr int kPorLote = 200;
// A batch in the middle of the table, and a new batch the activities are carried to.
const QString kLote
    = QStringLiteral("{%1-0000-4000-8000-000000000001}").arg(kLinhas / kPorLote / 2, 8, 16, QLatin1Char('0')).toUpper();
const QString kLoteNovo = QStringLiteral("{FFFFFFFF-0000-4000-8000-000000000001}");
const QString kOrdem = QStringLiteral("{FFFFFFFF-0000-4000-8000-000000000000}");

using bench::exec_raw;
using bench::g_raw;

void preparar()
{
    bench::abrir_banco_em_memoria();
    exec_raw("BEGIN");
    exec_raw(("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kLinhas - 1)
              + ") INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, "
                "flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, "
                "flcr_sequencia) SELECT printf('{%08X-0000-4000-8000-00000000F1C0}', i), "
                "printf('{%08X-0000-4000-8000-000000000000}', i / 200), "
                "printf('{%08X-0000-4000-8000-000000000001}', i / 200), printf('P%05d', i % 5000), "
                "'{C0000000-0000-4000-8000-000000000001}', '030001', ((i % 200) + 1) * 10, 1.5, "
                "printf('X%09d', i + 1), (i % 200) + 1, 0 FROM n")
                 .c_str());
    exec_raw("INSERT INTO Operations_And_Activities (oper_pkey, oper_id, oper_desc) "
             "VALUES ('{C0000000-0000-4000-8000-000000000001}', 1, 'Tornear')");
    exec_raw("COMMIT");
    exec_raw("ANALYZE");
}

const QString kChavesTsql
    = QStringLiteral("SELECT flcr_pkey FROM Process_Flow_Report WHERE flcr_prom_fkey = ? ORDER BY flcr_order, flcr_id");
const QString kGrupoTsql = QStringLiteral("UPDATE Process_Flow_Report SET flcr_grupo_etiqueta = ? WHERE flcr_pkey = ?");
const QString kLimparTsql = QStringLiteral("DELETE FROM Report_Product_Etiquetas WHERE prom_pkey = ?");
const QString kEtiquetaTsql
    = QStringLiteral("INSERT INTO Report_Product_Etiquetas (ordem_etiquetas, prom_pkey) VALUES (?, ?)");
const QString kCodigoTsql
    = QStringLiteral("SELECT MAX(flcr_id) AS Ultimo FROM Process_Flow_Report WHERE flcr_id >= ? AND flcr_id < ?");
const QString kOrdemTsql = QStringLiteral(
    "SELECT ISNULL(MAX(flcr_order), 0) + 1 AS Proximo FROM Process_Flow_Report WHERE flcr_prom_fkey = ?");
const QString kInserirTsql = QStringLiteral(
    "INSERT INTO Process_Flow_Report (flcr_prod_fkey, flcr_ouqu_fkey, flcr_oper_fkey, flcr_tempo_padrao, "
    "flcr_pror_fkey, flcr_prom_fkey, flcr_prfl_fkey, flcr_pkey, flcr_order, flcr_oper_code, flcr_id) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, NEWID(), ?, ?, ?)");

sqlite3_stmt* preparado(const QString& tsql)
{
    const QByteArray sql = platform::db::translate_tsql(tsql).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(g_raw, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n%s\n", sqlite3_errmsg(g_raw), sql.constData());
        std::exit(1);
    }
    return stmt;
}

void texto(sqlite3_stmt* stmt, int i, const QByteArray& valor)
{
    sqlite3_bind_text(stmt, i, valor.constData(), int(valor.size()), SQLITE_TRANSIENT);
}

void BM_Etiquetas(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ficha_circulante::Preparar_Etiquetas(kLote));
}

void BM_Etiquetas_Bruto(benchmark::State& state)
{
    sqlite3_stmt* chaves = preparado(kChavesTsql);
    sqlite3_stmt* grupo = preparado(kGrupoTsql);
    sqlite3_stmt* limpar = preparado(kLimparTsql);
    sqlite3_stmt* etiqueta = preparado(kEtiquetaTsql);
    const QByteArray lote = kLote.toUtf8();
    std::vector<std::string> lidas;
    for (auto _ : state) {
        exec_raw("BEGIN IMMEDIATE");
        lidas.clear();
        texto(chaves, 1, lote);
        while (sqlite3_step(chaves) == SQLITE_ROW)
            lidas.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(chaves, 0)));
        sqlite3_reset(chaves);
        for (std::size_t k = 0; k < lidas.size(); ++k) {
            sqlite3_bind_int(grupo, 1, int(k / 9 + 1));
            sqlite3_bind_text(grupo, 2, lidas[k].c_str(), -1, SQLITE_STATIC);
            sqlite3_step(grupo);
            sqlite3_reset(grupo);
        }
        texto(limpar, 1, lote);
        sqlite3_step(limpar);
        sqlite3_reset(limpar);
        const int grupos = int((lidas.size() + 8) / 9);
        for (int g = 1; g <= grupos; ++g) {
            texto(etiqueta, 1, QByteArray::number(g));
            texto(etiqueta, 2, lote);
            sqlite3_step(etiqueta);
            sqlite3_reset(etiqueta);
        }
        exec_raw("COMMIT");
        benchmark::DoNotOptimize(grupos);
    }
    for (sqlite3_stmt* s : { chaves, grupo, limpar, etiqueta })
        sqlite3_finalize(s);
}

void esvaziar_lote_novo()
{
    exec_raw(("DELETE FROM Process_Flow_Report WHERE flcr_prom_fkey = '" + kLoteNovo.toStdString() + "'").c_str());
}

void BM_Levar_Para_Ficha(benchmark::State& state)
{
    const std::vector<ficha_circulante::Atividade_Marcada> atividades(
        20,
        { QStringLiteral("P00001"), QStringLiteral("030001"), QStringLiteral("{C0000000-0000-4000-8000-000000000001}"),
          1.5, QStringLiteral("Tornear"), QStringLiteral("{D0000000-0000-4000-8000-000000000001}") });
    for (auto _ : state) {
        ficha_circulante::Levar_Para_Ficha(kOrdem, kLoteNovo, atividades);
        state.PauseTiming();
        esvaziar_lote_novo();
        state.ResumeTiming();
    }
}

void BM_Levar_Para_Ficha_Bruto(benchmark::State& state)
{
    sqlite3_stmt* codigo = preparado(kCodigoTsql);
    sqlite3_stmt* ordem = preparado(kOrdemTsql);
    sqlite3_stmt* inserir = preparado(kInserirTsql);
    const QByteArray lote = kLoteNovo.toUtf8();
    const QByteArray op = kOrdem.toUtf8();
    for (auto _ : state) {
        exec_raw("BEGIN IMMEDIATE");
        for (int i = 0; i < 20; ++i) {
            texto(codigo, 1, "X");
            texto(codigo, 2, "Y");
            long long ultimo = 0;
            if (sqlite3_step(codigo) == SQLITE_ROW && sqlite3_column_type(codigo, 0) != SQLITE_NULL)
                ultimo = std::atoll(reinterpret_cast<const char*>(sqlite3_column_text(codigo, 0)) + 1);
            sqlite3_reset(codigo);
            texto(ordem, 1, lote);
            const int proxima = sqlite3_step(ordem) == SQLITE_ROW ? sqlite3_column_int(ordem, 0) : 1;
            sqlite3_reset(ordem);
            char id[32];
            std::snprintf(id, sizeof id, "X%09lld", ultimo + 1);
            texto(inserir, 1, "P00001");
            texto(inserir, 2, "030001");
            texto(inserir, 3, "{C0000000-0000-4000-8000-000000000001}");
            sqlite3_bind_double(inserir, 4, 1.5);
            texto(inserir, 5, op);
            texto(inserir, 6, lote);
            texto(inserir, 7, "{D0000000-0000-4000-8000-000000000001}");
            sqlite3_bind_int(inserir, 8, proxima);
            texto(inserir, 9, QByteArray::number(proxima * 10));
            texto(inserir, 10, id);
            if (sqlite3_step(inserir) != SQLITE_DONE) {
                std::fprintf(stderr, "%s\n", sqlite3_errmsg(g_raw));
                std::exit(1);
            }
            sqlite3_reset(inserir);
        }
        exec_raw("COMMIT");
        state.PauseTiming();
        esvaziar_lote_novo();
        state.ResumeTiming();
    }
    for (sqlite3_stmt* s : { codigo, ordem, inserir })
        sqlite3_finalize(s);
}

} // namespace

BENCHMARK(BM_Etiquetas)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Etiquetas_Bruto)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Levar_Para_Ficha)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Levar_Para_Ficha_Bruto)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    preparar();

    // Both sides must agree before their times mean anything.
    const int grupos = ficha_circulante::Preparar_Etiquetas(kLote);
    std::printf("grupos de etiquetas do lote: %d\n", grupos);
    if (grupos != (kPorLote + 8) / 9) {
        std::fprintf(stderr, "as respostas diferem\n");
        return 1;
    }

    bench::Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    for (const std::string nome : { "BM_Etiquetas", "BM_Levar_Para_Ficha" })
        relatorio.razao(nome + " / bruto", nome, nome + "_Bruto", 1.5);
    bench::imprimir_plano(QStringLiteral("Preparar_Etiquetas (linhas do lote)"),
                          platform::db::translate_tsql(kChavesTsql).toUtf8());
    bench::imprimir_plano(QStringLiteral("Preparar_Etiquetas (tabela de etiquetas)"),
                          platform::db::translate_tsql(kLimparTsql).toUtf8());
    mod_Coletor::gobjConexao.reset();
    return 0;
}
