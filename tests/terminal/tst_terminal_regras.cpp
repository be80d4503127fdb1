// The terminal's rules without a window, on the demo plant: what an activity scan and a badge
// answer and what they leave in the context.
#include "database/Schema.h"
#include "terminal/Terminal.h"
#include "tests/terminal/planta_demo.h"

#include <QtTest>

using terminal::Pagina;

// abrir and fechar bracket every test function on the demo plant, and the terminal t is reached
// through the private base.
class TestTerminalRegras : public QObject, private planta::PlantaDemo
{
    Q_OBJECT

private slots:
    void init() { abrir(); }

    void cleanup() { fechar(); }

    // fechar_ms and topo are checked only in rows with a refusal; encontrada false means no
    // activity is found at all.
    void atividade_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<bool>("encontrada");
        QTest::addColumn<bool>("painel"); // the order panel is filled
        QTest::addColumn<QString>("recusa"); // the start of the refusal; empty: accepted
        QTest::addColumn<int>("fechar_ms");
        QTest::addColumn<int>("topo");
        QTest::newRow("accepted") << "X000000001" << true << true << "" << 0 << 0;
        QTest::newRow("no such activity") << "X999999999" << false << false << "" << 0 << 0;
        QTest::newRow("route in order") << "X000000002" << true << false
                                        << "Acesso Negado!\r\nExiste uma atividade anterior" << 10000 << 300;
        QTest::newRow("rework pending") << "X000000005" << true << false
                                        << "Acesso Negado!\r\nExistem uma ou mais atividades de RETRABALHO" << 10000
                                        << 300;
        QTest::newRow("held on the routing sheet")
            << "X000000010" << true << false << "OPERAÇÃO CONTINUIDADE EM SUSPENSÃO" << 5000 << 300;
        // The pending-balance refusal comes after the panel was filled.
        QTest::newRow("programmed total reached")
            << "X000000007" << true << true << "Acesso Negado!\r\n\r\nEssa atividade já atingiu" << 3000 << 850;
    }

    void atividade()
    {
        QFETCH(QString, codigo);
        QFETCH(bool, encontrada);
        QFETCH(bool, painel);
        QFETCH(QString, recusa);
        QFETCH(int, fechar_ms);
        QFETCH(int, topo);
        // A stale operator key is planted first, to show that every scan clears it, whether
        // accepted, refused or not found.
        t->contexto().sTcpr_Pkey = QStringLiteral("resto de uma leitura anterior");
        const terminal::ResultadoAtividade r = t->Identificar_Atividade(codigo);
        QCOMPARE(r.atividade.has_value(), encontrada);
        QCOMPARE(r.saldos.has_value(), painel);
        QCOMPARE(r.recusa.has_value(), !recusa.isEmpty());
        QVERIFY(t->contexto().sTcpr_Pkey.isEmpty());
        // A refusal is checked by its text's start, its close delay and its top position; nothing
        // else about the context is checked then.
        if (!recusa.isEmpty()) {
            QVERIFY2(r.recusa->texto.startsWith(recusa), qPrintable(r.recusa->texto));
            QCOMPARE(r.recusa->fechar_ms, fechar_ms);
            QCOMPARE(r.recusa->topo, qint16(topo));
            return;
        }
        if (!encontrada) {
            // An unknown code leaves no activity key behind.
            QVERIFY(t->contexto().sFlcr_Pkey.isEmpty());
            return;
        }
        const terminal::Contexto& c = t->contexto();
        QCOMPARE(c.sFlcr_Id, codigo);
        QVERIFY(!c.sFlcr_Pkey.isEmpty());
        QVERIFY(!c.sProm_Pkey.isEmpty());
        QCOMPARE(r.atividade->oper_desc, QStringLiteral("CORTE"));
        // Both the programmed and the pending quantity are 10 for this activity, and the pending
        // value is also copied into the context.
        QCOMPARE(r.saldos->qtde, 10.0);
        QCOMPARE(r.saldos->pendente, 10.0);
        QCOMPARE(c.dSaldo_Pendente, 10.0);
    }

    void cracha_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("cracha");
        QTest::addColumn<bool>("aceito");
        QTest::addColumn<QString>("aviso"); // the start of the notice; empty: none
        QTest::newRow("João on the cutting") << "X000000001"
                                             << "A7K1001" << true << "";
        QTest::newRow("wrong check letters") << "X000000001"
                                             << "X0X1001" << false << "";
        QTest::newRow("supervisor is no operator") << "X000000001"
                                                   << "S1P9001" << false << "";
        QTest::newRow("inspection, João") << "X000000008"
                                          << "A7K1001" << true << "";
        QTest::newRow("inspection, unauthorised")
            << "X000000008"
            << "B3M1002" << false << "Acesso Negado!\r\n\r\nEssa operação bloqueia";
    }

    void cracha()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, cracha);
        QFETCH(bool, aceito);
        QFETCH(QString, aviso);
        // The activity is scanned first because the badge is judged against it.
        QVERIFY(t->Identificar_Atividade(codigo).atividade);
        const terminal::ResultadoOperador r = t->Identificar_Operador(cracha, Pagina::Coleta);
        QCOMPARE(r.aceito, aceito);
        QCOMPARE(r.aviso.has_value(), !aviso.isEmpty());
        if (r.aviso)
            QVERIFY2(r.aviso->texto.startsWith(aviso), qPrintable(r.aviso->texto));
        if (!aceito) {
            // A refused badge leaves no operator key.
            QVERIFY(t->contexto().sTcpr_Pkey.isEmpty());
            return;
        }
        // The operator key is "01001" plus the badge without its first three characters: "A7K1001"
        // gives "010011001", and the registration line "Matrícula: 1001".
        QCOMPARE(t->contexto().sTcpr_Pkey, QStringLiteral("01001") + cracha.mid(3));
        QCOMPARE(r.matricula, QStringLiteral("Matrícula: ") + cracha.mid(3));
        QVERIFY(r.operador.startsWith(QStringLiteral("Operador: ")));
    }

    void apontamento_aberto_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("cracha");
        QTest::addColumn<QString>("resultado"); // "recusa", "andamento", "pausa", "novo"
        QTest::newRow("Maria's turning, João") << "X000000011"
                                               << "A7K1001"
                                               << "recusa";
        QTest::newRow("Maria's turning, Maria") << "X000000011"
                                                << "B3M1002"
                                                << "andamento";
        QTest::newRow("Carlos's packing, Carlos") << "X000000009"
                                                  << "C9P1003"
                                                  << "pausa";
        QTest::newRow("a new one on the cutting") << "X000000001"
                                                  << "A7K1001"
                                                  << "novo";
    }

    void apontamento_aberto()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, cracha);
        QFETCH(QString, resultado);
        QVERIFY(t->Identificar_Atividade(codigo).atividade);
        QVERIFY(t->Identificar_Operador(cracha, Pagina::Coleta).aceito);
        // Loaded only after an accepted scan and badge, as on the collection page.
        const terminal::AberturaApontamento a = t->Carregar_Apontamento_Aberto();
        const terminal::Contexto& c = t->contexto();
        QCOMPARE(a.recusa.has_value(), resultado == QStringLiteral("recusa"));
        QCOMPARE(a.em_curso.has_value(),
                 resultado == QStringLiteral("andamento") || resultado == QStringLiteral("pausa"));
        if (a.recusa) {
            // The refusal ends with the owner's name, and the operator key is cleared as with a
            // refused badge.
            QVERIFY(a.recusa->texto.endsWith(QStringLiteral("pertence a MARIA APARECIDA SOUZA")));
            QVERIFY(c.sTcpr_Pkey.isEmpty());
        } else if (a.em_curso) {
            QCOMPARE(a.em_curso->pausa, resultado == QStringLiteral("pausa"));
            // A running or paused appointment leaves both its key and its current slice's key in
            // the context.
            QVERIFY(!c.sPrmd_Pkey.isEmpty());
            QVERIFY(!c.sPmdt_Pkey.isEmpty());
        } else {
            // CORTE is a production operation: setup and production, not rework.
            QCOMPARE(a.tipos_permitidos, (std::array<bool, 3> { true, true, false }));
            // No appointment is created merely by loading; its key stays empty until a start.
            QVERIFY(c.sPrmd_Pkey.isEmpty());
        }
    }
};

QTEST_MAIN(TestTerminalRegras)
#include "tst_terminal_regras.moc"
