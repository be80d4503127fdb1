// Security events, pending items and their authorisation window.
#include "core/Cls_Security.h"
#include "core/frmAutorizacao.h"
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "platform/ui/modal.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/SecurityFixture.h"
#include "tests/support/TestDatabase.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace platform::ui;
using namespace Qt::StringLiterals;

namespace {

// Fixed keys for the events and the sale order that the seeded rows and the calls under test
// share, so rows can be looked up by key afterwards.
const QString kEvento = QStringLiteral("{5E000000-0000-4000-8000-000000000001}");
const QString kPedido = QStringLiteral("{5E100000-0000-4000-8000-000000000001}");
const QString kAnterior = QStringLiteral("{5E200000-0000-4000-8000-000000000001}");
const QString kOutro = QStringLiteral("{5E200000-0000-4000-8000-000000000002}");
// Keys of the two function rights that init inserts: the price right and the term right.
const QString kFuncaoPreco = QStringLiteral("{5EF00000-0000-4000-8000-000000000001}");
const QString kFuncaoPrazo = QStringLiteral("{5EF00000-0000-4000-8000-000000000002}");
const QString kChefe = QStringLiteral("0000000010"); // holds both rights
const QString kOperador = QStringLiteral("0000000011"); // holds the price right only
// Opening text of the refusal notice that follows a cancelled authorisation window.
const QString kNaoConcedida = QStringLiteral("Autorização Não Concedida.");
// Exact text of the self-closing notice shown when a signed-in user lacks a right the window
// needs.
const QString kNegado = QStringLiteral("Acesso Negado. Solicite auxílio do responsável.");
// Longer than 60 characters; the release stores the document number cut to its first 60 characters
// and trimmed.
const QString kDocumentoLongo = QStringLiteral("PEDIDO 000123 - CLIENTE COM UM NOME MUITO LONGO PARA O DOCUMENTO XYZ");

// What the window showed when it was answered.
struct Janela
{
    // Defaults to true, so a false value proves the button was read as disabled.
    bool autorizar_enabled = true;
    QStringList linhas; // description|state|function|image
    // Text of the panMemo label, which shows the memo passed as the first argument of
    // VerifyPendencias.
    QString memo;
};

// Wraps another answer so the window's button state, grid rows and memo are recorded first, while
// the dialog is still open, and only then handed to the wrapped answer that closes it.
ModalAnswer observar(Janela* janela, ModalAnswer depois)
{
    return [janela, depois](QDialog& dialog) {
        janela->autorizar_enabled = dialog.findChild<QPushButton*>(QStringLiteral("cmdAutorizar"))->isEnabled();
        auto* grade = dialog.findChild<QTableWidget*>(QStringLiteral("rptPendencias"));
        // Reads columns 0, 1 and 3 and takes the image name from column 0's UserRole data; column
        // 2 is left out of the recorded row.
        for (int i = 0; i < grade->rowCount(); ++i)
            janela->linhas << grade->item(i, 0)->text() + u'|' + grade->item(i, 1)->text() + u'|'
                    + grade->item(i, 3)->text() + u'|' + grade->item(i, 0)->data(Qt::UserRole).toString();
        janela->memo = dialog.findChild<QLabel*>(QStringLiteral("panMemo"))->text();
        depois(dialog);
    };
}

// The denial notice closes itself after its time.
ModalAnswer nota_expira()
{
    // Queued where the denial notice is expected, in place of a button press.
    return expire_timers();
}

} // namespace

