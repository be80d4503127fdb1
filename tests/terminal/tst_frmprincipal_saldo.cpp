// Batches whose remainder is not a whole number of quarters, finished by keys on the demo
// plant: the flange batch's turning (X000000011, where Maria's appointment runs) and the
// welding after it (X000000012), which the route holds back until the turning is complete.
#include "database/Schema.h"
#include "platform/Format.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/enter_presses.h"
#include "platform/ui/modal.h"
#include "terminal/frmPrincipal.h"
#include "terminal/frmUnidades.h"
#include "tests/support/TestDatabase.h"
#include "tests/terminal/planta_teste.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <algorithm>

using planta::Aviso;
using planta::Estado;
using platform::ui::ModalAnswer;
using platform::ui::ModalScript;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kLote = u"{0C000000-0000-4000-8000-000000000003}"_s;
const QString kSaldo = u"O saldo informado excede o total programado, o que não é permitido conforme as "
                       u"configurações atuais. Em caso de dúvidas contate o responsável pelo setor."_s;
const QString kFracao = u"A quantidade parcial informada é inválida. Para informar quantidades fracionadas "
                        u"utilize as variações 0,25 ou 0,5 ou 0,75."_s;
const QString kAtingido = u"Acesso Negado!\r\n\r\nEssa atividade já atingiu o total programado ou esta programação "
                          u"não possui mais pendência, não sendo possível efetuar novos apontamentos."_s;

// Keys go where a keyboard sends them: the focused control, or the active window itself when
// no control has the focus (the idle page).
QWidget* teclado()
{
    return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
}

void tecla(int key, Qt::KeyboardModifiers modificadores = Qt::NoModifier)
{
    QTRY_VERIFY(teclado());
    QTest::keyClick(teclado(), Qt::Key(key), modificadores);
}

void digitar(const QString& texto)
{
    QTRY_VERIFY(teclado());
    QTest::keyClicks(teclado(), texto);
}

void escanear(const QString& texto)
{
    digitar(texto);
    tecla(Qt::Key_Return);
}

void ativar(QWidget& janela)
{
    janela.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&janela));
    QTRY_COMPARE(QApplication::activeWindow(), &janela);
}

// The question box opens on "Não"; Shift+Tab reaches "Sim".
ModalAnswer sim()
{
    return [](QDialog& d) {
        ativar(d);
        tecla(Qt::Key_Backtab, Qt::ShiftModifier);
        tecla(Qt::Key_Return);
    };
}

// A refusal box: Enter on its OK.
ModalAnswer ok()
{
    return [](QDialog& d) {
        ativar(d);
        tecla(Qt::Key_Return);
    };
}

// The quantities typed one after the other, each ended by Enter; a refused one stays selected
// and the next typing replaces it.
ModalAnswer unidades(const QStringList& digitados)
{
    return [digitados](QDialog& d) {
        for (const QString& q : digitados) {
            // Back from a refusal box, the keyboard returns to the dialog.
            ativar(d);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(static_cast<frmUnidades&>(d).txtQtde));
            escanear(q);
        }
    };
}

// The turning machine: its name, Enter to the grid, Down to its row, Enter.
ModalAnswer torno()
{
    return [](QDialog& d) {
        ativar(d);
        digitar(u"TORNO"_s);
        tecla(Qt::Key_Return);
        tecla(Qt::Key_Down);
        tecla(Qt::Key_Return);
    };
}

} // namespace

class TestFrmPrincipalSaldo : public QObject, private planta::Bancada
{
    Q_OBJECT

    QStringList textos(const ModalScript& script) const
    {
        QStringList t;
        for (const auto& caixa : script.shown())
            t << caixa.text;
        return t;
    }

