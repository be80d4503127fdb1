// Movements on titles to pay and to receive, and the isolated-portfolio check.
#include "core/mod_Coletor.h"
#include "finance/Cls_FinanceMoviment.h"
#include "platform/Error.h"
#include "platform/db/Clock.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Key of the single payable title the fixture inserts. postar sends it for every nature except 2,
// and movement keys are built as this key followed by a sequence, for example kPagar + "001".
const QString kPagar = u"FAACB2026000001"_s;
// Key of the single receivable title. postar sends it only when natureza is 2, and receivable
// movements number themselves apart from payable ones.
const QString kReceber = u"FAACB2026000002"_s;

// Movement types: issue (nominal and net +1), settlement (net -1, quit), reversal of a
// settlement (net +1, estorno), surcharge and discount.
const QString kFixture = uR"(
INSERT INTO Moviment_Finance_Type (mofi_pkey, mofi_desc, mofi_valo_nomina, mofi_valo_liquid, mofi_valo_acresc, mofi_valo_descon, mofi_quit, mofi_estorno)
VALUES ('EMI', 'Emissão', 1, 1, 0, 0, 0, 0), ('QUI', 'Quitação', 0, -1, 0, 0, 1, 0), ('EST', 'Estorno', 0, 1, 0, 0, 0, 1),
       ('BAI', 'Baixa', -1, -1, 0, 0, 0, 0), ('ACR', 'Acréscimo', 0, 1, 1, 0, 0, 0), ('DES', 'Desconto', 0, -1, 0, 1, 0, 0);
INSERT INTO Account_ToPay (topa_pkey) VALUES ('FAACB2026000001');
INSERT INTO Account_ToReceive (tore_pkey) VALUES ('FAACB2026000002');
)"_s;

// Holds the arguments of one Add_Account_Moviment call. The defaults post a payable issue of 100
// in its own transaction, not as a simulation, on a real date, with every optional column blank.
// Each test changes only the fields its case needs.
struct Postagem
{
    // 1 is payable and 2 is receivable. Any other value reaches the class unchanged, and
    // nature_other_than_one_or_two_is_refused expects an exception for 3.
    int natureza = 1;
    QString tipo = u"EMI"_s;
    QString valor = u"100"_s;
    // Whether the call runs in a transaction of its own. With false it works inside whatever
    // transaction the caller has open, or inside none.
    bool transacao = true;
    bool simulacao = false;
    // Any date other than 1900-01-01 is stored as passed, so this default is never swapped for the
    // server clock (see day_zero_is_the_server_now).
    QDateTime data = QDateTime(QDate(2026, 3, 9), QTime(14, 0));
    QString banco;
    // Zero or a negative batch number leaves the batch column NULL, as optional_columns checks.
    int lote = 0;
    QString acpa;
    QString acer;
    QString estornado;
    QString bordero;
};

// Posts one movement through a fresh Cls_FinanceMoviment and returns the method's bool. The title
// is chosen from the nature, and a platform::Error thrown by the method passes straight through to
// the test.
bool postar(const Postagem& p)
{
    Cls_FinanceMoviment fin;
    // Add_Account_Moviment takes the date by non-const reference and may rewrite it, so a local
    // copy is passed and the Postagem stays const.
    QDateTime data = p.data;
    return fin.Add_Account_Moviment(p.transacao, p.natureza, p.tipo, p.natureza == 2 ? kReceber : kPagar, p.banco,
                                    Currency::from_text(p.valor), u"memo"_s, data, p.lote, p.simulacao, u"ch 1"_s,
                                    p.acpa, p.acer, p.estornado, p.bordero);
}

// The five amounts of a title, as exact texts.
QString montantes(testsupport::SharedDatabase& db, int natureza)
{
    // The column prefix and table follow the nature. Each table holds one title, so the query
    // needs no WHERE.
    const QString t = natureza == 1 ? u"topa"_s : u"tore"_s;
    const QString tabela = natureza == 1 ? u"Account_ToPay"_s : u"Account_ToReceive"_s;
    // Casting each amount to text keeps the stored scale, for example "10.0000". The comparison
    // therefore checks exact digits with no floating-point rounding, in the order
    // nominal|net|surcharges|discounts|paid.
    return db
        .scalar(u"SELECT CAST(%1_valu AS VARCHAR(30)) + '|' + CAST(%1_valu_liqu AS VARCHAR(30)) + '|' + "
                "CAST(%1_othe_tax__valu AS VARCHAR(30)) + '|' + CAST(%1_disc_valu AS VARCHAR(30)) + '|' + "
                "CAST(%1_paid_valu AS VARCHAR(30)) FROM %2"_s.arg(t, tabela))
        .toString();
}

