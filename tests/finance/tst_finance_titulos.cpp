// Titles to pay and to receive: codes and keys, the columns written, load and update, the
// issue movement's outcome, and a failure at every statement.
#include "core/mod_Coletor.h"
#include "finance/Cls_FinanceMoviment.h"
#include "platform/Error.h"
#include "platform/db/Clock.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using platform::db::WorkstationClock;

namespace {

// Issue (nominal and net +1); interest, fine and both, for the totals.
const QString kFixture = uR"(
INSERT INTO KYX_User (cuse_pkey, cuse_alia, cuse_empl_fkey) VALUES ('0000000000', 'padrao', 'EMP01');
INSERT INTO Moviment_Finance_Type (mofi_pkey, mofi_desc, mofi_valo_nomina, mofi_valo_liquid, mofi_juros, mofi_multa, mofi_desconto)
VALUES ('EMI', 'Emissão', 1, 1, 0, 0, 0), ('JUR', 'Juros', 0, 1, 1, 0, 0), ('MUL', 'Multa', 0, 1, 0, 1, 0),
       ('JMU', 'Juros e multa', 0, 1, 1, 1, 0), ('DES', 'Desconto', 0, -1, 0, 0, 1);
)"_s;

// Tests payable (Cls_FinanceMoviment_TOPA) and receivable (Cls_FinanceMoviment_TORE) titles. The
// areas covered are key numbering from the database name, the workstation year and a per-company,
// per-year counter; the columns Add writes and that Load followed by Update preserves; rebate
// percentages; and totals of fine, interest and discount. db->fail_statement(n) makes the nth
// statement throw, and the loop tests raise n until Add succeeds, comparing the tables listed here
// before and after each failure. init seeds the fixture, sets the database name and fixes the
// workstation clock. cleanup closes any transaction a test left open, drops the database and
// restores the clock.
const QStringList kTabelas = { u"Account_ToPay"_s, u"Account_ToPay_Account"_s, u"Account_ToPay_Moviment"_s,
                               u"Account_ToReceive"_s, u"Account_ToReceive_Moviment"_s };

// Takes a snapshot of every watched table as text; equal snapshots before and after a call show
// that it wrote nothing to them.
QString estado(testsupport::SharedDatabase& db)
{
    QStringList textos;
    for (const QString& tabela : kTabelas)
        textos << tabela + u'=' + db.table_text(tabela);
    return textos.join(u'\n');
}

// Sets every field, so that the column checks cover them all; "F1" is the value later found in
// topa_site.
void preencher(Cls_FinanceMoviment_TOPA& t)
{
    t.Documento = u"NF 123"_s;
    t.Descricao = u"Compra de aço"_s;
    t.Mofi_Fkey = u"EMI"_s;
    t.Cash_Flow_Fkey = u"CF1"_s;
    t.Dist_Fkey = u"01000123"_s;
    t.DataImpressao = u"05/06/2025"_s;
    t.DataVencimento = u"05/07/2025"_s;
    t.DataEmissao = u"04/06/2025 10:30:00"_s;
    t.ValorEmissao = Currency::from_text(u"150.25"_s);
    t.Tyde_Fkey = u"DUP"_s;
    t.Stde_Fkey = u"A"_s;
    t.NumeroParcela = u"2"_s;
    t.PlanoContas_Fkey = u"2.1.01"_s;
    t.BancoPortador_Fkey = u"341"_s;
    t.Observacao = u" memo "_s;
    t.Nota_Fkey = u"NFE1"_s;
    t.Position_Fkey = u"CART"_s;
    t.Payment_Type_Fkey = u"BOL"_s;
    t.Data_Carteira = u"06/06/2025"_s;
    t.Baixa_Bank_Fkey = u"237"_s;
    t.Auditado = true;
    t.Acer_Fkey = u"ACER1"_s;
    t.Selo_Fkey = u"SELO1"_s;
    t.Nota_Fiou_Pkey = u"FIOU1"_s;
    t.Arrecadacao_Codigo = u"GPS"_s;
    t.Arrecadacao_UF = u"SP"_s;
    t.Arrecadacao_Documento = u"D1"_s;
    t.Arrecadacao_Autenticacao = u"AUT"_s;
    t.Projeto_ID = u"42"_s;
    t.setFilial(u"F1"_s);
}

