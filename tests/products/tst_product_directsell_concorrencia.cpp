// Four processes opening the direct-sale screen at one instant on a database without the
// direct-sale family: each adds what is missing, none fails, and each level has one row.
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/db/connection_sqlite.h"
#include "products/Cls_Product_DirectSell.h"
#include "tests/support/Terminais.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The number of child processes started and also the count handed to the barrier in each child;
// the barrier releases only when this many processes reach it, so both uses must stay the same
// value.
constexpr int kProcessos = 4;
// When this environment variable is set, main runs one terminal instead of the test runner; its
// value carries the database file and the barrier path, joined by '|'.
const char* kVariavel = "COLETOR_VENDA_DIRETA_PROCESSO";

// A screen left at once without saving.
class TelaVazia : public TelaProdutoDescartavel
{
public:
    void set_Moty_Pkey(const QString&) override { }
    void set_Sopo_Pkey(const QString&) override { }
    void KYXLoad(const QString&) override { }
    void set_ShowFactory(bool) override { }
    void set_txtDesc_Prod(const QString&) override { }
    void set_mskClass_Fiscal(const QString&) override { }
    void Exibir() override { }
    // Reports that nothing was saved, so Create goes on as if the user left the screen without
    // confirming.
    bool Sucess() const override { return false; }
    QString CurrentKey() const override { return {}; }
};

} // namespace

class TestProductDirectSellConcorrencia : public QObject
{
    Q_OBJECT

private slots:
    // A fresh database is created first, then the four terminals run against the same file;
    // afterwards each family level table must hold exactly one row, which fails if two terminals
    // both inserted.
    void familia_criada_uma_vez()
    {
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(u"familias.db"_s);
        database::create_database(arquivo);
        const QString barreira = pasta.filePath(u"barreira"_s);
        // The lambda ignores the process index, so every terminal receives the same
        // "database|barrier" text.
        testsupport::Terminais terminais(kVariavel, kProcessos, [&](int) { return arquivo + u'|' + barreira; });
        // Each entry is one failing process; an empty list means every terminal ended without
        // error.
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));

        auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*c);
        for (const QString& tabela : { u"FamilyL1"_s, u"FamilyL2"_s, u"FamilyL3"_s })
            QCOMPARE(c->execute(u"SELECT COUNT(*) FROM "_s + tabela).fields(0).toInt(), 1);
    }
};

int main(int argc, char** argv)
{
    const QByteArray pedido = qgetenv(kVariavel);
    QCoreApplication app(argc, argv);
    if (!pedido.isEmpty()) {
        // value(0) is the database path and value(1) the barrier path; QStringList::value returns
        // an empty string when a part is absent instead of failing.
        const QStringList partes = QString::fromUtf8(pedido).split(u'|');
        return testsupport::trabalhar_como_terminal(partes.value(0), [&] {
            auto& conexao = testsupport::conexao_na_barreira(partes.value(1), kProcessos);
            // The screen factory returns the do-nothing screen, so Create runs its database work
            // without any real interface.
            Cls_Product_DirectSell::Definir_Tela([](VarianteTelaDescartavel) { return std::make_unique<TelaVazia>(); });
            // Every terminal looks for the family before any of them adds it.
            conexao.armar();
            Cls_Product_DirectSell().Create(false);
        });
    }
    // Without the variable this is the parent run, which executes the test slots and spawns the
    // terminals.
    TestProductDirectSellConcorrencia teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_product_directsell_concorrencia.moc"