// Each test gets a new shared database and an installed authorisation window in init; cleanup
// uninstalls the window and drops the database, so no rows or window carry over between tests.
class TestSecurityEvents : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    // Counts every event row, whoever wrote it.
    int events() { return db->scalar(QStringLiteral("SELECT COUNT(*) FROM Security_Events")).toInt(); }
    QString event_row(const QString& key)
    {
        // Joins ten columns with '|': document, access flag, requesting user, granting user,
        // registration time, sale order, computer, memo, access time and granting computer. Fields
        // 1 to 3 therefore hold the flag and both users, and field 8 onward holds the access time
        // and granting computer. A NULL requesting user shows as empty; the other nullable columns
        // show as '-'.
        return db->raw_text(QStringLiteral("SELECT seev_docu_numb || '|' || seev_access || '|' || "
                                           "IFNULL(seev_cuse_request, '') || '|' || IFNULL(seev_cuse_access, '-') || "
                                           "'|' || seev_regi_date || '|' || IFNULL(seev_selo_fkey, '-') || '|' || "
                                           "seev_comp_name || '|' || seev_memo || '|' || "
                                           "IFNULL(seev_access_date, '-') || '|' || IFNULL(seev_comp_name_access, '-') "
                                           "FROM Security_Events WHERE seev_pkey = '%1'")
                                .arg(key));
    }

private slots:
    // Counts the items of all events, seeded ones included.
    int items() { return db->scalar(QStringLiteral("SELECT COUNT(*) FROM Security_Events_Item")).toInt(); }
    QString items_of(const QString& key)
    {
        // Lists one event's items as description/function, sorted by description and joined with
        // ';'. A NULL function shows as '-'.
        return db->raw_text(
            QStringLiteral("SELECT GROUP_CONCAT(d, ';') FROM (SELECT sevi_desc || '/' || IFNULL(sevi_function_name, "
                           "'-') AS d FROM Security_Events_Item WHERE sevi_seev_fkey = '%1' ORDER BY sevi_desc)")
                .arg(key));
    }
    // Seeds an earlier event for sale order selo with memo 'antes' and exactly one item 'antigo',
    // so each seeded event adds one to items(). A granted event gets kChefe as granter and SALA-02
    // as granting computer. An empty access_date is stored as NULL. The computer defaults to the
    // one init sets, which makes the event this computer's.
    void evento(const QString& key, bool access, const QString& selo, const QString& access_date,
                const QString& computer = QStringLiteral("TERMINAL-01"))
    {
        db->exec(QStringLiteral("INSERT INTO Security_Events (seev_pkey, seev_docu_numb, seev_access, "
                                "seev_cuse_access, seev_selo_fkey, seev_comp_name, seev_memo, seev_access_date, "
                                "seev_comp_name_access) VALUES ('%1', 'PV 1', %2, %3, '%4', '%5', 'antes', %6, %7)")
                     .arg(key, access ? u"1"_s : u"0"_s, access ? u"'0000000010'"_s : u"NULL"_s, selo, computer,
                          access_date.isEmpty() ? u"NULL"_s : u'\'' + access_date + u'\'',
                          access ? u"'SALA-02'"_s : u"NULL"_s));
        db->exec(QStringLiteral("INSERT INTO Security_Events_Item (sevi_pkey, sevi_seev_fkey, sevi_desc) "
                                "VALUES (NEWID(), '%1', 'antigo')")
                     .arg(key));
    }
    // Stores the validity period as text. The '2,5' row shows that a comma decimal is accepted.
    void validade(const QString& dias)
    {
        db->exec(QStringLiteral(
                     "INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('SELO_LIBERATION_VALIDADE_DAYS', '%1')")
                     .arg(dias));
    }
    // Two authorisable items and, when asked, one that nobody may release.
    static void pendencias(Cls_Security& seguranca, bool critico)
    {
        // The padded function name comes back trimmed, both in the window grid and in the stored
        // items.
        seguranca.AddPendencia(QStringLiteral("Preço abaixo do mínimo"), Cls_Security::Especie_Autorizacao,
                               QStringLiteral(" PODE ALTERAR PRECO "));
        seguranca.AddPendencia(QStringLiteral("Prazo acima do permitido"), Cls_Security::Especie_Autorizacao,
                               QStringLiteral("PODE ALTERAR PRAZO"));
        // A not-permitted item carries no function; it shows as 'Não Permitido' with the 'Critico'
        // image and keeps the Autorizar button disabled.
        if (critico)
            seguranca.AddPendencia(QStringLiteral("Cliente bloqueado"), Cls_Security::Especie_Nao_Permitido, {});
    }

