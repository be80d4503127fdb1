// Bank movements: keys, dates, per-day order, cheques, balances and their recalculation.
#include "core/mod_Coletor.h"
#include "finance/Cls_FinanceMoviment.h"
#include "platform/Error.h"
#include "platform/db/Clock.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using platform::db::WorkstationClock;

namespace {

// The default account for Lancamento, one of the two account rows that init inserts.
const QString kConta = u"BCO1"_s;
// The workstation time each test starts from. Its time part appears in the reference of an
// unreconciled movement dated on that same day.
const QDateTime kAgora(QDate(2026, 3, 10), QTime(9, 15, 0));

// The arguments for one Add_Bank_Moviment call. The defaults are an unreconciled entry (nature 1)
// of 100 in kConta on the clock's day; tests change only the fields they care about. A null
// cheques pointer means no cheque list. abrir leaves the transaction open for the caller, and
// recalcular asks for balances to be recalculated.
struct Lancamento
{
    bool conciliado = false;
    QString base = u"10/03/2026"_s;
    QString conta = kConta;
    QString valor = u"100"_s;
    int natureza = 1;
    QString documento;
    const QList<ChequeMovimento>* cheques = nullptr;
    bool abrir = false;
    bool recalcular = false;
};

// Returns the key the call wrote, or an empty string when Add_Bank_Moviment returns false.
// Exceptions pass through to the test. The history is passed with blanks around it, so tests can
// check that it is stored trimmed.
QString lancar(const Lancamento& l)
{
    Cls_FinanceMoviment fin;
    // If the call returns true without writing a key, this marker is returned instead, so the
    // problem shows up in comparisons.
    QString chave = u"(não escrita)"_s;
    if (!fin.Add_Bank_Moviment(l.conciliado, l.base, l.conta, l.documento, Currency::from_text(l.valor), l.natureza,
                               u"  histórico  "_s, l.abrir, l.cheques, chave, QString(), QString(), QString(),
                               QString(), l.recalcular))
        return {};
    return chave;
}

QString data_ou_traco(const QVariant& v)
{
    // A NULL column becomes "-", so the folded row tells NULL apart from a zero or an empty date.
    return v.isNull() ? u"-"_s : v.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

QString valor_ou_traco(const QVariant& v)
{
    // Money is shown with two decimals, so balances compare as text such as "100.00".
    return v.isNull() ? u"-"_s : Currency::from_variant(v).to_text(2);
}

// One movement folded into "reference|predated|bank|conc|order|value|balance|reconciled|not reconciled".
QString linha(testsupport::SharedDatabase& db, const QString& chave)
{
    // The key is bound as a parameter, not pasted into the SQL.
    platform::db::Recordset rs = db.connection().execute(
        u"SELECT bamo_data_refe, bamo_data_pred, bamo_data_bank, bamo_conc, bamo_sequ_refe, bamo_valu, bamo_sald, "
        "bamo_sald_conc, bamo_sald_notc FROM Bank_Account_Moviment WHERE bamo_pkey = ?"_s,
        nullptr, { chave });
    // A key with no row gives a marker text rather than an error, so a wrong key shows up in the
    // comparison.
    if (rs.eof())
        return u"(sem linha)"_s;
    return QStringList { data_ou_traco(rs.fields(0)),  data_ou_traco(rs.fields(1)),
                         data_ou_traco(rs.fields(2)),  rs.fields(3).toBool() ? u"1"_s : u"0"_s,
                         rs.fields(4).toString(),      valor_ou_traco(rs.fields(5)),
                         valor_ou_traco(rs.fields(6)), valor_ou_traco(rs.fields(7)),
                         valor_ou_traco(rs.fields(8)) }
        .join(u'|');
}

// A stored movement for fixtures: key, account, reference, conc, order, value and balances.
QString movimento(const QString& chave, const QString& conta, const QString& referencia, int conc, int ordem,
                  const QString& valor, const QString& saldo, const QString& conciliado, const QString& nao)
{
    // Values are pasted as written, so callers pass numbers bare and "NULL" as text for a missing
    // balance. The first arg fills %1 to %3, with %1 used for both the key and bamo_sequ. The next
    // two calls fill %4 and %5, and the last fills %6 to %9, because each arg replaces the lowest
    // markers still left.
    return u"INSERT INTO Bank_Account_Moviment (bamo_pkey, bamo_bacc_fkey, bamo_data_seri, bamo_sequ, "
           "bamo_data_refe, bamo_conc, bamo_sequ_refe, bamo_valu, bamo_sald, bamo_sald_conc, bamo_sald_notc) VALUES "
           "('%1', '%2', '01012026', '%1', '%3', %4, %5, %6, %7, %8, %9)"_s.arg(chave, conta, referencia)
               .arg(conc)
               .arg(ordem)
               .arg(valor, saldo, conciliado, nao);
}

// The shared connection, recording every statement that it runs.
class Gravador final : public testsupport::ConexaoRepassada
{
public:
    // Wraps the connection already in use and appends to the caller's list, which must outlive
    // this object.
    Gravador(std::unique_ptr<platform::db::Connection> inner, QStringList& textos)
        : ConexaoRepassada(std::move(inner))
        , m_textos(textos)
    {
    }

protected:
    // Both prefixes are four characters long, which reads_run_on_indexes relies on when it strips
    // them.
    platform::db::Recordset do_execute(const QString& sql, qint64* rows_affected, const QVariantList& params,
                                       int timeout_seconds) override
    {
        // Each text with whether a transaction held the write lock when it ran.
        m_textos << (inner().in_transaction() ? u"[T] "_s : u"[ ] "_s) + sql;
        // Every statement still runs on the wrapped connection with the same arguments, so
        // recording does not change results.
        return ConexaoRepassada::do_execute(sql, rows_affected, params, timeout_seconds);
    }

private:
    QStringList& m_textos;
};

// Every table's rows folded into one text per table, read past the layer.
QMap<QString, QString> todas_as_tabelas(testsupport::SharedDatabase& db)
{
    // Lists the tables from sqlite_schema. For each table it reads every column through quote(),
    // so NULL, text and numbers stay distinct. Columns are joined with ',' and rows with '/',
    // after a row count. Comparing two maps therefore shows whether any row anywhere changed.
    QMap<QString, QString> conteudo;
    const QStringList tabelas
        = db.raw_text(u"SELECT group_concat(name, '|') FROM sqlite_schema WHERE type = 'table'"_s).split(u'|');
    for (const QString& tabela : tabelas) {
        QStringList colunas;
        for (const QString& coluna :
             db.raw_text(u"SELECT group_concat(name, '|') FROM pragma_table_info('%1')"_s.arg(tabela)).split(u'|'))
            colunas << u"quote(\"%1\")"_s.arg(coluna);
        conteudo.insert(tabela,
                        db.raw_text(u"SELECT count(*) || ':' || ifnull(group_concat(%1, '/'), '') FROM \"%2\""_s.arg(
                            colunas.join(u" || ',' || "_s), tabela)));
    }
    return conteudo;
}

} // namespace

// Every test starts with a fresh database, the workstation clock fixed at kAgora, and accounts
// BCO1 and BCO2. cleanup resets the clock so that a fixed time never leaks into other tests.
class TestBankMoviment : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

private slots:
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        WorkstationClock::set_fixed(kAgora);
        // Only these two accounts exist, so BCO9 and NAO_EXISTE, used later, are unknown accounts.
        db->exec(u"INSERT INTO Bank_Account (bacc_pkey) VALUES ('BCO1'), ('BCO2')"_s);
    }
    void cleanup()
    {
        db.reset();
        WorkstationClock::reset();
    }

    void keys_count_per_account_and_day();
    void dates_decide_the_reference_data();
    void dates_decide_the_reference();
    void balances_follow_the_latest_movement();
    void day_order_counts_every_account();
    void document_number();
    void cheques_take_the_movement_status();
    void caller_roll_back_leaves_nothing();
    void balance_up_to_a_day_data();
    void balance_up_to_a_day();
    void recalculation_rewrites_from_the_day();
    void back_dated_movement_with_recalculation();
    void failed_recalculation_changes_nothing();
    void reads_run_on_indexes();
    void recalculation_reads_under_its_lock();
    void day_order_passes_sixteen_bits();
    void sequence_of_the_day_runs_past_999();
    void sequence_of_the_day_stops_at_the_column_room();
    void unknown_account_writes_nothing_data();
    void unknown_account_writes_nothing();
};

