// Eight processes saving new made-to-order products on one embedded file at the same moment:
// every product gets its own key of the "##" series, its own code and its own extension row.
// The test program runs itself as each of the eight processes.
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "disposable_products/Encomenda_Regras.h"
#include "platform/db/connection_sqlite.h"
#include "tests/disposable_products/tela_encomenda_falsa.h"
#include "tests/support/Terminais.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace encomenda;

namespace {

// Each of the eight processes waits at the barrier and then saves kProdutos products, so the final
// checks expect 8 × 3 = 24 rows.
constexpr int kProcessos = 8;
constexpr int kProdutos = 3;
// The parent sets this variable for each child to "file|barrier". main treats a non-empty value as
// the signal to run as a terminal instead of running the test.
const char* kVariavel = "COLETOR_ENCOMENDA_PROCESSO";

// Runs inside a child process. All kProcessos processes meet at the barrier before any of them
// saves. The returned connection is armed once, after the first product's values are built and
// before its save. A failed save throws with every message the screen showed, joined by '|', so
// the parent can report which terminal failed and why.
void terminal(const QString& barreira)
{
    auto& conexao = testsupport::conexao_na_barreira(barreira, kProcessos);
    TelaEncomendaFalsa tela;
    for (int i = 0; i < kProdutos; ++i) {
        ValoresEncomenda v = encomenda_valida(tela);
        if (i == 0)
            conexao.armar();
        if (!KYXSave(v, tela))
            throw std::runtime_error(qPrintable(u"não gravou: "_s + tela.base.mostrados.join(u'|')));
    }
}

} // namespace

class TestEncomendaConcorrencia : public QObject
{
    Q_OBJECT

private slots:
    void chaves_distintas()
    {
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(u"encomendas.db"_s);
        {
            // The schema is created inside its own scope, so this connection is closed before the
            // child processes open the same file.
            auto c = database::create_database(arquivo);
            cadastro_encomenda([&](const QString& sql) { c->execute(sql); });
        }
        // Every process gets the same "file|barrier" string, whatever its index. esperar returns
        // one entry per failed terminal.
        testsupport::Terminais terminais(kVariavel, kProcessos,
                                         [&](int) { return arquivo + u'|' + pasta.filePath(u"barreira"_s); });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));

        // The file is reopened only after every terminal has finished, and is prepared again
        // before being read.
        auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*c);
        const int total = kProcessos * kProdutos;
        const auto contagem = c->execute(u"SELECT COUNT(*), COUNT(DISTINCT prod_pkey), COUNT(DISTINCT prod_bar__code), "
                                         u"MAX(prod_pkey) FROM Product"_s);
        QCOMPARE(contagem.fields(0).toInt(), total);
        QCOMPARE(contagem.fields(1).toInt(), total);
        QCOMPARE(contagem.fields(2).toInt(), total);
        // With 24 products, the highest key must be "##" followed by 24 zero-padded to 14 digits,
        // that is "##00000000000024". The two distinct counts above also show that no key or code
        // was handed out twice.
        QCOMPARE(contagem.fields(3).toString(), u"##%1"_s.arg(total, 14, 10, QChar(u'0')));
        QCOMPARE(c->execute(u"SELECT COUNT(DISTINCT prext_prod_fkey) FROM Product_Extensao"_s).fields(0).toInt(),
                 total);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // An empty or missing variable means this is the parent process, which runs the test itself.
    const QByteArray pedido = qgetenv(kVariavel);
    if (!pedido.isEmpty()) {
        const QStringList partes = QString::fromUtf8(pedido).split(u'|');
        return testsupport::trabalhar_como_terminal(partes.value(0), [&] { terminal(partes.value(1)); });
    }
    TestEncomendaConcorrencia teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_encomenda_concorrencia.moc"
