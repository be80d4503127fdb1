#pragma once

#include "disposable_products/DirectSell_Tela.h"
#include "disposable_products/DirectSell_Valores.h"
#include "products/Cls_Product_DirectSell.h"

#include <QDialog>
#include <QImage>
#include <array>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace platform::ui {
class CodeDescriptionEdit;
class MaskedEdit;
class NumericEdit;
} // namespace platform::ui

// The disposable-product screen: creates one disposable product or edits a stored one. It
// gathers its controls into the rules' values, calls the rules (load, lookups, checks, save)
// and shows the values again. The opener loads it (Form_Load), may fill it from a product
// (KYXLoad), hands it the manufacturer flag, a description and an NCM, shows it and reads
// Sucess and CurrentKey.
class frm_DirectSell : public QDialog, public disposable_products::TelaDirectSell, public TelaProdutoDescartavel
{
    Q_OBJECT

public:
    explicit frm_DirectSell(QWidget* parent = nullptr);
    ~frm_DirectSell() override;

    // The screen's load: lists, fiscal defaults and the default manufacturer's check (its
    // warning, and the save refused for the screen's life when it does not resolve). Errors
    // reach the caller.
    void Form_Load();

    // ---- the opener's members
    void set_Moty_Pkey(const QString&) override { }
    void set_Sopo_Pkey(const QString&) override { }
    void KYXLoad(const QString& sProd_Pkey) override;
    void set_ShowFactory(bool value) override;
    void set_txtDesc_Prod(const QString& text) override;
    void set_mskClass_Fiscal(const QString& text) override;
    void Exibir() override;
    bool Sucess() const override { return m_v.Sucess; }
    QString CurrentKey() const override { return m_v.CurrentKey; }

    // The save button's flow: validation, confirmation, save; the screen closes after a save.
    void cmdClose_Click();
    bool ValuesValidation();
    bool KYXSave();

    // The values as the controls hold them now.
    const disposable_products::ValoresDirectSell& Valores();

    // ---- what the rules ask the screen to show
    void Avisar(const QString& texto) override;
    void Avisar_Critico(const QString& texto) override;
    void Exibir_Erro(const platform::Error& erro) override;
    bool Perguntar(const QString& texto) override;
    Resposta Perguntar_Sim_Nao_Cancelar(const QString& texto) override;
    QString Pesquisa_Generica(const QString& tabela, const QString& campo_pesquisa, const QString& campo_retorno,
                              const QString& condicao, const QString& complemento, const QString& titulo) override;
    QString Pesquisa_Fornecedor() override;
    QString Pesquisa_Cliente() override;

    // ---- controls (the system's names)
    platform::ui::CodeDescriptionEdit* perFabricante = nullptr;
    QRadioButton* optCode_Automatico = nullptr;
    QComboBox* cboPadrao = nullptr;
    QRadioButton* optCode_Manual = nullptr;
    QLineEdit* txtCodigo = nullptr;
    QLineEdit* txtDesc_Prod = nullptr;
    QPlainTextEdit* txtDescricaoTecnica = nullptr;
    platform::ui::CodeDescriptionEdit* perFornecedor = nullptr;
    QLineEdit* txtReferencia_Fornecedor = nullptr;
    QRadioButton* optTipo_ProdutoAcabado = nullptr;
    QRadioButton* optTipo_Servico = nullptr;
    QComboBox* cboUnidade = nullptr;
    platform::ui::NumericEdit* txtSell_Pric = nullptr;
    QLabel* lblBuy_Price = nullptr;
    platform::ui::NumericEdit* txtBuy_Price = nullptr;
    QComboBox* cboSPED_Tipo = nullptr;
    QTabWidget* tabDescartavel = nullptr;

    platform::ui::NumericEdit* txtAliquota_ICMS = nullptr;
    platform::ui::NumericEdit* txtBase_ICMS = nullptr;
    platform::ui::NumericEdit* txtAliquota_IPI = nullptr;
    platform::ui::NumericEdit* txtAliquota_PIS = nullptr;
    platform::ui::NumericEdit* txtAliquota_COFINS = nullptr;
    platform::ui::NumericEdit* txtTax3_Rate = nullptr;
    QComboBox* cboSituacao_Trib_A = nullptr;
    QComboBox* cboSituacao_Trib_B = nullptr;
    QComboBox* cboCST_IPI = nullptr;
    QComboBox* cboCST_PIS = nullptr;
    QComboBox* cboCST_COFINS = nullptr;
    platform::ui::MaskedEdit* mskClass_Fiscal = nullptr;
    QGroupBox* fraHistorico = nullptr;
    QComboBox* cboHistorico = nullptr;
    QComboBox* cboHistorico_Usar = nullptr;

    QLineEdit* txtDimensoes = nullptr;
    QLineEdit* txtAcabamento = nullptr;
    QComboBox* cboDesigner = nullptr;
    QGroupBox* grpMascaraCliente = nullptr;
    platform::ui::CodeDescriptionEdit* perCliente = nullptr;
    QLineEdit* txtMascara_Cliente_Codigo = nullptr;
    QLineEdit* txtMascara_Cliente_Descricao = nullptr;

    QPushButton* cmdFoto = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdCancelar = nullptr;
    std::array<QLabel*, 2> imgFoto {};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void build();
    void ordem_de_tabulacao();
    void conectar();

    // Controls into the values, and the values onto the controls.
    void recolher();
    void mostrar();

    void cmdCancelar_Click();
    void cmdFoto_Click();
    void opcao_codigo(bool manual);
    void Form_KeyDown(QKeyEvent* key, QWidget* focused);

    disposable_products::ValoresDirectSell m_v;
    // True while the values are being shown: the controls' change events are not the user's.
    bool m_mostrando = false;
};
