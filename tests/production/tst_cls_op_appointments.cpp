// The appointment record: a row written with the server's registration time, blank keys as
// NULL, and removed with its time slices and attribute answers.
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "production/Cls_OP.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/QuantidadesHostis.h"
#include "tests/support/TestDatabase.h"

#include <QRegularExpression>
#include <QtTest>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The programming, operator and other appointment keys shared by the slots.
const QString PROM = u"{A0000000-0000-4000-8000-000000000001}"_s;
const QString OPER = u"{0E000000-0000-4000-8000-000000000001}"_s;
const QString OUTRO = u"{0D000000-0000-4000-8000-000000000009}"_s;

} // namespace

// Each slot runs against a fresh shared database created in init.
class TestClsOpAppointments : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    // The row's columns folded into one text.
    QString linha(const QString& chave)
    {
        // Only the two nullable columns are wrapped in IFNULL, because || with a NULL yields NULL
        // and would blank the whole line.
        return db->raw_text(u"SELECT prmd_prom_fkey || '|' || prmd_tcpr_fkey || '|' || prmd_ouqu_fkey || '|' || "
                            u"prmd_oper_fkey || '|' || prmd_oper_code || '|' || prmd_tempo_producao_padrao || '|' || "
                            u"prmd_tempo_producao || '|' || prmd_tempo_setup || '|' || prmd_prod_fkey || '|' || "
                            u"prmd_regi_date || '|' || prmd_apon_date || '|' || prmd_qtde || '|' || "
                            u"prmd_qtde_parcial_deixada || '|' || prmd_qtde_parcial_continuada || '|' || "
                            u"IFNULL(prmd_qtde_parcial_usada_em_prmd_fkey, 'NULL') || '|' || prmd_tempo_retrabalho || "
                            u"'|' || prmd_sequencia || '|' || prmd_tempo_nao_produtivo || '|' || IFNULL(prmd_id, "
                            u"'NULL') || '|' || prmd_concluido FROM Production_Order_Moviment_Detail WHERE prmd_pkey "
                            u"= '%1'"_s.arg(chave));
    }

