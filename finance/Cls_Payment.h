#pragma once

#include "core/Currency.h"
#include "finance/Cls_CashDesk_Payment.h"

#include <QString>

// Payment capture for one open cash desk: the amount due becomes payment lines, through the
// wider suite's payment forms or at once as one line in cash. Created for one payment. Every
// capture needs the desk key first; errors are not trapped.
class Cls_Payment
{
public:
    void setCashDesk_Pkey(const QString& sCashDesk_Pkey) { m_cashdesk_pkey = sCashDesk_Pkey; }

    // The sale-order payment form: the caller's list goes to the form, and on a confirmed
    // payment is replaced by the form's lines. A visible progress window is hidden meanwhile.
    bool ShowPayment_SellOrder(Currency cValue, Colecao_Pagamentos& objPaymentTypes);
    // The closed-card payment form: one line at sight per grid row, in order, each paying
    // sSeto_Pkey_AV. True also when the grid holds only its heading.
    bool ShowPayment_ClosedCard(Currency cValue, Colecao_Pagamentos& objPaymentTypes, const QString& sSeto_Pkey_AV);
    // The whole amount in cash, as one line of the first payment type flagged as cash; false,
    // with the list unchanged, when there is none.
    bool SetPayment_Money(Currency cValue, Colecao_Pagamentos& objPaymentTypes);

    Currency Check() const { return {}; }
    Currency Money() const { return {}; }

private:
    void exigir_caixa(const QString& operacao) const;

    QString m_cashdesk_pkey;
};
