// The made-to-order disposable-product screen, worked by keys through the modal seam against an
// in-memory database: what the opener sets, the guide's lists, the built texts and the pictures.
#include "core/mod_API.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "disposable_products/Fabrica_Telas.h"
#include "disposable_products/Guia_Encomenda.h"
#include "disposable_products/frm_DirectSell.h"
#include "disposable_products/frm_DirectSell_BELQON.h"
#include "platform/Format.h"
#include "platform/ui/CodeDescriptionEdit.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/TabControl.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"
#include "products/Cls_Product_DirectSell.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUuid>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using platform::ui::ModalScript;

namespace {

// A file dialog whose answers are queued; an unanswered call counts as cancelled.
class DialogoRoteirizado : public platform::ui::FileDialog
{
public:
    // Holds a reference to the test's own answer list, not a copy, so answers queued after the
    // dialog is installed in init still reach it; the list must outlive the dialog, which cleanup
    // uninstalls before the fixture goes.
    explicit DialogoRoteirizado(QList<std::optional<QString>>& respostas)
        : m_respostas(respostas)
    {
    }
    std::optional<QString> open_file(QWidget*, const QString&, const QString&, const QString&) override
    {
        // Each call consumes the oldest answer; an exhausted queue and a queued std::nullopt both
        // come back as std::nullopt, which the screen sees as a cancelled dialog.
        return m_respostas.isEmpty() ? std::nullopt : m_respostas.takeFirst();
    }

private:
    // A reference member: appending to TestFrmDirectSellBelqon::respostas after construction
    // changes what the next open_file returns.
    QList<std::optional<QString>>& m_respostas;
};

// A resizer that answers the names queued, one per picture, whatever it is given; an empty one
// when none is left.
class RedimensionadorFila : public Redimensionador_Foto
{
public:
    explicit RedimensionadorFila(QStringList nomes)
        : m_nomes(std::move(nomes))
    {
    }
    // The path passed in is ignored, so the queue decides the outcome for each picture in turn; an
    // empty QString is returned once the queue runs out, as RedimensionadorFila(QStringList())
    // does from the first call.
    QString Resize_Image(const QString&) override { return m_nomes.isEmpty() ? QString() : m_nomes.takeFirst(); }

private:
    QStringList m_nomes;
};

// Expected start of the error box shown when a picture cannot be loaded; pictures_that_do_not_load
// checks that the reason follows after two line breaks.
const QString kImagemInvalida
    = u"Não foi possível carregar a imagem. Certifique-se de que ela é uma imagem válida do tipo BMP ou JPG."_s;
// Expected text of the box the constructor shows when the FACTORY_DEFAULT setting is missing,
// checked with the system title.
const QString kSemFabricante = u"Atenção! Não existe nenhum fabricante padrão configurado para os Produtos Especiais. "
                               u"Contacte o suporte técnico."_s;

// Presses a button or check box by giving it focus and sending Space, so the click goes through
// the keyboard as an operator's would; a null widget fails the test and returns before it is
// dereferenced.
void apertar(QWidget* botao)
{
    QVERIFY(botao);
    botao->setFocus();
    QTest::keyClick(botao, Qt::Key_Space);
}

// The supplier typed into its code box and confirmed, as the operator does.
void digitar_fornecedor(frm_DirectSell_BELQON& tela, const QString& codigo)
{
    // Works on the code box of the supplier field, so typing and confirming run the same lookup
    // the operator triggers.
    QLineEdit* codigo_box = tela.perFornecedor->code_box();
    codigo_box->setFocus();
    // Select all, then Backspace, empties the box so the new code replaces the old one instead of
    // being appended to it.
    codigo_box->selectAll();
    QTest::keyClick(codigo_box, Qt::Key_Backspace);
    QTest::keyClicks(codigo_box, codigo);
    // Return confirms the code; a short code such as "10" is shown afterwards as "000010", as the
    // guide and opener tests compare.
    QTest::keyClick(codigo_box, Qt::Key_Return);
}

// Raw item texts in list order, with nothing cut; used where the whole text is compared, such as
// product names and designers.
QStringList itens(const QComboBox* lista)
{
    QStringList t;
    for (int i = 0; i < lista->count(); ++i)
        t << lista->itemText(i);
    return t;
}

// What a keyed list shows: each entry's description.
QStringList descricoes(const QComboBox* lista)
{
    // Only the first 100 characters of each item are kept and passed through core::aparar, so
    // whatever sits after them in a keyed list is not compared; a type of 100 'T's still comes
    // back whole.
    QStringList t;
    for (const QString& item : itens(lista))
        t << core::aparar(item.left(100));
    return t;
}

QString selecionado(const QComboBox* lista)
{
    // An index of -1 gives an empty string rather than the combo's edit text, so "nothing
    // selected" compares equal to QString().
    return lista->currentIndex() < 0 ? QString() : core::aparar(lista->currentText().left(100));
}

bool escolher(QComboBox* lista, const QString& descricao)
{
    // The match is made on the cut-down text from descricoes, not on the raw item.
    const int i = descricoes(lista).indexOf(descricao);
    if (i >= 0)
        lista->setCurrentIndex(i);
    // Returns false and leaves the selection untouched when the description is absent; callers
    // wrap it in QVERIFY so a missing entry fails at once.
    return i >= 0;
}

QString mostrado(const QWidget* w)
{
    // isHidden reports only an explicit hide, so the answer holds even before the screen is shown;
    // the two words match the "custo" and "preco" columns of opener_data.
    return w->isHidden() ? u"oculto"_s : u"visível"_s;
}

} // namespace

