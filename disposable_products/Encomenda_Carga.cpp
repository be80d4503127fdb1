#include "disposable_products/Encomenda_Regras.h"

#include <stdexcept>

namespace encomenda {

void KYXLoad(ValoresEncomenda&, const QString&, bool, TelaEncomenda&)
{
    throw std::logic_error("not yet");
}

} // namespace encomenda