// Besides the payable's fields, sets the card, instalment and rebate fields. The spaces in " 9988
// " test that the authorization is trimmed on write.
void preencher(Cls_FinanceMoviment_TORE& t)
{
    t.Documento = u"NF 555"_s;
    t.Descricao = u"Venda"_s;
    t.Mofi_Fkey = u"EMI"_s;
    t.Cash_Flow_Fkey = u"CF2"_s;
    t.Cust_Fkey = u"01000777"_s;
    t.DataImpressao = u"05/06/2025"_s;
    t.DataVencimento = u"05/07/2025"_s;
    t.DataEmissao = u"04/06/2025"_s;
    t.ValorEmissao = Currency::from_text(u"80.5"_s);
    t.Tyde_Fkey = u"DUP"_s;
    t.Stde_Fkey = u"A"_s;
    t.NumeroParcela = u"1"_s;
    t.CentroCusto_Fkey = u"003"_s;
    t.PlanoContas_Fkey = u"1.1.01"_s;
    t.BancoPortador_Fkey = u"341"_s;
    t.Observacao = u"memo"_s;
    t.Nota_Fkey = u"FIOU9"_s;
    t.Position_Fkey = u"CART"_s;
    t.Payment_Type_Fkey = u"BOL"_s;
    t.Data_Carteira = u"06/06/2025"_s;
    t.Selo_Fkey = u"PED9"_s;
    t.Baixa_Bank_Fkey = u"237"_s;
    t.Auditado = true;
    t.Acer_Fkey = u"ACER2"_s;
    t.Afpg_Fkey = u"AFPG2"_s;
    t.Oser_Fkey = u"OS2"_s;
    t.Crca_Fkey = u"VISA"_s;
    t.Crdmg_id = u"7"_s;
    t.Cartao_Autorizacao = u" 9988 "_s;
    t.Sequencia_Final = 3;
    t.Rebate_Percentual = 97.5;
    t.setFilial(u"F2"_s);
}

// Payment types and their rebate restrictions; an issued document NF1 (its part NF1-B groups
// into it) with three card receivables, one in cash and one renegotiated card receivable.
const QString kRebates = uR"(
INSERT INTO Account_Payment_Type (acpa_pkey) VALUES ('CARTAO'), ('DINHEIRO');
INSERT INTO Account_Payment_Type_Restr (acptr_pkey, acptr_acpa_fkey, acptr_crca_pkey, acptr_restricao_qtde, acptr_percentual_rebate)
VALUES ('R1', 'CARTAO', 'VISA', 3, 97.5), ('R2', 'CARTAO', NULL, 3, 95), ('R3', 'DINHEIRO', NULL, 1, 99), ('R4', 'CARTAO', 'VISA', 2, 98.129);
INSERT INTO Account_ToReceive (tore_pkey, tore_fiou_fkey, tore_acpa_fkey, tore_crca_fkey, tore_sequ_final, tore_selo_fkey)
VALUES ('T1', 'NF1', 'CARTAO', 'VISA', 1, NULL), ('T2', 'NF1', 'CARTAO', 'VISA', 1, NULL), ('T3', 'NF1', 'CARTAO', 'VISA', 1, NULL),
       ('T4', 'NF1', 'DINHEIRO', NULL, 5, 'PED1'), ('T5', 'NF1', 'CARTAO', 'VISA', 2, NULL), ('T6', 'NF2', 'CARTAO', NULL, 3, 'PED1');
INSERT INTO Account_ToReceive_Renegotiation (rere_pkey, rere_old__tore_fkey, rere_new__tore_fkey) VALUES ('RN1', 'T5', 'TX');
INSERT INTO Fiscal_Document_Out_Ex (fiex_fiou_fkey, fiex_grupo_fiou_fkey) VALUES ('NF1-B', 'NF1');
INSERT INTO Sell_Order_ToReceive (seto_pkey, seto_acpa_fkey, seto_crca_fkey, seto_sequ_final) VALUES ('SETO1', 'DINHEIRO', NULL, 1);
)"_s;

// Returns one "key:sequ_final:rebate" entry per receivable, ordered by key, with "-" where the
// rebate is NULL.
QString rebates(testsupport::SharedDatabase& db)
{
    return db.raw_text(
        u"SELECT group_concat(tore_pkey || ':' || tore_sequ_final || ':' || ifnull(tore_rebate_percentual, "
        "'-'), ' ') FROM (SELECT * FROM Account_ToReceive ORDER BY tore_pkey)"_s);
}

} // namespace

