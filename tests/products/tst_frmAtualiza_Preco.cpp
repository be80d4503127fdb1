// The price-review form driven from the price update, as a user works it: marks toggled by
// Space on the focused grid and by a click on its cells, Enter confirms and reads the marks
// back, Esc leaves unconfirmed, each showing starts unconfirmed, and at its own size every
// column shows without scrolling sideways. COLETOR_SCREENSHOT_DIR keeps a picture of it.
#include "platform/ui/enter_presses.h"
#include "platform/ui/modal.h"
#include "products/frmAtualiza_Preco.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString P1 = u"##00000000000001"_s;
const QString P2 = u"##00000000000002"_s;

// The dialog in front with the keyboard in it, as the user finds it.
bool ativar(QDialog& d)
{
    d.activateWindow();
    return QTest::qWaitForWindowActive(&d);
}

// A key where the keyboard sends it: to the widget that has the focus.
void tecla(Qt::Key key)
{
    QWidget* foco = QApplication::focusWidget();
    QVERIFY(foco);
    QTest::keyClick(foco, key);
}

void clicar(QTableWidget& grade, int linha, int coluna)
{
    QTest::mouseClick(grade.viewport(), Qt::LeftButton, {}, grade.visualItemRect(grade.item(linha, coluna)).center());
}

} // namespace