// Each test builds its own screen against a freshly seeded in-memory database and drives it
// through ModalScript answers while run_modal keeps it open.
class TestFrmDirectSellBelqon : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    // Queue of file-dialog answers, read by DialogoRoteirizado in the order the screen opens
    // pictures; tests append before showing the screen.
    QList<std::optional<QString>> respostas;
    // Grows over the whole run and is deleted only in cleanupTestCase, so files outlive each
    // test's screen and can still be checked afterwards.
    QStringList temporarios;

    QString temporario(const QString& sufixo)
    {
        const QString caminho
            = mod_API::Pasta_Temporaria() + u"belqon_"_s + QUuid::createUuid().toString(QUuid::WithoutBraces) + sufixo;
        temporarios << caminho;
        return caminho;
    }
    // Writes a single-colour JPEG of the given size and registers it for removal; tests rely on
    // its pixel size, such as 200 x 150, to recognise which file a picture slot holds.
    QString jpeg(int largura, int altura)
    {
        const QString caminho = temporario(u".jpg"_s);
        QImage imagem(largura, altura, QImage::Format_RGB32);
        imagem.fill(Qt::darkCyan);
        imagem.save(caminho, "JPG");
        return caminho;
    }

    // Shows the screen and runs the steps on it; the steps must close it.
    void mostrar(frm_DirectSell_BELQON& tela, ModalScript& script, const std::function<void(QDialog&)>& passos)
    {
        // The answer runs when the next modal dialog appears; registering it before run_modal is
        // required, since run_modal does not return until that dialog closes.
        script.answer([&](QDialog& d) {
            // Keys go to the active window only.
            d.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&d));
            passos(d);
            // Rejecting when the steps left the screen open ensures run_modal returns even if a
            // step failed part-way.
            if (d.isVisible())
                d.reject();
        });
        platform::ui::run_modal(tela);
        // Failures raised inside the answer are collected by the script and turned into a test
        // failure only here, after the modal loop has ended.
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
    }

private slots:
    void init()
    {
        // A new database per test function and per data row, since init runs before each of them.
        db = std::make_unique<testsupport::SharedDatabase>();
        // The default manufacturer setting; with it present the screen builds without a warning
        // and cmdClose starts enabled.
        db->exec(u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('FACTORY_DEFAULT', '01000001')"_s);
        // Five suppliers: 000010 and 000020 have guide rows, 000030 has none, 009367 is the one
        // the opener fixes, and 000000 backs the "supplier of zeros" row.
        db->exec(u"INSERT INTO Distributor (dist_pkey, dist_code, dist_desc) VALUES "
                 u"('01000010', '000010', 'MÓVEIS SUL'), ('01000020', '000020', 'ESTOFADOS NORTE'), "
                 u"('01000030', '000030', 'SEM GUIA'), ('01009367', '009367', 'FORNECEDOR DA ENCOMENDA'), "
                 u"('01000000', '000000', 'NENHUM')"_s);
        // Keys and descriptions are in different orders, so list checks show that types are sorted
        // by description; T5 holds a 100-character description for the length limits in
        // descriptions.
        db->exec(u"INSERT INTO Product_Type (tipr_pkey, tipr_desc) VALUES ('T1', 'POLTRONA'), ('T2', 'MESA'), "
                 u"('T3', 'CADEIRA'), ('T4', 'SOFÁ'), ('T5', '"_s
                 + QString(100, u'T') + u"')"_s);
        db->exec(u"INSERT INTO Linha_Produto (lnprd_id, lnprd_nome) VALUES (1, 'LINHA OURO'), (2, 'LINHA AÇO'), "
                 u"(3, 'LINHA BRONZE')"_s);
        db->exec(u"INSERT INTO BELQON_Produtos_Guia (belqon_progu_dist_fkey, belqon_progu_tipr_fkey, "
                 u"belqon_progu_nome, belqon_progu_prolp_id, belqon_progu_designer) VALUES "
                 u"('01000010', 'T2', 'LUA D''ÁGUA', 1, 'ANA'), "
                 u"('01000010', 'T2', 'LUA D''ÁGUA', 2, NULL), "
                 u"('01000010', 'T2', 'LUA D''ÁGUA', 1, ''), "
                 u"('01000010', 'T2', 'ARCO', 3, 'BRUNO'), "
                 u"('01000010', 'T3', 'ARCO', 3, NULL), "
                 u"('01000020', 'T1', 'NUVEM', 2, 'CAIO'), "
                 u"('01000020', 'T1', 'ONDA', 1, 'CAIO'), "
                 u"('01009367', 'T4', 'CANTO', 1, 'DIVA')"_s);
        // The only product row; its designer ZECA is what the no-guide case offers as an earlier
        // designer.
        db->exec(u"INSERT INTO Product (prod_pkey, prod_desc, prod_designer) VALUES ('P1', 'A', 'ZECA')"_s);
        respostas.clear();
        // A fresh scripted dialog each time, bound to the just-cleared queue.
        platform::ui::set_file_dialog(std::make_unique<DialogoRoteirizado>(respostas));
    }
    void cleanup()
    {
        // The file dialog goes first, before the queue it refers to can be reused.
        platform::ui::set_file_dialog(nullptr);
        // Resets the opener's screen factory, which opener and
        // the_program_opens_each_screen_for_its_database replace.
        Cls_Product_DirectSell::Definir_Tela({});
        // The opener tests set the database name; clearing it keeps the next test from choosing a
        // screen by a stale name.
        mod_Coletor::gsDatabase_Name.clear();
        db.reset();
    }
    void cleanupTestCase()
    {
        // Files already deleted, such as a resized picture removed with its screen, only make
        // QFile::remove return false.
        for (const QString& t : std::as_const(temporarios))
            QFile::remove(t);
    }

    // Every test that takes a _data table reads its columns with QFETCH or QTEST under the names
    // declared there.
    void opener_data();
    void opener();
    void the_program_opens_each_screen_for_its_database();
    void no_default_manufacturer();
    void keys();
    void activation_data();
    void activation();
    void guide_data();
    void guide();
    void supplier_change_notification();
    void a_failing_read_data();
    void a_failing_read();
    void dimensions_data();
    void dimensions();
    void descriptions();
    void pictures_resized_in_process();
    void pictures_that_do_not_load_data();
    void pictures_that_do_not_load();
    void pictures_cleared_and_stretched();
    void screenshots();
};

