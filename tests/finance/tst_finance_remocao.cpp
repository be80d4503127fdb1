// Removing a title movement with its batch, bank movement and cheques; deleting a title with
// every row that names it; whether a title may be deleted.
#include "core/mod_Coletor.h"
#include "finance/Cls_FinanceMoviment.h"
#include "finance/Periodo_Financeiro.h"
#include "platform/Error.h"
#include "platform/db/Clock.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using platform::db::WorkstationClock;

namespace {

// Types: issue; settlement (net -1, quit); a credit (net -1) and a credit reversal; surcharge.
const QString kFixture = uR"(
INSERT INTO Moviment_Finance_Type (mofi_pkey, mofi_desc, mofi_valo_nomina, mofi_valo_liquid, mofi_valo_acresc, mofi_quit, mofi_estorno, mofi_emissao, mofi_credito)
VALUES ('EMI', 'Emissão', 1, 1, 0, 0, 0, 1, 0), ('QUI', 'Quitação', -0.5, -1, 0, 1, 0, 0, 0), ('CRE', 'Crédito', 0, -1, 0, 0, 0, 0, 1),
       ('CES', 'Estorno de crédito', 0, -1, 0, 0, 1, 0, 1), ('ACR', 'Acréscimo', 0, 1, 1, 0, 0, 0, 0);
INSERT INTO Account_ToPay (topa_pkey) VALUES ('P1'), ('P2');
INSERT INTO Account_ToReceive (tore_pkey) VALUES ('R1');
INSERT INTO Bank_Account (bacc_pkey, bacc_data_conciliacao) VALUES ('BCO1', '2026-03-02'), ('BCO2', NULL);
INSERT INTO Checks (chec_pkey, chec_stat) VALUES ('CH1', '02'), ('CH2', '02'), ('CH3', '02');
INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('FIN_STATUS_CHEQUE_1', '91');
)"_s;

// Every table whose full text estado joins into one snapshot. Comparing snapshots shows that a
// removal or a rollback restored everything these tests touch.
const QStringList kTabelas = { u"Account_ToPay"_s,
                               u"Account_ToPay_Moviment"_s,
                               u"Account_ToReceive"_s,
                               u"Account_ToReceive_Moviment"_s,
                               u"Account_Comission"_s,
                               u"Bank_Account_Moviment"_s,
                               u"Bank_Account_Moviment_Checks"_s,
                               u"Checks"_s,
                               u"Account_ToPay_Account"_s,
                               u"Invoice_Moviment_Day"_s,
                               u"Report_Account_Retroative"_s,
                               u"Checks_Account"_s,
                               u"Account_ToPay_Renegotiation"_s,
                               u"Account_ToReceive_Renegotiation"_s,
                               u"ZPH_Comissao"_s,
                               u"Pre_Account_ToPay"_s,
                               u"JNQ_Bordero_Titulos"_s,
                               u"Account_ToPay_Sispag"_s,
                               u"CRM_Follow_Up"_s,
                               u"CRM_follow_Up_Extensao"_s,
                               u"CNAB_File_Tore"_s };

// Builds one "table=contents" line per table in kTabelas, in list order, so two snapshots are
// equal only if every table is.
QString estado(testsupport::SharedDatabase& db)
{
    QStringList textos;
    for (const QString& tabela : kTabelas)
        textos << tabela + u'=' + db.table_text(tabela);
    return textos.join(u'\n');
}

// Returns a title's nominal|net|surcharges|paid; discounts are left out. A key starting with P is
// treated as a payable and any other key as a receivable.
QString montantes(testsupport::SharedDatabase& db, const QString& titulo)
{
    const bool pagar = titulo.startsWith(u'P');
    return db.raw_text(u"SELECT %1_valu || '|' || %1_valu_liqu || '|' || %1_othe_tax__valu || '|' || %1_paid_valu "
                       "FROM %2 WHERE %1_pkey = '%3'"_s.arg(
                           pagar ? u"topa"_s : u"tore"_s, pagar ? u"Account_ToPay"_s : u"Account_ToReceive"_s, titulo));
}

// Adds a bank movement through Add_Bank_Moviment and returns the new key, which the method writes
// into chave. It returns an empty string when the method returns false. The day is passed as text
// in dd/MM/yyyy form, and conciliado marks the movement as reconciled.
QString banco(Cls_FinanceMoviment& fin, const QString& conta, const QString& valor, const QString& dia,
              const QList<ChequeMovimento>* cheques = nullptr, bool conciliado = false)
{
    QString chave;
    if (!fin.Add_Bank_Moviment(conciliado, dia, conta, QString(), Currency::from_text(valor), 1, u"h"_s, false, cheques,
                               chave, QString(), QString(), QString(), QString(), true))
        return {};
    return chave;
}

// Posts a movement and answers its key.
QString postar(Cls_FinanceMoviment& fin, const QString& titulo, const QString& tipo, const QString& valor,
               const QString& bamo = {}, int lote = 0)
{
    // The nature is taken from the key's first letter, the same rule montantes uses.
    const int natureza = titulo.startsWith(u'P') ? 1 : 2;
    // The 1900-01-01 date means no date, so the method stores the server's now in its place.
    QDateTime d(QDate(1900, 1, 1), QTime(0, 0));
    if (!fin.Add_Account_Moviment(true, natureza, tipo, titulo, bamo, Currency::from_text(valor), QString(), d, lote,
                                  false, QString(), QString(), QString(), QString(), QString()))
        return {};
    const QString m = natureza == 1 ? u"pamo"_s : u"remo"_s;
    // Reads back the largest movement key of the title, which is the one just posted for sequences
    // of three digits.
    return mod_Coletor::Executar_SQL(u"SELECT MAX(%1_pkey) FROM %2 WHERE %1_%3_fkey = ?"_s.arg(
                                         m,
                                         natureza == 1 ? u"Account_ToPay_Moviment"_s : u"Account_ToReceive_Moviment"_s,
                                         natureza == 1 ? u"topa"_s : u"tore"_s),
                                     nullptr, mod_Coletor::adOptionUnspecified, { titulo })
        .fields(0)
        .toString();
}

