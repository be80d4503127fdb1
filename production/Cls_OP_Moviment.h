#pragma once

#include "core/Currency.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// One programming (batch) of a production order held in memory, as the batch-programming
// screen reads it. Setting a property only stores the value: the record writes nothing.
class Cls_OP_Moviment
{
public:
    // Loads the programming; false, with only CurrentKey changed, when there is none.
    bool KYXLoad(const QString& sProm_Pkey);
    QString CurrentKey() const { return m_current_key; }
    // Kept for the callers that ask for it: deleting a programming is Cls_OP's.
    QVariant Delete(const QString& sProm_Pkey);
    bool Has_Appointment(const QString& sProm_Pkey);

    QString Lote_Previsto() const { return m_lote_previsto; }
    void Moty_Entrada(const QString& value) { m_moty_entrada = value; }
    void Moty_Saida(const QString& value) { m_moty_saida = value; }
    QDateTime Previsao_Inicio() const { return m_previsao_inicio; }
    void Previsao_Inicio(const QDateTime& value) { m_previsao_inicio = value; }
    QString Pror_Pkey() const { return m_pror_pkey; }
    void Pror_Pkey(const QString& value) { m_pror_pkey = value; }
    QDateTime Emissao() const { return m_emissao; }
    void Emissao(const QDateTime& value) { m_emissao = value; }
    QDateTime Previsao() const { return m_previsao; }
    void Previsao(const QDateTime& value) { m_previsao = value; }
    Currency SaldoProgramado() const { return m_saldo_programado; }
    void SaldoProgramado(Currency value) { m_saldo_programado = value; }
    Currency SaldoProduzido() const { return m_saldo_produzido; }
    QString Sequencia() const { return m_sequencia; }
    void Sequencia(const QString& value) { m_sequencia = value; }
    QString Memo() const { return m_memo; }
    void Memo(const QString& value) { m_memo = value; }
    QString User_Owner() const { return m_user_owner; }
    qint32 Tipo() const { return m_tipo; }
    void Tipo(qint32 value) { m_tipo = value; }

private:
    QString m_current_key;
    QString m_pror_pkey;
    QDateTime m_emissao;
    QDateTime m_previsao;
    QDateTime m_previsao_inicio;
    Currency m_saldo_programado;
    Currency m_saldo_produzido;
    QString m_sequencia;
    QString m_memo;
    QString m_user_owner;
    qint32 m_tipo = 0;
    QString m_moty_entrada;
    QString m_moty_saida;
    QString m_lote_previsto;
};
