// The terminal's critical exit of the kardex recalculation: the message box, then the end.
#include "platform/ui/modal.h"
#include "stock/Saida_Critica_Tela.h"
#include "tests/stock/estoque_fixture.h"

#include <QtTest>

using namespace estoque_teste;

class TestSaidaCriticaTela : public QObject
{
    Q_OBJECT

private slots:
    void mensagem_e_depois_o_fim()
    {
        testsupport::SharedDatabase db;
        plantar(db);
        Movimento m;
        m.qtde = 1;
        QVERIFY(mover(m));
        // The trigger aborts every update of kard_actu_qtde with its own message, so the second
        // movement's kardex recalculation fails and that message has to reach the box text checked
        // at the end.
        db.raw_text(u"CREATE TRIGGER falha BEFORE UPDATE OF kard_actu_qtde ON Kardex BEGIN "
                    u"SELECT RAISE(ABORT, 'falha simulada'); END"_s);

        int fins = 0;
        bool caixa_antes_do_fim = false;
        platform::ui::ModalScript script;
        script.answer(platform::ui::press(QMessageBox::Ok));
        // The installed exit stands in for the end: it counts its calls and records whether the
        // one scripted box was already shown when it ran, which proves the order box first, end
        // second.
        stock::instalar_saida_critica_da_tela([&] {
            ++fins;
            caixa_antes_do_fim = script.shown().size() == 1;
        });
        QVERIFY(!mover(m));
        // Puts an empty exit back before the checks, so the hook, which holds references to this
        // test's locals, is not left installed.
        stock::definir_saida_critica({});

        QCOMPARE(fins, 1);
        QVERIFY(caixa_antes_do_fim);
        QVERIFY(script.failures().isEmpty());
        QCOMPARE(script.shown().first().title, mod_Coletor::TITULO_SISTEMA);
        QVERIFY(script.shown().first().text.startsWith(stock::MENSAGEM_ERRO_CRITICO));
        QVERIFY(script.shown().first().text.contains(u"falha simulada"_s));
    }
};

QTEST_MAIN(TestSaidaCriticaTela)
#include "tst_saida_critica_tela.moc"
