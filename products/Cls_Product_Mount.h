#pragma once

#include "core/Currency.h"

#include <QString>

// Mount costs and the bill-of-materials snapshot of a product. A member object of every
// product object; it shares nothing with the product object that holds it.
class Cls_Product_Mount
{
public:
    // The bill's items at the components' current replacement costs plus its additional cost;
    // 0 for a product without a bill or not found.
    Currency GetCust(const QString& sProd_Pkey);

    // The key of a new, empty bill header.
    QString Generate_Prmo(bool bUseChild);

    // Keeps a copy of the product's bill for one sale-order item, replacing the item's earlier
    // copy, in one transaction (joining the caller's). A product without a bill leaves the
    // earlier copy; a blank item key is refused with error -1 and nothing is written.
    void Registrar_Historico_Ficha_Tecnica(const QString& sProd_Pkey, const QString& sSeli_Pkey);

private:
    Currency GetCust_Itens(const QString& sPrmo_Pkey);
    Currency GetCust_Adicional(const QString& sPrmo_Pkey);
};
