#pragma once

#include "disposable_products/Encomenda_Regras.h"
#include "disposable_products/Redimensionar_Foto.h"
#include "products/Cls_Product_DirectSell.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace platform::ui {
class CodeDescriptionEdit;
class NcmEdit;
class NumericEdit;
class TabControl;
} // namespace platform::ui

// The disposable-product screen of the made-to-order items: the product is put together from
// the parts its supplier's guide offers (or the whole register for a supplier without one),
// its descriptions and dimensions text are built here, its two pictures are chosen on a page
// of its own and resized first. The calling document decides whether the cost, the price or
// both are shown, and one movement type fixes the supplier.
class frm_DirectSell_BELQON : public QDialog, public TelaProdutoDescartavel, public encomenda::TelaEncomenda
{
    Q_OBJECT

public:
    // Without a resizer the installation's own is used.
    explicit frm_DirectSell_BELQON(QWidget* parent = nullptr,
                                   std::unique_ptr<Redimensionador_Foto> redimensionador = nullptr);
    ~frm_DirectSell_BELQON() override;

    // ---- as the opener drives it
    void set_Moty_Pkey(const QString& value) override;
    void set_Sopo_Pkey(const QString& value) override;
    void KYXLoad(const QString& sProd_Pkey) override { KYXLoad(sProd_Pkey, false); }
    void KYXLoad_Alteracao(const QString& sProd_Pkey, const QVariant& bAlteracao_Descricao) override
    {
        KYXLoad(sProd_Pkey, bAlteracao_Descricao.isValid() && bAlteracao_Descricao.toBool());
    }
    void KYXLoad(const QString& sProd_Pkey, bool bAlteracao_Descricao);
    void set_ShowFactory(bool value) override { m_show_factory = value; }
    void set_txtDesc_Prod(const QString& text) override;
    void set_mskClass_Fiscal(const QString& text) override;
    void Exibir() override;
    bool Sucess() const override { return m_sucess; }
    QString CurrentKey() const override { return m_current_key; }

    // The save button: validation, confirmation, save.
    void cmdClose_Click();
    // What the save button runs: the checks (pending items, released or not) and the save of
    // what the screen shows; the save sets CurrentKey for a new product.
    bool ValuesValidation();
    bool KYXSave();

    // ---- what the screen holds, for its callers' checks
    bool Modo_Guia() const { return m_modo_guia; }
    QImage Picture(int index) const { return m_picture[idx(index)]; }
    QString Tag(int index) const { return m_tag[idx(index)]; }

    // ---- messages and searches the shared rules ask the screen for
    void Avisar(const QString& texto) override;
    void Avisar_Critico(const QString& texto) override;
    void Exibir_Erro(const platform::Error& erro) override;
    bool Perguntar(const QString& texto) override;
    Resposta Perguntar_Sim_Nao_Cancelar(const QString& texto) override;
    QString Pesquisa_Generica(const QString& tabela, const QString& campo_pesquisa, const QString& campo_retorno,
                              const QString& condicao, const QString& complemento, const QString& titulo) override;
    QString Pesquisa_Fornecedor() override;
    QString Pesquisa_Cliente() override;

    // ---- the guide's steps the rules ask for, run over the values they hand in
    void Validar_Fornecedor(encomenda::ValoresEncomenda& v) override;
    void Tipo_Escolhido(encomenda::ValoresEncomenda& v) override;
    void Nome_Escolhido(encomenda::ValoresEncomenda& v) override;

    // The controls gathered into the rules' values, and the values shown again.
    encomenda::ValoresEncomenda valores() const;
    void mostrar(const encomenda::ValoresEncomenda& v);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    static int idx(int index) { return index == 1 ? 1 : 0; }
    // A handler's work with its one catch site (see the source).
    void tratar(const std::function<void()>& passo);
    // Marks the opener's calls under way: their errors reach the opener.
    struct Em_Curso
    {
        explicit Em_Curso(int& n)
            : m_n(n)
        {
            ++m_n;
        }
        ~Em_Curso() { --m_n; }
        Em_Curso(const Em_Curso&) = delete;
        Em_Curso& operator=(const Em_Curso&) = delete;
        int& m_n;
    };
    int m_em_curso = 0;
    void build();
    QWidget* build_pagina_foto();
    QWidget* build_pagina_fiscal();
    void Form_Load();

    // The supplier field's lookup and the guide that follows it.
    void perFornecedor_Lookup(QString& key, bool& valid, int& mode);
    void perFornecedor_Changed();
    void Load_Product_Types(const QString& sDist_Pkey);
    void cboTipo_Produto_Click();
    void cboNome_Produto_Click(const QString& nome);
    void Build_Description();
    void txtCubagem_Change();
    void encher(QComboBox* lista, const QStringList& itens, bool selecionar_unico);
    QString tipo_selecionado() const;
    QString fornecedor_guia() const;

    void cmdCancelar_Click();
    void cmdFoto_Novo_Click(int index);
    void cmdFoto_Abrir_Click(int index);
    void mostrar_foto(int index);

    bool m_sucess = false;
    bool m_show_factory = false;
    bool m_modo_guia = false;
    QString m_current_key;
    QString m_moty_pkey;
    QString m_sopo_pkey;

    std::unique_ptr<Redimensionador_Foto> m_redimensionador;
    // Files the resize made, removed when the screen goes.
    QStringList m_redimensionados;
    std::array<QImage, 2> m_picture;
    std::array<QString, 2> m_tag;
    // The stored picture's bytes as a load gave them (empty for one chosen here).
    std::array<QByteArray, 2> m_bytes;

public:
    // The controls, named as the operator's guide names them.
    platform::ui::CodeDescriptionEdit* perFornecedor = nullptr;
    QComboBox* cboTipo_Produto = nullptr;
    QComboBox* cboNome_Produto = nullptr;
    QLineEdit* txtAcabamento = nullptr;
    std::array<platform::ui::NumericEdit*, 3> txtCubagem {};
    QLineEdit* txtDimensoes = nullptr;
    QComboBox* cboDesigner = nullptr;
    QLineEdit* txtInfo_Adiconal = nullptr;
    QLineEdit* txtReferencia_Fornecedor = nullptr;
    QComboBox* cboUnidade = nullptr;
    QComboBox* cboLinhaProduto = nullptr;
    QLabel* lblCusto = nullptr;
    platform::ui::NumericEdit* txtCusto = nullptr;
    QLabel* lblPreco = nullptr;
    platform::ui::NumericEdit* txtSell_Pric = nullptr;
    QLineEdit* txtDesc_Prod = nullptr;
    QPlainTextEdit* txtDescricaoTecnica = nullptr;
    platform::ui::TabControl* tabDescartavel = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdCancelar = nullptr;

    std::array<QPushButton*, 2> cmdFoto_Novo {};
    std::array<QPushButton*, 2> cmdFoto_Abrir {};
    std::array<QCheckBox*, 2> chkFoto_Redimensionar {};
    std::array<QFrame*, 2> panImage {};
    std::array<QLabel*, 2> imgFoto {};
    std::array<QLabel*, 2> lblFoto_Dimensao {};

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
    platform::ui::NcmEdit* mskClass_Fiscal = nullptr;
    QGroupBox* fraHistorico = nullptr;
    QComboBox* cboHistorico = nullptr;
    QComboBox* cboHistorico_Usar = nullptr;
};