// Each row gives the database name and the two pieces the opener passes to Create, then what the
// screen must show: the fixed supplier code, whether the supplier field is enabled, and whether
// cost and price are visible.
void TestFrmDirectSellBelqon::opener_data()
{
    QTest::addColumn<QString>("banco");
    QTest::addColumn<QString>("moty");
    QTest::addColumn<QString>("sopo");
    QTest::addColumn<bool>("variante");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("fornecedor"); // "habilitado" or "fixo"
    QTest::addColumn<QString>("custo");
    QTest::addColumn<QString>("preco");

    // Only moty equal to "0072" fixes the supplier 009367 and disables its field; cost is then
    // shown and price hidden.
    QTest::newRow("0072: supplier fixed, cost only") << u"belqon_dorvia"_s << u"0072"_s << QString() << true
                                                     << u"009367"_s << u"fixo"_s << u"visível"_s << u"oculto"_s;
    // The database name is matched in any letter case; sopo "003" alongside shows both cost and
    // price.
    QTest::newRow("0072 with 003: both shown") << u"Belqon_Dorvia"_s << u"0072"_s << u"003"_s << true << u"009367"_s
                                               << u"fixo"_s << u"visível"_s << u"visível"_s;
    // A trailing blank is enough for moty not to match, so the screen behaves as if neither piece
    // were given.
    QTest::newRow("0072 with a blank changes nothing") << u"BELQON_DORVIA"_s << u"0072 "_s << QString() << true
                                                       << QString() << u"habilitado"_s << u"oculto"_s << u"visível"_s;
    // The match is on the text, so "72" without leading zeros does not count, and neither does
    // "03" for sopo.
    QTest::newRow("72 without its zeros changes nothing")
        << u"BELQON_DORVIA"_s << u"72"_s << u"03"_s << true << QString() << u"habilitado"_s << u"oculto"_s
        << u"visível"_s;
    QTest::newRow("neither: price shown, cost hidden") << u"BELQON_DORVIA"_s << QString() << QString() << true
                                                       << QString() << u"habilitado"_s << u"oculto"_s << u"visível"_s;
    QTest::newRow("003 alone: both shown") << u"BELQON_DORVIA"_s << QString() << u"003"_s << true << QString()
                                           << u"habilitado"_s << u"visível"_s << u"visível"_s;
    // Any other name, even one extending the expected one, asks for the standard variant; the
    // other columns are left empty because opener returns before reading them.
    QTest::newRow("a longer name opens the standard screen")
        << u"BELQON_DORVIA2"_s << u"0072"_s << QString() << false << QString() << QString() << QString() << QString();
}

// The screens the program installs: the made-to-order one for its database, whatever the
// letter case; the standard one for any other.
void TestFrmDirectSellBelqon::the_program_opens_each_screen_for_its_database()
{
    // Installs the real screen factory instead of a test lambda.
    instalar_telas_descartaveis();
    for (const QString& banco : { u"Belqon_Dorvia"_s, u"BELQON_DORVIA2"_s }) {
        mod_Coletor::gsDatabase_Name = banco;
        QString aberta;
        ModalScript script;
        // The standard screen tells what it is for before it shows; that notice is passed.
        const auto responder = [&](QDialog& d) {
            if (qobject_cast<frm_DirectSell_BELQON*>(&d))
                aberta = u"encomenda"_s;
            else if (qobject_cast<frm_DirectSell*>(&d))
                aberta = u"padrao"_s;
            else
                return d.accept();
            d.reject();
        };
        script.answer(responder);
        // The standard screen shows a notice before itself, so it needs a second answer; the
        // made-to-order one needs only one.
        if (banco != u"Belqon_Dorvia"_s)
            script.answer(responder);
        Cls_Product_DirectSell ds;
        // Create blocks inside the modal loop until the responder closes the screen.
        ds.Create(false);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QCOMPARE(aberta, banco == u"Belqon_Dorvia"_s ? u"encomenda"_s : u"padrao"_s);
        // A rejected screen means Create reports no success.
        QVERIFY(!ds.Sucess());
    }
    Cls_Product_DirectSell::Definir_Tela({});
}

void TestFrmDirectSellBelqon::opener()
{
    QFETCH(QString, banco);
    QFETCH(QString, moty);
    QFETCH(QString, sopo);
    QFETCH(bool, variante);

    mod_Coletor::gsDatabase_Name = banco;
    QList<VarianteTelaDescartavel> pedidas;
    frm_DirectSell_BELQON* aberta = nullptr;
    // The factory records every variant asked for and builds only the made-to-order screen,
    // keeping a raw pointer for the answer to inspect while the screen is open.
    Cls_Product_DirectSell::Definir_Tela([&](VarianteTelaDescartavel v) -> std::unique_ptr<TelaProdutoDescartavel> {
        pedidas << v;
        if (v != VarianteTelaDescartavel::Encomenda)
            return nullptr;
        auto tela = std::make_unique<frm_DirectSell_BELQON>();
        aberta = tela.get();
        return tela;
    });

    Cls_Product_DirectSell ds;
    // Rows with variante false expect the standard variant; with the factory returning nullptr,
    // Create throws, and the recorded request proves which variant was asked for.
    if (!variante) {
        // Without a standard screen installed the opener refuses; it asked for that one.
        QVERIFY_THROWS_EXCEPTION(std::exception, ds.Create(false, {}, {}, {}, moty, sopo));
        QCOMPARE(pedidas, QList { VarianteTelaDescartavel::Padrao });
        return;
    }
    ModalScript script;
    QString codigo, descricao, fornecedor, custo, preco;
    // State is read while the screen is shown, after Create has applied moty and sopo and before
    // it returns.
    script.answer([&](QDialog& d) {
        codigo = aberta->perFornecedor->Code();
        descricao = aberta->perFornecedor->Description();
        fornecedor = aberta->perFornecedor->isEnabled() ? u"habilitado"_s : u"fixo"_s;
        custo = mostrado(aberta->txtCusto);
        preco = mostrado(aberta->txtSell_Pric);
        // Each label must follow the visibility of its field.
        QCOMPARE(mostrado(aberta->lblCusto), custo);
        QCOMPARE(mostrado(aberta->lblPreco), preco);
        d.reject();
    });
    ds.Create(false, {}, {}, {}, moty, sopo);
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
    QCOMPARE(pedidas, QList { VarianteTelaDescartavel::Encomenda });
    QVERIFY(!ds.Sucess());
    QTEST(codigo, "codigo");
    // The description is looked up only when the opener fixed a code.
    QCOMPARE(descricao, codigo.isEmpty() ? QString() : u"FORNECEDOR DA ENCOMENDA"_s);
    QTEST(fornecedor, "fornecedor");
    QTEST(custo, "custo");
    QTEST(preco, "preco");
}

