// The price-review form driven from the price update: marks toggled by key and click, Enter
// confirms and reads the marks back, Esc leaves unconfirmed, and each showing starts unconfirmed.
#include "platform/ui/modal.h"
#include "products/frmAtualiza_Preco.h"
#include "tests/support/TestDatabase.h"

#include <QTableWidget>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString P1 = u"##00000000000001"_s;
const QString P2 = u"##00000000000002"_s;

} // namespace

class TestFrmAtualizaPreco : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

private slots:
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        db->exec(u"INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc, prod_buy__pric) VALUES "
                 u"('##00000000000001', 'A', 'Um', 10), ('##00000000000002', 'B', 'Dois', 10)"_s);
        instalar_atualiza_preco_da_tela();
    }
    void cleanup()
    {
        Cls_Product_Price::definir_host(nullptr);
        db.reset();
    }

    void marcas_pelo_teclado_e_pelo_clique()
    {
        Cls_Product_Price preco;
        preco.AddProduct(P1, 8);
        preco.AddProduct(P2, 12);
        platform::ui::ModalScript script;
        script.answer([](QDialog& d) {
            auto* grade = d.findChild<QTableWidget*>(u"flgPrice"_s);
            QVERIFY(grade);
            QCOMPARE(grade->rowCount(), 2);
            QCOMPARE(grade->item(0, 6)->text(), u"DESCE"_s);
            QCOMPARE(grade->item(0, 6)->foreground().color(), QColor(255, 0, 0));
            QCOMPARE(grade->item(1, 6)->foreground().color(), QColor(0, 128, 0));
            grade->setCurrentCell(0, 0);
            QTest::keyClick(&d, Qt::Key_Space); // row 1, cost on
            grade->setCurrentCell(1, 1);
            QTest::keyClick(&d, Qt::Key_Space); // row 2, prices on
            grade->setCurrentCell(1, 3);
            QTest::keyClick(&d, Qt::Key_Space); // another column: nothing
            emit grade->cellClicked(1, 0); // row 2, cost on
            emit grade->cellClicked(1, 0); // and off again
            emit grade->cellClicked(0, 1); // row 1, prices on
            QTest::keyClick(&d, Qt::Key_Return);
        });
        QVERIFY(preco.Show(false, false, QString()));
        QVERIFY(script.failures().isEmpty());
        QVERIFY(preco.Item(1).Selected_Custo && preco.Item(1).Selected_Listas_de_Preco);
        QVERIFY(!preco.Item(2).Selected_Custo && preco.Item(2).Selected_Listas_de_Preco);
    }

    void esc_nao_confirma_e_a_proxima_comeca_sem_confirmar()
    {
        Cls_Product_Price preco;
        preco.AddProduct(P1, 8);
        platform::ui::ModalScript script;
        script.answer([](QDialog& d) {
            auto* grade = d.findChild<QTableWidget*>(u"flgPrice"_s);
            grade->setCurrentCell(0, 0);
            QTest::keyClick(&d, Qt::Key_Space);
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        QVERIFY(!preco.Show(false, false, QString()));
        QVERIFY(preco.Item(1).Selected_Custo && preco.Item(1).Selected_Listas_de_Preco); // as they were

        // Confirmed once, then shown again and closed: not confirmed.
        script.answer([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Enter); });
        QVERIFY(preco.Show(false, false, QString()));
        QVERIFY(!preco.Item(1).Selected_Custo && !preco.Item(1).Selected_Listas_de_Preco);
        script.answer([](QDialog& d) { d.reject(); });
        QVERIFY(!preco.Show(false, false, QString()));
        QVERIFY(script.failures().isEmpty());
    }

    void aviso_da_formula_numa_caixa()
    {
        db->exec(u"INSERT INTO Price_Parameters_Formula (prpf_pkey, prpf_formula, prpf_tipo_formula) VALUES "
                 u"('F', 'X * 2', 'PV')"_s);
        db->exec(
            u"INSERT INTO Price_Parameters (prpr_pkey, prpr_formula_name, prpr_prpf_fkey) VALUES ('A', 'Y', 'F')"_s);
        db->exec(u"INSERT INTO Product_Price_Parameters (pppr_prod_fkey, pppr_prpr_fkey, pppr_valor) VALUES "
                 u"('##00000000000001', 'A', 1)"_s);
        Cls_Product_Price preco;
        preco.AddProduct(P1, 8);
        platform::ui::ModalScript script;
        script.answer(platform::ui::press(QMessageBox::Ok));
        QString fonte;
        QVERIFY(preco.UpdatePrice(false, fonte));
        QCOMPARE(script.shown().size(), 1);
        QVERIFY(script.shown()[0].text.startsWith(u"Houve um problema na aplicação da fórmula"_s));
    }
};

QTEST_MAIN(TestFrmAtualizaPreco)
#include "tst_frmAtualiza_Preco.moc"
