// CRM follow-ups: the document a new one is linked to and its party, the values written, the
// participants rewritten on update, deletion with the dependent rows, and the copy of a
// budget's follow-ups to its sales order; every operation all or nothing.
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "production/Cls_CRM.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Document keys seeded in init, each with its own party, so a linked follow-up shows which
// document its customer or supplier came from; init seeds no row for kAusente or kOrdem.
const QString kOS = u"{C0000000-0000-4000-8000-000000000001}"_s;
const QString kPedido = u"{C0000000-0000-4000-8000-000000000002}"_s;
const QString kOrcamento = u"{C0000000-0000-4000-8000-000000000003}"_s;
const QString kNota = u"{C0000000-0000-4000-8000-000000000004}"_s;
const QString kCompra = u"{C0000000-0000-4000-8000-000000000005}"_s;
const QString kOrdem = u"{C0000000-0000-4000-8000-000000000006}"_s;
const QString kAusente = u"{C0000000-0000-4000-8000-0000000000FF}"_s;
// Key written into crmf_crmc_fkey by the value tests and by the budget follow-ups.
const QString kTipo = u"{C1000000-0000-4000-8000-000000000001}"_s;

// The columns a new follow-up is linked by, folded: the eight links, customer, supplier.
const QString kVinculos = u"IFNULL(crmf_oser_fkey,'-')||'|'||IFNULL(crmf_selo_fkey,'-')||'|'||"
                          u"IFNULL(crmf_sebu_fkey,'-')||'|'||IFNULL(crmf_fiou_fkey,'-')||'|'||"
                          u"IFNULL(crmf_buyo_fkey,'-')||'|'||IFNULL(crmf_pror_fkey,'-')||'|'||"
                          u"IFNULL(crmf_topa_fkey,'-')||'|'||IFNULL(crmf_tore_fkey,'-')||'|'||"
                          u"IFNULL(crmf_cust_fkey,'-')||'|'||IFNULL(crmf_dist_fkey,'-')"_s;

// The values of the property table, folded.
const QString kValores = u"IFNULL(crmf_data_inicio,'-')||'|'||IFNULL(crmf_data_termino,'-')||'|'||crmf_assunto||'|'||"
                         u"crmf_local||'|'||IFNULL(crmf_prioridade,'-')||'|'||crmf_particular||crmf_pessoal||'|'||"
                         u"crmf_memo||'|'||IFNULL(crmf_crmc_fkey,'-')||'|'||crmf_concluido||'|'||"
                         u"IFNULL(crmf_para_empl_fkey,'-')||'|'||crmf_gera_ocupacao||'|'||crmf_valor||'|'||"
                         u"crmf_upda_datetime||'|'||crmf_upda_cuse_fkey||'|'||crmf_owner_cuse_fkey"_s;

} // namespace