private slots:
    // TERMINAL-01 matches evento's default computer. kChefe is given both rights, kOperador only
    // the price right, and each can sign in with the alias and password set here.
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        mod_Coletor::gsComp_Name = QStringLiteral("TERMINAL-01");
        instalar_janela_autorizacao();
        db->exec(QStringLiteral("INSERT INTO KYX_Function_Security (fuse_pkey, fuse_function_name) VALUES "
                                "('%1', 'PODE ALTERAR PRECO'), ('%2', 'PODE ALTERAR PRAZO')")
                     .arg(kFuncaoPreco, kFuncaoPrazo));
        db->exec(QStringLiteral("INSERT INTO KYX_Function_Security_User (fscu_fuse_fkey, fscu_cuse_fkey) VALUES "
                                "('%1', '%3'), ('%2', '%3'), ('%1', '%4')")
                     .arg(kFuncaoPreco, kFuncaoPrazo, kChefe, kOperador));
        testsupport::add_user(*db, kChefe, QStringLiteral("chefe"), QStringLiteral("s3nha"));
        testsupport::add_user(*db, kOperador, QStringLiteral("oper"), QStringLiteral("0per"));
    }
    void cleanup()
    {
        // Uninstalls the window, so sem_janela_instalada's state and any leftover hook from init
        // do not reach the next test.
        Cls_Security::Definir_Janela_Autorizacao({});
        db.reset();
    }

    // The registration time and the computer come from the fixture, not from the arguments; the
    // requesting user is stored as given. Blank or space-only granter, sale order and computer are
    // stored as NULL. A day/month/year date is stored in year-month-day order. The padded computer
    // is trimmed. A blank key is replaced by a new one.
    void add_evento_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("access");
        QTest::addColumn<QString>("granter");
        QTest::addColumn<QString>("sale_order");
        QTest::addColumn<QString>("access_date");
        QTest::addColumn<QString>("granting_computer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("undecided, no sale order") << kEvento << false << "  "
                                                  << ""
                                                  << ""
                                                  << " "
                                                  << "OP 1|0|0000000000|-|2026-03-10 08:00:00|-|TERMINAL-01|memo|-|-";
        QTest::newRow("granted") << kEvento << true << "0000000007" << kPedido << "09/03/2026 17:30:00"
                                 << " SALA-02 "
                                 << "OP 1|1|0000000000|0000000007|2026-03-10 08:00:00|" + kPedido
                + "|TERMINAL-01|memo|2026-03-09 17:30:00|SALA-02";
        QTest::newRow("new key") << " " << false << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "OP 1|0|0000000000|-|2026-03-10 08:00:00|-|TERMINAL-01|memo|-|-";
    }
    void add_evento()
    {
        QFETCH(QString, key);
        QFETCH(bool, access);
        QFETCH(QString, granter);
        QFETCH(QString, sale_order);
        QFETCH(QString, access_date);
        QFETCH(QString, granting_computer);
        QFETCH(QString, expected);
        QString chave = key;
        Cls_Security().Add_Evento(chave, QStringLiteral("OP 1"), access, QStringLiteral("0000000000"), granter,
                                  sale_order, QStringLiteral("memo"), access_date, granting_computer);
        // A blank key is written back through the reference as a newly generated GUID; any other
        // key is kept unchanged.
        if (key.trimmed().isEmpty())
            QVERIFY(QUuid::fromString(chave).isNull() == false);
        else
            QCOMPARE(chave, key);
        QCOMPARE(event_row(chave), expected);
        QCOMPARE(events(), 1);
    }

    // An unparseable access date throws platform::Error, leaves the reference key empty and writes
    // no row.
    void add_evento_bad_date_writes_nothing()
    {
        QString chave;
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 Cls_Security().Add_Evento(chave, QStringLiteral("OP 1"), true, QStringLiteral("1"),
                                                           QStringLiteral("2"), {}, {}, QStringLiteral("ontem"), {}));
        QVERIFY(chave.isEmpty());
        QCOMPARE(events(), 0);
    }

    // The second event is added with an empty key, so it gets a generated one. Associar_Pedido
    // must then update only the event named by kEvento.
    void associar_pedido()
    {
        QString chave = kEvento;
        Cls_Security().Add_Evento(chave, QStringLiteral("OP 1"), false, QStringLiteral("0000000000"), {}, {}, {}, {},
                                  {});
        QString outro;
        Cls_Security().Add_Evento(outro, QStringLiteral("OP 2"), false, QStringLiteral("0000000000"), {}, {}, {}, {},
                                  {});
        Cls_Security().Associar_Pedido(kEvento, kPedido);
        QCOMPARE(
            db->scalar(QStringLiteral("SELECT seev_selo_fkey FROM Security_Events WHERE seev_pkey = '%1'").arg(kEvento))
                .toString(),
            kPedido);
        QVERIFY(
            db->scalar(QStringLiteral("SELECT seev_selo_fkey FROM Security_Events WHERE seev_pkey = '%1'").arg(outro))
                .isNull());
    }

    // With nothing pending, the call passes at once: the key is cleared even though it came in
    // non-empty, no event is written and no dialog appears.
    void sem_pendencias_passa_sem_nada()
    {
        ModalScript script;
        Cls_Security seguranca;
        QCOMPARE(seguranca.CountPendencias(), 0);
        QString chave = QStringLiteral("lixo");
        QVERIFY(seguranca.VerifyPendencias(QStringLiteral("m"), QStringLiteral("PV 1"), kPedido, chave, false, {}));
        QVERIFY(chave.isEmpty());
        QCOMPARE(events(), 0);
        QVERIFY(script.shown().isEmpty());
    }

    // A not-permitted item makes the window offer no Autorizar button, so only Cancelar can answer
    // it. The call returns false, and the seeded undecided event with its one item stays.
    void critico_nunca_passa()
    {
        evento(kAnterior, false, kPedido, {}); // undecided, left alone by a critical request
        ModalScript script;
        Janela janela;
        script.answer(observar(&janela, click(QStringLiteral("Cancelar"))));
        Cls_Security seguranca;
        pendencias(seguranca, true);
        QCOMPARE(seguranca.CountPendencias(), 3);
        QString chave;
        QVERIFY(
            !seguranca.VerifyPendencias(QStringLiteral("Pedido 1"), QStringLiteral("PV 1"), kPedido, chave, false, {}));
        QVERIFY(!janela.autorizar_enabled);
        QCOMPARE(janela.linhas,
                 QStringList({ u"Preço abaixo do mínimo|Autorização Pendente|PODE ALTERAR PRECO|Autorizar"_s,
                               u"Prazo acima do permitido|Autorização Pendente|PODE ALTERAR PRAZO|Autorizar"_s,
                               u"Cliente bloqueado|Não Permitido||Critico"_s }));
        QCOMPARE(janela.memo, QStringLiteral("Pedido 1"));
        QCOMPARE(script.shown().size(), 1); // no refusal box: the button was never offered
        QVERIFY(script.failures().isEmpty());
        QVERIFY(chave.isEmpty());
        QCOMPARE(events(), 1);
        QCOMPARE(items(), 1);
    }

    // A user key passed as the last argument skips the window entirely. The release passes only if
    // that user holds every right the items name and no item is not-permitted. The padded key
    // still matches, so it is trimmed before the lookup.
    void liberacao_forcada_data()
    {
        QTest::addColumn<bool>("critico");
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<bool>("esperado");
        QTest::newRow("critical") << true << kChefe << false;
        QTest::newRow("user lacking a right") << false << kOperador << false;
        QTest::newRow("unknown user") << false << u"0000000099"_s << false;
        QTest::newRow("with the rights") << false << u" 0000000010 "_s << true;
    }
    void liberacao_forcada()
    {
        QFETCH(bool, critico);
        QFETCH(QString, usuario);
        QFETCH(bool, esperado);
        // Seeded as this computer's undecided event, so a successful release deletes it and the
        // event count stays at 1.
        evento(kOutro, false, kPedido, {}); // this computer's undecided event
        ModalScript script; // no window is shown
        Cls_Security seguranca;
        pendencias(seguranca, critico);
        QString chave;
        QCOMPARE(
            seguranca.VerifyPendencias(QStringLiteral("m"), QStringLiteral("PV 1"), kPedido, chave, false, usuario),
            esperado);
        QVERIFY(script.shown().isEmpty());
        if (!esperado) {
            QVERIFY(chave.isEmpty());
            QCOMPARE(events(), 1);
            QCOMPARE(items(), 1);
            return;
        }
        QCOMPARE(events(), 1); // the undecided one went
        // A forced release stamps the registration time as the access time and this computer as
        // the granting computer.
        QCOMPARE(event_row(chave),
                 u"PV 1|1|0000000000|0000000010|2026-03-10 08:00:00|"_s + kPedido
                     + u"|TERMINAL-01|m|2026-03-10 08:00:00|TERMINAL-01"_s);
        QCOMPARE(items_of(chave),
                 u"Prazo acima do permitido/PODE ALTERAR PRAZO;Preço abaixo do mínimo/PODE ALTERAR PRECO"_s);
        // ValidateUserPkey returns the forced user's key trimmed.
        QCOMPARE(seguranca.ValidateUserPkey(), kChefe);
    }

    // The sale order's earlier release within the validity is tried before the forced user's
    // rights: a forced user lacking one still passes on it, as the automatic release.
    void liberacao_anterior_antes_do_usuario_forcado()
    {
        // With a three-day validity, the earlier grant seeded here counts as current.
        validade(u"3"_s);
        evento(kAnterior, true, kPedido, u"2026-03-09 10:00:00"_s, QStringLiteral("OUTRO"));
        ModalScript script; // no window is shown
        Cls_Security seguranca;
        pendencias(seguranca, false);
        QString chave;
        QVERIFY(
            seguranca.VerifyPendencias(QStringLiteral("m"), QStringLiteral("PV 1"), kPedido, chave, false, kOperador));
        QVERIFY(script.shown().isEmpty());
        QVERIFY(!chave.isEmpty());
        // The earlier grant is kept, so the new event makes two.
        QCOMPARE(events(), 2);
        QVERIFY(db->scalar(u"SELECT seev_memo FROM Security_Events WHERE seev_pkey = '%1'"_s.arg(chave))
                    .toString()
                    .startsWith(u"LIBERADO AUTOMATICAMENTE POR JÁ EXISTIR UMA LIBERAÇÃO ANTERIOR"_s));
        // Granted as the earlier release was, not by the forced user.
        QCOMPARE(event_row(chave).section(u'|', 1, 3), u"1|0000000000|0000000010"_s);
        // The access time and granting computer are copied from the earlier grant rather than
        // taken from now.
        QCOMPARE(event_row(chave).section(u'|', 8), u"2026-03-09 10:00:00|SALA-02"_s);
    }

    // Measured from the fixture's fixed clock. With 3 days, a grant at midnight two days back
    // passes, but one at 23:59:59 three days back does not, so the window opens at the midnight of
    // the (days − 1)th day back. With '2,5', a grant at midnight two days back fails, the same as
    // with 2. A zero period never releases.
    void liberacao_automatica_data()
    {
        QTest::addColumn<QString>("dias");
        QTest::addColumn<QString>("concedido_em");
        QTest::addColumn<QString>("posterior_sem_concessao");
        QTest::addColumn<bool>("libera");
        QTest::newRow("00:00 two days back") << "3"
                                             << "2026-03-08 00:00:00"
                                             << "" << true;
        QTest::newRow("23:59:59 three days back") << "3"
                                                  << "2026-03-07 23:59:59"
                                                  << "" << false;
        QTest::newRow("a later ungranted event ignored") << "3"
                                                         << "2026-03-08 00:00:00"
                                                         << "2026-03-10 07:00:00" << true;
        QTest::newRow("2.5 rounds to 2") << "2,5"
                                         << "2026-03-08 00:00:00"
                                         << "" << false;
        QTest::newRow("no period") << "0"
                                   << "2026-03-10 07:00:00"
                                   << "" << false;
    }
    void liberacao_automatica()
    {
        QFETCH(QString, dias);
        QFETCH(QString, concedido_em);
        QFETCH(QString, posterior_sem_concessao);
        QFETCH(bool, libera);
        validade(dias);
        evento(kAnterior, true, kPedido, concedido_em, QStringLiteral("OUTRO"));
        // The later ungranted event belongs to another computer, so the release neither uses it
        // nor deletes it.
        if (!posterior_sem_concessao.isEmpty())
            evento(kOutro, false, kPedido, posterior_sem_concessao, QStringLiteral("OUTRO"));
        const int antes = events();

        ModalScript script;
        // Without a current grant, the window is shown: it is cancelled, and the refusal notice is
        // then confirmed.
        if (!libera)
            script.answer(click(QStringLiteral("Cancelar")));
        if (!libera)
            script.answer(press(QMessageBox::Ok));
        Cls_Security seguranca;
        pendencias(seguranca, false);
        QString chave;
        // Records the statements sent over the shared connection, so their text and transaction
        // marking can be checked after the call.
        auto& gravador = testsupport::gravar_conexao_compartilhada();
        QCOMPARE(seguranca.VerifyPendencias(QStringLiteral("Pedido 1"), kDocumentoLongo, kPedido, chave, false, {}),
                 libera);
        // The sale order's latest grant is read by its index; the release is written in one level.
        const QStringList leitura = testsupport::comandos_com(gravador, u"FROM Security_Events WHERE seev_selo_fkey"_s);
        // A zero period skips the search for an earlier grant altogether.
        QCOMPARE(leitura.size(), dias == u"0"_s ? 0 : 1);
        if (!leitura.isEmpty())
            QVERIFY(testsupport::query_plan(gravador.interna(), leitura[0].mid(4))
                        .join(u'|')
                        .contains(u"IX_Security_Events_seev_selo_fkey_seev_access_seev_access_date"_s));
        // Every insert and delete must carry the recorder's transaction marker '[T] '.
        for (const QString& escrita :
             testsupport::comandos_com(gravador, u"INSERT"_s) + testsupport::comandos_com(gravador, u"DELETE"_s))
            QVERIFY2(escrita.startsWith(u"[T] "_s), qPrintable(escrita));
        QVERIFY(script.failures().isEmpty());
        if (!libera) {
            QCOMPARE(events(), antes);
            return;
        }
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(events(), antes + 1);
        // The memo is built from the period, the earlier grant's key and the caller's memo,
        // separated by CRLF.
        const QString memo = u"LIBERADO AUTOMATICAMENTE POR JÁ EXISTIR UMA LIBERAÇÃO ANTERIOR DENTRO DO PRAZO DE "
                             u"VALIDADE DE: 3 DIAS.\r\nGUID DA LIBERAÇÃO ORIGINAL: "_s
            + kAnterior + u"\r\nPedido 1"_s;
        QCOMPARE(db->scalar(u"SELECT seev_memo FROM Security_Events WHERE seev_pkey = '%1'"_s.arg(chave)).toString(),
                 memo);
        const QString row = event_row(chave);
        QCOMPARE(row.section(u'|', 0, 0), kDocumentoLongo.left(60).trimmed());
        // The grant is attributed to the earlier grant's granter, and the new event is linked to
        // the sale order.
        QCOMPARE(row.section(u'|', 1, 5), u"1|0000000000|0000000010|2026-03-10 08:00:00|"_s + kPedido);
        QCOMPARE(row.section(u'|', 8), concedido_em + u"|SALA-02"_s);
        QCOMPARE(items_of(chave),
                 u"Prazo acima do permitido/PODE ALTERAR PRAZO;Preço abaixo do mínimo/PODE ALTERAR PRECO"_s);
    }

    // After Cancelar, a refusal notice needs confirming. Nothing is written, and the seeded
    // undecided event with its item is kept.
    void recusa_mostra_aviso_e_nada_grava()
    {
        evento(kAnterior, false, kPedido, {});
        ModalScript script;
        script.answer(click(QStringLiteral("Cancelar")));
        script.answer(press(QMessageBox::Ok));
        Cls_Security seguranca;
        pendencias(seguranca, false);
        QString chave;
        QVERIFY(!seguranca.VerifyPendencias(QStringLiteral("m"), QStringLiteral("PV 1"), kPedido, chave, false, {}));
        QVERIFY(script.failures().isEmpty());
        QCOMPARE(script.shown().size(), 2);
        QVERIFY(script.shown().at(1).text.startsWith(kNaoConcedida));
        QVERIFY(script.shown().at(1).text.contains(u"Não houve liberação do recurso."_s));
        QVERIFY(chave.isEmpty());
        QCOMPARE(events(), 1);
        QCOMPARE(items(), 1);
    }

    // With no window installed, pending items fail the check without showing anything or writing
    // any event.
    void sem_janela_instalada()
    {
        Cls_Security::Definir_Janela_Autorizacao({});
        ModalScript script;
        Cls_Security seguranca;
        pendencias(seguranca, false);
        QString chave;
        QVERIFY(!seguranca.VerifyPendencias(QStringLiteral("m"), QStringLiteral("PV 1"), kPedido, chave, false, {}));
        QCOMPARE(events(), 0);
        QVERIFY(script.shown().isEmpty());
    }

    // not_check_skill lets a signed-in user pass without the listed rights; otherwise lacking one
    // right is enough for a denial.
    void concedida_pela_janela_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("not_check_skill");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("supervisor with the rights") << "chefe"
                                                    << "s3nha" << false << kChefe;
        QTest::newRow("lacking a right: denied, window stays") << "oper"
                                                               << "0per" << false << "";
        QTest::newRow("lacking a right, skills not checked") << "oper"
                                                             << "0per" << true << kOperador;
    }
    void concedida_pela_janela()
    {
        QFETCH(QString, alias);
        QFETCH(QString, senha);
        QFETCH(bool, not_check_skill);
        QFETCH(QString, esperado);
        evento(kAnterior, false, kPedido, {}); // this computer's undecided event
        evento(kOutro, false, kPedido, {}, QStringLiteral("OUTRO")); // another computer's
        ModalScript script;
        bool ficou_aberta = false;
        // Clicking Autorizar runs the queued sign-in, and on a denial the notice as well, before
        // click returns. The window is still visible only if it was denied, and it is then
        // cancelled.
        script.answer([&](QDialog& dialog) {
            dialog.findChild<QPushButton*>(QStringLiteral("cmdAutorizar"))->click();
            ficou_aberta = dialog.isVisible();
            if (ficou_aberta)
                dialog.findChild<QPushButton*>(QStringLiteral("cmdCancelar"))->click();
        });
        script.answer(testsupport::sign_in(alias, senha));
        // On denial, the self-closing notice is shown third, followed by the refusal notice after
        // the cancel.
        if (esperado.isEmpty()) {
            script.answer(nota_expira());
            script.answer(press(QMessageBox::Ok));
        }
        Cls_Security seguranca;
        pendencias(seguranca, false);
        QString chave;
        QCOMPARE(
            seguranca.VerifyPendencias(QStringLiteral("m"), QStringLiteral("PV 1"), {}, chave, not_check_skill, {}),
            !esperado.isEmpty());
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        if (esperado.isEmpty()) {
            QVERIFY(ficou_aberta);
            QCOMPARE(script.shown().at(2).text, kNegado);
            QVERIFY(chave.isEmpty());
            QCOMPARE(events(), 2);
            return;
        }
        QVERIFY(!ficou_aberta);
        // This computer's undecided event was deleted and the other computer's kept, so the count
        // stays at 2. That leaves the two new items plus the kept event's one.
        QCOMPARE(events(), 2); // ours replaced this computer's undecided one
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Security_Events WHERE seev_pkey = '%1'"_s.arg(kOutro)).toInt(), 1);
        QCOMPARE(event_row(chave),
                 u"PV 1|1|0000000000|"_s + esperado
                     + u"|2026-03-10 08:00:00|-|TERMINAL-01|m|2026-03-10 08:00:00|TERMINAL-01"_s);
        QCOMPARE(items_of(chave),
                 u"Prazo acima do permitido/PODE ALTERAR PRAZO;Preço abaixo do mínimo/PODE ALTERAR PRECO"_s);
        QCOMPARE(items(), 2 + 1);
        QCOMPARE(seguranca.ValidateUserPkey(), esperado);
    }

    // The window is used on its own, and each Exibir resets Autorizado and ValidateUserPkey to the
    // outcome of that showing alone.
    void janela_decide_a_cada_exibicao()
    {
        frmAutorizacao janela;
        janela.Adicionar_Pendencia(u"Preço"_s, u"Autorização Pendente"_s, u"PODE ALTERAR PRECO"_s, u"Autorizar"_s);
        janela.Adicionar_Pendencia(u"Sem função"_s, u"Autorização Pendente"_s, {}, u"Autorizar"_s);
        ModalScript script;
        script.answer(click(u"Autorizar"_s));
        // kOperador holds the price right, and the second row names no function, so signing in as
        // kOperador is enough to authorise.
        script.answer(testsupport::sign_in(u"oper"_s, u"0per"_s));
        janela.Exibir();
        QVERIFY(janela.Autorizado());
        QCOMPARE(janela.ValidateUserPkey(), kOperador);
        script.answer(click(u"Cancelar"_s));
        janela.Exibir();
        QVERIFY(!janela.Autorizado());
        QVERIFY(janela.ValidateUserPkey().isEmpty());
        // The identification asked for no right of its own: the window checks them.
        script.answer([](QDialog& dialog) {
            dialog.findChild<QPushButton*>(u"cmdAutorizar"_s)->click();
            QVERIFY(dialog.isVisible());
            dialog.findChild<QPushButton*>(u"cmdCancelar"_s)->click();
        });
        // Cancelling the identification leaves the window open and unauthorised.
        script.answer(click(u"Cancelar"_s)); // the identification, left
        janela.Exibir();
        QVERIFY(!janela.Autorizado());
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
    }

    // A forced release: the user's rights, the period, the key, then in one level the two
    // deletes, the event and its two items.
    void falha_em_cada_comando_data()
    {
        QTest::addColumn<int>("statement");
        // Each row makes one statement of the release fail, counted from 1. Rows 1 to 12 must
        // throw, and row 13 lies past the last statement.
        for (int i = 1; i <= 13; ++i)
            QTest::newRow(qPrintable(QString::number(i))) << i;
    }
    void falha_em_cada_comando()
    {
        QFETCH(int, statement);
        evento(kAnterior, false, kPedido, {});
        // Snapshot of event keys and access flags, to prove a failure changes no row.
        const QString antes = db->raw_text(u"SELECT GROUP_CONCAT(seev_pkey || seev_access) FROM Security_Events"_s);
        Cls_Security seguranca;
        pendencias(seguranca, false);
        QString chave;
        db->fail_statement(statement);
        bool liberou = false;
        try {
            liberou = seguranca.VerifyPendencias(QStringLiteral("m"), QStringLiteral("PV 1"), kPedido, chave, false,
                                                 kChefe);
        } catch (const std::exception&) {
            // Closes any transaction left open by the failure before the database is read.
            mod_Coletor::encerrar_transacoes();
            QVERIFY(chave.isEmpty());
            QCOMPARE(db->raw_text(u"SELECT GROUP_CONCAT(seev_pkey || seev_access) FROM Security_Events"_s), antes);
            QCOMPARE(items(), 1);
            return;
        }
        // Past the last statement nothing fails.
        QCOMPARE(statement, 13);
        QVERIFY(liberou);
        // The seeded undecided event was replaced by the new one, which carries two items.
        QCOMPARE(events(), 1);
        QCOMPARE(items(), 2);
    }
};

// Builds the application and runs every slot of the test class.
QTEST_MAIN(TestSecurityEvents)
#include "tst_security_events.moc"