    // F2, the activity and the badge.
    void entrar(const QString& atividade, const QString& cracha)
    {
        ativar(*tela);
        tecla(Qt::Key_F2);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tela->txtCodBar));
        escanear(atividade);
        QCOMPARE(tela->estado(), Estado::Identificar_Operador);
        escanear(cracha);
    }

    // João starts a production appointment on the turning, with the turning machine.
    void iniciar()
    {
        ModalScript script;
        QList<Aviso> avisos;
        entrar(u"X000000011"_s, u"A7K1001"_s);
        QCOMPARE(tela->estado(), Estado::Operador_Identificado);
        ativar(*tela);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tela->optTipo[0]));
        tecla(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tela->optTipo[1]));
        tecla(Qt::Key_Space);
        tecla(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tela->cmdInicio));
        script.answer(sim());
        script.answer(torno());
        script.answer(planta::notar(&avisos));
        tecla(Qt::Key_Return);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(avisos.last().texto, u"Apontamento coletado com sucesso."_s);
    }

    // Back into the running appointment and CONCLUIR, the quantities typed as given; returns
    // every box shown.
    QStringList concluir(const QString& cracha, const QStringList& digitados, int recusas)
    {
        ModalScript script;
        QList<Aviso> avisos;
        entrar(u"X000000011"_s, cracha);
        [&] {
            QCOMPARE(tela->estado(), Estado::Apontamento_Em_Andamento);
            ativar(*tela);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tela->cmdPausa));
            tecla(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tela->cmdFim));
            script.answer(sim());
            script.answer(unidades(digitados));
            for (int i = 0; i < recusas; ++i)
                script.answer(ok());
            script.answer(torno());
            script.answer(planta::notar(&avisos));
            tecla(Qt::Key_Return);
            QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
            QCOMPARE(avisos.value(0).texto, u"Apontamento concluído com sucesso."_s);
            QCOMPARE(tela->estado(), Estado::Livre);
        }();
        return textos(script);
    }

    QString concluida()
    {
        const double soma
            = db->scalar(u"SELECT SUM(prmd_qtde) FROM Production_Order_Moviment_Detail WHERE prmd_id = 'X000000011'"_s)
                  .toDouble();
        return platform::format_value(soma, u"#,###,##0.00##"_s);
    }

