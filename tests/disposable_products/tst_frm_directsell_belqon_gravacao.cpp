// The made-to-order screen's save and load, worked by keys through the modal seam against an
// in-memory database: a product put together and saved, a stored product loaded through the
// opener (another family refused unless allowed, a height alone).
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "disposable_products/frm_DirectSell_BELQON.h"
#include "platform/ui/CodeDescriptionEdit.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/TabControl.h"
#include "platform/ui/modal.h"
#include "products/Cls_Product_DirectSell.h"
#include "tests/disposable_products/tela_encomenda_falsa.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using platform::ui::ModalScript;

namespace {

// Activates the dialog and waits until it really is the active window, so that the key clicks sent
// afterwards reach its widgets; if it never becomes active, the check fails the test and leaves
// this helper early.
void ativar(QDialog& d)
{
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
}

// Gives the field focus, types the text and ends with Return, so whatever the screen does on
// Return runs just as it would for a user typing.
void digitar(QWidget* campo, const QString& texto)
{
    campo->setFocus();
    QTest::keyClicks(campo, texto);
    QTest::keyClick(campo, Qt::Key_Return);
}

// Returns the first row whose text starts with the given prefix, or -1 when no row matches;
// handing -1 to setCurrentIndex leaves the list with nothing chosen. A prefix is used because the
// rows carry more than the visible name, as the left(9) comparison on the product line further
// down shows.
int indice(const QComboBox* lista, const QString& inicio)
{
    for (int i = 0; i < lista->count(); ++i)
        if (lista->itemText(i).startsWith(inicio))
            return i;
    return -1;
}

// Keeps, in the order they were shown, only the texts of the messages titled with the system
// title; an empty list therefore means that no system message appeared at all.
QStringList textos(const ModalScript& script)
{
    QStringList t;
    for (const auto& s : script.shown())
        if (s.title == mod_Coletor::TITULO_SISTEMA)
            t << s.text;
    return t;
}

} // namespace

// Each test gets its own shared database, filled by cadastro_encomenda, and the fake authorization
// window. The global hooks that tests set are undone in cleanup so that none of them leaks into
// the next test.
class TestFrmDirectSellBelqonGravacao : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    // Opens the stored product through the opener (the made-to-order database) and runs the
    // steps on the screen it shows.
    void abrir(const QString& chave, const QVariant& alteracao, ModalScript& script,
               const std::function<void(frm_DirectSell_BELQON&)>& passos)
    {
        // This global stays set after the call returns; it is cleared only in cleanup.
        mod_Coletor::gsDatabase_Name = u"BELQON_DORVIA"_s;
        frm_DirectSell_BELQON* aberta = nullptr;
        // The factory makes Create build a real frm_DirectSell_BELQON and keeps a raw pointer to
        // it in aberta. The opener owns the screen, so aberta is only used inside the script
        // answer, while the screen is still shown.
        Cls_Product_DirectSell::Definir_Tela([&](VarianteTelaDescartavel) -> std::unique_ptr<TelaProdutoDescartavel> {
            auto tela = std::make_unique<frm_DirectSell_BELQON>();
            aberta = tela.get();
            return tela;
        });
        // Runs when the opened screen shows modally. The steps read what they need into captured
        // variables, and reject then closes the screen so that Create can return.
        script.answer([&](QDialog& d) {
            passos(*aberta);
            d.reject();
        });
        Cls_Product_DirectSell ds;
        // Only the key and the change flag vary here; the flag is the value that another_family
        // tries out.
        ds.Create(false, chave, {}, {}, {}, {}, alteracao);
        // Checked only after Create returns, so that every failure the script recorded while the
        // screen was open is reported at once, one per line.
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
    }

private slots:
    void init()
    {
        // The database is made first, because cadastro_encomenda fills it with the made-to-order
        // register before the fake window is installed.
        db = std::make_unique<testsupport::SharedDatabase>();
        cadastro_encomenda(*db);
        JanelaFalsa::instalar();
    }
    void cleanup()
    {
        // Every hook a test may have set is reset here (the authorization window, the screen
        // factory and the database name) before the database itself is dropped.
        Cls_Security::Definir_Janela_Autorizacao({});
        Cls_Product_DirectSell::Definir_Tela({});
        mod_Coletor::gsDatabase_Name.clear();
        db.reset();
    }

    void saved_from_the_guide();
    void fiscal_history_applies_always();
    void checks_and_save_called_on_the_screen();
    void refused_by_the_checks();
    void another_family_data();
    void another_family();
    void a_height_alone();
};

// The pending-item window with its release button disabled: nobody may release them.
void ninguem_libera()
{
    // Each time the authorization window is asked for, a new fake is built with its release button
    // off; cleanup resets this factory to empty.
    Cls_Security::Definir_Janela_Autorizacao([] {
        auto janela = std::make_unique<JanelaFalsa>();
        janela->set_cmdAutorizar_Enabled(false);
        return janela;
    });
}

