// The kardex ledger: running balance and moving-average cost, the reversal signs, the source
// document's number, the readers of cost and balance, and the critical exit of the
// recalculation.
#include "platform/Error.h"
#include "tests/stock/estoque_fixture.h"

#include <QtTest>

using namespace estoque_teste;

namespace {

// A movement of the table: minutes after t0, type, quantity and cost.
struct Passo
{
    int minuto;
    QString tipo;
    double qtde;
    double custo;
};

// A ledger row as stored: balance, cost and average.
struct Linha
{
    double saldo;
    double custo;
    double media;
    bool operator==(const Linha& o) const
    {
        return qFuzzyCompare(saldo + 1, o.saldo + 1) && qFuzzyCompare(custo + 1, o.custo + 1)
            && qFuzzyCompare(media + 1, o.media + 1);
    }
};

char* toString(const Linha& l)
{
    return QTest::toString(u"(%1, %2, %3)"_s.arg(l.saldo).arg(l.custo).arg(l.media));
}

} // namespace

Q_DECLARE_METATYPE(QList<Passo>)
Q_DECLARE_METATYPE(QList<Linha>)

class TestKardex : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    QList<Linha> razao(const QString& almx = A1)
    {
        QList<Linha> linhas;
        auto rs = db->connection().execute(u"SELECT kard_actu_qtde + kard_lock_qtde, kard_custo, kard_custo_medio "
                                           u"FROM Kardex WHERE kard_prod_fkey = ? AND kard_almx_fkey = ? ORDER BY "
                                           u"kard_data, kard_orde"_s,
                                           nullptr, { P1, almx });
        for (; !rs.eof(); rs.move_next())
            linhas << Linha { rs.fields(0).toDouble(), rs.fields(1).toDouble(), rs.fields(2).toDouble() };
        return linhas;
    }

