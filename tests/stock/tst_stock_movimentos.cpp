// Stock movements and reservations: the stock row, the reservation an exit consumes, the
// products never stocked, the refusals, and a transfer between two warehouses.
#include "platform/db/Clock.h"
#include "tests/stock/estoque_fixture.h"
#include "tests/support/QuantidadesHostis.h"

#include <QRegularExpression>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace estoque_teste;

// Each test starts from a fresh shared database opened in init and closed in cleanup, so keys such
// as the first kardex key "1" and counts of rows start from the fixture's seed.
class TestStockMovimentos : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    double numero(const QString& sql) { return db->scalar(sql).toDouble(); }
    // The argument is a table name that may carry its own WHERE clause, since it is appended after
    // "FROM".
    int contar(const QString& tabela) { return db->scalar(u"SELECT COUNT(*) FROM "_s + tabela).toInt(); }
    // Reads stoc_actu_qty of P1 in one warehouse, A1 by default; when there is no such row the
    // null scalar reads as 0.
    double disponivel(const QString& almx = A1)
    {
        return numero(
            u"SELECT stoc_actu_qty FROM Stock WHERE stoc_prod_fkey = '%1' AND stoc_almx_fkey = '%2'"_s.arg(P1, almx));
    }
    double reservado_no_estoque()
    {
        return numero(
            u"SELECT stoc_lock_qty FROM Stock WHERE stoc_prod_fkey = '%1' AND stoc_almx_fkey = 'A1'"_s.arg(P1));
    }
    // A call that should answer rather than raise: its error fails the row, not the whole run.
    template <typename Chamada> bool sem_erro(Chamada&& chamada, QString& erro)
    {
        try {
            return chamada();
        } catch (const platform::Error& e) {
            erro = e.source() + u": "_s + e.description();
            return false;
        }
    }
    // Reserves through Add_Lock with an empty serial and no other origin; the serial it writes
    // back is dropped, and its bool is the result.
    bool reservar(double qtde, const QString& seli, const QString& poit = {}, const QString& almx = A1,
                  const QString& produto = P1)
    {
        Cls_Stock stock;
        QString serie;
        return stock.Add_Lock(produto, qtde, serie, {}, {}, seli, poit, almx, {});
    }