// A key is the account, the registration day as ddMMyyyy, and a three-digit sequence counted per
// account and day. The third BCO1 movement gets 003 even though it is dated earlier. Advancing the
// clock one day starts the sequence again at 001.
void TestBankMoviment::keys_count_per_account_and_day()
{
    QCOMPARE(lancar({}), u"BCO110032026001"_s);
    QCOMPARE(lancar({}), u"BCO110032026002"_s);
    Lancamento outra;
    outra.conta = u"BCO2"_s;
    QCOMPARE(lancar(outra), u"BCO210032026001"_s);
    // The registration day is the workstation's, whatever the movement's date.
    Lancamento antiga;
    antiga.base = u"01/01/2026"_s;
    QCOMPARE(lancar(antiga), u"BCO110032026003"_s);
    WorkstationClock::advance_days(1);
    QCOMPARE(lancar({}), u"BCO111032026001"_s);
    // The day and the sequence are also stored in their own columns, matching the key.
    QCOMPARE(db->scalar(u"SELECT bamo_data_seri + '|' + bamo_sequ FROM Bank_Account_Moviment WHERE bamo_pkey = "
                        "'BCO111032026001'"_s)
                 .toString(),
             u"11032026|001"_s);
}

// The expected rows read reference, predated, bank date, reconciled flag, order, value, balance,
// reconciled balance and unreconciled balance. An unreconciled movement dated later than today
// also gets a predated date. One dated earlier is set to midnight with no predated date. A
// reconciled one keeps the date as passed, including its time, as both reference and bank date,
// and it fills the reconciled balance instead of the unreconciled one.
void TestBankMoviment::dates_decide_the_reference_data()
{
    QTest::addColumn<QDateTime>("agora");
    QTest::addColumn<bool>("conciliado");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("esperada");

    QTest::newRow("not reconciled today: now, with its time")
        << kAgora << false << u"10/03/2026"_s << u"2026-03-10 09:15:00|-|-|0|1|100.00|100.00|-|100.00"_s;
    QTest::newRow("not reconciled tomorrow: predated")
        << kAgora << false << u"11/03/2026"_s
        << u"2026-03-11 00:00:00|2026-03-11 00:00:00|-|0|1|100.00|100.00|-|100.00"_s;
    QTest::newRow("not reconciled yesterday")
        << kAgora << false << u"09/03/2026"_s << u"2026-03-09 00:00:00|-|-|0|1|100.00|100.00|-|100.00"_s;
    // As texts "01/02/2026" sorts before "15/01/2026"; as dates it is after.
    QTest::newRow("predated into the next month")
        << QDateTime(QDate(2026, 1, 15), QTime(10, 0)) << false << u"01/02/2026"_s
        << u"2026-02-01 00:00:00|2026-02-01 00:00:00|-|0|1|100.00|100.00|-|100.00"_s;
    // A date in yyyy-MM-dd form is accepted like the dd/MM/yyyy form.
    QTest::newRow("server form of a date") << kAgora << false << u"2026-03-12"_s
                                           << u"2026-03-12 00:00:00|2026-03-12 00:00:00|-|0|1|100.00|100.00|-|100.00"_s;
    QTest::newRow("reconciled today: the date as passed")
        << kAgora << true << u"10/03/2026 14:00:00"_s
        << u"2026-03-10 14:00:00|-|2026-03-10 14:00:00|1|1|100.00|100.00|100.00|-"_s;
    QTest::newRow("reconciled in the future: no predated date")
        << kAgora << true << u"20/03/2026"_s
        << u"2026-03-20 00:00:00|-|2026-03-20 00:00:00|1|1|100.00|100.00|100.00|-"_s;
}

