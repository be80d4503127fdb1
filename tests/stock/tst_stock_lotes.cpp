// Lots: the share of each movement, the balances derived from the shares, the return chains;
// and the stock rows, product kinds and quantity queries the lots stand on.
#include "database/Schema.h"
#include "platform/db/connection_sqlite.h"
#include "tests/stock/estoque_fixture.h"
#include "tests/support/Terminais.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

using namespace estoque_teste;

namespace {

const QString FIOT = u"{F0000000-0000-4000-8000-000000000001}"_s;
const QString FIOU = u"{F0000000-0000-4000-8000-000000000002}"_s;
const QString FIIN = u"{F0000000-0000-4000-8000-000000000003}"_s;
const QString FIIT = u"{F0000000-0000-4000-8000-000000000004}"_s;
const QString FIIT_DO_CHAMADOR = u"{F0000000-0000-4000-8000-000000000005}"_s;
const QString PROM = u"{0C000000-0000-4000-8000-000000000001}"_s;
const QString PRHY = u"{0D000000-0000-4000-8000-000000000001}"_s;
const QString OSIT = u"{05000000-0000-4000-8000-000000000001}"_s;
const QString OSER = u"{05000000-0000-4000-8000-000000000002}"_s;

const char* kVariavel = "COLETOR_LOTES_TERMINAL";

// The product, A1 and the entry and exit types, on the shared connection of a terminal test.
void plantar_no_arquivo()
{
    for (const QString& s :
         { u"INSERT INTO Product (prod_pkey, prod_desc) VALUES ('P000000000000001', 'CHAPA')"_s,
           u"INSERT INTO Almoxarifados (almx_pkey, almx_desc) VALUES ('A1', 'MATERIA PRIMA')"_s,
           u"INSERT INTO Moviment_Type (moty_pkey, moty_tipo, moty_movi_esto) VALUES ('ENT', 'E', 1), ('SAI', 'S', "
           u"1)"_s })
        mod_Coletor::Executar_SQL(s);
}

// One terminal of a race. "LN": the share of its own kardex row in the new lot LN, its level's
// begin held until the other terminal's is reached, so that both look the lot up at one moment.
// "apagar": deletes the share, its level begun only once "devolver" has recorded a returned piece
// of it and committed.
int terminal(const QString& papel)
{
    const QStringList p = papel.split(u'|');
    if (p.at(3) == u"apagar"_s)
        return testsupport::trabalhar_como_terminal(p.at(0), [&] {
            mod_Coletor::gobjConexao
                = std::make_unique<testsupport::InicioEntreDuasBarreiras>(std::move(mod_Coletor::gobjConexao), p.at(1));
            Cls_Stock().Delete_Lote(true, p.at(2), {});
        });
    if (p.at(3) == u"devolver"_s)
        return testsupport::trabalhar_como_terminal(p.at(0), [&] {
            testsupport::Barreira(p.at(1) + u"/lido"_s, 2).esperar();
            Movimento m;
            m.tipo = SAI;
            m.qtde = 1;
            m.data = t0().addSecs(60);
            QString kard;
            QString lote = u"LN"_s;
            QString klot;
            if (!mover(m, &kard)
                || !Cls_Stock().Make_Moviment_Lote(true, P1, lote, {}, t0(), 1, kard, false, {}, {}, true, 0, 0,
                                                   p.at(2), klot))
                throw std::runtime_error("devolução recusada");
            testsupport::Barreira(p.at(1) + u"/feito"_s, 2).esperar();
        });
    return testsupport::trabalhar_como_terminal(p.at(0), [&] {
        testsupport::conexao_na_barreira(p.at(1), 2, testsupport::Parada::SoInicio).armar();
        QString lote = u"LN"_s;
        QString klot;
        if (!Cls_Stock().Make_Moviment_Lote(true, P1, lote, {}, t0(), 2.5, p.at(2), false, {}, {}, true, 0, 0, {},
                                            klot))
            throw std::runtime_error("parte recusada");
    });
}

} // namespace