void TestFrmDirectSellBelqon::no_default_manufacturer()
{
    // Two cases: the setting removed (empty valor), and the setting present with the value
    // 'QUALQUER'.
    for (const QString& valor : { QString(), u"QUALQUER"_s }) {
        db->exec(u"DELETE FROM KYX_Setting WHERE sett_pkey = 'FACTORY_DEFAULT'"_s);
        if (!valor.isEmpty())
            db->exec(u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('FACTORY_DEFAULT', 'QUALQUER')"_s);
        ModalScript script;
        // Only the removed setting raises a box, and it comes from the constructor, so the answer
        // must be queued before the screen is built.
        if (valor.isEmpty())
            script.answer(platform::ui::press(QMessageBox::Ok));
        frm_DirectSell_BELQON tela;
        QVERIFY(script.failures().isEmpty());
        QCOMPARE(script.shown().size(), valor.isEmpty() ? 1 : 0);
        if (valor.isEmpty()) {
            QCOMPARE(script.shown().first().text, kSemFabricante);
            QCOMPARE(script.shown().first().title, mod_Coletor::TITULO_SISTEMA);
        }
        // cmdClose is disabled exactly when the box was shown.
        QCOMPARE(tela.cmdClose->isEnabled(), !valor.isEmpty());
        // A product of the guide does not enable it either.
        tela.set_Sopo_Pkey(u"003"_s);
        tela.set_Moty_Pkey(u"0072"_s);
        QCOMPARE(tela.cmdClose->isEnabled(), !valor.isEmpty());
    }
}

void TestFrmDirectSellBelqon::keys()
{
    frm_DirectSell_BELQON tela;
    ModalScript script;
    QWidget *depois_acabamento = nullptr, *depois_preco = nullptr;
    bool antes_info = false;
    bool fechou_antes = true;
    mostrar(tela, script, [&](QDialog& d) {
        // Return in the finish field moves focus to the first cubage field.
        tela.txtAcabamento->setFocus();
        QTest::keyClick(tela.txtAcabamento, Qt::Key_Return);
        depois_acabamento = QApplication::focusWidget();
        tela.txtSell_Pric->setFocus();
        // Typing 12 and then Return keeps the value and leaves focus in the price field.
        QTest::keyClicks(tela.txtSell_Pric, u"12"_s);
        QTest::keyClick(tela.txtSell_Pric, Qt::Key_Return);
        depois_preco = QApplication::focusWidget();
        tela.txtInfo_Adiconal->setFocus();
        // Esc in the additional-information field steps back to the designer; an editable combo
        // may pass focus to its line edit, so both count.
        QTest::keyClick(tela.txtInfo_Adiconal, Qt::Key_Escape);
        antes_info = QApplication::focusWidget() == tela.cboDesigner
            || QApplication::focusWidget() == tela.cboDesigner->lineEdit();
        // Stepping back must not close the screen; only Esc in the product description closes it.
        fechou_antes = !d.isVisible();
        tela.txtDesc_Prod->setFocus();
        QTest::keyClick(tela.txtDesc_Prod, Qt::Key_Escape);
    });
    // Enter moves on, except in the price, where it does nothing; Esc goes back, and in the
    // description closes the screen without saving.
    QCOMPARE(depois_acabamento, tela.txtCubagem[0]);
    QCOMPARE(depois_preco, tela.txtSell_Pric);
    QCOMPARE(tela.txtSell_Pric->value().toDouble(), 12.0);
    QVERIFY(antes_info);
    QVERIFY(!fechou_antes);
    QVERIFY(!tela.isVisible());
    QVERIFY(!tela.Sucess());
}

void TestFrmDirectSellBelqon::activation_data()
{
    QTest::addColumn<bool>("show_factory");
    QTest::newRow("ShowFactory: the type list") << true;
    QTest::newRow("otherwise where it was") << false;
}

void TestFrmDirectSellBelqon::activation()
{
    QFETCH(bool, show_factory);
    frm_DirectSell_BELQON tela;
    // With ShowFactory set, the screen must open with focus on the type list.
    tela.set_ShowFactory(show_factory);
    ModalScript script;
    bool no_tipo = false;
    // Focus is sampled as soon as the screen is active, before any key is sent.
    mostrar(tela, script, [&](QDialog&) { no_tipo = QApplication::focusWidget() == tela.cboTipo_Produto; });
    QCOMPARE(no_tipo, show_factory);
}

void TestFrmDirectSellBelqon::guide_data()
{
    // Each row types a supplier, optionally chooses a type and a name index, then lists what every
    // guide list must hold and whether the name and designer accept typing.
    QTest::addColumn<QString>("fornecedor");
    QTest::addColumn<QString>("tipo"); // chosen after the supplier, when given
    QTest::addColumn<int>("nome"); // index chosen after the type, when not -1
    QTest::addColumn<bool>("guia");
    QTest::addColumn<QStringList>("tipos");
    QTest::addColumn<QString>("tipo_selecionado");
    QTest::addColumn<QStringList>("nomes");
    QTest::addColumn<QString>("nome_texto");
    QTest::addColumn<QStringList>("linhas");
    QTest::addColumn<QString>("linha_selecionada");
    QTest::addColumn<QStringList>("designers");
    QTest::addColumn<QString>("designer_texto");
    QTest::addColumn<bool>("nome_digitavel");
    QTest::addColumn<bool>("designer_digitavel");

    // Every type in description order, the 100-'T' one last, as the no-guide row expects.
    const QStringList todos = { u"CADEIRA"_s, u"MESA"_s, u"POLTRONA"_s, u"SOFÁ"_s, QString(100, u'T') };
    const QStringList linhas = { u"LINHA AÇO"_s, u"LINHA BRONZE"_s, u"LINHA OURO"_s };
    const QString lua = u"LUA D'ÁGUA"_s;

    // Supplier "10" expands to 000010: its two guide types are listed but none is selected, so
    // names, lines and designers stay empty and only the designer takes typing.
    QTest::newRow("two types in order, names not typed")
        << u"10"_s << QString() << -1 << true << QStringList { u"CADEIRA"_s, u"MESA"_s } << QString() << QStringList()
        << QString() << QStringList() << QString() << QStringList() << QString() << false << true;
    // Names are not de-duplicated: three guide rows for LUA D'ÁGUA give three entries after ARCO.
    QTest::newRow("a name held three times is listed three times")
        << u"10"_s << u"MESA"_s << -1 << true << QStringList { u"CADEIRA"_s, u"MESA"_s } << u"MESA"_s
        << QStringList { u"ARCO"_s, lua, lua, lua } << QString() << QStringList() << QString() << QStringList()
        << QString() << false << true;
    // Index 2 picks a LUA D'ÁGUA entry; lines come from that name's rows (1 and 2, listed as AÇO
    // then OURO), designers from the type's rows, with the NULL and empty ones left out.
    QTest::newRow("a name with an apostrophe: the lines of its rows, the type's designers")
        << u"10"_s << u"MESA"_s << 2 << true << QStringList { u"CADEIRA"_s, u"MESA"_s } << u"MESA"_s
        << QStringList { u"ARCO"_s, lua, lua, lua } << lua << QStringList { u"LINHA AÇO"_s, u"LINHA OURO"_s }
        << QString() << QStringList { u"ANA"_s, u"BRUNO"_s } << QString() << false << false;
    // CADEIRA has one guide name, ARCO, which is chosen at once with its single line; its NULL
    // designer leaves the designer list empty and typable.
    QTest::newRow("one name chosen at once, no designer: typed")
        << u"10"_s << u"CADEIRA"_s << -1 << true << QStringList { u"CADEIRA"_s, u"MESA"_s } << u"CADEIRA"_s
        << QStringList { u"ARCO"_s } << u"ARCO"_s << QStringList { u"LINHA BRONZE"_s } << u"LINHA BRONZE"_s
        << QStringList() << QString() << false << true;
    QTest::newRow("one type selected with its names; one designer chosen")
        << u"20"_s << QString() << 0 << true << QStringList { u"POLTRONA"_s } << u"POLTRONA"_s
        << QStringList { u"NUVEM"_s, u"ONDA"_s } << u"NUVEM"_s << QStringList { u"LINHA AÇO"_s } << u"LINHA AÇO"_s
        << QStringList { u"CAIO"_s } << u"CAIO"_s << false << false;
    // One type and one name for 009367: type, name, line and designer are all chosen without any
    // action.
    QTest::newRow("one type, one name: its line and designer stay chosen")
        << u"9367"_s << QString() << -1 << true << QStringList { u"SOFÁ"_s } << u"SOFÁ"_s << QStringList { u"CANTO"_s }
        << u"CANTO"_s << QStringList { u"LINHA OURO"_s } << u"LINHA OURO"_s << QStringList { u"DIVA"_s } << u"DIVA"_s
        << false << false;
    // Without guide rows the screen leaves guide mode and offers every type, every line and the
    // designers of earlier products, with name and designer free to type.
    QTest::newRow("no guide: every type and line, earlier designers")
        << u"30"_s << u"MESA"_s << -1 << false << todos << u"MESA"_s << QStringList() << QString() << linhas
        << QString() << QStringList { u"ZECA"_s } << u"ZECA"_s << true << true;
    // A code of zeros counts as no supplier: all lists stay empty and both fields take typing.
    QTest::newRow("a supplier of zeros is none")
        << u"0"_s << QString() << -1 << false << QStringList() << QString() << QStringList() << QString()
        << QStringList() << QString() << QStringList() << QString() << true << true;
}

void TestFrmDirectSellBelqon::guide()
{
    QFETCH(QString, fornecedor);
    QFETCH(QString, tipo);
    QFETCH(int, nome);
    QFETCH(QString, designer_texto);

    frm_DirectSell_BELQON tela;
    ModalScript script;
    QString nome_depois, designer_depois;
    mostrar(tela, script, [&](QDialog& d) {
        digitar_fornecedor(tela, fornecedor);
        if (!tipo.isEmpty())
            QVERIFY(escolher(tela.cboTipo_Produto, tipo));
        if (nome >= 0)
            tela.cboNome_Produto->setCurrentIndex(nome);
        // QFETCH works inside the lambda because it runs within the test function's call.
        QFETCH(bool, guia);
        QCOMPARE(tela.Modo_Guia(), guia);
        QTEST(descricoes(tela.cboTipo_Produto), "tipos");
        QTEST(selecionado(tela.cboTipo_Produto), "tipo_selecionado");
        QTEST(itens(tela.cboNome_Produto), "nomes");
        QTEST(tela.cboNome_Produto->currentText(), "nome_texto");
        QTEST(descricoes(tela.cboLinhaProduto), "linhas");
        QTEST(selecionado(tela.cboLinhaProduto), "linha_selecionada");
        QStringList designers = itens(tela.cboDesigner);
        // Duplicates are removed before comparing, so only which designers are offered is checked,
        // not how often.
        designers.removeDuplicates();
        QTEST(designers, "designers");
        QCOMPARE(tela.cboDesigner->currentText(), designer_texto);

        // Typing into the name and the designer.
        const QString nome_antes = tela.cboNome_Produto->currentText();
        tela.cboNome_Produto->setFocus();
        // The cursor is put at the end so "X" would be appended; in guide mode the combo refuses
        // it and the text stays.
        tela.cboNome_Produto->lineEdit()->end(false);
        QTest::keyClicks(tela.cboNome_Produto, u"X"_s);
        nome_depois = tela.cboNome_Produto->currentText();
        QFETCH(bool, nome_digitavel);
        QCOMPARE(nome_depois, nome_digitavel ? nome_antes + u"X"_s : nome_antes);
        tela.cboDesigner->setFocus();
        tela.cboDesigner->lineEdit()->end(false);
        QTest::keyClicks(tela.cboDesigner, u"Y"_s);
        designer_depois = tela.cboDesigner->currentText();
        d.reject();
    });
    QFETCH(bool, designer_digitavel);
    // The designer check uses the row's expected text, not the value before typing.
    QCOMPARE(designer_depois, designer_digitavel ? designer_texto + u"Y"_s : designer_texto);
    // The description follows what was chosen or typed.
    QCOMPARE(tela.txtDesc_Prod->text(),
             encomenda::Montar_Descricao(tela.cboTipo_Produto->currentText(), nome_depois, {}, {}, {}).descricao);
}

void TestFrmDirectSellBelqon::supplier_change_notification()
{
    frm_DirectSell_BELQON tela;
    ModalScript script;
    mostrar(tela, script, [&](QDialog& d) {
        digitar_fornecedor(tela, u"20"_s);
        tela.cboNome_Produto->setCurrentIndex(0);
        tela.txtAcabamento->setText(u"LACA"_s);
        // The description joins type, name and finish with single spaces.
        QCOMPARE(tela.txtDesc_Prod->text(), u"POLTRONA NUVEM LACA"_s);
        QCOMPARE(tela.cboDesigner->currentText(), u"CAIO"_s);
        // One key in the code box: the guide's lists go, the designer and the texts stay.
        tela.perFornecedor->code_box()->setFocus();
        tela.perFornecedor->code_box()->end(false);
        // Backspace at the end drops the last digit, so the code no longer names the confirmed
        // supplier and the guide's lists are emptied.
        QTest::keyClick(tela.perFornecedor->code_box(), Qt::Key_Backspace);
        QCOMPARE(tela.cboTipo_Produto->count(), 0);
        QCOMPARE(tela.cboNome_Produto->count(), 0);
        QVERIFY(tela.cboNome_Produto->currentText().isEmpty());
        QCOMPARE(tela.cboLinhaProduto->count(), 0);
        // The designer list keeps the one entry already chosen.
        QCOMPARE(itens(tela.cboDesigner), QStringList { u"CAIO"_s });
        QCOMPARE(tela.cboDesigner->currentText(), u"CAIO"_s);
        QVERIFY(tela.Modo_Guia());
        QCOMPARE(tela.txtDesc_Prod->text(), u"POLTRONA NUVEM LACA"_s);
        // The built texts are not cleared with the lists.
        QCOMPARE(tela.txtDescricaoTecnica->toPlainText(), u"POLTRONA NUVEM LACA"_s);

        // The code corrected back to the same supplier and confirmed: its guide is searched again,
        // so no empty type list stays beside a valid supplier.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_0);
        QCOMPARE(tela.perFornecedor->Code(), u"000020"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The raw item is the description alone.
        QCOMPARE(itens(tela.cboTipo_Produto), QStringList { u"POLTRONA"_s }); // the text, not its hidden key
        QCOMPARE(tela.cboTipo_Produto->currentIndex(), 0);
        QCOMPARE(itens(tela.cboNome_Produto), (QStringList { u"NUVEM"_s, u"ONDA"_s }));
        d.reject();
    });
}

// A read of the guide that fails under the operator's action: the error box, the screen open,
// and the same action works again once the database answers.
void TestFrmDirectSellBelqon::a_failing_read_data()
{
    QTest::addColumn<QString>("passo");
    QTest::newRow("supplier looked up") << u"fornecedor"_s;
    QTest::newRow("type chosen") << u"tipo"_s;
    QTest::newRow("name chosen") << u"nome"_s;
}

void TestFrmDirectSellBelqon::a_failing_read()
{
    QFETCH(QString, passo);
    int vez = 0;
    // The same operator action is run twice: once with the read failing, once with the database
    // answering.
    const auto agir = [&](frm_DirectSell_BELQON& tela) {
        // The field takes a code it has already looked up as checked: the retry names it anew.
        if (passo == u"fornecedor"_s)
            digitar_fornecedor(tela, ++vez == 1 ? u"10"_s : u"000010"_s);
        else if (passo == u"tipo"_s)
            QVERIFY(escolher(tela.cboTipo_Produto, u"MESA"_s));
        else
            tela.cboNome_Produto->setCurrentIndex(0);
    };
    frm_DirectSell_BELQON tela;
    ModalScript script;
    bool aberta = false;
    QStringList tipos, nomes, linhas;
    mostrar(tela, script, [&](QDialog& d) {
        if (passo != u"fornecedor"_s)
            digitar_fornecedor(tela, u"10"_s);
        if (passo == u"nome"_s)
            QVERIFY(escolher(tela.cboTipo_Produto, u"MESA"_s));
        // The error box is answered Ok as soon as it shows; it must be queued before the action
        // that raises it.
        script.answer(platform::ui::press(QMessageBox::Ok));
        // Arms the database to fail, so the read behind agir raises the error box just queued for.
        db->fail_statement(1);
        agir(tela);
        aberta = d.isVisible();
        // Once more, the database answering.
        tela.cboTipo_Produto->setCurrentIndex(-1);
        if (passo == u"nome"_s)
            QVERIFY(escolher(tela.cboTipo_Produto, u"MESA"_s));
        agir(tela);
        tipos = descricoes(tela.cboTipo_Produto);
        nomes = itens(tela.cboNome_Produto);
        linhas = descricoes(tela.cboLinhaProduto);
        d.reject();
    });
    QVERIFY(aberta);
    // Two entries were shown, the second being the error box.
    QCOMPARE(script.shown().size(), 2);
    QVERIFY2(script.shown().at(1).text.startsWith(u"Ocorreu a falha abaixo:"_s), qPrintable(script.shown().at(1).text));
    // After the retry the type list is complete again for supplier 000010.
    QCOMPARE(tipos, (QStringList { u"CADEIRA"_s, u"MESA"_s }));
    if (passo != u"fornecedor"_s)
        QCOMPARE(nomes, (QStringList { u"ARCO"_s, u"LUA D'ÁGUA"_s, u"LUA D'ÁGUA"_s, u"LUA D'ÁGUA"_s }));
    if (passo == u"nome"_s)
        QCOMPARE(linhas, QStringList { u"LINHA BRONZE"_s });
}

void TestFrmDirectSellBelqon::dimensions_data()
{
    // Entries go to L, P and H by index modulo 3, so a six-entry row first sets all three and then
    // edits them; an empty entry skips that field.
    QTest::addColumn<QStringList>("digitados"); // L, P, H in turn; empty leaves the field
    QTest::addColumn<QString>("dimensoes");

    // The decimal is written in the current locale, so the row holds whatever separator the field
    // accepts.
    const QString v = QLocale().toString(10.5, 'f', 1);
    QTest::newRow("L P H") << QStringList { u"10"_s, u"20"_s, u"30"_s } << u"10 x 20 x 30 H"_s;
    QTest::newRow("L H") << QStringList { u"10"_s, u""_s, u"30"_s } << u"10 x 30 H"_s;
    // Depth and height without width gives a leading Ø: "Ø 20 x 30 H".
    QTest::newRow("P H") << QStringList { u""_s, u"20"_s, u"30"_s } << u"Ø 20 x 30 H"_s;
    QTest::newRow("H") << QStringList { u""_s, u""_s, u"30"_s } << u"30 H"_s;
    // A single width or depth shows just its number, without the H suffix used for height.
    QTest::newRow("L") << QStringList { u"10"_s, u""_s, u""_s } << u"10"_s;
    QTest::newRow("P") << QStringList { u""_s, u"20"_s, u""_s } << u"20"_s;
    QTest::newRow("L P") << QStringList { u"10"_s, u"20"_s, u""_s } << u"10 x 20"_s;
    QTest::newRow("a decimal") << QStringList { v, u""_s, u""_s } << v;
    // Setting P to 0 after 10, 20, 30 drops it, giving "10 x 30 H".
    QTest::newRow("P set to 0 after 10, 20, 30")
        << QStringList { u"10"_s, u"20"_s, u"30"_s, u""_s, u"0"_s, u""_s } << u"10 x 30 H"_s;
    // Zero in all three leaves the dimensions empty.
    QTest::newRow("all set to 0") << QStringList { u"10"_s, u"20"_s, u"30"_s, u"0"_s, u"0"_s, u"0"_s } << QString();
}

void TestFrmDirectSellBelqon::dimensions()
{
    QFETCH(QStringList, digitados);
    frm_DirectSell_BELQON tela;
    ModalScript script;
    QStringList mostrados;
    mostrar(tela, script, [&](QDialog& d) {
        for (int i = 0; i < digitados.size(); ++i) {
            if (digitados.at(i).isEmpty())
                continue;
            // i % 3 maps the fourth to sixth entries back onto L, P and H.
            platform::ui::NumericEdit* campo = tela.txtCubagem[i % 3];
            campo->setFocus();
            // Selecting all before typing replaces the previous value instead of appending to it.
            campo->selectAll();
            QTest::keyClicks(campo, digitados.at(i));
            QTest::keyClick(campo, Qt::Key_Return);
        }
        // Moving focus away makes the last field format its value as well.
        tela.txtAcabamento->setFocus(); // every cubage field left
        for (auto* c : tela.txtCubagem)
            mostrados << c->text();
        d.reject();
    });
    QTEST(tela.txtDimensoes->text(), "dimensoes");
    // The description takes the dimensions; the fields show two decimals once left.
    QCOMPARE(tela.txtDesc_Prod->text(), tela.txtDimensoes->text());
    for (int i = 0; i < 3; ++i) {
        const QVariant valor = tela.txtCubagem[i]->value();
        // A field with a value shows it with two decimals and thousands separators; one without
        // shows nothing.
        QCOMPARE(mostrados.at(i),
                 valor.isValid() ? platform::format_value(valor.toDouble(), u"#,##0.00"_s) : QString());
    }
}

void TestFrmDirectSellBelqon::descriptions()
{
    frm_DirectSell_BELQON tela;
    ModalScript script;
    mostrar(tela, script, [&](QDialog& d) {
        // The name alone when nothing else is given.
        digitar_fornecedor(tela, u"30"_s);
        tela.cboNome_Produto->setFocus();
        QTest::keyClicks(tela.cboNome_Produto, u"ARCO"_s);
        QCOMPARE(tela.txtDesc_Prod->text(), u"ARCO"_s);
        QCOMPARE(tela.txtDescricaoTecnica->toPlainText(), u"ARCO"_s);

        // A type of the longest description the register holds (100); the description stops at 120,
        // technical description takes everything.
        QVERIFY(escolher(tela.cboTipo_Produto, QString(100, u'T')));
        tela.cboNome_Produto->setFocus();
        QTest::keyClicks(tela.cboNome_Produto, u"NOME LONGO"_s);
        tela.txtAcabamento->setFocus();
        QTest::keyClicks(tela.txtAcabamento, u"LACA BRANCA FOSCA"_s);
        tela.txtInfo_Adiconal->setFocus();
        QTest::keyClicks(tela.txtInfo_Adiconal, u"PÉS DE FERRO"_s);
        const QString inteira = QString(100, u'T') + u" NOME LONGO LACA BRANCA FOSCA"_s;
        // With 100 'T's, the space, name and finish add up to well past 120, so the description is
        // cut at 120 while the technical description keeps all of it plus the additional
        // information.
        QCOMPARE(tela.txtDesc_Prod->text(), inteira.left(120));
        QCOMPARE(tela.txtDescricaoTecnica->toPlainText(), inteira + u" PÉS DE FERRO"_s);
        // Nobody types into the built texts.
        tela.txtDesc_Prod->setFocus();
        // Keys typed into the built description are ignored.
        QTest::keyClicks(tela.txtDesc_Prod, u"Z"_s);
        QCOMPARE(tela.txtDesc_Prod->text(), inteira.left(120));
        d.reject();
    });
}

void TestFrmDirectSellBelqon::pictures_resized_in_process()
{
    // A 1600 x 1200 picture run through the screen's own resizer, since no resizer is passed to
    // the constructor.
    const QString grande = jpeg(1600, 1200);
    respostas << grande;
    QString tag, rotulo;
    {
        frm_DirectSell_BELQON tela;
        ModalScript script;
        mostrar(tela, script, [&](QDialog& d) {
            apertar(tela.cmdFoto_Abrir[1]);
            rotulo = tela.lblFoto_Dimensao[1]->text();
            d.reject();
        });
        // The slot's path and picture are read inside the block because the screen, destroyed at
        // its end, also removes the resized file.
        tag = tela.Tag(1);
        QVERIFY(tela.Tag(0).isEmpty());
        // The resized picture comes out at 392 x 294, and the label repeats those pixels.
        QCOMPARE(tela.Picture(1).size(), QSize(392, 294));
        QVERIFY(QFile::exists(tag));
    }
    QCOMPARE(rotulo, u"Dimensões: 392 x 294 Pixels"_s);
    QVERIFY(tag.endsWith(u".jpg"_s));
    // The resized copy is written in the temporary folder under a new name ending in .jpg, never
    // over the chosen file.
    QCOMPARE(QFileInfo(tag).absolutePath(), QDir(mod_API::Pasta_Temporaria()).absolutePath());
    QVERIFY(tag != grande);
    // The resized file goes with the screen; the chosen one stays.
    QVERIFY(!QFile::exists(tag));
    QVERIFY(QFile::exists(grande));
}

void TestFrmDirectSellBelqon::pictures_that_do_not_load_data()
{
    // What the resizer answers for the second picture, what the second file dialog answers,
    // whether an error box is expected, and whether slot 0 should change.
    QTest::addColumn<QString>("redimensionado"); // "sem arquivo", "vazio", or "texto" (no picture)
    QTest::addColumn<QString>("escolhido"); // "imagem", "cancelado", "ausente"
    QTest::addColumn<bool>("mensagem");
    QTest::addColumn<bool>("muda");

    QTest::newRow("a name with no file") << u"sem arquivo"_s << u"imagem"_s << true << false;
    QTest::newRow("a file that is no picture") << u"texto"_s << u"imagem"_s << true << false;
    QTest::newRow("no resize: the chosen file") << u"vazio"_s << u"imagem"_s << false << true;
    QTest::newRow("a cancelled dialog keeps the place") << u"vazio"_s << u"cancelado"_s << false << false;
    QTest::newRow("a file that does not exist") << u"vazio"_s << u"ausente"_s << false << false;
}

void TestFrmDirectSellBelqon::pictures_that_do_not_load()
{
    QFETCH(QString, redimensionado);
    QFETCH(QString, escolhido);
    QFETCH(bool, mensagem);
    QFETCH(bool, muda);

    QString nome;
    // A name is reserved for "sem arquivo" and "texto", but only "texto" writes a file to it.
    if (redimensionado != u"vazio"_s)
        nome = temporario(u".jpg"_s);
    if (redimensionado == u"texto"_s) {
        QFile f(nome);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("isto não é uma imagem");
    }
    // The place holds a picture (not resized) before the second choice.
    const QString anterior = jpeg(200, 150);
    respostas << anterior;
    QString novo;
    // "cancelado" queues nothing, so the second open_file gets nullopt; "ausente" queues a path
    // that was never written.
    if (escolhido == u"imagem"_s)
        respostas << (novo = jpeg(300, 100));
    else if (escolhido == u"ausente"_s)
        respostas << mod_API::Pasta_Temporaria() + u"nao_existe.jpg"_s;

    // Resizer answers in turn: empty for the first picture, then the reserved name for the second.
    frm_DirectSell_BELQON tela(nullptr, std::make_unique<RedimensionadorFila>(QStringList { QString(), nome }));
    ModalScript script;
    QString rotulo;
    script.answer([&](QDialog& d) {
        // Two presses on the same slot: the first loads the earlier picture, the second tries the
        // new choice.
        apertar(tela.cmdFoto_Abrir[0]);
        apertar(tela.cmdFoto_Abrir[0]);
        rotulo = tela.lblFoto_Dimensao[0]->text();
        d.reject();
    });
    if (mensagem)
        script.answer(platform::ui::press(QMessageBox::Ok));
    platform::ui::run_modal(tela);
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));

    // Only an empty resizer answer with a valid chosen file replaces the picture; every other row
    // keeps the earlier one, its path, size and label.
    if (muda) {
        QCOMPARE(tela.Tag(0), novo);
        QCOMPARE(rotulo, u"Dimensões: 300 x 100 Pixels"_s);
    } else {
        QCOMPARE(tela.Tag(0), anterior);
        QCOMPARE(tela.Picture(0).size(), QSize(200, 150));
        QCOMPARE(rotulo, u"Dimensões: 200 x 150 Pixels"_s);
    }
    QStringList textos;
    for (const auto& s : script.shown())
        if (s.title == mod_Coletor::TITULO_SISTEMA)
            textos << s.text;
    if (!mensagem) {
        QCOMPARE(textos, QStringList());
        return;
    }
    // The message, two line breaks and why the file did not load.
    QCOMPARE(textos.size(), 1);
    // The box starts with the fixed message and two line breaks, and something must follow them.
    const QString inicio = kImagemInvalida + u"\n\n"_s;
    QVERIFY2(textos.first().startsWith(inicio), qPrintable(textos.first()));
    QVERIFY(textos.first().size() > inicio.size());
}

