// Four processes posting the production of one programming on one embedded file at the same
// moment: each posting is whole (its exits, its entry, its quantities), none is lost, and every
// ledger stays in step with its stock row. Two processes reversing one posting: it is taken
// back once. The test program runs itself as each process.
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/db/connection_sqlite.h"
#include "production/Cls_OP.h"
#include "tests/support/Terminais.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace {

// Number of child processes started by the first test and the count its barrier waits for; the
// expectations scale with it: 4 postings of 10 produced and 2 lost should leave 40 produced and 8
// lost on the programming.
constexpr int kProcessos = 4;
// Number of processes that reverse the same posting at once; of the two, exactly one must answer
// "estornado" and the other "recusado".
constexpr int kEstornos = 2;
// main reads this variable; when it holds a request, the process works as one terminal instead of
// running the tests. The tests' lambdas build that request as "file|barrier|action".
const char* kVariavel = "COLETOR_PRODUCAO_OP_PROCESSO";
// Key of the one Production_Order_Moviment row that criar_banco inserts; its two history rows
// point at the same key.
const QString kProgramacao = u"{A0000000-0000-4000-8000-000000000001}"_s;

// Runs inside a child process: one posting of 10 produced and 2 lost on the shared file.
void postar(const QString& pasta)
{
    // The connection is tied to the barrier path with a count of kProcessos, and it is armed
    // before Produzir so that the postings of all the processes contend on the one file.
    testsupport::ConexaoNaBarreira& conexao = testsupport::conexao_na_barreira(pasta, kProcessos);
    conexao.armar();
    // A fixed timestamp keeps the ledger rows independent of the clock; it is passed both as the
    // reference and as the production date.
    const QDateTime quando(QDate(2026, 3, 15), QTime(10, 0));
    QString pa = u"PA"_s;
    Cls_OP op;
    // A refused posting is turned into an exception instead of being dropped, so the child cannot
    // end as if it had succeeded.
    if (!op.Produzir(quando, kProgramacao, 10, 2, quando, 12.5, 1, u"WIP"_s, pa, 0))
        throw std::runtime_error("produção não lançada");
}

// The reversal of the posting of 10 with 2 lost, as its callers ask for it; its answer on stdout.
void estornar(const QString& pasta)
{
    // Same barrier scheme as postar, but only kEstornos processes meet at it.
    testsupport::ConexaoNaBarreira& conexao = testsupport::conexao_na_barreira(pasta, kEstornos);
    conexao.armar();
    const QDateTime quando(QDate(2026, 3, 16), QTime(10, 0));
    QString pa = u"PA"_s;
    Cls_OP op;
    // The quantities are the posting's 10 and 2 negated; the parent has already made that one
    // posting before the children start.
    const bool estornado
        = op.Produzir(quando, kProgramacao, -10, -2, QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 0, 2, u"WIP"_s, pa, 0);
    // The parent gathers this word through Terminais::saidas, so nothing else may be written to
    // stdout here.
    std::fputs(estornado ? "estornado" : "recusado", stdout);
}

