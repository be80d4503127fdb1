// Several terminals on one embedded database file: the recalculation's lock, keys of bank
// movements and of title movements numbered apart, increments that all count.
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "finance/Cls_FinanceMoviment.h"
#include "platform/Error.h"
#include "platform/db/Clock.h"
#include "platform/db/connection_sqlite.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/Terminais.h"

#include <QThread>
#include <QtTest>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using platform::db::WorkstationClock;

namespace {

// Set in a helper process: "role|database file|count|start (ms since the epoch)".
constexpr const char* kPapel = "COLETOR_TESTE_FINANCEIRO";
// Fixed workstation time shared by the parent and by every terminal outside the "hoje" role; its
// day matches the literal posting dates used below, so movements dated by the clock land on the
// same day.
const QDateTime kAgora(QDate(2026, 3, 10), QTime(9, 15, 0));
// Same key as the payable title that init inserts, so the "remover" role and the fallback role
// post title movements against a row that exists.
const QString kTitulo = u"FAACB2026000001"_s;

// The file must already exist, since init creates it; the timeout decides how long a statement
// waits on another connection's lock before failing.
std::unique_ptr<platform::db::Connection> abrir(const QString& arquivo, int tempo_limite)
{
    auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
    c->set_command_timeout(tempo_limite);
    return c;
}

// Posts a movement of value 1 on BCO1 and returns the key the call fills in; Add_Bank_Moviment's
// own result is ignored, and recalcular is passed through as the last argument.
QString lancar_banco(Cls_FinanceMoviment& fin, bool recalcular)
{
    QString chave;
    fin.Add_Bank_Moviment(false, u"10/03/2026"_s, u"BCO1"_s, QString(), Currency(1), 1, u"h"_s, false, nullptr, chave,
                          QString(), QString(), QString(), QString(), recalcular);
    return chave;
}

// The terminals' common workstation clock for movements dated today: from kAgora on, one second
// for each real millisecond since the common start, read afresh by every statement. So that the
// order in which terminals write shows in their reference times, which the stored form keeps to
// the second.
class RelogioComum final : public testsupport::ConexaoRepassada
{
public:
    // Sets the clock at once, so anything read before the first statement already sees the shared
    // time.
    RelogioComum(std::unique_ptr<platform::db::Connection> inner, qint64 inicio)
        : ConexaoRepassada(std::move(inner))
        , m_inicio(inicio)
    {
        acertar();
    }

protected:
    // Every statement goes through here, so each one re-reads the shared clock before it runs.
    platform::db::Recordset do_execute(const QString& sql, qint64* rows_affected, const QVariantList& params,
                                       int timeout_seconds) override
    {
        acertar();
        return ConexaoRepassada::do_execute(sql, rows_affected, params, timeout_seconds);
    }

private:
    // Milliseconds are added as seconds: 250 ms after the start the clock reads kAgora plus 250 s,
    // and before the start it reads earlier than kAgora. Writes a few milliseconds apart therefore
    // differ in whole seconds.
    void acertar() { WorkstationClock::set_fixed(kAgora.addSecs(QDateTime::currentMSecsSinceEpoch() - m_inicio)); }
    qint64 m_inicio;
};

// One terminal of the helper processes: waits for the common start, then posts.
int terminal(const QString& especificacao)
{
    // Exit codes: 3 for a malformed specification, 4 when a posting returns false, 5 when a
    // removal returns false, 2 on a platform::Error, and 0 on success.
    const QStringList partes = especificacao.split(u'|');
    if (partes.size() != 4)
        return 3;
    try {
        mod_Coletor::Inicializar_Globais();
        mod_Coletor::gsDatabase_Name = u"fabrica"_s;
        // A long timeout, so terminals queue behind each other's locks instead of failing.
        mod_Coletor::gobjConexao = abrir(partes[1], 60);
        // Only "hoje" gets the moving clock; every other role fixes the time, so its movements
        // share one reference time and their order rests on the sequences.
        if (partes[0] == u"hoje"_s)
            mod_Coletor::gobjConexao
                = std::make_unique<RelogioComum>(std::move(mod_Coletor::gobjConexao), partes[3].toLongLong());
        else
            WorkstationClock::set_fixed(kAgora);
        const int vezes = partes[2].toInt();
        // Sleeps until the shared start so all processes begin together; a start that has already
        // passed means no wait.
        const qint64 espera = partes[3].toLongLong() - QDateTime::currentMSecsSinceEpoch();
        if (espera > 0)
            QThread::msleep(static_cast<unsigned long>(espera));
        // One object serves every posting of this terminal.
        Cls_FinanceMoviment fin;
        for (int i = 0; i < vezes; ++i) {
            if (partes[0] == u"banco"_s) {
                // Recalculation is requested only on every third posting (i = 0, 3, 6, 9), so 4 of
                // the 12 postings ask for it.
                lancar_banco(fin, i % 3 == 0);
            } else if (partes[0] == u"remover"_s) {
                // A bank movement with its title movement, then, every other time, its removal.
                const QString conta = (QCoreApplication::applicationPid() + i) % 2 ? u"BCO1"_s : u"BCO2"_s;
                QString banco;
                // Day 1 + i % 9 fills the "0%1" pattern to "01" through "09"; the value is i + 1.
                if (!fin.Add_Bank_Moviment(false, u"0%1/03/2026"_s.arg(1 + i % 9), conta, QString(), Currency(i + 1), 1,
                                           u"h"_s, false, nullptr, banco, QString(), QString(), QString(), QString(),
                                           true))
                    return 4;
                QDateTime data(QDate(1900, 1, 1), QTime(0, 0));
                if (!fin.Add_Account_Moviment(false, 1, u"EMI"_s, kTitulo, banco, Currency(1), QString(), data, 0,
                                              false, QString(), QString(), QString(), QString(), QString()))
                    return 4;
                // Odd i removes the title movement just posted: 6 of 12 per process. The test
                // expects the bank movement to go with it.
                if (i % 2 == 1) {
                    // Finds the title movement through the key of the bank movement it was posted
                    // with.
                    const QString chave = mod_Coletor::Executar_SQL(
                                              u"SELECT pamo_pkey FROM Account_ToPay_Moviment WHERE pamo_bamo_fkey "
                                              "= ?"_s,
                                              nullptr, mod_Coletor::adOptionUnspecified, { banco })
                                              .fields(0)
                                              .toString();
                    if (!fin.Remove_Account_Moviment(chave, 1))
                        return 5;
                }
            } else if (partes[0] == u"credito"_s) {
                // Every terminal asks for the same ten customers, "01000" followed by i; each call
                // must return the key "01001CL000" followed by i, whether it opened the account or
                // another terminal did.
                if (fin.Abrir_Conta_Credito(u"01000%1"_s.arg(i), QString()) != u"01001CL000%1"_s.arg(i))
                    return 4;
            } else if (partes[0] == u"pagar"_s) {
                // A new payable title with type EMI and value 1 each time; its code comes from the
                // shared numbering.
                Cls_FinanceMoviment_TOPA titulo;
                titulo.Mofi_Fkey = u"EMI"_s;
                titulo.ValorEmissao = Currency(1);
                QString chave;
                if (!titulo.Add(true, chave))
                    return 4;
            } else if (partes[0] == u"hoje"_s) {
                QString chave;
                // Value i + 1, and the sixth argument alternates between 2 and 1; no recalculation
                // is requested, yet the test expects correct running balances.
                if (!fin.Add_Bank_Moviment(false, u"10/03/2026"_s, u"BCO1"_s, QString(), Currency(i + 1), i % 2 ? 2 : 1,
                                           u"h"_s, false, nullptr, chave, QString(), QString(), QString(), QString(),
                                           false))
                    return 4;
            } else {
                // Any other role, such as "titulo", posts 0.01 on the shared title without a bank
                // movement.
                QDateTime data(QDate(1900, 1, 1), QTime(0, 0));
                if (!fin.Add_Account_Moviment(false, 1, u"EMI"_s, kTitulo, QString(), Currency::from_text(u"0.01"_s),
                                              QString(), data, 0, false, QString(), QString(), QString(), QString(),
                                              QString()))
                    return 4;
            }
        }
        // Closes the connection before the exit code is returned.
        mod_Coletor::gobjConexao.reset();
        return 0;
    } catch (const platform::Error& e) {
        // The message goes to stderr, which rodar_juntos hands back alongside the exit code.
        std::fprintf(stderr, "%s\n", e.description().toUtf8().constData());
        return 2;
    }
}

// Helper processes started together; their exit codes, with what they wrote to stderr.
QStringList rodar_juntos(const QString& papel, const QString& arquivo, int processos, int vezes)
{
    // Starts 1.5 s ahead, so every process has time to launch and open the file before posting
    // begins.
    const qint64 inicio = QDateTime::currentMSecsSinceEpoch() + 1500;
    const QString valor = QStringList { papel, arquivo, QString::number(vezes), QString::number(inicio) }.join(u'|');
    // Every process gets the same specification, whatever its index, through the kPapel
    // environment variable; the tests treat an empty result as every terminal having succeeded.
    testsupport::Terminais terminais(kPapel, processos, [&](int) { return valor; });
    return terminais.esperar(120000);
}

} // namespace

