// Eight processes saving service orders in one branch of one embedded file at the same moment:
// each number is drawn once, in the default, the customer and the point-and-branch formats.
// The test program runs itself as each process.
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/db/connection_sqlite.h"
#include "production/Cls_Ordem_Servico.h"
#include "tests/support/Terminais.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each of the 8 processes saves 25 orders, so branch '001' must end with 8 × 25 = 200 rows. Every
// count below is checked against that product.
constexpr int kProcessos = 8;
constexpr int kOrdens = 25;
// When this environment variable is set, main runs the program as a worker instead of the test
// suite. Its value carries the database file, the barrier path and the database name, joined with
// '|'.
const char* kVariavel = "COLETOR_ORDEM_SERVICO_PROCESSO";

// The global database name is set before any order is built. The barrier connection, sized to the
// process count, is armed before the first save, so each worker's saves go through it.
void salvar_ordens(const QString& pasta, const QString& banco)
{
    mod_Coletor::gsDatabase_Name = banco;
    testsupport::ConexaoNaBarreira& conexao = testsupport::conexao_na_barreira(pasta, kProcessos);
    conexao.armar();
    for (int i = 0; i < kOrdens; ++i) {
        // Every order has the same opening date and customer, so the numbers can differ only
        // because of the numbering. Salvarrrr is given an empty string each time.
        Cls_Ordem_Servico os;
        os.Oser_abertura(u"2026-03-10"_s);
        os.Oser_Cust_Fkey(u"CLI12345"_s);
        os.Salvarrrr(QString());
    }
}

} // namespace

class TestOrdemServicoConcorrencia : public QObject
{
    Q_OBJECT

private slots:
    void numeros_distintos_data()
    {
        QTest::addColumn<QString>("banco");
        QTest::addColumn<QString>("primeiro");
        QTest::addColumn<QString>("ultimo");
        // The customer format's sequence takes the server's year.
        const QString ano = QString::number(QDate::currentDate().year() % 100).rightJustified(2, u'0');
        // The database name chooses the format. The default format is zero-padded to ten digits, 1
        // to 200. The customer format is "12345", then the two-digit year, then a three-digit
        // counter, 001 to 200. Under text ordering "99.1" sorts after "100.1", which is how it can
        // be the highest of 200 point-and-branch numbers.
        QTest::newRow("padrão") << u"PLANTA"_s << u"0000000001"_s << u"0000000200"_s;
        QTest::newRow("cliente") << u"KOVANTIS"_s << u"12345"_s + ano + u"001"_s << u"12345"_s + ano + u"200"_s;
        QTest::newRow("ponto e filial") << u"BELQON_DORVIA"_s << u"1.1"_s << u"99.1"_s;
    }

    void numeros_distintos()
    {
        QFETCH(QString, banco);
        QFETCH(QString, primeiro);
        QFETCH(QString, ultimo);
        // The database file and the barrier file both live in the temporary folder, which is
        // removed when the test ends.
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(u"ordens.db"_s);
        database::create_database(arquivo);
        const QString barreira = pasta.filePath(u"barreira"_s);
        // Every worker gets the same "file|barrier|name" value, since the index argument is
        // ignored. The test relies on esperar returning an empty list only when no worker failed.
        testsupport::Terminais terminais(kVariavel, kProcessos,
                                         [&](int) { return arquivo + u'|' + barreira + u'|' + banco; });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));

        // The file is opened again only after every worker has finished.
        auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*c);
        // One query gives the row count, the number of distinct document numbers, the lowest and
        // highest numbers, and the number of distinct ids. The three counts are equal only if no
        // number and no id was handed out twice.
        const auto contagem = c->execute(u"SELECT COUNT(*), COUNT(DISTINCT oser_docu_numb), MIN(oser_docu_numb), "
                                         u"MAX(oser_docu_numb), COUNT(DISTINCT oser_id) FROM OS WHERE oser_site = "
                                         u"'001'"_s);
        QCOMPARE(contagem.fields(0).toInt(), kProcessos * kOrdens);
        QCOMPARE(contagem.fields(1).toInt(), kProcessos * kOrdens);
        QCOMPARE(contagem.fields(2).toString(), primeiro);
        QCOMPARE(contagem.fields(3).toString(), ultimo);
        QCOMPARE(contagem.fields(4).toInt(), kProcessos * kOrdens);
    }
};

int main(int argc, char** argv)
{
    // The variable is read before the application object exists. partes.value returns an empty
    // string for a missing part instead of failing.
    const QByteArray pedido = qgetenv(kVariavel);
    QCoreApplication app(argc, argv);
    if (!pedido.isEmpty()) {
        const QStringList partes = QString::fromUtf8(pedido).split(u'|');
        return testsupport::trabalhar_como_terminal(partes.value(0),
                                                    [&] { salvar_ordens(partes.value(1), partes.value(2)); });
    }
    TestOrdemServicoConcorrencia teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_ordem_servico_concorrencia.moc"
