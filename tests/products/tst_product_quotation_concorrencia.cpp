// Eight processes saving preferred quotations of one product and supplier at the same moment on
// one embedded file: every quotation gets its own number over the table and its own sequence of
// the product and supplier, and the product ends with one preferred quotation.
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/db/connection_sqlite.h"
#include "products/Cls_Product_Quotation.h"
#include "tests/support/Terminais.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// With 8 processes saving kCotacoes each, 24 quotations are expected in total.
constexpr int kProcessos = 8;
constexpr int kCotacoes = 3;
const char* kVariavel = "COLETOR_COTACAO_PROCESSO";

// Every worker saves the same product and supplier with the preferred flag set, so all saves
// compete for the same numbers and the same flag.
void terminal(const QString& barreira)
{
    auto& conexao = testsupport::conexao_na_barreira(barreira, kProcessos);
    for (int i = 0; i < kCotacoes; ++i) {
        Cls_Product_Quotation cotacao;
        cotacao.setProd_Pkey(u"##00000000000001"_s);
        cotacao.setDist_Pkey(u"01000001"_s);
        cotacao.setPreco_Unitario(Currency::from_text(u"12.5"_s));
        cotacao.setPreco_NET(Currency::from_text(u"12.5"_s));
        cotacao.setPreferencial(true);
        // armar is called once, before the first save; the later saves of the same worker follow
        // without it.
        if (i == 0)
            conexao.armar();
        // Each save starts from an empty key, so every save inserts a new row.
        QString chave;
        cotacao.Save(chave);
    }
}

} // namespace

class TestProductQuotationConcorrencia : public QObject
{
    Q_OBJECT

private slots:
    void numeros_distintos_e_uma_preferencial()
    {
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(u"cotacoes.db"_s);
        // The returned connection is not kept, so it goes away before the workers open the file.
        database::create_database(arquivo);
        testsupport::Terminais terminais(kVariavel, kProcessos,
                                         [&](int) { return arquivo + u'|' + pasta.filePath(u"barreira"_s); });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));

        auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*c);
        const int total = kProcessos * kCotacoes;
        const auto r = c->execute(u"SELECT COUNT(*), COUNT(DISTINCT proq_id), MAX(proq_id), COUNT(DISTINCT proq_sequ), "
                                  u"MAX(proq_sequ), SUM(proq_preferencial) FROM Product_Quotation"_s);
        QCOMPARE(r.fields(0).toInt(), total);
        QCOMPARE(r.fields(1).toInt(), total);
        // 24 distinct ids with a maximum of 24 means the ids are exactly 1 to 24, with no repeats
        // and no gaps.
        QCOMPARE(r.fields(2).toInt(), total);
        QCOMPARE(r.fields(3).toInt(), total);
        // Since every row has the same product and supplier, the sequences must also run from 1 to
        // 24 without repeats.
        QCOMPARE(r.fields(4).toInt(), total);
        // After all the concurrent saves, exactly one row keeps the preferred flag.
        QCOMPARE(r.fields(5).toInt(), 1);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray pedido = qgetenv(kVariavel);
    if (!pedido.isEmpty()) {
        // The first part is the database file and the second the barrier path, as the test's
        // lambda builds them.
        const QStringList partes = QString::fromUtf8(pedido).split(u'|');
        return testsupport::trabalhar_como_terminal(partes.value(0), [&] { terminal(partes.value(1)); });
    }
    TestProductQuotationConcorrencia teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_product_quotation_concorrencia.moc"
