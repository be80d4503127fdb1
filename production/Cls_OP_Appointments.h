#pragma once

#include <QDateTime>
#include <QString>

// The appointment record of a production order, held by Cls_OP: the caller fills the members
// and adds one appointment row of a programming, or removes one with what hangs on it. Neither
// opens a transaction: the caller's level applies.
class Cls_OP_Appointments
{
public:
    double Prmd_qtde_parcial_deixada = 0;
    double Prmd_qtde_parcial_continuada = 0;
    // NULL when blank after trimming.
    QString Prmd_qtde_parcial_usada_em_prmd_fkey;
    double Prmd_tempo_retrabalho = 0;
    qint16 Prmd_sequencia = 0;
    double Prmd_tempo_nao_produtivo = 0;
    // The scanned routing-sheet id; NULL when blank after trimming.
    QString Prmd_id;
    bool Prmd_concluido = false;

    // The appointment's time slices, custom-attribute answers and row. Always true.
    bool Delete(const QString& sPrmd_Pkey);
    // Kept for callers: does nothing.
    void getMedia_Apontamentos(const QString& sProd_Pkey, const QString& Pror_Pkey, const QString& sProm_Pkey,
                               const QString& sOper_Pkey, const QString& sOuqu_Pkey, const QString& sTcpr_Pkey);
    void Prom_Pkey(const QString& value) { m_prom_pkey = value; }
    // Inserts the row, registered at the server's clock; its new key goes to sRET_Prmd_Pkey.
    // False, with nothing written, when no programming was given; a database error raises.
    bool Adicionar(QString& sRET_Prmd_Pkey);
    void Qtde(double value) { m_qtde = value; }
    void Tcpr_Pkey(const QString& value) { m_tcpr_pkey = value; }
    void Ouqu_Pkey(const QString& value) { m_ouqu_pkey = value; }
    void Oper_Pkey(const QString& value) { m_oper_pkey = value; }
    void Tempo_Producao_Padrao(double value) { m_tempo_producao_padrao = value; }
    void Tempo_Producao(double value) { m_tempo_producao = value; }
    void Tempo_Setup(double value) { m_tempo_setup = value; }
    void Prod_Pkey(const QString& value) { m_prod_pkey = value; }
    void Apon_Date(const QDateTime& value) { m_apon_date = value; }
    void Oper_Code(qint16 value) { m_oper_code = value; }

private:
    QString m_prom_pkey;
    double m_qtde = 0;
    QString m_tcpr_pkey;
    QString m_ouqu_pkey;
    QString m_oper_pkey;
    double m_tempo_producao_padrao = 0;
    double m_tempo_producao = 0;
    double m_tempo_setup = 0;
    QString m_prod_pkey;
    QDateTime m_apon_date;
    qint16 m_oper_code = 0;
};
