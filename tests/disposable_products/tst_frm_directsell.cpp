// The disposable-product screen worked by keys through the modal seam: its load, its keys, the
// rules of its choice fields, its buttons, the picture dialog's round trip, the lookups through
// the search service, the pending-items window, the load of a stored product and the opener's
// whole road.
#include "core/frmAutorizacao.h"
#include "core/mod_API.h"
#include "core/mod_Coletor.h"
#include "disposable_products/Fabrica_Telas.h"
#include "disposable_products/frm_DirectSell.h"
#include "disposable_products/frm_DirectSell_Foto.h"
#include "platform/ui/CodeDescriptionEdit.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/enter_presses.h"
#include "platform/ui/modal.h"
#include "tests/disposable_products/tela_falsa.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using platform::ui::ModalScript;
using platform::ui::press;

namespace {

// Runs frm_DirectSell through key presses and button presses, with a ModalScript answering each
// modal in the order it opens. The screen is one of these modals, and script.shown() keeps each
// modal's text and title for the checks. Every test gets a new shared database from
// cadastro_basico, the authorisation window, the DEMO database name, and a file dialog that
// answers from arquivos. cleanup removes the dialog, the screen factory and the authorisation
// window. kSemFabricante is the warning expected when no default manufacturer is configured.
const QString kSemFabricante = u"Atenção! Não existe nenhum fabricante padrão configurado para os Produtos "
                               u"Especiais. Contacte o suporte técnico."_s;

// A file dialog whose answers are queued; an unanswered call counts as cancelled.
class DialogoRoteirizado : public platform::ui::FileDialog
{
public:
    // Holds a reference to the test's own list, so files added to arquivos after construction are
    // still answered in order.
    explicit DialogoRoteirizado(QStringList& respostas)
        : m_respostas(respostas)
    {
    }
    std::optional<QString> open_file(QWidget*, const QString&, const QString&, const QString&) override
    {
        // Each call takes the first queued path. An empty queue returns nullopt, which the screen
        // receives as a cancelled dialog.
        return m_respostas.isEmpty() ? std::nullopt : std::optional<QString>(m_respostas.takeFirst());
    }

private:
    QStringList& m_respostas;
};

// Saves a picture only when COLETOR_SCREENSHOT_DIR is set; if the save fails, the test fails.
void capturar(QWidget& w, const QString& nome)
{
    const QString pasta = qEnvironmentVariable("COLETOR_SCREENSHOT_DIR");
    if (!pasta.isEmpty())
        QVERIFY(w.grab().save(QDir(pasta).filePath(nome)));
}

// A key pressed in a control that has the screen's focus.
void tecla(QWidget* controle, Qt::Key k)
{
    // Focus first, so the key reaches the control the way a user's would, with focus handling
    // included.
    controle->setFocus();
    QTest::keyClick(controle, k);
}

// Fails with the button's object name when it is absent. The button is pressed with Space rather
// than click(), so enabled state and focus matter as they would for a user.
void apertar(QWidget& janela, const QString& nome)
{
    auto* botao = janela.findChild<QPushButton*>(nome);
    QVERIFY2(botao, qPrintable(nome));
    botao->setFocus();
    QTest::keyClick(botao, Qt::Key_Space);
}

// A combo with no selection reads "<nenhum>", which tells it apart from a selected entry with
// empty text.
QString lista(QComboBox* combo)
{
    return combo->currentIndex() < 0 ? u"<nenhum>"_s : combo->currentText();
}

} // namespace

