#pragma once

#include "disposable_products/DirectSell_Tela.h"
#include "disposable_products/DirectSell_Valores.h"

// The rules of the disposable-product screen over its values: what the screen's load, its
// lookups, its checks and its save do. The screen gathers its controls into the values, calls
// one of these and shows the values again.
namespace disposable_products {

// ---- load (the screen's load event) -------------------------------------------------------------

// The screen as it opens: the NCM zeroed, the default manufacturer checked (a warning and the
// save button disabled for the screen's life when it does not resolve), the eleven lists filled
// and the fiscal defaults of the settings applied.
void Carregar_Tela(ValoresDirectSell& v, TelaDirectSell& tela);

// Fills the values from the stored product: the edit look always, the fields and CurrentKey
// only when the product exists. Pictures pass through temporary files, removed after use.
void KYXLoad(ValoresDirectSell& v, const QString& sProd_Pkey, TelaDirectSell& tela);

// ---- rules of the choice fields --------------------------------------------------------------

// "Produto Acabado" (true) or "Serviço" chosen: the tax fields each kind enables, zeroes or
// empties.
void Aplicar_Tipo_Item(ValoresDirectSell& v, bool produto_acabado);
// An entry of the fiscal history chosen: where it applies follows.
void Aplicar_Historico(ValoresDirectSell& v, int indice);
// The description changed: the technical description takes its text.
void Aplicar_Descricao(ValoresDirectSell& v, const QString& texto);
// Whether the manufacturer may be chosen: the flag kept, the manufacturer field follows it (the
// save button does not: a default manufacturer that did not resolve keeps it disabled).
void Aplicar_ShowFactory(ValoresDirectSell& v, bool mostrar);

// ---- lookups of the code-description fields ------------------------------------------------

// Mode 0 asks the search, mode 1 checks the code in the field. Each fills the field's code and
// description and returns, as the field's lookup event does, the key and whether it is valid.
struct Consulta
{
    QString chave;
    bool valido = false;
};
Consulta Consultar_Fabricante(CampoCodigoDescricao& campo, int modo, TelaDirectSell& tela);
Consulta Consultar_Fornecedor(CampoCodigoDescricao& campo, int modo, TelaDirectSell& tela);
Consulta Consultar_Cliente(CampoCodigoDescricao& campo, int modo, TelaDirectSell& tela);

// ---- validation and save ---------------------------------------------------------------------

// Every check, each failure a pending item of a security object, whose pending-item window
// decides (every item is one nobody may release). False at once when the generic SPED type
// is not confirmed.
bool ValuesValidation(ValoresDirectSell& v, TelaDirectSell& tela);

// Writes the product, its logs, pictures, fiscal history, supplier quotation and reference and
// customer link in one level of the shared transaction. False, with nothing written, for a
// manual code already used (after its message), for an update of a product removed meanwhile,
// and for any error (after the error box); a new product's CurrentKey is then empty again.
bool KYXSave(ValoresDirectSell& v, TelaDirectSell& tela);

// The save button: validation, confirmation, save; Sucess true when the product was written
// (the screen then closes), "Registro não atualizado!" when not. The button stays disabled
// after a save and is enabled again otherwise.
void cmdClose_Click(ValoresDirectSell& v, TelaDirectSell& tela);

// The close button: true, Sucess false, when the operator confirms giving up (the screen then
// closes); false, nothing changed, otherwise.
bool cmdCancelar_Click(ValoresDirectSell& v, TelaDirectSell& tela);

} // namespace disposable_products
