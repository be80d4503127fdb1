// The RQD button on the demo plant, by keys: an open appointment, a rework order of two
// finished pieces with two rework activities, and the terminal back in the appointment.
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/report_engine/ReportViewer.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/ReportRecord.h"
#include "platform/ui/modal.h"
#include "reports/ReportScreens.h"
#include "reports/frmPreview_Crystal.h"
#include "routing/frmRQD.h"
#include "terminal/frmAtividades.h"
#include "terminal/frmPrincipal.h"
#include "tests/support/SecurityFixture.h"
#include "tests/support/TestDatabase.h"
#include "tests/terminal/planta_teste.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using platform::ui::ModalScript;
using namespace Qt::Literals::StringLiterals;

namespace {

// The RQD screen as the operator fills it: the finished product, the first area's first
// defect, a motive and the disposition; then "&Confirmar".
platform::ui::ModalAnswer preencher(double qtde, QRadioButton* frmRQD::*disposicao, const QString& motivo)
{
    return [=](QDialog& d) {
        auto& rqd = static_cast<frmRQD&>(d);
        rqd.optItem_PA->click();
        rqd.txtQtde->set_value(qtde);
        rqd.cboArea->setCurrentIndex(1);
        rqd.cboNaoConformidade->setCurrentIndex(0);
        rqd.txtMotivo->setPlainText(motivo);
        (rqd.*disposicao)->setChecked(true);
        rqd.cmdSim->click();
    };
}

} // namespace

class TestFrmPrincipalRQD : public QObject, private planta::Bancada
{
    Q_OBJECT

    QWidget* teclado() const { return tela->focusWidget() ? tela->focusWidget() : tela.get(); }

private slots:
    void init()
    {
        abrir([](testsupport::SharedDatabase& banco) { database::load_demo_data(banco.connection()); });
        tela->show();
    }
    void cleanup() { fechar(); }