void TestBankMoviment::dates_decide_the_reference()
{
    QFETCH(QDateTime, agora);
    QFETCH(bool, conciliado);
    QFETCH(QString, base);
    QFETCH(QString, esperada);

    WorkstationClock::set_fixed(agora);
    Lancamento l;
    l.conciliado = conciliado;
    l.base = base;
    const QString chave = lancar(l);
    QCOMPARE(linha(*db, chave), esperada);
    // The registration time is always the clock's, whatever date the movement carries.
    QCOMPARE(db->scalar(u"SELECT bamo_data_regi FROM Bank_Account_Moviment"_s).toDateTime(), agora);
    QCOMPARE(db->scalar(u"SELECT bamo_hist FROM Bank_Account_Moviment"_s).toString(), u"histórico"_s);
    QVERIFY(!mod_Coletor::gbTransacao_Aberta);

    // This day does not exist in its month, so the call throws error number 13. The count staying
    // at 1 shows that nothing was written.
    l.base = u"31/02/2026"_s;
    try {
        lancar(l);
        QFAIL("no error");
    } catch (const platform::Error& e) {
        QCOMPARE(e.number(), 13);
    }
    QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Bank_Account_Moviment"_s).toInt(), 1);
}

// Nature 2 is an outflow: a value of 100 is stored as -100. The reconciled entry of 0.29 then
// leaves a balance of -99.71, a reconciled balance of 0.29 and no unreconciled balance on its row.
void TestBankMoviment::balances_follow_the_latest_movement()
{
    Lancamento saida;
    saida.natureza = 2;
    saida.valor = u"100"_s;
    const QString primeira = lancar(saida);
    QCOMPARE(linha(*db, primeira), u"2026-03-10 09:15:00|-|-|0|1|-100.00|-100.00|-|-100.00"_s);
    Lancamento entrada;
    entrada.conciliado = true;
    entrada.base = u"10/03/2026 09:20:00"_s;
    entrada.valor = u"0.29"_s;
    const QString segunda = lancar(entrada);
    QCOMPARE(linha(*db, segunda), u"2026-03-10 09:20:00|-|2026-03-10 09:20:00|1|2|0.29|-99.71|0.29|-"_s);
    // Any nature but 2 keeps the sign it is given.
    Lancamento outra;
    outra.base = u"10/03/2026 09:30:00"_s; // not reconciled, today: the reference is now
    // Moving the clock 20 minutes puts the third reference at 09:35, after the second one's 09:20,
    // so it becomes the latest movement.
    WorkstationClock::set_fixed(kAgora.addSecs(20 * 60));
    outra.natureza = 0;
    outra.valor = u"-0.005"_s;
    const QString terceira = lancar(outra);
    QCOMPARE(
        db->scalar(u"SELECT CAST(bamo_valu AS VARCHAR(30)) FROM Bank_Account_Moviment WHERE bamo_pkey = '%1'"_s.arg(
                       terceira))
            .toString(),
        u"-0.0050"_s);

    Cls_FinanceMoviment fin;
    // GetSaldo takes each kind from the latest movement that carries it. Kind 3 gives -99.71 -
    // 0.005 = -99.715. Kind 2 gives -100 - 0.005 = -100.005. Kind 1 gives 0.29, from the second
    // movement.
    QCOMPARE(fin.GetSaldo(kConta, 3, QString()), Currency::from_text(u"-99.715"_s));
    QCOMPARE(fin.GetSaldo(kConta, 2, QString()), Currency::from_text(u"-100.005"_s));
    QCOMPARE(fin.GetSaldo(kConta, 1, QString()), Currency::from_text(u"0.29"_s));
}