// Adds up the rows of both movement tables. Tests use it to prove that a refused or failed post
// wrote nothing to either side.
int movimentos(testsupport::SharedDatabase& db)
{
    return db
        .scalar(u"SELECT (SELECT COUNT(*) FROM Account_ToPay_Moviment) + "
                "(SELECT COUNT(*) FROM Account_ToReceive_Moviment)"_s)
        .toInt();
}

} // namespace

// Each test slot runs on a new SharedDatabase filled from kFixture, which cleanup then destroys,
// so no rows carry from one test to the next.
class TestFinanceMoviment : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

private slots:
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        // The fixture must run after the database exists and before any post, because every post
        // looks up its type in Moviment_Finance_Type and updates the title row.
        db->exec(kFixture);
    }
    // Dropping the database here leaves the next init an empty one to fill again.
    void cleanup() { db.reset(); }

    void amounts_change_by_the_type_factors_data();
    void amounts_change_by_the_type_factors();
    void keys_follow_the_title_sequence();
    void sequence_runs_past_999_data();
    void sequence_runs_past_999();
    void sequence_is_the_largest_number_data();
    void sequence_is_the_largest_number();
    void day_zero_is_the_server_now_data();
    void day_zero_is_the_server_now();
    void optional_columns();
    void commission_simulation_leaves_the_title();
    void unknown_type_writes_nothing_data();
    void unknown_type_writes_nothing();
    void nature_other_than_one_or_two_is_refused();
    void cents_do_not_drift();
    void failure_leaves_neither_row_nor_amount();
    void isolated_portfolios_data();
    void isolated_portfolios();
};

// Each row posts one movement onto an untouched title and compares the five amounts and the
// movement row. The type's factors multiply the value: amounts keep two decimals and the row keeps
// the value at three, padded to four. For example, DES on 1.2345 gives net -1 × 1.23 = -1.23,
// discounts +1.23, and a stored 1.2340.
void TestFinanceMoviment::amounts_change_by_the_type_factors_data()
{
    QTest::addColumn<int>("natureza");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("montantes"); // nominal|net|surcharges|discounts|paid
    QTest::addColumn<QString>("gravado"); // the movement's value as stored

    // No flag: the paid value is left out (factor 1 would otherwise have lowered it).
    QTest::newRow("issue 10.005: 10.00 added, 10.005 kept")
        << 1 << u"EMI"_s << u"10.005"_s << u"10.0000|10.0000|0.0000|0.0000|0.0000"_s << u"10.0050"_s;
    // BAI has nominal and net factors of -1, so both amounts drop by 10.00. Neither flag is set,
    // so paid stays at zero.
    QTest::newRow("factor -1 on 10.005: 10.00 taken")
        << 1 << u"BAI"_s << u"10.005"_s << u"-10.0000|-10.0000|0.0000|0.0000|0.0000"_s << u"10.0050"_s;
    // QUI has net -1 and the quit flag: net falls by 50 and paid rises by the same 50.
    QTest::newRow("settlement of 50: net -50, paid +50")
        << 1 << u"QUI"_s << u"50"_s << u"0.0000|-50.0000|0.0000|0.0000|50.0000"_s << u"50.0000"_s;
    // EST has net +1 and the reversal flag on a receivable: net rises by 20 and paid falls by 20,
    // the reverse of a settlement.
    QTest::newRow("reversal also moves the paid value")
        << 2 << u"EST"_s << u"20"_s << u"0.0000|20.0000|0.0000|0.0000|-20.0000"_s << u"20.0000"_s;
    QTest::newRow("0.29 adds 0.29") << 2 << u"EMI"_s << u"0.29"_s << u"0.2900|0.2900|0.0000|0.0000|0.0000"_s
                                    << u"0.2900"_s;
    // ACR has surcharge factor 1 and net factor 1: 3.333 adds 3.33 to both surcharges and net, and
    // the row keeps 3.333.
    QTest::newRow("surcharge") << 2 << u"ACR"_s << u"3.333"_s << u"0.0000|3.3300|3.3300|0.0000|0.0000"_s << u"3.3330"_s;
    // DES's discount factor is positive while its net factor is -1, so the same 1.23 raises
    // discounts and lowers net.
    QTest::newRow("discount, value cut to three decimals")
        << 1 << u"DES"_s << u"1.2345"_s << u"0.0000|-1.2300|0.0000|1.2300|0.0000"_s << u"1.2340"_s;
}