class TestFinanceTitulos : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    // Adds a minimal payable with value 100 and returns the key Add produced; transacao passes
    // through, so numbering can be checked both inside and outside a transaction.
    QString pagar(bool transacao = true, const QString& tipo = u"EMI"_s)
    {
        Cls_FinanceMoviment_TOPA t;
        t.Mofi_Fkey = tipo;
        t.ValorEmissao = Currency(100);
        QString chave;
        t.Add(transacao, chave);
        return chave;
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        db->exec(kFixture);
        // The title key's prefix depends on this name, as the numbering data rows show.
        mod_Coletor::gsDatabase_Name = u"fabrica"_s;
        // The workstation's year, not the server's (2026), numbers the titles.
        WorkstationClock::set_fixed(QDateTime(QDate(2025, 6, 10), QTime(9, 0)));
    }
    void cleanup()
    {
        // A failed or throwing test can leave a transaction open, which would leak into the next
        // test's database.
        mod_Coletor::encerrar_transacoes();
        db.reset();
        WorkstationClock::reset();
    }

    // existentes is a ";" list of "ente,year,code" rows to insert first. chave is the expected
    // key: a five-character prefix, the four-digit year, then the code from position 9 on.
    void payable_codes_number_per_company_and_year_data()
    {
        QTest::addColumn<QString>("banco");
        QTest::addColumn<QString>("existentes");
        QTest::addColumn<QString>("chave");
        QTest::newRow("first") << u"fabrica"_s << QString() << u"FAACB2025000001"_s;
        QTest::newRow("short name") << u"ab"_s << QString() << u"000AB2025000001"_s;
        // Codes are compared as numbers: 000010 is the highest, so the next is 000011, padded to
        // six digits.
        QTest::newRow("as numbers") << u"fabrica"_s << u"01,2025,000009;01,2025,000010"_s << u"FAACB2025000011"_s;
        // Rows of another year (2024) or another company (02) do not count, so numbering starts at
        // 000001.
        QTest::newRow("other year and company")
            << u"fabrica"_s << u"01,2024,000050;02,2025,000070"_s << u"FAACB2025000001"_s;
        // 999999 + 1 grows to seven digits instead of wrapping, and the next after 1000000 is
        // 1000001.
        QTest::newRow("past six digits") << u"fabrica"_s << u"01,2025,999999"_s << u"FAACB20251000000"_s;
        QTest::newRow("past seven digits") << u"fabrica"_s << u"01,2025,1000000"_s << u"FAACB20251000001"_s;
        // The non-numeric 00012A is ignored; the highest number is 3, so the next is 000004.
        QTest::newRow("not a number") << u"fabrica"_s << u"01,2025,00012A;01,2025,000003"_s << u"FAACB2025000004"_s;
    }
    void payable_codes_number_per_company_and_year()
    {
        QFETCH(QString, banco);
        QFETCH(QString, existentes);
        QFETCH(QString, chave);
        mod_Coletor::gsDatabase_Name = banco;
        int n = 0;
        for (const QString& linha : existentes.split(u';', Qt::SkipEmptyParts)) {
            const QStringList p = linha.split(u',');
            db->exec(u"INSERT INTO Account_ToPay (topa_pkey, topa_ente, topa_year, topa_code) VALUES ('X%1', '%2', "
                     "'%3', '%4')"_s.arg(++n)
                         .arg(p[0], p[1], p[2]));
        }
        Cls_FinanceMoviment_TOPA t;
        // GetNewCode does not consume the code, so the Add that follows gets the same one.
        QCOMPARE(t.GetNewCode(), chave.mid(9));
        QCOMPARE(pagar(), chave);
        // ente is stored as 01, and the EMI type raises both the nominal and the net value to the
        // issue amount of 100.
        QCOMPARE(db->raw_text(u"SELECT topa_ente || '|' || topa_year || '|' || topa_code || '|' || topa_valu || '|' || "
                              "topa_valu_liqu FROM Account_ToPay WHERE topa_pkey = '%1'"_s.arg(chave)),
                 u"01|2025|%1|100|100"_s.arg(chave.mid(9)));
    }

    // Payables and receivables keep separate counters, and Add numbers titles whether or not it
    // runs in a transaction.
    void payable_then_receivable_number_apart()
    {
        QCOMPARE(pagar(), u"FAACB2025000001"_s);
        QCOMPARE(pagar(false), u"FAACB2025000002"_s);
        Cls_FinanceMoviment fin;
        fin.Account_ToReceive().Mofi_Fkey = u"EMI"_s;
        QString chave;
        QVERIFY(fin.Account_ToReceive().Add(true, chave));
        QCOMPARE(chave, u"FAACB2025000001"_s);
        QVERIFY(fin.Account_ToReceive().Add(false, chave));
        QCOMPARE(chave, u"FAACB2025000002"_s);
        QCOMPARE(fin.Account_ToReceive().GetNewCode(), u"000003"_s);
    }

    // A sequence of 0 is stored as 1, and a blank note is stored as NULL.
    void receivable_columns_as_written_data()
    {
        QTest::addColumn<int>("sequencia");
        QTest::addColumn<QString>("nota");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("instalments never set") << 0 << u" "_s << u"1|NULL"_s;
        QTest::newRow("three instalments, a document") << 3 << u"NF7"_s << u"3|NF7"_s;
    }
    void receivable_columns_as_written()
    {
        QFETCH(int, sequencia);
        QFETCH(QString, nota);
        QFETCH(QString, esperado);
        Cls_FinanceMoviment_TORE t;
        preencher(t);
        // The outer spaces are trimmed and the 25 characters left are kept whole.
        t.Documento = u" 1234567890123456789012345 "_s;
        t.Sequencia_Final = qint16(sequencia);
        t.Nota_Fkey = nota;
        QString chave;
        QVERIFY(t.Add(true, chave));
        // Besides the data row, checks the trimmed authorization, the cost centre written to
        // tore_acco_fkey, a net value equal to the issue value, and the default user's employee
        // EMP01 as the registrant.
        QCOMPARE(db->raw_text(u"SELECT tore_sequ_final || '|' || ifnull(tore_fiou_fkey, 'NULL') || '|' || "
                              "tore_docu_numb || '|' || tore_numero_autorizacao || '|' || tore_crdmg_id || '|' || "
                              "tore_acco_fkey || '|' || tore_valu_liqu || '|' || tore_regi_empl_fkey FROM "
                              "Account_ToReceive"_s),
                 esperado + u"|1234567890123456789012345|9988|7|003|80.5|EMP01"_s);
        // The issue movement's key is the title key followed by 001, and it carries the full issue
        // value.
        QCOMPARE(db->raw_text(u"SELECT remo_pkey || '|' || remo_valu FROM Account_ToReceive_Moviment"_s),
                 u"FAACB2025000001001|80.5"_s);
    }

    void loaded_receivable_updated_keeps_every_column()
    {
        Cls_FinanceMoviment_TORE t;
        preencher(t);
        QString chave;
        QVERIFY(t.Add(true, chave));
        const QString antes = estado(*db);
        Cls_FinanceMoviment_TORE outro;
        QVERIFY(outro.Load(chave));
        QCOMPARE(outro.ValorLiquido(), Currency::from_text(u"80.5"_s));
        // Updating with the loaded values must rewrite every column to what Add stored, or the
        // snapshots would differ.
        QVERIFY(outro.Update(chave));
        QCOMPARE(estado(*db), antes);
        // An unknown key returns false, leaves the tables alone and closes its own transaction.
        QVERIFY(!outro.Update(u"NENHUM"_s));
        QCOMPARE(estado(*db), antes);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    }

    void receivable_add_fails_at_each_statement()
    {
        const QString antes = estado(*db);
        // Each pass fails one statement further along; the first pass that succeeds has seen every
        // earlier statement fail once, each time rolling back fully. The transaction flag
        // alternates between passes.
        for (int n = 1;; ++n) {
            db->fail_statement(n);
            Cls_FinanceMoviment_TORE t;
            preencher(t);
            QString chave;
            try {
                QVERIFY(t.Add(n % 2 == 1, chave));
                // Guards against the loop ending early because fail_statement had no effect.
                QVERIFY2(n > 6, "too few statements failed");
                break;
            } catch (const platform::Error&) {
                mod_Coletor::encerrar_transacoes();
                QVERIFY2(estado(*db) == antes, qPrintable(u"statement %1"_s.arg(n)));
            }
        }
    }

    // Open totals per customer, and the discounted titles' total (every one, not the first).
    void pending_totals_of_a_customer()
    {
        // A2 and A3 sit in the discounting position DESC and hold QUI (settlement) movements. A3's
        // EMI movement of 99 must not count toward the discounted total.
        db->exec(uR"(
INSERT INTO Account_Position (acpo_pkey, acpo_desconto_titulo) VALUES ('DESC', 1), ('NORM', 0);
INSERT INTO Moviment_Finance_Type (mofi_pkey, mofi_valo_liquid, mofi_quit) VALUES ('QUI', -1, 1);
INSERT INTO Account_ToReceive (tore_pkey, tore_cust_fkey, tore_valu_liqu, tore_acpo_fkey)
VALUES ('A1', 'C1', 10.555, 'NORM'), ('A2', 'C1', 0, 'DESC'), ('A3', 'C1', 0, 'DESC'), ('A4', 'C2', 7, 'DESC'), ('A5', 'C2', 0, 'DESC');
INSERT INTO Account_ToReceive_Moviment (remo_pkey, remo_tore_fkey, remo_sequ, remo_mofi_fkey, remo_valu)
VALUES ('A2001', 'A2', '001', 'QUI', 20), ('A3001', 'A3', '001', 'QUI', 30.25), ('A3002', 'A3', '002', 'EMI', 99), ('A5001', 'A5', '001', 'QUI', 4);
)"_s);
        Cls_FinanceMoviment_TORE t;
        double descontado = -1;
        // A1's 10.555 is cut, not rounded, to 10.55, and the DESC titles have zero net. Discounted
        // total: 20 + 30.25 = 50.25.
        QCOMPARE(t.GetPendent_New(u"C1"_s, descontado), Currency::from_text(u"10.55"_s));
        QCOMPARE(descontado, 50.25);
        // A blank customer covers all customers: 10.555 + 7 = 17.555, cut to 17.55; discounted
        // total 50.25 + 4 = 54.25.
        QCOMPARE(t.GetPendent_New(u" "_s, descontado), Currency::from_text(u"17.55"_s));
        QCOMPARE(descontado, 54.25);
        QCOMPARE(t.GetPendent_New(u"C9"_s, descontado), Currency());
        // With no titles, the discounted total is reset to 0 rather than left at its incoming -1.
        QCOMPARE(descontado, 0.0);
    }

    void receivable_fine_and_interest()
    {
        Cls_FinanceMoviment_TORE t;
        t.Mofi_Fkey = u"EMI"_s;
        QString chave;
        QVERIFY(t.Add(true, chave));
        double multa = -1, juros = -1;
        t.Get_Valor_Juros_Multa(chave, multa, juros);
        QCOMPARE(QList<double>({ multa, juros }), QList<double>({ 0, 0 }));
        Cls_FinanceMoviment fin;
        // JUR adds 5 to interest and JMU adds 5 to both, so fine becomes 5 and interest 10. Nature
        // 2 marks the movement as a receivable's.
        for (const QString& tipo : { u"JUR"_s, u"JMU"_s }) {
            QDateTime d(QDate(1900, 1, 1), QTime(0, 0));
            QVERIFY(fin.Add_Account_Moviment(true, 2, tipo, chave, QString(), Currency(5), QString(), d, 0, false,
                                             QString(), QString(), QString(), QString(), QString()));
        }
        t.Get_Valor_Juros_Multa(chave, multa, juros);
        QCOMPARE(QList<double>({ multa, juros }), QList<double>({ 5, 10 }));
    }

    void rebate_lookups_data()
    {
        QTest::addColumn<QString>("acpa");
        QTest::addColumn<QString>("crca");
        QTest::addColumn<int>("parcelas");
        QTest::addColumn<double>("percentual");
        QTest::newRow("card operator") << u"CARTAO"_s << u"VISA"_s << 3 << 97.5;
        // With no operator, the restriction whose operator is NULL applies (R2, 95).
        QTest::newRow("no operator: the NULL row") << u"CARTAO"_s << QString() << 3 << 95.0;
        // When no restriction matches the count or the operator, the result is 100.
        QTest::newRow("another count") << u"CARTAO"_s << u"VISA"_s << 4 << 100.0;
        QTest::newRow("another operator") << u"CARTAO"_s << u"MASTER"_s << 3 << 100.0;
        QTest::newRow("no payment type") << QString() << u"VISA"_s << 3 << 100.0;
        // R4's 98.129 is cut to two decimals, giving 98.12.
        QTest::newRow("cut to two decimals") << u"CARTAO"_s << u"VISA"_s << 2 << 98.12;
    }
    void rebate_lookups()
    {
        QFETCH(QString, acpa);
        QFETCH(QString, crca);
        QFETCH(int, parcelas);
        QFETCH(double, percentual);
        db->exec(kRebates);
        Cls_FinanceMoviment_TORE t;
        QCOMPARE(t.Pegar_Percentual_Rebate_2(acpa, crca, qint16(parcelas)), percentual);
    }

    void rebate_of_stored_receivables()
    {
        db->exec(kRebates);
        Cls_FinanceMoviment_TORE t;
        // With neither a title nor an order, the result is 0, while an unknown title gives 100.
        QCOMPARE(t.Pegar_Percentual_Rebate_1(QString(), QString()), 0.0);
        QCOMPARE(t.Pegar_Percentual_Rebate_1(u"NADA"_s, QString()), 100.0);
        // For sell order SETO1 (DINHEIRO, 1 instalment), R3 applies and gives 99.
        QCOMPARE(t.Pegar_Percentual_Rebate_1(QString(), u"SETO1"_s), 99.0);
        // When a title is given, its own payment data decide: T6 is CARTAO with no operator and 3
        // instalments, so 95.
        QCOMPARE(t.Pegar_Percentual_Rebate_1(u"T6"_s, u"SETO1"_s), 95.0);

        // T5 (VISA, 2 instalments) gets 98.12. For order PED1, T4 with 5 instalments matches
        // nothing and gets 100, and T6 gets 95.
        t.Calcular_Rebate_Titulo(u"T5"_s);
        t.Calcular_Rebate_Pedido(u"PED1"_s);
        QCOMPARE(rebates(*db), u"T1:1:- T2:1:- T3:1:- T4:5:100 T5:2:98.12 T6:3:95"_s);

        // The document's part is processed as its grouping document, whose key the caller gets.
        QString nota = u"NF1-B"_s;
        // The document recounts its receivables by payment data: the three VISA titles get
        // sequence 3 and 97.5, and T4 gets sequence 1 and 99. T5, the old side of renegotiation
        // RN1, keeps its values.
        t.Calcular_Rebate_Nota(nota);
        QCOMPARE(nota, u"NF1"_s);
        QCOMPARE(rebates(*db), u"T1:3:97.5 T2:3:97.5 T3:3:97.5 T4:1:99 T5:2:98.12 T6:3:95"_s);
        // The document calculation opens and closes its own transaction.
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    }

    void rebates_without_restrictions_change_nothing()
    {
        db->exec(kRebates);
        db->exec(u"DELETE FROM Account_Payment_Type_Restr"_s);
        const QString antes = rebates(*db);
        Cls_FinanceMoviment_TORE t;
        // With no restrictions, a stored title gives 0 while the direct lookup gives 100; neither
        // path writes a rebate.
        QCOMPARE(t.Pegar_Percentual_Rebate_1(u"T1"_s, QString()), 0.0);
        QCOMPARE(t.Pegar_Percentual_Rebate_2(u"CARTAO"_s, u"VISA"_s, 3), 100.0);
        QString nota = u"NF1-B"_s;
        t.Calcular_Rebate_Nota(nota);
        t.Calcular_Rebate_Titulo(u"T1"_s);
        t.Calcular_Rebate_Pedido(u"PED1"_s);
        QCOMPARE(rebates(*db), antes);
    }

    // A failure mid-document leaves every receivable as it was.
    void rebate_of_a_document_fails_whole()
    {
        db->exec(kRebates);
        const QString antes = rebates(*db);
        for (int n = 1;; ++n) {
            db->fail_statement(n);
            Cls_FinanceMoviment_TORE t;
            QString nota = u"NF1"_s;
            try {
                t.Calcular_Rebate_Nota(nota);
                // Guards against ending the loop before at least ten statements have been failed.
                QVERIFY(n > 10);
                break;
            } catch (const platform::Error&) {
                mod_Coletor::encerrar_transacoes();
                QVERIFY2(rebates(*db) == antes, qPrintable(u"statement %1"_s.arg(n)));
            }
        }
    }

    // The document is cut to 20 characters, then trimmed to 19. An empty print date becomes
    // 1900-01-01, and blank portfolio date, note and project become NULL. Instalment "2" is stored
    // as 0002, and the registration date keeps the issue time.
    void payable_columns_as_written()
    {
        Cls_FinanceMoviment_TOPA t;
        preencher(t);
        t.Documento = u"1234567890123456789 12345"_s;
        t.DataImpressao.clear();
        t.Data_Carteira = u"  "_s;
        t.Nota_Fkey = u" "_s;
        t.Projeto_ID.clear();
        t.Add_Account(u"003"_s, 25);
        t.Add_Account(u"004"_s, 74.6);
        // A second share for 003 does not replace the first; the stored rows keep 25 for 003 and
        // 74.6 for 004, and the title's own account stays NULL.
        t.Add_Account(u"003"_s, 50);
        QString chave;
        QVERIFY(t.Add(true, chave));
        QCOMPARE(chave, u"FAACB2025000001"_s);
        QCOMPARE(db->raw_text(u"SELECT topa_docu_numb || '|' || topa_prin_date || '|' || ifnull(topa_data_carteira, "
                              "'NULL') || '|' || ifnull(topa_fiin_fkey, 'NULL') || '|' || ifnull(topa_proj_fkey, "
                              "'NULL') || '|' || topa_sequ || '|' || topa_regi_empl_fkey || '|' || topa_site || '|' || "
                              "ifnull(topa_acco_fkey, 'NULL') || '|' || topa_regi_date FROM Account_ToPay"_s),
                 u"1234567890123456789|1900-01-01 00:00:00|NULL|NULL|NULL|0002|EMP01|F1|NULL|2025-06-04 10:30:00"_s);
        QCOMPARE(db->raw_text(u"SELECT group_concat(toac_pkey || ',' || toac_acco_fkey || ',' || toac_percent, ';') "
                              "FROM (SELECT * FROM Account_ToPay_Account ORDER BY toac_pkey)"_s),
                 u"FAACB202500000100300025,003,25;FAACB202500000100400075,004,74.6"_s);
        // The issue movement 001 carries the issue value, 150.25.
        QCOMPARE(db->raw_text(u"SELECT pamo_pkey || '|' || pamo_valu FROM Account_ToPay_Moviment"_s),
                 u"FAACB2025000001001|150.25"_s);
    }

    // The document (20) and the description (120) cut to their columns keep whole characters: an
    // emoji straddling the cut is left out, one before it kept, and none comes back as "?".
    void payable_texts_cut_keep_whole_characters_data()
    {
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("documento_lido");
        QTest::addColumn<QString>("descricao_lido");
        // This emoji is two UTF-16 units. After 19 D's it would straddle the 20-unit cut, so it is
        // dropped; after 18 D's it ends at 20 and is kept.
        const QString riso = u"\U0001F600"_s;
        const QString d19 = QString(19, u'D');
        const QString t119 = QString(119, u'T');
        QTest::newRow("pair at the cut") << d19 + riso + u"X"_s << t119 + riso + u"X"_s << d19 << t119;
        QTest::newRow("pair before the cut")
            << QString(18, u'D') + riso + u"XY"_s << QString(118, u'T') + riso + u"XY"_s << QString(18, u'D') + riso
            << QString(118, u'T') + riso;
    }
    void payable_texts_cut_keep_whole_characters()
    {
        QFETCH(QString, documento);
        QFETCH(QString, descricao);
        QFETCH(QString, documento_lido);
        QFETCH(QString, descricao_lido);
        Cls_FinanceMoviment_TOPA t;
        preencher(t);
        t.Documento = documento;
        t.Descricao = descricao;
        QString chave;
        QVERIFY(t.Add(true, chave));
        Cls_FinanceMoviment_TOPA lido;
        QVERIFY(lido.Load(chave));
        QCOMPARE(lido.Documento, documento_lido);
        QCOMPARE(lido.Descricao, descricao_lido);

        // Update must cut the same way Add does, without leaving half of a pair.
        lido.Documento = documento;
        lido.Descricao = descricao;
        QVERIFY(lido.Update(chave));
        QVERIFY(lido.Load(chave));
        QCOMPARE(lido.Documento, documento_lido);
        QCOMPARE(lido.Descricao, descricao_lido);
    }

    // Every column Update writes survives Load then Update; the fiscal document is never cleared.
    void loaded_title_updated_keeps_every_column()
    {
        Cls_FinanceMoviment_TOPA t;
        preencher(t);
        t.Add_Account(u"003"_s, 25);
        QString chave;
        QVERIFY(t.Add(true, chave));
        const QString antes = estado(*db);

        Cls_FinanceMoviment_TOPA outro;
        QVERIFY(outro.Load(chave));
        QCOMPARE(outro.Pkey(), chave);
        QCOMPARE(outro.ValorLiquido(), Currency::from_text(u"150.25"_s));
        QVERIFY(outro.Update(chave));
        QCOMPARE(estado(*db), antes);

        // Clearing the note on Update keeps the stored fiscal document NFE1, while the document
        // number does change.
        outro.Nota_Fkey.clear();
        outro.Documento = u"NOVO"_s;
        QVERIFY(outro.Update(chave));
        QCOMPARE(db->raw_text(u"SELECT topa_fiin_fkey || '|' || topa_docu_numb FROM Account_ToPay"_s), u"NFE1|NOVO"_s);
        QVERIFY(!outro.Load(u"NENHUM"_s));
    }

    // An unknown key: false, and the shares stored under it stay.
    void update_of_unknown_title_changes_nothing()
    {
        // A share stored under a key that has no title; a failed Update must not replace or delete
        // it.
        db->exec(u"INSERT INTO Account_ToPay_Account (toac_pkey, toac_topa_fkey, toac_acco_fkey, toac_percent) VALUES "
                 "('K1', 'NENHUM', '003', 10)"_s);
        const QString antes = estado(*db);
        Cls_FinanceMoviment_TOPA t;
        t.Add_Account(u"004"_s, 90);
        QVERIFY(!t.Update(u"NENHUM"_s));
        QCOMPARE(estado(*db), antes);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    }

    void unknown_type_data()
    {
        QTest::addColumn<bool>("transacao");
        QTest::addColumn<QString>("titulo");
        // With a transaction, an unknown movement type rolls everything back, so no title remains.
        QTest::newRow("in a transaction: nothing") << true << u"0:"_s;
        // Without a transaction, the title row already written stays, with every amount at zero.
        // In both cases no movement is written and Add returns false.
        QTest::newRow("without: the title at zero") << false << u"1:0|0|0|0"_s;
    }
    void unknown_type()
    {
        QFETCH(bool, transacao);
        QFETCH(QString, titulo);
        Cls_FinanceMoviment_TOPA t;
        t.Mofi_Fkey = u"NADA"_s;
        t.ValorEmissao = Currency(10);
        t.Add_Account(u"003"_s, 100);
        QString chave;
        QVERIFY(!t.Add(transacao, chave));
        QCOMPARE(db->raw_text(u"SELECT count(*) || ':' || ifnull(group_concat(topa_valu || '|' || topa_valu_liqu || "
                              "'|' || topa_paid_valu || '|' || topa_othe_tax__valu), '') FROM Account_ToPay"_s),
                 titulo);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Account_ToPay_Moviment"_s).toInt(), 0);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    }

    void no_employee_for_the_default_user_raises_before_writing()
    {
        // With no employee on the default user, Add throws before any row is written.
        db->exec(u"UPDATE KYX_User SET cuse_empl_fkey = NULL"_s);
        const QString antes = estado(*db);
        Cls_FinanceMoviment_TOPA t;
        t.Mofi_Fkey = u"EMI"_s;
        QString chave;
        QVERIFY_THROWS_EXCEPTION(platform::Error, t.Add(true, chave));
        QCOMPARE(estado(*db), antes);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    }

    void invalid_date_leaves_nothing()
    {
        Cls_FinanceMoviment_TOPA t;
        preencher(t);
        // An impossible date throws before any write, so even without a transaction the tables are
        // unchanged.
        t.DataVencimento = u"31/02/2025"_s;
        const QString antes = estado(*db);
        QString chave;
        QVERIFY_THROWS_EXCEPTION(platform::Error, t.Add(false, chave));
        QCOMPARE(estado(*db), antes);
    }

    // Whichever statement fails, the database is as before and no transaction stays open.
    void payable_add_fails_at_each_statement()
    {
        const QString antes = estado(*db);
        for (int n = 1;; ++n) {
            db->fail_statement(n);
            Cls_FinanceMoviment_TOPA t;
            preencher(t);
            t.Add_Account(u"003"_s, 40);
            t.Add_Account(u"004"_s, 60);
            QString chave;
            try {
                // The transaction flag takes the opposite parity from the receivable loop; more
                // than eight statements must have failed before success.
                QVERIFY(t.Add(n % 2 == 0, chave));
                QVERIFY2(n > 8, "too few statements failed");
                break;
            } catch (const platform::Error&) {
                mod_Coletor::encerrar_transacoes();
                QVERIFY2(estado(*db) == antes, qPrintable(u"statement %1"_s.arg(n)));
            }
        }
    }

    void totals_of_fine_interest_and_discount()
    {
        const QString chave = pagar();
        Cls_FinanceMoviment fin;
        double multa = -1, juros = -1, desconto = -1;
        fin.Account_ToPay().Get_Valor_Juros_Multa_Desconto(chave, multa, juros, desconto);
        QCOMPARE(QList<double>({ multa, juros, desconto }), QList<double>({ 0, 0, 0 }));
        // JUR, MUL and JMU add to interest and fine, and DES to discount; nature 1 marks the
        // movements as a payable's.
        for (const auto& [tipo, valor] : { std::pair { u"JUR"_s, u"1.50"_s }, std::pair { u"MUL"_s, u"2.259"_s },
                                           std::pair { u"JMU"_s, u"10"_s }, std::pair { u"DES"_s, u"3"_s } }) {
            QDateTime d(QDate(1900, 1, 1), QTime(0, 0));
            QVERIFY(fin.Add_Account_Moviment(true, 1, tipo, chave, QString(), Currency::from_text(valor), QString(), d,
                                             0, false, QString(), QString(), QString(), QString(), QString()));
        }
        fin.Account_ToPay().Get_Valor_Juros_Multa_Desconto(chave, multa, juros, desconto);
        // MUL's 2.259 is cut to 2.25: fine is 2.25 + 10 = 12.25, interest is 1.50 + 10 = 11.5, and
        // discount is 3.
        QCOMPARE(QList<double>({ multa, juros, desconto }), QList<double>({ 12.25, 11.5, 3 }));
    }

    void receipt_form_is_not_available()
    {
        Cls_FinanceMoviment_TOPA t;
        try {
            t.Show_Ticket(QString(), Currency(1), QString(), QDate(2025, 1, 1), QString(), QString(), QString());
            QFAIL("no error");
        } catch (const platform::Error& e) {
            // The receipt form always throws, with number -1 and a fixed message.
            QCOMPARE(e.number(), -1);
            QCOMPARE(e.description(), u"O recibo não está disponível nesta plataforma."_s);
        }
    }
};

QTEST_GUILESS_MAIN(TestFinanceTitulos)
#include "tst_finance_titulos.moc"