    void rework_order_from_an_open_appointment()
    {
        QTest::keyClick(teclado(), Qt::Key_F2);
        planta::escanear(teclado(), u"X000000011"_s);
        planta::escanear(teclado(), u"B3M1002"_s);
        QVERIFY(tela->cmdRQD->isEnabled());
        const double pendente = tela->contexto().dSaldo_Pendente;
        const QString ordens = db->raw_text(u"SELECT COUNT(*) FROM Production_Order"_s);

        ModalScript script;
        script.answer(preencher(2, &frmRQD::optDisposicao_Retrabalho, u"Cordão incompleto na solda"_s));
        script.answer(testsupport::sign_in(u"SUPERVISOR"_s, u"coletor123"_s));
        script.answer(planta::sim());
        script.answer([](QDialog& d) {
            auto& atividades = static_cast<frmAtividades&>(d);
            for (int i = 0; i < 2; ++i)
                atividades.rptAtiv->records().record(i)->item(0)->set_checked(true);
            atividades.cmdSim->click();
        });
        script.answer(platform::ui::click(u"Não"_s));
        QTest::mouseClick(tela->cmdRQD, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(script.shown().last().text, u"Confirma impressão da Nova Ficha Circulante (OP)?"_s);

        QCOMPARE(db->raw_text(u"SELECT COUNT(*) FROM Production_Order"_s).toInt(), ordens.toInt() + 1);
        QCOMPARE(db->raw_text(u"SELECT COUNT(*) FROM Process_Flow_Report WHERE flcr_order = -1 AND flcr_oper_code = "
                              u"'00'"_s),
                 u"2"_s);
        QCOMPARE(db->raw_text(u"SELECT COUNT(*) FROM RQD_Disposicao d JOIN Production_Order o ON o.pror_pkey = "
                              u"d.rqdd_pror_fkey WHERE o.pror_docu_numb LIKE 'RQ0%' AND o.pror_qty = 2"_s),
                 u"1"_s);
        // Back in Maria's appointment, with the pending balance 2 lower.
        QCOMPARE(tela->estado(), terminal::Estado::Apontamento_Em_Andamento);
        QCOMPARE(tela->contexto().dSaldo_Pendente, pendente - 2);
    }

    // The pending balance reaches the RQD screen to the thousandth: after an RQD of 1,239 on a
    // batch of 10, the 8,761 left are accepted, typed into the focused quantity field.
    void pending_balance_to_the_thousandth()
    {
        const QString lote = u"{0C000000-0000-4000-8000-000000000003}"_s;
        db->exec(u"UPDATE Production_Order_Moviment SET prom_qty = 10 WHERE prom_pkey = '"_s + lote + u"'"_s);
        db->exec(u"DELETE FROM RQD WHERE rrqd_origem_prom_fkey = '"_s + lote + u"'"_s);
        db->exec(u"INSERT INTO RQD (rrqd_pkey, rrqd_origem_prom_fkey, rrqd_prod_fkey, rrqd_qtde, "
                 u"rrqd_registro_ocorrencia) SELECT '{1B000000-0000-4000-8000-0000000000FF}', prom_pkey, "
                 u"pror_prod_fkey, 1.239, 0 FROM Production_Order_Moviment JOIN Production_Order ON pror_pkey = "
                 u"prom_pror_fkey WHERE prom_pkey = '"_s
                 + lote + u"'"_s);
        QTest::keyClick(teclado(), Qt::Key_F2);
        planta::escanear(teclado(), u"X000000011"_s);
        planta::escanear(teclado(), u"B3M1002"_s);
        QVERIFY(tela->cmdRQD->isEnabled());
        // The terminal counts to the thousandth too.
        QCOMPARE(tela->contexto().dSaldo_Pendente, 8.761);

        ModalScript script;
        // The screen worked by keys from where it puts the focus, as the operator works it.
        script.answer([](QDialog& d) {
            auto& rqd = static_cast<frmRQD&>(d);
            rqd.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&rqd));
            const auto tecla = [](int key) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key)); };
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rqd.optItem_PA));
            tecla(Qt::Key_Space);
            tecla(Qt::Key_Tab); // "Componente"
            tecla(Qt::Key_Tab); // the item
            tecla(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rqd.txtQtde));
            QTest::keyClicks(QApplication::focusWidget(), u"8,761"_s);
            tecla(Qt::Key_Tab);
            tecla(Qt::Key_Down); // the area
            tecla(Qt::Key_Tab);
            tecla(Qt::Key_Down); // the defect
            tecla(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rqd.txtMotivo));
            QTest::keyClicks(QApplication::focusWidget(), u"Riscos na face"_s);
            tecla(Qt::Key_Tab);
            tecla(Qt::Key_Right);
            tecla(Qt::Key_Right);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rqd.optDisposicao_Ocorrencia));
            tecla(Qt::Key_Space);
            tecla(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rqd.cmdSim));
            tecla(Qt::Key_Space);
            if (rqd.isVisible()) { // refused: the notice was shown and the screen stays
                tecla(Qt::Key_Tab);
                tecla(Qt::Key_Space);
            }
        });
        script.answer(planta::sim());
        // The replayed scan finds nothing pending any more.
        script.answer(platform::ui::expire_timers());
        tela->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(tela.get()));
        // From the pause button, where the running appointment puts the keyboard.
        QCOMPARE(teclado(), tela->cmdPausa);
        QTest::keyClick(teclado(), Qt::Key_Tab);
        QTest::keyClick(teclado(), Qt::Key_Tab);
        QCOMPARE(teclado(), tela->cmdRQD);
        QTest::keyClick(teclado(), Qt::Key_Space);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QStringList textos;
        for (const auto& caixa : script.shown())
            textos << caixa.text;
        QCOMPARE(textos.value(1), u"Confirma registro e disposição do RQD?"_s);
        QCOMPARE(db->raw_text(u"SELECT GROUP_CONCAT(rrqd_qtde) FROM RQD WHERE rrqd_origem_prom_fkey = '"_s + lote
                              + u"' AND rrqd_qtde <> 1.239"_s),
                 u"8.761"_s);
    }

    // The RQD's print from the terminal opens over the RQD screen at the page's width; Up and
    // Down scroll within the page.
    void rqd_print_preview_at_page_width()
    {
        install_report_screens();
        db->connection().execute(u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('Report_Directory', ?)"_s,
                                 nullptr,
                                 { QFINDTESTDATA("../../reports/report_files/RQD.report").section(u'/', 0, -2) });
        QTest::keyClick(teclado(), Qt::Key_F2);
        planta::escanear(teclado(), u"X000000011"_s);
        planta::escanear(teclado(), u"B3M1002"_s);
        QVERIFY(tela->cmdRQD->isEnabled());

        int largura_pagina = 0;
        int largura_vista = 0;
        int paginas = 0;
        int rolado = -1;
        int de_volta = -1;
        QImage quadro;
        ModalScript script;
        script.answer([](QDialog& d) {
            // Modal, as the program shows it over the terminal.
            d.hide();
            d.setWindowModality(Qt::ApplicationModal);
            d.show();
            preencher(1, &frmRQD::optDisposicao_Sucata, u"Riscos na face"_s)(d);
        });
        script.answer(testsupport::sign_in(u"SUPERVISOR"_s, u"coletor123"_s));
        script.answer(planta::sim());
        script.answer(planta::sim()); // the print
        QString foco;
        script.answer([&](QDialog& d) {
            auto& previa = static_cast<frmPreview_Crystal&>(d);
            if (QTest::qWaitForWindowExposed(&previa))
                if (auto* area = previa.crxViewer->findChild<QScrollArea*>())
                    if (const auto* pagina = qobject_cast<QLabel*>(area->widget())) {
                        paginas = previa.crxViewer->page_count();
                        // The fit may follow the window's showing by a moment.
                        const bool ajustada = QTest::qWaitFor(
                            [&] {
                                return pagina->pixmap().width()
                                    >= area->viewport()->width() - platform::report_engine::ReportViewer::kPageMargin;
                            },
                            1000);
                        Q_UNUSED(ajustada);
                        largura_pagina = pagina->pixmap().width();
                        largura_vista = area->viewport()->width();
                        quadro = previa.grab().toImage();
                        previa.activateWindow();
                        const bool ativa = QTest::qWaitForWindowActive(&previa);
                        Q_UNUSED(ativa);
                        foco = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                        rolado = area->verticalScrollBar()->value();
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
                        de_volta = area->verticalScrollBar()->value();
                    }
            previa.tbrCrystal_C_ButtonClick(u"Sair"_s);
        });
        tela->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(tela.get()));
        QTest::mouseClick(tela->cmdRQD, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QStringList textos;
        for (const auto& caixa : script.shown())
            textos << caixa.text;
        QVERIFY2(script.pending() == 0, qPrintable(textos.join(u" | "_s)));
        QCOMPARE(paginas, 1);
        QVERIFY2(largura_pagina >= largura_vista - platform::report_engine::ReportViewer::kPageMargin,
                 qPrintable(u"%1 px numa vista de %2 px"_s.arg(largura_pagina).arg(largura_vista)));
        QCOMPARE(foco, u"crxViewer"_s);
        QVERIFY2(rolado > 0, qPrintable(QString::number(rolado)));
        QCOMPARE(de_volta, 0);
        const QString destino = qEnvironmentVariable("COLETOR_SCREENSHOT");
        if (!destino.isEmpty())
            QVERIFY(quadro.save(destino));
    }

    // An RQD of the last pending units: the replayed scan is refused, so the badge is not
    // replayed and the terminal ends on the idle page, not back in an appointment.
    void last_pending_units_leave_the_badge_alone()
    {
        QTest::keyClick(teclado(), Qt::Key_F2);
        planta::escanear(teclado(), u"X000000011"_s);
        planta::escanear(teclado(), u"B3M1002"_s);
        const double pendente = tela->contexto().dSaldo_Pendente;
        QVERIFY(pendente > 0);

        ModalScript script;
        script.answer(preencher(pendente, &frmRQD::optDisposicao_Sucata, u"Peças amassadas"_s));
        script.answer(testsupport::sign_in(u"SUPERVISOR"_s, u"coletor123"_s));
        script.answer(planta::sim());
        script.answer(platform::ui::click(u"Não"_s));
        script.answer(platform::ui::expire_timers());
        QTest::mouseClick(tela->cmdRQD, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(script.shown().size(), 5);
        QCOMPARE(tela->estado(), terminal::Estado::Livre);
    }

    // Between the scan and the RQD another terminal pointed on the activity all but one of the
    // units shown pending: the RQD of 2 that the shown balance allows is refused when it is
    // recorded, with the screen's own notice; nothing is written and nothing is replayed.
    void units_pointed_meanwhile_refuse_the_rqd()
    {
        QTest::keyClick(teclado(), Qt::Key_F2);
        planta::escanear(teclado(), u"X000000011"_s);
        planta::escanear(teclado(), u"B3M1002"_s);
        const double pendente = tela->contexto().dSaldo_Pendente;
        QVERIFY(pendente > 2);
        db->exec(u"INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_prom_fkey, prmd_id, prmd_qtde, "
                 u"prmd_concluido) SELECT NEWID(), flcr_prom_fkey, flcr_id, "_s
                 + QString::number(pendente - 1) + u", 1 FROM Process_Flow_Report WHERE flcr_id = 'X000000011'"_s);
        const QString rqds = db->raw_text(u"SELECT COUNT(*) FROM RQD"_s);

        ModalScript script;
        bool aberta = false;
        script.answer([&](QDialog& d) {
            preencher(2, &frmRQD::optDisposicao_Ocorrencia, u"Rebarba"_s)(d);
            aberta = d.isVisible();
            static_cast<frmRQD&>(d).cmdNao->click();
        });
        script.answer(planta::sim());
        script.answer(platform::ui::expire_timers());
        QTest::mouseClick(tela->cmdRQD, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(script.shown().last().text,
                 u"A quantidade informada é superior à quantidade pendente nesta programação."_s);
        QVERIFY(aberta);
        QCOMPARE(db->raw_text(u"SELECT COUNT(*) FROM RQD"_s), rqds);
        QCOMPARE(tela->estado(), terminal::Estado::Apontamento_Em_Andamento);
    }
};

QTEST_MAIN(TestFrmPrincipalRQD)

#include "tst_frmprincipal_rqd.moc"