void TestFinanceMoviment::amounts_change_by_the_type_factors()
{
    QFETCH(int, natureza);
    QFETCH(QString, tipo);
    QFETCH(QString, valor);
    QFETCH(QString, montantes);
    QFETCH(QString, gravado);

    Postagem p;
    p.natureza = natureza;
    p.tipo = tipo;
    p.valor = valor;
    QVERIFY(postar(p));
    // The :: prefix is needed because the QFETCH variable of the same name hides the helper
    // function in this scope.
    QCOMPARE(::montantes(*db, natureza), montantes);
    const QString m = natureza == 1 ? u"pamo"_s : u"remo"_s;
    const QString tabela = natureza == 1 ? u"Account_ToPay_Moviment"_s : u"Account_ToReceive_Moviment"_s;
    // Besides the value, the movement row stores the type key and a copy of the type's
    // description, read from Moviment_Finance_Type at the time of posting.
    QCOMPARE(
        db->scalar(
              u"SELECT CAST(%1_valu AS VARCHAR(30)) + '|' + %1_mofi_fkey + '|' + %1_mofi_desc FROM %2"_s.arg(m, tabela))
            .toString(),
        gravado + u'|' + tipo + u'|'
            + db->scalar(u"SELECT mofi_desc FROM Moviment_Finance_Type WHERE mofi_pkey = '%1'"_s.arg(tipo)).toString());
    // Once the call returns, the method's own transaction must be closed whatever the type.
    QVERIFY(!mod_Coletor::gbTransacao_Aberta);
}

void TestFinanceMoviment::keys_follow_the_title_sequence()
{
    // The first movement of a title takes sequence 001, and its key is the title key with that
    // sequence appended.
    QVERIFY(postar({}));
    QCOMPARE(db->scalar(u"SELECT pamo_pkey + '|' + pamo_sequ FROM Account_ToPay_Moviment"_s).toString(),
             kPagar + u"001|001"_s);
    // Moving the only row to 009 shows the next sequence follows the largest number present, not
    // the row count: the next post gets 010 rather than 002.
    db->exec(u"UPDATE Account_ToPay_Moviment SET pamo_sequ = '009', pamo_pkey = 'FAACB2026000001009'"_s);
    QVERIFY(postar({}));
    QCOMPARE(db->scalar(u"SELECT MAX(pamo_pkey) + '|' + MAX(pamo_sequ) FROM Account_ToPay_Moviment"_s).toString(),
             kPagar + u"010|010"_s);
    // The receivable's own numbering starts apart.
    Postagem r;
    r.natureza = 2;
    QVERIFY(postar(r));
    // The receivable still starts at 001 although the payable has reached 010.
    QCOMPARE(db->scalar(u"SELECT remo_pkey FROM Account_ToReceive_Moviment"_s).toString(), kReceber + u"001"_s);
}

void TestFinanceMoviment::sequence_runs_past_999_data()
{
    QTest::addColumn<int>("natureza");
    QTest::newRow("to pay") << 1;
    QTest::newRow("to receive") << 2;
}

// 1001 posts of value 1 each, made without the method's own transaction, push the sequence past
// three digits. Each key must stay distinct.
void TestFinanceMoviment::sequence_runs_past_999()
{
    QFETCH(int, natureza);
    Postagem p;
    p.natureza = natureza;
    p.valor = u"1"_s;
    p.transacao = false;
    for (int i = 0; i < 1001; ++i)
        QVERIFY(postar(p));
    const QString m = natureza == 1 ? u"pamo"_s : u"remo"_s;
    const QString tabela = natureza == 1 ? u"Account_ToPay_Moviment"_s : u"Account_ToReceive_Moviment"_s;
    const QString titulo = natureza == 1 ? kPagar : kReceber;
    QCOMPARE(db->scalar(u"SELECT CAST(COUNT(*) AS VARCHAR(9)) + '|' + CAST(COUNT(DISTINCT %1_pkey) AS VARCHAR(9)) "
                        "FROM %2"_s.arg(m, tabela))
                 .toString(),
             u"1001|1001"_s);
    // Bound parameters check that each sequence is stored exactly as shown: 999 is followed by
    // 1000 and 1001, not padded to 0999 or cut back to 000, and the key carries the same text.
    for (const QString& sequencia : { u"001"_s, u"999"_s, u"1000"_s, u"1001"_s })
        QCOMPARE(db->connection()
                     .execute(u"SELECT COUNT(*) FROM %1 WHERE %2_sequ = ? AND %2_pkey = ?"_s.arg(tabela, m), nullptr,
                              { sequencia, titulo + sequencia })
                     .fields(0)
                     .toInt(),
                 1);
    // 1001 issues of 1 add up to 1001.0000 on nominal and net, which shows that every post updated
    // the title and not only the first.
    QCOMPARE(montantes(*db, natureza), u"1001.0000|1001.0000|0.0000|0.0000|0.0000"_s);
}

