// Eight processes generating grades on one embedded file at the same moment: every child gets
// its own "##" key and its own short code, and no process fails. The test program runs itself
// as each of the eight processes.
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/connection_sqlite.h"
#include "products/Cls_Product.h"
#include "tests/support/Terminais.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs in one of two roles, chosen by the COLETOR_GRADE_PROCESSO environment variable. With the
// variable unset it is the Qt test: it builds a new database file with twenty level-1 variants of
// program 1 and eight parent products, starts eight copies of itself and waits for them. With the
// variable set, main splits its value into a file path and a parent key and runs one grade
// generation on that file. After the children end, the test checks the rows they left for row
// count, distinct short codes and the highest key.
constexpr int kProcessos = 8;
constexpr int kVariantes = 20;
const char* kVariavel = "COLETOR_GRADE_PROCESSO";

// One process: the grade of its own parent (an index in the environment) on the shared file.
int processo_filho(const QString& arquivo, const QString& pai)
{
    try {
        // The global connection is set before Gerar_Grade runs and released after it; Existing
        // opens the file the parent already made.
        mod_Coletor::gobjConexao = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing, 60);
        database::prepare_embedded(*mod_Coletor::gobjConexao);
        mod_Coletor::gobjConexao->set_command_timeout(60);
        Cls_Product().Gerar_Grade(pai);
        mod_Coletor::gobjConexao.reset();
        return 0;
    } catch (const platform::Error& e) {
        // Only platform::Error becomes exit status 1, with its text on stderr, which the parent
        // then reports as a failure.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

} // namespace

class TestProductConcorrencia : public QObject
{
    Q_OBJECT

private slots:
    void chaves_e_codigos_distintos()
    {
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(u"grade.db"_s);
        {
            // c lives only inside this block, so the creating connection is closed before any
            // child opens the file.
            auto c = database::create_database(arquivo);
            for (int v = 1; v <= kVariantes; ++v)
                c->execute(
                    u"INSERT INTO Produto_Grade_Desdobramento (pgdsd_progr_id, pgdsd_nivel, "
                    u"pgdsd_complemento_codigo, pgdsd_complemento_descricao, pgdsd_inativo) VALUES (1, 1, ?, ?, 0)"_s,
                    nullptr, { u"-%1"_s.arg(v), u"v%1"_s.arg(v) });
            for (int p = 1; p <= kProcessos; ++p)
                c->execute(
                    u"INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc, prod_progr_id) VALUES (?, ?, ?, 1)"_s,
                    nullptr, { u"PAI%1"_s.arg(p), u"C%1"_s.arg(p), u"Pai %1"_s.arg(p) });
        }

        // Child i receives the path and PAI<i+1> joined by '|', the form main splits back.
        testsupport::Terminais terminais(kVariavel, kProcessos,
                                         [&](int i) { return arquivo + u'|' + u"PAI%1"_s.arg(i + 1); });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));

        auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*c);
        const auto contagem = c->execute(u"SELECT COUNT(*), COUNT(DISTINCT prod_codigo_resumido) FROM Product "
                                         u"WHERE prod_grade_pai_prod_fkey IS NOT NULL"_s);
        // Eight parents times twenty variants gives 160 child rows and 160 distinct short codes,
        // so no row was lost and no code was shared.
        QCOMPARE(contagem.fields(0).toInt(), kProcessos * kVariantes);
        QCOMPARE(contagem.fields(1).toInt(), kProcessos * kVariantes);
        // The highest key is 160 padded to fourteen digits, ##00000000000160, the same as the row
        // count.
        QCOMPARE(c->execute(u"SELECT MAX(prod_pkey) FROM Product WHERE prod_grade_pai_prod_fkey IS NOT NULL"_s)
                     .fields(0)
                     .toString(),
                 u"##%1"_s.arg(kProcessos * kVariantes, 14, 10, QChar(u'0')));
    }
};

int main(int argc, char** argv)
{
    // A non-empty request means this run is a child, and the test framework is never started.
    const QByteArray pedido = qgetenv(kVariavel);
    if (!pedido.isEmpty()) {
        QCoreApplication app(argc, argv);
        const QStringList partes = QString::fromUtf8(pedido).split(u'|');
        // value() gives an empty string for a missing part instead of failing.
        return processo_filho(partes.value(0), partes.value(1));
    }
    QCoreApplication app(argc, argv);
    TestProductConcorrencia teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_product_concorrencia.moc"
