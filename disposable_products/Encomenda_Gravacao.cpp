#include "disposable_products/Encomenda_Regras.h"

#include <stdexcept>

namespace encomenda {

bool KYXSave(ValoresEncomenda&, TelaEncomenda&)
{
    throw std::logic_error("not yet");
}

} // namespace encomenda