void TestFrmDirectSellBelqon::pictures_cleared_and_stretched()
{
    respostas << jpeg(800, 600);
    // The resizer always answers an empty name, so the 800 x 600 file is used unresized.
    frm_DirectSell_BELQON tela(nullptr, std::make_unique<RedimensionadorFila>(QStringList()));
    ModalScript script;
    QList<QSize> tamanhos;
    QString rotulo;
    mostrar(tela, script, [&](QDialog& d) {
        // Ticked before a picture is opened: the picture box already has the fitted size.
        apertar(tela.chkFoto_Redimensionar[0]);
        tamanhos << tela.imgFoto[0]->size();
        apertar(tela.cmdFoto_Abrir[0]);
        // Loading the picture keeps that fitted size and stretches the picture to fill it.
        tamanhos << tela.imgFoto[0]->size();
        QVERIFY(tela.imgFoto[0]->hasScaledContents());
        apertar(tela.chkFoto_Redimensionar[0]);
        // Unticking returns the box to the picture's own 800 x 600.
        tamanhos << tela.imgFoto[0]->size();
        // cmdFoto_Novo clears slot 0: its tag becomes "EXCLUIR" and its picture null.
        apertar(tela.cmdFoto_Novo[0]);
        rotulo = tela.lblFoto_Dimensao[0]->text();
        d.reject();
    });
    using platform::ui::px;
    QCOMPARE(tamanhos, QList<QSize>({ QSize(px(4350), px(3225)), QSize(px(4350), px(3225)), QSize(800, 600) }));
    QCOMPARE(tela.Tag(0), u"EXCLUIR"_s);
    QVERIFY(tela.Picture(0).isNull());
    // A cleared slot's label ends without "Pixels", while slot 1, never touched, still shows "0 x
    // 0 Pixels".
    QCOMPARE(rotulo, u"Dimensões: 0 x 0"_s);
    QCOMPARE(tela.lblFoto_Dimensao[1]->text(), u"Dimensões: 0 x 0 Pixels"_s);
}

