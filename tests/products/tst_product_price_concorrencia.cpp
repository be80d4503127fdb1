// Four processes updating the prices of the same products at one instant, each in its own
// transaction: every product ends with the cost and prices of its newest logs.
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/db/connection_sqlite.h"
#include "products/Cls_Product.h"
#include "tests/support/Terminais.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kProcessos = 4;
constexpr int kProdutos = 5;
const char* kVariavel = "COLETOR_PRECO_PROCESSO";

// Builds a product key from "##" and n zero-padded to 14 digits; for example, chave(3) gives
// "##00000000000003", the same shape as the keys the workers add to their lists.
QString chave(int n)
{
    return u"##%1"_s.arg(n, 14, 10, QChar(u'0'));
}

} // namespace

class TestProductPriceConcorrencia : public QObject
{
    Q_OBJECT

private slots:
    void precos_iguais_aos_logs_mais_novos()
    {
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(u"precos.db"_s);
        {
            // c goes out of scope at the end of this block, before the worker processes are
            // started on the same file.
            auto c = database::create_database(arquivo);
            // Every product starts with cost 1 and gain percentages 10 and 25, so any price the
            // check reads back was written by the workers.
            for (int p = 1; p <= kProdutos; ++p)
                c->execute(u"INSERT INTO Product (prod_pkey, prod_buy__pric, prod_gain_perc, prod_gain_per2) "
                           u"VALUES (?, 1, 10, 25)"_s,
                           nullptr, { chave(p) });
        }
        const QString barreira = pasta.filePath(u"barreira"_s);
        // Each worker receives "file|barrier|index" through the environment variable, and main
        // splits the text back apart at '|'.
        testsupport::Terminais terminais(kVariavel, kProcessos,
                                         [&](int i) { return arquivo + u'|' + barreira + u'|' + QString::number(i); });
        // esperar returns one message per failed worker, so an empty list means every process
        // finished its update.
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));

        auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*c);
        for (int p = 1; p <= kProdutos; ++p) {
            const auto linha = c->execute(
                u"SELECT prod_buy__pric, prod_sell_price, prod_sell_pric2 FROM Product WHERE prod_pkey = ?"_s, nullptr,
                { chave(p) });
            // The newest cost log is the one with the highest prclg_id; the product's cost must
            // match it, so the last writer's Product row and its log agree.
            const auto custo = c->execute(u"SELECT TOP 1 prclg_custo FROM Produto_Custo_Log WHERE prclg_prod_fkey = ? "
                                          u"ORDER BY prclg_id DESC"_s,
                                          nullptr, { chave(p) });
            QCOMPARE(linha.fields(0).toDouble(), custo.fields(0).toDouble());
            for (int lista = 1; lista <= 2; ++lista) {
                const auto preco
                    = c->execute(u"SELECT TOP 1 prplg_preco FROM Produto_Preco_Log WHERE prplg_prod_fkey = ? "
                                 u"AND prplg_lista = ? ORDER BY prplg_id DESC"_s,
                                 nullptr, { chave(p), lista });
                // Column 1 of linha holds price list 1 and column 2 holds list 2, matching the
                // prplg_lista value of the log being compared.
                QCOMPARE(linha.fields(lista).toDouble(), preco.fields(0).toDouble());
            }
            // Each worker writes one cost log per product, so each product ends with kProcessos
            // logs, which is 4.
            QCOMPARE(
                c->execute(u"SELECT COUNT(*) FROM Produto_Custo_Log WHERE prclg_prod_fkey = ?"_s, nullptr, { chave(p) })
                    .fields(0)
                    .toInt(),
                kProcessos);
        }
    }
};

int main(int argc, char** argv)
{
    // The variable is only set in worker processes; when it is empty, the process runs the test
    // itself.
    const QByteArray pedido = qgetenv(kVariavel);
    QCoreApplication app(argc, argv);
    if (!pedido.isEmpty()) {
        const QStringList partes = QString::fromUtf8(pedido).split(u'|');
        // The third part is this worker's index, which sets both its cost and its product order.
        const int terminal = partes.value(2).toInt();
        return testsupport::trabalhar_como_terminal(partes.value(0), [&] {
            auto& conexao = testsupport::conexao_na_barreira(partes.value(1), kProcessos);
            Cls_Product_Price lista;
            // Each terminal its own cost, in an order of products of its own.
            for (int p = 1; p <= kProdutos; ++p)
                lista.AddProduct(chave((p + terminal) % kProdutos + 1), Currency(10 + terminal));
            QString fonte = u"terminal %1"_s.arg(terminal);
            // armar is called only after the list is filled, so UpdatePrice is the only work that
            // follows it.
            conexao.armar();
            lista.UpdatePrice(true, fonte);
        });
    }
    TestProductPriceConcorrencia teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_product_price_concorrencia.moc"
