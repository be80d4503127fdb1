#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The values of the disposable-product screen, owned by its rules: the screen copies its
// controls into them before it calls a rule and shows them again afterwards. Member names are
// the controls' names.
namespace disposable_products {

// A list of the screen: its entries as shown and the one selected (-1: none).
struct Lista
{
    QStringList itens;
    int indice = -1;

    bool selecionado() const { return indice >= 0 && indice < itens.size(); }
    QString texto() const { return selecionado() ? itens.at(indice) : QString(); }
    // Selects the first entry whose first n characters (trimmed when asked) are exactly the
    // value; false, the selection as it was, when none is.
    bool selecionar_prefixo(const QString& valor, int n, bool aparar = false);
};

// A code-description field: the code typed or placed, the description found for it, the key
// its latest lookup returned and the length its code is zero-filled to.
struct CampoCodigoDescricao
{
    QString codigo;
    QString descricao;
    QString chave;
    int tamanho_codigo = 6;
    bool habilitado = true;

    bool preenchido() const { return !descricao.isEmpty(); }
};

// A picture holder: the picture's bytes, and the tag the picture dialog left (empty, the path
// of the file chosen, or "EXCLUIR" for a picture removed).
struct Foto
{
    QByteArray imagem;
    QString tag;
};

inline const QString kTagExcluir = QStringLiteral("EXCLUIR");

// The NCM box's text as it shows it (mask "####.##.##", prompt "_"): the digits of the text
// placed in order, blanks as "_".
QString ncm_como_exibido(const QString& texto);

struct ValoresDirectSell
{
    // ---- the screen's state
    QString CurrentKey; // empty: a new product
    bool Sucess = false;
    bool ShowFactory = false;
    bool salvar_habilitado = true; // cmdClose
    // The edit look of an existing product: code options and schema disabled, buy price hidden,
    // fiscal history disabled, customer mask hidden.
    bool edicao = false;
    int pagina = 0; // tabDescartavel: 0 "Parâmetros Fiscais", 1 "Outros"

    // ---- fields, top to bottom
    CampoCodigoDescricao perFabricante { {}, {}, {}, 6, false }; // enabled only by ShowFactory
    bool optCode_Automatico = true; // false: optCode_Manual
    Lista cboPadrao;
    QString txtCodigo;
    QString txtDesc_Prod;
    QString txtDescricaoTecnica;
    CampoCodigoDescricao perFornecedor;
    QString txtReferencia_Fornecedor;
    bool optTipo_ProdutoAcabado = true; // false: optTipo_Servico
    Lista cboUnidade;
    QString txtSell_Pric;
    QString txtBuy_Price;
    Lista cboSPED_Tipo;

    // ---- page "Parâmetros Fiscais"
    QString txtAliquota_ICMS;
    QString txtBase_ICMS = QStringLiteral("100");
    QString txtAliquota_IPI;
    QString txtAliquota_PIS;
    QString txtAliquota_COFINS;
    QString txtTax3_Rate;
    Lista cboSituacao_Trib_A;
    Lista cboSituacao_Trib_B;
    Lista cboCST_IPI;
    Lista cboCST_PIS;
    Lista cboCST_COFINS;
    QString mskClass_Fiscal = ncm_como_exibido({}); // as the box shows it
    Lista cboHistorico;
    Lista cboHistorico_Usar;

    // ---- page "Outros"
    QString txtDimensoes;
    QString txtAcabamento;
    QStringList cboDesigner_itens;
    QString cboDesigner; // the text typed or chosen
    CampoCodigoDescricao perCliente;
    QString txtMascara_Cliente_Codigo;
    QString txtMascara_Cliente_Descricao;

    // ---- imgFoto(0) small, imgFoto(1) large
    Foto imgFoto[2];

    // Which tax fields the item kind enables.
    bool campos_icms_ipi_habilitados() const { return optTipo_ProdutoAcabado; }
    bool iss_habilitado() const { return !optTipo_ProdutoAcabado; }
    // Where the fiscal history applies is offered only with a history chosen.
    bool historico_usar_habilitado() const { return cboHistorico.indice > 0; }
};

} // namespace disposable_products