private slots:
    void init() { db = std::make_unique<testsupport::SharedDatabase>(); }
    void cleanup() { db.reset(); }

    void adicionar_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("usada_em");
        QTest::addColumn<bool>("concluido");
        QTest::addColumn<QString>("fim");
        // fim is the tail after the two partial quantities: used-in key, rework time, sequence,
        // non-productive time, id and concluded flag; blank id and whitespace-only used-in key
        // both become NULL.
        QTest::newRow("em branco") << QString() << u"   "_s << false << u"NULL|0|0|0|NULL|0"_s;
        QTest::newRow("preenchidos") << u"0000012345"_s << OUTRO << true << u"%1|0|0|0|0000012345|1"_s.arg(OUTRO);
    }

    // Every column as given, the registration at the server's clock, blank keys as NULL.
    void adicionar()
    {
        QFETCH(QString, id);
        QFETCH(QString, usada_em);
        QFETCH(bool, concluido);
        QFETCH(QString, fim);
        Cls_OP op;
        Cls_OP_Appointments& a = op.Appointments;
        a.Prom_Pkey(PROM);
        a.Tcpr_Pkey(u"01001123"_s);
        a.Ouqu_Pkey(u"EQ1"_s);
        a.Oper_Pkey(OPER);
        a.Oper_Code(12);
        a.Tempo_Producao_Padrao(1.5);
        a.Tempo_Producao(30);
        a.Tempo_Setup(5);
        a.Prod_Pkey(u"PA01"_s);
        a.Apon_Date(QDateTime(QDate(2026, 3, 9), QTime(7, 30)));
        a.Qtde(4.25);
        a.Prmd_qtde_parcial_usada_em_prmd_fkey = usada_em;
        a.Prmd_id = id;
        a.Prmd_concluido = concluido;
        QString chave;
        // On success a new key comes back in chave.
        QVERIFY(a.Adicionar(chave));
        QVERIFY(!chave.isEmpty());
        // The registration time is expected to equal the test support's default_now, to the
        // second.
        const QString agora = testsupport::default_now().toString(u"yyyy-MM-dd HH:mm:ss"_s);
        // The first twelve fields hold the values set above, with the registration time taken from
        // the server.
        QCOMPARE(linha(chave).section(u'|', 0, 11),
                 u"%1|01001123|EQ1|%2|12|1.5|30|5|PA01|%3|2026-03-09 07:30:00|4.25"_s.arg(PROM, OPER, agora));
        // The partial quantities were not set and come back as 0, followed by the row's tail.
        QCOMPARE(linha(chave).section(u'|', 12), u"0|0|"_s + fim);
    }

    // Without a programming the appointment would belong to nothing: refused, nothing written.
    void adicionar_sem_programacao()
    {
        // Both a null key and a key of spaces count as missing.
        for (const QString& programacao : { QString(), u"  "_s }) {
            Cls_OP_Appointments a;
            a.Prom_Pkey(programacao);
            a.Qtde(1);
            QString chave = u"ANTERIOR"_s;
            QVERIFY(!a.Adicionar(chave));
            // A refusal clears whatever chave held before.
            QCOMPARE(chave, QString());
        }
        QCOMPARE(db->raw_text(u"SELECT COUNT(*) FROM Production_Order_Moviment_Detail"_s), u"0"_s);
    }

    // Nor is an appointment of a quantity no goods can have: False, a warning, nothing written.
    void adicionar_quantidade_impossivel_data()
    {
        QTest::addColumn<int>("campo"); // 0 the quantity, 1 the partial left, 2 the partial continued
        QTest::addColumn<double>("qtde");
        // One row per entry of the shared list of hostile quantities, all placed in the main
        // quantity.
        for (const auto& h : quantidades_hostis)
            QTest::addRow("quantidade %s", h.nome) << 0 << h.valor;
        QTest::newRow("parcial deixada NaN") << 1 << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("parcial continuada 1e14") << 2 << 1e14;
    }
    void adicionar_quantidade_impossivel()
    {
        QFETCH(int, campo);
        QFETCH(double, qtde);
        // The test fails unless this warning is emitted.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"^Cls_OP_Appointments\\.Adicionar\\(\\): quantidade recusada "_s));
        Cls_OP_Appointments a;
        a.Prom_Pkey(PROM);
        // The main quantity stays a valid 1 when another field carries the bad value, so only that
        // field can cause the refusal.
        a.Qtde(campo == 0 ? qtde : 1);
        if (campo == 1)
            a.Prmd_qtde_parcial_deixada = qtde;
        if (campo == 2)
            a.Prmd_qtde_parcial_continuada = qtde;
        QString chave = u"ANTERIOR"_s;
        QString erro;
        bool feito = false;
        // A throw is caught and turned into a failed comparison with its description, instead of
        // ending the slot.
        try {
            feito = a.Adicionar(chave);
        } catch (const platform::Error& e) {
            erro = e.description(); // an answer is expected, not an error
        }
        QCOMPARE(erro, QString());
        QVERIFY(!feito);
        QCOMPARE(chave, QString());
        QCOMPARE(db->raw_text(u"SELECT COUNT(*) FROM Production_Order_Moviment_Detail"_s), u"0"_s);
    }

    // The slices and answers of the appointment go with it; another appointment's stay.
    void delete_remove_tres_tipos()
    {
        // Two appointments, each with two time slices and one attribute answer.
        for (int n : { 1, 2 }) {
            const QString prmd = u"{0D000000-0000-4000-8000-00000000000%1}"_s.arg(n);
            db->exec(
                u"INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_prom_fkey) VALUES ('%1', '%2')"_s.arg(
                    prmd, PROM));
            db->exec(u"INSERT INTO Production_Order_Moviment_Detail_Times (pmdt_pkey, pmdt_prmd_fkey, pmdt_inicio) "
                     u"VALUES ('{0F000000-0000-4000-8000-00000000001%1}', '%2', '2026-03-10 08:00:00'), "
                     u"('{0F000000-0000-4000-8000-00000000002%1}', '%2', '2026-03-10 09:00:00')"_s.arg(n)
                         .arg(prmd));
            db->exec(u"INSERT INTO Custom_Attributes_Values (catv_pkey, catv_cttr_fkey, catv_prmd_fkey) VALUES "
                     u"('{0C000000-0000-4000-8000-00000000000%1}', '%2', '%3')"_s.arg(n)
                         .arg(OPER, prmd));
        }
        // The key is given in lower case while the rows are stored upper case, and appointment 1
        // is still removed with its slices and answer.
        QVERIFY(Cls_OP_Appointments().Delete(u"{0d000000-0000-4000-8000-000000000001}"_s));
        QCOMPARE(
            db->raw_text(u"SELECT (SELECT GROUP_CONCAT(prmd_pkey) FROM Production_Order_Moviment_Detail) || ' ' || "
                         u"(SELECT COUNT(*) FROM Production_Order_Moviment_Detail_Times WHERE pmdt_prmd_fkey = "
                         u"'{0D000000-0000-4000-8000-000000000002}') || ' ' || (SELECT COUNT(*) FROM "
                         u"Production_Order_Moviment_Detail_Times) || ' ' || (SELECT GROUP_CONCAT(catv_prmd_fkey) "
                         u"FROM Custom_Attributes_Values)"_s),
            u"{0D000000-0000-4000-8000-000000000002} 2 2 {0D000000-0000-4000-8000-000000000002}"_s);
        // Nothing to do: still true, and a blank key runs nothing.
        QVERIFY(Cls_OP_Appointments().Delete(u"{0D000000-0000-4000-8000-0000000000FF}"_s));
        auto& gravadora = testsupport::gravar_conexao_compartilhada();
        QVERIFY(Cls_OP_Appointments().Delete(u"  "_s));
        // A blank key sends no command to the shared connection.
        QVERIFY(gravadora.comandos.isEmpty());
        // Its answer is not checked, so the only requirement is that the call returns without
        // throwing.
        Cls_OP_Appointments().getMedia_Apontamentos(u"PA01"_s, {}, PROM, OPER, {}, {});
    }
};

QTEST_GUILESS_MAIN(TestClsOpAppointments)

#include "tst_cls_op_appointments.moc"
