// Eight processes adding services and general costs to one order of one embedded file at the
// same moment: each number 1..N is drawn once. The test program runs itself as each process.
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/db/connection_sqlite.h"
#include "production/Cls_OP.h"
#include "tests/support/Terminais.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Number of child processes and of barrier participants. With kLinhas it sets the expected rows
// per table: 8 × 10 = 80, so the sequence numbers must be exactly 1..80.
constexpr int kProcessos = 8;
constexpr int kLinhas = 10;
// Environment variable whose presence makes main run as a child. Its value is "database
// file|barrier path|terminal index".
const char* kVariavel = "COLETOR_SERVICOS_OP_PROCESSO";
const QString kOrdem = u"{0B000000-0000-4000-8000-000000000001}"_s;

// Runs inside each child process. It loads the order before taking the barrier connection and
// arming it, so every add call happens after the arm step. An order that fails to load throws
// before the barrier is touched.
void adicionar(const QString& pasta, int terminal)
{
    Cls_OP op;
    op.Load(kOrdem);
    if (op.Pror_Pkey().isEmpty())
        throw std::runtime_error("ordem não encontrada");
    testsupport::ConexaoNaBarreira& conexao = testsupport::conexao_na_barreira(pasta, kProcessos);
    conexao.armar();
    for (int i = 0; i < kLinhas; ++i) {
        const QString texto = u"T%1-%2"_s.arg(terminal).arg(i);
        if (!op.Add_Service(texto, QDateTime(QDate(2026, 3, 9), QTime(8, 0)), 1, 1)
            || !op.Add_Cust(texto, QDateTime(QDate(2026, 3, 9), QTime(8, 0)), 1, 1))
            throw std::runtime_error("linha não gravada");
    }
}

} // namespace

class TestServicosOpConcorrencia : public QObject
{
    Q_OBJECT

private slots:
    // Builds a fresh database holding one order keyed by kOrdem so that each child's Load finds
    // it. It then starts the children and checks both sequence columns once all of them have
    // ended.
    void each_number_once()
    {
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(u"ordens.db"_s);
        database::create_database(arquivo);
        {
            // The block scope destroys this connection before any child is started.
            auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
            database::prepare_embedded(*c);
            c->execute(u"INSERT INTO Production_Order (pror_id, pror_pkey, pror_docu_numb, pror_qty) VALUES "
                       u"(1, ?, '0000000001', 10)"_s,
                       nullptr, { kOrdem });
        }
        const QString barreira = pasta.filePath(u"barreira"_s);
        // Starts kProcessos copies of this program with kVariavel set. The lambda builds each
        // copy's value; index 2 gives "<arquivo>|<barreira>|2".
        testsupport::Terminais terminais(kVariavel, kProcessos,
                                         [&](int i) { return arquivo + u'|' + barreira + u'|' + QString::number(i); });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));

        auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*c);
        // For each table and its sequence column, the four checks hold together only if the 80
        // numbers are 1..80 with none skipped or repeated. For example, 80 rows, 80 distinct
        // values, min 1 and max 80.
        for (const auto& [tabela, sequencia] : { std::pair { u"production_order_service"_s, u"prse_sequ"_s },
                                                 std::pair { u"production_general_cust"_s, u"prgc_sequ"_s } }) {
            const auto contagem
                = c->execute(u"SELECT COUNT(*), COUNT(DISTINCT %1), MIN(%1), MAX(%1) FROM %2"_s.arg(sequencia, tabela));
            QCOMPARE(contagem.fields(0).toInt(), kProcessos * kLinhas);
            QCOMPARE(contagem.fields(1).toInt(), kProcessos * kLinhas);
            QCOMPARE(contagem.fields(2).toInt(), 1);
            QCOMPARE(contagem.fields(3).toInt(), kProcessos * kLinhas);
        }
    }
};

int main(int argc, char** argv)
{
    const QByteArray pedido = qgetenv(kVariavel);
    QCoreApplication app(argc, argv);
    // With the variable set, this process is a child: part 0 is the database file, part 1 is the
    // barrier path and part 2 is the terminal index. Without it, the test class runs.
    if (!pedido.isEmpty()) {
        const QStringList partes = QString::fromUtf8(pedido).split(u'|');
        return testsupport::trabalhar_como_terminal(partes.value(0),
                                                    [&] { adicionar(partes.value(1), partes.value(2).toInt()); });
    }
    TestServicosOpConcorrencia teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_servicos_op_concorrencia.moc"
