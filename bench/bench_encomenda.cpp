// The made-to-order screen's guide reads among 200,000 products: choosing a type for a supplier
// without a guide (every type, every line, the designers of earlier products) and walking a
// supplier's guide of 5,000 rows (its types; for each type its names and designers; for each
// name its lines), each against the same statements recorded once and replayed raw on the
// handle. Before the benchmarks it prints the query plans, flagging a guide or designer read
// that does not go down an index; and it times the in-process resize of a 4000 x 3000 picture.
//
//   build/bench/bench_encomenda [--benchmark_filter=...]
#include "bench/banco_em_memoria.h"
#include "bench/relatorio.h"
#include "bench/repeticao.h"
#include "bench/tamanho.h"
#include "core/mod_Coletor.h"
#include "disposable_products/Guia_Encomenda.h"
#include "disposable_products/Redimensionar_Foto.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <string>

namespace {

using bench::exec_raw;
using bench::g_raw;

const int kProdutos = bench::tamanho(200'000, 4'000);
const int kGuia = bench::tamanho(5'000, 500); // rows of the supplier walked
const int kTipos = 20;
const QString kFornecedor = QStringLiteral("01000007");
const QString kSemGuia = QStringLiteral("01000099");

bench::Gravador* g_gravador = nullptr;

void preparar()
{
    bench::abrir_banco_em_memoria();
    auto gravador = std::make_unique<bench::Gravador>(std::move(mod_Coletor::gobjConexao));
    g_gravador = gravador.get();
    mod_Coletor::gobjConexao = std::move(gravador);
    const std::string n = std::to_string(kProdutos);
    const std::string guia = std::to_string(kGuia);
    exec_raw("BEGIN");
    exec_raw("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) INSERT INTO Product_Type "
             "(tipr_pkey, tipr_desc) SELECT printf('T%02d', i), 'TIPO ' || i FROM n");
    exec_raw("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30) INSERT INTO Linha_Produto "
             "(lnprd_id, lnprd_nome) SELECT i, 'LINHA ' || i FROM n");
    // Products, one in fifty with a designer.
    exec_raw(("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n
              + ") INSERT INTO Product (prod_pkey, prod_desc, prod_designer) SELECT printf('##%014d', i), "
                "'Produto ' || i, CASE WHEN i % 50 = 0 THEN 'Designer ' || (i % 37) END FROM n")
                 .c_str());
    // The walked supplier's guide: 20 types, names spread over them, a line and a designer each;
    // nine other suppliers with as many rows, so that the supplier's rows are a part of the table.
    exec_raw(("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + guia
              + " * 10) INSERT INTO BELQON_Produtos_Guia (belqon_progu_dist_fkey, belqon_progu_tipr_fkey, "
                "belqon_progu_nome, belqon_progu_prolp_id, belqon_progu_designer) SELECT printf('01%06d', 7 + (i % "
                "10)), printf('T%02d', 1 + (i / 10) % 20), 'NOME ' || ((i / 200) % 300), 1 + (i % 30), CASE WHEN "
                "i % 3 = 0 THEN 'Designer ' || (i % 11) END FROM n")
                 .c_str());
    exec_raw("COMMIT");
    exec_raw("ANALYZE");
}

// A type chosen for a supplier without a guide: the guide counted, every type, every line, the
// designers of earlier products.
void tipo_sem_guia()
{
    benchmark::DoNotOptimize(encomenda::Contar_Guia(kSemGuia));
    benchmark::DoNotOptimize(encomenda::Tipos_Produto({}));
    benchmark::DoNotOptimize(encomenda::Linhas_Produto());
    benchmark::DoNotOptimize(encomenda::Designers_Anteriores());
}

// The whole guide of the supplier: its types; for each its names and designers; for each
// distinct name its lines.
void percorrer_guia()
{
    benchmark::DoNotOptimize(encomenda::Contar_Guia(kFornecedor));
    const QStringList tipos = encomenda::Tipos_Produto(kFornecedor);
    for (const QString& tipo : tipos) {
        QStringList nomes = encomenda::Nomes_Guia(kFornecedor, tipo);
        benchmark::DoNotOptimize(encomenda::Designers_Guia(kFornecedor, tipo));
        nomes.removeDuplicates();
        for (const QString& nome : nomes)
            benchmark::DoNotOptimize(encomenda::Linhas_Guia(kFornecedor, tipo, nome));
    }
}

bench::Comandos gravar_comandos(const std::function<void()>& trabalho)
{
    g_gravador->comandos.clear();
    g_gravador->gravando = true;
    trabalho();
    g_gravador->gravando = false;
    return g_gravador->comandos;
}

const bench::Comandos& comandos_sem_guia()
{
    static const bench::Comandos comandos = gravar_comandos(tipo_sem_guia);
    return comandos;
}

const bench::Comandos& comandos_da_guia()
{
    static const bench::Comandos comandos = gravar_comandos(percorrer_guia);
    return comandos;
}

// The reads of the guide and of the designers go down an index: prints each kind once with its
// plan; false when one scans a table.
bool leituras_em_indices(const bench::Comandos& comandos)
{
    const QStringList trechos { QStringLiteral("BELQON_Produtos_Guia"), QStringLiteral("prod_designer") };
    bool todas = true;
    for (const QString& trecho : trechos) {
        QStringList vistos;
        for (const auto& comando : comandos) {
            if (!comando.first.contains(trecho) || vistos.contains(comando.first))
                continue;
            vistos << comando.first;
            bench::Comandos um { comando };
            const bool em_indice = bench::imprimir_planos(g_raw, "guia", um) == 0;
            if (!em_indice)
                std::printf("SEM ÍNDICE: %s\n", qPrintable(comando.first.simplified()));
            todas = todas && em_indice;
        }
        if (vistos.isEmpty()) {
            std::printf("não lida: %s\n", qPrintable(trecho));
            todas = false;
        }
    }
    return todas;
}

void BM_Tipo_Sem_Guia(benchmark::State& state)
{
    for (auto _ : state)
        tipo_sem_guia();
    state.counters["statements"] = double(comandos_sem_guia().size());
}

void BM_Tipo_Sem_Guia_Bruto(benchmark::State& state)
{
    bench::repetir_desfazendo(state, g_raw, comandos_sem_guia());
}

void BM_Percorrer_Guia(benchmark::State& state)
{
    for (auto _ : state)
        percorrer_guia();
    state.counters["statements"] = double(comandos_da_guia().size());
}

void BM_Percorrer_Guia_Bruto(benchmark::State& state)
{
    bench::repetir_desfazendo(state, g_raw, comandos_da_guia());
}

QTemporaryDir* g_pasta = nullptr;

// A 4000 x 3000 photograph-like JPEG, made once.
const QString& foto_grande()
{
    static const QString arquivo = [] {
        QImage imagem(4000, 3000, QImage::Format_RGB32);
        QPainter pintor(&imagem);
        QLinearGradient gradiente(0, 0, 4000, 3000);
        gradiente.setColorAt(0, Qt::darkBlue);
        gradiente.setColorAt(1, Qt::yellow);
        pintor.fillRect(imagem.rect(), gradiente);
        for (int i = 0; i < 400; ++i)
            pintor.fillRect((i * 97) % 3900, (i * 61) % 2900, 100, 100, QColor::fromHsv((i * 7) % 360, 200, 220));
        pintor.end();
        const QString caminho = g_pasta->filePath(QStringLiteral("foto.jpg"));
        imagem.save(caminho, "JPEG", 90);
        return caminho;
    }();
    return arquivo;
}

void BM_Redimensionar_Foto_4000x3000(benchmark::State& state)
{
    Redimensionador_Foto_Local redimensionador;
    const QString& entrada = foto_grande();
    for (auto _ : state) {
        const QString saida = redimensionador.Resize_Image(entrada);
        state.PauseTiming();
        if (saida.isEmpty()) {
            state.SkipWithError("a foto não foi redimensionada");
            break;
        }
        QFile::remove(saida);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_Tipo_Sem_Guia)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tipo_Sem_Guia_Bruto)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Percorrer_Guia)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Percorrer_Guia_Bruto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redimensionar_Foto_4000x3000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir pasta;
    g_pasta = &pasta;
    preparar();

    // The first pass warms what is read once per program; then the recorded ones.
    tipo_sem_guia();
    percorrer_guia();
    const bench::Comandos& sem_guia = comandos_sem_guia();
    const bench::Comandos& guia = comandos_da_guia();
    std::printf("tipo sem guia: %lld comandos; guia percorrida: %lld comandos\n", qint64(sem_guia.size()),
                qint64(guia.size()));
    const bool em_indices = leituras_em_indices(sem_guia + guia);

    bench::Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    std::printf("\n");
    relatorio.razao("tipo sem guia / bruta", "BM_Tipo_Sem_Guia", "BM_Tipo_Sem_Guia_Bruto", 1.5);
    relatorio.razao("guia percorrida / bruta", "BM_Percorrer_Guia", "BM_Percorrer_Guia_Bruto", 1.5);
    if (const double ms = relatorio.tempo("BM_Redimensionar_Foto_4000x3000"); ms > 0)
        std::printf("redimensionar foto 4000 x 3000 -> 392 x 294: %.1f ms\n", ms);
    benchmark::Shutdown();
    mod_Coletor::gobjConexao.reset();
    return em_indices ? 0 : 1;
}
