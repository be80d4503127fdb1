// Stock on screen: the automatic release from quarantine asked in a message box and followed
// in frmProgresso, and a progress bar with its label driven by the rules.
#include "core/Progresso_Tela.h"
#include "platform/ui/modal.h"
#include "stock/Anfitriao_Estoque.h"
#include "stock/Anfitriao_Tela.h"
#include "stock/frmProgresso.h"
#include "tests/stock/quarentena_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace quarentena_teste;

namespace {

frmProgresso* janela_aberta()
{
    frmProgresso* achada = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<frmProgresso*>(w); f && !f->testAttribute(Qt::WA_WState_Hidden))
            achada = f;
    return achada;
}

} // namespace

class TestEstoqueTelas : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

private slots:
    void init()
    {
        db = abrir();
        plantar_quarentena([this](const QString& s) { db->exec(s); });
        stock::instalar_anfitriao_da_tela();
    }
    void cleanup()
    {
        stock::definir_anfitriao({});
        fechar(db);
        for (QWidget* w : QApplication::topLevelWidgets())
            delete qobject_cast<frmProgresso*>(w);
    }

    void liberacao_automatica_na_tela()
    {
        receber(*db, IT1, { { u"L1"_s, 60 }, { u"L2"_s, 40 } }, 100);
        platform::ui::ModalScript script;
        script.answer(platform::ui::press(QMessageBox::Yes));
        Cls_Stock().Checar_Liberacao_Automatica_Quarentena(NF1);
        QVERIFY(script.failures().isEmpty());
        QCOMPARE(script.shown().size(), 1);
        QVERIFY(script.shown().first().text.contains(u"Qualidade Assegurada"_s));
        QCOMPARE(Cls_Stock().Get_Saldo_Pendente_Quarentena(P1, u"L2"_s, IT1, {}), 0.0);

        frmProgresso* janela = janela_aberta();
        QVERIFY(janela);
        QCOMPARE(janela->pgbStatus->maximum(), 1);
        QCOMPARE(janela->pgbStatus->value(), 1);
        QCOMPARE(janela->lblMensagem->text(), u"Processando item [CH-01] Lote [L2], aguarde..."_s);
        QVERIFY(janela->cmdFechar->isEnabled());
        QVERIFY(!QGuiApplication::overrideCursor());
        QTest::mouseClick(janela->cmdFechar, Qt::LeftButton);
        QVERIFY(!janela->isVisible());
    }

    void recusa_na_tela()
    {
        receber(*db, IT1, { { u"L1"_s, 60 } }, 60);
        platform::ui::ModalScript script;
        script.answer(platform::ui::press(QMessageBox::No));
        Cls_Stock().Checar_Liberacao_Automatica_Quarentena(NF1);
        QVERIFY(script.failures().isEmpty());
        QVERIFY(!janela_aberta());
        QCOMPARE(Cls_Stock().Get_Saldo_Pendente_Quarentena(P1, u"L1"_s, IT1, {}), 60.0);
    }

    void progresso_com_rotulo()
    {
        QProgressBar barra;
        QLabel rotulo;
        core::ProgressoTela progresso(&barra, &rotulo);
        progresso.definir_maximo(5);
        progresso.definir_valor(3);
        progresso.definir_texto(u"Auditando empenho 3 de 4"_s);
        QCOMPARE(barra.maximum(), 5);
        QCOMPARE(barra.value(), 3);
        QCOMPARE(rotulo.text(), u"Auditando empenho 3 de 4"_s);
        core::ProgressoTela sem_rotulo(&barra);
        sem_rotulo.definir_texto(u"x"_s);
        QCOMPARE(rotulo.text(), u"Auditando empenho 3 de 4"_s);
    }
};

QTEST_MAIN(TestEstoqueTelas)
#include "tst_estoque_telas.moc"
