// Stock on screen: the automatic release from quarantine asked in a message box and followed
// in frmProgresso, and a progress bar with its label driven by the rules.
#include "core/Progresso_Tela.h"
#include "core/valores.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/ReportRecord.h"
#include "platform/ui/modal.h"
#include "stock/Anfitriao_Estoque.h"
#include "stock/Anfitriao_Tela.h"
#include "stock/Estoque_Telas.h"
#include "stock/frmProgresso.h"
#include "tests/stock/quarentena_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace quarentena_teste;

namespace {

// Scans the top-level widgets and returns the last frmProgresso not marked hidden, or null when
// there is none; the tests use null to show that no progress window was opened.
frmProgresso* janela_aberta()
{
    frmProgresso* achada = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<frmProgresso*>(w); f && !f->testAttribute(Qt::WA_WState_Hidden))
            achada = f;
    return achada;
}

// A grid's captions, row by row, cells joined by "|".
QStringList linhas(platform::ui::ReportGrid& grade)
{
    QStringList todas;
    // Each row is read cell by cell up to the grid's column count, so every record must have an
    // item for each column.
    for (int i = 0; i < grade.records().count(); ++i) {
        QStringList celulas;
        platform::ui::ReportRecord* r = grade.records().record(i);
        for (int c = 0; c < grade.columns().count(); ++c)
            celulas << r->item(c)->text();
        todas << celulas.join(u'|');
    }
    return todas;
}

// Reads the cell of the first footer record, so the grid must have been loaded with its footer
// row.
QString rodape(platform::ui::ReportGrid& grade, int coluna)
{
    return grade.footer_records().record(0)->item(coluna)->text();
}

} // namespace

// Each test gets a fresh database from init, and cleanup undoes what init installed. Leftover
// progress windows are deleted so that janela_aberta in a later test cannot find them.
class TestEstoqueTelas : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