// Each row lists sequence texts already on the payable title and the sequence the next post must
// take, or an empty text when the post must be refused.
void TestFinanceMoviment::sequence_is_the_largest_number_data()
{
    QTest::addColumn<QStringList>("existentes");
    QTest::addColumn<QString>("proxima"); // empty: refused

    QTest::newRow("after 999") << QStringList { u"998"_s, u"999"_s } << u"1000"_s;
    // The comparison is numeric: as text "999" sorts above "1000", yet the next sequence is 1001.
    QTest::newRow("1000 is above 999") << QStringList { u"999"_s, u"1000"_s, u"998"_s } << u"1001"_s;
    // Texts with anything but digits are skipped, including "-50" and "9.5", so 007 is the largest
    // and the next is 008.
    QTest::newRow("only all-digit values count")
        << QStringList { u"007"_s, u"ABC"_s, u"99A"_s, u"-50"_s, u"9.5"_s } << u"008"_s;
    // With no all-digit sequence, numbering starts at 001 as on an empty title.
    QTest::newRow("none of digits") << QStringList { u"X"_s } << u"001"_s;
    QTest::newRow("the last the column holds") << QStringList { u"9998"_s } << u"9999"_s;
    // After 9999 there is no next sequence, and the low 0001 does not reset the count.
    QTest::newRow("past the column's room") << QStringList { u"9999"_s, u"0001"_s } << QString();
}

void TestFinanceMoviment::sequence_is_the_largest_number()
{
    QFETCH(QStringList, existentes);
    QFETCH(QString, proxima);
    // The existing rows are inserted straight into the table with only key, title and sequence, so
    // the title's amounts stay at zero.
    for (const QString& sequencia : std::as_const(existentes))
        db->exec(u"INSERT INTO Account_ToPay_Moviment (pamo_pkey, pamo_topa_fkey, pamo_sequ) VALUES ('%1', '%2', "
                 "'%3')"_s.arg(kPagar + sequencia, kPagar, sequencia));
    if (proxima.isEmpty()) {
        // Refusal is checked both with the method's own transaction and without one. Each time the
        // error must name 9999, leave no transaction open, add no row and leave every amount at
        // zero.
        for (bool propria : { true, false }) {
            Postagem p;
            p.transacao = propria;
            try {
                postar(p);
                QFAIL("no error");
            } catch (const platform::Error& e) {
                QVERIFY2(e.description().contains(u"9999"_s) && e.description().contains(u"não foi gravado"_s),
                         qPrintable(e.description()));
            }
            QVERIFY(!mod_Coletor::gbTransacao_Aberta);
            QCOMPARE(movimentos(*db), int(existentes.size()));
            QCOMPARE(montantes(*db, 1), u"0.0000|0.0000|0.0000|0.0000|0.0000"_s);
        }
        return;
    }
    // When a next sequence exists, the issue row posted here must carry it in both its sequence
    // and its key.
    QVERIFY(postar({}));
    QCOMPARE(db->connection()
                 .execute(u"SELECT pamo_pkey FROM Account_ToPay_Moviment WHERE pamo_sequ = ? AND pamo_mofi_fkey = "
                          "'EMI'"_s,
                          nullptr, { proxima })
                 .fields(0)
                 .toString(),
             kPagar + proxima);
}

