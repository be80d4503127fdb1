// The cash desk: opening through the form, the workstation's account, closing with the zeroing
// movement (alone and with two terminals at once), and the summary of a desk's period.
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "finance/Abertura_Caixa.h"
#include "finance/Cls_CashDesk.h"
#include "finance/Cls_FinanceMoviment.h"
#include "finance/Formularios_Caixa.h"
#include "platform/Error.h"
#include "platform/db/Clock.h"
#include "platform/db/connection_sqlite.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/Terminais.h"
#include "tests/support/TestDatabase.h"

#include <QThread>
#include <QtTest>
#include <cstdio>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using platform::db::WorkstationClock;

namespace {

// The workstation name that init and every helper process put in mod_Coletor::gsComp_Name; it
// matches the 'CS1' account row seeded in init, so the workstation's desk account resolves to CX1.
const QString kEstacao = u"CAIXA01"_s;
// The instant the clock is pinned to: openings write it as cade_star_time, and closings write it
// as cade_end__time and as both dates of the zeroing movement, as "2026-03-14 18:00:00".
const QDateTime kFechamento(QDate(2026, 3, 14), QTime(18, 0, 0));
// Environment variable that main reads: a non-empty value makes the process a helper terminal
// running its specification instead of the tests; Terminais is given this name for the helpers it
// starts.
constexpr const char* kPapel = "COLETOR_TESTE_CAIXA";

// Expected verbatim as the one warning passed to the installed avisar when the logged user's
// employee is not found as a cashier; no form is shown in that case.
const QString kNaoOperador = u"O usuário logado não está habilitado como um operador de caixa. Não será possível "
                             "prosseguir com abertura."_s;
// Expected warning when the workstation resolves an account only through the default row (no row
// of its own), so the opening stops before any form.
const QString kSemPermissao = u"Esta estação de trabalho não possui permissão para operar como Caixa."_s;

// What the fake cash-opening form does when shown.
enum class Resposta { Cancelar, Abrir };

// What the installed forms and warning sink saw during one test; init resets it, and AberturaFalsa
// holds it by reference.
struct Registro
{
    QStringList avisos;
    QStringList operadores; // the cashier each shown form received
};

// Opening form without a screen: it records the cashier key it was handed, and Show either opens a
// desk through finance::abrir_caixa or sets a cancel message, as its Resposta says.
class AberturaFalsa final : public Formulario_Abertura_Caixa
{
public:
    AberturaFalsa(Resposta resposta, Registro& registro)
        : m_resposta(resposta)
        , m_registro(registro)
    {
    }
    // Kept only so Show can record it, which lets the opening test check that OpenCash handed over
    // the employee's key EMP01.
    void setCashier_Pkey(const QString& cashier_pkey) override { m_operador = cashier_pkey; }
    // The cashier is recorded before acting, so a cancelled form still counts in
    // registro.operadores.
    void Show() override
    {
        m_registro.operadores << m_operador;
        if (m_resposta == Resposta::Abrir) {
            // The key abrir_caixa returns is what Cash_Desk() later reports to OpenCash.
            m_cash_desk = finance::abrir_caixa(finance::conta_caixa_da_estacao());
            m_sucess = true;
        } else {
            // The opening test expects this text after OpenCash's own sentence and a blank line in
            // the warning.
            m_error = u"Abertura cancelada pelo operador."_s;
        }
    }
    bool Sucess() const override { return m_sucess; }
    QString Error() const override { return m_error; }
    QString Cash_Desk() const override { return m_cash_desk; }

private:
    Resposta m_resposta;
    Registro& m_registro;
    QString m_operador;
    bool m_sucess = false;
    QString m_error;
    QString m_cash_desk;
};

// Each call of the installed factory builds a new AberturaFalsa sharing registro by reference, so
// registro must outlive the installed bundle; cleanup replaces it with an empty one.
void instalar(Resposta resposta, Registro& registro)
{
    Formularios_Caixa f;
    f.gfrmAbertura_Caixa = [resposta, &registro] { return std::make_unique<AberturaFalsa>(resposta, registro); };
    f.avisar = [&registro](const QString& m) { registro.avisos << m; };
    finance::instalar_formularios_caixa(std::move(f));
}

// A reconciled movement of the account with its balances, for fixtures.
QString movimento(const QString& chave, const QString& conta, const QString& referencia, const QString& valor,
                  const QString& saldo_conc, const QString& acpa = u"NULL"_s)
{
    // Serial date, sequence and reference sequence are fixed and the movement is always
    // reconciled; saldo_conc fills both balances, and valor, saldo and acpa go in unquoted, so
    // acpa must already be an SQL literal or NULL. For example movimento("M0", "CX1", "2026-03-14
    // 09:00:00", "150", "150") gives a 150 movement whose reconciled balance is 150.
    return u"INSERT INTO Bank_Account_Moviment (bamo_pkey, bamo_bacc_fkey, bamo_data_seri, bamo_sequ, "
           "bamo_data_refe, bamo_conc, bamo_sequ_refe, bamo_valu, bamo_sald, bamo_sald_conc, bamo_acpa_fkey) VALUES "
           "('%1', '%2', '01012026', '001', '%3', 1, 1, %4, %5, %5, %6)"_s.arg(chave, conta, referencia, valor,
                                                                               saldo_conc, acpa);
}

// An empty fim writes a NULL end time, that is an open desk; a non-empty one is quoted. For
// example desk("D1", kEstacao, "2026-03-14 08:00:00", QString()) inserts an open desk of CAIXA01
// on CX1.
QString desk(const QString& chave, const QString& estacao, const QString& inicio, const QString& fim,
             const QString& conta = u"CX1"_s)
{
    return u"INSERT INTO Cash_Desk (cade_pkey, cade_comp_name, cade_star_time, cade_end__time, cade_bacc_fkey) "
           "VALUES ('%1', '%2', '%3', %4, '%5')"_s.arg(chave, estacao, inicio,
                                                       fim.isEmpty() ? u"NULL"_s : u"'%1'"_s.arg(fim), conta);
}

// A receipt of 25.50 on the desk's account, dated by the machine's clock, for title T1.
void receber(Cls_FinanceMoviment& fin)
{
    // In the receiving helper the clock is never pinned, because terminal returns before
    // set_fixed, so this is the machine's real time.
    const QDateTime agora = WorkstationClock::now();
    QString banco;
    // A false return becomes an exception so the helper process fails visibly rather than carrying
    // on to the account movement.
    if (!fin.Add_Bank_Moviment(true, agora.toString(u"yyyy-MM-dd HH:mm:ss"_s), u"CX1"_s, QString(),
                               Currency::from_text(u"25.50"_s), 1, u"RECEBIMENTO"_s, false, nullptr, banco, QString(),
                               QString(), QString(), u"DIN"_s, true))
        throw std::runtime_error("o movimento bancário do recebimento não foi gravado");
    QDateTime data(QDate(1900, 1, 1), QTime(0, 0));
    // The 'QUI' movement type and title T1 are rows the receipt test seeds in its own database
    // file; the same banco string goes on to this account movement.
    if (!fin.Add_Account_Moviment(false, 2, u"QUI"_s, u"T1"_s, banco, Currency::from_text(u"25.50"_s), QString(), data,
                                  0, false, QString(), QString(), u"DIN"_s, QString(), QString()))
        throw std::runtime_error("o recebimento não foi gravado");
}

// The two sides of a closing that waits for a receipt, on the machine's clock. The receipt
// holds the write lock first; the closing starts once it is held; the receipt, dated only
// well after that start, then commits.
void receber_enquanto_o_fechamento_espera(const QString& pasta)
{
    const QDir d(pasta);
    // The receipt's writes all happen inside this level and stay uncommitted until nivel.commit at
    // the end.
    mod_Coletor::NivelTransacao nivel(u"recebimento"_s);
    // The "recebendo" marker is created only after the level is open; the closing side waits for
    // it before it starts.
    QFile(d.filePath(u"recebendo"_s)).open(QIODevice::WriteOnly);
    // Blocks until the closing side has created "fechando", that is until the closing has been
    // started.
    testsupport::esperar_largada(d.filePath(u"fechando"_s));
    // The pause puts the receipt's clock time well after the closing's start, so the test can only
    // see the closing dated no earlier than the receipt if the closing takes its date after it
    // gets the locks.
    QThread::msleep(1500);
    Cls_FinanceMoviment fin;
    receber(fin);
    nivel.commit();
}

void fechar_enquanto_o_recebimento_segura(const QString& pasta)
{
    const QDir d(pasta);
    // The closing starts only once the receipt side holds its open level.
    testsupport::esperar_largada(d.filePath(u"recebendo"_s));
    // Tells the receipt side that the closing is starting now.
    QFile(d.filePath(u"fechando"_s)).open(QIODevice::WriteOnly);
    Cls_CashDesk caixa;
    // With zeroing; per the comment above receber_enquanto_o_fechamento_espera, this closing waits
    // for the receipt's level to commit.
    const bool fechado = caixa.Close_Cash(true);
    // The summary of D1, the only desk that test's fixture opens, so it can be checked to list the
    // receipt.
    caixa.Gerar_Resumo(u"D1"_s);
    // The parent reads this through Terminais::saidas; the receiving side prints nothing, hence
    // the empty first output the test expects.
    std::fputs(fechado ? "1" : "0", stdout);
}

// A helper process: at the barrier, closes the workstation's desk with zeroing and prints 1 or
// 0, or (with "abrir") opens a desk on its account and prints the key it was given; with
// "receber" or "fechar", one side of a receipt and a closing on the machine's clock.
int terminal(const QString& especificacao)
{
    // The specification is "database|folder or barrier|mode"; QStringList::value yields an empty
    // string for a missing part, so a two-part specification such as "caixa.db|barreira" has an
    // empty mode and falls through to the plain closing.
    const QStringList partes = especificacao.split(u'|');
    return testsupport::trabalhar_como_terminal(partes.value(0), [&] {
        // Both helpers use the same workstation name, so they find the same desk and account.
        mod_Coletor::gsComp_Name = kEstacao;
        // Receipt and closing-while-waiting modes return before set_fixed below, so they run on
        // the machine's clock.
        if (partes.value(2) == u"receber"_s) {
            receber_enquanto_o_fechamento_espera(partes.value(1));
            return;
        }
        if (partes.value(2) == u"fechar"_s) {
            fechar_enquanto_o_recebimento_segura(partes.value(1));
            return;
        }
        // Pinned so both terminals of an opening or closing pair date their writes alike.
        WorkstationClock::set_fixed(kFechamento);
        // The barrier path and the count of 2 match the two terminals the parent starts.
        testsupport::ConexaoNaBarreira& conexao = testsupport::conexao_na_barreira(partes.value(1), 2);
        conexao.armar();
        if (partes.value(2) == u"abrir"_s) {
            // The parent expects both terminals to print the same desk key.
            std::fputs(finance::abrir_caixa(u"CX1"_s).toUtf8().constData(), stdout);
            return;
        }
        Cls_CashDesk caixa;
        // Exactly one of the two closing terminals is expected to print 1.
        std::fputs(caixa.Close_Cash(true) ? "1" : "0", stdout);
    });
}

} // namespace

