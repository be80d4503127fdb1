#pragma once

#include "production/Cls_OP_Appointments.h"
#include "production/Cls_OP_Moviment.h"

#include <QDateTime>
#include <QString>

namespace production {

// The suite's zero date-time: what a date that was never given reads as.
inline const QDateTime DATA_HORA_ZERO { QDate(1899, 12, 30), QTime(0, 0) };

} // namespace production

// The production-order engine. A caller creates one, calls an operation and drops it; the
// object holds the last order loaded. Arguments the suite passes by reference and writes back
// into are non-const references here.
class Cls_OP
{
public:
    Cls_OP_Moviment Moviment;
    Cls_OP_Appointments Appointments;

    // Fits the reservations of the order's component items (all, or the one given) to what
    // the pending procedure answers, then marks the orders whose packing lists are done.
    void Ajustar_Empenho(const QString& sPror_Pkey, const QString& sPoit_Pkey);
    // The sale-order item or the topmost order that the order ultimately serves.
    bool Get_Dependente_Final(const QString& sPror_Pkey, QString& sRET_Seli_Pkey, QString& sRET_Pror_Pkey);
    // The order's lead time in whole days.
    qint16 Get_Lead_Time_Total(const QString& sPror_Pkey);
    void Capacidade_Atendimento(const QString& sPror_Pkey, const QString& sAlmx_Pkey, bool bGerar_Analitico,
                                double& dRET_Saldo_Possivel_Producao, double& dRET_OP_Saldo_Pendente);
    double Get_Qtde_Picking(const QString& sPoit_Pkey);
    bool Possui_Programacao_Concluida(const QString& sPror_Pkey);
    void Calcula_ABC(const QString& sPror_Pkey);
    bool Delete_Process_Flow_Report(const QString& sProm_Pkey, qint16 iSequencia, const QString& sPror_Pkey);
    double Get_Saldo_EmProducao(const QString& sProd_Pkey, const QString& sAlmx_PA_Fkey,
                                double dPercentual_Depreciacao_Producao, QString& sRET_SQL_Consulta,
                                QString& sRET_SQL_Campo_Pendente);
    double Get_Requerido_Programado(const QString& sProd_Pkey, const QString& sAlmx_WIP,
                                    const QString& sExcluir_Pror_Pkey);
    double Get_Saldo_Pendente(const QString& sPror_Pkey);
    double Get_Saldo_Produzido(const QString& sPror_Pkey);

    QString Pror_Pkey() const { return m_pror_pkey; }
    QString Prod_Pkey() const { return m_prod_pkey; }
    QString Documento() const { return m_documento; }
    QDateTime Data_Emissao() const { return m_data_emissao; }
    QDateTime Data_Previsao() const { return m_data_previsao; }
    QString Cuse_Pkey() const { return m_cuse_pkey; }
    double Quantidade_Solicitada() const { return m_quantidade_solicitada; }
    double Quantidade_Produzida() const { return m_quantidade_produzida; }
    double Quantidade_Pendente() const { return m_quantidade_pendente; }

    // Loads the order; an unknown key changes nothing.
    void Load(const QString& sPror_Pkey);

private:
    QString m_pror_pkey;
    QString m_prod_pkey;
    QString m_documento;
    QDateTime m_data_emissao;
    QDateTime m_data_previsao;
    QString m_cuse_pkey;
    double m_quantidade_solicitada = 0;
    double m_quantidade_produzida = 0;
    double m_quantidade_pendente = 0;
    QString msMoty_Saida;
    QString msMoty_Entrada;
    bool mbOP_Cascata = false;
    bool mbMovimenta_Estoque = false;
    bool mbCascata_Integral = false;
};