// 1900-01-01 at any time of day counts as no date and is replaced by testsupport::default_now().
// The next day, or any real date, is stored unchanged.
void TestFinanceMoviment::day_zero_is_the_server_now_data()
{
    QTest::addColumn<QDateTime>("passada");
    QTest::addColumn<QDateTime>("esperada");

    const QDateTime agora = testsupport::default_now();
    QTest::newRow("1900-01-01 at midnight") << QDateTime(QDate(1900, 1, 1), QTime(0, 0)) << agora;
    QTest::newRow("1900-01-01 with a time") << QDateTime(QDate(1900, 1, 1), QTime(15, 30, 12)) << agora;
    QTest::newRow("1900-01-02 stays") << QDateTime(QDate(1900, 1, 2), QTime(0, 0))
                                      << QDateTime(QDate(1900, 1, 2), QTime(0, 0));
    QTest::newRow("a real date stays") << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))
                                       << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59));
}

void TestFinanceMoviment::day_zero_is_the_server_now()
{
    QFETCH(QDateTime, passada);
    QFETCH(QDateTime, esperada);

    // The class is called directly so that the test can inspect the date variable it passed by
    // reference.
    Cls_FinanceMoviment fin;
    QDateTime data = passada;
    QVERIFY(fin.Add_Account_Moviment(false, 1, u"EMI"_s, kPagar, QString(), Currency(1), QString(), data, 0, false,
                                     QString(), QString(), QString(), QString(), QString()));
    // The replacement is written back into the caller's variable as well as into the row.
    QCOMPARE(data, esperada);
    QCOMPARE(db->scalar(u"SELECT pamo_movi_date FROM Account_ToPay_Moviment"_s).toDateTime(), esperada);
    // The registration date is the server's now in every row, whatever movement date was passed.
    QCOMPARE(db->scalar(u"SELECT pamo_regi_date FROM Account_ToPay_Moviment"_s).toDateTime(),
             testsupport::default_now());
}

void TestFinanceMoviment::optional_columns()
{
    // IFNULL turns NULL into "<null>", so a NULL and an empty or blank string give different
    // texts.
    const QString colunas = u"SELECT IFNULL(pamo_bamo_fkey, '<null>') || '|' || IFNULL(pamo_lote, '<null>') || '|' || "
                            "IFNULL(pamo_acpa_fkey, '<null>') || '|' || IFNULL(pamo_acer_fkey, '<null>') || '|' || "
                            "IFNULL(pamo_mov_estornado_pamo_fkey, '<null>') || '|' || IFNULL(pamo_brti_id, '<null>') "
                            "|| '|' || pamo_memo || '|' || pamo_num_cheque FROM Account_ToPay_Moviment WHERE "
                            "pamo_sequ = '%1'"_s;
    // A blank bank key, batch 0 and a blank bordero all end up as NULL, not as empty strings.
    Postagem vazio;
    vazio.banco = u"   "_s;
    vazio.lote = 0;
    vazio.bordero = u" "_s;
    QVERIFY(postar(vazio));
    QCOMPARE(db->raw_text(colunas.arg(u"001"_s)), u"<null>|<null>|<null>|<null>|<null>|<null>|memo|ch 1"_s);
    Postagem negativo;
    // A negative batch is stored as NULL, the same as 0.
    negativo.lote = -1;
    QVERIFY(postar(negativo));
    QCOMPARE(db->raw_text(colunas.arg(u"002"_s)), u"<null>|<null>|<null>|<null>|<null>|<null>|memo|ch 1"_s);

    // Filled values are stored as passed, except that the bordero " 42 " is trimmed to 42. Memo
    // and cheque number are written in every case.
    Postagem cheio;
    cheio.banco = u"BANCO01100320260001"_s;
    cheio.lote = 7;
    cheio.acpa = u"DIN"_s;
    cheio.acer = u"AC1"_s;
    cheio.estornado = u"FAACB2026000001001"_s;
    cheio.bordero = u" 42 "_s;
    QVERIFY(postar(cheio));
    QCOMPARE(db->raw_text(colunas.arg(u"003"_s)), u"BANCO01100320260001|7|DIN|AC1|FAACB2026000001001|42|memo|ch 1"_s);
}