class TestFrmAtualizaPreco : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        db->exec(u"INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc, prod_buy__pric) VALUES "
                 u"('##00000000000001', 'A', 'Um', 10), ('##00000000000002', 'B', 'Dois', 10)"_s);
        instalar_atualiza_preco_da_tela();
        platform::ui::enter_presses_focused_button();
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
            QVERIFY(ativar(d));
            QCOMPARE(QApplication::focusWidget(), grade);
            QCOMPARE(grade->rowCount(), 2);
            QCOMPARE(grade->item(0, 6)->text(), u"DESCE"_s);
            QCOMPARE(grade->item(0, 6)->foreground().color(), QColor(255, 0, 0));
            QCOMPARE(grade->item(1, 6)->foreground().color(), QColor(0, 128, 0));
            QCOMPARE(grade->currentRow(), 0);
            QCOMPARE(grade->currentColumn(), 0);
            tecla(Qt::Key_Space); // row 1, cost on
            tecla(Qt::Key_Down);
            tecla(Qt::Key_Right);
            tecla(Qt::Key_Space); // row 2, prices on
            tecla(Qt::Key_Right);
            tecla(Qt::Key_Right);
            QCOMPARE(grade->currentColumn(), 3);
            tecla(Qt::Key_Space); // the description: nothing
            QCOMPARE(grade->item(1, 3)->text(), u"Dois"_s);
            clicar(*grade, 1, 0); // row 2, cost on
            clicar(*grade, 1, 0); // and off again
            clicar(*grade, 0, 1); // row 1, prices on
            clicar(*grade, 0, 5); // another column: nothing
            QCOMPARE(QApplication::focusWidget(), grade);
            tecla(Qt::Key_Return);
        });
        QVERIFY(preco.Show(false, false, QString()));
        QVERIFY(script.failures().isEmpty());
        QVERIFY(preco.Item(1).Selected_Custo && preco.Item(1).Selected_Listas_de_Preco);
        QVERIFY(!preco.Item(2).Selected_Custo && preco.Item(2).Selected_Listas_de_Preco);

        // What the marks store: the cost of the first product only.
        QString fonte;
        QVERIFY(preco.UpdatePrice(false, fonte));
        QCOMPARE(db->raw_text(u"SELECT GROUP_CONCAT(prod_buy__pric, ',') FROM (SELECT prod_buy__pric FROM Product "
                              u"ORDER BY prod_pkey)"_s),
                 u"8,10"_s);
    }

    void esc_nao_confirma_e_a_proxima_comeca_sem_confirmar()
    {
        Cls_Product_Price preco;
        preco.AddProduct(P1, 8);
        platform::ui::ModalScript script;
        script.answer([](QDialog& d) {
            QVERIFY(ativar(d));
            tecla(Qt::Key_Space);
            tecla(Qt::Key_Escape);
        });
        QVERIFY(!preco.Show(false, false, QString()));
        QVERIFY(preco.Item(1).Selected_Custo && preco.Item(1).Selected_Listas_de_Preco); // as they were

        // Confirmed once, then shown again and closed: not confirmed.
        script.answer([](QDialog& d) {
            QVERIFY(ativar(d));
            tecla(Qt::Key_Enter);
        });
        QVERIFY(preco.Show(false, false, QString()));
        QVERIFY(!preco.Item(1).Selected_Custo && !preco.Item(1).Selected_Listas_de_Preco);
        script.answer([](QDialog& d) { d.reject(); });
        QVERIFY(!preco.Show(false, false, QString()));
        QVERIFY(script.failures().isEmpty());
    }

    // Tab leaves the grid for OK, then "Cancelar"; Enter there presses it, as Space does: the
    // review is not confirmed and the marks keep what they were.
    void cancelar_por_tab_e_enter()
    {
        Cls_Product_Price preco;
        preco.AddProduct(P1, 8);
        preco.AddProduct(P2, 12);
        platform::ui::ModalScript script;
        script.answer([](QDialog& d) {
            QVERIFY(ativar(d));
            tecla(Qt::Key_Space); // row 1, cost off
            tecla(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), d.findChild<QPushButton*>(u"cmdOk"_s));
            tecla(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), d.findChild<QPushButton*>(u"cmdCancelar"_s));
            tecla(Qt::Key_Return);
        });
        QVERIFY(!preco.Show(false, false, QString()));
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        for (int i = 1; i <= 2; ++i)
            QVERIFY(preco.Item(i).Selected_Custo && preco.Item(i).Selected_Listas_de_Preco);
    }

    // At its own size, 1000 x 500: a bar code of 13 digits, figures in the thousands, as a
    // purchase brings them; and a code of the column's 30 characters with a cost of 987654,3210,
    // stock and prices in the millions. Nothing scrolls sideways, the description keeps 120 px
    // (cut, whole in the tooltip), the key and then the code give way (cut, whole in the
    // tooltip), the rest keep their width. The costs with the user's decimal comma.
    void tudo_a_vista_no_tamanho_da_tela_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("custo");
        QTest::addColumn<QString>("novo");
        QTest::addColumn<double>("qtde_nf");
        QTest::addColumn<QString>("venda");
        QTest::addColumn<QString>("estoque");
        QTest::addColumn<QString>("custo_texto");
        QTest::addColumn<QString>("novo_texto");
        QTest::newRow("13 digits") << u"7891234567890"_s << u"1234.8912"_s << u"2345.9876"_s << 1234.5 << u"9876.54"_s
                                   << u"0"_s << u"1234,8900"_s << u"2345,9876"_s;
        QTest::newRow("30 characters, millions")
            << u"WXYZ-MWMW-0123456789-ABCDEFGHI"_s << u"987654.3210"_s << u"1987654.3210"_s << 1234567.5
            << u"3456789.12"_s << u"2345678.5"_s << u"987654,3200"_s << u"1987654,3210"_s;
    }
    void tudo_a_vista_no_tamanho_da_tela()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, custo);
        QFETCH(QString, novo);
        QFETCH(double, qtde_nf);
        QFETCH(QString, venda);
        QFETCH(QString, estoque);
        QFETCH(QString, custo_texto);
        QFETCH(QString, novo_texto);
        QCOMPARE(codigo.size() == 13 || codigo.size() == 30, true);
        // A description of 120 characters.
        db->exec(u"UPDATE Product SET prod_desc = '"_s + QString(12, u'X') + QString(108, u'd')
                 + u"', prod_bar__code = '"_s + codigo + u"', prod_buy__pric = "_s + custo + u", prod_sell_price = "_s
                 + venda + u" WHERE prod_pkey = '##00000000000001'"_s);
        db->exec(u"INSERT INTO Stock (stoc_pkey, stoc_prod_fkey, stoc_almx_fkey, stoc_actu_qty) VALUES "
                 u"('{5C000000-0000-4000-8000-000000000001}', '##00000000000001', 'A1', "_s
                 + estoque + u")"_s);
        db->exec(u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('FIIN_UPD_CUSTO_DEFAULT', '1')"_s);
        Cls_Product_Price preco;
        preco.AddProduct(P1, Currency::from_text(novo), qtde_nf);
        preco.AddProduct(P2, 12);
        platform::ui::ModalScript script;
        script.answer([codigo, custo_texto, novo_texto](QDialog& d) {
            auto* grade = d.findChild<QTableWidget*>(u"flgPrice"_s);
            QVERIFY(ativar(d));
            QCOMPARE(d.size(), QSize(1000, 500));
            QCoreApplication::processEvents();
            QCOMPARE(grade->item(0, 0)->text(), u"x"_s);
            QCOMPARE(grade->item(0, 2)->text(), codigo);
            QCOMPARE(grade->item(0, 4)->text(), custo_texto);
            QCOMPARE(grade->item(0, 5)->text(), novo_texto);
            tecla(Qt::Key_Down);
            tecla(Qt::Key_Right);
            tecla(Qt::Key_Space); // the second row's prices on, for the picture
            const QString pasta = qEnvironmentVariable("COLETOR_SCREENSHOT_DIR");
            if (!pasta.isEmpty())
                QVERIFY(d.grab().save(
                    QDir(pasta).filePath(u"frmAtualiza_Preco_%1.png"_s.arg(codigo.size() == 13 ? 13 : 30))));
            QVERIFY(!grade->horizontalScrollBar()->isVisible());
            const QAbstractItemView* vista = grade; // where sizeHintForColumn is public
            for (int coluna = 0; coluna < grade->columnCount(); ++coluna) {
                QVERIFY(!grade->isColumnHidden(coluna));
                if (coluna == 3) {
                    for (int linha = 0; linha < grade->rowCount(); ++linha)
                        QCOMPARE(grade->item(linha, coluna)->toolTip(), grade->item(linha, coluna)->text());
                    continue;
                }
                const bool inteira = grade->columnWidth(coluna) >= vista->sizeHintForColumn(coluna);
                if (coluna == 2 || coluna == 11) {
                    // Giving way, but the caption readable, the whole text in the tooltip.
                    QVERIFY(inteira || codigo.size() == 30);
                    QVERIFY(grade->columnWidth(coluna) >= grade->horizontalHeader()->sectionSizeHint(coluna));
                    for (int linha = 0; linha < grade->rowCount(); ++linha)
                        QCOMPARE(grade->item(linha, coluna)->toolTip(), grade->item(linha, coluna)->text());
                    continue;
                }
                QVERIFY2(inteira,
                         qPrintable(u"coluna %1: %2 < %3"_s.arg(coluna)
                                        .arg(grade->columnWidth(coluna))
                                        .arg(vista->sizeHintForColumn(coluna))));
            }
            // The description keeps a good part of the width, cut where it is longer.
            QVERIFY2(grade->columnWidth(3) >= 120, qPrintable(QString::number(grade->columnWidth(3))));
            int total = grade->verticalHeader()->isVisible() ? grade->verticalHeader()->width() : 0;
            for (int coluna = 0; coluna < grade->columnCount(); ++coluna)
                total += grade->columnWidth(coluna);
            QVERIFY(total <= grade->width());
            tecla(Qt::Key_Escape);
        });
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
