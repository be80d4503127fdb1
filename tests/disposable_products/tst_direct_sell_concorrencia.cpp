// Eight processes saving new disposable products on one embedded file at the same moment: every
// product gets its own key and its own code of the schema, and a manual code all of them ask
// for goes to one product only. The test program runs itself as each of the eight processes.
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "disposable_products/DirectSell_Regras.h"
#include "platform/db/connection_sqlite.h"
#include "tests/disposable_products/tela_falsa.h"
#include "tests/support/Terminais.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

using namespace disposable_products;

namespace {

constexpr int kProcessos = 8;
constexpr int kProdutos = 3;
const char* kVariavel = "COLETOR_DESCARTAVEL_PROCESSO";

// One terminal: at the barrier with the others, then three products of the schema and one with
// the manual code every terminal types; prints whether that one was saved.
void terminal(const QString& barreira)
{
    auto& conexao = testsupport::conexao_na_barreira(barreira, kProcessos);
    TelaFalsa tela;
    int manuais = 0;
    for (int i = 0; i <= kProdutos; ++i) {
        ValoresDirectSell v = valores_validos(tela);
        if (i == kProdutos) {
            v.optCode_Automatico = false;
            v.txtCodigo = u"UNICO"_s;
        }
        if (i == 0)
            conexao.armar();
        const bool gravou = KYXSave(v, tela);
        if (i < kProdutos && !gravou)
            throw std::runtime_error(qPrintable(u"não gravou: "_s + tela.mostrados.join(u'|')));
        manuais += i == kProdutos && gravou ? 1 : 0;
    }
    std::printf("%d\n", manuais);
}

} // namespace

class TestDirectSellConcorrencia : public QObject
{
    Q_OBJECT

private slots:
    void chaves_e_codigos_distintos()
    {
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(u"descartaveis.db"_s);
        {
            auto c = database::create_database(arquivo);
            cadastro_basico([&](const QString& sql) { c->execute(sql); });
        }
        testsupport::Terminais terminais(kVariavel, kProcessos,
                                         [&](int) { return arquivo + u'|' + pasta.filePath(u"barreira"_s); });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));
        int manuais = 0;
        for (const QString& saida : terminais.saidas())
            manuais += saida.trimmed().toInt();
        QCOMPARE(manuais, 1);

        auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*c);
        const int total = kProcessos * kProdutos + 1;
        const auto contagem = c->execute(u"SELECT COUNT(*), COUNT(DISTINCT prod_pkey), COUNT(DISTINCT prod_bar__code), "
                                         u"MAX(prod_pkey), MAX(prod_bar__code) FROM Product"_s);
        QCOMPARE(contagem.fields(0).toInt(), total);
        QCOMPARE(contagem.fields(1).toInt(), total);
        QCOMPARE(contagem.fields(2).toInt(), total);
        QCOMPARE(contagem.fields(3).toString(), u"##%1"_s.arg(total, 14, 10, QChar(u'0')));
        QCOMPARE(contagem.fields(4).toString(), u"UNICO"_s);
        QCOMPARE(c->execute(u"SELECT MAX(prod_bar__code) FROM Product WHERE prod_bar__code LIKE 'DS-%'"_s)
                     .fields(0)
                     .toString(),
                 u"DS-%1"_s.arg(kProcessos * kProdutos, 4, 10, QChar(u'0')));
        QCOMPARE(c->execute(u"SELECT COUNT(*) FROM Produto_Preco_Log"_s).fields(0).toInt(), total);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray pedido = qgetenv(kVariavel);
    if (!pedido.isEmpty()) {
        const QStringList partes = QString::fromUtf8(pedido).split(u'|');
        return testsupport::trabalhar_como_terminal(partes.value(0), [&] { terminal(partes.value(1)); });
    }
    TestDirectSellConcorrencia teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_direct_sell_concorrencia.moc"
