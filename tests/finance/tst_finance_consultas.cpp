// The finance queries: credit accounts, batch numbers, a document's position, settlements,
// credit balances, post-dated cheques, open accounts and the default cost centre.
#include "core/mod_Coletor.h"
#include "finance/Cls_FinanceMoviment.h"
#include "platform/Error.h"
#include "tests/support/TestDatabase.h"

#include <QLocale>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestFinanceConsultas : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

private slots:
    void init()
    {
        // A fresh database for each test; EMI has neither flag set, QUI sets mofi_quit and REN
        // sets mofi_renegociacao.
        db = std::make_unique<testsupport::SharedDatabase>();
        db->exec(uR"(
INSERT INTO Moviment_Finance_Type (mofi_pkey, mofi_quit, mofi_renegociacao) VALUES ('EMI', 0, 0), ('QUI', 1, 0), ('REN', 0, 1);
)"_s);
    }
    void cleanup()
    {
        mod_Coletor::encerrar_transacoes();
        db.reset();
        // Restores the locale that default_cost_centre_line changes.
        QLocale::setDefault(QLocale::c());
    }

    void credit_accounts_data()
    {
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<QString>("fornecedor");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("partes");
        // With both parties given, the customer is used and the supplier is ignored; with neither,
        // no key and no row.
        QTest::newRow("customer wins") << u"01000123"_s << u"01000999"_s << u"01001CL000123"_s << u"'01000123'|NULL"_s;
        QTest::newRow("supplier") << QString() << u"01000999"_s << u"01001DT000999"_s << u"NULL|'01000999'"_s;
        QTest::newRow("neither") << QString() << QString() << QString() << QString();
    }
    void credit_accounts()
    {
        QFETCH(QString, cliente);
        QFETCH(QString, fornecedor);
        QFETCH(QString, chave);
        QFETCH(QString, partes);
        Cls_FinanceMoviment fin;
        QCOMPARE(fin.Abrir_Conta_Credito(cliente, fornecedor), chave);
        // The second call returns the same key and adds no row, as the count of 1 below shows.
        QCOMPARE(fin.Abrir_Conta_Credito(cliente, fornecedor), chave);
        QCOMPARE(db->raw_text(u"SELECT count(*) || ':' || ifnull(group_concat(quote(bacc_cust_fkey) || '|' || "
                              "quote(bacc_dist_fkey) || '|' || bacc_owne_name || '|' || bacc_type || '|' || "
                              "bacc_site_fkey || '|' || bacc_regi_date), '') FROM Bank_Account"_s),
                 chave.isEmpty() ? u"0:"_s : u"1:"_s + partes + u"|CRÉDITO|4|01|2026-03-10 08:00:00"_s);
        // Opening the account leaves no transaction open.
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
        // Starts as "x", so the check below shows the call overwrites it, with the empty string
        // when no party is given.
        QString conta = u"x"_s;
        QCOMPARE(fin.GetSaldo_Credito(cliente, fornecedor, conta), 0.0);
        QCOMPARE(conta, chave);
    }

    void credit_balance_is_the_reconciled_one()
    {
        Cls_FinanceMoviment fin;
        const QString conta = fin.Abrir_Conta_Credito(u"01000123"_s, QString());
        db->exec(u"INSERT INTO Bank_Account_Moviment (bamo_pkey, bamo_bacc_fkey, bamo_data_seri, bamo_sequ, "
                 "bamo_data_refe, bamo_conc, bamo_valu, bamo_sald, bamo_sald_conc, bamo_sald_notc) VALUES ('B1', '%1', "
                 "'01032026', '001', '2026-03-01', 1, 40, 40, 40, NULL), ('B2', '%1', '01032026', '002', '2026-03-02', "
                 "0, 5, 45, NULL, 5)"_s.arg(conta));
        QString chave;
        // The result is 40, the reconciled balance, not 45.
        QCOMPARE(fin.GetSaldo_Credito(u"01000123"_s, QString(), chave), 40.0);
        QCOMPARE(chave, conta);
    }

    void next_batch_over_both_tables()
    {
        Cls_FinanceMoviment fin;
        // With no batch anywhere the next one is 1.
        QCOMPARE(fin.GetNext_Lote(), 1);
        db->exec(u"INSERT INTO Account_ToPay_Moviment (pamo_pkey, pamo_topa_fkey, pamo_sequ, pamo_lote) VALUES ('A', "
                 "'T', '001', 12); INSERT INTO Account_ToReceive_Moviment (remo_pkey, remo_tore_fkey, remo_sequ, "
                 "remo_lote) VALUES ('B', 'T', '001', 1000), ('C', 'T', '002', NULL)"_s);
        // The highest batch over both tables is 1000, from receivables, so the next is 1001; the
        // NULL is ignored.
        QCOMPARE(fin.GetNext_Lote(), 1001);
    }

    void position_of_a_document()
    {
        db->exec(uR"(
INSERT INTO Account_ToReceive (tore_pkey, tore_fiou_fkey, tore_valu, tore_valu_liqu) VALUES ('R1', 'NF1', 100, 60), ('R2', 'NF1', 50, 50), ('R3', 'NF1', 70, 70), ('R4', 'NF2', 5, 5);
INSERT INTO Account_ToReceive_Renegotiation (rere_pkey, rere_old__tore_fkey, rere_new__tore_fkey) VALUES ('N1', 'R9', 'R3');
INSERT INTO Account_ToReceive_Moviment (remo_pkey, remo_tore_fkey, remo_sequ, remo_mofi_fkey, remo_movi_date) VALUES
  ('R1001', 'R1', '001', 'QUI', '2026-03-02 10:00:00'), ('R2001', 'R2', '001', 'REN', '2026-03-04 09:00:00'),
  ('R2002', 'R2', '002', 'EMI', '2026-03-08 09:00:00'), ('R3001', 'R3', '001', 'QUI', '2026-03-09 09:00:00');
)"_s);
        Cls_FinanceMoviment fin;
        Currency emitido(7), pendente(7);
        QDateTime data;
        fin.Get_Account_Position(u"NF1"_s, emitido, pendente, data);
        // R3 came out of a renegotiation and is left out: emitted 100 + 50 = 150, pending 60 + 50
        // = 110.
        QCOMPARE(emitido, Currency(150));
        QCOMPARE(pendente, Currency(110));
        // The REN movement's time: R1's QUI is earlier, R2's EMI carries no quit or renegotiation
        // flag, and R3 is excluded.
        QCOMPARE(data, QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
        fin.Get_Account_Position(u"NF2"_s, emitido, pendente, data);
        // A document whose titles have no movement gets the 1900-01-01 placeholder.
        QCOMPARE(data, QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
        fin.Get_Account_Position(u"NF9"_s, emitido, pendente, data);
        // With no titles both amounts start at 7 and are reset to zero.
        QCOMPARE(emitido, Currency());
        QCOMPARE(pendente, Currency());
    }

    void pending_settlement_data()
    {
        QTest::addColumn<QString>("acerto");
        QTest::addColumn<double>("saldo");
        // AC1: the typed payments 40 + 9.509 minus the 20 posted; the expected 29.5 leaves out the
        // third decimal. The OUT payment of 100 is not counted.
        QTest::newRow("received, part posted") << u"AC1"_s << 29.5;
        // AC2 has only an untyped payment, so the result is 0 although 3 was posted.
        QTest::newRow("nothing typed") << u"AC2"_s << 0.0;
        // AC3: 5 typed minus 10 posted gives -5.
        QTest::newRow("more posted than received") << u"AC3"_s << -5.0;
    }
    void pending_settlement()
    {
        QFETCH(QString, acerto);
        QFETCH(double, saldo);
        db->exec(uR"(
INSERT INTO Account_Payment_Type (acpa_pkey, acpa_acerto_digitado) VALUES ('DIG', 1), ('OUT', 0);
INSERT INTO Acerto_Financeiro_Pagamento (afpg_pkey, afpg_acer_fkey, afpg_acpa_fkey, afpg_valor) VALUES
  ('1', 'AC1', 'DIG', 40), ('2', 'AC1', 'DIG', 9.509), ('3', 'AC1', 'OUT', 100), ('4', 'AC2', 'OUT', 10), ('5', 'AC3', 'DIG', 5);
INSERT INTO Account_ToReceive_Moviment (remo_pkey, remo_tore_fkey, remo_sequ, remo_acer_fkey, remo_valu) VALUES
  ('A', 'T', '001', 'AC1', 20), ('B', 'T', '002', 'AC2', 3), ('C', 'T', '003', 'AC3', 10);
)"_s);
        Cls_FinanceMoviment fin;
        QCOMPARE(fin.Get_Saldo_Pendente_Acerto(acerto), saldo);
    }

    // A cheque paying two of the customer's titles counts once; today's is not post-dated.
    void post_dated_cheques()
    {
        db->exec(uR"(
INSERT INTO Account_ToReceive (tore_pkey, tore_cust_fkey) VALUES ('R1', 'C1'), ('R2', 'C1'), ('R3', 'C2');
INSERT INTO Checks (chec_pkey, chec_valo, chec_cred_date) VALUES ('K1', 100, '2026-03-11 00:00:00'), ('K2', 30, '2026-03-10 23:59:59'), ('K3', 7, '2026-04-01');
INSERT INTO Checks_Account (chac_pkey, chac_chec_fkey, chac_tore_fkey) VALUES ('1', 'K1', 'R1'), ('2', 'K1', 'R2'), ('3', 'K2', 'R1'), ('4', 'K3', 'R3');
)"_s);
        Cls_FinanceMoviment fin;
        double total = -1;
        qint16 quantos = -1;
        // K1 pays R1 and R2 but counts once; K2 credits today and is not post-dated; K3 belongs to
        // C2.
        QVERIFY(fin.Get_Cheque_Predatado(u"C1"_s, total, quantos));
        QCOMPARE(total, 100.0);
        QCOMPARE(quantos, qint16(1));
        // A customer with no cheques gets false, and both outputs are zeroed.
        QVERIFY(!fin.Get_Cheque_Predatado(u"C9"_s, total, quantos));
        QCOMPARE(total, 0.0);
        QCOMPARE(quantos, qint16(0));
    }

    void open_accounts_data()
    {
        QTest::addColumn<QString>("vencimento"); // the oldest open title's due day; the server shows 2026-03-10
        QTest::addColumn<int>("tolerancia");
        QTest::addColumn<bool>("resposta");
        QTest::addColumn<bool>("vencido");
        // R2 is not due yet, and R3 is fully paid (liquid value 0), so only R1's due date decides
        // the result.
        QTest::newRow("no tolerance") << u"2026-03-07"_s << 0 << true << true;
        QTest::newRow("within the tolerance") << u"2026-03-07"_s << 5 << false << true;
        // Exactly five days late with a tolerance of 5 already reports the account, so the
        // tolerance boundary counts as late.
        QTest::newRow("five days late") << u"2026-03-05"_s << 5 << true << true;
        QTest::newRow("due today") << u"2026-03-10"_s << 5 << true << false;
        QTest::newRow("not due yet") << u"2026-03-20"_s << 0 << true << false;
    }
    void open_accounts()
    {
        QFETCH(QString, vencimento);
        QFETCH(int, tolerancia);
        QFETCH(bool, resposta);
        QFETCH(bool, vencido);
        db->exec(
            u"INSERT INTO Account_ToReceive (tore_pkey, tore_cust_fkey, tore_valu, tore_valu_liqu, tore_due__date) "
            "VALUES ('R1', 'C1', 10, 10, '%1'), ('R2', 'C1', 10, 10, '2026-03-25'), ('R3', 'C1', 10, 0, "
            "'2026-01-01')"_s.arg(vencimento));
        db->exec(u"INSERT INTO Account_ToPay (topa_pkey, topa_dist_fkey, topa_valu, topa_valu_liqu, topa_due__date) "
                 "VALUES ('P1', 'D1', 10, 10, '%1')"_s.arg(vencimento));
        Cls_FinanceMoviment fin;
        // Nature 1 is payable and is looked up by supplier D1; nature 2 is receivable and is
        // looked up by customer C1.
        for (int natureza : { 1, 2 }) {
            // Starts opposite to the expected value, so the check shows the call writes it.
            bool atraso = !vencido;
            QCOMPARE(fin.HasAccount_Pendent(natureza, natureza == 1 ? u"D1"_s : u"C1"_s, atraso, qint16(tolerancia)),
                     resposta);
            QCOMPARE(atraso, vencido);
        }
        bool atraso = true;
        // No titles gives false and clears the overdue flag.
        QVERIFY(!fin.HasAccount_Pendent(2, u"C9"_s, atraso, 0));
        QVERIFY(!atraso);
        try {
            fin.HasAccount_Pendent(3, u"C1"_s, atraso, 0);
            QFAIL("no error");
        } catch (const platform::Error& e) {
            QCOMPARE(e.description(), u"Natureza do título inválida. Aceito somente \"A Pagar\" ou \"A Receber\""_s);
        }
    }

    void default_cost_centre_line()
    {
        // Brazilian Portuguese formats the percentages with a decimal comma.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        db->exec(u"INSERT INTO Account (acco_pkey, acco_desc, acco_default) VALUES ('003', ' Produção ', 0), ('009', "
                 "'Geral', 1); INSERT INTO site (site_code, site_default_acco_fkey) VALUES ('F1', '003'), ('F2', "
                 "NULL)"_s);
        Cls_FinanceMoviment fin;
        QString chave;
        const QString linha = fin.Pegar_Centro_Custo_Padrao_Combo(u"F1"_s, chave);
        QCOMPARE(chave, u"003"_s);
        QCOMPARE(linha,
                 u"Produção"_s + QString(27, u' ') + u" |     100,00%"_s + QString(200, u' ') + u"100,00"_s
                     + QString(200, u' ') + u"003"_s);
        // A site with no default account falls back to the account marked acco_default.
        QVERIFY(fin.Pegar_Centro_Custo_Padrao_Combo(u"F2"_s, chave).endsWith(u"009"_s));
        QCOMPARE(chave, u"009"_s);
        db->exec(u"UPDATE Account SET acco_default = 0"_s);
        // With no default anywhere, both the line and the key come back empty.
        QCOMPARE(fin.Pegar_Centro_Custo_Padrao_Combo(u"F9"_s, chave), QString());
        QCOMPARE(chave, QString());
    }
};

QTEST_GUILESS_MAIN(TestFinanceConsultas)
#include "tst_finance_consultas.moc"
