#pragma once

#include <QDateTime>
#include <QString>

// A general cost of a production order, as Load read it. Numbers run 1..n in each order's
// list.
class Cls_OP_General_Cust
{
public:
    QString prgc_pkey() const { return m_prgc_pkey; }
    QString Descricao() const { return m_descricao; }
    QDateTime Data_Emissao() const { return m_emissao; }
    QDateTime Data_Ocorrencia() const { return m_ocorrencia; }
    // The hours rounded to a whole number, halves to the even one.
    qint16 Hora_Qtde() const { return m_horas; }
    double Hora_Valor() const { return m_valor; }
    qint32 Sequencia() const { return m_sequencia; }

    // False for a blank key or one of no row (the properties keep what they held).
    bool Load(const QString& sPrgc_Pkey);
    // Deletes the row and renumbers its order's costs; false for a blank key, an error for a
    // key of no row.
    bool Delete(const QString& sPrgc_Pkey);

private:
    QString m_prgc_pkey;
    QString m_descricao;
    QDateTime m_emissao;
    QDateTime m_ocorrencia;
    qint16 m_horas = 0;
    double m_valor = 0;
    qint32 m_sequencia = 0;
};