private slots:
    void init()
    {
        // The expected captions below use Brazilian grouping and a decimal comma, such as
        // "1.236,50", and day/month/year dates.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        db = abrir();
        plantar_quarentena([this](const QString& s) { db->exec(s); });
        // Paired with definir_anfitriao({}) in cleanup, so no test runs with another test's screen
        // host.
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
        // Receives 100 in lots L1 (60) and L2 (40), both pending in quarantine.
        receber(*db, IT1, { { u"L1"_s, 60 }, { u"L2"_s, 40 } }, 100);
        platform::ui::ModalScript script;
        // The message box is answered Yes, which lets the automatic release run.
        script.answer(platform::ui::press(QMessageBox::Yes));
        Cls_Stock().Checar_Liberacao_Automatica_Quarentena(NF1);
        QVERIFY(script.failures().isEmpty());
        QCOMPARE(script.shown().size(), 1);
        QVERIFY(script.shown().first().text.contains(u"Qualidade Assegurada"_s));
        // Lot L2's pending quarantine balance drops from 40 to 0.
        QCOMPARE(Cls_Stock().Get_Saldo_Pendente_Quarentena(P1, u"L2"_s, IT1, {}), 0.0);

        frmProgresso* janela = janela_aberta();
        QVERIFY(janela);
        // After the run the window stays open with the bar full (1 of 1). Its label names item
        // CH-01 and lot L2.
        QCOMPARE(janela->pgbStatus->maximum(), 1);
        QCOMPARE(janela->pgbStatus->value(), 1);
        QCOMPARE(janela->lblMensagem->text(), u"Processando item [CH-01] Lote [L2], aguarde..."_s);
        QVERIFY(janela->cmdFechar->isEnabled());
        // The busy cursor must be restored once the work ends.
        QVERIFY(!QGuiApplication::overrideCursor());
        QTest::mouseClick(janela->cmdFechar, Qt::LeftButton);
        QVERIFY(!janela->isVisible());
    }

    void recusa_na_tela()
    {
        receber(*db, IT1, { { u"L1"_s, 60 } }, 60);
        platform::ui::ModalScript script;
        // Answering No leaves the window closed and L1's 60 still pending.
        script.answer(platform::ui::press(QMessageBox::No));
        Cls_Stock().Checar_Liberacao_Automatica_Quarentena(NF1);
        QVERIFY(script.failures().isEmpty());
        QVERIFY(!janela_aberta());
        QCOMPARE(Cls_Stock().Get_Saldo_Pendente_Quarentena(P1, u"L1"_s, IT1, {}), 60.0);
    }

    void grades_de_lote()
    {
        Movimento m;
        m.lote = u"L1"_s;
        m.qtde = 1234.5;
        QVERIFY(mover(m));
        m.almx = A2;
        m.qtde = 5;
        m.data = t0().addSecs(60);
        QVERIFY(mover(m));
        // At one date an exit comes before an entry; an entry of an order that also names a
        // received invoice is the invoice's.
        m.tipo = SAI;
        m.data = t0().addSecs(3600);
        QVERIFY(mover(m));
        m.tipo = ENT;
        m.almx = A1;
        m.qtde = 2;
        m.pror = PROR1;
        QVERIFY(mover(m));
        db->exec(u"UPDATE Kardex SET kard_fiin_fkey = '%1' WHERE kard_qtde = 2"_s.arg(NF1));
        m.tipo = SAI;
        m.pror.clear();
        m.qtde = 0;
        m.data = t0().addSecs(7200);
        QVERIFY(mover(m));

        platform::ui::ReportGrid local;
        stock::Load_Lotes_Local(local, P1, u"L1"_s, {});
        // The A1 balance is 1234.5 + 2 = 1236.5. A2 nets 5 - 5 = 0 and gets no row, so the grid
        // holds one row and its footer repeats the total.
        QCOMPARE(linhas(local), QStringList { u"MATERIA PRIMA|1.236,50"_s });
        QCOMPARE(local.columns().column(1)->alignment(), int(platform::ui::ReportColumn::Right));
        QCOMPARE(rodape(local, 1), u"1.236,50"_s);
        stock::Load_Lotes_Local(local, P1, u"L1"_s, A2);
        // Filtered to A2, whose balance is zero, the grid has no rows.
        QCOMPARE(local.records().count(), 0);

        platform::ui::ReportGrid detalhe;
        stock::Load_Lotes_Det(detalhe, P1, u"L1"_s, {}, {}, {});
        QCOMPARE(linhas(detalhe),
                 (QStringList { u"MATERIA PRIMA|10/03/2026|10/03/2026|1.234,50|-|ENTRADA||N/A"_s,
                                u"PROCESSO|10/03/2026|10/03/2026|5,00|-|ENTRADA||N/A"_s,
                                u"PROCESSO|10/03/2026|10/03/2026|-|5,00|SAIDA||N/A"_s,
                                u"MATERIA PRIMA|10/03/2026|10/03/2026|2,00|-|ENTRADA|0000001001|Nota de Entrada"_s,
                                u"MATERIA PRIMA|10/03/2026|10/03/2026|-|-|SAIDA||N/A"_s }));
        // Column 3 sums the entries, 1234.5 + 5 + 2 = 1241.5. Column 4 sums the exits, 5 + 0 = 5.
        // The zero exit shows "-" like an empty cell.
        QCOMPARE(rodape(detalhe, 3), u"1.241,50"_s);
        QCOMPARE(rodape(detalhe, 4), u"5,00"_s);
        stock::Load_Lotes_Det(detalhe, P1, u"L1"_s, A2, {}, {});
        // Only A2's entry and exit of 5 remain.
        QCOMPARE(detalhe.records().count(), 2);
    }

    void combo_de_almoxarifados()
    {
        // Grants user 0000000001 warehouse A2, which changes what the combo lists.
        db->exec(u"INSERT INTO Almoxarifados_Usuario (almus_almx_fkey, almus_cuse_fkey) VALUES ('A2', '0000000001')"_s);
        QComboBox combo;
        stock::LoadCombo_Almoxarifados_New(combo, u"{t3}"_s, 0, 0, 0, 0, 0, {});
        QCOMPARE(combo.count(), 5);
        QCOMPARE(combo.currentIndex(), 4);
        // The key "{t3}", in braces and lower case, still selects the item whose key is T3.
        QCOMPARE(core::chave_do_item(combo.currentText(), 50), u"T3"_s);
        QVERIFY(combo.currentText().startsWith(u"TERCEIROS"_s));
        stock::LoadCombo_Almoxarifados_New(combo, u"XX"_s, 0, 0, 0, 1, 0, {});
        QCOMPARE(combo.count(), 1);
        QCOMPARE(combo.currentIndex(), 0);
        stock::LoadCombo_Almoxarifados_New(combo, {}, 0, 0, 0, 0, -1, {});
        QCOMPARE(combo.count(), 3);
        // With the sixth argument at -1 the combo is filled but nothing is selected.
        QCOMPARE(combo.currentIndex(), -1);
    }

    void progresso_com_rotulo()
    {
        QProgressBar barra;
        QLabel rotulo;
        // Forwards the maximum and value to the bar and the text to the label.
        core::ProgressoTela progresso(&barra, &rotulo);
        progresso.definir_maximo(5);
        progresso.definir_valor(3);
        progresso.definir_texto(u"Auditando empenho 3 de 4"_s);
        QCOMPARE(barra.maximum(), 5);
        QCOMPARE(barra.value(), 3);
        QCOMPARE(rotulo.text(), u"Auditando empenho 3 de 4"_s);
        // Built with no label, it leaves the other label's text unchanged when given text.
        core::ProgressoTela sem_rotulo(&barra);
        sem_rotulo.definir_texto(u"x"_s);
        QCOMPARE(rotulo.text(), u"Auditando empenho 3 de 4"_s);
    }
};

// QTEST_MAIN builds a QApplication, which the widgets and modal boxes need.
QTEST_MAIN(TestEstoqueTelas)
#include "tst_estoque_telas.moc"
