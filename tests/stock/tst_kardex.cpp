// The kardex ledger: running balance and moving-average cost, the reversal signs, the source
// document's number, the readers of cost and balance, and the critical exit of the
// recalculation.
#include "platform/Error.h"
#include "tests/stock/estoque_fixture.h"

#include <QRandomGenerator>
#include <QtTest>
#include <gmpxx.h>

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
Q_DECLARE_METATYPE(Linha)
Q_DECLARE_METATYPE(stock::GravacaoLonga)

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

    // Both ways a long recalculation writes its rows, whichever the backend would choose.
    static void modos_de_gravacao()
    {
        QTest::addColumn<stock::GravacaoLonga>("gravacao");
        QTest::newRow("uma atualização por linha") << stock::GravacaoLonga::PorLinha;
        QTest::newRow("tabela de trabalho") << stock::GravacaoLonga::EmLote;
    }

    // The ledger as stored, one row per line, exactly as SQLite holds its numbers.
    QString razao_texto()
    {
        return db->raw_text(
            u"SELECT group_concat(l, char(10)) FROM (SELECT kard_pkey || ' ' || kard_actu_qtde || ' ' "
            u"|| kard_lock_qtde || ' ' || kard_custo || ' ' || kard_custo_medio AS l FROM Kardex "
            u"WHERE kard_prod_fkey = '%1' AND kard_almx_fkey = 'A1' ORDER BY kard_data, kard_orde)"_s.arg(P1));
    }

