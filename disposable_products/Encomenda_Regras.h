#pragma once

#include "disposable_products/DirectSell_Tela.h"
#include "disposable_products/DirectSell_Valores.h"

#include <QString>
#include <QStringList>

// The rules of the made-to-order screen over a plain struct of its values: the default
// manufacturer check, what the calling document shows, the checks, the save and the load of a
// stored product. The screen gathers its controls into the values, calls one of these and shows
// the values again; the guide's cascade (supplier, type, name) stays the screen's and is reached
// through TelaEncomenda.
namespace encomenda {

using disposable_products::CampoCodigoDescricao;
using disposable_products::Foto;
using disposable_products::Lista;

// The values of the made-to-order screen. Member names are the controls' names.
struct ValoresEncomenda
{
    // ---- the screen's state
    QString CurrentKey; // empty: a new product
    bool Sucess = false;
    bool ShowFactory = false;
    bool salvar_habilitado = true; // cmdClose; once disabled by a check it stays so
    bool modo_guia = false; // the supplier has a product guide
    QString Moty_Pkey; // movement type of the calling document, as stored
    QString Sopo_Pkey; // sale-order kind of the calling document, as stored

    // ---- fields, top to bottom
    CampoCodigoDescricao perFornecedor;
    Lista cboTipo_Produto; // entries carry the type's key in their last characters
    QStringList cboNome_Produto_itens;
    QString cboNome_Produto; // the text typed or chosen
    QString txtAcabamento;
    // txtCubagem[0] width (L), [1] length (P), [2] height (H), as the fields read.
    QString txtCubagem[3] = { QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0") };
    QString txtDimensoes;
    QStringList cboDesigner_itens;
    QString cboDesigner; // the text typed or chosen
    QString txtInfo_Adiconal;
    QString txtReferencia_Fornecedor;
    Lista cboUnidade;
    Lista cboLinhaProduto; // entries carry the line's id in their last 10 characters
    QString txtCusto;
    bool custo_visivel = false; // lblCusto and txtCusto
    QString txtSell_Pric;
    bool preco_visivel = true; // lblPreco and txtSell_Pric
    QString txtDesc_Prod; // built from the parts
    QString txtDescricaoTecnica; // built from the parts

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
    QString mskClass_Fiscal = disposable_products::ncm_como_exibido({}); // as the box shows it
    Lista cboHistorico; // the first entry stands for no fiscal history
    Lista cboHistorico_Usar;
    bool historico_habilitado = true; // fraHistorico: disabled for a stored product

    // ---- page "Foto do Produto": imgFoto[0] small, imgFoto[1] large
    Foto imgFoto[2];
};

// What the made-to-order rules ask of the screen besides its message boxes: the steps of the
// guide's cascade, which the screen runs over the values it is handed and leaves in them.
class TelaEncomenda : public disposable_products::TelaDirectSell
{
public:
    // The supplier's code was placed: its lookup in mode 1 (code zero-filled, description
    // found) and the supplier's guide rule (guide mode, the type list).
    virtual void Validar_Fornecedor(ValoresEncomenda& v) = 0;
    // An entry of the type list was selected: its names, lines and designers.
    virtual void Tipo_Escolhido(ValoresEncomenda& v) = 0;
    // The name text was set as if chosen: its lines and designers.
    virtual void Nome_Escolhido(ValoresEncomenda& v) = 0;
};

// ---- screen load and calling document --------------------------------------------------------

// The screen as it opens: the NCM zeroed, the default manufacturer checked, the unit and fiscal
// lists filled and the fiscal defaults applied. The type, name, line and designer lists stay
// empty until a supplier and a type are chosen.
void Carregar_Tela(ValoresEncomenda& v, TelaEncomenda& tela);

// The default manufacturer check: true, save enabled, when FACTORY_DEFAULT holds anything;
// otherwise its warning and the save disabled for the screen's life. The value is not looked up.
bool Verificar_Fabricante_Padrao(ValoresEncomenda& v, TelaEncomenda& tela);

// The calling document's movement type: stored; "0072" exactly fixes the supplier 9367 (its
// lookup and guide through the screen), disables the field, shows the cost, hides the price.
void Aplicar_Moty_Pkey(ValoresEncomenda& v, const QString& valor, TelaEncomenda& tela);
// The calling document's sale-order kind: stored; "003" exactly shows both cost and price.
void Aplicar_Sopo_Pkey(ValoresEncomenda& v, const QString& valor);

// An entry of the fiscal history chosen: the first (none) clears where it applies, any other
// sets it to its first entry, "SEMPRE".
void Aplicar_Historico(ValoresEncomenda& v, int indice);

// ---- load of a stored product ----------------------------------------------------------------

// The text of the check of a product of another family.
inline const QString kNaoEncomenda
    = QStringLiteral("Este item não é um item de encomenda e portanto não pode ser alterado por essa tela.");

// Fills the values from the stored product (its type, name, line and cubage through the screen's
// cascade), rebuilds the descriptions and, unless bAlteracao_Descricao, refuses a product whose
// family is not the made-to-order one: its message and the save disabled for good. A key that
// names no product fills nothing and leaves CurrentKey as it was.
void KYXLoad(ValoresEncomenda& v, const QString& sProd_Pkey, bool bAlteracao_Descricao, TelaEncomenda& tela);

// The descriptions rebuilt from the parts the values hold.
void Montar_Textos(ValoresEncomenda& v);
// The dimensions text rebuilt from the three cubage values (empty when all are 0).
void Montar_Dimensoes(ValoresEncomenda& v);

// ---- validation and save ---------------------------------------------------------------------

// Every check in order, each failure a pending item; true when none, or when the pending-item
// window releases them. Asks the operator nothing itself.
bool ValuesValidation(ValoresEncomenda& v, TelaEncomenda& tela);

// Writes the product, its extension row, pictures, fiscal history (new only), cost log (existing
// only), supplier quotation and reference in one level of the shared transaction. True only when
// the product's row was written and every later step succeeded; otherwise nothing is written,
// false (after the error box or the message that says why), and a new product's CurrentKey is
// empty again.
bool KYXSave(ValoresEncomenda& v, TelaEncomenda& tela);

// The save button: validation, confirmation, save; Sucess when the product was written (the
// screen then closes), "Registro não atualizado!" when not.
void cmdClose_Click(ValoresEncomenda& v, TelaEncomenda& tela);

} // namespace encomenda