// A commission simulation writes the movement row for both natures but leaves every amount of the
// title at zero.
void TestFinanceMoviment::commission_simulation_leaves_the_title()
{
    for (int natureza : { 2, 1 }) {
        Postagem p;
        p.natureza = natureza;
        p.simulacao = true;
        QVERIFY(postar(p));
        QCOMPARE(montantes(*db, natureza), u"0.0000|0.0000|0.0000|0.0000|0.0000"_s);
    }
    // Only the receivable row carries the simulation flag set to 1, and the payable table holds
    // just its one simulated row.
    QCOMPARE(db->scalar(u"SELECT CAST(remo_simulacao_comissao AS INT) FROM Account_ToReceive_Moviment"_s).toInt(), 1);
    QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Account_ToPay_Moviment"_s).toInt(), 1);
    // Recorded even for a type that does not exist, with an empty description.
    Postagem desconhecido;
    desconhecido.natureza = 2;
    desconhecido.simulacao = true;
    desconhecido.tipo = u"XXX"_s;
    QVERIFY(postar(desconhecido));
    // Under simulation an unknown type is still written, and its description column holds an empty
    // value.
    QCOMPARE(db->scalar(u"SELECT remo_mofi_desc FROM Account_ToReceive_Moviment WHERE remo_mofi_fkey = 'XXX'"_s),
             QVariant(QString()));
}

void TestFinanceMoviment::unknown_type_writes_nothing_data()
{
    QTest::addColumn<bool>("propria");
    QTest::addColumn<bool>("do_chamador");

    QTest::newRow("own transaction") << true << false;
    QTest::newRow("no transaction") << false << false;
    QTest::newRow("inside the caller's transaction") << false << true;
}

// An unknown type makes the method return false instead of throwing, and it writes nothing. Inside
// a caller's transaction, that transaction stays open and the caller's earlier post can still
// commit.
void TestFinanceMoviment::unknown_type_writes_nothing()
{
    QFETCH(bool, propria);
    QFETCH(bool, do_chamador);

    if (do_chamador) {
        // The caller opens a transaction and posts a valid issue in it before the failing call.
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
        QVERIFY(postar({}));
    }
    Postagem p;
    p.tipo = u"NAO_EXISTE"_s;
    p.transacao = propria;
    // The call returns false in all three cases and no exception reaches the test.
    QVERIFY(!postar(p));
    if (do_chamador) {
        // The caller's work goes on and commits.
        QVERIFY(mod_Coletor::gbTransacao_Aberta);
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_CONFIRMAR);
    }
    QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Account_ToPay_Moviment WHERE pamo_mofi_fkey = 'NAO_EXISTE'"_s).toInt(),
             0);
    // Only the caller's valid issue survives, and only when the caller committed it.
    QCOMPARE(movimentos(*db), do_chamador ? 1 : 0);
}

// A nature of 3 is refused with a platform::Error whose number, description and source are
// compared exactly, and no row or open transaction is left behind.
void TestFinanceMoviment::nature_other_than_one_or_two_is_refused()
{
    Postagem p;
    p.natureza = 3;
    try {
        postar(p);
        QFAIL("no error");
    } catch (const platform::Error& e) {
        QCOMPARE(e.number(), 800);
        QCOMPARE(e.description(), u"AddNew ou Edit não especificados."_s);
        QCOMPARE(e.source(), u"Cls_Record - Marvik"_s);
    }
    QCOMPARE(movimentos(*db), 0);
    QVERIFY(!mod_Coletor::gbTransacao_Aberta);
}

// 230 posts of 0.01 must add up to exactly 2.30. A drifting sum from binary fractions would miss
// 2.3 after this many additions.
void TestFinanceMoviment::cents_do_not_drift()
{
    Postagem p;
    p.valor = u"0.01"_s;
    p.transacao = false;
    for (int i = 0; i < 230; ++i)
        QVERIFY(postar(p));
    QCOMPARE(montantes(*db, 1), u"2.3000|2.3000|0.0000|0.0000|0.0000"_s);
    QCOMPARE(Currency::from_variant(db->scalar(u"SELECT topa_valu FROM Account_ToPay"_s)),
             Currency::from_text(u"2.3"_s));
    // Stored as the decimal itself, not a neighbour of it.
    QCOMPARE(db->raw_text(u"SELECT topa_valu = 2.3 FROM Account_ToPay"_s), u"1"_s);
    // The 230th movement's sequence is 230, so every post produced a row.
    QCOMPARE(db->scalar(u"SELECT MAX(pamo_sequ) FROM Account_ToPay_Moviment"_s).toString(), u"230"_s);
}

