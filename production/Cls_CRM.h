#pragma once

#include "production/Cls_CRM_Participantes.h"

#include <QDateTime>
#include <QList>
#include <QString>

// One CRM follow-up: an appointment or task about a business document, or about a customer or
// supplier, with its participants. The caller sets the properties (write-only), adds the
// participants and calls AddEvent; calling it again with the key it returned updates the same
// follow-up and rewrites its participants. Each operation writes in one level of the shared
// transaction: a failure leaves the database as it was.
class Cls_CRM
{
public:
    void Add_Participante(const Cls_CRM_Participantes& objParticipante);

    // Copies the follow-ups of a sales budget, with their participants, to the sales order made
    // from it, in the budget's order. A blank sales order is refused (error -1).
    void Copy_CRM_From_Sebu_To_Selo(const QString& sSebu_Pkey, const QString& sSelo_PKey);

    // Removes the follow-up with its alerts, participants and extension rows; always True.
    bool Delete_Event(const QString& sCrmf_Pkey);

    // An empty key inserts a new follow-up (owned by sCuse_Owner_Pkey, or the default user),
    // linked to the first document given and to that document's customer or supplier; a key
    // updates that follow-up, leaving its owner and links alone (an unknown key raises -1).
    // Returns the follow-up's key.
    QString AddEvent(const QString& sCrmf_Pkey, const QString& sCuse_Owner_Pkey);

    void Crmf_Valor(double value) { m_valor = value; }
    void Crmf_Fiou_Fkey(const QString& value) { m_fiou = value; }
    void Crmf_Buyo_Fkey(const QString& value) { m_buyo = value; }
    void Crmf_Pessoal(bool value) { m_pessoal = value; }
    void Crmf_Sebu_Fkey(const QString& value) { m_sebu = value; }
    void Crmf_Selo_Fkey(const QString& value) { m_selo = value; }
    // A start left at the zero date-time (or never set) writes no start and no end.
    void crmf_data_inicio(const QDateTime& value) { m_inicio = value; }
    void crmf_data_termino(const QDateTime& value) { m_termino = value; }
    void Crmf_Assunto(const QString& value) { m_assunto = value; }
    // Written only with a target employee.
    void Crmf_Gera_Ocupacao(bool value) { m_gera_ocupacao = value; }
    void Crmf_Local(const QString& value) { m_local = value; }
    // 0 "N", 1 "A", 2 "B"; any other value leaves the stored priority as it is.
    void Crmf_Prioridade(qint32 value) { m_prioridade = value; }
    void Crmf_Particular(bool value) { m_particular = value; }
    void Crmf_Memo(const QString& value) { m_memo = value; }
    void Crmf_Oser_Fkey(const QString& value) { m_oser = value; }
    void Crmf_Crmc_Fkey(const QString& value) { m_crmc = value; }
    void Crmf_Cust_Fkey(const QString& value) { m_cust = value; }
    void Crmf_Topa_Fkey(const QString& value) { m_topa = value; }
    void Crmf_Tore_Fkey(const QString& value) { m_tore = value; }
    void Crmf_Dist_Fkey(const QString& value) { m_dist = value; }
    void Crmf_Concluido(bool value) { m_concluido = value; }
    void Crmf_Para_Empl_Fkey(const QString& value) { m_para_empl = value; }
    void Crmf_Pror_Fkey(const QString& value) { m_pror = value; }

private:
    QList<Cls_CRM_Participantes> m_participantes;
    double m_valor = 0;
    QString m_oser, m_selo, m_sebu, m_fiou, m_buyo, m_pror, m_topa, m_tore;
    QString m_cust, m_dist;
    QDateTime m_inicio, m_termino;
    QString m_assunto, m_local, m_memo, m_crmc, m_para_empl;
    qint32 m_prioridade = 0;
    bool m_particular = false;
    bool m_pessoal = false;
    bool m_concluido = false;
    bool m_gera_ocupacao = false;
};
