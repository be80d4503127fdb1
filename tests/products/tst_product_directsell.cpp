// The direct-sale opener: the family of direct sales, the screen variant by database, the
// inputs handed to the screen and its outcome.
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "platform/db/Connection.h"
#include "products/Cls_Product_DirectSell.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A screen that writes down what it is given and ends as it was told.
class TelaGravada : public TelaProdutoDescartavel
{
public:
    // Exercises Cls_Product_DirectSell::Create against a recorded screen. Each test installs a
    // factory through Definir_Tela; the factory notes the variant asked for and returns a
    // TelaGravada that writes every call into the fixture's log. The tests check that Create adds
    // only the missing direct-sale family rows on three levels and passes a failing insert back
    // with no family rows left. They also check that Create refuses to run without a screen, picks
    // the variant from the database name, hands the screen only non-blank inputs and takes Sucess
    // and CurrentKey from it. The fields sucesso, chave and falha decide how the next screen ends,
    // and init resets them along with a new database.
    TelaGravada(QStringList& log, bool sucesso, QString chave, bool falha_ao_exibir)
        : m_log(log)
        , m_sucesso(sucesso)
        , m_chave(std::move(chave))
        , m_falha(falha_ao_exibir)
    {
    }
    void set_Moty_Pkey(const QString& v) override { m_log << u"Moty_Pkey="_s + v; }
    void set_Sopo_Pkey(const QString& v) override { m_log << u"Sopo_Pkey="_s + v; }
    void KYXLoad(const QString& k) override { m_log << u"KYXLoad("_s + k + u")"_s; }
    void KYXLoad_Alteracao(const QString& k, const QVariant& b) override
    {
        // An invalid permission is logged as '-', so a missing value can be told apart from true
        // or false.
        m_log << u"KYXLoad("_s + k + u", "_s + (b.isValid() ? b.toString() : u"-"_s) + u")"_s;
    }
    void set_ShowFactory(bool v) override { m_log << u"ShowFactory="_s + (v ? u"1"_s : u"0"_s); }
    void set_txtDesc_Prod(const QString& v) override { m_log << u"txtDesc_Prod=["_s + v + u"]"_s; }
    void set_mskClass_Fiscal(const QString& v) override { m_log << u"mskClass_Fiscal=["_s + v + u"]"_s; }
    void Exibir() override
    {
        m_log << u"Exibir"_s;
        // The throw comes after Exibir is logged, so a test can see the screen was shown before it
        // failed.
        if (m_falha)
            throw platform::Error(-1, u"frm_DirectSell"_s, u"falhou"_s);
    }
    bool Sucess() const override { return m_sucesso; }
    QString CurrentKey() const override { return m_chave; }

private:
    // Refers to the fixture's log, which outlives every screen the factory builds.
    QStringList& m_log;
    bool m_sucesso;
    QString m_chave;
    bool m_falha;
};

} // namespace

class TestProductDirectSell : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    QStringList log;
    QStringList variantes;
    bool sucesso = true;
    QString chave = u"##00000000000042"_s;
    bool falha = false;

    void instalar()
    {
        // The lambda reads sucesso, chave and falha through this each time a screen is built, so
        // changing them between Create calls changes the next screen.
        Cls_Product_DirectSell::Definir_Tela([this](VarianteTelaDescartavel v) {
            variantes << (v == VarianteTelaDescartavel::Encomenda ? u"encomenda"_s : u"padrao"_s);
            return std::make_unique<TelaGravada>(log, sucesso, chave, falha);
        });
    }
    QString familias()
    {
        // Returns the three tables as 'L1 | L2 | L3', with rows joined by '/' and fields by ','.
        // An empty table shows as nothing, and a row with any NULL field drops out, because ||
        // with NULL yields NULL and GROUP_CONCAT skips it.
        return db->raw_text(
            u"SELECT (SELECT IFNULL(GROUP_CONCAT(fal1_pkey || ',' || fal1_ente || ',' || fal1_code || ',' || "
            u"fal1_desc, "
            u"'/'), '') FROM FamilyL1) || ' | ' || (SELECT IFNULL(GROUP_CONCAT(fal2_pkey || ',' || fal2_code || ',' || "
            u"fal2_fal1_fkey || ',' || fal2_ente || ',' || fal2_fal1_code || ',' || fal2_desc, '/'), '') FROM "
            u"FamilyL2) "
            u"|| ' | ' || (SELECT IFNULL(GROUP_CONCAT(fal3_pkey || ',' || fal3_code || ',' || fal3_fal2_code || ',' || "
            u"fal3_fal2_fkey || ',' || fal3_ente || ',' || fal3_fal1_code || ',' || fal3_desc, '/'), '') FROM FamilyL3)"_s);
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        log.clear();
        variantes.clear();
        sucesso = true;
        chave = u"##00000000000042"_s;
        falha = false;
    }
    void cleanup()
    {
        // Clearing the factory leaves the next test with no screen unless it installs one, which
        // withoutScreenNothingIsWritten relies on.
        Cls_Product_DirectSell::Definir_Tela({});
        db.reset();
    }

    void familyLevelsOnlyWhereMissing_data();
    void familyLevelsOnlyWhereMissing();
    void familyInsertErrorReachesTheCaller();
    void withoutScreenNothingIsWritten();
    void screenVariantByDatabase_data();
    void screenVariantByDatabase();
    void inputsHandedToTheScreen_data();
    void inputsHandedToTheScreen();
    void outcome();
};

