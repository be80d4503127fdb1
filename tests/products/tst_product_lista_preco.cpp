// The choice of a customer's price list and the contract-price change with its history.
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "platform/db/Clock.h"
#include "products/Cls_Product.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString P1 = u"##00000000000001"_s;
const QString CLI = u"C1"_s;
const QString CUPR = u"{C0000000-0000-4000-8000-0000000000AA}"_s;
// The exact message expected when the customer has no usable UF.
const QString SEM_UF = u"O cliente está sem UF definida, não sendo permitido conforme as configurações atuais."_s;

// Only the text "NULL" becomes a null value; an empty string stays an empty string, which is how
// the criterion "I|I||5|0" gets an empty branch rather than a null one.
QVariant nulo_ou(const QString& t)
{
    return t == u"NULL"_s ? QVariant() : QVariant(t);
}

} // namespace

class TestProductListaPreco : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    void exec(const QString& sql, const QVariantList& params = {}) { db->connection().execute(sql, nullptr, params); }

private slots:
    void init() { db = std::make_unique<testsupport::SharedDatabase>(); }
    void cleanup() { db.reset(); }

    void lista_escolhida_data()
    {
        QTest::addColumn<QString>("contrato");
        // "NULL" gives the customer type a null list.
        QTest::addColumn<QString>("tipo"); // the customer type's list; "-" the customer does not exist
        QTest::addColumn<QString>("final");
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QString>("padrao");
        QTest::addColumn<QString>("banco");
        QTest::addColumn<QString>("uf_empresa");
        QTest::addColumn<QString>("filial");
        // Each entry is one criterion row; the second field is the ICMS-taxpayer flag, and "NULL"
        // in any of the last three fields stores null.
        QTest::addColumn<QStringList>("criterios"); // uf|contribuinte|filial|lista|obrigatória
        QTest::addColumn<int>("lista");
        QTest::addColumn<bool>("obrigatoria");
        QTest::addColumn<QString>("mensagem");

        const QStringList nenhum;
        // A contract price of 5 gives list 0 and the call returns true, even though no customer
        // row exists.
        QTest::newRow("contrato vale sem cliente") << u"5"_s << u"-"_s << u"0"_s << u"SP"_s << u"0"_s << u""_s << u""_s
                                                   << u""_s << nenhum << 0 << false << u""_s;
        // A contract price of 0.009 is ignored, so the customer type's list 3 applies and is
        // marked obligatory.
        QTest::newRow("contrato de 0.009 não conta") << u"0.009"_s << u"3"_s << u"0"_s << u"SP"_s << u"0"_s << u""_s
                                                     << u""_s << u""_s << nenhum << 3 << true << u""_s;
        QTest::newRow("tipo vence os critérios") << u""_s << u"3"_s << u"0"_s << u"SP"_s << u"0"_s << u""_s << u""_s
                                                 << u""_s << QStringList { u"I|I|NULL|7|0"_s } << 3 << true << u""_s;
        // Without a customer row and without a contract price, the result is -1 and false with no
        // message.
        QTest::newRow("cliente inexistente") << u""_s << u"-"_s << u"0"_s << u"SP"_s << u"9"_s << u""_s << u""_s
                                             << u""_s << QStringList { u"I|I|NULL|7|0"_s } << -1 << false << u""_s;
        QTest::newRow("tipo nulo segue aos critérios")
            << u""_s << u"NULL"_s << u"0"_s << u"SP"_s << u"0"_s << u""_s << u""_s << u""_s
            << QStringList { u"I|I|NULL|7|0"_s } << 7 << false << u""_s;
        // A null UF with a plain database name yields -1 and the message.
        QTest::newRow("sem UF") << u""_s << u"0"_s << u"0"_s << u"NULL"_s << u"9"_s << u""_s << u""_s << u""_s
                                << QStringList { u"I|I|NULL|7|0"_s } << -1 << false << SEM_UF;
        // The customer's blank UF is replaced by the company's SP, so the criterion for a UF
        // matching the company (list 4, obligatory) wins over the other.
        QTest::newRow("sem UF na BELQON_DORVIA usa a da empresa")
            << u""_s << u"0"_s << u"0"_s << u" "_s << u"0"_s << u"belqon_dorvia"_s << u"SP"_s << u""_s
            << QStringList { u"F|I|NULL|2|0"_s, u"D|I|NULL|4|1"_s } << 4 << true << u""_s;
        // The same database name in upper case takes the same path; with no company UF either, the
        // message is returned.
        QTest::newRow("sem UF na BELQON_DORVIA nem na empresa")
            << u""_s << u"0"_s << u"0"_s << u"NULL"_s << u"0"_s << u"BELQON_DORVIA"_s << u""_s << u""_s
            << QStringList { u"I|I|NULL|7|0"_s } << -1 << false << SEM_UF;
        QTest::newRow("UF da empresa vazia: F, nunca D")
            << u""_s << u"0"_s << u"0"_s << u"SP"_s << u"0"_s << u""_s << u""_s << u""_s
            << QStringList { u"D|I|NULL|4|0"_s, u"F|I|NULL|2|0"_s } << 2 << false << u""_s;
        QTest::newRow("mesma UF da empresa: D")
            << u""_s << u"0"_s << u"0"_s << u"SP"_s << u"0"_s << u""_s << u"SP"_s << u""_s
            << QStringList { u"F|I|NULL|2|0"_s, u"D|I|NULL|4|1"_s } << 4 << true << u""_s;
        QTest::newRow("critério da própria UF")
            << u""_s << u"0"_s << u"0"_s << u"RJ"_s << u"0"_s << u""_s << u""_s << u""_s
            << QStringList { u"SP|I|NULL|2|0"_s, u"RJ|I|NULL|5|0"_s } << 5 << false << u""_s;
        QTest::newRow("contribuinte") << u""_s << u"0"_s << u"0"_s << u"SP"_s << u"0"_s << u""_s << u""_s << u""_s
                                      << QStringList { u"I|N|NULL|8|0"_s, u"I|S|NULL|6|1"_s } << 6 << true << u""_s;
        QTest::newRow("consumidor final")
            << u""_s << u"0"_s << u"1"_s << u"SP"_s << u"0"_s << u""_s << u""_s << u""_s
            << QStringList { u"I|S|NULL|6|1"_s, u"I|N|NULL|8|0"_s } << 8 << false << u""_s;
        QTest::newRow("consumidor final nulo é contribuinte")
            << u""_s << u"0"_s << u"NULL"_s << u"SP"_s << u"0"_s << u""_s << u""_s << u""_s
            << QStringList { u"I|N|NULL|8|0"_s, u"I|S|NULL|6|1"_s } << 6 << true << u""_s;
        // The criterion names branch F9 and the call passes F9, so list 5 applies.
        QTest::newRow("critério da filial") << u""_s << u"0"_s << u"0"_s << u"SP"_s << u"9"_s << u""_s << u""_s
                                            << u"F9"_s << QStringList { u"I|I|F9|5|1"_s } << 5 << true << u""_s;
        QTest::newRow("critério de outra filial cai na lista do cliente")
            << u""_s << u"0"_s << u"0"_s << u"SP"_s << u"9"_s << u""_s << u""_s << u"F1"_s
            << QStringList { u"I|I|F9|5|1"_s } << 9 << false << u""_s;
        QTest::newRow("filial vazia vale para todas")
            << u""_s << u"0"_s << u"0"_s << u"SP"_s << u"9"_s << u""_s << u""_s << u"F1"_s
            << QStringList { u"I|I||5|0"_s } << 5 << false << u""_s;
        // A criterion with a null list is passed over even when marked obligatory, and the
        // customer's list 0 is not used either: the result is -1.
        QTest::newRow("critério sem lista é pulado")
            << u""_s << u"0"_s << u"0"_s << u"SP"_s << u"0"_s << u""_s << u""_s << u""_s
            << QStringList { u"I|I|NULL|NULL|1"_s } << -1 << false << u""_s;
        QTest::newRow("critério sem marca não obriga")
            << u""_s << u"0"_s << u"0"_s << u"SP"_s << u"0"_s << u""_s << u""_s << u""_s
            << QStringList { u"I|I|NULL|6|NULL"_s } << 6 << false << u""_s;
        // The customer's own list is null and there are no criteria, so the result is -1.
        QTest::newRow("lista do cliente nula") << u""_s << u"0"_s << u"0"_s << u"SP"_s << u"NULL"_s << u""_s << u""_s
                                               << u""_s << nenhum << -1 << false << u""_s;
        // Apostrophes in the UF and the branch must not break the query; the criterion still
        // matches and gives list 3.
        QTest::newRow("UF com apóstrofo") << u""_s << u"0"_s << u"0"_s << u"S'"_s << u"0"_s << u""_s << u""_s
                                          << u"x'y"_s << QStringList { u"S'|I|NULL|3|0"_s } << 3 << false << u""_s;
    }

    void lista_escolhida()
    {
        QFETCH(QString, contrato);
        QFETCH(QString, tipo);
        QFETCH(QString, final);
        QFETCH(QString, uf);
        QFETCH(QString, padrao);
        QFETCH(QString, banco);
        QFETCH(QString, uf_empresa);
        QFETCH(QString, filial);
        QFETCH(QStringList, criterios);
        QFETCH(int, lista);
        QFETCH(bool, obrigatoria);
        QFETCH(QString, mensagem);

        // These globals are set on every row, so no value carries over from an earlier row.
        mod_Coletor::gsDatabase_Name = banco;
        mod_Coletor::gsUF_Empresa = uf_empresa;
        if (!contrato.isEmpty())
            exec(
                u"INSERT INTO Customer_Price (cupr_pkey, cupr_prod_fkey, cupr_cust_fkey, cupr_pric) VALUES (?, ?, ?, ?)"_s,
                { CUPR, P1, CLI, contrato });
        // "-" skips both the type and the customer, so the customer does not exist.
        if (tipo != u"-"_s) {
            exec(u"INSERT INTO Customer_Type (cuty_pkey, cuty_lista_padrao) VALUES ('T', ?)"_s, { nulo_ou(tipo) });
            exec(u"INSERT INTO Customer (cust_pkey, cust_cuty_fkey, cust_consumidor_final, cust_stat, "
                 u"cust_lista_padrao) "
                 u"VALUES (?, 'T', ?, ?, ?)"_s,
                 { CLI, nulo_ou(final), nulo_ou(uf), nulo_ou(padrao) });
        }
        for (const QString& c : criterios) {
            const QStringList v = c.split(u'|');
            exec(u"INSERT INTO Criterios_Lista_Preco (crtpv_uf, crtpv_contribuinte_icms, crtpv_filial, "
                 u"crtpv_lista_preco, "
                 u"crtpv_lista_obrigatoria) VALUES (?, ?, ?, ?, ?)"_s,
                 { v[0], v[1], nulo_ou(v[2]), nulo_ou(v[3]), nulo_ou(v[4]) });
        }

        // Each output starts different from its expected value, 99, the opposite flag and
        // "antiga", so each comparison shows the method wrote that output.
        qint16 ret_lista = 99;
        bool ret_obrigatoria = !obrigatoria;
        QString ret_mensagem = u"antiga"_s;
        const bool achou
            = Cls_Product().Possui_Lista_Preco_Especifica(CLI, P1, filial, ret_lista, ret_obrigatoria, ret_mensagem);
        QCOMPARE(int(ret_lista), lista);
        // The call returns true exactly when a list of 0 or more is chosen.
        QCOMPARE(achou, lista >= 0);
        QCOMPARE(ret_obrigatoria, obrigatoria);
        QCOMPARE(ret_mensagem, mensagem);
    }

    void preco_de_contrato_com_historico()
    {
        exec(
            u"INSERT INTO Customer_Price (cupr_pkey, cupr_prod_fkey, cupr_cust_fkey, cupr_pric) VALUES (?, ?, ?, 10)"_s,
            { CUPR, P1, CLI });
        Cls_Product produto;
        produto.Atualiza_Preco_Contrato(CUPR, 12.5);
        // Sixty seconds between changes gives the two history rows distinct dates, so ordering by
        // cprh_regi_date is stable.
        platform::db::Clock::advance_seconds(60);
        produto.Atualiza_Preco_Contrato(CUPR, 11);
        QCOMPARE(
            db->raw_text(u"SELECT GROUP_CONCAT(cprh_preco_antigo || '>' || cprh_novo_preco || '/' || cprh_cuse_fkey, "
                         u"',') FROM (SELECT * FROM Customer_Price_History ORDER BY cprh_regi_date)"_s),
            u"10>12.5/0000000000,12.5>11/0000000000"_s);
        QCOMPARE(db->scalar(u"SELECT cupr_pric FROM Customer_Price"_s).toDouble(), 11.0);

        // A key not found writes nothing.
        produto.Atualiza_Preco_Contrato(u"{C0000000-0000-4000-8000-0000000000BB}"_s, 3);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Customer_Price_History"_s).toInt(), 2);
    }

    void falha_mantem_o_preco_anterior_data()
    {
        QTest::addColumn<int>("comando");
        // 1 reads the price under its lock, 2 changes it, 3 writes the history.
        for (int n = 1; n <= 3; ++n)
            QTest::addRow("comando %d", n) << n;
    }

    void falha_mantem_o_preco_anterior()
    {
        QFETCH(int, comando);
        exec(
            u"INSERT INTO Customer_Price (cupr_pkey, cupr_prod_fkey, cupr_cust_fkey, cupr_pric) VALUES (?, ?, ?, 10)"_s,
            { CUPR, P1, CLI });
        // The numbered statement of the call fails; the three cases cover every statement the call
        // issues.
        db->fail_statement(comando);
        QVERIFY_THROWS_EXCEPTION(platform::Error, Cls_Product().Atualiza_Preco_Contrato(CUPR, 12.5));
        // The price is still 10 and no history exists, so a failure after the update is rolled
        // back too.
        QCOMPARE(db->scalar(u"SELECT cupr_pric FROM Customer_Price"_s).toDouble(), 10.0);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Customer_Price_History"_s).toInt(), 0);
        // The failure must not leave a transaction level open.
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }
};

QTEST_GUILESS_MAIN(TestProductListaPreco)
#include "tst_product_lista_preco.moc"