void TestFrmDirectSellBelqon::screenshots()
{
    // Runs only when a folder is named in COLETOR_SCREENSHOT_DIR; otherwise it is skipped.
    const QString pasta = qEnvironmentVariable("COLETOR_SCREENSHOT_DIR");
    if (pasta.isEmpty())
        QSKIP("COLETOR_SCREENSHOT_DIR not set");
    // Two pictures queued: the first goes to slot 0 and the second to slot 1, which has its resize
    // box ticked first.
    respostas << jpeg(1600, 1200) << jpeg(640, 480);
    frm_DirectSell_BELQON tela;
    ModalScript script;
    mostrar(tela, script, [&](QDialog& d) {
        digitar_fornecedor(tela, u"10"_s);
        QVERIFY(escolher(tela.cboTipo_Produto, u"MESA"_s));
        tela.cboNome_Produto->setCurrentIndex(1);
        tela.cboLinhaProduto->setCurrentIndex(0);
        tela.txtAcabamento->setText(u"LACA BRANCA"_s);
        tela.txtCubagem[0]->set_value(120);
        tela.txtCubagem[1]->set_value(80);
        tela.txtCubagem[2]->set_value(75);
        tela.txtInfo_Adiconal->setText(u"TAMPO DE VIDRO"_s);
        tela.txtReferencia_Fornecedor->setText(u"MS-120"_s);
        tela.txtSell_Pric->set_value(1890.5);
        apertar(tela.cmdFoto_Abrir[0]);
        apertar(tela.chkFoto_Redimensionar[1]);
        apertar(tela.cmdFoto_Abrir[1]);
        QVERIFY(d.grab().save(QDir(pasta).filePath(u"frm_DirectSell_BELQON_foto.png"_s)));
        // The second picture is taken after switching to the tab at index 1.
        tela.tabDescartavel->select(1);
        QVERIFY(d.grab().save(QDir(pasta).filePath(u"frm_DirectSell_BELQON_fiscal.png"_s)));
        d.reject();
    });
}

// Supplies main, creating the QApplication the widgets and key events need.
QTEST_MAIN(TestFrmDirectSellBelqon)
#include "tst_frm_directsell_belqon.moc"