private slots:
    void init() { db = abrir(); }
    void cleanup()
    {
        stock::definir_gravacao_longa(stock::GravacaoLonga::PeloBackend);
        fechar(db);
    }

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
        // (50 - 28) / 6 = 3.6667, kept with three decimals rounded.
        QTest::newRow("devolução de compra mantém seu custo")
            << QList<Passo> { { 0, ENT, 10, 5 }, { 1, DEV, 4, 7 } } << QList<Linha> { { 10, 5, 5 }, { 6, 7, 3.667 } };
        QTest::newRow("saldo zero mantém a média, a entrada seguinte a refaz")
            << QList<Passo> { { 0, ENT, 4, 5 }, { 1, SAI, 4, 0 }, { 2, ENT, 2, 9 } }
            << QList<Linha> { { 4, 5, 5 }, { 0, 5, 5 }, { 2, 9, 9 } };
        QTest::newRow("entrada retroativa repreça as saídas seguintes")
            << QList<Passo> { { 0, ENT, 10, 5 }, { 10, SAI, 4, 5 }, { 20, SAI, 2, 5 }, { 5, ENT, 10, 8 } }
            << QList<Linha> { { 10, 5, 5 }, { 20, 8, 6.5 }, { 16, 6.5, 6.5 }, { 14, 6.5, 6.5 } };
        // 30002.5 / 10001 = 2.99995000...: rounded to 4 decimals first, 3.0000, then kept with
        // three; cut straight away it would be 2.999.
        QTest::newRow("média arredondada a quatro decimais antes do corte")
            << QList<Passo> { { 0, ENT, 10000, 3 }, { 1, ENT, 1, 2.5 } }
            << QList<Linha> { { 10000, 3, 3 }, { 10001, 2.5, 3 } };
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

    // Long ledgers of small entries at scattered costs, and re-priced exits while the balance
    // allows, each stored average against the exact one (rationals: exits at the exact average
    // leave it as it is). What a row keeps of its average is rounded, so the error of one row
    // does not drag the next ones down: every row stays close and they do not lean to one side.
    void media_movel_contra_a_exata_data()
    {
        QTest::addColumn<quint32>("semente");
        for (quint32 semente : { 20261215u, 7u, 4242u, 99991u })
            QTest::addRow("semente %u", semente) << semente;
    }
    void media_movel_contra_a_exata()
    {
        QFETCH(quint32, semente);
        QRandomGenerator aleatorio(semente);
        const auto milesimos = [](qint64 n) {
            mpq_class q(mpz_class(long(n)), mpz_class(1000));
            q.canonicalize();
            return q;
        };
        mpq_class saldo = 0;
        mpq_class media = 0;
        QList<mpq_class> exatas;
        for (int i = 0; i < 320; ++i) {
            Movimento m;
            m.data = t0().addSecs(60 * i);
            const bool saida = saldo > 20 && aleatorio.bounded(2) == 1;
            const qint64 qtde = saida ? aleatorio.bounded(10, 3001) : aleatorio.bounded(10, 5001);
            const qint64 custo = aleatorio.bounded(500, 1501);
            m.tipo = saida ? SAI : ENT;
            m.qtde = qtde / 1000.0;
            m.custo = custo / 1000.0;
            QVERIFY(mover(m));
            if (saida) {
                saldo -= milesimos(qtde);
            } else {
                media = (media * saldo + milesimos(qtde) * milesimos(custo)) / (saldo + milesimos(qtde));
                saldo += milesimos(qtde);
            }
            media.canonicalize();
            exatas << media;
        }
        const QList<Linha> linhas = razao();
        QCOMPARE(linhas.size(), exatas.size());
        mpq_class soma = 0;
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            // The stored average has three decimals: exact in thousandths.
            const mpq_class diferenca = milesimos(qRound64(linhas[i].media * 1000)) - exatas[i];
            QVERIFY2(abs(diferenca) <= mpq_class(1, 100),
                     qPrintable(u"linha %1: média %2, exata %3"_s.arg(i).arg(linhas[i].media).arg(exatas[i].get_d())));
            soma += diferenca;
        }
        const mpq_class desvio_medio = soma / long(linhas.size());
        QVERIFY2(abs(desvio_medio) <= mpq_class(5, 1000),
                 qPrintable(u"diferença média %1"_s.arg(desvio_medio.get_d(), 0, 'f', 5)));
    }

    // A back-dated movement before a long tail: every later exit re-priced, the purchase
    // return keeping its cost, every balance rewritten.
    void recalculo_de_uma_cauda_longa_data() { modos_de_gravacao(); }
    void recalculo_de_uma_cauda_longa()
    {
        QFETCH(stock::GravacaoLonga, gravacao);
        stock::definir_gravacao_longa(gravacao);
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

    // An exit keeps its own cost when any of its three re-pricing flags is NULL, as when it is
    // set; only three false flags let the average re-price it.
    void flag_nulo_mantem_o_custo_data()
    {
        QTest::addColumn<QString>("alteracao");
        QTest::addColumn<Linha>("saida");
        QTest::newRow("nenhum nulo") << QString() << Linha { 6, 5, 5 };
        QTest::newRow("moty_devo_compra nulo")
            << u"UPDATE Moviment_Type SET moty_devo_compra = NULL WHERE moty_pkey = 'SAI'"_s << Linha { 6, 7, 3.667 };
        QTest::newRow("kard_user_updt nulo")
            << u"UPDATE Kardex SET kard_user_updt = NULL WHERE kard_tipo = 'S'"_s << Linha { 6, 7, 3.667 };
        QTest::newRow("kard_custo_ignorar_recalculo nulo")
            << u"UPDATE Kardex SET kard_custo_ignorar_recalculo = NULL WHERE kard_tipo = 'S'"_s
            << Linha { 6, 7, 3.667 };
    }
    void flag_nulo_mantem_o_custo()
    {
        QFETCH(QString, alteracao);
        QFETCH(Linha, saida);
        Movimento m;
        m.qtde = 10;
        m.custo = 5;
        QVERIFY(mover(m));
        m.tipo = SAI;
        m.qtde = 4;
        m.data = t0().addSecs(60);
        QVERIFY(mover(m));
        // The exit as booked, then the flag under test.
        db->exec(u"UPDATE Kardex SET kard_custo = 7 WHERE kard_tipo = 'S'"_s);
        if (!alteracao.isEmpty())
            db->exec(alteracao);
        Cls_Stock().Recalculate_Kardex(P1, t0(), A1);
        QCOMPARE(razao().at(1), saida);
    }

    // A reversal that carries a transfer key takes the cost used for the ledger row just before
    // it (0 when it is the first), whether the recalculation starts at it or before it.
    void custo_do_estorno_com_transferencia_data()
    {
        QTest::addColumn<QList<Passo>>("passos");
        QTest::addColumn<double>("media");
        // Steps of kind "C" are reversals of that type with a transfer key, booked at cost 3.
        // (6.5 x 20 - 4 x 8) / 16
        QTest::newRow("depois de uma entrada")
            << QList<Passo> { { 0, ENT, 10, 5 }, { 1, ENT, 10, 8 }, { 2, u"C"_s + ENT, 4, 3 } } << 6.125;
        // The second reversal still takes 8: (6.333 x 18 - 2 x 8) / 16 = 6.1246
        QTest::newRow("depois de outro estorno com transferência") << QList<Passo> {
            { 0, ENT, 10, 5 }, { 1, ENT, 10, 8 }, { 2, u"C"_s + ENT, 2, 3 }, { 3, u"C"_s + ENT, 2, 3 }
        } << 6.125;
        // First of the ledger: cost 0, so the entry after it halves its own cost.
        QTest::newRow("primeira linha do razão") << QList<Passo> { { 0, u"C"_s + SAI, 4, 3 }, { 1, ENT, 4, 6 } } << 3.0;
    }
    void custo_do_estorno_com_transferencia()
    {
        QFETCH(QList<Passo>, passos);
        QFETCH(double, media);
        Cls_Stock stock;
        for (const Passo& p : passos) {
            const QDateTime data = t0().addSecs(p.minuto * 60);
            if (p.tipo.startsWith(u'C')) {
                QString kard;
                QString doc;
                QString lote;
                stock.Make_Kardex_Moviment_New(data, P1, p.tipo.mid(1), u"C"_s, QString::number(p.qtde), u"0"_s, {}, {},
                                               {}, {}, {}, kard, doc, p.custo, {}, A1, u"TRANSF-1"_s, {}, {}, {}, lote,
                                               {}, {}, 0, 0, false, {}, {});
            } else {
                Movimento m;
                m.data = data;
                m.tipo = p.tipo;
                m.qtde = p.qtde;
                m.custo = p.custo;
                QVERIFY(mover(m));
            }
        }
        // Each row was recalculated from its own minute when it was written...
        const QString razao_gravado = razao_texto();
        QCOMPARE(razao().last().media, media);
        // ...and a pass from the ledger's start gives the same rows.
        stock.Recalculate_Kardex(P1, t0(), A1);
        QCOMPARE(razao_texto(), razao_gravado);
    }

    // A ledger built by movements at random back-dated minutes, each recalculated from its own
    // minute, reads the same after a recalculation from its first row.
    void mesmo_razao_qualquer_que_seja_o_inicio_data() { modos_de_gravacao(); }
    void mesmo_razao_qualquer_que_seja_o_inicio()
    {
        QFETCH(stock::GravacaoLonga, gravacao);
        stock::definir_gravacao_longa(gravacao);
        QRandomGenerator aleatorio(20260310);
        Cls_Stock stock;
        for (int i = 0; i < 320; ++i) {
            const QDateTime data = t0().addSecs(60 * qint64(aleatorio.bounded(2000)));
            const double qtde = aleatorio.bounded(1000, 40000) / 1000.0;
            const double custo = aleatorio.bounded(100, 20000) / 1000.0;
            const int sorte = aleatorio.bounded(100);
            if (sorte < 8) {
                QString kard;
                QString doc;
                QString lote;
                stock.Make_Kardex_Moviment_New(data, P1, sorte % 2 ? ENT : SAI, u"C"_s, QString::number(qtde), u"0"_s,
                                               {}, {}, {}, {}, {}, kard, doc, custo, {}, A1, u"TRANSF-%1"_s.arg(i), {},
                                               {}, {}, lote, {}, {}, 0, 0, false, {}, {});
                continue;
            }
            Movimento m;
            m.data = data;
            m.tipo = sorte < 60 ? ENT : sorte < 95 ? SAI : DEV;
            m.qtde = qtde;
            m.custo = custo;
            QVERIFY(mover(m));
        }
        const QString construido = razao_texto();
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Kardex"_s).toInt(), 320);
        stock.Recalculate_Kardex(P1, t0(), A1);
        QCOMPARE(razao_texto(), construido);
    }

    // The programming is written only beside its production order, when the order is the
    // document the row takes.
    void programacao_so_com_a_ordem_data()
    {
        QTest::addColumn<QString>("fiou");
        QTest::addColumn<QString>("pror");
        QTest::addColumn<bool>("gravada");
        const QString nota = u"{F1000000-0000-4000-8000-000000000001}"_s;
        QTest::newRow("com a ordem") << QString() << PROR1 << true;
        QTest::newRow("sem ordem") << QString() << QString() << false;
        QTest::newRow("ordem depois de uma nota fiscal") << nota << PROR1 << false;
    }
    void programacao_so_com_a_ordem()
    {
        QFETCH(QString, fiou);
        QFETCH(QString, pror);
        QFETCH(bool, gravada);
        const QString prom = u"{0C000000-0000-4000-8000-000000000001}"_s;
        Cls_Stock stock;
        QString kard;
        QString doc;
        QString lote;
        stock.Make_Kardex_Moviment_New(t0(), P1, ENT, u"E"_s, u"1"_s, u"0"_s, fiou, {}, {}, pror, prom, kard, doc, 1,
                                       {}, A1, {}, {}, {}, {}, lote, {}, {}, 0, 0, false, {}, {});
        const QVariant gravado = db->scalar(u"SELECT kard_prom_fkey FROM Kardex WHERE kard_pkey = %1"_s.arg(kard));
        QCOMPARE(gravado.isNull(), !gravada);
        if (gravada)
            QCOMPARE(gravado.toString(), prom);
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

    // A stock row that differs from the ledger by less than a hundredth, as rows written before
    // were left: the recalculation brings it to the ledger's balance less the reservations, at
    // the columns' four decimals.
    void recalculo_acerta_a_linha_de_estoque_data()
    {
        QTest::addColumn<double>("gravado");
        QTest::addColumn<double>("reserva");
        QTest::addColumn<double>("disponivel");
        QTest::newRow("12.34 contra 12.345") << 12.34 << 0.0 << 12.345;
        QTest::newRow("12.3454 contra 12.345") << 12.3454 << 0.0 << 12.345;
        QTest::newRow("9.995 com 2.345 reservados") << 9.995 << 2.345 << 10.0;
    }
    void recalculo_acerta_a_linha_de_estoque()
    {
        QFETCH(double, gravado);
        QFETCH(double, reserva);
        QFETCH(double, disponivel);
        Movimento m;
        m.qtde = 12.345;
        m.custo = 2;
        QVERIFY(mover(m));
        Cls_Stock stock;
        QString serie;
        if (reserva > 0)
            QVERIFY(stock.Add_Lock(P1, reserva, serie, {}, {}, SELI1, {}, A1, {}));
        db->exec(u"UPDATE Stock SET stoc_actu_qty = %1, stoc_lock_qty = %2"_s.arg(gravado, 0, 'f', 4).arg(reserva));
        stock.Recalculate_Kardex(P1, t0(), A1);
        QCOMPARE(db->raw_text(u"SELECT printf('%.4f', stoc_actu_qty) || ' ' || printf('%.4f', stoc_lock_qty) FROM "
                              u"Stock"_s),
                 u"%1 %2"_s.arg(disponivel, 0, 'f', 4).arg(reserva, 0, 'f', 4));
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

    // A row the writer cannot finish (its recalculation or its lot fails) is not left behind,
    // also for a caller without a transaction: the row, its recalculation and its lot are one
    // level.
    void falha_depois_da_linha_nao_deixa_linha_data()
    {
        QTest::addColumn<QString>("gatilho");
        QTest::addColumn<bool>("critica"); // the failure is the recalculation's
        QTest::newRow("no recálculo") << u"CREATE TRIGGER falha BEFORE UPDATE OF kard_actu_qtde ON Kardex BEGIN "
                                         u"SELECT RAISE(ABORT, 'disco cheio'); END"_s
                                      << true;
        QTest::newRow("no lote") << u"CREATE TRIGGER falha BEFORE INSERT ON Kardex_Lote BEGIN "
                                    u"SELECT RAISE(ABORT, 'disco cheio'); END"_s
                                 << false;
    }
    void falha_depois_da_linha_nao_deixa_linha()
    {
        QFETCH(QString, gatilho);
        QFETCH(bool, critica);
        Movimento m;
        m.qtde = 10;
        m.custo = 5;
        QVERIFY(mover(m));
        const QString antes = db->table_text(u"Kardex"_s) + db->table_text(u"Stock"_s) + db->table_text(u"Lote"_s);
        db->raw_text(gatilho);
        int criticas = 0;
        stock::definir_saida_critica([&](const QString&) { ++criticas; });

        Cls_Stock stock;
        QString kard;
        QString documento;
        QString lote = u"L1"_s;
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 stock.Make_Kardex_Moviment_New(t0().addSecs(60), P1, ENT, u"E"_s, u"4"_s, u"0"_s, {},
                                                                {}, {}, {}, {}, kard, documento, 5, {}, A1, {}, {}, {},
                                                                {}, lote, {}, {}, 0, 0, false, {}, {}));
        QCOMPARE(criticas, critica ? 1 : 0);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
        QVERIFY(!db->connection().in_transaction());
        QCOMPARE(db->table_text(u"Kardex"_s) + db->table_text(u"Stock"_s) + db->table_text(u"Lote"_s), antes);
    }
};

QTEST_GUILESS_MAIN(TestKardex)
#include "tst_kardex.moc"
