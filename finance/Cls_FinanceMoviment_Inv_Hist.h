#pragma once

#include <QString>

// Invoice day records: a title created for a fiscal document, with the day it was recorded and
// the workstation's cash account. Each joins the caller's transaction; errors reach the caller.
class Cls_FinanceMoviment_Inv_Hist
{
public:
    // Always true when it returns.
    bool Add_ToReceive(const QString& Tore_Fkey, const QString& Fiou_Fkey, bool Baixa_Carteira, const QString& sSerie);
    bool Add_ToPay(const QString& Topa_Fkey);
};