class TestFinanceConcorrencia : public QObject
{
    Q_OBJECT

    QTemporaryDir pasta;
    QString arquivo;

private slots:
    void init()
    {
        // Named after the test function, so each test gets its own file in the temporary folder.
        arquivo = pasta.filePath(u"financeiro_%1.db"_s.arg(QTest::currentTestFunction()));
        mod_Coletor::Reiniciar_Estado();
        mod_Coletor::Inicializar_Globais();
        // Seeds two bank accounts, the shared title, the EMI movement type and one user.
        mod_Coletor::gobjConexao = database::create_database(arquivo);
        mod_Coletor::gobjConexao->execute(
            u"INSERT INTO Bank_Account (bacc_pkey) VALUES ('BCO1'), ('BCO2'); INSERT INTO Account_ToPay (topa_pkey) "
            u"VALUES "
            "('FAACB2026000001'); INSERT INTO Moviment_Finance_Type (mofi_pkey, mofi_desc, mofi_valo_nomina, "
            "mofi_valo_liquid) VALUES ('EMI', 'Emissão', 1, 1); INSERT INTO KYX_User (cuse_pkey, cuse_alia, "
            "cuse_empl_fkey) VALUES ('0000000000', 'padrao', 'EMP01')"_s);
        WorkstationClock::set_fixed(kAgora);
    }
    void cleanup()
    {
        // Open transactions are ended before the connection is dropped, since a failed test can
        // leave one behind.
        mod_Coletor::encerrar_transacoes();
        mod_Coletor::gobjConexao.reset();
        mod_Coletor::Reiniciar_Estado();
        WorkstationClock::reset();
    }