private slots:
    void init() { db = abrir(); }
    void cleanup() { fechar(db); }

    void entrada_cria_a_linha_de_estoque()
    {
        Movimento m;
        m.qtde = 1.239;
        m.custo = 2;
        QString chave;
        QVERIFY(mover(m, &chave));
        // On the seeded, empty ledger the first movement gets kardex key "1".
        QCOMPARE(chave, u"1"_s);
        QCOMPARE(db->scalar(u"SELECT stoc_seri_numb FROM Stock"_s).toString(), u"0"_s);
        // The stock row's two location columns are concatenated: "01" followed by "001".
        QCOMPARE(db->scalar(u"SELECT stoc_ente + stoc_site FROM Stock"_s).toString(), u"01001"_s);
        // Stock takes the ledger's three decimals.
        QCOMPARE(disponivel(), 1.239);
        QCOMPARE(numero(u"SELECT kard_qtde FROM Kardex"_s), 1.239);
        QCOMPARE(db->scalar(u"SELECT kard_moty_desc FROM Kardex"_s).toString(), u"ENTRADA"_s);
        // A movement outside a transfer leaves the transfer key null, unlike the two rows at the
        // end of transferencia_entre_almoxarifados.
        QVERIFY(db->scalar(u"SELECT kard_transf_almx_chave FROM Kardex"_s).isNull());
    }

    // With no reservation origin the exit is not checked against stock: 0 - 3 leaves both the
    // stock row and the kardex balance at -3.
    void saida_sem_origem_pode_negativar()
    {
        Movimento m;
        m.tipo = SAI;
        m.qtde = 3;
        QVERIFY(mover(m));
        QCOMPARE(disponivel(), -3.0);
        QCOMPARE(numero(u"SELECT kard_actu_qtde FROM Kardex"_s), -3.0);
    }

    // An exit of the reservation's origin consumes it: the remainder lives on in a new row, to the
    // thousandth.
    void saida_consome_a_reserva_data()
    {
        // The "disponivel" column excludes SELI2's fixed reservation of 3, which the test
        // subtracts. Worked row "maior": stock 20 - 12 = 8; SELI1's 10 is consumed whole, so 0 is
        // left reserved and no SELI1 row remains.
        QTest::addColumn<double>("reserva");
        QTest::addColumn<double>("saida");
        QTest::addColumn<double>("disponivel");
        QTest::addColumn<double>("reservado");
        QTest::addColumn<int>("reservas");
        QTest::newRow("saída igual à reserva") << 10.0 << 10.0 << 10.0 << 0.0 << 0;
        QTest::newRow("saída menor que a reserva") << 10.0 << 4.0 << 10.0 << 6.0 << 1;
        QTest::newRow("saída maior que a reserva") << 10.0 << 12.0 << 8.0 << 0.0 << 0;
        // 20 - 1 = 19 in stock; reserved 2.345 - 1 = 1.345 stays in one row; 19 - 1.345 = 17.655,
        // and 17.655 - 3 = 14.655 is what the stock row shows.
        QTest::newRow("reserva de 2.345, saída de 1") << 2.345 << 1.0 << 17.655 << 1.345 << 1;
    }
    void saida_consome_a_reserva()
    {
        QFETCH(double, reserva);
        QFETCH(double, saida);
        QFETCH(double, disponivel);
        QFETCH(double, reservado);
        QFETCH(int, reservas);
        Movimento m;
        m.qtde = 20;
        m.custo = 1;
        QVERIFY(mover(m));
        QVERIFY(reservar(reserva, SELI1));
        QVERIFY(reservar(3, SELI2));
        // The recalculation brings the reservations into the stock row: 20 - reserva - 3, that is
        // 17 - reserva.
        Cls_Stock().Recalculate_Kardex(P1, t0(), A1);
        QCOMPARE(this->disponivel(), 17 - reserva);

        m.tipo = SAI;
        m.qtde = saida;
        m.seli = SELI1;
        m.poit = POIT1; // the sales-order item comes first
        // Dated a minute after the entry, so the exit is the row the TOP 1 ... ORDER BY kard_orde
        // DESC query reads at the end.
        m.data = t0().addSecs(60);
        QVERIFY(mover(m));
        QCOMPARE(this->disponivel(), disponivel - 3);
        QCOMPARE(reservado_no_estoque(), reservado + 3);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Stock_Lock WHERE stol_seli_fkey = '%1'"_s.arg(SELI1)).toInt(),
                 reservas);
        QCOMPARE(numero(u"SELECT ISNULL(SUM(stol_qty), 0) FROM Stock_Lock WHERE stol_seli_fkey = '%1'"_s.arg(SELI1)),
                 reservado);
        // The kardex balance ignores reservations: after the entry of 20 it is just 20 minus the
        // exit.
        QCOMPARE(numero(u"SELECT TOP 1 kard_actu_qtde FROM Kardex ORDER BY kard_orde DESC"_s), 20 - saida);
    }

    // Types that do not move stock still release the origin's reservation, from 5 to 0, and
    // neither the exit nor the entry writes a kardex row.
    void saida_que_nao_move_estoque_libera_a_reserva()
    {
        QVERIFY(reservar(5, {}, POIT1));
        Movimento m;
        m.tipo = SAI_NM;
        m.qtde = 5;
        m.poit = POIT1;
        QVERIFY(mover(m));
        QCOMPARE(numero(u"SELECT stol_qty FROM Stock_Lock"_s), 0.0);
        QCOMPARE(contar(u"Kardex"_s), 0);
        m.tipo = ENT_NM;
        QVERIFY(mover(m));
        QCOMPARE(contar(u"Kardex"_s), 0);
    }

    // Nothing is written for a product never stocked; refusals end with false, no key, and
    // the caller's operation undone.
    void nada_gravado_data()
    {
        QTest::addColumn<QString>("produto");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("almx");
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("resultado");
        QTest::newRow("serviço") << SERVICO << SAI << A1 << QString() << true;
        QTest::newRow("venda direta") << DIRETA << ENT << A1 << QString() << true;
        QTest::newRow("duas origens") << P1 << SAI << A1 << u"CARTAO"_s << false;
        QTest::newRow("tipo nem entrada nem saída") << P1 << OUTRO << A1 << QString() << false;
        QTest::newRow("tipo inexistente") << P1 << u"NENHUM"_s << A1 << QString() << false;
        QTest::newRow("almoxarifado de uma OP sem estoque") << P1 << ENT << OP4 << QString() << false;
    }
    void nada_gravado()
    {
        QFETCH(QString, produto);
        QFETCH(QString, tipo);
        QFETCH(QString, almx);
        QFETCH(QString, card);
        QFETCH(bool, resultado);
        // The caller opens its own transaction, so the entry into A2 below and the movement under
        // test share it.
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
        Movimento antes;
        antes.almx = A2;
        antes.qtde = 1;
        QVERIFY(mover(antes));

        Movimento m;
        m.produto = produto;
        m.tipo = tipo;
        m.almx = almx;
        m.qtde = 2;
        m.seli = SELI1;
        m.card = card;
        // Pre-filled so the check can see that the call clears its key output on every outcome,
        // including the accepted rows that write nothing.
        QString chave = u"velha"_s;
        QCOMPARE(mover(m, &chave), resultado);
        QCOMPARE(chave, QString());
        // Accepted: commit works and only the A2 entry exists, one kardex row and one stock row.
        if (resultado) {
            mod_Coletor::Transacao(mod_Coletor::TRANSACAO_CONFIRMAR);
            QCOMPARE(contar(u"Kardex"_s), 1);
            QCOMPARE(contar(u"Stock"_s), 1);
        } else {
            // Refused: committing the caller's transaction now throws, and the A2 entry written
            // inside it is gone too.
            QVERIFY_THROWS_EXCEPTION(platform::Error, mod_Coletor::Transacao(mod_Coletor::TRANSACAO_CONFIRMAR));
            QCOMPARE(contar(u"Kardex"_s), 0);
            QCOMPARE(contar(u"Stock"_s), 0);
        }
    }

    // A refused movement leaves every table as it was: a blank, unknown or order-bound
    // warehouse without a stock row, or a product that does not exist.
    void recusa_nao_toca_tabela_alguma_data()
    {
        QTest::addColumn<QString>("produto");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("almx");
        // Every refusal case is tried once as an entry and once as an exit.
        for (const QString& tipo : { ENT, SAI }) {
            QTest::addRow("%s, almoxarifado em branco", qPrintable(tipo)) << P1 << tipo << u"  "_s;
            QTest::addRow("%s, almoxarifado inexistente", qPrintable(tipo)) << P1 << tipo << u"A9"_s;
            QTest::addRow("%s, almoxarifado de uma OP sem estoque", qPrintable(tipo)) << P1 << tipo << OP4;
            QTest::addRow("%s, produto inexistente", qPrintable(tipo)) << u"P000000000000099"_s << tipo << A1;
        }
    }
    void recusa_nao_toca_tabela_alguma()
    {
        QFETCH(QString, produto);
        QFETCH(QString, tipo);
        QFETCH(QString, almx);
        // Some stock already there, a reservation of the origin in every free warehouse.
        Movimento antes;
        antes.qtde = 5;
        antes.custo = 2;
        QVERIFY(mover(antes));
        antes.almx = A2;
        QVERIFY(mover(antes));
        QVERIFY(reservar(1, SELI1, {}, A1));
        QVERIFY(reservar(1, SELI1, {}, A2));
        // Digest of every table after setup; tabelas_alteradas returns the names of tables whose
        // digest differs, so an empty list means nothing was touched.
        const auto digesto = digestos(*db);

        Movimento m;
        m.produto = produto;
        m.tipo = tipo;
        m.almx = almx;
        m.qtde = 2;
        m.custo = 3;
        // The movement carries every extra a valid one could write (origin, lot, cost, earlier
        // date), so a refusal that came too late would leave a trace in some table.
        m.seli = SELI1;
        m.lote = u"L1"_s;
        m.data = t0().addSecs(-3600);
        QString chave = u"velha"_s;
        QVERIFY(!mover(m, &chave));
        QCOMPARE(chave, QString());
        QCOMPARE(tabelas_alteradas(digesto, digestos(*db)), QStringList());
        // A refusal must also leave no transaction open on the connection.
        QVERIFY(!db->connection().in_transaction());
    }

    // A quantity no stock row can hold (not finite, 10^14 or beyond) is neither moved nor
    // reserved: False, a warning, every table as it was. Below that, a thousandth still goes.
    void quantidade_que_nenhum_estoque_guarda_data()
    {
        QTest::addColumn<QString>("operacao"); // a movement type, or "reserva"
        QTest::addColumn<double>("qtde");
        QTest::addColumn<bool>("aceita");
        const double inf = std::numeric_limits<double>::infinity();
        const struct
        {
            const char* nome;
            double valor;
        } hostis[] = { { "+inf", inf },  { "-inf", -inf },   { "NaN", std::numeric_limits<double>::quiet_NaN() },
                       { "1e14", 1e14 }, { "-1e19", -1e19 }, { "99999999999999,97", 99999999999999.97 } };
        // Each operation gets the six out-of-range values, all refused, and 0.001, accepted.
        for (const QString& operacao : { ENT, SAI, u"reserva"_s, u"linha de estoque"_s }) {
            for (const auto& h : hostis)
                QTest::addRow("%s de %s", qPrintable(operacao), h.nome) << operacao << h.valor << false;
            QTest::addRow("%s de 0,001", qPrintable(operacao)) << operacao << 0.001 << true;
        }
    }
    void quantidade_que_nenhum_estoque_guarda()
    {
        QFETCH(QString, operacao);
        QFETCH(double, qtde);
        QFETCH(bool, aceita);
        Movimento antes;
        antes.qtde = 5;
        antes.custo = 2;
        QVERIFY(mover(antes));
        QVERIFY(reservar(1, SELI1));
        const auto digesto = digestos(*db);
        const bool reserva = operacao == u"reserva"_s;
        const bool linha = operacao == u"linha de estoque"_s; // Generate_Stock_Record of P2 in A2
        // The warning prefix names the method that refuses. Accepted rows fail on any such
        // warning; refused rows use ignoreMessage, which also fails the test if the warning never
        // comes.
        const QRegularExpression aviso(reserva     ? u"^Cls_Stock\\.Add_Lock\\(\\): quantidade recusada "_s
                                           : linha ? u"^Cls_Stock\\.Generate_Stock_Record\\(\\): quantidade recusada "_s
                                                   : u"^Cls_Stock\\.Make_Moviment_New\\(\\): quantidade recusada "_s);
        if (aceita)
            QTest::failOnWarning(aviso);
        else
            QTest::ignoreMessage(QtWarningMsg, aviso);

        Movimento m;
        m.tipo = operacao;
        m.qtde = qtde;
        m.custo = 3;
        m.seli = SELI1;
        QString criada;
        QString erro;
        // sem_erro turns a thrown platform::Error into text in erro, so an exception fails this
        // row with its source instead of aborting the run.
        const bool feito = sem_erro(
            [&] {
                // m is used only for the movement types; the reservation and the stock-row cases
                // ignore it.
                return reserva ? reservar(qtde, SELI1)
                    : linha    ? Cls_Stock().Generate_Stock_Record(P2, qtde, A2, criada)
                               : mover(m);
            },
            erro);
        QCOMPARE(erro, QString());
        QCOMPARE(feito, aceita);
        QVERIFY(!db->connection().in_transaction());
        if (!aceita)
            QCOMPARE(tabelas_alteradas(digesto, digestos(*db)), QStringList());
        else if (linha)
            QCOMPARE(numero(u"SELECT stoc_actu_qty FROM Stock WHERE stoc_pkey = '%1'"_s.arg(criada)), 0.001);
        else if (reserva)
            QCOMPARE(numero(u"SELECT stol_qty FROM Stock_Lock"_s), 1.001);
        else
            QCOMPARE(numero(u"SELECT SUM(stoc_actu_qty + stoc_lock_qty) FROM Stock"_s),
                     operacao == ENT ? 5.001 : 4.999);
    }

    // A lot share, or a sales-order item's lot, of a quantity no goods can have is refused before
    // anything is written: False, a warning, the lot tables as they were, and a caller's
    // transaction still there to commit its own writes. So is a share whose length or width no
    // column holds. The sign is the caller's (a return's length is negative).
    void lote_de_quantidade_impossivel_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<double>("qtde");
        QTest::addColumn<double>("comprimento");
        QTest::addColumn<double>("largura");
        QTest::addColumn<bool>("aceita");
        // The quantity rows are crossed with four ways of calling: the method's own level, no
        // level, a sales-order item, and a transaction the caller already holds open.
        for (const char* modo : { "nível próprio", "sem nível", "item do pedido", "transação do chamador" }) {
            const QString m = QString::fromUtf8(modo);
            for (const auto& h : quantidades_hostis)
                QTest::newRow(qPrintable(m + u", "_s + QLatin1StringView(h.nome)))
                    << m << h.valor << 0.0 << 0.0 << false;
            QTest::addRow("%s, 1,239", modo) << m << 1.239 << 0.0 << 0.0 << true;
            QTest::addRow("%s, -1,239", modo) << m << -1.239 << 0.0 << 0.0 << true;
        }
        // Length and width are checked only in the two modes that write a share; the accepted row
        // mixes a negative length with a positive width.
        for (const char* modo : { "nível próprio", "transação do chamador" }) {
            const QString m = QString::fromUtf8(modo);
            for (const auto& h : quantidades_hostis) {
                QTest::newRow(qPrintable(m + u", comprimento "_s + QLatin1StringView(h.nome)))
                    << m << 1.0 << h.valor << 0.0 << false;
                QTest::newRow(qPrintable(m + u", largura "_s + QLatin1StringView(h.nome)))
                    << m << 1.0 << 0.0 << h.valor << false;
            }
            QTest::addRow("%s, comprimento -2,5 e largura 1,239", modo) << m << 1.0 << -2.5 << 1.239 << true;
        }
    }
    void lote_de_quantidade_impossivel()
    {
        QFETCH(QString, modo);
        QFETCH(double, qtde);
        QFETCH(double, comprimento);
        QFETCH(double, largura);
        QFETCH(bool, aceita);
        const QStringList do_lote { u"Kardex_Lote"_s, u"Lote"_s, u"Lote_Almoxarifado"_s,
                                    u"Sell_Order_Iten_Fat_Series"_s };
        // The full text of the four lot tables, compared before and after even when the caller's
        // own writes change other tables.
        const auto lotes = [&] {
            QStringList linhas;
            for (const QString& tabela : do_lote)
                linhas << db->table_text(tabela);
            return linhas;
        };
        Movimento m;
        // The entry of 50 into lot L1 sets the lot balance that the share changes, checked at the
        // end as 50 + qtde.
        m.qtde = 50;
        m.custo = 2;
        m.lote = u"L1"_s;
        QString kard;
        QVERIFY(mover(m, &kard));
        const auto digesto = digestos(*db);
        const QStringList lotes_antes = lotes();
        const QRegularExpression aviso(u"^Cls_Stock\\.Make_Moviment_Lote\\(\\): (quantidade|medida) recusada "_s);
        if (aceita)
            QTest::failOnWarning(aviso);
        else
            QTest::ignoreMessage(QtWarningMsg, aviso);

        // The caller's own write: an entry of 1 into A2 in its transaction, whose row the share names.
        const bool chamador = modo == u"transação do chamador"_s;
        // Inside the caller's transaction: an entry of 1 into A2, with no lot, dated a minute
        // later. kard now names this row, so the share refers to an uncommitted write.
        if (chamador) {
            mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
            m.almx = A2;
            m.qtde = 1;
            m.lote.clear();
            m.data = t0().addSecs(60);
            QVERIFY(mover(m, &kard));
        }
        const bool pedido = modo == u"item do pedido"_s;
        // Padded on purpose; the checks read lot 'L1', so an accepted share lands in the same lot
        // as the entry of 50.
        QString lote = u" L1 "_s;
        QString klot = u"velha"_s;
        QString erro;
        const bool feito = sem_erro(
            [&] {
                // The first argument is false only in "sem nível". Passing SELI1 in "item do
                // pedido" writes a Sell_Order_Iten_Fat_Series row instead of a kardex share, which
                // is why klot stays empty there.
                return Cls_Stock().Make_Moviment_Lote(modo != u"sem nível"_s, P1, lote, {}, t0(), qtde, kard, false, {},
                                                      pedido ? SELI1 : QString(), true, comprimento, largura, {}, klot);
            },
            erro);
        // Commits the caller's transaction after the share call, through sem_erro, so a throw from
        // the commit fails the row through erro.
        if (chamador)
            sem_erro(
                [] {
                    mod_Coletor::Transacao(mod_Coletor::TRANSACAO_CONFIRMAR);
                    return true;
                },
                erro);
        QCOMPARE(erro, QString());
        QCOMPARE(feito, aceita);
        // Every level opened along the way must be closed again, whether the share was accepted or
        // refused.
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
        QVERIFY(!db->connection().in_transaction());
        // The caller's entry of 1 survives a refused share: the refusal leaves the caller's
        // transaction open and committable.
        if (chamador)
            QCOMPARE(disponivel(A2), 1.0);
        if (!aceita) {
            QCOMPARE(klot, QString());
            QCOMPARE(lotes(), lotes_antes);
            // The whole-database digest is compared only without the caller, whose own entry
            // changes Kardex and Stock.
            if (!chamador)
                QCOMPARE(tabelas_alteradas(digesto, digestos(*db)), QStringList());
            return;
        }
        if (pedido) {
            QCOMPARE(klot, QString());
            QCOMPARE(numero(u"SELECT sift_qtde FROM Sell_Order_Iten_Fat_Series WHERE sift_seli_fkey = '%1' AND "
                            u"sift_lote_numero_fkey = 'L1'"_s.arg(SELI1)),
                     qtde);
            return;
        }
        QCOMPARE(numero(u"SELECT klot_qtde FROM Kardex_Lote WHERE klot_pkey = '%1'"_s.arg(klot)), qtde);
        QCOMPARE(numero(u"SELECT klot_comprimento FROM Kardex_Lote WHERE klot_pkey = '%1'"_s.arg(klot)), comprimento);
        QCOMPARE(numero(u"SELECT klot_largura FROM Kardex_Lote WHERE klot_pkey = '%1'"_s.arg(klot)), largura);
        // For example, a share of -1.239 leaves the lot balance at 50 - 1.239 = 48.761.
        QCOMPARE(numero(u"SELECT lote_saldo FROM Lote WHERE lote_numero = 'L1'"_s), 50 + qtde);
    }

    // The ledger's writer takes its quantity as text, read as the row stores it ("," or "." as
    // the decimal separator, a blank one as 0). A text that is no number, or whose number no
    // goods can have, is refused with its error before any row is written, inside a caller's
    // transaction or outside any; the sign is the caller's.
    void kardex_de_quantidade_impossivel_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("transacao");
        QTest::addColumn<double>("gravada"); // the row's quantity; NaN: refused
        const double recusada = std::numeric_limits<double>::quiet_NaN();
        for (const bool transacao : { false, true }) {
            const char* onde = transacao ? "numa transação" : "sem transação";
            // The refused texts include values that are not numbers, infinities, magnitudes beyond
            // what stock holds, and one that is not numeric text at all.
            for (const char* texto : { "nan", "inf", "-inf", "1e14", "-1e14", "1e300", "abc", "99999999999999.99" })
                QTest::addRow("%s %s", texto, onde) << QString::fromLatin1(texto) << transacao << recusada;
            QTest::addRow("1.239 %s", onde) << u"1.239"_s << transacao << 1.239;
            QTest::addRow("-1.239 %s", onde) << u"-1.239"_s << transacao << -1.239;
            QTest::addRow("0,5 %s", onde) << u"0,5"_s << transacao << 0.5;
            // A blank text is read as 0 and is accepted.
            QTest::addRow("em branco %s", onde) << QString() << transacao << 0.0;
        }
    }
    void kardex_de_quantidade_impossivel()
    {
        QFETCH(QString, texto);
        QFETCH(bool, transacao);
        QFETCH(double, gravada);
        Movimento m;
        m.qtde = 50;
        m.custo = 2;
        QVERIFY(mover(m));
        const auto digesto = digestos(*db);

        if (transacao)
            mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
        QString kard;
        QString documento;
        QString lote = u"L1"_s;
        QString erro;
        // The quantity goes in as the fifth argument, text; the lot L1 makes the writer also add a
        // kardex lot share, checked below.
        try {
            Cls_Stock().Make_Kardex_Moviment_New(t0().addSecs(60), P1, ENT, u"E"_s, texto, u"0"_s, {}, {}, {}, {}, {},
                                                 kard, documento, 3, {}, A1, {}, {}, {}, {}, lote, {}, {}, 0, 0, false,
                                                 {}, {});
        } catch (const platform::Error& e) {
            // Only the error source is kept; a refused text must raise from
            // Make_Kardex_Moviment_New itself.
            erro = e.source();
        }
        if (transacao)
            mod_Coletor::Transacao(mod_Coletor::TRANSACAO_CONFIRMAR);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
        QVERIFY(!db->connection().in_transaction());
        // NaN in "gravada" marks a refused row.
        if (std::isnan(gravada)) {
            QCOMPARE(erro, u"Cls_Stock.Make_Kardex_Moviment_New()"_s);
            QCOMPARE(tabelas_alteradas(digesto, digestos(*db)), QStringList());
            return;
        }
        QCOMPARE(erro, QString());
        QCOMPARE(numero(u"SELECT kard_qtde FROM Kardex WHERE kard_pkey = %1"_s.arg(kard)), gravada);
        QCOMPARE(numero(u"SELECT klot_qtde FROM Kardex_Lote WHERE klot_kard_fkey = %1"_s.arg(kard)), gravada);
        // For example, "0,5" reads as 0.5, so the A1 row goes from 50 to 50.5.
        QCOMPARE(numero(u"SELECT stoc_actu_qty + stoc_lock_qty FROM Stock WHERE stoc_almx_fkey = 'A1'"_s),
                 50 + gravada);
    }

    // A warehouse bound to an order gets no stock row from a movement; one that already has
    // the product's row (made by the wider suite) moves like any other.
    void almoxarifado_de_uma_op_com_linha_de_estoque()
    {
        // A P1 row in OP4 with zero quantities, written directly as another part of the suite
        // would.
        db->exec(u"INSERT INTO Stock (stoc_pkey, stoc_ente, stoc_site, stoc_prod_fkey, stoc_almx_fkey, "
                 u"stoc_seri_numb, stoc_actu_qty, stoc_lock_qty) VALUES ('{5C000000-0000-4000-8000-000000000004}', "
                 u"'01', '001', '%1', 'OP4', '0', 0, 0)"_s.arg(P1));
        Movimento m;
        m.almx = OP4;
        m.qtde = 10;
        m.custo = 5;
        // Entry of 10, then an exit of 4 a minute later, leaves 6 in the row and 6 as the last
        // kardex balance.
        QVERIFY(mover(m));
        m.tipo = SAI;
        m.qtde = 4;
        m.data = t0().addSecs(60);
        QVERIFY(mover(m));
        QCOMPARE(disponivel(OP4), 6.0);
        QCOMPARE(numero(u"SELECT TOP 1 kard_actu_qtde FROM Kardex WHERE kard_almx_fkey = 'OP4' ORDER BY kard_orde "
                        u"DESC"_s),
                 6.0);
        // The existing row is reused; no second stock row is made.
        QCOMPARE(contar(u"Stock"_s), 1);
    }

    // The picking's transfer: an exit and an entry sharing one key, both keys returned; each
    // warehouse's row moves by the ledger's quantity.
    void transferencia_entre_almoxarifados_data()
    {
        QTest::addColumn<double>("qtde");
        QTest::newRow("3") << 3.0;
        QTest::newRow("2.345") << 2.345;
    }
    void transferencia_entre_almoxarifados()
    {
        QFETCH(double, qtde);
        Movimento m;
        m.qtde = 10;
        m.custo = 4;
        QVERIFY(mover(m));
        Cls_Stock stock;
        double media = 0;
        double ultimo = 0;
        // Reads the average and the last cost into the two out-arguments; the average is used as
        // the cost of both transfer rows.
        stock.GetCusto(P1, A1, media, ultimo);
        // The database makes the transfer key that both kardex rows must carry.
        const QString transferencia = db->scalar(u"SELECT NEWID() AS ID"_s).toString();

        // Exit and entry run in one transaction, so the transfer is written as a single unit.
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
        QString saida;
        QString entrada;
        m.tipo = SAI;
        m.qtde = qtde;
        m.custo = media;
        m.transferencia = transferencia;
        m.pror = PROR1;
        m.data = t0().addSecs(120);
        QVERIFY(mover(m, &saida));
        m.tipo = ENT;
        m.almx = A2;
        m.data = t0().addSecs(121);
        QString documento;
        QVERIFY(mover(m, &entrada, &documento));
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_CONFIRMAR);

        // The setup entry took key 1, so the exit gets 2 and the entry 3.
        QCOMPARE(saida, u"2"_s);
        QCOMPARE(entrada, u"3"_s);
        QCOMPARE(documento, u"0000001001"_s);
        QCOMPARE(
            db->scalar(u"SELECT COUNT(*) FROM Kardex WHERE kard_transf_almx_chave = '%1'"_s.arg(transferencia)).toInt(),
            2);
        QCOMPARE(disponivel(A1), 10 - qtde);
        QCOMPARE(disponivel(A2), qtde);
        // The entry into A2 keeps the source's average cost: the single entry at 4 leaves the
        // average at 4.
        QCOMPARE(numero(u"SELECT kard_custo_medio FROM Kardex WHERE kard_pkey = 3"_s), 4.0);
    }

    // ---- reservations

    void quantidade_da_reserva_data()
    {
        QTest::addColumn<bool>("existente");
        QTest::addColumn<double>("esperado");
        // 1.23456 is kept as 1.234: digits past the third decimal are cut, not rounded, which
        // would give 1.235.
        QTest::newRow("nova: três decimais") << false << 1.234;
        // Added to an existing 2 of the same origin, the reservation stays one row: 2 + 1.234 =
        // 3.234.
        QTest::newRow("somada: três decimais") << true << 3.234;
    }
    void quantidade_da_reserva()
    {
        QFETCH(bool, existente);
        QFETCH(double, esperado);
        if (existente)
            QVERIFY(reservar(2, SELI1));
        QVERIFY(reservar(1.23456, SELI1));
        QCOMPARE(contar(u"Stock_Lock"_s), 1);
        QCOMPARE(numero(u"SELECT stol_qty FROM Stock_Lock"_s), esperado);
        // A reservation changes no stock row; the row was made with quantities 0.
        QCOMPARE(disponivel(), 0.0);
        QCOMPARE(reservado_no_estoque(), 0.0);
    }

    void reserva_soma_e_limpeza()
    {
        QVERIFY(reservar(2, SELI1));
        // Two reservations of 2 by the same origin sum in one row to 4.
        QVERIFY(reservar(2, SELI1));
        QCOMPARE(numero(u"SELECT stol_qty FROM Stock_Lock"_s), 4.0);
        const QString data = db->scalar(u"SELECT stol_regi_date FROM Stock_Lock"_s).toString();

        // The clock moves 30 minutes so that a new row would show a later date; the unchanged date
        // after Clear_Lock and the new reservation proves the first row was reused.
        platform::db::Clock::advance_minutes(30);
        Cls_Stock stock;
        QString serie;
        QVERIFY(stock.Clear_Lock(P1, serie, {}, {}, SELI1, {}, {}, A1));
        // Clear_Lock writes back the stock row's serial, "0" for a product without serials.
        QCOMPARE(serie, u"0"_s);
        QVERIFY(reservar(5, SELI1));
        QCOMPARE(contar(u"Stock_Lock"_s), 1);
        // After clearing, the new reservation sets 5 rather than adding to the earlier 4.
        QCOMPARE(numero(u"SELECT stol_qty FROM Stock_Lock"_s), 5.0);
        QCOMPARE(db->scalar(u"SELECT stol_regi_date FROM Stock_Lock"_s).toString(), data);

        // The sales-order item wins over the production-order item.
        QVERIFY(reservar(1, SELI2, POIT1));
        QCOMPARE(
            db->scalar(u"SELECT COUNT(*) FROM Stock_Lock WHERE stol_seli_fkey = '%1' AND stol_poit_fkey IS NULL"_s.arg(
                           SELI2))
                .toInt(),
            1);
    }

    void limpar_em_todos_os_almoxarifados()
    {
        // POIT1 holds reservations in both warehouses, SELI1 only in A1.
        QVERIFY(reservar(2, {}, POIT1, A1));
        QVERIFY(reservar(3, {}, POIT1, A2));
        QVERIFY(reservar(3, SELI1, {}, A1));
        Cls_Stock stock;
        QString serie;
        // With no warehouse named, POIT1 is released in every warehouse while SELI1's 3 is left
        // alone.
        QVERIFY(stock.Clear_Lock(P1, serie, {}, {}, {}, POIT1, {}, {}));
        QCOMPARE(numero(u"SELECT SUM(stol_qty) FROM Stock_Lock WHERE stol_poit_fkey IS NOT NULL"_s), 0.0);
        QCOMPARE(numero(u"SELECT SUM(stol_qty) FROM Stock_Lock"_s), 3.0);
        // A named warehouse where the product has stock but the origin no reservation.
        QVERIFY(!stock.Clear_Lock(P1, serie, {}, {}, SELI2, {}, {}, A1));
        // No stock row of the product there: nothing to release.
        QVERIFY(stock.Clear_Lock(P2, serie, {}, {}, SELI2, {}, {}, A1));
    }

    // A direct-sale product has no reservations to release: its call ends at once, whatever
    // rows a wider suite may hold for it.
    void limpar_venda_direta_nao_toca_nada()
    {
        // A direct-sale product's stock row with 5 reserved and a matching Stock_Lock row, both
        // written directly.
        db->exec(u"INSERT INTO Stock (stoc_pkey, stoc_ente, stoc_site, stoc_prod_fkey, stoc_almx_fkey, "
                 u"stoc_seri_numb, stoc_actu_qty, stoc_lock_qty) VALUES ('{5C000000-0000-4000-8000-000000000009}', "
                 u"'01', '001', '%1', 'A1', '0', 0, 5)"_s.arg(DIRETA));
        db->exec(u"INSERT INTO Stock_Lock (stol_pkey, stol_stoc_fkey, stol_qty, stol_seli_fkey) VALUES "
                 u"('{51000000-0000-4000-8000-000000000009}', '{5C000000-0000-4000-8000-000000000009}', 5, '%1')"_s.arg(
                     SELI1));
        Cls_Stock stock;
        QString serie;
        // Both calls return true for the origin that has a reservation and for the one that has
        // none; the serial stays empty and the 5 stays reserved.
        QVERIFY(stock.Clear_Lock(DIRETA, serie, {}, {}, SELI1, {}, {}, A1));
        QVERIFY(stock.Clear_Lock(DIRETA, serie, {}, {}, SELI2, {}, {}, A1));
        QCOMPARE(serie, QString());
        QCOMPARE(numero(u"SELECT stol_qty FROM Stock_Lock"_s), 5.0);
    }

    // Never a reservation without its own stock row in one named warehouse.
    void reserva_recusada_data()
    {
        QTest::addColumn<QString>("produto");
        QTest::addColumn<QString>("serie");
        QTest::addColumn<QString>("almx");
        QTest::addColumn<bool>("resultado");
        // A service and a direct-sale product are accepted without writing anything; the other
        // cases are refused. No row in either table is made in any case.
        QTest::newRow("serviço") << SERVICO << QString() << A1 << true;
        QTest::newRow("venda direta") << DIRETA << QString() << A1 << true;
        QTest::newRow("almoxarifado em branco") << P1 << QString() << u" "_s << false;
        QTest::newRow("almoxarifado de uma OP") << P1 << QString() << OP4 << false;
        QTest::newRow("série sem linha de estoque") << P1 << u"SN-1"_s << A1 << false;
    }
    void reserva_recusada()
    {
        QFETCH(QString, produto);
        QFETCH(QString, serie);
        QFETCH(QString, almx);
        QFETCH(bool, resultado);
        Cls_Stock stock;
        QCOMPARE(stock.Add_Lock(produto, 2, serie, {}, {}, SELI1, {}, almx, {}), resultado);
        QCOMPARE(contar(u"Stock_Lock"_s), 0);
        QCOMPARE(contar(u"Stock"_s), 0);
    }
};

// A test main with no GUI, enough since nothing here opens a window.
QTEST_GUILESS_MAIN(TestStockMovimentos)
#include "tst_stock_movimentos.moc"
