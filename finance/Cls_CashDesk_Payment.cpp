/*
 * Appends one instalment, built from the given due date, share and amount, to the line's list.
 */
#include "finance/Cls_CashDesk_Payment.h"

void Cls_CashDesk_Payment::Adicionar_Desdobramento(const QDateTime& dVencimento, double dPercentual, double dValor)
{
    m_desdobramento.append(Cls_CashDesk_Payment_Detail { dVencimento, dPercentual, dValor });
}