void TestFinanceMoviment::failure_leaves_neither_row_nor_amount()
{
    // Statements: the type, the sequence, the server's clock, the insert, the title's update.
    // The update fails after the row was written.
    for (bool propria : { true, false }) {
        // The fifth statement is the title update listed in the comment above, so the movement row
        // has already been inserted when the failure comes.
        db->fail_statement(5);
        Postagem p;
        p.transacao = propria;
        // Even without the method's own transaction, the failure must leave neither the row nor
        // any change in the amounts.
        QVERIFY_THROWS_EXCEPTION(platform::Error, postar(p));
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
        QCOMPARE(movimentos(*db), 0);
        QCOMPARE(montantes(*db, 1), u"0.0000|0.0000|0.0000|0.0000|0.0000"_s);
    }
}

// Titles T1 to T3 are set on the given portfolios. The check passes when no isolated portfolio is
// involved or when all titles share one isolated portfolio, and fails when an isolated portfolio
// is mixed with others or with a second isolated one.
void TestFinanceMoviment::isolated_portfolios_data()
{
    QTest::addColumn<int>("natureza");
    QTest::addColumn<QStringList>("carteiras"); // of the titles T1, T2, T3 ("" none)
    QTest::addColumn<bool>("esperado");

    // ISO1 and ISO2 are isolated, LIVRE is not.
    QTest::newRow("none isolated") << 2 << QStringList { u"LIVRE"_s, u""_s, u"LIVRE"_s } << true;
    QTest::newRow("all three in one isolated") << 2 << QStringList { u"ISO1"_s, u"ISO1"_s, u"ISO1"_s } << true;
    QTest::newRow("two of three in one isolated") << 2 << QStringList { u"ISO1"_s, u"ISO1"_s, u"LIVRE"_s } << false;
    QTest::newRow("two isolated ones") << 2 << QStringList { u"ISO1"_s, u"ISO2"_s, u"ISO2"_s } << false;
    QTest::newRow("payables, all in one isolated") << 1 << QStringList { u"ISO2"_s, u"ISO2"_s, u"ISO2"_s } << true;
    // One isolated title with two titles that have no portfolio still counts as mixed.
    QTest::newRow("payables, one isolated with others") << 1 << QStringList { u"ISO2"_s, u""_s, u""_s } << false;
}

void TestFinanceMoviment::isolated_portfolios()
{
    QFETCH(int, natureza);
    QFETCH(QStringList, carteiras);
    QFETCH(bool, esperado);

    db->exec(u"INSERT INTO Account_Position (acpo_pkey, acpo_agrupamento_isolado) VALUES ('ISO1', 1), ('ISO2', 1), "
             "('LIVRE', 0)"_s);
    const QString t = natureza == 1 ? u"topa"_s : u"tore"_s;
    const QString tabela = natureza == 1 ? u"Account_ToPay"_s : u"Account_ToReceive"_s;
    QStringList chaves;
    for (int i = 0; i < carteiras.size(); ++i) {
        // The keys contain an apostrophe. The insert doubles it inside its SQL literal, and the
        // method must still match these keys.
        chaves << u"T'%1"_s.arg(i + 1); // an apostrophe in a key is a key like any other
        db->exec(u"INSERT INTO %1 (%2_pkey, %2_acpo_fkey) VALUES ('T''%3', %4)"_s.arg(
            tabela, t, QString::number(i + 1), carteiras[i].isEmpty() ? u"NULL"_s : u"'"_s + carteiras[i] + u"'"_s));
    }
    Cls_FinanceMoviment fin;
    QCOMPARE(fin.Validar_Carteira_Isolada(natureza, chaves), esperado);
    // A title of another nature, or no title at all, does not count.
    QCOMPARE(fin.Validar_Carteira_Isolada(natureza == 1 ? 2 : 1, chaves), true);
    const QString antes = mod_Coletor::gsUltimo_SQL;
    // An empty key list is valid and must not run a query, so the last SQL recorded stays the
    // same.
    QCOMPARE(fin.Validar_Carteira_Isolada(natureza, {}), true);
    QCOMPARE(mod_Coletor::gsUltimo_SQL, antes); // no query for an empty set
    // A nature other than 1 or 2 raises platform::Error.
    QVERIFY_THROWS_EXCEPTION(platform::Error, fin.Validar_Carteira_Isolada(3, chaves));
}

QTEST_GUILESS_MAIN(TestFinanceMoviment)
#include "tst_finance_moviment.moc"
