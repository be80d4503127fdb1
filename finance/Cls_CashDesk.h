#pragma once

#include "core/Currency.h"
#include "finance/Cls_CashDesk_Payment.h"

#include <QString>

// The cash desk of this workstation (mod_Coletor::gsComp_Name): its opening through the wider
// suite's cash-opening form, its bank account, its closing with the optional movement that
// brings the account to zero, the summary of a desk's period, and payment capture for the desk
// this object opened. Errors are not trapped: they reach the caller.
class Cls_CashDesk
{
public:
    // Rebuilds the desk's summary, one row per bank movement of its account in its period, in
    // one level: a failure leaves the rows it had.
    void Gerar_Resumo(const QString& sCade_Pkey);

    // The desk this object opened or found open; empty until then.
    QString CashDesk_Pkey() const { return m_cashdesk_pkey; }

    // The bank account of the workstation's desk: its own row's, else the installation's
    // default row's; empty when there is neither.
    QString GetCash_Bank_Account_Pkey(const QString& sComp_Name);

    // Whether a desk is open on this workstation; its key (or empty) goes to sRET_CashDesk.
    bool IsOpen_Cash(QString& sRET_CashDesk);

    // Whether any workstation is set up to operate as a cash desk.
    bool Has_Cashdesk_Control();

    // A desk open for this workstation, found or opened through the cash-opening form, in
    // CashDesk_Pkey; false with a warning when the default user's employee is no cashier, the
    // workstation has no cash account row of its own, or the form opened nothing. Raises when
    // no form is installed.
    bool OpenCash();

    // Closes every desk open on this workstation with one end time, the workstation's now,
    // and with bZerarCaixa adds the movement that brings the account's reconciled balance to
    // zero, in one level. False, with nothing kept, when no desk is open or the movement cannot
    // be written (no account for the workstation).
    bool Close_Cash(bool bZerarCaixa);

    // Payment capture for the desk in CashDesk_Pkey: the whole value in cash with bCloseFast,
    // else the sale-order or closed-card payment form. A desk closed since (or gone) is
    // refused with a warning: no form, the list as it was, false.
    bool Payment_SellOrder(Currency cValue, bool bCloseFast, Colecao_Pagamentos& objPaymentTypes);
    bool OLD__Payment_ClosedCard(Currency cValue, bool bCloseFast, Colecao_Pagamentos& objPaymentTypes,
                                 const QString& sClto_Pkey);

private:
    friend class TestCashDesk;

    QString m_cashdesk_pkey;
    // Handed to the cash-opening form, and used for nothing else.
    QString m_cashier_pkey;
};