private slots:
    void initTestCase() { platform::ui::enter_presses_focused_button(); }

    void init()
    {
        abrir([](testsupport::SharedDatabase& banco) { database::load_demo_data(banco.connection()); });
        tela->show();
    }

    void cleanup() { fechar(); }

    void lote_terminado_data()
    {
        QTest::addColumn<QString>("programada");
        QTest::addColumn<bool>("rqds"); // the demo's RQDs, and two of 1,239 more
        QTest::addColumn<QString>("pendente");
        QTest::addColumn<QList<QStringList>>("conclusoes"); // one list of typed quantities per appointment
        QTest::addColumn<QString>("total");
        // Below the balance the quarter rule stands: 1,1 is refused before the balance is typed.
        QTest::newRow("the whole balance")
            << "1.239" << false << "1,239" << QList<QStringList> { { u"1,1"_s, u"1,239"_s } } << "1,239";
        QTest::newRow("a unit, then the remainder")
            << "1.239" << false << "1,239" << QList<QStringList> { { u"1"_s }, { u"0,239"_s } } << "1,239";
        // 8 programmed, 2 + 1,239 + 1,239 in RQD.
        QTest::newRow("the origin batch's remainder")
            << "8" << true << "3,522" << QList<QStringList> { { u"3,5"_s }, { u"0,022"_s } } << "3,522";
    }

    // Each quantity is taken without a balance refusal, the activity reads the batch complete,
    // and the route lets the next activity through.
    void lote_terminado()
    {
        QFETCH(QString, programada);
        QFETCH(bool, rqds);
        QFETCH(QString, pendente);
        QFETCH(QList<QStringList>, conclusoes);
        QFETCH(QString, total);
        db->exec(u"UPDATE Production_Order_Moviment SET prom_qty = "_s + programada + u" WHERE prom_pkey = '"_s + kLote
                 + u"'"_s);
        if (rqds)
            for (const char* chave :
                 { "{1B000000-0000-4000-8000-0000000000F1}", "{1B000000-0000-4000-8000-0000000000F2}" })
                db->exec(u"INSERT INTO RQD (rrqd_pkey, rrqd_origem_prom_fkey, rrqd_prod_fkey, rrqd_qtde, "
                         u"rrqd_registro_ocorrencia) VALUES ('"_s
                         + QString::fromLatin1(chave) + u"', '"_s + kLote + u"', 'PA00000000003001', 1.239, 0)"_s);
        else
            db->exec(u"DELETE FROM RQD WHERE rrqd_origem_prom_fkey = '"_s + kLote + u"'"_s);

        QStringList mostrados;
        for (qsizetype i = 0; i < conclusoes.size(); ++i) {
            if (i > 0)
                iniciar();
            else {
                // Maria's running appointment, entered as she comes back to it.
                ativar(*tela);
                tecla(Qt::Key_F2);
                escanear(u"X000000011"_s);
                QCOMPARE(tela->panOP_Qtde_Pendente->text(), pendente);
                tecla(Qt::Key_F9);
            }
            const QStringList& digitados = conclusoes.at(i);
            mostrados << concluir(i == 0 ? u"B3M1002"_s : u"A7K1001"_s, digitados, int(digitados.size()) - 1);
        }
        QVERIFY2(!mostrados.contains(kSaldo), qPrintable(mostrados.join(u'\n')));
        QVERIFY(std::none_of(mostrados.cbegin(), mostrados.cend(),
                             [](const QString& t) { return t.startsWith(u"O saldo informado ("_s); }));
        // A refused quantity is refused as a fraction, never as above the balance.
        QCOMPARE(mostrados.count(kFracao), conclusoes.first().size() - 1);
        QCOMPARE(concluida(), total);

        // The batch is complete: the turning takes no more, and the welding is accepted.
        ModalScript script;
        QList<Aviso> avisos;
        script.answer(planta::notar(&avisos));
        ativar(*tela);
        tecla(Qt::Key_F2);
        escanear(u"X000000011"_s);
        QCOMPARE(avisos.value(0).texto, kAtingido);
        QCOMPARE(tela->estado(), Estado::Livre);
        entrar(u"X000000012"_s, u"A7K1001"_s);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(avisos.size(), 1);
        QCOMPARE(tela->estado(), Estado::Operador_Identificado);
        QCOMPARE(tela->panOP_Atividade_Desc->text(), u"SOLDA"_s);
    }

    void rota_ao_milesimo_data()
    {
        QTest::addColumn<QString>("torneado");
        QTest::addColumn<bool>("aceita");
        QTest::newRow("a thousandth short") << "1.238" << false;
        QTest::newRow("the whole batch") << "1.239" << true;
    }

    // The welding waits for the whole batch of 1,239 to be turned, to the thousandth.
    void rota_ao_milesimo()
    {
        QFETCH(QString, torneado);
        QFETCH(bool, aceita);
        db->exec(u"UPDATE Production_Order_Moviment SET prom_qty = 1.239 WHERE prom_pkey = '"_s + kLote + u"'"_s);
        db->exec(u"DELETE FROM RQD WHERE rrqd_origem_prom_fkey = '"_s + kLote + u"'"_s);
        db->exec(u"UPDATE Production_Order_Moviment_Detail SET prmd_qtde = "_s + torneado
                 + u" WHERE prmd_id = 'X000000011'"_s);
        ModalScript script;
        QList<Aviso> avisos;
        if (!aceita)
            script.answer(planta::notar(&avisos));
        ativar(*tela);
        tecla(Qt::Key_F2);
        escanear(u"X000000012"_s);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        if (aceita) {
            QCOMPARE(tela->estado(), Estado::Identificar_Operador);
            return;
        }
        QCOMPARE(avisos.size(), 1);
        QVERIFY2(avisos[0].texto.endsWith(u"Atividade incompleta que está causando o bloqueio:\r\n\r\nTORNEAMENTO"_s),
                 qPrintable(avisos[0].texto));
        QCOMPARE(tela->estado(), Estado::Livre);
    }

    // Five thousandths still to point are a balance: the activity is accepted and shows them.
    void milesimos_pendentes_na_identificacao()
    {
        db->exec(u"UPDATE Production_Order_Moviment SET prom_qty = 10 WHERE prom_pkey = '"_s + kLote + u"'"_s);
        db->exec(u"DELETE FROM RQD WHERE rrqd_origem_prom_fkey = '"_s + kLote + u"'"_s);
        db->exec(u"UPDATE Production_Order_Moviment_Detail SET prmd_qtde = 9.995 WHERE prmd_id = 'X000000011'"_s);
        ModalScript script;
        ativar(*tela);
        tecla(Qt::Key_F2);
        escanear(u"X000000011"_s);
        QCOMPARE(textos(script), QStringList());
        QCOMPARE(tela->estado(), Estado::Identificar_Operador);
        QCOMPARE(tela->panOP_Qtde_Concluida->text(), u"9,995"_s);
        QCOMPARE(tela->panOP_Qtde_Pendente->text(), u"0,005"_s);
        QCOMPARE(tela->contexto().dSaldo_Pendente, 0.005);
        tecla(Qt::Key_F9);
    }
};

QTEST_MAIN(TestFrmPrincipalSaldo)

#include "tst_frmprincipal_saldo.moc"
