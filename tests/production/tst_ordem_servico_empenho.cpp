// A service order's reservations (what its stock items lack after what was invoiced, in the
// branch's default warehouse, all or nothing), its link to a sales order with the closing
// status, and whether its latest work entry is a finished checking entry.
#include "core/mod_Coletor.h"
#include "production/Chamadas_Estoque.h"
#include "production/Cls_Ordem_Servico.h"
#include "stock/Cls_Stock.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// All three orders sit in branch '001'. Only kOS is given items, kOutra serves for linking and
// work entries, and kTerceira stays untouched as the control.
const QString kOS = u"{D0000000-0000-4000-8000-00000000000A}"_s;
const QString kOutra = u"{D0000000-0000-4000-8000-00000000000B}"_s;
const QString kTerceira = u"{D0000000-0000-4000-8000-00000000000C}"_s;

// The counter is zero-padded to twelve digits, so 1 gives
// "{D1000000-0000-4000-8000-000000000001}". reservas() reads characters 36 and 37, which are the
// last two digits, here "01".
QString item_chave(int n)
{
    return u"{D1000000-0000-4000-8000-%1}"_s.arg(n, 12, 10, QChar(u'0'));
}

} // namespace

class TestOrdemServicoEmpenho : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    // The quantity is written with three decimals, so 1.234 and 99999999.999 go in exactly.
    // movimenta sets osit_movi_estoque and nota sets osit_sai_nota, each as 1 or 0.
    void item(int n, const QString& produto, double qtde, bool movimenta = true, bool nota = false)
    {
        db->exec(u"INSERT INTO OS_Itens (osit_pkey, osit_oser_fkey, osit_prod_fkey, osit_qtde, osit_movi_estoque, "
                 u"osit_sai_nota) VALUES ('%1', '%2', '%3', %4, %5, %6)"_s.arg(item_chave(n), kOS, produto)
                     .arg(qtde, 0, 'f', 3)
                     .arg(movimenta ? 1 : 0)
                     .arg(nota ? 1 : 0));
    }
    // An invoiced quantity of an item on a document of the status given.
    void faturado(int n, double qtde, const QString& status = u"1"_s)
    {
        // The document counter is static, so document keys stay unique across all tests in the
        // process, even though each test gets a fresh database.
        static int documentos = 0;
        ++documentos;
        const QString nota = u"{D2000000-0000-4000-8000-%1}"_s.arg(documentos, 12, 10, QChar(u'0'));
        db->exec(u"INSERT INTO Fiscal_Document_Out (fiou_pkey, fiou_stat) VALUES ('%1', '%2')"_s.arg(nota, status));
        db->exec(u"INSERT INTO Fiscal_Document_Out_Item (fiot_pkey, fiot_fiou_fkey, fiot_qty, fiot_osit_fkey) VALUES "
                 u"(NEWID(), '%1', %2, '%3')"_s.arg(nota)
                     .arg(qtde)
                     .arg(item_chave(n)));
    }
    // A reservation of an item (or of any key) in the raw-material warehouse.
    void reserva(const QString& osit, double qtde)
    {
        // Every reservation points at the single stock row created in init, P1 in warehouse MP,
        // whatever item key it names. This is how reservations for keys with no item, such as 99,
        // are made.
        db->exec(u"INSERT INTO Stock_Lock (stol_pkey, stol_stoc_fkey, stol_qty, stol_osit_fkey) VALUES (NEWID(), "
                 u"'{5A000000-0000-4000-8000-000000000001}', %1, '%2')"_s.arg(qtde)
                     .arg(osit));
    }
    // Each reservation as "item (its last two digits) warehouse=quantity", in item order.
    QString reservas()
    {
        // Rows are sorted by item key and then warehouse, so an item's zeroed MP reservation and
        // its new DEF reservation come out side by side, as in "01 DEF=6 01 MP=0".
        return db->raw_text(
            u"SELECT GROUP_CONCAT(r, ' ') FROM (SELECT substr(stol_osit_fkey, 36, 2)||' '||stoc_almx_fkey||'='||"
            u"(stol_qty + 0) AS r FROM Stock_Lock INNER JOIN Stock ON stol_stoc_fkey = stoc_pkey ORDER BY "
            u"stol_osit_fkey, stoc_almx_fkey)"_s);
    }

