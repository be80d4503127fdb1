// Service grades: the service and recharge children of an extinguisher for an operation, and
// the service child of a cylinder; found again and refreshed, with the service price.
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "platform/db/Connection.h"
#include "products/Cls_Product.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString EXT = u"E000000000000001"_s;
const QString CIL = u"C000000000000001"_s;
const QString SRV = u"S000000000000001"_s; // the service product an operation charges
const QString OPER = u"A0000000-0000-4000-8000-00000000000B"_s;

} // namespace

class TestProductServico : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    // The result of the query is discarded; only its effect on the database matters.
    void exec(const QString& sql, const QVariantList& params = {}) { db->connection().execute(sql, nullptr, params); }
    QString texto(const QString& sql) { return db->raw_text(sql); }
    // Counts every product, so the tests can tell how many children were created next to the
    // extinguisher.
    int produtos() { return db->connection().execute(u"SELECT COUNT(*) FROM Product"_s).fields(0).toInt(); }
    void setting(const QString& chave, const QString& valor)
    {
        exec(u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES (?, ?)"_s, { chave, valor });
    }
    // The operation, with or without a service product and the recharge flag.
    void operacao(bool servico, bool carga)
    {
        // The operation key is stored in braces while OPER has none; without a service product the
        // column gets two spaces instead of null.
        exec(u"INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_servico_prod_fkey, "
             u"oper_os_extin_gera_produto) VALUES (?, 1, ?, ?)"_s,
             { u"{"_s + OPER + u"}"_s, servico ? QVariant(SRV) : QVariant(u"  "_s), carga });
    }
    void extintor(const QVariant& agente = u"PQS"_s, const QString& descricao = u"Extintor 4kg"_s)
    {
        // BRANCO has a blank description, so it stands for an agent with no usable name.
        exec(u"INSERT INTO Extin_Tipo_Agente_Extintor (tage_pkey, tage_desc) VALUES ('PQS', 'Pó químico'), "
             u"('BRANCO', '  ')"_s);
        // The barcode is padded with spaces, and the expected child codes show it trimmed, as in
        // "EXT4-SRV-N2G"; the price 50, promotion M1 and fiscal class 8424 are the values the
        // children are compared against.
        exec(u"INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc, prod_unit, prod_sell_price, prod_tage_fkey, "
             u"prod_prmo_fkey, prod_service, prod_fisc_clas) VALUES (?, ' EXT4 ', ?, 'UN', 50, ?, 'M1', 0, '8424')"_s,
             { EXT, descricao, agente });
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        // Each of these settings holds a value built from its own name, so none of them names the
        // operation; each row of filhos_de_extintor puts OPER into one setting.
        for (const QString& s : { u"EXTIN_N1"_s, u"EXTIN_N2"_s, u"EXTIN_N2X"_s, u"EXTIN_N3"_s, u"EXTIN_N1_IT"_s })
            setting(s, u"{F0000000-0000-4000-8000-000000000000}"_s + s);
    }
    void cleanup() { db.reset(); }

    void filhos_de_extintor_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("chave_dada");
        QTest::addColumn<bool>("servico");
        QTest::addColumn<bool>("carga");
        QTest::addColumn<bool>("resultado");
        QTest::addColumn<QString>("codigo_servico");
        // OPER in lower case and wrapped in braces, to show that the given key is matched and then
        // returned as OPER.
        const QString minuscula = u"{"_s + OPER.toLower() + u"}"_s;
        QTest::newRow("chave minúscula entre chaves, os dois filhos")
            << u"EXTIN_N2_GRT"_s << OPER << minuscula << true << true << true << u"EXT4-SRV-N2G"_s;
        QTest::newRow("só serviço") << u"EXTIN_N2_GRT"_s << OPER << OPER << true << false << true << u"EXT4-SRV-N2G"_s;
        QTest::newRow("só carga") << u"EXTIN_N2_GRT"_s << OPER << OPER << false << true << true << QString();
        QTest::newRow("nenhum dos dois") << u"EXTIN_N2_GRT"_s << OPER << OPER << false << false << false << QString();
        // In this row the setting is stored with braces around the key, and the call returns false
        // and creates nothing.
        QTest::newRow("setting entre chaves nunca casa")
            << u"EXTIN_N2_GRT"_s << u"{"_s + OPER + u"}"_s << OPER << true << true << false << QString();
        // The EXTIN_N2 setting gives the code suffix N2 and the technical-assistance description,
        // while EXTIN_N2_GRT gives N2G and the warranty description.
        QTest::newRow("nível 2 tem seu par")
            << u"EXTIN_N2"_s << OPER << OPER << true << false << true << u"EXT4-SRV-N2"_s;
    }
    void filhos_de_extintor()
    {
        QFETCH(QString, setting);
        QFETCH(QString, valor);
        QFETCH(QString, chave_dada);
        QFETCH(bool, servico);
        QFETCH(bool, carga);
        QFETCH(bool, resultado);
        QFETCH(QString, codigo_servico);
        // Removes any setting of the same name left by init, so the row's value is the only one;
        // init does not insert EXTIN_N2_GRT, so for it nothing is deleted.
        exec(u"DELETE FROM KYX_Setting WHERE sett_pkey = ?"_s, { setting });
        this->setting(setting, valor);
        extintor();
        operacao(servico, carga);

        // The outputs start as "x" so the test can check that a child not created comes back
        // empty.
        QString oper = chave_dada, ret_carga = u"x"_s, ret_servico = u"x"_s;
        QCOMPARE(Cls_Product().Extin_Create_Or_Get_Grade(EXT, oper, u"CLIENTE"_s, ret_carga, ret_servico), resultado);
        // The operation key comes back as OPER even when it was given in lower case and in braces.
        QCOMPARE(oper, OPER);
        const bool faz_servico = resultado && servico;
        const bool faz_carga = resultado && carga;
        QCOMPARE(ret_servico.isEmpty(), !faz_servico);
        QCOMPARE(ret_carga.isEmpty(), !faz_carga);
        // One extinguisher plus one product for each child created; for example, a row with both
        // children gives 3.
        QCOMPARE(produtos(), 1 + int(faz_servico) + int(faz_carga));
        // The service child takes the trimmed code plus its suffix, unit SV, service flag 1, links
        // to the extinguisher and the operation, no promotion, price 0 when no service price row
        // exists, and the extinguisher's fiscal class.
        if (faz_servico)
            QCOMPARE(texto(u"SELECT prod_bar__code || '|' || prod_desc || '|' || prod_unit || '|' || prod_service || "
                           u"'|' || prod_extin_grade_prod_fkey || '|' || prod_extin_grade_oper_fkey || '|' || "
                           u"IFNULL(prod_prmo_fkey, 'NULL') || '|' || prod_sell_price || '|' || prod_fisc_clas "
                           u"FROM Product WHERE prod_pkey = '"_s
                           + ret_servico + u"'"_s),
                     codigo_servico + u"|"_s
                         + (setting == u"EXTIN_N2"_s ? u"Assistência Técnica/Manut. Nivel 2 - "_s : u"Garantia N2 - "_s)
                         + u"Extintor 4kg|SV|1|"_s + EXT + u"|"_s + OPER + u"|NULL|0|8424"_s);
        // The recharge child keeps unit UN, is not a service, has no operation, copies the price
        // 50, and builds its description from "CARGA", the agent's description and the
        // extinguisher's.
        if (faz_carga)
            QCOMPARE(texto(u"SELECT prod_bar__code || '|' || prod_desc || '|' || prod_unit || '|' || prod_service || "
                           u"'|' || prod_extin_grade_prod_fkey || '|' || IFNULL(prod_extin_grade_oper_fkey, 'NULL') || "
                           u"'|' || prod_sell_price FROM Product WHERE prod_pkey = '"_s
                           + ret_carga + u"'"_s),
                     u"EXT4-CARGA|CARGA Pó químico - Extintor 4kg|UN|0|"_s + EXT + u"|NULL|50"_s);

        // A second call finds the same children and refreshes them from the extinguisher.
        exec(u"UPDATE Product SET prod_desc = 'Extintor 6kg' WHERE prod_pkey = ?"_s, { EXT });
        QString carga2, servico2;
        oper = chave_dada;
        // An empty third argument is passed this time; the children are still found, and the
        // product count stays the same.
        QCOMPARE(Cls_Product().Extin_Create_Or_Get_Grade(EXT, oper, {}, carga2, servico2), resultado);
        QCOMPARE(carga2, faz_carga ? ret_carga : QString());
        QCOMPARE(servico2, faz_servico ? ret_servico : QString());
        QCOMPARE(produtos(), 1 + int(faz_servico) + int(faz_carga));
        // The recharge description now carries the new extinguisher description, 6kg.
        if (faz_carga)
            QCOMPARE(texto(u"SELECT prod_desc FROM Product WHERE prod_pkey = '"_s + carga2 + u"'"_s),
                     u"CARGA Pó químico - Extintor 6kg"_s);
    }

    void agente_ausente_data()
    {
        QTest::addColumn<QVariant>("agente");
        QTest::newRow("sem agente") << QVariant();
        QTest::newRow("agente em branco") << QVariant(u"BRANCO"_s);
    }
    void agente_ausente()
    {
        QFETCH(QVariant, agente);
        setting(u"EXTIN_N2_GRT"_s, OPER);
        extintor(agente);
        operacao(false, true);
        QString oper = OPER, carga, servico;
        QVERIFY(Cls_Product().Extin_Create_Or_Get_Grade(EXT, oper, {}, carga, servico));
        QCOMPARE(texto(u"SELECT prod_desc FROM Product WHERE prod_pkey = '"_s + carga + u"'"_s),
                 u"CARGA [AGENTE ??] - Extintor 4kg"_s);
    }

    void preco_do_servico_data()
    {
        QTest::addColumn<QVariant>("preco_tabela"); // invalid: no row
        QTest::addColumn<QString>("preco");
        QTest::newRow("sem linha") << QVariant() << u"0"_s;
        // A row whose price is null gives 0, and a price from the table is used as it is.
        QTest::newRow("preço nulo") << QVariant(QMetaType::fromType<double>()) << u"0"_s;
        QTest::newRow("preço da tabela") << QVariant(35.5) << u"35.5"_s;
        // A negative price in the table keeps the extinguisher's price, 50.
        QTest::newRow("negativo mantém o do extintor") << QVariant(-1.0) << u"50"_s;
    }
    void preco_do_servico()
    {
        QFETCH(QVariant, preco_tabela);
        QFETCH(QString, preco);
        setting(u"EXTIN_N2_GRT"_s, OPER);
        extintor();
        operacao(true, false);
        // The row is inserted only when the test row supplies a value; an invalid value means no
        // row at all.
        if (preco_tabela.isValid())
            exec(u"INSERT INTO Product_Grade_Servico (pgsv_prod_fkey, pgsv_servico_prod_fkey, pgsv_preco_venda) "
                 u"VALUES (?, ?, ?)"_s,
                 { EXT, SRV, preco_tabela });
        QString oper = OPER, carga, servico;
        QVERIFY(Cls_Product().Extin_Create_Or_Get_Grade(EXT, oper, {}, carga, servico));
        QCOMPARE(texto(u"SELECT prod_sell_price FROM Product WHERE prod_pkey = '"_s + servico + u"'"_s), preco);
    }

    void descricao_cortada()
    {
        setting(u"EXTIN_N2_GRT"_s, OPER);
        // With a 200-character description, the service child's description is cut to 120
        // characters and its alias to 80.
        extintor(u"PQS"_s, QString(200, u'd'));
        operacao(true, false);
        QString oper = OPER, carga, servico;
        QVERIFY(Cls_Product().Extin_Create_Or_Get_Grade(EXT, oper, {}, carga, servico));
        QCOMPARE(texto(u"SELECT length(prod_desc) || '|' || length(prod_alia) FROM Product WHERE prod_pkey = '"_s
                       + servico + u"'"_s),
                 u"120|80"_s);
    }

    void extintor_desconhecido()
    {
        setting(u"EXTIN_N2_GRT"_s, OPER);
        operacao(true, true);
        QString oper = OPER, carga, servico;
        // Without an extinguisher row, the call returns false and creates nothing, even though the
        // operation and settings exist.
        QVERIFY(!Cls_Product().Extin_Create_Or_Get_Grade(EXT, oper, {}, carga, servico));
        QCOMPARE(produtos(), 0);
    }

    void cilindro_data()
    {
        QTest::addColumn<QVariant>("unidade");
        QTest::addColumn<QString>("esperado");
        // The service unit is trimmed, and a blank unit falls back to SV; the code "CIL-TH" and
        // the description come from the trimmed acronym, name and product description.
        QTest::newRow("unidade do serviço") << QVariant(u" KG "_s) << u"CIL-TH|Teste hidrostático - Cilindro|KG"_s;
        QTest::newRow("unidade em branco") << QVariant(u"  "_s) << u"CIL-TH|Teste hidrostático - Cilindro|SV"_s;
    }
    void cilindro()
    {
        QFETCH(QVariant, unidade);
        QFETCH(QString, esperado);
        exec(u"INSERT INTO Extin_Servico_Cilindro (exsrc_id, exsrc_nome, exsrc_sigla, exsrc_unidade) VALUES "
             u"(3, ' Teste hidrostático ', ' TH ', ?)"_s,
             { unidade });
        exec(u"INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc, prod_unit, prod_sell_price) VALUES "
             u"(?, 'CIL', ' Cilindro ', 'UN', 80)"_s,
             { CIL });
        QString servico = u"x"_s;
        // The service id is passed as text, and "3" matches the exsrc_id inserted above.
        QVERIFY(Cls_Product().Cilindro_Create_Or_Get_Grade(CIL, u"3"_s, servico));
        QCOMPARE(texto(u"SELECT prod_bar__code || '|' || prod_desc || '|' || prod_unit || '|' || prod_service || '|' "
                       u"|| prod_cilin_grade_prod_fkey || '|' || prod_cilin_exsrc_id || '|' || prod_sell_price "
                       u"FROM Product WHERE prod_pkey = '"_s
                       + servico + u"'"_s),
                 esperado + u"|1|"_s + CIL + u"|3|80"_s);
        QString outra;
        // A second call finds the existing child, so the same key comes back and only two products
        // exist.
        QVERIFY(Cls_Product().Cilindro_Create_Or_Get_Grade(CIL, u"3"_s, outra));
        QCOMPARE(outra, servico);
        QCOMPARE(produtos(), 2);
    }

    void cilindro_desconhecido()
    {
        QString servico = u"x"_s;
        QVERIFY(!Cls_Product().Cilindro_Create_Or_Get_Grade(CIL, u"3"_s, servico));
        // On failure the output key, which started as "x", is cleared.
        QVERIFY(servico.isEmpty());
        QCOMPARE(produtos(), 0);
    }
};

QTEST_GUILESS_MAIN(TestProductServico)
#include "tst_product_servico.moc"