// The BCO2 rows sit at the very start of the day with order 4, at the last second of the day
// before with 8, and at the start of the next day with 9. A new BCO1 movement gets 5: the highest
// order within its own day, across all accounts, plus one. The 8 and the 9 are ignored.
void TestBankMoviment::day_order_counts_every_account()
{
    db->exec(movimento(u"X1"_s, u"BCO2"_s, u"2026-03-10 00:00:00"_s, 0, 4, u"1"_s, u"1"_s, u"NULL"_s, u"1"_s));
    db->exec(movimento(u"X2"_s, u"BCO2"_s, u"2026-03-09 23:59:59"_s, 0, 8, u"1"_s, u"2"_s, u"NULL"_s, u"2"_s));
    db->exec(movimento(u"X3"_s, u"BCO2"_s, u"2026-03-11 00:00:00"_s, 0, 9, u"1"_s, u"3"_s, u"NULL"_s, u"3"_s));
    // Field 4 of the folded row is the order within the day.
    QCOMPARE(linha(*db, lancar({})).section(u'|', 4, 4), u"5"_s);
    QCOMPARE(linha(*db, lancar({})).section(u'|', 4, 4), u"6"_s);
    // A day without movements starts at 1.
    Lancamento outro_dia;
    outro_dia.base = u"05/03/2026"_s;
    QCOMPARE(linha(*db, lancar(outro_dia)).section(u'|', 4, 4), u"1"_s);
}

// Leading blanks are trimmed and the text is cut to 20 characters, so 25 digits keep their first
// 20.
void TestBankMoviment::document_number()
{
    Lancamento l;
    l.documento = u" 1234567890123456789012345"_s;
    QCOMPARE(db->scalar(u"SELECT bamo_docu_numb FROM Bank_Account_Moviment WHERE bamo_pkey = '%1'"_s.arg(lancar(l))),
             QVariant(u"12345678901234567890"_s));
    // An emoji straddling the 20th place is left out whole, never stored as half a character ("?").
    l.documento = u"1234567890123456789\U0001F600X"_s;
    QCOMPARE(db->scalar(u"SELECT bamo_docu_numb FROM Bank_Account_Moviment WHERE bamo_pkey = '%1'"_s.arg(lancar(l))),
             QVariant(u"1234567890123456789"_s));
    l.documento = u"123456789012345678\U0001F600X"_s;
    QCOMPARE(db->scalar(u"SELECT bamo_docu_numb FROM Bank_Account_Moviment WHERE bamo_pkey = '%1'"_s.arg(lancar(l))),
             QVariant(u"123456789012345678\U0001F600"_s));
    // A document of blanks only is stored as NULL.
    l.documento = u"   "_s;
    QVERIFY(db->scalar(u"SELECT bamo_docu_numb FROM Bank_Account_Moviment WHERE bamo_pkey = '%1'"_s.arg(lancar(l)))
                .isNull());
}