    void recalculation_holds_the_lock_to_the_commit()
    {
        Cls_FinanceMoviment fin;
        // One movement, without recalculation, gives the recalculation something to work on.
        lancar_banco(fin, false);
        // A one-second timeout, so the blocked insert fails quickly instead of waiting.
        auto outro = abrir(arquivo, 1);
        const QString inserir = u"INSERT INTO Bank_Account_Moviment (bamo_pkey, bamo_bacc_fkey, bamo_data_seri, "
                                "bamo_sequ, bamo_data_refe, bamo_valu) VALUES (?, 'BCO1', '10032026', '999', "
                                "'2026-03-10 10:00:00', 1)"_s;

        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
        QVERIFY(fin.RecalculaSaldo(u"BCO1"_s, u"10/03/2026"_s));
        // RecalculaSaldo leaves the caller's transaction open, so its locks are still held.
        QVERIFY(mod_Coletor::gbTransacao_Aberta);
        // The write on the other connection must fail while the lock is held.
        QVERIFY_THROWS_EXCEPTION(platform::Error, outro->execute(inserir, nullptr, { u"OUTRO1"_s }));
        // Reads without locks go on meanwhile.
        QCOMPARE(outro->execute(u"SELECT COUNT(*) FROM Bank_Account_Moviment (NOLOCK)"_s).fields(0).toInt(), 1);
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_CONFIRMAR);