// Each test gets a fresh shared database seeded in init; the concurrency tests instead build their
// own database files and start this same program as helper processes through kPapel.
class TestCashDesk : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    // Filled by the installed fake forms and avisar; instalar captures it by reference.
    Registro registro;

    // Both tables as text, concatenated, so a refused or failed closing can be checked to have
    // left desks and bank movements exactly as they were.
    QString estado() { return db->table_text(u"Cash_Desk"_s) + db->table_text(u"Bank_Account_Moviment"_s); }

private slots:
    // Every test starts from a fresh database, the pinned clock and the pt_BR locale, under which
    // the closing's history text reads as 14/03/2026 18:00:00.
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        registro = {};
        mod_Coletor::gsComp_Name = kEstacao;
        WorkstationClock::set_fixed(kFechamento);
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // Seeds the default user '0000000000', whose employee EMP01 is a cashier; the accounts CX1
        // and CXD; and two account rows: CS1, CAIXA01's own row on CX1, and CS0, the default row
        // with a NULL workstation, on CXD.
        db->exec(u"INSERT INTO KYX_User (cuse_pkey, cuse_alia, cuse_empl_fkey) VALUES ('0000000000', 'padrao', "
                 "'EMP01'); INSERT INTO Cashier (cash_pkey) VALUES ('EMP01'); INSERT INTO Bank_Account (bacc_pkey) "
                 "VALUES ('CX1'), ('CXD'); INSERT INTO Cashdesk_Account_Specific (csac_pkey, csac_comp_name, "
                 "csac_bacc_fkey) VALUES ('CS1', 'CAIXA01', 'CX1'), ('CS0', NULL, 'CXD')"_s);
    }
    // Forms are uninstalled and transactions a failed test left open are ended before the database
    // is dropped; the clock is unpinned last.
    void cleanup()
    {
        finance::instalar_formularios_caixa({});
        QLocale::setDefault(QLocale::c());
        mod_Coletor::encerrar_transacoes();
        db.reset();
        WorkstationClock::reset();
    }

    // A trimmed name still finds CS1; an unknown or blank name takes CS0's CXD; with CS0 removed
    // an unknown name gets no account; and Has_Cashdesk_Control turns false only when the table is
    // emptied.
    void account_of_a_workstation_data()
    {
        QTest::addColumn<QString>("estacao");
        QTest::addColumn<QString>("remover");
        QTest::addColumn<QString>("conta");
        QTest::addColumn<bool>("controle");
        QTest::newRow("own row") << kEstacao << QString() << u"CX1"_s << true;
        QTest::newRow("trimmed name") << u"  CAIXA01 "_s << QString() << u"CX1"_s << true;
        QTest::newRow("default row") << u"OUTRA"_s << QString() << u"CXD"_s << true;
        QTest::newRow("blank name takes the default") << QString() << QString() << u"CXD"_s << true;
        QTest::newRow("neither") << u"OUTRA"_s << u"CS0"_s << QString() << true;
        // The value closes and reopens the quotes of the IN list, so the DELETE reads IN ('CS0',
        // 'CS1') and empties the table.
        QTest::newRow("empty table") << kEstacao << u"CS0', 'CS1"_s << QString() << false;
    }
    void account_of_a_workstation()
    {
        QFETCH(QString, estacao);
        QFETCH(QString, remover);
        QFETCH(QString, conta);
        QFETCH(bool, controle);
        // The removal runs before Cls_CashDesk is built.
        if (!remover.isEmpty())
            db->exec(u"DELETE FROM Cashdesk_Account_Specific WHERE csac_pkey IN ('%1')"_s.arg(remover));
        Cls_CashDesk caixa;
        QCOMPARE(caixa.GetCash_Bank_Account_Pkey(estacao), conta);
        QCOMPARE(caixa.Has_Cashdesk_Control(), controle);
    }

    void open_desk_of_this_workstation()
    {
        // Neither row counts as this workstation's open desk: D-OUTRA belongs to another
        // workstation and D-FECHADA has an end time.
        db->exec(desk(u"D-OUTRA"_s, u"OUTRA"_s, u"2026-03-14 08:00:00"_s, QString()) + u";"_s
                 + desk(u"D-FECHADA"_s, kEstacao, u"2026-03-13 08:00:00"_s, u"2026-03-13 18:00:00"_s));
        Cls_CashDesk caixa;
        // Seeded with "x" to show that a false result clears the key.
        QString chave = u"x"_s;
        QVERIFY(!caixa.IsOpen_Cash(chave));
        QCOMPARE(chave, QString());
        db->exec(desk(u"D-ABERTA"_s, kEstacao, u"2026-03-14 08:00:00"_s, QString()));
        QVERIFY(caixa.IsOpen_Cash(chave));
        QCOMPARE(chave, u"D-ABERTA"_s);
    }

    // formularios is how many forms were shown: refusals happen before any form, and an already
    // open desk returns true without one.
    void opening_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("resposta");
        QTest::addColumn<bool>("resultado");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<QString>("operador"); // the cashier key the object keeps
        QTest::addColumn<int>("formularios");
        const int cancelar = int(Resposta::Cancelar);
        const int abrir = int(Resposta::Abrir);
        QTest::newRow("employee not a cashier")
            << u"DELETE FROM Cashier"_s << abrir << false << kNaoOperador << QString() << 0;
        QTest::newRow("default user without employee")
            << u"UPDATE KYX_User SET cuse_empl_fkey = NULL"_s << abrir << false << kNaoOperador << QString() << 0;
        // A blank employee key that matches a blank cashier row still counts as no operator.
        QTest::newRow("blank employee, blank cashier")
            << u"UPDATE KYX_User SET cuse_empl_fkey = ''; INSERT INTO Cashier (cash_pkey) VALUES ('')"_s << abrir
            << false << kNaoOperador << QString() << 0;
        // The workstation still resolves CXD through the default row, but opening needs the
        // workstation's own row.
        QTest::newRow("only the default account row") << u"DELETE FROM Cashdesk_Account_Specific WHERE csac_pkey = "
                                                         "'CS1'"_s
                                                      << abrir << false << kSemPermissao << QString() << 0;
        // OpenCash keeps the desk that is already open and shows no form.
        QTest::newRow("already open") << desk(u"D-ABERTA"_s, kEstacao, u"2026-03-14 08:00:00"_s, QString()) << abrir
                                      << true << QString() << u"EMP01"_s << 0;
        QTest::newRow("form cancelled")
            << QString() << cancelar << false
            << u"Não foi possível realizar a abertura de caixa.\n\nAbertura cancelada pelo operador."_s << u"EMP01"_s
            << 1;
        QTest::newRow("opened") << QString() << abrir << true << QString() << u"EMP01"_s << 1;
    }
    void opening()
    {
        QFETCH(QString, fixture);
        QFETCH(int, resposta);
        QFETCH(bool, resultado);
        QFETCH(QString, aviso);
        QFETCH(QString, operador);
        QFETCH(int, formularios);
        if (!fixture.isEmpty())
            db->exec(fixture);
        instalar(Resposta(resposta), registro);
        Cls_CashDesk caixa;
        // Preset so each row can show whether OpenCash overwrites or clears the cashier key:
        // refused rows expect it empty, the others EMP01.
        caixa.m_cashier_pkey = u"ANTERIOR"_s;

        QCOMPARE(caixa.OpenCash(), resultado);
        QCOMPARE(registro.avisos, aviso.isEmpty() ? QStringList() : QStringList { aviso });
        QCOMPARE(caixa.m_cashier_pkey, operador);
        QCOMPARE(registro.operadores.size(), formularios);
        if (formularios > 0)
            QCOMPARE(registro.operadores.first(), u"EMP01"_s);
        // Confirms the refusal in this row comes from the permission check and not from a missing
        // account.
        if (QTest::currentDataTag() == u"only the default account row"_s)
            QCOMPARE(caixa.GetCash_Bank_Account_Pkey(mod_Coletor::gsComp_Name), u"CXD"_s);
        if (QTest::currentDataTag() == u"already open"_s)
            QCOMPARE(caixa.CashDesk_Pkey(), u"D-ABERTA"_s);
        if (!resultado)
            QCOMPARE(caixa.CashDesk_Pkey(), QString());
        // A newly opened desk gets a key starting with '{', and its row carries this workstation,
        // the pinned clock as start, no end and CX1.
        if (QTest::currentDataTag() == u"opened"_s) {
            QVERIFY(caixa.CashDesk_Pkey().startsWith(u'{'));
            QCOMPARE(db->raw_text(u"SELECT cade_comp_name || '|' || cade_star_time || '|' || IFNULL(cade_end__time, "
                                  "'NULL') || '|' || cade_bacc_fkey FROM Cash_Desk WHERE cade_pkey = '%1'"_s.arg(
                                      caixa.CashDesk_Pkey())),
                     u"CAIXA01|2026-03-14 18:00:00|NULL|CX1"_s);
            QString aberta;
            QVERIFY(caixa.IsOpen_Cash(aberta));
            QCOMPARE(aberta, caixa.CashDesk_Pkey());
        }
    }

    // No form bundle is installed here, so OpenCash raises platform::Error and no desk row is
    // written.
    void opening_without_a_form_raises()
    {
        Cls_CashDesk caixa;
        QVERIFY_THROWS_EXCEPTION(platform::Error, caixa.OpenCash());
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Cash_Desk"_s).toInt(), 0);
    }

    // Another terminal of the workstation opened a desk while the form was up: the opening keeps
    // that desk rather than a second one.
    void opening_keeps_a_desk_opened_meanwhile()
    {
        // A desk already open for this workstation makes abrir_caixa return its key without
        // inserting a second one.
        db->exec(desk(u"D-ABERTA"_s, kEstacao, u"2026-03-14 08:00:00"_s, QString()));
        QCOMPARE(finance::abrir_caixa(u"CX1"_s), u"D-ABERTA"_s);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Cash_Desk"_s).toInt(), 1);
        // A blank account raises instead of opening.
        QVERIFY_THROWS_EXCEPTION(platform::Error, finance::abrir_caixa(u" "_s));
    }

    // Two terminals of one workstation open at one instant: one desk, whose key both are given.
    // On the server the re-check holds the desk rows to the insert.
    void two_terminals_open_one_desk()
    {
        // A database file of its own, because the two helper processes cannot share the in-process
        // test database.
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(u"abertura.db"_s);
        {
            auto c = database::create_database(arquivo);
            c->execute(u"INSERT INTO Bank_Account (bacc_pkey) VALUES ('CX1')"_s);
        }
        const QString barreira = pasta.filePath(u"barreira"_s);
        // Each of the two terminals gets "file|barrier|abrir".
        testsupport::Terminais terminais(kPapel, 2, [&](int) { return arquivo + u'|' + barreira + u"|abrir"_s; });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));
        const QStringList chaves = terminais.saidas();
        auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        QCOMPARE(c->execute(u"SELECT COUNT(*) FROM Cash_Desk"_s).fields(0).toInt(), 1);
        const QString aberta = c->execute(u"SELECT cade_pkey FROM Cash_Desk"_s).fields(0).toString();
        // Both terminals print the key of the single desk row.
        QCOMPARE(chaves, (QStringList { aberta, aberta }));

        // The recorder takes over the test's connection and records each command and whether it
        // ran inside a transaction.
        auto gravadora = std::make_unique<testsupport::ConexaoGravadora>(std::move(mod_Coletor::gobjConexao));
        testsupport::ConexaoGravadora* g = gravadora.get();
        mod_Coletor::gobjConexao = std::move(gravadora);
        finance::abrir_caixa(u"CX1"_s);
        // The re-check's read of Cash_Desk comes first and the insert last, all inside one
        // transaction, so the rows read stay held until the insert.
        QVERIFY2(g->comandos.first().contains(u"FROM Cash_Desk WITH (UPDLOCK, HOLDLOCK)"_s),
                 qPrintable(g->comandos.first()));
        QVERIFY2(g->comandos.last().startsWith(u"INSERT INTO Cash_Desk"_s), qPrintable(g->comandos.last()));
        QCOMPARE(g->em_transacao, QList<bool>(g->comandos.size(), true));
    }

    void closing_without_an_open_desk_writes_nothing()
    {
        // The only open desk belongs to another workstation.
        db->exec(desk(u"D-OUTRA"_s, u"OUTRA"_s, u"2026-03-14 08:00:00"_s, QString()));
        const QString antes = estado();
        Cls_CashDesk caixa;
        // Both modes return false for a workstation with no open desk, write nothing and leave no
        // transaction open.
        QVERIFY(!caixa.Close_Cash(true));
        QVERIFY(!caixa.Close_Cash(false));
        QCOMPARE(estado(), antes);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    }

    // The zeroing movement is the negated balance: 150.00 is written as -150.0000 and -40.00 as
    // 40.0000; a zero balance still writes a 0.0000 movement, as the count of one new row shows.
    void closing_with_zeroing_data()
    {
        QTest::addColumn<QString>("saldo");
        QTest::addColumn<QString>("gravado");
        QTest::newRow("150.00 out") << u"150.00"_s << u"-150.0000"_s;
        QTest::newRow("-40.00 in") << u"-40.00"_s << u"40.0000"_s;
        QTest::newRow("zero") << u"0"_s << u"0.0000"_s;
    }
    void closing_with_zeroing()
    {
        QFETCH(QString, saldo);
        QFETCH(QString, gravado);
        // The account's balance comes from M0's reconciled balance.
        db->exec(movimento(u"M0"_s, u"CX1"_s, u"2026-03-14 09:00:00"_s, saldo, saldo));
        // D1 and D2 are both open on this workstation and both get the same end time, while
        // D-OUTRA of another workstation stays open.
        db->exec(desk(u"D1"_s, kEstacao, u"2026-03-14 08:00:00"_s, QString()) + u";"_s
                 + desk(u"D2"_s, kEstacao, u"2026-03-14 08:05:00"_s, QString()) + u";"_s
                 + desk(u"D-OUTRA"_s, u"OUTRA"_s, u"2026-03-14 08:00:00"_s, QString()));
        Cls_CashDesk caixa;
        QVERIFY(caixa.Close_Cash(true));
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);

        QCOMPARE(db->raw_text(u"SELECT GROUP_CONCAT(cade_pkey || '=' || IFNULL(cade_end__time, 'aberta'), ' ') FROM "
                              "(SELECT * FROM Cash_Desk ORDER BY cade_pkey)"_s),
                 u"D-OUTRA=aberta D1=2026-03-14 18:00:00 D2=2026-03-14 18:00:00"_s);
        QCOMPARE(db->raw_text(u"SELECT COUNT(*) FROM Bank_Account_Moviment WHERE bamo_pkey <> 'M0'"_s), u"1"_s);
        platform::db::Recordset rs = db->connection().execute(
            u"SELECT bamo_valu, bamo_conc, bamo_data_refe, bamo_data_bank, bamo_hist FROM Bank_Account_Moviment "
            "WHERE bamo_pkey <> 'M0'"_s);
        // The movement is reconciled and dated kFechamento on both date columns; its history uses
        // the pt_BR date set in init.
        QCOMPARE(Currency::from_variant(rs.fields(0)).to_text(), gravado);
        QVERIFY(rs.fields(1).toBool());
        QCOMPARE(rs.fields(2).toDateTime(), kFechamento);
        QCOMPARE(rs.fields(3).toDateTime(), kFechamento);
        QCOMPARE(rs.fields(4).toString(), u"FECHAMENTO DE CAIXA - 14/03/2026 18:00:00"_s);
        Cls_FinanceMoviment fin;
        // After the zeroing the account's balance reads as a default Currency.
        QCOMPARE(fin.GetSaldo(u"CX1"_s, 1, QString()), Currency());
    }

    // The movement's date is a value: a locale that writes the month first changes only the
    // history text.
    void closing_date_whatever_the_locale()
    {
        // A month-first locale, and a day, month and hour below ten, so a wrongly formatted stored
        // date would show in the checks.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        WorkstationClock::set_fixed(QDateTime(QDate(2026, 3, 4), QTime(7, 5, 9)));
        db->exec(movimento(u"M0"_s, u"CX1"_s, u"2026-03-01 09:00:00"_s, u"12.5"_s, u"12.5"_s));
        db->exec(desk(u"D1"_s, kEstacao, u"2026-03-04 07:00:00"_s, QString()));
        Cls_CashDesk caixa;
        QVERIFY(caixa.Close_Cash(true));
        // The stored date keeps the yyyy-MM-dd form; only the history text follows the locale's
        // short date.
        QCOMPARE(db->raw_text(u"SELECT bamo_data_refe || '|' || bamo_hist FROM Bank_Account_Moviment WHERE bamo_pkey "
                              "<> 'M0'"_s),
                 u"2026-03-04 07:05:09|FECHAMENTO DE CAIXA - "_s
                     + QLocale().toString(QDate(2026, 3, 4), QLocale::ShortFormat) + u" 07:05:09"_s);
        QCOMPARE(db->raw_text(u"SELECT cade_end__time FROM Cash_Desk"_s), u"2026-03-04 07:05:09"_s);
    }

    void closing_without_zeroing_writes_no_movement()
    {
        // A balance of 150 that would produce a movement if zeroing were asked for.
        db->exec(movimento(u"M0"_s, u"CX1"_s, u"2026-03-14 09:00:00"_s, u"150"_s, u"150"_s));
        db->exec(desk(u"D1"_s, kEstacao, u"2026-03-14 08:00:00"_s, QString()));
        Cls_CashDesk caixa;
        QVERIFY(caixa.Close_Cash(false));
        // Only M0 remains, yet the desk still gets its end time.
        QCOMPARE(db->raw_text(u"SELECT COUNT(*) FROM Bank_Account_Moviment"_s), u"1"_s);
        QCOMPARE(db->raw_text(u"SELECT cade_end__time FROM Cash_Desk"_s), u"2026-03-14 18:00:00"_s);
    }

    // Neither an own nor a default account row: nothing to bring to zero under the workstation's
    // name, so the desk stays open.
    void zeroing_without_an_account_keeps_the_desk_open()
    {
        // With no account rows at all the workstation has no account to zero.
        db->exec(u"DELETE FROM Cashdesk_Account_Specific"_s);
        db->exec(desk(u"D1"_s, kEstacao, u"2026-03-14 08:00:00"_s, QString()));
        const QString antes = estado();
        Cls_CashDesk caixa;
        QVERIFY(!caixa.Close_Cash(true));
        QCOMPARE(estado(), antes);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
        // Without zeroing the same desk closes, since no account is needed.
        QVERIFY(caixa.Close_Cash(false));
    }

    // On the server the bank movements' table is the first lock, before the desk rows.
    void zeroing_takes_the_bank_movements_first()
    {
        db->exec(desk(u"D1"_s, kEstacao, u"2026-03-14 08:00:00"_s, QString()));
        auto gravadora = std::make_unique<testsupport::ConexaoGravadora>(std::move(mod_Coletor::gobjConexao));
        testsupport::ConexaoGravadora* g = gravadora.get();
        mod_Coletor::gobjConexao = std::move(gravadora);
        Cls_CashDesk caixa;
        QVERIFY(caixa.Close_Cash(true));
        // Finds the first command that ran inside the transaction.
        int primeira = -1;
        for (int i = 0; i < g->comandos.size() && primeira < 0; ++i)
            if (g->em_transacao[i])
                primeira = i;
        QVERIFY(primeira >= 0);
        // The bank movements' table lock comes first, and the desk update comes right after it.
        QVERIFY2(g->comandos[primeira].contains(u"Bank_Account_Moviment WITH (TABLOCKX, HOLDLOCK)"_s),
                 qPrintable(g->comandos[primeira]));
        QVERIFY(g->comandos[primeira + 1].startsWith(u"UPDATE Cash_Desk"_s));
    }

    // Each pass arms db->fail_statement with the next n and tries a fresh closing; every failure
    // must leave no open transaction and both tables unchanged, and success is expected only once
    // n passes 5.
    void a_failure_at_any_statement_keeps_the_desk_open()
    {
        db->exec(movimento(u"M0"_s, u"CX1"_s, u"2026-03-14 09:00:00"_s, u"150"_s, u"150"_s));
        db->exec(desk(u"D1"_s, kEstacao, u"2026-03-14 08:00:00"_s, QString()));
        const QString antes = estado();
        for (int n = 1;; ++n) {
            db->fail_statement(n);
            Cls_CashDesk caixa;
            try {
                QVERIFY(caixa.Close_Cash(true));
                QVERIFY(n > 5);
                break;
            } catch (const platform::Error&) {
                QVERIFY(!mod_Coletor::gbTransacao_Aberta);
                // Ended before the state is read, so the next pass starts clean.
                mod_Coletor::encerrar_transacoes();
                QVERIFY2(estado() == antes, qPrintable(u"statement %1"_s.arg(n)));
            }
        }
        // M0 plus a single zeroing movement: the failed passes left none behind.
        QCOMPARE(db->raw_text(u"SELECT COUNT(*) FROM Bank_Account_Moviment"_s), u"2"_s);
    }

    void two_terminals_close_one_workstation_at_once()
    {
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(u"caixa.db"_s);
        {
            auto c = database::create_database(arquivo);
            c->execute(u"INSERT INTO Bank_Account (bacc_pkey) VALUES ('CX1'); INSERT INTO Cashdesk_Account_Specific "
                       "(csac_pkey, csac_comp_name, csac_bacc_fkey) VALUES ('CS1', 'CAIXA01', 'CX1')"_s);
            c->execute(movimento(u"M0"_s, u"CX1"_s, u"2026-03-14 09:00:00"_s, u"150"_s, u"150"_s));
            c->execute(desk(u"D1"_s, kEstacao, u"2026-03-14 08:00:00"_s, QString()));
        }
        const QString barreira = pasta.filePath(u"barreira"_s);
        // Both terminals get "file|barrier" with no mode, so both run the plain closing with
        // zeroing.
        testsupport::Terminais terminais(kPapel, 2, [&](int) { return arquivo + u'|' + barreira; });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));
        QStringList saidas = terminais.saidas();
        saidas.sort();
        // Sorted because which terminal wins is not fixed; exactly one closes.
        QCOMPARE(saidas, (QStringList { u"0"_s, u"1"_s }));
        auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        // M0 plus one zeroing movement, and no desk left open.
        QCOMPARE(c->execute(u"SELECT COUNT(*) FROM Bank_Account_Moviment"_s).fields(0).toInt(), 2);
        QCOMPARE(c->execute(u"SELECT COUNT(*) FROM Cash_Desk WHERE cade_end__time IS NULL"_s).fields(0).toInt(), 0);
    }

    // A receipt dated now commits while the closing waits for it: the closing, dated once it
    // holds the locks, takes the receipt into its zeroing and its period. On the machine's clock
    // in two processes: a pinned clock would date both alike.
    void a_receipt_committed_while_the_closing_waits_is_in_the_closed_desk()
    {
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(u"caixa.db"_s);
        // The desk opens an hour before the machine's real time and M0 follows ten minutes later,
        // so both precede the receipt and the closing.
        const QDateTime inicio = QDateTime::currentDateTime().addSecs(-3600);
        const QString hora = u"yyyy-MM-dd HH:mm:ss"_s;
        {
            auto c = database::create_database(arquivo);
            c->execute(u"INSERT INTO Bank_Account (bacc_pkey) VALUES ('CX1'); INSERT INTO Cashdesk_Account_Specific "
                       "(csac_pkey, csac_comp_name, csac_bacc_fkey) VALUES ('CS1', 'CAIXA01', 'CX1'); INSERT INTO "
                       "Moviment_Finance_Type (mofi_pkey, mofi_desc, mofi_valo_nomina, mofi_valo_liquid, mofi_quit) "
                       "VALUES ('EMI', 'Emissão', 1, 1, 0), ('QUI', 'Quitação', 0, -1, 1); INSERT INTO "
                       "Account_ToReceive (tore_pkey, tore_valu, tore_valu_liqu, tore_acpa_fkey) VALUES ('T1', 25.5, "
                       "25.5, 'DIN')"_s);
            c->execute(movimento(u"M0"_s, u"CX1"_s, inicio.addSecs(600).toString(hora), u"150"_s, u"150"_s));
            c->execute(desk(u"D1"_s, kEstacao, inicio.toString(hora), QString()));
        }
        testsupport::Terminais terminais(
            kPapel, 2, [&](int i) { return arquivo + u'|' + pasta.path() + (i == 0 ? u"|receber"_s : u"|fechar"_s); });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));
        // The receiving side prints nothing; the closing side prints 1.
        QCOMPARE(terminais.saidas(), (QStringList { QString(), u"1"_s }));

        auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        const auto texto = [&](const QString& sql) { return c->execute(sql).fields(0).toString(); };
        // Every row's columns joined with "|", the rows with " ".
        const auto linhas = [&](const QString& sql) {
            QStringList textos;
            for (platform::db::Recordset rs = c->execute(sql); !rs.eof(); rs.move_next()) {
                QStringList colunas;
                for (int i = 0; i < rs.field_count(); ++i)
                    colunas << (rs.fields(i).isNull() ? u"NULL"_s : rs.fields(i).toString());
                textos << colunas.join(u'|');
            }
            return textos.join(u' ');
        };
        const QString recebido
            = texto(u"SELECT bamo_pkey FROM Bank_Account_Moviment WHERE bamo_hist = 'RECEBIMENTO'"_s);
        const QString zerado
            = texto(u"SELECT bamo_pkey FROM Bank_Account_Moviment WHERE bamo_hist LIKE 'FECHAMENTO DE CAIXA%'"_s);
        QVERIFY(!recebido.isEmpty());
        QVERIFY(!zerado.isEmpty());
        // In the account's order the zeroing comes after the receipt, and brings the reconciled
        // balance to 0 there.
        QCOMPARE(linhas(u"SELECT bamo_pkey FROM Bank_Account_Moviment ORDER BY bamo_data_refe, bamo_sequ_refe"_s),
                 u"M0 "_s + recebido + u' ' + zerado);
        QVERIFY(
            c->execute(u"SELECT bamo_data_refe FROM Bank_Account_Moviment WHERE bamo_pkey = ?"_s, nullptr, { zerado })
                .fields(0)
                .toDateTime()
            >= c->execute(u"SELECT bamo_data_refe FROM Bank_Account_Moviment WHERE bamo_pkey = ?"_s, nullptr,
                          { recebido })
                   .fields(0)
                   .toDateTime());
        // The zeroing is -(150 + 25.50) = -175.50, so it covered the receipt committed while the
        // closing waited.
        QCOMPARE(Currency::from_variant(c->execute(u"SELECT bamo_valu FROM Bank_Account_Moviment WHERE bamo_pkey = ?"_s,
                                                   nullptr, { zerado })
                                            .fields(0)),
                 Currency::from_text(u"-175.50"_s));
        QCOMPARE(Currency::from_variant(c->execute(u"SELECT bamo_sald_conc FROM Bank_Account_Moviment WHERE bamo_pkey "
                                                   "= ?"_s,
                                                   nullptr, { zerado })
                                            .fields(0)),
                 Currency());
        // The desk ends no earlier than the receipt, and its summary lists it.
        QCOMPARE(texto(u"SELECT COUNT(*) FROM Cash_Desk WHERE cade_end__time >= (SELECT bamo_data_refe FROM "
                       "Bank_Account_Moviment WHERE bamo_hist = 'RECEBIMENTO')"_s),
                 u"1"_s);
        // M0 is a cash put in (150), the receipt carries its DIN title (25.5), and the zeroing is
        // a withdrawal (-175.5), ordered by date and then by value, highest first.
        QCOMPARE(linhas(u"SELECT csdrs_suprimento, csdrs_sangria, csdrs_acpa_fkey, csdrs_valor FROM Cashdesk_Resume "
                        "WHERE csdrs_cade_fkey = 'D1' ORDER BY csdrs_data, csdrs_valor DESC"_s),
                 u"true|false|NULL|150 false|false|DIN|25.5 false|true|NULL|-175.5"_s);
    }

    void summary_period_data()
    {
        // With setting '1' the period widens to the whole days of its start and end; with another
        // value or none it runs from the exact start to the exact end.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<QString>("movimentos");
        // Movements every few hours from 13/03 to 16/03 named by their times.
        QTest::newRow("whole days") << u"1"_s << u"2026-03-15 18:00:00"_s
                                    << u"14 00:00:00,14 08:09:59,14 08:10:00,14 23:59:59,15 00:00:00,15 18:00:00,"
                                       "15 18:00:01,15 23:59:59"_s;
        // Exact: 14 08:09:59 and 15 18:00:01 fall outside, and both ends are included.
        QTest::newRow("exact") << QString() << u"2026-03-15 18:00:00"_s
                               << u"14 08:10:00,14 23:59:59,15 00:00:00,15 18:00:00"_s;
        QTest::newRow("other setting, exact")
            << u"S"_s << u"2026-03-15 18:00:00"_s << u"14 08:10:00,14 23:59:59,15 00:00:00,15 18:00:00"_s;
        // An open desk is summed up to 14 23:59:59 in both modes, and the whole-days mode also
        // adds the start of the 14th.
        QTest::newRow("open, whole days")
            << u"1"_s << QString() << u"14 00:00:00,14 08:09:59,14 08:10:00,14 23:59:59"_s;
        QTest::newRow("open, exact") << QString() << QString() << u"14 08:10:00,14 23:59:59"_s;
    }
    void summary_period()
    {
        QFETCH(QString, setting);
        QFETCH(QString, fim);
        QFETCH(QString, movimentos);
        if (!setting.isEmpty())
            db->exec(u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('ECF_REDUZAO_Z_VINCULADA', '%1')"_s.arg(
                setting));
        db->exec(desk(u"D1"_s, kEstacao, u"2026-03-14 08:10:00"_s, fim));
        const QStringList horas { u"13 23:59:59"_s, u"14 00:00:00"_s, u"14 08:09:59"_s, u"14 08:10:00"_s,
                                  u"14 23:59:59"_s, u"15 00:00:00"_s, u"15 18:00:00"_s, u"15 18:00:01"_s,
                                  u"15 23:59:59"_s, u"16 00:00:00"_s };
        for (const QString& h : horas)
            db->exec(movimento(h, u"CX1"_s, u"2026-03-"_s + h, u"1"_s, u"1"_s));
        // A movement inside every period but on another account, which no row of the summary may
        // take.
        db->exec(movimento(u"OUTRA CONTA"_s, u"CXD"_s, u"2026-03-14 12:00:00"_s, u"1"_s, u"1"_s));
        Cls_CashDesk caixa;
        caixa.Gerar_Resumo(u"D1"_s);
        QCOMPARE(db->raw_text(u"SELECT GROUP_CONCAT(substr(csdrs_data, 9), ',') FROM (SELECT csdrs_data FROM "
                              "Cashdesk_Resume WHERE csdrs_cade_fkey = 'D1' ORDER BY csdrs_data)"_s),
                 movimentos);
    }

    // A positive amount is a cash put in; zero, a fraction of a cent such as 0.004, and a negative
    // amount are withdrawals; the movement's payment type is trimmed and a blank one stored as
    // NULL. A receipt takes its title's trimmed payment type and card instead, and is neither,
    // even when negative.
    void summary_rows_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("acpa");
        QTest::addColumn<bool>("recebimento");
        // csdrs_site is empty in every row, hence the trailing "|".
        QTest::addColumn<QString>("linha"); // suprimento|sangria|acpa|crca|valor|site
        QTest::newRow("withdrawal") << u"-50.00"_s << u"'DIN'"_s << false << u"0|1|DIN|NULL|-50|"_s;
        QTest::newRow("a fraction of a cent counts as zero")
            << u"0.004"_s << u"NULL"_s << false << u"0|1|NULL|NULL|0.004|"_s;
        QTest::newRow("zero") << u"0"_s << u"'  '"_s << false << u"0|1|NULL|NULL|0|"_s;
        QTest::newRow("cash put in") << u"80.5"_s << u"' DIN '"_s << false << u"1|0|DIN|NULL|80.5|"_s;
        QTest::newRow("receipt") << u"120"_s << u"'DIN'"_s << true << u"0|0|CARTAO|VISA|120|"_s;
        QTest::newRow("receipt of a negative amount") << u"-3"_s << u"'DIN'"_s << true << u"0|0|CARTAO|VISA|-3|"_s;
    }
    void summary_rows()
    {
        QFETCH(QString, valor);
        QFETCH(QString, acpa);
        QFETCH(bool, recebimento);
        QFETCH(QString, linha);
        db->exec(desk(u"D1"_s, kEstacao, u"2026-03-14 08:10:00"_s, u"2026-03-14 18:00:00"_s));
        // acpa is an SQL literal, quoted or NULL, because movimento inserts it as it stands.
        db->exec(movimento(u"B1"_s, u"CX1"_s, u"2026-03-14 10:00:00"_s, valor, valor, acpa));
        if (recebimento)
            db->exec(u"INSERT INTO Account_ToReceive (tore_pkey, tore_acpa_fkey, tore_crca_fkey) VALUES ('T1', ' "
                     "CARTAO', 'VISA '); INSERT INTO Account_ToReceive_Moviment (remo_pkey, remo_tore_fkey, remo_sequ, "
                     "remo_bamo_fkey) VALUES ('T1001', 'T1', '001', 'B1')"_s);
        Cls_CashDesk caixa;
        caixa.Gerar_Resumo(u"D1"_s);
        QCOMPARE(db->raw_text(u"SELECT csdrs_suprimento || '|' || csdrs_sangria || '|' || IFNULL(csdrs_acpa_fkey, "
                              "'NULL') || '|' || IFNULL(csdrs_crca_fkey, 'NULL') || '|' || csdrs_valor || '|' || "
                              "csdrs_site FROM Cashdesk_Resume"_s),
                 linha);
        // The row points to the desk and carries the movement's reference date.
        QCOMPARE(db->raw_text(u"SELECT csdrs_cade_fkey || '|' || csdrs_data FROM Cashdesk_Resume"_s),
                 u"D1|2026-03-14 10:00:00"_s);
    }

    // A bank movement that carried several receipts is one row, with the first receipt's title.
    void summary_one_row_per_bank_movement()
    {
        // B1 carries receipts of T3 and T2; T1's receipt is on another movement and must not
        // count.
        db->exec(desk(u"D1"_s, kEstacao, u"2026-03-14 08:10:00"_s, u"2026-03-14 18:00:00"_s));
        db->exec(movimento(u"B1"_s, u"CX1"_s, u"2026-03-14 10:00:00"_s, u"300"_s, u"300"_s));
        db->exec(u"INSERT INTO Account_ToReceive (tore_pkey, tore_acpa_fkey, tore_crca_fkey) VALUES ('T1', 'PIX', "
                 "NULL), ('T2', 'CARTAO', 'VISA'), ('T3', 'CHEQUE', NULL); INSERT INTO Account_ToReceive_Moviment "
                 "(remo_pkey, remo_tore_fkey, remo_sequ, remo_bamo_fkey) VALUES ('T3001', 'T3', '001', 'B1'), "
                 "('T2001', 'T2', '001', 'B1'), ('T1001', 'T1', '001', 'OUTRO')"_s);
        Cls_CashDesk caixa;
        caixa.Gerar_Resumo(u"D1"_s);
        // The one row takes T2's CARTAO and VISA although T3's receipt row was inserted first.
        QCOMPARE(db->raw_text(u"SELECT COUNT(*) || '|' || MAX(csdrs_acpa_fkey) || '|' || MAX(csdrs_crca_fkey) || '|' "
                              "|| SUM(csdrs_valor) FROM Cashdesk_Resume"_s),
                 u"1|CARTAO|VISA|300"_s);
    }

    void summary_replaces_the_desks_rows_only()
    {
        db->exec(desk(u"D1"_s, kEstacao, u"2026-03-14 08:10:00"_s, u"2026-03-14 18:00:00"_s));
        db->exec(movimento(u"B1"_s, u"CX1"_s, u"2026-03-14 10:00:00"_s, u"5"_s, u"5"_s));
        // D1's old rows 99 and 98 are to be replaced by B1's 5; NENHUMA names no desk, and D2 must
        // be left alone.
        db->exec(u"INSERT INTO Cashdesk_Resume (csdrs_cade_fkey, csdrs_valor) VALUES ('D1', 99), ('D1', 98), "
                 "('NENHUMA', 1), ('D2', 7)"_s);
        // Records the commands of the shared connection from here on.
        testsupport::ConexaoGravadora& g = testsupport::gravar_conexao_compartilhada();
        Cls_CashDesk caixa;
        caixa.Gerar_Resumo(u"D1"_s);
        // The desk's row is held, inside the level, before its summary is replaced.
        QVERIFY2(g.comandos.first().contains(u"FROM Cash_Desk WITH (UPDLOCK, HOLDLOCK)"_s),
                 qPrintable(g.comandos.first()));
        QCOMPARE(g.em_transacao, QList<bool>(g.comandos.size(), true));
        // For a key with no desk, the summary clears that key's rows and writes none, leaving D1=5
        // and D2=7.
        caixa.Gerar_Resumo(u"NENHUMA"_s);
        QCOMPARE(db->raw_text(u"SELECT GROUP_CONCAT(csdrs_cade_fkey || '=' || csdrs_valor, ' ') FROM (SELECT * FROM "
                              "Cashdesk_Resume ORDER BY csdrs_cade_fkey)"_s),
                 u"D1=5 D2=7"_s);
    }

    void a_failed_summary_keeps_the_old_one()
    {
        db->exec(desk(u"D1"_s, kEstacao, u"2026-03-14 08:10:00"_s, u"2026-03-14 18:00:00"_s));
        db->exec(movimento(u"B1"_s, u"CX1"_s, u"2026-03-14 10:00:00"_s, u"5"_s, u"5"_s));
        // B1 and B2 both fall in the desk's period.
        db->exec(movimento(u"B2"_s, u"CX1"_s, u"2026-03-14 11:00:00"_s, u"-2"_s, u"3"_s));
        db->exec(u"INSERT INTO Cashdesk_Resume (csdrs_cade_fkey, csdrs_valor) VALUES ('D1', 99)"_s);
        const QString antes = db->table_text(u"Cashdesk_Resume"_s);
        // Each pass makes the next statement fail; Cashdesk_Resume must keep its single old row
        // after each failure, and success is expected only once n passes 4.
        for (int n = 1;; ++n) {
            db->fail_statement(n);
            Cls_CashDesk caixa;
            try {
                caixa.Gerar_Resumo(u"D1"_s);
                QVERIFY(n > 4);
                break;
            } catch (const platform::Error&) {
                mod_Coletor::encerrar_transacoes();
                QVERIFY2(db->table_text(u"Cashdesk_Resume"_s) == antes, qPrintable(u"statement %1"_s.arg(n)));
            }
        }
        // B1 and B2 have replaced the old row.
        QCOMPARE(db->raw_text(u"SELECT COUNT(*) FROM Cashdesk_Resume"_s), u"2"_s);
    }
};

// One program serves as the test runner and as the helper terminals the concurrency tests start.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray papel = qgetenv(kPapel);
    // A helper returns without running any test.
    if (!papel.isEmpty())
        return terminal(QString::fromUtf8(papel));
    TestCashDesk tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_cash_desk.moc"