// The plant of both tests: a programming using 2.349 of C1 and 3 of C2, each with 100 in work
// in process.
void criar_banco(const QString& arquivo)
{
    // create_database builds the schema in a new file. The seed is one order of 100 PA01 using
    // warehouses MP, WIP and PA, and one programming of 40. Each of C1 and C2 starts with 100 in
    // WIP, in both its ledger and its stock row, so the ledger and stock already agree before any
    // posting.
    auto c = database::create_database(arquivo);
    for (const QString& sql :
         { u"INSERT INTO Product (prod_pkey, prod_desc, prod_fal3_fkey, prod_service) VALUES ('PA01', "
           u"'PRODUTO', '01000001', 0), ('C1', 'CHAPA', '01000001', 0), ('C2', 'PARAFUSO', '01000001', 0)"_s,
           u"INSERT INTO Almoxarifados (almx_pkey, almx_desc) VALUES ('MP', 'MP'), ('WIP', 'WIP'), ('PA', "
           u"'PA')"_s,
           u"INSERT INTO Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto) VALUES ('SAI', "
           u"'SAIDA', 'S', 1), ('ENT', 'ENTRADA', 'E', 1)"_s,
           u"INSERT INTO Production_Order (pror_id, pror_pkey, pror_docu_numb, pror_prod_fkey, pror_qty, "
           u"pror_mp_almx_fkey, pror_wip_almx_fkey, pror_pa_almx_fkey, pror_saida_moty_fkey, "
           u"pror_entrada_moty_fkey) VALUES (1, '{0B000000-0000-4000-8000-000000000001}', '0000000001', "
           u"'PA01', 100, 'MP', 'WIP', 'PA', 'SAI', 'ENT')"_s,
           u"INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, prom_qty, "
           u"prom_qty_sequencia, prom_regi_date) VALUES (1, '{A0000000-0000-4000-8000-000000000001}', "
           u"'{0B000000-0000-4000-8000-000000000001}', 40, '01', '2026-03-11 09:00:00')"_s,
           u"INSERT INTO Production_Order_Moviment_History (prhy_pkey, prhy_prom_fkey, prhy_prod_fkey, "
           u"prhy_saldo_utilizado) VALUES (NEWID(), '{A0000000-0000-4000-8000-000000000001}', 'C1', 2.349), "
           u"(NEWID(), '{A0000000-0000-4000-8000-000000000001}', 'C2', 3)"_s,
           u"INSERT INTO Kardex (kard_pkey, kard_data, kard_moty_fkey, kard_tipo, kard_prod_fkey, "
           u"kard_almx_fkey, kard_qtde, kard_actu_qtde, kard_custo, kard_custo_medio, kard_selected_tag) "
           u"VALUES (1, '2026-03-01', 'ENT', 'E', 'C1', 'WIP', 100, 100, 4, 4, -1), (2, '2026-03-01', 'ENT', "
           u"'E', 'C2', 'WIP', 100, 100, 1.5, 1.5, -2)"_s,
           u"INSERT INTO Stock (stoc_pkey, stoc_ente, stoc_site, stoc_prod_fkey, stoc_almx_fkey, "
           u"stoc_seri_numb, stoc_actu_qty, stoc_lock_qty) VALUES (NEWID(), '01', '001', 'C1', 'WIP', '0', "
           u"100, 0), (NEWID(), '01', '001', 'C2', 'WIP', '0', 100, 0)"_s })
        c->execute(sql);
}

// A product's stock in a warehouse and the last balance of its ledger there, both as expected.
void saldo_confere(platform::db::Connection& c, const QString& produto, const QString& almx, double esperado)
{
    // Available plus reserved, summed over every stock row of the product in that warehouse.
    const auto estoque = c.execute(u"SELECT SUM(stoc_actu_qty + stoc_lock_qty) FROM Stock WHERE stoc_prod_fkey = ? "
                                   u"AND stoc_almx_fkey = ?"_s,
                                   nullptr, { produto, almx });
    // QCOMPARE returns only from this helper on a mismatch; the test is already marked failed and
    // the caller's loop goes on.
    QCOMPARE(estoque.fields(0).toDouble(), esperado);
    // The last ledger row by date and then kard_orde carries the running balance, reserved
    // quantity included, and it must equal the stock sum above.
    const auto ultimo = c.execute(u"SELECT TOP 1 kard_actu_qtde + kard_lock_qtde FROM Kardex WHERE kard_prod_fkey = ? "
                                  u"AND kard_almx_fkey = ? ORDER BY kard_data DESC, kard_orde DESC"_s,
                                  nullptr, { produto, almx });
    QCOMPARE(ultimo.fields(0).toDouble(), esperado);
}

} // namespace