// The FIN_STATUS_CHEQUE_2 setting becomes entry 1 of the status table, while entry 0 keeps "01".
// An unreconciled movement gives both its cheques DP, whatever their reversal flag. The reconciled
// one gives C3 "03", since no setting exists for it. The empty list and the untouched C4 change
// nothing. The link table keeps each reversal flag as 0 or 1.
void TestBankMoviment::cheques_take_the_movement_status()
{
    db->exec(u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('FIN_STATUS_CHEQUE_2', 'DP')"_s);
    db->exec(u"INSERT INTO Checks (chec_pkey) VALUES ('C1'), ('C2'), ('C3'), ('C4')"_s);
    mod_Coletor::Carregar_Status_Cheque();
    QCOMPARE(mod_Coletor::gtStatus_Cheque[0], u"01"_s);
    QCOMPARE(mod_Coletor::gtStatus_Cheque[1], u"DP"_s);

    const QList<ChequeMovimento> depositados { { u"C1"_s, false }, { u"C2"_s, true } };
    Lancamento deposito;
    deposito.cheques = &depositados;
    const QString a = lancar(deposito);
    const QList<ChequeMovimento> compensado { { u"C3"_s, false } };
    Lancamento compensacao;
    compensacao.conciliado = true;
    compensacao.cheques = &compensado;
    const QString b = lancar(compensacao);
    const QList<ChequeMovimento> nenhum;
    Lancamento sem;
    sem.cheques = &nenhum;
    lancar(sem);

    QCOMPARE(db->raw_text(u"SELECT GROUP_CONCAT(chec_pkey || ':' || IFNULL(chec_stat, '-'), ' ') FROM (SELECT * FROM "
                          "Checks ORDER BY chec_pkey)"_s),
             u"C1:DP C2:DP C3:03 C4:-"_s);
    QCOMPARE(db->raw_text(u"SELECT GROUP_CONCAT(bach_bamo_fkey || ':' || bach_chec_fkey || ':' || bach_chec_estorno, "
                          "' ') FROM (SELECT * FROM Bank_Account_Moviment_Checks ORDER BY bach_chec_fkey)"_s),
             u"%1:C1:0 %1:C2:1 %2:C3:0"_s.arg(a, b));
}

// With abrir set, the movement, its cheque link, the cheque status and the recalculation all stay
// in one open transaction. Rolling back restores the status XX and leaves both movement tables
// empty. A second call, once committed, leaves one movement and closes the transaction.
void TestBankMoviment::caller_roll_back_leaves_nothing()
{
    db->exec(u"INSERT INTO Checks (chec_pkey, chec_stat) VALUES ('C1', 'XX')"_s);
    const QList<ChequeMovimento> cheques { { u"C1"_s, false } };
    Lancamento l;
    l.abrir = true;
    l.cheques = &cheques;
    l.recalcular = true;
    const QString chave = lancar(l);
    QVERIFY(!chave.isEmpty());
    // Left open for the caller, who rolls it back.
    QVERIFY(mod_Coletor::gbTransacao_Aberta);
    mod_Coletor::Transacao(mod_Coletor::TRANSACAO_DESFAZER);
    QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Bank_Account_Moviment"_s).toInt(), 0);
    QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Bank_Account_Moviment_Checks"_s).toInt(), 0);
    QCOMPARE(db->scalar(u"SELECT chec_stat FROM Checks"_s).toString(), u"XX"_s);

    // And commits it.
    lancar(l);
    QVERIFY(mod_Coletor::gbTransacao_Aberta);
    mod_Coletor::Transacao(mod_Coletor::TRANSACAO_CONFIRMAR);
    QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Bank_Account_Moviment"_s).toInt(), 1);
}

// Expected results for the fixture in balance_up_to_a_day. Kind 3 with no limit is C's 70, kind 1
// is B's 30, and kind 2 is C's 40. A limit on the day before includes B at 23:59:59, giving 80,
// while kind 2 falls back to A's 50 because B has none. Blank or invalid dates apply no limit.
// Kind 4, BCO2's missing reconciled balance and an unknown account all give 0.
void TestBankMoviment::balance_up_to_a_day_data()
{
    QTest::addColumn<QString>("conta");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("saldo");

    QTest::newRow("all, no limit") << kConta << 3 << QString() << u"70.00"_s;
    QTest::newRow("reconciled, no limit") << kConta << 1 << QString() << u"30.00"_s;
    QTest::newRow("not reconciled, no limit") << kConta << 2 << QString() << u"40.00"_s;
    QTest::newRow("a day counts up to 23:59:59") << kConta << 3 << u"09/03/2026"_s << u"80.00"_s;
    QTest::newRow("server form of the day") << kConta << 3 << u"2026-03-09"_s << u"80.00"_s;
    QTest::newRow("not reconciled up to a day") << kConta << 2 << u"09/03/2026"_s << u"50.00"_s;
    QTest::newRow("before every movement") << kConta << 3 << u"07/03/2026"_s << u"0.00"_s;
    QTest::newRow("blank date: no limit") << kConta << 3 << u"   "_s << u"70.00"_s;
    QTest::newRow("invalid date: no limit") << kConta << 3 << u"32/13/2026"_s << u"70.00"_s;
    QTest::newRow("another kind") << kConta << 4 << QString() << u"0.00"_s;
    QTest::newRow("reconciled, only others") << u"BCO2"_s << 1 << QString() << u"0.00"_s;
    QTest::newRow("account without movements") << u"BCO9"_s << 3 << QString() << u"0.00"_s;
}

void TestBankMoviment::balance_up_to_a_day()
{
    QFETCH(QString, conta);
    QFETCH(int, tipo);
    QFETCH(QString, data);
    QFETCH(QString, saldo);

    db->exec(movimento(u"A"_s, kConta, u"2026-03-08 10:00:00"_s, 0, 1, u"50"_s, u"50"_s, u"NULL"_s, u"50"_s));
    db->exec(movimento(u"B"_s, kConta, u"2026-03-09 23:59:59"_s, 1, 1, u"30"_s, u"80"_s, u"30"_s, u"NULL"_s));
    db->exec(movimento(u"C"_s, kConta, u"2026-03-10 00:00:00"_s, 0, 1, u"-10"_s, u"70"_s, u"NULL"_s, u"40"_s));
    db->exec(movimento(u"D"_s, u"BCO2"_s, u"2026-03-10 00:00:00"_s, 0, 2, u"5"_s, u"5"_s, u"NULL"_s, u"5"_s));
    Cls_FinanceMoviment fin;
    // Compared as two-decimal text, so 0 reads as "0.00".
    QCOMPARE(fin.GetSaldo(conta, tipo, data).to_text(2), saldo);
}

// Within the day, order is renumbered by reference time and the stored 7, 8 and 9 are ignored. R1
// +10 gives 110 and a reconciled 70. R2 -5 gives 105 and an unreconciled 35. R3 +20 gives 125 and
// a reconciled 90. R4, on the next day, starts again at order 1 with 126 and an unreconciled 36.
void TestBankMoviment::recalculation_rewrites_from_the_day()
{
    // Opening balances on the day before: 100 in all, 60 reconciled, 40 not.
    db->exec(movimento(u"X1"_s, kConta, u"2026-03-09 10:00:00"_s, 1, 1, u"60"_s, u"60"_s, u"60"_s, u"NULL"_s));
    db->exec(movimento(u"X2"_s, kConta, u"2026-03-09 11:00:00"_s, 0, 2, u"40"_s, u"100"_s, u"NULL"_s, u"40"_s));
    // The day itself and the next, with stale balances and order.
    db->exec(movimento(u"R1"_s, kConta, u"2026-03-10 09:00:00"_s, 1, 7, u"10"_s, u"0"_s, u"0"_s, u"0"_s));
    db->exec(movimento(u"R2"_s, kConta, u"2026-03-10 10:00:00"_s, 0, 8, u"-5"_s, u"0"_s, u"999"_s, u"0"_s));
    db->exec(movimento(u"R3"_s, kConta, u"2026-03-10 11:00:00"_s, 1, 9, u"20"_s, u"0"_s, u"0"_s, u"NULL"_s));
    db->exec(movimento(u"R4"_s, kConta, u"2026-03-11 08:00:00"_s, 0, 6, u"1"_s, u"0"_s, u"NULL"_s, u"NULL"_s));
    db->exec(movimento(u"O1"_s, u"BCO2"_s, u"2026-03-10 09:30:00"_s, 1, 3, u"7"_s, u"0"_s, u"0"_s, u"NULL"_s));

    Cls_FinanceMoviment fin;
    QVERIFY(fin.RecalculaSaldo(kConta, u"10/03/2026"_s));
    QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    QCOMPARE(linha(*db, u"R1"_s).section(u'|', 4), u"1|10.00|110.00|70.00|-"_s);
    QCOMPARE(linha(*db, u"R2"_s).section(u'|', 4), u"2|-5.00|105.00|-|35.00"_s);
    QCOMPARE(linha(*db, u"R3"_s).section(u'|', 4), u"3|20.00|125.00|90.00|-"_s);
    QCOMPARE(linha(*db, u"R4"_s).section(u'|', 4), u"1|1.00|126.00|-|36.00"_s);
    // Before the day and on other accounts, nothing changes.
    QCOMPARE(linha(*db, u"X2"_s).section(u'|', 4), u"2|40.00|100.00|-|40.00"_s);
    QCOMPARE(linha(*db, u"O1"_s).section(u'|', 4), u"3|7.00|0.00|0.00|-"_s);

    // A date that cannot be read throws rather than returning false.
    QVERIFY_THROWS_EXCEPTION(platform::Error, fin.RecalculaSaldo(kConta, u"não é data"_s));
}

// Two reconciled movements on earlier days, then one dated before both with recalculation. The new
// one holds 0.01, and the later rows become 100.01 and 150.01. Each is first on its own day, so
// every order is 1.
void TestBankMoviment::back_dated_movement_with_recalculation()
{
    Lancamento l;
    l.conciliado = true;
    l.base = u"08/03/2026"_s;
    const QString a = lancar(l);
    l.base = u"09/03/2026"_s;
    l.valor = u"50"_s;
    const QString b = lancar(l);
    l.base = u"07/03/2026"_s;
    l.valor = u"0.01"_s;
    l.recalcular = true;
    const QString c = lancar(l);
    QCOMPARE(linha(*db, c).section(u'|', 4), u"1|0.01|0.01|0.01|-"_s);
    QCOMPARE(linha(*db, a).section(u'|', 4), u"1|100.00|100.01|100.01|-"_s);
    QCOMPARE(linha(*db, b).section(u'|', 4), u"1|50.00|150.01|150.01|-"_s);
    QVERIFY(!mod_Coletor::gbTransacao_Aberta);
}

void TestBankMoviment::failed_recalculation_changes_nothing()
{
    db->exec(movimento(u"X1"_s, kConta, u"2026-03-09 10:00:00"_s, 1, 1, u"60"_s, u"60"_s, u"60"_s, u"NULL"_s));
    db->exec(movimento(u"R1"_s, kConta, u"2026-03-10 09:00:00"_s, 1, 7, u"10"_s, u"1"_s, u"2"_s, u"3"_s));
    db->exec(movimento(u"R2"_s, kConta, u"2026-03-10 10:00:00"_s, 0, 8, u"-5"_s, u"4"_s, u"5"_s, u"6"_s));
    db->exec(movimento(u"R3"_s, kConta, u"2026-03-10 11:00:00"_s, 1, 9, u"20"_s, u"7"_s, u"8"_s, u"9"_s));
    const QString antes = linha(*db, u"R1"_s) + linha(*db, u"R2"_s) + linha(*db, u"R3"_s);
    // Statements: the movements, three opening balances, then one update per movement: the
    // second update fails.
    db->fail_statement(6);
    Cls_FinanceMoviment fin;
    QVERIFY_THROWS_EXCEPTION(platform::Error, fin.RecalculaSaldo(kConta, u"10/03/2026"_s));
    // The throw leaves no transaction open. All three rows match their earlier text, so the first
    // movement's update was rolled back as well.
    QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    QCOMPARE(linha(*db, u"R1"_s) + linha(*db, u"R2"_s) + linha(*db, u"R3"_s), antes);
}

// Fills three days in both accounts, alternating reconciled and not, so that every query has rows
// to choose from. The Gravador then records each statement of two postings and three dated balance
// reads.
void TestBankMoviment::reads_run_on_indexes()
{
    for (int i = 0; i < 3; ++i) {
        db->exec(movimento(u"X%1"_s.arg(i), kConta, u"2026-03-0%1 10:00:00"_s.arg(i + 1), i % 2, 1, u"1"_s, u"1"_s,
                           u"1"_s, u"1"_s));
        db->exec(movimento(u"Y%1"_s.arg(i), u"BCO2"_s, u"2026-03-0%1 10:00:00"_s.arg(i + 1), i % 2, 1, u"1"_s, u"1"_s,
                           u"1"_s, u"1"_s));
    }
    QStringList textos;
    mod_Coletor::gobjConexao = std::make_unique<Gravador>(std::move(mod_Coletor::gobjConexao), textos);
    Lancamento l;
    l.recalcular = true;
    lancar(l);
    l.conciliado = true;
    lancar(l);
    Cls_FinanceMoviment fin;
    for (int tipo : { 1, 2, 3 })
        fin.GetSaldo(kConta, tipo, u"02/03/2026"_s);

    // With the transaction prefix removed, a text that ran both inside and outside a transaction
    // counts once.
    for (QString& sql : textos)
        sql.remove(0, 4);
    textos.removeDuplicates();
    int lidas = 0;
    for (const QString& sql : std::as_const(textos)) {
        if (!sql.startsWith(u"SELECT"_s) || !sql.contains(u"Bank_Account_Moviment"_s))
            continue;
        ++lidas;
        // Each distinct SELECT on the movement table must avoid a full SCAN and a temporary B-tree
        // for sorting in the SQLite plan.
        const QStringList passos = testsupport::query_plan(db->connection(), sql);
        for (const QString& passo : passos) {
            QVERIFY2(!passo.startsWith(u"SCAN"_s) && !passo.contains(u"TEMP B-TREE"_s),
                     qPrintable(sql + u"\n  "_s + passos.join(u"\n  "_s)));
        }
    }
    // The table lock, the sequence, the day order, the recalculation's read, each kind of
    // balance with and without a day.
    QCOMPARE(lidas, 10);
}

// The Gravador is installed after the fixture, so only the recalculation's own statements are
// recorded. All five must carry the "[T]" mark. The result, 60 + 10 = 70, shows that the opening
// balance was read inside the same transaction.
void TestBankMoviment::recalculation_reads_under_its_lock()
{
    db->exec(movimento(u"X1"_s, kConta, u"2026-03-09 10:00:00"_s, 1, 1, u"60"_s, u"60"_s, u"60"_s, u"NULL"_s));
    db->exec(movimento(u"R1"_s, kConta, u"2026-03-10 09:00:00"_s, 1, 7, u"10"_s, u"0"_s, u"0"_s, u"0"_s));
    QStringList textos;
    mod_Coletor::gobjConexao = std::make_unique<Gravador>(std::move(mod_Coletor::gobjConexao), textos);
    Cls_FinanceMoviment fin;
    QVERIFY(fin.RecalculaSaldo(kConta, u"10/03/2026"_s));
    // The opening balances too: read before the lock, they could miss a movement that another
    // terminal commits meanwhile.
    QCOMPARE(textos.size(), 5);
    for (const QString& sql : std::as_const(textos))
        QVERIFY2(sql.startsWith(u"[T]"_s), qPrintable(sql));
    QCOMPARE(linha(*db, u"R1"_s).section(u'|', 4), u"1|10.00|70.00|70.00|-"_s);
}

void TestBankMoviment::day_order_passes_sixteen_bits()
{
    // 32,770 movements on one day: the order goes on past 32,767.
    db->raw_text(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 32770) "
                 "INSERT INTO Bank_Account_Moviment (bamo_pkey, bamo_bacc_fkey, bamo_data_seri, bamo_sequ, "
                 "bamo_data_refe, bamo_conc, bamo_sequ_refe, bamo_valu) SELECT 'M' || i, 'BCO1', '10032026', '001', "
                 "'2026-03-10 10:00:00', 1, i, 0.01 FROM n"_s);
    Cls_FinanceMoviment fin;
    QVERIFY(fin.RecalculaSaldo(kConta, u"10/03/2026"_s));
    // After recalculation the last row has order 32,770 and balance 32,770 × 0.01 = 327.70.
    QCOMPARE(linha(*db, u"M32770"_s).section(u'|', 4), u"32770|0.01|327.70|327.70|-"_s);
}

