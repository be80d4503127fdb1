// Eight processes creating orders on one embedded file at the same moment: the automatic
// numbers 1 to 200 are each drawn once. The test program runs itself as each process.
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/db/connection_sqlite.h"
#include "production/Cls_OP.h"
#include "tests/support/Terminais.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each of the eight processes creates kOrdens orders, so 8 × 25 = 200 automatic numbers are drawn
// in total, and the checks below expect exactly that many.
constexpr int kProcessos = 8;
constexpr int kOrdens = 25;
// When this environment variable is set, main runs the process as one of the workers instead of
// running the test.
const char* kVariavel = "COLETOR_CRIACAO_OP_PROCESSO";

// The body of one worker: it takes a connection tied to the barrier kept in pasta for kProcessos
// participants and arms it before the first Add, so that the creations of all processes overlap
// rather than run one after another.
void criar_ordens(const QString& pasta)
{
    testsupport::ConexaoNaBarreira& conexao = testsupport::conexao_na_barreira(pasta, kProcessos);
    conexao.armar();
    for (int i = 0; i < kOrdens; ++i) {
        Cls_OP op;
        QString wip = u"WIP"_s;
        QString memo;
        QString post;
        // A failed Add throws, which ends this worker with an error instead of quietly leaving it
        // short of orders.
        if (!op.Add(u"PA01"_s, 1, production::DATA_HORA_ZERO, QString(), u"ENT"_s, u"SAI"_s, QString(), QString(),
                    QString(), QString(), 0, QDateTime::currentDateTime(), u"MP"_s, u"PA"_s, wip, 1, memo, QString(),
                    false, QString(), 0, QString(), post, QString(), QString(), QString(), false, false, false, false,
                    false, QString(), QString(), QString()))
            throw std::runtime_error("ordem não criada");
    }
}

} // namespace

class TestCriacaoOPConcorrencia : public QObject
{
    Q_OBJECT

private slots:
    void numeros_distintos()
    {
        // The temporary folder holds both the database file and the barrier, and it is removed
        // when the test ends.
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(u"ordens.db"_s);
        {
            auto c = database::create_database(arquivo);
            c->execute(u"INSERT INTO Product (prod_pkey, prod_desc) VALUES ('PA01', 'PRODUTO')"_s);
            c->execute(u"INSERT INTO Moviment_Type (moty_pkey, moty_tipo, moty_movi_esto) VALUES ('SAI', 'S', 1), "
                       u"('ENT', 'E', 1)"_s);
        }
        const QString barreira = pasta.filePath(u"barreira"_s);
        // Every worker gets the same request, "file|barrier", which main splits on '|'; the worker
        // index passed to the lambda is ignored.
        testsupport::Terminais terminais(kVariavel, kProcessos, [&](int) { return arquivo + u'|' + barreira; });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));

        // The file is reopened only after esperar has returned, so every worker has finished
        // writing.
        auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*c);
        const auto contagem = c->execute(u"SELECT COUNT(*), COUNT(DISTINCT pror_docu_numb), MIN(pror_docu_numb), "
                                         u"MAX(pror_docu_numb), COUNT(DISTINCT pror_classificacao) FROM "
                                         u"Production_Order"_s);
        QCOMPARE(contagem.fields(0).toInt(), kProcessos * kOrdens);
        QCOMPARE(contagem.fields(1).toInt(), kProcessos * kOrdens);
        // Numbers are stored as 10-digit zero-padded text, so text order matches numeric order:
        // 200 distinct values running from 0000000001 to 0000000200 means each of 1 to 200 was
        // drawn exactly once.
        QCOMPARE(contagem.fields(2).toString(), u"0000000001"_s);
        QCOMPARE(contagem.fields(3).toString(), u"%1"_s.arg(kProcessos * kOrdens, 10, 10, QChar(u'0')));
        QCOMPARE(contagem.fields(4).toInt(), kProcessos * kOrdens);
    }
};

int main(int argc, char** argv)
{
    const QByteArray pedido = qgetenv(kVariavel);
    QCoreApplication app(argc, argv);
    if (!pedido.isEmpty()) {
        const QStringList partes = QString::fromUtf8(pedido).split(u'|');
        // Part 0 is the database file and part 1 the barrier; QStringList::value gives an empty
        // string if a part is missing.
        return testsupport::trabalhar_como_terminal(partes.value(0), [&] { criar_ordens(partes.value(1)); });
    }
    TestCriacaoOPConcorrencia teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_criacao_op_concorrencia.moc"