class TestProducaoOPConcorrencia : public QObject
{
    Q_OBJECT

private slots:
    void postagens_simultaneas()
    {
        // Each test gets its own temporary folder, and with it its own database and barrier file,
        // so the two tests never share state.
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(u"producao.db"_s);
        criar_banco(arquivo);
        const QString barreira = pasta.filePath(u"barreira"_s);
        // Every child receives the same request string; the index the lambda is given is not used.
        testsupport::Terminais terminais(kVariavel, kProcessos,
                                         [&](int) { return arquivo + u'|' + barreira + u"|postar"_s; });
        // esperar returns one entry per child that failed; an empty list means that every posting
        // went through.
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));

        // The file is opened again only after all the children have ended, so these reads see
        // every committed posting.
        auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*c);
        const auto programacao = c->execute(u"SELECT prom_qty_produzido, prom_qty_perdido FROM "
                                            u"Production_Order_Moviment"_s);
        // Four postings of 10 produced and 2 lost give 40 and 8; a lost update from a race would
        // leave a smaller total.
        QCOMPARE(programacao.fields(0).toDouble(), 10.0 * kProcessos);
        QCOMPARE(programacao.fields(1).toDouble(), 2.0 * kProcessos);
        // Ledger rows tied to a programming. A count equal to the count of distinct keys means no
        // key was issued twice, and the PA01 entries should sum to 8 per posting (10 − 2).
        const auto kardex = c->execute(u"SELECT COUNT(*), COUNT(DISTINCT kard_pkey), SUM(CASE WHEN kard_prod_fkey = "
                                       u"'PA01' THEN kard_qtde ELSE 0 END) FROM Kardex WHERE kard_prom_fkey IS NOT "
                                       u"NULL"_s);
        // Three ledger rows per posting (the C1 and C2 exits and the PA01 entry), so 12 rows for 4
        // postings.
        QCOMPARE(kardex.fields(0).toInt(), 3 * kProcessos);
        QCOMPARE(kardex.fields(1).toInt(), 3 * kProcessos);
        QCOMPARE(kardex.fields(2).toDouble(), 8.0 * kProcessos);
        // Each stock row equals the last balance of its ledger.
        for (const auto& [produto, almx, esperado] : { std::tuple { u"C1"_s, u"WIP"_s, 100 - 2.349 * kProcessos },
                                                       { u"C2"_s, u"WIP"_s, 100 - 3.0 * kProcessos },
                                                       { u"PA01"_s, u"PA"_s, 8.0 * kProcessos } }) {
            // With kProcessos = 4 the expected balances are C1 100 − 9.396 = 90.604, C2 100 − 12 =
            // 88, and PA01 32 in PA.
            saldo_confere(*c, produto, almx, esperado);
        }
    }

    // Two terminals reversing the one posting of a programming at the same moment, as Produzir is
    // called with its recorded quantities negated: one takes it back, the other is refused, and
    // the components, the goods and the programming are as a single reversal leaves them.
    void estornos_simultaneos()
    {
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(u"producao.db"_s);
        criar_banco(arquivo);
        {
            // The parent makes the one posting itself, through the global connection, before any
            // child exists.
            mod_Coletor::Inicializar_Globais();
            mod_Coletor::gobjConexao = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
            database::prepare_embedded(*mod_Coletor::gobjConexao);
            const QDateTime quando(QDate(2026, 3, 15), QTime(10, 0));
            QString pa = u"PA"_s;
            QVERIFY(Cls_OP().Produzir(quando, kProgramacao, 10, 2, quando, 12.5, 1, u"WIP"_s, pa, 0));
            // The parent's connection is dropped before the children start, so only the reversing
            // processes hold the file.
            mod_Coletor::gobjConexao.reset();
        }
        const QString barreira = pasta.filePath(u"barreira"_s);
        testsupport::Terminais terminais(kVariavel, kEstornos,
                                         [&](int) { return arquivo + u'|' + barreira + u"|estornar"_s; });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));
        // Sorting removes the dependence on which child finished first; exactly one of each answer
        // is expected.
        QStringList respostas = terminais.saidas();
        respostas.sort();
        QCOMPARE(respostas, (QStringList { u"estornado"_s, u"recusado"_s }));

        auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*c);
        const auto programacao = c->execute(u"SELECT prom_qty_produzido, prom_qty_perdido FROM "
                                            u"Production_Order_Moviment"_s);
        // One reversal of 10 and 2 brings the programming back to zero; a second applied reversal
        // would push it below zero.
        QCOMPARE(programacao.fields(0).toDouble(), 0.0);
        QCOMPARE(programacao.fields(1).toDouble(), 0.0);
        // Exactly three kard_tipo 'C' rows, the same as the three ledger rows a single posting
        // writes in the first test.
        QCOMPARE(c->execute(u"SELECT COUNT(*) FROM Kardex WHERE kard_tipo = 'C'"_s).fields(0).toInt(), 3);
        // Expected after one reversal: the components appear in MP (2.349 and 3), WIP stays at 100
        // − 2.349 = 97.651 and 100 − 3 = 97, and PA01 is back to 0 in PA.
        for (const auto& [produto, almx, esperado] : { std::tuple { u"C1"_s, u"MP"_s, 2.349 },
                                                       { u"C2"_s, u"MP"_s, 3.0 },
                                                       { u"C1"_s, u"WIP"_s, 97.651 },
                                                       { u"C2"_s, u"WIP"_s, 97.0 },
                                                       { u"PA01"_s, u"PA"_s, 0.0 } }) {
            saldo_confere(*c, produto, almx, esperado);
        }
    }
};

int main(int argc, char** argv)
{
    // A non-empty value marks a child process. The parent runs the test slots, and Terminais
    // starts the children with this variable.
    const QByteArray pedido = qgetenv(kVariavel);
    QCoreApplication app(argc, argv);
    if (!pedido.isEmpty()) {
        // Parts: 0 is the database file, 1 the barrier path, 2 the action. value() gives an empty
        // string for a missing part, so any action other than "estornar" posts.
        const QStringList partes = QString::fromUtf8(pedido).split(u'|');
        return testsupport::trabalhar_como_terminal(partes.value(0), [&] {
            if (partes.value(2) == u"estornar"_s)
                estornar(partes.value(1));
            else
                postar(partes.value(1));
        });
    }
    // No request, so the process is the parent and runs both slots under QtTest.
    TestProducaoOPConcorrencia teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_producao_op_concorrencia.moc"
