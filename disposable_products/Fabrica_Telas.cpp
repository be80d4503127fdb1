#include "disposable_products/Fabrica_Telas.h"

#include "disposable_products/frm_DirectSell.h"
#include "disposable_products/frm_DirectSell_BELQON.h"
#include "products/Cls_Product_DirectSell.h"

namespace {

// Each variant's screen, loaded (lists and defaults in place) before the opener fills it.
std::unique_ptr<TelaProdutoDescartavel> criar_tela(VarianteTelaDescartavel variante)
{
    switch (variante) {
    case VarianteTelaDescartavel::Padrao: {
        auto tela = std::make_unique<frm_DirectSell>();
        tela->Form_Load();
        return tela;
    }
    case VarianteTelaDescartavel::Encomenda:
        return std::make_unique<frm_DirectSell_BELQON>();
    }
    return nullptr;
}

} // namespace

void instalar_telas_descartaveis()
{
    Cls_Product_DirectSell::Definir_Tela(criar_tela);
}