// A thousand and one postings of 1 on one day: after 999 the keys grow to four digits, 1000 and
// 1001. Each stored balance and day order equals the sequence, and the total balance is 1001.
void TestBankMoviment::sequence_of_the_day_runs_past_999()
{
    Lancamento l;
    l.valor = u"1"_s;
    for (int i = 0; i < 1001; ++i)
        QVERIFY(!lancar(l).isEmpty());
    QCOMPARE(db->scalar(u"SELECT COUNT(DISTINCT bamo_pkey) FROM Bank_Account_Moviment"_s).toInt(), 1001);
    QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Bank_Account_Moviment WHERE bamo_pkey IN ('BCO110032026999', "
                        "'BCO1100320261000', 'BCO1100320261001')"_s)
                 .toInt(),
             3);
    // The k-th movement of 1 leaves a balance of k, in the key's order and in the ledger's.
    QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Bank_Account_Moviment WHERE bamo_sald <> CAST(bamo_sequ AS INT) OR "
                        "bamo_sald_notc <> bamo_sald OR bamo_sequ_refe <> CAST(bamo_sequ AS INT)"_s)
                 .toInt(),
             0);
    QCOMPARE(Cls_FinanceMoviment().GetSaldo(kConta, 3, QString()), Currency(1001));
}

