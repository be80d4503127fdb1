// The creation of a production order through Cls_OP::Add among 200,000 products and 20,000
// orders: a four-level bill (the product; its assemblies; sub-assemblies each shared by two
// assemblies; raw materials at every level) of 50, 100 and 200 nodes, with the work-in-process
// stock of every assembly and sub-assembly short, so that each one becomes a child order with
// its own explosion, and the raw materials short in their warehouse. A node is one component
// item the creation writes, on the order or on one of its children.
//
// Each size is measured through the rules and against the very statements it ran, recorded once
// and replayed on the raw SQLite handle (the statements of the reservations' stored procedure
// among them). Both sides run inside a transaction rolled back after every iteration, so the
// database keeps its state. Before the benchmarks it prints the statements SQLite ran per node at
// each size (the same at every size: the count grows with the bill, no faster) and the query
// plan of every statement, flagging a plan that reads a whole table "FULL SCAN".
//
//   build/bench/bench_criacao_op [--benchmark_filter=...]
#include "bench/banco_em_memoria.h"
#include "bench/relatorio.h"
#include "bench/repeticao.h"
#include "bench/tamanho.h"
#include "core/mod_Coletor.h"
#include "platform/db/Clock.h"
#include "platform/db/Connection.h"
#include "production/Cls_OP.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sqlite3.h>
#include <string>

