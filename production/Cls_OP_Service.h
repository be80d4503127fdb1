#pragma once

#include <QDateTime>
#include <QString>

// A service done on a production order by a technician, as Load read it. Numbers run 1..n in
// each order's list.
class Cls_OP_Service
{
public:
    QString prse_pkey() const { return m_prse_pkey; }
    QString Tecnico_Pkey() const { return m_tecnico; }
    QDateTime Data_Emissao() const { return m_emissao; }
    QDateTime Data_Execucao() const { return m_execucao; }
    // The hours rounded to a whole number, halves to the even one.
    qint16 Hora_Qtde() const { return m_horas; }
    double Hora_Valor() const { return m_valor; }
    qint32 Sequencia() const { return m_sequencia; }

    // False for a blank key or one of no row (the properties keep what they held).
    bool Load(const QString& sPrse_Pkey);
    // Deletes the row and renumbers its order's services; false for a blank key, an error for
    // a key of no row.
    bool Delete(const QString& sPrse_Pkey);

private:
    QString m_prse_pkey;
    QString m_tecnico;
    QDateTime m_emissao;
    QDateTime m_execucao;
    qint16 m_horas = 0;
    double m_valor = 0;
    qint32 m_sequencia = 0;
};