// Every balance of the account as a recalculation from its first movement gives it.
void conferir_saldos(testsupport::SharedDatabase& db, const QString& conta)
{
    // Walks the account's movements in reference order and keeps three running sums. Each row's
    // balance must equal the total so far. Its reconciled or not-reconciled balance, whichever
    // applies to the row, must equal the running sum of that kind.
    platform::db::Recordset rs
        = db.connection().execute(u"SELECT bamo_pkey, bamo_valu, bamo_conc, bamo_sald, bamo_sald_conc, bamo_sald_notc "
                                  "FROM Bank_Account_Moviment WHERE bamo_bacc_fkey = ? ORDER BY bamo_data_refe, "
                                  "bamo_sequ_refe"_s,
                                  nullptr, { conta });
    Currency total, conc, notc;
    for (; !rs.eof(); rs.move_next()) {
        const Currency v = Currency::from_variant(rs.fields(1));
        total += v;
        (rs.fields(2).toBool() ? conc : notc) += v;
        QCOMPARE(Currency::from_variant(rs.fields(3)), total);
        QCOMPARE(Currency::from_variant(rs.fields(rs.fields(2).toBool() ? 4 : 5)), rs.fields(2).toBool() ? conc : notc);
    }
}

// The keys of the title movements deleted one by one, in their order.
class MovimentosApagados final : public testsupport::ConexaoRepassada
{
public:
    using ConexaoRepassada::ConexaoRepassada;
    // The keys of single payable movement deletes, recorded in the order they ran.
    QStringList chaves;

protected:
    // Records the first parameter of each single-row payable movement delete, then passes every
    // statement on unchanged to the wrapped connection.
    platform::db::Recordset do_execute(const QString& sql, qint64* rows_affected, const QVariantList& params,
                                       int timeout_seconds) override
    {
        if (sql.startsWith(u"DELETE FROM Account_ToPay_Moviment WHERE pamo_pkey = ?"_s))
            chaves << params.value(0).toString();
        return ConexaoRepassada::do_execute(sql, rows_affected, params, timeout_seconds);
    }
};

// A financial period for the tests.
class PeriodoTeste final : public Periodo_Financeiro
{
public:
    // Compares only the date part against both bounds, inclusive, so any time on 31 March is still
    // inside. The second argument is ignored.
    bool Eh_Periodo_Permitido(QDateTime& data, int) override
    {
        return data.date() >= Financeiro_Periodo_Inicial() && data.date() <= Financeiro_Periodo_Final();
    }
    QDate Financeiro_Periodo_Inicial() override { return QDate(2026, 3, 1); }
    QDate Financeiro_Periodo_Final() override { return QDate(2026, 3, 31); }
};

} // namespace

class TestFinanceRemocao : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