class TestFrmDirectSell : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    // Paths returned by the scripted file dialog; emptied in each init.
    QStringList arquivos;

    // Form_Load fills the lists and defaults without showing the screen. Exibir later opens it as
    // a modal.
    std::unique_ptr<frm_DirectSell> tela_carregada()
    {
        auto tela = std::make_unique<frm_DirectSell>();
        tela->Form_Load();
        return tela;
    }

    // Settings that make every list of a new product start filled.
    void padroes_completos()
    {
        for (const auto& [chave, valor] :
             { std::pair { u"CAD_PROD_DEFA_UN"_s, u"UN"_s }, std::pair { u"CAD_PROD_DEFA_SPED"_s, u"00"_s },
               std::pair { u"CAD_PROD_DEFA_CST_ICMS_A"_s, u"0"_s },
               std::pair { u"CAD_PROD_DEFA_CST_ICMS_B"_s, u"00"_s }, std::pair { u"CAD_PROD_DEFA_CST_PIS"_s, u"01"_s },
               std::pair { u"CAD_PROD_DEFA_CST_COFINS"_s, u"01"_s },
               std::pair { u"CAD_PROD_DEFA_ALIQ_BASE_ICMS"_s, u"100"_s } })
            ajuste(*db, chave, valor);
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        cadastro_basico(*db);
        instalar_janela_autorizacao();
        mod_Coletor::gsDatabase_Name = u"DEMO"_s;
        arquivos.clear();
        // The dialog borrows arquivos by reference, so cleanup clears it while the list still
        // exists.
        platform::ui::set_file_dialog(std::make_unique<DialogoRoteirizado>(arquivos));
        platform::ui::enter_presses_focused_button();
    }
    void cleanup()
    {
        platform::ui::set_file_dialog(nullptr);
        Cls_Product_DirectSell::Definir_Tela({});
        Cls_Security::Definir_Janela_Autorizacao({});
        db.reset();
    }

    void carga_listas_e_selecoes()
    {
        ajuste(*db, u"CAD_PROD_DEFA_UN"_s, u"UN"_s);
        ModalScript script;
        auto tela = tela_carregada();
        // With the manufacturer configured, loading shows no modal.
        QVERIFY(script.shown().isEmpty());
        QVERIFY(tela->cmdClose->isEnabled());
        QVERIFY(!tela->perFabricante->isEnabled());
        // FACTORY_DEFAULT fills the manufacturer with code 000001 and leaves the field disabled.
        QCOMPARE(tela->perFabricante->Code() + u'|' + tela->perFabricante->Description(), u"000001|ACME"_s);
        QCOMPARE(tela->windowTitle(), u"Geração de Produto Descartável"_s);
        QCOMPARE(tela->tabDescartavel->currentIndex(), 0);
        QCOMPARE(tela->mskClass_Fiscal->Text(), u"0000.00.00"_s);
        QCOMPARE(tela->txtBase_ICMS->text(), QString()); // no setting: the design value goes too
        QVERIFY(tela->optCode_Automatico->isChecked() && !tela->txtCodigo->isEnabled());
        QVERIFY(tela->optTipo_ProdutoAcabado->isChecked() && !tela->txtTax3_Rate->isEnabled());

        // Keyed entries show their text, not the key hidden after it.
        QCOMPARE(tela->cboPadrao->count(), 1);
        QCOMPARE(lista(tela->cboPadrao), u"Descartáveis"_s);
        QCOMPARE(lista(tela->cboUnidade), u"UN - Unidade"_s); // never "UNI"
        QCOMPARE(tela->cboUnidade->count(), 3);
        QCOMPARE(lista(tela->cboCST_IPI), u"<ITEM NÃO SUJEITO AO IPI>"_s);
        QCOMPARE(tela->cboCST_IPI->count(), 3);
        QCOMPARE(lista(tela->cboHistorico), u"<< ESTE PRODUTO OU SERVIÇO NÃO POSSUI HISTÓRICO OU EXCESSÃO FISCAL >>"_s);
        QCOMPARE(tela->cboHistorico->itemText(1), u"H1 - Isenção [Isento]"_s);
        QCOMPARE(lista(tela->cboHistorico_Usar), u"<nenhum>"_s);
        QVERIFY(!tela->cboHistorico_Usar->isEnabled());
        // The usage list has 31 entries but stays disabled with no selection while no history is
        // chosen.
        QCOMPARE(tela->cboHistorico_Usar->count(), 31);
        for (QComboBox* vazia : { tela->cboSituacao_Trib_A, tela->cboSituacao_Trib_B, tela->cboCST_PIS,
                                  tela->cboCST_COFINS, tela->cboSPED_Tipo })
            QCOMPARE(lista(vazia), u"<nenhum>"_s);
        // The SPED list has two entries but starts unselected, because no SPED setting exists
        // here.
        QCOMPARE(tela->cboSPED_Tipo->count(), 2);
        capturar(*tela, u"frm_DirectSell_fiscal.png"_s);
        tela->tabDescartavel->setCurrentIndex(1);
        capturar(*tela, u"frm_DirectSell_outros.png"_s);
    }

    // The two names carrying BELQON_DORVIA, whatever their case, open the second page; plain
    // BELQON opens the first.
    void pagina_outros_pelo_nome_do_banco_data()
    {
        QTest::addColumn<QString>("banco");
        QTest::addColumn<int>("pagina");
        QTest::newRow("BELQON_DORVIA2") << u"BELQON_DORVIA2"_s << 1;
        QTest::newRow("minúsculas") << u"belqon_dorvia_x"_s << 1;
        QTest::newRow("outro banco") << u"BELQON"_s << 0;
    }
    void pagina_outros_pelo_nome_do_banco()
    {
        QFETCH(QString, banco);
        QFETCH(int, pagina);
        mod_Coletor::gsDatabase_Name = banco;
        ModalScript script;
        QCOMPARE(tela_carregada()->tabDescartavel->currentIndex(), pagina);
    }

    void fabricante_padrao_ausente_data()
    {
        QTest::addColumn<QString>("ajuste");
        QTest::newRow("sem ajuste") << QString();
        QTest::newRow("fabricante desconhecido") << u"01000099"_s;
    }
    // With no setting, or one naming no manufacturer, a single OK message with the system title
    // appears during load and the save is disabled.
    void fabricante_padrao_ausente()
    {
        QFETCH(QString, ajuste);
        db->exec(u"DELETE FROM KYX_Setting WHERE sett_pkey = 'FACTORY_DEFAULT'"_s);
        if (!ajuste.isEmpty())
            ::ajuste(*db, u"FACTORY_DEFAULT"_s, ajuste);
        padroes_completos();
        ModalScript script;
        script.answer(press(QMessageBox::Ok));
        auto tela = tela_carregada();
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().at(0).text, kSemFabricante);
        QCOMPARE(script.shown().at(0).title, mod_Coletor::TITULO_SISTEMA);
        QVERIFY(!tela->cmdClose->isEnabled());

        // A manufacturer chosen afterwards does not give the save back, nor does Enter in the buy price.
        tela->set_ShowFactory(true);
        QVERIFY(tela->perFabricante->isEnabled());
        tela->perFabricante->setCode(u"1"_s);
        tela->perFabricante->ForceSearch(1);
        QCOMPARE(tela->perFabricante->Description(), u"ACME"_s);
        tela->txtDesc_Prod->setText(u"Caneta"_s);
        tela->mskClass_Fiscal->setText(u"12345678"_s);
        QVERIFY(!tela->cmdClose->isEnabled());
        // Enter in the buy price would otherwise save. Here it shows no new modal and writes no
        // product.
        tecla(tela->txtBuy_Price, Qt::Key_Return);
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Product"_s).toInt(), 0);
        QVERIFY(script.failures().isEmpty());
    }

    // A name with '@' is child@parent; the child is searched inside the named parent, as with the
    // code box of perFornecedor.
    void enter_e_esc_movem_o_foco_data()
    {
        QTest::addColumn<QString>("de");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QString>("para");
        QTest::newRow("Enter na descrição") << u"txtDesc_Prod"_s << int(Qt::Key_Return) << u"txtDescricaoTecnica"_s;
        QTest::newRow("Enter na descrição técnica")
            << u"txtDescricaoTecnica"_s << int(Qt::Key_Return) << u"txtCode@perFornecedor"_s;
        // Enter from cboPadrao passes over the disabled txtCodigo and lands on optCode_Manual.
        QTest::newRow("Enter do padrão salta o código desabilitado")
            << u"cboPadrao"_s << int(Qt::Key_Enter) << u"optCode_Manual"_s;
        QTest::newRow("Enter no preço de venda") << u"txtSell_Pric"_s << int(Qt::Key_Return) << u"txtBuy_Price"_s;
        QTest::newRow("Enter na alíquota do IPI") << u"txtAliquota_IPI"_s << int(Qt::Key_Return) << u"cboCST_IPI"_s;
        // Enter on a button moves on here too: it presses nothing.
        QTest::newRow("Enter no Salvar") << u"cmdClose"_s << int(Qt::Key_Return) << u"cmdCancelar"_s;
        QTest::newRow("Esc na descrição técnica")
            << u"txtDescricaoTecnica"_s << int(Qt::Key_Escape) << u"txtDesc_Prod"_s;
        QTest::newRow("Esc no fornecedor")
            << u"txtCode@perFornecedor"_s << int(Qt::Key_Escape) << u"txtDescricaoTecnica"_s;
        // Esc moves focus backwards and passes over the disabled ISSQN field.
        QTest::newRow("Esc na NCM salta o ISSQN desabilitado")
            << u"mskClass_Fiscal"_s << int(Qt::Key_Escape) << u"cboCST_COFINS"_s;
    }
    void enter_e_esc_movem_o_foco()
    {
        QFETCH(QString, de);
        QFETCH(int, tecla);
        QFETCH(QString, para);
        ModalScript script;
        auto tela = tela_carregada();
        const auto controle = [&](const QString& nome) -> QWidget* {
            if (nome.contains(u'@'))
                return tela->findChild<QWidget*>(nome.section(u'@', 1))->findChild<QWidget*>(nome.section(u'@', 0, 0));
            return tela->findChild<QWidget*>(nome);
        };
        // The first answer runs while the screen is open: it presses the key and checks the focus,
        // then Cancel. The Yes below answers the quit question that follows.
        script.answer([&](QDialog& d) {
            ::tecla(controle(de), Qt::Key(tecla));
            QCOMPARE(d.focusWidget(), controle(para));
            QVERIFY(d.isVisible()); // Esc elsewhere than in the description goes back only
            apertar(d, u"cmdCancelar"_s);
        });
        script.answer(press(QMessageBox::Yes));
        tela->Exibir();
        QVERIFY(script.failures().isEmpty());
        // A cancelled screen reports no success.
        QVERIFY(!tela->Sucess());
    }

    // The settings give the product ICMS 18, base 100, IPI 5 and CST 41, so the test can see which
    // values service mode clears.
    void tipo_do_item()
    {
        ajuste(*db, u"CAD_PROD_DEFA_ALIQ_ICMS"_s, u"18"_s);
        ajuste(*db, u"CAD_PROD_DEFA_ALIQ_BASE_ICMS"_s, u"100"_s);
        ajuste(*db, u"CAD_PROD_DEFA_ALIQ_IPI"_s, u"5"_s);
        ajuste(*db, u"CAD_PROD_DEFA_CST_ICMS_B"_s, u"41"_s);
        ModalScript script;
        auto tela = tela_carregada();
        tela->mskClass_Fiscal->setText(u"12345678"_s);
        QCOMPARE(lista(tela->cboSituacao_Trib_B), u"41 - Não tributada"_s);

        // Service mode clears and disables the ICMS and IPI fields, the NCM and both ICMS
        // situations, and enables only the ISS rate.
        tecla(tela->optTipo_Servico, Qt::Key_Space);
        QVERIFY(tela->optTipo_Servico->isChecked());
        for (auto* campo : { tela->txtAliquota_ICMS, tela->txtBase_ICMS, tela->txtAliquota_IPI }) {
            QCOMPARE(campo->value().toDouble(), 0.0);
            QVERIFY(!campo->isEnabled());
        }
        QCOMPARE(tela->mskClass_Fiscal->Text(), u"____.__.__"_s);
        QVERIFY(!tela->mskClass_Fiscal->isEnabled());
        QCOMPARE(lista(tela->cboSituacao_Trib_A) + u'|' + lista(tela->cboSituacao_Trib_B), u"<nenhum>|<nenhum>"_s);
        QVERIFY(!tela->cboSituacao_Trib_A->isEnabled() && !tela->cboSituacao_Trib_B->isEnabled());
        QVERIFY(tela->txtTax3_Rate->isEnabled());
        tela->txtTax3_Rate->setText(u"5"_s);

        // Back to a finished product, the fields are enabled again but keep 0 and the empty mask.
        // Both situations come back as 0 and 00 rather than the 41 of the setting, and the ISS
        // rate is cleared and disabled.
        tecla(tela->optTipo_ProdutoAcabado, Qt::Key_Space);
        for (auto* campo : { tela->txtAliquota_ICMS, tela->txtBase_ICMS, tela->txtAliquota_IPI }) {
            QCOMPARE(campo->value().toDouble(), 0.0); // not given back
            QVERIFY(campo->isEnabled());
        }
        QCOMPARE(tela->mskClass_Fiscal->Text(), u"____.__.__"_s);
        QVERIFY(tela->mskClass_Fiscal->isEnabled());
        QCOMPARE(lista(tela->cboSituacao_Trib_A) + u'|' + lista(tela->cboSituacao_Trib_B),
                 u"0 - Nacional|00 - Tributada"_s);
        QVERIFY(!tela->txtTax3_Rate->isEnabled());
        QCOMPARE(tela->txtTax3_Rate->value().toDouble(), 0.0);
    }

    void codigo_historico_e_descricao()
    {
        ModalScript script;
        auto tela = tela_carregada();
        tela->txtCodigo->setText(u"X-1"_s);
        // Manual code enables txtCodigo and moves focus to it. Automatic disables it without
        // clearing its text.
        tecla(tela->optCode_Manual, Qt::Key_Space);
        QVERIFY(tela->txtCodigo->isEnabled());
        QCOMPARE(tela->focusWidget(), tela->txtCodigo);
        tecla(tela->optCode_Automatico, Qt::Key_Space);
        QVERIFY(!tela->txtCodigo->isEnabled());
        QCOMPARE(tela->txtCodigo->text(), u"X-1"_s); // its text stays

        // A history at index 2 enables its usage list preset to SEMPRE. Back at index 0, the list
        // is disabled and left unselected.
        tela->cboHistorico->setCurrentIndex(2);
        QVERIFY(tela->cboHistorico_Usar->isEnabled());
        QCOMPARE(lista(tela->cboHistorico_Usar), u"SEMPRE"_s);
        tela->cboHistorico_Usar->setCurrentIndex(28);
        tela->cboHistorico->setCurrentIndex(0);
        QVERIFY(!tela->cboHistorico_Usar->isEnabled());
        QCOMPARE(lista(tela->cboHistorico_Usar), u"<nenhum>"_s);

        // Typing the description overwrites the technical description with the same text; typing
        // in the technical description leaves the description alone.
        tela->txtDescricaoTecnica->setPlainText(u"digitado antes"_s);
        tela->txtDesc_Prod->setFocus();
        QTest::keyClicks(tela->txtDesc_Prod, u"Caneta"_s);
        QCOMPARE(tela->txtDescricaoTecnica->toPlainText(), u"Caneta"_s);
        tela->txtDescricaoTecnica->setFocus();
        tela->txtDescricaoTecnica->moveCursor(QTextCursor::End);
        QTest::keyClicks(tela->txtDescricaoTecnica, u" azul"_s);
        QCOMPARE(tela->txtDesc_Prod->text(), u"Caneta"_s);
        QVERIFY(tela->txtDescricaoTecnica->toPlainText().endsWith(u" azul"_s));
    }

    // Cancel asks whether to quit. No keeps the screen open, and the second Cancel asks again, so
    // shown() holds the screen at 0 and two questions at 1 and 2.
    void fechar_pergunta()
    {
        ModalScript script;
        auto tela = tela_carregada();
        script.answer([&](QDialog& d) {
            apertar(d, u"cmdCancelar"_s);
            QVERIFY(d.isVisible());
            apertar(d, u"cmdCancelar"_s);
        });
        script.answer(press(QMessageBox::No));
        script.answer(press(QMessageBox::Yes));
        tela->Exibir();
        QVERIFY(script.failures().isEmpty());
        QCOMPARE(script.shown().at(1).text, u"Confirma desistência?"_s);
        QCOMPARE(script.shown().at(2).text, u"Confirma desistência?"_s);
        QVERIFY(!tela->Sucess());
    }

    // Yes saves and closes the screen. No and Cancel keep it open; its own Cancel is then
    // confirmed by the extra Yes below.
    void salvar_sim_nao_cancelar_data()
    {
        QTest::addColumn<int>("resposta");
        QTest::addColumn<bool>("grava");
        QTest::newRow("Sim") << int(QMessageBox::Yes) << true;
        QTest::newRow("Não") << int(QMessageBox::No) << false;
        QTest::newRow("Cancelar") << int(QMessageBox::Cancel) << false;
    }
    void salvar_sim_nao_cancelar()
    {
        QFETCH(int, resposta);
        QFETCH(bool, grava);
        padroes_completos();
        ModalScript script;
        auto tela = tela_carregada();
        bool desabilitado_na_pergunta = false;
        // Types description and price in the open screen and presses Save. When the answer
        // refuses, the screen must still be open with Save enabled again.
        script.answer([&](QDialog& d) {
            tela->txtDesc_Prod->setFocus();
            QTest::keyClicks(tela->txtDesc_Prod, u"Caneta"_s);
            tela->txtSell_Pric->setFocus();
            QTest::keyClicks(tela->txtSell_Pric, u"10"_s);
            tela->mskClass_Fiscal->setText(u"12345678"_s);
            apertar(d, u"cmdClose"_s);
            if (!grava) {
                QVERIFY(d.isVisible());
                QVERIFY(tela->cmdClose->isEnabled());
                apertar(d, u"cmdCancelar"_s);
            }
        });
        // Records that Save is disabled while the question is open, then gives the row's answer.
        script.answer([&](QDialog& d) {
            desabilitado_na_pergunta = !tela->cmdClose->isEnabled();
            press(QMessageBox::StandardButton(resposta))(d);
        });
        if (!grava)
            script.answer(press(QMessageBox::Yes));
        tela->Exibir();
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QCOMPARE(script.shown().at(1).text, u"Confirma a gravação dos dados?"_s);
        QVERIFY(desabilitado_na_pergunta);
        QCOMPARE(tela->Sucess(), grava);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Product"_s).toInt(), grava ? 1 : 0);
        // The first product saved in a new database gets key ##00000000000001.
        QCOMPARE(tela->CurrentKey(), grava ? u"##00000000000001"_s : QString());
        if (grava)
            QVERIFY(!tela->cmdClose->isEnabled()); // stays disabled after a save
    }

    // Alt+S pressed right after a code is typed, the focus still in its box: the code is looked
    // up before the checks, which judge what the save would write.
    void salvar_com_codigo_nao_confirmado_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("pendencia");
        QTest::addColumn<QString>("fornecedor");
        QTest::newRow("fabricante desconhecido")
            << u"perFabricante"_s << u"99"_s << u"Fabricante ou Marca do Produto"_s << QString();
        QTest::newRow("fornecedor exigido digitado") << u"perFornecedor"_s << u"7"_s << QString() << u"01000007"_s;
        QTest::newRow("fornecedor exigido desconhecido")
            << u"perFornecedor"_s << u"8"_s
            << u"O campo \"Fornecedor Preferencial\" é de preenchimento obrigatório (forçado via parâmetro)"_s
            << QString();
    }
    // Ctrl+A selects the code already in the box so the typed code replaces it. Alt+S then saves
    // with the focus still in that box.
    void salvar_com_codigo_nao_confirmado()
    {
        QFETCH(QString, campo);
        QFETCH(QString, codigo);
        QFETCH(QString, pendencia);
        QFETCH(QString, fornecedor);
        padroes_completos();
        if (campo == u"perFornecedor"_s)
            ajuste(*db, u"DS_FORCAR_PRECO"_s, u"1"_s);
        ModalScript script;
        auto tela = tela_carregada();
        tela->set_ShowFactory(true);
        // A supplier found earlier: the code typed over it must be judged, not its description.
        if (campo == u"perFornecedor"_s) {
            tela->perFornecedor->setCode(u"0"_s);
            tela->perFornecedor->ForceSearch(1);
            QCOMPARE(tela->perFornecedor->Description(), u"Fornecedor Zero"_s);
        }
        QStringList itens;
        script.answer([&](QDialog& d) {
            d.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&d));
            tela->txtDesc_Prod->setFocus();
            QTest::keyClicks(QApplication::focusWidget(), u"Caneta"_s);
            tela->txtSell_Pric->setFocus();
            QTest::keyClicks(QApplication::focusWidget(), u"10"_s);
            tela->mskClass_Fiscal->setText(u"12345678"_s);
            tela->findChild<QWidget*>(campo)->setFocus();
            QWidget* caixa = QApplication::focusWidget();
            QCOMPARE(caixa, tela->findChild<platform::ui::CodeDescriptionEdit*>(campo)->code_box());
            QTest::keyClick(caixa, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(caixa, codigo);
            QTest::keyClick(caixa, Qt::Key_S, Qt::AltModifier);
            // The shortcut clicks once its button has shown the press.
            QTRY_VERIFY(!tela->cmdClose->isDown());
            if (d.isVisible()) {
                QVERIFY(tela->cmdClose->isEnabled());
                apertar(d, u"cmdCancelar"_s);
            }
        });
        // Without a pending item the only modal after the screen is the save question. Otherwise
        // the pending window comes first and is read, then the quit question is answered.
        if (pendencia.isEmpty()) {
            script.answer(press(QMessageBox::Yes));
        } else {
            script.answer([&](QDialog& d) {
                auto* grade = d.findChild<QTableWidget*>(u"rptPendencias"_s);
                QVERIFY(grade);
                for (int i = 0; i < grade->rowCount(); ++i)
                    itens << (grade->item(i, 0) ? grade->item(i, 0)->text() : QString());
                apertar(d, u"cmdCancelar"_s);
            });
            script.answer(press(QMessageBox::Yes));
        }
        tela->Exibir();
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        if (!pendencia.isEmpty()) {
            QCOMPARE(itens, QStringList { pendencia });
            QVERIFY(!tela->Sucess());
            QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Product"_s).toInt(), 0);
            return;
        }
        QVERIFY(tela->Sucess());
        // Only supplier rows get here: the manufacturer stays the default, key 01000001, and the
        // code typed in the supplier box decides the stored supplier (7 gives 01000007).
        QCOMPARE(db->raw_text(u"SELECT prod_fact_fkey FROM Product"_s), u"01000001"_s);
        QCOMPARE(db->raw_text(u"SELECT proq_dist_fkey FROM Product_Quotation"_s), fornecedor);
    }

    // A supplier's name of 40 characters shows whole beside its code.
    void fornecedor_de_nome_longo_inteiro()
    {
        // 40 characters: the width is checked against the whole name.
        const QString nome = u"FORNECEDORA NACIONAL DE EMBALAGENS LTDA."_s;
        db->exec(u"INSERT INTO Distributor (dist_pkey, dist_code, dist_desc) VALUES ('01000040', '000040', '%1')"_s.arg(
            nome));
        ModalScript script;
        auto tela = tela_carregada();
        script.answer([&](QDialog& d) {
            d.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&d));
            tela->perFornecedor->setFocus();
            QTest::keyClicks(QApplication::focusWidget(), u"40"_s);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(tela->perFornecedor->Description(), nome);
            auto* descricao = tela->perFornecedor->findChild<QLineEdit*>(u"txtDescription"_s);
            QVERIFY(descricao);
            QStyleOptionFrame opcao;
            opcao.initFrom(descricao);
            // Width the style needs to show the whole name in a line edit: the text's advance plus
            // the frame and margins.
            const int cabe
                = descricao->style()
                      ->sizeFromContents(QStyle::CT_LineEdit, &opcao,
                                         QSize(descricao->fontMetrics().horizontalAdvance(nome), 0), descricao)
                      .width();
            QVERIFY2(descricao->width() >= cabe, qPrintable(u"%1 < %2"_s.arg(descricao->width()).arg(cabe)));
            capturar(d, u"frm_DirectSell_fornecedor.png"_s);
            // Closing with reject ends Exibir without a save.
            d.reject();
        });
        tela->Exibir();
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
    }

    // With complete defaults and the price forced, an empty screen leaves exactly three items:
    // description, price and supplier.
    void pendencias_na_janela()
    {
        padroes_completos();
        ajuste(*db, u"DS_FORCAR_PRECO"_s, u"1"_s);
        ModalScript script;
        auto tela = tela_carregada();
        QStringList itens;
        script.answer([&](QDialog& d) {
            apertar(d, u"cmdClose"_s);
            // Refused: the screen stays, its save button usable again.
            QVERIFY(d.isVisible());
            QVERIFY(tela->cmdClose->isEnabled());
            apertar(d, u"cmdCancelar"_s);
        });
        script.answer([&](QDialog& d) {
            auto* grade = d.findChild<QTableWidget*>(u"rptPendencias"_s);
            QVERIFY(grade);
            for (int i = 0; i < grade->rowCount(); ++i)
                itens << (grade->item(i, 0) ? grade->item(i, 0)->text() : QString());
            // Authorise stays disabled in the pending window for these items.
            QVERIFY(!d.findChild<QPushButton*>(u"cmdAutorizar"_s)->isEnabled());
            capturar(d, u"frm_DirectSell_pendencias.png"_s);
            apertar(d, u"cmdCancelar"_s);
        });
        script.answer(press(QMessageBox::Yes));
        tela->Exibir();
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QCOMPARE(itens,
                 (QStringList { u"Descrição do Produto ou Serviço"_s,
                                u"O campo \"Preço de Venda\" é de preenchimento obrigatório (forçado via parâmetro)"_s,
                                u"O campo \"Fornecedor Preferencial\" é de preenchimento obrigatório (forçado via "
                                u"parâmetro)"_s }));
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Product"_s).toInt(), 0);
    }

    void fotos_ida_e_volta()
    {
        QTemporaryDir pasta;
        const QString jpeg = pasta.filePath(u"foto.jpg"_s);
        QImage quadro(80, 60, QImage::Format_RGB32);
        quadro.fill(Qt::darkCyan);
        QVERIFY(quadro.save(jpeg, "JPG"));
        ModalScript script;
        auto tela = tela_carregada();
        arquivos << jpeg;
        QStringList tags_recebidas;
        // First visit: a file for the small picture, the large one cleared, confirmed.
        script.answer([&](QDialog& d) {
            // Opens the queued JPEG for the small picture and clears the large one, whose tag
            // becomes EXCLUIR.
            apertar(d, u"cmdFoto_Abrir(0)"_s);
            apertar(d, u"cmdFoto_Novo(1)"_s);
            capturar(d, u"frm_DirectSell_foto.png"_s);
            apertar(d, u"cmdClose"_s);
        });
        tecla(tela->cmdFoto, Qt::Key_Space);
        // The small picture's tag holds the file's absolute path, and the image shown keeps its
        // 80×60 size.
        QCOMPARE(tela->imgFoto[0]->property("Tag").toString(), QFileInfo(jpeg).absoluteFilePath());
        QCOMPARE(tela->imgFoto[1]->property("Tag").toString(), u"EXCLUIR"_s);
        QCOMPARE(tela->imgFoto[0]->pixmap().size(), QSize(80, 60));

        // Second visit, confirmed untouched: the tags come back as they went.
        script.answer([&](QDialog& d) {
            // On the second visit the dialog receives the tags and picture from the screen, so
            // pressing confirm unchanged writes back what went in.
            auto& foto = static_cast<frm_DirectSell_Foto&>(d);
            tags_recebidas << foto.Tag(0) << foto.Tag(1);
            QCOMPARE(foto.Picture(0).size(), QSize(80, 60));
            apertar(d, u"cmdClose"_s);
        });
        tecla(tela->cmdFoto, Qt::Key_Space);
        QCOMPARE(tags_recebidas, (QStringList { QFileInfo(jpeg).absoluteFilePath(), u"EXCLUIR"_s }));
        QCOMPARE(tela->imgFoto[0]->property("Tag").toString(), QFileInfo(jpeg).absoluteFilePath());

        // A cancelled visit changes nothing.
        script.answer([&](QDialog& d) {
            // Clearing the small picture and then cancelling leaves its tag and image as they
            // were.
            apertar(d, u"cmdFoto_Novo(0)"_s);
            apertar(d, u"cmdCancelar"_s);
        });
        tecla(tela->cmdFoto, Qt::Key_Space);
        QCOMPARE(tela->imgFoto[0]->property("Tag").toString(), QFileInfo(jpeg).absoluteFilePath());
        QCOMPARE(tela->imgFoto[0]->pixmap().size(), QSize(80, 60));
        QVERIFY(script.failures().isEmpty());
    }

    void consultas_pela_pesquisa()
    {
        ModalScript script;
        auto tela = tela_carregada();
        // The supplier chosen in the search dialog by its filter and Enter.
        script.answer([&](QDialog& d) {
            auto* filtro = d.findChild<QLineEdit*>(u"txtFiltro"_s);
            QVERIFY(filtro);
            filtro->setFocus();
            QTest::keyClicks(filtro, u"Sete"_s);
            capturar(d, u"frm_DirectSell_pesquisa.png"_s);
            QTest::keyClick(filtro, Qt::Key_Return);
        });
        QTest::mouseClick(tela->perFornecedor->search_button(), Qt::LeftButton);
        QCOMPARE(tela->perFornecedor->Code() + u'|' + tela->perFornecedor->Description(), u"000007|Fornecedor Sete"_s);
        QCOMPARE(tela->perFornecedor->Key(), u"01000007"_s);
        QVERIFY(tela->perFornecedor->Valid());

        // A manufacturer search given up: not valid, the field as it was.
        tela->set_ShowFactory(true);
        // Escape in the manufacturer search leaves the field invalid but with its earlier code and
        // description.
        script.answer([&](QDialog& d) {
            QCOMPARE(d.windowTitle(), u"Fabricantes"_s);
            QTest::keyClick(d.findChild<QLineEdit*>(u"txtFiltro"_s), Qt::Key_Escape);
        });
        QTest::mouseClick(tela->perFabricante->search_button(), Qt::LeftButton);
        QVERIFY(!tela->perFabricante->Valid());
        QCOMPARE(tela->perFabricante->Code() + u'|' + tela->perFabricante->Description(), u"000001|ACME"_s);

        // Codes typed and left: the supplier of zeros shows no code, the customer is not zero-filled.
        tela->perFornecedor->setCode(u"0"_s);
        tela->perFornecedor->ForceSearch(1);
        QCOMPARE(tela->perFornecedor->Code() + u'|' + tela->perFornecedor->Description(), u"|Fornecedor Zero"_s);
        QCOMPARE(tela->perFornecedor->Key(), u"01000000"_s);
        tela->perCliente->setCode(u"42"_s);
        tela->perCliente->ForceSearch(1);
        QVERIFY(!tela->perCliente->Valid());
        tela->perCliente->setCode(u"0042"_s);
        tela->perCliente->ForceSearch(1);
        QCOMPARE(tela->perCliente->Description(), u"Cliente 42"_s);
        QVERIFY(script.failures().isEmpty());
    }

    void carga_de_produto_inexistente_e_depois_grava()
    {
        padroes_completos();
        ModalScript script;
        auto tela = tela_carregada();
        // A key of no product leaves CurrentKey empty. It still sets the screen for editing:
        // pattern and code options disabled, buy price hidden, history frame disabled, customer
        // mask group hidden.
        tela->KYXLoad(u"##00000000000099"_s);
        QCOMPARE(tela->CurrentKey(), QString());
        QVERIFY(!tela->cboPadrao->isEnabled() && !tela->optCode_Automatico->isEnabled()
                && !tela->optCode_Manual->isEnabled());
        QVERIFY(tela->txtBuy_Price->isHidden() && tela->lblBuy_Price->isHidden());
        QVERIFY(!tela->fraHistorico->isEnabled());
        QVERIFY(tela->grpMascaraCliente->isHidden());
        tela->txtDesc_Prod->setText(u"Caneta"_s);
        tela->txtSell_Pric->setText(u"3"_s);
        tela->mskClass_Fiscal->setText(u"12345678"_s);
        script.answer(press(QMessageBox::Yes));
        // Saving after that creates a new product with the first key, not the unknown key.
        tela->cmdClose_Click();
        QVERIFY(tela->Sucess());
        QCOMPARE(tela->CurrentKey(), u"##00000000000001"_s);
        QCOMPARE(db->scalar(u"SELECT prod_desc FROM Product"_s).toString(), u"Caneta"_s);
    }

    void carga_de_produto_gravado()
    {
        QTemporaryDir temporaria;
        QVERIFY(temporaria.isValid());
        // TMPDIR points the load's temporary picture files at a directory the test can check; it
        // is unset again right after the load.
        qputenv("TMPDIR", temporaria.path().toLocal8Bit());
        const auto png = [](QSize tamanho) {
            QImage quadro(tamanho, QImage::Format_RGB32);
            quadro.fill(Qt::red);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            quadro.save(&buffer, "PNG");
            return bytes;
        };
        // Padded and blank-trailed values ('UN ', '99 ', ' Bia ', ' 12345678 ') and two PNGs of
        // different sizes show how the load trims, masks and matches each column.
        db->connection().execute(
            u"INSERT INTO Product (prod_pkey, prod_sell_price, prod_fact_fkey, prod_desc, prod_desc_tecn, prod_unit, "
            u"prod_service, prod_trib_situ_a, prod_trib_situ, prod_fisc_clas, prod_csti_fkey, prod_spti_fkey, "
            u"prod_designer, prod_picture_small, prod_picture_large) VALUES ('##00000000000005', 12.5, '01000001', "
            u"' Caneta azul ', 'Caneta azul, tinta gel', 'UN ', 0, '1', '41', ' 12345678 ', '50', '99 ', ' Bia ', "
            u"?, ?)"_s,
            nullptr, { png(QSize(30, 20)), png(QSize(60, 40)) });
        ModalScript script;
        auto tela = tela_carregada();
        tela->KYXLoad(u"##00000000000005"_s);
        qunsetenv("TMPDIR");

        QCOMPARE(tela->CurrentKey(), u"##00000000000005"_s);
        QCOMPARE(tela->txtDesc_Prod->text(), u"Caneta azul"_s);
        QCOMPARE(tela->txtDescricaoTecnica->toPlainText(), u"Caneta azul, tinta gel"_s); // survives R6
        QCOMPARE(lista(tela->cboUnidade), u"<nenhum>"_s); // stored with a blank: matches nothing
        QCOMPARE(lista(tela->cboSituacao_Trib_A) + u'|' + lista(tela->cboSituacao_Trib_B),
                 u"1 - Estrangeira|41 - Não tributada"_s);
        QCOMPARE(lista(tela->cboCST_IPI), u"50 - Tributada"_s);
        QCOMPARE(lista(tela->cboSPED_Tipo), u"99 - Outras"_s);
        QCOMPARE(tela->mskClass_Fiscal->Text(), u"1234.56.78"_s);
        QCOMPARE(tela->txtSell_Pric->value().toDouble(), 12.5);
        QCOMPARE(tela->cboDesigner->currentText(), u"Bia"_s);
        // Each picture keeps its own size, so small and large are not swapped.
        QCOMPARE(tela->imgFoto[0]->pixmap().size(), QSize(30, 20));
        QCOMPARE(tela->imgFoto[1]->pixmap().size(), QSize(60, 40));
        capturar(*tela, u"frm_DirectSell_edicao.png"_s);
        // Both pictures passed through temporary files, and none is left behind.
        QVERIFY(QDir(temporaria.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
        QVERIFY(script.failures().isEmpty());
    }

    // instalar_telas_descartaveis makes Create open the real frm_DirectSell as the scripted modal.
    void create_por_teclas()
    {
        padroes_completos();
        instalar_telas_descartaveis();
        ModalScript script;
        script.answer([&](QDialog& d) {
            auto& tela = static_cast<frm_DirectSell&>(d);
            d.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&d));
            QCOMPARE(tela.txtDesc_Prod->text(), u"Caneta"_s);
            // Create puts the given description and the padded NCM into the screen, masked as
            // 1234.56.78. The focus stays on the description.
            QCOMPARE(d.focusWidget(), tela.txtDesc_Prod); // the manufacturer may be chosen
            QCOMPARE(tela.mskClass_Fiscal->Text(), u"1234.56.78"_s);
            QVERIFY(tela.perFabricante->isEnabled());
            tela.txtSell_Pric->setFocus();
            QTest::keyClicks(tela.txtSell_Pric, u"10"_s);
            QTest::keyClick(tela.txtSell_Pric, Qt::Key_Return);
            QCOMPARE(d.focusWidget(), tela.txtBuy_Price);
            QTest::keyClicks(tela.txtBuy_Price, u"4,5"_s);
            // Enter in the buy price starts the save. The Yes below answers its question.
            QTest::keyClick(tela.txtBuy_Price, Qt::Key_Return); // saves
        });
        script.answer(press(QMessageBox::Yes));
        Cls_Product_DirectSell produto;
        produto.Create(true, {}, u"Caneta"_s, u" 12345678 "_s);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QVERIFY(produto.Sucess());
        QCOMPARE(produto.CurrentKey(), u"##00000000000001"_s);
        // The row read back shows the trimmed and masked NCM, the price 10, the cost 4,5 stored as
        // 4.5, and the default unit UN.
        QCOMPARE(db->raw_text(u"SELECT prod_desc || '|' || prod_sell_price || '|' || prod_buy__pric || '|' || "
                              u"prod_fisc_clas || '|' || prod_unit FROM Product"_s),
                 u"Caneta|10|4.5|1234.56.78|UN"_s);
    }

    void create_esc_na_descricao()
    {
        padroes_completos();
        instalar_telas_descartaveis();
        ModalScript script;
        script.answer([&](QDialog& d) {
            auto& tela = static_cast<frm_DirectSell&>(d);
            // Esc in the description closes the screen at once, with no quit question.
            tecla(tela.txtDesc_Prod, Qt::Key_Escape);
        });
        Cls_Product_DirectSell produto;
        // A key set beforehand is cleared by a create that ends without a save.
        produto.setCurrentKey(u"anterior"_s);
        produto.Create(false);
        QVERIFY(script.failures().isEmpty());
        QCOMPARE(script.shown().size(), 1); // no question asked
        QVERIFY(!produto.Sucess());
        QCOMPARE(produto.CurrentKey(), QString());
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Product"_s).toInt(), 0);
    }
};

// A widget main, since the screens, dialogs and key presses need a QApplication.
QTEST_MAIN(TestFrmDirectSell)
#include "tst_frm_directsell.moc"