private slots:
    void init()
    {
        // Each test starts on a new database. P1 and P2 are goods, SV is a service, and DIR has
        // its own family. Branch '001' has the default warehouse DEF, while branch '002' has none.
        db = std::make_unique<testsupport::SharedDatabase>();
        db->exec(u"INSERT INTO Product (prod_pkey, prod_desc, prod_fal3_fkey, prod_service) VALUES "
                 u"('P1', 'PECA', '01000001', 0), ('P2', 'OUTRA', '01000001', 0), ('SV', 'SERVICO', '01000001', 1), "
                 u"('DIR', 'VENDA DIRETA', '01999999', 0)"_s);
        db->exec(u"INSERT INTO Almoxarifados (almx_pkey, almx_desc) VALUES ('MP', 'MATERIA PRIMA'), ('DEF', "
                 u"'PADRAO')"_s);
        // There is only one stock row: P1 in MP, with 100 on hand and nothing locked.
        db->exec(u"INSERT INTO Stock (stoc_pkey, stoc_prod_fkey, stoc_almx_fkey, stoc_seri_numb, stoc_actu_qty, "
                 u"stoc_lock_qty) VALUES ('{5A000000-0000-4000-8000-000000000001}', 'P1', 'MP', '0', 100, 0)"_s);
        db->exec(
            u"INSERT INTO site (site_code, site_site, site_almx_padrao) VALUES ('001', '001', 'DEF'), ('002', '002', NULL)"_s);
        db->exec(u"INSERT INTO OS (oser_pkey, oser_docu_numb, oser_site) VALUES ('%1', '1', '001'), ('%2', '2', "
                 u"'001'), ('%3', '3', '001')"_s.arg(kOS, kOutra, kTerceira));
    }
    void cleanup() { db.reset(); }

    void reserva_o_que_falta()
    {
        // 10 are ordered, 4 are invoiced on a status "1" document and 3 on a status "6" document.
        // Only the 4 are deducted, so 10 − 4 = 6 is reserved in DEF. The earlier MP reservation of
        // 2 is kept as a row, but at 0.
        item(1, u"P1"_s, 10);
        faturado(1, 4);
        faturado(1, 3, u"6"_s);
        reserva(item_chave(1), 2);
        QVERIFY(Cls_Ordem_Servico().Empenhar(kOS));
        QCOMPARE(reservas(), u"01 DEF=6 01 MP=0"_s);
    }

    // Run again with nothing changed, a reservation stays what its item lacks, to the thousandth.
    void empenhar_de_novo_data()
    {
        QTest::addColumn<QString>("qtde");
        QTest::newRow("1.234") << u"1.234"_s;
        QTest::newRow("0.005") << u"0.005"_s;
        QTest::newRow("99,999,999.999") << u"99999999.999"_s;
    }
    // The second run must give the same text as the first. This shows a rerun replaces the DEF
    // reservation instead of adding to it, with no drift even at 0.005 or 99999999.999.
    void empenhar_de_novo()
    {
        QFETCH(QString, qtde);
        item(1, u"P1"_s, qtde.toDouble());
        QVERIFY(Cls_Ordem_Servico().Empenhar(kOS));
        QCOMPARE(reservas(), u"01 DEF="_s + qtde);
        QVERIFY(Cls_Ordem_Servico().Empenhar(kOS));
        QCOMPARE(reservas(), u"01 DEF="_s + qtde);
    }

    void nada_falta()
    {
        // 10 − 10 = 0, so no DEF row appears and the MP reservation is zeroed. Empenhar still
        // returns true.
        item(1, u"P1"_s, 10);
        faturado(1, 10);
        reserva(item_chave(1), 2);
        QVERIFY(Cls_Ordem_Servico().Empenhar(kOS));
        QCOMPARE(reservas(), u"01 MP=0"_s);
    }

    // A linked order only has its reservations zeroed; lost ones of other orders stay.
    void ordem_atrelada()
    {
        item(1, u"P1"_s, 10);
        reserva(item_chave(1), 5);
        reserva(item_chave(99), 4);
        // Setting oser_selo_fkey links the order to a sales order. The order's own MP reservation
        // goes from 5 to 0 and nothing new is reserved, while the reservation on key 99 keeps its
        // 4.
        db->exec(
            u"UPDATE OS SET oser_selo_fkey = '{D3000000-0000-4000-8000-000000000001}' WHERE oser_pkey = '%1'"_s.arg(
                kOS));
        QVERIFY(Cls_Ordem_Servico().Empenhar(kOS));
        QCOMPARE(reservas(), u"01 MP=0 99 MP=4"_s);
    }

    // What an invoiced line of a product covers is deducted once for all the product's items.
    void faturado_no_produto_uma_vez_data()
    {
        QTest::addColumn<double>("primeiro");
        QTest::addColumn<double>("segundo");
        QTest::addColumn<QString>("esperado");
        // The 5 invoiced on item 3 count against P1 as a whole, first for item 01 and then for
        // item 02. With 4 and 6: item 01 is covered (4 − 4), and item 02 lacks 6 − 1 = 5. With 6
        // and 4: item 01 lacks 6 − 5 = 1, and item 02 keeps all 4. Items 3 and 4 are flagged as
        // invoiced and get nothing.
        QTest::newRow("4 e 6") << 4.0 << 6.0 << u"02 DEF=5"_s;
        QTest::newRow("6 e 4") << 6.0 << 4.0 << u"01 DEF=1 02 DEF=4"_s;
    }

    void faturado_no_produto_uma_vez()
    {
        QFETCH(double, primeiro);
        QFETCH(double, segundo);
        QFETCH(QString, esperado);
        item(1, u"P1"_s, primeiro);
        item(2, u"P1"_s, segundo);
        item(3, u"P1"_s, 5, true, true);
        faturado(3, 5);
        // The other product's invoiced line covers nothing of this one.
        item(4, u"P2"_s, 2, true, true);
        faturado(4, 2);
        QVERIFY(Cls_Ordem_Servico().Empenhar(kOS));
        QCOMPARE(reservas(), esperado);
    }

    // An invoiced line of thousandths covers its thousandths: item A of 2.345, the invoiced
    // line B of 1.239 invoiced whole; A lacks 1.106, and once A is invoiced 1.106 nothing.
    void faturado_no_produto_em_milesimos_data()
    {
        QTest::addColumn<double>("faturado_em_a");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("A sem nota") << 0.0 << u"01 DEF=1.106"_s;
        QTest::newRow("A faturado 1.106") << 1.106 << u"01 DEF=0"_s;
    }
    void faturado_no_produto_em_milesimos()
    {
        QFETCH(double, faturado_em_a);
        QFETCH(QString, esperado);
        item(1, u"P1"_s, 2.345);
        item(2, u"P1"_s, 1.239, true, true);
        faturado(2, 1.239);
        // The first run always gives 2.345 − 1.239 = 1.106. When A is then invoiced 1.106, it
        // lacks 2.345 − 1.106 − 1.239 = 0, and the DEF row is kept at 0 instead of being removed.
        QVERIFY(Cls_Ordem_Servico().Empenhar(kOS));
        QCOMPARE(reservas(), u"01 DEF=1.106"_s);
        if (faturado_em_a > 0)
            faturado(1, faturado_em_a);
        // Every later run keeps what the item lacks, and no more.
        for (int vez = 0; vez < 2; ++vez) {
            QVERIFY(Cls_Ordem_Servico().Empenhar(kOS));
            QCOMPARE(reservas(), esperado);
        }
    }

    // Items that do not move stock, services, direct sales and invoiced lines are never
    // reserved; their reservations are zeroed like all of the order's.
    void itens_nunca_reservados()
    {
        // The items are non-moving, service, direct sale and invoiced, with reservations of 1 to
        // 4. Empenhar returns false because nothing can be reserved, yet every reservation is
        // still zeroed.
        item(1, u"P1"_s, 10, false);
        item(2, u"SV"_s, 10);
        item(3, u"DIR"_s, 10);
        item(4, u"P1"_s, 10, true, true);
        for (int n = 1; n <= 4; ++n)
            reserva(item_chave(n), n);
        QVERIFY(!Cls_Ordem_Servico().Empenhar(kOS));
        QCOMPARE(reservas(), u"01 MP=0 02 MP=0 03 MP=0 04 MP=0"_s);
    }

    void reserva_de_item_excluido_zerada()
    {
        item(1, u"P1"_s, 1);
        reserva(item_chave(99), 4);
        // Unlike a linked order, an unlinked one also zeroes the reservation on key 99, which
        // matches none of its items. Item 01 gets a new DEF reservation of 1.
        QVERIFY(Cls_Ordem_Servico().Empenhar(kOS));
        QCOMPARE(reservas(), u"01 DEF=1 99 MP=0"_s);
    }

    // A branch without a default warehouse reserves nothing: False, reservations as before.
    void filial_sem_almoxarifado_padrao()
    {
        // Branch '002' has a NULL default warehouse. The false result must come with both
        // reservations unchanged and no transaction left open.
        db->exec(u"UPDATE OS SET oser_site = '002' WHERE oser_pkey = '%1'"_s.arg(kOS));
        item(1, u"P1"_s, 10);
        reserva(item_chave(1), 3);
        reserva(item_chave(99), 4);
        QVERIFY(!Cls_Ordem_Servico().Empenhar(kOS));
        QCOMPARE(reservas(), u"01 MP=3 99 MP=4"_s);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    }

    void limpar_empenhos()
    {
        item(1, u"P1"_s, 10);
        reserva(item_chave(1), 3);
        reserva(item_chave(99), 4);
        // Only the order's item reservation goes from 3 to 0. Key 99 keeps 4, and no new
        // reservation is made.
        QVERIFY(Cls_Ordem_Servico().Limpar_Empenhos(kOS));
        QCOMPARE(reservas(), u"01 MP=0 99 MP=4"_s);
    }

    void atrelar_pedido_venda_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("esperado");
        const QString sem = u"-|-"_s;
        // The padded " FECH " must still match FECH. FECH closes the order, so the closing date is
        // filled. ABER only sets the status. An unknown or empty setting leaves both status and
        // date NULL, while the sales-order link is written in every row.
        QTest::newRow("status que encerra") << u" FECH "_s << u"FECH|2026-03-10 08:00:00"_s;
        QTest::newRow("status que não encerra") << u"ABER"_s << u"ABER|-"_s;
        QTest::newRow("status desconhecido") << u"XXX"_s << sem;
        QTest::newRow("sem status") << QString() << sem;
    }

    void atrelar_pedido_venda()
    {
        QFETCH(QString, setting);
        QFETCH(QString, esperado);
        db->exec(u"INSERT INTO os_status (osst_pkey, osst_encerra_os) VALUES ('FECH', 1), ('ABER', 0)"_s);
        db->exec(
            u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('ERP_FL_PV_CLOSE_OS_STAT', '%1')"_s.arg(setting));
        const QString pedido = u"{D3000000-0000-4000-8000-000000000001}"_s;
        // The third key matches no order and is passed over without failing. kTerceira is not in
        // the list, so it must stay "-|-|-".
        Cls_Ordem_Servico().Atrelar_Pedido_Venda({ kOS, kOutra, u"{D0000000-0000-4000-8000-0000000000FF}"_s }, pedido);
        const QString linha = u"IFNULL(oser_selo_fkey, '-')||'|'||IFNULL(oser_osst_fkey, '-')||'|'||"
                              u"IFNULL(oser_encerramento, '-')"_s;
        for (const QString& ordem : { kOS, kOutra })
            QCOMPARE(db->raw_text(u"SELECT %1 FROM OS WHERE oser_pkey = '%2'"_s.arg(linha, ordem)),
                     pedido + u'|' + esperado);
        QCOMPARE(db->raw_text(u"SELECT %1 FROM OS WHERE oser_pkey = '%2'"_s.arg(linha, kTerceira)), u"-|-|-"_s);
    }

    void apontamento_conferencia_data()
    {
        QTest::addColumn<QStringList>("apontamentos"); // "start|end or -|flag or -"
        QTest::addColumn<bool>("esperado");
        // The latest entry is the one with the latest start, not the last one inserted. In the
        // third row, the flag-1 entry is inserted second but starts earlier, so the answer is
        // false.
        QTest::newRow("último terminado de conferência")
            << QStringList { u"2026-03-01 08:00|2026-03-01 09:00|0"_s, u"2026-03-02 08:00|2026-03-02 09:00|1"_s }
            << true;
        QTest::newRow("último em aberto")
            << QStringList { u"2026-03-01 08:00|2026-03-01 09:00|1"_s, u"2026-03-02 08:00|-|1"_s } << false;
        QTest::newRow("último não é de conferência")
            << QStringList { u"2026-03-02 08:00|2026-03-02 09:00|0"_s, u"2026-03-01 08:00|2026-03-01 09:00|1"_s }
            << false;
        QTest::newRow("sinal nulo") << QStringList { u"2026-03-02 08:00|2026-03-02 09:00|-"_s } << false;
        QTest::newRow("sem apontamento") << QStringList() << false;
    }

    void apontamento_conferencia()
    {
        QFETCH(QStringList, apontamentos);
        QFETCH(bool, esperado);
        // The marker "-" becomes SQL NULL. Any other value is quoted.
        const auto sql = [](const QString& v) { return v == u"-"_s ? u"NULL"_s : u"'%1'"_s.arg(v); };
        for (const QString& a : apontamentos) {
            const QStringList p = a.split(u'|');
            db->exec(u"INSERT INTO OS_Apontamentos (osap_pkey, osap_oser_fkey, osap_data_inicio, osap_data_termino, "
                     u"osap_conferencia) VALUES (NEWID(), '%1', '%2', %3, %4)"_s.arg(
                         kOS, p[0], sql(p[1]), p[2] == u"-"_s ? u"NULL"_s : p[2]));
        }
        // Another order's entry does not count.
        db->exec(u"INSERT INTO OS_Apontamentos (osap_pkey, osap_oser_fkey, osap_data_inicio, osap_data_termino, "
                 u"osap_conferencia) VALUES (NEWID(), '%1', '2026-03-09 08:00', '2026-03-09 09:00', 1)"_s.arg(kOutra));
        // kOutra's entry starts on 03-09, later than any of kOS's, so it would decide the result
        // if entries were not filtered by order.
        QCOMPARE(Cls_Ordem_Servico().Possui_Apontamento_Conferencia(kOS), esperado);
    }

    // An issued document cancelled by stock reaches the order's reservation through production's
    // seam once its status says cancelled: what it billed is lacking again.
    void nota_cancelada_reserva_de_novo()
    {
        // The production hook into stock is removed right after the cancel and before any check. A
        // failing check therefore cannot leave the hook in place.
        production::instalar_no_estoque();
        const QString nota = u"{D2000000-0000-4000-8000-0000000000FF}"_s;
        item(1, u"P1"_s, 10);
        db->exec(u"INSERT INTO Moviment_Type (moty_pkey, moty_tipo, moty_movi_esto) VALUES ('SAI', 'S', 1)"_s);
        db->exec(
            u"INSERT INTO Fiscal_Document_Out (fiou_pkey, fiou_moty_fkey, fiou_stat) VALUES ('%1', 'SAI', '1')"_s.arg(
                nota));
        db->exec(u"INSERT INTO Fiscal_Document_Out_Item (fiot_pkey, fiot_fiou_fkey, fiot_prod_fkey, fiot_qty, "
                 u"fiot_osit_fkey) VALUES (NEWID(), '%1', 'P1', 4, '%2')"_s.arg(nota, item_chave(1)));
        // Before the cancel, 10 − 4 = 6 is reserved. Once the document is cancelled, the 4 it
        // billed are lacking again, giving 10.
        QVERIFY(Cls_Ordem_Servico().Empenhar(kOS));
        QCOMPARE(reservas(), u"01 DEF=6"_s);
        QString selo;
        const bool cancelada = Cls_Stock().Document_Out_Cancel(nota, true, true, selo);
        stock::definir_chamadas_producao({});
        QVERIFY(cancelada);
        QCOMPARE(reservas(), u"01 DEF=10"_s);
        // There is only one invoice line, so a count of 1 means the cancel unlinked that line from
        // the order item.
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Fiscal_Document_Out_Item WHERE fiot_osit_fkey IS NULL"_s).toInt(),
                 1);
    }
};

QTEST_GUILESS_MAIN(TestOrdemServicoEmpenho)

#include "tst_ordem_servico_empenho.moc"