private slots:
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        db->exec(kFixture);
        // Fixes the workstation clock at 10 March 2026, 09:00, which keeps dates that depend on
        // the clock inside PeriodoTeste's March.
        WorkstationClock::set_fixed(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    }
    void cleanup()
    {
        // A test that fails midway can leave transactions open. They are closed before the
        // database is dropped, then the clock and the default period object are restored, because
        // may_delete installs PeriodoTeste.
        mod_Coletor::encerrar_transacoes();
        db.reset();
        WorkstationClock::reset();
        mod_Coletor::gobjPeriodo_Financeiro = std::make_unique<PeriodoFinanceiroConfiguracao>();
    }

    // Each row issues 100, posts 50.009 of the given type, removes that movement and expects the
    // title back at 100|100|0|0.
    void removing_a_movement_reverses_it_data()
    {
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("depois");
        // Issue 100, then the movement of 50 and its removal.
        QTest::newRow("payable settlement") << u"P1"_s << u"QUI"_s << u"100|100|0|0"_s;
        QTest::newRow("receivable settlement") << u"R1"_s << u"QUI"_s << u"100|100|0|0"_s;
        QTest::newRow("surcharge") << u"P1"_s << u"ACR"_s << u"100|100|0|0"_s;
    }
    void removing_a_movement_reverses_it()
    {
        QFETCH(QString, titulo);
        QFETCH(QString, tipo);
        QFETCH(QString, depois);
        Cls_FinanceMoviment fin;
        postar(fin, titulo, u"EMI"_s, u"100"_s);
        const QString chave = postar(fin, titulo, tipo, u"50.009"_s);
        QVERIFY(montantes(*db, titulo) != depois);
        // Two commissions are inserted: one linked to the movement through acom_remo_fkey and one
        // to another key.
        db->exec(
            u"INSERT INTO Account_Comission (acom_pkey, acom_remo_fkey) VALUES ('C1', '%1'), ('C2', 'outro')"_s.arg(
                chave));
        QVERIFY(fin.Remove_Account_Moviment(chave, titulo.startsWith(u'P') ? 1 : 2));
        QCOMPARE(montantes(*db, titulo), depois);
        // Only a receivable removal deletes the commission linked to the movement. On a payable,
        // both commissions stay.
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Account_Comission"_s).toInt(), titulo.startsWith(u'P') ? 2 : 1);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    }

    // Three-decimal values under fractional factors: the removal takes off what the posting put
    // on, to the cent, on every amount of the title and every balance of the account; a value
    // of four decimals counts as the three the movement row keeps.
    void removal_gives_back_what_the_posting_added_data()
    {
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<int>("lote"); // 0: alone; else a second movement in the batch
        QTest::addColumn<QString>("lancado"); // valu|liqu|othe_tax|disc|paid after the posting
        QTest::newRow("payable, factor 1.5")
            << u"P1"_s << u"F15"_s << u"10.019"_s << 0 << u"115.02|115.02|15.02|15.02|-15.02"_s;
        QTest::newRow("payable, factor -0.75")
            << u"P1"_s << u"F075"_s << u"10.019"_s << 0 << u"92.49|92.49|-7.51|-7.51|7.51"_s;
        QTest::newRow("receivable, factor 1.5")
            << u"R1"_s << u"F15"_s << u"10.019"_s << 0 << u"115.02|115.02|15.02|15.02|-15.02"_s;
        QTest::newRow("receivable, factor -0.75, batch of two")
            << u"R1"_s << u"F075"_s << u"10.019"_s << 4 << u"84.98|84.98|-15.02|-15.02|15.02"_s;
        QTest::newRow("payable, factor 1.5, batch of two")
            << u"P1"_s << u"F15"_s << u"10.019"_s << 4 << u"130.04|130.04|30.04|30.04|-30.04"_s;
        QTest::newRow("four decimals count as the three kept")
            << u"P1"_s << u"F15"_s << u"10.0069"_s << 0 << u"115|115|15|15|-15"_s;
    }
    void removal_gives_back_what_the_posting_added()
    {
        QFETCH(QString, titulo);
        QFETCH(QString, tipo);
        QFETCH(QString, valor);
        QFETCH(int, lote);
        QFETCH(QString, lancado);
        db->exec(u"INSERT INTO Moviment_Finance_Type (mofi_pkey, mofi_desc, mofi_valo_nomina, mofi_valo_liquid, "
                 "mofi_valo_acresc, mofi_valo_descon, mofi_quit, mofi_estorno, mofi_emissao, mofi_credito) VALUES "
                 "('F15', 'Fator 1,5', 1.5, 1.5, 1.5, 1.5, 1, 0, 0, 0), ('F075', 'Fator -0,75', -0.75, -0.75, -0.75, "
                 "-0.75, 0, 1, 0, 0)"_s);
        const bool pagar = titulo.startsWith(u'P');
        const auto amounts = [&] {
            return db->raw_text(
                u"SELECT %1_valu || '|' || %1_valu_liqu || '|' || %1_othe_tax__valu || '|' || "
                "%1_disc_valu || '|' || %1_paid_valu FROM %2 WHERE %1_pkey = '%3'"_s.arg(
                    pagar ? u"topa"_s : u"tore"_s, pagar ? u"Account_ToPay"_s : u"Account_ToReceive"_s, titulo));
        };
        Cls_FinanceMoviment fin;
        postar(fin, titulo, u"EMI"_s, u"100"_s);
        // Movements of the account before and after the ones removed, reconciled or not.
        banco(fin, u"BCO2"_s, u"7.125"_s, u"02/03/2026"_s, nullptr, true);
        banco(fin, u"BCO2"_s, u"-3.333"_s, u"08/03/2026"_s);
        banco(fin, u"BCO2"_s, u"1.001"_s, u"09/03/2026"_s, nullptr, true);
        // The snapshot is taken after the issue and the surrounding bank movements, so after the
        // removal nothing of b1, b2 or their title movements may remain.
        const QString antes = estado(*db);
        const QString montantes_antes = amounts();

        const QString b1 = banco(fin, u"BCO2"_s, valor, u"05/03/2026"_s);
        const QString m1 = postar(fin, titulo, tipo, valor, b1, lote);
        // With a batch, a second reconciled bank movement and a second title movement join m1's
        // batch. Removing m1 must take both, which the unchanged snapshot proves.
        if (lote > 0) {
            const QString b2 = banco(fin, u"BCO2"_s, valor, u"06/03/2026"_s, nullptr, true);
            postar(fin, titulo, tipo, valor, b2, lote);
        }
        QCOMPARE(amounts(), lancado);

        QVERIFY(fin.Remove_Account_Moviment(m1, pagar ? 1 : 2));
        QCOMPARE(amounts(), montantes_antes);
        QCOMPARE(estado(*db), antes);
        // The balances of the movements left on BCO2 are recomputed from the first one and checked
        // against their stored values.
        conferir_saldos(*db, u"BCO2"_s);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    }

    void unknown_movement_undoes_the_callers_work()
    {
        Cls_FinanceMoviment fin;
        const QString antes = estado(*db);
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
        postar(fin, u"P1"_s, u"EMI"_s, u"100"_s);
        // An unknown movement key returns false. It also leaves the caller's transaction so that
        // the commit throws, and once the transactions are closed the caller's issue is gone too.
        QVERIFY(!fin.Remove_Account_Moviment(u"NADA"_s, 1));
        QVERIFY_THROWS_EXCEPTION(platform::Error, mod_Coletor::Transacao(mod_Coletor::TRANSACAO_CONFIRMAR));
        mod_Coletor::encerrar_transacoes();
        QCOMPARE(estado(*db), antes);
        // A nature of 3 raises platform::Error.
        QVERIFY_THROWS_EXCEPTION(platform::Error, fin.Remove_Account_Moviment(u"X"_s, 3));
    }

    // A batch of three on P1 (one bank movement with two cheques, one shared by two movements),
    // and one movement of the batch on P2: removing any one takes the three, in one transaction.
    void batch_goes_whole_with_its_bank_movements()
    {
        Cls_FinanceMoviment fin;
        postar(fin, u"P1"_s, u"EMI"_s, u"300"_s);
        const QList<ChequeMovimento> cheques { { u"CH1"_s, false }, { u"CH2"_s, false } };
        banco(fin, u"BCO1"_s, u"5"_s, u"03/03/2026"_s);
        const QString b1 = banco(fin, u"BCO1"_s, u"100"_s, u"04/03/2026"_s, &cheques);
        const QString b2 = banco(fin, u"BCO1"_s, u"70"_s, u"05/03/2026"_s, nullptr, true);
        banco(fin, u"BCO1"_s, u"9"_s, u"06/03/2026"_s);
        // A BCO2 movement is marked as reversing b1. Removing the batch keeps that row but clears
        // its link.
        const QString estorno = banco(fin, u"BCO2"_s, u"-100"_s, u"06/03/2026"_s);
        db->exec(u"UPDATE Bank_Account_Moviment SET bamo_mov_estornado_bamo_fkey = '%1' WHERE bamo_pkey = '%2'"_s.arg(
            b1, estorno));
        // P1's three settlements and P2's single one all use batch 7. Grouping stays within one
        // title, so P2's movement is not part of P1's batch.
        const QString m1 = postar(fin, u"P1"_s, u"QUI"_s, u"100"_s, b1, 7);
        postar(fin, u"P1"_s, u"QUI"_s, u"40"_s, b2, 7);
        const QString m3 = postar(fin, u"P1"_s, u"QUI"_s, u"30"_s, b2, 7);
        const QString outro = postar(fin, u"P2"_s, u"QUI"_s, u"1"_s, QString(), 7);

        QVERIFY(fin.Remove_Account_Moviment(m3, 1));
        // Removing m3 alone takes all three P1 settlements, leaving the issue P1001 and P2's
        // movement.
        QCOMPARE(db->raw_text(u"SELECT group_concat(pamo_pkey) FROM Account_ToPay_Moviment"_s), u"P1001,"_s + outro);
        // The settlements of 100, 40 and 30 are undone and P1 is back to its issue of 300.
        QCOMPARE(montantes(*db, u"P1"_s), u"300|300|0|0"_s);
        // The two cheques of b1 take status 91, the value the fixture stores under
        // FIN_STATUS_CHEQUE_1. CH3 was never linked and keeps 02.
        QCOMPARE(db->raw_text(u"SELECT group_concat(chec_pkey || chec_stat) FROM Checks"_s), u"CH191,CH291,CH302"_s);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Bank_Account_Moviment_Checks"_s).toInt(), 0);
        QCOMPARE(db->raw_text(u"SELECT count(*) || '|' || ifnull(max(bamo_mov_estornado_bamo_fkey), 'NULL') FROM "
                              "Bank_Account_Moviment WHERE bamo_bacc_fkey = 'BCO2'"_s),
                 u"1|NULL"_s);
        // Of BCO1's four movements, only the two that no settlement used (5 and 9) remain.
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Bank_Account_Moviment WHERE bamo_bacc_fkey = 'BCO1'"_s).toInt(), 2);
        conferir_saldos(*db, u"BCO1"_s);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
        Q_UNUSED(m1);
    }

    // Fails statement n for n = 1, 2 and so on. After each failure, once transactions are closed,
    // the snapshot must match the one before the removal. The loop ends only when n passes every
    // statement and the removal succeeds, which must take more than 20 statements.
    void batch_fails_whole_at_each_statement()
    {
        Cls_FinanceMoviment fin;
        postar(fin, u"P1"_s, u"EMI"_s, u"300"_s);
        const QList<ChequeMovimento> cheques { { u"CH1"_s, false } };
        const QString b1 = banco(fin, u"BCO1"_s, u"100"_s, u"04/03/2026"_s, &cheques);
        const QString b2 = banco(fin, u"BCO1"_s, u"70"_s, u"05/03/2026"_s);
        postar(fin, u"P1"_s, u"QUI"_s, u"100"_s, b1, 7);
        const QString m2 = postar(fin, u"P1"_s, u"CRE"_s, u"40"_s, b2, 7);
        const QString antes = estado(*db);
        for (int n = 1;; ++n) {
            db->fail_statement(n);
            try {
                QVERIFY(fin.Remove_Account_Moviment(m2, 1));
                QVERIFY(n > 20);
                break;
            } catch (const platform::Error&) {
                mod_Coletor::encerrar_transacoes();
                QVERIFY2(estado(*db) == antes, qPrintable(u"statement %1"_s.arg(n)));
            }
        }
        // After the successful removal, only the issue row is left, because the batch's settlement
        // and credit went together.
        QCOMPARE(db->raw_text(u"SELECT COUNT(*) FROM Account_ToPay_Moviment"_s), u"1"_s);
    }

    void movement_without_batch_goes_alone()
    {
        Cls_FinanceMoviment fin;
        postar(fin, u"P1"_s, u"EMI"_s, u"100"_s);
        const QString m = postar(fin, u"P1"_s, u"QUI"_s, u"10"_s);
        postar(fin, u"P1"_s, u"QUI"_s, u"20"_s);
        // With no batch, only the chosen movement is removed and the later one stays.
        QVERIFY(fin.Remove_Account_Moviment(m, 1));
        QCOMPARE(db->raw_text(u"SELECT group_concat(pamo_pkey) FROM Account_ToPay_Moviment"_s), u"P1001,P1003"_s);
    }

    // A batch credit is posted after an issue and then removed. Each row gives the issue row's
    // value and then nominal|net|surcharges|paid. When the issue was posted at 0 and the type is
    // CRE, the issue row ends at 25 and net ends at 25. The reversal type, or an issue of 10,
    // leaves the issue row's value as posted.
    void credit_of_a_batch_goes_back_to_the_issue_data()
    {
        QTest::addColumn<QString>("emissao");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("esperado"); // issue movement's value | title amounts
        QTest::newRow("issue worth nothing") << u"0"_s << u"CRE"_s << u"25|0|25|0|0"_s;
        QTest::newRow("reversal type") << u"0"_s << u"CES"_s << u"0|0|25|0|0"_s;
        QTest::newRow("issue worth something") << u"10"_s << u"CRE"_s << u"10|10|10|0|0"_s;
    }
    void credit_of_a_batch_goes_back_to_the_issue()
    {
        QFETCH(QString, emissao);
        QFETCH(QString, tipo);
        QFETCH(QString, esperado);
        Cls_FinanceMoviment fin;
        postar(fin, u"P1"_s, u"EMI"_s, emissao);
        const QString m = postar(fin, u"P1"_s, tipo, u"25"_s, QString(), 3);
        QVERIFY(fin.Remove_Account_Moviment(m, 1));
        QCOMPARE(db->raw_text(u"SELECT pamo_valu FROM Account_ToPay_Moviment WHERE pamo_pkey = 'P1001'"_s) + u'|'
                     + montantes(*db, u"P1"_s),
                 esperado);
    }

    // Every dependent row goes with the title, but the pre-registered payable, detached.
    void deleting_a_payable_with_every_dependent()
    {
        Cls_FinanceMoviment fin;
        postar(fin, u"P1"_s, u"EMI"_s, u"100"_s);
        const QString b = banco(fin, u"BCO1"_s, u"10"_s, u"04/03/2026"_s);
        postar(fin, u"P1"_s, u"QUI"_s, u"10"_s, b, 2);
        postar(fin, u"P1"_s, u"QUI"_s, u"5"_s, QString(), 2);
        postar(fin, u"P2"_s, u"EMI"_s, u"1"_s);
        // Dependent rows of P1 and of P2 are inserted, including renegotiations that name P1 as
        // the old title and as the new one.
        db->exec(uR"(
INSERT INTO Invoice_Moviment_Day (invd_pkey, invd_topa_fkey) VALUES (NEWID(), 'P1'), (NEWID(), 'P2');
INSERT INTO Report_Account_Retroative (acre_pkey, acre_topa_fkey) VALUES ('A1', 'P1');
INSERT INTO Checks_Account (chac_pkey, chac_chec_fkey, chac_topa_fkey) VALUES ('K1', 'CH3', 'P1');
INSERT INTO Account_ToPay_Renegotiation (repa_pkey, repa_old__topa_fkey, repa_new__topa_fkey) VALUES ('N1', 'P1', 'P9'), ('N2', 'P8', 'P1'), ('N3', 'P7', 'P2');
INSERT INTO Account_ToPay_Account (toac_pkey, toac_topa_fkey, toac_acco_fkey, toac_percent) VALUES ('S1', 'P1', '003', 100);
INSERT INTO ZPH_Comissao (zphc_pkey, zphc_topa_fkey) VALUES ('Z1', 'P1');
INSERT INTO Pre_Account_ToPay (prap_pkey, prap_topa_fkey, prap_close_date) VALUES ('PRE1', 'P1', '2026-03-01');
INSERT INTO JNQ_Bordero_Titulos (brti_id, brti_topa_fkey) VALUES (1, 'P1');
INSERT INTO Account_ToPay_Sispag (topsp_pkey, topsp_topa_fkey) VALUES ('SP1', 'P1');
INSERT INTO CRM_Follow_Up (crmf_id, crmf_pkey, crmf_topa_fkey) VALUES (1, NEWID(), 'P1'), (2, NEWID(), 'P2');
INSERT INTO CRM_follow_Up_Extensao (crmxt_pkey, crmxt_crmf_id) VALUES (NEWID(), 1), (NEWID(), 1), (NEWID(), 2);
)"_s);
        QString erro = u"intocada"_s;
        QVERIFY(fin.Delete(u"P1"_s, 1, erro));
        // On success the error text is left exactly as the caller passed it.
        QCOMPARE(erro, u"intocada"_s);
        QCOMPARE(db->raw_text(u"SELECT group_concat(topa_pkey) FROM Account_ToPay"_s), u"P2"_s);
        // These tables also hold rows of other titles: P1's rows must go, but the table must not
        // end up empty ("0:" is an empty table).
        for (const QString& tabela : { u"Invoice_Moviment_Day"_s, u"Account_ToPay_Renegotiation"_s, u"CRM_Follow_Up"_s,
                                       u"CRM_follow_Up_Extensao"_s, u"Account_ToPay_Moviment"_s })
            QVERIFY2(!db->table_text(tabela).contains(u"P1"_s) && db->table_text(tabela) != u"0:"_s,
                     qPrintable(tabela));
        // These tables held only P1 rows and must end up empty.
        for (const QString& tabela : { u"Report_Account_Retroative"_s, u"Checks_Account"_s, u"Account_ToPay_Account"_s,
                                       u"ZPH_Comissao"_s, u"JNQ_Bordero_Titulos"_s, u"Account_ToPay_Sispag"_s })
            QCOMPARE(db->table_text(tabela), u"0:"_s);
        // The pre-registered payable stays, with its other two columns now NULL.
        QCOMPARE(db->table_text(u"Pre_Account_ToPay"_s), u"1:'PRE1',NULL,NULL"_s);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Checks"_s).toInt(), 3);
        // The settlement's bank movement goes with the title, while the cheques themselves stay.
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Bank_Account_Moviment"_s).toInt(), 0);
        // Only the extension row of P2's follow-up remains; P1's two extension rows went with
        // their follow-up.
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM CRM_follow_Up_Extensao"_s).toInt(), 1);
    }

    void deleting_a_receivable()
    {
        Cls_FinanceMoviment fin;
        const QString m = postar(fin, u"R1"_s, u"EMI"_s, u"100"_s);
        db->exec(uR"(
INSERT INTO Account_ToReceive (tore_pkey) VALUES ('R2');
INSERT INTO CNAB_File_Tore (cnft_pkey, cnft_tore_fkey) VALUES ('F1', 'R1'), ('F2', 'R2');
INSERT INTO Account_Comission (acom_pkey, acom_tore_fkey) VALUES ('C1', 'R1'), ('C2', 'R2');
INSERT INTO Account_ToReceive_Renegotiation (rere_pkey, rere_old__tore_fkey, rere_new__tore_fkey) VALUES ('N1', 'R1', 'R2'), ('N2', 'R3', 'R1');
INSERT INTO Checks_Account (chac_pkey, chac_chec_fkey, chac_tore_fkey) VALUES ('K1', 'CH3', 'R1');
)"_s);
        QString erro;
        // Deleting R1 removes its CNAB files, commissions, renegotiations in either direction,
        // cheque links and movements. R2's rows stay.
        QVERIFY(fin.Delete(u"R1"_s, 2, erro));
        // Only the key at the start of the text is compared, since the rest of the row is not
        // checked here.
        QCOMPARE(db->table_text(u"Account_ToReceive"_s).left(6), u"1:'R2'"_s);
        QCOMPARE(db->table_text(u"CNAB_File_Tore"_s), u"1:'F2','R2'"_s);
        QCOMPARE(db->table_text(u"Account_Comission"_s), u"1:'C2','R2',NULL"_s);
        QCOMPARE(db->table_text(u"Account_ToReceive_Renegotiation"_s), u"0:"_s);
        QCOMPARE(db->table_text(u"Checks_Account"_s), u"0:"_s);
        QCOMPARE(db->table_text(u"Account_ToReceive_Moviment"_s), u"0:"_s);
        Q_UNUSED(m);
    }

    void deleting_without_movements_or_title()
    {
        db->exec(u"INSERT INTO ZPH_Comissao (zphc_pkey, zphc_topa_fkey) VALUES ('Z1', 'P1'), ('Z2', 'NADA')"_s);
        Cls_FinanceMoviment fin;
        QString erro = u"intocada"_s;
        // A title with no movements is still deleted, together with the dependent row that names
        // it.
        QVERIFY(fin.Delete(u"P1"_s, 1, erro));
        QCOMPARE(db->raw_text(u"SELECT group_concat(topa_pkey) FROM Account_ToPay"_s), u"P2"_s);
        const QString antes = estado(*db);
        // An unknown key returns true and changes nothing, not even the ZPH row that carries that
        // same key.
        QVERIFY(fin.Delete(u"NADA"_s, 1, erro));
        QCOMPARE(estado(*db), antes);
        QCOMPARE(erro, u"intocada"_s);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
        // Nature 0 raises platform::Error and leaves the error text untouched.
        QVERIFY_THROWS_EXCEPTION(platform::Error, fin.Delete(u"P1"_s, 0, erro));
        QCOMPARE(erro, u"intocada"_s);
    }

    void failing_deletion_undoes_the_callers_work()
    {
        Cls_FinanceMoviment fin;
        postar(fin, u"P1"_s, u"EMI"_s, u"100"_s);
        const QString b = banco(fin, u"BCO1"_s, u"10"_s, u"04/03/2026"_s);
        postar(fin, u"P1"_s, u"QUI"_s, u"10"_s, b, 2);
        postar(fin, u"P1"_s, u"QUI"_s, u"3"_s, QString(), 2);
        db->exec(u"INSERT INTO CRM_Follow_Up (crmf_id, crmf_pkey, crmf_topa_fkey) VALUES (1, NEWID(), 'P1')"_s);
        const QString antes = estado(*db);
        // The caller's own statement is the first; the deletion's follow.
        for (int n = 2;; ++n) {
            db->fail_statement(n);
            mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
            mod_Coletor::Executar_SQL(u"DELETE FROM Account_ToPay WHERE topa_pkey = 'P2'"_s);
            QString erro;
            try {
                if (fin.Delete(u"P1"_s, 1, erro)) {
                    // A deletion that succeeds is rolled back, so that the loop ends without
                    // keeping any change.
                    mod_Coletor::Transacao(mod_Coletor::TRANSACAO_DESFAZER);
                    QVERIFY(n > 20);
                    break;
                }
                QVERIFY2(!erro.isEmpty(), qPrintable(u"statement %1"_s.arg(n)));
                QVERIFY_THROWS_EXCEPTION(platform::Error, mod_Coletor::Transacao(mod_Coletor::TRANSACAO_CONFIRMAR));
            } catch (const platform::Error&) {
                // The reads before the deletion begins raise to the caller, whose error path
                // rolls back.
                QVERIFY2(n <= 3 && erro.isEmpty(), qPrintable(u"statement %1"_s.arg(n)));
            }
            mod_Coletor::encerrar_transacoes();
            QVERIFY2(estado(*db) == antes, qPrintable(u"statement %1"_s.arg(n)));
        }
    }

    // The 1,000th and 1,001st movements of a title; deletion takes the newest first.
    void thousand_and_one_movements()
    {
        Cls_FinanceMoviment fin;
        postar(fin, u"P1"_s, u"EMI"_s, u"1"_s);
        // The issue plus 1000 surcharges give sequences up to 1001.
        for (int i = 1; i < 1001; ++i)
            postar(fin, u"P1"_s, u"ACR"_s, u"1"_s);
        // Ordered by key text, 1000 and 1001 sort before 999, so the key text alone does not give
        // the newest movement.
        QCOMPARE(db->raw_text(u"SELECT group_concat(pamo_sequ) FROM (SELECT pamo_sequ FROM Account_ToPay_Moviment "
                              "WHERE pamo_sequ IN ('999', '1000', '1001') ORDER BY pamo_pkey)"_s),
                 u"1000,1001,999"_s);
        // Only four movements are kept, including the three around the change from three to four
        // digits.
        db->exec(u"DELETE FROM Account_ToPay_Moviment WHERE pamo_sequ NOT IN ('001', '999', '1000', '1001')"_s);
        // Wraps the global connection in the recorder and keeps a raw pointer to it, so the keys
        // can be read after the connection has moved into mod_Coletor::gobjConexao.
        auto gravadora = std::make_unique<MovimentosApagados>(std::move(mod_Coletor::gobjConexao));
        MovimentosApagados* g = gravadora.get();
        mod_Coletor::gobjConexao = std::move(gravadora);
        QString erro;
        QVERIFY(fin.Delete(u"P1"_s, 1, erro));
        // Movements are deleted newest first by sequence number: 1001, 1000, 999 and then 001.
        QCOMPARE(g->chaves, QStringList({ u"P11001"_s, u"P11000"_s, u"P1999"_s, u"P1001"_s }));
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Account_ToPay"_s).toInt(), 1);
    }

    // On the server, each transaction that writes bank movements holds their table first.
    void bank_writers_take_the_table_first()
    {
        Cls_FinanceMoviment fin;
        postar(fin, u"P1"_s, u"EMI"_s, u"100"_s);
        // Wraps the global connection in one that records each command and whether it ran inside a
        // transaction. como_servidor is set before the calls that follow.
        auto gravadora = std::make_unique<testsupport::ConexaoGravadora>(std::move(mod_Coletor::gobjConexao));
        testsupport::ConexaoGravadora* g = gravadora.get();
        g->como_servidor = true;
        mod_Coletor::gobjConexao = std::move(gravadora);
        // Returns the first command run inside a transaction that touches a Bank_Account table, or
        // an empty text if there is none.
        const auto primeira_no_banco = [&] {
            for (int i = 0; i < g->comandos.size(); ++i)
                if (g->em_transacao[i] && g->comandos[i].contains(u"Bank_Account"_s))
                    return g->comandos[i];
            return QString();
        };
        const QString b = banco(fin, u"BCO1"_s, u"10"_s, u"04/03/2026"_s);
        // Adding a bank movement must take the table lock before anything else it does to bank
        // tables in the transaction.
        QVERIFY2(primeira_no_banco().contains(u"WITH (TABLOCKX, HOLDLOCK)"_s), qPrintable(primeira_no_banco()));
        const QString m = postar(fin, u"P1"_s, u"QUI"_s, u"10"_s, b, 2);
        // The recording is cleared so that only the removal's commands are checked next.
        g->comandos.clear();
        g->em_transacao.clear();
        QVERIFY(fin.Remove_Account_Moviment(m, 1));
        QVERIFY2(primeira_no_banco().contains(u"WITH (TABLOCKX, HOLDLOCK)"_s), qPrintable(primeira_no_banco()));
        // The removal's very first command either takes the lock or runs outside a transaction.
        QVERIFY(g->comandos.first().contains(u"TABLOCKX"_s) || !g->em_transacao.first());
        g->comandos.clear();
        g->em_transacao.clear();
        QString erro;
        QVERIFY(fin.Delete(u"P1"_s, 1, erro));
        QVERIFY2(primeira_no_banco().contains(u"WITH (TABLOCKX, HOLDLOCK)"_s), qPrintable(primeira_no_banco()));
    }

    // Each row gives P1's issue date and its bank movements as "account time" pairs separated by
    // ';'. They are judged against PeriodoTeste's March 2026 and BCO1's reconciliation on 2 March;
    // BCO2 has no reconciliation date. The last column is the expected observation, where intocada
    // means the text was left alone.
    void may_delete_data()
    {
        QTest::addColumn<QString>("emissao");
        QTest::addColumn<QString>("bancos"); // reference times of the title's bank movements
        QTest::addColumn<bool>("resposta");
        QTest::addColumn<QString>("observacao");
        const QString periodo = u"A data de um ou mais movimentos bancários do título está fora do Período "
                                u"Financeiro Permitido."_s;
        const QString bloqueado = u"A data de um ou mais movimentos bancários do título está em periodo bloqueado da "
                                  u"conta corrente, não sendo possível excluí-lo."_s;
        QTest::newRow("inside") << u"2026-03-05"_s << u"BCO1 2026-03-05 10:00:00"_s << true << u"intocada"_s;
        QTest::newRow("bounds included") << u"2026-03-31"_s << u"BCO2 2026-03-01 00:00:00;BCO2 2026-03-31 23:59:59"_s
                                         << true << u"intocada"_s;
        // When the issue date is outside the period, its message is given even though the bank
        // movement is outside too.
        QTest::newRow("issue outside") << u"2026-02-28"_s << u"BCO1 2026-01-05 10:00:00"_s << false
                                       << u"A data de emissão está fora do Período Financeiro Permitido."_s;
        QTest::newRow("bank after the period") << u"2026-03-05"_s << u"BCO2 2026-04-01 00:00:00"_s << false << periodo;
        QTest::newRow("reconciliation day itself")
            << u"2026-03-05"_s << u"BCO1 2026-03-02 00:00:00"_s << true << u"intocada"_s;
        QTest::newRow("before the reconciliation")
            << u"2026-03-05"_s << u"BCO1 2026-03-01 23:59:59"_s << false << bloqueado;
        // A date before both the period and the reconciliation gives the blocked-period message.
        QTest::newRow("both") << u"2026-03-05"_s << u"BCO1 2026-02-27 10:00:00"_s << false << bloqueado;
    }
    void may_delete()
    {
        QFETCH(QString, emissao);
        QFETCH(QString, bancos);
        QFETCH(bool, resposta);
        QFETCH(QString, observacao);
        mod_Coletor::gobjPeriodo_Financeiro = std::make_unique<PeriodoTeste>();
        db->exec(u"UPDATE Account_ToPay SET topa_prin_date = '%1' WHERE topa_pkey = 'P1'"_s.arg(emissao));
        int i = 0;
        for (const QString& b : bancos.split(u';')) {
            ++i;
            // Each bank movement is linked by a payable movement whose sequence matches its
            // position in the list.
            db->exec(u"INSERT INTO Bank_Account_Moviment (bamo_pkey, bamo_bacc_fkey, bamo_data_seri, bamo_sequ, "
                     "bamo_data_refe) VALUES ('B%1', '%2', '01012026', '001', '%3')"_s.arg(i)
                         .arg(b.section(u' ', 0, 0), b.section(u' ', 1)));
            db->exec(u"INSERT INTO Account_ToPay_Moviment (pamo_pkey, pamo_topa_fkey, pamo_sequ, pamo_bamo_fkey) "
                     "VALUES ('P100%1', 'P1', '00%1', 'B%1')"_s.arg(i));
        }
        // A movement with no bank movement must not affect the answer.
        db->exec(u"INSERT INTO Account_ToPay_Moviment (pamo_pkey, pamo_topa_fkey, pamo_sequ) VALUES ('P1009', 'P1', "
                 "'009')"_s);
        Cls_FinanceMoviment fin;
        QString obs = u"intocada"_s;
        QCOMPARE(fin.Pode_Excluir(u"P1"_s, 1, obs), resposta);
        QCOMPARE(obs, observacao);
        obs = u"intocada"_s;
        // An unknown title may be deleted, and the observation stays untouched.
        QVERIFY(fin.Pode_Excluir(u"NADA"_s, 1, obs));
        QCOMPARE(obs, u"intocada"_s);
    }

    // With the settings-based period and no settings rows, the check throws. A FIN_PERIODO_FINAL
    // in dd/MM/yyyy form raises an error naming that setting. Once the setting is in ISO form, an
    // issue at 23:59:59 on the last day is inside, and 1 April is refused.
    void settings_period()
    {
        db->exec(u"UPDATE Account_ToPay SET topa_prin_date = '2026-03-31 23:59:59' WHERE topa_pkey = 'P1'"_s);
        Cls_FinanceMoviment fin;
        QString obs;
        QVERIFY_THROWS_EXCEPTION(platform::Error, fin.Pode_Excluir(u"P1"_s, 1, obs));
        db->exec(u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('FIN_PERIODO_INICIAL', '2026-03-01'), "
                 "('FIN_PERIODO_FINAL', '31/03/2026')"_s);
        try {
            fin.Pode_Excluir(u"P1"_s, 1, obs);
            QFAIL("an invalid setting was read");
        } catch (const platform::Error& e) {
            QVERIFY2(e.description().contains(u"FIN_PERIODO_FINAL"_s), qPrintable(e.description()));
        }
        db->exec(u"UPDATE KYX_Setting SET sett_valu = '2026-03-31' WHERE sett_pkey = 'FIN_PERIODO_FINAL'"_s);
        QVERIFY(fin.Pode_Excluir(u"P1"_s, 1, obs));
        db->exec(u"UPDATE Account_ToPay SET topa_prin_date = '2026-04-01' WHERE topa_pkey = 'P1'"_s);
        QVERIFY(!fin.Pode_Excluir(u"P1"_s, 1, obs));
    }
};

QTEST_GUILESS_MAIN(TestFinanceRemocao)
#include "tst_finance_remocao.moc"
