// The operator's road on the demo plant, driven by keys as a scanner and a keyboard drive it:
// from the idle page to the type choice, and the refusals database/demo/DEMO.md promises.
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/ui/modal.h"
#include "terminal/frmPrincipal.h"
#include "tests/support/TestDatabase.h"
#include "tests/terminal/planta_teste.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using planta::Aviso;
using planta::Estado;
using planta::Tela;
using platform::ui::ModalScript;

class TestFrmPrincipalCaminho : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    std::unique_ptr<Tela> tela;

    QWidget* teclado() const { return tela->focusWidget() ? tela->focusWidget() : tela.get(); }

    // What the operator can see of the collection page's groups.
    QStringList grupos_visiveis() const
    {
        QStringList nomes;
        for (QGroupBox* g :
             { tela->grpOperador, tela->grpTipoAcao, tela->grpAcao, tela->grpOP, tela->grpDetalheApontamento })
            if (g->isVisible())
                nomes << g->objectName();
        return nomes;
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        database::load_demo_data(db->connection());
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        tela = std::make_unique<Tela>();
        tela->show();
    }

    void cleanup()
    {
        tela.reset();
        db.reset();
        QLocale::setDefault(QLocale::c());
    }

    void do_ponto_livre_a_escolha_do_tipo()
    {
        ModalScript script;
        QCOMPARE(tela->tabColetor->selected(), 1);
        QVERIFY(tela->lblLogotipo->isVisible());

        // F2: the collection page asks for the activity.
        QTest::keyClick(teclado(), Qt::Key_F2);
        QCOMPARE(tela->tabColetor->selected(), 0);
        QCOMPARE(tela->lblAlerta->text(), QStringLiteral("POR FAVOR, IDENTIFIQUE A OPERAÇÃO"));
        QVERIFY(tela->lblAlerta->isVisible());
        QCOMPARE(teclado(), tela->txtCodBar);
        QCOMPARE(grupos_visiveis(), QStringList());

        // The scanner types the code and Enter into the focused field.
        QTest::keyClicks(teclado(), QStringLiteral("X000000001"));
        QTest::keyClick(teclado(), Qt::Key_Return);
        QCOMPARE(tela->estado(), Estado::Identificar_Operador);
        QCOMPARE(tela->lblAlerta->text(), QStringLiteral("POR FAVOR, ENTRE COM SUA IDENTIFICAÇÃO"));
        QCOMPARE(grupos_visiveis(), QStringList { QStringLiteral("grpOperador") });
        QVERIFY(!tela->txtCodBar->isEnabled());
        QCOMPARE(tela->txtCodBar->text(), QStringLiteral("X000000001"));
        QCOMPARE(tela->lblOperador->text(), QStringLiteral("Operador:"));
        QCOMPARE(teclado(), tela->txtID_Operador);

        // The badge: the operator, the order and the types he may choose.
        QTest::keyClicks(teclado(), QStringLiteral("A7K1001"));
        QTest::keyClick(teclado(), Qt::Key_Return);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(tela->estado(), Estado::Operador_Identificado);
        QCOMPARE(tela->lblOperador->text(), QStringLiteral("Operador: JOÃO PEREIRA DA SILVA"));
        QCOMPARE(tela->lblMatricula->text(), QStringLiteral("Matrícula: 1001"));
        QCOMPARE(grupos_visiveis(),
                 (QStringList { QStringLiteral("grpOperador"), QStringLiteral("grpTipoAcao"), QStringLiteral("grpAcao"),
                                QStringLiteral("grpOP") }));
        QCOMPARE(tela->panOP_Numero->text(), QStringLiteral("0000001001"));
        QCOMPARE(tela->panOP_Produto_Pai->text(), QStringLiteral("SUP-200 - SUPORTE SOLDADO 200MM"));
        QCOMPARE(tela->panOP_Componente->text(), QStringLiteral("BAS-200 - BASE DO SUPORTE 200MM"));
        QCOMPARE(tela->panOP_Atividade_Desc->text(), QStringLiteral("CORTE"));
        QCOMPARE(tela->panOP_Equipamento->text(), QStringLiteral("GUILHOTINA"));
        QCOMPARE(tela->panOP_Qtde_Pendente->text(), QStringLiteral("10,00"));
        QCOMPARE(tela->lblAlerta->text(), QStringLiteral("POR FAVOR, ESCOLHA ENTRE APONTAMENTO DE SETUP OU PRODUÇÃO"));
        QVERIFY(tela->optTipo[0]->isEnabled());
        QVERIFY(tela->optTipo[1]->isEnabled());
        QVERIFY(!tela->optTipo[2]->isEnabled());
        for (auto* b : { tela->cmdInicio, tela->cmdPausa, tela->cmdFim })
            QVERIFY(!b->isEnabled());
        QVERIFY(!tela->txtID_Operador->isEnabled());

        // F9 drops it all: the idle page again.
        QTest::keyClick(teclado(), Qt::Key_F9);
        QCOMPARE(tela->tabColetor->selected(), 1);
        QVERIFY(tela->contexto().sFlcr_Id.isEmpty());
        QVERIFY(tela->contexto().sTcpr_Pkey.isEmpty());
    }

    void recusas_da_planta_de_demonstracao_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("cracha"); // empty: the scan is refused
        QTest::addColumn<QStringList>("mostrado"); // the start of each modal's text
        QTest::addColumn<Estado>("estado");
        QTest::newRow("no such activity")
            << "X999999999"
            << "" << QStringList { "Código de identificação inválido." } << Estado::Identificar_Atividade;
        QTest::newRow("route in order") << "X000000002"
                                        << "" << QStringList { "Acesso Negado!\r\nExiste uma atividade anterior" }
                                        << Estado::Livre;
        QTest::newRow("rework pending")
            << "X000000005"
            << "" << QStringList { "Acesso Negado!\r\nExistem uma ou mais atividades de RETRABALHO" } << Estado::Livre;
        QTest::newRow("programmed total reached")
            << "X000000007"
            << "" << QStringList { "Acesso Negado!\r\n\r\nEssa atividade já atingiu" } << Estado::Livre;
        QTest::newRow("held on the routing sheet")
            << "X000000010"
            << "" << QStringList { "OPERAÇÃO CONTINUIDADE EM SUSPENSÃO" } << Estado::Livre;
        QTest::newRow("turning before the welding")
            << "X000000012"
            << "" << QStringList { "Acesso Negado!\r\nExiste uma atividade anterior" } << Estado::Livre;
        QTest::newRow("inspection, unauthorised")
            << "X000000008"
            << "B3M1002"
            << QStringList { "Acesso Negado!\r\n\r\nEssa operação bloqueia", "Operador não registrado ou autorizado." }
            << Estado::Identificar_Operador;
        QTest::newRow("inspection, João") << "X000000008"
                                          << "A7K1001" << QStringList {} << Estado::Operador_Identificado;
        QTest::newRow("Maria's turning, João")
            << "X000000011"
            << "A7K1001"
            << QStringList { "Acesso Negado!\r\nEste apontamento está em andamento e "
                             "pertence a MARIA APARECIDA SOUZA" }
            << Estado::Livre;
        QTest::newRow("Maria's turning, Maria") << "X000000011"
                                                << "B3M1002" << QStringList {} << Estado::Apontamento_Em_Andamento;
        QTest::newRow("Carlos's packing, Carlos") << "X000000009"
                                                  << "C9P1003" << QStringList {} << Estado::Apontamento_Em_Pausa;
        QTest::newRow("wrong check letters")
            << "X000000001"
            << "X0X1001" << QStringList { "Operador não registrado ou autorizado." } << Estado::Identificar_Operador;
        QTest::newRow("supervisor is no operator")
            << "X000000001"
            << "S1P9001" << QStringList { "Operador não registrado ou autorizado." } << Estado::Identificar_Operador;
    }

    void recusas_da_planta_de_demonstracao()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, cracha);
        QFETCH(QStringList, mostrado);
        QFETCH(Estado, estado);
        ModalScript script;
        QList<Aviso> avisos;
        for (const QString& texto : mostrado) {
            if (texto.startsWith(QStringLiteral("Código")) || texto.startsWith(QStringLiteral("Operador não")))
                script.answer(platform::ui::press(QMessageBox::Ok));
            else
                script.answer(planta::notar(&avisos));
        }
        QTest::keyClick(teclado(), Qt::Key_F2);
        planta::escanear(teclado(), codigo);
        if (!cracha.isEmpty()) {
            QCOMPARE(tela->estado(), Estado::Identificar_Operador);
            planta::escanear(teclado(), cracha);
        }
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(script.shown().size(), mostrado.size());
        for (int i = 0; i < mostrado.size(); ++i)
            QVERIFY2(script.shown()[i].text.startsWith(mostrado[i]), qPrintable(script.shown()[i].text));
        QCOMPARE(tela->estado(), estado);
    }
};

QTEST_MAIN(TestFrmPrincipalCaminho)
#include "tst_frmprincipal_caminho.moc"