void TestBankMoviment::sequence_of_the_day_stops_at_the_column_room()
{
    // A row with sequence 9999 already exists for BCO1 on the clock's day.
    db->exec(
        u"INSERT INTO Bank_Account_Moviment (bamo_pkey, bamo_bacc_fkey, bamo_data_seri, bamo_sequ, bamo_data_refe, "
        "bamo_valu, bamo_sald, bamo_sald_notc) VALUES ('BCO1100320269999', 'BCO1', '10032026', '9999', "
        "'2026-03-10 08:00:00', 5, 5, 5)"_s);
    const auto antes = todas_as_tabelas(*db);
    // The next posting for that account and day throws, leaves no transaction open, and changes no
    // row in any table.
    QVERIFY_THROWS_EXCEPTION(platform::Error, lancar({}));
    QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    QCOMPARE(todas_as_tabelas(*db), antes);
    // Another account, or another day, numbers on.
    Lancamento outra;
    outra.conta = u"BCO2"_s;
    QCOMPARE(lancar(outra), u"BCO210032026001"_s);
}

// Accounts that are unknown, blank or empty, with or without a transaction requested, and once
// inside a transaction the caller opened itself.
void TestBankMoviment::unknown_account_writes_nothing_data()
{
    QTest::addColumn<QString>("conta");
    QTest::addColumn<bool>("abrir");
    QTest::addColumn<bool>("do_chamador");

    QTest::newRow("unknown") << u"NAO_EXISTE"_s << false << false;
    QTest::newRow("unknown, transaction asked") << u"NAO_EXISTE"_s << true << false;
    QTest::newRow("unknown, in the caller's transaction") << u"NAO_EXISTE"_s << false << true;
    QTest::newRow("blank") << u"   "_s << false << false;
    QTest::newRow("empty, transaction asked") << QString() << true << false;
}

void TestBankMoviment::unknown_account_writes_nothing()
{
    QFETCH(QString, conta);
    QFETCH(bool, abrir);
    QFETCH(bool, do_chamador);

    // A valid movement first, so that the snapshot is taken with data already in the tables.
    lancar({});
    const auto antes = todas_as_tabelas(*db);
    if (do_chamador)
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
    Lancamento l;
    l.conta = conta;
    l.abrir = abrir;
    l.recalcular = true;
    // Cheques and recalculation are requested too, so that none of the extra writes may happen
    // either.
    QList<ChequeMovimento> cheques { { u"CH1"_s, false } };
    l.cheques = &cheques;
    QCOMPARE(lancar(l), QString());
    // Nothing begun for the caller, and the caller's own transaction stays open for it.
    QCOMPARE(mod_Coletor::gbTransacao_Aberta, do_chamador);
    // The nesting level stays at 1 only when the caller opened the transaction.
    QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(do_chamador ? 1 : 0));
    if (do_chamador)
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_CONFIRMAR);
    QCOMPARE(todas_as_tabelas(*db), antes);
}

QTEST_GUILESS_MAIN(TestBankMoviment)
#include "tst_bank_moviment.moc"