class TestStockLotes : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    double numero(const QString& sql) { return db->scalar(sql).toDouble(); }
    int contar(const QString& sql) { return db->scalar(u"SELECT COUNT(*) FROM "_s + sql).toInt(); }
    double saldo_lote() { return numero(u"SELECT lote_saldo FROM Lote WHERE lote_numero = 'L1'"_s); }

    QString movimento_com_lote(const QString& tipo, double qtde, const QString& validade = {})
    {
        Movimento m;
        m.tipo = tipo;
        m.qtde = qtde;
        m.lote = u" L1 "_s;
        m.validade = validade;
        QString chave;
        if (!mover(m, &chave))
            return {};
        return chave;
    }

    // A lot share written straight for a kardex row, with its length and parent.
    QString parte(const QString& kard, double qtde, double comprimento, const QString& pai = {})
    {
        Cls_Stock stock;
        QString lote = u"L1"_s;
        QString klot;
        if (!stock.Make_Moviment_Lote(true, P1, lote, {}, t0(), qtde, kard, false, {}, {}, true, comprimento, 0, pai,
                                      klot))
            return {};
        return klot;
    }

private slots:
    void init() { db = abrir(); }
    void cleanup() { fechar(db); }

    // Two terminals bring one new lot in at once: one lot row, both shares in it.
    void dois_terminais_um_lote_novo()
    {
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(u"lotes.db"_s);
        database::create_database(arquivo).reset();
        QStringList kardex;
        QCOMPARE(testsupport::trabalhar_como_terminal(arquivo,
                                                      [&] {
                                                          plantar_no_arquivo();
                                                          for (int i = 0; i < 2; ++i) {
                                                              Movimento m;
                                                              m.qtde = 2.5;
                                                              QString chave;
                                                              if (!mover(m, &chave))
                                                                  throw std::runtime_error("entrada recusada");
                                                              kardex << chave;
                                                          }
                                                      }),
                 0);
        const QString barreira = pasta.filePath(u"barreira"_s);
        testsupport::Terminais terminais(
            kVariavel, 2, [&](int i) { return arquivo + u'|' + barreira + u'|' + kardex.at(i) + u"|LN"_s; });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));
        auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*c);
        QCOMPARE(c->execute(u"SELECT COUNT(*) FROM Lote WHERE lote_numero = 'LN'"_s).fields(0).toInt(), 1);
        QCOMPARE(c->execute(u"SELECT lote_saldo FROM Lote WHERE lote_numero = 'LN'"_s).fields(0).toDouble(), 5.0);
        QCOMPARE(c->execute(u"SELECT COUNT(*) FROM Kardex_Lote"_s).fields(0).toInt(), 2);
    }

    // A share deleted while another terminal records a piece that returns it: the piece goes
    // with its parent, none is left naming a share that is gone.
    void devolucao_durante_a_exclusao()
    {
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(u"lotes.db"_s);
        database::create_database(arquivo).reset();
        QString klot;
        QCOMPARE(testsupport::trabalhar_como_terminal(
                     arquivo,
                     [&] {
                         plantar_no_arquivo();
                         Movimento m;
                         m.qtde = 4;
                         m.lote = u"LN"_s;
                         if (!mover(m))
                             throw std::runtime_error("entrada recusada");
                         klot = mod_Coletor::Executar_SQL(u"SELECT klot_pkey FROM Kardex_Lote"_s).fields(0).toString();
                     }),
                 0);
        const QStringList partes { u"apagar"_s, u"devolver"_s };
        testsupport::Terminais terminais(
            kVariavel, 2, [&](int i) { return arquivo + u'|' + pasta.path() + u'|' + klot + u'|' + partes[i]; });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));
        auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*c);
        QCOMPARE(c->execute(u"SELECT COUNT(*) FROM Kardex_Lote"_s).fields(0).toInt(), 0);
    }

    void saldos_do_lote()
    {
        QVERIFY(!movimento_com_lote(ENT, 10, u"2027-01-31"_s).isEmpty());
        QCOMPARE(saldo_lote(), 10.0);
        QCOMPARE(db->scalar(u"SELECT lote_validade FROM Lote"_s).toDateTime(),
                 QDateTime(QDate(2027, 1, 31), QTime(0, 0)));
        QCOMPARE(db->scalar(u"SELECT klot_tipo FROM Kardex_Lote"_s).toString(), u"E"_s);
        QCOMPARE(numero(u"SELECT loax_saldo FROM Lote_Almoxarifado WHERE loax_almx_fkey = 'A1'"_s), 10.0);
        Cls_Stock stock;
        QCOMPARE(stock.GetSaldo_Lote(P1, u"L1"_s, A1), 10.0);

        QVERIFY(!movimento_com_lote(SAI, 10).isEmpty());
        QCOMPARE(saldo_lote(), 0.0);
        QCOMPARE(contar(u"Lote_Almoxarifado"_s), 0);
        QCOMPARE(contar(u"Lote"_s), 1); // shares still name it
        QCOMPARE(stock.GetSaldo_Lote(P1, u"L1"_s, A1), 0.0);

        QVERIFY(!movimento_com_lote(SAI, 2).isEmpty());
        QCOMPARE(saldo_lote(), -2.0);
        QCOMPARE(stock.Get_Total_Saidas_Lote(P1, u"L1"_s), 12.0);

        // The balance of a warehouse is read with the ledger's three decimals.
        db->exec(u"INSERT INTO Lote_Almoxarifado (loax_almx_fkey, loax_prod_fkey, loax_numero, loax_saldo) VALUES "
                 u"('A2', '%1', 'L1', 3.149)"_s.arg(P1));
        QCOMPARE(stock.GetSaldo_Lote(P1, u"L1"_s, A2), 3.149);
    }

    // The share of a movement carries its quantity as the ledger keeps it, with three decimals.
    void quantidade_da_parte_com_tres_decimais()
    {
        const QString kard = movimento_com_lote(ENT, 1.239);
        QVERIFY(!kard.isEmpty());
        QCOMPARE(numero(u"SELECT kard_qtde FROM Kardex"_s), 1.239);
        QCOMPARE(numero(u"SELECT klot_qtde FROM Kardex_Lote"_s), 1.239);
        QCOMPARE(saldo_lote(), 1.239);
    }

    // The clean-up after a share keeps a lot that an RQD or a third-party certificate names;
    // its balance per warehouse stays only for the RQD.
    void limpeza_de_lotes_fantasmas_data()
    {
        QTest::addColumn<QString>("referencia");
        QTest::addColumn<bool>("lote_fica");
        QTest::addColumn<bool>("saldo_fica");
        QTest::newRow("nomeado por uma RQD")
            << u"INSERT INTO RQD (rrqd_pkey, rrqd_prod_fkey, rrqd_lote_numero_fkey) VALUES "
               u"('{D0000000-0000-4000-8000-000000000001}', 'P000000000000001', 'LX')"_s
            << true << true;
        QTest::newRow("nomeado por um certificado de terceiros")
            << u"INSERT INTO Certificado_Terceiros (crtt_pkey, crtt_prod_fkey, crtt_lote_numero_fkey) VALUES "
               u"('{CE000000-0000-4000-8000-000000000001}', 'P000000000000001', 'LX')"_s
            << true << false;
        QTest::newRow("nomeado por nada") << QString() << false << false;
    }
    void limpeza_de_lotes_fantasmas()
    {
        QFETCH(QString, referencia);
        QFETCH(bool, lote_fica);
        QFETCH(bool, saldo_fica);
        db->exec(u"INSERT INTO Lote (lote_prod_fkey, lote_numero, lote_saldo) VALUES ('%1', 'LX', 5)"_s.arg(P1));
        db->exec(u"INSERT INTO Lote_Almoxarifado (loax_almx_fkey, loax_prod_fkey, loax_numero, loax_saldo) VALUES "
                 u"('A1', '%1', 'LX', 5)"_s.arg(P1));
        if (!referencia.isEmpty())
            db->exec(referencia);
        QVERIFY(!movimento_com_lote(ENT, 1).isEmpty());
        QCOMPARE(contar(u"Lote WHERE lote_numero = 'LX'"_s), lote_fica ? 1 : 0);
        QCOMPARE(contar(u"Lote_Almoxarifado WHERE loax_numero = 'LX'"_s), saldo_fica ? 1 : 0);
        QCOMPARE(contar(u"Lote WHERE lote_numero = 'L1'"_s), 1);
    }

    // Each link of a share to the documents of its movement, with the documents there and
    // without them.
    void vinculos_da_parte_data()
    {
        QTest::addColumn<bool>("com_documentos");
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QString>("esperado");
        const QList<std::pair<const char*, QString>> vinculos {
            { "klot_fiot_fkey", FIOT }, { "klot_fiou_fkey", FIOU }, { "klot_fiin_fkey", FIIN },
            { "klot_fiit_fkey", FIIT }, { "klot_prom_fkey", PROM }, { "klot_prhy_fkey", PRHY },
            { "klot_osit_fkey", OSIT }, { "klot_oser_fkey", OSER },
        };
        for (const auto& [coluna, valor] : vinculos) {
            QTest::addRow("%s com documentos", coluna) << true << QString::fromLatin1(coluna) << valor;
            // Without an item of its own the share takes the received item the caller names.
            QTest::addRow("%s sem documentos", coluna)
                << false << QString::fromLatin1(coluna)
                << (QByteArray(coluna) == "klot_fiit_fkey" ? FIIT_DO_CHAMADOR : QString());
        }
    }
    void vinculos_da_parte()
    {
        QFETCH(bool, com_documentos);
        QFETCH(QString, coluna);
        QFETCH(QString, esperado);
        Movimento m;
        m.qtde = 1;
        QString kard;
        QVERIFY(mover(m, &kard));
        if (com_documentos) {
            db->exec(u"UPDATE Kardex SET kard_fiou_fkey = '%1', kard_fiin_fkey = '%2', kard_prom_fkey = '%3', "
                     u"kard_osit_fkey = '%4' WHERE kard_pkey = %5"_s.arg(FIOU, FIIN, PROM, OSIT, kard));
            db->exec(u"INSERT INTO Fiscal_Document_Out_Item (fiot_pkey, fiot_kard_fkey) VALUES ('%1', %2)"_s.arg(FIOT,
                                                                                                                 kard));
            db->exec(
                u"INSERT INTO Fiscal_Document_In_Item (fiit_pkey, fiit_kard_fkey) VALUES ('%1', %2)"_s.arg(FIIT, kard));
            db->exec(u"INSERT INTO Production_Order_Moviment_History (prhy_pkey, prhy_prom_fkey, prhy_prod_fkey, "
                     u"prhy_baixa_kard_fkey) VALUES ('%1', '%2', '%3', %4)"_s.arg(PRHY, PROM, P1, kard));
            db->exec(u"INSERT INTO OS_Itens (osit_pkey, osit_oser_fkey) VALUES ('%1', '%2')"_s.arg(OSIT, OSER));
        }
        Cls_Stock stock;
        QString lote = u"L1"_s;
        QString klot;
        QVERIFY(stock.Make_Moviment_Lote(false, P1, lote, {}, t0(), 1, kard, false, FIIT_DO_CHAMADOR, {}, false, 0, 0,
                                         {}, klot));
        const QVariant gravado = db->scalar(u"SELECT %1 FROM Kardex_Lote WHERE klot_pkey = '%2'"_s.arg(coluna, klot));
        QCOMPARE(gravado.isNull(), esperado.isEmpty());
        QCOMPARE(gravado.toString().toUpper(), esperado);
    }

    void validade_invalida_e_escolha_do_pedido()
    {
        QVERIFY(!movimento_com_lote(ENT, 1, u"31/02/2027"_s).isEmpty());
        QVERIFY(db->scalar(u"SELECT lote_validade FROM Lote"_s).isNull());

        Cls_Stock stock;
        QString lote = u"L9"_s;
        QString klot = u"x"_s;
        QVERIFY(stock.Make_Moviment_Lote(false, P1, lote, {}, t0(), 3, u"1"_s, false, {}, SELI1, true, 0, 0, {}, klot));
        QCOMPARE(klot, QString());
        QCOMPARE(contar(u"Sell_Order_Iten_Fat_Series WHERE sift_lote_numero_fkey = 'L9'"_s), 1);
        QCOMPARE(contar(u"Lote WHERE lote_numero = 'L9'"_s), 0);
        // A share of a movement that does not exist.
        QVERIFY(!stock.Make_Moviment_Lote(false, P1, lote, {}, t0(), 3, u"99"_s, false, {}, {}, true, 0, 0, {}, klot));
    }

    // A reversal of an exit type is a share "E"; of an entry type, a share "S".
    void parte_de_estorno()
    {
        Cls_Stock stock;
        for (const QString& tipo : { SAI, ENT }) {
            QString kard;
            QString doc;
            QString lote = u"L1"_s;
            stock.Make_Kardex_Moviment_New(t0(), P1, tipo, u"C"_s, u"3"_s, u"0"_s, {}, {}, {}, {}, {}, kard, doc, 0, {},
                                           A1, {}, {}, {}, {}, lote, {}, {}, 0, 0, false, {}, {});
        }
        QCOMPARE(db->raw_text(u"SELECT group_concat(klot_tipo, '') FROM (SELECT klot_tipo FROM Kardex_Lote ORDER BY "
                              u"klot_kard_fkey)"_s),
                 u"ES"_s);
    }

    void comprimento_e_cadeia_de_retorno()
    {
        const QString kard = movimento_com_lote(ENT, 10);
        QVERIFY(!kard.isEmpty());
        db->exec(u"UPDATE Kardex_Lote SET klot_comprimento = 5"_s);
        // Shares of an exit movement without a lot of its own.
        Movimento m;
        m.tipo = SAI;
        QString ks;
        QVERIFY(mover(m, &ks));
        const QString saida = parte(ks, 1, 2);
        const QString retorno = parte(ks, 1, 1, saida);
        Cls_Stock stock;
        stock.Atualiza_Saldo_Lote(P1, u"L1"_s, true);
        QCOMPARE(numero(u"SELECT lote_comprimento FROM Lote"_s), 3.0);
        db->exec(u"UPDATE Kardex_Lote SET klot_comprimento = -1 WHERE klot_pkey = '%1'"_s.arg(retorno));
        stock.Atualiza_Saldo_Lote(P1, u"L1"_s, true);
        QCOMPARE(numero(u"SELECT lote_comprimento FROM Lote"_s), 4.0);

        // A second return of the same share; deleting the share takes its returns first.
        parte(ks, 1, 1, saida);
        QCOMPARE(contar(u"Kardex_Lote"_s), 4);
        stock.Delete_Lote(true, saida, {});
        QCOMPARE(contar(u"Kardex_Lote"_s), 1);
        QCOMPARE(saldo_lote(), 10.0);
        // A share with a parent goes with its own returns; its parent stays.
        const QString s2 = parte(ks, 1, 0);
        const QString r2 = parte(ks, 1, 0, s2);
        parte(ks, 1, 0, r2);
        stock.Delete_Lote(true, r2, {});
        QCOMPARE(contar(u"Kardex_Lote"_s), 2);
        QCOMPARE(contar(u"Kardex_Lote WHERE klot_pkey = '%1'"_s.arg(s2)), 1);
        // An unknown share changes nothing.
        stock.Delete_Lote(true, u"{00000000-0000-4000-8000-0000000000AA}"_s, {});
        QCOMPARE(contar(u"Kardex_Lote"_s), 2);
    }

    // ---- stock rows, product kinds and quantities

    void linhas_de_estoque_e_tipos_de_produto()
    {
        Cls_Stock stock;
        QString criado;
        QVERIFY(!stock.Generate_Stock_Record(P1, 0, OP4, criado));
        QVERIFY(stock.Generate_Stock_Record(P1, 2, QString(), criado));
        QCOMPARE(contar(u"Stock"_s), 3); // every free warehouse
        QVERIFY(!stock.Generate_Stock_Record(P1, 2, A1, criado));
        QString achado;
        QVERIFY(stock.SerieExist(u"0"_s, QString(), achado));
        QVERIFY(!stock.SerieExist(u"0"_s, P2, achado));
        QCOMPARE(achado, QString());

        QVERIFY(stock.IsVendaDireta(DIRETA));
        QVERIFY(!stock.IsVendaDireta(P1));
        QVERIFY(!stock.IsVendaDireta(u"NENHUM"_s));
        db->exec(u"UPDATE Product SET prod_fal3_fkey = '01999999 ', prod_prco_fkey = ' C1 ', prod_prmo_fkey = ' ' "
                 u"WHERE prod_pkey = '%1'"_s.arg(P2));
        // The blank past the column's eight characters is cut on the way in, as the server does.
        QVERIFY(stock.IsVendaDireta(P2));
        QVERIFY(!stock.IsMontado(P2));
        QString prco;
        QVERIFY(stock.IsConfeccionado(P2, prco));
        QCOMPARE(prco, u"C1"_s);

        stock.Initialize_Product_Stock();
        QCOMPARE(contar(u"Stock WHERE stoc_prod_fkey = '%1'"_s.arg(SERVICO)), 3);
        QCOMPARE(contar(u"Stock WHERE stoc_prod_fkey = '%1'"_s.arg(DIRETA)), 0);
    }

    // On a server the look-ups that decide whether a stock row or an origin's reservation row is
    // made hold their keys, inside the level, until the row is written: a second terminal waits
    // and then finds it instead of making a second one.
    void linha_e_reserva_procuradas_sob_trava()
    {
        auto& gravadora = testsupport::gravar_conexao_compartilhada(true);
        Cls_Stock stock;
        QString criado;
        QVERIFY(stock.Generate_Stock_Record(P1, 0, A1, criado));
        {
            mod_Coletor::NivelTransacao nivel;
            QString serie;
            QVERIFY(stock.Add_Lock(P1, 4, serie, {}, {}, SELI1, {}, A1, {}));
            QVERIFY(stock.Add_Lock(P1, 1, serie, {}, {}, SELI1, {}, A1, {}));
            nivel.commit();
        }
        QCOMPARE(contar(u"Stock_Lock WHERE stol_seli_fkey = '%1' AND stol_qty = 5"_s.arg(SELI1)), 1);
        const QList<std::pair<QString, qsizetype>> leituras {
            { u"FROM Stock WITH (UPDLOCK, HOLDLOCK) WHERE stoc_ente = ?"_s, 1 },
            { u"FROM Stock_Lock WITH (UPDLOCK, HOLDLOCK) WHERE stol_stoc_fkey = ?"_s, 2 },
        };
        for (const auto& [trecho, vezes] : leituras) {
            const QStringList achados = testsupport::comandos_com(gravadora, trecho);
            QCOMPARE(achados.size(), vezes);
            for (const QString& achado : achados)
                QVERIFY2(achado.startsWith(u"[T] "_s), qPrintable(achado));
        }
    }

    void quantidades()
    {
        Cls_Stock stock;
        QCOMPARE(stock.GetActual_Qty(P1, {}, {}), 0.0);
        QCOMPARE(stock.GetTotal_Qty(P1, {}, {}), 0.0);
        QString criado;
        stock.Generate_Stock_Record(P1, 3.456, A1, criado);
        stock.Generate_Stock_Record(P1, 2, A2, criado);
        db->exec(u"UPDATE Stock SET stoc_lock_qty = 1"_s);
        QCOMPARE(stock.GetActual_Qty(P1, {}, {}), 5.456);
        QCOMPARE(stock.GetActual_Qty(P1, u"SN"_s, A1), 3.456);
        QCOMPARE(stock.GetLock_Qty(P1, {}, {}), 2.0);
        QCOMPARE(stock.GetTotal_Qty(P1, {}, A1), 4.456);

        const QString pedido = u"{5A000000-0000-4000-8000-000000000001}"_s;
        db->exec(u"INSERT INTO Sell_Order_Iten (seli_pkey, seli_selo_fkey, seli_prod_fkey, seli_almx_fkey) VALUES "
                 u"('%1', '%3', '%4', 'A1'), ('%2', '%3', '%4', 'A1')"_s.arg(SELI1, SELI2, pedido, P1));
        // A third item of the order, with a serial number.
        const QString seli3 = u"{5E000000-0000-4000-8000-000000000003}"_s;
        db->exec(u"INSERT INTO Sell_Order_Iten (seli_pkey, seli_selo_fkey, seli_prod_fkey, seli_almx_fkey, "
                 u"seli_seri_numb) VALUES ('%1', '%2', '%3', 'A1', 'SN-9')"_s.arg(seli3, pedido, P1));
        QString serie;
        QVERIFY(stock.Add_Lock(P1, 4, serie, {}, {}, SELI1, {}, A1, {}));
        QVERIFY(stock.Add_Lock(P1, 6, serie, {}, {}, SELI2, {}, A1, {}));
        QVERIFY(stock.Add_Lock(P1, 2.999, serie, {}, {}, seli3, {}, A1, {}));
        // No collection: the item of the serial given, and an empty collection back.
        std::optional<QStringList> salvos;
        QCOMPARE(stock.GetLock_Qty_SellOrder_Specific(pedido, P1, u"SN-9"_s, A1, salvos), 2.999);
        QCOMPARE(salvos, std::optional<QStringList>(QStringList()));
        // A collection holding the first item: the other item without serial, whatever the
        // serial argument says.
        salvos = QStringList { SELI1 };
        QCOMPARE(stock.GetLock_Qty_SellOrder_Specific(pedido, P1, u"SN-9"_s, A1, salvos), 6.0);
        salvos = QStringList { SELI1, SELI2 };
        QCOMPARE(stock.GetLock_Qty_SellOrder_Specific(pedido, P1, {}, A1, salvos), 0.0);
        QCOMPARE(stock.GetLock_Qty_SellOrder_Iten_Specific(SELI2, {}, {}), 6.0);
        QCOMPARE(stock.GetLock_Qty_SellOrder_Iten_Specific(u"   "_s, {}, {}), 0.0);
        // The stored reserved quantity waits for the next recalculation.
        QCOMPARE(stock.GetLock_Qty(P1, {}, A1), 1.0);
    }
};

int main(int argc, char** argv)
{
    const QByteArray papel = qgetenv(kVariavel);
    QCoreApplication app(argc, argv);
    if (!papel.isEmpty())
        return terminal(QString::fromUtf8(papel));
    TestStockLotes teste;
    return QTest::qExec(&teste, argc, argv);
}
#include "tst_stock_lotes.moc"
