#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// One supplier quotation of a product: the caller sets its values and saves it, or deletes a
// quotation by its key. Values not set are an empty text, zero, false and the zero date.
class Cls_Product_Quotation
{
public:
    QString Observacoes;

    void setData_Cotacao(const QDateTime& dData) { m_data_cotacao = dData; }
    void setProd_Pkey(const QString& sProd_Pkey) { m_prod_pkey = sProd_Pkey; }
    void setDist_Pkey(const QString& sDist_Pkey) { m_dist_pkey = sDist_Pkey; }
    void setPreco_Unitario(Currency cPreco) { m_preco_unitario = cPreco; }
    void setEntrega_Dias(qint16 iDias) { m_entrega_dias = iDias; }
    void setPerc_IPI(double dPerc) { m_perc_ipi = dPerc; }
    void setPerc_ICMS(double dPerc) { m_perc_icms = dPerc; }
    void setPerc_Desconto(double dPerc) { m_perc_desconto = dPerc; }
    void setPreco_NET(Currency cPreco) { m_preco_net = cPreco; }
    void setPreferencial(bool bPreferencial) { m_preferencial = bPreferencial; }
    void setQtde(double dQtde) { m_qtde = dQtde; }

    // An empty key inserts a new quotation and hands its key back; any other updates that
    // quotation, and raises when it does not exist. A preferred quotation first takes the flag
    // from the product's others. Everything in one level of the shared transaction (joining
    // the caller's): an error undoes all of it and reaches the caller.
    void Save(QString& sProq_Pkey);

    // The quotation and the requisition releases that name it, in one level; true when done
    // (also for a key no row has). An error rolls back and reaches the caller.
    bool Delete(const QString& sProq_Pkey);

private:
    QDateTime m_data_cotacao { QDate(1899, 12, 30), QTime(0, 0) };
    QString m_prod_pkey;
    QString m_dist_pkey;
    Currency m_preco_unitario;
    qint16 m_entrega_dias = 0;
    double m_perc_ipi = 0;
    double m_perc_icms = 0;
    double m_perc_desconto = 0;
    Currency m_preco_net;
    bool m_preferencial = false;
    double m_qtde = 0;
};