void TestProductDirectSell::familyLevelsOnlyWhereMissing_data()
{
    QTest::addColumn<QStringList>("existentes");
    QTest::addColumn<QString>("depois");

    const QString l1 = u"INSERT INTO FamilyL1 (fal1_pkey, fal1_ente, fal1_code, fal1_desc) "
                       u"VALUES ('0199', '01', '99', 'MINHA')"_s;
    const QString l2 = u"INSERT INTO FamilyL2 (fal2_pkey, fal2_desc) VALUES ('019999', 'MINHA')"_s;
    const QString l3 = u"INSERT INTO FamilyL3 (fal3_pkey, fal3_desc) VALUES ('01999999', 'MINHA')"_s;
    // Expected rows in the field order of familias: level 1 key 0199; level 2 key 019999, pointing
    // at 0199; level 3 key 01999999, pointing at 019999; all described as VENDA DIRETA.
    const QString d1 = u"0199,01,99,VENDA DIRETA"_s;
    const QString d2 = u"019999,99,0199,01,99,VENDA DIRETA"_s;
    const QString d3 = u"01999999,99,99,019999,01,99,VENDA DIRETA"_s;
    QTest::newRow("none") << QStringList {} << d1 + u" | "_s + d2 + u" | "_s + d3;
    QTest::newRow("first level") << QStringList { l1 } << u"0199,01,99,MINHA | "_s + d2 + u" | "_s + d3;
    // Columns the existing rows lack read as absent in the fold: the row is kept as it was.
    QTest::newRow("first two levels") << QStringList { l1, l2 } << u"0199,01,99,MINHA |  | "_s + d3;
    // Every level is present, so nothing is inserted, and the existing second and third rows still
    // fold to empty.
    QTest::newRow("all three: nothing written") << QStringList { l1, l2, l3 } << u"0199,01,99,MINHA |  | "_s;
}

void TestProductDirectSell::familyLevelsOnlyWhereMissing()
{
    QFETCH(QStringList, existentes);
    QFETCH(QString, depois);

    for (const QString& sql : existentes)
        db->exec(sql);
    instalar();
    Cls_Product_DirectSell ds;
    // false reaches the screen as ShowFactory=0.
    ds.Create(false);
    QCOMPARE(familias(), depois);
    // Every case ends with exactly one second-level row, so an existing row is not duplicated.
    QCOMPARE(db->scalar(u"SELECT count(*) FROM FamilyL2 WHERE fal2_pkey = '019999'"_s).toInt(), 1);
    // The factory is asked for one screen per Create.
    QCOMPARE(variantes.size(), 1);
    // The transaction flag is down again once Create returns.
    QVERIFY(!mod_Coletor::gbTransacao_Aberta);
}

void TestProductDirectSell::familyInsertErrorReachesTheCaller()
{
    instalar();
    // Statements: the lookup of the third level, then per level a locked read and an insert;
    // the second level's insert fails.
    db->fail_statement(5);
    Cls_Product_DirectSell ds;
    QVERIFY_THROWS_EXCEPTION(platform::Error, ds.Create(false));
    // Even the first level's row, written before the failure, is gone, so the inserts are undone
    // together.
    QCOMPARE(familias(), u" |  | "_s);
    // The screen is never given any input or shown.
    QVERIFY(log.isEmpty());
    // The transaction flag is down after the error too.
    QVERIFY(!mod_Coletor::gbTransacao_Aberta);
}

void TestProductDirectSell::withoutScreenNothingIsWritten()
{
    Cls_Product_DirectSell ds;
    ds.setCurrentKey(u"ANTES"_s);
    try {
        ds.Create(true, {}, u"Desc"_s);
        QFAIL("no error");
    } catch (const platform::Error& e) {
        // With no factory installed, Create throws error -1 with this fixed text.
        QCOMPARE(e.number(), -1);
        QCOMPARE(e.description(), u"A tela de produto descartável não está disponível nesta plataforma."_s);
    }
    // The check comes before any family row is written, and the current key stays as it was.
    QCOMPARE(familias(), u" |  | "_s);
    QCOMPARE(ds.CurrentKey(), u"ANTES"_s);

    // A factory that has no screen of the variant asked says the same.
    Cls_Product_DirectSell::Definir_Tela([](VarianteTelaDescartavel) { return nullptr; });
    QVERIFY_THROWS_EXCEPTION(platform::Error, ds.Create(true));
    QVERIFY(!ds.Sucess());
}