class TestClsCrm : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    // Reads one row's columns, folded by an SQL expression, as raw text.
    QString linha(const QString& colunas, const QString& chave)
    {
        return db->raw_text(u"SELECT %1 FROM CRM_Follow_Up WHERE crmf_pkey = '%2'"_s.arg(colunas, chave));
    }
    // Participants of a follow-up as employee/email, sorted, with '-' for no employee; with no
    // participants the tests expect QString().
    QString participantes(const QString& chave)
    {
        return db->raw_text(
            u"SELECT GROUP_CONCAT(p, ';') FROM (SELECT IFNULL(crmp_empl_fkey,'-')||'/'||crmp_email "
            u"AS p FROM CRM_Follow_Up_Participantes WHERE crmp_crmf_fkey = '%1' ORDER BY p)"_s.arg(chave));
    }
    // Every CRM row, to compare before and after a failure.
    QString retrato()
    {
        // Folds every follow-up with its values, every participant, and the counts of alerts and
        // extensions into one string; with no CRM rows it reads ##0#0.
        return db->raw_text(
            u"SELECT (SELECT IFNULL(GROUP_CONCAT(crmf_pkey||%1, ';'), '') FROM CRM_Follow_Up) || '#' || "
            u"(SELECT IFNULL(GROUP_CONCAT(crmp_pkey||crmp_crmf_fkey||crmp_email, ';'), '') FROM "
            u"CRM_Follow_Up_Participantes) || '#' || (SELECT COUNT(*) FROM CRM_Follow_Up_Alert) || '#' || "
            u"(SELECT COUNT(*) FROM CRM_follow_Up_Extensao)"_s.arg(kValores));
    }
    // Adds a participant named Nome; an empty employee key comes back as '-', meaning NULL in the
    // row.
    static void participante(Cls_CRM& crm, const QString& empl, const QString& email)
    {
        crm.Add_Participante(Cls_CRM_Participantes { u"Nome"_s, email, empl });
    }
    // A budget follow-up as another program of the suite may leave it: NULL flags and dates.
    void acompanhamento_do_orcamento(const QString& chave, const QString& assunto, const QString& inicio,
                                     const QString& prioridade)
    {
        // Writes a budget follow-up straight in SQL with padded subject, memo and target employee,
        // a priority or NULL, one value for both start and end, and a value of 99, so the copy's
        // trimming and defaults can be seen.
        db->exec(u"INSERT INTO CRM_Follow_Up (crmf_pkey, crmf_sebu_fkey, crmf_cust_fkey, crmf_owner_cuse_fkey, "
                 u"crmf_assunto, crmf_local, crmf_memo, crmf_prioridade, crmf_data_inicio, crmf_data_termino, "
                 u"crmf_pessoal, crmf_valor, crmf_crmc_fkey, crmf_para_empl_fkey) VALUES ('%1', '%2', 'CLI-ORC', "
                 u"'0000000005', ' %3 ', 'sala', ' antes ', %4, %5, %5, 1, 99, '%6', 'E1 ')"_s.arg(
                     chave, kOrcamento, assunto, prioridade.isEmpty() ? u"NULL"_s : u'\'' + prioridade + u'\'',
                     inicio.isEmpty() ? u"NULL"_s : u'\'' + inicio + u'\'', kTipo));
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        // Customers go on the OS, sales order, budget, fiscal document and receivable, suppliers
        // on the purchase order and payable.
        db->exec(u"INSERT INTO OS (oser_pkey, oser_cust_fkey) VALUES ('%1', 'CLI-OS')"_s.arg(kOS));
        db->exec(u"INSERT INTO Sell_Order (selo_pkey, selo_cust_fkey) VALUES ('%1', 'CLI-PV')"_s.arg(kPedido));
        // The padded budget number shows up trimmed in the copied memo.
        db->exec(u"INSERT INTO Sell_Order_Budget (sebu_pkey, sebu_docu_numb, sebu_cust_fkey) "
                 u"VALUES ('%1', ' 000042 ', 'CLI-ORC')"_s.arg(kOrcamento));
        db->exec(u"INSERT INTO Fiscal_Document_Out (fiou_pkey, fiou_cust_fkey) VALUES ('%1', 'CLI-NF')"_s.arg(kNota));
        db->exec(u"INSERT INTO Buy_Order (buyo_pkey, buyo_dist_fkey) VALUES ('%1', 'FOR-OC')"_s.arg(kCompra));
        db->exec(u"INSERT INTO Account_ToPay (topa_pkey, topa_dist_fkey) VALUES ('TP1', 'FOR-TP')"_s);
        db->exec(u"INSERT INTO Account_ToReceive (tore_pkey, tore_cust_fkey) VALUES ('TR1', 'CLI-TR')"_s);
        db->exec(u"INSERT INTO Employee (empl_pkey, empl_desc) VALUES ('E1', 'Ana'), ('E2', 'Rui')"_s);
    }
    void cleanup() { db.reset(); }

    void vinculo_data()
    {
        QTest::addColumn<QStringList>("documentos"); // oser, selo, sebu, fiou, buyo, pror, topa, tore
        QTest::addColumn<QString>("esperado");
        const QString n = u"-"_s;
        // Only the first non-empty link in the order oser, selo, sebu, fiou, buyo, pror, topa,
        // tore is kept, and the party comes from that document; here the OS wins over the sales
        // order and brings CLI-OS, while the given supplier is dropped.
        QTest::newRow("OS over sale order")
            << QStringList { kOS, kPedido, {}, {}, {}, {}, {}, {} } << kOS + u"|-|-|-|-|-|-|-|CLI-OS|-"_s;
        QTest::newRow("sale order") << QStringList { {}, kPedido, kOrcamento, {}, {}, {}, {}, {} }
                                    << u"-|"_s + kPedido + u"|-|-|-|-|-|-|CLI-PV|-"_s;
        QTest::newRow("budget") << QStringList { {}, {}, kOrcamento, {}, {}, {}, {}, {} }
                                << u"-|-|"_s + kOrcamento + u"|-|-|-|-|-|CLI-ORC|-"_s;
        QTest::newRow("fiscal document") << QStringList { {}, {}, {}, kNota, {}, {}, {}, {} }
                                         << u"-|-|-|"_s + kNota + u"|-|-|-|-|CLI-NF|-"_s;
        QTest::newRow("purchase order") << QStringList { {}, {}, {}, {}, kCompra, {}, {}, {} }
                                        << u"-|-|-|-|"_s + kCompra + u"|-|-|-|-|FOR-OC"_s;
        QTest::newRow("production order: no party")
            << QStringList { {}, {}, {}, {}, {}, kOrdem, u"TP1"_s, {} } << u"-|-|-|-|-|"_s + kOrdem + u"|-|-|-|-"_s;
        QTest::newRow("title to pay") << QStringList { {}, {}, {}, {}, {}, {}, u"TP1"_s, {} }
                                      << u"-|-|-|-|-|-|TP1|-|-|FOR-TP"_s;
        QTest::newRow("title to receive")
            << QStringList { {}, {}, {}, {}, {}, {}, {}, u"TR1"_s } << u"-|-|-|-|-|-|-|TR1|CLI-TR|-"_s;
        // A document that does not exist still links, but its customer comes out empty instead of
        // NULL, and the given supplier is dropped.
        QTest::newRow("missing document: empty party")
            << QStringList { kAusente, {}, {}, {}, {}, {}, {}, {} } << kAusente + u"|-|-|-|-|-|-|-||-"_s;
        // With no link, the customer and supplier set on the object are written as given.
        QTest::newRow("no link: the given parties")
            << QStringList { {}, {}, {}, {}, {}, {}, {}, {} } << u"-|-|-|-|-|-|-|-|CLI-X|FOR-X"_s;
        Q_UNUSED(n);
    }
    void vinculo()
    {
        QFETCH(QStringList, documentos);
        QFETCH(QString, esperado);
        Cls_CRM crm;
        crm.Crmf_Oser_Fkey(documentos[0]);
        crm.Crmf_Selo_Fkey(documentos[1]);
        crm.Crmf_Sebu_Fkey(documentos[2]);
        crm.Crmf_Fiou_Fkey(documentos[3]);
        crm.Crmf_Buyo_Fkey(documentos[4]);
        crm.Crmf_Pror_Fkey(documentos[5]);
        crm.Crmf_Topa_Fkey(documentos[6]);
        crm.Crmf_Tore_Fkey(documentos[7]);
        crm.Crmf_Cust_Fkey(u"CLI-X"_s);
        crm.Crmf_Dist_Fkey(u"FOR-X"_s);
        // An empty key inserts a new follow-up and returns its GUID key.
        const QString chave = crm.AddEvent({}, {});
        QVERIFY(!QUuid::fromString(chave).isNull());
        QCOMPARE(linha(kVinculos, chave), esperado);
    }

    void valores_data()
    {
        QTest::addColumn<QDateTime>("inicio");
        QTest::addColumn<int>("prioridade");
        QTest::addColumn<QString>("para");
        QTest::addColumn<QString>("esperado");
        // A start of 1899-12-30 00:00, like a null start, writes neither date, not even the end
        // set in the test.
        const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
        // Priority 1 writes A; subject and place are trimmed and the memo loses its leading
        // spaces; particular and pessoal fold to 10; 12.34567 is cut to 12.345; with a target,
        // crmf_gera_ocupacao is 1.
        QTest::newRow("dates, priority A, target")
            << QDateTime(QDate(2026, 3, 11), QTime(9, 30)) << 1 << u"E1"_s
            << u"2026-03-11 09:30:00|2026-03-11 10:45:00|Visita|Sala 2|A|10|memo|"_s + kTipo
                + u"|1|E1|1|12.345|2026-03-10 08:00:00|0000000000|0000000007"_s;
        // Without a target, crmf_gera_ocupacao is written as 0 even though it was set true, and
        // priority 3 is not written.
        QTest::newRow("zero start: no dates; priority 3 left out; no target")
            << zero << 3 << u""_s
            << u"-|-|Visita|Sala 2|-|10|memo|"_s + kTipo + u"|1|-|0|12.345|2026-03-10 08:00:00|0000000000|0000000007"_s;
        // Priority 0 writes N.
        QTest::newRow("start never set; priority 0")
            << QDateTime() << 0 << u""_s
            << u"-|-|Visita|Sala 2|N|10|memo|"_s + kTipo + u"|1|-|0|12.345|2026-03-10 08:00:00|0000000000|0000000007"_s;
    }
    void valores()
    {
        QFETCH(QDateTime, inicio);
        QFETCH(int, prioridade);
        QFETCH(QString, para);
        QFETCH(QString, esperado);
        Cls_CRM crm;
        crm.crmf_data_inicio(inicio);
        crm.crmf_data_termino(QDateTime(QDate(2026, 3, 11), QTime(10, 45)));
        crm.Crmf_Assunto(u" Visita "_s);
        crm.Crmf_Local(u"Sala 2 "_s);
        crm.Crmf_Prioridade(prioridade);
        crm.Crmf_Particular(true);
        crm.Crmf_Memo(u"  memo"_s);
        crm.Crmf_Crmc_Fkey(kTipo);
        crm.Crmf_Concluido(true);
        crm.Crmf_Para_Empl_Fkey(para);
        crm.Crmf_Gera_Ocupacao(true);
        crm.Crmf_Valor(12.34567); // three decimals, cut
        // The second argument becomes the owner, 0000000007 in the expected rows, while the
        // updater stays 0000000000.
        const QString chave = crm.AddEvent({}, u"0000000007"_s);
        QCOMPARE(linha(kValores, chave), esperado);
    }

    void atualizacao()
    {
        Cls_CRM crm;
        crm.Crmf_Pror_Fkey(kOrdem);
        crm.Crmf_Prioridade(2);
        crm.Crmf_Assunto(u"antes"_s);
        participante(crm, u"E1"_s, u"ana@x"_s);
        participante(crm, {}, u"fora@x"_s);
        const QString chave = crm.AddEvent({}, {});
        // Sorted, the participant without an employee comes first as '-'.
        QCOMPARE(participantes(chave), u"-/fora@x;E1/ana@x"_s);

        // An update keeps owner, links and a priority left out, and rewrites the participants.
        Cls_CRM outro;
        outro.Crmf_Selo_Fkey(kPedido);
        outro.Crmf_Prioridade(3);
        outro.Crmf_Assunto(u"depois"_s);
        // Updating by key returns the same key: the subject becomes depois, priority 3 leaves the
        // B written for priority 2, and the owner and the production-order link stay as inserted,
        // with the new sales-order link not written.
        QCOMPARE(outro.AddEvent(chave, u"0000000009"_s), chave);
        QCOMPARE(linha(u"crmf_assunto||'|'||crmf_prioridade||'|'||crmf_owner_cuse_fkey||'|'||"_s + kVinculos, chave),
                 u"depois|B|0000000000|-|-|-|-|-|"_s + kOrdem + u"|-|-|-|-"_s);
        // The updating object had no participants, so the old ones are gone.
        QCOMPARE(participantes(chave), QString());

        // The same object again: the same row, its participants written once.
        participante(outro, u"E2"_s, u"rui@x"_s);
        // Two updates in a row still leave one participant, not two.
        QCOMPARE(outro.AddEvent(chave, {}), chave);
        QCOMPARE(outro.AddEvent(chave, {}), chave);
        QCOMPARE(participantes(chave), u"E2/rui@x"_s);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM CRM_Follow_Up"_s).toInt(), 1);
    }

    void atualizacao_de_chave_desconhecida()
    {
        Cls_CRM crm;
        participante(crm, u"E1"_s, u"ana@x"_s);
        // Updating a key that does not exist throws; after mod_Coletor::encerrar_transacoes,
        // retrato shows that no follow-up or participant was written.
        QVERIFY_THROWS_EXCEPTION(platform::Error, crm.AddEvent(kAusente, {}));
        mod_Coletor::encerrar_transacoes();
        QCOMPARE(retrato(), u"##0#0"_s);
    }

    void delete_event()
    {
        Cls_CRM crm;
        participante(crm, u"E1"_s, u"ana@x"_s);
        // The same object with an empty key twice gives two separate follow-ups, both with
        // participant E1.
        const QString apagar = crm.AddEvent({}, {});
        const QString manter = crm.AddEvent({}, {});
        for (const QString& chave : { apagar, manter }) {
            // Each follow-up gets an alert, linked by key, and an extension, linked by its numeric
            // crmf_id.
            db->exec(
                u"INSERT INTO CRM_Follow_Up_Alert (crma_pkey, crma_crmf_fkey) VALUES (NEWID(), '%1')"_s.arg(chave));
            db->exec(u"INSERT INTO CRM_follow_Up_Extensao (crmxt_pkey, crmxt_crmf_id) "
                     u"SELECT NEWID(), crmf_id FROM CRM_Follow_Up WHERE crmf_pkey = '%1'"_s.arg(chave));
        }
        // Deleting removes the follow-up with its participants, alert and extension, and leaves
        // the other one whole.
        QVERIFY(Cls_CRM().Delete_Event(apagar));
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM CRM_Follow_Up"_s).toInt(), 1);
        QCOMPARE(participantes(apagar), QString());
        QCOMPARE(participantes(manter), u"E1/ana@x"_s);
        QCOMPARE(
            db->scalar(u"SELECT COUNT(*) FROM CRM_Follow_Up_Alert WHERE crma_crmf_fkey = '%1'"_s.arg(manter)).toInt(),
            1);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM CRM_Follow_Up_Alert"_s).toInt(), 1);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM CRM_follow_Up_Extensao"_s).toInt(), 1);
        // Deleting an unknown key still returns true.
        QVERIFY(Cls_CRM().Delete_Event(kAusente));
    }

    void copia_do_orcamento()
    {
        const QString primeiro = u"{C2000000-0000-4000-8000-000000000001}"_s;
        const QString segundo = u"{C2000000-0000-4000-8000-000000000002}"_s;
        // The first budget follow-up has the padded priority 'A ' and a start date; the second has
        // neither.
        acompanhamento_do_orcamento(primeiro, u"Primeiro"_s, u"2026-03-12 14:00:00"_s, u"A "_s);
        acompanhamento_do_orcamento(segundo, u"Segundo"_s, {}, {});
        db->exec(u"UPDATE CRM_Follow_Up SET crmf_concluido = 1, crmf_gera_ocupacao = 1 WHERE crmf_pkey = '%1'"_s.arg(
            primeiro));
        db->exec(u"INSERT INTO CRM_Follow_Up_Participantes (crmp_pkey, crmp_crmf_fkey, crmp_empl_fkey, crmp_email) "
                 u"VALUES (NEWID(), '%1', 'E1 ', ' ana@x '), (NEWID(), '%1', NULL, 'fora@x')"_s.arg(primeiro));

        // Records the statements sent on the shared connection, so they can be found below by a
        // fragment of their text.
        auto& gravador = testsupport::gravar_conexao_compartilhada();
        Cls_CRM().Copy_CRM_From_Sebu_To_Selo(kOrcamento, kPedido);
        // Copying twice writes a second set of copies instead of replacing the first, so the
        // result below lists um, dois, um, dois.
        Cls_CRM().Copy_CRM_From_Sebu_To_Selo(kOrcamento, kPedido);
        // The budget's follow-ups in order by their index; the copies written in one level each.
        const QString leitura = testsupport::comandos_com(gravador, u"WHERE crmf_sebu_fkey"_s).value(0).mid(4);
        // The first recorded read, with its four-character prefix dropped, must be planned by
        // SQLite as a search on the index over crmf_sebu_fkey and crmf_id.
        QCOMPARE(
            testsupport::query_plan(gravador.interna(), leitura),
            QStringList {
                u"SEARCH CRM_Follow_Up USING INDEX IX_CRM_Follow_Up_crmf_sebu_fkey_crmf_id (crmf_sebu_fkey=?)"_s });
        // Every recorded INSERT must carry the [T] prefix.
        for (const QString& escrita : testsupport::comandos_com(gravador, u"INSERT"_s))
            QVERIFY2(escrita.startsWith(u"[T] "_s), qPrintable(escrita));
        // Copies in crmf_id order, each folded as subject, links and values.
        const QString copias = db->raw_text(
            u"SELECT GROUP_CONCAT(c, '~') FROM (SELECT crmf_assunto||'|'||%1||'|'||%2 AS c FROM CRM_Follow_Up "
            u"WHERE crmf_selo_fkey = '%3' ORDER BY crmf_id)"_s.arg(kVinculos, kValores, kPedido));
        // The memo gets a header with the trimmed budget number and the fixed clock time, then a
        // blank line, then the trimmed original memo.
        const QString memo
            = u"** IMPORTADO AUTOMATICAMENTE DO ORÇAMENTO NÚMERO: 000042 ÀS 10/03/2026 08:00:00\r\n\r\nantes"_s;
        const QString vinculo = u"-|"_s + kPedido + u"|-|-|-|-|-|-|CLI-PV|-"_s;
        // A copy links only the sales order and its customer CLI-PV, keeps start and end, turns 'A
        // ' into A, folds particular and pessoal to 01, writes 0 for the value 99, keeps the
        // concluded and occupation flags and the trimmed target E1, and has owner 0000000000.
        const QString um = u"Primeiro|"_s + vinculo + u"|2026-03-12 14:00:00|2026-03-12 14:00:00|Primeiro|sala|A|01|"_s
            + memo + u'|' + kTipo + u"|1|E1|1|0|2026-03-10 08:00:00|0000000000|0000000000"_s;
        // Without a start the copy has no dates, a NULL priority becomes N, and NULL flags become
        // 0.
        const QString dois = u"Segundo|"_s + vinculo + u"|-|-|Segundo|sala|N|01|"_s + memo + u'|' + kTipo
            + u"|0|E1|0|0|2026-03-10 08:00:00|0000000000|0000000000"_s;
        QCOMPARE(copias, QStringList({ um, dois, um, dois }).join(u'~'));
        // Participants are copied with each copy, trimmed: 'E1 ' and ' ana@x ' lose their spaces.
        QCOMPARE(
            db->raw_text(u"SELECT GROUP_CONCAT(p, ';') FROM (SELECT IFNULL(crmp_empl_fkey,'-')||'/'||crmp_email AS p "
                         u"FROM CRM_Follow_Up_Participantes JOIN CRM_Follow_Up ON crmf_pkey = crmp_crmf_fkey "
                         u"WHERE crmf_selo_fkey = '%1' ORDER BY p)"_s.arg(kPedido)),
            u"-/fora@x;-/fora@x;E1/ana@x;E1/ana@x"_s);

        // A budget without follow-ups copies nothing; a blank sales order is refused.
        const QString antes = retrato();
        // A budget without follow-ups writes nothing; a blank sales-order key throws, and retrato
        // is unchanged after both.
        Cls_CRM().Copy_CRM_From_Sebu_To_Selo(kAusente, kPedido);
        QVERIFY_THROWS_EXCEPTION(platform::Error, Cls_CRM().Copy_CRM_From_Sebu_To_Selo(kOrcamento, u" "_s));
        QCOMPARE(retrato(), antes);
    }

    // Each operation fails at each of its statements in turn: the database stays as it was.
    void falha_em_cada_comando_data()
    {
        QTest::addColumn<int>("operacao");
        QTest::newRow("update with participants") << 0;
        QTest::newRow("delete") << 1;
        QTest::newRow("copy") << 2;
    }
    void falha_em_cada_comando()
    {
        QFETCH(int, operacao);
        // Two budget follow-ups plus one follow-up with a participant, an alert and an extension
        // give each operation rows to touch.
        acompanhamento_do_orcamento(u"{C2000000-0000-4000-8000-000000000001}"_s, u"Um"_s, {}, {});
        acompanhamento_do_orcamento(u"{C2000000-0000-4000-8000-000000000002}"_s, u"Dois"_s, {}, {});
        Cls_CRM base;
        participante(base, u"E1"_s, u"ana@x"_s);
        const QString chave = base.AddEvent({}, {});
        db->exec(u"INSERT INTO CRM_Follow_Up_Alert (crma_pkey, crma_crmf_fkey) VALUES (NEWID(), '%1')"_s.arg(chave));
        db->exec(u"INSERT INTO CRM_follow_Up_Extensao (crmxt_pkey, crmxt_crmf_id) "
                 u"SELECT NEWID(), crmf_id FROM CRM_Follow_Up WHERE crmf_pkey = '%1'"_s.arg(chave));
        // An extra participant on the first budget follow-up, so the copy has participants to
        // write.
        db->exec(u"INSERT INTO CRM_Follow_Up_Participantes (crmp_pkey, crmp_crmf_fkey, crmp_email) "
                 u"VALUES (NEWID(), '{C2000000-0000-4000-8000-000000000001}', 'p@x')"_s);
        const QString antes = retrato();

        // n rises from 1, and fail_statement(n) is set before each run, so the operation is tried
        // with each statement in turn as the one to fail; the bound of 50 ends the loop if the
        // operation never completes.
        for (int n = 1;; ++n) {
            QVERIFY2(n < 50, "never completed");
            db->fail_statement(n);
            try {
                Cls_CRM crm;
                participante(crm, u"E2"_s, u"rui@x"_s);
                participante(crm, {}, u"fora@x"_s);
                crm.Crmf_Assunto(u"novo"_s);
                if (operacao == 0)
                    crm.AddEvent(chave, {});
                else if (operacao == 1)
                    crm.Delete_Event(chave);
                else
                    crm.Copy_CRM_From_Sebu_To_Selo(kOrcamento, kPedido);
            } catch (const std::exception&) {
                // After a failure, the test calls mod_Coletor::encerrar_transacoes and the
                // database must match the snapshot taken before.
                mod_Coletor::encerrar_transacoes();
                QCOMPARE(retrato(), antes);
                continue;
            }
            // Success must come only after the runs with n = 1 and n = 2 have failed, and it must
            // change the rows.
            QVERIFY(n > 2);
            QVERIFY(retrato() != antes);
            break;
        }
    }
};

QTEST_MAIN(TestClsCrm)
#include "tst_cls_crm.moc"