namespace {

const int kProdutos = bench::tamanho(200'000, 2'000);
const int kOrdens = bench::tamanho(20'000, 200);
const int kNos[] = { 50, 100, 200 };

using bench::exec_raw;
using bench::g_raw;

bench::Gravador* g_gravador = nullptr;

// The products of the bill of a size: n nodes are 3n/50 assemblies, as many sub-assemblies and
// n/25 raw materials on the product itself. Each assembly holds two sub-assemblies (each
// sub-assembly sits under two assemblies) and three raw materials, each sub-assembly five raw
// materials: 16 nodes an assembly.
int montagens(int nos)
{
    return nos * 3 / 50;
}
std::string produto_final(int nos)
{
    char t[40];
    std::snprintf(t, sizeof t, "PA%03d", nos);
    return t;
}
std::string montagem(int nos, int i)
{
    char t[40];
    std::snprintf(t, sizeof t, "SA%03d-%02d", nos, i);
    return t;
}
std::string submontagem(int nos, int i)
{
    char t[40];
    std::snprintf(t, sizeof t, "SB%03d-%02d", nos, i);
    return t;
}
// Raw materials drawn across the whole catalogue.
std::string materia_prima(int nos, int k)
{
    char t[40];
    std::snprintf(t, sizeof t, "##%014d", 1 + (k * 7919 + nos * 131) % kProdutos);
    return t;
}

void exec_texto(const std::string& sql)
{
    exec_raw(sql.c_str());
}

void semiacabado(const std::string& chave)
{
    exec_texto("INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc, prod_fal3_fkey, prod_service, "
               "prod_lead_time, prod_prmo_fkey) VALUES ('"
               + chave + "', '" + chave + "', 'Conjunto " + chave + "', '01000001', 0, 3, 'M-" + chave + "')");
    exec_texto("INSERT INTO Product_Mount (prmo_pkey, prmo_use_child, prmo_post_fkey) VALUES ('M-" + chave
               + "', 0, 'POST1')");
    // Short: every occurrence becomes a child order.
    exec_texto("INSERT INTO Stock (stoc_pkey, stoc_prod_fkey, stoc_almx_fkey, stoc_actu_qty) VALUES (NEWID(), '" + chave
               + "', 'WIP', -1000000)");
}

void componente(const std::string& pai, const std::string& filho, double qtde, int ordem)
{
    exec_texto(
        "INSERT INTO Product_Mount_Iten (prmi_pkey, prmi_prmo_fkey, prmi_prod_fkey, prmi_qty, prmi_order) VALUES "
        "(NEWID(), 'M-"
        + pai + "', '" + filho + "', " + std::to_string(qtde) + ", " + std::to_string(ordem) + ")");
}

void estrutura(int nos)
{
    const int a = montagens(nos);
    int mp = 0;
    semiacabado(produto_final(nos));
    for (int i = 0; i < a; ++i) {
        semiacabado(montagem(nos, i));
        semiacabado(submontagem(nos, i));
    }
    int ordem = 0;
    for (int i = 0; i < a; ++i)
        componente(produto_final(nos), montagem(nos, i), 2, ++ordem);
    for (int k = 0; k < nos / 25; ++k)
        componente(produto_final(nos), materia_prima(nos, mp++), 1.5, ++ordem);
    for (int i = 0; i < a; ++i) {
        componente(montagem(nos, i), submontagem(nos, i), 1, 1);
        componente(montagem(nos, i), submontagem(nos, (i + 1) % a), 2, 2);
        for (int k = 0; k < 3; ++k)
            componente(montagem(nos, i), materia_prima(nos, mp++), 0.25 * (k + 1), 3 + k);
        for (int k = 0; k < 5; ++k)
            componente(submontagem(nos, i), materia_prima(nos, mp++), 4, 1 + k);
    }
}

void preparar()
{
    bench::abrir_banco_em_memoria();
    auto gravador = std::make_unique<bench::Gravador>(std::move(mod_Coletor::gobjConexao));
    gravador->procedimentos_por_dentro = true;
    g_gravador = gravador.get();
    mod_Coletor::gobjConexao = std::move(gravador);
    mod_Coletor::gsDatabase_Name = QStringLiteral("PLANTA");

    exec_raw("BEGIN");
    exec_raw("INSERT INTO Almoxarifados (almx_pkey, almx_desc) VALUES ('MP', 'MATERIA PRIMA'), ('WIP', 'PROCESSO'), "
             "('PA', 'ACABADO')");
    exec_raw("INSERT INTO Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto, moty_op_cascata) VALUES "
             "('SAIC', 'SAIDA EM CASCATA', 'S', 1, 1), ('ENT', 'ENTRADA', 'E', 1, 0)");
    exec_raw("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) INSERT INTO Product_Type "
             "(tipr_pkey, tipr_desc) SELECT printf('T%02d', i), 'Tipo ' || i FROM n");
    exec_texto("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kProdutos)
               + ") INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc, prod_fal3_fkey, prod_service, "
                 "prod_buy__pric, prod_tipr_fkey) SELECT printf('##%014d', i), printf('C%07d', i), 'Produto ' || i, "
                 "'01000001', 0, i % 97, printf('T%02d', 1 + i % 40) FROM n");
    // Every product has a little raw-material stock: the bill's needs are larger.
    exec_texto("INSERT INTO Stock (stoc_pkey, stoc_prod_fkey, stoc_almx_fkey, stoc_actu_qty) SELECT "
               "printf('{%08X-0000-4000-8000-000000000000}', rowid), prod_pkey, 'MP', 1 FROM Product");
    exec_texto("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kOrdens)
               + ") INSERT INTO Production_Order (pror_id, pror_pkey, pror_docu_numb, pror_docu_numb_auto, "
                 "pror_classificacao, pror_classificacao_ordem, pror_prod_fkey, pror_qty, pror_regi_date, "
                 "pror_saida_moty_fkey, pror_entrada_moty_fkey, pror_mp_almx_fkey, pror_wip_almx_fkey, "
                 "pror_pa_almx_fkey) SELECT i, printf('{%08X-0000-4000-8000-0000000000B0}', i), printf('%010d', i), "
                 "1, CAST(i AS TEXT), 0, printf('##%014d', 1 + i * 37 % "
               + std::to_string(kProdutos) + "), 10, '2026-01-05 08:00:00', 'SAIC', 'ENT', 'MP', 'WIP', 'PA' FROM n");
    for (const int nos : kNos)
        estrutura(nos);
    exec_raw("COMMIT");
    exec_raw("ANALYZE");
}

// One creation of the order of a size, with its children, in a transaction rolled back after it.
void criar(int nos)
{
    static std::map<int, QString> produtos;
    QString& produto = produtos[nos];
    if (produto.isEmpty())
        produto = QString::fromStdString(produto_final(nos));
    static const QDateTime previsao(QDate(2026, 4, 30), QTime(0, 0));
    static const QDateTime emissao(QDate(2026, 3, 10), QTime(8, 0));
    static const QString entrada = QStringLiteral("ENT");
    static const QString saida = QStringLiteral("SAIC");
    static const QString mp = QStringLiteral("MP");
    static const QString pa = QStringLiteral("PA");
    static const QString log = QStringLiteral("OP gerada pelo planejamento");
    QString wip = QStringLiteral("WIP");
    QString memo;
    QString post;
    mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
    Cls_OP op;
    const bool criada
        = op.Add(produto, 10, previsao, QString(), entrada, saida, QString(), QString(), QString(), QString(), 0,
                 emissao, mp, pa, wip, 1, memo, QString(), false, QString(), 0, QString(), post, QString(), QString(),
                 QString(), false, false, false, false, false, QString(), QString(), log);
    mod_Coletor::Transacao(mod_Coletor::TRANSACAO_DESFAZER);
    if (!criada) {
        std::fprintf(stderr, "a ordem de %d nós não foi criada\n", nos);
        std::exit(1);
    }
}

struct Gravacao
{
    bench::Comandos comandos;
    qint64 executados = 0; // statements SQLite started, BEGIN and ROLLBACK among them
    qint64 itens = 0;
    qint64 ordens = 0;
};

// What one creation of a size runs, recorded once (after a first run for the rules' own
// look-ups made once per program).
const Gravacao& gravacao(int nos)
{
    static std::map<int, Gravacao> gravadas;
    const auto it = gravadas.find(nos);
    if (it != gravadas.end())
        return it->second;
    Gravacao& g = gravadas[nos];
    criar(nos);
    sqlite3_trace_v2(g_raw, SQLITE_TRACE_STMT, bench::contar_comando, &g.executados);
    criar(nos);
    sqlite3_trace_v2(g_raw, 0, nullptr, nullptr);
    g_gravador->comandos.clear();
    g_gravador->gravando = true;
    criar(nos);
    g_gravador->gravando = false;
    g.comandos = g_gravador->comandos;
    // The nodes and orders the creation wrote, by their inserts.
    for (const auto& comando : g.comandos) {
        const QString& sql = comando.first;
        g.itens += sql.contains(QStringLiteral("INSERT INTO Production_Order_Moviment_Itens"), Qt::CaseInsensitive);
        g.ordens += sql.contains(QStringLiteral("INSERT INTO Production_Order ("), Qt::CaseInsensitive);
    }
    return g;
}

void BM_Criacao(benchmark::State& state)
{
    const int nos = int(state.range(0));
    gravacao(nos);
    for (auto _ : state)
        criar(nos);
    state.counters["statements"] = double(gravacao(nos).comandos.size());
}

void BM_Criacao_Raw(benchmark::State& state)
{
    const int nos = int(state.range(0));
    bench::repetir_desfazendo(state, g_raw, gravacao(nos).comandos);
}

} // namespace

// Each size beside its raw counterpart, so that a change of the machine's load between them
// weighs less on their ratio.
BENCHMARK(BM_Criacao)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Criacao_Raw)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Criacao)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Criacao_Raw)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Criacao)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Criacao_Raw)->Arg(200)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    preparar();

    int varreduras = 0;
    for (const int nos : kNos)
        varreduras += bench::imprimir_planos(g_raw, produto_final(nos).c_str(), gravacao(nos).comandos);
    std::fprintf(stderr, "full scans: %d\n\n", varreduras);
    for (const int nos : kNos) {
        const Gravacao& g = gravacao(nos);
        std::printf("%d nós: %lld itens em %lld ordens; %lld comandos do programa, %lld executados pelo SQLite, "
                    "%.1f por nó\n",
                    nos, g.itens, g.ordens, qint64(g.comandos.size()), g.executados,
                    double(g.executados) / double(nos));
    }

    bench::Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    std::printf("\n");
    for (const int nos : kNos)
        relatorio.razao("criação de " + std::to_string(nos) + " nós / bruta", "BM_Criacao/" + std::to_string(nos),
                        "BM_Criacao_Raw/" + std::to_string(nos), 1.5);
    benchmark::Shutdown();
    mod_Coletor::gobjConexao.reset();
    return 0;
}