        // After the commit the same insert goes through, and the count becomes 2.
        outro->execute(inserir, nullptr, { u"OUTRO2"_s });
        QCOMPARE(outro->execute(u"SELECT COUNT(*) FROM Bank_Account_Moviment"_s).fields(0).toInt(), 2);
    }

    void eight_terminals_number_bank_movements_apart()
    {
        // The parent lets go of the file, so it holds no lock while the terminals write.
        mod_Coletor::gobjConexao.reset();
        const QStringList falhas = rodar_juntos(u"banco"_s, arquivo, 8, 12);
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));

        auto c = abrir(arquivo, 5);
        const platform::db::Recordset rs
            = c->execute(u"SELECT COUNT(*), COUNT(DISTINCT bamo_pkey), COUNT(DISTINCT bamo_sequ_refe), MAX(bamo_sequ) "
                         "FROM Bank_Account_Moviment"_s);
        // 8 terminals × 12 postings = 96 rows, each with its own key and reference sequence.
        QCOMPARE(rs.fields(0).toInt(), 96);
        QCOMPARE(rs.fields(1).toInt(), 96);
        QCOMPARE(rs.fields(2).toInt(), 96);
        // The highest sequence is 96, written with three zero-padded digits.
        QCOMPARE(rs.fields(3).toString(), u"096"_s);
        // Each movement took the balance the one before it left: the last holds them all.
        QCOMPARE(Currency::from_variant(c->execute(u"SELECT TOP 1 bamo_sald FROM Bank_Account_Moviment ORDER BY "
                                                   "bamo_data_refe DESC, bamo_sequ_refe DESC"_s)
                                            .fields(0)),
                 Currency(96));
    }

    // Movements dated today, each at the moment it is written: every balance is the one a
    // recalculation from the first movement gives.
    void eight_terminals_keep_the_running_balances()
    {
        // Same 96 postings, but with values i + 1 and the moving clock.
        mod_Coletor::gobjConexao.reset();
        const QStringList falhas = rodar_juntos(u"hoje"_s, arquivo, 8, 12);
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));

        auto c = abrir(arquivo, 5);
        QCOMPARE(c->execute(u"SELECT COUNT(DISTINCT bamo_pkey) FROM Bank_Account_Moviment"_s).fields(0).toInt(), 96);
        platform::db::Recordset rs
            = c->execute(u"SELECT bamo_pkey, bamo_valu, bamo_sald, bamo_sald_notc FROM Bank_Account_Moviment "
                         "ORDER BY bamo_data_refe, bamo_sequ_refe"_s);
        // Sums the values in reference order from zero; each row's two stored balances must equal
        // the sum so far.
        Currency saldo;
        int linhas = 0;
        for (; !rs.eof(); rs.move_next(), ++linhas) {
            saldo += Currency::from_variant(rs.fields(1));
            const QString chave = rs.fields(0).toString();
            QVERIFY2(Currency::from_variant(rs.fields(2)) == saldo,
                     qPrintable(u"%1: %2, recalculado %3"_s.arg(chave, rs.fields(2).toString(), saldo.to_text(2))));
            QVERIFY2(Currency::from_variant(rs.fields(3)) == saldo, qPrintable(chave));
        }
        QCOMPARE(linhas, 96);
    }

    // Titles drawn at one instant on eight terminals: every code once, none skipped.
    void eight_terminals_number_payable_titles_apart()
    {
        // Removes the seeded title, so the year's numbering starts from 000001.
        mod_Coletor::gobjConexao->execute(u"DELETE FROM Account_ToPay"_s);
        mod_Coletor::gobjConexao.reset();
        const QStringList falhas = rodar_juntos(u"pagar"_s, arquivo, 8, 50);
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));

        auto c = abrir(arquivo, 5);
        const platform::db::Recordset rs = c->execute(
            u"SELECT COUNT(*), COUNT(DISTINCT topa_code), MIN(topa_code), MAX(topa_code), SUM(topa_valu) FROM "
            "Account_ToPay WHERE topa_year = '2026'"_s);
        // 8 × 50 = 400 titles, coded 000001 to 000400 with no gap or repeat, each of value 1, each
        // with one title movement.
        QCOMPARE(rs.fields(0).toInt(), 400);
        QCOMPARE(rs.fields(1).toInt(), 400);
        QCOMPARE(rs.fields(2).toString(), u"000001"_s);
        QCOMPARE(rs.fields(3).toString(), u"000400"_s);
        QCOMPARE(Currency::from_variant(rs.fields(4)), Currency(400));
        QCOMPARE(c->execute(u"SELECT COUNT(*) FROM Account_ToPay_Moviment"_s).fields(0).toInt(), 400);
    }

    // Bank movements added with their recalculation and removed with their title movements, on
    // two accounts at once: no terminal fails, and every balance is the one a recalculation from
    // the first movement gives.
    void eight_terminals_add_and_remove_bank_movements()
    {
        mod_Coletor::gobjConexao.reset();
        const QStringList falhas = rodar_juntos(u"remover"_s, arquivo, 8, 12);
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));

        auto c = abrir(arquivo, 5);
        // 96 postings minus the 48 removed, odd i on each terminal, leave 48 bank movements and 48
        // title movements.
        QCOMPARE(c->execute(u"SELECT COUNT(*) FROM Bank_Account_Moviment"_s).fields(0).toInt(), 48);
        QCOMPARE(c->execute(u"SELECT COUNT(*) FROM Account_ToPay_Moviment"_s).fields(0).toInt(), 48);
        // Each title movement adds 1 to the shared title, so 48 remain on its value.
        QCOMPARE(Currency::from_variant(c->execute(u"SELECT topa_valu FROM Account_ToPay"_s).fields(0)), Currency(48));
        // The balances are checked separately for each account, since the terminals write on both.
        for (const QString& conta : { u"BCO1"_s, u"BCO2"_s }) {
            platform::db::Recordset rs
                = c->execute(u"SELECT bamo_pkey, bamo_valu, bamo_sald, bamo_sald_notc, bamo_sequ_refe, bamo_data_refe "
                             "FROM Bank_Account_Moviment WHERE bamo_bacc_fkey = ? ORDER BY bamo_data_refe, "
                             "bamo_sequ_refe"_s,
                             nullptr, { conta });
            Currency saldo;
            for (; !rs.eof(); rs.move_next()) {
                saldo += Currency::from_variant(rs.fields(1));
                const QString chave = rs.fields(0).toString();
                QVERIFY2(Currency::from_variant(rs.fields(2)) == saldo, qPrintable(chave));
                QVERIFY2(Currency::from_variant(rs.fields(3)) == saldo, qPrintable(chave));
            }
        }
    }

    // First calls for the same parties at one instant: one account each, every terminal its key.
    void eight_terminals_open_credit_accounts_once()
    {
        mod_Coletor::gobjConexao.reset();
        const QStringList falhas = rodar_juntos(u"credito"_s, arquivo, 8, 10);
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));
        auto c = abrir(arquivo, 5);
        // One account for each of the ten customers, although eight terminals asked for every one
        // of them.
        QCOMPARE(
            c->execute(u"SELECT COUNT(*) FROM Bank_Account WHERE bacc_cust_fkey LIKE '01000%'"_s).fields(0).toInt(),
            10);
    }

    void two_terminals_posting_on_one_title_both_count()
    {
        mod_Coletor::gobjConexao.reset();
        // "titulo" falls to the fallback branch: 2 × 40 = 80 movements of 0.01 on one title.
        const QStringList falhas = rodar_juntos(u"titulo"_s, arquivo, 2, 40);
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));

        auto c = abrir(arquivo, 5);
        const platform::db::Recordset rs
            = c->execute(u"SELECT COUNT(*), COUNT(DISTINCT pamo_pkey), MAX(pamo_sequ) FROM Account_ToPay_Moviment"_s);
        QCOMPARE(rs.fields(0).toInt(), 80);
        QCOMPARE(rs.fields(1).toInt(), 80);
        // The sequence reaches 80 and the title's value 80 × 0.01 = 0.80, so no increment was
        // lost.
        QCOMPARE(rs.fields(2).toString(), u"080"_s);
        QCOMPARE(Currency::from_variant(c->execute(u"SELECT topa_valu FROM Account_ToPay"_s).fields(0)),
                 Currency::from_text(u"0.80"_s));
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The same executable acts as a helper terminal when the variable is set, and runs the tests
    // otherwise.
    if (qEnvironmentVariableIsSet(kPapel))
        return terminal(qEnvironmentVariable(kPapel));
    TestFinanceConcorrencia teste;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_finance_concorrencia.moc"
