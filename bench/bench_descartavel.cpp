// A new disposable product's save (disposable_products::KYXSave: key, code of a schema, row,
// logs, fiscal history, supplier quotation and reference, customer link) among 200,000 products
// and 200,000 quotations, against the same statements recorded once and replayed raw on the
// handle (each text prepared once), each run in a transaction rolled back after it; and the same
// save with a code typed by hand, which reads no code schema.
//
// Before the benchmarks it prints the query plan of every statement of the save, of a save with
// a manual code and of the screen's load (its lists, the designers among them), flagging the
// full scans.
//
//   build/bench/bench_descartavel [--benchmark_filter=...]
#include "bench/banco_em_memoria.h"
#include "bench/relatorio.h"
#include "bench/repeticao.h"
#include "bench/tamanho.h"
#include "core/mod_Coletor.h"
#include "disposable_products/DirectSell_Regras.h"
#include "platform/Error.h"

#include <QCoreApplication>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sqlite3.h>
#include <string>

namespace {

using namespace disposable_products;
using bench::exec_raw;
using bench::g_raw;

const int kProdutos = bench::tamanho(200'000, 4'000);

bench::Gravador* g_gravador = nullptr;

// The screen's side: a benchmark's save asks nothing and shows nothing.
class TelaMuda final : public TelaDirectSell
{
public:
    void Avisar(const QString& texto) override { falhar(texto); }
    void Avisar_Critico(const QString& texto) override { falhar(texto); }
    void Exibir_Erro(const platform::Error& erro) override { falhar(erro.description()); }
    bool Perguntar(const QString& texto) override
    {
        falhar(texto);
        return false;
    }
    Resposta Perguntar_Sim_Nao_Cancelar(const QString& texto) override
    {
        falhar(texto);
        return Resposta::Nao;
    }
    QString Pesquisa_Generica(const QString&, const QString&, const QString&, const QString&, const QString&,
                              const QString& titulo) override
    {
        falhar(titulo);
        return {};
    }
    QString Pesquisa_Fornecedor() override
    {
        falhar(QStringLiteral("pesquisa"));
        return {};
    }
    QString Pesquisa_Cliente() override
    {
        falhar(QStringLiteral("pesquisa"));
        return {};
    }

private:
    [[noreturn]] static void falhar(const QString& texto)
    {
        std::fprintf(stderr, "a gravação mostrou: %s\n", qPrintable(texto));
        std::exit(1);
    }
};

TelaMuda g_tela;

void preparar()
{
    bench::abrir_banco_em_memoria();
    auto gravador = std::make_unique<bench::Gravador>(std::move(mod_Coletor::gobjConexao));
    g_gravador = gravador.get();
    mod_Coletor::gobjConexao = std::move(gravador);
    const std::string n = std::to_string(kProdutos);
    exec_raw("BEGIN");
    exec_raw("INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('FACTORY_DEFAULT', '01000001'), "
             "('PROD_DESCARTAVEL_FAL3', '01999999')");
    exec_raw("INSERT INTO Factory (fact_pkey, fact_code, fact_desc) VALUES ('01000001', '000001', 'ACME')");
    exec_raw("INSERT INTO Customer (cust_pkey, cust_code, cust_alia) VALUES ('010042', '0042', 'Cliente 42')");
    exec_raw("INSERT INTO Unit_Measure (unme_pkey, unme_desc) VALUES ('UN', 'Unidade'), ('KG', 'Quilo')");
    exec_raw("INSERT INTO Situacao_Tributaria_A (stra_pkey, stra_desc) VALUES ('0', 'Nacional')");
    exec_raw("INSERT INTO Situacao_Tributaria (sitr_code, sitr_desc) VALUES ('00', 'Tributada')");
    exec_raw("INSERT INTO Situacao_Tributaria_PIS (cstp_pkey, cstp_descricao) VALUES ('01', 'Básica')");
    exec_raw("INSERT INTO Situacao_Tributaria_COFINS (cstc_pkey, cstc_descricao) VALUES ('01', 'Básica')");
    exec_raw("INSERT INTO Situacao_Tributaria_IPI (csti_pkey, csti_descricao) VALUES ('50', 'Tributada')");
    exec_raw("INSERT INTO SPED_Tipo_Item (spti_pkey, spti_desc) VALUES ('00', 'Mercadoria')");
    exec_raw("INSERT INTO Historicos_Fiscais (hifs_id, hifs_code, hifs_desc) VALUES (12, 'H1', 'Isento')");
    exec_raw("INSERT INTO Product_Code_Schema (paco_pkey, paco_desc, paco_mask, paco_init_posi, paco_posi_leng, "
             "paco_use_descartavel) VALUES ('{C0DE0000-0000-4000-8000-000000000002}', 'Descartáveis', 'DS-"
             "??????"
             "', 4, 6, 1)");
    // Suppliers; products, a tenth of them disposable with a code of the schema, one in fifty
    // with a designer; one quotation of each product from one of the suppliers.
    exec_raw("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) INSERT INTO Distributor "
             "(dist_pkey, dist_code, dist_desc) SELECT printf('01%06d', i), printf('%06d', i), 'Fornecedor ' || i "
             "FROM n");
    exec_raw(("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n
              + ") INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc, prod_fal3_fkey, prod_designer, "
                "prod_buy__pric) SELECT printf('##%014d', i), CASE WHEN i % 10 = 0 THEN printf('DS-%06d', i / 10) "
                "ELSE printf('PC-%07d', i) END, 'Produto ' || i, CASE WHEN i % 10 = 0 THEN '01999999' ELSE "
                "'01000001' END, CASE WHEN i % 50 = 0 THEN 'Designer ' || (i % 7) END, 1 FROM n")
                 .c_str());
    exec_raw(("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n
              + ") INSERT INTO Product_Quotation (proq_pkey, proq_id, proq_prod_fkey, proq_dist_fkey, proq_sequ, "
                "proq_preferencial) SELECT printf('{%08X-0000-4000-8000-0000000000A0}', i), i, printf('##%014d', i), "
                "printf('01%06d', i % 500 + 1), 1, 1 FROM n")
                 .c_str());
    exec_raw("COMMIT");
    exec_raw("ANALYZE");
}

// The screen of a new product as an operator leaves it: a code of the schema, supplier 7 with
// its reference, a fiscal history, a customer's mask.
ValoresDirectSell tela_preenchida(bool manual)
{
    ValoresDirectSell v;
    Carregar_Tela(v, g_tela);
    v.txtDesc_Prod = QStringLiteral("Caneta especial");
    for (Lista* lista : { &v.cboUnidade, &v.cboSituacao_Trib_A, &v.cboSituacao_Trib_B, &v.cboCST_PIS, &v.cboCST_COFINS,
                          &v.cboSPED_Tipo })
        lista->indice = 0;
    v.mskClass_Fiscal = ncm_como_exibido(QStringLiteral("12345678"));
    v.txtSell_Pric = QStringLiteral("12,50");
    v.txtBuy_Price = QStringLiteral("7,25");
    v.txtAliquota_ICMS = QStringLiteral("18");
    v.perFornecedor.codigo = QStringLiteral("7");
    Consultar_Fornecedor(v.perFornecedor, 1, g_tela);
    v.txtReferencia_Fornecedor = QStringLiteral("REF-77");
    Aplicar_Historico(v, 1);
    v.perCliente.codigo = QStringLiteral("0042");
    Consultar_Cliente(v.perCliente, 1, g_tela);
    v.txtMascara_Cliente_Codigo = QStringLiteral("C-1");
    if (manual) {
        v.optCode_Automatico = false;
        v.txtCodigo = QStringLiteral("MANUAL-1");
    }
    return v;
}

const ValoresDirectSell& tela_do_produto()
{
    static const ValoresDirectSell v = tela_preenchida(false);
    return v;
}

// One save, in a transaction rolled back after it.
void salvar(const ValoresDirectSell& modelo)
{
    ValoresDirectSell v = modelo;
    mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
    const bool gravou = KYXSave(v, g_tela);
    mod_Coletor::Transacao(mod_Coletor::TRANSACAO_DESFAZER);
    if (!gravou) {
        std::fprintf(stderr, "a gravação não gravou\n");
        std::exit(1);
    }
}

// SQLite's plan of a recorded statement, its steps joined.
QString plano(const QString& sql)
{
    sqlite3_stmt* stmt = nullptr;
    const QByteArray texto = (QStringLiteral("EXPLAIN QUERY PLAN ") + bench::traduzido(g_raw, sql)).toUtf8();
    if (sqlite3_prepare_v2(g_raw, texto.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(g_raw));
    QStringList passos;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        passos << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
    sqlite3_finalize(stmt);
    return passos.join(QStringLiteral("; "));
}

// The reads the save and the load depend on must go down an index: the key range, the manual
// code, the quotation's numbers and the designers. Prints each with its plan; false when one
// does not (or is missing).
bool leituras_em_indices(const bench::Comandos& comandos)
{
    const QStringList trechos { QStringLiteral("prod_pkey >= ?"), QStringLiteral("prod_bar__code = ?"),
                                QStringLiteral("MAX(proq_id)"), QStringLiteral("MAX(proq_sequ)"),
                                QStringLiteral("DISTINCT prod_designer") };
    bool todas = true;
    for (const QString& trecho : trechos) {
        QString achado;
        for (const auto& comando : comandos)
            if (comando.first.contains(trecho))
                achado = plano(comando.first);
        const bool em_indice = achado.contains(QStringLiteral("INDEX"))
            && !achado.contains(QStringLiteral("SCAN Product "))
            && !achado.contains(QStringLiteral("SCAN Product_Quotation "));
        std::printf("%s: %s%s\n", qPrintable(trecho),
                    qPrintable(achado.isEmpty() ? QStringLiteral("(não lida)") : achado),
                    em_indice ? "" : "  <- SEM ÍNDICE");
        todas = todas && em_indice;
    }
    return todas;
}

bench::Comandos gravar_comandos(const std::function<void()>& trabalho)
{
    g_gravador->comandos.clear();
    g_gravador->gravando = true;
    trabalho();
    g_gravador->gravando = false;
    return g_gravador->comandos;
}

const bench::Comandos& comandos_da_gravacao()
{
    static const bench::Comandos comandos = gravar_comandos([] { salvar(tela_do_produto()); });
    return comandos;
}

const ValoresDirectSell& tela_com_codigo_manual()
{
    static const ValoresDirectSell v = tela_preenchida(true);
    return v;
}

const bench::Comandos& comandos_com_codigo_manual()
{
    static const bench::Comandos comandos = gravar_comandos([] { salvar(tela_com_codigo_manual()); });
    return comandos;
}

void BM_Gravar_Produto(benchmark::State& state)
{
    const ValoresDirectSell& v = tela_do_produto();
    for (auto _ : state)
        salvar(v);
    state.counters["statements"] = double(comandos_da_gravacao().size());
}

void BM_Gravar_Produto_Bruto(benchmark::State& state)
{
    bench::repetir_desfazendo(state, g_raw, comandos_da_gravacao());
}

// The same save with a code typed by hand: no code schema to read.
void BM_Gravar_Produto_Codigo_Manual(benchmark::State& state)
{
    const ValoresDirectSell& v = tela_com_codigo_manual();
    for (auto _ : state)
        salvar(v);
}

void BM_Gravar_Produto_Codigo_Manual_Bruto(benchmark::State& state)
{
    bench::repetir_desfazendo(state, g_raw, comandos_com_codigo_manual());
}

} // namespace

BENCHMARK(BM_Gravar_Produto)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Gravar_Produto_Bruto)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Gravar_Produto_Codigo_Manual)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Gravar_Produto_Codigo_Manual_Bruto)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    preparar();

    // The first save warms what the rules read once per program; then the recorded one.
    salvar(tela_do_produto());
    const bench::Comandos& comandos = comandos_da_gravacao();
    const bench::Comandos& com_codigo_manual = comandos_com_codigo_manual();
    const bench::Comandos carga = gravar_comandos([] {
        ValoresDirectSell v;
        Carregar_Tela(v, g_tela);
        KYXLoad(v, QStringLiteral("##00000000000050"), g_tela);
    });
    // Settings and the small reference lists are read whole: a few rows each.
    bench::imprimir_planos(g_raw, "gravação", comandos);
    bench::imprimir_planos(g_raw, "código manual", com_codigo_manual);
    bench::imprimir_planos(g_raw, "carga", carga);
    std::printf("gravação: %lld comandos\n", qint64(comandos.size()));
    const bool em_indices = leituras_em_indices(comandos + com_codigo_manual + carga);

    bench::Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    std::printf("\n");
    relatorio.razao("gravação de produto descartável / bruta", "BM_Gravar_Produto", "BM_Gravar_Produto_Bruto", 1.5);
    relatorio.razao("com código manual / bruta", "BM_Gravar_Produto_Codigo_Manual",
                    "BM_Gravar_Produto_Codigo_Manual_Bruto", 1.5);
    benchmark::Shutdown();
    mod_Coletor::gobjConexao.reset();
    return em_indices ? 0 : 1;
}