// A product of the supplier's guide put together by keys, every check satisfied.
void montar_da_guia(frm_DirectSell_BELQON& tela)
{
    // Typing supplier 7 and pressing Return must switch the screen into guide mode, which is
    // checked before any list that depends on the guide is used.
    digitar(tela.perFornecedor->code_box(), u"7"_s);
    QVERIFY(tela.Modo_Guia());
    // The type is set before the name, so the name is picked from the list as it stands after the
    // type has changed; a missing prefix gives -1 and leaves the list empty.
    tela.cboTipo_Produto->setCurrentIndex(indice(tela.cboTipo_Produto, u"MESA"_s));
    tela.cboNome_Produto->setCurrentIndex(indice(tela.cboNome_Produto, u"LUA"_s));
    digitar(tela.txtAcabamento, u"LACA"_s);
    // The third cubage field; a value of 30 here alone becomes "30 H" in the saved texts, as the
    // checks after the save show.
    digitar(tela.txtCubagem[2], u"30"_s);
    digitar(tela.txtReferencia_Fornecedor, u"REF-1"_s);
    // Taking the first entry of each of these lists fills their required fields; the fiscal class
    // is set straight into the mask rather than typed.
    for (QComboBox* lista :
         { tela.cboUnidade, tela.cboSituacao_Trib_A, tela.cboSituacao_Trib_B, tela.cboCST_PIS, tela.cboCST_COFINS })
        lista->setCurrentIndex(0);
    mod_Coletor::Definir_Texto_Mascara(tela.mskClass_Fiscal, u"12345678"_s);
    digitar(tela.txtSell_Pric, u"10"_s);
}

void TestFrmDirectSellBelqonGravacao::saved_from_the_guide()
{
    frm_DirectSell_BELQON tela;
    ModalScript script;
    // The answers run in the order the dialogs appear: first the screen itself, then its
    // confirmation question, which is answered Yes.
    script.answer([&](QDialog& d) {
        ativar(d);
        montar_da_guia(tela);
        // The name chosen from the guide brought its line and designer.
        QCOMPARE(tela.cboLinhaProduto->currentText().left(9), u"LINHA AÇO"_s);
        QCOMPARE(tela.cboDesigner->currentText(), u"ANA"_s);
        tela.cmdClose->setFocus();
        // Space on the focused close button clicks it, and that click is what raises the save
        // question.
        QTest::keyClick(tela.cmdClose, Qt::Key_Space);
    });
    script.answer(platform::ui::press(QMessageBox::Yes));
    platform::ui::run_modal(tela);
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));

    // The confirmation is the only system message shown: no check raised a message of its own.
    QCOMPARE(textos(script), QStringList { u"Confirma a gravação dos dados?"_s });
    QVERIFY(tela.Sucess());
    QVERIFY(!tela.isVisible());
    const QString chave = tela.CurrentKey();
    // The first key given out in an empty Product table.
    QCOMPARE(chave, u"##00000000000001"_s);
    // The description joins type, name, dimensions and finish ("MESA" "LUA" "30 H" "LACA"); the
    // dimensions are stored on their own as "30 H", and the designer ANA comes from the guide.
    QCOMPARE(db->raw_text(u"SELECT prod_desc || '|' || prod_dimensoes || '|' || prod_designer FROM Product "
                          u"WHERE prod_pkey = '##00000000000001'"_s),
             u"MESA LUA 30 H LACA|30 H|ANA"_s);
    // The name chosen from the guide is also stored in the extension table's first text field.
    QCOMPARE(db->raw_text(u"SELECT prext_varchar_01 FROM Product_Extensao WHERE prext_prod_fkey = "
                          u"'##00000000000001'"_s),
             u"LUA"_s);
}