private slots:
    void init() { db = abrir(); }
    void cleanup() { fechar(db); }

    void media_movel_data()
    {
        QTest::addColumn<QList<Passo>>("passos");
        QTest::addColumn<QList<Linha>>("esperado");
        QTest::newRow("entrada num kardex vazio")
            << QList<Passo> { { 0, ENT, 10, 5 } } << QList<Linha> { { 10, 5, 5 } };
        QTest::newRow("segunda entrada move a média")
            << QList<Passo> { { 0, ENT, 10, 5 }, { 1, ENT, 10, 8 } } << QList<Linha> { { 10, 5, 5 }, { 20, 8, 6.5 } };
        QTest::newRow("saída repreçada pela média")
            << QList<Passo> { { 0, ENT, 10, 5 }, { 1, SAI, 4, 7 } } << QList<Linha> { { 10, 5, 5 }, { 6, 5, 5 } };
        // (50 - 28) / 6 = 3.6667, kept with three decimals cut.
        QTest::newRow("devolução de compra mantém seu custo")
            << QList<Passo> { { 0, ENT, 10, 5 }, { 1, DEV, 4, 7 } } << QList<Linha> { { 10, 5, 5 }, { 6, 7, 3.666 } };
        QTest::newRow("saldo zero mantém a média, a entrada seguinte a refaz")
            << QList<Passo> { { 0, ENT, 4, 5 }, { 1, SAI, 4, 0 }, { 2, ENT, 2, 9 } }
            << QList<Linha> { { 4, 5, 5 }, { 0, 5, 5 }, { 2, 9, 9 } };
        QTest::newRow("entrada retroativa repreça as saídas seguintes")
            << QList<Passo> { { 0, ENT, 10, 5 }, { 10, SAI, 4, 5 }, { 20, SAI, 2, 5 }, { 5, ENT, 10, 8 } }
            << QList<Linha> { { 10, 5, 5 }, { 20, 8, 6.5 }, { 16, 6.5, 6.5 }, { 14, 6.5, 6.5 } };
        // Equal dates: the order of insertion decides; the exit comes after the entry.
        QTest::newRow("mesmo minuto pela ordem de inserção")
            << QList<Passo> { { 0, ENT, 10, 5 }, { 0, SAI, 4, 1 }, { 0, ENT, 6, 8 } }
            << QList<Linha> { { 10, 5, 5 }, { 6, 5, 5 }, { 12, 8, 6.5 } };
    }
    void media_movel()
    {
        QFETCH(QList<Passo>, passos);
        QFETCH(QList<Linha>, esperado);
        for (const Passo& p : passos) {
            Movimento m;
            m.data = t0().addSecs(p.minuto * 60);
            m.tipo = p.tipo;
            m.qtde = p.qtde;
            m.custo = p.custo;
            QVERIFY(mover(m));
        }
        QCOMPARE(razao(), esperado);
        // The stock row follows the ledger's last row.
        QCOMPARE(db->scalar(u"SELECT stoc_actu_qty + stoc_lock_qty FROM Stock WHERE stoc_prod_fkey = '%1'"_s.arg(P1))
                     .toDouble(),
                 esperado.last().saldo);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Kardex WHERE kard_lock_qtde <> 0"_s).toInt(), 0);
    }

    // A back-dated movement before a long tail: every later exit re-priced, the purchase
    // return keeping its cost, every balance rewritten.
    void recalculo_de_uma_cauda_longa()
    {
        Movimento m;
        m.qtde = 100;
        m.custo = 5;
        QVERIFY(mover(m));
        m.tipo = SAI;
        m.qtde = 1;
        for (int minuto = 1; minuto <= 60; ++minuto) {
            m.data = t0().addSecs(minuto * 60);
            QVERIFY(mover(m));
        }
        m.tipo = DEV;
        m.custo = 7;
        m.data = t0().addSecs(61 * 60);
        QVERIFY(mover(m));
        QCOMPARE(razao().at(60), (Linha { 40, 5, 5 }));

        m.tipo = ENT;
        m.qtde = 100;
        m.custo = 8;
        m.data = t0().addSecs(30);
        QVERIFY(mover(m));
        const QList<Linha> linhas = razao();
        QCOMPARE(linhas.size(), 63);
        QCOMPARE(linhas.at(1), (Linha { 200, 8, 6.5 }));
        for (int i = 2; i <= 61; ++i)
            QCOMPARE(linhas.at(i), (Linha { 201.0 - i, 6.5, 6.5 }));
        // (140 x 6.5 - 7) / 139 = 6.4964
        QCOMPARE(linhas.at(62), (Linha { 139, 7, 6.496 }));
        QCOMPARE(db->scalar(u"SELECT stoc_actu_qty FROM Stock"_s).toDouble(), 139.0);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Kardex WHERE kard_lock_qtde <> 0"_s).toInt(), 0);
    }

    // A reversal counts against the kind of its type, except for a non-production type in a
    // warehouse of goods held for others.
    void sinal_do_estorno_data()
    {
        QTest::addColumn<QString>("almx");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<double>("saldo");
        QTest::newRow("entrada estornada, almoxarifado comum") << A1 << ENT << 6.0;
        QTest::newRow("saída estornada, almoxarifado comum") << A1 << SAI << 14.0;
        QTest::newRow("entrada estornada, terceiros") << T3 << ENT << 14.0;
        QTest::newRow("entrada de produção estornada, terceiros") << T3 << ENT_PROD << 6.0;
    }
    void sinal_do_estorno()
    {
        QFETCH(QString, almx);
        QFETCH(QString, tipo);
        QFETCH(double, saldo);
        Movimento m;
        m.almx = almx;
        m.qtde = 10;
        m.custo = 5;
        QVERIFY(mover(m));
        Cls_Stock stock;
        QString kard;
        QString doc;
        QString lote;
        stock.Make_Kardex_Moviment_New(t0().addSecs(60), P1, tipo, u"C"_s, u"4"_s, u"0"_s, {}, {}, {}, {}, {}, kard,
                                       doc, 5, {}, almx, {}, {}, {}, {}, lote, {}, {}, 0, 0, false, {}, {});
        QCOMPARE(razao(almx).last().saldo, saldo);
    }

    void documento_de_origem()
    {
        Cls_Stock stock;
        QString kard;
        QString doc = u"DIGITADO"_s;
        QString lote;
        // A known order gives its number; an unknown key an empty one, written all the same.
        stock.Make_Kardex_Moviment_New(t0(), P1, ENT, u"E"_s, u"1"_s, u"0"_s, {}, {}, {}, PROR1, {}, kard, doc, 1, {},
                                       A1, {}, {}, {}, {}, lote, {}, {}, 0, 0, false, {}, {});
        QCOMPARE(doc, u"0000001001"_s);
        const QString ausente = u"{0B000000-0000-4000-8000-0000000000FF}"_s;
        doc = u"DIGITADO"_s;
        stock.Make_Kardex_Moviment_New(t0(), P1, ENT, u"E"_s, u"1"_s, u"0"_s, {}, {}, {}, ausente, {}, kard, doc, 1, {},
                                       A1, {}, {}, {}, {}, lote, {}, {}, 0, 0, false, {}, {});
        QCOMPARE(doc, QString());
        QCOMPARE(db->scalar(u"SELECT kard_docu_numb FROM Kardex WHERE kard_pkey = %1"_s.arg(kard)).toString(),
                 QString());
        QCOMPARE(db->scalar(u"SELECT kard_pror_fkey FROM Kardex WHERE kard_pkey = %1"_s.arg(kard)).toString(), ausente);
        QCOMPARE(db->scalar(u"SELECT kard_cuse_fkey FROM Kardex WHERE kard_pkey = %1"_s.arg(kard)).toString(),
                 mod_Coletor::USUARIO_PADRAO);
        // Keys are the largest plus one; the direct-sale product writes nothing.
        QCOMPARE(kard, u"2"_s);
        stock.Make_Kardex_Moviment_New(t0(), DIRETA, ENT, u"E"_s, u"1"_s, u"0"_s, {}, {}, {}, {}, {}, kard, doc, 1, {},
                                       A1, {}, {}, {}, {}, lote, {}, {}, 0, 0, false, {}, {});
        QCOMPARE(kard, u"NULL"_s);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Kardex"_s).toInt(), 2);
    }

    // GetCusto reads the row inserted last, whatever its date; GetTotal_Qty_Retroative the
    // balance at the end of a day.
    void leitores_de_custo_e_saldo()
    {
        Cls_Stock stock;
        double media = -1;
        double ultimo = -1;
        stock.GetCusto(P1, A1, media, ultimo);
        QCOMPARE(media, 0.0);
        QCOMPARE(ultimo, 0.0);

        Movimento m;
        m.qtde = 10;
        m.custo = 5;
        QVERIFY(mover(m));
        m.data = t0().addDays(2);
        m.custo = 8;
        QVERIFY(mover(m));
        m.data = t0().addDays(1);
        m.custo = 11;
        QVERIFY(mover(m));
        stock.GetCusto(P1, A1, media, ultimo);
        QCOMPARE(ultimo, 11.0);
        QCOMPARE(media, 8.0); // (10 x 5 + 10 x 11) / 20

        double custo = 0;
        QCOMPARE(stock.GetTotal_Qty_Retroative(P1, t0().date(), A1, custo, media, {}, u"23:59:59"_s), 10.0);
        QCOMPARE(custo, 5.0);
        QCOMPARE(stock.GetTotal_Qty_Retroative(P1, t0().date().addDays(1), A1, custo, media, {}, u"23:59:59"_s), 20.0);
        QCOMPARE(stock.GetTotal_Qty_Retroative(P1, t0().date().addDays(1), A1, custo, media, u"3"_s, u"23:59:59"_s),
                 10.0);
        QCOMPARE(stock.GetTotal_Qty_Retroative(P1, t0().date().addDays(-1), A1, custo, media, {}, u"23:59:59"_s), 0.0);
    }

    // A failure inside the recalculation undoes the caller's whole operation first, then
    // tells the user through the critical exit; the movement ends with false.
    void falha_no_recalculo_desfaz_tudo()
    {
        Movimento m;
        m.qtde = 10;
        m.custo = 5;
        QVERIFY(mover(m));
        db->raw_text(u"CREATE TRIGGER falha_recalculo BEFORE UPDATE OF kard_actu_qtde ON Kardex "
                     u"WHEN NEW.kard_almx_fkey = 'A1' BEGIN "
                     u"SELECT RAISE(ABORT, 'disco cheio'); END"_s);

        QStringList mensagens;
        int kardex_na_chamada = -1;
        bool transacao_na_chamada = true;
        stock::definir_saida_critica([&](const QString& mensagem) {
            mensagens << mensagem;
            kardex_na_chamada = db->scalar(u"SELECT COUNT(*) FROM Kardex"_s).toInt();
            transacao_na_chamada = db->connection().in_transaction();
        });

        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
        m.almx = A2; // a first write of the same operation
        QVERIFY(mover(m));
        m.almx = A1;
        QString chave;
        QVERIFY(!mover(m, &chave));
        QCOMPARE(chave, QString());
        QCOMPARE(mensagens.size(), 1);
        QVERIFY(mensagens.first().startsWith(stock::MENSAGEM_ERRO_CRITICO + u"\n\n"_s));
        QVERIFY(mensagens.first().contains(u"disco cheio"_s));
        QVERIFY(mensagens.first().endsWith(u" - Cls_Stock.Recalculate_Kardex()"_s));
        QVERIFY(!transacao_na_chamada);
        QCOMPARE(kardex_na_chamada, 1);
        // The caller cannot commit what was undone.
        QVERIFY_THROWS_EXCEPTION(platform::Error, mod_Coletor::Transacao(mod_Coletor::TRANSACAO_CONFIRMAR));
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Kardex"_s).toInt(), 1);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Stock WHERE stoc_almx_fkey = 'A2'"_s).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestKardex)
#include "tst_kardex.moc"