void TestProductDirectSell::screenVariantByDatabase_data()
{
    QTest::addColumn<QString>("banco");
    QTest::addColumn<QString>("variante");

    QTest::newRow("exact") << u"BELQON_DORVIA"_s << u"encomenda"_s;
    // Case does not matter in the match.
    QTest::newRow("mixed case") << u"Belqon_dorVIA"_s << u"encomenda"_s;
    // The whole name must match: one extra character gives the default screen.
    QTest::newRow("longer name") << u"BELQON_DORVIA2"_s << u"padrao"_s;
    QTest::newRow("other") << u"DEMO"_s << u"padrao"_s;
}

void TestProductDirectSell::screenVariantByDatabase()
{
    QFETCH(QString, banco);
    QFETCH(QString, variante);

    mod_Coletor::gsDatabase_Name = banco;
    instalar();
    // Arguments in order: factory flag, key, description, NCM, Moty_Pkey 0072, Sopo_Pkey 003 and
    // permission true.
    Cls_Product_DirectSell().Create(true, u"##1"_s, {}, {}, u"0072"_s, u"003"_s, true);
    QCOMPARE(variantes, QStringList { variante });
    // Only the encomenda screen gets the movement type, Sopo_Pkey and permission, before its key
    // is loaded; the default screen gets the key alone.
    if (variante == u"encomenda"_s)
        QCOMPARE(log.mid(0, 3), QStringList({ u"Moty_Pkey=0072"_s, u"Sopo_Pkey=003"_s, u"KYXLoad(##1, true)"_s }));
    else
        QCOMPARE(log.first(), u"KYXLoad(##1)"_s);
}

void TestProductDirectSell::inputsHandedToTheScreen_data()
{
    QTest::addColumn<QString>("banco");
    QTest::addColumn<bool>("fabricante");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("descricao");
    QTest::addColumn<QString>("ncm");
    QTest::addColumn<QVariant>("alteracao");
    QTest::addColumn<QStringList>("esperado");

    QTest::newRow("new product, nothing proposed") << u"DEMO"_s << false << u""_s << u""_s << u""_s << QVariant()
                                                   << QStringList { u"ShowFactory=0"_s, u"Exibir"_s };
    // A description and NCM of only whitespace count as blank, and the default screen ignores the
    // permission.
    QTest::newRow("blank proposals leave the screen's values")
        << u"DEMO"_s << true << u"##7"_s << u"   "_s << u" "_s << QVariant(true)
        << QStringList { u"KYXLoad(##7)"_s, u"ShowFactory=1"_s, u"Exibir"_s };
    // The description goes through as given, spaces included, while the NCM is trimmed.
    QTest::newRow("description untrimmed, NCM trimmed")
        << u"DEMO"_s << true << u""_s << u" Parafuso "_s << u" 73181500 "_s << QVariant()
        << QStringList { u"ShowFactory=1"_s, u"txtDesc_Prod=[ Parafuso ]"_s, u"mskClass_Fiscal=[73181500]"_s,
                         u"Exibir"_s };
    // The encomenda screen gets the empty movement type and Sopo_Pkey as they are, and the missing
    // permission as an invalid value.
    QTest::newRow("variant: permission not given")
        << u"belqon_dorvia"_s << false << u"##8"_s << u"X"_s << u""_s << QVariant()
        << QStringList { u"Moty_Pkey="_s,    u"Sopo_Pkey="_s,       u"KYXLoad(##8, -)"_s,
                         u"ShowFactory=0"_s, u"txtDesc_Prod=[X]"_s, u"Exibir"_s };
}

void TestProductDirectSell::inputsHandedToTheScreen()
{
    QFETCH(QString, banco);
    QFETCH(bool, fabricante);
    QFETCH(QString, chave);
    QFETCH(QString, descricao);
    QFETCH(QString, ncm);
    QFETCH(QVariant, alteracao);
    QFETCH(QStringList, esperado);

    mod_Coletor::gsDatabase_Name = banco;
    instalar();
    Cls_Product_DirectSell().Create(fabricante, chave, descricao, ncm, {}, {}, alteracao);
    // The whole log is compared, so a setter called when it should not be also fails the test.
    QCOMPARE(log, esperado);
}

void TestProductDirectSell::outcome()
{
    instalar();
    Cls_Product_DirectSell ds;
    ds.Create(true);
    // The screen's success and key become the object's.
    QVERIFY(ds.Sucess());
    QCOMPARE(ds.CurrentKey(), u"##00000000000042"_s);

    // A screen that fails leaves the previous outcome.
    falha = true;
    QVERIFY_THROWS_EXCEPTION(platform::Error, ds.Create(true));
    // The exception leaves Sucess and CurrentKey as the last successful Create set them.
    QVERIFY(ds.Sucess());
    QCOMPARE(ds.CurrentKey(), u"##00000000000042"_s);

    // Left without saving: failure and an empty key, whatever the screen holds.
    falha = false;
    sucesso = false;
    // Passing the key in does not keep it when the screen ends without success.
    ds.Create(true, u"##00000000000042"_s);
    QVERIFY(!ds.Sucess());
    QVERIFY(ds.CurrentKey().isEmpty());
}

QTEST_GUILESS_MAIN(TestProductDirectSell)
#include "tst_product_directsell.moc"
