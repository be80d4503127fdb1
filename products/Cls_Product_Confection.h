#pragma once

#include "core/Currency.h"

#include <QString>

// Confection costs of a product: its base material cut to size, its items and the additional
// cost of its composition, at the components' current replacement costs. A member object of
// every product object; it shares nothing with the product object that holds it.
class Cls_Product_Confection
{
public:
    // 0 for a product without a composition or not found.
    Currency GetCust(const QString& sProd_Pkey);

private:
    Currency GetCust_Base(const QString& sPrco_Pkey);
    Currency GetCust_Itens(const QString& sPrco_Pkey);
    Currency GetCust_Adicional(const QString& sPrco_Pkey);
};
