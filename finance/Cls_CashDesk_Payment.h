#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

// One instalment of a payment line.
class Cls_CashDesk_Payment_Detail
{
public:
    QDateTime Vencimento;
    double Percentual = 0;
    double Valor = 0;
};

// One payment line of a cash desk: how much is paid with which payment type, cheque, term and
// card data, and its split into instalments, which the line owns.
class Cls_CashDesk_Payment
{
public:
    QString Acpa_Pkey;
    QString Seto_Pkey;
    double Valor = 0;
    QString Check_Pkey;
    qint16 Dias = 0;
    bool A_Vista = false;
    QString Crca_Pkey;
    QString Cartao_Numero_Autorizacao_;
    qint16 Cartao_Parcela_Final = 0;
    QString Crdmg_id;

    // Appends one instalment as given: the shares need not add up to 100, nor the amounts to
    // the line's Valor.
    void Adicionar_Desdobramento(const QDateTime& dVencimento, double dPercentual, double dValor);
    // The instalments, in the order added; empty from the line's creation.
    const QList<Cls_CashDesk_Payment_Detail>& Desdobramento() const { return m_desdobramento; }

private:
    QList<Cls_CashDesk_Payment_Detail> m_desdobramento;
};

// The payment list the caller owns: lines shared with whoever holds them, added at its end by
// the capture or replaced as a whole by the sale-order payment form.
using Colecao_Pagamentos = QList<std::shared_ptr<Cls_CashDesk_Payment>>;