// A fiscal history chosen by keys applies "SEMPRE" (the first entry, none, clears it); the save
// button is disabled while its question is open, and the history is saved with its use.
void TestFrmDirectSellBelqonGravacao::fiscal_history_applies_always()
{
    frm_DirectSell_BELQON tela;
    ModalScript script;
    QStringList usos;
    bool desabilitado_na_pergunta = false;
    script.answer([&](QDialog& d) {
        ativar(d);
        montar_da_guia(tela);
        // The history fields are on the second tab, so it is opened with a mouse click before the
        // history list takes focus.
        QTest::mouseClick(tela.tabDescartavel->item_button(1), Qt::LeftButton);
        tela.cboHistorico->setFocus();
        QCOMPARE(QApplication::focusWidget(), tela.cboHistorico);
        // Down chooses the first real history, which fills the use list with SEMPRE and enables
        // it; Up goes back to the empty entry, which clears and disables it; the final Down keeps
        // a history for the save.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        usos << tela.cboHistorico_Usar->currentText() + u'|'
                + (tela.cboHistorico_Usar->isEnabled() ? u"on"_s : u"off"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        usos << tela.cboHistorico_Usar->currentText() + u'|'
                + (tela.cboHistorico_Usar->isEnabled() ? u"on"_s : u"off"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        // Polls until the dialog is gone or the button is no longer held down, so the click from
        // the Alt+S shortcut has finished before this answer returns.
        QTRY_VERIFY(!d.isVisible() || !tela.cmdClose->isDown());
    });
    script.answer([&](QDialog& d) {
        // This answer runs while the save question is open, and records whether the save button
        // was disabled at that moment.
        desabilitado_na_pergunta = !tela.cmdClose->isEnabled();
        platform::ui::press(QMessageBox::Yes)(d);
    });
    platform::ui::run_modal(tela);
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
    QCOMPARE(usos, (QStringList { u"SEMPRE|on"_s, u"|off"_s }));
    QVERIFY(desabilitado_na_pergunta);
    QVERIFY(tela.Sucess());
    // History 12 from the register is stored together with the use chosen as SEMPRE, saved as S.
    QCOMPARE(db->raw_text(u"SELECT prhi_hifs_id || '|' || prhi_uso FROM Product_Historicos_Fiscais WHERE "
                          u"prhi_prod_fkey = '##00000000000001'"_s),
             u"12|S"_s);
}

// The checks and the save the save button runs, called on the screen by a caller of its own:
// the checks read what the screen shows, the save writes it and gives the new key.
void TestFrmDirectSellBelqonGravacao::checks_and_save_called_on_the_screen()
{
    // Nobody may release the pending items.
    ninguem_libera();
    frm_DirectSell_BELQON tela;
    ModalScript script;
    bool sem_linha = true, completo = false, gravou = false;
    script.answer([&](QDialog& d) {
        ativar(d);
        montar_da_guia(tela);
        const int linha = tela.cboLinhaProduto->currentIndex();
        // With the line list cleared, ValuesValidation fails on the required line field; the
        // pending item goes to the fake window, whose release button is off. The line is then
        // restored before the second check.
        tela.cboLinhaProduto->setCurrentIndex(-1);
        sem_linha = tela.ValuesValidation();
        tela.cboLinhaProduto->setCurrentIndex(linha);
        completo = tela.ValuesValidation();
        // KYXSave is called directly, and no Yes answer is queued for it; it must still write the
        // product and report success.
        gravou = tela.KYXSave();
        d.reject();
    });
    platform::ui::run_modal(tela);
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
    QVERIFY(!sem_linha);
    // Exactly one pending item: the missing product line.
    QCOMPARE(JanelaFalsa::itens.size(), 1);
    QVERIFY(JanelaFalsa::itens.first().startsWith(u"O campo \"Linha do Produto\" é de preenchimento obrigatório."_s));
    QVERIFY(completo);
    QVERIFY(gravou);
    QCOMPARE(tela.CurrentKey(), u"##00000000000001"_s);
    QCOMPARE(db->raw_text(u"SELECT prod_desc FROM Product WHERE prod_pkey = '##00000000000001'"_s),
             u"MESA LUA 30 H LACA"_s);
}

void TestFrmDirectSellBelqonGravacao::refused_by_the_checks()
{
    // Nobody may release the pending items: the save stops before its question.
    JanelaFalsa::botao_habilitado = false;
    ninguem_libera();
    frm_DirectSell_BELQON tela;
    ModalScript script;
    bool aberta = false, habilitado = false;
    script.answer([&](QDialog& d) {
        ativar(d);
        tela.cmdClose->setFocus();
        // The save is pressed on an empty screen; the screen must stay open, its button enabled
        // again, with no question asked and no row written.
        QTest::keyClick(tela.cmdClose, Qt::Key_Space);
        aberta = d.isVisible();
        habilitado = tela.cmdClose->isEnabled();
        d.reject();
    });
    platform::ui::run_modal(tela);
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
    QVERIFY(aberta);
    QVERIFY(habilitado);
    QVERIFY(!tela.Sucess());
    QVERIFY(!JanelaFalsa::itens.isEmpty());
    QCOMPARE(textos(script), QStringList());
    QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Product"_s).toInt(), 0);
}

void TestFrmDirectSellBelqonGravacao::another_family_data()
{
    QTest::addColumn<QVariant>("alteracao");
    QTest::addColumn<bool>("salva");
    // Only an explicit true lets the screen save a product of another family; no value at all
    // behaves like false.
    QTest::newRow("not given") << QVariant() << false;
    QTest::newRow("False") << QVariant(false) << false;
    QTest::newRow("True allows it") << QVariant(true) << true;
}

void TestFrmDirectSellBelqonGravacao::another_family()
{
    QFETCH(QVariant, alteracao);
    QFETCH(bool, salva);
    // Product 5 belongs to another family and stores its finish and name with surrounding blanks,
    // which must come back trimmed as "LACA" and "LUA". The preferred quotation from supplier
    // 01000007 is what shows up as supplier code 000007.
    db->exec(u"INSERT INTO Product (prod_pkey, prod_desc, prod_fal3_fkey, prod_tipr_fkey, prod_lnprd_id, "
             u"prod_acabamento, prod_dimensoes) VALUES ('##00000000000005', 'Outro', '01000001', 'T2', 2, ' LACA ', "
             u"'antigo')"_s);
    db->exec(u"INSERT INTO Product_Quotation (proq_prod_fkey, proq_dist_fkey, proq_preferencial) VALUES "
             u"('##00000000000005', '01000007', 1)"_s);
    db->exec(u"INSERT INTO Product_Extensao (prext_prod_fkey, prext_varchar_01, prext_varchar_02) VALUES "
             u"('##00000000000005', ' LUA ', ' com gaveta ')"_s);

    ModalScript script;
    // When the save is refused, an OK answer is queued first: the refusal message comes before the
    // screen's own answer.
    if (!salva)
        script.answer(platform::ui::press(QMessageBox::Ok));
    // Starts as the opposite of the expected value, so the comparison fails if the steps never
    // ran.
    bool habilitado = !salva;
    QString descricao, tecnica, tipo, nome, linha, fornecedor;
    abrir(u"##00000000000005"_s, alteracao, script, [&](frm_DirectSell_BELQON& tela) {
        habilitado = tela.cmdClose->isEnabled();
        fornecedor = tela.perFornecedor->Code();
        tipo = tela.cboTipo_Produto->currentText().left(4);
        nome = tela.cboNome_Produto->currentText();
        linha = tela.cboLinhaProduto->currentText().left(9);
        descricao = tela.txtDesc_Prod->text();
        tecnica = tela.txtDescricaoTecnica->toPlainText();
        // For a loaded product the history frame stays disabled, yet the screen is still in guide
        // mode.
        QVERIFY(!tela.fraHistorico->isEnabled());
        QVERIFY(tela.Modo_Guia());
    });
    // The screen is filled either way; only the save is refused.
    QCOMPARE(habilitado, salva);
    QCOMPARE(textos(script),
             salva ? QStringList()
                   : QStringList { u"Este item não é um item de encomenda e portanto não pode ser alterado por essa "
                                   u"tela."_s });
    QCOMPARE(fornecedor, u"000007"_s);
    QCOMPARE(tipo, u"MESA"_s);
    QCOMPARE(nome, u"LUA"_s);
    QCOMPARE(linha, u"LINHA AÇO"_s);
    // The dimensions text follows the stored cubage (none here), not the stored text.
    QCOMPARE(descricao, u"MESA LUA LACA"_s);
    // The technical text adds the stored extra information, trimmed, after the description.
    QCOMPARE(tecnica, u"MESA LUA LACA com gaveta"_s);
}

void TestFrmDirectSellBelqonGravacao::a_height_alone()
{
    // Product 6 holds only a height of 30. Its dimension text is rebuilt as "30 H" over the stored
    // "antigo", and with no type, name or finish that is the whole description. No message appears
    // for this family even though no change flag is given.
    db->exec(u"INSERT INTO Product (prod_pkey, prod_desc, prod_fal3_fkey, prod_cubagem_altura, prod_dimensoes) "
             u"VALUES ('##00000000000006', 'Alto', '01999999', 30, 'antigo')"_s);
    ModalScript script;
    QList<QVariant> valores;
    QString dimensoes, descricao;
    abrir(u"##00000000000006"_s, {}, script, [&](frm_DirectSell_BELQON& tela) {
        for (auto* c : tela.txtCubagem)
            valores << c->value();
        dimensoes = tela.txtDimensoes->text();
        descricao = tela.txtDesc_Prod->text();
        QVERIFY(tela.cmdClose->isEnabled());
    });
    QCOMPARE(textos(script), QStringList());
    QCOMPARE(valores, (QList<QVariant> { 0.0, 0.0, 30.0 }));
    QCOMPARE(dimensoes, u"30 H"_s);
    QCOMPARE(descricao, u"30 H"_s);
}

// QTEST_MAIN creates the QApplication that the widgets and modal dialogs need.
QTEST_MAIN(TestFrmDirectSellBelqonGravacao)
#include "tst_frm_directsell_belqon_gravacao.moc"
